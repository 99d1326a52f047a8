// The list's standard popup menu and its commands, the dialog round trips of adding files,
// searching a folder, importing and exporting lists, and the keyboard and mouse outside cell
// editing. Commands that other parts of the list carry out go through CommandHooks.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <array>

#include "FileListView.h"
#include "FileDialogFilters.h"
#include "SprResGlobal.h"
#include "PlatformFiles.h"
#include "PlatformOpen.h"
#include "ZelAttributeInfo.h"
#include "ZelControlHelpers.h"
#include "ZelDialogObjects.h"
#include "ZelDirSelectDialog.h"

namespace {

// An entry of the UI string table; the English text while the table is not filled.
std::string FileListViewUIText(int32_t Entry, const char* English) {
  // The table is not indexed while SprResStrings is empty. The conditional yields a temporary
  // string whose life the reference extends to the end of the function.
  const std::string& s = SprResStrings.empty() ? std::string() : SprResString(Entry);
  // An entry that is present but empty also falls back to the English text.
  return s.empty() ? std::string(English) : s;
}

// Command numbers of the menu items (their "Tag").
enum : int32_t {
  // StandardOrder repeats these numbers as plain digits, so changing one here means changing it
  // there too.
  cmdOpen = 1,
  cmdOpenContainingFolder = 2,
  cmdRemoveAll = 3,
  cmdRemoveSelected = 4,
  cmdRemoveNotSelected = 5,
  cmdRemoveWithStatus = 6,
  cmdRemoveWithOtherStatus = 7,
  cmdRemoveBinary = 8,
  cmdRemoveNonexistent = 9,
  cmdCopyFiles = 10,
  cmdCopyPaths = 11,
  cmdFileProperties = 12,
  cmdListProperties = 13,
  cmdAddFiles = 14,
  cmdSearchFolder = 15,
  cmdExportList = 16,
  cmdImportList = 17,
  cmdFilter = 18,
  cmdColumns = 19,
  cmdSeparator = 20,
  // The custom item at index i of PopUpCustomItems gets the number 100 + i, so 102 leads back to
  // index 2. Standard commands must therefore stay below 100.
  cmdCustomBase = 100
};

// The standard part of the menu from top to bottom, with 20 as a separator. The run 20, 14, 15,
// 20, for instance, sets adding files and searching a folder apart as a group. Separators may be
// listed freely, since PopupMenuPopup hides those that would stand first, last or next to another
// one.
constexpr std::array<int32_t, 24> StandardOrder = {1,  20, 14, 15, 20, 4,  5,  6,  7,  8,  9,  3,
                                                   20, 17, 16, 20, 10, 11, 2,  20, 12, 13, 18, 19};

// A null action or one without the property gives 0, which matches no command number. In the two
// status submenus 0 is a real value, because their tags are indexes into StatusTexts.
int32_t TagOf(const QAction* A) { return A ? A->property("Tag").toInt() : 0; }

// Calling an empty std::function throws, so a hook that is not set makes its command do nothing.
void Run(const std::function<void()>& F) {
  if (F) F();
}

TStrArray ToStrArray(const QStringList& L) {
  TStrArray r;
  for (const QString& s : L) r.push_back(s.toStdString());
  return r;
}

// Opens an entry that still exists: a folder with its associated program, a file as a
// document; a missing one is skipped.
void OpenEntry(const TFileListViewItem& It) {
  if (It.IsFolder) {
    if (FolderExists(It.FileName)) OpenWithAssociatedProgram(It.FileName);
  } else if (FileExistsRegular(It.FileName)) {
    OpenDocument(It.FileName);
  }
}

}  // namespace

// The callers pass captions and patterns separated by "|". The double semicolon is what
// QFileDialog::setNameFilter expects between two filters.
QString FileListViewDialogFilter(const std::string& Filter) { return QtNameFilters(Filter).join(";;"); }

// ---------------------------------------------------------------------------
// Menu
// ---------------------------------------------------------------------------

QMenu* TFileListView::PopupMenu() const { return FPopupMenu; }

