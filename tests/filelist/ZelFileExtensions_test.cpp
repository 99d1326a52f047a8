/*
 * Checks the functions that map file extensions to categories, categories to names and keys, and
 * extensions to the coarser groups used for file dialogs. Each function is called directly with
 * literal input, including out-of-range numbers, unknown keys and empty lists. Several results
 * come back through a reference argument, so some cases reuse one variable on purpose to see
 * whether a call replaces or keeps its old content.
 */
#include "ZelFileExtensions.h"

#include <gtest/gtest.h>

#include <set>

// The lookup ignores case but does not tidy its input: "jpg " with a blank and ".txt" with a dot
// both land in fcOther, as do the empty string and unknown extensions. Callers have to strip dots
// and blanks first.
TEST(FileExtensions, CategoryByExtension) {
  const struct {
    const char* Ext;
    int32_t Category;
  } cases[] = {
      {"jpg", fcImage},  {"JPG", fcImage},   {"Jpg", fcImage},    {"jpg ", fcOther},     {"", fcOther},
      {".txt", fcOther}, {"txt", fcText},    {"3G2", fcVideo},    {"3GP", fcVideo},      {"3gpp", fcVideo},
      {"TS", fcVideo},   {"SH", fcExecutable}, {"R", fcSourceCode}, {"py", fcSourceCode}, {"CSV", fcSpreadsheet},
      {"htm", fcWebsite}, {"odp", fcDocument}, {"azw3", fcDocument}, {"woff", fcFont},     {"m3u8", fcPlaylist},
      {"7z", fcArchive}, {"wv", fcAudio},    {"xyz", fcOther},    {"JPÉG", fcOther},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileCategoryByExtension(c.Ext), c.Category) << c.Ext;
}

TEST(FileExtensions, TableHolds184ExtensionsOncePerCategory) {
  // Every 1..3-character alphanumeric extension (and a few longer ones) is tried; the known
  // ones must be exactly the 184 of the table.
  const char* all[] = {
      "TXT", "ARW", "AVIF", "BMP", "CR2", "CR3", "CUR", "DIB", "DNG", "GIF", "HEIC", "HEIF", "ICNS", "ICO", "J2C",
      "J2K", "JFIF", "JIF", "JNG", "JP2", "JPC", "JPE", "JPEG", "JPF", "JPG", "JPG2", "JPM", "JPX", "JXL", "MNG",
      "NEF", "PAM", "PBM", "PDD", "PGM", "PNG", "PNM", "PPM", "PSD", "SR2", "SRF", "SVG", "TGA", "TIF", "TIFF",
      "WEBP", "XBM", "XCF", "XPM", "AAC", "AC3", "AIFF", "AMR", "APE", "AU", "BWF", "DFF", "DSD", "DSF", "DTS",
      "FLAC", "M4A", "M4B", "MID", "MKA", "MP2", "MP3", "OGA", "OGG", "OPUS", "RA", "SND", "SPEEX", "SPX", "VOC",
      "WAV", "WAVE", "WMA", "WV", "3G2", "3GP", "3GPP", "ASF", "AVI", "DIVX", "F4V", "FLV", "M2TS", "M4V", "MKV",
      "MOV", "MP4", "MP4V", "MPEG", "MPG", "OGV", "QT", "RM", "RMVB", "RV", "TS", "VOB", "WEBM", "WMV", "AZW3",
      "DOC", "DOCX", "EPUB", "ODP", "ODT", "PDF", "PPT", "PPTX", "RTF", "CSV", "ODS", "XLS", "XLSM", "XLSX", "HTM",
      "HTML", "AFM", "DFONT", "FNT", "FON", "FOT", "MMM", "OTF", "PFA", "PFB", "PFM", "TTC", "TTF", "WOFF", "APK",
      "APP", "BAT", "CMD", "COMMAND", "DLL", "EXE", "JAR", "SH", "VBS", "7Z", "ACE", "ARC", "CAB", "DEB", "DMG",
      "GZ", "ISO", "LHA", "LZH", "RAR", "RPM", "TAR", "ZIP", "ASX", "EMP", "M3U", "M3U8", "PLS", "WPL", "XSPF",
      "C", "CPP", "CS", "DPR", "GO", "JAVA", "JS", "LFM", "LPI", "LPR", "PAS", "PHP", "PHP4", "PHP5", "PL", "PY",
      "R", "RB", "SWIFT"};
  EXPECT_EQ(std::size(all), 184u);
  std::set<std::string> listed(std::begin(all), std::end(all));
  // A set drops repeated entries, so an unchanged size shows that the list above contains no
  // extension twice.
  EXPECT_EQ(listed.size(), 184u);
  int known = 0;
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::set<std::string> candidates(listed);
  // Adds 36 + 1296 + 46656 = 47988 short candidates; the set merges those that are already listed.
  for (char a : chars) {
    candidates.insert(std::string(1, a));
    for (char b : chars) {
      candidates.insert(std::string{a, b});
      for (char c : chars) candidates.insert(std::string{a, b, c});
    }
  }
  for (const std::string& e : candidates) {
    const int32_t cat = GetFileCategoryByExtension(e);
    EXPECT_TRUE(cat >= fcText && cat <= fcOther) << e;
    // An extension counts as known when its category is not fcOther. Each known one must be
    // listed, and the count must reach 184, so together the two checks also catch a listed
    // extension that the lookup has lost.
    if (cat != fcOther) {
      ++known;
      EXPECT_TRUE(listed.count(e)) << e << " is known but not in the table";
    }
  }
  EXPECT_EQ(known, 184);
}

