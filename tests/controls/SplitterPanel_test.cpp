/*
 * Checks the two-sided panel as a real widget: how its sides are created and replaced, and how the
 * split follows resizing, dragging and orientation. The sides exist from construction, but the
 * splitter appears only when the panel is shown, so positions set earlier have to wait. Positions
 * are in pixels of side A, and the 5-pixel splitter takes its share of the panel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "SplitterPanel.h"

namespace {

// The release event carries no held button, as Qt reports the buttons still down after the event.
void SendMouse(QWidget* w, QEvent::Type t, QPoint at) {
    QMouseEvent e(t, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(SplitterPanel, SidesAndSplitterOnFirstShow) {
    TSplitterPanel panel;
    EXPECT_EQ(panel.size(), QSize(200, 200));
    auto* a = panel.GetSide(0);
    auto* b = panel.GetSide(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(panel.GetSide(2), nullptr);
    EXPECT_TRUE(a->AutoCreated);
    EXPECT_EQ(a->minimumSize(), QSize(50, 50));
    EXPECT_EQ(panel.Splitter(), nullptr);
    EXPECT_FALSE(panel.WindowExists());
    panel.resize(400, 100);
    panel.show();
    ASSERT_NE(panel.Splitter(), nullptr);
    EXPECT_EQ(a->width(), 98);
    EXPECT_EQ(panel.SplitterPosition(), 98);
    // Half of 400 is the centre of the splitter, so side A gets 200 - 2.5 = 197.5, rounded to the
    // even 198.
    panel.SetSplitterPositionRelative(5000);
    EXPECT_EQ(a->width(), 198);
    EXPECT_EQ(b->width(), 400 - 198 - 5);
    EXPECT_EQ(panel.GetSplitterPositionRelative(), 5012);  // 5012.5 to even

    // A side given to another parent leaves its slot; a new side fills it.
    a->setParent(nullptr);
    EXPECT_EQ(panel.GetSide(0), nullptr);
    auto* c = new TSplitterPanelSide;
    c->setParent(&panel);
    EXPECT_EQ(panel.GetSide(0), c);
    EXPECT_EQ(c->Panel(), &panel);
    // Both slots are taken by now, so the panel does not adopt this one as a side.
    auto* third = new TSplitterPanelSide(&panel);
    EXPECT_EQ(third->Panel(), nullptr);  // a plain child
    // It lost its parent above, so the test has to delete it. Deleting the other side empties slot
    // 1.
    delete a;
    delete b;
    EXPECT_EQ(panel.GetSide(1), nullptr);
}

TEST(SplitterPanel, FixedSideAFractionWaitsForTheFirstResize) {
    TSplitterPanel panel;
    panel.SetResizeBehavior(rbFixedSideA);
    panel.resize(400, 80);
    // False means that nothing moved yet. Once shown, side A gets 0.3 of the 395 pixels beside the
    // splitter: 118.5, rounded to the even 118.
    EXPECT_FALSE(panel.SetRelativePosition(0.3));
    panel.show();
    EXPECT_EQ(panel.GetSide(0)->width(), 118);
    panel.resize(600, 80);
    EXPECT_EQ(panel.GetSide(0)->width(), 118);
}

TEST(SplitterPanel, DragOfTheHandleSetsTheFixedSide) {
    TSplitterPanel panel;
    panel.resize(400, 80);
    panel.show();
    panel.SetResizeBehavior(rbFixedSideB);
    auto* h = panel.Splitter();
    ASSERT_NE(h, nullptr);
    SendMouse(h, QEvent::MouseButtonPress, QPoint(2, 10));
    EXPECT_TRUE(panel.Positions().SplitterMoving);
    // The sizes are set by hand between press and release. The release then records side B's 150
    // as the size to keep, so at 500 side A gets 500 - 150 - 5 = 345.
    panel.Box()->setSizes({245, 150});  // where the drag took it
    SendMouse(h, QEvent::MouseButtonRelease, QPoint(2, 10));
    EXPECT_FALSE(panel.Positions().SplitterMoving);
    EXPECT_EQ(panel.SplitterPosition(), 245);
    panel.resize(500, 80);
    EXPECT_EQ(panel.GetSide(1)->width(), 150);
    EXPECT_EQ(panel.GetSide(0)->width(), 345);
}

TEST(SplitterPanel, VerticalAndBehaviours) {
    TSplitterPanel panel;
    panel.resize(120, 300);
    panel.show();
    panel.SetSplitterOrientation(soVertical);
    EXPECT_EQ(panel.Box()->orientation(), Qt::Vertical);
    // 98 did not fit beside side B's minimum in 120 pixels: 65 was read back and kept.
    EXPECT_EQ(panel.GetSide(0)->height(), 65);
    panel.SetResizeBehavior(rbMiddle);
    EXPECT_EQ(panel.GetSide(0)->height(), 148);  // round(150 - 2.5) = round(147.5)
    panel.resize(120, 90);                        // too small for both minimums: nothing moves
    EXPECT_EQ(panel.SplitterPosition(), panel.GetSide(0)->height());
    panel.SetSplitterStyle(ssStyleDots);
    EXPECT_EQ(panel.Splitter()->Style, ssStyleDots);
}
