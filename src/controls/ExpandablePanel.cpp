/*
 * Lets the user drag the bottom strip to change the panel's height and draws a small plus button
 * in the corner. Press, move and release share FResizing and the start position and height of the
 * drag. The two hit tests serve both the clicks and the cursor shape.
 */
#include "ExpandablePanel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ZelControlHelpers.h"

TExpandablePanel::TExpandablePanel(QWidget* Parent) : QWidget(Parent) {
    resize(150, 150);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only while a mouse button is down, and cursor and hint
    // would not follow the pointer.
    setMouseTracking(true);
}

bool TExpandablePanel::InPlusButton(int X, int Y) const {
    return ShowButtonPlus && X > width() - 12 && Y > height() - 12;
}

bool TExpandablePanel::InResizeArea(int, int Y) const {
    // At a height of 150 and a strip of 10, the rows 141 to 149 count.
    return ResizeAreaBottom >= 1 && Y > height() - ResizeAreaBottom;
}

void TExpandablePanel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    const int x = int(E->position().x()), y = int(E->position().y());
    // The button lies over the strip, so it is tested first; a press on it starts no drag.
    if (InPlusButton(x, y)) {
        if (OnButtonPlusClick) OnButtonPlusClick(this);
    } else if (InResizeArea(x, y)) {
        FDragStartY = y;
        FDragStartHeight = height();
        FResizing = true;
    }
}

void TExpandablePanel::mouseMoveEvent(QMouseEvent* E) {
    QWidget::mouseMoveEvent(E);
    const int x = int(E->position().x()), y = int(E->position().y());
    const bool overButton = InPlusButton(x, y);
    if (overButton) setCursor(Qt::PointingHandCursor);
    else if (InResizeArea(x, y)) setCursor(Qt::SizeVerCursor);
    else setCursor(Qt::ArrowCursor);
    if (!HintButtonPlus.empty()) setToolTip(overButton ? QString::fromStdString(HintButtonPlus) : QString());
    // The height is computed from the start of the drag, so steps do not add up: pressed at 145
    // with height 150 and moved to 165, it becomes 170. The top edge stays put, which keeps y
    // comparable between moves.
    if (FResizing) resize(width(), FDragStartHeight + (y - FDragStartY));
}

void TExpandablePanel::mouseReleaseEvent(QMouseEvent* E) {
    QWidget::mouseReleaseEvent(E);
    FResizing = false;
}

void TExpandablePanel::leaveEvent(QEvent* E) {
    QWidget::leaveEvent(E);
    FResizing = false;
    setCursor(Qt::ArrowCursor);
}

void TExpandablePanel::paintEvent(QPaintEvent* E) {
    QWidget::paintEvent(E);
    if (!ShowButtonPlus) return;
    QPainter p(this);
    p.setPen(QColor(0x70, 0x70, 0x70));
    // The drawing starts one pixel inside the area that InPlusButton accepts.
    const int x = width() - 10, y = height() - 10;
    DrawLineNoEnd(p, x, y, x + 9, y);  // the 9 x 9 frame
    DrawLineNoEnd(p, x, y, x, y + 9);
    DrawLineNoEnd(p, x, y + 9, x + 10, y + 9);
    DrawLineNoEnd(p, x + 9, y, x + 9, y + 9);
    DrawLineNoEnd(p, x + 4, y + 2, x + 4, y + 8);  // the plus, two pixels wide
    DrawLineNoEnd(p, x + 5, y + 2, x + 5, y + 8);
    DrawLineNoEnd(p, x + 2, y + 4, x + 8, y + 4);
    DrawLineNoEnd(p, x + 2, y + 5, x + 8, y + 5);
}
