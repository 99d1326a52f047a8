/*
 * Instantiates the regex engine for UTF-16 units and gives it a case inverter that leaves
 * surrogates alone and tries upper case before lower.
 */
#include "ZelRegExprW.h"

#include "ZelBasic.h"
#include "ZelRegExprT_Impl.h"

template class TRegExprT<char16_t>;

namespace {

char16_t InvertWide(char16_t c) { return RegExprWideCaseInvert(c); }

}  // namespace

char16_t RegExprWideCaseInvert(char16_t C) {
  if (C >= 0xD800 && C <= 0xDFFF) return C;
  const uint32_t u = UnicodeToUpper(C);
  if (u != C && u <= 0xFFFF) return char16_t(u);
  const uint32_t l = UnicodeToLower(C);
  return l <= 0xFFFF ? char16_t(l) : C;
}

TRegExprW::TRegExprW() {
  CaseInvert = &InvertWide;
}
