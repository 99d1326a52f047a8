// Removing entries, the commands on the selected entries, and filtering the file list.
#include <algorithm>

#include "FileListViewCore.h"
#include "PlatformFiles.h"
#include "ZelAttributeInfo.h"
#include "ZelRegex.h"
#include "ZelTextFiles.h"

// ---------------------------------------------------------------------------
// Selection of a core without a view
// ---------------------------------------------------------------------------

bool TFileListViewCore::IsRowSelected(int32_t ARow) const {
  return ARow >= 0 && size_t(ARow) < FSelection.size() && FSelection[size_t(ARow)] != 0;
}

// The flags grow on demand: selecting row 4 in an empty selection makes five flags, the first four
// 0. Negative rows are ignored. Rows past the end count as not selected in IsRowSelected, so the
// array may be shorter than the list.
void TFileListViewCore::SelectRow(int32_t ARow, bool ASelected) {
  if (ARow < 0) return;
  if (size_t(ARow) >= FSelection.size()) FSelection.resize(size_t(ARow) + 1, 0);
  FSelection[size_t(ARow)] = ASelected ? 1 : 0;
}

void TFileListViewCore::ClearSelection() { FSelection.clear(); }

void TFileListViewCore::OpenPath(const std::string& APath) { OpenWithAssociatedProgram(APath); }

// ---------------------------------------------------------------------------
// Removing
// ---------------------------------------------------------------------------

void TFileListViewCore::RemoveMarked(const std::function<bool(int32_t Index, int32_t Row)>& Marks,
                                     bool ClearSelectionAfter) {
  // A value being typed goes into its entry before entries go.
  CommitCellEdit();
  {
    // The view's update ends however this block is left.
    const TViewUpdate update(*this);
    // Removal takes two passes. This one only marks, so row numbers and entry indexes keep their
    // meaning while Marks and OnDeleteItem are being called; the second pass moves the entries.
    std::vector<uint8_t> keep(FileItems.size(), 1);
    const int32_t rows = RowCount();
    // The walk goes over rows, not entries, so an entry that has no row is never marked and stays
    // in the list.
    for (int32_t r = 0; r < rows; ++r) {
      const int32_t idx = RowToItemIndex(r);
      if (idx < 0 || !Marks(idx, r)) continue;
      bool can = true;
      // The handler can veto a single entry by setting can to false. It runs before the entry is
      // marked and before its name is recorded for OnDeletionDone.
      if (OnDeleteItem) OnDeleteItem(this, r, idx, FileItems[size_t(idx)].ID, can);
      if (!can || size_t(idx) >= keep.size()) continue;
      keep[size_t(idx)] = 0;
      if (CollectFilesRemoved) RemovedFiles.push_back(FileItems[size_t(idx)].FileName);
    }
    // Closes the gaps in place and keeps the order. With entries A, B, C, D and keep 1, 0, 1, 0, C
    // moves to position 1, out ends at 2 and the resize cuts off the rest.
    size_t out = 0;
    for (size_t i = 0; i < FileItems.size(); ++i) {
      // An entry beyond the end of keep was never examined, so it is kept.
      if (i < keep.size() && !keep[i]) {
        // The name index counts how often a name occurs, so removing one of two entries with the
        // same name leaves a count of 1. FNameIndexCount is the total over the names and must go
        // down together with it.
        if (FNameIndexValid) {
          auto it = FNameIndex.find(FileItems[i].FileName);
          if (it != FNameIndex.end() && it->second > 0) {
            --it->second;
            --FNameIndexCount;
          }
        }
        continue;
      }
      // The test avoids moving an entry onto itself, which is the case until the first gap.
      if (out != i) FileItems[out] = std::move(FileItems[i]);
      ++out;
    }
    FileItems.resize(out);
  }
  if (ClearSelectionAfter) ClearSelection();
  // The rows of a filtered list must keep showing entries that pass the filter.
  if (FilterOn) FilterEntries();
  RefreshList();
  // Comes last, so that an OnDeletionDone handler finds the list already shortened and refreshed.
  DeletionDone();
}

