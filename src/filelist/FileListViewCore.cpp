/*
 * Holds the rows and columns of a file list and turns its stored entries into cell texts. The
 * constructor registers the built-in columns from the tables below, then picks the visible ones;
 * UpdateColumns copies captions, widths and alignments from the column records into the view's
 * columns. To draw a row, ListViewData maps it to an entry, through the filter's index list when
 * filtering is on, and asks GetCellText for one text per visible column. Links between these parts
 * are positions, not pointers: visible columns are indexes into ColumnInfos, and entries hold
 * indexes into shared arrays of audio, image, text and other details. Reordering or clearing one
 * of those vectors therefore means updating the indexes that refer to it.
 */
#include "FileListViewCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZelAudioInfoConsts.h"
#include "ZelFileExtensions.h"
#include "ZelTextFiles.h"

// ---------------------------------------------------------------------------
// Column types
// ---------------------------------------------------------------------------

namespace {

// Persisted identifiers of the types 0..74, by ordinal.
const char* const ColumnTypeIds[] = {
    "none",  // 0
    "name",  // 1
    "ext",  // 2
    "type",  // 3
    "size",  // 4
    "date",  // 5
    "path",  // 6
    "folder",  // 7
    "numbering",  // 8
    "filecount_direct",  // 9
    "foldercount_direct",  // 10
    "filecount_all",  // 11
    "foldercount_all",  // 12
    "foldersize_direct",  // 13
    "path_length",  // 14
    "folder_level",  // 15
    "folder_deepness",  // 16
    "volume_name",  // 17
    "date_modified",  // 18
    "date_accessed",  // 19
    "date_created",  // 20
    "text_encoding",  // 21
    "text_bom",  // 22
    "text_encodingwithbom",  // 23
    "text_linebreaktype",  // 24
    "text_linecount",  // 25
    "text_charcount",  // 26
    "text_wordcount",  // 27
    "text_firstchars",  // 28
    "image_width",  // 29
    "image_height",  // 30
    "image_aspectratio",  // 31
    "image_colordepth",  // 32
    "image_colorspace",  // 33
    "image_reshoriz",  // 34
    "image_resvert",  // 35
    "image_imgcount",  // 36
    "audio_artist",  // 37
    "audio_title",  // 38
    "audio_album",  // 39
    "audio_track",  // 40
    "audio_discnumber",  // 41
    "audio_duration",  // 42
    "audio_year",  // 43
    "audio_genre",  // 44
    "audio_comment",  // 45
    "audio_samplerate",  // 46
    "audio_bitrate",  // 47
    "audio_channels",  // 48
    "video_width",  // 49
    "video_height",  // 50
    "video_aspectratio",  // 51
    "video_duration",  // 52
    "video_fps",  // 53
    "video_bitrate",  // 54
    "document_author",  // 55
    "document_title",  // 56
    "document_pagecount",  // 57
    "attribute_hidden",  // 58
    "attribute_readonly",  // 59
    "attribute_rating",  // 60
    "attribute_link",  // 61
    "checksum_md5",  // 62
    "checksum_crc32",  // 63
    "checksum_crc32b",  // 64
    "checksum_sha1",  // 65
    "checksum_sha224",  // 66
    "checksum_sha256",  // 67
    "checksum_sha384",  // 68
    "checksum_sha512",  // 69
    "combined_width",  // 70
    "combined_height",  // 71
    "combined_aspectratio",  // 72
    "combined_duration",  // 73
    "status",  // 74
};
// This is the highest built-in ordinal, not the length of the id table: counting "none" at 0, that
// table has 75 entries. Loops over the ids therefore run up to and including this value.
constexpr int32_t BuiltInColumnCount = 74;
// A type added at the end needs its id here and its row in ColumnDefaults as well, otherwise one
// of the two size checks stops the build. Ids are what gets persisted, so changing an existing one
// makes FileListViewColumnTypeFromStr reject stored text that still uses the old one.
static_assert(sizeof(ColumnTypeIds) / sizeof(ColumnTypeIds[0]) == BuiltInColumnCount + 1);

// Default caption, width, alignment and registration order of the built-in types, by ordinal.
const TFileListViewColumnDefault ColumnDefaults[] = {
    {flvColName, "Name", 150, taLeftJustify, 1},
    {flvColExt, "Format", 80, taLeftJustify, 4},
    {flvColType, "Type", 90, taLeftJustify, 5},
    {flvColSize, "Size", 100, taRightJustify, 2},
    {flvColDate, "Date", 135, taLeftJustify, 3},
    {flvColPath, "Path", 300, taLeftJustify, 6},
    {flvColFolder, "Folder", 90, taLeftJustify, 19},
    {flvColNumbering, "Number", 90, taRightJustify, 20},
    {flvColFileCountDirect, "File Count Direct", 90, taRightJustify, 16},
    {flvColFolderCountDirect, "Folder Count Direct", 90, taRightJustify, 17},
    {flvColFileCountAll, "File Count", 90, taRightJustify, 14},
    {flvColFolderCountAll, "Folder Count", 90, taRightJustify, 15},
    {flvColFolderSizeDirect, "Folder Size Direct", 90, taRightJustify, 18},
    {flvColPathLength, "Path Length", 90, taRightJustify, 7},
    {flvColFolderLevel, "Folder Level", 90, taRightJustify, 12},
    {flvColFolderDeepness, "Deepness", 90, taRightJustify, 13},
    {flvColVolumeName, "Volume Name", 110, taLeftJustify, 11},
    {flvColDateModified, "Modified", 135, taLeftJustify, 8},
    {flvColDateAccessed, "Accessed", 135, taLeftJustify, 9},
    {flvColDateCreated, "Created", 135, taLeftJustify, 10},
    {flvColTextEncoding, "Encoding", 110, taLeftJustify, 22},
    {flvColTextBOM, "BOM", 45, taLeftJustify, 24},
    {flvColTextEncodingWithBOM, "Encoding", 110, taLeftJustify, 23},
    {flvColTextLineBreakType, "Line Break", 95, taLeftJustify, 25},
    {flvColTextLineCount, "Lines", 70, taRightJustify, 26},
    {flvColTextCharCount, "Characters", 70, taRightJustify, 27},
    {flvColTextWordCount, "Words", 70, taRightJustify, 28},
    {flvColTextFirstChars, "First Characters", 100, taLeftJustify, 29},
    {flvColImageWidth, "Width", 80, taRightJustify, 48},
    {flvColImageHeight, "Height", 80, taRightJustify, 49},
    {flvColImageAspectRatio, "Aspect Ratio", 110, taRightJustify, 50},
    {flvColImageColorDepth, "Color Depth", 80, taRightJustify, 51},
    {flvColImageColorSpace, "Color Space", 100, taLeftJustify, 52},
    {flvColImageResHoriz, "Horizontal Resolution", 80, taRightJustify, 53},
    {flvColImageResVert, "Vertical Resolution", 80, taRightJustify, 54},
    {flvColImageImgCount, "Image Count", 80, taRightJustify, 55},
    {flvColAudioArtist, "Artist", 100, taLeftJustify, 30},
    {flvColAudioTitle, "Title", 120, taLeftJustify, 31},
    {flvColAudioAlbum, "Album", 120, taLeftJustify, 32},
    {flvColAudioTrack, "Track", 60, taLeftJustify, 33},
    {flvColAudioDiscNumber, "Disc Number", 60, taLeftJustify, 34},
    {flvColAudioDuration, "Duration", 70, taRightJustify, 35},
    {flvColAudioYear, "Year", 60, taLeftJustify, 36},
    {flvColAudioGenre, "Genre", 90, taLeftJustify, 37},
    {flvColAudioComment, "Comment", 120, taLeftJustify, 38},
    {flvColAudioSampleRate, "SampleRate", 75, taRightJustify, 39},
    {flvColAudioBitRate, "BitRate", 75, taRightJustify, 40},
    {flvColAudioChannels, "Channels", 75, taLeftJustify, 41},
    {flvColVideoWidth, "Width", 80, taRightJustify, 42},
    {flvColVideoHeight, "Height", 80, taRightJustify, 43},
    {flvColVideoAspectRatio, "Aspect Ratio", 110, taRightJustify, 44},
    {flvColVideoDuration, "Duration", 70, taRightJustify, 45},
    {flvColVideoFPS, "FPS", 60, taRightJustify, 46},
    {flvColVideoBitrate, "BitRate", 75, taRightJustify, 47},
    {flvColDocumentAuthor, "Author", 120, taLeftJustify, 56},
    {flvColDocumentTitle, "Title", 120, taLeftJustify, 57},
    {flvColDocumentPageCount, "Page Count", 75, taRightJustify, 58},
    {flvColAttributeHidden, "Hidden", 110, taLeftJustify, 59},
    {flvColAttributeReadOnly, "ReadOnly", 110, taLeftJustify, 60},
    {flvColAttributeRating, "Rating", 75, taRightJustify, 61},
    {flvColAttributeLink, "Link", 150, taLeftJustify, 62},
    {flvColCheckSumMD5, "MD5", 90, taLeftJustify, 67},
    {flvColCheckSumCRC32, "CRC32", 90, taLeftJustify, 68},
    {flvColCheckSumCRC32B, "CRC32B", 90, taLeftJustify, 69},
    {flvColCheckSumSHA1, "SHA1", 90, taLeftJustify, 70},
    {flvColCheckSumSHA2_224, "SHA224", 90, taLeftJustify, 71},
    {flvColCheckSumSHA2_256, "SHA256", 90, taLeftJustify, 72},
    {flvColCheckSumSHA2_384, "SHA384", 90, taLeftJustify, 73},
    {flvColCheckSumSHA2_512, "SHA512", 90, taLeftJustify, 74},
    {flvColCombinedWidth, "Width", 80, taRightJustify, 63},
    {flvColCombinedHeight, "Height", 80, taRightJustify, 64},
    {flvColCombinedAspectRatio, "Aspect Ratio", 110, taRightJustify, 65},
    {flvColCombinedDuration, "Duration", 70, taRightJustify, 66},
    {flvColStatus, "Status", 110, taLeftJustify, 21},
};
// This checks the number of rows, not their order. FileListViewColumnDefault reads row ordinal -
// 1, so the rows must stay in ordinal order with no row for flvColNone. The display order comes
// from the last field of each row, which runs from 1 to 74 without repeats.
static_assert(sizeof(ColumnDefaults) / sizeof(ColumnDefaults[0]) == BuiltInColumnCount);

// Works on single bytes and changes A to Z only, independent of the locale. The bytes of
// multi-byte UTF-8 characters are all above 127, so they pass through unchanged.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// The counterpart of AsciiLower with the same limits; GetCellText uses it to show a line break key
// such as "crlf" as "CRLF".
std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// Replaces the first occurrence of From by To; nothing when From does not occur.
void ReplaceFirst(std::string& s, const std::string& From, const std::string& To) {
  const size_t p = s.find(From);
  if (p != std::string::npos) s.replace(p, From.size(), To);
}

// The first Count characters (code points) of a UTF-8 text.
std::string Utf8Head(const std::string& s, int32_t Count) {
  // A negative count would not enter the loop either, but zero is a legitimate setting and gives
  // an empty text here without decoding anything.
  if (Count <= 0) return std::string();
  size_t pos = 0;
  for (int32_t n = 0; n < Count && pos < s.size(); ++n) {
    size_t len = 0;
    UTF8DecodeChar(s, pos, len);
    // A reported length of 0 still moves on by one byte, so bytes that do not decode cannot stall
    // the loop; each such byte then counts as one character.
    pos += len ? len : 1;
  }
  return s.substr(0, pos);
}

std::string IntText(int64_t v) { return std::to_string(v); }

// A number with at most two decimals and neither trailing zeros nor a leading zero before the
// decimal separator (the float pattern "#.##"); 0 gives an empty text.
std::string FloatUpToTwoDecimals(double v) {
  // Rounding to two decimals comes first and the zeros are cut from the result: 23.976 becomes
  // "23.98", 25 goes from "25.00" to "25", and 0.5 goes from "0.50" through "0.5" to ".5".
  std::string s = FormatFloatFixed(v, 2, false);
  const char sep = GetDecimalSeparator();
  const size_t p = s.find(sep);
  // Zeros are cut only when a separator is present. Without this test a whole number such as "100"
  // would shrink to "1".
  if (p != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Once all decimals are gone the separator is left at the end, as in "25.", and has to go too.
    if (!s.empty() && s.back() == sep) s.pop_back();
  }
  // This test must come after the trailing zeros are cut, so that a small value counts as zero as
  // well: 0.001 is rounded to "0.00", cut to "0" and then shown as nothing.
  if (s == "0" || s == "-0") return std::string();
  if (s.size() >= 2 && s[0] == '0' && s[1] == sep) s.erase(0, 1);
  else if (s.size() >= 3 && s[0] == '-' && s[1] == '0' && s[2] == sep) s.erase(1, 1);
  return s;
}

// Round to the nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double v) {
  // nearbyint follows the current floating-point rounding mode, whose default is nearest with
  // halves to even: 2.5 gives 2 and 3.5 gives 4. The result depends on that mode being left at its
  // default.
  const double r = std::nearbyint(v);
  // Converting a double outside the range of int64_t is undefined behaviour, so NaN, infinities
  // and values beyond about 9.2e18 are turned into 0 before the cast.
  if (!std::isfinite(r) || r > 9.2e18 || r < -9.2e18) return 0;
  return int64_t(r);
}

}  // namespace

