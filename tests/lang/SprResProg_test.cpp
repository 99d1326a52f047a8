/*
 * Checks the program's own texts, which SetProgLanguageStrings adds behind the framework entries
 * as the language hook. InitSprResProg installs the hook, and from then on LoadLanguageStrings
 * fills both parts, 1098 entries in total. The last entries are composed from others, so their
 * tests compare them with the table's current contents and not with fixed texts. The fixture
 * installs the hook before a test and reloads English after it.
 */
#include "LexavoLinks.h"
#include "SprResGlobal.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Our own copy of a sample of the English program texts, by entry number.
const std::map<int32_t, std::string> kEnglishProgramSample = {
    {975, "Counter"},
    {976, "Creator"},
    {988, "Counter Output"},
    {1000, "Random List Cyrillic Letters (\u0410-\u0426)"},
    {1001, "Random List Greek Letters (\u0391-\u03A9)"},
    {1002, "Random List Georgic Letters (\u10D0-\u10F0)"},
    {1003, "Custom Random List"},
    {1007, "Using your current syllable list, it is not possible to create readable words.\r\n\r\nAdd further syllables to your syllable list or disable creating only readable words from \"Settings > Creator\"."},
    {1009, "Your current syllable list does not contain a syllable for each position within the word.\r\n\r\nAdd syllables with other or without any positions to your syllable list or reduce your desired word length.\r\n\r\nMissing Positions: "},
    {1010, "Your current syllable list does not contain any frequencies."},
    {1015, "Please enter a number or a range in the form \"1-3\" into the field \"Length of created words\"."},
    {1030, "Example: \"A|E>B|C|D\" means: After A and E the letters B, C or D are allowed."},
    {1038, "Custom Random List"},
    {1051, "Combine uppercase and lowercase letters (a -> A)"},
    {1054, "Count double S instead of capital \u00DF when combining uppercase and lowercase letters (\u00DF -> SS)"},
    {1072, "Georgic"},
    {1085, "This tool by Quennel Media can be used to create new words and texts as well as to count characters, syllables and words from existing texts."},
    {1088, "Tip: Right-click on the text boxes of the main window to get more options. "},
    {1089, "For a detailed explanation of all other functions as well as for additional information about writing systems and frequencies of letters and syllables in different languages, go to <a=" LEXAVO_URL_PRODUCT_EN ">" LEXAVO_URL_PRODUCT_EN "</a>."},
    {1090, "CSV"},
    {1091, "Letters, Ascending"},
    {1092, "Letters, Descending"},
    {1093, "Frequency, Ascending"},
    {1094, "Frequency, Descending"},
    {1095, "Counter Characters"},
    {1096, "Counter Output"},
    {1097, "More information on: " LEXAVO_URL_SYLLABLE_LISTS_EN},
};

class SprResProgTest : public ::testing::Test {
protected:
    // The hook must be in place before a load, or the table ends at 975 entries and the numbers
    // used below do not exist.
    void SetUp() override { InitSprResProg(); }
    void TearDown() override { LoadLanguageStrings(0); }
};

} // namespace

TEST_F(SprResProgTest, InitInstallsTheHook)
{
    // SetUp has already installed the hook, so it is removed first; otherwise the check would pass
    // even if the call did nothing.
    SprResLanguageHook = nullptr;
    InitSprResProg();
    EXPECT_EQ(SprResLanguageHook, &SetProgLanguageStrings);
}

TEST_F(SprResProgTest, EnglishProgramTexts)
{
    LoadLanguageStrings(0);
    // 975 framework entries plus 123 of the program. The loops below index without a range check,
    // so a wrong size stops the test here.
    ASSERT_EQ(SprResStrings.size(), 1098u);
    for (const auto& [N, Text] : kEnglishProgramSample)
        EXPECT_EQ(SprResStrings[N], Text) << "entry " << N;
    // Unlike the framework part, the program part has no unused numbers in English.
    for (int32_t N = 975; N < 1098; ++N)
        EXPECT_FALSE(SprResStrings[N].empty()) << "entry " << N;
    // The label behind which the creator appends the positions, then a
    // blank line and 1097.
    const std::string Shown = SprResStrings[1009] + "2, 5" + "\r\n\r\n" + SprResStrings[1097];
    // Entry 1009 ends in a blank, and the positions are appended directly. Without it the label
    // would read "Positions:2, 5".
    EXPECT_NE(Shown.find("Missing Positions: 2, 5\r\n\r\nMore information on: "), std::string::npos);
}

