// Adding files and folders, removing entries and filtering, on a core and temporary folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>

#include "FileListTestFolder.h"
#include "ChildOutput.h"
#include "CpuTime.h"
#include "FileListViewCore.h"
#include "Patience.h"
#include "ZelAudioInfoConsts.h"

namespace fs = std::filesystem;

namespace {

using TempFolder = TFileListTempFolder;

// A core that records what it asked of its view and lets a test answer questions.
class TestList : public TFileListViewCore {
 public:
  int Questions = 0;
  bool Answer = false;
  std::vector<std::pair<TFileListViewReaderKind, bool>> Started;
  TStrArray ClipboardFiles;
  int32_t ClipboardEffect = -1;
  std::string ClipboardText = "untouched";
  TStrArray Opened;

 protected:
  bool AskYesNo(const std::string&, const std::string& AText, const std::string&, const std::string&) override {
    ++Questions;
    LastQuestion = AText;
    return Answer;
  }
  void StartReader(TFileListViewReaderKind AKind, bool AFromStart) override { Started.push_back({AKind, AFromStart}); }
  void ClipboardSetFiles(const TStrArray& ANames, int32_t ADropEffect) override {
    ClipboardFiles = ANames;
    ClipboardEffect = ADropEffect;
  }
  void ClipboardSetText(const std::string& AText) override { ClipboardText = AText; }
  void OpenPath(const std::string& APath) override { Opened.push_back(APath); }

 public:
  std::string LastQuestion;
};

TStrArray Names(const TFileListViewCore& L) {
  TStrArray out;
  for (const auto& e : L.FileItems) out.push_back(e.Name);
  return out;
}

}  // namespace

TEST(FileListViewAdding, FilesFoldersAndTheFinishingStep) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "hello");
  t.Write("sub/b.txt", "b");
  t.Write("sub/deeper/c.dat", "c");
  t.Write("sub/.hidden.txt", "h");
  TestList L;
  TIntArray done;
  int doneCalls = 0;
  L.OnAddingDone = [&](TFileListViewSender, const TIntArray& Added) {
    ++doneCalls;
    done = Added;
  };

  // A missing name adds nothing but still finishes.
  EXPECT_EQ(L.AddFile(t.Path("missing.txt"), true), -1);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(L.AddFile(a, true), 0);
  EXPECT_EQ(doneCalls, 2);
  EXPECT_EQ(done, (TIntArray{0}));
  EXPECT_TRUE(L.RecentlyAddedItems.empty());
  EXPECT_EQ(L.RowCount(), 1);
  const auto& e = L.FileItems[0];
  EXPECT_EQ(e.Name, "a.txt");
  EXPECT_EQ(e.FileName, a);
  EXPECT_EQ(e.Ext, "TXT");
  EXPECT_EQ(e.Category, 1);
  EXPECT_EQ(e.Size, 5);
  EXPECT_EQ(e.ID, 0);
  EXPECT_EQ(e.PathLength, int32_t(a.size()));
  EXPECT_GT(e.FolderLevel, 1);
  EXPECT_GT(e.Date, 40000.0);
  EXPECT_EQ(e.DateModified, 0.0);  // dates are read only with ReadOutDates
  EXPECT_EQ(e.FolderInfoIndex, -1);
  EXPECT_EQ(e.TextInfoIndex, -1);
  EXPECT_EQ(e.CheckSumInfoIndex, -1);

  // A folder with the defaults: no folder entry, its files (hidden ones skipped) are added in
  // the order the file system lists them, a subfolder's files where it lists the subfolder.
  EXPECT_EQ(L.AddFile(t.Path("sub"), true), -1);
  TStrArray walked{"a.txt"};
  for (const fs::directory_entry& entry : fs::directory_iterator(t.Path("sub"))) {
    if (entry.path().filename() == "b.txt") walked.push_back("b.txt");
    if (entry.path().filename() == "deeper") walked.push_back("c.dat");
  }
  EXPECT_EQ(Names(L), walked);
  EXPECT_EQ(done, (TIntArray{1, 2}));
  EXPECT_FALSE(L.FolderSearchRunning);
  EXPECT_TRUE(L.BaseDir.empty());

  // Folders as entries, with their statistics (hidden entries not counted).
  L.AddFolders = true;
  L.AddFilesFromFolders = false;
  const int64_t f = L.AddFile(t.Path("sub"), true);
  ASSERT_EQ(f, 3);
  const auto& folder = L.FileItems[3];
  EXPECT_TRUE(folder.IsFolder);
  EXPECT_EQ(folder.Ext, "DIR");
  EXPECT_EQ(folder.Category, 0);
  ASSERT_GE(folder.FolderInfoIndex, 0);
  const auto& fi = L.FolderInfos[size_t(folder.FolderInfoIndex)];
  EXPECT_EQ(fi.FileCount, 2);
  EXPECT_EQ(fi.FileCountDirect, 1);
  EXPECT_EQ(fi.FolderCountDirect, 1);
  EXPECT_EQ(folder.Size, 2);

  // Auto IDs, custom columns and the veto.
  L.AutoItemIDs = true;
  L.CustomStrColumnCount = 2;
  L.CustomIntColumnCount = 1;
  L.OnFetchCustomColumnContent = [](TFileListViewSender, int32_t AIndex, const std::string&, int32_t& AID,
                                    TStrArray& S, TInt64Array& I) {
    S[1] = "second";
    I[0] = AIndex;
    AID += 100;
  };
  L.AllowDublicates = true;
  const int64_t g = L.AddFile(a, false);
  ASSERT_EQ(g, 4);
  EXPECT_EQ(L.FileItems[4].ID, 101);
  EXPECT_EQ(L.NextItemID, 2);
  EXPECT_EQ(L.FileItems[4].CustomStrColumns, (TStrArray{"", "second"}));
  EXPECT_EQ(L.FileItems[4].CustomIntColumns, (TInt64Array{4}));
  L.OnCanAdd = [](TFileListViewSender, const std::string&, int32_t AExpected, bool, bool& ACanAdd) {
    EXPECT_EQ(AExpected, 5);
    ACanAdd = false;
  };
  EXPECT_EQ(L.AddFile(a, false), -1);
  EXPECT_EQ(L.ItemCount(), 5);
}

