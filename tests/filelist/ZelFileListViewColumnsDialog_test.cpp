// The columns dialog, offscreen: pages, rows, sorting controls and what reaches the list.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "CheckBoxML.h"
#include "FileListViewSpr.h"
#include "FilterDialogTestHelpers.h"
#include "IDComboBox.h"
#include "RadioButtonML.h"
#include "WhenModal.h"
#include "VirtualListView.h"
#include "ZelDialogObjects.h"
#include "ZelFileListViewColumnsDialog.h"

namespace {


// Walks the displayed rows and follows StoreIndexOfListItem to each row's record, so the answer is
// a row position as currently arranged and not an index into ItemStore. It returns -1 when no
// displayed row carries the ID, for instance after the row was deleted.
int32_t RowOfInfo(TVirtualListView* List, int32_t Info) {
  for (int32_t r = 0; r < List->RowCount(); ++r)
    if (List->ItemStore[size_t(List->StoreIndexOfListItem(r))].ID == Info) return r;
  return -1;
}

// Gives each test its own list with the language strings applied, column customization switched on
// and a size of 800 by 300. gtest builds a new fixture object per test, so the column order,
// visibility and widths that one test changes in L do not carry over to the next. The language
// table is loaded outside L, which is why both SetUp and TearDown put it back to 0.
class ColumnsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageStrings(0);
    L.SetLanguage();
    L.AllowColumnCustomization = true;
    L.resize(800, 300);
  }
  void TearDown() override { LoadLanguageStrings(0); }
  // Turns a column type into its index in L.ColumnInfos. The same number serves as the ID of the
  // dialog's rows, as the entries of ColumnOrder and VisibleColumnIndexes and as Index in the
  // arrangement records, so the tests compare all of these with it directly.
  int32_t Info(TFileListViewColumnType T) { return L.ColumnInfoIndex(T, 0, false); }
  TFileListViewSpr L;
};

}  // namespace

// Builds a new dialog for each combination of the three flags and checks which pages and controls
// exist. The two sorting flags share one page: with Algo and Auto both set and Columns off there
// is still one tab, and Columns adds the second.
TEST_F(ColumnsDialogTest, PagesOfferedByTheFlags) {
  struct Case {
    bool Columns, Algo, Auto;
    int Tabs;
    bool OpensOnColumns;
  };
  const Case cases[] = {{true, true, true, 2, true},   {false, true, true, 1, false},
                        {false, true, false, 1, false}, {false, false, true, 1, false},
                        {true, false, false, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Columns << c.Algo << c.Auto);
    TFileListViewColumnsDialog d(&L, c.Columns, c.Algo, c.Auto);
    TFileListViewColumnVisInfoArray arrangement;
    L.GetColumnVisInfo(arrangement);
    d.SetColumnVisInfo(arrangement);
    bool checked = false;
    // The callback has to be registered before the Show call, because that call returns only once
    // the dialog is closed, and it is the callback that clicks the closing button.
    WhenModal([&](QWidget* w) {
      checked = true;
      EXPECT_EQ(w, d.Form());
      EXPECT_EQ(d.Pages()->count(), c.Tabs);
      EXPECT_EQ(d.Pages()->currentWidget() == d.ColumnsPage(), c.OpensOnColumns);
      // The accessor of a control returns null when its flag is off, so code using these pointers
      // has to know which flags the dialog was built with.
      EXPECT_EQ(d.ColumnList() != nullptr, c.Columns);
      EXPECT_EQ(d.SortRadio(flvSortTypeNatural) != nullptr, c.Algo);
      EXPECT_EQ(d.ColumnCombo() != nullptr, c.Auto);
      EXPECT_EQ(w->windowTitle(), "Columns");
      EXPECT_EQ(w->focusWidget(), d.ButtonOk());
      d.ButtonCancel()->click();
    });
    EXPECT_EQ(d.ShowFileListViewColumnsDialog(), mrCancel);
    // The expectations above sit inside the callback. Without this flag a dialog that never opened
    // would leave them unrun and unnoticed.
    EXPECT_TRUE(checked);
  }
}

