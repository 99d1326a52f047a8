// Adding files and folders to the file list: the one-entry procedure, the record makers,
// folder searches and the finishing step.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileListViewCore.h"
#include "ZelFileAndDirFuncs.h"
#include "ZelFileExtensions.h"
#include "ZelTextFiles.h"

namespace {

const char* const AudioExtensions[] = {"MP3", "FLAC", "OGG", "OGA", "WMA", "WAV", "WAVE", "OPUS", "AAC", "SPX",
                                       "SPEEX", "APE", "WV", "BWF", "MP2", "M4A", "M4B", "MKA", "AC3", "RA"};
const char* const VideoExtensions[] = {"MP4", "AVI",  "WEBM", "MKV", "OGV", "MPG", "MPEG", "WMV",
                                       "M4V", "MP4V", "FLV",  "F4V", "3GP", "3GPP", "3GV", "3G2",
                                       "DIVX", "RM",  "RV",   "RMVB", "MOV", "QT"};

template <size_t N>
bool InList(const char* const (&List)[N], const std::string& Ext) {
  return std::any_of(std::begin(List), std::end(List), [&](const char* e) { return Ext == e; });
}

// The last component of a path, trailing "/" left aside ("\\" and ":" belong to the name).
std::string NamePart(const std::string& Path) {
  size_t end = Path.size();
  while (end > 1 && Path[end - 1] == '/') --end;
  const size_t p = Path.find_last_of('/', end - 1 < Path.size() ? end - 1 : std::string::npos);
  return p == std::string::npos ? Path.substr(0, end) : Path.substr(p + 1, end - p - 1);
}

TDateTime LocalTime(const struct timespec& T) { return UnixTimeToLocalDateTime(T.tv_sec, T.tv_nsec); }

// Read only on Linux: no write permission bit at all, or the user cannot write the file
// (permissions, an immutable file, a read-only mount).
bool IsReadOnly(const std::string& Name, uint32_t Mode) { return (Mode & 0222) == 0 || ::access(Name.c_str(), W_OK) != 0; }

}  // namespace

bool FileListViewIsAudioExtension(const std::string& Ext) { return InList(AudioExtensions, Ext); }
bool FileListViewIsVideoExtension(const std::string& Ext) { return InList(VideoExtensions, Ext); }

namespace {

// Whether the folder of Name lists its last component, and whether as a folder: for a name
// whose folder may be listed but not searched.
bool ListedInItsFolder(const std::string& Name, bool& IsFolder) {
  const size_t slash = Name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : Name.substr(0, slash);
  const std::string last = slash == std::string::npos ? Name : Name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  const TOpenFolder dir(::opendir(folder.c_str()));
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir.get()))
    if (last == e->d_name) {
      IsFolder = e->d_type == DT_DIR;
      return true;
    }
  return false;
}

}  // namespace

