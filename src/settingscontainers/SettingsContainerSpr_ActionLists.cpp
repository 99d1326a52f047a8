// The behaviour of the settings container's action-list items: the buttons, the new-action
// item of the popup, clipboard and change tracking, loading a chosen list, the windows.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "SettingsContainerActionListDialogsSpr.h"
#include "SettingsContainerSpr.h"
#include "ZelActionListObjetcs.h"
#include "base/ZelTextFiles.h"
#include "controls/AdvancedMemo.h"
#include "controls/IDComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/RawPanel.h"
#include "controls/VirtualListView.h"
#include "framework/QNLProgObj.h"
#include "framework/ZelDialogObjects.h"
#include "lang/SprResGlobal.h"

namespace fs = std::filesystem;

namespace {

// Runs the user's work on action lists: it opens editors and new-action dialogs, deletes lists,
// tracks edits and loads a chosen list into the row or memo view. Handlers find their item through
// the "Tag" property of the sender or its row, and ValidActionListItem turns it into an index in
// ActionLists. Edits gather in PendingText with Modified set, and DoActionListChosen has them
// saved before it switches to another list. FUpdating mutes the two change handlers while that
// method fills a view. Open windows sit in slot vectors and hand their slot back when they
// unregister.
int32_t TagOf(const QObject* AObject) { return AObject ? AObject->property("Tag").toInt() : -1; }

}  // namespace

// Gives the index in ActionLists, or -1 for a bad index, another kind of item or a broken link.
// ValidItem is asked first because Items is indexed right after it.
int32_t TSettingsContainerSpr::ValidActionListItem(int32_t AItemIndex) const {
  if (!ValidItem(AItemIndex) || Items[AItemIndex].Kind != sccActionList) return -1;
  const int32_t wi = Items[AItemIndex].LinkIndex;
  return ValidActionList(wi) ? wi : -1;
}

// Folder and ID are resolved with weakly_canonical, which follows links, folds ".." and accepts a
// file that does not exist yet, and are then compared part by part. With folder /l, the ID ../x
// becomes /x and fails at the second part, while sub/a becomes /l/sub/a and passes. Comparing
// parts instead of characters keeps /lists2 from matching /lists.
std::string TSettingsContainerSpr::ActionListFilePath(int32_t AWrapper, const std::string& AListID) const {
  // An absolute ID is refused up front, since the / operator of fs::path would drop the folder and
  // keep just the ID.
  if (!ValidActionList(AWrapper) || AListID.empty() || AListID.front() == '/') return {};
  const std::string folder = ActionListFolder(AWrapper);
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return {};
  const fs::path full = fs::weakly_canonical(fs::path(folder) / AListID, ec);
  if (ec) return {};
  // Inside the folder: the folder's parts followed by at least one more.
  auto b = base.begin(), f = full.begin();
  for (; b != base.end(); ++b, ++f) {
    if (b->empty()) continue;  // the trailing empty part of "dir/"
    if (f == full.end() || *b != *f) return {};
  }
  if (f == full.end()) return {};
  return folder + AListID;
}

// The button's Tag is the command (1 new action, 2 new list, 3 edit, 4 delete) and its parent
// row's Tag is the item, as BuildActionListItem sets them.
void TSettingsContainerSpr::ActionListButtonClick(QObject* Sender) {
  auto* button = dynamic_cast<TPaddingButton*>(Sender);
  if (!button) return;
  auto* row = dynamic_cast<TRawPanel*>(button->parentWidget());
  if (!row) return;
  const int32_t command = TagOf(button);
  const int32_t i = TagOf(row);
  const int32_t wi = ValidActionListItem(i);
  if (wi < 0) return;
  const auto& w = ActionLists[wi];
  const int32_t groupFilter = w.EditorTag;
  // Pending edits are saved before content is taken below, because the editor is given the stored
  // text or file, not the view.
  if (command == 3 && w.Modified) SaveActionList(wi);
  const std::string content = w.StorageKind == scActionListInSettings ? w.KeptText
                              : w.StorageKind == scActionListInFile   ? w.FileName
                                                                      : std::string();
  switch (command) {
    case 1: OpenNewActionDialog(i, groupFilter); break;
    case 2: OpenEditorWindow(i, w.Folder, w.Extension, 1, std::string(), groupFilter, FLastDialogMode); break;
    case 3:
      // A list not (yet) confirmed inside the list folder is not opened for editing.
      if (w.StorageKind == scActionListInSettings || w.StorageKind == scActionListInFile)
        OpenEditorWindow(i, w.Folder, w.Extension, w.StorageKind, content, groupFilter, FLastDialogMode);
      break;
    case 4: DeleteActionList(i, wi); break;
    default: break;
  }
}