// OnDeleteItem is not asked here. RemoveSelected and RemoveNotSelected therefore take this way
// only when no such handler is set.
void TFileListViewCore::RemoveAll() {
  if (CommandRefused()) return;
  CommitCellEdit();
  // The names have to be collected before the entries are cleared; DeletionDone empties the
  // collection again after its event.
  if (CollectFilesRemoved)
    for (const auto& e : FileItems) RemovedFiles.push_back(e.FileName);
  FileItems.clear();
  VisibleIndexes.clear();
  FNameIndex.clear();
  FNameIndexCount = 0;
  // The emptied name index is also marked as not valid, so the removal code no longer adjusts its
  // counts.
  FNameIndexValid = false;
  RefreshList();
  DeletionDone();
}

void TFileListViewCore::RemoveSelected() {
  if (CommandRefused()) return;
  // With a handler set, each row has to be offered to it, so the counting shortcuts are used only
  // without one.
  if (!OnDeleteItem) {
    int32_t selected = 0;
    for (int32_t r = 0; r < RowCount(); ++r) selected += IsRowSelected(r) ? 1 : 0;
    if (selected == 0) return;
    if (selected == RowCount()) {
      RemoveAll();
      // RemoveAll does not touch the selection, so the flags of the former rows are dropped here.
      ClearSelection();
      return;
    }
  }
  // The selection is tested by row and not by entry index, since the two differ as soon as a
  // filtered list is shown.
  RemoveMarked([this](int32_t, int32_t Row) { return IsRowSelected(Row); }, true);
}

void TFileListViewCore::RemoveNotSelected() {
  if (CommandRefused()) return;
  if (!OnDeleteItem) {
    int32_t selected = 0;
    for (int32_t r = 0; r < RowCount(); ++r) selected += IsRowSelected(r) ? 1 : 0;
    if (selected == 0) {
      RemoveAll();
      return;
    }
    if (selected == RowCount()) return;
  }
  RemoveMarked([this](int32_t, int32_t Row) { return !IsRowSelected(Row); }, true);
}

// An entry counts as binary only through its text information. One whose TextInfoIndex is negative
// or out of range has not been classified and is not counted.
bool TFileListViewCore::HasBinaryFiles() const {
  for (const auto& e : FileItems)
    if (e.TextInfoIndex >= 0 && size_t(e.TextInfoIndex) < TextInfos.size() &&
        TextInfos[size_t(e.TextInfoIndex)].Encoding == int32_t(encBinary))
      return true;
  return false;
}

void TFileListViewCore::RemoveBinaryFiles() {
  // Leaving early when there is no binary file avoids a full removal run, which would refresh the
  // list and fire OnDeletionDone with nothing removed.
  if (CommandRefused() || !HasBinaryFiles()) return;
  RemoveMarked(
      [this](int32_t Index, int32_t) {
        const auto& e = FileItems[size_t(Index)];
        return e.TextInfoIndex >= 0 && size_t(e.TextInfoIndex) < TextInfos.size() &&
               TextInfos[size_t(e.TextInfoIndex)].Encoding == int32_t(encBinary);
      },
      false);
}

// Goes by the conditions for adding files, as tested in ItemPassesFilters, and not by the Filters
// records that FilterEntries uses to choose the visible rows.
void TFileListViewCore::RemoveFilteredOut() {
  if (CommandRefused()) return;
  RemoveMarked([this](int32_t Index, int32_t) { return !ItemPassesFilters(Index); }, false);
}

void TFileListViewCore::RemoveNonexistentFiles() {
  if (CommandRefused()) return;
  RemoveMarked(
      [this](int32_t Index, int32_t) {
        const auto& e = FileItems[size_t(Index)];
        // An entry whose folder may be listed but not searched cannot be examined: it is not
        // known to be gone, as long as its folder lists it.
        TFileListViewSearchData probe;
        if (e.FileStatUnknown && FileListViewFindFirst(e.FileName, probe, false) && probe.StatusUnknown) return false;
        return e.IsFolder ? !FolderExists(e.FileName) : !FileExistsRegular(e.FileName);
      },
      false);
}

