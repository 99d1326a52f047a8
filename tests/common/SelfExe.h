// The path of the running test binary, for tests that start it again in a child process
// (under xvfb-run, or with a limit on its memory).
#pragma once

#include <unistd.h>

#include <string>

inline std::string SelfExe() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}
