/*
 * Checks how an options panel turns lists of values into check boxes and the boxes back into a
 * value string. Most tests set the panel's mode first, fill it through SetOptions, fetch the boxes
 * in option order with Boxes, work them, and read the outcome through Value. Tests of positions
 * call LayOut in between, because the boxes have no settled geometry before it. Each test builds
 * its own panels, so none depends on another having run.
 */
#include "OptionsPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLayout>
#include <QMenu>

#include "FilterDialogTestHelpers.h"
#include "RawPanel.h"

namespace {

// The text given in is a marker: a GetValueStr that wrote nothing would answer "unchanged", which
// cannot be mistaken for the empty string of a panel with no box checked.
std::string Value(const TOptionsPanel& p, const std::string& sep = ",") {
    std::string s = "unchanged";
    p.GetValueStr(sep, s);
    return s;
}

// Shows the panel at a width and lets its layout settle.
void LayOut(TOptionsPanel& p, int width) {
    p.resize(width, p.sizeHint().height());
    p.show();
    // Laying out the rows can change the panel's height hint, and a new height calls for another
    // layout, hence several rounds. The inner loop reaches children with a layout of their own,
    // such as the row panels.
    for (int i = 0; i < 3; ++i) {
        p.layout()->activate();
        for (QObject* c : p.children())
            if (auto* w = qobject_cast<QWidget*>(c); w && w->layout()) w->layout()->activate();
        p.resize(width, p.sizeHint().height());
    }
}

// From the right edge of a to the left edge of b. Both are mapped to the window, since x alone is
// relative to the parent; an overlap gives a negative number.
int GapBetween(QCheckBox* a, QCheckBox* b) {
    return b->mapTo(b->window(), QPoint(0, 0)).x() - (a->mapTo(a->window(), QPoint(0, 0)).x() + a->width());
}

TEST(OptionsPanel, CreatedEmptyWithItsDefaults) {
    TOptionsPanel p;
    EXPECT_EQ(p.width(), 300);
    EXPECT_EQ(p.height(), 50);
    EXPECT_EQ(p.Columns(), 1);
    EXPECT_EQ(p.FixedControlWidth, 0);
    EXPECT_FALSE(p.UseValueStrAll);
    EXPECT_EQ(p.PopupMenu(), nullptr);
    EXPECT_TRUE(p.AllChecked()) << "no boxes: all checked";
    EXPECT_EQ(Value(p), "");
}

TEST(OptionsPanel, MissingCaptionsFallBackToTheValue) {
    TOptionsPanel p;
    p.SetOptions("image", "image;audio;video", "Images;Audio Files");
    const auto boxes = Boxes(&p);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text(), "Images");
    EXPECT_EQ(boxes[1]->text(), "Audio Files");
    EXPECT_EQ(boxes[2]->text(), "video");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[2]->isChecked());
    EXPECT_EQ(Value(p), "image");
    // The boxes are numbered from 0 in option order through the dynamic property Tag.
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->property("Tag").toInt(), int(i));
}

TEST(OptionsPanel, CheckedTextsAndValueTexts) {
    struct Case {
        const char* name;
        bool useAll;
        std::string checked, values;
        std::vector<bool> states;
        std::string value;
    };
    // Comma and semicolon both separate, blanks are trimmed and empty pieces dropped: " image ,
    // ;audio;video " makes three boxes, not four. The result follows the order of the options, so
    // " video ;; image" reads back as "image,video".
    const std::vector<Case> cases = {
        {"all with UseValueStrAll", true, "all", "image,audio,video", {true, true, true}, "all"},
        {"all without UseValueStrAll checks only an option named all", false, "all", "image;all;video",
         {false, true, false}, "all"},
        {"all without UseValueStrAll and no such option", false, "all", "image;audio", {false, false}, ""},
        {"case-sensitive values", false, "Image,audio", "image;audio", {false, true}, "audio"},
        {"mixed separators, blanks and empty pieces", false, " video ;; image", " image , ;audio;video ",
         {true, false, true}, "image,video"},
        {"every box checked without UseValueStrAll", false, "a,b", "a;b", {true, true}, "a,b"},
        {"none checked", true, "", "a;b", {false, false}, ""},
    };
    for (const Case& c : cases) {
        TOptionsPanel p;
        // Must be set before the fill, where it decides whether the checked text "all" means every
        // box or just an option of that name.
        p.UseValueStrAll = c.useAll;
        p.SetOptions(c.checked, c.values, c.values);
        const auto boxes = Boxes(&p);
        ASSERT_EQ(boxes.size(), c.states.size()) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->isChecked(), c.states[i]) << c.name << " " << i;
        EXPECT_EQ(Value(p), c.value) << c.name;
    }
}

