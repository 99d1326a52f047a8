// ZelBasic: character classes (letter, vowel, consonant) and letter transforms
// (accent folding, umlauts, word capitals, random case, word forms, character sets).
#include <array>

#include "ZelBasic.h"

namespace {

// Only capitals are listed, because IsVowel raises its argument to upper case before it searches
// here. A small letter added to this list would never be found.
constexpr std::string_view kVowels =
    "AEIOU\u00C4\u00D6\u00DC\u0391\u0410\u0415\u0401\u0418\u041E\u0423\u042B\u042D"
    "\u0395\u0397\u0399\u039F\u03A5\u03A9";
constexpr std::string_view kConsonants =
    "BCDFGHJKLMNPQRSTVWXYZ\u00DF"
    "\u0411\u0412\u0413\u0414\u0416\u0417\u0419\u041A\u041B\u041C\u041D\u041F\u0420\u0421"
    "\u0422\u0424\u0425\u0426\u0427\u0428\u0429\u042E\u042F"
    "\u0392\u0393\u0394\u0396\u0398\u039A\u039B\u039C\u039D\u039E\u03A0\u03A1\u03A3\u03A4"
    "\u03A6\u03A7\u03A8";

// The folding groups in the order they are tested: all capital groups, then all
// small ones. The first group that holds a character decides.
struct TFoldGroup {
  std::string_view chars;
  // The single ASCII letter that replaces every character of the group. Ligatures shrink to one
  // letter too, so "Æ" becomes "A" and not "AE".
  char letter;
};
constexpr TFoldGroup kFoldGroups[] = {
    {"ÀÁÂÃÄÅÆǺĀĂĄ", 'A'}, {"ÇĆĈĊČ", 'C'},      {"ĐĎ", 'D'},         {"ÈÉÊËȨÐĒĔĖĘĚ", 'E'},
    {"ĜĞĠĢǦ", 'G'},       {"ĤĦ", 'H'},          {"ÌÍÎÏĨĪĬĮİ", 'I'},  {"Ĵ", 'J'},
    {"ĶǨ", 'K'},          {"ĹĻĽĿŁ", 'L'},       {"ŃŅŇŊÑ", 'N'},      {"ŌŎŐŒÒÓÔÕÖØƠ", 'O'},
    {"ŔŖŘ", 'R'},         {"ŚŜŞŠȘ", 'S'},       {"ŢŤŦȚ", 'T'},       {"ŨŪŬŮŰŲƯÙÚÛÜ", 'U'},
    {"Ŵ", 'W'},           {"ŶŸÝ", 'Y'},         {"ŹŻŽ", 'Z'},
    {"àáâãäåæǻāăą", 'a'}, {"çćĉċč", 'c'},       {"đď", 'd'},         {"èéêëȩðēĕėęě", 'e'},
    {"ĝğġģǧ", 'g'},       {"ĥħ", 'h'},          {"ìíîïĩīĭįi", 'i'},  {"ĵ", 'j'},
    {"ķǩ", 'k'},          {"ĺļľŀł", 'l'},       {"ńņňŋñ", 'n'},      {"ōŏőœòóôõöøơ", 'o'},
    {"ŕŗř", 'r'},         {"śŝşšș", 's'},       {"ţťŧț", 't'},       {"ũūŭůűųưùúûü", 'u'},
    {"ŵ", 'w'},           {"ŷÿý", 'y'},         {"źżž", 'z'},
};

// Every folded character lies below U+0250; the table maps a code point to its
// letter, or 0 when it is not folded. Built once from the groups.
constexpr uint32_t kFoldLimit = 0x250;

struct TFoldTable {
  // The braces zero the array, and the constructor relies on that: 0 means both "not folded" and
  // "still free".
  std::array<char, kFoldLimit> letter{};
  TFoldTable() {
    for (const auto& g : kFoldGroups) {
      size_t i = 0;
      while (i < g.chars.size()) {
        size_t len;
        const uint32_t cp = UTF8DecodeChar(g.chars, i, len);
        i += len;
        // ASCII characters in a group are skipped, so plain letters are never table entries. The
        // upper bound keeps the write inside the array, and the test for 0 lets the first group
        // win.
        if (cp >= 0x80 && cp < kFoldLimit && letter[cp] == 0) letter[cp] = g.letter;
      }
    }
  }
};

const TFoldTable& FoldTable() {
  // Built on the first call and shared by later ones. The language guarantees a single
  // initialisation even when threads arrive together.
  static const TFoldTable t;
  return t;
}

// Walks text code point by code point: a stray byte stands for the code point
// of its value; the walk ends at the end or at the first code point 0.
template <class F>
void Walk(std::string_view text, F&& f) {
  size_t i = 0;
  while (i < text.size()) {
    size_t len;
    const uint32_t cp = UTF8DecodeChar(text, i, len);
    // The test comes before the callback, so callers never see a 0 and can use that value as their
    // own "nothing" mark.
    if (cp == 0) return;
    f(cp);
    i += len;
  }
}

// An empty needle needs its own test, because find reports an empty string at position 0 and an
// empty text would then count as a vowel.
inline bool Contains(std::string_view hay, std::string_view needle) {
  return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

// Gives the base letter of a capital umlaut, or 0 for everything else. Small umlauts are not
// covered, since ReplaceUmlauts has replaced them before this is reached.
uint32_t CharFromUmlaut(uint32_t cp) {
  switch (cp) {
    case 0xC4: return 'A';
    case 0xD6: return 'O';
    case 0xDC: return 'U';
    default: return 0;
  }
}

// Byte offset of the last character of s (its last byte that starts a sequence).
size_t LastCharStart(std::string_view s) {
  size_t i = s.size();
  while (i > 0) {
    --i;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the mask yields 0x80 for them. In "aä"
    // (61 C3 A4) the byte A4 is passed over and C3 stops the search at offset 1.
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return i;
  }
  return 0;
}

}  // namespace

// A letter is whatever differs between its lower and upper case, so digits, punctuation and
// scripts without case give false. The sharp s is accepted beforehand and does not depend on the
// case conversion.
bool IsLetter(std::string_view ch) {
  if (ch == "\u00DF") return true;
  return UTF8LowerCase(ch) != UTF8UpperCase(ch);
}

bool IsVowel(std::string_view ch) { return Contains(kVowels, UTF8UpperCase(ch)); }

// This is not the opposite of IsVowel: a digit or a punctuation mark is neither.
bool IsConsonant(std::string_view ch) {
  if (ch == "\u00DF") return true;
  return Contains(kConsonants, UTF8UpperCase(ch));
}

// Works on precomposed characters: in "Crème" the run "Cr" is copied, U+00E8 becomes "e" and "me"
// follows as a second run. A separate combining accent such as U+0301 lies above the table and is
// kept.
std::string FoldAccents(std::string_view text) {
  const TFoldTable& table = FoldTable();
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Copy a run of plain ASCII bytes at once.
    size_t j = i;
    while (j < n) {
      const auto b = static_cast<uint8_t>(text[j]);
      // A zero byte also ends the run, so that the decoder below sees it and finishes the whole
      // text there.
      if (b == 0 || b >= 0x80) break;
      ++j;
    }
    if (j > i) {
      out.append(text.data() + i, j - i);
      i = j;
      if (i >= n) break;
    }
    size_t len;
    const uint32_t cp = UTF8DecodeChar(text, i, len);
    if (cp == 0) break;
    // The range test must come first, as code points beyond the table would index outside it.
    const char letter = cp < kFoldLimit ? table.letter[cp] : 0;
    if (letter != 0)
      out += letter;
    else
      UTF8AppendChar(out, cp);
    i += len;
  }
  return out;
}

