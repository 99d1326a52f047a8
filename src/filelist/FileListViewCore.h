// The data of a file list: its entries, the per-kind information records they point into,
// the column records and the rules that turn an entry into the texts of a row. No Qt: the
// widget (TFileListView) derives from this class and only shows what it answers; tests and
// benchmarks fill a core directly.
//
// Rows and entries: while FilterOn is set, row r shows entry VisibleIndexes[r], else entry r.
// An entry refers to each information record by an index into the array of that kind; -1
// means no record, -2 a record still to be read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ZelBasic.h"
#include "ZelBatchFileList.h"
#include "ZelDocINI.h"
#include "ZelFileFilterDialogSettings.h"
#include "ZelFileFilterObjects.h"
#include "ZelFileFinderObjects.h"
#include "ZelHashTables.h"
#include "ZelTypes.h"

// ---------------------------------------------------------------------------
// Column types and their persisted identifiers
// ---------------------------------------------------------------------------

// Fixed ordinals: they index the per-type tables and are the order of the export settings.
enum TFileListViewColumnType : int32_t {
  flvColNone = 0,
  flvColName = 1,
  flvColExt = 2,
  flvColType = 3,
  flvColSize = 4,
  flvColDate = 5,
  flvColPath = 6,
  flvColFolder = 7,
  flvColNumbering = 8,
  flvColFileCountDirect = 9,
  flvColFolderCountDirect = 10,
  flvColFileCountAll = 11,
  flvColFolderCountAll = 12,
  flvColFolderSizeDirect = 13,
  flvColPathLength = 14,
  flvColFolderLevel = 15,
  flvColFolderDeepness = 16,
  flvColVolumeName = 17,
  flvColDateModified = 18,
  flvColDateAccessed = 19,
  flvColDateCreated = 20,
  flvColTextEncoding = 21,
  flvColTextBOM = 22,
  flvColTextEncodingWithBOM = 23,
  flvColTextLineBreakType = 24,
  flvColTextLineCount = 25,
  flvColTextCharCount = 26,
  flvColTextWordCount = 27,
  flvColTextFirstChars = 28,
  flvColImageWidth = 29,
  flvColImageHeight = 30,
  flvColImageAspectRatio = 31,
  flvColImageColorDepth = 32,
  flvColImageColorSpace = 33,
  flvColImageResHoriz = 34,
  flvColImageResVert = 35,
  flvColImageImgCount = 36,
  flvColAudioArtist = 37,
  flvColAudioTitle = 38,
  flvColAudioAlbum = 39,
  flvColAudioTrack = 40,
  flvColAudioDiscNumber = 41,
  flvColAudioDuration = 42,
  flvColAudioYear = 43,
  flvColAudioGenre = 44,
  flvColAudioComment = 45,
  flvColAudioSampleRate = 46,
  flvColAudioBitRate = 47,
  flvColAudioChannels = 48,
  flvColVideoWidth = 49,
  flvColVideoHeight = 50,
  flvColVideoAspectRatio = 51,
  flvColVideoDuration = 52,
  flvColVideoFPS = 53,
  flvColVideoBitrate = 54,
  flvColDocumentAuthor = 55,
  flvColDocumentTitle = 56,
  flvColDocumentPageCount = 57,
  flvColAttributeHidden = 58,
  flvColAttributeReadOnly = 59,
  flvColAttributeRating = 60,
  flvColAttributeLink = 61,
  flvColCheckSumMD5 = 62,
  flvColCheckSumCRC32 = 63,
  flvColCheckSumCRC32B = 64,
  flvColCheckSumSHA1 = 65,
  flvColCheckSumSHA2_224 = 66,
  flvColCheckSumSHA2_256 = 67,
  flvColCheckSumSHA2_384 = 68,
  flvColCheckSumSHA2_512 = 69,
  flvColCombinedWidth = 70,
  flvColCombinedHeight = 71,
  flvColCombinedAspectRatio = 72,
  flvColCombinedDuration = 73,
  flvColStatus = 74,
  flvColCustomStr = 75,
  flvColCustomInt = 76,
  flvColCustomDynamicContent = 77,
  flvColMax = 78
};
using TFileListViewColumnTypeArr = std::vector<TFileListViewColumnType>;

// The index is the custom number of a custom column and 0 for every other type.
struct TFileListViewColumnTypeIndexRec {
  TFileListViewColumnType ColumnType = flvColNone;
  int32_t Index = 0;
  bool operator==(const TFileListViewColumnTypeIndexRec&) const = default;
};
using TFileListViewColumnTypeIndexRecArr = std::vector<TFileListViewColumnTypeIndexRec>;

// "name", "ext" ...; "str7", "int3", "dyn0" for the custom types; "unknown" from flvColMax on.
std::string FileListViewColumnTypeToStr(TFileListViewColumnType ColumnType, int32_t Index);
// The inverse; also takes "format" (flvColExt) and "number" (flvColNumbering). False with
// flvColNone for anything else but "none".
bool FileListViewColumnTypeFromStr(const std::string& S, TFileListViewColumnType& ColumnType,
                                   int32_t& Index);

// Default caption, width, alignment and registration order (1 first) of the 74 built-in
// types; false for the bounds and the custom types.
struct TFileListViewColumnDefault {
  TFileListViewColumnType ColumnType;
  const char* Caption;
  int32_t Width;
  TAlignment Alignment;
  int32_t Order;
};
bool FileListViewColumnDefault(TFileListViewColumnType ColumnType, TFileListViewColumnDefault& Default);

enum TFileListViewFormatType : int32_t {
  flvFormatDefault = 0,
  flvFormatShowOption = 1,
  flvFormatSecToHMS = 2,
  flvFormatSecToMSorHMS = 3,
  flvFormatBytesToBestUnit = 4,
  flvFormatFileDate = 5,
  flvFormatLeadingZeros2 = 6,
  flvFormatLeadingZeros3 = 7,
  flvFormatLeadingZeros4 = 8,
  flvFormatPercentFromInt = 9
};

enum TFileListViewEditType : int32_t {
  flvEditNone = 0,
  flvEditText = 1,
  flvEditDropDown = 2,
  flvEditDropDownList = 3
};

enum TFileListViewSortType : int32_t {
  flvSortTypeAlphabetical = 0,
  flvSortTypeNatural = 1,
  flvSortTypeSystem = 2,
  flvSortTypeRandom = 3
};

// ---------------------------------------------------------------------------
// Entries and information records
// ---------------------------------------------------------------------------

// Index markers of an entry's information indexes.
constexpr int32_t flvInfoNone = -1;     // no record of the kind
constexpr int32_t flvInfoPending = -2;  // the kind applies; the reader is to read it

struct TFileListViewItem {
  int32_t ID = 0;
  std::string Name;
  std::string FileName;
  std::string Ext;
  std::string BaseDir;
  std::string SortKeyText;
  int32_t PathLength = 0;
  int32_t FolderLevel = 0;
  int64_t Size = 0;
  int64_t SortKeyInt = 0;
  TDateTime Date = 0;
  double SortKeyFloat = 0;
  int32_t IconIndex = 0;
  TStrArray CustomStrColumns;
  TInt64Array CustomIntColumns;
  int32_t FolderInfoIndex = flvInfoNone;
  int32_t VolumeInfoIndex = flvInfoNone;
  int32_t TextInfoIndex = flvInfoNone;
  int32_t AudioInfoIndex = flvInfoNone;
  int32_t VideoInfoIndex = flvInfoNone;
  int32_t ImageInfoIndex = flvInfoNone;
  int32_t DocumentInfoIndex = flvInfoNone;
  int32_t AttributeInfoIndex = flvInfoNone;
  int32_t CheckSumInfoIndex = flvInfoNone;
  int32_t Category = 0;
  bool Hidden = false;
  bool ReadOnly = false;
  TDateTime DateCreated = 0;
  TDateTime DateAccessed = 0;
  TDateTime DateModified = 0;
  int32_t Status = 0;
  bool IsFolder = false;
  int32_t SortKeyOrder = 0;
  bool Checked = false;
  // The file's size, times and mode could not be had (it lies in a folder that may be
  // listed but not searched): its size, date and attribute cells show the error status.
  bool FileStatUnknown = false;
};
// A vector whose first element can be removed at constant cost (amortised): the list's
// entries when a file limit keeps only the newest ones. The removed elements are emptied at
// once and the storage is compacted when they make up half of it.
template <class T>
class TFrontTrimVector {
 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  TFrontTrimVector() = default;
  TFrontTrimVector(std::initializer_list<T> AItems) : FItems(AItems) {}

  size_t size() const { return FItems.size() - FFront; }
  bool empty() const { return size() == 0; }
  T& operator[](size_t I) { return FItems[FFront + I]; }
  const T& operator[](size_t I) const { return FItems[FFront + I]; }
  T& front() { return FItems[FFront]; }
  const T& front() const { return FItems[FFront]; }
  T& back() { return FItems.back(); }
  const T& back() const { return FItems.back(); }
  iterator begin() { return FItems.begin() + std::ptrdiff_t(FFront); }
  iterator end() { return FItems.end(); }
  const_iterator begin() const { return FItems.begin() + std::ptrdiff_t(FFront); }
  const_iterator end() const { return FItems.end(); }

  void push_back(const T& V) { FItems.push_back(V); }
  void push_back(T&& V) { FItems.push_back(std::move(V)); }
  template <class... A>
  T& emplace_back(A&&... Args) {
    return FItems.emplace_back(std::forward<A>(Args)...);
  }
  void clear() {
    FItems.clear();
    FFront = 0;
  }
  void reserve(size_t N) { FItems.reserve(FFront + N); }
  size_t capacity() const { return FItems.capacity() - FFront; }
  void pop_back() { FItems.pop_back(); }
  void resize(size_t N) {
    Compact();
    FItems.resize(N);
  }
  iterator erase(const_iterator Pos) {
    if (Pos == begin() && !empty()) {
      pop_front();
      return begin();
    }
    return FItems.erase(Pos);
  }
  iterator erase(const_iterator First, const_iterator Last) { return FItems.erase(First, Last); }
  template <class It>
  iterator insert(const_iterator Pos, It First, It Last) {
    return FItems.insert(Pos, First, Last);
  }
  iterator insert(const_iterator Pos, T&& V) { return FItems.insert(Pos, std::move(V)); }
  void pop_front() {
    FItems[FFront] = T();
    if (++FFront * 2 >= FItems.size()) Compact();
  }

