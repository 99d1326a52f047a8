// Ends the test program when the thread that set up the watch has used more than a budget of
// CPU time: a step that never returns (a key that loops for ever) then fails its test at
// once instead of stalling the run. CPU time, not time on the clock: a busy machine only
// makes the step wait. Each test runs in a process of its own under ctest, so no other test
// goes with it. (A forked child would do for code without threads, but a shown widget paints
// with the GUI's thread pool, whose threads a child does not have.)
#pragma once

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class TCpuWatch {
public:
    TCpuWatch(double Seconds, std::string What) : FWhat(std::move(What)) {
        ::pthread_getcpuclockid(::pthread_self(), &FClock);
        const double start = Now();
        FThread = std::thread([this, start, Seconds] {
            std::unique_lock<std::mutex> lock(FMutex);
            while (!FStop) {
                FWake.wait_for(lock, std::chrono::milliseconds(50));
                const double used = Now() - start;
                if (!FStop && used > Seconds) {
                    std::fprintf(stderr, "%s: more than %.1f s of CPU (%.1f s); the step never returned\n", FWhat.c_str(),
                                 Seconds, used);
                    std::fflush(stderr);
                    ::_exit(3);
                }
            }
        });
    }
    ~TCpuWatch() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    TCpuWatch(const TCpuWatch&) = delete;
    TCpuWatch& operator=(const TCpuWatch&) = delete;

private:
    clockid_t FClock{};
    std::string FWhat;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;

    double Now() const {
        timespec ts{};
        ::clock_gettime(FClock, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};
