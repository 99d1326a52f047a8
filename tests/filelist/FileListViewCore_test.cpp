// The file list's data, columns and cell texts, on a core filled in the test (no widgets).
#include <gtest/gtest.h>

#include "FileListViewCore.h"
#include "ZelAudioInfoConsts.h"

namespace {

// Pins the separators the size and float rules use.
class PinnedNumberFormat {
 public:
  // The old format is captured in the initializer list, so it is stored before the constructor
  // body replaces it. The destructor puts it back at the end of the scope, which lets pins nest:
  // an inner one restores the format of the outer one.
  explicit PinnedNumberFormat(TNumberFormat F) : FOld(GetNumberFormat()) { SetNumberFormat(F); }
  ~PinnedNumberFormat() { SetNumberFormat(FOld); }

 private:
  TNumberFormat FOld;
};

// VisibleColumnIndexes holds positions in ColumnInfos, in display order. Mapping them to types
// lets a test compare what is shown without knowing where a record sits in the list.
TFileListViewColumnTypeArr TypesOf(const TFileListViewCore& L) {
  TFileListViewColumnTypeArr t;
  for (int32_t i : L.VisibleColumnIndexes) t.push_back(L.ColumnInfos[size_t(i)].ColumnType);
  return t;
}

// Encodes the day and the time of day apart and adds them, as a TDateTime counts whole days and
// keeps the time as a fraction of a day. EXPECT is used because the ASSERT macros return without a
// value and so can't stand in a function that returns one.
TDateTime MakeDateTime(int y, int mo, int d, int h, int mi, int s) {
  TDateTime a = 0, b = 0;
  EXPECT_TRUE(TryEncodeDate(y, mo, d, a));
  EXPECT_TRUE(TryEncodeTime(h, mi, s, 0, b));
  return a + b;
}

}  // namespace

// Pins the defaults of a fresh list. Other tests lean on them: the 74 built-in records, the four
// shown columns and the 12 status texts.
TEST(FileListViewCore, StateAfterCreate) {
  TFileListViewCore L;
  EXPECT_EQ(L.ItemCount(), 0);
  EXPECT_EQ(L.RowCount(), 0);
  EXPECT_EQ(L.NextItemID, 1);
  EXPECT_EQ(L.LastSelectedIndex, -1);
  EXPECT_TRUE(L.AudioInfos.empty() && L.VideoInfos.empty() && L.ImageInfos.empty() && L.TextInfos.empty() &&
              L.DocumentInfos.empty() && L.AttributeInfos.empty() && L.VolumeInfos.empty() &&
              L.FolderInfos.empty() && L.CheckSumInfos.empty() && L.RecentlyAddedItems.empty() &&
              L.RemovedFiles.empty() && L.VisibleIndexes.empty());
  // The display order differs from the registration order checked below: Date is view column 1 but
  // record 2, and Size is view column 2 but record 1. An index of one kind can't be used for the
  // other.
  EXPECT_EQ(TypesOf(L), (TFileListViewColumnTypeArr{flvColName, flvColDate, flvColSize, flvColPath}));
  EXPECT_TRUE(L.IsColumnVisible(flvColName));
  EXPECT_FALSE(L.IsColumnVisible(flvColCheckSumMD5));
  // ASSERT rather than EXPECT, since the next lines index into the view columns and must not run
  // on a shorter list.
  ASSERT_EQ(L.ViewColumns().size(), 4u);
  EXPECT_EQ(L.ViewColumns()[1].Caption, "Date");
  EXPECT_EQ(L.ViewColumns()[2].Width, 100);
  EXPECT_EQ(L.ViewColumns()[2].Alignment, taRightJustify);

  // One record per built-in type, in registration order.
  ASSERT_EQ(L.ColumnInfos.size(), 74u);
  EXPECT_EQ(L.ColumnInfos[0].ColumnType, flvColName);
  EXPECT_EQ(L.ColumnInfos[1].ColumnType, flvColSize);
  EXPECT_EQ(L.ColumnInfos[2].ColumnType, flvColDate);
  EXPECT_EQ(L.ColumnInfos[3].ColumnType, flvColExt);
  EXPECT_EQ(L.ColumnInfos[20].ColumnType, flvColStatus);
  EXPECT_EQ(L.ColumnInfos[73].ColumnType, flvColCheckSumSHA2_512);
  // Compares the records with the table of defaults instead of repeating its values here. A
  // built-in record has ID 0; other IDs tell custom columns of the same type apart.
  for (const auto& r : L.ColumnInfos) {
    TFileListViewColumnDefault d{};
    ASSERT_TRUE(FileListViewColumnDefault(r.ColumnType, d));
    EXPECT_EQ(r.Caption, d.Caption);
    EXPECT_EQ(r.Width, d.Width);
    EXPECT_EQ(r.DefaultWidth, d.Width);
    EXPECT_EQ(r.Alignment, d.Alignment);
    EXPECT_EQ(r.ID, 0);
    EXPECT_TRUE(r.Available);
  }
  EXPECT_EQ(L.ExportColumns, (TFileListViewColumnTypeIndexRecArr{
                                 {flvColName, 0}, {flvColSize, 0}, {flvColDate, 0}, {flvColPath, 0}}));
  // Twelve texts make 0 to 11 the valid status values. A status outside that range shows as "?" in
  // the cell tests.
  ASSERT_EQ(L.StatusTexts.size(), 12u);
  EXPECT_EQ(L.StatusTexts[9], "Error - Loading Failed");
  EXPECT_EQ(L.Texts[flvStrYes], "Yes");
  EXPECT_EQ(L.Texts[flvStrRemoveAllFiles], "Remove all");
  EXPECT_EQ(L.Texts[flvStrClose], "");
  EXPECT_EQ(L.Texts.CategoryNames[0], "Folder");
  EXPECT_EQ(L.Texts.CategoryNamesPlural[2], "Images");
  EXPECT_EQ(L.ExportFormat.ColumnCaptions[flvColTextBOM], "BOM");
  EXPECT_EQ(L.ExportFormat.ColumnCaptions[flvColCombinedDuration], "Duration");
  EXPECT_EQ(L.ExportFormat.ColumnCaptions[flvColCustomStr], "");
  EXPECT_EQ(L.ExportFormat.FirstCharsCount, 60);
  EXPECT_TRUE(L.ExportFormat.SampleRateShowUnit);
  EXPECT_EQ(L.ExportFormat.CombinedDurationFormat, "H:Mm:ss");
  std::string cat;
  // The category name comes back through the second argument, and for this type it is a fixed
  // filler text.
  L.GetColumnCategoryName(flvColAudioArtist, cat);
  EXPECT_EQ(cat, "NOT IMPLEMENTED");
  EXPECT_EQ(L.DuplicateFilter().FilterSize(), 4027u);
  EXPECT_EQ(L.DuplicateFilterLimit, 3500);
  EXPECT_EQ(L.FileSizeFilter().MinSize(), -1);
  EXPECT_EQ(L.FileSizeFilter().MaxSize(), -1);
  EXPECT_TRUE(L.AllowDublicates);
  EXPECT_TRUE(L.ReadOutFolderInfo);
  EXPECT_EQ(L.SortType, flvSortTypeNatural);
  EXPECT_EQ(L.UpdateFileListAfterFilterChange, anaOptAsk);
  EXPECT_EQ(L.FileListExportExt, "filelist");
  L.DisableThreads();
  EXPECT_FALSE(L.UseThreads);
}

