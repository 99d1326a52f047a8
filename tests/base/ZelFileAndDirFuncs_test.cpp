/*
 * Runs the copy, subfolder and folder statistics functions on a real file system. Each test gets a
 * fresh folder from SetUp, fills it with Put and loses it in TearDown. The copy tests show when
 * CopyFileWithRetry returns false and when its third argument turns a failure into an exception;
 * the last argument holds flags, of which 1 allows overwriting and 2 creates the target folder.
 * Links and pipes appear on purpose, since following or opening them could loop or hang.
 */
#include "ZelFileAndDirFuncs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "PlatformFiles.h"

namespace {

class FileFuncs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place and needs them at the end, so the slash is added
    // afterwards. From then on dir_ ends in a slash and names can be appended directly.
    dir_ = GetTempFolder() + "lexavo_dirfuncs_XXXXXX";
    ASSERT_NE(::mkdtemp(dir_.data()), nullptr);
    dir_ += "/";
  }
  void TearDown() override { RemoveFolderTree(dir_); }
  void Put(const std::string& rel, const std::string& data) {
    const std::string path = dir_ + rel;
    MakeFolderPath(path.substr(0, path.find_last_of('/')));
    // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
    ASSERT_TRUE(WriteFileAtomic(path, data));
  }
  std::string Get(const std::string& rel) {
    std::string d;
    // The result is not checked, so a test for an empty copy also has to ask whether the file
    // exists.
    ReadWholeFile(dir_ + rel, d);
    return d;
  }
  std::string dir_;
};

TEST_F(FileFuncs, CopyCreatesFolderAndKeepsTime) {
  Put("src.bin", std::string(10000, 'x') + "end");
  // The first entry leaves the access time alone; the second sets an old modification time, which
  // a copy without time keeping could not have by chance.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ + "src.bin").c_str(), times, 0), 0);
  ASSERT_TRUE(CopyFileWithRetry(dir_ + "src.bin", dir_ + "new/deeper/dst.bin", false, 7));
  EXPECT_EQ(Get("new/deeper/dst.bin"), Get("src.bin"));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "new/deeper/dst.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  // Without flag 2 a missing folder is an error to create the file in.
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "src.bin", dir_ + "missing/dst.bin", false, 1));
  EXPECT_THROW(CopyFileWithRetry(dir_ + "src.bin", dir_ + "missing/dst.bin", true, 1),
               EFCreateError);
}

TEST_F(FileFuncs, ExistingTargetNeedsOverwriteFlag) {
  Put("a", "new");
  Put("b", "old");
  // An existing target without flag 1 is a plain refusal: it returns false and raises nothing,
  // although errors are wanted.
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "a", dir_ + "b", true, 0));
  EXPECT_EQ(Get("b"), "old");
  EXPECT_TRUE(CopyFileWithRetry(dir_ + "a", dir_ + "b", true, 1));
  EXPECT_EQ(Get("b"), "new");
}

TEST_F(FileFuncs, NeverCopiesAFileOntoItself) {
  Put("self", "precious");
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "self", dir_ + "self", false, 1));
  // Another spelling of the path, and below a symbolic link, still lead to the same file.
  // Comparing the path texts would miss both, and emptying the target would then destroy the
  // source.
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "self", dir_ + "./self", true, 7));
  ASSERT_EQ(::symlink((dir_ + "self").c_str(), (dir_ + "link").c_str()), 0);
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "link", dir_ + "self", false, 1));
  EXPECT_EQ(Get("self"), "precious");
}

TEST_F(FileFuncs, SourceThatCannotBeOpenedIsTriedThreeTimes) {
  // A blocking open of a pipe without a writer would wait forever, so this test also hangs if the
  // function opens it that way.
  ASSERT_EQ(::mkfifo((dir_ + "fifo").c_str(), 0600), 0);  // exists, but no regular file
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "fifo", dir_ + "dst", false, 0));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 25);  // waited between the tries (a busy machine only waits longer)
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    CopyFileWithRetry(dir_ + "fifo", dir_ + "dst", true, 0);
    FAIL() << "no error raised";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + dir_ + "fifo\"");
  }
  EXPECT_FALSE(FileExistsRegular(dir_ + "dst"));
  // A missing source is no error even when errors are wanted.
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "none", dir_ + "dst", true, 7));
}

TEST_F(FileFuncs, EmptySourceAndFolderTarget) {
  Put("empty", "");
  EXPECT_TRUE(CopyFileWithRetry(dir_ + "empty", dir_ + "copy", false, 0));
  EXPECT_TRUE(FileExistsRegular(dir_ + "copy"));
  EXPECT_EQ(Get("copy"), "");
  MakeFolderPath(dir_ + "afolder");
  // Flag 1 allows replacing a file, not a folder: creating the target fails, quietly or with
  // EFCreateError.
  EXPECT_FALSE(CopyFileWithRetry(dir_ + "empty", dir_ + "afolder", false, 1));
  EXPECT_THROW(CopyFileWithRetry(dir_ + "empty", dir_ + "afolder", true, 1), EFCreateError);
}

