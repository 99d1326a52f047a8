#include "WordCounter.h"
#include "ZelRegex.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <unistd.h>
#include <sstream>

#include "SprResGlobal.h"
#include "SprResProg.h"
#include "ZelDocTXT.h"
#include "Judges.h"

namespace {

using Items = std::vector<std::pair<int32_t, std::string>>;

Items ItemsOf(const TIntStrArrayObj& l) {
  Items out;
  for (const auto& it : l.Items()) out.emplace_back(it.Int, it.Str);
  return out;
}

class WordCounterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitSprResProg();
    LoadLanguageStrings(0);
  }
};

TEST_F(WordCounterTest, DefaultExcludeListHas59Characters) {
  TStrArrayObj chars;
  chars.AddCharacters(CounterDefaultExcludeChars);
  EXPECT_EQ(chars.Count(), 59);
  EXPECT_EQ(std::string(CounterDefaultExcludeChars).size(), 89u);
}

// The Count command's edge cases, each one run on a fresh counter.
TEST_F(WordCounterTest, CountCommandEdgeCases) {
  struct Case {
    const char* Name;
    std::string Input;
    std::function<void(TCounterOptions&)> Set;
    Items Want;
  };
  auto letters = [](TCounterOptions&) {};
  const Case cases[] = {
      {"Hallo hallo", "Hallo hallo", letters, {{2, "A"}, {2, "H"}, {4, "L"}, {2, "O"}}},
      {"Hallo hallo without case merging", "Hallo hallo",
       [](TCounterOptions& o) {
         o.CombineLowUp = false;
         o.Sorting = 4;
       },
       {{1, "H"}, {2, "a"}, {4, "l"}, {2, "o"}, {1, "h"}}},
      {"Straße counts capital sharp s", "Straße", letters,
       {{1, "A"}, {1, "E"}, {1, "R"}, {1, "S"}, {1, "T"}, {1, "ẞ"}}},
      {"Straße with double S", "Straße", [](TCounterOptions& o) { o.ReplaceCapitalSharpS = true; },
       {{1, "A"}, {1, "E"}, {1, "R"}, {3, "S"}, {1, "T"}}},
      {"Straße keeps small sharp s", "Straße",
       [](TCounterOptions& o) { o.AlwaysCountSmallSharpS = true; },
       {{1, "A"}, {1, "E"}, {1, "R"}, {1, "S"}, {1, "T"}, {1, "ß"}}},
      {"Der der DER", "Der der DER", [](TCounterOptions& o) { o.CountType = 0; }, {{3, "DER"}}},
      {"regex [aeiou] whole matches", "Hallo Anna",
       [](TCounterOptions& o) {
         o.UseRegex = true;
         o.RegexExpr = "[aeiou]";
         o.RegexBrackets = false;
       },
       {{2, "A"}, {1, "O"}}},
      {"regex groups (a)(b)?", "ab a xb",
       [](TCounterOptions& o) {
         o.UseRegex = true;
         o.RegexExpr = "(a)(b)?";
       },
       {{2, "A"}, {1, "B"}}},
      {"add all counted chars", "Hi",
       [](TCounterOptions& o) { o.AddAllCountedChars = true; },
       [] {
         Items v;
         for (char c = 'A'; c <= 'Z'; ++c) v.emplace_back(c == 'H' || c == 'I' ? 1 : 0, std::string(1, c));
         return v;
       }()},
      {"sorting by character list", "XXYZ",
       [](TCounterOptions& o) {
         o.Sorting = 5;
         o.UseOnly = true;
         o.OnlyChars = "ZYX";
       },
       {{1, "Z"}, {1, "Y"}, {2, "X"}}},
      {"sorting by character list drops missing", "XXZ",
       [](TCounterOptions& o) {
         o.Sorting = 5;
         o.UseOnly = true;
         o.OnlyChars = "ZYX";
       },
       {{1, "Z"}, {2, "X"}}},
      {"10 percent of 25", "AAAAAAAAAA BBBBBBBB CCCC DD E",  // 10+8+4+2+1 = 25
       [](TCounterOptions& o) { o.MinFrequencyPercent = 10; },
       {{10, "A"}, {8, "B"}, {4, "C"}}},
      {"absolute minimum", "AAB", [](TCounterOptions& o) {
         o.MinIsPercent = false;
         o.MinFrequencyAbsolute = 2;
       },
       {{2, "A"}}},
      {"^A case-sensitive", "Anton aber Berta",
       [](TCounterOptions& o) {
         o.CountType = 0;
         o.CombineLowUp = false;
         o.OnlyStartingWith = "^A";
         o.OnlyRegex = true;
       },
       {{1, "Anton"}}},
      {"^A case-insensitive", "Anton aber Berta",
       [](TCounterOptions& o) {
         o.CountType = 0;
         o.CombineLowUp = false;
         o.OnlyStartingWith = "^A";
         o.OnlyRegex = true;
         o.OnlyCaseSensitive = false;
       },
       {{1, "aber"}, {1, "Anton"}}},
      {"plain filters in order", "Anton Anna Berta Annette",
       [](TCounterOptions& o) {
         o.CountType = 0;
         o.OnlyStartingWith = "AN";
         o.OnlyEndingWith = "A";
         o.OnlyContaining = "NN";
       },
       {{1, "ANNA"}}},
      {"minimum length 2", "a bc d ef", [](TCounterOptions& o) {
         o.CountType = 0;
         o.MinLength = 2;
       },
       {{1, "BC"}, {1, "EF"}}},
      {"digrams with positions", "ABC AB",
       [](TCounterOptions& o) {
         o.CountType = 2;
         o.CountPositions = true;
         o.Sorting = 4;
       },
       {{2, "AB_1"}, {1, "BC_2"}}},
      {"syllables", "Wasser Kasten", [](TCounterOptions& o) {
         o.CountType = 7;
         o.Sorting = 4;
       },
       {{1, "WAS"}, {1, "SER"}, {1, "KA"}, {1, "STEN"}}},
      {"umlauts by context", "Äpfel ÖL", [](TCounterOptions& o) {
         o.CountType = 0;
         o.CombineLowUp = false;
         o.ReplaceUmlauts = true;
         o.Sorting = 4;
       },
       {{1, "Aepfel"}, {1, "OEL"}}},
      {"accents folded", "Café", [](TCounterOptions& o) {
         o.CountType = 0;
         o.ReplaceAccents = true;
       },
       {{1, "CAFE"}}},
  };
  for (const auto& c : cases) {
    TWordCounter wc;
    TCounterOptions o;
    c.Set(o);
    TCountResult r = wc.Count(c.Input, o);
    EXPECT_TRUE(r.Counted) << c.Name << ": " << r.Message;
    EXPECT_EQ(ItemsOf(*wc.GlobalErg), c.Want) << c.Name;
  }
}

