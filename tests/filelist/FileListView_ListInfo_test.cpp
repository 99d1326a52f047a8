// The list properties: statistics by category and extension, and their window (offscreen).
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "Judges.h"
#include "NumberFormatScope.h"
#include "FileListViewSpr.h"
#include "WhenModal.h"
#include "VirtualListView.h"
#include "ZelFileExtensions.h"

namespace {

// Appends the entry straight to FileItems, so no file is read. Fields not set here keep their
// defaults, and the path /m/ plus the name shows up again in the tooltip check at the end of this
// file.
void Add(TFileListViewCore& L, const std::string& Name, const std::string& Ext, int32_t Category, int64_t Size) {
  TFileListViewItem e;
  e.Name = Name;
  e.FileName = "/m/" + Name;
  e.Ext = Ext;
  e.Category = Category;
  e.Size = Size;
  L.FileItems.push_back(e);
}

// Three MP3 files and a text file.
void FillMusic(TFileListViewCore& L) {
  // The sums used below: the audio sizes make 3000 + 4000 + 5000 = 12000, the text file brings the
  // total to 12100, and audio is 3 of 4 entries.
  Add(L, "a.mp3", "mp3", fcAudio, 3000);
  Add(L, "b.txt", "txt", fcText, 100);
  Add(L, "c.mp3", "mp3", fcAudio, 4000);
  Add(L, "d.mp3", "mp3", fcAudio, 5000);
}


// Reads a list of the open window as text, with the header captions as row 0. If no list has that
// name the table stays empty, so callers check its size before they index it.
TStrArray2D Shown(QWidget* W, const char* Name) {
  TStrArray2D t;
  if (auto* l = W->findChild<TVirtualListView*>(QString::fromLatin1(Name))) l->GetVisibleTable(true, true, t);
  return t;
}

// The language strings are loaded without naming a list, so they outlive a test. Loading language
// 0 on both sides lets the English captions hold, even after the test that switches to language 1.
class ListInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadLanguageStrings(0); }
  void TearDown() override { LoadLanguageStrings(0); }
};

}  // namespace

TEST_F(ListInfoTest, DistinctValues) {
  TFileListViewCore L;
  FileListViewSprSetTexts(L);
  Add(L, "1", "txt", fcText, 1);
  Add(L, "2", "Zip", fcArchive, 1);
  Add(L, "3", "TXT", fcText, 1);
  Add(L, "4", "abc", fcOther, 1);
  // A folder with the extension txt: it brings a new category but no new extension.
  Add(L, "5", "txt", fcFolder, 1);
  Add(L, "6", "bmp", fcImage, 1);
  TStrArray exts;
  L.GetDistinctExtensions(false, exts);
  // Unsorted, the values keep the order of their first appearance, and case counts: "txt" and
  // "TXT" are two values, while the second "txt" is dropped.
  EXPECT_EQ(exts, (TStrArray{"txt", "Zip", "TXT", "abc", "bmp"}));
  L.GetDistinctExtensions(true, exts);
  ASSERT_EQ(exts.size(), 5u);
  // Sorting ignores case, since by character codes "Zip" would come before "abc". Places 2 and 3
  // are left unchecked because "txt" and "TXT" differ in nothing but case.
  EXPECT_EQ(exts[0], "abc");
  EXPECT_EQ(exts[1], "bmp");
  EXPECT_EQ(exts[4], "Zip");
  TIntStrArray cats;
  L.GetDistinctCategories(false, cats);
  EXPECT_EQ(cats, (TIntStrArray{{fcText, "Text Files"}, {fcArchive, "Archives"}, {fcOther, "Others"},
                                {fcFolder, "Folders"}, {fcImage, "Images"}}));
  // Sorted by name, "Others" last although it sorts before "Text Files".
  L.GetDistinctCategories(true, cats);
  EXPECT_EQ(cats, (TIntStrArray{{fcArchive, "Archives"}, {fcFolder, "Folders"}, {fcImage, "Images"},
                                {fcText, "Text Files"}, {fcOther, "Others"}}));
  TFileListViewCore empty;
  // cats still holds five categories from the call before, so this also shows that the output is
  // cleared for an empty list.
  empty.GetDistinctCategories(true, cats);
  EXPECT_TRUE(cats.empty());
}

