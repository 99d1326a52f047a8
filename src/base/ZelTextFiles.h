// Text files: encoding identifiers and detection, reading and writing in every supported
// encoding, UTF-7 and the small UTF-16 helpers, line-break identifiers and parameters, CSV
// parameters and the guessing of a delimited text's format.
//
// Inside the program a text is a byte string holding UTF-8; conversion happens only here,
// when files are read or written.
#pragma once

#include "ZelBasic.h"
#include "ZelByteArrays.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ===========================================================================================
// Encoding identifiers
// ===========================================================================================

using TEncodingID = uint32_t;

constexpr TEncodingID encASCII = 0;
constexpr TEncodingID encWinANSI = 1;
constexpr TEncodingID encAutoDetect = 2;
constexpr TEncodingID encKeep = 3;
constexpr TEncodingID encBinary = 5;
constexpr TEncodingID encUTF1 = 100;
constexpr TEncodingID encSCSU = 101;
constexpr TEncodingID encBOCU1 = 102;
constexpr TEncodingID encUTFEBCDIC = 103;
constexpr TEncodingID encCP437 = 437;
constexpr TEncodingID encCP936 = 936;  // simplified Chinese (GBK); read and written via iconv
constexpr TEncodingID encUTF16LE = 1200;
constexpr TEncodingID encUTF16BE = 1201;
constexpr TEncodingID encWin1250 = 1250;
constexpr TEncodingID encWin1251 = 1251;
constexpr TEncodingID encWin1252 = 1252;
constexpr TEncodingID encWin1253 = 1253;
constexpr TEncodingID encUTF32LE = 12000;
constexpr TEncodingID encUTF32BE = 12001;
constexpr TEncodingID encGB18030 = 54936;
constexpr TEncodingID encUTF7ANSI = 64999;
constexpr TEncodingID encUTF7 = 65000;
constexpr TEncodingID encUTF8 = 65001;
constexpr TEncodingID encUTF8BOM = 65002;
constexpr TEncodingID encLatin1 = 88591;
constexpr TEncodingID encLatin2 = 88592;

// Added to a detected identifier when a byte-order mark opened the file.
constexpr TEncodingID encBOMFlag = 100000;

std::string EncodingName(TEncodingID ID, bool Long);
std::string EncodingKey(TEncodingID ID);
std::string EncodingCharsetName(TEncodingID ID, bool UpperCase, bool WithHyphen);
// Any name, key or charset name (case, blanks, "-", "_" and brackets ignored); 65001 when
// the name is unknown.
TEncodingID EncodingFromName(std::string_view Name);
// The 15 identifiers a user may choose from, in list order.
void EncodingIDList(TIntArray& List);
bool IsUnicodeEncoding(TEncodingID ID, bool ExcludeUTF7);

// Detection from the bytes: byte-order marks, then UTF-32 (every unit's top byte zero, its
// code points those of texts), UTF-8 with characters beyond ASCII, UTF-16 (lone zero bytes
// of one parity, or code units that gather in the blocks of scripts where the bytes make
// no plausible 8-bit text; the surrogates pair up), then a pure ASCII test and a UTF-8
// shape test (ZelTextFiles_Judge.h tells the rules). MaxBytes 0 examines everything.
// A missing file gives 0.
TEncodingID DetectEncoding(const std::string& FileName, bool AddBOMFlag, int64_t MaxBytes);
TEncodingID DetectStreamEncoding(std::istream& Stream, bool AddBOMFlag, int64_t MaxBytes);
// The same on bytes in memory (Data is the whole content).
TEncodingID DetectBytesEncoding(std::string_view Data, bool AddBOMFlag, int64_t MaxBytes);
// Always true; Encoding without the BOM mark and HasBOM tell what DetectEncoding found.
bool DetectEncodingAndBOM(const std::string& FileName, TEncodingID& Encoding, bool& HasBOM);
// DetectEncoding over the whole file (MaxBytes 0) that gives up as soon as the bytes judged
// so far settle that the file, read in the encoding detection gives, holds a NUL: a zero
// byte (a NUL of the 8-bit forms and UTF-8), and for each UTF-16 and UTF-32 form a unit
// U+0000 or bytes that form cannot have. Binary is then set and the result is 0; a text
// reader that calls such a file binary need not read the rest of it.
TEncodingID DetectEncodingOrNul(const std::string& FileName, bool AddBOMFlag, bool& Binary);

