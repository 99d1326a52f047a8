// The action-list items of the settings container without their widgets: where the
// lists live, which list files there are, storing a list, and the rules of the popup
// menu and of cell editing.
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "SettingsContainerCore.h"
#include "ZelActionListObjetcs.h"
#include "base/ZelTextFiles.h"
#include "filelist/ZelFileFinderObjects.h"
#include "framework/ZelConfig.h"

namespace {

// Guards GRootOverride, which one function reads and another writes; hold it for every access.
std::mutex GRootMutex;
std::string GRootOverride;

// An empty folder stays empty; adding a slash to it would turn it into the file system root.
std::string WithDelimiter(std::string AFolder) {
  if (!AFolder.empty() && AFolder.back() != '/') AFolder += '/';
  return AFolder;
}

}  // namespace

const int32_t SettingsContainerActionListPopupTags[27] = {1,  -1, 10, 11, -1, 12, 14, 15, 16, 17, 18, 19, 20, 21,
                                                          22, 23, 24, 25, -1, 5,  6,  7,  -1, 8,  9,  -1, 13};

// Callers append a folder name straight to the result, so it must end in a slash; the override is
// stored with one. The lock covers only the copy of the override, not the folder check after it.
std::string ActionListRoot(const std::string& AProgName) {
  {
    std::lock_guard<std::mutex> lock(GRootMutex);
    if (!GRootOverride.empty()) return GRootOverride;
  }
  const std::string prog = ProgramFolder();
  if (AProgName.empty() || ::access(prog.c_str(), W_OK) == 0) return prog;
  return GetUserSettingsFolder(AProgName);
}

void SetActionListRootOverride(const std::string& AFolder) {
  std::lock_guard<std::mutex> lock(GRootMutex);
  GRootOverride = AFolder.empty() ? std::string() : WithDelimiter(AFolder);
}

// Tags not listed here give false, the separator's -1 among them, so a caller has to treat
// separators itself.
bool ActionListPopupItemVisible(int32_t ATag, const TSettingsContainerActionListPopupState& S) {
  const bool rows = S.InRows;
  switch (ATag) {
    case 1: return true;
    case 5:
    // Needs a partial selection: with 5 rows, 1 to 4 selected rows show these items, 0 or 5 hide
    // them.
    case 6: return rows && S.SelectedCount > 0 && S.SelectedCount < S.RowCount;
    case 7: return rows && S.RowCount > 0;
    case 8: return !rows;
    case 9: return rows;
    case 10: return rows && S.SelectedCount > 0;
    case 11: return rows && S.ClipboardHasText;
    case 12: return rows && S.CanSwap;
    case 13: return S.Modified;
    default: break;
  }
  // The tag's distance from 14 is the bit number: tag 16 tests 1 << 2, the letter a. Tags 20 to 25
  // test Removable in the same way.
  if (ATag >= 14 && ATag <= 19) return rows && (S.Addable & (1 << (ATag - 14))) != 0;
  if (ATag >= 20 && ATag <= 25) return rows && (S.Removable & (1 << (ATag - 20))) != 0;
  return false;
}

bool ActionListCellEditAllowed(const TActionListObj& AModel, int32_t ATypeIndex, int32_t AColumn) {
  // Must come before the Types access below, which indexes with the value unchecked.
  if (!AModel.ValidTypeIndex(ATypeIndex)) return false;
  const TActionListActionTypeRecord& t = AModel.Types[ATypeIndex];
  switch (AColumn) {
    case 1: return t.ScopeKind != alScopeNone && t.ScopeKind != alScopeComment;
    case 2: return t.Param1Kind != alParamNone;
    case 3: return t.Param2Kind != alParamNone;
    // Only the low six bits count; a type with none of them set has no editable options cell.
    case 4: return (t.Options & 0x3F) != 0;
    default: return false;
  }
}

std::string TSettingsContainerCore::ActionListFolder(int32_t AWrapper) const {
  if (!ValidActionList(AWrapper)) return {};
  return WithDelimiter(ActionListRoot(ProgName) + ActionLists[AWrapper].Folder);
}

std::vector<std::vector<std::pair<std::string, std::string>>> TSettingsContainerCore::FindActionListFiles(
    TStrArray* AFoldersSearched) const {
  // Sized up front so that result[w] matches wrapper w even when that wrapper is skipped and its
  // list stays empty.
  std::vector<std::vector<std::pair<std::string, std::string>>> result(ActionLists.size());
  const std::string root = ActionListRoot(ProgName);
  TStrArray folders;
  for (const auto& w : ActionLists) {
    const std::string f = root + w.Folder;
    // Folders are compared as plain text, so wrappers naming the same folder in the same spelling
    // share one search.
    if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
  }
  TFileFinderObj finder;
  for (const std::string& f : folders) {
    finder.Path = f;
    if (AFoldersSearched) AFoldersSearched->push_back(f);
    finder.Search();
  }
  for (size_t w = 0; w < ActionLists.size(); ++w) {
    const auto& wr = ActionLists[w];
    if (wr.ItemIndex < 0) continue;
    const std::string folder = ActionListFolder(static_cast<int32_t>(w));
    TStrArray files;
    finder.GetFilesInFolderWithExt(folder, wr.Extension, files);
    const std::string dotExt = "." + wr.Extension;
    for (const std::string& file : files) {
      // Cuts the folder and its slash: "/p/lists/a.txt" under "/p/lists/" becomes the ID "a.txt",
      // with the caption "a" if the extension is "txt".
      const std::string rel = file.substr(folder.size());
      std::string caption = rel;
      for (size_t p; !dotExt.empty() && (p = caption.find(dotExt)) != std::string::npos;)
        caption.erase(p, dotExt.size());
      result[w].emplace_back(rel, caption);
    }
  }
  return result;
}

bool TSettingsContainerCore::SaveActionList(int32_t AWrapper) {
  if (!ValidActionList(AWrapper)) return false;
  auto& w = ActionLists[AWrapper];
  bool ok = false;
  if (w.StorageKind == scActionListInSettings) {
    // No document is written here; the text only moves from pending to kept.
    w.KeptText = w.PendingText;
    ok = true;
  } else if (w.StorageKind == scActionListInFile) {
    ok = !w.FileName.empty() && WriteTextFile(w.PendingText, w.FileName, encUTF8, false, false, NoReplacement);
    // A list that could not be written stays pending, so the edits are not lost.
    if (!ok) return false;
  } else {
    return false;
  }
  // Reached only after a successful store; the failing paths return earlier and leave PendingText
  // and Modified as they were.
  w.PendingText.clear();
  w.Modified = false;
  return ok;
}
