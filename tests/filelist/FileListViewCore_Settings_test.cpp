// The list's keys in the settings file, its reset, and the reader switches that follow the
// shown columns; one round trip goes through the framework's settings object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileListView.h"
#include "FileListViewCore.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelSettingsObject.h"

namespace fs = std::filesystem;

namespace {

// Keys and Value look only in this section. The round-trip test registers its components under the
// same constant, but the Python snippet spells the name out as 'filelist', so a rename has to
// reach that string too.
const std::string Sec = "filelist";

// Returns the key names in stored order, so a comparison with its result checks the order as well
// as the presence of keys. A missing section gives the same empty list as a section without keys.
std::vector<std::string> Keys(const TDocINI& D) {
  std::vector<std::string> out;
  const int32_t s = D.IndexOfSection(Sec);
  if (s < 0) return out;
  for (const auto& p : D.Sections[size_t(s)].Pairs) out.push_back(p.Key);
  return out;
}

// The result of the lookup is dropped, so an absent key and a key stored with an empty value look
// the same here. Use Keys where presence matters.
std::string Value(const TDocINI& D, const std::string& Key) {
  std::string v;
  D.TryReadString(Sec, Key, v);
  return v;
}

// VisibleColumnIndexes holds record indexes into ColumnInfos in display order, so the result shows
// both which columns are shown and in what sequence. The index passed for the name is fixed at 0,
// which suits the built-in columns used in these tests.
std::vector<std::string> ShownIds(const TFileListViewCore& L) {
  std::vector<std::string> out;
  for (int32_t i : L.VisibleColumnIndexes) out.push_back(FileListViewColumnTypeToStr(L.ColumnInfos[size_t(i)].ColumnType, 0));
  return out;
}

// A column arrangement: the given columns shown in this order, every other available
// column after them, hidden.
void Arrange(TFileListViewCore& L, std::initializer_list<TFileListViewColumnType> Shown) {
  TFileListViewColumnVisInfoArray list;
  // Indexed by record index in ColumnInfos, not by place in the list. It keeps a shown column from
  // being added a second time as hidden.
  std::vector<bool> used(L.ColumnInfos.size(), false);
  for (auto t : Shown) {
    // The index goes unchecked into used, so Shown may only name columns that have a record.
    const int32_t i = L.ColumnInfoIndex(t, 0, false);
    list.push_back({i, true});
    used[size_t(i)] = true;
  }
  // Hidden columns follow in record order. Unavailable ones are left out of the list altogether,
  // unless the caller named them as shown.
  for (size_t i = 0; i < L.ColumnInfos.size(); ++i)
    if (L.ColumnInfos[i].Available && !used[i]) list.push_back({int32_t(i), false});
  L.ApplyColumnVisInfo(true, false, list);
}

}  // namespace

