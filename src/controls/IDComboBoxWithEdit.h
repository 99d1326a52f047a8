// A drop-down list of items with an integer ID and a string ID plus an edit field below it
// for a free value. Selecting a custom item shows the edit, and the selected string ID then
// reads as the item's string ID (a prefix such as "customstr-") followed by the typed text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

struct TIDComboBoxWithEditItem {
    int32_t TextNumber = -1;
    std::string StrId;
    int32_t IntId = -1;
    std::string Caption;
    std::string SortText;
    std::string SortKey;
    bool HasCustomValue = false;
    std::string CustomValue;  // the last text typed into the edit while this item was selected
};

class TIDComboBoxWithEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIDComboBoxWithEdit(QWidget* Parent = nullptr);

    int32_t AddItem(const std::string& Caption, const std::string& StrId, int32_t IntId, bool HasCustomValue);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int32_t SelectFirstItem();

    int32_t SelectedIntId() const { return FSelectedIntId; }
    void SetSelectedIntId(int32_t Value);
    const std::string& SelectedStrId() const { return FSelectedStrId; }
    void SetSelectedStrId(const std::string& Value);
    bool CaseSensitiveStrIds = false;
    int32_t ControlSpacing() const { return FControlSpacing; }
    void SetControlSpacing(int32_t Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int32_t Count() const { return int32_t(FItems.size()); }

    int32_t IndexOfIntId(int32_t IntId) const;
    int32_t IndexOfStrId(const std::string& Text) const;
    int32_t IndexOfIds(int32_t IntId, const std::string& Text) const;

    // Raised after every selection or edit change the user makes.
    std::function<void(QObject* Sender)> OnChange;

    // The change handler of both children.
    void ChildChange(QObject* Sender);

    QComboBox* Combo() const { return FCombo; }
    QLineEdit* Edit() const { return FEdit; }
    const TIDComboBoxWithEditItem* Item(int32_t Index) const;

protected:
    // Runs a refill of the derived choosers and puts the selected line and both selected IDs
    // back afterwards, raising nothing.
    void RefillKeepingSelection(const std::function<void()>& Fill);
    void SetDropDownCount(int Value);

private:
    bool StrIdMatches(const TIDComboBoxWithEditItem& Item, const std::string& Text) const;
    void SelectLine(int Index);
    void SetEditTextSilently(const std::string& Text);
    void SetEditVisible(bool Visible);
    void FitHeight();

    int32_t FSelectedIntId = -1;
    std::string FSelectedStrId;
    bool FSorted = false;
    int32_t FControlSpacing = 5;
    std::vector<TIDComboBoxWithEditItem> FItems;
    QVBoxLayout* FLayout = nullptr;
    QComboBox* FCombo = nullptr;
    QLineEdit* FEdit = nullptr;
    int FUpdating = 0;
};
