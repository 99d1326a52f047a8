// The three filters a file must pass to enter a file list: by extension and file category,
// by name (plain terms, wildcard masks or regular expressions) and by size. No Qt; no
// operation raises or reports an error: bad pieces of a filter text are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelBasic.h"
#include "ZelHashTables.h"

class TRegExprW;

// Extension lists in normal form: upper case, without any ".", trimmed.
class TFileExtensionFilterObj {
 public:
  explicit TFileExtensionFilterObj(const std::string& CurrentText = std::string(),
                                   const std::string& GeneralText = std::string(),
                                   const std::string& BlacklistText = std::string());
  ~TFileExtensionFilterObj();
  TFileExtensionFilterObj(const TFileExtensionFilterObj&) = delete;
  TFileExtensionFilterObj& operator=(const TFileExtensionFilterObj&) = delete;

  // No extension list applies.
  bool AllowAllExtensions = true;
  bool AllowAllFileTypes() const { return FAllowAllFileTypes; }
  bool ContainsGeneralAllowedExtensions() const { return FContainsGeneral; }
  bool ContainsCurrentAllowedExtensions() const { return FContainsCurrent; }
  bool ContainsBlacklistedExtensions() const { return FContainsBlacklisted; }
  bool AllowAll() const { return GetAllowAll(); }
  bool GetAllowAll() const { return FAllowAllFileTypes && AllowAllExtensions; }

  // "all", or a ","-separated list of file-category keys.
  const std::string& FilterFileType() const { return FFilterFileType; }
  void SetFilterFileType(const std::string& Value);
  const TIntArray& FileCategories() const { return FFileCategories; }

  const TStrArray& CurrentExtensions() const { return FCurrent; }
  const TStrArray& GeneralExtensions() const { return FGeneral; }
  const TStrArray& BlacklistedExtensions() const { return FBlacklisted; }

  // Captions of the open-dialog filter; language layers overwrite them.
  std::string StrAllFiles = "All Files";
  std::string StrDocuments = "Documents";
  std::string StrFiles = "Files";
  std::string StrFonts = "Fonts";
  std::string StrImages = "Images";
  std::string StrVideos = "Videos";
  std::string StrAudioFiles = "Audio Files";
  std::string StrTextFiles = "Text Files";
  std::string StrArchives = "Archives";
  std::string StrOthers = "Others";

  void SetDefaultExtensionLists(const std::string& CurrentText, const std::string& GeneralText,
                                const std::string& BlacklistText);
  void SetExtensionLists(const std::string& CurrentText, const std::string& GeneralText,
                         const std::string& BlacklistText);
  void SetCurrentExtensions(const std::string& Text);
  // Appends the pieces as they stand; the lookups follow only at the next rebuild (Assign
  // into another filter parses them).
  void AddAllowedExtensions(const std::string& Text, const std::string& Separator, bool ClearFirst);
  void Assign(const TFileExtensionFilterObj& Source);
  void Reset();

  // Ext in normal form (upper case, no dot).
  bool IsAllowed(const std::string& Ext, bool GeneralOnly);
  void GetOpenDialogFilter(std::string& Filter) const;
  void GetGeneralExtensionsStr(std::string_view Separator, std::string& Text) const;
  void GetBlacklistedExtensionsStr(std::string_view Separator, std::string& Text) const;
  // The current list, or "-" and the black list when only that is set. A current list that
  // would begin with "-" gets the separator in front, so that it does not read as a black list.
  void GetCurrentExtensionsStr(std::string_view Separator, std::string& Text) const;
  bool CurrentEqualsGeneral() const;

 private:
  void ParseExtensionList(const std::string& Text, TStrArray& List, bool Restrict);
  void RebuildLookup();
  bool CategoryAllowed(const std::string& Ext);

  bool FAllowAllFileTypes = true;
  bool FContainsGeneral = false;
  bool FContainsCurrent = false;
  bool FContainsBlacklisted = false;
  TStrArray FCurrent, FGeneral, FBlacklisted;
  // The mask entries of the lists as of the last rebuild: the list behind the effective
  // lookup, the general list and the black list.
  TStrArray FEffectiveMasks, FGeneralMasks, FBlacklistMasks;
  TStrIntHashTable FEffectiveLookup{117}, FGeneralLookup{117}, FBlacklistLookup{117};
  std::string FDefaultCurrent, FDefaultGeneral, FDefaultBlacklist;
  std::string FFilterFileType = "all";
  TIntArray FFileCategories;
  TStrIntHashTable FCategoryCache{117};
};

// Name filter text: terms separated by "/"; a leading "-" (on a text longer than one
// character) inverts the filter.
class TFileNameFilterObj {
 public:
  explicit TFileNameFilterObj(const std::string& FilterText = std::string(), bool IsRegex = false,
                              bool MatchCase = false, bool MatchAll = false);
  ~TFileNameFilterObj();
  TFileNameFilterObj(const TFileNameFilterObj&) = delete;
  TFileNameFilterObj& operator=(const TFileNameFilterObj&) = delete;

  // The filter is off.
  bool AllowAllNames = true;
  // Writing these three only stores the flag; terms and expressions follow at the next
  // SetFilterStr.
  bool FilterStrIsRegex = false;
  bool FilterStrMatchCase = false;
  bool FilterStrMatchAll = false;
  bool FilterInverse = false;

  // The filter text exactly as given.
  const std::string& FilterStr() const { return FFilterStr; }
  void SetFilterStr(const std::string& Text);
  const std::string& CreationText() const { return FCreationText; }
  const TStrArray& Terms() const { return FTerms; }
  const TStrArray& UpperTerms() const { return FUpperTerms; }
  int32_t ExpressionCount() const { return int32_t(FExpressions.size()); }

  void SetDefaultFilter(const std::string& Text, bool IsRegex, bool MatchCase, bool MatchAll);
  void SetFilter(const std::string& Text, bool IsRegex, bool MatchCase, bool MatchAll);
  void Assign(const TFileNameFilterObj& Source);
  // Leaves the filter as it is: the file list's reset relies on it keeping its text.
  void Reset() {}
  // FileName may carry a folder; its name without the last extension is tested.
  bool Matches(const std::string& FileName);

 private:
  bool CompileExpressions(const std::string& Text);

  std::string FFilterStr;
  std::string FCreationText;
  TStrArray FTerms, FUpperTerms;
  std::vector<std::unique_ptr<TRegExprW>> FExpressions;
  bool FHasText = false;
};

// Sizes in bytes; a maximum of -1 is no upper bound, a minimum of 0 or less no lower bound.
class TFileSizeFilterObj {
 public:
  TFileSizeFilterObj(int64_t MinSize, int64_t MaxSize);
  bool AllowAllSizes = true;
  int64_t MinSize() const { return FMinSize; }
  int64_t MaxSize() const { return FMaxSize; }
  bool IsAllowed(int64_t Size) const;

 private:
  int64_t FMinSize, FMaxSize;
};
