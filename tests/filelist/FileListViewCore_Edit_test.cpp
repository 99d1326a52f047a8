// In-place editing, rearranging and the widget-free commands of the file list, on a core
// whose editor and view are simulated (rows 20 pixels high, an editor holding one text).
#include <gtest/gtest.h>

#include "FileListViewCore.h"

namespace {

// Stands in for the real widget so the core's editing, scrolling and selection logic can run
// without one. The core reaches its view through the protected overrides below, which answer from
// the public fields or record the call in them. A test sets those fields as the user's input,
// calls a core method, then reads the fields and FileItems back. Nothing here feeds back by
// itself: typing means assigning EditorText, and scrolling means assigning HPos.
class TTestList : public TFileListViewCore {
 public:
  bool EditorOpen = false;
  std::string EditorText;
  int32_t EditorsOpened = 0;
  int32_t HPos = 0;
  std::vector<int32_t> Scrolls;  // pixel distances; -1000000 left end, 1000000 right end
  std::vector<int32_t> RowsScrolledTo;
  TIntArray Selection;

  // Columns: 0 Name, 1 custom string 0 (edit), 2 custom integer 0 (edit), 3 Size,
  // 4 custom integer 1 (drop-down list of options a, b, c shown as their texts).
  TTestList(int32_t Rows) {
    // Every value is derived from the row so a mix-up shows in the result: entry 2 has ID 102,
    // name "f2", string "s2" and integers {2, 1}. The second integer is 1 throughout, which the
    // option column shows as "b".
    for (int32_t i = 0; i < Rows; ++i) {
      TFileListViewItem e;
      e.ID = 100 + i;
      e.Name = "f" + std::to_string(i);
      e.FileName = "/d/f" + std::to_string(i);
      e.CustomStrColumns = {"s" + std::to_string(i)};
      e.CustomIntColumns = {i, 1};
      FileItems.push_back(e);
    }
    // These are indexes into ColumnInfos, not list columns. VisibleColumnIndexes below maps one to
    // the other, so a test that needs a column's record goes through VisibleColumnIndexes[column].
    const int32_t name = ColumnInfoIndex(flvColName, 0, false);
    const int32_t size = ColumnInfoIndex(flvColSize, 0, false);
    const int32_t str = AddColumnInfo(flvColCustomStr, 0, "Str", 80, 7, taLeftJustify, flvEditText,
                                      flvFormatDefault, {}, true, true);
    const int32_t num = AddColumnInfo(flvColCustomInt, 0, "Int", 60, 8, taRightJustify, flvEditText,
                                      flvFormatDefault, {}, true, true);
    const int32_t opt = AddColumnInfo(flvColCustomInt, 1, "Opt", 70, 9, taLeftJustify, flvEditDropDownList,
                                      flvFormatShowOption, {"a", "b", "c"}, true, true);
    // With the widths 80, 60 and 70 given above, these two fix the column edges at 250, 330, 390,
    // 490 and 560, which the hit and scroll tests calculate with.
    ColumnInfos[size_t(name)].Width = 250;
    ColumnInfos[size_t(size)].Width = 100;
    // Size sits between two editable columns on purpose of the Tab test: a walk from column 2 has
    // to step over column 3 to reach column 4.
    VisibleColumnIndexes = {name, str, num, size, opt};
    UpdateColumns(true, true, true);
    RefreshList();
  }
  // Builds the cell from list coordinates and starts the edit through the core, so the owner's
  // init event and the edit type checks still apply. The editor may therefore stay closed after
  // this call.
  void Open(int32_t Row, int32_t Column) {
    TFileListViewCellInfo c;
    MakeCellInfo(Row, Column, c);
    StartCellEdit(c);
  }