// Gives the text form that FileListViewColumnTypeFromStr reads back. Index matters for the three
// custom kinds only, where it is appended to the prefix: a custom integer column with index 3
// becomes "int3". The fallback "unknown" does not read back as a type.
std::string FileListViewColumnTypeToStr(TFileListViewColumnType ColumnType, int32_t Index) {
  const int32_t t = int32_t(ColumnType);
  if (t >= 0 && t <= BuiltInColumnCount) return ColumnTypeIds[t];
  switch (ColumnType) {
    case flvColCustomStr: return "str" + std::to_string(Index);
    case flvColCustomInt: return "int" + std::to_string(Index);
    case flvColCustomDynamicContent: return "dyn" + std::to_string(Index);
    default: return "unknown";
  }
}

// Tries the built-in ids first, then two alternative spellings, then a three-letter prefix with a
// number, so "dyn12" gives flvColCustomDynamicContent with Index 12. On failure the outputs are
// flvColNone and 0. The text "none" gives the same outputs but returns true, so callers must look
// at the result to tell the two apart.
bool FileListViewColumnTypeFromStr(const std::string& S, TFileListViewColumnType& ColumnType, int32_t& Index) {
  Index = 0;
  for (int32_t t = 0; t <= BuiltInColumnCount; ++t)
    if (S == ColumnTypeIds[t]) {
      ColumnType = TFileListViewColumnType(t);
      return true;
    }
  // "format" and "number" are accepted on input only; writing these types yields "ext" and
  // "numbering".
  if (S == "format") {
    ColumnType = flvColExt;
    return true;
  }
  if (S == "number") {
    ColumnType = flvColNumbering;
    return true;
  }
  ColumnType = flvColNone;
  // The shortest custom id is a prefix plus one digit, such as "str0". The check also keeps
  // substr(3) from being handed an empty number.
  if (S.size() < 4) return false;
  int32_t n = 0;
  if (!TryStrToInt(std::string_view(S).substr(3), n)) return false;
  const std::string prefix = S.substr(0, 3);
  if (prefix == "str") ColumnType = flvColCustomStr;
  else if (prefix == "int") ColumnType = flvColCustomInt;
  else if (prefix == "dyn") ColumnType = flvColCustomDynamicContent;
  else return false;
  // Index is set after the prefix has been accepted, so a text like "abc12" fails with Index still
  // 0.
  Index = n;
  return true;
}

// Copies the table row of a built-in type. For flvColNone, the custom types and anything else
// outside 1 to 74 it returns false and leaves Default untouched, so the caller must not read it
// then.
bool FileListViewColumnDefault(TFileListViewColumnType ColumnType, TFileListViewColumnDefault& Default) {
  const int32_t t = int32_t(ColumnType);
  if (t < 1 || t > BuiltInColumnCount) return false;
  // The table starts at ordinal 1, hence the shift: flvColSize, ordinal 4, is row 3.
  Default = ColumnDefaults[t - 1];
  return true;
}

// ---------------------------------------------------------------------------
// Records, texts and formats
// ---------------------------------------------------------------------------

TFileListViewAudioInfo FileListViewAudioPlaceholder(const std::string& FileName) {
  // Guesses artist and title from the file name alone. "Music/Artist - Song.mp3" gives Artist
  // "Artist" and Title "Song"; a name without " - " becomes the title as a whole. The remaining
  // fields keep the record's initial values.
  TFileListViewAudioInfo r;
  r.Channels = aicUnknown;
  r.SourceFileName = FileName;
  const size_t slash = FileName.rfind('/');
  std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  // The folder part has already been removed, so a dot in a folder name cannot be mistaken for the
  // start of the extension.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const size_t sep = name.find(" - ");
  if (sep == std::string::npos) {
    r.Title = name;
    return r;
  }
  const std::string first = TrimStr(std::string_view(name).substr(0, sep));
  // The split is at the first separator, which is three characters long; later ones stay in the
  // title. "A - B - C" gives artist "A" and title "B - C".
  const std::string second = TrimStr(std::string_view(name).substr(sep + 3));
  int32_t number = 0;
  // A first part that is a plain number is taken as a track number, not an artist: "01 - Song"
  // keeps the whole "01 - Song" as title and leaves the artist empty.
  if (TryStrToInt(first, number)) {
    r.Title = name;
  } else {
    r.Artist = first;
    r.Title = second;
  }
  return r;
}

