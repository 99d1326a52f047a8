// Import and export of file lists.
#include <climits>
#include <cstdlib>

#include <algorithm>

#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "PlatformFiles.h"
#include "ZelAudioInfoConsts.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelFileExtensions.h"
#include "ZelTextFiles.h"

namespace {

// The folder a playlist lies in, without its trailing separator.
std::string FolderOf(const std::string& FileName) {
  const size_t p = FileName.find_last_of("/\\");
  return p == std::string::npos ? std::string(".") : FileName.substr(0, p);
}

std::string CanonicalName(const std::string& FileName) {
  char buf[PATH_MAX];
  return ::realpath(FileName.c_str(), buf) ? std::string(buf) : FileName;
}

}  // namespace

bool TFileListViewCore::SaveFileList(const std::string& AFileName) {
  std::string text;
  for (const auto& e : FileItems) {
    text += e.FileName;
    text += "\r\n";
  }
  return WriteTextFile(text, AFileName, 65001, false, false, NoReplacement);
}

std::string TFileListViewCore::GetDurationFormat() const {
  if (IsColumnTypeVisible(flvColCombinedDuration)) return ExportFormat.CombinedDurationFormat;
  const bool audio = IsColumnTypeVisible(flvColAudioDuration);
  const bool video = IsColumnTypeVisible(flvColVideoDuration);
  if (audio && !video) return ExportFormat.AudioDurationFormat;
  if (video && !audio) return ExportFormat.VideoDurationFormat;
  return ExportFormat.CombinedDurationFormat;
}

bool TFileListViewCore::ImportFileNames(const TStrArray& AFileNames, bool APlaylistEntries, bool AFinish) {
  if (AFileNames.empty() || CommandRefused()) return false;
  bool ok = true;
  for (const std::string& n : AFileNames)
    if (!ImportFileList(n, APlaylistEntries, false)) {
      ok = false;
      break;
    }
  if (AFinish) FinishAddingAndRefresh();
  return ok;
}

bool TFileListViewCore::ImportFileList(const std::string& AFileName, bool APlaylistEntries, bool AFinish) {
  CommitCellEdit();
  if (CommandRefused()) return false;
  if (!FileExistsRegular(AFileName)) {
    if (AFinish) FinishAddingAndRefresh();
    return false;
  }
  // A list file that names itself, directly or through other list files, is read once.
  const std::string canonical = CanonicalName(AFileName);
  if (std::find(FImportsRunning.begin(), FImportsRunning.end(), canonical) != FImportsRunning.end()) return true;
  FImportsRunning.push_back(canonical);
  const std::string ext = UTF8UpperCase(ExtractExtNoDot(AFileName));
  bool result;
  if (ext == "CSV" || ext == "TSV" || ext == "ODS" || ext == "XLSX") result = ImportTable(AFileName, ext);
  else if (ext == "DIF") result = ImportRegexList(AFileName, false);
  else if (ext == "HTML" || ext == "HTM") result = ImportRegexList(AFileName, true);
  else if (ext == "M3U" || ext == "M3U8") result = ImportM3U(AFileName, APlaylistEntries);
  else if (ext == "EMP") result = ImportEMP(AFileName, APlaylistEntries);
  else result = ImportPlainList(AFileName);
  FImportsRunning.pop_back();
  if (AFinish) FinishAddingAndRefresh();
  return result;
}

bool TFileListViewCore::ImportPlainList(const std::string& FileName) {
  for (const std::string& name : FileListPlainNames(ReadTextFile(FileName)))
    if (FileExistsRegular(name)) AddFile(name, false);
  return true;
}

bool TFileListViewCore::ImportTable(const std::string& FileName, const std::string& Ext) {
  TStrArray2D table;
  if (Ext == "ODS") {
    TDocODSMinimal doc;
    doc.LoadFromFile(FileName);
    table = doc.GetData();
  } else if (Ext == "XLSX") {
    TDocXLSXMinimal doc;
    doc.LoadFromFile(FileName);
    table = doc.GetData();
  } else {
    TDocCSV doc;
    doc.LoadFromFile(FileName);
    doc.GetTable(table);
  }
  std::string path;
  for (const auto& row : table)
    for (const std::string& cell : row)
      if (FileListCellIsPath(cell, path)) AddFile(path, false);
  return true;
}

bool TFileListViewCore::ImportRegexList(const std::string& FileName, bool Html) {
  const std::string text = ReadTextFile(FileName);
  for (const std::string& name : Html ? FileListHTMLNames(text) : FileListDIFNames(text))
    if (FileExistsRegular(name)) AddFile(name, false);
  return true;
}

bool TFileListViewCore::ImportM3U(const std::string& FileName, bool PlaylistEntries) {
  const TFileListPlaylistEntries entries = FileListM3UEntries(ReadTextFile(FileName), FolderOf(FileName));
  BeginUpdate();
  for (const auto& e : entries) {
    if (PlaylistEntries) EnterPlaylistEntry(e.FileName, e, false);
    else AddFile(e.FileName, false);
  }
  EndUpdate();
  return true;
}

bool TFileListViewCore::ImportEMP(const std::string& FileName, bool PlaylistEntries) {
  const TFileListPlaylistEntries entries = FileListEMPEntries(ReadTextFile(FileName));
  if (PlaylistEntries) BeginUpdate();
  for (const auto& e : entries) {
    if (PlaylistEntries) EnterPlaylistEntry(e.FileName, e, true);
    else AddFile(e.FileName, false);
  }
  if (PlaylistEntries) EndUpdate();
  return true;
}

void TFileListViewCore::EnterPlaylistEntry(const std::string& Name, const TFileListPlaylistEntry& E, bool Emp) {
  const bool autoIDs = AutoItemIDs;
  AutoItemIDs = false;  // a direct entry has the ID 0
  TFileListViewItem& item = AppendEntry(Name, false);
  AutoItemIDs = autoIDs;
  item.Ext = UTF8UpperCase(ExtractExtNoDot(Name));
  item.Category = GetFileCategoryByExtension(item.Ext);
  const size_t index = FileItems.size() - 1;
  const int32_t audio = ReadAudioInfo(Name, -1);
  FileItems[index].AudioInfoIndex = audio;
  NoteAddedName(Name);
  TFileListViewAudioInfo& a = AudioInfos[size_t(audio)];
  if (Emp) {
    if (!E.Artist.empty()) a.Artist = E.Artist;
    if (!E.Title.empty()) a.Title = E.Title;
    a.Album = E.Album;
    a.Track = E.Track;
    a.Year = E.Year;
    a.Genre = E.Genre;
  } else {
    a.Artist = E.Artist;
    a.Title = E.Title;
    a.Album.clear();
    a.Genre.clear();
    a.Track.clear();
    a.Year.clear();
  }
  a.Duration = E.Duration;
  a.Comment.clear();
  a.SampleRate = 0;
  a.BitRate = 0;
  a.Channels = aicUnknown;
}
