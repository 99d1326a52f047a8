// In-place editing of the list's cells: finding cells, their edit texts, the editing steps
// with the owner's three events, and storing values in the custom columns. The editor
// itself belongs to the widget (OpenCellEditor, CellEditorText, CloseCellEditor).
#include "FileListViewCore.h"

#include <cmath>

#include "ZelBasic.h"

// A single NUL byte stands for "no value" in the editing steps, so an empty text stays a value
// that a user may enter. Its length of one keeps it unequal to an empty string.
const std::string& TFileListViewCore::NoCellValue() {
  static const std::string nul(1, '\0');
  return nul;
}

void TFileListViewCore::ClearCellInfo(TFileListViewCellInfo& Cell) { Cell = TFileListViewCellInfo(); }

// The record is cleared first and filled only after every index has passed its check, so a failed
// check leaves it empty. Callers test for Row below 0. Column counts the visible columns, while
// ColumnInfoIndex is the place in ColumnInfos that it maps to.
void TFileListViewCore::MakeCellInfo(int32_t Row, int32_t Column, TFileListViewCellInfo& Cell) {
  ClearCellInfo(Cell);
  if (Row < 0 || Row >= RowCount() || Column < 0 || size_t(Column) >= VisibleColumnIndexes.size()) return;
  const int32_t item = RowToItemIndex(Row);
  if (item < 0) return;
  const int32_t info = VisibleColumnIndexes[size_t(Column)];
  if (info < 0 || size_t(info) >= ColumnInfos.size()) return;
  const TFileListViewColumnInfo& rec = ColumnInfos[size_t(info)];
  Cell.Row = Row;
  Cell.ItemIndex = item;
  Cell.ID = FileItems[size_t(item)].ID;
  Cell.Column = Column;
  Cell.ColumnInfoIndex = info;
  Cell.Tag = rec.Tag;
  Cell.ColumnType = rec.ColumnType;
  Cell.EditType = rec.EditType;
  Cell.FormatType = rec.FormatType;
  // This text is also the old value that StartCellEdit and ApplyCellEdit later compare a new value
  // with.
  Cell.Text = GetCellEditText(item, Column);
}

void TFileListViewCore::CellInfoAt(int32_t X, int32_t Y, TFileListViewCellInfo& Cell) {
  ClearCellInfo(Cell);
  const int32_t row = ViewRowAt(Y);
  const int32_t item = RowToItemIndex(row);
  if (row < 0 || item < 0) return;
  const int32_t p = std::max(ViewHScrollPos(), 0);
  const auto& cols = ViewColumns();
  // The right edges are summed from minus the scroll position. With widths 100 and 50 scrolled by
  // 30, the columns end at 70 and 120, so X = 69 hits column 0 and X = 70 column 1.
  int32_t edge = -p;
  // The widget's columns and the list's own may differ in number; the smaller count keeps both
  // lookups in range.
  const int32_t n = std::min<int32_t>(int32_t(cols.size()), int32_t(VisibleColumnIndexes.size()));
  for (int32_t c = 0; c < n; ++c) {
    edge += cols[size_t(c)].Width;
    if (edge > X) {
      MakeCellInfo(row, c, Cell);
      return;
    }
  }
  // Right of the last column: the row without a column.
  Cell.Row = row;
  Cell.ItemIndex = item;
  Cell.ID = FileItems[size_t(item)].ID;
}

// An empty cell has to stay empty: adding 1 to a Row of -1 would otherwise give row 0, a real
// cell. CellRight guards its column in the same way.
void TFileListViewCore::CellBelow(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next) {
  MakeCellInfo(Cell.Row < 0 ? -1 : Cell.Row + 1, Cell.Column, Next);
}

void TFileListViewCore::CellLeft(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next) {
  MakeCellInfo(Cell.Row, Cell.Column > 0 ? Cell.Column - 1 : -1, Next);
}

void TFileListViewCore::CellRight(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next) {
  MakeCellInfo(Cell.Row, Cell.Column < 0 ? -1 : Cell.Column + 1, Next);
}

void TFileListViewCore::FirstCellOfRow(int32_t Row, TFileListViewCellInfo& Next) { MakeCellInfo(Row, 0, Next); }

// With no visible columns the index becomes -1, which MakeCellInfo answers with an empty record.
void TFileListViewCore::LastCellOfRow(int32_t Row, TFileListViewCellInfo& Next) {
  MakeCellInfo(Row, int32_t(VisibleColumnIndexes.size()) - 1, Next);
}

