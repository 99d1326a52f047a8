// Finding file names in the files a file list imports: plain lists, table cells, DIF texts,
// web pages and M3U and EMP playlists. Texts in, names out: nothing here touches the file
// system, so every reader runs on any input (and is fuzzed so). No Qt.
#pragma once

#include <cstdint>
#include <string>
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

// The lines of a plain list, trimmed of bytes below 33; empty lines left out.
TStrArray FileListPlainNames(const std::string& Text);
// A table cell that names a file: a cell holding a path separator whose trimmed text starts
// with an absolute path ("C:\..." or "/..."). Path := the trimmed cell.
bool FileListCellIsPath(const std::string& Cell, std::string& Path);
// Absolute names in double quotes (DIF texts).
TStrArray FileListDIFNames(const std::string& Text);
// Absolute names standing between the end of one tag and the start of the next (web pages).
TStrArray FileListHTMLNames(const std::string& Text);
// The entries of an M3U or M3U8 text; relative names are joined to Folder with "/".
TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder);
// The entries of an EMP text: lines of at least eight "|"-separated fields, field 7 the name.
TFileListPlaylistEntries FileListEMPEntries(const std::string& Text);
