/*
 * Checks the widget layout helpers and the TControlArranger cursor by placing real Qt widgets and
 * comparing the resulting positions, sizes, states and signals with worked numbers. Each test
 * builds its own widgets, so no state passes between tests. No widget is shown: geometry is set
 * and read back directly, but a QApplication must exist before the tests run. Expected widths that
 * depend on a caption are measured with the font given to the code under test, not hard-coded, so
 * they hold on machines with different fonts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <climits>

#include "ZelControlArranger.h"
#include "ZelControlHelpers.h"

namespace {

struct MenuCase {
    std::vector<std::string> items;  // "-" separator, "x!" hidden item
    // One entry for each "-" in items, in the same order; visible items have no entry.
    std::vector<bool> separatorsVisible;
};

}  // namespace

TEST(ControlHelpers, TidyMenuSeparators) {
    // A separator survives only between two visible items, and the first of a run is the one kept.
    // In the first case B is hidden, so nothing visible follows A and all four separators go.
    const MenuCase cases[] = {
        {{"-", "A", "-", "-", "B!", "-"}, {false, false, false, false}},
        {{"A", "-", "B", "-"}, {true, false}},
        {{"A", "-", "-", "B"}, {true, false}},
    };
    for (const auto& c : cases) {
        QMenu menu;
        std::vector<QAction*> seps;
        for (const auto& it : c.items) {
            if (it == "-") {
                seps.push_back(menu.addSeparator());
            } else {
                QAction* a = menu.addAction(QString::fromStdString(it));
                // The "!" stays in the item's text. back() needs a non-empty string, so items must
                // not contain "".
                if (it.back() == '!') a->setVisible(false);
            }
        }
        TidyMenuSeparators(&menu);
        // Stops the test before the loop can index past the shorter vector.
        ASSERT_EQ(seps.size(), c.separatorsVisible.size());
        for (size_t i = 0; i < seps.size(); ++i) EXPECT_EQ(seps[i]->isVisible(), c.separatorsVisible[i]) << i;
    }
}

TEST(ControlHelpers, MeasuringAndAligning) {
    // Declared before its children so that it is destroyed after them; otherwise it would try to
    // delete widgets that live on the stack.
    QWidget parent;
    QLabel label(&parent);
    QLineEdit edit(&parent);
    label.setGeometry(0, 10, 50, 15);
    edit.setGeometry(60, 10, 80, 23);
    EXPECT_EQ(MaxControlHeight(&label, nullptr, &edit), 23);
    EXPECT_EQ(MaxControlHeight(), 0);
    // With no controls the minimum is INT_MAX, so a caller must not use it as a coordinate
    // unchecked.
    EXPECT_EQ(MinTopOfControls({}), INT_MAX);
    EXPECT_EQ(MaxHeightOfControls({nullptr}), 0);
    CentreControlsVertically({&label, &edit, nullptr});
    // The tallest control, edit, sets the band: 10 + (23 - 15) / 2 = 14, while edit itself stays
    // put.
    EXPECT_EQ(label.y(), 14);
    EXPECT_EQ(edit.y(), 10);
    CentreControlsVertically({});  // nothing to do, nothing breaks
}

TEST(ControlHelpers, StackSkipsHiddenControls) {
    QWidget parent;
    QLabel a(&parent), b(&parent), c(&parent);
    a.setGeometry(0, 50, 10, 20);
    b.setGeometry(0, 50, 10, 30);
    c.setGeometry(0, 50, 10, 40);
    // The parent is never shown, so isVisible() is false for all three labels; only the explicit
    // hide() sets b apart.
    b.hide();
    StackControlsVertically(&a, &b, &c);
    EXPECT_EQ(a.y(), 0);
    EXPECT_EQ(b.y(), 50);
    // Stacking starts at 0, not at the old top of 50, and c follows a's height of 20 directly. The
    // hidden b takes no room and keeps its place.
    EXPECT_EQ(c.y(), 20);
}

TEST(ControlHelpers, WidthFromCaption) {
    QWidget parent;
    QFontMetrics fm(parent.font());
    QCheckBox check("A caption of some length", &parent);
    check.resize(33, 20);
    int w = fm.horizontalAdvance(check.text());
    // The result is the caption width plus 25, with the third argument as a lower limit.
    EXPECT_EQ(SetWidthFromCaption(&check, fm, 10, 13), std::max(w + 25, 10));
    EXPECT_EQ(check.width(), 33);  // a check box is never resized
    EXPECT_EQ(SetWidthFromCaption(&check, fm, 5000, 13), 5000);
    QPushButton ok("OK", &parent);
    // Assumes "OK" plus 26 is narrower than 75 in this font, so the minimum wins. Unlike the check
    // box, the button is also resized.
    EXPECT_EQ(SetWidthFromCaption(&ok, fm, 75, 13), 75);
    EXPECT_EQ(ok.width(), 75);
    QPushButton longer("A rather long button caption", &parent);
    int lw = fm.horizontalAdvance(longer.text());
    EXPECT_EQ(SetWidthFromCaption(&longer, fm, 75, 13), lw + 26);
    EXPECT_EQ(longer.width(), lw + 26);
}

TEST(ControlHelpers, SetCheckedSilentlyFiresNothing) {
    QCheckBox check;
    QRadioButton radio;
    int fired = 0;
    QObject::connect(&check, &QCheckBox::toggled, [&] { ++fired; });
    QObject::connect(&check, &QCheckBox::stateChanged, [&] { ++fired; });
    QObject::connect(&radio, &QRadioButton::toggled, [&] { ++fired; });
    SetCheckedSilently(&check, true);
    SetCheckedSilently(&radio, true);
    EXPECT_TRUE(check.isChecked());
    EXPECT_TRUE(radio.isChecked());
    EXPECT_EQ(fired, 0);
    check.setChecked(false);  // handlers are attached again afterwards
    EXPECT_GT(fired, 0);
}

TEST(ControlHelpers, MonospaceFontFollowsReferenceHeight) {
    QLabel ref("x");
    std::string name = "stale";
    int size = 0;
    GetMonospaceFont(&ref, name, size);
    // With this result a size of 12 is expected and the remaining checks do not apply.
    if (name == NulText()) {
        EXPECT_EQ(size, 12);
        return;
    }
    // A std::string can carry embedded NULs, which would also make the family comparison below
    // fail.
    EXPECT_EQ(name.find('\0'), std::string::npos);
    QFont f(QString::fromStdString(name));
    f.setPointSize(size);
    EXPECT_GE(QFontMetrics(f).height(), QFontMetrics(ref.font()).height());
    QLineEdit e1, e2;
    ApplyMonospaceFont(&ref, &e1, nullptr, &e2);
    EXPECT_EQ(e1.font().family().toStdString(), name);
    EXPECT_EQ(e2.font().pointSize(), size);
}

TEST(ControlHelpers, CheckBoxImagesUncheckedThenChecked) {
    std::vector<QImage> images;
    FillCheckBoxImageList(images);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].size(), images[1].size());
    EXPECT_FALSE(images[0].isNull());
    EXPECT_NE(images[0], images[1]);
    // The check mark is ink in the middle of the box: only the second image has it.
    auto inkInMiddle = [](const QImage& I) {
        // Scans only the middle half in each direction, so the box's border is left out; a 16
        // pixel image is read from 4 to 11. A grey value below 160 counts as ink.
        int n = 0;
        for (int y = I.height() / 4; y < I.height() * 3 / 4; ++y)
            for (int x = I.width() / 4; x < I.width() * 3 / 4; ++x)
                if (qGray(I.pixel(x, y)) < 160) ++n;
        return n;
    };
    EXPECT_EQ(inkInMiddle(images[0]), 0);
    EXPECT_GT(inkInMiddle(images[1]), 0);
}

// The worked numbers of the layout aid.
TEST(ControlArranger, CursorPlacement) {
    QWidget parent;
    QLabel a(&parent), b(&parent);
    a.resize(100, 21);
    b.resize(100, 25);
    {
        TControlArranger ca;
        ca.AddBelow(&a);
        ca.AddBelow(&b);
        EXPECT_EQ(a.pos(), QPoint(0, 0));
        // a's height of 21 plus the standard spacing of 7.
        EXPECT_EQ(b.pos(), QPoint(0, 28));
    }
    {
        TControlArranger ca;
        ca.AddBelow(&a);
        ca.AddGap();
        ca.AddBelow(&b);
        // The gap adds 18 to the 28 above. It moves CurrentTop, and LastHeight is still added on
        // the next placement: 18 + 21 + 7 = 46.
        EXPECT_EQ(b.y(), 46);
        ca.AddHalfGap();
        // CurrentTop is the top of the last control, 46, plus half a gap of 9; the third of a gap
        // below adds 6.
        EXPECT_EQ(ca.CurrentTop, 55);
        ca.AddThirdGap();
        EXPECT_EQ(ca.CurrentTop, 61);
        EXPECT_EQ(ca.NextTop(), 61 + 25 + 7);
    }
}

TEST(ControlArranger, RowsCentreAndAdvance) {
    QWidget parent;
    QLineEdit edit(&parent);
    QLabel label(&parent);
    QLabel wide(&parent), narrow(&parent), beside(&parent), below(&parent);
    edit.resize(80, 23);
    label.resize(40, 15);
    TControlArranger ca;
    ca.AddRow(&edit, &label);
    // Centred in the row's tallest height: (23 - 15) / 2 = 4.
    EXPECT_EQ(label.y() - edit.y(), 4);
    EXPECT_EQ(ca.LastHeight, 23);
    // The whole row counts as one block, including the spacing inside it, so a later AddBeside
    // clears all of it.
    EXPECT_EQ(ca.LastWidth, 80 + 7 + 40);

    wide.resize(100, 20);
    narrow.resize(50, 20);
    beside.resize(10, 20);
    below.resize(10, 20);
    TControlArranger cb;
    cb.SetStart(10, 0);
    cb.ReturnToStart();
    cb.AddRow(&wide, &narrow);
    cb.AddBeside(&beside);
    // 10 + 100 + 7 + 50 + 7 = 174.
    EXPECT_EQ(beside.x(), 174);
    // Resets only the left edge; the top is kept, so the next control lands below the row at 20 +
    // 7 = 27.
    cb.ReturnToStartLeft();
    cb.AddBelow(&below);
    EXPECT_EQ(below.pos(), QPoint(10, 27));
}

TEST(ControlArranger, ButtonsSizedAndLinedUp) {
    QWidget parent;
    QPushButton ok("OK", &parent), longer("A considerably longer caption here", &parent);
    TControlArranger ca;
    // Must be the arranger's own font, or the expected caption width would not match.
    QFontMetrics fm(ca.MeasuringFont);
    ok.move(20, 5);
    ca.LineUpButtons(&ok, nullptr, &longer);
    EXPECT_EQ(ok.width(), 75);
    EXPECT_EQ(longer.width(), fm.horizontalAdvance(longer.text()) + 26);
    EXPECT_EQ(ok.x(), 20);
    // The first button anchors the line, and the null entry adds no extra spacing.
    EXPECT_EQ(longer.x(), 20 + 75 + 7);
    EXPECT_EQ(ca.LastWidth, 0);  // the cursor is not touched

    parent.resize(300, 200);
    QLineEdit e(&parent);
    ca.CurrentLeft = 12;
    // With true, CurrentLeft serves as the margin on both sides, 300 - 2 * 12 = 276; with false it
    // is ignored and the full width is used.
    ca.StretchToParentWidth(&e, true);
    EXPECT_EQ(e.x(), 12);
    EXPECT_EQ(e.width(), 300 - 24);
    ca.StretchToParentWidth(&e, false);
    EXPECT_EQ(e.x(), 0);
    EXPECT_EQ(e.width(), 300);
}
