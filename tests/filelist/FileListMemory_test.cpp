// An import under a limit of the address space: it keeps what the address space holds with
// the sort that follows; where memory runs out in the import or after it (the sort, the
// reading thread that cannot be made), the list keeps its entries whole and the import says
// it ran out of memory, never raising; and the list paints without asking the system for a
// thread it may refuse then.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMessageLogContext>
#include <QScrollBar>

#include "CpuBudget.h"
#include "CpuTime.h"
#include "FileListTestFolder.h"
#include "FileListView.h"
#include "FileListViewCore.h"
#include "Patience.h"
#include "RefuseNewThreads.h"
#include "Sanitizers.h"
#include "SelfExe.h"

namespace {

// Lets the address space grow by Room bytes from what the process holds now.
void LimitAddressSpace(int64_t Room) {
  const rlim_t Limit = rlim_t(ProcStatusKB("VmSize")) * 1024 + rlim_t(Room);
  const rlimit As{Limit, Limit};
  if (::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
}

// While it lives, the process may take no more address space than Room bytes beyond what
// it holds now (none by default); its own limit is given back afterwards.
class TNoMoreMemory {
 public:
  explicit TNoMoreMemory(int64_t Room = 0) {
    ::getrlimit(RLIMIT_AS, &FAs);
    const rlimit As{rlim_t(ProcStatusKB("VmSize")) * 1024 + rlim_t(Room), FAs.rlim_max};
    if (::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
  }
  ~TNoMoreMemory() { ::setrlimit(RLIMIT_AS, &FAs); }
  TNoMoreMemory(const TNoMoreMemory&) = delete;
  TNoMoreMemory& operator=(const TNoMoreMemory&) = delete;

 private:
  rlimit FAs{};
};

// Files of names as long as a list's names usually are (a folder, "file name " and a
// number), Files of them as hard links to one file, and lists naming them in a mixed order.
struct TNamedFiles {
  TFileListTempFolder T;
  std::vector<std::string> Names;
  explicit TNamedFiles(int Files) {
    const std::string Target = T.Write("target", "x");
    std::filesystem::create_directories(T.Path("some folder of the lists"));
    for (int i = 0; i < Files; ++i) {
      Names.push_back(T.Path("some folder of the lists/file name " + std::to_string(i) + ".txt"));
      if (::link(Target.c_str(), Names.back().c_str()) != 0) Names.pop_back();
    }
  }
  // A list of Count names, the files taken in a mixed order, each as often as the others,
  // in the form of a list file its extension names: a table (csv), a web page (html), a
  // playlist (m3u), or else plain.
  std::string List(const std::string& Name, int64_t Count) const {
    const std::string Path = T.Path(Name);
    const std::string Ext = Name.substr(Name.rfind('.') + 1);
    std::ofstream Out(Path, std::ios::binary);
    if (Ext == "m3u") Out << "#EXTM3U\n";
    if (Ext == "html") Out << "<html><body>\n";
    for (int64_t k = 0; k < Count; ++k) {
      const std::string& N = Names[size_t(k * 7919 % int64_t(Names.size()))];
      if (Ext == "csv") Out << "\"" << N << "\";" << k << "\n";
      else if (Ext == "html") Out << "<p>" << N << "</p>\n";
      else Out << N << "\n";
    }
    if (Ext == "html") Out << "</body></html>\n";
    return Path;
  }
};

// The number of a file's name ("file name 12.txt" gives 12).
int64_t NumberOf(const std::string& Name) {
  const size_t At = Name.rfind(' ');
  return At == std::string::npos ? -1 : std::atoll(Name.c_str() + At + 1);
}

constexpr const char* kChildReport = "LEXAVO-FLV-MEMORY-REPORT\n";

// What a child reports: "key value" lines after its mark (other lines are left aside).
std::map<std::string, int64_t> ValuesOf(const std::string& Output) {
  std::map<std::string, int64_t> V;
  const size_t At = Output.find(kChildReport);
  std::istringstream In(At == std::string::npos ? std::string() : Output.substr(At));
  for (std::string Line; std::getline(In, Line);) {
    std::istringstream L(Line);
    std::string Key;
    if (int64_t X = 0; L >> Key >> X) V[Key] = X;
  }
  return V;
}

// The memory tests' children. Each is a fresh run of this test program that runs the test
// alone, where InFreshChild runs the work of the case that LEXAVO_FLV_MEMORY_CHILD names
// (the test's name and the case) and ends the process, under a budget of CPU seconds. Work
// writes "key value" lines, and an exception that leaves it is reported as "raised <what>"
// with exit 4. A fresh process, not a fork of this one: a fork's allocator holds what the
// tests before it freed (glibc keeps tens of megabytes once a large block freed raised its
// thresholds), which the child's entries take without growing the address space, and it
// may give such memory back amid the command: the room the child's limit leaves beyond
// what the process held was not the room the command had. Add Folder under a limit 16 MiB
// beyond it kept 5,600 entries after some orders of the tests and 32,221 after others,
// where the address space did not grow at all.
std::string ChildCase(const std::string& Case) {
  const ::testing::TestInfo* T = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(T->test_suite_name()) + "." + T->name() + "/" + Case;
}

bool InMemoryChild() { return std::getenv("LEXAVO_FLV_MEMORY_CHILD") != nullptr; }

// In the child of another case of the test: the case is left to its own child.
bool InOtherChild(const std::string& Case) {
  return InMemoryChild() && std::getenv("LEXAVO_FLV_MEMORY_CHILD") != ChildCase(Case);
}

TChildRun InFreshChild(const std::string& Case, int CpuSeconds, const std::function<std::string()>& Work) {
  if (const char* C = std::getenv("LEXAVO_FLV_MEMORY_CHILD"); C != nullptr && C == ChildCase(Case)) {
    // What the child frees goes back to the system at once, also after a large block was
    // freed, so that the address space it holds is what it uses.
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
    std::string Text;
    int Code = 0;
    try {
      Text = Work();
    } catch (const std::exception& E) {
      Text = std::string("raised ") + E.what();
      Code = 4;
    }
    Text = std::string("\n") + kChildReport + Text;
    std::fflush(stdout);
    if (::write(STDOUT_FILENO, Text.data(), Text.size()) != ssize_t(Text.size())) ::_exit(2);
    ::_exit(Code);
  }
  const ::testing::TestInfo* T = ::testing::UnitTest::GetInstance()->current_test_info();
  return RunWithCpuBudget("env LEXAVO_FLV_MEMORY_CHILD='" + ChildCase(Case) + "' QT_QPA_PLATFORM=offscreen '" +
                              SelfExe() + "' --gtest_filter='" + T->test_suite_name() + "." + T->name() + "'",
                          CpuSeconds);
}

// The entries' numbers in list order are those of the names in the list's order, or sorted.
bool InListOrder(const TFileListViewCore& L, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < L.FileItems.size(); ++i)
    if (L.FileItems[i].FileName != Names[i * 7919 % Names.size()]) return false;
  return true;
}
bool Sorted(const TFileListViewCore& L) {
  for (size_t i = 1; i < L.FileItems.size(); ++i)
    if (NumberOf(L.FileItems[i - 1].Name) > NumberOf(L.FileItems[i].Name)) return false;
  return true;
}

}  // namespace

// A child of the memory tests holds none of the memory this process freed before it: 64 MiB
// of small blocks freed between blocks still in use, which the heap keeps free inside the
// address space it holds (a fork's child had it all, and its entries took it without
// growing its address space).
TEST(FileListMemoryChildren, AChildHoldsNothingTheTestsBeforeItFreed) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  std::vector<void*> Blocks;
  if (!InMemoryChild()) {
    Blocks.resize(size_t(64 << 20) / 256);
    for (void*& B : Blocks) B = std::malloc(256);
    for (size_t i = 0; i < Blocks.size(); ++i)
      if (i % 4096 != 4095) {
        std::free(Blocks[i]);
        Blocks[i] = nullptr;
      }
    ASSERT_GE(mallinfo2().fordblks, size_t(60) << 20) << "the heap was to keep what was freed";
  }
  const TChildRun R = InFreshChild("", 30, [] {
    std::ostringstream S;
    S << "free " << mallinfo2().fordblks << "\n";
    return S.str();
  });
  for (void* B : Blocks) std::free(B);
  ASSERT_TRUE(R.Exited(0)) << R.Describe() << ": " << R.Output;
  EXPECT_LT(ValuesOf(R.Output).at("free"), int64_t(4) << 20) << R.Output;
}

