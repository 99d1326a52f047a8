/*
 * Fills a drop-down list with line-break names and keeps the code of each line in FCodes at the
 * same index. Changing a display option rebuilds the list through FillItems, which tries to select
 * the stored code again. A user's pick runs Change, which turns the line back into a code and
 * calls the handlers, while SetLineBreak selects silently. The stored code may have no line in the
 * list, and then no line is selected after a rebuild.
 */
#include "LineBreakComboBox.h"

#include <QSignalBlocker>

#include "ZelTextFiles.h"

namespace {

void DefaultLineBreakName(int32_t ID, bool Long, std::string& Name) { Name = LineBreakName(uint32_t(ID), Long); }

}  // namespace

// NameProc has to be set before the body runs, because FillItems already asks it for the names.
TLineBreakComboBox::TLineBreakComboBox(QWidget* Parent) : QComboBox(Parent), NameProc(DefaultLineBreakName) {
    setEditable(false);
    FillItems();
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

// A code that is not in the list changes neither the selection nor the stored value.
void TLineBreakComboBox::SetLineBreak(int32_t Value) {
    if (Value == FLineBreak) return;
    for (size_t i = 0; i < FCodes.size(); ++i)
        if (FCodes[i] == Value) {
            QSignalBlocker block(this);
            setCurrentIndex(int(i));
            FLineBreak = Value;
            return;
        }
}

std::string TLineBreakComboBox::LineBreakAsIsoString() const {
    if (FLineBreak == int32_t(lbBinary)) return "binary";
    std::string key;
    // The parameterised types have no key of their own here.
    const bool parameterised = FLineBreak == int32_t(lbCustomStr) || FLineBreak == int32_t(lbCustomStrs) ||
                               FLineBreak == int32_t(lbCustomCP) || FLineBreak == int32_t(lbCustomCPs) ||
                               FLineBreak == int32_t(lbFixedLength);
    // The negative test comes first, since the cast to unsigned would turn -1 into a huge code.
    if (FLineBreak < 0 || parameterised || !LineBreakParamToStr(uint32_t(FLineBreak), "", 0, key)) return "unknown";
    return key;
}

std::string TLineBreakComboBox::LineBreakAsString() const {
    if (FLineBreak < 0) return "UNKOWN";
    // The short form of the base names is exactly this: the words for 1-4 and 7, the long
    // description for every kind, "UNKOWN" otherwise.
    return LineBreakName(uint32_t(FLineBreak), false);
}

void TLineBreakComboBox::SetLineBreakAsIsoString(const std::string& Text) {
    // The list does not move here, but the next FillItems selects the line of this code if it has
    // one and the code is above 3.
    FLineBreak = int32_t(LineBreakKeyToID(Text));
}

// Flag refers to one of the four option fields; an unchanged value spares the rebuild.
void TLineBreakComboBox::SetFlag(bool& Flag, bool Value) {
    if (Flag == Value) return;
    Flag = Value;
    FillItems();
}

void TLineBreakComboBox::SetShowItemAutoDetect(bool Value) { SetFlag(FShowItemAutoDetect, Value); }
void TLineBreakComboBox::SetShowItemKeep(bool Value) { SetFlag(FShowItemKeep, Value); }
void TLineBreakComboBox::SetShowItemSystem(bool Value) { SetFlag(FShowItemSystem, Value); }
void TLineBreakComboBox::SetShowExtendedItems(bool Value) { SetFlag(FShowExtendedItems, Value); }

// Sets all four options before a single rebuild, where the separate setters could rebuild up to
// four times.
void TLineBreakComboBox::SetShowItems(bool AutoDetect, bool Keep, bool System, bool Extended) {
    FShowItemAutoDetect = AutoDetect;
    FShowItemKeep = Keep;
    FShowItemSystem = System;
    FShowExtendedItems = Extended;
    FillItems();
}

void TLineBreakComboBox::RefreshItems() {
    // The line is kept by index because FillItems does not select the entries 1 to 3 again. The
    // options are unchanged, so this suits a refresh of the names, for example after NameProc was
    // replaced.
    const int i = currentIndex();
    FillItems();
    QSignalBlocker block(this);
    setCurrentIndex(i);
}

void TLineBreakComboBox::FillItems() {
    QSignalBlocker block(this);
    setUpdatesEnabled(false);
    clear();
    FCodes.clear();
    TIntArray codes;
    // The optional entries come first in fixed order: 1 detect, 2 keep, 3 system.
    if (FShowItemAutoDetect) codes.push_back(1);
    if (FShowItemKeep) codes.push_back(2);
    if (FShowItemSystem) codes.push_back(3);
    TIntArray kinds;
    LineBreakIDList(FShowExtendedItems, kinds);
    codes.insert(codes.end(), kinds.begin(), kinds.end());
    int selected = -1;
    for (int32_t code : codes) {
        std::string name;
        if (NameProc) NameProc(code, true, name);
        addItem(QString::fromStdString(name));
        FCodes.push_back(code);
        // Only real kinds, with codes above 3, are selected again, and the first match counts.
        if (code > 3 && code == FLineBreak && selected < 0) selected = int(FCodes.size() - 1);
    }
    // Also needed when nothing matched: Qt selects the first line added to an empty box, and -1
    // takes that back.
    setCurrentIndex(selected);
    // Lets the list open with all its lines, without scrolling.
    setMaxVisibleItems(count());
    setUpdatesEnabled(true);
}

void TLineBreakComboBox::Change() {
    const int i = currentIndex();
    if (i >= 0 && size_t(i) < FCodes.size()) {
        // Stored before the handlers run, so LineBreak() already returns the new code to them.
        FLineBreak = FCodes[size_t(i)];
        if (OnSelectionChange) OnSelectionChange(this, FLineBreak);
    }
    if (OnChange) OnChange(this);
}
