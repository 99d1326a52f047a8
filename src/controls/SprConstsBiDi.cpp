#include "SprConstsBiDi.h"

#include <QWidget>

namespace {
constexpr const char* cFlippedProperty = "BiDiFlipped";
}

bool IsBiDiFlipped(const QWidget* AControl) {
    return AControl && AControl->property(cFlippedProperty).toBool();
}

bool ApplyLanguageBiDiMode(QWidget* AControl, LanguageID ID) {
    if (!AControl) return false;
    const bool rtl = IsRightToLeftLanguage(ID);
    const bool flip = IsBiDiFlipped(AControl) != rtl;
    if (flip) {
        const bool flipped = !IsBiDiFlipped(AControl);
        AControl->setProperty(cFlippedProperty, flipped);
        // Qt mirrors positions and alignments of laid-out children and passes the direction
        // on to every child that has none of its own.
        AControl->setLayoutDirection(flipped ? Qt::RightToLeft : Qt::LeftToRight);
    }
    return flip;
}
