/*
 * Draws a checked state as an icon and flips it on a left press. The setters ignore an unchanged
 * value; a real change stores the field first and then repaints, and a new icon size also renews
 * the size hint. Painting works only from the stored fields and the contents rectangle.
 */
#include "ImageCheckBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "ZelControlHelpers.h"

TImageCheckBox::TImageCheckBox(QWidget* Parent) : QWidget(Parent) {
    resize(25, 25);
}

void TImageCheckBox::RepaintNow() {
    update();
    // repaint() draws immediately instead of waiting for the event loop, which update() alone
    // would do.
    if (isVisible()) repaint();
}

void TImageCheckBox::SetChecked(bool Value) {
    if (Value == FChecked) return;
    // Stored before OnChange, so the handler reads the new state.
    FChecked = Value;
    if (OnChange) OnChange(this);
    RepaintNow();
}

void TImageCheckBox::SetIconSize(int32_t Value) {
    if (Value == FIconSize) return;
    FIconSize = Value;
    updateGeometry();
    ApplyAutoSize();
    RepaintNow();
}

void TImageCheckBox::SetIconType(TImageCheckBoxIconType Value) {
    if (Value == FIconType) return;
    FIconType = Value;
    RepaintNow();
}

void TImageCheckBox::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    // Fixed makes a parent layout keep the size hint; Preferred lets it stretch the control. The
    // resize in ApplyAutoSize serves a control outside a layout.
    setSizePolicy(Value ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  Value ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    ApplyAutoSize();
}

void TImageCheckBox::ApplyAutoSize() {
    if (FAutoSize) resize(sizeHint());
}

QSize TImageCheckBox::sizeHint() const {
    const QMargins m = contentsMargins();
    return QSize(FIconSize + 2 + m.left() + m.right(), FIconSize + 2 + m.top() + m.bottom());
}

void TImageCheckBox::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) {
        SetChecked(!FChecked);
        RepaintNow();
    }
    // Other buttons are accepted too, so their presses do not travel on to the parent.
    E->accept();
}

void TImageCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // The border spacing lies outside the drawing area.
    const QRect r = contentsRect();
    p.translate(r.topLeft());
    const int n = FIconSize, w = r.width(), h = r.height();
    int x = (w - n) / 2, y = (h - n) / 2;
    switch (FIconType) {
        case itArrow: {
            const int step = FChecked ? -1 : 1;
            // With n = 11 and h = 25, the unchecked arrow starts at row 12 - 2 = 10 and grows
            // downwards, the checked one starts at 15 and grows upwards. Their lengths run 11, 9,
            // 7, 5, 3, 1, so both fill rows 10 to 15.
            y = h / 2 - n / 4 + (FChecked ? n / 2 : 0);
            int len = n;
            do {
                DrawLineNoEnd(p, x, y, x + len, y);
                // One pixel to the right and two off the length keep each line centred under the
                // previous one.
                ++x;
                y += step;
                len -= 2;
            } while (len > 0);
            break;
        }
        case itSquare:
            if (FChecked) {
                p.fillRect(x, y, n, n, Qt::black);
            } else {
                DrawLineNoEnd(p, x, y, x, y + n);
                DrawLineNoEnd(p, x, y, x + n, y);
                DrawLineNoEnd(p, x + n, y, x + n, y + n);
                DrawLineNoEnd(p, x, y + n, x + n, y + n);
            }
            break;
        case itCircle:
            // The ellipse inscribed in (x, y)-(x + n, y + n) with the right and bottom edge
            // exclusive, filled black when checked.
            p.setBrush(FChecked ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            // The one-pixel pen adds a pixel to the size, so a rectangle of n - 1 gives a circle n
            // pixels across.
            p.drawEllipse(QRect(x, y, n - 1, n - 1));
            break;
    }
}