// A list of 150,000 names of existing files, imported into a list sorted by name in a child
// whose address space may grow by what the entries and their sort take and a tenth more, so
// every name is kept and sorted, and nothing is said. A bound of three quarters of the room,
// charged by estimates, kept 100,014; and the reading thread, each of whose allocations
// asked in vain for an arena of its own, made it take 20 s of CPU.
TEST(FileListImportMemory, WhatTheAddressSpaceHoldsIsKeptAndSorted) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  const int64_t Count = 150000;
  const TChildRun R = InFreshChild("", 30, [&] {
    const TNamedFiles F(1000);
    const std::string List = F.List("list.txt", Count);
    // The room follows the names, which lie in the system's temporary folder: the entries
    // and their sort take some 580 bytes an entry and a byte more for each byte of its name
    // (654 bytes an entry for names of 65 bytes, 936 for names of 316).
    int64_t NameBytes = 0;
    for (const std::string& Name : F.Names) NameBytes += int64_t(Name.size());
    const int64_t NameLength = NameBytes / int64_t(std::max<size_t>(1, F.Names.size()));
    const int64_t Room = Count * (580 + 9 * NameLength / 8) * 11 / 10;
    LimitAddressSpace(Room);
    TFileListViewCore L;
    // The address space alone bounds the import here: what the system has available
    // changes with the programs beside the test.
    L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
    L.AutoSortColumn = flvColName;
    L.ImportFileNames({List}, false, true);
    std::ostringstream S;
    S << "files " << F.Names.size() << "\nroom " << Room << "\nnameLength " << NameLength << "\nentries "
      << L.FileItems.size() << "\nmemory " << L.LastImportReport.OutOfMemory << "\nsorted " << Sorted(L) << "\n";
    return S.str();
  });
  ASSERT_TRUE(R.Exited(0)) << R.Describe() << ": " << R.Output;
  const auto V = ValuesOf(R.Output);
  ASSERT_EQ(V.at("files"), 1000);
  EXPECT_EQ(V.at("entries"), Count) << "room " << V.at("room") << " bytes for names of " << V.at("nameLength")
                                    << " bytes";
  EXPECT_EQ(V.at("memory"), 0);
  EXPECT_EQ(V.at("sorted"), 1);
  EXPECT_LT(R.CpuSeconds, 12.0);
}

