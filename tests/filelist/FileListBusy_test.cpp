// While a folder search or an import runs, its window serves the events that bring commands
// (a key, a menu item, a linked button, a header click, a drop) and its handlers may call
// the list: every command that would add, import, remove, filter, sort or move entries is
// refused then, once each, and the list says why; the running command adds every name it
// has, in its order, and its report counts what the list holds. (An import ran its own steps
// through the list's commands, which let them through while it ran, and so everything else
// that came meanwhile; a sort, a drop, a new file limit or emptying the list still went
// through, and moved or took the entries the command knows by their places.)
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListView.h"
#include "FileListViewCore.h"
#include "FilterDialogTestHelpers.h"
#include "ZelArrayObjects.h"

namespace {

struct TWayIn {
  const char* Name;
  std::function<void(TFileListViewCore& L)> Way;
  // A command that would change the entries, refused with the busy text; else a way in that
  // leaves the entries where the running command has them, and says nothing.
  bool Refused = true;
};

// The list's sort by a column the entries' information gives (the content of a dynamic
// column, their full names), descending, while Run runs: a sort that comes then turns the
// first entries round.
void WithAutoSort(TFileListViewCore& L, const std::function<void()>& Run) {
  L.OnFetchDynamicColumnContent = [](TFileListViewSender, int32_t, int32_t, const std::string& Name, int32_t&,
                                     std::string& Content) { Content = Name; };
  L.AutoSortColumn = flvColCustomDynamicContent;
  L.AutoSortOrder = soDescending;
  Run();
  L.AutoSortColumn = flvColNone;
  L.OnFetchDynamicColumnContent = nullptr;
}

// The view column of the list's first custom text column.
int32_t CustomTextColumn(const TFileListViewCore& L) {
  for (int32_t c = 0; c < int32_t(L.VisibleColumnIndexes.size()); ++c) {
    TFileListViewColumnType Type = flvColNone;
    int32_t ID = 0;
    if (L.GetColumnType(c, Type, ID) && Type == flvColCustomStr) return c;
  }
  return -1;
}

// Every way into a command that changes the list's entries, as the keys, the menu, the
// header, a drop and a handler take it (the widget's ways end in these), and ways in that
// stay open: the readers' end, the columns dialog (the automatic sort it sets waits for the
// command's finishing step) and a cell edit (a value of the entry's own, which nothing of
// the command looks at).
std::vector<TWayIn> WaysIn(const std::string& File, const std::string& Folder, const std::string& List) {
  return {
      {"Delete", [](TFileListViewCore& L) { L.DeleteKeyPressed(false, false); }},
      {"Shift+Delete", [](TFileListViewCore& L) { L.DeleteKeyPressed(true, false); }},
      {"Ctrl+Delete", [](TFileListViewCore& L) { L.DeleteKeyPressed(false, true); }},
      {"RemoveAll", [](TFileListViewCore& L) { L.RemoveAll(); }},
      {"RemoveSelected", [](TFileListViewCore& L) { L.RemoveSelected(); }},
      {"RemoveNotSelected", [](TFileListViewCore& L) { L.RemoveNotSelected(); }},
      {"RemoveBinaryFiles", [](TFileListViewCore& L) { L.RemoveBinaryFiles(); }},
      {"RemoveFilteredOut", [](TFileListViewCore& L) { L.RemoveFilteredOut(); }},
      {"RemoveNonexistentFiles", [](TFileListViewCore& L) { L.RemoveNonexistentFiles(); }},
      {"RemoveFilesByStatus with", [](TFileListViewCore& L) { L.RemoveFilesByStatus(0, true); }},
      {"RemoveFilesByStatus other", [](TFileListViewCore& L) { L.RemoveFilesByStatus(0, false); }},
      {"DeleteItem", [](TFileListViewCore& L) { L.DeleteItem(0); }},
      {"SetFilterOn", [](TFileListViewCore& L) { L.SetFilterOn(true); }},
      {"ApplyFilter", [](TFileListViewCore& L) { L.ApplyFilter(); }},
      {"ShowFilterOptionsDialog", [](TFileListViewCore& L) { L.ShowFilterOptionsDialog(); }},
      {"AskRemoveItemsFailingFilters", [](TFileListViewCore& L) { L.AskRemoveItemsFailingFilters(); }},
      {"AddFile", [File](TFileListViewCore& L) { L.AddFile(File, true); }},
      {"AddFileNames", [File](TFileListViewCore& L) { L.AddFileNames({File}, true); }},
      {"AddFolder", [Folder](TFileListViewCore& L) { L.AddFolder(Folder, true, true); }},
      {"AddFolderDefault", [Folder](TFileListViewCore& L) { L.AddFolderDefault(Folder); }},
      {"ImportFileList", [List](TFileListViewCore& L) { L.ImportFileList(List, false, true); }},
      {"ImportFileNames", [List](TFileListViewCore& L) { L.ImportFileNames({List}, false, true); }},
      {"AddBatchFilesAndFolders",
       [File, Folder](TFileListViewCore& L) { L.AddBatchFilesAndFolders({File}, {Folder}, TKeyValueArrayObj()); }},
      {"SortList", [](TFileListViewCore& L) { L.SortList(flvColName, 0, true); }},
      {"SortDescending", [](TFileListViewCore& L) { L.CommandHooks.SortDescending(flvColName, 0); }},
      // The name column, sorting down.
      {"ColumnHeaderClick",
       [](TFileListViewCore& L) {
         L.HeaderSortAscending = false;
         L.ColumnHeaderClick(0);
       }},
      {"DoAutoSort", [](TFileListViewCore& L) { WithAutoSort(L, [&] { L.DoAutoSort(); }); }},
      {"RearrangeItems", [](TFileListViewCore& L) { L.RearrangeItems({0}, -1); }},
      {"SetFileLimit", [](TFileListViewCore& L) { L.SetFileLimit(1); }},
      {"ClearFileItems", [](TFileListViewCore& L) { L.ClearFileItems(); }},
      {"CopyItem", [](TFileListViewCore& L) { L.CopyItem(0, 1); }},
      {"ReaderFinished", [](TFileListViewCore& L) { WithAutoSort(L, [&] { L.ReaderFinished(flvReaderText); }); },
       false},
      {"ShowColumnsDialog",
       [](TFileListViewCore& L) {
         L.RunColumnsDialog = [](TFileListViewSender, TFileListViewColumnsDialogData& D) {
           D.AutoSortColumn = flvColName;
           D.AutoSortOrder = soDescending;
           return 1;
         };
         L.ShowColumnsDialog();
         L.AutoSortColumn = flvColNone;
       },
       false},
      {"SetCellValue", [](TFileListViewCore& L) { L.SetCellValue(1, CustomTextColumn(L), "typed"); }, false},
  };
}

// A window that runs Serve each time it is served (Refresh stands for the events it serves).
class TServedWindow : public filelisttest::TQuietWindow {
 public:
  explicit TServedWindow(std::function<void()> Serve) : FServe(std::move(Serve)) {}
  void Refresh() override { FServe(); }

