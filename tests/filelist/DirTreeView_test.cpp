/*
 * Runs a folder tree widget against real directories and compares what it shows with what is on
 * disk. A test fills the tree through FillDefaultRoot, SetRoot or a deferred load, moves it with
 * SetPath or by expanding items, then reads the outcome from Path, Paths, GetNodePath and the item
 * captions. Nodes must exist before they can be selected, so filling comes first. The folders are
 * made anew for each test, while the mount table setting belongs to the whole process and is put
 * back after each one.
 */
#include "DirTreeView.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "EnvScope.h"
#include "MountTable.h"

namespace {

namespace fs = std::filesystem;

// The data folder holds both "a" and "A", so these tests need a case-sensitive file system;
// elsewhere the two would be one folder and the caption lists would come up short.
class DirTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, hence a writable string rather than a
    // literal.
    std::string t = (fs::temp_directory_path() / "lexavo_tree_XXXXXX").string();
    dir = ::mkdtemp(t.data());
    // Expected paths are built from dir. Resolving symbolic links here keeps them equal to paths
    // derived from the current directory, which the system reports with links resolved.
    dir = fs::canonical(dir).string();
    fs::create_directories(dir + "/data/Music/Rock");
    fs::create_directories(dir + "/data/Pictures");
    fs::create_directories(dir + "/data/a");
    fs::create_directories(dir + "/data/A/deep");
    fs::create_directories(dir + "/other");
  }
  void TearDown() override {
    // The setting outlives the fixture and would otherwise still name a mountinfo file that the
    // next line deletes.
    SetMountTableRoots("", "");
    fs::remove_all(dir);
  }
  // A null parent means the top level. The result is sorted by byte value, capitals first, so it
  // tells which children exist but not the order in which they are shown.
  static std::vector<std::string> Captions(QTreeWidgetItem* parent, TDirTreeView& tree) {
    std::vector<std::string> r;
    const int n = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < n; ++i) r.push_back((parent ? parent->child(i) : tree.topLevelItem(i))->text(0).toStdString());
    std::sort(r.begin(), r.end());
    return r;
  }
  // Looks at direct children only and matches the caption exactly, case included; nullptr when
  // there is none.
  static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const std::string& caption) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0).toStdString() == caption) return parent->child(i);
    return nullptr;
  }
  std::string dir;
};

