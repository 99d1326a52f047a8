// Which folders lie on the kernel's pseudo file systems, judged by the file
// system type that findmnt reports for the mounts of this machine.
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildOutput.h"
#include "ContainerMountTable.h"
#include "CpuTime.h"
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

// The verdicts on the devices of shared type numbers are kept until the mount table
// changes, and a change is seen without being announced. A table file of the test's
// own is rewritten under the same name with the device of /dev/shm (a tmpfs) under
// one type after another, in tables of 322 lines.
class PseudoFileSystemsTableFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::stat("/dev/shm", &Shm), 0); }
  void TearDown() override {
    SetMountTableRoots("", "");
    std::remove(Table.c_str());
  }
  struct stat Shm {};
  const std::string Table = ::testing::TempDir() + "pseudo_mountinfo_" + std::to_string(::getpid());
};

TEST_F(PseudoFileSystemsTableFile, ARewrittenTableIsSeen) {
  struct TStep {
    const char* Type;  // nullptr: the file is removed
    bool Pseudo;
  } steps[] = {{"tmpfs", false}, {"devtmpfs", true}, {"ramfs", false}, {"fuse.lxcfs", true},
               {nullptr, false}, {"devtmpfs", true}, {"tmpfs", false}};
  bool first = true;
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Type ? s.Type : "no table");
    if (s.Type)
      std::ofstream(Table, std::ios::trunc) << ContainerHostMountInfo(322, {{Shm.st_dev, "/dev/shm", s.Type}});
    else
      std::remove(Table.c_str());
    if (first) SetMountTableRoots(Table, "");
    first = false;
    EXPECT_EQ(IsOnPseudoFileSystem("/dev/shm"), s.Pseudo);
    EXPECT_EQ(IsOnPseudoFileSystem("/dev/shm"), s.Pseudo) << "asked again";
  }
}

// The file list asks from threads of its own. Threads that ask while the table is
// rewritten again and again (each time with another type for the device) get answers
// of one table or the other, and the last table's answer once the rewriting is over.
TEST_F(PseudoFileSystemsTableFile, ThreadsAskingWhileTheTableChangesAgreeAfterwards) {
  auto write = [&](const char* type) {
    // Written whole under another name and renamed, as a mount table never is half there.
    std::ofstream(Table + ".new", std::ios::trunc) << ContainerHostMountInfo(60, {{Shm.st_dev, "/dev/shm", type}});
    std::rename((Table + ".new").c_str(), Table.c_str());
  };
  write("tmpfs");
  SetMountTableRoots(Table, "");
  std::atomic<bool> rewriting{true};
  std::atomic<int> answers{0};
  std::vector<std::thread> askers;
  std::vector<int> last(4, -1);
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&, i] {
      while (rewriting) {
        IsOnPseudoFileSystem("/dev/shm");
        ++answers;
      }
      last[size_t(i)] = IsOnPseudoFileSystem("/dev/shm");
    });
  for (int round = 0; round < 100 || answers < 400; ++round) write(round % 2 ? "tmpfs" : "devtmpfs");
  write("devtmpfs");
  rewriting = false;
  for (auto& t : askers) t.join();
  EXPECT_EQ(last, std::vector<int>(4, 1));
}

// The file list asks for the volume label of every file it shows, and the folder tree
// and the icons for the user's volumes: each question takes the table as it was read
// last, under a table of 1,022 lines, and a user volume mounted since is seen.
TEST_F(PseudoFileSystemsTableFile, VolumeQuestionsReadTheTableOnlyAfterAChange) {
  const std::string hostTable = ContainerHostMountInfo(1022, {{Shm.st_dev, "/dev/shm", "tmpfs"}});
  std::ofstream(Table, std::ios::trunc) << hostTable;
  SetMountTableRoots(Table, "");
  const long long before = ProcessBytesRead();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(VolumeLabelOfPath("/dev/shm/f" + std::to_string(i)), "");
    EXPECT_EQ(UserVolumeMountPoints(), std::vector<std::string>{});
  }
  const long long read = ProcessBytesRead() - before;
  EXPECT_LT(read, 2 * (long long)hostTable.size()) << "bytes read; the table has " << hostTable.size();
  std::ofstream(Table, std::ios::app) << "9999 22 8:17 / /media/alice/STICK rw - vfat /dev/sdb1 rw\n";
  EXPECT_EQ(UserVolumeMountPoints(), std::vector<std::string>{"/media/alice/STICK"});
}

// The machine's own table in a mount namespace of a child's own: asked again while
// nothing changed, the table is not read again; a mount, an unmount and a new mount
// (often on the same device number) are each seen at the next question. The parent
// has read and watches its own table before the fork: the child watches its own. The
// reads are the kernel's count of the bytes the child read (rchar).
TEST(PseudoFileSystems, TheSystemsTableIsReadAgainOnlyAfterAChange) {
  char tmpl[] = "/tmp/lexavo_pseudo_ns_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  SetMountTableRoots("", "");
  IsOnPseudoFileSystem("/dev/shm");
  int status = 0;
  const std::string text = RunInChild(
      [&](int Fd) {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        std::string report;
        int failures = 0;
        // Asks for the verdict on path; read: whether the table is to be read for it.
        auto ask = [&](const char* what, const std::string& path, bool read) {
          const long long before = ProcessBytesRead();
          const bool pseudo = IsOnPseudoFileSystem(path);
          const long long took = ProcessBytesRead() - before;
          // The count includes the read of /proc/self/io itself (under 200 bytes).
          const bool wasRead = took > 400;
          struct stat st {};
          ::stat(path.c_str(), &st);
          report += std::string(what) + ": " + std::to_string(took) + " bytes read, device " +
                    std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) +
                    (pseudo ? ", pseudo" : "") + "\n";
          if (pseudo) report += "  wrong: a tmpfs taken for one of the kernel's\n";
          if (wasRead != read)
            report += "  wrong: the table should " + std::string(read ? "" : "not ") + "have been read\n";
          failures += pseudo || wasRead != read;
        };
        ask("/dev/shm first", "/dev/shm", true);
        ask("/dev/shm again", "/dev/shm", false);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, nullptr) != 0) return 77;
        ask("after a mount", dir, true);
        ask("the new mount again", dir, false);
        ask("/dev/shm after the mount", "/dev/shm", false);
        ::umount(dir.c_str());
        ask("after the unmount", "/dev/shm", true);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, nullptr) != 0) return 77;
        ask("after a new mount", dir, true);
        ask("the new mount again", dir, false);
        ::umount(dir.c_str());
        if (::write(Fd, report.data(), report.size()) < 0) return 2;
        return failures == 0 ? 0 : 1;
      },
      status);
  ::rmdir(dir.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  std::printf("%s", text.c_str());
}
}  // namespace
