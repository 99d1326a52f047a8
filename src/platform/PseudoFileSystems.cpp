#include "PseudoFileSystems.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <mutex>
#include <unordered_map>

namespace {

struct TPseudoType {
  std::string_view Name;
  uint32_t Magic;  // the type number statfs gives; 0 for one that has none of its own
};

constexpr TPseudoType PseudoTypes[] = {
    {"proc", 0x9fa0},           {"sysfs", 0x62656572},      {"devtmpfs", 0},           {"devpts", 0x1cd1},
    {"cgroup", 0x27e0eb},       {"cgroup2", 0x63677270},    {"securityfs", 0x73636673}, {"pstore", 0x6165676c},
    {"bpf", 0xcafe4a11},        {"debugfs", 0x64626720},    {"tracefs", 0x74726163},   {"mqueue", 0x19800202},
    {"configfs", 0x62656570},   {"fusectl", 0x65735543},    {"binfmt_misc", 0x42494e4d}, {"efivarfs", 0xde5e81e4},
    {"selinuxfs", 0xf97cff8c},  {"smackfs", 0x43415d53},    {"nsfs", 0x6e736673},      {"rpc_pipefs", 0x67596969},
    {"fuse.lxcfs", 0},
};

constexpr std::string_view NoVolumeTypes[] = {"tmpfs",     "ramfs",     "overlay",         "squashfs",
                                              "autofs",    "hugetlbfs", "fuse.gvfsd-fuse", "fuse.portal"};

// Numbers that several file systems report: tmpfs and ramfs (devtmpfs reports one
// of them as its own), and FUSE (lxcfs as well as sshfs and ntfs-3g).
constexpr uint32_t TmpfsMagic = 0x01021994;
constexpr uint32_t RamfsMagic = 0x858458f6;
constexpr uint32_t FuseMagic = 0x65735546;

bool IsPseudoMagic(uint32_t Magic) {
  for (const auto& t : PseudoTypes)
    if (t.Magic != 0 && t.Magic == Magic) return true;
  return false;
}

bool IsSharedMagic(uint32_t Magic) { return Magic == TmpfsMagic || Magic == RamfsMagic || Magic == FuseMagic; }

// The verdicts on the devices of shared numbers, kept while the mount table is as it
// was read: every file of a tmpfs, ramfs or FUSE file system asks, and the table of a
// host of many containers has a thousand lines and more.
struct TSharedVerdicts {
  std::mutex Lock;
  std::shared_ptr<const TMountEntries> Table;  // they were made from (CurrentMountTable)
  std::unordered_map<uint64_t, bool> ByDevice;
};

// The mount table is looked at only for a number that several file systems share.
bool Judge(uint32_t Magic, uint64_t Device) {
  if (!IsSharedMagic(Magic)) return IsPseudoMagic(Magic);
  static TSharedVerdicts* const verdicts = new TSharedVerdicts;  // never destroyed, like the table
  std::lock_guard<std::mutex> g(verdicts->Lock);
  std::shared_ptr<const TMountEntries> table = CurrentMountTable();
  if (table != verdicts->Table) {
    verdicts->ByDevice.clear();
    verdicts->Table = std::move(table);
  }
  const auto [it, added] = verdicts->ByDevice.try_emplace(Device, false);
  if (added) it->second = IsPseudoFileSystemOf(Magic, Device, *verdicts->Table);
  return it->second;
}

}  // namespace

bool IsPseudoFileSystemType(std::string_view FSType) {
  for (const auto& t : PseudoTypes)
    if (t.Name == FSType) return true;
  return false;
}

bool IsNoVolumeFileSystemType(std::string_view FSType) {
  if (IsPseudoFileSystemType(FSType)) return true;
  for (auto t : NoVolumeTypes)
    if (t == FSType) return true;
  return false;
}

bool IsPseudoFileSystemOf(uint32_t Magic, uint64_t Device, const TMountEntries& Mounts) {
  if (IsPseudoMagic(Magic)) return true;
  if (!IsSharedMagic(Magic)) return false;
  // devtmpfs and lxcfs by their types, wherever they are mounted; a device the table
  // does not list keeps the checks of real files.
  const TMountEntry* m = FindMountOfDevice(Mounts, Device);
  return m != nullptr && IsPseudoFileSystemType(m->FSType);
}

bool IsOnPseudoFileSystem(const std::string& Path) {
  struct statfs fs {};
  struct stat st {};
  if (Path.empty() || ::statfs(Path.c_str(), &fs) != 0 || ::stat(Path.c_str(), &st) != 0) return false;
  return Judge(static_cast<uint32_t>(fs.f_type), st.st_dev);
}

bool IsOnPseudoFileSystemFd(int Fd) {
  struct statfs fs {};
  struct stat st {};
  if (::fstatfs(Fd, &fs) != 0 || ::fstat(Fd, &st) != 0) return false;
  return Judge(static_cast<uint32_t>(fs.f_type), st.st_dev);
}

bool TPseudoFileSystemCheck::IsPseudo(const std::string& Path, uint64_t Device) {
  const auto it = FVerdicts.find(Device);
  if (it != FVerdicts.end()) return it->second;
  struct statfs fs {};
  const bool pseudo = ::statfs(Path.c_str(), &fs) == 0 && Judge(static_cast<uint32_t>(fs.f_type), Device);
  FVerdicts[Device] = pseudo;
  return pseudo;
}
