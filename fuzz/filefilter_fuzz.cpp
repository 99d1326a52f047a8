// File filters: extension texts, file-category keys, name filter texts (plain, masks and
// regular expressions) and file names. Input: one byte of flags, then NUL-separated fields:
// current extensions, general extensions, black list, file types, name filter, and file names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZelFileExtensions.h"
#include "ZelFileFilterObjects.h"

namespace {

bool FuzzOne(const uint8_t* Data, size_t Size) {
  if (Size < 1) return true;
  const uint8_t flags = Data[0];
  std::vector<std::string> fields;
  std::string cur;
  for (size_t i = 1; i < Size; ++i) {
    if (Data[i] == 0) {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(char(Data[i]));
    }
  }
  fields.push_back(cur);
  while (fields.size() < 6) fields.emplace_back();
  const bool regex = flags & 1, matchCase = flags & 2, matchAll = flags & 4, generalOnly = flags & 8;

  TFileExtensionFilterObj ext(fields[0], fields[1], fields[2]);
  if (flags & 16) ext.SetFilterFileType(fields[3]);
  TFileExtensionFilterObj copy;
  copy.Assign(ext);
  // The copy goes through the lists' texts and must come out with the same lists.
  if (copy.CurrentExtensions() != ext.CurrentExtensions() || copy.GeneralExtensions() != ext.GeneralExtensions() ||
      copy.BlacklistedExtensions() != ext.BlacklistedExtensions())
    return false;
  std::string text;
  ext.GetOpenDialogFilter(text);
  ext.GetCurrentExtensionsStr(",", text);
  ext.CurrentEqualsGeneral();
  ext.AddAllowedExtensions(fields[3], ";", flags & 32);

  TFileNameFilterObj name(fields[4], regex, matchCase, matchAll);
  const bool canInvert = !fields[4].empty() && fields[4][0] != '-';
  TFileNameFilterObj inverse("-" + fields[4], regex, matchCase, matchAll);

  TIntArray cats;
  FileCategoryKeysToArray(fields[3], ',', cats);
  for (int32_t c : cats)
    if (c < 0 || c >= FileCategoryCount) return false;

  for (size_t i = 5; i < fields.size(); ++i) {
    const std::string& file = fields[i];
    const std::string e = UTF8UpperCase(file);
    // A second answer comes from the category cache and must agree with the first.
    const bool allowed = ext.IsAllowed(e, generalOnly);
    if (ext.IsAllowed(e, generalOnly) != allowed) return false;
    copy.IsAllowed(e, generalOnly);
    const int32_t cat = GetFileCategoryByExtension(file);
    if (cat < fcText || cat > fcOther) return false;
    const int32_t group = GetFileTypeGroupByExtension(file);
    if (group < 0 || group > ftgOther) return false;
    if (!MatchesWildcard(file, file, false) || !MatchesWildcard(file, "*", false)) return false;
    MatchesWildcard(file, fields[4], matchCase);
    const bool m = name.Matches(file);
    if (canInvert && inverse.Matches(file) == m) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!FuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
