// Tests of splitting and joining: Explode and its relatives, fixed lengths,
// tables, line wrapping.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ZelBasic.h"

using namespace std::string_literals;

namespace {

// The plain split: every occurrence from the left, never overlapping.
TStrArray PlainSplit(const std::string& text, const std::string& sep) {
  // This is the yardstick for Explode: n separators give n + 1 items, since the rest is pushed
  // even when empty. Splitting "aaa" at "aa" finds position 0, pushes "", goes on at 2 and pushes
  // "a".
  TStrArray r;
  size_t start = 0, p;
  // The separator must not be empty: find would then return start each time and the loop would
  // never end.
  while ((p = text.find(sep, start)) != std::string::npos) {
    r.push_back(text.substr(start, p - start));
    start = p + sep.size();
  }
  r.push_back(text.substr(start));
  return r;
}

}  // namespace

TEST(ZelBasicExplode, TableOfCases) {
  struct Case {
    std::string sep, text;
    TStrArray items;
  };
  // Matches are taken from the left and the search goes on behind each one: in "xababa" the
  // separator "aba" matches at 1, so the scan resumes at 4 and "ba" is left over.
  const Case cases[] = {
      {",", "a,,b,", {"a", "", "b", ""}},
      {",", ",a", {"", "a"}},
      {",", "abc", {"abc"}},
      {"--", "a--b", {"a", "b"}},
      {"aa", "aaa", {"", "a"}},
      {"aa", "aaaa", {"", "", ""}},
      {"\r\n", "a\r\nb\r\n", {"a", "b", ""}},
      {"abc", "xabcyabc", {"x", "y", ""}},
      {"aba", "xab", {"xab"}},          // the text's bytes are never lost
      {"aba", "xababa", {"x", "ba"}},
      {"\xE2\x82\xAC", "1\xE2\x82\xAC" "2", {"1", "2"}},
      {",", "a\0,b"s, {"a\0"s, "b"}},  // NUL bytes are ordinary bytes here
  };
  for (const auto& c : cases) {
    TStrArray arr{"keep"};
    const int32_t r = Explode(arr, c.sep, c.text);
    TStrArray expected{"keep"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(arr, expected) << testing::PrintToString(c.text) << " at " << c.sep;
    // For these texts the result is the new size of the whole array, "keep" included.
    EXPECT_EQ(r, static_cast<int32_t>(expected.size())) << c.text;
  }
}

TEST(ZelBasicExplode, EmptyTextOrSeparatorAppendsOneItem) {
  TStrArray arr{"x", "y"};
  // An empty text or separator returns the index of the appended item instead, one less than the
  // new size: 2 here although the array then holds three items.
  EXPECT_EQ(Explode(arr, ",", ""), 2);
  EXPECT_EQ(arr, (TStrArray{"x", "y", ""}));
  EXPECT_EQ(Explode(arr, "", "abc"), 3);
  EXPECT_EQ(arr.back(), "abc");
}

TEST(ZelBasicExplode, AgreesWithPlainSplitAroundTheCharacterWalkThreshold) {
  // Separators that cannot overlap themselves; the three- and five-byte ones of
  // one or two characters take the character walk on texts above 19999 bytes.
  const std::string seps[] = {",", "\r\n", "\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC",
                              "\xF0\x9F\x98\x80", "<|>", "\xC3\xA9x"};
  // The bytes E9 and 82 are not characters by themselves. The second is also the middle byte of
  // the euro sign, so a walk that loses its place among characters would differ from the plain
  // split.
  const std::string alphabet[] = {"a", "b", ",", "\r", "\n", "\xC3\xA9", "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80", "<", "|", ">", "x", "\xE9",
                                  std::string(1, '\0'), "\x82"};
  std::mt19937 rng(2024);
  // The lengths lie just below, at and just above 19999 bytes, so both ways of splitting are
  // compared with the same reference.
  for (size_t target : {19990u, 19998u, 19999u, 20000u, 20001u, 20010u, 50000u}) {
    for (const auto& sep : seps) {
      std::string text;
      while (text.size() < target) {
        if (rng() % 7 == 0)
          text += sep;
        else
          text += alphabet[rng() % std::size(alphabet)];
      }
      text.resize(target);  // may cut a character; that is part of the test
      TStrArray got;
      Explode(got, sep, text);
      // ASSERT ends the test at the first difference, so that a failure does not print one huge
      // array after another.
      ASSERT_EQ(got, PlainSplit(text, sep)) << "length " << target << " sep " << sep;
    }
  }
}

TEST(ZelBasicExplode, SelfOverlappingTwoCharacterSeparatorOnTheWalk) {
  // "éé" overlaps itself; the walk takes occurrences from the left like the
  // plain split and keeps every byte.
  const std::string ee = "\xC3\xA9\xC3\xA9";
  // With the six bytes added below the text has 20006 bytes, enough for the character walk. The
  // first two é form the separator and the third is left as the second item.
  std::string text(20000, 'a');
  text += "\xC3\xA9\xC3\xA9\xC3\xA9";
  TStrArray got;
  Explode(got, ee, text);
  EXPECT_EQ(got, PlainSplit(text, ee));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "\xC3\xA9");
}