TEST_F(ListInfoTest, ComputeGroupsAndSums) {
  TFileListViewCore L;
  FileListViewSprSetTexts(L);
  FillMusic(L);
  // A flac file filed under fcOther keeps the two groupings apart: by category it falls under
  // Others, by extension under flac.
  Add(L, "e.flac", "flac", fcOther, 7);
  L.AudioInfos.resize(2);
  L.AudioInfos[0].Duration = 61.5;
  // No entry refers to this second record, so its 1000 seconds must not reach a sum.
  L.AudioInfos[1].Duration = 1000;
  L.VideoInfos.resize(1);
  L.VideoInfos[0].Duration = 2.25;
  L.TextInfos.resize(1);
  L.TextInfos[0].LineCount = 3;
  L.TextInfos[0].CharCount = 40;
  L.TextInfos[0].WordCount = 8;
  L.FileItems[0].AudioInfoIndex = 0;
  L.FileItems[0].VideoInfoIndex = 0;  // both durations count
  L.FileItems[2].AudioInfoIndex = flvInfoPending;  // not read yet: nothing
  L.FileItems[3].AudioInfoIndex = 7;  // no such record: nothing
  L.FileItems[1].TextInfoIndex = 0;

  TFileListViewListInfoCreator c(&L);
  // Grouping 2 collects the entries by category, 3 by extension. Groups and GroupData run in
  // parallel, so the same index gives a group's name and its sums.
  c.Grouping = 2;
  c.Compute();
  ASSERT_EQ(c.Groups.size(), 3u);
  EXPECT_EQ(c.Groups[0].Key, fcAudio);
  EXPECT_EQ(c.Groups[1].Key, fcText);
  EXPECT_EQ(c.Groups[2].Key, fcOther);
  EXPECT_EQ(c.GroupData[0].Count, 3);
  EXPECT_EQ(c.GroupData[0].Size, 12000);
  // 61.5 from the audio record and 2.25 from the video record of the same entry.
  EXPECT_DOUBLE_EQ(c.GroupData[0].Duration, 63.75);
  EXPECT_EQ(c.GroupData[1].Lines, 3);
  EXPECT_EQ(c.GroupData[1].Chars, 40);
  EXPECT_EQ(c.GroupData[1].Words, 8);
  EXPECT_EQ(c.TotalCount, 5);
  // 12000 for audio, 100 for the text file and 7 for the flac file.
  EXPECT_EQ(c.TotalSize, 12107);
  EXPECT_DOUBLE_EQ(c.TotalDuration, 63.75);
  EXPECT_EQ(c.TotalLines, 3);

  // The same creator is used again, so the groups and totals must go first. The count of 5 after
  // the second run shows that nothing was carried over.
  c.Reset();
  EXPECT_TRUE(c.Groups.empty());
  EXPECT_EQ(c.TotalCount, 0);
  c.Grouping = 3;
  c.Compute();
  ASSERT_EQ(c.Groups.size(), 3u);
  // The extension groups come sorted by name, although the flac file was added last.
  EXPECT_EQ(c.Groups[0].Name, "flac");
  EXPECT_EQ(c.Groups[1].Name, "mp3");
  EXPECT_EQ(c.Groups[2].Name, "txt");
  EXPECT_EQ(c.GroupData[1].Count, 3);
  EXPECT_EQ(c.TotalCount, 5);
  // The list is not changed by reading it.
  EXPECT_EQ(L.FileItems.size(), 5u);
  EXPECT_EQ(L.FileItems[2].AudioInfoIndex, flvInfoPending);
}