// Checks how the date format is built from the system's short date and long time. Single day and
// month letters are doubled, years of one or two letters become four, and the result is in lower
// case, so "M/d/yy" with "h:nn" gives "mm/dd/yyyy h:nn".
TEST(FileListViewCore, DateFormatFromSystemFormats) {
  struct Case {
    const char* ShortDate;
    const char* LongTime;
    const char* Expected;
  };
  const Case cases[] = {
      {"d/M/yyyy", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss"},
      // A time part with "mm" keeps the single "m" of the date part.
      {"d/m/yyyy", "hh:mm:ss", "dd/m/yyyy hh:mm:ss"},
      {"M/d/yy", "h:nn", "mm/dd/yyyy h:nn"},
      {"d.m.y", "hh:nn", "dd.mm.yyyy hh:nn"},
      {"yyyy-MM-dd", "HH:nn:ss", "yyyy-mm-dd hh:nn:ss"},
  };
  // The two inputs are streamed into the message because a failure inside the loop would otherwise
  // not tell which pair it belongs to.
  for (const Case& c : cases)
    EXPECT_EQ(FileListViewDateFormat(c.ShortDate, c.LongTime), c.Expected) << c.ShortDate << " " << c.LongTime;
  TFileListViewCore L;
  // InitDateFormat reads the list's own two format fields, so both must be set before the call.
  // The result is the same as that of the free function in the first case.
  L.ShortDateFormat = "d/M/yyyy";
  L.LongTimeFormat = "hh:nn:ss";
  L.InitDateFormat();
  EXPECT_EQ(L.DateFormat, "dd/mm/yyyy hh:nn:ss");
}

// Covers copying entries by index and the mapping between rows and entries, with and without a
// filter.
TEST(FileListViewCore, CopyItemAndRows) {
  TFileListViewCore L;
  L.FileItems.resize(3);
  L.FileItems[0].Name = "a";
  L.FileItems[1].Name = "b";
  L.FileItems[2].Name = "c";
  // Source and target are the same entry here, and the entry must survive the copy.
  L.CopyItem(1, 1);
  EXPECT_EQ(L.FileItems[1].Name, "b");
  L.CopyItem(0, 2);
  EXPECT_EQ(L.FileItems[2].Name, "a");
  L.CopyItem(0, 7);  // out of range: nothing
  EXPECT_EQ(L.ItemCount(), 3);

  // These records belong to no entry, yet RefreshList keeps them as long as the list has entries.
  // Only the refresh of an empty list further down drops them.
  L.AudioInfos.resize(2);
  L.RefreshList();
  EXPECT_EQ(L.RowCount(), 3);
  EXPECT_EQ(L.AudioInfos.size(), 2u);
  // With the filter on, VisibleIndexes maps rows to entries: row 0 is entry 2. Both directions
  // answer -1 when there is no match, as for row 1, or for entry 0, which is filtered out.
  L.FilterOn = true;
  L.VisibleIndexes = {2};
  L.RefreshList();
  EXPECT_EQ(L.RowCount(), 1);
  EXPECT_EQ(L.RowToItemIndex(0), 2);
  EXPECT_EQ(L.RowToItemIndex(1), -1);
  EXPECT_EQ(L.ItemIndexToRow(2), 0);
  EXPECT_EQ(L.ItemIndexToRow(0), -1);

  // A selection that is still set when the entries go away must not outlive them: the refresh of
  // the emptied list puts it back to -1 and drops the info records as well.
  L.LastSelectedIndex = 1;
  L.FileItems.clear();
  L.VisibleIndexes.clear();
  L.RefreshList();
  EXPECT_EQ(L.RowCount(), 0);
  EXPECT_TRUE(L.AudioInfos.empty());
  EXPECT_EQ(L.LastSelectedIndex, -1);
}

// Converts the types from flvColNone through flvColCustomDynamicContent to text and back, so a
// type whose identifier is missing or used twice shows up here.
TEST(FileListViewColumnTypes, IdentifiersRoundTrip) {
  for (int32_t t = flvColNone; t <= flvColCustomDynamicContent; ++t) {
    const auto type = TFileListViewColumnType(t);
    // Custom types carry their index in the identifier, as in "int3". The others have no place for
    // it, so 0 is the one index that can survive the way back.
    const int32_t index = t >= flvColCustomStr ? 12 : 0;
    const std::string s = FileListViewColumnTypeToStr(type, index);
    // The outputs start with values the conversion should never give back here, which proves that
    // it wrote both of them.
    TFileListViewColumnType back = flvColMax;
    int32_t backIndex = -1;
    EXPECT_TRUE(FileListViewColumnTypeFromStr(s, back, backIndex)) << s;
    EXPECT_EQ(back, type) << s;
    EXPECT_EQ(backIndex, index) << s;
  }
  EXPECT_EQ(FileListViewColumnTypeToStr(flvColCustomInt, 3), "int3");
  EXPECT_EQ(FileListViewColumnTypeToStr(flvColCustomStr, 0), "str0");
  EXPECT_EQ(FileListViewColumnTypeToStr(flvColMax, 0), "unknown");
  EXPECT_EQ(FileListViewColumnTypeToStr(TFileListViewColumnType(200), 0), "unknown");
  // The index 5 is dropped without notice for a type that is not custom.
  EXPECT_EQ(FileListViewColumnTypeToStr(flvColTextEncodingWithBOM, 5), "text_encodingwithbom");

  struct Case {
    const char* S;
    bool Ok;
    TFileListViewColumnType Type;
    int32_t Index;
  };
  // A failed parse still writes flvColNone and 0, the same values that the valid text "none"
  // gives, so only the return value tells the two apart. Matching is exact: upper case, a leading
  // blank or a custom prefix without a number all fail.
  const Case cases[] = {
      {"format", true, flvColExt, 0},     {"number", true, flvColNumbering, 0},
      {"str7", true, flvColCustomStr, 7}, {"dyn0", true, flvColCustomDynamicContent, 0},
      {"none", true, flvColNone, 0},      {"str", false, flvColNone, 0},
      {"strx", false, flvColNone, 0},     {"Name", false, flvColNone, 0},
      {"unknown", false, flvColNone, 0},  {"abc12", false, flvColNone, 0},
      {" name", false, flvColNone, 0},    {"", false, flvColNone, 0},
  };
  for (const Case& c : cases) {
    TFileListViewColumnType t = flvColMax;
    int32_t i = 99;
    EXPECT_EQ(FileListViewColumnTypeFromStr(c.S, t, i), c.Ok) << c.S;
    EXPECT_EQ(t, c.Type) << c.S;
    EXPECT_EQ(i, c.Index) << c.S;
  }
}

// Shows that the view columns are a separate copy of the records. Changes to VisibleColumnIndexes
// or ColumnInfos reach the view when UpdateColumns runs, and then only as far as its flags and the
// lock allow.
TEST(FileListViewColumns, UpdateColumnsStructureLockAndAutoSize) {
  TFileListViewCore L;
  L.SetVisibleColumns({flvColName, flvColExt, flvColType, flvColSize, flvColPath});
  ASSERT_EQ(L.ViewColumns().size(), 5u);
  // Five view columns cut to three.
  L.VisibleColumnIndexes.resize(3);
  // The index list was shortened directly, so the view still has five columns until this call
  // rebuilds it.
  L.UpdateColumns(true, true, true);
  ASSERT_EQ(L.ViewColumns().size(), 3u);
  EXPECT_EQ(L.ViewColumns()[2].Caption, "Type");
  // One grown to three.
  L.VisibleColumnIndexes.resize(1);
  L.UpdateColumns(true, true, true);
  ASSERT_EQ(L.ViewColumns().size(), 1u);
  L.SetVisibleColumns({flvColName, flvColSize, flvColTextEncoding});
  ASSERT_EQ(L.ViewColumns().size(), 3u);
  EXPECT_EQ(L.ViewColumns()[2].Caption, "Encoding");
  EXPECT_EQ(L.ViewColumns()[2].Width, 110);
  EXPECT_EQ(L.ViewColumns()[1].Alignment, taRightJustify);

  // The lock: nothing changes, whatever the arguments.
  L.ColumnUpdateLock = true;
  // The caption is stored in the record even while the lock is on; just the view is held back.
  // That is why "Datei" appears after the unlock without being set again.
  L.SetColumnCaption(flvColName, "Datei");
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width = 333;
  // The last argument false means look up and don't create. The index list now has four entries
  // while the view stays at three.
  L.VisibleColumnIndexes.push_back(L.ColumnInfoIndex(flvColPath, 0, false));
  L.UpdateColumns(true, true, true);
  EXPECT_EQ(L.ViewColumns().size(), 3u);
  EXPECT_EQ(L.ViewColumns()[0].Caption, "Name");
  EXPECT_EQ(L.ViewColumns()[1].Width, 100);
  L.ColumnUpdateLock = false;
  // Releasing the lock alone updates nothing, so a call is needed. With the first flag alone the
  // new caption arrives, but the fourth column does not.
  L.UpdateColumns(true, false, false);
  EXPECT_EQ(L.ViewColumns()[0].Caption, "Datei");
  EXPECT_EQ(L.ViewColumns().size(), 3u);  // no structure flag
}

// Auto size spreads the view width, less 25, over the shown columns in proportion to the widths in
// their records. For 525 there are 500 to share; the records add up to 400, so 100 becomes 125 and
// 300 becomes 375.
TEST(FileListViewColumns, AutoSizeSharesTheWidth) {
  struct Case {
    int32_t ViewWidth, W1, W2, Expected1, Expected2;
  };
  const Case cases[] = {
      {525, 100, 300, 125, 375},
      {325, 100, 200, 100, 200},
      {25, 100, 300, 77, 88},  // nothing to share: widths kept
      {0, 100, 300, 77, 88},
      {525, 0, 0, 77, 88},  // the shown widths add up to nothing
  };
  for (const Case& c : cases) {
    TFileListViewCore L;
    L.SetViewWidth(c.ViewWidth);
    L.SetVisibleColumns({flvColName, flvColPath});
    // The view gets 77 and 88, which differ from the record widths. If they are still there
    // afterwards, no sharing took place.
    L.SetViewColumnWidth(0, 77);
    L.SetViewColumnWidth(1, 88);
    // Writing to the record directly leaves the view alone. The switch to auto size below is what
    // makes the list read these widths.
    L.ColumnInfos[size_t(L.VisibleColumnIndexes[0])].Width = c.W1;
    L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width = c.W2;
    L.SetColumnAutoSize(true);
    EXPECT_EQ(L.ViewColumns()[0].Width, c.Expected1) << c.ViewWidth << " " << c.W1;
    EXPECT_EQ(L.ViewColumns()[1].Width, c.Expected2) << c.ViewWidth << " " << c.W2;
  }
  TFileListViewCore L;
  L.SetViewWidth(525);
  L.SetVisibleColumns({flvColName, flvColPath});
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[0])].Width = 100;
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width = 300;
  L.SetColumnAutoSize(true);
  // A width set by hand after the sharing. It would be overwritten if the repeated call worked out
  // the widths again.
  L.SetViewColumnWidth(0, 10);
  L.SetColumnAutoSize(true);  // unchanged: nothing happens
  EXPECT_EQ(L.ViewColumns()[0].Width, 10);
  EXPECT_EQ(L.ViewColumns()[1].Width, 375);
  L.SetColumnAutoSize(false);  // a change updates the widths: the records' own again
  EXPECT_EQ(L.ViewColumns()[0].Width, 100);
  EXPECT_EQ(L.ViewColumns()[1].Width, 300);
}