// ===========================================================================================
// Reading and writing text files
// ===========================================================================================

// Raised by the readers (and DetectEncoding) when a file exists but cannot be opened or read;
// a missing file is no error, and neither is a path that names no regular file (a folder, a
// FIFO, a device), which reads as a missing file.
class ETextFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The replacement text that means "replace nothing" (the single byte 00).
inline constexpr std::string_view NoReplacement{"\0", 1};

// The whole file in UTF-8, its encoding detected over the whole file; "" for a missing file.
// A file detected as UTF-8 gives well-formed UTF-8 (RepairUTF8): detection takes bytes that
// are UTF-8 but for a few for UTF-8.
std::string ReadTextFile(const std::string& FileName);
// Detects over the first DetectLimit bytes (0: all), then ReadTextFileAs; UTF-8 made
// well-formed (RepairUTF8), as ReadTextFile does.
void ReadTextFileRange(const std::string& FileName, std::string& Text, int64_t Start,
                       int64_t ReadLimit, int64_t DetectLimit);
// Reads from Start up to ReadLimit (an offset from the beginning of the file; 0: its end)
// as Encoding, skipping that encoding's byte-order mark at Start.
void ReadTextFileAs(const std::string& FileName, TEncodingID Encoding, std::string& Text,
                    int64_t Start, int64_t ReadLimit);
// Writes Text in Encoding, replacing the file (or appending to it) as one safe step: the
// old file stays as it was when anything fails, and the result is false then.
// Replacement: NoReplacement, or the text that replaces each character the encoding
// cannot hold. A text is composed first where EncodingComposesText. Without a replacement
// the ASCII and code-page encodings write "?" for each character they cannot hold, a mark
// too; ReplacedCount, when given, receives how many characters were so replaced.
bool WriteTextFile(std::string_view Text, const std::string& FileName, TEncodingID Encoding,
                   bool WriteBOM, bool Append, std::string_view Replacement,
                   int64_t* ReplacedCount = nullptr);

class TAtomicFileWriter;

// WriteTextFile for a text that comes in pieces: each piece is converted and written as it
// comes, and Commit replaces (or appends to) the file as one safe step. A piece may end
// inside a character; its rest comes with the next piece. The file's bytes are the same
// as WriteTextFile of the whole text gives. Without a successful Commit the old file stays
// as it was.
class TTextFileWriter {
public:
  // Text is converted in pieces of about this many bytes.
  static constexpr size_t PieceSize = size_t{1} << 20;

  TTextFileWriter(const std::string& FileName, TEncodingID Encoding, bool WriteBOM, bool Append,
                  std::string_view Replacement);
  ~TTextFileWriter();
  TTextFileWriter(const TTextFileWriter&) = delete;
  TTextFileWriter& operator=(const TTextFileWriter&) = delete;

  // False when the file cannot be written or a write has failed.
  bool IsOk() const { return FOk; }
  bool Write(std::string_view Text);
  // Writing without a copy, when the file takes the text's bytes as they are (UTF-8, no
  // replacement): GetRoom gives room for Size bytes in the file writer's own block
  // (nullptr when the writer has failed), the caller fills it and hands over the first Used
  // bytes with PutRoom; nothing else may be written in between. Only when GivesRoom.
  bool GivesRoom() const { return FOk && FPassThrough; }
  char* GetRoom(size_t Size);
  bool PutRoom(size_t Used);
  // Writes what is left and replaces the file; false when anything failed.
  bool Commit();
  // How many characters the encoding could not hold and the conversion replaced with "?"
  // so far.
  int64_t ReplacedCount() const { return FReplacedCount; }

private:
  // Converts a piece (Final: the last), composing it first where the encoding asks for
  // that: the end of a piece from its last cut for composing waits for the next piece.
  bool Convert(std::string_view Piece, bool Final);
  bool ConvertComposed(std::string_view Piece);
  bool Fail();

