/*
 * Tests a panel split into side A and side B, each with a caption bar, an arrow and a tab. Closing
 * one side reduces it to its bar, stacks the two sides and hides the splitter; opening it again
 * brings back the earlier split. A side passes its wish to open or close through the panel, which
 * may refuse a collapse or open the other side in return. The fixture tests start from a shown
 * panel, change a side or a setting and compare the state code, orientation, sizes or events that
 * result.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "CollapsibleSplitterPanel.h"

namespace {

void Press(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
    const QPointF at(3, 3);
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A shown 300 x 200 panel whose split sits at a quarter.
struct CollapsibleSplitterPanel : ::testing::Test {
    TCollapsibleSplitterPanel panel;
    TCollapsibleSplitterPanelSide* A() { return panel.GetSide(0); }
    TCollapsibleSplitterPanelSide* B() { return panel.GetSide(1); }
    // Taken from side A but also used for side B, so it holds only while both bars need the same
    // height.
    int Bar() { return A()->TopBar()->PreferredHeight(); }
    void SetUp() override {
        panel.resize(300, 200);
        panel.show();
        // Counted in ten-thousandths of the width: 2500 of 300 pixels is 75.
        panel.SetSplitterPositionRelative(2500);
    }
};

}  // namespace

TEST_F(CollapsibleSplitterPanel, NewPanelAndSides) {
    ASSERT_TRUE(A() && B());
    EXPECT_EQ(A()->SideIndex, 0);
    EXPECT_EQ(B()->SideIndex, 1);
    EXPECT_EQ(A()->TopBar()->Label()->text(), "Caption");
    EXPECT_TRUE(A()->TopBar()->Label()->font().bold());
    EXPECT_TRUE(A()->TopBar()->Arrow()->Checked());
    // State codes: 0 both closed, 1 both open, 2 only A open, 3 only B open.
    EXPECT_EQ(panel.GetSidesOpenState(), 1);
    EXPECT_EQ(A()->width(), 72);  // round(75 - 2.5) = round(72.5), to even
    EXPECT_EQ(panel.SplitterPosition(), 72);
    EXPECT_TRUE(panel.SplitterShown());

    TCollapsibleSplitterPanelSide loose;
    EXPECT_EQ(loose.SideIndex, -1);
    EXPECT_EQ(loose.GetOtherSide(), nullptr);
}

TEST_F(CollapsibleSplitterPanel, ClosingAndOpeningSideB) {
    const int32_t split = panel.GetSplitterPositionRelative();
    B()->SetOpen(false);
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    EXPECT_EQ(panel.GetSidesOpenState(), 2);
    EXPECT_FALSE(panel.SplitterShown());
    EXPECT_TRUE(panel.SideBAligned());
    // The relative position survives while the splitter is hidden, although the pixel position
    // then reads -1.
    EXPECT_EQ(panel.GetSplitterPositionRelative(), split);
    EXPECT_EQ(panel.SplitterPosition(), -1);
    EXPECT_FALSE(B()->Tab()->isVisible());
    EXPECT_FALSE(B()->TopBar()->Arrow()->Checked());
    EXPECT_EQ(B()->height(), Bar());  // only its caption bar, at the bottom
    EXPECT_EQ(B()->geometry().bottom(), 199);
    // With no splitter between them, side A gets all the height that B's bar leaves.
    EXPECT_EQ(A()->height(), 200 - Bar());

    B()->SetOpen(true);
    EXPECT_EQ(panel.SplitterOrientation(), soHorizontal);
    EXPECT_EQ(panel.GetSidesOpenState(), 1);
    EXPECT_TRUE(panel.SplitterShown());
    EXPECT_FALSE(panel.SideBAligned());
    // -1.0 shows that nothing is remembered any more once the split is back in use.
    EXPECT_EQ(panel.RememberedRelativePosition(), -1.0);
    EXPECT_EQ(A()->width(), 72);
    EXPECT_EQ(panel.GetSplitterPositionRelative(), split);
    EXPECT_EQ(A()->height(), 200);
    EXPECT_TRUE(B()->Tab()->isVisible());
}

TEST_F(CollapsibleSplitterPanel, OpenStateCodes) {
    // Starting from 1, closing A leaves B open, then closing B opens A again, so the result is 2
    // and not 0.
    panel.SetSidesOpenState(0);  // each collapse opens the other side
    EXPECT_EQ(panel.GetSidesOpenState(), 2);
    panel.SetSidesOpenState(3);
    EXPECT_EQ(panel.GetSidesOpenState(), 3);
    EXPECT_FALSE(panel.SideBAligned());
    EXPECT_EQ(A()->height(), Bar());  // side A at the top with its bar only
    EXPECT_EQ(A()->y(), 0);
    // 7 and -1 are no state codes and leave the state as it is.
    panel.SetSidesOpenState(7);
    panel.SetSidesOpenState(-1);
    EXPECT_EQ(panel.GetSidesOpenState(), 3);
    panel.SetSidesOpenState(1);
    EXPECT_EQ(panel.GetSidesOpenState(), 1);
    EXPECT_EQ(panel.SplitterOrientation(), soHorizontal);
}

TEST_F(CollapsibleSplitterPanel, EventOrderAndVeto) {
    std::vector<std::string> log;
    A()->OnChange = [&](QObject* s) { log.push_back(s == A() ? "A" : "?"); };
    B()->OnChange = [&](QObject* s) { log.push_back(s == B() ? "B" : "?"); };
    panel.OnChange = [&](QObject* s) { log.push_back(s == &panel ? "panel" : "?"); };
    A()->SetOpen(false);
    // Side B reports too, as closing A asks it to open, even though it was open already; the panel
    // comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "panel"}));
    log.clear();
    A()->SetOpen(true);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "panel"}));
    log.clear();

    std::vector<std::pair<int, bool>> asked;
    panel.OnCanCollapse = [&](QObject* s, int32_t i, bool open, bool& can) {
        EXPECT_EQ(s, &panel);
        asked.push_back({i, open});
        if (i == 1) can = false;
    };
    Press(B()->TopBar()->Arrow());  // a click on the arrow of a side the panel keeps
    EXPECT_TRUE(B()->Open());
    // The arrow turns by itself when pressed, so a refused collapse has to turn it back.
    EXPECT_TRUE(B()->TopBar()->Arrow()->Checked());
    Press(B()->TopBar()->Label(), Qt::RightButton);
    EXPECT_TRUE(B()->Open());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel.SplitterOrientation(), soHorizontal);
    EXPECT_TRUE(panel.SplitterShown());
    A()->SetOpen(false);  // asked as well, and allowed
    // The bool is the state asked for. Two presses on side B and one SetOpen() on side A give
    // three questions; B staying open is not asked about.
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{1, false}, {1, false}, {0, false}}));
    EXPECT_EQ(panel.GetSidesOpenState(), 3);
}

// A side without a panel refuses to change its open state, from presses and from code alike, and
// raises no OnChange.
TEST(CollapsibleSplitterPanelSide, OutsideAPanelNothingChanges) {
    TCollapsibleSplitterPanelSide side;
    side.show();
    int changes = 0;
    side.OnChange = [&](QObject*) { ++changes; };
    Press(side.TopBar()->Label());
    Press(side.TopBar());
    side.SetOpen(false);
    EXPECT_TRUE(side.Open());
    Press(side.TopBar()->Arrow());
    EXPECT_TRUE(side.TopBar()->Arrow()->Checked());  // back to the side's state
    EXPECT_EQ(changes, 0);
}

TEST_F(CollapsibleSplitterPanel, AutoSizedSideAAndBack) {
    const int32_t split = panel.GetSplitterPositionRelative();
    auto* content = new QLabel("Content of side A", A()->Tab());
    auto* lay = new QVBoxLayout(A()->Tab());
    // Without margins the tab is as wide as the label inside it, which the width check below
    // relies on.
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(content);
    // Layouts leave out hidden widgets, and a child made under a visible parent starts hidden.
    content->show();
    panel.SetAutoSizeSide(cspSideA);
    EXPECT_FALSE(panel.SplitterShown());
    EXPECT_TRUE(A()->AutoSize());
    EXPECT_TRUE(A()->Tab()->AutoSize());
    EXPECT_EQ(A()->Tab()->minimumHeight(), 0);  // remembered
    EXPECT_EQ(A()->width(), std::max(content->sizeHint().width(), A()->TopBar()->sizeHint().width()));
    // The splitter is hidden, so its width is not taken off.
    EXPECT_EQ(B()->width(), 300 - A()->width());

    panel.SetAutoSizeSide(cspNoSide);
    EXPECT_TRUE(panel.SplitterShown());
    EXPECT_FALSE(A()->AutoSize());
    EXPECT_EQ(A()->Tab()->minimumHeight(), 50);  // given back
    EXPECT_EQ(A()->width(), 72);
    EXPECT_EQ(panel.GetSplitterPositionRelative(), split);
}

TEST_F(CollapsibleSplitterPanel, VerticalCollapseBehaviour) {
    panel.CollapseBehaviorHorizontal = cbhVertical;
    // Otherwise closing B would open A again and both could not be closed.
    panel.OpenSideOnCollapsingOtherSide = false;
    A()->SetOpen(false);
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    B()->SetOpen(false);  // both closed: stays upright
    EXPECT_EQ(panel.GetSidesOpenState(), 0);
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    A()->SetOpen(true);
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    // The sides go next to each other again only when both are open.
    B()->SetOpen(true);
    EXPECT_EQ(panel.SplitterOrientation(), soHorizontal);
}

TEST_F(CollapsibleSplitterPanel, BothCollapsedSideBySide) {
    panel.OpenSideOnCollapsingOtherSide = false;
    A()->SetOpen(false);
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    B()->SetOpen(false);
    EXPECT_EQ(panel.GetSidesOpenState(), 0);
    // One closed side stacks the sides; two closed sides stand next to each other, unlike with
    // cbhVertical.
    EXPECT_EQ(panel.SplitterOrientation(), soHorizontal);
    EXPECT_TRUE(panel.BothCollapsedSideBySide());
    EXPECT_FALSE(panel.SplitterShown());
    EXPECT_EQ(A()->width(), 150);
    EXPECT_EQ(B()->width(), 150);
    EXPECT_FALSE(A()->Tab()->isVisible());
    EXPECT_FALSE(B()->Tab()->isVisible());
    EXPECT_EQ(B()->TopBar()->y(), 0);  // the bars stay at the top
    panel.resize(401, 200);
    // Half of 401 is 200.5, and side A gets 200.
    EXPECT_EQ(A()->width(), 200);
    B()->SetOpen(true);
    EXPECT_FALSE(panel.BothCollapsedSideBySide());
    EXPECT_EQ(panel.SplitterOrientation(), soVertical);
    EXPECT_EQ(panel.GetSidesOpenState(), 3);
}

TEST_F(CollapsibleSplitterPanel, ShrinkingCaptionSpacing) {
    panel.CollapseBehaviorCaptionBorderSpacing = cbcbsShrink;
    A()->SetCaptionBorderSpacingTop(8);
    B()->SetCaptionBorderSpacingBottom(3);
    A()->SetOpen(false);
    // The two edges that face each other share A's top spacing of 8 in halves: 4 below A's caption
    // and 4 above B's, though neither edge was given a spacing.
    EXPECT_EQ(A()->TopBar()->Label()->contentsMargins().bottom(), 4);
    EXPECT_EQ(B()->TopBar()->Arrow()->contentsMargins().top(), 4);
    EXPECT_EQ(B()->TopBar()->Label()->contentsMargins().bottom(), 3);
    EXPECT_EQ(A()->CaptionBorderSpacingTop(), 8);  // the stored values stay
    EXPECT_EQ(B()->CaptionBorderSpacingTop(), 0);
    A()->SetOpen(true);
    EXPECT_EQ(A()->TopBar()->Label()->contentsMargins().bottom(), 0);
    EXPECT_EQ(B()->TopBar()->Label()->contentsMargins().top(), 0);
}

TEST_F(CollapsibleSplitterPanel, MinimumSizesOfTheSides) {
    const int bar = Bar();
    EXPECT_GT(bar, 0);
    A()->UpdateConstraints();
    // The tab's minimum of 50 plus the bar above it; the width has no bar to add.
    EXPECT_EQ(A()->minimumHeight(), 50 + bar);
    EXPECT_EQ(A()->minimumWidth(), 50);
    B()->SetOpen(false);
    EXPECT_EQ(B()->minimumHeight(), bar);
    EXPECT_EQ(B()->minimumWidth(), 0);
    EXPECT_EQ(B()->Tab()->minimumHeight(), 0);  // a closed side is sized to its bar
    B()->SetOpen(true);
    EXPECT_EQ(B()->Tab()->minimumHeight(), 50);
    EXPECT_EQ(B()->minimumHeight(), 50 + bar);

    panel.SetAutoSizeSide(cspSideB);
    // An auto-sized side drops the 50 of its tab, which leaves the bar alone.
    EXPECT_EQ(B()->minimumHeight(), bar);
    EXPECT_EQ(B()->Tab()->minimumHeight(), 0);
    panel.SetAutoSizeSide(cspNoSide);
    EXPECT_EQ(B()->Tab()->minimumHeight(), 50);
    EXPECT_EQ(B()->minimumHeight(), 50 + bar);

    B()->SetShowTopBar(false);
    EXPECT_FALSE(B()->TopBar()->isVisible());
    EXPECT_EQ(B()->minimumHeight(), 50 + bar);  // until the next update
    // The hidden bar no longer counts, which leaves the tab's 50.
    B()->UpdateConstraints();
    EXPECT_EQ(B()->minimumHeight(), 50);
}

TEST_F(CollapsibleSplitterPanel, NestedPanelOpensBeforeTheOuterSideCloses) {
    auto* nested = new TCollapsibleSplitterPanel;
    nested->OpenSideOnCollapsingOtherSide = false;
    auto* lay = new QVBoxLayout(A()->Tab());
    lay->setContentsMargins(0, 0, 0, 0);
    // Adding the nested panel to the layout gives it the tab as parent, which then deletes it.
    lay->addWidget(nested);
    nested->show();
    // Closing both inner sides makes the outer side A the auto-sized side.
    nested->GetSide(0)->SetOpen(false);
    nested->GetSide(1)->SetOpen(false);
    EXPECT_EQ(nested->GetSidesOpenState(), 0);
    EXPECT_EQ(panel.AutoSizeSide(), cspSideA);
    EXPECT_TRUE(A()->AutoSize());

    // Closing the outer side B opens both inner sides and ends the auto-sizing of A, so A is a
    // normal open side when it fills the panel.
    B()->SetOpen(false);
    EXPECT_EQ(nested->GetSidesOpenState(), 1);
    EXPECT_EQ(panel.AutoSizeSide(), cspNoSide);
    EXPECT_EQ(panel.GetSidesOpenState(), 2);
}

TEST_F(CollapsibleSplitterPanel, LinkedMenuItemFollowsTheSide) {
    QAction item("Side B");
    item.setCheckable(true);
    item.setChecked(true);
    B()->SetMenuItem(&item);
    item.trigger();
    EXPECT_FALSE(B()->Open());
    EXPECT_FALSE(item.isChecked());
    A()->SetOpen(false);  // opens B again
    // Side B was opened through side A and not through the item, which still follows.
    EXPECT_TRUE(item.isChecked());
}
