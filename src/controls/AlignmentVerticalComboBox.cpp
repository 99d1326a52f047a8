/*
 * Keeps the selected line and FAlignment in step through FLineOf, which is indexed by alignment
 * and holds a line number. The lines run top, bottom, centre while the ordinals run top, centre,
 * bottom, so a line index must never be used as an alignment. Setting the value from code moves
 * the selection with signals blocked and runs no callback. A user's pick arrives through activated
 * in Change, which stores the value and then runs the callbacks.
 */
#include "AlignmentVerticalComboBox.h"

#include <QSignalBlocker>

TAlignmentVertical StrToAlignmentVertical(const std::string& Text, TAlignmentVertical Default) {
    if (Text == "top") return tavTop;
    if (Text == "center") return tavCenter;
    if (Text == "bottom") return tavBottom;
    return Default;
}

int32_t AlignmentVerticalToInt(TAlignmentVertical Value) { return int32_t(Value); }

TAlignmentVerticalComboBox::TAlignmentVerticalComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false);
    QSignalBlocker block(this);
    // count() is read before each item is added, so it is that item's line: top 0, bottom 1,
    // centre 2.
    FLineOf[tavTop] = count();
    addItem(QString::fromStdString(FStrAlignTop));
    FLineOf[tavBottom] = count();
    addItem(QString::fromStdString(FStrAlignBottom));
    FLineOf[tavCenter] = count();
    addItem(QString::fromStdString(FStrAlignCenter));
    setMaxVisibleItems(3);
    setCurrentIndex(FLineOf[FAlignment]);
    // activated comes from the user's choice, not from setCurrentIndex, and also when the same
    // line is picked again.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TAlignmentVerticalComboBox::SetAlignment(TAlignmentVertical Value) {
    // The range test keeps the index into FLineOf within 0 to 2.
    if (Value == FAlignment || Value < tavTop || Value > tavBottom) return;
    FAlignment = Value;
    QSignalBlocker block(this);
    setCurrentIndex(FLineOf[Value]);
}

std::string TAlignmentVerticalComboBox::AlignmentAsText() const {
    switch (FAlignment) {
        case tavCenter: return "center";
        case tavBottom: return "bottom";
        default: return "top";
    }
}

void TAlignmentVerticalComboBox::SetAlignmentAsText(const std::string& Text) {
    // -1 matches no alignment, so unknown text can be told apart from "top".
    const TAlignmentVertical none = TAlignmentVertical(-1);
    const TAlignmentVertical a = StrToAlignmentVertical(Text, none);
    if (a != none) SetAlignment(a);
}

void TAlignmentVerticalComboBox::SetStr(std::string& Field, TAlignmentVertical Value, const std::string& Text) {
    // The comparison is with the stored property, not with the text SetItemCaptions may have put
    // on the line.
    if (Field == Text) return;
    Field = Text;
    setItemText(FLineOf[Value], QString::fromStdString(Text));
}

void TAlignmentVerticalComboBox::SetStrAlignTop(const std::string& Value) { SetStr(FStrAlignTop, tavTop, Value); }
void TAlignmentVerticalComboBox::SetStrAlignBottom(const std::string& Value) {
    SetStr(FStrAlignBottom, tavBottom, Value);
}
void TAlignmentVerticalComboBox::SetStrAlignCenter(const std::string& Value) {
    SetStr(FStrAlignCenter, tavCenter, Value);
}

void TAlignmentVerticalComboBox::SetItemCaptions(const std::string& Top, const std::string& Bottom,
                                                 const std::string& Center) {
    setItemText(FLineOf[tavTop], QString::fromStdString(Top));
    setItemText(FLineOf[tavBottom], QString::fromStdString(Bottom));
    setItemText(FLineOf[tavCenter], QString::fromStdString(Center));
}

void TAlignmentVerticalComboBox::Change() {
    const int line = currentIndex();
    if (line < 0) return;
    for (TAlignmentVertical a : {tavTop, tavCenter, tavBottom})
        if (FLineOf[a] == line) FAlignment = a;
    if (OnSelectionChange) OnSelectionChange(this, FAlignment);
    if (OnChange) OnChange(this);
}