 private:
  void Compact() {
    if (FFront == 0) return;
    FItems.erase(FItems.begin(), FItems.begin() + std::ptrdiff_t(FFront));
    FFront = 0;
  }
  std::vector<T> FItems;
  size_t FFront = 0;
};
using TFileListViewItems = TFrontTrimVector<TFileListViewItem>;

struct TFileListViewAudioInfo {
  bool Read = false;
  std::string Artist, Title, Album, Track, DiscNumber, Year, Genre, Comment;
  int32_t Channels = 0;  // a TAudioInfoChannels value
  int32_t SampleRate = 0;
  int32_t BitRate = 0;
  double Duration = 0;
  std::string SourceFileName;
};
struct TFileListViewVideoInfo {
  bool Read = false;
  int32_t Width = 0, Height = 0;
  double Duration = 0, AspectRatio = 0, FramesPerSecond = 0;
  int32_t BitRate = 0;
  std::string SourceFileName;
};
struct TFileListViewImageInfo {
  bool Read = false;
  int32_t Width = 0, Height = 0;
  double AspectRatio = 0;  // longer side divided by the shorter one
  int32_t ColorDepth = 0;  // bits per pixel
  std::string ColorSpace;
  int32_t ImageCount = 0, ResolutionHoriz = 0, ResolutionVert = 0;
  int32_t ResolutionUnit = 0;  // a TResolutionUnit value
  std::string SourceFileName;
};
struct TFileListViewTextInfo {
  bool Read = false;
  int32_t Encoding = 0, LineBreak = 0;
  int32_t LineCount = 0, CharCount = 0, WordCount = 0;
  bool HasBOM = false;
  std::string FirstChars;
  std::string SourceFileName;
  // A file that could not be read: the index of its error status text (file not found,
  // loading failed), which its text cells show; -1 when it was read.
  int32_t FailedStatus = -1;
};
struct TFileListViewDocumentInfo {
  bool Read = false;
  int32_t PageCount = 0;
  std::string Author, Title;
  std::string SourceFileName;
  int32_t FailedStatus = -1;  // the document could not be read (an error status index)
};
struct TFileListViewAttributeInfo {
  bool Read = false;
  std::string Link;
  int32_t Rating = 0;
  std::string SourceFileName;
  int32_t TargetIndex = 0;
  // The file could not be examined: the index of the error status text its attribute cells
  // show; -1 otherwise.
  int32_t FailedStatus = -1;
};
struct TFileListViewVolumeInfo {
  bool Read = false;
  std::string SourceFileName;
  std::string VolumeName;
};
struct TFileListViewFolderInfo {
  int32_t FileCount = 0, FileCountDirect = 0, FolderCount = 0, FolderCountDirect = 0, Depth = 0;
  int64_t SizeDirect = 0;
};
// Slots: MD5, CRC32, CRC32B, SHA1, SHA224, SHA256, SHA384, SHA512; empty: not computed yet.
constexpr int32_t flvCheckSumSlotCount = 8;
struct TFileListViewCheckSumInfo {
  std::array<std::string, flvCheckSumSlotCount> CheckSums;
  // The file could not be read: the index of the error status text its empty checksum
  // cells show; -1 otherwise.
  int32_t FailedStatus = -1;
};
using TFileListViewAudioInfoArray = std::vector<TFileListViewAudioInfo>;
using TFileListViewVideoInfoArray = std::vector<TFileListViewVideoInfo>;
using TFileListViewImageInfoArray = std::vector<TFileListViewImageInfo>;
using TFileListViewTextInfoArray = std::vector<TFileListViewTextInfo>;
using TFileListViewDocumentInfoArray = std::vector<TFileListViewDocumentInfo>;
using TFileListViewAttributeInfoArray = std::vector<TFileListViewAttributeInfo>;
using TFileListViewVolumeInfoArray = std::vector<TFileListViewVolumeInfo>;
using TFileListViewFolderInfoArray = std::vector<TFileListViewFolderInfo>;
using TFileListViewCheckSumInfoArray = std::vector<TFileListViewCheckSumInfo>;

// The records a deferred read leaves until the reader fills them: numbers 0, strings empty,
// channels unknown; artist and title guessed from the file name ("Band - Song").
TFileListViewAudioInfo FileListViewAudioPlaceholder(const std::string& FileName);
// Colour space "Unknown" and one image.
TFileListViewImageInfo FileListViewImagePlaceholder(const std::string& FileName);

// Work list entry and progress of the background readers.
struct TFileListViewThreadFileRec {
  std::string FileName;
  int32_t InfoIndex = 0;
};
using TFileListViewThreadFileList = std::vector<TFileListViewThreadFileRec>;
struct TFileListViewReadingOutStatusInfoRec {
  std::string Caption;
  int32_t Current = 0;
  int32_t Count = 0;
};
using TFileListViewReadingOutStatusInfoArray = std::vector<TFileListViewReadingOutStatusInfoRec>;
// Work entry of the checksum reader: the slots computed so far.
struct TFileListViewCheckSumTempInfo {
  std::array<std::string, 8> CheckSums;
  std::string FileName;
  int32_t InfoIndex = 0;
  bool Done = false;  // every job of the entry has been computed
  int32_t FailedStatus = -1;  // the file could not be read (an error status index)
};
using TFileListViewCheckSumTempInfoArray = std::vector<TFileListViewCheckSumTempInfo>;

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

struct TFileListViewColumnInfo {
  int32_t Tag = 0;
  TFileListViewColumnType ColumnType = flvColNone;
  std::string Caption;
  int32_t ID = 0;
  int32_t DefaultWidth = 0;
  int32_t Width = 0;
  bool DefaultVisible = false;
  bool Visible = false;
  int32_t DefaultPosition = 0;
  int32_t Position = 0;
  TAlignment Alignment = taLeftJustify;
  TFileListViewFormatType FormatType = flvFormatDefault;
  TFileListViewEditType EditType = flvEditNone;
  TStrArray Options;
  bool Available = false;
};
using TFileListViewColumnInfos = std::vector<TFileListViewColumnInfo>;

// The cell being edited or handed to the cell events. Row stands for the list control's row
// object: the shown row, -1 for none.
struct TFileListViewCellInfo {
  int32_t ID = -1;
  int32_t Tag = -1;
  int32_t ItemIndex = -1;
  int32_t Column = -1;
  int32_t ColumnInfoIndex = -1;
  int32_t Row = -1;
  TFileListViewColumnType ColumnType = flvColNone;
  TFileListViewEditType EditType = flvEditNone;
  TFileListViewFormatType FormatType = flvFormatDefault;
  std::string Text;
};

// One entry of a column arrangement: a record index of ColumnInfos and whether it is shown.
struct TFileListViewColumnVisInfoRec {
  int32_t Index = 0;
  bool Visible = false;
  bool operator==(const TFileListViewColumnVisInfoRec&) const = default;
};
using TFileListViewColumnVisInfoArray = std::vector<TFileListViewColumnVisInfoRec>;

// A column of the view as shown: the view's own copy, which the user's dragging changes.
struct TFileListViewViewColumn {
  std::string Caption;
  int32_t Width = 0;
  TAlignment Alignment = taLeftJustify;
};

// ---------------------------------------------------------------------------
// Texts and display options
// ---------------------------------------------------------------------------

// Positions in TFileListViewStrRes::Strings.
enum TFileListViewStrIndex : int32_t {
  flvStrOK = 0,
  flvStrCancel = 1,
  flvStrClose = 2,
  flvStrYes = 3,
  flvStrNo = 4,
  flvStrReset = 5,
  flvStrResetToDefault = 6,
  flvStrActivateAll = 7,
  flvStrDeactivateAll = 8,
  flvStrFile = 9,
  flvStrFiles = 10,
  flvStrFileList = 11,
  flvStrFileLists = 12,
  flvStrFileType = 13,
  flvStrFileTypes = 14,
  flvStrFileFormats = 15,
  flvStrText = 16,
  flvStrLine = 17,
  flvStrLines = 18,
  flvStrCharacter = 19,
  flvStrCharacters = 20,
  flvStrWord = 21,
  flvStrWords = 22,
  flvStrSearchSubfolders = 23,
  flvStrSearchFolder = 24,
  flvStrAddFilesFromFolder = 25,
  flvStrAddFiles = 26,
  flvStrError = 27,
  flvStrDirectoryNotFound = 28,
  flvStrCurrentFile = 29,
  flvStrCurrentFolder = 30,
  flvStrSearchedFiles = 31,
  flvStrSearchedFolders = 32,
  flvStrTargetFile = 33,
  flvStrFound = 34,
  flvStrLastFound = 35,
  flvStrNumber = 36,
  flvStrTotal = 37,
  flvStrPercentage = 38,
  flvStrNote = 39,
  flvStrFilterMismatchInfo = 40,
  flvStrFilterMismatchQuestion = 41,
  flvStrOpen = 42,
  flvStrOpenContainingFolder = 43,
  flvStrImportFileList = 44,
  flvStrExportFileList = 45,
  flvStrRemoveAllFiles = 46,
  flvStrRemoveSelectedFiles = 47,
  flvStrRemoveNotSelectedFiles = 48,
  flvStrRemoveNonexistentFiles = 49,
  flvStrRemoveBinaryFiles = 50,
  flvStrRemoveFilesWithThisStatus = 51,
  flvStrRemoveFilesWithOtherStatusThan = 52,
  flvStrCopyFilesToClipboard = 53,
  flvStrCopyFilePathsToClipboard = 54,
  flvStrCopyAsX = 55,
  flvStrFilter = 56,
  flvStrName = 57,
  flvStrFileExtension = 58,
  flvStrFormat = 59,
  flvStrOptions = 60,
  flvStrFileProperties = 61,
  flvStrListProperties = 62,
  flvStrInterpretAsRegularExpression = 63,
  flvStrHintNameFilter = 64,
  flvStrHintExtensionFilter = 65,
  flvStrIncludeHiddenFilesAndFolders = 66,
  flvStrApplyFilterOnlyWhenSearchingFolders = 67,
  flvStrApplyFilterAlsoWhenAddingSingleFiles = 68,
  flvStrAddFilesDialog = 69,
  flvStrEmpty = 70,
  flvStrMatchCase = 71,
  flvStrTotalTextMustMatch = 72,
  flvStrTotalFileNameMustMatch = 73,
  flvStrAllowedFormats = 74,
  flvStrOnlyTextFiles = 75,
  flvStrOnlyBinaryFiles = 76,
  flvStrUpdateFileListAfterFilterChange = 77,
  flvStrAlways = 78,
  flvStrAsk = 79,
  flvStrNever = 80,
  flvStrSettings = 81,
  flvStrUpdate = 82,
  flvStrApplication = 83,
  flvStrNotAllFilesAdded = 84,
  flvStrFileIs = 85,
  flvStrFilesAre = 86,
  flvStrAlreadyInTheList = 87,
  flvStrFileHas = 88,
  flvStrFilesHave = 89,
  flvStrFormatNotAllowed = 90,
  flvStrColors = 91,
  flvStrColumn = 92,
  flvStrColumns = 93,
  flvStrCategory = 94,
  flvStrVisibilityAndOrder = 95,
  flvStrSorting = 96,
  flvStrSortingAlgorithm = 97,
  flvStrAlphabetical = 98,
  flvStrNatural = 99,
  flvStrSystemAlgorithm = 100,
  flvStrRandomlyMixed = 101,
  flvStrIgnoreCase = 102,
  flvStrMaintainOrderOfOtherColumns = 103,
  flvStrAutomaticSorting = 104,
  flvStrInactive = 105,
  flvStrAscending = 106,
  flvStrDescending = 107,
  flvStrDocuments = 108,
  flvStrImages = 109,
  flvStrCheckSums = 110,
  flvStrDataMedium = 111,
  flvStrTextFile = 112,
  flvStrTextFiles = 113,
  flvStrVideos = 114,
  flvStrAudioFiles = 115,
  flvStrAllFiles = 116,
  flvStrAttributes = 117,
  flvStrTables = 118,
  flvStrImportOutOfMemory = 119,
  flvStrSearchOutOfMemory = 120,
  flvStrListBusy = 121,
  flvStrAddOutOfMemory = 122,
};
constexpr int32_t flvStrCount = 123;

