/*
 * Finds the built-in syllable-frequency list of a language and hands it out as separate lines or
 * as one text. Each lookup walks a constant table that pairs a two-letter code with a routine, and
 * the routine found fills the caller's list according to three section flags. A caller may also
 * start from an integer packed from the code's two bytes or from a UI language number; both are
 * turned into a code first, so GetLanguageSyllableList does the lookup in each case. The only
 * thing kept between calls is the list of codes, built on first use.
 */
#include "LanguageSyllables.h"

#include <array>

void LanguageSyllablesFill(std::span<const char* const> Single, std::span<const char* const> Digrams,
                           std::span<const char* const> Trigrams, bool Letters, bool Pairs, bool Triples,
                           TStrArray& List)
{
    // Emptying comes before any flag is tested, so with all three flags false the caller still
    // gets an empty list and not its old content.
    List.clear();
    // Only the chosen sections are counted: 26 letters and 100 digrams without trigrams reserve
    // room for 126 lines.
    std::size_t n = 0;
    if (Letters) n += Single.size();
    if (Pairs) n += Digrams.size();
    if (Triples) n += Trigrams.size();
    List.reserve(n);
    if (Letters)
        for (const char* e : Single) List.emplace_back(e);
    if (Pairs)
        for (const char* e : Digrams) List.emplace_back(e);
    if (Triples)
        for (const char* e : Trigrams) List.emplace_back(e);
}

namespace {

using TTableRoutine = void (*)(bool, bool, bool, TStrArray&);

// Holds plain pointers to a literal and a function, so an entry owns nothing and copying it is
// cheap.
struct TTableRef
{
    const char* Code;
    TTableRoutine Routine;
};

// The order in which a code is looked up.
const std::array<TTableRef, 58> kTables = {{
    {"zu", AddLanguageSyllables_zu}, {"yo", AddLanguageSyllables_yo}, {"wo", AddLanguageSyllables_wo},
    {"vi", AddLanguageSyllables_vi}, {"uk", AddLanguageSyllables_uk}, {"tr", AddLanguageSyllables_tr},
    {"tl", AddLanguageSyllables_tl}, {"sw", AddLanguageSyllables_sw}, {"sv", AddLanguageSyllables_sv},
    {"sr", AddLanguageSyllables_sr}, {"sq", AddLanguageSyllables_sq}, {"sl", AddLanguageSyllables_sl},
    {"sk", AddLanguageSyllables_sk}, {"ru", AddLanguageSyllables_ru}, {"ro", AddLanguageSyllables_ro},
    {"pt", AddLanguageSyllables_pt}, {"pl", AddLanguageSyllables_pl}, {"oc", AddLanguageSyllables_oc},
    {"no", AddLanguageSyllables_no}, {"nl", AddLanguageSyllables_nl}, {"mt", AddLanguageSyllables_mt},
    {"mn", AddLanguageSyllables_mn}, {"mk", AddLanguageSyllables_mk}, {"mg", AddLanguageSyllables_mg},
    {"lv", AddLanguageSyllables_lv}, {"lt", AddLanguageSyllables_lt}, {"lb", AddLanguageSyllables_lb},
    {"la", AddLanguageSyllables_la}, {"ky", AddLanguageSyllables_ky}, {"kk", AddLanguageSyllables_kk},
    {"jv", AddLanguageSyllables_jv}, {"it", AddLanguageSyllables_it}, {"is", AddLanguageSyllables_is},
    {"io", AddLanguageSyllables_io}, {"id", AddLanguageSyllables_id}, {"hu", AddLanguageSyllables_hu},
    {"hr", AddLanguageSyllables_hr}, {"hi", AddLanguageSyllables_hi}, {"he", AddLanguageSyllables_he},
    {"gl", AddLanguageSyllables_gl}, {"ga", AddLanguageSyllables_ga}, {"fr", AddLanguageSyllables_fr},
    {"fj", AddLanguageSyllables_fj}, {"fi", AddLanguageSyllables_fi}, {"eu", AddLanguageSyllables_eu},
    {"et", AddLanguageSyllables_et}, {"es", AddLanguageSyllables_es}, {"eo", AddLanguageSyllables_eo},
    {"en", AddLanguageSyllables_en}, {"el", AddLanguageSyllables_el}, {"de", AddLanguageSyllables_de},
    {"da", AddLanguageSyllables_da}, {"cy", AddLanguageSyllables_cy}, {"cs", AddLanguageSyllables_cs},
    {"ca", AddLanguageSyllables_ca}, {"bg", AddLanguageSyllables_bg}, {"be", AddLanguageSyllables_be},
    {"af", AddLanguageSyllables_af},
}};

}  // namespace

