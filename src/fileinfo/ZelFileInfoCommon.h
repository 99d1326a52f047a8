// Ground shared by every file information reader (audio tags, stream headers,
// documents). Each reader of this folder builds on these pieces instead of its
// own copies, so that all of them bound their reads, round and convert texts in
// the same way.
//
// Files and streams
//   Readers take the read-only streams of ZelStreams.h (TReadStream with 64-bit
//   positions; TFileReadStream opens regular files read-only and nothing else,
//   through the opener that tests swap with SetFileOpenFunc; TMemoryReadStream
//   for bytes in memory). "The file exists" means IsRegularFileName: a folder,
//   FIFO, socket or device counts as missing. A file that exists but cannot be
//   opened raises EFOpenError from the TFileReadStream constructor; a failing
//   read raises EReadError. Readers whose description says they report such a
//   file through their result catch these two; the information objects catch
//   every std::exception and store ReaderErrorText.
//
// Bounded reads
//   No read ever waits for or allocates more than the stream still holds:
//   ReadZeroFilled gives zeros for missing bytes (the readers that say "into a
//   zero-filled buffer"), ReadFull tells whether all bytes were there,
//   ReadBytesBounded allocates only what is left, and TWindowReader serves many
//   small reads at absolute positions from one buffered window.
//
// Numbers
//   Multi-byte integers of files are read with the GetLE / GetBE helpers from
//   byte buffers (no alignment needed). Derived values are rounded half to even
//   (RoundHalfEven32/64); every conversion of a double or a 64-bit value to 32
//   bits clamps to the target's range instead of overflowing (NaN gives 0).
//
// Texts
//   Texts inside the program are UTF-8. The 8-bit conversions the readers name:
//   ISO-8859-1 (Latin1ToUTF8), Windows-1252 for "the system's ANSI code page"
//   (AnsiToUTF8; undefined bytes stand for the C1 control of the same value),
//   UTF-16 in either byte order (UTF16LEToUTF8, UTF16BEToUTF8), and the check
//   whether bytes are well-formed UTF-8 (IsValidUTF8), which is also "the
//   process's default 8-bit code page" of the Parts that name one.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ZelStreams.h"
#include "ZelTextFiles.h"

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Memory ran out while reading a file (a std::bad_alloc is reported under this name).
class EOutOfMemory : public std::runtime_error {
 public:
  EOutOfMemory() : std::runtime_error("Out of memory") {}
  using std::runtime_error::runtime_error;
};

// The class name the information objects report for an error: "EFOpenError",
// "EReadError", "EOutOfMemory" (also for std::bad_alloc), "EZipError" (a package
// that is no readable archive), otherwise "Exception".
std::string ExceptionClassName(const std::exception& e);
// "Error [" + ExceptionClassName + "]: " + the message.
std::string ReaderErrorText(const std::exception& e);
// Runs body; an error of the readers' family (EFOpenError, EReadError,
// EOutOfMemory, std::bad_alloc) is caught and its ReaderErrorText put into
// error. True when body returned without one. Other exceptions pass.
template <class TBody>
bool CatchReaderErrors(std::string& error, TBody&& body) {
  try {
    body();
    return true;
  } catch (const EFOpenError& e) {
    error = ReaderErrorText(e);
  } catch (const EReadError& e) {
    error = ReaderErrorText(e);
  } catch (const EOutOfMemory& e) {
    error = ReaderErrorText(e);
  } catch (const std::bad_alloc& e) {
    error = ReaderErrorText(e);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Bounded reads
// ---------------------------------------------------------------------------

// Reads up to count bytes at the stream's position into buffer and fills the
// rest of the count bytes with zeros. Returns the number of bytes read.
int64_t ReadZeroFilled(TReadStream& stream, void* buffer, int64_t count);
// Reads count bytes; true when all of them were there (a short read leaves the
// position after the bytes read and the rest of the buffer zeroed).
bool ReadFull(TReadStream& stream, void* buffer, int64_t count);
// Up to count bytes from the position; never allocates more than the stream holds
// from there.
std::string ReadBytesBounded(TReadStream& stream, int64_t count);
// Bytes up to the next zero byte (which is read but not returned). found tells
// whether the zero byte was there before the end of the stream.
std::string ReadZeroTerminated(TReadStream& stream, bool& found);

// Work in proportion to the file
//   Metadata that a file holds in a markup part (XMP, a package's XML parts) is
//   read into a tree of about 220 bytes a node, and the part may be deflated:
//   the tree holds at most MetadataNodeBudget(file size) nodes, a
//   fixed number plus one for every 64 bytes of the file, so that its memory
//   stays within a few times the file's size beyond a small allowance.
constexpr int64_t MetadataNodesBase = 4096, FileBytesPerMetadataNode = 64;
inline int64_t MetadataNodeBudget(int64_t fileSize) {
  return MetadataNodesBase + (fileSize > 0 ? fileSize : 0) / FileBytesPerMetadataNode;
}

// Many small reads at absolute positions of one stream through a buffered window
// (64 KiB). The stream's position is not kept; callers that need it save it.
class TWindowReader {
 public:
  explicit TWindowReader(TReadStream& stream, int64_t windowSize = 65536);
  // Copies up to count bytes at pos; the rest of count is zero-filled. Returns
  // the number of bytes that were in the stream. count larger than the window is
  // read directly.
  int64_t ReadAt(int64_t pos, void* buffer, int64_t count);
  int64_t Size() const { return FStream.Size(); }

 private:
  TReadStream& FStream;
  std::string FWindow;
  int64_t FWindowSize;
  int64_t FStart = -1;
};

// A stream that can also be written: the write path of the buffered stream and
// the in-memory collections of the readers (Ogg page data).
class TReadWriteStream : public TReadStream {
 public:
  // Writes count bytes at the position and moves past them; returns count.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual void SetSize(int64_t size) = 0;
};

// A growable stream in memory. Writing past the end fills the gap with zeros.
class TMemoryStream : public TReadWriteStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  const std::string& Bytes() const { return FData; }

 private:
  std::string FData;
  int64_t FPosition = 0;
};

// ---------------------------------------------------------------------------
// Integers from bytes
// ---------------------------------------------------------------------------

inline uint16_t GetLE16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetLE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint64_t GetLE64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint64_t(GetLE32(b)) | (uint64_t(GetLE32(b + 4)) << 32);
}
inline uint16_t GetBE16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t GetBE24(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[2]);
}
inline uint32_t GetBE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint64_t GetBE64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint64_t(GetBE32(b)) << 32) | uint64_t(GetBE32(b + 4));
}
// True when the bytes at p begin with the text tag (no terminating zero compared).
inline bool HasBytes(const void* p, std::string_view tag) {
  return std::memcmp(p, tag.data(), tag.size()) == 0;
}