struct TFileListViewStrRes {
  std::array<std::string, flvStrCount> Strings;
  std::array<std::string, 14> CategoryNames;        // singular, categories 0..13
  std::array<std::string, 14> CategoryNamesPlural;  // plural
  const std::string& operator[](TFileListViewStrIndex Index) const { return Strings[size_t(Index)]; }
  std::string& operator[](TFileListViewStrIndex Index) { return Strings[size_t(Index)]; }
};
// The English texts a new list holds.
TFileListViewStrRes FileListViewDefaultTexts();

constexpr int32_t flvStatusTextCount = 12;
// The status texts that say a file could not be read.
constexpr int32_t flvStatusFileNotFound = 6;
constexpr int32_t flvStatusLoadingFailed = 9;
TStrArray FileListViewDefaultStatusTexts();

// The export and display format of a list: the cell-format options and the export caption
// of every column type (ColumnCaptions[ordinal], 1..78; entry 0 unused).
struct TFileListViewExportFormatInfo {
  int32_t FolderColumnIndex = -1;
  bool EncodingShowBOM = false;
  int32_t FirstCharsCount = 60;
  int32_t ImageAspectRatioMode = 0;
  bool ColorDepthShowUnit = false;
  int32_t ColorDepthMode = 0;
  bool ResolutionHorizShowUnit = false;
  int32_t ResolutionHorizMode = 0;
  bool ResolutionVertShowUnit = false;
  int32_t ResolutionVertMode = 0;
  bool SampleRateShowUnit = true;
  bool BitRateShowUnit = true;
  bool TrackNumberOnly = false;
  std::string AudioDurationFormat = "H:Mm:ss";
  int32_t VideoAspectRatioMode = 0;
  std::string VideoDurationFormat = "H:Mm:ss";
  bool VideoBitRateShowUnit = false;
  int32_t CombinedAspectRatioMode = 0;
  std::string CombinedDurationFormat = "H:Mm:ss";
  std::array<std::string, flvColMax + 1> ColumnCaptions;
};
// The defaults a new list sets, captions of types 1..74 included.
TFileListViewExportFormatInfo FileListViewDefaultExportFormat();

// The list's DateFormat from the system's short date and long time patterns (letters d, m,
// y, h, n, s): lower-cased, then d, m and y widened to dd, mm and yyyy where the longer form
// is missing.
std::string FileListViewDateFormat(const std::string& ShortDateFormat, const std::string& LongTimeFormat);

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------

struct TFileListPlaylistEntry;
class TFileListImportFeed;
class TFileListViewCore;
using TFileListViewSender = TFileListViewCore*;

// The entries one import command added, by their names, in four bytes an entry or little
// more (the names stay in the entries): positions (entry indexes plus the entries removed
// from the front of the list since the command began) with a mark each, in an open
// addressing table hashed by the names at the positions. A position whose entry is gone
// is passed over.
class TFileListImportNames {
 public:
  // The name at a position; null when its entry is gone.
  using TNameAt = std::function<const std::string*(uint32_t Position)>;
  explicit TFileListImportNames(TNameAt NameAt) : FNameAt(std::move(NameAt)) {}
  void Add(uint32_t Position, bool Mark);
  // -1: no entry of that name; else the mark of one (1 when any of them is marked).
  int32_t Find(std::string_view Name) const;
  size_t Count() const { return FCount; }

 private:
  void Grow();
  static constexpr uint32_t Empty = 0;
  TNameAt FNameAt;
  std::vector<uint32_t> FSlots;  // (position + 1) * 2 + mark; 0 empty
  size_t FCount = 0;
};

using TFileListViewNotifyEvent = std::function<void(TFileListViewSender Sender)>;
using TFileListViewCanAddProc = std::function<void(TFileListViewSender Sender, const std::string& AFileName,
                                                   int32_t AExpectedIndex, bool AIsFolder, bool& ACanAdd)>;
using TFileListViewAddingDoneProc =
    std::function<void(TFileListViewSender Sender, const TIntArray& ARecentlyAddedItems)>;
using TFileListViewFetchCustomColumnContentProc = std::function<void(
    TFileListViewSender Sender, int32_t AIndex, const std::string& AFileName, int32_t& AID,
    TStrArray& ACustomStrColumns, TInt64Array& ACustomIntColumns)>;
using TFileListViewFetchDynamicColumnContentProc =
    std::function<void(TFileListViewSender Sender, int32_t AIndex, int32_t AFetchID, const std::string& AFileName,
                       int32_t& AID, std::string& AContent)>;
using TFileListViewReadingOutStatusProc =
    std::function<void(TFileListViewSender Sender, int32_t AFileCurrent, int32_t AFileCount,
                       const TFileListViewReadingOutStatusInfoArray& AStatusInfoArr)>;
// ARow stands for the list control's row object (-1 when the entry is not shown).
using TFileListViewDeleteItemProc = std::function<void(TFileListViewSender Sender, int32_t ARow, int32_t AIndex,
                                                       int32_t AID, bool& ACanDelete)>;
using TFileListViewSelectItemProc = std::function<void(TFileListViewSender Sender, int32_t ARow, bool ASelected,
                                                       int32_t AIndex, int32_t AID, const std::string& AFileName)>;
using TFileListViewCheckItemProc = std::function<void(TFileListViewSender Sender, int32_t ARow, bool AChecked,
                                                      int32_t AIndex, int32_t AID, const std::string& AFileName)>;
using TFileListViewDblClickItemProc = std::function<void(TFileListViewSender Sender, int32_t ARow, int32_t AIndex,
                                                         int32_t AID, const std::string& AFileName)>;
using TFileListViewPopUpClickProc =
    std::function<void(TFileListViewSender Sender, int32_t APopUpItemID, int32_t ARow, int32_t AIndex, int32_t AID,
                       const std::string& AFileName)>;
using TFileListViewCellChangeInitProc =
    std::function<void(TFileListViewSender Sender, const TFileListViewCellInfo& ACellInfo, int32_t AIndex,
                       int32_t AID, std::string& AValue, bool& ACanChange, bool& AShowEditInput)>;
using TFileListViewCellChangeProc =
    std::function<void(TFileListViewSender Sender, const TFileListViewCellInfo& ACellInfo, int32_t AIndex,
                       int32_t AID, const std::string& AOldContent, const std::string& ANewContent,
                       bool& ACanChange)>;
using TFileListViewFilterChangeProc = std::function<void(TFileListViewSender Sender, int32_t ANumberOfFilters)>;
using TFileListViewColumnCategoryNameProc =
    std::function<void(TFileListViewColumnType ColumnType, std::string& Text)>;

// What the owner-data request of one row gets.
struct TFileListViewRowData {
  int32_t ImageIndex = -1;
  std::string Caption;  // the first shown column
  TStrArray SubItems;   // the further shown columns, in display order
  bool HasCheckState = false;
  bool Checked = false;
};

// What the columns dialog shows and gives back: the pages it enables, the arrangement of
// the column page, the sort settings and the automatic sort.
struct TFileListViewColumnsDialogData {
  bool ColumnPage = false;
  bool SortPage = false;
  bool AutoSortPage = false;
  TFileListViewColumnVisInfoArray Columns;
  TFileListViewSortType SortType = flvSortTypeNatural;
  bool SortStable = true;
  bool SortIgnoreCase = true;
  TFileListViewColumnType AutoSortColumn = flvColNone;
  int32_t AutoSortIndex = 0;
  TSortingOrderType AutoSortOrder = soAscending;
};
// Runs the columns dialog on the data; the dialog's result (1 OK).
using TFileListViewColumnsDialogFunc = std::function<int32_t(TFileListViewSender Sender, TFileListViewColumnsDialogData& Data)>;

// One column filter record: shows the entries whose value of ColumnType matches Text.
struct TFileListViewFilterRec {
  TFileListViewColumnType ColumnType = flvColNone;
  std::string Text;
  int32_t MatchMode = 0;  // 0 equal, 1 contains, 2 begins with, 3 regular expression (whole value)
  bool IgnoreCase = false;
  int32_t FilterKind = 0;  // anything but 0: the record never matches
};
using TFileListViewFilterArray = std::vector<TFileListViewFilterRec>;

// What the file system tells of one name (lstat, then stat for links).
struct TFileListViewSearchData {
  bool IsFolder = false;
  int64_t Size = 0;  // 0 for folders
  bool Hidden = false;
  bool ReadOnly = false;  // nobody may write it
  TDateTime Time = 0;     // last modification, local time
  // Read only when asked: access, modification and birth (else status change) times.
  TDateTime Accessed = 0, Modified = 0, Created = 0;
  // The name is listed in its folder, but its size, times and mode cannot be had (the
  // folder may be listed but not searched); the values above are then no values of it.
  bool StatusUnknown = false;
  // The name is a symbolic link (the values above are those of its target).
  bool IsLink = false;
};
// False when nothing of that name exists (or, where its folder may not be searched, when
// the folder does not list it).
bool FileListViewFindFirst(const std::string& Name, TFileListViewSearchData& Data, bool WithTimes);

