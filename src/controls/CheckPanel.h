// A container whose header bar holds a multi-line check box and an open/close arrow; below
// it the content area takes the caller's controls. Checking the box opens the content and
// unchecking closes it; the arrow and a click on the bar open and close it without changing
// the box.
#pragma once

#include <functional>

#include "CheckBoxML.h"
#include "CollapsiblePanel.h"

class TCheckPanelTab : public TCaptionedPanelTab {
    Q_OBJECT
public:
    explicit TCheckPanelTab(QWidget* Parent = nullptr) : TCaptionedPanelTab(Parent) {}
};

class TCheckPanel : public TCaptionedPanel {
    Q_OBJECT
public:
    explicit TCheckPanel(QWidget* Parent = nullptr);

    void SetOpen(bool V);
    bool Checked() const { return FChecked; }
    // The box reports the change as a click does, which opens or closes the panel.
    void SetChecked(bool V);
    TCheckPanelTab* GetTab() const { return static_cast<TCheckPanelTab*>(FTab); }
    TCheckBoxML* CheckBox() const { return FCheckBox; }
    // After the properties were set in bulk: the box gets Checked, and its change sets Open.
    void Loaded();

    // Raised on every change of Open, and once more after every change of the box.
    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnClick;

protected:
    bool TakesTab(const TCaptionedPanelTab* Tab) const override;
    TCaptionedPanelTab* NewTab() const override { return new TCheckPanelTab; }
    void RequestOpen(bool V) override { SetOpen(V); }
    void mousePressEvent(QMouseEvent* E) override;

private:
    void BoxChanged();

    bool FChecked = false;
    TCheckBoxML* FCheckBox;
};
