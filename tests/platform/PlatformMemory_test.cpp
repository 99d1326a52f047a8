// What the memory limit of a control group leaves, from the files the kernel shows for the
// group (cgroup v2 and v1), and the memory a process may still take.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PlatformFiles.h"
#include "PlatformMemory.h"
#include "RunCommand.h"

namespace {

void Put(const std::string& Folder, const std::string& Name, const std::string& Text) {
  std::ofstream(Folder + "/" + Name) << Text;
}

}  // namespace

TEST(PlatformMemory, ControlGroupLimitLessUseWithDroppableFilePages) {
  TPrivateTempFolder T(GetTempFolder() + "lexavo-cgroup-test");
  const std::string V2 = T.Path() + "v2", V1 = T.Path() + "v1", None = T.Path() + "none", Free = T.Path() + "free";
  for (const std::string& F : {V2, V1, None, Free}) std::filesystem::create_directories(F);
  Put(V2, "memory.max", "1073741824\n");
  Put(V2, "memory.current", "536870912\n");
  Put(V2, "memory.stat", "anon 300000000\nfile 200000000\ninactive_file 100000000\nactive_file 1\n");
  Put(V1, "memory.limit_in_bytes", "2147483648\n");
  Put(V1, "memory.usage_in_bytes", "2147483000\n");
  Put(V1, "memory.stat", "cache 5\ntotal_inactive_file 1000\n");
  Put(None, "memory.max", "max\n");
  Put(None, "memory.current", "536870912\n");
  Put(Free, "memory.limit_in_bytes", "9223372036854771712\n");
  Put(Free, "memory.usage_in_bytes", "1000\n");
  EXPECT_EQ(ControlGroupMemoryLeft(V2), 1073741824 - 536870912 + 100000000);
  EXPECT_EQ(ControlGroupMemoryLeft(V1), 648 + 1000);
  EXPECT_EQ(ControlGroupMemoryLeft(None), -1);
  EXPECT_EQ(ControlGroupMemoryLeft(Free), -1);
  EXPECT_EQ(ControlGroupMemoryLeft(T.Path() + "missing"), -1);
}

// What the system has available is the memory it can give without swapping: free swap is
// no memory a reader may fill (a table held there pushes the machine into swap before it
// is refused). Texts as the kernel writes /proc/meminfo, with and without swap.
TEST(PlatformMemory, SystemMemoryAvailableLeavesSwapOut) {
  const std::string Head = "MemTotal:       24681204 kB\nMemFree:        16983300 kB\n";
  struct {
    std::string Text;
    int64_t Want;
  } const Cases[] = {
      {Head + "MemAvailable:   20258048 kB\nBuffers:          262144 kB\nSwapTotal:      8388604 kB\n"
              "SwapFree:        8388604 kB\n",
       20258048ll * 1024},
      {Head + "MemAvailable:      1024 kB\nSwapTotal:     67108864 kB\nSwapFree:       67108000 kB\n", 1024ll * 1024},
      {Head + "MemAvailable:   20258048 kB\nSwapTotal:            0 kB\nSwapFree:              0 kB\n",
       20258048ll * 1024},
      {"SwapFree:        8388604 kB\nMemAvailable:          0 kB\n", 0},
      // A kernel that does not say (before 3.14), or no text at all.
      {Head + "SwapFree:        8388604 kB\n", -1},
      {"", -1},
  };
  for (const auto& C : Cases) EXPECT_EQ(MemInfoAvailableBytes(C.Text), C.Want) << C.Text;
  // The process's own figure is no more than the system's, read before and after it (the
  // programs beside the test take and give back memory meanwhile).
  std::string Text;
  ASSERT_TRUE(ReadWholeFile("/proc/meminfo", Text));
  const int64_t System = MemInfoAvailableBytes(Text);
  ASSERT_GE(System, 0);
  const int64_t Own = AvailableMemoryBytes();
  ASSERT_TRUE(ReadWholeFile("/proc/meminfo", Text));
  const int64_t SystemAfter = MemInfoAvailableBytes(Text);
  EXPECT_LE(Own, std::max(System, SystemAfter) + (int64_t(64) << 20)) << System << ", then " << SystemAfter;
}

// An address-space limit bounds what the process may still take.
TEST(PlatformMemory, AvailableMemoryHeedsTheAddressSpaceLimit) {
  const pid_t Pid = ForkTestChild();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    long long Pages = 0;
    if (FILE* F = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(F, "%lld", &Pages) != 1) Pages = 0;
      std::fclose(F);
    }
    const int64_t Room = int64_t(256) << 20;
    const rlim_t Limit = rlim_t(Pages * ::sysconf(_SC_PAGESIZE) + Room);
    const rlimit As{Limit, Limit};
    if (::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
    // The address space left is the limit's share alone, and the process's figure the smaller
    // of it and what the system has available (read before and after it: the programs beside
    // the test take and give back memory meanwhile, and the system may have less than the
    // limit's share).
    const int64_t System = SystemMemoryAvailableBytes();
    const int64_t Left = AvailableMemoryBytes();
    const int64_t Space = AddressSpaceLeftBytes();
    const int64_t Smaller = std::min(std::min(System, SystemMemoryAvailableBytes()), Space);
    ::_exit(Space > 0 && Space <= Room && Left <= Space && Left >= Smaller - (int64_t(1) << 20) ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

// Under an address-space limit the threads that allocate for the first time share the
// allocator's main arena: a new thread that allocates takes its stack and no arena of
// 64 MiB of address space. (In a child: the setting is the process's.)
TEST(PlatformMemory, ThreadsShareTheArenaUnderAnAddressSpaceLimit) {
  const pid_t Pid = ForkTestChild();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    auto spaceKB = [] {
      long long Pages = 0;
      if (FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%lld", &Pages) != 1) Pages = 0;
        std::fclose(F);
      }
      return Pages * ::sysconf(_SC_PAGESIZE) / 1024;
    };
    const rlim_t Limit = rlim_t(spaceKB()) * 1024 + (rlim_t(1) << 30);
    const rlimit As{Limit, Limit};
    if (::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
    ShareAllocatorArenasUnderAddressLimit();
    const long long Before = spaceKB();
    long long During = 0;
    std::thread([&] {
      void* volatile P = std::malloc(1000);
      During = spaceKB();
      std::free(P);
    }).join();
    // The thread's stack (8 MiB, or what the stack limit says) and little else.
    ::_exit(During - Before < (32 << 10) ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}