// The progress window of a folder search, as the list drives it.
class TFileListViewSearchProgress {
 public:
  virtual ~TFileListViewSearchProgress() = default;
  virtual bool Canceled() const = 0;
  // Captions from the list's texts ("Search Folder" when AddFolders, else "Add Files"), then
  // shown without a modal loop.
  virtual void Start(const TFileListViewStrRes& Texts, bool AddFolders) = 0;
  virtual void SetCurrentFile(const std::string& Path) = 0;
  virtual void SetCurrentFolder(const std::string& Folder) = 0;
  virtual void SetSearchedFiles(int32_t Count) = 0;
  virtual void SetSearchedFolders(int32_t Count) = 0;
  virtual void Refresh() = 0;
  // The same window for the import of file lists (caption "Import File List").
  virtual void StartImport(const TFileListViewStrRes& Texts) { Start(Texts, false); }
};

// A list file the import could not read (or not to its end), and why.
struct TFileListViewImportFailure {
  std::string FileName;
  std::string Reason;
};

// What the last import command could not do: names whose file was not found, names no file
// can have (a NUL byte inside), list files left out (nested too deep), list files that could
// not be read, list files that are not empty but name no file at all, and whether it was
// cancelled; how many entries it added, and whether it stopped because they took all the
// memory an import may take (three quarters of what the system had available when it began,
// and within a limit of the address space what leaves room to sort them), or because memory
// ran out while the entries were added or sorted.
struct TFileListViewImportReport {
  int64_t NamesMissing = 0;
  int64_t NamesInvalid = 0;
  int64_t ListsSkipped = 0;
  std::vector<TFileListViewImportFailure> ListsFailed;
  TStrArray ListsWithoutNames;
  bool Canceled = false;
  int64_t EntriesAdded = 0;
  bool OutOfMemory = false;
};

// What the last folder search of the list's own could not do (Add Folder, a folder added as
// a file; a folder search of an import reports in the import's report): how many entries it
// added, and whether it stopped because they took all the memory it may take (as an import
// does), or because memory ran out while they were added or sorted.
struct TFileListViewSearchReport {
  int64_t EntriesAdded = 0;
  bool OutOfMemory = false;
};

// What the filter options dialog shows and gives back.
using TFileListViewFilterDialogData = TFileFilterOptionsSettings;
using TFileListViewFilterDialogFunc =
    std::function<int32_t(TFileListViewSender Sender, TFileListViewFilterDialogData& Data)>;

// Audio and video extensions whose information is read (upper case).
bool FileListViewIsAudioExtension(const std::string& Ext);
bool FileListViewIsVideoExtension(const std::string& Ext);

// Reader kinds, in the order of the reader state arrays.
enum TFileListViewReaderKind : int32_t {
  flvReaderAudio = 0,
  flvReaderVideo,
  flvReaderImage,
  flvReaderText,
  flvReaderDocument,
  flvReaderAttributes,
  flvReaderVolume,
  flvReaderCheckSums,
  flvReaderCount
};

// An owner-defined item of the standard popup menu. Position 0: at the top, 1: at the
// bottom, anything else: not shown.
struct TFileListViewPopUpCustomItemRec {
  int32_t ItemID = 0;
  std::string Caption;
  int32_t CaptionTextNumber = 0;  // the UI text the language layer captions it with; 0: none
  int32_t Position = 0;
  bool NeedsSelection = false;
  bool NeedsItems = false;
};
using TFileListViewPopUpCustomItemArr = std::vector<TFileListViewPopUpCustomItemRec>;

// Operations of the list that other parts of it provide (removing, adding, import and
// export, filtering, sorting, the list properties). The commands and keys call them through
// these members; an empty member makes its command do nothing.
struct TFileListViewCommandHooks {
  std::function<void()> RemoveAll, RemoveSelected, RemoveNotSelected, RemoveBinaryFiles, RemoveNonexistentFiles;
  std::function<void(int32_t AStatus, bool AWithStatus)> RemoveFilesByStatus;
  std::function<void()> OpenSelectedFiles, OpenContainingFolders;
  std::function<void()> CopySelectedFilesToClipboard, CopySelectedFilePathsToClipboard;
  std::function<void()> ShowSelectedFileProperties, ShowListProperties;
  std::function<void()> ShowFilterOptionsDialog;
  // The files chosen in the add-files dialog; the lists chosen in the import dialog.
  std::function<void(const TStrArray& AFiles, bool ARefresh)> AddFileNames;
  std::function<void(const TStrArray& AFiles, bool AEntries, bool ARefresh)> ImportFileNames;
  std::function<bool(const std::string& AFileName)> SaveFileList;
  // The folder dialog's batch: begin, one folder, end.
  std::function<void()> BeginFolderBatch, EndFolderBatch;
  std::function<void(const std::string& AFolder)> AddFolderDefault;
  std::function<void()> DoFilterChange;
  std::function<int32_t()> CountActiveFilters;
  // The header click: sort by a column's type and custom index.
  std::function<void(TFileListViewColumnType AColumnType, int32_t AIndex)> SortAscending, SortDescending;
};

class TFileListViewCore : public TBatchFileList {
 public:
  TFileListViewCore();
  ~TFileListViewCore() override;
  TFileListViewCore(const TFileListViewCore&) = delete;
  TFileListViewCore& operator=(const TFileListViewCore&) = delete;

  // ---- adding
  bool AddFiles = true;
  bool AddFolders = false;
  bool AddFilesFromFolders = true;
  bool SearchSubDirectories = true;
  bool AddHiddenFiles = false;
  bool AddOnlyTextFiles = false;
  bool AddOnlyTextFilesDefault = false;
  bool AddOnlyBinaryFiles = false;
  bool AddOnlyBinaryFilesDefault = false;
  bool ApplyFilterForSingleFiles = false;
  bool AllowDublicates = true;
  int32_t FileLimit = 0;
  bool RemoveFilesToEnsureFileLimit = false;
  bool SaveBaseDir = false;
  bool ShowFileSearchProgressDialog = true;
  bool CollectFilesRemoved = false;
  bool UseThreads = true;

  // ---- reading information
  bool ReadOutAudioInfo = false;
  bool ReadOutVideoInfo = false;
  bool ReadOutImageInfo = false;
  bool ReadOutTextInfo = false;
  bool ReadOutDocumentInfo = false;
  bool ReadOutAttributes = false;
  bool ReadOutVolumeInfo = false;
  bool ReadOutCheckSums = false;
  bool ReadOutFolderInfo = true;
  bool ReadOutDates = false;

  // ---- entries and display
  bool AutoItemIDs = false;
  bool AutoItemIDResetOnDeletion = false;
  bool Checkboxes = false;
  bool ShowFileIcons = true;
  bool OpenFileOnDoubleClick = true;
  TSizeType FileSizeType = sizeTypeBestUnit;
  int32_t FileSizeDecimalPlaces = 3;
  bool FileSizeIncludeUnit = true;
  std::string DateFormat;
  TFileListViewColumnTypeIndexRecArr ExportColumns;
  std::string FileListExportExt = "filelist";
  // The system's date patterns (letters d, m, y, h, n, s); the widget takes them from the
  // system locale. The file-date format of custom integer columns uses them.
  std::string ShortDateFormat = "dd.mm.yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  // DateFormat := FileListViewDateFormat(ShortDateFormat, LongTimeFormat).
  void InitDateFormat();

  // ---- sorting
  TFileListViewSortType SortType = flvSortTypeNatural;
  bool SortStable = true;
  bool SortIgnoreCase = true;
  TFileListViewColumnType AutoSortColumn = flvColNone;
  int32_t AutoSortIndex = 0;
  TSortingOrderType AutoSortOrder = soAscending;

  // ---- filtering
  bool FilterOn = false;
  TAlwaysNeverAskOption UpdateFileListAfterFilterChange = anaOptAsk;
  bool ShowFilterOptOnlyTextFiles = false;
  bool ShowFilterOptOnlyBinaryFiles = false;
  bool ShowFilterFileType = false;
  bool ShowEncodingAlternatives = false;
  TFileExtensionFilterObj& FileExtensionFilter() const { return *FFileExtensionFilter; }
  TFileNameFilterObj& FileNameFilter() const { return *FFileNameFilter; }
  TFileSizeFilterObj& FileSizeFilter() const { return *FFileSizeFilter; }

  // ---- commands and menu
  bool AllowItemRearranging = true;
  bool AllowSortingColumnHeaders = true;
  bool AllowDelKey = true;
  bool AllowColumnCustomization = false;
  bool AllowColumnSortAlgoSettings = true;
  bool AllowColumnAutoSortSettings = true;
  bool AllowFileListExport = true;
  bool AllowFileListImport = true;
  bool ShowStandardPopUpMenu = false;
  bool ShowPopUpMenuFileAddingOptions = true;
  bool ShowPopUpMenuOpenFile = true;
  bool ShowPopUpMenuRemoveBinaryFiles = false;

  // ---- events (raised only when set)
  TFileListViewCanAddProc OnCanAdd;
  TFileListViewAddingDoneProc OnAddingDone;
  TFileListViewFetchCustomColumnContentProc OnFetchCustomColumnContent;
  TFileListViewFetchDynamicColumnContentProc OnFetchDynamicColumnContent;
  TFileListViewReadingOutStatusProc OnReadingOutStatus;
  TFileListViewNotifyEvent OnReadingOutDone;
  TFileListViewDeleteItemProc OnDeleteItem;
  TFileListViewNotifyEvent OnDeletionDone;
  TFileListViewSelectItemProc OnSelectFileListItem;
  TFileListViewCheckItemProc OnCheckItem;
  TFileListViewDblClickItemProc OnDblClickItem;
  TFileListViewPopUpClickProc OnPopUpClick;
  TFileListViewCellChangeInitProc OnCellChangeInit;
  TFileListViewCellChangeProc OnCellChange;
  TFileListViewNotifyEvent OnCellChangeDone;
  TFileListViewFilterChangeProc OnFilterChange;
  TFileListViewNotifyEvent OnSortingDone;
  TFileListViewNotifyEvent OnRearrangingDone;