void TFileListViewCore::RemoveFilesByStatus(int32_t AStatus, bool AWithStatus) {
  if (CommandRefused()) return;
  // Comparing the two truth values covers both directions. With AStatus 2, AWithStatus true
  // removes the entries of status 2, and false removes those of any other status.
  RemoveMarked(
      [&](int32_t Index, int32_t) { return (FileItems[size_t(Index)].Status == AStatus) == AWithStatus; }, false);
}

void TFileListViewCore::DeleteItem(int32_t AIndex) {
  if (CommandRefused()) return;
  RemoveEntry(AIndex);
}

// Removes a single entry without asking CommandRefused; DeleteItem is the guarded way in. An index
// out of range is ignored.
void TFileListViewCore::RemoveEntry(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= ItemCount()) return;
  if (OnDeleteItem) {
    bool can = true;
    OnDeleteItem(this, ItemIndexToRow(AIndex), AIndex, FileItems[size_t(AIndex)].ID, can);
    // The handler may have changed the list itself, so the index is checked again before it is
    // used.
    if (!can || AIndex >= ItemCount()) return;
  }
  CommitCellEdit();
  // A copy is needed because the name index is adjusted after the entry has been erased.
  const std::string name = FileItems[size_t(AIndex)].FileName;
  if (CollectFilesRemoved) RemovedFiles.push_back(name);
  FileItems.erase(FileItems.begin() + AIndex);
  // The entries an import added are known by their positions: a file limit takes the first
  // entry away, and the positions stay; any other removal starts the import's record anew.
  if (FImportDepth > 0 && AIndex == 0) {
    ++FImportRemoved;
  } else if (FImportNames) {
    FImportNames.reset();
    // The position counts the first entries already taken away as if they were still there: with 5
    // entries left and FImportRemoved at 2, the record starts anew at 7.
    FImportFirst = int64_t(FileItems.size()) + FImportRemoved;
  }
  if (FNameIndexValid) {
    auto it = FNameIndex.find(name);
    if (it != FNameIndex.end() && it->second > 0) {
      --it->second;
      --FNameIndexCount;
    }
  }
  if (FilterOn) FilterEntries();
  RefreshList();
  DeletionDone();
}

// Common end of the removals. An emptied list also drops the data that belonged to its entries and
// resets the readers' flags; otherwise the readers now running are told to abort.
void TFileListViewCore::DeletionDone() {
  if (FileItems.empty()) {
    FoldersNotRead.clear();
    FDuplicateFilter->Clear();
    ClearInformationArrays();
    ReaderRestart.fill(false);
    ReaderAbort.fill(false);
    // Numbering restarts only when the list is empty, so a restarted ID cannot collide with one
    // still in the list.
    if (AutoItemIDResetOnDeletion) NextItemID = 1;
  } else {
    for (size_t k = 0; k < ReaderRunning.size(); ++k)
      if (ReaderRunning[k]) ReaderAbort[k] = true;
  }
  // RemovedFiles is filled for this event and cleared right after it, so a handler that needs the
  // names later has to copy them.
  if (OnDeletionDone) OnDeletionDone(this);
  RemovedFiles.clear();
}

// ---------------------------------------------------------------------------
// Commands on the selected entries
// ---------------------------------------------------------------------------

TIntArray TFileListViewCore::GetSelectedItemIndexes() const {
  TIntArray out;
  for (int32_t r : ViewSelectedRows()) {
    // Rows without an entry give a negative index and are left out, so the result can be shorter
    // than the number of selected rows. The other commands on the selection rely on this when they
    // index FileItems.
    const int32_t idx = RowToItemIndex(r);
    if (idx >= 0) out.push_back(idx);
  }
  return out;
}

TStrArray TFileListViewCore::GetSelectedFileNames() const {
  TStrArray out;
  for (int32_t idx : GetSelectedItemIndexes()) out.push_back(FileItems[size_t(idx)].FileName);
  return out;
}