TEST(ZelBasicExplode, LinesCharSetsAndIntegers) {
  TStrArray a;
  // One kind of line break is chosen for the whole text: CR LF if it occurs, otherwise LF,
  // otherwise CR. The other kinds stay inside the items, like the LF in "b\nc".
  EXPECT_EQ(ExplodeLines(a, "a\r\nb\nc\r\n"), 3);
  EXPECT_EQ(a, (TStrArray{"a", "b\nc", ""}));
  a.clear();
  EXPECT_EQ(ExplodeLines(a, "a\nb\rc"), 2);
  EXPECT_EQ(a, (TStrArray{"a", "b\rc"}));
  a.clear();
  EXPECT_EQ(ExplodeLines(a, "a\rb"), 2);
  a.clear();
  // As with Explode, an empty text returns the index of the item it appends, not the new size.
  EXPECT_EQ(ExplodeLines(a, ""), 0);
  EXPECT_EQ(a, (TStrArray{""}));
  EXPECT_EQ(ExplodeLines(a, "whole"), 1);

  TStrArray b{"x"};
  const TByteSet set{',', ';'};
  // The result is the array size: the old "x" plus five new items, of which two are empty.
  EXPECT_EQ(ExplodeByCharSet(b, set, "a,b;;c,"), 6);
  EXPECT_EQ(b, (TStrArray{"x", "a", "b", "", "c", ""}));
  EXPECT_EQ(ExplodeByCharSet(b, set, ""), 6);
  EXPECT_EQ(b.size(), 7u);

  EXPECT_EQ(ExplodeByCharSetEx("  ", true, true, true, set), TStrArray{});
  // The first flag trims the text as a whole. With the next two set, the pieces " a ", " " and "b
  // " are trimmed and the one left empty is dropped.
  EXPECT_EQ(ExplodeByCharSetEx(" a , ;b ", false, true, true, set), (TStrArray{"a", "b"}));
  EXPECT_EQ(ExplodeByCharSetEx(" a , ;b ", false, false, false, set),
            (TStrArray{" a ", " ", "b "}));
  EXPECT_EQ(ExplodeByCharSetEx(" a,,b ", true, false, false, set), (TStrArray{"a", "", "b"}));

  TIntArray ints{9};
  // The spaces around 5 do no harm, and x, which is no number, adds nothing.
  EXPECT_EQ(ExplodeToIntArray(ints, ",", " 5 , x,7"), 2);
  EXPECT_EQ(ints, (TIntArray{9, 5, 7}));
  EXPECT_EQ(ExplodeToIntArray(ints, ",", ""), 0);
}

