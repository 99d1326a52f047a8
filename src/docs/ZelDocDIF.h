// Data Interchange Format (DIF) writer: plain decimal numbers as numeric values, every
// other cell as a string value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZelBasic.h"
#include "ZelColumnSpecificationObj.h"

class TDocDIF {
public:
  TDocDIF();
  ~TDocDIF();
  TDocDIF(const TDocDIF&) = delete;
  TDocDIF& operator=(const TDocDIF&) = delete;

  void SetData(const TStrArray2D& Table);
  // Appends a copy of the rows and pads every row to the length of the longest row.
  void AddData(const TStrArray2D& Table);
  void GetText(std::string& Text) const;
  // Writes the text in Encoding without a byte-order mark; the old file stays when the
  // write fails.
  bool SaveToFile(const std::string& FileName) const;

  TColumnSpecificationObj* ColumnSpecifications() { return FColumnSpecifications.get(); }

  TStrArray2D Data;
  int32_t Encoding = 65001;
  std::string SheetName = "Sheet";
  std::string LineEndingChar = "\r\n";
  // Characters the last SaveToFile had to write as "?" because Encoding cannot hold them.
  mutable int64_t ReplacedChars = 0;

private:
  std::unique_ptr<TColumnSpecificationObj> FColumnSpecifications;
};
