#include "MountTable.h"

#include "PseudoFileSystems.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::mutex RootsLock;
std::string MountInfoFile = "/proc/self/mountinfo";
std::string DevFolder = "/dev";
// Grows with every SetMountTableRoots and in the child of every fork: the table kept
// (CurrentMountTable) is then read again.
std::atomic<uint64_t> TableEpoch{0};

std::string CurrentMountInfoFile() {
  std::lock_guard<std::mutex> g(RootsLock);
  return MountInfoFile;
}
std::string CurrentDevFolder() {
  std::lock_guard<std::mutex> g(RootsLock);
  return DevFolder;
}

// mountinfo escapes blanks, tabs, new lines and backslashes as "\ooo".
std::string UnescapeOctal(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      r += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      r += s[i];
    }
  }
  return r;
}

bool ParseUInt(std::string_view s, uint32_t& v) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + static_cast<uint64_t>(c - '0');
  }
  if (x > UINT32_MAX) return false;
  v = static_cast<uint32_t>(x);
  return true;
}

// True when Path is MountPoint or lies below it.
bool Contains(const std::string& MountPoint, const std::string& Path) {
  if (MountPoint == "/") return !Path.empty() && Path[0] == '/';
  if (Path.compare(0, MountPoint.size(), MountPoint) != 0) return false;
  return Path.size() == MountPoint.size() || Path[MountPoint.size()] == '/';
}

std::string Absolute(const std::string& Path) {
  std::error_code ec;
  fs::path p = fs::absolute(Path, ec);
  if (ec) return Path;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

TMountEntries ParseMountInfo(std::string_view Text) {
  TMountEntries r;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t eol = Text.find('\n', pos);
    if (eol == std::string_view::npos) eol = Text.size();
    std::string_view line = Text.substr(pos, eol - pos);
    pos = eol + 1;
    std::vector<std::string_view> f;
    size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && line[p] == ' ') ++p;
      if (p >= line.size()) break;
      size_t e = line.find(' ', p);
      if (e == std::string_view::npos) e = line.size();
      f.push_back(line.substr(p, e - p));
      p = e;
    }
    // id parent major:minor root mountpoint options [optional…] - fstype source superopts
    if (f.size() < 9) continue;
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;
    const size_t colon = f[2].find(':');
    TMountEntry m;
    if (colon == std::string_view::npos || !ParseUInt(f[2].substr(0, colon), m.Major) ||
        !ParseUInt(f[2].substr(colon + 1), m.Minor))
      continue;
    m.MountPoint = UnescapeOctal(f[4]);
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    m.FSType = UnescapeOctal(f[dash + 1]);
    m.Source = UnescapeOctal(f[dash + 2]);
    r.push_back(std::move(m));
  }
  return r;
}

namespace {

TMountEntries ReadMountTableFrom(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseMountInfo(ss.str());
}

// What tells two versions of a table file apart without reading it.
struct TFileMark {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{}, Changed{};

  bool operator==(const TFileMark& o) const {
    return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size &&
           Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
           Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
  }
};

TFileMark MarkOfFile(const std::string& File) {
  TFileMark m;
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0) return m;
  m.Exists = true;
  m.Device = st.st_dev;
  m.Inode = st.st_ino;
  m.Size = st.st_size;
  m.Modified = st.st_mtim;
  m.Changed = st.st_ctim;
  return m;
}

// The table as read last, and how to tell that it changed since. The files of proc
// report no size or time of their contents; instead poll() on an open descriptor of
// mountinfo (or mounts) gives POLLPRI and POLLERR once after every change of the
// mount namespace since the last such report.
struct TTableCache {
  std::mutex Lock;
  uint64_t Epoch = 0;  // the TableEpoch the table was read in
  std::string File;
  int Watch = -1;      // open on a file of proc, polled for changes
  TFileMark Mark;      // of any other file
  std::shared_ptr<const TMountEntries> Table;
};

bool TableMayHaveChanged(const TTableCache& c) {
  if (c.Watch < 0) return !(MarkOfFile(c.File) == c.Mark);
  pollfd p{c.Watch, POLLPRI, 0};
  int r;
  do {
    r = ::poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  return r != 0;  // a change reported, or no answer: read again
}

}  // namespace

TMountEntries ReadMountTable() { return ReadMountTableFrom(CurrentMountInfoFile()); }

std::shared_ptr<const TMountEntries> CurrentMountTable() {
  // Never destroyed: threads may still ask while the program ends.
  static TTableCache* const cache = [] {
    // A forked child shares the parent's descriptor, and a change reported to one of
    // them is not reported to the other: the child opens its own.
    ::pthread_atfork(nullptr, nullptr, [] { ++TableEpoch; });
    return new TTableCache;
  }();
  TTableCache& c = *cache;
  std::lock_guard<std::mutex> g(c.Lock);
  const uint64_t epoch = TableEpoch;
  if (!c.Table || epoch != c.Epoch || TableMayHaveChanged(c)) {
    if (c.Watch >= 0) ::close(c.Watch);
    c.Watch = -1;
    c.Epoch = epoch;
    c.File = CurrentMountInfoFile();
    // The watch is opened before the table is read: a change while it is read shows
    // at the next poll.
    const int fd = ::open(c.File.c_str(), O_RDONLY | O_CLOEXEC);
    struct statfs fs {};
    if (fd >= 0 && ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
      c.Watch = fd;
    } else {
      if (fd >= 0) ::close(fd);
      c.Mark = MarkOfFile(c.File);
    }
    c.Table = std::make_shared<const TMountEntries>(ReadMountTableFrom(c.File));
  }
  return c.Table;
}

