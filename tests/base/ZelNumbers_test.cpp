/*
 * Pins down natural text ordering, digit and base conversion, big-number arithmetic and colour
 * helpers. Fixed tables state exact results, while random inputs test laws that hold whatever the
 * text, such as antisymmetry, or agreement between two routes to one answer. The long base
 * conversions are also compared with a Python process that computes them independently. The random
 * generators have constant seeds, so a failing input comes back on the next run, and no state
 * passes from one test to another.
 */
#include "ZelNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Judges.h"

namespace {


TEST(NaturalCompare, TableOfCases) {
  struct Case {
    const char* a;
    const char* b;
    bool useLocale;
    bool ignoreCase;
    // Compared with equality, so the function must return exactly -1, 0 or 1, not just a number
    // with the right sign.
    int expected;
  };
  // The two pairs of longest numbers differ by one and lie above the 64-bit range. An
  // implementation that capped values at 64 bits or compared them as doubles would tie them.
  const Case cases[] = {
      {"file2", "file10", false, false, -1},
      {"file10", "file2", false, false, 1},
      {"a01", "a1", false, false, -1},   // equal values, more digits first
      {" 1", "1", false, false, -1},     // the leading blank counts with the digit
      {"ab", "a b", false, false, 1},    // blank is lower than b
      {"a1", "ab", false, false, -1},    // run a is a prefix of run ab
      {"1", "a", false, false, -1},      // empty run is lower
      {"apple", "APPLE", false, true, 0},
      {"APPLE", "apple", false, true, 0},
      {"apple", "APPLE", false, false, 1},
      {"", "x", false, false, -1},
      {"x", "", false, false, 1},
      {"", "", false, false, 0},
      {"x10y2", "x10y10", false, false, -1},
      {"abc", "abc", false, false, 0},
      {"a", "a ", false, false, -1},     // the walk ends equal, the longer text is higher
      {"99999999999999999999", "100000000000000000000", false, false, -1},
      {"x18446744073709551617", "x18446744073709551616", false, false, 1},
      {"file2", "file10", true, false, -1},
      {"apple", "APPLE", true, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NaturalCompare(c.a, c.b, c.useLocale, c.ignoreCase), c.expected)
        << "'" << c.a << "' vs '" << c.b << "' locale " << c.useLocale << " case "
        << c.ignoreCase;
}

TEST(NaturalCompare, StopsAtNulButLengthStillDecides) {
  // The explicit length 3 keeps the NUL and the b inside the string. Built from the bare literal
  // it would be just "a", and both comparisons would give 0.
  const std::string a("a\0b", 3), b("a");
  EXPECT_EQ(NaturalCompare(a, b, false, false), 1);
  EXPECT_EQ(NaturalCompare(b, a, false, false), -1);
}

// Sorting with it must be safe: antisymmetric and transitive on random short texts made of
// the characters that trigger its special rules.
TEST(NaturalCompare, IsAConsistentOrderWithoutLocale) {
  std::mt19937 rng(8);
  // Blanks are left out on purpose, because ties involving them are not transitive. Having both 0
  // and 1 gives leading zeros such as "01" against "1".
  const std::string alphabet = "abAB01";
  std::vector<std::string> texts;
  for (int k = 0; k < 150; ++k) {
    std::string s;
    // Lengths run from 0 to 4, so empty texts and duplicates turn up among the 150. The triple
    // loop below grows with the cube of that number.
    int len = int(rng() % 5);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % alphabet.size()];
    texts.push_back(s);
  }
  for (bool ic : {false, true}) {
    auto cmp = [&](const std::string& x, const std::string& y) {
      return NaturalCompare(x, y, false, ic);
    };
    // The pairs include each text with itself, which forces cmp(x, x) to be 0.
    for (const auto& x : texts)
      for (const auto& y : texts) ASSERT_EQ(cmp(x, y), -cmp(y, x)) << x << "|" << y;
    for (const auto& x : texts)
      for (const auto& y : texts) {
        // Only pairs with x <= y are extended by a third text. As all orderings of a triple are
        // visited, ties are covered too: if x ties y and y ties z, both directions together force
        // x to tie z.
        if (cmp(x, y) > 0) continue;
        for (const auto& z : texts) {
          if (cmp(y, z) <= 0) {
            ASSERT_LE(cmp(x, z), 0) << x << "|" << y << "|" << z;
          }
        }
      }
  }
}

// Texts that end in blanks can tie with texts they do not tie with each other ("11" and "  "),
// so with blanks the order is only antisymmetric; the sorts that use it must tolerate that.
// The hints a sort keeps beside its keys never change a comparison's answer.
TEST(NaturalCompare, HintsGiveTheSameAnswers) {
  std::mt19937 rng(11);
  const char pieces[][12] = {"a", "B", "ab", "Zeta", " ", "0", "7", "12", "007", "99", "x", "\xC3\xA4",
                            "1234567890", "9", "-", "."};
  // Some keys share a long prefix and differ late, such as "abcdefghij5" and "abcdefghij6", where
  // a hint covering only the first characters cannot decide. The literal with the NUL is split in
  // two because "\01" would be read as one octal escape.
  std::vector<std::string> keys = {"", "a", "a1", "a01", "a10", "A2", "12", "012", "7b", " 5",
                                   std::string("a\0" "1", 3), "abcdefghij5", "abcdefghij6",
                                   "a123456789012345678", "a1234567890123456789", "a123456789012345679"};
  for (int i = 0; i < 400; ++i) {
    std::string k;
    const int parts = 1 + int(rng() % 5);
    for (int p = 0; p < parts; ++p) k += pieces[rng() % std::size(pieces)];
    keys.push_back(k);
  }
  // Hints stand at the same index as their keys. They are built once, without locale or case
  // flags, so one hint has to serve all four modes below.
  std::vector<TNaturalKeyHint> hints;
  for (const auto& k : keys) hints.push_back(NaturalKeyHint(k));
  for (bool locale : {false, true})
    for (bool ignoreCase : {false, true})
      for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j)
          ASSERT_EQ(NaturalCompareHinted(keys[i], hints[i], keys[j], hints[j], locale, ignoreCase),
                    NaturalCompare(keys[i], keys[j], locale, ignoreCase))
              << "\"" << keys[i] << "\" \"" << keys[j] << "\" " << locale << ignoreCase;
}