TFileListViewImageInfo FileListViewImagePlaceholder(const std::string& FileName) {
  // Supplies a record with the colour space and image count filled in; width, height, depth and
  // resolution keep the record's initial values.
  TFileListViewImageInfo r;
  r.ColorSpace = "Unknown";
  r.ImageCount = 1;
  r.SourceFileName = FileName;
  return r;
}

TFileListViewStrRes FileListViewDefaultTexts() {
  // The position is the text's number, so entries may not be moved or removed, and unused numbers
  // keep an empty string. Raising flvStrCount needs a new entry here: a missing initialiser would
  // be a null pointer, which must not be assigned to a std::string in the loop below.
  static const char* const Defaults[flvStrCount] = {
    "OK",  // 0
    "Cancel",  // 1
    "",  // 2
    "Yes",  // 3
    "No",  // 4
    "Reset",  // 5
    "Reset to Default",  // 6
    "",  // 7
    "",  // 8
    "",  // 9
    "",  // 10
    "",  // 11
    "",  // 12
    "File Type",  // 13
    "",  // 14
    "",  // 15
    "",  // 16
    "",  // 17
    "",  // 18
    "Character",  // 19
    "Characters",  // 20
    "Word",  // 21
    "Words",  // 22
    "Search Subfolders",  // 23
    "Search Folder",  // 24
    "Add Files from Folder",  // 25
    "Add Files",  // 26
    "Error",  // 27
    "Directory not found.",  // 28
    "Current File",  // 29
    "Current Folder",  // 30
    "Searched Files",  // 31
    "Searched Folders",  // 32
    "Target File",  // 33
    "Found",  // 34
    "Last Found",  // 35
    "",  // 36
    "",  // 37
    "",  // 38
    "Note",  // 39
    "",  // 40
    "",  // 41
    "Open",  // 42
    "Open containing Folder",  // 43
    "Import File List",  // 44
    "Export File List",  // 45
    "Remove all",  // 46
    "Remove selected",  // 47
    "Remove not selected",  // 48
    "Remove nonexistent Files",  // 49
    "Remove Binary Files",  // 50
    "Remove Files with Status",  // 51
    "Remove Files with not Status",  // 52
    "Copy Files to Clipboard",  // 53
    "Copy File Paths to Clipboard",  // 54
    "",  // 55
    "",  // 56
    "",  // 57
    "",  // 58
    "",  // 59
    "",  // 60
    "File Properties",  // 61
    "List Properties",  // 62
    "",  // 63
    "",  // 64
    "",  // 65
    "",  // 66
    "",  // 67
    "",  // 68
    "Add Files",  // 69
    "",  // 70
    "",  // 71
    "",  // 72
    "",  // 73
    "Allowed Formats",  // 74
    "",  // 75
    "",  // 76
    "Update File List after Filter Change",  // 77
    "Always",  // 78
    "Ask",  // 79
    "Never",  // 80
    "Settings",  // 81
    "Update",  // 82
    "Application",  // 83
    "It was not possible to add all Files to the List.",  // 84
    "File is ",  // 85
    "Files are ",  // 86
    "already in the List.",  // 87
    "File has ",  // 88
    "Files have ",  // 89
    "a Format that is not allowed.",  // 90
    "Colors",  // 91
    "",  // 92
    "Columns",  // 93
    "",  // 94
    "",  // 95
    "",  // 96
    "",  // 97
    "",  // 98
    "",  // 99
    "",  // 100
    "",  // 101
    "",  // 102
    "",  // 103
    "",  // 104
    "",  // 105
    "",  // 106
    "",  // 107
    "",  // 108
    "",  // 109
    "",  // 110
    "Data Medium",  // 111
    "",  // 112
    "",  // 113
    "",  // 114
    "",  // 115
    "",  // 116
    "",  // 117
    "",  // 118
    "There is not enough free memory for more files, so the import was stopped. Files added: <X>",  // 119
    "There is not enough free memory for more files, so the folder search was stopped. Files added: <X>",  // 120
    ("A folder search or an import is still running in this list. Please wait until it has finished or cancel "
     "it."),  // 121
    "There is not enough free memory for more files, so adding the files was stopped. Files added: <X>",  // 122
  };
  TFileListViewStrRes t;
  for (int32_t i = 0; i < flvStrCount; ++i) t.Strings[size_t(i)] = Defaults[i];
  // Category names are not part of the table but are fetched once per category in singular and
  // plural, and stored by category number, which is how GetCellText looks up the type column.
  for (int32_t c = 0; c < FileCategoryCount; ++c) {
    GetFileCategoryName(c, false, t.CategoryNames[size_t(c)]);
    GetFileCategoryName(c, true, t.CategoryNamesPlural[size_t(c)]);
  }
  return t;
}

TStrArray FileListViewDefaultStatusTexts() {
  // The position is the status value. GetCellText indexes this list with an entry's Status and
  // with constants such as flvStatusLoadingFailed, so the order has to match those constants; a
  // status beyond the end is shown as "?".
  return {"New",
          "Changed",
          "Not Changed",
          "Canceled",
          "Processed",
          "Error",
          "Error - File not found",
          "Error - Invalid Filename",
          "Error - File already exists",
          "Error - Loading Failed",
          "Error - Processing Failed",
          "Error - Saving Failed"};
}

TFileListViewExportFormatInfo FileListViewDefaultExportFormat() {
  TFileListViewExportFormatInfo f;
  // Captions are stored by the type's ordinal. Slot 0 belongs to flvColNone, which has no default
  // row, and keeps its initial value.
  for (const auto& d : ColumnDefaults) f.ColumnCaptions[size_t(d.ColumnType)] = d.Caption;
  return f;
}

std::string FileListViewDateFormat(const std::string& ShortDateFormat, const std::string& LongTimeFormat) {
  // Builds one pattern with two-digit days and months and four-digit years, so that dates line up
  // in the column. "M/d/yy" with "h:nn:ss" is lowered to "m/d/yy h:nn:ss" and ends as "mm/dd/yyyy
  // h:nn:ss". The date part stands first, so a first-occurrence replacement reaches it before the
  // time part.
  std::string f = AsciiLower(ShortDateFormat + " " + LongTimeFormat);
  if (f.find("dd") == std::string::npos) ReplaceFirst(f, "d", "dd");
  if (f.find("mm") == std::string::npos) ReplaceFirst(f, "m", "mm");
  // The two-letter year is widened before the single letter is tried. In the reverse order "yy"
  // would have its first letter replaced and end up with five letters.
  if (f.find("yyyy") == std::string::npos) ReplaceFirst(f, "yy", "yyyy");
  if (f.find("yyyy") == std::string::npos) ReplaceFirst(f, "y", "yyyy");
  return f;
}

std::string FileListViewLineBreakKey(int32_t LineBreak) {
  // Codes of single control characters are their decimal values, such as 10 for "lf" and 13 for
  // "cr", and the pair is written as both in a row, 1310 for "crlf". Values without a key give
  // "unknown", which is also what the cell shows for a file without text details.
  switch (LineBreak) {
    case 1: return "auto";
    case 2: return "keep";
    case 3: return "system";
    case 4: return "binary";
    case 6: return "rnl";
    case 7: return "nochar";
    case 9: return "tab";
    case 10: return "lf";
    case 11: return "vt";
    case 12: return "ff";
    case 13: return "cr";
    case 21: return "nl";
    case 29: return "gs";
    case 30: return "rs";
    case 31: return "us";
    case 37: return "lf_ebcdic";
    case 85: return "nel";
    case 155: return "eol";
    case 1310: return "crlf";
    case 2028: return "ls";
    case 2029: return "ps";
    default: return "unknown";
  }
}

// ---------------------------------------------------------------------------
// The list: life cycle and rows
// ---------------------------------------------------------------------------

