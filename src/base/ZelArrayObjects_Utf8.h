// Private helpers of the ZelArrayObjects unit: pointer-based adapters of the
// UTF-8 and case routines of ZelBasic for the unit's character walks.
// Included by the unit's own sources only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ZelBasic.h"

namespace {

// Decodes one character at P (before End) as UTF8DecodeChar does. Well-formed
// characters of two and three bytes (the letters of most scripts) are decoded here.
inline int DecodeUTF8At(const unsigned char* P, const unsigned char* End, uint32_t& Cp) {
  const unsigned c = *P;
  if (c < 0x80) {
    Cp = c;
    return 1;
  }
  if (c - 0xC2u < 0x1Eu && End - P >= 2 && (P[1] & 0xC0) == 0x80) {
    Cp = (c & 0x1Fu) << 6 | (P[1] & 0x3Fu);
    return 2;
  }
  if ((c & 0xF0) == 0xE0 && End - P >= 3 && (P[1] & 0xC0) == 0x80 && (P[2] & 0xC0) == 0x80) {
    const uint32_t cp = (c & 0x0Fu) << 12 | (P[1] & 0x3Fu) << 6 | (P[2] & 0x3Fu);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      Cp = cp;
      return 3;
    }
  }
  size_t len = 0;
  Cp = UTF8DecodeChar(
      std::string_view(reinterpret_cast<const char*>(P), static_cast<size_t>(End - P)), 0, len);
  return static_cast<int>(len);
}

inline void AppendUTF8(std::string& Out, uint32_t Cp) { UTF8AppendChar(Out, Cp); }
inline bool IsCombiningMarkCp(uint32_t Cp) { return Cp >= 0x300 && IsCombiningMark(Cp); }
inline int64_t CharCountUTF8(std::string_view S) { return UTF8CharCount(S); }
inline std::string UpperUTF8(std::string_view S) { return UTF8UpperCase(S); }
inline std::string LowerUTF8(std::string_view S) { return UTF8LowerCase(S); }

inline bool IsLetterCp(uint32_t Cp) { return IsLetter(UTF8EncodeChar(Cp)); }

}  // namespace
