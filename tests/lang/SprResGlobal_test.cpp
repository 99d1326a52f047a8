/*
 * Checks the filling of the global string table: English base texts first, then the language's
 * own, entries derived from others, and an optional hook that appends a program's entries behind
 * the 975 framework ones. LoadLanguageStrings drives this and leaves its result in SprResStrings
 * and SprResLanguage, which the tests read directly. Table, language and hook are global, so the
 * fixture puts back the hook and then English after a test. When the source directory is known at
 * compile time, the table is also compared with the data files and the generator is run in its
 * check mode.
 */
#include "LexavoLinks.h"
#include "SprResGlobal.h"
#include "SprResProg.h"
#include "Judges.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Our own copy of a sample of English entries, independent of the data file.
const std::map<int32_t, std::string> kEnglishSample = {
    {1, "Information"},
    {24, "If the automatic preview is turned off, you can click on \"Refresh Preview\" (CTRL+R) to see an updated preview."},
    {35, "Update"},
    {36, "Update"},
    {80, "Rotate by <X>\u00B0"},
    {84, "Search"},
    {97, "Filter"},
    {128, "Customized"},
    {165, "The File was not found. "},
    {170, "A file with the name \"<X>\" already exists in the folder \"<Y>\"."},
    {206, "Canceled"},
    {318, "Trailing Path Delimiter"},
    {334, "With the encoding <E>, the character <C> contained in the file \"<F>\" can not be represented and would be lost during storage."},
    {344, "Your replacement for non-storable characters can itself not be saved in your chosen encoding.\r\n\r\nPlease choose another replacement or another encoding."},
    {407, "Frequency"},
    {436, "Separate CamelCase (AbcDe \u2192 Abc De)"},
    {437, "Replace Diacritics (\u00E4 \u2192 ae)"},
    {487, "German"},
    {604, "Table"},
    {657, "Page <X> of <Y>"},
    {709, "Without leading zeros "},
    {712, "You can use the placeholder %tab% for entering a tab."},
    {723, "In addition to arbitrary characters and letters, in the field \"<X>\" also [these placeholders] can be used."},
    {741, "Do you want to save the changes on the Action List? "},
    {742, "Do you want to save the Action List? "},
    {776, "System"},
    {804, "It was not possible to change the Auto Start Settings. Do you have the required rights?"},
    {825, "Loads the saved startup settings if available. "},
    {853, "More information on"},
    {863, "Documemtation of all Functions"},
    {881, "If you wish, you can also enter your e-mail address (of course, this is voluntary). Then we can answer your mail and you can quickly benefit from the modification or improvement of the software."},
    {974, "Characters from <X> to <Y>"},
};

// Numbers of 1-974 that have no English text.
bool IsUnusedEnglishEntry(int32_t N)
{
    // These are 3 single numbers and 65 in the range 885 to 949, 68 together. That leaves 974 - 68
    // = 906 filled entries, the sum the fill test expects.
    return N == 819 || N == 850 || N == 869 || (N >= 885 && N <= 949);
}

// SetUp loads no language, so a test must fill the table itself before it reads an entry.
class SprResGlobalTest : public ::testing::Test {
protected:
    void SetUp() override { SavedHook = SprResLanguageHook; }
    void TearDown() override
    {
        // The hook goes back first, because the reload calls whichever hook is set. In the other
        // order RecordingHook would run once more and leave a table of 1200 entries.
        SprResLanguageHook = SavedHook;
        LoadLanguageStrings(0);
    }
    TSprResLanguageHook SavedHook = nullptr;
};

// Global because the hook is a plain function pointer and cannot carry state. The fixture does not
// empty it, so a test that compares it must clear it first.
std::vector<int32_t> gHookCalls;
void RecordingHook(int32_t ALanguage)
{
    // Expects the table at exactly 975 entries on entry, which also proves that the 1200 of an
    // earlier call were cut back. The resize writes "hook" only into the new entries 975 to 1199
    // and leaves the framework texts alone.
    gHookCalls.push_back(ALanguage);
    EXPECT_EQ(SprResStrings.size(), 975u); // framework entries complete
    SprResStrings.resize(1200, "hook");
}

} // namespace

TEST_F(SprResGlobalTest, EnglishSampleIsExact)
{
    // The comparison is exact to the last blank: entries such as 165 and 709 end in a space that
    // belongs to the text.
    LoadLanguageStrings(0);
    for (const auto& [N, Text] : kEnglishSample)
        EXPECT_EQ(SprResStrings[N], Text) << "entry " << N;
}

