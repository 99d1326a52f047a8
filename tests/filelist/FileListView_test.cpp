// The file list widget: the table view shows what its core answers (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QStyleOptionHeaderV2>
#include <QUrl>

#include <memory>

#include "FileListView.h"
#include "FileListViewSpr.h"
#include "HeaderInk.h"
#include "SprResGlobal.h"
#include "ZelLocaleFormats.h"

namespace {

// Appends to FileItems directly, so the model sees nothing until RefreshList runs. Checked follows
// from the size: 5 leaves a.txt unchecked and 2048 checks b.txt, which gives the test one row of
// each check state.
void AddEntry(TFileListView& L, const std::string& Name, int64_t Size) {
  TFileListViewItem e;
  e.Name = Name;
  e.FileName = "/data/" + Name;
  e.Size = Size;
  e.Checked = Size > 10;
  L.FileItems.push_back(e);
}

}  // namespace

TEST(FileListView, ShowsTheCoreThroughItsModel) {
  TFileListView L;
  L.setObjectName("FileList1");
  L.resize(600, 300);
  QAbstractItemModel* m = L.model();
  EXPECT_EQ(m->rowCount(), 0);
  ASSERT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Path");
  EXPECT_EQ(L.horizontalHeader()->sectionSize(0), 150);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(3), 300);
  EXPECT_EQ(L.objectName(), "FileList1");

  // The system's formats, widened.
  const QLocale system = QLocale::system();
  EXPECT_EQ(L.DateFormat, FileListViewDateFormat(LocaleShortDateFormat(system), LocaleLongTimeFormat(system)));

  AddEntry(L, "a.txt", 5);
  AddEntry(L, "b.txt", 2048);
  EXPECT_EQ(m->rowCount(), 0);  // rows follow RefreshList only
  L.RefreshList();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->data(m->index(1, 0)).toString(), "b.txt");
  EXPECT_EQ(m->data(m->index(1, 3)).toString(), "/data/b.txt");
  // The role may carry a vertical flag as well, so only the right-hand bit is compared.
  EXPECT_EQ(m->data(m->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  // An invalid value means no box at all, which is not the same as Unchecked. Switching Checkboxes
  // on changes the answer without another RefreshList.
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::CheckStateRole).isValid());
  L.Checkboxes = true;
  EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
  EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

  L.FilterOn = true;
  // VisibleIndexes holds positions in FileItems, not rows: 1 picks b.txt, which then becomes row
  // 0.
  L.VisibleIndexes = {1};
  L.RefreshList();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "b.txt");

  // A change of columns shows in the model at once, while the filtered row stays. The item's
  // status was never set, so "New" is what a fresh item answers.
  L.SetVisibleColumns({flvColStatus});
  ASSERT_EQ(m->columnCount(), 1);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Status");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "New");
}

// A caption wider than its column keeps its start and ends in "...", also where the column
// is right-aligned ("Number o..." at 60 pixels, never "' of Pages"; German "Anzahl..." and
// never "ler Seiten"). Judged on the header as painted.
TEST(FileListView, NarrowRightAlignedHeaderKeepsItsStart) {
  for (int32_t lang : {0, 1}) {
    LoadLanguageStrings(lang);
    TFileListViewSpr L;
    L.SetLanguage();
    L.SetVisibleColumns({flvColDocumentPageCount, flvColName});
    L.resize(600, 200);
    L.show();
    QHeaderView* h = L.horizontalHeader();
    const QString caption = L.model()->headerData(0, Qt::Horizontal).toString();
    SCOPED_TRACE(caption.toStdString());
    ASSERT_EQ(caption.toStdString(), lang == 0 ? "Number of Pages" : "Anzahl der Seiten");
    EXPECT_TRUE(L.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    // Guards the check below: a caption that fits into 60 pixels would not be shortened, and the
    // test would pass without proving anything.
    ASSERT_GT(h->fontMetrics().horizontalAdvance(caption), 60);
    // Section 0 is painted at 300 pixels as the reference, which must hold the whole caption, and
    // at 60 as the case under test. The 18 pixel columns from the first ink on are compared, and
    // an empty answer means they match closely enough.
    EXPECT_EQ(header_ink::CaptionStartFault(h, 0, 60, 300, 18), "");
  }
  // The loaded strings outlive this test's views, so English is put back for the tests that
  // follow.
  LoadLanguageStrings(0);
}

// Under the C locale (no country's date pattern) dates read in the ISO form, not as
// "15 12 2026" with the month's name turned into its number.
TEST(FileListView, DatesUnderTheCLocaleReadAsIso) {
  const QLocale c = QLocale::c();
  TFileListView L;
  // A new view takes the system's format, so it is replaced here to make the result the same on
  // every machine.
  L.DateFormat = FileListViewDateFormat(LocaleShortDateFormat(c), LocaleLongTimeFormat(c));
  TFileListViewItem e;
  e.Name = "a.txt";
  TDateTime d = 0, t = 0;
  ASSERT_TRUE(TryEncodeDate(2026, 12, 15, d));
  ASSERT_TRUE(TryEncodeTime(15, 30, 5, 0, t));
  // The two parts are encoded apart, and their sum is the one moment of 15 December 2026,
  // 15:30:05. Day 15 cannot pass for a month, so swapped fields would show.
  e.Date = d + t;
  L.FileItems.push_back(e);
  L.RefreshList();
  L.SetVisibleColumns({flvColDate});
  EXPECT_EQ(L.CellText(0, 0), "2026-12-15 15:30:05");
  // A country's pattern stays the country's.
  EXPECT_EQ(LocaleShortDateFormat(QLocale("de_DE")), "dd.mm.yy");
}

// The stored widths 100 and 300 set a ratio of 1 to 3. At 525 pixels the sections share 500 as 125
// and 375; at 325 they share 300 as 75 and 225. In both cases 25 pixels of the view's width stay
// out of the sharing.
TEST(FileListView, HeaderWidthsAutoSizeAndStoredWidths) {
  TFileListView L;
  L.SetVisibleColumns({flvColName, flvColPath});
  // ColumnInfos has its own order, so a visible position must first go through
  // VisibleColumnIndexes.
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[0])].Width = 100;
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width = 300;
  L.resize(525, 200);
  // Qt holds back the resize events of a hidden widget, so the view has to be visible for the
  // later resize to reach it at once.
  L.show();
  L.SetColumnAutoSize(true);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(0), 125);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(1), 375);
  L.resize(325, 200);  // a resize shares the new width
  EXPECT_EQ(L.horizontalHeader()->sectionSize(0), 75);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(1), 225);

  // A width dragged by the user reaches the record through StoreColumnWidths.
  L.SetColumnAutoSize(false);
  // Moves the header's section only. The record keeps 300 until StoreColumnWidths copies the 222
  // back, so it must be called before ColumnInfos is read for the widths.
  L.horizontalHeader()->resizeSection(1, 222);
  EXPECT_EQ(L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width, 300);
  L.StoreColumnWidths();
  EXPECT_EQ(L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width, 222);
}