TEST(FileListViewAdding, InformationKindsAndPlaceholders) {
  TempFolder t;
  const std::string song = t.Write("Band - Song.mp3", "not really audio");
  const std::string numbered = t.Write("01 - Song.mp3", "x");
  const std::string midi = t.Write("tune.mid", "x");
  const std::string image = t.Write("pic.png", "x");
  const std::string text = t.Write("t.txt", "one two\r\nthree\r\n");
  TestList L;
  // Reading off: audio, image and document kinds wait (-2); text and others none (-1).
  L.AddFile(song, false);
  L.AddFile(image, false);
  EXPECT_EQ(L.FileItems[0].AudioInfoIndex, -2);
  EXPECT_EQ(L.FileItems[0].VideoInfoIndex, -1);
  EXPECT_EQ(L.FileItems[1].ImageInfoIndex, -2);
  EXPECT_EQ(L.FileItems[1].TextInfoIndex, -1);
  EXPECT_TRUE(L.AudioInfos.empty());

  // Reading on with threads: placeholders guessed from the name.
  L.ReadOutAudioInfo = true;
  L.ReadOutTextInfo = true;
  L.ReadOutCheckSums = true;
  L.AddFile(song, false);
  L.AddFile(numbered, false);
  L.AddFile(midi, false);
  ASSERT_GE(L.FileItems[2].AudioInfoIndex, 0);
  const auto& a = L.AudioInfos[size_t(L.FileItems[2].AudioInfoIndex)];
  EXPECT_EQ(a.Artist, "Band");
  EXPECT_EQ(a.Title, "Song");
  EXPECT_FALSE(a.Read);
  const auto& b = L.AudioInfos[size_t(L.FileItems[3].AudioInfoIndex)];
  EXPECT_EQ(b.Artist, "");
  EXPECT_EQ(b.Title, "01 - Song");
  EXPECT_EQ(L.FileItems[4].AudioInfoIndex, -1);  // MID is no audio extension
  EXPECT_GE(L.FileItems[4].TextInfoIndex, 0);
  EXPECT_EQ(L.FileItems[4].CheckSumInfoIndex, -1);
  EXPECT_FALSE(L.TextInfos[size_t(L.FileItems[4].TextInfoIndex)].Read);

  // The finishing step starts the readers that are on, in their order.
  L.FinishAdding();
  using P = std::pair<TFileListViewReaderKind, bool>;
  EXPECT_EQ(L.Started, (std::vector<P>{{flvReaderAudio, false}, {flvReaderText, false}, {flvReaderCheckSums, false}}));
  // Without threads: read at once, and no reader starts.
  L.Started.clear();
  L.DisableThreads();
  L.AddFile(text, false);
  const auto& ti = L.TextInfos[size_t(L.FileItems[5].TextInfoIndex)];
  EXPECT_TRUE(ti.Read);
  EXPECT_EQ(ti.LineBreak, 1310);
  EXPECT_EQ(ti.WordCount, 3);
  L.FinishAdding();
  EXPECT_TRUE(L.Started.empty());
}

TEST(FileListViewAdding, LimitDuplicatesAndFilters) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a"), b = t.Write("b.txt", "b"), c = t.Write("c.txt", "c");
  TestList L;
  L.FileLimit = 2;
  L.AddFile(a, false);
  L.AddFile(b, false);
  EXPECT_EQ(L.AddFile(c, false), -1);
  EXPECT_EQ(L.ItemCount(), 2);
  int deletions = 0;
  L.OnDeletionDone = [&](TFileListViewSender) { ++deletions; };
  L.RemoveFilesToEnsureFileLimit = true;
  EXPECT_EQ(L.AddFile(c, false), 1);
  EXPECT_EQ(Names(L), (TStrArray{"b.txt", "c.txt"}));
  EXPECT_EQ(deletions, 1);

  // Duplicates: the same full name once; another spelling is another name.
  TestList D;
  D.AllowDublicates = false;
  EXPECT_EQ(D.AddFile(a, false), 0);
  EXPECT_EQ(D.AddFile(a, false), -1);
  const std::string other = t.Path("./a.txt");
  EXPECT_EQ(D.AddFile(other, false), 1);
  EXPECT_TRUE(D.ContainsFile(a));
  EXPECT_FALSE(D.ContainsFile(t.Path("A.txt")));
  D.CopyItem(0, 1);  // the entries changed behind the index: its answer follows them
  EXPECT_FALSE(D.ContainsFile(other));
  EXPECT_TRUE(D.ContainsFile(a));

  // Filters for single files only with ApplyFilterForSingleFiles.
  const std::string hidden = t.Write(".secret.txt", "s");
  const std::string big = t.Write("big.txt", std::string(5000, 'x'));
  const std::string bin = t.Write("bin.dat", std::string("\x01\x02\x03", 3));
  TestList F;
  EXPECT_GE(F.AddFile(hidden, false), 0);
  F.ApplyFilterForSingleFiles = true;
  EXPECT_EQ(F.AddFile(hidden, false), -1);
  F.FileSizeFilter().AllowAllSizes = false;
  F.FileSizeFilter() = TFileSizeFilterObj(0, 1000);
  F.FileSizeFilter().AllowAllSizes = false;
  EXPECT_EQ(F.AddFile(big, false), -1);
  EXPECT_GE(F.AddFile(a, false), 0);
  F.AddOnlyTextFiles = true;
  EXPECT_EQ(F.AddFile(bin, false), -1);
  F.AddOnlyTextFiles = false;
  F.AddOnlyBinaryFiles = true;
  EXPECT_GE(F.AddFile(bin, false), 0);
  EXPECT_EQ(F.AddFile(b, false), -1);
  // The extension filter applies to single files too.
  TestList X;
  X.FileExtensionFilter().SetExtensionLists("dat", "dat", "");
  X.FileExtensionFilter().AllowAllExtensions = false;
  X.ApplyFilterForSingleFiles = true;
  EXPECT_EQ(X.AddFile(a, false), -1);
  EXPECT_GE(X.AddFile(bin, false), 0);
}

