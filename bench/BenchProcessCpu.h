// The CPU time of the whole process (all its threads) in seconds, for the probes that time a
// step of the program in a process of their own.
#pragma once

#include <time.h>

inline double ProcessCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