TEST_F(SprResProgTest, TableHas1098EntriesAfterEverySwitch)
{
    // Runs past the known languages at both ends. Entry 1090 is the same word in each of them and
    // shows that the program part was filled.
    for (int32_t ID = -1; ID <= 18; ++ID) {
        LoadLanguageStrings(ID);
        ASSERT_EQ(SprResStrings.size(), 1098u) << ID;
        EXPECT_EQ(SprResStrings[1090], "CSV") << ID;
        EXPECT_EQ(SprResStrings[0], "") << ID;
    }
}

TEST_F(SprResProgTest, KoreanHungarianAndUnknownShowEnglish)
{
    LoadLanguageStrings(0);
    // A copy, since the following loads replace the table's contents. It starts at 975, so entry N
    // is found at N - 975.
    const std::vector<std::string> English(SprResStrings.begin() + 975, SprResStrings.end());
    for (int32_t ID : {14, 16, 17, -1}) {
        LoadLanguageStrings(ID);
        ASSERT_EQ(SprResStrings.size(), 1098u);
        for (int32_t N = 975; N <= 1090; ++N)
            EXPECT_EQ(SprResStrings[N], English[N - 975]) << ID << " entry " << N;
        // 1091-1097 are composed from framework entries, which Korean and
        // Hungarian partly translate; the address stays the English page.
        const auto& T = SprResStrings;
        // Reads the parts from the loaded table, because a fixed English text would fail where a
        // framework part is translated.
        EXPECT_EQ(T[1091], T[418] + ", " + T[408]) << ID;
        EXPECT_EQ(T[1094], T[407] + ", " + T[409]) << ID;
        // The first word is entry 975, a program text, and so stays English, while 687 comes from
        // the framework.
        EXPECT_EQ(T[1096], English[0] + " " + T[687]) << ID;
        EXPECT_EQ(T[1097], T[853] + ": " LEXAVO_URL_SYLLABLE_LISTS_EN) << ID;
    }
}

TEST_F(SprResProgTest, ComposedEntriesFollowTheTable)
{
    // The composition reads the entries as they stand after the fillers.
    LoadLanguageStrings(0);
    SprResStrings[418] = "Buchstaben";
    SprResStrings[408] = "Aufsteigend";
    SprResStrings[975] = "Zähler";
    SprResStrings[687] = "Ausgabe";
    SprResStrings[853] = "Mehr Informationen auf";
    // Only the composition runs, as a full load would overwrite the entries set above. It takes
    // the number of the first program entry and the language, which here selects the German page:
    // 418 and 408 become "Buchstaben, Aufsteigend".
    SetComposedProgStrings(975, 1);
    EXPECT_EQ(SprResStrings[1091], "Buchstaben, Aufsteigend");
    EXPECT_EQ(SprResStrings[1096], "Zähler Ausgabe");
    EXPECT_EQ(SprResStrings[1097], "Mehr Informationen auf: " LEXAVO_URL_SYLLABLE_LISTS_DE);
}

TEST_F(SprResProgTest, SyllableListPageFollowsTheLanguageNumber)
{
    // Languages 1, 4 and 6 have a page of their own. 7 is a known language without one and 99 an
    // unknown one, and both get the English page.
    const std::pair<int32_t, const char*> Pages[] = {
        {1, LEXAVO_URL_SYLLABLE_LISTS_DE}, {4, LEXAVO_URL_SYLLABLE_LISTS_ES},
        {6, LEXAVO_URL_SYLLABLE_LISTS_FR}, {0, LEXAVO_URL_SYLLABLE_LISTS_EN},
        {7, LEXAVO_URL_SYLLABLE_LISTS_EN}, {99, LEXAVO_URL_SYLLABLE_LISTS_EN}};
    for (const auto& [ID, Page] : Pages) {
        LoadLanguageStrings(ID);
        // Taken anew after each load, since a load can replace the string it refers to.
        const std::string& Entry = SprResStrings[1097];
        EXPECT_EQ(Entry, SprResStrings[853] + ": " + Page) << ID;
        EXPECT_EQ(Entry.find("://"), std::string::npos); // no scheme
    }
}

TEST_F(SprResProgTest, NoTextOfThePreviousLanguageSurvivesInProgramEntries)
{
    LoadLanguageStrings(0);
    SprResStrings[1010] = "left over";
    // Makes the table too large as well, so the next load must both cut it back and renew the
    // entries.
    SprResStrings.resize(1200, "beyond");
    LoadLanguageStrings(2);
    ASSERT_EQ(SprResStrings.size(), 1098u);
    // Language 2 has no text of its own for this entry, so the English one must replace the
    // leftover.
    EXPECT_EQ(SprResStrings[1010], "Your current syllable list does not contain any frequencies.");
}
