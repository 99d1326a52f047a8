#include "ZelSysIcons.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "EnvScope.h"

namespace {

namespace fs = std::filesystem;

// Counts what the image list asks the desktop for.
class TCountingIcons : public TSysIconsImageList {
 public:
  std::map<std::string, int> ExtAsks, PathAsks;
  bool Fail = false;

 protected:
  QIcon FetchExtensionIcon(const std::string& Ext) override {
    ++ExtAsks[Ext];
    return Fail ? QIcon() : TSysIconsImageList::FetchExtensionIcon(Ext);
  }
  QIcon FetchPathIcon(const std::string& Path) override {
    ++PathAsks[Path];
    return Fail ? QIcon() : TSysIconsImageList::FetchPathIcon(Path);
  }
};

struct TTemp {
  TTemp() {
    std::string t = (fs::temp_directory_path() / "lexavo_icons_XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~TTemp() { fs::remove_all(dir); }
  std::string Write(const std::string& name) {
    std::ofstream(dir + "/" + name) << "x";
    return dir + "/" + name;
  }
  std::string dir;
};

TEST(SysIcons, OneLookupPerExtensionWhateverItsCase) {
  TCountingIcons icons;
  const int32_t a = icons.GetFileIconIndex("/x/a.TXT");
  EXPECT_GE(a, 0);
  EXPECT_EQ(icons.GetFileIconIndex("b.txt"), a);
  EXPECT_EQ(icons.GetFileIconIndex("/y/c.Txt"), a);
  EXPECT_EQ(icons.ExtAsks["TXT"], 1);
  EXPECT_EQ(icons.ExtAsks.size(), 1u);
  EXPECT_EQ(icons.GetCachedIconIndex("TXT"), a);
  EXPECT_EQ(icons.GetCachedIconIndex("PNG"), -1);
  // No extension: the empty key; an unknown extension gets the generic icon and is cached.
  const int32_t none = icons.GetFileIconIndex("/x.d/README");
  EXPECT_GE(none, 0);
  EXPECT_EQ(icons.ExtAsks.count(""), 1u);
  const int32_t unknown = icons.GetFileIconIndex("z.qqqzzz");
  EXPECT_GE(unknown, 0);
  EXPECT_EQ(icons.GetCachedIconIndex("QQQZZZ"), unknown);
  EXPECT_FALSE(icons.Icon(unknown).isNull());
  EXPECT_EQ(icons.Count(), 3);
  EXPECT_EQ(icons.Width(), 16);
}

TEST(SysIcons, ProgramsAndIconFilesArePerPathAndFoldersShareOneIcon) {
  TTemp t;
  TCountingIcons icons;
  const std::string e1 = t.Write("one.exe"), e2 = t.Write("two.EXE");
  const int32_t i1 = icons.GetFileIconIndex(e1), i2 = icons.GetFileIconIndex(e2);
  EXPECT_GE(i1, 0);
  EXPECT_NE(i1, i2);
  EXPECT_NE(icons.GetFileIconIndex(e1), i1) << "the same program asked twice takes a new slot";
  EXPECT_TRUE(icons.ExtAsks.empty());
  fs::create_directories(t.dir + "/f1");
  fs::create_directories(t.dir + "/f2");
  const int32_t f = icons.GetFolderIconIndex(t.dir + "/f1");
  EXPECT_GE(f, 0);
  EXPECT_EQ(icons.GetFolderIconIndex(t.dir + "/f2"), f);
  EXPECT_EQ(icons.FolderIconIndex, f);
  EXPECT_EQ(icons.PathAsks.count(t.dir + "/f2"), 0u);
}

TEST(SysIcons, FailedLookupsAreNotCached) {
  TCountingIcons icons;
  icons.Fail = true;
  EXPECT_EQ(icons.GetFileIconIndex("a.pdf"), -1);
  EXPECT_EQ(icons.GetFolderIconIndex("/tmp"), -1);
  EXPECT_EQ(icons.FolderIconIndex, -1);
  icons.Fail = false;
  EXPECT_GE(icons.GetFileIconIndex("a.pdf"), 0);
  EXPECT_EQ(icons.ExtAsks["PDF"], 2);
  EXPECT_GE(icons.GetFolderIconIndex("/tmp"), 0);
  EXPECT_EQ(icons.GetPathIconIndex("/no/such/path"), -1);
}

// The home folder is HOME's; where HOME names no folder (unset, or relative), the account's
// home in the password database, never the root Qt takes then (which gave the folder tree a
// second root with an empty caption). The desktop lies in the home (no configuration of the
// user's folders says otherwise here).
TEST(SysIcons, SpecialFolders) {
  EXPECT_EQ(GetSpecialFolderPath(2), "");
  EXPECT_EQ(GetSpecialFolderPath(-1), "");
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
  const std::string accountHome = QDir::cleanPath(account->pw_dir).toStdString();
  const TEnvScope config("XDG_CONFIG_HOME", nullptr);
  for (const char* home : {"/home/someone", static_cast<const char*>(nullptr), "relative/home"}) {
    SCOPED_TRACE(home ? home : "HOME unset");
    const TEnvScope scope("HOME", home);
    const std::string expected = home && home[0] == '/' ? home : accountHome;
    EXPECT_EQ(GetSpecialFolderPath(1), expected);
    EXPECT_EQ(GetSpecialFolderPath(0), (expected == "/" ? "" : expected) + "/Desktop");
  }
}

TEST(SysIcons, FileTimesInLocalTime) {
  // 2021-03-04 05:06:07.890 UTC as a file time and as a Unix time.
  const int64_t unixSec = 1614834367;
  const int64_t fileTime = (unixSec * 10000000LL) + 116444736000000000LL + 8900000;
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(unixSec * 1000 + 890).toLocalTime();
  TDateTime expect = 0, tm = 0;
  ASSERT_TRUE(TryEncodeDate(local.date().year(), local.date().month(), local.date().day(), expect));
  ASSERT_TRUE(TryEncodeTime(local.time().hour(), local.time().minute(), local.time().second(), 890, tm));
  expect += tm;
  EXPECT_NEAR(FileTimeToLocalDateTime(fileTime), expect, 1e-9);
  struct timespec ts {unixSec, 890000000};
  EXPECT_NEAR(FileTimeToLocalDateTime(ts), expect, 1e-9);
  EXPECT_EQ(FileTimeToLocalDateTime(int64_t{-1}), 0);
}

TEST(SysIcons, DaylightSavingRuleOfTheDate) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  struct timespec summer {1625140800, 0};  // 2021-07-01 12:00 UTC: 14:00 in summer time
  struct timespec winter {1609502400, 0};  // 2021-01-01 12:00 UTC: 13:00
  int32_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(FileTimeToLocalDateTime(summer), y, mo, d, h, mi, s, ms);
  EXPECT_EQ(h, 14);
  DecodeDateTime(FileTimeToLocalDateTime(winter), y, mo, d, h, mi, s, ms);
  EXPECT_EQ(h, 13);
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

TEST(SysIcons, PropertiesGoToTheFileManagerAsAnUri) {
  QString seen;
  SetShowPropertiesFunc([&](const QString& uri) { seen = uri; });
  ShowFilePropertiesDialog("  /tmp/a b/  ");
  EXPECT_EQ(seen, "file:///tmp/a%20b");
  ShowFilePropertiesDialog("/");
  EXPECT_EQ(seen, "file:///");
  seen.clear();
  ShowFilePropertiesDialog("   ");
  EXPECT_TRUE(seen.isEmpty());
  SetShowPropertiesFunc(nullptr);
  ShowFilePropertiesDialog("/tmp");  // no file manager on the bus: nothing happens
}

}  // namespace