TEST_F(SprResGlobalTest, EnglishFillsEveryListedEntryAndNothingElse)
{
    // Without a hook the table ends at the framework entries. One installed by another test in the
    // same process would append its own and break the size check.
    SprResLanguageHook = nullptr;
    LoadLanguageStrings(0);
    // Stops the test on a wrong size, since the loop below indexes up to 974 without a range
    // check.
    ASSERT_EQ(SprResStrings.size(), 975u);
    EXPECT_EQ(SprResStrings[0], "");
    int32_t Filled = 0;
    for (int32_t N = 1; N < 975; ++N) {
        // Works in both directions: a missing text fails, and so does a text in a number that
        // should be unused.
        EXPECT_EQ(SprResStrings[N].empty(), IsUnusedEnglishEntry(N)) << "entry " << N;
        Filled += !SprResStrings[N].empty();
    }
    EXPECT_EQ(Filled, 875 + 8 + 23); // base, neutral, derived
}

TEST_F(SprResGlobalTest, NeutralAndDerivedEntriesInEnglish)
{
    LoadLanguageStrings(0);
    // Neutral entries hold texts that need no translation, such as the native names of languages.
    EXPECT_EQ(SprResStrings[950], "Deutsch");
    EXPECT_EQ(SprResStrings[951], "Ελληνικά");
    EXPECT_EQ(SprResStrings[955], "Русский");
    EXPECT_EQ(SprResStrings[962], "URL-Encode (ab cd \u2192 ab%20cd)");
    EXPECT_EQ(SprResStrings[963], "URL-Decode (ab%20cd \u2192 ab cd)");
    // Derived entries add a fixed sample to a label held elsewhere in the table: 439 is entry 427
    // plus " (Abc)".
    EXPECT_EQ(SprResStrings[439], "Capitalize Words (Abc)");
    EXPECT_EQ(SprResStrings[445], "Randomly Mixed (aBc)");
    EXPECT_EQ(SprResStrings[512], "Digits (0-9)");
    EXPECT_EQ(SprResStrings[513], "Uppercase Latin Letters (A-Z)");
    EXPECT_EQ(SprResStrings[515], "Uppercase Latin Diacritics (\u00C4\u00C1\u00C5...)");
    EXPECT_EQ(SprResStrings[517], "Uppercase Cyrillic Letters (\u0410-\u042F)");
    EXPECT_EQ(SprResStrings[520], "Lowercase Greek Letters (\u03B1-\u03C9)");
    EXPECT_EQ(SprResStrings[550], "Configure Columns...");
    // Language names: the bare native name only where the word equals it.
    EXPECT_EQ(SprResStrings[958], "English");
    // Built from the native name and the word for it in the loaded language: "Deutsch" and entry
    // 487, "German", give "Deutsch (German)".
    EXPECT_EQ(SprResStrings[956], "Deutsch (German)");
    EXPECT_EQ(SprResStrings[957], "Ελληνικά (Greek)");
    EXPECT_EQ(SprResStrings[959], "Español (Spanish)");
    EXPECT_EQ(SprResStrings[960], "Français (French)");
    EXPECT_EQ(SprResStrings[961], "Русский (Russian)");
}

TEST_F(SprResGlobalTest, DerivedEntriesFollowTheTableContents)
{
    // A language whose word for German is "Deutsch" shows the bare name; the
    // labels are built from whatever the filler left in the table.
    LoadLanguageStrings(0);
    // Changes the source entries by hand and then runs only the derivation. A call of
    // LoadLanguageStrings would refill them and lose these values.
    SprResStrings[487] = "Deutsch";
    SprResStrings[427] = "Worte großschreiben";
    SprResStrings[549] = "Spalten konfigurieren";
    SetDerivedStrings();
    EXPECT_EQ(SprResStrings[956], "Deutsch");
    EXPECT_EQ(SprResStrings[439], "Worte großschreiben (Abc)");
    EXPECT_EQ(SprResStrings[550], "Spalten konfigurieren...");
}

TEST_F(SprResGlobalTest, UnknownLanguagesGiveEnglishAndStillCallTheHook)
{
    LoadLanguageStrings(0);
    // Copies only the first 975 entries, so the reference does not depend on what an installed
    // hook appended.
    const std::vector<std::string> English(SprResStrings.begin(), SprResStrings.begin() + 975);
    SprResLanguageHook = RecordingHook;
    gHookCalls.clear();
    // One number just past the last language, one negative and one far outside.
    for (int32_t ID : {17, -1, 1000}) {
        LoadLanguageStrings(ID);
        // The requested number is kept as given, even though the texts fall back to English.
        EXPECT_EQ(SprResLanguage, ID);
        ASSERT_EQ(SprResStrings.size(), 1200u);
        EXPECT_TRUE(std::equal(English.begin(), English.end(), SprResStrings.begin())) << ID;
    }
    // The hook gets the same unchanged number, once for a load and in the order of the loads.
    EXPECT_EQ(gHookCalls, (std::vector<int32_t>{17, -1, 1000}));
}