TEST(FileListSettings, OnlyNonDefaultValuesAfterConstruction) {
  TFileListViewCore L;
  TDocINI D;
  // The last argument limits the output to values that differ from their defaults; the save into
  // D3 below passes false and gets the full table. The second argument lets column widths in, but
  // none has been changed here, so no "columnwidths" key appears.
  L.SaveSettings(D, true, Sec, true);
  // The name filter is created without match case, which the key table stores as a
  // non-default value.
  EXPECT_EQ(Keys(D), (std::vector<std::string>{"filter_name_matchcase", "initialdir_search"}));
  // Compared with the live field rather than a literal, so the test does not depend on which
  // folder the constructor picks. The key counts as non-default because its default is the empty
  // string, as the missing-section test shows.
  EXPECT_EQ(Value(D, "initialdir_search"), L.LastFolder);

  // "columns" only once an arrangement exists.
  L.AllowColumnCustomization = true;
  // Each save gets a fresh document, so each key list comes from one save alone.
  TDocINI D2;
  L.SaveSettings(D2, true, Sec, true);
  EXPECT_EQ(Keys(D2), (std::vector<std::string>{"filter_name_matchcase", "initialdir_search"}));
  L.ResetSettings();
  TDocINI D2b;
  L.SaveSettings(D2b, true, Sec, true);
  // The reset creates a column arrangement, which adds "columns". The first two keys are still
  // there, so the reset leaves the match case flag and LastFolder at their non-default values.
  EXPECT_EQ(Keys(D2b), (std::vector<std::string>{"filter_name_matchcase", "initialdir_search", "columns"}));

  // Every key of the table whose condition holds, in the table's order.
  L.ShowFilterFileType = L.ShowFilterOptOnlyTextFiles = L.ShowFilterOptOnlyBinaryFiles = true;
  TDocINI D3;
  L.SaveSettings(D3, true, Sec, false);
  // The whole ordered list is compared, so a key added to the table needs its place here as well.
  // "columnwidths" stays out even of a full save while no width differs from its default.
  EXPECT_EQ(Keys(D3), (std::vector<std::string>{"filter_name", "filter_name_matchcase", "filter_name_matchall",
                                                "filter_name_regex", "filter_extension", "filter_filetype",
                                                "onlytextfiles", "onlybinaryfiles", "subdirectories", "hiddenfiles",
                                                "filtersinglefiles", "initialdir_search", "columns",
                                                "sort_algorithm", "sort_ignorecase", "sort_stable",
                                                "sort_auto_column", "sort_auto_order"}));
  EXPECT_EQ(Value(D3, "sort_algorithm"), "natural");
  EXPECT_EQ(Value(D3, "sort_auto_column"), "none");
  EXPECT_EQ(Value(D3, "sort_auto_order"), "asc");
  EXPECT_EQ(Value(D3, "filter_filetype"), "all");
}