TEST(NaturalCompare, AntisymmetricWithBlanks) {
  std::mt19937 rng(9);
  const std::string alphabet = "a A0 1";
  for (int k = 0; k < 5000; ++k) {
    std::string x, y;
    // The random length is drawn once, in the loop's initialiser, and counts down, giving 0 to 4
    // characters.
    for (int i = int(rng() % 5); i > 0; --i) x += alphabet[rng() % alphabet.size()];
    for (int i = int(rng() % 5); i > 0; --i) y += alphabet[rng() % alphabet.size()];
    for (bool ic : {false, true})
      ASSERT_EQ(NaturalCompare(x, y, false, ic), -NaturalCompare(y, x, false, ic)) << x << "|" << y;
  }
  // These three results form a loop: "11" ties with two blanks, the blanks are below "0A ", and
  // yet "0A " is below "11".
  EXPECT_EQ(NaturalCompare("11", "  ", false, false), 0);
  EXPECT_EQ(NaturalCompare("0A ", "  ", false, false), 1);
  EXPECT_EQ(NaturalCompare("0A ", "11", false, false), -1);
}

TEST(Digits, ValueAndCharAreInverse) {
  // Covers the whole digit range 0 to 61: figures, then capitals from 10, then small letters from
  // 36.
  for (int v = 0; v < 62; ++v) EXPECT_EQ(DigitValue(DigitChar(v)[0]), v);
  // 62 still yields a character, the one after 'z' in ASCII; values beyond either end give an
  // empty text.
  EXPECT_EQ(DigitChar(62), "{");
  EXPECT_EQ(DigitChar(63), "");
  EXPECT_EQ(DigitChar(-1), "");
  // A character that is no digit counts as 0, so the result alone does not tell it from a real
  // zero.
  EXPECT_EQ(DigitValue('-'), 0);
  EXPECT_EQ(DigitValue('a'), 36);
  EXPECT_EQ(DigitValue('A'), 10);
}