void TFileListViewCore::OpenSelectedFiles() {
  for (int32_t idx : GetSelectedItemIndexes()) {
    const auto& e = FileItems[size_t(idx)];
    // Entries that no longer exist on disk are skipped silently, with the check that fits a folder
    // or a file.
    if (e.IsFolder ? FolderExists(e.FileName) : FileExistsRegular(e.FileName)) OpenPath(e.FileName);
  }
}

// The result keeps its trailing slash: "/a/x.txt" gives "/a/". AFolder is empty for an index out
// of range or a name without a slash.
void TFileListViewCore::GetContainingFolder(int32_t AIndex, std::string& AFolder) const {
  AFolder.clear();
  if (AIndex < 0 || AIndex >= ItemCount()) return;
  const auto& e = FileItems[size_t(AIndex)];
  std::string name = e.FileName;
  // A folder's own trailing slashes must go first: "/a/b/" becomes "/a/b" and gives "/a/", where
  // the unstripped name would give the folder itself. The size test keeps the root "/" from
  // becoming empty.
  if (e.IsFolder)
    while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t p = name.rfind('/');
  if (p != std::string::npos) AFolder = name.substr(0, p + 1);
}

void TFileListViewCore::OpenContainingFolders() {
  TStrArray opened;
  for (int32_t idx : GetSelectedItemIndexes()) {
    std::string folder;
    GetContainingFolder(idx, folder);
    // Several selected files often share a folder; each folder is opened once, in the order in
    // which it first turns up.
    if (folder.empty() || std::find(opened.begin(), opened.end(), folder) != opened.end()) continue;
    opened.push_back(folder);
    OpenPath(folder);
  }
}

void TFileListViewCore::CopySelectedFilesToClipboard() {
  const TStrArray names = GetSelectedFileNames();
  // With nothing selected, the clipboard keeps its content.
  if (!names.empty()) ClipboardSetFiles(names, 0);
}

void TFileListViewCore::CopySelectedFilePathsToClipboard() {
  std::string text;
  for (const std::string& n : GetSelectedFileNames()) {
    // The line break goes between the paths, so the text does not end with one.
    if (!text.empty()) text += "\r\n";
    text += n;
  }
  ClipboardSetText(text);
}

void TFileListViewCore::ShowFileProperties(int32_t AIndex) {
  if (AIndex >= 0 && AIndex < ItemCount()) ShowPathProperties(FileItems[size_t(AIndex)].FileName);
}

void TFileListViewCore::ShowSelectedFileProperties() {
  for (int32_t idx : GetSelectedItemIndexes()) ShowFileProperties(idx);
}

void TFileListViewCore::ShowListProperties() {
  if (ShowListPropertiesFunc) ShowListPropertiesFunc(this);
}

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

bool TFileListViewCore::ItemPassesFilters(int32_t Index) const {
  if (Index < 0 || Index >= ItemCount()) return false;
  const auto& e = FileItems[size_t(Index)];
  // The entry's kind decides which switch counts: AddFolders for a folder, AddFiles for a file.
  if (e.IsFolder ? !AddFolders : !AddFiles) return false;
  if (!FFileNameFilter->AllowAllNames && !FFileNameFilter->Matches(e.FileName)) return false;
  // Folders skip the extension filter. The extension is passed without its dot and in upper case.
  if (!e.IsFolder && !FFileExtensionFilter->AllowAll() &&
      !FFileExtensionFilter->IsAllowed(UTF8UpperCase(ExtractExtNoDot(e.FileName)), false))
    return false;
  if (!AddHiddenFiles && e.Hidden) return false;
  bool result = true;
  if (AddOnlyTextFiles) result = !IsBinaryFile(e.FileName, 10000, 100000);
  if (AddOnlyBinaryFiles) result = IsBinaryFile(e.FileName, 10000, 100000);
  return result;
}

// Looks at the entries themselves, whether or not they have a row, and stops at the first one that
// fails.
bool TFileListViewCore::HasItemsFailingFilters() const {
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (!ItemPassesFilters(i)) return true;
  return false;
}