// The kept list cannot disappear, so its text is emptied and the change reported; a file list is
// unlinked and its entry taken out of the chooser. Another storage kind leaves without asking.
void TSettingsContainerSpr::DeleteActionList(int32_t AItemIndex, int32_t AWrapper) {
  auto& w = ActionLists[AWrapper];
  auto ask = [](const std::string& AName) {
    return AskYesNo(SprResString(2), ReplaceAll(SprResString(743), "<X>", AName), SprResString(198), SprResString(205));
  };
  if (w.StorageKind == scActionListInSettings) {
    if (!ask("Default")) return;
    w.KeptText.clear();
    EditorActionListChange(this, AItemIndex, false);
    ShowProgObjMessage(SprResString(1), SprResString(187), false);
    return;
  }
  if (w.StorageKind != scActionListInFile) return;
  const std::string shown = ReplaceAll(w.ListID, "." + w.Extension, "");
  if (!ask(shown)) return;
  const std::string fileName = w.FileName;
  const std::string listID = w.ListID;
  auto fail = [&](int32_t AReason) {
    ShowProgObjMessage(SprResString(8), SprResString(180) + "\n\n" + fileName + "\n\n" + SprResString(AReason), true);
  };
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link still counts as present and unlink
  // removes the link, not its target. If the file is already gone, the stale chooser entry is
  // dropped.
  if (fileName.empty() || !fs::exists(fs::symlink_status(fileName, ec))) {
    if (w.Chooser) w.Chooser->DeleteItemByID(listID, scActionListInFile);
    fail(165);
    return;
  }
  // The entry stays in the chooser when unlink fails, so the list can still be selected.
  if (::unlink(fileName.c_str()) != 0) {
    fail(182);
    return;
  }
  if (w.Chooser) w.Chooser->DeleteItemByID(listID, scActionListInFile);
  ShowProgObjMessage(SprResString(1), SprResString(187), false);
}

// Serves the popup entry with Tag 1, which EnsureActionListPopup leaves unconnected; the other
// tags go to ActionListCommand. The item comes from the popup, not from the sender.
void TSettingsContainerSpr::NewActionMenuClick(QObject* Sender) {
  auto* action = dynamic_cast<QAction*>(Sender);
  QMenu* popup = ActionListPopup();
  if (!action || !popup || !popup->actions().contains(action)) return;
  const int32_t i = ActionListPopupItem();
  const int32_t wi = ValidActionListItem(i);
  if (wi < 0 || TagOf(action) != 1) return;
  OpenNewActionDialog(i, ActionLists[wi].EditorTag);
}

