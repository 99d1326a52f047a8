#include "PlatformMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// A value in kB of a /proc/meminfo text, or -1.
int64_t MemInfoKB(std::string_view Text, std::string_view Key) {
    for (size_t at = 0; at < Text.size();) {
        const size_t end = std::min(Text.find('\n', at), Text.size());
        const std::string_view line = Text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= Key.size() || line.compare(0, Key.size(), Key) != 0 || line[Key.size()] != ':') continue;
        const std::string value(line.substr(Key.size() + 1));
        long long v = 0;
        return std::sscanf(value.c_str(), "%lld", &v) == 1 && v >= 0 ? int64_t(v) : -1;
    }
    return -1;
}

// The first number of a file (a limit of "max" is none), or -1.
int64_t FileNumber(const std::string& Path) {
    std::ifstream in(Path);
    long long v = -1;
    if (!(in >> v) || v < 0) return -1;
    return v;
}

// The value of a key of a memory.stat file, or 0.
int64_t StatValue(const std::string& Path, const std::string& Key) {
    std::ifstream in(Path);
    std::string k;
    long long v = 0;
    while (in >> k >> v)
        if (k == Key) return v;
    return 0;
}

}  // namespace

int64_t MemInfoAvailableBytes(std::string_view MemInfo) {
    // Free swap is left out: what is held there is paged in and out again, the machine slows
    // to a crawl long before it is full.
    const int64_t memKB = MemInfoKB(MemInfo, "MemAvailable");
    return memKB < 0 ? -1 : memKB * 1024;
}

int64_t ControlGroupMemoryLeft(const std::string& Folder) {
    const std::string stat = Folder + "/memory.stat";
    int64_t limit = FileNumber(Folder + "/memory.max"), used = -1, dropped = 0;
    if (limit >= 0) {
        used = FileNumber(Folder + "/memory.current");
        dropped = StatValue(stat, "inactive_file");
    } else {
        limit = FileNumber(Folder + "/memory.limit_in_bytes");
        used = FileNumber(Folder + "/memory.usage_in_bytes");
        dropped = StatValue(stat, "total_inactive_file");
    }
    // v1 writes "no limit" as a number near 2^63.
    if (limit < 0 || used < 0 || limit >= (int64_t(1) << 62)) return -1;
    return std::max<int64_t>(0, limit - used + std::min(dropped, used));
}

int64_t AddressSpaceLeftBytes() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return std::numeric_limits<int64_t>::max();
    // The kernel counts every mapping of the process against the limit, also address space
    // that is only reserved (the stacks of threads, the allocator's arenas): what it holds
    // now, whatever of it is in use, is what no new allocation can have.
    long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const int64_t used = int64_t(pages) * int64_t(::sysconf(_SC_PAGESIZE));
    return std::max<int64_t>(0, int64_t(lim.rlim_cur) - used);
}

int64_t SystemMemoryAvailableBytes() {
    int64_t available = std::numeric_limits<int64_t>::max();
    std::string memInfo;
    if (std::ifstream in{"/proc/meminfo"}) memInfo.assign(std::istreambuf_iterator<char>(in), {});
    const int64_t system = MemInfoAvailableBytes(memInfo);
    if (system >= 0) available = system;
    // The process's own control group, as a container sees it.
    for (const char* folder : {"/sys/fs/cgroup", "/sys/fs/cgroup/memory"}) {
        const int64_t left = ControlGroupMemoryLeft(folder);
        if (left >= 0) available = std::min(available, left);
    }
    return available;
}

int64_t AvailableMemoryBytes() { return std::min(SystemMemoryAvailableBytes(), AddressSpaceLeftBytes()); }

void ShareAllocatorArenasUnderAddressLimit() {
#ifdef M_ARENA_MAX
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return;
    // One arena, the main thread's, for every thread: a thread of its own arena reserves
    // 64 MiB of address space at its first allocation (and the 128 MiB it asks for on the
    // way may not fit at all, which makes every allocation of the thread ask again).
    static bool done = false;
    if (done) return;
    done = true;
    ::mallopt(M_ARENA_MAX, 1);
#endif
#ifdef M_MMAP_THRESHOLD
    // Blocks of a mebibyte or more mapped alone, always: once a large block has been given
    // back (the text a count read), the allocator would take blocks up to its size from its
    // heap instead, where a growing block (the text of a document) leaves its old room behind
    // at each step, and a table of a few megabytes takes twice the address space it holds.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
