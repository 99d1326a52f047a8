// Finding file names in the files a file list imports: plain lists, table cells, DIF texts,
// web pages and M3U and EMP playlists. Texts in, names out: nothing here touches the file
// system, so every reader runs on any input (and is fuzzed so). No Qt.
//
// Names come out as the file writes them (bytes kept, no blanks trimmed): a Linux name may
// begin or end with a blank and need not be UTF-8. The list decides which of the written
// and the trimmed form names a file (FileListNameCandidates) and where a relative name lies
// (FileListResolveName).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZelBasic.h"

// One entry of a playlist with the values the playlist gives for it.
struct TFileListPlaylistEntry {
  std::string FileName;
  std::string Artist, Title;
  int32_t Duration = 0;  // seconds
  std::string Album, Track, Year, Genre;
  // How many times in a row the list gives the entry (a table's repeated cells).
  int64_t Count = 1;
};
using TFileListPlaylistEntries = std::vector<TFileListPlaylistEntry>;

// The lines of a plain list as written; lines that are empty or blank (bytes below 33 only)
// are left out.
TStrArray FileListPlainNames(const std::string& Text);
// A table cell that may name a file: a cell holding a "/" (or a drive path "C:\..."), not
// blank. Path := the cell as written.
bool FileListCellIsPath(const std::string& Cell, std::string& Path);
// The string values of a DIF text (quoted lines, doubled quotes undone) that may name a file.
TStrArray FileListDIFNames(const std::string& Text);
// The same for one line: true when it holds such a value.
bool FileListDIFLineName(std::string_view Line, std::string& Name);
// The texts between the end of one tag and the start of the next (entities decoded, the
// named references of HTML 4 too) that may name a file.
TStrArray FileListHTMLNames(const std::string& Text);
// The same for a text handed over in pieces: Each gets every name as it is found. Texts
// between tags too long for any file name are passed over without being held.
class TFileListHTMLNameReader {
 public:
  static constexpr size_t MaxNameText = size_t(4) << 20;
  template <class F>
  void Feed(std::string_view Piece, F&& Each) {
    const size_t from = FBuf.size();
    FBuf.append(Piece);
    Names(from, false, Each);
  }
  template <class F>
  void Finish(F&& Each) {
    Names(FBuf.size(), true, Each);
  }

 private:
  // From: where the bytes not looked at yet begin (what is before holds no "<" but at 0).
  template <class F>
  void Names(size_t From, bool Last, F&& Each) {
    if (FSkipping) {
      const size_t lt = FBuf.find('<', From);
      if (lt == std::string::npos) {
        FBuf.clear();
        return;
      }
      FBuf.erase(0, lt);
      FSkipping = false;
      From = 0;
    }
    // What ends with the last "<" is complete; the rest waits for more.
    size_t lt = std::string::npos;
    if (Last) {
      lt = FBuf.size();
    } else {
      const size_t in = std::string_view(FBuf).substr(From).rfind('<');
      if (in != std::string_view::npos) lt = From + in;
    }
    if (lt == std::string::npos || lt == 0) {
      if (FBuf.size() > MaxNameText) {
        // A text that long names no file: pass over it up to the next tag.
        FBuf.clear();
        FSkipping = true;
      }
      return;
    }
    const size_t cut = Last ? lt : lt + 1;
    for (std::string& n : FileListHTMLNames(FBuf.substr(0, cut))) Each(n);
    FBuf.erase(0, cut);
  }
  std::string FBuf;
  bool FSkipping = false;
};
// The entries of an M3U or M3U8 text; relative names are resolved against Folder.
TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder);
// The same line by line: every line that starts with "#" is a directive or a comment
// ("#EXTINF:" gives the duration, artist and title of the entry that follows), every other
// line that is not blank is an entry.
class TFileListM3UReader {
 public:
  explicit TFileListM3UReader(std::string AFolder) : FFolder(std::move(AFolder)) {}
  // True when the line is an entry (then in Entry, with the values the lines before it gave).
  bool Line(std::string_view Line, TFileListPlaylistEntry& Entry);

 private:
  std::string FFolder, FArtist, FTitle;
  int32_t FDuration = 0;
};
// The entries of an EMP text: lines of at least eight "|"-separated fields, field 7 the name.
TFileListPlaylistEntries FileListEMPEntries(const std::string& Text);
// The same for one line: true when it is an entry.
bool FileListEMPEntry(std::string_view Line, TFileListPlaylistEntry& Entry);

// A name may name a file: absolute ("/...", or a drive path "C:\..."; not the root alone),
// or relative with a "/".
bool FileListMayBeName(std::string_view S);
// The name as written, then its trimmed form when that differs and is not empty.
TStrArray FileListNameCandidates(std::string_view Name);
// Name resolved against Folder when relative (Folder absolute), then normalised: "." parts
// and repeated "/" go, ".." takes the part before it away (never above the root). A drive
// path ("C:\...") stays as it is.
std::string FileListResolveName(std::string_view Name, std::string_view Folder);
// The bytes form valid UTF-8.
bool FileListIsUTF8(std::string_view S);