TEST(FileListSettings, ColumnArrangementAndWidths) {
  TFileListViewCore L;
  L.AllowColumnCustomization = true;
  // Type starts hidden and behind the shown columns, so its move to second place below can only
  // come from the loaded string.
  Arrange(L, {flvColName, flvColSize, flvColDate});
  TDocINI D;
  // Only "name=1" and "type=0" are usable. The others are an unknown id, a flag that is not a
  // number, an empty id and an id without a flag. Each is skipped without ending the parse:
  // "type=0" is still applied after two bad entries, and "path" does not become visible.
  D.WriteString(Sec, "columns", "name=1|nosuchcolumn=1|size=x|type=0|=1|path");
  L.LoadSettings(D, Sec, true, false);
  // Size keeps its visibility and comes after Name and Type with every other column.
  ASSERT_GE(L.ColumnOrder.size(), 3u);
  EXPECT_EQ(L.ColumnInfos[size_t(L.ColumnOrder[0])].ColumnType, flvColName);
  EXPECT_EQ(L.ColumnInfos[size_t(L.ColumnOrder[1])].ColumnType, flvColType);
  EXPECT_EQ(ShownIds(L), (std::vector<std::string>{"name", "size", "date"}));
  for (size_t p = 2; p < L.ColumnOrder.size(); ++p) {
    // At p = 2 the factor (p > 2) is 0, so the first of the remaining columns is compared with 0
    // and not with the record index of Type, which the stored string placed. From p = 3 on,
    // neighbouring record indexes must rise.
    EXPECT_LT(L.ColumnOrder[p - 1] * (p > 2), L.ColumnOrder[p]) << "the rest in record order";
    // Position repeats the place in ColumnOrder, so code that reorders columns has to update both.
    EXPECT_EQ(L.ColumnInfos[size_t(L.ColumnOrder[p])].Position, int32_t(p));
  }
  EXPECT_EQ(L.ViewColumns().size(), 3u);  // the view was rebuilt

  // The saved arrangement lists ColumnOrder as "id=flag", the flags of the shown columns.
  L.SetVisibleColumns({flvColName, flvColSize});
  TDocINI S;
  L.SaveSettings(S, false, Sec, true);
  // rfind with start 0 can only match at the front, which makes this a prefix check; columns
  // further back may change freely. Type keeps its place between Name and Size although it is
  // hidden, and Date is now written with 0 because SetVisibleColumns no longer shows it.
  EXPECT_EQ(Value(S, "columns").rfind("name=1|type=0|size=1|date=0|ext=0|", 0), 0u) << "[" << Value(S, "columns") << "]";

  // Widths: only changed ones are written; a stored 150 reads back as 150 (logical
  // pixels), and as 100 at start-up on a 144 pixels-per-inch screen.
  const int32_t size = L.ColumnInfoIndex(flvColSize, 0, false);
  // The 1 counts shown columns: Name is 0 and Size is 1. The hidden Type between them in
  // ColumnOrder does not count.
  L.SetViewColumnWidth(1, 150);
  TDocINI W;
  L.SaveSettings(W, true, Sec, true);
  EXPECT_EQ(Value(W, "columnwidths"), "size=150");
  TDocINI W2;
  L.SaveSettings(W2, false, Sec, true);
  EXPECT_EQ(Value(W2, "columnwidths"), "");
  // Scaling happens only at start-up and with a positive resolution: 150 * 96 / 144 = 100. At 96
  // the factor is 1, and a resolution of 0 leaves the stored width as it is.
  for (auto [ppi, startUp, expected] : {std::tuple{96, true, 150}, {144, true, 100}, {144, false, 150}, {0, true, 150}}) {
    TFileListViewCore R;
    // Has to be set before loading, because the width is converted while the settings are read.
    R.ScreenPixelsPerInch = ppi;
    R.LoadSettings(W, Sec, true, startUp);
    // The record index was taken from L but is used on R, which relies on each new list building
    // its column records in the same order.
    EXPECT_EQ(R.ColumnInfos[size_t(size)].Width, expected) << ppi << " " << startUp;
  }
  TDocINI bad;
  // A width that is not a number, an empty width and an unknown id are skipped, and the valid
  // entry after them is still applied.
  bad.WriteString(Sec, "columnwidths", "size=abc|name=|nosuch=5|date=77");
  TFileListViewCore R;
  R.LoadSettings(bad, Sec, true, false);
  EXPECT_EQ(R.ColumnInfos[size_t(R.ColumnInfoIndex(flvColDate, 0, false))].Width, 77);
  EXPECT_EQ(R.ColumnInfos[size_t(size)].Width, R.ColumnInfos[size_t(size)].DefaultWidth);
}

