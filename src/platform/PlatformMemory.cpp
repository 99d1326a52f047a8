#include "PlatformMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

}  // namespace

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
    return available;
}