  std::unique_ptr<TAtomicFileWriter> FWriter;
  TEncodingID FEncoding;
  std::string FReplacement;
  bool FWriteBOM;
  bool FReplace = false;
  bool FPassThrough = false;  // the bytes are the text's own
  bool FWhole = false;        // the encoding needs the whole text at once
  bool FCompose = false;      // the text is composed before it is converted
  bool FOk = false;
  std::string FPending;       // text not yet converted: since the last safe cut
  std::string FCarry;         // converted text not yet composed: since the last cut for that
  std::string FComposed;
  std::string FReplaced;
  std::string FBytes;
  int64_t FReplacedCount = 0;
};
bool IsBinaryFile(const std::string& FileName, int64_t ReadLimit, int64_t DetectLimit);
// The distinct characters of Text that Encoding cannot hold, in order of first occurrence;
// true when there is none. MaxCount >= 0 stops after that many (0 acts as 1).
bool FindUnencodableChars(TEncodingID Encoding, std::string_view Text, TStrArray& Chars,
                          int32_t MaxCount);

// The conversions the file routines use, on bytes in memory.
// Bytes in Encoding (byte-order mark already removed) to UTF-8.
std::string DecodeTextBytes(std::string_view Bytes, TEncodingID Encoding);
// True for the encodings that cannot hold every character (ASCII and the code pages): a
// text is composed (UTF8ComposeNFC) before it is put into them, so that a letter and its
// mark become the page's one character for both where it has one.
bool EncodingComposesText(TEncodingID Encoding);
// UTF-8 to the bytes of Encoding (with its byte-order mark when WriteBOM and it has one),
// composed first where EncodingComposesText.
std::string EncodeTextBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM);
// The same, adding to Replaced the characters the encoding could not hold.
std::string EncodeTextBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM,
                            int64_t& Replaced);

// ===========================================================================================
// Well-formed UTF-8
// ===========================================================================================

// True when Text is well-formed UTF-8: every byte from 80 on belongs to a whole sequence
// that is no over-long form, no encoded surrogate and nothing above U+10FFFF.
bool IsValidUTF8(std::string_view Text);
// Makes Text well-formed UTF-8: each maximal part of an ill-formed sequence (a byte that
// begins no sequence, or a lead byte with the continuation bytes up to where its sequence
// can no longer be completed, a sequence cut short by the end included) becomes U+FFFD, as
// Unicode recommends and Python's and the browsers' decoders do. Text that is well-formed
// already is left as it is, without a copy; a text with a few ill-formed parts is mended
// where it lies when its capacity holds what the repair adds (two bytes at most for each
// part: the readers leave that room), else written once into a fresh text. What
// detect-then-read routines hand on when they detect UTF-8.
void RepairUTF8(std::string& Text);

// RepairUTF8 for a text that comes in pieces of any size: the same text as RepairUTF8 of
// the whole. A sequence that a piece's end cuts waits (at most three bytes) for the next.
class TUTF8PieceRepairer {
public:
  // Appends the well-formed text of the next bytes to Text.
  void Repair(std::string_view Bytes, std::string& Text);
  // The text has ended: a sequence still waiting becomes U+FFFD.
  void Finish(std::string& Text);

private:
  std::string FHeld;
};

// ===========================================================================================
// UTF-7 and UTF-16 helpers
// ===========================================================================================

