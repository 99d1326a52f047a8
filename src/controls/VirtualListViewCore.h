// The row store, column model, cell formats, filters, sorting and tables of the virtual
// list view, without a window. TVirtualListView (VirtualListView.h) is a table view over
// this core; tests and the benchmark drive the core directly.
//
// Rows and items: the store holds the items; the list shows rows. Without a filter row i
// shows store item i; while FilterOn it shows store item FilteredIndices[i]. Every
// operation that starts from a row reaches its item through StoreIndexOfListItem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZelArrayObjects.h"
#include "ZelBasic.h"
#include "ZelGraphicsTypes.h"

enum TVirtualListViewColumnType : int32_t {
    vlvColNone = 0,
    vlvColCustomStr = 1,
    vlvColCustomInt = 2,
    vlvColCustomStrDynamic = 3
};

enum TVirtualListViewFormatType : int32_t {
    vlvFormatDefault,
    vlvFormatShowOption,
    vlvFormatSecToHMS,
    vlvFormatSecToMSorHMS,
    vlvFormatMsToTime,
    vlvFormatBytesToBestUnit,
    vlvFormatFileSize,
    vlvFormatFileDate,
    vlvFormat100To1Percent,
    vlvFormatLeadingZeros2,
    vlvFormatLeadingZeros3,
    vlvFormatLeadingZeros4
};

enum TVirtualListViewEditType : int32_t { vlvEditNone, vlvEditText, vlvEditDropDown, vlvEditDropDownList };

enum TVirtualListViewSortType : int32_t {
    vlvSortTypeAlphabetical,
    vlvSortTypeNatural,
    vlvSortTypeSystem,
    vlvSortTypeRandom
};

struct TVirtualListViewItem {
    int32_t ImageIndex = -1;
    int32_t ID = 0;
    int32_t Tag = 0;
    TStrArray StrCells;
    TInt64Array IntCells;
    std::string SortText;
    int64_t SortValue = 0;
    TFontStyles FontStyle;
    TGraphicsColor FontColor = clBlack;
    std::vector<TGraphicsColor> CellFontColors;
    int32_t SortOrder = 0;
    bool Enabled = true;
    bool Checked = false;
};
using TVirtualListViewItems = std::vector<TVirtualListViewItem>;

struct TVirtualListViewColumnInfo {
    int32_t ColumnTag = 0;
    TVirtualListViewColumnType ColumnType = vlvColNone;
    std::string Caption;
    int32_t DataIndex = 0;
    int32_t Width = 0;
    TAlignment Alignment = taLeftJustify;
    TVirtualListViewFormatType FormatType = vlvFormatDefault;
    TVirtualListViewEditType EditType = vlvEditNone;
    TStrArray Options;
    TKeyValueArrayObj OptionMap;  // option key -> caption, text columns
};
using TVirtualListViewColumnInfos = std::vector<TVirtualListViewColumnInfo>;

// One filter; Filters are applied in order and the last applicable one decides.
struct TVirtualListViewFilterRec {
    int32_t ColumnType = vlvColCustomStr;  // 1 text, 2 integer
    int32_t DataIndex = 0;
    std::string Text;
    int32_t IntValue = 0;
    int32_t CompareMode = 0;  // 0 equal, 1 not equal, 2 contains, 3 starts with
    int32_t Kind = 0;         // 0 text filter, 1 integer filter
};
using TVirtualListViewFilterArray = std::vector<TVirtualListViewFilterRec>;

// One cell as handed to the owner by the editing events. Row is the list row (-1: the
// record names no cell).
struct TVirtualListViewCellInfo {
    int32_t ID = -1;
    int32_t ColumnTag = -1;
    int32_t Tag = 0;
    int32_t ItemIndex = -1;
    int32_t VisibleColumn = -1;
    int32_t ColumnInfoIndex = -1;
    int32_t Row = -1;
    TVirtualListViewColumnType ColumnType = vlvColNone;
    TVirtualListViewEditType EditType = vlvEditNone;
    TVirtualListViewFormatType FormatType = vlvFormatDefault;
    std::string Text;
};

