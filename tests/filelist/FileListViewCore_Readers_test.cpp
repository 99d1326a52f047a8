// The background readers of the file list, driven from the test thread as the interface
// thread: the hand-overs wait until the test runs them, the clock is a fake the per-file
// hook moves, and a gate in the hook holds a reader at a chosen file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <mutex>
#include <sstream>
#include <thread>

#include "CpuTime.h"
#include "FileListViewCore.h"
#include "Judges.h"
#include "Patience.h"
#include "PlatformFiles.h"
#include "RunCommand.h"

namespace fs = std::filesystem;

namespace {

// Holds reader threads at files whose name contains Stop until Release.
class TGate {
 public:
  void Arm(const std::string& Stop) {
    std::lock_guard<std::mutex> l(M);
    FStop = Stop;
    FOpen = false;
    FWaiting = false;
  }
  void Pass(const std::string& FileName) {
    std::unique_lock<std::mutex> l(M);
    if (FStop.empty() || FileName.find(FStop) == std::string::npos) return;
    FWaiting = true;
    CV.notify_all();
    CV.wait(l, [&] { return FOpen; });
  }
  bool Held() {
    std::lock_guard<std::mutex> l(M);
    return FWaiting;
  }
  void Release() {
    std::lock_guard<std::mutex> l(M);
    FOpen = true;
    FStop.clear();
    CV.notify_all();
  }

 private:
  std::mutex M;
  std::condition_variable CV;
  std::string FStop;
  bool FOpen = true, FWaiting = false;
};

class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    L.ReaderTickCount = [this] { return Now.load(); };
    L.ReaderFileHook = [this](TFileListViewReaderKind K, const std::string& F) {
      {
        std::lock_guard<std::mutex> l(SeenM);
        Seen.push_back({K, F});
      }
      Now += StepMs;
      if (ThrowFor.size() && F.find(ThrowFor) != std::string::npos) throw std::runtime_error("reader failed");
      Gate.Pass(F);
    };
    L.OnReadingOutDone = [this](TFileListViewCore*) { ++DoneCount; };
    L.OnReadingOutStatus = [this](TFileListViewCore*, int32_t Cur, int32_t Cnt,
                                  const TFileListViewReadingOutStatusInfoArray& A) {
      Statuses.push_back({Cur, Cnt, A});
    };
  }
  void TearDown() override {
    Gate.Release();
    L.StopReaders();
    if (!Dir.empty()) fs::remove_all(Dir);
  }

  // An entry of the list as the adding code leaves it.
  int32_t Add(const std::string& FileName, int32_t Category = 1, int64_t Size = 0) {
    TFileListViewItem it;
    it.FileName = FileName;
    it.Name = fs::path(FileName).filename().string();
    it.Category = Category;
    it.Size = Size;
    it.AudioInfoIndex = Category == 3 ? flvInfoPending : flvInfoNone;
    it.VideoInfoIndex = Category == 4 ? flvInfoPending : flvInfoNone;
    it.ImageInfoIndex = Category == 2 ? flvInfoPending : flvInfoNone;
    it.DocumentInfoIndex = Category == 5 || Category == 7 ? flvInfoPending : flvInfoNone;
    L.FileItems.push_back(it);
    L.RefreshList();
    return L.ItemCount() - 1;
  }
  std::string MakeDir() {
    Dir = fs::path(::testing::TempDir()) / ("flv_readers_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    return Dir.string();
  }
  std::string WriteFile(const std::string& Name, const std::string& Content) {
    const std::string p = (Dir / Name).string();
    std::ofstream(p, std::ios::binary) << Content;
    return p;
  }
  // Runs hand-overs until no reader runs and every thread has returned.
  void RunUntilIdle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while ((!L.NoReaderRunning() || L.LiveReaderThreads() > 0) && std::chrono::steady_clock::now() < until)
      L.WaitAndProcessReaderCalls(20);
    L.ProcessReaderCalls();
    ASSERT_TRUE(L.NoReaderRunning());
    ASSERT_EQ(L.LiveReaderThreads(), 0);
  }
  // Runs hand-overs until a reader waits at the gate.
  bool WaitHeld() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while (!Gate.Held())
      if (std::chrono::steady_clock::now() > until) return false;
      else L.WaitAndProcessReaderCalls(5);
    return true;
  }
  std::vector<std::string> SeenFiles(TFileListViewReaderKind K) {
    std::lock_guard<std::mutex> l(SeenM);
    std::vector<std::string> out;
    for (const auto& s : Seen)
      if (s.first == K) out.push_back(fs::path(s.second).filename().string());
    return out;
  }
  void ShowColumns(std::initializer_list<TFileListViewColumnType> Types) {
    L.SetVisibleColumns(TFileListViewColumnTypeArr(Types));
  }

  struct TStatus {
    int32_t Current, Count;
    TFileListViewReadingOutStatusInfoArray List;
  };
  TFileListViewCore L;
  std::atomic<int64_t> Now{0};
  std::atomic<int64_t> StepMs{0};
  std::string ThrowFor;
  TGate Gate;
  std::mutex SeenM;
  std::vector<std::pair<TFileListViewReaderKind, std::string>> Seen;
  int DoneCount = 0;
  std::vector<TStatus> Statuses;
  fs::path Dir;
};

}  // namespace

TEST_F(Readers, EmptyListStartsNothingAndReportsDone) {
  L.ReaderRestart[flvReaderText] = true;
  L.StartTextReader(true);
  L.StartCheckSumReader(true);
  EXPECT_EQ(DoneCount, 2);
  EXPECT_FALSE(L.ReaderRunning[flvReaderText]);
  EXPECT_FALSE(L.ReaderRestart[flvReaderText]);
  EXPECT_EQ(L.LiveReaderThreads(), 0);
}

