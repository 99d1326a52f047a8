// What the process has done so far, for tests that count the work of a piece of code
// instead of timing it: the bytes it has read from files and pipes (rchar of /proc/self/io,
// -1 where the system does not tell) and the CPU time of all its threads.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

inline int64_t ProcessBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

inline double ProcessCpuSeconds() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