// A header column of the list: what the header shows.
struct TVirtualListViewHeaderColumn {
    std::string Caption;
    int32_t Width = 0;
    TAlignment Alignment = taLeftJustify;
};

// What the list shows in one row: the image index, the caption (header column 0) and the
// texts of the further header columns.
struct TVirtualListViewRowData {
    int32_t ImageIndex = -1;
    std::string Caption;
    TStrArray SubItems;
    bool HasCheckState = false;
    bool Checked = false;
};

// The one-character text of code 0: "no text given" / "nothing found".
inline const std::string MissingText(1, '\0');

class TVirtualListViewCore {
public:
    using TSender = TVirtualListViewCore*;
    // Row arguments are list row numbers (the list item); AIndex and AItemIndex are store
    // indices, AID the item's ID.
    using TVirtualListViewSelectItemProc =
        std::function<void(TSender Sender, int32_t ARow, bool ASelected, int32_t AIndex, int32_t AID)>;
    using TVirtualListViewCellChangeProc =
        std::function<void(TSender Sender, const TVirtualListViewCellInfo& ACellInfo, int32_t AIndex,
                           int32_t AID, const std::string& AOldContent, const std::string& ANewContent,
                           bool& ACanChange)>;
    using TVirtualListViewDeleteItemProc = std::function<void(TSender Sender, int32_t ARow, int32_t AIndex,
                                                              int32_t AID, bool& ACanDelete, bool& AApplyToAll)>;
    using TVirtualListViewAddingDoneProc = std::function<void(TSender Sender, const TIntArray& ARecentlyAddedItems)>;
    using TVirtualListViewReplacingDoneProc = std::function<void(TSender Sender, int32_t AItemIndexReplaced)>;
    using TVirtualListViewCellChangeInitProc =
        std::function<void(TSender Sender, const TVirtualListViewCellInfo& ACellInfo, int32_t AIndex, int32_t AID,
                           std::string& AValue, bool& ACanChange, bool& AShowEditInput)>;
    using TVirtualListViewCheckItemProc =
        std::function<void(TSender Sender, int32_t ARow, bool AChecked, int32_t AIndex, int32_t AID)>;
    using TVirtualListViewFetchDynamicStrColumnContentProc = std::function<void(
        TSender Sender, int32_t AItemIndex, int32_t AStrColumnIndex, int32_t& AID, std::string& AContent)>;
    using TNotifyEvent = std::function<void(TSender Sender)>;
    using TColumnClickEvent = std::function<void(TSender Sender, int32_t AColumn)>;

    TVirtualListViewCore();
    virtual ~TVirtualListViewCore();
    TVirtualListViewCore(const TVirtualListViewCore&) = delete;
    TVirtualListViewCore& operator=(const TVirtualListViewCore&) = delete;

    // ---- store (rows)
    TVirtualListViewItems ItemStore;