TEST_F(SprResGlobalTest, EveryLanguageKeepsTheFrameworkSizeWithoutHook)
{
    // Starts with a table grown to 1200, so the first load without a hook has to shrink it and not
    // merely leave its size alone.
    SprResLanguageHook = RecordingHook;
    LoadLanguageStrings(3);
    ASSERT_EQ(SprResStrings.size(), 1200u);
    SprResLanguageHook = nullptr;
    // The range runs one past the known languages at both ends, so the fallback is held to the
    // same size.
    for (int32_t ID = -1; ID <= 17; ++ID) {
        LoadLanguageStrings(ID);
        EXPECT_EQ(SprResStrings.size(), 975u) << ID;
        EXPECT_EQ(SprResStrings[0], "") << ID;
        // 318 stays English except where a language translates it (Italian,
        // Russian, Serbian, Bulgarian, Japanese, Hungarian, Polish, Arabic).
        const bool Translates318 = ID == 7 || ID == 9 || ID == 10 || ID == 11 || ID == 12 ||
                                   ID == 13 || ID == 15 || ID == 16;
        if (!Translates318) {
            EXPECT_EQ(SprResStrings[318], "Trailing Path Delimiter") << ID;
        }
    }
}

TEST_F(SprResGlobalTest, NoTextOfThePreviousFillSurvives)
{
    // Some fillers write entries that the English base leaves empty (819,
    // 869); a later fill must not keep such a text.
    LoadLanguageStrings(0);
    // The three entries are renewed in different ways: 819 has no English text and is only emptied
    // by clearing, 1 is overwritten by the base, and 439 is rebuilt from its label.
    SprResStrings[819] = "left over";
    SprResStrings[1] = "left over";
    SprResStrings[439] = "left over";
    LoadLanguageStrings(0);
    EXPECT_EQ(SprResStrings[819], "");
    EXPECT_EQ(SprResStrings[1], "Information");
    EXPECT_EQ(SprResStrings[439], "Capitalize Words (Abc)");
}

TEST_F(SprResGlobalTest, CheckedAccessor)
{
    LoadLanguageStrings(0);
    EXPECT_EQ(SprResString(1), "Information");
    // The accessor returns a reference to the entry itself, not a copy. A reference kept across a
    // reload may therefore show another text or dangle.
    EXPECT_EQ(&SprResString(1), &SprResStrings[1]);
    EXPECT_EQ(SprResString(-1), "");
    // The size is the first number past the end, so this catches a range check that is off by one.
    EXPECT_EQ(SprResString(static_cast<int32_t>(SprResStrings.size())), "");
    EXPECT_EQ(SprResString(INT32_MAX), "");
    SprResStrings.clear();
    // With an empty table even 0 is out of range.
    EXPECT_EQ(SprResString(0), "");
    EXPECT_EQ(SprResString(975), "");
}

TEST_F(SprResGlobalTest, AssignTextsSkipsEntriesOutsideTheTable)
{
    // Ten entries make 0 to 9 the valid numbers, so 9 is the last that fits and 10 the first that
    // does not.
    SprResStrings.assign(10, "");
    const TSprResText Texts[] = {{2, "two"}, {9, "nine"}, {10, "ten"}, {-20, "neg"}};
    // Arguments are the rows, their count and an offset added to the entry numbers. Rows outside
    // the table are skipped; it does not grow for them.
    SprResAssignTexts(Texts, 4, 0);
    EXPECT_EQ(SprResStrings.size(), 10u);
    EXPECT_EQ(SprResStrings[2], "two");
    EXPECT_EQ(SprResStrings[9], "nine");
    // A count of 1 uses only the first row, and the offset moves it: 2 + 5 = 7.
    SprResAssignTexts(Texts, 1, 5);
    EXPECT_EQ(SprResStrings[7], "two");
}

TEST_F(SprResGlobalTest, LinksUseTheProgramDomain)
{
    LoadLanguageStrings(0);
    // The address appears twice, as link target and as visible text, and both must come from the
    // same macro.
    EXPECT_EQ(SprResStrings[877], "If you should have any suggestions or criticism regarding this software, if you have some wishes for the next release or you want to tell something to Quennel, the author of this software, you can write to us. Simply use our contact form on <a=" LEXAVO_URL_CONTACT ">" LEXAVO_URL_CONTACT "</a>.");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(SprResStrings[878].rfind("On <a=" LEXAVO_URL_QA_PORTAL ">" LEXAVO_URL_QA_PORTAL_DOMAIN "</a> we have established", 0), 0u);
    EXPECT_NE(SprResStrings[880].find("website:<p2><a=" LEXAVO_URL_SUPPORT ">"), std::string::npos);
    EXPECT_NE(SprResStrings[882].find("website:<p2><a=" LEXAVO_URL_CUSTOM_SOFTWARE ">"), std::string::npos);
    const std::string& Zip = SprResStrings[883];
    // Compares the tail. A text shorter than the tail would wrap the unsigned subtraction and make
    // substr throw, which also fails the test.
    EXPECT_EQ(Zip.substr(Zip.size() - std::string("on:\r\n" LEXAVO_URL_ZIP_HELP).size()), "on:\r\n" LEXAVO_URL_ZIP_HELP);
    EXPECT_NE(Zip.find(".\r\n\r\nPlease unzip"), std::string::npos);
}

