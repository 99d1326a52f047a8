/*
 * Fills the list with size units and keeps the chosen one in FSizeType. FLineOf ties each unit to
 * its line: SetSizeType uses it to show a unit, and Change searches it backwards for the unit the
 * user picked, then calls OnSelectionChange before OnChange. Setting the unit from code calls
 * neither.
 */
#include "SizeTypeComboBox.h"

#include <QSignalBlocker>

namespace {

const TSizeType SizeTypes[] = {sizeTypeBestUnit, sizeTypeByte, sizeTypeKB, sizeTypeMB, sizeTypeGB, sizeTypeTB};

}  // namespace

TSizeTypeComboBox::TSizeTypeComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false);
    QSignalBlocker block(this);
    for (TSizeType t : SizeTypes) {
        FLineOf[t] = count();
        addItem(QString::fromStdString(t == sizeTypeBestUnit ? FStrBestUnit : SizeTypeToStr(t)));
    }
    setCurrentIndex(FLineOf[FSizeType]);
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TSizeTypeComboBox::SetSizeType(TSizeType Value) {
    // Value indexes FLineOf below, so anything outside the listed units must stop here.
    if (Value < sizeTypeBestUnit || Value > sizeTypeTB) return;
    FSizeType = Value;
    QSignalBlocker block(this);
    setCurrentIndex(FLineOf[Value]);
}

std::string TSizeTypeComboBox::SizeTypeAsString() const { return SizeTypeToStr(FSizeType); }

void TSizeTypeComboBox::SetSizeTypeAsString(const std::string& Text) {
    SetSizeType(StrToSizeType(Text, sizeTypeBestUnit));
}

void TSizeTypeComboBox::SetStrBestUnit(const std::string& Value) {
    if (Value == FStrBestUnit) return;
    FStrBestUnit = Value;
    // Only the caption in the list changes; SizeTypeAsString does not use it.
    setItemText(FLineOf[sizeTypeBestUnit], QString::fromStdString(Value));
}

void TSizeTypeComboBox::Change() {
    const int line = currentIndex();
    if (line < 0) return;
    for (TSizeType t : SizeTypes)
        if (FLineOf[t] == line) FSizeType = t;
    if (OnSelectionChange) OnSelectionChange(this, FSizeType);
    if (OnChange) OnChange(this);
}