TEST_F(WordCounterTest, CumulativeCountingAndReset) {
  TWordCounter wc;
  TCounterOptions o;
  o.ResetCounter = false;
  wc.Count("AB", o);
  wc.Count("AB", o);
  EXPECT_EQ(ItemsOf(*wc.GlobalErg), (Items{{2, "A"}, {2, "B"}}));
  EXPECT_EQ(wc.GlobalErgTotal, 4);
  wc.ResetCounter();
  EXPECT_EQ(wc.GlobalErg->Count(), 0);
  EXPECT_EQ(wc.GlobalErgTotal, 4);  // kept until the next count
  TStrArray2D rows;
  wc.GlobalErgAsStrArray2D(o, rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(wc.CountAusgabe(o), "");
  // A replacing count discards the accumulated items.
  wc.Count("AB", o);
  o.ResetCounter = true;
  wc.Count("C", o);
  EXPECT_EQ(ItemsOf(*wc.GlobalErg), (Items{{1, "C"}}));
}

TEST_F(WordCounterTest, CumulativeLargeCountsEqualOneCount) {
  std::string chunk;
  for (int i = 0; i < 300; ++i) chunk += "wort" + std::to_string(i % 97) + " Haus Maus ";
  TCounterOptions o;
  o.CountType = 0;
  o.UseExclude = false;
  o.ResetCounter = false;
  o.Sorting = 4;
  TWordCounter steps;
  std::string whole;
  for (int i = 0; i < 10; ++i) {
    steps.Count(chunk, o);
    whole += chunk + " ";
  }
  TWordCounter once;
  o.ResetCounter = true;
  once.Count(whole, o);
  EXPECT_EQ(ItemsOf(*steps.GlobalErg), ItemsOf(*once.GlobalErg));
}

// Ten cumulative counts of the tenths of a text (cut between words) give exactly
// the table and the list one count of the whole text gives, for every sort order,
// every choice of columns, with and without case merging, for words, letters and
// trigrams: no item dropped, doubled or out of place, whatever the counts kept
// from one count to the next.
TEST_F(WordCounterTest, TenCumulativeCountsGiveTheTableOfOneCount) {
  static const char* vocab[] = {"Haus", "straße", "über", "Äpfel", "café", "élève", "Москва", "мир",
                                "Ελλάδα", "the", "fox", "Łódź", "niño", "日本語", "ĳssel", "apple", "APPLE"};
  static const char* tails[] = {"", "", "", "a", "ä", "ß", "É", "z", "ж"};
  std::mt19937 rng(2026);
  std::string text;
  for (int i = 0; i < 4000; ++i) {
    std::string w = vocab[rng() % (sizeof(vocab) / sizeof(*vocab))];
    w += tails[rng() % (sizeof(tails) / sizeof(*tails))];
    if (rng() % 4 == 0) w += tails[rng() % (sizeof(tails) / sizeof(*tails))];
    switch (rng() % 4) {
      case 0: w = UTF8UpperCase(w); break;
      case 1: w = UTF8LowerCase(w); break;
      default: break;
    }
    text += w;
    text += rng() % 7 ? " " : ",\n";
  }
  std::vector<std::string> tenths;
  for (size_t b = 0, i = 1; i <= 10; ++i) {
    size_t e = i == 10 ? text.size() : text.find(' ', text.size() * i / 10);
    tenths.push_back(text.substr(b, e - b));
    b = e;
  }
  for (int32_t type : {0, 1, 3})
    for (bool fold : {true, false})
      for (int32_t sorting = 0; sorting <= 5; ++sorting)
        for (int mask = 0; mask < 8; ++mask) {
          TCounterOptions o;
          o.CountType = type;
          o.CombineLowUp = fold;
          o.Sorting = sorting;
          o.ShowNumber = mask & 1;
          o.ShowFrequency = mask & 2;
          o.ShowTotal = mask & 4;
          o.DecimalSeparator = ",";
          o.ResetCounter = false;
          TWordCounter steps;
          TCountResult last;
          for (const auto& t : tenths) last = steps.Count(t, o);
          TWordCounter once;
          o.ResetCounter = true;
          const TCountResult whole = once.Count(text, o);
          const std::string what = "type " + std::to_string(type) + " fold " + std::to_string(fold) +
                                   " sorting " + std::to_string(sorting) + " mask " + std::to_string(mask);
          ASSERT_TRUE(last.Counted) << what;
          ASSERT_EQ(ItemsOf(*steps.GlobalErg), ItemsOf(*once.GlobalErg)) << what;
          ASSERT_TRUE(last.OutputText == whole.OutputText) << what;
          ASSERT_GT(steps.GlobalErg->Count(), type == 0 ? 200 : 30) << what;
        }
}

// Cumulative counts sorted by word keep the words they met for the next such count.
// Whatever happens to the list between two counts (items dropped by a minimum or a filter,
// another sort, other excluded characters, a fold that changes with "ß", a text the walk
// cannot fold, a reset) and whichever words come again, each count leaves the list a
// counter that kept nothing leaves: the same items, counts and order, and equal counts in
// the order of their first occurrence.
TEST_F(WordCounterTest, CumulativeCountsWhateverChangedTheListEqualACounterThatKeptNothing) {
  static const char* vocab[] = {"Haus", "haus", "HAUS", "Maus", "Apfel", "apfelbaum", "Ameise", "über",
                                "Über", "Москва", "мир", "café", "Café", "élève", "abcdefghijklm",
                                "ABCDEFGHIJKLMN", "Xylophon", "xenon", "Zebra", "zebra"};
  std::mt19937 rng(81);
  auto textOf = [&](int Words, bool SharpS) {
    std::string t;
    for (int i = 0; i < Words; ++i) {
      t += vocab[rng() % (sizeof(vocab) / sizeof(*vocab))];
      if (rng() % 3 == 0) t += std::to_string(rng() % 40);  // words new to the counts
      if (SharpS && rng() % 9 == 0) t += "straße";
      t += rng() % 5 ? " " : ". ";
    }
    return t;
  };
  struct TStep {
    const char* What;
    std::function<void(TCounterOptions&)> Set;
    bool SharpS = false;
    bool Reset = false;  // the Reset command before the count
  };
  const TStep steps[] = {
      {"first", [](TCounterOptions&) {}},
      {"second", [](TCounterOptions&) {}},
      {"third", [](TCounterOptions&) {}},
      {"a minimum that drops items", [](TCounterOptions& o) { o.MinIsPercent = false; o.MinFrequencyAbsolute = 4; }},
      {"after the minimum", [](TCounterOptions&) {}},
      {"a filter", [](TCounterOptions& o) { o.OnlyStartingWith = "A"; o.OnlyCaseSensitive = false; }},
      {"after the filter", [](TCounterOptions&) {}},
      {"sorted by count", [](TCounterOptions& o) { o.Sorting = 3; }},
      {"sorted by word again", [](TCounterOptions&) {}},
      {"then once more", [](TCounterOptions&) {}},
      {"other excluded characters", [](TCounterOptions& o) { o.ExcludeChars = "X"; }},
      {"sharp s in the text", [](TCounterOptions&) {}, true},
      {"sharp s as SS", [](TCounterOptions& o) { o.ReplaceCapitalSharpS = true; }, true},
      {"no sharp s", [](TCounterOptions&) {}},
      {"a text the walk cannot fold", [](TCounterOptions&) {}},
      {"after it", [](TCounterOptions&) {}},
      {"a replacing count", [](TCounterOptions& o) { o.ResetCounter = true; }},
      {"after the replacing count", [](TCounterOptions&) {}},
      {"after the Reset command", [](TCounterOptions&) {}, false, true},
      {"last", [](TCounterOptions&) {}},
  };
  auto byCount = [](const TIntStrArrayObj& L) {
    TIntStrArrayObj copy(L);
    copy.SortByIntDesc();
    return ItemsOf(copy);
  };
  TWordCounter kept;
  std::unique_ptr<TIntStrArrayObj> reference = TIntStrArrayObj::Create();
  for (const TStep& step : steps) {
    TCounterOptions o;
    o.CountType = 0;
    o.Sorting = 0;
    o.ResetCounter = false;
    step.Set(o);
    std::string text = textOf(400 + static_cast<int>(rng() % 400), step.SharpS);
    if (std::string(step.What) == "a text the walk cannot fold") text += " Haus\xff ";
    if (step.Reset) {
      kept.ResetCounter();
      reference->Clear();
    }
    ASSERT_TRUE(kept.Count(text, o).Counted) << step.What;
    TWordCounter fresh;  // keeps nothing: it takes the list as the counter before left it
    fresh.GlobalErg = std::make_unique<TIntStrArrayObj>(*reference);
    ASSERT_TRUE(fresh.Count(text, o).Counted) << step.What;
    reference = std::move(fresh.GlobalErg);
    ASSERT_EQ(ItemsOf(*kept.GlobalErg), ItemsOf(*reference)) << step.What;
    ASSERT_EQ(byCount(*kept.GlobalErg), byCount(*reference)) << step.What;
    ASSERT_GT(kept.GlobalErg->Count(), 3) << step.What;
  }
}

// The table the last count showed, saved as text, is its OutputText in the file, byte for
// byte, whatever the columns, the total row, the sort and the number of rows (a table of
// many pieces of the writer, a table of two rows); with a byte-order mark when asked.
// After a reset nothing is shown and nothing is saved.
TEST_F(WordCounterTest, SavedShownTableIsTheShownText) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wc_shown_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "t.txt").string();
  auto read = [&] {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  std::string longText;
  std::mt19937 rng(3);
  for (int i = 0; i < 120000; ++i) {
    static const char* letters[] = {"a", "ä", "b", "c", "d", "e", "é", "f", "g", "h"};
    for (int n = 3 + static_cast<int>(rng() % 8); n > 0; --n) longText += letters[rng() % 10];
    longText += ' ';
  }
  std::string shortText = "Ünö ünö " + std::string(300, 'q');
  for (const std::string* text : {&longText, &shortText}) {
    for (int mask = 0; mask < 8; ++mask) {
      TCounterOptions o;
      o.CountType = 0;
      o.ShowNumber = mask & 1;
      o.ShowFrequency = mask & 2;
      o.ShowTotal = mask & 4;
      o.Sorting = mask % 4;
      TWordCounter wc;
      const TCountResult r = wc.Count(*text, o);
      ASSERT_TRUE(wc.HasShownTable());
      ASSERT_TRUE(wc.SaveShownTable(file, 65001, mask == 5));
      ASSERT_TRUE(read() == std::string(mask == 5 ? "\xEF\xBB\xBF" : "") + r.OutputText) << "mask " << mask;
    }
  }
  TWordCounter wc;
  TCounterOptions o;
  wc.Count("ab", o);
  wc.ResetCounter();
  EXPECT_FALSE(wc.HasShownTable());
  EXPECT_FALSE(wc.SaveShownTable((dir / "none.txt").string(), 65001, false));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
  std::filesystem::remove_all(dir);
}

