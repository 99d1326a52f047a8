// The virtual list view changed by the user: check marks by mouse, the selection event,
// Ctrl shortcuts and rearranging rows by dropping them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "VirtualListView.h"

namespace {

// Six items with IDs 0..5 ("r0" …), check boxes, multi-select, shown.
struct ListFixture {
    // ID, index in the store and unfiltered row are equal at the start, so a list of IDs shows
    // directly where each item went.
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
    // The x value is passed through unchanged, since the check mark test depends on exact pixels;
    // only y comes from the row.
    QPoint RowPoint(int row, int x) {
        const QRect r = V.visualRect(V.ListModel()->index(row, 0));
        return {x, r.center().y()};
    }
    // Mouse events go to the viewport, which receives them in a Qt item view. On release the set
    // of held buttons is empty, as with a real mouse.
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, p, V.viewport()->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(V.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, V.viewport()->mapToGlobal(p), b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(V.viewport(), &release);
    }
    // Keys go to the view itself, unlike the mouse events.
    void Key(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&V, &e);
    }
};

}  // namespace

TEST(VirtualListViewUser, DroppingSelectedRows) {
    // A block moved down lands after the target row and one moved up lands before it: rows 0 and 1
    // dropped on 4 give 2, 3, 4, 0, 1, 5, while row 4 dropped on 1 gives 0, 4, 1, 2, 3, 5. Target
    // -1 is a point below the last row and appends the block.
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
        // Row numbers mean other items after the move, so the selection is cleared.
        EXPECT_EQ(f.V.SelectedRowCount(), 0);
        // Both events come once for each accepted drop, even for the last case, where row 2 is
        // dropped on itself and the order stays the same.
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
    // The check mark reacts to x from 0 to 17, and 18 is the first pixel outside. Either mouse
    // button works. With CheckboxViaRow a click at 100 counts too, and a disabled item never
    // toggles.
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
            // Written as row, new state, store index and ID, so "2+2/2" means that row 2 was
            // checked and shows item 2 with ID 2.
            events.push_back(std::to_string(row) + (checked ? "+" : "-") + std::to_string(index) + "/" +
                             std::to_string(id));
        };
        f.Click(f.RowPoint(2, c.x), c.button);
        EXPECT_EQ(f.V.ItemStore[2].Checked, c.toggles) << c.x;
        EXPECT_EQ(events, c.toggles ? std::vector<std::string>{"2+2/2"} : std::vector<std::string>{});
    }
    // With a filter hiding the first rows the click toggles the item the row shows.
    ListFixture f;
    // Only item 4 passes the filter, so it is shown in row 0. Using the row as a store index would
    // toggle item 0 instead.
    f.V.Filters.push_back({vlvColCustomStr, 0, "r4", 0, 0, 0});
    f.V.SetFilterOn(true);
    f.Click(f.RowPoint(0, 5));
    EXPECT_FALSE(f.V.ItemStore[0].Checked);
    EXPECT_TRUE(f.V.ItemStore[4].Checked);
    // Without check boxes the same click must leave the mark as it was.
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
        // Deselections are left out, so the log holds only rows that became selected.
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
    // With single selection Ctrl+A must select nothing, not even one row.
    f.V.SetMultiSelect(false);
    f.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.V.SelectedRowCount(), 0);
    // The selection event names the item the row shows, also under a filter.
    f.V.Filters.push_back({vlvColCustomStr, 0, "r3", 0, 0, 0});
    f.V.SetFilterOn(true);
    // Removes the entries that Ctrl+A logged earlier, so that only the filtered row remains to
    // compare.
    selected.clear();
    f.V.SelectRow(0, true);
    EXPECT_EQ(selected, (std::vector<std::string>{"0:3:3"}));
}

#include <QComboBox>
#include <QLineEdit>