// Looks the text up anew on each call, so after a change of Texts or PopUpCustomItems captions a
// call of UpdatePopupMenuCaptions is enough to refresh the menu. The static table holds text
// indexes and no strings, which is why it can outlive such a change. Its size is fixed at 19, so a
// new command needs both an entry and a larger size.
QString TFileListView::MenuCaption(int32_t Number) const {
  static const std::array<std::pair<int32_t, TFileListViewStrIndex>, 19> texts = {{
      {cmdOpen, flvStrOpen},
      {cmdOpenContainingFolder, flvStrOpenContainingFolder},
      {cmdRemoveAll, flvStrRemoveAllFiles},
      {cmdRemoveSelected, flvStrRemoveSelectedFiles},
      {cmdRemoveNotSelected, flvStrRemoveNotSelectedFiles},
      {cmdRemoveWithStatus, flvStrRemoveFilesWithThisStatus},
      {cmdRemoveWithOtherStatus, flvStrRemoveFilesWithOtherStatusThan},
      {cmdRemoveBinary, flvStrRemoveBinaryFiles},
      {cmdRemoveNonexistent, flvStrRemoveNonexistentFiles},
      {cmdCopyFiles, flvStrCopyFilesToClipboard},
      {cmdCopyPaths, flvStrCopyFilePathsToClipboard},
      {cmdFileProperties, flvStrFileProperties},
      {cmdListProperties, flvStrListProperties},
      {cmdAddFiles, flvStrAddFiles},
      {cmdSearchFolder, flvStrSearchFolder},
      {cmdExportList, flvStrExportFileList},
      {cmdImportList, flvStrImportFileList},
      {cmdFilter, flvStrFilter},
      {cmdColumns, flvStrColumns},
  }};
  if (Number == cmdSeparator) return "-";
  // Undoes the 100 + i numbering. An index past the end of PopUpCustomItems gives an empty caption
  // instead of an access out of range.
  if (Number >= cmdCustomBase) {
    const size_t i = size_t(Number - cmdCustomBase);
    return i < PopUpCustomItems.size() ? QString::fromStdString(PopUpCustomItems[i].Caption) : QString();
  }
  for (const auto& [no, idx] : texts)
    if (no == Number) {
      std::string s = Texts[idx];
      // The ellipsis is added here for the listed commands, so their entries in Texts are stored
      // without it.
      switch (Number) {
        case cmdOpen:
        case cmdFileProperties:
        case cmdListProperties:
        case cmdAddFiles:
        case cmdSearchFolder:
        case cmdExportList:
        case cmdImportList:
        case cmdFilter:
        case cmdColumns: s += "..."; break;
        default: break;
      }
      return QString::fromStdString(s);
    }
  return QString();
}

// Decides from the current list, the selection count and the option flags. PopupMenuPopup passes
// the number of selected rows and calls this whenever the menu is about to show, so nothing here
// is cached. A new command needs a case here, or it stays hidden.
bool TFileListView::MenuItemVisible(int32_t Number, int32_t SelCount) const {
  const int32_t items = ItemCount();
  const bool selected = SelCount > 0;
  const bool hasItems = items > 0;
  switch (Number) {
    case cmdOpen: return ShowPopUpMenuOpenFile && selected;
    case cmdOpenContainingFolder:
    case cmdCopyFiles:
    case cmdCopyPaths:
    case cmdFileProperties: return selected;
    case cmdRemoveAll:
    case cmdRemoveNonexistent:
    case cmdListProperties: return hasItems;
    case cmdRemoveSelected:
    // With 5 items, a selection of 3 shows both commands. With all 5 selected both vanish, because
    // removing the selected files would equal removing all and removing the others would do
    // nothing.
    case cmdRemoveNotSelected: return selected && SelCount != items;
    case cmdRemoveWithStatus:
    // The condition matches the one under which PopupMenuPopup collects the statuses for the
    // submenus.
    case cmdRemoveWithOtherStatus: return hasItems && IsColumnTypeVisible(flvColStatus);
    case cmdRemoveBinary: return ShowPopUpMenuRemoveBinaryFiles && HasBinaryFiles();
    case cmdAddFiles:
    case cmdSearchFolder:
    case cmdFilter: return ShowPopUpMenuFileAddingOptions;
    case cmdExportList: return AllowFileListExport && hasItems;
    case cmdImportList: return AllowFileListImport;
    case cmdColumns: return AllowColumnCustomization || AllowColumnSortAlgoSettings || AllowColumnAutoSortSettings;
    default: break;
  }
  if (Number >= cmdCustomBase && size_t(Number - cmdCustomBase) < PopUpCustomItems.size()) {
    const auto& c = PopUpCustomItems[size_t(Number - cmdCustomBase)];
    // NeedsSelection is tested first, so an item with both flags follows the selection. An item
    // with neither flag is always shown.
    if (c.NeedsSelection) return selected;
    if (c.NeedsItems) return hasItems;
    return true;
  }
  return false;
}