int32_t TFileListViewCore::CountActiveFilters() const {
  const auto& ext = *FFileExtensionFilter;
  int32_t n = 0;
  if (!FFileNameFilter->FilterStr().empty()) ++n;
  // A restricted extension list counts only if it differs from the general one, or if there is no
  // general one to compare it with.
  if (!ext.AllowAllExtensions && (!ext.ContainsGeneralAllowedExtensions() || !ext.CurrentEqualsGeneral())) ++n;
  if (!ext.AllowAllFileTypes()) ++n;
  // This option and the next count only when the dialog offers them and they are on without being
  // on by default, so the number reflects what the user has changed.
  if (ShowFilterOptOnlyTextFiles && AddOnlyTextFiles && !AddOnlyTextFilesDefault) ++n;
  if (ShowFilterOptOnlyBinaryFiles && AddOnlyBinaryFiles && !AddOnlyBinaryFilesDefault) ++n;
  return n;
}

void TFileListViewCore::DoFilterChange() {
  if (OnFilterChange) OnFilterChange(this, CountActiveFilters());
}

void TFileListViewCore::AskRemoveItemsFailingFilters() {
  // The question appears only if at least one entry would fail.
  if (CommandRefused() || !HasItemsFailingFilters()) return;
  const std::string text = Texts[flvStrFilterMismatchInfo] + "\r\n\r\n" + Texts[flvStrFilterMismatchQuestion];
  if (AskYesNo(Texts[flvStrNote], text, Texts[flvStrYes], Texts[flvStrNo])) RemoveFilteredOut();
}

void TFileListViewCore::SetFilterOn(bool Value) {
  if (Value == FilterOn || CommandRefused()) return;
  // Must be set before FilterEntries, which refreshes the list only while FilterOn is true.
  FilterOn = Value;
  if (Value) FilterEntries();
  else RefreshList();
}

namespace {

// The value a filter record compares; false when the entry has none for that column.
bool FilterValue(const TFileListViewCore& L, const TFileListViewItem& E, TFileListViewColumnType T,
                 std::string& Value) {
  // The path comes from the entry itself. The other columns need audio information, so an entry
  // without it has no value there, and Value is left as it was.
  if (T == flvColPath) {
    Value = E.FileName;
    return true;
  }
  if (E.AudioInfoIndex < 0 || size_t(E.AudioInfoIndex) >= L.AudioInfos.size()) return false;
  const auto& a = L.AudioInfos[size_t(E.AudioInfoIndex)];
  switch (T) {
    case flvColAudioArtist: Value = a.Artist; return true;
    case flvColAudioTitle: Value = a.Title; return true;
    case flvColAudioAlbum: Value = a.Album; return true;
    case flvColAudioYear: Value = a.Year; return true;
    case flvColAudioGenre: Value = a.Genre; return true;
    case flvColAudioComment: Value = a.Comment; return true;
    default: return false;
  }
}

}  // namespace

// The command form with the refusal check. The removal methods call FilterEntries directly, since
// they have to rebuild the visible rows in any case.
void TFileListViewCore::ApplyFilter() {
  if (CommandRefused()) return;
  FilterEntries();
}