TEST(ConvertNumberBase, TableOfCases) {
  struct Case {
    const char* digits;
    // Bases 1 and 63 as targets give an empty text. Letter case matters only above base 36: "ff"
    // in base 16 is 255, but "a" in base 62 is 36 and "A" is 10. "zz" in base 62 is 61 * 62 + 61 =
    // 3843. With equal bases leading zeros stay, as in "007".
    int from, to;
    const char* expected;
  } cases[] = {
      {"FF", 16, 10, "255"},   {"255", 10, 16, "FF"},  {"ff", 16, 2, "11111111"},
      {"0", 10, 16, "0"},      {"123", 10, 10, "123"}, {"007", 10, 10, "007"},
      {"000", 10, 16, "0"},    {"a", 62, 10, "36"},    {"A", 62, 10, "10"},
      {"  1f\t", 16, 10, "31"}, {"", 10, 2, "0"},       {"z", 36, 10, "35"},
      {"10", 62, 10, "62"},    {"zz", 62, 10, "3843"}, {"255", 10, 62, "47"},
      {"2", 2, 10, "2"},  // a digit above the base still counts with its value
      {"12", 10, 1, ""},       {"12", 10, 63, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertNumberBase(c.digits, c.from, c.to), c.expected)
        << c.digits << " " << c.from << "->" << c.to;
}

TEST(BigNumber, ArithmeticAndNormalize) {
  TBigNumber n(10);
  n.AddInteger(95);
  EXPECT_EQ(n.ToText(), "95");
  n.MultiplyBy(12);
  EXPECT_EQ(n.ToText(), "1140");
  // 1140 + 99999 = 101139, which carries through several places and lengthens the number.
  n.AddDigits({9, 9, 9, 9, 9});
  EXPECT_EQ(n.ToText(), "101139");
  n.SetValueFromString("61", 10);  // adds
  EXPECT_EQ(n.ToText(), "101200");
  TBigNumber raw(10);
  // Without automatic normalising the whole 123 stays in one cell. Normalize then carries it into
  // decimal digits, lowest place first.
  raw.autoNormalize = false;
  raw.AddInteger(123);
  EXPECT_EQ(raw.GetDigits(), TIntArray{123});
  raw.Normalize();
  EXPECT_EQ(raw.GetDigits(), (TIntArray{3, 2, 1}));
}

// Random 200-digit numbers against Python's int().
TEST(ConvertNumberBase, AgreesWithPythonOnLongNumbers) {
  REQUIRE_JUDGE("python3");
  const std::string alphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::mt19937 rng(200);
  std::string input, ours;
  for (int k = 0; k < 120; ++k) {
    int from = 2 + int(rng() % 61), to = 2 + int(rng() % 61);
    std::string digits;
    for (int i = 0; i < 200; ++i) {
      // Drawing from the first from characters keeps each digit valid for its base.
      char c = alphabet[rng() % from];
      // Small letters are mixed in only up to base 36, where both cases mean the same digit. Above
      // that, lowering the case would change the value.
      if (from <= 36 && (rng() & 1)) c = char(std::tolower(static_cast<unsigned char>(c)));
      digits += c;
    }
    // All cases go to Python in one input, one per line, so line i of both outputs belongs to
    // input line i.
    input += digits + " " + std::to_string(from) + " " + std::to_string(to) + "\n";
    ours += ConvertNumberBase(digits, from, to) + "\n";
  }
  const std::string script =
      "import sys\n"
      "A='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'\n"
      "for line in sys.stdin:\n"
      "    d, f, t = line.split()\n"
      "    f, t = int(f), int(t)\n"
      "    if f == t:\n"
      "        print(d.upper() if f <= 36 else d)  # same base: the digits as they stand\n"
      "        continue\n"
      "    v = int(d, f) if f <= 36 else sum(A.index(c) * f**i for i, c in enumerate(reversed(d)))\n"
      "    out = ''\n"
      "    while v:\n"
      "        v, r = divmod(v, t)\n"
      "        out = A[r] + out\n"
      "    print(out or '0')\n";
  const std::string theirs = PythonOutput(script, {}, input);
  ASSERT_FALSE(theirs.empty());
  TStrArray a, b, in;
  Explode(a, "\n", ours);
  Explode(b, "\n", theirs);
  Explode(in, "\n", input);
  ASSERT_EQ(a.size(), b.size());
  // At most three mismatches are printed. The counter moves only on a mismatch, since && skips it
  // otherwise.
  int shown = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && shown++ < 3) ADD_FAILURE() << in[i] << "\nours   " << a[i] << "\ntheirs " << b[i];
}

