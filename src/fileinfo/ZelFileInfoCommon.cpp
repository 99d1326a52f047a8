/*
 * Turns stream contents into bounded buffers, numbers and UTF-8 text for the file information
 * readers. The read helpers take what a stream delivers and either zero the remainder of the
 * caller's buffer or shrink the returned string, so a short read shows in a count or a length.
 * ReadFull and the window reader's direct path build on ReadZeroFilled. The rounding functions
 * test for NaN and the range limits before casting, and the text functions return new strings.
 * Apart from a code page looked up once, state lives only in the window reader and the memory
 * stream.
 */
#include "ZelFileInfoCommon.h"

#include <algorithm>
#include <cmath>

#include "CodePages.h"
#include "ZelBasic.h"
#include "ZelTextFiles.h"
#include "ZelZIPObjects.h"

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

std::string ExceptionClassName(const std::exception& e) {
  // The first matching cast decides, and a cast also matches derived classes, so an exception
  // derived from a listed class is reported under the listed name.
  if (dynamic_cast<const EFOpenError*>(&e) != nullptr) return "EFOpenError";
  if (dynamic_cast<const EReadError*>(&e) != nullptr) return "EReadError";
  if (dynamic_cast<const EOutOfMemory*>(&e) != nullptr || dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
    return "EOutOfMemory";
  if (dynamic_cast<const EZipError*>(&e) != nullptr) return "EZipError";
  return "Exception";
}

std::string ReaderErrorText(const std::exception& e) {
  // The text of std::bad_alloc::what() depends on the standard library, so a fixed message
  // replaces it.
  std::string message = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "Out of memory" : e.what();
  return "Error [" + ExceptionClassName(e) + "]: " + message;
}

// ---------------------------------------------------------------------------
// Bounded reads
// ---------------------------------------------------------------------------

int64_t ReadZeroFilled(TReadStream& stream, void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t got = stream.Read(buffer, count);
  // With count 10 and 4 bytes read, bytes 4 to 9 are zeroed, so no stale buffer contents pass for
  // file data.
  if (got < count) std::memset(static_cast<char*>(buffer) + got, 0, static_cast<size_t>(count - got));
  return got;
}

bool ReadFull(TReadStream& stream, void* buffer, int64_t count) {
  // A count of zero or less reads nothing and succeeds: without the max, a negative count would be
  // compared with the 0 returned and fail.
  return ReadZeroFilled(stream, buffer, count) == std::max<int64_t>(count, 0);
}

std::string ReadBytesBounded(TReadStream& stream, int64_t count) {
  const int64_t n = std::min(count, stream.Left());
  if (n <= 0) return std::string();
  std::string r(static_cast<size_t>(n), '\0');
  // The string is cut to what was actually read, so a short read leaves no padding zeros at its
  // end.
  r.resize(static_cast<size_t>(stream.Read(r.data(), n)));
  return r;
}

std::string ReadZeroTerminated(TReadStream& stream, bool& found) {
  found = false;
  std::string r;
  char buf[256];
  for (;;) {
    // Blocks of 256 bytes usually run past the zero byte, so the block's start is kept to compute
    // where to set the position back to. With start 100 and the zero at index 5, five bytes are
    // appended and the position becomes 106.
    const int64_t start = stream.Position();
    const int64_t got = stream.Read(buf, sizeof(buf));
    if (got <= 0) return r;
    const void* zero = std::memchr(buf, 0, static_cast<size_t>(got));
    if (zero != nullptr) {
      const int64_t n = static_cast<const char*>(zero) - buf;
      r.append(buf, static_cast<size_t>(n));
      stream.SetPosition(start + n + 1);
      found = true;
      return r;
    }
    r.append(buf, static_cast<size_t>(got));
  }
}

TWindowReader::TWindowReader(TReadStream& stream, int64_t windowSize)
    : FStream(stream), FWindowSize(std::max<int64_t>(windowSize, 64)) {}

int64_t TWindowReader::ReadAt(int64_t pos, void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Zeroing the whole request first lets every later return leave the missing bytes as zeros.
  std::memset(out, 0, static_cast<size_t>(count));
  const int64_t size = FStream.Size();
  if (pos < 0 || pos >= size) return 0;
  // A request larger than the window goes straight to the stream and leaves the window and FStart
  // as they were, so the buffered bytes stay usable.
  if (count > FWindowSize) {
    FStream.SetPosition(pos);
    return ReadZeroFilled(FStream, out, count);
  }
  const int64_t end = FStart + static_cast<int64_t>(FWindow.size());
  // FStart is -1 until the first fill. In a stream of 100000 bytes, a fill at 90000 holds 10000
  // bytes; a later request for 20 bytes at 99990 passes the window's end, but a refill could add
  // nothing, so the 10 buffered bytes are served.
  if (FStart < 0 || pos < FStart || pos + count > end) {
    // Refill unless the window already reaches the end of the stream past pos.
    if (!(FStart >= 0 && pos >= FStart && end >= size)) {
      FStart = pos;
      FWindow.resize(static_cast<size_t>(std::min(FWindowSize, size - pos)));
      FStream.SetPosition(pos);
      // The window shrinks to the bytes really read, because its size is what later calls take as
      // the extent of valid data.
      FWindow.resize(static_cast<size_t>(FStream.Read(FWindow.data(), static_cast<int64_t>(FWindow.size()))));
    }
  }
  const int64_t avail = std::min<int64_t>(count, FStart + static_cast<int64_t>(FWindow.size()) - pos);
  if (avail <= 0) return 0;
  std::memcpy(out, FWindow.data() + (pos - FStart), static_cast<size_t>(avail));
  return avail;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // The position may lie past the end after a Seek, which makes n negative and gives 0 bytes.
  const int64_t n = std::min(count, Size() - FPosition);
  if (n <= 0) return 0;
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Only growth resizes: with 4 bytes held, writing 3 at position 10 gives 13 bytes, while a write
  // inside the data keeps the size.
  if (FPosition + count > Size()) FData.resize(static_cast<size_t>(FPosition + count));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : Size();
  // Only the lower end is clamped; a position past the end is allowed, and the stream grows only
  // when something is written there.
  FPosition = std::max<int64_t>(0, base + offset);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  FPosition = std::min(FPosition, Size());
}

// ---------------------------------------------------------------------------
// Rounding and clamping
// ---------------------------------------------------------------------------

int64_t RoundHalfEven64(double value) {
  // NaN compares false with both limits below and would reach the integer cast, whose result is
  // then undefined.
  if (std::isnan(value)) return 0;
  // 2^63 is the first double above the range.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  // Independent of the floating-point rounding mode.
  const double t = std::trunc(value);
  // The fraction is judged apart from the whole part, since adding 0.5 first could itself round.
  // For -3.5, t is -3 and the remainder is -1, hence the test against 0 and not 1, and the result
  // is -4.
  const double frac = std::fabs(value - t);
  double r = t;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(t, 2.0) != 0)) r = t + (value > 0 ? 1 : -1);
  return static_cast<int64_t>(r);
}