// Follows the column records through creation, reading an arrangement, applying one and storing
// widths. The steps build on each other, so the record numbers and flags set early on decide the
// later results.
TEST(FileListViewColumns, RecordsAndArrangements) {
  TFileListViewCore L;
  // A custom column record is created once.
  const int32_t c = L.ColumnInfoIndex(flvColCustomStr, 2, true);
  // The built-in records take 0 to 73, so the first custom one lands at 74. Creating it this way
  // leaves it unavailable until someone fills it in.
  EXPECT_EQ(c, 74);
  EXPECT_EQ(L.ColumnInfos[74].ColumnType, flvColCustomStr);
  EXPECT_EQ(L.ColumnInfos[74].ID, 2);
  EXPECT_FALSE(L.ColumnInfos[74].Available);
  EXPECT_EQ(L.ColumnInfoIndex(flvColCustomStr, 2, true), c);
  // The same type with another ID is another column. Without permission to create it, the answer
  // is -1.
  EXPECT_EQ(L.ColumnInfoIndex(flvColCustomStr, 3, false), -1);
  // An index outside the records is refused with false instead of adding a record.
  EXPECT_FALSE(L.SetColumnInfo(-1, "x", 1, 0, taLeftJustify, flvEditNone, flvFormatDefault, {}, true, true));
  // Adds a complete record at once and returns its index. The given width of 66 also becomes the
  // default width. The list now has 76 records, which matters for the position test below.
  const int32_t k = L.AddColumnInfo(flvColCustomInt, 1, "Rating", 66, 9, taRightJustify, flvEditDropDownList,
                                    flvFormatShowOption, {"bad", "good"}, true, false);
  EXPECT_EQ(L.ColumnInfos[size_t(k)].Options, (TStrArray{"bad", "good"}));
  EXPECT_EQ(L.ColumnInfos[size_t(k)].DefaultWidth, 66);
  EXPECT_EQ(L.ColumnInfos[size_t(k)].Tag, 9);

  // Arrangements: duplicate positions keep the higher index; unavailable records never show.
  for (auto& r : L.ColumnInfos) r.Available = false;
  // Taken after the last record was added, as growing the list may move the records and leave such
  // references dangling.
  auto& a = L.ColumnInfos[3];
  auto& b = L.ColumnInfos[5];
  auto& u = L.ColumnInfos[7];
  a.Available = b.Available = true;
  a.Position = b.Position = 1;
  a.Visible = true;
  b.Visible = false;
  u.Position = 0;
  u.Visible = true;
  TFileListViewColumnVisInfoArray list;
  L.GetColumnVisInfo(list);
  // Records 3 and 5 both claim position 1 and the higher index wins. Record 7 is marked visible
  // but is unavailable, so it drops out, and position 0 leaves no gap in the result.
  EXPECT_EQ(list, (TFileListViewColumnVisInfoArray{{5, false}}));
  L.ColumnInfos[9].Available = true;
  // With 76 records the last usable position is 75, so 76 is the first one too high.
  L.ColumnInfos[9].Position = 76;  // beyond the records: left out
  L.ColumnInfos[10].Available = true;
  L.ColumnInfos[10].DefaultPosition = 0;
  L.ColumnInfos[10].DefaultVisible = true;
  L.GetColumnVisInfo(list);
  // Of the four available records, 3 loses to 5 and 9 is out of range, which leaves 5 and 10.
  EXPECT_EQ(list.size(), 2u);
  // The default arrangement goes by DefaultPosition and DefaultVisible, so record 10 comes first
  // here whatever its current position is.
  L.GetDefaultColumnVisInfo(list);
  EXPECT_EQ(list.front(), (TFileListViewColumnVisInfoRec{10, true}));

  // Applying an arrangement.
  L.ApplyColumnVisInfo(true, false, {{6, true}, {0, false}, {2, true}});
  // The available columns the arrangement leaves out follow, hidden (no column is lost).
  EXPECT_EQ(L.ColumnOrder, (TIntArray{6, 0, 2, 3, 5, 9, 10}));
  EXPECT_EQ(L.VisibleColumnIndexes, (TIntArray{6, 2}));
  // Position is rewritten to the place in ColumnOrder, hidden columns included: record 9 is sixth,
  // so it gets 5. The old value of 76 is gone.
  EXPECT_EQ(L.ColumnInfos[9].Position, 5);
  EXPECT_FALSE(L.ColumnInfos[3].Visible);
  EXPECT_EQ(L.ColumnInfos[0].Position, 1);
  EXPECT_FALSE(L.ColumnInfos[0].Visible);
  ASSERT_EQ(L.ViewColumns().size(), 2u);
  EXPECT_EQ(L.ViewColumns()[0].Caption, L.ColumnInfos[6].Caption);
  TFileListViewColumnType t;
  int32_t id;
  // The first argument counts view columns, not records: view column 1 is record 2. Past the end
  // the call returns false and still sets the type to flvColNone.
  EXPECT_TRUE(L.GetColumnType(1, t, id));
  EXPECT_EQ(t, L.ColumnInfos[2].ColumnType);
  EXPECT_FALSE(L.GetColumnType(2, t, id));
  EXPECT_EQ(t, flvColNone);

  // Widths dragged in the view reach the records only through StoreColumnWidths.
  L.SetViewColumnWidth(1, 222);
  EXPECT_NE(L.ColumnInfos[2].Width, 222);
  L.StoreColumnWidths();
  EXPECT_EQ(L.ColumnInfos[2].Width, 222);
  // MarkVisibleColumns derives the Visible flags from VisibleColumnIndexes, so a flag set by hand
  // on a record that isn't in that list is cleared again.
  L.ColumnInfos[4].Visible = true;
  L.MarkVisibleColumns();
  EXPECT_FALSE(L.ColumnInfos[4].Visible);
  EXPECT_TRUE(L.ColumnInfos[6].Visible);
}

