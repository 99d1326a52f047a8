// The virtual list view as tables: the item table (export and import) and the visible
// table with its tab-separated, CSV and plain-text forms.
#include <algorithm>

#include "VirtualListViewCore.h"
#include "ZelDocTXT.h"

void TVirtualListViewCore::ExportItems(bool AWithIDs, bool AWithChecked, bool AWithHeader, TStrArray2D& ATable) const {
    ATable.clear();
    // Columns ahead of the cells: ID and Tag, then the check mark. With both options, three string
    // and two integer columns, off is 3 and the row width 8.
    const size_t off = (AWithIDs ? 2 : 0) + (AWithChecked ? 1 : 0);
    const size_t w = off + static_cast<size_t>(FStrColumnCount) + static_cast<size_t>(FIntColumnCount);
    ATable.reserve(ItemStore.size() + (AWithHeader ? 1 : 0));
    if (AWithHeader) {
        // The header row starts as w empty texts, so the ID, Tag and check columns have no title.
        // Captions past the width are left out.
        TStrArray header(w);
        for (size_t h = 0; h < FHeaderColumns.size() && off + h < w; ++h) header[off + h] = FHeaderColumns[h].Caption;
        ATable.push_back(std::move(header));
    }
    // Goes through the whole store, so items hidden by a filter are exported too. String cells
    // come before integer cells, the order ImportItems reads.
    for (const TVirtualListViewItem& item : ItemStore) {
        TStrArray row;
        row.reserve(w);
        if (AWithIDs) {
            row.push_back(std::to_string(item.ID));
            row.push_back(std::to_string(item.Tag));
        }
        if (AWithChecked) row.push_back(item.Checked ? "1" : "0");
        row.insert(row.end(), item.StrCells.begin(), item.StrCells.end());
        for (int64_t v : item.IntCells) row.push_back(std::to_string(v));
        ATable.push_back(std::move(row));
    }
}

// Reads the layout that ExportItems writes and must be called with the same two options. A header
// row gets no special treatment and would come in as an item if it is wide enough. With AReplace
// false the rows are appended to the store.
void TVirtualListViewCore::ImportItems(bool AWithIDs, bool AWithChecked, bool AReplace, const TStrArray2D& ATable) {
    if (AReplace) {
        ItemStore.clear();
        FFilteredIndices.clear();
        ClearSelection();
    }
    const size_t n = (AWithIDs ? 2 : 0) + (AWithChecked ? 1 : 0) + static_cast<size_t>(FStrColumnCount) +
                     static_cast<size_t>(FIntColumnCount);
    const bool was = FUpdating;
    FUpdating = true;
    ItemStore.reserve(ItemStore.size() + ATable.size());
    for (const TStrArray& row : ATable) {
        // Short rows are skipped whole, which also makes the unchecked row accesses below valid.
        // With IDs, check marks, two string and one integer column n is 6: a row of 5 is dropped,
        // and from a row of 7 the last text is ignored.
        if (row.size() < n) continue;
        const int32_t idx = NewItem(0, false);
        TVirtualListViewItem& item = ItemStore[idx];
        size_t c = 0;
        if (AWithIDs) {
            int32_t v = 0;
            // Text that is not a number becomes 0 for ID and Tag; the row is still imported.
            item.ID = TryStrToInt(row[0], v) ? v : 0;
            v = 0;
            item.Tag = TryStrToInt(row[1], v) ? v : 0;
            c = 2;
        }
        // From here on c runs through the row, so check mark, strings and integers must be read in
        // this order. Only the exact text "1" sets the check mark.
        if (AWithChecked) item.Checked = row[c++] == "1";
        for (size_t i = 0; i < item.StrCells.size(); ++i) item.StrCells[i] = row[c++];
        // Integer cells are 64-bit: what the export wrote comes back.
        for (size_t i = 0; i < item.IntCells.size(); ++i) {
            int64_t v = 0;
            item.IntCells[i] = TryStrToInt64(row[c++], v) ? v : 0;
        }
        // Comes after the cells are filled, because the filter has to judge the imported values.
        FilterItemAdded(idx);
    }
    FUpdating = was;
    // Inside an enclosing batch the view is left to EndUpdate. The import raises neither
    // OnAddingDone nor OnChange.
    if (!was) UpdateItemCount();
}