// Rebuilds VisibleIndexes in ascending entry order. An entry is visible as soon as one record
// matches, so the records are joined by "or", and an empty Filters list shows nothing. The indexes
// are positions in FileItems, which is why they are rebuilt after a removal.
void TFileListViewCore::FilterEntries() {
  CommitCellEdit();
  VisibleIndexes.clear();
  // The records' patterns in the form they are compared in.
  std::vector<std::string> patterns;
  // Both vectors run parallel to Filters, with a null pointer for records that are not
  // expressions, so that k addresses the same record in all three. Preparing them here saves doing
  // it again for every entry.
  std::vector<std::unique_ptr<TRegexWholeMatcher>> expressions;
  for (const auto& f : Filters) {
    patterns.push_back(f.IgnoreCase && f.MatchMode != 3 ? UTF8UpperCase(f.Text) : f.Text);
    // The engine's own case-insensitive mode (never an upper-cased pattern), under its step
    // budget; an invalid or exhausted expression matches nothing.
    expressions.push_back(f.MatchMode == 3 ? std::make_unique<TRegexWholeMatcher>(f.Text, !f.IgnoreCase) : nullptr);
  }
  std::string value;
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const auto& e = FileItems[size_t(i)];
    bool matched = false;
    for (size_t k = 0; k < Filters.size() && !matched; ++k) {
      const auto& f = Filters[k];
      // A record of another kind, or one for a column the entry has no value for, does not match;
      // it does not exclude the entry either, as a later record may still match.
      if (f.FilterKind != 0 || !FilterValue(*this, e, f.ColumnType, value)) continue;
      const std::string& pattern = patterns[k];
      switch (f.MatchMode) {
        case 0:
        case 1:
        case 2: {
          // The pattern was upper-cased under the same condition, so both sides are compared in
          // the same form.
          const std::string v = f.IgnoreCase ? UTF8UpperCase(value) : value;
          if (f.MatchMode == 0) matched = v == pattern;
          else {
            // Mode 1 finds the pattern anywhere, mode 2 only at the start. Ignoring case, "moon"
            // is found in "Blue Moon" at position 5, which matches in mode 1 but not in mode 2. An
            // empty pattern would be found at position 0 of every value, so it is made to match
            // nothing.
            const size_t p = pattern.empty() ? std::string::npos : v.find(pattern);
            matched = f.MatchMode == 1 ? p != std::string::npos : p == 0;
          }
          break;
        }
        // The expression gets the value unchanged, because its matcher was told about case when it
        // was built.
        case 3: matched = expressions[k]->Matches(value); break;
        default: break;
      }
    }
    if (matched) VisibleIndexes.push_back(i);
  }
  // With the filter off, the indexes are still brought up to date, but the rows shown do not
  // depend on them, so no refresh is needed.
  if (FilterOn) RefreshList();
}

void TFileListViewCore::GetFilterDialogSettings(TFileFilterDialogSettings& D) const {
  const auto& t = Texts;
  const auto& ext = *FFileExtensionFilter;
  D.StrOk = t[flvStrOK];
  D.StrCancel = t[flvStrCancel];
  D.StrName = t[flvStrName];
  D.StrNameFilterDesc = t[flvStrHintNameFilter];
  D.StrExtension = t[flvStrFileExtension];
  D.StrExtensionFilterDesc = t[flvStrHintExtensionFilter];
  D.StrInterpretAsRegex = t[flvStrInterpretAsRegularExpression];
  D.StrOptionen = t[flvStrOptions];
  D.StrSearchSubDirs = t[flvStrSearchSubfolders];
  D.StrIncludeHiddenFilesAndFolders = t[flvStrIncludeHiddenFilesAndFolders];
  D.StrFormat = t[flvStrFormat];
  D.StrMatchCase = t[flvStrMatchCase];
  D.StrMatchAll = t[flvStrTotalTextMustMatch];
  D.StrMatchAllDesc = t[flvStrTotalFileNameMustMatch];
  D.StrOnlyTextFiles = t[flvStrOnlyTextFiles];
  D.StrOnlyBinaryFiles = t[flvStrOnlyBinaryFiles];
  D.StrFileType = t[flvStrFileType];
  D.StrActivateAll = t[flvStrActivateAll];
  D.StrDeactivateAll = t[flvStrDeactivateAll];
  D.StrDocuments = ext.StrDocuments;
  D.StrFonts = ext.StrFonts;
  D.StrImages = ext.StrImages;
  D.StrVideos = ext.StrVideos;
  D.StrTextFiles = ext.StrTextFiles;
  D.StrAudioFiles = ext.StrAudioFiles;
  D.StrArchives = ext.StrArchives;
  D.StrOthers = ext.StrOthers;
  D.SearchSubDirs = SearchSubDirectories;
  D.AddHiddenFiles = AddHiddenFiles;
  D.AddOnlyTextFiles = AddOnlyTextFiles;
  D.AddOnlyBinaryFiles = AddOnlyBinaryFiles;
  D.FilterNameStr = FFileNameFilter->FilterStr();
  D.FilterNameIsRegEx = FFileNameFilter->FilterStrIsRegex;
  D.FilterNameMatchCase = FFileNameFilter->FilterStrMatchCase;
  D.FilterNameMatchAll = FFileNameFilter->FilterStrMatchAll;
  // The extensions travel through the dialog as one string; ShowFilterOptionsDialog hands the
  // edited current list back to SetCurrentExtensions.
  ext.GetCurrentExtensionsStr("/", D.FilterExtensionCurrent);
  ext.GetGeneralExtensionsStr("/", D.FilterExtensionGeneral);
  D.FilterFileType = ext.FilterFileType();
  D.ShowOptionOnlyTextFiles = ShowFilterOptOnlyTextFiles;
  D.ShowOptionOnlyBinaryFiles = ShowFilterOptOnlyBinaryFiles;
  D.ShowFilterFileType = ShowFilterFileType;
}