// The window hands its text over for the count; the result is that of a text the
// caller keeps, whatever copy the options make of it (umlauts, NULs, extraction).
TEST_F(WordCounterTest, TextHandedOverCountsAlike) {
  std::mt19937 rng(5);
  const char* letters[] = {"a", "B", "e", "R", "s", "t", "ä", "Ü", "ß", "é"};
  std::string text;
  while (text.size() < (size_t{6} << 20)) {
    // Many different words, new ones to the text's end.
    for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) text += letters[rng() % 10];
    text += rng() % 9 ? " " : "\r\n";
  }
  text[text.size() / 2] = '\0';
  for (int variant = 0; variant < 4; ++variant) {
    TCounterOptions o;
    o.CountType = variant == 3 ? 2 : 0;
    o.ReplaceUmlauts = variant == 1;
    o.UseRegex = variant == 2;
    o.RegexExpr = "([a-eB]+)";
    TWordCounter kept, handed;
    const TCountResult a = kept.Count(text, o);
    std::string copy = text;
    const TCountResult b = handed.Count(std::move(copy), o);
    SCOPED_TRACE("variant " + std::to_string(variant));
    ASSERT_TRUE(a.Counted);
    EXPECT_GT(kept.GlobalErg->Count(), 50);
    EXPECT_EQ(ItemsOf(*handed.GlobalErg), ItemsOf(*kept.GlobalErg));
    EXPECT_TRUE(a.OutputText == b.OutputText);
    // A cumulative count goes on from there alike.
    o.ResetCounter = false;
    EXPECT_TRUE(kept.Count(text.substr(0, 100000), o).OutputText ==
                handed.Count(text.substr(0, 100000), o).OutputText);
  }
}