namespace {

// Three columns: text (editable), integer (editable), integer with options A, B, C.
struct EditFixture {
    // The handlers below capture this fixture by pointer, so it must stay where it was built and
    // must not be copied.
    TVirtualListView V;
    std::vector<std::string> log;
    explicit EditFixture(TVirtualListViewEditType optEdit = vlvEditDropDownList) {
        V.resize(400, 300);
        V.AddColumn(vlvColCustomStr, 0, "Name", 120, 0, taLeftJustify, vlvEditText);
        V.AddColumn(vlvColCustomInt, 0, "Num", 80, 0, taRightJustify, vlvEditText);
        V.AddColumn(vlvColCustomInt, 1, "Opt", 80, 0, taLeftJustify, optEdit, vlvFormatShowOption, {"A", "B", "C"});
        // Item i holds the name "n" plus i, the number 10 * i and option value 0, which is shown
        // as A.
        for (int i = 0; i < 4; ++i) V.AddItem(i, false, {"n" + std::to_string(i)}, {10 * i, 0});
        V.OnCellChange = [this](auto, const TVirtualListViewCellInfo&, int32_t idx, int32_t, const std::string& o,
                                const std::string& n, bool&) { log.push_back("change " + std::to_string(idx) + " " + o + ">" + n); };
        V.OnCellChangeDone = [this](auto) { log.push_back("done"); };
        V.OnChange = [this](auto) { log.push_back("onchange"); };
        V.show();
        QApplication::processEvents();
    }
    // Takes a visible row and column. The cell info made from them carries the store index as
    // well, which differs from the row under a filter.
    void Begin(int row, int col) {
        TVirtualListViewCellInfo info;
        V.CellInfoOfRow(row, col, info);
        V.BeginEditCell(info);
    }
    // Takes a store index, not a row, and returns the stored value: an option column gives "2",
    // not "C".
    std::string Cell(int item, int col) {
        std::string t;
        V.GetCellText(item, col, t);
        return t;
    }
    // Keys must reach the open editor, which is either a line edit or a combo box. The cast gives
    // both branches one pointer type. If no editor is open, the assertion fails the test but
    // leaves only this helper.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = V.EditorEdit() ? static_cast<QWidget*>(V.EditorEdit()) : V.EditorCombo();
        ASSERT_NE(target, nullptr);
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &e);
    }
};

}  // namespace

TEST(VirtualListViewEditing, InitHandlerPaths) {
    using Log = std::vector<std::string>;
    {  // cancelled: no editor, no event
        EditFixture f;
        // The special value MissingText cancels the edit even though the permission flag is left
        // alone.
        f.V.OnCellChangeInit = [](auto, auto&, int32_t, int32_t, std::string& v, bool&, bool&) { v = MissingText; };
        f.Begin(1, 0);
        EXPECT_FALSE(f.V.Editing());
        EXPECT_TRUE(f.log.empty());
    }
    {  // vetoed
        EditFixture f;
        f.V.OnCellChangeInit = [](auto, auto&, int32_t, int32_t, std::string&, bool& can, bool&) { can = false; };
        f.Begin(1, 0);
        EXPECT_FALSE(f.V.Editing());
    }
    {  // the handler supplies the value
        EditFixture f;
        f.V.OnCellChangeInit = [](auto, auto&, int32_t, int32_t, std::string& v, bool&, bool& show) {
            v = "new";
            // Without an editor the supplied value is stored at once, with the same events as a
            // typed change: first the change with old and new text, then done, then the general
            // change.
            show = false;
        };
        f.Begin(1, 0);
        EXPECT_FALSE(f.V.Editing());
        EXPECT_EQ(f.Cell(1, 0), "new");
        EXPECT_EQ(f.log, (Log{"change 1 n1>new", "done", "onchange"}));
    }
    {  // a disabled item opens nothing
        EditFixture f;
        f.V.ItemStore[1].Enabled = false;
        f.Begin(1, 0);
        EXPECT_FALSE(f.V.Editing());
    }
}

