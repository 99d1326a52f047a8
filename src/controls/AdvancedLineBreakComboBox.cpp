/*
 * Builds the chooser's items from twelve flags. Whatever changes a flag ends in FillItems, which
 * asks LineBreakParamList for the matching parameters and adds one item for each. RefreshItems
 * runs the same refill, but through the base class helper that keeps the selection.
 */
#include "AdvancedLineBreakComboBox.h"

#include <algorithm>
#include <iterator>

#include "ZelBasic.h"
#include "ZelTextFiles.h"

TAdvancedLineBreakComboBox::TAdvancedLineBreakComboBox(QWidget* Parent) : TIDComboBoxWithEdit(Parent) {
    FillItems();
    SelectFirstItem();
}

void TAdvancedLineBreakComboBox::SetFlag(int Index, bool Value) {
    if (FFlags[Index] == Value) return;
    FFlags[Index] = Value;
    FillItems();
}

void TAdvancedLineBreakComboBox::SetShowItems(bool AutoDetect, bool Keep, bool System, bool Standard, bool Extended,
                                              bool Tab, bool CustomStr, bool CustomStrs, bool CustomCP,
                                              bool CustomCPs, bool FixedLineLength, bool NoChar) {
    // The order must match the FFlags indexes used in the header and the argument order of
    // LineBreakParamList.
    const bool flags[12] = {AutoDetect, Keep,       System,    Standard,  Extended,        Tab,
                            CustomStr,  CustomStrs, CustomCP,  CustomCPs, FixedLineLength, NoChar};
    std::copy(std::begin(flags), std::end(flags), FFlags);
    // One refill serves all twelve flags, where separate setters would refill after each change.
    FillItems();
}

void TAdvancedLineBreakComboBox::FillItems() {
    TLineBreakParamArray list;
    LineBreakParamList(FFlags[0], FFlags[1], FFlags[2], FFlags[3], FFlags[4], FFlags[5], FFlags[6], FFlags[7],
                       FFlags[8], FFlags[9], FFlags[10], FFlags[11], list);
    BeginUpdate();
    Clear();
    for (const TLineBreakParamRec& r : list) {
        std::string caption;
        if (NameProc) NameProc(int32_t(r.ParamID), true, caption);
        // Without a NameProc, or when it leaves the name empty, the parameter's own caption is
        // used.
        if (caption.empty()) caption = r.Caption;
        // The colon marks an item that takes a typed value: "Name" becomes "Name:".
        if (r.HasValue) caption += ":";
        AddItem(caption, UTF8LowerCase(r.Key), int32_t(r.ParamID), r.HasValue);
    }
    EndUpdate();
    SetDropDownCount(int(list.size()));
}

void TAdvancedLineBreakComboBox::RefreshItems() {
    RefillKeepingSelection([this] { FillItems(); });
}
