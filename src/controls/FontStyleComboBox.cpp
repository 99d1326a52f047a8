/*
 * Fills a fixed list of four styles whose line numbers equal the values of TFontStyleType, so line
 * and style convert by a plain cast. Setting the style from code moves the line silently; a pick
 * by the user goes through Change, which raises OnChange.
 */
#include "FontStyleComboBox.h"

#include <QSignalBlocker>

TFontStyleComboBox::TFontStyleComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false);
    QSignalBlocker block(this);
    for (const char* caption : {"Regular", "Bold", "Italic", "Bold Italic"}) addItem(QString::fromUtf8(caption));
    setMaxVisibleItems(4);
    setCurrentIndex(int(FFontStyleType));
    // Qt emits activated for picks by the user, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TFontStyleComboBox::SetFontStyleType(TFontStyleType Value) {
    if (Value == FFontStyleType || Value < fstRegular || Value > fstBoldItalic) return;
    FFontStyleType = Value;
    QSignalBlocker block(this);
    setCurrentIndex(int(Value));
}

void TFontStyleComboBox::SetFontStyleTypeAsInt(int32_t Value) {
    SetFontStyleType(Value >= 0 && Value <= 3 ? TFontStyleType(Value) : fstRegular);
}

void TFontStyleComboBox::Change() {
    const int line = currentIndex();
    if (line < 0 || line > 3) return;
    FFontStyleType = TFontStyleType(line);
    if (OnChange) OnChange(this);
}
