// A combo box whose lines stand for items with an integer ID and a string ID. Callers fill
// it, select by either ID and read the selected IDs back; they never work with line indexes.
// A caption is a literal text or the number of a UI string table entry that the holder's
// language layer writes into the line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

class TIDComboBox;
using TIDComboBoxChangeNotification =
    std::function<void(TIDComboBox* Sender, const std::string& AElementStrID, int32_t AElementIntID)>;

struct TIDComboBoxItem {
    int32_t TextNumber = -1;  // UI table entry of the caption; -1 for a literal caption
    std::string StrId;
    int32_t IntId = -1;
    std::string Caption;      // literal caption; empty for items added by text number
    std::string SortText;     // the shown line, filled only while sorting
    std::string SortKey;      // its sort key, filled only while sorting
};

class TIDComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TIDComboBox(QWidget* Parent = nullptr);

    int32_t AddItem(const std::string& Caption, const std::string& StrId, int32_t IntId);
    int32_t AddItemTextNumber(int32_t TextNumber, const std::string& StrId, int32_t IntId);
    bool DeleteItem(int32_t Index);
    bool DeleteItemByID(const std::string& StrId, int32_t IntId);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int32_t SelectFirstItem();

    int32_t SelectedIntId() const { return FSelectedIntId; }
    void SetSelectedIntId(int32_t Value);
    const std::string& SelectedStrId() const { return FSelectedStrId; }
    void SetSelectedStrId(const std::string& Value);

    bool AllowEditing() const { return isEditable(); }
    void SetAllowEditing(bool Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }

    int32_t GetItemTextNumber(int32_t Index) const;
    std::string GetItemCaption(int32_t Index) const;
    int32_t GetItemIntId(int32_t Index) const;
    std::string GetItemStrId(int32_t Index) const;
    void RenameItem(int32_t Index, const std::string& Text);
    // Gives a valid item a new literal caption; its IDs stay.
    void SetItemCaption(int32_t Index, const std::string& Caption);
    int32_t Count() const { return int32_t(FItems.size()); }

    TIDComboBoxChangeNotification OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line (also run by DeleteItem for the line that takes the deleted one's place).
    void Change();

private:
    bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
    int32_t AppendLine(const TIDComboBoxItem& Item, const std::string& Shown);
    void SelectLine(int Index);
    void SortItems();
    void ConnectEdit();

    int32_t FSelectedIntId = -1;
    std::string FSelectedStrId;
    bool FSorted = false;
    std::vector<TIDComboBoxItem> FItems;
    int FUpdating = 0;
};