// ---------------------------------------------------------------------------
// Rounding and clamping
// ---------------------------------------------------------------------------

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), clamped to
// the target range; NaN gives 0.
int64_t RoundHalfEven64(double value);
int32_t RoundHalfEven32(double value);
// Truncation toward zero, clamped; NaN gives 0.
int32_t TruncToInt32(double value);
// 64-bit integers to 32 bits, clamped.
int32_t ClampToInt32(int64_t value);
inline int32_t ClampToInt32(uint64_t value) {
  return value > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}
inline int32_t ClampToInt32(uint32_t value) { return ClampToInt32(uint64_t(value)); }
int64_t ClampToInt64(uint64_t value);

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

// Whether bytes are well-formed UTF-8: IsValidUTF8 of the text-file unit.
// ISO-8859-1 bytes to UTF-8 (every byte is the code point of its value).
std::string Latin1ToUTF8(std::string_view bytes);
// 8-bit texts of formats that name no encoding (ID3v1, RIFF INFO): the bytes
// as they are when they are well-formed UTF-8, otherwise ISO-8859-1.
std::string UTF8OrLatin1(std::string_view bytes);
// Reading a text file in blocks: the length of the byte-order mark of Encoding
// at the start of Head (0 when it is not there), the mark that ReadTextFileAs
// skips; and how many of the Bytes read so far of a text in Encoding can be
// decoded on their own (DecodeTextBytes), the rest waiting for the next block
// (Last: no block follows). Whole is set, and 0 returned, for the encodings
// that are decoded only as a whole (UTF-7, code page 936). UTF-8 comes back
// whole: its readers handle a character cut at the end of a block.
size_t TextBOMLength(TEncodingID Encoding, std::string_view Head);
size_t TextDecodableLength(TEncodingID Encoding, std::string_view Bytes, bool Last, bool& Whole);
// Windows-1252 bytes to UTF-8; bytes the page leaves undefined (81, 8D, 8F, 90,
// 9D) become the C1 control of the same value. Zero bytes are kept.
std::string AnsiToUTF8(std::string_view bytes);
// UTF-16 bytes to UTF-8; a trailing odd byte is dropped and a lone surrogate
// becomes U+FFFD. A byte-order mark is converted like any other character.
std::string UTF16LEToUTF8(std::string_view bytes);
std::string UTF16BEToUTF8(std::string_view bytes);

// Without the bytes up to code 32 (blanks, control characters, zero bytes) at
// both ends / at the end only.
std::string TrimControls(std::string_view s);
std::string TrimRightControls(std::string_view s);
// ASCII letters upper-cased, every other byte unchanged.
std::string UpperCaseASCII(std::string_view s);