// The handler makes the same changes in both runs; only its answer differs. Answer 2 must leave
// the list as it was, and answer 1 must apply the columns, the sorting and the dragged width.
TEST(FileListViewColumns, ColumnsDialogCancelChangesNothingOkApplies) {
  TFileListViewCore L;
  L.AllowColumnCustomization = true;
  L.ShowColumnsDialog();  // no dialog connected: nothing
  L.SetViewColumnWidth(0, 999);
  int32_t answer = 2;
  TFileListViewColumnsDialogData seen;
  L.RunColumnsDialog = [&](TFileListViewSender, TFileListViewColumnsDialogData& D) {
    // Copied before the handler changes the data, so the checks see what the list offered and not
    // what the dialog gave back.
    seen = D;
    // Just two of the 74 columns are returned. The ones left out end up hidden, which is why
    // exactly Path and Name are shown after the second run.
    D.Columns = {{L.ColumnInfoIndex(flvColPath, 0, false), true}, {L.ColumnInfoIndex(flvColName, 0, false), true}};
    D.SortType = flvSortTypeRandom;
    D.AutoSortColumn = flvColSize;
    return answer;
  };
  L.ShowColumnsDialog();
  EXPECT_TRUE(seen.ColumnPage && seen.SortPage && seen.AutoSortPage);
  EXPECT_EQ(seen.Columns.size(), 74u);
  // The 999 set in the view is not stored on cancel, so the record keeps its 150.
  EXPECT_EQ(L.ColumnInfos[0].Width, 150);
  EXPECT_EQ(L.SortType, flvSortTypeNatural);
  EXPECT_EQ(TypesOf(L), (TFileListViewColumnTypeArr{flvColName, flvColDate, flvColSize, flvColPath}));
  answer = 1;
  L.ShowColumnsDialog();
  // The width has to be read from the view before the new order is applied: Name is view column 0
  // during the dialog, but afterwards that place belongs to Path.
  EXPECT_EQ(L.ColumnInfos[0].Width, 999);
  EXPECT_EQ(TypesOf(L), (TFileListViewColumnTypeArr{flvColPath, flvColName}));
  EXPECT_EQ(L.SortType, flvSortTypeRandom);
  EXPECT_EQ(L.AutoSortColumn, flvColSize);
}

// ---------------------------------------------------------------------------
// Cell texts
// ---------------------------------------------------------------------------

namespace {

// A list with one entry that has a record of every kind, and one that has none.
class CellFixture : public ::testing::Test {
 protected:
  // Declared before the list, so the separators are pinned before the list is built and restored
  // after it is destroyed.
  PinnedNumberFormat Pin{{'.', ","}};
  TFileListViewCore L;

