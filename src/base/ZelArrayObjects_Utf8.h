// Private helpers of the ZelArrayObjects unit: pointer-based adapters of the
// UTF-8 and case routines of ZelBasic for the unit's character walks.
// Included by the unit's own sources only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ZelBasic.h"

namespace {

// Decodes one character at P (before End) as UTF8DecodeChar does.
inline int DecodeUTF8At(const unsigned char* P, const unsigned char* End, uint32_t& Cp) {
  if (*P < 0x80) {
    Cp = *P;
    return 1;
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
