/*
 * Divides an area between two captioned sides and collapses either one to its caption bar. A
 * request to open or close a side goes through its SetOpen to the panel's SetSideOpen, which
 * updates both sides, the orientation, the alignment and the splitter in one run and then calls
 * the change handlers. The sides set their own minimum and maximum sizes, and FitSizes turns those
 * into box sizes. The split in force before a collapse is held as a fraction in FRemembered and
 * applied again once both sides are open. FChangingSides and FChangingAutoSize mark a run in
 * progress, during which ResizeSteps does nothing. A panel nested in a side's tab passes its
 * requests to the outer side through that tab.
 */
#include "CollapsibleSplitterPanel.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

// --- the content area ------------------------------------------------------------------

TCollapsibleSplitterPanelSideTab::TCollapsibleSplitterPanelSideTab(QWidget* Parent)
    : TCaptionedPanelTab(Parent) {
    // UpdateConstraints adds the caption bar to this: with a bar of 20 an open side cannot get
    // lower than 70.
    setMinimumSize(50, 50);
}

TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanelSideTab::Side() const {
    return qobject_cast<TCollapsibleSplitterPanelSide*>(Host());
}

void TCollapsibleSplitterPanelSideTab::SetAutoSize(bool V) {
    if (V == FAutoSize) return;
    FAutoSize = V;
    setSizePolicy(V ? QSizePolicy::Fixed : QSizePolicy::Preferred, V ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

void TCollapsibleSplitterPanelSideTab::SetAutoSizeOnPanel(bool V) {
    // Goes by the parent widget; a tab that lies in anything but a side drops the request.
    if (auto* s = qobject_cast<TCollapsibleSplitterPanelSide*>(parentWidget())) s->SetAutoSizeOnPanel(V);
}

void TCollapsibleSplitterPanelSideTab::SetOtherSideOpen(bool V) {
    if (auto* s = qobject_cast<TCollapsibleSplitterPanelSide*>(parentWidget())) s->SetOtherSideOpen(V);
}

void TCollapsibleSplitterPanelSideTab::Loaded() {
    if (auto* side = Side()) side->UpdateConstraints();
}

// --- a side ----------------------------------------------------------------------------

TCollapsibleSplitterPanelSide::TCollapsibleSplitterPanelSide(QWidget* Parent)
    : TCaptionedPanel("Caption", Parent) {
    FBar->setVisible(FShowTopBar);
    CreateTab();
}

TCollapsibleSplitterPanelSide::~TCollapsibleSplitterPanelSide() {
    FDestroying = true;
    // A side deleted on its own is taken out of its panel first. When the panel itself is being
    // destroyed there is nothing left to rearrange, so the call is skipped.
    if (FPanel && !FPanel->Destroying()) FPanel->RemoveSide(this);
}

bool TCollapsibleSplitterPanelSide::TakesTab(const TCaptionedPanelTab* Tab) const {
    return qobject_cast<const TCollapsibleSplitterPanelSideTab*>(Tab) != nullptr;
}

bool TCollapsibleSplitterPanelSide::event(QEvent* E) {
    if (E->type() == QEvent::ParentChange) FPanel = RefileSide(this, FPanel);
    return TCaptionedPanel::event(E);
}

void TCollapsibleSplitterPanelSide::SetOpen(bool V) {
    // FOpen is not written here: the panel may refuse the change through OnCanCollapse or be in
    // the middle of another one, and the side then keeps its state.
    if (V != FOpen && FPanel) FPanel->SetSideOpen(SideIndex, V);
}

void TCollapsibleSplitterPanelSide::SetShowTopBar(bool V) {
    if (V == FShowTopBar) return;
    FShowTopBar = V;
    FBar->setVisible(V);
}

void TCollapsibleSplitterPanelSide::SetColor(const QColor& V) {
    FColor = V;
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(FBar)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, V);
        w->setPalette(pal);
        // An invalid colour switches the background fill off again.
        w->setAutoFillBackground(V.isValid());
    }
}

void TCollapsibleSplitterPanelSide::SetAutoSize(bool V) {
    if (V == FAutoSize) return;
    FAutoSize = V;
    ApplyAutoSizeLimits();
}