  // Gives nearly every field its own value, so that a cell reading the wrong field shows a wrong
  // text. The date formats differ on purpose too: slashes for the entry's dates, dots for the
  // custom file date format.
  void SetUp() override {
    L.DateFormat = "dd/mm/yyyy hh:nn:ss";
    L.ShortDateFormat = "dd.mm.yyyy";
    L.LongTimeFormat = "hh:nn:ss";
    TFileListViewItem e;
    e.Name = "song.mp3";
    e.FileName = "/music/band/song.mp3";
    e.Ext = "MP3";
    e.Category = 3;
    e.Size = 1536;
    e.Date = MakeDateTime(2024, 3, 5, 7, 8, 9);
    e.DateModified = MakeDateTime(2023, 12, 31, 23, 59, 58);
    e.DateAccessed = MakeDateTime(2001, 1, 2, 3, 4, 5);
    e.DateCreated = MakeDateTime(1999, 9, 9, 9, 9, 9);
    e.PathLength = 20;
    e.FolderLevel = 2;
    e.Hidden = true;
    e.Status = 4;
    e.IconIndex = 7;
    e.CustomStrColumns = {"zero", "one"};
    e.CustomIntColumns = {3725};
    e.ID = 42;

    // In order: all files 5, direct files 2, all folders 3, direct folders 1, depth 4 and direct
    // size 2048, as the column table below reads them.
    TFileListViewFolderInfo f{5, 2, 3, 1, 4, 2048};
    L.FolderInfos.push_back(f);
    L.VolumeInfos.push_back({true, "/music/band/song.mp3", "DATA"});
    TFileListViewTextInfo t;
    t.Encoding = 65001;
    t.LineBreak = 1310;
    t.LineCount = 12;
    t.CharCount = 345;
    t.WordCount = 67;
    t.HasBOM = true;
    // Mixed tabs, line breaks and repeated blanks check that the cell trims the ends and turns
    // each inner run of white space into one blank: "Hello wide world".
    t.FirstChars = "\t  Hello \r\n  wide\tworld  ";
    L.TextInfos.push_back(t);
    TFileListViewImageInfo i;
    i.Width = 1920;
    i.Height = 1080;
    i.ColorDepth = 24;
    i.ColorSpace = "RGB";
    i.ImageCount = 2;
    i.ResolutionHoriz = 300;
    i.ResolutionVert = 72;
    i.ResolutionUnit = resolutionUnitInch;
    L.ImageInfos.push_back(i);
    TFileListViewAudioInfo a;
    a.Artist = "Band";
    a.Title = "Song";
    a.Album = "Album";
    a.Track = "3/12";
    a.DiscNumber = "1/2";
    a.Year = "1999";
    a.Genre = "Rock";
    a.Comment = "fine";
    a.Channels = aicStereo;
    a.SampleRate = 44100;
    a.BitRate = 320;
    a.Duration = 125.7;
    L.AudioInfos.push_back(a);
    TFileListViewVideoInfo v;
    v.Width = 1366;
    v.Height = 768;
    v.Duration = 3725;
    v.FramesPerSecond = 29.970;
    v.BitRate = 5000;
    L.VideoInfos.push_back(v);
    L.DocumentInfos.push_back({true, 17, "Ann", "Report", ""});
    L.AttributeInfos.push_back({true, "/target", 4, "", 0});
    TFileListViewCheckSumInfo c;
    // The slot number is part of the text, so each checksum column proves that it reads its own
    // slot.
    for (int32_t s = 0; s < flvCheckSumSlotCount; ++s) c.CheckSums[size_t(s)] = "SUM" + std::to_string(s);
    L.CheckSumInfos.push_back(c);
    e.FolderInfoIndex = e.VolumeInfoIndex = e.TextInfoIndex = e.AudioInfoIndex = e.VideoInfoIndex =
        e.ImageInfoIndex = e.DocumentInfoIndex = e.AttributeInfoIndex = e.CheckSumInfoIndex = 0;
    L.FileItems.push_back(e);

    // The copy keeps the entry's own fields and loses just the links to the records, so columns
    // fed by the entry itself must show the same text for both.
    TFileListViewItem bare = e;  // no records: -1 for some kinds, -2 for others
    bare.FolderInfoIndex = bare.TextInfoIndex = bare.AttributeInfoIndex = bare.CheckSumInfoIndex =
        bare.VolumeInfoIndex = flvInfoNone;
    bare.AudioInfoIndex = bare.VideoInfoIndex = bare.ImageInfoIndex = bare.DocumentInfoIndex = flvInfoPending;
    L.FileItems.push_back(bare);
    L.RefreshList();
  }

  // Asks for a cell without changing the list: the lookup doesn't create a record, and the column
  // is a local copy. If no record exists, as for most custom columns here, a default one is used
  // with the type and ID filled in.
  std::string Cell(int32_t Item, TFileListViewColumnType T, int32_t ID = 0) {
    TFileListViewColumnInfo c;
    const int32_t r = L.ColumnInfoIndex(T, ID, false);
    if (r >= 0) c = L.ColumnInfos[size_t(r)];
    c.ColumnType = T;
    c.ID = ID;
    return L.GetCellText(Item, c);
  }
};

}  // namespace

// Checks each type against the full entry and the bare one. Most missing records show a single
// blank, but the text columns have words of their own, such as "BINARY" and "UNKNOWN", or "0" for
// the counts.
TEST_F(CellFixture, EveryColumnTypeAndItsPlaceholder) {
  struct Case {
    TFileListViewColumnType Type;
    const char* Full;
    const char* Missing;  // nullptr: the entry's own fields, the same text
  };
  const Case cases[] = {
      {flvColName, "song.mp3", nullptr},
      {flvColExt, "MP3", nullptr},
      {flvColType, "Audio", nullptr},
      {flvColSize, "1.500 KB", nullptr},
      {flvColDate, "05/03/2024 07:08:09", nullptr},
      {flvColPath, "/music/band/song.mp3", nullptr},
      {flvColFolder, "band", nullptr},
      {flvColNumbering, "1", "2"},  // the store position plus 1
      {flvColFileCountDirect, "2", " "},
      {flvColFolderCountDirect, "1", " "},
      {flvColFileCountAll, "5", " "},
      {flvColFolderCountAll, "3", " "},
      {flvColFolderSizeDirect, "2.000 KB", " "},
      {flvColPathLength, "20", nullptr},
      {flvColFolderLevel, "2", nullptr},
      {flvColFolderDeepness, "4", " "},
      {flvColVolumeName, "DATA", " "},
      {flvColDateModified, "31/12/2023 23:59:58", nullptr},
      {flvColDateAccessed, "02/01/2001 03:04:05", nullptr},
      {flvColDateCreated, "09/09/1999 09:09:09", nullptr},
      {flvColTextEncoding, "UTF-8", "BINARY"},
      {flvColTextBOM, "Yes", "0"},
      {flvColTextEncodingWithBOM, "UTF-8 BOM", "BINARY"},
      {flvColTextLineBreakType, "CRLF", "UNKNOWN"},
      {flvColTextLineCount, "12", "0"},
      {flvColTextCharCount, "345", "0"},
      {flvColTextWordCount, "67", "0"},
      {flvColTextFirstChars, "Hello wide world", " "},
      {flvColImageWidth, "1920", " "},
      {flvColImageHeight, "1080", " "},
      {flvColImageAspectRatio, "16:9", " "},
      {flvColImageColorDepth, "24", " "},
      {flvColImageColorSpace, "RGB", " "},
      {flvColImageResHoriz, "300", " "},
      {flvColImageResVert, "72", " "},
      {flvColImageImgCount, "2", " "},
      {flvColAudioArtist, "Band", " "},
      {flvColAudioTitle, "Song", " "},
      {flvColAudioAlbum, "Album", " "},
      {flvColAudioTrack, "3/12", " "},
      {flvColAudioDiscNumber, "1/2", " "},
      {flvColAudioDuration, "2:05", " "},
      {flvColAudioYear, "1999", " "},
      {flvColAudioGenre, "Rock", " "},
      {flvColAudioComment, "fine", " "},
      {flvColAudioSampleRate, "44100 Hz", " "},
      {flvColAudioBitRate, "320 kb/s", " "},
      {flvColAudioChannels, "Stereo", " "},
      {flvColVideoWidth, "1366", " "},
      {flvColVideoHeight, "768", " "},
      {flvColVideoAspectRatio, "1.78", " "},
      {flvColVideoDuration, "1:02:05", " "},
      {flvColVideoFPS, "29.97", " "},
      {flvColVideoBitrate, "5000", " "},
      {flvColDocumentAuthor, "Ann", " "},
      {flvColDocumentTitle, "Report", " "},
      {flvColDocumentPageCount, "17", " "},
      {flvColAttributeHidden, "Yes", nullptr},
      {flvColAttributeReadOnly, "No", nullptr},
      {flvColAttributeRating, "4", " "},
      {flvColAttributeLink, "/target", " "},
      {flvColCheckSumMD5, "SUM0", " "},
      {flvColCheckSumCRC32, "SUM1", " "},
      {flvColCheckSumCRC32B, "SUM2", " "},
      {flvColCheckSumSHA1, "SUM3", " "},
      {flvColCheckSumSHA2_224, "SUM4", " "},
      {flvColCheckSumSHA2_256, "SUM5", " "},
      {flvColCheckSumSHA2_384, "SUM6", " "},
      {flvColCheckSumSHA2_512, "SUM7", " "},
      {flvColCombinedWidth, "1920", " "},
      {flvColCombinedHeight, "1080", " "},
      {flvColCombinedAspectRatio, "16:9", " "},
      {flvColCombinedDuration, "2:05", " "},
      {flvColStatus, "Processed", nullptr},
      {flvColCustomStr, "zero", nullptr},
      {flvColCustomInt, "3725", nullptr},
      {flvColCustomDynamicContent, "?", nullptr},
  };
  // The 74 built-in types plus the three custom ones. A new type added to the table needs this
  // number raised too.
  static_assert(sizeof(cases) / sizeof(cases[0]) == 77);
  for (const Case& c : cases) {
    EXPECT_EQ(Cell(0, c.Type), c.Full) << FileListViewColumnTypeToStr(c.Type, 0);
    EXPECT_EQ(Cell(1, c.Type), c.Missing ? c.Missing : c.Full) << FileListViewColumnTypeToStr(c.Type, 0);
  }
  // The combined columns fall back to the video record.
  L.FileItems[0].ImageInfoIndex = flvInfoNone;
  // The combined columns prefer the image for the dimensions and the audio for the duration. With
  // both links cut, they show the video's 1366 and 1:02:05.
  L.FileItems[0].AudioInfoIndex = flvInfoNone;
  EXPECT_EQ(Cell(0, flvColCombinedWidth), "1366");
  EXPECT_EQ(Cell(0, flvColCombinedAspectRatio), "1.78");
  EXPECT_EQ(Cell(0, flvColCombinedDuration), "1:02:05");
}

