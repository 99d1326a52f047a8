// A chooser of a CSV field separator or quote character: fixed characters or parameterised
// ones. The selected string ID is the parameter string, such as "comma" or "customstr-"
// followed by the text typed into the edit.
#pragma once

#include <cstdint>
#include <string>

#include "IDComboBoxWithEdit.h"

using TCSVParamNameProc = void (*)(int32_t ID, std::string& Name);

// The ShowItem properties are views on FFlags, and the position is the contract: getters, setters,
// the parameters of SetShowItems and the CSVParamList call in FillItems all use the same order. A
// new switch has to take the same place in each of them.
class TCSVParamComboBox : public TIDComboBoxWithEdit {
    Q_OBJECT
public:
    explicit TCSVParamComboBox(QWidget* Parent = nullptr);

    bool ShowItemAutoDetect() const { return FFlags[0]; }
    bool ShowItemKeep() const { return FFlags[1]; }
    bool ShowItemFieldSeparatorSystem() const { return FFlags[2]; }
    bool ShowItemsFieldSeparators() const { return FFlags[3]; }
    bool ShowItemsQuotes() const { return FFlags[4]; }
    bool ShowItemCustomStr() const { return FFlags[5]; }
    bool ShowItemCustomStrs() const { return FFlags[6]; }
    bool ShowItemCustomCP() const { return FFlags[7]; }
    bool ShowItemCustomCPs() const { return FFlags[8]; }
    bool ShowItemFixedLength() const { return FFlags[9]; }
    bool ShowItemNoChar() const { return FFlags[10]; }
    // A single setter refills the list only when its value really changes.
    void SetShowItemAutoDetect(bool Value) { SetFlag(0, Value); }
    void SetShowItemKeep(bool Value) { SetFlag(1, Value); }
    void SetShowItemFieldSeparatorSystem(bool Value) { SetFlag(2, Value); }
    void SetShowItemsFieldSeparators(bool Value) { SetFlag(3, Value); }
    void SetShowItemsQuotes(bool Value) { SetFlag(4, Value); }
    void SetShowItemCustomStr(bool Value) { SetFlag(5, Value); }
    void SetShowItemCustomStrs(bool Value) { SetFlag(6, Value); }
    void SetShowItemCustomCP(bool Value) { SetFlag(7, Value); }
    void SetShowItemCustomCPs(bool Value) { SetFlag(8, Value); }
    void SetShowItemFixedLength(bool Value) { SetFlag(9, Value); }
    void SetShowItemNoChar(bool Value) { SetFlag(10, Value); }
    // Refills once, even when no switch changed.
    void SetShowItems(bool AutoDetect, bool Keep, bool FieldSeparatorSystem, bool FieldSeparators, bool Quotes,
                      bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs, bool FixedLength, bool NoChar);

    // Clears and rebuilds the list; RefreshItems wraps it to keep the selection.
    void FillItems();
    void RefreshItems();

    // Called during a fill with the record's ID and an empty string to write to. Assigning it does
    // not rebuild the list, so call RefreshItems afterwards.
    TCSVParamNameProc NameProc = nullptr;

private:
    void SetFlag(int Index, bool Value);
    // Only index 3, the field separators, starts switched on.
    bool FFlags[11] = {false, false, false, true, false, false, false, false, false, false, false};
};