TEST(FileExtensions, NamesAndKeys) {
  std::string name = "keep", key = "keep";
  GetFileCategoryName(12, false, name);
  EXPECT_EQ(name, "Source Code");
  GetFileCategoryName(1, true, name);
  EXPECT_EQ(name, "Text Files");
  // 14 lies past the last category and -1 before the first. Both leave the argument alone, so it
  // still holds the text from the call before; the key function treats 99 the same way.
  GetFileCategoryName(14, true, name);
  EXPECT_EQ(name, "Text Files");
  GetFileCategoryName(-1, false, name);
  EXPECT_EQ(name, "Text Files");
  GetFileCategoryKey(12, key);
  EXPECT_EQ(key, "sourcecode");
  GetFileCategoryKey(99, key);
  EXPECT_EQ(key, "sourcecode");
  // Number to key and back must be the identity for every category, which also means that no two
  // categories share a key.
  for (int32_t i = 0; i < FileCategoryCount; ++i) {
    GetFileCategoryKey(i, key);
    EXPECT_EQ(GetFileCategoryByKey(key), i) << key;
  }
  // Key lookup is exact: no inner or leading blanks, no capitals, and -1 for anything unknown.
  EXPECT_EQ(GetFileCategoryByKey("source code"), -1);
  EXPECT_EQ(GetFileCategoryByKey("Image"), -1);
  EXPECT_EQ(GetFileCategoryByKey(" image"), -1);
  EXPECT_EQ(GetFileCategoryByKey(""), -1);
}

TEST(FileExtensions, KeysToArray) {
  // The 99 put in beforehand must vanish, showing that the function replaces the array and does
  // not append to it.
  TIntArray cats{99};
  // Pieces are trimmed before the lookup, so " audio" is found, while "foo" and the empty piece
  // are skipped without leaving a gap: image, audio and video give 2, 3, 4.
  FileCategoryKeysToArray("image, audio,foo,,video", ',', cats);
  EXPECT_EQ(cats, (TIntArray{2, 3, 4}));
  // Tabs and line ends are trimmed too, and a key named twice is entered twice.
  FileCategoryKeysToArray("\timage\r\n;image;other ", ';', cats);
  EXPECT_EQ(cats, (TIntArray{2, 2, 13}));
  FileCategoryKeysToArray("", ',', cats);
  EXPECT_TRUE(cats.empty());
}

TEST(FileExtensions, FileTypeGroups) {
  EXPECT_EQ(GetFileTypeGroupByExtension(""), ftgOther);
  EXPECT_EQ(GetFileTypeGroupByExtension("png"), ftgImages);
  EXPECT_EQ(GetFileTypeGroupByExtension("JXL"), ftgOther);  // an image category, but no group
  EXPECT_EQ(GetFileTypeGroupByExtension("xlsx"), ftgSpreadsheets);
  EXPECT_EQ(GetFileTypeGroupByExtension("woff"), ftgOther);

  // Starts with three blank records, which must not survive the call.
  TFileExtensionFileTypeRecArr groups(3);
  // Groups appear in the order in which their first extension occurs, so MP3 puts audio ahead of
  // images. WAV then joins the existing audio group, and "mp3" is kept beside "MP3" exactly as
  // written.
  GroupExtensionsByFileType(groups, {"MP3", "PNG", "WAV", "mp3"});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Group, ftgAudio);
  EXPECT_EQ(groups[0].Extensions, (TStrArray{"MP3", "WAV", "mp3"}));
  EXPECT_EQ(groups[1].Group, ftgImages);
  EXPECT_EQ(groups[1].Extensions, (TStrArray{"PNG"}));
  GroupExtensionsByFileType(groups, {});
  EXPECT_TRUE(groups.empty());
}

TEST(FileExtensions, DialogFilterEntry) {
  std::string entry;
  // The patterns are written in lower case and appear twice, once for display in parentheses and
  // once as the actual filter after the bar. An empty list stands for all files.
  BuildDialogFilterEntry("Images", {"PNG", "JPG"}, entry);
  EXPECT_EQ(entry, "Images (*.png;*.jpg)|*.png;*.jpg");
  BuildDialogFilterEntry("Caption", {}, entry);
  EXPECT_EQ(entry, "Caption (*.*)|*.*");
}