const std::vector<std::string>& LanguageSyllableListCodes()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid and later calls cost nothing.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> v;
        v.reserve(kTables.size());
        for (const TTableRef& t : kTables) v.emplace_back(t.Code);
        return v;
    }();
    return codes;
}

TStrArray GetLanguageSyllableList(const std::string& Code, bool Letters, bool Pairs, bool Triples)
{
    TStrArray list;
    for (const TTableRef& t : kTables) {
        // This compares text, not pointers, and the whole of it: "EN" or "en-US" finds nothing and
        // leaves the list empty.
        if (Code == t.Code) {
            t.Routine(Letters, Pairs, Triples, list);
            // Each code stands in the table once, so no later entry could match.
            break;
        }
    }
    return list;
}

int32_t LanguageSyllableListTag(const std::string& Code)
{
    // The cast to unsigned char keeps bytes from 0x80 up positive, and a missing byte counts as 0.
    // "en" gives 101 * 1000 + 110 = 101110; an empty code gives 0.
    const int32_t first = Code.size() > 0 ? static_cast<unsigned char>(Code[0]) : 0;
    const int32_t second = Code.size() > 1 ? static_cast<unsigned char>(Code[1]) : 0;
    return first * 1000 + second;
}

TStrArray GetLanguageSyllableListByTag(int32_t Tag, bool Letters, bool Pairs, bool Triples)
{
    // Integer division truncates toward zero, as the Tag rule expects.
    std::string code;
    // A byte is at most 255 and so fits below the factor 1000, which lets the division split the
    // two again: 101110 gives 101 and 110, "en". The code built here is two bytes long even for
    // Tag 0, whose two NUL bytes match no table.
    code += static_cast<char>(static_cast<unsigned char>((Tag / 1000) & 0xFF));
    code += static_cast<char>(static_cast<unsigned char>((Tag % 1000) & 0xFF));
    return GetLanguageSyllableList(code, Letters, Pairs, Triples);
}

std::string DefaultSyllableListCode(int32_t LanguageID)
{
    // The numbers have gaps: 5, 10, 13 and 14 reach the default like any unknown ID, and
    // LoadDefaultSyllableList takes the empty string as "no list".
    switch (LanguageID) {
        case 0: return "en";
        case 1: return "de";
        case 2: return "da";
        case 3: return "pt";
        case 4: return "es";
        case 6: return "fr";
        case 7: return "ru";
        case 8: return "nl";
        case 9: return "it";
        case 11: return "sr";
        case 12: return "pl";
        case 15: return "bg";
        case 16: return "hu";
        default: return std::string();
    }
}

bool LoadDefaultSyllableList(int32_t LanguageID, bool Letters, bool Pairs, bool Triples, std::string& MemoText)
{
    const std::string code = DefaultSyllableListCode(LanguageID);
    if (code.empty()) return false;
    const TStrArray list = GetLanguageSyllableList(code, Letters, Pairs, Triples);
    // Reached with an empty list when all three flags are false, even for a language that has a
    // table.
    if (list.empty()) return false;
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += list[i];
    }
    // The text is assembled in a local string and moved only here, which is what leaves MemoText
    // untouched on both failure paths.
    MemoText = std::move(text);
    return true;
}
