// What the virtual list view shows: rows, cell formats, option lists, colours, check boxes.
#include <algorithm>

#include "VirtualListViewCore.h"

// Turns store items into what the list shows. A list row is first mapped to a store index, through
// the filter when it is on; the row's cells are then built as text, where the column type picks
// the source and the format type the conversion. Option columns translate in both directions, from
// stored index or key to caption and back. Cell texts are built anew on each request, and a
// dynamic column calls the owner's handler meanwhile, so state read before that call is checked
// again after it.
int32_t TVirtualListViewCore::StoreIndexOfListItem(int32_t ARow) const {
    if (ARow < 0) return -1;
    int32_t s = ARow;
    if (FFilterOn) {
        // A row past the shown list names no item.
        if (static_cast<size_t>(ARow) >= FFilteredIndices.size()) return -1;
        s = FFilteredIndices[ARow];
    }
    // The filtered index is checked against the store too, because the store can be shorter than
    // when the filter list was built.
    return s < ItemCount() ? s : -1;
}

// Takes a store index, not a list row. It is not const because the dynamic column's handler can
// change the item's ID.
std::string TVirtualListViewCore::ShownCellText(int32_t AItemIndex, int32_t AVisibleColumn) {
    std::string text;
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return text;
    if (AVisibleColumn < 0 || AVisibleColumn >= static_cast<int32_t>(FVisibleColumns.size())) return text;
    const int32_t r = FVisibleColumns[AVisibleColumn];
    const TVirtualListViewColumnInfo& info = FColumnInfos[r];
    const TVirtualListViewItem& item = ItemStore[AItemIndex];
    switch (info.ColumnType) {
        case vlvColCustomStr:
            // The cast turns a negative DataIndex into a huge number, so this one test rejects
            // both ends. An item with fewer cells than the column needs shows an empty text.
            if (static_cast<size_t>(info.DataIndex) < item.StrCells.size()) text = item.StrCells[info.DataIndex];
            if (info.FormatType == vlvFormatShowOption) OptionValueOfKey(std::string(text), r, text);
            break;
        case vlvColCustomStrDynamic: {
            if (static_cast<size_t>(info.DataIndex) < item.StrCells.size()) text = item.StrCells[info.DataIndex];
            // The stored cell is the starting value, so a handler that leaves the text alone keeps
            // it.
            if (OnFetchDynamicStrColumnContent) {
                int32_t id = item.ID;
                const int32_t dataIndex = info.DataIndex;
                OnFetchDynamicStrColumnContent(this, AItemIndex, dataIndex, id, text);
                // The handler may change the item's ID (and, in theory, the store).
                if (AItemIndex < ItemCount()) ItemStore[AItemIndex].ID = id;
            }
            // Looks the column up again by index, since the handler may have changed the columns
            // and left the reference stale.
            if (r < static_cast<int32_t>(FColumnInfos.size()) && FColumnInfos[r].FormatType == vlvFormatShowOption)
                OptionValueOfKey(std::string(text), r, text);
            break;
        }
        case vlvColCustomInt: FormatIntCell(AItemIndex, r, text); break;
        default: break;
    }
    return text;
}

// A row without an item gives the default record: image -1, no texts and no check state.
TVirtualListViewRowData TVirtualListViewCore::ListData(int32_t ARow) {
    TVirtualListViewRowData data;
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0) return data;
    // The shorter of the two lists is the limit, so neither is read past its end.
    const int32_t columns = std::min<int32_t>(HeaderColumnCount(), static_cast<int32_t>(FVisibleColumns.size()));
    if (columns > 0) {
        data.ImageIndex = ItemStore[s].ImageIndex;
        if (FColumnInfos[FVisibleColumns[0]].ColumnType != vlvColNone) data.Caption = ShownCellText(s, 0);
        // Column 0 went into Caption, so SubItems starts with column 1.
        for (int32_t h = 1; h < columns; ++h)
            if (FColumnInfos[FVisibleColumns[h]].ColumnType != vlvColNone) data.SubItems.push_back(ShownCellText(s, h));
    }
    // The store size is tested again because a handler run by ShownCellText may have removed
    // items. With check boxes on, the image index is 0 or 1 and replaces the item's own image.
    if (FCheckboxes && s < ItemCount()) {
        data.ImageIndex = ItemStore[s].Checked ? 1 : 0;
        data.HasCheckState = true;
        data.Checked = ItemStore[s].Checked;
    }
    return data;
}

// Unpacks a 32-bit date and time with the date in the upper half. For example 0x5A8F6C5B gives
// year 45 + 1980 = 2025, month 4, day 15, then 13:34 and 27 * 2 = 54 seconds. Seconds are
// therefore even.
std::string TVirtualListViewCore::FileDateText(int64_t AValue) const {
    const uint32_t packed = static_cast<uint32_t>(AValue);
    const int32_t year = int32_t(packed >> 25) + 1980;
    const int32_t month = int32_t((packed >> 21) & 0x0F);
    const int32_t day = int32_t((packed >> 16) & 0x1F);
    const int32_t hour = int32_t((packed >> 11) & 0x1F);
    const int32_t minute = int32_t((packed >> 5) & 0x3F);
    const int32_t second = int32_t(packed & 0x1F) * 2;
    TDateTime date = 0, time = 0;
    // A packed value that is no valid date shows nothing.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return {};
    return FormatDateTimeDefault(date + time, ShortDateFormat, LongTimeFormat);
}