TEST(FileListSettings, SortKeys) {
  // Stored names are matched with their case, so "Random" is as unknown as the empty text, and
  // both fall back to natural.
  struct {
    const char* Stored;
    TFileListViewSortType Expected;
  } algos[] = {{"random", flvSortTypeRandom}, {"Random", flvSortTypeNatural}, {"system", flvSortTypeSystem},
               {"alphabetical", flvSortTypeAlphabetical}, {"", flvSortTypeNatural}};
  for (const auto& a : algos) {
    TFileListViewCore L;
    // Starts on a type other than natural, so the rows that expect natural show that the load
    // replaced it. The load below does not ask for defaults, so this fallback belongs to reading
    // the sort key itself.
    L.SortType = flvSortTypeSystem;
    TDocINI D;
    D.WriteString(Sec, "sort_algorithm", a.Stored);
    L.LoadSettings(D, Sec, false, false);
    EXPECT_EQ(L.SortType, a.Expected) << a.Stored;
  }
  TFileListViewCore L;
  L.SortType = flvSortTypeRandom;
  // This and the fields around it get non-default values, since the save below writes nothing
  // else.
  L.SortStable = false;
  L.AutoSortColumn = flvColCustomStr;
  L.AutoSortIndex = 4;
  L.AutoSortOrder = soKeep;
  TDocINI D;
  L.SaveSettings(D, false, Sec, true);
  EXPECT_EQ(Value(D, "sort_algorithm"), "random");
  EXPECT_EQ(Value(D, "sort_stable"), "0");
  // For a custom column the index is appended to the type's name, so column 4 of the text columns
  // is "str4". Loading splits it again into AutoSortColumn and AutoSortIndex.
  EXPECT_EQ(Value(D, "sort_auto_column"), "str4");
  EXPECT_EQ(Value(D, "sort_auto_order"), "keep");
  TFileListViewCore R;
  R.LoadSettings(D, Sec, true, false);
  EXPECT_EQ(R.SortType, flvSortTypeRandom);
  EXPECT_FALSE(R.SortStable);
  EXPECT_EQ(R.AutoSortColumn, flvColCustomStr);
  EXPECT_EQ(R.AutoSortIndex, 4);
  EXPECT_EQ(R.AutoSortOrder, soKeep);
  // An unknown column leaves the automatic sort as it was; an unknown order is ascending.
  TDocINI U;
  U.WriteString(Sec, "sort_auto_column", "nosuch");
  U.WriteString(Sec, "sort_auto_order", "down");
  // R still holds the custom column from the previous load. That makes "left as it was"
  // distinguishable from a return to the default, which would be flvColNone.
  R.LoadSettings(U, Sec, true, false);
  EXPECT_EQ(R.AutoSortColumn, flvColCustomStr);
  EXPECT_EQ(R.AutoSortOrder, soAscending);
  // A custom sort index far beyond the entries' columns sorts without reading outside them.
  U.WriteString(Sec, "sort_auto_column", "str99");
  R.LoadSettings(U, Sec, true, false);
  // Only the first entry gets a custom text, and just one, so index 99 lies outside the array of
  // every entry.
  R.FileItems.resize(3);
  R.FileItems[0].CustomStrColumns = {"x"};
  R.DoAutoSort();
  EXPECT_EQ(R.AutoSortIndex, 99);
}

// "filter_extension" through a settings file and back: the list reads the same lists, and a
// second save writes the same value. Values already in settings files load as before.
TEST(FileListSettings, ExtensionFilterReadsBackAsTheSameSetting) {
  // A leading "-" turns the whole list into a blacklist, and extensions are kept in upper case. An
  // extension that itself starts with "-" is therefore saved behind a "/" when it comes first: "
  // -x" loads as "-X" and is saved as "/-X". In "x/-y" the "-" is not at the start and needs no
  // guard. One literal is split after \x1a because a hex escape takes in every hex digit that
  // follows, and D is one.
  const struct {
    const char* Stored;
    TStrArray Current;
    TStrArray Black;
    const char* Saved;
  } cases[] = {
      {"txt/doc", {"TXT", "DOC"}, {}, "TXT/DOC"},
      {"-exe/dll", {}, {"EXE", "DLL"}, "-EXE/DLL"},
      {"\x1a-/DOC/\xfa", {"-", "DOC", "\xfa"}, {}, "/-/DOC/\xfa"},
      {" -x", {"-X"}, {}, "/-X"},
      {"/-x", {"-X"}, {}, "/-X"},
      {"x/-y", {"X", "-Y"}, {}, "X/-Y"},
      {"-\x1a" "DOC/\xfa", {}, {"DOC", "\xfa"}, "-DOC/\xfa"},
      {"a\rb/c\\nd", {"A\rB", "C\\ND"}, {}, "A\rB/C\\ND"},
      {"\x12-\n|\x11", {"-\n|"}, {}, "/-\n|"},
  };
  for (const auto& c : cases) {
    TFileListViewCore L;
    TDocINI D;
    D.WriteString(Sec, "filter_extension", c.Stored);
    L.LoadSettings(D, Sec, true, false);
    EXPECT_EQ(L.FileExtensionFilter().CurrentExtensions(), c.Current) << c.Stored;
    EXPECT_EQ(L.FileExtensionFilter().BlacklistedExtensions(), c.Black) << c.Stored;
    TDocINI S;
    L.SaveSettings(S, false, Sec, true);
    EXPECT_EQ(Value(S, "filter_extension"), c.Saved) << c.Stored;

    // Through the file's text, as the settings object writes and reads it.
    TDocINI F;
    // The values hold line breaks and other control characters, so writing them out as text and
    // parsing that text must keep them within their own key.
    ASSERT_TRUE(F.LoadFromText(S.GetText()));
    TFileListViewCore R;
    R.LoadSettings(F, Sec, true, false);
    EXPECT_EQ(R.FileExtensionFilter().CurrentExtensions(), c.Current) << c.Stored;
    EXPECT_EQ(R.FileExtensionFilter().BlacklistedExtensions(), c.Black) << c.Stored;
    TDocINI S2;
    R.SaveSettings(S2, false, Sec, true);
    // The whole text is compared: a value may change from its stored form on the first save, but a
    // second save must not change it again.
    EXPECT_EQ(S2.GetText(), S.GetText()) << c.Stored;
  }
}

