#include "CollapsiblePanel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TCaptionBar::TCaptionBar(QWidget* Parent) : TRawPanel(Parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FLabel = new QLabel(this);
    FLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    FLabel->installEventFilter(this);
    FArrow = new TImageCheckBox(this);
    FArrow->SetIconSize(10);
    FArrow->SetAutoSize(true);
    row->addWidget(FLabel);
    row->addStretch(1);
    row->addWidget(FArrow);
    OnClick = [this](QObject*) {
        if (OnToggle) OnToggle();
    };
}

void TCaptionBar::SetCaption(const std::string& Caption) {
    FLabel->setText(QString::fromStdString(Caption));
}

void TCaptionBar::SetCaptionBold(bool Bold) {
    QFont f = FLabel->font();
    f.setBold(Bold);
    FLabel->setFont(f);
}

void TCaptionBar::SetMargins(QWidget* W, int Left, int Top, int Right, int Bottom) {
    W->setContentsMargins(Left, Top, Right, Bottom);
    W->updateGeometry();
    if (W == FArrow && FArrow->AutoSize()) FArrow->resize(FArrow->sizeHint());
}

void TCaptionBar::SetSpacingTop(int32_t V) {
    for (QWidget* w : {static_cast<QWidget*>(FLabel), static_cast<QWidget*>(FArrow)}) {
        const QMargins m = w->contentsMargins();
        SetMargins(w, m.left(), V, m.right(), m.bottom());
    }
}

void TCaptionBar::SetSpacingBottom(int32_t V) {
    for (QWidget* w : {static_cast<QWidget*>(FLabel), static_cast<QWidget*>(FArrow)}) {
        const QMargins m = w->contentsMargins();
        SetMargins(w, m.left(), m.top(), m.right(), V);
    }
}

void TCaptionBar::SetLabelSpacing(int32_t V) {
    const QMargins m = FLabel->contentsMargins();
    SetMargins(FLabel, V, m.top(), V, m.bottom());
}

void TCaptionBar::SetArrowSpacing(int32_t V) {
    const QMargins m = FArrow->contentsMargins();
    SetMargins(FArrow, V, m.top(), V, m.bottom());
}

int32_t TCaptionBar::PreferredHeight() const {
    return sizeHint().height();
}

