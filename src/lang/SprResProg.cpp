/*
 * Rebuilds the program's part of the UI string table for one language in layers, each laid over
 * the one before. Neutral and English texts come first, the chosen language's filler writes over
 * them, and the composed texts come last because they are joined from entries already filled.
 */
#include "SprResProg.h"

#include "LexavoLinks.h"
#include "SprResGlobal.h"

namespace {

using TProgFiller = void (*)(int32_t);

TProgFiller ProgFiller(int32_t ALanguage)
{
    switch (ALanguage) {
    case 1: return SetProgStringsDE;
    case 2: return SetProgStringsDA;
    case 3: return SetProgStringsPTBR;
    case 4: return SetProgStringsES;
    case 5: return SetProgStringsZHSIMP;
    case 6: return SetProgStringsFR;
    case 7: return SetProgStringsRU;
    case 8: return SetProgStringsNL;
    case 9: return SetProgStringsIT;
    case 10: return SetProgStringsJA;
    case 11: return SetProgStringsSR;
    case 12: return SetProgStringsPL;
    case 13: return SetProgStringsAR;
    case 15: return SetProgStringsBG;
    default: return nullptr; // 0 English, 14 Korean, 16 Hungarian, unknown
    }
}

void SetEntry(int32_t AIndex, std::string AText)
{
    // An index outside the table is dropped silently, so neutral or composed texts set before the
    // table has grown are lost without an error.
    if (AIndex >= 0 && static_cast<std::size_t>(AIndex) < SprResStrings.size())
        SprResStrings[AIndex] = std::move(AText);
}

// The unit's start: install the hook before any window reads the table.
[[maybe_unused]] const bool kHookInstalled = (InitSprResProg(), true);

} // namespace

void InitSprResProg()
{
    SprResLanguageHook = SetProgLanguageStrings;
}

void SetProgNeutralStrings(int32_t ABase)
{
    SetEntry(ABase + 115, "CSV");
}

void SetComposedProgStrings(int32_t ABase, int32_t ALanguage)
{
    // Reads the table as it stands now: entry 975, used below, is itself a program text, so the
    // language filler must have run.
    SetEntry(ABase + 116, SprResString(418) + ", " + SprResString(408));
    SetEntry(ABase + 117, SprResString(418) + ", " + SprResString(409));
    SetEntry(ABase + 118, SprResString(407) + ", " + SprResString(408));
    SetEntry(ABase + 119, SprResString(407) + ", " + SprResString(409));
    SetEntry(ABase + 120, SprResString(975) + " " + SprResString(420));
    SetEntry(ABase + 121, SprResString(975) + " " + SprResString(687));
    SetEntry(ABase + 122, SprResString(853) + ": " + std::string(LexavoLinks::SyllableListPage(ALanguage)));
}

void SetProgLanguageStrings(int32_t ALanguage)
{
    // Entries 0-974 stay; 975-1097 start empty.
    SprResStrings.resize(SprResFrameworkCount);
    // Growing after the cut gives empty strings; one resize to the full length would keep the
    // previous language's texts.
    SprResStrings.resize(SprResTotalCount);
    SetProgNeutralStrings(SprResProgBase);
    SetProgStringsEN(SprResProgBase);
    // Language 14 has no filler and keeps the English texts; with a filler, an entry it does not
    // write stays English.
    if (TProgFiller Filler = ProgFiller(ALanguage))
        Filler(SprResProgBase);
    SetComposedProgStrings(SprResProgBase, ALanguage);
}