// Makes the same edit twice, first closing with Cancel and then with OK. After Cancel the order,
// the visible columns and the stored width must be as before; after OK all three changes must have
// arrived in L.
TEST_F(ColumnsDialogTest, RowsUncheckedAndDraggedReachTheListOnOkOnly) {
  const TIntArray orderBefore = L.ColumnOrder;
  const TIntArray shownBefore = L.VisibleColumnIndexes;
  // The user widens the first shown column in the list before opening the dialog.
  L.horizontalHeader()->resizeSection(0, 222);
  auto edit = [&](bool Ok) {
    WhenModal([&, Ok](QWidget* w) {
      auto* list = Child<TVirtualListView>(w, "lv_columns");
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->HeaderColumns()[0].Caption, "Column");
      EXPECT_EQ(list->HeaderColumns()[1].Caption, "Category");
      EXPECT_EQ(list->HeaderColumns()[0].Width, 185);
      EXPECT_EQ(list->HeaderColumns()[1].Width, 190);
      const int32_t dateRow = RowOfInfo(list, Info(flvColDate));
      ASSERT_GE(dateRow, 0);
      // This holds in both runs only because the cancelled first run left the Date column visible.
      // Had the uncheck leaked through, the second dialog would open with the row unchecked and
      // the toggle below would show the column again.
      EXPECT_TRUE(list->ItemStore[size_t(dateRow)].Checked);
      EXPECT_EQ(list->ItemStore[size_t(dateRow)].StrCells[1], "File Date");
      list->ToggleCheckOfRow(dateRow);
      // Path dragged to the top.
      list->SelectRow(RowOfInfo(list, Info(flvColPath)), true);
      ASSERT_TRUE(list->RearrangeSelectedRows(0));
      Child<QPushButton>(w, Ok ? "bt_ok" : "bt_cancel")->click();
    });
    L.ShowColumnsDialog();
  };
  edit(false);
  EXPECT_EQ(L.ColumnOrder, orderBefore);
  EXPECT_EQ(L.VisibleColumnIndexes, shownBefore);
  // Resizing the header section alone does not write to ColumnInfos. The new width is still absent
  // there after a cancelled dialog and appears only after the OK run below.
  EXPECT_NE(L.ColumnInfos[size_t(shownBefore[0])].Width, 222);

  edit(true);
  EXPECT_FALSE(L.IsColumnTypeVisible(flvColDate));
  EXPECT_TRUE(L.IsColumnTypeVisible(flvColName));
  ASSERT_FALSE(L.VisibleColumnIndexes.empty());
  // Path has to lead both lists: ColumnOrder covers hidden columns too, while VisibleColumnIndexes
  // holds the shown ones. The header text of section 0 then confirms that the model was rebuilt
  // from them.
  EXPECT_EQ(L.VisibleColumnIndexes.front(), Info(flvColPath));
  EXPECT_EQ(L.ColumnOrder.front(), Info(flvColPath));
  // The dragged width was stored before the columns were rebuilt.
  EXPECT_EQ(L.ColumnInfos[size_t(shownBefore[0])].Width, 222);
  EXPECT_EQ(L.model()->headerData(0, Qt::Horizontal).toString(), "Path");
}

