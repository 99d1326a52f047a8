// Tests of the ZelBasic core: array types and routines, string routines,
// UTF-8, case mapping, number format and the random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ZelBasic.h"

using namespace std::string_literals;

namespace {

// Pins the number format for one test and restores the previous one.
class NumberFormatPin {
 public:
  // Saves the current format before replacing it, for the destructor to restore. The thousands
  // separator is a string because it may take several bytes, and it is passed separately, so the
  // caller must choose one that differs from the decimal character.
  NumberFormatPin(char decimal, std::string thousands) : saved_(GetNumberFormat()) {
    TNumberFormat f;
    f.DecimalSeparator = decimal;
    f.ThousandSeparator = std::move(thousands);
    SetNumberFormat(f);
  }
  ~NumberFormatPin() { SetNumberFormat(saved_); }

 private:
  TNumberFormat saved_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Shared terms
// ---------------------------------------------------------------------------

TEST(ZelBasicTerms, TrimRemovesBytesUpTo32) {
  // Bytes 0 to 32 are removed from both ends only; the blank between a and b stays.
  EXPECT_EQ(TrimStr("\x01\t a b \r\n\x1f"), "a b");
  EXPECT_EQ(TrimStr(" \x7f "), "\x7f");          // DEL is no trim byte
  EXPECT_EQ(TrimStr("\xC2\xA0x"), "\xC2\xA0x");  // nor is a no-break space
  // The length 3 is given because building the string from the pointer alone would stop at the
  // leading NUL and test an empty text.
  EXPECT_EQ(TrimStr(std::string("\0a\0", 3)), "a");
  EXPECT_EQ(TrimStr("   "), "");
  EXPECT_EQ(TrimLeftStr("  a "), "a ");
  EXPECT_EQ(TrimRightStr("  a "), "  a");
}

TEST(ZelBasicTerms, IntegerTexts) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // "$", "x" and "0x" introduce hexadecimal, "%" binary and "&" octal digits, and a sign may stand
  // before them: "-$10" is -16. Blanks may lead but not follow. Hexadecimal may fill all 32 bits,
  // so "$FFFFFFFF" is -1, while decimal 2147483648 is out of range.
  const Case cases[] = {
      {"0", true, 0},          {"7", true, 7},
      {"-", false, 0},         {"+", false, 0},
      {"$", false, 0},         {"", false, 0},
      {"12", true, 12},        {"-12", true, -12},
      {"+12", true, 12},       {"  \t42", true, 42},
      {"42 ", false, 0},       {"4 2", false, 0},
      {"$1F", true, 31},       {"$1f", true, 31},
      {"0x10", true, 16},      {"x10", true, 16},
      {"0X10", true, 16},      {"%101", true, 5},
      {"&17", true, 15},       {"%102", false, 0},
      {"&8", false, 0},        {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"$FFFFFFFF", true, -1}, {"$100000000", false, 0},
      {"1.5", false, 0},       {"0x", false, 0},
      {"99999999999999999999999", false, 0},
      {"\xD9\xA3", false, 0},  // Arabic-Indic digit three
  };
  for (const auto& c : cases) {
    int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    // The check, the Try routine and the Def routine must agree on which texts are integers, so
    // the three run over the same rows.
    EXPECT_EQ(IsIntegerText(c.text), c.ok) << c.text;
    // The value is compared only on success; what v holds after a failure is left open here.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    // -77 is the value of no row, so a returned default cannot be mistaken for a parsed number.
    EXPECT_EQ(StrToIntDef(c.text, -77), c.ok ? c.value : -77) << c.text;
  }
  int64_t v64 = 0;
  EXPECT_TRUE(TryStrToInt64("9223372036854775807", v64));
  EXPECT_EQ(v64, INT64_MAX);
  // The negative limit has a magnitude one above INT64_MAX, so reading the digits as a positive
  // number first and negating afterwards would overflow.
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", v64));
  EXPECT_EQ(v64, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v64));
  EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------

TEST(ZelBasicUTF8, DecodeTable) {
  struct Case {
    std::string text;
    uint32_t cp;
    size_t len;
  };
  // A malformed sequence gives its first byte as the code with length 1, so a caller that adds the
  // length moves on and meets the next byte afresh. Overlong forms differ: they give code 0 but
  // their full length, 2 for C0 80 and 3 for E0 80 AF.
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xE9", 0xE9, 1},            // lone Latin-1 byte
      {"\xC3", 0xC3, 1},            // truncated sequence
      {"\xC3(", 0xC3, 1},           // bad continuation
      {"\x80", 0x80, 1},            // stray continuation
      {"\xC0\x80", 0, 2},           // overlong NUL
      {"\xE0\x80\xAF", 0, 3},       // overlong '/'
      {"\xED\xA0\x80", 0xED, 1},    // encoded surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1},  // above U+10FFFF
      {"\xFF", 0xFF, 1},
      {std::string("\0", 1), 0, 1},
  };
  for (const auto& c : cases) {
    // 99 is no possible length, so a call that forgot to set it would show.
    size_t len = 99;
    EXPECT_EQ(UTF8DecodeChar(c.text, 0, len), c.cp) << testing::PrintToString(c.text);
    EXPECT_EQ(len, c.len) << testing::PrintToString(c.text);
  }
  size_t len = 9;
  // At the end of the text the length is 0 too, which tells the end apart from a real NUL with
  // code 0 and length 1.
  EXPECT_EQ(UTF8DecodeChar("ab", 2, len), 0u);
  EXPECT_EQ(len, 0u);
}