TEST(VirtualListViewEditing, CommitPaths) {
    using Log = std::vector<std::string>;
    {
        EditFixture f;
        f.Begin(1, 0);
        ASSERT_TRUE(f.V.Editing());
        ASSERT_NE(f.V.EditorEdit(), nullptr);
        EXPECT_EQ(f.V.EditorEdit()->text(), "n1");
        f.V.CommitEdit();  // unchanged
        // An unchanged text skips the cell change event, but the two closing events are still
        // sent.
        EXPECT_EQ(f.log, (Log{"done", "onchange"}));
        EXPECT_TRUE(f.V.Editing());  // a commit leaves the editor open
        f.log.clear();
        // Escape closes the editor without storing or reporting anything.
        f.Key(Qt::Key_Escape);
        EXPECT_FALSE(f.V.Editing());
        EXPECT_TRUE(f.log.empty());
    }
    {  // not an integer into an integer column
        EditFixture f;
        f.Begin(2, 1);
        f.V.EditorEdit()->setText("12x");
        f.V.CommitEdit();
        EXPECT_EQ(f.Cell(2, 1), "20");
        // The change handler is asked before the text is converted, so it sees "12x". The
        // conversion then fails and the cell keeps 20, while the closing events are sent all the
        // same.
        EXPECT_EQ(f.log, (Log{"change 2 20>12x", "done", "onchange"}));
    }
    {  // drop-down list over A, B, C: C stores 2
        EditFixture f;
        f.Begin(0, 2);
        ASSERT_NE(f.V.EditorCombo(), nullptr);
        EXPECT_FALSE(f.V.EditorCombo()->isEditable());
        EXPECT_EQ(f.V.EditorCombo()->currentText(), "A");
        // The position in the option list is the stored number, so the third option C gives 2.
        f.V.EditorCombo()->setCurrentIndex(2);
        f.V.CommitEdit();
        EXPECT_EQ(f.Cell(0, 2), "2");
    }
    {  // free-text drop-down: a text that is no option stores nothing
        EditFixture f(vlvEditDropDown);
        f.Begin(0, 2);
        ASSERT_NE(f.V.EditorCombo(), nullptr);
        f.V.EditorCombo()->setEditText("Z");
        f.V.CommitEdit();
        EXPECT_EQ(f.Cell(0, 2), "0");
        // Unlike the bad integer above, a text that matches no option does not even reach the
        // change handler.
        EXPECT_EQ(f.log, (Log{"done", "onchange"}));
    }
}

TEST(VirtualListViewEditing, EnterAndTabWalk) {
    EditFixture f;
    f.Begin(2, 0);
    f.V.EditorEdit()->setText("x2");
    // Enter stores the text and opens an editor one row further down, which is why editing goes on
    // in row 3.
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Cell(2, 0), "x2");
    ASSERT_TRUE(f.V.Editing());
    EXPECT_EQ(f.V.EditCellInfo().Row, 3);
    f.Key(Qt::Key_Return);  // last row: commit and close
    EXPECT_FALSE(f.V.Editing());
    // Tab crosses to the next row's first editable cell, Shift+Tab back.
    f.Begin(1, 2);
    // Column 2 is the last one, so Tab moves on to row 2 and starts at column 0 again.
    f.Key(Qt::Key_Tab);
    ASSERT_TRUE(f.V.Editing());
    EXPECT_EQ(f.V.EditCellInfo().Row, 2);
    EXPECT_EQ(f.V.EditCellInfo().VisibleColumn, 0);
    f.Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.V.EditCellInfo().Row, 1);
    EXPECT_EQ(f.V.EditCellInfo().VisibleColumn, 2);
    // Qt normally reports Shift+Tab as Key_Backtab, so this form must step back just like Key_Tab
    // with Shift above.
    f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.V.EditCellInfo().VisibleColumn, 1);
    // Scrolling ends the edit.
    f.V.verticalScrollBar()->setRange(0, 10);
    f.V.verticalScrollBar()->setValue(f.V.verticalScrollBar()->value() == 0 ? 1 : 0);
    EXPECT_FALSE(f.V.Editing());
}

TEST(VirtualListViewEditing, FilteredRowsEditTheShownItem) {
    EditFixture f;
    // Only item 3 passes, so row 0 of the view stands for store index 3 during the edit.
    f.V.Filters.push_back({vlvColCustomStr, 0, "n3", 0, 0, 0});
    f.V.SetFilterOn(true);
    f.Begin(0, 0);
    ASSERT_TRUE(f.V.Editing());
    EXPECT_EQ(f.V.EditorEdit()->text(), "n3");
    f.V.EditorEdit()->setText("m3");
    f.Key(Qt::Key_Return);
    // The new text no longer matches the filter, so the result is read by store index and not by
    // row. Item 0 must be untouched, as it would be hit if the row were taken for the index.
    EXPECT_EQ(f.Cell(3, 0), "m3");
    EXPECT_EQ(f.Cell(0, 0), "n0");
    // The double click opens the cell under the mouse.
    f.V.SetFilterOn(false);
    // With the filter off, row 1 shows item 1 again. The centre of its second cell is the click
    // point, and the event goes to the viewport in the viewport's coordinates.
    const QRect r = f.V.visualRect(f.V.ListModel()->index(1, 1));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, r.center(), f.V.viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.V.viewport(), &dbl);
    ASSERT_TRUE(f.V.Editing());
    EXPECT_EQ(f.V.EditCellInfo().ItemIndex, 1);
    EXPECT_EQ(f.V.EditCellInfo().VisibleColumn, 1);
}
