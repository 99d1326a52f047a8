// The virtual list view changed by the user: check marks by mouse, the selection event,
// Ctrl shortcuts and rearranging rows by dropping them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "VirtualListView.h"

namespace {

// Six items with IDs 0..5 ("r0" …), check boxes, multi-select, shown.
struct ListFixture {
    TVirtualListView V;
    ListFixture() {
        V.resize(300, 300);
        V.AddColumn(vlvColCustomStr, 0, "Name", 150);
        V.SetMultiSelect(true);
        V.SetCheckboxes(true);
        for (int i = 0; i < 6; ++i) V.AddItem(i, false, {"r" + std::to_string(i)}, {});
        V.show();
        QApplication::processEvents();
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (const auto& it : V.ItemStore) ids.push_back(it.ID);
        return ids;
    }
    QPoint RowPoint(int row, int x) {
        const QRect r = V.visualRect(V.ListModel()->index(row, 0));
        return {x, r.center().y()};
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, p, V.viewport()->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(V.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, V.viewport()->mapToGlobal(p), b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(V.viewport(), &release);
    }
    void Key(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&V, &e);
    }
};

}  // namespace

TEST(VirtualListViewUser, DroppingSelectedRows) {
    struct Case { std::vector<int> selected; int target; std::vector<int> expected; } cases[] = {
        {{0, 1}, 4, {2, 3, 4, 0, 1, 5}},
        {{4}, 1, {0, 4, 1, 2, 3, 5}},
        {{1, 3}, -1, {0, 2, 4, 5, 1, 3}},
        {{2}, 2, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        ListFixture f;
        int done = 0, changes = 0;
        f.V.OnRearrangingDone = [&](auto) { ++done; };
        f.V.OnChange = [&](auto) { ++changes; };
        for (int r : c.selected) f.V.SelectRow(r, true);
        const QPoint p = c.target >= 0 ? f.RowPoint(c.target, 40) : QPoint(40, 290);
        f.V.ListDragDrop(&f.V, p.x(), p.y());
        EXPECT_EQ(f.Ids(), c.expected);
        EXPECT_EQ(f.V.SelectedRowCount(), 0);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(changes, 1);
    }
    // A foreign source, rearranging switched off, or a filter on: nothing moves.
    ListFixture f;
    f.V.SelectRow(0, true);
    QObject other;
    f.V.ListDragDrop(&other, 40, f.RowPoint(4, 40).y());
    f.V.SetAllowItemRearranging(false);
    f.V.ListDragDrop(&f.V, 40, f.RowPoint(4, 40).y());
    EXPECT_EQ(f.Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    f.V.SetAllowItemRearranging(true);
    f.V.Filters.push_back({vlvColCustomStr, 0, "r", 0, 3, 0});
    f.V.SetFilterOn(true);
    f.V.SelectRow(0, true);
    f.V.ListDragDrop(&f.V, 40, f.RowPoint(4, 40).y());
    EXPECT_EQ(f.Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(VirtualListViewUser, CheckToggleByMouse) {
    struct Case { int x; bool viaRow; bool enabled; Qt::MouseButton button; bool toggles; } cases[] = {
        {17, false, true, Qt::LeftButton, true},   {18, false, true, Qt::LeftButton, false},
        {0, false, true, Qt::RightButton, true},   {100, true, true, Qt::LeftButton, true},
        {5, false, false, Qt::LeftButton, false},
    };
    for (const auto& c : cases) {
        ListFixture f;
        f.V.CheckboxViaRow = c.viaRow;
        f.V.ItemStore[2].Enabled = c.enabled;
        std::vector<std::string> events;
        f.V.OnCheckItem = [&](auto, int32_t row, bool checked, int32_t index, int32_t id) {
            events.push_back(std::to_string(row) + (checked ? "+" : "-") + std::to_string(index) + "/" +
                             std::to_string(id));
        };
        f.Click(f.RowPoint(2, c.x), c.button);
        EXPECT_EQ(f.V.ItemStore[2].Checked, c.toggles) << c.x;
        EXPECT_EQ(events, c.toggles ? std::vector<std::string>{"2+2/2"} : std::vector<std::string>{});
    }
    // With a filter hiding the first rows the click toggles the item the row shows.
    ListFixture f;
    f.V.Filters.push_back({vlvColCustomStr, 0, "r4", 0, 0, 0});
    f.V.SetFilterOn(true);
    f.Click(f.RowPoint(0, 5));
    EXPECT_FALSE(f.V.ItemStore[0].Checked);
    EXPECT_TRUE(f.V.ItemStore[4].Checked);
    f.V.SetCheckboxes(false);
    f.Click(f.RowPoint(0, 5));
    EXPECT_TRUE(f.V.ItemStore[4].Checked);
}

TEST(VirtualListViewUser, ShortcutsAndSelectionEvent) {
    ListFixture f;
    int copies = 0, pastes = 0;
    std::vector<std::string> selected;
    f.V.OnCopy = [&](auto) { ++copies; };
    f.V.OnPaste = [&](auto) { ++pastes; };
    f.V.OnSelectVirtualListItem = [&](auto, int32_t row, bool sel, int32_t index, int32_t id) {
        if (sel) selected.push_back(std::to_string(row) + ":" + std::to_string(index) + ":" + std::to_string(id));
    };
    f.Key(Qt::Key_C, Qt::ControlModifier);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    f.Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);  // not exactly Ctrl
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pastes, 1);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.V.SelectedRowCount(), 6);
    f.V.ClearSelection();
    f.V.SetMultiSelect(false);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.V.SelectedRowCount(), 0);
    // The selection event names the item the row shows, also under a filter.
    f.V.Filters.push_back({vlvColCustomStr, 0, "r3", 0, 0, 0});
    f.V.SetFilterOn(true);
    selected.clear();
    f.V.SelectRow(0, true);
    EXPECT_EQ(selected, (std::vector<std::string>{"0:3:3"}));
}