  // ---- the store
  TFileListViewItems FileItems;
  // Folders (with a trailing "/") that folder searches could not read, or not all of whose
  // entries they could read, since the list was last empty: the entries of the list are
  // then not all the folders hold.
  TStrArray FoldersNotRead;
  TIntArray VisibleIndexes;
  TFileListViewAudioInfoArray AudioInfos;
  TFileListViewVideoInfoArray VideoInfos;
  TFileListViewImageInfoArray ImageInfos;
  TFileListViewTextInfoArray TextInfos;
  TFileListViewDocumentInfoArray DocumentInfos;
  TFileListViewAttributeInfoArray AttributeInfos;
  TFileListViewVolumeInfoArray VolumeInfos;
  TFileListViewFolderInfoArray FolderInfos;
  TFileListViewCheckSumInfoArray CheckSumInfos;
  TBloomFilter& DuplicateFilter() const { return *FDuplicateFilter; }
  // Replaces the duplicate filter by an empty one of that many bits.
  void RecreateDuplicateFilter(uint32_t Bits);
  int32_t DuplicateFilterLimit = 3500;
  TIntArray RecentlyAddedItems;
  int32_t NextItemID = 1;
  TStrArray RemovedFiles;
  int32_t LastSelectedIndex = -1;
  std::string BaseDir;
  std::string LastFolder;
  bool FolderSearchRunning = false;
  bool FolderBatchOpen = false;
  bool UpdateOpen = false;
  int32_t CustomStrColumnCount = 0;
  int32_t CustomIntColumnCount = 0;
  std::array<bool, flvReaderCount> ReaderRunning{};
  std::array<bool, flvReaderCount> ReaderRestart{};
  std::array<bool, flvReaderCount> ReaderAbort{};
  std::array<int32_t, flvReaderCount> ReaderPosition{};
  std::array<int32_t, flvReaderCount> ReaderTotal{};

  TFileListViewStrRes Texts;
  TStrArray StatusTexts;
  TFileListViewExportFormatInfo ExportFormat;

  // ---- life cycle and rows
  int32_t ItemCount() const { return int32_t(FileItems.size()); }
  // Rows := VisibleIndexes while FilterOn, else the entries; an empty list empties the
  // information arrays and LastSelectedIndex becomes -1.
  void RefreshList();
  // The row count as RefreshList last set it.
  int32_t RowCount() const { return FRowCount; }
  // Empties the entries and both column index lists, removes the view's columns, refreshes.
  // Refused while Busy, as CopyItem is.
  void ClearFileItems();
  void CopyItem(int32_t ASource, int32_t ATarget);
  void DisableThreads() override { UseThreads = false; }
  // The batch command line of the program object (its files, folders and filter keys): one
  // command, bounded in memory as Add Files is and reported in LastFolderSearchReport (once
  // the entries took the memory it may take, the later files and folders add nothing).
  void AddBatchFilesAndFolders(const TStrArray& Files, const TStrArray& Folders,
                               const TKeyValueArrayObj& KeyValues) override;
  // The entry a row shows; -1 when the row shows none.
  int32_t RowToItemIndex(int32_t ARow) const;
  // The shown row of an entry; -1 when it is not shown.
  int32_t ItemIndexToRow(int32_t AIndex) const;

  // ---- columns
  TFileListViewColumnInfos ColumnInfos;
  TIntArray VisibleColumnIndexes;
  TIntArray ColumnOrder;
  bool ColumnAutoSize() const { return FColumnAutoSize; }
  void SetColumnAutoSize(bool Value);
  // While set, UpdateColumns does nothing (the language layer sets it around many captions).
  bool ColumnUpdateLock = false;
  TFileListViewColumnCategoryNameProc ColumnCategoryNameProc;
  // The view's columns as shown, left to right (the widget mirrors them).
  const std::vector<TFileListViewViewColumn>& ViewColumns() const { return FViewColumns; }
  // The user dragged a column's border.
  void SetViewColumnWidth(int32_t AColumn, int32_t AWidth);

  int32_t ColumnInfoIndex(TFileListViewColumnType ColumnType, int32_t ID, bool Create);
  bool SetColumnInfo(int32_t Index, const std::string& Caption, int32_t Width, int32_t Tag, TAlignment Alignment,
                     TFileListViewEditType EditType, TFileListViewFormatType FormatType, const TStrArray& Options,
                     bool Available, bool Visible);
  int32_t AddColumnInfo(TFileListViewColumnType ColumnType, int32_t ID, const std::string& Caption, int32_t Width,
                        int32_t Tag, TAlignment Alignment, TFileListViewEditType EditType,
                        TFileListViewFormatType FormatType, const TStrArray& Options, bool Available, bool Visible);
  void SetVisibleColumns(const TFileListViewColumnTypeArr& Types);
  void SetDefaultVisibleColumns(std::initializer_list<TFileListViewColumnType> Types);
  bool IsColumnTypeVisible(TFileListViewColumnType ColumnType) const;
  bool IsColumnVisible(TFileListViewColumnType ColumnType) const { return IsColumnTypeVisible(ColumnType); }
  bool GetColumnType(int32_t ColumnIndex, TFileListViewColumnType& ColumnType, int32_t& ID) const;
  void UpdateColumns(bool Captions, bool Widths, bool Structure);
  void SetColumnCaption(TFileListViewColumnType ColumnType, const std::string& Caption);
  void GetColumnCategoryName(TFileListViewColumnType ColumnType, std::string& Text) const;
  void StoreColumnWidths();
  void MarkVisibleColumns();
  void GetColumnVisInfo(TFileListViewColumnVisInfoArray& List) const;
  void GetDefaultColumnVisInfo(TFileListViewColumnVisInfoArray& List) const;
  void ApplyColumnVisInfo(bool AUpdateColumns, bool AUpdateReaders, const TFileListViewColumnVisInfoArray& List);
  // The columns command: hands the arrangement and the sort settings to RunColumnsDialog and
  // applies what it gives back on OK; nothing without a dialog.
  void ShowColumnsDialog();
  TFileListViewColumnsDialogFunc RunColumnsDialog;

  // ---- adding
  // Index of the new entry; -1 when nothing was added (also when only a folder's files were).
  // Reported as Add Files is: memory that runs out is noted in LastFolderSearchReport
  // instead of raised.
  int64_t AddFile(const std::string& AFileName, bool AFinish);
  void AddFolder(const std::string& AFolder, bool ASearchSubDirectories, bool AFinish);
  void AddFolderDefault(const std::string& AFolder) { AddFolder(AFolder, SearchSubDirectories, true); }
  // Set by each folder search of the list's own (AddFolder from outside a search or import)
  // and each command of the list's own that adds names (AddFile, Add Files, the batch).
  TFileListViewSearchReport LastFolderSearchReport;
  // A folder search or an import runs: commands that add, import, remove, filter, sort or
  // move entries are refused until it ends (their handlers may come while its window is
  // served): the running command knows its entries by their places and counts them.
  bool Busy() const { return FolderSearchRunning || FImportDepth > 0; }
  // The one check of those commands, wherever they come from (a key, the menu, a linked
  // control, an event handler the running command calls): while Busy, the command is
  // refused and the list says why (ListBusy); true then. The list's own steps of a search
  // or an import take the ways in that do not ask.
  bool CommandRefused();
  // What the system has available for the memory bound of a command (a folder search, an
  // import), when not negative, in place of what the system says: a test of the bound of the
  // address space holds the system's share, which the programs beside it change, out.
  int64_t SystemMemoryOverride = -1;
  // Reading what the system has available (/proc/meminfo and the control group's files)
  // costs many times what adding a name does. A reading serves the commands that come
  // within SystemMemoryLifeMs of it, less what their entries took, and a command reads
  // again as its entries come once the reading is that old or SystemMemoryEvery entries
  // were let in since; SystemMemoryReadings counts the readings taken.
  int64_t SystemMemoryLifeMs = 100;
  int64_t SystemMemoryEvery = 16384;
  int64_t SystemMemoryReadings = 0;
  // Add Files: bounded in memory as a folder search of the list's own is, and reported in
  // LastFolderSearchReport (a folder among the names is searched within it); what fits is
  // kept, and memory that runs out is reported instead of raised.
  void AddFileNames(const TStrArray& ANames, bool AFinish);
  void FinishAdding();
  void FinishAddingAndRefresh();
  void BeginUpdate();
  void EndUpdate();
  void BeginFolderBatch();
  void EndFolderBatch();
  int32_t ReadAudioInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadVideoInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadImageInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadDocumentInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadAttributeInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadTextInfo(const std::string& AFileName, int32_t AIndex);
  int32_t ReadVolumeInfo(const std::string& AFileName, int32_t AIndex);
  int32_t AddFolderInfo(int32_t AFileCount, int32_t AFileCountDirect, int32_t AFolderCount,
                        int32_t AFolderCountDirect, int32_t ADepth, int64_t ASizeDirect);
  // The finder's handlers while AddFolder runs.
  void FinderFileFound(TFileFinderObj* Sender, const std::string& Path, const TFileFinderSearchRec& SearchRec,
                       int32_t TotalSize, int32_t FilesAccepted, int32_t FilesSeen, int32_t FoldersAccepted,
                       int32_t FoldersSeen, bool IsFolder);
  void FinderProgress(TFileFinderObj* Sender, const std::string& Folder, int32_t FilesAccepted, int32_t FilesSeen,
                      int32_t FoldersAccepted, int32_t FoldersSeen);
  // The same full name is listed (exact comparison).
  bool ContainsFile(const std::string& AFileName);
  // After FileName fields were changed directly: the exact duplicate test rebuilds its index.
  void InvalidateNameIndex() { FNameIndexValid = false; }
  // Stops a running folder search at its next entry (the list is going away).
  void CancelFolderSearch();
  // The progress window of the running folder search or batch; null otherwise.
  TFileListViewSearchProgress* ProgressDialog() const { return FProgressDialog.get(); }

  // ---- import and export
  // Writes every full name that a line can hold; names holding a line break cannot stand in
  // the list and are left out: LastExportNamesNotWritten tells them (the caller reports
  // them). The result is the writer's.
  bool SaveFileList(const std::string& AFileName);
  TStrArray LastExportNamesNotWritten;
  // Set by each import command (ImportFileNames, or ImportFileList from outside an import).
  TFileListViewImportReport LastImportReport;
  // List files nested deeper than this are not imported.
  static constexpr int32_t MaxListFileNesting = 16;
  bool ImportFileList(const std::string& AFileName, bool APlaylistEntries, bool AFinish);
  bool ImportFileNames(const TStrArray& AFileNames, bool APlaylistEntries, bool AFinish);
  std::string GetDurationFormat() const;

