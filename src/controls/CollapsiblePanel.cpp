/*
 * Stacks a header bar over a content widget that can be shown or hidden. Clicks on the bar or its
 * label reach the panel through OnToggle and those on the arrow through the arrow's OnChange; both
 * end in the virtual RequestOpen, and SetOpen then updates FOpen, the arrow and the content. Panel
 * and content point at each other, a link made in AttachTab and undone in DetachTab, normally in
 * response to the content's ParentChange event. Both destructors cut the link so that neither side
 * follows a dead pointer.
 */
#include "CollapsiblePanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TCaptionBar::TCaptionBar(QWidget* Parent, QWidget* CaptionControl) : TRawPanel(Parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (CaptionControl) {
        FCaption = CaptionControl;
        // Reparenting makes the bar the owner of the control, so Qt deletes it with the bar.
        CaptionControl->setParent(this);
    } else {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        // Only the built-in label is filtered; a supplied control handles its own clicks.
        label->installEventFilter(this);
        FCaption = label;
    }
    FArrow = new TImageCheckBox(this);
    FArrow->SetIconSize(10);
    FArrow->SetAutoSize(true);
    // A supplied control takes all the spare width, while a label keeps its own and the stretch
    // after it pushes the arrow to the far end.
    row->addWidget(FCaption, CaptionControl ? 1 : 0);
    if (!CaptionControl) row->addStretch(1);
    row->addWidget(FArrow);
    OnClick = [this](QObject*) {
        if (OnToggle) OnToggle();
    };
}

void TCaptionBar::SetCaption(const std::string& Caption) {
    const QString text = QString::fromStdString(Caption);
    // Captions reach labels and buttons; a control of another kind is left unchanged.
    if (auto* label = qobject_cast<QLabel*>(FCaption)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(FCaption)) button->setText(text);
}

void TCaptionBar::SetCaptionBold(bool Bold) {
    QLabel* label = Label();
    if (!label) return;
    QFont f = label->font();
    f.setBold(Bold);
    label->setFont(f);
}

void TCaptionBar::SetMargins(QWidget* W, int Left, int Top, int Right, int Bottom) {
    W->setContentsMargins(Left, Top, Right, Bottom);
    W->updateGeometry();
    // New margins change the size hint, so an auto-sized arrow is resized to it at once.
    if (W == FArrow && FArrow->AutoSize()) FArrow->resize(FArrow->sizeHint());
}

void TCaptionBar::SetSpacingTop(int32_t V) {
    // Caption and arrow get the same top margin and keep their other three sides.
    for (QWidget* w : {FCaption, static_cast<QWidget*>(FArrow)}) {
        const QMargins m = w->contentsMargins();
        SetMargins(w, m.left(), V, m.right(), m.bottom());
    }
}

void TCaptionBar::SetSpacingBottom(int32_t V) {
    for (QWidget* w : {FCaption, static_cast<QWidget*>(FArrow)}) {
        const QMargins m = w->contentsMargins();
        SetMargins(w, m.left(), m.top(), m.right(), V);
    }
}

void TCaptionBar::SetLabelSpacing(int32_t V) {
    const QMargins m = FCaption->contentsMargins();
    // V goes on both sides, so a spacing of 6 adds 12 to the width.
    SetMargins(FCaption, V, m.top(), V, m.bottom());
}

void TCaptionBar::SetArrowSpacing(int32_t V) {
    const QMargins m = FArrow->contentsMargins();
    SetMargins(FArrow, V, m.top(), V, m.bottom());
}

int32_t TCaptionBar::PreferredHeight() const {
    return sizeHint().height();
}

bool TCaptionBar::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == FCaption && Label() && E->type() == QEvent::MouseButtonPress) {
        if (OnToggle) OnToggle();
        // Consumes the press; passed on, it could reach the bar, whose OnClick calls OnToggle as
        // well and would undo the toggle.
        return true;
    }
    return TRawPanel::eventFilter(Watched, E);
}

void TCaptionBar::changeEvent(QEvent* E) {
    TRawPanel::changeEvent(E);
    // The row layout mirrors itself right to left: the arrow goes left, the label right.
    if (E->type() == QEvent::LayoutDirectionChange) update();
}

// ---------------------------------------------------------------------------------------

