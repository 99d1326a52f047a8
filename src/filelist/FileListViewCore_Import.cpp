// Import and export of file lists.
//
// A list file is read as UTF-8 with the bytes of names that are not UTF-8 kept as they are
// (Linux names are bytes): names come back byte for byte. A file in UTF-16 or UTF-32 (by its
// byte-order mark or its zero bytes) is decoded piece by piece as it is read. A name is taken
// as written, blanks included, and only when no such file exists in its trimmed form;
// relative names lie in the list file's folder. Every format is read piece by piece on a
// thread of its own, which hands the names it finds over in small batches while the progress
// window (the one of folder searches) stays served; a line or cell longer than any name is
// passed over without being held. The names are added with a step of that window each,
// whose Cancel ends the command and stops the reading thread at its next look at the feed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "PlatformFiles.h"
#include "PlatformMemory.h"
#include "ZelAudioInfoConsts.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelFileExtensions.h"
#include "ZelTextFiles.h"

// What a list file's reader, on a thread of its own, hands to the list: entries in batches of
// a few hundred, of which only two wait at any time (the reader waits for the list), so
// the import holds what it adds and little more. The list sets Stop to end the reading; the
// reader looks at it with every entry it hands over and between the pieces it reads, and
// reads no more than MaxAhead pieces beyond the list's last look at the feed (when the list
// thread waits for a processor, the reader waits for it): a Cancel in the list's window is
// heard before the reading goes further, however busy the machine is.
class TFileListImportFeed {
 public:
  static constexpr size_t BatchSize = 512;
  static constexpr int64_t CopiesPerBatch = int64_t(1) << 16;
  static constexpr size_t MaxWaiting = 2;
  static constexpr int MaxAhead = 4;

  std::atomic<bool> Stop{false};
  // Why the reading failed (empty: it did not); whether it ran out of memory.
  std::string Failure;
  bool OutOfMemory = false;

  // Reader side: hands an entry over; false once the reading is to stop.
  bool Put(TFileListPlaylistEntry&& Entry) {
    FCopies += Entry.Count;
    FBatch.push_back(std::move(Entry));
    FLastIsCells = false;
    if (FBatch.size() >= BatchSize) Flush();
    return !Stop.load(std::memory_order_relaxed);
  }
  // A name the list gives (TooLong: the first bytes of a text longer than any name).
  bool PutName(std::string&& Name, bool TooLong = false) {
    TFileListPlaylistEntry e;
    e.FileName = std::move(Name);
    e.TooLong = TooLong;
    return Put(std::move(e));
  }
  // A table's cell that may name a file Count times in a row (a repeated cell): its name,
  // TooLong, Count and Shared. The same name as the cell handed over just before adds to
  // that one's count (a table's repeated cells are no entries each), up to a batch's worth
  // of copies, so that the list gets to work on them soon.
  bool PutCells(TFileListPlaylistEntry&& Cell) {
    FCopies += Cell.Count;
    if (!FLastIsCells || FBatch.empty() || !Join(FBatch.back(), Cell)) FBatch.push_back(std::move(Cell));
    FLastIsCells = true;
    if (FBatch.size() >= BatchSize || FCopies >= CopiesPerBatch) Flush();
    return !Stop.load(std::memory_order_relaxed);
  }
  // A table's row that stands Rows times in a row: its cells that may name a file in their
  // order, each Count times in the row (Cells is used up). Neighbours of one name are one
  // cell; a row of one name hands that name on for all its copies at once, any other goes
  // over whole in one batch, as a row the list takes row by row.
  bool PutRow(std::vector<TFileListPlaylistEntry>& Cells, int64_t Rows) {
    size_t n = 0;
    for (size_t i = 0; i < Cells.size(); ++i) {
      if (n > 0 && Join(Cells[n - 1], Cells[i])) continue;
      if (n != i) Cells[n] = std::move(Cells[i]);
      ++n;
    }
    Cells.resize(n);
    if (Rows == 1 || n == 1) {
      for (TFileListPlaylistEntry& c : Cells) {
        c.Count *= Rows;
        if (!PutCells(std::move(c))) return false;
      }
      return !Stop.load(std::memory_order_relaxed);
    }
    if (n == 0) return !Stop.load(std::memory_order_relaxed);
    Cells[0].RowCells = int32_t(n);
    Cells[0].Rows = Rows;
    for (TFileListPlaylistEntry& c : Cells) {
      FCopies += c.Count * Rows;
      FBatch.push_back(std::move(c));
    }
    FLastIsCells = false;
    if (FBatch.size() >= BatchSize || FCopies >= CopiesPerBatch) Flush();
    return !Stop.load(std::memory_order_relaxed);
  }
  bool Stopped() const { return Stop.load(std::memory_order_relaxed); }
  // Reader side, between pieces: waits when it is MaxAhead pieces beyond the list's last
  // look, handing over what it found so far and asking the list to look; false once the
  // reading is to stop.
  bool Pace() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FLooks != FLooksSeen) {
        FLooksSeen = FLooks;
        FAhead = 0;
      }
      if (++FAhead <= MaxAhead) return !Stop.load();
    }
    Flush();
    std::unique_lock<std::mutex> lock(FLock);
    FWantLook = true;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FLooks != FLooksSeen || Stop.load(); });
    FLooksSeen = FLooks;
    FAhead = 0;
    return !Stop.load();
  }
  // Reader side: hands the last batch over and says that nothing more comes (also when
  // memory runs out handing it over: the batch is dropped and the shortage noted).
  void Finish() {
    try {
      Flush();
    } catch (const std::bad_alloc&) {
      OutOfMemory = true;
      FBatch.clear();
    }
    std::lock_guard<std::mutex> lock(FLock);
    FDone = true;
    FChanged.notify_all();
  }

  // List side: the next batch. Got: a batch in Batch; Waiting: none came within the time (or
  // the reader asks the list to look at its window); Done: the reader has finished and
  // everything was taken. Each call is a look that lets the reader go on.
  enum TTake { Got, Waiting, Done };
  TTake Take(TFileListPlaylistEntries& Batch, std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait_for(lock, Wait, [&] { return !FWaiting.empty() || FDone || FWantLook; });
    ++FLooks;
    if (FWantLook) {
      FWantLook = false;
      FChanged.notify_all();
    }
    if (FWaiting.empty()) return FDone ? Done : Waiting;
    Batch = std::move(FWaiting.front());
    FWaiting.pop_front();
    FChanged.notify_all();
    return Got;
  }
  // List side: ends the reading (the reader is woken when it waits).
  void End() {
    Stop = true;
    std::lock_guard<std::mutex> lock(FLock);
    FChanged.notify_all();
  }

 private:
  void Flush() {
    if (FBatch.empty()) return;
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return FWaiting.size() < MaxWaiting || Stop.load(); });
    if (!Stop.load()) FWaiting.push_back(std::move(FBatch));
    FBatch.clear();
    FCopies = 0;
    FLastIsCells = false;
    FChanged.notify_all();
  }
  // Adds Cell's count to Last when it is the same cell: the same name (and Last is known by
  // Cell's shared number, or by none), or the same shared number the list knows already.
  static bool Join(TFileListPlaylistEntry& Last, const TFileListPlaylistEntry& Cell) {
    if (Last.TooLong != Cell.TooLong) return false;
    if (Cell.FileName.empty() ? Last.Shared != Cell.Shared || Cell.Shared < 0
                              : Last.FileName != Cell.FileName ||
                                    (Last.Shared >= 0 && Cell.Shared >= 0 && Last.Shared != Cell.Shared))
      return false;
    if (Last.Shared < 0) Last.Shared = Cell.Shared;
    Last.Count += Cell.Count;
    return true;
  }
  TFileListPlaylistEntries FBatch;
  int64_t FCopies = 0;       // the copies the batch stands for
  bool FLastIsCells = false;  // its last entry is a table's cell that a repeat may add to
  std::deque<TFileListPlaylistEntries> FWaiting;
  bool FDone = false;
  uint64_t FLooks = 0, FLooksSeen = 0;  // the list's looks, and those the reader knows of
  int FAhead = 0;                       // pieces read since the last look the reader knows of
  bool FWantLook = false;
  std::mutex FLock;
  std::condition_variable FChanged;
};

