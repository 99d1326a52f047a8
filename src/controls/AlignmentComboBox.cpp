/*
 * Offers left, right and center alignment as a three-line drop-down list and keeps the chosen
 * value in step with the selected line. FLineOf maps each alignment to its line, so selection,
 * captions and the user's choice all go through that table. A choice by the user arrives through
 * Change and runs the callbacks; a value set by code moves the selection without them.
 */
#include "AlignmentComboBox.h"

#include <QSignalBlocker>

TAlignmentComboBox::TAlignmentComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false);
    QSignalBlocker block(this);
    // count() taken before addItem is the index the new line will get: 0, 1, then 2.
    FLineOf[taLeftJustify] = count();
    addItem(QString::fromStdString(FStrAlignLeft));
    FLineOf[taRightJustify] = count();
    addItem(QString::fromStdString(FStrAlignRight));
    FLineOf[taCenter] = count();
    addItem(QString::fromStdString(FStrAlignCenter));
    setMaxVisibleItems(3);
    setCurrentIndex(FLineOf[FAlignment]);
    // activated comes only from the user, and also when the current line is picked again, so the
    // callbacks can run with an unchanged alignment.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TAlignmentComboBox::SetAlignment(TAlignment Value) {
    // The range check also protects FLineOf, which is indexed by Value below.
    if (Value == FAlignment || Value < taLeftJustify || Value > taCenter) return;
    FAlignment = Value;
    // Keeps currentIndexChanged from reaching outside listeners.
    QSignalBlocker block(this);
    setCurrentIndex(FLineOf[Value]);
}

std::string TAlignmentComboBox::AlignmentAsText() const {
    switch (FAlignment) {
        case taRightJustify: return "right";
        case taCenter: return "center";
        default: return "left";
    }
}

// The match is exact and case-sensitive; other text, such as "Left" or an empty string, leaves the
// alignment as it is.
void TAlignmentComboBox::SetAlignmentAsText(const std::string& Text) {
    if (Text == "left") SetAlignment(taLeftJustify);
    else if (Text == "right") SetAlignment(taRightJustify);
    else if (Text == "center") SetAlignment(taCenter);
}

void TAlignmentComboBox::SetStr(std::string& Field, TAlignment Value, const std::string& Text) {
    if (Field == Text) return;
    Field = Text;
    setItemText(FLineOf[Value], QString::fromStdString(Text));
}

void TAlignmentComboBox::SetStrAlignLeft(const std::string& Value) { SetStr(FStrAlignLeft, taLeftJustify, Value); }
void TAlignmentComboBox::SetStrAlignRight(const std::string& Value) { SetStr(FStrAlignRight, taRightJustify, Value); }
void TAlignmentComboBox::SetStrAlignCenter(const std::string& Value) { SetStr(FStrAlignCenter, taCenter, Value); }

void TAlignmentComboBox::SetCaptions(const std::string& Left, const std::string& Right, const std::string& Center) {
    setItemText(FLineOf[taLeftJustify], QString::fromStdString(Left));
    setItemText(FLineOf[taRightJustify], QString::fromStdString(Right));
    setItemText(FLineOf[taCenter], QString::fromStdString(Center));
}

void TAlignmentComboBox::Change() {
    const int line = currentIndex();
    if (line < 0) return;
    // Looks the line up in reverse, before the callbacks, so they already see the new alignment.
    for (TAlignment a : {taLeftJustify, taRightJustify, taCenter})
        if (FLineOf[a] == line) FAlignment = a;
    if (OnSelectionChange) OnSelectionChange(this, FAlignment);
    if (OnChange) OnChange(this);
}
