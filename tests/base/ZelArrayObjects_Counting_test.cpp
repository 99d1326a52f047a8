#include <gtest/gtest.h>

#include <random>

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
    for (const auto& it : r->Items()) got.emplace_back(it.Str);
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

// The folded counts agree with counting the folded copy of the text, item by item
// and in order, on random texts of letters whose case mapping changes length or
// kind (ß, ẞ, ı, ſ, the combining ypogegrammeni that upper-cases to a letter),
// combining marks, digits, blanks, and now and then a stray byte or a NUL (where
// the folded counts must decline).
TEST(CountingEngineTest, FoldedCountsAgreeWithCountingTheFoldedText) {
  const std::vector<std::string> pieces = {
      "a", "b", "Z", "ß", "ẞ", "ı", "ſ", "é", "e\xCC\x81", "ǆ", "Ǆ", "σ", "ς", "Ω",
      "ж", "Ж", "日", "𝔄", "😀", "1", " ", " ", " ", "\r\n", ".", ",", "-", "'", "i", "K"};
  // Folds that change where characters begin: only in some rounds.
  const std::vector<std::string> splitting = {"\xCD\x85", "ŉ"};
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"", ""}, {".,-'1", ""}, {"E", ""}, {"", "ABSẞΣ"}, {"Σ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}};
  const TCountFold folds[] = {
      [](std::string_view s) { return UTF8UpperCase(s); },
      [](std::string_view s) { return UTF8UpperCase(ReplaceAll(s, "ß", "ẞ")); },
      [](std::string_view s) { return ReplaceAll(UTF8UpperCase(ReplaceAll(s, "ß", "ẞ")), "ẞ", "ß"); },
      [](std::string_view s) { return UTF8UpperCase(ReplaceAll(s, "ß", "SS")); },
      [](std::string_view s) { return std::string(s); },
  };
  auto same = [](const TIntStrArrayObj& a, const TIntStrArrayObj& b) {
    if (a.Count() != b.Count() || a.Hashed() != b.Hashed()) return false;
    for (int32_t i = 0; i < a.Count(); ++i)
      if (a.GetStr(i) != b.GetStr(i) || a.GetInt(i) != b.GetInt(i)) return false;
    return true;
  };
  std::mt19937 rng(12345);
  int folded = 0, declined = 0, groupsFolded = 0;
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const size_t len = round % 3 == 0 ? 2000 + rng() % 4000 : rng() % 60;
    for (size_t k = 0; k < len; ++k) text += pieces[rng() % pieces.size()];
    if (round % 11 == 3) text.insert(0, splitting[rng() % 2]);
    if (round % 17 == 5) text.insert(rng() % (text.size() + 1), 1, '\xFF');
    if (round % 23 == 7) text.insert(rng() % (text.size() + 1), 1, '\0');
    const auto& fold = folds[round % 5];
    const auto& [ex, only] = lists[(round / 5) % lists.size()];
    const std::string f = fold(text);
    SCOPED_TRACE("round " + std::to_string(round));
    auto w = CountWordsFolded(text, fold, ex, only);
    if (w) {
      ++folded;
      EXPECT_TRUE(same(*w, *CountWords(f, ex, only)));
    } else {
      ++declined;
    }
    const int32_t n = 1 + round % 4;
    const bool blanks = round % 2, addAll = round % 7 == 0;
    auto g = CountLetterGroupsFolded(text, n, fold, ex, only, blanks, addAll);
    if (g) {
      ++groupsFolded;
      EXPECT_TRUE(same(*g, *CountLetterGroups(f, n, ex, only, blanks, addAll)));
    }
  }
  EXPECT_GT(groupsFolded, 400);
  EXPECT_GT(folded, 400);  // the walk folds the usual texts itself ...
  EXPECT_GT(declined, 30);  // ... and declines stray bytes, NULs and splitting folds
}