bool TCaptionBar::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == FLabel && E->type() == QEvent::MouseButtonPress) {
        if (OnToggle) OnToggle();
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

TCollapsiblePanelTab::TCollapsiblePanelTab(QWidget* Parent) : QWidget(Parent) {}

TCollapsiblePanelTab::~TCollapsiblePanelTab() {
    if (FPanel && !FPanel->Destroying()) FPanel->DetachTab(this);
}

bool TCollapsiblePanelTab::event(QEvent* E) {
    if (E->type() == QEvent::ParentChange) {
        TCollapsiblePanel* old = FPanel;
        if (old && parentWidget() != old) old->DetachTab(this);
        auto* p = qobject_cast<TCollapsiblePanel*>(parentWidget());
        if (p && p != old && !(old && old->Destroying())) p->AttachTab(this);
    }
    return QWidget::event(E);
}

TCollapsiblePanel::TCollapsiblePanel(QWidget* Parent) : QWidget(Parent) {
    resize(150, 100);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FBar = new TCaptionBar(this);
    FLayout->addWidget(FBar);
    FLayout->addStretch(1);  // holds the room of a missing or closed tab
    FBar->OnToggle = [this] { Toggle(); };
    FBar->Arrow()->SetChecked(FOpen);
    FBar->Arrow()->OnChange = [this](QObject*) { SetOpen(FBar->Arrow()->Checked()); };
    FBar->SetCaption(FCaption);
    FBar->SetCaptionBold(FCaptionBold);
    FBar->SetSpacingTop(FSpacingTop);
    FBar->SetSpacingBottom(FSpacingBottom);
    FBar->SetLabelSpacing(FSpacingLeft);
    FBar->SetArrowSpacing(FSpacingRight);
    CreateTab();
}

TCollapsiblePanel::~TCollapsiblePanel() {
    FDestroying = true;
    if (FTab) {
        FTab->FPanel = nullptr;
        if (FTab->AutoCreated) delete FTab;
    }
}

void TCollapsiblePanel::CreateTab() {
    if (FDestroying || FTab) return;
    auto* t = new TCollapsiblePanelTab;
    t->AutoCreated = true;
    t->setParent(this);
}

void TCollapsiblePanel::AttachTab(TCollapsiblePanelTab* Tab) {
    if (FTab || FDestroying) return;
    FTab = Tab;
    Tab->FPanel = this;
    // In place of the stretch: the content fills the room below the bar.
    if (FLayout->count() > 1) delete FLayout->takeAt(1);
    FLayout->addWidget(Tab, 1);
    if (FWindowExists) Tab->setVisible(FOpen);
}

void TCollapsiblePanel::DetachTab(TCollapsiblePanelTab* Tab) {
    if (Tab != FTab) return;
    FTab->FPanel = nullptr;
    FTab = nullptr;
    FLayout->removeWidget(Tab);
    FLayout->addStretch(1);
}

void TCollapsiblePanel::SetOpen(bool V) {
    if (V == FOpen) return;
    FOpen = V;
    FBar->SetSpacingBottom(!V && CollapseBehaviorCaptionBorderSpacing == cbcbsShrink ? 0 : FSpacingBottom);
    FBar->Arrow()->SetChecked(V);
    if (FTab) FTab->setVisible(V);
    ApplyAutoSize();
    if (OnChange) OnChange(this);
    if (FMenuItem) FMenuItem->setChecked(V);
}

void TCollapsiblePanel::SetCaption(const std::string& V) {
    if (V == FCaption) return;
    FCaption = V;
    FBar->SetCaption(V);
}

void TCollapsiblePanel::SetCaptionBold(bool V) {
    if (V == FCaptionBold) return;
    FCaptionBold = V;
    FBar->SetCaptionBold(V);
}

void TCollapsiblePanel::SetCaptionBorderSpacingTop(int32_t V) {
    if (V == FSpacingTop) return;
    FSpacingTop = V;
    FBar->SetSpacingTop(V);
}

void TCollapsiblePanel::SetCaptionBorderSpacingBottom(int32_t V) {
    if (V == FSpacingBottom) return;
    FSpacingBottom = V;
    FBar->SetSpacingBottom(V);
}

void TCollapsiblePanel::SetCaptionBorderSpacingLeft(int32_t V) {
    if (V == FSpacingLeft) return;
    FSpacingLeft = V;
    FBar->SetLabelSpacing(V);
}

void TCollapsiblePanel::SetCaptionBorderSpacingRight(int32_t V) {
    if (V == FSpacingRight) return;
    FSpacingRight = V;
    FBar->SetArrowSpacing(V);
}

void TCollapsiblePanel::SetMenuItem(QAction* M) {
    if (M == FMenuItem) return;
    FMenuItem = M;
    // The item linked before keeps its handler.
    if (M) connect(M, &QAction::triggered, this, [this] { Toggle(); });
}

void TCollapsiblePanel::SetAutoSize(bool V) {
    if (V == FAutoSize) return;
    FAutoSize = V;
    setSizePolicy(QSizePolicy::Preferred, V ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    ApplyAutoSize();
}

void TCollapsiblePanel::ApplyAutoSize() {
    if (!FAutoSize) return;
    FLayout->activate();
    resize(width(), FLayout->sizeHint().height());
}

void TCollapsiblePanel::Loaded() {
    CreateTab();
    if (FWindowExists && FTab) FTab->setVisible(FOpen);
}

void TCollapsiblePanel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    if (OnClick) OnClick(this);
}

bool TCollapsiblePanel::event(QEvent* E) {
    if (E->type() == QEvent::Polish && !FWindowExists && !FDestroying) {
        CreateTab();
        FWindowExists = true;
    }
    return QWidget::event(E);
}