// Changes the display options on the same data and reads the cells again. The settings stay in
// force for the later checks, such as the BOM option when the encoding changes.
TEST_F(CellFixture, DisplayOptionsShapeTheTexts) {
  auto& f = L.ExportFormat;
  f.TrackNumberOnly = true;
  f.SampleRateShowUnit = f.BitRateShowUnit = false;
  f.VideoBitRateShowUnit = true;
  f.EncodingShowBOM = true;
  f.FirstCharsCount = 7;
  // Folders are counted from the innermost one: 0 gave "band", 1 gives "music", and 5 is beyond
  // the path and gives an empty text.
  f.FolderColumnIndex = 1;
  f.AudioDurationFormat = "hh:mm:ss";
  f.CombinedDurationFormat = "m:ss";
  EXPECT_EQ(Cell(0, flvColAudioTrack), "3");
  EXPECT_EQ(Cell(0, flvColAudioSampleRate), "44100");
  EXPECT_EQ(Cell(0, flvColAudioBitRate), "320");
  EXPECT_EQ(Cell(0, flvColVideoBitrate), "5000 kb/s");
  EXPECT_EQ(Cell(0, flvColTextEncoding), "UTF-8 BOM");
  EXPECT_EQ(Cell(0, flvColTextFirstChars), "Hello w");
  f.FirstCharsCount = 6;
  EXPECT_EQ(Cell(0, flvColTextFirstChars), "Hello");  // trimmed after the cut
  EXPECT_EQ(Cell(0, flvColFolder), "music");
  f.FolderColumnIndex = 5;
  EXPECT_EQ(Cell(0, flvColFolder), "");
  EXPECT_EQ(Cell(0, flvColAudioDuration), "00:02:05");
  EXPECT_EQ(Cell(0, flvColCombinedDuration), "2:05");
  // EncodingShowBOM is still on, so the mark has to be cleared as well or the encoding would keep
  // its suffix.
  L.TextInfos[0].Encoding = 0;
  L.TextInfos[0].HasBOM = false;
  EXPECT_EQ(Cell(0, flvColTextEncoding), "US-ASCII");
  L.ShowEncodingAlternatives = true;
  EXPECT_EQ(Cell(0, flvColTextEncoding), "US-ASCII/UTF-8");
  // A record without the mark shows "No", unlike an entry without a record, which shows "0".
  EXPECT_EQ(Cell(0, flvColTextBOM), "No");
  L.TextInfos[0].LineBreak = 999;
  EXPECT_EQ(Cell(0, flvColTextLineBreakType), "UNKNOWN");
  L.TextInfos[0].LineBreak = 37;
  EXPECT_EQ(Cell(0, flvColTextLineBreakType), "LF_EBCDIC");
  // The word is looked up when the cell is read, so a changed text takes effect without a refresh.
  L.Texts[flvStrYes] = "Ja";
  EXPECT_EQ(Cell(0, flvColAttributeHidden), "Ja");
  // Multi-byte characters are cut as characters.
  L.TextInfos[0].FirstChars = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F";
  // The text has four characters in eight bytes. Cutting by bytes would leave one and a half
  // characters; the expected three take six bytes.
  f.FirstCharsCount = 3;
  EXPECT_EQ(Cell(0, flvColTextFirstChars), "\xC3\xA4\xC3\xB6\xC3\xBC");
  // Frame rates are rounded to two decimals and lose trailing zeros: 25.0 shows as "25" and 23.976
  // as "23.98".
  L.VideoInfos[0].FramesPerSecond = 25.0;
  EXPECT_EQ(Cell(0, flvColVideoFPS), "25");
  L.VideoInfos[0].FramesPerSecond = 23.976;
  EXPECT_EQ(Cell(0, flvColVideoFPS), "23.98");
}

