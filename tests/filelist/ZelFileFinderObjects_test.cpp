#include "ZelFileFinderObjects.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ChildOutput.h"

namespace fs = std::filesystem;

namespace {

class FileFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("lexavo_finder_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  // Creates a file (and its folders) with the given content; returns its path.
  std::string File(const std::string& Rel, const std::string& Content = "text", int64_t MTime = 0) {
    const fs::path p = Root / Rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << Content;
    if (MTime) {
      timespec times[2] = {{MTime, 0}, {MTime, 0}};
      ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    }
    return p.string();
  }
  std::string Dir(const std::string& Rel) {
    fs::create_directories(Root / Rel);
    return (Root / Rel).string();
  }
  std::string R(const std::string& Rel = "") const { return Rel.empty() ? Root.string() : (Root / Rel).string(); }
  static TStrArray Sorted(TStrArray A) {
    std::sort(A.begin(), A.end());
    return A;
  }
  fs::path Root;
};

}  // namespace

TEST_F(FileFinderTest, ExtensionFilterAndUpperCaseExtensions) {
  File("a.txt");
  File("b.TXT");
  File("c.jpg");
  for (bool upper : {true, false}) {
    TFileFinderObj f(R(), true);
    f.ExtensionFilter->SetCurrentExtensions("txt");
    f.UpperCaseExtensions = upper;
    ASSERT_TRUE(f.Search());
    EXPECT_EQ(f.FilesSeen(), 3);
    if (upper) {
      EXPECT_EQ(f.FilesAccepted(), 2);
      EXPECT_EQ(Sorted(f.FileList), (TStrArray{R("a.txt"), R("b.TXT")}));
    } else {
      EXPECT_EQ(f.FilesAccepted(), 1);
      EXPECT_EQ(f.FileList, (TStrArray{R("b.TXT")}));
    }
  }
}

TEST_F(FileFinderTest, FileTypeAloneDoesNotFilterAndNameFilterApplies) {
  File("a.txt");
  File("b.png");
  File("report.png");
  TFileFinderObj f(R(), true);
  f.ExtensionFilter->SetFilterFileType("image");  // AllowAllExtensions stays set: not consulted
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(f.FilesAccepted(), 3);
  TFileFinderObj g(R(), true);
  g.NameFilter->SetFilter("rep*", false, false, false);
  ASSERT_TRUE(g.Search());
  EXPECT_EQ(g.FileList, (TStrArray{R("report.png")}));
  EXPECT_EQ(g.FilesSeen(), 3);
}

TEST_F(FileFinderTest, HiddenEntries) {
  File(".dotfile.txt");
  File(".dotfolder/inner.txt");
  File("visible/x.txt");
  TFileFinderObj f(R(), true);
  f.IncludeFolders = true;
  int32_t entries = 0;
  f.OnEntry = [&](TFileFinderObj*, const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t) {
    ++entries;
  };
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(f.FileList, (TStrArray{R("visible/x.txt")}));
  EXPECT_EQ(f.FolderList, (TStrArray{R("visible")}));
  EXPECT_EQ(f.FilesSeen(), 1);
  EXPECT_EQ(f.FoldersSeen(), 1);
  EXPECT_EQ(entries, 2);

  TFileFinderObj h(R(), true);
  h.IncludeHidden = true;
  ASSERT_TRUE(h.Search());
  EXPECT_EQ(Sorted(h.FileList), (TStrArray{R(".dotfile.txt"), R(".dotfolder/inner.txt"), R("visible/x.txt")}));
}

