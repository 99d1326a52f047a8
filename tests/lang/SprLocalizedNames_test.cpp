/*
 * Checks how numeric ids become display names through the global string table SprResStrings, and
 * how a noun and a format name are joined in a language's word order. The fixture fills the table
 * with English before a test and again after it, so a test may overwrite or even clear entries.
 * The name functions take an id, and for encodings and line breaks also a flag that picks the long
 * or the short form. JoinInLanguageOrder gets its language as an argument and is tested without
 * the fixture.
 */
#include "SprLocalizedNames.h"
#include "SprResGlobal.h"

#include <gtest/gtest.h>

namespace {

class SprLocalizedNamesTest : public ::testing::Test {
protected:
    // Language 0 is English, the language of the texts expected below. The table outlives a test,
    // so without the reload in TearDown an overwritten entry would reach the next one.
    void SetUp() override { LoadLanguageStrings(0); }
    void TearDown() override { LoadLanguageStrings(0); }
};

} // namespace

TEST_F(SprLocalizedNamesTest, EncodingNamesLongForm)
{
    // The last rows cover ids without a name: -1 lies below the range, 4 in the gap between 3 and
    // 5, and 999 between known ids. They must give a text, not fail.
    const std::pair<int32_t, const char*> Cases[] = {
        {0, "ASCII (7 BIT)"}, {1, "WINDOWS-ANSI"}, {2, "Auto Detect"}, {3, "Keep"},
        {1200, "UTF-16 Little Endian"}, {1201, "UTF-16 Big Endian"},
        {1250, "WINDOWS-1250 (Central European)"}, {1251, "WINDOWS-1251 (Cyrillic)"},
        {1252, "WINDOWS-1252 (Western European)"}, {1253, "WINDOWS-1253 (Greek)"},
        {12000, "UTF-32 Little Endian"}, {12001, "UTF-32 Big Endian"},
        {64999, "UTF-7 ANSI"}, {65000, "UTF-7"}, {65001, "UTF-8"}, {65002, "UTF-8 BOM"},
        {88591, "LATIN-1 (ISO 8859-1)"}, {88592, "LATIN-2 (ISO 8859-2)"},
        // the base library's long names
        {5, "BINARY"}, {100, "UTF-1"}, {101, "SCSU"}, {102, "BOCU-1"}, {103, "UTF-EBCDIC"},
        {437, "CP437"}, {54936, "GB-18030"}, {-1, "Unknown"}, {4, "Unknown"}, {999, "Unknown"},
    };
    for (const auto& [ID, Name] : Cases)
        EXPECT_EQ(LocalizedEncodingName(ID, true), Name) << ID;
}

TEST_F(SprLocalizedNamesTest, EncodingNamesShortForm)
{
    // Short forms are fixed tokens and do not come from the translated entries, as the next test
    // shows for id 2.
    const std::pair<int32_t, const char*> Cases[] = {
        {65001, "UTF-8"}, {2, "AUTO"}, {3, "KEEP"}, {0, "ASCII"}, {1, "WINDOWS ANSI"},
        {1200, "UTF-16 LE"}, {12001, "UTF-32 BE"}, {1252, "WINDOWS-1252"},
        {88591, "LATIN-1"}, {999, "UNKOWN"}, {-7, "UNKOWN"},
    };
    for (const auto& [ID, Name] : Cases)
        EXPECT_EQ(LocalizedEncodingName(ID, false), Name) << ID;
}

TEST_F(SprLocalizedNamesTest, NamesFollowTheTableLoadedLast)
{
    // What a Russian fill leaves in the entries these names read.
    SprResStrings[315] = "Автоопределение";
    // Entry 493 is only the part in brackets: the long name of 1252 is built as "WINDOWS-1252 (" +
    // entry + ")", so the code page stays the same in another language.
    SprResStrings[493] = "Западноевропейский";
    SprResStrings[456] = "Запятая";
    EXPECT_EQ(LocalizedEncodingName(2, true), "Автоопределение");
    EXPECT_EQ(LocalizedEncodingName(2, false), "AUTO");
    EXPECT_EQ(LocalizedEncodingName(1252, true), "WINDOWS-1252 (Западноевропейский)");
    // Line break 1 and encoding 2 share entry 315, so one changed entry shows in both names.
    EXPECT_EQ(LocalizedLineBreakName(1, true), "Автоопределение");
    EXPECT_EQ(LocalizedCSVParamName(11), "Запятая");
    // The same call must now give the English text again, which fails if a name is kept from an
    // earlier call.
    LoadLanguageStrings(0);
    EXPECT_EQ(LocalizedEncodingName(2, true), "Auto Detect");
}

