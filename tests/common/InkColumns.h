// Where a widget draws: the leftmost and rightmost columns of dark (text) pixels of the
// widget rendered on white, for tests of text alignment.
#pragma once

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <utility>

// Columns [left, right] of pixels darker than Threshold in rows [Top, Bottom) (all rows
// when Bottom is negative); right is -1 when nothing is drawn.
inline std::pair<int, int> InkColumns(QWidget* W, int Top = 0, int Bottom = -1, int Threshold = 128) {
    QImage img(W->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    W->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    if (Bottom < 0) Bottom = img.height();
    int left = img.width(), right = -1;
    for (int y = std::max(0, Top); y < std::min(img.height(), Bottom); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < Threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}