TEST(OptionsPanel, UncheckingOneOfAllGivesTheOthersAndRaisesOnChange) {
    TOptionsPanel p;
    p.UseValueStrAll = true;
    p.SetOptions("all", "image;audio;video", "");
    int changes = 0;
    p.OnChange = [&](TOptionsPanel* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    Boxes(&p)[1]->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Value(p, "|"), "image|video");
    // The old entry must be gone afterwards: GetCheckedValues replaces the list, unlike
    // CountChecked, which adds to its arguments.
    TStrArray values{"stale"};
    p.GetCheckedValues(values);
    EXPECT_EQ(values, (TStrArray{"image", "video"}));
    // Two boxes are checked and one is not, so starting from 1 the counts become 1 + 2 = 3 and 1 +
    // 1 = 2.
    int32_t on = 1, off = 1;
    p.CountChecked(on, off);
    EXPECT_EQ(on, 3) << "adds to what it is given";
    EXPECT_EQ(off, 2);
    p.SetAllChecked(true);
    EXPECT_EQ(changes, 2) << "only the box that changed state";
    EXPECT_EQ(Value(p), "all");
    p.SetAllChecked(false);
    // All three boxes were checked, and each one switched off raises OnChange: 2 + 3 = 5.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(Value(p), "");
}

TEST(OptionsPanel, OptionsOfOtherKindsGetNoBoxButTakeAColumn) {
    TOptionsPanel p;
    p.SetColumns(2);
    p.UseValueStrAll = true;
    TOptionsPanelOptions o;
    // The second argument is the kind: 0 gets a check box, 1 does not. AddOption answers the new
    // option's index and makes no widget; the boxes come with SetOptionArray.
    EXPECT_EQ(TOptionsPanel::AddOption(o, 0, "A", "a", 7, true), 0);
    EXPECT_EQ(TOptionsPanel::AddOption(o, 1, "Gap", "gap", 0, false), 1);
    EXPECT_EQ(TOptionsPanel::AddOption(o, 0, "B", "b", 0, true), 2);
    EXPECT_EQ(o[0].CheckBox, nullptr);
    p.SetOptionArray(o);
    ASSERT_EQ(p.Options().size(), 3u);
    EXPECT_EQ(p.Options()[0].Tag, 7);
    EXPECT_EQ(p.Options()[1].CheckBox, nullptr);
    EXPECT_TRUE(p.AllChecked()) << "the unchecked option without a box does not count";
    EXPECT_EQ(Value(p), "all");
    // With two columns, A and the gap fill the first row and B goes to the second. B is therefore
    // option 2, but the second entry in Boxes.
    const auto rows = p.findChildren<TRawPanel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChildren<QCheckBox*>().size(), 1) << "the gap fills the second column";
    EXPECT_EQ(rows[1]->findChildren<QCheckBox*>().size(), 1);
}