TEST(FileListViewAdding, DuplicateFilterGrowsAndStaysExact) {
  TestList L;
  L.AllowDublicates = false;
  // Entries come in through the playlist path too; here the list's own adding procedure is
  // fed by a folder of 3501 files.
  TempFolder t;
  for (int i = 0; i < 3501; ++i) t.Write("f" + std::to_string(i), "");
  L.AddFolder(t.Path(), false, true);
  ASSERT_EQ(L.ItemCount(), 3501);
  EXPECT_EQ(L.DuplicateFilter().FilterSize(), 64937u);
  EXPECT_EQ(L.DuplicateFilterLimit, 51949);
  for (int i = 0; i < 3501; i += 97) EXPECT_TRUE(L.ContainsFile(t.Path("f" + std::to_string(i))));
  EXPECT_FALSE(L.ContainsFile(t.Path("f3501")));
  EXPECT_FALSE(L.ContainsFile(t.Path("F1")));
  // Adding again adds nothing.
  L.AddFolder(t.Path(), false, true);
  EXPECT_EQ(L.ItemCount(), 3501);
  // A removal keeps the exact answer.
  const std::string gone = L.FileItems[0].FileName;
  L.DeleteItem(0);
  EXPECT_FALSE(L.ContainsFile(gone));
  EXPECT_TRUE(L.ContainsFile(L.FileItems[0].FileName));
  EXPECT_EQ(L.AddFile(gone, false), 3500);
}

TEST(FileListViewAdding, ListFilesImportWhenAdded) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  const std::string list = t.Write("mine.filelist", a + "\r\n" + t.Path("mine.filelist") + "\r\n");
  TestList L;
  L.AddFile(list, true);
  // The listed files (the list names itself: listed once, not imported again), then the list
  // file itself.
  EXPECT_EQ(Names(L), (TStrArray{"a.txt", "mine.filelist", "mine.filelist"}));
  TestList U;
  U.AllowDublicates = false;
  U.AddFile(list, true);
  EXPECT_EQ(Names(U), (TStrArray{"a.txt", "mine.filelist"}));
  // Two lists that name each other.
  const std::string x = t.Path("x.filelist"), y = t.Path("y.filelist");
  t.Write("x.filelist", y + "\n" + a + "\n");
  t.Write("y.filelist", x + "\n");
  TestList C;
  C.AllowDublicates = false;
  C.AddFile(x, true);
  EXPECT_EQ(Names(C), (TStrArray{"x.filelist", "y.filelist", "a.txt"}));
  TestList N;
  N.AllowFileListImport = false;
  N.AddFile(list, true);
  EXPECT_EQ(Names(N), (TStrArray{"mine.filelist"}));
}

// ---------------------------------------------------------------------------
// Removing
// ---------------------------------------------------------------------------

namespace {

void Fill(TFileListViewCore& L, int Count) {
  for (int i = 0; i < Count; ++i) {
    TFileListViewItem e;
    e.Name = "n" + std::to_string(i);
    e.FileName = "/nowhere/n" + std::to_string(i);
    e.Status = i % 3;
    e.ID = i;
    L.FileItems.push_back(e);
  }
  L.RefreshList();
}

}  // namespace

TEST(FileListViewRemoving, SelectedNotSelectedAndTheShortcuts) {
  TestList L;
  Fill(L, 4);
  int done = 0;
  L.OnDeletionDone = [&](TFileListViewSender) { ++done; };
  L.RemoveSelected();  // nothing selected, no handler: nothing, no event
  EXPECT_EQ(L.ItemCount(), 4);
  EXPECT_EQ(done, 0);
  L.SelectRow(1, true);
  L.SelectRow(3, true);
  L.RemoveSelected();
  EXPECT_EQ(Names(L), (TStrArray{"n0", "n2"}));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(L.IsRowSelected(1));
  L.RemoveNotSelected();  // nothing selected: everything goes
  EXPECT_EQ(L.ItemCount(), 0);
  EXPECT_EQ(done, 2);

  // A veto for every entry keeps the list, but the end event comes.
  Fill(L, 3);
  L.OnDeleteItem = [](TFileListViewSender, int32_t, int32_t, int32_t, bool& ACanDelete) { ACanDelete = false; };
  L.SelectRow(0, true);
  L.RemoveSelected();
  EXPECT_EQ(L.ItemCount(), 3);
  EXPECT_EQ(done, 3);
  L.OnDeleteItem = nullptr;

  // Collected names while the end event runs, empty afterwards.
  L.CollectFilesRemoved = true;
  TStrArray seen;
  L.OnDeletionDone = [&](TFileListViewSender S) { seen = S->RemovedFiles; };
  L.RemoveFilesByStatus(1, true);
  EXPECT_EQ(seen, (TStrArray{"/nowhere/n1"}));
  EXPECT_TRUE(L.RemovedFiles.empty());
  L.RemoveFilesByStatus(0, false);
  EXPECT_EQ(Names(L), (TStrArray{"n0"}));
}

