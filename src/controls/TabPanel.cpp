/*
 * Keeps pages, layout and label tabs in step, so that index i means the same page in FTabs and the
 * same tab in FLabel. A page enters through its constructor, a parent change or AddTab, and all
 * three end in RegisterTab; it leaves through UnregisterTab. A click on the label comes back as
 * SetTabIndex, which hides the old page, shows the new one and reports it. The first page
 * registered while none is selected becomes the active one.
 */
#include "TabPanel.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

TTabPanelTab::TTabPanelTab(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The parent change made by the base constructor cannot reach this class's event override, so
    // the page registers itself here.
    if (auto* p = qobject_cast<TTabPanel*>(Parent)) p->RegisterTab(this, false);
}

TTabPanelTab::~TTabPanelTab() {
    if (FPanel) FPanel->UnregisterTab(this);
}

bool TTabPanelTab::event(QEvent* E) {
    if (E->type() == QEvent::ParentChange) {
        auto* p = qobject_cast<TTabPanel*>(parentWidget());
        if (FPanel && FPanel != p) FPanel->UnregisterTab(this);
        // Qt settles the page's visibility only after this event: the page shows later.
        if (p && !FPanel && !FFiling) p->RegisterTab(this, true);
    }
    return QWidget::event(E);
}

void TTabPanelTab::SetCaption(const std::string& V) {
    if (V == FCaption) return;
    FCaption = V;
    if (FPanel) {
        FPanel->Label()->SetTab(Index(), V);
        FPanel->Label()->update();
        FPanel->update();
    }
}

int32_t TTabPanelTab::Index() const {
    return FPanel ? FPanel->IndexOfTab(this) : -1;
}

TTabPanel::TTabPanel(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::TabFocus);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FLabel = new TTabbedLabel(this);
    FLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FLayout->addWidget(FLabel);
    FLayout->addStretch(0);  // keeps the label in place while no page is shown
    FLabel->OnTabClick = [this](QObject*, int32_t Tab) { SetTabIndex(Tab); };
    setGeometry(0, 0, 150, 300);
}

TTabPanel::~TTabPanel() {
    FDestroying = true;
    // The pages are children and are destroyed after this body, so they are detached first and
    // their destructors do not call back into the panel.
    for (TTabPanelTab* t : FTabs) t->FPanel = nullptr;
    FTabs.clear();
}

TTabPanelTab* TTabPanel::GetTab(int32_t I) const {
    return I >= 0 && I < TabCount() ? FTabs[static_cast<size_t>(I)] : nullptr;
}

int32_t TTabPanel::IndexOfTab(const TTabPanelTab* Page) const {
    const auto it = std::find(FTabs.begin(), FTabs.end(), Page);
    return it == FTabs.end() ? -1 : static_cast<int32_t>(it - FTabs.begin());
}

TTabPanelTab* TTabPanel::AddTab(const std::string& ACaption) {
    auto* page = new TTabPanelTab;
    page->FCaption = ACaption.empty() ? "Tab" + std::to_string(TabCount() + 1) : ACaption;
    page->FFiling = true;
    page->setParent(this);
    page->FFiling = false;
    RegisterTab(page, false);
    update();
    return page;
}

void TTabPanel::RegisterTab(TTabPanelTab* Page, bool ShowLater) {
    if (FDestroying || IndexOfTab(Page) >= 0) return;
    // An explicitly hidden widget is not shown by the layout when it is inserted below.
    Page->hide();
    Page->FPanel = this;
    FTabs.push_back(Page);
    FLayout->insertWidget(FLayout->count() - 1, Page, 1);  // before the stretch or the label at the bottom
    FLabel->SetTab(TabCount() - 1, Page->FCaption);
    FLabel->updateGeometry();
    FLabel->update();
    if (FTabIndex != -1) return;
    if (!ShowLater) {
        SetTabIndex(TabCount() - 1);
        return;
    }
    // SetTabIndex selects the page and raises OnTabChange but skips show() for it. The timer shows
    // it once the parent change is over, provided it still exists and is still active.
    FShowLater = Page;
    SetTabIndex(TabCount() - 1);
    FShowLater = nullptr;
    QPointer<TTabPanelTab> page(Page);
    QTimer::singleShot(0, this, [this, page] {
        if (page && GetActiveTab() == page) page->show();
    });
}

void TTabPanel::UnregisterTab(TTabPanelTab* Page) {
    const int32_t k = IndexOfTab(Page);
    Page->FPanel = nullptr;
    if (k < 0 || FDestroying) return;
    FTabs.erase(FTabs.begin() + k);
    FLayout->removeWidget(Page);
    FLabel->RemoveTab(k);
    // The same page stays shown under a lower number, so OnTabChange is not raised: with page 3
    // active, removing page 1 makes it page 2.
    if (k < FTabIndex) {
        --FTabIndex;
        FLabel->SetTabIndex(FTabIndex);
    } else if (k == FTabIndex) {
        // The shown page left: its neighbour takes over.
        FTabIndex = -1;
        // The index is reset first because the neighbour can have the same number: removing page 0
        // of three selects 0 again, which SetTabIndex would otherwise ignore. Removing the last of
        // three gives min(2, 1) = 1.
        FLabel->SetTabIndex(-1);
        if (TabCount() > 0) SetTabIndex(std::min(k, TabCount() - 1));
    }
}

void TTabPanel::SetTabIndex(int32_t V) {
    if (V == FTabIndex || V < -1 || V >= TabCount()) return;
    if (TTabPanelTab* old = GetTab(FTabIndex)) old->hide();
    FTabIndex = V;
    if (V == -1) return;
    if (FTabs[static_cast<size_t>(V)] != FShowLater) FTabs[static_cast<size_t>(V)]->show();
    FLabel->SetTabIndex(V);
    if (OnTabChange) OnTabChange(this, V);
}

void TTabPanel::ShowControl(QWidget* Control) {
    // The nearest page above the control decides, and it counts only if it is registered in this
    // panel.
    for (QWidget* w = Control; w && w != this; w = w->parentWidget())
        if (auto* page = qobject_cast<TTabPanelTab*>(w)) {
            const int32_t i = IndexOfTab(page);
            if (i >= 0 && i != FTabIndex) SetTabIndex(i);
            return;
        }
}

void TTabPanel::SetTabsPosition(TTabPosition V) {
    if (V == FTabsPosition) return;
    FTabsPosition = V;
    if (V == tpTop || V == tpBottom) {
        // At the bottom the label follows the stretch, so RegisterTab's insertion before the last
        // item still puts pages above it.
        FLayout->removeWidget(FLabel);
        if (V == tpTop) FLayout->insertWidget(0, FLabel);
        else FLayout->addWidget(FLabel);
    }
    update();
}