namespace {

// The folder a list file lies in: absolute (against the working folder) and normalised.
std::string ListFolderOf(const std::string& FileName) {
  std::string full = FileName;
  if (full.empty() || full[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) full = std::string(buf) + "/" + full;
  }
  full = FileListResolveName(full, "/");
  const size_t p = full.rfind('/');
  return p == 0 || p == std::string::npos ? std::string("/") : full.substr(0, p);
}

std::string CanonicalName(const std::string& FileName) {
  char buf[PATH_MAX];
  return ::realpath(FileName.c_str(), buf) ? std::string(buf) : FileName;
}

bool Exists(const std::string& Name, bool AllowFolders) {
  struct stat st {};
  if (::stat(Name.c_str(), &st) == 0) return AllowFolders || S_ISREG(st.st_mode);
  // In a folder that may be listed but not searched a name is there when its folder lists
  // it, though its status cannot be had (adding it shows the error status, as a folder
  // search does).
  TFileListViewSearchData data;
  return errno == EACCES && FileListViewFindFirst(Name, data, false) && data.StatusUnknown &&
         (AllowFolders || !data.IsFolder);
}

int64_t FileSize(const std::string& Name) {
  struct stat st {};
  return ::stat(Name.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// The encoding of a text that starts with a UTF-16 or UTF-32 byte-order mark or is UTF-16
// or UTF-32 by its zero bytes (judged over its first 64 KiB, Head being the start of the
// file); 0 for every other text (read as UTF-8, bytes kept).
TEncodingID WideEncoding(std::string_view Head) {
  const TEncodingID e = DetectBytesEncoding(Head, false, int64_t(64) << 10);
  return e == encUTF16LE || e == encUTF16BE || e == encUTF32LE || e == encUTF32BE ? e : 0;
}

// About how many lines a list file has: its size by the line length of its first piece.
int64_t EstimatedLines(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  const int64_t size = int64_t(in.tellg());
  std::string head(size_t(std::min<int64_t>(size, int64_t(256) << 10)), '\0');
  in.seekg(0);
  in.read(head.data(), std::streamsize(head.size()));
  const int64_t breaks = std::max(std::count(head.begin(), head.end(), '\n'), std::count(head.begin(), head.end(), '\r'));
  if (head.empty()) return 0;
  return size / std::max<int64_t>(1, int64_t(head.size()) / (breaks + 1)) + 1;
}

// Texts that hold more than names (tables, web pages) count a missing file only for what
// plainly is a full name; a relative text with a "/" may be anything.
bool NamesAbsolutePath(const std::string& S) { return TrimStr(S).rfind('/', 0) == 0; }

// Hands each piece of a quarter megabyte of a file to Each (false stops) at the pace of the
// list the reader's Feed goes to, until the reading is to stop; the text is UTF-8 with its
// bytes kept, a UTF-16 or UTF-32 file decoded piece by piece, a UTF-8 byte-order mark left
// out.
template <class F>
void EachListPiece(const std::string& FileName, TFileListImportFeed& Feed, F&& Each) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return;
  constexpr size_t Piece = size_t(256) << 10;
  std::string buf(Piece, '\0');
  auto read = [&] {
    buf.resize(Piece);
    in.read(buf.data(), std::streamsize(Piece));
    buf.resize(size_t(in.gcount()));
    return !buf.empty();
  };
  if (!read()) return;
  // Any other text passes the decoder unchanged.
  const TEncodingID wide = WideEncoding(buf);
  if (!wide && buf.compare(0, 3, "\xEF\xBB\xBF") == 0) buf.erase(0, 3);
  TWideTextPieceDecoder decoder(wide);
  std::string text;
  do {
    text.clear();
    decoder.Decode(buf, text);
    if (!text.empty() && !Each(std::string_view(text))) return;
  } while (Feed.Pace() && read());
  if (Feed.Stopped()) return;
  text.clear();
  decoder.Finish(text);
  if (!text.empty()) Each(std::string_view(text));
}

// Hands each line of a list file to Each (Line, TooLong; false stops), reading a piece at a
// time; the line break is the one the text uses. A line longer than any name comes as its
// first bytes (TooLong) and is not held.
void EachListLine(const std::string& FileName, TFileListImportFeed& Feed, const TFileListTextFunc& Each) {
  TFileListLineReader lines;
  bool go = true;
  EachListPiece(FileName, Feed, [&](std::string_view Piece) { return go = lines.Feed(Piece, Each); });
  if (go && !Feed.Stopped()) lines.Finish(Each);
}

// The cells of a CSV or TSV table (line break, field separator and quote guessed from its
// start, as the CSV reader guesses them), handed to Each (Cell, TooLong) row by row as the
// file is read; a cell longer than any name comes as its first bytes (TooLong) and is not
// held. False from Each stops.
void EachCSVCell(const std::string& FileName, TFileListImportFeed& Feed, const TFileListTextFunc& Each) {
  TDocCSV defaults;
  TFileListCSVCellReader cells(defaults.SeparatorLines().GetCurrentLineBreak(false),
                               defaults.SeparatorFields().GetCurrentSeparator(false),
                               defaults.QuoteCharacter().GetCurrentSeparator(false));
  bool go = true;
  EachListPiece(FileName, Feed, [&](std::string_view Piece) { return go = cells.Feed(Piece, Each); });
  if (go && !Feed.Stopped()) cells.Finish(Each);
}

}  // namespace

// One import command: the outermost import opens it (fresh report, the set of imported list
// files, the progress window when none is shown), nested imports share it. All is given
// back however the import is left, also when memory runs out as it begins.
class TFileListImportScope {
 public:
  explicit TFileListImportScope(TFileListViewCore& L) : FL(L) {
    if (FL.FImportDepth++ > 0) return;
    try {
      Open();
    } catch (...) {
      Close();
      throw;
    }
  }
  ~TFileListImportScope() { Close(); }
  TFileListImportScope(const TFileListImportScope&) = delete;
  TFileListImportScope& operator=(const TFileListImportScope&) = delete;