// Memory that runs out after the entries were added: the sort itself (SortList when the
// process may take no more memory), the import's sort by its automatic sort column, and an
// import whose reading thread the system refuses. No exception leaves; the entries stay as
// they were added (in the list's order), the sort says it ran out of memory, and so does the
// import, with the number of entries it added. With the memory back, the list sorts. Each
// case runs in a fresh process of its own (the memory that ended threads of a long-running
// process left free would serve the sort).
TEST(FileListImportMemory, InnerMemoryThatRunsOutAfterTheEntries) {
  const char* Case = std::getenv("LEXAVO_FLV_MEMORY_CASE");
  if (!Case) GTEST_SKIP() << "runs only in the child process";
  const std::string C = Case;
  // One arena of the allocator for every thread: the arena of a thread that has ended (the
  // import's reading thread) holds address space that the sort could take without asking
  // for more, beyond what the limit bounds.
  ASSERT_EQ(::mallopt(M_ARENA_MAX, 1), 1);
  const TNamedFiles F(1000);
  ASSERT_EQ(F.Names.size(), 1000u);
  const int64_t Count = 60000;
  const std::string List = F.List("list.txt", Count);
  // A list whose automatic sort finds the memory full.
  struct TSortWithoutRoom : TFileListViewCore {
    void AutoSort() override {
      const TNoMoreMemory Full;
      TFileListViewCore::AutoSort();
    }
  } L;
  L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
  if (C == "sort") {
    L.ImportFileNames({List}, false, true);
    const TNoMoreMemory Full;
    L.SortList(flvColPath, 0, false);
  } else if (C == "import-sort") {
    L.AutoSortColumn = flvColPath;
    L.ImportFileNames({List}, false, true);
  } else {
    ASSERT_TRUE(RefuseNewThreads()) << "the system cannot be made to refuse new threads here";
    L.ImportFileNames({List}, false, true);
  }
  const bool Threadless = C == "reading-thread";
  EXPECT_EQ(int64_t(L.FileItems.size()), Threadless ? 0 : Count);
  EXPECT_EQ(L.LastImportReport.EntriesAdded, int64_t(L.FileItems.size()));
  EXPECT_TRUE(InListOrder(L, F.Names));
  EXPECT_EQ(L.LastSortOutOfMemory, !Threadless);
  EXPECT_EQ(L.LastImportReport.OutOfMemory, C != "sort");
  L.SortList(flvColName, 0, false);
  EXPECT_FALSE(L.LastSortOutOfMemory);
  EXPECT_TRUE(Sorted(L));
  std::printf("LEXAVO-FLV-MEMORY-CHILD-DONE\n");
}

