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
  // The DIF text; Dropped, when given, gets the number of NUL characters left out (the
  // format is line based and holds none).
  void GetText(std::string& Text, int64_t* Dropped = nullptr) const;
  // Writes the text in Encoding without a byte-order mark; the old file stays when the
  // write fails.
  bool SaveToFile(const std::string& FileName) const;

  TColumnSpecificationObj* ColumnSpecifications() { return FColumnSpecifications.get(); }

  TStrArray2D Data;
  int32_t Encoding = 65001;
  std::string SheetName = "Sheet";
  std::string LineEndingChar = "\r\n";
  // Characters the last SaveToFile could not write: those written as "?" because Encoding
  // cannot hold them, and the NUL characters left out.
  mutable int64_t ReplacedChars = 0;

private:
  std::unique_ptr<TColumnSpecificationObj> FColumnSpecifications;
};