bool FileListViewFindFirst(const std::string& Name, TFileListViewSearchData& Data, bool WithTimes) {
  struct stat st {};
  if (Name.empty()) return false;
  if (::lstat(Name.c_str(), &st) != 0) {
    // A folder that may be listed but not searched: the name is there (as ls lists it),
    // its size, times and mode are not to be had.
    bool folder = false;
    if (errno != EACCES || !ListedInItsFolder(Name, folder)) return false;
    Data = TFileListViewSearchData();
    Data.IsFolder = folder;
    const std::string name = NamePart(Name);
    Data.Hidden = name.size() > 1 && name[0] == '.';
    Data.StatusUnknown = true;
    return true;
  }
  const bool link = S_ISLNK(st.st_mode);
  if (link) {
    struct stat target {};
    if (::stat(Name.c_str(), &target) == 0) st = target;
  }
  Data = TFileListViewSearchData();
  Data.IsLink = link;
  Data.IsFolder = S_ISDIR(st.st_mode);
  Data.Size = Data.IsFolder ? 0 : int64_t(st.st_size);
  const std::string name = NamePart(Name);
  Data.Hidden = name.size() > 1 && name[0] == '.' && name != "..";
  Data.ReadOnly = IsReadOnly(Name, st.st_mode);
  Data.Time = LocalTime(st.st_mtim);
  if (WithTimes) {
    Data.Accessed = LocalTime(st.st_atim);
    Data.Modified = Data.Time;
    Data.Created = LocalTime(st.st_ctim);
    struct statx sx {};
    if (::statx(AT_FDCWD, Name.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
      struct timespec b {};
      b.tv_sec = sx.stx_btime.tv_sec;
      b.tv_nsec = sx.stx_btime.tv_nsec;
      Data.Created = LocalTime(b);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Records of one kind
// ---------------------------------------------------------------------------

// A placeholder while the readers fill it later, else the file read at once (the readers'
// record maker, which also keeps a reader object that raises from escaping).
int32_t TFileListViewCore::ReadAudioInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderAudio, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadVideoInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderVideo, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadImageInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderImage, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadDocumentInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderDocument, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadAttributeInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderAttributes, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadTextInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderText, AFileName, AIndex);
}
int32_t TFileListViewCore::ReadVolumeInfo(const std::string& AFileName, int32_t AIndex) {
  return MakeReaderRecord(flvReaderVolume, AFileName, AIndex);
}

int32_t TFileListViewCore::AddFolderInfo(int32_t AFileCount, int32_t AFileCountDirect, int32_t AFolderCount,
                                         int32_t AFolderCountDirect, int32_t ADepth, int64_t ASizeDirect) {
  FolderInfos.push_back({AFileCount, AFileCountDirect, AFolderCount, AFolderCountDirect, ADepth, ASizeDirect});
  return int32_t(FolderInfos.size()) - 1;
}

// ---------------------------------------------------------------------------
// Duplicates
// ---------------------------------------------------------------------------

void TFileListViewCore::NoteAddedName(const std::string& N) {
  FDuplicateFilter->Add(N);
  if (FDuplicateFilter->CountItemsAdded() > DuplicateFilterLimit) {
    const uint64_t bits = FDuplicateFilter->FilterSize();
    const uint64_t newBits = std::min<uint64_t>(bits < 5000 ? 64937 : bits * 3 + 13, 0x7FFFFFFF);
    FDuplicateFilter = std::make_unique<TBloomFilter>(uint32_t(newBits));
    for (const auto& e : FileItems) FDuplicateFilter->Add(e.FileName);
    DuplicateFilterLimit = int32_t(newBits * 8 / 10);
  }
  if (FNameIndexValid) {
    ++FNameIndex[N];
    ++FNameIndexCount;
  }
  if (FImportDepth > 0) ++LastImportReport.EntriesAdded;
  if (FAddingReport) ++LastFolderSearchReport.EntriesAdded;
  ImportNoteEntry(FileItems.size() - 1);
}

bool TFileListViewCore::ContainsFile(const std::string& AFileName) {
  if (!FDuplicateFilter->Contains(AFileName)) return false;
  // The exact answer comes from an index of the full names; it is rebuilt when the entries
  // were changed behind its back.
  if (!FNameIndexValid || FNameIndexCount != FileItems.size()) {
    FNameIndex.clear();
    for (const auto& e : FileItems) ++FNameIndex[e.FileName];
    FNameIndexCount = FileItems.size();
    FNameIndexValid = true;
  }
  const auto it = FNameIndex.find(AFileName);
  return it != FNameIndex.end() && it->second > 0;
}

// ---------------------------------------------------------------------------
// One entry
// ---------------------------------------------------------------------------

TFileListViewItem& TFileListViewCore::AppendEntry(const std::string& N, bool IsFolder) {
  FileItems.emplace_back();
  TFileListViewItem& e = FileItems.back();
  if (AutoItemIDs) e.ID = NextItemID++;
  e.Name = NamePart(N);
  e.FileName = N;
  e.PathLength = int32_t(std::min<int64_t>(UTF8CharCount(N), INT32_MAX));
  e.FolderLevel = PathDepth(N);
  e.IsFolder = IsFolder;
  e.IconIndex = IconIndexOf(N, IsFolder);
  e.CustomStrColumns.assign(size_t(std::max(CustomStrColumnCount, 0)), std::string());
  e.CustomIntColumns.assign(size_t(std::max(CustomIntColumnCount, 0)), 0);
  return e;
}

TFileListViewCore::TEntryMark TFileListViewCore::MarkEntries() const {
  TEntryMark m;
  m.Items = FileItems.size();
  m.Recent = RecentlyAddedItems.size();
  m.Records = {AudioInfos.size(),     VideoInfos.size(),     ImageInfos.size(),
               TextInfos.size(),      DocumentInfos.size(),  AttributeInfos.size(),
               VolumeInfos.size(),    FolderInfos.size(),    CheckSumInfos.size()};
  m.EntriesAdded = LastImportReport.EntriesAdded;
  m.SearchEntriesAdded = LastFolderSearchReport.EntriesAdded;
  return m;
}

void TFileListViewCore::TakeBackEntries(const TEntryMark& Mark) {
  // Only what was appended since the mark goes: nothing here needs memory.
  while (FileItems.size() > Mark.Items) FileItems.pop_back();
  RecentlyAddedItems.resize(std::min(RecentlyAddedItems.size(), Mark.Recent));
  auto back = [](auto& Array, size_t Size) {
    while (Array.size() > Size) Array.pop_back();
  };
  back(AudioInfos, Mark.Records[0]);
  back(VideoInfos, Mark.Records[1]);
  back(ImageInfos, Mark.Records[2]);
  back(TextInfos, Mark.Records[3]);
  back(DocumentInfos, Mark.Records[4]);
  back(AttributeInfos, Mark.Records[5]);
  back(VolumeInfos, Mark.Records[6]);
  back(FolderInfos, Mark.Records[7]);
  back(CheckSumInfos, Mark.Records[8]);
  LastImportReport.EntriesAdded = Mark.EntriesAdded;
  LastFolderSearchReport.EntriesAdded = Mark.SearchEntriesAdded;
  // The name index may hold the name: it is made anew when it is next needed. (The
  // duplicate filter may hold it too, which only costs an exact look the next time.)
  decltype(FNameIndex)().swap(FNameIndex);
  FNameIndexValid = false;
}

int32_t TFileListViewCore::AddEntry(const std::string& N, const TFileListViewSearchData& Data) {
  // Within an import that searched a folder: what the import has already is not offered.
  if (ImportHasName(N, Data)) return -1;
  if (OnCanAdd) {
    bool can = true;
    OnCanAdd(this, N, ItemCount(), Data.IsFolder, can);
    if (!can) return -1;
  }
  const std::string upperExt = UTF8UpperCase(ExtractExtNoDot(N));
  if (AllowFileListImport && !FileListExportExt.empty() && upperExt.size() == FileListExportExt.size() &&
      upperExt == UTF8UpperCase(FileListExportExt)) {
    // The names of that list are a list's names, also when a folder search found it.
    {
      const TRestore finding(FImportFinding, false);
      ImportListFile(N, false, false);
    }
    // A list whose entries took the memory ends the command of the list's own that found it
    // too (a folder search, Add Files, AddFile).
    if (FAddingReport && FImportDepth == 0 && LastImportReport.OutOfMemory) NoteOutOfMemory();
  }
  if (FileLimit > 0 && ItemCount() >= FileLimit) {
    if (!RemoveFilesToEnsureFileLimit) return -1;
    RemoveEntry(0);
  }
  if (!AllowDublicates && ContainsFile(N)) return -1;
  if (ApplyFilterForSingleFiles) {
    if (!FFileSizeFilter->AllowAllSizes && !FFileSizeFilter->IsAllowed(Data.Size)) return -1;
    if (!FFileNameFilter->AllowAllNames && !FFileNameFilter->Matches(N)) return -1;
    if (!AddHiddenFiles && Data.Hidden) return -1;
    if (AddOnlyTextFiles && !FolderSearchRunning && IsBinaryFile(N, 10000, 100000)) return -1;
    if (AddOnlyBinaryFiles && !FolderSearchRunning && !IsBinaryFile(N, 10000, 100000)) return -1;
  }
  std::string ext;
  if (!Data.IsFolder) {
    ext = upperExt;
    if (!FFileExtensionFilter->AllowAll() && !FFileExtensionFilter->IsAllowed(ext, !ApplyFilterForSingleFiles))
      return -1;
  }
  const int32_t category = Data.IsFolder ? int32_t(fcFolder) : GetFileCategoryByExtension(ext);
  // The records of the information kinds the entry gets (the others are pending or none).
  TEntryRecords records;
  records.Audio = category == fcAudio && ReadOutAudioInfo && FileListViewIsAudioExtension(ext);
  records.Video = category == fcVideo && ReadOutVideoInfo && FileListViewIsVideoExtension(ext);
  records.Image = category == fcImage && ReadOutImageInfo;
  records.Document = (category == fcDocument || category == fcWebsite) && ReadOutDocumentInfo;
  records.Text = ReadOutTextInfo;
  records.Attributes = ReadOutAttributes;
  records.Volume = ReadOutVolumeInfo;
  records.Folder = Data.IsFolder && ReadOutFolderInfo;
  if (!ImportRoomFor(N, records)) return -1;

  const int32_t i = ItemCount();
  // Memory can still run out while the entry is made (a command's bound is an estimate):
  // the entry and what it got so far are taken back, so the list stays whole. The command
  // stops there and says so; outside a command's bound the failure goes on to the caller.
  const TEntryMark mark = MarkEntries();
  try {
    RecentlyAddedItems.push_back(i);
    {
      TFileListViewItem& e = AppendEntry(N, Data.IsFolder);
      e.Size = Data.Size;
      e.Category = category;
      if (Data.IsFolder) {
        e.Ext = "DIR";
        e.FolderInfoIndex = flvInfoPending;
      } else {
        e.Ext = ext;
      }
      e.Date = Data.Time;
      e.Hidden = Data.Hidden;
      e.ReadOnly = Data.ReadOnly;
      e.FileStatUnknown = Data.StatusUnknown;
      if (ReadOutDates) {
        e.DateAccessed = Data.Accessed;
        e.DateModified = Data.Modified;
        e.DateCreated = Data.Created;
      }
      if (SaveBaseDir) e.BaseDir = BaseDir;
    }
    if (records.Folder) {
      int32_t files = 0, filesDirect = 0, folders = 0, foldersDirect = 0, depth = 0;
      int64_t total = 0, sizeDirect = 0;
      if (GetFolderStatisticsEx(N, files, filesDirect, folders, foldersDirect, total, sizeDirect, depth, false)) {
        FileItems[size_t(i)].FolderInfoIndex =
            AddFolderInfo(files, filesDirect, folders, foldersDirect, depth, sizeDirect);
        FileItems[size_t(i)].Size = total;
      }
    }
    if ((CustomStrColumnCount > 0 || CustomIntColumnCount > 0) && OnFetchCustomColumnContent) {
      TFileListViewItem& e = FileItems[size_t(i)];
      OnFetchCustomColumnContent(this, i, N, e.ID, e.CustomStrColumns, e.CustomIntColumns);
    }

    // The information kinds, each a record made now, a record to be read later (-2) or none.
    auto kind = [&](bool Applies, bool Record, auto Maker) -> int32_t {
      if (!Applies) return flvInfoNone;
      return Record ? (this->*Maker)(N, -1) : flvInfoPending;
    };
    int32_t audio = flvInfoNone, video = flvInfoNone;
    if (category == fcAudio) audio = records.Audio ? ReadAudioInfo(N, -1) : ReadOutAudioInfo ? flvInfoNone : flvInfoPending;
    if (category == fcVideo) video = records.Video ? ReadVideoInfo(N, -1) : ReadOutVideoInfo ? flvInfoNone : flvInfoPending;
    const int32_t image = kind(category == fcImage, records.Image, &TFileListViewCore::ReadImageInfo);
    const int32_t document =
        kind(category == fcDocument || category == fcWebsite, records.Document, &TFileListViewCore::ReadDocumentInfo);
    const int32_t text = records.Text ? ReadTextInfo(N, -1) : flvInfoNone;
    const int32_t attributes = records.Attributes ? ReadAttributeInfo(N, -1) : flvInfoNone;
    const int32_t volume = records.Volume ? ReadVolumeInfo(N, -1) : flvInfoNone;
    TFileListViewItem& e = FileItems[size_t(i)];
    e.AudioInfoIndex = audio;
    e.VideoInfoIndex = video;
    e.ImageInfoIndex = image;
    e.DocumentInfoIndex = document;
    e.TextInfoIndex = text;
    e.AttributeInfoIndex = attributes;
    e.VolumeInfoIndex = volume;
    e.CheckSumInfoIndex = flvInfoNone;

    NoteAddedName(N);
  } catch (const std::bad_alloc&) {
    TakeBackEntries(mark);
    if (!MemoryBoundOpen()) throw;
    NoteOutOfMemory();
    return -1;
  }
  return i;
}

// ---------------------------------------------------------------------------
// Files, folders and the finishing step
// ---------------------------------------------------------------------------

// A command of the list's own that adds (a folder search, Add Files, AddFile, the batch
// command line), while it lives (Own): its entries, and those of the lists it imports,
// count in the folder search's report, and (Bounded) the memory bound is open unless a
// command around it has one. Memory that runs out as the bound opens leaves all as it was.
class TFileListAddingScope {
 public:
  TFileListAddingScope(TFileListViewCore& L, bool Own, bool Bounded = true) : FL(L), FWasAdding(L.FAddingReport) {
    if (!Own) return;
    if (Bounded && !FL.MemoryBoundOpen()) {
      FL.OpenMemoryBound();
      FOpened = true;
    }
    FL.FAddingReport = true;
  }
  ~TFileListAddingScope() {
    if (FOpened) FL.CloseMemoryBound();
    FL.FAddingReport = FWasAdding;
  }
  TFileListAddingScope(const TFileListAddingScope&) = delete;
  TFileListAddingScope& operator=(const TFileListAddingScope&) = delete;

 private:
  TFileListViewCore& FL;
  bool FWasAdding;
  bool FOpened = false;
};

// One folder search: the search runs (and refuses other commands) and the view's update is
// open while it lives (the update of a folder batch stands for it), and a search of the
// list's own bounds the memory its entries take as an import does. All is given back
// however the search is left, also when memory runs out as it begins; the search's window
// goes with it unless a batch or an import keeps it.
class TFileListFolderSearchScope {
 public:
  TFileListFolderSearchScope(TFileListViewCore& L, bool Own, bool DropWindow)
      : FL(L), FWindow{L, DropWindow}, FUpdate(L, !L.FolderBatchOpen), FAdding(L, Own) {
    FL.FolderSearchRunning = true;
  }
  ~TFileListFolderSearchScope() {
    FL.FRunningFinder = nullptr;
    FL.BaseDir.clear();
    FL.FolderSearchRunning = false;
  }
  TFileListFolderSearchScope(const TFileListFolderSearchScope&) = delete;
  TFileListFolderSearchScope& operator=(const TFileListFolderSearchScope&) = delete;

 private:
  struct TWindow {
    TFileListViewCore& FL;
    bool Drop;
    ~TWindow() {
      if (Drop && !FL.FolderBatchOpen) FL.FProgressDialog.reset();
    }
  };
  TFileListViewCore& FL;
  const TWindow FWindow;
  const TFileListViewCore::TViewUpdate FUpdate;
  const TFileListAddingScope FAdding;
};

template <class TAdd>
void TFileListViewCore::AddWithinMemory(const TAdd& Add, bool Bounded, bool AFinish) {
  if (!FolderBatchOpen && !MemoryBoundOpen()) LastFolderSearchReport = TFileListViewSearchReport();
  if (!LastFolderSearchReport.OutOfMemory) {
    try {
      const TFileListAddingScope adding(*this, true, Bounded);
      Add();
    } catch (const std::bad_alloc&) {
      // Memory ran out outside the entries (an entry that could not be made was taken back
      // whole), also as the bound opened: the entries added so far stay, and the command
      // says it stopped.
      NoteOutOfMemory();
    }
  }
  if (AFinish) FinishWithinMemory(LastFolderSearchReport.OutOfMemory);
}

int64_t TFileListViewCore::AddFile(const std::string& AFileName, bool AFinish) {
  if (CommandRefused()) return -1;
  int64_t result = -1;
  // One name opens no memory bound of its own (that reads what the system has, which takes
  // far longer than the entry: an owner adds many files one by one): a folder it names is
  // searched within a bound, a list file imported within one.
  AddWithinMemory([&] { result = AddName(AFileName); }, false, AFinish);
  return result;
}

int64_t TFileListViewCore::AddName(const std::string& AFileName) {
  TFileListViewSearchData data;
  return FileListViewFindFirst(AFileName, data, ReadOutDates) ? AddFound(AFileName, data) : -1;
}

int64_t TFileListViewCore::AddFound(const std::string& N, const TFileListViewSearchData& Data) {
  if (!Data.IsFolder) return AddFiles ? AddEntry(N, Data) : -1;
  // A folder the lists of an import name again (a folder column names it on every row) is
  // searched once.
  if (FImportDepth > 0 && !FolderSearchRunning && ImportSkipsFolder(N)) return -1;
  int64_t result = -1;
  if (AddFolders) result = AddEntry(N, Data);
  if (AddFilesFromFolders) SearchFolder(N, SearchSubDirectories, false);
  return result;
}

void TFileListViewCore::AddFileNames(const TStrArray& ANames, bool AFinish) {
  if (ANames.empty() || CommandRefused()) return;
  AddWithinMemory(
      [&] {
        const TViewUpdate update(*this);
        AddNames(ANames);
      },
      true, AFinish);
}

void TFileListViewCore::AddNames(const TStrArray& ANames) {
  for (const std::string& n : ANames) {
    // Once the entries took the memory the command may take, the later names add nothing.
    if (LastFolderSearchReport.OutOfMemory) return;
    AddName(n);
  }
}

void TFileListViewCore::AddFolder(const std::string& AFolder, bool ASearchSubDirectories, bool AFinish) {
  if (CommandRefused()) return;
  // A search has a report of its own, unless a folder batch or a command around it shares
  // one.
  if ((AddFiles || AddFolders) && !FolderBatchOpen && !MemoryBoundOpen())
    LastFolderSearchReport = TFileListViewSearchReport();
  SearchFolder(AFolder, ASearchSubDirectories, AFinish);
}

void TFileListViewCore::SearchFolder(const std::string& AFolder, bool ASearchSubDirectories, bool AFinish) {
  if (!AddFiles && !AddFolders) return;
  // A folder that a list names, which a folder search imports, is not a second search.
  if (FolderSearchRunning) return;
  // An import that has ended adds nothing more.
  if (FImportDepth > 0 && ImportEnded()) return;
  // A search of the list's own (outside an import) reports in the report AddFolder or the
  // command that named the folder began, shared by the folders of one batch and with the
  // names of Add Files: once their entries took the memory, the later folders add nothing.
  const bool own = FImportDepth == 0;
  if (own && LastFolderSearchReport.OutOfMemory) return;
  try {
    // An import searches the folders its lists name in its own window ("Import File List"),
    // which stays for the rest of the import: its Cancel ends the whole import.
    const bool importWindow = FImportDepth > 0 && FImportOwnsProgress && FProgressDialog;
    if (ShowFileSearchProgressDialog) {
      if (!FProgressDialog) FProgressDialog = CreateSearchProgress();
      if (FProgressDialog) {
        if (FProgressDialog->Canceled()) {
          if (FImportDepth > 0) LastImportReport.Canceled = true;
          return;
        }
        if (!importWindow) FProgressDialog->Start(Texts, AddFolders);
      }
    }
    // Everything the search sets is given back however it is left (memory that runs out, a
    // handler that raises): a later command finds the list as it was.
    const TFileListFolderSearchScope scope(*this, own, ShowFileSearchProgressDialog && !importWindow);
    BaseDir = AFolder;
    TFileFinderObj finder(AFolder, ASearchSubDirectories);
    finder.StoreLists = false;
    finder.StoreRecords = false;
    finder.IncludeFiles = AddFiles;
    finder.IncludeFolders = AddFolders;
    finder.IncludeHidden = AddHiddenFiles;
    finder.OnlyTextFiles = AddOnlyTextFiles;
    finder.OnlyBinaryFiles = AddOnlyBinaryFiles;
    finder.ExtensionFilter = std::make_unique<TFileExtensionFilterObj>();
    finder.ExtensionFilter->Assign(*FFileExtensionFilter);
    finder.NameFilter = std::make_unique<TFileNameFilterObj>();
    finder.NameFilter->Assign(*FFileNameFilter);
    finder.OnFoundSearchRec = [this](TFileFinderObj* S, const std::string& Path, const TFileFinderSearchRec& Rec,
                                     int32_t Total, int32_t FA, int32_t FS, int32_t DA, int32_t DS, bool IsFolder) {
      FinderFileFound(S, Path, Rec, Total, FA, FS, DA, DS, IsFolder);
    };
    if (ShowFileSearchProgressDialog)
      finder.OnFolder = [this](TFileFinderObj* S, const std::string& Folder, int32_t FA, int32_t FS, int32_t DA,
                               int32_t DS) { FinderProgress(S, Folder, FA, FS, DA, DS); };
    FRunningFinder = &finder;
    finder.Search();
    FoldersNotRead.insert(FoldersNotRead.end(), finder.UnreadableFolders.begin(), finder.UnreadableFolders.end());
    if (FImportDepth > 0 && FProgressDialog && FProgressDialog->Canceled()) LastImportReport.Canceled = true;
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the entries (an entry that could not be made was taken back
    // whole), also as the search began: the entries found so far stay, and the search says
    // it stopped. An import's search leaves it to the import.
    if (!own) throw;
    NoteOutOfMemory();
  }
  if (!AFinish) return;
  if (own) FinishWithinMemory(LastFolderSearchReport.OutOfMemory);
  else FinishAddingAndRefresh();
}


void TFileListViewCore::FinderFileFound(TFileFinderObj* Sender, const std::string& Path,
                                        const TFileFinderSearchRec& SearchRec, int32_t /*TotalSize*/,
                                        int32_t /*FilesAccepted*/, int32_t FilesSeen, int32_t /*FoldersAccepted*/,
                                        int32_t FoldersSeen, bool IsFolder) {
  TFileListViewSearchData data;
  if (ReadOutDates && !SearchRec.StatusUnknown) FileListViewFindFirst(Path, data, true);
  data.IsFolder = IsFolder;
  data.Size = IsFolder ? 0 : SearchRec.Size;
  data.Hidden = SearchRec.Name.size() > 1 && SearchRec.Name[0] == '.';
  data.StatusUnknown = SearchRec.StatusUnknown;
  data.IsLink = SearchRec.IsLink;
  data.ReadOnly = !data.StatusUnknown && IsReadOnly(Path, SearchRec.Mode);
  data.Time = SearchRec.Time;
  {
    const TRestore finding(FImportFinding, FImportNames != nullptr);
    AddEntry(Path, data);
  }
  // A command whose entries took the memory it may take ends its folder search.
  if (MemoryBoundOpen() && BoundOutOfMemory() && Sender) Sender->Cancel = true;
  if (ShowFileSearchProgressDialog && FProgressDialog) {
    FProgressDialog->SetCurrentFile(Path);
    FProgressDialog->SetSearchedFiles(FilesSeen);
    FProgressDialog->SetSearchedFolders(FoldersSeen);
    FProgressDialog->Refresh();
    if (FProgressDialog->Canceled() && Sender) Sender->Cancel = true;
  }
}

void TFileListViewCore::FinderProgress(TFileFinderObj* Sender, const std::string& Folder, int32_t /*FilesAccepted*/,
                                       int32_t FilesSeen, int32_t /*FoldersAccepted*/, int32_t FoldersSeen) {
  if (!ShowFileSearchProgressDialog || !FProgressDialog) return;
  FProgressDialog->SetCurrentFolder(Folder);
  FProgressDialog->SetSearchedFiles(FilesSeen);
  FProgressDialog->SetSearchedFolders(FoldersSeen);
  FProgressDialog->Refresh();
  if (FProgressDialog->Canceled() && Sender) Sender->Cancel = true;
}

void TFileListViewCore::CancelFolderSearch() {
  if (FRunningFinder) FRunningFinder->Cancel = true;
}

void TFileListViewCore::FinishAdding() {
  bool sorted = false;
  if (AutoSortColumn != flvColNone) {
    AutoSort();
    sorted = true;
  }
  if (OnAddingDone) OnAddingDone(this, RecentlyAddedItems);
  RecentlyAddedItems.clear();
  if (!UseThreads) return;
  const std::pair<bool, TFileListViewReaderKind> kinds[] = {
      {ReadOutAudioInfo, flvReaderAudio},       {ReadOutVideoInfo, flvReaderVideo},
      {ReadOutTextInfo, flvReaderText},         {ReadOutCheckSums, flvReaderCheckSums},
      {ReadOutImageInfo, flvReaderImage},       {ReadOutDocumentInfo, flvReaderDocument},
      {ReadOutAttributes, flvReaderAttributes}, {ReadOutVolumeInfo, flvReaderVolume}};
  for (const auto& [on, kind] : kinds)
    if (on) StartReader(kind, sorted);
}

void TFileListViewCore::FinishAddingAndRefresh() {
  if (UpdateOpen) return;
  RefreshList();
  FinishAdding();
}

void TFileListViewCore::BeginUpdate() {
  ViewBeginUpdate();
  UpdateOpen = true;
}

void TFileListViewCore::EndUpdate() {
  UpdateOpen = false;
  // The view's update ends also when the finishing step fails (memory that runs out).
  struct TEnd {
    TFileListViewCore& Core;
    ~TEnd() { Core.ViewEndUpdate(); }
  } end{*this};
  RefreshList();
  FinishAdding();
}

void TFileListViewCore::BeginFolderBatch() {
  ViewBeginUpdate();
  FolderBatchOpen = true;
  LastFolderSearchReport = TFileListViewSearchReport();
}

void TFileListViewCore::EndFolderBatch() {
  ViewEndUpdate();
  FolderBatchOpen = false;
  FProgressDialog.reset();
}

void TFileListViewCore::AddBatchFilesAndFolders(const TStrArray& Files, const TStrArray& Folders,
                                                const TKeyValueArrayObj& KeyValues) {
  if (CommandRefused()) return;
  ShowFileSearchProgressDialog = false;
  ShowFileIcons = false;
  // The files, then the folders with the filters the keys set (each searched and finished
  // as AddFolderDefault does), within one memory bound and one report.
  AddWithinMemory(
      [&] {
        AddNames(Files);
        if (Folders.empty() || LastFolderSearchReport.OutOfMemory) return;
        auto text = [&](const char* Key) { return TrimStr(KeyValues.GetValue(Key, std::string())); };
        auto flag = [&](const char* Key) { return KeyValues.GetValue(Key, std::string()) == "1"; };
        auto commas = [](std::string S) {
          for (char& c : S)
            if (c == '-' || c == '/' || c == ';') c = ',';
          return S;
        };
        const std::string name = text("filter-name");
        const std::string ext = commas(text("filter-ext"));
        const std::string type = commas(text("filter-type"));
        const std::string addFiles = text("add-files");
        const std::string addFolders = text("add-folders");
        FFileNameFilter->FilterStrIsRegex = flag("filter-name-regex");
        FFileNameFilter->FilterStrMatchCase = flag("filter-name-matchcase");
        FFileNameFilter->FilterStrMatchAll = flag("filter-name-matchall");
        SearchSubDirectories = flag("search-subdirs");
        AddHiddenFiles = flag("filter-hiddenfiles");
        AddOnlyTextFiles = flag("filter-onlytextfiles");
        AddOnlyBinaryFiles = flag("filter-onlybinaryfiles");
        SaveBaseDir = flag("keep-subdirs");
        if (!name.empty()) FFileNameFilter->SetFilterStr(name);
        if (!ext.empty()) FFileExtensionFilter->AddAllowedExtensions(ext, ",", true);
        if (!type.empty()) FFileExtensionFilter->SetFilterFileType(type);
        if (!addFiles.empty()) AddFiles = addFiles == "1";
        if (!addFolders.empty()) AddFolders = addFolders == "1";
        for (const std::string& f : Folders) AddFolderDefault(f);
      },
      true, false);
  // Memory that ran out before a folder's search could finish the entries (the files', or
  // those of a search whose finishing step ran out too): they are kept and shown as a
  // search's would have been.
  if (!Folders.empty() && LastFolderSearchReport.OutOfMemory && !RecentlyAddedItems.empty())
    FinishWithinMemory(LastFolderSearchReport.OutOfMemory);
}