TEST_F(WordCounterTest, MessagesInsteadOfResults) {
  TWordCounter wc;
  TCounterOptions o;
  wc.Count("AB", o);
  Items before = ItemsOf(*wc.GlobalErg);

  TCountResult empty = wc.Count("", o);
  EXPECT_FALSE(empty.Counted);
  EXPECT_EQ(empty.MessageCaption, "Information");
  EXPECT_EQ(empty.Message, SprResString(1018));
  EXPECT_NE(empty.Message.find("Input"), std::string::npos);

  TCounterOptions bad = o;
  bad.UseRegex = true;
  bad.RegexExpr = "(ab";
  TCountResult r1 = wc.Count("ab", bad);
  EXPECT_FALSE(r1.Counted);
  EXPECT_TRUE(r1.MessageIsError);
  EXPECT_EQ(r1.MessageCaption, "Error");
  EXPECT_FALSE(r1.Message.empty());

  TCounterOptions badFilter = o;
  badFilter.OnlyRegex = true;
  badFilter.OnlyContaining = "[";
  TCountResult r2 = wc.Count("ab", badFilter);
  EXPECT_FALSE(r2.Counted);
  EXPECT_FALSE(r2.Message.empty());

  TCounterOptions huge = o;
  huge.CountType = 3;
  huge.AddAllCountedChars = true;
  {
    std::string cjk;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 1000; ++cp) {
      cjk += static_cast<char>(0xE0 | (cp >> 12));
      cjk += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      cjk += static_cast<char>(0x80 | (cp & 0x3F));
    }
    huge.OnlyChars = cjk;
  }
  TCountResult r3 = wc.Count("ab", huge);
  EXPECT_FALSE(r3.Counted);
  EXPECT_TRUE(r3.MessageIsError);

  EXPECT_EQ(ItemsOf(*wc.GlobalErg), before);  // nothing changed by the refused commands
}

