// Spreadsheet readers: the CSV, XLSX and ODS readers on arbitrary files.
// First byte: which reader (modulo 3); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"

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
      break;
    }
    default: {
      TDocODSMinimal doc;
      (void)doc.LoadFromFile(file);
      break;
    }
  }
  return 0;
}
