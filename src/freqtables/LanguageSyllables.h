// Built-in letter and syllable frequency lists of 58 languages.
//
// Every table routine AddLanguageSyllables_xx (xx: the language's two-letter
// code in lower case) empties the list and then appends, each only when its
// flag is set and always in this order, the table's single letters, its
// digrams and its trigrams.  An entry is one syllable-list line: a four-digit
// frequency, one blank and the syllable ("0834 A").  Entries are constant
// UTF-8 text and are returned byte for byte in their stored order.
#pragma once

#include "ZelBasic.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Appends the chosen sections to List after emptying it; shared by all
// table routines.
void LanguageSyllablesFill(std::span<const char* const> Single, std::span<const char* const> Digrams,
                           std::span<const char* const> Trigrams, bool Letters, bool Pairs, bool Triples,
                           TStrArray& List);

// The 58 table routines: (single letters, digrams, trigrams, list).
void AddLanguageSyllables_uk(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_io(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_ga(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_is(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_it(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sw(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_la(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_lb(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_lt(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_mt(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_mg(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_lv(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_mk(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_nl(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_no(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_pl(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_oc(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_pt(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_ro(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_ru(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sv(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_es(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sk(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sl(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_tl(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_tr(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_vi(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_wo(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_yo(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_zu(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_be(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sq(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_fj(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_af(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_id(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_bg(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_ca(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_cs(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_cy(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_da(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_de(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_et(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_en(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_eo(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_fi(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_fr(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_gl(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_el(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_eu(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_sr(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_ky(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_jv(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_kk(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_he(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_hi(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_hr(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_hu(bool Letters, bool Pairs, bool Triples, TStrArray& List);
void AddLanguageSyllables_mn(bool Letters, bool Pairs, bool Triples, TStrArray& List);

// The 58 list codes in the order the dispatcher tries them ("zu" ... "af").
const std::vector<std::string>& LanguageSyllableListCodes();

// The built-in list of a language code (compared exactly, case-sensitive);
// the empty list for a code without a table.
TStrArray GetLanguageSyllableList(const std::string& Code, bool Letters, bool Pairs, bool Triples);

// Tag of a language-menu item: first byte of the code x 1000 + second byte.
int32_t LanguageSyllableListTag(const std::string& Code);

// Inverts the Tag: the code is the bytes (Tag div 1000) and (Tag mod 1000),
// each taken to its low eight bits.
TStrArray GetLanguageSyllableListByTag(int32_t Tag, bool Letters, bool Pairs, bool Triples);

// The list code that belongs to a UI language (LanguageID); empty for the UI
// languages without a built-in list (Chinese, Japanese, Arabic, Korean and
// unknown IDs).
std::string DefaultSyllableListCode(int32_t LanguageID);

// The start list for a UI language: when the language has a list code and
// its list holds at least one line, MemoText becomes the lines joined by CR LF
// (no trailing line break) and the result is true; otherwise MemoText stays
// as it was and the result is false.
bool LoadDefaultSyllableList(int32_t LanguageID, bool Letters, bool Pairs, bool Triples, std::string& MemoText);