// FitSizes reads the maximum set here as the size an auto-sized side wants. In a vertical split a
// bar of 20 over a tab of 80 gives 100; once the tab is hidden, 20 remains. The side's minimum
// size wins if it is larger.
void TCollapsibleSplitterPanelSide::ApplyAutoSizeLimits() {
    if (!FAutoSize) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The natural size: the caption bar above the content (the tab, when it is shown).
    QSize bar(0, 0), tab(0, 0);
    // isHidden, unlike isVisible, also gives the right answer before the window is on screen.
    if (!FBar->isHidden()) bar = FBar->sizeHint();
    if (FTab && !FTab->isHidden()) {
        if (QLayout* l = FTab->layout()) {
            // Drops the layout's cached hint, so that content changed since the last call is
            // measured anew.
            l->invalidate();
            tab = l->sizeHint();
        } else {
            // A plain widget without a layout has the hint (-1, -1), which must not reduce the sum
            // below.
            tab = FTab->sizeHint().expandedTo(QSize(0, 0));
        }
        tab = tab.expandedTo(FTab->minimumSize());
    }
    // The bar lies above the tab, so across a horizontal split the wider of the two counts, while
    // in a vertical one their heights add up.
    if (FPanel && FPanel->SplitterOrientation() == soHorizontal)
        setMaximumSize(std::max({bar.width(), tab.width(), minimumWidth()}), QWIDGETSIZE_MAX);
    else
        setMaximumSize(QWIDGETSIZE_MAX, std::max(bar.height() + tab.height(), minimumHeight()));
}

TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanelSide::GetOtherSide() const {
    if (!FPanel) return nullptr;
    if (SideIndex == 0) return FPanel->GetSide(1);
    if (SideIndex == 1) return FPanel->GetSide(0);
    return nullptr;
}

void TCollapsibleSplitterPanelSide::SetOtherSideOpen(bool V) {
    if (auto* o = GetOtherSide()) o->SetOpen(V);
}

void TCollapsibleSplitterPanelSide::SetAutoSizeOnPanel(bool V) {
    if (!FPanel) return;
    // Switching off clears the panel's choice whichever side it was made for.
    if (!V) FPanel->SetAutoSizeSide(cspNoSide);
    else if (SideIndex == 0) FPanel->SetAutoSizeSide(cspSideA);
    else if (SideIndex == 1) FPanel->SetAutoSizeSide(cspSideB);
}

// Shows a state that the panel has already decided on; FOpen is set by the caller. The other
// side's state comes as an argument, and the spacings of both bars are set here because they
// depend on the pair.
void TCollapsibleSplitterPanelSide::ApplyOpenState(bool AOpen, bool OtherOpen) {
    ShowArrow(AOpen);
    if (FTab) FTab->setVisible(AOpen);
    TCollapsibleSplitterPanel* p = FPanel;
    if (p && p->GetSide(0) && p->GetSide(1) && p->CollapseBehaviorCaptionBorderSpacing == cbcbsShrink) {
        TCollapsibleSplitterPanelSide* a = p->GetSide(0);
        TCollapsibleSplitterPanelSide* b = p->GetSide(1);
        const bool openA = SideIndex == 0 ? AOpen : OtherOpen;
        const bool openB = SideIndex == 0 ? OtherOpen : AOpen;
        if (p->BothCollapsedSideBySide()) {
            a->ApplyCaptionSpacingTop(a->CaptionBorderSpacingTop());
            b->ApplyCaptionSpacingTop(b->CaptionBorderSpacingTop());
            a->ApplyCaptionSpacingBottom(0);
            b->ApplyCaptionSpacingBottom(0);
        } else {
            if (openA) {
                a->ApplyCaptionSpacingBottom(a->CaptionBorderSpacingBottom());
                b->ApplyCaptionSpacingTop(b->CaptionBorderSpacingTop());
            } else {
                // A closed side A shares half its top spacing between the two bars: with a top
                // spacing of 8, the bottom of A's bar and the top of B's bar get 4 each.
                const int32_t h = a->CaptionBorderSpacingTop() / 2;
                a->ApplyCaptionSpacingBottom(h);
                b->ApplyCaptionSpacingTop(h);
            }
            b->ApplyCaptionSpacingBottom(openB ? b->CaptionBorderSpacingBottom() : 0);
        }
    }
    if (FMenuItem) FMenuItem->setChecked(AOpen);
    // Has to come last, as the natural size depends on the tab's visibility and the bar spacings
    // set above.
    ApplyAutoSizeLimits();
}

