// ZelBasic: the shared array types of the whole program and the plain routines
// on texts and arrays that every other unit builds on.
//
// Texts are std::string holding UTF-8. Positions inside texts count from 1,
// positions inside arrays and tables from 0. None of these routines keeps
// state, except the number format and the pseudo-random generator below, which
// are process-wide on purpose.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------
// Shared array types
// ---------------------------------------------------------------------------

using TStrArray = std::vector<std::string>;
using TStrArray2D = std::vector<TStrArray>;
using TIntArray = std::vector<int32_t>;
using TIntArray2D = std::vector<TIntArray>;
using TBooleanArray = std::vector<bool>;
using TBooleanArray2D = std::vector<TBooleanArray>;
using TInt64Array = std::vector<int64_t>;

struct TIntStrRec {
  int32_t Int = 0;
  std::string Str;
  bool operator==(const TIntStrRec&) const = default;
};
using TIntStrArray = std::vector<TIntStrRec>;

struct TIntIntRec {
  int32_t Int1 = 0;
  int32_t Int2 = 0;
  bool operator==(const TIntIntRec&) const = default;
};
using TIntIntArray = std::vector<TIntIntRec>;

struct TStrStrRec {
  std::string Str1;
  std::string Str2;
  bool operator==(const TStrStrRec&) const = default;
};
using TStrStrArray = std::vector<TStrStrRec>;

// A set of byte values 0..255.
class TByteSet {
 public:
  TByteSet() = default;
  TByteSet(std::initializer_list<int> bytes) {
    for (int b : bytes) bits_.set(static_cast<uint8_t>(b));
  }
  // Every byte of the text is a member.
  static TByteSet FromChars(std::string_view chars) {
    TByteSet s;
    for (char c : chars) s.bits_.set(static_cast<uint8_t>(c));
    return s;
  }
  // The bytes lo..hi (both included).
  static TByteSet Range(int lo, int hi) {
    TByteSet s;
    for (int b = lo; b <= hi && b <= 255; ++b)
      if (b >= 0) s.bits_.set(static_cast<size_t>(b));
    return s;
  }
  bool Contains(uint8_t b) const { return bits_.test(b); }
  bool Contains(char c) const { return bits_.test(static_cast<uint8_t>(c)); }
  TByteSet& Include(uint8_t b) { bits_.set(b); return *this; }
  TByteSet& Exclude(uint8_t b) { bits_.reset(b); return *this; }
  bool Empty() const { return bits_.none(); }
  TByteSet operator+(const TByteSet& o) const { TByteSet r; r.bits_ = bits_ | o.bits_; return r; }
  bool operator==(const TByteSet&) const = default;

 private:
  std::bitset<256> bits_;
};

// ---------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------

enum TSizeType : int32_t {
  sizeTypeBestUnit = 0,
  sizeTypeByte = 1,
  sizeTypeKB = 2,
  sizeTypeMB = 3,
  sizeTypeGB = 4,
  sizeTypeTB = 5
};

enum TResolutionUnit : int32_t {
  resolutionUnitUnknown = 0,
  resolutionUnitInch = 1,
  resolutionUnitCentimeter = 2
};

enum TAlwaysNeverAskOption : int32_t { anaOptAlways = 0, anaOptNever = 1, anaOptAsk = 2 };

enum TAlignment : int32_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
enum TAlignmentVertical : int32_t { tavTop = 0, tavCenter = 1, tavBottom = 2 };

// ---------------------------------------------------------------------------
// The shared terms: trimming, integer texts, case mapping
// ---------------------------------------------------------------------------

// Trimming removes every byte 0..32 (space and all control bytes) at both ends.
std::string TrimStr(std::string_view s);
std::string TrimLeftStr(std::string_view s);
std::string TrimRightStr(std::string_view s);