#ifdef LEXAVO_SOURCE_DIR
namespace {

// Decodes one text of the data file format (\r\n, \\ and {URL:NAME}).
std::string DecodeDataText(const std::string& AText)
{
    static const std::map<std::string, std::string> Urls = {
        {"CONTACT", LEXAVO_URL_CONTACT},
        {"QA_PORTAL", LEXAVO_URL_QA_PORTAL},
        {"QA_PORTAL_DOMAIN", LEXAVO_URL_QA_PORTAL_DOMAIN},
        {"SUPPORT", LEXAVO_URL_SUPPORT},
        {"CUSTOM_SOFTWARE", LEXAVO_URL_CUSTOM_SOFTWARE},
        {"ZIP_HELP", LEXAVO_URL_ZIP_HELP},
        {"PRODUCT_EN", LEXAVO_URL_PRODUCT_EN},
    };
    std::string R;
    for (size_t i = 0; i < AText.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (AText[i] == '\\' && i + 1 < AText.size()) {
            char C = AText[++i];
            // Characters other than r and n stand for themselves, which turns a doubled backslash
            // into one.
            R += C == 'r' ? '\r' : C == 'n' ? '\n' : C;
        } else if (AText.compare(i, 5, "{URL:") == 0) {
            // For "{URL:CONTACT}" at position 0 the brace is at 12, so the name starts at 5 and
            // has 12 - 0 - 5 = 7 characters. An unknown name makes at() throw.
            size_t End = AText.find('}', i);
            R += Urls.at(AText.substr(i + 5, End - i - 5));
            // The loop's own increment then steps over the closing brace.
            i = End;
        } else {
            R += AText[i];
        }
    }
    return R;
}

std::map<int32_t, std::string> ReadDataFile(const std::string& APath)
{
    std::map<int32_t, std::string> Result;
    // A file that cannot be opened gives an empty map, which the size checks of the caller catch.
    std::ifstream In(APath, std::ios::binary);
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#')
            continue;
        // The text runs from the first quote to the last, so quotes inside it do not end it and a
        // carriage return behind it is dropped.
        size_t First = Line.find('"');
        size_t Last = Line.rfind('"');
        // stoi stops behind the digits. A repeated number replaces the earlier text and leaves the
        // map one short.
        Result[std::stoi(Line.substr(0, First))] = DecodeDataText(Line.substr(First + 1, Last - First - 1));
    }
    return Result;
}

} // namespace

// The generated table equals the data file it was generated from, entry for
// entry (catches escaping faults of the generator and a stale source).
TEST_F(SprResGlobalTest, GeneratedEnglishMatchesDataFile)
{
    const auto Framework = ReadDataFile(std::string(LEXAVO_SOURCE_DIR) + "/tools/data/sprres_en.txt");
    const auto Program = ReadDataFile(std::string(LEXAVO_SOURCE_DIR) + "/tools/data/sprprog_en.txt");
    // Without the counts an empty or shortened file would pass, since the loops check only what
    // was read.
    ASSERT_EQ(Framework.size(), 875u);
    ASSERT_EQ(Program.size(), 115u);
    // The program texts enter the table only through this hook.
    SprResLanguageHook = SetProgLanguageStrings;
    LoadLanguageStrings(0);
    for (const auto& [N, Text] : Framework)
        EXPECT_EQ(SprResStrings.at(N), Text) << "entry " << N;
    for (const auto& [N, Text] : Program)
        EXPECT_EQ(SprResStrings.at(975 + N), Text) << "program text " << N;
}

// Asks the generator itself whether its sources are current, so it needs no filled table and no
// fixture.
TEST(SprResGenerator, GeneratedSourcesAreUpToDate)
{
    REQUIRE_JUDGE("python3");
    const TCommandRun Check = RunJudgeArgv({PythonJudge(), std::string(LEXAVO_SOURCE_DIR) + "/tools/gen_sprres.py", "--check"});
    EXPECT_TRUE(Check.Ok()) << "tools/gen_sprres.py --check: " << Check;
}
#endif