TEST(ZelBasicUTF8, EncodeRoundTripAllScalarValues) {
  // Code points below 0x3000 are tested one by one, which covers the change from one to two and
  // from two to three bytes. Above that, steps of 97 sample the rest to keep the run short.
  for (uint32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
    // Surrogates cannot make the round trip, because the encoder writes U+FFFD for them, as
    // checked below the loop.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = UTF8EncodeChar(cp);
    size_t len;
    ASSERT_EQ(UTF8DecodeChar(s, 0, len), cp);
    ASSERT_EQ(len, s.size());
  }
  EXPECT_EQ(UTF8EncodeChar(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(UTF8EncodeChar(0x110000), "\xEF\xBF\xBD");
}

TEST(ZelBasicUTF8, CombiningMarksAndCharCount) {
  // The first and last code point of the seven ranges; the list below holds their direct
  // neighbours outside, so a bound that is off by one fails on one side or the other.
  const uint32_t marks[] = {0x300, 0x36F, 0x1AB0, 0x1AFF, 0x1DC0, 0x1DFF, 0x20D0,
                            0x20FF, 0x2DE0, 0x2DFF, 0xFE20, 0xFE2F, 0x3099, 0x309A};
  for (auto m : marks) EXPECT_TRUE(IsCombiningMark(m)) << std::hex << m;
  const uint32_t nonMarks[] = {0x2FF, 0x370, 0x1AAF, 0x1B00, 0x1DBF, 0x1E00, 0x20CF,
                               0x2100, 0x2DDF, 0x2E00, 0xFE1F, 0xFE30, 0x3098, 0x309B, 0};
  for (auto m : nonMarks) EXPECT_FALSE(IsCombiningMark(m)) << std::hex << m;

  struct Case {
    std::string text;
    int64_t count;
  };
  // A combining mark adds nothing when a character precedes it, so the leading mark in the fifth
  // row counts, the second joins it and x makes 2. The split literal keeps b and c from being read
  // as hex digits of the escape.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"e\xCC\x81", 1},            // e + U+0301
      {"\xCC\x81", 1},             // the mark alone counts
      {"\xCC\x81\xCC\x81x", 2},    // leading mark counts, the next joins it
      {"a\0bc"s, 1},               // stops at NUL
      {"a\xC0\x80" "bc", 1},       // stops at an overlong NUL
      {"\xE9\xE9", 2},             // invalid bytes count one each
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UTF8CharCount(c.text), c.count) << testing::PrintToString(c.text);

  // The shortcuts for common letters count as decoding every character does, on
  // texts mixing letters, marks, cut-off and stray bytes and NULs.
  auto decodingCount = [](std::string_view t) {
    // This slow count is the yardstick: it decodes one character at a time and knows no shortcuts.
    int64_t n = 0;
    for (size_t i = 0; i < t.size();) {
      size_t len;
      const uint32_t cp = UTF8DecodeChar(t, i, len);
      // Code 0 ends the count for a plain NUL and also for overlong forms, which decode to 0.
      if (cp == 0) break;
      // The test for n > 0 lets a mark at the very start count as a character of its own.
      if (!(n > 0 && IsCombiningMark(cp))) ++n;
      i += len;
    }
    return n;
  };
  // The pieces sit at the edges a shortcut could get wrong: U+02FF and U+0380 around the first
  // mark range, U+036F as its last mark. Cut-off pieces can also join up by chance: E4 B8 followed
  // by 80 forms one whole character.
  const std::string pieces[] = {"a", "\xC3\xA4", "\xCC\x81", "\xCD\xAF", "\xCB\xBF", "\xCE\x80", "\xDF\xBF",
                                "\xE4\xB8\x80", "\xEC\xBF\xBF", "\xE3\x82\x99", "\xE1\xAA\xB0", "\xEF\xB8\xA0",
                                "\xC3", "\xE4\xB8", "\x80", "\xC0\x80", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\0"s};
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string t;
    const int len = static_cast<int>(rng() % 8);
    // Up to seven pieces are drawn, and none at all gives the empty text. The quotient of the
    // sizes is the number of pieces, so the list can grow without a change here.
    for (int k = 0; k < len; ++k) t += pieces[rng() % (sizeof(pieces) / sizeof(*pieces))];
    ASSERT_EQ(UTF8CharCount(t), decodingCount(t)) << testing::PrintToString(t);
  }
}

// ---------------------------------------------------------------------------
// Case mapping
// ---------------------------------------------------------------------------

TEST(ZelBasicCase, SimpleLocaleFreeMapping) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"abcXYZ019", "ABCXYZ019", "abcxyz019"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC"},
      // sharp s: small ß upper-cases to the capital ẞ, which lower-cases back
      {"\xC3\x9F", "\xE1\xBA\x9E", "\xC3\x9F"},
      {"\xE1\xBA\x9E", "\xE1\xBA\x9E", "\xC3\x9F"},
      // Turkish letters without language rules: İ lowers to i, ı uppers to I
      {"\xC4\xB0", "\xC4\xB0", "i"},
      {"\xC4\xB1", "I", "\xC4\xB1"},
      // Greek final sigma
      {"\xCF\x82", "\xCE\xA3", "\xCF\x82"},
      // Cyrillic
      {"\xD1\x8F\xD0\xAF", "\xD0\xAF\xD0\xAF", "\xD1\x8F\xD1\x8F"},
      // Georgian Mkhedruli has no capital form here
      {"\xE1\x83\x90", "\xE1\x83\x90", "\xE1\x83\x90"},
      // and Mtavruli is not lowered either
      {"\xE1\xB2\x90", "\xE1\xB2\x90", "\xE1\xB2\x90"},
      // CJK has no case
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      // ligature ﬀ has no single-character capital
      {"\xEF\xAC\x80", "\xEF\xAC\x80", "\xEF\xAC\x80"},
      // Deseret (4-byte)
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF8UpperCase(c.text), c.upper) << c.text;
    EXPECT_EQ(UTF8LowerCase(c.text), c.lower) << c.text;
  }
}

