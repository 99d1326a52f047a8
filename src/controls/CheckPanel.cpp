#include "CheckPanel.h"

#include <QMouseEvent>

TCheckPanel::TCheckPanel(QWidget* Parent) : TCaptionedPanel("CheckPanel", Parent, new TCheckBoxML) {
    FCheckBox = static_cast<TCheckBoxML*>(FBar->CaptionControl());
    resize(150, 100);
    FCheckBox->setChecked(FChecked);
    connect(FCheckBox, &QAbstractButton::toggled, this, [this] { BoxChanged(); });
    CreateTab();
}

bool TCheckPanel::TakesTab(const TCaptionedPanelTab* Tab) const {
    return qobject_cast<const TCheckPanelTab*>(Tab) != nullptr;
}

void TCheckPanel::SetOpen(bool V) {
    if (V == FOpen) return;
    FOpen = V;
    FBar->Arrow()->SetChecked(V);
    if (FTab) FTab->setVisible(V);
    if (OnChange) OnChange(this);
}

void TCheckPanel::SetChecked(bool V) {
    if (V == FChecked) return;
    FChecked = V;
    FCheckBox->setChecked(V);
}

void TCheckPanel::BoxChanged() {
    FChecked = FCheckBox->isChecked();
    SetOpen(FChecked);
    if (OnChange) OnChange(this);
}

void TCheckPanel::Loaded() {
    TCaptionedPanel::Loaded();
    if (!FWindowExists) return;
    // A box that already shows the state reports nothing of its own; its change is what
    // brings Open in line, so it runs either way.
    if (FCheckBox->isChecked() != FChecked) FCheckBox->setChecked(FChecked);
    else BoxChanged();
}

void TCheckPanel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    if (OnClick) OnClick(this);
}