 protected:
  // Accepts every request, so when an edit does not start the core has refused it earlier.
  // EditorsOpened tells an edit that never got an editor from one that was opened and closed
  // again.
  bool OpenCellEditor(const TFileListViewCellInfo&, const std::string& StartText) override {
    EditorOpen = true;
    EditorText = StartText;
    ++EditorsOpened;
    return true;
  }
  // Leaves Text untouched when no editor is open; the result alone says whether it was filled.
  bool CellEditorText(std::string& Text) const override {
    if (!EditorOpen) return false;
    Text = EditorText;
    return true;
  }
  // Only the flag drops; EditorText keeps its last content until the next opening overwrites it.
  void CloseCellEditor() override { EditorOpen = false; }
  // The test for negative Y comes first because integer division rounds toward zero: -5 / 20 is 0
  // and would hit the first row. With three rows, Y 45 gives row 2 and Y 65 gives 3, which is past
  // the end and becomes -1.
  int32_t ViewRowAt(int32_t Y) const override { return Y >= 0 && Y / 20 < RowCount() ? Y / 20 : -1; }
  int32_t ViewHScrollPos() const override { return HPos; }
  // Records the distance without moving HPos, so a test that needs a scrolled view must set HPos
  // itself.
  void ViewScrollBy(int32_t DX) override { Scrolls.push_back(DX); }
  void ViewScrollToLeftEnd() override { Scrolls.push_back(-1000000); }
  void ViewScrollToRightEnd() override { Scrolls.push_back(1000000); }
  void ViewScrollRowIntoView(int32_t Row) override { RowsScrolledTo.push_back(Row); }
  TIntArray ViewSelectedRows() const override { return Selection; }
  void ViewClearSelection() override { Selection.clear(); }
};

// Records the three cell events.
struct TEventLog {
  // One entry per event, in the order raised. A change reads "change column index ID old>new",
  // with the texts exactly as the event passed them.
  std::vector<std::string> Lines;
  // Replaces both handlers of the list. They capture this log by pointer, so it has to exist
  // whenever the list can raise an event. The veto flag is left alone, so logging does not
  // influence whether a value is stored.
  void Attach(TFileListViewCore& L) {
    L.OnCellChange = [this](TFileListViewSender, const TFileListViewCellInfo& C, int32_t AIndex, int32_t AID,
                            const std::string& AOld, const std::string& ANew, bool&) {
      Lines.push_back("change " + std::to_string(C.Column) + " " + std::to_string(AIndex) + " " +
                      std::to_string(AID) + " " + AOld + ">" + ANew);
    };
    L.OnCellChangeDone = [this](TFileListViewSender) { Lines.push_back("done"); };
  }
};

// Reads the stored order of the entries, not the shown rows, so a filter makes no difference to
// it.
TStrArray Names(const TFileListViewCore& L) {
  TStrArray n;
  for (const auto& it : L.FileItems) n.push_back(it.Name);
  return n;
}

}  // namespace

TEST(FileListViewEdit, CellsUnderPointsAndNextToCells) {
  TTestList L(3);
  // Widths 250 (Name), 80, 60, 100 (Size), 70: edges 250, 330, 390, 490, 560.
  TFileListViewCellInfo c;
  // x 260 lies between the edges 250 and 330, so column 1; y 25 / 20 gives row 1.
  L.CellInfoAt(260, 25, c);
  EXPECT_EQ(c.Row, 1);
  EXPECT_EQ(c.Column, 1);
  EXPECT_EQ(c.ItemIndex, 1);
  EXPECT_EQ(c.ID, 101);
  EXPECT_EQ(c.Tag, 7);
  EXPECT_EQ(c.ColumnType, flvColCustomStr);
  EXPECT_EQ(c.EditType, flvEditText);
  EXPECT_EQ(c.Text, "s1");
  // An edge belongs to the column on its right: 249 is still Name, 250 is already the next one.
  L.CellInfoAt(249, 0, c);
  EXPECT_EQ(c.Column, 0);
  L.CellInfoAt(250, 0, c);
  EXPECT_EQ(c.Column, 1);
  L.HPos = 100;  // scrolled right: x 160 lies in the 260th pixel
  L.CellInfoAt(160, 0, c);
  EXPECT_EQ(c.Column, 1);
  L.HPos = 0;
  L.CellInfoAt(600, 45, c);  // right of the last column: the row without a column
  EXPECT_EQ(c.Row, 2);
  EXPECT_EQ(c.ItemIndex, 2);
  EXPECT_EQ(c.Column, -1);
  EXPECT_EQ(c.EditType, flvEditNone);
  EXPECT_EQ(c.Text, "");
  L.CellInfoAt(10, 65, c);  // below the rows
  EXPECT_EQ(c.Row, -1);
  EXPECT_EQ(c.ID, -1);
  EXPECT_EQ(c.ColumnInfoIndex, -1);

  TFileListViewCellInfo n;
  L.MakeCellInfo(2, 1, c);
  // Row 2 is the last of three, so there is no cell below. A missing neighbour is reported as Row
  // -1 in the result rather than by a return value.
  L.CellBelow(c, n);
  EXPECT_EQ(n.Row, -1);
  L.MakeCellInfo(1, 1, c);
  L.CellBelow(c, n);
  EXPECT_EQ(n.Row, 2);
  EXPECT_EQ(n.Column, 1);
  EXPECT_EQ(n.Text, "s2");
  L.MakeCellInfo(1, 0, c);
  L.CellLeft(c, n);
  EXPECT_EQ(n.Row, -1);
  L.MakeCellInfo(1, 4, c);
  L.CellRight(c, n);
  EXPECT_EQ(n.Row, -1);
  L.CellLeft(c, n);
  EXPECT_EQ(n.Column, 3);
  L.LastCellOfRow(0, n);
  EXPECT_EQ(n.Column, 4);
  // The cell's text is the stored integer, not the option text "b" that the column shows.
  EXPECT_EQ(n.Text, "1");
  L.FirstCellOfRow(3, n);
  EXPECT_EQ(n.Row, -1);
}

