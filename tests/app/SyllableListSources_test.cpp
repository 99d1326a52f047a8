/*
 * Checks how lists of syllables with a leading frequency are made: drawn at random from an
 * alphabet, counted up from a number range, converted from counter results, or taken from the
 * built-in languages. The helpers take such a line apart, split an alphabet into letters and
 * replay the random draws, so that a generated list can be compared with one computed here. The
 * random generator is shared by the replay and the code under test, so a test that compares draws
 * seeds it again before each side and keeps the order of the calls. The later tests go through the
 * command that a menu item triggers, with its prompts and messages, and through the captions,
 * order and tags of the language menu.
 */
#include "SyllableListSources.h"
#include "ZelArrayObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Accepts a line whose first blank follows at least four digits, and returns everything behind
// that blank as the syllable, further blanks included. "0120 AB" gives 120 and "AB"; "12 A" is
// refused because its blank is at index 2. On refusal both output parameters keep their old
// values, so callers check the result first.
bool IsFrequencyLine(const std::string& line, std::string& syllable, int64_t& freq)
{
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank < 4) return false;
    // A prefix with a position such as "00120P2" fails here at the "P", so this helper suits plain
    // frequency lines and not the positional ones.
    for (size_t i = 0; i < blank; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    // The loop above has let only digits through, so stoll reads the whole prefix, in base 10 even
    // with leading zeros. A number too large for 64 bits would throw.
    freq = std::stoll(line.substr(0, blank));
    syllable = line.substr(blank + 1);
    return true;
}

// Cuts the text by the byte length UTF8DecodeChar reports, so one entry is one code point: "Я"
// takes two bytes but gives one entry. Blanks are kept as letters here, while
// CreateRandomSyllableList skips them, so the replay needs an alphabet without blanks.
TStrArray Letters(const std::string& alphabet)
{
    TStrArray out;
    size_t pos = 0;
    while (pos < alphabet.size()) {
        size_t len = 0;
        UTF8DecodeChar(alphabet, pos, len);
        out.push_back(alphabet.substr(pos, len));
        pos += len;
    }
    return out;
}

// The expected section of a random list, replayed from the same seed:
// per draw a frequency 0..999, then Size letters; sums of repeated
// combinations; sorted by the upper-case form.
TStrArray ReplaySection(const TStrArray& letters, int size, int draws)
{
    // A vector rather than a map keeps the combinations in the order of their first draw, which
    // the stable sort below falls back on when two upper-case forms are equal.
    std::vector<std::pair<std::string, int64_t>> counted;
    for (int d = 0; d < draws; ++d) {
        // The frequency is drawn before the letters. Swapping the two would take the same numbers
        // from the generator for other purposes, and the replay would no longer match.
        const int64_t f = RandomInt(1000);
        std::string t;
        // The letters must not be empty, since there would be no valid index to draw.
        for (int k = 0; k < size; ++k) t += letters[RandomInt(static_cast<int32_t>(letters.size()))];
        auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& p) { return p.first == t; });
        if (it == counted.end()) counted.emplace_back(t, f);
        else it->second += f;
    }
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto& a, const auto& b) { return UTF8UpperCase(a.first) < UTF8UpperCase(b.first); });
    TStrArray out;
    // A summed frequency may pass 999: draws of 700 and 600 for the same pair give "1300". The
    // text is made after the summing for that reason.
    for (const auto& [t, f] : counted) out.push_back(SyllableFrequencyText(f) + " " + t);
    return out;
}

}  // namespace

// Four digits are a minimum width and not a limit: 7 is padded to "0007", while 12345 keeps its
// five digits.
TEST(SyllableListSources, FrequencyText)
{
    EXPECT_EQ(SyllableFrequencyText(0), "0000");
    EXPECT_EQ(SyllableFrequencyText(7), "0007");
    EXPECT_EQ(SyllableFrequencyText(999), "0999");
    EXPECT_EQ(SyllableFrequencyText(1234), "1234");
    EXPECT_EQ(SyllableFrequencyText(12345), "12345");
}

