// Check marks, the selection event and rearranging of rows by the user.
#include "VirtualListViewCore.h"

// Carries out the user's actions on rows and cells: a list row is translated to its store index,
// ItemStore is changed, and the owner hears of it through optional events. A cell edit starts from
// a cell info filled by CellInfoOfRow, goes through PrepareCellEdit, which either hands out an
// editor text or writes the value at once, and ends in CommitCellEdit with the edited text. The
// cell info is a snapshot holding a store index, so reordering the store in between can make it
// point at another record.
bool TVirtualListViewCore::ToggleCheckOfRow(int32_t ARow) {
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0 || size_t(s) >= ItemStore.size()) return false;
    TVirtualListViewItem& it = ItemStore[size_t(s)];
    if (!it.Enabled) return false;
    it.Checked = !it.Checked;
    if (OnCheckItem) OnCheckItem(this, ARow, it.Checked, s, it.ID);
    Repaint();
    return true;
}

// Changes no state: it only adds the store index and ID to the event, and a row without an item
// raises none.
void TVirtualListViewCore::ListSelectItem(int32_t ARow, bool ASelected) {
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0 || size_t(s) >= ItemStore.size()) return;
    if (OnSelectVirtualListItem) OnSelectVirtualListItem(this, ARow, ASelected, s, ItemStore[size_t(s)].ID);
}

// Refused while filtering, because list rows are used here directly as store positions.
bool TVirtualListViewCore::RearrangeSelectedRows(int32_t ATargetRow) {
    if (FFilterOn) return false;
    const int32_t n = int32_t(ItemStore.size());
    // A target outside the list means appending at the end.
    const int32_t t = ATargetRow < 0 || ATargetRow >= n ? n : ATargetRow;
    std::vector<uint8_t> sel;
    GetRowSelection(sel);
    sel.resize(size_t(n), 0);
    TVirtualListViewItems rest, moved;
    rest.reserve(size_t(n));
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (sel[size_t(i)]) {
            moved.push_back(std::move(ItemStore[size_t(i)]));
            if (i < t) ++m;
        } else {
            rest.push_back(std::move(ItemStore[size_t(i)]));
        }
    }
    // Rows dragged downwards land after the row they were dropped on, rows dragged upwards
    // before it.
    size_t d = rest.size();
    // d counts positions in rest, which lacks the m moved rows from above the target. In A B C D
    // E, dropping B on D gives t=3, m=1, d=3 and so A C D B E; dropping D on B gives m=0, d=1 and
    // so A D B C E. The min matters when the target is itself selected: with rows 1 and 2 of three
    // dropped on row 2, t-m+1 is 2 but rest holds one row.
    if (t < n) d = std::min(rest.size(), size_t(m == 0 ? t : t - m + 1));
    rest.insert(rest.begin() + std::ptrdiff_t(d), std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    ItemStore = std::move(rest);
    // The selection goes by row, so keeping it would mark whichever items now stand at the old
    // positions.
    ClearSelection();
    UpdateItemCount();
    Repaint();
    if (OnRearrangingDone) OnRearrangingDone(this);
    if (OnChange) OnChange(this);
    return true;
}

void TVirtualListViewCore::InitCellInfo(TVirtualListViewCellInfo& AInfo) const {
    const int32_t tag = AInfo.Tag;
    AInfo = TVirtualListViewCellInfo();
    AInfo.Tag = tag;
}

// For a row or column out of range the result stays reset, keeping only the caller's Tag;
// otherwise the item's Tag replaces it.
void TVirtualListViewCore::CellInfoOfRow(int32_t ARow, int32_t AVisibleColumn, TVirtualListViewCellInfo& AInfo) const {
    InitCellInfo(AInfo);
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0 || size_t(s) >= ItemStore.size() || AVisibleColumn < 0 || AVisibleColumn >= HeaderColumnCount() ||
        size_t(AVisibleColumn) >= FVisibleColumns.size())
        return;
    AInfo.Row = ARow;
    AInfo.ItemIndex = s;
    AInfo.ID = ItemStore[size_t(s)].ID;
    AInfo.Tag = ItemStore[size_t(s)].Tag;
    AInfo.VisibleColumn = AVisibleColumn;
    AInfo.ColumnInfoIndex = FVisibleColumns[size_t(AVisibleColumn)];
    if (AInfo.ColumnInfoIndex >= 0 && size_t(AInfo.ColumnInfoIndex) < FColumnInfos.size()) {
        const TVirtualListViewColumnInfo& c = FColumnInfos[size_t(AInfo.ColumnInfoIndex)];
        AInfo.ColumnTag = c.ColumnTag;
        AInfo.ColumnType = c.ColumnType;
        AInfo.EditType = c.EditType;
        AInfo.FormatType = c.FormatType;
    }
    GetCellText(s, AVisibleColumn, AInfo.Text);
}