    void Clear();
    int32_t AddItem(int32_t AID, bool AAtTop, const TStrArray& AStrCells, const TIntArray& AIntCells);
    int32_t AddItemWithTag(int32_t AID, int32_t ATag, const TStrArray& AStrCells, const TIntArray& AIntCells,
                           bool AAtTop);
    int32_t AddItemInt64(int32_t AID, bool AAtTop, const TInt64Array& AIntCells, const TStrArray& AStrCells);
    int32_t AddCheckedItem(bool AChecked, int32_t AID, const std::string& S1,
                           const std::string& S2 = MissingText, const std::string& S3 = MissingText,
                           const std::string& S4 = MissingText, const std::string& S5 = MissingText,
                           const std::string& S6 = MissingText);
    bool ReplaceItem(int32_t AIndex, const TStrArray& AStrCells, const TIntArray& AIntCells);
    int32_t SetItemByID(int32_t AID, bool AAddIfMissing, const TStrArray& AStrCells, const TIntArray& AIntCells);
    void DeleteItems(bool AUnselected);
    void DeleteSelectedItems() { DeleteItems(false); }
    void DeleteUnselectedItems() { DeleteItems(true); }
    void ClearItems();
    void ClearItemsSilently();
    int32_t ItemCount() const { return static_cast<int32_t>(ItemStore.size()); }
    void UpdateItemCount();
    int32_t IndexOfID(int32_t AID) const;
    int32_t NextFreeID(int32_t AStart) const;
    bool AnyItemSelected() const { return SelectedRowCount() > 0; }
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdating; }
    int32_t ItemLimit() const { return FItemLimit; }
    void SetItemLimit(int32_t AValue);

    // ---- columns
    int32_t AddColumn(TVirtualListViewColumnType AColType, int32_t ADataIndex, const std::string& ACaption,
                      int32_t AWidth, int32_t AColumnTag = 0, TAlignment AAlignment = taLeftJustify,
                      TVirtualListViewEditType AEditType = vlvEditNone,
                      TVirtualListViewFormatType AFormatType = vlvFormatDefault, const TStrArray& AOptions = {});
    int32_t SetColumnInfo(TVirtualListViewColumnType AColType, int32_t ADataIndex, const std::string& ACaption,
                          int32_t AWidth, int32_t AColumnTag = 0, TAlignment AAlignment = taLeftJustify,
                          TVirtualListViewEditType AEditType = vlvEditNone,
                          TVirtualListViewFormatType AFormatType = vlvFormatDefault, const TStrArray& AOptions = {});
    int32_t FindColumnInfo(TVirtualListViewColumnType AColType, int32_t ADataIndex, bool ACreate);
    bool GetVisibleColumnInfo(int32_t AVisibleColumn, TVirtualListViewColumnType& AColType,
                              int32_t& ADataIndex) const;
    void SetColumnCaption(TVirtualListViewColumnType AColType, int32_t ADataIndex, const std::string& ACaption);
    void UpdateColumns(bool ACaptions, bool AWidths);
    const TVirtualListViewColumnInfos& ColumnInfos() const { return FColumnInfos; }
    const TIntArray& VisibleColumns() const { return FVisibleColumns; }
    const std::vector<TVirtualListViewHeaderColumn>& HeaderColumns() const { return FHeaderColumns; }
    int32_t HeaderColumnCount() const { return static_cast<int32_t>(FHeaderColumns.size()); }
    // A header width changed by the user.
    void SetHeaderColumnWidth(int32_t AColumn, int32_t AWidth);
    int32_t StrColumnCount() const { return FStrColumnCount; }
    int32_t IntColumnCount() const { return FIntColumnCount; }
    bool ColumnAutoSize() const { return FColumnAutoSize; }
    void SetColumnAutoSize(bool AValue);

    // ---- cells
    void GetCellText(int32_t AItemIndex, int32_t AVisibleColumn, std::string& AText) const;
    bool SetCellText(int32_t AItemIndex, int32_t AVisibleColumn, const std::string& AText);

    // ---- display and cell formats
    int32_t StoreIndexOfListItem(int32_t ARow) const;
    // The text header column AVisibleColumn shows for store item AItemIndex (empty for
    // a column that shows nothing or an index outside the store).
    std::string ShownCellText(int32_t AItemIndex, int32_t AVisibleColumn);
    TVirtualListViewRowData ListData(int32_t ARow);
    void FormatIntCell(int32_t AItemIndex, int32_t AColumnInfo, std::string& AText) const;
    void OptionTextOfIndex(int32_t AIndex, int32_t AColumnInfo, std::string& AText) const;
    void OptionValueOfKey(const std::string& AKey, int32_t AColumnInfo, std::string& AText) const;
    int32_t OptionIndexOfText(const std::string& AText, int32_t AColumnInfo) const;
    void OptionKeyOfValue(const std::string& ACaption, int32_t AColumnInfo, std::string& AKey) const;
    // Font style and text colour of header column AVisibleColumn (0: the first column) of a row.
    bool CellStyleOfRow(int32_t ARow, int32_t AVisibleColumn, TFontStyles& AStyle, TGraphicsColor& AColor) const;
    bool ShowIcons() const { return FShowIcons; }
    void SetShowIcons(bool AValue);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool AValue);

    // ---- filtering and sorting
    TVirtualListViewFilterArray Filters;
    const TIntArray& FilteredIndices() const { return FFilteredIndices; }
    bool FilterOn() const { return FFilterOn; }
    void SetFilterOn(bool AValue);
    void ApplyFilter();
    bool ItemPassesFilters(int32_t AItemIndex) const;
    void Sort(TVirtualListViewColumnType AColType, int32_t ADataIndex, bool ADescending);
    void SortAscending(TVirtualListViewColumnType AColType, int32_t ADataIndex) { Sort(AColType, ADataIndex, false); }
    void SortDescending(TVirtualListViewColumnType AColType, int32_t ADataIndex) { Sort(AColType, ADataIndex, true); }
    void ColumnClick(int32_t AColumn);
    bool NextSortAscending() const { return FNextSortAscending; }
    bool Randomized() const { return FRandomized; }

    // ---- tables
    void ExportItems(bool AWithIDs, bool AWithChecked, bool AWithHeader, TStrArray2D& ATable) const;
    void ImportItems(bool AWithIDs, bool AWithChecked, bool AReplace, const TStrArray2D& ATable);
    void GetVisibleTable(bool AWithHeader, bool AFormatted, TStrArray2D& ATable) const;
    void AsTabSeparatedText(bool AWithHeader, bool AFormatted, std::string& AText) const;
    void AsCSVText(bool AWithHeader, bool AFormatted, std::string& AText) const;
    void AsPlainTextTable(bool AWithHeader, bool AFormatted, std::string& AText) const;

    // ---- check marks, selection and rearranging by the user (rows are list rows)
    // Toggles the check mark of the item a row shows (enabled items only) and raises
    // OnCheckItem; false when nothing toggled.
    bool ToggleCheckOfRow(int32_t ARow);
    // OnSelectVirtualListItem for the item a row shows.
    void ListSelectItem(int32_t ARow, bool ASelected);
    // Moves the items of the selected rows to a drop on row ATargetRow (-1 or past the last
    // row: the end). Refused while a filter is on, since the shown order is not the store order.
    bool RearrangeSelectedRows(int32_t ATargetRow);

    // ---- editing cells (a cell record names a cell when its Row is set; ItemIndex is the
    // store index of the item that row shows)
    void InitCellInfo(TVirtualListViewCellInfo& AInfo) const;
    void CellInfoOfRow(int32_t ARow, int32_t AVisibleColumn, TVirtualListViewCellInfo& AInfo) const;
    void GetCellInfoBelow(const TVirtualListViewCellInfo& AInfo, TVirtualListViewCellInfo& AResult) const;
    void GetCellInfoRight(const TVirtualListViewCellInfo& AInfo, TVirtualListViewCellInfo& AResult) const;
    void GetCellInfoLeft(const TVirtualListViewCellInfo& AInfo, TVirtualListViewCellInfo& AResult) const;
    void GetFirstCellInfoOfRow(int32_t ARow, TVirtualListViewCellInfo& AResult) const;
    void GetLastCellInfoOfRow(int32_t ARow, TVirtualListViewCellInfo& AResult) const;
    // The start of an edit: true when an editor should open with AEditorText. A value the
    // init handler supplies without input is stored here.
    bool PrepareCellEdit(const TVirtualListViewCellInfo& AInfo, std::string& AEditorText);
    // Stores what an editor holds (MissingText: nothing) with its events.
    void CommitCellEdit(const TVirtualListViewCellInfo& AInfo, std::string ANew);

    // ---- rows as the list has them
    // The list's row count as last set by UpdateItemCount.
    int32_t RowCount() const { return FRowCount; }
    virtual bool IsRowSelected(int32_t ARow) const;
    // One entry per row (RowCount), 1 for a selected row.
    virtual void GetRowSelection(std::vector<uint8_t>& AMask) const;
    virtual int32_t SelectedRowCount() const;
    virtual void SelectRow(int32_t ARow, bool ASelected);
    virtual void ClearSelection();
    // Width of the control in pixels (the header widths follow it with ColumnAutoSize).
    virtual int32_t ControlWidth() const { return FControlWidth; }
    void SetControlWidth(int32_t AWidth) { FControlWidth = AWidth; }

    // ---- plain properties
    bool AllowDublicates = false;
    bool AllowDelKey = true;
    bool AllowSortingColumnHeaders = true;
    bool CheckboxViaRow = false;
    bool DefaultDraw = false;
    TSizeType FileSizeType = sizeTypeBestUnit;
    int32_t FileSizeDecimalPlaces = 3;
    bool FileSizeIncludeUnit = true;
    std::string TimeFormat = "H:Mm:ss";
    TGraphicsColor ColorHighlight = clHighlight;
    bool SortStable = true;
    TVirtualListViewSortType SortType = vlvSortTypeNatural;
    bool SortIgnoreCase = true;
    int32_t FixedRowsBottom = 0;
    // The default date-time form of file dates (tokens d, m, y, h, n, s); the widget
    // takes both from the locale.
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongTimeFormat = "hh:nn:ss";

    // ---- events
    TVirtualListViewSelectItemProc OnSelectVirtualListItem;
    TVirtualListViewCellChangeProc OnCellChange;
    TVirtualListViewDeleteItemProc OnDeleteItem;
    TVirtualListViewAddingDoneProc OnAddingDone;
    TNotifyEvent OnDeletionDone;
    TNotifyEvent OnRearrangingDone;
    TVirtualListViewReplacingDoneProc OnReplacingDone;
    TNotifyEvent OnCellChangeDone;
    TVirtualListViewCellChangeInitProc OnCellChangeInit;
    TVirtualListViewCheckItemProc OnCheckItem;
    TNotifyEvent OnSortingDone;
    TVirtualListViewFetchDynamicStrColumnContentProc OnFetchDynamicStrColumnContent;
    TNotifyEvent OnCopy;
    TNotifyEvent OnPaste;
    TNotifyEvent OnChange;
    // The list's own header-click event, raised after the sorting of a header click.
    TColumnClickEvent OnColumnClick;

