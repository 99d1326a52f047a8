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

// Detection from the bytes: byte-order marks, then the pattern of zero bytes, then a pure
// ASCII test and a UTF-8 shape test. MaxBytes 0 examines everything. A missing file gives 0.
TEncodingID DetectEncoding(const std::string& FileName, bool AddBOMFlag, int64_t MaxBytes);
TEncodingID DetectStreamEncoding(std::istream& Stream, bool AddBOMFlag, int64_t MaxBytes);
// The same on bytes in memory (Data is the whole content).
TEncodingID DetectBytesEncoding(std::string_view Data, bool AddBOMFlag, int64_t MaxBytes);
// Always true; Encoding without the BOM mark and HasBOM tell what DetectEncoding found.
bool DetectEncodingAndBOM(const std::string& FileName, TEncodingID& Encoding, bool& HasBOM);

// ===========================================================================================
// Reading and writing text files
// ===========================================================================================

// Raised by the readers when a file exists but cannot be read (a missing file is no error).
class ETextFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The replacement text that means "replace nothing" (the single byte 00).
inline constexpr std::string_view NoReplacement{"\0", 1};

// The whole file in UTF-8, its encoding detected over the whole file; "" for a missing file.
std::string ReadTextFile(const std::string& FileName);
// Detects over the first DetectLimit bytes (0: all), then ReadTextFileAs.
void ReadTextFileRange(const std::string& FileName, std::string& Text, int64_t Start,
                       int64_t ReadLimit, int64_t DetectLimit);
// Reads from Start up to ReadLimit (an offset from the beginning of the file; 0: its end)
// as Encoding, skipping that encoding's byte-order mark at Start.
void ReadTextFileAs(const std::string& FileName, TEncodingID Encoding, std::string& Text,
                    int64_t Start, int64_t ReadLimit);
// Writes Text in Encoding, replacing the file (or appending to it) as one safe step: the
// old file stays as it was when anything fails, and the result is false then.
// Replacement: NoReplacement, or the text that replaces each character the encoding
// cannot hold.
bool WriteTextFile(std::string_view Text, const std::string& FileName, TEncodingID Encoding,
                   bool WriteBOM, bool Append, std::string_view Replacement);
bool IsBinaryFile(const std::string& FileName, int64_t ReadLimit, int64_t DetectLimit);
// The distinct characters of Text that Encoding cannot hold, in order of first occurrence;
// true when there is none. MaxCount >= 0 stops after that many (0 acts as 1).
bool FindUnencodableChars(TEncodingID Encoding, std::string_view Text, TStrArray& Chars,
                          int32_t MaxCount);

// The conversions the file routines use, on bytes in memory.
// Bytes in Encoding (byte-order mark already removed) to UTF-8.
std::string DecodeTextBytes(std::string_view Bytes, TEncodingID Encoding);
// UTF-8 to the bytes of Encoding (with its byte-order mark when WriteBOM and it has one).
std::string EncodeTextBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM);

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