// Builds the whole menu afresh. Custom items are tagged with their index in PopUpCustomItems and
// submenu entries with their index in StatusTexts, so inserting or removing elements in either
// needs a rebuild; otherwise the tags point at the wrong elements.
void TFileListView::BuildPopupMenu() {
  // Deleting the old menu also destroys its actions, its submenus and their connections. On the
  // first build the pointer must be null.
  delete FPopupMenu;
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("PopupMenu");
  // Visibility is worked out each time the menu opens, so building it does not depend on the
  // list's contents.
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
  const auto addItem = [this](int32_t Number) {
    QAction* a = nullptr;
    if (Number == cmdSeparator) {
      a = FPopupMenu->addSeparator();
    } else if (Number == cmdRemoveWithStatus || Number == cmdRemoveWithOtherStatus) {
      // QMenu::addMenu does not take ownership of a menu passed to it, so the parent given here is
      // what frees the submenu. No click is connected to this action; the submenu's own entries
      // carry the command.
      a = FPopupMenu->addMenu(new QMenu(FPopupMenu));
    } else {
      a = FPopupMenu->addAction(QString());
      connect(a, &QAction::triggered, this, [this, a] { PopupMenuClick(a); });
    }
    a->setProperty("Tag", Number);
  };
  // Position 0 puts custom items above the standard ones and 1 below them; an item with another
  // value is not added. Positions 0, 1, 1 give item 100 at the top and, after the standard items,
  // one separator followed by 101 and 102.
  const auto addCustom = [&](int32_t Position) {
    bool first = true;
    for (size_t i = 0; i < PopUpCustomItems.size(); ++i) {
      if (PopUpCustomItems[i].Position != Position) continue;
      // The separator is added on meeting the first matching item, so no separator is created when
      // nothing goes below.
      if (Position == 1 && first) addItem(cmdSeparator);
      first = false;
      addItem(cmdCustomBase + int32_t(i));
    }
  };
  addCustom(0);
  for (int32_t no : StandardOrder) addItem(no);
  addCustom(1);
  UpdatePopupMenuCaptions();
  // The submenus are filled in a second pass over the finished menu. The tag tells which of the
  // two handlers their entries need.
  for (QAction* a : FPopupMenu->actions()) {
    const int32_t tag = TagOf(a);
    if ((tag != cmdRemoveWithStatus && tag != cmdRemoveWithOtherStatus) || !a->menu()) continue;
    for (size_t j = 0; j < StatusTexts.size(); ++j) {
      QAction* sub = a->menu()->addAction(QString());
      // The tag is the status number that the click handler hands to RemoveFilesByStatus.
      sub->setProperty("Tag", int32_t(j));
      if (tag == cmdRemoveWithStatus)
        connect(sub, &QAction::triggered, this, [this, sub] { StatusSubmenuClick(sub); });
      else
        connect(sub, &QAction::triggered, this, [this, sub] { OtherStatusSubmenuClick(sub); });
    }
  }
  // The call before the loop met submenus that were still empty and skipped them on the size test.
  // This one gives their entries their texts.
  UpdatePopupMenuCaptions();
}

void TFileListView::UpdatePopupMenuCaptions() {
  if (!FPopupMenu) return;
  for (QAction* a : FPopupMenu->actions()) {
    // A separator that is given a text can be drawn as a section heading, so it is left without
    // one.
    if (a->isSeparator()) continue;
    const int32_t tag = TagOf(a);
    a->setText(MenuCaption(tag));
    // Entries and StatusTexts are paired by position, so texts are set only when both counts
    // agree. After a change in the number of statuses the old captions stay until the menu is
    // rebuilt.
    if (QMenu* sub = a->menu(); sub && size_t(sub->actions().size()) == StatusTexts.size())
      for (qsizetype j = 0; j < sub->actions().size(); ++j)
        sub->actions()[j]->setText(QString::fromStdString(StatusTexts[size_t(j)]));
  }
}

