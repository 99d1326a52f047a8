#include "ZelFileFinderObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>

#include "PseudoFileSystems.h"
#include "ZelFileAndDirFuncs.h"
#include "ZelTextFiles.h"

TDateTime UnixTimeToLocalDateTime(int64_t Seconds, int64_t Nanoseconds) {
  const time_t t = time_t(Seconds);
  struct tm lt {};
  if (!localtime_r(&t, &lt)) return 0;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, date)) return 0;
  const int32_t sec = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // a leap second
  TryEncodeTime(lt.tm_hour, lt.tm_min, sec, int32_t(Nanoseconds / 1000000), time);
  return date >= 0 ? date + time : date - time;
}

namespace {

int32_t Low32(int64_t V) { return int32_t(uint32_t(uint64_t(V))); }

// The text behind the last "." of an entry name ("" without one).
std::string ExtensionOfName(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? std::string() : Name.substr(dot + 1);
}

// The entry name without its last extension; empty for a name that begins with its last ".".
std::string NameWithoutExtension(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? Name : Name.substr(0, dot);
}

TAdvandedFileRec MakeRecord(const std::string& Folder, const std::string& Name, const TFileFinderSearchRec& Rec) {
  TAdvandedFileRec r;
  r.Path = Folder + Name;
  r.Folder = Folder;
  r.Name = NameWithoutExtension(Name);
  r.Size = Rec.Size;
  r.Modified = Rec.Time;
  return r;
}

}  // namespace

namespace {

// True when Path is Folder or lies below it (both real paths).
bool IsInsideFolder(const std::string& Path, const std::string& Folder) {
  if (Folder.empty() || Path.empty()) return false;
  if (Folder == "/") return true;
  return Path.compare(0, Folder.size(), Folder) == 0 && (Path.size() == Folder.size() || Path[Folder.size()] == '/');
}

}  // namespace

struct TFileFinderObj::TWalkState {
  bool UseExtensionTest = false;
  bool UseNameTest = false;
  std::set<std::pair<dev_t, ino_t>> Visited;
  // Files outside the searched folder taken so far (reached through links): a file that
  // several links lead to is found once.
  std::set<std::pair<dev_t, ino_t>> OutsideFiles;
  // The folder being walked lies outside the searched folder (a link led there).
  bool Outside = false;
  std::string RealRoot;  // the searched folder with its links resolved
  // Folders on a pseudo file system are never entered (PseudoFileSystems.h).
  TPseudoFileSystemCheck Pseudo;

  bool IsPseudo(dev_t Dev, const std::string& Folder) { return Pseudo.IsPseudo(Folder, Dev); }
};

TFileFinderObj::TFileFinderObj()
    : ExtensionFilter(std::make_unique<TFileExtensionFilterObj>("", "", "")),
      NameFilter(std::make_unique<TFileNameFilterObj>("", false, false, false)) {}

TFileFinderObj::TFileFinderObj(const std::string& APath, bool ARecursive) : TFileFinderObj() {
  Path = APath;
  Recursive = ARecursive;
}

TFileFinderObj::~TFileFinderObj() = default;

std::unique_ptr<TFileFinderObj> TFileFinderObj::CreateWithPath(const std::string& APath, bool ARecursive) {
  return std::make_unique<TFileFinderObj>(APath, ARecursive);
}