TEST(FileListViewEdit, EditTexts) {
  TTestList L(2);
  L.ShortDateFormat = "dd.mm.yyyy";
  L.LongTimeFormat = "hh:nn:ss";
  auto& e = L.FileItems[0];
  e.Ext = "txt";
  e.Category = 1;
  e.Status = 3;
  e.PathLength = 12;
  TDateTime d = 0;
  ASSERT_TRUE(TryEncodeDate(2024, 3, 5, d));
  e.Date = d;
  L.FileItems[1].IsFolder = true;
  // 12 has no status text, so the case below expects "?" for it.
  L.FileItems[1].Status = 12;
  TFileListViewAudioInfo a;
  a.Track = "03";
  a.Artist = "Band";
  L.AudioInfos = {a};
  e.AudioInfoIndex = 0;
  // Audio details still pending must read as an empty text, unlike entry 0, whose index leads to a
  // real record.
  L.FileItems[1].AudioInfoIndex = flvInfoPending;
  struct Case {
    int32_t Item;
    TFileListViewColumnType Type;
    int32_t ID;
    std::string Want;
  };
  const Case cases[] = {
      {0, flvColName, 0, "f0"},
      {0, flvColExt, 0, "txt"},
      {0, flvColType, 0, L.Texts.CategoryNames[1]},
      {1, flvColSize, 0, " "},
      {0, flvColDate, 0, "05.03.2024"},  // midnight: no time
      {0, flvColPath, 0, "/d/f0"},
      {1, flvColNumbering, 0, "2"},
      {0, flvColPathLength, 0, "12"},
      {0, flvColVolumeName, 0, ""},
      {0, flvColAudioTrack, 0, "03"},
      {0, flvColAudioArtist, 0, "Band"},
      {1, flvColAudioArtist, 0, ""},
      {0, flvColStatus, 0, L.StatusTexts[3]},
      {1, flvColStatus, 0, "?"},
      {1, flvColCustomStr, 0, "s1"},
      {1, flvColCustomStr, 5, ""},  // beyond the entry's array
      {1, flvColCustomInt, 0, "1"},
      {1, flvColCustomInt, -1, ""},
      {0, flvColCheckSumMD5, 0, "?"},
      {0, flvColTextLineCount, 0, "?"},
      {2, flvColName, 0, ""},
      {-1, flvColName, 0, ""},
  };
  // The items 2 and -1 lie just outside the two entries and must give an empty text instead of
  // reading past the list.
  for (const auto& c : cases) EXPECT_EQ(L.GetEditText(c.Item, c.Type, c.ID), c.Want) << c.Type << " " << c.Item;
  // The fraction of a TDateTime is the time of day, so 0.5 is noon. Once it is not zero, the time
  // follows the date.
  L.FileItems[0].Date = d + 0.5;
  EXPECT_EQ(L.GetEditText(0, flvColDate, 0), "05.03.2024 12:00:00");
  EXPECT_EQ(L.GetCellEditText(0, 9), "");  // no such list column
}

