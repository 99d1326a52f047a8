// The largest address space a process takes while a piece of work runs: the kernel's own
// peak (VmPeak) cannot be set back, and holds what was taken before, such as a large text
// made and freed to fill a memo.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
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
    static int64_t Bytes() {
        char text[64] = {};
        const int fd = ::open("/proc/self/statm", O_RDONLY);
        if (fd < 0) return 0;
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        return n > 0 ? std::atoll(text) * int64_t(::sysconf(_SC_PAGESIZE)) : 0;
    }
    std::atomic<int64_t> FPeak{0};
    std::atomic<bool> FStop{false}, FRunning{false};
    int64_t FStart = 0;
    std::thread FWatch;
};