TEST(SyllableListSources, RandomListAlphabets)
{
    const auto& items = RandomListMenuItems();
    ASSERT_EQ(items.size(), 8u);
    // Each name maps to its caption entry and the number of letters in its alphabet. The custom
    // alphabet and the number range have 0 letters, because their content comes from a prompt.
    const std::map<std::string, std::pair<int32_t, size_t>> want = {
        {"m_silbenliste_zufall_latein", {998, 26}},       {"m_silbenliste_zufall_lateinumlaut", {999, 30}},
        {"m_silbenliste_zufall_kyrill", {1000, 33}},      {"m_silbenliste_zufall_griech", {1001, 24}},
        {"m_silbenliste_zufall_georg", {1002, 33}},       {"m_silbenliste_zufall_ziffern", {996, 10}},
        {"m_silbenliste_zufall_benutzer", {1003, 0}},     {"m_silbenliste_zufall_zahlen", {997, 0}},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.Name);
        ASSERT_TRUE(want.count(item.Name));
        EXPECT_EQ(item.CaptionEntry, want.at(item.Name).first);
        // Letters counts code points; the byte length would be wrong outside ASCII, where the 33
        // Cyrillic letters take 66 bytes.
        EXPECT_EQ(Letters(item.Alphabet).size(), want.at(item.Name).second);
        EXPECT_EQ(RandomListAlphabet(item.Name), item.Alphabet);
    }
    EXPECT_EQ(RandomListAlphabet("m_silbenliste_zufall_kyrill"), "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    EXPECT_EQ(RandomListAlphabet("m_silbenliste_zufall_griech"), "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
    EXPECT_EQ(RandomListAlphabet("m_silbenliste_zufall_lateinumlaut"), "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜß");
    EXPECT_EQ(RandomListAlphabet("m_silbenliste_zufall_georg"), "აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ");
    EXPECT_EQ(RandomListAlphabet("m_other"), "");
}

// Single letters are neither sorted nor merged: line i belongs to letter i of the alphabet, so the
// expected letter is computed as 'A' + i.
TEST(SyllableListSources, RandomListLettersKeepAlphabetOrder)
{
    const std::string latin = RandomListAlphabet("m_silbenliste_zufall_latein");
    const TStrArray list = CreateRandomSyllableList(latin, true, false, false);
    ASSERT_EQ(list.size(), 26u);
    for (size_t i = 0; i < list.size(); ++i) {
        std::string syl;
        int64_t f = -1;
        ASSERT_TRUE(IsFrequencyLine(list[i], syl, f)) << list[i];
        // A single draw is at most 999, so padding puts the blank at index 4 in every line of this
        // list.
        EXPECT_EQ(list[i].find(' '), 4u);
        EXPECT_LE(f, 999);
        EXPECT_EQ(syl, std::string(1, static_cast<char>('A' + i)));
    }
    EXPECT_TRUE(CreateRandomSyllableList(latin, false, false, false).empty());
}

// The number of draws per alphabet and the summing and sorting of repeated
// combinations, replayed from the same seed.
TEST(SyllableListSources, RandomListDrawsPerAlphabet)
{
    // The numbers are the draws for pairs and for triples. They count draws and not lines, as
    // repeated combinations are merged into one line.
    const std::vector<std::tuple<std::string, int, int>> cases = {
        {"m_silbenliste_zufall_ziffern", 14, 19},     {"m_silbenliste_zufall_griech", 32, 44},
        {"m_silbenliste_zufall_latein", 34, 47},      {"m_silbenliste_zufall_lateinumlaut", 40, 55},
        {"m_silbenliste_zufall_kyrill", 43, 60},      {"m_silbenliste_zufall_georg", 43, 60},
    };
    for (const auto& [name, pairs, triples] : cases) {
        SCOPED_TRACE(name);
        const std::string alphabet = RandomListAlphabet(name);
        const TStrArray letters = Letters(alphabet);
        for (uint64_t seed : {1u, 77u, 4242u}) {
            RandomSeed(seed);
            TStrArray expected;
            // One draw per letter comes first, then the pairs, then the triples. The three parts
            // use one generator, so the replay has to build them in this order.
            for (const std::string& l : letters) expected.push_back(SyllableFrequencyText(RandomInt(1000)) + " " + l);
            const TStrArray p = ReplaySection(letters, 2, pairs);
            const TStrArray t = ReplaySection(letters, 3, triples);
            expected.insert(expected.end(), p.begin(), p.end());
            expected.insert(expected.end(), t.begin(), t.end());
            // Takes the number that follows the complete replay. The same call after the tested
            // function must give the same number, which also catches surplus draws that leave no
            // trace in the list.
            const int32_t after = RandomInt(1000000);

            // Goes back to the start of the sequence, because the replay has already used up the
            // numbers the tested function is to draw.
            RandomSeed(seed);
            const TStrArray got = CreateRandomSyllableList(alphabet, true, true, true);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(RandomInt(1000000), after) << "a different number of draws";
        }
    }
}

