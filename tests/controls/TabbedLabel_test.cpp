/*
 * Checks the tab strip at three levels: the pure layout function, the label that draws and clicks
 * with it, and the panel that couples such a label to pages. The layout tests pass in made-up text
 * widths, so every expected coordinate can be worked out by hand without a font. The label tests
 * take click positions from the label's own layout, because real font widths differ between
 * machines. The panel tests follow one selection through page visibility, label index and change
 * event, also when pages are reparented or deleted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "TabPanel.h"
#include "TabbedLabel.h"

namespace {

// The two tabs of the worked example: 6 and 12 pixels wide plain, 2 more in bold.
const TTextWidthFunc Plain = [](const std::string& s) { return s == "ab" ? 6 : s == "cdef" ? 12 : 5 * int(s.size()); };
// Used for the caption and the selected tab, so "cdef" measures 14 when selected and 12 otherwise.
const TTextWidthFunc Bold = [](const std::string& s) { return Plain(s) + 2; };

TTabbedLabelSettings TwoTabs() {
    TTabbedLabelSettings s;
    s.Tabs = {"ab", "cdef"};
    return s;
}

using TLine = TTabbedLabelLayout::TLine;

// Sends the press straight to the widget, so the label need not be shown. Only x selects the tab;
// y is fixed at 5.
void Press(QWidget& w, int x) {
    const QPointF at(x, 5);
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(TabbedLabelLayout, TabsEndsAndClicks) {
    // Each tab is its text plus 15 pixels of spacing, but the first has none on its left: 0 + 6 +
    // 15 = 21, then 21 + 15 = 36 for the second text and 36 + 12 + 15 = 63 for its end. The text
    // is centred vertically: (25 - 15) / 2 = 5.
    const TTabbedLabelLayout l = LayTabbedLabel(TwoTabs(), 250, 25, 15, Plain, Bold);
    EXPECT_EQ(l.TextX, (std::vector<int>{0, 36}));
    EXPECT_EQ(l.TabEnds, (std::vector<int>{21, 63}));
    EXPECT_EQ(l.TextY, 5);
    EXPECT_EQ(TabAtX(l, 0), 0);
    EXPECT_EQ(TabAtX(l, 20), 0);
    // A tab's end is exclusive: pixel 21 already belongs to tab 1, and a point past the last end
    // gives -1.
    EXPECT_EQ(TabAtX(l, 21), 1);
    EXPECT_EQ(TabAtX(l, 62), 1);
    EXPECT_EQ(TabAtX(l, 70), -1);
    // Borders only: one separator after tab 0, none after the last.
    EXPECT_EQ(l.Lines, (std::vector<TLine>{{21, 0, 21, 25}}));
}

TEST(TabbedLabelLayout, CaptionSelectionFixedWidthAndRects) {
    TTabbedLabelSettings s = TwoTabs();
    s.Caption = "Go";  // 10 bold + 2
    s.TabIndex = 1;
    s.TabStartPosition = 4;
    TTabbedLabelLayout l = LayTabbedLabel(s, 250, 25, 15, Plain, Bold);
    EXPECT_EQ(l.CaptionX, 4);
    EXPECT_EQ(l.TabsStartX, 16);  // 4 + 12 + 15 - 15
    EXPECT_EQ(l.TextX, (std::vector<int>{31, 66}));  // the bold tab 1 moves left by half its gain
    // The ends are computed from plain widths, so selecting a tab does not shift its neighbours:
    // 52 + 15 + 12 + 15 = 94.
    EXPECT_EQ(l.TabEnds, (std::vector<int>{52, 94}));
    EXPECT_EQ(TabAtX(l, 15), -1);

    // With a fixed width neither the caption nor the start position moves the tabs. Tab 0 gives
    // (40 - 6) / 2 = 17, and the bold tab 1 gives 40 + (40 - 14) / 2 = 53.
    s.FixedTabWidth = 40;
    l = LayTabbedLabel(s, 250, 25, 15, Plain, Bold);
    EXPECT_EQ(l.TextX, (std::vector<int>{17, 53}));  // centred in 0-40 and 40-80
    EXPECT_EQ(l.TabEnds, (std::vector<int>{40, 80}));

    s = TwoTabs();
    s.DrawTabRects = true;
    s.TabIndex = 0;
    s.TabSpacingSidewards = true;
    l = LayTabbedLabel(s, 100, 25, 15, Plain, Bold);
    EXPECT_EQ(l.TabEnds, (std::vector<int>{36, 78}));
    // The comparison includes the order of the lines: right, left and top edge, then the bottom
    // edge of unselected tabs. The last line carries the bottom edge on from tab 1 to the
    // control's width of 100.
    const std::vector<TLine> want = {
        {36, 0, 36, 25}, {0, 0, 0, 25}, {0, 0, 36, 0},  // tab 0: open at the bottom
        {78, 0, 78, 25}, {36, 0, 78, 0}, {36, 24, 78, 24},
        {78, 24, 100, 24}};
    EXPECT_EQ(l.Lines, want);
}

TEST(TabbedLabelLayout, PreferredWidth) {
    TTabbedLabelSettings s = TwoTabs();
    // Equals the last tab end of the same settings, 63. Spacing sideways adds a fourth gap of 15,
    // and a fixed width replaces texts and gaps: 5 + 2 * 30 = 65.
    EXPECT_EQ(TabbedLabelPreferredWidth(s, Plain), 6 + 12 + 3 * 15);
    s.TabSpacingSidewards = true;
    s.TabStartPosition = 5;
    s.Caption = "not counted";
    EXPECT_EQ(TabbedLabelPreferredWidth(s, Plain), 5 + 6 + 12 + 4 * 15);
    s.FixedTabWidth = 30;
    EXPECT_EQ(TabbedLabelPreferredWidth(s, Plain), 65);
    s.Tabs.clear();
    s.FixedTabWidth = 0;
    EXPECT_EQ(TabbedLabelPreferredWidth(s, Plain), 5);
}

TEST(TabbedLabel, TabsAndClicks) {
    TTabbedLabel label;
    EXPECT_EQ(label.size(), QSize(250, 25));
    EXPECT_EQ(label.TabIndex(), -1);
    std::vector<int> clicks;
    label.OnTabClick = [&](QObject* s, int32_t t) {
        EXPECT_EQ(s, &label);
        clicks.push_back(t);
    };
    label.SetTabs({"one", "two", "three"});
    // The first tabs move the index from -1 to 0 without a click event; only the mouse raises one.
    EXPECT_EQ(label.TabIndex(), 0);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(label.sizeHint().height(), 3 * TextHeightOf(label.font()) / 2);
    const TTabbedLabelLayout l = label.Layout();
    Press(label, l.TabEnds[1]);  // the end of tab 1 belongs to tab 2
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    EXPECT_EQ(label.TabIndex(), 2);
    Press(label, l.TabEnds[2] + 1);
    EXPECT_EQ(clicks.size(), 1u);

    // A negative index is ignored, while one past the end fills the gap with empty tabs, here 3
    // and 4.
    label.SetTab(-1, "x");
    label.SetTab(5, "six");
    EXPECT_EQ(label.Tabs(), (std::vector<std::string>{"one", "two", "three", "", "", "six"}));
    label.SetTabIndex(9);  // stored as given
    EXPECT_EQ(label.TabIndex(), 9);
}

TEST(TabPanel, PagesAndSelection) {
    TTabPanel panel;
    EXPECT_EQ(panel.size(), QSize(150, 300));
    std::vector<int> changes;
    panel.OnTabChange = [&](QObject* s, int32_t i) {
        EXPECT_EQ(s, &panel);
        changes.push_back(i);
    };
    // Without a shown panel isVisible() would be false for every page, selected or not.
    panel.show();
    TTabPanelTab* p0 = panel.AddTab("First");
    TTabPanelTab* p1 = panel.AddTab("");
    EXPECT_EQ(panel.TabIndex(), 0);  // the first page is selected at once
    EXPECT_EQ(changes, (std::vector<int>{0}));
    TTabPanelTab* p2 = panel.AddTab("");
    EXPECT_EQ(p1->Caption(), "Tab2");
    EXPECT_EQ(p2->Caption(), "Tab3");
    EXPECT_EQ(panel.Label()->Tabs(), (std::vector<std::string>{"First", "Tab2", "Tab3"}));
    EXPECT_TRUE(p0->isVisible());
    EXPECT_FALSE(p1->isVisible());
    EXPECT_EQ(p2->Index(), 2);
    EXPECT_EQ(panel.GetTab(3), nullptr);
    EXPECT_EQ(panel.GetActiveTab(), p0);

    // Indexes from -1 to the last page are accepted; others leave the selection and the event log
    // untouched.
    panel.SetTabIndex(3);
    panel.SetTabIndex(-2);
    EXPECT_EQ(panel.TabIndex(), 0);
    panel.SetTabIndex(2);
    EXPECT_FALSE(p0->isVisible());
    EXPECT_TRUE(p2->isVisible());
    EXPECT_EQ(panel.Label()->TabIndex(), 2);
    EXPECT_EQ(changes, (std::vector<int>{0, 2}));

    // A click on a tab; a request to show a control on a hidden page.
    Press(*panel.Label(), panel.Label()->Layout().TabEnds[0] - 1);
    EXPECT_EQ(panel.TabIndex(), 0);
    auto* inner = new QWidget(p1);
    panel.ShowControl(inner);
    EXPECT_EQ(panel.TabIndex(), 1);
    p1->SetCaption("Second");
    EXPECT_EQ(panel.Label()->Tabs()[1], "Second");

    // Selecting nothing raises no change event, so the log ends with the 1 from ShowControl.
    panel.SetTabIndex(-1);  // no page shown; the label keeps its tab
    EXPECT_FALSE(p1->isVisible());
    EXPECT_EQ(panel.Label()->TabIndex(), 1);
    EXPECT_EQ(changes, (std::vector<int>{0, 2, 0, 1}));
}

TEST(TabPanel, PagesThatLeaveLeaveNoTrace) {
    TTabPanel panel;
    panel.show();
    TTabPanelTab* a = panel.AddTab("A");
    TTabPanelTab* b = panel.AddTab("B");
    TTabPanelTab* c = panel.AddTab("C");
    panel.SetTabIndex(2);
    QWidget elsewhere;
    b->setParent(&elsewhere);  // a page before the shown one
    EXPECT_EQ(panel.TabCount(), 2);
    EXPECT_EQ(b->Index(), -1);
    // The shown page C stays shown, but its index drops from 2 to 1 because B left in front of it.
    EXPECT_EQ(panel.TabIndex(), 1);
    EXPECT_EQ(panel.GetActiveTab(), c);
    EXPECT_EQ(panel.Label()->Tabs(), (std::vector<std::string>{"A", "C"}));
    delete c;  // the shown page: its neighbour is shown
    EXPECT_EQ(panel.TabCount(), 1);
    EXPECT_EQ(panel.TabIndex(), 0);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(panel.Label()->Tabs(), (std::vector<std::string>{"A"}));
    delete a;
    EXPECT_EQ(panel.TabIndex(), -1);
    EXPECT_EQ(panel.Label()->TabIndex(), -1);
    b->setParent(&panel);  // back again: registered and shown
    EXPECT_EQ(panel.TabIndex(), 0);
    EXPECT_EQ(panel.GetActiveTab(), b);
    // Changing the parent hides a widget in Qt. The index is right at once, but the page's
    // visibility is checked only after pending events have run.
    QApplication::processEvents();
    EXPECT_TRUE(b->isVisible());
    // A page made without a panel joins through setParent and brings its caption along. It stays
    // hidden because B is already selected.
    auto* d = new TTabPanelTab;
    d->SetCaption("D");
    d->setParent(&panel);
    EXPECT_EQ(panel.Label()->Tabs(), (std::vector<std::string>{"B", "D"}));
    QApplication::processEvents();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(b->isVisible());
}
