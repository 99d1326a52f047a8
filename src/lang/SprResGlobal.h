#pragma once
// The shared UI string table: every caption, message and hint of the program
// is read from it by a fixed entry number. Entries 0-974 belong to the
// framework, entries from 975 on to the program (filled by the language hook).
//
// Read entries through SprResString(n): a number outside the table gives the
// empty text. The table is filled and refilled by LoadLanguageStrings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Number of framework entries (0-974); the program's entries follow.
constexpr int32_t SprResFrameworkCount = 975;

// The table itself (UTF-8 texts). Empty until the first LoadLanguageStrings.
extern std::vector<std::string> SprResStrings;

// LanguageID of the table's current contents; 0 until the first fill, then
// the number given to the last LoadLanguageStrings (also one naming no
// language).
extern int32_t SprResLanguage;

// The program's language hook, called last in every fill with the LanguageID.
using TSprResLanguageHook = void (*)(int32_t ALanguage);
extern TSprResLanguageHook SprResLanguageHook;

// Checked read of entry AIndex: the empty text for a number outside the table.
const std::string& SprResString(int32_t AIndex);

// Refills the whole table for the LanguageID ALanguage: neutral entries,
// English base, the language's filler, derived entries, then the hook.
// Numbers without a filler give the English texts. Never fails.
void LoadLanguageStrings(int32_t ALanguage);

// Steps of the fill (no other callers).
void SetLanguageNeutralStrings();
void SetDerivedStrings();

// The fillers, one per language. The English base sets every base entry; each
// other filler sets only the entries it translates.
void SetSprResStringsEN();
void SetSprResStringsDE();
void SetSprResStringsDA();
void SetSprResStringsPTBR();
void SetSprResStringsES();
void SetSprResStringsZHSIMP();
void SetSprResStringsFR();
void SetSprResStringsRU();
void SetSprResStringsNL();
void SetSprResStringsIT();
void SetSprResStringsJA();
void SetSprResStringsSR();
void SetSprResStringsPL();
void SetSprResStringsAR();
void SetSprResStringsKO();
void SetSprResStringsBG();
void SetSprResStringsHU();

// One constant text of a filler: entry (or program text) number and text.
struct TSprResText {
    int32_t Index;
    std::string_view Text;
};

// Assigns each text to entry ABase + Index of SprResStrings; entries outside
// the table are skipped (the fill sizes the table before any filler runs).
void SprResAssignTexts(const TSprResText* ATexts, std::size_t ACount, int32_t ABase);