TEST(ZelBasicCase, InvalidBytesAndNulPassUnchanged) {
  // The lone E9 must stay a raw byte. UTF8DecodeChar reports it as 0xE9, and mapping that code
  // would turn it into a capital letter of two bytes. The b behind the NUL is still mapped, unlike
  // in UTF8CharCount, which stops there.
  const std::string s = "a\xE9\0b\xC0\x80z\xFF"s;
  EXPECT_EQ(UTF8UpperCase(s), "A\xE9\0B\xC0\x80Z\xFF"s);
  EXPECT_EQ(UTF8LowerCase("A\xE9\0B"s), "a\xE9\0b"s);
}

TEST(ZelBasicCase, MappingStaysOneToOneAndValid) {
  // The loop takes in the first two planes, up to 0x1FFFF, so the four-byte Deseret letters are
  // included.
  for (uint32_t cp = 1; cp < 0x20000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    uint32_t u = UnicodeToUpper(cp), l = UnicodeToLower(cp);
    ASSERT_LE(u, 0x10FFFFu);
    ASSERT_LE(l, 0x10FFFFu);
    // A surrogate as a result would be encoded as U+FFFD and so destroy the letter.
    ASSERT_FALSE(u >= 0xD800 && u <= 0xDFFF);
    ASSERT_FALSE(l >= 0xD800 && l <= 0xDFFF);
    // No letter may map into the Georgian capitals from 0x1C90 to 0x1CBF. The u != cp part excepts
    // these capitals themselves, which map to themselves and would otherwise fail.
    ASSERT_FALSE(u != cp && u >= 0x1C90 && u <= 0x1CBF) << std::hex << cp;
    ASSERT_FALSE(l != cp && l >= 0x1C90 && l <= 0x1CBF) << std::hex << cp;
  }
}

// ---------------------------------------------------------------------------
// Number format
// ---------------------------------------------------------------------------