 private:
  std::function<void()> FServe;
};

// A list whose window and handler try every way in once, while it holds a few of the
// running command's entries; the refusals it says are counted by the way in that met them.
class TBusyList : public TFileListViewCore {
 public:
  std::vector<TWayIn> Ways;
  // Where the ways in come from: the window served ("window") or the handler asked about
  // an entry ("handler").
  std::string From = "window";
  int32_t At = 3;
  std::map<std::string, int> Refusals;
  std::vector<std::string> Tried;
  int DialogsRun = 0;
  TBusyList() {
    UseThreads = false;
    AllowDublicates = true;
    CustomStrColumnCount = 1;
    VisibleColumnIndexes.push_back(AddColumnInfo(flvColCustomStr, 0, "Note", 80, 0, taLeftJustify, flvEditText,
                                                 flvFormatDefault, {}, true, true));
    RunFilterOptionsDialog = [this](TFileListViewSender, TFileListViewFilterDialogData&) {
      ++DialogsRun;
      return 1;
    };
    OnCanAdd = [this](TFileListViewSender, const std::string&, int32_t, bool, bool&) {
      if (From == "handler") TryAll();
    };
  }
  void TryAll() {
    if (!Tried.empty() || ItemCount() < At) return;
    for (const TWayIn& W : Ways) {
      FWay = W.Name;
      Tried.push_back(W.Name);
      W.Way(*this);
    }
    FWay.clear();
  }

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    return std::make_unique<TServedWindow>([this] {
      if (From == "window") TryAll();
    });
  }
  void ListBusy() override { ++Refusals[FWay.empty() ? std::string("the command itself") : FWay]; }