TEST_F(ListInfoTest, WindowShowsSharesAndTotals) {
  TFileListViewSpr L;
  L.SetLanguage();
  FillMusic(L);
  L.RefreshList();
  // The checks run inside the window's handler. Without this flag the test would pass if the
  // window did not open.
  bool checked = false;
  WhenModal([&](QWidget* w) {
    checked = true;
    EXPECT_EQ(w->windowTitle(), "List Properties");
    EXPECT_EQ(w->width(), 480);
    auto* pages = w->findChild<QTabWidget*>("pc_pages");
    EXPECT_EQ(pages->tabText(0), "File Types");
    EXPECT_EQ(pages->tabText(1), "File Formats");
    const TStrArray2D types = Shown(w, "lv_types");
    // The header, one row for each of the two categories, and the total.
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], (TStrArray{"Type", "Number", "Size", "Percentage"}));
    EXPECT_EQ(types[1][0], "Audio Files");
    EXPECT_EQ(types[1][1], "3");
    // The share is taken from the number of files, 3 of 4. By size it would be 12000 of 12100,
    // about 99 %.
    EXPECT_EQ(types[1][3], "75.00 %");
    EXPECT_EQ(types[2][0], "Text Files");
    EXPECT_EQ(types[2][3], "25.00 %");
    EXPECT_EQ(types[3][0], "Total");
    EXPECT_EQ(types[3][1], "4");
    // The list's own formatter supplies the expected text, so the test does not fix the unit or
    // the rounding.
    EXPECT_EQ(types[3][2], L.FormatFileSize(12100));
    EXPECT_EQ(types[3][3], "100.00 %");
    const TStrArray2D formats = Shown(w, "lv_formats");
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0][0], "Format");
    EXPECT_EQ(formats[1][0], "mp3");
    EXPECT_EQ(formats[3][3], "100.00 %");
    auto* close = w->findChild<QPushButton*>("bt_close");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_EQ(w->findChild<QPushButton*>("bt_copycsv")->text(), "Copy as CSV");
    EXPECT_EQ(w->findChild<QPushButton*>("bt_copytext")->text(), "Copy as Text");
    // Closing the window ends its modal loop, which lets ShowListProperties return.
    close->click();
  });
  L.ShowListProperties();
  EXPECT_TRUE(checked);
}

TEST_F(ListInfoTest, ReadInformationAddsDurationAndTextColumns) {
  TFileListViewSpr L;
  L.SetLanguage();
  FillMusic(L);
  L.AudioInfos.resize(1);
  L.AudioInfos[0].Duration = 90.4;
  L.FileItems[0].AudioInfoIndex = 0;
  L.TextInfos.resize(1);
  L.TextInfos[0].LineCount = 12;
  L.TextInfos[0].CharCount = 300;
  L.TextInfos[0].WordCount = 50;
  L.FileItems[1].TextInfoIndex = 0;
  L.RefreshList();
  WhenModal([&](QWidget* w) {
    // The window of 480 grows by 100 for the duration column and by 240 for the three text
    // columns.
    EXPECT_EQ(w->width(), 480 + 100 + 240);
    const TStrArray2D types = Shown(w, "lv_types");
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], (TStrArray{"Type", "Number", "Size", "Duration", "Lines", "Characters", "Words",
                                   "Percentage"}));
    EXPECT_EQ(types[1][3], FormatDuration(90.4, L.ExportFormat.AudioDurationFormat));
    EXPECT_EQ(types[2][4], "12");
    // Row 3 is the total and column 6 the words. Only the text file has any, so its 50 is the
    // total.
    EXPECT_EQ(types[3][6], "50");
    w->findChild<QPushButton*>("bt_close")->click();
  });
  L.ShowListProperties();
}