TEST(FileListViewEdit, StoringValues) {
  TTestList L(1);
  struct Case {
    int32_t Column;
    std::string Value;
    bool Stored;
    int64_t Int;
  };
  const Case cases[] = {
      {2, " 42 ", true, 42},       {2, "\t-7\r\n", true, -7},     {2, "4x", false, -7},
      {2, "", false, -7},          {2, "  ", false, -7},          {2, "2147483648", false, -7},
      {2, "-2147483648", true, -2147483648LL},                     {2, "2147483647", true, 2147483647},
      {3, "12", false, 2147483647},  // the size column is the owner's to store
      {9, "12", false, 2147483647},
  };
  // All cases work on the same entry in order, so a refused value has to leave the result of the
  // last accepted one. After "-7" the texts "4x", "", "  " and 2147483648, one above the 32-bit
  // maximum, all leave -7.
  for (const auto& c : cases) {
    EXPECT_EQ(L.SetCellValue(0, c.Column, c.Value), c.Stored) << c.Value;
    EXPECT_EQ(L.FileItems[0].CustomIntColumns[0], c.Int) << c.Value;
  }
  // Strings keep their surrounding blanks, whereas integers are trimmed before they are read.
  EXPECT_TRUE(L.SetCellValue(0, 1, " x "));
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], " x ");
  // A custom column beyond the entry's arrays stores nothing.
  const int32_t far = L.AddColumnInfo(flvColCustomStr, 4, "Far", 50, 0, taLeftJustify, flvEditText,
                                      flvFormatDefault, {}, true, true);
  L.VisibleColumnIndexes.push_back(far);
  L.UpdateColumns(true, true, true);
  // List column 5 asks for custom string 4, but the entry holds only one. The array is not grown
  // to fit, which the size check below confirms.
  EXPECT_FALSE(L.SetCellValue(0, 5, "v"));
  EXPECT_EQ(L.FileItems[0].CustomStrColumns.size(), 1u);
  EXPECT_EQ(L.GetOptionText(1, 0), "1");  // the Name record has no options
  // A number outside the options falls back to its own digits, so -1 gives "-1" while 2 gives "c".
  EXPECT_EQ(L.GetOptionText(-1, L.VisibleColumnIndexes[4]), "-1");
  EXPECT_EQ(L.GetOptionText(2, L.VisibleColumnIndexes[4]), "c");
  // Options are matched with regard to case: "B" finds nothing although "b" is option 1.
  EXPECT_EQ(L.GetOptionIndex("B", L.VisibleColumnIndexes[4]), -1);
  EXPECT_EQ(L.GetOptionIndex("b", L.VisibleColumnIndexes[4]), 1);
}

TEST(FileListViewEdit, CustomIntegerEditsAndTheirEvents) {
  TTestList L(2);
  TEventLog log;
  log.Attach(L);
  L.Open(0, 2);
  ASSERT_TRUE(L.CellEditing);
  EXPECT_EQ(L.EditorText, "0");
  L.EditorText = " 42 ";
  // Stores the trimmed number 42, while the change event still carries the typed text " 42 ".
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[0].CustomIntColumns[0], 42);
  // Enter moved to the cell below and opened the next editor.
  ASSERT_TRUE(L.CellEditing);
  EXPECT_EQ(L.EditCell.Row, 1);
  EXPECT_EQ(L.EditCell.Column, 2);
  // One text is no number, the other exceeds 32 bits. ApplyCellEdit leaves the editor open, so
  // both are tried in the same edit, and the second change event still names 1 as the old value
  // because the first stored nothing.
  for (const std::string bad : {"4x", "99999999999"}) {
    L.EditorText = bad;
    L.ApplyCellEdit();
    EXPECT_EQ(L.FileItems[1].CustomIntColumns[0], 1) << bad;
  }
  L.EditorText = "1";  // unchanged: no change event, done all the same
  L.ApplyCellEdit();
  // The change event comes before the value is parsed, so refused texts appear here as well, each
  // followed by its done event. The last "done" stands alone for the unchanged "1".
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"change 2 0 100 0> 42 ", "done", "change 2 1 101 1>4x", "done",
                                                   "change 2 1 101 1>99999999999", "done", "done"}));
  // Enter on the last row stores and ends editing.
  L.EditorText = "5";
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[1].CustomIntColumns[0], 5);
  EXPECT_FALSE(L.CellEditing);
  EXPECT_FALSE(L.EditorOpen);
  EXPECT_EQ(L.EditCell.Row, -1);
  // One editor from Open and one from the first Enter. The ApplyCellEdit calls and the closing
  // Enter opened no more.
  EXPECT_EQ(L.EditorsOpened, 2);
}

TEST(FileListViewEdit, EscapeDropsAndVetoKeeps) {
  TTestList L(2);
  TEventLog log;
  log.Attach(L);
  L.Open(1, 1);
  L.EditorText = "new";
  // Drops the text without either event, so an owner cannot count on a done event after each edit.
  L.CellEditEscape();
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(L.FileItems[1].CustomStrColumns[0], "s1");
  EXPECT_TRUE(log.Lines.empty());
  // The owner vetoes in the change event: nothing stored, no done event.
  L.OnCellChange = [](TFileListViewSender, const TFileListViewCellInfo&, int32_t, int32_t, const std::string&,
                      const std::string&, bool& ACanChange) { ACanChange = false; };
  // Only the change handler was replaced above. The log still listens for done, which is why its
  // empty list proves that the veto suppressed that event.
  L.Open(1, 1);
  L.EditorText = "new";
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[1].CustomStrColumns[0], "s1");
  EXPECT_TRUE(log.Lines.empty());
}