void TVirtualListViewCore::GetCellInfoBelow(const TVirtualListViewCellInfo& AInfo,
                                            TVirtualListViewCellInfo& AResult) const {
    // Without the test, a row of -1 would become 0 and yield the first row.
    CellInfoOfRow(AInfo.Row < 0 ? -1 : AInfo.Row + 1, AInfo.VisibleColumn, AResult);
}

void TVirtualListViewCore::GetCellInfoRight(const TVirtualListViewCellInfo& AInfo,
                                            TVirtualListViewCellInfo& AResult) const {
    CellInfoOfRow(AInfo.Row, AInfo.VisibleColumn + 1, AResult);
}

void TVirtualListViewCore::GetCellInfoLeft(const TVirtualListViewCellInfo& AInfo,
                                           TVirtualListViewCellInfo& AResult) const {
    // Left of column 0 this passes -1, which CellInfoOfRow rejects, so there is no wrap to the
    // previous row.
    CellInfoOfRow(AInfo.Row, AInfo.VisibleColumn - 1, AResult);
}

void TVirtualListViewCore::GetFirstCellInfoOfRow(int32_t ARow, TVirtualListViewCellInfo& AResult) const {
    CellInfoOfRow(ARow, 0, AResult);
}

void TVirtualListViewCore::GetLastCellInfoOfRow(int32_t ARow, TVirtualListViewCellInfo& AResult) const {
    CellInfoOfRow(ARow, HeaderColumnCount() - 1, AResult);
}

// Returns true only if an editor is to be opened; false covers both a refusal and a value already
// written here.
bool TVirtualListViewCore::PrepareCellEdit(const TVirtualListViewCellInfo& AInfo, std::string& AEditorText) {
    if (AInfo.EditType == vlvEditNone || AInfo.Row < 0 || AInfo.ItemIndex < 0 ||
        size_t(AInfo.ItemIndex) >= ItemStore.size() || !ItemStore[size_t(AInfo.ItemIndex)].Enabled)
        return false;
    std::string value;
    GetCellText(AInfo.ItemIndex, AInfo.VisibleColumn, value);
    bool canChange = true, showInput = true;
    if (OnCellChangeInit) OnCellChangeInit(this, AInfo, AInfo.ItemIndex, AInfo.ID, value, canChange, showInput);
    if (value == MissingText || !canChange) return false;
    if (showInput) {
        AEditorText = value;
        if (AInfo.FormatType == vlvFormatShowOption) {
            if (AInfo.ColumnType == vlvColCustomInt)
                OptionTextOfIndex(StrToIntDef(value, -1), AInfo.ColumnInfoIndex, AEditorText);
            else
                OptionValueOfKey(value, AInfo.ColumnInfoIndex, AEditorText);
        }
        return true;
    }
    // No editor is wanted, so the value left by the init handler is committed directly, and an
    // unchanged one raises no events.
    if (value != AInfo.Text) {
        if (OnCellChange) OnCellChange(this, AInfo, AInfo.ItemIndex, AInfo.ID, AInfo.Text, value, canChange);
        if (canChange) {
            SetCellText(AInfo.ItemIndex, AInfo.VisibleColumn, value);
            Repaint();
            if (OnCellChangeDone) OnCellChangeDone(this);
            if (OnChange) OnChange(this);
        }
    }
    return false;
}

void TVirtualListViewCore::CommitCellEdit(const TVirtualListViewCellInfo& AInfo, std::string ANew) {
    if (AInfo.FormatType == vlvFormatShowOption && ANew != MissingText) {
        if (AInfo.ColumnType == vlvColCustomInt) {
            const int32_t i = OptionIndexOfText(ANew, AInfo.ColumnInfoIndex);
            // An unknown option text becomes MissingText, which skips the write below.
            ANew = i == -1 ? MissingText : std::to_string(i);
        } else {
            std::string key;
            OptionKeyOfValue(ANew, AInfo.ColumnInfoIndex, key);
            // Here an unknown text becomes an empty string instead, which can clear the cell.
            ANew = key == MissingText ? std::string() : key;
        }
    }
    bool canChange = true;
    if (ANew != MissingText && ANew != AInfo.Text) {
        if (OnCellChange) OnCellChange(this, AInfo, AInfo.ItemIndex, AInfo.ID, AInfo.Text, ANew, canChange);
        if (canChange && SetCellText(AInfo.ItemIndex, AInfo.VisibleColumn, ANew)) Repaint();
    }
    // Only a refusal by OnCellChange suppresses these events; they also fire when the text was
    // unchanged.
    if (canChange) {
        if (OnCellChangeDone) OnCellChangeDone(this);
        if (OnChange) OnChange(this);
    }
}