TEST(Colours, HexTexts) {
  // '#' is ignored wherever it stands, and six hex digits must remain. A leading blank is not
  // forgiven.
  for (const char* t : {"#a0B1c2", "a0b1c2", "a0#b1c2#", "##FFFFFF"}) EXPECT_TRUE(IsHexColor(t)) << t;
  for (const char* t : {"#12345", "#12345G", "", "1234567", " 123456"}) EXPECT_FALSE(IsHexColor(t)) << t;
  const uint32_t c = HexToColorDef("#FF8000", 7);
  uint8_t r, g, b;
  ColorToRGBBytes(c, r, g, b);
  EXPECT_EQ(r, 0xFF);
  EXPECT_EQ(g, 0x80);
  EXPECT_EQ(b, 0x00);
  EXPECT_EQ(ColorToHex(c), "FF8000");
  EXPECT_EQ(HexToColorDef("#12345G", 7u), 7u);
  // Red sits in the lowest byte, so 0xABCDEF has red EF, green CD and blue AB.
  EXPECT_EQ(ColorToHex(0x12ABCDEFu), "EFCDAB");  // the top byte is ignored
  EXPECT_EQ(HexToColor("0a0b0c"), 0x0C0B0Au);
}

TEST(Colours, ContrastAndShift) {
  // The noted brightness values fit weights of 0.25 for red, 0.625 for green and 0.125 for blue:
  // 255 * 0.625 = 159.375. Above 128 the contrast is black, otherwise white.
  EXPECT_EQ(ContrastColor(HexToColorDef("00FF00", 1)), 0u);          // 159.375
  EXPECT_EQ(ContrastColor(HexToColorDef("FF0000", 1)), 0xFFFFFFu);   // 63.75
  EXPECT_EQ(ContrastColor(0xFFFFFF), 0u);
  EXPECT_EQ(ContrastColor(0), 0xFFFFFFu);
  // exactly 128 still counts as dark: red 0, green 0, blue 255 gives 31.875; red 0x80,
  // green 0x80, blue 0x80 gives 128
  EXPECT_EQ(ContrastColor(0x808080), 0xFFFFFFu);
  EXPECT_EQ(ContrastColor(0x818181), 0u);
  // Each channel moves by 50 on its own: 50 goes up to 100, while 51 and 200 go down to 1 and 150,
  // so nothing leaves the byte range here.
  const uint32_t shifted = ShiftColor(50u | (51u << 8) | (200u << 16));
  EXPECT_EQ(shifted, 100u | (1u << 8) | (150u << 16));
}

}  // namespace
