// The row store, the column model, cell input and batch mode of the virtual list view.
#include <algorithm>
#include <cmath>

#include "VirtualListViewCore.h"

// The special members are defaulted here in the source file, so the header needs only their
// declarations.
TVirtualListViewCore::TVirtualListViewCore() = default;

TVirtualListViewCore::~TVirtualListViewCore() = default;

// ---------------------------------------------------------------------------
// Rows as the list has them
// ---------------------------------------------------------------------------

void TVirtualListViewCore::ViewRowCountChanged(int32_t /*AOldCount*/, int32_t ANewCount) {
    // The selection is one byte per row position. Growing from 3 to 5 rows appends two unselected
    // marks, while shrinking drops the marks past the end; the rows that remain keep theirs.
    FSelection.resize(static_cast<size_t>(ANewCount), 0);
}

bool TVirtualListViewCore::IsRowSelected(int32_t ARow) const {
    // The range test comes before the element access, so a row outside the selection array,
    // negative ones included, simply counts as not selected.
    return ARow >= 0 && static_cast<size_t>(ARow) < FSelection.size() && FSelection[ARow] != 0;
}

void TVirtualListViewCore::GetRowSelection(std::vector<uint8_t>& AMask) const {
    // The mask gets exactly FRowCount entries whatever the length of FSelection; rows that
    // FSelection does not cover stay 0. The caller receives a copy, which later selection changes
    // do not touch.
    AMask.assign(static_cast<size_t>(FRowCount), 0);
    for (int32_t i = 0; i < FRowCount && static_cast<size_t>(i) < FSelection.size(); ++i) AMask[i] = FSelection[i];
}

int32_t TVirtualListViewCore::SelectedRowCount() const {
    // Counts the bytes equal to 1, which is why SelectRow stores 1 or 0 and no other value.
    return static_cast<int32_t>(std::count(FSelection.begin(), FSelection.end(), uint8_t(1)));
}

void TVirtualListViewCore::SelectRow(int32_t ARow, bool ASelected) {
    // Rows out of range are ignored. Neither a repaint nor an event follows, so a caller that
    // wants the change seen has to ask for it.
    if (ARow >= 0 && static_cast<size_t>(ARow) < FSelection.size()) FSelection[ARow] = ASelected ? 1 : 0;
}

void TVirtualListViewCore::ClearSelection() { std::fill(FSelection.begin(), FSelection.end(), uint8_t(0)); }

// Derives the row count anew and passes it to the view. With 10 items of which a filter shows 4,
// the count becomes 4. Call it after ItemStore and FFilteredIndices have both reached their new
// state, because it reads their sizes and repaints.
void TVirtualListViewCore::UpdateItemCount() {
    const int32_t old = FRowCount;
    FRowCount = FFilterOn ? static_cast<int32_t>(FFilteredIndices.size()) : ItemCount();
    ViewRowCountChanged(old, FRowCount);
    ViewRepaint();
}

// ---------------------------------------------------------------------------
// Adding
// ---------------------------------------------------------------------------

int32_t TVirtualListViewCore::NewItem(int32_t AID, bool AAtTop) {
    // The new item gets as many cells as the columns need at this moment; AddColumn widens it
    // later if columns follow. The item is not among the filtered rows yet: callers fill the cells
    // first and then call FilterItemAdded, so that the filter judges the finished item.
    TVirtualListViewItem item;
    item.ID = AID;
    item.StrCells.assign(static_cast<size_t>(FStrColumnCount), std::string());
    item.IntCells.assign(static_cast<size_t>(FIntColumnCount), 0);
    // On an empty store the top and the end are the same place, so the plain append below serves
    // both and there are no filtered indices to shift.
    if (AAtTop && !ItemStore.empty()) {
        ItemStore.insert(ItemStore.begin(), std::move(item));
        // Every shown row moves one store index down with its item.
        if (FFilterOn)
            for (int32_t& s : FFilteredIndices) ++s;
        return 0;
    }
    ItemStore.push_back(std::move(item));
    return ItemCount() - 1;
}