TFileListViewCore::TFileListViewCore()
    : FFileExtensionFilter(std::make_unique<TFileExtensionFilterObj>()),
      FFileNameFilter(std::make_unique<TFileNameFilterObj>()),
      FFileSizeFilter(std::make_unique<TFileSizeFilterObj>(-1, -1)),
      FDuplicateFilter(std::make_unique<TBloomFilter>(4027)) {
  LastFolder = ProgramFolder();
  // The date pattern is derived from ShortDateFormat and LongTimeFormat and then kept, so this has
  // to run before the first date cell is formatted.
  InitDateFormat();
  // Registration must come before the visible columns are chosen. Choosing first would make
  // ColumnInfoIndex create bare records, and the view's columns would start without captions and
  // widths.
  RegisterDefaultColumns();
  ColumnCategoryNameProc = [](TFileListViewColumnType, std::string& Text) { Text = "NOT IMPLEMENTED"; };
  SetDefaultVisibleColumns({flvColName, flvColDate, flvColSize, flvColPath});
  Texts = FileListViewDefaultTexts();
  ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColDate, 0}, {flvColPath, 0}};
  ExportFormat = FileListViewDefaultExportFormat();
  StatusTexts = FileListViewDefaultStatusTexts();
  ResetSettings();
  // The commands of the menu and the keys run the list's own operations (an owner or a test
  // may put others in their place).
  TFileListViewCommandHooks& H = CommandHooks;
  // Each command captures this list by its address. The functions must not be called after the
  // list is gone, and a copy of them placed in another list would still act on this one.
  H.RemoveAll = [this] { RemoveAll(); };
  H.RemoveSelected = [this] { RemoveSelected(); };
  H.RemoveNotSelected = [this] { RemoveNotSelected(); };
  H.RemoveBinaryFiles = [this] { RemoveBinaryFiles(); };
  H.RemoveNonexistentFiles = [this] { RemoveNonexistentFiles(); };
  H.RemoveFilesByStatus = [this](int32_t AStatus, bool AWithStatus) { RemoveFilesByStatus(AStatus, AWithStatus); };
  H.OpenSelectedFiles = [this] { OpenSelectedFiles(); };
  H.OpenContainingFolders = [this] { OpenContainingFolders(); };
  H.CopySelectedFilesToClipboard = [this] { CopySelectedFilesToClipboard(); };
  H.CopySelectedFilePathsToClipboard = [this] { CopySelectedFilePathsToClipboard(); };
  H.ShowSelectedFileProperties = [this] { ShowSelectedFileProperties(); };
  H.ShowListProperties = [this] { ShowListProperties(); };
  H.ShowFilterOptionsDialog = [this] { ShowFilterOptionsDialog(); };
  H.AddFileNames = [this](const TStrArray& AFiles, bool ARefresh) { AddFileNames(AFiles, ARefresh); };
  H.ImportFileNames = [this](const TStrArray& AFiles, bool AEntries, bool ARefresh) {
    ImportFileNames(AFiles, AEntries, ARefresh);
  };
  H.SaveFileList = [this](const std::string& AFileName) { return SaveFileList(AFileName); };
  H.BeginFolderBatch = [this] { BeginFolderBatch(); };
  H.EndFolderBatch = [this] { EndFolderBatch(); };
  H.AddFolderDefault = [this](const std::string& AFolder) { AddFolderDefault(AFolder); };
  H.DoFilterChange = [this] { DoFilterChange(); };
  H.CountActiveFilters = [this] { return CountActiveFilters(); };
  // Both sort commands run SortList and differ in its last argument alone: false for ascending,
  // true for descending.
  H.SortAscending = [this](TFileListViewColumnType AType, int32_t AIndex) { SortList(AType, AIndex, false); };
  H.SortDescending = [this](TFileListViewColumnType AType, int32_t AIndex) { SortList(AType, AIndex, true); };
}

// Members are destroyed after the destructor body has run, so the readers are stopped here while
// the list's data still exists.
TFileListViewCore::~TFileListViewCore() { StopReaders(); }

// DateFormat is a stored result. After a change to ShortDateFormat or LongTimeFormat this must be
// called again, or the date columns keep the former pattern; packed dates in custom columns read
// the two settings directly.
void TFileListViewCore::InitDateFormat() { DateFormat = FileListViewDateFormat(ShortDateFormat, LongTimeFormat); }

// The new filter starts empty, so whatever the previous one had recorded is forgotten, not carried
// over to the new size.
void TFileListViewCore::RecreateDuplicateFilter(uint32_t Bits) { FDuplicateFilter = std::make_unique<TBloomFilter>(Bits); }

void TFileListViewCore::RegisterDefaultColumns() {
  std::vector<TFileListViewColumnDefault> order(std::begin(ColumnDefaults), std::end(ColumnDefaults));
  // New records are appended, so with an empty ColumnInfos the sorted order makes a column's index
  // equal to its place in the default arrangement: name 0, size 1, date 2.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.Order < b.Order; });
  for (const auto& d : order) {
    const bool shown = d.ColumnType == flvColName || d.ColumnType == flvColDate || d.ColumnType == flvColSize ||
                       d.ColumnType == flvColPath;
    const int32_t i = AddColumnInfo(d.ColumnType, 0, d.Caption, d.Width, 0, d.Alignment, flvEditNone,
                                    flvFormatDefault, {}, true, shown);
    // AddColumnInfo does not touch positions, so they are set here. The table counts from 1 and
    // positions count from 0, because ColumnVisInfo uses them directly as slot numbers.
    ColumnInfos[size_t(i)].DefaultPosition = d.Order - 1;
    ColumnInfos[size_t(i)].Position = d.Order - 1;
  }
}

void TFileListViewCore::RefreshList() {
  // With the filter on, the rows are the entries listed in VisibleIndexes, otherwise all entries.
  // Call this after changing either list, since the view learns its row count from here.
  FRowCount = FilterOn ? int32_t(VisibleIndexes.size()) : int32_t(FileItems.size());
  ViewRowCountChanged(FRowCount);
  ViewRepaint();
  // Entries refer to the detail arrays by index, so the arrays may be dropped only when no entry
  // is left to refer to them. While some entries remain the arrays stay as they are, even if parts
  // are no longer used.
  if (FileItems.empty()) {
    ++FReaderGeneration;
    ClearInformationArrays();
    LastSelectedIndex = -1;
  }
}

// An entry that survived this call would hold stale indexes. Its cells would look empty at first,
// because out-of-range indexes count as missing, but could show another file's details once the
// arrays fill up again.
void TFileListViewCore::ClearInformationArrays() {
  AudioInfos.clear();
  CheckSumInfos.clear();
  VideoInfos.clear();
  ImageInfos.clear();
  TextInfos.clear();
  DocumentInfos.clear();
  FolderInfos.clear();
  VolumeInfos.clear();
  AttributeInfos.clear();
}

void TFileListViewCore::ClearFileItems() {
  // This is the guarded entry point; ClearEntries does the same work without asking whether
  // commands are currently refused.
  if (CommandRefused()) return;
  ClearEntries();
}

void TFileListViewCore::ClearEntries() {
  // An open cell editor is closed first, while the entry and column it belongs to still exist.
  EndCellEdit();
  FileItems.clear();
  VisibleIndexes.clear();
  // The column arrangement is emptied along with the entries, but the records in ColumnInfos stay.
  // Until SetVisibleColumns or ApplyColumnVisInfo chooses columns again, ListViewData returns
  // false for every row.
  VisibleColumnIndexes.clear();
  ColumnOrder.clear();
  FViewColumns.clear();
  ViewColumnsChanged();
  RefreshList();
}

void TFileListViewCore::CopyItem(int32_t ASource, int32_t ATarget) {
  if (ASource == ATarget || CommandRefused()) return;
  const int32_t n = ItemCount();
  if (ASource < 0 || ATarget < 0 || ASource >= n || ATarget >= n) return;
  // The whole entry is copied, including its detail indexes, so source and target share the same
  // audio, image or text records afterwards.
  FileItems[size_t(ATarget)] = FileItems[size_t(ASource)];
  // The target position now holds a different file name, so a lookup by name built earlier no
  // longer fits the entries.
  FNameIndexValid = false;
}

// Translates a view row into an index into FileItems, or -1. With the filter on and VisibleIndexes
// holding 2, 5 and 7, row 1 gives entry 5 and row 3 gives -1.
int32_t TFileListViewCore::RowToItemIndex(int32_t ARow) const {
  if (ARow < 0) return -1;
  int32_t idx = ARow;
  if (FilterOn) {
    if (size_t(ARow) >= VisibleIndexes.size()) return -1;
    idx = VisibleIndexes[size_t(ARow)];
  }
  // An index taken from VisibleIndexes is checked again, because that list can be out of date when
  // entries have been removed since it was built.
  return idx >= 0 && idx < ItemCount() ? idx : -1;
}

int32_t TFileListViewCore::ItemIndexToRow(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= ItemCount()) return -1;
  if (!FilterOn) return AIndex;
  // The reverse of RowToItemIndex. With the filter on this is a linear search, so calling it for
  // many entries gets slow on long lists; an entry the filter hides gives -1.
  const auto it = std::find(VisibleIndexes.begin(), VisibleIndexes.end(), AIndex);
  return it == VisibleIndexes.end() ? -1 : int32_t(it - VisibleIndexes.begin());
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

int32_t TFileListViewCore::ColumnInfoIndex(TFileListViewColumnType ColumnType, int32_t ID, bool Create) {
  // Type and ID together identify a column, which is how several custom columns of one type can
  // exist side by side.
  for (size_t i = 0; i < ColumnInfos.size(); ++i)
    if (ColumnInfos[i].ColumnType == ColumnType && ColumnInfos[i].ID == ID) return int32_t(i);
  if (!Create) return -1;
  TFileListViewColumnInfo r;
  r.ColumnType = ColumnType;
  r.ID = ID;
  // Appending leaves existing indexes valid, which the visible and ordered column lists rely on.
  // It may move the records in memory, though, so references into ColumnInfos must not be kept
  // across a call with Create set.
  ColumnInfos.push_back(r);
  return int32_t(ColumnInfos.size()) - 1;
}