TEST(FileListSettings, MissingSectionWithAndWithoutDefaults) {
  for (bool defaults : {false, true}) {
    // Each field gets a value other than its default, so a kept value and a restored one can be
    // told apart below.
    TFileListViewCore L;
    L.AllowColumnCustomization = true;
    L.SortType = flvSortTypeRandom;
    L.AutoSortColumn = flvColSize;
    L.AutoSortOrder = soDescending;
    L.SearchSubDirectories = false;
    L.AddHiddenFiles = true;
    L.LastFolder = "/tmp";
    L.SetVisibleColumns({flvColName, flvColExt});
    L.ColumnInfos[0].Width = 33;
    TDocINI D;
    // The document is empty. The sort settings go back to their defaults either way, the search
    // options and folder only when defaults are asked for, and the column arrangement and widths
    // stay in both cases.
    L.LoadSettings(D, Sec, defaults, false);
    EXPECT_EQ(L.SortType, flvSortTypeNatural);
    EXPECT_EQ(L.AutoSortColumn, flvColNone);
    EXPECT_EQ(L.AutoSortOrder, soAscending);
    // The loop variable doubles as the expected value: without defaults the false set above stays,
    // with them the default true returns. AddHiddenFiles is the mirror image, kept as true or
    // reset to false.
    EXPECT_EQ(L.SearchSubDirectories, defaults);
    EXPECT_EQ(L.AddHiddenFiles, !defaults);
    EXPECT_EQ(L.LastFolder, defaults ? "" : "/tmp");
    EXPECT_EQ(ShownIds(L), (std::vector<std::string>{"name", "ext"}));
    EXPECT_EQ(L.ColumnInfos[0].Width, 33);
  }
}

TEST(FileListSettings, NameFilterFlagsSurviveAndResetKeepsTheText) {
  TFileListViewCore L;
  // The third argument is match case and the fourth match all, as the two saved values below show.
  L.FileNameFilter().SetFilter("abc/def", false, false, true);
  TDocINI D;
  L.SaveSettings(D, false, Sec, true);
  EXPECT_EQ(Value(D, "filter_name_matchcase"), "0");
  EXPECT_EQ(Value(D, "filter_name_matchall"), "1");
  TFileListViewCore R;
  R.LoadSettings(D, Sec, true, false);
  EXPECT_EQ(R.FileNameFilter().FilterStr(), "abc/def");
  EXPECT_FALSE(R.FileNameFilter().FilterStrMatchCase);
  EXPECT_TRUE(R.FileNameFilter().FilterStrMatchAll);

  R.AllowColumnCustomization = true;
  R.SetVisibleColumns({flvColExt});
  R.ColumnInfos[0].Width = 1;
  R.SortStable = false;
  R.AutoSortColumn = flvColSize;
  R.SearchSubDirectories = false;
  // Unlike a load with defaults from an empty section, the reset also restores the shown columns
  // and their widths, while the text of the name filter stays.
  R.ResetSettings();
  EXPECT_EQ(R.FileNameFilter().FilterStr(), "abc/def");
  EXPECT_EQ(ShownIds(R), (std::vector<std::string>{"name", "size", "date", "path"}));
  EXPECT_EQ(R.ColumnInfos[0].Width, R.ColumnInfos[0].DefaultWidth);
  EXPECT_TRUE(R.SortStable);
  EXPECT_EQ(R.AutoSortColumn, flvColNone);
  EXPECT_TRUE(R.SearchSubDirectories);
}

