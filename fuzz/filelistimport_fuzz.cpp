// The name finders of the file list's import: plain lists, DIF texts, web pages, M3U and EMP
// playlists, and table cells. Every input goes through all of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileListViewImport.h"

namespace {

bool Absolute(const std::string& S) {
  return (!S.empty() && S[0] == '/') ||
         (S.size() >= 3 && ((S[0] | 0x20) >= 'a' && (S[0] | 0x20) <= 'z') && S[1] == ':' && S[2] == '\\');
}

bool FuzzOne(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  for (const std::string& n : FileListPlainNames(text))
    if (n.empty() || static_cast<unsigned char>(n.front()) <= 32 || static_cast<unsigned char>(n.back()) <= 32)
      return false;
  for (const std::string& n : FileListDIFNames(text))
    if (!Absolute(n) || n.find('"') != std::string::npos) return false;
  for (const std::string& n : FileListHTMLNames(text))
    if (!Absolute(n) || n.find('<') != std::string::npos) return false;
  for (const auto& e : FileListM3UEntries(text, "/lists"))
    if (e.FileName.empty()) return false;
  const auto emp = FileListEMPEntries(text);
  if (emp.size() > Size / 7 + 1) return false;
  std::string path;
  if (FileListCellIsPath(text, path) && !Absolute(path)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!FuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