TEST_F(FileFinderTest, LinksFifosAndVanishingFoldersEndTheWalk) {
  File("top.txt");
  File("sub/deep/d.txt");
  fs::create_directory_symlink("..", Root / "sub" / "deep" / "up");      // loop back to sub
  fs::create_directory_symlink(R(), Root / "sub" / "root");             // loop back to the root
  fs::create_directory_symlink(R("sub/deep"), Root / "deeplink");       // a second way into one folder
  fs::create_symlink(R("missing.txt"), Root / "dangling.txt");          // leads nowhere
  fs::create_symlink(R("top.txt"), Root / "toplink.txt");               // a link to a file is a file
  ASSERT_EQ(::mkfifo((Root / "pipe.txt").c_str(), 0600), 0);
  Dir("gone");
  File("gone/lost.txt");

  TFileFinderObj f(R(), true);
  f.IncludeFolders = true;
  f.OnlyTextFiles = true;  // every taken file is read; a FIFO opened for reading would block
  TStrArray folders;
  f.OnFolder = [&](TFileFinderObj*, const std::string& Folder, int32_t, int32_t, int32_t, int32_t) {
    folders.push_back(Folder);
    if (Folder == R("gone") + "/") fs::remove_all(Root / "gone");  // vanishes before it is read
  };
  ASSERT_TRUE(f.Search());
  // The links into the searched folder (to folders and to a file) add nothing: every file
  // once, under its real path.
  EXPECT_EQ(Sorted(f.FileList), (TStrArray{R("sub/deep/d.txt"), R("top.txt")}));
  // Folders: sub, deep, gone; each real folder entered once, by its real path.
  EXPECT_EQ(f.FoldersSeen(), 3);
  EXPECT_EQ(f.FoldersAccepted(), 3);
  EXPECT_EQ(f.FilesSeen(), 2);  // the FIFO, the dangling link and the links inside are skipped
  EXPECT_EQ(Sorted(folders), Sorted({R() + "/", R("sub") + "/", R("sub/deep") + "/", R("gone") + "/"}));
  EXPECT_EQ(folders[0], R() + "/");
  for (const std::string& d : folders) EXPECT_EQ(d.back(), '/');
}

TEST_F(FileFinderTest, CountersEventsAndRecords) {
  File("a/one.txt", "12345", 1700000000);
  File("b.dat", std::string("\x01\x02\x03", 3));
  TFileFinderObj f(R(), true);
  f.IncludeFolders = true;
  struct TFound {
    std::string Path;
    int32_t FA, FS, DA, DS;
    bool IsFolder;
  };
  std::vector<TFound> found;
  std::vector<std::string> order;
  f.OnFound = [&](TFileFinderObj* S, const std::string& P, int32_t FA, int32_t FS, int32_t DA, int32_t DS, bool D) {
    EXPECT_EQ(S, &f);
    found.push_back({P, FA, FS, DA, DS, D});
    order.push_back("found " + P);
  };
  f.OnFoundInfo = [&](TFileFinderObj*, const std::string& P, int64_t Size, TDateTime, int32_t Total, int32_t,
                      int32_t, int32_t, int32_t, bool D) {
    order.push_back("info " + P);
    if (!D) {
      EXPECT_EQ(Size, P.ends_with("one.txt") ? 5 : 3);
      EXPECT_EQ(Total, int32_t(f.TotalSize));
    }
  };
  f.OnFoundSearchRec = [&](TFileFinderObj*, const std::string& P, const TFileFinderSearchRec& Rec, int32_t, int32_t,
                           int32_t, int32_t, int32_t, bool D) {
    order.push_back("rec " + P);
    EXPECT_EQ(P.substr(P.rfind('/') + 1), Rec.Name);
    EXPECT_EQ(S_ISDIR(Rec.Mode), D);
  };
  f.OnEntry = [&](TFileFinderObj*, const std::string& Folder, const std::string& Entry, int32_t, int32_t, int32_t,
                  int32_t) {
    EXPECT_EQ(Entry.substr(0, Folder.size()), Folder);
    order.push_back("entry " + Entry);
  };
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(f.TotalSize, 8);
  ASSERT_EQ(found.size(), 3u);
  // The folder's own entry event follows the events of its content.
  const auto pos = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_LT(pos("found " + R("a")), pos("info " + R("a")));
  EXPECT_LT(pos("info " + R("a")), pos("rec " + R("a")));
  EXPECT_LT(pos("rec " + R("a")), pos("found " + R("a/one.txt")));
  EXPECT_LT(pos("entry " + R("a/one.txt")), pos("entry " + R("a")));
  for (const TFound& x : found) {
    if (x.Path == R("a")) {
      EXPECT_TRUE(x.IsFolder);
      EXPECT_EQ(x.DA, 1);
      EXPECT_EQ(x.DS, 1);
    }
  }
  EXPECT_EQ(f.FilesAccepted(), 2);
  EXPECT_EQ(f.FoldersAccepted(), 1);

  ASSERT_EQ(f.FolderRecords.size(), 1u);
  EXPECT_EQ(f.FolderRecords[0].Folder, R() + "/");
  EXPECT_EQ(f.FolderRecords[0].Name, "a");
  const auto rec = std::find_if(f.FileRecords.begin(), f.FileRecords.end(),
                                [&](const TAdvandedFileRec& r) { return r.Path == R("a/one.txt"); });
  ASSERT_NE(rec, f.FileRecords.end());
  EXPECT_EQ(rec->Folder, R("a") + "/");
  EXPECT_EQ(rec->Name, "one");
  EXPECT_EQ(rec->Size, 5);
  // 1700000000 is 2023-11-14 22:13:20 UTC; the record holds local time.
  const time_t t = 1700000000;
  struct tm lt {};
  localtime_r(&t, &lt);
  int32_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(rec->Modified, y, mo, d, h, mi, s, ms);
  EXPECT_EQ(y, lt.tm_year + 1900);
  EXPECT_EQ(mo, lt.tm_mon + 1);
  EXPECT_EQ(d, lt.tm_mday);
  EXPECT_EQ(h, lt.tm_hour);
  EXPECT_EQ(mi, lt.tm_min);
  EXPECT_EQ(s, lt.tm_sec);

  // Text and binary files.
  TFileFinderObj text(R(), true);
  text.OnlyTextFiles = true;
  ASSERT_TRUE(text.Search());
  EXPECT_EQ(text.FileList, (TStrArray{R("a/one.txt")}));
  TFileFinderObj binary(R(), true);
  binary.OnlyBinaryFiles = true;
  ASSERT_TRUE(binary.Search());
  EXPECT_EQ(binary.FileList, (TStrArray{R("b.dat")}));
}

