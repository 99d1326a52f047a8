/*
 * Pins down the fixed language data: codes, ISO codes, native names, writing direction and the set
 * type. Two numberings are in play, the language ID and the TLanguages value, and LanguageToID
 * leads from the second to the first, so a value of one must not be passed where the other is
 * expected. Input out of range is part of the contract and gives a fallback such as an empty text,
 * "xx" or -1.
 */
#include "SprConsts.h"

#include <gtest/gtest.h>

#include <set>

TEST(SprConsts, CodesByLanguageID)
{
    const char* Codes[] = {"EN", "DE", "DA", "PTBR", "ES", "ZHSIMP", "FR", "RU", "NL",
                           "IT", "JA", "SR", "PL", "AR", "KO", "BG", "HU"};
    for (int32_t ID = 0; ID < 17; ++ID)
        EXPECT_EQ(LanguageIDToCode(ID), Codes[ID]) << ID;
    EXPECT_EQ(LanguageIDToCode(17), "");
    EXPECT_EQ(LanguageIDToCode(-1), "");
}

TEST(SprConsts, ISOCodes)
{
    EXPECT_EQ(LanguageIDToISOCode(0, false), "en");
    EXPECT_EQ(LanguageIDToISOCode(3, false), "pt");
    EXPECT_EQ(LanguageIDToISOCode(5, false), "zh");
    EXPECT_EQ(LanguageIDToISOCode(5, true), "ZH");
    EXPECT_EQ(LanguageIDToISOCode(16, false), "hu");
    EXPECT_EQ(LanguageIDToISOCode(99, false), "xx");
    EXPECT_EQ(LanguageIDToISOCode(-5, true), "XX");
}

TEST(SprConsts, EnumerationToID)
{
    EXPECT_EQ(LanguageToID(langHU), 16);
    EXPECT_EQ(LanguageToID(langPTBR), 3);
    EXPECT_EQ(LanguageToID(langAR), 13);
    EXPECT_EQ(LanguageToID(langZHSIMP), 5);
    EXPECT_EQ(LanguageToID(static_cast<TLanguages>(17)), -1);
    EXPECT_EQ(LanguageToID(static_cast<TLanguages>(-1)), -1);
    // The two numberings agree only for EN, DE, DA, SR and AR; every ID once.
    std::set<int32_t> IDs;
    for (int32_t L = 0; L < LanguageCount; ++L) {
        int32_t ID = LanguageToID(static_cast<TLanguages>(L));
        IDs.insert(ID);
        // Compares two truth values, so it fails when one of the five listed languages stops
        // agreeing and also when another one starts to.
        EXPECT_EQ(ID == L, L == 0 || L == 1 || L == 2 || L == 11 || L == 13) << L;
    }
    // Seventeen distinct IDs with 0 as the lowest and 16 as the highest can only be 0 to 16
    // without a gap.
    EXPECT_EQ(IDs.size(), 17u);
    EXPECT_EQ(*IDs.begin(), 0);
    EXPECT_EQ(*IDs.rbegin(), 16);
}

TEST(SprConsts, NativeNames)
{
    EXPECT_EQ(LanguageNativeName(langHU), "Magyar");
    EXPECT_EQ(LanguageNativeName(langFR), "Français");
    EXPECT_EQ(LanguageNativeName(langPTBR), "Português do Brasil");
    EXPECT_EQ(LanguageNativeName(langRU), "Русский");
    EXPECT_EQ(LanguageNativeName(langSR), "Српски");
    EXPECT_EQ(LanguageNativeName(langBG), "Български");
    EXPECT_EQ(LanguageNativeName(langJA), "日本語");
    EXPECT_EQ(LanguageNativeName(langKO), "한국어");
    EXPECT_EQ(LanguageNativeName(langZHSIMP), "简体中文");
    const std::string Arabic = LanguageNativeName(langAR);
    // size() counts bytes, and each of these code points takes two in UTF-8.
    EXPECT_EQ(Arabic.size(), 28u); // 14 code points with the vowel marks
    EXPECT_EQ(Arabic, "اَلْعَرَبِيَّة");
    EXPECT_EQ(LanguageNativeName(static_cast<TLanguages>(17)), "");
}

TEST(SprConsts, RightToLeftOnlyArabic)
{
    for (int32_t ID = -2; ID < 20; ++ID)
        EXPECT_EQ(IsRightToLeftLanguage(ID), ID == 13) << ID;
}

TEST(SprConsts, LanguageSet)
{
    TLanguageSet S{langEN, langAR, langZHSIMP};
    EXPECT_TRUE(S.Contains(langEN));
    EXPECT_TRUE(S.Contains(langZHSIMP));
    EXPECT_FALSE(S.Contains(langKO));
    // The bit position is the TLanguages value, not the language ID: langZHSIMP sets bit 16
    // although its ID is 5.
    EXPECT_EQ(S.Bits, (1u << 0) | (1u << 13) | (1u << 16));
    S.Exclude(langAR);
    S.Include(langKO);
    EXPECT_EQ(S.Bits, (1u << 0) | (1u << 15) | (1u << 16));
    S.Include(static_cast<TLanguages>(40)); // ignored, no undefined shift
    EXPECT_EQ(S.Bits, (1u << 0) | (1u << 15) | (1u << 16));
    EXPECT_FALSE(S.Contains(static_cast<TLanguages>(40)));
    EXPECT_TRUE(TLanguageSet().Empty());
}
