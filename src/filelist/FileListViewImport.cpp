#include "FileListViewImport.h"

#include "ZelDocDOM.h"
#include "ZelTextFiles.h"

namespace {

TStrArray Lines(const std::string& Text) {
  TStrArray lines;
  ExplodeAtLineBreak(lines, Text);
  return lines;
}

bool IsBlank(std::string_view S) {
  for (char c : S)
    if (static_cast<unsigned char>(c) >= 33) return false;
  return true;
}

bool IsDrivePath(std::string_view S) {
  return S.size() >= 3 && ((S[0] | 0x20) >= 'a' && (S[0] | 0x20) <= 'z') && S[1] == ':' && S[2] == '\\';
}

// Splits at the first Separator; false when it does not occur.
bool SplitFirst(const std::string& S, const std::string& Separator, std::string& Before, std::string& After) {
  const size_t p = S.find(Separator);
  if (p == std::string::npos) return false;
  Before = S.substr(0, p);
  After = S.substr(p + Separator.size());
  return true;
}

// A name candidate of a text that holds more than names: the written form or the trimmed one
// may name a file.
void AddIfName(TStrArray& Out, std::string Text) {
  if (IsBlank(Text)) return;
  if (FileListMayBeName(Text) || FileListMayBeName(TrimStr(Text))) Out.push_back(std::move(Text));
}

}  // namespace

bool FileListMayBeName(std::string_view S) {
  // The root or a bare drive alone is no name of a file.
  if (S.size() < 2 || IsBlank(S) || (IsDrivePath(S) && S.size() == 3)) return false;
  return IsDrivePath(S) || S.find('/') != std::string_view::npos;
}

TStrArray FileListNameCandidates(std::string_view Name) {
  TStrArray out{std::string(Name)};
  std::string t = TrimStr(Name);
  if (!t.empty() && t.size() != Name.size()) out.push_back(std::move(t));
  return out;
}

std::string FileListResolveName(std::string_view Name, std::string_view Folder) {
  if (IsDrivePath(Name)) return std::string(Name);
  std::string full;
  if (!Name.empty() && Name[0] == '/') {
    full = Name;
  } else {
    full.reserve(Folder.size() + 1 + Name.size());
    full = Folder;
    full += '/';
    full += Name;
  }
  const bool absolute = !full.empty() && full[0] == '/';
  std::vector<std::string_view> parts;
  LexicalPathParts(full, parts);
  std::string out;
  out.reserve(full.size());
  if (absolute) out += '/';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  if (out.empty()) out = ".";
  return out;
}

bool FileListIsUTF8(std::string_view S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(S[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

TStrArray FileListPlainNames(const std::string& Text) {
  TStrArray out;
  for (std::string& line : Lines(Text))
    if (!IsBlank(line)) out.push_back(std::move(line));
  return out;
}

bool FileListCellIsPath(const std::string& Cell, std::string& Path) {
  if (!FileListMayBeName(Cell) && !FileListMayBeName(TrimStr(Cell))) return false;
  Path = Cell;
  return true;
}

bool FileListDIFLineName(std::string_view Line, std::string& Name) {
  // Every string value stands on a line of its own, in double quotes, a quote inside it
  // doubled.
  if (Line.size() < 2 || Line.front() != '"' || Line.back() != '"') return false;
  std::string value;
  value.reserve(Line.size() - 2);
  for (size_t i = 1; i + 1 < Line.size(); ++i) {
    value += Line[i];
    if (Line[i] == '"' && i + 2 < Line.size() && Line[i + 1] == '"') ++i;
  }
  TStrArray one;
  AddIfName(one, std::move(value));
  if (one.empty()) return false;
  Name = std::move(one.front());
  return true;
}

TStrArray FileListDIFNames(const std::string& Text) {
  TStrArray out;
  std::string name;
  for (const std::string& line : Lines(Text))
    if (FileListDIFLineName(line, name)) out.push_back(std::move(name));
  return out;
}

TStrArray FileListHTMLNames(const std::string& Text) {
  TStrArray out;
  size_t p = Text.find('>');
  while (p != std::string::npos) {
    const size_t lt = Text.find('<', p + 1);
    if (lt == std::string::npos) break;
    if (lt > p + 1) AddIfName(out, DOMDecodeHTMLEntities(std::string_view(Text).substr(p + 1, lt - p - 1)));
    p = Text.find('>', lt + 1);
  }
  return out;
}

bool TFileListM3UReader::Line(std::string_view Line, TFileListPlaylistEntry& Entry) {
  if (!Line.empty() && Line[0] == '#') {
    if (Line.substr(0, 8) != "#EXTINF:") return false;  // any other directive, or a comment
    std::string before, after;
    if (!SplitFirst(std::string(Line.substr(8)), ",", before, after)) return false;
    int32_t seconds = 0;
    if (TryStrToInt(TrimStr(before), seconds)) FDuration = seconds;
    std::string a, t;
    if (SplitFirst(TrimStr(after), " - ", a, t)) {
      FArtist = TrimStr(a);
      FTitle = TrimStr(t);
    }
    return false;
  }
  if (IsBlank(Line)) return false;
  Entry = TFileListPlaylistEntry();
  Entry.FileName = FileListResolveName(Line, FFolder);
  Entry.Artist = std::move(FArtist);
  Entry.Title = std::move(FTitle);
  Entry.Duration = FDuration;
  FArtist.clear();
  FTitle.clear();
  FDuration = 0;
  return true;
}

TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder) {
  TFileListPlaylistEntries out;
  TFileListM3UReader reader(Folder);
  TFileListPlaylistEntry e;
  for (const std::string& line : Lines(Text))
    if (reader.Line(line, e)) out.push_back(std::move(e));
  return out;
}

bool FileListEMPEntry(std::string_view Line, TFileListPlaylistEntry& Entry) {
  TStrArray f;
  Explode(f, "|", Line);
  if (f.size() < 8) return false;
  Entry = TFileListPlaylistEntry();
  Entry.FileName = f[7];
  Entry.Artist = f[0];
  Entry.Title = f[1];
  Entry.Duration = DurationTextToSeconds(f[2], ":");
  Entry.Album = f[3];
  Entry.Track = f[4];
  Entry.Year = f[5];
  Entry.Genre = f[6];
  return true;
}

TFileListPlaylistEntries FileListEMPEntries(const std::string& Text) {
  TFileListPlaylistEntries out;
  TFileListPlaylistEntry e;
  for (const std::string& line : Lines(Text))
    if (FileListEMPEntry(line, e)) out.push_back(std::move(e));
  return out;
}