TEST_F(ListInfoTest, CopyButtonsCopyTheCurrentPage) {
  // A decimal comma for this test. The percentages then contain commas, and the CSV copy separates
  // its cells with semicolons.
  TNumberFormatScope format(',', ".");
  TFileListViewSpr L;
  L.SetLanguage();
  FillMusic(L);
  // The fifth file makes the shares 3 of 5 and 2 of 5, which gives 60 and 40 percent.
  Add(L, "e.txt", "txt", fcText, 10);
  L.RefreshList();
  TStrArray2D formats;
  std::string firstPageTSV, csv;
  WhenModal([&](QWidget* w) {
    // Before any switch the buttons use the first page.
    w->findChild<QPushButton*>("bt_copytsv")->click();
    // Taken at once, because the next copy replaces the clipboard's content.
    firstPageTSV = QApplication::clipboard()->text().toStdString();
    w->findChild<QTabWidget*>("pc_pages")->setCurrentIndex(1);
    w->findChild<QPushButton*>("bt_copycsv")->click();
    csv = QApplication::clipboard()->text().toStdString();
    // Read while the window is still open, to compare it with the copy afterwards.
    formats = Shown(w, "lv_formats");
    w->findChild<QPushButton*>("bt_close")->click();
  });
  L.ShowListProperties();
  EXPECT_EQ(firstPageTSV.substr(0, 5), "Type\t");
  EXPECT_NE(firstPageTSV.find("Audio Files\t3\t"), std::string::npos);
  ASSERT_EQ(formats.size(), 4u);
  EXPECT_EQ(formats[1][3], "60,00 %");
  EXPECT_EQ(formats[2][3], "40,00 %");
  ASSERT_FALSE(csv.empty());
  // Placed after the checks that need no Python, so those have run in either case.
  REQUIRE_JUDGE("python3");
  // Python's csv module reads the copy back with ";" as the separator.
  const std::string script =
      "import csv, sys, io\n"
      "data = sys.stdin.buffer.read().decode('utf-8')\n"
      "for row in csv.reader(io.StringIO(data, newline=''), delimiter=';'):\n"
      "    print('|'.join(row))\n";
  std::string expected;
  // Builds the text the script prints: cells joined by a bar, and a line feed after each row.
  for (const auto& row : formats) {
    for (size_t c = 0; c < row.size(); ++c) expected += (c ? "|" : "") + row[c];
    expected += "\n";
  }
  EXPECT_EQ(PythonOutput(script, {}, csv), expected);
}

// After a folder search that could not read some folders, the window says how many were
// left out, in the language's error status, and beside them how many listed files have no
// size, dates or attributes to show (their folder may be listed but not searched); a
// complete list says nothing of the kind.
TEST_F(ListInfoTest, EntriesThatCouldNotBeReadAreCounted) {
  // Language 0 is compared with literal texts, language 1 with the texts the list itself holds.
  for (int32_t lang : {0, 1}) {
    LoadLanguageStrings(lang);
    TFileListViewSpr L;
    L.SetLanguage();
    FillMusic(L);
    L.RefreshList();
    bool checked = false;
    WhenModal([&](QWidget* w) {
      checked = true;
      // With nothing unread the labels do not exist at all, rather than being hidden.
      EXPECT_EQ(w->findChild<QLabel*>("lb_foldersnotread"), nullptr);
      EXPECT_EQ(w->findChild<QLabel*>("lb_filesnotread"), nullptr);
      w->findChild<QPushButton*>("bt_close")->click();
    });
    L.ShowListProperties();
    EXPECT_TRUE(checked);
    // Set by hand in place of a search. The label shows the number of paths, and its tooltip names
    // them.
    L.FoldersNotRead = {"/data/locked/", "/data/hidden/"};
    checked = false;
    WhenModal([&](QWidget* w) {
      checked = true;
      auto* label = w->findChild<QLabel*>("lb_foldersnotread");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text().toStdString(), lang == 0 ? "Error - Loading Failed (Folders): 2"
                                                       : L.StatusTexts[9] + " (" + L.Texts.CategoryNamesPlural[0] + "): 2");
      EXPECT_TRUE(label->toolTip().contains("/data/locked/"));
      w->findChild<QPushButton*>("bt_close")->click();
    });
    L.ShowListProperties();
    EXPECT_TRUE(checked);
    // Entry 2 is c.mp3. The folder label must stay when the file label joins it.
    L.FileItems[2].FileStatUnknown = true;
    checked = false;
    WhenModal([&](QWidget* w) {
      checked = true;
      EXPECT_NE(w->findChild<QLabel*>("lb_foldersnotread"), nullptr);
      auto* label = w->findChild<QLabel*>("lb_filesnotread");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text().toStdString(), lang == 0 ? "Error - Loading Failed (Files): 1"
                                                       : L.StatusTexts[9] + " (" + L.Texts[flvStrFiles] + "): 1");
      EXPECT_EQ(label->toolTip().toStdString(), "/m/c.mp3");
      w->findChild<QPushButton*>("bt_close")->click();
    });
    L.ShowListProperties();
    EXPECT_TRUE(checked);
    // Emptying the list forgets them.
    L.RemoveAll();
    EXPECT_TRUE(L.FoldersNotRead.empty());
  }
}
