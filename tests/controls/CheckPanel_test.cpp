/*
 * Tests a panel whose caption bar holds a check box and an arrow, with a tab that shows while the
 * panel is open. Checking the box, by click or in code, opens the panel and unchecking closes it,
 * with two OnChange calls each time. Pressing the bar or the arrow toggles the panel and leaves
 * the box as it was. Loaded() settles a mismatch between the two in favour of the box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "CheckPanel.h"

namespace {

// The event is sent straight to w, so it arrives there whatever child lies at that point.
void Press(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The OnChange handler holds this, so a fixture must not be copied or moved after construction.
struct CheckPanelFixture {
    TCheckPanel panel;
    std::vector<bool> changes;  // Open at each OnChange
    CheckPanelFixture() {
        panel.show();
        panel.OnChange = [this](QObject* s) {
            EXPECT_EQ(s, &panel);
            changes.push_back(panel.Open());
        };
    }
};

}  // namespace

TEST(CheckPanel, NewPanel) {
    TCheckPanel panel;
    panel.show();
    EXPECT_EQ(panel.size(), QSize(150, 100));
    EXPECT_TRUE(panel.Open());
    EXPECT_FALSE(panel.Checked());
    EXPECT_EQ(panel.CheckBox()->text(), "CheckPanel");
    EXPECT_FALSE(panel.CheckBox()->isChecked());
    EXPECT_FALSE(panel.CheckBox()->font().bold());
    EXPECT_TRUE(panel.CaptionBar()->Arrow()->Checked());
    EXPECT_EQ(panel.CaptionBar()->Arrow()->geometry().right(), 149);
    EXPECT_EQ(panel.CheckBox()->x(), 0);
    ASSERT_NE(panel.GetTab(), nullptr);
    EXPECT_TRUE(panel.GetTab()->isVisible());
    panel.SetCaption("Other");
    EXPECT_EQ(panel.CheckBox()->text(), "Other");
}

TEST(CheckPanel, TheBoxOpensAndClosesWithTwoChanges) {
    CheckPanelFixture f;
    f.panel.SetOpen(false);
    // Drops anything logged while closing, so only the click counts.
    f.changes.clear();
    f.panel.CheckBox()->click();  // the user checks the box of a closed panel
    EXPECT_TRUE(f.panel.Checked());
    EXPECT_TRUE(f.panel.Open());
    EXPECT_TRUE(f.panel.GetTab()->isVisible());
    // The panel is already open at the first of the two calls.
    EXPECT_EQ(f.changes, (std::vector<bool>{true, true}));
    f.changes.clear();
    f.panel.SetChecked(false);  // in code, the same way
    EXPECT_FALSE(f.panel.Open());
    EXPECT_EQ(f.changes, (std::vector<bool>{false, false}));
    f.changes.clear();
    f.panel.SetChecked(false);
    EXPECT_TRUE(f.changes.empty());
}

TEST(CheckPanel, BarAndArrowLeaveTheBoxAlone) {
    CheckPanelFixture f;
    f.panel.SetChecked(true);
    f.changes.clear();
    auto* bar = f.panel.CaptionBar();
    Press(bar, QPoint(bar->Arrow()->x() - 1, 1));  // the bar beside the box
    EXPECT_FALSE(f.panel.Open());
    EXPECT_TRUE(f.panel.Checked());
    EXPECT_FALSE(bar->Arrow()->Checked());
    Press(bar->Arrow(), QPoint(3, 3));
    EXPECT_TRUE(f.panel.Open());
    EXPECT_TRUE(f.panel.Checked());
    // One change for each press, not the two that the box gives.
    EXPECT_EQ(f.changes, (std::vector<bool>{false, true}));
}

TEST(CheckPanel, LoadedBringsOpenInLineWithChecked) {
    TCheckPanel panel;
    panel.show();
    panel.SetChecked(true);
    // Leaves the panel closed with its box checked, the mismatch that Loaded() resolves.
    panel.SetOpen(false);
    panel.Loaded();
    EXPECT_TRUE(panel.Open());
    EXPECT_TRUE(panel.CheckBox()->isChecked());
}

TEST(CheckPanel, RightToLeftPutsTheArrowFirst) {
    TCheckPanel panel;
    panel.setLayoutDirection(Qt::RightToLeft);
    panel.show();
    EXPECT_EQ(panel.CaptionBar()->Arrow()->x(), 0);
    EXPECT_EQ(panel.CheckBox()->geometry().right(), 149);
}