// With a tab minimum of 50 and a bar of 20, an open side gets a minimum height of 70. When it is
// auto-sized the 50 is put aside and the minimum drops to 20; opened again without AutoSize, it
// gets the 50 back and returns to 70.
void TCollapsibleSplitterPanelSide::UpdateConstraints() {
    TCollapsibleSplitterPanelSideTab* tab = Tab();
    if (!tab) return;
    const int32_t h = FShowTopBar ? FBar->PreferredHeight() : 0;
    if (FOpen && !FAutoSize) {
        if (FRememberedTabMinHeight >= 0) {
            tab->setMinimumHeight(FRememberedTabMinHeight);
            FRememberedTabMinHeight = -1;
        }
        setMinimumSize(tab->minimumWidth(), tab->minimumHeight() + h);
    } else {
        // A negative value means nothing is put aside. Without this test a second call would
        // overwrite the kept height with the 0 set below.
        if (FAutoSize && FRememberedTabMinHeight < 0) {
            FRememberedTabMinHeight = tab->minimumHeight();
            tab->setMinimumHeight(0);
        }
        setMinimumSize(0, h);
    }
    ApplyAutoSizeLimits();
}

// --- the panel -------------------------------------------------------------------------

TCollapsibleSplitterPanel::TCollapsibleSplitterPanel(QWidget* Parent) : TSplitterPanelFrame(Parent) {
    CreateSides();
}

TCollapsibleSplitterPanel::~TCollapsibleSplitterPanel() {
    FDestroying = true;
}

TCollapsibleSplitterPanelSide* TCollapsibleSplitterPanel::GetSide(int Index) const {
    return static_cast<TCollapsibleSplitterPanelSide*>(SlotSide(Index));
}

QWidget* TCollapsibleSplitterPanel::NewSide() {
    auto* s = new TCollapsibleSplitterPanelSide;
    s->AutoCreated = true;
    return s;
}

void TCollapsibleSplitterPanel::SetupSide(QWidget* S, int Index) {
    TSplitterPanelFrame::SetupSide(S, Index);
    auto* side = static_cast<TCollapsibleSplitterPanelSide*>(S);
    side->SideIndex = Index;
    side->ApplyAutoSizeLimits();
}

bool TCollapsibleSplitterPanel::SplitMovable() const {
    return GetSide(0) && GetSide(1) && GetSide(0)->Open() && GetSide(1)->Open();
}

bool TCollapsibleSplitterPanel::SplitterShown() const {
    TStyleSplitter* h = Splitter();
    return h && h->OwnerVisible();
}

void TCollapsibleSplitterPanel::ShowSplitter(bool V) {
    if (TStyleSplitter* h = Splitter()) h->SetOwnerVisible(V);
}

void TCollapsibleSplitterPanel::HalveWidth() {
    const int w = width();
    // The second side takes the odd pixel: 101 becomes 50 and 51.
    if (FBox->count() == 2) FBox->setSizes({w / 2, w - w / 2});
}

void TCollapsibleSplitterPanel::ResizeSteps() {
    // During a change of state the sizes are set at the end of the run, so resizes caused by its
    // steps must not move the split in between.
    if (FChangingSides || FChangingAutoSize) return;
    if (FBothCollapsedSideBySide) {
        HalveWidth();
        return;
    }
    if (Splitter() && !SplitterShown()) {
        FitSizes();
        return;
    }
    FPos.Resize();
}

void TCollapsibleSplitterPanel::FitSizes() {
    FBox->refresh();
    SyncBox();
    TCollapsibleSplitterPanelSide* a = GetSide(0);
    TCollapsibleSplitterPanelSide* b = GetSide(1);
    if (!a || !b || FBox->count() != 2 || FBothCollapsedSideBySide) return;
    // An auto-sized side takes its natural size (its largest), the other side the rest.
    auto along = [this](const QSize& z) { return Horizontal() ? z.width() : z.height(); };
    // With an extent of 300, a hidden splitter and side A collapsed to a bar of 20, A gets 20 and
    // B 280. If both sides are auto-sized, each asks for its own largest size.
    const int room = Extent() - (SplitterShown() ? FBox->handleWidth() : 0);
    int sa = along(a->size()), sb = along(b->size());
    if (a->AutoSize()) sa = std::min(along(a->maximumSize()), room);
    if (b->AutoSize()) sb = std::min(along(b->maximumSize()), room);
    if (a->AutoSize() && !b->AutoSize()) sb = room - sa;
    else if (b->AutoSize() && !a->AutoSize()) sa = room - sb;
    else if (!a->AutoSize() && !b->AutoSize()) return;
    // The box takes sizes in its own order, in which side B may come first.
    const QList<int> want = FBox->indexOf(a) == 0 ? QList<int>{sa, sb} : QList<int>{sb, sa};
    if (FBox->sizes() != want) FBox->setSizes(want);
}