  // ---- removing and commands on the selected entries
  void RemoveAll();
  void RemoveSelected();
  void RemoveNotSelected();
  void RemoveBinaryFiles();
  void RemoveFilteredOut();
  void RemoveNonexistentFiles();
  void RemoveFilesByStatus(int32_t AStatus, bool AWithStatus);
  void DeleteItem(int32_t AIndex);
  void DeletionDone();
  // Some entry has text information with the binary encoding.
  bool HasBinaryFiles() const;
  // The entries of the selected rows, in row order.
  TIntArray GetSelectedItemIndexes() const;
  TStrArray GetSelectedFileNames() const;
  void OpenSelectedFiles();
  void GetContainingFolder(int32_t AIndex, std::string& AFolder) const;
  void OpenContainingFolders();
  void CopySelectedFilesToClipboard();
  void CopySelectedFilePathsToClipboard();
  void ShowFileProperties(int32_t AIndex);
  void ShowSelectedFileProperties();
  // Shows the list properties window (ShowListPropertiesFunc); nothing without one.
  void ShowListProperties();
  TFileListViewNotifyEvent ShowListPropertiesFunc;

  // ---- filtering
  TFileListViewFilterArray Filters;
  void SetFilterOn(bool Value);
  void ApplyFilter();
  bool ItemPassesFilters(int32_t Index) const;
  bool HasItemsFailingFilters() const;
  int32_t CountActiveFilters() const;
  void DoFilterChange();
  void AskRemoveItemsFailingFilters();
  // Runs the filter options dialog (RunFilterOptionsDialog) and applies it on OK.
  void ShowFilterOptionsDialog();
  // The filter settings and texts both filter dialogs carry, from the list's filters,
  // options and texts (the caption is left to the caller).
  void GetFilterDialogSettings(TFileFilterDialogSettings& Data) const;
  void GetFilterDialogData(TFileListViewFilterDialogData& Data) const;
  TFileListViewFilterDialogFunc RunFilterOptionsDialog;

  // ---- rows as the view has them
  virtual bool IsRowSelected(int32_t ARow) const;
  virtual void SelectRow(int32_t ARow, bool ASelected);
  virtual void ClearSelection();
  // ---- list statistics
  // The distinct extensions of the entries in order of first occurrence (byte-wise); Sorted:
  // ascending without regard to case.
  void GetDistinctExtensions(bool Sorted, TStrArray& Exts) const;
  // The distinct categories of the entries with their plural names, in order of first
  // occurrence; Sorted: by name without regard to case, "others" (13) last when it occurs.
  void GetDistinctCategories(bool Sorted, TIntStrArray& Categories) const;

  // ---- cell texts
  // The owner-data request: fills one row; false (Data untouched) when the row shows no
  // entry or no column is shown.
  bool ListViewData(int32_t ARow, TFileListViewRowData& Data);
  // The text of one shown cell (row, view column); empty when out of range.
  std::string CellText(int32_t ARow, int32_t AViewColumn);
  // The text of an entry in a column record; the rule of the column's type.
  std::string GetCellText(int32_t AItemIndex, const TFileListViewColumnInfo& Column);
  // The size rule with the list's size settings.
  std::string FormatFileSize(int64_t Bytes) const;

 protected:
  // Hooks of the widget; the core alone only records what a view would show.
  virtual void ViewRowCountChanged(int32_t /*ACount*/) {}
  virtual void ViewRepaint() {}
  // The view's columns changed (count, captions, widths or alignments).
  virtual void ViewColumnsChanged() {}
  // Width of the list in pixels (ColumnAutoSize fills it).
  virtual int32_t ViewWidth() const { return FViewWidth; }
  // Switches the readers on for the kinds the shown columns need; the readers' part of the
  // list fills it in.
  virtual void UpdateReadOutFromColumns();
  // Starts the checksum reader from the first entry (the shown checksum columns choose the
  // sums); the readers' part of the list fills it in.
  virtual void RestartCheckSumReader();
  // Sorts by the automatic sort column; the sorting part of the list fills it in. While a
  // folder search or an import runs it does nothing: the command's finishing step sorts.
  virtual void AutoSort();
  // Begin and end of a batch of row changes (the view holds its repaint).
  virtual void ViewBeginUpdate() {}
  virtual void ViewEndUpdate() {}
  // The shell icon of a file or folder; -1 without icons.
  virtual int32_t IconIndexOf(const std::string& /*AName*/, bool /*AIsFolder*/) { return -1; }
  // The progress window of a folder search; null: the search shows none.
  virtual std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() { return nullptr; }
  // A command was refused because a folder search or an import runs; the view says so.
  virtual void ListBusy() {}
  // ClearFileItems without its busy check: the view empties the list as it goes away.
  void ClearEntries();
  // A modal question; true for Yes.
  virtual bool AskYesNo(const std::string& /*ACaption*/, const std::string& /*AText*/, const std::string& /*AYes*/,
                        const std::string& /*ANo*/) {
    return false;
  }
  // The clipboard: file names as a file drop (drop effect 0 copy, 2 move), or a text.
  virtual void ClipboardSetFiles(const TStrArray& /*ANames*/, int32_t /*ADropEffect*/) {}
  virtual void ClipboardSetText(const std::string& /*AText*/) {}
  // Opens a file or folder with its program; the properties window of a file.
  virtual void OpenPath(const std::string& APath);
  virtual void ShowPathProperties(const std::string& /*APath*/) {}

  // ==== in-place cell editing ====
 public:
  // The text that marks "no value" in the editing operations: one character of code 0.
  static const std::string& NoCellValue();
  // An editor is open over EditCell; EditCell is empty while none is.
  bool CellEditing = false;
  TFileListViewCellInfo EditCell;
  static void ClearCellInfo(TFileListViewCellInfo& Cell);
  // The cell under a point of the view (client coordinates).
  void CellInfoAt(int32_t X, int32_t Y, TFileListViewCellInfo& Cell);
  // Cells next to a cell; an empty cell information when there is none.
  void CellBelow(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next);
  void CellLeft(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next);
  void CellRight(const TFileListViewCellInfo& Cell, TFileListViewCellInfo& Next);
  void FirstCellOfRow(int32_t Row, TFileListViewCellInfo& Next);
  void LastCellOfRow(int32_t Row, TFileListViewCellInfo& Next);
  // The filled cell information of a shown row and list column; empty when out of range.
  void MakeCellInfo(int32_t Row, int32_t Column, TFileListViewCellInfo& Cell);
  std::string GetCellEditText(int32_t ItemIndex, int32_t Column);
  std::string GetEditText(int32_t ItemIndex, TFileListViewColumnType ColumnType, int32_t ID);
  void StartCellEdit(const TFileListViewCellInfo& Cell);
  // Takes the open editor's value (the editor stays open).
  void ApplyCellEdit();
  // Closes the editor without taking its value.
  void EndCellEdit();
  // Takes the value of an open editor and closes it: the edited cell is held by its entry
  // index, so every operation that moves or removes entries calls this first.
  void CommitCellEdit();
  bool SetCellValue(int32_t ItemIndex, int32_t Column, const std::string& Value);
  std::string GetOptionText(int32_t Index, int32_t ColumnInfoIndex) const;
  int32_t GetOptionIndex(const std::string& Text, int32_t ColumnInfoIndex) const;
  void ScrollColumnIntoView(int32_t Column);
  // The editor's keys: Enter stores and moves down, Esc drops, Tab and Shift+Tab store and
  // move to the next or previous editable cell.
  void CellEditEnter();
  void CellEditEscape();
  void CellEditTab(bool Backward);
  // The editor's key events: a key press of Esc (27) or Enter (13), a key down of Tab (9,
  // backwards with Shift). A handled key becomes 0 (swallowed).
  void CellEditKeyPress(char& Key);
  void CellEditKeyDown(uint16_t& Key, bool Shift);

  // ==== selection and rearranging ====
  // The control selected (or deselected) a shown row.
  void ListViewSelectItem(int32_t ARow, bool ASelected);
  // Whether a drag from the list itself (ASourceIsList) may drop on the list.
  bool ListViewCanDrop(bool ASourceIsList) const;
  // Moves the entries of the selected rows (ascending) to the target row (-1: the end).
  // Refused while Busy.
  void RearrangeItems(const TIntArray& SelectedRows, int32_t TargetRow);

  // ==== popup menu and commands ====
  TFileListViewPopUpCustomItemArr PopUpCustomItems;
  void SetPopUpCustomItems(const TFileListViewPopUpCustomItemArr& Items) { PopUpCustomItems = Items; }
  TFileListViewCommandHooks CommandHooks;
  // The view's selected row mapped to its entry; false (with "", 0, -1, -1) when none.
  bool GetSelectedItemInfo(std::string& FileName, int32_t& ID, int32_t& Index, int32_t& Row);
  void GetSelectedFileNames(TStrArray& Names);
  void GetStatusText(int32_t Status, std::string& Text) const;
  std::string GetStatusText(int32_t Status) const;
  void GetCategoryName(int32_t Category, bool Plural, std::string& Text) const;
  std::string GetCategoryName(int32_t Category) const;
  // Only a positive limit cuts the list; the rows follow at once. Refused while Busy.
  void SetFileLimit(int32_t Value);
  // The delete key (with AllowDelKey): with exactly Shift held it removes the unselected
  // entries, with exactly Ctrl all, else the selected ones.
  void DeleteKeyPressed(bool OnlyShift, bool OnlyCtrl);
  // The header click on a list column: sorts up, then down, in turn. While Busy the click
  // is refused and turns nothing (the next click sorts as this one would have).
  void ColumnHeaderClick(int32_t Column);
  bool HeaderSortAscending = true;

 protected:
  // Widget hooks of editing, selection and commands; the core alone has no view.
  virtual int32_t ViewRowAt(int32_t /*Y*/) const { return -1; }
  virtual int32_t ViewHScrollPos() const { return 0; }
  virtual void ViewScrollBy(int32_t /*DX*/) {}
  virtual void ViewScrollToLeftEnd() {}
  virtual void ViewScrollToRightEnd() {}
  virtual void ViewScrollRowIntoView(int32_t /*Row*/) {}
  // Opens the editor of EditType over the cell with its starting text; false when it cannot.
  virtual bool OpenCellEditor(const TFileListViewCellInfo& /*Cell*/, const std::string& /*StartText*/) {
    return false;
  }
  // The open editor's text; false when no editor of the cell's kind is open.
  virtual bool CellEditorText(std::string& /*Text*/) const { return false; }
  virtual void CloseCellEditor() {}
  // The selected rows in ascending order (by default the rows IsRowSelected names).
  virtual TIntArray ViewSelectedRows() const {
    TIntArray rows;
    for (int32_t r = 0; r < RowCount(); ++r)
      if (IsRowSelected(r)) rows.push_back(r);
    return rows;
  }
  // The view's current selected row (the first one); -1 when none.
  virtual int32_t ViewSelectedRow() const {
    const TIntArray rows = ViewSelectedRows();
    return rows.empty() ? -1 : rows.front();
  }
  virtual void ViewClearSelection() { ClearSelection(); }

