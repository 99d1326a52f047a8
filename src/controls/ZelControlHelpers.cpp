/*
 * Works directly on the controls, menus or painter passed in and keeps no state of its own between
 * calls. Optional control arguments may be null and are skipped, which lets callers with fixed
 * parameter lists pass fewer controls. The font routines share one signal, NulText, for a missing
 * monospace font, and then leave the controls as they were. The measuring routines feed the
 * aligning ones, and the arranger builds its rows and button widths on them.
 */
#include "ZelControlHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ZelTextFontFuncs.h"

// Shows a separator only when a visible entry precedes it since the previous separator, so leading
// and doubled ones vanish. Set the visibility of ordinary entries before calling. For A, -, -, B,
// - the second separator is hidden in the loop and the third by the check at the end.
void TidyMenuSeparators(const QList<QAction*>& Items) {
    bool visibleSinceSeparator = false;
    QAction* lastShownSeparator = nullptr;
    for (QAction* a : Items) {
        if (!a) continue;
        if (a->isSeparator() || a->text() == QStringLiteral("-")) {
            a->setVisible(visibleSinceSeparator);
            if (visibleSinceSeparator) lastShownSeparator = a;
            visibleSinceSeparator = false;
        } else if (a->isVisible()) {
            visibleSinceSeparator = true;
        }
    }
    // Nothing visible followed the last shown separator, so it would end the menu.
    if (!visibleSinceSeparator && lastShownSeparator) lastShownSeparator->setVisible(false);
}

void TidyMenuSeparators(QMenu* Menu) {
    if (Menu) TidyMenuSeparators(Menu->actions());
}

void TidyMenuSeparators(QMenuBar* Menu) {
    if (Menu) TidyMenuSeparators(Menu->actions());
}

// Without a Reference the name is still returned, with size 12; otherwise the size is sought to
// match the height of the Reference's text.
void GetMonospaceFont(QWidget* Reference, std::string& FontName, int& FontSize) {
    FontName.clear();
    FontName = GetInstalledMonospaceFont(NulText());
    if (FontName == NulText() || !Reference) {
        FontSize = 12;
        return;
    }
    FontSize = GetFontSizeForHeight(FontName, TextHeightOf(Reference->font()));
}

void ApplyMonospaceFont(QWidget* Reference, QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4,
                        QWidget* C5) {
    std::string name;
    int size = 12;
    GetMonospaceFont(Reference, name, size);
    if (name == NulText()) return;
    for (QWidget* c : {C1, C2, C3, C4, C5}) {
        if (!c) continue;
        // Starting from the control's own font keeps its other attributes, such as bold.
        QFont f = c->font();
        f.setFamily(QString::fromStdString(name));
        f.setPointSize(size);
        c->setFont(f);
    }
}

void SetMonospaceFontName(QWidget* Control) {
    std::string name = GetInstalledMonospaceFont(NulText());
    if (name == NulText() || !Control) return;
    QFont f = Control->font();
    f.setFamily(QString::fromStdString(name));
    Control->setFont(f);
}

int MaxControlHeight(QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4, QWidget* C5) {
    return MaxHeightOfControls({C1, C2, C3, C4, C5});
}

int MaxHeightOfControls(const TControlArray& Controls) {
    int h = 0;
    for (QWidget* c : Controls)
        if (c && c->height() > h) h = c->height();
    return h;
}

// Gives INT_MAX when there is no control to look at, so check for that before using the result as
// a position.
int MinTopOfControls(const TControlArray& Controls) {
    int t = INT_MAX;
    for (QWidget* c : Controls)
        if (c && c->y() < t) t = c->y();
    return t;
}

// The smaller controls are centred in a band that starts at the topmost y and is as high as the
// tallest control. With both tops at 10, a control 21 high beside one of 25 moves to 12.
void CentreControlsVertically(const TControlArray& Controls) {
    int h = MaxHeightOfControls(Controls);
    int t = MinTopOfControls(Controls);
    for (QWidget* c : Controls)
        if (c && c->height() != h) c->move(c->x(), t + (h - c->height()) / 2);
}