// An integer text: optional leading spaces or tabs, optional sign, optional base
// prefix ("$", "x"/"X" or "0x"/"0X" hexadecimal, "%" binary, "&" octal), then
// digits of that base and nothing after them; the value must fit a 32-bit signed
// integer (hexadecimal, binary and octal values up to 0xFFFFFFFF wrap, as the
// run-time conversion does). A one-character text is an integer text only when it
// is a digit 0..9.
bool TryStrToInt(std::string_view s, int32_t& value);
bool IsIntegerText(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
// The same rules for 64-bit values.
bool TryStrToInt64(std::string_view s, int64_t& value);
// The integer reader of settings files, INI values and the command line: an optional
// single sign and decimal digits, nothing else (no blanks, no base prefix), within the
// signed 32-bit range. False otherwise, value untouched.
bool TryStrToIntStrict(std::string_view s, int32_t& value);
int64_t StrToInt64Def(std::string_view s, int64_t def);

// Simple, locale-free Unicode case mapping of one code point (one-to-one only:
// no character turns into several). The small sharp s U+00DF upper-cases to the
// capital sharp s U+1E9E; Georgian letters have no capital form.
uint32_t UnicodeToUpper(uint32_t cp);
uint32_t UnicodeToLower(uint32_t cp);
// The upper- and lower-case forms of a UTF-8 text. Bytes that begin no valid
// UTF-8 sequence are copied unchanged; NUL bytes are copied too.
std::string UTF8UpperCase(std::string_view s);
std::string UTF8LowerCase(std::string_view s);

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------

// Decodes the sequence at byte offset pos (0-based) of s. Returns the code point
// and sets len to the number of bytes used (at least 1 when pos < s.size()).
// A byte that begins no well-formed sequence gives its own value and length 1;
// an overlong form gives code point 0 with its full length. Encoded surrogates
// and values above U+10FFFF are not well-formed. pos >= s.size() gives 0, len 0.
uint32_t UTF8DecodeChar(std::string_view s, size_t pos, size_t& len);
// Appends the UTF-8 form of a code point (U+10FFFF at most; surrogates and larger
// values append U+FFFD).
void UTF8AppendChar(std::string& out, uint32_t cp);
std::string UTF8EncodeChar(uint32_t cp);

// Combining marks: U+0300..U+036F, U+1AB0..U+1AFF, U+1DC0..U+1DFF, U+20D0..U+20FF,
// U+2DE0..U+2DFF, U+FE20..U+FE2F, U+3099 and U+309A.
bool IsCombiningMark(uint32_t cp);
// Number of characters: a combining mark after a counted character adds nothing;
// the count stops at the first code point 0.
int64_t UTF8CharCount(std::string_view s);

// ---------------------------------------------------------------------------
// Number format (decimal and thousands separators)
// ---------------------------------------------------------------------------

// The separators every locale-dependent number conversion of the program uses.
// They are filled from the environment's LC_NUMERIC on first use and can be set
// (tests pin them).
struct TNumberFormat {
  char DecimalSeparator = '.';
  std::string ThousandSeparator = ",";
  bool operator==(const TNumberFormat&) const = default;
};
TNumberFormat GetNumberFormat();
void SetNumberFormat(const TNumberFormat& fmt);
// The separators of the environment's locale (LC_ALL / LC_NUMERIC / LANG),
// without touching the process locale. "." and "," when the locale gives none.
TNumberFormat NumberFormatFromLocale();
char GetDecimalSeparator();
std::string GetThousandSeparator();

// Text to floating point with the current decimal separator: optional leading
// spaces or tabs, optional sign, digits with at most one decimal separator (at
// least one digit), optional exponent "e"/"E" with optional sign and digits.
// Nothing may follow. Locale-independent apart from the separator.
bool TryTextToFloat(std::string_view s, double& value);
// Fixed-point text with the given number of decimals and the current separators
// (thousands separators only when asked).
std::string FormatFloatFixed(double value, int32_t decimals, bool thousandSeparators);
// General format with 15 significant digits and the current decimal separator;
// exponent form "1.5E20" / "1E-7" where needed.
std::string FloatToStrGeneral(double value);
// Integer with the current thousands separator every three digits.
std::string IntToStrThousands(int64_t value);

// ---------------------------------------------------------------------------
// Pseudo-random generator (one for the whole program)
// ---------------------------------------------------------------------------

// Seeds the generator; the same seed gives the same sequence on every machine.
void RandomSeed(uint64_t seed);
// Seeds the generator from the clock and the system's entropy source.
void Randomize();
// A uniformly drawn integer 0..bound-1; 0 when bound is 1 or less.
int32_t RandomInt(int32_t bound);
// 64-bit variant: 0..bound-1; 0 when bound is 1 or less.
int64_t RandomInt64(int64_t bound);
// A uniformly drawn value in [0, 1).
double RandomFloat();

// While an object of this class lives, the thread that made it draws from its own
// copy of the generator, without locking; the copy goes back when it ends, so the
// draws are the ones the shared generator gives (other threads should not draw
// meanwhile: their draws would repeat numbers). Sessions inside one are no-ops.
class TRandomSession {
 public:
  TRandomSession();
  ~TRandomSession();
  TRandomSession(const TRandomSession&) = delete;
  TRandomSession& operator=(const TRandomSession&) = delete;

 private:
  uint64_t FState[4];
  bool FActive = false;
};

// ---------------------------------------------------------------------------
// Building and appending arrays
// ---------------------------------------------------------------------------

TStrArray StrArrayOfList(std::initializer_list<std::string_view> texts);
// The non-empty texts among the arguments, in order.
template <class... T>
TStrArray StrArrayOf(const T&... texts) {
  return StrArrayOfList({std::string_view(texts)...});
}
TIntArray IntArrayOf(int32_t value);
void FillIntArray(int32_t count, int32_t value, TIntArray& arr);
void FillIntArray2D(int32_t rows, int32_t columns, int32_t value, TIntArray2D& arr);
void FillBoolArray(int32_t count, bool value, TBooleanArray& arr);
int32_t AppendStr(TStrArray& arr, std::string_view s);
int32_t AppendInt(TIntArray& arr, int32_t value);
int32_t AppendRowOfOne(TStrArray2D& table, std::string_view s);
int32_t AppendStrN(TStrArray& arr, std::string_view s, int32_t n);
void AppendRow(TStrArray2D& table, const TStrArray& row);

// ---------------------------------------------------------------------------
// Changing, summing, searching
// ---------------------------------------------------------------------------

void AddToPositives(TIntArray& arr, int32_t delta);
void AddToNegatives(TIntArray& arr, int32_t delta);
void TrimAll(TStrArray& arr);
// 32-bit sum that wraps on overflow.
int32_t SumIntArray(const TIntArray& arr);

int32_t IndexOfStr(std::string_view s, bool exact, bool ignoreCase, const TStrArray& arr,
                   bool reverse = false);
// Wildcard test of the whole text: "*" any run (also none), "?" one UTF-8 character (a byte
// that begins no valid sequence counts as one); a mask equal to the text matches.
bool MatchesWildcard(std::string_view text, std::string_view mask, bool ignoreCase);
int32_t IndexOfWildMatch(std::string_view s, bool ignoreCase, bool itemsAreMasks,
                         const TStrArray& arr);
TIntArray UniqueInts(const TIntArray& arr);

// ---------------------------------------------------------------------------
// Sorting (in place, ascending, quicksort; not stable)
// ---------------------------------------------------------------------------

void SortStrArray(TStrArray& arr, bool ignoreCase);
void SortIntArray(TIntArray& arr);
void SortIntStrArrayByStr(TIntStrArray& arr);
// Rows without a cell at the column sort as if that cell were empty.
void SortTableByColumn(TStrArray2D& table, int32_t column);
void SwapRows(TStrArray2D& table, int32_t i, int32_t j);

void FillDownTable(TStrArray2D& table, bool expand);

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

int32_t BoolToInt(bool b);
std::string BoolToStr01(bool b);
std::string SizeTypeToStr(TSizeType t);
TSizeType StrToSizeType(std::string_view s, TSizeType def);

// ---------------------------------------------------------------------------
// String routines
// ---------------------------------------------------------------------------

std::string FirstChar(std::string_view s);
std::string LastChar(std::string_view s);
std::string PadLeftToWidth(std::string_view s, char fill, int64_t width);
std::string ReplaceCharsAbove(std::string_view s, uint32_t maxCodePoint,
                              std::string_view replacement);
std::string ParseCodePointNotation(std::string_view s);

double StrToFloatTolerant(std::string_view s, bool allowFraction, double def);
bool TryStrToFloatTolerant(std::string_view s, double& value);
bool SplitIntPair(std::string_view s, std::string_view separator, int32_t& a, int32_t& b);
std::string FirstDigitRun(std::string_view s);
int32_t CountTerminatedWords(std::string_view s);

std::string TrimCharSet(std::string_view s, const TByteSet& set);
std::string TrimRightCharSet(std::string_view s, const TByteSet& set);
std::string CollapseWhitespace(std::string_view s);
std::string RemoveDoubleSpaces(std::string_view s);
std::string CollapseCharRuns(std::string_view s, char c);
std::string NormalizeWhitespace(std::string_view s, bool lineBreaks, bool spaces, bool tabs);
std::string RemoveDigits(std::string_view s);
std::string FilterChars(std::string_view s, bool keepDigits, bool keepUpper, bool keepLower,
                        bool toLower);
bool ContainsBinaryBytes(std::string_view s);

// Room for Size more bytes in s; a large block is placed on a huge-page boundary and asked
// to be backed by huge pages (far fewer page faults when it is first written). The last,
// partly used huge page of the room stays in small pages unless WholeLastPage.
void ReserveLargeString(std::string& s, size_t Size, bool WholeLastPage = false);

// Asks for the whole huge pages inside [data, data + bytes) to be backed by huge pages when
// they are first written; blocks smaller than one huge page are left alone.
void AdviseLargeBlock(void* data, size_t bytes);

// v resized to count elements; when that needs a new block, a large one is asked to be
// backed by huge pages before its new elements are written.
template <class T>
void ResizeLargeVector(std::vector<T>& v, size_t count) {
  if (count > v.capacity()) {
    v.reserve(count);
    AdviseLargeBlock(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
  }
  v.resize(count);
}

// Every occurrence of oldPattern (from the left, never overlapping, never in
// replaced text) replaced by newPattern; an empty oldPattern changes nothing.
std::string ReplaceAll(std::string_view s, std::string_view oldPattern,
                       std::string_view newPattern);
void ReplaceAllInArray(TStrArray& arr, std::string_view oldPattern, std::string_view newPattern);
std::string EscapeLineBreaks(std::string_view s);

bool SplitAround(std::string_view s, std::string_view opening, std::string_view closing,
                 bool trim, std::string& before, std::string& inside, std::string& after);
// Spreadsheet column name of a column counted from 1; empty below 1.
std::string ColumnLetters(int32_t column);
std::string CellReference(int32_t column, int32_t row);

// ---------------------------------------------------------------------------
// Splitting and joining
// ---------------------------------------------------------------------------
// The splitters named Explode... append to the array they are given.

// Cuts text at every occurrence of separator (from the left, never overlapping).
// Returns the new length, or, for an empty text or separator (text appended
// whole), the position of the one item appended.
int32_t Explode(TStrArray& arr, std::string_view separator, std::string_view text);
// Hands the items Explode would append to each, in order, without building an array
// (the views point into text).
void ExplodeEach(std::string_view separator, std::string_view text,
                 void (*each)(void* context, std::string_view item), void* context);
template <class F>
void ExplodeEach(std::string_view separator, std::string_view text, F&& each) {
  ExplodeEach(
      separator, text,
      [](void* context, std::string_view item) { (*static_cast<std::remove_reference_t<F>*>(context))(item); },
      &each);
}
// Cuts at CR LF when the text holds one, else at LF, else at CR.
int32_t ExplodeLines(TStrArray& arr, std::string_view text);
int32_t ExplodeByCharSet(TStrArray& arr, const TByteSet& set, std::string_view text);
TStrArray ExplodeByCharSetEx(std::string_view text, bool trimText, bool trimItems,
                             bool skipEmpty, const TByteSet& set);
// Appends the pieces that are integer texts (after trimming); returns how many.
int32_t ExplodeToIntArray(TIntArray& arr, std::string_view separator, std::string_view text);
// Ranges spanning more values than this are ignored like unreadable items, and a
// list stops growing at ParseIntListMaxValues entries.
constexpr int64_t ParseIntListMaxRange = 1000000;
constexpr int64_t ParseIntListMaxValues = 2000000;
// "1,3;5-7" -> 1,3,5,6,7 (see the notes on sorting, uniqueness and offsets).
TIntArray ParseIntList(std::string_view text, bool sort, bool unique,
                       int32_t offsetForPositives, int32_t offsetForNegatives);
// How many values the items of the text ask for, with no bound at all: an integer item one,
// a range all its values (however many), any other item none. A caller that bounds the
// numbers of several lists together refuses a text by this count before reading it.
int64_t ParseIntListValueCount(std::string_view text);
// One item per character, a combining mark joined to the character before it.
int32_t ExplodeUTF8Chars(TStrArray& arr, std::string_view text);
int32_t ExplodeFixedLength(std::string_view text, TStrArray& arr, int32_t n);
int32_t ExplodeFixedTable(std::string_view text, TStrArray2D& table, int32_t lineLength,
                          int32_t fieldLength);
int32_t ExplodeTable(TStrArray2D& table, std::string_view text, std::string_view rowSeparator,
                     std::string_view fieldSeparator);
std::string WrapLine(std::string_view line, int32_t maxBytes, const TByteSet& breakBytes,
                     std::string_view joiner);
TStrArray WrapLines(int32_t maxLength, const TByteSet& breakBytes, const TStrArray& lines);
// The items joined with the separator between them.
std::string Implode(const TStrArray& arr, std::string_view separator);

// ---------------------------------------------------------------------------
// Quoted delimited text
// ---------------------------------------------------------------------------
// An empty quote, separator or line break switches that feature off. The readers
// append; one-line readers return the position of their last item, table
// readers the position of the table's last row.

int32_t ExplodeQuoted(TStrArray& arr, std::string_view text, std::string_view separator,
                      std::string_view quote);
int32_t ExplodeQuotedMulti(TStrArray& arr, std::string_view text, std::string_view quote,
                           const TStrArray& separators);
// Fields appended raw (quotes kept); foundSeparators is emptied first and gets
// the separator that ended each field.
int32_t ExplodeQuotedMultiStore(TStrArray& arr, std::string_view text, std::string_view quote,
                                const TStrArray& separators, TStrArray& foundSeparators);
int32_t ExplodeCSVTable(TStrArray2D& table, std::string_view text, std::string_view lineBreak,
                        std::string_view fieldSeparator, std::string_view quote);
int32_t ExplodeCSVTableMulti(TStrArray2D& table, std::string_view text, std::string_view quote,
                             const TStrArray& lineBreaks, const TStrArray& fieldSeparators);
// rowBreaks and fieldSeparatorsPerRow are emptied first.
int32_t ExplodeCSVTableMultiStore(TStrArray2D& table, std::string_view text,
                                  std::string_view quote, const TStrArray& lineBreaks,
                                  const TStrArray& fieldSeparators, TStrArray& rowBreaks,
                                  TStrArray2D& fieldSeparatorsPerRow);
std::string ImplodeCSVLine(char separator, char quote, bool quoteEmpty, const TStrArray& fields);
std::string ImplodeCSVTable(std::string_view lineBreak, std::string_view fieldSeparator,
                            char quote, const TStrArray2D& table, bool quoteEmpty);

// ---------------------------------------------------------------------------
// Character classes and letter transforms
// ---------------------------------------------------------------------------
// A character argument is a text holding one character.

bool IsLetter(std::string_view ch);
bool IsVowel(std::string_view ch);
bool IsConsonant(std::string_view ch);
// Accented Latin letters folded to their base letter (Æ to A, Œ to O, Ð to E).
std::string FoldAccents(std::string_view text);
std::string ReplaceUmlauts(std::string_view text, bool capitalsByContext);
std::string ReplaceCapitalUmlauts(std::string_view text);
std::string CapitalizeWords(std::string_view text);
// Draws from the program's random generator (RandomInt).
std::string RandomizeCase(std::string_view text);
std::string JoinWordForms(std::string_view a, std::string_view b);
std::string AppendMissingChars(std::string_view text, std::string_view chars);
std::string RemoveCharsInSet(std::string_view text, std::string_view chars);
bool ContainsOnlyCharsOf(std::string_view allowed, std::string_view text);
TStrArray SplitIntoCharacters(std::string_view text);

// ---------------------------------------------------------------------------
// File names, sizes and the program folder
// ---------------------------------------------------------------------------
// Only "/" separates the folders of a path: "\" and ":" are ordinary characters of a name
// ('a\b.txt', 'Meeting 10:30.txt'), as Linux has them.

// The extension compared without any "." and in ASCII lower case: 'txt', '.txt' and
// '.TXT' all match 'a.Txt'; a name without extension matches the empty extension.
bool HasExtension(std::string_view fileName, std::string_view extension);
bool HasExtension2(std::string_view fileName, std::string_view ext1, std::string_view ext2);
bool HasExtension4(std::string_view fileName, std::string_view ext1, std::string_view ext2,
                   std::string_view ext3, std::string_view ext4);
// The text behind the last ".", when no "/" follows it ('a.tar.gz' -> 'gz').
std::string ExtractExtNoDot(std::string_view fileName);
// The name part without its last extension; empty for a name part that begins with its
// last "." ('.htaccess').
std::string FileNameWithoutExt(std::string_view fileName);
// The name part up to its first "." ('x/a.tar.gz' -> 'a').
std::string FileNameWithoutAllExt(std::string_view fileName);
// The file name without its last extension (folder kept) and that extension; true when the
// extension is not empty.
bool SplitNameExt(std::string_view fileName, std::string& pathAndName, std::string& extension);
// Cut at the last "." first, then the rest at the last separator (see the notes in the
// implementation); true when both a "." and a separator were found.
bool SplitPathNameExt(std::string_view path, std::string& folder, std::string& name,
                      std::string& extension);
// One folder of a path: 0 is the first (the empty root part of '/a/b'), a
// negative index counts from the end. The empty text for any other index.
std::string PathFolderPart(std::string_view path, int32_t index);
// Number of "/" in the path minus one; 0 when there is none.
int32_t PathDepth(std::string_view path);
// The parts of a path between "/", without empty and "." parts, each ".." taking back the
// part before it: in an absolute path a ".." at the root stays there as the file system
// does; in a relative one the ".." parts that climb above its start are kept, first. The
// parts point into path.
void LexicalPathParts(std::string_view path, std::vector<std::string_view>& parts);
// "/", "\", ":", "*", "?", the double quote, ">", "<", "|" in this order.
TStrArray InvalidFileNameChars();
std::string InvalidFileNameCharsText(std::string_view separator);
bool IsValidFileName(std::string_view text);
// True when the path (one trailing separator ignored) names an existing folder.
bool IsFolder(std::string_view path);

// The folder of the running program with a trailing "/".
std::string ProgramFolder();
std::string ApplicationFolder();
// Overrides ProgramFolder (tests, or a program whose own folder is not to be used); an
// empty text goes back to the running program's folder.
void SetProgramFolderOverride(const std::string& folder);
// Always false here: programs are never started from inside an archive shown as a folder.
bool RunsFromZipFolder();
// True when one of the command-line parameters (not the program itself) equals the text
// byte for byte.
bool HasCommandLineParam(std::string_view param);

// A byte count in the unit chosen by its number of digits, with 3 decimals
// (999 -> '999 Byte', 1000 -> '0.977 KB').
std::string FormatByteSize(int64_t count);
std::string FormatSize(TSizeType sizeType, int32_t decimals, bool appendUnit, int64_t count,
                       bool thousandSeparators);
// mode 0: reduced ratio, or a decimal for awkward ratios; 1: decimal; 2: reduced ratio.
std::string FormatAspectRatio(int32_t a, int32_t b, int32_t mode, bool largerFirst,
                              std::string_view separator);
// Euclid's algorithm on the magnitudes; 0 only when both are 0.
int32_t GreatestCommonDivisor(int32_t a, int32_t b);

// ---------------------------------------------------------------------------
// Dates, times and durations
// ---------------------------------------------------------------------------

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// Year 1..9999, month 1..12, day within the month (Gregorian calendar).
bool IsValidDate(int32_t year, int32_t month, int32_t day);
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& value);
// Hour 0..23, minute and second 0..59, milliseconds 0..999.
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& value);
// Splits a value (rounded to the millisecond) into its parts.
void DecodeDateTime(TDateTime value, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second, int32_t& msec);

