// ZelFileAndDirFuncs: file copy with retry, subfolder listing and folder statistics.
#include "ZelFileAndDirFuncs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <set>
#include <thread>
#include <utility>

#include "PlatformFiles.h"
#include "ZelNumbers.h"

namespace {

std::string WithDelimiter(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

// The part before the last slash: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt"
// gives an empty string, meaning there is no folder to create.
std::string FolderOf(const std::string& fileName) {
  size_t p = fileName.find_last_of('/');
  if (p == std::string::npos) return std::string();
  return p == 0 ? std::string("/") : fileName.substr(0, p);
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The names of a folder's entries (without . and ..); false when it cannot be listed.
bool ListNames(const std::string& folder, std::vector<std::string>& names) {
  const TOpenFolder d(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!d) return false;
  while (dirent* e = ::readdir(d.get())) {
    // The name is copied at once because the next readdir may overwrite the entry.
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(std::move(n));
  }
  return true;
}

using TFolderId = std::pair<dev_t, ino_t>;

// Walks count in 64 bits while the callers' outputs have 32, so larger counts stop at the limit
// instead of wrapping.
int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

struct TStats {
  int64_t files = 0, folders = 0, size = 0;
  int32_t depth = 0;
};

// Walks one folder. Folders already in visited are counted but not entered again, so a link
// back into a visited folder (or to a sibling already walked) cannot loop or count twice.
void WalkFolder(const std::string& folder, bool recursive, bool includeHidden,
                std::set<TFolderId>& visited, TStats& st, TStats* direct) {
  std::vector<std::string> names;
  // A folder that cannot be listed contributes zeros, though its parent has already counted it as
  // a folder.
  if (!ListNames(folder, names)) return;
  const std::string base = WithDelimiter(folder);
  bool hasSubfolder = false;
  int32_t deepest = 0;
  for (const std::string& name : names) {
    // Tested before anything is counted, so a hidden folder hides its whole content from the
    // totals.
    if (!includeHidden && IsHiddenName(name)) continue;
    const std::string path = base + name;
    struct stat s {};
    // stat follows links and fails on a dangling one; lstat then describes the link itself, which
    // is counted below as a file of size 0.
    if (::stat(path.c_str(), &s) != 0 && ::lstat(path.c_str(), &s) != 0) continue;
    if (S_ISDIR(s.st_mode)) {
      ++st.folders;
      if (direct) ++direct->folders;
      hasSubfolder = true;
      if (!recursive) continue;
      // Device and inode identify a folder whatever path leads to it. The insert comes after the
      // counting above, so a second link to a folder adds one to the folder count but none of its
      // content.
      if (!visited.insert({s.st_dev, s.st_ino}).second) continue;
      // A separate record per subfolder gives its own depth, which must be compared by maximum,
      // while the other figures are summed.
      TStats sub;
      WalkFolder(path, true, includeHidden, visited, sub, nullptr);
      st.files += sub.files;
      st.folders += sub.folders;
      st.size += sub.size;
      deepest = std::max(deepest, sub.depth);
    } else {
      const int64_t size = S_ISREG(s.st_mode) ? int64_t(s.st_size) : 0;
      ++st.files;
      st.size += size;
      if (direct) {
        ++direct->files;
        direct->size += size;
      }
    }
  }
  // For a/b/c, c has depth 0, b has 1 and a has 2. A walk that is not recursive gives 1 at most.
  st.depth = deepest + (hasSubfolder ? 1 : 0);
}

// The starting folder is registered before the walk, so a link inside it that points back to it is
// counted but not entered.
bool StartWalk(const std::string& folder, std::set<TFolderId>& visited) {
  struct stat s {};
  if (folder.empty() || ::stat(folder.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) return false;
  visited.insert({s.st_dev, s.st_ino});
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------

bool CopyFileWithRetry(const std::string& source, const std::string& target, bool raiseErrors,
                       uint32_t flags) {
  // The refusals up to the opening of the source return false even with raiseErrors; exceptions
  // are raised for failures to open, create or write.
  struct stat ss {}, ts {};
  if (source.empty() || target.empty() || ::stat(source.c_str(), &ss) != 0) return false;
  const bool targetExists = ::stat(target.c_str(), &ts) == 0;
  if (targetExists && !(flags & cfOverwrite)) return false;
  // Copying a file onto itself would only destroy it.
  if (targetExists && ss.st_dev == ts.st_dev && ss.st_ino == ts.st_ino) return false;
  if (flags & cfCreateFolder) {
    const std::string dir = FolderOf(target);
    if (!dir.empty() && !FolderExists(dir) && !MakeFolderPath(dir)) return false;
  }

  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = OpenRegularFileForReading(source);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (fd < 0) {
    if (raiseErrors) throw EFOpenError("Unable to open file \"" + source + "\"");
    return false;
  }
  // Size and time are taken from the opened file, since the path may name another file by now than
  // it did at the first stat.
  struct stat openedSource {};
  ::fstat(fd, &openedSource);

  TAtomicFileWriter writer(target);
  if (!writer.IsOk()) {
    ::close(fd);
    if (raiseErrors) throw EFCreateError("Unable to create file \"" + target + "\"");
    return false;
  }
  char buf[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = false; break; }  // a read error is no complete copy
    if (n == 0) break;
    if (!writer.Write(buf, size_t(n))) { ok = false; break; }
  }
  ::close(fd);
  // Commit is reached only after every read and write succeeded, so a partial copy never replaces
  // the target.
  if (!ok || !writer.Commit()) {
    writer.Discard();
    if (raiseErrors) throw EWriteError("Unable to write to file \"" + target + "\"");
    return false;
  }
  // Done after Commit, when the new file stands under its final name. UTIME_OMIT leaves the access
  // time alone.
  if (flags & cfKeepFileTime) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = openedSource.st_mtim;
    ::utimensat(AT_FDCWD, writer.TargetFileName().c_str(), times, 0);
  }
  struct stat after {};
  // The loop copies up to the end of the file, so a source that grew meanwhile gives a larger
  // target and false here, although the target has already been replaced.
  return ::stat(target.c_str(), &after) == 0 && int64_t(after.st_size) == int64_t(openedSource.st_size);
}

// ---------------------------------------------------------------------------
// Subfolders
// ---------------------------------------------------------------------------

bool FolderHasSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  if (!ListNames(folder, names)) return false;
  const std::string base = WithDelimiter(folder);
  for (const std::string& name : names) {
    if (IsHiddenName(name)) continue;
    struct stat s {};
    // stat follows links, so a link to a folder counts as a subfolder; one match is enough to
    // stop.
    if (::stat((base + name).c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return true;
  }
  return false;
}

// Hidden subfolders are listed too, although HasSubfolders disregards hidden ones a level further
// down. Links to folders are listed unless they lead back to this folder or above it.
TDirInfoRecArr ListSubfolders(const std::string& folder) {
  TDirInfoRecArr result;
  if (!FolderExists(folder)) return result;
  std::vector<std::string> names;
  if (!ListNames(folder, names)) return result;
  const std::string base = WithDelimiter(folder);
  std::string realFolder;  // computed when a link needs it
  for (const std::string& name : names) {
    const std::string path = base + name;
    struct stat s {}, ls {};
    if (::stat(path.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) continue;
    if (::lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
      // A link back to this folder or one above it would lead a folder tree round in circles.
      if (realFolder.empty()) realFolder = RealPathOf(folder);
      const std::string realTarget = RealPathOf(path);
      // The slash test keeps the prefix match to whole names. In /a/bc a link to /a is dropped
      // because a slash follows the prefix, while one to /a/b stays because "c" follows. The root
      // needs its own case, as its path already ends in the slash. Links that cannot be resolved
      // are dropped as well.
      if (realTarget.empty() || realTarget == realFolder ||
          (realFolder.size() > realTarget.size() &&
           realFolder.compare(0, realTarget.size(), realTarget) == 0 &&
           (realTarget == "/" || realFolder[realTarget.size()] == '/')))
        continue;
    }
    TDirInfoRec rec;
    rec.Name = name;
    rec.Path = path;
    // Opens and reads each listed subfolder, so the cost grows with their number and content.
    rec.HasSubfolders = FolderHasSubfolders(path);
    result.push_back(std::move(rec));
  }
  // Linux returns names in no useful order; they are listed as a file manager lists them:
  // natural order without regard to letter case, the bytes deciding between equal names.
  std::sort(result.begin(), result.end(), [](const TDirInfoRec& a, const TDirInfoRec& b) {
    const int32_t c = NaturalCompare(a.Name, b.Name, false, true);
    // The byte comparison makes the order definite for names equal but for case, such as "Docs"
    // and "docs".
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  return result;
}

// ---------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------

bool GetFolderStatistics(const std::string& folder, int32_t& files, int32_t& folders,
                         int64_t& totalSize, int32_t& depth, bool recursive, bool includeHidden) {
  // Outputs are zeroed before the first check, so a false return never leaves old figures in them.
  files = folders = depth = 0;
  totalSize = 0;
  std::set<TFolderId> visited;
  if (!StartWalk(folder, visited)) return false;
  TStats st;
  WalkFolder(folder, recursive, includeHidden, visited, st, nullptr);
  files = Clamp32(st.files);
  folders = Clamp32(st.folders);
  totalSize = st.size;
  depth = st.depth;
  return true;
}

// One recursive walk fills both sets of figures: direct is passed for the top level alone and
// nested calls get nullptr, so the direct figures are the part of the totals lying immediately in
// the folder.
bool GetFolderStatisticsEx(const std::string& folder, int32_t& totalFiles, int32_t& directFiles,
                           int32_t& totalFolders, int32_t& directFolders, int64_t& totalSize,
                           int64_t& directSize, int32_t& depth, bool includeHidden) {
  totalFiles = directFiles = totalFolders = directFolders = depth = 0;
  totalSize = directSize = 0;
  std::set<TFolderId> visited;
  if (!StartWalk(folder, visited)) return false;
  TStats st, direct;
  WalkFolder(folder, true, includeHidden, visited, st, &direct);
  totalFiles = Clamp32(st.files);
  directFiles = Clamp32(direct.files);
  totalFolders = Clamp32(st.folders);
  directFolders = Clamp32(direct.folders);
  totalSize = st.size;
  directSize = direct.size;
  depth = st.depth;
  return true;
}
