// The list's keys in the settings file, its reset to defaults, and the reader switches that
// follow the shown columns.
#include <cmath>
#include <filesystem>
#include <system_error>

#include "FileListViewCore.h"
#include "ZelFileAndDirFuncs.h"

namespace {

// Index of the folder switch in ReadOutBase (the eight reader kinds come first).
constexpr size_t FolderSwitch = 8;

void WriteFlag(TDocINI& Doc, const std::string& Section, const char* Key, bool Value) {
  Doc.WriteBool(Section, Key, Value);
}

// "1" true, "0" false; a missing key or any other text gives Default.
bool ReadFlag(const TDocINI& Doc, const std::string& Section, const char* Key, bool Default) {
  std::string v;
  if (!Doc.TryReadString(Section, Key, v)) return Default;
  if (v == "1") return true;
  if (v == "0") return false;
  return Default;
}

// Indexed by the sort type's number, both when SaveSettings writes the name and when LoadSettings
// turns it back into a type, so the order here must follow the enumeration.
const char* const SortTypeNames[] = {"alphabetical", "natural", "system", "random"};

// One piece "identifier=number" of "columns" or "columnwidths"; false when malformed.
bool ParseColumnPiece(const std::string& Piece, TFileListViewColumnType& Type, int32_t& ID, int32_t& Number) {
  // Splits at the first '='; a piece without one, or with nothing on either side of it, is
  // malformed.
  const size_t eq = Piece.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  const std::string value = Piece.substr(eq + 1);
  if (value.empty()) return false;
  Number = StrToIntDef(value, 0);
  // Parsing twice with different fallbacks tells a real number from bad text: "0" gives 0 both
  // times, while "abc" gives 0 and then 1 and is refused.
  if (Number != StrToIntDef(value, 1)) return false;
  return FileListViewColumnTypeFromStr(Piece.substr(0, eq), Type, ID) && Type != flvColNone;
}

// Empty pieces are kept, so "a||b" gives three strings and an empty text gives one.
// ParseColumnPiece turns the empty ones away because they hold no '='.
TStrArray SplitPieces(const std::string& S) {
  TStrArray out;
  size_t start = 0;
  for (;;) {
    const size_t bar = S.find('|', start);
    out.push_back(S.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

bool IsExistingFolder(const std::string& Path) {
  // With an error code the check reports an unreadable or malformed path as false instead of
  // throwing in the middle of loading the settings.
  std::error_code ec;
  return std::filesystem::is_directory(Path, ec);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading properties
// ---------------------------------------------------------------------------

void TFileListViewCore::Loaded() {
  // Remembers the switches as they stand now. UpdateReadOutFromColumns starts from this copy and
  // not from the current switches, so a reader that was turned on just for a column goes off again
  // with that column. The first eight must stay in the order of the reader kinds, because they are
  // indexed by them.
  ReadOutBase = {ReadOutAudioInfo, ReadOutVideoInfo,  ReadOutImageInfo, ReadOutTextInfo,  ReadOutDocumentInfo,
                 ReadOutAttributes, ReadOutVolumeInfo, ReadOutCheckSums, ReadOutFolderInfo};
}

// Shared body of the simple switches: picks the property that belongs to the kind and starts the
// reader when it goes from off to on. The volume reader and the folder statistics have setters of
// their own and don't come through here. Switching off only clears the property.
void TFileListViewCore::SetReadOut(TFileListViewReaderKind Kind, bool Value) {
  bool* prop = nullptr;
  switch (Kind) {
    case flvReaderAudio: prop = &ReadOutAudioInfo; break;
    case flvReaderVideo: prop = &ReadOutVideoInfo; break;
    case flvReaderImage: prop = &ReadOutImageInfo; break;
    case flvReaderText: prop = &ReadOutTextInfo; break;
    case flvReaderDocument: prop = &ReadOutDocumentInfo; break;
    case flvReaderAttributes: prop = &ReadOutAttributes; break;
    case flvReaderCheckSums: prop = &ReadOutCheckSums; break;
    default: return;
  }
  // UpdateReadOutFromColumns sets every switch on each call; without this test, readers that are
  // already on would be started again each time.
  if (*prop == Value) return;
  *prop = Value;
  if (Value) StartReader(Kind, true);
}

void TFileListViewCore::SetReadOutAudioInfo(bool Value) { SetReadOut(flvReaderAudio, Value); }
void TFileListViewCore::SetReadOutVideoInfo(bool Value) { SetReadOut(flvReaderVideo, Value); }
void TFileListViewCore::SetReadOutImageInfo(bool Value) { SetReadOut(flvReaderImage, Value); }
void TFileListViewCore::SetReadOutTextInfo(bool Value) { SetReadOut(flvReaderText, Value); }
void TFileListViewCore::SetReadOutDocumentInfo(bool Value) { SetReadOut(flvReaderDocument, Value); }
void TFileListViewCore::SetReadOutAttributes(bool Value) { SetReadOut(flvReaderAttributes, Value); }
void TFileListViewCore::SetReadOutCheckSums(bool Value) { SetReadOut(flvReaderCheckSums, Value); }

// Unlike SetReadOut this doesn't compare with the old value, so setting it to true again also
// picks up entries that are still pending.
void TFileListViewCore::SetReadOutFolderInfo(bool Value) {
  ReadOutFolderInfo = Value;
  if (Value) ReadMissingFolderInfo();
}

// Here too, setting true a second time starts the reader again.
void TFileListViewCore::SetReadOutVolumeInfo(bool Value) {
  ReadOutVolumeInfo = Value;
  if (Value) StartVolumeReader(true);
}

// Takes the statistics of the pending entries of category 0 directly in this loop, so the call
// returns only after all of them have been tried. Where the statistics can't be had, the entry
// stays pending and the next call tries it again.
void TFileListViewCore::ReadMissingFolderInfo() {
  for (auto& it : FileItems) {
    if (it.Category != 0 || it.FolderInfoIndex != flvInfoPending) continue;
    int32_t files = 0, directFiles = 0, folders = 0, directFolders = 0, depth = 0;
    int64_t total = 0, direct = 0;
    if (!GetFolderStatisticsEx(it.FileName, files, directFiles, folders, directFolders, total, direct, depth, false))
      continue;
    // The values are listed in the record's member order. The total size is not among them; it
    // becomes the entry's own Size, which is what the size column sorts by.
    FolderInfos.push_back({files, directFiles, folders, directFolders, depth, direct});
    it.FolderInfoIndex = int32_t(FolderInfos.size() - 1);
    it.Size = total;
  }
}

// Works out which readers the visible columns need on top of the base switches, then applies the
// result. The tests are ranges over the column type enumeration, so moving a type there, or adding
// one at the edge of a group, can change which reader it turns on.
void TFileListViewCore::UpdateReadOutFromColumns() {
  auto need = ReadOutBase;
  for (int32_t c : VisibleColumnIndexes) {
    if (c < 0 || size_t(c) >= ColumnInfos.size()) continue;
    const int32_t t = ColumnInfos[size_t(c)].ColumnType;
    auto in = [t](int32_t A, int32_t B) { return t >= A && t <= B; };
    if (in(flvColFileCountDirect, flvColFolderSizeDirect) || t == flvColFolderDeepness) need[FolderSwitch] = true;
    if (t == flvColVolumeName) need[flvReaderVolume] = true;
    if (in(flvColTextEncoding, flvColTextFirstChars)) need[flvReaderText] = true;
    // The combined columns can be filled from more than one reader: width, height and aspect ratio
    // ask for image and video, the duration for audio and video.
    if (in(flvColImageWidth, flvColImageImgCount) || in(flvColCombinedWidth, flvColCombinedAspectRatio))
      need[flvReaderImage] = true;
    if (in(flvColAudioArtist, flvColAudioChannels) || t == flvColCombinedDuration) need[flvReaderAudio] = true;
    if (in(flvColVideoWidth, flvColVideoBitrate) || in(flvColCombinedWidth, flvColCombinedDuration))
      need[flvReaderVideo] = true;
    if (in(flvColDocumentAuthor, flvColDocumentPageCount)) need[flvReaderDocument] = true;
    if (in(flvColAttributeRating, flvColAttributeLink)) need[flvReaderAttributes] = true;
    if (in(flvColCheckSumMD5, flvColCheckSumSHA2_512)) need[flvReaderCheckSums] = true;
  }
  // The setters run only after all columns have been looked at, so each switch changes at most
  // once per call. They are used in place of plain assignments because they also start the
  // reading.
  SetReadOutAttributes(need[flvReaderAttributes]);
  SetReadOutTextInfo(need[flvReaderText]);
  SetReadOutImageInfo(need[flvReaderImage]);
  SetReadOutAudioInfo(need[flvReaderAudio]);
  SetReadOutVideoInfo(need[flvReaderVideo]);
  SetReadOutDocumentInfo(need[flvReaderDocument]);
  SetReadOutFolderInfo(need[FolderSwitch]);
  SetReadOutCheckSums(need[flvReaderCheckSums]);
  SetReadOutVolumeInfo(need[flvReaderVolume]);
}

// ---------------------------------------------------------------------------
// Saving, loading, resetting
// ---------------------------------------------------------------------------

void TFileListViewCore::SaveSettings(TDocINI& Doc, bool SaveColumnWidths, const std::string& Section,
                                     bool SaveNoDefaultValues) {
  // Without SaveNoDefaultValues nearly every value is written, otherwise just those that differ
  // from their default. The defaults tested below have to match the ones LoadSettings assumes for
  // a missing key: "filter_name_matchcase", for example, is left out when true and read back as
  // true.
  const bool all = !SaveNoDefaultValues;
  const auto& nf = FileNameFilter();
  auto& ef = FileExtensionFilter();
  if (all || !nf.FilterStr().empty()) Doc.WriteString(Section, "filter_name", nf.FilterStr());
  if (all || !nf.FilterStrMatchCase) WriteFlag(Doc, Section, "filter_name_matchcase", nf.FilterStrMatchCase);
  if (all || nf.FilterStrMatchAll) WriteFlag(Doc, Section, "filter_name_matchall", nf.FilterStrMatchAll);
  if (all || nf.FilterStrIsRegex) WriteFlag(Doc, Section, "filter_name_regex", nf.FilterStrIsRegex);
  std::string ext;
  ef.GetCurrentExtensionsStr("/", ext);
  if (all || !ext.empty()) Doc.WriteString(Section, "filter_extension", ext);
  // The file type and the two "only" options are saved only while their controls are shown;
  // LoadSettings reads them under the same conditions.
  if (ShowFilterFileType && (all || ef.FilterFileType() != "all"))
    Doc.WriteString(Section, "filter_filetype", ef.FilterFileType());
  if (ShowFilterOptOnlyTextFiles && (all || AddOnlyTextFiles != AddOnlyTextFilesDefault))
    WriteFlag(Doc, Section, "onlytextfiles", AddOnlyTextFiles);
  if (ShowFilterOptOnlyBinaryFiles && (all || AddOnlyBinaryFiles != AddOnlyBinaryFilesDefault))
    WriteFlag(Doc, Section, "onlybinaryfiles", AddOnlyBinaryFiles);
  if (all || !SearchSubDirectories) WriteFlag(Doc, Section, "subdirectories", SearchSubDirectories);
  if (all || AddHiddenFiles) WriteFlag(Doc, Section, "hiddenfiles", AddHiddenFiles);
  if (all || ApplyFilterForSingleFiles) WriteFlag(Doc, Section, "filtersinglefiles", ApplyFilterForSingleFiles);
  if (all || !LastFolder.empty()) Doc.WriteString(Section, "initialdir_search", LastFolder);

  if (AllowColumnCustomization) {
    // Comes first because the loop below writes each column's Visible flag.
    MarkVisibleColumns();
    std::string v;
    // Walks the columns in display order and includes the hidden ones, so the text carries both
    // order and visibility. A shown column A before a hidden column B gives "A=1|B=0".
    for (int32_t c : ColumnOrder) {
      if (c < 0 || size_t(c) >= ColumnInfos.size()) continue;
      const auto& r = ColumnInfos[size_t(c)];
      if (!v.empty()) v += '|';
      v += FileListViewColumnTypeToStr(r.ColumnType, r.ID) + "=" + (r.Visible ? "1" : "0");
    }
    if (!v.empty()) Doc.WriteString(Section, "columns", v);
  }
  if (SaveColumnWidths) {
    // Has to run before the loop, which compares and writes the Width fields.
    StoreColumnWidths();
    std::string v;
    for (const auto& r : ColumnInfos) {
      // Widths at their default are left out even when all values are to be saved.
      if (r.Width == r.DefaultWidth) continue;
      if (!v.empty()) v += '|';
      v += FileListViewColumnTypeToStr(r.ColumnType, r.ID) + "=" + std::to_string(r.Width);
    }
    if (!v.empty()) Doc.WriteString(Section, "columnwidths", v);
  }
  if (AllowColumnSortAlgoSettings) {
    // A sort type outside the four names would index past the table, so it is saved as number 1,
    // "natural".
    const int32_t st = SortType >= flvSortTypeAlphabetical && SortType <= flvSortTypeRandom ? SortType : 1;
    if (all || st != flvSortTypeNatural) Doc.WriteString(Section, "sort_algorithm", SortTypeNames[st]);
    if (all || !SortIgnoreCase) WriteFlag(Doc, Section, "sort_ignorecase", SortIgnoreCase);
    if (all || !SortStable) WriteFlag(Doc, Section, "sort_stable", SortStable);
  }
  if (AllowColumnAutoSortSettings) {
    if (all || AutoSortColumn != flvColNone)
      Doc.WriteString(Section, "sort_auto_column", FileListViewColumnTypeToStr(AutoSortColumn, AutoSortIndex));
    if (all || AutoSortOrder != soAscending)
      Doc.WriteString(Section, "sort_auto_order", SortingOrderToStr(AutoSortOrder));
  }
}

// Reads what SaveSettings wrote. For most keys LoadDefaultValueIfNoKey decides what a missing one
// means: the default if true, the present value if false. The sort type and the automatic sorting
// don't follow it; without their keys they become natural, no column and ascending.
void TFileListViewCore::LoadSettings(const TDocINI& Doc, const std::string& Section, bool LoadDefaultValueIfNoKey,
                                     bool StartUpLoad) {
  const bool defaults = LoadDefaultValueIfNoKey;
  auto& nf = FileNameFilter();
  auto& ef = FileExtensionFilter();
  std::string v;

  // The name filter takes its four values in one call.
  std::string nameText = defaults ? std::string() : nf.FilterStr();
  // The text already holds the fallback, which has to survive when the key is missing, hence the
  // ignored result.
  Doc.TryReadString(Section, "filter_name", nameText);
  const bool matchCase = ReadFlag(Doc, Section, "filter_name_matchcase", defaults ? true : nf.FilterStrMatchCase);
  const bool matchAll = ReadFlag(Doc, Section, "filter_name_matchall", defaults ? false : nf.FilterStrMatchAll);
  const bool regex = ReadFlag(Doc, Section, "filter_name_regex", defaults ? false : nf.FilterStrIsRegex);
  nf.SetFilter(nameText, regex, matchCase, matchAll);

  if (Doc.TryReadString(Section, "filter_extension", v)) ef.SetCurrentExtensions(v);
  else if (defaults) ef.SetCurrentExtensions(std::string());
  if (ShowFilterFileType) {
    if (Doc.TryReadString(Section, "filter_filetype", v)) ef.SetFilterFileType(v);
    else if (defaults) ef.SetFilterFileType("all");
  }
  if (ShowFilterOptOnlyTextFiles)
    AddOnlyTextFiles = ReadFlag(Doc, Section, "onlytextfiles", defaults ? AddOnlyTextFilesDefault : AddOnlyTextFiles);
  if (ShowFilterOptOnlyBinaryFiles)
    AddOnlyBinaryFiles =
        ReadFlag(Doc, Section, "onlybinaryfiles", defaults ? AddOnlyBinaryFilesDefault : AddOnlyBinaryFiles);
  SearchSubDirectories = ReadFlag(Doc, Section, "subdirectories", defaults ? true : SearchSubDirectories);
  AddHiddenFiles = ReadFlag(Doc, Section, "hiddenfiles", defaults ? false : AddHiddenFiles);
  ApplyFilterForSingleFiles =
      ReadFlag(Doc, Section, "filtersinglefiles", defaults ? false : ApplyFilterForSingleFiles);
  if (Doc.TryReadString(Section, "initialdir_search", v)) {
    // A stored folder that is empty or no longer exists is passed over and LastFolder keeps its
    // value; the default applies only when the key itself is missing.
    if (!v.empty() && IsExistingFolder(v)) LastFolder = v;
  } else if (defaults) {
    LastFolder.clear();
  }

  bool anyColumn = false, anyWidth = false;
  if (AllowColumnCustomization && Doc.TryReadString(Section, "columns", v) && !v.empty()) {
    // The order is rebuilt from the text. Pieces that are malformed or name an unknown or
    // unavailable column are skipped, so settings saved with another set of columns can still be
    // read.
    ColumnOrder.clear();
    std::vector<bool> placed(ColumnInfos.size(), false);
    for (const auto& piece : SplitPieces(v)) {
      TFileListViewColumnType type;
      int32_t id = 0, flag = 0;
      if (!ParseColumnPiece(piece, type, id, flag)) continue;
      const int32_t c = ColumnInfoIndex(type, id, false);
      // A column named twice keeps its first place.
      if (c < 0 || !ColumnInfos[size_t(c)].Available || placed[size_t(c)]) continue;
      placed[size_t(c)] = true;
      ColumnOrder.push_back(c);
      ColumnInfos[size_t(c)].Visible = flag == 1;
      anyColumn = true;
    }
    // Available columns the text doesn't name go to the end in index order and keep their Visible
    // flag. With columns 0 to 3 and a text naming 2 and then 0, the order becomes 2 0 1 3. Without
    // this they would be missing from ColumnOrder.
    for (size_t c = 0; c < ColumnInfos.size(); ++c)
      if (ColumnInfos[c].Available && !placed[c]) ColumnOrder.push_back(int32_t(c));
    // Position and VisibleColumnIndexes are both derived from ColumnOrder, so all three have to be
    // renewed together.
    VisibleColumnIndexes.clear();
    for (size_t p = 0; p < ColumnOrder.size(); ++p) {
      auto& r = ColumnInfos[size_t(ColumnOrder[p])];
      r.Position = int32_t(p);
      if (r.Visible) VisibleColumnIndexes.push_back(ColumnOrder[p]);
    }
    // Reads VisibleColumnIndexes and therefore has to follow the loop that fills it.
    UpdateReadOutFromColumns();
  }
  if (Doc.TryReadString(Section, "columnwidths", v) && !v.empty()) {
    // On a start-up load the widths are brought to a base of 96 pixels per inch: at 144 the scale
    // is 1.5 and a stored 150 becomes 100. A resolution of 0 is left at scale 1, as it would
    // otherwise lead to a division by zero.
    const double scale = StartUpLoad && ScreenPixelsPerInch != 96 && ScreenPixelsPerInch != 0
                             ? double(ScreenPixelsPerInch) / 96.0
                             : 1.0;
    for (const auto& piece : SplitPieces(v)) {
      TFileListViewColumnType type;
      int32_t id = 0, width = 0;
      if (!ParseColumnPiece(piece, type, id, width)) continue;
      const int32_t c = ColumnInfoIndex(type, id, false);
      if (c < 0) continue;
      ColumnInfos[size_t(c)].Width = int32_t(std::nearbyint(double(width) / scale));
      anyWidth = true;
    }
  }
  // Waits until both keys have been read, so that new order and new widths reach the view in one
  // update.
  if (anyColumn) UpdateColumns(true, true, true);
  else if (anyWidth) UpdateColumns(false, true, false);

  if (AllowColumnSortAlgoSettings) {
    // Stays in force when the key is missing or holds none of the four names.
    SortType = flvSortTypeNatural;
    if (Doc.TryReadString(Section, "sort_algorithm", v))
      for (int32_t t = 0; t < 4; ++t)
        if (v == SortTypeNames[t]) SortType = TFileListViewSortType(t);
    SortIgnoreCase = ReadFlag(Doc, Section, "sort_ignorecase", SortIgnoreCase);
    SortStable = ReadFlag(Doc, Section, "sort_stable", SortStable);
  }
  if (AllowColumnAutoSortSettings) {
    // A missing key is read as the text "none". A text that can't be converted to a column type
    // leaves the automatic sort column and its index as they are.
    if (!Doc.TryReadString(Section, "sort_auto_column", v)) v = "none";
    TFileListViewColumnType type;
    int32_t id = 0;
    if (FileListViewColumnTypeFromStr(v, type, id)) {
      AutoSortColumn = type;
      AutoSortIndex = id;
    }
    AutoSortOrder = Doc.TryReadString(Section, "sort_auto_order", v) ? StrToSortingOrder(v, soAscending) : soAscending;
  }
}

// Puts back the defaults in memory without touching a settings file. Column order and visibility,
// sort method and automatic sorting are reset only where the user is allowed to customize them;
// filters, search options and column widths are reset in any case.
void TFileListViewCore::ResetSettings() {
  SearchSubDirectories = true;
  AddHiddenFiles = false;
  ApplyFilterForSingleFiles = false;
  AddOnlyTextFiles = AddOnlyTextFilesDefault;
  AddOnlyBinaryFiles = AddOnlyBinaryFilesDefault;
  SaveBaseDir = false;
  BaseDir.clear();
  FileExtensionFilter().Reset();
  FileNameFilter().Reset();
  bool widthChanged = false;
  for (auto& r : ColumnInfos) {
    // Has to be noted before the next line overwrites the width. It is used at the end, where a
    // list without column customization is updated only if a width really changed.
    widthChanged = widthChanged || r.Width != r.DefaultWidth;
    r.Width = r.DefaultWidth;
  }
  if (AllowColumnCustomization) {
    TFileListViewColumnVisInfoArray list;
    GetDefaultColumnVisInfo(list);
    ApplyColumnVisInfo(false, true, list);
  }
  if (AllowColumnSortAlgoSettings) {
    SortType = flvSortTypeNatural;
    SortIgnoreCase = true;
    SortStable = true;
  }
  if (AllowColumnAutoSortSettings) {
    AutoSortColumn = flvColNone;
    AutoSortIndex = 0;
    AutoSortOrder = soAscending;
  }
  if (AllowColumnCustomization) UpdateColumns(true, true, true);
  else if (widthChanged) UpdateColumns(false, true, false);
}