TEST_F(FileFinderTest, NotRecursiveWithFolders) {
  File("sub/inner.txt");
  File("top.txt");
  TFileFinderObj f(R(), false);
  f.IncludeFolders = true;
  int32_t folderEvents = 0;
  f.OnFolder = [&](TFileFinderObj*, const std::string&, int32_t, int32_t, int32_t, int32_t) { ++folderEvents; };
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(f.FileList, (TStrArray{R("top.txt")}));
  EXPECT_EQ(f.FolderList, (TStrArray{R("sub")}));
  EXPECT_EQ(folderEvents, 1);
  TFileFinderObj files(R(), true);
  files.IncludeFiles = false;
  files.IncludeFolders = true;
  ASSERT_TRUE(files.Search());
  EXPECT_TRUE(files.FileList.empty());
  EXPECT_EQ(files.FilesSeen(), 2);
  EXPECT_EQ(files.FilesAccepted(), 0);
}

TEST_F(FileFinderTest, MissingPathAndCancel) {
  File("a/x.txt");
  File("b/y.txt");
  TFileFinderObj f(R("nothing"), true);
  f.Cancel = true;
  EXPECT_FALSE(f.Search());
  EXPECT_FALSE(f.Cancel);
  f.Path = R("a/x.txt");  // a file is no folder
  EXPECT_FALSE(f.Search());
  f.Path = "";
  EXPECT_FALSE(f.Search());

  TFileFinderObj c(R(), true);
  int32_t entries = 0;
  c.OnFolder = [&](TFileFinderObj* S, const std::string&, int32_t, int32_t, int32_t, int32_t) { S->Cancel = true; };
  c.OnEntry = [&](TFileFinderObj*, const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t) {
    ++entries;
  };
  EXPECT_TRUE(c.Search());
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(c.FilesSeen() + c.FoldersSeen(), 0);
  EXPECT_TRUE(c.FileList.empty());
  // A new search clears Cancel and its counters.
  c.OnFolder = nullptr;
  EXPECT_TRUE(c.Search());
  EXPECT_EQ(c.FileList.size(), 2u);
}