TEST(FileListViewRemoving, ReadersIdsBinaryAndNonexistent) {
  TempFolder t;
  TestList L;
  L.AutoItemIDs = true;
  L.AutoItemIDResetOnDeletion = true;
  const std::string a = t.Write("a.txt", "a");
  L.AddFile(a, true);
  L.AddFile(t.Path(), true);  // the folder's file again (duplicates allowed)
  ASSERT_EQ(L.ItemCount(), 2);
  EXPECT_EQ(L.NextItemID, 3);
  L.ReaderRunning[flvReaderText] = true;
  L.DeleteItem(1);
  EXPECT_TRUE(L.ReaderAbort[flvReaderText]);
  L.ReaderRestart[flvReaderText] = true;
  L.RemoveAll();
  EXPECT_FALSE(L.ReaderAbort[flvReaderText]);
  EXPECT_FALSE(L.ReaderRestart[flvReaderText]);
  EXPECT_EQ(L.NextItemID, 1);
  EXPECT_EQ(L.DuplicateFilter().CountItemsAdded(), 0);
  L.AddFile(a, true);
  EXPECT_EQ(L.FileItems[0].ID, 1);

  // Binary entries by their text information; missing files and folders.
  const std::string folder = t.Path("dir");
  fs::create_directories(folder);
  L.AddFolders = true;
  L.AddFilesFromFolders = false;
  L.AddFile(folder, true);
  TFileListViewItem ghost;
  ghost.FileName = t.Path("gone.txt");
  L.FileItems.push_back(ghost);
  TFileListViewItem fakeFolder;
  fakeFolder.FileName = a;  // a file, listed as a folder: gone
  fakeFolder.IsFolder = true;
  L.FileItems.push_back(fakeFolder);
  L.RefreshList();
  L.RemoveNonexistentFiles();
  ASSERT_EQ(L.ItemCount(), 2);
  EXPECT_EQ(L.FileItems[1].FileName, folder);
  L.TextInfos.push_back({true, 5, 4, 0, 0, 0, false, "", a});
  L.FileItems[0].TextInfoIndex = 0;
  EXPECT_TRUE(L.HasBinaryFiles());
  L.RemoveBinaryFiles();
  EXPECT_EQ(L.ItemCount(), 1);
  EXPECT_FALSE(L.HasBinaryFiles());
}

TEST(FileListViewRemoving, CommandsOnSelectedEntries) {
  TestList L;
  Fill(L, 3);
  for (auto& e : L.FileItems) e.FileName = "/music/" + e.Name + ".mp3";
  L.FileItems[2].FileName = "/music/sub/";
  L.FileItems[2].IsFolder = true;
  std::string folder;
  L.GetContainingFolder(0, folder);
  EXPECT_EQ(folder, "/music/");
  L.GetContainingFolder(2, folder);
  EXPECT_EQ(folder, "/music/");
  L.GetContainingFolder(7, folder);
  EXPECT_EQ(folder, "");
  L.CopySelectedFilesToClipboard();
  EXPECT_TRUE(L.ClipboardFiles.empty());
  L.CopySelectedFilePathsToClipboard();
  EXPECT_EQ(L.ClipboardText, "");
  for (int r = 0; r < 3; ++r) L.SelectRow(r, true);
  L.OpenContainingFolders();
  EXPECT_EQ(L.Opened, (TStrArray{"/music/"}));
  L.CopySelectedFilesToClipboard();
  EXPECT_EQ(L.ClipboardFiles.size(), 3u);
  EXPECT_EQ(L.ClipboardEffect, 0);
  L.CopySelectedFilePathsToClipboard();
  EXPECT_EQ(L.ClipboardText, "/music/n0.mp3\r\n/music/n1.mp3\r\n/music/sub/");
  L.Opened.clear();
  L.OpenSelectedFiles();  // none of them exists
  EXPECT_TRUE(L.Opened.empty());
}

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

TEST(FileListViewFiltering, ColumnFilterRecords) {
  TestList L;
  Fill(L, 4);
  L.AudioInfos.push_back({});
  L.AudioInfos[0].Title = "My Song";
  L.AudioInfos[0].Artist = "Band";
  L.AudioInfos.push_back({});
  L.AudioInfos[1].Title = "other";
  L.FileItems[1].AudioInfoIndex = 0;
  L.FileItems[3].AudioInfoIndex = 1;
  L.FileItems[2].FileName = "/x/special.txt";

  L.SetFilterOn(true);
  EXPECT_EQ(L.RowCount(), 0);  // no records: nothing shown
  L.SetFilterOn(false);
  EXPECT_EQ(L.RowCount(), 4);

  struct Case {
    TFileListViewFilterArray Records;
    TIntArray Shown;
  };
  const Case cases[] = {
      {{{flvColAudioTitle, "song", 1, true, 0}}, {1}},
      {{{flvColAudioTitle, "song", 1, false, 0}}, {}},
      {{{flvColAudioTitle, "", 1, false, 0}}, {}},
      {{{flvColAudioTitle, "", 0, false, 0}}, {}},
      {{{flvColAudioTitle, "MY", 2, true, 0}}, {1}},
      {{{flvColAudioTitle, "other", 0, false, 0}}, {3}},
      {{{flvColAudioTitle, "other", 0, false, 1}}, {}},
      {{{flvColPath, "/x/special.txt", 0, false, 0}, {flvColAudioArtist, "Band", 0, false, 0}}, {1, 2}},
      {{{flvColPath, "\\d", 3, false, 0}}, {}},
      {{{flvColPath, "/nowhere/n\\d", 3, true, 0}}, {0, 1, 3}},  // \d stays a digit class
      {{{flvColPath, "/NOWHERE/N[03]", 3, true, 0}}, {0, 3}},
      {{{flvColPath, "([", 3, false, 0}}, {}},  // invalid: matches nothing
      {{{flvColName, "n0", 0, false, 0}}, {}},   // a column without filter values
      {{{flvColPath, "/x", 7, false, 0}}, {}},
  };
  for (const Case& c : cases) {
    L.Filters = c.Records;
    L.ApplyFilter();
    EXPECT_EQ(L.VisibleIndexes, c.Shown) << c.Records[0].Text << " mode " << c.Records[0].MatchMode;
  }
  L.Filters = {{flvColPath, "/nowhere/n", 2, false, 0}};
  L.SetFilterOn(true);
  EXPECT_EQ(L.RowCount(), 3);
  L.VisibleIndexes.clear();
  L.SetFilterOn(true);  // unchanged: no rebuild, no refresh
  EXPECT_TRUE(L.VisibleIndexes.empty());
  EXPECT_EQ(L.RowCount(), 3);
}