TEST(FileListView, ClipboardHoldsTheFilesAFileManagerReads) {
  // The blank and the two UTF-8 bytes c3 a4 must come out escaped in the URLs, as %20 and %C3%A4,
  // but unchanged in local paths.
  const TStrArray names = {"/tmp/a b.txt", "/tmp/x/c.mp3", "/tmp/\xc3\xa4.txt"};
  // The mode 2 gives the verb "cut" on the first line of the file manager's format. The caller
  // owns the returned object.
  std::unique_ptr<QMimeData> cut(FileListMimeData(names, 2));
  ASSERT_EQ(cut->urls().size(), 3);
  EXPECT_EQ(cut->urls()[0].toLocalFile(), "/tmp/a b.txt");
  EXPECT_EQ(cut->urls()[2].toLocalFile(), QString::fromUtf8("/tmp/\xc3\xa4.txt"));
  EXPECT_EQ(cut->data("x-special/gnome-copied-files"),
            QByteArray("cut\nfile:///tmp/a%20b.txt\nfile:///tmp/x/c.mp3\nfile:///tmp/%C3%A4.txt"));
  EXPECT_TRUE(cut->data("text/uri-list").startsWith("file:///tmp/a%20b.txt\r\n"));

  TFileListView L;
  for (const auto& n : names) {
    TFileListViewItem e;
    e.FileName = n;
    L.FileItems.push_back(e);
  }
  L.RefreshList();
  L.SetMultiSelect(true);
  // Rows 0 and 2 leave a gap, so a copy that took the whole range would be caught by c.mp3 in the
  // result.
  L.SelectRow(0, true);
  L.SelectRow(2, true);
  EXPECT_TRUE(L.IsRowSelected(2));
  EXPECT_FALSE(L.IsRowSelected(1));
  L.CopySelectedFilesToClipboard();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->data("x-special/gnome-copied-files"),
            QByteArray("copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%A4.txt"));
  L.CopySelectedFilePathsToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("/tmp/a b.txt\r\n/tmp/\xc3\xa4.txt"));

  // Linked controls run the commands.
  QPushButton remove;
  L.SetButtonRemoveAll(&remove);
  L.SetButtonRemoveAll(&remove);  // the same control again: one connection only
  int deletions = 0;
  L.OnDeletionDone = [&](TFileListViewSender) { ++deletions; };
  remove.click();
  EXPECT_EQ(L.ItemCount(), 0);
  // Removing three items reports once, not once for each item.
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(L.model()->rowCount(), 0);
}

TEST(FileListView, FolderSearchWithItsProgressWindow) {
  // The process id keeps test programs running at the same time out of each other's folders.
  const QString dir = QDir::tempPath() + "/lexavo_flv_widget_" + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(dir + "/sub");
  for (const char* n : {"/a.txt", "/sub/b.txt", "/sub/c.txt"}) {
    QFile f(dir + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  TFileListView L;
  L.show();
  // Takes in the subfolder and refreshes the rows itself: all three files show without a call to
  // RefreshList.
  L.AddFolderDefault(dir.toStdString());
  EXPECT_EQ(L.ItemCount(), 3);
  EXPECT_EQ(L.model()->rowCount(), 3);
  EXPECT_EQ(L.ProgressDialog(), nullptr);  // freed after the search
  EXPECT_TRUE(L.updatesEnabled());
  // A folder batch keeps one window until its end.
  L.RemoveAll();
  L.BeginFolderBatch();
  L.AddFolder((dir + "/sub").toStdString(), true, false);
  // The search has already returned here, so only the open batch keeps the window alive.
  EXPECT_NE(L.ProgressDialog(), nullptr);
  L.AddFolder(dir.toStdString(), false, false);
  L.EndFolderBatch();
  EXPECT_EQ(L.ProgressDialog(), nullptr);
  L.FinishAddingAndRefresh();
  // Two files come from sub and one from the folder above it, so neither file of sub is listed
  // twice.
  EXPECT_EQ(L.model()->rowCount(), 3);
  QDir(dir).removeRecursively();
}
