/*
 * Draws splitter handles in one of four styles and lets an owner hide a handle for good, while the
 * splitter still decides the rest. The box creates the handles and passes its style on to them; a
 * handle asks the box to lay out again when its owner changes its visibility. Mouse presses and
 * releases go to Qt as usual, with a callback placed before the drag starts and after it ends.
 */
#include "StyleSplitter.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

TStyleSplitter::TStyleSplitter(Qt::Orientation Orientation, QSplitter* Parent)
    : QSplitterHandle(Orientation, Parent) {}

void TStyleSplitter::paintEvent(QPaintEvent* E) {
    switch (Style) {
        case ssStyleNone:
            return;
        case ssStyleDots: {
            QPainter p(this);
            const QRect r = rect();
            p.fillRect(r, palette().color(QPalette::Window));
            // Centre of the client rectangle with the right and bottom edge exclusive.
            const int cx = (r.left() + r.left() + r.width()) / 2;
            const int cy = (r.top() + r.top() + r.height()) / 2;
            const int sx = IsUpright() ? 0 : 3, sy = IsUpright() ? 3 : 0;
            QImage dot(2, 2, QImage::Format_ARGB32);
            dot.fill(palette().color(QPalette::Light));
            dot.setPixelColor(0, 0, palette().color(QPalette::Dark));
            // Five 2 x 2 dots, 3 pixels apart, run along the handle: with cy 50 on an upright one
            // their tops are at 44, 47, 50, 53 and 56.
            for (int i = -2; i <= 2; ++i) p.drawImage(cx + i * sx, cy + i * sy, dot);
            return;
        }
        case ssStyleOrthLine: {
            QPainter p(this);
            p.setPen(palette().color(QPalette::Dark));
            // The line ends before its end point, as the class library draws lines.
            if (IsUpright()) {
                // The line sits 45 pixels from the start of the handle, so a handle of 45 pixels
                // or less shows none.
                if (height() > 45 && width() > 0) p.drawLine(0, 45, width() - 1, 45);
            } else {
                if (width() > 45 && height() > 0) p.drawLine(45, 0, 45, height() - 1);
            }
            return;
        }
        case ssStyleDefault:
            QSplitterHandle::paintEvent(E);
            return;
    }
}

void TStyleSplitter::SetOwnerVisible(bool V) {
    if (V == FOwnerVisible) return;
    FOwnerVisible = V;
    if (auto* box = splitter()) box->refresh();  // the box decides again, now with our word
    // The base method is called directly, so the handle is hidden even if the refresh did not
    // touch it.
    if (!V) QSplitterHandle::setVisible(false);
}

void TStyleSplitter::setVisible(bool Visible) {
    // Qt shows and hides handles through this override, which is where the owner's word is
    // combined with the box's.
    QSplitterHandle::setVisible(Visible && FOwnerVisible);
}

void TStyleSplitter::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton && OnCanResize) OnCanResize(this);
    QSplitterHandle::mousePressEvent(E);
}

void TStyleSplitter::mouseReleaseEvent(QMouseEvent* E) {
    // Qt goes first: without opaque resizing the panes move only on release, and OnMoved should
    // find the final sizes.
    QSplitterHandle::mouseReleaseEvent(E);
    if (E->button() == Qt::LeftButton && OnMoved) OnMoved(this);
}

TStyleSplitterBox::TStyleSplitterBox(Qt::Orientation Orientation, QWidget* Parent)
    : QSplitter(Orientation, Parent) {
    // The direction may already be right to left here, taken from the parent or application, with
    // no change event to follow.
    FitMirroredPanes();
}

void TStyleSplitterBox::FitMirroredPanes() {
    const int right = isRightToLeft() && orientation() == Qt::Horizontal ? 1 : 0;
    if (contentsMargins().right() != right) setContentsMargins(0, 0, right, 0);
}

void TStyleSplitterBox::changeEvent(QEvent* E) {
    QSplitter::changeEvent(E);
    if (E->type() == QEvent::LayoutDirectionChange) FitMirroredPanes();
}

void TStyleSplitterBox::SetSplitterStyle(TStyleSplitterStyle AStyle) {
    FStyle = AStyle;
    for (int i = 0; i < count(); ++i)
        if (auto* h = qobject_cast<TStyleSplitter*>(handle(i))) {
            h->Style = AStyle;
            h->update();
        }
}

QSplitterHandle* TStyleSplitterBox::createHandle() {
    auto* h = new TStyleSplitter(orientation(), this);
    h->Style = FStyle;
    return h;
}
