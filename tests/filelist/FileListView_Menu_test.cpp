// The file list widget's popup menu, keys, mouse, cell editors and drag and drop (offscreen).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FileListTestFolder.h"
#include "FileListView.h"
#include "FilterDialogTestHelpers.h"
#include "PlatformOpen.h"
#include "WhenModal.h"
#include "ZelArrayObjects.h"

namespace {

// A shown list of Rows entries f0.. with a name, a custom string (editable), a custom
// integer (editable) and a status column.
struct TShownList {
  TFileListView L;
  explicit TShownList(int32_t Rows, bool Status = false) {
    for (int32_t i = 0; i < Rows; ++i) {
      TFileListViewItem e;
      // IDs start at 100, so an event that mixed up an entry's ID with its index or row would
      // show.
      e.ID = 100 + i;
      e.Name = "f" + std::to_string(i);
      // The paths point nowhere, so commands that need a real file must be given one by the test.
      e.FileName = "/nonexistent/f" + std::to_string(i);
      e.CustomStrColumns = {"s" + std::to_string(i)};
      e.CustomIntColumns = {i};
      L.FileItems.push_back(e);
    }
    const int32_t name = L.ColumnInfoIndex(flvColName, 0, false);
    const int32_t str = L.AddColumnInfo(flvColCustomStr, 0, "Str", 120, 0, taLeftJustify, flvEditText,
                                        flvFormatDefault, {}, true, true);
    const int32_t num = L.AddColumnInfo(flvColCustomInt, 0, "Int", 120, 0, taRightJustify, flvEditText,
                                        flvFormatDefault, {}, true, true);
    L.ColumnInfos[size_t(name)].Width = 150;
    // The tests address cells by these places: 0 name, 1 custom string, 2 custom integer and, if
    // asked for, 3 status.
    L.VisibleColumnIndexes = {name, str, num};
    if (Status) L.VisibleColumnIndexes.push_back(L.ColumnInfoIndex(flvColStatus, 0, false));
    L.UpdateColumns(true, true, true);
    L.RefreshList();
    L.resize(400, 300);
    L.show();
    // The cell positions used for clicks and editors come from the layout, so the pending show and
    // resize events are handled first.
    QApplication::processEvents();
  }
  // In viewport coordinates, which is what the mouse helpers and the drop handler are given.
  QPoint CellCentre(int Row, int Column) { return L.visualRect(L.ListModel()->index(Row, Column)).center(); }
  // The menu as the user would see it: visible captions in order, with "-" for a separator.
  // PopupMenu() must exist, so the standard menu has to be switched on before.
  std::vector<std::string> Shown() {
    std::vector<std::string> r;
    for (QAction* a : L.PopupMenu()->actions())
      if (a->isVisible()) r.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return r;
  }
  // Finds a command by its number, independent of caption and place, and gives nullptr if there is
  // none. An action without the property reads as 0, so 0 is no useful tag to look for.
  QAction* ByTag(int Tag) {
    for (QAction* a : L.PopupMenu()->actions())
      if (a->property("Tag").toInt() == Tag) return a;
    return nullptr;
  }
  // A key pressed and let go of; the application holds no modifier afterwards (a Shift it
  // held made a later test's selectRow extend the selection).
  void Key(QWidget* W, int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, K, M);
    QApplication::sendEvent(W, &e);
    QKeyEvent r(QEvent::KeyRelease, K, M);
    QApplication::sendEvent(W, &r);
    if (M != Qt::NoModifier) {
      // The application takes the modifiers it holds from the last key pressed, not from a
      // release sent so: a key that carries none, sent to a widget of no test, lets go of them.
      QWidget none;
      QKeyEvent reset(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
      QApplication::sendEvent(&none, &reset);
    }
  }
  // A full left click. It goes to the viewport because that is the widget of an item view that
  // receives the mouse.
  void Press(QPoint P) {
    QMouseEvent e(QEvent::MouseButtonPress, P, L.viewport()->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(L.viewport(), &e);
    QMouseEvent r(QEvent::MouseButtonRelease, P, L.viewport()->mapToGlobal(P), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(L.viewport(), &r);
  }
  // The press of the first click, then the double click.
  void DoubleClick(QPoint P) {
    Press(P);
    QMouseEvent e(QEvent::MouseButtonDblClick, P, L.viewport()->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(L.viewport(), &e);
  }
};

// Answers the next message box with OK; its caption and text (line breaks as LF) go to
// Messages.
void AnswerMessage(std::vector<std::string>& Messages) {
  // Must be called before the command that opens the box, since that command blocks until the box
  // is closed. Messages is held by reference and has to outlive the answer.
  WhenModal([&Messages](QWidget* M) {
    std::string text = Child<QLabel>(M, "lb_text")->text().toStdString();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    Messages.push_back(M->windowTitle().toStdString() + " | " + text);
    Click(M, "bt_ok");
  });
}

// Answers the next file dialog with File, then the message box that follows.
void AnswerWithMessage(const std::string& File, std::vector<std::string>& Messages) {
  // File is copied because the handler runs after this function has returned.
  WhenModal([&Messages, File](QWidget* W) {
    auto* d = qobject_cast<QFileDialog*>(W);
    ASSERT_NE(d, nullptr);
    d->selectFile(QString::fromStdString(File));
    // The message box comes up once the file dialog has closed, so its answer is registered before
    // the dialog is accepted.
    AnswerMessage(Messages);
    // Queued, so that the dialog is accepted after this handler has finished and not from within
    // it.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

}  // namespace

TEST(FileListViewMenu, EmptyListShowsOnlyTheAddingItems) {
  TShownList s(0);
  // There is no menu object until the standard menu is switched on, and switching it off removes
  // it again.
  EXPECT_EQ(s.L.PopupMenu(), nullptr);
  s.L.SetShowStandardPopUpMenu(true);
  ASSERT_NE(s.L.PopupMenu(), nullptr);
  // Decides anew which items are visible. After a change of options or selection it has to run
  // again before the menu is read.
  s.L.PopupMenuPopup();
  // The filter command has no base text: the language layer gives it one.
  EXPECT_EQ(s.Shown(), (std::vector<std::string>{"Add Files...", "Search Folder...", "-", "Import File List...",
                                                 "-", "...", "Columns..."}));
  s.L.Texts[flvStrFilter] = "Filter";
  // The actions hold their own captions, so a changed text reaches the menu through this call.
  s.L.UpdatePopupMenuCaptions();
  s.L.AllowColumnSortAlgoSettings = false;
  s.L.AllowColumnAutoSortSettings = false;
  s.L.AllowFileListImport = false;
  s.L.PopupMenuPopup();
  // Without sorting settings "Columns..." goes, and without import its item goes too. The
  // separators left without a neighbour disappear with them.
  EXPECT_EQ(s.Shown(), (std::vector<std::string>{"Add Files...", "Search Folder...", "-", "Filter..."}));
  s.L.ShowPopUpMenuFileAddingOptions = false;
  s.L.PopupMenuPopup();
  // With the adding items gone as well, the filter item does not stay behind alone on an empty
  // list.
  EXPECT_TRUE(s.Shown().empty());
  s.L.SetShowStandardPopUpMenu(false);
  EXPECT_EQ(s.L.PopupMenu(), nullptr);
}

TEST(FileListViewMenu, DefaultMenuOrderSelectionAndStatusSubmenus) {
  TShownList s(4, true);
  s.L.ShowPopUpMenuRemoveBinaryFiles = true;
  s.L.TextInfos.resize(1);
  s.L.TextInfos[0].Encoding = 5;
  s.L.FileItems[1].TextInfoIndex = 0;
  // Together with entry 1, which keeps status 0, the list now holds the statuses 0, 3, 11 and 40.
  s.L.FileItems[0].Status = 3;
  s.L.FileItems[2].Status = 11;
  s.L.FileItems[3].Status = 40;  // outside the status texts: ignored
  s.L.Texts[flvStrFilter] = "Filter";
  s.L.SetShowStandardPopUpMenu(true);
  // One row of four is selected, so both "Remove selected" and "Remove not selected" have
  // something to act on.
  s.L.selectRow(1);
  s.L.PopupMenuPopup();
  EXPECT_EQ(s.Shown(),
            (std::vector<std::string>{"Open...", "-", "Add Files...", "Search Folder...", "-", "Remove selected",
                                      "Remove not selected", "Remove Files with Status",
                                      "Remove Files with not Status", "Remove Binary Files",
                                      "Remove nonexistent Files", "Remove all", "-", "Import File List...",
                                      "Export File List...", "-", "Copy Files to Clipboard",
                                      "Copy File Paths to Clipboard", "Open containing Folder", "-",
                                      "File Properties...", "List Properties...", "Filter...", "Columns..."}));
  std::vector<std::string> subs;
  // The submenu shows just the statuses that occur in the list, each tagged with its number.
  for (QAction* a : s.ByTag(6)->menu()->actions())
    if (a->isVisible()) subs.push_back(a->text().toStdString() + "#" + a->property("Tag").toString().toStdString());
  EXPECT_EQ(subs, (std::vector<std::string>{"New#0", "Canceled#3", "Error - Saving Failed#11"}));

  // Every row selected: the two partial removals go.
  s.L.SetMultiSelect(true);
  s.L.selectAll();
  s.L.PopupMenuPopup();
  EXPECT_FALSE(s.ByTag(4)->isVisible());
  EXPECT_FALSE(s.ByTag(5)->isVisible());
  EXPECT_TRUE(s.ByTag(3)->isVisible());
  // Without a shown status column both submenus are hidden.
  s.L.VisibleColumnIndexes.pop_back();
  // The status column was added last, so taking off the last index removed exactly that one. The
  // columns must be rebuilt before the menu can take notice.
  s.L.UpdateColumns(true, true, true);
  s.L.PopupMenuPopup();
  EXPECT_FALSE(s.ByTag(6)->isVisible());
  EXPECT_FALSE(s.ByTag(7)->isVisible());

  // The submenus remove by status through the removal of the list.
  std::vector<std::string> calls;
  // The flag tells the two submenus apart: true removes the files with the status, false those
  // without it.
  s.L.CommandHooks.RemoveFilesByStatus = [&](int32_t S, bool W) {
    calls.push_back(std::to_string(S) + (W ? "+" : "-"));
  };
  // The position in the submenu equals the status number, because actions() also lists the hidden
  // ones.
  s.ByTag(6)->menu()->actions()[3]->trigger();
  s.ByTag(7)->menu()->actions()[11]->trigger();
  EXPECT_EQ(calls, (std::vector<std::string>{"3+", "11-"}));
}

TEST(FileListViewMenu, CustomItemsAndTheirEvent) {
  TShownList s(3);
  s.L.SetMultiSelect(true);
  // The fourth value places the item: 0 puts it at the top and 1 at the bottom. With 5, as in the
  // next record, it gets no place in the menu.
  TFileListViewPopUpCustomItemRec top{7, "Top", 0, 0, false, false};
  TFileListViewPopUpCustomItemRec hidden{8, "Nowhere", 0, 5, false, false};
  TFileListViewPopUpCustomItemRec bottom{42, "Bottom", 0, 1, true, false};
  TFileListViewPopUpCustomItemRec items{43, "Items", 0, 1, false, true};
  s.L.SetPopUpCustomItems({top, hidden, bottom, items});
  s.L.SetShowStandardPopUpMenu(true);
  const QList<QAction*> acts = s.L.PopupMenu()->actions();
  // An item's tag is 100 plus its place in the array. The item without a place still uses up its
  // number, so 101 is missing and the bottom items are 102 and 103.
  EXPECT_EQ(acts.front()->property("Tag").toInt(), 100);
  EXPECT_EQ(acts.front()->text(), "Top");
  ASSERT_GE(acts.size(), 4);
  // A separator sets the custom items at the bottom apart from the standard ones.
  EXPECT_TRUE(acts[acts.size() - 3]->isSeparator());
  EXPECT_EQ(acts[acts.size() - 2]->property("Tag").toInt(), 102);
  EXPECT_EQ(acts.back()->property("Tag").toInt(), 103);
  EXPECT_EQ(s.ByTag(101), nullptr);
  s.L.PopupMenuPopup();
  EXPECT_FALSE(s.ByTag(102)->isVisible());  // needs a selection
  EXPECT_TRUE(s.ByTag(103)->isVisible());
  EXPECT_EQ(s.Shown().back(), "Items");

  std::vector<std::string> got;
  // The event reports the item's own ID, 42 here, and not the tag 102 of its action.
  s.L.OnPopUpClick = [&](TFileListViewSender Sender, int32_t AID, int32_t ARow, int32_t AIndex, int32_t AItemID,
                         const std::string& AFileName) {
    EXPECT_EQ(Sender, static_cast<TFileListViewCore*>(&s.L));
    got.push_back(std::to_string(AID) + " " + std::to_string(ARow) + " " + std::to_string(AIndex) + " " +
                  std::to_string(AItemID) + " " + AFileName);
  };
  // Triggered with no row selected: row and index come as -1, the entry's ID as 0 and the file
  // name empty.
  s.ByTag(102)->trigger();
  // Under a filter the selected row's shown entry is reported.
  s.L.FilterOn = true;
  // Shown row 0 now stands for entry 2. The event must therefore give row 0 with index 2, ID 102
  // and the path of f2.
  s.L.VisibleIndexes = {2, 0};
  s.L.RefreshList();
  s.L.selectRow(0);
  s.ByTag(102)->trigger();
  TStrArray names;
  s.L.GetSelectedFileNames(names);
  EXPECT_EQ(names, (TStrArray{"/nonexistent/f2"}));
  EXPECT_EQ(got, (std::vector<std::string>{"42 -1 -1 0 ", "42 0 2 102 /nonexistent/f2"}));
  // Copy commands reach the hooks the removal part fills.
  int copies = 0;
  s.L.CommandHooks.CopySelectedFilePathsToClipboard = [&] { ++copies; };
  s.ByTag(11)->trigger();
  EXPECT_EQ(copies, 1);
}

TEST(FileListViewMenu, DeleteKeysCheckClicksHeaderAndSetters) {
  TShownList s(3);
  std::vector<std::string> calls;
  // The hooks stand in for removal and sorting, so the list keeps its three entries while keys and
  // header clicks are recorded.
  s.L.CommandHooks.RemoveAll = [&] { calls.push_back("all"); };
  s.L.CommandHooks.RemoveSelected = [&] { calls.push_back("selected"); };
  s.L.CommandHooks.RemoveNotSelected = [&] { calls.push_back("not selected"); };
  s.L.CommandHooks.SortAscending = [&](TFileListViewColumnType T, int32_t) { calls.push_back("up " + std::to_string(T)); };
  s.L.CommandHooks.SortDescending = [&](TFileListViewColumnType T, int32_t) {
    calls.push_back("down " + std::to_string(T));
  };
  // Shift+Del removes what is not selected, Ctrl+Del everything, and both modifiers together the
  // selection.
  s.Key(&s.L, Qt::Key_Delete, Qt::ShiftModifier);
  s.Key(&s.L, Qt::Key_Delete, Qt::ControlModifier);
  s.Key(&s.L, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
  // Switched off just before the plain Delete key, which therefore adds no call to the record.
  s.L.AllowDelKey = false;
  s.Key(&s.L, Qt::Key_Delete);
  emit s.L.horizontalHeader()->sectionClicked(0);
  // The second header click sorts downwards although it is on another column. The hook receives
  // the column type, not the position that was clicked.
  emit s.L.horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"not selected", "all", "selected", "up 1", "down 76"}));
  s.L.SetMultiSelect(true);
  s.Key(&s.L, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(s.L.selectionModel()->selectedRows().size(), 3);

  // The check click: left of 18 pixels only.
  s.L.SetCheckboxes(true);
  // The two state images exist only while the check boxes are shown.
  EXPECT_EQ(s.L.StateImages().size(), 2u);
  std::vector<std::string> checks;
  s.L.OnCheckItem = [&](TFileListViewSender, int32_t ARow, bool AChecked, int32_t AIndex, int32_t AID,
                        const std::string&) {
    checks.push_back(std::to_string(ARow) + (AChecked ? "+" : "-") + std::to_string(AIndex) + " " + std::to_string(AID));
  };
  const int y = s.CellCentre(1, 0).y();
  // Pixel 17 is the last one that toggles, 18 does nothing, and 0 toggles back. Three clicks thus
  // give two events, both for entry 1 with ID 101.
  s.Press(QPoint(17, y));
  EXPECT_TRUE(s.L.FileItems[1].Checked);
  s.Press(QPoint(18, y));
  EXPECT_TRUE(s.L.FileItems[1].Checked);
  s.Press(QPoint(0, y));
  EXPECT_FALSE(s.L.FileItems[1].Checked);
  EXPECT_EQ(checks, (std::vector<std::string>{"1+1 101", "1-1 101"}));
  s.L.SetCheckboxes(false);
  EXPECT_TRUE(s.L.StateImages().empty());
  // The same area without check boxes: the click must leave the entry as it is.
  s.Press(QPoint(5, y));
  EXPECT_FALSE(s.L.FileItems[1].Checked);

  // The file limit cuts the entries and the shown rows follow.
  s.L.SetFileLimit(2);
  // Three entries were cut to two, and the model must not go on offering the third row.
  EXPECT_EQ(s.L.ListModel()->rowCount(), 2);
  s.L.SetAllowItemRearranging(false);
  EXPECT_EQ(s.L.dragDropMode(), QAbstractItemView::NoDragDrop);
  s.L.SetAllowItemRearranging(true);
  EXPECT_EQ(s.L.dragDropMode(), QAbstractItemView::DragDrop);
  s.L.SetShowFileIcons(false);
  EXPECT_FALSE(s.L.ListModel()->data(s.L.ListModel()->index(0, 0), Qt::DecorationRole).isValid());
}

TEST(FileListViewMenu, DoubleClickOpensExistingFilesAndReportsTheItem) {
  TShownList s(2);
  const TFileListTempFolder folder;
  const std::string file = folder.Write("flv_dblclick_test.txt", "x");
  // Entry 0 gets a file that really exists, while entry 1 keeps its missing path.
  s.L.FileItems[0].FileName = file;
  std::vector<std::string> opened;
  // Catches the opening, so no program is started. The function refers to a local of this test and
  // is for that reason taken back before the end.
  SetOpenDocumentFunc([&](const std::string& P) {
    opened.push_back(P);
    return true;
  });
  std::vector<int32_t> reported;
  // The event comes for each of the four double clicks, whether the file was opened, skipped,
  // edited or opening was switched off.
  s.L.OnDblClickItem = [&](TFileListViewSender, int32_t, int32_t AIndex, int32_t, const std::string&) {
    reported.push_back(AIndex);
  };
  s.L.selectRow(0);
  s.DoubleClick(s.CellCentre(0, 0));  // the name column is not editable: opens the file
  s.L.selectRow(1);
  s.DoubleClick(s.CellCentre(1, 0));  // missing file: skipped
  // Column 1 is the custom string, where a double click starts the editor instead of opening a
  // file.
  s.DoubleClick(s.CellCentre(1, 1));  // editable: editing starts, nothing opens
  EXPECT_TRUE(s.L.CellEditing);
  EXPECT_NE(s.L.CellEdit(), nullptr);
  s.L.OpenFileOnDoubleClick = false;
  s.L.selectRow(0);
  s.DoubleClick(s.CellCentre(0, 0));
  SetOpenDocumentFunc(nullptr);
  // Just the first of the four double clicks may open something.
  EXPECT_EQ(opened, (std::vector<std::string>{file}));
  EXPECT_EQ(reported, (std::vector<int32_t>{0, 1, 1, 0}));
}

TEST(FileListViewWidgetEdit, EditorsCoverTheCellAndFollowTheKeys) {
  TShownList s(3);
  std::vector<std::string> events;
  s.L.OnCellChangeDone = [&](TFileListViewSender) { events.push_back("done"); };
  TFileListViewCellInfo cell;
  // Row 0, column 2, the custom integer. The same cell is used again further down to restart the
  // editing.
  s.L.MakeCellInfo(0, 2, cell);
  s.L.StartCellEdit(cell);
  QLineEdit* ed = s.L.CellEdit();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->geometry(), s.L.visualRect(s.L.ListModel()->index(0, 2)));
  EXPECT_EQ(ed->text(), "0");
  // The editor takes over the alignment of its column.
  EXPECT_TRUE(ed->alignment() & Qt::AlignRight);
  ed->setText(" 42 ");
  // Return stores the value without the blanks around it and moves the editor one row down in the
  // same column.
  s.Key(ed, Qt::Key_Return);
  EXPECT_EQ(s.L.FileItems[0].CustomIntColumns[0], 42);
  ASSERT_NE(s.L.CellEdit(), nullptr);  // the next row's editor
  EXPECT_EQ(s.L.EditCell.Row, 1);
  s.L.CellEdit()->setText("9");
  // Escape drops the typed 9, so entry 1 keeps its value 1.
  s.Key(s.L.CellEdit(), Qt::Key_Escape);
  EXPECT_FALSE(s.L.CellEditing);
  EXPECT_EQ(s.L.CellEdit(), nullptr);
  EXPECT_EQ(s.L.FileItems[1].CustomIntColumns[0], 1);
  // Shift+Tab goes back to the custom string column of the same row.
  s.L.StartCellEdit(cell);
  s.L.CellEdit()->setText("7");
  // Qt reports Shift+Tab as the key Backtab. The 7 is stored before the editor moves to column 1.
  s.Key(s.L.CellEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(s.L.FileItems[0].CustomIntColumns[0], 7);
  EXPECT_EQ(s.L.EditCell.Column, 1);
  // Losing the focus takes the value; the editor stays until something closes it.
  s.L.CellEdit()->setText("left");
  // A widget gets the keyboard focus only in the active window, and without it the loss of focus
  // below would not happen.
  s.L.activateWindow();
  s.L.CellEdit()->setFocus();
  ASSERT_TRUE(s.L.CellEdit()->hasFocus());
  {
    s.L.setFocus();
    EXPECT_EQ(s.L.FileItems[0].CustomStrColumns[0], "left");
    EXPECT_TRUE(s.L.CellEditing);
    // Puts everything back as it was before the focus was lost: the focus, the old value and the
    // list of events, from which the added "done" is taken off.
    s.L.CellEdit()->setFocus();
    s.L.FileItems[0].CustomStrColumns[0] = "s0";
    events.pop_back();
  }
  // Scrolling closes the editor without storing.
  s.L.CellEdit()->setText("scrolled");
  // The three columns are 150 + 120 + 120 = 390 pixels wide, so at a width of 200 there is
  // something to scroll. The events must be handled first, or the scroll bar would have no range
  // yet.
  s.L.resize(200, 300);
  QApplication::processEvents();
  s.L.horizontalScrollBar()->setValue(30);
  EXPECT_FALSE(s.L.CellEditing);
  // The entry keeps "s0" and not "scrolled", so closing by scrolling does not store.
  EXPECT_EQ(s.L.FileItems[0].CustomStrColumns[0], "s0");
  // Dragging a column divider closes it as well.
  s.L.horizontalScrollBar()->setValue(0);
  s.L.StartCellEdit(cell);
  ASSERT_TRUE(s.L.CellEditing);
  // The editor covers the cell's rectangle, which a new column width would leave behind.
  s.L.horizontalHeader()->resizeSection(0, 90);
  EXPECT_FALSE(s.L.CellEditing);
  // One event from Return and one from Shift+Tab. Escape, scrolling and dragging the divider add
  // none.
  EXPECT_EQ(events, (std::vector<std::string>{"done", "done"}));
}

TEST(FileListViewWidgetEdit, ASortDuringAnEditStoresIntoTheEditedEntry) {
  TShownList s(3);
  s.L.CommandHooks.SortAscending = [&](TFileListViewColumnType, int32_t) {
    // Reversing stands in for a sort: the entry under the editor moves from index 0 to index 2.
    std::reverse(s.L.FileItems.begin(), s.L.FileItems.end());
    s.L.RefreshList();
  };
  TFileListViewCellInfo cell;
  s.L.MakeCellInfo(0, 1, cell);
  s.L.StartCellEdit(cell);
  ASSERT_NE(s.L.CellEdit(), nullptr);
  s.L.CellEdit()->setText("typed");
  // The typed text has to be stored before the entries move. Stored afterwards by its row, it
  // would land in f2, which is then at index 0.
  emit s.L.horizontalHeader()->sectionClicked(0);
  EXPECT_FALSE(s.L.CellEditing);
  EXPECT_EQ(s.L.FileItems[2].Name, "f0");
  EXPECT_EQ(s.L.FileItems[2].CustomStrColumns[0], "typed");
  EXPECT_EQ(s.L.FileItems[0].CustomStrColumns[0], "s2");
}

TEST(FileListViewWidgetEdit, OptionComboBox) {
  TShownList s(1);
  // The entry stores a number and the cell shows the option at that place, so 1 appears as "one".
  const int32_t opt = s.L.AddColumnInfo(flvColCustomInt, 0, "Opt", 80, 0, taLeftJustify, flvEditDropDownList,
                                        flvFormatShowOption, {"zero", "one", "two"}, true, true);
  // With this as the one visible column and a single row, Tab has no further cell to go to and
  // ends the editing.
  s.L.VisibleColumnIndexes = {opt};
  s.L.UpdateColumns(true, true, true);
  s.L.FileItems[0].CustomIntColumns[0] = 1;
  TFileListViewCellInfo cell;
  s.L.MakeCellInfo(0, 0, cell);
  s.L.StartCellEdit(cell);
  QComboBox* cb = s.L.CellComboBox();
  ASSERT_NE(cb, nullptr);
  EXPECT_FALSE(cb->isEditable());
  EXPECT_EQ(cb->count(), 3);
  EXPECT_EQ(cb->maxVisibleItems(), 16);
  EXPECT_EQ(cb->currentText(), "one");
  cb->setCurrentIndex(2);
  s.Key(cb, Qt::Key_Tab);
  // What is stored is the index of the chosen option, not its text.
  EXPECT_EQ(s.L.FileItems[0].CustomIntColumns[0], 2);
  EXPECT_FALSE(s.L.CellEditing);
}

TEST(FileListViewWidgetRearrange, DragAndDropWithinTheList) {
  TShownList s(10);
  s.L.SetMultiSelect(true);
  std::vector<std::string> selections;
  s.L.OnSelectFileListItem = [&](TFileListViewSender, int32_t ARow, bool ASelected, int32_t AIndex, int32_t,
                                 const std::string&) {
    selections.push_back(std::to_string(ARow) + (ASelected ? "+" : "-") + std::to_string(AIndex));
  };
  int done = 0;
  s.L.OnRearrangingDone = [&](TFileListViewSender) { ++done; };
  // The order of the entries as a string of digits, one for each entry, as the names run from f0
  // to f9.
  const auto names = [&] {
    std::string r;
    for (const auto& it : s.L.FileItems) r += it.Name.substr(1);
    return r;
  };
  // Stands for a drag that comes from another widget, which the list must refuse.
  QWidget other;
  bool accept = true;
  s.L.ListViewDragOver(&other, 5, 5, accept);
  EXPECT_FALSE(accept);
  // accept is false from the call before, so the list has to set it and not merely leave it alone.
  s.L.ListViewDragOver(s.L.viewport(), 5, 5, accept);
  EXPECT_TRUE(accept);

  // The range spans the columns as well, and the Rows flag makes it two whole rows. The event
  // still comes once for each row.
  s.L.selectionModel()->select(QItemSelection(s.L.ListModel()->index(1, 0), s.L.ListModel()->index(2, 2)),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(selections, (std::vector<std::string>{"1+1", "2+2"}));
  s.L.ListViewDragDrop(&other, 5, s.CellCentre(5, 0).y());
  EXPECT_EQ(names(), "0123456789");
  // Rows dragged downwards land behind the row they are dropped on: 1 and 2 go after 5 and keep
  // their order.
  s.L.ListViewDragDrop(&s.L, 5, s.CellCentre(5, 0).y());
  EXPECT_EQ(names(), "0345126789");
  EXPECT_EQ(done, 1);
  // The selection does not follow the moved entries but is cleared, so each further drop selects
  // anew.
  EXPECT_TRUE(s.L.selectionModel()->selectedRows().isEmpty());

  s.L.selectRow(7);
  // Dragged upwards, an entry lands before the target: row 7 holds f7, row 2 holds f4, and f7 goes
  // in front of it.
  s.L.ListViewDragDrop(&s.L, 5, s.CellCentre(2, 0).y());
  EXPECT_EQ(names(), "0374512689");
  s.L.selectRow(0);
  // Past the last row there is no target, and the entry moves to the end.
  s.L.ListViewDragDrop(&s.L, 5, 290);  // below the last row
  EXPECT_EQ(names(), "3745126890");
  s.L.SetAllowItemRearranging(false);
  s.L.selectRow(0);
  s.L.ListViewDragOver(&s.L, 5, 5, accept);
  EXPECT_FALSE(accept);
  s.L.ListViewDragDrop(&s.L, 5, s.CellCentre(4, 0).y());
  s.L.SetAllowItemRearranging(true);
  s.L.FilterOn = true;
  // This filter shows all ten entries in their own order, yet rearranging stays refused while a
  // filter is on.
  s.L.VisibleIndexes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  s.L.ListViewDragOver(&s.L, 5, 5, accept);
  EXPECT_FALSE(accept);
  s.L.ListViewDragDrop(&s.L, 5, s.CellCentre(4, 0).y());
  EXPECT_EQ(names(), "3745126890");
  // Three drops moved something. The refused ones do not report a finished rearrangement.
  EXPECT_EQ(done, 3);
}

TEST(FileListViewMenu, DialogFiltersInQtForm) {
  // Pairs of name and patterns, divided by bars, become Qt's form. The semicolons between patterns
  // turn into blanks, and *.* becomes a plain *, which also matches names without a dot.
  EXPECT_EQ(FileListViewDialogFilter("File Lists|*.filelist|Tables|*.xlsx;*.ods;*.csv|All Files|*.*").toStdString(),
            "File Lists (*.filelist);;Tables (*.xlsx *.ods *.csv);;All Files (*)");
  EXPECT_EQ(FileListViewDialogFilter("").toStdString(), "");
}

TEST(FileListViewMenu, SearchFolderDialogAddsTheChosenFolderOrSaysItIsMissing) {
  namespace fs = std::filesystem;
  const TFileListTempFolder folder;
  const std::string dir = folder.Path();
  TShownList s(0);
  std::vector<std::string> calls;
  // The hooks record the order of the steps and take the place of a real search.
  s.L.CommandHooks.BeginFolderBatch = [&] { calls.push_back("begin"); };
  s.L.CommandHooks.EndFolderBatch = [&] { calls.push_back("end"); };
  s.L.CommandHooks.AddFolderDefault = [&](const std::string& F) { calls.push_back("add " + F); };
  s.L.CommandHooks.DoFilterChange = [&] { calls.push_back("filters"); };
  s.L.CommandHooks.CountActiveFilters = [] { return 2; };
  s.L.Texts[flvStrOK] = "Okay";
  std::string title, ok;
  int32_t filters = -1;
  WhenModal([&](QWidget* W) {
    title = W->windowTitle().toStdString();
    ok = Child<QAbstractButton>(W, "bt_ok")->text().toStdString();
    // The number of active filters given by the hook has to appear in the button's caption.
    filters = Child<QAbstractButton>(W, "bt_filter")->text().contains("2") ? 2 : 0;
    Child<QLineEdit>(W, "ed_folder")->setText(QString::fromStdString(dir));
    Click(W, "bt_ok");
  });
  s.L.SearchFolderDialog();
  EXPECT_EQ(title, "Add Files from Folder");
  EXPECT_EQ(ok, "Okay");
  EXPECT_EQ(filters, 2);
  EXPECT_EQ(s.L.LastFolder, dir);
  // The filter change is handled before the batch begins, and the folder is added between the
  // begin and the end of the batch.
  EXPECT_EQ(calls, (std::vector<std::string>{"filters", "begin", "add " + dir, "end"}));

  // A folder that does not exist: the error message and nothing added.
  calls.clear();
  s.L.AddFolders = true;
  std::string message;
  WhenModal([&](QWidget* W) {
    title = W->windowTitle().toStdString();
    Child<QLineEdit>(W, "ed_folder")->setText(QString::fromStdString(dir + "/missing"));
    // Registered before OK is clicked, because the error message appears as a result of that
    // click.
    WhenModal([&](QWidget* M) {
      message = Child<QLabel>(M, "lb_text")->text().toStdString() + " / " + M->windowTitle().toStdString();
      Click(M, "bt_ok");
    });
    Click(W, "bt_ok");
  });
  s.L.SearchFolderDialog();
  fs::remove_all(dir);
  // With AddFolders on, the dialog carries a different title.
  EXPECT_EQ(title, "Search Folder");
  EXPECT_EQ(message, "Directory not found. / Error");
  // The filter step has run already when the missing folder is noticed, but no batch was begun.
  EXPECT_EQ(calls, (std::vector<std::string>{"filters"}));
}

TEST(FileListViewMenu, FileDialogsOfTheListCommands) {
  namespace fs = std::filesystem;
  const TFileListTempFolder folder;
  const std::string dir = folder.Path();
  { std::ofstream(dir + "/a.txt") << "a"; }
  TShownList s(1);
  s.L.Texts[flvStrFileList] = "File List";
  s.L.Texts[flvStrTextFile] = "Text File";
  s.L.Texts[flvStrFileLists] = "File Lists";
  s.L.Texts[flvStrTextFiles] = "Text Files";
  s.L.Texts[flvStrTables] = "Tables";
  s.L.Texts[flvStrAllFiles] = "All Files";
  std::vector<std::string> calls;
  // Returning true reports a successful save. The hooks record the chosen path and flags, and
  // neither writes nor reads a list.
  s.L.CommandHooks.SaveFileList = [&](const std::string& F) {
    calls.push_back("save " + F);
    return true;
  };
  s.L.CommandHooks.ImportFileNames = [&](const TStrArray& F, bool AEntries, bool ARefresh) {
    calls.push_back("import " + F.at(0) + (AEntries ? " entries" : "") + (ARefresh ? " refresh" : ""));
  };
  s.L.CommandHooks.AddFileNames = [&](const TStrArray& F, bool ARefresh) {
    calls.push_back("add " + F.at(0) + (ARefresh ? " refresh" : ""));
  };
  std::vector<std::string> seen;
  // Answers the next file dialog and notes its title and filters. The file is captured by value,
  // since the handler runs after this function is done.
  const auto answer = [&](const std::string& File) {
    WhenModal([&, File](QWidget* W) {
      auto* d = qobject_cast<QFileDialog*>(W);
      ASSERT_NE(d, nullptr);
      seen.push_back(d->windowTitle().toStdString() + " | " + d->nameFilters().join(";;").toStdString());
      d->selectFile(QString::fromStdString(File));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  };
  answer(dir + "/out.filelist");
  s.L.ExportFileListDialog();
  answer(dir + "/a.txt");
  s.L.ImportFileListDialog();
  s.L.LastFolder = dir;
  answer(dir + "/a.txt");
  s.L.AddFilesDialog();
  fs::remove_all(dir);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Export File List | File List (*.filelist);;Text File (*.txt)");
  EXPECT_EQ(seen[1],
            "Import File List | File Lists (*.filelist);;Text Files (*.txt);;"
            "Tables (*.xlsx *.ods *.csv *.tsv *.htm *.html *.dif);;All Files (*)");
  // Only the title with its separator, 12 characters, is compared here. The filters that follow
  // are left open.
  EXPECT_EQ(seen[2].substr(0, 12), "Add Files | ");
  // The import dialog asks for a refresh but does not set the flag recorded as "entries".
  EXPECT_EQ(calls, (std::vector<std::string>{"save " + dir + "/out.filelist", "import " + dir + "/a.txt refresh",
                                             "add " + dir + "/a.txt refresh"}));
  EXPECT_EQ(s.L.LastFolder, dir);
}

// An import that stopped because its entries took the memory an import may take says so as
// an error, with the number of entries it added.
TEST(FileListViewMenu, AnImportStoppedForWantOfMemorySaysHowFarItGot) {
  namespace fs = std::filesystem;
  const TFileListTempFolder folder;
  const std::string dir = folder.Path();
  { std::ofstream(dir + "/in.txt") << "x"; }
  TShownList s(0);
  s.L.CommandHooks.ImportFileNames = [&](const TStrArray&, bool, bool) {
    // Plays an import that ran out of memory: a fresh report, so no other count gets in, then the
    // two values the message depends on.
    s.L.LastImportReport = TFileListViewImportReport();
    s.L.LastImportReport.EntriesAdded = 8388608;
    s.L.LastImportReport.OutOfMemory = true;
  };
  std::vector<std::string> messages;
  AnswerWithMessage(dir + "/in.txt", messages);
  s.L.ImportFileListDialog();
  fs::remove_all(dir);
  ASSERT_EQ(messages.size(), 1u);
  // The count is written as plain digits, without grouping.
  EXPECT_EQ(messages[0],
            "Error | It was not possible to add all Files to the List.\n\nThere is not enough free memory for more "
            "files, so the import was stopped. Files added: 8388608");
}

// Add Files and the batch command line, bounded as a folder search is: with no room for any
// entry, the files (and the folder) named are not added, and the command says so as an
// error, with the number of files it added (Add Files raised the program's general
// out-of-memory failure instead; the batch command line added its file without a bound and
// said nothing when its folder ran out).
TEST(FileListViewMenu, AddFilesStoppedForWantOfMemorySaysHowFarItGot) {
  namespace fs = std::filesystem;
  const std::string dir = (fs::temp_directory_path() / "flv_addmemory_test").string();
  fs::create_directories(dir + "/folder");
  { std::ofstream(dir + "/in.txt") << "x"; }
  { std::ofstream(dir + "/folder/more.txt") << "x"; }
  using TAdding = std::function<void(TFileListView& L, std::vector<std::string>& Messages)>;
  // Two ways of adding that must behave alike. They differ in the answers they need, as the
  // command line opens no file dialog before its message.
  const std::pair<const char*, TAdding> Commands[] = {
      {"Add Files",
       [&](TFileListView& L, std::vector<std::string>& Messages) {
         AnswerWithMessage(dir + "/in.txt", Messages);
         L.AddFilesDialog();
       }},
      {"the batch command line",
       [&](TFileListView& L, std::vector<std::string>& Messages) {
         AnswerMessage(Messages);
         L.AddBatchFilesAndFolders({dir + "/in.txt"}, {dir + "/folder"}, TKeyValueArrayObj());
       }},
  };
  for (const auto& [Name, Add] : Commands) {
    SCOPED_TRACE(Name);
    TShownList s(0);
    s.L.UseThreads = false;
    // Leaves no room for even one entry, so the expected count is 0.
    s.L.SystemMemoryOverride = 0;
    std::vector<std::string> messages;
    Add(s.L, messages);
    EXPECT_EQ(s.L.ItemCount(), 0);
    // One message in all, even where both a file and a folder could not be added.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Error | It was not possible to add all Files to the List.\n\nThere is not enough free memory for more "
              "files, so adding the files was stopped. Files added: 0");
    // Stopping early must also release the list, or later commands would find it busy.
    EXPECT_FALSE(s.L.Busy());
  }
  fs::remove_all(dir);
}

// A folder search stopped because its entries took the memory it may take says so as an
// error, with the number of entries it added; the batch ends all the same.
TEST(FileListViewMenu, AFolderSearchStoppedForWantOfMemorySaysHowFarItGot) {
  namespace fs = std::filesystem;
  const TFileListTempFolder folder;
  const std::string dir = folder.Path();
  TShownList s(0);
  std::vector<std::string> calls;
  s.L.CommandHooks.BeginFolderBatch = [&] {
    calls.push_back("begin");
    // The report is cleared when the batch begins, and the hook for the folder then fills it as a
    // stopped search would.
    s.L.LastFolderSearchReport = TFileListViewSearchReport();
  };
  s.L.CommandHooks.EndFolderBatch = [&] { calls.push_back("end"); };
  s.L.CommandHooks.AddFolderDefault = [&](const std::string&) {
    calls.push_back("add");
    s.L.LastFolderSearchReport.EntriesAdded = 262144;
    s.L.LastFolderSearchReport.OutOfMemory = true;
  };
  std::string message;
  WhenModal([&](QWidget* W) {
    Child<QLineEdit>(W, "ed_folder")->setText(QString::fromStdString(dir));
    WhenModal([&](QWidget* M) {
      message = M->windowTitle().toStdString() + " | " + Child<QLabel>(M, "lb_text")->text().toStdString();
      message.erase(std::remove(message.begin(), message.end(), '\r'), message.end());
      Click(M, "bt_ok");
    });
    Click(W, "bt_ok");
  });
  s.L.SearchFolderDialog();
  fs::remove_all(dir);
  // "end" is there although the search stopped, so the batch is not left open.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "add", "end"}));
  EXPECT_EQ(message,
            "Error | It was not possible to add all Files to the List.\n\nThere is not enough free memory for more "
            "files, so the folder search was stopped. Files added: 262144");
}

// While a folder search or an import runs (its window serves the events), the commands that
// would change the list say why they do nothing, and open no dialog.
TEST(FileListViewMenu, CommandsRefusedWhileASearchRunsSayWhy) {
  TShownList s(0);
  // Set by hand to put the list in the state of a running search without starting one.
  s.L.FolderSearchRunning = true;
  int added = 0;
  s.L.CommandHooks.AddFolderDefault = [&](const std::string&) { ++added; };
  s.L.CommandHooks.ImportFileNames = [&](const TStrArray&, bool, bool) { ++added; };
  s.L.CommandHooks.AddFileNames = [&](const TStrArray&, bool) { ++added; };
  std::vector<std::string> messages;
  for (void (TFileListView::*Command)() :
       {&TFileListView::SearchFolderDialog, &TFileListView::ImportFileListDialog, &TFileListView::AddFilesDialog}) {
    // Also handles a dialog that should not have opened: it has no lb_text, so "no message" is
    // recorded and the window is closed, which keeps the test from hanging.
    WhenModal([&](QWidget* M) {
      const QLabel* text = M->findChild<QLabel*>("lb_text");
      messages.push_back(M->windowTitle().toStdString() + " | " + (text ? text->text().toStdString() : "no message"));
      if (text) Click(M, "bt_ok");
      else M->close();
    });
    (s.L.*Command)();
  }
  s.L.FolderSearchRunning = false;
  // None of the three commands got as far as its hook.
  EXPECT_EQ(added, 0);
  const std::string busy =
      "Note | A folder search or an import is still running in this list. Please wait until it has finished or "
      "cancel it.";
  EXPECT_EQ(messages, (std::vector<std::string>{busy, busy, busy}));
}

// Export and Import say what they could not do: a name a line cannot hold, names whose files
// are gone, a list that names no file.
TEST(FileListViewMenu, ExportAndImportReportWhatTheyCouldNotDo) {
  namespace fs = std::filesystem;
  const TFileListTempFolder folder;
  const std::string dir = folder.Path();
  { std::ofstream(dir + "/a.txt") << "a"; }
  { std::ofstream(dir + "/line\nbreak.txt") << "b"; }
  TShownList s(0);
  s.L.AddFile(dir + "/a.txt", false);
  s.L.AddFile(dir + "/line\nbreak.txt", true);
  ASSERT_EQ(s.L.ItemCount(), 2);
  std::vector<std::string> messages;
  const auto answer = [&](const std::string& File) { AnswerWithMessage(File, messages); };
  answer(dir + "/out.filelist");
  s.L.ExportFileListDialog();
  ASSERT_EQ(messages.size(), 1u);
  // An exported list holds one name to a line, so a name with a line break is left out and
  // counted. The message shows the break as a backslash and an n.
  EXPECT_EQ(messages[0], "Note | Invalid Filename: 1\n" + dir + "/line\\nbreak.txt");
  // The list names a file that is gone: the import tells.
  { std::ofstream(dir + "/in.txt") << dir + "/a.txt\n" + dir + "/gone.txt\n"; }
  answer(dir + "/in.txt");
  s.L.ImportFileListDialog();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Note | It was not possible to add all Files to the List.\n\nError - File not found: 1");
  // a.txt was in the list already and is added once more, which makes 2 + 1 = 3. The missing file
  // is merely counted.
  EXPECT_EQ(s.L.ItemCount(), 3);
  // A name no file can have (a NUL inside), and a table that cannot be read, with the reason.
  { std::ofstream(dir + "/nul.txt") << dir + "/a.txt" + std::string(1, '\0') + "x\n"; }
  // The NUL is joined on as a string of length 1, because inside a literal it would end the text
  // there.
  answer(dir + "/nul.txt");
  s.L.ImportFileListDialog();
  { std::ofstream(dir + "/bad.xlsx") << "no archive"; }
  answer(dir + "/bad.xlsx");
  // The file has the ending of a workbook but is no archive, so reading it fails as a whole. That
  // gives an error and not a note.
  s.L.ImportFileListDialog();
  // A list that is not empty but names no file.
  { std::ofstream(dir + "/numbers.csv") << "a;b\n1;2\n"; }
  answer(dir + "/numbers.csv");
  s.L.ImportFileListDialog();
  fs::remove_all(dir);
  // Two messages from before and one from each of the last three imports: 2 for the NUL, 3 for the
  // workbook, 4 for the table of numbers.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[4], "Note | It was not possible to add all Files to the List.\n\nNo Files where found.\n" + dir +
                             "/numbers.csv");
  EXPECT_EQ(messages[2], "Note | It was not possible to add all Files to the List.\n\nError - Invalid Filename: 1");
  const std::string failed =
      "Error | It was not possible to add all Files to the List.\n\nError - Loading Failed: " + dir + "/bad.xlsx\n";
  // Only the beginning is fixed. The wording of the reason is left open, but the message must be
  // longer than this part.
  EXPECT_EQ(messages[3].substr(0, failed.size()), failed);
  EXPECT_GT(messages[3].size(), failed.size());  // the reason follows
  // Still the three entries from before, so none of the last three imports added anything.
  EXPECT_EQ(s.L.ItemCount(), 3);
}
