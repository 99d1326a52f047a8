// The name finders of the file list's import: plain lists, DIF texts, web pages, M3U and EMP
// playlists, and table cells. Every input goes through all of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileListViewImport.h"

namespace {

bool Blank(const std::string& S) {
  for (char c : S)
    if (static_cast<unsigned char>(c) >= 33) return false;
  return true;
}

// A name as the list writes it may name a file: its written or its trimmed form.
bool MayBeName(const std::string& S) { return FileListMayBeName(S) || FileListMayBeName(TrimStr(S)); }

bool Normalised(const std::string& S) {
  if (S.size() >= 3 && S[1] == ':' && S[2] == '\\') return true;
  return S.find("//") == std::string::npos && S.find("/./") == std::string::npos &&
         S.find("/../") == std::string::npos && (S.size() < 2 || S.compare(S.size() - 2, 2, "/.") != 0);
}

// What a line or cell reader hands on for the text fed in pieces of Piece bytes: the texts,
// one too long marked "!" and cut to the bound (its first bytes are all the reader promises).
// Fine becomes false when a text over the bound comes unmarked.
template <class R>
TStrArray InPieces(R&& Reader, const std::string& Text, size_t Piece, size_t Bound, bool& Fine) {
  TStrArray out;
  const TFileListTextFunc each = [&](std::string_view T, bool TooLong) {
    if (!TooLong && T.size() > Bound) Fine = false;
    out.push_back(TooLong ? "!" + std::string(T.substr(0, Bound)) : std::string(T));
    return true;
  };
  for (size_t p = 0; p < Text.size(); p += Piece) Reader.Feed(std::string_view(Text).substr(p, Piece), each);
  Reader.Finish(each);
  return out;
}

bool FuzzOne(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  // Lines and table cells read in pieces are those of the whole text.
  constexpr size_t Bound = 64;
  bool fine = true;
  const TStrArray lines = InPieces(TFileListLineReader(Bound), text, Size + 1, Bound, fine);
  if (lines != InPieces(TFileListLineReader(Bound), text, Size / 3 + 1, Bound, fine) ||
      lines != InPieces(TFileListLineReader(Bound), text, 1, Bound, fine))
    return false;
  auto csv = [&] { return TFileListCSVCellReader("\r\n", ",", "\"", true, Bound); };
  const TStrArray cells = InPieces(csv(), text, Size + 1, Bound, fine);
  if (cells != InPieces(csv(), text, Size / 3 + 1, Bound, fine) || cells != InPieces(csv(), text, 1, Bound, fine))
    return false;
  if (!fine) return false;
  for (const std::string& n : FileListPlainNames(text))
    if (Blank(n)) return false;
  for (const std::string& n : FileListDIFNames(text))
    if (!MayBeName(n)) return false;
  for (const std::string& n : FileListHTMLNames(text))
    if (!MayBeName(n)) return false;
  for (const auto& e : FileListM3UEntries(text, "/lists"))
    if (e.FileName.empty() || !Normalised(e.FileName)) return false;
  const auto emp = FileListEMPEntries(text);
  if (emp.size() > Size / 7 + 1) return false;
  if (FileListTextMayBeName(text) && !MayBeName(text)) return false;
  // A table's cell is taken as it stands, or by its first bytes when it is too long to be
  // read whole, and only when that may be a name.
  std::string_view cellName;
  bool tooLong = false;
  if (FileListCellName(text, cellName, tooLong) != FileListTextMayBeName(cellName) ||
      tooLong != (text.size() > FileListMaxNameText) || text.compare(0, cellName.size(), cellName) != 0 ||
      cellName.size() != (tooLong ? FileListMaxName + 1 : text.size()))
    return false;
  const std::string resolved = FileListResolveName(text, "/lists/x");
  if (!Normalised(resolved)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (!FuzzOne(Data, Size)) __builtin_trap();
  return 0;
}