TEST(SyllableListSources, RandomListPairsOnly)
{
    const std::string latin = RandomListAlphabet("m_silbenliste_zufall_latein");
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        RandomSeed(seed);
        const TStrArray list = CreateRandomSyllableList(latin, false, true, false);
        ASSERT_GE(list.size(), 1u);
        // The upper bound is the number of draws for this alphabet; each repeated pair makes the
        // list one line shorter.
        ASSERT_LE(list.size(), 34u);
        int64_t total = 0;
        // Starts empty, and the empty string is smaller than any pair, so the first comparison
        // holds without a special case.
        std::string prev;
        for (const std::string& line : list) {
            std::string syl;
            int64_t f = 0;
            ASSERT_TRUE(IsFrequencyLine(line, syl, f)) << line;
            ASSERT_EQ(syl.size(), 2u);
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(syl[0])) && std::isupper(static_cast<unsigned char>(syl[1])));
            EXPECT_LT(prev, syl);  // sorted, each pair once
            prev = syl;
            total += f;
        }
        // 34 draws of at most 999 each; fewer lines than draws means sums.
        EXPECT_LE(total, 34 * 999);
        // As many lines as draws means that no pair came up twice, so no line holds a sum and the
        // limit of a single draw applies to each.
        if (list.size() == 34u) {
            for (const std::string& line : list) {
                EXPECT_LE(std::stoi(line.substr(0, line.find(' '))), 999);
            }
        }
    }
}

TEST(SyllableListSources, CustomAlphabetBlanksAndRepeats)
{
    // The blanks are skipped, but the second "A" gets a line of its own: repeats are merged for
    // pairs and triples, not for single letters.
    const TStrArray list = CreateRandomSyllableList("A B A", true, false, false);
    ASSERT_EQ(list.size(), 3u);
    // The frequency in the first four characters is random, so the comparison starts at the blank.
    EXPECT_EQ(list[0].substr(4), " A");
    EXPECT_EQ(list[1].substr(4), " B");
    EXPECT_EQ(list[2].substr(4), " A");

    // Only blanks and control characters: no letters, and no pairs or triples
    // drawn from an empty alphabet.
    RandomSeed(5);
    // This is the first number after the seed. If the call below drew anything, the check after it
    // would get a later number of the sequence.
    const int32_t next = RandomInt(1000000);
    RandomSeed(5);
    EXPECT_TRUE(CreateRandomSyllableList("   \t\r\n", true, true, true).empty());
    EXPECT_EQ(RandomInt(1000000), next);
    EXPECT_TRUE(CreateRandomSyllableList("", false, true, true).empty());

    // A combining mark is a character of its own.
    EXPECT_EQ(CreateRandomSyllableList("E\xCC\x81", true, false, false).size(), 2u);
}

