// Times one outside program (a peer of a benchmark) as manual time: the command
// runs once per iteration; a missing program or a failing run skips the
// benchmark with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "RunCommand.h"

inline void PeerRun(benchmark::State& state, const std::string& program, const std::string& command) {
  if (!CommandOnPath(program)) {
    state.SkipWithError((program + " is not installed").c_str());
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (RunCommand(command) != 0) {
      state.SkipWithError((program + " failed").c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

// The probe of another version that the environment variable Variable names, for a
// benchmark that holds that version's cost beside ours; without one the benchmark is skipped
// with the reason, and null comes back.
inline const char* EarlierProbe(benchmark::State& state, const char* Variable) {
  const char* probe = std::getenv(Variable);
  if (probe != nullptr && *probe != 0) return probe;
  state.SkipWithError((std::string(Variable) + " names no probe of the earlier version").c_str());
  return nullptr;
}
