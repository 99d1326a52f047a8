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
#include <vector>

#include "ZelBasic.h"

// One entry of a playlist with the values the playlist gives for it.
struct TFileListPlaylistEntry {
  std::string FileName;
  std::string Artist, Title;
  int32_t Duration = 0;  // seconds
  std::string Album, Track, Year, Genre;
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
// The texts between the end of one tag and the start of the next (entities decoded) that may
// name a file.
TStrArray FileListHTMLNames(const std::string& Text);
// The entries of an M3U or M3U8 text; relative names are resolved against Folder.
TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder);
// The entries of an EMP text: lines of at least eight "|"-separated fields, field 7 the name.
TFileListPlaylistEntries FileListEMPEntries(const std::string& Text);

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
