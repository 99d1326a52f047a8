// Regular-expression engine over UTF-16 strings: one code unit is one character.
#pragma once

#include "ZelRegExprT.h"

extern template class TRegExprT<char16_t>;

class TRegExprW : public TRegExprT<char16_t> {
 public:
  TRegExprW();
};

// Other case of one UTF-16 code unit under the simple Unicode case mapping (the
// upper-case form, or the lower-case form when upper-casing changes nothing).
char16_t RegExprWideCaseInvert(char16_t C);