TEST(FileListViewFiltering, RemovalUnderAFilterKeepsRowsOnPassingEntries) {
  TestList L;
  Fill(L, 6);
  L.Filters = {{flvColPath, "/nowhere/n[024]", 3, false, 0}};
  L.SetFilterOn(true);
  ASSERT_EQ(L.VisibleIndexes, (TIntArray{0, 2, 4}));
  L.SelectRow(0, true);  // shows entry 0
  L.RemoveSelected();
  EXPECT_EQ(Names(L), (TStrArray{"n1", "n2", "n3", "n4", "n5"}));
  // The rows show n2 and n4 again, not whatever now sits at the old positions.
  ASSERT_EQ(L.RowCount(), 2);
  EXPECT_EQ(L.FileItems[size_t(L.RowToItemIndex(0))].Name, "n2");
  EXPECT_EQ(L.FileItems[size_t(L.RowToItemIndex(1))].Name, "n4");
  L.DeleteItem(1);  // n2
  EXPECT_EQ(L.FileItems[size_t(L.RowToItemIndex(0))].Name, "n4");
  EXPECT_EQ(L.RowCount(), 1);
}

TEST(FileListViewFiltering, AddingFiltersOnEntriesAndTheQuestion) {
  TempFolder t;
  const std::string txt = t.Write("a.txt", "text"), bin = t.Write("b.dat", std::string("\x01\x02", 2));
  TestList L;
  EXPECT_EQ(L.CountActiveFilters(), 0);
  L.AddFile(txt, false);
  L.AddFile(bin, false);
  TFileListViewItem folder;
  folder.FileName = t.Path();
  folder.IsFolder = true;
  L.FileItems.push_back(folder);
  L.RefreshList();
  EXPECT_FALSE(L.ItemPassesFilters(2));  // AddFolders off
  L.AddFolders = true;
  EXPECT_TRUE(L.ItemPassesFilters(2));
  L.AddOnlyTextFiles = L.AddOnlyBinaryFiles = true;  // both: exactly the binary files pass
  EXPECT_FALSE(L.ItemPassesFilters(0));
  EXPECT_TRUE(L.ItemPassesFilters(1));
  L.AddOnlyTextFiles = L.AddOnlyBinaryFiles = false;
  L.FileItems[0].Hidden = true;
  EXPECT_FALSE(L.ItemPassesFilters(0));
  L.FileItems[0].Hidden = false;
  EXPECT_FALSE(L.HasItemsFailingFilters());

  L.FileNameFilter().SetFilter("zzz", false, false, false);
  EXPECT_EQ(L.CountActiveFilters(), 1);
  L.ShowFilterOptOnlyTextFiles = true;
  L.AddOnlyTextFiles = true;
  EXPECT_EQ(L.CountActiveFilters(), 2);
  L.AddOnlyTextFilesDefault = true;
  EXPECT_EQ(L.CountActiveFilters(), 1);
  L.AddOnlyTextFiles = false;
  int32_t reported = -1;
  L.OnFilterChange = [&](TFileListViewSender, int32_t N) { reported = N; };
  L.DoFilterChange();
  EXPECT_EQ(reported, 1);

  // The question: No keeps, Yes removes.
  EXPECT_TRUE(L.HasItemsFailingFilters());
  L.Texts[flvStrFilterMismatchInfo] = "Info.";
  L.Texts[flvStrFilterMismatchQuestion] = "Remove?";
  L.AskRemoveItemsFailingFilters();
  EXPECT_EQ(L.Questions, 1);
  EXPECT_EQ(L.LastQuestion, "Info.\r\n\r\nRemove?");
  EXPECT_EQ(L.ItemCount(), 3);
  L.Answer = true;
  L.AskRemoveItemsFailingFilters();
  EXPECT_EQ(L.ItemCount(), 0);
  L.AskRemoveItemsFailingFilters();  // nothing fails: no question
  EXPECT_EQ(L.Questions, 2);
}

TEST(FileListViewFiltering, FilterOptionsDialogAnswers) {
  TempFolder t;
  const std::string txt = t.Write("a.txt", "text"), dat = t.Write("b.dat", "d");
  struct Case {
    int32_t Result;
    TAlwaysNeverAskOption Option;
    bool Answer;
    int Questions;
    int32_t ItemsAfter;
    bool Changed;
  };
  const Case cases[] = {
      {2, anaOptAlways, false, 0, 2, false},  // cancelled: nothing, no event
      {1, anaOptNever, false, 0, 2, true},   {1, anaOptAsk, false, 1, 2, true},
      {1, anaOptAsk, true, 1, 1, true},      {1, anaOptAlways, false, 0, 1, true},
  };
  for (const Case& c : cases) {
    TestList L;
    L.AddFile(txt, false);
    L.AddFile(dat, true);
    L.Answer = c.Answer;
    bool changed = false;
    L.OnFilterChange = [&](TFileListViewSender, int32_t) { changed = true; };
    TFileListViewFilterDialogData seen;
    L.RunFilterOptionsDialog = [&](TFileListViewSender, TFileListViewFilterDialogData& D) {
      seen = D;
      D.FilterExtensionCurrent = "txt";
      D.UpdateFileListAfterFilterChange = c.Option;
      D.AddHiddenFiles = true;
      return c.Result;
    };
    L.FileExtensionFilter().AllowAllExtensions = false;
    L.ShowFilterOptionsDialog();
    EXPECT_EQ(seen.StrOk, "OK");
    EXPECT_EQ(seen.StrSearchSubDirs, "Search Subfolders");
    EXPECT_EQ(seen.StrCaption, "");  // the base list leaves it to the language layer
    EXPECT_TRUE(seen.SearchSubDirs);
    EXPECT_EQ(changed, c.Changed);
    EXPECT_EQ(L.Questions, c.Questions);
    EXPECT_EQ(L.ItemCount(), c.ItemsAfter);
    EXPECT_EQ(L.AddHiddenFiles, c.Changed);
  }
}