// Keeps the shown rows in step with the store while a filter is on: a new item that
// passes is shown at its place (items are added only at the top or at the end).
void TVirtualListViewCore::FilterItemAdded(int32_t AIndex) {
    // AIndex must be the store index that NewItem returned, after NewItem has shifted the older
    // indices. With indices {1, 4} after an insertion at the top, a passing item gives {0, 1, 4}.
    // This keeps the list ascending, which the binary search in SetItemLimit depends on.
    if (!FFilterOn || !ItemPassesFilters(AIndex)) return;
    if (AIndex == 0)
        FFilteredIndices.insert(FFilteredIndices.begin(), 0);
    else
        FFilteredIndices.push_back(AIndex);
}

void TVirtualListViewCore::AddingDone(int32_t AIndex) {
    // During a batch neither the view nor the handlers hear of single items; EndUpdate brings the
    // row count up to date once.
    if (FUpdating) return;
    // The count is updated before the handlers run, so that they find the new row already counted.
    UpdateItemCount();
    if (OnAddingDone) OnAddingDone(this, TIntArray{AIndex});
    if (OnChange) OnChange(this);
}

// The arrays may be shorter than the columns: two strings for three string columns fill the first
// two cells and leave the third empty. Four strings for three columns leave all three empty, since
// nothing is copied then. Returns the store index, which differs from the row number when a filter
// is on.
int32_t TVirtualListViewCore::AddItem(int32_t AID, bool AAtTop, const TStrArray& AStrCells,
                                      const TIntArray& AIntCells) {
    const int32_t idx = NewItem(AID, AAtTop);
    TVirtualListViewItem& item = ItemStore[idx];
    // A cell array longer than the columns is ignored whole.
    if (!AStrCells.empty() && AStrCells.size() <= item.StrCells.size())
        std::copy(AStrCells.begin(), AStrCells.end(), item.StrCells.begin());
    if (!AIntCells.empty() && AIntCells.size() <= item.IntCells.size())
        std::copy(AIntCells.begin(), AIntCells.end(), item.IntCells.begin());
    FilterItemAdded(idx);
    AddingDone(idx);
    return idx;
}

int32_t TVirtualListViewCore::AddItemWithTag(int32_t AID, int32_t ATag, const TStrArray& AStrCells,
                                             const TIntArray& AIntCells, bool AAtTop) {
    // The tag can only be set once AddItem has returned. Holding FUpdating keeps AddItem quiet
    // until then, so handlers run once and see the item with its tag. The former value is restored
    // rather than false, so an enclosing batch goes on and AddingDone stays silent in it.
    const bool was = FUpdating;
    FUpdating = true;
    const int32_t idx = AddItem(AID, AAtTop, AStrCells, AIntCells);
    ItemStore[idx].Tag = ATag;
    FUpdating = was;
    AddingDone(idx);
    return idx;
}

int32_t TVirtualListViewCore::AddItemInt64(int32_t AID, bool AAtTop, const TInt64Array& AIntCells,
                                           const TStrArray& AStrCells) {
    const int32_t idx = NewItem(AID, AAtTop);
    TVirtualListViewItem& item = ItemStore[idx];
    // Unlike AddItem, arrays that are too long are cut to the column count here instead of being
    // ignored: four values for three columns fill three cells.
    std::copy_n(AStrCells.begin(), std::min(AStrCells.size(), item.StrCells.size()), item.StrCells.begin());
    std::copy_n(AIntCells.begin(), std::min(AIntCells.size(), item.IntCells.size()), item.IntCells.begin());
    FilterItemAdded(idx);
    AddingDone(idx);
    return idx;
}

