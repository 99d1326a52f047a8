// Settings values of a file list read into a list core: the column arrangement, the column
// widths, the sort keys and the filter keys. Input: one byte of flags, then NUL-separated
// values in the order of Keys below. What the list saves after loading, written as a
// settings file's text and loaded again, must read back into a second list as the same
// filters and save the same again, and the list must sort by its automatic column.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "FileListViewCore.h"

namespace {

const char* const Keys[] = {"columns",         "columnwidths",      "sort_algorithm",       "sort_ignorecase",
                            "sort_stable",     "sort_auto_column",  "sort_auto_order",      "filter_name",
                            "filter_name_matchcase", "filter_name_matchall", "filter_name_regex",
                            "filter_extension", "filter_filetype"};
const std::string Sec = "list";
bool Fail(int N) { std::fprintf(stderr, "fail %d\n", N); return false; }

bool Consistent(const TFileListViewCore& L) {
  std::set<int32_t> seen;
  for (int32_t c : L.ColumnOrder)
    if (c < 0 || size_t(c) >= L.ColumnInfos.size() || !seen.insert(c).second) return Fail(1);
  for (int32_t c : L.VisibleColumnIndexes)
    if (c < 0 || size_t(c) >= L.ColumnInfos.size()) return Fail(2);
  return true;
}

bool FuzzOne(const uint8_t* Data, size_t Size) {
  if (Size < 1) return true;
  const uint8_t flags = Data[0];
  TDocINI doc;
  size_t key = 0;
  std::string cur;
  for (size_t i = 1; i <= Size && key < std::size(Keys); ++i) {
    if (i == Size || Data[i] == 0) {
      if (!cur.empty() || (flags & 64)) doc.WriteString(Sec, Keys[key], cur);
      cur.clear();
      ++key;
    } else {
      cur.push_back(char(Data[i]));
    }
  }
  TFileListViewCore a;
  a.DisableThreads();
  a.AllowColumnCustomization = flags & 1;
  a.ShowFilterFileType = flags & 2;
  a.ScreenPixelsPerInch = (flags & 4) ? 144 : 96;
  a.LoadSettings(doc, Sec, flags & 8, flags & 16);
  if (!Consistent(a)) return Fail(3);

  TDocINI saved;
  a.SaveSettings(saved, true, Sec, flags & 32);
  TFileListViewCore b;
  b.DisableThreads();
  b.AllowColumnCustomization = a.AllowColumnCustomization;
  b.ShowFilterFileType = a.ShowFilterFileType;
  b.LastFolder = a.LastFolder;  // an empty stored folder keeps the current one
  // Through the file's text, as the settings object writes and reads it.
  TDocINI file;
  if (!saved.Sections.empty() && !file.LoadFromText(saved.GetText())) return Fail(10);
  b.LoadSettings(file, Sec, true, false);
  if (!Consistent(b)) return Fail(4);
  // The second list reads the same filters, not only text that saves the same again: a
  // current list must not come back as a black list.
  const auto& ea = a.FileExtensionFilter();
  const auto& eb = b.FileExtensionFilter();
  if (ea.CurrentExtensions() != eb.CurrentExtensions() || ea.BlacklistedExtensions() != eb.BlacklistedExtensions() ||
      ea.FilterFileType() != eb.FilterFileType())
    return Fail(8);
  const auto& na = a.FileNameFilter();
  const auto& nb = b.FileNameFilter();
  if (na.FilterStr() != nb.FilterStr() || na.FilterStrMatchCase != nb.FilterStrMatchCase ||
      na.FilterStrMatchAll != nb.FilterStrMatchAll || na.FilterStrIsRegex != nb.FilterStrIsRegex)
    return Fail(9);
  TDocINI again;
  b.SaveSettings(again, true, Sec, flags & 32);
  if (saved.Sections.size() != again.Sections.size()) return Fail(5);
  for (size_t s = 0; s < saved.Sections.size(); ++s) {
    const auto& x = saved.Sections[s].Pairs;
    const auto& y = again.Sections[s].Pairs;
    if (x.size() != y.size()) return Fail(6);
    for (size_t p = 0; p < x.size(); ++p)
      if (x[p].Key != y[p].Key || x[p].Value != y[p].Value) { std::fprintf(stderr, "%s=[%s] [%s]\n", x[p].Key.c_str(), x[p].Value.c_str(), y[p].Value.c_str()); return Fail(7); }
  }

  // A few entries sorted by whatever the settings chose, custom columns included.
  for (int i = 0; i < 4; ++i) {
    TFileListViewItem it;
    it.Name = std::to_string(3 - i);
    it.FileName = "/x/" + it.Name;
    it.CustomStrColumns.assign(size_t(i), "v");
    it.CustomIntColumns.assign(size_t(i), i);
    b.FileItems.push_back(it);
  }
  b.DoAutoSort();
  return b.ItemCount() == 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!FuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
