// A panel of named options shown as check boxes in a given number of columns. The checked
// options turn into a value text such as "image,audio" (or "all" when every box is checked
// and UseValueStrAll is set). An optional popup menu checks or unchecks every box at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "ZelBasic.h"

class QAction;
class QCheckBox;
class QMenu;

// One option. Only options of kind 0 get a check box; the others take their place in the
// column count and are ignored by every value function.
struct TOptionsPanelOption {
    int32_t Kind = 0;
    std::string Caption;
    std::string Value;
    int32_t Tag = 0;
    bool Checked = false;    // the state the check box starts with
    QCheckBox* CheckBox = nullptr;  // owned by the panel
};
using TOptionsPanelOptions = std::vector<TOptionsPanelOption>;

class TOptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPanel(QWidget* AOwner = nullptr);
    ~TOptionsPanel() override;

    // Takes effect at the next fill.
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value);
    // 0: the columns share the panel's width; 1: every box as wide as the widest; any
    // other value: the minimum width of every box.
    int32_t FixedControlWidth = 0;
    bool UseValueStrAll = false;
    std::function<void(TOptionsPanel* Sender)> OnChange;

    bool ShowPopUpMenuSelectAll() const { return FShowPopUpMenuSelectAll; }
    void SetShowPopUpMenuSelectAll(bool Value);
    void SetPopupCaptions(const std::string& SelectAllCaption, const std::string& DeselectAllCaption);
    // The attached popup menu; nullptr while none is attached.
    QMenu* PopupMenu() const { return FShowPopUpMenuSelectAll ? FPopupMenu : nullptr; }

    // Values and captions split at "," and ";" (trimmed, empty pieces dropped); an option
    // is checked when its value equals one of the checked pieces exactly.
    void SetOptions(const std::string& CheckedText, const std::string& ValuesText, const std::string& CaptionsText);
    void SetOptionArray(const TOptionsPanelOptions& Options);
    static int32_t AddOption(TOptionsPanelOptions& Options, int32_t Kind, const std::string& Caption,
                             const std::string& Value, int32_t Tag, bool Checked);
    const TOptionsPanelOptions& Options() const { return FOptions; }

    void GetValueStr(const std::string& Separator, std::string& Text) const;
    void GetCheckedValues(TStrArray& Values) const;
    bool AllChecked() const;
    void CountChecked(int32_t& Checked, int32_t& Unchecked) const;
    void SetAllChecked(bool Checked);

    // Enables the popup's items by the boxes' states (run when the popup opens).
    void UpdatePopupMenu();

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;

private:
    void BuildControls();
    void ClearControls();
    void ApplyWidths();
    void PopupItemClick(QAction* Item);

    int32_t FColumns = 1;
    bool FShowPopUpMenuSelectAll = false;
    TOptionsPanelOptions FOptions;
    QMenu* FPopupMenu = nullptr;  // owned through the Qt parent
    QAction* FItemSelectAll = nullptr;
    QAction* FItemDeselectAll = nullptr;
    std::vector<QWidget*> FRowPanels;
};