int32_t RoundHalfEven32(double value) { return ClampToInt32(RoundHalfEven64(value)); }

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because converting a double outside the target's range
  // is undefined.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t ClampToInt32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

int64_t ClampToInt64(uint64_t value) {
  return value > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

std::string Latin1ToUTF8(std::string_view bytes) {
  // A lower bound only: bytes from 0x80 up take two bytes in UTF-8.
  std::string r;
  r.reserve(bytes.size());
  for (char c : bytes) UTF8AppendChar(r, static_cast<uint8_t>(c));
  return r;
}

std::string UTF8OrLatin1(std::string_view bytes) {
  return IsValidUTF8(bytes) ? std::string(bytes) : Latin1ToUTF8(bytes);
}

size_t TextBOMLength(TEncodingID Encoding, std::string_view head) {
  // substr stops at the end of a shorter head, so a head too short for the mark simply does not
  // match.
  auto starts = [&](std::string_view m) { return head.substr(0, m.size()) == m; };
  switch (Encoding) {
    case encUTF16LE: return starts("\xFF\xFE") ? 2 : 0;
    case encUTF16BE: return starts("\xFE\xFF") ? 2 : 0;
    // The length is given explicitly because a plain literal would end at its first zero byte. The
    // UTF-16LE mark is also the beginning of this one, so the caller's Encoding decides and not
    // the bytes alone.
    case encUTF32LE: return starts(std::string_view("\xFF\xFE\0\0", 4)) ? 4 : 0;
    case encUTF32BE: return starts(std::string_view("\0\0\xFE\xFF", 4)) ? 4 : 0;
    case encUTF7: case encUTF7ANSI: return starts("+/v8-") ? 5 : 0;
    case encUTF8: case encUTF8BOM: return starts("\xEF\xBB\xBF") ? 3 : 0;
    default: return 0;
  }
}

size_t TextDecodableLength(TEncodingID Encoding, std::string_view bytes, bool last, bool& whole) {
  whole = false;
  // With no block to follow, an incomplete tail is handed over too, and whole stays false even for
  // the encodings decoded in one piece.
  if (last) return bytes.size();
  switch (Encoding) {
    case encUTF16LE:
    case encUTF16BE: {
      size_t n = bytes.size() & ~size_t{1};
      if (n >= 2) {
        // The high byte of the last unit is its second byte in little endian and its first in big
        // endian. Of 7 bytes, n is 6 and the byte looked at is index 5 or 4; if it marks a high
        // surrogate, 4 bytes are returned.
        const auto hi = static_cast<uint8_t>(bytes[n - (Encoding == encUTF16LE ? 1 : 2)]);
        if (hi >= 0xD8 && hi <= 0xDB) n -= 2;  // a high surrogate waits for its partner
      }
      return n;
    }
    case encUTF32LE:
    case encUTF32BE:
      return bytes.size() & ~size_t{3};
    case encUTF7:
    case encUTF7ANSI:
    case encCP936:
      whole = true;  // stateful or multi-byte: decoded in one piece
      return 0;
    default:
      return bytes.size();  // one byte, one character; UTF-8 is cut by the reader
  }
}

std::string AnsiToUTF8(std::string_view bytes) {
  static const TSingleByteCodePage* const page = FindSingleByteCodePage(1252);
  std::string r;
  r.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      r += c;
      continue;
    }
    int len = 0;
    const char* u = page->Utf8Of(b, len);
    r.append(u, static_cast<size_t>(len));
  }
  return r;
}