TEST_F(FileFinderTest, TwoSearchesAddUpAndSortOverAll) {
  File("one/b.txt", "xx");
  File("one/a.txt", "x");
  File("two/c.txt", "xxx");
  TFileFinderObj f(R("two"), true);
  f.SortByName = true;
  f.GroupByFolder = false;
  ASSERT_TRUE(f.Search());
  f.Path = R("one");
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(f.FileList, (TStrArray{R("one/a.txt"), R("one/b.txt"), R("two/c.txt")}));
  EXPECT_EQ(f.TotalSize, 6);
  EXPECT_EQ(f.FilesAccepted(), 2);  // counters belong to one search
  ASSERT_EQ(f.FileRecords.size(), 3u);
  EXPECT_EQ(f.FileRecords[2].Path, R("two/c.txt"));
}

TEST_F(FileFinderTest, Sorts) {
  // Folder x holds older, bigger files than folder y.
  File("x/Beta.txt", "1234567", 1000000000);
  File("x/alpha.txt", "123456", 1000000300);
  File("y/gamma.txt", "1", 1000000100);
  File("y/Delta.txt", "12", 1000000200);
  struct TCase {
    const char* Key;
    bool Group, Ascending;
    TStrArray Expected;
  };
  const TCase cases[] = {
      {"name", true, true, {"x/alpha.txt", "x/Beta.txt", "y/Delta.txt", "y/gamma.txt"}},
      {"name", false, true, {"x/alpha.txt", "x/Beta.txt", "y/Delta.txt", "y/gamma.txt"}},
      {"name", false, false, {"y/gamma.txt", "y/Delta.txt", "x/Beta.txt", "x/alpha.txt"}},
      {"date", true, true, {"x/Beta.txt", "x/alpha.txt", "y/gamma.txt", "y/Delta.txt"}},
      {"date", true, false, {"y/Delta.txt", "y/gamma.txt", "x/alpha.txt", "x/Beta.txt"}},
      {"date", false, true, {"x/Beta.txt", "y/gamma.txt", "y/Delta.txt", "x/alpha.txt"}},
      {"size", true, true, {"x/alpha.txt", "x/Beta.txt", "y/gamma.txt", "y/Delta.txt"}},
      {"size", false, false, {"x/Beta.txt", "x/alpha.txt", "y/Delta.txt", "y/gamma.txt"}},
      {"name+date", false, true, {"x/alpha.txt", "x/Beta.txt", "y/Delta.txt", "y/gamma.txt"}},
      {"date+size", false, true, {"x/Beta.txt", "y/gamma.txt", "y/Delta.txt", "x/alpha.txt"}},
  };
  for (const TCase& c : cases) {
    TFileFinderObj f(R(), true);
    const std::string key = c.Key;
    f.SortByName = key.find("name") != std::string::npos;
    f.SortByDate = key.find("date") != std::string::npos;
    f.SortBySize = key.find("size") != std::string::npos;
    f.GroupByFolder = c.Group;
    f.SortAscending = c.Ascending;
    ASSERT_TRUE(f.Search());
    TStrArray expected;
    for (const std::string& e : c.Expected) expected.push_back(R(e));
    EXPECT_EQ(f.FileList, expected) << c.Key << " group " << c.Group << " ascending " << c.Ascending;
    ASSERT_EQ(f.FileRecords.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f.FileRecords[i].Path, f.FileList[i]);
  }
}

