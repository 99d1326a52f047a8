// The framework's fixed knowledge of file extensions: the 14 file categories with their
// keys and English names, the category of every known extension, the coarser file type
// groups that caption open-dialog filters, and building such filter entries.
// Stateless functions over fixed tables; no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZelBasic.h"

// File categories. 0 is given to folders only; 13 to every extension not known.
constexpr int32_t fcFolder = 0;
constexpr int32_t fcText = 1;
constexpr int32_t fcImage = 2;
constexpr int32_t fcAudio = 3;
constexpr int32_t fcVideo = 4;
constexpr int32_t fcDocument = 5;
constexpr int32_t fcSpreadsheet = 6;
constexpr int32_t fcWebsite = 7;
constexpr int32_t fcFont = 8;
constexpr int32_t fcExecutable = 9;
constexpr int32_t fcArchive = 10;
constexpr int32_t fcPlaylist = 11;
constexpr int32_t fcSourceCode = 12;
constexpr int32_t fcOther = 13;
constexpr int32_t FileCategoryCount = 14;

// File type groups of open-dialog filters; 8 for every extension not listed.
constexpr int32_t ftgText = 0;
constexpr int32_t ftgImages = 1;
constexpr int32_t ftgAudio = 2;
constexpr int32_t ftgVideos = 3;
constexpr int32_t ftgDocuments = 4;
constexpr int32_t ftgSpreadsheets = 5;
constexpr int32_t ftgWebsites = 6;
constexpr int32_t ftgFonts = 7;
constexpr int32_t ftgOther = 8;

// One group of an extension list: its file type group and its extensions in the order met.
struct TFileExtensionFileTypeRec {
  int32_t Group = ftgOther;
  TStrArray Extensions;
};
using TFileExtensionFileTypeRecArr = std::vector<TFileExtensionFileTypeRec>;

// Category of an extension given without its dot; compared after ASCII upper-casing.
int32_t GetFileCategoryByExtension(std::string_view Ext);
// Singular or plural English name; Name is left alone for a number outside 0..13.
void GetFileCategoryName(int32_t Category, bool Plural, std::string& Name);
// Persisted key ("image", "sourcecode" ...); Key is left alone for a number outside 0..13.
void GetFileCategoryKey(int32_t Category, std::string& Key);
// Exact, case-sensitive lookup of a key; -1 when unknown.
int32_t GetFileCategoryByKey(std::string_view Key);
// Categories of the keys in Text split at Separator (pieces trimmed of bytes below 33);
// unknown keys and empty pieces are skipped, duplicates kept.
void FileCategoryKeysToArray(std::string_view Text, char Separator, TIntArray& Categories);
// File type group of an extension given without its dot (ASCII upper-casing); 8 when not listed.
int32_t GetFileTypeGroupByExtension(std::string_view Ext);
// Groups in the order their first extension occurs, each with its extensions in input order.
void GroupExtensionsByFileType(TFileExtensionFileTypeRecArr& Groups, const TStrArray& Extensions);
// "Caption (*.a;*.b)|*.a;*.b", or "Caption (*.*)|*.*" without extensions.
void BuildDialogFilterEntry(std::string_view Caption, const TStrArray& Extensions, std::string& Entry);