void TFileListViewCore::GetFilterDialogData(TFileListViewFilterDialogData& D) const {
  const auto& t = Texts;
  // Fills the part shared with the plain filter settings; the rest adds what only this dialog has.
  GetFilterDialogSettings(D);
  D.StrCaption = t[flvStrFilter];
  D.StrApplyFilterOnlyForFolderSearch = t[flvStrApplyFilterOnlyWhenSearchingFolders];
  D.StrApplyFilterAlsoForSingleFiles = t[flvStrApplyFilterAlsoWhenAddingSingleFiles];
  D.StrUpdateFileListAfterFilterChange = t[flvStrUpdateFileListAfterFilterChange];
  D.StrAlways = t[flvStrAlways];
  D.StrAsk = t[flvStrAsk];
  D.StrNever = t[flvStrNever];
  D.StrSettings = t[flvStrSettings];
  D.StrUpdateN = t[flvStrUpdate];
  D.StrApplicationApply = t[flvStrApplication];
  D.ApplyFilterForSingleFiles = ApplyFilterForSingleFiles;
  D.UpdateFileListAfterFilterChange = UpdateFileListAfterFilterChange;
}

void TFileListViewCore::ShowFilterOptionsDialog() {
  if (!RunFilterOptionsDialog || CommandRefused()) return;
  TFileListViewFilterDialogData d;
  GetFilterDialogData(d);
  // The dialog works on the copy d, so any result other than 1 leaves all the settings as they
  // were.
  if (RunFilterOptionsDialog(this, d) != 1) return;
  SearchSubDirectories = d.SearchSubDirs;
  AddHiddenFiles = d.AddHiddenFiles;
  AddOnlyTextFiles = d.AddOnlyTextFiles;
  AddOnlyBinaryFiles = d.AddOnlyBinaryFiles;
  ApplyFilterForSingleFiles = d.ApplyFilterForSingleFiles;
  UpdateFileListAfterFilterChange = d.UpdateFileListAfterFilterChange;
  FFileNameFilter->SetFilter(d.FilterNameStr, d.FilterNameIsRegEx, d.FilterNameMatchCase, d.FilterNameMatchAll);
  FFileExtensionFilter->SetCurrentExtensions(d.FilterExtensionCurrent);
  // The file type is taken over only if the dialog showed it; otherwise the present one stays.
  if (ShowFilterFileType) FFileExtensionFilter->SetFilterFileType(d.FilterFileType);
  // Reported after all the settings are stored, since the count of active filters is taken from
  // them, and before any entries are removed.
  DoFilterChange();
  switch (UpdateFileListAfterFilterChange) {
    case anaOptAlways:
      // The check avoids a removal run, with its refresh and events, when all entries pass. The
      // option used is the one just taken from the dialog.
      if (HasItemsFailingFilters()) RemoveFilteredOut();
      break;
    case anaOptAsk: AskRemoveItemsFailingFilters(); break;
    default: break;
  }
}