TEST(ZelBasicNumberFormat, PinnedSeparatorsDriveConversions) {
  {
    // The blocks end the life of one pin before the next begins, so that each test part starts
    // from the restored format.
    NumberFormatPin pin('.', ",");
    double v = 0;
    EXPECT_TRUE(TryTextToFloat("1.5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    // Only the pinned separator is accepted here; StrToFloatTolerant is the routine that takes
    // either one.
    EXPECT_FALSE(TryTextToFloat("1,5", v));
    EXPECT_EQ(FormatFloatFixed(1234567.891, 2, true), "1,234,567.89");
    // The value rounds to zero, and the minus sign is dropped with it, so "-0.00" does not appear.
    EXPECT_EQ(FormatFloatFixed(-0.001, 2, false), "0.00");
    EXPECT_EQ(FormatFloatFixed(-1234.5, 1, true), "-1,234.5");
    EXPECT_EQ(IntToStrThousands(-1234567), "-1,234,567");
    // Three digits need no separator; grouping starts with the fourth.
    EXPECT_EQ(IntToStrThousands(999), "999");
    EXPECT_EQ(FloatToStrGeneral(1.5), "1.5");
    EXPECT_EQ(FloatToStrGeneral(100), "100");
    // A large value switches to an exponent, written with a capital E and without a plus sign or
    // leading zeros.
    EXPECT_EQ(FloatToStrGeneral(1e20), "1E20");
    EXPECT_EQ(FloatToStrGeneral(1.5e-7), "1.5E-7");
  }
  {
    NumberFormatPin pin(',', ".");
    double v = 0;
    EXPECT_TRUE(TryTextToFloat("1,5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    // With the separators exchanged, the point is now the thousands mark, and it is refused rather
    // than skipped.
    EXPECT_FALSE(TryTextToFloat("1.5", v));
    EXPECT_EQ(FormatFloatFixed(1234567.891, 2, true), "1.234.567,89");
    EXPECT_EQ(FloatToStrGeneral(0.25), "0,25");
  }
  {
    NumberFormatPin pin(',', "\xE2\x80\xAF");  // narrow no-break space
    // The separator has three bytes and must go in whole. The literal is split since the digits
    // 234 would otherwise belong to the last escape.
    EXPECT_EQ(IntToStrThousands(1234), "1\xE2\x80\xAF" "234");
  }
}

TEST(ZelBasicNumberFormat, TextToFloatGrammar) {
  NumberFormatPin pin('.', ",");
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Digits may be missing on one side of the point but not on both, and an exponent needs its
  // digits. Blanks may lead but not follow. Too large a value, "1e999", fails, whereas too small a
  // one, "1e-999", succeeds as 0. The words inf and nan and hexadecimal are refused.
  const Case cases[] = {
      {"0", true, 0},       {"  -2.5", true, -2.5}, {"+3", true, 3},    {"1e3", true, 1000},
      {"1.5E-2", true, 0.015}, {".5", true, 0.5},   {"5.", true, 5},    {"", false, 0},
      {".", false, 0},      {"-", false, 0},        {"1e", false, 0},   {"1.5 ", false, 0},
      {"1.2.3", false, 0},  {"inf", false, 0},      {"nan", false, 0},  {"0x10", false, 0},
      {"1e999", false, 0},  {"1e-999", true, 0},
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(TryTextToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(ZelBasicNumberFormat, LocaleReaderGivesSaneSeparators) {
  // The result depends on the machine's locale, so the test checks only what must hold everywhere.
  // Equal separators would make a text such as "1.234" ambiguous.
  TNumberFormat f = NumberFormatFromLocale();
  EXPECT_TRUE(f.DecimalSeparator == '.' || f.DecimalSeparator == ',');
  EXPECT_FALSE(f.ThousandSeparator.empty());
  EXPECT_NE(f.ThousandSeparator, std::string(1, f.DecimalSeparator));
}

// ---------------------------------------------------------------------------
// Random generator
// ---------------------------------------------------------------------------

TEST(ZelBasicRandom, SeededSequencesRepeatAndStayInRange) {
  RandomSeed(42);
  std::vector<int32_t> a;
  for (int i = 0; i < 100; ++i) a.push_back(RandomInt(1000));
  // Seeding again must restart the sequence completely; anything carried over from the first
  // hundred draws would shift the second list.
  RandomSeed(42);
  std::vector<int32_t> b;
  for (int i = 0; i < 100; ++i) b.push_back(RandomInt(1000));
  EXPECT_EQ(a, b);
  RandomSeed(43);
  std::vector<int32_t> c;
  for (int i = 0; i < 100; ++i) c.push_back(RandomInt(1000));
  // With a hundred draws out of 1000 values, two seeds giving the same list by chance is
  // practically ruled out.
  EXPECT_NE(a, c);
  // A limit of 1 leaves only 0 to draw, and limits of 0 or below give 0 as well instead of
  // dividing by zero or failing.
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomInt(1), 0);
  EXPECT_EQ(RandomInt(-5), 0);
  int counts[2] = {0, 0};
  for (int i = 0; i < 20000; ++i) {
    int32_t v = RandomInt(2);
    ASSERT_TRUE(v == 0 || v == 1);
    ++counts[v];
  }
  // About 10000 hits are expected with a standard deviation near 71, so the bound of 9000 is some
  // 14 deviations away: it catches a skewed generator and not bad luck.
  EXPECT_GT(counts[0], 9000);
  EXPECT_GT(counts[1], 9000);
  for (int i = 0; i < 1000; ++i) {
    double f = RandomFloat();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    // The limit 2^40 does not fit into 32 bits, so a draw cut to 32 bits on the way in would
    // break.
    int64_t big = RandomInt64(int64_t{1} << 40);
    ASSERT_GE(big, 0);
    ASSERT_LT(big, int64_t{1} << 40);
  }
}

// ---------------------------------------------------------------------------
// Arrays: building, appending, changing
// ---------------------------------------------------------------------------

TEST(ZelBasicArrays, BuildingAndAppending) {
  // Empty texts are left out instead of becoming empty elements, so two empty arguments give an
  // empty array.
  EXPECT_EQ(StrArrayOf("a", "", "b"), (TStrArray{"a", "b"}));
  EXPECT_TRUE(StrArrayOf("", "").empty());
  EXPECT_EQ(IntArrayOf(5), (TIntArray{5}));
  TIntArray ia;
  FillIntArray(3, 7, ia);
  EXPECT_EQ(ia, (TIntArray{7, 7, 7}));
  TIntArray2D ia2;
  // The arguments are rows, columns and value: two rows of three ones.
  FillIntArray2D(2, 3, 1, ia2);
  EXPECT_EQ(ia2, (TIntArray2D{{1, 1, 1}, {1, 1, 1}}));
  TBooleanArray ba;
  FillBoolArray(2, true, ba);
  EXPECT_EQ(ba, (TBooleanArray{true, true}));

  TStrArray arr;
  // The result is the index of the new element, which is the length before the call.
  EXPECT_EQ(AppendStr(arr, "x"), 0);
  EXPECT_EQ(AppendStr(arr, "y"), 1);
  EXPECT_EQ(AppendStr(arr, "z"), 2);
  // AppendStrN returns the length after the call, unlike AppendStr: adding none to three elements
  // gives 3, and adding two gives 5. A negative count adds nothing.
  EXPECT_EQ(AppendStrN(arr, "q", 0), 3);
  EXPECT_EQ(AppendStrN(arr, "q", -2), 3);
  EXPECT_EQ(arr.size(), 3u);
  EXPECT_EQ(AppendStrN(arr, "q", 2), 5);
  EXPECT_EQ(arr.back(), "q");
  TIntArray ints;
  EXPECT_EQ(AppendInt(ints, 9), 0);
  TStrArray2D t;
  EXPECT_EQ(AppendRowOfOne(t, "c"), 0);
  EXPECT_EQ(t[0], (TStrArray{"c"}));
  TStrArray row{"a", "b"};
  AppendRow(t, row);
  // Changing the source row afterwards proves that the table holds its own copy.
  row[0] = "changed";
  EXPECT_EQ(t[1], (TStrArray{"a", "b"}));
}

TEST(ZelBasicArrays, ChangingAndSumming) {
  TIntArray a{-2, 0, 3, 5};
  // Zero counts neither as positive nor as negative, so both calls pass it by: 3 and 5 become 2
  // and 4, and then only -2 becomes 8.
  AddToPositives(a, -1);
  EXPECT_EQ(a, (TIntArray{-2, 0, 2, 4}));
  AddToNegatives(a, 10);
  EXPECT_EQ(a, (TIntArray{8, 0, 2, 4}));
  TStrArray s{" a ", "\tb\r\n", ""};
  TrimAll(s);
  EXPECT_EQ(s, (TStrArray{"a", "b", ""}));
  EXPECT_EQ(SumIntArray({}), 0);
  EXPECT_EQ(SumIntArray({1, 2, 3}), 6);
  // The sum is kept in 32 bits, so one above the largest value comes out as the smallest.
  EXPECT_EQ(SumIntArray({INT32_MAX, 1}), INT32_MIN);  // wraps
}

TEST(ZelBasicArrays, IndexOfStrTable) {
  struct Case {
    const char* s;
    bool exact, ignoreCase;
    TStrArray arr;
    bool reverse;
    int32_t expected;
  };
  // Without exact, an element matches when it contains s. If that finds nothing and reverse is
  // set, the roles change and an element contained in s matches: "Hello" finds "lo". Empty texts
  // are contained in anything, so they match only in an exact search; the row with "" and "lo"
  // therefore gives 1, not 0.
  const Case cases[] = {
      {"", false, false, {"", "a"}, false, -1},
      {"", false, false, {"", "a"}, true, -1},
      {"", true, false, {"a", "", "b"}, false, 1},
      {"lo", false, false, {"x", "Hello"}, false, 1},
      {"Hello", false, false, {"lo"}, false, -1},
      {"Hello", false, false, {"lo"}, true, 0},
      {"Hello", false, false, {"", "lo"}, true, 1},
      {"HELLO", true, true, {"hello"}, false, 0},
      {"HELLO", true, false, {"hello"}, false, -1},
      {"Hello", true, false, {"lo"}, true, -1},  // the reverse pass only without Exact
      {"\xC3\x84PFEL", false, true, {"x", "\xC3\xA4pfelbaum"}, false, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IndexOfStr(c.s, c.exact, c.ignoreCase, c.arr, c.reverse), c.expected) << c.s;
}

TEST(ZelBasicArrays, WildcardMatching) {
  struct Case {
    const char* text;
    const char* mask;
    bool ignoreCase;
    bool match;
  };
  // A star stands for any number of characters, also none, so "a**c" still matches "abc". The mask
  // must cover the whole text, which is why "a?" fails on "abc". A lone invalid byte counts as one
  // character for "?".
  const Case cases[] = {
      {"", "", false, true},         {"", "*", false, true},        {"abc", "*", false, true},
      {"", "**", false, true},       {"", "?", false, false},       {"abc", "", false, false},
      {"abc", "a*c", false, true},   {"abc", "a**c", false, true},  {"abc", "a?c", false, true},
      {"abc", "a?", false, false},   {"abc", "*b*", false, true},   {"abc", "*d*", false, false},
      {"ABC", "a*", false, false},   {"ABC", "a*", true, true},     {"a*c", "a*c", false, true},
      {"aXbXc", "*X*c", false, true}, {"mississippi", "*sip*", false, true},
      {"file.TXT", "*.txt", true, true}, {"file.txt", "*.tx", false, false},
      // "?" is one character, also one of several bytes.
      {"\xC3\xA9", "?", false, true},  {"a\xC3\xA9" "b", "a?b", false, true}, {"\xC3\xA9", "??", false, false},
      {"x\xE2\x82\xACy\xE2\x82\xACz", "*?z", false, true},
      {"\xE2\x82\xAC", "*\xAC", false, false},  // no match starts inside a character
      {"caf\xE9", "caf?", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.text, c.mask, c.ignoreCase), c.match)
        << c.text << " / " << c.mask;
  // The third argument says which side holds the masks: with true they are the array elements,
  // with false the first argument is the mask for the elements, as in the next line.
  EXPECT_EQ(IndexOfWildMatch("readme.md", false, true, {"*.txt", "*.md"}), 1);
  EXPECT_EQ(IndexOfWildMatch("*.md", false, false, {"a.txt", "b.md"}), 1);
  EXPECT_EQ(IndexOfWildMatch("x", false, true, {"a", "b"}), -1);
  // A long text against a many-star mask stays fast.
  std::string longText(200000, 'a');
  // The text has no b, so each attempt fails at the very end. Trying all positions for each of the
  // stars would multiply the 200000 steps several times over; going back only to the latest star
  // avoids that.
  EXPECT_FALSE(MatchesWildcard(longText, "*a*a*a*a*b", false));
}

TEST(ZelBasicArrays, UniqueIntsSwitchesAt75) {
  EXPECT_EQ(UniqueInts({3, 1, 3, 2}), (TIntArray{3, 1, 2}));
  TIntArray a74, a75;
  // The values repeat 3, 2, 1, so the order of first appearance differs from ascending order and
  // shows which method ran: 74 elements keep the first, 75 come out sorted.
  for (int i = 0; i < 74; ++i) a74.push_back(3 - i % 3);  // 3,2,1,...
  for (int i = 0; i < 75; ++i) a75.push_back(3 - i % 3);
  EXPECT_EQ(UniqueInts(a74), (TIntArray{3, 2, 1}));
  EXPECT_EQ(UniqueInts(a75), (TIntArray{1, 2, 3}));
  EXPECT_TRUE(UniqueInts({}).empty());
  // The sorted branch must work on a copy; the comparison after the call shows that the caller's
  // array keeps its order.
  TIntArray orig = a75;
  UniqueInts(a75);
  EXPECT_EQ(a75, orig);
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

TEST(ZelBasicSort, StringOrderByBytesOrLowerCase) {
  TStrArray a{"a", "B"};
  SortStrArray(a, false);
  // By bytes, B is 66 and comes before a with 97; by lower case, a comes before b. The elements
  // keep their spelling, since lower case serves only for comparing.
  EXPECT_EQ(a, (TStrArray{"B", "a"}));
  SortStrArray(a, true);
  EXPECT_EQ(a, (TStrArray{"a", "B"}));
  TStrArray b{"ab", "a", "\xC3\xA9", "z", ""};
  SortStrArray(b, false);
  // The last element begins with byte 195, above z with 122. Compared as signed characters it
  // would be negative and come before a.
  EXPECT_EQ(b, (TStrArray{"", "a", "ab", "z", "\xC3\xA9"}));  // bytes are unsigned
  TStrArray c{"\xC3\x89" "b", "\xC3\xA9" "a"};                // É b, é a
  // In lower case both begin with the same letter, so the second letter decides. By plain bytes
  // 0x89 lies below 0xA9 and the order would be the other way round.
  SortStrArray(c, true);
  EXPECT_EQ(c, (TStrArray{"\xC3\xA9" "a", "\xC3\x89" "b"}));
}

TEST(ZelBasicSort, IntStrAndTableSortsMoveWholeItems) {
  TIntStrArray a{{1, "b"}, {2, "A"}, {3, "c"}};
  SortIntStrArrayByStr(a);
  // The keys compare without case, and each number travels with its text.
  EXPECT_EQ(a, (TIntStrArray{{2, "A"}, {1, "b"}, {3, "c"}}));
  // The last row has no column 1. The missing cell is treated as empty, so the row goes to the
  // front and nothing is read beyond its end.
  TStrArray2D t{{"1", "z"}, {"2", "Y"}, {"3", "x"}, {"4"}};
  SortTableByColumn(t, 1);
  EXPECT_EQ(t, (TStrArray2D{{"4"}, {"3", "x"}, {"2", "Y"}, {"1", "z"}}));
}

TEST(ZelBasicSort, MillionKeysSortedReversedEqualDoNotOverflow) {
  const int n = 1000000;
  // Sorted, reversed and equal keys are the inputs on which a quicksort with a poorly placed pivot
  // splits off one element at a time; its recursion would then be a million calls deep and exhaust
  // the stack.
  TIntArray sorted(n), reversed(n), equal(n, 5);
  for (int i = 0; i < n; ++i) {
    sorted[i] = i;
    reversed[i] = n - i;
  }
  // The loop goes over pointers, so the arrays are sorted in place and not copied; std::sort on a
  // separate copy gives the expected order.
  for (TIntArray* a : {&sorted, &reversed, &equal}) {
    TIntArray expected = *a;
    std::sort(expected.begin(), expected.end());
    SortIntArray(*a);
    EXPECT_EQ(*a, expected);
  }
  TStrArray strs(200000, "same");
  SortStrArray(strs, true);
  EXPECT_EQ(strs.front(), "same");
}

TEST(ZelBasicSort, RandomInputsMatchStdSort) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    TIntArray a(rng() % 300);
    // Only 20 values, -10 to 9, for up to 299 elements, so equal keys are common.
    for (auto& v : a) v = static_cast<int32_t>(rng() % 20) - 10;
    TIntArray e = a;
    std::sort(e.begin(), e.end());
    SortIntArray(a);
    ASSERT_EQ(a, e);
    TStrArray s(rng() % 100);
    // One letter from A to F, made small in half of the cases by adding 32, is repeated one to
    // three times. Keys that differ only in case thus occur often.
    for (auto& x : s) x = std::string(1 + rng() % 3, static_cast<char>('A' + rng() % 6 + (rng() % 2) * 32));
    TStrArray se = s;
    std::sort(se.begin(), se.end(), [](const std::string& l, const std::string& r) {
      return UTF8LowerCase(l) < UTF8LowerCase(r);
    });
    SortStrArray(s, true);
    // Only the lower-cased texts are compared: "A" and "a" are equal keys, and the two sorts may
    // leave them in a different order.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(UTF8LowerCase(s[i]), UTF8LowerCase(se[i]));
  }
}

TEST(ZelBasicSort, HoareOrderOfEqualKeys) {
  // The classic partitioning exchanges equal keys: a stable sort would keep
  // (1,"a") before (2,"A"); this one gives the order the program always had.
  TIntStrArray a{{1, "a"}, {2, "A"}};
  SortIntStrArrayByStr(a);
  // The keys are equal without case, so only the numbers and the spelling reveal that the pair was
  // exchanged.
  EXPECT_EQ(a, (TIntStrArray{{2, "A"}, {1, "a"}}));
}

TEST(ZelBasicTables, SwapRowsAndFillDown) {
  TStrArray2D t{{"a"}, {"b"}};
  // Row 2 lies just behind the end and -1 before the start. Both calls must leave the table alone,
  // as must a swap of a row with itself.
  SwapRows(t, 0, 2);
  SwapRows(t, -1, 0);
  SwapRows(t, 1, 1);
  EXPECT_EQ(t, (TStrArray2D{{"a"}, {"b"}}));
  SwapRows(t, 0, 1);
  EXPECT_EQ(t, (TStrArray2D{{"b"}, {"a"}}));

  TStrArray2D f{{"a", "b"}, {"", ""}, {"", "c"}};
  // Empty cells take the value above them, from top to bottom: the a reaches the third row through
  // the second, which was filled just before. The c is not empty and stays.
  FillDownTable(f, true);
  EXPECT_EQ(f, (TStrArray2D{{"a", "b"}, {"a", "b"}, {"a", "c"}}));
  // With false the step is undone: a cell equal to the one above is emptied. The comparison needs
  // the old values; if the second row were emptied first, the a in the third would no longer match
  // and would stay.
  FillDownTable(f, false);
  EXPECT_EQ(f, (TStrArray2D{{"a", "b"}, {"", ""}, {"", "c"}}));
  TStrArray2D ragged{{"a"}, {"", ""}, {"x", "", ""}};
  // Rows may differ in length. The second cell of the second row has no cell above it and stays
  // empty, and so do the cells below it that find nothing to copy.
  FillDownTable(ragged, true);
  EXPECT_EQ(ragged, (TStrArray2D{{"a"}, {"a", ""}, {"x", "", ""}}));
  // The first row has nothing above it, so an empty cell there stays empty.
  TStrArray2D one{{""}};
  FillDownTable(one, true);
  EXPECT_EQ(one, (TStrArray2D{{""}}));
}

TEST(ZelBasicConversions, BoolAndSizeType) {
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToStr01(true), "1");
  EXPECT_EQ(BoolToStr01(false), "0");
  // The order must follow the numeric values of TSizeType from 0 to 5, because the loop casts the
  // index to the type.
  const char* names[] = {"BestUnit", "Byte", "KB", "MB", "GB", "TB"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(SizeTypeToStr(static_cast<TSizeType>(i)), names[i]);
    EXPECT_EQ(StrToSizeType(names[i], sizeTypeTB), static_cast<TSizeType>(i));
  }
  EXPECT_EQ(StrToSizeType("MB", sizeTypeKB), sizeTypeMB);
  // Names are matched with their exact case, so "mb" is unknown and the given default comes back.
  EXPECT_EQ(StrToSizeType("mb", sizeTypeKB), sizeTypeKB);
  EXPECT_EQ(StrToSizeType("", sizeTypeGB), sizeTypeGB);
}

// A random session draws exactly what the shared generator would have drawn, and
// the generator goes on after the session where the session left it; a seed given
// during a session seeds what the thread draws; sessions inside one change nothing.
TEST(RandomSessionTest, DrawsTheSharedSequence) {
  // The first run records the plain sequence without a session; the second starts from the same
  // seed and must use the same limits in the same order, since a draw depends on both.
  RandomSeed(4242);
  std::vector<int64_t> shared;
  for (int i = 0; i < 50; ++i) shared.push_back(RandomInt64(1000 + i));
  for (int i = 0; i < 5; ++i) shared.push_back(RandomInt(7));
  const double sharedFloat = RandomFloat();

  RandomSeed(4242);
  std::vector<int64_t> session;
  {
    TRandomSession s;
    for (int i = 0; i < 30; ++i) session.push_back(RandomInt64(1000 + i));
    {
      // The inner session begins after 30 draws. If it took a fresh copy or handed its state back
      // wrongly at its end, the values from here on would differ from the recorded ones.
      TRandomSession inner;
      for (int i = 30; i < 50; ++i) session.push_back(RandomInt64(1000 + i));
    }
  }
  // These draws come after the session has ended, so they match only if its state went back to the
  // shared generator.
  for (int i = 0; i < 5; ++i) session.push_back(RandomInt(7));
  EXPECT_EQ(session, shared);
  // Exact comparison is right for these doubles: the same state gives the same bits. It also shows
  // that both runs used up equally many random numbers.
  EXPECT_EQ(RandomFloat(), sharedFloat);

  RandomSeed(1);
  {
    TRandomSession s;
    // The seed must reach the state the session is using. If it went only to the shared generator,
    // the second draw would continue the session's sequence instead of repeating a.
    RandomSeed(99);
    const int64_t a = RandomInt64(1'000'000);
    RandomSeed(99);
    EXPECT_EQ(RandomInt64(1'000'000), a);
  }
}