 public:
  // The width a view without a widget has (tests).
  void SetViewWidth(int32_t AWidth) { FViewWidth = AWidth; }

  // ---- background readers
  // The interface thread's side of the readers. A reader thread queues its hand-over and
  // calls ReaderWakeUp (from the reader thread) so that the interface thread runs
  // ProcessReaderCalls soon; the widget posts a queued call, tests pump by hand. Without
  // ReaderWakeUp the calls wait until someone runs ProcessReaderCalls.
  std::function<void()> ReaderWakeUp;
  // 64-bit millisecond tick counter the readers look at (called on reader threads).
  std::function<int64_t()> ReaderTickCount;
  // Called on the reader thread before each file is read (tests make it throw or wait).
  std::function<void(TFileListViewReaderKind Kind, const std::string& FileName)> ReaderFileHook;
  // Runs the waiting hand-overs and done routines; on the interface thread.
  void ProcessReaderCalls();
  // Waits up to ATimeoutMs for a waiting hand-over, then runs what waits; true when something ran.
  bool WaitAndProcessReaderCalls(int32_t ATimeoutMs);
  // Tells every reader to stop, drops their waiting hand-overs and waits until no reader
  // thread can touch the list any more. The readers' flags stay as they are.
  void StopReaders();
  // Reader threads that have not returned yet.
  int32_t LiveReaderThreads() const;
  // Changes whenever the list becomes empty; hand-overs of an older generation are dropped.
  uint32_t ReaderGeneration() const { return FReaderGeneration; }

  void StartAudioReader(bool FromStart);
  void StartVideoReader(bool FromStart);
  void StartImageReader(bool FromStart);
  void StartDocumentReader(bool FromStart);
  void StartTextReader(bool FromStart);
  void StartAttributeReader(bool FromStart);
  void StartVolumeReader(bool FromStart);
  void StartCheckSumReader(bool FromStart);
  // Starts the reader of a kind (tests replace it to see what would start).
  virtual void StartReader(TFileListViewReaderKind Kind, bool FromStart);
  void ReaderThreadDone();
  bool NoReaderRunning() const;
  void ReportReadingOutStatus();
  // Done routine of a kind (the thread's ReadingFinished), on the interface thread.
  void ReaderFinished(TFileListViewReaderKind Kind);

  // ---- reading properties
  // The nine reader switches as configured (Loaded copies them); UpdateReadOutFromColumns
  // starts from them. Order: audio, video, image, text, document, attributes, volume,
  // checksums, folder.
  std::array<bool, 9> ReadOutBase{false, false, false, false, false, false, false, false, true};
  // The component has been set up: the reading properties become ReadOutBase.
  void Loaded();
  void SetReadOutAudioInfo(bool Value);
  void SetReadOutVideoInfo(bool Value);
  void SetReadOutImageInfo(bool Value);
  void SetReadOutTextInfo(bool Value);
  void SetReadOutDocumentInfo(bool Value);
  void SetReadOutAttributes(bool Value);
  void SetReadOutCheckSums(bool Value);
  void SetReadOutFolderInfo(bool Value);
  void SetReadOutVolumeInfo(bool Value);
  // Reads the folder information of folder entries still marked -2.
  void ReadMissingFolderInfo();

  // ---- sorting
  // Sorts the entries by the column (refused while Busy). A sort needs memory of its own
  // (its order and keys): when that runs out, the entries keep their order and
  // LastSortOutOfMemory is set.
  void SortList(TFileListViewColumnType ColumnType, int32_t Index, bool Descending);
  bool LastSortOutOfMemory = false;
  void SortAscending(TFileListViewColumnType ColumnType, int32_t Index) { SortList(ColumnType, Index, false); }
  void SortDescending(TFileListViewColumnType ColumnType, int32_t Index) { SortList(ColumnType, Index, true); }
  void DoAutoSort() {
    if (!CommandRefused()) AutoSort();
  }
  bool RandomSeeded() const { return FRandomSeeded; }

  // ---- settings
  void SaveSettings(TDocINI& Doc, bool SaveColumnWidths, const std::string& Section, bool SaveNoDefaultValues);
  void LoadSettings(const TDocINI& Doc, const std::string& Section, bool LoadDefaultValueIfNoKey, bool StartUpLoad);
  void ResetSettings();
  // Pixels per inch of the screen for the start-up scale of stored widths (logical pixels: 96).
  int32_t ScreenPixelsPerInch = 96;

 private:
  void RegisterDefaultColumns();
  void ClearInformationArrays();
  std::string ColorDepthText(int32_t Bits) const;
  std::string ResolutionText(int32_t Resolution, int32_t Unit, int32_t Pixels, int32_t Mode, bool ShowUnit) const;
  std::string CustomIntText(int64_t Value, const TFileListViewColumnInfo& Column) const;
  std::string EncodingText(int32_t Encoding) const;

  int32_t AddEntry(const std::string& N, const TFileListViewSearchData& Data);
  // The steps of the commands without their busy check, for the list's own use while a
  // search or an import runs: AddFile (without its report and finishing step), AddFolder,
  // ImportFileList, DeleteItem, ApplyFilter (an open edit taken first) and SortList.
  int64_t AddName(const std::string& AFileName);
  // AddName of each name in turn, within the running command's report: none once it says
  // the memory ran out.
  void AddNames(const TStrArray& ANames);
  void SearchFolder(const std::string& AFolder, bool ASearchSubDirectories, bool AFinish);
  bool ImportListFile(const std::string& AFileName, bool APlaylistEntries, bool AFinish);
  void RemoveEntry(int32_t AIndex);
  void FilterEntries();
  void SortEntries(TFileListViewColumnType ColumnType, int32_t Index, bool Descending);
  // A command of the list's own that adds names (AddFile, Add Files, the batch command
  // line): Add runs (Bounded: within the memory bound of such a command, unless a command
  // around it has one), and memory that runs out ends it and is noted in
  // LastFolderSearchReport instead of raised. The report, which counts the entries, is the
  // command's own unless a folder batch or the command around it shares one; once that says
  // the memory ran out, Add does not run. AFinish: the finishing step follows, within memory.
  // (Add is taken as it is: a function object made of it could take memory beforehand.)
  template <class TAdd>
  void AddWithinMemory(const TAdd& Add, bool Bounded, bool AFinish);
  // The sizes of the entries' array and of the arrays an entry appends to, and the entries
  // the import counts: an entry that could not be made whole is taken back to them.
  struct TEntryMark {
    size_t Items = 0, Recent = 0;
    std::array<size_t, 9> Records{};
    int64_t EntriesAdded = 0, SearchEntriesAdded = 0;
  };
  TEntryMark MarkEntries() const;
  void TakeBackEntries(const TEntryMark& Mark);
  // AddFile for a name whose search data are known.
  int64_t AddFound(const std::string& N, const TFileListViewSearchData& Data);
  TFileListViewItem& AppendEntry(const std::string& N, bool IsFolder);
  void NoteAddedName(const std::string& N);
  void RemoveMarked(const std::function<bool(int32_t Index, int32_t Row)>& Marks, bool ClearSelectionAfter);
  // False when the entry does not fit in the memory the import command may take.
  bool EnterPlaylistEntry(const std::string& Name, const TFileListPlaylistEntry& E, bool Emp);
  bool ImportPlainList(const std::string& FileName, const std::string& Folder);
  bool ImportTable(const std::string& FileName, const std::string& Ext, const std::string& Folder);
  bool ImportFoundNames(const std::string& FileName, bool Html, const std::string& Folder);
  bool ImportPlaylist(const std::string& FileName, bool PlaylistEntries, const std::string& Folder, bool Emp);
  // One name a list file gives: added when a file of its written or trimmed form (resolved
  // against Folder) exists; false once the command is cancelled.
  // TooLong: the list's line or cell was too long to be read (Written holds its first bytes).
  // Count: how many times in a row the list gives it (looked up once, added as often).
  bool ImportName(std::string_view Written, const std::string& Folder, bool AllowFolders, bool CountMissing,
                  bool TooLong = false, int64_t Count = 1);
  // What a name a list gives came to, judged once for all its copies: no name at all, a
  // name no file can have, a missing file, or a file found (Data: its search data, when
  // they could be had); Shown: what the window shows (the full name of a file found);
  // Counted: an invalid or missing name is counted in the report. Refused: a copy of the
  // file was refused and left the list as it was (a duplicate, a filter, a folder searched
  // already), so are the copies after it while no entry is taken from the list's front
  // (FImportRemoved still RefusedAt).
  struct TImportJudged {
    enum TKind : uint8_t { NoName, Invalid, Missing, Found } Kind = NoName;
    bool Counted = false;
    bool HaveData = false;
    bool Refused = false;
    int64_t RefusedAt = 0;
    std::string Shown;
    TFileListViewSearchData Data;
  };
  // ImportName in two steps: judging the name (no step of the window yet), then taking
  // Count copies of it, counted or added; false once the command has ended.
  TImportJudged ImportJudge(std::string_view Written, const std::string& Folder, bool AllowFolders, bool CountMissing,
                            bool TooLong);
  bool ImportJudgedName(TImportJudged& Judged, int64_t Count);
  // A found file's copies are refused from here on (or it could not be looked up).
  bool ImportRefuses(const TImportJudged& Judged) const;
  // Adds Count copies of a found file, with a step of the window every so many copies
  // (Since: the copies since the last step, carried on from call to call).
  void ImportAddCopies(TImportJudged& Judged, int64_t Count, int64_t& Since);
  // A table's repeated row (TFileListPlaylistEntry::RowCells): each cell judged once, the
  // copies counted or added row by row; false once the command has ended.
  bool ImportTableRow(std::span<TFileListPlaylistEntry> Cells, const std::string& Folder);
  // A name no file can have, given Times in a row, shown in the progress window's step and
  // counted with the names that are not valid when CountIt; false once the command has ended.
  bool ImportInvalidName(std::string_view Shown, bool CountIt, int64_t Times = 1);
  // The progress window's step for Names names; false once the command has ended.
  bool ImportStep(const std::string& Name, int64_t Names = 1);
  // The command was cancelled, or stopped because its entries took the memory it may take.
  bool ImportEnded() const { return LastImportReport.Canceled || LastImportReport.OutOfMemory; }
  // The memory bound of the running command (an import, or a folder search, Add Files or the
  // batch command line of the list's own): opened by the outermost one, which sets
  // FImportRoom and what goes with it, and closed by it (FImportRoom -1); a command inside
  // it keeps it. Memory that runs out while the bound opens (it reads what the system has)
  // raises std::bad_alloc and leaves it closed.
  void OpenMemoryBound();
  void CloseMemoryBound();
  bool MemoryBoundOpen() const { return FImportRoom >= 0; }
  // A command of the list's own that adds runs (TFileListAddingScope): the entries count in
  // LastFolderSearchReport.
  bool FAddingReport = false;
  // Whether the bounded command ran out of memory, and noting that it did: the import's
  // report inside an import, else the folder search's.
  bool BoundOutOfMemory() const {
    return FImportDepth > 0 ? LastImportReport.OutOfMemory : LastFolderSearchReport.OutOfMemory;
  }
  void NoteOutOfMemory();
  // The finishing step of an import command or a folder search of the list's own (refresh,
  // sort, readers): memory that runs out there leaves the entries as they are and is noted
  // in OutOfMemory, the command's report.
  void FinishWithinMemory(bool& OutOfMemory);
  // Makes room for Count more entries at once.
  void ReserveEntries(int64_t Count);
  // Runs Read on a thread of its own and hands what it finds to Add, batch by batch, while
  // the progress window stays served; a Cancel (or an Add that returns false) stops Read at
  // its next look at the feed. False, with the list file's failure noted, when Read failed.
  // AddRow, when given, takes the cells of a repeated row together.
  bool ImportFound(const std::string& FileName, const std::function<void(TFileListImportFeed& Feed)>& Read,
                   const std::function<bool(TFileListPlaylistEntry& Found)>& Add,
                   const std::function<bool(std::span<TFileListPlaylistEntry> Row)>& AddRow = nullptr);
  // Notes a list file that could not be read; false.
  bool ImportFailed(const std::string& FileName, const std::string& Reason);
  friend class TFileListImportScope;