int32_t TVirtualListViewCore::AddCheckedItem(bool AChecked, int32_t AID, const std::string& S1,
                                             const std::string& S2, const std::string& S3,
                                             const std::string& S4, const std::string& S5,
                                             const std::string& S6) {
    const int32_t idx = NewItem(AID, false);
    TVirtualListViewItem& item = ItemStore[idx];
    item.Checked = AChecked;
    // Texts for columns that do not exist are dropped, so a list with two string columns can be
    // called with all six texts.
    auto put = [&item](size_t cell, const std::string& s) {
        if (cell < item.StrCells.size()) item.StrCells[cell] = s;
    };
    put(0, S1);
    // A text equal to MissingText leaves its cell empty. S2 and S3 are tested independently of
    // each other, but S5 and S6 count only when S4 is given.
    if (S2 != MissingText) put(1, S2);
    if (S3 != MissingText) put(2, S3);
    if (S4 != MissingText) {
        put(3, S4);
        if (S5 != MissingText) put(4, S5);
        if (S6 != MissingText) put(5, S6);
    }
    FilterItemAdded(idx);
    // Only the row count is updated here; OnAddingDone and OnChange are not raised, in contrast to
    // AddItem.
    if (!FUpdating) UpdateItemCount();
    return idx;
}

// AIndex is a store index, not a row. Cells beyond the end of a shorter array keep their old
// values, surplus values are dropped, and ID, Tag and Checked stay as they were. A batch holds
// back the repaint only: both events are raised even while FUpdating is set.
bool TVirtualListViewCore::ReplaceItem(int32_t AIndex, const TStrArray& AStrCells, const TIntArray& AIntCells) {
    if (AIndex < 0 || AIndex >= ItemCount()) return false;
    TVirtualListViewItem& item = ItemStore[AIndex];
    std::copy_n(AStrCells.begin(), std::min(AStrCells.size(), item.StrCells.size()), item.StrCells.begin());
    std::copy_n(AIntCells.begin(), std::min(AIntCells.size(), item.IntCells.size()), item.IntCells.begin());
    if (!FUpdating) Repaint();
    if (OnReplacingDone) OnReplacingDone(this, AIndex);
    if (OnChange) OnChange(this);
    return true;
}

// Returns the store index of the replaced or added item, or -1 if the ID is missing and may not be
// added. A new item goes to the end.
int32_t TVirtualListViewCore::SetItemByID(int32_t AID, bool AAddIfMissing, const TStrArray& AStrCells,
                                          const TIntArray& AIntCells) {
    const int32_t idx = IndexOfID(AID);
    if (idx >= 0) {
        ReplaceItem(idx, AStrCells, AIntCells);
        return idx;
    }
    return AAddIfMissing ? AddItem(AID, false, AStrCells, AIntCells) : -1;
}

int32_t TVirtualListViewCore::IndexOfID(int32_t AID) const {
    // A linear search from the top; if several items share an ID, the one with the lowest store
    // index wins.
    for (size_t i = 0; i < ItemStore.size(); ++i)
        if (ItemStore[i].ID == AID) return static_cast<int32_t>(i);
    return -1;
}

int32_t TVirtualListViewCore::NextFreeID(int32_t AStart) const {
    // The sum is formed in 64 bits because ID + 1 would overflow for an item with the ID
    // INT32_MAX; the result is capped at that value. With AStart 1 and the IDs 3 and 7 the result
    // is 8: gaps are not filled. An empty store gives AStart.
    int64_t next = AStart;
    for (const auto& item : ItemStore) next = std::max<int64_t>(next, int64_t(item.ID) + 1);
    return static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
}

// FUpdating is a flag and not a counter, so one EndUpdate ends the batch however often BeginUpdate
// was called. Methods that need quiet inside a batch therefore save and restore the flag instead
// of calling this pair.
void TVirtualListViewCore::BeginUpdate() { FUpdating = true; }

