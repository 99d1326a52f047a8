/*
 * Checks a random word creator from the bottom up: the texts that give frequencies and positions,
 * the table of cumulative frequencies with its weighted draw, the readability rules, the making of
 * one word and at last the whole Create command. The lower tests load a list with
 * CreateSilbenFrequencyArray and, where readability matters, rules with CreateGlobalLesbarRegeln
 * before they draw or call CreateWord; CreateWords takes the list and the options itself. Draws
 * come from one shared generator that is seeded before the tests, so what a test draws depends on
 * the tests run before it. Two tests near the end seed it again, to compare the command with a
 * plain reference loop and with recorded figures.
 */
#include "WordCreator.h"

#include "CpuTime.h"
#include "SprResGlobal.h"
#include "SprResProg.h"
#include "ZelBasic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The text that CreateWord leaves when a word cannot be made. It differs from the empty string,
// which is the proper result for length 0. The count constructor is needed because a literal
// holding just a NUL would convert to an empty string.
const std::string kNul(1, '\0');

// Builds the expected text of a message from its string table entries, with one blank line between
// them: {1017, 1097} gives the text of 1017, two CR LF pairs, then the text of 1097.
std::string Join(const std::vector<int32_t>& entries) {
  std::string s;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) s += "\r\n\r\n";
    s += CreatorMessageEntryText(entries[i]);
  }
  return s;
}

// Callers that count words append a CR LF to the output first, so that an empty last word still
// yields a line.
std::vector<std::string> Lines(const std::string& text) { return SplitMemoLines(text); }


// The messages read the UI string table in English; draws are seeded so that a
// failing run can be repeated.
class CreatorEnvironment : public ::testing::Environment {
 public:
  // GoogleTest runs this once before the tests, not before each of them. A test picked by a filter
  // therefore starts at the seed itself and sees other draws than it does in a full run.
  void SetUp() override {
    InitSprResProg();
    LoadLanguageStrings(0);
    RandomSeed(20261214);
  }
};
// Registered while the namespace-scope objects are initialized, hence before the tests are run.
// GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const kCreatorEnvironment =
    ::testing::AddGlobalTestEnvironment(new CreatorEnvironment);

}  // namespace

// ---------------------------------------------------------------------------
// Frequency parts and lines

TEST(WordCreatorSpec, IntegerForm) {
  struct Case { std::string Text; bool Ok; int32_t Value; };
  // $, x and 0x introduce hexadecimal, % binary and & octal, so &17 is 8 + 7 = 15. Hexadecimal may
  // fill the 32 bits and wrap, giving -1 for $FFFFFFFF, while decimal 2147483648 is refused as too
  // large for a signed value. The last two rows pin a length limit: 255 characters pass, 256 fail
  // although their value would be 1.
  const std::vector<Case> cases = {
      {"012", true, 12},          {"$1F", true, 31},         {"x12", true, 18},
      {"X12", true, 18},          {"0x12", true, 18},        {"0X1f", true, 31},
      {"%101", true, 5},          {"&17", true, 15},         {"\t12", true, 12},
      {"+7", true, 7},            {"-7", true, -7},          {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},                      {"2147483648", false, 0},
      {"$FFFFFFFF", true, -1},    {"$100000000", false, 0},  {"y12", false, 0},
      {"12b", false, 0},          {"#", false, 0},           {"", false, 0},
      {"$", false, 0},            {"%102", false, 0},        {"&8", false, 0},
      {std::string(255, '0'), true, 0},                      {std::string(255, '0') + "1", false, 0},
  };
  for (const auto& c : cases) {
    TFrequencySpec freqText;
    bool ok = ParseFrequencySpec(c.Text, freqText);
    // Texts that fail the plain integer test may still fit a marker form; none of these do.
    EXPECT_EQ(ok, c.Ok) << "[" << c.Text << "]";
    // The value is looked at only where parsing succeeded as expected, so a wrong verdict is not
    // reported a second time as a wrong number.
    if (ok && c.Ok) {
      EXPECT_EQ(freqText.Frequency, c.Value) << c.Text;
      EXPECT_EQ(freqText.PositionKind, spkAnywhere) << c.Text;
    }
  }
}

// B, E and M may stand anywhere in the text and are taken out before the number is read, so 1B20
// means 120 at the start of a word. L, R and P instead split the text into a frequency and a
// position parameter.
TEST(WordCreatorSpec, SevenForms) {
  struct Case { std::string Text; bool Ok; int32_t F, Kind, P; };
  // The plain integer reading comes first: $1E is hexadecimal 30 with no position, whereas 1E is
  // no plain integer and so means frequency 1 at the end. Repeated equal markers vanish together,
  // as in 12BB, but mixed ones such as 12BE leave a letter behind and fail. The parameter takes
  // the same number forms, hence $A gives 10. Markers are case-sensitive.
  const std::vector<Case> cases = {
      {"120", true, 120, spkAnywhere, 0},   {"120B", true, 120, spkStart, 0},
      {"B120", true, 120, spkStart, 0},     {"1B20", true, 120, spkStart, 0},
      {"120E", true, 120, spkEnd, 0},       {"120M", true, 120, spkMiddle, 0},
      {"120L2", true, 120, spkFirstN, 2},   {"120R2", true, 120, spkLastN, 2},
      {"120P2", true, 120, spkExact, 2},    {"120L\t2", true, 120, spkFirstN, 2},
      {"$1E", true, 30, spkAnywhere, 0},    {"1E", true, 1, spkEnd, 0},
      {"-5B", true, -5, spkStart, 0},       {"0P0", true, 0, spkExact, 0},
      {"12BB", true, 12, spkStart, 0},      {"12LR3", false, 0, 0, 0},
      {"12BE", false, 0, 0, 0},             {"120b", false, 0, 0, 0},
      {"12L", false, 0, 0, 0},              {"L2", false, 0, 0, 0},
      {"12P2P", false, 0, 0, 0},            {"12R$A", true, 12, spkLastN, 10},
  };
  for (const auto& c : cases) {
    TFrequencySpec freqText;
    ASSERT_EQ(ParseFrequencySpec(c.Text, freqText), c.Ok) << c.Text;
    // What the output record holds after a refused text is not tested, so callers must not count
    // on it.
    if (!c.Ok) continue;
    EXPECT_EQ(freqText.Frequency, c.F) << c.Text;
    EXPECT_EQ(freqText.PositionKind, c.Kind) << c.Text;
    EXPECT_EQ(freqText.PositionParam, c.P) << c.Text;
  }
}

