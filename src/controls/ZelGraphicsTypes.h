// Colours and font styles as the framework stores them, shared by the controls. The
// header needs no Qt: cores without widgets keep their colours in these terms, and the
// widgets map them to the palette when painting.
#pragma once

#include <cstdint>

class QColor;
class QPalette;

// Colours: red in the lowest byte, green in the second, blue in the third (BGR order).
// A colour with the top bit set is a system colour: its low byte names a palette role.
using TGraphicsColor = uint32_t;
constexpr TGraphicsColor clNone = 0x1FFFFFFF;
constexpr TGraphicsColor clDefault = 0x20000000;
constexpr TGraphicsColor clBlack = 0x000000;
constexpr TGraphicsColor clWhite = 0xFFFFFF;

constexpr TGraphicsColor clSystemColor = 0x80000000;
constexpr TGraphicsColor clHighlight = clSystemColor | 13;
constexpr TGraphicsColor clHighlightText = clSystemColor | 14;
constexpr TGraphicsColor clBtnShadow = clSystemColor | 16;

// The QColor of a colour: system colours from the palette (highlight, highlighted text,
// the dark shade of buttons), plain colours as they are; clDefault, clNone and unknown
// system colours give ADefault.
QColor GraphicsColorToQColor(TGraphicsColor AColor, const QPalette& APalette, const QColor& ADefault);

// Bold, italic, underline and strike-out flags of a text.
struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontStyles&) const = default;
};