std::string TFileListViewCore::GetCellEditText(int32_t ItemIndex, int32_t Column) {
  TFileListViewColumnType type = flvColNone;
  int32_t id = 0;
  if (!GetColumnType(Column, type, id)) return std::string();
  return GetEditText(ItemIndex, type, id);
}

std::string TFileListViewCore::GetEditText(int32_t ItemIndex, TFileListViewColumnType ColumnType, int32_t ID) {
  if (ItemIndex < 0 || ItemIndex >= ItemCount()) return std::string();
  const TFileListViewItem& it = FileItems[size_t(ItemIndex)];
  // An entry without audio data gives a null pointer here, and the audio columns below then yield
  // an empty text.
  const TFileListViewAudioInfo* audio =
      it.AudioInfoIndex >= 0 && size_t(it.AudioInfoIndex) < AudioInfos.size() ? &AudioInfos[size_t(it.AudioInfoIndex)]
                                                                               : nullptr;
  switch (ColumnType) {
    case flvColName: return it.Name;
    case flvColExt: return it.Ext;
    case flvColType: return GetCategoryName(it.Category);
    case flvColSize: return it.IsFolder ? std::string(" ") : FormatFileSize(it.Size);
    case flvColDate: return FormatDateTimeDefault(it.Date, ShortDateFormat, LongTimeFormat);
    case flvColPath: return it.FileName;
    case flvColFolder: return PathFolderPart(it.FileName, ExportFormat.FolderColumnIndex);
    // The number comes from the place in FileItems and not from the row shown: item 0 gives "1" in
    // whichever row it stands.
    case flvColNumbering: return std::to_string(int64_t(ItemIndex) + 1);
    case flvColPathLength: return std::to_string(it.PathLength);
    case flvColFolderLevel: return std::to_string(it.FolderLevel);
    case flvColVolumeName:
      return it.VolumeInfoIndex >= 0 && size_t(it.VolumeInfoIndex) < VolumeInfos.size()
                 ? VolumeInfos[size_t(it.VolumeInfoIndex)].VolumeName
                 : std::string();
    case flvColAudioArtist: return audio ? audio->Artist : std::string();
    case flvColAudioTitle: return audio ? audio->Title : std::string();
    case flvColAudioAlbum: return audio ? audio->Album : std::string();
    case flvColAudioTrack: return audio ? audio->Track : std::string();
    case flvColAudioDiscNumber: return audio ? audio->DiscNumber : std::string();
    case flvColAudioYear: return audio ? audio->Year : std::string();
    case flvColAudioGenre: return audio ? audio->Genre : std::string();
    case flvColAudioComment: return audio ? audio->Comment : std::string();
    case flvColStatus: return GetStatusText(it.Status);
    case flvColCustomStr:
      return ID >= 0 && size_t(ID) < it.CustomStrColumns.size() ? it.CustomStrColumns[size_t(ID)] : std::string();
    case flvColCustomInt:
      return ID >= 0 && size_t(ID) < it.CustomIntColumns.size() ? std::to_string(it.CustomIntColumns[size_t(ID)])
                                                                : std::string();
    default: return "?";
  }
}

// An index without an option comes back as its number, so with three options 1 gives the second
// text and 7 gives "7".
std::string TFileListViewCore::GetOptionText(int32_t Index, int32_t ColumnInfoIndex) const {
  if (ColumnInfoIndex >= 0 && size_t(ColumnInfoIndex) < ColumnInfos.size()) {
    const TStrArray& opts = ColumnInfos[size_t(ColumnInfoIndex)].Options;
    if (Index >= 0 && size_t(Index) < opts.size()) return opts[size_t(Index)];
  }
  return std::to_string(Index);
}

// The reverse of GetOptionText: the match is exact, the first of equal options wins, and -1 means
// that the text is no option.
int32_t TFileListViewCore::GetOptionIndex(const std::string& Text, int32_t ColumnInfoIndex) const {
  if (ColumnInfoIndex < 0 || size_t(ColumnInfoIndex) >= ColumnInfos.size()) return -1;
  const TStrArray& opts = ColumnInfos[size_t(ColumnInfoIndex)].Options;
  for (size_t i = 0; i < opts.size(); ++i)
    if (opts[i] == Text) return int32_t(i);
  return -1;
}

