// The locale's date and time formats in the program's date tokens (d, m, y, h, n, s, as
// FormatDateTimeByPattern and ParseDateByPattern read them).
#pragma once

#include <string>

#include <QLocale>
#include <QString>

// Turns a Qt date or time format into the program's tokens: d and dd stay, M and MM become
// m and mm (longer month or day names become their two-digit numbers), yy and yyyy stay,
// H and h become h, m becomes n, s stays; milliseconds, AM/PM markers and time zones are
// dropped with the blanks around them. Quoted and other literal letters come out in double
// quotes, all other characters as they are.
std::string QtFormatToDatePattern(const QString& AFormat);
// The short date format and the long time format of a locale in those tokens; the C locale,
// which has no country's date pattern, gives the ISO date "yyyy-mm-dd".
std::string LocaleShortDateFormat(const QLocale& ALocale = QLocale());
std::string LocaleLongTimeFormat(const QLocale& ALocale = QLocale());
