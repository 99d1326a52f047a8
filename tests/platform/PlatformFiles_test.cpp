#include "PlatformFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sched.h>
#include <pwd.h>
#include <sys/wait.h>
#include <vector>

#include "ChildOutput.h"
#include "EnvScope.h"

namespace {

// A scratch folder per test, removed afterwards.
class PlatformFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = GetTempFolder() + "lexavo_platform_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl + "/";
  }
  void TearDown() override { RemoveFolderTree(Dir); }

  static std::string Slurp(const std::string& f) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(f, s));
    return s;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> r;
    DIR* d = ::opendir(Dir.c_str());
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") r.push_back(n);
    }
    ::closedir(d);
    return r;
  }
  std::string Dir;
};

// While it lives, files may grow to Bytes only (a full disk, imitated): a write beyond
// fails with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    FOk = ::getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = FSaved;
    small.rlim_cur = Bytes;
    FOk = FOk && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FSaved);
    std::signal(SIGXFSZ, FOldHandler);
  }
  bool Ok() const { return FOk; }

private:
  struct rlimit FSaved;
  void (*FOldHandler)(int);
  bool FOk = false;
};

TEST_F(PlatformFilesTest, WritesNewAndReplacesExistingFile) {
  const std::string f = Dir + "a.txt";
  ASSERT_TRUE(WriteFileAtomic(f, "first"));
  EXPECT_EQ(Slurp(f), "first");
  std::string big(3 * 1024 * 1024 + 7, 'x');
  big[12345] = '\0';
  ASSERT_TRUE(WriteFileAtomic(f, big));
  EXPECT_EQ(Slurp(f), big);
  ASSERT_TRUE(WriteFileAtomic(f, ""));
  EXPECT_EQ(Slurp(f), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});  // no leftovers
}

// Large files are written by a second thread: blocks of every size arrive whole and in
// order, and a write that fails there (a full disk, imitated by the file size limit) is
// reported by Commit and leaves the old file.
TEST_F(PlatformFilesTest, StreamedLargeFileAndFailureOnTheWritingThread) {
  const std::string f = Dir + "big.bin";
  std::string want;
  {
    TAtomicFileWriter w(f);
    uint32_t seed = 5;
    for (int k = 0; k < 50; ++k) {
      seed = seed * 1103515245u + 12345u;
      std::string block((seed >> 8) % (300 * 1024), static_cast<char>('a' + k % 26));
      if (!block.empty()) block[0] = static_cast<char>(k);
      want += block;
      ASSERT_TRUE(w.Write(block));
    }
    ASSERT_GT(want.size(), 4u << 20);
    ASSERT_TRUE(w.Commit());
  }
  EXPECT_TRUE(Slurp(f) == want);

  bool wrote = true, committed = true;
  std::string error;
  {
    TFileSizeLimit limit(3u << 20);
    ASSERT_TRUE(limit.Ok());
    TAtomicFileWriter w(f);
    const std::string block(512 * 1024, 'z');
    for (int k = 0; k < 16 && wrote; ++k) wrote = w.Write(block);
    committed = w.Commit();
    error = w.ErrorText();
  }
  EXPECT_FALSE(committed);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(Slurp(f) == want);
  EXPECT_EQ(Entries(), std::vector<std::string>{"big.bin"});  // no leftovers
}

// Blocks filled in the writer's own room and handed over, mixed with copied writes of
// every size: the file holds them all in order, whether they were written directly or by
// the writing thread; a room handed back partly used keeps only what was used.
TEST_F(PlatformFilesTest, RoomWritesMixWithCopiedWrites) {
  const std::string f = Dir + "room.bin";
  std::string want;
  {
    TAtomicFileWriter w(f);
    uint32_t seed = 77;
    for (int k = 0; k < 60; ++k) {
      seed = seed * 1103515245u + 12345u;
      const size_t size = k % 7 == 0 ? 3u << 20 : (seed >> 8) % (700 * 1024);
      const char c = static_cast<char>('A' + k % 26);
      if (k % 2 == 0) {
        char* room = w.GetRoom(size + 100);
        ASSERT_NE(room, nullptr);
        std::memset(room, c, size + 100);
        if (size > 0) room[0] = static_cast<char>(k);
        ASSERT_TRUE(w.PutRoom(size));
        want += std::string(size, c);
        if (size > 0) want[want.size() - size] = static_cast<char>(k);
      } else {
        std::string block(size, c);
        ASSERT_TRUE(w.Write(block));
        want += block;
      }
    }
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(w.GetRoom(10), nullptr);  // nothing more after the commit
  }
  EXPECT_TRUE(Slurp(f) == want);

  // A failure on the writing thread reaches the room writes and the commit.
  bool wrote = true, committed = true;
  {
    TFileSizeLimit limit(3u << 20);
    ASSERT_TRUE(limit.Ok());
    TAtomicFileWriter w(f);
    for (int k = 0; k < 16 && wrote; ++k) {
      char* room = w.GetRoom(512 * 1024);
      wrote = room != nullptr;
      if (room) {
        std::memset(room, 'z', 512 * 1024);
        wrote = w.PutRoom(512 * 1024);
      }
    }
    committed = w.Commit();
  }
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  EXPECT_TRUE(Slurp(f) == want);
  EXPECT_EQ(Entries(), std::vector<std::string>{"room.bin"});
}

