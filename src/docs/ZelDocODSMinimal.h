// One-table ODS spreadsheet writer (OpenDocument 1.2).
#pragma once

#include <string>

#include "ZelDocBaseSpreadsheetMinimal.h"

class TDocODSMinimal : public TDocBaseSpreadsheetMinimal {
public:
  TDocODSMinimal();
  ~TDocODSMinimal() override;

  // Writes the package. The target is replaced only by a complete file; on any failure
  // the result is false and what was there stays.
  bool SaveToFile(const std::string& FileName);
  void GetContentXML(std::string& Text) const;
  void GetManifestXML(std::string& Text) const;
  void GetSettingsXML(std::string& Text) const;
  bool NeedsSettings() const;

  // Why the last SaveToFile failed.
  std::string ErrorText;
};