// The status separates three outcomes: a valid range (Ok, even when it is empty), a text that is
// no range (Ignored), and a range with more than 100000 numbers (TooLarge).
TEST(SyllableListSources, NumberRange)
{
    TStrArray list;
    ASSERT_EQ(CreateNumberRangeList("3-5", list), TNumberRangeStatus::Ok);
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        std::string syl;
        int64_t f = 0;
        ASSERT_TRUE(IsFrequencyLine(list[i], syl, f));
        EXPECT_EQ(list[i].find(' '), 4u);
        EXPECT_EQ(syl, std::to_string(3 + i));
    }
    ASSERT_EQ(CreateNumberRangeList(" 10 - 12 ", list), TNumberRangeStatus::Ok);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().substr(5), "12");
    // A reversed range is valid but holds no numbers, and the three lines of the previous call are
    // cleared.
    EXPECT_EQ(CreateNumberRangeList("5-3", list), TNumberRangeStatus::Ok);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(CreateNumberRangeList("-5--3", list), TNumberRangeStatus::Ignored);
    for (const char* bad : {"", "5", "3 5", "-3-5", "a-5", "3-b", "3-", "-", "3-5x"}) {
        EXPECT_EQ(CreateNumberRangeList(bad, list), TNumberRangeStatus::Ignored) << bad;
        EXPECT_TRUE(list.empty());
    }
    // Hexadecimal sides pass the integer test.
    ASSERT_EQ(CreateNumberRangeList("$A-12", list), TNumberRangeStatus::Ok);
    EXPECT_EQ(list.size(), 3u);
    // "$A" is 10, so the range runs over 10, 11 and 12, and the numbers are written in decimal.
    EXPECT_EQ(list.front().substr(5), "10");

    // The limit is inclusive: 100000 numbers are accepted and 100001 are refused. The refusal also
    // empties the list that this call has filled.
    ASSERT_EQ(CreateNumberRangeList("1-100000", list), TNumberRangeStatus::Ok);
    EXPECT_EQ(list.size(), 100000u);
    EXPECT_EQ(list.back().substr(5), "100000");
    EXPECT_EQ(CreateNumberRangeList("1-100001", list), TNumberRangeStatus::TooLarge);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(CreateNumberRangeList("0-2000000000", list), TNumberRangeStatus::TooLarge);
    // The upper end is the largest int32_t, where a 32-bit counter stepping past the last number
    // would overflow.
    EXPECT_EQ(CreateNumberRangeList("2147483646-2147483647", list), TNumberRangeStatus::Ok);
    EXPECT_EQ(list.size(), 2u);
}

