#include "ZelRegExprW.h"

#include "ZelRegExprT_Impl.h"

template class TRegExprT<char16_t>;

namespace {

// Simple upper-case mapping of the alphabets in everyday use (Latin, Greek,
// Cyrillic, Armenian); code units outside them map to themselves.
char16_t UpperOf(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
  if (c == 0xB5) return 0x39C;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? char16_t(c - 1) : c;
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178) return c;
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  if (c >= 0x180 && c <= 0x24F) {
    static const char16_t pairs[][2] = {
        {0x180, 0x243}, {0x183, 0x182}, {0x185, 0x184}, {0x188, 0x187}, {0x18C, 0x18B}, {0x192, 0x191},
        {0x195, 0x1F6}, {0x199, 0x198}, {0x19A, 0x23D}, {0x19E, 0x220}, {0x1A1, 0x1A0}, {0x1A3, 0x1A2},
        {0x1A5, 0x1A4}, {0x1A8, 0x1A7}, {0x1AD, 0x1AC}, {0x1B0, 0x1AF}, {0x1B4, 0x1B3}, {0x1B6, 0x1B5},
        {0x1B9, 0x1B8}, {0x1BD, 0x1BC}, {0x1BF, 0x1F7}, {0x1C6, 0x1C4}, {0x1C5, 0x1C4}, {0x1C9, 0x1C7},
        {0x1C8, 0x1C7}, {0x1CC, 0x1CA}, {0x1CB, 0x1CA}, {0x1DD, 0x18E}, {0x1F3, 0x1F1}, {0x1F2, 0x1F1},
        {0x1F5, 0x1F4}};
    for (auto& p : pairs)
      if (p[0] == c) return p[1];
    if ((c >= 0x1CD && c <= 0x1DC)) return (c % 2 == 0) ? char16_t(c - 1) : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
      return (c % 2 == 1) ? char16_t(c - 1) : c;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return char16_t(c - 32);
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return char16_t(c - 37);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return char16_t(c - 63);
  if (c >= 0x3D8 && c <= 0x3EF) return (c % 2 == 1) ? char16_t(c - 1) : c;
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 0) ? char16_t(c - 1) : c;
  if (c == 0x4CF) return 0x4C0;
  if (c >= 0x561 && c <= 0x586) return char16_t(c - 48);
  if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && !(c >= 0x1E96 && c <= 0x1E9F))
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  if (c >= 0x24D0 && c <= 0x24E9) return char16_t(c - 26);
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 32);
  return c;
}

// Simple lower-case mapping: the inverse of UpperOf where it is one to one.
char16_t LowerOf(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return 'i';
  if (c == 0x1E9E) return 0xDF;
  if (c >= 0x100 && c <= 0x24F) {
    static const char16_t pairs[][2] = {
        {0x243, 0x180}, {0x182, 0x183}, {0x184, 0x185}, {0x187, 0x188}, {0x18B, 0x18C}, {0x191, 0x192},
        {0x1F6, 0x195}, {0x198, 0x199}, {0x23D, 0x19A}, {0x220, 0x19E}, {0x1A0, 0x1A1}, {0x1A2, 0x1A3},
        {0x1A4, 0x1A5}, {0x1A7, 0x1A8}, {0x1AC, 0x1AD}, {0x1AF, 0x1B0}, {0x1B3, 0x1B4}, {0x1B5, 0x1B6},
        {0x1B8, 0x1B9}, {0x1BC, 0x1BD}, {0x1F7, 0x1BF}, {0x1C4, 0x1C6}, {0x1C7, 0x1C9}, {0x1CA, 0x1CC},
        {0x18E, 0x1DD}, {0x1F1, 0x1F3}, {0x1F4, 0x1F5}, {0x181, 0x253}, {0x186, 0x254}, {0x189, 0x256},
        {0x18A, 0x257}, {0x18F, 0x259}, {0x190, 0x25B}, {0x193, 0x260}, {0x194, 0x263}, {0x196, 0x269},
        {0x197, 0x268}, {0x19C, 0x26F}, {0x19D, 0x272}, {0x19F, 0x275}, {0x1A6, 0x280}, {0x1A9, 0x283},
        {0x1AE, 0x288}, {0x1B1, 0x28A}, {0x1B2, 0x28B}, {0x1B7, 0x292}};
    for (auto& p : pairs)
      if (p[0] == c) return p[1];
    if (c <= 0x17F) {
      if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
      if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? char16_t(c + 1) : c;
      return (c % 2 == 0) ? char16_t(c + 1) : c;
    }
    if (c >= 0x1CD && c <= 0x1DC) return (c % 2 == 1) ? char16_t(c + 1) : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
      return (c % 2 == 0) ? char16_t(c + 1) : c;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return char16_t(c + 37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return char16_t(c + 63);
  if (c >= 0x3D8 && c <= 0x3EF) return (c % 2 == 0) ? char16_t(c + 1) : c;
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return (c % 2 == 0) ? char16_t(c + 1) : c;
  if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? char16_t(c + 1) : c;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x531 && c <= 0x556) return char16_t(c + 48);
  if (c >= 0x1E00 && c <= 0x1EFF && !(c >= 0x1E96 && c <= 0x1E9F)) return (c % 2 == 0) ? char16_t(c + 1) : c;
  if (c >= 0x24B6 && c <= 0x24CF) return char16_t(c + 26);
  if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);
  return c;
}

char16_t InvertWide(char16_t c) { return RegExprWideCaseInvert(c); }

}  // namespace

char16_t RegExprWideCaseInvert(char16_t C) {
  char16_t u = UpperOf(C);
  if (u != C) return u;
  return LowerOf(C);
}

TRegExprW::TRegExprW() {
  CaseInvert = &InvertWide;
}
