#include "FileListViewImport.h"

#include "ZelRegex.h"
#include "ZelTextFiles.h"

namespace {

// An absolute path: a drive letter, colon and backslash, or a "/"; then one or more
// characters that cannot stand in a path ("<", ">", "|", ":", "?") and, in quoted names, no
// double quote.
const char* const PathPattern = "[A-Za-z]:\\\\[^<>|:?]+|/[^<>|:?]+";
const char* const DIFPattern = "\"([A-Za-z]:\\\\[^<>|:?\"]+|/[^<>|:?\"]+)\"";
const char* const HTMLPattern = ">([A-Za-z]:\\\\[^<>|:?]+|/[^<>|:?]+)<";

TStrArray Lines(const std::string& Text) {
  TStrArray lines;
  ExplodeAtLineBreak(lines, Text);
  return lines;
}

TStrArray TrimmedSubMatches(const std::string& Text, const char* Pattern) {
  TRegexStatus status;
  TStrArray names = RegexSubMatches(Text, Pattern, true, status);
  TStrArray out;
  for (const std::string& n : names) {
    std::string t = TrimStr(n);
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

// Splits at the first Separator; false when it does not occur.
bool SplitFirst(const std::string& S, const std::string& Separator, std::string& Before, std::string& After) {
  const size_t p = S.find(Separator);
  if (p == std::string::npos) return false;
  Before = S.substr(0, p);
  After = S.substr(p + Separator.size());
  return true;
}

}  // namespace

TStrArray FileListPlainNames(const std::string& Text) {
  TStrArray out;
  for (const std::string& line : Lines(Text)) {
    std::string t = TrimStr(line);
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

bool FileListCellIsPath(const std::string& Cell, std::string& Path) {
  if (Cell.find('\\') == std::string::npos && Cell.find('/') == std::string::npos) return false;
  const std::string t = TrimStr(Cell);
  TRegexStatus status;
  if (RegexPos(t, PathPattern, status) != 1) return false;
  Path = t;
  return true;
}

TStrArray FileListDIFNames(const std::string& Text) { return TrimmedSubMatches(Text, DIFPattern); }

TStrArray FileListHTMLNames(const std::string& Text) { return TrimmedSubMatches(Text, HTMLPattern); }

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
    if (TrimStr(line).empty()) continue;
    TFileListPlaylistEntry e;
    const bool absolute = line.compare(0, 1, "/") == 0 || line.compare(1, 2, ":\\") == 0;
    e.FileName = absolute ? line : Folder + "/" + line;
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