TEST(FileListSettings, ReaderSwitchesFollowTheShownColumns) {
  TFileListViewCore L;
  L.DisableThreads();
  L.Loaded();  // audio off, folder information on as configured
  TFileListViewColumnVisInfoArray list;
  // Each column after Name needs a reader: the combined duration needs both audio and video, the
  // MD5 column the checksums and the link column the attributes.
  for (auto t : {flvColName, flvColCombinedDuration, flvColCheckSumMD5, flvColAttributeLink})
    list.push_back({L.ColumnInfoIndex(t, 0, false), true});
  L.ApplyColumnVisInfo(false, true, list);
  EXPECT_TRUE(L.ReadOutAudioInfo && L.ReadOutVideoInfo && L.ReadOutCheckSums && L.ReadOutAttributes);
  EXPECT_FALSE(L.ReadOutImageInfo || L.ReadOutTextInfo || L.ReadOutDocumentInfo || L.ReadOutVolumeInfo);
  EXPECT_TRUE(L.ReadOutFolderInfo);  // on in the base
  // A switch is on when its base is on or a shown column needs it. With the base set, attributes
  // stay on below after the link column goes, while audio, video and checksums go off.
  L.ReadOutBase[flvReaderAttributes] = true;
  L.ApplyColumnVisInfo(false, true, {{L.ColumnInfoIndex(flvColName, 0, false), true}});
  EXPECT_FALSE(L.ReadOutAudioInfo || L.ReadOutVideoInfo || L.ReadOutCheckSums);
  EXPECT_TRUE(L.ReadOutAttributes);
}

TEST(FileListSettings, SettersStartTheirReaders) {
  TFileListViewCore L;
  L.DisableThreads();
  int done = 0;
  // Counts finished readings, which stands in for the number of starts.
  L.OnReadingOutDone = [&](TFileListViewCore*) { ++done; };
  L.SetVisibleColumns({flvColName, flvColCheckSumMD5});
  // Checksums without threads report done after each start; setting true twice starts once.
  L.SetReadOutCheckSums(true);
  L.SetReadOutCheckSums(true);
  EXPECT_EQ(done, 1);
  L.SetReadOutCheckSums(false);
  EXPECT_EQ(done, 1);
  // The volume reading starts on every call with true (an empty list reports done).
  L.SetReadOutVolumeInfo(true);
  L.SetReadOutVolumeInfo(true);
  // One from the checksums plus two from the volume calls, as this setter does not compare with
  // its previous value.
  EXPECT_EQ(done, 3);

  // Folder information of folders still marked -2, read at once.
  const fs::path dir = fs::path(::testing::TempDir()) / ("flv_folder_" + std::to_string(::getpid()));
  // The process id in the name keeps test runs side by side out of each other's folder. It holds 5
  // bytes directly and 3 in the subfolder, hence a total size of 8, two files in all and one
  // direct.
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "a.txt") << "12345";
  std::ofstream(dir / "sub" / "b.txt") << "123";
  TFileListViewItem f;
  f.FileName = dir.string();
  f.Category = 0;
  f.FolderInfoIndex = flvInfoPending;
  // Both entries name the same folder and differ only in their index, so the pending mark alone
  // decides which one is read.
  L.FileItems = {f, f};
  L.FileItems[1].FolderInfoIndex = flvInfoNone;
  L.SetReadOutFolderInfo(true);
  // Stops the test on failure, because the checks below use FolderInfos[0]. With threads disabled
  // the reading has finished by the time the setter returns.
  ASSERT_EQ(L.FileItems[0].FolderInfoIndex, 0);
  EXPECT_EQ(L.FileItems[1].FolderInfoIndex, flvInfoNone);
  EXPECT_EQ(L.FileItems[0].Size, 8);
  EXPECT_EQ(L.FolderInfos[0].FileCount, 2);
  EXPECT_EQ(L.FolderInfos[0].FileCountDirect, 1);
  EXPECT_EQ(L.FolderInfos[0].SizeDirect, 5);
  fs::remove_all(dir);
}

