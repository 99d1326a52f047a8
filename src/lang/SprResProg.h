#pragma once
// The program's own texts of the UI string table: program text n (0-122) is
// entry 975 + n. They are rebuilt by the table's language hook at the end of
// every LoadLanguageStrings, in the same language as the framework's texts.

#include <cstdint>

// Number of the first program entry and the table's length after a fill.
constexpr int32_t SprResProgBase = 975;
constexpr int32_t SprResProgCount = 123;
constexpr int32_t SprResTotalCount = SprResProgBase + SprResProgCount; // 1098

// Installs SetProgLanguageStrings as SprResLanguageHook. The unit does this on
// its own at program start; the main program calls it as well before the first
// window exists, because a static library drops units nobody references.
void InitSprResProg();

// The language hook: grows the table to 1098 entries and rebuilds 975-1097
// for ALanguage (a LanguageID).
void SetProgLanguageStrings(int32_t ALanguage);

// Entry ABase + 115 := "CSV".
void SetProgNeutralStrings(int32_t ABase);

// Entries ABase + 116 to ABase + 122, composed from other entries.
void SetComposedProgStrings(int32_t ABase, int32_t ALanguage);

// The program's fillers: text n to entry ABase + n. Korean and Hungarian have
// none (the program does not offer them).
void SetProgStringsEN(int32_t ABase);
void SetProgStringsDE(int32_t ABase);
void SetProgStringsDA(int32_t ABase);
void SetProgStringsPTBR(int32_t ABase);
void SetProgStringsES(int32_t ABase);
void SetProgStringsZHSIMP(int32_t ABase);
void SetProgStringsFR(int32_t ABase);
void SetProgStringsRU(int32_t ABase);
void SetProgStringsNL(int32_t ABase);
void SetProgStringsIT(int32_t ABase);
void SetProgStringsJA(int32_t ABase);
void SetProgStringsSR(int32_t ABase);
void SetProgStringsPL(int32_t ABase);
void SetProgStringsAR(int32_t ABase);
void SetProgStringsBG(int32_t ABase);
