// The counter's kind of table (item, count, percentage) for the document writer
// benchmarks: Rows rows, the same on every run and in the Python peers
// (bench/peers/docs_writers_peer.py builds the same).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ZelBasic.h"

namespace benchtable {

inline TStrArray2D MakeTable(int Rows) {
  TStrArray2D T;
  T.reserve(static_cast<size_t>(Rows));
  char Pct[32];
  for (int I = 0; I < Rows; ++I) {
    std::snprintf(Pct, sizeof Pct, "%d,%02d%%", I % 100, I % 37);
    T.push_back({"item" + std::to_string(I), std::to_string((static_cast<int64_t>(I) * 7919) % 100000), Pct});
  }
  return T;
}

}  // namespace benchtable