TEST(FileListViewEdit, TabWalksTheEditableCells) {
  TTestList L(2);
  L.Open(0, 1);
  L.EditorText = "x";
  L.CellEditTab(false);  // custom string -> custom integer
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], "x");
  EXPECT_EQ(L.EditCell.Column, 2);
  L.CellEditTab(false);  // skips Size
  EXPECT_EQ(L.EditCell.Column, 4);
  L.CellEditTab(false);  // next row: Name is not editable, so its first editable cell
  EXPECT_EQ(L.EditCell.Row, 1);
  EXPECT_EQ(L.EditCell.Column, 1);
  L.CellEditTab(true);  // back to the previous row's last editable cell
  EXPECT_EQ(L.EditCell.Row, 0);
  EXPECT_EQ(L.EditCell.Column, 4);
  // From column 4 back to 2, again over Size, and then to 1.
  L.CellEditTab(true);
  L.CellEditTab(true);
  EXPECT_EQ(L.EditCell.Column, 1);
  L.EditorText = "first";
  L.CellEditTab(true);  // first editable cell of the first row: stores and ends
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], "first");
  L.Open(1, 4);
  L.EditorText = "c";
  // Leaving the last cell has no next one to open but must still store: "c" is translated to
  // option 2.
  L.CellEditTab(false);  // last editable cell of the last row
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(L.FileItems[1].CustomIntColumns[1], 2);

  // One editable column: Tab moves to the same column of the next row.
  for (auto& r : L.ColumnInfos)
    if (r.ColumnType == flvColCustomInt) r.EditType = flvEditNone;
  // With both integer columns switched off, the custom string is the only editable column left.
  L.Open(0, 1);
  L.CellEditTab(false);
  EXPECT_EQ(L.EditCell.Row, 1);
  EXPECT_EQ(L.EditCell.Column, 1);
}

TEST(FileListViewEdit, OwnerRefusesOrHandlesTheEdit) {
  TTestList L(1);
  TEventLog log;
  log.Attach(L);
  L.OnCellChangeInit = [](TFileListViewSender, const TFileListViewCellInfo&, int32_t, int32_t,
                          std::string& AValue, bool&, bool&) { AValue = TFileListViewCore::NoCellValue(); };
  // The special value NoCellValue refuses the edit, just as clearing ACanChange does next. Neither
  // raises a done event, as the log checked further down shows.
  L.Open(0, 1);
  EXPECT_FALSE(L.CellEditing);
  L.OnCellChangeInit = [](TFileListViewSender, const TFileListViewCellInfo&, int32_t, int32_t, std::string&,
                          bool& ACanChange, bool&) { ACanChange = false; };
  L.Open(0, 1);
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(L.EditorsOpened, 0);
  // Handled by the owner with the value unchanged: no change event, done event only.
  L.OnCellChangeInit = [](TFileListViewSender, const TFileListViewCellInfo&, int32_t, int32_t, std::string&,
                          bool&, bool& AShowEditInput) { AShowEditInput = false; };
  // The owner has taken over the input, so the core applies the returned value at once, within
  // this call, without an editor.
  L.Open(0, 1);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"done"}));
  // Handled with a new value: stored without an editor.
  L.OnCellChangeInit = [](TFileListViewSender, const TFileListViewCellInfo&, int32_t, int32_t,
                          std::string& AValue, bool&, bool& AShowEditInput) {
    AValue = "owner";
    AShowEditInput = false;
  };
  L.Open(0, 1);
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], "owner");
  EXPECT_EQ(log.Lines.back(), "done");
  EXPECT_EQ(log.Lines[1], "change 1 0 100 s0>owner");
  EXPECT_EQ(L.EditorsOpened, 0);
  // A column without an edit type opens nothing and raises nothing.
  L.OnCellChangeInit = nullptr;
  L.Open(0, 0);
  EXPECT_FALSE(L.CellEditing);
}