TEST(WordCreatorSpec, LineSplitAndSkipRules) {
  struct Case { std::string Line; bool Ok; std::string Syllable; int32_t F; };
  // The line is cut at its first blank and the rest is kept untouched: "12  A " yields the
  // syllable " A " with both blanks. A leading blank therefore leaves an empty frequency text,
  // which is refused, and a line with nothing after the blank is no entry.
  const std::vector<Case> cases = {
      {"12 A", true, "A", 12},
      {"12 two words", true, "two words", 12},
      {"12  A ", true, " A ", 12},
      {"x12 A", true, "A", 18},
      {"12 ", false, "", 0},
      {"12", false, "", 0},
      {"y12 A", false, "", 0},
      {"12b A", false, "", 0},
      {"# A", false, "", 0},
      {" 12 A", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string syl;
    TFrequencySpec freqText;
    ASSERT_EQ(ParseSyllableListLine(c.Line, syl, freqText), c.Ok) << c.Line;
    if (!c.Ok) continue;
    EXPECT_EQ(syl, c.Syllable);
    EXPECT_EQ(freqText.Frequency, c.F);
  }
}

TEST(WordCreatorSpec, PositionRules) {
  // kind, param, len, allowed positions 1..len
  struct Case { int32_t Kind, P, Len; std::string Allowed; };
  // A word of one syllable has its start and its end at the same position, and a word of two has
  // no middle. Counts beyond the length cover the whole word, while zero or negative ones cover
  // nothing. The INT32_MIN and INT32_MAX rows guard the arithmetic: 3 minus INT32_MIN does not fit
  // into 32 bits. An unknown kind such as 99 allows no position.
  const std::vector<Case> cases = {
      {spkAnywhere, 0, 4, "1111"}, {spkStart, 0, 4, "1000"}, {spkEnd, 0, 4, "0001"},
      {spkMiddle, 0, 4, "0110"},   {spkMiddle, 0, 2, "00"},  {spkFirstN, 2, 4, "1100"},
      {spkFirstN, 9, 3, "111"},    {spkFirstN, 0, 3, "000"}, {spkLastN, 1, 4, "0001"},
      {spkLastN, 3, 4, "0111"},    {spkLastN, -2, 3, "000"}, {spkExact, 3, 4, "0010"},
      {spkExact, 5, 4, "0000"},    {spkStart, 0, 1, "1"},    {spkEnd, 0, 1, "1"},
      {spkLastN, INT32_MIN, 3, "000"}, {spkFirstN, INT32_MAX, 2, "11"}, {99, 0, 2, "00"},
  };
  for (const auto& c : cases) {
    std::string got;
    // Positions count from 1, so the first character of the pattern stands for the first syllable.
    for (int32_t pos = 1; pos <= c.Len; ++pos)
      got += SyllablePositionAllowed(c.Kind, c.P, pos, c.Len) ? '1' : '0';
    EXPECT_EQ(got, c.Allowed) << c.Kind << "/" << c.P << "/" << c.Len;
  }
}

// ---------------------------------------------------------------------------
// Syllable frequency array

TEST(WordCreatorSFA, BuildsEntriesInLineOrder) {
  TWordCreator wc;
  // LF, CR and CR LF are mixed on purpose, as each must end a line. Of the twelve lines seven
  // become entries; the one without a syllable, the one without a blank and those with a bad
  // frequency are dropped without shifting the order of the rest.
  wc.CreateSilbenFrequencyArray(
      "12 A\r\n12B A\n12L2 A\r12R1 A\r\n12P3 A\n12 \nnoblank\ny12 X\n12b X\n# X\n12 two words\n-3 N",
      false, "/nl");
  struct E { std::string S; int32_t F; int64_t Cum; int32_t K, P; };
  // Each cumulative value is the previous one plus the entry's own frequency. Six entries of 12
  // reach 72, and the negative frequency then lowers the sum to 69, so the sums need not rise. The
  // same syllable may appear several times with different positions.
  const std::vector<E> want = {
      {"A", 12, 12, spkAnywhere, 0}, {"A", 12, 24, spkStart, 0},  {"A", 12, 36, spkFirstN, 2},
      {"A", 12, 48, spkLastN, 1},    {"A", 12, 60, spkExact, 3},  {"two words", 12, 72, spkAnywhere, 0},
      {"N", -3, 69, spkAnywhere, 0},
  };
  ASSERT_EQ(wc.GlobalSFA.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& e = wc.GlobalSFA[i];
    EXPECT_EQ(e.Syllable, want[i].S) << i;
    EXPECT_EQ(e.Frequency, want[i].F) << i;
    EXPECT_EQ(e.CumulativeFrequency, want[i].Cum) << i;
    EXPECT_EQ(e.PositionKind, want[i].K) << i;
    EXPECT_EQ(e.PositionParam, want[i].P) << i;
    EXPECT_FALSE(e.Used);
  }
  // The total is the last cumulative sum, not the highest one: 69 here, although 72 was reached
  // before it.
  EXPECT_EQ(wc.GlobalSFATotal, 69);
}

TEST(WordCreatorSFA, LineBreakMarkerAndEmptyList) {
  TWordCreator wc;
  // Each marker inside a syllable becomes a CR LF, also one at its very end.
  wc.CreateSilbenFrequencyArray("5 one/nltwo/nl\n5 x", true, "/nl");
  ASSERT_EQ(wc.GlobalSFA.size(), 2u);
  EXPECT_EQ(wc.GlobalSFA[0].Syllable, "one\r\ntwo\r\n");
  // With the switch off the marker stays as ordinary text.
  wc.CreateSilbenFrequencyArray("5 one/nltwo", false, "/nl");
  EXPECT_EQ(wc.GlobalSFA[0].Syllable, "one/nltwo");
  // An empty marker replaces nothing, even with the switch on.
  wc.CreateSilbenFrequencyArray("5 one/nltwo", true, "");
  EXPECT_EQ(wc.GlobalSFA[0].Syllable, "one/nltwo");
  EXPECT_EQ(wc.GlobalSFATotal, 5);
  // An empty array leaves the total as it was.
  wc.CreateSilbenFrequencyArray("# nothing", false, "/nl");
  EXPECT_TRUE(wc.GlobalSFA.empty());
  EXPECT_EQ(wc.GlobalSFATotal, 5);
}

TEST(WordCreatorSFA, CumulativeFrequenciesDoNotWrap) {
  TWordCreator wc;
  wc.CreateSilbenFrequencyArray("2147483647 A\n2147483647 B\n2147483647 C", false, "");
  // The sum is 6442450941, beyond both signed and unsigned 32 bits, so the sums and the draw must
  // stay in 64 bits.
  EXPECT_EQ(wc.GlobalSFATotal, 3LL * 2147483647LL);
  EXPECT_EQ(wc.GetSyllablePositionFromGlobalSFA(3LL * 2147483647LL), 2);
  // One more than the first cumulative sum of 2147483647, so it falls to the second entry, index
  // 1.
  EXPECT_EQ(wc.GetSyllablePositionFromGlobalSFA(2147483648LL), 1);
  // Draws over a total above 32 bits still reach every entry evenly.
  int counts[3] = {0, 0, 0};
  const int draws = 30000;
  for (int i = 0; i < draws; ++i) {
    int32_t k = wc.FindSyllablePosInGlobalSFA(1, 1, false);
    // A failed draw returns -1, which must stop the test before it is used as an array index.
    ASSERT_GE(k, 0);
    counts[k]++;
  }
  double chi = 0;
  // Three equal frequencies share 30000 draws, so each entry is expected 10000 times. The squared
  // deviations are summed relative to that number.
  for (int c : counts) chi += (c - draws / 3.0) * (c - draws / 3.0) / (draws / 3.0);
  EXPECT_LT(chi, 18.42);  // 2 degrees of freedom, p = 0.0001
}

TEST(WordCreatorSFA, FrequencyCheckClassifiesLists) {
  struct Case { std::string Memo; int32_t Want; };
  // The answer is 0 when the lines that count begin with a frequency, 1 when no line counts, 2
  // when none has a frequency and 3 when both sorts occur. Blank lines and comments do not count.
  // Blanks around a line are forgiven here, though the real parser refuses a leading one, so a 0
  // does not promise a filled table. A number without a syllable is not a frequency line.
  const std::vector<Case> cases = {
      {"50B A\n50E B", 0}, {"50 A\nA", 3},   {"A\nB", 2},        {"", 1},
      {"# c\n\n  \n#x y", 1}, {"  50 A  ", 0}, {"50 A\n# B\n\n", 0}, {"abc def\nx", 2},
      {"50\n", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TWordCreator::CheckSyllableListForFrequencies(c.Memo), c.Want) << c.Memo;
}

TEST(WordCreatorSFA, ReadablePreCheck) {
  struct Case { std::string Memo; bool Want; };
  // The check needs syllables that can follow each other in turn. BA and AK offer a vowel and a
  // consonant both at the start and at the end, so they pass. A and E never offer a consonant, and
  // BAN, AK and ST never end in a vowel, so those lists fail.
  const std::vector<Case> cases = {
      {"5 BAN\n5 AK\n5 ST", false},  // every syllable ends in a consonant
      {"5 BA\n5 AK", true},
      {"5 BAN\n5 AK\n5 1", true},    // a digit sets all four flags
      {"5 BAN\n5 AK\n5 -", true},
      {"5 ba\n5 ak", true},          // lower case letters are classed by their capitals
      {"5 БА\n5 АК", true},
      {"5 A\n5 E", false},
  };
  for (const auto& c : cases) {
    // No rules are loaded into this creator: the pre-check sorts letters by itself and gives its
    // answer without the rule table.
    TWordCreator wc;
    wc.CreateSilbenFrequencyArray(c.Memo, false, "");
    EXPECT_EQ(wc.CheckSyllableListIfLesbar(), c.Want) << c.Memo;
  }
}

TEST(WordCreatorSFA, PositionCheck) {
  struct Case { std::string Memo; int32_t Len; bool Want; std::string Missing; };
  // A position is missing when no entry may stand there, and each missing one is written with a
  // blank after it, so start and end entries at length 4 give "2 3 ". P9 and P0 lie outside the
  // word and cover nothing. A length of zero or less has no positions and passes.
  const std::vector<Case> cases = {
      {"5B X\n5E Y", 4, false, "2 3 "},
      {"5B X", 1, true, ""},
      {"5E Y", 1, true, ""},
      {"5M Y", 1, false, "1 "},
      {"5B X\n5E Y\n5M Z", 5, true, ""},
      {"5L2 X\n5R2 Y", 5, false, "3 "},
      {"5P3 X\n5P9 Y\n5P0 Z", 4, false, "1 2 4 "},
      {"5B X", 0, true, ""},
      {"5B X", -3, true, ""},
      {"5 X", 10000, true, ""},
  };
  for (const auto& c : cases) {
    TWordCreator wc;
    wc.CreateSilbenFrequencyArray(c.Memo, false, "");
    // Filled with rubbish first, to prove that the call clears the text even when nothing is
    // missing.
    std::string missing = "junk";
    EXPECT_EQ(wc.CheckSyllableListForPositions(c.Len, missing), c.Want) << c.Memo;
    EXPECT_EQ(missing, c.Missing) << c.Memo;
  }
}

// Compares the index lookup with its definition: the first entry whose cumulative sum is at least
// r. Negative frequencies make the sums fall, so a plain binary search over them is not enough.
// Frequencies 5, -3 and 2 give the sums 5, 2 and 4, and r = 3 must yield index 0, not 2.
TEST(WordCreatorSFA, DrawIndexAgreesWithLinearScan) {
  std::mt19937 gen(42);
  for (int round = 0; round < 200; ++round) {
    TWordCreator wc;
    const int n = 1 + gen() % 20;
    for (int i = 0; i < n; ++i) {
      // Even rounds use 0 to 20, odd rounds -8 to 12. The cast to a signed type comes before the
      // subtraction, as unsigned arithmetic would turn a negative frequency into a huge one.
      int32_t f = static_cast<int32_t>(gen() % 21) - (round % 2 ? 8 : 0);
      wc.AddToSyllableList("s" + std::to_string(i), f, spkAnywhere, 0);
    }
    // The entries were added one by one rather than from a text, so the test sets the total from
    // the last sum itself.
    wc.GlobalSFATotal = wc.GlobalSFA.back().CumulativeFrequency;
    // The range runs past both ends on purpose: small or negative values must give the first entry
    // that reaches them, and values above the highest sum must give -1.
    for (int64_t r = -30; r <= 250; ++r) {
      int32_t want = -1;
      for (size_t i = 0; i < wc.GlobalSFA.size(); ++i)
        if (wc.GlobalSFA[i].CumulativeFrequency >= r) { want = static_cast<int32_t>(i); break; }
      ASSERT_EQ(wc.GetSyllablePositionFromGlobalSFA(r), want) << "round " << round << " r " << r;
    }
  }
}

TEST(WordCreatorSFA, ZeroFrequenciesAreNeverDrawn) {
  TWordCreator wc;
  // The sums are 0 and 5 and a draw starts at 1, so the first sum that reaches it is the second
  // one. An entry of frequency 0 adds nothing to the sum before it and is passed over.
  wc.CreateSilbenFrequencyArray("0 A\n5 B", false, "");
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(wc.FindSyllablePosInGlobalSFA(1, 1, false), 1);
  wc.CreateSilbenFrequencyArray("0 A\n0 B", false, "");
  EXPECT_EQ(wc.GlobalSFATotal, 0);
  // A total below 1 leaves nothing to draw from, and the call must return -1 instead of trying on.
  EXPECT_EQ(wc.FindSyllablePosInGlobalSFA(1, 1, false), -1);
}

// The draw follows the frequencies: chi-square goodness of fit, overall and for a
// position that only some entries may take.
TEST(WordCreatorSFA, DrawFollowsFrequenciesChiSquare) {
  TWordCreator wc;
  // The sums are 1, 3, 3, 6, 10, 20, 27 and 27. The zero entries at index 2 and 7 share the sum of
  // the entry before them, and as the first match wins they can never be drawn.
  wc.CreateSilbenFrequencyArray("1 a\n2 b\n0 z\n3 c\n4 d\n10 e\n7E f\n0 y", false, "");
  struct Check { int32_t Pos, Len; std::map<int32_t, double> Weights; double Critical; };
  // Critical values of chi-square at p = 0.0001 for 4 and 5 degrees of freedom.
  const std::vector<Check> checks = {
      {1, 3, {{0, 1}, {1, 2}, {3, 3}, {4, 4}, {5, 10}}, 23.51},
      {3, 3, {{0, 1}, {1, 2}, {3, 3}, {4, 4}, {5, 10}, {6, 7}}, 25.74},
  };
  for (const auto& c : checks) {
    const int draws = 60000;
    std::map<int32_t, int> counts;
    for (int i = 0; i < draws; ++i) counts[wc.FindSyllablePosInGlobalSFA(c.Pos, c.Len, false)]++;
    double total = 0;
    for (auto& [k, w] : c.Weights) total += w;
    double chi = 0;
    for (auto& [k, w] : c.Weights) {
      double expected = draws * w / total;
      // Indexing adds a missing key to the map, but just for the keys with a weight. The count
      // checks below ask for other keys, so they still tell whether such an entry was really
      // drawn.
      double d = counts[k] - expected;
      chi += d * d / expected;
    }
    EXPECT_LT(chi, c.Critical) << "position " << c.Pos;
    EXPECT_EQ(counts.count(2), 0u) << "frequency 0 drawn";
    EXPECT_EQ(counts.count(7), 0u) << "frequency 0 drawn";
    EXPECT_EQ(counts.count(-1), 0u);
    if (c.Pos != c.Len) {
      EXPECT_EQ(counts.count(6), 0u) << "end entry drawn inside the word";
    }
  }
}

// ---------------------------------------------------------------------------
// Readability rules

TEST(WordCreatorRules, TableFromRuleText) {
  TWordCreator wc;
  // CR LF, LF and CR all end a line, also mixed in one text.
  wc.CreateGlobalLesbarRegeln("A|E>B|C|D\r\n# comment\r\nA>X\n>B\rA | E > B| C\nno rule\nK>");
  const auto& t = wc.GlobalLesbarRegeln;
  ASSERT_EQ(t.Count(), 6);
  EXPECT_EQ(t.Entries[0].Key, "A");
  ASSERT_EQ(t.ValueCount(0), 4);
  EXPECT_EQ(t.GetValue(0, 3), "X");
  EXPECT_EQ(t.Entries[1].Key, "E");
  EXPECT_EQ(t.ValueCount(1), 3);
  // A line that starts with > is kept under the empty key, which every word ends with.
  EXPECT_EQ(t.Entries[2].Key, "");
  EXPECT_EQ(t.Entries[3].Key, "A ");
  EXPECT_EQ(t.Entries[4].Key, " E");
  ASSERT_EQ(t.ValueCount(3), 2);
  EXPECT_EQ(t.GetValue(3, 0), "B");
  EXPECT_EQ(t.GetValue(3, 1), " C");
  // Nothing after > still makes one item, the empty one, rather than a key without items.
  EXPECT_EQ(t.Entries[5].Key, "K");
  ASSERT_EQ(t.ValueCount(5), 1);
  EXPECT_EQ(t.GetValue(5, 0), "");
}

TEST(WordCreatorRules, ReadabilityCheckCases) {
  struct Case { std::string Rules; std::string Word, Cand; bool Allow, Want; };
  const std::string def = DefaultReadabilityRules();
  // Keys are compared with the end of the word and items with the start of the candidate. With
  // Allow off, a matching item is required, except at the first position, where everything passes.
  // With Allow on, the refusals in this table are those where a key ends the word and another key
  // begins the candidate: after BA the default rules refuse AN but let 1A through. The empty key
  // does not restrict anything in that mode, as the second Cx row shows.
  const std::vector<Case> cases = {
      {"A|E>B|C|D", "XA", "BA", true, true},
      {"A|E>B|C|D", "XA", "CO", false, true},
      {"A|E>B|C|D", "XA", "EL", true, false},
      {"A|E>B|C|D", "XA", "EL", false, false},
      {"A|E>B|C|D", "XO", "EL", true, true},   // no key ends the word
      {"A|E>B|C|D", "XO", "EL", false, false},
      {"A|E>B|C|D", "", "EL", false, true},    // first position
      {"A | E > B| C", "XA", "BA", true, true},  // "A " does not end XA, "A"+"E" are no keys
      {"A | E > B| C", "XA ", "BA", false, true},
      {"A | E > B| C", "XA ", "CA", false, false},
      {"A | E > B| C", "XA ", " CA", false, true},
      {"A | E > B| C", "X E", "B", false, true},
      {"A>B\nA>C", "A", "C", false, true},
      {">B", "whatever", "Bx", false, true},
      {">B", "whatever", "Cx", false, false},
      {">B", "whatever", "Cx", true, true},
      {"", "BA", "A", false, false},
      {"", "BA", "A", true, true},
      {def, "BA", "NA", true, true},
      {def, "BA", "AN", true, false},
      {def, "BA", "1A", true, true},
      {def, "B1", "AN", true, true},
      {def, "BA", "an", true, true},
      {def, "ba", "an", true, true},
      {def, "BA", "ßa", true, true},
      {def, "Bß", "ßa", true, false},   // ß is a key and an item of the consonants
      {def, "ba", "an", false, false},
      {def, "BА", "ПА", true, true},   // Cyrillic А then П
  };
  for (const auto& c : cases) {
    TWordCreator wc;
    wc.CreateGlobalLesbarRegeln(c.Rules);
    EXPECT_EQ(wc.ReadabilityCheck(c.Word, c.Cand, c.Allow), c.Want)
        << c.Rules.substr(0, 20) << " | " << c.Word << " + " << c.Cand << " allow " << c.Allow;
  }
}

TEST(WordCreatorRules, DefaultRuleText) {
  TWordCreator wc;
  wc.CreateGlobalLesbarRegeln(DefaultReadabilityRules());
  const auto& t = wc.GlobalLesbarRegeln;
  // 76 vowels (Ä, Ö, Ü twice) and 108 consonants: 73 + 108 distinct keys.
  EXPECT_EQ(t.Count(), 73 + 108);
  EXPECT_EQ(t.Entries[0].Key, "A");
  EXPECT_EQ(t.ValueCount(0), 108);
  // A key named twice on one line takes the items twice, hence 2 * 108 = 216. Nothing removes
  // duplicates.
  EXPECT_EQ(t.ValueCount(t.IndexOfKey("Ä")), 216);  // named twice in the vowel list
  // The items likewise keep the three vowels that are named twice, so B holds 76 items although
  // there are just 73 different vowels.
  EXPECT_EQ(t.ValueCount(t.IndexOfKey("B")), 76);
  EXPECT_EQ(t.IndexOfKey(""), -1);
}

// ---------------------------------------------------------------------------
// Word assembly

TEST(WordCreatorWord, EdgeCases) {
  TWordCreator wc;
  // The rules stay in force while the syllable list is replaced several times below; loading a
  // list does not reset them.
  wc.CreateGlobalLesbarRegeln(DefaultReadabilityRules());
  std::string w;

  // Length 1 with readability: the first syllable is never tested.
  wc.CreateSilbenFrequencyArray("5 A\n5 E", false, "");
  // The words are random, so one call proves little; the loop makes it very likely that both
  // syllables come up.
  for (int i = 0; i < 50; ++i) {
    wc.CreateWord(1, true, false, false, w);
    ASSERT_TRUE(w == "A" || w == "E") << w;
  }
  // Length 0 or less: the empty word.
  wc.CreateWord(0, true, true, false, w);
  EXPECT_EQ(w, "");
  wc.CreateWord(-3, false, true, false, w);
  EXPECT_EQ(w, "");

  // Once per word: three entries, length 3 uses each once, length 4 fails.
  wc.CreateSilbenFrequencyArray("5 x\n5 y\n5 z", false, "");
  for (int i = 0; i < 50; ++i) {
    wc.CreateWord(3, false, true, true, w);
    std::string sorted = w;
    // The order of the syllables is free, so sorting turns each of the six possible words into the
    // same text.
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, "xyz");
  }
  // After three syllables every entry is marked as used, so the fourth position fails and the
  // whole word is given up, not cut short. The marks are cleared for each word, else the loop
  // above could not have made fifty of them.
  wc.CreateWord(4, false, true, true, w);
  EXPECT_EQ(w, kNul);
  // Without the rule, repeats are fine.
  wc.CreateWord(4, false, true, false, w);
  EXPECT_EQ(w.size(), 4u);

  // Start and end entries: the middle of a three-syllable word cannot be filled.
  wc.CreateSilbenFrequencyArray("5B A\n5E B", false, "");
  wc.CreateWord(3, false, true, false, w);
  EXPECT_EQ(w, kNul);
  for (int i = 0; i < 20; ++i) {
    wc.CreateWord(2, false, true, false, w);
    ASSERT_EQ(w, "AB");
  }

  // Vowels only with the default rules: every word of two syllables fails.
  wc.CreateSilbenFrequencyArray("5 A\n5 E\n5 I", false, "");
  wc.CreateWord(2, true, true, false, w);
  EXPECT_EQ(w, kNul);
  // Lower-case syllables are not restricted when allow-if-no-rule is on ...
  wc.CreateSilbenFrequencyArray("5 a\n5 e\n5 i", false, "");
  for (int i = 0; i < 20; ++i) {
    wc.CreateWord(4, true, true, false, w);
    ASSERT_EQ(w.size(), 4u);
  }
  // ... and all fail after the first syllable when it is off.
  wc.CreateWord(2, true, false, false, w);
  EXPECT_EQ(w, kNul);
  // The same list and settings succeed at length 1, because the rules are first asked when there
  // is a syllable to follow.
  wc.CreateWord(1, true, false, false, w);
  EXPECT_EQ(w.size(), 1u);
}

TEST(WordCreatorWord, ReadableWordsAlternate) {
  TWordCreator wc;
  wc.CreateGlobalLesbarRegeln(DefaultReadabilityRules());
  // One byte per syllable, so the byte length of the word equals its number of syllables and each
  // byte can be judged alone.
  wc.CreateSilbenFrequencyArray("5 A\n5 E\n5 B\n5 K\n1 T", false, "");
  std::string w;
  for (int i = 0; i < 200; ++i) {
    wc.CreateWord(6, true, false, false, w);
    ASSERT_EQ(w.size(), 6u);
    for (size_t k = 1; k < w.size(); ++k) {
      // A and E are the vowels of this list. With Allow off, neighbours must come from different
      // classes, whichever class the word begins with.
      bool v0 = std::string("AE").find(w[k - 1]) != std::string::npos;
      bool v1 = std::string("AE").find(w[k]) != std::string::npos;
      ASSERT_NE(v0, v1) << w;
    }
  }
}

// Configurations in which a position can never be filled end at once.
TEST(WordCreatorWord, ImpossibleConfigurationsFailFast) {
  struct Case { std::string List, Rules; int32_t Len; bool Readable, Allow, Once; };
  // Each row blocks a position for good in another way: by the once-per-word rule, by position, by
  // a frequency of 0, by the rules or by the total. In the last row the sums are -5, -2 and 0, so
  // the total of 0 permits no draw at all, even though B by itself has a positive frequency.
  const std::vector<Case> cases = {
      {"5 x\n5 y\n5 z", "", 4, false, true, true},            // once per word, too few
      {"5B A\n5E B", "", 3, false, true, false},              // middle uncovered
      {"5B A\n0 C\n5E B", "", 3, false, true, false},         // only a zero entry fits
      {"5 A\n5 E\n5 I", DefaultReadabilityRules(), 2, true, true, false},  // rules admit none
      {"5 a\n5 b", DefaultReadabilityRules(), 3, true, false, false},      // no rule, not allowed
      {"9 BA\n1 BE\n5 A", "A>Q", 2, true, false, true},       // fitting entries used up
      {"-5 A\n3 B\n2E C", "", 2, false, true, false},         // B has no share: total 0 after A
  };
  for (const auto& c : cases) {
    std::string w;
    // Gives up about as soon as a fitting word is made, instead of drawing up to the bound
    // of attempts: weighed against a creator made from scratch with the same rules that makes
    // a word of the same length from a list that fits, as preparing the rules is part of
    // both. Each runs often enough that the fitting words cost some tens of milliseconds:
    // drawing to the bound would take far more, and the milliseconds that a busy machine
    // may charge to any measure decide nothing.
    const auto impossible = [&](int Runs) {
      for (int run = 0; run < Runs; ++run) {
        TWordCreator wc;
        wc.CreateSilbenFrequencyArray(c.List, false, "");
        wc.CreateGlobalLesbarRegeln(c.Rules);
        wc.CreateWord(c.Len, c.Readable, c.Allow, c.Once, w);
      }
    };
    const auto fitting = [&](int Runs) {
      for (int run = 0; run < Runs; ++run) {
        TWordCreator fit;
        fit.CreateSilbenFrequencyArray("5 x\n5 y\n5 z", false, "");
        fit.CreateGlobalLesbarRegeln(c.Rules);
        std::string fits;
        // Allow is on and once-per-word off, whatever the case asks for, so that this list can
        // always fill the length. Otherwise the yardstick could itself fail and say nothing about
        // the cost of a normal word.
        fit.CreateWord(c.Len, c.Readable, true, false, fits);
        EXPECT_EQ(fits.size(), size_t(c.Len));
      }
    };
    // Multiplies the runs by four until the fitting words take at least 0.03 seconds of CPU time.
    // The bound of a million ends the growth on a machine or clock that never shows that much.
    int runs = 50;
    while (runs < 1000000 && CpuSecondsOf([&] { fitting(runs); }) < 0.03) runs *= 4;
    EXPECT_TRUE(CpuWithin(20, [&] { impossible(runs); }, [&] { fitting(runs); })) << c.List << ", " << runs << " runs";
    // The lambda writes the word through its captured reference, so this check has to come after
    // the timing call.
    EXPECT_EQ(w, kNul) << c.List;
  }
}

// A position with a rare but possible fit keeps drawing as long as the bound allows.
TEST(WordCreatorWord, RareFitsAreStillFound) {
  TWordCreator wc;
  // At the second position just the entry of frequency 1 fits, out of a total of 1001, so about a
  // thousand draws are needed on average. Giving up early must rest on proof that nothing fits,
  // not on a number of misses.
  wc.CreateSilbenFrequencyArray("1000B A\n1E B", false, "");
  std::string w;
  wc.CreateWord(2, false, true, false, w);
  EXPECT_EQ(w, "AB");
  wc.CreateGlobalLesbarRegeln("A>X");
  // Here Y may stand at the end but the rule for A refuses it, so the draw is repeated until X
  // comes up, about once in 2006 draws. Both reasons for refusal must leave the search going.
  wc.CreateSilbenFrequencyArray("5B A\n2000E Y\n1E X", false, "");
  wc.CreateWord(2, true, false, false, w);
  EXPECT_EQ(w, "AX");
}

// ---------------------------------------------------------------------------
// The Create command

namespace {

// Six entries of equal weight, written with leading zeros, which are read as decimal 100. The list
// passes the checks with the default options, so a case that uses it fails for its own reason.
const std::string kList = "0100 BA\n0100 KO\n0100 A\n0100 E\n0100 N\n0100 T";

struct ChainCase {
  std::string Name;
  std::string List, Length, Number;
  TCreatorOptions Options;
  std::vector<std::vector<int32_t>> Messages;  // entries of each message, in order
  // Runs parallel to Messages. An error ends the command, so it can only be the last one; a notice
  // lets the command go on.
  std::vector<bool> Errors;
};

}  // namespace

TEST(WordCreatorCommand, MessageChains) {
  TCreatorOptions plain;
  TCreatorOptions vowelsOnly;
  // The rows "array empty" pass the check for frequencies, which forgives the leading blank, and
  // then yield no entry. "run absurd" asks for 10000 * 20000 = 200 million syllables and is
  // refused as a bad number, though length 10000 is accepted in "run at the bounds". "impossible"
  // covers each position, but the default rules let no A follow BA, so it fails only while the
  // word is made.
  const std::vector<ChainCase> cases = {
      {"length abc", kList, "abc", "5", plain, {{1015}}, {true}},
      {"length 3-", kList, "3-", "5", plain, {{1015}}, {true}},
      {"length -", kList, "-", "5", plain, {{1015}}, {true}},
      {"length empty", kList, "", "5", plain, {{1015}}, {true}},
      {"length absurd", kList, "100000", "5", plain, {{1015}}, {true}},
      {"range absurd", kList, "1-2000000000", "5", plain, {{1015}}, {true}},
      {"number x", kList, "3", "x", plain, {{1014}}, {true}},
      {"number absurd", kList, "3", "2000000000", plain, {{1014}}, {true}},
      {"run absurd", kList, "10000", "20000", plain, {{1014}}, {true}},
      {"run at the bounds", kList, "2-10000", "0", plain, {}, {}},
      {"comments only", "# a\n\n# b", "3", "5", plain, {{1017, 1097}}, {true}},
      {"no frequencies", "A\nB", "3", "5", plain, {{1010, 1012, 1013, 1097}}, {true}},
      {"mixed", kList + "\nQ", "3", "5", plain, {{1011, 1012, 1013, 1097}}, {false}},
      {"only unusable", "12b A\ny2 B\n3", "3", "5", plain, {{1010, 1012, 1013, 1097}}, {true}},
      {"array empty", " 12 A", "3", "5", plain, {{1017, 1097}}, {true}},
      {"array empty after notice", " 12 A\nQ", "3", "5", plain, {{1011, 1012, 1013, 1097}, {1017, 1097}},
       {false, true}},
      {"not readable", "5 A\n5 E", "3", "5", plain, {{1007, 1097}}, {true}},
      {"positions", "5B BA\n5E AN", "4", "5", plain, {{1009, 1097}}, {true}},
      {"impossible", "5B BA\n5E AN\n5M A", "3", "5", plain, {{1008, 1097}}, {true}},
      {"fine", kList, "3-6", "5", plain, {}, {}},
  };
  for (const auto& c : cases) {
    TWordCreator wc;
    auto res = wc.CreateWords(c.List, "old", c.Length, c.Number, c.Options);
    ASSERT_EQ(res.Messages.size(), c.Messages.size()) << c.Name;
    for (size_t i = 0; i < c.Messages.size(); ++i) {
      EXPECT_EQ(res.Messages[i].Entries, c.Messages[i]) << c.Name;
      EXPECT_EQ(res.Messages[i].IsError, c.Errors[i]) << c.Name;
      EXPECT_EQ(res.Messages[i].CaptionEntry, c.Errors[i] ? 8 : 1) << c.Name;
      // Entry 1009 is followed by the missing positions in the message text, so joining the
      // entries alone would not match it. The next test checks that text in full.
      if (c.Messages[i].front() != 1009) {
        EXPECT_EQ(res.Messages[i].Text, Join(c.Messages[i])) << c.Name;
      }
    }
    const bool stopped = !c.Messages.empty() && c.Errors.back();
    EXPECT_EQ(res.Completed, !stopped) << c.Name;
    // A check that stops the command leaves the old output alone. Entry 1008 is excepted because
    // it arises while words are being made, when some may already have been written.
    if (stopped && c.Messages.back().front() != 1008) {
      EXPECT_EQ(res.OutputText, "old") << c.Name;
    }
  }
}

TEST(WordCreatorCommand, MissingPositionsFollowTheLabel) {
  TWordCreator wc;
  // The positions are checked for the longest word of the range. At length 2 the start and end
  // entries would be enough, but length 5 leaves 2, 3 and 4 open. The text keeps the blank after
  // the last position.
  auto res = wc.CreateWords("5B BA\n5E AN", "", "2-5", "3", TCreatorOptions());
  ASSERT_EQ(res.Messages.size(), 1u);
  EXPECT_EQ(res.Messages[0].Text,
            CreatorMessageEntryText(1009) + "2 3 4 \r\n\r\n" + CreatorMessageEntryText(1097));
  // A reversed range is checked for its larger end as well.
  res = wc.CreateWords("5B BA\n5E AN", "", "5-2", "3", TCreatorOptions());
  ASSERT_EQ(res.Messages.size(), 1u);
  EXPECT_EQ(res.Messages[0].Entries, (std::vector<int32_t>{1009, 1097}));
}

TEST(WordCreatorCommand, ClearBeforeChecks) {
  TWordCreator wc;
  TCreatorOptions o;
  // Clearing happens before the input is checked, so the old text is lost even though the bad
  // number then stops the command.
  o.ClearListBeforeCreation = true;
  auto res = wc.CreateWords(kList, "old", "3", "x", o);
  EXPECT_EQ(res.OutputText, "");
  ASSERT_EQ(res.Messages.size(), 1u);
  EXPECT_EQ(res.Messages[0].Entries, std::vector<int32_t>{1014});
}

TEST(WordCreatorCommand, LengthsAndNumbers) {
  TWordCreator wc;
  TCreatorOptions o;
  o.ReadableWords = false;
  const std::string list = "1 a\n1 b\n1 c";
  struct Case { std::string Length, Number; int MinLen, MaxLen; int Words; };
  // A reversed range such as 6-3 is used as 3 to 6, and blanks around the dash are ignored. -3
  // does not mean an error but words of length 0. Both fields take the other number forms: %11
  // asks for three words. A number of zero or less succeeds with no words.
  const std::vector<Case> cases = {
      {"3", "5", 3, 3, 5},   {"2-5", "40", 2, 5, 40}, {"3 - 5", "30", 3, 5, 30},
      {"6-3", "30", 3, 6, 30}, {"0-0", "2", 0, 0, 2}, {"$2", "%11", 2, 2, 3},
      {"-3", "4", 0, 0, 4},  {"3", "0", 0, 0, 0},     {"3", "-4", 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto res = wc.CreateWords(list, "", c.Length, c.Number, o);
    ASSERT_TRUE(res.Completed) << c.Length;
    ASSERT_TRUE(res.Messages.empty()) << c.Length;
    EXPECT_EQ(res.WordsCreated, c.Words);
    if (c.Words == 0) {
      EXPECT_EQ(res.OutputText, "");
      continue;
    }
    // Empty words make empty lines.
    auto lines = Lines(res.OutputText + "\r\n");
    EXPECT_EQ(static_cast<int>(lines.size()), c.Words) << c.Length;
    // Collects the lengths that occur, to show that both ends and everything between them are
    // drawn. With 40 words over four lengths an even draw would miss one of them about 4 times in
    // 100000.
    std::set<int> seen;
    for (const auto& l : lines) {
      ASSERT_GE(static_cast<int>(l.size()), c.MinLen) << c.Length;
      ASSERT_LE(static_cast<int>(l.size()), c.MaxLen) << c.Length;
      seen.insert(static_cast<int>(l.size()));
    }
    if (c.MinLen > 0) {
      EXPECT_EQ(static_cast<int>(seen.size()), c.MaxLen - c.MinLen + 1) << c.Length;
    }
  }
}

TEST(WordCreatorCommand, NumberZeroStillSeparatesRuns) {
  TWordCreator wc;
  TCreatorOptions o;
  o.InsertLineBreakBetweenCreations = true;
  auto res = wc.CreateWords(kList, "X", "3", "0", o);
  EXPECT_TRUE(res.Completed);
  // The separating line break is added to text that is there already, even when no word follows.
  // An empty output stays empty, so a first run never begins with a blank line.
  EXPECT_EQ(res.OutputText, "X\r\n");
  res = wc.CreateWords(kList, "", "3", "0", o);
  EXPECT_EQ(res.OutputText, "");
}

TEST(WordCreatorCommand, OutputLayout) {
  // One syllable per entry and one entry: the words are predictable.
  struct Case { std::string Name, Before; bool Beside, LineBreak; std::string Sep, After; };
  // Side by side, the separator also joins the old text to the first word, unless that text ends
  // in a line break; then another line break is added instead. A separated run puts one more CR LF
  // between old and new text. No layout leaves a separator after the last word.
  const std::vector<Case> cases = {
      {"lines into empty", "", false, false, " ", "A\r\nA\r\nA"},
      {"lines after text", "X", false, false, " ", "X\r\nA\r\nA\r\nA"},
      {"lines, separated run", "X", false, true, " ", "X\r\n\r\nA\r\nA\r\nA"},
      {"beside into empty", "", true, false, " ", "A A A"},
      {"beside continues the line", "X", true, false, " ", "X A A A"},
      {"beside, separated run", "X", true, true, " ", "X\r\n\r\nA A A"},
      {"beside after a line break", "X\r\n", true, false, "-", "X\r\n\r\nA-A-A"},
      {"beside, own separator", "X", true, false, ", ", "X, A, A, A"},
  };
  for (const auto& c : cases) {
    TWordCreator wc;
    TCreatorOptions o;
    o.WordsBeside = c.Beside;
    o.InsertLineBreakBetweenCreations = c.LineBreak;
    o.WordsBesideBetweenChar = c.Sep;
    o.ReadableWords = false;
    auto res = wc.CreateWords("5 A", c.Before, "1", "3", o);
    ASSERT_TRUE(res.Completed) << c.Name;
    EXPECT_EQ(res.OutputText, c.After) << c.Name;
    // The caret is placed at the end of the text, counted in bytes.
    EXPECT_EQ(res.CaretPosition, static_cast<int64_t>(c.After.size())) << c.Name;
  }
}

TEST(WordCreatorCommand, FailedRunKeepsWrittenLines) {
  // Length 1-2 with start/end entries: a one-syllable word is fine ("B"), two syllables
  // too, three never happen; use once-per-word with one entry to fail the second position.
  TWordCreator wc;
  TCreatorOptions o;
  o.ReadableWords = false;
  o.SyllableOncePerWord = true;
  // With one entry, a word of two syllables cannot be made under once-per-word. Lengths 1 and 2
  // are drawn at random, so among 200 words the first length of 2 comes practically for certain
  // and ends the run.
  auto res = wc.CreateWords("5 A", "X", "1-2", "200", o);
  ASSERT_FALSE(res.Completed);
  ASSERT_EQ(res.Messages.size(), 1u);
  EXPECT_EQ(res.Messages[0].Entries, (std::vector<int32_t>{1008, 1097}));
  // Words finished before the failure stay in the output, while the failed one leaves no trace, in
  // particular no NUL line.
  for (const auto& l : Lines(res.OutputText)) EXPECT_TRUE(l == "X" || l == "A") << l;
  // A failed run gives no caret position.
  EXPECT_EQ(res.CaretPosition, -1);
  // Side by side, the collected line is dropped.
  o.WordsBeside = true;
  res = wc.CreateWords("5 A", "X", "1-2", "200", o);
  EXPECT_FALSE(res.Completed);
  EXPECT_EQ(res.OutputText, "X");
}

TEST(WordCreatorCommand, WritingModes) {
  struct Case { int32_t Mode; std::string List, Want; };
  // Mode 0 and the unknown mode 7 leave the case alone, 1 gives capitals, 4 small letters, and 3 a
  // capital at the start and after a hyphen. Capital ß is the single letter U+1E9E, not SS. The
  // escape takes exactly four hexadecimal digits, so the last E of that literal is an ordinary
  // letter.
  const std::vector<Case> cases = {
      {0, "5 mIsTeR", "mIsTeR"}, {1, "5 mIsTeR", "MISTER"}, {3, "5 mIsTeR", "Mister"},
      {4, "5 mIsTeR", "mister"}, {3, "5 aB-cD", "Ab-Cd"},   {7, "5 mIsTeR", "mIsTeR"},
      {1, "5 straße", "STRA\u1E9EE"}, {4, "5 ПРИВЕТ", "привет"},
  };
  for (const auto& c : cases) {
    TWordCreator wc;
    TCreatorOptions o;
    o.ReadableWords = false;
    o.Writing = c.Mode;
    auto res = wc.CreateWords(c.List, "", "1", "1", o);
    EXPECT_EQ(res.OutputText, c.Want) << c.Mode;
  }
  // Random case keeps the letters and mixes their case.
  TWordCreator wc;
  TCreatorOptions o;
  o.ReadableWords = false;
  o.Writing = 2;
  auto res = wc.CreateWords("5 abcdefghijklmnopqrstuvwxyz", "", "1", "20", o);
  bool upper = false, lower = false;
  for (const auto& l : Lines(res.OutputText)) {
    for (size_t i = 0; i < l.size(); ++i) {
      // Each letter must still be in its place of the alphabet once its case is ignored. The cast
      // is needed because these character functions are undefined for negative values.
      ASSERT_EQ(std::tolower(static_cast<unsigned char>(l[i])), 'a' + static_cast<int>(i));
      (std::isupper(static_cast<unsigned char>(l[i])) ? upper : lower) = true;
    }
  }
  EXPECT_TRUE(upper && lower);
}

TEST(WordCreatorCommand, LineBreakMarkerInWords) {
  TWordCreator wc;
  TCreatorOptions o;
  o.ReadableWords = false;
  o.UseLineBreakChar = true;
  // The marker is not set here, so the default /nl of the options is the one replaced.
  auto res = wc.CreateWords("5 one/nltwo", "", "1", "1", o);
  EXPECT_EQ(res.OutputText, "one\r\ntwo");
}

// ---------------------------------------------------------------------------
// Same random sequence, same words: the Create command against a plain rendering of
// the draw (linear scan), the readability loop and the word loop.

namespace {

struct RefOutcome {
  // Set when the loop runs out of attempts. The command may prove at once that nothing fits, or go
  // on drawing for longer, so the two results cannot be compared.
  bool Skipped = false;  // a bound would have been reached: not comparable cheaply
  bool Failed = false;
  std::vector<std::string> Words;
};

// Makes the words in the plainest way and takes random numbers in the order the command must keep:
// one for the length of each word, then one for each attempt at a syllable, refused or not. One
// draw more or less would shift everything after it. It changes the Used marks of the creator
// passed in.
RefOutcome ReferenceRun(TWordCreator& plain, int32_t lo, int32_t hi, int32_t number,
                        bool readable, bool allow, bool once) {
  RefOutcome out;
  auto& sfa = plain.GlobalSFA;
  const int64_t total = plain.GlobalSFATotal;
  const int budget = 5000;
  auto draw = [&](int32_t pos, int32_t len, bool& skip) -> int32_t {
    // Leaves without using a random number and without setting skip, so the caller sees a real
    // failure.
    if (total < 1) return -1;
    for (int attempt = 0; attempt < budget; ++attempt) {
      // Shifts the draw to the range 1 to total, so that an entry whose sum is 0 can never match.
      int64_t r = 1 + RandomInt64(total);
      int32_t i = -1;
      for (size_t k = 0; k < sfa.size(); ++k)
        if (sfa[k].CumulativeFrequency >= r) { i = static_cast<int32_t>(k); break; }
      if (i < 0) continue;
      if (once && sfa[i].Used) continue;
      if (SyllablePositionAllowed(sfa[i].PositionKind, sfa[i].PositionParam, pos, len)) return i;
    }
    skip = true;
    return -1;
  };
  for (int32_t n = 0; n < number; ++n) {
    int32_t len = lo;
    // A range of one length still costs a draw, except for 0 to 0. The 64-bit cast keeps the width
    // of the range from overflowing.
    if (lo != 0 || hi != 0) len = lo + static_cast<int32_t>(RandomInt64(int64_t(hi) - lo + 1));
    std::string word;
    if (once)
      for (auto& e : sfa) e.Used = false;
    for (int32_t pos = 1; pos <= len; ++pos) {
      bool skip = false;
      int32_t i = -1;
      int tests = 0;
      for (;;) {
        i = draw(pos, len, skip);
        if (skip) { out.Skipped = true; return out; }
        if (i < 0) break;
        // The first syllable is taken untested; later ones are asked about when readability is on,
        // and a refusal leads to a new draw for the same position.
        if (!readable || word.empty()) break;
        if (tests >= budget) { out.Skipped = true; return out; }
        ++tests;
        if (plain.ReadabilityCheck(word, sfa[i].Syllable, allow)) break;
      }
      // Since running out of attempts has left as skipped above, this point is reached only with a
      // total below 1.
      if (i < 0) { out.Failed = true; return out; }
      word += sfa[i].Syllable;
      // Marked in any case, but the marks are read and cleared just under once-per-word.
      sfa[i].Used = true;
    }
    out.Words.push_back(word);
  }
  return out;
}

}  // namespace

TEST(WordCreatorCommand, SameSequenceSameWordsAsPlainAlgorithm) {
  // A generator of its own chooses the configurations, so that building them never touches the
  // shared one whose sequence is compared.
  std::mt19937 gen(7);
  const std::vector<std::string> syllables = {"A", "E", "B", "K", "a", "1", "ß", "Ä", "AB",
                                              "BA", "KE", "EK", "ÄB", "x y", "BAK", "-"};
  const std::vector<std::string> ruleKeys = {"A", "E", "B", "K", "BA", "AK", "", "ß", "a", "Ä"};
  // The empty text is repeated so that about four entries in eleven may stand anywhere; with fewer
  // of them most words could not be made.
  const std::vector<std::string> specs = {"", "", "", "", "B", "E", "M", "L2", "R2", "P2", "P1"};
  int compared = 0, failures = 0;
  for (int round = 0; round < 400; ++round) {
    std::string list;
    const int n = 2 + gen() % 10;
    for (int i = 0; i < n; ++i) {
      int f = static_cast<int>(gen() % 12) - (gen() % 6 == 0 ? 4 : 0);
      std::string freqText = specs[gen() % specs.size()];
      std::string line = std::to_string(f) + freqText;
      list += line + " " + syllables[gen() % syllables.size()] + "\n";
    }
    std::string rules;
    if (round % 3 == 0) {
      rules = DefaultReadabilityRules();
    } else {
      const int lines = gen() % 5;
      for (int l = 0; l < lines; ++l) {
        std::string keys, items;
        // The limit is drawn anew on each pass, so a line gets one to three keys, with three the
        // rarest. The items below are chosen the same way.
        for (int k = 0; k < 1 + static_cast<int>(gen() % 3); ++k)
          keys += (k ? "|" : "") + ruleKeys[gen() % ruleKeys.size()];
        for (int k = 0; k < 1 + static_cast<int>(gen() % 3); ++k)
          items += (k ? "|" : "") + ruleKeys[gen() % ruleKeys.size()];
        rules += keys + ">" + items + "\r\n";
      }
    }
    TCreatorOptions o;
    o.ReadableWords = gen() % 4 != 0;
    o.ReadableIfNoRule = gen() % 3 != 0;
    o.SyllableOncePerWord = gen() % 4 == 0;
    o.ReadabilityRules = rules;
    // Starting at 1 avoids empty words, which could not be told apart from missing lines in the
    // output.
    const int32_t lo = 1 + gen() % 2, hi = lo + gen() % 3;
    const std::string lengthText = std::to_string(lo) + "-" + std::to_string(hi);
    const int32_t number = 25;

    TWordCreator plain;
    plain.CreateSilbenFrequencyArray(list, false, "");
    plain.CreateGlobalLesbarRegeln(rules);
    const uint64_t seed = 1000 + round;
    // Seeded after the tables are built and again right before the command, so both runs begin at
    // the same point. The command's own checks must therefore draw nothing before the first
    // length.
    RandomSeed(seed);
    RefOutcome ref = ReferenceRun(plain, lo, hi, number, o.ReadableWords, o.ReadableIfNoRule,
                                  o.SyllableOncePerWord);
    if (ref.Skipped) continue;

    TWordCreator wc;
    RandomSeed(seed);
    auto res = wc.CreateWords(list, "", lengthText, std::to_string(number), o);
    // The reference knows none of the checks that precede the making of words. A run stopped by
    // one of them has no counterpart and is left out; entry 1008 is the failure both sides can
    // have.
    bool precheckStop = false;
    for (const auto& m : res.Messages)
      if (m.IsError && m.Entries.front() != 1008) precheckStop = true;
    if (precheckStop) continue;
    ++compared;
    std::vector<std::string> got;
    if (!res.OutputText.empty() || res.WordsCreated > 0) got = Lines(res.OutputText + "\r\n");
    // Lines() drops nothing but the final empty tail; empty first words vanish in an empty
    // memo, which cannot happen here (lengths start at 1).
    if (ref.Failed) {
      ++failures;
      ASSERT_FALSE(res.Completed) << list << "\n" << rules;
      ASSERT_EQ(res.Messages.back().Entries, (std::vector<int32_t>{1008, 1097}));
    } else {
      ASSERT_TRUE(res.Completed) << list << "\n" << rules;
    }
    // Also compares the words made before a failure, so the two must agree on where it happens.
    ASSERT_EQ(got, ref.Words) << "round " << round << "\n" << list << "\n" << rules;
  }
  // Many rounds are skipped, so this keeps the test from passing with hardly anything compared.
  EXPECT_GT(compared, 150);
  std::printf("compared %d configurations, %d ending in a failed word\n", compared, failures);
}

// Arbitrary bytes as syllable list and rules never crash or hang the command.
TEST(WordCreatorCommand, ArbitraryBytesAreHarmless) {
  std::mt19937 gen(99);
  // The bytes of the literal, counted by the compiler, and a NUL byte.
  static constexpr char kBytes[] = "0123456789 BEMLRP$x-|>#AEKa\r\n\t\xC3\xA4\xFF\x80";
  // The size of the literal minus one drops its terminator, and the NUL is then added on purpose.
  // The bytes include a valid two-byte letter and stray ones, and since they are picked singly,
  // broken UTF-8 arises as well.
  const std::string alphabet = std::string(kBytes, sizeof kBytes - 1) + std::string(1, '\0');
  int completed = 0;
  // About as dear as as many rounds over a plain list: nothing draws for ever.
  EXPECT_TRUE(CpuWithin(20, [&] {
    for (int round = 0; round < 300; ++round) {
      std::string list, rules;
      const std::vector<std::string> specs = {"5", "12B", "3E", "7M", "2L2", "4R1", "9P2", "0", "-2"};
      for (int line = 0; line < 12; ++line) {
        // About one line in four gets no frequency, so lists with and without them, and mixed
        // ones, all come up.
        list += gen() % 4 ? specs[gen() % specs.size()] + " " : std::string();
        for (int i = 0; i < 1 + static_cast<int>(gen() % 4); ++i) list += alphabet[gen() % alphabet.size()];
        list += "\n";
      }
      for (int i = 0; i < 60; ++i) rules += alphabet[gen() % alphabet.size()];
      TCreatorOptions o;
      o.ReadabilityRules = rules;
      o.ReadableWords = round % 2;
      o.SyllableOncePerWord = round % 3 == 0;
      o.Writing = round % 5;
      o.UseLineBreakChar = true;
      o.LineBreakChar = std::string(1, alphabet[gen() % alphabet.size()]);
      TWordCreator wc;
      auto res = wc.CreateWords(list, "", "1-5", "20", o);
      for (const auto& m : res.Messages) EXPECT_FALSE(m.Entries.empty());
      // A command that does not complete must say why.
      EXPECT_TRUE(res.Completed || !res.Messages.empty());
      completed += res.Completed;
    }
  }, [&] {
    for (int round = 0; round < 300; ++round) {
      TWordCreator wc;
      wc.CreateWords("5 ab\n5 cd\n5 ef\n", "", "1-5", "20", TCreatorOptions());
    }
  }));
  // Shows that a fair share of the random inputs gets through the checks and really makes words.
  EXPECT_GT(completed, 30);
}

TEST(WordCreatorCommand, OptionsFromSettingsReadTheCreatorItems) {
  std::vector<int32_t> read;
  // Each getter notes the id it was asked for and answers with something tied to that id, so a
  // value that lands in the wrong option shows up. Only 11 and 20 are true.
  auto getBool = [&](int32_t id) { read.push_back(id); return id == 11 || id == 20; };
  auto getStr = [&](int32_t id) { read.push_back(id); return "s" + std::to_string(id); };
  auto getInt = [&](int32_t id) { read.push_back(id); return id == 4 ? 3 : -1; };
  TCreatorOptions o = CreatorOptionsFromSettings(getBool, getStr, getInt);
  // Pins both the set of ids and the order of reading: each is read once, and a new option has to
  // be added here too.
  EXPECT_EQ(read, (std::vector<int32_t>{16, 18, 11, 13, 12, 19, 20, 4, 14, 15, 21}));
  EXPECT_TRUE(o.WordsBeside);
  EXPECT_TRUE(o.SyllableOncePerWord);
  EXPECT_FALSE(o.ReadableWords);
  EXPECT_EQ(o.WordsBesideBetweenChar, "s12");
  EXPECT_EQ(o.LineBreakChar, "s15");
  EXPECT_EQ(o.ReadabilityRules, "s21");
  EXPECT_EQ(o.Writing, 3);
  // The defaults of a fresh options record are the schema's defaults.
  TCreatorOptions d;
  EXPECT_FALSE(d.ClearListBeforeCreation || d.WordsBeside || d.InsertLineBreakBetweenCreations ||
               d.SyllableOncePerWord || d.UseLineBreakChar);
  EXPECT_TRUE(d.ReadableWords && d.ReadableIfNoRule);
  EXPECT_EQ(d.WordsBesideBetweenChar, " ");
  EXPECT_EQ(d.LineBreakChar, "/nl");
  EXPECT_EQ(d.Writing, 0);
  EXPECT_EQ(d.ReadabilityRules, DefaultReadabilityRules());
}

// A seeded run gives the same words, byte for byte, as the creator always has: the
// draws, the readability rules and the output layout taken together (the figures
// were taken from the creator before its draws and rule lookups were sped up).
TEST(WordCreatorRun, SeededRunsAreUnchanged) {
  std::string list;
  const char* syl[] = {"BA", "KO", "STR", "E", "ÄU", "N", "LI", "SCH", "O", "TRA", "M", "IK"};
  // Spreads the frequencies over 10 to 99 without chance: the first three are 10, 47 and 84.
  for (int i = 0; i < 12; ++i) list += std::to_string(10 + (i * 37) % 90) + " " + syl[i] + "\r\n";
  list += "5 ~ENDE[-1]\r\n3 ANF[1]\r\n";
  auto fnv = [](const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    // Bytes are taken as unsigned, so those of Ä are not extended with sign bits before the
    // exclusive or. The multiplication wraps at 64 bits and makes the result depend on the order
    // of the bytes.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  std::vector<uint64_t> got;
  for (int mode = 0; mode < 4; ++mode) {
    TWordCreator wc;
    TCreatorOptions o;
    // Modes 1 and 3 apply the readability rules; mode 2 writes side by side, and mode 3 adds
    // random case and lengths from 2 to 7. Each mode has its own seed, so one that changes does
    // not disturb the others.
    o.ReadableWords = mode & 1;
    o.WordsBeside = mode == 2;
    o.Writing = mode == 3 ? 2 : 0;
    RandomSeed(777 + mode);
    auto r = wc.CreateWords(list, "", mode == 3 ? "2-7" : "1-5", "3000", o);
    ASSERT_TRUE(r.Completed);
    got.push_back(fnv(r.OutputText));
    // One more draw after the run tells how many were used before it. A change that makes the same
    // words but takes more or fewer random numbers would otherwise go unnoticed.
    got.push_back(static_cast<uint64_t>(RandomInt64(1'000'000'000)));  // where the generator is left
  }
  // Two figures for each mode, first the hash of the output and then the draw after it. A change
  // to the order of draws, the default rules or the layout alters them, even when the words are
  // still valid.
  const std::vector<uint64_t> before = {11760282465511070922ull, 46333713ull, 13913364765362755495ull, 866265609ull, 5753769021019793064ull, 286628576ull, 14915405279507475856ull, 809922729ull};
  EXPECT_EQ(got, before);
}
