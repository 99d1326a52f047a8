// Bytes read through system calls (rchar of /proc/<who>/io), a count of a
// reader's work that no load of the machine changes. "thread-self" counts the
// calling thread; "self" the whole process together with the children it has
// waited for (the kernel adds a child's count to its parent's when the child
// is reaped), so a difference around a waited-for run of a program gives that
// program's reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// -1 where the kernel does not tell.
inline int64_t BytesRead(const char* Who = "thread-self") {
  std::ifstream In(std::string("/proc/") + Who + "/io");
  std::string Key;
  int64_t Value = 0;
  while (In >> Key >> Value)
    if (Key == "rchar:") return Value;
  return -1;
}