  // A flag set to a value while it lives, then given back its own.
  class TRestore {
   public:
    TRestore(bool& Flag, bool Value) : FFlag(Flag), FWas(Flag) { Flag = Value; }
    ~TRestore() { FFlag = FWas; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

   private:
    bool& FFlag;
    bool FWas;
  };
  // The view's update, open while it lives (however it is left).
  class TViewUpdate {
   public:
    explicit TViewUpdate(TFileListViewCore& L, bool Open = true) : FL(Open ? &L : nullptr) {
      if (FL) FL->ViewBeginUpdate();
    }
    ~TViewUpdate() {
      if (FL) FL->ViewEndUpdate();
    }
    TViewUpdate(const TViewUpdate&) = delete;
    TViewUpdate& operator=(const TViewUpdate&) = delete;

   private:
    TFileListViewCore* FL;
  };
  friend class TFileListFolderSearchScope;
  friend class TFileListAddingScope;
  TFileFinderObj* FRunningFinder = nullptr;
  std::unique_ptr<TFileListViewSearchProgress> FProgressDialog;
  std::unordered_map<std::string, int32_t> FNameIndex;
  size_t FNameIndexCount = 0;
  // Built at the first duplicate question, then kept up to date.
  bool FNameIndexValid = false;
  // The import command: its depth of nested imports, the canonical names of the list files it
  // has imported (each is read once per command, so a list that names itself or lists that
  // name one another are not read again), whether it owns the progress window, and the
  // finder whose search the set belongs to.
  int32_t FImportDepth = 0;
  std::unordered_set<std::string> FImportsDone;
  const void* FImportsDoneSearch = nullptr;
  bool FImportOwnsProgress = false;
  int64_t FImportNamesSeen = 0;
  // Names the command met in its list files (a list file that is not empty but names nothing
  // is reported).
  int64_t FImportNamesMet = 0;
  // Folders the command's list files named (each is searched once per command), by the name
  // the list gave and by their real path.
  std::unordered_set<std::string> FImportFolders;
  // Once the command searched a folder: the entries it added (marked: found by a folder
  // search), so that a folder search adds no file the command added already and a name of a
  // list adds no file a folder search of the command found. Positions count from the
  // first entry the command could add (FImportFirst) on, with FImportRemoved entries taken
  // from the front of the list since then (a file limit).
  std::unique_ptr<TFileListImportNames> FImportNames;
  int64_t FImportFirst = 0;
  int64_t FImportRemoved = 0;
  bool FImportFinding = false;  // the command's folder search hands over a found entry
  // The memory the command's entries may take: three quarters of what the system had
  // available when it began, less what a later reading finds gone (-1: no command), and
  // what they took beside the arrays that hold them (their texts and records, and their
  // share of a sort); the arrays count by the growth of their room since it began.
  int64_t FImportRoom = -1;
  int64_t FImportHeld = 0;
  int64_t FImportArraysAtStart = 0;
  // What the command's entries took so far, by that count.
  int64_t BoundUsed() const;
  // What the bound leaves of the system's memory: a quarter of what it had available when
  // the command began. A new reading as the entries come narrows the room to what the
  // system has left beyond it, never widens it.
  int64_t FImportMargin = 0;
  // The last reading of what the system has available (SystemMemoryOverride, else the
  // system's word; -1: none), less what the bounded commands took since; whether the
  // address space had a limit then; the override it was taken under, when (the steady
  // clock's milliseconds), the entries the bounds let in since, and what the running
  // command had taken when it was read (or the command began).
  int64_t FSystemMemory = -1;
  bool FSystemMemorySpaceLimited = false;
  int64_t FSystemMemoryOverride = -1;
  int64_t FSystemMemoryReadAt = 0;
  int64_t FSystemMemoryEntries = 0;
  int64_t FSystemMemoryUsedAt = 0;
  bool SystemMemoryFresh() const;
  // Takes a new reading; memory that runs out while it is read raises std::bad_alloc.
  int64_t ReadSystemMemory();
  // A new reading amid a command, when the last one is no longer fresh.
  void RereadSystemMemory();
  // Under a limit of the address space: what the limit leaves for the command's entries,
  // asked every ImportSpaceEvery entries and before a block is taken, less what a sort of
  // the entries will take (FImportSortShare) and a margin for the rest of the program
  // (painting, windows: a sixteenth of what was left when the command began, 4 to 32 MiB);
  // what each entry takes is counted off in between.
  static constexpr int32_t ImportSpaceEvery = 256;
  bool FImportSpaceLimited = false;
  int64_t FImportSpaceMargin = 0;
  int32_t FImportSpaceCountdown = 0;
  int64_t FImportSpaceKnown = 0;
  int64_t FImportSortShare = 0;
  int64_t ImportSpaceLeft(bool Now);
  // The room of the arrays that hold entries and their records, in bytes.
  int64_t EntryArrayBytes() const;
  // Whether an entry of the name N with the given records fits in the room the import
  // command has left (each array that grows counted with the block it moves to while the
  // old one is still there; the entries' array grows by less when doubling does not fit).
  // False, the command noted as out of memory, when it does not; true outside a command.
  struct TEntryRecords {
    bool Audio = false, Video = false, Image = false, Document = false, Text = false, Attributes = false,
         Volume = false, Folder = false;
  };
  bool ImportRoomFor(const std::string& N, const TEntryRecords& Records);
  // Without duplicates the command knows its files by their real paths too, with little
  // more than their names: the folders whose real path differs from the path their entries
  // were named by (the real folder, and the folders named so), and the real paths of
  // entries that are links themselves. The real path of the folder asked for last (the
  // files of a folder come one after another), and that of the entry being added.
  std::unordered_map<std::string, TStrArray> FImportLinkedFolders;
  std::unordered_set<std::string> FImportLinkedFiles;
  std::string FImportRealFolderOf, FImportRealFolder;
  struct TImportRealPath {
    std::string Name, Real;
    std::string Folder, RealFolder;  // when not a link: Name's folder and its real path
    bool IsLink = false;
    bool Linked = false;  // Real differs from Name
  };
  TImportRealPath FImportReal;
  // The command's folder searches: what to skip, and the positions the entries take.
  bool ImportSkipsFolder(const std::string& Folder);
  // From now on the command's entries are known by their names, those added so far too.
  void ImportKnowEntries();
  void ImportNoteEntry(size_t Index);
  bool ImportHasName(const std::string& Name, const TFileListViewSearchData& Data);
  // Whether the command added a file of the real path of Name (a link itself when IsLink).
  bool ImportHasRealPath(const std::string& Name, bool IsLink);
  // Row selection of a core without a view.
  std::vector<uint8_t> FSelection;
  std::unique_ptr<TFileExtensionFilterObj> FFileExtensionFilter;
  std::unique_ptr<TFileNameFilterObj> FFileNameFilter;
  std::unique_ptr<TFileSizeFilterObj> FFileSizeFilter;
  std::unique_ptr<TBloomFilter> FDuplicateFilter;
  std::vector<TFileListViewViewColumn> FViewColumns;
  bool FColumnAutoSize = false;
  int32_t FRowCount = 0;
  int32_t FViewWidth = 0;

  // ---- background readers (FileListViewCore_Readers.cpp)
  struct TReaderShared;
  friend struct TReaderShared;
  friend class TFileListViewReaderThreadBase;
  static std::shared_ptr<TReaderShared> NewReaderShared();
  std::shared_ptr<TReaderShared> FReaderShared = NewReaderShared();
  uint32_t FReaderGeneration = 0;
  int32_t MakeReaderRecord(TFileListViewReaderKind Kind, const std::string& FileName, int32_t Index);
  void StartInfoReader(TFileListViewReaderKind Kind, bool FromStart);
  void StartCheckSums(bool FromStart);
  void SetReadOut(TFileListViewReaderKind Kind, bool Value);
  // ---- sorting (FileListViewCore_Sort.cpp)
  bool FRandomSeeded = false;
  bool ComputeSortKeys(TFileListViewColumnType ColumnType, int32_t Index, int& KeyKind);
  // The new order of the entries (Order[i]: the entry that goes to position i); false for a
  // column without a key. Raises std::bad_alloc when memory runs out.
  bool SortOrder(TFileListViewColumnType ColumnType, int32_t Index, bool Descending, std::vector<int32_t>& Order);
};

// Line-break key of a line-break number ("crlf", "lf" ... "unknown").
std::string FileListViewLineBreakKey(int32_t LineBreak);