std::string UTF7Encode(std::u16string_view Text);
std::u16string UTF7Decode(std::string_view Bytes);
std::u16string CodePointToUTF16(uint32_t CodePoint);
// Swaps the two bytes of every unit.
void SwapUTF16ByteOrder(std::u16string& Text);
std::string Win1252ToUTF8(const TByteArr& Bytes);
// UTF-8 to UTF-16 (a byte that begins no valid sequence stands for its own value) and back
// (a lone surrogate becomes U+FFFD).
std::u16string UTF8ToUTF16(std::string_view Text);
std::string UTF16ToUTF8(std::u16string_view Text);

// ===========================================================================================
// Composition
// ===========================================================================================

// The text composed to Unicode normalization form C: a letter and the marks after it become
// the one character that holds them where there is one ("a" and U+0308 become U+00E4), marks
// take their canonical order, and a character with a canonical equivalent becomes that
// (U+212B becomes U+00C5). A byte that begins no valid sequence stays as it is and composes
// with nothing.
std::string UTF8ComposeNFC(std::string_view Text);
// True when composing leaves the text as it is, found without composing: it holds no
// character that composition joins to the one before it or changes.
bool UTF8NeedsNoComposing(std::string_view Text);
// Where a text can be cut so that both sides composed give the whole text composed: the
// first and the last position at which a character begins that composition never joins to
// the one before it (Text.size() and 0 when there is none).
size_t UTF8FirstComposeCut(std::string_view Text);
size_t UTF8LastComposeCut(std::string_view Text);

// ===========================================================================================
// Line-break identifiers and parameters
// ===========================================================================================

using TLineBreakID = uint32_t;

constexpr TLineBreakID lbCRLF = 1310;
constexpr TLineBreakID lbLF = 10;
constexpr TLineBreakID lbCR = 13;
constexpr TLineBreakID lbNL = 21;
constexpr TLineBreakID lbRNL = 6;
constexpr TLineBreakID lbLFEBCDIC = 37;
constexpr TLineBreakID lbEOL = 155;
constexpr TLineBreakID lbGS = 29;
constexpr TLineBreakID lbRS = 30;
constexpr TLineBreakID lbUS = 31;
constexpr TLineBreakID lbFF = 12;
constexpr TLineBreakID lbNEL = 85;
constexpr TLineBreakID lbLS = 2028;
constexpr TLineBreakID lbPS = 2029;
constexpr TLineBreakID lbVT = 11;
constexpr TLineBreakID lbTab = 9;
constexpr TLineBreakID lbNoChar = 7;
constexpr TLineBreakID lbAutoDetect = 1;
constexpr TLineBreakID lbKeep = 2;
constexpr TLineBreakID lbSystem = 3;
constexpr TLineBreakID lbBinary = 4;
constexpr TLineBreakID lbCustomStr = 110;
constexpr TLineBreakID lbCustomStrs = 111;
constexpr TLineBreakID lbCustomCP = 120;
constexpr TLineBreakID lbCustomCPs = 121;
constexpr TLineBreakID lbFixedLength = 130;

struct TLineBreakParamRec {
  uint32_t ParamID = 0;
  std::string Key;
  std::string Caption;
  bool HasValue = false;
};
using TLineBreakParamArray = std::vector<TLineBreakParamRec>;

void LineBreakIDList(bool All, TIntArray& List);
// The first of CR LF, LF, CR, the byte 15, FF, NEL, LS, PS, VT that occurs; 0 for none.
TLineBreakID DetectLineBreak(std::string_view Text);
std::string LineBreakIDToStr(TLineBreakID ID);
TLineBreakID LineBreakStrToID(std::string_view S, TLineBreakID Default);
std::string LineBreakOfText(std::string_view Text);
std::string LineBreakName(TLineBreakID ID, bool Long);
TLineBreakID LineBreakKeyToID(std::string_view Key);
int32_t ExplodeAtLineBreak(TStrArray& Arr, std::string_view Text);
// Hands the lines ExplodeAtLineBreak would give to Each, in order (views into Text).
template <class F>
void ExplodeAtLineBreakEach(std::string_view Text, F&& Each) {
  ExplodeEach(LineBreakOfText(Text), Text, Each);
}
int32_t CountLineBreaks(std::string_view Text, TLineBreakID ID);
void LineBreakParamList(bool Auto, bool Keep, bool System, bool Basic, bool Extended, bool Tab,
                        bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs,
                        bool FixedLength, bool NoChar, TLineBreakParamArray& List);
