/*
 * Puts two side widgets into a splitter box and links the box to the position maths in FPos. A
 * side enters a slot through its parent change: RefileSide calls AddSide, which moves it into the
 * box. On the first polish CreateWnd fills empty slots, sets the sides up and lets FPos apply the
 * stored position. After that, resizes go through SyncBox to FPos, which moves the split by
 * calling MoveSplit.
 */
#include "SplitterPanel.h"

#include <QEvent>

TSplitterPanelFrame::TSplitterPanelFrame(QWidget* Parent) : QWidget(Parent) {
    FBox = new TStyleSplitterBox(Qt::Horizontal, this);
    FBox->setChildrenCollapsible(false);
    setGeometry(0, 0, 200, 200);
    FBox->setGeometry(rect());
}

void TSplitterPanelFrame::CreateSides() {
    if (FDestroying) return;
    for (int i = 0; i < 2; ++i)
        if (!FSides[i]) NewSide()->setParent(this);  // its parent change files it
}

TSplitterPanelFrame::~TSplitterPanelFrame() {
    FDestroying = true;
    // The sides go with the box while the panel can still tell them it is going.
    delete FBox;
    FBox = nullptr;
}

TStyleSplitter* TSplitterPanelFrame::Splitter() const {
    if (!FSplitterMade || !FBox || FBox->count() < 2) return nullptr;
    // QSplitter never shows its handle 0; handle 1 stands between the two panes.
    return qobject_cast<TStyleSplitter*>(FBox->handle(1));
}

bool TSplitterPanelFrame::AddSide(QWidget* Side) {
    if (!Side || FDestroying || Side == FSides[0] || Side == FSides[1]) return false;
    const int i = !FSides[0] ? 0 : !FSides[1] ? 1 : -1;
    if (i < 0) return false;
    FSides[i] = Side;
    // Side A goes to the front even when side B is already in the box.
    FBox->insertWidget(i == 0 ? 0 : FBox->count(), Side);
    if (FWindowExists) SetupSide(Side, i);
    return true;
}

void TSplitterPanelFrame::RemoveSide(QWidget* Side) {
    for (QWidget*& s : FSides)
        if (s == Side) s = nullptr;
}

// A stretch factor of 0 lets the side at Index keep its size while the other takes the change. The
// box position is looked up because side B stands at 0 when side A is missing.
void TSplitterPanelFrame::SetAlignedSide(int Index) {
    if (!FBox) return;
    for (int i = 0; i < 2; ++i) {
        const int at = FSides[i] ? FBox->indexOf(FSides[i]) : -1;
        if (at >= 0) FBox->setStretchFactor(at, i == Index ? 0 : 1);
    }
}

void TSplitterPanelFrame::SetupSide(QWidget*, int Index) {
    FBox->setOrientation(Horizontal() ? Qt::Horizontal : Qt::Vertical);
    if (Index == 0) {
        SetAlignedSide(0);
        return;
    }
    // The splitter counts as made only once side B is set up; until then HasSplitter keeps FPos
    // from moving the split.
    if (!FSplitterMade) {
        FSplitterMade = true;
        FBox->setHandleWidth(5);
        FBox->SetSplitterStyle(FStyle);
    }
    if (auto* h = Splitter()) {
        h->OnCanResize = [this](QObject*) { FPos.DragStarted(); };
        h->OnMoved = [this](QObject*) { FPos.DragEnded(); };
    }
    SetAlignedSide(0);
}

void TSplitterPanelFrame::CreateWnd() {
    // On the first run FWindowExists is still false here, so AddSide leaves the set-up to the loop
    // below. That loop must come before WindowCreated, which can move the split only once the
    // splitter is made.
    CreateSides();
    FWindowExists = true;
    SyncBox();
    for (int i = 0; i < 2; ++i)
        if (FSides[i]) SetupSide(FSides[i], i);
    FPos.WindowCreated();
}

void TSplitterPanelFrame::Loaded() {
    CreateSides();
    FPos.Loaded();
}

