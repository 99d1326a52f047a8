// Behaviour of the translated program texts as the program sees it after a
// language switch (the form rules themselves are checked in LanguageForms_test).

#include "LexavoLinks.h"
#include "SprResGlobal.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kEnglish1010 = "Your current syllable list does not contain any frequencies.";
const std::string kEnglish1018 = "Please copy or load a text into the field \"Input\" first.";

// Languages with a program filler (Korean 14 and Hungarian 16 have none).
constexpr int32_t kProgramLanguages[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};

size_t CodePoints(const std::string& AText)
{
    size_t N = 0;
    for (unsigned char C : AText)
        if ((C & 0xC0) != 0x80)
            ++N;
    return N;
}

class ProgramTranslationsTest : public ::testing::Test {
protected:
    void SetUp() override { InitSprResProg(); }
    void TearDown() override { LoadLanguageStrings(0); }
};

} // namespace

TEST_F(ProgramTranslationsTest, GermanTellingRows)
{
    LoadLanguageStrings(1);
    EXPECT_EQ(SprResStrings[975], "Zähler");
    EXPECT_EQ(SprResStrings[976], "Generator");
    EXPECT_EQ(SprResStrings[988], "Ausgabe des Zählers");
    // 1096 is composed from the German counter and output, not the German 988.
    EXPECT_EQ(SprResStrings[1096], SprResStrings[975] + " " + SprResStrings[687]);
    EXPECT_NE(SprResStrings[1096], SprResStrings[988]);
    EXPECT_EQ(SprResStrings[1091], SprResStrings[418] + ", " + SprResStrings[408]);
    EXPECT_NE(SprResStrings[1091], "Letters, Ascending");
    EXPECT_EQ(SprResStrings[1097], SprResStrings[853] + ": " LEXAVO_URL_SYLLABLE_LISTS_DE);
    EXPECT_NE(SprResStrings[1089].find("<a=" LEXAVO_URL_PRODUCT_DE ">"), std::string::npos);
}

TEST_F(ProgramTranslationsTest, GroupLeftEnglishStaysEnglishAfterASwitch)
{
    LoadLanguageStrings(1);
    ASSERT_NE(SprResStrings[1010], kEnglish1010);
    LoadLanguageStrings(2); // Danish
    EXPECT_EQ(SprResStrings[975], "Tæller");
    EXPECT_EQ(SprResStrings[1010], kEnglish1010);
    EXPECT_EQ(SprResStrings[1018], kEnglish1018);

    LoadLanguageStrings(11); // Serbian translates 1018 but not 1010
    EXPECT_EQ(SprResStrings[1010], kEnglish1010);
    EXPECT_NE(SprResStrings[1018], kEnglish1018);
    EXPECT_FALSE(SprResStrings[1018].empty());
}

TEST_F(ProgramTranslationsTest, ComposedEntriesUseTheLanguagesOwnTexts)
{
    for (int32_t ID : kProgramLanguages) {
        SCOPED_TRACE(ID);
        LoadLanguageStrings(ID);
        const auto& S = SprResStrings;
        EXPECT_EQ(S[1091], S[418] + ", " + S[408]);
        EXPECT_EQ(S[1092], S[418] + ", " + S[409]);
        EXPECT_EQ(S[1093], S[407] + ", " + S[408]);
        EXPECT_EQ(S[1094], S[407] + ", " + S[409]);
        EXPECT_EQ(S[1095], S[975] + " " + S[420]);
        EXPECT_EQ(S[1096], S[975] + " " + S[687]);
        EXPECT_EQ(S[1097], S[853] + ": " + std::string(LexavoLinks::SyllableListPage(ID)));
        EXPECT_NE(S[975], "Counter"); // every program language names its counter
    }
}

TEST_F(ProgramTranslationsTest, HelpLinkEndsTheParagraphExceptInArabic)
{
    for (int32_t ID : kProgramLanguages) {
        SCOPED_TRACE(ID);
        LoadLanguageStrings(ID);
        const std::string& Help = SprResStrings[1089];
        const size_t Open = Help.find("<a=");
        const size_t Close = Help.find("</a>");
        ASSERT_NE(Open, std::string::npos);
        ASSERT_NE(Close, std::string::npos);
        if (ID == 13) {
            EXPECT_EQ(Open, 0u);
            EXPECT_GT(CodePoints(Help.substr(Close + 4)), 40u); // the sentence follows
        } else {
            // Only closing punctuation or a short closing phrase after the link.
            EXPECT_LE(CodePoints(Help.substr(Close + 4)), 12u);
            EXPECT_GT(Open, 40u);
        }
    }
}

TEST_F(ProgramTranslationsTest, MissingPositionsFollowTheLabel)
{
    // The creator appends the positions directly to 1009.
    LoadLanguageStrings(13);
    const std::string Arabic = SprResStrings[1009] + "1, 3";
    EXPECT_NE(Arabic.find(" 1, 3"), std::string::npos);
    EXPECT_EQ(Arabic.find("\r\n\r\n1, 3"), std::string::npos);

    LoadLanguageStrings(10);
    const std::string Japanese = SprResStrings[1009] + "1, 3";
    EXPECT_NE(Japanese.find("\r\n\r\n\u6B20\u5E2D\uFF1A1, 3"), std::string::npos);
}