bool ParseLineBreakParamStr(std::string_view S, TLineBreakID& ID, std::string& CustomStr,
                            int32_t& CustomInt);
bool LineBreakParamToStr(TLineBreakID ID, std::string_view CustomStr, int32_t CustomInt,
                         std::string& S);

// Quote settings that the users of the line-break manager keep with it.
class TLBMQuoteObj {
public:
  bool Active = false;
  std::string QuoteChar = "\"";
  bool AutoDetect = false;
  std::string SepFieldsForGuess;
};

class TStoredMixedLineBreaksObj {
public:
  ~TStoredMixedLineBreaksObj() { Clear(); }
  TStrArray LineBreaks;
  int32_t Count() const { return static_cast<int32_t>(LineBreaks.size()); }
  void Clear() { LineBreaks.clear(); }
};

class TLineBreakParamObj {
public:
  TLineBreakParamObj(TLineBreakID LineBreakType, std::string CustomStr, int32_t CustomInt);
  ~TLineBreakParamObj() { CustomStrings.clear(); }

  TLineBreakID LineBreakType;
  const std::string& CustomStr() const { return FCustomStr; }
  int32_t CustomInt() const { return FCustomInt; }
  std::string GetParamStr() const;
  void SetParamStr(std::string_view S);
  bool AutoDetect() const { return LineBreakType == lbAutoDetect; }
  bool Keep() const { return LineBreakType == lbKeep; }

  // The alternatives of a 111 or 121 parameter (those of 121 as characters).
  TStrArray CustomStrings;
  // Whether every alternative is one byte long, and which bytes they are.
  bool SingleChars[256] = {};
  bool AllSingleChars = false;
  void UpdateSingleChars();

  TLineBreakID ResolveID(TLineBreakID DetectedID) const;
  std::string GetLineBreakStr(TLineBreakID DetectedID) const;

private:
  std::string FCustomStr;
  int32_t FCustomInt;
};

// A read and a write parameter for one load-and-save cycle of a table file.
class TLineBreakManagerObj {
public:
  TLineBreakManagerObj(TLineBreakID ReadType, TLineBreakID WriteType);
  ~TLineBreakManagerObj();

  TLineBreakParamObj& Read() { return *FRead; }
  TLineBreakParamObj& Write() { return *FWrite; }
  const TLineBreakParamObj& Read() const { return *FRead; }
  const TLineBreakParamObj& Write() const { return *FWrite; }
  TLineBreakID LineBreakOldFile = 0;
  bool FirstReadDone = false;
  bool LastResultExplode = false;
  bool LastResultImplode = false;
  TLBMQuoteObj& ExplodeWithQuotes() { return *FExplodeWithQuotes; }
  bool HasStoredMixedLineBreaks() const { return FHasStoredMixedLineBreaks; }
  TStoredMixedLineBreaksObj& StoredMixedLineBreaks() { return *FStoredMixedLineBreaks; }

  TLineBreakID CurrentLineBreakID() const;
  TLineBreakID WriteLineBreakID() const;
  std::string GetCurrentLineBreak(bool MarkRead);
  std::string GetWriteLineBreak() const;
  void GetExplodeLineBreaks(bool MarkRead, TStrArray& Arr);
  bool IsSingleLineBreak() const;
  bool HasMultipleLineBreaks() const;

private:
  const TLineBreakParamObj& WriteSource() const;
  std::unique_ptr<TLineBreakParamObj> FRead, FWrite;
  std::unique_ptr<TLBMQuoteObj> FExplodeWithQuotes;
  bool FHasStoredMixedLineBreaks = false;
  std::unique_ptr<TStoredMixedLineBreaksObj> FStoredMixedLineBreaks;
};