 private:
  std::string FWay;
};

// Forty files in a folder and a list naming them, for the command that runs meanwhile.
struct TRunningCommand {
  TFileListTempFolder T;
  std::string List;
  TStrArray Names;
  TRunningCommand() {
    for (int i = 0; i < 40; ++i) Names.push_back(T.Write("files/f" + std::to_string(100 + i) + ".txt", "x"));
    std::string Text;
    for (const std::string& N : Names) Text += N + "\n";
    List = T.Write("list.txt", Text);
  }
  // The full names of L's entries in their order.
  static TStrArray Entries(const TFileListViewCore& L) {
    TStrArray R;
    for (const TFileListViewItem& E : L.FileItems) R.push_back(E.FileName);
    return R;
  }
  // Runs the command ("import" of the list, or "Add Folder" of the folder) on L; what its
  // report says it added.
  int64_t Run(const std::string& Command, TFileListViewCore& L) const {
    if (Command == "import") {
      EXPECT_TRUE(L.ImportFileNames({List}, false, true));
      return L.LastImportReport.EntriesAdded;
    }
    L.AddFolder(T.Path("files"), true, true);
    return L.LastFolderSearchReport.EntriesAdded;
  }
  // What the command adds with nothing coming meanwhile, in its order: the list's for the
  // import, the order the folder gives its files in for Add Folder.
  TStrArray Undisturbed(const std::string& Command) const {
    TFileListViewCore L;
    L.UseThreads = false;
    Run(Command, L);
    TStrArray R = Entries(L);
    if (Command == "import") {
      EXPECT_EQ(R, Names);
    }
    EXPECT_EQ(R.size(), Names.size());
    return R;
  }
};

}  // namespace

// An import of 40 names and Add Folder of a folder of 40 files, with the ways in taken from
// the window and from the handler: each command is refused once and says so, the other ways
// in say nothing, and the command adds all 40 in its order and reports them (Ctrl+Delete
// emptied the list in the middle of an import, which then ended with the rest while its
// report said all were added; a sort or a drop put the first entries in another order, a
// new file limit cut them).
TEST(FileListBusy, EveryWayInIsRefusedOnceWhileACommandRuns) {
  const TRunningCommand C;
  const std::string Other = C.T.Write("other/g.txt", "y");
  const std::string OtherList = C.T.Write("other.txt", Other + "\n");
  for (const char* Command : {"import", "Add Folder"}) {
    for (const char* From : {"window", "handler"}) {
      SCOPED_TRACE(std::string(Command) + " with the ways in from the " + From);
      TBusyList L;
      L.Ways = WaysIn(Other, C.T.Path("other"), OtherList);
      L.From = From;
      const int64_t Reported = C.Run(Command, L);
      ASSERT_EQ(L.Tried.size(), L.Ways.size()) << "the ways in were not tried";
      for (const TWayIn& W : L.Ways) {
        const auto Said = L.Refusals.find(W.Name);
        EXPECT_EQ(Said == L.Refusals.end() ? 0 : Said->second, W.Refused ? 1 : 0)
            << W.Name << (W.Refused ? " was not refused once" : " was refused");
      }
      EXPECT_EQ(L.Refusals.count("the command itself"), 0u) << "the running command refused a step of its own";
      EXPECT_EQ(L.DialogsRun, 0);
      EXPECT_FALSE(L.FilterOn);
      EXPECT_EQ(TRunningCommand::Entries(L), C.Undisturbed(Command)) << "the list holds other entries or another order";
      EXPECT_EQ(L.RowCount(), 40);
      EXPECT_EQ(Reported, L.ItemCount()) << "the report does not count what the list holds";
      EXPECT_EQ(L.FileLimit, 0);
      EXPECT_FALSE(L.HeaderSortAscending) << "a refused header click turned the next click's direction";
      EXPECT_EQ(L.ItemCount() > 1 ? L.FileItems[1].CustomStrColumns : TStrArray(), TStrArray{"typed"})
          << "the cell edit was not stored";
      // Afterwards every way in is open again.
      L.Refusals.clear();
      L.AddFile(Other, true);
      EXPECT_EQ(L.ItemCount(), 41);
      L.RemoveAll();
      EXPECT_EQ(L.ItemCount(), 0);
      EXPECT_TRUE(L.Refusals.empty());
    }
  }
}

