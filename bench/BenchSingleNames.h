// Add Files of one name, a command each, many times over, as an owner that adds files one by
// one calls it: shared by the adding benchmark and the probe that runs the same calls
// against another version's libraries (bench/peers/filelist_names_probe.cpp).
#pragma once

#include <time.h>

#include <cstdint>
#include <string>

#include "FileListViewCore.h"

struct TSingleNamesRun {
  double CpuSeconds = 0;  // of the calling thread, for the calls alone
  int64_t Entries = 0;
};

// A fresh list (no reading threads; duplicates let in, so that each call adds an entry)
// given Name, an existing file, Calls times, a command each.
inline TSingleNamesRun SingleNameCommands(const std::string& Name, int Calls) {
  const auto cpu = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  TFileListViewCore list;
  list.UseThreads = false;
  list.ShowFileSearchProgressDialog = false;
  list.AllowDublicates = true;
  const TStrArray names{Name};
  TSingleNamesRun run;
  const double t0 = cpu();
  for (int i = 0; i < Calls; ++i) list.AddFileNames(names, true);
  run.CpuSeconds = cpu() - t0;
  run.Entries = list.ItemCount();
  return run;
}
