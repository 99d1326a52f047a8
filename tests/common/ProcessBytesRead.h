// The bytes the process has read from files and pipes so far (rchar of /proc/self/io, all
// threads together): tests count what a piece of work reads instead of timing it. -1 where
// the system does not tell.
#pragma once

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