const TMountEntry* FindMountOf(const TMountEntries& Mounts, const std::string& Path) {
  if (Path.empty()) return nullptr;
  const std::string abs = Absolute(Path);
  struct stat st {};
  const TMountEntry* byDev = nullptr;
  const TMountEntry* byDevContaining = nullptr;
  if (::stat(abs.c_str(), &st) == 0) {
    const uint32_t ma = major(st.st_dev), mi = minor(st.st_dev);
    for (const auto& m : Mounts) {
      if (m.Major != ma || m.Minor != mi) continue;
      byDev = &m;
      if (Contains(m.MountPoint, abs) &&
          (!byDevContaining || m.MountPoint.size() >= byDevContaining->MountPoint.size()))
        byDevContaining = &m;
    }
  }
  if (byDevContaining) return byDevContaining;
  if (byDev) return byDev;
  const TMountEntry* best = nullptr;
  for (const auto& m : Mounts)
    if (Contains(m.MountPoint, abs) && (!best || m.MountPoint.size() >= best->MountPoint.size()))
      best = &m;
  return best;
}

const TMountEntry* FindMountOfDevice(const TMountEntries& Mounts, uint64_t Device) {
  const uint32_t ma = major(Device), mi = minor(Device);
  const TMountEntry* r = nullptr;
  for (const auto& m : Mounts)
    if (m.Major == ma && m.Minor == mi) r = &m;
  return r;
}

std::string DecodeUdevEscapes(std::string_view Name) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  r.reserve(Name.size());
  for (size_t i = 0; i < Name.size(); ++i) {
    if (Name[i] == '\\' && i + 3 < Name.size() && Name[i + 1] == 'x' && hex(Name[i + 2]) >= 0 &&
        hex(Name[i + 3]) >= 0) {
      r += static_cast<char>(hex(Name[i + 2]) * 16 + hex(Name[i + 3]));
      i += 3;
    } else {
      r += Name[i];
    }
  }
  return r;
}

std::string DeviceLabel(const std::string& Device) {
  if (Device.empty() || Device[0] != '/') return std::string();
  const std::string dev = CurrentDevFolder();
  // The device as the device folder holds it ("/dev/sda1" below a fixture's folder).
  std::string local = Device;
  if (Device.compare(0, 5, "/dev/") == 0) local = dev + Device.substr(4);
  std::error_code ec;
  const fs::path localCanon = fs::weakly_canonical(local, ec);
  const fs::path byLabel = fs::path(dev) / "disk" / "by-label";
  for (fs::directory_iterator it(byLabel, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code lec;
    const fs::path target = fs::read_symlink(it->path(), lec);
    if (lec) continue;
    const fs::path resolved = (target.is_absolute() ? target : byLabel / target).lexically_normal();
    bool same = resolved == fs::path(local).lexically_normal();
    if (!same) {
      std::error_code cec;
      const fs::path canon = fs::weakly_canonical(resolved, cec);
      same = !cec && !localCanon.empty() && canon == localCanon;
    }
    if (same) return DecodeUdevEscapes(it->path().filename().string());
  }
  return std::string();
}

std::string VolumeLabelOfPath(const std::string& Path) {
  const std::shared_ptr<const TMountEntries> mounts = CurrentMountTable();
  const TMountEntry* m = FindMountOf(*mounts, Path);
  return m ? DeviceLabel(m->Source) : std::string();
}

std::vector<std::string> UserVolumeMountPoints() {
  std::vector<std::string> r;
  const std::shared_ptr<const TMountEntries> mounts = CurrentMountTable();
  for (const auto& m : *mounts) {
    if (IsNoVolumeFileSystemType(m.FSType)) continue;
    const bool user = Contains("/media", m.MountPoint) || Contains("/run/media", m.MountPoint) ||
                      Contains("/mnt", m.MountPoint);
    if (!user || m.MountPoint == "/media" || m.MountPoint == "/mnt" || m.MountPoint == "/run/media")
      continue;
    bool seen = false;
    for (const auto& s : r) seen = seen || s == m.MountPoint;
    if (!seen) r.push_back(m.MountPoint);
  }
  return r;
}

void SetMountTableRoots(const std::string& AMountInfoFile, const std::string& ADevFolder) {
  std::lock_guard<std::mutex> g(RootsLock);
  MountInfoFile = AMountInfoFile.empty() ? "/proc/self/mountinfo" : AMountInfoFile;
  DevFolder = ADevFolder.empty() ? "/dev" : ADevFolder;
  ++TableEpoch;
}