// A count becomes its share of the total in ten-thousandths. With positions, a text ending in "_"
// and a number is split: the number goes behind a "P" after a five-digit share, and the rest is
// the syllable.
TEST(SyllableListSources, CounterResultAsList)
{
    TStrArray list;
    ASSERT_TRUE(CounterItemsAsList({{3, "AB_2"}, {247, "C_1"}}, true, list));
    ASSERT_EQ(list.size(), 2u);
    // The total is 3 + 247 = 250, so 3 gives 3 * 10000 / 250 = 120 and 247 gives 9880.
    EXPECT_EQ(list[0], "00120P2 AB");
    EXPECT_EQ(list[1], "09880P1 C");

    // Without positions, or an item without "_": a plain four-digit line.
    ASSERT_TRUE(CounterItemsAsList({{3, "AB_2"}, {247, "CD"}}, false, list));
    // With positions off, "_2" is ordinary text and stays part of the syllable.
    EXPECT_EQ(list, (TStrArray{"0120 AB_2", "9880 CD"}));
    ASSERT_TRUE(CounterItemsAsList({{3, "AB"}, {247, "CD_4"}}, true, list));
    EXPECT_EQ(list, (TStrArray{"0120 AB", "09880P4 CD"}));

    // An item that holds "_" itself keeps it: the split is at the last "_".
    ASSERT_TRUE(CounterItemsAsList({{1, "A_B_3"}, {1, "__2"}}, true, list));
    EXPECT_EQ(list, (TStrArray{"05000P3 A_B", "05000P2 _"}));

    // Halves go to the even neighbour.
    ASSERT_TRUE(CounterItemsAsList({{1, "a"}, {3, "b"}, {19996, "c"}}, false, list));
    // The total is 20000, so the shares are 0.5, 1.5 and 9998. Rounding to even turns the first
    // into 0 and the second into 2.
    EXPECT_EQ(list, (TStrArray{"0000 a", "0002 b", "9998 c"}));
    ASSERT_TRUE(CounterItemsAsList({{5, "a"}, {19995, "b"}}, false, list));
    EXPECT_EQ(list[0], "0002 a");  // 2.5 -> 2

    // Counts that sum to 0: nothing; no items: an empty list.
    EXPECT_FALSE(CounterItemsAsList({{0, "a"}, {0, "b"}}, false, list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(CounterItemsAsList({}, false, list));
    EXPECT_TRUE(list.empty());

    // Large counts sum in 64 bits.
    ASSERT_TRUE(CounterItemsAsList({{2000000000, "a"}, {2000000000, "b"}}, false, list));
    EXPECT_EQ(list, (TStrArray{"5000 a", "5000 b"}));
}

// Mode 1 sets all frequencies to 1, mode 2 gives values up to 999, and the other modes tried here
// return false and leave the lines as they were.
TEST(SyllableListSources, ChangeFrequencies)
{
    TStrArray lines = {"12 A", "50B X", "", "Y", "0x10 Z", "7  two blanks"};
    ASSERT_TRUE(ChangeSyllableListFrequencies(1, lines));
    // What stands before the first blank is replaced only if it is an integer, hexadecimal "0x10"
    // included. "50B" is not one, so it stays as text behind the new frequency. Just one blank is
    // consumed, so the second one in "7  two blanks" remains.
    EXPECT_EQ(lines, (TStrArray{"0001 A", "0001 50B X", "0001 ", "0001 Y", "0001 Z", "0001  two blanks"}));

    lines = {"12 A", "B"};
    const TStrArray before = lines;
    EXPECT_FALSE(ChangeSyllableListFrequencies(0, lines));
    EXPECT_FALSE(ChangeSyllableListFrequencies(3, lines));
    EXPECT_EQ(lines, before);

    lines = {"12 A", "B", "3-4 C"};
    ASSERT_TRUE(ChangeSyllableListFrequencies(2, lines));
    ASSERT_EQ(lines.size(), 3u);
    // "3-4" is no integer, so it belongs to the text that must survive. The new frequencies are
    // not known here, so only their width and upper bound are checked.
    const TStrArray rests = {"A", "B", "3-4 C"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string syl;
        int64_t f = 0;
        ASSERT_TRUE(IsFrequencyLine(lines[i], syl, f)) << lines[i];
        EXPECT_EQ(lines[i].find(' '), 4u);
        EXPECT_LE(f, 999);
        EXPECT_EQ(syl, rests[i]);
    }
}

// The last argument decides between appending (false) and replacing (true); replacing with an
// empty list therefore clears the memo.
TEST(SyllableListSources, FillLines)
{
    TStrArray memo = {"old"};
    FillSyllableLines(memo, {"a", "b"}, false);
    EXPECT_EQ(memo, (TStrArray{"old", "a", "b"}));
    FillSyllableLines(memo, {"c"}, true);
    EXPECT_EQ(memo, (TStrArray{"c"}));
    FillSyllableLines(memo, {}, true);
    EXPECT_TRUE(memo.empty());
}

TEST(SyllableListSources, SetListDispatch)
{
    // Stands in for the string table: entry 985 becomes "<985>", so the messages are compared by
    // entry numbers and do not depend on a language.
    const auto lookup = [](int32_t e) { return "<" + std::to_string(e) + ">"; };
    TSetListRequest r;
    r.Letters = true;

    // A language item: the list of the Tag's language.
    r.SenderName = "m_silben_int_7";
    r.SenderTag = LanguageSyllableListTag("af");
    TSetListResult res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_EQ(res.List, GetLanguageSyllableList("af", true, false, false));
    // The same name on something that is no menu item: an empty list.
    r.SenderIsMenuItem = false;
    res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_TRUE(res.List.empty());
    // One request object serves all the steps below, so a changed flag has to be set back before
    // the next case.
    r.SenderIsMenuItem = true;

    // Unknown sender: an empty list.
    r.SenderName = "m_whatever";
    res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_TRUE(res.List.empty());

    // Fixed alphabet.
    r.SenderName = "m_silbenliste_zufall_ziffern";
    res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_EQ(res.List.size(), 10u);
    r.Letters = false;
    res = RunSetListCommand(r);
    EXPECT_TRUE(res.List.empty());
    r.Letters = true;

    // Counter result: none, empty, summing to zero, with positions.
    for (const char* name : {"pm_counter_out_aslist", "m_use_result_as_list"}) {
        r.SenderName = name;
        // No counter result at all is an error with a message, whereas a result without items,
        // tried next, fills the memo with an empty list.
        r.CounterResult.reset();
        res = RunSetListCommand(r);
        EXPECT_EQ(res.Action, TSetListResult::ShowError);
        EXPECT_EQ(res.MessageCaptionEntry, 8);
        EXPECT_EQ(res.Message.Compose(lookup), "<1016>");
        r.CounterResult = TCounterItems{};
        res = RunSetListCommand(r);
        EXPECT_EQ(res.Action, TSetListResult::FillMemo);
        EXPECT_TRUE(res.List.empty());
        r.CounterResult = TCounterItems{{0, "A"}};
        // The counts sum to 0, so CounterItemsAsList returns false and the command leaves the memo
        // alone.
        EXPECT_EQ(RunSetListCommand(r).Action, TSetListResult::Nothing);
        r.CounterResult = TCounterItems{{3, "AB_2"}, {247, "X_1"}};
        r.Positions = true;
        res = RunSetListCommand(r);
        EXPECT_EQ(res.Action, TSetListResult::FillMemo);
        ASSERT_FALSE(res.List.empty());
        EXPECT_EQ(res.List[0], "00120P2 AB");
        r.Positions = false;
    }

    // Custom alphabet: the prompt, then the list; cancel and empty do nothing.
    r.SenderName = "m_silbenliste_zufall_benutzer";
    r.CustomAlphabetDefault = "ABCDEF";
    std::string answer = "XY";
    TSyllableListPrompt seen;
    // The callback captures by reference: assigning answer changes the next reply, and seen holds
    // the latest prompt for the checks.
    r.Prompt = [&](const TSyllableListPrompt& p) {
        seen = p;
        return answer;
    };
    res = RunSetListCommand(r);
    EXPECT_EQ(seen.CaptionEntry, 984);
    EXPECT_EQ(seen.Prompt.Compose(lookup), "<985>");
    EXPECT_EQ(seen.OkEntry, 197);
    EXPECT_EQ(seen.CancelEntry, 205);
    EXPECT_EQ(seen.Default, "ABCDEF");
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    ASSERT_EQ(res.List.size(), 2u);
    EXPECT_EQ(res.List[1].substr(5), "Y");
    EXPECT_FALSE(res.NewNumberRange);
    // The second text holds one NUL character and has length 1, so a test for an empty string
    // would not catch it; it must lead to Nothing as well.
    for (const std::string& a : {std::string(), std::string(1, '\0')}) {
        answer = a;
        EXPECT_EQ(RunSetListCommand(r).Action, TSetListResult::Nothing);
    }

    // Number range.
    r.SenderName = "m_silbenliste_zufall_zahlen";
    r.NumberRange = "1-20";
    answer = "10 - 12";
    res = RunSetListCommand(r);
    EXPECT_EQ(seen.CaptionEntry, 997);
    EXPECT_EQ(seen.Prompt.Compose(lookup), "<416>:");
    EXPECT_EQ(seen.Default, "1-20");
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_EQ(res.List.size(), 3u);
    ASSERT_TRUE(res.NewNumberRange);
    // The range is handed back as it was typed, blanks included, and not in a normalised form.
    EXPECT_EQ(*res.NewNumberRange, "10 - 12");

    // A reversed range counts as valid input: it empties the memo and is still returned as the new
    // range, unlike the ignored texts below.
    answer = "5-3";
    res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::FillMemo);
    EXPECT_TRUE(res.List.empty());
    ASSERT_TRUE(res.NewNumberRange);
    EXPECT_EQ(*res.NewNumberRange, "5-3");

    for (const char* a : {"-3-5", "5", "12", "", "x-y"}) {
        answer = a;
        res = RunSetListCommand(r);
        EXPECT_EQ(res.Action, TSetListResult::Nothing) << a;
        EXPECT_FALSE(res.NewNumberRange) << a;
    }

    // A range that is too large reports an error and returns no new range, so the caller gets
    // nothing to replace its stored one with.
    answer = "1-2000000000";
    res = RunSetListCommand(r);
    EXPECT_EQ(res.Action, TSetListResult::ShowError);
    EXPECT_FALSE(res.NewNumberRange);
    EXPECT_TRUE(res.List.empty());
    EXPECT_EQ(res.MessageCaptionEntry, 8);
    // The limit in the message is the same 100000 that CreateNumberRangeList accepts as the
    // largest count.
    EXPECT_EQ(res.Message.Compose(lookup), "<997>\r\n\r\n<394>: 100000 <416>");
}

TEST(SyllableListSources, LanguageMenuTable)
{
    // A row holds the language code, the language's own name, and its English, German, Spanish and
    // French names, in this order.
    const TStrArray2D table = LanguageMenuTable();
    ASSERT_EQ(table.size(), 58u);
    std::set<std::string> codes;
    for (const TStrArray& row : table) {
        ASSERT_EQ(row.size(), 6u);
        codes.insert(row[0]);
        EXPECT_FALSE(GetLanguageSyllableList(row[0], true, false, false).empty()) << row[0];
    }
    // The set drops duplicates, so 58 entries for 58 rows prove that the codes are unique.
    EXPECT_EQ(codes.size(), 58u);
    EXPECT_EQ(table.front(), (TStrArray{"af", "Afrikaans", "Afrikaans", "Afrikaans", "Africaans", "Afrikaans"}));
    EXPECT_EQ(table[18], (TStrArray{"he", "עברית", "Hebrew", "Hebräisch", "Hebreo", "Hébreu"}));
    EXPECT_EQ(table.back(), (TStrArray{"zu", "Zulu", "Zulu", "Zulu", "Zulú", "Zoulou"}));
}

namespace {

std::vector<std::string> Captions(int32_t language)
{
    std::vector<std::string> out;
    for (const auto& item : LanguageMenuItems(language)) out.push_back(item.Caption);
    return out;
}

// Returns the size of the vector when the text is missing, so "less than size" in the tests means
// that the caption exists.
size_t IndexOf(const std::vector<std::string>& v, const std::string& s)
{
    return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

}  // namespace

TEST(SyllableListSources, LanguageMenuEnglish)
{
    const auto c = Captions(0);
    ASSERT_EQ(c.size(), 58u);
    const std::vector<std::string> head = {"Afrikaans", "Albanian (Shqip)", "Basque (Euskara)",
                                           "Belorussian (Беларуская)", "Bulgarian (Български)", "Catalan (Català)"};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), c.begin()));
    const std::vector<std::string> tail = {"Welsh (Cymraeg)", "Wolof", "Yoruba (Yorùbá)", "Zulu"};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), c.end() - 4));
    // A language whose own name equals the translated one is shown once, without parentheses.
    for (const char* alone : {"English", "Esperanto", "Ido", "Malagasy", "Occitan", "Afrikaans"})
        EXPECT_LT(IndexOf(c, alone), c.size()) << alone;
    // The strict comparison proves both the order by upper-case form and that no caption occurs
    // twice.
    for (size_t i = 1; i < c.size(); ++i) EXPECT_LT(UTF8UpperCase(c[i - 1]), UTF8UpperCase(c[i]));
}