void TCollapsibleSplitterPanel::FitSizesAndStore() {
    FitSizes();
    // Where the splitter stands now, so that a split applied next is not taken as done.
    FPos.Position = SideASize();
}

int32_t TCollapsibleSplitterPanel::GetSplitterPositionRelative() const {
    // While a split is waiting to be restored it is reported instead of the collapsed position:
    // 0.25 gives 2500.
    if (FRemembered > 0) return RoundHalfEven(FRemembered * 10000);
    return TSplitterPanelFrame::GetSplitterPositionRelative();
}

void TCollapsibleSplitterPanel::ArrangeSides(bool SideBAligned) {
    SetAlignedSide(SideBAligned ? 1 : 0);
    FSideBAligned = SideBAligned;
}

void TCollapsibleSplitterPanel::RememberRelativePosition() {
    // The first value is kept: when A closes and then B, the second call must not replace the
    // user's split with the collapsed position.
    if (!(FRemembered > 0)) FRemembered = FPos.GetRelativePosition();
}

void TCollapsibleSplitterPanel::SetSideOpen(int32_t Index, bool V) {
    if (FChangingSides || (Index != 0 && Index != 1)) return;
    // Asked for opening as well as closing. A handler that leaves the flag alone agrees.
    if (OnCanCollapse) {
        bool can = true;
        OnCanCollapse(this, Index, V, can);
        if (!can) return;
    }
    TCollapsibleSplitterPanelSide* s = GetSide(Index);
    TCollapsibleSplitterPanelSide* o = GetSide(1 - Index);
    if (!s || !o) return;
    // A nested panel alone in the other side, which is sized to its content, opens fully
    // before this side closes.
    if (!V && o->AutoSize() && o->Tab()) {
        const auto kids = o->Tab()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (kids.size() == 1)
            if (auto* nested = qobject_cast<TCollapsibleSplitterPanel*>(kids.front())) {
                nested->SetSideOpen(0, true);
                nested->SetSideOpen(1, true);
            }
    }
    // Must go before the steps below, which set AutoSize on the sides themselves.
    if (FAutoSizeSide != cspNoSide) SetAutoSizeSide(cspNoSide);
    auto* outerTab = qobject_cast<TCollapsibleSplitterPanelSideTab*>(parentWidget());
    if (!OpenSideOnCollapsingOtherSide && !V && !o->Open() && outerTab) outerTab->SetOtherSideOpen(true);

    FChangingSides = true;
    // Taken before the sides change, while the splitter still stands at the old split.
    if (!V) RememberRelativePosition();
    s->FOpen = V;
    s->ApplyOpenState(V, o->Open());
    bool otherOpened = false;
    if (V) {
        s->SetAutoSize(false);
    } else {
        s->SetAutoSize(true);
        if (OpenSideOnCollapsingOtherSide) {
            o->SetAutoSize(false);
            o->FOpen = true;
            o->ApplyOpenState(true, false);
            otherOpened = true;
        }
    }
    TCollapsibleSplitterPanelSide* a = GetSide(0);
    TCollapsibleSplitterPanelSide* b = GetSide(1);
    const bool bothOpen = a->Open() && b->Open();
    const bool sameState = a->Open() == b->Open();
    // With cbhVertical the panel stands upright as long as a side is closed, with cbhHorizontal
    // just while one is open and the other closed.
    if (Horizontal() && ((CollapseBehaviorHorizontal == cbhVertical && !bothOpen) ||
                         (CollapseBehaviorHorizontal == cbhHorizontal && !sameState))) {
        SetSplitterOrientation(soVertical);
        FOrientationSwitched = true;
        // Both sides lost AutoSize when they were collapsed side by side; the one staying closed
        // needs it back to shrink to its bar.
        if (FBothCollapsedSideBySide && V && !o->Open()) o->SetAutoSize(true);
    }
    FBothCollapsedSideBySide = false;
    if (!sameState) ArrangeSides(a->Open());
    else if (FSideBAligned) ArrangeSides(false);
    // Turns back only what was switched above, so a panel that was vertical from the start stays
    // so.
    if (FOrientationSwitched && ((CollapseBehaviorHorizontal == cbhVertical && bothOpen) ||
                                 (CollapseBehaviorHorizontal == cbhHorizontal && sameState))) {
        SetSplitterOrientation(soHorizontal);
        FOrientationSwitched = false;
        if (CollapseBehaviorHorizontal == cbhHorizontal && !a->Open() && !b->Open()) {
            FBothCollapsedSideBySide = true;
            a->SetAutoSize(false);
            b->SetAutoSize(false);
            HalveWidth();
            // Run again because the spacings depend on the flag set just above; the call handles
            // both bars.
            if (CollapseBehaviorCaptionBorderSpacing == cbcbsShrink) a->ApplyOpenState(false, false);
        }
    }
    // The limits must be current before FitSizes reads them.
    s->UpdateConstraints();
    o->UpdateConstraints();
    if (FSplitterMade) {
        ShowSplitter(bothOpen);
        FitSizesAndStore();
    }
    if (FRemembered > 0 && bothOpen) {
        FPos.SetRelativePosition(FRemembered);
        FRemembered = -1.0;
    }
    // Cleared before the outer panel and the handlers are called, so that a handler can change the
    // sides again.
    FChangingSides = false;
    if (!OpenSideOnCollapsingOtherSide && outerTab) {
        if (!a->Open() && !b->Open()) {
            outerTab->SetAutoSizeOnPanel(true);
            FToldParent = true;
        } else if (FToldParent) {
            // Withdraws the outer auto-size only if this panel had asked for it.
            outerTab->SetAutoSizeOnPanel(false);
            FToldParent = false;
        }
    }
    if (s->OnChange) s->OnChange(s);
    if (otherOpened && o->OnChange) o->OnChange(o);
    if (OnChange) OnChange(this);
}