TEST(FileListImportMemory, MemoryThatRunsOutAfterTheEntriesLeavesThemWholeAndIsReported) {
  if (std::getenv("LEXAVO_FLV_MEMORY_CASE")) GTEST_SKIP() << "inner run";
  SKIP_UNDER_ADDRESS_SANITIZER();
  // The sort, the import's sort, the import's reading thread.
  for (const char* Case : {"sort", "import-sort", "reading-thread"}) {
    SCOPED_TRACE(Case);
    const TChildRun R = RunWithCpuBudget(std::string("env LEXAVO_FLV_MEMORY_CASE=") + Case +
                                             " QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                                             "' --gtest_filter=FileListImportMemory.InnerMemoryThatRunsOutAfterTheEntries 2>&1",
                                         60);
    EXPECT_TRUE(R.Exited(0)) << R.Describe() << "\n" << R.Output;
    EXPECT_NE(R.Output.find("LEXAVO-FLV-MEMORY-CHILD-DONE"), std::string::npos) << R.Output;
    EXPECT_NE(R.Output.find("[  PASSED  ] 1 test"), std::string::npos) << R.Output;
  }
}

// The list painted when the system gives no new thread, as after an import of many entries
// that took the memory: Qt paints larger areas in parts on its thread pool and waits for the
// parts, and a part whose thread the system refuses never runs. The pool's threads wait for
// work only so long (30 s, less than such an import takes), so the first painting after the
// import needs new ones. Here the list is made and filled, every new thread is refused, and
// the list is shown and painted at several sizes: it must not ask for a thread.
TEST(FileListViewMemory, InnerPaintWhenNoThreadCanBeMade) {
  if (!std::getenv("LEXAVO_FLV_NO_THREADS_CHILD")) GTEST_SKIP() << "runs only in the child process";
  const TNamedFiles F(1000);
  ASSERT_EQ(F.Names.size(), 1000u);
  TFileListView L;
  L.ShowFileIcons = true;
  for (int Round = 0; Round < 3; ++Round)
    for (const std::string& N : F.Names) L.AddFile(N, false);
  L.FinishAddingAndRefresh();
  ASSERT_EQ(L.ItemCount(), 3000);
  ASSERT_TRUE(RefuseNewThreads()) << "the system cannot be made to refuse new threads here";
  // Should the painting ask for a new thread, Qt says so, and the part of the painting given
  // to that thread never runs: the child ends there instead of waiting for ever.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(Text));
    if (!Text.contains(QLatin1String("Thread creation error"))) return;
    std::fprintf(stderr, "LEXAVO-PAINTING-WANTED-A-NEW-THREAD\n");
    std::_Exit(3);
  });
  L.show();
  for (const QSize S : {QSize(1600, 1200), QSize(700, 500), QSize(1400, 1000)}) {
    L.resize(S);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(L.grab().size(), S);
  }
  L.verticalScrollBar()->setValue(L.verticalScrollBar()->maximum());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(L.grab().size(), QSize(1400, 1000));
  qInstallMessageHandler(nullptr);
  std::printf("LEXAVO-FLV-NO-THREADS-CHILD-DONE\n");
}