TEST(SyllableListSources, LanguageMenuGermanSpanishFrench)
{
    const auto de = Captions(1);
    EXPECT_LT(IndexOf(de, "Deutsch"), IndexOf(de, "Dänisch (Dansk)"));
    ASSERT_LT(IndexOf(de, "Deutsch") + 1, de.size());
    // The order follows the bytes of the upper-case UTF-8 text, not German dictionary rules: "E"
    // is 0x45 and "Ä" starts with 0xC3, so "DEUTSCH" comes before "DÄNISCH".
    EXPECT_EQ(de[IndexOf(de, "Deutsch") + 1], "Dänisch (Dansk)");
    const size_t w = IndexOf(de, "Weißrussisch (Беларуская)");
    // Stops the test when the caption is missing, since the neighbours read next would then lie at
    // invalid positions.
    ASSERT_LT(w, de.size());
    EXPECT_EQ(de[w - 1], "Walisisch (Cymraeg)");
    EXPECT_EQ(de[w + 1], "Wolof");
    EXPECT_EQ(de.front(), "Afrikaans");

    const auto es = Captions(4);
    EXPECT_EQ(es[0], "Africaans (Afrikaans)");
    EXPECT_EQ(es[1], "Albanés (Shqip)");
    EXPECT_EQ(es[2], "Alemán (Deutsch)");
    EXPECT_LT(IndexOf(es, "Español"), es.size());

    const auto fr = Captions(6);
    for (const char* alone : {"Français", "Afrikaans", "Esperanto", "Ido", "Occitan", "Wolof"})
        EXPECT_LT(IndexOf(fr, alone), fr.size()) << alone;
    EXPECT_EQ(fr.front(), "Afrikaans");
}