// Starts from sorting values that all differ from the defaults, so that a reset shows in every
// control. The first round resets the sorting page after a change on the columns page; the second
// does the reverse. In both, the page that was not active must keep its state.
TEST_F(ColumnsDialogTest, ResetActsOnTheActivePageOnly) {
  TFileListViewColumnsDialog d(&L, true, true, true);
  TFileListViewColumnVisInfoArray arrangement;
  L.GetColumnVisInfo(arrangement);
  d.SetColumnVisInfo(arrangement);
  d.SortType = flvSortTypeRandom;
  d.SortIgnoreCase = false;
  d.SortStable = false;
  d.AutoSortColumn = flvColSize;
  d.AutoSortOrder = soDescending;
  WhenModal([&](QWidget*) {
    EXPECT_TRUE(d.SortRadio(flvSortTypeRandom)->isChecked());
    EXPECT_EQ(d.ColumnCombo()->GetItemStrId(d.ColumnCombo()->currentIndex()), "size");
    EXPECT_EQ(d.DirectionCombo()->currentIndex(), 1);
    TVirtualListView* list = d.ColumnList();
    list->ToggleCheckOfRow(RowOfInfo(list, Info(flvColName)));
    // The active page decides what the Reset button affects, so it is selected explicitly before
    // the click.
    d.Pages()->setCurrentWidget(d.SortingPage());
    d.ButtonReset()->click();
    EXPECT_TRUE(d.SortRadio(flvSortTypeNatural)->isChecked());
    EXPECT_TRUE(d.IgnoreCaseCheck()->isChecked());
    EXPECT_TRUE(d.StableCheck()->isChecked());
    EXPECT_EQ(d.ColumnCombo()->GetItemStrId(d.ColumnCombo()->currentIndex()), "none");
    EXPECT_EQ(d.DirectionCombo()->GetItemStrId(d.DirectionCombo()->currentIndex()), "asc");
    // The columns page kept the user's change.
    EXPECT_FALSE(list->ItemStore[size_t(list->StoreIndexOfListItem(RowOfInfo(list, Info(flvColName))))].Checked);
    d.ButtonOk()->click();
  });
  // The public fields are read after the dialog has closed with OK, which is when the control
  // states have been written back to them.
  EXPECT_EQ(d.ShowFileListViewColumnsDialog(), mrOK);
  EXPECT_EQ(d.SortType, flvSortTypeNatural);
  EXPECT_TRUE(d.SortIgnoreCase);
  EXPECT_TRUE(d.SortStable);
  EXPECT_EQ(d.AutoSortColumn, flvColNone);
  EXPECT_EQ(d.AutoSortOrder, soAscending);
  // Starts as true so that the check also fails when the Name column is missing from the result
  // altogether, not just when it is still visible.
  bool nameShown = true;
  for (const auto& r : d.GetColumnVisInfo())
    if (r.Index == Info(flvColName)) nameShown = r.Visible;
  EXPECT_FALSE(nameShown);

  // Reset on the columns page brings the default arrangement back.
  WhenModal([&](QWidget*) {
    d.Pages()->setCurrentWidget(d.ColumnsPage());
    // A non-default sort type is chosen before the reset, as the first round left Natural
    // selected, and Natural could not show whether the sorting page was spared.
    d.SortRadio(flvSortTypeSystem)->setChecked(true);
    d.ButtonReset()->click();
    EXPECT_TRUE(d.SortRadio(flvSortTypeSystem)->isChecked());
    d.ButtonOk()->click();
  });
  d.ShowFileListViewColumnsDialog();
  TFileListViewColumnVisInfoArray defaults;
  L.GetDefaultColumnVisInfo(defaults);
  // Compares whole arrays, so the order of the columns has to be back to the default as well as
  // the visibility of each one.
  EXPECT_EQ(d.GetColumnVisInfo(), defaults);
  EXPECT_EQ(d.SortType, flvSortTypeSystem);
}

TEST_F(ColumnsDialogTest, ColumnComboLeavesOutTheNumberingColumn) {
  TFileListViewColumnsDialog d(&L, true, true, true);
  TFileListViewColumnVisInfoArray arrangement;
  L.GetColumnVisInfo(arrangement);
  d.SetColumnVisInfo(arrangement);
  d.AutoSortColumn = flvColAudioArtist;  // hidden columns are offered too
  WhenModal([&](QWidget*) {
    TIDComboBox* c = d.ColumnCombo();
    EXPECT_FALSE(c->isEditable());
    EXPECT_EQ(c->GetItemStrId(0), "none");
    EXPECT_EQ(c->GetItemCaption(0), "Inactive");
    EXPECT_EQ(c->Count(), int32_t(arrangement.size()));  // "Inactive" instead of the numbering column
    bool numbering = false;
    // Each item's integer ID is a column info index. The count alone would not notice the
    // numbering column taking the place of another one, so the IDs are searched as well.
    for (int32_t i = 0; i < c->Count(); ++i) numbering |= c->GetItemIntId(i) == Info(flvColNumbering);
    EXPECT_FALSE(numbering);
    EXPECT_EQ(c->GetItemCaption(c->currentIndex()), "Artist");
    EXPECT_EQ(c->GetItemIntId(c->currentIndex()), Info(flvColAudioArtist));
    d.ButtonOk()->click();
  });
  d.ShowFileListViewColumnsDialog();
  EXPECT_EQ(d.AutoSortColumn, flvColAudioArtist);
}