namespace {

// Answers every message box shown while it lives with OK, noting "caption | text" (line
// breaks as LF) of each.
class TMessageAnswers {
 public:
  std::vector<std::string> Messages;
  TMessageAnswers() {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* W = QApplication::activeModalWidget();
      const QLabel* Text = W && W->isVisible() ? W->findChild<QLabel*>("lb_text") : nullptr;
      if (!Text) return;
      std::string M = W->windowTitle().toStdString() + " | " + Text->text().toStdString();
      M.erase(std::remove(M.begin(), M.end(), '\r'), M.end());
      Messages.push_back(M);
      Click(W, "bt_ok");
    });
    FTimer.start();
  }

 private:
  QTimer FTimer;
};

// The widget whose command's window, once served while the list holds a few entries, runs
// Serve (the events a user brings meanwhile).
class TBusyView : public TFileListView {
 public:
  std::function<void()> Serve;
  bool Served = false;

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    return std::make_unique<TServedWindow>([this] {
      if (Served || ItemCount() < 3) return;
      Served = true;
      Serve();
    });
  }
};

// A key typed with the modifiers held, which are let go afterwards: the application takes
// the modifiers of the last key pressed as held (for the tests after this one too), so a
// key that is none is pressed without them on a widget of its own.
void TypeKey(QWidget& W, int Key, Qt::KeyboardModifiers Modifiers) {
  QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
  QApplication::sendEvent(&W, &Press);
  QWidget Aside;
  QKeyEvent LetGo(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
  QApplication::sendEvent(&Aside, &LetGo);
}

}  // namespace