// ===========================================================================================
// CSV parameters
// ===========================================================================================

using TCSVParamID = uint32_t;

constexpr int32_t csvRoleSeparator = 0;
constexpr int32_t csvRoleQuote = 1;

constexpr TCSVParamID csvAutoDetect = 1;
constexpr TCSVParamID csvKeep = 2;
constexpr TCSVParamID csvSystem = 10;
constexpr TCSVParamID csvComma = 11;
constexpr TCSVParamID csvSemicolon = 12;
constexpr TCSVParamID csvPipe = 13;
constexpr TCSVParamID csvHyphen = 14;
constexpr TCSVParamID csvSpace = 15;
constexpr TCSVParamID csvTab = 16;
constexpr TCSVParamID csvNoChar = 17;
constexpr TCSVParamID csvSingleQuote = 20;
constexpr TCSVParamID csvDoubleQuote = 21;
constexpr TCSVParamID csvCustomStr = 30;
constexpr TCSVParamID csvCustomStrs = 31;
constexpr TCSVParamID csvCustomCP = 32;
constexpr TCSVParamID csvCustomCPs = 33;
constexpr TCSVParamID csvFixedLength = 40;

struct TCSVParamRec {
  uint32_t ParamID = 0;
  std::string Key;
  std::string Caption;
  std::string Value;
  bool HasValue = false;
};
using TCSVParamArray = std::vector<TCSVParamRec>;

// ";" when the decimal separator of the current number format is ",", otherwise ",".
std::string CSVSystemSeparator();
void CSVParamList(bool Auto, bool Keep, bool System, bool Separators, bool Quotes,
                  bool CustomStr, bool CustomStrs, bool CustomCP, bool CustomCPs,
                  bool FixedLength, bool NoChar, TCSVParamArray& List);
void CSVParamIDToChar(TCSVParamID ID, int32_t Role, std::string& S);
bool CSVCharToParamID(std::string_view S, TCSVParamID& ID, std::string& CustomStr);
bool ParseCSVParamStr(std::string_view S, TCSVParamID& ID, std::string& CustomStr,
                      int32_t& CustomInt);
bool CSVParamToStr(TCSVParamID ID, std::string_view CustomStr, int32_t CustomInt, std::string& S);

class TCSVParamObj {
public:
  TCSVParamObj(TCSVParamID ParamType, int32_t Role, std::string CustomStr, int32_t CustomInt);
  ~TCSVParamObj() { CustomStrings.clear(); }

  TCSVParamID ParamType() const { return FParamType; }
  int32_t CustomInt;
  const std::string& OldFileChar() const { return FOldFileChar; }
  std::string GetParamStr() const;
  void SetParamStr(std::string_view S);
  bool AutoDetect() const { return FParamType == csvAutoDetect; }
  bool Keep() const { return FParamType == csvKeep; }

  int32_t Role() const { return FRole; }
  const std::string& CustomStr() const { return FCustomStr; }
  TStrArray CustomStrings;

  std::string GetSeparator() const;
  void SetFromChar(std::string_view S);

private:
  friend class TCSVParamSetObj;
  TCSVParamID FParamType;
  int32_t FRole;
  std::string FCustomStr;
  std::string FOldFileChar;
};

class TCSVParamSetObj {
public:
  TCSVParamSetObj(TCSVParamID ReadType, TCSVParamID WriteType, int32_t Role);
  ~TCSVParamSetObj();

  const std::string& OldFileChar() const { return FOldFileChar; }
  void SetOldFileChar(std::string_view S);
  TCSVParamObj& Read() { return *FRead; }
  TCSVParamObj& Write() { return *FWrite; }
  const TCSVParamObj& Read() const { return *FRead; }
  const TCSVParamObj& Write() const { return *FWrite; }
  bool FirstReadDone = false;

