// Tests of the ZelBasic string routines.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ZelBasic.h"

using namespace std::string_literals;

namespace {

// Holds a chosen number format for one scope. The constructor stores the format in force and the
// destructor puts it back, also when a failed ASSERT leaves the test early. It must be a named
// local: a temporary would restore the old format at the end of its own statement.
class NumberFormatPin {
 public:
  // saved_ is read in the initializer list, before the body calls SetNumberFormat; read later, it
  // would hold the new format and nothing would be restored.
  explicit NumberFormatPin(char decimal) : saved_(GetNumberFormat()) {
    TNumberFormat f;
    f.DecimalSeparator = decimal;
    // The thousands mark is the other character of the pair, so both separators never coincide:
    // ',' for decimals gives "." here, '.' gives ",".
    f.ThousandSeparator = decimal == ',' ? "." : ",";
    SetNumberFormat(f);
  }
  ~NumberFormatPin() { SetNumberFormat(saved_); }

 private:
  TNumberFormat saved_;
};

// The plain reference: find from the left, replace, continue behind.
std::string ReferenceReplace(std::string s, const std::string& o, const std::string& n) {
  // An empty search text is found at any position without moving start forward, so the loop below
  // would not end.
  if (o.empty()) return s;
  std::string r;
  size_t start = 0, p;
  // The search goes on in the source and never looks into inserted text: "abb" with "ab" to "xa"
  // gives "xab", where a second look at the result would make it "xxa".
  while ((p = s.find(o, start)) != std::string::npos) {
    r += s.substr(start, p - start);
    r += n;
    start = p + o.size();
  }
  // When the last match ends the text, start equals s.size(), for which substr returns an empty
  // string instead of throwing.
  r += s.substr(start);
  return r;
}

}  // namespace

TEST(ZelBasicStrings, FirstAndLastChar) {
  struct Case {
    std::string text, first, last;
  };
  // The s suffix keeps embedded NULs, where a plain literal would end at the first. For "\0ab" the
  // first character is the NUL itself, but nothing stands before it, so the last one is empty.
  const Case cases[] = {
      {"", "", ""},
      {"a", "a", "a"},
      {"\xE9", "\xE9", "\xE9"},  // one byte: itself
      {"ab", "a", "b"},
      {"\xC3\xA9x\xE2\x82\xAC", "\xC3\xA9", "\xE2\x82\xAC"},
      {"\xE9x\xE9", "\xC3\xA9", "\xC3\xA9"},  // stray bytes come out as UTF-8
      {"ab\0cd"s, "a", "b"},                    // last before the NUL
      {"\0ab"s, "\0"s, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstChar(c.text), c.first) << testing::PrintToString(c.text);
    EXPECT_EQ(LastChar(c.text), c.last) << testing::PrintToString(c.text);
  }
}

TEST(ZelBasicStrings, PadLeftToWidthCountsCharacters) {
  EXPECT_EQ(PadLeftToWidth("7", '0', 3), "007");
  // The letter has two bytes but counts as one character, so width 3 takes two blanks; counting
  // bytes would add just one.
  EXPECT_EQ(PadLeftToWidth("\xC3\xA9", ' ', 3), "  \xC3\xA9");
  // The combining accent U+0301 joins the e, so three bytes make one character and one dot fills
  // width 2.
  EXPECT_EQ(PadLeftToWidth("e\xCC\x81", '.', 2), ".e\xCC\x81");
  EXPECT_EQ(PadLeftToWidth("abcd", '0', 3), "abcd");
  EXPECT_EQ(PadLeftToWidth("ab", '0', -5), "ab");
}