void TCollapsibleSplitterPanel::SetAutoSizeSide(TCollapsibleSplitterPanelSideSelector V) {
    if (V == FAutoSizeSide) return;
    const TCollapsibleSplitterPanelSideSelector old = FAutoSizeSide;
    FAutoSizeSide = V;
    TCollapsibleSplitterPanelSide* a = GetSide(0);
    TCollapsibleSplitterPanelSide* b = GetSide(1);
    if (!a || !b) return;
    FChangingAutoSize = true;
    if (old == cspNoSide && V != cspNoSide) RememberRelativePosition();
    const bool onA = V == cspSideA, onB = V == cspSideB;
    if (V != cspNoSide) ShowSplitter(false);
    ArrangeSides(onB);
    if (a->Tab()) a->Tab()->SetAutoSize(onA);
    a->SetAutoSize(onA);
    if (b->Tab()) b->Tab()->SetAutoSize(onB);
    b->SetAutoSize(onB);
    if (V == cspNoSide) ShowSplitter(true);
    if (onB) {
        b->UpdateConstraints();
        a->UpdateConstraints();
    } else {
        a->UpdateConstraints();
        b->UpdateConstraints();
    }
    FitSizesAndStore();
    // If a side is still closed the split stays remembered until SetSideOpen opens both.
    if (V == cspNoSide && a->Open() && b->Open() && FRemembered > 0) {
        FPos.SetRelativePosition(FRemembered);
        FRemembered = -1.0;
    }
    FChangingAutoSize = false;
}

int32_t TCollapsibleSplitterPanel::GetSidesOpenState() const {
    TCollapsibleSplitterPanelSide* a = GetSide(0);
    TCollapsibleSplitterPanelSide* b = GetSide(1);
    if (!a || !b) return -1;
    if (a->Open() && b->Open()) return 1;
    if (a->Open()) return 2;
    if (b->Open()) return 3;
    return 0;
}

void TCollapsibleSplitterPanel::SetSidesOpenState(int32_t Code) {
    TCollapsibleSplitterPanelSide* a = GetSide(0);
    TCollapsibleSplitterPanelSide* b = GetSide(1);
    if (!a || !b) return;
    switch (Code) {
        case 0: a->SetOpen(false); b->SetOpen(false); break;
        case 1: a->SetOpen(true); b->SetOpen(true); break;
        // The closing comes first: if that already opens the other side, the second call finds
        // nothing to do.
        case 2: b->SetOpen(false); a->SetOpen(true); break;
        case 3: a->SetOpen(false); b->SetOpen(true); break;
        default: break;
    }
}
