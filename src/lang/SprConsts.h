#pragma once
// The user-interface languages of the framework and their identifiers.
//
// Two numberings exist: TLanguages is the order in which language choices are
// listed; LanguageID is the stable number that language properties, events,
// the string table fill and the stored language choice use. Conversion exists
// only from TLanguages to LanguageID.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// The 17 UI languages in listing order (stored as a 32-bit value).
enum TLanguages : int32_t {
    langEN,
    langDE,
    langDA,
    langES,
    langFR,
    langIT,
    langHU,
    langNL,
    langPL,
    langPTBR,
    langRU,
    langSR,
    langBG,
    langAR,
    langJA,
    langKO,
    langZHSIMP
};

constexpr int32_t LanguageCount = 17;

// Set of TLanguages, 32 bits wide: bit n stands for the language of ordinal n.
struct TLanguageSet {
    uint32_t Bits = 0;

    constexpr TLanguageSet() = default;
    constexpr TLanguageSet(std::initializer_list<TLanguages> ALanguages)
    {
        for (TLanguages L : ALanguages)
            Include(L);
    }
    constexpr void Include(TLanguages ALanguage)
    {
        if (ALanguage >= 0 && ALanguage < LanguageCount)
            Bits |= uint32_t(1) << ALanguage;
    }
    constexpr void Exclude(TLanguages ALanguage)
    {
        if (ALanguage >= 0 && ALanguage < LanguageCount)
            Bits &= ~(uint32_t(1) << ALanguage);
    }
    constexpr bool Contains(TLanguages ALanguage) const
    {
        return ALanguage >= 0 && ALanguage < LanguageCount && (Bits >> ALanguage) & 1u;
    }
    constexpr bool Empty() const { return Bits == 0; }
    friend constexpr bool operator==(TLanguageSet, TLanguageSet) = default;
};

// The language number: 0 EN, 1 DE, 2 DA, 3 PTBR, 4 ES, 5 ZHSIMP, 6 FR, 7 RU,
// 8 NL, 9 IT, 10 JA, 11 SR, 12 PL, 13 AR, 14 KO, 15 BG, 16 HU. Any other value
// names no language.
using LanguageID = int32_t;

// Handler of a change of language; receives the new LanguageID.
using TLanguageChangeNotification = std::function<void(int32_t ANewLanguage)>;

// "EN", "DE", ..., "PTBR", "ZHSIMP"; "" for an ID outside 0-16. Lower-cased it
// is the stored language choice ("lang=" in lang.cfg).
std::string LanguageIDToCode(LanguageID ID);

// Two-letter code ("en", "pt", "zh", ...); "xx" for an ID outside 0-16.
// AUpperCase upper-cases the result (also the fall-back).
std::string LanguageIDToISOCode(LanguageID ID, bool AUpperCase);

// LanguageID of a TLanguages value; -1 for a value outside the enumeration.
LanguageID LanguageToID(TLanguages ALanguage);

// The language's name in its own language; "" outside the enumeration.
std::string LanguageNativeName(TLanguages ALanguage);

// True exactly for 13 (Arabic). Mirroring a window's layout is done by the
// GUI layer (layout direction) when it applies the language.
bool IsRightToLeftLanguage(LanguageID ID);
