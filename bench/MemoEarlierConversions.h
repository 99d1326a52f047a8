// The memo's text conversions as they were before they went in one pass, kept as the peers
// the benchmarks run beside today's.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <string>

#include "AdvancedMemo.h"

// Text as the memo handed it out before: the paragraph breaks replaced by CR LF through
// the string class, after the scan for the frame marks' stand-ins.
inline std::string TextByReplace(const TAdvancedMemo& M) {
    QString t = M.document()->toRawText();
    bool marks = false;
    for (const QChar c : t) marks |= c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF;
    benchmark::DoNotOptimize(marks);
    t.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return t.toStdString();
}

// The text as SetText took it before: converted, then CR LF and CR replaced by LF
// through the string class.
inline void SetTextByReplace(TAdvancedMemo& M, const std::string& Text) {
    QString t = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    M.setPlainText(t);
}
