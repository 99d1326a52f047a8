// Spreadsheet readers: the CSV, XLSX and ODS readers on arbitrary files.
// First byte: which reader (modulo 3); the rest is the file. The XLSX and ODS files are also
// read cell by cell and in runs: the runs stand for the cells the cell by cell read hands on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzFile.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"

namespace {

// The cells a read hands on, in its order, up to Limit of them.
using TCells = std::vector<std::tuple<int32_t, int32_t, std::string>>;
constexpr size_t Limit = 4096;

// What the read cell by cell and the read in runs handed on is the same as far as both went,
// and all of it when both read the whole file.
template <class TSheet>
bool RunsStandForCells(const std::string& File) {
  TSheet ByCell, InRuns;
  TCells Cells, FromRuns;
  const bool CellsRead = ByCell.ReadCells(File, [&](int32_t Row, int32_t Column, std::string& Text) {
    Cells.emplace_back(Row, Column, Text);
    return Cells.size() < Limit;
  });
  const bool RunsRead = InRuns.ReadCellRuns(File, [&](int32_t Row, int32_t Rows, std::span<const TSheetCellRun> Runs) {
    for (int32_t K = 0; K < Rows; ++K)
      for (const TSheetCellRun& Run : Runs)
        for (int32_t I = 0; I < Run.Count; ++I) {
          if (FromRuns.size() >= Limit) return false;
          FromRuns.emplace_back(Row + K, Run.Column + I, std::string(Run.Text));
        }
    return FromRuns.size() < Limit;
  });
  const size_t Both = std::min(Cells.size(), FromRuns.size());
  if (!std::equal(Cells.begin(), Cells.begin() + static_cast<std::ptrdiff_t>(Both), FromRuns.begin())) return false;
  return !(CellsRead && RunsRead) || Cells == FromRuns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  static const char* const kExt[] = {"csv", "xlsx", "ods"};
  const int kind = Data[0] % 3;
  const std::string file = fuzzfile::Scratch().Write(kExt[kind], Data + 1, Size - 1);
  TStrArray2D table;
  switch (kind) {
    case 0: {
      TDocCSV doc;
      (void)doc.LoadFromFile(file);
      doc.GetTable(table);
      break;
    }
    case 1: {
      TDocXLSXMinimal doc;
      (void)doc.LoadFromFile(file);
      if (!RunsStandForCells<TDocXLSXMinimal>(file)) __builtin_trap();
      break;
    }
    default: {
      TDocODSMinimal doc;
      (void)doc.LoadFromFile(file);
      if (!RunsStandForCells<TDocODSMinimal>(file)) __builtin_trap();
      break;
    }
  }
  return 0;
}
