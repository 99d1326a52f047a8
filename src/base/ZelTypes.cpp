// ZelTypes: font style and sorting-order conversions.
#include "ZelTypes.h"

// Any value without a case falls to "regular", so a stray number is stored as text that
// StrToFontStyleType reads back as fstRegular.
std::string FontStyleTypeToStr(TFontStyleType style) {
  switch (style) {
    case fstBold: return "bold";
    case fstItalic: return "italic";
    case fstBoldItalic: return "bold-italic";
    default: return "regular";
  }
}

TFontStyleType StrToFontStyleType(std::string_view s) {
  if (s == "bold") return fstBold;
  if (s == "italic") return fstItalic;
  if (s == "bold-italic") return fstBoldItalic;
  return fstRegular;
}

// The range check relies on the styles being numbered 0 to 3 without gaps; a new style needs the
// upper bound raised.
int32_t FontStyleTypeToIndex(TFontStyleType style) {
  const auto v = static_cast<int32_t>(style);
  return (v >= 0 && v <= 3) ? v : -1;
}

// A position of -1 therefore gives soAscending, not soKeep.
TSortingOrderType IndexToSortingOrder(int32_t index) {
  if (index == 0) return soKeep;
  if (index == 2) return soDescending;
  return soAscending;
}

TSortingOrderType StrToSortingOrder(std::string_view s, TSortingOrderType def) {
  if (s == "keep") return soKeep;
  if (s == "asc") return soAscending;
  if (s == "desc") return soDescending;
  return def;
}

// A stray value is stored as "asc", which reads back as soAscending whatever default the reader
// passes.
std::string SortingOrderToStr(TSortingOrderType order) {
  switch (order) {
    case soKeep: return "keep";
    case soDescending: return "desc";
    default: return "asc";
  }
}