TEST(OptionsPanel, ThirteenOptionsInThreeColumnsGiveFiveRows) {
    TOptionsPanel p;
    p.SetColumns(3);
    p.SetOptions("", "a;b;c;d;e;f;g;h;i;j;k;l;m", "");
    // Row panels are direct children of the panel and are found in the order they were made, so
    // rows[r] is row r. Thirteen options give four rows of three and a fifth for "m".
    const auto rows = p.findChildren<TRawPanel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 5);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[r]->findChildren<QCheckBox*>().size(), 3) << r;
    const auto last = rows[4]->findChildren<QCheckBox*>();
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0]->text(), "m");
    // At 330 pixels each of the three columns gets 330 / 3 - 3 = 107 as the minimum width of its
    // boxes.
    LayOut(p, 330);
    // Rows stack downwards; inside a row the boxes run left to right in option order.
    for (int r = 1; r < 5; ++r) EXPECT_GT(rows[r]->y(), rows[r - 1]->y());
    const auto boxes = Boxes(&p);
    EXPECT_LT(boxes[0]->x(), boxes[1]->x());
    EXPECT_LT(boxes[1]->x(), boxes[2]->x());
    // FixedControlWidth 0: the columns share the width.
    for (QCheckBox* b : boxes) EXPECT_EQ(b->minimumWidth(), 330 / 3 - 3);
    // Box 3 opens the second row. Its x counts from its own row panel, so equal values mean the
    // same offset within each row.
    EXPECT_EQ(boxes[3]->x(), boxes[0]->x());
    EXPECT_EQ(boxes[4]->x(), boxes[1]->x());

    // A second fill replaces the boxes and rows of the first.
    p.SetColumns(1);
    p.SetOptions("x", "x;y", "");
    // A single column puts the boxes straight into the panel, so no row panel may be left from the
    // five before.
    EXPECT_EQ(p.findChildren<TRawPanel*>().size(), 0);
    EXPECT_EQ(p.findChildren<QCheckBox*>().size(), 2);
    EXPECT_EQ(Value(p), "x");
}

TEST(OptionsPanel, OneColumnAndOneRow) {
    TOptionsPanel column;
    column.SetOptions("", "a;b;c", "");
    LayOut(column, 200);
    auto boxes = Boxes(&column);
    EXPECT_EQ(boxes[0]->x(), boxes[1]->x());
    EXPECT_GT(boxes[1]->y(), boxes[0]->y());
    EXPECT_GT(boxes[2]->y(), boxes[1]->y());

    TOptionsPanel row;
    // Zero columns means one row of any length, again without row panels.
    row.SetColumns(0);
    row.SetOptions("", "a;b;c", "");
    LayOut(row, 400);
    boxes = Boxes(&row);
    EXPECT_EQ(boxes[0]->y(), boxes[1]->y());
    EXPECT_EQ(boxes[1]->y(), boxes[2]->y());
    EXPECT_GT(boxes[1]->x(), boxes[0]->x());
    EXPECT_GT(boxes[2]->x(), boxes[1]->x());
    EXPECT_TRUE(row.findChildren<TRawPanel*>().isEmpty());
}

TEST(OptionsPanel, FixedControlWidthOneAlignsColumnsToTheWidestBox) {
    TOptionsPanel p;
    p.SetColumns(3);
    // The value 1 is a mode, not a width in pixels: every box gets the width of the widest one,
    // here the second with its long caption.
    p.FixedControlWidth = 1;
    p.SetOptions("", "a;b;c;d", "A;A much longer caption;C;D");
    LayOut(p, 600);
    const auto boxes = Boxes(&p);
    const int widest = boxes[1]->sizeHint().width();
    for (QCheckBox* b : boxes) EXPECT_EQ(b->minimumWidth(), widest);
    EXPECT_EQ(GapBetween(boxes[0], boxes[1]), 10);
    EXPECT_EQ(GapBetween(boxes[1], boxes[2]), 10);
    // Box 3 sits in another row panel than box 0, so both are mapped to the panel before their x
    // is compared.
    EXPECT_EQ(boxes[3]->mapTo(&p, QPoint()).x(), boxes[0]->mapTo(&p, QPoint()).x()) << "a row starts without spacing";

    // No columns at all: one row in which every box after the first keeps the spacing.
    TOptionsPanel row;
    row.SetColumns(0);
    row.FixedControlWidth = 1;
    row.SetOptions("", "a;b;c", "");
    LayOut(row, 600);
    const auto r = Boxes(&row);
    EXPECT_EQ(r[0]->x(), 0);
    EXPECT_EQ(GapBetween(r[0], r[1]), 10);
    EXPECT_EQ(GapBetween(r[1], r[2]), 10);
}