bool TFileFinderObj::Search() {
  Cancel = false;
  FFilesAccepted = FFilesSeen = FFoldersAccepted = FFoldersSeen = 0;
  struct stat st {};
  if (Path.empty() || ::stat(Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  TWalkState state;
  state.UseExtensionTest = !ExtensionFilter->AllowAllExtensions;
  state.UseNameTest = !NameFilter->AllowAllNames;
  state.Visited.insert({st.st_dev, st.st_ino});
  state.RealRoot = RealPathOf(Path);
  if (!state.IsPseudo(st.st_dev, Path)) WalkFolder(Path, state);
  SortFileResults();
  return true;
}

namespace {

// Fills Rec from st.
void FillSearchRec(TFileFinderSearchRec& Rec, const struct stat& st) {
  Rec.Mode = uint32_t(st.st_mode);
  Rec.Size = int64_t(st.st_size);
  Rec.MTime = int64_t(st.st_mtim.tv_sec);
  Rec.Time = UnixTimeToLocalDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

}  // namespace

// One entry of a folder as read before any of them is handled.
struct TFileFinderObj::TListedEntry {
  TFileFinderSearchRec Rec;
  bool IsFolder = false;
  bool PassesFilters = false;  // a file that passed the extension and name tests and is regular
  bool Outside = false;        // a file outside the searched folder, Dev and Ino set
  dev_t Dev = 0;
  ino_t Ino = 0;
};

void TFileFinderObj::ListFolder(const std::string& D, TWalkState& State, std::vector<TListedEntry>& Entries) {
  const TOpenFolder dir(::opendir(D.c_str()));
  if (!dir) {
    // A folder that vanished is no loss; one that cannot be read leaves the result partial.
    if (errno != ENOENT && errno != ENOTDIR) NoteUnreadableFolder(D);
    return;
  }
  const int fd = ::dirfd(dir.get());
  bool partly = false;  // entries whose kind could not be had
  while (const dirent* e = ::readdir(dir.get())) {
    TListedEntry entry;
    entry.Rec.Name = e->d_name;
    const std::string& name = entry.Rec.Name;
    if (name == "." || name == "..") continue;
    if (!IncludeHidden && name[0] == '.') continue;
    // Entries are examined relative to the open folder, which spares the kernel a walk of the
    // whole path per entry.
    struct stat st {};
    bool haveStat = false;
    if (e->d_type != DT_REG) {
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Vanished; or the folder may be listed but not searched (no x permission): a
        // subfolder named so cannot be entered, and the kind of any other entry is unknown.
        if (errno == EACCES) {
          if (e->d_type == DT_DIR) NoteUnreadableFolder(D + name + "/");
          else partly = true;
        }
        continue;
      }
      entry.Rec.IsLink = S_ISLNK(st.st_mode);
      if (entry.Rec.IsLink && ::fstatat(fd, name.c_str(), &st, 0) != 0) continue;  // leads nowhere
      if (S_ISDIR(st.st_mode))
        entry.IsFolder = true;
      else if (!S_ISREG(st.st_mode))
        continue;  // FIFOs, sockets and devices are no files to find
      haveStat = true;
      // A link to a place inside the searched folder adds nothing: the walk finds that
      // place under its real path.
      if (entry.Rec.IsLink && IsInsideFolder(RealPathOf(D + name), State.RealRoot)) continue;
    }
    if (entry.IsFolder) {
      FillSearchRec(entry.Rec, st);
      entry.Dev = st.st_dev;
      entry.Ino = st.st_ino;
    } else if (IncludeFiles) {
      bool pass = true;
      if (State.UseExtensionTest) {
        std::string ext = ExtensionOfName(name);
        if (UpperCaseExtensions) ext = UTF8UpperCase(ext);
        pass = ExtensionFilter->IsAllowed(ext, false);
      }
      if (pass && State.UseNameTest) pass = NameFilter->Matches(name);
      // Only a file that is taken needs its size and time; it must still be a regular file.
      if (pass && !haveStat) {
        haveStat = ::fstatat(fd, name.c_str(), &st, 0) == 0;
        if (!haveStat && errno == EACCES) {
          // A folder that may be listed but not searched: the file is there, its size and
          // time cannot be had.
          st = {};
          st.st_mode = S_IFREG;
          haveStat = true;
          entry.Rec.StatusUnknown = true;
        }
        pass = haveStat && S_ISREG(st.st_mode);
      }
      if (pass) FillSearchRec(entry.Rec, st);
      entry.PassesFilters = pass;
      // A file outside the searched folder (reached through a link) is told apart by its
      // device and inode, so that one several links lead to is found once.
      if (pass && (entry.Rec.IsLink || State.Outside) && !entry.Rec.StatusUnknown) {
        entry.Outside = true;
        entry.Dev = st.st_dev;
        entry.Ino = st.st_ino;
      }
    }
    Entries.push_back(std::move(entry));
  }
  if (partly) NoteUnreadableFolder(D);
}

void TFileFinderObj::NoteUnreadableFolder(const std::string& D) {
  const std::string folder = (!D.empty() && D.back() == '/') ? D : D + "/";
  UnreadableFolders.push_back(folder);
}

void TFileFinderObj::WalkFolder(const std::string& Folder, TWalkState& State) {
  if (Cancel) return;
  const std::string D = (!Folder.empty() && Folder.back() == '/') ? Folder : Folder + "/";
  if (OnFolder)
    OnFolder(this, D, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted), Low32(FFoldersSeen));

  // The folder is read and closed before any entry is handled, so a deep tree does not hold
  // one open handle per level.
  std::vector<TListedEntry> entries;
  ListFolder(D, State, entries);

  for (TListedEntry& entry : entries) {
    if (Cancel) continue;
    const std::string& name = entry.Rec.Name;
    const std::string path = D + name;
    if (entry.IsFolder) {
      ++FFoldersSeen;
      if (IncludeFolders) {
        ++FFoldersAccepted;
        TFileFinderSearchRec folderRec = entry.Rec;
        folderRec.Size = 0;
        if (StoreLists) {
          FolderList.push_back(path);
          if (StoreRecords) FolderRecords.push_back(MakeRecord(D, name, folderRec));
        }
        if (OnFound)
          OnFound(this, path, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted), Low32(FFoldersSeen),
                  true);
        if (OnFoundInfo)
          OnFoundInfo(this, path, 0, folderRec.Time, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                      Low32(FFoldersAccepted), Low32(FFoldersSeen), true);
        if (OnFoundSearchRec)
          OnFoundSearchRec(this, path, folderRec, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                           Low32(FFoldersAccepted), Low32(FFoldersSeen), true);
      }
      // A folder already visited (a second link to one folder outside the searched one) is
      // not entered again, nor is a pseudo file system.
      // Below a link, the walk is outside the searched folder (links back into it are
      // skipped in the listing).
      if (Recursive && !State.IsPseudo(entry.Dev, path) && State.Visited.insert({entry.Dev, entry.Ino}).second) {
        const bool outside = State.Outside;
        State.Outside = outside || entry.Rec.IsLink;
        WalkFolder(path, State);
        State.Outside = outside;
      }
    } else {
      // A file outside that was taken through another link already adds nothing.
      if (entry.Outside && State.OutsideFiles.count({entry.Dev, entry.Ino})) continue;
      ++FFilesSeen;
      bool take = IncludeFiles && entry.PassesFilters;
      if (take && OnlyTextFiles) take = !IsBinaryFile(path, 10000, 100000);
      if (take && OnlyBinaryFiles) take = IsBinaryFile(path, 10000, 100000);
      if (take) {
        if (entry.Outside) State.OutsideFiles.insert({entry.Dev, entry.Ino});
        const TFileFinderSearchRec& rec = entry.Rec;
        ++FFilesAccepted;
        TotalSize += rec.Size;
        if (StoreLists) {
          FileList.push_back(path);
          if (StoreRecords) FileRecords.push_back(MakeRecord(D, name, rec));
        }
        if (OnFound)
          OnFound(this, path, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted), Low32(FFoldersSeen),
                  false);
        if (OnFoundInfo)
          OnFoundInfo(this, path, rec.Size, rec.Time, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                      Low32(FFoldersAccepted), Low32(FFoldersSeen), false);
        if (OnFoundSearchRec)
          OnFoundSearchRec(this, path, rec, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                           Low32(FFoldersAccepted), Low32(FFoldersSeen), false);
      }
    }
    if (OnEntry)
      OnEntry(this, D, path, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted),
              Low32(FFoldersSeen));
  }
}

