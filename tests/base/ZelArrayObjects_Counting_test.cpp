#include <gtest/gtest.h>

#include "ZelArrayObjects.h"

namespace {

using Items = std::vector<std::pair<int32_t, std::string>>;

Items ItemsOf(const TIntStrArrayObj& l) {
  Items out;
  for (const auto& it : l.Items()) out.emplace_back(it.Int, it.Str);
  return out;
}

TEST(CountingEngineTest, LetterGroupEdgeCases) {
  struct Case {
    const char* Name;
    std::string Text;
    int N;
    std::string Exclude, Only;
    bool Blanks, AddAll, Positions;
    Items Want;
  };
  const Case cases[] = {
      {"Anna letters", "Anna", 1, "", "", false, false, false, {{1, "A"}, {2, "n"}, {1, "a"}}},
      {"digrams no blanks", "ABC DE", 2, "", "", false, false, false,
       {{1, "AB"}, {1, "BC"}, {1, "DE"}}},
      {"digrams blanks", "ABC DE", 2, "", "", true, false, false,
       {{1, "AB"}, {1, "BC"}, {1, "C "}, {1, " D"}, {1, "DE"}}},
      {"trigram", "ABC", 3, "", "", false, false, false, {{1, "ABC"}}},
      {"quadgram too long", "ABC", 4, "", "", false, false, false, {}},
      {"positions", "ABC AB", 1, "", "", false, false, true,
       {{2, "A_1"}, {2, "B_2"}, {1, "C_3"}}},
      {"positions run across blanks", "AB C", 1, "", "", true, false, true,
       {{1, "A_1"}, {1, "B_2"}, {1, " _3"}, {1, "C_4"}}},
      {"exclude B", "ABA", 2, "B", "", false, false, false, {}},
      {"only list", "XAYB", 1, "", "AB", false, false, false, {{1, "A"}, {1, "B"}}},
      {"combining mark joins", "e\xCC\x81" "e", 1, "", "", false, false, false,
       {{1, "e\xCC\x81"}, {1, "e"}}},
      {"controls invalid", "a\tb\nc", 2, "", "", false, false, false, {}},
      {"stray byte re-encoded", "\xE9\xE9", 1, "", "", false, false, false, {{2, "\xC3\xA9"}}},
      {"nul ends the walk", std::string("ab\0ab", 5), 1, "", "", false, false, false,
       {{1, "a"}, {1, "b"}}},
  };
  for (const auto& c : cases) {
    auto r = c.Positions ? CountLetterGroupsAtPositions(c.Text, c.N, c.Exclude, c.Only, c.Blanks)
                         : CountLetterGroups(c.Text, c.N, c.Exclude, c.Only, c.Blanks, c.AddAll);
    EXPECT_EQ(ItemsOf(*r), c.Want) << c.Name;
  }
}

TEST(CountingEngineTest, AddAllListsGroupsOfOnlyListFirst) {
  auto r = CountLetterGroups("CAB", 2, "", "ABC", false, true);
  ASSERT_EQ(r->Count(), 9 + 0);  // CA and AB already among the nine pairs
  const char* pairs[] = {"AA", "AB", "AC", "BA", "BB", "BC", "CA", "CB", "CC"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r->GetStr(i), pairs[i]);
  // Only the hashed (last-occurrence) or first item gets the count: the list is
  // short, so it has no index and the first item (the zero-count one) is counted.
  EXPECT_EQ(r->GetIntByStr("AB", -1), 1);
  EXPECT_EQ(r->GetIntByStr("CA", -1), 1);
  EXPECT_EQ(r->GetIntByStr("BB", -1), 0);

  auto none = CountLetterGroups("", 4, "", "ABC", false, true);
  EXPECT_EQ(none->Count(), 0);
}

TEST(CountingEngineTest, CombineAndLetterGroupsOfText) {
  TStrArrayObj l;
  l.Items = {"A", "B"};
  EXPECT_EQ(CombineLetterGroups(l, 1)->Items, l.Items);
  EXPECT_EQ(CombineLetterGroups(l, 2)->Items, (TStrArray{"AA", "AB", "BA", "BB"}));
  EXPECT_EQ(CombineLetterGroups(l, 3)->Count(), 8);
  EXPECT_EQ(CombineLetterGroups(l, 3)->Items[1], "AAB");
  EXPECT_EQ(CombineLetterGroups(l, 4)->Count(), 0);
  EXPECT_EQ(LetterGroupsOfText("xy", 1)->Items, (TStrArray{"x", "y"}));
  EXPECT_EQ(LetterGroupsOfText("xy", 2)->Count(), 4);
  EXPECT_EQ(CombinedLetterGroupCount(1000, 3), 1000000000LL);
  // An absurd size is refused (nothing is built).
  TStrArrayObj big;
  for (int i = 0; i < 1000; ++i) big.Items.push_back("x");
  EXPECT_EQ(CombineLetterGroups(big, 3)->Count(), 0);
}

TEST(CountingEngineTest, Words) {
  auto w = CountWords("Don't stop, it's 2 o'clock", "", "");
  EXPECT_EQ(ItemsOf(*w),
            (Items{{1, "Don"}, {1, "t"}, {1, "stop"}, {1, "it"}, {1, "s"}, {1, "o"}, {1, "clock"}}));
  auto x = CountWords("Don't stop, it's 2 o'clock", "o", "");
  EXPECT_EQ(ItemsOf(*x), (Items{{1, "t"}, {1, "it"}, {1, "s"}}));
  auto y = CountWords("abc cab xyz", "", "abc");
  EXPECT_EQ(ItemsOf(*y), (Items{{1, "abc"}, {1, "cab"}}));
  EXPECT_EQ(CountWords("", "", "")->Count(), 0);
  // Letters without case are separators; combining marks stay in the word.
  auto z = CountWords("日本 cafe\xCC\x81 Straße", "", "");
  EXPECT_EQ(ItemsOf(*z), (Items{{1, "cafe\xCC\x81"}, {1, "Straße"}}));
}

TEST(CountingEngineTest, Syllables) {
  struct Case {
    const char* Text;
    std::vector<std::string> Want;
  };
  const Case cases[] = {
      {"WASSER", {"WAS", "SER"}},
      {"KASTEN", {"KA", "STEN"}},
      {"WASCHE", {"WA", "SCHE"}},
      {"BRAUTSTRAUSS", {"BRAUTS", "TRAUSS"}},
      {"HALLO WELT", {"HAL", "LO", "WELT"}},
      {"ASCHE", {"ASCHE"}},
      {"ELEFANT", {"ELE", "FANT"}},
      {"PST HALLO", {"PST HAL", "LO"}},
      {" a", {"A"}},
      {"ab", {"AB"}},
      {"wasser", {"WAS", "SER"}},
      {"Hallo, Welt!", {"HAL", "LO", "WELT"}},
  };
  for (const auto& c : cases) {
    auto r = CountSyllables(c.Text);
    std::vector<std::string> got;
    for (const auto& it : r->Items()) got.push_back(it.Str);
    EXPECT_EQ(got, c.Want) << c.Text;
  }
  auto twice = CountSyllables("WASSER WASSER");
  EXPECT_EQ(twice->GetIntByStr("WAS", 0), 2);
  EXPECT_EQ(CountSyllables("")->Count(), 0);
}

TEST(CountingEngineTest, LargeTextUsesIndexAndAgreesWithSmallCounts) {
  // The same text counted whole and in pieces must give the same totals.
  std::string unit = "Der schnelle braune Fuchs springt über den faulen Hund. ";
  std::string big;
  for (int i = 0; i < 200; ++i) big += unit;
  auto whole = CountLetterGroups(big, 3, "", "", false, false);
  auto small = CountLetterGroups(unit, 3, "", "", false, false);
  EXPECT_TRUE(whole->Hashed());
  EXPECT_FALSE(small->Hashed());
  ASSERT_EQ(whole->Count(), small->Count() + 0 /* same groups (no cross-unit group since ". " breaks) */);
  for (const auto& it : small->Items()) EXPECT_EQ(whole->GetIntByStr(it.Str, -1), it.Int * 200) << it.Str;
  auto words = CountWords(big, "", "");
  EXPECT_TRUE(words->Hashed());
  EXPECT_EQ(words->GetIntByStr("Fuchs", 0), 200);
}

}  // namespace
