/*
 * Lays out controls from a moving cursor, CurrentLeft and CurrentTop, while LastWidth and
 * LastHeight hold the room taken by what was placed last. Adding a control or row first moves the
 * cursor past that room plus the spacing, then places and records the new size. A recorded size of
 * 0 means there is nothing to step over, so the next control lands on the cursor itself. Mirroring
 * is separate from the cursor: it works on the finished positions of a parent's children.
 */
#include "ZelControlArranger.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "ZelControlHelpers.h"

TControlArranger::TControlArranger() : MeasuringFont(QApplication::font()) {}

// Records the size but leaves the cursor alone, so after PlaceAt the next AddBelow steps down from
// the cursor by that control's height.
void TControlArranger::Place(QWidget* Control, int Left, int Top) {
    Control->move(Left, Top);
    LastHeight = Control->height();
    LastWidth = Control->width();
}

void TControlArranger::MoveTo(int Left, int Top) {
    CurrentLeft = Left;
    CurrentTop = Top;
    LastWidth = LastHeight = 0;
}

// The cursor stays where it is until one of the return calls copies the new origin into it.
void TControlArranger::SetStart(int Left, int Top) {
    StartLeft = Left;
    StartTop = Top;
    LastWidth = LastHeight = 0;
}

void TControlArranger::ReturnToStart() {
    CurrentLeft = StartLeft;
    CurrentTop = StartTop;
    LastWidth = LastHeight = 0;
}

// LastHeight is kept so that the next AddBelow still steps below the controls just placed side by
// side.
void TControlArranger::ReturnToStartLeft() {
    CurrentLeft = StartLeft;
    LastWidth = 0;
}

void TControlArranger::PlaceAt(QWidget* Control, int Left, int Top) {
    if (Control) Place(Control, Left, Top);
}

int TControlArranger::NextTop() const { return CurrentTop + LastHeight + VerticalSpacing; }

void TControlArranger::AddBelow(QWidget* Control) {
    if (!Control) return;
    // With the cursor at 10, a last height of 25 and a spacing of 7, the next control goes to 42.
    if (LastHeight > 0) CurrentTop += LastHeight + VerticalSpacing;
    Place(Control, CurrentLeft, CurrentTop);
}

void TControlArranger::AddBelowEach(QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4, QWidget* C5,
                                    QWidget* C6, QWidget* C7, QWidget* C8, QWidget* C9, QWidget* C10,
                                    QWidget* C11) {
    for (QWidget* c : {C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11}) AddBelow(c);
}

void TControlArranger::AddButtonBelow(QWidget* Control) {
    if (!Control) return;
    SizeButton(Control);
    AddBelow(Control);
}

// CurrentLeft stays advanced, so a following AddBelow lines up under this control unless
// ReturnToStartLeft comes first.
void TControlArranger::AddBeside(QWidget* Control) {
    if (!Control) return;
    if (LastWidth > 0) CurrentLeft += LastWidth + HorizontalSpacing;
    Place(Control, CurrentLeft, CurrentTop);
}

// Five entries are read for the row height whatever Count is, so the array must hold five, padded
// with nulls.
void TControlArranger::PlaceRow(QWidget* const* Controls, int Count) {
    int rowHeight = MaxControlHeight(Controls[0], Controls[1], Controls[2], Controls[3], Controls[4]);
    int x = CurrentLeft;
    for (int i = 0; i < Count; ++i) {
        QWidget* c = Controls[i];
        if (!c) continue;
        c->move(x, CurrentTop + (rowHeight - c->height()) / 2);
        x += c->width() + HorizontalSpacing;
    }
    LastHeight = rowHeight;
    // Takes off the spacing added after the last control: widths 50 and 30 give 87. A row of nulls
    // gives -7, which the > 0 tests treat as nothing placed.
    LastWidth = x - CurrentLeft - HorizontalSpacing;
}

