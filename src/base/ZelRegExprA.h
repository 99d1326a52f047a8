// Regular-expression engine over 8-bit strings: one byte is one character.
#pragma once

#include "ZelRegExprT.h"

extern template class TRegExprT<char>;

class TRegExprA : public TRegExprT<char> {
 public:
  TRegExprA() = default;
  // State of one modifier (index 1 = i, 2 = r, 3 = s, 4 = g, 5 = m, 6 = x).
  bool GetModifier(int Index) { return GetModifierBit(Index); }
};