// Replacing a large file (held open across the rename and let go afterwards) and a large
// file with a second name: the new content is in place at once, the second name keeps the
// old content.
TEST_F(PlatformFilesTest, ReplacesLargeFilesAndKeepsOtherNames) {
  const std::string f = Dir + "large.bin", other = Dir + "other.bin";
  const std::string big(6u << 20, 'o');
  ASSERT_TRUE(WriteFileAtomic(f, big));
  ASSERT_TRUE(WriteFileAtomic(f, "small"));
  EXPECT_EQ(Slurp(f), "small");
  ASSERT_TRUE(WriteFileAtomic(f, big));
  ASSERT_EQ(::link(f.c_str(), other.c_str()), 0);
  const std::string next(5u << 20, 'n');
  ASSERT_TRUE(WriteFileAtomic(f, next));
  EXPECT_TRUE(Slurp(f) == next);
  EXPECT_TRUE(Slurp(other) == big);
  std::vector<std::string> names = Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"large.bin", "other.bin"}));
}

TEST_F(PlatformFilesTest, KeepsModeOfReplacedFile) {
  const std::string f = Dir + "m.txt";
  ASSERT_TRUE(WriteFileAtomic(f, "x"));
  ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(f, "y"));
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PlatformFilesTest, WritesThroughSymbolicLinkToItsFile) {
  const std::string real = Dir + "real.txt", link = Dir + "link.txt";
  ASSERT_TRUE(WriteFileAtomic(real, "old"));
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(link, "new"));
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(real), "new");
}