TEST(FileListViewEdit, OptionColumn) {
  TTestList L(1);
  L.Open(0, 4);  // stored 1: the second option
  EXPECT_EQ(L.EditorText, "b");
  L.EditorText = "c";
  // The option text is translated back to its index, so "c" stores 2.
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[0].CustomIntColumns[1], 2);
  L.FileItems[0].CustomIntColumns[1] = 7;  // outside the options: shown as the number
  TEventLog log;
  log.Attach(L);
  L.Open(0, 4);
  EXPECT_EQ(L.EditorText, "7");
  L.CellEditEnter();  // unchanged "7" is no option: nothing stored, no change event
  EXPECT_EQ(L.FileItems[0].CustomIntColumns[1], 7);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"done"}));
  // An option format on a column the list does not store starts empty; on a custom string
  // column the stored text is read as an option number.
  for (auto& r : L.ColumnInfos)
    if (r.ColumnType == flvColName || r.ColumnType == flvColCustomStr) {
      // Changes the column records directly. Name and the custom string column now both show
      // options, though only the latter has a value that the list can store.
      r.EditType = flvEditText;
      r.FormatType = flvFormatShowOption;
      r.Options = {"x", "y"};
    }
  L.Open(0, 0);
  EXPECT_EQ(L.EditorText, "");
  L.EndCellEdit();
  L.FileItems[0].CustomStrColumns[0] = "1";
  L.Open(0, 1);
  EXPECT_EQ(L.EditorText, "y");
  // The way back mirrors the start: "1" opened as "y", and "x" is stored as the text "0", not as
  // "x".
  L.EditorText = "x";
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], "0");
}

TEST(FileListViewEdit, EditsUnderAFilterReachTheShownEntry) {
  TTestList L(4);
  L.FilterOn = true;
  // Row 0 now shows entry 3 and row 1 shows entry 1, so any code that takes the row for the entry
  // index fails here.
  L.VisibleIndexes = {3, 1};
  L.RefreshList();
  TEventLog log;
  log.Attach(L);
  L.Open(0, 1);
  EXPECT_EQ(L.EditCell.ItemIndex, 3);
  EXPECT_EQ(L.EditorText, "s3");
  L.EditorText = "z";
  L.CellEditEnter();
  EXPECT_EQ(L.FileItems[3].CustomStrColumns[0], "z");
  // The event names entry 3 with ID 103, although the edit was in row 0.
  EXPECT_EQ(log.Lines[0], "change 1 3 103 s3>z");
  EXPECT_EQ(L.EditCell.ItemIndex, 1);  // the row below shows entry 1
}

TEST(FileListViewEdit, EntriesMovingDuringAnEditKeepTheValueWithItsEntry) {
  TTestList L(4);
  L.Open(1, 1);
  L.EditorText = "typed";
  L.Selection = {0};
  // The open edit has to be stored before the entries move. It belongs to f1 at index 1; written
  // there afterwards, "typed" would land in f2.
  L.RearrangeItems(L.Selection, -1);  // f0 goes to the end; f1 is now entry 0
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(Names(L), (TStrArray{"f1", "f2", "f3", "f0"}));
  EXPECT_EQ(L.FileItems[0].CustomStrColumns[0], "typed");
  EXPECT_EQ(L.FileItems[3].CustomStrColumns[0], "s0");
  L.Open(3, 1);
  L.EditorText = "cut";
  // The limit removes the very entry being edited, so the edit cannot stay open.
  L.SetFileLimit(2);
  EXPECT_FALSE(L.CellEditing);
  EXPECT_EQ(L.ItemCount(), 2);
}

TEST(FileListViewEdit, ScrollingColumnsIntoView) {
  TTestList L(1);
  L.SetViewWidth(300);  // edges 250, 330, 390, 490, 560
  // The first and last columns go straight to the ends of the view, recorded as the two marker
  // values, without any calculation.
  L.ScrollColumnIntoView(0);
  L.ScrollColumnIntoView(4);
  // The 50 is extra room beyond the column's right edge: 390 - 300 - 0 + 50 = 140.
  L.ScrollColumnIntoView(2);  // R 390 > 300: 390 - 300 - 0 + 50
  // The visible part now runs from 200 to 500.
  L.HPos = 200;
  L.ScrollColumnIntoView(2);  // L 330 > 200 and 500 >= 390: nothing
  L.ScrollColumnIntoView(1);  // L 250 > 200, R 330 <= 500: nothing
  L.HPos = 300;
  L.ScrollColumnIntoView(1);  // L 250 <= 300: back by 50
  // There is no column 5, so this adds nothing: seven calls leave four entries.
  L.ScrollColumnIntoView(5);
  EXPECT_EQ(L.Scrolls, (std::vector<int32_t>{-1000000, 1000000, 140, -50}));
}

