// The font-style list with its line captions taken from the UI string table.
#pragma once

#include "FontStyleComboBox.h"

class QComboBox;

// With at least four lines: lines 0 to 2 become the UI words for regular, bold and italic,
// line 3 the words for bold and italic joined by a blank.
void SetFontStyleCaptions(QComboBox* Combo);

class TFontStyleComboBoxSpr : public TFontStyleComboBox {
    Q_OBJECT
public:
    // English until SetLanguage runs.
    explicit TFontStyleComboBoxSpr(QWidget* Parent = nullptr) : TFontStyleComboBox(Parent) {}
    // Captions the lines in the language now loaded into the UI string table.
    void SetLanguage() { SetFontStyleCaptions(this); }
};
