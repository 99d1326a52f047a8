// What the system has available, which bounds the memory of each command that adds: an owner
// that adds many files one command each reads it once for many of them (each reading had
// cost far more than the entry), what each command took is counted off the reading the next
// one takes, and a long command reads it again as its entries come, so that memory the
// system no longer has stops it and is reported as memory that ran out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FileListTestFolder.h"
#include "FileListViewCore.h"

namespace {

constexpr int64_t kHourMs = 3600 * 1000;

// A list without reading threads; duplicates are let in, so that one name adds an entry at
// each command.
struct TPlainList : TFileListViewCore {
  TPlainList() {
    UseThreads = false;
    ShowFileSearchProgressDialog = false;
    AllowDublicates = true;
  }
};

// Files numbered 0 to Count - 1 in the folder "files", and a plain list of their names.
struct TFiles {
  TFileListTempFolder T;
  std::vector<std::string> Names;
  std::string List;
  explicit TFiles(int Count) {
    std::string Text;
    for (int i = 0; i < Count; ++i) {
      Names.push_back(T.Write("files/file name " + std::to_string(i) + ".txt", "x"));
      Text += Names.back() + "\n";
    }
    List = T.Write("list.txt", Text);
  }
};

}  // namespace

// Add Files and the batch command line, one name a command, 20,000 times: the readings are
// one for the first command and one once SystemMemoryEvery entries were let in (each
// command had read what the system has: 20,000 readings, 86 % of the CPU of the
// commands). A reading older than SystemMemoryLifeMs serves no further command.
TEST(FileListMemoryReading, CommandsOfOneNameEachShareAReading) {
  TFiles F(1);
  const std::string& Name = F.Names[0];
  const std::pair<const char*, std::function<void(TFileListViewCore&)>> Commands[] = {
      {"Add Files", [&](TFileListViewCore& L) { L.AddFileNames({Name}, true); }},
      {"the batch command line",
       [&](TFileListViewCore& L) { L.AddBatchFilesAndFolders({Name}, {}, TKeyValueArrayObj()); }},
  };
  for (const auto& [Command, Add] : Commands) {
    SCOPED_TRACE(Command);
    TPlainList L;
    L.SystemMemoryLifeMs = kHourMs;
    for (int i = 0; i < 20000; ++i) Add(L);
    EXPECT_EQ(L.ItemCount(), 20000);
    EXPECT_FALSE(L.LastFolderSearchReport.OutOfMemory);
    EXPECT_EQ(L.SystemMemoryReadings, 2);

    TPlainList Later;
    Later.SystemMemoryLifeMs = 20;
    Add(Later);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Add(Later);
    EXPECT_EQ(Later.ItemCount(), 2);
    EXPECT_EQ(Later.SystemMemoryReadings, 2);
  }
}

// The system has as much as one Add Folder of 3,000 files lets the first entries take
// (the override; a reading serves an hour): Add Files of the same names one command each
// adds about as many in all, and the later commands say that they ran out of memory (each
// command had been given three quarters of the whole anew, and all 3,000 were added).
TEST(FileListMemoryReading, WhatACommandTookIsCountedOffTheNextCommandsReading) {
  const int Count = 3000;
  TFiles F(Count);
  const int64_t System = int64_t(1) << 20;
  TPlainList Folder;
  Folder.SystemMemoryOverride = System;
  Folder.AddFolder(F.T.Path("files"), false, true);
  ASSERT_TRUE(Folder.LastFolderSearchReport.OutOfMemory) << "the system's memory is to stop the search";
  const int64_t Fit = Folder.ItemCount();
  ASSERT_GT(Fit, 100);
  ASSERT_LT(Fit, Count);

  TPlainList L;
  L.SystemMemoryOverride = System;
  L.SystemMemoryLifeMs = kHourMs;
  int OutOfMemory = 0;
  for (const std::string& Name : F.Names) {
    L.AddFileNames({Name}, true);
    OutOfMemory += L.LastFolderSearchReport.OutOfMemory ? 1 : 0;
  }
  EXPECT_LE(L.ItemCount(), Fit + Fit / 10);
  EXPECT_GE(L.ItemCount(), Fit - Fit / 10);
  EXPECT_EQ(OutOfMemory, Count - L.ItemCount()) << "each command that added nothing says why";
  EXPECT_TRUE(L.LastFolderSearchReport.OutOfMemory);
}

// A folder search, Add Files and an import of 3,000 names, whose system has all the memory
// they could want until the 500th name is offered and none from then on: a reading after
// that stops the command there, which keeps what it added, reports it and says that it ran
// out of memory; with the memory back, the list adds again. (The reading of the command's
// start held for the whole command: all 3,000 were added.)
TEST(FileListMemoryReading, ALongCommandReadsAgainAndStopsWhenTheSystemRunsShort) {
  const int Count = 3000;
  TFiles F(Count);
  const TFileListTempFolder More;
  const std::string Later = More.Write("later.txt", "x");
  struct TCase {
    const char* Command;
    std::function<void(TFileListViewCore&)> Add;
    std::function<const bool&(TFileListViewCore&)> Reported;
    std::function<int64_t(TFileListViewCore&)> Added;
  };
  const auto Search = [](TFileListViewCore& L) -> const bool& { return L.LastFolderSearchReport.OutOfMemory; };
  const auto SearchAdded = [](TFileListViewCore& L) { return L.LastFolderSearchReport.EntriesAdded; };
  const TCase Cases[] = {
      {"Add Folder", [&](TFileListViewCore& L) { L.AddFolder(F.T.Path("files"), false, true); }, Search, SearchAdded},
      {"Add Files", [&](TFileListViewCore& L) { L.AddFileNames(F.Names, true); }, Search, SearchAdded},
      {"an import", [&](TFileListViewCore& L) { L.ImportFileNames({F.List}, false, true); },
       [](TFileListViewCore& L) -> const bool& { return L.LastImportReport.OutOfMemory; },
       [](TFileListViewCore& L) { return L.LastImportReport.EntriesAdded; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Command);
    TPlainList L;
    L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
    int Offered = 0;
    L.OnCanAdd = [&](TFileListViewSender, const std::string&, int32_t, bool, bool&) {
      if (++Offered == 500) L.SystemMemoryOverride = 0;
    };
    C.Add(L);
    EXPECT_TRUE(C.Reported(L)) << "the command says it ran out of memory";
    EXPECT_EQ(L.ItemCount(), 499);
    EXPECT_EQ(C.Added(L), L.ItemCount());
    EXPECT_FALSE(L.Busy());
    L.OnCanAdd = nullptr;
    L.SystemMemoryOverride = -1;
    L.AddFileNames({Later}, true);
    EXPECT_FALSE(L.LastFolderSearchReport.OutOfMemory);
    EXPECT_EQ(L.ItemCount(), 500);
  }
}