  std::string GetCurrentSeparator(bool MarkRead);
  std::string GetWriteSeparator() const;
  void GetExplodeSeparators(bool MarkRead, TStrArray& Arr);
  TCSVParamID CurrentParamType() const;
  TCSVParamID WriteParamType() const;
  bool IsSingleSeparator() const;
  bool IsSingleWriteSeparator() const;
  bool HasMultipleSeparators() const;

private:
  const TCSVParamObj& WriteSource() const;
  std::string FOldFileChar;
  std::unique_ptr<TCSVParamObj> FRead, FWrite;
};

// Splits a table or a line at several alternative separators and records which one it met.
class TStoredMixedCSVSeparatorsObj {
public:
  ~TStoredMixedCSVSeparatorsObj() { Clear(); }
  const TStrArray& LineBreaks() const { return FLineBreaks; }
  const TStrArray2D& FieldSeparators() const { return FFieldSeparators; }
  bool HasSeparators() const { return !FLineBreaks.empty() || !FFieldSeparators.empty(); }
  void Clear();
  // Return the number of rows (fields, lines) of the result.
  int32_t ExplodeTable(TStrArray2D& Table, std::string_view Text, const TStrArray& LineBreaks,
                       const TStrArray& FieldSeps, std::string_view Quote);
  int32_t ExplodeLine(TStrArray& Row, std::string_view Text, const TStrArray& FieldSeps,
                      std::string_view Quote);
  int32_t ExplodeFixedLines(TStrArray2D& Table, std::string_view Text, int32_t LineLength,
                            const TStrArray& FieldSeps, std::string_view Quote);

private:
  TStrArray FLineBreaks;
  TStrArray2D FFieldSeparators;
};

// ===========================================================================================
// Guessing the format of a delimited text
// ===========================================================================================

bool LooksLikeQuotedFields(std::string_view Text, char Quote, std::string_view Separator);
// Guesses the asked parts; LineBreak, Separator and Quote carry the current values in and the
// guessed ones out. LineBreaks and FieldSeps are alternatives of a custom parameter. False
// only for an empty text.
bool GuessCSVFormat(std::string_view Text, bool GuessLineBreak, bool GuessSeparator,
                    bool GuessQuote, std::string& LineBreak, std::string& Separator,
                    std::string& Quote, const TStrArray& LineBreaks, const TStrArray& FieldSeps);

// ===========================================================================================
// Decoding a wide text in pieces
// ===========================================================================================

// Decodes a UTF-16 or UTF-32 text (encUTF16LE, encUTF16BE, encUTF32LE, encUTF32BE) that comes
// in pieces of any size, giving the UTF-8 that ReadTextFileAs gives for the whole file: the
// byte-order mark at its start left out, a surrogate without its pair U+FFFD (UTF-16), a
// value beyond Unicode "?" (UTF-32), an incomplete last code unit dropped. A piece may end
// inside a code unit or between the halves of a surrogate pair: those bytes wait for the next
// piece. What it holds between pieces is a few bytes. Any other encoding passes the bytes on
// unchanged.
class TWideTextPieceDecoder {
public:
  explicit TWideTextPieceDecoder(TEncodingID Encoding);
  // Appends the text of the next bytes to Text.
  void Decode(std::string_view Bytes, std::string& Text);
  // The text has ended: appends what the bytes held back give (a high surrogate at the very
  // end becomes U+FFFD; the bytes of an incomplete unit give nothing).
  void Finish(std::string& Text);

private:
  // Decodes the complete units at the start of Bytes (a high surrogate that ends them waits
  // unless Last); returns how many bytes it took.
  size_t DecodeUnits(std::string_view Bytes, bool Last, std::string& Text) const;
  TEncodingID FEncoding;
  size_t FUnit;          // bytes per code unit: 2, 4 (1: bytes passed on)
  bool FHeadDone;        // the byte-order mark was looked for
  std::string FHeld;     // bytes of the text not decoded yet
};