// Stores into the two kinds of custom column and returns false for any other. An item's cell
// arrays are not enlarged here, so an ID beyond their size is refused too.
bool TFileListViewCore::SetCellValue(int32_t ItemIndex, int32_t Column, const std::string& Value) {
  TFileListViewColumnType type = flvColNone;
  int32_t id = 0;
  if (!GetColumnType(Column, type, id)) return false;
  if (ItemIndex < 0 || ItemIndex >= ItemCount() || id < 0) return false;
  TFileListViewItem& it = FileItems[size_t(ItemIndex)];
  if (type == flvColCustomStr) {
    if (size_t(id) >= it.CustomStrColumns.size()) return false;
    it.CustomStrColumns[size_t(id)] = Value;
    return true;
  }
  if (type == flvColCustomInt) {
    if (size_t(id) >= it.CustomIntColumns.size()) return false;
    // Blanks around a number are dropped, so " 42 " stores 42. An empty text, or one that does not
    // parse, leaves the old number in place.
    const std::string t = TrimStr(Value);
    int32_t v = 0;
    if (t.empty() || !TryStrToInt(t, v)) return false;
    it.CustomIntColumns[size_t(id)] = int64_t(v);
    return true;
  }
  return false;
}

namespace {
bool IsCustomValueColumn(TFileListViewColumnType Type) { return Type == flvColCustomInt || Type == flvColCustomStr; }
}  // namespace

// Begins an edit in one of two ways: the owner's event supplies the value and it is stored at
// once, or an editor opens and the value waits for ApplyCellEdit. A cell that is empty or has no
// edit type is ignored.
void TFileListViewCore::StartCellEdit(const TFileListViewCellInfo& Cell) {
  if (Cell.EditType == flvEditNone || Cell.Row < 0) return;
  std::string value = GetCellEditText(Cell.ItemIndex, Cell.Column);
  bool canChange = true;
  bool showEditInput = true;
  // The owner may replace the value, forbid the change or suppress the editor. Setting the value
  // to NoCellValue forbids it as well.
  if (OnCellChangeInit) OnCellChangeInit(this, Cell, Cell.ItemIndex, Cell.ID, value, canChange, showEditInput);
  if (value == NoCellValue() || !canChange) return;
  if (!showEditInput) {
    if (value != Cell.Text && OnCellChange)
      OnCellChange(this, Cell, Cell.ItemIndex, Cell.ID, Cell.Text, value, canChange);
    // OnCellChange may have withdrawn the permission, so it is tested again before storing. The
    // result of SetCellValue is not used: for a column that is not custom nothing is stored, and
    // the done event still follows.
    if (canChange) {
      SetCellValue(Cell.ItemIndex, Cell.Column, value);
      ViewRepaint();
      if (OnCellChangeDone) OnCellChangeDone(this);
    }
    return;
  }
  std::string start = value;
  // A custom cell with options holds an option's index, but the editor shows its text: a stored
  // "1" opens with the second option. ApplyCellEdit translates back.
  if (Cell.FormatType == flvFormatShowOption)
    start = IsCustomValueColumn(Cell.ColumnType) ? GetOptionText(StrToIntDef(value, -1), Cell.ColumnInfoIndex)
                                                 : std::string();
  // A previous editor never survives the next one.
  if (CellEditing) EndCellEdit();
  // The editing state is set only once the editor is open. If opening fails, CellEditing stays
  // false and the apply and end steps do nothing.
  if (!OpenCellEditor(Cell, start)) return;
  EditCell = Cell;
  CellEditing = true;
}

// Takes the editor's text over but leaves the editor open; EndCellEdit closes it. The two are
// separate so that Escape can close without storing.
void TFileListViewCore::ApplyCellEdit() {
  if (!CellEditing) return;
  std::string newValue = NoCellValue();
  const std::string oldValue = EditCell.Text;
  bool canChange = true;
  std::string text;
  if (EditCell.EditType != flvEditNone && CellEditorText(text)) newValue = text;
  // Turns the option's text back into its index before the comparison, as the old value is an
  // index too. A text that is no option becomes NoCellValue, so the cell keeps what it had.
  if (EditCell.FormatType == flvFormatShowOption && IsCustomValueColumn(EditCell.ColumnType)) {
    const int32_t i = GetOptionIndex(newValue, EditCell.ColumnInfoIndex);
    newValue = i != -1 ? std::to_string(i) : NoCellValue();
  }
  // The events may close the editor; work on a copy of the cell.
  const TFileListViewCellInfo cell = EditCell;
  if (newValue != NoCellValue() && newValue != oldValue) {
    if (OnCellChange) OnCellChange(this, cell, cell.ItemIndex, cell.ID, oldValue, newValue, canChange);
    if (canChange) SetCellValue(cell.ItemIndex, cell.Column, newValue);
  }
  // The done event also comes when nothing was changed, since canChange is still true then; only a
  // refusal by OnCellChange holds it back.
  if (canChange && OnCellChangeDone) OnCellChangeDone(this);
}