TEST(FileListViewRearrange, DropsSelectedRowsByTheInsertionRule) {
  struct Case {
    TIntArray Selected;
    int32_t Target;
    TStrArray Want;
  };
  // Moving down puts the rows behind the target, so {1, 2} to 5 follows f5; moving up puts them
  // before it, so {7} to 2 precedes f2. Target -1 means the end. {0, 9} lies on both sides of 5
  // and lands behind f5 as one block. The moved rows keep their order.
  const Case cases[] = {
      {{1, 2}, 5, {"f0", "f3", "f4", "f5", "f1", "f2", "f6", "f7", "f8", "f9"}},
      {{7}, 2, {"f0", "f1", "f7", "f2", "f3", "f4", "f5", "f6", "f8", "f9"}},
      {{2, 8}, -1, {"f0", "f1", "f3", "f4", "f5", "f6", "f7", "f9", "f2", "f8"}},
      {{0, 9}, 5, {"f1", "f2", "f3", "f4", "f5", "f0", "f9", "f6", "f7", "f8"}},
      {{}, 3, {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}},
  };
  for (const auto& c : cases) {
    TTestList L(10);
    int32_t done = 0;
    L.OnRearrangingDone = [&done](TFileListViewSender) { ++done; };
    L.Selection = c.Selected;
    L.RearrangeItems(c.Selected, c.Target);
    EXPECT_EQ(Names(L), c.Want) << c.Target;
    // The done event comes once per call, even for the empty selection that moves nothing.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(L.Selection.empty());
  }
  TTestList L(3);
  EXPECT_TRUE(L.ListViewCanDrop(true));
  EXPECT_FALSE(L.ListViewCanDrop(false));
  L.FilterOn = true;
  L.VisibleIndexes = {0, 1, 2};
  EXPECT_FALSE(L.ListViewCanDrop(true));
  // RearrangeItems makes the filter check itself and does not rely on the caller having asked
  // ListViewCanDrop. The same holds for AllowItemRearranging below.
  L.RearrangeItems({2}, 0);
  EXPECT_EQ(Names(L), (TStrArray{"f0", "f1", "f2"}));
  L.FilterOn = false;
  L.AllowItemRearranging = false;
  EXPECT_FALSE(L.ListViewCanDrop(true));
  L.RearrangeItems({2}, 0);
  EXPECT_EQ(Names(L), (TStrArray{"f0", "f1", "f2"}));
}

TEST(FileListViewRearrange, SelectionEventsCarryTheShownEntry) {
  TTestList L(4);
  std::vector<std::string> got;
  L.OnSelectFileListItem = [&got](TFileListViewSender, int32_t ARow, bool ASelected, int32_t AIndex, int32_t AID,
                                  const std::string& AFileName) {
    // The sign stands for selected or deselected and is followed by the entry index: "0-2 102" is
    // row 0 deselected, showing entry 2 with ID 102.
    got.push_back(std::to_string(ARow) + (ASelected ? "+" : "-") + std::to_string(AIndex) + " " +
                  std::to_string(AID) + " " + AFileName);
  };
  L.ListViewSelectItem(1, true);
  L.FilterOn = true;
  L.VisibleIndexes = {2};
  L.RefreshList();
  L.ListViewSelectItem(0, false);
  // One row is shown, so row 1 is out of range although entry 1 exists. Neither this nor -1 raises
  // the event.
  L.ListViewSelectItem(1, true);  // beyond the shown rows
  L.ListViewSelectItem(-1, true);
  EXPECT_EQ(got, (std::vector<std::string>{"1+1 101 /d/f1", "0-2 102 /d/f2"}));
}

