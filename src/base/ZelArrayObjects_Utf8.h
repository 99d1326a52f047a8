// Private UTF-8 helpers of the ZelArrayObjects unit (character walk, case
// mapping). Included by the unit's own sources only.
#pragma once

#include <clocale>
#include <cstdint>
#include <locale.h>
#include <string>
#include <string_view>
#include <wctype.h>

namespace {

// Decodes one character at P (before End). A well-formed sequence gives its
// code point; an overlong form gives 0; a byte that begins no well-formed
// sequence gives its own value with length 1.
inline int DecodeUTF8At(const unsigned char* P, const unsigned char* End, uint32_t& Cp) {
  unsigned char b = P[0];
  if (b < 0x80) {
    Cp = b;
    return 1;
  }
  ptrdiff_t avail = End - P;
  auto cont = [&](int i) { return i < avail && (P[i] & 0xC0) == 0x80; };
  if (b >= 0xC0 && b < 0xE0) {
    if (cont(1)) {
      if (b < 0xC2) {
        Cp = 0;  // overlong
        return 2;
      }
      Cp = ((b & 0x1Fu) << 6) | (P[1] & 0x3Fu);
      return 2;
    }
  } else if (b >= 0xE0 && b < 0xF0) {
    if (cont(1) && cont(2)) {
      uint32_t c = ((b & 0x0Fu) << 12) | ((P[1] & 0x3Fu) << 6) | (P[2] & 0x3Fu);
      if (c < 0x800) {
        Cp = 0;
        return 3;
      }
      if (c < 0xD800 || c > 0xDFFF) {
        Cp = c;
        return 3;
      }
    }
  } else if (b >= 0xF0 && b < 0xF8) {
    if (cont(1) && cont(2) && cont(3)) {
      uint32_t c = ((b & 0x07u) << 18) | ((P[1] & 0x3Fu) << 12) | ((P[2] & 0x3Fu) << 6) |
                   (P[3] & 0x3Fu);
      if (c < 0x10000) {
        Cp = 0;
        return 4;
      }
      if (c <= 0x10FFFF) {
        Cp = c;
        return 4;
      }
    }
  }
  Cp = b;
  return 1;
}

inline void AppendUTF8(std::string& Out, uint32_t Cp) {
  if (Cp < 0x80) {
    Out.push_back(static_cast<char>(Cp));
  } else if (Cp < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (Cp >> 6)));
    Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
  } else if (Cp < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (Cp >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((Cp >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (Cp >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((Cp >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((Cp >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
  }
}

inline bool IsCombiningMarkCp(uint32_t Cp) {
  return (Cp >= 0x0300 && Cp <= 0x036F) || (Cp >= 0x1AB0 && Cp <= 0x1AFF) ||
         (Cp >= 0x1DC0 && Cp <= 0x1DFF) || (Cp >= 0x20D0 && Cp <= 0x20FF) ||
         (Cp >= 0x2DE0 && Cp <= 0x2DFF) || (Cp >= 0xFE20 && Cp <= 0xFE2F) || Cp == 0x3099 ||
         Cp == 0x309A;
}

// Number of characters: combining marks after a counted character are not
// counted; the count ends at the first code point 0.
inline int64_t CharCountUTF8(std::string_view S) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(S.data());
  const unsigned char* e = p + S.size();
  int64_t n = 0;
  while (p < e) {
    uint32_t cp;
    p += DecodeUTF8At(p, e, cp);
    if (cp == 0) break;
    if (n > 0 && IsCombiningMarkCp(cp)) continue;
    ++n;
  }
  return n;
}

inline locale_t Utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

inline uint32_t UpperCp(uint32_t Cp) {
  if (Cp < 0x80) return (Cp >= 'a' && Cp <= 'z') ? Cp - 32 : Cp;
  if (Cp == 0xDF) return 0x1E9E;
  locale_t l = Utf8Locale();
  return l ? static_cast<uint32_t>(towupper_l(static_cast<wint_t>(Cp), l)) : Cp;
}

inline uint32_t LowerCp(uint32_t Cp) {
  if (Cp < 0x80) return (Cp >= 'A' && Cp <= 'Z') ? Cp + 32 : Cp;
  locale_t l = Utf8Locale();
  return l ? static_cast<uint32_t>(towlower_l(static_cast<wint_t>(Cp), l)) : Cp;
}

inline std::string MapCaseUTF8(std::string_view S, bool Upper) {
  std::string out;
  out.reserve(S.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(S.data());
  const unsigned char* e = p + S.size();
  while (p < e) {
    if (*p < 0x80) {
      unsigned char c = *p++;
      if (Upper && c >= 'a' && c <= 'z') c -= 32;
      if (!Upper && c >= 'A' && c <= 'Z') c += 32;
      out.push_back(static_cast<char>(c));
      continue;
    }
    uint32_t cp;
    int len = DecodeUTF8At(p, e, cp);
    if (len == 1 || cp == 0) {  // keep stray bytes and overlong forms as they are
      out.append(reinterpret_cast<const char*>(p), len);
    } else {
      AppendUTF8(out, Upper ? UpperCp(cp) : LowerCp(cp));
    }
    p += len;
  }
  return out;
}

inline std::string UpperUTF8(std::string_view S) { return MapCaseUTF8(S, true); }
inline std::string LowerUTF8(std::string_view S) { return MapCaseUTF8(S, false); }

inline bool IsLetterCp(uint32_t Cp) { return Cp == 0xDF || UpperCp(Cp) != LowerCp(Cp); }

}  // namespace
