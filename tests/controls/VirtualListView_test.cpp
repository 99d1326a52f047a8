// The virtual list view's core without a window: store, columns, formats, filters,
// sorting and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Judges.h"
#include "NumberFormatScope.h"
#include "VirtualListViewCore.h"
#include "ZelNumbers.h"

namespace {

// A list with the text cells 0 and 1 and the integer cell 0, shown in that order.
class VirtualListCore : public ::testing::Test {
protected:
    // AddColumn's second argument is the cell index within its own kind, so text cells 0 and 1 and
    // integer cell 0 exist from here on, and new items get room for them.
    void SetUp() override {
        L.AddColumn(vlvColCustomStr, 0, "Name", 100);
        L.AddColumn(vlvColCustomStr, 1, "Note", 100);
        L.AddColumn(vlvColCustomInt, 0, "Count", 50, 0, taRightJustify);
    }
    // The note comes last because of its default, but it goes into text cell 1, next to the name.
    // With the fixture's three columns both arrays fit exactly; in tests that add columns they are
    // shorter, and the extra cells stay empty or 0.
    void Add(int32_t AID, const std::string& AName, int32_t ACount, const std::string& ANote = "") {
        L.AddItem(AID, false, {AName, ANote}, {ACount});
    }
    // Reads the store itself, so hidden items are included while a filter is on, unlike
    // ShownIDs(), which walks the rows.
    std::vector<int32_t> IDs() const {
        std::vector<int32_t> ids;
        for (const auto& item : L.ItemStore) ids.push_back(item.ID);
        return ids;
    }
    // IDs of the items the rows show, in row order.
    std::vector<int32_t> ShownIDs() const {
        std::vector<int32_t> ids;
        for (int32_t r = 0; r < L.RowCount(); ++r) {
            const int32_t s = L.StoreIndexOfListItem(r);
            // A row without an item is recorded as -999, an ID these tests do not use, so it shows
            // up as a mismatch instead of indexing the store with a negative number.
            ids.push_back(s < 0 ? -999 : L.ItemStore[s].ID);
        }
        return ids;
    }
    TVirtualListViewCore L;
};

using Ids = std::vector<int32_t>;

// ---------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------

TEST_F(VirtualListCore, CellCountRulesOfTheAddingVariants) {
    // The integers are held as 64-bit values for both variants and narrowed in the loop for the
    // 32-bit one, so a row for that variant must keep to the int32_t range.
    struct Case {
        const char* what;
        TStrArray str;
        TInt64Array ints;
        bool int64Variant;
        TStrArray expectStr;
        TInt64Array expectInt;
    };
    // AddItem stores an array whole or not at all: three texts for two cells leave both empty,
    // while the integers are judged on their own and still arrive. AddItemInt64 copies as many
    // values as there are cells, so the same three texts give a and b.
    const Case cases[] = {
        {"fitting arrays", {"a", "b"}, {7}, false, {"a", "b"}, {7}},
        {"shorter arrays fill the first cells", {"a"}, {}, false, {"a", ""}, {0}},
        {"too many texts: none stored", {"a", "b", "c"}, {7}, false, {"", ""}, {7}},
        {"too many integers: none stored", {"a", "b"}, {1, 2}, false, {"a", "b"}, {0}},
        {"64-bit variant copies what fits", {"a", "b", "c"}, {1, 2}, true, {"a", "b"}, {1}},
        {"64-bit variant keeps wide values", {}, {int64_t(1) << 40}, true, {"", ""}, {int64_t(1) << 40}},
    };
    for (const Case& c : cases) {
        L.ClearItemsSilently();
        if (c.int64Variant) {
            // The two variants take their arrays in opposite order: integers first here, texts
            // first in AddItem.
            L.AddItemInt64(1, false, c.ints, c.str);
        } else {
            TIntArray ints;
            for (int64_t v : c.ints) ints.push_back(static_cast<int32_t>(v));
            L.AddItem(1, false, c.str, ints);
        }
        ASSERT_EQ(L.ItemCount(), 1) << c.what;
        EXPECT_EQ(L.ItemStore[0].StrCells, c.expectStr) << c.what;
        EXPECT_EQ(L.ItemStore[0].IntCells, c.expectInt) << c.what;
    }
    // Negative 32-bit values are sign-extended.
    L.ClearItemsSilently();
    L.AddItem(1, false, {}, {-5});
    EXPECT_EQ(L.ItemStore[0].IntCells[0], -5);
}

TEST_F(VirtualListCore, AddingAtTheTopAndEvents) {
    int adding = 0, changes = 0;
    TIntArray lastAdded;
    int32_t tagSeen = -1;
    // The handler receives store indices. Reading the item's Tag inside it shows that the tag is
    // set before the event is raised.
    L.OnAddingDone = [&](TVirtualListViewCore* Sender, const TIntArray& AItems) {
        ++adding;
        lastAdded = AItems;
        tagSeen = Sender->ItemStore[AItems[0]].Tag;
    };
    L.OnChange = [&](TVirtualListViewCore*) { ++changes; };
    Add(1, "first", 11, "x");
    // true adds at the top: the result is index 0, and the earlier item moves to index 1 with its
    // cells.
    EXPECT_EQ(L.AddItem(2, true, {}, {}), 0);
    EXPECT_EQ(L.ItemStore[0].ID, 2);
    EXPECT_EQ(L.ItemStore[0].StrCells, (TStrArray{"", ""}));
    EXPECT_EQ(L.ItemStore[0].IntCells, (TInt64Array{0}));
    EXPECT_EQ(L.ItemStore[1].StrCells, (TStrArray{"first", "x"}));
    EXPECT_EQ(L.ItemStore[1].IntCells, (TInt64Array{11}));
    EXPECT_EQ(lastAdded, (TIntArray{0}));
    EXPECT_EQ(L.RowCount(), 2);
    adding = changes = 0;
    EXPECT_EQ(L.AddItemWithTag(3, 77, {"t"}, {}, false), 2);
    EXPECT_EQ(adding, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tagSeen, 77);
    // Batch mode: no events, one refresh at the end.
    adding = changes = 0;
    L.BeginUpdate();
    for (int i = 0; i < 5; ++i) Add(10 + i, "b", i);
    L.AddItemWithTag(20, 1, {}, {}, true);
    EXPECT_EQ(adding, 0);
    EXPECT_EQ(changes, 0);
    // The rows still show the three items from before the batch although the store holds nine, 3 +
    // 5 + 1. EndUpdate() brings the row count up to date.
    EXPECT_EQ(L.RowCount(), 3);
    L.EndUpdate();
    EXPECT_EQ(L.RowCount(), 9);
    EXPECT_FALSE(L.Updating());
}

TEST_F(VirtualListCore, AddCheckedItemWritesOnlyExistingCells) {
    L.AddColumn(vlvColCustomStr, 4, "Far", 10);  // text cells 0..4
    int events = 0;
    L.OnAddingDone = [&](TVirtualListViewCore*, const TIntArray&) { ++events; };
    // MissingText skips one cell without stopping the texts after it: d and e still reach cells 3
    // and 4. The list has five text cells, so the sixth text has nowhere to go.
    L.AddCheckedItem(true, 5, "a", "b", MissingText, "d", "e", "f");
    L.AddCheckedItem(false, 6, "a", MissingText, "c", MissingText, "e", "f");
    EXPECT_EQ(events, 0);
    EXPECT_EQ(L.ItemStore[0].StrCells, (TStrArray{"a", "b", "", "d", "e"}));  // "f" has no cell
    EXPECT_TRUE(L.ItemStore[0].Checked);
    EXPECT_EQ(L.ItemStore[1].StrCells, (TStrArray{"a", "", "c", "", ""}));  // S5/S6 need S4
    EXPECT_EQ(L.RowCount(), 2);
}

TEST_F(VirtualListCore, IDsReplacingAndSetItemByID) {
    EXPECT_EQ(L.NextFreeID(4), 4);  // empty store
    Add(3, "a", 0);
    Add(5, "b", 0);
    // The result is the larger of the argument and the highest ID plus one: with 3 and 5 stored, 4
    // gives 6 and 9 gives 9. A gap such as 4 is not reused.
    EXPECT_EQ(L.NextFreeID(4), 6);
    EXPECT_EQ(L.NextFreeID(9), 9);
    L.ClearItemsSilently();
    Add(1, "a", 0);
    Add(2, "b", 0);
    EXPECT_EQ(L.NextFreeID(4), 4);
    // INT32_MAX plus one would overflow, so the answer stays at the ceiling even though that ID is
    // already taken.
    Add(INT32_MAX, "max", 0);
    EXPECT_EQ(L.NextFreeID(0), INT32_MAX);  // never wraps

    int replaced = -1;
    L.OnReplacingDone = [&](TVirtualListViewCore*, int32_t AIndex) { replaced = AIndex; };
    // The result is the store index of the replaced item, the same index the event reports. The
    // second argument says whether an unknown ID is added: with false, 42 gives -1; with true, it
    // is appended at index 3.
    EXPECT_EQ(L.SetItemByID(2, false, {"B"}, {-3}), 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(L.ItemStore[1].StrCells, (TStrArray{"B", ""}));
    EXPECT_EQ(L.ItemStore[1].IntCells, (TInt64Array{-3}));
    EXPECT_EQ(L.SetItemByID(42, false, {"x"}, {}), -1);
    EXPECT_EQ(L.SetItemByID(42, true, {"x"}, {}), 3);
    EXPECT_EQ(L.IndexOfID(42), 3);
    // The store holds four items, so 4 is the first index past the end; it is refused like -1.
    EXPECT_FALSE(L.ReplaceItem(4, {"x"}, {}));
    EXPECT_FALSE(L.ReplaceItem(-1, {"x"}, {}));
}

TEST_F(VirtualListCore, SharedColumnRecordAndCellInput) {
    Add(1, "a", 5);
    // A second header column on the same cell shares the record.
    EXPECT_EQ(L.AddColumn(vlvColCustomInt, 0, "Again", 70, 9, taCenter, vlvEditText, vlvFormatLeadingZeros3), 3);
    EXPECT_EQ(L.ColumnInfos().size(), 3u);
    // Header columns 2 and 3 both point at record 2. A header index must therefore be mapped
    // through VisibleColumns() before it is used on ColumnInfos().
    EXPECT_EQ(L.VisibleColumns(), (TIntArray{0, 1, 2, 2}));
    EXPECT_EQ(L.ColumnInfos()[2].Caption, "Again");
    EXPECT_EQ(L.ColumnInfos()[2].ColumnTag, 9);
    // The header keeps its own copy of caption and width, which goes stale until UpdateColumns().
    // The format is read from the shared record, so both columns show 005 at once.
    EXPECT_EQ(L.HeaderColumns()[2].Caption, "Count");  // until UpdateColumns
    EXPECT_EQ(L.HeaderColumns()[2].Width, 50);
    EXPECT_EQ(L.ShownCellText(0, 2), "005");
    EXPECT_EQ(L.ShownCellText(0, 3), "005");
    L.UpdateColumns(true, true);
    EXPECT_EQ(L.HeaderColumns()[2].Caption, "Again");
    EXPECT_EQ(L.HeaderColumns()[2].Width, 70);
    EXPECT_EQ(L.AddColumn(vlvColNone, 0, "none", 10), -1);

    struct Case {
        int32_t column;
        const char* text;
        bool ok;
        const char* raw;
    };
    // The rows run in order on the same item, so a refused text must leave what an earlier row
    // stored: 42 survives 4x and the empty text, and -7 survives 99999999999, which exceeds the
    // 32-bit range. Integer texts may have blanks around them, text cells keep theirs, and column
    // 9 does not exist.
    const Case cases[] = {
        {2, " 42 ", true, "42"},  {2, "4x", false, "42"},         {2, "", false, "42"},
        {2, "\t-7\n", true, "-7"}, {2, "99999999999", false, "-7"}, {0, " spaced ", true, " spaced "},
        {9, "x", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L.SetCellText(0, c.column, c.text), c.ok) << c.text;
        std::string raw;
        L.GetCellText(0, c.column, raw);
        EXPECT_EQ(raw, c.raw) << c.text;
    }
    // Store indices outside the store.
    std::string t = "keep";
    // A failed read clears the output string, so a caller cannot pick up its old content.
    L.GetCellText(5, 0, t);
    EXPECT_EQ(t, "");
    EXPECT_FALSE(L.SetCellText(5, 0, "x"));
    EXPECT_FALSE(L.SetCellText(-1, 0, "x"));
    EXPECT_EQ(L.ShownCellText(-1, 0), "");

    TVirtualListViewColumnType type;
    int32_t di = 7;
    EXPECT_TRUE(L.GetVisibleColumnInfo(1, type, di));
    EXPECT_EQ(type, vlvColCustomStr);
    EXPECT_EQ(di, 1);
    // On failure both outputs are reset, to vlvColNone and 0, instead of keeping the values of the
    // last good call.
    EXPECT_FALSE(L.GetVisibleColumnInfo(4, type, di));
    EXPECT_EQ(type, vlvColNone);
    EXPECT_EQ(di, 0);
}

TEST_F(VirtualListCore, AddingAColumnGrowsEveryItemAndClearRemovesColumns) {
    Add(1, "a", 1);
    // Cell index 3 creates cells 0 to 3, so cell 2 exists without a header column. The stored item
    // grows at once: its old cells stay, and the new ones are empty or 0.
    L.AddColumn(vlvColCustomStr, 3, "D", 10);
    L.AddColumn(vlvColCustomInt, 2, "I", 10);
    EXPECT_EQ(L.StrColumnCount(), 4);
    EXPECT_EQ(L.IntColumnCount(), 3);
    EXPECT_EQ(L.ItemStore[0].StrCells, (TStrArray{"a", "", "", ""}));
    EXPECT_EQ(L.ItemStore[0].IntCells, (TInt64Array{1, 0, 0}));
    L.Filters.push_back({});
    // Clear() takes the columns along with the items, unlike ClearItemsSilently(), after which
    // other tests go on using their columns.
    L.Clear();
    EXPECT_EQ(L.ItemCount(), 0);
    EXPECT_EQ(L.HeaderColumnCount(), 0);
    EXPECT_TRUE(L.ColumnInfos().empty());
    EXPECT_EQ(L.StrColumnCount(), 0);
    EXPECT_EQ(L.Filters.size(), 1u);  // filters stay
}

TEST_F(VirtualListCore, ColumnAutoSize) {
    // 30 pixels are held back from the sharing. With auto size on, the column widths act as
    // weights: 1, 1 and 2 of 300 pixels give 75, 75 and 150.
    L.SetControlWidth(330);  // 300 pixels to share
    L.SetColumnInfo(vlvColCustomStr, 0, "Name", 1);
    L.SetColumnInfo(vlvColCustomStr, 1, "Note", 1);
    L.SetColumnInfo(vlvColCustomInt, 0, "Count", 2);
    L.SetColumnAutoSize(true);
    EXPECT_EQ(L.HeaderColumns()[0].Width, 75);
    EXPECT_EQ(L.HeaderColumns()[2].Width, 150);
    // No usable ratio: the widths stay.
    L.SetControlWidth(30);
    // A control width of 30 leaves nothing to share, so the earlier widths are kept rather than
    // set to 0.
    L.UpdateColumns(false, true);
    EXPECT_EQ(L.HeaderColumns()[2].Width, 150);
    L.SetControlWidth(500);
    // With three weights of 0 the sum would be a zero divisor, so this update also has to leave
    // the widths alone.
    for (auto [t, d] : {std::pair{vlvColCustomStr, 0}, {vlvColCustomStr, 1}, {vlvColCustomInt, 0}})
        L.SetColumnInfo(t, d, "c", 0);
    L.UpdateColumns(false, true);
    EXPECT_EQ(L.HeaderColumns()[0].Width, 75);
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

TEST_F(VirtualListCore, DeletingWithoutHandler) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        bool unselected;
        Ids expect;
    };
    // The flag is the argument of DeleteItems(): false deletes the selected rows, true the others.
    // With rows 1 and 3 selected, which hold IDs 2 and 4, the first leaves 1 and 3, the second 2
    // and 4.
    const Case cases[] = {
        {"nothing selected, delete selected", {}, false, {1, 2, 3, 4}},
        {"nothing selected, delete unselected", {}, true, {}},
        {"all selected, delete selected", {0, 1, 2, 3}, false, {}},
        {"all selected, delete unselected", {0, 1, 2, 3}, true, {1, 2, 3, 4}},
        {"some selected", {1, 3}, false, {1, 3}},
        {"some unselected", {1, 3}, true, {2, 4}},
    };
    for (const Case& c : cases) {
        L.ClearItemsSilently();
        for (int i = 1; i <= 4; ++i) Add(i, "x", i);
        for (int r : c.selected) L.SelectRow(r, true);
        int done = 0, changes = 0;
        // The handlers are set after the items are added, because Add() raises OnChange as well
        // and would spoil the count.
        L.OnDeletionDone = [&](TVirtualListViewCore*) { ++done; };
        L.OnChange = [&](TVirtualListViewCore*) { ++changes; };
        L.DeleteItems(c.unselected);
        EXPECT_EQ(IDs(), c.expect) << c.what;
        EXPECT_EQ(L.RowCount(), int32_t(c.expect.size())) << c.what;
        // Four items went in, so fewer survivors mean that something was deleted. A deletion
        // raises each of the two events once however many items go, and one that removes nothing
        // raises neither.
        const bool changed = c.expect.size() != 4;
        EXPECT_EQ(done, changed ? 1 : 0) << c.what;
        EXPECT_EQ(changes, changed ? 1 : 0) << c.what;
        if (changed) {
            EXPECT_FALSE(L.AnyItemSelected()) << c.what;
        }
        // The lambdas hold references to counters of this loop pass. Left in place, they would be
        // called by the next pass's Add() after those counters are gone.
        L.OnDeletionDone = nullptr;
        L.OnChange = nullptr;
    }
}

TEST_F(VirtualListCore, DeletingAsksTheHandlerAndHonoursApplyToAll) {
    for (int i = 1; i <= 5; ++i) Add(i * 10, "x", i);
    for (int r : {0, 1, 2, 3, 4}) L.SelectRow(r, true);
    std::vector<int32_t> asked;
    // ACanDelete arrives as true: ID 20 is deleted without the handler setting it. AApplyToAll
    // makes the current answer hold for the rows after it, so 30, 40 and 50 go unasked, while the
    // earlier refusal for 10 stands.
    L.OnDeleteItem = [&](TVirtualListViewCore*, int32_t ARow, int32_t AIndex, int32_t AID, bool& ACanDelete,
                         bool& AApplyToAll) {
        EXPECT_EQ(ARow, AIndex);
        asked.push_back(AID);
        if (AID == 10) ACanDelete = false;  // keep the first
        if (AID == 20) AApplyToAll = true;  // delete this and all following without asking
    };
    L.DeleteSelectedItems();
    EXPECT_EQ(asked, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(IDs(), (Ids{10}));

    // "No to all": the vetoing answer also holds for the rest.
    L.ClearItemsSilently();
    for (int i = 1; i <= 4; ++i) Add(i, "x", i);
    asked.clear();
    L.OnDeleteItem = [&](TVirtualListViewCore*, int32_t, int32_t, int32_t AID, bool& ACanDelete, bool& AApplyToAll) {
        asked.push_back(AID);
        ACanDelete = false;
        AApplyToAll = true;
    };
    L.DeleteUnselectedItems();  // nothing selected: every row is asked about, the first answers for all
    EXPECT_EQ(asked, (std::vector<int32_t>{1}));
    EXPECT_EQ(IDs(), (Ids{1, 2, 3, 4}));
}

TEST_F(VirtualListCore, DeletingWhileFilteredActsOnShownRowsOnly) {
    for (int i = 1; i <= 6; ++i) Add(i, i % 2 ? "odd" : "even", i);
    L.Filters.push_back({vlvColCustomStr, 0, "even", 0, 0, 0});
    L.SetFilterOn(true);
    // IDs 2, 4 and 6 sit at store indices 1, 3 and 5, so row 1 means index 3. The handler must get
    // both numbers, and the deletion must use the second.
    ASSERT_EQ(ShownIDs(), (Ids{2, 4, 6}));
    L.SelectRow(1, true);  // shows item 4, store index 3
    std::vector<std::pair<int32_t, int32_t>> asked;
    L.OnDeleteItem = [&](TVirtualListViewCore*, int32_t ARow, int32_t AIndex, int32_t AID, bool&, bool&) {
        asked.push_back({ARow, AIndex});
        EXPECT_EQ(L.ItemStore[AIndex].ID, AID);
    };
    L.DeleteSelectedItems();
    EXPECT_EQ((asked), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    EXPECT_EQ(IDs(), (Ids{1, 2, 3, 5, 6}));
    EXPECT_EQ(ShownIDs(), (Ids{2, 6}));
    // Unselected while filtered, no handler: hidden items stay.
    L.OnDeleteItem = nullptr;
    // The selected row is gone, so both shown rows count as unselected. Items 2 and 6 are deleted,
    // while 1, 3 and 5 stay because no row shows them.
    L.DeleteUnselectedItems();
    EXPECT_EQ(IDs(), (Ids{1, 3, 5}));
    EXPECT_EQ(L.RowCount(), 0);
}

TEST_F(VirtualListCore, ItemLimit) {
    for (int i = 1; i <= 5; ++i) Add(i, "x", i);
    // Setting a limit cuts the end of the store once, at the moment of the call. Later additions
    // may exceed it, and setting the same value again does not cut again.
    L.SetItemLimit(3);
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    EXPECT_EQ(L.RowCount(), 3);  // the row count follows
    Add(6, "x", 6);
    Add(7, "x", 7);
    EXPECT_EQ(L.ItemCount(), 5);  // adding is not limited
    L.SetItemLimit(3);            // unchanged value: nothing happens
    EXPECT_EQ(L.ItemCount(), 5);
    // -1 is a changed value, yet it removes nothing: a negative limit means no cut.
    L.SetItemLimit(-1);
    EXPECT_EQ(L.ItemCount(), 5);
    // With a filter the shown rows never point past the cut.
    L.Filters.push_back({vlvColCustomInt, 0, "", 2, 1, 1});  // count != 2
    // The counts equal the IDs, so mode 1 with value 2 hides item 2 alone.
    L.SetFilterOn(true);
    EXPECT_EQ(ShownIDs(), (Ids{1, 3, 6, 7}));
    // The store shrinks to IDs 1 and 2, and the row list must shrink with it; the old entries 2, 3
    // and 4 would point past the end.
    L.SetItemLimit(2);
    EXPECT_EQ(ShownIDs(), (Ids{1}));
}

// ---------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------

TEST(VirtualListFormats, IntegerFormatTable) {
    // The expected texts depend on the decimal and thousands separators, so both are pinned here
    // for the duration of the test.
    TNumberFormatScope nf('.', ",");
    struct Case {
        TVirtualListViewFormatType format;
        int64_t value;
        const char* shown;
    };
    // A packed file date: years since 1980 from bit 25, month from bit 21, day from bit 16, hours
    // from bit 11, minutes from bit 5 and halved seconds in the lowest bits. The final 4 therefore
    // reads as 8 seconds.
    const uint32_t fileDate = (uint32_t(2024 - 1980) << 25) | (3u << 21) | (5u << 16) | (13u << 11) | (7u << 5) | 4u;
    const uint32_t midnight = (uint32_t(2001 - 1980) << 25) | (12u << 21) | (31u << 16);
    // Several rows sit on a boundary. The best-unit format leaves bytes at 1000, so 1000 / 1024
    // shows as 0.977 KB, while the file size format still shows 1,023 bytes. An option number
    // outside the two given ones, 7 or -1, falls back to the number. Padding counts characters,
    // sign included, which turns -5 into 0-5.
    const Case cases[] = {
        {vlvFormatDefault, -123456789012LL, "-123456789012"},
        {vlvFormatShowOption, 1, "On"},
        {vlvFormatShowOption, 7, "7"},
        {vlvFormatShowOption, -1, "-1"},
        {vlvFormatSecToHMS, 3725, "01:02:05"},
        {vlvFormatSecToMSorHMS, 125, "02:05"},
        {vlvFormatSecToMSorHMS, 3725, "01:02:05"},
        {vlvFormatBytesToBestUnit, 999, "999 Byte"},
        {vlvFormatBytesToBestUnit, 1000, "0.977 KB"},
        {vlvFormatFileSize, 1023, "1,023 Byte"},
        {vlvFormatFileSize, 1536, "1.500 KB"},
        {vlvFormatFileSize, -5, "-5 Byte"},
        {vlvFormatFileDate, fileDate, "2024-03-05 13:07:08"},
        {vlvFormatFileDate, midnight, "2001-12-31"},
        {vlvFormatFileDate, (uint32_t(44) << 25) | (13u << 21) | (5u << 16), ""},  // month 13
        {vlvFormatFileDate, 0, ""},                                                // day 0
        {vlvFormat100To1Percent, 12345, "123.45 %"},
        {vlvFormat100To1Percent, -5, "-0.05 %"},
        {vlvFormatLeadingZeros2, 7, "07"},
        {vlvFormatLeadingZeros3, 7, "007"},
        {vlvFormatLeadingZeros3, 1234, "1234"},
        {vlvFormatLeadingZeros3, -5, "0-5"},
        {vlvFormatLeadingZeros4, 42, "0042"},
    };
    for (const Case& c : cases) {
        TVirtualListViewCore L;
        L.AddColumn(vlvColCustomInt, 0, "v", 10, 0, taLeftJustify, vlvEditNone, c.format, {"Off", "On"});
        L.AddItemInt64(1, false, {c.value}, {});
        std::string text;
        L.FormatIntCell(0, 0, text);
        EXPECT_EQ(text, c.shown) << "format " << c.format << " value " << c.value;
        EXPECT_EQ(L.ShownCellText(0, 0), c.shown);
    }
}

TEST(VirtualListFormats, SettingsOfTheFileSizeAndTimeFormats) {
    TNumberFormatScope nf(',', ".");
    TVirtualListViewCore L;
    L.AddColumn(vlvColCustomInt, 0, "size", 10, 0, taLeftJustify, vlvEditNone, vlvFormatFileSize);
    L.AddColumn(vlvColCustomInt, 1, "ms", 10, 0, taLeftJustify, vlvEditNone, vlvFormatMsToTime);
    L.AddColumn(vlvColCustomInt, 2, "pct", 10, 0, taLeftJustify, vlvEditNone, vlvFormat100To1Percent);
    // 3 MB plus 524288 bytes is 3.5 MB, 3723000 ms are 3723 seconds or 1:02:03, and 12345
    // hundredths are 123.45 percent.
    L.AddItemInt64(1, false, {3 * 1048576 + 524288, 3723000, 12345}, {});
    EXPECT_EQ(L.ShownCellText(0, 0), "3,500 MB");
    L.FileSizeDecimalPlaces = 1;
    L.FileSizeIncludeUnit = false;
    EXPECT_EQ(L.ShownCellText(0, 0), "3,5");
    // 3670016 bytes are 3584 KB, shown with a dot for thousands and the one decimal place set
    // above.
    L.FileSizeType = sizeTypeKB;
    EXPECT_EQ(L.ShownCellText(0, 0), "3.584,0");
    EXPECT_EQ(L.ShownCellText(0, 1), FormatDuration(3723.0, "H:Mm:ss"));
    // The settings are read when a text is made, so a change shows without touching the column or
    // the item.
    L.TimeFormat = "hh:mm:ss";
    EXPECT_EQ(L.ShownCellText(0, 1), FormatDuration(3723.0, "hh:mm:ss"));
    EXPECT_EQ(L.ShownCellText(0, 2), "123,45 %");
    L.ShortDateFormat = "dd.mm.yyyy";
    L.LongTimeFormat = "h:nn";
    L.AddColumn(vlvColCustomInt, 3, "date", 10, 0, taLeftJustify, vlvEditNone, vlvFormatFileDate);
    // Writing to cell 3 directly is valid because AddColumn() has just extended the stored item to
    // four integer cells.
    L.ItemStore[0].IntCells[3] = (uint32_t(2024 - 1980) << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5);
    EXPECT_EQ(L.ShownCellText(0, 3), "05.03.2024 9:07");
}

TEST(VirtualListFormats, OptionsOfTextColumns) {
    TVirtualListViewCore L;
    // An option is a key and a value split at the equals sign, both trimmed; c, which has none,
    // serves as both. The duplicate key a adds a second text to Options, but lookups keep the
    // first, so a shows Alpha and not Second.
    const int32_t col = L.AddColumn(vlvColCustomStr, 0, "opt", 10, 0, taLeftJustify, vlvEditDropDownList,
                                    vlvFormatShowOption, {"a=Alpha", " b = Beta ", "c", "a=Second"});
    L.AddColumn(vlvColCustomStr, 1, "plain", 10, 0, taLeftJustify, vlvEditNone, vlvFormatDefault, {"a=Alpha"});
    // The option functions take the index of the column record, not the header index, hence the
    // mapping through VisibleColumns().
    const int32_t r = L.VisibleColumns()[col];
    EXPECT_EQ(L.ColumnInfos()[r].Options, (TStrArray{"Alpha", "Beta", "c", "Second"}));
    struct Case {
        const char* cell;
        const char* shown;
    };
    for (const Case& c : {Case{"a", "Alpha"}, {"b", "Beta"}, {"c", "c"}, {"d", "d"}, {"", ""}}) {
        L.ClearItemsSilently();
        L.AddItem(1, false, {c.cell, c.cell}, {});
        EXPECT_EQ(L.ShownCellText(0, 0), c.shown) << c.cell;
        EXPECT_EQ(L.ShownCellText(0, 1), c.cell) << "no option mapping without the format";
    }
    std::string key;
    L.OptionKeyOfValue("Beta", r, key);
    EXPECT_EQ(key, "b");
    L.OptionKeyOfValue("Gamma", r, key);
    // An unknown value is reported as MissingText, so a caller can tell it from an empty key.
    EXPECT_EQ(key, MissingText);
    EXPECT_EQ(L.OptionIndexOfText("c", r), 2);
    EXPECT_EQ(L.OptionIndexOfText("C", r), -1);
    // Empty options empty the option texts but keep the map.
    L.SetColumnInfo(vlvColCustomStr, 0, "opt", 10, 0, taLeftJustify, vlvEditNone, vlvFormatShowOption, {});
    EXPECT_TRUE(L.ColumnInfos()[r].Options.empty());
    std::string value;
    L.OptionValueOfKey("b", r, value);
    EXPECT_EQ(value, "Beta");
}

TEST(VirtualListFormats, DynamicColumnsAskTheOwnerAndListDataFillsRows) {
    TVirtualListViewCore L;
    L.AddColumn(vlvColCustomStrDynamic, 0, "dyn", 10, 0, taLeftJustify, vlvEditNone, vlvFormatShowOption);
    L.AddColumn(vlvColCustomInt, 0, "n", 10);
    L.AddItem(5, false, {"stored"}, {3});
    EXPECT_EQ(L.ShownCellText(0, 0), "stored");
    // The handler gets the stored text in AContent and may use it before overwriting it. AID is
    // changed after the text is built, so the first call reports id 5 and the next one id 6.
    L.OnFetchDynamicStrColumnContent = [](TVirtualListViewCore*, int32_t AItemIndex, int32_t AStrColumnIndex,
                                          int32_t& AID, std::string& AContent) {
        AContent = "row " + std::to_string(AItemIndex) + " col " + std::to_string(AStrColumnIndex) + " id " +
                   std::to_string(AID) + " was " + AContent;
        AID = 6;
    };
    EXPECT_EQ(L.ShownCellText(0, 0), "row 0 col 0 id 5 was stored");
    EXPECT_EQ(L.ItemStore[0].ID, 6);                          // the handler may change the ID
    EXPECT_EQ(L.ItemStore[0].StrCells[0], "stored");           // nothing stored back
    L.ItemStore[0].ImageIndex = 4;
    // The caption is header column 0, and SubItems hold the remaining columns as shown texts.
    // Building them asks the handler again, which is why the text now reads id 6.
    TVirtualListViewRowData row = L.ListData(0);
    EXPECT_EQ(row.ImageIndex, 4);
    EXPECT_EQ(row.Caption, "row 0 col 0 id 6 was stored");
    EXPECT_EQ(row.SubItems, (TStrArray{"3"}));
    EXPECT_FALSE(row.HasCheckState);
    L.SetCheckboxes(true);
    EXPECT_TRUE(L.ShowIcons());
    L.ItemStore[0].Checked = true;
    row = L.ListData(0);
    EXPECT_EQ(row.ImageIndex, 1);  // the check image whatever the item's image
    EXPECT_TRUE(row.HasCheckState && row.Checked);
    L.SetCheckboxes(false);
    EXPECT_FALSE(L.ShowIcons());
    // A row without an item stays empty.
    row = L.ListData(3);
    EXPECT_EQ(row.ImageIndex, -1);
    EXPECT_TRUE(row.Caption.empty() && row.SubItems.empty() && !row.HasCheckState);
}

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

TEST_F(VirtualListCore, FiltersTheLastApplicableOneDecides) {
    // Text and integer filters split these items differently: IDs 2 and 4 share the count 2, and
    // ID 4 has an empty text.
    Add(1, "a", 1);
    Add(2, "b", 2);
    Add(3, "abc", 3);
    Add(4, "", 2);
    using F = TVirtualListViewFilterRec;
    struct Case {
        const char* what;
        std::vector<F> filters;
        Ids shown;
    };
    // In a filter the numbers after the text are the integer value, the mode and the kind, 0 for
    // text and 1 for integer. Text modes 0 to 3 are equal, not equal, contains and starts with.
    // Filters are not combined: with equal a then equal b, item 1 passes the first, fails the
    // second and is hidden. A filter that does not apply, by mode, kind or cell, leaves the
    // earlier decision.
    const Case cases[] = {
        {"no filters show nothing", {}, {}},
        {"equal a then equal b", {F{1, 0, "a", 0, 0, 0}, F{1, 0, "b", 0, 0, 0}}, {2}},
        {"not equal", {F{1, 0, "a", 0, 1, 0}}, {2, 3, 4}},
        {"contains", {F{1, 0, "b", 0, 2, 0}}, {2, 3}},
        {"empty text is contained nowhere", {F{1, 0, "", 0, 2, 0}}, {}},
        {"starts with", {F{1, 0, "a", 0, 3, 0}}, {1, 3}},
        {"empty text starts nothing", {F{1, 0, "", 0, 3, 0}}, {}},
        {"case-sensitive", {F{1, 0, "A", 0, 3, 0}}, {}},
        {"integer equal", {F{2, 0, "", 2, 0, 1}}, {2, 4}},
        {"integer mode 2 keeps the earlier decision", {F{1, 0, "a", 0, 3, 0}, F{2, 0, "", 1, 2, 1}}, {1, 3}},
        {"kind and type must match", {F{1, 0, "a", 0, 3, 0}, F{2, 0, "", 1, 1, 0}}, {1, 3}},
        {"cell outside the columns is skipped", {F{1, 0, "a", 0, 0, 0}, F{1, 9, "x", 0, 1, 0}}, {1}},
    };
    for (const Case& c : cases) {
        L.Filters = c.filters;
        L.SetFilterOn(false);
        // Filters was assigned directly, so the change from off to on makes the list work out its
        // rows anew.
        L.SetFilterOn(true);
        EXPECT_EQ(ShownIDs(), c.shown) << c.what;
    }
    L.SetFilterOn(false);
    EXPECT_EQ(ShownIDs(), (Ids{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

TEST_F(VirtualListCore, StableSortKeepsTheOrderOfEqualKeys) {
    int done = 0, changes = 0;
    L.OnSortingDone = [&](TVirtualListViewCore*) { ++done; };
    L.OnChange = [&](TVirtualListViewCore*) { ++changes; };
    const int counts[] = {2, 1, 2, 1};
    // The counts 2, 1, 2, 1 go to IDs 1 to 4, so ascending puts 2 and 4 first, then 1 and 3.
    for (int i = 0; i < 4; ++i) Add(i + 1, "x", counts[i]);
    // Adding the items has raised OnChange already, so the counters start again before the sort.
    done = changes = 0;
    L.SortAscending(vlvColCustomInt, 0);
    EXPECT_EQ(IDs(), (Ids{2, 4, 1, 3}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(changes, 1);
    // Descending is not the ascending order reversed: the pairs swap places, but 1 stays before 3
    // and 2 before 4.
    L.SortDescending(vlvColCustomInt, 0);
    EXPECT_EQ(IDs(), (Ids{1, 3, 2, 4}));
    // Equal texts keep their order in both directions.
    L.ClearItemsSilently();
    const char* names[] = {"b", "a", "B", "a", "b"};
    for (int i = 0; i < 5; ++i) Add(i + 1, names[i], 0);
    L.SortAscending(vlvColCustomStr, 0);  // ignore case: b and B are one key
    EXPECT_EQ(IDs(), (Ids{2, 4, 1, 3, 5}));
    L.SortIgnoreCase = false;
    L.SortType = vlvSortTypeAlphabetical;
    // The sort starts from 2, 4, 1, 3, 5. By bytes, B comes before a and a before b, so ID 3
    // leads, followed by 2, 4 and then 1, 5 in their present order.
    L.SortAscending(vlvColCustomStr, 0);
    EXPECT_EQ(IDs(), (Ids{3, 2, 4, 1, 5}));
}

TEST_F(VirtualListCore, SortTypesFixedRowsAndNonSortableColumns) {
    struct Case {
        TVirtualListViewSortType type;
        bool ignoreCase;
        std::vector<const char*> input;
        std::vector<const char*> expect;
    };
    // Natural order reads digits as numbers, so a2 precedes a10; alphabetical order compares
    // characters, where 1 precedes 2 and a10 comes first.
    const Case cases[] = {
        {vlvSortTypeNatural, true, {"a10", "a2", "A1"}, {"A1", "a2", "a10"}},
        {vlvSortTypeAlphabetical, true, {"a10", "a2", "A1"}, {"A1", "a10", "a2"}},
        {vlvSortTypeAlphabetical, false, {"b", "a", "B"}, {"B", "a", "b"}},
        {vlvSortTypeSystem, true, {"file10", "File2", "file1"}, {"file1", "File2", "file10"}},
    };
    for (const Case& c : cases) {
        L.ClearItemsSilently();
        L.SortType = c.type;
        L.SortIgnoreCase = c.ignoreCase;
        for (size_t i = 0; i < c.input.size(); ++i) Add(int32_t(i), c.input[i], 0);
        L.SortAscending(vlvColCustomStr, 0);
        std::vector<std::string> got, want(c.expect.begin(), c.expect.end());
        for (const auto& item : L.ItemStore) got.push_back(item.StrCells[0]);
        EXPECT_EQ(got, want) << "sort type " << c.type;
    }
    // The last FixedRowsBottom items stay in place.
    L.ClearItemsSilently();
    L.SortType = vlvSortTypeNatural;
    L.FixedRowsBottom = 1;
    Add(1, "c", 3);
    Add(2, "b", 2);
    Add(3, "total", 0);
    // The last item has the smallest count and would lead an ascending sort. Its staying at the
    // end shows that the fixed row takes no part in the comparison.
    L.SortAscending(vlvColCustomInt, 0);
    EXPECT_EQ(IDs(), (Ids{2, 1, 3}));
    L.SortDescending(vlvColCustomStr, 0);
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    // Five fixed rows for three items make the upper bound of the sorted range negative, so the
    // sort has to stop before it starts.
    L.FixedRowsBottom = 5;  // more fixed rows than items: nothing moves
    L.SortAscending(vlvColCustomInt, 0);
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    // A dynamic column sorts nothing and raises nothing.
    L.FixedRowsBottom = 0;
    L.AddColumn(vlvColCustomStrDynamic, 1, "dyn", 10);
    int events = 0;
    L.OnSortingDone = [&](TVirtualListViewCore*) { ++events; };
    L.OnChange = [&](TVirtualListViewCore*) { ++events; };
    L.SortAscending(vlvColCustomStrDynamic, 1);
    // The dynamic column was added as the fourth, so header index 3 reaches the same case by way
    // of a click.
    L.ColumnClick(3);
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    EXPECT_EQ(events, 0);
}

TEST_F(VirtualListCore, HeaderClicksAlternateOverAllColumns) {
    Add(1, "b", 1);
    Add(2, "a", 2);
    Add(3, "c", 3);
    std::vector<int32_t> clicks;
    L.OnColumnClick = [&](TVirtualListViewCore*, int32_t AColumn) { clicks.push_back(AColumn); };
    L.SelectRow(0, true);
    L.ColumnClick(0);  // ascending by name
    EXPECT_EQ(IDs(), (Ids{2, 1, 3}));
    // After the sort row 0 shows item 2 instead of item 1, so a kept selection would mark the
    // wrong item.
    EXPECT_FALSE(L.AnyItemSelected());
    // There is one direction for the whole list, not one per column: the click on column 0 used
    // ascending, so the first click on column 2 sorts descending.
    L.ColumnClick(2);  // descending by count
    EXPECT_EQ(IDs(), (Ids{3, 2, 1}));
    L.ColumnClick(2);  // ascending again
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    L.AllowSortingColumnHeaders = false;
    // With header sorting off the click is still reported to OnColumnClick, but it neither sorts
    // nor turns the direction; the next sort would still be descending.
    L.ColumnClick(0);
    EXPECT_EQ(IDs(), (Ids{1, 2, 3}));
    EXPECT_TRUE(L.NextSortAscending() == false);
    EXPECT_EQ(clicks, (std::vector<int32_t>{0, 2, 2, 0}));
}

TEST_F(VirtualListCore, RandomOrderKeepsFixedRowsAndEndsLikeTheOtherSorts) {
    for (int i = 0; i < 50; ++i) Add(i, "x", i);
    L.SortType = vlvSortTypeRandom;
    L.FixedRowsBottom = 2;
    int done = 0;
    L.OnSortingDone = [&](TVirtualListViewCore*) { ++done; };
    L.Filters.push_back({vlvColCustomStr, 0, "x", 0, 0, 0});
    L.SetFilterOn(true);
    // Random order goes through the ordinary Sort() call, so the event, the fixed rows and the
    // filter have to be handled as for the other sort types.
    L.Sort(vlvColCustomInt, 0, false);
    EXPECT_TRUE(L.Randomized());
    EXPECT_EQ(done, 1);
    Ids ids = IDs();
    EXPECT_EQ(ids[48], 48);
    EXPECT_EQ(ids[49], 49);
    // The 48 movable items could in theory land in their old order; with a uniform shuffle the
    // chance is 1 in 48 factorial.
    EXPECT_NE(ids, [] { Ids v(50); for (int i = 0; i < 50; ++i) v[i] = i; return v; }());
    // Sorting the IDs and comparing them with 0 to 49 proves that the shuffle neither lost nor
    // doubled an item.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ids[i], i);
    EXPECT_EQ(ShownIDs(), IDs());  // the filter follows the new order
}

// ---------------------------------------------------------------------------
// Filtered rows always name a valid, passing item in store order
// ---------------------------------------------------------------------------

TEST(VirtualListProperty, ShownRowsStayValidThroughRandomOperations) {
    // A fixed seed makes a failing run repeatable. The order in which the arguments of one call
    // are evaluated is up to the compiler, though, so another toolchain may see other sequences.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 40; ++round) {
        TVirtualListViewCore L;
        L.AddColumn(vlvColCustomStr, 0, "s", 10);
        L.AddColumn(vlvColCustomInt, 0, "i", 10);
        L.Filters.push_back({vlvColCustomStr, 0, "a", 0, 2, 0});  // contains a
        // The items all have this integer cell, so the last filter applies to each of them and the
        // text filter has no say: an item passes when its number is not 3.
        L.Filters.push_back({vlvColCustomInt, 0, "", 3, 1, 1});   // but then: count != 3 decides
        int32_t nextID = 0;
        // Gives a number from 0 to n - 1; n must be positive.
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        for (int step = 0; step < 120; ++step) {
            // Operations 0 and 1 both add, which gives adding twice the weight of the others.
            const int op = pick(9);
            std::string what;
            switch (op) {
                case 0:
                case 1: {
                    const char* texts[] = {"a", "b", "ab", "c", "A"};
                    L.AddItem(nextID++, pick(2) == 0, {texts[pick(5)]}, {pick(5)});
                    what = "add";
                    break;
                }
                case 2:
                    // About a third of the shown rows get selected, so both directions of the
                    // deletion usually have work to do.
                    for (int r = 0; r < L.RowCount(); ++r) L.SelectRow(r, pick(3) == 0);
                    L.DeleteItems(pick(2) == 0);
                    what = "delete";
                    break;
                case 3: L.SetFilterOn(!L.FilterOn()); what = "toggle filter"; break;
                case 4:
                    L.SortType = TVirtualListViewSortType(pick(4));
                    // Up to two fixed rows may exceed the items of a small or empty store, which
                    // Sort() must cope with.
                    L.FixedRowsBottom = pick(3);
                    L.Sort(pick(2) ? vlvColCustomStr : vlvColCustomInt, 0, pick(2) == 0);
                    what = "sort";
                    break;
                case 5: L.SetItemLimit(pick(30)); what = "limit"; break;
                case 6:
                    L.BeginUpdate();
                    for (int k = pick(4); k > 0; --k) L.AddItem(nextID++, pick(2) == 0, {"xa"}, {pick(5)});
                    L.EndUpdate();
                    what = "batch";
                    break;
                case 7: {
                    TStrArray2D table;
                    L.ExportItems(true, true, false, table);
                    // With the third argument false the exported rows are appended, and IDs then
                    // occur twice; the checks below therefore go by store index and not by ID.
                    L.ImportItems(true, true, pick(2) == 0, table);
                    what = "import";
                    break;
                }
                default:
                    L.ApplyFilter();
                    what = "apply";
                    break;
            }
            if (!L.FilterOn()) {
                ASSERT_EQ(L.RowCount(), L.ItemCount()) << what;
                continue;
            }
            ASSERT_EQ(L.RowCount(), int32_t(L.FilteredIndices().size())) << what;
            // Starting at -1 and demanding a strict increase rules out duplicate rows as well as a
            // wrong order.
            int32_t last = -1;
            int32_t passing = 0;
            // Counting the passing items separately catches a row list that is valid but
            // incomplete; the loop below catches wrong entries.
            for (int32_t i = 0; i < L.ItemCount(); ++i) passing += L.ItemPassesFilters(i) ? 1 : 0;
            ASSERT_EQ(L.RowCount(), passing) << what;
            for (int32_t r = 0; r < L.RowCount(); ++r) {
                const int32_t s = L.StoreIndexOfListItem(r);
                ASSERT_GE(s, 0) << what;
                ASSERT_LT(s, L.ItemCount()) << what;
                ASSERT_GT(s, last) << what << ": rows follow the store order";
                ASSERT_TRUE(L.ItemPassesFilters(s)) << what;
                last = s;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

TEST_F(VirtualListCore, ExportImportRoundTrip) {
    L.AddColumn(vlvColCustomInt, 1, "Big", 10);
    L.AddItemInt64(7, false, {1, int64_t(1) << 40}, {"a;b", "q\"uote"});
    L.AddItemInt64(-3, false, {-2, INT64_MIN}, {"", "line\nbreak"});
    L.ItemStore[0].Tag = 99;
    L.ItemStore[1].Checked = true;
    for (bool ids : {false, true})
        for (bool checked : {false, true}) {
            TStrArray2D table;
            L.ExportItems(ids, checked, false, table);
            // The optional columns come first: two for ID and tag, one for the check state, then
            // the two text and two integer cells. With both options a row has seven entries.
            const size_t w = (ids ? 2 : 0) + (checked ? 1 : 0) + 4;
            for (const auto& row : table) ASSERT_EQ(row.size(), w);
            TVirtualListViewCore M;
            // Adding cell index 1 of each kind creates cells 0 and 1, so M has the same cells as L
            // with just two header columns. The import follows cells, not header columns.
            M.AddColumn(vlvColCustomStr, 1, "s", 10);
            M.AddColumn(vlvColCustomInt, 1, "i", 10);
            M.AddItem(1, false, {"gone"}, {});
            // The third argument empties the store first, so the item named gone must not remain.
            M.ImportItems(ids, checked, true, table);
            ASSERT_EQ(M.ItemCount(), 2);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(M.ItemStore[i].StrCells, L.ItemStore[i].StrCells);
                EXPECT_EQ(M.ItemStore[i].IntCells, L.ItemStore[i].IntCells);  // 2^40 stays 2^40
                // Parts that are not in the table fall back to ID 0, tag 0 and unchecked.
                EXPECT_EQ(M.ItemStore[i].ID, ids ? L.ItemStore[i].ID : 0);
                EXPECT_EQ(M.ItemStore[i].Tag, ids ? L.ItemStore[i].Tag : 0);
                EXPECT_EQ(M.ItemStore[i].Checked, checked && L.ItemStore[i].Checked);
            }
            EXPECT_EQ(M.RowCount(), 2);
        }
    TStrArray2D table;
    L.ExportItems(true, true, true, table);
    // The first three header entries are empty because ID, tag and check state have no column
    // caption.
    EXPECT_EQ(table[0], (TStrArray{"", "", "", "Name", "Note", "Count", "Big"}));
    EXPECT_EQ(table[1], (TStrArray{"7", "99", "0", "a;b", "q\"uote", "1", "1099511627776"}));
}

TEST_F(VirtualListCore, ImportRulesForShortRowsHeadersAndBadNumbers) {
    int events = 0;
    L.OnAddingDone = [&](TVirtualListViewCore*, const TIntArray&) { ++events; };
    L.OnChange = [&](TVirtualListViewCore*) { ++events; };
    Add(1, "kept", 1);
    // Adding the first item has raised both events; from here on the count must stay 0, because an
    // import is silent.
    events = 0;
    // ID, tag, two texts and one integer make five required entries. The first row has four and
    // the others fewer, so none becomes an item.
    L.ImportItems(true, false, false, {{"1", "2", "a", "b"}, {}, {"x"}});  // one cell short each
    EXPECT_EQ(L.ItemCount(), 1);
    L.ImportItems(true, true, false,
                  {{"ID", "Tag", "Checked", "Name", "Note", "Count"},  // a header row becomes an item
                   {"$10", " 5", "1", "n", "o", "4x"},
                   {"9", "", "yes", "n", "o", " 12", "extra"},
                   {"9", "", "1", "n", "o", "12 "}});
    ASSERT_EQ(L.ItemCount(), 5);
    EXPECT_EQ(L.ItemStore[1].ID, 0);
    EXPECT_EQ(L.ItemStore[1].StrCells, (TStrArray{"Name", "Note"}));
    EXPECT_EQ(L.ItemStore[1].IntCells, (TInt64Array{0}));
    // $10 is read as hexadecimal, giving 16. Integer texts that do not parse, such as ID or 4x,
    // become 0 and do not reject the row; a leading blank is accepted.
    EXPECT_EQ(L.ItemStore[2].ID, 16);
    EXPECT_EQ(L.ItemStore[2].Tag, 5);
    EXPECT_TRUE(L.ItemStore[2].Checked);
    EXPECT_EQ(L.ItemStore[2].IntCells, (TInt64Array{0}));
    // The check state needs the text 1; yes counts as unchecked. The seventh entry of that row is
    // surplus and ignored.
    EXPECT_FALSE(L.ItemStore[3].Checked);
    EXPECT_EQ(L.ItemStore[3].IntCells, (TInt64Array{12}));
    EXPECT_EQ(L.ItemStore[4].IntCells, (TInt64Array{0}));  // no trailing blanks in integer texts
    EXPECT_EQ(L.RowCount(), 5);
    EXPECT_EQ(events, 0);
}

TEST_F(VirtualListCore, VisibleTableAndItsTexts) {
    TNumberFormatScope nf(',', ".");
    L.AddColumn(vlvColCustomStrDynamic, 2, "Dyn", 10);
    L.AddColumn(vlvColCustomInt, 1, "Pct", 10, 0, taRightJustify, vlvEditNone, vlvFormat100To1Percent);
    L.SetColumnInfo(vlvColCustomStr, 1, "Note", 100, 0, taLeftJustify, vlvEditNone, vlvFormatShowOption,
                    {"k=Key shown"});
    L.SetColumnCaption(vlvColCustomStr, 0, "Na;me");
    Add(1, "x", 150, "k");
    // The table leaves a dynamic column empty even when the store holds a text for its cell, as
    // the fourth entry of the expected row shows.
    L.ItemStore[0].StrCells[2] = "dynamic";
    L.ItemStore[0].IntCells[1] = 150;
    TStrArray2D table;
    L.GetVisibleTable(true, true, table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (TStrArray{"Na;me", "Note", "Count", "Dyn", "Pct"}));
    // The second argument formats the integers: Pct turns 150 into 1,50 %, while Count has no
    // special format. Text options are not applied, so Note gives the key k and not Key shown.
    EXPECT_EQ(table[1], (TStrArray{"x", "k", "150", "", "1,50 %"}));
    L.GetVisibleTable(false, false, table);
    EXPECT_EQ(table, (TStrArray2D{{"x", "k", "150", "", "150"}}));

    std::string text;
    L.AsCSVText(true, false, text);
    // With a comma as the decimal separator the cells are separated by semicolons, so the caption
    // Na;me needs quotes. Lines are joined by a line break, with none after the last.
    EXPECT_EQ(text, "\"Na;me\";Note;Count;Dyn;Pct\r\nx;k;150;;150");
    {
        // Under this scope the separator switches to a comma, and 1.50 % needs no quotes. The text
        // is made anew with the settings in force at the call.
        TNumberFormatScope dot('.', ",");
        L.AsCSVText(false, true, text);
        EXPECT_EQ(text, "x,k,150,,1.50 %");
    }
    L.AsTabSeparatedText(true, true, text);
    EXPECT_EQ(text, "Na;me\tNote\tCount\tDyn\tPct\r\nx\tk\t150\t\t1,50 %");
}

TEST_F(VirtualListCore, PlainTextTableDividers) {
    Add(1, "alpha", 5);
    Add(2, "b", 12345);
    Add(3, "Sum", 12350);
    L.FixedRowsBottom = 1;
    std::string text;
    L.AsPlainTextTable(true, false, text);
    // Each column is as wide as its longest text, with two blanks between columns: 5 + 2 for
    // alpha, 4 + 2 for Note and 5 for Count make dividers of 18 characters. The second divider
    // sets off the fixed bottom row. Unlike the CSV text, the last line ends with a line break.
    const std::string expected =
        "Name   Note  Count\r\n"
        "==================\r\n"
        "alpha            5\r\n"
        "b            12345\r\n"
        "==================\r\n"
        "Sum          12350\r\n";
    EXPECT_EQ(text, expected);
    L.FixedRowsBottom = 0;
    L.AsPlainTextTable(false, false, text);
    EXPECT_EQ(text.find('='), std::string::npos);
}

TEST_F(VirtualListCore, TabAndCommaTextsReadBackInPythonsCsvModule) {
    REQUIRE_JUDGE("python3");
    // The decimal point selects the comma as CSV separator, which must match the comma handed to
    // the script below.
    TNumberFormatScope nf('.', ",");
    L.SetColumnCaption(vlvColCustomStr, 0, "Na,me \"q\"");
    Add(1, "tab\there", 1, "comma, and \"quote\"");
    Add(2, "", -2, "line\r\nbreak");
    Add(3, "ünï", 3, "");
    TStrArray2D table;
    L.GetVisibleTable(true, false, table);
    // Builds the text that json.dumps prints, with a comma and a blank between entries. It escapes
    // the four special characters used in these cells; new test texts with a backslash or another
    // control character would need more cases.
    auto expectedJson = [&] {
        std::string j = "[";
        for (size_t r = 0; r < table.size(); ++r) {
            j += r ? ", [" : "[";
            for (size_t c = 0; c < table[r].size(); ++c) {
                if (c) j += ", ";
                j += '"';
                for (char ch : table[r][c]) {
                    if (ch == '"') j += "\\\"";
                    else if (ch == '\t') j += "\\t";
                    else if (ch == '\r') j += "\\r";
                    else if (ch == '\n') j += "\\n";
                    else j += ch;
                }
                j += '"';
            }
            j += "]";
        }
        return j + "]\n";
    }();
    std::string tsv, csv;
    L.AsTabSeparatedText(true, false, tsv);
    L.AsCSVText(true, false, csv);
    // The first character of the input names the delimiter, so one script serves both formats.
    // newline='' keeps the line break inside a quoted cell as it is, which the csv module needs.
    const std::string script2 =
        "import csv, sys, json, io\n"
        "data = sys.stdin.buffer.read().decode('utf-8')\n"
        "rows = list(csv.reader(io.StringIO(data[1:], newline=''), delimiter=data[0]))\n"
        "print(json.dumps(rows, ensure_ascii=False))\n";
    EXPECT_EQ(PythonOutput(script2, {}, "\t" + tsv), expectedJson);
    EXPECT_EQ(PythonOutput(script2, {}, "," + csv), expectedJson);
}

}  // namespace

namespace {

// The quicksort over whole records as the list view's sort is specified, with its repair
// of runs of identical keys: the oracle for the order the list must produce.
struct TRefItem {
    std::string Key;
    int32_t ID;
    // The position before the sort. The repair of identical runs sorts by it; without stable
    // sorting it stays 0.
    int32_t SortOrder;
};

// Sorts a[lo..hi] inclusive in place, given lo <= hi. The order among equal keys depends on the
// pivot choice and on the exact swaps, so changing either changes what the tests below demand of
// the list.
template <class Cmp>
void RefQuickSort(std::vector<TRefItem>& a, int lo, int hi, bool desc, const Cmp& cmp) {
    int i = lo, j = hi;
    // Copied, because the swaps below may move the pivot's record while it is still being
    // compared.
    const TRefItem pivot = a[(lo + hi) / 2];
    do {
        // Descending mirrors the comparisons instead of reversing the result. Both scans stop at
        // keys equal to the pivot, so equal records do get swapped, and the pivot itself stops the
        // first scans inside the range.
        if (!desc) {
            while (cmp(a[i], pivot) < 0) ++i;
            while (cmp(a[j], pivot) > 0) --j;
        } else {
            while (cmp(a[i], pivot) > 0) ++i;
            while (cmp(a[j], pivot) < 0) --j;
        }
        // At i == j there is nothing to swap, but both indices must still move or the loop would
        // not end.
        if (i <= j) {
            if (i != j) std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    // j < i holds now, so the two parts do not overlap; a record between them equals the pivot and
    // is in place.
    if (lo < j) RefQuickSort(a, lo, j, desc, cmp);
    if (i < hi) RefQuickSort(a, i, hi, desc, cmp);
}

TEST(VirtualListSortOracle, KeysThatOnlyCompareEqualKeepTheQuicksortsOrder) {
    std::mt19937 rng(7);
    // Some keys differ just in leading zeros, blanks or case. The two with an embedded zero byte
    // need the explicit length 6, since a plain literal would end at that byte. The long digit
    // runs have 18 and 19 digits.
    const std::string keys[] = {"a1",        "a01",       "a001",      "a 1",       "a2",         "a10",
                                "b",         "B",         "a1 ",       "a01x",      "Bb",         "bB",
                                "alphabet9", "alphabets", "alpha bet", " alphabet", "alphabet10", "alph",
                                std::string("alp\0ha", 6), std::string("alp\0hb", 6), "\xC3\xA4x", "\xC3\x84x",
                                // numbers after equal text runs, at the start, long and short
                                "a9", "a10x", "12", "012", "7b", "x99y1", "x99y2", "a2 b",
                                "a123456789012345678", "a123456789012345679", "a1234567890123456789",
                                "a999999999999999999"};
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + int(rng() % 40);
        // Two of three rounds are stable, every other one descends, and one in four uses the
        // system order, so the combinations come round every 12 rounds.
        const bool stable = round % 3 != 0, desc = round % 2 == 0;
        const int fixed = int(rng() % 3);
        TVirtualListViewCore L;
        L.AddColumn(vlvColCustomStr, 0, "k", 10);
        L.SortStable = stable;
        L.FixedRowsBottom = fixed;
        // The system order ignoring case makes "b" and "B" equal without the same bytes.
        const bool system = round % 4 == 1;
        L.SortType = system ? vlvSortTypeSystem : vlvSortTypeNatural;
        L.SortIgnoreCase = system;
        std::vector<TRefItem> ref;
        for (int i = 0; i < n; ++i) {
            const std::string k = keys[rng() % std::size(keys)];
            L.AddItem(i, false, {k}, {});
            // The ID is the starting position, so comparing IDs at the end compares whole
            // permutations, including the order of equal keys.
            ref.push_back({k, i, 0});
        }
        auto cmp = [system](const TRefItem& a, const TRefItem& b) {
            return NaturalCompare(a.Key, b.Key, system, system);
        };
        if (stable)
            for (int i = 0; i < n; ++i) ref[i].SortOrder = i;
        // With two items and two fixed rows the upper bound would be -1, so the reference sort
        // runs just when two or more items can move.
        if (n - 1 - fixed > 0) RefQuickSort(ref, 0, n - 1 - fixed, desc, cmp);
        if (stable) {
            // The repair joins neighbours with identical bytes, not ones that merely compare
            // equal, so b B b stays three separate runs. Passing over the fixed rows does not move
            // them: they have the highest SortOrder values and come last in a run already.
            for (int s = 0; s < n;) {
                int e = s + 1;
                while (e < n && ref[e].Key == ref[s].Key) ++e;
                // The run is sorted ascending even after a descending sort, so identical keys
                // return to their original order.
                if (e - s >= 2)
                    RefQuickSort(ref, s, e - 1, false, [](const TRefItem& a, const TRefItem& b) {
                        return a.SortOrder < b.SortOrder ? -1 : (a.SortOrder > b.SortOrder ? 1 : 0);
                    });
                s = e;
            }
        }
        L.Sort(vlvColCustomStr, 0, desc);
        for (int i = 0; i < n; ++i) ASSERT_EQ(L.ItemStore[i].ID, ref[i].ID) << "round " << round << " position " << i;
    }
}

}  // namespace

namespace {

// Long lists are sorted on all cores: the order must still be exactly the sequential
// quicksort's with its run repair, for every sort type, direction and stability, with
// keys that compare equal without being the same bytes, and with reorderings made of one
// long cycle (shuffled keys) or of many short ones (a sorted list sorted the other way).
TEST(VirtualListSortOracle, LongListsSortedOnAllCoresKeepTheSequentialOrder) {
    struct TCase {
        TVirtualListViewSortType Type;
        bool IgnoreCase, Integer, Stable, Descending, Presorted;
        int Fixed;
    };
    const TCase cases[] = {
        {vlvSortTypeNatural, false, false, true, false, false, 0},
        {vlvSortTypeNatural, true, false, true, true, false, 2},
        {vlvSortTypeNatural, false, false, false, false, false, 1},
        {vlvSortTypeAlphabetical, true, false, true, false, false, 0},
        {vlvSortTypeAlphabetical, false, false, true, true, true, 0},
        {vlvSortTypeSystem, true, false, true, false, false, 3},
        {vlvSortTypeSystem, false, false, false, true, false, 0},
        {vlvSortTypeNatural, false, true, true, false, false, 1},
        {vlvSortTypeNatural, false, true, false, true, false, 0},
        {vlvSortTypeNatural, false, true, true, true, true, 0},
    };
    const int n = 70000;
    std::mt19937 rng(11);
    for (const TCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + (c.Integer ? " integer" : " text") +
                     (c.Stable ? " stable" : "") + (c.Descending ? " descending" : "") +
                     (c.Presorted ? " presorted" : "") + " fixed " + std::to_string(c.Fixed));
        // Few distinct keys, so that long runs of equal keys form, and mixed cases and
        // leading zeros, so that keys compare equal without the same bytes.
        std::vector<std::string> texts(n);
        std::vector<int64_t> numbers(n);
        for (int i = 0; i < n; ++i) {
            const char* stems[] = {"a", "A", "b", "B", "ab", "aB", "Ab", "a 0", "a00"};
            // Nine stems and 300 numbers give 2700 texts before the extra zero, about 26 items per
            // text.
            texts[i] = stems[rng() % std::size(stems)] + std::to_string(rng() % 300);
            if (rng() % 7 == 0) texts[i] = "0" + texts[i];
            numbers[i] = int64_t(rng() % 5000) - 2500;
        }
        if (c.Presorted) {
            // Texts and numbers are sorted apart from each other. Their pairing does not matter,
            // since a case sorts by one of them and the cells are checked by ID.
            std::sort(texts.begin(), texts.end());
            std::sort(numbers.begin(), numbers.end());
        }
        // Outside the system order, ignoring case means comparing upper-cased keys. The run repair
        // sees those keys too, so a1 and A1 belong to one run, whereas the system order leaves
        // them apart.
        const bool upper = c.IgnoreCase && c.Type != vlvSortTypeSystem;
        std::vector<TRefItem> ref(n);
        std::vector<int64_t> refNumbers(n);
        TVirtualListViewCore L;
        L.AddColumn(vlvColCustomStr, 0, "k", 10);
        L.AddColumn(vlvColCustomInt, 0, "v", 10);
        L.SortType = c.Type;
        L.SortIgnoreCase = c.IgnoreCase;
        L.SortStable = c.Stable;
        L.FixedRowsBottom = c.Fixed;
        L.BeginUpdate();
        for (int i = 0; i < n; ++i) {
            L.AddItemInt64(i, false, {numbers[i]}, {texts[i]});
            // The reference keeps the key as the list makes it; the integer key is found by ID.
            ref[i] = {upper ? UTF8UpperCase(texts[i]) : texts[i], i, c.Stable ? i : 0};
            // Indexed by ID, not by position, because the reference records move while sorting and
            // this array does not.
            refNumbers[i] = numbers[i];
        }
        L.EndUpdate();
        const bool system = c.Type == vlvSortTypeSystem;
        const TVirtualListViewSortType type = c.Type;
        auto cmp = [&](const TRefItem& a, const TRefItem& b) -> int {
            if (c.Integer) {
                const int64_t x = refNumbers[a.ID], y = refNumbers[b.ID];
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            if (type == vlvSortTypeAlphabetical) {
                const int r = a.Key.compare(b.Key);
                return r < 0 ? -1 : (r > 0 ? 1 : 0);
            }
            return NaturalCompare(a.Key, b.Key, system, system && c.IgnoreCase);
        };
        // No guard is needed here: 70000 items with at most 3 fixed rows leave a range to sort.
        RefQuickSort(ref, 0, n - 1 - c.Fixed, c.Descending, cmp);
        if (c.Stable) {
            for (int s = 0; s < n;) {
                int e = s + 1;
                // Integer runs are told by their numbers, since the text key plays no part in such
                // a case.
                while (e < n && (c.Integer ? refNumbers[ref[e].ID] == refNumbers[ref[s].ID] : ref[e].Key == ref[s].Key))
                    ++e;
                if (e - s >= 2)
                    RefQuickSort(ref, s, e - 1, false, [](const TRefItem& a, const TRefItem& b) {
                        return a.SortOrder < b.SortOrder ? -1 : (a.SortOrder > b.SortOrder ? 1 : 0);
                    });
                s = e;
            }
        }
        L.Sort(c.Integer ? vlvColCustomInt : vlvColCustomStr, 0, c.Descending);
        ASSERT_EQ(L.ItemCount(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(L.ItemStore[i].ID, ref[i].ID) << "position " << i;
            // The records moved whole: their cells came along.
            ASSERT_EQ(L.ItemStore[i].StrCells[0], texts[ref[i].ID]) << "position " << i;
            ASSERT_EQ(L.ItemStore[i].IntCells[0], numbers[ref[i].ID]) << "position " << i;
        }
    }
}

// The random order of a long list moves every record but the fixed bottom rows, keeps
// each record whole and loses none.
TEST(VirtualListSortOracle, LongListsShuffledOnAllCoresKeepEveryRecord) {
    const int n = 80000;
    TVirtualListViewCore L;
    L.AddColumn(vlvColCustomStr, 0, "k", 10);
    L.AddColumn(vlvColCustomInt, 0, "v", 10);
    L.SortType = vlvSortTypeRandom;
    L.FixedRowsBottom = 2;
    L.BeginUpdate();
    // Both cells can be computed from the ID, so the loop below can tell for each record whether
    // its parts stayed together: ID 5 must come with 15 and "item 5".
    for (int i = 0; i < n; ++i) L.AddItemInt64(i, false, {int64_t(i) * 3}, {"item " + std::to_string(i)});
    L.EndUpdate();
    L.Sort(vlvColCustomStr, 0, false);
    std::vector<bool> seen(n, false);
    int moved = 0;
    for (int i = 0; i < n; ++i) {
        const TVirtualListViewItem& item = L.ItemStore[i];
        ASSERT_GE(item.ID, 0);
        ASSERT_LT(item.ID, n);
        // With n records, IDs from 0 to n - 1 and no repeat, none can be missing. The range checks
        // come first because the ID indexes seen.
        ASSERT_FALSE(seen[item.ID]) << "ID " << item.ID << " twice";
        seen[item.ID] = true;
        ASSERT_EQ(item.StrCells[0], "item " + std::to_string(item.ID));
        ASSERT_EQ(item.IntCells[0], int64_t(item.ID) * 3);
        if (item.ID != i) ++moved;
    }
    EXPECT_EQ(L.ItemStore[n - 2].ID, n - 2);
    EXPECT_EQ(L.ItemStore[n - 1].ID, n - 1);
    // A uniform shuffle leaves about one record in place on average, so half of the list is a
    // loose bound.
    EXPECT_GT(moved, n / 2);
}

// A long list is filtered on all cores: the shown rows are exactly the passing items, in
// store order, with the last filter deciding.
TEST(VirtualListSortOracle, LongListsFilteredOnAllCoresShowThePassingItemsInOrder) {
    const int n = 90000;
    TVirtualListViewCore L;
    L.AddColumn(vlvColCustomStr, 0, "k", 10);
    L.AddColumn(vlvColCustomInt, 0, "v", 10);
    std::mt19937 rng(5);
    std::vector<std::string> texts(n);
    std::vector<int64_t> numbers(n);
    L.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        texts[i] = "w" + std::to_string(rng() % 1000);
        numbers[i] = int64_t(rng() % 4);
        L.AddItemInt64(i, false, {numbers[i]}, {texts[i]});
    }
    L.EndUpdate();
    // Text containing "7", then the integer filter decides: not 2.
    L.Filters = {{vlvColCustomStr, 0, "7", 0, 2, 0}, {vlvColCustomInt, 0, "", 2, 1, 1}};
    L.SetFilterOn(true);
    std::vector<int32_t> expected;
    for (int i = 0; i < n; ++i)
        if (numbers[i] != 2) expected.push_back(i);
    // The text filter has no effect here, because the integer filter applies to each item and
    // overrides it. Numbers run from 0 to 3, so about a quarter of the items are hidden.
    EXPECT_EQ(L.FilteredIndices(), expected);
    L.Filters = {{vlvColCustomStr, 0, "7", 0, 2, 0}};
    // Filters was replaced directly while the filter is on; ApplyFilter() works the rows out again
    // from the new records.
    L.ApplyFilter();
    expected.clear();
    for (int i = 0; i < n; ++i)
        if (texts[i].find('7') != std::string::npos) expected.push_back(i);
    // Of the numbers 0 to 999, 271 contain a 7, so roughly 27 percent of the items remain.
    EXPECT_EQ(L.FilteredIndices(), expected);
    EXPECT_EQ(L.RowCount(), int32_t(expected.size()));
}

}  // namespace
