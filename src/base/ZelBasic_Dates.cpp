// ZelBasic: date-time values (days since 1899-12-30), stamps, date texts and durations.
#include <cmath>
#include <cstdio>

#include "ZelBasic.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;

inline bool IsDigit09(char c) { return c >= '0' && c <= '9'; }

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12, since it indexes the table unchecked; IsValidDate tests the month before it
// calls this.
int32_t DaysInMonth(int32_t y, int32_t m) {
  static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end.
  y -= m <= 2;
  // Rounds down for negative years too; plain division would round toward zero and make yoe
  // negative.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day within the March-based year: 1 March gives (0 + 2) / 5 + 1 - 1 = 0, and 1 January gives
  // (1530 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves the zero to 1970-01-01. That date has era 4, yoe
  // 369 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras; the constants of
// both must stay matched.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. For the last day of an era,
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, one
  // year too many.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March = 0, so 10 and 11 are January and February, for which the next line moves
  // the year forward again.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// 1899-12-30 counted from 1970-01-01.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// Hour 24 and second 60 are refused.
bool IsValidTime(int32_t h, int32_t n, int32_t s) {
  return h >= 0 && h <= 23 && n >= 0 && n <= 59 && s >= 0 && s <= 59;
}

// The text as a 32-bit integer by the shared integer-text rule; def when it is none.
int32_t IntOr(std::string_view s, int32_t def) { return StrToIntDef(s, def); }

// Whole seconds and milliseconds of a double, truncated toward zero and kept inside 64 bits.
int64_t TruncToInt64(double v) {
  if (std::isnan(v)) return 0;
  // Casting a double outside the int64_t range is undefined. 9.2e18 lies a little below 2^63, so
  // whatever gets past both limits fits.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);  // truncates toward zero
}

// "0" characters before the number until the width is reached (a minus sign counts).
std::string Pad(int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
  return s;
}

// Reads a stamp: digits only, at most 14, filled with "0" on the right.
bool StampDigits(std::string_view text, std::string& digits) {
  // Must come before the padding, because 14 - digits.size() would wrap around for a longer text.
  if (text.size() > 14) return false;
  digits = std::string(text);
  digits.append(14 - digits.size(), '0');
  // Checks digits only, not ranges: "2024" passes as 20240000000000 with month 00, and an empty
  // text passes as fourteen zeros.
  for (char c : digits)
    if (!IsDigit09(c)) return false;
  return true;
}

// The caller must have checked that the range lies inside the text and holds digits only; len must
// stay small enough for the value to fit int32_t.
int32_t Num(std::string_view digits, size_t pos, size_t len) {
  int32_t v = 0;
  for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (digits[i] - '0');
  return v;
}

// ---- free duration patterns

enum TDurUnit { duNone = -1, duDay = 0, duHour = 1, duMinute = 2, duSecond = 3, duMilli = 4 };

// "m" means minutes here, in either case, whereas in the date patterns "m" is the month and "n"
// the minute.
TDurUnit UnitOf(char c) {
  switch (c) {
    case 'd': case 'D': return duDay;
    case 'h': case 'H': return duHour;
    case 'm': case 'M': return duMinute;
    case 's': case 'S': return duSecond;
    case 'v': case 'V': return duMilli;
    default: return duNone;
  }
}

// Works in two passes: the first finds the units in use, so the time can be split among just
// those, and the second writes the pattern run by run. A unit that is absent passes its share to
// the next smaller one: 90000 seconds are 1 day and 1 hour with d and h, but 25 hours with h
// alone.
std::string FormatFreeDuration(double seconds, std::string_view pattern) {
  // Which units occur outside an escape.
  bool present[5] = {false, false, false, false, false};
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Skips the quote and the character it escapes, the same way the writing loop reads them.
    if (pattern[i] == '\'') { ++i; continue; }
    TDurUnit u = UnitOf(pattern[i]);
    if (u != duNone) present[u] = true;
  }
  const int64_t whole = TruncToInt64(seconds);
  const double fraction = seconds - double(whole);
  int64_t rest = whole;
  int64_t value[5] = {0, 0, 0, 0, 0};
  if (present[duDay]) { value[duDay] = rest / 86400; rest -= value[duDay] * 86400; }
  if (present[duHour]) { value[duHour] = rest / 3600; rest -= value[duHour] * 3600; }
  if (present[duMinute]) { value[duMinute] = rest / 60; rest -= value[duMinute] * 60; }
  if (present[duSecond]) { value[duSecond] = rest; rest = 0; }
  // Takes all that the larger units left over: 61.5 seconds with only m and v give 1 minute and
  // 1500 milliseconds.
  value[duMilli] = static_cast<int64_t>(std::nearbyint((double(rest) + fraction) * 1000.0));

  std::string out;
  // Set when a leading zero unit was left out, so that the separator following it disappears too.
  bool dropNextPlain = false;
  // The current run: its kind (a unit, or duNone for plain characters), its text or length.
  bool inRun = false;
  TDurUnit runUnit = duNone;
  std::string runText;
  int runLength = 0, runLower = 0;
  // Writes the run collected so far and resets it. It must run before runUnit changes and once
  // more after the last character.
  auto endRun = [&] {
    if (!inRun) return;
    if (runUnit == duNone) {
      if (dropNextPlain) dropNextPlain = false;
      else out += runText;
    } else {
      // Upper-case letters make a leading unit optional. While nothing is written, only lower-case
      // letters count for the width; later the whole run counts. "HH:mm:ss" gives 01:05 for 65
      // seconds, where the zero hours and their colon vanish, and 1:01:05 for 3665.
      const int width = out.empty() ? runLower : runLength;
      const int64_t v = value[runUnit];
      if (width >= 1) out += Pad(v, width);
      else if (v > 0) out += std::to_string(v);
      else dropNextPlain = true;
    }
    inRun = false;
    runText.clear();
    runLength = runLower = 0;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    TDurUnit kind;
    if (c == '\'') {
      if (i + 1 >= pattern.size()) break;  // a closing quote escapes nothing
      c = pattern[++i];
      kind = duNone;
    } else {
      kind = UnitOf(c);
    }
    // Runs are split by unit and not by letter case, so "Mm" is one run of length 2 with one
    // lower-case letter.
    if (inRun && kind != runUnit) endRun();
    inRun = true;
    runUnit = kind;
    if (kind == duNone) {
      runText += c;
    } else {
      ++runLength;
      if (c >= 'a' && c <= 'z') ++runLower;
    }
  }
  endRun();
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding
// ---------------------------------------------------------------------------

bool IsValidDate(int32_t year, int32_t month, int32_t day) {
  // The month is tested before DaysInMonth is called, which indexes its table with it.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// Gives whole days with 1899-12-30 as 0, so 1900-01-01 is 2. On failure value stays untouched.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& value) {
  if (!IsValidDate(year, month, day)) return false;
  value = double(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

// Gives the fraction of a day, 0.5 for 12:00, ready to be added to the result of TryEncodeDate. On
// failure value stays untouched.
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& value) {
  if (!IsValidTime(hour, minute, second) || msec < 0 || msec > 999) return false;
  value = double(((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
  return true;
}

void DecodeDateTime(TDateTime value, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second, int32_t& msec) {
  // Keep the value inside the years the type can hold before converting.
  static const double first = double(DaysFromCivil(1, 1, 1) - kEpochOffset);
  static const double last = double(DaysFromCivil(9999, 12, 31) - kEpochOffset);
  // Written as a negation so that NaN, which fails every comparison, also ends up at the first
  // date.
  if (!(value >= first)) value = first;
  // Values on the last day keep their time; later ones become midnight of that day.
  if (value >= last + 1) value = last;
  // Rounds the whole value once before splitting it, so a time that rounds up to midnight also
  // moves the date.
  const int64_t ms = static_cast<int64_t>(std::llround(value * double(kMsPerDay)));
  int64_t days = ms / kMsPerDay, inDay = ms % kMsPerDay;
  // The remainder of a negative value is negative, so a day is borrowed. -0.25 gives -21600000 ms,
  // which becomes 64800000 ms on day -1, that is 1899-12-29 18:00.
  if (inDay < 0) { inDay += kMsPerDay; --days; }
  int64_t y, m, d;
  CivilFromDays(days + kEpochOffset, y, m, d);
  year = int32_t(y);
  month = int32_t(m);
  day = int32_t(d);
  hour = int32_t(inDay / 3600000);
  minute = int32_t(inDay / 60000 % 60);
  second = int32_t(inDay / 1000 % 60);
  msec = int32_t(inDay % 1000);
}

// ---------------------------------------------------------------------------
// Stamps and date texts
// ---------------------------------------------------------------------------

std::string DateTimeToStamp(TDateTime value) {
  int32_t y, m, d, h, n, s, ms;
  // Out-of-range values are already clamped by the decoding. Milliseconds are cut off in the
  // stamp, not rounded.
  DecodeDateTime(value, y, m, d, h, n, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", y, m, d, h, n, s);
  return buf;
}

// Short stamps are filled with zeros: "20240305" is midnight of that day, while "2024" yields
// month 00 and so def.
TDateTime StampToDateTime(std::string_view text, TDateTime def) {
  std::string digits;
  if (!StampDigits(text, digits)) return def;
  TDateTime date, time;
  if (!TryEncodeDate(Num(digits, 0, 4), Num(digits, 4, 2), Num(digits, 6, 2), date)) return def;
  if (!TryEncodeTime(Num(digits, 8, 2), Num(digits, 10, 2), Num(digits, 12, 2), 0, time)) return def;
  return date + time;
}

// Only the digits are checked, not the calendar: "2024" becomes "2024-00-00 00:00:00". A text that
// is no stamp gives an empty string.
std::string StampToText(std::string_view text) {
  std::string g;
  if (!StampDigits(text, g)) return std::string();
  return g.substr(0, 4) + "-" + g.substr(4, 2) + "-" + g.substr(6, 2) + " " + g.substr(8, 2) +
         ":" + g.substr(10, 2) + ":" + g.substr(12, 2);
}

// Reads the fields by position and does not look at the characters between them, so both "T" and a
// space may stand before the time. An unreadable date field gives 0.
TDateTime ISODateTimeToDateTime(std::string_view text) {
  const std::string t = TrimStr(text);
  TDateTime result = 0;
  if (t.size() < 10) return 0;
  int32_t y, m, d;
  if (!TryStrToInt(std::string_view(t).substr(0, 4), y) ||
      !TryStrToInt(std::string_view(t).substr(5, 2), m) ||
      !TryStrToInt(std::string_view(t).substr(8, 2), d))
    return 0;
  TDateTime date;
  if (TryEncodeDate(y, m, d, date)) result = date;
  // The time is read only from a text of exactly 19 characters, which also keeps the substr
  // positions inside it; other lengths give the date alone.
  if (t.size() == 19) {
    int32_t h, n, s;
    TDateTime time;
    if (TryStrToInt(std::string_view(t).substr(11, 2), h) &&
        TryStrToInt(std::string_view(t).substr(14, 2), n) &&
        TryStrToInt(std::string_view(t).substr(17, 2), s) && TryEncodeTime(h, n, s, 0, time))
      result += time;
  }
  return result;
}

// Only the order of the pattern's letters matters, not its separators or widths: "dd.mm.yyyy"
// becomes "dmy", and the digit groups of "5/3/2024" are assigned in that order.
TDateTime ParseDateByPattern(std::string_view text, std::string_view pattern, TDateTime def) {
  if (text.empty() || pattern.empty()) return def;
  std::string letters;
  char quote = 0;  // text in quotes is literal, as FormatDateTimeByPattern writes it
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    // A repeated letter counts once, so "yyyy" stands for one digit group. Only lower-case letters
    // are recognised here.
    if ((c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's') &&
        (letters.empty() || letters.back() != c))
      letters += c;
  }
  TStrArray groups;
  for (size_t i = 0; i < text.size();) {
    if (!IsDigit09(text[i])) { ++i; continue; }
    size_t j = i;
    while (j < text.size() && IsDigit09(text[j])) ++j;
    groups.emplace_back(text.substr(i, j - i));
    i = j;
  }
  // Every field needs its own digit group. "20240305" for "yyyymmdd" is one group against three
  // letters and gives def.
  if (groups.size() != letters.size()) return def;
  // A pattern without time letters means midnight, but one without year, month or day leaves a 0
  // there, which TryEncodeDate refuses.
  int32_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  for (size_t k = 0; k < letters.size(); ++k) {
    const int32_t v = IntOr(groups[k], 0);
    switch (letters[k]) {
      case 'y': y = v; break;
      case 'm': m = v; break;
      case 'd': d = v; break;
      case 'h': h = v; break;
      case 'n': n = v; break;
      default: s = v; break;
    }
  }
  TDateTime date, time;
  if (!TryEncodeDate(y, m, d, date) || !TryEncodeTime(h, n, s, 0, time)) return def;
  return date + time;
}

namespace {
void AppendPadded(std::string& out, int64_t v, size_t width) {
  std::string d = std::to_string(v);
  if (d.size() < width) out.append(width - d.size(), '0');
  out += d;
}
}  // namespace

// Runs of d, m, y, h, n and s in either case are replaced by fields, quoted text is copied without
// its quotes, and other characters are copied as they are.
std::string FormatDateTimeByPattern(std::string_view pattern, TDateTime value) {
  int32_t y = 0, mo = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(value, y, mo, d, h, n, s, ms);
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      const size_t close = pattern.find(c, i + 1);
      // A quote that is never closed reaches to the end of the pattern.
      const size_t end = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end == pattern.size() ? end : end + 1;
      continue;
    }
    const char lc = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    int32_t field = 0;
    switch (lc) {
      case 'd': field = d; break;
      case 'm': field = mo; break;
      case 'y': field = y; break;
      case 'h': field = h; break;
      case 'n': field = n; break;
      case 's': field = s; break;
      default: out += c; ++i; continue;
    }
    // Counts the same letter in both cases as one run, so "Dd" has length 2.
    size_t run = 1;
    while (i + run < pattern.size() && (pattern[i + run] | 0x20) == lc) ++run;
    i += run;
    if (lc == 'y') {
      // One or two letters give the last two digits of the year, so 2005 becomes 05; three or more
      // give at least four digits.
      if (run <= 2) AppendPadded(out, field % 100, 2);
      else AppendPadded(out, field, 4);
    } else {
      AppendPadded(out, field, run >= 2 ? 2 : 1);
    }
  }
  return out;
}

std::string FormatDateTimeDefault(TDateTime value, std::string_view shortDatePattern,
                                  std::string_view longTimePattern) {
  int32_t y = 0, mo = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(value, y, mo, d, h, n, s, ms);
  std::string out = FormatDateTimeByPattern(shortDatePattern, value);
  // At midnight the time part is left out, and milliseconds alone do not bring it back.
  if (h != 0 || n != 0 || s != 0) {
    out += ' ';
    out += FormatDateTimeByPattern(longTimePattern, value);
  }
  return out;
}

bool IsValidDateText(std::string_view text, std::string_view separator) {
  if (text.size() != 10 || separator.size() != 1) return false;
  if (text[4] != separator[0] || text[7] != separator[0]) return false;
  // Num does no checks of its own, so all eight digit positions must be tested before it is
  // called.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit09(text[i])) return false;
  return IsValidDate(Num(text, 0, 4), Num(text, 5, 2), Num(text, 8, 2));
}

// ---------------------------------------------------------------------------
// Durations
// ---------------------------------------------------------------------------

int32_t DurationTextToSeconds(std::string_view text, std::string_view separator) {
  TStrArray parts;
  Explode(parts, separator, TrimStr(text));
  // More than three parts give 0, which also keeps k inside factors.
  if (parts.size() > 3) return 0;
  static const int64_t factors[3] = {1, 60, 3600};
  int64_t total = 0;
  // Read from the right, so the last part is seconds: "1:02:03" split at ":" gives 3 + 2 * 60 + 1
  // * 3600 = 3723. Parts have no upper limit, so "90:00" is 5400, and one that is no integer adds
  // nothing.
  for (size_t k = 0; k < parts.size(); ++k) {
    int32_t v;
    if (TryStrToInt(parts[parts.size() - 1 - k], v)) total += int64_t(v) * factors[k];
  }
  // The sum is kept in 64 bits and clamped here, so a huge part cannot overflow the result.
  if (total > INT32_MAX) return INT32_MAX;
  if (total < INT32_MIN) return INT32_MIN;
  return int32_t(total);
}

std::string FormatDuration(double seconds, std::string_view pattern) {
  // For 3725.5 seconds S = 3725, M = 500, totalMinutes = 62, h = 1, mh = 2 and sec = 5. Patterns
  // without hours use totalMinutes and show 62:05, those with hours use mh and show 1:02:05.
  const int64_t S = TruncToInt64(seconds);
  const int64_t M = TruncToInt64((seconds - double(S)) * 1000.0);
  const int64_t totalMinutes = S / 60;
  const int64_t h = S / 3600, mh = (S % 3600) / 60, sec = S % 60;
  if (pattern == "v") return std::to_string(TruncToInt64(seconds * 1000.0));
  if (pattern == "s") return std::to_string(S);
  if (pattern == "m") return std::to_string(totalMinutes);
  if (pattern == "mm:ss") return Pad(totalMinutes, 2) + ":" + Pad(sec, 2);
  if (pattern == "m:ss") return std::to_string(totalMinutes) + ":" + Pad(sec, 2);
  if (pattern == "mm:ss:vvv") return Pad(totalMinutes, 2) + ":" + Pad(sec, 2) + ":" + Pad(M, 3);
  if (pattern == "m:ss:vvv")
    return std::to_string(totalMinutes) + ":" + Pad(sec, 2) + ":" + Pad(M, 3);
  if (pattern == "hh:mm:ss") return Pad(h, 2) + ":" + Pad(mh, 2) + ":" + Pad(sec, 2);
  if (pattern == "h:mm:ss") return std::to_string(h) + ":" + Pad(mh, 2) + ":" + Pad(sec, 2);
  if (pattern == "h:mm") return std::to_string(h) + ":" + Pad(mh, 2);
  // An upper-case H drops zero hours with their colon: 125 seconds give 02:05. The next pattern,
  // with "Mm", also drops the minutes' leading zero then and gives 2:05.
  if (pattern == "H:mm:ss")
    return (h > 0 ? std::to_string(h) + ":" : std::string()) + Pad(mh, 2) + ":" + Pad(sec, 2);
  if (pattern == "H:Mm:ss")
    return (h > 0 ? std::to_string(h) + ":" + Pad(mh, 2) : std::to_string(mh)) + ":" + Pad(sec, 2);
  // Other patterns go through the general formatter. It rounds milliseconds to the nearest,
  // whereas the fixed patterns above truncate them.
  return FormatFreeDuration(seconds, pattern);
}

// Hours are padded to two digits but not limited, so 360000 seconds with ":" give 100:00:00.
std::string SecondsToHMS(int64_t seconds, std::string_view separator) {
  const std::string sep(separator);
  return Pad(seconds / 3600, 2) + sep + Pad((seconds % 3600) / 60, 2) + sep + Pad(seconds % 60, 2);
}

// Below one hour only minutes and seconds are written: 125 gives 02:05 with ":".
std::string SecondsToHMSShort(int64_t seconds, std::string_view separator) {
  const std::string sep(separator);
  if (seconds / 3600 <= 0) return Pad((seconds % 3600) / 60, 2) + sep + Pad(seconds % 60, 2);
  return SecondsToHMS(seconds, separator);
}
