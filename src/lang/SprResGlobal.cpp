/*
 * Holds the UI string table and refills it in layers when the language changes. Neutral entries
 * and the English base come first, the language's own filler overwrites what it translates, and
 * derived entries are then composed from the result. Writes made through SetEntry skip numbers
 * outside the table, and SprResString answers such numbers with an empty text. The table is plain
 * shared state without a lock, so a refill must not overlap with readers on other threads.
 */
#include "SprResGlobal.h"

std::vector<std::string> SprResStrings;
int32_t SprResLanguage = 0;
// Null means no hook; it must be set before a fill to take part in it.
TSprResLanguageHook SprResLanguageHook = nullptr;

namespace {

// Needs static lifetime because SprResString hands out a reference to it.
const std::string kEmptyText;

using TFiller = void (*)();

// The language's own filler by LanguageID (0 English: the base alone).
TFiller LanguageFiller(int32_t ALanguage)
{
    switch (ALanguage) {
    case 1: return SetSprResStringsDE;
    case 2: return SetSprResStringsDA;
    case 3: return SetSprResStringsPTBR;
    case 4: return SetSprResStringsES;
    case 5: return SetSprResStringsZHSIMP;
    case 6: return SetSprResStringsFR;
    case 7: return SetSprResStringsRU;
    case 8: return SetSprResStringsNL;
    case 9: return SetSprResStringsIT;
    case 10: return SetSprResStringsJA;
    case 11: return SetSprResStringsSR;
    case 12: return SetSprResStringsPL;
    case 13: return SetSprResStringsAR;
    case 14: return SetSprResStringsKO;
    case 15: return SetSprResStringsBG;
    case 16: return SetSprResStringsHU;
    default: return nullptr;
    }
}

// Takes the text by value, so a caller may pass a reference to another table entry; the copy is
// complete before the target changes.
void SetEntry(int32_t AIndex, std::string AText)
{
    if (AIndex >= 0 && static_cast<std::size_t>(AIndex) < SprResStrings.size())
        SprResStrings[AIndex] = std::move(AText);
}

// The source entry must already hold its final text; an empty source leaves just the suffix.
void SetSuffixed(int32_t AIndex, int32_t ASource, const char* ASuffix)
{
    SetEntry(AIndex, SprResString(ASource) + ASuffix);
}

// Native language name, followed by the current language's word for it in
// brackets when the two differ.
void SetLanguageName(int32_t AIndex, int32_t ANative, int32_t AWord)
{
    // "Deutsch" with the word "German" gives "Deutsch (German)"; if the word is "Deutsch" too, the
    // entry is plain "Deutsch".
    const std::string& Native = SprResString(ANative);
    const std::string& Word = SprResString(AWord);
    SetEntry(AIndex, Word == Native ? Native : Native + " (" + Word + ")");
}

} // namespace

// The reference is valid until the next refill or resize of the table; copy the text to keep it
// longer.
const std::string& SprResString(int32_t AIndex)
{
    if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= SprResStrings.size())
        return kEmptyText;
    return SprResStrings[AIndex];
}

void SprResAssignTexts(const TSprResText* ATexts, std::size_t ACount, int32_t ABase)
{
    // With ABase 975, Index 2 addresses entry 977, which is skipped unless the table has been
    // enlarged beyond the framework's 975 entries.
    for (std::size_t i = 0; i < ACount; ++i)
        SetEntry(ABase + ATexts[i].Index, std::string(ATexts[i].Text));
}

void SetLanguageNeutralStrings()
{
    SetEntry(0, "");
    // Entries 950 to 955 are the native names from which SetDerivedStrings builds 956 to 961.
    SetEntry(950, "Deutsch");
    SetEntry(951, "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC");
    SetEntry(952, "English");
    SetEntry(953, "Espa\u00F1ol");
    SetEntry(954, "Fran\u00E7ais");
    SetEntry(955, "\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
    SetEntry(962, "URL-Encode (ab cd \u2192 ab%20cd)");
    SetEntry(963, "URL-Decode (ab%20cd \u2192 ab cd)");
}

// Has to run after the language's filler, otherwise these entries would be composed from English
// words.
void SetDerivedStrings()
{
    SetSuffixed(439, 427, " (Abc)");
    SetSuffixed(440, 428, " (Abc)");
    SetSuffixed(441, 429, " (ABC)");
    SetSuffixed(442, 430, " (abc)");
    SetSuffixed(443, 431, " (ABC)");
    SetSuffixed(444, 432, " (abc)");
    SetSuffixed(445, 435, " (aBc)");
    SetSuffixed(512, 414, " (0-9)");
    SetSuffixed(513, 468, " (A-Z)");
    SetSuffixed(514, 469, " (a-z)");
    SetSuffixed(515, 470, " (\u00C4\u00C1\u00C5...)");
    SetSuffixed(516, 471, " (\u00E4\u00E1\u00E5...)");
    SetSuffixed(517, 472, " (\u0410-\u042F)");
    SetSuffixed(518, 473, " (\u0430-\u044F)");
    SetSuffixed(519, 474, " (\u0391-\u03A9)");
    SetSuffixed(520, 475, " (\u03B1-\u03C9)");
    SetSuffixed(550, 549, "...");
    SetLanguageName(956, 950, 487);
    SetLanguageName(957, 951, 479);
    SetLanguageName(958, 952, 486);
    SetLanguageName(959, 953, 489);
    SetLanguageName(960, 954, 488);
    SetLanguageName(961, 955, 490);
}

void LoadLanguageStrings(int32_t ALanguage)
{
    // Start from an empty table of the framework's size: entries that no
    // filler of the new language writes must not keep a text of the previous
    // language (some fillers write entries the English base leaves empty).
    SprResStrings.assign(SprResFrameworkCount, std::string());
    // Set before the fillers and the hook run, so code they call already sees the new number.
    SprResLanguage = ALanguage;
    SetLanguageNeutralStrings();
    SetSprResStringsEN();
    // Running after the English base leaves English text wherever the filler sets nothing.
    if (TFiller Filler = LanguageFiller(ALanguage))
        Filler();
    SetDerivedStrings();
    // Runs last so that the hook finds the framework entries complete. The table has just been cut
    // back to 975 entries, so the hook has to enlarge it again before program entries can be
    // stored.
    if (SprResLanguageHook)
        SprResLanguageHook(ALanguage);
}