void TSettingsContainerSpr::ActionListCopy(QObject* Sender) {
  auto* view = dynamic_cast<TVirtualListView*>(Sender);
  if (!view) return;
  std::string text;
  ActionListViewToText(*view, ActionTypeModel, true, text);
  if (TrimStr(text).empty()) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TSettingsContainerSpr::ActionListPaste(QObject* Sender) {
  auto* view = dynamic_cast<TVirtualListView*>(Sender);
  if (!view || !ActionTypeModel) return;
  const int32_t wi = ValidActionListItem(TagOf(view));
  if (wi < 0) return;
  const int32_t before = view->ItemCount();
  ActionListTextToListView(*view, *ActionTypeModel, QGuiApplication::clipboard()->text().toStdString(), false);
  // An unchanged row count means the clipboard added no rows, so the list is not marked as
  // modified.
  if (view->ItemCount() == before) return;
  auto& w = ActionLists[wi];
  // The pasted rows are what gets stored, like any other edit.
  ActionListViewToText(*view, ActionTypeModel, false, w.PendingText);
  w.Modified = true;
}

// Rewrites PendingText from the view instead of recording the single edit, then reports the item
// as changed. The FUpdating test keeps rows loaded by DoActionListChosen from being taken for user
// edits.
void TSettingsContainerSpr::ActionListViewChange(QObject* Sender) {
  auto* view = dynamic_cast<TVirtualListView*>(Sender);
  if (FUpdating || !view) return;
  const int32_t i = TagOf(view);
  const int32_t wi = ValidActionListItem(i);
  if (wi < 0) return;
  auto& w = ActionLists[wi];
  ActionListViewToText(*view, ActionTypeModel, false, w.PendingText);
  w.Modified = true;
  if (OnCustomTabValueChange) OnCustomTabValueChange(this, i, std::string(), 0, 0.0);
}

// The memo counterpart of ActionListViewChange; the text is kept as typed, without passing through
// rows.
void TSettingsContainerSpr::ActionListMemoChange(QObject* Sender) {
  auto* memo = dynamic_cast<TAdvancedMemo*>(Sender);
  if (FUpdating || !memo) return;
  const int32_t i = TagOf(memo);
  const int32_t wi = ValidActionListItem(i);
  if (wi < 0) return;
  auto& w = ActionLists[wi];
  w.PendingText = memo->Text();
  w.Modified = true;
  if (OnCustomTabValueChange) OnCustomTabValueChange(this, i, std::string(), 0, 0.0);
}

// The source is picked by ACode and the target by ViewMode. ActionListCommand switches ViewMode
// before it sends 6 or 7, so 6 carries memo text into the rows and 7 carries rows into the memo.
// These two leave ListID, StorageKind and Modified alone, since the same list is merely shown
// another way.
bool TSettingsContainerSpr::DoActionListChosen(int32_t AItemIndex, int32_t ACode, const std::string& AListID) {
  const int32_t wi = ValidActionListItem(AItemIndex);
  if (wi < 0) return false;
  if (ACode != scActionListInSettings && ACode != scActionListInFile && ACode != 6 && ACode != 7) return false;
  std::string path;
  if (ACode == scActionListInFile) {
    path = ActionListFilePath(wi, AListID);
    // A list ID that leads out of the list folder is refused: nothing is read or stored.
    if (path.empty()) return false;
  }
  auto& w = ActionLists[wi];
  // A save is needed when the list or its kind changes. With edits in "default" of kind 2,
  // choosing a.txt of kind 3 saves first; choosing "default" again skips the save and loads the
  // stored text over the edits.
  if (w.Modified && (ACode == scActionListInSettings || ACode == scActionListInFile) &&
      (AListID != w.ListID || ACode != w.StorageKind)) {
    // Edits that could not be stored stay in the view rather than being replaced.
    if (!SaveActionList(wi)) return false;
  }
  std::string content;
  switch (ACode) {
    case scActionListInSettings: content = w.KeptText; break;
    case scActionListInFile: content = ReadTextFile(path); break;
    case 6:
      if (w.Memo) content = w.Memo->Text();
      break;
    default:
      if (w.ListView) ActionListViewToText(*w.ListView, ActionTypeModel, false, content);
      break;
  }
  // Raised around the filling so that the change handlers ignore it; both ways out below lower it
  // again, or later edits would go unrecorded.
  FUpdating = true;
  if (w.ViewMode == 0) {
    if (w.ListView && ActionTypeModel) ActionListTextToListView(*w.ListView, *ActionTypeModel, content, true);
  } else if (w.ViewMode == 1) {
    if (w.Memo) w.Memo->SetText(content);
  } else {
    FUpdating = false;
    return false;
  }
  if (ACode == scActionListInSettings || ACode == scActionListInFile) {
    w.ListID = AListID;
    w.StorageKind = ACode;
    w.FileName = path;
    w.Modified = false;
  }
  FUpdating = false;
  return true;
}

// The slot is the vector's size before the append, and it stays valid because entries are nulled,
// not erased. With dialogs in slots 0 to 2, closing 1 leaves a gap and the next dialog gets slot
// 3.
int32_t TSettingsContainerSpr::OpenNewActionDialog(int32_t AItemIndex, int32_t AGroupFilter) {
  const int32_t slot = static_cast<int32_t>(FNewActionDialogs.size());
  auto* d = new TSettingsContainerActionListNewActionDialogSpr(nullptr);
  FNewActionDialogs.emplace_back(d);
  d->OnUnregister = [this](QObject* Sender, int32_t ASlot) { NewActionDialogUnregister(Sender, ASlot); };
  d->SetOwnerContainer(this, [this](int32_t i) { return GetActionListEditControl(i); });
  d->Execute(slot, AItemIndex, ActionTypeModel, AGroupFilter, FLanguage);
  return slot;
}

// Erasing the entry would shift the slots that other open dialogs hold, so it is nulled. Once no
// dialog is left the vector is cleared and numbering restarts at 0.
void TSettingsContainerSpr::NewActionDialogUnregister(QObject* Sender, int32_t ASlot) {
  if (!dynamic_cast<TSettingsContainerActionListNewActionDialogSpr*>(Sender)) return;
  if (ASlot < 0 || ASlot >= static_cast<int32_t>(FNewActionDialogs.size())) return;
  FNewActionDialogs[ASlot] = nullptr;
  if (std::all_of(FNewActionDialogs.begin(), FNewActionDialogs.end(), [](const auto& p) { return p.isNull(); }))
    FNewActionDialogs.clear();
}

// A new name goes through the chooser as if the user had picked another entry; a change of content
// alone is reported through OnCustomTabValueChange.
void TSettingsContainerSpr::EditorActionListChange(QObject*, int32_t AItemIndex, bool ANameChanged) {
  if (!ValidItem(AItemIndex)) return;
  if (ANameChanged) {
    if (auto* box = dynamic_cast<TIDComboBox*>(Items[AItemIndex].Control)) ControlValueChanged(box);
  } else if (OnCustomTabValueChange) {
    OnCustomTabValueChange(this, AItemIndex, std::string(), 0, 0.0);
  }
}

void TSettingsContainerSpr::EditorDefaultActionListChange(QObject*, int32_t AItemIndex, const std::string& AText) {
  const int32_t wi = ValidActionListItem(AItemIndex);
  if (wi >= 0) ActionLists[wi].KeptText = AText;
}

int32_t TSettingsContainerSpr::FindEditorWindow(int32_t AListType, const std::string& AFileName) const {
  if (AListType == 1) return -1;
  for (size_t s = 0; s < FEditorWindows.size(); ++s) {
    const auto& e = FEditorWindows[s];
    if (e && e->ActionListType() == AListType && e->ActionListFile() == AFileName) return static_cast<int32_t>(s);
  }
  return -1;
}

int32_t TSettingsContainerSpr::OpenEditorWindow(int32_t AItemIndex, const std::string& AFolder,
                                                const std::string& AExtension, int32_t AListType,
                                                const std::string& AContent, int32_t AGroupFilter,
                                                int32_t ADialogMode) {
  // AContent is a path just for file lists; for a kept list it is the text itself, so an empty
  // name is searched for instead.
  const int32_t found = FindEditorWindow(AListType, AListType == scActionListInFile ? AContent : std::string());
  // The window found keeps its own item, filter and mode; the arguments of this call are not
  // applied to it.
  if (found >= 0) {
    auto* e = FEditorWindows[found].data();
    e->show();
    e->raise();
    e->activateWindow();
    return found;
  }
  const int32_t slot = static_cast<int32_t>(FEditorWindows.size());
  auto* e = new TSettingsContainerActionListEditorSpr(nullptr);
  FEditorWindows.emplace_back(e);
  e->OnActionListChange = [this](QObject* Sender, int32_t AItem, bool AChanged) {
    EditorActionListChange(Sender, AItem, AChanged);
  };
  e->OnSettingsChange = [this](QObject* Sender, int32_t) { EditorSettingsChange(Sender); };
  e->OnDefaultActionListChange = [this](QObject* Sender, int32_t AItem, const std::string& AText) {
    EditorDefaultActionListChange(Sender, AItem, AText);
  };
  e->OnUnregister = [this](QObject* Sender, int32_t ASlot) { EditorUnregister(Sender, ASlot); };
  e->SetOwnerContainer(this);
  e->Execute(slot, AItemIndex, ActionTypeModel, AFolder, AExtension, AListType, AContent, AGroupFilter, ADialogMode,
             FLanguage);
  return slot;
}

void TSettingsContainerSpr::EditorSettingsChange(QObject* Sender) {
  if (auto* e = dynamic_cast<TSettingsContainerActionListEditorSpr*>(Sender)) FLastDialogMode = e->DialogMode();
}

// Follows the slot rule of NewActionDialogUnregister, for editor windows.
void TSettingsContainerSpr::EditorUnregister(QObject* Sender, int32_t ASlot) {
  if (!dynamic_cast<TSettingsContainerActionListEditorSpr*>(Sender)) return;
  if (ASlot < 0 || ASlot >= static_cast<int32_t>(FEditorWindows.size())) return;
  FEditorWindows[ASlot] = nullptr;
  if (std::all_of(FEditorWindows.begin(), FEditorWindows.end(), [](const auto& p) { return p.isNull(); }))
    FEditorWindows.clear();
}
