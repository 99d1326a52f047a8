// Times one outside program (a peer of a benchmark) as manual time: the command
// runs once per iteration; a missing program or a failing run skips the
// benchmark with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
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