// Runs on aboutToShow, before the menu is drawn, and sets the visibility of its actions in two
// passes: forwards for items and separators, then backwards for separators left at the end.
void TFileListView::PopupMenuPopup() {
  if (!FPopupMenu) return;
  const int32_t selCount = int32_t(ViewSelectedRows().size());
  const bool statusShown = IsColumnTypeVisible(flvColStatus);
  // Marks the statuses that occur in the list. The range test keeps a status outside 0 to
  // flvStatusTextCount - 1 from writing past the array.
  std::array<bool, flvStatusTextCount> present{};
  if (ItemCount() > 0 && statusShown)
    for (const auto& it : FileItems)
      if (it.Status >= 0 && it.Status < flvStatusTextCount) present[size_t(it.Status)] = true;
  FPopupMenu->setLayoutDirection(layoutDirection());
  const QList<QAction*> actions = FPopupMenu->actions();
  // True once a visible item has followed the last shown separator. It starts as false, so a
  // separator at the top is hidden, and of two separators with only hidden items between them the
  // second is hidden.
  bool itemSinceSeparator = false;
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      a->setVisible(itemSinceSeparator);
      if (itemSinceSeparator) itemSinceSeparator = false;
      continue;
    }
    const int32_t tag = TagOf(a);
    const bool visible = MenuItemVisible(tag, selCount);
    a->setVisible(visible);
    if (visible) itemSinceSeparator = true;
    if ((tag == cmdRemoveWithStatus || tag == cmdRemoveWithOtherStatus) && a->menu() && visible &&
        size_t(a->menu()->actions().size()) == StatusTexts.size()) {
      const QList<QAction*> subs = a->menu()->actions();
      // Offers just the statuses that some item has. The comparison comes first because
      // StatusTexts may be longer than the array.
      for (qsizetype j = 0; j < subs.size(); ++j) subs[j]->setVisible(j < flvStatusTextCount && present[size_t(j)]);
    }
  }
  // No separator after the last shown item.
  for (qsizetype i = actions.size() - 1; i >= 0; --i) {
    // Hidden items are passed over and separators hidden until a visible item ends the walk. For
    // item, separator, hidden item, the forward pass shows the separator because an item precedes
    // it, and this pass takes it away again.
    if (!actions[i]->isSeparator()) {
      if (actions[i]->isVisible()) break;
      continue;
    }
    actions[i]->setVisible(false);
  }
}

void TFileListView::ListBusy() { ShowMessageForm(Texts[flvStrNote], Texts[flvStrListBusy], Texts[flvStrOK]); }

// Handles clicks on the items outside the status submenus. A value still being edited is committed
// first, so the command works on the list with that value in it.
void TFileListView::PopupMenuClick(QAction* Sender) {
  if (!Sender) return;
  CommitCellEdit();
  const int32_t no = TagOf(Sender);
  switch (no) {
    // These commands are stopped here, before their hook is reached. The two status commands are
    // missing because their submenu handlers make the same check.
    case cmdRemoveAll:
    case cmdRemoveSelected:
    case cmdRemoveNotSelected:
    case cmdRemoveBinary:
    case cmdRemoveNonexistent:
    case cmdFilter:
      // (Adding files, searching a folder and importing a list refuse in their dialogs.)
      if (CommandRefused()) return;
      break;
    default: break;
  }
  switch (no) {
    case cmdOpen: Run(CommandHooks.OpenSelectedFiles); return;
    case cmdOpenContainingFolder: Run(CommandHooks.OpenContainingFolders); return;
    case cmdRemoveAll: Run(CommandHooks.RemoveAll); return;
    case cmdRemoveSelected: Run(CommandHooks.RemoveSelected); return;
    case cmdRemoveNotSelected: Run(CommandHooks.RemoveNotSelected); return;
    case cmdRemoveBinary: Run(CommandHooks.RemoveBinaryFiles); return;
    case cmdRemoveNonexistent: Run(CommandHooks.RemoveNonexistentFiles); return;
    case cmdCopyFiles: Run(CommandHooks.CopySelectedFilesToClipboard); return;
    case cmdCopyPaths: Run(CommandHooks.CopySelectedFilePathsToClipboard); return;
    case cmdFileProperties: Run(CommandHooks.ShowSelectedFileProperties); return;
    case cmdListProperties: Run(CommandHooks.ShowListProperties); return;
    case cmdAddFiles: AddFilesDialog(); return;
    case cmdSearchFolder: SearchFolderDialog(); return;
    case cmdExportList: ExportFileListDialog(); return;
    case cmdImportList: ImportFileListDialog(); return;
    case cmdFilter: Run(CommandHooks.ShowFilterOptionsDialog); return;
    case cmdColumns: ShowColumnsDialog(); return;
    default: break;
  }
  // What matched no case above is a custom item, and without a handler there is nothing to do.
  if (no < cmdCustomBase || !OnPopUpClick) return;
  const size_t i = size_t(no - cmdCustomBase);
  // The tag dates from the building of the menu, so the index is checked against the present size.
  if (i >= PopUpCustomItems.size()) return;
  const int32_t id = PopUpCustomItems[i].ItemID;
  std::string fileName;
  int32_t itemID = 0, index = -1, row = -1;
  // The handler is called even when nothing is selected. It then gets -1 for row and index, 0 for
  // the item's ID and an empty name, and must test for that.
  if (GetSelectedItemInfo(fileName, itemID, index, row))
    OnPopUpClick(this, id, row, index, itemID, fileName);
  else
    OnPopUpClick(this, id, -1, -1, 0, "");
}

