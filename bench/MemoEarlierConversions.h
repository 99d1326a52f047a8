// The memo's text conversions as they were before they went in one pass, kept as the peers
// the benchmarks run beside today's.
#pragma once

#include <benchmark/benchmark.h>

#include <QMimeData>
#include <QString>
#include <QTextCursor>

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

// The selection as the memo handed it to the clipboard before: the selection's text copied
// out of the document, then the stand-ins of the frame marks mapped back and each line
// separator of the document made LF a character at a time into a second copy, the paragraph
// breaks replaced by LF in it, and the whole kept in UTF-16.
inline QMimeData* SelectionByFromDocument(const TAdvancedMemo& M) {
    const QString d = M.textCursor().selectedText();
    QString t;
    t.reserve(d.size());
    bool marks = false;
    for (const QChar c : d) marks |= (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c.unicode() == 0x2028;
    if (!marks) {
        t = d;
    } else {
        for (qsizetype i = 0, n = d.size(); i < n; ++i) {
            const char16_t u = d.at(i).unicode();
            if (u == 0xFDEF && i + 1 < n &&
                (d.at(i + 1).unicode() == 0xFDD2 || d.at(i + 1).unicode() == 0xFDD3 || d.at(i + 1).unicode() == 0xFDD4 ||
                 d.at(i + 1).unicode() == 0xFDEF)) {
                t += d.at(++i);
                continue;
            }
            t += u == 0xFDD2   ? QChar(0xFDD0)
                 : u == 0xFDD3 ? QChar(0xFDD1)
                 : u == 0xFDD4 ? QChar(0x2028)
                 : u == 0x2028 ? QChar(u'\n')
                               : QChar(u);
        }
    }
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    auto* data = new QMimeData;
    data->setText(t);
    return data;
}
