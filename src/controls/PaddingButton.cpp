/*
 * Computes the button's size from the caption's width and the font's height plus the paddings.
 * Setting the caption or a padding through this class resizes the button at once if AutoSize is
 * on; otherwise only the layout is told.
 */
#include "PaddingButton.h"

#include <QFontMetrics>

TPaddingButton::TPaddingButton(QWidget* Parent) : QPushButton(Parent) { adjustSize(); }

TPaddingButton::TPaddingButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
    adjustSize();
}

QSize TPaddingButton::sizeHint() const {
    QFontMetrics fm(font());
    // A caption 60 wide with a padding of 12 gives 60 + 2 * 12 = 84.
    return QSize(fm.horizontalAdvance(text()) + 2 * FPaddingHorizontal, fm.height() + 2 * FPaddingVertical);
}

void TPaddingButton::SetPaddingHorizontal(int Value) {
    if (Value == FPaddingHorizontal) return;
    FPaddingHorizontal = Value;
    updateGeometry();
    if (AutoSize) adjustSize();
}

void TPaddingButton::SetPaddingVertical(int Value) {
    if (Value == FPaddingVertical) return;
    FPaddingVertical = Value;
    updateGeometry();
    if (AutoSize) adjustSize();
}

void TPaddingButton::SetCaption(const QString& Caption) {
    setText(Caption);
    updateGeometry();
    if (AutoSize) adjustSize();
}