bool TFileListViewCore::SetColumnInfo(int32_t Index, const std::string& Caption, int32_t Width, int32_t Tag,
                                      TAlignment Alignment, TFileListViewEditType EditType,
                                      TFileListViewFormatType FormatType, const TStrArray& Options, bool Available,
                                      bool Visible) {
  if (Index < 0 || size_t(Index) >= ColumnInfos.size()) return false;
  TFileListViewColumnInfo& r = ColumnInfos[size_t(Index)];
  r.Caption = Caption;
  // Width and visibility are written as both default and current value, so calling this for an
  // existing column discards a width the user has set. Its position is not changed.
  r.DefaultWidth = r.Width = Width;
  r.DefaultVisible = r.Visible = Visible;
  r.Tag = Tag;
  r.Available = Available;
  r.EditType = EditType;
  r.FormatType = FormatType;
  r.Alignment = Alignment;
  r.Options = Options;
  return true;
}

int32_t TFileListViewCore::AddColumnInfo(TFileListViewColumnType ColumnType, int32_t ID, const std::string& Caption,
                                         int32_t Width, int32_t Tag, TAlignment Alignment,
                                         TFileListViewEditType EditType, TFileListViewFormatType FormatType,
                                         const TStrArray& Options, bool Available, bool Visible) {
  // Registering the same type and ID again overwrites the existing record and returns its index; a
  // second column does not appear.
  const int32_t i = ColumnInfoIndex(ColumnType, ID, true);
  ColumnInfos[size_t(i)].ColumnType = ColumnType;
  ColumnInfos[size_t(i)].ID = ID;
  SetColumnInfo(i, Caption, Width, Tag, Alignment, EditType, FormatType, Options, Available, Visible);
  return i;
}

void TFileListViewCore::SetVisibleColumns(const TFileListViewColumnTypeArr& Types) {
  VisibleColumnIndexes.clear();
  // Columns are looked up with ID 0, and a missing one is created. A custom column with another ID
  // cannot be shown this way; ApplyColumnVisInfo addresses records by index and can do that.
  for (TFileListViewColumnType t : Types) VisibleColumnIndexes.push_back(ColumnInfoIndex(t, 0, true));
  UpdateColumns(true, true, true);
}

void TFileListViewCore::SetDefaultVisibleColumns(std::initializer_list<TFileListViewColumnType> Types) {
  TFileListViewColumnTypeArr list;
  for (TFileListViewColumnType t : Types)
    if (t != flvColNone) list.push_back(t);
  SetVisibleColumns(list);
}

bool TFileListViewCore::IsColumnTypeVisible(TFileListViewColumnType ColumnType) const {
  // The ID is not compared, so one visible custom column answers true for its type whatever its ID
  // is.
  for (int32_t i : VisibleColumnIndexes)
    if (i >= 0 && size_t(i) < ColumnInfos.size() && ColumnInfos[size_t(i)].ColumnType == ColumnType) return true;
  return false;
}

bool TFileListViewCore::GetColumnType(int32_t ColumnIndex, TFileListViewColumnType& ColumnType, int32_t& ID) const {
  // ColumnIndex counts the visible columns from the left; it is not an index into ColumnInfos.
  // Both outputs are set even when the result is false.
  if (ColumnIndex >= 0 && size_t(ColumnIndex) < VisibleColumnIndexes.size()) {
    const int32_t r = VisibleColumnIndexes[size_t(ColumnIndex)];
    if (r >= 0 && size_t(r) < ColumnInfos.size()) {
      ColumnType = ColumnInfos[size_t(r)].ColumnType;
      ID = ColumnInfos[size_t(r)].ID;
      return true;
    }
  }
  ColumnType = flvColNone;
  ID = 0;
  return false;
}

void TFileListViewCore::UpdateColumns(bool Captions, bool Widths, bool Structure) {
  // While the lock is set the call is dropped, not queued, so whoever releases the lock has to
  // call this again to bring the view up to date.
  if (ColumnUpdateLock) return;
  const size_t shown = VisibleColumnIndexes.size();
  // Looks up the record behind a visible column and gives null when its index is out of range, so
  // such a column is passed over instead of being read.
  auto record = [&](size_t i) -> const TFileListViewColumnInfo* {
    const int32_t r = VisibleColumnIndexes[i];
    return r >= 0 && size_t(r) < ColumnInfos.size() ? &ColumnInfos[size_t(r)] : nullptr;
  };
  // Added columns take caption, width and alignment from their records at once, because the loop
  // below may have been asked to leave captions or widths alone. After the loop, resize can only
  // shorten the list.
  if (Structure && FViewColumns.size() != shown) {
    while (FViewColumns.size() < shown) {
      TFileListViewViewColumn c;
      if (const auto* r = record(FViewColumns.size())) {
        c.Caption = r->Caption;
        c.Width = r->Width;
        c.Alignment = r->Alignment;
      }
      FViewColumns.push_back(c);
    }
    FViewColumns.resize(shown);
  }
  // Without Structure the two lists may differ in length, so only the part they share is touched.
  const size_t n = std::min(shown, FViewColumns.size());
  int64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto* r = record(i);
    if (!r) continue;
    if (Captions) FViewColumns[i].Caption = r->Caption;
    if (Structure) FViewColumns[i].Alignment = r->Alignment;
    if (Widths) {
      if (!FColumnAutoSize) FViewColumns[i].Width = r->Width;
      else sum += r->Width;
    }
  }
  // Proportional widths fill the list less 25 pixels; a narrow or hidden list, or shown
  // widths that add up to nothing, keep the widths as they are.
  const int64_t avail = int64_t(ViewWidth()) - 25;
  if (Widths && FColumnAutoSize && sum > 0 && avail > 0) {
    // Example: a list 425 wide leaves 400; with widths 150, 135, 100 and 300, together 685, the
    // first column gets 150 * 400 / 685 = 87.6, cut to 87. Rounding down keeps the total within
    // the available width. The records keep their own widths, so repeated resizing does not pile
    // up rounding errors.
    for (size_t i = 0; i < n; ++i)
      if (const auto* r = record(i))
        FViewColumns[i].Width = int32_t(std::floor(double(r->Width) * double(avail) / double(sum)));
  }
  ViewColumnsChanged();
  ViewRepaint();
  // While checksums are being read out, this restarts the reader after each completed update, even
  // one that changed captions alone.
  if (ReadOutCheckSums) RestartCheckSumReader();
}

void TFileListViewCore::SetColumnAutoSize(bool Value) {
  if (Value == FColumnAutoSize) return;
  FColumnAutoSize = Value;
  // Widths are recomputed from the records, so switching auto-size off brings back the recorded
  // widths.
  UpdateColumns(false, true, false);
}

void TFileListViewCore::SetViewColumnWidth(int32_t AColumn, int32_t AWidth) {
  // Changes the view's width only. StoreColumnWidths has to copy it into the record before the
  // next UpdateColumns with Widths, which would otherwise overwrite it.
  if (AColumn >= 0 && size_t(AColumn) < FViewColumns.size()) FViewColumns[size_t(AColumn)].Width = AWidth;
}

void TFileListViewCore::SetColumnCaption(TFileListViewColumnType ColumnType, const std::string& Caption) {
  // Works on the column with ID 0 and does not create a missing one. The captions used for export
  // are a separate copy and stay as they are.
  const int32_t i = ColumnInfoIndex(ColumnType, 0, false);
  if (i < 0) return;
  ColumnInfos[size_t(i)].Caption = Caption;
  UpdateColumns(true, false, false);
}

void TFileListViewCore::GetColumnCategoryName(TFileListViewColumnType ColumnType, std::string& Text) const {
  if (ColumnCategoryNameProc) ColumnCategoryNameProc(ColumnType, Text);
}

void TFileListViewCore::StoreColumnWidths() {
  const size_t n = std::min(FViewColumns.size(), VisibleColumnIndexes.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t r = VisibleColumnIndexes[i];
    // Keeps the widths currently shown, so call it before the visible columns are rearranged: view
    // columns and records are matched by position.
    if (r >= 0 && size_t(r) < ColumnInfos.size()) ColumnInfos[size_t(r)].Width = FViewColumns[i].Width;
  }
}

void TFileListViewCore::MarkVisibleColumns() {
  // The Visible flags are derived from VisibleColumnIndexes. SetVisibleColumns does not update
  // them, so this must run before code that reads the flags, such as GetColumnVisInfo.
  for (auto& r : ColumnInfos) r.Visible = false;
  for (int32_t i : VisibleColumnIndexes)
    if (i >= 0 && size_t(i) < ColumnInfos.size()) ColumnInfos[size_t(i)].Visible = true;
}