// The widget while an import or Add Folder runs: the delete keys, every item of the popup
// menu that changes the list (the two status submenus too), the linked menu items and
// buttons, a click on the name column's header and a drop of rows at the end, each
// says once that the list is busy and does nothing; with the list's own commands behind the
// menu, the keys and the header, and with an owner's (which they must not reach). The
// command adds every name in its order and reports what the list holds.
TEST(FileListBusy, KeysMenuAndLinkedControlsOfTheWidgetSayTheListIsBusy) {
  const TRunningCommand C;
  const std::string Busy =
      "Note | A folder search or an import is still running in this list. Please wait until it has finished or "
      "cancel it.";
  for (const char* Command : {"import", "Add Folder"}) {
    for (const bool OwnerHooks : {false, true}) {
      SCOPED_TRACE(std::string(Command) + (OwnerHooks ? " with an owner's commands" : " with the list's commands"));
      TBusyView L;
      L.UseThreads = false;
      L.ShowFileSearchProgressDialog = true;
      L.SetShowStandardPopUpMenu(true);
      int Dialogs = 0, Hooks = 0;
      L.RunFilterOptionsDialog = [&](TFileListViewSender, TFileListViewFilterDialogData&) { return ++Dialogs, 1; };
      if (OwnerHooks) {
        TFileListViewCommandHooks& H = L.CommandHooks;
        for (auto* Hook : {&H.RemoveAll, &H.RemoveSelected, &H.RemoveNotSelected, &H.RemoveBinaryFiles,
                           &H.RemoveNonexistentFiles, &H.ShowFilterOptionsDialog})
          *Hook = [&] { ++Hooks; };
        H.RemoveFilesByStatus = [&](int32_t, bool) { ++Hooks; };
        H.AddFileNames = [&](const TStrArray&, bool) { ++Hooks; };
        H.ImportFileNames = [&](const TStrArray&, bool, bool) { ++Hooks; };
        H.AddFolderDefault = [&](const std::string&) { ++Hooks; };
        H.SortAscending = H.SortDescending = [&](TFileListViewColumnType, int32_t) { ++Hooks; };
      }
      QPushButton RemoveAllButton, FilterButton, AddFilesButton, SearchFolderButton;
      QAction RemoveAllItem, RemoveSelectedItem, RemoveNotSelectedItem, ImportItem, AddFilesItem, SearchFolderItem;
      L.SetButtonRemoveAll(&RemoveAllButton);
      L.SetButtonFilter(&FilterButton);
      L.SetButtonAddFiles(&AddFilesButton);
      L.SetButtonSearchFolder(&SearchFolderButton);
      L.SetMenuItemRemoveAll(&RemoveAllItem);
      L.SetMenuItemRemoveSelected(&RemoveSelectedItem);
      L.SetMenuItemRemoveNotSelected(&RemoveNotSelectedItem);
      L.SetMenuItemImport(&ImportItem);
      L.SetMenuItemAddFiles(&AddFilesItem);
      L.SetMenuItemSearchFolder(&SearchFolderItem);
      int Ways = 0;
      L.Serve = [&] {
        L.selectAll();
        for (const Qt::KeyboardModifiers M : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
          TypeKey(L, Qt::Key_Delete, M);
          ++Ways;
        }
        // Remove all, selected, not selected, with a status, with another status, binary,
        // nonexistent; Add Files, Search Folder, Import, Filter.
        for (QAction* A : L.PopupMenu()->actions()) {
          const int Tag = A->property("Tag").toInt();
          if (Tag == 6 || Tag == 7) {
            ASSERT_NE(A->menu(), nullptr);
            ASSERT_FALSE(A->menu()->actions().isEmpty());
            A->menu()->actions().front()->trigger();
            ++Ways;
          } else if ((Tag >= 3 && Tag <= 9) || Tag == 14 || Tag == 15 || Tag == 17 || Tag == 18) {
            A->trigger();
            ++Ways;
          }
        }
        for (QPushButton* B : {&RemoveAllButton, &FilterButton, &AddFilesButton, &SearchFolderButton}) {
          B->click();
          ++Ways;
        }
        for (QAction* A : {&RemoveAllItem, &RemoveSelectedItem, &RemoveNotSelectedItem, &ImportItem, &AddFilesItem,
                           &SearchFolderItem}) {
          A->trigger();
          ++Ways;
        }
        // The name column's header, sorting down.
        L.HeaderSortAscending = false;
        emit L.horizontalHeader()->sectionClicked(0);
        ++Ways;
        // A drop of the selected rows below the last.
        L.ListViewDragDrop(&L, 0, 1 << 20);
        ++Ways;
      };
      TMessageAnswers Answers;
      const int64_t Reported = C.Run(Command, L);
      ASSERT_TRUE(L.Served) << "the command's window was not served";
      EXPECT_EQ(Ways, 26);
      EXPECT_EQ(Answers.Messages.size(), size_t(Ways));
      EXPECT_EQ(std::count(Answers.Messages.begin(), Answers.Messages.end(), Busy), Ways) << "a message not the busy text";
      EXPECT_EQ(Hooks, 0) << "an owner's command ran";
      EXPECT_EQ(Dialogs, 0);
      EXPECT_FALSE(L.FilterOn);
      EXPECT_EQ(TRunningCommand::Entries(L), C.Undisturbed(Command)) << "the list holds other entries or another order";
      EXPECT_EQ(L.RowCount(), 40);
      EXPECT_EQ(Reported, 40);
      EXPECT_FALSE(L.HeaderSortAscending) << "a refused header click turned the next click's direction";
      // Afterwards the keys work again, without a word.
      L.selectAll();
      TypeKey(L, Qt::Key_Delete, Qt::ControlModifier);
      QApplication::processEvents();
      EXPECT_EQ(L.ItemCount(), OwnerHooks ? 40 : 0);
      EXPECT_EQ(Hooks, OwnerHooks ? 1 : 0);
      EXPECT_EQ(Answers.Messages.size(), size_t(Ways));
      EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier) << "a modifier is left held";
    }
  }
}
