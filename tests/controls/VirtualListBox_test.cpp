/*
 * Checks a list box that shows the entries of its own item store, and in which the user can
 * reorder and delete entries. Orders come in two forms: ApplyItemOrder takes positions in the
 * store, while SetItemOrder and GetItemOrder work with entry IDs. The tests give entries IDs from
 * 10 up, so that the two cannot be confused. Drops and key presses are sent directly to the
 * control, and the result is read back as a list of IDs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include "VirtualListBox.h"

namespace {

// Entries with IDs 10 to 14 (texts "e10" …), multi-select, 20-pixel rows.
struct Box {
    TVirtualListBox b;
    explicit Box(int n = 5) {
        b.SetMultiSelect(true);
        b.SetItemHeight(20);
        b.resize(200, 200);
        for (int i = 0; i < n; ++i) b.AddItem("e" + std::to_string(10 + i), 10 + i, "s" + std::to_string(i), true, i);
        // The rows need a finished layout before visualRect can give the positions that the drop
        // and drawing tests use.
        b.show();
        QApplication::processEvents();
    }
    TIntArray Order() {
        TIntArray o;
        b.GetItemOrder(o);
        return o;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&b, &e);
    }
};

}  // namespace

TEST(VirtualListBox, DropBuildsTheOrder) {
    // The selected entries 11 and 13 keep their relative order and land before the target row.
    // Target -1 stands for a point at y = 150, below the five rows that end at 100, and appends
    // them.
    struct Case { int targetRow; TIntArray expected; } cases[] = {
        {0, {11, 13, 10, 12, 14}}, {-1, {10, 12, 14, 11, 13}}, {4, {10, 12, 11, 13, 14}}};
    for (const auto& c : cases) {
        Box x;
        int done = 0;
        x.b.OnRearrangingDone = [&](QObject*) { ++done; };
        x.b.SetSelected(1, true);
        x.b.SetSelected(3, true);
        const QRect r = c.targetRow >= 0 ? x.b.visualRect(x.b.model()->index(c.targetRow, 0)) : QRect(5, 150, 1, 1);
        x.b.ListDragDrop(&x.b, r.center().x(), r.center().y());
        EXPECT_EQ(x.Order(), c.expected);
        EXPECT_EQ(done, 1);
    }
}

TEST(VirtualListBox, DropRefusedOrVetoed) {
    Box x;
    // With row 1 selected, a drop at y = 5 falls on row 0 and would give 11, 10, 12, 13, 14 if it
    // were accepted.
    x.b.SetSelected(1, true);
    QObject other;
    x.b.ListDragDrop(&other, 5, 5);  // not from the control itself
    EXPECT_EQ(x.Order(), (TIntArray{10, 11, 12, 13, 14}));
    x.b.OnRearrangingInit = [](TVirtualListBox*, TIntArray&, bool& can) { can = false; };
    x.b.ListDragDrop(&x.b, 5, 5);
    EXPECT_EQ(x.Order(), (TIntArray{10, 11, 12, 13, 14}));
    // A handler that duplicates an entry: nothing is lost or doubled.
    int done = 0;
    x.b.OnRearrangingDone = [&](QObject*) { ++done; };
    // The handler may edit the proposed order, so the result is checked before use. A repeated
    // entry means another is missing; the whole drop is refused and no done event follows.
    x.b.OnRearrangingInit = [](TVirtualListBox*, TIntArray& order, bool&) { order[0] = order[1]; };
    x.b.ListDragDrop(&x.b, 5, 5);
    EXPECT_EQ(x.Order(), (TIntArray{10, 11, 12, 13, 14}));
    EXPECT_EQ(done, 0);
    // Five entries need each position from 0 to 4 exactly once: 5 is out of range, and four
    // positions are too few.
    EXPECT_FALSE(x.b.ApplyItemOrder({0, 1, 2, 3, 5}));
    EXPECT_FALSE(x.b.ApplyItemOrder({0, 1, 2, 3}));
    EXPECT_TRUE(x.b.ApplyItemOrder({4, 3, 2, 1, 0}));
    EXPECT_EQ(x.Order(), (TIntArray{14, 13, 12, 11, 10}));
}

TEST(VirtualListBox, SetItemOrderTable) {
    // The store holds 10, 11 and 12. An unknown ID is dropped if all three are still named, and a
    // shorter list is completed with the missing entries in their current order. On success the
    // array is rewritten to the applied order; on refusal both it and the store stay unchanged.
    struct Case { TIntArray ids; bool result; TIntArray order, idsAfter; } cases[] = {
        {{12, 99, 10, 11}, true, {12, 10, 11}, {12, 10, 11}},
        {{12, 99, 10}, false, {10, 11, 12}, {12, 99, 10}},
        {{12, 10}, true, {12, 10, 11}, {12, 10, 11}},
        {{10, 10, 11}, false, {10, 11, 12}, {10, 10, 11}},
        {{}, true, {10, 11, 12}, {10, 11, 12}},
    };
    for (auto c : cases) {
        Box x(3);
        EXPECT_EQ(x.b.SetItemOrder(c.ids), c.result);
        EXPECT_EQ(x.Order(), c.order);
        EXPECT_EQ(c.ids, c.idsAfter);
    }
    // Duplicate IDs in the store: each maps to its first entry, so the second cannot be reached.
    Box d(0);
    d.b.AddItem("a", 1, "", true, 0);
    d.b.AddItem("b", 1, "", true, 0);
    TIntArray ids{1, 1};
    // Both IDs resolve to entry 0, which would use it twice and lose entry 1.
    EXPECT_FALSE(d.b.SetItemOrder(ids));
    EXPECT_EQ(d.b.IndexOfIntID(1), 0);
    EXPECT_EQ(d.b.IndexOfIntID(7), -1);
}

TEST(VirtualListBox, DeletingKeysAndHeight) {
    {
        Box x;
        int done = 0;
        x.b.OnDeletionDone = [&](QObject*) { ++done; };
        x.Key(Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(x.b.Selected(i));
        x.Key(Qt::Key_Delete);
        EXPECT_TRUE(x.b.ItemStore.empty());
        EXPECT_EQ(x.b.model()->rowCount(), 0);
        // The done event comes once for the whole deletion, not once for each entry.
        EXPECT_EQ(done, 1);
    }
    {
        Box x;
        std::vector<std::string> asked;
        x.b.OnDeleteItem = [&](TVirtualListBox*, int32_t i, int32_t id, const std::string& s, bool& can) {
            asked.push_back(std::to_string(i) + ":" + std::to_string(id) + ":" + s);
            can = id != 13;
        };
        for (int i : {1, 3, 4}) x.b.SetSelected(i, true);
        x.Key(Qt::Key_Delete);
        // The handler sees the indexes from before the deletion: entry 4 is still reported as 4
        // although entry 1 goes too. Refusing ID 13 keeps that entry and does not stop the others.
        EXPECT_EQ(asked, (std::vector<std::string>{"1:11:s1", "3:13:s3", "4:14:s4"}));
        EXPECT_EQ(x.Order(), (TIntArray{10, 12, 13}));
        EXPECT_EQ(x.b.model()->rowCount(), 3);
        x.b.AllowDelKey = false;
        x.b.SetSelected(0, true);
        x.Key(Qt::Key_Delete);
        EXPECT_EQ(x.Order(), (TIntArray{10, 12, 13}));
    }
    {
        Box x(4);
        // Height 0 means that the row height follows the font. The hint is five rows high for the
        // four entries, so 5 * 20 = 100 with a fixed height.
        x.b.SetItemHeight(0);
        EXPECT_EQ(x.b.sizeHint().height(), 5 * QFontMetrics(x.b.font()).height());
        x.b.SetItemHeight(20);
        EXPECT_EQ(x.b.sizeHint().height(), 100);
    }
}

TEST(VirtualListBox, DrawsTextColoursAndSide) {
    Box x(2);
    x.b.ItemStore[1].Enabled = false;
    x.b.ColorFontEnabled = 0x0000FF;   // red (0x00BBGGRR)
    x.b.ColorFontDisabled = 0xFF0000;  // blue
    // Counts exact colour matches only, so blended pixels at the edges of letters are left out.
    auto count = [](const QImage& img, QRect r, QColor c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int xx = r.left(); xx <= r.right(); ++xx) n += QColor(img.pixel(xx, y)) == c;
        return n;
    };
    // Grabs the viewport rather than the whole control, because visualRect gives viewport
    // coordinates.
    QImage img = x.b.viewport()->grab().toImage();
    const QRect r0 = x.b.visualRect(x.b.model()->index(0, 0)), r1 = x.b.visualRect(x.b.model()->index(1, 0));
    EXPECT_GT(count(img, r0, Qt::red), 0);
    EXPECT_EQ(count(img, r0, Qt::blue), 0);
    EXPECT_GT(count(img, r1, Qt::blue), 0);
    // Right-to-left: the text moves to the right half.
    x.b.SetRightToLeft(true);
    QApplication::processEvents();
    img = x.b.viewport()->grab().toImage();
    const QRect rr = x.b.visualRect(x.b.model()->index(0, 0));
    const QRect leftHalf(rr.left(), rr.top(), rr.width() / 2, rr.height());
    const QRect rightHalf(rr.left() + rr.width() / 2, rr.top(), rr.width() / 2, rr.height());
    // Row 0 is still drawn in red, but no red pixel may remain in its left half.
    EXPECT_EQ(count(img, leftHalf, Qt::red), 0);
    EXPECT_GT(count(img, rightHalf, Qt::red), 0);
}
