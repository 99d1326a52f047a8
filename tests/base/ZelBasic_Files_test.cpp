/*
 * Checks the splitting and testing of file names, folder and program path queries, command-line
 * lookup, and the texts for sizes and aspect ratios. The name tests work on plain strings, while
 * the folder and command-line tests ask the running system and read /proc, so they need Linux. The
 * size and ratio tests share a fixture that fixes the number format, as their expected texts
 * depend on its decimal and thousands marks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "PlatformFiles.h"
#include "ZelBasic.h"

namespace {

// The number format outlives a single call, so it is saved before each test and put back after it.
// GoogleTest runs TearDown even when the body fails, so a test may switch the format halfway
// without disturbing the next one.
class PinnedNumberFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetNumberFormat();
    SetNumberFormat({'.', ","});
  }
  void TearDown() override { SetNumberFormat(saved_); }
  TNumberFormat saved_;
};

// Case is ignored and the dot before the wanted extension is optional. Only the part after the
// last dot counts, so "tar.gz" never matches. An empty extension matches a name with no dot or a
// final dot, and also ".htaccess", whose leading dot starts the name.
TEST(FileNames, HasExtension) {
  struct Case {
    const char* name;
    const char* ext;
    bool expected;
  } cases[] = {
      {"readme", "", true},          {"a.TXT", "txt", true},       {"a.Txt", ".txt", true},
      {"a.Txt", ".TXT", true},       {"archive.tar.gz", "tar.gz", false},
      {"archive.tar.gz", "gz", true}, {".htaccess", "htaccess", false},
      {".htaccess", "", true},       {"dir.x/file", "x", false},  {"dir.x\\file", "x\\file", true},
      {"C:a.b", "b", true},          {"a.", "", true},             {"a.txt", "", false},
      {"/home/u/.cfg/x.ini", "ini", true},
      // "\" and ":" are characters of a name: only "/" ends a folder.
      {"Meeting 10:30.txt", "txt", true}, {"/d/a.b:c", "b:c", true}, {"/d/a\\.b", "b", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasExtension(c.name, c.ext), c.expected) << c.name << " / " << c.ext;
  EXPECT_TRUE(HasExtension2("a.csv", "txt", "CSV"));
  EXPECT_FALSE(HasExtension2("a.csv", "txt", "ods"));
  EXPECT_TRUE(HasExtension4("a.ods", "txt", "csv", "xlsx", ".ods"));
  EXPECT_FALSE(HasExtension4("a.dif", "txt", "csv", "xlsx", ".ods"));
}

// Here a leading dot does start an extension, unlike in HasExtension: ".htaccess" gives "htaccess"
// and an empty name. FileNameWithoutExt cuts at the last dot and FileNameWithoutAllExt at the
// first, so "a.tar.gz" leaves "a.tar" and "a". Both drop the folder.
TEST(FileNames, ExtensionAndNameParts) {
  struct Case {
    const char* name;
    const char* ext;
    const char* noExt;
    const char* noAllExt;
  } cases[] = {
      {".htaccess", "htaccess", "", ""},
      {"a.tar.gz", "gz", "a.tar", "a"},
      {"dir.x\\file", "x\\file", "dir", "dir"},
      {"dir.x/file", "", "file", "file"},
      {"file.", "", "file", "file"},
      {"/d/x/a.tar.gz", "gz", "a.tar", "a"},
      {"/docs/a\\b.txt", "txt", "a\\b", "a\\b"},
      {"/docs/Meeting 10:30.txt", "txt", "Meeting 10:30", "Meeting 10:30"},
      {"/home/u/a.b.c", "c", "a.b", "a"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractExtNoDot(c.name), c.ext) << c.name;
    EXPECT_EQ(FileNameWithoutExt(c.name), c.noExt) << c.name;
    EXPECT_EQ(FileNameWithoutAllExt(c.name), c.noAllExt) << c.name;
  }
}

TEST(FileNames, SplitNameExt) {
  std::string pn, ext;
  EXPECT_TRUE(SplitNameExt("/d/x/a.txt", pn, ext));
  EXPECT_EQ(pn, "/d/x/a");
  EXPECT_EQ(ext, "txt");
  // Without an extension the whole path goes to pn, and ext is cleared rather than left at "txt"
  // from the call before.
  EXPECT_FALSE(SplitNameExt("/d/x/a", pn, ext));
  EXPECT_EQ(pn, "/d/x/a");
  EXPECT_EQ(ext, "");
  EXPECT_TRUE(SplitNameExt("/d/x.y\\a", pn, ext));  // one name: "x.y\a"
  EXPECT_EQ(pn, "/d/x");
  EXPECT_EQ(ext, "y\\a");
  EXPECT_FALSE(SplitNameExt("/home/x.d/a", pn, ext));  // a dot in a folder does not count
  EXPECT_EQ(pn, "/home/x.d/a");
  EXPECT_TRUE(SplitNameExt("/home/x.d/a.ini", pn, ext));
  EXPECT_EQ(pn, "/home/x.d/a");
  EXPECT_EQ(ext, "ini");
}

// The result is true only when both a folder and an extension were found, so "file.txt" alone
// gives false. The last dot is looked for in the whole path: "/d/dir.x/file" splits at the
// folder's dot, where SplitNameExt would find no extension.
TEST(FileNames, SplitPathNameExt) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
    bool result;
  } cases[] = {
      {"/d/dir/file.txt", "/d/dir", "file", "txt", true},
      {"/home/u/file.txt", "/home/u", "file", "txt", true},
      {"/d/dir.x/file", "/d", "dir", "x/file", true},
      {"file.txt", "", "file", "txt", false},
      {"/d/dir/file", "/d/dir", "file", "", false},
      {"/docs/a\\b.txt", "/docs", "a\\b", "txt", true},
      {"/docs/Meeting 10:30", "/docs", "Meeting 10:30", "", false},
      {"file", "", "file", "", false},
  };
  for (const Case& c : cases) {
    // Filled with junk to show that all three outputs are overwritten, also when the result is
    // false.
    std::string f = "junk", n = "junk", e = "junk";
    EXPECT_EQ(SplitPathNameExt(c.path, f, n, e), c.result) << c.path;
    EXPECT_EQ(f, c.folder) << c.path;
    EXPECT_EQ(n, c.name) << c.path;
    EXPECT_EQ(e, c.ext) << c.path;
  }
}

// Indexes from 0 count from the left, negative ones from the last folder backwards; the final part
// is the file name and is never returned. A leading "/" makes part 0 empty, so "home" is part 1.
// In "d/a/b/" the final part is "b", which leaves "a" at -1. An index out of range gives an empty
// text.
TEST(FileNames, PathFolderPartAndDepth) {
  struct Case {
    const char* path;
    int index;
    const char* expected;
  } cases[] = {
      {"d/a/b/file.txt", 0, "d"}, {"d/a/b/file.txt", 2, "b"},
      {"d/a/b/file.txt", -1, "b"}, {"d/a/b/file.txt", -2, "a"},
      {"d/a/b/file.txt", -3, ""},  {"d/a/b/file.txt", 3, ""},
      {"d/a/b/", -1, "a"},         {"d/a/b/", 2, ""},
      {"/docs/a\\b.txt", -1, "docs"}, {"/docs/Meeting 10:30.txt", -1, "docs"},
      {"/x:y/a\\b/c.txt", 1, "x:y"},  {"/x:y/a\\b/c.txt", 2, "a\\b"},
      {"/home/u/f.txt", 0, ""},        {"/home/u/f.txt", 1, "home"},
      {"/home/u/f.txt", -1, "u"},      {"file.txt", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathFolderPart(c.path, c.index), c.expected) << c.path << " " << c.index;
  // In these cases the depth is the number of "/" less one, but not below 0: "d/a/b" has two and
  // gives 1, "abc" has none and gives 0.
  EXPECT_EQ(PathDepth("d/"), 0);
  EXPECT_EQ(PathDepth("d/a/b"), 1);
  EXPECT_EQ(PathDepth("/docs/a\\b.txt"), 1);
  EXPECT_EQ(PathDepth("/docs/Meeting 10:30.txt"), 1);
  EXPECT_EQ(PathDepth("abc"), 0);
  EXPECT_EQ(PathDepth("/a/b"), 1);
  EXPECT_EQ(PathDepth("/"), 0);
}

TEST(FileNames, InvalidCharacters) {
  const TStrArray chars = InvalidFileNameChars();
  ASSERT_EQ(chars.size(), 9u);
  EXPECT_EQ(InvalidFileNameCharsText(" "), "/ \\ : * ? \" > < |");
  // Only forbidden characters are looked for, so an empty name passes; callers that need a name
  // must test for that themselves.
  EXPECT_TRUE(IsValidFileName(""));
  EXPECT_TRUE(IsValidFileName("a b.txt"));
  for (const std::string& c : chars) EXPECT_FALSE(IsValidFileName("a" + c + "b")) << c;
}

TEST(FileNames, IsFolder) {
  const std::string tmp = GetTempFolder();
  EXPECT_TRUE(IsFolder(tmp));  // with its trailing "/"
  EXPECT_TRUE(IsFolder(tmp.substr(0, tmp.size() - 1)));
  EXPECT_TRUE(IsFolder("/"));
  EXPECT_FALSE(IsFolder(""));
  EXPECT_FALSE(IsFolder(tmp + "no such folder 8"));
  // This path exists but is a file, so existence alone is not enough.
  EXPECT_FALSE(IsFolder("/proc/self/cmdline"));
}

TEST(ProgramFolder, IsTheExecutablesFolder) {
  const std::string f = ProgramFolder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), '/');
  EXPECT_EQ(f, GetProgramFolder());
  EXPECT_EQ(ApplicationFolder(), f);
  SetProgramFolderOverride("/opt/x");
  EXPECT_EQ(ProgramFolder(), "/opt/x/");
  // The override stays in force until it is emptied, so it is reset here; later calls in the same
  // process would otherwise still get /opt/x/.
  SetProgramFolderOverride("");
  EXPECT_EQ(ProgramFolder(), f);
  EXPECT_FALSE(RunsFromZipFolder());
}

TEST(CommandLine, HasCommandLineParamIsExactAndSkipsTheProgram) {
  std::string cmdline;
  ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", cmdline));
  std::vector<std::string> args;
  size_t pos = 0;
  while (pos < cmdline.size()) {
    // Arguments in /proc/self/cmdline are each ended by a zero byte; the npos check covers a last
    // one without it.
    size_t e = cmdline.find('\0', pos);
    if (e == std::string::npos) e = cmdline.size();
    args.push_back(cmdline.substr(pos, e - pos));
    pos = e + 1;
  }
  ASSERT_FALSE(args.empty());
  // The program's own path must not count as a parameter, unless the same text was also passed as
  // an argument, in which case the check is left out.
  if (std::find(args.begin() + 1, args.end(), args[0]) == args.end()) {
    EXPECT_FALSE(HasCommandLineParam(args[0]));
  }
  EXPECT_FALSE(HasCommandLineParam("--no-such-parameter-8"));
  for (size_t i = 1; i < args.size(); ++i) {
    EXPECT_TRUE(HasCommandLineParam(args[i])) << args[i];
    std::string flipped = args[i];
    for (char& c : flipped) c = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c)) : char(std::tolower(c));
    // Swapping the case of the letters must make the lookup fail. An argument without letters does
    // not change, and the swapped form may itself have been passed, so both are skipped.
    if (flipped != args[i] && std::find(args.begin() + 1, args.end(), flipped) == args.end()) {
      EXPECT_FALSE(HasCommandLineParam(flipped)) << flipped;
    }
  }
}

using Sizes = PinnedNumberFormat;

// The unit moves up once the number would reach 1000, yet the divisor is 1024: 1000 bytes give
// 1000 / 1024 = 0.977 KB. TB is the last unit, so larger counts just grow.
TEST_F(Sizes, FormatByteSize) {
  EXPECT_EQ(FormatByteSize(0), "0 Byte");
  EXPECT_EQ(FormatByteSize(999), "999 Byte");
  EXPECT_EQ(FormatByteSize(1000), "0.977 KB");
  EXPECT_EQ(FormatByteSize(1048576), "1.000 MB");
  EXPECT_EQ(FormatByteSize(999999), "976.562 KB");
  EXPECT_EQ(FormatByteSize(1000000000000000LL), "909.495 TB");
  EXPECT_EQ(FormatByteSize(5000000000000000000LL), "4,547,473.509 TB");
  SetNumberFormat({',', "."});
  EXPECT_EQ(FormatByteSize(1000), "0,977 KB");
}

// Unlike FormatByteSize, the best unit changes at 1024, so 1023 stays in bytes. Bytes are shown
// without decimals even when two are asked for.
TEST_F(Sizes, FormatSize) {
  struct Case {
    TSizeType type;
    int decimals;
    bool unit;
    int64_t count;
    // This also decides the rounding: 1536 bytes are 1.5 KB, cut to 1 without thousands marks and
    // rounded to 2 with them. The cut goes toward zero, so -1536 gives -1.
    bool thousands;
    const char* expected;
  } cases[] = {
      {sizeTypeBestUnit, 0, true, 1023, false, "1023 Byte"},
      {sizeTypeBestUnit, 0, true, 1024, false, "1 KB"},
      {sizeTypeMB, 2, false, 1048576, false, "1.00"},
      {sizeTypeBestUnit, 0, true, 1536, false, "1 KB"},
      {sizeTypeBestUnit, 2, true, 1536, false, "1.50 KB"},
      {sizeTypeBestUnit, 0, true, 1536, true, "2 KB"},
      {sizeTypeByte, 2, true, 1234567, true, "1,234,567 Byte"},
      {sizeTypeBestUnit, 0, true, -5, false, "-5 Byte"},
      {sizeTypeKB, 0, false, -1536, false, "-1"},
      {sizeTypeTB, 1, true, 1099511627776LL * 3, false, "3.0 TB"},
      {sizeTypeBestUnit, 0, true, int64_t(1) << 62, true, "4,194,304 TB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatSize(c.type, c.decimals, c.unit, c.count, c.thousands), c.expected)
        << c.count;
}

// The third argument picks the form: 2 gives the reduced ratio, 1 the quotient with two decimals,
// and 0 the ratio while its terms are small, otherwise the quotient. With the flag set the larger
// side comes first, so 600 by 800 gives 4:3 or 1.33 instead of 3:4 or 0.75. A zero side gives an
// empty text.
TEST_F(Sizes, FormatAspectRatio) {
  EXPECT_EQ(FormatAspectRatio(800, 600, 2, true, ":"), "4:3");
  EXPECT_EQ(FormatAspectRatio(600, 800, 2, true, ":"), "4:3");
  EXPECT_EQ(FormatAspectRatio(600, 800, 2, false, ":"), "3:4");
  EXPECT_EQ(FormatAspectRatio(0, 5, 0, true, ":"), "");
  EXPECT_EQ(FormatAspectRatio(5, 0, 1, true, ":"), "");
  EXPECT_EQ(FormatAspectRatio(1920, 1080, 0, true, ":"), "16:9");
  EXPECT_EQ(FormatAspectRatio(1080, 1920, 0, true, ":"), "16:9");
  EXPECT_EQ(FormatAspectRatio(1000, 999, 0, true, ":"), "1.00");
  EXPECT_EQ(FormatAspectRatio(1000, 999, 2, true, ":"), "1000:999");
  EXPECT_EQ(FormatAspectRatio(19, 20, 0, false, "x"), "19x20");  // a term of 19 keeps the ratio
  EXPECT_EQ(FormatAspectRatio(20, 21, 0, false, "x"), "0.95");
  EXPECT_EQ(FormatAspectRatio(7, 7, 1, true, ":"), "1.00");
  EXPECT_EQ(FormatAspectRatio(7, 7, 0, true, "/"), "1/1");
  EXPECT_EQ(FormatAspectRatio(600, 800, 1, true, ":"), "1.33");
  EXPECT_EQ(FormatAspectRatio(600, 800, 1, false, ":"), "0.75");
  // The remainders run 840, 240, 120, 0, so the divisor is 120 and 1920 by 1080 reduces to 16:9.
  // The result is positive for a negative argument too, and a zero leaves the other number.
  EXPECT_EQ(GreatestCommonDivisor(1920, 1080), 120);
  EXPECT_EQ(GreatestCommonDivisor(-12, 18), 6);
  EXPECT_EQ(GreatestCommonDivisor(7, 0), 7);
}

}  // namespace