void TControlArranger::AddRow(QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4, QWidget* C5) {
    if (LastHeight > 0) CurrentTop += LastHeight + VerticalSpacing;
    QWidget* row[5] = {C1, C2, C3, C4, C5};
    PlaceRow(row, 5);
}

void TControlArranger::AddRowBeside(QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4, QWidget* C5) {
    if (LastWidth > 0) CurrentLeft += LastWidth + HorizontalSpacing;
    QWidget* row[5] = {C1, C2, C3, C4, C5};
    PlaceRow(row, 5);
}

void TControlArranger::AddButtonRow(QWidget* B1, QWidget* B2, QWidget* B3, QWidget* B4, QWidget* B5) {
    // Sizing must come before AddRow, because PlaceRow steps along by the final widths.
    for (QWidget* b : {B1, B2, B3, B4, B5})
        if (b) SizeButton(b);
    AddRow(B1, B2, B3, B4, B5);
}

// LastHeight is kept, so the gap comes on top of the normal step: after a control 25 high the next
// one is 18 + 25 + 7 = 50 lower.
void TControlArranger::AddGap() { CurrentTop += VerticalParagraphGap; }
void TControlArranger::AddHalfGap() { CurrentTop += VerticalParagraphGap / 2; }
void TControlArranger::AddThirdGap() { CurrentTop += VerticalParagraphGap / 3; }

void TControlArranger::SizeButton(QWidget* Control) {
    if (Control) SetWidthFromCaption(Control, QFontMetrics(MeasuringFont), ButtonMinWidth, ButtonPadding);
}

// The first button given anchors the line with its own x; the others follow it by width and
// spacing, each keeping its y. The cursor is neither used nor changed.
void TControlArranger::LineUpButtons(QWidget* B1, QWidget* B2, QWidget* B3, QWidget* B4, QWidget* B5) {
    bool havePos = false;
    int pos = 0;
    for (QWidget* b : {B1, B2, B3, B4, B5}) {
        if (!b) continue;
        SizeButton(b);
        if (!havePos) {
            pos = b->x();
            havePos = true;
        } else {
            b->move(pos, b->y());
        }
        pos += b->width() + HorizontalSpacing;
    }
}

void TControlArranger::StretchToParentWidth(QWidget* Control, bool Inset) {
    if (!Control || !Control->parentWidget()) return;
    QWidget* parent = Control->parentWidget();
    int available = parent->width();
    // Inside a scroll area the usable width is the viewport's, as if no vertical bar were shown.
    QWidget* viewport = parent->parentWidget();
    if (auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        area && area->widget() == parent) {
        available = area->viewport()->width();
        if (area->verticalScrollBar() && area->verticalScrollBar()->isVisible())
            available += area->verticalScrollBar()->width();
    }
    // The cursor's left serves as the margin on both sides: 10 in a width of 300 leaves 280. Call
    // this while the cursor is at the intended margin.
    if (Inset)
        Control->setGeometry(CurrentLeft, Control->y(), available - 2 * CurrentLeft, Control->height());
    else
        Control->setGeometry(0, Control->y(), available, Control->height());
}

// The state lives in dynamic properties of Parent; one that was never set reads as not mirrored.
// With width 200, a control 50 wide at 10 goes to 140, and 200 - 140 - 50 brings it back to 10.
void MirrorChildPositions(QWidget* Parent, bool Mirrored) {
    if (!Parent) return;
    const bool current = Parent->property("ChildrenMirrored").toBool();
    if (current == Mirrored) return;
    // Mirroring is its own inverse for the same width: x becomes width - x - control width.
    const int width = current ? Parent->property("ChildrenMirrorWidth").toInt() : Parent->width();
    for (QWidget* c : Parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow()) c->move(width - c->x() - c->width(), c->y());
    Parent->setProperty("ChildrenMirrored", Mirrored);
    Parent->setProperty("ChildrenMirrorWidth", width);
}