namespace {

void ColumnVisInfo(const TFileListViewColumnInfos& Infos, bool Default, TFileListViewColumnVisInfoArray& List) {
  const int32_t n = int32_t(Infos.size());
  // Orders the columns without sorting, by putting each record's index into the slot named by its
  // position. Positions 2, 0 and 1 for records 0, 1 and 2 give the slots 1, 2, 0, which is the
  // display order. Positions must be unique, because a slot holds one record.
  TIntArray slots(size_t(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    const auto& r = Infos[size_t(i)];
    const int32_t pos = Default ? r.DefaultPosition : r.Position;
    if (r.Available && pos >= 0 && pos < n) slots[size_t(pos)] = i;
  }
  List.clear();
  // Slots still at -1 belong to no available column and are skipped, so gaps in the positions do
  // no harm.
  for (int32_t i : slots)
    if (i >= 0) List.push_back({i, Default ? Infos[size_t(i)].DefaultVisible : Infos[size_t(i)].Visible});
}

}  // namespace

void TFileListViewCore::GetColumnVisInfo(TFileListViewColumnVisInfoArray& List) const {
  ColumnVisInfo(ColumnInfos, false, List);
}

void TFileListViewCore::GetDefaultColumnVisInfo(TFileListViewColumnVisInfoArray& List) const {
  ColumnVisInfo(ColumnInfos, true, List);
}

void TFileListViewCore::ApplyColumnVisInfo(bool AUpdateColumns, bool AUpdateReaders,
                                           const TFileListViewColumnVisInfoArray& List) {
  // List gives the new arrangement from left to right, hidden columns included. ColumnOrder
  // receives all of them and VisibleColumnIndexes the shown ones, both in that order, while the
  // records take over flag and position for the next GetColumnVisInfo.
  ColumnOrder.clear();
  VisibleColumnIndexes.clear();
  for (size_t i = 0; i < List.size(); ++i) {
    const int32_t r = List[i].Index;
    if (r < 0 || size_t(r) >= ColumnInfos.size()) continue;
    ColumnOrder.push_back(r);
    ColumnInfos[size_t(r)].Visible = List[i].Visible;
    ColumnInfos[size_t(r)].Position = int32_t(i);
    if (List[i].Visible) VisibleColumnIndexes.push_back(r);
  }
  // A column the arrangement leaves out (a row deleted in the columns dialog) is kept,
  // hidden, at the end: it must stay available for a later arrangement.
  std::vector<bool> placed(ColumnInfos.size(), false);
  for (int32_t r : ColumnOrder) placed[size_t(r)] = true;
  for (size_t r = 0; r < ColumnInfos.size(); ++r) {
    // Unavailable columns that the list does not mention are not appended; they keep their flags
    // and positions and stay out of ColumnOrder.
    if (placed[r] || !ColumnInfos[r].Available) continue;
    ColumnInfos[r].Visible = false;
    ColumnInfos[r].Position = int32_t(ColumnOrder.size());
    ColumnOrder.push_back(int32_t(r));
  }
  if (AUpdateColumns) UpdateColumns(true, true, true);
  if (AUpdateReaders) UpdateReadOutFromColumns();
}

void TFileListViewCore::ShowColumnsDialog() {
  if (!RunColumnsDialog) return;
  // The dialog edits a copy, and the three page flags decide which parts are offered and later
  // taken back. Any answer other than 1 leaves the arrangement and the sort settings as they were.
  TFileListViewColumnsDialogData d;
  d.ColumnPage = AllowColumnCustomization;
  d.SortPage = AllowColumnSortAlgoSettings;
  d.AutoSortPage = AllowColumnAutoSortSettings;
  if (d.ColumnPage) {
    // The flags are refreshed first, because GetColumnVisInfo reports them and the dialog would
    // otherwise show outdated check marks.
    MarkVisibleColumns();
    GetColumnVisInfo(d.Columns);
  }
  d.SortType = SortType;
  d.SortStable = SortStable;
  d.SortIgnoreCase = SortIgnoreCase;
  d.AutoSortColumn = AutoSortColumn;
  d.AutoSortIndex = AutoSortIndex;
  d.AutoSortOrder = AutoSortOrder;
  if (RunColumnsDialog(this, d) != 1) return;
  if (d.ColumnPage) {
    // Widths the user has dragged are saved before the new arrangement is applied, since applying
    // it rebuilds the view's widths from the records.
    StoreColumnWidths();
    ApplyColumnVisInfo(true, true, d.Columns);
  }
  if (d.SortPage) {
    SortType = d.SortType;
    SortStable = d.SortStable;
    SortIgnoreCase = d.SortIgnoreCase;
  }
  if (d.AutoSortPage) {
    AutoSortColumn = d.AutoSortColumn;
    AutoSortIndex = d.AutoSortIndex;
    AutoSortOrder = d.AutoSortOrder;
    // Sorting comes last, so that it already uses the sort type, stability and case settings taken
    // over above.
    if (AutoSortColumn != flvColNone) AutoSort();
  }
}

// ---------------------------------------------------------------------------
// Cell texts
// ---------------------------------------------------------------------------

std::string TFileListViewCore::FormatFileSize(int64_t Bytes) const {
  return FormatSize(FileSizeType, FileSizeDecimalPlaces, FileSizeIncludeUnit, Bytes, true);
}

std::string TFileListViewCore::EncodingText(int32_t Encoding) const {
  // Text made up of ASCII characters has the same bytes in US-ASCII and UTF-8, so both names can
  // be shown for it.
  if (ShowEncodingAlternatives && Encoding == 0) return "US-ASCII/UTF-8";
  // Negative values stand for no known encoding and must be caught before the cast to TEncodingID.
  if (Encoding < 0) return "UNKOWN";
  return EncodingCharsetName(TEncodingID(Encoding), true, true);
}

std::string TFileListViewCore::ColorDepthText(int32_t Bits) const {
  const bool unit = ExportFormat.ColorDepthShowUnit;
  // Mode 0 shows the bits, mode 1 the number of colours and mode 2 a common name. For 24 bits with
  // units these give "24 bit", "16777216" followed by the word for colours, and "True Color".
  switch (ExportFormat.ColorDepthMode) {
    case 0: return IntText(Bits) + (unit ? " bit" : "");
    case 1: {
      // The largest finite double has 309 digits before the point, so the buffer holds the number
      // for any depth.
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(std::pow(2.0, double(Bits))));
      std::string s = buf;
      if (unit) s += " " + Texts[flvStrColors];
      return s;
    }
    case 2:
      switch (Bits) {
        case 1: return "Monochrom";
        case 15:
        case 16: return "High Color";
        case 24: return "True Color";
        case 30:
        case 32:
        case 36:
        case 42:
        case 48: return "Deep Color";
        // A depth without a common name falls back to its bit count, here with the unit whatever
        // the setting says.
        default: return IntText(Bits) + " bit";
      }
    default: return std::string();
  }
}

std::string TFileListViewCore::ResolutionText(int32_t Resolution, int32_t Unit, int32_t Pixels, int32_t Mode,
                                              bool ShowUnit) const {
  // A resolution of 0 means there is none, and the cell shows the same single blank as a file
  // without image details.
  if (Resolution == 0) return " ";
  const double r = Resolution;
  // The unit is added to non-empty texts only, so an unrecognised Unit gives an empty cell instead
  // of a unit without a number.
  auto withUnit = [&](std::string s, const char* u) { return ShowUnit && !s.empty() ? s + u : s; };
  // Unit 1 is dots per inch, 2 dots per centimetre, and 0 is taken as already being in the wanted
  // unit. Mode 0 shows the stored value, 1 and 2 convert it, 3 and 4 give the printed size. With
  // 300 dpi, mode 2 gives 300 / 2.54 = 118 dpc; 3000 pixels measure 10 inches in mode 3 and 25.4
  // cm in mode 4.
  switch (Mode) {
    case 0:
      if (!ShowUnit || Unit == 0) return IntText(Resolution);
      if (Unit == 1) return IntText(Resolution) + " dpi";
      if (Unit == 2) return IntText(Resolution) + " dpc";
      return std::string();
    case 1: {
      std::string s;
      if (Unit == 0 || Unit == 1) s = IntText(Resolution);
      else if (Unit == 2) s = IntText(RoundHalfEven(r * 2.54));
      return withUnit(s, " dpi");
    }
    case 2: {
      std::string s;
      if (Unit == 0 || Unit == 2) s = IntText(Resolution);
      else if (Unit == 1) s = IntText(RoundHalfEven(r / 2.54));
      return withUnit(s, " dpc");
    }
    case 3:
    case 4: {
      std::string s;
      // Without pixels or with a negative resolution there is no meaningful size, so "0" is shown
      // and the division is not reached.
      if (Pixels < 1 || Resolution < 1) s = "0";
      else if (Mode == 3 && (Unit == 0 || Unit == 1)) s = FormatFloatFixed(Pixels / r, 2, false);
      else if (Mode == 3 && Unit == 2) s = FormatFloatFixed(Pixels / r / 2.54, 2, false);
      else if (Mode == 4 && (Unit == 0 || Unit == 2)) s = FormatFloatFixed(Pixels / r, 2, false);
      else if (Mode == 4 && Unit == 1) s = FormatFloatFixed(Pixels / r * 2.54, 2, false);
      return withUnit(s, Mode == 3 ? " in" : " cm");
    }
    default: return std::string();
  }
}

