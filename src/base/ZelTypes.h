// ZelTypes: small enumerations shared by controls and settings, and the
// conversions of font styles and sorting orders to and from stored texts and
// chooser positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TFontStyleType : int32_t { fstRegular = 0, fstBold = 1, fstItalic = 2, fstBoldItalic = 3 };

enum TSortingOrderType : int32_t { soKeep = 0, soAscending = 1, soDescending = 2 };

enum TOrientationHorizontal : int32_t { ohLeft = 0, ohCenter = 1, ohRight = 2 };

enum TOrientationVertical : int32_t { ovTop = 0, ovMiddle = 1, ovBottom = 2 };

// "regular", "bold", "italic", "bold-italic"; any value outside the enumeration
// gives "regular".
std::string FontStyleTypeToStr(TFontStyleType style);
// Exact, case-sensitive; any other text gives fstRegular.
TFontStyleType StrToFontStyleType(std::string_view s);
// Position in the chooser (enumeration order 0..3); -1 for any other value.
int32_t FontStyleTypeToIndex(TFontStyleType style);

// 0 soKeep, 2 soDescending, every other position soAscending.
TSortingOrderType IndexToSortingOrder(int32_t index);
// "keep", "asc", "desc" (exact, case-sensitive); any other text gives def.
TSortingOrderType StrToSortingOrder(std::string_view s, TSortingOrderType def);
// "keep", "desc", and "asc" for soAscending and any other value.
std::string SortingOrderToStr(TSortingOrderType order);