// Stacking starts at the parent's top edge without spacing, and hidden controls take no room.
void StackControlsVertically(QWidget* C1, QWidget* C2, QWidget* C3, QWidget* C4, QWidget* C5,
                             QWidget* C6, QWidget* C7) {
    int y = 0;
    for (QWidget* c : {C1, C2, C3, C4, C5, C6, C7}) {
        // Visible means not hidden by its own flag, as for a control that is not shown yet.
        if (!c || c->isHidden()) continue;
        c->move(c->x(), y);
        y += c->height();
    }
}

QString ControlCaption(const QWidget* Control) {
    if (auto b = qobject_cast<const QAbstractButton*>(Control)) return b->text();
    if (auto l = qobject_cast<const QLabel*>(Control)) return l->text();
    return Control ? Control->windowTitle() : QString();
}

int SetWidthFromCaption(QWidget* Control, const QFontMetrics& Canvas, int MinWidth, int Padding) {
    if (!Control) return 0;
    int w = Canvas.horizontalAdvance(ControlCaption(Control));
    // A check box is only measured, not resized; the 25 is added to its caption width in place of
    // the padding.
    if (qobject_cast<QCheckBox*>(Control)) return std::max(w + 25, MinWidth);
    // With a padding of 13 and a minimum of 75, a caption 60 wide gives 86, while one of 40 gives
    // 66 and is raised to 75.
    int width = std::max(w + 2 * Padding, MinWidth);
    Control->resize(width, Control->height());
    if (qobject_cast<QPushButton*>(Control)) return width;
    // Reads the width back, since the control's size limits may have changed what was asked for.
    return Control->width();
}

void SetCheckedSilently(QWidget* Control, bool Checked) {
    if (!qobject_cast<QCheckBox*>(Control) && !qobject_cast<QRadioButton*>(Control)) return;
    auto* b = static_cast<QAbstractButton*>(Control);
    // Signals stay blocked until the function returns, so handlers of the toggle do not run for a
    // change made by code.
    QSignalBlocker block(b);
    b->setChecked(Checked);
}

// Appends two images, unchecked before checked, so their indexes follow whatever the list already
// holds.
void FillCheckBoxImageList(std::vector<QImage>& ImageList) {
    QStyle* style = QApplication::style();
    int w = style->pixelMetric(QStyle::PM_IndicatorWidth);
    int h = style->pixelMetric(QStyle::PM_IndicatorHeight);
    for (bool checked : {false, true}) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QStyleOptionButton opt;
        opt.rect = QRect(0, 0, w, h);
        opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p);
        p.end();
        ImageList.push_back(img);
    }
}

void DrawLineNoEnd(QPainter& Painter, int X1, int Y1, int X2, int Y2) {
    const QColor colour = Painter.pen().color();
    const int dx = std::abs(X2 - X1), dy = std::abs(Y2 - Y1);
    const int sx = X1 < X2 ? 1 : -1, sy = Y1 < Y2 ? 1 : -1;
    if (dy == 0) {
        // A fill runs rightwards, so a line drawn to the left starts one past its end: from 10 to
        // 6 it covers 7 to 10.
        if (dx > 0) Painter.fillRect(sx > 0 ? X1 : X2 + 1, Y1, dx, 1, colour);
        return;
    }
    if (dx == 0) {
        Painter.fillRect(X1, sy > 0 ? Y1 : Y2 + 1, 1, dy, colour);
        return;
    }
    // Bresenham, stopping before the end point.
    int err = dx - dy, x = X1, y = Y1;
    const int steps = std::max(dx, dy);
    for (int i = 0; i < steps; ++i) {
        Painter.fillRect(x, y, 1, 1, colour);
        // Taken once so that both tests see the error before either step. From (0,0) to (3,1) this
        // paints (0,0), (1,0) and (2,1), then stops.
        const int e2 = 2 * err;
        if (e2 > -dy) { err -= dy; x += sx; }
        if (e2 < dx) { err += dx; y += sy; }
    }
}