void TFileListView::StatusSubmenuClick(QAction* Sender) {
  // CommandRefused comes last, so it is not asked when the hook is missing.
  if (!Sender || !CommandHooks.RemoveFilesByStatus || CommandRefused()) return;
  CommitCellEdit();
  // The second argument separates the two submenus: an entry tagged 6 passes 6 and true here,
  // while OtherStatusSubmenuClick passes 6 and false.
  CommandHooks.RemoveFilesByStatus(TagOf(Sender), true);
}

void TFileListView::OtherStatusSubmenuClick(QAction* Sender) {
  if (!Sender || !CommandHooks.RemoveFilesByStatus || CommandRefused()) return;
  CommitCellEdit();
  CommandHooks.RemoveFilesByStatus(TagOf(Sender), false);
}

// ---------------------------------------------------------------------------
// Setters that act at once
// ---------------------------------------------------------------------------

void TFileListView::SetShowStandardPopUpMenu(bool Value) {
  // Setting the same value again does not rebuild the menu.
  if (Value == ShowStandardPopUpMenu) return;
  ShowStandardPopUpMenu = Value;
  if (Value) {
    BuildPopupMenu();
  } else {
    delete FPopupMenu;
    // The other methods take a null pointer as "no menu", so it must not keep the deleted address.
    FPopupMenu = nullptr;
  }
}

void TFileListView::SetShowFileIcons(bool Value) {
  ShowFileIcons = Value;  // the model shows the icon list's images only while set
  ViewRepaint();
}

void TFileListView::SetCheckboxes(bool Value) {
  if (Value == Checkboxes) return;
  Checkboxes = Value;
  // The images are dropped in both cases and filled again only when checkboxes are on. The items'
  // Checked values stay as they are.
  FStateImages.clear();
  if (Value) FillCheckBoxImageList(FStateImages);
  ViewRepaint();
}

// ---------------------------------------------------------------------------
// Dialog commands
// ---------------------------------------------------------------------------

