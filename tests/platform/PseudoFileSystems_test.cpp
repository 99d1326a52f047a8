// Which folders lie on the kernel's pseudo file systems, judged by the file
// system type that findmnt reports for the mounts of this machine.
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/sysmacros.h>

#include <set>
#include <sstream>
#include <string>

#include "Judges.h"
#include "MountTable.h"
#include "PlatformFiles.h"
#include "PseudoFileSystems.h"
#include "RunCommand.h"

namespace {

// The kernel's own file systems, whose files it makes up when they are read, and
// lxcfs, which makes up /proc/meminfo and its neighbours in LXC containers.
// tmpfs, ramfs, overlay and the disk file systems hold real files.
const std::set<std::string> kKernelTypes = {
    "proc",  "sysfs",   "devtmpfs", "devpts", "cgroup",      "cgroup2",  "securityfs", "pstore",   "bpf",
    "debugfs", "tracefs", "mqueue", "configfs", "fusectl", "binfmt_misc", "efivarfs", "selinuxfs", "smackfs",
    "nsfs",  "rpc_pipefs", "fuse.lxcfs"};

// The mount points below the system's own folders (not the user's volumes), each
// with the type of the file system that is mounted there last (findmnt --target
// gives the one a path reaches).
std::vector<std::pair<std::string, std::string>> SystemMounts() {
  std::vector<std::pair<std::string, std::string>> r;
  std::istringstream targets(CommandOutput("findmnt -rn -o TARGET"));
  std::set<std::string> seen;
  for (std::string line; std::getline(targets, line);) {
    const std::string target = DecodeUdevEscapes(line);
    bool system = target == "/";
    for (const std::string root : {"/proc", "/sys", "/dev", "/run", "/tmp"})
      system = system || target == root || target.rfind(root + "/", 0) == 0;
    if (!system || !seen.insert(target).second) continue;
    // Mounts over mounts give a line each, the top one last.
    std::istringstream types(CommandOutput("findmnt -n -o FSTYPE --target '" + target + "'"));
    std::string type;
    for (std::string t; std::getline(types, t);) type = t;
    r.emplace_back(target, type);
  }
  return r;
}

TEST(PseudoFileSystems, FolderChecksFollowTheMountedFileSystem) {
  REQUIRE_JUDGE("findmnt");
  const auto mounts = SystemMounts();
  std::set<std::string> types;
  for (const auto& [target, type] : mounts) {
    // An automount point becomes what is mounted once it is entered.
    if (type == "autofs") continue;
    SCOPED_TRACE(target + " (" + type + ")");
    const bool kernel = kKernelTypes.count(type) > 0;
    EXPECT_EQ(IsPseudoFileSystemFolder(target), kernel);
    EXPECT_EQ(IsOnPseudoFileSystem(target), kernel);
    EXPECT_EQ(IsPseudoFileSystemType(type), kernel);
    types.insert(type);
  }
  // Every machine has these two.
  EXPECT_EQ(types.count("proc"), 1u);
  EXPECT_EQ(types.count("sysfs"), 1u);
}

// Mount tables as containers and desktops have them. The type numbers that several
// file systems share are told apart by the type names of the table: devtmpfs reports
// the number of tmpfs, and every FUSE file system the number of FUSE. lxcfs makes up
// /proc/meminfo and its neighbours in LXC containers (every stat gives a new time);
// sshfs and ntfs-3g hold real files; Docker and Podman mount a tmpfs on /dev.
TEST(PseudoFileSystems, SharedTypeNumbersAreToldApartByTheMountTable) {
  const std::string lxc =
      "1187 1150 0:93 / / rw,relatime - zfs rpool/lxd/containers/c1 rw,xattr,posixacl\n"
      "1188 1187 0:97 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw\n"
      "1190 1188 0:52 /proc/cpuinfo /proc/cpuinfo rw,nosuid,nodev,relatime shared:502 - fuse.lxcfs lxcfs "
      "rw,user_id=0,group_id=0,allow_other\n"
      "1191 1188 0:52 /proc/meminfo /proc/meminfo rw,nosuid,nodev,relatime shared:502 - fuse.lxcfs lxcfs "
      "rw,user_id=0,group_id=0,allow_other\n"
      "1192 1188 0:52 /proc/uptime /proc/uptime rw,nosuid,nodev,relatime shared:502 - fuse.lxcfs lxcfs "
      "rw,user_id=0,group_id=0,allow_other\n"
      "1200 1187 0:98 / /dev rw,nosuid,relatime - tmpfs none rw,size=492k,mode=755,uid=1000000,gid=1000000\n";
  const std::string desktop =
      "23 27 0:6 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8118228k,nr_inodes=2029557,mode=755\n"
      "25 23 0:23 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw\n"
      "27 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
      "95 27 0:45 / /home/u/remote rw,nosuid,nodev,relatime shared:60 - fuse.sshfs u@host:/srv "
      "rw,user_id=1000,group_id=1000\n"
      "96 27 8:17 / /media/u/Disk rw,nosuid,nodev,relatime shared:61 - fuseblk /dev/sdb1 "
      "rw,user_id=0,group_id=0,default_permissions,allow_other,blksize=4096\n"
      "97 27 0:46 / /mnt/ntfs rw,relatime shared:62 - fuse ntfs-3g rw,user_id=0,group_id=0,allow_other\n"
      "98 27 0:47 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:63 - fuse.gvfsd-fuse gvfsd-fuse "
      "rw,user_id=1000,group_id=1000\n"
      "99 27 0:6 / /srv/chroot/dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,mode=755\n";
  const std::string docker =
      "650 600 0:60 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
      "651 650 0:63 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw\n"
      "652 650 0:64 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k,mode=755,inode64\n"
      "653 652 0:65 / /dev/pts rw,nosuid,noexec,relatime - devpts devpts rw,gid=5,mode=620,ptmxmode=666\n"
      "654 652 0:62 / /dev/mqueue rw,nosuid,nodev,noexec,relatime - mqueue mqueue rw\n"
      "655 652 0:66 / /dev/shm rw,nosuid,nodev,noexec,relatime - tmpfs shm rw,size=65536k,inode64\n";
  struct TCase {
    const char* Name;
    const std::string* Table;
    uint32_t Magic;
    uint32_t Major, Minor;
    bool Pseudo;
  } cases[] = {
      {"lxcfs /proc/meminfo", &lxc, FUSE_SUPER_MAGIC, 0, 52, true},
      {"tmpfs on /dev in an LXC container", &lxc, TMPFS_MAGIC, 0, 98, false},
      {"proc in an LXC container", &lxc, PROC_SUPER_MAGIC, 0, 97, true},
      {"devtmpfs on /dev", &desktop, TMPFS_MAGIC, 0, 6, true},
      {"devtmpfs without shmem", &desktop, RAMFS_MAGIC, 0, 6, true},
      {"tmpfs on /dev/shm", &desktop, TMPFS_MAGIC, 0, 23, false},
      {"sshfs", &desktop, FUSE_SUPER_MAGIC, 0, 45, false},
      {"ntfs-3g as fuseblk", &desktop, FUSE_SUPER_MAGIC, 8, 17, false},
      {"ntfs-3g as fuse", &desktop, FUSE_SUPER_MAGIC, 0, 46, false},
      {"gvfs", &desktop, FUSE_SUPER_MAGIC, 0, 47, false},
      {"ext4", &desktop, EXT4_SUPER_MAGIC, 259, 2, false},
      {"tmpfs on /dev in Docker", &docker, TMPFS_MAGIC, 0, 64, false},
      {"tmpfs on /dev/shm in Docker", &docker, TMPFS_MAGIC, 0, 66, false},
      {"mqueue in Docker", &docker, 0x19800202 /* mqueue */, 0, 62, true},
      {"overlay", &docker, OVERLAYFS_SUPER_MAGIC, 0, 60, false},
      {"a tmpfs the table does not list", &docker, TMPFS_MAGIC, 0, 99, false},
      {"a FUSE file system the table does not list", &lxc, FUSE_SUPER_MAGIC, 0, 99, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMountEntries mounts = ParseMountInfo(*c.Table);
    EXPECT_EQ(IsPseudoFileSystemOf(c.Magic, makedev(c.Major, c.Minor), mounts), c.Pseudo);
    // Without a table a shared number tells nothing: such files keep the checks of
    // real files.
    const bool shared = c.Magic == TMPFS_MAGIC || c.Magic == RAMFS_MAGIC || c.Magic == FUSE_SUPER_MAGIC;
    EXPECT_EQ(IsPseudoFileSystemOf(c.Magic, makedev(c.Major, c.Minor), {}), c.Pseudo && !shared) << "no table";
  }
  // By the type names alone: lxcfs is no volume either, the other FUSE file systems
  // that hold files of the user's are.
  EXPECT_TRUE(IsPseudoFileSystemType("fuse.lxcfs"));
  EXPECT_TRUE(IsNoVolumeFileSystemType("fuse.lxcfs"));
  for (const char* type : {"fuse.sshfs", "fuseblk", "fuse", "tmpfs"}) EXPECT_FALSE(IsPseudoFileSystemType(type)) << type;
  for (const char* type : {"fuse.sshfs", "fuseblk", "fuse"}) EXPECT_FALSE(IsNoVolumeFileSystemType(type)) << type;
}

}  // namespace