void TFileListViewCore::EndCellEdit() {
  if (!CellEditing) return;
  CloseCellEditor();
  ClearCellInfo(EditCell);
  CellEditing = false;
  ViewRepaint();
}

// Commands that remove, add or reorder entries call this first, because EditCell refers to its
// entry by index and would point at another one afterwards.
void TFileListViewCore::CommitCellEdit() {
  if (!CellEditing) return;
  ApplyCellEdit();
  EndCellEdit();
}

void TFileListViewCore::ScrollColumnIntoView(int32_t Column) {
  const int32_t n = int32_t(std::min(VisibleColumnIndexes.size(), ViewColumns().size()));
  if (Column < 0 || Column >= n) return;
  // The first and last columns scroll to the very ends; a single column counts as the first.
  if (Column == 0) {
    ViewScrollToLeftEnd();
    return;
  }
  if (Column == n - 1) {
    ViewScrollToRightEnd();
    return;
  }
  const int32_t p = std::max(ViewHScrollPos(), 0);
  const int32_t w = ViewWidth();
  int32_t l = 0;
  for (int32_t c = 0; c < Column; ++c) l += ViewColumns()[size_t(c)].Width;
  const int32_t r = l + ViewColumns()[size_t(Column)].Width;
  int32_t dx = 0;
  // A column cut off at the right is brought in with 50 to spare: at scroll 0 and width 300, a
  // column from 280 to 380 gives 380 - 300 - 0 + 50 = 130. One that starts left of the view is
  // aligned with its left edge.
  if (p + w < r)
    dx = r - w - p + 50;
  else if (l <= p)
    dx = l - p;
  if (dx != 0) ViewScrollBy(dx);
}

void TFileListViewCore::CellEditEscape() { EndCellEdit(); }

void TFileListViewCore::CellEditEnter() {
  if (!CellEditing) return;
  TFileListViewCellInfo next;
  // The next cell is worked out before the edit ends, because EndCellEdit clears EditCell.
  CellBelow(EditCell, next);
  ApplyCellEdit();
  EndCellEdit();
  ViewRepaint();
  if (next.Row < 0) return;
  // Scrolls one row beyond the next cell where there is one, so the row after it shows too: going
  // on to row 5 of 10 brings row 6 into view.
  ViewScrollRowIntoView(next.Row + 1 < RowCount() ? next.Row + 1 : next.Row);
  StartCellEdit(next);
}

void TFileListViewCore::CellEditTab(bool Backward) {
  if (!CellEditing) return;
  // Walks along the row until it meets a cell that can be edited or leaves the row, which gives an
  // empty record. The column moves by one each time, so the walk ends.
  const auto step = [this, Backward](const TFileListViewCellInfo& From, TFileListViewCellInfo& To) {
    TFileListViewCellInfo cur = From;
    for (;;) {
      if (Backward)
        CellLeft(cur, To);
      else
        CellRight(cur, To);
      if (To.Row < 0 || To.EditType != flvEditNone) return;
      cur = To;
    }
  };
  TFileListViewCellInfo next;
  step(EditCell, next);
  const int32_t row = EditCell.Row;
  ApplyCellEdit();
  EndCellEdit();
  ViewRepaint();
  // Nothing editable is left in this row, so the search goes on from the near end of the
  // neighbouring row. Only that one row is tried: if it has no editable cell either, editing
  // stops.
  if (next.Row < 0) {
    if (!Backward && row + 1 < RowCount())
      FirstCellOfRow(row + 1, next);
    else if (Backward && row > 0)
      LastCellOfRow(row - 1, next);
    else
      return;
    if (next.Row >= 0 && next.EditType == flvEditNone) {
      const TFileListViewCellInfo from = next;
      step(from, next);
    }
  }
  if (next.Row >= 0) StartCellEdit(next);
}

void TFileListViewCore::CellEditKeyPress(char& Key) {
  // The key is set to 0 before it is acted on, so the caller sees it as used up.
  if (Key == 27) {
    Key = 0;
    CellEditEscape();
  } else if (Key == 13) {
    Key = 0;
    CellEditEnter();
  }
}

void TFileListViewCore::CellEditKeyDown(uint16_t& Key, bool Shift) {
  if (Key != 9) return;
  Key = 0;
  CellEditTab(Shift);
}