// Builds the table in the order of the visible columns. The rows come straight from the store, in
// store order and regardless of a filter.
void TVirtualListViewCore::GetVisibleTable(bool AWithHeader, bool AFormatted, TStrArray2D& ATable) const {
    ATable.clear();
    const size_t columns = std::min(FHeaderColumns.size(), FVisibleColumns.size());
    ATable.reserve(ItemStore.size() + (AWithHeader ? 1 : 0));
    if (AWithHeader) {
        TStrArray header;
        header.reserve(columns);
        for (size_t h = 0; h < columns; ++h) header.push_back(FHeaderColumns[h].Caption);
        ATable.push_back(std::move(header));
    }
    for (size_t s = 0; s < ItemStore.size(); ++s) {
        const TVirtualListViewItem& item = ItemStore[s];
        // The row has its full width from the start, so a cell that is not filled stays empty and
        // the following ones keep their column.
        TStrArray row(columns);
        for (size_t h = 0; h < columns; ++h) {
            const int32_t r = FVisibleColumns[h];
            const TVirtualListViewColumnInfo& info = FColumnInfos[r];
            const size_t di = static_cast<size_t>(info.DataIndex);
            if (info.ColumnType == vlvColCustomStr) {
                if (di < item.StrCells.size()) row[h] = item.StrCells[di];
            } else if (info.ColumnType == vlvColCustomInt && di < item.IntCells.size()) {
                // FormatIntCell takes the store index and the index in FColumnInfos, not the
                // visible position h. Columns with the default format get the bare number even
                // when AFormatted is set.
                if (AFormatted && info.FormatType != vlvFormatDefault)
                    FormatIntCell(static_cast<int32_t>(s), r, row[h]);
                else
                    row[h] = std::to_string(item.IntCells[di]);
            }
        }
        ATable.push_back(std::move(row));
    }
}

void TVirtualListViewCore::AsTabSeparatedText(bool AWithHeader, bool AFormatted, std::string& AText) const {
    TStrArray2D table;
    GetVisibleTable(AWithHeader, AFormatted, table);
    AText = ImplodeCSVTable("\r\n", "\t", '"', table, false);
}

void TVirtualListViewCore::AsCSVText(bool AWithHeader, bool AFormatted, std::string& AText) const {
    TStrArray2D table;
    GetVisibleTable(AWithHeader, AFormatted, table);
    // Where the comma is the decimal separator, the semicolon parts the cells, so that a number
    // such as 3,5 is not taken for two.
    AText = ImplodeCSVTable("\r\n", GetDecimalSeparator() == ',' ? ";" : ",", '"', table, false);
}

void TVirtualListViewCore::AsPlainTextTable(bool AWithHeader, bool AFormatted, std::string& AText) const {
    TStrArray2D table;
    GetVisibleTable(AWithHeader, AFormatted, table);
    TDocTXT doc;
    const size_t columns = std::min(FHeaderColumns.size(), FVisibleColumns.size());
    for (size_t h = 0; h < columns; ++h)
        doc.SetColumnAlignment(static_cast<int32_t>(h), FColumnInfos[FVisibleColumns[h]].Alignment);
    TIntArray dividers;
    if (AWithHeader) dividers.push_back(1);
    // The table size includes the header row. With a header, 10 items and two fixed rows at the
    // bottom there are 11 rows, and the dividers are 1 and 9: the first data row and the first
    // fixed one.
    if (FixedRowsBottom > 0) dividers.push_back(static_cast<int32_t>(table.size()) - FixedRowsBottom);
    if (!dividers.empty()) doc.SetDividerRows(dividers);
    doc.AddTable(table);
    AText = doc.AsText;
}
