// The largest address space a process takes while a piece of work runs: the kernel's own
// peak (VmPeak) cannot be set back, and holds what was taken before, such as a large text
// made and freed to fill a memo.
//
// The address space is summed from the process's mappings (/proc/self/maps), which the kernel
// lists under the lock of the memory map. Its running count (statm, VmSize) is read without
// that lock, and a block that the allocator grows by moving its mapping (mremap) counts twice
// there for a moment: old and new room, where a limit of the address space only ever asks
// for the growth. A watch of that count sees a peak that no limit sees, now and then.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

// The largest address space of the process while the watch lives, looked at every half
// millisecond. The watching thread reads without the allocator (which would give it an arena of
// its own), and its stack is mapped before the start is taken.
class TAddressSpaceWatch {
public:
    TAddressSpaceWatch() : FWatch([this] {
        while (!FStop) {
            FPeak = std::max(FPeak.load(), Bytes());
            FRunning = true;
            ::usleep(500);
        }
    }) {
        while (!FRunning) ::usleep(100);
        FStart = Bytes();
        FPeak = FStart;
    }
    ~TAddressSpaceWatch() {
        FStop = true;
        FWatch.join();
    }
    // The peak beyond the address space at the start.
    int64_t Peak() const { return std::max(FPeak.load(), Bytes()) - FStart; }

private:
    // The sizes of the mappings summed, read into a buffer of the thread's stack and in pieces
    // (a line may span two).
    static int64_t Bytes() {
        const int fd = ::open("/proc/self/maps", O_RDONLY);
        if (fd < 0) return 0;
        char buf[8192];
        size_t have = 0;
        int64_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buf + have, sizeof buf - have);
            if (n <= 0) break;
            have += size_t(n);
            size_t used = 0;
            for (size_t eol; (eol = LineEnd(buf, used, have)) < have; used = eol + 1) total += Range(buf + used);
            std::memmove(buf, buf + used, have - used);
            have -= used;
            if (have == sizeof buf) have = 0;  // a line longer than the buffer: not a mapping's
        }
        ::close(fd);
        return total;
    }
    static size_t LineEnd(const char* Buf, size_t From, size_t To) {
        while (From < To && Buf[From] != '\n') ++From;
        return From;
    }
    // "start-end ..." in hexadecimal: end - start.
    static int64_t Range(const char* Line) {
        char* dash = nullptr;
        const unsigned long long start = std::strtoull(Line, &dash, 16);
        if (!dash || *dash != '-') return 0;
        const unsigned long long end = std::strtoull(dash + 1, nullptr, 16);
        return end > start ? int64_t(end - start) : 0;
    }
    std::atomic<int64_t> FPeak{0};
    std::atomic<bool> FStop{false}, FRunning{false};
    int64_t FStart = 0;
    std::thread FWatch;
};
