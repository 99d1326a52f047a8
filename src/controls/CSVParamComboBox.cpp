/*
 * Builds the entries of the chooser from the switches in FFlags. CSVParamList turns the switches
 * into records, and each record becomes one item with its caption, key, ID and whether it takes a
 * typed value.
 */
#include "CSVParamComboBox.h"

#include <algorithm>
#include <iterator>

#include "ZelTextFiles.h"

TCSVParamComboBox::TCSVParamComboBox(QWidget* Parent) : TIDComboBoxWithEdit(Parent) {
    // NameProc is still null here, so the first fill uses the records' own captions.
    FillItems();
    SelectFirstItem();
}

void TCSVParamComboBox::SetFlag(int Index, bool Value) {
    if (FFlags[Index] == Value) return;
    FFlags[Index] = Value;
    FillItems();
}

void TCSVParamComboBox::SetShowItems(bool AutoDetect, bool Keep, bool FieldSeparatorSystem, bool FieldSeparators,
                                     bool Quotes, bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs,
                                     bool FixedLength, bool NoChar) {
    const bool flags[11] = {AutoDetect, Keep,       FieldSeparatorSystem, FieldSeparators, Quotes, CustomStr,
                            CustomStrs, CustomCP,   CustomCPs,            FixedLength,     NoChar};
    // All switches are copied before the one refill, instead of a refill for each.
    std::copy(std::begin(flags), std::end(flags), FFlags);
    FillItems();
}

void TCSVParamComboBox::FillItems() {
    TCSVParamArray list;
    CSVParamList(FFlags[0], FFlags[1], FFlags[2], FFlags[3], FFlags[4], FFlags[5], FFlags[6], FFlags[7], FFlags[8],
                 FFlags[9], FFlags[10], list);
    BeginUpdate();
    Clear();
    for (const TCSVParamRec& r : list) {
        std::string caption;
        if (NameProc) NameProc(int32_t(r.ParamID), caption);
        // A name left empty by NameProc falls back to the record's caption.
        if (caption.empty()) caption = r.Caption;
        // Space and tab are invisible: their character is not shown.
        if (!r.Value.empty() && r.ParamID != 15 && r.ParamID != 16) caption += " " + r.Value;
        // A caption "X" with the value ";" and HasValue reads "X ;:".
        if (r.HasValue) caption += ":";
        AddItem(caption, r.Key, int32_t(r.ParamID), r.HasValue);
    }
    EndUpdate();
}

void TCSVParamComboBox::RefreshItems() {
    RefillKeepingSelection([this] { FillItems(); });
}