// 14 digits yyyymmddhhnnss.
std::string DateTimeToStamp(TDateTime value);
TDateTime StampToDateTime(std::string_view text, TDateTime def);
// 'yyyy-mm-dd hh:nn:ss' from a stamp, without checking the values; '' for no stamp.
std::string StampToText(std::string_view text);
TDateTime ISODateTimeToDateTime(std::string_view text);
// Field order from the pattern's letters y, m, d, h, n, s; values from the text's digit runs.
// Text in single or double quotes in the pattern is literal.
TDateTime ParseDateByPattern(std::string_view text, std::string_view pattern, TDateTime def);
// Writes a date and time by a pattern of the letters d, m, y, h, n, s (either case): one
// letter gives the number without leading zero, two or more letters two digits; y and yy
// give the last two digits of the year, three or more letters the full year (four digits at
// least). Text in single or double quotes is copied without its quotes; every other
// character is copied as it is.
std::string FormatDateTimeByPattern(std::string_view pattern, TDateTime value);
// The default form of a date and time: the short-date pattern, a blank and the long-time
// pattern; the time is left out when it is 00:00:00.
std::string FormatDateTimeDefault(TDateTime value, std::string_view shortDatePattern,
                                  std::string_view longTimePattern);
bool IsValidDateText(std::string_view text, std::string_view separator);
// 'h:m:s', 'm:s' or 's'; 0 for more than three parts. Clamped to 32 bits.
int32_t DurationTextToSeconds(std::string_view text, std::string_view separator);
// A duration in one of the fixed patterns ("hh:mm:ss", "m:ss", "v", ...) or a free pattern
// of the letters d, h, m, s, v (see the implementation).
std::string FormatDuration(double seconds, std::string_view pattern);
std::string SecondsToHMS(int64_t seconds, std::string_view separator);
std::string SecondsToHMSShort(int64_t seconds, std::string_view separator);
