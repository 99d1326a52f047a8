// A drop-down list for choosing a line break by its line-break code (1310 CRLF, 10 LF, 13 CR
// and the rarer kinds), optionally with the detect, keep and system entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

using TLineBreakNameProc = void (*)(int32_t ID, bool Long, std::string& Name);
class TLineBreakComboBox;
using TLineBreakComboBoxChangeNotification = std::function<void(TLineBreakComboBox* Sender, int32_t ALineBreak)>;

class TLineBreakComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TLineBreakComboBox(QWidget* Parent = nullptr);

    int32_t LineBreak() const { return FLineBreak; }
    void SetLineBreak(int32_t Value);
    // The parameter key of the line break ("crlf", "lf" ...), "unknown" for other codes.
    std::string LineBreakAsIsoString() const;
    // "AUTO", "KEEP", "SYSTEM", "BINARY", "NO LINEBREAK" or the long name of the kind.
    std::string LineBreakAsString() const;
    // Both take a key only, and store its code without moving the selection.
    void SetLineBreakAsIsoString(const std::string& Text);
    void SetLineBreakAsString(const std::string& Text) { SetLineBreakAsIsoString(Text); }

    bool ShowItemAutoDetect() const { return FShowItemAutoDetect; }
    bool ShowItemKeep() const { return FShowItemKeep; }
    bool ShowItemSystem() const { return FShowItemSystem; }
    bool ShowExtendedItems() const { return FShowExtendedItems; }
    void SetShowItemAutoDetect(bool Value);
    void SetShowItemKeep(bool Value);
    void SetShowItemSystem(bool Value);
    void SetShowExtendedItems(bool Value);
    void SetShowItems(bool AutoDetect, bool Keep, bool System, bool Extended);
    void RefreshItems();
    void FillItems();
    const std::vector<int32_t>& EntryCodes() const { return FCodes; }
    int DropDownCount() const { return maxVisibleItems(); }

    TLineBreakNameProc NameProc;
    TLineBreakComboBoxChangeNotification OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    void SetFlag(bool& Flag, bool Value);

    int32_t FLineBreak = 1310;
    std::vector<int32_t> FCodes;
    bool FShowItemAutoDetect = false;
    bool FShowItemKeep = false;
    bool FShowItemSystem = false;
    bool FShowExtendedItems = true;
};