TEST_F(PlatformFilesTest, FailsHonestlyAndLeavesNothingBehind) {
  ASSERT_TRUE(WriteFileAtomic(Dir + "plain", "p"));
  ASSERT_EQ(::mkdir((Dir + "folder").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((Dir + "full").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileAtomic(Dir + "full/inner", "keep me"));
  const struct {
    std::string Target;
  } cases[] = {
      {Dir + "plain/sub.txt"},       // folder path runs through an existing file
      {Dir + "folder"},              // target is a folder
      {Dir + "full"},                // target is a folder that holds a file
      {Dir + "missing/dir/x.txt"},   // folder does not exist
      {Dir},                         // no file name
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(WriteFileAtomic(c.Target, "data", &err)) << c.Target;
    EXPECT_FALSE(err.empty()) << c.Target;
  }
  EXPECT_EQ(Slurp(Dir + "plain"), "p");
  EXPECT_TRUE(FolderExists(Dir + "folder"));
  EXPECT_EQ(Slurp(Dir + "full/inner"), "keep me");
  auto e = Entries();
  EXPECT_EQ(e.size(), 3u);
}

// A full disk: the file size limit makes the write fail part-way, as ENOSPC would.
TEST_F(PlatformFilesTest, FailedWriteKeepsOldFileByteForByte) {
  const std::string f = Dir + "keep.bin";
  std::string old = "old contents\r\n\0with zero";
  ASSERT_TRUE(WriteFileAtomic(f, old));
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string err;
  bool ok = WriteFileAtomic(f, std::string(1024 * 1024, 'z'), &err);
  TAtomicFileWriter w(f);
  bool streamOk = true;
  for (int i = 0; i < 40 && streamOk; ++i) streamOk = w.Write(std::string(4096, 'q'));
  bool commitOk = w.Commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(commitOk);
  EXPECT_EQ(Slurp(f), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"keep.bin"});
}

TEST_F(PlatformFilesTest, StreamingWriterCommitsOrDiscards) {
  const std::string f = Dir + "s.txt";
  ASSERT_TRUE(WriteFileAtomic(f, "before"));
  {
    TAtomicFileWriter w(f);
    ASSERT_TRUE(w.IsOk());
    for (int i = 0; i < 100000; ++i) ASSERT_TRUE(w.Write("line\n"));
    // destroyed without Commit
  }
  EXPECT_EQ(Slurp(f), "before");
  {
    TAtomicFileWriter w(f);
    w.Write("a");
    w.Write(std::string(600000, 'b'));
    w.Write("c");
    ASSERT_TRUE(w.Commit());
    EXPECT_TRUE(w.Commit());  // a second commit changes nothing
  }
  std::string s = Slurp(f);
  EXPECT_EQ(s.size(), 600002u);
  EXPECT_EQ(s.front(), 'a');
  EXPECT_EQ(s.back(), 'c');
  EXPECT_EQ(Entries(), std::vector<std::string>{"s.txt"});
}

TEST_F(PlatformFilesTest, PrivateTempFolderIsFreshAndRemoved) {
  std::string p1, p2;
  {
    TPrivateTempFolder a(Dir + "doc.xlsx"), b(Dir + "doc.xlsx");
    ASSERT_TRUE(a.IsValid());
    ASSERT_TRUE(b.IsValid());
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(a.Path().rfind(Dir, 0), 0u);
    struct stat st;
    ASSERT_EQ(::stat(a.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(MakeFolderPath(a.Path() + "xl/worksheets"));
    ASSERT_TRUE(WriteFileAtomic(a.Path() + "xl/worksheets/sheet1.xml", "<x/>"));
    // a link out of the folder must not be followed when removing
    ASSERT_TRUE(WriteFileAtomic(Dir + "outside.txt", "stay"));
    ASSERT_EQ(::symlink(Dir.c_str(), (a.Path() + "up").c_str()), 0);
    p1 = a.Path();
    p2 = b.Path();
  }
  EXPECT_FALSE(FolderExists(p1));
  EXPECT_FALSE(FolderExists(p2));
  EXPECT_EQ(Slurp(Dir + "outside.txt"), "stay");
  TPrivateTempFolder bad(Dir + "outside.txt/x");
  EXPECT_FALSE(bad.IsValid());
  EXPECT_FALSE(bad.ErrorText().empty());
}

TEST_F(PlatformFilesTest, ReadsRegularFilesOnly) {
  std::string data, err;
  EXPECT_FALSE(ReadWholeFile(Dir, data, &err));
  EXPECT_FALSE(ReadWholeFile(Dir + "none", data, &err));
  const std::string fifo = Dir + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(OpenRegularFileForReading(fifo, &err), -1);  // must not block
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(FileExistsRegular(Dir));
}

// A folder mounted inside the tree (a bind mount of the same file system, which has the
// same device number, and a tmpfs) is neither entered nor removed: its files stay, and
// the removal reports that the tree is not gone. Needs the right to mount.
// The mounts live in a mount namespace of a child's own, with propagation made private, so
// that the machine's table never shows them (a namespace of root's, else one of a user
// namespace of the user's own); the child checks its parent's table while they stand.
TEST_F(PlatformFilesTest, RemoveFolderTreeStaysOnItsOwnMount) {
  const std::string outside = Dir + "outside/";
  const std::string tree = Dir + "settings/";
  ASSERT_TRUE(MakeFolderPath(outside));
  ASSERT_TRUE(MakeFolderPath(tree + "bound"));
  ASSERT_TRUE(MakeFolderPath(tree + "deep/tmp"));
  ASSERT_TRUE(WriteFileAtomic(outside + "precious.txt", "keep me"));
  ASSERT_TRUE(WriteFileAtomic(tree + "start.cfg", "x"));
  const std::string parentTable = "/proc/" + std::to_string(::getpid()) + "/mountinfo";
  int status = -1;
  const std::string report = RunInChild(
      [&](int Fd) {
        auto put = [](const char* File, const std::string& Text) {
          const int fd = ::open(File, O_WRONLY | O_CLOEXEC);
          const bool ok = fd >= 0 && ::write(fd, Text.data(), Text.size()) == ssize_t(Text.size());
          if (fd >= 0) ::close(fd);
          return ok;
        };
        if (::unshare(CLONE_NEWNS) != 0) {
          // A user keeps its own identity in a user namespace of its own, to write files.
          const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
          if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
              !put("/proc/self/uid_map", uid + " " + uid + " 1") ||
              !put("/proc/self/gid_map", gid + " " + gid + " 1"))
            return 77;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        std::string r;
        auto check = [&](bool Ok, const std::string& What) {
          if (!Ok) r += What + "\n";
        };
        if (::mount(outside.c_str(), (tree + "bound").c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
        if (::mount("lexavo", (tree + "deep/tmp").c_str(), "tmpfs", 0, nullptr) != 0) return 77;
        check(WriteFileAtomic(tree + "deep/tmp/on_tmpfs.txt", "keep me too"), "cannot write on the tmpfs");
        struct stat a, b;
        check(::stat(outside.c_str(), &a) == 0 && ::stat((tree + "bound").c_str(), &b) == 0 && a.st_dev == b.st_dev,
              "the bound folder is not on the device of the folder it shows");  // what a device check alone misses
        // The machine's table (the parent's) does not show the mounts; this one does.
        std::string own, machine;
        check(ReadWholeFile("/proc/self/mountinfo", own) && own.find(tree + "deep/tmp") != std::string::npos,
              "the child's own table does not show its mounts");
        check(ReadWholeFile(parentTable, machine) && machine.find(tree) == std::string::npos,
              "the machine's table shows the test's mounts:\n" + machine);

        check(!RemoveFolderTree(tree), "the removal of a tree with mounts in it reported success");
        std::string text;
        check(ReadWholeFile(outside + "precious.txt", text) && text == "keep me",
              "the file of the folder bound into the tree is gone or changed");
        check(ReadWholeFile(tree + "bound/precious.txt", text) && text == "keep me",
              "the bound folder no longer shows its file");
        check(ReadWholeFile(tree + "deep/tmp/on_tmpfs.txt", text) && text == "keep me too",
              "the file on the tmpfs in the tree is gone or changed");
        // What lay on the tree's own file system is gone.
        check(::access((tree + "start.cfg").c_str(), F_OK) != 0, "the tree's own file is still there");
        ::umount2((tree + "deep/tmp").c_str(), MNT_DETACH);
        ::umount2((tree + "bound").c_str(), MNT_DETACH);
        return ::write(Fd, r.data(), r.size()) == ssize_t(r.size()) && r.empty() ? 0 : 1;
      },
      status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own could be had here, as root or as a user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << report;
  // Nor did the machine's table show them afterwards.
  std::string after;
  ASSERT_TRUE(ReadWholeFile(parentTable, after));
  EXPECT_EQ(after.find(tree), std::string::npos) << after;
}

TEST(PlatformFolders, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(GetProgramFile().rfind(folder, 0), 0u);
  EXPECT_TRUE(FileExistsRegular(GetProgramFile()));
}

// The home folder is HOME when it names an absolute folder, else the account's home in the
// password database.
TEST(PlatformFolders, HomeFolderIsHomeOrTheAccounts) {
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
  const std::string accountHome = std::string(account->pw_dir) + (account->pw_dir[1] ? "/" : "");
  EXPECT_EQ(GetAccountHomeFolder(), accountHome);
  for (const char* home : {"/home/tester", static_cast<const char*>(nullptr), "relative"}) {
    SCOPED_TRACE(home ? home : "HOME unset");
    const TEnvScope scope("HOME", home);
    EXPECT_EQ(GetUserHomeFolder(), home && home[0] == '/' ? std::string(home) + "/" : accountHome);
  }
}

TEST(PlatformFolders, ConfigFolderFollowsXdg) {
  const char* oldX = std::getenv("XDG_CONFIG_HOME");
  const char* oldH = std::getenv("HOME");
  std::string saveX = oldX ? oldX : "", saveH = oldH ? oldH : "";
  ::setenv("XDG_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(GetUserConfigFolder(), "/some/where/");
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(GetUserConfigFolder(), "/home/tester/.config/");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(GetUserConfigFolder(), "/home/tester/.config/");
  if (oldX) ::setenv("XDG_CONFIG_HOME", saveX.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  if (oldH) ::setenv("HOME", saveH.c_str(), 1); else ::unsetenv("HOME");
}

}  // namespace

TEST_F(PlatformFilesTest, DialogStartFolderAvoidsPseudoFileSystems) {
  struct Case {
    std::string Folder;
    bool Pseudo;
  };
  const std::vector<Case> cases = {
      {"/proc", true},      {"/proc/", true},          {"/proc/self", true}, {"/sys/kernel", true},
      {"/dev", true},       {"/dev/fd", true},         {"/devices", false},  {"/processes", false},
      {Dir, false},         {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPseudoFileSystemFolder(c.Folder), c.Pseudo) << c.Folder;
  // A link into /proc counts as /proc.
  ASSERT_EQ(::symlink("/proc/self", (Dir + "procLink").c_str()), 0);
  EXPECT_TRUE(IsPseudoFileSystemFolder(Dir + "procLink"));

  // A folder that is none, or lies in a pseudo file system, gives the home folder where that
  // is a real folder, else the root; whatever home the user running the tests has.
  struct HomeCase {
    std::string Home, Start;
  };
  const std::string home = Dir + "home/";
  ASSERT_EQ(::mkdir(home.c_str(), 0777), 0);
  for (const HomeCase& h : std::vector<HomeCase>{{home, home}, {Dir + "missingHome/", "/"}, {"/proc/", "/"}}) {
    const TEnvScope scope("HOME", h.Home.c_str());
    SCOPED_TRACE("HOME=" + h.Home);
    EXPECT_EQ(DialogStartFolder(Dir), Dir);
    EXPECT_EQ(DialogStartFolder("/proc/"), h.Start);
    EXPECT_EQ(DialogStartFolder("/sys"), h.Start);
    EXPECT_EQ(DialogStartFolder(Dir + "procLink"), h.Start);
    EXPECT_EQ(DialogStartFolder(Dir + "missing/"), h.Start);
  }
}