TCaptionedPanelTab::TCaptionedPanelTab(QWidget* Parent) : QWidget(Parent) {}

TCaptionedPanelTab::~TCaptionedPanelTab() {
    // FHost is null once the content is detached, and a panel already being destroyed must not be
    // called back.
    if (FHost && !FHost->Destroying()) FHost->DetachTab(this);
}

bool TCaptionedPanelTab::event(QEvent* E) {
    // setParent is what links content to a panel: Qt sends this event, the old host lets go first,
    // and then the new parent may attach it.
    if (E->type() == QEvent::ParentChange) {
        TCaptionedPanel* old = FHost;
        if (old && parentWidget() != old) old->DetachTab(this);
        auto* p = qobject_cast<TCaptionedPanel*>(parentWidget());
        if (p && p != old && !(old && old->Destroying())) p->AttachTab(this);
    }
    return QWidget::event(E);
}

TCaptionedPanel::TCaptionedPanel(const std::string& Caption, QWidget* Parent, QWidget* CaptionControl)
    : QWidget(Parent), FCaption(Caption) {
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FBar = new TCaptionBar(this, CaptionControl);
    FLayout->addWidget(FBar);
    FLayout->addStretch(0);  // keeps the bar at the top when the content is hidden or missing
    // Asks for the opposite of the current state; FOpen itself changes only if the request is
    // carried out.
    FBar->OnToggle = [this] { RequestOpen(!FOpen); };
    TImageCheckBox* arrow = FBar->Arrow();
    arrow->SetChecked(FOpen);
    arrow->OnChange = [this, arrow](QObject*) {
        // Skips the change that ShowArrow itself makes, which would otherwise count as a click.
        if (FSyncingArrow) return;
        RequestOpen(arrow->Checked());
        // The click did not change the state (refused, or nobody to ask): the arrow shows
        // the state again.
        if (arrow->Checked() != FOpen) ShowArrow(FOpen);
    };
    // The defaults go straight to the bar, because the panel's setters return early when the value
    // equals the field.
    FBar->SetCaption(FCaption);
    FBar->SetCaptionBold(FCaptionBold);
    FBar->SetSpacingTop(FSpacingTop);
    FBar->SetSpacingBottom(FSpacingBottom);
    FBar->SetLabelSpacing(FSpacingLeft);
    FBar->SetArrowSpacing(FSpacingRight);
}

TCaptionedPanel::~TCaptionedPanel() {
    // Set first, so that content destroyed from here on does not call DetachTab on a
    // half-destroyed panel.
    FDestroying = true;
    if (FTab) {
        FTab->FHost = nullptr;
        // Only content made by CreateTab is deleted here; a caller's own is left to Qt's parent
        // ownership.
        if (FTab->AutoCreated) delete FTab;
    }
}

void TCaptionedPanel::ShowArrow(bool V) {
    FSyncingArrow = true;
    FBar->Arrow()->SetChecked(V);
    FSyncingArrow = false;
}

void TCaptionedPanel::CreateTab() {
    if (FDestroying || FTab) return;
    TCaptionedPanelTab* t = NewTab();
    t->AutoCreated = true;
    // Attaching happens through the ParentChange event this raises, not by a direct call.
    // AutoCreated is set beforehand, so the mark is there once the panel holds the content.
    t->setParent(this);
}

bool TCaptionedPanel::AttachTab(TCaptionedPanelTab* Tab) {
    // A panel holds one content widget at a time, and TakesTab lets the subclass refuse the wrong
    // class.
    if (FTab || FDestroying || !TakesTab(Tab)) return false;
    FTab = Tab;
    Tab->FHost = this;
    // Index 1 lies between the bar and the trailing stretch. A factor of 1 against the stretch's 0
    // gives the content the spare height.
    FLayout->insertWidget(1, Tab, 1);
    if (FWindowExists) Tab->setVisible(FOpen);
    return true;
}

void TCaptionedPanel::DetachTab(TCaptionedPanelTab* Tab) {
    // Content this panel does not hold is ignored, so a repeated detach does no harm.
    if (Tab != FTab) return;
    FTab->FHost = nullptr;
    FTab = nullptr;
    // removeWidget only takes the content out of the layout; it neither deletes nor reparents it.
    FLayout->removeWidget(Tab);
}

