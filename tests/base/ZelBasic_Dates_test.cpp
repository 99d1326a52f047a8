/*
 * Checks the conversion of calendar dates to TDateTime serials, digit stamps, ISO texts and
 * pattern texts, and the text forms of durations given in seconds. Expected dates come from Make,
 * which uses the same TryEncodeDate and TryEncodeTime that the first test pins to literal serials,
 * so a failure there puts the later date tests in doubt. Tables of chosen cases fix the edge
 * rules; two randomized tests then send their inputs to a Python script and compare the whole
 * output text. Their generators have fixed seeds, so a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Judges.h"
#include "ZelBasic.h"

namespace {

// Adds whole days and a fraction of a day, so 12:00 on day 0 gives 0.5. A failed encoding is
// reported through EXPECT and the sum is still returned, because the ASSERT macros cannot be used
// in a function that returns a value.
TDateTime Make(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  TDateTime date = 0, time = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, date));
  EXPECT_TRUE(TryEncodeTime(h, n, s, 0, time));
  return date + time;
}

TEST(Dates, SerialsAndValidity) {
  // Whole days are exact in a double, so these compare with EXPECT_EQ. Day 0 is 1899-12-30, which
  // makes 1900-01-01 day 2.
  EXPECT_EQ(Make(1899, 12, 30), 0.0);
  EXPECT_EQ(Make(1900, 1, 1), 2.0);
  EXPECT_EQ(Make(2024, 3, 5), 45356.0);
  EXPECT_DOUBLE_EQ(Make(1899, 12, 30, 12), 0.5);
  TDateTime v;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
  // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 does. The next two
  // lines set the accepted years at 1 to 9999.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
  EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, v));
}

// A stamp is fourteen digits, year to second. A shorter one reads as if filled with zeros on the
// right: "20240305" is midnight, but "2024" gets month 00 and yields the fallback. StampToText
// only places separators, so it still shows that month 00, and it returns an empty text for
// non-digits or more than fourteen digits.
TEST(Dates, Stamps) {
  const TDateTime t = Make(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(DateTimeToStamp(t), "20240305070809");
  EXPECT_DOUBLE_EQ(StampToDateTime("20240305070809", -1), t);
  EXPECT_EQ(StampToText("20240305070809"), "2024-03-05 07:08:09");
  EXPECT_DOUBLE_EQ(StampToDateTime("20240305", -1), Make(2024, 3, 5));
  EXPECT_EQ(StampToDateTime("2024", -1), -1);              // month 00
  EXPECT_EQ(StampToDateTime("2024030507080900", -1), -1);  // 16 digits
  EXPECT_EQ(StampToDateTime("2024-03-05", -1), -1);        // not all digits
  EXPECT_EQ(StampToDateTime("20240305250000", -1), -1);    // hour 25
  EXPECT_EQ(StampToText("2024"), "2024-00-00 00:00:00");
  EXPECT_EQ(StampToText("x"), "");
  EXPECT_EQ(StampToText("123456789012345"), "");
  EXPECT_EQ(DateTimeToStamp(Make(1, 1, 1)), "00010101000000");
  EXPECT_EQ(DateTimeToStamp(Make(9999, 12, 31, 23, 59, 59)), "99991231235959");
  // The day serial is negative here and 18:00 adds 0.75 to it. The day must therefore be found by
  // rounding down; cutting toward zero would land on June 2.
  EXPECT_EQ(DateTimeToStamp(Make(1850, 6, 1, 18)), "18500601180000");  // before the epoch
}

// Date and time are judged separately, and a part that fails adds 0: February 30 with 12:00:00
// leaves 0.5, and hour 25 leaves the bare date. A time without seconds, as in "07:08", also counts
// as no time.
TEST(Dates, ISODateTime) {
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("  2024-03-05  "), Make(2024, 3, 5));
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("2024-03-05 07:08"), Make(2024, 3, 5));
  EXPECT_EQ(ISODateTimeToDateTime("2024-3-5"), 0);
  EXPECT_EQ(ISODateTimeToDateTime("abcd-03-05"), 0);
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("2024-02-30 12:00:00"), 0.5);
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("2024-02-03T10:20:30"), Make(2024, 2, 3, 10, 20, 30));
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("2024-02-03T25:20:30"), Make(2024, 2, 3));
  EXPECT_DOUBLE_EQ(ISODateTimeToDateTime("2024/02/03 10:20:30"), Make(2024, 2, 3, 10, 20, 30));
}

TEST(Dates, ParseByPatternAndDateTexts) {
  EXPECT_DOUBLE_EQ(ParseDateByPattern("05.03.2024", "dd.mm.yyyy", -1), Make(2024, 3, 5));
  EXPECT_EQ(ParseDateByPattern("5/3", "d/m/y", -1), -1);
  EXPECT_DOUBLE_EQ(ParseDateByPattern("05.03.24 07:08", "dd.mm.yy hh:nn", -1),
                   Make(24, 3, 5, 7, 8));  // a two-digit year stays as written
  EXPECT_EQ(ParseDateByPattern("05.03", "dd.mm", -1), -1);  // no year: never a valid date
  EXPECT_EQ(ParseDateByPattern("", "dd", -1), -1);
  EXPECT_EQ(ParseDateByPattern("1", "", -1), -1);
  EXPECT_DOUBLE_EQ(ParseDateByPattern("2024-03-05T01:02:03", "yyyy-mm-ddThh:nn:ss", -1),
                   Make(2024, 3, 5, 1, 2, 3));
  EXPECT_EQ(ParseDateByPattern("99999999999.03.2024", "dd.mm.yyyy", -1), -1);  // unreadable day 0
  // The text must have four, two and two digits around a one-character separator and name a real
  // calendar day, so an extra digit or a two-character separator fails.
  EXPECT_TRUE(IsValidDateText("2024-02-29", "-"));
  EXPECT_FALSE(IsValidDateText("2023-02-29", "-"));
  EXPECT_FALSE(IsValidDateText("2024/02/29", "-"));
  EXPECT_FALSE(IsValidDateText("2024-02-29", "--"));
  EXPECT_FALSE(IsValidDateText("2024-0a-29", "-"));
  EXPECT_FALSE(IsValidDateText("2024-02-290", "-"));
}

TEST(Dates, FormatByPattern) {
  struct Case {
    const char* pattern;
    TDateTime value;
    const char* expected;
  };
  // Run length sets the width: "d" gives 5, "dd" and "ddd" give 05, "y" gives the last two year
  // digits and "yyyy" pads to four. Minutes are "n", since "m" is the month. Other bytes, here
  // UTF-8, are copied. The literal before "3" is split because a hex escape would otherwise take
  // that digit as part of itself.
  const Case cases[] = {
      {"dd.mm.yyyy hh:nn:ss", Make(2024, 3, 5, 7, 8, 9), "05.03.2024 07:08:09"},
      {"d/m/yy h:n:s", Make(2024, 3, 5, 7, 8, 9), "5/3/24 7:8:9"},
      {"yyyy-mm-dd", Make(987, 12, 31), "0987-12-31"},
      {"y", Make(2009, 1, 1), "09"},
      {"DD.MM.YYYY HH:NN", Make(2024, 11, 25, 23, 59), "25.11.2024 23:59"},
      {"ddd", Make(2024, 3, 5), "05"},
      {"hh 'h' nn \"min\"", Make(2024, 3, 5, 7, 8), "07 h 08 min"},
      {"'unclosed d", Make(2024, 3, 5), "unclosed d"},
      {"yyyy\xE5\xB9\xB4m\xE6\x9C\x88", Make(2024, 3, 5), "2024\xE5\xB9\xB4" "3\xE6\x9C\x88"},
      {"", Make(2024, 3, 5), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTimeByPattern(c.pattern, c.value), c.expected) << c.pattern;
  // The pattern's output reads back through the parser.
  const TDateTime t = Make(2031, 7, 4, 13, 14, 15);
  EXPECT_DOUBLE_EQ(ParseDateByPattern(FormatDateTimeByPattern("dd/mm/yyyy hh:nn:ss", t), "dd/mm/yyyy hh:nn:ss", -1), t);
  // The quoted words hold field letters such as h, m and s, and the quote marks are missing from
  // the formatted text. The parser has to treat quoted parts just as the formatter does, or its
  // place in the text drifts from its place in the pattern.
  const std::string quoted = "hh 'h' nn \"min\" ss 's' dd.mm.yyyy";
  EXPECT_DOUBLE_EQ(ParseDateByPattern(FormatDateTimeByPattern(quoted, t), quoted, -1), t);
  // The default form leaves out a midnight time.
  EXPECT_EQ(FormatDateTimeDefault(Make(2024, 3, 5), "dd.mm.yyyy", "hh:nn:ss"), "05.03.2024");
  EXPECT_EQ(FormatDateTimeDefault(Make(2024, 3, 5, 0, 0, 1), "dd.mm.yyyy", "hh:nn:ss"), "05.03.2024 00:00:01");
}

// Parts count from the right as seconds, minutes and hours: 1:02:03 is 3600 + 120 + 3. An
// unreadable part counts as 0, a negative one subtracts (60 - 30 = 30), and four parts give 0.
// Spaces around the whole text are dropped, but "5 " inside it is unreadable, so "1:5 :0" is 3600.
TEST(Durations, TextToSeconds) {
  struct Case {
    const char* text;
    const char* sep;
    // The result is held to the int32_t range: 999999 hours would be 3,599,996,400 seconds, above
    // the limit of 2,147,483,647.
    int32_t expected;
  } cases[] = {
      {"1:02:03", ":", 3723}, {"2:03", ":", 123},  {"x:03", ":", 3},  {"1:2:3:4", ":", 0},
      {" 45 ", ":", 45},      {"1:-30", ":", 30},  {"5", "", 5},      {"1: 5", ":", 65},
      {"1:5 :0", ":", 3600},  {"999999:0:0", ":", INT32_MAX},        {"", ":", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DurationTextToSeconds(c.text, c.sep), c.expected) << c.text;
}

// The largest unit in a pattern takes the whole amount: 3725 seconds are 62 minutes under "m:ss"
// but 1 hour and 2 minutes under "h:mm". A leading "H" vanishes with its separator when zero, and
// "Mm" then loses its padding too, so 65 seconds give 1:05 rather than 01:05.
TEST(Durations, FixedPatterns) {
  struct Case {
    const char* pattern;
    const char* a;  // 3725.5 seconds
    const char* b;  // 65.25 seconds
  } cases[] = {
      {"v", "3725500", "65250"},         {"s", "3725", "65"},
      {"m", "62", "1"},                  {"mm:ss", "62:05", "01:05"},
      {"m:ss", "62:05", "1:05"},         {"mm:ss:vvv", "62:05:500", "01:05:250"},
      {"m:ss:vvv", "62:05:500", "1:05:250"}, {"hh:mm:ss", "01:02:05", "00:01:05"},
      {"h:mm:ss", "1:02:05", "0:01:05"}, {"h:mm", "1:02", "0:01"},
      {"H:mm:ss", "1:02:05", "01:05"},   {"H:Mm:ss", "1:02:05", "1:05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDuration(3725.5, c.pattern), c.a) << c.pattern;
    EXPECT_EQ(FormatDuration(65.25, c.pattern), c.b) << c.pattern;
  }
  EXPECT_EQ(FormatDuration(59.5, "mm:ss:vvv"), "00:59:500");
  EXPECT_EQ(FormatDuration(0, "H:mm:ss"), "00:00");
  EXPECT_EQ(FormatDuration(0, "H:Mm:ss"), "0:00");
  // Converting a double beyond the int64_t range is undefined in C++, so the value has to be
  // limited before the cast; the expected text is the largest int64_t.
  EXPECT_EQ(FormatDuration(1e300, "s"), "9223372036854775807");  // no overflow
}

TEST(Durations, FreePatterns) {
  struct Case {
    // Milliseconds at an exact half go to the even neighbour: 62.5 becomes 62 and 187.5 becomes
    // 188. Larger units are cut, so 125 seconds under "hh:mm" show 2 minutes.
    double seconds;
    // A quote here makes only the next character literal, unlike in date patterns, where it opens
    // a quoted run. In "hh'h mm'm" the first quote covers the "h" alone, so "mm" is still a field
    // and gives 02.
    const char* pattern;
    const char* expected;
  } cases[] = {
      {125, "hh:mm", "00:02"},
      {3725, "D:hh:mm:ss", "01:02:05"},
      {90061, "D:hh:mm:ss", "1:01:01:01"},
      {3725, "hh'h mm'm", "01h 02m"},
      {3725, "", ""},
      {3725.25, "ss.vvv", "3725.250"},
      {61.5, "m:v", "1:1500"},  // leftover seconds become milliseconds
      {3725, "H:mm", "1:02"},   // upper-case hours at the start are optional...
      {65, "H:M:ss", "1:05"},   // ...and a zero one drops the next plain run
      {5, "H:M:ss", "05"},      // hours and minutes dropped with their separators
      {90061, "d'd h'h", "1d 1h"},
      {90061, "Dd", "1"},
      {90061, "dd", "01"},
      {0.0005, "v", "0"},
      {0.0625, "svvv", "0062"},  // 62.5 ms round to the even neighbour
      {0.1875, "svvv", "0188"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDuration(c.seconds, c.pattern), c.expected) << c.pattern << " " << c.seconds;
}

TEST(Durations, HMS) {
  EXPECT_EQ(SecondsToHMS(3725, ":"), "01:02:05");
  EXPECT_EQ(SecondsToHMS(90000, ":"), "25:00:00");
  EXPECT_EQ(SecondsToHMS(0, "-"), "00-00-00");
  EXPECT_EQ(SecondsToHMSShort(125, ":"), "02:05");
  EXPECT_EQ(SecondsToHMSShort(3725, ":"), "01:02:05");
  // C++ division cuts toward zero, so -65 splits into 0 hours, -1 minute and -5 seconds, each
  // carrying its own sign.
  EXPECT_EQ(SecondsToHMS(-65, ":"), "00:-1:-5");
}

// Random date-times against Python's datetime: the serial (days since 1899-12-30), the stamp
// and the stamp read back.
TEST(Dates, AgreeWithPythonDatetime) {
  REQUIRE_JUDGE("python3");
  std::mt19937 rng(105);
  std::ostringstream input, ours;
  ours.precision(17);
  for (int k = 0; k < 400; ++k) {
    int y = 1 + int(rng() % 9999), m = 1 + int(rng() % 12), d = 1 + int(rng() % 31);
    int h = int(rng() % 24), n = int(rng() % 60), s = int(rng() % 60);
    TDateTime date, time;
    // Days are drawn up to 31 for any month, so dates like April 31 turn up. They are skipped
    // before anything is written, as Python's datetime would raise an error on them.
    if (!TryEncodeDate(y, m, d, date)) continue;
    ASSERT_TRUE(TryEncodeTime(h, n, s, 0, time));
    input << y << ' ' << m << ' ' << d << ' ' << h << ' ' << n << ' ' << s << '\n';
    const std::string stamp = DateTimeToStamp(date + time);
    // The time is rounded to whole seconds because a fraction such as 1/86400 is not exact in
    // binary. The fallback -1e9 lies far outside the serials of years 1 to 9999, so a failed read
    // cannot pass as "same".
    ours << int64_t(date) << ' ' << int64_t(std::llround(time * 86400)) << ' ' << stamp << ' '
         << (StampToDateTime(stamp, -1e9) == date + time ? "same" : "differs") << '\n';
  }
  // A timedelta keeps its seconds between 0 and 86399 and lets the days go negative, which matches
  // a day serial plus a forward time. The script prints 'same' on each line, so one "differs" from
  // our side fails the comparison.
  const std::string script =
      "import sys, datetime\n"
      "epoch = datetime.datetime(1899, 12, 30)\n"
      "for line in sys.stdin:\n"
      "    y, m, d, h, n, s = map(int, line.split())\n"
      "    t = datetime.datetime(y, m, d, h, n, s)\n"
      "    delta = t - epoch\n"
      "    print(delta.days, delta.seconds, t.strftime('%Y%m%d%H%M%S').rjust(14, '0'), 'same')\n";
  const std::string theirs = PythonOutput(script, {}, input.str());
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours.str(), theirs);
}

// Random durations against Python's timedelta, for fixed and free patterns.
TEST(Durations, AgreeWithPythonTimedelta) {
  REQUIRE_JUDGE("python3");
  std::mt19937_64 rng(1105);
  // Each pattern is also a key of the table in the script below, so a new one needs an entry there
  // or the script stops with a KeyError.
  const char* patterns[] = {"hh:mm:ss", "h:mm:ss", "mm:ss", "m:ss", "H:mm:ss", "H:Mm:ss",
                            "h:mm",     "s",       "m",     "mm:ss:vvv", "D:hh:mm:ss.vvv",
                            "d'd' hh'h'", "hh:mm:ss.vvv"};
  std::ostringstream input, ours;
  for (int k = 0; k < 300; ++k) {
    // Eighths of a second are exact in binary, so the milliseconds are exact on both sides.
    const int64_t eighths = int64_t(rng() % (8ULL * 86400 * 40));
    const double seconds = double(eighths) / 8.0;
    for (const char* p : patterns) {
      input << eighths << '\t' << p << '\n';
      ours << FormatDuration(seconds, p) << '\n';
    }
    const int64_t whole = eighths / 8;
    input << eighths << "\tHMS\n";
    ours << SecondsToHMS(whole, ":") << '\n';
    input << eighths << "\tHMSShort\n";
    ours << SecondsToHMSShort(whole, ":") << '\n';
  }
  // One eighth of a second is 125 ms. H counts all hours, for patterns without days, while h is
  // the hour within the day; mixing them up shows only from 24 hours on.
  const std::string script =
      "import sys, datetime\n"
      "def p(v, w): return str(v).rjust(w, '0')\n"
      "for line in sys.stdin:\n"
      "    e, pat = line.rstrip('\\n').split('\\t')\n"
      "    td = datetime.timedelta(milliseconds=int(e) * 125)\n"
      "    S = td.days * 86400 + td.seconds\n"
      "    ms = td.microseconds // 1000\n"
      "    D, h, m, s = td.days, td.seconds // 3600, td.seconds // 60 % 60, td.seconds % 60\n"
      "    H = S // 3600\n"
      "    out = {\n"
      "      'hh:mm:ss': f'{p(H,2)}:{p(m,2)}:{p(s,2)}',\n"
      "      'h:mm:ss': f'{H}:{p(m,2)}:{p(s,2)}',\n"
      "      'mm:ss': f'{p(S//60,2)}:{p(s,2)}',\n"
      "      'm:ss': f'{S//60}:{p(s,2)}',\n"
      "      'H:mm:ss': (f'{H}:' if H else '') + f'{p(m,2)}:{p(s,2)}',\n"
      "      'H:Mm:ss': (f'{H}:{p(m,2)}' if H else f'{m}') + f':{p(s,2)}',\n"
      "      'h:mm': f'{H}:{p(m,2)}',\n"
      "      's': str(S), 'm': str(S // 60),\n"
      "      'mm:ss:vvv': f'{p(S//60,2)}:{p(s,2)}:{p(ms,3)}',\n"
      "      'D:hh:mm:ss.vvv': (f'{D}:{p(h,2)}' if D else f'{p(h,2)}') + f':{p(m,2)}:{p(s,2)}.{p(ms,3)}',\n"
      "      'd\\'d\\' hh\\'h\\'': f'{D}d {p(h,2)}h',\n"
      "      'hh:mm:ss.vvv': f'{p(H,2)}:{p(m,2)}:{p(s,2)}.{p(ms,3)}',\n"
      "      'HMS': f'{p(H,2)}:{p(m,2)}:{p(s,2)}',\n"
      "      'HMSShort': (f'{p(H,2)}:' if H else '') + f'{p(m,2)}:{p(s,2)}',\n"
      "    }[pat]\n"
      "    print(out)\n";
  const std::string theirs = PythonOutput(script, {}, input.str());
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours.str(), theirs);
}

}  // namespace
