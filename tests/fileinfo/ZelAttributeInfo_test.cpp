/*
 * Checks what the attribute and volume readers give for real files: link targets, shortcut
 * addresses, star ratings, volume labels and the user's mount points. The attribute tests build
 * files in a temporary folder and read them through one reused reader object, so values left from
 * an earlier file would show. The volume tests point the mount table code at a made-up table and
 * device folder, which stay set for the whole process until teardown replaces them. Where an
 * outside tool serves as judge, the test asks for it first.
 */
#include "ZelAttributeInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cstring>
#include <unistd.h>

#include <filesystem>

#include "FileInfoTestUtil.h"
#include "PlatformOpen.h"
#include "ZelVolumeInfo.h"
#include "MountTable.h"
#include "Judges.h"

namespace {

using fitest::TTempDir;
namespace fs = std::filesystem;

TEST(AttributeInfo, SymbolicLinksGiveTheirAbsoluteTargetOrNothingWhenDangling) {
  TTempDir dir;
  const std::string target = dir.Write("target.txt", "x");
  // The target is stored relative, so the reader has to resolve it against the link's own folder
  // to arrive at the same absolute path as the second link.
  fs::create_symlink("target.txt", dir.Path("rel.lnk"));
  // This name has no extension: being a symbolic link is what counts, not being called .lnk.
  fs::create_symlink(target, dir.Path("abs"));
  fs::create_symlink("gone.txt", dir.Path("dangling.lnk"));
  TAttributeInfo info;
  EXPECT_TRUE(info.ReadFromFile(dir.Path("rel.lnk")));
  EXPECT_EQ(info.Link, target);
  EXPECT_TRUE(info.ReadFromFile(dir.Path("abs")));
  EXPECT_EQ(info.Link, target);
  // Reading still succeeds, since the link itself exists; only its target is left empty.
  EXPECT_TRUE(info.ReadFromFile(dir.Path("dangling.lnk")));
  EXPECT_EQ(info.Link, "");
  // A Windows shortcut names a Windows path: no target here.
  EXPECT_TRUE(info.ReadFromFile(dir.Write("win.lnk", std::string("L\0\0\0\x01\x14\x02\0", 8))));
  EXPECT_EQ(info.Link, "");
}

// A link needs the right section and key: c.url has the key under another section, b.URL spells it
// in lower case, and e.desktop is an Application entry, so its URL does not count.
TEST(AttributeInfo, InternetShortcutsAndDesktopLinks) {
  TTempDir dir;
  struct Case {
    const char* name;
    const char* text;
    const char* link;
  } cases[] = {
      {"a.url", "[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n", "https://example.org/a?b=1"},
      {"b.URL", "[InternetShortcut]\nurl=https://example.org/\n", ""},
      {"c.url", "[Other]\nURL=https://example.org/\n", ""},
      {"d.desktop", "[Desktop Entry]\nType=Link\nName=D\nURL=https://example.org/d\n", "https://example.org/d"},
      {"e.desktop", "[Desktop Entry]\nType=Application\nURL=https://example.org/e\nExec=e\n", ""},
      {"f.url", "", ""},
  };
  TAttributeInfo info;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(info.ReadFromFile(dir.Write(c.name, c.text)));
    EXPECT_EQ(info.Link, c.link);
    EXPECT_EQ(info.Rating, 0);
  }
}

TEST(AttributeInfo, ReuseClearsThePreviousFileAndMissingNamesFail) {
  TTempDir dir;
  dir.Write("t.txt", "x");
  fs::create_symlink("t.txt", dir.Path("l.lnk"));
  TAttributeInfo info;
  info.Tag = 42;
  ASSERT_TRUE(info.ReadFromFile(dir.Path("l.lnk")));
  // Without a link in place here, the empty Link expected after the next read would prove nothing.
  ASSERT_FALSE(info.Link.empty());
  EXPECT_TRUE(info.ReadFromFile(dir.Path("t.txt")));
  EXPECT_EQ(info.Link, "");
  EXPECT_EQ(info.FileName, dir.Path("t.txt"));
  // A failed read still takes over the new name and clears the old results, while Tag belongs to
  // the caller and survives every read here.
  EXPECT_FALSE(info.ReadFromFile(dir.Path("missing.url")));
  EXPECT_EQ(info.FileName, dir.Path("missing.url"));
  EXPECT_EQ(info.Link, "");
  EXPECT_EQ(info.Tag, 42);
  EXPECT_TRUE(info.ReadFromFile(dir.Path(""))) << "a folder exists";
}