// The default top level in order: the desktop, the home folder under its name, the root and
// the volumes a user mounts; so too with HOME unset, where the home is the account's (Qt's
// root had given a second "/" with an empty caption).
TEST_F(DirTree, DefaultTopLevelInOrder) {
  // Four mounts, of which /proc must not appear: the desktop, the home folder, the root and the
  // two volumes make the five nodes expected below. The temporary stream closes at the end of this
  // statement, so the file is complete before it is used.
  std::ofstream(dir + "/mountinfo") << "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                       "21 20 0:2 / /proc rw - proc proc rw\n"
                                       "22 20 8:2 / /media/alice/STICK rw - vfat /dev/sdb1 rw\n"
                                       "23 20 8:3 / /mnt/backup rw - ext4 /dev/sdc1 rw\n";
  SetMountTableRoots(dir + "/mountinfo", dir);
  // The record lies in storage that a later lookup may overwrite, so the home path is copied into
  // a string at once.
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
  const std::string accountHome = QDir::cleanPath(account->pw_dir).toStdString();
  for (const bool unset : {false, true}) {
    SCOPED_TRACE(unset ? "HOME unset" : "HOME as the test was given it");
    std::optional<TEnvScope> scope;
    // The optional keeps the scope object alive past this if, to the end of the loop pass and
    // longer than the tree.
    if (unset) scope.emplace("HOME", nullptr);
    const char* given = std::getenv("HOME");
    const std::string home = given && given[0] == '/' ? QDir::homePath().toStdString() : accountHome;
    TDirTreeView tree;
    EXPECT_EQ(tree.topLevelItemCount(), 0) << "empty until filled";
    tree.FillDefaultRoot();
    ASSERT_EQ(tree.topLevelItemCount(), 5);
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Desktop");
    EXPECT_EQ(tree.topLevelItem(1)->text(0).toStdString(), fs::path(home).filename().string());
    EXPECT_EQ(tree.topLevelItem(2)->text(0).toStdString(), "/");
    EXPECT_EQ(tree.topLevelItem(3)->text(0).toStdString(), "/media/alice/STICK");
    EXPECT_EQ(tree.topLevelItem(4)->text(0).toStdString(), "/mnt/backup");
    EXPECT_EQ(tree.GetNodePath(tree.topLevelItem(0)), tree.DesktopPath() + "/");
    EXPECT_EQ(tree.GetNodePath(tree.topLevelItem(1)), home + "/");
    EXPECT_EQ(tree.GetNodePath(tree.topLevelItem(2)), "/");
    EXPECT_EQ(tree.GetNodePath(tree.topLevelItem(3)), "/media/alice/STICK/");
    EXPECT_EQ(tree.GetNodePath(nullptr), "");
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(tree.topLevelItem(i)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  }
}

TEST_F(DirTree, SetPathSelectsTheNodeWithItsParentsExpanded) {
  TDirTreeView tree;
  tree.FillDefaultRoot();
  int changes = 0;
  tree.OnSelectionChanged = [&](TDirTreeView* sender) {
    EXPECT_EQ(sender, &tree);
    ++changes;
  };
  tree.SetPath(dir + "/data/Music/Rock");
  ASSERT_NE(tree.currentItem(), nullptr);
  EXPECT_EQ(tree.currentItem()->text(0).toStdString(), "Rock");
  EXPECT_EQ(tree.Path(), dir + "/data/Music/Rock");
  EXPECT_EQ(tree.Paths(), TStrArray{dir + "/data/Music/Rock"});
  EXPECT_GE(changes, 1);
  for (QTreeWidgetItem* p = tree.currentItem()->parent(); p; p = p->parent()) EXPECT_TRUE(p->isExpanded()) << p->text(0).toStdString();
  // Two steps up from Rock: Music, then data.
  QTreeWidgetItem* data = tree.currentItem()->parent()->parent();
  EXPECT_EQ(Captions(data, tree), (std::vector<std::string>{"A", "Music", "Pictures", "a"}));
  // A trailing slash and a relative path with ".." reach the same folder.
  tree.SetPath(dir + "/data/Pictures/");
  EXPECT_EQ(tree.Path(), dir + "/data/Pictures");
  const std::string cwd = fs::current_path().string();
  // The current directory is shared by the whole process, so it is restored right after the call.
  // From dir/other, "../data/Music" leads to dir/data/Music.
  fs::current_path(dir + "/other");
  tree.SetPath("../data/Music");
  fs::current_path(cwd);
  EXPECT_EQ(tree.Path(), dir + "/data/Music");
}

TEST_F(DirTree, ExactCaseWinsAndMissingFoldersChangeNothing) {
  TDirTreeView tree;
  tree.FillDefaultRoot();
  // Asking for "A" and then "a" must reach two different nodes; a match that ignored case could
  // give the same one twice.
  tree.SetPath(dir + "/data/A");
  EXPECT_EQ(tree.Path(), dir + "/data/A");
  tree.SetPath(dir + "/data/a");
  EXPECT_EQ(tree.Path(), dir + "/data/a");
  QTreeWidgetItem* before = tree.currentItem();
  tree.SetPath(dir + "/data/nothing");
  tree.SetPath(dir + "/data/MUSIC");  // no such folder on a case-sensitive file system
  tree.SetPath("");
  // Comparing pointers shows that the very same item stayed current through all three calls.
  EXPECT_EQ(tree.currentItem(), before);
  EXPECT_EQ(tree.Path(), dir + "/data/a");
}

TEST_F(DirTree, RootedTreeIgnoresOutsidePaths) {
  TDirTreeView tree;
  tree.SetRoot(dir + "/data/");
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* top = tree.topLevelItem(0);
  EXPECT_EQ(top->text(0).toStdString(), dir + "/data/");
  EXPECT_TRUE(top->isExpanded());
  EXPECT_EQ(Captions(top, tree), (std::vector<std::string>{"A", "Music", "Pictures", "a"}));
  EXPECT_EQ(tree.GetNodePath(top), dir + "/data/");
  tree.SetPath(dir + "/other");
  EXPECT_EQ(tree.currentItem(), nullptr);
  tree.SetPath("Music/Rock");  // relative to the root
  EXPECT_EQ(tree.Path(), dir + "/data/Music/Rock");
  tree.SetPath(dir + "/data");
  EXPECT_EQ(tree.currentItem(), top);
  // A top-level path ends in a slash, while deeper ones, such as dir/data/Music/Rock, do not.
  EXPECT_EQ(tree.Path(), dir + "/data/");
  tree.SetRoot("");
  // Only a lower bound, since the number of mounted volumes depends on the machine.
  EXPECT_GE(tree.topLevelItemCount(), 3) << "back to the default top level";
}

TEST_F(DirTree, ExpandingReadsTheDiskAgainAndDropsEmptyMarks) {
  TDirTreeView tree;
  tree.SetRoot(dir + "/data");
  QTreeWidgetItem* music = Child(tree.topLevelItem(0), "Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  QTreeWidgetItem* pictures = Child(tree.topLevelItem(0), "Pictures");
  ASSERT_NE(pictures, nullptr);
  music->setExpanded(true);
  EXPECT_EQ(Captions(music, tree), std::vector<std::string>{"Rock"});
  fs::create_directories(dir + "/data/Music/Jazz");
  // Expanding an already expanded item does nothing in Qt, so it must be collapsed first for the
  // disk to be read again.
  music->setExpanded(false);
  music->setExpanded(true);
  EXPECT_EQ(Captions(music, tree), (std::vector<std::string>{"Jazz", "Rock"}));
  // A folder that had subfolders when its parent was read but has none now.
  QTreeWidgetItem* rock = Child(music, "Rock");
  ASSERT_NE(rock, nullptr);
  // Rock is empty on disk; forcing the mark imitates one gone stale. The attempt to expand must
  // then leave it closed and unmarked.
  rock->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  rock->setExpanded(true);
  EXPECT_FALSE(rock->isExpanded());
  EXPECT_EQ(rock->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
  EXPECT_EQ(rock->childCount(), 0);
  // A refusing handler keeps the node as it is.
  tree.OnExpanding = [](TDirTreeView*, QTreeWidgetItem*) { return false; };
  EXPECT_FALSE(tree.CanExpand(music));
  EXPECT_EQ(music->childCount(), 2);
}

TEST_F(DirTree, IconsFollowShowFileIconsAndLoadingDefersFilling) {
  TDirTreeView tree;
  // While loading, SetRoot creates no nodes; Loaded does the filling.
  tree.SetLoading(true);
  tree.SetRoot(dir + "/data");
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  tree.Loaded();
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* music = Child(tree.topLevelItem(0), "Music");
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->icon(0).isNull());
  EXPECT_EQ(tree.Icons()->FolderIconIndex, music->data(0, Qt::UserRole + 1).toInt());
  // The same item pointer is used after both switches, so changing icons must update existing
  // nodes and not rebuild the tree.
  tree.SetShowFileIcons(false);
  EXPECT_TRUE(music->icon(0).isNull());
  tree.SetShowFileIcons(true);
  EXPECT_FALSE(music->icon(0).isNull());
  EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
  tree.SetMultiSelect(true);
  music->setSelected(true);
  Child(tree.topLevelItem(0), "Pictures")->setSelected(true);
  // The root is selected last yet expected first, which tells tree order from selection order.
  tree.topLevelItem(0)->setSelected(true);
  const TStrArray expect = {dir + "/data/", dir + "/data/Music", dir + "/data/Pictures"};
  TStrArray got = tree.Paths();
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], expect[0]) << "tree order, top first";
}

}  // namespace

namespace {

// Children appear as a file manager lists folders: by name, numbers by their value, letter
// case aside; not in the order the file system happens to return them.
TEST_F(DirTree, ChildrenAreSortedNaturallyWithoutRegardToCase) {
  // By plain bytes "10" would precede "9" and "item10" would precede "item1"'s neighbour "Item2"
  // only by case; here 9 < 10 and 1 < 2 < 10 decide. "beta" is created before "Beta" but listed
  // after it.
  for (const char* n : {"zeta", "item10", "Alpha", "Item2", "beta", "item1", "Beta", "10", "9"})
    fs::create_directories(dir + "/sorted/" + n);
  TDirTreeView tree;
  tree.SetRoot(dir + "/sorted");
  QTreeWidgetItem* root = tree.topLevelItem(0);
  ASSERT_NE(root, nullptr);
  root->setExpanded(true);
  std::vector<std::string> shown;
  // Read directly, because Captions would sort the names and hide a wrong order.
  for (int i = 0; i < root->childCount(); ++i) shown.push_back(root->child(i)->text(0).toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"9", "10", "Alpha", "Beta", "beta", "item1", "Item2", "item10",
                                             "zeta"}));
}

}  // namespace