TEST(FileListViewMemory, PaintingNeedsNoNewThread) {
  if (std::getenv("LEXAVO_FLV_NO_THREADS_CHILD")) GTEST_SKIP() << "inner run";
  // A child that waits for ever uses no CPU, so its budget of CPU time would never stop it:
  // a time limit on the clock does, long enough for the busiest machine. A child that passes
  // ends in a moment, and one whose painting asks for a thread ends at Qt's message.
  const TChildRun R = RunWithCpuBudget("env LEXAVO_FLV_NO_THREADS_CHILD=1 QT_QPA_PLATFORM=offscreen timeout " +
                                           std::to_string(kPatienceSeconds) + " '" + SelfExe() +
                                           "' --gtest_filter=FileListViewMemory.InnerPaintWhenNoThreadCanBeMade 2>&1",
                                       120);
  EXPECT_TRUE(R.Exited(0)) << R.Describe() << "\n" << R.Output;
  EXPECT_NE(R.Output.find("LEXAVO-FLV-NO-THREADS-CHILD-DONE"), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("[  PASSED  ] 1 test"), std::string::npos) << R.Output;
}

namespace {

// A list used as the program uses it: sorted by name as its entries come, its window none.
struct TSortedList : TFileListViewCore {
  TSortedList() {
    AutoSortColumn = flvColName;
    ShowFileSearchProgressDialog = false;
  }
};

// Runs Step, noting an exception that leaves it ("raised" counts them).
void Guarded(std::ostringstream& S, int& Raised, const std::function<void()>& Step) {
  try {
    Step();
  } catch (const std::exception& E) {
    ++Raised;
    S << "# raised: " << E.what() << "\n";
  }
}

// What the list does once the command under the limit is over: still under it, Add Folder
// of Limited adds what fits or says it ran out ("limitedAdded", "limitedMemory"), and so
// does Add Files of three of its files ("filesAdded", "filesMemory"; it had raised); then,
// with the memory back, Add Folder of three more files ("addedAfter", "afterMemory") and an
// import of a list of two names ("importedAfter", "importReported") add them all; "busy":
// the list still refused commands afterwards.
void AddAndImportAgain(std::ostringstream& S, int& Raised, TSortedList& L, const std::string& Limited,
                       const TStrArray& LimitedFiles, const std::string& MoreThree, const std::string& Two,
                       std::unique_ptr<TNoMoreMemory>& Limit) {
  size_t Before = L.FileItems.size();
  if (Limit) {
    Guarded(S, Raised, [&] { L.AddFolder(Limited, false, true); });
    S << "limitedAdded " << L.FileItems.size() - Before << "\nlimitedReported " << L.LastFolderSearchReport.EntriesAdded
      << "\nlimitedMemory " << L.LastFolderSearchReport.OutOfMemory << "\n";
    Before = L.FileItems.size();
    Guarded(S, Raised, [&] { L.AddFileNames(LimitedFiles, true); });
    S << "filesAdded " << L.FileItems.size() - Before << "\nfilesReported " << L.LastFolderSearchReport.EntriesAdded
      << "\nfilesMemory " << L.LastFolderSearchReport.OutOfMemory << "\n";
    Limit.reset();
  }
  S << "busy " << L.Busy() << "\n";
  Before = L.FileItems.size();
  Guarded(S, Raised, [&] { L.AddFolder(MoreThree, false, true); });
  S << "addedAfter " << L.FileItems.size() - Before << "\nafterMemory " << L.LastFolderSearchReport.OutOfMemory
    << "\n";
  Before = L.FileItems.size();
  Guarded(S, Raised, [&] { L.ImportFileNames({Two}, false, true); });
  S << "importedAfter " << L.FileItems.size() - Before << "\nimportReported " << L.LastImportReport.EntriesAdded
    << "\nsortedAfter " << Sorted(L) << "\nrowsAfter " << (L.RowCount() == L.ItemCount()) << "\nraised " << Raised
    << "\n";
}

// Three files in a folder of their own, three more in another, and a list naming two more.
struct TAfterwards {
  TFileListTempFolder T;
  std::string Three, MoreThree, Two;
  TStrArray ThreeFiles;
  TAfterwards() {
    for (int i = 0; i < 3; ++i) {
      ThreeFiles.push_back(T.Write("three/file name " + std::to_string(900000 + i) + ".txt", "x"));
      T.Write("more three/file name " + std::to_string(910000 + i) + ".txt", "x");
    }
    Three = T.Path("three");
    MoreThree = T.Path("more three");
    Two = T.Write("two.txt", T.Write("two/file name 920000.txt", "x") + "\n" + T.Write("two/file name 920001.txt", "x") +
                                 "\n");
  }
};

// Add Folder and Add Files under the limit keep what fits, and report it.
void ExpectLimitedKeptWhatFits(const std::map<std::string, int64_t>& V, int64_t FolderFiles) {
  EXPECT_TRUE(V.at("limitedMemory") == 1 || V.at("limitedAdded") == FolderFiles) << "Add Folder under the limit";
  EXPECT_EQ(V.at("limitedReported"), V.at("limitedAdded"));
  EXPECT_TRUE(V.at("filesMemory") == 1 || V.at("filesAdded") == 3) << "Add Files under the limit";
  EXPECT_EQ(V.at("filesReported"), V.at("filesAdded"));
}

void ExpectFreeAfterwards(const std::map<std::string, int64_t>& V) {
  EXPECT_EQ(V.at("raised"), 0) << "an exception left a command";
  EXPECT_EQ(V.at("busy"), 0) << "the list still refuses commands";
  EXPECT_EQ(V.at("addedAfter"), 3) << "Add Folder with the memory back";
  EXPECT_EQ(V.at("afterMemory"), 0);
  EXPECT_EQ(V.at("importedAfter"), 2) << "an import with the memory back";
  EXPECT_EQ(V.at("importReported"), 2);
  EXPECT_EQ(V.at("sortedAfter"), 1);
  EXPECT_EQ(V.at("rowsAfter"), 1);
}

}  // namespace

