/*
 * Replaces the four captions of a font style list with words from the UI string table, leaving
 * lists with fewer lines untouched.
 */
#include "FontStyleComboBoxSpr.h"

#include <QComboBox>

#include "SprResGlobal.h"

void SetFontStyleCaptions(QComboBox* Combo) {
    if (!Combo || Combo->count() < 4) return;
    auto ui = [](int32_t n) { return QString::fromStdString(SprResString(n)); };
    Combo->setItemText(0, ui(626));
    Combo->setItemText(1, ui(627));
    Combo->setItemText(2, ui(628));
    Combo->setItemText(3, ui(627) + QStringLiteral(" ") + ui(628));
}