TEST(FileListViewAdding, DatesAndCommandsRefusedDuringAFolderSearch) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  t.Write("sub/b.txt", "b");
  t.Write("sub/c.txt", "c");
  TestList L;
  L.ReadOutDates = true;
  L.AddFile(a, true);
  const auto& e = L.FileItems[0];
  EXPECT_GT(e.DateModified, 40000.0);
  EXPECT_GT(e.DateAccessed, 40000.0);
  EXPECT_GT(e.DateCreated, 40000.0);
  EXPECT_LE(e.DateCreated, e.DateModified + 1.0 / 86400);

  // Handlers that run inside the search may not remove, add, import or filter.
  int asked = 0;
  L.OnCanAdd = [&](TFileListViewSender S, const std::string&, int32_t, bool, bool&) {
    ++asked;
    S->RemoveAll();
    EXPECT_EQ(S->AddFile(a, false), -1);
    S->SetFilterOn(true);
    S->DeleteItem(0);
  };
  L.AddFolder(t.Path("sub"), true, true);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(L.ItemCount(), 3);
  EXPECT_FALSE(L.FilterOn);
  // After the search the commands work again.
  L.OnCanAdd = nullptr;
  L.RemoveAll();
  EXPECT_EQ(L.ItemCount(), 0);
}

// "\" and ":" are characters of Linux file names: they neither end the name nor open a folder.
TEST(FileListViewAdding, BackslashAndColonStayInTheName) {
  TempFolder t;
  const std::string back = t.Write("docs/a\\b.txt", "x"), colon = t.Write("docs/Meeting 10:30.txt", "x");
  const std::string song = t.Write("docs/x\\y - Band - Song.mp3", "x");
  const std::string sub = t.Path("docs/c:d\\e");
  fs::create_directories(sub);
  const std::string deep = t.Write("docs/c:d\\e/f.txt", "x");
  TestList L;
  L.ReadOutAudioInfo = true;
  L.AddFolders = true;
  L.AddFilesFromFolders = false;
  for (const std::string& f : {back, colon, song, sub, deep}) L.AddFile(f, false);
  L.FinishAddingAndRefresh();
  ASSERT_EQ(L.ItemCount(), 5);
  const int32_t level = PathDepth(t.Path("docs/x"));  // the level of an entry in docs/
  auto cell = [&](int32_t Index, TFileListViewColumnType Type) {
    return L.GetCellText(Index, L.ColumnInfos[size_t(L.ColumnInfoIndex(Type, 0, true))]);
  };
  struct Expected {
    const char* Name;
    const char* Folder;
    const char* Ext;
    int32_t Level;
  } const expected[] = {{"a\\b.txt", "docs", "TXT", level},
                        {"Meeting 10:30.txt", "docs", "TXT", level},
                        {"x\\y - Band - Song.mp3", "docs", "MP3", level},
                        {"c:d\\e", "docs", "DIR", level},
                        {"f.txt", "c:d\\e", "TXT", level + 1}};
  for (int32_t i = 0; i < 5; ++i) {
    const auto& e = L.FileItems[size_t(i)];
    EXPECT_EQ(e.Name, expected[i].Name);
    EXPECT_EQ(cell(i, flvColName), expected[i].Name);
    EXPECT_EQ(cell(i, flvColFolder), expected[i].Folder) << e.FileName;
    EXPECT_EQ(e.Ext, expected[i].Ext) << e.FileName;
    EXPECT_EQ(e.FolderLevel, expected[i].Level) << e.FileName;
    EXPECT_EQ(cell(i, flvColFolderLevel), std::to_string(expected[i].Level)) << e.FileName;
    std::string folder;
    L.GetContainingFolder(i, folder);
    EXPECT_EQ(folder, i == 4 ? sub + "/" : t.Path("docs/")) << e.FileName;
  }
  // The placeholder's guess reads the whole name: "x\y" is the artist.
  const auto& au = L.AudioInfos[size_t(L.FileItems[2].AudioInfoIndex)];
  EXPECT_EQ(au.Artist, "x\\y");
  EXPECT_EQ(au.Title, "Band - Song");
}

