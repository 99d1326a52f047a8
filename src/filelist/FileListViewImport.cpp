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

TStrArray FileListDIFNames(const std::string& Text) {
  // Every string value stands on a line of its own, in double quotes, a quote inside it
  // doubled.
  TStrArray out;
  for (const std::string& line : Lines(Text)) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    std::string value;
    value.reserve(line.size() - 2);
    for (size_t i = 1; i + 1 < line.size(); ++i) {
      value += line[i];
      if (line[i] == '"' && i + 2 < line.size() && line[i + 1] == '"') ++i;
    }
    AddIfName(out, std::move(value));
  }
  return out;
}

TStrArray FileListHTMLNames(const std::string& Text) {
  TStrArray out;
  size_t p = Text.find('>');
  while (p != std::string::npos) {
    const size_t lt = Text.find('<', p + 1);
    if (lt == std::string::npos) break;
    if (lt > p + 1) AddIfName(out, DOMDecodeEntities(std::string_view(Text).substr(p + 1, lt - p - 1)));
    p = Text.find('>', lt + 1);
  }
  return out;
}

TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder) {
  TFileListPlaylistEntries out;
  std::string artist, title;
  int32_t duration = 0;
  for (const std::string& line : Lines(Text)) {
    if (line.rfind("#EXTM3U", 0) == 0) continue;
    if (line.rfind("#EXTINF:", 0) == 0) {
      std::string before, after;
      if (!SplitFirst(line.substr(8), ",", before, after)) continue;
      int32_t seconds = 0;
      if (TryStrToInt(TrimStr(before), seconds)) duration = seconds;
      std::string a, t;
      if (SplitFirst(TrimStr(after), " - ", a, t)) {
        artist = TrimStr(a);
        title = TrimStr(t);
      }
      continue;
    }
    if (IsBlank(line)) continue;
    TFileListPlaylistEntry e;
    e.FileName = FileListResolveName(line, Folder);
    e.Artist = artist;
    e.Title = title;
    e.Duration = duration;
    out.push_back(std::move(e));
    artist.clear();
    title.clear();
    duration = 0;
  }
  return out;
}

TFileListPlaylistEntries FileListEMPEntries(const std::string& Text) {
  TFileListPlaylistEntries out;
  for (const std::string& line : Lines(Text)) {
    TStrArray f;
    Explode(f, "|", line);
    if (f.size() < 8) continue;
    TFileListPlaylistEntry e;
    e.FileName = f[7];
    e.Artist = f[0];
    e.Title = f[1];
    e.Duration = DurationTextToSeconds(f[2], ":");
    e.Album = f[3];
    e.Track = f[4];
    e.Year = f[5];
    e.Genre = f[6];
    out.push_back(std::move(e));
  }
  return out;
}