protected:
    // What the view does when the core changes. The core alone does nothing.
    virtual void ViewRowCountChanged(int32_t AOldCount, int32_t ANewCount);
    virtual void ViewRepaint() {}
    virtual void ViewHeaderChanged() {}
    virtual void ViewImagesChanged() {}
    void Repaint() { ViewRepaint(); }

private:
    int32_t NewItem(int32_t AID, bool AAtTop);
    void AddingDone(int32_t AIndex);
    void ApplyFilterQuiet();
    void FilterItemAdded(int32_t AIndex);
    void FinishSort();
    void SortRandom();
    std::string FileDateText(int64_t AValue) const;

    TVirtualListViewColumnInfos FColumnInfos;
    TIntArray FVisibleColumns;
    std::vector<TVirtualListViewHeaderColumn> FHeaderColumns;
    int32_t FStrColumnCount = 0;
    int32_t FIntColumnCount = 0;
    TIntArray FFilteredIndices;
    bool FUpdating = false;
    bool FNextSortAscending = true;
    bool FRandomized = false;
    bool FFilterOn = false;
    bool FShowIcons = false;
    bool FCheckboxes = false;
    bool FColumnAutoSize = false;
    int32_t FItemLimit = 0;
    int32_t FRowCount = 0;
    int32_t FControlWidth = 0;
    std::vector<uint8_t> FSelection;  // the selection of the core without a view
};