// Units step by 1024, so 1023 is still shown in bytes, without decimals but with a thousands
// separator. A fixed unit is kept even for small sizes: 1024 bytes are about 0.00098 MB and show
// as "0.001 MB".
TEST_F(CellFixture, SizeRule) {
  struct Case {
    int64_t Bytes;
    TSizeType Type;
    bool Unit;
    const char* Expected;
  };
  const Case cases[] = {
      {1023, sizeTypeBestUnit, true, "1,023 Byte"},   {1024, sizeTypeBestUnit, true, "1.000 KB"},
      {1024, sizeTypeBestUnit, false, "1.000"},       {1024, sizeTypeMB, true, "0.001 MB"},
      {1536, sizeTypeBestUnit, true, "1.500 KB"},     {5368709120, sizeTypeBestUnit, true, "5.000 GB"},
      {1099511627776, sizeTypeBestUnit, true, "1.000 TB"}, {-5, sizeTypeBestUnit, true, "-5 Byte"},
      {1234567, sizeTypeByte, true, "1,234,567 Byte"},
  };
  for (const Case& c : cases) {
    L.FileItems[0].Size = c.Bytes;
    L.FileSizeType = c.Type;
    L.FileSizeIncludeUnit = c.Unit;
    EXPECT_EQ(Cell(0, flvColSize), c.Expected) << c.Bytes;
  }
  // Pinned inside the fixture's own pin and destroyed before it. The size 1234567 / 1048576 is
  // about 1.177, which two decimals and the comma turn into "1,18 MB". The unit is still on from
  // the last case.
  PinnedNumberFormat german({',', "."});
  L.FileItems[0].Size = 1234567;
  L.FileSizeType = sizeTypeBestUnit;
  L.FileSizeDecimalPlaces = 2;
  EXPECT_EQ(Cell(0, flvColSize), "1,18 MB");
}

// The three blocks share one image record, and each leaves its last values behind, so what a later
// block depends on is set again first.
TEST_F(CellFixture, AspectColourDepthAndResolutionRules) {
  auto& img = L.ImageInfos[0];
  auto& f = L.ExportFormat;
  // Mode 1 gives the decimal quotient and mode 2 the reduced ratio. Mode 0 chooses: 1920x1080
  // reduces to 16:9 and stays a ratio, while 1366x768 only reduces to 683:384 and is shown as
  // 1.78.
  struct Aspect {
    int32_t W, H, Mode;
    const char* Expected;
  };
  const Aspect aspects[] = {
      {1920, 1080, 0, "16:9"}, {1920, 1080, 2, "16:9"},     {1920, 1080, 1, "1.78"},
      {1366, 768, 0, "1.78"},  {1366, 768, 2, "683:384"},   {0, 768, 0, ""},
      {1080, 1920, 0, "9:16"}, {500, 500, 1, "1.00"},       {500, 500, 0, "1:1"},
  };
  for (const Aspect& a : aspects) {
    img.Width = a.W;
    img.Height = a.H;
    f.ImageAspectRatioMode = a.Mode;
    EXPECT_EQ(Cell(0, flvColImageAspectRatio), a.Expected) << a.W << "x" << a.H << " mode " << a.Mode;
  }

  // Mode 0 shows the bits, mode 1 the number of colours (2 to the power of 24 is 16777216) and
  // mode 2 a name. A depth without a name, such as 8, falls back to the bits with their unit even
  // when units are off; an unknown mode gives an empty text.
  struct Depth {
    int32_t Bits, Mode;
    bool Unit;
    const char* Expected;
  };
  const Depth depths[] = {
      {24, 0, false, "24"},         {24, 0, true, "24 bit"},          {24, 1, false, "16777216"},
      {24, 1, true, "16777216 Colors"}, {24, 2, false, "True Color"}, {8, 2, false, "8 bit"},
      {1, 2, false, "Monochrom"},   {16, 2, false, "High Color"},     {48, 2, false, "Deep Color"},
      {24, 7, true, ""},
  };
  for (const Depth& d : depths) {
    img.ColorDepth = d.Bits;
    f.ColorDepthMode = d.Mode;
    f.ColorDepthShowUnit = d.Unit;
    EXPECT_EQ(Cell(0, flvColImageColorDepth), d.Expected) << d.Bits << " mode " << d.Mode;
  }

  // Modes 1 and 2 convert to dots per inch or centimetre: 118 * 2.54 is 299.72, shown as 300.
  // Modes 3 and 4 give the printed length: 3000 pixels at 300 dpi are 10 inches or 25.4 cm. In
  // mode 0 an unknown unit empties the text only when the unit is to be shown.
  struct Res {
    int32_t R, Unit, Mode;
    bool Flag;
    const char* Expected;
  };
  // The aspect cases left another width here, and the length modes divide this one by the
  // resolution.
  img.Width = 3000;
  const Res res[] = {
      {0, 1, 0, true, " "},           {300, 1, 0, true, "300 dpi"},    {300, 2, 0, true, "300 dpc"},
      {300, 0, 0, true, "300"},       {300, 5, 0, true, ""},           {300, 5, 0, false, "300"},
      {300, 1, 1, true, "300 dpi"},   {118, 2, 1, false, "300"},       {300, 1, 2, true, "118 dpc"},
      {300, 1, 3, true, "10.00 in"},  {300, 1, 4, true, "25.40 cm"},   {100, 2, 3, false, "11.81"},
      {100, 2, 4, false, "30.00"},    {300, 1, 9, true, ""},           {300, 7, 1, true, ""},
  };
  for (const Res& r : res) {
    img.ResolutionHoriz = r.R;
    img.ResolutionUnit = r.Unit;
    f.ResolutionHorizMode = r.Mode;
    f.ResolutionHorizShowUnit = r.Flag;
    EXPECT_EQ(Cell(0, flvColImageResHoriz), r.Expected) << r.R << " unit " << r.Unit << " mode " << r.Mode;
  }
  // The unit is still 7 from the last case, which gave an empty text in mode 1. Without pixels the
  // length is a plain zero all the same, with no decimals.
  img.Width = 0;
  f.ResolutionHorizMode = 3;
  EXPECT_EQ(Cell(0, flvColImageResHoriz), "0 in");
  f.ResolutionHorizShowUnit = false;
  EXPECT_EQ(Cell(0, flvColImageResHoriz), "0");
  // The vertical column reads the height and its own settings.
  img.Height = 720;
  img.ResolutionVert = 72;
  // Needed because the horizontal cases left an unknown unit behind and both directions share this
  // field. 720 pixels at 72 dpi then make 10 inches.
  img.ResolutionUnit = resolutionUnitInch;
  f.ResolutionVertMode = 3;
  f.ResolutionVertShowUnit = true;
  EXPECT_EQ(Cell(0, flvColImageResVert), "10.00 in");
}