void TFileFinderObj::SortFileResults() {
  if (!(SortByName || SortByDate || SortBySize) || FileRecords.size() < 2) return;
  enum { kName, kDate, kSize } key = SortByName ? kName : (SortByDate ? kDate : kSize);

  // The upper-case folder and name of every record are computed once, not per comparison.
  struct TItem {
    std::string Folder, Name;
    size_t Index;
  };
  std::vector<TItem> items(FileRecords.size());
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].Index = i;
    if (GroupByFolder) items[i].Folder = UTF8UpperCase(FileRecords[i].Folder);
    if (key == kName) items[i].Name = UTF8UpperCase(FileRecords[i].Name);
  }
  auto cmp = [&](const TItem& a, const TItem& b) -> int {
    int c = 0;
    if (GroupByFolder) c = a.Folder.compare(b.Folder);
    if (c == 0) {
      const TAdvandedFileRec& ra = FileRecords[a.Index];
      const TAdvandedFileRec& rb = FileRecords[b.Index];
      switch (key) {
        case kName: c = a.Name.compare(b.Name); break;
        case kDate: c = ra.Modified < rb.Modified ? -1 : (ra.Modified > rb.Modified ? 1 : 0); break;
        case kSize: c = ra.Size < rb.Size ? -1 : (ra.Size > rb.Size ? 1 : 0); break;
      }
    }
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return SortAscending ? c : -c;
  };

  // Quicksort with the middle record as pivot and a Hoare partition (not stable). The smaller
  // part is sorted by recursion and the larger by iteration, which bounds the depth; the parts
  // are disjoint, so the result is the same in either order.
  std::function<void(ptrdiff_t, ptrdiff_t)> quickSort = [&](ptrdiff_t L, ptrdiff_t R) {
    while (L < R) {
      ptrdiff_t i = L, j = R, p = (L + R) / 2;
      do {
        while (cmp(items[i], items[p]) < 0) ++i;
        while (cmp(items[j], items[p]) > 0) --j;
        if (i <= j) {
          if (i != j) std::swap(items[i], items[j]);
          if (p == i)
            p = j;
          else if (p == j)
            p = i;
          ++i;
          --j;
        }
      } while (i <= j);
      if (j - L < R - i) {
        if (L < j) quickSort(L, j);
        L = i;
      } else {
        if (i < R) quickSort(i, R);
        R = j;
      }
    }
  };
  quickSort(0, ptrdiff_t(items.size()) - 1);

  TAdvancedFileRecArr sorted;
  sorted.reserve(items.size());
  for (const TItem& it : items) sorted.push_back(std::move(FileRecords[it.Index]));
  FileRecords = std::move(sorted);
  FileList.clear();
  FileList.reserve(FileRecords.size());
  for (const TAdvandedFileRec& r : FileRecords) FileList.push_back(r.Path);
}

void TFileFinderObj::GetFilesInFolderWithExt(const std::string& Folder, const std::string& Ext,
                                             TStrArray& Files) const {
  Files.clear();
  const std::string tail = "." + Ext;
  for (const std::string& f : FileList)
    if (f.size() >= Folder.size() + tail.size() && f.compare(0, Folder.size(), Folder) == 0 &&
        f.compare(f.size() - tail.size(), tail.size(), tail) == 0)
      Files.push_back(f);
}
