// Memory that runs out at any allocation of a list command: the allocation the command makes
// N-th fails, for every N from the first to the first at which the command no longer
// reaches that many. Whatever N is, the command raises nothing, closes every folder and file
// it opened, its report counts what the list took from it and says that it ran out of memory
// when it did not add everything, and the list is free afterwards: a second command adds
// what it names.
//
// This program's operator new fails one allocation of the thread that armed it, once armed
// (TFailNthAllocation); unarmed, it is malloc, so that the other tests of the program (and
// the other threads meanwhile) allocate as ever.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "ZelArrayObjects.h"

namespace {

// Allocations of the armed thread left until the one that fails (0: not armed), and whether
// the failure came.
thread_local int64_t AllocationsBeforeFailure = 0;
thread_local bool AllocationFailed = false;

// Arms the failure of the N-th allocation of this thread from now on, while it lives.
class TFailNthAllocation {
 public:
  explicit TFailNthAllocation(int64_t N) {
    AllocationFailed = false;
    AllocationsBeforeFailure = N;
  }
  ~TFailNthAllocation() { AllocationsBeforeFailure = 0; }
  TFailNthAllocation(const TFailNthAllocation&) = delete;
  TFailNthAllocation& operator=(const TFailNthAllocation&) = delete;
  // The failure came: the command made N allocations or more.
  static bool Failed() { return AllocationFailed; }
};

}  // namespace

