// Timing the stop of a file list's reader threads for the benchmarks: the list is left to
// read for a while, then stopped by StopReaders or by its destruction, and the time the stop
// took becomes the iteration's manual time; the median and the longest are reported.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "FileListViewCore.h"

// Lets the readers of L run for SettleMs more (hand-overs processed), then stops them
// (Destroy: by destroying L) and appends the milliseconds the stop took to Waits. False
// (the benchmark skipped) when no reader ran any more at the stop.
inline bool TimeReaderStop(benchmark::State& State, std::unique_ptr<TFileListViewCore>& L, bool Destroy,
                           int SettleMs, std::vector<double>& Waits) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(SettleMs);
  while (std::chrono::steady_clock::now() < until) L->WaitAndProcessReaderCalls(5);
  if (L->NoReaderRunning()) {
    State.SkipWithError("the reader was done before the stop");
    return false;
  }
  const auto asked = std::chrono::steady_clock::now();
  if (Destroy) L.reset();
  else L->StopReaders();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
  Waits.push_back(ms);
  State.SetIterationTime(ms / 1000);
  return true;
}

// The counters stop_ms (median) and stop_max_ms of the stops timed.
inline void ReportReaderStops(benchmark::State& State, std::vector<double> Waits) {
  if (Waits.empty()) return;
  std::sort(Waits.begin(), Waits.end());
  State.counters["stop_ms"] = Waits[Waits.size() / 2];
  State.counters["stop_max_ms"] = Waits.back();
}
