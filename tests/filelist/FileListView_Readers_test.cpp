// The widget's reader dispatcher: hand-overs reach the interface thread as queued calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "CpuTime.h"
#include "FileListView.h"
#include "Patience.h"

namespace fs = std::filesystem;

TEST(FileListViewReaders, HandOversArriveThroughTheEventLoop) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("flv_widget_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TFileListView list;
  bool done = false;
  list.OnReadingOutDone = [&](TFileListViewCore*) { done = true; };
  for (int i = 0; i < 50; ++i) {
    const fs::path f = dir / ("f" + std::to_string(i) + ".txt");
    std::ofstream(f) << "x" << std::string(size_t(i), '\n');
    TFileListViewItem it;
    it.FileName = f.string();
    list.FileItems.push_back(it);
  }
  list.RefreshList();
  list.SetVisibleColumns({flvColName, flvColTextLineCount, flvColCheckSumMD5});
  list.StartTextReader(true);
  list.StartCheckSumReader(true);
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < kPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(done);
  for (int i = 0; i < 50; ++i) {
    const auto& it = list.FileItems[size_t(i)];
    EXPECT_EQ(list.TextInfos[size_t(it.TextInfoIndex)].LineCount, i + 1);
    EXPECT_EQ(list.CheckSumInfos[size_t(it.CheckSumInfoIndex)].CheckSums[0].size(), 32u);
  }
  EXPECT_EQ(list.CellText(0, 1), "1");

  // A list destroyed while its readers wait for the interface thread goes away cleanly.
  {
    TFileListView other;
    other.SetVisibleColumns({flvColName, flvColCheckSumSHA2_512});
    other.FileItems = list.FileItems;
    for (auto& it : other.FileItems) it.TextInfoIndex = it.CheckSumInfoIndex = flvInfoNone;
    other.StartTextReader(true);
    other.StartCheckSumReader(true);
  }
  QCoreApplication::processEvents();
  fs::remove_all(dir);
}

// Closing a view whose checksum reader hashes a file of 5 GiB: the view is gone at once,
// not when the hash would have ended (before: 36 s).
TEST(FileListViewReaders, ClosingTheViewStopsAChecksumReaderInsideALargeFile) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("flv_widget_big_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "note.txt") << "a few words\n";
  const fs::path big = dir / "big.bin";
  std::ofstream(big, std::ios::binary).flush();
  fs::resize_file(big, uint64_t(5) << 30);  // sparse: no room on the disk

  auto* list = new TFileListView;
  list->resize(800, 400);
  list->SetVisibleColumns({flvColName, flvColSize, flvColCheckSumMD5, flvColCheckSumSHA2_512});
  list->ReadOutCheckSums = true;
  std::atomic<bool> inBig{false};
  list->ReaderFileHook = [&](TFileListViewReaderKind, const std::string& F) {
    if (F == big.string()) inBig = true;
  };
  list->show();
  list->AddFolder(dir.string(), true, true);
  QElapsedTimer t;
  t.start();
  while (!inBig && t.elapsed() < kPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(inBig) << "the checksum reader never reached the large file";
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const long long readBefore = ProcessBytesRead();
  delete list;
  const long long readMeanwhile = ProcessBytesRead() - readBefore;
  // The hash ends with the piece it is at: far below the gigabytes still to come (the
  // time, with its goal of 100 ms, is measured in bench/filelist_checksums_bench.cpp).
  EXPECT_LT(readMeanwhile, 1LL << 30) << "closing the view waited for the hash of the large file";
  QCoreApplication::processEvents();
  fs::remove_all(dir);
}