TEST(SyllableListSources, LanguageMenuOtherLanguagesKeepBuildOrder)
{
    // None of these ids has a name column in the table, and -1 and 99 behave like the others: the
    // own name comes first, the English one in parentheses, and nothing is sorted, so "Zulu"
    // stands behind the Cyrillic names.
    for (int32_t id : {10, 16, 2, 7, -1, 99}) {
        SCOPED_TRACE(id);
        const auto items = LanguageMenuItems(id);
        ASSERT_EQ(items.size(), 58u);
        EXPECT_EQ(items[0].Caption, "Afrikaans");
        EXPECT_EQ(items[1].Caption, "Bahasa Indonesia (Indonesian)");
        EXPECT_EQ(items[2].Caption, "Беларуская (Belorussian)");
        EXPECT_EQ(items[3].Caption, "Български (Bulgarian)");
        EXPECT_EQ(items[57].Caption, "Zulu");
    }
}

TEST(SyllableListSources, LanguageMenuNamesAndTags)
{
    for (int32_t id : {0, 1, 4, 6, 10}) {
        SCOPED_TRACE(id);
        const auto items = LanguageMenuItems(id);
        ASSERT_EQ(items.size(), 58u);
        std::set<int32_t> tags;
        for (size_t i = 0; i < items.size(); ++i) {
            // The name carries the position in the menu, which changes with the interface
            // language: "m_silben_int_4" is Bulgarian in English and German in German. The tag is
            // what identifies the language.
            EXPECT_EQ(items[i].Name, "m_silben_int_" + std::to_string(i));
            tags.insert(items[i].Tag);
            // Clicking the item loads its language: the Tag leads to the code of
            // the row whose caption it carries.
            TSetListRequest r;
            r.SenderName = items[i].Name;
            r.SenderTag = items[i].Tag;
            r.Letters = true;
            EXPECT_FALSE(RunSetListCommand(r).List.empty()) << items[i].Caption;
        }
        EXPECT_EQ(tags.size(), 58u);
        EXPECT_TRUE(tags.count(122117));
        EXPECT_TRUE(tags.count(97102));
        EXPECT_TRUE(tags.count(100101));
    }
    // Item 0 is Afrikaans under English and German; item 4 is Bulgarian under
    // English and German under German.
    EXPECT_EQ(LanguageMenuItems(0)[0].Tag, 97102);
    EXPECT_EQ(LanguageMenuItems(1)[0].Tag, 97102);
    EXPECT_EQ(LanguageMenuItems(0)[4].Caption, "Bulgarian (Български)");
    EXPECT_EQ(LanguageMenuItems(1)[4].Caption, "Deutsch");
    EXPECT_EQ(LanguageMenuItems(1)[4].Tag, 100101);
    // Every caption names the language of its Tag.
    const TStrArray2D table = LanguageMenuTable();
    for (const auto& item : LanguageMenuItems(0)) {
        // Finds the row by computing the tag from each code, the reverse of what a click does.
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const TStrArray& r) { return LanguageSyllableListTag(r[0]) == item.Tag; });
        ASSERT_NE(row, table.end());
        // rfind with start position 0 can match only at the beginning, so this tests that the
        // caption starts with the English name.
        EXPECT_EQ(item.Caption.rfind((*row)[2], 0), 0u) << item.Caption;
    }
}

// The counter's own result list feeds the conversion directly.
TEST(SyllableListSources, CounterResultFromCountedList)
{
    TIntStrArrayObj erg;
    erg.AddOrIncrement("AB_2", 2);
    erg.AddOrIncrement("C_1", 247);
    // Adds to the existing "AB_2", giving 2 + 1 = 3. With 247 for "C_1" the total is 250 again,
    // and the shares are those of the literal items in CounterResultAsList.
    erg.AddOrIncrement("AB_2", 1);
    TStrArray list;
    ASSERT_TRUE(CounterItemsAsList(CounterItemsOf(erg), true, list));
    EXPECT_EQ(list, (TStrArray{"00120P2 AB", "09880P1 C"}));
}