TEST(OptionsPanel, OtherFixedWidthsAreTheBoxesMinimum) {
    TOptionsPanel p;
    p.SetColumns(2);
    // Neither 0 nor 1, so it is taken as pixels: each box gets 120 as its minimum, and the panel's
    // 500 are not shared out.
    p.FixedControlWidth = 120;
    p.SetOptions("", "a;b;c", "");
    LayOut(p, 500);
    for (QCheckBox* b : Boxes(&p)) EXPECT_EQ(b->minimumWidth(), 120);
}

TEST(OptionsPanel, ARefillFromABoxHandlerIsSafe) {
    TOptionsPanel p;
    p.SetOptions("", "a;b", "");
    int fills = 0;
    p.OnChange = [&](TOptionsPanel* sender) {
        // Refills while the clicked box is still handling its click, so that box must not be
        // destroyed on the spot. The counter limits this to the first call; it ends at 1, which
        // shows that filling with "y" checked raises no OnChange.
        if (fills++ == 0) sender->SetOptions("y", "x;y;z", "");
    };
    Boxes(&p)[0]->click();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(Boxes(&p).size(), 3u);
    EXPECT_EQ(p.findChildren<QCheckBox*>().size(), 3) << "the old boxes left the panel";
    EXPECT_EQ(Value(p), "y");
    // No event loop runs in this test, so deletions that were put off are carried out here by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(OptionsPanel, PopupSelectsAndDeselectsAll) {
    TOptionsPanel p;
    p.SetOptions("a,b", "a;b;c", "");
    p.SetPopupCaptions("x", "y");  // no items yet: nothing happens
    p.SetShowPopUpMenuSelectAll(true);
    QMenu* menu = p.PopupMenu();
    ASSERT_NE(menu, nullptr);
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Select All");
    EXPECT_EQ(items[0]->property("Tag").toInt(), 1);
    EXPECT_EQ(items[1]->text(), "Deselect All");
    EXPECT_EQ(items[1]->property("Tag").toInt(), 2);

    struct Step {
        const char* name;
        std::function<void()> act;
        bool selectEnabled, deselectEnabled;
    };
    // Each step builds on the state the one before it left. Two of three boxes checked enables
    // both items; with all checked there is nothing left to select, and with none checked nothing
    // to deselect.
    const std::vector<Step> steps = {
        {"some checked", [] {}, true, true},
        {"select all", [&] { items[0]->trigger(); }, false, true},
        {"deselect all", [&] { items[1]->trigger(); }, true, false},
    };
    for (const Step& s : steps) {
        s.act();
        // The items are enabled or disabled when the menu is about to show. Sending the signal by
        // hand triggers that without opening the menu.
        emit menu->aboutToShow();
        EXPECT_EQ(items[0]->isEnabled(), s.selectEnabled) << s.name;
        EXPECT_EQ(items[1]->isEnabled(), s.deselectEnabled) << s.name;
    }
    // Now that the items exist they are renamed in place, so the pointers fetched earlier stay
    // valid.
    p.SetPopupCaptions("Alle aktivieren", "Alle deaktivieren");
    EXPECT_EQ(items[0]->text(), "Alle aktivieren");
    EXPECT_EQ(items[1]->text(), "Alle deaktivieren");
    p.SetShowPopUpMenuSelectAll(false);
    // Switched off, the panel answers no menu but keeps the object, which is handed out again when
    // switched on.
    EXPECT_EQ(p.PopupMenu(), nullptr);
    p.SetShowPopUpMenuSelectAll(true);
    EXPECT_EQ(p.PopupMenu(), menu) << "the menu is made once";
}

}  // namespace