// A text the caller gives up is counted as one it keeps, and what the count has passed
// of it goes back to the system while the list is made: those pages read as zeros after.
TEST(CountingEngineTest, GivenUpTextCountsAlikeAndItsPassedPagesGoBack) {
  std::mt19937 rng(77);
  std::string text;
  const char* letters[] = {"a", "e", "r", "s", "t", "ä", "ß", "É", "ж", "Σ"};
  while (text.size() < (size_t{12} << 20)) {
    // New words keep coming to the end, so the count passes the whole text.
    const int len = 1 + static_cast<int>(rng() % 9);
    for (int k = 0; k < len; ++k) text += letters[rng() % 10];
    text += rng() % 5 ? " " : ".\n";
  }
  auto upper = [](std::string_view s) { return UTF8UpperCase(s); };
  for (const std::string& only : {std::string(), std::string("AERST")}) {
    const auto kept = CountWordsFolded(text, upper, "", only);
    std::string given = text;
    const auto released = CountWordsFolded(given, upper, "", only, true);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(released, nullptr);
    ASSERT_GT(kept->Count(), 5000);
    EXPECT_EQ(ItemsOf(*released), ItemsOf(*kept));
    // The second whole 2 MiB page of the given text is zeros now; the kept text is whole.
    const uintptr_t page = size_t{2} << 20;
    const size_t from = ((reinterpret_cast<uintptr_t>(given.data()) + page - 1) & ~(page - 1)) -
                        reinterpret_cast<uintptr_t>(given.data()) + page;
    EXPECT_GE(given.find_first_not_of('\0', from), from + page);
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
}

TEST(CountingEngineTest, FoldedCountsDeclineWhatTheWalkCannotFold) {
  auto upper = [](std::string_view s) { return UTF8UpperCase(s); };
  EXPECT_EQ(CountWordsFolded("ab\xFF" "cd", upper, "", ""), nullptr);
  EXPECT_EQ(CountWordsFolded(std::string_view("ab\0cd", 5), upper, "", ""), nullptr);
  // The combining ypogegrammeni becomes a capital iota: a mark turns into a letter.
  EXPECT_EQ(CountLetterGroupsFolded("a\xCD\x85" "b", 2, upper, "", "", false, false), nullptr);
  auto ok = CountWordsFolded("Straße STRASSE straße", upper, "", "");
  ASSERT_NE(ok, nullptr);
  ASSERT_EQ(ok->Count(), 2);
  EXPECT_EQ(ok->GetStr(0), UTF8UpperCase("Straße"));
  EXPECT_EQ(ok->GetInt(0), 2);
}

// A letter count shared among threads gives what one thread gives: same items, same
// numbers, same order, same kind of list. The slices are made a few bytes long, so that
// their borders fall everywhere: inside multi-byte letters, between a letter and its
// combining marks (several of them in a row), in runs of marks, between upper and lower
// case of one letter, inside groups of two and three letters; a stray byte or a NUL in
// some texts makes both decline.
TEST(CountingEngineTest, LetterCountsOnSeveralThreadsAgreeWithOneThread) {
  const std::vector<std::string> pieces = {
      "a", "A", "b", "B", "ß", "ẞ", "é", "É", "e\xCC\x81", "E\xCC\x81\xCC\xA3", "\xCC\x88", "\xCC\x81\xCC\x82",
      "ж", "Ж", "σ", "Σ", "ς", "ǆ", "Ǆ", "日", "𝔄", "😀", "\xF0\x9D\x94\x84\xCC\x81", "ı", "İ", " ", " ",
      "\r\n", ".", "1", "'"};
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"", ""}, {".,-'1", ""}, {"", "ABSẞÉЖΣ"}, {"É", ""}};
  const TCountFold folds[] = {
      [](std::string_view s) { return UTF8UpperCase(s); },
      [](std::string_view s) { return UTF8UpperCase(ReplaceAll(s, "ß", "SS")); },
      [](std::string_view s) { return std::string(s); },
  };
  const TCountSlicing oneThread{SIZE_MAX, 1};
  std::mt19937 rng(4711);
  int threaded = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t len = round % 4 == 0 ? 500 + rng() % 3000 : 2 + rng() % 80;
    for (size_t k = 0; k < len; ++k) text += pieces[rng() % pieces.size()];
    if (round % 19 == 4) text.insert(rng() % (text.size() + 1), 1, '\xFF');
    if (round % 29 == 6) text.insert(rng() % (text.size() + 1), 1, '\0');
    const auto& fold = folds[round % 3];
    const auto& [ex, only] = lists[(round / 3) % lists.size()];
    const int32_t n = 1 + round % 3;
    const bool blanks = round % 2, addAll = round % 5 == 0;
    const TCountSlicing slicing{1 + rng() % 7, 2 + static_cast<unsigned>(rng() % 7)};
    SCOPED_TRACE("round " + std::to_string(round));
    auto one = CountLetterGroupsFolded(text, n, fold, ex, only, blanks, addAll, oneThread);
    auto many = CountLetterGroupsFolded(text, n, fold, ex, only, blanks, addAll, slicing);
    ASSERT_EQ(one == nullptr, many == nullptr);
    if (!one) continue;
    ++threaded;
    EXPECT_EQ(ItemsOf(*many), ItemsOf(*one));
    EXPECT_EQ(many->Hashed(), one->Hashed());
  }
  EXPECT_GT(threaded, 230);  // the fold of ß to SS makes both decline

  // A text beyond the default threshold is shared among the cores as it stands.
  std::string big;
  while (big.size() < (size_t{5} << 19)) big += pieces[rng() % pieces.size()];
  auto upper = [](std::string_view s) { return UTF8UpperCase(s); };
  auto one = CountLetterGroupsFolded(big, 2, upper, "", "", false, false, oneThread);
  auto many = CountLetterGroupsFolded(big, 2, upper, "", "", false, false);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(ItemsOf(*many), ItemsOf(*one));
  // So is a long text counted without case merging.
  auto same = [](std::string_view s) { return std::string(s); };
  for (int32_t n = 1; n <= 3; ++n) {
    auto alone = CountLetterGroupsFolded(big, n, same, "", "ABSẞÉЖΣabsßéжσ ", true, true, oneThread);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(ItemsOf(*CountLetterGroups(big, n, "", "ABSẞÉЖΣabsßéжσ ", true, true)), ItemsOf(*alone)) << n;
  }
}