TEST(ZelBasicStrings, ReplaceCharsAbove) {
  EXPECT_EQ(ReplaceCharsAbove("abc", 0xFFFF, "?"), "abc");
  // The literal is split because a hex escape swallows following hex digits, and b is one. U+1F600
  // lies above 0xFFFF and is replaced, U+00E9 stays.
  EXPECT_EQ(ReplaceCharsAbove("a\xF0\x9F\x98\x80" "b\xC3\xA9", 0xFFFF, "?"), "a?b\xC3\xA9");
  EXPECT_EQ(ReplaceCharsAbove("\xC3\xA9\xE9", 0x7F, "?"), "??");  // stray E9 is U+00E9
  // nothing above: the text unchanged, even past a NUL
  EXPECT_EQ(ReplaceCharsAbove("a\0\xF0\x9F\x98\x80"s, 0xFFFF, "?"), "a\0\xF0\x9F\x98\x80"s);
  // something above: the result ends at the NUL
  EXPECT_EQ(ReplaceCharsAbove("\xF0\x9F\x98\x80" "a\0b"s, 0xFFFF, "?"), "?a");
  // after the first replacement, a stray byte below the maximum is written as UTF-8
  EXPECT_EQ(ReplaceCharsAbove("\xF0\x9F\x98\x80\xE9", 0xFFFF, "?"), "?\xC3\xA9");
}

TEST(ZelBasicStrings, ParseCodePointNotation) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Numbers are hexadecimal behind "U+" or "#" and decimal without a prefix. A bad item is dropped
  // and parsing goes on, as "0 65" still gives "A". A surrogate is not dropped but becomes U+FFFD,
  // and the small "u+" is not accepted.
  const Case cases[] = {
      {"U+0041 U+0042", "AB"}, {"#41#42", "AB"},       {"65 66", "AB"},
      {"u+41", ""},            {"U+1F600", "\xF0\x9F\x98\x80"},
      {"0 65", "A"},           {"U+110000 65", "A"},   {"-65 66", "B"},
      {"#zz 67", "C"},         {"", ""},               {"  ", ""},
      {"U+00E9", "\xC3\xA9"},  {"#D800", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCodePointNotation(c.text), c.expected) << c.text;
}