// Covers a stored choice that matches no item. Both combo boxes then stand at -1, and OK turns
// that into defined values: no column, index 0 and ascending order. The stored index 7 and soKeep
// therefore do not survive a round through this dialog.
TEST_F(ColumnsDialogTest, AStoredColumnNoItemCarriesReadsBackAsNone) {
  TFileListViewColumnsDialog d(&L, false, false, true);
  d.AutoSortColumn = flvColCustomStr;
  d.AutoSortIndex = 7;
  d.AutoSortOrder = soKeep;
  WhenModal([&](QWidget*) {
    EXPECT_EQ(d.ColumnCombo()->currentIndex(), -1);
    EXPECT_EQ(d.DirectionCombo()->currentIndex(), -1);
    d.ButtonOk()->click();
  });
  d.ShowFileListViewColumnsDialog();
  EXPECT_EQ(d.AutoSortColumn, flvColNone);
  EXPECT_EQ(d.AutoSortIndex, 0);
  EXPECT_EQ(d.AutoSortOrder, soAscending);
}

// Cancel does not roll back the dialog object: the control states stay as the user left them, and
// GetColumnVisInfo reports the edited arrangement. Discarding them after a cancel is up to the
// caller, which can tell by the return value. The second Show reuses the same form, and OK then
// writes the kept states to the fields.
TEST_F(ColumnsDialogTest, TheSameObjectShownTwiceKeepsTheChoices) {
  TFileListViewColumnsDialog d(&L, true, true, true);
  TFileListViewColumnVisInfoArray arrangement;
  L.GetColumnVisInfo(arrangement);
  d.SetColumnVisInfo(arrangement);
  QWidget* first = nullptr;
  WhenModal([&](QWidget* w) {
    first = w;
    d.SortRadio(flvSortTypeAlphabetical)->setChecked(true);
    d.StableCheck()->setChecked(false);
    d.DirectionCombo()->setCurrentIndex(1);
    // Row 3 is moved to the top, so rows 0, 1, 2, 3 become 3, 0, 1, 2. Moving row 0 there would
    // leave the arrangement unchanged and prove nothing.
    d.ColumnList()->SelectRow(3, true);
    d.ColumnList()->RearrangeSelectedRows(0);
    d.ButtonCancel()->click();
  });
  d.ShowFileListViewColumnsDialog();
  const TFileListViewColumnVisInfoArray left = d.GetColumnVisInfo();
  EXPECT_NE(left, arrangement);
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w, first);
    EXPECT_TRUE(d.SortRadio(flvSortTypeAlphabetical)->isChecked());
    EXPECT_FALSE(d.StableCheck()->isChecked());
    EXPECT_EQ(d.DirectionCombo()->currentIndex(), 1);
    EXPECT_EQ(d.GetColumnVisInfo(), left);
    d.ButtonOk()->click();
  });
  EXPECT_EQ(d.ShowFileListViewColumnsDialog(), mrOK);
  EXPECT_EQ(d.SortType, flvSortTypeAlphabetical);
  EXPECT_FALSE(d.SortStable);
  EXPECT_EQ(d.AutoSortOrder, soDescending);
}

