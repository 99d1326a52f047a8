/*
 * Answers questions about a UI language from two constant tables whose row positions are the keys:
 * the first is indexed by LanguageID, the second by TLanguages ordinal. The second also carries
 * the LanguageID, so a listed choice passes through LanguageToID before its codes can be looked
 * up. The table lookups check their argument first and give a fixed fall-back for a number outside
 * 0-16, so rows must not be moved or dropped.
 */
#include "SprConsts.h"

#include <array>

namespace {

struct TLanguageRow {
    const char* Code;
    const char* ISOCode;
};

// By LanguageID.
constexpr std::array<TLanguageRow, LanguageCount> kByID = {{
    {"EN", "en"},
    {"DE", "de"},
    {"DA", "da"},
    {"PTBR", "pt"},
    {"ES", "es"},
    {"ZHSIMP", "zh"},
    {"FR", "fr"},
    {"RU", "ru"},
    {"NL", "nl"},
    {"IT", "it"},
    {"JA", "ja"},
    {"SR", "sr"},
    {"PL", "pl"},
    {"AR", "ar"},
    {"KO", "ko"},
    {"BG", "bg"},
    {"HU", "hu"},
}};

// ID bridges the two numberings, which part after the third row: langES has ordinal 3 but
// LanguageID 4, while LanguageID 3 is Brazilian Portuguese.
struct TEnumRow {
    LanguageID ID;
    const char* NativeName;
};

// By TLanguages ordinal.
constexpr std::array<TEnumRow, LanguageCount> kByEnum = {{
    {0, "English"},                                    // langEN
    {1, "Deutsch"},                                    // langDE
    {2, "Dansk"},                                      // langDA
    {4, "Espa\u00F1ol"},                               // langES
    {6, "Fran\u00E7ais"},                              // langFR
    {9, "Italiano"},                                   // langIT
    {16, "Magyar"},                                    // langHU
    {8, "Nederlands"},                                 // langNL
    {12, "Polski"},                                    // langPL
    {3, "Portugu\u00EAs do Brasil"},                   // langPTBR
    {7, "\u0420\u0443\u0441\u0441\u043A\u0438\u0439"}, // langRU
    {11, "\u0421\u0440\u043F\u0441\u043A\u0438"},      // langSR
    {15, "\u0411\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438"}, // langBG
    {13, "\u0627\u064E\u0644\u0652\u0639\u064E\u0631\u064E\u0628\u0650\u064A\u064E\u0651\u0629"}, // langAR
    {10, "\u65E5\u672C\u8A9E"},                        // langJA
    {14, "\uD55C\uAD6D\uC5B4"},                        // langKO
    {5, "\u7B80\u4F53\u4E2D\u6587"},                   // langZHSIMP
}};

// The lower bound matters because LanguageToID returns -1 for a bad value, and callers may pass
// that straight on.
bool ValidID(LanguageID ID) { return ID >= 0 && ID < LanguageCount; }
bool ValidEnum(TLanguages L) { return L >= 0 && L < LanguageCount; }

} // namespace

std::string LanguageIDToCode(LanguageID ID)
{
    return ValidID(ID) ? kByID[ID].Code : "";
}

std::string LanguageIDToISOCode(LanguageID ID, bool AUpperCase)
{
    std::string Result = ValidID(ID) ? kByID[ID].ISOCode : "xx";
    // Shifts just a to z, independent of the C locale: "pt" becomes "PT".
    if (AUpperCase)
        for (char& c : Result)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
    return Result;
}

LanguageID LanguageToID(TLanguages ALanguage)
{
    return ValidEnum(ALanguage) ? kByEnum[ALanguage].ID : -1;
}

std::string LanguageNativeName(TLanguages ALanguage)
{
    return ValidEnum(ALanguage) ? kByEnum[ALanguage].NativeName : "";
}

bool IsRightToLeftLanguage(LanguageID ID)
{
    return ID == 13;
}