// Add Folder of a folder whose entries the address space does not hold, in a child: the
// search keeps what fits (sorted and shown), stops and says so with the number it added,
// and raises nothing; the list is free afterwards (a search that raised had left it
// searching, so that every later Add Folder and import did nothing, and said nothing).
TEST(FileListAddFolderMemory, WhatFitsIsKeptAndTheListStaysFree) {
  const int Files = 40000;
  // Less than half of what the entries take (some 600 bytes each, with their names and
  // their share of the sort), the margin for the rest of the program in it.
  const int64_t Room = int64_t(16) << 20;
  ASSERT_GT(Files * int64_t(sizeof(TFileListViewItem)), Room / 2);
  const TChildRun R = InFreshChild("", 30, [&] {
    const TNamedFiles F(Files);
    const TAfterwards A;
    std::ostringstream S;
    int Raised = 0;
    TSortedList L;
    L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
    auto Limit = std::make_unique<TNoMoreMemory>(Room);
    Guarded(S, Raised, [&] { L.AddFolder(F.T.Path("some folder of the lists"), true, true); });
    S << "files " << F.Names.size() << "\nentries " << L.FileItems.size() << "\nreported "
      << L.LastFolderSearchReport.EntriesAdded << "\nmemory " << L.LastFolderSearchReport.OutOfMemory << "\nsorted "
      << Sorted(L) << "\nrows " << (L.RowCount() == L.ItemCount()) << "\n";
    AddAndImportAgain(S, Raised, L, A.Three, A.ThreeFiles, A.MoreThree, A.Two, Limit);
    return S.str();
  });
  ASSERT_TRUE(R.Exited(0)) << R.Describe() << ": " << R.Output;
  const auto V = ValuesOf(R.Output);
  SCOPED_TRACE(R.Output);
  ASSERT_EQ(V.at("files"), Files);
  EXPECT_EQ(V.at("memory"), 1) << "the search says it ran out of memory";
  EXPECT_GT(V.at("entries"), 0) << "what fits is kept";
  EXPECT_LT(V.at("entries"), Files);
  EXPECT_EQ(V.at("reported"), V.at("entries"));
  EXPECT_EQ(V.at("sorted"), 1);
  EXPECT_EQ(V.at("rows"), 1);
  ExpectLimitedKeptWhatFits(V, 3);
  ExpectFreeAfterwards(V);
}

