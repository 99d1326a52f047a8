// A chooser of a line-break parameter: a fixed line break or a parameterised one (custom
// string, custom code points, fixed line length). The selected string ID is the parameter
// string, such as "crlf" or "customstr-" followed by the text typed into the edit.
#pragma once

#include <cstdint>
#include <string>

#include "IDComboBoxWithEdit.h"

using TAdvancedLineBreakNameProc = void (*)(int32_t ID, bool Long, std::string& Name);

// Twelve flags decide which groups of parameters the list offers. A setter that changes its flag
// rebuilds the list at once, so use SetShowItems to change several together.
class TAdvancedLineBreakComboBox : public TIDComboBoxWithEdit {
    Q_OBJECT
public:
    // Fills the list from the default flags and selects the first item; NameProc is still null
    // then, so these items carry the built-in captions.
    explicit TAdvancedLineBreakComboBox(QWidget* Parent = nullptr);

    bool ShowItemAutoDetect() const { return FFlags[0]; }
    bool ShowItemKeep() const { return FFlags[1]; }
    bool ShowItemSystem() const { return FFlags[2]; }
    bool ShowItemsStandard() const { return FFlags[3]; }
    bool ShowItemsExtended() const { return FFlags[4]; }
    bool ShowItemTab() const { return FFlags[5]; }
    bool ShowItemCustomStr() const { return FFlags[6]; }
    bool ShowItemCustomStrs() const { return FFlags[7]; }
    bool ShowItemCustomCP() const { return FFlags[8]; }
    bool ShowItemCustomCPs() const { return FFlags[9]; }
    bool ShowItemFixedLineLength() const { return FFlags[10]; }
    bool ShowItemNoChar() const { return FFlags[11]; }
    void SetShowItemAutoDetect(bool Value) { SetFlag(0, Value); }
    void SetShowItemKeep(bool Value) { SetFlag(1, Value); }
    void SetShowItemSystem(bool Value) { SetFlag(2, Value); }
    void SetShowItemsStandard(bool Value) { SetFlag(3, Value); }
    void SetShowItemsExtended(bool Value) { SetFlag(4, Value); }
    void SetShowItemTab(bool Value) { SetFlag(5, Value); }
    void SetShowItemCustomStr(bool Value) { SetFlag(6, Value); }
    void SetShowItemCustomStrs(bool Value) { SetFlag(7, Value); }
    void SetShowItemCustomCP(bool Value) { SetFlag(8, Value); }
    void SetShowItemCustomCPs(bool Value) { SetFlag(9, Value); }
    void SetShowItemFixedLineLength(bool Value) { SetFlag(10, Value); }
    void SetShowItemNoChar(bool Value) { SetFlag(11, Value); }
    void SetShowItems(bool AutoDetect, bool Keep, bool System, bool Standard, bool Extended, bool Tab,
                      bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs, bool FixedLineLength,
                      bool NoChar);

    // Rebuilds the list from the flags without restoring the selection itself; RefreshItems wraps
    // it for that.
    void FillItems();
    void RefreshItems();

    // Asked for each caption during a fill. Assigning it does not rebuild the list, so call
    // RefreshItems afterwards to show the new names.
    TAdvancedLineBreakNameProc NameProc = nullptr;

private:
    // Index must be 0 to 11, as it is not checked; an unchanged value returns early and leaves the
    // list alone.
    void SetFlag(int Index, bool Value);
    // Indexed in the order of the getters above, from auto-detect at 0 to no character at 11. By
    // default only 3 and 4, the standard and extended items, are shown.
    bool FFlags[12] = {false, false, false, true, true, false, false, false, false, false, false, false};
};
