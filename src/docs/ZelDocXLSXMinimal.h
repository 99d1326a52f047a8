// One-sheet XLSX workbook writer (Office Open XML, transitional SpreadsheetML).
#pragma once

#include <string>

#include "ZelBasic.h"
#include "ZelDocBaseSpreadsheetMinimal.h"

class TDocXLSXMinimal : public TDocBaseSpreadsheetMinimal {
public:
  TDocXLSXMinimal();
  ~TDocXLSXMinimal() override;

  // Writes the package. The target is replaced only by a complete file; on any failure
  // the result is false and what was there stays.
  bool SaveToFile(const std::string& FileName);
  void GetSheetXML(std::string& Text);
  void GetStylesXML(std::string& Text) const;
  bool NeedsStyles() const;

  // Why the last SaveToFile failed.
  std::string ErrorText;
  // (cell reference, link address) of the hyperlinks of the last built worksheet.
  TStrStrArray Links;
};
