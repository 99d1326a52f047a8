/*
 * Paints a picture at its natural size, placed by two alignment settings, and fills the rest by
 * repeating its outermost pixels outward. paintEvent only passes the widget's size to PaintTo,
 * which reads the public fields at that moment, so a changed field shows with the next paint.
 * PaintTo works in layers: picture, edge runs, corners, then borders on top.
 */
#include "StretchImage.h"

#include <QPainter>
#include <QPalette>

TStretchImage::TStretchImage(QWidget* Parent) : QWidget(Parent) {
    resize(100, 100);
    BorderColor = palette().color(QPalette::Dark);
}

void TStretchImage::PaintTo(QPainter& P, int W, int H) const {
    if (FPicture.isNull()) return;
    const QImage img = FPicture.convertToFormat(QImage::Format_ARGB32);
    const int pw = img.width(), ph = img.height();
    if (pw < 1 || ph < 1) return;
    int x = 0, y = 0;
    // The offset goes negative when the picture is larger than the area: W 100 and pw 150 give x
    // -25, and neither side passes its fill test. With pw 60, x is 20 and 20 columns are filled on
    // each side.
    if (OrientationHorizontal == ohCenter) x = (W - pw) / 2;
    else if (OrientationHorizontal == ohRight) x = W - pw;
    if (OrientationVertical == ovMiddle) y = (H - ph) / 2;
    else if (OrientationVertical == ovBottom) y = H - ph;
    P.drawImage(x, y, img);
    // Continue the edges; every run covers its start and stops before its end point.
    auto px = [&](int c, int r) { return QColor::fromRgba(img.pixel(c, r)); };
    if (x + pw < W)
        for (int r = 0; r < ph; ++r) P.fillRect(QRect(x + pw, y + r, W - (x + pw), 1), px(pw - 1, r));
    if (y + ph < H)
        for (int c = 0; c < pw; ++c) P.fillRect(QRect(x + c, y + ph, 1, H - (y + ph)), px(c, ph - 1));
    if (x > 0)
        for (int r = 0; r < ph; ++r) P.fillRect(QRect(0, y + r, x, 1), px(0, r));
    if (y > 0)
        for (int c = 0; c < pw; ++c) P.fillRect(QRect(x + c, 0, 1, y), px(c, 0));
    // The edge runs span only the picture's own rows and columns, so each corner takes the
    // picture's pixel nearest to it.
    if (x + pw < W && y + ph < H) P.fillRect(QRect(x + pw, y + ph, W - x - pw, H - y - ph), px(pw - 1, ph - 1));
    if (x > 0 && y > 0) P.fillRect(QRect(0, 0, x, y), px(0, 0));
    if (x + pw < W && y > 0) P.fillRect(QRect(x + pw, 0, W - x - pw, y), px(pw - 1, 0));
    if (x > 0 && y + ph < H) P.fillRect(QRect(0, y + ph, x, H - y - ph), px(0, ph - 1));
    if (DrawBorderTop) P.fillRect(QRect(0, 0, W, 1), BorderColor);
    if (DrawBorderLeft) P.fillRect(QRect(0, 0, 1, H), BorderColor);
    if (DrawBorderRight) P.fillRect(QRect(W - 1, 0, 1, H), BorderColor);
    if (DrawBorderBottom) P.fillRect(QRect(0, H - 1, W, 1), BorderColor);
}

void TStretchImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintTo(p, width(), height());
}