void TFileListView::AddFilesDialog() {
  // Refusing comes before the dialog, so the user does not choose files in vain.
  if (CommandRefused()) return;
  QFileDialog dlg(this);
  dlg.setViewMode(QFileDialog::Detail);
  dlg.setDirectory(LastFolder.empty() ? QDir::currentPath() : QString::fromStdString(LastFolder));
  dlg.setWindowTitle(QString::fromStdString(Texts[flvStrAddFilesDialog]));
  std::string filter;
  FileExtensionFilter().GetOpenDialogFilter(filter);
  SetUpOpenDialog(dlg, filter, true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  // Remembered only after the dialog is accepted. SearchFolderDialog starts from the same field,
  // so the two dialogs share the last folder.
  LastFolder = dlg.directory().absolutePath().toStdString();
  if (!CommandHooks.AddFileNames) return;
  // Without this reset, an out-of-memory result left by an earlier search could be reported for
  // this command.
  LastFolderSearchReport = TFileListViewSearchReport();
  CommandHooks.AddFileNames(ToStrArray(dlg.selectedFiles()), true);
  // Files that did not all fit in the memory the command may take: what fits is kept,
  // sorted and shown, and the command says so with the number it added.
  if (LastFolderSearchReport.OutOfMemory) ShowOutOfMemory(flvStrAddOutOfMemory, LastFolderSearchReport.EntriesAdded);
}

void TFileListView::AddBatchFilesAndFolders(const TStrArray& Files, const TStrArray& Folders,
                                            const TKeyValueArrayObj& KeyValues) {
  if (CommandRefused()) return;
  // The qualified name calls the core's version; without it the method would call itself.
  TFileListViewCore::AddBatchFilesAndFolders(Files, Folders, KeyValues);
  if (LastFolderSearchReport.OutOfMemory) ShowOutOfMemory(flvStrAddOutOfMemory, LastFolderSearchReport.EntriesAdded);
}

void TFileListView::ShowOutOfMemory(TFileListViewStrIndex Text, int64_t Added) {
  ShowMessageForm(Texts[flvStrError],
                  Texts[flvStrNotAllFilesAdded] + "\r\n\r\n" + ReplaceAll(Texts[Text], "<X>", std::to_string(Added)),
                  Texts[flvStrOK]);
}

void TFileListView::SearchFolderDialog() {
  if (CommandRefused()) return;
  TDirSelectDialog dlg(true);
  GetFilterDialogSettings(dlg);
  dlg.StrFilter = Texts[flvStrFilter];
  dlg.InitialDir = LastFolder;
  dlg.MultiSelect = true;
  dlg.BiDiMode = layoutDirection();
  dlg.NumberOfFilters = CommandHooks.CountActiveFilters ? CommandHooks.CountActiveFilters() : 0;
  dlg.StrCaption = AddFiles && !AddFolders ? Texts[flvStrAddFilesFromFolder] : Texts[flvStrSearchFolder];
  // Cancelling leaves the last folder, the search options and the filters untouched, since they
  // are copied back below this point.
  if (!dlg.Execute() || dlg.SelectedDir.empty()) return;
  LastFolder = dlg.SelectedDir;
  SearchSubDirectories = dlg.SearchSubDirs;
  AddHiddenFiles = dlg.AddHiddenFiles;
  AddOnlyTextFiles = dlg.AddOnlyTextFiles;
  AddOnlyBinaryFiles = dlg.AddOnlyBinaryFiles;
  FileNameFilter().SetFilter(dlg.FilterNameStr, dlg.FilterNameIsRegEx, dlg.FilterNameMatchCase,
                             dlg.FilterNameMatchAll);
  FileExtensionFilter().SetCurrentExtensions(dlg.FilterExtensionCurrent);
  // The file type is taken over only while that filter is shown; otherwise the current setting
  // remains.
  if (ShowFilterFileType) FileExtensionFilter().SetFilterFileType(dlg.FilterFileType);
  // Called after all filter fields are stored, so the hook sees them in their final state.
  Run(CommandHooks.DoFilterChange);
  // The options and filters chosen in the dialog are kept even when the folder turns out not to
  // exist.
  if (!FolderExists(dlg.SelectedDir)) {
    ShowMessageForm(Texts[flvStrError], Texts[flvStrDirectoryNotFound], Texts[flvStrOK]);
    return;
  }
  CommitCellEdit();
  {
    // The batch ends however its folders' searches are left.
    struct TEndBatch {
      // Refers to the hook itself, which must outlive this block; the destructor also runs when an
      // exception leaves the loop.
      const std::function<void()>& End;
      ~TEndBatch() { Run(End); }
    };
    Run(CommandHooks.BeginFolderBatch);
    // Created after BeginFolderBatch has returned, so a begin that throws is not followed by an
    // end.
    const TEndBatch end{CommandHooks.EndFolderBatch};
    if (CommandHooks.AddFolderDefault)
      for (const std::string& d : dlg.SelectedDirs()) CommandHooks.AddFolderDefault(d);
  }
  // A search stopped because its entries took the memory it may take says so, with the
  // number of entries it added (what fits is kept, sorted and shown).
  if (LastFolderSearchReport.OutOfMemory)
    ShowOutOfMemory(flvStrSearchOutOfMemory, LastFolderSearchReport.EntriesAdded);
}

void TFileListView::ImportFileListDialog() {
  if (CommandRefused()) return;
  QFileDialog dlg(this);
  dlg.setViewMode(QFileDialog::Detail);
  dlg.setWindowTitle(QString::fromStdString(Texts[flvStrImportFileList]));
  // Pairs of caption and pattern separated by "|"; within a pattern, semicolons separate the
  // extensions.
  const std::string filter = Texts[flvStrFileLists] + "|*." + FileListExportExt + "|" + Texts[flvStrTextFiles] +
                             "|*.txt|" + Texts[flvStrTables] + "|*.xlsx;*.ods;*.csv;*.tsv;*.htm;*.html;*.dif|" +
                             Texts[flvStrAllFiles] + "|*.*";
  SetUpOpenDialog(dlg, filter, true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const TStrArray files = ToStrArray(dlg.selectedFiles());
  // front() is valid because an empty selection has already returned.
  if (!FileExistsRegular(files.front())) return;
  CommitCellEdit();
  if (!CommandHooks.ImportFileNames) return;
  CommandHooks.ImportFileNames(files, false, true);
  // A partial import says so: names whose files were not found, names no file can have,
  // lists nested too deep, lists that could not be read (with the reason), lists that name
  // no file at all, and an import stopped because its entries took the memory it may take
  // (with the number of entries it added).
  const TFileListViewImportReport& r = LastImportReport;
  // A cancelled import stays silent even if it left names or lists out, and so does one with
  // nothing to report.
  if (r.Canceled || (r.NamesMissing == 0 && r.NamesInvalid == 0 && r.ListsSkipped == 0 && r.ListsFailed.empty() &&
                     r.ListsWithoutNames.empty() && !r.OutOfMemory))
    return;
  // Uses the list's own status text where the table reaches that far: index 6 needs at least 7
  // entries, else the English words are used.
  auto status = [&](size_t Index, const char* English) {
    return StatusTexts.size() > Index ? StatusTexts[Index] : std::string(English);
  };
  std::string text = Texts[flvStrNotAllFilesAdded];
  if (r.OutOfMemory) {
    text += "\r\n\r\n" + ReplaceAll(Texts[flvStrImportOutOfMemory], "<X>", std::to_string(r.EntriesAdded));
  }
  // Three missing names add a paragraph such as "Error - File not found: 3".
  if (r.NamesMissing > 0) text += "\r\n\r\n" + status(6, "Error - File not found") + ": " + std::to_string(r.NamesMissing);
  if (r.NamesInvalid > 0)
    text += "\r\n\r\n" + status(7, "Error - Invalid Filename") + ": " + std::to_string(r.NamesInvalid);
  if (r.ListsSkipped > 0) text += "\r\n\r\n" + Texts[flvStrFileLists] + ": " + std::to_string(r.ListsSkipped);
  for (const TFileListViewImportFailure& f : r.ListsFailed)
    text += "\r\n\r\n" + status(9, "Error - Loading Failed") + ": " + f.FileName + "\r\n" + f.Reason;
  for (const std::string& f : r.ListsWithoutNames)
    text += "\r\n\r\n" + FileListViewUIText(166, "No Files where found.") + "\r\n" + f;
  // A list that could not be loaded or a lack of memory makes the message an error. Missing or
  // invalid names, skipped lists and lists without names are reported as a note.
  ShowMessageForm(r.ListsFailed.empty() && !r.OutOfMemory ? Texts[flvStrNote] : Texts[flvStrError], text,
                  Texts[flvStrOK]);
}

void TFileListView::ExportFileListDialog() {
  QFileDialog dlg(this);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setWindowTitle(QString::fromStdString(Texts[flvStrExportFileList]));
  dlg.selectFile(QString::fromStdString(Texts[flvStrFileList]));
  const std::string filter =
      Texts[flvStrFileList] + "|*." + FileListExportExt + "|" + Texts[flvStrTextFile] + "|*.txt";
  dlg.setNameFilter(FileListViewDialogFilter(filter));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const std::string name = dlg.selectedFiles().front().toStdString();
  if (name.empty() || !CommandHooks.SaveFileList) return;
  // A false result means that the list was not saved. The names left out are looked at only after
  // a successful save.
  if (!CommandHooks.SaveFileList(name)) {
    ShowMessageForm(Texts[flvStrError], FileListViewUIText(163, "File could not be created.") + "\r\n\r\n" + name,
                    Texts[flvStrOK]);
    return;
  }
  // Names that a line of the list cannot hold (a line break in the name) are not lost silently.
  if (LastExportNamesNotWritten.empty()) return;
  // The heading gives the full count, even though the lines below stop at ten.
  std::string text = FileListViewUIText(157, "Invalid Filename") + ": " + std::to_string(LastExportNamesNotWritten.size());
  size_t shown = 0;
  for (const std::string& n : LastExportNamesNotWritten) {
    // Twelve names give ten lines and then "..."; exactly ten names give no dots.
    if (++shown > 10) {
      text += "\r\n...";
      break;
    }
    std::string line = n;
    // Line breaks inside a name are written as visible \r and \n, so that one name takes one line
    // of the message.
    line = ReplaceAll(ReplaceAll(line, "\r", "\\r"), "\n", "\\n");
    text += "\r\n" + line;
  }
  ShowMessageForm(Texts[flvStrNote], text, Texts[flvStrOK]);
}

// ---------------------------------------------------------------------------
// Keyboard and mouse
// ---------------------------------------------------------------------------

void TFileListView::keyPressEvent(QKeyEvent* AEvent) {
  // The keypad flag is removed so that keys on the number pad match the exact comparisons below.
  const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
  if (AEvent->key() == Qt::Key_A && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
    selectAll();
  } else if (AEvent->key() == Qt::Key_Delete && AllowDelKey) {
    // The flags mean Shift alone and Ctrl alone; with both keys held, both are false.
    DeleteKeyPressed(mods == Qt::ShiftModifier, mods == Qt::ControlModifier);
  }
  // The base class gets the key in every case, which keeps its own navigation working.
  QTableView::keyPressEvent(AEvent);
}

void TFileListView::mousePressEvent(QMouseEvent* AEvent) {
  // A click on the list ends editing (the editor's exit took its value before).
  EndCellEdit();
  // The base class goes first, so selection and current cell are already updated when OnCheckItem
  // is called.
  QTableView::mousePressEvent(AEvent);
  const QPoint p = AEvent->position().toPoint();
  // The leftmost 18 pixels act as the checkbox: x = 17 toggles it, x = 18 does not.
  if (!Checkboxes || p.x() >= 18) return;
  const int32_t row = rowAt(p.y());
  // The row on screen is translated into an index of FileItems. A click below the last row gives
  // row -1, and a negative index ends the handling.
  const int32_t idx = RowToItemIndex(row);
  if (idx < 0) return;
  TFileListViewItem& it = FileItems[size_t(idx)];
  // Toggled before the event, so the handler receives the new state.
  it.Checked = !it.Checked;
  if (OnCheckItem) OnCheckItem(this, row, it.Checked, idx, it.ID, it.FileName);
  ViewRepaint();
}

void TFileListView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  EndCellEdit();
  const QPoint p = AEvent->position().toPoint();
  TFileListViewCellInfo cell;
  CellInfoAt(p.x(), p.y(), cell);
  // A cell that can be edited takes the double click for editing, and the file is then not opened.
  const bool editing = cell.EditType != flvEditNone && cell.Row >= 0;
  if (editing) StartCellEdit(cell);
  std::string fileName;
  int32_t id = 0, index = -1, row = -1;
  const bool selected = GetSelectedItemInfo(fileName, id, index, row);
  // index may be used only when selected is true; without a selection it can still be -1.
  if (!editing && OpenFileOnDoubleClick && selected) OpenEntry(FileItems[size_t(index)]);
  // The event is raised for a selected item whether the click started an edit, opened the file or
  // did neither.
  if (selected && OnDblClickItem) OnDblClickItem(this, row, index, id, fileName);
  QTableView::mouseDoubleClickEvent(AEvent);
}

void TFileListView::contextMenuEvent(QContextMenuEvent* AEvent) {
  if (!FPopupMenu || !ShowStandardPopUpMenu) {
    // An ignored event goes on to the parent widget, which may show a menu of its own.
    AEvent->ignore();
    return;
  }
  // popup() returns without waiting for a choice. It emits aboutToShow, through which
  // PopupMenuPopup sets the visible items first.
  FPopupMenu->popup(AEvent->globalPos());
  AEvent->accept();
}