std::string TFileListViewCore::CustomIntText(int64_t Value, const TFileListViewColumnInfo& Column) const {
  switch (Column.FormatType) {
    case flvFormatShowOption: {
      // The low 32 bits are used as a signed option number. Value 2 selects the third option; a
      // number with no option is shown as it is.
      const int32_t w = int32_t(uint32_t(uint64_t(Value)));
      if (w >= 0 && size_t(w) < Column.Options.size()) return Column.Options[size_t(w)];
      return IntText(w);
    }
    case flvFormatSecToHMS: return SecondsToHMS(Value, ":");
    case flvFormatSecToMSorHMS: return SecondsToHMSShort(Value, ":");
    case flvFormatBytesToBestUnit: return FormatFileSize(Value);
    case flvFormatFileDate: {
      // A packed file date: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour,
      // 5-10 minute, 0-4 seconds / 2. A value that names no date shows nothing.
      const uint32_t d = uint32_t(uint64_t(Value));
      // Example: 1483695045 splits into 44, 3, 15, 12, 30 and 5, which is 15 March 2024, 12:30:10.
      // The value 0 has month 0 and day 0, names no date and shows nothing.
      TDateTime date = 0, time = 0;
      if (!TryEncodeDate(int32_t(d >> 25) + 1980, int32_t((d >> 21) & 15), int32_t((d >> 16) & 31), date) ||
          !TryEncodeTime(int32_t((d >> 11) & 31), int32_t((d >> 5) & 63), int32_t(d & 31) * 2, 0, time))
        return std::string();
      return FormatDateTimeDefault(date + time, ShortDateFormat, LongTimeFormat);
    }
    case flvFormatLeadingZeros2: return PadLeftToWidth(IntText(Value), '0', 2);
    case flvFormatLeadingZeros3: return PadLeftToWidth(IntText(Value), '0', 3);
    case flvFormatLeadingZeros4: return PadLeftToWidth(IntText(Value), '0', 4);
    case flvFormatPercentFromInt: return IntText(Value) + " %";
    default: return IntText(Value);
  }
}

namespace {

template <typename T>
const T* InfoAt(const std::vector<T>& Infos, int32_t Index) {
  // Entries without such details carry an index outside the array, and callers use the null result
  // as the test for that. The pointer is valid only as long as the vector is not changed.
  return Index >= 0 && size_t(Index) < Infos.size() ? &Infos[size_t(Index)] : nullptr;
}

}  // namespace