// The text is cleared first, so a bad index, another column type or a missing cell leaves it
// empty.
void TVirtualListViewCore::FormatIntCell(int32_t AItemIndex, int32_t AColumnInfo, std::string& AText) const {
    AText.clear();
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return;
    if (AColumnInfo < 0 || AColumnInfo >= static_cast<int32_t>(FColumnInfos.size())) return;
    const TVirtualListViewColumnInfo& info = FColumnInfos[AColumnInfo];
    const TInt64Array& cells = ItemStore[AItemIndex].IntCells;
    if (info.ColumnType != vlvColCustomInt || info.DataIndex < 0 || static_cast<size_t>(info.DataIndex) >= cells.size())
        return;
    const int64_t v = cells[info.DataIndex];
    switch (info.FormatType) {
        case vlvFormatShowOption:
            // Only the low 32 bits select the option: 4294967297 picks option 1.
            OptionTextOfIndex(static_cast<int32_t>(static_cast<uint32_t>(v)), AColumnInfo, AText);
            break;
        case vlvFormatSecToHMS: AText = SecondsToHMS(v, ":"); break;
        case vlvFormatSecToMSorHMS: AText = SecondsToHMSShort(v, ":"); break;
        // The value is in milliseconds and the formatter gets seconds, so 1500 is passed as 1.5.
        case vlvFormatMsToTime: AText = FormatDuration(double(v) / 1000.0, TimeFormat); break;
        case vlvFormatBytesToBestUnit: AText = FormatByteSize(v); break;
        case vlvFormatFileSize:
            AText = FormatSize(FileSizeType, FileSizeDecimalPlaces, FileSizeIncludeUnit, v, true);
            break;
        case vlvFormatFileDate: AText = FileDateText(v); break;
        // The value counts hundredths of a percent: 1234 is formatted from 12.34.
        case vlvFormat100To1Percent: AText = FormatFloatFixed(double(v) / 100.0, 2, false) + " %"; break;
        case vlvFormatLeadingZeros2: AText = PadLeftToWidth(std::to_string(v), '0', 2); break;
        case vlvFormatLeadingZeros3: AText = PadLeftToWidth(std::to_string(v), '0', 3); break;
        case vlvFormatLeadingZeros4: AText = PadLeftToWidth(std::to_string(v), '0', 4); break;
        default: AText = std::to_string(v); break;
    }
}

void TVirtualListViewCore::OptionTextOfIndex(int32_t AIndex, int32_t AColumnInfo, std::string& AText) const {
    if (AColumnInfo >= 0 && AColumnInfo < static_cast<int32_t>(FColumnInfos.size())) {
        const TStrArray& options = FColumnInfos[AColumnInfo].Options;
        if (AIndex >= 0 && static_cast<size_t>(AIndex) < options.size()) {
            AText = options[AIndex];
            return;
        }
    }
    // An index without an option shows as its number, so with three options index 5 gives "5".
    AText = std::to_string(AIndex);
}

// The first pair with the key wins; an unknown key is shown as it is.
void TVirtualListViewCore::OptionValueOfKey(const std::string& AKey, int32_t AColumnInfo, std::string& AText) const {
    if (AColumnInfo >= 0 && AColumnInfo < static_cast<int32_t>(FColumnInfos.size()))
        for (const auto& pair : FColumnInfos[AColumnInfo].OptionMap.Items)
            if (pair.Key == AKey) {
                AText = pair.Value;
                return;
            }
    AText = AKey;
}

// Reverse of OptionTextOfIndex. The match is exact, including case, and of equal captions the
// first index is returned.
int32_t TVirtualListViewCore::OptionIndexOfText(const std::string& AText, int32_t AColumnInfo) const {
    if (AColumnInfo < 0 || AColumnInfo >= static_cast<int32_t>(FColumnInfos.size())) return -1;
    const TStrArray& options = FColumnInfos[AColumnInfo].Options;
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == AText) return static_cast<int32_t>(i);
    return -1;
}

void TVirtualListViewCore::OptionKeyOfValue(const std::string& ACaption, int32_t AColumnInfo, std::string& AKey) const {
    if (AColumnInfo >= 0 && AColumnInfo < static_cast<int32_t>(FColumnInfos.size()))
        for (const auto& pair : FColumnInfos[AColumnInfo].OptionMap.Items)
            if (pair.Value == ACaption) {
                AKey = pair.Key;
                return;
            }
    // MissingText tells "no such caption" apart from a key that is an empty string.
    AKey = MissingText;
}

bool TVirtualListViewCore::CellStyleOfRow(int32_t ARow, int32_t AVisibleColumn, TFontStyles& AStyle,
                                          TGraphicsColor& AColor) const {
    // The row's own item, also while a filter maps rows to other store indices.
    const int32_t s = StoreIndexOfListItem(ARow);
    // AStyle and AColor keep the caller's values when the row has no item.
    if (s < 0) return false;
    const TVirtualListViewItem& item = ItemStore[s];
    AStyle = item.FontStyle;
    // Cell colours are indexed by visible column. With two entries, column 2 and later use the
    // item's FontColor.
    AColor = AVisibleColumn >= 0 && static_cast<size_t>(AVisibleColumn) < item.CellFontColors.size()
                 ? item.CellFontColors[AVisibleColumn]
                 : item.FontColor;
    return true;
}

void TVirtualListViewCore::SetShowIcons(bool AValue) {
    FShowIcons = AValue;
    ViewImagesChanged();
}

void TVirtualListViewCore::SetCheckboxes(bool AValue) {
    // An unchanged value returns early, which also leaves the current icon setting alone.
    if (AValue == FCheckboxes) return;
    FCheckboxes = AValue;
    // FCheckboxes is already set here, so ViewImagesChanged sees the new state. Turning check
    // boxes off leaves the icons off, even if they were shown before.
    SetShowIcons(false);
    if (AValue) SetShowIcons(true);
    Repaint();
}