// The pairs sit on both sides of each step: 11 and 12, 35 and 36, 66 and 67, 85 and 86. Negative
// values come back unchanged, and values far above 99 stay at 5 stars.
TEST(AttributeInfo, RawRatingsToStars) {
  const std::pair<int32_t, int32_t> table[] = {{-3, -3}, {0, 0}, {1, 1}, {11, 1}, {12, 2}, {25, 2},
                                               {35, 2},  {36, 3}, {50, 3}, {66, 3}, {67, 4}, {75, 4},
                                               {85, 4},  {86, 5}, {99, 5}, {1000, 5}};
  for (auto [raw, stars] : table) EXPECT_EQ(RawRatingToStars(raw), stars) << raw;
}

TEST(AttributeInfo, RatingsFromTheDesktopsRatingAttribute) {
  TTempDir dir;
  const std::string probe = dir.Write("probe.jpg", "x");
  // Some file systems refuse user attributes; probing first turns that into a skip instead of a
  // row of failures.
  if (::setxattr(probe.c_str(), "user.lexavo.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "the test folder's file system takes no user attributes: " << std::strerror(errno);
  REQUIRE_JUDGE("setfattr");
  // Half stars as the desktop stores them, and the stars the shell's table gives.
  const std::pair<const char*, int32_t> table[] = {{"1", 1}, {"2", 1}, {"3", 2}, {"5", 3}, {"8", 4},
                                                   {"9", 5}, {"10", 5}, {"0", 0}, {"abc", 0}};
  TAttributeInfo info;
  // Odd counts round up: 3 half stars give 2 stars and 5 give 3. Text that is no number counts as
  // unrated.
  for (auto [half, stars] : table) {
    SCOPED_TRACE(half);
    // The upper-case extension also shows that the rated extensions match without regard to case.
    const std::string f = dir.Write("p.JPG", "x");
    const std::string cmd = "setfattr -n user.baloo.rating -v '" + std::string(half) + "' '" + f + "'";
    ASSERT_EQ(RunCommand(cmd), 0);
    EXPECT_TRUE(info.ReadFromFile(f));
    EXPECT_EQ(info.Rating, stars);
  }
  const std::string unrated = dir.Write("u.mp3", "x");
  EXPECT_TRUE(info.ReadFromFile(unrated));
  EXPECT_EQ(info.Rating, 0);
  // Only the rated extensions are looked at.
  const std::string txt = dir.Write("r.txt", "x");
  ASSERT_EQ(RunCommand("setfattr -n user.baloo.rating -v 10 '" + txt + "'"), 0);
  EXPECT_TRUE(info.ReadFromFile(txt));
  EXPECT_EQ(info.Rating, 0);
}

TEST(AttributeInfo, OpenWithAssociatedProgramUsesTheInstalledOpener) {
  EXPECT_FALSE(OpenWithAssociatedProgram("/tmp")) << "no opener installed";
  std::string seen;
  SetOpenDocumentFunc([&](const std::string& p) {
    seen = p;
    return true;
  });
  // Blanks and shell characters must reach the opener unchanged, as one path.
  EXPECT_TRUE(OpenWithAssociatedProgram("/tmp/a b; rm x"));
  EXPECT_EQ(seen, "/tmp/a b; rm x");
  // An exception from the opener must not escape; the caller just gets false.
  SetOpenDocumentFunc([](const std::string&) -> bool { throw std::runtime_error("x"); });
  EXPECT_FALSE(OpenWithAssociatedProgram("/tmp"));
  // The opener outlives the test, so it is removed here to keep the check for a missing opener
  // true on a repeated run.
  SetOpenDocumentFunc(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Volumes, on a fixture mount table and device folder

class VolumeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.Path("dev/disk/by-label"));
    fs::create_directories(dir.Path("root/media/usb/inner"));
    fs::create_directories(dir.Path("root/data"));
    dir.Write("dev/sda1", "");
    dir.Write("dev/sdb1", "");
    dir.Write("dev/sdc1", "");
    // Label links are relative to by-label, as udev makes them, so ../../sda1 leads to the
    // fixture's dev/sda1. sdc1 gets no link and stands for a volume without a label.
    fs::create_symlink("../../sda1", dir.Path("dev/disk/by-label/SYSTEM"));
    fs::create_symlink("../../sdb1", dir.Path("dev/disk/by-label/My\\x20Stick"));
    const std::string root = dir.Path("root");
    // Device numbers that no real file has: the longest containing mount point decides.
    const std::string info =
        "20 1 254:1 / / rw - ext4 /dev/sda1 rw\n"
        "21 20 254:2 / " + root + "/media/usb rw shared:1 - vfat /dev/sdb1 rw\n"
        "22 21 254:3 / " + root + "/media/usb/inner rw - ext4 /dev/sdc1 rw\n"
        "23 20 254:4 / " + root + "/data\\040x rw - ext4 /dev/sdb1 rw\n"
        "garbage line\n"
        "24 20 0:5 / /proc rw - proc proc rw\n";
    dir.Write("mountinfo", info);
    SetMountTableRoots(dir.Path("mountinfo"), dir.Path("dev"));
  }
  // Runs before dir is destroyed, so the roots never name a deleted folder, and the test on the
  // real system does not see the fixture's table.
  void TearDown() override { SetMountTableRoots("", ""); }
  TTempDir dir;
};

TEST_F(VolumeFixture, LabelsOfLabelledUnlabelledNestedAndEscapedVolumes) {
  EXPECT_EQ(GetVolumeName(dir.Path("root/media/usb")), "My Stick");
  EXPECT_EQ(GetVolumeName(dir.Path("root/media/usb/file.txt")), "My Stick");
  EXPECT_EQ(GetVolumeName(dir.Path("root/media/usb/inner/x")), "") << "nested mount without a label";
  // This folder lies above the usb mount point, not below it, so the root entry decides.
  EXPECT_EQ(GetVolumeName(dir.Path("root/media")), "SYSTEM");
  EXPECT_EQ(GetVolumeName("/"), "SYSTEM");
  const TMountEntries m = ReadMountTable();
  // Six lines were written; the garbage line is dropped without ending the read, and the \040 in
  // the fourth entry becomes a blank.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[3].MountPoint, dir.Path("root/data x"));
  EXPECT_EQ(m[1].Source, "/dev/sdb1");
  EXPECT_EQ(m[1].Major, 254u);
  // An escape takes exactly two hex digits, so the b after \x20 stays text, and \xzz is kept as it
  // stands.
  EXPECT_EQ(DecodeUdevEscapes("a\\x20b\\x2fc\\xzz"), "a b/c\\xzz");
}

TEST_F(VolumeFixture, DeviceNumberOfThePathDecides) {
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("root").c_str(), &st), 0);
  // The temporary folder's own device, mounted at a place that does not contain it.
  dir.Write("mountinfo", "20 1 254:1 / / rw - ext4 /dev/sda1 rw\n"
                         "30 20 " + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) +
                         " / /elsewhere rw - ext4 /dev/sdb1 rw\n");
  // By path only the root entry contains this folder, which would give SYSTEM; the matching device
  // number comes first. The table was rewritten after SetUp, so it also has to be read anew.
  EXPECT_EQ(GetVolumeName(dir.Path("root/data")), "My Stick");
}