TEST_F(SprLocalizedNamesTest, LineBreakNames)
{
    const std::string LF = "LF - Unix, Linux, macOS, Mac OS X, Android, AmigaOS, BSD (U+000A)";
    EXPECT_EQ(LocalizedLineBreakName(10, false), LF);
    EXPECT_EQ(LocalizedLineBreakName(10, true), LF);
    // The ids mirror the characters: 10 and 13 are the decimal codes of LF and CR, 1310 is CR
    // followed by LF, and 2029 has the digits of U+2029.
    EXPECT_EQ(LocalizedLineBreakName(1310, true), "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (0D 0A)");
    EXPECT_EQ(LocalizedLineBreakName(13, false), "CR - Classic Mac OS, Apple II, Commodore C64, OS-9 (U+000D)");
    EXPECT_EQ(LocalizedLineBreakName(2029, true), "PS - Unicode Paragraph Separator (U+2029)");
    EXPECT_EQ(LocalizedLineBreakName(4, true), "BINARY");
    EXPECT_EQ(LocalizedLineBreakName(7, false), "NO");
    EXPECT_EQ(LocalizedLineBreakName(7, true), "No Character");
    EXPECT_EQ(LocalizedLineBreakName(8, true), "Unknown");
    EXPECT_EQ(LocalizedLineBreakName(8, false), "UNKOWN");
    // The cast turns -10 into 4294967286, so a negative id arrives as a huge unsigned one and must
    // still end in the fallback.
    EXPECT_EQ(LocalizedLineBreakName(static_cast<uint32_t>(-10), true), "Unknown");
    EXPECT_EQ(LocalizedLineBreakName(130, true), "Line Break after this Number of Characters (Fixed Line Length)");
    EXPECT_EQ(LocalizedLineBreakName(130, false), "FIXED");
    const std::tuple<uint32_t, const char*, const char*> Params[] = {
        {1, "Auto Detect", "AUTO"}, {2, "Keep", "KEEP"}, {3, "System Line Break", "SYSTEM"},
        {110, "Custom Character", "CUSTOM_STR"},
        {111, "Line Break at each of these Characters (comma-separated)", "CUSTOM_STRS"},
        {120, "Custom Code Point", "CUSTOM_CP"},
        {121, "Line Break at each of these Code Points (comma-separated)", "CUSTOM_CPS"},
    };
    for (const auto& [ID, Long, Short] : Params) {
        EXPECT_EQ(LocalizedLineBreakName(ID, true), Long) << ID;
        EXPECT_EQ(LocalizedLineBreakName(ID, false), Short) << ID;
    }
}

TEST_F(SprLocalizedNamesTest, CSVParamNames)
{
    // Ids without a name give an empty text here, not "Unknown". The last rows try 0, the gap at
    // 3, 41 just past the end, and -1 wrapped to 4294967295.
    const std::pair<uint32_t, const char*> Cases[] = {
        {1, "Auto Detect"}, {2, "Keep"}, {10, "System"}, {11, "Comma"}, {12, "Semicolon"},
        {13, "Vertical Bar"}, {14, "Hyphen"}, {15, "Space"}, {16, "Tab"}, {17, "No Character"},
        {20, "Single Quote"}, {21, "Double Quote"}, {30, "Custom Character"},
        {31, "New Field after each of these Characters (comma-separated)"}, {32, "Custom Code Point"},
        {33, "New Field after each of these Code Points (comma-separated)"},
        {40, "New Field after this Number of Characters (Fixed Field Length)"},
        {0, ""}, {3, ""}, {41, ""}, {static_cast<uint32_t>(-1), ""},
    };
    for (const auto& [ID, Name] : Cases)
        EXPECT_EQ(LocalizedCSVParamName(ID), Name) << ID;
}

TEST_F(SprLocalizedNamesTest, NamesBeforeTheFirstFillDoNotCrash)
{
    // An empty table makes each entry number out of range, so a plain index would read past the
    // end.
    SprResStrings.clear();
    EXPECT_EQ(LocalizedEncodingName(2, true), "");
    // Name 40 joins two entries with a fixed " (" and ")", and these remain when both entries read
    // as empty.
    EXPECT_EQ(LocalizedCSVParamName(40), " ()");
}

TEST(JoinInLanguageOrder, WordOrderByLanguage)
{
    // Columns are noun, format, language and result. Four patterns occur: format first with a
    // space (0), with a hyphen (1), without a separator (5), and noun first (4). The unknown
    // languages 99 and -1 join as English does.
    const std::tuple<const char*, const char*, int32_t, const char*> Cases[] = {
        {"Document", "DOCX", 0, "DOCX Document"},
        {"Dokument", "DOCX", 1, "DOCX-Dokument"},
        {"Web страница", "HTML", 7, "HTML Web страница"},
        {"Tabel", "CSV", 2, "CSV-Tabel"},
        {"Webpagina", "HTML 5", 8, "HTML 5 Webpagina"},
        {"Document", "DOCX", 6, "Document DOCX"},
        {"Documento", "ODT", 4, "Documento ODT"},
        {"Dokument", "RTF", 12, "Dokument RTF"},
        {"文档", "DOCX", 5, "DOCX文档"},
        {"文書", "RTF", 10, "RTF文書"},
        {"Документ", "DOCX", 15, "DOCX Документ"},
        {"Dokumentum", "DOCX", 16, "DOCX Dokumentum"},
        {"مستند", "DOCX", 13, "DOCX مستند"},
        {"Document", "DOCX", 99, "DOCX Document"},
        {"Document", "DOCX", -1, "DOCX Document"},
    };
    for (const auto& [Noun, Format, ID, Expected] : Cases)
        EXPECT_EQ(JoinInLanguageOrder(Noun, Format, ID), Expected) << ID;
}