TEST(ZelBasicStrings, StrToFloatTolerantUnderBothSeparators) {
  for (char ds : {'.', ','}) {
    NumberFormatPin pin(ds);
    struct Case {
      const char* text;
      bool allowFraction;
      double def, expected;
    };
    // The expected values hold under either pinned separator. "1.000,5" contains both marks, so
    // swapping one leaves no valid number and the default 9 comes back. "3/4" is a number only
    // with allowFraction, and a zero divisor gives the default.
    const Case cases[] = {
        {"1,5", false, 0, 1.5},    {"1.5", false, 0, 1.5},    {" 2.25 ", false, 0, 2.25},
        {"3/4", true, 0, 0.75},    {"3/4", false, 9, 9},      {"3/0", true, 7, 7},
        {"1.000,5", false, 9, 9},  {"", false, 4, 4},         {"abc", true, 4, 4},
        {" -6 / 4 ", true, 0, -1.5}, {"1e2", false, 0, 100},
    };
    for (const auto& c : cases)
      EXPECT_DOUBLE_EQ(StrToFloatTolerant(c.text, c.allowFraction, c.def), c.expected)
          << c.text << " with separator " << ds;

    double v = -1;
    EXPECT_TRUE(TryStrToFloatTolerant("1,5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_TRUE(TryStrToFloatTolerant(" 2.5 ", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(TryStrToFloatTolerant("3/4", v));
    // A failed call writes 0 instead of keeping the 2.5 from before; the 5 set below checks the
    // same for plain non-numbers.
    EXPECT_EQ(v, 0);
    v = 5;
    EXPECT_FALSE(TryStrToFloatTolerant("x", v));
    EXPECT_EQ(v, 0);
  }
  {
    // Only the first foreign separator is swapped.
    NumberFormatPin pin('.');
    // With '.' pinned, "1,000,5" turns into "1.000,5", and the comma left over makes it fail. Only
    // the return value matters, so v needs no start value.
    double v;
    EXPECT_FALSE(TryStrToFloatTolerant("1,000,5", v));
  }
}

TEST(ZelBasicStrings, SplitIntPairDigitRunsAndWords) {
  struct Case {
    const char* text;
    const char* sep;
    bool ok;
    int32_t a, b;
  };
  // "-3-5" must fail: a split at the last mark would give -3 and 5, but the first mark has nothing
  // to its left. An empty separator fails too.
  const Case cases[] = {
      {"3-5", "-", true, 3, 5},      {" 3 - 5 ", "-", true, 3, 5}, {"3-", "-", false, 0, 0},
      {"-3-5", "-", false, 0, 0},    {"35", "-", false, 0, 0},     {"3-5", "", false, 0, 0},
      {"10x20", "x", true, 10, 20},  {"a/b", "/", false, 0, 0},    {"1//2", "/", false, 0, 0},
  };
  for (const auto& c : cases) {
    // 99 is no expected value, so the rows that fail also prove that both outputs are set to 0.
    int32_t a = 99, b = 99;
    EXPECT_EQ(SplitIntPair(c.text, c.sep, a, b), c.ok) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
  }
  EXPECT_EQ(FirstDigitRun("ab12c345"), "12");
  EXPECT_EQ(FirstDigitRun("abc"), "");
  EXPECT_EQ(FirstDigitRun("9"), "9");
  // A word counts once something ends it: "Ok" at the end of the text has no terminator and is
  // left out. Repeated terminators, as in "Hi!! ", add nothing.
  EXPECT_EQ(CountTerminatedWords("Hi there. Ok"), 2);
  EXPECT_EQ(CountTerminatedWords("Hi!! "), 1);
  EXPECT_EQ(CountTerminatedWords(""), 0);
  EXPECT_EQ(CountTerminatedWords(" . "), 0);
  EXPECT_EQ(CountTerminatedWords("a\r\nb\n"), 2);
}

TEST(ZelBasicStrings, TrimmingAndWhitespace) {
  const TByteSet set{'x', 'y'};
  // Only the ends are trimmed: "xy" and "yx" go, while the x between a and b stays.
  EXPECT_EQ(TrimCharSet("xyaxbyx", set), "axb");
  EXPECT_EQ(TrimCharSet("xyyx", set), "");
  EXPECT_EQ(TrimRightCharSet("xaxy", set), "xa");
  struct Case {
    std::string text, collapsed;
  };
  // A leading run vanishes but a trailing one shrinks to a single blank. Line breaks count as
  // whitespace here, the vertical tab does not.
  const Case cases[] = {
      {" a\t\tb ", "a b "},
      {"\r\n a \v b", "a \v b"},
      {"", ""},
      {"   ", ""},
      {"a\r\n\r\nb", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(CollapseWhitespace(c.text), c.collapsed);
  // Unlike CollapseWhitespace, this keeps one blank at the start.
  EXPECT_EQ(RemoveDoubleSpaces("  a   b  "), " a b ");
  EXPECT_EQ(CollapseCharRuns("a--b---c-", '-'), "a-b-c-");
  EXPECT_EQ(RemoveDigits("a1b22c"), "abc");
  // The first three flags admit digits, capitals and small letters, in this order; the fourth
  // lower-cases what is left. So the next call keeps just the B and returns "b". The two-byte
  // letter and the hyphen match no flag.
  EXPECT_EQ(FilterChars("aB3\xC3\xA9-z", true, true, true, false), "aB3z");
  EXPECT_EQ(FilterChars("aB3\xC3\xA9-z", false, true, false, true), "b");
  EXPECT_EQ(FilterChars("aB3", true, false, false, false), "3");
  // These control bytes still count as text, whereas NUL and 0x1B below mark the content as
  // binary.
  EXPECT_FALSE(ContainsBinaryBytes("a\tb\r\n\x15\x1a\v\f"));
  EXPECT_TRUE(ContainsBinaryBytes("a\0"s));
  EXPECT_TRUE(ContainsBinaryBytes("a\x1b"));
  EXPECT_FALSE(ContainsBinaryBytes(""));
}

TEST(ZelBasicStrings, NormalizeWhitespace) {
  struct Case {
    std::string text;
    bool lb, sp, tab;
    std::string expected;
  };
  // lb, sp and tab switch the collapsing of line breaks, blanks and tabs. In "a \n\n b" the breaks
  // become one and the blank behind them goes, but the blank before them stays. The last row shows
  // that the kind of the first break is used for later ones.
  const Case cases[] = {
      {"  a  b\r\n\r\n  c", true, true, false, "a b\r\nc"},
      {"a \n\n b", true, true, false, "a \nb"},
      {"a\rb\r\rc", true, false, false, "a\rb\rc"},
      {"a\t\tb  c", false, false, true, "a\tb  c"},
      {"a \t b", false, true, true, "a b"},  // one blank mark for both kinds
      {"\n\nx\n", true, false, false, "x\n"},
      {"a  b", false, false, false, "a  b"},
      {"a\r\nb\nc", true, false, false, "a\r\nb\r\nc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeWhitespace(c.text, c.lb, c.sp, c.tab), c.expected)
        << testing::PrintToString(c.text);
}

TEST(ZelBasicStrings, ReplaceAllTable) {
  struct Case {
    std::string text, o, n, expected;
  };
  // Matches are taken from the left without overlap: "aaa" with "aa" to "b" uses the first two
  // letters and leaves "ba". The rows cover replacements that are longer, shorter, equally long
  // and empty.
  const Case cases[] = {
      {"abb", "ab", "xa", "xab"},   {"aaa", "aa", "b", "ba"},     {"text", "", "x", "text"},
      {"a.b", ".", ",", "a,b"},     {"aXbXc", "X", "--", "a--b--c"},
      {"aXbXc", "X", "", "abc"},    {"", "a", "b", ""},           {"ab", "abc", "x", "ab"},
      {"aaaa", "a", "aa", "aaaaaaaa"}, {"xyz", "xyz", "", ""},
      {"a\0b\0"s, "\0"s, "-", "a-b-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.o, c.n), c.expected) << c.text << " " << c.o;
  TStrArray arr{"a.b", "c"};
  ReplaceAllInArray(arr, ".", "::");
  EXPECT_EQ(arr, (TStrArray{"a::b", "c"}));
}

TEST(ZelBasicStrings, ReplaceAllAgreesWithPlainReplaceOnRandomInputs) {
  // A fixed seed makes a failing input come back on the next run.
  std::mt19937 rng(12345);
  auto randText = [&](size_t maxLen, int alphabet) {
    std::string s(rng() % (maxLen + 1), 'a');
    for (auto& c : s) c = static_cast<char>('a' + rng() % alphabet);
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    // One to three different letters keep matches and near matches frequent; with a full alphabet
    // a short search text would rarely occur.
    const int alphabet = 1 + static_cast<int>(rng() % 3);
    std::string text = randText(40, alphabet);
    // Lengths run from 0 to 4, so empty search texts are drawn as well and test the early return.
    std::string o = randText(4, alphabet);
    std::string n = randText(5, alphabet);
    ASSERT_EQ(ReplaceAll(text, o, n), ReferenceReplace(text, o, n))
        << text << " / " << o << " / " << n;
  }
}

TEST(ZelBasicStrings, EscapeLineBreaks) {
  EXPECT_EQ(EscapeLineBreaks("a\r\nb"), "a\\r\\nb");
  // The backslash itself is doubled, so a written backslash with n stays distinct from a real line
  // break, which becomes a single backslash and n.
  EXPECT_EQ(EscapeLineBreaks("\\n"), "\\\\n");
  EXPECT_EQ(EscapeLineBreaks("\\r\r"), "\\\\r\\r");
  EXPECT_EQ(EscapeLineBreaks("plain"), "plain");
}

TEST(ZelBasicStrings, SplitAroundTable) {
  struct Case {
    const char* text;
    const char* open;
    const char* close;
    bool trim;
    bool ok;
    const char *before, *inside, *after;
  };
  // The closing mark is searched behind the opening one, so "x)y(z" fails, and equal marks need
  // two occurrences: "a|b|c" splits, "a|b" does not. Trimming applies to all three parts.
  const Case cases[] = {
      {"x(y)z", "(", ")", false, true, "x", "y", "z"},
      {"x)y(z", "(", ")", false, false, "", "", ""},
      {"a|b|c", "|", "|", false, true, "a", "b", "c"},
      {"a|b", "|", "|", false, false, "", "", ""},
      {" a ( b ) c ", "(", ")", true, true, "a", "b", "c"},
      {" a ( b ) c ", "(", ")", false, true, " a ", " b ", " c "},
      {"()", "(", ")", false, true, "", "", ""},
      {"x<<y>>z", "<<", ">>", false, true, "x", "y", "z"},
      {"", "(", ")", false, false, "", "", ""},
      {"a(b)", "", ")", false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    // The "?" shows that a failed split empties all three outputs instead of leaving them alone.
    std::string b = "?", i = "?", a = "?";
    EXPECT_EQ(SplitAround(c.text, c.open, c.close, c.trim, b, i, a), c.ok) << c.text;
    EXPECT_EQ(b, c.before) << c.text;
    EXPECT_EQ(i, c.inside) << c.text;
    EXPECT_EQ(a, c.after) << c.text;
  }
}

TEST(ZelBasicStrings, ColumnLettersAndCells) {
  struct Case {
    int32_t column;
    const char* letters;
  };
  // Letters count in base 26 with digits 1 to 26 and no zero: 52 is 1*26+26, "AZ", and 53 is
  // 2*26+1, "BA". Columns below 1 give an empty text.
  const Case cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"},    {52, "AZ"},
                        {53, "BA"},  {702, "ZZ"},  {703, "AAA"},  {16384, "XFD"},
                        {0, ""},     {-3, ""},     {INT32_MAX, "FXSHRXW"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLetters(c.column), c.letters) << c.column;
  // The column comes first, then the row: 28 is 1*26+2, so "AB", followed by 5.
  EXPECT_EQ(CellReference(28, 5), "AB5");
  EXPECT_EQ(CellReference(1, 1), "A1");
}

TEST(ZelBasicStrings, RandomBytesNeverCrash) {
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    std::string s(rng() % 64, '\0');
    for (auto& c : s) c = static_cast<char>(rng() % 256);
    // Every routine must cope with any bytes.
    (void)UTF8CharCount(s);
    (void)FirstChar(s);
    (void)LastChar(s);
    (void)PadLeftToWidth(s, ' ', 10);
    (void)ReplaceCharsAbove(s, 0x7F, "?");
    (void)ParseCodePointNotation(s);
    (void)StrToFloatTolerant(s, true, 0);
    double d;
    (void)TryStrToFloatTolerant(s, d);
    (void)CollapseWhitespace(s);
    (void)NormalizeWhitespace(s, true, true, true);
    (void)FilterChars(s, true, true, true, true);
    (void)EscapeLineBreaks(s);
    // Both marks are single bytes out of longer sequences, so the split can fall inside a
    // character before the parts are trimmed.
    std::string b, in, a;
    (void)SplitAround(s, "\xC3", "\x80", true, b, in, a);
    const std::string up = UTF8UpperCase(s);
    const std::string lo = UTF8LowerCase(s);
    // Lower-casing may change the byte count, so sizes are not compared; only empty input may give
    // an empty result.
    ASSERT_EQ(UTF8LowerCase(s).size() > 0, !s.empty());
    (void)up;
    (void)lo;
  }
}