void TSplitterPanelFrame::SetSplitterOrientation(TSplitterPanelOrientation V) {
    if (V == FOrientation) return;
    FOrientation = V;
    FBox->setOrientation(Horizontal() ? Qt::Horizontal : Qt::Vertical);
    if (FWindowExists) CreateWnd();
}

void TSplitterPanelFrame::SetSplitterStyle(TStyleSplitterStyle V) {
    if (V == FStyle) return;
    FStyle = V;
    if (FSplitterMade) FBox->SetSplitterStyle(V);
}

bool TSplitterPanelFrame::event(QEvent* E) {
    if (E->type() == QEvent::Polish && !FWindowExists && !FDestroying) CreateWnd();
    return QWidget::event(E);
}

void TSplitterPanelFrame::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // The box must have the new size before FPos divides it.
    SyncBox();
    ResizeSteps();
}

void TSplitterPanelFrame::SyncBox() {
    if (FBox && FBox->geometry() != rect()) FBox->setGeometry(rect());
}

int32_t TSplitterPanelFrame::SizeOf(const QWidget* W) const {
    return W ? (Horizontal() ? W->width() : W->height()) : 0;
}

int32_t TSplitterPanelFrame::Extent() const {
    return Horizontal() ? width() : height();
}

int32_t TSplitterPanelFrame::SplitterThickness() const {
    return FBox->handleWidth();
}

int32_t TSplitterPanelFrame::SideAMinimum() const {
    return FSides[0] ? (Horizontal() ? FSides[0]->minimumWidth() : FSides[0]->minimumHeight()) : 0;
}

int32_t TSplitterPanelFrame::SideBMinimum() const {
    return FSides[1] ? (Horizontal() ? FSides[1]->minimumWidth() : FSides[1]->minimumHeight()) : 0;
}

int32_t TSplitterPanelFrame::MoveSplit(int32_t P) {
    SyncBox();
    const QList<int> before = FBox->sizes();
    // A hidden pane takes no room; only the panes in the box are sized.
    QList<int> sizes;
    for (int i = 0; i < FBox->count(); ++i) {
        QWidget* w = FBox->widget(i);
        // With an extent of 200, P at 98 and a handle of 5, side B gets 200 - 98 - 5 = 97.
        sizes << (w == FSides[0] ? P : Extent() - P - SplitterThickness());
    }
    if (sizes != before) FBox->setSizes(sizes);
    return SideASize();
}

// ---------------------------------------------------------------------------------------

TSplitterPanelSide::TSplitterPanelSide(QWidget* Parent) : QWidget(Parent) {
    setMinimumSize(50, 50);
}

TSplitterPanelSide::~TSplitterPanelSide() {
    if (FPanel && !FPanel->Destroying()) FPanel->RemoveSide(this);
}

bool TSplitterPanelSide::event(QEvent* E) {
    // When a panel files the side, AddSide moves it into the box, which raises a second parent
    // change inside this one. The inner call finds no panel and gives null; the outer assignment
    // then sets the right one.
    if (E->type() == QEvent::ParentChange) FPanel = RefileSide(this, FPanel);
    return QWidget::event(E);
}

TSplitterPanel::TSplitterPanel(QWidget* Parent) : TSplitterPanelFrame(Parent) {
    // Cannot move to the base constructor, where NewSide is still pure virtual.
    CreateSides();
}

TSplitterPanel::~TSplitterPanel() {
    FDestroying = true;
}

TSplitterPanelSide* TSplitterPanel::GetSide(int Index) const {
    // The cast is unchecked, so the slots must hold only TSplitterPanelSide widgets.
    return static_cast<TSplitterPanelSide*>(SlotSide(Index));
}

QWidget* TSplitterPanel::NewSide() {
    // Made without a parent, so that the later setParent raises the parent change that files the
    // side.
    auto* s = new TSplitterPanelSide;
    s->AutoCreated = true;
    return s;
}