std::string TFileListViewCore::GetCellText(int32_t AItemIndex, const TFileListViewColumnInfo& Column) {
  // Produces the text of one cell. Failed reads are handled before the main switch, so the cases
  // there can format values without asking whether they were ever read. A file without details of
  // some kind usually shows a single blank; the text columns use "BINARY" or "0" instead.
  if (AItemIndex < 0 || AItemIndex >= ItemCount()) return std::string();
  TFileListViewItem& it = FileItems[size_t(AItemIndex)];
  const TFileListViewExportFormatInfo& fmt = ExportFormat;
  const std::string& yes = Texts[flvStrYes];
  const std::string& no = Texts[flvStrNo];
  const std::string blank = " ";
  const auto* folder = InfoAt(FolderInfos, it.FolderInfoIndex);
  const auto* text = InfoAt(TextInfos, it.TextInfoIndex);
  const auto* image = InfoAt(ImageInfos, it.ImageInfoIndex);
  const auto* audio = InfoAt(AudioInfos, it.AudioInfoIndex);
  const auto* video = InfoAt(VideoInfos, it.VideoInfoIndex);

  // A file that could not be read shows its error status in the cells of what could not be
  // read, never the values of an empty text.
  auto failed = [&](int32_t Status) -> std::string {
    return Status >= 0 && size_t(Status) < StatusTexts.size() ? StatusTexts[size_t(Status)] : "?";
  };
  // The range test relies on the text column types being consecutive, from the encoding to the
  // first characters. A new text type placed elsewhere would miss this check.
  if (text && text->FailedStatus >= 0 && Column.ColumnType >= flvColTextEncoding &&
      Column.ColumnType <= flvColTextFirstChars)
    return failed(text->FailedStatus);
  // A file whose size, times and mode could not be had shows no size, dates or read-only
  // flag it does not have.
  if (it.FileStatUnknown) switch (Column.ColumnType) {
      case flvColSize:
      case flvColDate:
      case flvColDateModified:
      case flvColDateAccessed:
      case flvColDateCreated:
      case flvColAttributeReadOnly: return failed(flvStatusLoadingFailed);
      default: break;
    }

  switch (Column.ColumnType) {
    case flvColName: return it.Name;
    case flvColExt: return it.Ext;
    case flvColType:
      // The category is an index into the names, so a value outside the known categories gives an
      // empty cell.
      return it.Category >= 0 && it.Category < FileCategoryCount ? Texts.CategoryNames[size_t(it.Category)]
                                                                 : std::string();
    case flvColSize: return FormatFileSize(it.Size);
    case flvColDate: return FormatDateTimeByPattern(DateFormat, it.Date);
    case flvColPath: return it.FileName;
    case flvColFolder: return PathFolderPart(it.FileName, fmt.FolderColumnIndex);
    // The number follows the entry's place in the list, not its row. With a filter on, the first
    // visible row can therefore show 3.
    case flvColNumbering: return IntText(int64_t(AItemIndex) + 1);
    case flvColFileCountDirect: return folder ? IntText(folder->FileCountDirect) : blank;
    case flvColFolderCountDirect: return folder ? IntText(folder->FolderCountDirect) : blank;
    case flvColFileCountAll: return folder ? IntText(folder->FileCount) : blank;
    case flvColFolderCountAll: return folder ? IntText(folder->FolderCount) : blank;
    case flvColFolderSizeDirect: return folder ? FormatFileSize(folder->SizeDirect) : blank;
    case flvColPathLength: return IntText(it.PathLength);
    case flvColFolderLevel: return IntText(it.FolderLevel);
    case flvColFolderDeepness: return folder ? IntText(folder->Depth) : blank;
    case flvColVolumeName: {
      const auto* v = InfoAt(VolumeInfos, it.VolumeInfoIndex);
      return v ? v->VolumeName : blank;
    }
    case flvColDateModified: return FormatDateTimeByPattern(DateFormat, it.DateModified);
    case flvColDateAccessed: return FormatDateTimeByPattern(DateFormat, it.DateAccessed);
    case flvColDateCreated: return FormatDateTimeByPattern(DateFormat, it.DateCreated);
    case flvColTextEncoding:
      if (!text) return "BINARY";
      // Here the BOM suffix depends on an export setting, whereas the combined encoding column
      // below shows it whenever the file has one.
      return EncodingText(text->Encoding) + (fmt.EncodingShowBOM && text->HasBOM ? " BOM" : "");
    case flvColTextBOM: return text ? (text->HasBOM ? yes : no) : "0";
    case flvColTextEncodingWithBOM:
      if (!text) return "BINARY";
      return EncodingText(text->Encoding) + (text->HasBOM ? " BOM" : "");
    case flvColTextLineBreakType: return AsciiUpper(text ? FileListViewLineBreakKey(text->LineBreak) : "unknown");
    case flvColTextLineCount: return text ? IntText(text->LineCount) : "0";
    case flvColTextCharCount: return text ? IntText(text->CharCount) : "0";
    case flvColTextWordCount: return text ? IntText(text->WordCount) : "0";
    case flvColTextFirstChars: {
      if (!text) return blank;
      // Whitespace is collapsed before the cut, so line breaks and indentation do not use up the
      // character count. The second trim removes a space left at the cut: "Hello world" cut to six
      // characters is "Hello " and is shown as "Hello".
      const std::string s = TrimStr(CollapseWhitespace(text->FirstChars));
      return TrimStr(Utf8Head(s, fmt.FirstCharsCount));
    }
    case flvColImageWidth: return image ? IntText(image->Width) : blank;
    case flvColImageHeight: return image ? IntText(image->Height) : blank;
    case flvColImageAspectRatio:
      return image ? FormatAspectRatio(image->Width, image->Height, fmt.ImageAspectRatioMode, false, ":") : blank;
    case flvColImageColorDepth: return image ? ColorDepthText(image->ColorDepth) : blank;
    case flvColImageColorSpace: return image ? image->ColorSpace : blank;
    case flvColImageResHoriz:
      return image ? ResolutionText(image->ResolutionHoriz, image->ResolutionUnit, image->Width,
                                    fmt.ResolutionHorizMode, fmt.ResolutionHorizShowUnit)
                   : blank;
    case flvColImageResVert:
      return image ? ResolutionText(image->ResolutionVert, image->ResolutionUnit, image->Height,
                                    fmt.ResolutionVertMode, fmt.ResolutionVertShowUnit)
                   : blank;
    case flvColImageImgCount: return image ? IntText(image->ImageCount) : blank;
    case flvColAudioArtist: return audio ? audio->Artist : blank;
    case flvColAudioTitle: return audio ? audio->Title : blank;
    case flvColAudioAlbum: return audio ? audio->Album : blank;
    case flvColAudioTrack: return audio ? TrackNumberFromStr(audio->Track, fmt.TrackNumberOnly) : blank;
    case flvColAudioDiscNumber: return audio ? audio->DiscNumber : blank;
    case flvColAudioDuration: return audio ? FormatDuration(audio->Duration, fmt.AudioDurationFormat) : blank;
    case flvColAudioYear: return audio ? audio->Year : blank;
    case flvColAudioGenre: return audio ? audio->Genre : blank;
    case flvColAudioComment: return audio ? audio->Comment : blank;
    case flvColAudioSampleRate: return audio ? SampleRateToStr(audio->SampleRate, fmt.SampleRateShowUnit) : blank;
    case flvColAudioBitRate: return audio ? BitRateToStr(audio->BitRate, fmt.BitRateShowUnit) : blank;
    case flvColAudioChannels:
      if (!audio) return blank;
      // The stored channel number is checked before the cast, and anything outside the known range
      // is shown as unknown.
      return AudioChannelsToStr(audio->Channels >= aicMono && audio->Channels <= aicUnknown
                                    ? TAudioInfoChannels(audio->Channels)
                                    : aicUnknown);
    case flvColVideoWidth: return video ? IntText(video->Width) : blank;
    case flvColVideoHeight: return video ? IntText(video->Height) : blank;
    case flvColVideoAspectRatio:
      return video ? FormatAspectRatio(video->Width, video->Height, fmt.VideoAspectRatioMode, false, ":") : blank;
    case flvColVideoDuration: return video ? FormatDuration(video->Duration, fmt.VideoDurationFormat) : blank;
    case flvColVideoFPS: return video ? FloatUpToTwoDecimals(video->FramesPerSecond) : blank;
    case flvColVideoBitrate: return video ? BitRateToStr(video->BitRate, fmt.VideoBitRateShowUnit) : blank;
    case flvColDocumentAuthor:
    case flvColDocumentTitle:
    case flvColDocumentPageCount: {
      const auto* d = InfoAt(DocumentInfos, it.DocumentInfoIndex);
      if (!d) return blank;
      // A document that could not be read whole shows what was read of it (a PDF's title
      // beside pages that could not be counted), its error status where nothing was.
      const bool failedRead = d->FailedStatus >= 0;
      if (failedRead && d->Author.empty() && d->Title.empty()) return failed(d->FailedStatus);
      if (Column.ColumnType == flvColDocumentAuthor) return d->Author;
      if (Column.ColumnType == flvColDocumentTitle) return d->Title;
      return failedRead ? failed(d->FailedStatus) : IntText(d->PageCount);
    }
    case flvColAttributeHidden: return it.Hidden ? yes : no;
    case flvColAttributeReadOnly: return it.ReadOnly ? yes : no;
    case flvColAttributeRating:
    case flvColAttributeLink: {
      const auto* a = InfoAt(AttributeInfos, it.AttributeInfoIndex);
      if (!a) return blank;
      if (a->FailedStatus >= 0) return failed(a->FailedStatus);
      return Column.ColumnType == flvColAttributeRating ? IntText(a->Rating) : a->Link;
    }
    case flvColCheckSumMD5:
    case flvColCheckSumCRC32:
    case flvColCheckSumCRC32B:
    case flvColCheckSumSHA1:
    case flvColCheckSumSHA2_224:
    case flvColCheckSumSHA2_256:
    case flvColCheckSumSHA2_384:
    case flvColCheckSumSHA2_512: {
      const auto* c = InfoAt(CheckSumInfos, it.CheckSumInfoIndex);
      if (!c) return blank;
      // The checksum is picked by its distance from MD5, so SHA1 is 65 - 62 = 3. The types must
      // stay consecutive and in the same order as the CheckSums array.
      const std::string& sum = c->CheckSums[size_t(Column.ColumnType - flvColCheckSumMD5)];
      // A sum that was obtained is shown even when the record carries a failure; the error text
      // takes the place of a missing one only.
      return sum.empty() && c->FailedStatus >= 0 ? failed(c->FailedStatus) : sum;
    }
    // For the combined columns image details win over video details; the combined duration below
    // prefers audio to video.
    case flvColCombinedWidth: return image ? IntText(image->Width) : video ? IntText(video->Width) : blank;
    case flvColCombinedHeight: return image ? IntText(image->Height) : video ? IntText(video->Height) : blank;
    case flvColCombinedAspectRatio:
      if (image) return FormatAspectRatio(image->Width, image->Height, fmt.CombinedAspectRatioMode, false, ":");
      if (video) return FormatAspectRatio(video->Width, video->Height, fmt.CombinedAspectRatioMode, false, ":");
      return blank;
    case flvColCombinedDuration:
      if (audio) return FormatDuration(audio->Duration, fmt.CombinedDurationFormat);
      if (video) return FormatDuration(video->Duration, fmt.CombinedDurationFormat);
      return blank;
    case flvColStatus:
      return it.Status >= 0 && size_t(it.Status) < StatusTexts.size() ? StatusTexts[size_t(it.Status)] : "?";
    case flvColCustomStr:
      // The column's ID is the position in the entry's own list of values. That list may be
      // shorter than the number of custom columns, in which case the cell is empty.
      return Column.ID >= 0 && size_t(Column.ID) < it.CustomStrColumns.size() ? it.CustomStrColumns[size_t(Column.ID)]
                                                                                : std::string();
    case flvColCustomInt:
      return Column.ID >= 0 && size_t(Column.ID) < it.CustomIntColumns.size()
                 ? CustomIntText(it.CustomIntColumns[size_t(Column.ID)], Column)
                 : std::string();
    case flvColCustomDynamicContent: {
      if (!OnFetchDynamicColumnContent) return "?";
      std::string content;
      // The handler may change the entry's ID (and is handed the entry's own field).
      const std::string fileName = it.FileName;
      int32_t id = it.ID;
      OnFetchDynamicColumnContent(this, AItemIndex, Column.ID, fileName, id, content);
      // The handler runs foreign code that may add or remove entries, which can leave the
      // reference taken at the top dangling. The entry is therefore addressed by its index again,
      // after a new range check.
      if (AItemIndex < ItemCount()) FileItems[size_t(AItemIndex)].ID = id;
      return content;
    }
    default: return std::string();
  }
}

bool TFileListViewCore::ListViewData(int32_t ARow, TFileListViewRowData& Data) {
  const int32_t idx = RowToItemIndex(ARow);
  // Returns false for a row without an entry and for a list without columns; Data is not touched
  // then.
  if (idx < 0 || VisibleColumnIndexes.empty()) return false;
  Data.ImageIndex = FileItems[size_t(idx)].IconIndex;
  // The record may still hold the previous row's texts when the view reuses it, so the list is
  // emptied before new ones are added.
  Data.SubItems.clear();
  bool first = true;
  for (int32_t r : VisibleColumnIndexes) {
    // A column whose record is missing still adds an empty text, otherwise all later texts would
    // move one column to the left.
    std::string s;
    if (r >= 0 && size_t(r) < ColumnInfos.size()) s = GetCellText(idx, ColumnInfos[size_t(r)]);
    // The first visible column supplies the row's caption and the others its sub-items, so
    // sub-item 0 belongs to the second visible column.
    if (first) Data.Caption = std::move(s);
    else Data.SubItems.push_back(std::move(s));
    first = false;
  }
  Data.HasCheckState = Checkboxes;
  // The index is checked again because fetching the cell texts may have run a handler that
  // shortened the list. Without check boxes Checked is left as it was.
  if (Checkboxes && idx < ItemCount()) Data.Checked = FileItems[size_t(idx)].Checked;
  return true;
}

std::string TFileListViewCore::CellText(int32_t ARow, int32_t AViewColumn) {
  const int32_t idx = RowToItemIndex(ARow);
  // Gives a single cell by view row and visible column, with the same text as ListViewData but
  // without building the rest of the row. Positions outside the list give an empty text.
  if (idx < 0 || AViewColumn < 0 || size_t(AViewColumn) >= VisibleColumnIndexes.size()) return std::string();
  const int32_t r = VisibleColumnIndexes[size_t(AViewColumn)];
  if (r < 0 || size_t(r) >= ColumnInfos.size()) return std::string();
  return GetCellText(idx, ColumnInfos[size_t(r)]);
}
