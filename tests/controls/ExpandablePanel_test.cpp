/*
 * Sends mouse events straight to an expandable panel and checks its two active areas: the bottom
 * strip, which drags the height, and the optional plus button in the corner. A press decides
 * whether a drag or a click begins, and moves change the height only while Resizing() holds. The
 * last test draws the panel and compares the button pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <set>

#include "ExpandablePanel.h"

namespace {

// The sixth argument is the set of buttons held after the event, so a release reports none. A move
// has no causing button but reports b as held, even after a release; the panel has to rely on its
// own drag state.
void Mouse(QWidget& w, QEvent::Type t, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    const QPointF at(x, y);
    QMouseEvent e(t, at, w.mapToGlobal(at), t == QEvent::MouseMove ? Qt::NoButton : b,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(ExpandablePanel, DragTheBottomStrip) {
    TExpandablePanel panel;
    EXPECT_EQ(panel.size(), QSize(150, 150));
    Mouse(panel, QEvent::MouseButtonPress, 20, 145, Qt::RightButton);  // any button
    EXPECT_TRUE(panel.Resizing());
    // The pointer goes from 145 to 185, 40 pixels down, and the height follows by the same amount:
    // 150 + 40 = 190.
    Mouse(panel, QEvent::MouseMove, 20, 185);
    EXPECT_EQ(panel.height(), 190);
    Mouse(panel, QEvent::MouseButtonRelease, 20, 185);
    Mouse(panel, QEvent::MouseMove, 20, 100);
    EXPECT_EQ(panel.height(), 190);

    Mouse(panel, QEvent::MouseButtonPress, 20, 185);
    // Leaving the panel ends a drag just as a release does, so the next move must not resize.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_FALSE(panel.Resizing());
    Mouse(panel, QEvent::MouseMove, 20, 150);
    EXPECT_EQ(panel.height(), 190);

    Mouse(panel, QEvent::MouseButtonPress, 20, 170);  // above the strip
    EXPECT_FALSE(panel.Resizing());
    // With a strip of height 0 even the last row, 189 in a panel 190 high, starts no drag.
    panel.ResizeAreaBottom = 0;
    Mouse(panel, QEvent::MouseButtonPress, 20, 189);
    EXPECT_FALSE(panel.Resizing());
}

TEST(ExpandablePanel, PlusButton) {
    TExpandablePanel panel;
    int clicks = 0;
    panel.OnButtonPlusClick = [&](QObject* s) {
        EXPECT_EQ(s, &panel);
        ++clicks;
    };
    Mouse(panel, QEvent::MouseButtonPress, 145, 145);  // no button shown: a drag
    EXPECT_TRUE(panel.Resizing());
    Mouse(panel, QEvent::MouseButtonRelease, 145, 145);
    panel.ShowButtonPlus = true;
    // With a side of 150 the button covers 139 to 149. At x = 138 the press misses it by one pixel
    // and, being in the strip, starts a drag instead.
    Mouse(panel, QEvent::MouseButtonPress, 139, 139);  // the bottom-right 11 x 11
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(panel.Resizing());
    Mouse(panel, QEvent::MouseButtonPress, 138, 145);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(panel.Resizing());
    Mouse(panel, QEvent::MouseButtonRelease, 138, 145);

    panel.setToolTip("own");
    Mouse(panel, QEvent::MouseMove, 145, 145);
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(panel.toolTip(), "own");  // empty HintButtonPlus: never touched
    Mouse(panel, QEvent::MouseMove, 20, 20);
    EXPECT_EQ(panel.toolTip(), "own");
    panel.HintButtonPlus = "Add";
    Mouse(panel, QEvent::MouseMove, 145, 145);
    EXPECT_EQ(panel.toolTip(), "Add");
    // Outside the button the hint is cleared, not exchanged for the earlier "own": once
    // HintButtonPlus has a text, the panel takes over the tool tip.
    Mouse(panel, QEvent::MouseMove, 20, 145);
    EXPECT_EQ(panel.cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(panel.toolTip(), "");
}

TEST(ExpandablePanel, PlusPixels) {
    TExpandablePanel panel;
    panel.resize(30, 30);
    panel.ShowButtonPlus = true;
    QImage img(panel.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    // DrawChildren alone leaves out the window background, so the white fill stays and the grey
    // pixels can be told apart.
    panel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    std::set<std::pair<int, int>> got, want;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (img.pixelColor(x, y) == QColor(0x70, 0x70, 0x70)) got.insert({x - 20, y - 20});
    // Points are relative to (20, 20), the start of the last ten rows and columns of a 30 x 30
    // panel. This loop gives the four sides from 0 to 8, which leaves the corner (9, 9) open.
    for (int i = 0; i < 9; ++i) {
        want.insert({i, 0});
        want.insert({0, i});
        want.insert({i, 9});
        want.insert({9, i});
    }
    want.insert({9, 9});  // the bottom line runs one further
    // The plus is two bars, two pixels thick and six long, on rows and columns 4 and 5.
    for (int i = 2; i < 8; ++i) {
        want.insert({4, i});
        want.insert({5, i});
        want.insert({i, 4});
        want.insert({i, 5});
    }
    EXPECT_EQ(got, want);
}
