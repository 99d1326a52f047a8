#include "ZelLocaleFormats.h"

namespace {

constexpr char DroppedMark = '\x01';

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Literal text: kept in double quotes when it holds letters the tokens would read.
void AppendLiteral(std::string& out, const QString& text) {
    bool letters = false;
    for (QChar c : text) letters = letters || IsAsciiLetter(c);
    if (!letters || text.contains(QChar('"'))) {
        out += text.toStdString();
        return;
    }
    out += '"';
    out += text.toStdString();
    out += '"';
}

}  // namespace

std::string QtFormatToDatePattern(const QString& AFormat) {
    std::string out;
    const qsizetype n = AFormat.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = AFormat[i];
        if (c == QChar('\'')) {
            // Quoted text; two quotes stand for one.
            QString lit;
            qsizetype j = i + 1;
            while (j < n) {
                if (AFormat[j] == QChar('\'')) {
                    if (j + 1 < n && AFormat[j + 1] == QChar('\'')) {
                        lit += QChar('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += AFormat[j++];
            }
            if (j == i + 1 && j < n) lit = QStringLiteral("'");  // '' outside quotes
            AppendLiteral(out, lit);
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && AFormat[i + run] == c) ++run;
        const char16_t u = c.unicode();
        switch (u) {
            case 'd': out += run == 1 ? "d" : "dd"; break;
            case 'M': out += run == 1 ? "m" : "mm"; break;
            case 'y': out += run >= 3 ? "yyyy" : "yy"; break;
            case 'H':
            case 'h': out += run == 1 ? "h" : "hh"; break;
            case 'm': out += run == 1 ? "n" : "nn"; break;
            case 's': out += run == 1 ? "s" : "ss"; break;
            case 'z':
            case 'a':
            case 'A':
            case 't':
                out += DroppedMark;
                // "ap" and "AP" are one marker.
                if ((u == 'a' || u == 'A') && i + run < n &&
                    (AFormat[i + run] == QChar('p') || AFormat[i + run] == QChar('P')))
                    ++run;
                break;
            default:
                if (IsAsciiLetter(c)) AppendLiteral(out, AFormat.mid(i, run));
                else out += AFormat.mid(i, run).toStdString();
                break;
        }
        i += run;
    }
    // A dropped marker takes the blanks around it along; one blank stays between two
    // remaining parts.
    std::string result;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == ' ' || out[i] == DroppedMark) {
            size_t j = i;
            bool dropped = false;
            while (j < out.size() && (out[j] == ' ' || out[j] == DroppedMark)) dropped |= out[j++] == DroppedMark;
            if (!dropped) result.append(out, i, j - i);
            else if (!result.empty() && j < out.size()) result += ' ';
            i = j;
            continue;
        }
        result += out[i++];
    }
    return result;
}

std::string LocaleShortDateFormat(const QLocale& ALocale) {
    // The C locale has no date pattern of a country ("d MMM yyyy" would read "15 12 2026"
    // with the month as a number): dates are written in the ISO form there.
    if (ALocale.language() == QLocale::C) return "yyyy-mm-dd";
    return QtFormatToDatePattern(ALocale.dateFormat(QLocale::ShortFormat));
}

std::string LocaleLongTimeFormat(const QLocale& ALocale) {
    return QtFormatToDatePattern(ALocale.timeFormat(QLocale::LongFormat));
}
