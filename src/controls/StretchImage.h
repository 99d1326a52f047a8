// A picture at its natural size whose outermost pixels are continued to the edges of
// the control, with optional one-pixel borders.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "ZelTypes.h"

class TStretchImage : public QWidget {
    Q_OBJECT
public:
    explicit TStretchImage(QWidget* Parent = nullptr);

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& APicture) { FPicture = APicture; }
    TOrientationHorizontal OrientationHorizontal = ohLeft;
    TOrientationVertical OrientationVertical = ovTop;
    bool DrawBorderTop = false, DrawBorderLeft = false, DrawBorderRight = false, DrawBorderBottom = false;
    QColor BorderColor;
    int OriginalImageWidth() const { return FPicture.isNull() ? 0 : FPicture.width(); }
    int OriginalImageHeight() const { return FPicture.isNull() ? 0 : FPicture.height(); }

    // Draws the control as it appears, onto a painter covering W x H pixels.
    void PaintTo(QPainter& P, int W, int H) const;

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    QImage FPicture;
};