namespace {

std::string UTF16BytesToUTF8(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 2 * i;
    units[i] = static_cast<char16_t>(bigEndian ? GetBE16(p) : GetLE16(p));
  }
  return UTF16ToUTF8(units);
}

// The cast matters where char is signed: bytes from 0x80 up would be negative, count as blanks,
// and UTF-8 characters would be trimmed away.
bool IsControlOrBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

}  // namespace

std::string UTF16LEToUTF8(std::string_view bytes) { return UTF16BytesToUTF8(bytes, false); }
std::string UTF16BEToUTF8(std::string_view bytes) { return UTF16BytesToUTF8(bytes, true); }

std::string TrimControls(std::string_view s) {
  // The second loop stops at a, so a text of nothing but blanks gives an empty string.
  size_t a = 0, b = s.size();
  while (a < b && IsControlOrBlank(s[a])) ++a;
  while (b > a && IsControlOrBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string TrimRightControls(std::string_view s) {
  size_t b = s.size();
  while (b > 0 && IsControlOrBlank(s[b - 1])) --b;
  return std::string(s.substr(0, b));
}

std::string UpperCaseASCII(std::string_view s) {
  std::string r(s);
  // A plain range test keeps the result independent of the locale and leaves UTF-8 sequences
  // intact.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}