// The small umlauts and the sharp s go first. A capital umlaut in front of one then sees an
// ordinary small letter: "Äß" turns into "Äss" and then "Aess".
std::string ReplaceUmlauts(std::string_view text, bool capitalsByContext) {
  std::string r = ReplaceAll(text, "\u00E4", "ae");
  r = ReplaceAll(r, "\u00F6", "oe");
  r = ReplaceAll(r, "\u00FC", "ue");
  r = ReplaceAll(r, "\u00DF", "ss");
  if (!capitalsByContext) {
    r = ReplaceAll(r, "\u00C4", "AE");
    r = ReplaceAll(r, "\u00D6", "OE");
    return ReplaceAll(r, "\u00DC", "UE");
  }
  if (Contains(r, "\u00C4") || Contains(r, "\u00D6") || Contains(r, "\u00DC"))
    return ReplaceCapitalUmlauts(r);
  return r;
}

// An umlaut is held back until the next character shows which case its second letter needs:
// "Übung" gives "Uebung", "ÜBUNG" gives "UEBUNG".
std::string ReplaceCapitalUmlauts(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  uint32_t pending = 0;  // 'A', 'O' or 'U' while an umlaut waits for its successor
  Walk(text, [&](uint32_t cp) {
    if (pending != 0) {
      // True just for characters that have a different capital form. A capital, digit or space
      // after the umlaut therefore leads to "E".
      const bool lowerNext = UnicodeToUpper(cp) != cp;
      out += static_cast<char>(pending);
      out += lowerNext ? 'e' : 'E';
      pending = 0;
    }
    const uint32_t base = CharFromUmlaut(cp);
    if (base != 0)
      pending = base;
    else
      UTF8AppendChar(out, cp);
  });
  // An umlaut at the very end has no successor and is still waiting here. Without this step it
  // would be lost; a lone "Ä" gives "AE".
  if (pending != 0) {
    out += static_cast<char>(pending);
    out += 'E';
  }
  return out;
}