TEST_F(Readers, CategoryGatingAndRecordsLandByIndex) {
  Add("/nonexistent/a.mp3", 3);
  const int32_t skipped = Add("/nonexistent/b.mp3", 3);
  L.FileItems[size_t(skipped)].AudioInfoIndex = flvInfoNone;  // an audio file without audio extension
  Add("/nonexistent/c.png", 2);
  Add("/nonexistent/d - e.mp3", 3);
  L.StartAudioReader(true);
  EXPECT_TRUE(L.ReaderRunning[flvReaderAudio]);
  // The placeholders exist at once, before the thread hands anything over.
  ASSERT_EQ(L.AudioInfos.size(), 2u);
  EXPECT_EQ(L.AudioInfos[1].Artist, "d");
  EXPECT_FALSE(L.AudioInfos[1].Read);
  RunUntilIdle();
  EXPECT_EQ(SeenFiles(flvReaderAudio), (std::vector<std::string>{"a.mp3", "d - e.mp3"}));
  EXPECT_EQ(L.FileItems[1].AudioInfoIndex, flvInfoNone);
  EXPECT_EQ(L.FileItems[2].AudioInfoIndex, flvInfoNone);
  EXPECT_TRUE(L.AudioInfos[0].Read && L.AudioInfos[1].Read);
  EXPECT_EQ(L.AudioInfos[1].SourceFileName, "/nonexistent/d - e.mp3");
  EXPECT_EQ(DoneCount, 1);
}

TEST_F(Readers, HandOverCadenceFollowsTheClockAtOddPositions) {
  // One file: one hand-over, at the end.
  StepMs = 5000;
  Add("/nonexistent/one.txt");
  L.StartTextReader(true);
  RunUntilIdle();
  ASSERT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(Statuses[0].Current, 1);
  EXPECT_EQ(Statuses[0].Count, 1);
  ASSERT_EQ(Statuses[0].List.size(), 1u);
  EXPECT_EQ(Statuses[0].List[0].Caption, L.Texts[flvStrTextFiles]);

  // Five more files at 1000 ms each: after position 1 (2000 ms), position 3 (2000 ms later)
  // and at the end; position 2 is even and never looks at the clock.
  Statuses.clear();
  StepMs = 1000;
  Now = 0;
  for (int i = 0; i < 5; ++i) Add("/nonexistent/f" + std::to_string(i) + ".txt");
  L.StartTextReader(false);  // the trailing run only: the first entry is read
  RunUntilIdle();
  std::vector<int32_t> currents;
  for (const auto& s : Statuses) currents.push_back(s.Current);
  EXPECT_EQ(currents, (std::vector<int32_t>{2, 4, 5}));
  EXPECT_EQ(Statuses.back().Count, 5);
  EXPECT_EQ(SeenFiles(flvReaderText).size(), 6u);
  for (const auto& r : L.TextInfos) EXPECT_TRUE(r.Read);
}