TEST_F(FileFinderTest, SortManyRecords) {
  TFileFinderObj f;
  for (int i = 0; i < 5000; ++i) {
    TAdvandedFileRec r;
    r.Name = std::to_string((i * 7919) % 5000);
    r.Folder = "/f/";
    r.Path = r.Folder + r.Name;
    r.Size = i % 3;  // many equal keys
    f.FileRecords.push_back(r);
  }
  f.SortBySize = true;
  f.Path = R();
  ASSERT_TRUE(f.Search());
  ASSERT_EQ(f.FileList.size(), 5000u);
  for (size_t i = 1; i < f.FileRecords.size(); ++i) EXPECT_LE(f.FileRecords[i - 1].Size, f.FileRecords[i].Size);
}

TEST_F(FileFinderTest, StoreListsOffAndOddNames) {
  File("caf\xe9.txt");  // not valid UTF-8
  File("a\\b.txt");
  TFileFinderObj f(R(), true);
  f.StoreLists = false;
  int32_t found = 0;
  f.OnFound = [&](TFileFinderObj*, const std::string&, int32_t, int32_t, int32_t, int32_t, bool) { ++found; };
  ASSERT_TRUE(f.Search());
  EXPECT_EQ(found, 2);
  EXPECT_TRUE(f.FileList.empty());
  EXPECT_TRUE(f.FileRecords.empty());
  EXPECT_EQ(f.TotalSize, 8);

  TFileFinderObj g(R(), true);
  g.StoreRecords = false;
  g.SortByName = true;
  g.NameFilter->SetFilter("a\\b", false, true, true);
  ASSERT_TRUE(g.Search());
  EXPECT_EQ(g.FileList, (TStrArray{R("a\\b.txt")}));
  EXPECT_TRUE(g.FileRecords.empty());
  TFileFinderObj h(R(), true);
  h.ExtensionFilter->SetCurrentExtensions("txt");
  ASSERT_TRUE(h.Search());
  EXPECT_EQ(Sorted(h.FileList), (TStrArray{R("a\\b.txt"), R("caf\xe9.txt")}));
}

TEST(FileFinder, FilesInFolderWithExt) {
  TFileFinderObj f;
  f.FileList = {"/data/x.txt", "/data/sub/y.txt", "/data/z.TXT", "/database/w.txt", "/data/txt", "/data/v.txt"};
  TStrArray files{"old"};
  f.GetFilesInFolderWithExt("/data/", "txt", files);
  EXPECT_EQ(files, (TStrArray{"/data/x.txt", "/data/sub/y.txt", "/data/v.txt"}));
  f.GetFilesInFolderWithExt("/other/", "txt", files);
  EXPECT_TRUE(files.empty());
}

TEST(FileFinder, CreateWithPath) {
  auto f = TFileFinderObj::CreateWithPath("/tmp", false);
  EXPECT_EQ(f->Path, "/tmp");
  EXPECT_FALSE(f->Recursive);
  EXPECT_TRUE(f->StoreLists && f->StoreRecords && f->IncludeFiles && f->UpperCaseExtensions && f->GroupByFolder &&
              f->SortAscending);
  EXPECT_FALSE(f->IncludeFolders || f->IncludeHidden || f->OnlyTextFiles || f->OnlyBinaryFiles || f->SortByName ||
               f->SortByDate || f->SortBySize || f->Cancel);
  EXPECT_TRUE(f->ExtensionFilter->AllowAllExtensions);
  EXPECT_TRUE(f->NameFilter->AllowAllNames);
}