// An import of each kind of list that the bound of the address space stopped, in a child,
// keeps what fits with the sort that follows, and sorts it; then, still under the limit, Add
// Folder of the folder of the list's files adds what fits, and says so when not all did,
// raising nothing (it had raised once the entries' texts found no more room, and left the
// list searching), and the list is free afterwards.
TEST(FileListAddFolderMemory, AfterAnImportThatRanOutTheListStaysFree) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  const int Files = 40000;
  for (const char* Name : {"list.txt", "list.csv", "list.html", "list.m3u"}) {
    if (InOtherChild(Name)) continue;
    SCOPED_TRACE(Name);
    const TChildRun R = InFreshChild(Name, 30, [&] {
      const TNamedFiles F(Files);
      const TAfterwards A;
      const std::string List = F.List(Name, 150000);
      std::ostringstream S;
      int Raised = 0;
      TSortedList L;
      L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
      auto Limit = std::make_unique<TNoMoreMemory>(int64_t(48) << 20);
      Guarded(S, Raised, [&] { L.ImportFileNames({List}, false, true); });
      S << "files " << F.Names.size() << "\nentries " << L.FileItems.size() << "\nmemory "
        << L.LastImportReport.OutOfMemory << "\nsorted " << Sorted(L) << "\nsortMemory " << L.LastSortOutOfMemory
        << "\n";
      const TStrArray FirstThree(F.Names.begin(), F.Names.begin() + 3);
      AddAndImportAgain(S, Raised, L, F.T.Path("some folder of the lists"), FirstThree, A.MoreThree, A.Two, Limit);
      return S.str();
    });
    ASSERT_TRUE(R.Exited(0)) << R.Describe() << ": " << R.Output;
    const auto V = ValuesOf(R.Output);
    SCOPED_TRACE(R.Output);
    ASSERT_EQ(V.at("files"), Files);
    // The import keeps what the address space holds with the sort that follows: without its
    // bound of the address space it took the space to the brim, and the sort found none.
    EXPECT_EQ(V.at("memory"), 1) << "the import was to stop for memory";
    EXPECT_GT(V.at("entries"), 0);
    EXPECT_LT(V.at("entries"), 150000);
    EXPECT_EQ(V.at("sorted"), 1);
    EXPECT_EQ(V.at("sortMemory"), 0);
    // The room the import's end gave back (its reading thread, its sort) may hold the
    // folder's entries or not.
    ExpectLimitedKeptWhatFits(V, Files);
    ExpectFreeAfterwards(V);
  }
}

