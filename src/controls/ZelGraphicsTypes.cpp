/*
 * Maps a stored colour to a QColor by testing the special values first, then the system colours,
 * and last the plain ones.
 */
#include "ZelGraphicsTypes.h"

#include <QColor>
#include <QPalette>

QColor GraphicsColorToQColor(TGraphicsColor AColor, const QPalette& APalette, const QColor& ADefault) {
    if (AColor == clDefault || AColor == clNone) return ADefault;
    if (AColor & clSystemColor) {
        switch (AColor) {
            case clHighlight: return APalette.color(QPalette::Highlight);
            case clHighlightText: return APalette.color(QPalette::HighlightedText);
            case clBtnShadow: return APalette.color(QPalette::Dark);
            default: return ADefault;
        }
    }
    if (AColor & 0xFF000000u) return ADefault;
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}
