#include "PlatformMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

// A value in kB of /proc/meminfo, or -1.
int64_t MemInfoKB(const char* Key) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return -1;
    char line[256];
    int64_t value = -1;
    const size_t n = std::strlen(Key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, Key, n) == 0 && line[n] == ':') {
            long long v = 0;
            if (std::sscanf(line + n + 1, "%lld", &v) == 1) value = v;
            break;
        }
    std::fclose(f);
    return value;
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

int64_t AvailableMemoryBytes() {
    int64_t available = std::numeric_limits<int64_t>::max();
    const int64_t memKB = MemInfoKB("MemAvailable");
    if (memKB >= 0) available = (memKB + std::max<int64_t>(0, MemInfoKB("SwapFree"))) * 1024;
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        long long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const int64_t used = int64_t(pages) * int64_t(::sysconf(_SC_PAGESIZE));
        available = std::min(available, std::max<int64_t>(0, int64_t(lim.rlim_cur) - used));
    }
    // The process's own control group, as a container sees it.
    for (const char* folder : {"/sys/fs/cgroup", "/sys/fs/cgroup/memory"}) {
        const int64_t left = ControlGroupMemoryLeft(folder);
        if (left >= 0) available = std::min(available, left);
    }
    return available;
}