TEST_F(VolumeFixture, VolumeInfoObject) {
  TVolumeInfo v(dir.Path("root/media/usb"));
  EXPECT_EQ(v.VolumeName, "My Stick");
  v.Tag = 3;
  EXPECT_FALSE(v.ReadFromFile(""));
  EXPECT_EQ(v.VolumeName, "My Stick") << "an empty path changes nothing";
  EXPECT_TRUE(v.ReadFromFile(dir.Path("root/media/usb/inner")));
  EXPECT_EQ(v.VolumeName, "");
  EXPECT_EQ(v.Tag, 3);
  SetMountTableRoots(dir.Path("no-such-file"), dir.Path("dev"));
  // With no mount table to read, the call still succeeds and the name is empty.
  EXPECT_TRUE(v.ReadFromFile(dir.Path("root/media/usb")));
  EXPECT_EQ(v.VolumeName, "");
}

TEST_F(VolumeFixture, UserVolumesLeaveOutPseudoFileSystems) {
  dir.Write("mountinfo", "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         "21 20 8:2 / /media/alice/STICK rw - vfat /dev/sdb1 rw\n"
                         "22 20 0:3 / /mnt/tmp rw - tmpfs tmpfs rw\n"
                         "23 20 8:3 / /run/media/bob/Disk\\040Two rw - ext4 /dev/sdc1 rw\n"
                         "24 20 8:4 / /home rw - ext4 /dev/sdd1 rw\n"
                         "25 20 8:5 / /mnt/backup rw - ext4 /dev/sde1 rw\n");
  // The root and /home are missing too, though both are ext4 on a block device, so the place of
  // the mount counts as well as its type. The order is that of the table.
  const std::vector<std::string> expect = {"/media/alice/STICK", "/run/media/bob/Disk Two", "/mnt/backup"};
  EXPECT_EQ(UserVolumeMountPoints(), expect);
}

TEST(VolumeInfo, RealSystemAgreesWithFindmnt) {
  REQUIRE_JUDGE("findmnt");
  std::string out = JudgeOutput("findmnt -n -o LABEL --target /");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // A root volume without a label passes as well, with both sides empty.
  EXPECT_EQ(GetVolumeName("/"), out);
}

}  // namespace