TEST(FileListViewCommands, SelectedEntriesNamesAndLimits) {
  TTestList L(5);
  std::string fn;
  // Start values that differ from the expected defaults prove that the outputs are reset even when
  // the call returns false.
  int32_t id = 7, idx = 7, row = 7;
  EXPECT_FALSE(L.GetSelectedItemInfo(fn, id, idx, row));
  EXPECT_EQ(fn, "");
  EXPECT_EQ(id, 0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(row, -1);
  L.FilterOn = true;
  L.VisibleIndexes = {4, 2, 0};
  L.RefreshList();
  L.Selection = {0, 2};
  // With several rows selected the first one counts: row 0, which shows entry 4.
  EXPECT_TRUE(L.GetSelectedItemInfo(fn, id, idx, row));
  EXPECT_EQ(fn, "/d/f4");
  EXPECT_EQ(id, 104);
  EXPECT_EQ(idx, 4);
  EXPECT_EQ(row, 0);
  TStrArray names;
  L.GetSelectedFileNames(names);
  EXPECT_EQ(names, (TStrArray{"/d/f4", "/d/f0"}));

  EXPECT_EQ(L.GetStatusText(11), L.StatusTexts[11]);
  EXPECT_EQ(L.GetStatusText(12), "?");
  EXPECT_EQ(L.GetStatusText(-1), "?");
  std::string cat;
  L.GetCategoryName(2, true, cat);
  EXPECT_EQ(cat, L.Texts.CategoryNamesPlural[2]);
  // An unknown category clears the output, which still held the name from the call before.
  L.GetCategoryName(14, false, cat);
  EXPECT_EQ(cat, "");

  EXPECT_FALSE(L.HasBinaryFiles());
  TFileListViewTextInfo t;
  t.Encoding = 5;
  L.TextInfos = {TFileListViewTextInfo(), t};
  L.FileItems[3].TextInfoIndex = 0;
  // A record in TextInfos does not count by its presence. The second one is there already, but no
  // entry points to it until the next step.
  EXPECT_FALSE(L.HasBinaryFiles());
  L.FileItems[3].TextInfoIndex = 1;
  EXPECT_TRUE(L.HasBinaryFiles());

  // Entry 1 has exactly this name, yet the answer is false: ContainsFile trusts a miss in the
  // filter and does not search the entries.
  EXPECT_FALSE(L.ContainsFile("/d/f1"));  // not in the Bloom filter
  L.DuplicateFilter().Add("/d/f1");
  L.DuplicateFilter().Add("/d/F1");
  EXPECT_TRUE(L.ContainsFile("/d/f1"));
  // A hit in the filter is not enough, since a Bloom filter can report names it never received.
  // The entries decide, and none is called "/d/F1"; case matters.
  EXPECT_FALSE(L.ContainsFile("/d/F1"));

  // Only a positive limit below the count cuts; the shown rows follow.
  L.SetFileLimit(0);
  L.SetFileLimit(-3);
  EXPECT_EQ(L.ItemCount(), 5);
  // The value is kept as given, even though a negative limit cuts nothing.
  EXPECT_EQ(L.FileLimit, -3);
  L.SetFileLimit(9);
  EXPECT_EQ(L.ItemCount(), 5);
  L.SetFileLimit(3);
  EXPECT_EQ(L.ItemCount(), 3);
  // The entries 0 to 2 remain, so index 4 drops out of {4, 2, 0} and the other two keep their
  // order.
  EXPECT_EQ(L.VisibleIndexes, (TIntArray{2, 0}));
  EXPECT_EQ(L.RowCount(), 2);
}

TEST(FileListViewCommands, DeleteKeysAndHeaderToggle) {
  TTestList L(2);
  std::vector<std::string> calls;
  L.CommandHooks.RemoveAll = [&] { calls.push_back("all"); };
  L.CommandHooks.RemoveSelected = [&] { calls.push_back("selected"); };
  L.CommandHooks.RemoveNotSelected = [&] { calls.push_back("not selected"); };
  // The hooks receive the column type and the custom index rather than the list column, so the
  // expected texts below contain the numeric value of the type.
  L.CommandHooks.SortAscending = [&](TFileListViewColumnType T, int32_t I) {
    calls.push_back("up " + std::to_string(T) + " " + std::to_string(I));
  };
  L.CommandHooks.SortDescending = [&](TFileListViewColumnType T, int32_t I) {
    calls.push_back("down " + std::to_string(T) + " " + std::to_string(I));
  };
  // The first flag removes the entries that are not selected, the second removes all, and neither
  // removes the selected ones. The fourth call, with AllowDelKey off, adds nothing.
  L.DeleteKeyPressed(true, false);
  L.DeleteKeyPressed(false, true);
  L.DeleteKeyPressed(false, false);
  L.AllowDelKey = false;
  L.DeleteKeyPressed(false, false);
  L.Selection = {1};
  // A header click clears the selection before anything else is visible to the test; here it also
  // sorts by custom integer 0, recorded as "up 76 0".
  L.ColumnHeaderClick(2);
  EXPECT_TRUE(L.Selection.empty());
  L.ColumnHeaderClick(0);
  L.ColumnHeaderClick(7);  // no column there: only the selection is cleared
  L.AllowSortingColumnHeaders = false;
  // With header sorting off no hook is called, so the list below ends with the earlier click on
  // Name.
  L.ColumnHeaderClick(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"not selected", "all", "selected", "up 76 0", "down 1 0"}));
}