TEST(ZelBasicExplode, ParseIntListTable) {
  struct Case {
    const char* text;
    bool sort, unique;
    int32_t offPos, offNeg;
    TIntArray expected;
  };
  // A range may run backwards and still yields rising values. In the second row "7-5, 1" gives 5,
  // 6, 7, 1; the offset -1 makes that 4, 5, 6, 0, and sorting puts the 0 first. Without sorting,
  // unique keeps the order of first appearance, so "2,2,1" gives 2, 1. A refused range does not
  // stop the parts after it: the 4 still arrives.
  const Case cases[] = {
      {"1,3;5-7", false, false, 0, 0, {1, 3, 5, 6, 7}},
      {"7-5, 1", true, true, -1, 0, {0, 4, 5, 6}},
      {"", true, true, -1, 0, {}},
      {"3-1", false, false, 0, 0, {1, 2, 3}},
      {"-3", false, false, 0, 0, {-3}},
      {"-3-5", false, false, 0, 0, {}},
      {"5--2", false, false, 0, 0, {-2, -1, 0, 1, 2, 3, 4, 5}},
      {" 4 ", false, false, 0, 0, {4}},
      {"x, 2, y", false, false, 0, 0, {2}},
      {"2,2,1", false, true, 0, 0, {2, 1}},
      {"1,-1", false, false, -2, 10, {9, -1 + 10}},  // 1-2=-1, then both negatives +10
      {"1-1000001", false, false, 0, 0, {}},          // an absurd range is refused
      {"0-2147483647,4", false, false, 0, 0, {4}},
      {"-2147483648--2147483647", false, false, 0, 0, {}},  // first part empty
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseIntList(c.text, c.sort, c.unique, c.offPos, c.offNeg), c.expected)
        << c.text;
  // Many large ranges stop at the overall cap instead of exhausting memory.
  std::string many;
  // Each range is small enough to be accepted, but the three together ask for 3,000,000 values;
  // the result must stop exactly at the cap.
  for (int i = 0; i < 3; ++i) many += "1-1000000,";
  EXPECT_EQ(static_cast<int64_t>(ParseIntList(many, false, false, 0, 0).size()),
            ParseIntListMaxValues);
}

TEST(ZelBasicExplode, UTF8CharsJoinCombiningMarks) {
  struct Case {
    std::string text;
    TStrArray items;
    int32_t result;
  };
  // The result is the index of the last item: two characters after "prev" give 2. A mark joins the
  // character before it, a leading mark stands alone, and a NUL ends the walk. The stray byte E9
  // is read as the character with that number and written in two bytes.
  const Case cases[] = {
      {"e\xCC\x81x", {"e\xCC\x81", "x"}, 2},
      {"\xCC\x81" "a", {"\xCC\x81", "a"}, 2},
      {"\xE9" "a", {"\xC3\xA9", "a"}, 2},  // stray byte written as UTF-8
      {"ab\0cd"s, {"a", "b"}, 2},
      {"\xE3\x81\x8B\xE3\x82\x99", {"\xE3\x81\x8B\xE3\x82\x99"}, 1},  // ka + dakuten
      {"\xF0\x9F\x98\x80\xE2\x82\xAC", {"\xF0\x9F\x98\x80", "\xE2\x82\xAC"}, 2},
  };
  for (const auto& c : cases) {
    TStrArray arr{"prev"};
    EXPECT_EQ(ExplodeUTF8Chars(arr, c.text), c.result) << testing::PrintToString(c.text);
    TStrArray expected{"prev"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(arr, expected) << testing::PrintToString(c.text);
  }
  TStrArray arr{"a", "b"};
  EXPECT_EQ(ExplodeUTF8Chars(arr, ""), 2);
  // An empty text appends an empty item here, while SplitIntoCharacters returns an empty array for
  // it.
  EXPECT_EQ(arr, (TStrArray{"a", "b", ""}));
}

TEST(ZelBasicExplode, FixedLengthTable) {
  struct Case {
    std::string text;
    int32_t n;
    TStrArray items;
    int32_t result;
  };
  // A positive length cuts from the front and leaves the short piece last; a negative one cuts
  // from the end and leaves it first. The result is the character count divided by the length,
  // plus one, so it exceeds the number of items when the division is even: six characters by 3
  // give 3 but two items. Length 0 keeps the text whole and returns 1.
  const Case cases[] = {
      {"abcdefg", 3, {"abc", "def", "g"}, 3},
      {"abcdefg", -3, {"a", "bcd", "efg"}, 3},
      {"abcdef", 3, {"abc", "def"}, 3},
      {"abcdef", -3, {"abc", "def"}, 3},
      {"ab", 5, {"ab"}, 1},
      {"abc", 3, {"abc"}, 2},
      {"", 4, {""}, 1},
      {"abc", 0, {"abc"}, 1},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}, 2},
      {"e\xCC\x81" "ab", 2, {"e\xCC\x81", "ab"}, 3},  // the mark is a character here
  };
  for (const auto& c : cases) {
    TStrArray arr;
    EXPECT_EQ(ExplodeFixedLength(c.text, arr, c.n), c.result) << c.text << " " << c.n;
    EXPECT_EQ(arr, c.items) << c.text << " " << c.n;
  }
  TStrArray2D t{{"old"}};
  // The text is cut into rows of 4 characters and those into cells of 2. The old table is
  // replaced, and the result again follows the division: 8 / 4 + 1 = 3 for two rows.
  EXPECT_EQ(ExplodeFixedTable("abcdefgh", t, 4, 2), 3);
  EXPECT_EQ(t, (TStrArray2D{{"ab", "cd"}, {"ef", "gh"}}));
}