TEST_F(WordCounterTest, ShowMatchesHandsOverExtractedText) {
  TWordCounter wc;
  std::string shown;
  wc.OnShowMatches = [&](const std::string& t) { shown = t; };
  TCounterOptions o;
  o.UseRegex = true;
  o.RegexExpr = "[0-9]+";
  o.RegexBrackets = false;
  o.RegexShowMatches = true;
  o.UseExclude = false;
  wc.Count("a12b3", o);
  EXPECT_EQ(shown, "12\r\n3");
  EXPECT_EQ(wc.GlobalErg->GetIntByStr("1", 0), 1);
}

TEST_F(WordCounterTest, ResultTable) {
  TWordCounter wc;
  TCounterOptions o;
  o.DecimalSeparator = ".";
  wc.Count("AAAB", o);
  EXPECT_EQ(wc.CountAusgabe(o),
            "A      3  75.00%\r\n"
            "B      1  25.00%\r\n"
            "Total  4        \r\n");
  TStrArray2D rows;
  wc.GlobalErgAsStrArray2D(o, rows);
  EXPECT_EQ(rows, (TStrArray2D{{"A", "3", "75.00%"}, {"B", "1", "25.00%"}}));

  TCounterOptions noNumber = o;
  noNumber.ShowNumber = false;
  EXPECT_EQ(wc.CountAusgabe(noNumber),
            "A      75.00%\r\n"
            "B      25.00%\r\n"
            "Total       4  \r\n");

  TCounterOptions comma = o;
  comma.DecimalSeparator = ",";
  comma.PercentDecimalPlaces = 0;
  comma.ShowTotal = false;
  EXPECT_EQ(wc.CountAusgabe(comma), "A  3  75%\r\nB  1  25%\r\n");
}

TEST_F(WordCounterTest, PercentageBases) {
  // A filter keeps one item of count 2 out of a total of 8.
  TWordCounter wc;
  TCounterOptions o;
  o.DecimalSeparator = ".";
  o.OnlyContaining = "A";
  wc.Count("AABBBCCC", o);
  TStrArray2D rows;
  wc.GlobalErgAsStrArray2D(o, rows);
  EXPECT_EQ(rows, (TStrArray2D{{"A", "2", "25.00%"}}));
  o.OldBasis = false;
  wc.GlobalErgAsStrArray2D(o, rows);
  EXPECT_EQ(rows, (TStrArray2D{{"A", "2", "100.00%"}}));
  // Without the percentage column, the total row shows the current sum.
  TCounterOptions p;
  p.ShowFrequency = false;
  p.MinIsPercent = false;
  p.MinFrequencyAbsolute = 3;
  wc.Count("AABBBCCC", p);
  EXPECT_EQ(wc.CountAusgabe(p), "B      3\r\nC      3\r\nTotal  6  \r\n");
}

// The plain-text table writer's table of the counter's rows and total row.
std::string WriterTable(const TWordCounter& Wc, const TCounterOptions& O) {
  TStrArray2D rows;
  Wc.GlobalErgAsStrArray2D(O, rows);
  if (O.ShowTotal) rows.push_back({SprResString(390), std::to_string(Wc.GlobalErg->Sum()), ""});
  TDocTXT doc;
  doc.SetColumnAlignment(1, TDocTXT::taRightJustify);
  doc.SetColumnAlignment(2, TDocTXT::taRightJustify);
  doc.AddTable(rows);
  return doc.AsText;
}

