// The file list widget: the table view shows what its core answers (offscreen).
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLocale>

#include "FileListView.h"
#include "ZelLocaleFormats.h"

namespace {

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
  EXPECT_EQ(m->data(m->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::CheckStateRole).isValid());
  L.Checkboxes = true;
  EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
  EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

  L.FilterOn = true;
  L.VisibleIndexes = {1};
  L.RefreshList();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "b.txt");

  L.SetVisibleColumns({flvColStatus});
  ASSERT_EQ(m->columnCount(), 1);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Status");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "New");
}

TEST(FileListView, HeaderWidthsAutoSizeAndStoredWidths) {
  TFileListView L;
  L.SetVisibleColumns({flvColName, flvColPath});
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[0])].Width = 100;
  L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width = 300;
  L.resize(525, 200);
  L.show();
  L.SetColumnAutoSize(true);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(0), 125);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(1), 375);
  L.resize(325, 200);  // a resize shares the new width
  EXPECT_EQ(L.horizontalHeader()->sectionSize(0), 75);
  EXPECT_EQ(L.horizontalHeader()->sectionSize(1), 225);

  // A width dragged by the user reaches the record through StoreColumnWidths.
  L.SetColumnAutoSize(false);
  L.horizontalHeader()->resizeSection(1, 222);
  EXPECT_EQ(L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width, 300);
  L.StoreColumnWidths();
  EXPECT_EQ(L.ColumnInfos[size_t(L.VisibleColumnIndexes[1])].Width, 222);
}