 private:
  void Open() {
    FL.FImportFirst = int64_t(FL.FileItems.size());
    FL.FImportRemoved = 0;
    FL.FImportNames.reset();
    FL.FImportFolders.clear();
    // The list files a folder search imports (and what they could not do) stay known for
    // the whole search.
    const void* search = FL.FolderSearchRunning ? static_cast<const void*>(FL.FRunningFinder) : nullptr;
    if (!search || search != FL.FImportsDoneSearch) {
      FL.FImportsDone.clear();
      FL.LastImportReport = TFileListViewImportReport();
      FL.FImportNamesSeen = 0;
    }
    // A folder search or Add Files of the list's own that finds a list file keeps its bound.
    if (!FL.MemoryBoundOpen()) {
      FL.OpenMemoryBound();
      FOpenedBound = true;
    }
    FL.FImportsDoneSearch = search;
    if (FL.FolderSearchRunning) return;
    if (FL.ShowFileSearchProgressDialog && !FL.FProgressDialog) {
      FL.FProgressDialog = FL.CreateSearchProgress();
      FL.FImportOwnsProgress = FL.FProgressDialog != nullptr;
      if (FL.FProgressDialog) FL.FProgressDialog->StartImport(FL.Texts);
    }
  }
  void Close() {
    if (--FL.FImportDepth > 0) return;
    if (FOpenedBound) FL.CloseMemoryBound();
    if (!FL.FolderSearchRunning) FL.FImportsDone.clear();
    FL.FImportNames.reset();
    std::unordered_set<std::string>().swap(FL.FImportFolders);
    std::unordered_map<std::string, TStrArray>().swap(FL.FImportLinkedFolders);
    std::unordered_set<std::string>().swap(FL.FImportLinkedFiles);
    FL.FImportRealFolderOf.clear();
    FL.FImportRealFolder.clear();
    FL.FImportReal = TFileListViewCore::TImportRealPath();
    if (FL.FImportOwnsProgress) {
      FL.FImportOwnsProgress = false;
      if (!FL.FolderBatchOpen) FL.FProgressDialog.reset();
    }
  }
  TFileListViewCore& FL;
  bool FOpenedBound = false;
};

void TFileListViewCore::OpenMemoryBound() {
  // Three quarters of what the system has available: beyond it the system would swap or
  // end a process, which nothing can handle. The address space a limit leaves is asked as
  // the entries come (ImportSpaceLeft): beyond it an allocation only fails. (What the
  // system has is read before anything is set: memory that runs out there leaves the
  // bound closed.) A reading a moment old serves, less what the commands since took: an
  // owner that adds many files one command each reads it once for all of them. Whether the
  // address space has a limit is read with it (asking costs a call into the system).
  const int64_t system = SystemMemoryFresh() ? FSystemMemory : ReadSystemMemory();
  const int64_t space = FSystemMemorySpaceLimited ? AddressSpaceLeftBytes() : std::numeric_limits<int64_t>::max();
  FImportSpaceLimited = space != std::numeric_limits<int64_t>::max();
  // The import's reading thread allocates in the main thread's arena.
  if (FImportSpaceLimited) ShareAllocatorArenasUnderAddressLimit();
  FImportRoom = system / 4 * 3;
  FImportMargin = system - FImportRoom;
  FSystemMemoryUsedAt = 0;
  FImportSpaceMargin = std::clamp<int64_t>(space / 16, int64_t(4) << 20, int64_t(32) << 20);
  FImportSpaceCountdown = 0;
  FImportSortShare = 0;
  FImportHeld = 0;
  FImportArraysAtStart = EntryArrayBytes();
}

void TFileListViewCore::CloseMemoryBound() {
  // What the command took since the reading is no longer there for the next command.
  const int64_t took = std::max<int64_t>(0, BoundUsed() - FSystemMemoryUsedAt);
  if (FSystemMemory >= 0) FSystemMemory = std::max<int64_t>(0, FSystemMemory - took);
  FImportRoom = -1;
}

int64_t TFileListViewCore::BoundUsed() const { return EntryArrayBytes() - FImportArraysAtStart + FImportHeld; }

namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool TFileListViewCore::SystemMemoryFresh() const {
  // Other programs take and give back memory as time passes; the list's own entries are
  // counted by estimate, which a new reading puts right now and then.
  return FSystemMemory >= 0 && FSystemMemoryOverride == SystemMemoryOverride &&
         FSystemMemoryEntries < SystemMemoryEvery && SteadyMs() - FSystemMemoryReadAt < SystemMemoryLifeMs;
}

int64_t TFileListViewCore::ReadSystemMemory() {
  FSystemMemory = -1;
  const int64_t read = SystemMemoryOverride >= 0 ? SystemMemoryOverride : SystemMemoryAvailableBytes();
  ++SystemMemoryReadings;
  FSystemMemory = std::max<int64_t>(0, read);
  FSystemMemorySpaceLimited = AddressSpaceLeftBytes() != std::numeric_limits<int64_t>::max();
  FSystemMemoryOverride = SystemMemoryOverride;
  FSystemMemoryReadAt = SteadyMs();
  FSystemMemoryEntries = 0;
  FSystemMemoryUsedAt = MemoryBoundOpen() ? BoundUsed() : 0;
  return FSystemMemory;
}

void TFileListViewCore::RereadSystemMemory() {
  if (SystemMemoryFresh()) return;
  // What the system has now already lacks what the entries took; the room left is what it
  // has beyond the margin, where that is less than the bound left (memory other programs
  // took meanwhile, or that the entries took beyond their estimate). Memory that runs out
  // as it is read leaves none.
  int64_t system = 0;
  try {
    system = ReadSystemMemory();
  } catch (const std::bad_alloc&) {
  }
  const int64_t used = BoundUsed();
  const int64_t left = std::max<int64_t>(0, system - FImportMargin);
  if (left < FImportRoom - used) FImportRoom = used + left;
}

void TFileListViewCore::NoteOutOfMemory() {
  if (FImportDepth > 0) LastImportReport.OutOfMemory = true;
  else LastFolderSearchReport.OutOfMemory = true;
}

// ---------------------------------------------------------------------------
// The entries and folders of one import command
// ---------------------------------------------------------------------------

namespace {

size_t NameHash(std::string_view S) { return std::hash<std::string_view>{}(S); }

}  // namespace

void TFileListImportNames::Add(uint32_t Position, bool Mark) {
  if ((FCount + 1) * 2 > FSlots.size()) Grow();
  const std::string* name = FNameAt(Position);
  if (!name) return;
  const size_t m = FSlots.size() - 1;
  for (size_t i = NameHash(*name) & m;; i = (i + 1) & m)
    if (FSlots[i] == Empty) {
      FSlots[i] = ((Position + 1) << 1) | (Mark ? 1u : 0u);
      ++FCount;
      return;
    }
}

int32_t TFileListImportNames::Find(std::string_view Name) const {
  if (FSlots.empty()) return -1;
  int32_t found = -1;
  const size_t m = FSlots.size() - 1;
  for (size_t i = NameHash(Name) & m; FSlots[i] != Empty; i = (i + 1) & m) {
    const uint32_t v = FSlots[i];
    const std::string* name = FNameAt((v >> 1) - 1);
    if (!name || *name != Name) continue;
    if (v & 1) return 1;
    found = 0;
  }
  return found;
}

void TFileListImportNames::Grow() {
  // More than twice the room of the positions whose entries are still there (at least 64
  // slots): at most half of the slots are taken.
  std::vector<uint32_t> old;
  old.swap(FSlots);
  size_t live = 0;
  for (uint32_t v : old)
    if (v != Empty && FNameAt((v >> 1) - 1)) ++live;
  size_t size = 64;
  while (size <= (live + 1) * 2) size *= 2;
  FSlots.assign(size, Empty);
  FCount = 0;
  const size_t m = size - 1;
  for (uint32_t v : old) {
    const std::string* name = v != Empty ? FNameAt((v >> 1) - 1) : nullptr;
    if (!name) continue;
    size_t i = NameHash(*name) & m;
    while (FSlots[i] != Empty) i = (i + 1) & m;
    FSlots[i] = v;
    ++FCount;
  }
}

bool TFileListViewCore::ImportSkipsFolder(const std::string& Folder) {
  // Met before, by the name given or by its real path: searched already.
  if (!FImportFolders.insert(Folder).second) return true;
  const std::string real = CanonicalName(Folder);
  if (real != Folder && !FImportFolders.insert(real).second) return true;
  // The first folder search of the command: from now on the command's entries are known by
  // their names, those it added so far too.
  ImportKnowEntries();
  return false;
}

void TFileListViewCore::ImportKnowEntries() {
  if (FImportNames) return;
  FImportNames = std::make_unique<TFileListImportNames>([this](uint32_t Position) -> const std::string* {
    const int64_t i = int64_t(Position) - FImportRemoved;
    return i >= 0 && i < int64_t(FileItems.size()) ? &FileItems[size_t(i)].FileName : nullptr;
  });
  for (int64_t i = std::max<int64_t>(0, FImportFirst - FImportRemoved); i < int64_t(FileItems.size()); ++i)
    FImportNames->Add(uint32_t(i + FImportRemoved), false);
}

void TFileListViewCore::ImportNoteEntry(size_t Index) {
  if (FImportNames) FImportNames->Add(uint32_t(int64_t(Index) + FImportRemoved), FImportFinding);
  // An entry named through a linked folder, or a link itself: known by its real path too.
  if (FImportReal.Name.empty() || FImportReal.Name != FileItems[Index].FileName) return;
  if (FImportReal.IsLink) {
    FImportLinkedFiles.insert(FImportReal.Real);
  } else if (FImportReal.Linked) {
    TStrArray& named = FImportLinkedFolders[FImportReal.RealFolder];
    if (std::find(named.begin(), named.end(), FImportReal.Folder) == named.end()) named.push_back(FImportReal.Folder);
  }
  FImportReal = TImportRealPath();
}

bool TFileListViewCore::ImportHasRealPath(const std::string& Name, bool IsLink) {
  // The real path: where a link leads, else the real path of the folder (asked once for the
  // files of one folder, which come one after another) with the name in it.
  FImportReal = TImportRealPath();
  FImportReal.Name = Name;
  FImportReal.IsLink = IsLink;
  const size_t slash = Name.rfind('/');
  if (IsLink || slash == std::string::npos || slash + 1 == Name.size()) {
    FImportReal.Real = CanonicalName(Name);
  } else {
    const std::string folder = slash == 0 ? std::string("/") : Name.substr(0, slash);
    if (folder != FImportRealFolderOf) {
      FImportRealFolderOf = folder;
      FImportRealFolder = CanonicalName(folder);
    }
    FImportReal.Folder = folder;
    FImportReal.RealFolder = FImportRealFolder;
    FImportReal.Real = FImportRealFolder;
    if (FImportReal.Real != "/") FImportReal.Real += '/';
    FImportReal.Real.append(Name, slash + 1, std::string::npos);
  }
  const std::string& real = FImportReal.Real;
  FImportReal.Linked = real != Name;
  if (FImportReal.Linked) ImportKnowEntries();
  // An entry of the command with that real path: named so (a name that is its own real path
  // is the duplicate test's), a link that leads there, or named through a folder linked to
  // the real path's folder.
  if (FImportReal.Linked && FImportNames->Find(real) >= 0) return true;
  if (FImportLinkedFiles.count(real)) return true;
  if (FImportLinkedFolders.empty()) return false;
  const size_t cut = real.rfind('/');
  if (cut == std::string::npos) return false;
  const auto it = FImportLinkedFolders.find(cut == 0 ? std::string("/") : real.substr(0, cut));
  if (it == FImportLinkedFolders.end()) return false;
  const std::string_view base = std::string_view(real).substr(cut);
  for (const std::string& folder : it->second)
    if (FImportNames->Find((folder == "/" ? std::string() : folder) + std::string(base)) >= 0) return true;
  return false;
}

bool TFileListViewCore::ImportHasName(const std::string& Name, const TFileListViewSearchData& Data) {
  // Without duplicates, the command adds no file it has by its real path.
  if (FImportDepth > 0 && !AllowDublicates && ImportHasRealPath(Name, Data.IsLink)) return true;
  if (!FImportNames) return false;
  // A folder search adds nothing the command has; a list's name adds nothing a folder
  // search of the command found (a name the lists give twice is added twice, as always).
  const int32_t found = FImportNames->Find(Name);
  return found == 1 || (found == 0 && FImportFinding);
}

namespace {

// What a text held in a string costs beyond the string itself (short texts are kept inside
// it).
int64_t TextHeap(size_t Size) { return Size > 15 ? int64_t(Size) + 17 : 0; }

template <class V>
int64_t ArrayRoom(const V& Array) {
  return int64_t(Array.capacity()) * int64_t(sizeof(typename V::value_type));
}

}  // namespace

int64_t TFileListViewCore::EntryArrayBytes() const {
  return ArrayRoom(FileItems) + ArrayRoom(RecentlyAddedItems) + ArrayRoom(AudioInfos) + ArrayRoom(VideoInfos) +
         ArrayRoom(ImageInfos) + ArrayRoom(TextInfos) + ArrayRoom(DocumentInfos) + ArrayRoom(AttributeInfos) +
         ArrayRoom(VolumeInfos) + ArrayRoom(FolderInfos) + ArrayRoom(CheckSumInfos);
}

int64_t TFileListViewCore::ImportSpaceLeft(bool Now) {
  if (!FImportSpaceLimited) return std::numeric_limits<int64_t>::max();
  if (Now || FImportSpaceCountdown <= 0) {
    // The kernel counts what the process holds, reserved or used: asked, not estimated, so
    // that the allocator's own costs and what others take meanwhile count too.
    FImportSpaceKnown = AddressSpaceLeftBytes() - FImportSpaceMargin - FImportSortShare;
    FImportSpaceCountdown = ImportSpaceEvery;
  }
  return FImportSpaceKnown;
}

bool TFileListViewCore::ImportRoomFor(const std::string& N, const TEntryRecords& Records) {
  if (!MemoryBoundOpen()) return true;
  if (BoundOutOfMemory()) return false;
  // The reading's age is asked every 64 entries (a changed override at once).
  if (++FSystemMemoryEntries % 64 == 0 || FSystemMemoryOverride != SystemMemoryOverride) RereadSystemMemory();
  const int64_t name = TextHeap(N.size());
  // The entry's texts (its full name and its name), its custom cells and its share of the
  // indexes (the command's table of names, the duplicate filter; the name index of the
  // duplicate test holds a copy of the name).
  int64_t bytes = 2 * name + (SaveBaseDir ? TextHeap(BaseDir.size()) : 0) +
                  int64_t(std::max(CustomStrColumnCount, 0)) * int64_t(sizeof(std::string)) +
                  int64_t(std::max(CustomIntColumnCount, 0)) * 8 + 32;
  if (FNameIndexValid) bytes += 64 + name;
  // A sort of the list, which may follow at once, takes beside each entry its place in the
  // order, the hint of its key and the key: the entry's name for a list sorted by name, else
  // a text of up to its full name.
  const size_t slash = N.rfind('/');
  const int64_t sorting =
      32 + (AutoSortColumn == flvColName && slash != std::string::npos ? TextHeap(N.size() - slash - 1) : name);
  // An array that moves to a larger block holds the old one meanwhile.
  int64_t moving = 0;
  auto grows = [&](const auto& Array) {
    if (Array.size() == Array.capacity())
      moving += 2 * std::max<int64_t>(1, ArrayRoom(Array)) + int64_t(sizeof(Array[0]));
  };
  grows(RecentlyAddedItems);
  // Each record and the texts it holds (the file's name, and what a reader copies).
  auto record = [&](bool Made, const auto& Array, int64_t Texts) {
    if (!Made) return;
    bytes += Texts;
    grows(Array);
  };
  record(Records.Audio, AudioInfos, 3 * name + 64);  // artist and title come from the name
  record(Records.Video, VideoInfos, name);
  record(Records.Image, ImageInfos, name + 32);
  record(Records.Document, DocumentInfos, name + 64);
  record(Records.Text, TextInfos, name + 96);
  record(Records.Attributes, AttributeInfos, name + 32);
  record(Records.Volume, VolumeInfos, name + 32);
  record(Records.Folder, FolderInfos, 0);
  const bool full = FileItems.size() == FileItems.capacity();
  const int64_t used = BoundUsed();
  const int64_t space = ImportSpaceLeft(moving > 0 || full);
  bool fits = used + bytes + sorting + moving <= FImportRoom && bytes + sorting + moving <= space;
  if (full) {
    // The entries' array doubles where that fits, else it grows by what fits.
    const int64_t size = int64_t(sizeof(TFileListViewItem));
    const int64_t have = int64_t(FileItems.capacity());
    const int64_t room = std::min(FImportRoom - used, space) - bytes - sorting - moving;
    const int64_t want = std::min(std::max<int64_t>(16, 2 * have), room / size);
    fits = want > have;
    if (fits) {
      try {
        FileItems.reserve(size_t(want));
      } catch (const std::bad_alloc&) {
        fits = false;
      }
    }
  }
  if (!fits) {
    NoteOutOfMemory();
    return false;
  }
  FImportHeld += bytes + sorting;
  FImportSortShare += sorting;
  // Until the address space is asked again, what the entry takes is counted off.
  FImportSpaceKnown -= bytes + sorting;
  --FImportSpaceCountdown;
  return true;
}

bool TFileListViewCore::SaveFileList(const std::string& AFileName) {
  LastExportNamesNotWritten.clear();
  TTextFileWriter w(AFileName, 65001, false, false, NoReplacement);
  std::string piece;
  for (const auto& e : FileItems) {
    // A line break inside a name would make two names of it.
    if (e.FileName.find_first_of("\r\n") != std::string::npos) {
      LastExportNamesNotWritten.push_back(e.FileName);
      continue;
    }
    piece += e.FileName;
    piece += "\r\n";
    if (piece.size() >= TTextFileWriter::PieceSize) {
      w.Write(piece);
      piece.clear();
    }
  }
  w.Write(piece);
  return w.Commit();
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
  try {
    TFileListImportScope scope(*this);
    for (const std::string& n : AFileNames) {
      if (ImportEnded()) break;
      if (!ImportListFile(n, APlaylistEntries, false)) {
        ok = false;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out as the command began: it added nothing, and says it stopped.
    LastImportReport.OutOfMemory = true;
  }
  if (AFinish) FinishWithinMemory(LastImportReport.OutOfMemory);
  return ok;
}

void TFileListViewCore::FinishWithinMemory(bool& OutOfMemory) {
  // What follows the entries (the sort, the readers' work lists) needs memory of its own:
  // when that runs out, the list keeps its entries as they are, and the command says it ran
  // out of memory as when its entries took it all.
  LastSortOutOfMemory = false;
  try {
    FinishAddingAndRefresh();
  } catch (const std::bad_alloc&) {
    OutOfMemory = true;
  }
  if (LastSortOutOfMemory) OutOfMemory = true;
}

bool TFileListViewCore::ImportFileList(const std::string& AFileName, bool APlaylistEntries, bool AFinish) {
  if (CommandRefused()) return false;
  return ImportListFile(AFileName, APlaylistEntries, AFinish);
}

bool TFileListViewCore::ImportListFile(const std::string& AFileName, bool APlaylistEntries, bool AFinish) {
  CommitCellEdit();
  if (!FileExistsRegular(AFileName)) {
    if (AFinish) FinishWithinMemory(LastImportReport.OutOfMemory);
    return false;
  }
  bool result = true;
  try {
    TFileListImportScope scope(*this);
    // A list file is read once per command (a list that names itself, or lists that name one
    // another, are not read again), and not below a nesting depth no list needs.
    const std::string canonical = CanonicalName(AFileName);
    if (FImportDepth > MaxListFileNesting) {
      ++LastImportReport.ListsSkipped;
    } else if (!ImportEnded() && FImportsDone.insert(canonical).second) {
      const std::string ext = UTF8UpperCase(ExtractExtNoDot(AFileName));
      const std::string folder = ListFolderOf(AFileName);
      const int64_t met = FImportNamesMet;
      if (ext == "CSV" || ext == "TSV" || ext == "ODS" || ext == "XLSX") result = ImportTable(AFileName, ext, folder);
      else if (ext == "DIF") result = ImportFoundNames(AFileName, false, folder);
      else if (ext == "HTML" || ext == "HTM") result = ImportFoundNames(AFileName, true, folder);
      else if (ext == "M3U" || ext == "M3U8") result = ImportPlaylist(AFileName, APlaylistEntries, folder, false);
      else if (ext == "EMP") result = ImportPlaylist(AFileName, APlaylistEntries, folder, true);
      else result = ImportPlainList(AFileName, folder);
      // A list that is not empty but names nothing (a text in an encoding not recognised, a
      // table of other things) is no success to keep quiet about.
      if (result && !ImportEnded() && FImportNamesMet == met && FileSize(AFileName) > 0)
        LastImportReport.ListsWithoutNames.push_back(AFileName);
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the entries (as the import began, a playlist's finishing step,
    // the window): the entries added so far stay, and the import says it stopped.
    LastImportReport.OutOfMemory = true;
  }
  if (AFinish) FinishWithinMemory(LastImportReport.OutOfMemory);
  return result;
}

bool TFileListViewCore::ImportStep(const std::string& Name, int64_t Names) {
  if (ImportEnded()) return false;
  TFileListViewSearchProgress* p = FProgressDialog.get();
  if (!p) return true;
  FImportNamesSeen += Names;
  p->SetCurrentFile(Name);
  // Inside a folder search the window counts the search's files.
  if (!FolderSearchRunning) p->SetSearchedFiles(int32_t(std::min<int64_t>(FImportNamesSeen, INT32_MAX)));
  p->Refresh();
  if (p->Canceled()) LastImportReport.Canceled = true;
  return !ImportEnded();
}

bool TFileListViewCore::ImportFound(const std::string& FileName,
                                    const std::function<void(TFileListImportFeed& Feed)>& Read,
                                    const std::function<bool(TFileListPlaylistEntry& Found)>& Add,
                                    const std::function<bool(std::span<TFileListPlaylistEntry> Row)>& AddRow) {
  TFileListImportFeed feed;
  std::thread reader;
  try {
    reader = std::thread([&] {
      // Nothing may leave the thread: a failure is noted, and so is memory that runs out
      // (also while the failure's text is noted).
      try {
        try {
          Read(feed);
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception& e) {
          feed.Failure = e.what();
        } catch (...) {
          feed.Failure = "?";
        }
      } catch (const std::bad_alloc&) {
        feed.OutOfMemory = true;
      }
      feed.Finish();
    });
  } catch (const std::system_error&) {
    // No thread to read with (no address space left for its stack, or no more threads
    // allowed): the import stops here for want of memory, as when its entries take it all.
    LastImportReport.OutOfMemory = true;
    return true;
  }
  {
    // The reader is stopped and waited for however this block is left.
    struct TEndReader {
      TFileListImportFeed& Feed;
      std::thread& Reader;
      ~TEndReader() {
        Feed.End();
        Reader.join();
      }
    } end{feed, reader};
    TFileListPlaylistEntries batch;
    try {
      for (;;) {
        const TFileListImportFeed::TTake got = feed.Take(batch, std::chrono::milliseconds(20));
        if (got == TFileListImportFeed::Done) break;
        if (got == TFileListImportFeed::Waiting) {
          // The reader is busy: keep the window served and its Cancel heard.
          if (FProgressDialog) {
            FProgressDialog->Refresh();
            if (FProgressDialog->Canceled()) LastImportReport.Canceled = true;
          }
        } else {
          for (size_t i = 0; i < batch.size();) {
            // A repeated row's cells come together in one batch.
            const size_t n = AddRow && batch[i].RowCells > 1 ? std::min<size_t>(batch[i].RowCells, batch.size() - i) : 1;
            if (!(n > 1 ? AddRow(std::span<TFileListPlaylistEntry>(batch).subspan(i, n)) : Add(batch[i]))) break;
            i += n;
          }
        }
        if (ImportEnded()) break;
      }
    } catch (const std::bad_alloc&) {
      // Memory ran out between the entries (an entry that could not be made was taken back
      // whole): the entries added so far stay, and the import says it stopped.
      LastImportReport.OutOfMemory = true;
    }
  }
  if (FProgressDialog && FProgressDialog->Canceled()) LastImportReport.Canceled = true;
  // The reading ran out of memory: what was read so far is kept, and the import says so.
  if (feed.OutOfMemory && !ImportEnded()) LastImportReport.OutOfMemory = true;
  if (!feed.Failure.empty() && !ImportEnded()) return ImportFailed(FileName, feed.Failure);
  return true;
}

bool TFileListViewCore::ImportFailed(const std::string& FileName, const std::string& Reason) {
  LastImportReport.ListsFailed.push_back({FileName, Reason});
  return false;
}

bool TFileListViewCore::ImportInvalidName(std::string_view Shown, bool CountIt, int64_t Times) {
  if (!ImportStep(std::string(Shown), Times)) return false;
  if (CountIt) LastImportReport.NamesInvalid += Times;
  return !ImportEnded();
}

TFileListViewCore::TImportJudged TFileListViewCore::ImportJudge(std::string_view Written, const std::string& Folder,
                                                                bool AllowFolders, bool CountMissing, bool TooLong) {
  TImportJudged j;
  const size_t length = FileListTrimmedLength(Written);
  if (length == 0 && !TooLong) return j;  // no name at all
  // No file has a name longer than the longest path, or with a NUL byte: the name is
  // refused, and counted where a missing file would be (a NUL always).
  if (TooLong || length > FileListMaxName || Written.find('\0') != std::string_view::npos) {
    const bool tooLong = TooLong || length > FileListMaxName;
    j.Kind = TImportJudged::Invalid;
    j.Shown = tooLong ? Written.substr(0, FileListMaxName + 1) : Written.substr(0, Written.find('\0'));
    j.Counted = tooLong ? CountMissing : true;
    return j;
  }
  auto tryForm = [&](std::string_view Form) {
    for (const std::string& c : FileListNameCandidates(Form)) {
      std::string n = FileListResolveName(c, Folder);
      if (!Exists(n, AllowFolders)) continue;
      j.Kind = TImportJudged::Found;
      j.HaveData = FileListViewFindFirst(n, j.Data, ReadOutDates);
      j.Shown = std::move(n);
      return true;
    }
    return false;
  };
  // A list written by a program of another system may hold legacy names (Windows-1252).
  if (tryForm(Written) || (!FileListIsUTF8(Written) && tryForm(Win1252ToUTF8(TByteArr(Written.begin(), Written.end())))))
    return j;
  j.Kind = TImportJudged::Missing;
  j.Shown = Written;
  j.Counted = CountMissing;
  return j;
}

bool TFileListViewCore::ImportJudgedName(TImportJudged& Judged, int64_t Count) {
  if (Judged.Kind == TImportJudged::NoName) return !ImportEnded();
  FImportNamesMet += Count;
  switch (Judged.Kind) {
    case TImportJudged::Invalid:
      return ImportInvalidName(Judged.Shown, Judged.Counted, Count);
    case TImportJudged::Missing:
      if (!ImportStep(Judged.Shown, Count)) return false;
      if (Judged.Counted) LastImportReport.NamesMissing += Count;
      break;
    default: {
      int64_t since = 0;
      if (ImportStep(Judged.Shown, Count)) ImportAddCopies(Judged, Count, since);
    }
  }
  return !ImportEnded();
}

bool TFileListViewCore::ImportName(std::string_view Written, const std::string& Folder, bool AllowFolders,
                                   bool CountMissing, bool TooLong, int64_t Count) {
  TImportJudged judged = ImportJudge(Written, Folder, AllowFolders, CountMissing, TooLong);
  return ImportJudgedName(judged, Count);
}

bool TFileListViewCore::ImportRefuses(const TImportJudged& Judged) const {
  return !Judged.HaveData || (Judged.Refused && Judged.RefusedAt == FImportRemoved);
}

void TFileListViewCore::ImportAddCopies(TImportJudged& Judged, int64_t Count, int64_t& Since) {
  // Many copies keep the window served and its Cancel heard: a step every so many (the
  // copies were counted with the name's step).
  constexpr int64_t CopiesPerStep = 1024;
  if (ImportRefuses(Judged)) return;
  for (int64_t i = 0; i < Count && !ImportEnded(); ++i) {
    if (Since >= CopiesPerStep) {
      Since = 0;
      if (!ImportStep(Judged.Shown, 0)) break;
    }
    ++Since;
    const size_t entries = FileItems.size();
    const int64_t removed = FImportRemoved;
    const int64_t added = AddFound(Judged.Shown, Judged.Data);
    // A folder it named was searched in the import's window: its Cancel ends the import.
    if (FProgressDialog && FProgressDialog->Canceled()) LastImportReport.Canceled = true;
    // A copy that was refused and left the list as it was (a duplicate, a filter, a folder
    // searched already): so are the copies after it.
    if (added < 0 && FileItems.size() == entries && FImportRemoved == removed) {
      Judged.Refused = true;
      Judged.RefusedAt = FImportRemoved;
      break;
    }
  }
}

bool TFileListViewCore::ImportTableRow(std::span<TFileListPlaylistEntry> Cells, const std::string& Folder) {
  // Each cell's name is judged once for all the rows, and what is no file to add is counted
  // for all of them at once; the files are added row by row in the row's order, as long as
  // any of them is taken.
  const int64_t rows = Cells[0].Rows;
  std::vector<TImportJudged> judged;
  judged.reserve(Cells.size());
  bool adding = false;
  for (const TFileListPlaylistEntry& c : Cells) {
    judged.push_back(ImportJudge(c.FileName, Folder, true, NamesAbsolutePath(c.FileName), c.TooLong));
    TImportJudged& j = judged.back();
    if (j.Kind != TImportJudged::Found) {
      if (!ImportJudgedName(j, c.Count * rows)) return false;
      continue;
    }
    FImportNamesMet += c.Count * rows;
    if (!ImportStep(j.Shown, c.Count * rows)) return false;
    adding = adding || !ImportRefuses(j);
  }
  int64_t since = 0;
  for (int64_t r = 0; r < rows && adding && !ImportEnded(); ++r) {
    adding = false;
    for (size_t i = 0; i < Cells.size() && !ImportEnded(); ++i) {
      TImportJudged& j = judged[i];
      if (j.Kind != TImportJudged::Found || ImportRefuses(j)) continue;
      ImportAddCopies(j, Cells[i].Count, since);
      adding = adding || !ImportRefuses(j);
    }
  }
  return !ImportEnded();
}

void TFileListViewCore::ReserveEntries(int64_t Count) {
  // The entries' array grows once to what the list needs instead of doubling on the way:
  // moving a million entries to a larger array would hold the window for a long moment,
  // and the doubling leaves room that is never used. No more than the room the import
  // command has left (the old block is there while the entries move, and each entry holds
  // its texts beside). Lines further on may be shorter than those of the list's first
  // piece: a quarter more (room never used costs address space only, the pages of a large
  // block that nothing writes to are never taken), and under a limit of the address space,
  // where that is what counts, a sixty-fourth more.
  Count += Count / (FImportSpaceLimited ? 64 : 4);
  int64_t want = int64_t(FileItems.size()) + std::min<int64_t>(Count, 50000000);
  if (FImportRoom >= 0) {
    const int64_t used = BoundUsed();
    const int64_t perEntry = int64_t(sizeof(TFileListViewItem)) + 128;
    want = std::min(want, (FImportRoom - used) / perEntry);
    // The block is taken at once, and the entries' texts and their share of a sort come
    // beside it: no more than the address space left holds with them.
    want = std::min(want, int64_t(FileItems.size()) + ImportSpaceLeft(true) / (perEntry + 64));
  }
  if (Count > 0 && want > int64_t(FileItems.capacity())) FileItems.reserve(size_t(want));
}

bool TFileListViewCore::ImportPlainList(const std::string& FileName, const std::string& Folder) {
  auto read = [&](TFileListImportFeed& Feed) {
    EachListLine(FileName, Feed, [&](std::string_view Line, bool TooLong) {
      if (!TooLong && FileListTrimmedLength(Line) == 0) return !Feed.Stopped();  // a blank line
      return Feed.PutName(std::string(Line), TooLong);
    });
  };
  ReserveEntries(EstimatedLines(FileName));
  return ImportFound(FileName, read, [&](TFileListPlaylistEntry& Found) {
    return ImportName(Found.FileName, Folder, false, true, Found.TooLong, Found.Count);
  });
}

bool TFileListViewCore::ImportTable(const std::string& FileName, const std::string& Ext, const std::string& Folder) {
  // Each cell that may name a file, as the reader comes to it; each text is judged once for
  // all the cells that show it: a repeated cell or row of an ODS table, a shared string of
  // an XLSX workbook.
  auto read = [&](TFileListImportFeed& Feed) {
    auto cell = [&](std::string_view Cell, bool TooLong, int64_t Count, TFileListPlaylistEntry& E) {
      std::string_view name;
      if (!FileListCellName(Cell, name, TooLong)) return false;
      E.FileName = name;
      E.TooLong = TooLong;
      E.Count = Count;
      return true;
    };
    if (Ext == "ODS") {
      TDocODSMinimal ods;
      std::vector<TFileListPlaylistEntry> row;
      const bool read = ods.ReadCellRuns(
          FileName,
          [&](int32_t, int32_t Rows, std::span<const TSheetCellRun> Cells) {
            row.clear();
            for (const TSheetCellRun& c : Cells)
              if (!cell(c.Text, false, c.Count, row.emplace_back())) row.pop_back();
            return Feed.PutRow(row, Rows);
          },
          &Feed.Stop);
      if (!read && !Feed.Stopped()) Feed.Failure = ods.ErrorText.empty() ? std::string("no table") : ods.ErrorText;
    } else if (Ext == "XLSX") {
      TDocXLSXMinimal xlsx;
      // What each shared string came to: not met yet, no name, met once (handed on with its
      // name), or met again (handed on with its name and number, the list keeps what it came
      // to and gets its number alone from then on).
      enum : uint8_t { NotMet, NoName, MetOnce, Known };
      std::vector<uint8_t> shared;
      const bool read = xlsx.ReadCellRuns(
          FileName,
          [&](int32_t, int32_t, std::span<const TSheetCellRun> Cells) {
            for (const TSheetCellRun& c : Cells) {
              TFileListPlaylistEntry e;
              if (c.Shared < 0) {
                if (cell(c.Text, false, c.Count, e) && !Feed.PutCells(std::move(e))) return false;
                continue;
              }
              if (size_t(c.Shared) >= shared.size()) shared.resize(size_t(c.Shared) + 1, NotMet);
              uint8_t& met = shared[size_t(c.Shared)];
              if (met == NoName) continue;
              if (met == Known) {
                e.Shared = c.Shared;
                e.Count = c.Count;
              } else if (!cell(c.Text, false, c.Count, e)) {
                met = NoName;
                continue;
              } else if (met == MetOnce) {
                e.Shared = c.Shared;
                met = Known;
              } else {
                met = MetOnce;
              }
              if (!Feed.PutCells(std::move(e))) return false;
            }
            return !Feed.Stopped();
          },
          &Feed.Stop);
      if (!read && !Feed.Stopped())
        Feed.Failure = xlsx.ErrorText.empty() ? std::string("no worksheet") : xlsx.ErrorText;
    } else {
      EachCSVCell(FileName, Feed, [&](std::string_view Cell, bool TooLong) {
        TFileListPlaylistEntry e;
        return cell(Cell, TooLong, 1, e) ? Feed.PutCells(std::move(e)) : !Feed.Stopped();
      });
    }
  };
  if (Ext == "CSV" || Ext == "TSV") ReserveEntries(EstimatedLines(FileName));
  // What a shared string that the workbook shows in many cells came to, by its number.
  std::unordered_map<int64_t, TImportJudged> shared;
  return ImportFound(
      FileName, read,
      [&](TFileListPlaylistEntry& Found) {
        if (Found.Shared < 0)
          return ImportName(Found.FileName, Folder, true, NamesAbsolutePath(Found.FileName), Found.TooLong, Found.Count);
        auto known = shared.find(Found.Shared);
        if (known == shared.end())
          known = shared
                      .emplace(Found.Shared, ImportJudge(Found.FileName, Folder, true,
                                                         NamesAbsolutePath(Found.FileName), Found.TooLong))
                      .first;
        return ImportJudgedName(known->second, Found.Count);
      },
      [&](std::span<TFileListPlaylistEntry> Row) { return ImportTableRow(Row, Folder); });
}

bool TFileListViewCore::ImportFoundNames(const std::string& FileName, bool Html, const std::string& Folder) {
  auto read = [&](TFileListImportFeed& Feed) {
    if (Html) {
      TFileListHTMLNameReader names;
      auto put = [&](std::string& Name, bool TooLong) { Feed.PutName(std::move(Name), TooLong); };
      EachListPiece(FileName, Feed, [&](std::string_view Piece) {
        names.Feed(Piece, put);
        return !Feed.Stopped();
      });
      if (!Feed.Stopped()) names.Finish(put);
      return;
    }
    std::string name;
    EachListLine(FileName, Feed, [&](std::string_view Line, bool TooLong) {
      if (FileListDIFLineName(Line, name, TooLong)) return Feed.PutName(std::move(name), TooLong);
      return !Feed.Stopped();
    });
  };
  return ImportFound(FileName, read, [&](TFileListPlaylistEntry& Found) {
    return ImportName(Found.FileName, Folder, false, NamesAbsolutePath(Found.FileName), Found.TooLong, Found.Count);
  });
}

bool TFileListViewCore::ImportPlaylist(const std::string& FileName, bool PlaylistEntries, const std::string& Folder,
                                       bool Emp) {
  auto read = [&](TFileListImportFeed& Feed) {
    TFileListM3UReader m3u(Folder);
    TFileListPlaylistEntry e;
    EachListLine(FileName, Feed, [&](std::string_view Line, bool TooLong) {
      if (Emp ? FileListEMPEntry(Line, e, TooLong) : m3u.Line(Line, e, TooLong)) return Feed.Put(std::move(e));
      return !Feed.Stopped();
    });
  };
  // M3U entries come in the update bracket, EMP entries only when entered directly.
  const bool bracket = !Emp || PlaylistEntries;
  ReserveEntries(EstimatedLines(FileName) / (Emp ? 1 : 2));
  // The bracket is closed however the import is left (an import left by an exception does
  // without the finishing step, which EndUpdate makes).
  struct TBracket {
    TFileListViewCore* Core;
    ~TBracket() {
      if (!Core) return;
      Core->UpdateOpen = false;
      Core->ViewEndUpdate();
    }
  } close{nullptr};
  if (bracket) {
    BeginUpdate();
    close.Core = this;
  }
  const bool result = ImportFound(FileName, read, [&](TFileListPlaylistEntry& Found) {
    if (!PlaylistEntries) return ImportName(Found.FileName, Folder, true, true, Found.TooLong);
    ++FImportNamesMet;
    if (Found.TooLong) return ImportInvalidName(Found.FileName, true);
    const std::string name = Emp ? FileListResolveName(Found.FileName, Folder) : Found.FileName;
    // No file has a name longer than the longest path, or with a NUL byte: such an entry is
    // refused, and counted.
    if (name.size() > FileListMaxName) return ImportInvalidName(std::string_view(name).substr(0, FileListMaxName + 1), true);
    if (name.find('\0') != std::string::npos) return ImportInvalidName(std::string_view(name).substr(0, name.find('\0')), true);
    if (!ImportStep(name)) return false;
    return EnterPlaylistEntry(name, Found, Emp);
  });
  if (bracket) {
    close.Core = nullptr;
    EndUpdate();
  }
  return result;
}

bool TFileListViewCore::EnterPlaylistEntry(const std::string& Name, const TFileListPlaylistEntry& E, bool Emp) {
  TEntryRecords records;
  records.Audio = true;
  if (!ImportRoomFor(Name, records)) return false;
  // An entry that memory does not suffice for is taken back whole (see AddEntry).
  const TEntryMark mark = MarkEntries();
  try {
    TFileListViewItem* made = nullptr;
    {
      const TRestore noIDs(AutoItemIDs, false);  // a direct entry has the ID 0
      made = &AppendEntry(Name, false);
    }
    TFileListViewItem& item = *made;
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
    // The playlist's values are the entry's: no reader replaces them with the file's tags.
    a.Read = true;
    a.SourceFileName = Name;
  } catch (const std::bad_alloc&) {
    TakeBackEntries(mark);
    LastImportReport.OutOfMemory = true;
    return false;
  }
  return true;
}