namespace {

// Keeping only the newest entries under a file limit costs about what adding costs: each
// entry over the limit removes the oldest one without moving all the others. Adding 8,000
// files under a limit of 4,000 (the first 4,000 removed one by one again) stays within a few
// times of adding them without a limit; moving the kept entries per removal takes tens of
// times as long.
TEST(FileListViewAdding, FileLimitKeepsTheNewestAtTheCostOfAdding) {
  TempFolder t;
  constexpr int n = 8000, limit = 4000;
  for (int i = 0; i < n; ++i) std::ofstream(t.Path("f" + std::to_string(i) + ".txt")) << "x";
  std::vector<std::string> found;
  int deletions = 0;
  auto run = [&](bool Limited) {
    TestList L;
    L.ReadOutTextInfo = false;
    if (Limited) {
      L.FileLimit = limit;
      L.RemoveFilesToEnsureFileLimit = true;
      L.OnDeletionDone = [&](TFileListViewSender) { ++deletions; };
    }
    const double s = CpuSecondsOf([&] { L.AddFolder(t.Path(), true, true); }, TCpuClock::Process);
    if (Limited) {
      EXPECT_EQ(L.ItemCount(), limit);
      // The newest entries in the order they were found.
      EXPECT_EQ(std::vector<std::string>(found.end() - limit, found.end()),
                [&] {
                  std::vector<std::string> v;
                  for (const auto& e : L.FileItems) v.push_back(e.FileName);
                  return v;
                }());
    } else {
      EXPECT_EQ(L.ItemCount(), n);
      found.clear();
      for (const auto& e : L.FileItems) found.push_back(e.FileName);
    }
    return s;
  };
  double plain = 1e9, limited = 1e9;
  for (int r = 0; r < 3; ++r) {
    plain = std::min(plain, run(false));
    deletions = 0;
    limited = std::min(limited, run(true));
    EXPECT_EQ(deletions, n - limit);
  }
  EXPECT_LT(limited, 3 * plain + 0.05) << "CPU time: plain " << plain << " s, limited " << limited << " s";
}

}  // namespace

namespace {

// Read only on Linux: the user cannot write the file. An immutable file (chattr +i) cannot
// be written even by root, whatever its permission bits say; so is a file without any write
// permission bit.
TEST(FileListViewAdding, ReadOnlyIsWhatTheUserCannotWrite) {
  TempFolder t;
  const std::string locked = t.Write("locked.txt", "x"), plain = t.Write("plain.txt", "y");
  const std::string bits = t.Write("bits.txt", "z");
  ::chmod(bits.c_str(), 0444);
  const int fd = ::open(locked.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "the file system here has no immutable flag";
  }
  auto check = [&](TestList& L) {
    std::map<std::string, bool> ro;
    for (const auto& e : L.FileItems) ro[e.Name] = e.ReadOnly;
    EXPECT_TRUE(ro["locked.txt"]);
    EXPECT_TRUE(ro["bits.txt"]);
    EXPECT_FALSE(ro["plain.txt"]);
  };
  TestList single;
  for (const auto& f : {locked, plain, bits}) single.AddFile(f, false);
  check(single);
  TestList found;
  found.AddFolder(t.Path(), true, true);
  check(found);
  single.SetVisibleColumns({flvColName, flvColAttributeReadOnly});
  EXPECT_EQ(single.CellText(0, 1), "Yes");
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
}

}  // namespace

namespace {

// What a list showed in a child process: every row's cells by its first cell, the folders
// it could not read, and all of it as text for messages.
struct TNobodyList {
  std::map<std::string, TStrArray> Rows;
  TStrArray NotRead;
  std::string Text;
};

// Runs Fill on a fresh list in a child process as a user for whom permissions apply and
// waits for its readers: as root (for whom they do not) the child becomes the user nobody,
// another user runs it as itself. False, with the test failed, when the child cannot become
// such a user, or when NotForNobody, a path that user must not reach, is reached all the
// same.
bool ListAsNobody(const std::string& NotForNobody, const std::function<void(TFileListViewCore&)>& Fill,
                  TNobodyList& Out) {
  int status = 0;
  Out.Text = RunInChild([&](int Fd) {
    if (!BecomeAnOrdinaryUser()) return 77;
    if (::access(NotForNobody.c_str(), R_OK) == 0) return 78;
    TFileListViewCore L;
    Fill(L);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while ((!L.NoReaderRunning() || L.LiveReaderThreads() > 0) && std::chrono::steady_clock::now() < until)
      L.WaitAndProcessReaderCalls(20);
    L.ProcessReaderCalls();
    std::string report;
    for (int32_t r = 0; r < L.RowCount(); ++r) {
      for (int32_t c = 0; c < int32_t(L.VisibleColumnIndexes.size()); ++c) report += (c ? "\t" : "") + L.CellText(r, c);
      report += "\n";
    }
    for (const auto& f : L.FoldersNotRead) report += "notread\t" + f + "\n";
    return ::write(Fd, report.data(), report.size()) == ssize_t(report.size()) ? 0 : 2;
  }, status);
  if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the list's child ended with the status " << status;
    return false;
  }
  if (WEXITSTATUS(status) == 77) {
    ADD_FAILURE() << "the root user could not become the user nobody (65534) in a child";
    return false;
  }
  if (WEXITSTATUS(status) == 78) {
    ADD_FAILURE() << NotForNobody << " is readable for the user (uid " << ::geteuid() << ") who must not read it";
    return false;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  TStrArray lines;
  Explode(lines, "\n", Out.Text);
  for (const auto& line : lines) {
    TStrArray f;
    Explode(f, "\t", line);
    if (f.size() == 2 && f[0] == "notread") Out.NotRead.push_back(f[1]);
    else if (f.size() > 1) Out.Rows[f[0]] = TStrArray(f.begin() + 1, f.end());
  }
  return true;
}

// A user who cannot read everything: folders with modes 000 and 311 cannot be listed, a
// folder with mode 444 can be listed but its files not opened, and a file with mode 600 of
// another user cannot be read. The search lists what it can (the file in the 444 folder
// too), says which folders it could not read, and the unreadable files show the error
// status in their text and checksum cells instead of the values of an empty text. Root,
// for whom permissions do not apply, runs the search in a child process as the user nobody
// (for whom the root user's file of mode 600 is another user's); another user runs it as
// itself, with a file of its own of mode 000.
TEST(FileListViewAdding, PartialResultsSayTheyArePartial) {
  TempFolder t;
  ::chmod(t.Path().c_str(), 0755);
  const std::string ok = t.Write("ok/a.txt", "hello world");
  t.Write("none/x.txt", "x");
  t.Write("wx/y.txt", "y");
  t.Write("ronly/z.txt", "z");
  const std::string secret = t.Write("secret.txt", "secret");
  ::chmod(secret.c_str(), ::geteuid() == 0 ? 0600 : 0000);
  ::chmod(t.Path("none").c_str(), 0000);
  ::chmod(t.Path("wx").c_str(), 0311);
  ::chmod(t.Path("ronly").c_str(), 0444);
  // Both ways of reading: in reader threads and, with threads off, at once.
  for (const bool threads : {true, false}) {
    TNobodyList list;
    if (!ListAsNobody(secret, [&](TFileListViewCore& L) {
          L.ReadOutTextInfo = true;
          L.ReadOutCheckSums = true;
          L.UseThreads = threads;
          L.SetVisibleColumns({flvColPath, flvColTextEncoding, flvColTextLineCount, flvColCheckSumMD5});
          L.AddFolder(t.Path(), true, true);
          if (!threads) L.StartCheckSumReader(true);  // without threads checksums are made on request
        }, list))
      return;
    auto& rows = list.Rows;
    const std::string& text = list.Text;
    // Every file the user can see is listed, the one in the 444 folder too.
    ASSERT_EQ(rows.size(), 3u) << text;
    ASSERT_EQ(rows.count(ok), 1u) << text;
    EXPECT_EQ(rows[ok][0], "US-ASCII");
    EXPECT_EQ(rows[ok][1], "1");
    EXPECT_EQ(rows[ok][2], "5EB63BBBE01EEED093CB22BB8F5ACDC3");
    for (const std::string& f : {secret, t.Path("ronly/z.txt")}) {
      ASSERT_EQ(rows.count(f), 1u) << f << "\n" << text;
      EXPECT_EQ(rows[f], (TStrArray{"Error - Loading Failed", "Error - Loading Failed", "Error - Loading Failed"}))
          << f << (threads ? " (threads)" : " (no threads)");
    }
    std::sort(list.NotRead.begin(), list.NotRead.end());
    EXPECT_EQ(list.NotRead, (TStrArray{t.Path("none") + "/", t.Path("wx") + "/"}));
  }
  for (const char* d : {"none", "wx", "ronly"}) ::chmod(t.Path(d).c_str(), 0755);
}

}  // namespace