// A deleted row drops out of the dialog's list but not out of the file list's columns. On OK the
// column is put at the end of the order as hidden and stays available, so the next dialog can
// offer it again.
TEST_F(ColumnsDialogTest, ARowDeletedWithDeleteComesBackHidden) {
  const int32_t size = Info(flvColSize);
  WhenModal([&](QWidget* w) {
    auto* list = Child<TVirtualListView>(w, "lv_columns");
    const int32_t rows = list->RowCount();
    list->SelectRow(RowOfInfo(list, size), true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key press before it returns, so the row is already gone when the next
    // line counts.
    QApplication::sendEvent(list, &press);
    EXPECT_EQ(list->RowCount(), rows - 1);
    Child<QPushButton>(w, "bt_ok")->click();
  });
  L.ShowColumnsDialog();
  EXPECT_FALSE(L.IsColumnTypeVisible(flvColSize));
  EXPECT_TRUE(L.ColumnInfos[size_t(size)].Available);
  EXPECT_EQ(L.ColumnOrder.back(), size);
  TFileListViewColumnVisInfoArray arrangement;
  L.GetColumnVisInfo(arrangement);
  ASSERT_FALSE(arrangement.empty());
  // The extra parentheses keep the macro from splitting the braced initializer at its comma.
  EXPECT_EQ(arrangement.back(), (TFileListViewColumnVisInfoRec{size, false}));
  // The next dialog offers it again, unchecked, and checking it shows it.
  WhenModal([&](QWidget* w) {
    auto* list = Child<TVirtualListView>(w, "lv_columns");
    const int32_t row = RowOfInfo(list, size);
    // If the row were missing, RowOfInfo would give -1, which equals RowCount() - 1 only for an
    // empty list.
    ASSERT_EQ(row, list->RowCount() - 1);
    list->ToggleCheckOfRow(row);
    Child<QPushButton>(w, "bt_ok")->click();
  });
  L.ShowColumnsDialog();
  EXPECT_TRUE(L.IsColumnTypeVisible(flvColSize));
}

// Uses TEST without the fixture because the fixture's list is a TFileListViewSpr with SetLanguage
// applied, whereas this one is a bare TFileListView. The window title, the three buttons, the
// reset hint and the first tab have texts of their own; the labels, options, list headers and
// combo entries checked here stay empty.
TEST(ColumnsDialogPlain, AListWithoutTheLanguageLayerShowsOnlyTheButtonTextsAndCaption) {
  TFileListView L;
  L.AllowColumnCustomization = true;
  bool checked = false;
  WhenModal([&](QWidget* w) {
    checked = true;
    EXPECT_EQ(w->windowTitle(), "Columns");
    EXPECT_EQ(Child<QPushButton>(w, "bt_ok")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(w, "bt_cancel")->text(), "Cancel");
    EXPECT_EQ(Child<QPushButton>(w, "bt_reset")->text(), "Reset");
    EXPECT_EQ(Child<QPushButton>(w, "bt_reset")->toolTip(), "Reset to Default");
    EXPECT_EQ(Child<QLabel>(w, "lb_visibility")->text(), "");
    EXPECT_EQ(Child<QLabel>(w, "lb_sortalgo")->text(), "");
    EXPECT_EQ(Child<TRadioButtonML>(w, "rb_system")->text(), "");
    EXPECT_EQ(Child<TCheckBoxML>(w, "cb_ignorecase")->text(), "");
    auto* list = Child<TVirtualListView>(w, "lv_columns");
    EXPECT_EQ(list->HeaderColumns()[0].Caption, "");
    // Cell 1 is the category column, which reads "File Date" for the date row in the list with
    // language strings. The plain list supplies this fixed text instead.
    EXPECT_EQ(list->ItemStore[0].StrCells[1], "NOT IMPLEMENTED");
    EXPECT_EQ(Child<TIDComboBox>(w, "co_autosortcolumn")->GetItemCaption(0), "");
    EXPECT_EQ(Child<TIDComboBox>(w, "co_autosortorder")->GetItemCaption(0), "");
    auto* pages = Child<QTabWidget>(w, "pc_pages");
    EXPECT_EQ(pages->tabText(0), "Columns");
    EXPECT_EQ(pages->tabText(1), "");
    Child<QPushButton>(w, "bt_cancel")->click();
  });
  L.ShowColumnsDialog();
  EXPECT_TRUE(checked);
}