// A handler that raises in the middle of a command (the list's OnCanAdd here): the exception
// goes on to the caller, and everything the command set is given back, so that the list
// is free afterwards: a folder search, an import, its own steps (which are let through while
// a search runs), a playlist's update bracket (which holds back the finishing step) and the
// view's update. Each command runs in a list of its own; then a folder (whose handler's
// own command is refused) and a file are added and a list imported, and the rows show every
// entry.
TEST(FileListCommandGuards, AHandlerThatRaisesLeavesTheListFree) {
  TFileListTempFolder T;
  const std::string A = T.Write("d/a.txt", "a"), B = T.Write("d/b.txt", "b");
  const std::string Later = T.Write("later/c.txt", "c");
  const std::string LaterList = T.Write("later.txt", T.Write("listed/e.txt", "e") + "\n");
  const std::string Plain = T.Write("plain.txt", A + "\n" + B + "\n");
  const std::string Folders = T.Write("folders.m3u", "#EXTM3U\n" + T.Path("d") + "\n");
  const std::string M3u = T.Write("list.m3u", "#EXTM3U\n" + A + "\n" + B + "\n");
  struct TCountedList : TFileListViewCore {
    int Updates = 0;
    void ViewBeginUpdate() override { ++Updates; }
    void ViewEndUpdate() override { --Updates; }
  };
  const std::pair<const char*, std::function<void(TCountedList&)>> Commands[] = {
      {"Add Folder", [&](TCountedList& L) { L.AddFolder(T.Path("d"), true, true); }},
      {"Add Files", [&](TCountedList& L) { L.AddFileNames({A, B}, true); }},
      {"import of a plain list", [&](TCountedList& L) { L.ImportFileNames({Plain}, false, true); }},
      {"import of a playlist naming a folder", [&](TCountedList& L) { L.ImportFileNames({Folders}, false, true); }},
      {"import of a playlist", [&](TCountedList& L) { L.ImportFileNames({M3u}, false, true); }},
  };
  for (const auto& [Name, Command] : Commands) {
    SCOPED_TRACE(Name);
    TCountedList L;
    L.AllowDublicates = true;
    L.ShowFileSearchProgressDialog = false;
    int Asked = 0;
    L.OnCanAdd = [&](TFileListViewSender, const std::string&, int32_t, bool, bool& Can) {
      if (++Asked == 2) throw std::runtime_error("the handler failed");
      Can = true;
    };
    EXPECT_THROW(Command(L), std::runtime_error);
    EXPECT_FALSE(L.Busy()) << "the list still refuses commands";
    EXPECT_FALSE(L.FolderSearchRunning);
    EXPECT_FALSE(L.UpdateOpen) << "the update bracket is still open";
    EXPECT_EQ(L.Updates, 0) << "the view's update is still open";
    // A handler of the later search that adds a file is refused, as in any search (only
    // the search's own steps may add).
    bool Tried = false;
    L.OnCanAdd = [&](TFileListViewSender, const std::string&, int32_t, bool, bool& Can) {
      if (!std::exchange(Tried, true)) L.AddFile(B, false);
      Can = true;
    };
    const int32_t Before = L.ItemCount();
    L.AddFolder(T.Path("later"), true, true);
    L.OnCanAdd = nullptr;
    L.AddFile(A, true);
    EXPECT_TRUE(L.ImportFileNames({LaterList}, false, true));
    EXPECT_EQ(L.ItemCount(), Before + 3);
    EXPECT_EQ(L.LastImportReport.EntriesAdded, 1);
    EXPECT_EQ(L.RowCount(), L.ItemCount()) << "the rows do not show the entries";
    EXPECT_EQ(L.Updates, 0);
  }
}