void* operator new(std::size_t Size) {
  if (AllocationsBeforeFailure > 0 && --AllocationsBeforeFailure == 0) {
    AllocationFailed = true;
    throw std::bad_alloc();
  }
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return ::operator new(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
// The libraries' allocations that return null instead of raising are this program's too, so
// that every block comes from malloc and goes back to free.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return ::operator new(Size, Tag); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }

namespace {

namespace fs = std::filesystem;

// The files and folders this process holds open.
int OpenFiles() {
  int N = 0;
  for (const auto& E : fs::directory_iterator("/proc/self/fd")) N += E.path().empty() ? 0 : 1;
  return N;
}

// A list as a program without a window has it; the commands refused while it is busy are
// counted.
struct TCountedList : TFileListViewCore {
  int Refused = 0;
  TCountedList() {
    ShowFileSearchProgressDialog = false;
    UseThreads = false;
  }

 protected:
  void ListBusy() override { ++Refused; }
};

// The folders and lists of the commands: "first" with three files for the command that
// fails, as a folder and as a list naming them; for the commands after it a folder "second"
// with two files and a list naming two more; the first files as a playlist; a folder "found"
// with a file and a list file of the list's own, which names a link to a file elsewhere
// (without duplicates an entry that is a link is known by its real path too: the import
// notes it after the entry is counted); and a folder "batch" with one file for the batch
// command line, which names two of the first files beside it.
struct TCommandFiles {
  TFileListTempFolder T;
  TStrArray First, Second;
  std::string FirstList, SecondList, Playlist;
  TCommandFiles() {
    for (const char* N : {"first/a.txt", "first/b.txt", "first/c.txt"}) First.push_back(T.Write(N, "x"));
    for (const char* N : {"second/d.txt", "second/e.txt"}) Second.push_back(T.Write(N, "x"));
    FirstList = T.Write("first.txt", First[0] + "\n" + First[1] + "\n" + First[2] + "\n");
    SecondList = T.Write("second.txt", T.Write("listed/f.txt", "x") + "\n" + T.Write("listed/g.txt", "x") + "\n");
    std::string M3u = "#EXTM3U\n";
    for (const std::string& N : First) M3u += "#EXTINF:61,Band - Song\n" + N + "\n";
    Playlist = T.Write("first.m3u", M3u);
    T.Write("found/x.txt", "x");
    fs::create_directories(T.Path("elsewhere"));
    fs::create_symlink(T.Write("target.txt", "x"), T.Path("elsewhere/link.txt"));
    T.Write("found/names.filelist", T.Path("elsewhere/link.txt") + "\n");
    T.Write("batch/h.txt", "x");
  }
};

struct TCommandCase {
  const char* Name;
  // Sets the list up for the command (none: as it is).
  std::function<void(TCountedList& L)> Prepare;
  // What the command should add when nothing fails.
  int64_t Entries;
  // The command, its arguments made beforehand (they are no allocation of the command's).
  std::function<void(TCountedList& L)> Run;
  // The command's report: entries added and out of memory.
  std::function<std::pair<int64_t, bool>(const TCountedList& L)> Report;
};

// The failures the running test met so far.
int FailureParts() {
  const ::testing::TestResult* R = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int Failed = 0;
  for (int i = 0; i < R->total_part_count(); ++i) Failed += R->GetTestPartResult(i).failed() ? 1 : 0;
  return Failed;
}

std::pair<int64_t, bool> SearchReport(const TCountedList& L) {
  return {L.LastFolderSearchReport.EntriesAdded, L.LastFolderSearchReport.OutOfMemory};
}
std::pair<int64_t, bool> ImportReport(const TCountedList& L) {
  return {L.LastImportReport.EntriesAdded, L.LastImportReport.OutOfMemory};
}

}  // namespace

// Add Folder, an import, Add Files, AddFile and the batch command line, each with its N-th
// allocation failing: memory that runs out at the start of a command (its memory bound reads
// what the system has) had left the list searching or importing for good, refusing every
// later command; AddFile (one file, or the files and folders of the batch command line) let
// it out to the caller.
TEST(FileListAllocationFailure, EveryFailingAllocationOfACommandLeavesTheListFree) {
  const TCommandFiles F;
  const std::string FirstFolder = F.T.Path("first"), SecondFolder = F.T.Path("second");
  const TStrArray FirstLists{F.FirstList}, SecondLists{F.SecondList};
  const std::string Found = F.T.Path("found");
  const std::string FoundList = F.T.Path("found/names.filelist");
  const TStrArray Playlists{F.Playlist};
  const TStrArray BatchFiles{F.First[0], F.First[1]}, BatchFolders{F.T.Path("batch")};
  const TKeyValueArrayObj NoKeys;
  const auto WithoutDuplicates = [](TCountedList& L) { L.AllowDublicates = false; };
  // Entries a playlist enters directly have no ID, and the entries after them have theirs.
  const auto WithIDs = [](TCountedList& L) { L.AutoItemIDs = true; };
  const auto WithTextInfo = [](TCountedList& L) { L.SetReadOutTextInfo(true); };
  const TCommandCase Cases[] = {
      {"Add Folder", nullptr, 3, [&](TCountedList& L) { L.AddFolder(FirstFolder, true, true); }, SearchReport},
      {"import", nullptr, 3, [&](TCountedList& L) { L.ImportFileNames(FirstLists, false, true); }, ImportReport},
      {"Add Files", nullptr, 3, [&](TCountedList& L) { L.AddFileNames(F.First, true); }, SearchReport},
      {"Add Folder of a list file naming a link", WithoutDuplicates, 3,
       [&](TCountedList& L) { L.AddFolder(Found, true, true); }, SearchReport},
      {"playlist entered directly", WithIDs, 3, [&](TCountedList& L) { L.ImportFileNames(Playlists, true, true); },
       ImportReport},
      // One file makes its text information at once (many allocations of its own).
      {"AddFile", WithTextInfo, 1, [&](TCountedList& L) { L.AddFile(F.First[0], true); }, SearchReport},
      {"AddFile of a folder", nullptr, 3, [&](TCountedList& L) { L.AddFile(FirstFolder, true); }, SearchReport},
      // The file the list names, then the list itself.
      {"AddFile of a list file", nullptr, 2, [&](TCountedList& L) { L.AddFile(FoundList, true); }, SearchReport},
      {"batch command line", nullptr, 3,
       [&](TCountedList& L) { L.AddBatchFilesAndFolders(BatchFiles, BatchFolders, NoKeys); }, SearchReport},
  };
  for (const TCommandCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int PartsBefore = FailureParts();
    int64_t N = 1;
    for (;; ++N) {
      SCOPED_TRACE("allocation " + std::to_string(N));
      ASSERT_LT(N, 20000) << "the command never got through";
      TCountedList L;
      if (C.Prepare) C.Prepare(L);
      const bool IDs = L.AutoItemIDs;
      bool Raised = false, Failed = false;
      const int FilesBefore = OpenFiles();
      {
        const TFailNthAllocation Fail(N);
        try {
          C.Run(L);
        } catch (...) {
          Raised = true;
        }
        Failed = TFailNthAllocation::Failed();
      }
      EXPECT_FALSE(Raised) << "the command raised";
      EXPECT_EQ(OpenFiles(), FilesBefore) << "the command left a folder or file open";
      EXPECT_FALSE(L.Busy()) << "the list still refuses commands";
      const auto [Added, OutOfMemory] = C.Report(L);
      EXPECT_EQ(Added, L.ItemCount()) << "the report counts what the list did not take";
      if (L.ItemCount() < C.Entries) {
        EXPECT_TRUE(OutOfMemory) << "a partial command says nothing";
      }
      EXPECT_EQ(L.RowCount(), L.ItemCount()) << "the rows do not show the entries";
      // The second command adds what it names, and the list refused nothing.
      const int32_t Before = L.ItemCount();
      L.AddFolder(SecondFolder, true, true);
      EXPECT_EQ(L.ItemCount(), Before + 2) << "Add Folder afterwards";
      EXPECT_TRUE(L.ImportFileNames(SecondLists, false, true));
      EXPECT_EQ(L.ItemCount(), Before + 4) << "an import afterwards";
      EXPECT_EQ(L.Refused, 0);
      EXPECT_EQ(L.AutoItemIDs, IDs) << "the command did not give the list's own setting back";
      for (int32_t i = Before; i < L.ItemCount(); ++i) EXPECT_EQ(L.FileItems[size_t(i)].ID > 0, IDs) << i;
      if (!Failed) {
        EXPECT_EQ(L.ItemCount() - 4, C.Entries);
        break;
      }
      // The first N that fails is enough to tell.
      if (FailureParts() > PartsBefore) break;
    }
    EXPECT_GT(N, 10) << "the command made too few allocations to be tested";
  }
}
