/*
 * Assigns file extensions to categories and, separately, to file type groups, using two constant
 * tables. The first lookup in a table turns it into a hash map that later lookups share. Other
 * functions translate between category numbers, keys and display names, gather extensions by
 * group, and format a filter entry for a file dialog. Unknown extensions end in fcOther or
 * ftgOther.
 */
#include "ZelFileExtensions.h"

#include <string>
#include <unordered_map>

namespace {

struct TCategoryRow {
  const char* Key;
  const char* Singular;
  const char* Plural;
};

// A row's position is its category number, so the rows must keep the order of the fc constants.
// Surplus rows do not compile, but missing ones would leave null pointers.
constexpr TCategoryRow CategoryRows[FileCategoryCount] = {
    {"folder", "Folder", "Folders"},
    {"text", "Text", "Text Files"},
    {"image", "Image", "Images"},
    {"audio", "Audio", "Audio Files"},
    {"video", "Video", "Videos"},
    {"document", "Document", "Documents"},
    {"spreadsheet", "Spreadsheet", "Spreadsheets"},
    {"website", "Website", "Websites"},
    {"font", "Font", "Fonts"},
    {"executable", "Executable", "Executables"},
    {"archive", "Archive", "Archives"},
    {"playlist", "Playlist", "Playlists"},
    {"sourcecode", "Source Code", "Source Codes"},
    {"other", "Other", "Others"},
};

struct TExtRow {
  int32_t Value;
  const char* Extensions;  // blank-separated, upper case, without dots
};

constexpr TExtRow CategoryExtensions[] = {
    {fcText, "TXT"},
    {fcImage,
     "ARW AVIF BMP CR2 CR3 CUR DIB DNG GIF HEIC HEIF ICNS ICO J2C J2K JFIF JIF JNG JP2 JPC JPE "
     "JPEG JPF JPG JPG2 JPM JPX JXL MNG NEF PAM PBM PDD PGM PNG PNM PPM PSD SR2 SRF SVG TGA TIF "
     "TIFF WEBP XBM XCF XPM"},
    {fcAudio,
     "AAC AC3 AIFF AMR APE AU BWF DFF DSD DSF DTS FLAC M4A M4B MID MKA MP2 MP3 OGA OGG OPUS RA "
     "SND SPEEX SPX VOC WAV WAVE WMA WV"},
    {fcVideo,
     "3G2 3GP 3GPP ASF AVI DIVX F4V FLV M2TS M4V MKV MOV MP4 MP4V MPEG MPG OGV QT RM RMVB RV TS "
     "VOB WEBM WMV"},
    {fcDocument, "AZW3 DOC DOCX EPUB ODP ODT PDF PPT PPTX RTF"},
    {fcSpreadsheet, "CSV ODS XLS XLSM XLSX"},
    {fcWebsite, "HTM HTML"},
    {fcFont, "AFM DFONT FNT FON FOT MMM OTF PFA PFB PFM TTC TTF WOFF"},
    {fcExecutable, "APK APP BAT CMD COMMAND DLL EXE JAR SH VBS"},
    {fcArchive, "7Z ACE ARC CAB DEB DMG GZ ISO LHA LZH RAR RPM TAR ZIP"},
    {fcPlaylist, "ASX EMP M3U M3U8 PLS WPL XSPF"},
    {fcSourceCode, "C CPP CS DPR GO JAVA JS LFM LPI LPR PAS PHP PHP4 PHP5 PL PY R RB SWIFT"},
};

// A narrower choice than the categories: PDF is fcDocument above but has no row here, so it counts
// as ftgOther.
constexpr TExtRow FileTypeGroupExtensions[] = {
    {ftgText, "TXT"},
    {ftgImages, "BMP GIF ICNS ICO JPEG JPG PNG PSD SVG TIF TIFF"},
    {ftgAudio, "FLAC M4A MP3 OGA OGG RA WAV WMA"},
    {ftgVideos, "3GP AVI DIVX FLV MKV MOV MP4 MPEG OGV RM RMVB RV WEBM WMV"},
    {ftgDocuments, "DOC DOCX ODT RTF"},
    {ftgSpreadsheets, "ODS XLS XLSX"},
    {ftgWebsites, "HTM HTML"},
    {ftgFonts, "AFM DFONT FNT FON FOT MMM OTF PFA PFB PFM TTC TTF"},
};

using TExtMap = std::unordered_map<std::string, int32_t>;

// Cuts each list at its blanks: "7Z ACE" gives "7Z", then the rest "ACE", where no blank is found
// and the loop ends. emplace keeps an existing entry, so an extension listed twice stays with the
// earlier row.
template <size_t N>
TExtMap BuildMap(const TExtRow (&Rows)[N]) {
  TExtMap m;
  for (const TExtRow& r : Rows) {
    std::string_view s = r.Extensions;
    while (!s.empty()) {
      size_t sp = s.find(' ');
      std::string_view ext = s.substr(0, sp);
      if (!ext.empty()) m.emplace(std::string(ext), r.Value);
      if (sp == std::string_view::npos) break;
      s.remove_prefix(sp + 1);
    }
  }
  return m;
}

const TExtMap& CategoryMap() {
  // Built at the first call and kept until the program ends; C++ runs this initialization once
  // even if several threads arrive together.
  static const TExtMap m = BuildMap(CategoryExtensions);
  return m;
}

const TExtMap& FileTypeGroupMap() {
  static const TExtMap m = BuildMap(FileTypeGroupExtensions);
  return m;
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// Expects the extension without its dot: "mp3" is looked up as "MP3" and found, while ".mp3" gives
// Default. The upper-casing relies on the tables being in upper case.
int32_t Lookup(const TExtMap& Map, std::string_view Ext, int32_t Default) {
  if (Ext.empty()) return Default;
  auto it = Map.find(AsciiUpper(Ext));
  return it == Map.end() ? Default : it->second;
}

bool ValidCategory(int32_t Category) { return Category >= 0 && Category < FileCategoryCount; }

}  // namespace

int32_t GetFileCategoryByExtension(std::string_view Ext) { return Lookup(CategoryMap(), Ext, fcOther); }

// An invalid category leaves Name as it was, so the caller should give it a value beforehand.
void GetFileCategoryName(int32_t Category, bool Plural, std::string& Name) {
  if (!ValidCategory(Category)) return;
  Name = Plural ? CategoryRows[Category].Plural : CategoryRows[Category].Singular;
}

void GetFileCategoryKey(int32_t Category, std::string& Key) {
  if (ValidCategory(Category)) Key = CategoryRows[Category].Key;
}

// Compares exactly, including case, and returns -1 for an unknown key, a number that ValidCategory
// rejects.
int32_t GetFileCategoryByKey(std::string_view Key) {
  for (int32_t i = 0; i < FileCategoryCount; ++i)
    if (Key == CategoryRows[i].Key) return i;
  return -1;
}

// Unknown keys are dropped, order and duplicates stay: "image,foo,audio" split at ',' gives 2 and
// 3. After a trailing separator from equals the text's length, which substr still accepts, and the
// last piece is empty.
void FileCategoryKeysToArray(std::string_view Text, char Separator, TIntArray& Categories) {
  Categories.clear();
  if (Text.empty()) return;
  size_t from = 0;
  while (true) {
    size_t p = Text.find(Separator, from);
    std::string_view piece = Text.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from);
    const int32_t c = GetFileCategoryByKey(TrimStr(piece));
    if (c >= 0) Categories.push_back(c);
    if (p == std::string_view::npos) break;
    from = p + 1;
  }
}