namespace {

// A folder with mode 444 may be listed but not searched: a user sees the names of its files
// (as ls and find list them) but cannot have their size, times or mode. Such a file is
// listed, from a folder search, when added by name and when a list file (plain or a table)
// names it, and its size, date and attribute cells show the error status, never the values
// of an empty file of 1970 ("0 Byte", "1970-01-01 00:00:00"); the import counts no missing
// file; removing nonexistent files keeps it. A readable file beside it shows its values. Root,
// for whom permissions do not apply, runs the list in a child process as nobody; another
// user runs it as itself.
TEST(FileListViewAdding, FilesWithoutStatusShowTheErrorStatus) {
  TempFolder t;
  ::chmod(t.Path().c_str(), 0755);
  const std::string ok = t.Write("ok/a.txt", "hello world");
  const std::string locked = t.Write("ronly/z.txt", "zzz");
  ::chmod(t.Path("ronly").c_str(), 0444);
  const std::vector<TFileListViewColumnType> columns = {
      flvColPath,        flvColSize,   flvColDate,   flvColDateModified, flvColDateAccessed,
      flvColDateCreated, flvColAttributeReadOnly, flvColAttributeRating, flvColAttributeLink};
  // Lists that name both files, readable by nobody (beside the searched folder).
  TempFolder lists;
  ::chmod(lists.Path().c_str(), 0755);
  const std::string plain = lists.Write("list.txt", ok + "\n" + locked + "\n");
  const std::string table = lists.Write("list.csv", "name;path\na;" + ok + "\nz;" + locked + "\n");
  ::chmod(plain.c_str(), 0644);
  ::chmod(table.c_str(), 0644);
  struct TWay {
    const char* what;
    bool threads, byName;
    std::string list;
  };
  for (const TWay& way : {TWay{"folder search, threads", true, false, ""},
                          TWay{"folder search, no threads", false, false, ""}, TWay{"added by name", true, true, ""},
                          TWay{"imported from a plain list", true, false, plain},
                          TWay{"imported from a table", false, false, table}}) {
    SCOPED_TRACE(way.what);
    TNobodyList list;
    if (!ListAsNobody(locked, [&](TFileListViewCore& L) {
          L.ReadOutDates = true;
          L.ReadOutAttributes = true;
          L.UseThreads = way.threads;
          L.SetVisibleColumns(columns);
          if (!way.list.empty()) {
            L.ImportFileList(way.list, false, true);
            // Not a file that was not found.
            if (L.LastImportReport.NamesMissing != 0) ::_exit(3);
          } else if (way.byName) {
            L.AddFile(ok, false);
            L.AddFile(locked, true);
          } else {
            L.AddFolder(t.Path(), true, true);
          }
          // Not known to be gone while its folder lists it.
          L.RemoveNonexistentFiles();
        }, list))
      return;
    auto& rows = list.Rows;
    const std::string& text = list.Text;
    ASSERT_EQ(rows.size(), 2u) << text;
    ASSERT_EQ(rows.count(locked), 1u) << text;
    for (size_t c = 0; c < columns.size() - 1; ++c)
      EXPECT_EQ(rows[locked][c], "Error - Loading Failed") << "column " << int(columns[c + 1]) << "\n" << text;
    ASSERT_EQ(rows.count(ok), 1u) << text;
    EXPECT_EQ(rows[ok][0], "11 Byte");
    for (size_t c = 1; c < columns.size() - 1; ++c)
      EXPECT_EQ(rows[ok][c].find("Error"), std::string::npos) << "column " << int(columns[c + 1]) << "\n" << text;
  }
  ::chmod(t.Path("ronly").c_str(), 0755);
}

}  // namespace