// The table written in one pass is the plain-text table writer's layout of the
// rows GlobalErgAsStrArray2D gives (with the total row), for every choice of
// columns, separators that are not ASCII, and cells whose width is not their length.
TEST_F(WordCounterTest, ResultTableMatchesTheTableWriter) {
  const std::vector<std::pair<int32_t, std::string>> items = {
      {5, "HAUS"}, {1, "É"}, {12, "E\xCC\x81T\xC3\x89"}, {0, "日本語"}, {7, std::string("A\0B", 3)},
      {2147483647, "LONGWORDLONGWORDLONGWORD"}, {3, ""}, {1, "\xFF\xFE"}, {4096, "X"}, {99999, "Y"},
      {2, std::string(300, 'L')}, {6, [] {  // cells 255 and more characters wide
         std::string e;
         for (int k = 0; k < 255; ++k) e += "\xC3\x89";
         return e;
       }()}};
  for (int mask = 0; mask < 16; ++mask)
    for (const char* sep : {".", ",", "\xC2\xB7"}) {
      TCounterOptions o;
      o.ShowNumber = mask & 1;
      o.ShowFrequency = mask & 2;
      o.ShowTotal = mask & 4;
      o.OldBasis = mask & 8;
      o.PercentDecimalPlaces = mask % 5;
      o.DecimalSeparator = sep;
      for (size_t take : {size_t(1), items.size()}) {
        TWordCounter wc;
        for (size_t i = 0; i < take; ++i) wc.GlobalErg->Add(items[i].first, items[i].second);
        wc.GlobalErgTotal = 5000;
        EXPECT_EQ(wc.CountAusgabe(o), WriterTable(wc, o)) << "mask " << mask << " sep " << sep << " rows " << take;
      }
    }
  // A long list is written in ranges of rows at once: the widest cells sit in
  // different ranges, and the slices must meet exactly.
  TWordCounter big;
  const size_t rows = 100'003;
  for (size_t i = 0; i < rows; ++i) {
    std::string text = items[i % items.size()].second + std::to_string(i);
    if (i == 70'001) text += std::string(40, 'W');
    if (i == 99'999) text = "\xC3\x89" + std::string(45, 'E');
    big.GlobalErg->Add(i == 40'000 ? 123456789 : static_cast<int32_t>(i % 1000), text);
  }
  big.GlobalErgTotal = big.GlobalErg->Sum();
  for (int mask = 0; mask < 8; ++mask) {
    TCounterOptions o;
    o.ShowNumber = mask & 1;
    o.ShowFrequency = mask & 2;
    o.ShowTotal = mask & 4;
    o.DecimalSeparator = "\xC2\xB7";
    EXPECT_TRUE(big.CountAusgabe(o) == WriterTable(big, o)) << "long list, mask " << mask;
  }
}

TEST(CounterPercentTest, FormatAndClamp) {
  EXPECT_EQ(FormatCounterPercent(3, 4, 2, "."), "75.00%");
  EXPECT_EQ(FormatCounterPercent(3, 4, 0, ","), "75%");
  EXPECT_EQ(FormatCounterPercent(1, 3, 3, ","), "33,333%");
  EXPECT_EQ(FormatCounterPercent(3, 0, 2, "."), "0.00%");
  EXPECT_EQ(FormatCounterPercent(3, 4, -5, "."), "75%");
  EXPECT_EQ(FormatCounterPercent(1, 4, 99, ".").size(), std::string("25.").size() + 18 + 1);
}

// ---------------------------------------------------------------- independent count

std::string MixedText(size_t Words, unsigned Seed) {
  static const char* vocab[] = {
      "Haus", "Straße", "über", "Äpfel", "Öl", "café", "élève", "garçon", "naïve", "København",
      "Москва", "привет", "мир", "Ελλάδα", "λόγος", "the", "quick", "brown", "fox", "jumps",
      "Łódź", "żółw", "niño", "año", "don't", "it's", "e-mail", "x2", "2024", "日本語", "ĳssel",
  };
  static const char* seps[] = {" ", " ", " ", ", ", ". ", "\n", "\r\n", " - ", "; ", "! ", "\t", " (", ") "};
  std::mt19937 rng(Seed);
  std::string out;
  for (size_t i = 0; i < Words; ++i) {
    out += vocab[rng() % (sizeof(vocab) / sizeof(*vocab))];
    out += seps[rng() % (sizeof(seps) / sizeof(*seps))];
  }
  return out;
}

TEST_F(WordCounterTest, AgreesWithIndependentPythonCount) {
  REQUIRE_JUDGE("python3:collections");
  const std::string text = MixedText(60000, 7);
  auto dir = std::filesystem::temp_directory_path() / ("lexavo_counter_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "text.txt", std::ios::binary) << text;
    std::ofstream(dir / "exclude.txt", std::ios::binary) << CounterDefaultExcludeChars;
  }
  // Python rules: a word is a run of characters whose lower and upper forms
  // differ (or the sharp s), combining marks included; letters and trigrams
  // are runs of characters from code 33 on that are not in the exclude list.
  const char* script = R"PY(
import sys, collections, unicodedata
d = sys.argv[1]
text = open(d + '/text.txt', encoding='utf-8', newline='').read()
excl = set(open(d + '/exclude.txt', encoding='utf-8').read())
def isletter(c): return c.lower() != c.upper() or c == '\u00df'
words = collections.Counter()
cur = []
for c in text + ' ':
    if isletter(c): cur.append(c)
    else:
        if cur: words[''.join(cur)] += 1
        cur = []
valid = lambda c: ord(c) >= 33 and c not in excl
letters = collections.Counter(c for c in text if valid(c))
tri = collections.Counter()
run = []
for c in text:
    if valid(c):
        run.append(c)
        if len(run) >= 3: tri[''.join(run[-3:])] += 1
    else: run = []
for name, cnt in (('words', words), ('letters', letters), ('trigrams', tri)):
    with open(d + '/' + name + '.tsv', 'w', encoding='utf-8', newline='') as f:
        for k, v in cnt.items(): f.write('%d\t%s\n' % (v, k))
)PY";
  const TCommandRun counted = RunPython(script, {dir.string()});
  ASSERT_TRUE(counted.Ok()) << counted;

  auto readTsv = [&](const char* name) {
    std::map<std::string, int32_t> m;
    std::ifstream f(dir / name, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
      size_t tab = line.find('\t');
      m[line.substr(tab + 1)] = std::stoi(line.substr(0, tab));
    }
    return m;
  };
  struct Kind {
    const char* File;
    int32_t CountType;
  };
  for (const Kind k : {Kind{"words.tsv", 0}, Kind{"letters.tsv", 1}, Kind{"trigrams.tsv", 3}}) {
    TWordCounter wc;
    TCounterOptions o;
    o.CountType = k.CountType;
    o.CombineLowUp = false;
    o.Sorting = 4;
    ASSERT_TRUE(wc.Count(text, o).Counted);
    std::map<std::string, int32_t> ours;
    for (const auto& it : wc.GlobalErg->Items()) ours[std::string(it.Str)] = it.Int;
    auto theirs = readTsv(k.File);
    EXPECT_GT(theirs.size(), 10u) << k.File;
    EXPECT_EQ(ours, theirs) << k.File;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
TEST(WordCounterRegexTest, ExtractionReportsStepBudget) {
  InitSprResProg();
  LoadLanguageStrings(0);
  TWordCounter wc;
  TCounterOptions o;
  o.UseRegex = true;
  o.RegexExpr = "(.*a){20}b";
  TCountResult r = wc.Count(std::string(30, 'a') + "cb", o);
  EXPECT_FALSE(r.Counted);
  EXPECT_TRUE(r.MessageIsError);
  EXPECT_FALSE(r.Message.empty());
}
}  // namespace

namespace {
// A pattern the engine only misreads (a group that can match empty before a counted
// quantifier compiles with its error recorded and the braces as text) is reported,
// naming the setting, instead of counting nothing in silence.
TEST(WordCounterRegexTest, PatternErrorsRecordedWhileCompilingAreReported) {
  InitSprResProg();
  LoadLanguageStrings(0);
  TWordCounter wc;
  for (const char* pattern : {"(a?){2}", "(\\w*){1,3}"}) {
    TCounterOptions o;
    o.UseRegex = true;
    o.RegexExpr = pattern;
    TCountResult r = wc.Count("aa bb", o);
    EXPECT_FALSE(r.Counted) << pattern;
    EXPECT_TRUE(r.MessageIsError) << pattern;
    EXPECT_EQ(r.Message, "Only count characters matching this regular expression: *+ Operand Could Be Empty")
        << pattern;

    TCounterOptions f;
    f.CountType = 0;
    f.OnlyRegex = true;
    f.OnlyEndingWith = pattern;
    r = wc.Count("aa bb", f);
    EXPECT_FALSE(r.Counted) << pattern;
    EXPECT_EQ(r.Message, "Only include items ending with these characters: *+ Operand Could Be Empty") << pattern;
  }
}

// A result filter has one step budget for all its items, not one per item: once a
// pattern with catastrophic backtracking has spent it on the first long items, the
// items after them are not searched any more (they count as no match) and the
// filter says why.
TEST(WordCounterRegexTest, ResultFilterSharesOneStepBudget) {
  InitSprResProg();
  LoadLanguageStrings(0);
  TIntStrArrayObj items;
  for (int i = 0; i < 10; ++i) items.AddOrIncrement(std::string(3000, 'a') + "cB" + std::to_string(i), 1);
  for (int i = 1; i <= 90; ++i) items.AddOrIncrement(std::string(size_t(i), 'a') + "c", 1);
  std::string err;
  EXPECT_FALSE(items.KeepContaining("(a+)+c$", true, true, &err));
  EXPECT_EQ(err, "Search Stopped: Too Many Steps");
  EXPECT_EQ(items.Count(), 0);

  // The same items with a harmless pattern all get searched.
  TIntStrArrayObj fine;
  for (int i = 1; i <= 90; ++i) fine.AddOrIncrement(std::string(size_t(i), 'a') + "c", 1);
  EXPECT_TRUE(fine.KeepContaining("(a+)+c$", true, true, &err));
  EXPECT_EQ(fine.Count(), 90);

  // Filters given one budget share it: what the first spent is gone for the second,
  // which then searches nothing.
  TRegexBudget shared;
  TIntStrArrayObj first, second;
  first.AddOrIncrement(std::string(3000, 'a') + "cb", 1);
  for (int i = 1; i <= 5; ++i) second.AddOrIncrement(std::string(size_t(i), 'a') + "c", 1);
  err.clear();
  EXPECT_FALSE(first.KeepContaining("(a+)+c$", true, true, &err, &shared));
  EXPECT_TRUE(shared.Exhausted());
  const int64_t spent = shared.Spent();
  EXPECT_GE(spent, TRegexBudget::BaseSteps);
  err.clear();
  EXPECT_FALSE(second.KeepContaining("c", true, true, &err, &shared));
  EXPECT_EQ(err, "Search Stopped: Too Many Steps");
  EXPECT_EQ(second.Count(), 0);
  EXPECT_EQ(shared.Spent(), spent);
}

// The issue's case: 100 items of 3,000 characters and a filter pattern that
// backtracks without end, here as two filters of one Count. The command stops once one
// budget for all its searches is spent (the base allowance and 100 steps per byte
// searched), names the filter and leaves the earlier result as it was.
TEST(WordCounterRegexTest, CountStopsWhenItsOneStepBudgetIsSpent) {
  InitSprResProg();
  LoadLanguageStrings(0);
  std::string input;
  int64_t itemBytes = 0;
  for (int i = 0; i < 100; ++i) {
    const std::string word = std::string(size_t(2950 + i), 'a') + "cb";
    itemBytes += int64_t(word.size());
    input += word + " ";
  }
  TCounterOptions o;
  o.CountType = 0;
  o.CombineLowUp = false;
  o.Sorting = 4;
  TWordCounter wc;
  ASSERT_TRUE(wc.Count("alt alt neu", o).Counted);
  const std::string table = wc.CountAusgabe(o);
  const int64_t total = wc.GlobalErgTotal;

  for (bool reset : {true, false}) {
    TCounterOptions f = o;
    f.ResetCounter = reset;
    f.OnlyRegex = true;
    f.OnlyStartingWith = "(a+)+c$";
    f.OnlyContaining = "(a+)+c$";
    const TCountResult r = wc.Count(input, f);
    EXPECT_FALSE(r.Counted);
    EXPECT_TRUE(r.MessageIsError);
    EXPECT_EQ(r.Message, "Only include items starting with these characters: Search Stopped: Too Many Steps");
    // One allowance for all: the second filter never ran (the engine overshoots by a
    // step at most per search).
    EXPECT_GE(r.MatchSteps, TRegexBudget::BaseSteps);
    EXPECT_LE(r.MatchSteps, TRegexBudget::BaseSteps + TRegexBudget::StepsPerByte * itemBytes + 1000);
    EXPECT_EQ(wc.CountAusgabe(o), table) << reset;
    EXPECT_EQ(wc.GlobalErgTotal, total);
  }

  // With an extraction the text's own allowance joins the same budget.
  TCounterOptions x = o;
  x.UseRegex = true;
  x.RegexExpr = "\\w+";
  x.RegexBrackets = false;
  x.OnlyRegex = true;
  x.OnlyContaining = "(a+)+c$";
  const TCountResult r = wc.Count(input, x);
  EXPECT_FALSE(r.Counted);
  EXPECT_EQ(r.Message, "Only include items containing these characters: Search Stopped: Too Many Steps");
  EXPECT_LE(r.MatchSteps, TRegexBudget::BaseSteps +
                              TRegexBudget::StepsPerByte * (int64_t(input.size()) + itemBytes) + 1000);
  EXPECT_EQ(wc.CountAusgabe(o), table);
}

// Ordinary regular-expression filters give what they gave before, also when the count
// adds to the earlier result; the steps they took are reported.
TEST(WordCounterRegexTest, OrdinaryFiltersKeepTheirResults) {
  InitSprResProg();
  LoadLanguageStrings(0);
  TCounterOptions o;
  o.CountType = 0;
  o.ResetCounter = false;
  o.OnlyRegex = true;
  o.OnlyStartingWith = "^A";
  o.OnlyEndingWith = "S$";
  TWordCounter wc;
  TCountResult r = wc.Count("Alles Ast Bus alles", o);
  EXPECT_TRUE(r.Counted);
  EXPECT_GT(r.MatchSteps, 0);
  r = wc.Count("Atlas Bus", o);
  EXPECT_TRUE(r.Counted);
  std::map<std::string, int32_t> items;
  for (const auto& it : wc.GlobalErg->Items()) items[std::string(it.Str)] = it.Int;
  EXPECT_EQ(items, (std::map<std::string, int32_t>{{"ALLES", 2}, {"ATLAS", 1}}));
  EXPECT_EQ(wc.GlobalErgTotal, 4);  // the sum right after the merge: 2 kept, 2 new
}
}  // namespace

namespace {

// The display width of every line of Text as Python's Unicode database sees it (wide and
// full-width characters two columns, combining marks none), one line each.
std::string PythonLineWidths(const std::string& Text) {
  return PythonOutput("import sys, unicodedata as u\n"
                      "w = lambda c: 0 if u.combining(c) else 2 if u.east_asian_width(c) in 'WF' else 1\n"
                      "for l in sys.stdin.buffer.read().decode('utf-8').split('\\r\\n')[:-1]:\n"
                      "    print(sum(map(w, l)))\n",
                      {}, Text);
}

}  // namespace

// In Japanese the total row "合計" (two characters, four columns) lines up with the kana
// above it: every line of the table is equally wide on screen, for the counter's own
// table and for the table writer's.
TEST_F(WordCounterTest, WideCharactersLineUpByDisplayWidth) {
  REQUIRE_JUDGE("python3:unicodedata");
  LoadLanguageStrings(10);
  TWordCounter wc;
  TCounterOptions o;
  o.CountType = 1;
  o.DecimalSeparator = ".";
  wc.Count("ねこねこいぬＡｅ\xcc\x81", o);
  const std::string table = wc.CountAusgabe(o);
  TStrArray2D rows;
  wc.GlobalErgAsStrArray2D(o, rows);
  rows.push_back({SprResString(390), std::to_string(wc.GlobalErg->Sum()), ""});
  LoadLanguageStrings(0);
  EXPECT_NE(table.find("合計"), std::string::npos) << table;
  TStrArray widths;
  for (std::istringstream in(PythonLineWidths(table)); std::getline(in, widths.emplace_back());) {}
  widths.pop_back();
  ASSERT_GE(widths.size(), 6u) << table;
  for (const std::string& w : widths) EXPECT_EQ(w, widths[0]) << table;
  TDocTXT doc;
  doc.SetColumnAlignment(1, 1);
  doc.SetColumnAlignment(2, 1);
  doc.AddTable(rows);
  EXPECT_EQ(doc.AsText, table);
}