namespace {

// The entry names of a folder in the order the file system lists them.
TStrArray ListedNames(const std::string& Folder) {
  TStrArray names;
  if (DIR* d = ::opendir(Folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

}  // namespace

// A link met before the folder it leads to (inside the searched folder) must not take that
// folder's place: its files appear under their real paths. Links leading out are entered
// once; links into pseudo file systems are not.
TEST_F(FileFinderTest, LinksListEveryFileOnceUnderItsRealPath) {
  const fs::path outside = Root.string() + "_outside";
  fs::remove_all(outside);
  fs::create_directories(outside / "deeper");
  std::ofstream(outside / "o.txt") << "o";
  std::ofstream(outside / "deeper" / "p.txt") << "p";
  fs::create_directory_symlink(R("tree/real"), outside / "back");  // out and back in
  File("tree/real/sub/f1.txt");
  File("tree/real/f0.txt");
  // The link's name is chosen so that the file system lists it before the real folder,
  // as /usr lists lib64 before lib.
  std::string link;
  for (int i = 0; i < 200 && link.empty(); ++i) {
    const std::string name = "l" + std::to_string(i);
    fs::create_directory_symlink(R("tree/real/sub"), Root / "tree" / name);
    const TStrArray order = ListedNames(R("tree"));
    if (std::find(order.begin(), order.end(), name) < std::find(order.begin(), order.end(), "real"))
      link = name;
    else
      fs::remove(Root / "tree" / name);
  }
  ASSERT_FALSE(link.empty());
  fs::create_directory_symlink(outside, Root / "tree" / "out");
  fs::create_directory_symlink(outside / "deeper", Root / "tree" / "out2");
  fs::create_directory_symlink(R("tree"), Root / "tree" / "real" / "loop");
  fs::create_symlink(R("tree/real/f0.txt"), Root / "tree" / "f0link.txt");
  fs::create_symlink(outside / "o.txt", Root / "tree" / "olink.txt");
  for (const char* p : {"/proc", "/sys", "/dev"}) fs::create_directory_symlink(p, Root / "tree" / (p + 1));

  TFileFinderObj f(R("tree"), true);
  TStrArray entered;
  f.OnFolder = [&](TFileFinderObj*, const std::string& Folder, int32_t, int32_t, int32_t, int32_t) {
    entered.push_back(Folder);
    // A walk into /proc would take minutes: stop at once.
    const std::string t = Folder.substr(R("tree").size());
    if (t.rfind("/proc/", 0) == 0 || t.rfind("/sys/", 0) == 0 || t.rfind("/dev/", 0) == 0) f.Cancel = true;
  };
  ASSERT_TRUE(f.Search());
  fs::remove_all(outside);
  // The outside folder's subfolder is reached through "out" or through "out2", whichever
  // comes first, and only once.
  TStrArray found = Sorted(f.FileList);
  const std::string deeper = R("tree/out/deeper/p.txt"), deeper2 = R("tree/out2/p.txt");
  ASSERT_TRUE(std::count(found.begin(), found.end(), deeper) + std::count(found.begin(), found.end(), deeper2) == 1)
      << ::testing::PrintToString(found);
  found.erase(std::remove_if(found.begin(), found.end(), [&](const std::string& s) { return s == deeper || s == deeper2; }),
              found.end());
  // The outside file o.txt is reached through the file link and through the folder link:
  // it is listed once, under whichever way the walk meets first.
  const std::string olink = R("tree/olink.txt"), oinfolder = R("tree/out/o.txt");
  ASSERT_EQ(std::count(found.begin(), found.end(), olink) + std::count(found.begin(), found.end(), oinfolder), 1)
      << ::testing::PrintToString(found);
  found.erase(std::remove_if(found.begin(), found.end(), [&](const std::string& s) { return s == olink || s == oinfolder; }),
              found.end());
  EXPECT_EQ(found, Sorted({R("tree/real/f0.txt"), R("tree/real/sub/f1.txt")}));
  for (const std::string& d : entered) {
    const std::string t = d.substr(R("tree").size());
    EXPECT_TRUE(t.rfind("/" + link + "/", 0) != 0 && t.rfind("/proc/", 0) != 0 && t.rfind("/sys/", 0) != 0 &&
                t.rfind("/dev/", 0) != 0 && t.find("/back/") == std::string::npos && t.find("/loop/") == std::string::npos)
        << d;
  }
}

// Several links outside the searched folder that lead to one file (directly, through a
// chain of links, or through a link to its folder) list that file once, as the first way
// the walk meets it; every other file outside is listed as well, and the links that add
// nothing are not counted. The two names of a file with two hard links inside the folder
// are two entries, as find lists them.
TEST_F(FileFinderTest, SeveralLinksToOneOutsideFileListItOnce) {
  const fs::path outside = Root.string() + "_elsewhere";
  fs::remove_all(outside);
  fs::create_directories(outside / "etc");
  std::ofstream(outside / "etc" / "shared.conf") << "shared";
  std::ofstream(outside / "etc" / "single.conf") << "single";
  fs::create_symlink(outside / "etc" / "shared.conf", outside / "alias.conf");
  File("tree/own.txt");
  fs::create_hard_link(R("tree/own.txt"), Root / "tree" / "own-again.txt");
  for (const char* name : {"tree/a.conf", "tree/sub/b.conf", "tree/sub/deep/c.conf"}) {
    fs::create_directories((Root / name).parent_path());
    fs::create_symlink(outside / "etc" / "shared.conf", Root / name);
  }
  fs::create_symlink(outside / "alias.conf", Root / "tree" / "chain.conf");
  fs::create_symlink(outside / "etc" / "single.conf", Root / "tree" / "sub" / "single.conf");
  fs::create_directory_symlink(outside / "etc", Root / "tree" / "etclink");

  TFileFinderObj f(R("tree"), true);
  ASSERT_TRUE(f.Search());
  fs::remove_all(outside);
  TStrArray shared, others;
  for (const std::string& p : f.FileList) {
    const std::string name = p.substr(p.rfind('/') + 1);
    (name == "single.conf" || name.rfind("own", 0) == 0 ? others : shared).push_back(p);
  }
  EXPECT_EQ(shared.size(), 1u) << ::testing::PrintToString(f.FileList);
  EXPECT_EQ(others.size(), 3u) << ::testing::PrintToString(f.FileList);
  EXPECT_EQ(std::count(others.begin(), others.end(), R("tree/own.txt")), 1);
  EXPECT_EQ(std::count(others.begin(), others.end(), R("tree/own-again.txt")), 1);
  EXPECT_EQ(f.FilesSeen(), int64_t(f.FileList.size()));
}

// A link to "/" leads out of the searched folder and is entered, but the walk enters no
// pseudo file system below it. A private mount namespace with a small root holds the
// file systems of a real one (proc, sysfs, the device file system) and a folder of files.
TEST(FileFinderNamespace, LinkToTheRootEntersNoPseudoFileSystem) {
  char tmpl[] = "/tmp/lexavo_nsroot_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  for (const char* d : {"/tree", "/data/sub", "/proc", "/sys", "/dev"}) fs::create_directories(root + d);
  std::ofstream(root + "/tree/a.txt") << "a";
  std::ofstream(root + "/data/sub/d.txt") << "d";
  fs::create_directory_symlink("/", root + "/tree/root");
  int status = 0;
  const std::string text = RunInChild([&](int Fd) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0 ||
        ::mount("sysfs", (root + "/sys").c_str(), "sysfs", 0, nullptr) != 0)
      return 77;
    if (::mount("devtmpfs", (root + "/dev").c_str(), "devtmpfs", 0, nullptr) != 0)
      ::mount("tmpfs", (root + "/dev").c_str(), "tmpfs", 0, nullptr);
    if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) return 77;
    TFileFinderObj f("/tree", true);
    f.OnFolder = [&](TFileFinderObj*, const std::string& Folder, int32_t, int32_t, int32_t, int32_t) {
      if (Folder.rfind("/tree/root/proc/", 0) == 0 || Folder.rfind("/tree/root/sys/", 0) == 0) f.Cancel = true;
    };
    const bool ok = f.Search();
    std::string listed;
    for (const std::string& s : f.FileList) listed += s + "\n";
    if (::write(Fd, listed.data(), listed.size()) < 0) return 2;
    TStrArray found = f.FileList;
    std::sort(found.begin(), found.end());
    return ok && found == TStrArray{"/tree/a.txt", "/tree/root/data/sub/d.txt"} ? 0 : 1;
  }, status);
  fs::remove_all(root);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "found:\n" << text.substr(0, 2000);
}