void TCaptionedPanel::Loaded() {
    CreateTab();
    if (FWindowExists && FTab) FTab->setVisible(FOpen);
}

bool TCaptionedPanel::event(QEvent* E) {
    // Qt polishes a widget before it is first shown, so this is the last chance to supply missing
    // content. FWindowExists is set after CreateTab, so AttachTab does not touch the visibility of
    // content made here.
    if (E->type() == QEvent::Polish && !FWindowExists && !FDestroying) {
        CreateTab();
        FWindowExists = true;
    }
    return QWidget::event(E);
}

void TCaptionedPanel::SetCaption(const std::string& V) {
    if (V == FCaption) return;
    FCaption = V;
    FBar->SetCaption(V);
}

void TCaptionedPanel::SetCaptionBold(bool V) {
    if (V == FCaptionBold) return;
    FCaptionBold = V;
    FBar->SetCaptionBold(V);
}

void TCaptionedPanel::SetCaptionBorderSpacingTop(int32_t V) {
    if (V == FSpacingTop) return;
    FSpacingTop = V;
    FBar->SetSpacingTop(V);
}

void TCaptionedPanel::SetCaptionBorderSpacingBottom(int32_t V) {
    if (V == FSpacingBottom) return;
    FSpacingBottom = V;
    FBar->SetSpacingBottom(V);
}

void TCaptionedPanel::SetCaptionBorderSpacingLeft(int32_t V) {
    if (V == FSpacingLeft) return;
    FSpacingLeft = V;
    FBar->SetLabelSpacing(V);
}

void TCaptionedPanel::SetCaptionBorderSpacingRight(int32_t V) {
    if (V == FSpacingRight) return;
    FSpacingRight = V;
    FBar->SetArrowSpacing(V);
}

void TCaptionedPanel::SetMenuItem(QAction* M) {
    if (M == FMenuItem) return;
    FMenuItem = M;
    // triggered comes from the user or trigger(), not from setChecked, so SetOpen can update the
    // check mark without causing another toggle.
    if (M) connect(M, &QAction::triggered, this, [this] { RequestOpen(!FOpen); });
}

// ---------------------------------------------------------------------------------------

TCollapsiblePanel::TCollapsiblePanel(QWidget* Parent) : TCaptionedPanel("CollapsiblePanel", Parent) {
    resize(150, 100);
    // Called here and not in the base constructor, where the virtual calls would not yet reach
    // this class's overrides.
    CreateTab();
}

bool TCollapsiblePanel::TakesTab(const TCaptionedPanelTab* Tab) const {
    return qobject_cast<const TCollapsiblePanelTab*>(Tab) != nullptr;
}

void TCollapsiblePanel::SetOpen(bool V) {
    if (V == FOpen) return;
    // Stored before the arrow is set, so a request for the same state coming back from the arrow
    // ends at the comparison above.
    FOpen = V;
    // Writes to the bar and not through the property, so the configured spacing survives. With
    // cbcbsShrink and a spacing of 6, closing gives 0 and opening gives 6 again.
    FBar->SetSpacingBottom(!V && CollapseBehaviorCaptionBorderSpacing == cbcbsShrink ? 0
                                                                                     : CaptionBorderSpacingBottom());
    FBar->Arrow()->SetChecked(V);
    if (FTab) FTab->setVisible(V);
    // Must follow setVisible, since the layout leaves hidden content out of its size hint.
    ApplyAutoSize();
    if (OnChange) OnChange(this);
    if (FMenuItem) FMenuItem->setChecked(V);
}

void TCollapsiblePanel::SetAutoSize(bool V) {
    if (V == FAutoSize) return;
    FAutoSize = V;
    // Fixed stops a surrounding layout from stretching the panel beyond its hint in height.
    setSizePolicy(QSizePolicy::Preferred, V ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    ApplyAutoSize();
}

void TCollapsiblePanel::ApplyAutoSize() {
    if (!FAutoSize) return;
    // Brings the layout up to date before its hint is read; only the height follows, the width
    // stays.
    FLayout->activate();
    resize(width(), FLayout->sizeHint().height());
}

void TCollapsiblePanel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    if (OnClick) OnClick(this);
}