TEST(ZelBasicExplode, TablesAndJoins) {
  TStrArray2D t;
  EXPECT_EQ(ExplodeTable(t, "", "\r\n", "\t"), 0);
  EXPECT_EQ(t, (TStrArray2D{{""}}));
  // Unlike the fixed table, this one is appended to; the result 2 is the index of the last of
  // three rows.
  EXPECT_EQ(ExplodeTable(t, "a\tb\r\nc", "\r\n", "\t"), 2);
  EXPECT_EQ(t, (TStrArray2D{{""}, {"a", "b"}, {"c"}}));
  EXPECT_EQ(Implode({"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(Implode({}, ","), "");
}

TEST(ZelBasicWrap, WrapLineAndLines) {
  const TByteSet space{' '};
  struct Case {
    std::string line;
    int32_t max;
    TByteSet breaks;
    std::string joiner, expected;
  };
  // A piece ends after the last break byte within the width, or at the full width if there is
  // none, as in "ab|c". In "     x" two pieces of two spaces are trimmed to nothing, hence the two
  // joiners in front. Width 0 turns wrapping off.
  const Case cases[] = {
      {"abcd e", 5, space, "\r\n", "abcd\r\ne"},
      {"abc", 2, TByteSet{}, "|", "ab|c"},
      {"", 3, space, "|", ""},
      {"a b c d", 3, space, "|", "a|b|c d"},  // break byte belongs to its piece, then trimmed
      {"     x", 2, space, "|", "||x"},
      {"abc", 0, space, "|", "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapLine(c.line, c.max, c.breaks, c.joiner), c.expected) << c.line;
  // The width counts characters: three é are six bytes but stay whole at width 5. A line break
  // inside an entry splits it even though it would fit.
  const TStrArray out = WrapLines(5, space, {"short", "abcd efgh", "x\r\ny", "\xC3\xA9\xC3\xA9\xC3\xA9"});
  EXPECT_EQ(out, (TStrArray{"short", "abcd", "efgh", "x", "y", "\xC3\xA9\xC3\xA9\xC3\xA9"}));
}

TEST(ZelBasicExplode, RandomBytesNeverCrash) {
  std::mt19937 rng(5);
  const TByteSet set{',', 0, 0xE9};
  for (int i = 0; i < 3000; ++i) {
    std::string s(rng() % 80, '\0');
    for (auto& c : s) c = static_cast<char>(rng() % 256);
    // The separator has at least one byte, because joining with the same separator must give back
    // the text below.
    std::string sep(1 + rng() % 4, '\0');
    for (auto& c : sep) c = static_cast<char>(rng() % 256);
    TStrArray a;
    Explode(a, sep, s);
    ASSERT_EQ(Implode(a, sep), s);  // splitting never loses a byte
    ExplodeLines(a, s);
    ExplodeByCharSet(a, set, s);
    ExplodeByCharSetEx(s, true, true, true, set);
    TIntArray ints;
    ExplodeToIntArray(ints, sep, s);
    ParseIntList(s, true, true, -1, 0);
    ExplodeUTF8Chars(a, s);
    // The cast comes before the subtraction so that lengths run from -3 to 3; in unsigned
    // arithmetic 0 - 3 would wrap to a huge number.
    ExplodeFixedLength(s, a, static_cast<int32_t>(rng() % 7) - 3);
    TStrArray2D t;
    ExplodeFixedTable(s, t, 5, 2);
    ExplodeTable(t, s, "\r\n", sep);
    WrapLine(s, static_cast<int32_t>(rng() % 10), set, "|");
    WrapLines(4, set, {s});
  }
  // A long text with random bytes through the character walk.
  std::string big(30000, 'a');
  for (auto& c : big) c = static_cast<char>(rng() % 256);
  TStrArray a;
  Explode(a, "\xE2\x82\xAC", big);
  EXPECT_EQ(Implode(a, "\xE2\x82\xAC"), big);
}