void TVirtualListViewCore::EndUpdate() {
    FUpdating = false;
    // Brings the view up to date after the batch. OnAddingDone and OnChange are not raised
    // afterwards for the items added meanwhile.
    UpdateItemCount();
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

void TVirtualListViewCore::ClearItemsSilently() {
    ItemStore.clear();
    // The filtered indices point into the store and must go with it; otherwise UpdateItemCount
    // would count rows without items while a filter is on. The selection is zeroed before the
    // resize, which by itself keeps old marks.
    FFilteredIndices.clear();
    ClearSelection();
    UpdateItemCount();
}

void TVirtualListViewCore::ClearItems() {
    ClearItemsSilently();
    if (OnDeletionDone) OnDeletionDone(this);
    if (OnChange) OnChange(this);
}

// Drops the columns as well as the items. FVisibleColumns holds indices into FColumnInfos, so the
// two are emptied together, and the cell counts return to 0 so that later items start without
// cells. No deletion or change event is raised.
void TVirtualListViewCore::Clear() {
    ItemStore.clear();
    FFilteredIndices.clear();
    FVisibleColumns.clear();
    FColumnInfos.clear();
    FHeaderColumns.clear();
    FStrColumnCount = 0;
    FIntColumnCount = 0;
    ClearSelection();
    ViewHeaderChanged();
    UpdateItemCount();
}

// Deletes the selected rows, or with AUnselected the shown rows that are not selected. It works in
// two passes: the first marks store indices and asks the handler, the second compacts the store.
// While marking, nothing is removed, so row numbers and store indices passed to OnDeleteItem keep
// their meaning from call to call.
void TVirtualListViewCore::DeleteItems(bool AUnselected) {
    // Without a handler the plain cases clear everything or nothing. While a filter is on
    // they do not apply: hidden items are never deleted.
    if (!OnDeleteItem && !FFilterOn) {
        const int32_t selected = SelectedRowCount();
        // With nothing selected, deleting the selected rows is a no-op that raises no event, while
        // deleting the unselected ones means clearing the list. The next test is the mirror case,
        // with everything selected.
        if (selected == 0) {
            if (AUnselected) ClearItems();
            return;
        }
        if (selected >= FRowCount) {
            if (!AUnselected) ClearItems();
            return;
        }
    }
    std::vector<uint8_t> mask;
    // The loop decides by a copy of the selection, so a handler that changes the selection does
    // not change which rows are visited.
    GetRowSelection(mask);
    std::vector<uint8_t> remove(ItemStore.size(), 0);
    bool applyToAll = false, decisionForAll = true;
    for (int32_t row = 0; row < FRowCount; ++row) {
        const bool selected = static_cast<size_t>(row) < mask.size() && mask[row] != 0;
        // Skips the rows on the other side of the choice: unselected ones when the selected are
        // deleted, selected ones when AUnselected is set.
        if (selected == AUnselected) continue;
        const int32_t s = StoreIndexOfListItem(row);
        if (s < 0) continue;
        // Deleting is the default; a handler has to clear canDelete to keep the item.
        bool canDelete = true;
        if (OnDeleteItem) {
            if (applyToAll) {
                canDelete = decisionForAll;
            } else {
                bool all = false;
                OnDeleteItem(this, row, s, ItemStore[s].ID, canDelete, all);
                // Once the handler sets its last argument, its current answer holds for the
                // remaining rows as well, and it is not called again. Answering "keep" this way
                // spares this row and those still to come, but not the ones already marked.
                if (all) {
                    applyToAll = true;
                    decisionForAll = canDelete;
                }
            }
        }
        // The handler may have changed the store.
        if (canDelete && static_cast<size_t>(s) < remove.size()) remove[s] = 1;
    }
    // Moves the kept items forward in one pass and preserves their order. With A, B, C, D and the
    // middle two marked, D moves to index 1, kept ends at 2 and the resize cuts the rest.
    size_t kept = 0;
    for (size_t i = 0; i < ItemStore.size(); ++i) {
        if (i < remove.size() && remove[i]) continue;
        // Items before the first gap are already in place; the test avoids moving an item onto
        // itself.
        if (kept != i) ItemStore[kept] = std::move(ItemStore[i]);
        ++kept;
    }
    ItemStore.resize(kept);
    ClearSelection();
    // After compaction the old filtered indices refer to former positions, so they are rebuilt
    // before UpdateItemCount takes their number as the row count.
    if (FFilterOn) ApplyFilterQuiet();
    UpdateItemCount();
    if (OnDeletionDone) OnDeletionDone(this);
    if (OnChange) OnChange(this);
}

void TVirtualListViewCore::SetItemLimit(int32_t AValue) {
    if (AValue == FItemLimit) return;
    FItemLimit = AValue;
    // A negative limit cuts nothing. Otherwise the items at the end go: a limit of 3 keeps the
    // store indices 0 to 2, and the filtered indices {0, 2, 3, 5} shrink to {0, 2}. No deletion
    // event is raised for them.
    if (AValue < 0 || ItemStore.size() <= static_cast<size_t>(AValue)) return;
    ItemStore.resize(static_cast<size_t>(AValue));
    if (FFilterOn) {
        // The shown indices are in store order: drop those past the cut.
        auto cut = std::lower_bound(FFilteredIndices.begin(), FFilteredIndices.end(), AValue);
        FFilteredIndices.erase(cut, FFilteredIndices.end());
    }
    if (!FUpdating) UpdateItemCount();
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

int32_t TVirtualListViewCore::FindColumnInfo(TVirtualListViewColumnType AColType, int32_t ADataIndex, bool ACreate) {
    // The column type and data index together identify a column. FVisibleColumns stores the index
    // returned here, so entries of FColumnInfos must not be removed or reordered on their own.
    for (size_t i = 0; i < FColumnInfos.size(); ++i)
        if (FColumnInfos[i].ColumnType == AColType && FColumnInfos[i].DataIndex == ADataIndex)
            return static_cast<int32_t>(i);
    if (!ACreate) return -1;
    TVirtualListViewColumnInfo info;
    info.ColumnType = AColType;
    info.DataIndex = ADataIndex;
    FColumnInfos.push_back(std::move(info));
    return static_cast<int32_t>(FColumnInfos.size()) - 1;
}

int32_t TVirtualListViewCore::SetColumnInfo(TVirtualListViewColumnType AColType, int32_t ADataIndex,
                                            const std::string& ACaption, int32_t AWidth, int32_t AColumnTag,
                                            TAlignment AAlignment, TVirtualListViewEditType AEditType,
                                            TVirtualListViewFormatType AFormatType, const TStrArray& AOptions) {
    const int32_t r = FindColumnInfo(AColType, ADataIndex, true);
    // The reference stays valid because FindColumnInfo has already done any appending; nothing
    // below may add to FColumnInfos while it is in use.
    TVirtualListViewColumnInfo& info = FColumnInfos[r];
    info.ColumnType = AColType;
    info.Alignment = AAlignment;
    info.Caption = ACaption;
    info.Width = AWidth;
    info.ColumnTag = AColumnTag;
    info.DataIndex = ADataIndex;
    info.EditType = AEditType;
    info.FormatType = AFormatType;
    if (AOptions.empty()) {
        info.Options.clear();  // the option map keeps its pairs
    } else if (AColType == vlvColCustomInt) {
        info.Options = AOptions;
    } else if (AColType == vlvColCustomStr) {
        info.OptionMap.Items.clear();
        info.Options.clear();
        for (const std::string& option : AOptions) {
            std::string key = option, caption = option;
            // Splits at the first equals sign only: "DE = Germany" gives the key "DE" and the
            // caption "Germany", and "a=b=c" the key "a" and the caption "b=c". An option without
            // the sign is its own key and caption, untrimmed.
            const size_t eq = option.find('=');
            if (eq != std::string::npos) {
                key = TrimStr(option.substr(0, eq));
                caption = TrimStr(option.substr(eq + 1));
            }
            info.Options.push_back(caption);
            info.OptionMap.Add(key, caption);
        }
    }
    return r;
}

// Returns the position among the visible columns, not the index in FColumnInfos, or -1 if refused.
// Adding the same type and data index twice overwrites the shared column info and shows it in two
// places.
int32_t TVirtualListViewCore::AddColumn(TVirtualListViewColumnType AColType, int32_t ADataIndex,
                                        const std::string& ACaption, int32_t AWidth, int32_t AColumnTag,
                                        TAlignment AAlignment, TVirtualListViewEditType AEditType,
                                        TVirtualListViewFormatType AFormatType, const TStrArray& AOptions) {
    if (AColType == vlvColNone || ADataIndex < 0) return -1;
    const int32_t r = SetColumnInfo(AColType, ADataIndex, ACaption, AWidth, AColumnTag, AAlignment, AEditType,
                                    AFormatType, AOptions);
    FVisibleColumns.push_back(r);
    if (AColType == vlvColCustomInt) {
        // The highest data index sets the cell count: data index 4 in a list without integer
        // columns makes five cells. Items already stored are widened at once, with 0 or empty
        // text, and cells are never taken away here.
        if (ADataIndex + 1 > FIntColumnCount) {
            FIntColumnCount = ADataIndex + 1;
            for (auto& item : ItemStore) item.IntCells.resize(static_cast<size_t>(FIntColumnCount), 0);
        }
    } else if (ADataIndex + 1 > FStrColumnCount) {
        FStrColumnCount = ADataIndex + 1;
        for (auto& item : ItemStore) item.StrCells.resize(static_cast<size_t>(FStrColumnCount));
    }
    // Header columns and FVisibleColumns grow side by side, so that the same position means the
    // same column in both.
    FHeaderColumns.push_back({ACaption, AWidth, AAlignment});
    ViewHeaderChanged();
    return static_cast<int32_t>(FVisibleColumns.size()) - 1;
}

bool TVirtualListViewCore::GetVisibleColumnInfo(int32_t AVisibleColumn, TVirtualListViewColumnType& AColType,
                                                int32_t& ADataIndex) const {
    // The outputs are set first, so a caller that ignores a false result still reads vlvColNone
    // and 0.
    AColType = vlvColNone;
    ADataIndex = 0;
    if (AVisibleColumn < 0 || AVisibleColumn >= HeaderColumnCount() ||
        AVisibleColumn >= static_cast<int32_t>(FVisibleColumns.size()))
        return false;
    const TVirtualListViewColumnInfo& info = FColumnInfos[FVisibleColumns[AVisibleColumn]];
    AColType = info.ColumnType;
    ADataIndex = info.DataIndex;
    return true;
}

void TVirtualListViewCore::SetColumnCaption(TVirtualListViewColumnType AColType, int32_t ADataIndex,
                                            const std::string& ACaption) {
    const int32_t r = FindColumnInfo(AColType, ADataIndex, false);
    if (r < 0) return;
    FColumnInfos[r].Caption = ACaption;
    // Refreshes captions only; widths set through SetHeaderColumnWidth survive.
    UpdateColumns(true, false);
}

void TVirtualListViewCore::UpdateColumns(bool ACaptions, bool AWidths) {
    // The two lists are walked to the shorter length, so neither is read past its end if they
    // differ.
    const size_t n = std::min(FVisibleColumns.size(), FHeaderColumns.size());
    if (ACaptions)
        for (size_t h = 0; h < n; ++h) FHeaderColumns[h].Caption = FColumnInfos[FVisibleColumns[h]].Caption;
    if (AWidths && !FColumnAutoSize) {
        for (size_t h = 0; h < n; ++h) FHeaderColumns[h].Width = FColumnInfos[FVisibleColumns[h]].Width;
    } else if (AWidths) {
        // Scales the stored widths to the control. Widths of 150 and 450 add up to 600; a control
        // 330 wide leaves room for 300, the ratio is 2 and the columns become 75 and 225. Starting
        // from the stored widths, not the current ones, keeps repeated calls from adding up
        // rounding losses.
        int64_t sum = 0;
        for (size_t h = 0; h < n; ++h) sum += FColumnInfos[FVisibleColumns[h]].Width;
        const int32_t room = ControlWidth() - 30;
        // No usable ratio: the widths stay as they are.
        if (sum > 0 && room > 0) {
            const double ratio = double(sum) / double(room);
            for (size_t h = 0; h < n; ++h)
                FHeaderColumns[h].Width =
                    static_cast<int32_t>(std::floor(double(FColumnInfos[FVisibleColumns[h]].Width) / ratio));
        }
    }
    ViewHeaderChanged();
}

void TVirtualListViewCore::SetHeaderColumnWidth(int32_t AColumn, int32_t AWidth) {
    // Changes the header alone. The width in FColumnInfos remains, and the next UpdateColumns with
    // AWidths works from that one again.
    if (AColumn >= 0 && AColumn < HeaderColumnCount()) FHeaderColumns[AColumn].Width = AWidth;
}

void TVirtualListViewCore::SetColumnAutoSize(bool AValue) {
    if (AValue == FColumnAutoSize) return;
    FColumnAutoSize = AValue;
    // Switching it on rescales at once; switching it off leaves the header widths as they are.
    if (AValue) UpdateColumns(false, true);
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

void TVirtualListViewCore::GetCellText(int32_t AItemIndex, int32_t AVisibleColumn, std::string& AText) const {
    // AItemIndex is a store index, so a caller with a row number has to map it first. The text is
    // cleared up front: a bad index or a missing cell yields an empty text, and a column type
    // without cells here yields a question mark.
    AText.clear();
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return;
    if (AVisibleColumn < 0 || AVisibleColumn >= static_cast<int32_t>(FVisibleColumns.size())) return;
    const TVirtualListViewColumnInfo& info = FColumnInfos[FVisibleColumns[AVisibleColumn]];
    const TVirtualListViewItem& item = ItemStore[AItemIndex];
    switch (info.ColumnType) {
        case vlvColCustomStr:
        case vlvColCustomStrDynamic:
            if (static_cast<size_t>(info.DataIndex) < item.StrCells.size()) AText = item.StrCells[info.DataIndex];
            break;
        case vlvColCustomInt:
            if (static_cast<size_t>(info.DataIndex) < item.IntCells.size())
                AText = std::to_string(item.IntCells[info.DataIndex]);
            break;
        default: AText.assign(1, '?'); break;
    }
}

// Returns true only if the cell was written. It neither repaints nor raises OnChange; that is left
// to the caller.
bool TVirtualListViewCore::SetCellText(int32_t AItemIndex, int32_t AVisibleColumn, const std::string& AText) {
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return false;
    if (AVisibleColumn < 0 || AVisibleColumn >= static_cast<int32_t>(FVisibleColumns.size())) return false;
    const TVirtualListViewColumnInfo& info = FColumnInfos[FVisibleColumns[AVisibleColumn]];
    TVirtualListViewItem& item = ItemStore[AItemIndex];
    switch (info.ColumnType) {
        case vlvColCustomStr:
        case vlvColCustomStrDynamic:
            if (static_cast<size_t>(info.DataIndex) >= item.StrCells.size()) return false;
            item.StrCells[info.DataIndex] = AText;
            return true;
        case vlvColCustomInt: {
            if (static_cast<size_t>(info.DataIndex) >= item.IntCells.size()) return false;
            const std::string t = TrimStr(AText);
            int32_t v = 0;
            // Blank text or text that does not parse is refused and the old number stays. The
            // value passes through a 32-bit variable, although the cell itself can hold 64 bits.
            if (t.empty() || !TryStrToInt(t, v)) return false;
            item.IntCells[info.DataIndex] = v;
            return true;
        }
        default: return false;
    }
}