TEST_F(FileFuncs, Subfolders) {
  EXPECT_TRUE(ListSubfolders(dir_).empty());
  EXPECT_FALSE(FolderHasSubfolders(dir_));
  Put("f.txt", "x");
  Put(".hidden/x", "x");
  // FolderHasSubfolders ignores hidden folders, whereas ListSubfolders below does return
  // ".hidden".
  EXPECT_FALSE(FolderHasSubfolders(dir_));  // only a hidden one
  Put("one/two/x", "x");
  Put("three/x", "x");
  EXPECT_TRUE(FolderHasSubfolders(dir_));
  TDirInfoRecArr list = ListSubfolders(dir_);
  // The list is sorted here so the test does not depend on the order in which the folder is read.
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Name, ".hidden");
  EXPECT_EQ(list[1].Name, "one");
  EXPECT_EQ(list[1].Path, dir_ + "one");
  EXPECT_TRUE(list[1].HasSubfolders);
  EXPECT_EQ(list[2].Name, "three");
  EXPECT_FALSE(list[2].HasSubfolders);
  for (const auto& r : list) EXPECT_EQ(r.Name.find('/'), std::string::npos);
  EXPECT_TRUE(ListSubfolders(dir_ + "nothing").empty());
  // A link back up is not listed; a link to a folder elsewhere is.
  ASSERT_EQ(::symlink(dir_.c_str(), (dir_ + "one/up").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ + "three").c_str(), (dir_ + "one/side").c_str()), 0);
  list = ListSubfolders(dir_ + "one");
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "side");
  EXPECT_EQ(list[1].Name, "two");
}

TEST_F(FileFuncs, Statistics) {
  // Starting at -1 shows that the call really writes the zeros of an empty folder.
  int32_t files = -1, folders = -1, depth = -1;
  int64_t size = -1;
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, true, false));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(folders, 0);
  EXPECT_EQ(depth, 0);
  Put("a", "12345");
  Put("b", "12");
  MakeFolderPath(dir_ + "sub");
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, true, false));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(depth, 1);
  Put("sub/deep/x", "123");
  Put(".hid", "1234567890");
  // Adds sub/deep/x with 3 bytes: 7 + 3 = 10, and two levels of folders. The 10 bytes of .hid
  // count only when the last argument is true, which gives 4 files and 20 bytes.
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, true, false));
  EXPECT_EQ(files, 3);
  EXPECT_EQ(folders, 2);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(depth, 2);
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, true, true));
  EXPECT_EQ(files, 4);
  EXPECT_EQ(size, 20);
  // Without descending, a and b are the files and sub the one folder; what lies inside sub is left
  // out, so the depth stays 1.
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, false, false));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(depth, 1);
  // On failure the results are reset to 0, not left at the values of the call before.
  EXPECT_FALSE(GetFolderStatistics(dir_ + "missing", files, folders, size, depth, true, true));
  EXPECT_EQ(files, 0);
  EXPECT_EQ(folders, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(depth, 0);
}

TEST_F(FileFuncs, StatisticsDoNotFollowLinksInCircles) {
  Put("a/f", "1234");
  ASSERT_EQ(::symlink(dir_.c_str(), (dir_ + "a/loop").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ + "a/pipe").c_str(), 0600), 0);  // counted, never opened
  int32_t files, folders, depth;
  int64_t size;
  EXPECT_TRUE(GetFolderStatistics(dir_, files, folders, size, depth, true, true));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(folders, 2);  // a and the link a/loop, which is not entered
  EXPECT_EQ(size, 4);
  // The link lies on level 2 and counts for the depth even though it is not entered.
  EXPECT_EQ(depth, 2);
}

TEST_F(FileFuncs, StatisticsEx) {
  Put("one", "12345");
  Put("sub/x", "1");
  Put("sub/y", "22");
  Put("sub/z", "333");
  int32_t tf, df, tF, dF, depth;
  int64_t ts, ds;
  EXPECT_TRUE(GetFolderStatisticsEx(dir_, tf, df, tF, dF, ts, ds, depth, false));
  // Each figure comes for the whole tree and for the top folder alone: 4 files against 1, and 5 +
  // 1 + 2 + 3 = 11 bytes against 5.
  EXPECT_EQ(tf, 4);
  EXPECT_EQ(df, 1);
  EXPECT_EQ(tF, 1);
  EXPECT_EQ(dF, 1);
  EXPECT_EQ(ts, 11);
  EXPECT_EQ(ds, 5);
  EXPECT_EQ(depth, 1);
  EXPECT_FALSE(GetFolderStatisticsEx(dir_ + "no", tf, df, tF, dF, ts, ds, depth, false));
  EXPECT_EQ(tf + df + tF + dF + depth, 0);
  EXPECT_EQ(ts + ds, 0);
}

}  // namespace