std::string CapitalizeWords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool upper = true;
  Walk(text, [&](uint32_t cp) {
    UTF8AppendChar(out, upper ? UnicodeToUpper(cp) : UnicodeToLower(cp));
    // Any character without case starts a new word, not just a space, so "o'neil" becomes "O'Neil"
    // and "3d" becomes "3D". The sharp s is named so that it always counts as part of a word.
    upper = !(cp == 0xDF || UnicodeToUpper(cp) != UnicodeToLower(cp));
  });
  return out;
}

std::string RandomizeCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Walk(text, [&](uint32_t cp) {
    // One random number is drawn per code point, even where case makes no difference.
    UTF8AppendChar(out, RandomInt(2) == 1 ? UnicodeToLower(cp) : UnicodeToUpper(cp));
  });
  return out;
}

// The forms are tried from most to least compact: "Lehrer", "Lehrerin" give "Lehrer(in)"; "guter",
// "gutes" give "gute(r/s)"; "gut", "besser" give "gut/besser". The prefix test runs one way, so
// the longer form first yields "Lehrerin/Lehrer".
std::string JoinWordForms(std::string_view a, std::string_view b) {
  if (a == b) return std::string(a);
  // Must precede the prefix test, because an empty string is a prefix of everything and would put
  // all of b in brackets.
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  if (b.substr(0, a.size()) == a)
    return std::string(a) + "(" + std::string(b.substr(a.size())) + ")";
  // Cutting at character starts keeps multi-byte letters whole, even where two of them share their
  // first byte.
  const size_t la = LastCharStart(a), lb = LastCharStart(b);
  if (a.substr(0, la) == b.substr(0, lb))
    return std::string(a.substr(0, la)) + "(" + std::string(a.substr(la)) + "/" +
           std::string(b.substr(lb)) + ")";
  return std::string(a) + "/" + std::string(b);
}

std::string AppendMissingChars(std::string_view text, std::string_view chars) {
  std::string result(text);
  Walk(chars, [&](uint32_t cp) {
    const std::string c = UTF8EncodeChar(cp);
    // The search covers what has already been appended, so a character repeated in chars is added
    // once: "abc" with "cdd" gives "abcd".
    if (result.find(c) == std::string::npos) result += c;
  });
  return result;
}

std::string RemoveCharsInSet(std::string_view text, std::string_view chars) {
  std::string result;
  Walk(text, [&](uint32_t cp) {
    const std::string c = UTF8EncodeChar(cp);
    if (chars.find(c) == std::string_view::npos) result += c;
  });
  return result;
}

// An empty text passes, whatever is allowed. The loop is written out instead of using Walk because
// it must stop at the first foreign character.
bool ContainsOnlyCharsOf(std::string_view allowed, std::string_view text) {
  bool ok = true;
  size_t i = 0;
  while (i < text.size()) {
    size_t len;
    const uint32_t cp = UTF8DecodeChar(text, i, len);
    if (cp == 0) break;
    if (allowed.find(UTF8EncodeChar(cp)) == std::string_view::npos) {
      ok = false;
      break;
    }
    i += len;
  }
  return ok;
}

TStrArray SplitIntoCharacters(std::string_view text) {
  TStrArray result;
  Walk(text, [&](uint32_t cp) {
    // A mark joins the character before it, so a letter and its accent form one entry. A mark at
    // the very start has nothing to join and becomes an entry itself.
    if (IsCombiningMark(cp) && !result.empty())
      UTF8AppendChar(result.back(), cp);
    else
      result.push_back(UTF8EncodeChar(cp));
  });
  return result;
}