TEST(FileListSettings, RoundTripThroughTheSettingsObjectAndConfigParser) {
  const fs::path file = fs::path(::testing::TempDir()) / ("flv_settings_" + std::to_string(::getpid()) + ".ini");
  TFileListView list;
  list.AllowColumnCustomization = true;
  Arrange(list, {flvColName, flvColSize});
  list.SortType = flvSortTypeAlphabetical;
  list.AutoSortColumn = flvColCheckSumSHA1;
  list.AutoSortOrder = soDescending;
  // The text contains "=" and ";", which have a meaning of their own in settings files, and must
  // come back whole.
  list.FileNameFilter().SetFilter("x=y;z", false, true, false);
  list.FileExtensionFilter().SetCurrentExtensions("TXT/DOC");
  list.SetViewColumnWidth(0, 210);
  TSettingsObj so;
  so.SetSaveWindowSize(true);
  so.RegisterComponent(&list.SettingsComponent(), 1, Sec, "", 0, "");
  ASSERT_TRUE(so.SaveSettings(2, file.string(), false));

  // Python's configparser reads what the key table says.
  if (JudgeAtHand("python3:configparser")) {
    std::string out;
    // Interpolation is off so that "%" stays literal, and optionxform=str keeps the case of the
    // keys, which configparser would otherwise turn to lower case.
    EXPECT_EQ(RunCommand(PythonJudge() + " -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                                         "c.optionxform=str; c.read(sys.argv[1]); s=c['filelist']; "
                                         "print('|'.join(k+'='+s[k] for k in s))\" '" + file.string() + "'",
                         &out),
              0);
    // The trailing "|" is the separator printed by the script, so the value must end there and not
    // merely begin as expected.
    EXPECT_NE(out.find("filter_name=x=y;z|"), std::string::npos) << out;
    EXPECT_NE(out.find("filter_extension=TXT/DOC|"), std::string::npos) << out;
    EXPECT_NE(out.find("columns=name=1|"), std::string::npos) << out;
    EXPECT_NE(out.find("columnwidths=name=210|"), std::string::npos) << out;
    EXPECT_NE(out.find("sort_algorithm=alphabetical|"), std::string::npos) << out;
    EXPECT_NE(out.find("sort_auto_column=checksum_sha1|sort_auto_order=desc"), std::string::npos) << out;
  }

  // A fresh list, so what is checked below comes from the file. It is declared before so2 and
  // therefore outlives the settings object that its component is registered with.
  TFileListView other;
  other.AllowColumnCustomization = true;
  TSettingsObj so2;
  so2.RegisterComponent(&other.SettingsComponent(), 1, Sec, "", 0, "");
  ASSERT_TRUE(so2.LoadSettings(file.string(), false));
  EXPECT_EQ(ShownIds(other), (std::vector<std::string>{"name", "size"}));
  EXPECT_EQ(other.ColumnInfos[size_t(other.ColumnInfoIndex(flvColName, 0, false))].Width, 210);
  EXPECT_EQ(other.SortType, flvSortTypeAlphabetical);
  EXPECT_EQ(other.AutoSortColumn, flvColCheckSumSHA1);
  EXPECT_EQ(other.AutoSortOrder, soDescending);
  EXPECT_EQ(other.FileNameFilter().FilterStr(), "x=y;z");
  EXPECT_TRUE(other.FileNameFilter().FilterStrMatchCase);
  so2.ResetToDefaults();
  EXPECT_EQ(other.SortType, flvSortTypeNatural);
  EXPECT_EQ(other.AutoSortColumn, flvColNone);
  fs::remove(file);
}