int32_t GetFileTypeGroupByExtension(std::string_view Ext) { return Lookup(FileTypeGroupMap(), Ext, ftgOther); }

// Groups appear in the order of their first extension: MP3, PNG, WAV give ftgAudio with MP3 and
// WAV, then ftgImages with PNG.
void GroupExtensionsByFileType(TFileExtensionFileTypeRecArr& Groups, const TStrArray& Extensions) {
  Groups.clear();
  for (const std::string& ext : Extensions) {
    const int32_t g = GetFileTypeGroupByExtension(ext);
    TFileExtensionFileTypeRec* rec = nullptr;
    for (auto& r : Groups)
      if (r.Group == g) {
        rec = &r;
        break;
      }
    if (!rec) {
      Groups.push_back(TFileExtensionFileTypeRec{g, {}});
      // Taken after push_back, which may move the records; the pointer is used in this pass alone.
      rec = &Groups.back();
    }
    rec->Extensions.push_back(ext);
  }
}

// The patterns appear twice, once to read and once for matching: "Images" with PNG and JPG gives
// "Images (*.png;*.jpg)|*.png;*.jpg". An empty list gives the pattern "*.*".
void BuildDialogFilterEntry(std::string_view Caption, const TStrArray& Extensions, std::string& Entry) {
  if (Extensions.empty()) {
    Entry = std::string(Caption) + " (*.*)|*.*";
    return;
  }
  std::string patterns;
  for (size_t i = 0; i < Extensions.size(); ++i) {
    if (i) patterns += ';';
    patterns += "*." + AsciiLower(Extensions[i]);
  }
  Entry = std::string(Caption) + " (" + patterns + ")|" + patterns;
}
