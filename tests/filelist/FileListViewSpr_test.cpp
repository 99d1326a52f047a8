// The language layer of the file list: every text of a list from the UI string table.
#include <gtest/gtest.h>

#include <set>

#include "FileListViewSpr.h"
#include "ZelSettingsObject.h"

namespace {

// Checks the texts that FileListViewSprSetTexts puts into a list. Expected values are mostly entry
// numbers of the string table, and E looks them up when they are compared, so one set of tables
// serves whichever language is loaded. The loaded table is global state: a test loads a language,
// creates a list, runs the layer, and must compare before it loads another. CheckAllTexts does the
// broad comparison of table against list. The other tests pin literal wording, the filter hints,
// the list's own texts, column categories, and the way the settings object passes a language to
// registered widgets.
const std::string& E(int32_t N) { return SprResString(N); }

// Restores English after each test (other tests expect it).
class FileListViewSprTest : public ::testing::Test {
 protected:
  // Runs even when a test leaves early through a failed ASSERT, so a foreign language cannot leak
  // into the next test.
  void TearDown() override { LoadLanguageStrings(0); }
};

// Looks only at entries with ID 0 and returns the first match of the type, as a copy that stays
// valid when the list is changed later.
std::string CaptionOf(const TFileListViewCore& L, TFileListViewColumnType T) {
  for (const auto& c : L.ColumnInfos)
    if (c.ColumnType == T && c.ID == 0) return c.Caption;
  // A visible marker, so that a missing column fails the comparison instead of passing as an empty
  // caption.
  return "<none>";
}

// Every column caption: one entry, two entries joined by a blank, or a fixed text.
struct CaptionCase {
  // Each row carries its own type, so the order of the rows is free.
  TFileListViewColumnType Type;
  // Entry number of the caption, or -1 in the rows that use Fixed, which takes precedence.
  int32_t Entry;
  // Entry appended after a blank, or -1 for none. For flvColFileCountDirect, 11 and 396 give
  // "Files Direct" in English and "Dateien Direkt" in German.
  int32_t Second;
  // Caption that is the same in every language, or nullptr when the table supplies it.
  const char* Fixed;
};
// Columns of different groups may share an entry: 664 serves the image, video and combined widths.
// Changing such an entry in the string table therefore changes several captions at once.
const CaptionCase CaptionCases[] = {
    {flvColName, 249, -1, nullptr},        {flvColExt, 313, -1, nullptr},
    {flvColType, 250, -1, nullptr},        {flvColSize, 254, -1, nullptr},
    {flvColDate, 120, -1, nullptr},        {flvColPath, 257, -1, nullptr},
    {flvColFolder, 263, -1, nullptr},      {flvColNumbering, 701, -1, nullptr},
    {flvColFileCountDirect, 11, 396, nullptr}, {flvColFolderCountDirect, 265, 396, nullptr},
    {flvColFileCountAll, 319, -1, nullptr}, {flvColFolderCountAll, 320, -1, nullptr},
    {flvColFolderSizeDirect, 321, 396, nullptr}, {flvColPathLength, 322, -1, nullptr},
    {flvColFolderLevel, 323, -1, nullptr}, {flvColFolderDeepness, 324, -1, nullptr},
    {flvColVolumeName, 327, -1, nullptr},  {flvColDateModified, 353, -1, nullptr},
    {flvColDateAccessed, 354, -1, nullptr}, {flvColDateCreated, 352, -1, nullptr},
    {flvColTextEncoding, 314, -1, nullptr}, {flvColTextBOM, -1, -1, "BOM"},
    {flvColTextEncodingWithBOM, 314, -1, nullptr}, {flvColTextLineBreakType, 136, -1, nullptr},
    {flvColTextLineCount, 140, -1, nullptr}, {flvColTextCharCount, 420, -1, nullptr},
    {flvColTextWordCount, 425, -1, nullptr}, {flvColTextFirstChars, 423, -1, nullptr},
    {flvColImageWidth, 664, -1, nullptr},  {flvColImageHeight, 665, -1, nullptr},
    {flvColImageAspectRatio, 666, -1, nullptr}, {flvColImageColorDepth, 672, -1, nullptr},
    {flvColImageColorSpace, 673, -1, nullptr}, {flvColImageResHoriz, 675, -1, nullptr},
    {flvColImageResVert, 676, -1, nullptr}, {flvColImageImgCount, 677, -1, nullptr},
    {flvColAudioArtist, 756, -1, nullptr}, {flvColAudioTitle, 757, -1, nullptr},
    {flvColAudioAlbum, 758, -1, nullptr},  {flvColAudioTrack, 759, -1, nullptr},
    {flvColAudioDiscNumber, 760, -1, nullptr}, {flvColAudioDuration, 761, -1, nullptr},
    {flvColAudioYear, 508, -1, nullptr},   {flvColAudioGenre, 762, -1, nullptr},
    {flvColAudioComment, 763, -1, nullptr}, {flvColAudioSampleRate, 764, -1, nullptr},
    {flvColAudioBitRate, 765, -1, nullptr}, {flvColAudioChannels, 766, -1, nullptr},
    {flvColVideoWidth, 664, -1, nullptr},  {flvColVideoHeight, 665, -1, nullptr},
    {flvColVideoAspectRatio, 666, -1, nullptr}, {flvColVideoDuration, 761, -1, nullptr},
    {flvColVideoFPS, -1, -1, "FPS"},       {flvColVideoBitrate, 765, -1, nullptr},
    {flvColDocumentAuthor, 772, -1, nullptr}, {flvColDocumentTitle, 757, -1, nullptr},
    {flvColDocumentPageCount, 658, -1, nullptr}, {flvColAttributeHidden, 362, -1, nullptr},
    {flvColAttributeReadOnly, 360, -1, nullptr}, {flvColAttributeRating, 367, -1, nullptr},
    {flvColAttributeLink, 601, -1, nullptr}, {flvColCheckSumMD5, -1, -1, "MD5"},
    {flvColCheckSumCRC32, -1, -1, "CRC32"}, {flvColCheckSumCRC32B, -1, -1, "CRC32B"},
    {flvColCheckSumSHA1, -1, -1, "SHA1"},  {flvColCheckSumSHA2_224, -1, -1, "SHA224"},
    {flvColCheckSumSHA2_256, -1, -1, "SHA256"}, {flvColCheckSumSHA2_384, -1, -1, "SHA384"},
    {flvColCheckSumSHA2_512, -1, -1, "SHA512"}, {flvColCombinedWidth, 664, -1, nullptr},
    {flvColCombinedHeight, 665, -1, nullptr}, {flvColCombinedAspectRatio, 666, -1, nullptr},
    {flvColCombinedDuration, 761, -1, nullptr}, {flvColStatus, 255, -1, nullptr},
};

// Entries of the text record by position (-1 unchanged, -2 empty, -3 a hint, -4 a text of
// the list's own).
const int32_t TextCases[flvStrCount] = {
    197, 205, 235, 198, 199, 130, 131, 52, 53, 10,            // 0-9
    11, 269, 270, 251, 252, 312, 593, 139, 140, 419,          // 10-19
    420, 424, 425, 291, 542, 547, 540, 8, 186, 552,           // 20-29
    553, 554, 555, 285, 556, 557, 392, 390, 399, 5,           // 30-39
    373, 374, 233, 292, 279, 280, 55, 65, 66, 60,             // 40-49
    61, 57, 58, 576, 577, 580, 96, 249, 316, 313,             // 50-59
    27, 310, 349, 115, -3, -3, 370, 371, 372, 540,            // 60-69
    -2, 112, 118, 119, -1, 596, 597, 102, 202, 204,           // 70-79
    203, 12, 35, 74, -1, -1, -1, -1, -1, -1,                  // 80-89
    -1, 636, 606, 607, 256, 272, 693, 694, 695, 696,          // 90-99
    697, 435, 114, 699, 698, 380, 408, 409, 609, 615,         // 100-109
    375, -1, 594, 595, 770, 753, 616, 358, 605, -4,           // 110-119
    -4, -4, -4,                                               // 120-122
};

// Indexed by category, in step with CategoryPlural. The -1 at 11 and 12 marks names that do not
// come from the table; CheckAllTexts holds their fixed wording.
const int32_t CategorySingular[14] = {263, 593, 614, 752, 769, 608, 610, 603, 619, 365, 612, -1, -1, 691};
// Index 13 has the same entry, 691, as in the singular array, so that category reads alike in both
// forms.
const int32_t CategoryPlural[14] = {265, 595, 615, 753, 770, 609, 611, 600, 620, 366, 613, -1, -1, 691};

// Before must be a copy of the list's texts taken before the layer ran, since it supplies the
// expected value for positions marked -1. The language the list was set with must still be loaded,
// because E reads the current table.
void CheckAllTexts(const TFileListViewCore& L, const TFileListViewStrRes& Before) {
  for (const CaptionCase& c : CaptionCases) {
    std::string want = c.Fixed ? std::string(c.Fixed) : E(c.Entry);
    // Rows with a Fixed text have -1 here, so nothing is appended to them.
    if (c.Second >= 0) want += " " + E(c.Second);
    EXPECT_EQ(CaptionOf(L, c.Type), want) << "column type " << c.Type;
    // The export captions are a second store, indexed directly by the number of the column type,
    // so they are compared apart from ColumnInfos.
    EXPECT_EQ(L.ExportFormat.ColumnCaptions[size_t(c.Type)], want) << "export caption " << c.Type;
  }
  for (int32_t i = 0; i < flvStrCount; ++i) {
    const int32_t e = TextCases[i];
    // Stays empty for -2, which has no branch below: position 70 must therefore be an empty string
    // after the layer ran.
    std::string want;
    if (e >= 0) want = E(e);
    else if (e == -1) want = Before.Strings[size_t(i)];
    else if (e == -3 || e == -4) continue;  // the hints and the list's own texts have tests of their own
    EXPECT_EQ(L.Texts.Strings[size_t(i)], want) << "position " << i;
  }
  for (int32_t c = 0; c < 14; ++c) {
    // Only 11 and 12 are negative in the array, so the inner choice needs to tell just these two
    // apart.
    EXPECT_EQ(L.Texts.CategoryNames[size_t(c)],
              CategorySingular[c] >= 0 ? E(CategorySingular[c]) : (c == 11 ? "Playlist" : "Source Code"))
        << c;
    EXPECT_EQ(L.Texts.CategoryNamesPlural[size_t(c)],
              CategoryPlural[c] >= 0 ? E(CategoryPlural[c]) : (c == 11 ? "Playlists" : "Source Codes"))
        << c;
  }
  // Fatal because the lines below index up to 11. It ends only this helper, so the filter checks
  // are skipped too while the calling test carries on.
  ASSERT_EQ(L.StatusTexts.size(), 12u);
  // Entries of positions 0 to 5, in order. Position 6 is left to EnglishSpecialTexts, which
  // compares it as a literal.
  const int32_t single[6] = {246, 353, 590, 206, 561, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(L.StatusTexts[size_t(i)], E(single[i]));
  EXPECT_EQ(L.StatusTexts[7], E(8) + " - " + E(157));
  // A joined status reuses the entry of a plain one: 206 stands alone at position 3 and here comes
  // before the reason, in English "Canceled - File already exists".
  EXPECT_EQ(L.StatusTexts[8], E(206) + " - " + E(168));
  EXPECT_EQ(L.StatusTexts[9], E(8) + " - " + E(159));
  EXPECT_EQ(L.StatusTexts[10], E(8) + " - " + E(160));
  EXPECT_EQ(L.StatusTexts[11], E(8) + " - " + E(161));
  // The cast lets the helper keep a const parameter. The lists passed in are not const objects
  // themselves, and the filter is only read here.
  const auto& f = const_cast<TFileListViewCore&>(L).FileExtensionFilter();
  EXPECT_EQ(f.StrAllFiles, E(616));
  // Apart from StrAllFiles and StrFiles, the filter labels use the same entries as the plural
  // category names, for example 609 here and at index 5 of CategoryPlural.
  EXPECT_EQ(f.StrDocuments, E(609));
  EXPECT_EQ(f.StrFiles, E(11));
  EXPECT_EQ(f.StrFonts, E(620));
  EXPECT_EQ(f.StrImages, E(615));
  EXPECT_EQ(f.StrVideos, E(770));
  EXPECT_EQ(f.StrAudioFiles, E(753));
  EXPECT_EQ(f.StrTextFiles, E(595));
  EXPECT_EQ(f.StrArchives, E(613));
  EXPECT_EQ(f.StrOthers, E(691));
}

}  // namespace

TEST_F(FileListViewSprTest, EveryTextInEnglishAndGerman) {
  for (int32_t lang : {0, 1}) {
    SCOPED_TRACE(lang);
    LoadLanguageStrings(lang);
    TFileListViewCore L;
    // Has to be copied before the layer runs, and from a list created in this pass, so that it
    // holds the texts a list starts with and not those of the previous language.
    const TFileListViewStrRes before = L.Texts;
    FileListViewSprSetTexts(L);
    CheckAllTexts(L, before);
    // A second run in the same language gives the same texts.
    const TFileListViewStrRes once = L.Texts;
    FileListViewSprSetTexts(L);
    EXPECT_EQ(L.Texts.Strings, once.Strings);
  }
  // German differs where it translates and keeps the fixed captions.
  TFileListViewCore L;
  // Relies on the loop having ended with language 1: the German table is still loaded, and no load
  // call precedes this one.
  FileListViewSprSetTexts(L);
  EXPECT_EQ(CaptionOf(L, flvColDate), "Datum");
  EXPECT_EQ(CaptionOf(L, flvColFileCountDirect), "Dateien Direkt");
  EXPECT_EQ(CaptionOf(L, flvColCheckSumSHA2_512), "SHA512");
  EXPECT_EQ(CaptionOf(L, flvColTextBOM), "BOM");
  EXPECT_EQ(CaptionOf(L, flvColVideoFPS), "FPS");
  // Positions the layer never writes stay English.
  EXPECT_EQ(L.Texts[flvStrAllowedFormats], "Allowed Formats");
  EXPECT_EQ(L.Texts[flvStrDataMedium], "Data Medium");
  EXPECT_EQ(L.Texts[flvStrFormatNotAllowed], "a Format that is not allowed.");
}

// Literal wording catches what CheckAllTexts cannot: there both sides come from the same table, so
// a wrong text inside the table would match itself. The two filter hints and status position 6 are
// also not compared there.
TEST_F(FileListViewSprTest, EnglishSpecialTexts) {
  LoadLanguageStrings(0);
  TFileListViewCore L;
  FileListViewSprSetTexts(L);
  EXPECT_EQ(CaptionOf(L, flvColFileCountDirect), "Files Direct");
  EXPECT_EQ(CaptionOf(L, flvColFolderCountDirect), "Folders Direct");
  EXPECT_EQ(CaptionOf(L, flvColFolderSizeDirect), "Folder Size Direct");
  EXPECT_EQ(L.StatusTexts[6], "Error - File not found");
  EXPECT_EQ(L.StatusTexts[8], "Canceled - File already exists");
  EXPECT_EQ(L.Texts[flvStrHintNameFilter],
            "Multiple terms can be separated by the character / (Example: word1/word2)\r\n"
            "Using a preceding minus sign, only terms that are not listed are searched for (Example: -word1/word2)");
  EXPECT_EQ(L.Texts[flvStrHintExtensionFilter],
            "Multiple extensions can be separated by the character / (Example: ext1/ext2)\r\n"
            "Using a preceding minus sign, only extensions that are not listed are searched for (Example: -ext1/ext2)");
}

TEST_F(FileListViewSprTest, ExtensionHintPerLanguage) {
  // The extension hint is the name hint with the language's word for terms and its example
  // word replaced: the sentences must read right after the replacement (no "Wort1" left,
  // no "Dateiendungenn", articles and endings that fit the new word).
  const struct {
    int32_t Language;
    const char* Expected;
  } Cases[] = {
      {1,
       "Mehrere Dateiendungen können durch das Zeichen / getrennt werden (Beispiel: ext1/ext2)\r\n"
       "Mit einem vorangestellten Minuszeichen werden nur Dateiendungen gesucht, die nicht aufgeführt sind "
       "(Beispiel: -ext1/ext2)"},
      {4,
       "Se pueden separar múltiples extensiones con el carácter / (ejemplo: ext1/ext2)\r\n"
       "Con un signo menos delante, solo se buscan extensiones que no figuran en la lista (ejemplo: -ext1/ext2)"},
      {6,
       "Le caractère / permet de séparer plusieurs extensions (exemple : ext1/ext2)\r\n"
       "Avec un signe moins au début, la recherche porte uniquement sur les extensions qui ne figurent pas dans la "
       "liste (exemple : -ext1/ext2)"},
  };
  for (const auto& K : Cases) {
    LoadLanguageStrings(K.Language);
    // The loaded table and the language argument must agree, so that the hint and the replacement
    // rule belong to the same language. The first argument, true, asks for the extension hint,
    // false for the name hint.
    EXPECT_EQ(FileListViewSprFilterHint(true, K.Language), K.Expected) << K.Language;
  }
  // Danish has no rule: the extension hint is the name hint.
  LoadLanguageStrings(2);
  EXPECT_EQ(FileListViewSprFilterHint(true, 2), FileListViewSprFilterHint(false, 2));
  // The equality just checked makes this one search cover both Danish hints: neither may show the
  // raw placeholder.
  EXPECT_EQ(FileListViewSprFilterHint(false, 2).find("<X>"), std::string::npos);
}

// The list's own texts (an import, a folder search or Add Files that stopped for want of
// memory, a command refused while a search or an import runs), in every language of the string
// table: set with the language, a text of its own in each language but English, with the
// one placeholder for the number of files added where the text has one and no other, in
// valid UTF-8, Arabic without direction controls; an unknown language reads English.
TEST_F(FileListViewSprTest, OwnTextsInEveryLanguage) {
  // The flag tells whether the text must contain the placeholder for the number of files.
  const std::pair<TFileListViewStrIndex, bool> Texts[] = {
      {flvStrImportOutOfMemory, true}, {flvStrSearchOutOfMemory, true}, {flvStrListBusy, false},
      {flvStrAddOutOfMemory, true}};
  for (const auto& [Index, Counted] : Texts) {
    SCOPED_TRACE(Index);
    const std::string English = FileListViewSprOwnText(Index, 0);
    // A list the layer has never touched must read the same as one set to English.
    EXPECT_EQ(English, FileListViewDefaultTexts()[Index]);
    // Created anew for each text, so a wording may not repeat between languages of the same text,
    // while different texts are not compared with each other.
    std::set<std::string> Seen;
    // Languages 0 to 16. The numbers 17 and -1, tried after the loop, are the nearest ones outside
    // on either side.
    for (int32_t Lang = 0; Lang < 17; ++Lang) {
      SCOPED_TRACE(Lang);
      LoadLanguageStrings(Lang);
      TFileListViewCore L;
      FileListViewSprSetTexts(L);
      const std::string& T = L.Texts[Index];
      EXPECT_EQ(T, FileListViewSprOwnText(Index, Lang));
      EXPECT_TRUE(Seen.insert(T).second) << "the same text as another language: " << T;
      const size_t X = T.find("<X>");
      if (Counted) {
        EXPECT_NE(X, std::string::npos) << T;
        // If the placeholder is missing, X + 1 wraps around to 0 and the search finds nothing
        // again, so only the check before this one reports the failure.
        EXPECT_EQ(T.find("<X>", X + 1), std::string::npos) << T;
      }
      // The first '<' must be the one that opens the placeholder. In a text without it X is npos,
      // so a stray '<' fails as well.
      EXPECT_EQ(T.find('<'), X) << T;
      EXPECT_EQ(T, TrimStr(T));
      const QString Q = QString::fromUtf8(T.data(), qsizetype(T.size()));
      // fromUtf8 puts replacement characters in place of invalid bytes, so a damaged text does not
      // come back identical from the round trip.
      EXPECT_EQ(Q.toUtf8().toStdString(), T) << "no valid UTF-8";
      // This Unicode category holds the invisible direction marks and also the soft hyphen. The
      // check runs for every language, not just Arabic.
      for (const QChar C : Q) EXPECT_FALSE(C.category() == QChar::Other_Format) << "a format control in " << T;
    }
    EXPECT_EQ(FileListViewSprOwnText(Index, 17), English);
    EXPECT_EQ(FileListViewSprOwnText(Index, -1), English);
  }
  // A position that is not one of the list's own texts gives an empty string, not its entry from
  // the table.
  EXPECT_EQ(FileListViewSprOwnText(flvStrOK, 1), "");
}

// The title of the list properties window names the list's properties, not a command to
// list properties ("Eigenschaften auflisten").
TEST_F(FileListViewSprTest, ListPropertiesTitle) {
  // Entry 349 reaches the list through position 62 of TextCases. There it is compared only with
  // itself, so the wording is pinned here.
  const std::pair<int32_t, const char*> Cases[] = {
      {0, "List Properties"}, {1, "Listeneigenschaften"}, {4, "Propiedades de la lista"},
      {6, "Propriétés de la liste"}, {9, "Proprietà dell'elenco"}};
  for (const auto& [lang, title] : Cases) {
    LoadLanguageStrings(lang);
    EXPECT_EQ(E(349), title) << lang;
  }
}

TEST_F(FileListViewSprTest, ColumnCategories) {
  LoadLanguageStrings(0);
  struct Case {
    TFileListViewColumnType Type;
    // Holds a copy of the text, taken when the array is built, so the language must be loaded
    // before that.
    std::string Want;
  };
  const Case cases[] = {
      {flvColName, E(305)}, {flvColPathLength, E(305)}, {flvColSize, E(309)}, {flvColDateCreated, E(308)},
      {flvColFolderDeepness, E(263)}, {flvColFileCountDirect, E(263)}, {flvColNumbering, E(15)},
      {flvColVolumeName, E(326)}, {flvColTextFirstChars, E(594) + " " + E(348)},
      {flvColImageWidth, E(614) + " " + E(348)}, {flvColAudioChannels, E(754) + " " + E(348)},
      {flvColVideoBitrate, E(769) + " " + E(348)}, {flvColDocumentPageCount, E(608) + " " + E(348)},
      {flvColAttributeLink, E(356)}, {flvColCheckSumSHA2_512, E(376)}, {flvColCombinedWidth, E(248)},
      {flvColCombinedDuration, E(248)}, {flvColStatus, E(255)}, {flvColCustomStr, E(679)},
      {flvColCustomDynamicContent, E(679)}, {flvColNone, E(248)}, {flvColMax, E(248)},
      {TFileListViewColumnType(500), E(248)},
  };
  for (const Case& c : cases) {
    // A start value that matches no category, so a call that leaves the output untouched fails,
    // also for types without a category such as 500, which must give "Unknown".
    std::string got = "x";
    TFileListViewSpr::ColumnCategoryName(c.Type, got);
    EXPECT_EQ(got, c.Want) << c.Type;
  }
  EXPECT_EQ(E(248), "Unknown");
  EXPECT_EQ(E(594) + " " + E(348), "Text File Property");
}

TEST_F(FileListViewSprTest, CustomColumnsAndPopupItemsAndAnEmptyTable) {
  LoadLanguageStrings(1);
  TFileListViewCore L;
  // Added before the first pass, so the caption "Mine" has to survive a switch to German and then
  // one to English.
  const int32_t custom = L.AddColumnInfo(flvColCustomStr, 0, "Mine", 100, 0, taLeftJustify, flvEditNone,
                                         flvFormatDefault, {}, true, true);
  // The result is used as an index into ColumnInfos below, so a negative one must stop the test
  // here.
  ASSERT_GE(custom, 0);
  FileListViewSprSetTexts(L);
  LoadLanguageStrings(0);
  FileListViewSprSetTexts(L);
  EXPECT_EQ(L.ColumnInfos[size_t(custom)].Caption, "Mine");
  EXPECT_EQ(CaptionOf(L, flvColDate), "Date");
  // The shown columns got the captions once, after the lock.
  EXPECT_FALSE(L.ColumnUpdateLock);
  bool shownDate = false;
  // The shown columns are looked at separately from ColumnInfos; one of them with the new caption
  // is enough.
  for (const auto& c : L.ViewColumns()) shownDate |= c.Caption == "Date";
  EXPECT_TRUE(shownDate);

  // A type local to this test works because the function is generic over the item type and needs
  // just these two members.
  struct TItem {
    int32_t CaptionTextNumber;
    std::string Caption;
  };
  // Only a positive number inside the table replaces the caption: 540 does, while 0, -3 and
  // 1048576 (1 << 20) leave it alone.
  std::vector<TItem> items{{0, "Mine"}, {540, "x"}, {-3, "Kept"}, {1 << 20, "Beyond"}};
  FileListViewSprCaptionCustomItems(items);
  EXPECT_EQ(items[0].Caption, "Mine");
  EXPECT_EQ(items[1].Caption, E(540));
  EXPECT_EQ(items[2].Caption, "Kept");
  EXPECT_EQ(items[3].Caption, "Beyond");

  // An empty table changes nothing.
  const auto saved = SprResStrings;
  SprResStrings.clear();
  TFileListViewCore fresh;
  const TFileListViewStrRes before = fresh.Texts;
  const TStrArray status = fresh.StatusTexts;
  FileListViewSprSetTexts(fresh);
  EXPECT_EQ(fresh.Texts.Strings, before.Strings);
  EXPECT_EQ(fresh.StatusTexts, status);
  // The caption a new list starts with differs from the table's "Files Direct", which shows that
  // the layer did not write it.
  EXPECT_EQ(CaptionOf(fresh, flvColFileCountDirect), "File Count Direct");
  SprResStrings = saved;
}

TEST_F(FileListViewSprTest, TheWidgetTakesTheSettingsObjectsLanguagePass) {
  LoadLanguageStrings(0);
  TFileListViewSpr L;
  std::string cat;
  L.GetColumnCategoryName(flvColSize, cat);
  EXPECT_EQ(cat, E(309));
  // Created English, not yet from the table: the filter command is still empty.
  EXPECT_EQ(L.Texts[flvStrFilter], "");
  TSettingsObj S;
  // The language pass reaches registered components, so this must come before
  // SetComponentsLanguage.
  S.RegisterComponent(&L, 1, "filelist", "", 0, "");
  // The table is loaded first, since the pass takes its texts from whatever is loaded at that
  // moment.
  LoadLanguageStrings(1);
  S.SetComponentsLanguage(1);
  EXPECT_EQ(L.Texts[flvStrFilter], E(96));
  // Reads through the model, to show that the new caption also arrives in the header the view
  // displays.
  EXPECT_EQ(L.model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Datum");
  // Custom popup items with a text number follow the language; the others keep their caption.
  TFileListViewPopUpCustomItemRec numbered, own;
  numbered.ItemID = 101;
  numbered.Caption = "before";
  numbered.CaptionTextNumber = 540;
  own.ItemID = 102;
  own.Caption = "Mine";
  L.SetPopUpCustomItems({numbered, own});
  // The items were set after the first pass, so the pass is repeated, in the same language, before
  // their captions are checked.
  S.SetComponentsLanguage(1);
  EXPECT_EQ(L.PopUpCustomItems[0].Caption, E(540));
  EXPECT_EQ(L.PopUpCustomItems[1].Caption, "Mine");
  // The plain list has no language layer: the pass leaves it English.
  TFileListView plain;
  S.RegisterComponent(&plain, 1, "plain", "", 0, "");
  S.SetComponentsLanguage(1);
  EXPECT_EQ(plain.Texts[flvStrFilter], "");
  std::string plainCat;
  // The plain class answers with a fixed placeholder, where TFileListViewSpr gave the table's text
  // for the same column type above.
  plain.GetColumnCategoryName(flvColSize, plainCat);
  EXPECT_EQ(plainCat, "NOT IMPLEMENTED");
}
