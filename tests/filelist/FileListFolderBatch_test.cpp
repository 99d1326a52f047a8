// A folder batch (the folders chosen together in the folder dialog, each searched in turn in
// one window) on a core: its folders share one report, and once the entries took the memory
// the search may take, the later folders are not searched at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListViewCore.h"

namespace {

// A list whose search window counts how often a search started in it, and whose handler
// notes every name the searches offer.
class TBatchList : public TFileListViewCore {
 public:
  int Starts = 0;
  std::vector<std::string> Offered;
  TBatchList() {
    UseThreads = false;
    OnCanAdd = [this](TFileListViewSender, const std::string& Name, int32_t, bool, bool&) {
      Offered.push_back(Name);
    };
  }

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    struct TWindow : filelisttest::TQuietWindow {
      int& Starts;
      explicit TWindow(int& S) : Starts(S) {}
      void Start(const TFileListViewStrRes&, bool) override { ++Starts; }
    };
    return std::make_unique<TWindow>(Starts);
  }
};

}  // namespace

// The first folder of a batch finds no room for its first file: the batch says it ran out
// of memory with nothing added, and its second folder is neither searched nor shown in the
// window (the search had gone on with it, offering its files and starting the window
// anew). With the memory back, the next batch searches both.
TEST(FileListFolderBatch, FoldersAfterOneThatRanOutOfMemoryAreNotSearched) {
  TFileListTempFolder T;
  const std::string First = T.Write("first/a.txt", "a");
  T.Write("later/b.txt", "b");
  T.Write("later/c.txt", "c");
  TBatchList L;
  const auto Batch = [&] {
    L.Offered.clear();
    L.BeginFolderBatch();
    for (const char* F : {"first", "later"}) L.AddFolderDefault(T.Path(F));
    L.EndFolderBatch();
  };
  L.SystemMemoryOverride = 0;
  Batch();
  EXPECT_TRUE(L.LastFolderSearchReport.OutOfMemory);
  EXPECT_EQ(L.LastFolderSearchReport.EntriesAdded, 0);
  EXPECT_EQ(L.ItemCount(), 0);
  EXPECT_EQ(L.Offered, std::vector<std::string>{First}) << "a later folder was searched";
  EXPECT_EQ(L.Starts, 1);
  EXPECT_FALSE(L.Busy());

  L.SystemMemoryOverride = -1;
  Batch();
  EXPECT_FALSE(L.LastFolderSearchReport.OutOfMemory);
  EXPECT_EQ(L.LastFolderSearchReport.EntriesAdded, 3);
  EXPECT_EQ(L.ItemCount(), 3);
  EXPECT_EQ(L.Offered.size(), 3u);
  EXPECT_EQ(L.Starts, 3);
}
