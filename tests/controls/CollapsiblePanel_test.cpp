/*
 * Tests a panel that shows or hides its tab below a caption bar with a label and an arrow. Presses
 * on the bar, the label or the arrow, a linked menu item and calls in code all change the same
 * open state, which the arrow, the tab and the menu item then follow. OnChange is raised once for
 * each real change, after the state has been set. Further tests cover the caption spacing,
 * right-to-left order, automatic height and how the panel gains and loses its tab.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <vector>

#include "CollapsiblePanel.h"

namespace {

void Press(QWidget* w, Qt::MouseButton b, QPoint at = QPoint(3, 3)) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), b, b,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

int BottomSpacing(QWidget* w) { return w->contentsMargins().bottom(); }

}  // namespace

TEST(CollapsiblePanel, NewPanel) {
    TCollapsiblePanel panel;
    panel.show();
    EXPECT_EQ(panel.size(), QSize(150, 100));
    EXPECT_TRUE(panel.Open());
    EXPECT_EQ(panel.GetOpenState(), 1);
    auto* bar = panel.CaptionBar();
    EXPECT_EQ(bar->Label()->text(), "CollapsiblePanel");
    EXPECT_TRUE(bar->Label()->font().bold());
    EXPECT_TRUE(bar->Arrow()->Checked());  // pointing up
    EXPECT_EQ(bar->Arrow()->size(), QSize(12, 12));
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), 150);
    EXPECT_LT(bar->Label()->x(), 20);
    // right() is the last pixel inside, so 149 is the edge of a 150 wide panel.
    EXPECT_EQ(bar->Arrow()->geometry().right(), 149);
    ASSERT_NE(panel.GetTab(), nullptr);
    EXPECT_TRUE(panel.GetTab()->AutoCreated);
    EXPECT_TRUE(panel.GetTab()->isVisible());
    EXPECT_EQ(panel.GetTab()->geometry(), QRect(0, bar->height(), 150, 100 - bar->height()));
}

TEST(CollapsiblePanel, ClicksToggleAndRaiseOnChangeOnce) {
    TCollapsiblePanel panel;
    panel.show();
    std::vector<bool> seen;
    panel.OnChange = [&](QObject* s) {
        EXPECT_EQ(s, &panel);
        seen.push_back(panel.Open());
    };
    auto* bar = panel.CaptionBar();
    Press(bar->Arrow(), Qt::LeftButton);  // the arrow changes first, then the panel
    EXPECT_FALSE(panel.Open());
    EXPECT_FALSE(bar->Arrow()->Checked());
    EXPECT_FALSE(panel.GetTab()->isVisible());
    Press(bar->Label(), Qt::RightButton);  // any button on the label
    EXPECT_TRUE(panel.Open());
    Press(bar, Qt::MiddleButton, QPoint(bar->width() / 2, 2));
    EXPECT_FALSE(panel.Open());
    Press(bar->Arrow(), Qt::RightButton);  // only a left click on the arrow
    panel.SetOpen(false);
    // Arrow, label and bar give one change each; the right click on the arrow and closing a closed
    // panel add none.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));

    panel.SetOpenState(2);
    EXPECT_FALSE(panel.Open());
    panel.SetOpenState(1);
    EXPECT_EQ(panel.GetOpenState(), 1);
    // 2 closes an open panel and leaves a closed one closed, and it reads back as 0.
    panel.SetOpenState(2);
    EXPECT_EQ(panel.GetOpenState(), 0);
}

TEST(CollapsiblePanel, ShrinkingBottomSpacing) {
    TCollapsiblePanel panel;
    auto* label = panel.CaptionBar()->Label();
    auto* arrow = panel.CaptionBar()->Arrow();
    panel.SetCaptionBorderSpacingBottom(6);
    EXPECT_EQ(BottomSpacing(label), 6);
    panel.SetOpen(false);  // cbcbsNoChange
    EXPECT_EQ(BottomSpacing(arrow), 6);
    panel.SetOpen(true);
    panel.CollapseBehaviorCaptionBorderSpacing = cbcbsShrink;
    EXPECT_EQ(BottomSpacing(label), 6);  // takes effect at the next change
    panel.SetOpen(false);
    // Closing shows 0 but keeps the stored 6, which comes back on opening.
    EXPECT_EQ(BottomSpacing(label), 0);
    EXPECT_EQ(BottomSpacing(arrow), 0);
    panel.SetOpen(true);
    EXPECT_EQ(BottomSpacing(label), 6);
    EXPECT_EQ(BottomSpacing(arrow), 6);
    panel.SetOpen(false);
    panel.SetCaptionBorderSpacingBottom(9);  // written while closed: applied at once
    EXPECT_EQ(BottomSpacing(label), 9);

    panel.SetCaptionBorderSpacingTop(3);
    panel.SetCaptionBorderSpacingLeft(4);
    panel.SetCaptionBorderSpacingRight(5);
    // The left spacing goes on both sides of the label, the right spacing on both sides of the
    // arrow.
    EXPECT_EQ(label->contentsMargins(), QMargins(4, 3, 4, 9));
    EXPECT_EQ(arrow->contentsMargins(), QMargins(5, 3, 5, 9));
    // The 12 x 12 arrow plus its margins: 12 + 5 + 5 = 22 and 12 + 3 + 9 = 24.
    EXPECT_EQ(arrow->sizeHint(), QSize(22, 24));
}

TEST(CollapsiblePanel, LinkedMenuItem) {
    TCollapsiblePanel panel;
    panel.SetOpen(false);
    QAction item("Panel");
    item.setCheckable(true);
    item.setChecked(true);
    panel.SetMenuItem(&item);
    EXPECT_TRUE(item.isChecked());  // untouched until the panel changes
    // trigger() first unchecks the checkable item; the panel then opens and checks it again, so
    // the item ends up showing the panel's state and not its own flip.
    item.trigger();
    EXPECT_TRUE(panel.Open());
    EXPECT_TRUE(item.isChecked());
    item.trigger();
    EXPECT_FALSE(panel.Open());
    EXPECT_FALSE(item.isChecked());
    panel.Toggle();
    EXPECT_TRUE(item.isChecked());

    // The earlier item keeps toggling the panel.
    QAction other("Other");
    other.setCheckable(true);
    panel.SetMenuItem(&other);
    item.trigger();
    EXPECT_FALSE(panel.Open());
    EXPECT_FALSE(other.isChecked());
}

TEST(CollapsiblePanel, RightToLeftSwapsLabelAndArrow) {
    TCollapsiblePanel panel;
    panel.setLayoutDirection(Qt::RightToLeft);
    panel.show();
    auto* bar = panel.CaptionBar();
    EXPECT_EQ(bar->Arrow()->x(), 0);
    EXPECT_EQ(bar->Label()->geometry().right(), 149);
    panel.setLayoutDirection(Qt::LeftToRight);
    QApplication::processEvents();
    // Brings the new order into the geometry at once instead of at the next layout pass.
    bar->layout()->activate();
    EXPECT_EQ(bar->Arrow()->geometry().right(), 149);
    EXPECT_EQ(bar->Label()->x(), 0);
}

TEST(CollapsiblePanel, TabsAndAutoSize) {
    TCollapsiblePanel panel;
    panel.SetAutoSize(true);
    panel.SetOpen(false);
    panel.show();
    EXPECT_EQ(panel.height(), panel.CaptionBar()->PreferredHeight());

    // A second tab stays a plain child; a tab given elsewhere leaves the panel.
    auto* first = panel.GetTab();
    auto* second = new TCollapsiblePanelTab(&panel);
    EXPECT_EQ(panel.GetTab(), first);
    EXPECT_EQ(second->Host(), nullptr);
    // Taking the parent away makes the panel drop its tab; the test then owns it and has to delete
    // it.
    first->setParent(nullptr);
    EXPECT_EQ(panel.GetTab(), nullptr);
    delete first;
    panel.Loaded();  // makes a new tab, shown as the state says
    ASSERT_NE(panel.GetTab(), nullptr);
    // The spare second tab is not adopted, although it is still a child of the panel.
    EXPECT_NE(panel.GetTab(), second);
    EXPECT_TRUE(panel.GetTab()->isHidden());

    int clicks = 0;
    panel.OnClick = [&](QObject*) { ++clicks; };
    // The press goes straight to the panel, so neither the bar nor a tab handles it first.
    Press(&panel, Qt::LeftButton, QPoint(5, panel.height() - 1));
    EXPECT_EQ(clicks, 1);
}
