// The program object's batch command line with a file list set as its batch list.
#include <gtest/gtest.h>

#include <QDir>
#include <QMainWindow>

#include <fstream>

#include "../framework/ProgFoldersFixture.h"
#include "FileListView.h"
#include "QNLProgObj.h"

namespace {

class BatchListTest : public TProgFoldersFixture {
 protected:
  TQNLProgObj& Make() {
    P = std::make_unique<TQNLProgObj>(&W);
    P->ProgID = "LX";
    P->SetProgName("Lexavo");
    P->SetProgFileExtSettings("lxs");
    P->SystemLocaleName = "en_US";
    P->UseCommandLineOverride = true;
    P->EnableBatchProcessor = true;
    P->BatchFileListView = &List;
    return *P;
  }
  void TearDown() override {
    P.reset();
    TProgFoldersFixture::TearDown();
  }
  std::string Prog(const std::string& AName) { return ProgDir.path().toStdString() + "/" + AName; }
  void Write(const std::string& APath) { std::ofstream(APath) << "x"; }

  QMainWindow W;
  TFileListView List;
  std::unique_ptr<TQNLProgObj> P;
};

}  // namespace

TEST_F(BatchListTest, CommandLineFilesAndFoldersReachTheList) {
  TQNLProgObj& O = Make();
  QDir(ProgDir.path()).mkpath("in/sub");
  Write(Prog("single.dat"));
  Write(Prog("in/a.txt"));
  Write(Prog("in/b.md"));
  Write(Prog("in/sub/c.txt"));
  Write(Prog("in/.hidden.txt"));
  O.CommandLineOverride = {"-cl", Prog("single.dat"), Prog("in"), "filter-ext=txt;md", "search-subdirs=0",
                           "filter-hiddenfiles=1", "filter-name=a/b"};
  EXPECT_FALSE(O.ProgObjStartup());
  EXPECT_TRUE(O.BatchMode);
  EXPECT_FALSE(List.UseThreads);  // reading without threads in batch mode
  EXPECT_FALSE(List.ShowFileSearchProgressDialog);
  EXPECT_FALSE(List.ShowFileIcons);
  EXPECT_FALSE(List.SearchSubDirectories);
  EXPECT_TRUE(List.AddHiddenFiles);
  EXPECT_EQ(List.FileNameFilter().FilterStr(), "a/b");
  TStrArray names;
  for (const auto& e : List.FileItems) names.push_back(e.Name);
  std::sort(names.begin() + 1, names.end());
  // The single file came before the filters; the folder's own files only, by the filters
  // (names a or b, extensions txt or md, hidden ones included).
  EXPECT_EQ(names, (TStrArray{"single.dat", "a.txt", "b.md"}));
}

TEST_F(BatchListTest, WithoutFoldersTheFilterKeysStayUnread) {
  TQNLProgObj& O = Make();
  Write(Prog("one.txt"));
  O.CommandLineOverride = {"-cl", Prog("one.txt"), "search-subdirs=0"};
  EXPECT_FALSE(O.ProgObjStartup());
  EXPECT_EQ(List.ItemCount(), 1);
  EXPECT_TRUE(List.SearchSubDirectories);
}