TEST_F(Readers, BackwardScanReadsOnlyTheTrailingRun) {
  Add("/nonexistent/a.txt");
  Add("/nonexistent/b.txt");
  L.StartTextReader(true);
  RunUntilIdle();
  EXPECT_EQ(DoneCount, 1);
  // The last entry is read: nothing starts, the done routine runs.
  L.StartTextReader(false);
  EXPECT_FALSE(L.ReaderRunning[flvReaderText]);
  EXPECT_EQ(DoneCount, 2);
  Add("/nonexistent/c.txt");
  Add("/nonexistent/d.txt");
  L.StartTextReader(false);
  RunUntilIdle();
  EXPECT_EQ(SeenFiles(flvReaderText), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST_F(Readers, StartWhileRunningRestartsFromTheFirstEntry) {
  Add("/nonexistent/a.txt");
  Add("/nonexistent/b.txt");
  Gate.Arm("a.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  Add("/nonexistent/c.txt");
  L.StartTextReader(false);
  EXPECT_TRUE(L.ReaderRestart[flvReaderText]);
  Gate.Release();
  RunUntilIdle();
  // The restart reads only what was added; its end starts once more, finds nothing and
  // clears the restart flag; the done event comes once.
  EXPECT_EQ(SeenFiles(flvReaderText), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_FALSE(L.ReaderRestart[flvReaderText]);
  EXPECT_EQ(DoneCount, 1);
  ASSERT_EQ(L.TextInfos.size(), 3u);
  for (const auto& r : L.TextInfos) EXPECT_TRUE(r.Read);
}

TEST_F(Readers, RemovingEntriesWhileReading) {
  // Every entry removed: the batch is dropped, the thread stops, the done routine reports.
  for (int i = 0; i < 6; ++i) Add("/nonexistent/x" + std::to_string(i) + ".txt");
  StepMs = 2000;
  Gate.Arm("x2.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  L.FileItems.clear();
  L.ReaderRestart[flvReaderText] = false;
  L.ReaderAbort[flvReaderText] = false;
  L.RefreshList();
  Gate.Release();
  RunUntilIdle();
  EXPECT_EQ(DoneCount, 1);
  EXPECT_TRUE(L.TextInfos.empty());
  // x2 and x3 were read after the removal; the hand-over after x3 stopped the thread.
  EXPECT_EQ(SeenFiles(flvReaderText).size(), 4u);

  // Some entries removed: the batch still lands, then the kind reads again from the first
  // entry and skips what is read.
  Seen.clear();
  DoneCount = 0;
  StepMs = 0;
  for (int i = 0; i < 4; ++i) Add("/nonexistent/y" + std::to_string(i) + ".txt");
  Gate.Arm("y1.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  L.FileItems.erase(L.FileItems.begin() + 3);
  L.ReaderAbort[flvReaderText] = true;
  L.RefreshList();
  Gate.Release();
  RunUntilIdle();
  EXPECT_FALSE(L.ReaderAbort[flvReaderText]);
  EXPECT_EQ(DoneCount, 1);
  for (const auto& it : L.FileItems) {
    ASSERT_GE(it.TextInfoIndex, 0);
    EXPECT_TRUE(L.TextInfos[size_t(it.TextInfoIndex)].Read) << it.FileName;
    EXPECT_EQ(L.TextInfos[size_t(it.TextInfoIndex)].SourceFileName, it.FileName);
  }
}

TEST_F(Readers, EmptiedAndRefilledListGetsNoStaleResults) {
  MakeDir();
  const std::string oldFile = WriteFile("old.txt", "one\ntwo\nthree\n");
  const std::string newFile = WriteFile("new.txt", "only\n");
  Add(oldFile);
  Add(oldFile);
  Gate.Arm("old.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  // Emptied and filled again before the reader's next hand-over.
  L.FileItems.clear();
  L.ReaderRestart[flvReaderText] = false;
  L.RefreshList();
  Add(newFile);
  L.StartTextReader(true);  // running: asks for a restart
  Gate.Release();
  RunUntilIdle();
  ASSERT_EQ(L.TextInfos.size(), 1u);
  EXPECT_EQ(L.TextInfos[0].SourceFileName, newFile);
  EXPECT_EQ(L.TextInfos[0].LineCount, 2);  // "only" and the empty last line; the old file has 4
}

TEST_F(Readers, SortWhileReadingLandsEveryResultInItsRecord) {
  MakeDir();
  for (int i = 1; i <= 6; ++i) Add(WriteFile("s" + std::to_string(i) + ".txt", std::string(size_t(i), '\n')));
  StepMs = 2000;
  Gate.Arm("s4.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  L.SortDescending(flvColName, 0);
  Gate.Release();
  RunUntilIdle();
  EXPECT_EQ(L.FileItems.front().Name, "s6.txt");
  for (const auto& it : L.FileItems) {
    const auto& r = L.TextInfos[size_t(it.TextInfoIndex)];
    EXPECT_TRUE(r.Read);
    EXPECT_EQ(r.SourceFileName, it.FileName);
    EXPECT_EQ(r.LineCount, std::stoi(it.Name.substr(1)) + 1) << it.Name;
  }
}

TEST_F(Readers, WithoutThreadsEverythingIsReadAtOnce) {
  MakeDir();
  L.DisableThreads();
  L.ReadOutTextInfo = true;
  Add(WriteFile("t.txt", "a b\nc\n"));
  L.StartTextReader(true);
  EXPECT_EQ(L.LiveReaderThreads(), 0);
  EXPECT_EQ(DoneCount, 0);  // the first seven kinds raise nothing without threads
  ASSERT_EQ(L.TextInfos.size(), 1u);
  EXPECT_TRUE(L.TextInfos[0].Read);
  EXPECT_EQ(L.TextInfos[0].WordCount, 3);
  ShowColumns({flvColName, flvColCheckSumMD5});
  L.StartCheckSumReader(true);
  EXPECT_EQ(DoneCount, 1);
  ASSERT_EQ(L.CheckSumInfos.size(), 1u);
  EXPECT_EQ(L.CheckSumInfos[0].CheckSums[0].size(), 32u);
}

TEST_F(Readers, DisableThreadsDuringARunReadsTheRestAtOnce) {
  MakeDir();
  L.ReadOutTextInfo = true;
  Add(WriteFile("a.txt", "x\n"));
  Gate.Arm("a.txt");
  L.StartTextReader(true);
  ASSERT_TRUE(WaitHeld());
  Add(WriteFile("b.txt", "y\ny\n"));
  L.StartTextReader(false);
  L.DisableThreads();
  Gate.Release();
  RunUntilIdle();
  ASSERT_EQ(L.TextInfos.size(), 2u);
  EXPECT_TRUE(L.TextInfos[1].Read);
  EXPECT_EQ(L.TextInfos[1].LineCount, 3);
  EXPECT_EQ(SeenFiles(flvReaderText).size(), 1u);  // b.txt was read on this thread, not by a reader
}

TEST_F(Readers, CheckSumsFollowTheShownColumnsAndTheSizeClasses) {
  Add("/nonexistent/huge", 1, 2000000000);
  Add("/nonexistent/mid", 1, 5000000);
  Add("/nonexistent/small", 1, 50000);
  Add("/nonexistent/b1500", 1, 1500000000);
  Add("/nonexistent/b600", 1, 600000000);
  Add("/nonexistent/edge", 1, 100000);
  Add("/nonexistent/below", 1, 99999);
  // No checksum column: nothing is computed.
  L.StartCheckSumReader(true);
  EXPECT_EQ(DoneCount, 1);
  EXPECT_TRUE(L.CheckSumInfos.empty());

  ShowColumns({flvColName, flvColCheckSumSHA1, flvColCheckSumMD5});
  L.StartCheckSumReader(true);
  RunUntilIdle();
  const auto seen = SeenFiles(flvReaderCheckSums);
  // Two jobs per file (SHA-1 first: display order); missing files keep empty slots.
  std::vector<std::string> firstOfEach;
  for (size_t i = 0; i < seen.size(); i += 2) firstOfEach.push_back(seen[i]);
  EXPECT_EQ(firstOfEach, (std::vector<std::string>{"small", "below", "edge", "mid", "b600", "huge", "b1500"}));
  ASSERT_EQ(L.CheckSumInfos.size(), 7u);
  for (const auto& r : L.CheckSumInfos)
    for (const auto& s : r.CheckSums) EXPECT_TRUE(s.empty());
  EXPECT_EQ(DoneCount, 2);
}

TEST_F(Readers, StatusSumsTheRunningKindsInTheirOrder) {
  L.Texts[flvStrAudioFiles] = "Audio";
  L.ReaderRunning[flvReaderCheckSums] = true;
  L.ReaderRunning[flvReaderAudio] = true;
  L.ReaderRunning[flvReaderText] = true;
  L.ReaderPosition[flvReaderAudio] = 4;
  L.ReaderTotal[flvReaderAudio] = 10;
  L.ReaderPosition[flvReaderCheckSums] = 1;
  L.ReaderTotal[flvReaderCheckSums] = 3;
  // The text reader has not handed anything over: 1 of 0.
  L.ReportReadingOutStatus();
  ASSERT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(Statuses[0].Current, 5 + 1 + 2);
  EXPECT_EQ(Statuses[0].Count, 13);
  ASSERT_EQ(Statuses[0].List.size(), 3u);
  EXPECT_EQ(Statuses[0].List[0].Caption, "Audio");
  EXPECT_EQ(Statuses[0].List[1].Caption, L.Texts[flvStrTextFiles]);
  EXPECT_EQ(Statuses[0].List[2].Caption, L.Texts[flvStrCheckSums]);
  EXPECT_EQ(Statuses[0].List[1].Current, 1);
  EXPECT_EQ(Statuses[0].List[1].Count, 0);
  // Nothing is reported while the counts add up to 0.
  L.ReaderRunning[flvReaderAudio] = L.ReaderRunning[flvReaderCheckSums] = false;
  L.ReportReadingOutStatus();
  EXPECT_EQ(Statuses.size(), 1u);
}

TEST_F(Readers, AutoSortAfterTheLastReaderOnlyForReadColumns) {
  struct {
    TFileListViewColumnType Column;
    bool Sorts;
  } cases[] = {{flvColCheckSumMD5, true}, {flvColAudioDuration, true}, {flvColName, false},
               {flvColSize, false},       {flvColVolumeName, false},   {flvColNone, false}};
  for (const auto& c : cases) {
    L.FileItems.clear();
    L.RefreshList();
    Add("/n/b.txt", 1, 2);
    Add("/n/a.txt", 1, 1);
    L.CheckSumInfos = {TFileListViewCheckSumInfo{}, TFileListViewCheckSumInfo{}};
    L.CheckSumInfos[0].CheckSums[0] = "BB";
    L.CheckSumInfos[1].CheckSums[0] = "AA";
    L.FileItems[0].CheckSumInfoIndex = 0;
    L.FileItems[1].CheckSumInfoIndex = 1;
    L.AutoSortColumn = c.Column;
    int sorts = 0;
    L.OnSortingDone = [&](TFileListViewCore*) { ++sorts; };
    L.ReaderRunning[flvReaderText] = true;
    L.ReaderThreadDone();  // a reader still runs: nothing
    EXPECT_EQ(sorts, 0);
    EXPECT_EQ(DoneCount, 0);
    L.ReaderRunning[flvReaderText] = false;
    L.ReaderThreadDone();
    EXPECT_EQ(sorts, c.Sorts ? 1 : 0) << FileListViewColumnTypeToStr(c.Column, 0);
    EXPECT_EQ(L.FileItems[0].Name, c.Column == flvColCheckSumMD5 ? "a.txt" : "b.txt");
    EXPECT_EQ(DoneCount, 1);
    DoneCount = 0;
  }
}

TEST_F(Readers, FailuresNeitherStopTheReaderNorEscapeIt) {
  MakeDir();
  const std::string a = WriteFile("a.txt", "1\n2\n");
  const std::string gone = WriteFile("gone.txt", "x");
  const std::string c = WriteFile("c.txt", "3\n");
  Add(a);
  Add(gone);
  Add(c);
  fs::remove(gone);  // vanished after it was listed
  ShowColumns({flvColName, flvColCheckSumMD5});
  L.StartCheckSumReader(true);
  RunUntilIdle();
  EXPECT_EQ(L.CheckSumInfos[size_t(L.FileItems[0].CheckSumInfoIndex)].CheckSums[0].size(), 32u);
  EXPECT_TRUE(L.CheckSumInfos[size_t(L.FileItems[1].CheckSumInfoIndex)].CheckSums[0].empty());
  EXPECT_EQ(L.CheckSumInfos[size_t(L.FileItems[2].CheckSumInfoIndex)].CheckSums[0].size(), 32u);

  // A reader object and a hash call that raise: empty values, the record counts as read.
  ThrowFor = "a.txt";
  L.CheckSumInfos.clear();
  for (auto& it : L.FileItems) it.CheckSumInfoIndex = flvInfoNone;
  L.StartCheckSumReader(true);
  L.StartTextReader(true);
  RunUntilIdle();
  EXPECT_TRUE(L.CheckSumInfos[size_t(L.FileItems[0].CheckSumInfoIndex)].CheckSums[0].empty());
  EXPECT_EQ(L.CheckSumInfos[size_t(L.FileItems[2].CheckSumInfoIndex)].CheckSums[0].size(), 32u);
  const auto& ta = L.TextInfos[size_t(L.FileItems[0].TextInfoIndex)];
  EXPECT_TRUE(ta.Read);
  EXPECT_EQ(ta.LineCount, 0);
  EXPECT_EQ(L.TextInfos[size_t(L.FileItems[2].TextInfoIndex)].LineCount, 2);
}

TEST_F(Readers, DestroyingTheListMidRunIsClean) {
  std::atomic<int> afterDestroy{0};
  std::atomic<bool> destroyed{false};
  for (int round = 0; round < 3; ++round) {
    auto list = std::make_unique<TFileListViewCore>();
    list->ReaderFileHook = [&](TFileListViewReaderKind, const std::string&) {
      if (destroyed) ++afterDestroy;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    list->ReaderTickCount = [] { return int64_t(0); };
    list->SetVisibleColumns({flvColName, flvColCheckSumCRC32B});
    for (int i = 0; i < 200; ++i) {
      TFileListViewItem it;
      it.FileName = "/nonexistent/" + std::to_string(i);
      list->FileItems.push_back(it);
    }
    list->StartTextReader(true);
    list->StartAttributeReader(true);
    list->StartCheckSumReader(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
    list->ProcessReaderCalls();
    list.reset();
    destroyed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(afterDestroy.load(), 0);
    destroyed = false;
  }
}

// ---------------------------------------------------------------------------
// Checksums judged by the system's tools
// ---------------------------------------------------------------------------

namespace {


std::string Upper(std::string S) {
  for (auto& c : S) c = char(std::toupper(uint8_t(c)));
  return S;
}

// "<digest>  <file>" lines of a coreutils tool over the files: file -> upper-case digest.
std::map<std::string, std::string> ToolDigests(const std::string& Tool, const std::string& Dir) {
  std::string out;
  std::map<std::string, std::string> m;
  if (RunCommand("cd '" + Dir + "' && " + Tool + " f* 2>/dev/null", &out) != 0) return m;
  std::istringstream in(out);
  std::string d, f;
  while (in >> d >> f) m[f] = Upper(d);
  return m;
}

}  // namespace

TEST_F(Readers, CheckSumColumnsEqualTheSystemTools) {
  REQUIRE_JUDGE("python3");
  const bool judgeBzip2 = JudgeAtHand("python3:crcmod");
  const std::string dir = MakeDir();
  std::mt19937 rng(7);
  for (size_t n : {0, 1, 55, 56, 64, 111, 112, 128, 1000, 70000, 150001}) {
    std::string data(n, '\0');
    for (auto& ch : data) ch = char(rng());
    const std::string name = "f" + std::to_string(n);
    Add(WriteFile(name, data), 1, int64_t(n));
  }
  ShowColumns({flvColName, flvColCheckSumMD5, flvColCheckSumCRC32, flvColCheckSumCRC32B, flvColCheckSumSHA1,
               flvColCheckSumSHA2_224, flvColCheckSumSHA2_256, flvColCheckSumSHA2_384, flvColCheckSumSHA2_512});
  StepMs = 700;  // hand-overs in between as well
  L.StartCheckSumReader(true);
  RunUntilIdle();
  auto slot = [&](const TFileListViewItem& It, int S) { return L.CheckSumInfos[size_t(It.CheckSumInfoIndex)].CheckSums[size_t(S)]; };
  const char* tools[] = {"md5sum", nullptr, nullptr, "sha1sum", "sha224sum", "sha256sum", "sha384sum", "sha512sum"};
  for (int s = 0; s < 8; ++s) {
    if (!tools[s]) continue;
    const auto judged = ToolDigests(tools[s], dir);
    ASSERT_EQ(judged.size(), L.FileItems.size()) << tools[s];
    for (const auto& it : L.FileItems) EXPECT_EQ(slot(it, s), judged.at(it.Name)) << tools[s] << " " << it.Name;
  }
  std::string out;
  const std::string script =
      "import os, sys, zlib\n"
      "try:\n    import crcmod\n    bz = crcmod.predefined.mkCrcFun('crc-32-bzip2')\n"
      "except Exception:\n    bz = None\n"
      "for f in sorted(os.listdir(sys.argv[1])):\n"
      "    d = open(os.path.join(sys.argv[1], f), 'rb').read()\n"
      "    print(f, '%08X' % zlib.crc32(d), ('%08X' % bz(d)) if bz else '-')\n";
  const std::string scriptFile = dir + ".py";
  std::ofstream(scriptFile) << script;
  const int rc = RunCommand(PythonJudge() + " '" + scriptFile + "' '" + dir + "'", &out);
  fs::remove(scriptFile);
  ASSERT_EQ(rc, 0) << "python3 failed";
  std::istringstream in(out);
  std::string f, pk, bz;
  int checked = 0;
  bool haveCrcmod = false;
  while (in >> f >> pk >> bz) {
    const auto it = std::find_if(L.FileItems.begin(), L.FileItems.end(), [&](const auto& I) { return I.Name == f; });
    ASSERT_NE(it, L.FileItems.end());
    EXPECT_EQ(slot(*it, 2), pk) << "CRC-32 " << f;
    if (bz != "-") {
      haveCrcmod = true;
      // The BZIP2 column holds the digest's bytes reversed.
      const std::string ours = slot(*it, 1);
      ASSERT_EQ(ours.size(), 8u);
      EXPECT_EQ(ours.substr(6, 2) + ours.substr(4, 2) + ours.substr(2, 2) + ours.substr(0, 2), bz) << f;
    }
    ++checked;
  }
  EXPECT_EQ(checked, int(L.FileItems.size()));
  EXPECT_EQ(haveCrcmod, judgeBzip2) << "the BZIP2 column was judged by python3-crcmod";
}

// ---------------------------------------------------------------------------
// Stopping the readers inside a large file
// ---------------------------------------------------------------------------

namespace {

// A text file of about Bytes bytes: lines of words. "" when it could not be written whole.
std::string WriteBigText(const std::string& Path, int64_t Bytes) {
  std::string block;
  for (int i = 0; block.size() < (1u << 20); ++i) block += "word " + std::to_string(i) + " and more words.\n";
  std::ofstream out(Path, std::ios::binary);
  for (int64_t n = 0; n < Bytes; n += int64_t(block.size())) out << block;
  return out.flush() ? Path : std::string();
}

// A sparse file of 5 GiB: Head, then zeros.
std::string WriteSparse(const std::string& Path, const std::string& Head) {
  std::ofstream(Path, std::ios::binary) << Head;
  fs::resize_file(Path, uint64_t(5) << 30);
  return Path;
}

// A web page of about Bytes bytes: Head, then Unit again and again. "" when it could not be
// written whole.
std::string WriteBigPage(const std::string& Path, int64_t Bytes, const std::string& Head, const std::string& Unit) {
  std::string block;
  while (block.size() < (1u << 20)) block += Unit;
  std::ofstream out(Path, std::ios::binary);
  out << Head;
  for (int64_t n = 0; n < Bytes; n += int64_t(block.size())) out << block;
  return out.flush() ? Path : std::string();
}

const char* const kParagraph = "<p class=\"a\">Some <b>words</b> of a page &amp; more.</p>\n";
const char* const kMeta = "<meta name=\"keywords\" content=\"some words of a page\">\n";

}  // namespace

// Every reader inside a large file lets go of it when the list stops its readers or goes
// away, wherever it is in the file: what it reads after the stop is a piece or two, not
// the rest of the file (before: the whole file, 17 to 124 s), and the CPU time it takes
// after the stop is half a second and what two pieces cost it before the stop, under the
// same load (before: the document reader went on parsing a web page's 64 MiB for 2 to 14
// CPU seconds; it now reads a page's head, here one that runs on). The reader is inside the
// file once the process has read Inside bytes since it began the file (the 100 ms goal is
// measured in bench/filelist_readers_bench.cpp); a stop that a busy machine let come only
// near the end of the reader's work is made again. A stopped reader leaves its record
// unread: no values of part of a file.
TEST_F(Readers, StopOrDestructionEndsAReaderInsideALargeFile) {
  if (ProcessBytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  MakeDir();
  const int64_t textSize = int64_t(160) << 20;
  const int64_t mib = int64_t(1) << 20;
  struct TCase {
    const char* what;
    std::function<std::string()> make;  // writes the file (one at a time: a small temporary folder holds it)
    int32_t category;
    TFileListViewColumnType column;
    TFileListViewReaderKind kind;
    int64_t inside, notPast;  // bytes read since the file began: at least, and at the most
  };
  const std::vector<TCase> cases = {
      // The text is read twice (its encoding, then its words).
      {"text reader, a text file of 160 MiB", [&] { return WriteBigText((Dir / "big.txt").string(), textSize); }, 1,
       flvColTextWordCount, flvReaderText, 16 * mib, 2 * textSize - 64 * mib},
      {"audio reader, a FLAC stream header and 5 GiB of zeros",
       [&] { return WriteSparse((Dir / "big.flac").string(), "fLaC"); }, 3, flvColAudioDuration, flvReaderAudio,
       16 * mib, 5 * 1024 * mib - 64 * mib},
      // A PDF without structure is searched through for its pages up to 64 MiB (a larger
      // one is not read whole): here one of 63 MiB of near matches.
      {"document reader, a PDF header and 63 MiB of names",
       [&] { return WriteBigPage((Dir / "big.pdf").string(), 62 * mib, "%PDF-1.4\n", "/Pages"); }, 5,
       flvColDocumentPageCount, flvReaderDocument, 16 * mib, 48 * mib},
      // The reader reads the head in pieces, here up to the 64 MiB it reads of a page.
      {"document reader, a web page whose head runs on for 80 MiB",
       [&] { return WriteBigPage((Dir / "big.html").string(), 80 * mib, "<html><head><title>T</title>\n", kMeta); },
       5, flvColDocumentPageCount, flvReaderDocument, 16 * mib, 60 * mib},
      {"checksum reader, 5 GiB of zeros", [&] { return WriteSparse((Dir / "big.bin").string(), ""); }, 0,
       flvColCheckSumSHA2_512, flvReaderCheckSums, 16 * mib, 5 * 1024 * mib - 64 * mib},
  };
  for (const auto& c : cases) {
    const std::string file = c.make();
    ASSERT_FALSE(file.empty()) << "could not write the file of the " << c.what << " in " << Dir;
    for (int route = 0; route < 2; ++route) {
      SCOPED_TRACE(std::string(c.what) + (route == 0 ? ", StopReaders" : ", destruction"));
      // A stop that came only near the end of the reader's work (the reader ran on while
      // this thread waited for a processor) is made again.
      for (int attempt = 0;; ++attempt) {
        auto list = std::make_unique<TFileListViewCore>();
        std::atomic<int64_t> atStart{-1};
        std::atomic<double> cpuAtStart{0};
        list->ReaderFileHook = [&](TFileListViewReaderKind, const std::string& F) {
          if (F != file) return;
          cpuAtStart = CpuSeconds(TCpuClock::Process);
          atStart = ProcessBytesRead();
        };
        list->SetVisibleColumns({flvColName, c.column});
        TFileListViewItem it;
        it.FileName = file;
        it.Category = c.category;
        it.Size = int64_t(fs::file_size(file));
        it.AudioInfoIndex = c.category == 3 ? flvInfoPending : flvInfoNone;
        it.DocumentInfoIndex = c.category == 5 ? flvInfoPending : flvInfoNone;
        list->FileItems.push_back(it);
        list->RefreshList();
        list->StartReader(c.kind, true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
        while (list->LiveReaderThreads() > 0 && (atStart < 0 || ProcessBytesRead() - atStart < c.inside) &&
               std::chrono::steady_clock::now() < until)
          list->WaitAndProcessReaderCalls(1);
        ASSERT_GE(atStart.load(), 0) << "the reader never reached the large file";
        const int64_t atStop = ProcessBytesRead();
        const double cpuAtStop = CpuSeconds(TCpuClock::Process);
        if ((list->LiveReaderThreads() == 0 || atStop - atStart >= c.notPast) && attempt < 5) continue;
        ASSERT_GT(list->LiveReaderThreads(), 0) << "the reader was done before the stop";
        ASSERT_LT(atStop - atStart, c.notPast) << "the reader was near the end of its work before the stop";
        if (route == 0) {
          list->StopReaders();
          EXPECT_EQ(list->LiveReaderThreads(), 0);
          EXPECT_TRUE(list->NoReaderRunning());
          const auto& e = list->FileItems[0];
          switch (c.kind) {
            case flvReaderText: EXPECT_FALSE(list->TextInfos[size_t(e.TextInfoIndex)].Read); break;
            case flvReaderAudio: EXPECT_FALSE(list->AudioInfos[size_t(e.AudioInfoIndex)].Read); break;
            case flvReaderDocument: EXPECT_FALSE(list->DocumentInfos[size_t(e.DocumentInfoIndex)].Read); break;
            default: EXPECT_EQ(list->CheckSumInfos[size_t(e.CheckSumInfoIndex)].CheckSums[7], ""); break;
          }
        } else {
          list.reset();
        }
        const int64_t after = ProcessBytesRead() - atStop;
        EXPECT_LE(after, 16 * mib) << "read after the stop: " << after << " bytes";
        // What a piece of the file cost the reader up to the stop, under the load of the moment.
        const double cpuBefore = cpuAtStop - cpuAtStart, cpuAfter = CpuSeconds(TCpuClock::Process) - cpuAtStop;
        const double piece = cpuBefore * double(ReadStopPiece) / double(std::max<int64_t>(atStop - atStart, 1));
        EXPECT_LE(cpuAfter, 0.5 + 2 * piece)
            << "CPU seconds after the stop: " << cpuAfter << ", up to it: " << cpuBefore << " for " << atStop - atStart
            << " bytes";
        break;
      }
    }
    fs::remove(file);
  }
}

// The document reader inside a web page lets go of it within a piece wherever it is, however
// long it has worked: it is stopped a quarter, half and three quarters into the CPU time a
// whole read of the page takes, and takes no more than 0.1 s of CPU after the stop (and a
// quarter of what the whole read had still to do, measured under the same load), nor
// reads more than 1 MiB (before: 41 ms at 0.5 s, 141 to 236 ms at 3 s, 411 ms at 16 s, as
// the tree it had built was taken down). The pages: one whose head has no title and whose
// 64 MiB of paragraphs (in a file of 2 GiB) are searched for one, and one whose head runs
// on for 80 MiB; both are read as far as a page is read.
TEST_F(Readers, WebPageReaderStopsSoonWhereverItIs) {
  if (ProcessBytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  MakeDir();
  const int64_t mib = int64_t(1) << 20;
  struct TPage {
    const char* what;
    std::string file;
  };
  const TPage pages[] = {
      {"no title in 64 MiB of paragraphs, 2 GiB in all",
       WriteBigPage((Dir / "untitled.html").string(), 64 * mib, "<html><head></head><body>\n", kParagraph)},
      {"a head of 80 MiB", WriteBigPage((Dir / "head.html").string(), 80 * mib, "<html><head><title>T</title>\n", kMeta)},
  };
  for (const TPage& page : pages) ASSERT_FALSE(page.file.empty()) << "could not write the page in " << Dir;
  fs::resize_file(pages[0].file, uint64_t(2) << 30);
  // One read of the page, started in a list; the CPU seconds of the process since the reader
  // began the file, and the bytes read since, are measured at Stop (or at the end when Stop
  // never says so); the reader is then stopped. False when it was done before the stop.
  struct TRun {
    double cpu = 0, cpuAfter = 0;
    int64_t read = 0, readAfter = 0;
    bool stopped = false, recordRead = false;
  };
  const auto Run = [&](const std::string& File, const std::function<bool(double Cpu)>& Stop) {
    TRun r;
    auto list = std::make_unique<TFileListViewCore>();
    std::atomic<int64_t> atStart{-1};
    std::atomic<double> cpuAtStart{0};
    list->ReaderFileHook = [&](TFileListViewReaderKind, const std::string&) {
      cpuAtStart = CpuSeconds(TCpuClock::Process);
      atStart = ProcessBytesRead();
    };
    list->SetVisibleColumns({flvColName, flvColDocumentPageCount});
    TFileListViewItem it;
    it.FileName = File;
    it.Category = 7;
    it.Size = int64_t(fs::file_size(File));
    it.DocumentInfoIndex = flvInfoPending;
    list->FileItems.push_back(it);
    list->RefreshList();
    list->StartReader(flvReaderDocument, true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while (list->LiveReaderThreads() > 0 && std::chrono::steady_clock::now() < until &&
           (atStart < 0 || !Stop(CpuSeconds(TCpuClock::Process) - cpuAtStart)))
      list->WaitAndProcessReaderCalls(1);
    r.cpu = CpuSeconds(TCpuClock::Process) - cpuAtStart;
    r.read = ProcessBytesRead() - atStart;
    r.stopped = list->LiveReaderThreads() > 0;
    list->StopReaders();
    r.cpuAfter = CpuSeconds(TCpuClock::Process) - cpuAtStart - r.cpu;
    r.readAfter = ProcessBytesRead() - atStart - r.read;
    list->ProcessReaderCalls();
    r.recordRead = list->DocumentInfos[size_t(list->FileItems[0].DocumentInfoIndex)].Read;
    return r;
  };
  for (const TPage& page : pages) {
    SCOPED_TRACE(page.what);
    // The whole read is made twice and the cheaper counts: the first may pay for bringing
    // the page into the cache, which the reads stopped later no longer do.
    double wholeCpu = 0;
    for (int n = 0; n < 2; ++n) {
      const TRun whole = Run(page.file, [](double) { return false; });
      ASSERT_FALSE(whole.stopped) << "the whole read did not end";
      EXPECT_TRUE(whole.recordRead);
      EXPECT_LE(whole.read, 65 * mib);
      wholeCpu = n == 0 ? whole.cpu : std::min(wholeCpu, whole.cpu);
    }
    for (const double part : {0.25, 0.5, 0.75}) {
      SCOPED_TRACE("stopped at " + std::to_string(part) + " of " + std::to_string(wholeCpu) + " s");
      TRun r;
      // A read that ended before the stop (the machine's load shifts the CPU times) is made
      // again, stopped at that part of what the finished read cost.
      for (int attempt = 0; attempt < 5 && !r.stopped; ++attempt) {
        const double stopAt = part * wholeCpu;
        r = Run(page.file, [&](double cpu) { return cpu >= stopAt; });
        if (!r.stopped) wholeCpu = std::min(wholeCpu, r.cpu);
      }
      ASSERT_TRUE(r.stopped) << "the reader was done before every stop";
      std::cout << "[ figures  ] stopped at " << r.cpu << " s of CPU, " << r.cpuAfter << " s after it; the whole read "
                << wholeCpu << " s" << std::endl;
      EXPECT_FALSE(r.recordRead) << "a stopped read gave values";
      EXPECT_LE(r.cpuAfter, CancelAllowance(wholeCpu, r.cpu)) << "CPU seconds after the stop";
      EXPECT_LE(r.readAfter, mib) << "bytes read after the stop";
    }
  }
}

// A text reader that has seen enough of a file to call it binary stops reading it: a
// sparse file of 5 GiB (zero bytes at every position) is called binary after a few
// blocks, not after reading all of it.
TEST_F(Readers, TextReaderStopsReadingABinaryFileWhenItIsSure) {
  if (ProcessBytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  MakeDir();
  const std::string big = (Dir / "sparse.txt").string();
  std::ofstream(big, std::ios::binary).flush();
  fs::resize_file(big, uint64_t(5) << 30);
  std::string head(4096, 'a');
  head[100] = char(1);  // a control byte early on, zeros behind
  const std::string early = WriteFile("control.txt", head);
  const std::string text = WriteFile("plain.txt", "plain words here\n");
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "threads" : "no threads");
    TFileListViewCore list;
    list.UseThreads = threads;
    list.ReadOutTextInfo = true;
    list.SetVisibleColumns({flvColName, flvColTextEncoding, flvColTextWordCount});
    const int64_t before = ProcessBytesRead();
    for (const std::string& f : {big, early, text}) list.AddFile(f, false);
    list.FinishAddingAndRefresh();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while ((!list.NoReaderRunning() || list.LiveReaderThreads() > 0) && std::chrono::steady_clock::now() < until)
      list.WaitAndProcessReaderCalls(20);
    list.ProcessReaderCalls();
    ASSERT_TRUE(list.NoReaderRunning());
    const int64_t read = ProcessBytesRead() - before;
    EXPECT_EQ(list.CellText(0, 1), "BINARY");
    EXPECT_EQ(list.CellText(1, 1), "BINARY");
    EXPECT_EQ(list.CellText(2, 1), "US-ASCII");
    EXPECT_EQ(list.CellText(2, 2), "3");
    EXPECT_LE(read, int64_t(64) << 20) << "bytes read for three files, one of 5 GiB: " << read;
  }
}

// A link file holds its address in its first lines: the attribute reader reads the head of
// a large file with a link file's extension, not the whole file into memory.
TEST_F(Readers, AttributeReaderReadsTheHeadOfALargeLinkFile) {
  if (ProcessBytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  MakeDir();
  const std::string link = (Dir / "big.desktop").string();
  std::ofstream(link, std::ios::binary) << "[Desktop Entry]\nType=Link\nURL=https://example.org/x\n";
  fs::resize_file(link, uint64_t(256) << 20);
  TFileListViewCore list;
  list.UseThreads = false;
  list.ReadOutAttributes = true;
  list.SetVisibleColumns({flvColName, flvColAttributeLink});
  const int64_t before = ProcessBytesRead();
  ASSERT_EQ(list.AddFile(link, true), 0);
  const int64_t read = ProcessBytesRead() - before;
  EXPECT_EQ(list.CellText(0, 1), "https://example.org/x");
  EXPECT_LE(read, int64_t(1) << 20) << "bytes read for a link file of 256 MiB: " << read;
}

namespace {

// A field of what pdfinfo says of a PDF ("Pages", "Title"); "" where pdfinfo cannot read it.
std::string PdfinfoField(const std::string& FileName, const std::string& Key) {
  std::string out;
  if (RunCommand("pdfinfo '" + FileName + "' 2>/dev/null", &out) != 0) return "";
  const size_t p = out.find("\n" + Key + ":");
  if (p == std::string::npos && out.rfind(Key + ":", 0) != 0) return "";
  const size_t from = out.find_first_not_of(' ', (p == std::string::npos ? 0 : p + 1) + Key.size() + 1);
  return out.substr(from, out.find('\n', from) - from);
}

}  // namespace

// A document whose reader fails shows the error status where a page count of 0 would stand:
// LibreOffice's PDF with object streams, padded with 2 MiB of NULs (its structure lies
// beyond what the reader looks back for, and pdfinfo cannot count it either), a PDF that is
// only a header, and a file with a document's extension that is gone. The same PDF unpadded
// shows pdfinfo's count, its title and author, and a file that is no document shows what it
// always showed.
TEST_F(Readers, DocumentsWhosePagesCannotBeCountedShowTheErrorStatus) {
  REQUIRE_JUDGE("pdfinfo");
  MakeDir();
  L.DisableThreads();
  L.ReadOutDocumentInfo = true;
  std::string pdf;
  {
    std::ifstream in(LEXAVO_FIXTURES "/fileinfo/documents/libreoffice_objstm.pdf", std::ios::binary);
    pdf.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(pdf.empty());
  const std::string good = WriteFile("good.pdf", pdf);
  const std::string padded = WriteFile("padded.pdf", pdf + std::string(size_t(2) << 20, '\0'));
  const std::string header = WriteFile("header.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\n");
  const std::string gone = (Dir / "gone.pdf").string();
  const std::string text = WriteFile("notes.txt", "no document\n");
  const std::string pages = PdfinfoField(good, "Pages");
  ASSERT_FALSE(pages.empty()) << "pdfinfo reads the unpadded PDF";
  EXPECT_EQ(PdfinfoField(padded, "Pages"), "") << "pdfinfo cannot count the padded PDF either";
  for (const std::string& f : {good, padded, header, gone, text}) Add(f, 5);
  ShowColumns({flvColName, flvColDocumentPageCount, flvColDocumentTitle, flvColDocumentAuthor});
  L.StartDocumentReader(true);
  auto cells = [&](int32_t Row) {
    return TStrArray{L.CellText(Row, 1), L.CellText(Row, 2), L.CellText(Row, 3)};
  };
  const std::string failedText = "Error - Loading Failed";
  const TStrArray goodCells = cells(0);
  EXPECT_EQ(goodCells[0], pages);
  EXPECT_EQ(goodCells[1], PdfinfoField(good, "Title"));
  EXPECT_EQ(goodCells[2], PdfinfoField(good, "Author"));
  EXPECT_FALSE(goodCells[1].empty());
  EXPECT_EQ(cells(1), (TStrArray{failedText, failedText, failedText}));
  EXPECT_EQ(cells(2), (TStrArray{failedText, failedText, failedText}));
  EXPECT_EQ(cells(3), (TStrArray{"Error - File not found", "Error - File not found", "Error - File not found"}));
  EXPECT_EQ(cells(4), (TStrArray{"0", "", ""}));
}
