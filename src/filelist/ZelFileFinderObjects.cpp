#include "ZelFileFinderObjects.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <set>
#include <utility>

#include "ZelTextFiles.h"

namespace {

int32_t Low32(int64_t V) { return int32_t(uint32_t(uint64_t(V))); }

// Seconds since 1970 as the program's date-time in local time.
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

struct TFileFinderObj::TWalkState {
  bool UseExtensionTest = false;
  bool UseNameTest = false;
  std::set<std::pair<dev_t, ino_t>> Visited;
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
  WalkFolder(Path, state);
  SortFileResults();
  return true;
}

void TFileFinderObj::WalkFolder(const std::string& Folder, TWalkState& State) {
  if (Cancel) return;
  const std::string D = (!Folder.empty() && Folder.back() == '/') ? Folder : Folder + "/";
  if (OnFolder)
    OnFolder(this, D, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted), Low32(FFoldersSeen));

  // The names are read first and the folder closed before any descent, so a deep tree does
  // not hold one open handle per level.
  std::vector<std::pair<std::string, unsigned char>> entries;
  if (DIR* dir = ::opendir(D.c_str())) {
    while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name, e->d_type);
    ::closedir(dir);
  }

  for (const auto& [name, type] : entries) {
    if (Cancel) continue;
    if (name == "." || name == "..") continue;
    if (!IncludeHidden && !name.empty() && name[0] == '.') continue;
    const std::string path = D + name;

    TFileFinderSearchRec rec;
    rec.Name = name;
    bool haveStat = false;
    struct stat st {};
    // Fills st (links followed); false when the entry or its target is gone.
    auto statEntry = [&]() -> bool {
      if (haveStat) return true;
      struct stat ls {};
      if (::lstat(path.c_str(), &ls) != 0) return false;
      rec.IsLink = S_ISLNK(ls.st_mode);
      if (rec.IsLink) {
        if (::stat(path.c_str(), &st) != 0) return false;
      } else {
        st = ls;
      }
      haveStat = true;
      rec.Mode = uint32_t(st.st_mode);
      rec.Size = int64_t(st.st_size);
      rec.MTime = int64_t(st.st_mtim.tv_sec);
      rec.Time = UnixTimeToLocalDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      return true;
    };

    bool isFolder = false;
    if (type == DT_REG) {
      isFolder = false;  // stat only when the file is taken
    } else {
      if (!statEntry()) continue;  // vanished, or a link that leads nowhere
      if (S_ISDIR(st.st_mode))
        isFolder = true;
      else if (!S_ISREG(st.st_mode))
        continue;  // FIFOs, sockets and devices are no files to find
    }

    if (isFolder) {
      ++FFoldersSeen;
      if (IncludeFolders) {
        ++FFoldersAccepted;
        TFileFinderSearchRec folderRec = rec;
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
      // A folder already visited (a link back to a folder above, or a second link to one
      // folder) is not entered again.
      if (Recursive && State.Visited.insert({st.st_dev, st.st_ino}).second) WalkFolder(path, State);
    } else {
      ++FFilesSeen;
      if (IncludeFiles) {
        bool take = true;
        if (State.UseExtensionTest) {
          std::string ext = ExtensionOfName(name);
          if (UpperCaseExtensions) ext = UTF8UpperCase(ext);
          take = ExtensionFilter->IsAllowed(ext, false);
        }
        if (take && State.UseNameTest) take = NameFilter->Matches(name);
        // The entry may have changed since it was listed: only a regular file is taken.
        if (take) take = statEntry() && S_ISREG(st.st_mode);
        if (take && OnlyTextFiles) take = !IsBinaryFile(path, 10000, 100000);
        if (take && OnlyBinaryFiles) take = IsBinaryFile(path, 10000, 100000);
        if (take) {
          ++FFilesAccepted;
          TotalSize += rec.Size;
          if (StoreLists) {
            FileList.push_back(path);
            if (StoreRecords) FileRecords.push_back(MakeRecord(D, name, rec));
          }
          if (OnFound)
            OnFound(this, path, Low32(FFilesAccepted), Low32(FFilesSeen), Low32(FFoldersAccepted),
                    Low32(FFoldersSeen), false);
          if (OnFoundInfo)
            OnFoundInfo(this, path, rec.Size, rec.Time, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                        Low32(FFoldersAccepted), Low32(FFoldersSeen), false);
          if (OnFoundSearchRec)
            OnFoundSearchRec(this, path, rec, Low32(TotalSize), Low32(FFilesAccepted), Low32(FFilesSeen),
                             Low32(FFoldersAccepted), Low32(FFoldersSeen), false);
        }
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