// Runs one custom integer column through the format types. An option value picks a text by
// position, and one without a text, such as 3 or -1, shows as the number itself. Only the low 32
// bits count for the choice, so 2^32 + 2 picks "two".
TEST_F(CellFixture, CustomIntegerFormatTypes) {
  const int32_t col = L.AddColumnInfo(flvColCustomInt, 0, "Value", 60, 0, taRightJustify, flvEditNone,
                                      flvFormatDefault, {"zero", "one", "two"}, true, true);
  struct Case {
    TFileListViewFormatType Format;
    int64_t Value;
    const char* Expected;
  };
  // 2021-06-15 13:45:30 packed as a file date.
  const int64_t packed = (int64_t(2021 - 1980) << 25) | (6 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 15;
  // With the time bits at zero the cell shows the date alone, and a value of 0 as a whole shows
  // nothing.
  const int64_t midnight = (int64_t(2021 - 1980) << 25) | (6 << 21) | (15 << 16);
  const Case cases[] = {
      {flvFormatDefault, -42, "-42"},
      {flvFormatShowOption, 1, "one"},
      {flvFormatShowOption, 3, "3"},
      {flvFormatShowOption, -1, "-1"},
      {flvFormatShowOption, (int64_t(1) << 32) + 2, "two"},
      {flvFormatSecToHMS, 3725, "01:02:05"},
      {flvFormatSecToHMS, 59, "00:00:59"},
      {flvFormatSecToMSorHMS, 125, "02:05"},
      {flvFormatSecToMSorHMS, 3725, "01:02:05"},
      {flvFormatBytesToBestUnit, 1536, "1.500 KB"},
      {flvFormatFileDate, packed, "15.06.2021 13:45:30"},
      {flvFormatFileDate, midnight, "15.06.2021"},
      {flvFormatFileDate, 0, ""},
      {flvFormatLeadingZeros2, 7, "07"},
      {flvFormatLeadingZeros3, 7, "007"},
      {flvFormatLeadingZeros4, 12345, "12345"},
      {flvFormatPercentFromInt, 85, "85 %"},
  };
  for (const Case& c : cases) {
    // The format is changed in the record itself, as the cell text is formed from the record
    // passed to GetCellText.
    L.ColumnInfos[size_t(col)].FormatType = c.Format;
    L.FileItems[0].CustomIntColumns = {c.Value};
    EXPECT_EQ(L.GetCellText(0, L.ColumnInfos[size_t(col)]), c.Expected) << int(c.Format) << " " << c.Value;
  }
  // An ID beyond the entry's arrays shows an empty text.
  EXPECT_EQ(Cell(0, flvColCustomInt, 3), "");
  EXPECT_EQ(Cell(0, flvColCustomStr, 1), "one");
  EXPECT_EQ(Cell(0, flvColCustomStr, 2), "");
  // A negative ID is treated like one past the end and is not used as an index.
  EXPECT_EQ(Cell(0, flvColCustomStr, -1), "");
}

// Covers the status texts, the callback column and the rows handed to the view. The first part
// sets status 6, which the last part shows as a caption.
TEST_F(CellFixture, StatusDynamicContentAndRows) {
  // One past the last text, one below the first, and one far beyond.
  for (int32_t s : {12, -1, 100}) {
    L.FileItems[0].Status = s;
    EXPECT_EQ(Cell(0, flvColStatus), "?") << s;
  }
  L.FileItems[0].Status = 6;
  EXPECT_EQ(Cell(0, flvColStatus), "Error - File not found");

  // The dynamic handler gets the entry, may change its ID and is asked at every paint.
  int calls = 0;
  // The ID is passed by reference and written back to the entry. The text is put together before
  // the ID changes, so it still holds 42 while the entry ends up with 77.
  L.OnFetchDynamicColumnContent = [&](TFileListViewSender S, int32_t AIndex, int32_t AFetchID,
                                      const std::string& AFileName, int32_t& AID, std::string& AContent) {
    ++calls;
    EXPECT_EQ(S, &L);
    EXPECT_TRUE(AContent.empty());
    AContent = AFileName + "#" + std::to_string(AIndex) + "#" + std::to_string(AFetchID) + "#" + std::to_string(AID);
    AID = 77;
  };
  EXPECT_EQ(Cell(0, flvColCustomDynamicContent, 5), "/music/band/song.mp3#0#5#42");
  EXPECT_EQ(L.FileItems[0].ID, 77);
  // A second read of the same cell must call the handler again; a stored text would leave the
  // count at 1.
  Cell(0, flvColCustomDynamicContent, 5);
  EXPECT_EQ(calls, 2);

  // Rows: the first shown column is the caption, the others the sub-items; the number
  // column counts store positions, also under a filter.
  L.SetVisibleColumns({flvColNumbering, flvColName});
  L.Checkboxes = true;
  L.FileItems[1].Checked = true;
  L.FilterOn = true;
  L.VisibleIndexes = {1};
  L.RefreshList();
  TFileListViewRowData row;
  // Row 0 leads through the filter to entry 1, and the number column counts from 1, hence "2".
  ASSERT_TRUE(L.ListViewData(0, row));
  EXPECT_EQ(row.Caption, "2");
  EXPECT_EQ(row.SubItems, (TStrArray{"song.mp3"}));
  EXPECT_EQ(row.ImageIndex, 7);
  EXPECT_TRUE(row.HasCheckState);
  EXPECT_TRUE(row.Checked);
  EXPECT_EQ(L.CellText(0, 0), "2");
  // Two columns are shown, so column 2 is past the end and gives an empty text rather than a
  // failure.
  EXPECT_EQ(L.CellText(0, 2), "");
  EXPECT_FALSE(L.ListViewData(1, row));
  L.VisibleIndexes = {5};  // an entry that no longer exists is left untouched
  // Emptied first, because the row still holds the caption of the successful call and the check
  // below would otherwise see that.
  row = {};
  EXPECT_FALSE(L.ListViewData(0, row));
  EXPECT_EQ(row.Caption, "");

  // A list whose only column is the status shows the status as the caption.
  L.FilterOn = false;
  L.SetVisibleColumns({flvColStatus});
  ASSERT_TRUE(L.ListViewData(0, row));
  EXPECT_EQ(row.Caption, "Error - File not found");
  EXPECT_TRUE(row.SubItems.empty());
  // With no columns there is nothing to use as the caption, so the call reports false even though
  // the entry exists.
  L.SetVisibleColumns({});
  EXPECT_FALSE(L.ListViewData(0, row));
}

// Before a file is read, artist and title are guessed from its name. The name without folder and
// extension is split at the first " - " and both parts are trimmed, so "A - B - C" gives "A" and
// "B - C". A number in front, as in "01 - Song", is not taken for an artist, and the whole name
// becomes the title.
TEST(FileListViewRecords, PlaceholdersGuessArtistAndTitle) {
  struct Case {
    const char* File;
    const char* Artist;
    const char* Title;
  };
  const Case cases[] = {
      {"/m/Band - Song.mp3", "Band", "Song"},
      {"/m/01 - Song.mp3", "", "01 - Song"},
      {"/m/Song.mp3", "", "Song"},
      {"/m/ Band  -  Song .mp3", "Band", "Song"},
      {"/m/A - B - C.flac", "A", "B - C"},
      {"/m/x\\y - B.flac", "x\\y", "B"},  // "\" is a character of the name
      {"/m/noext - x", "noext", "x"},
  };
  for (const Case& c : cases) {
    const TFileListViewAudioInfo a = FileListViewAudioPlaceholder(c.File);
    EXPECT_EQ(a.Artist, c.Artist) << c.File;
    EXPECT_EQ(a.Title, c.Title) << c.File;
    // Read stays false, which tells a guessed record from one filled from the file.
    EXPECT_FALSE(a.Read);
    EXPECT_EQ(a.Channels, aicUnknown);
    EXPECT_EQ(a.SourceFileName, c.File);
  }
  // An image name gives no hints, so the size is 0 and the colour space "Unknown", while the image
  // count starts at 1.
  const TFileListViewImageInfo i = FileListViewImagePlaceholder("/x.png");
  EXPECT_EQ(i.ColorSpace, "Unknown");
  EXPECT_EQ(i.ImageCount, 1);
  EXPECT_EQ(i.Width, 0);
}
