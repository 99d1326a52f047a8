// Encoding identifiers and detection, text file reading and writing, UTF-7 and UTF-16.
#include "ZelTextFiles.h"

#include "CodePages.h"
#include "PlatformFiles.h"
#include "ZelStreams.h"
#include "ZelTextFiles_Judge.h"
#include "ZelTextFiles_Utf8.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace zeltextfiles_utf8;
using zeltextfiles_judge::TByteJudge;

// ------------------------------------------------------------------------------------------
// The encoding table

struct TEncodingRec {
  TEncodingID ID;
  const char* Key;
  const char* ShortName;
  const char* LongName;
  const char* Charset;
};

const TEncodingRec EncodingTable[] = {
    {0, "ascii", "ASCII", "ASCII (7 BIT)", "US-ASCII"},
    {1, "win-ansi", "WINDOWS ANSI", "WINDOWS-ANSI", "WIN-ANSI"},
    {2, "auto", "AUTO", "Auto Detect", "AUTO"},
    {3, "keep", "KEEP", "Keep", "KEEP"},
    {5, "binary", "BINARY", "BINARY", "BINARY"},
    {100, "utf1", "UTF-1", "UTF-1", "UTF-1"},
    {101, "scsu", "SCSU", "SCSU", "SCSU"},
    {102, "bocu1", "BOCU-1", "BOCU-1", "BOCU-1"},
    {103, "utf-ebcdic", "UTF-EBCDIC", "UTF-EBCDIC", "UTF-EBCDIC"},
    {437, "cp437", "CP437", "CP437", "CP437"},
    {1200, "utf16le", "UTF-16 LE", "UTF-16 Little Endian", "UTF-16LE"},
    {1201, "utf16be", "UTF-16 BE", "UTF-16 Big Endian", "UTF-16BE"},
    {1250, "win1250", "WINDOWS-1250", "WINDOWS-1250 (Central European)", "WIN-1250"},
    {1251, "win1251", "WINDOWS-1251", "WINDOWS-1251 (Cyrillic)", "WIN-1251"},
    {1252, "win1252", "WINDOWS-1252", "WINDOWS-1252 (Western European)", "WIN-1252"},
    {1253, "win1253", "WINDOWS-1253", "WINDOWS-1253 (Greek)", "WIN-1253"},
    {12000, "utf32le", "UTF-32 LE", "UTF-32 Little Endian", "UTF-32LE"},
    {12001, "utf32be", "UTF-32 BE", "UTF-32 Big Endian", "UTF-32BE"},
    {54936, "gb18030", "GB-18030", "GB-18030", "GB-18030"},
    {64999, "utf7", "UTF-7 ANSI", "UTF-7 ANSI", "UTF-7"},
    {65000, "utf7", "UTF-7", "UTF-7", "UTF-7"},
    {65001, "utf8", "UTF-8", "UTF-8", "UTF-8"},
    {65002, "utf8", "UTF-8 BOM", "UTF-8 BOM", "UTF-8"},
    {88591, "latin1", "LATIN-1", "LATIN-1 (ISO 8859-1)", "ISO-8859-1"},
    {88592, "latin2", "LATIN-2", "LATIN-2 (ISO 8859-2)", "ISO-8859-2"},
};

const TEncodingRec* FindEncoding(TEncodingID ID) {
  for (const auto& r : EncodingTable)
    if (r.ID == ID) return &r;
  return nullptr;
}

struct TSpelling {
  const char* Name;
  TEncodingID ID;
};

const TSpelling EncodingSpellings[] = {
    {"WINDOWSCODEPAGEANSI", 1}, {"WINDOWSCODEPAGE", 1}, {"WINDOWSANSI", 1},
    {"WINCODEPAGEANSI", 1}, {"WINCODEPAGE", 1}, {"WINANSI", 1},
    {"WINDOWS1250CENTRALEUROPEAN", 1250}, {"WINDOWS1250", 1250}, {"WIN1250", 1250},
    {"WINDOWS1251CYRILLIC", 1251}, {"WINDOWS1251", 1251}, {"WIN1251", 1251},
    {"WINDOWS1252WESTERNEUROPEAN", 1252}, {"WINDOWS1252", 1252}, {"WIN1252", 1252},
    {"WINDOWS1253GREEK", 1253}, {"WINDOWS1253", 1253}, {"WIN1253", 1253},
    {"UTFEBCDIC", 103},
    {"UTF8BOM", 65002},
    {"UTF8", 65001},
    {"UTF7ANSI", 64999},
    {"UTF7", 65000},
    {"UTF32LITTLEENDIAN", 12000}, {"UTF32LE", 12000},
    {"UTF32BIGENDIAN", 12001}, {"UTF32BE", 12001},
    {"UTF16LITTLEENDIAN", 1200}, {"UTF16LE", 1200},
    {"UTF16BIGENDIAN", 1201}, {"UTF16BE", 1201},
    {"UTF1", 100},
    {"USASCII", 0}, {"ASCII7BIT", 0}, {"ASCII", 0},
    {"SCSU", 101},
    {"LATIN2ISO88592", 88592}, {"LATIN2", 88592}, {"ISO88592", 88592},
    {"LATIN1ISO88591", 88591}, {"LATIN1", 88591}, {"ISO88591", 88591},
    {"KEEP", 3},
    {"GB18030", 54936},
    {"CP437", 437},
    {"BOCU1", 102},
    {"BINARY", 5},
    {"AUTODETECT", 2}, {"AUTO", 2},
};

// Writes the UTF-8 form of cp at q; returns the number of bytes.
inline size_t PutUtf8(char* q, uint32_t cp) {
  if (cp < 0x80) {
    q[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    q[0] = static_cast<char>(0xC0 | (cp >> 6));
    q[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    q[0] = static_cast<char>(0xE0 | (cp >> 12));
    q[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    q[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  q[0] = static_cast<char>(0xF0 | (cp >> 18));
  q[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  q[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  q[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The character at i, which does not begin with an ASCII byte, as DecodeUtf8 reads it (the
// common two-byte form taken at once); i moves past it.
inline uint32_t NextNonAscii(const unsigned char* p, size_t n, size_t& i) {
  const unsigned c = p[i];
  if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
    const uint32_t cp = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
    i += 2;
    return cp;
  }
  size_t len;
  const uint32_t cp = DecodeUtf8(p, n, i, len);
  i += len;
  return cp;
}

#if defined(__SSE2__)
// The encoders' walk over UTF-8 sixteen bytes at a time, while sixteen are left: Store puts
// all sixteen (as units of Width bytes) at the output position w, the output keeps those
// up to the first byte that is not ASCII, and Other converts the character at i (moving i
// and w past it), from there up to the next ASCII byte.
template <size_t Width, class TStore, class TOther>
inline void AsciiBlocks(const unsigned char* p, size_t n, size_t& i, size_t& w, TStore&& Store,
                        TOther&& Other) {
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    Store(v);
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (m == 0) {
      i += 16;
      w += 16 * Width;
      continue;
    }
    const unsigned k = static_cast<unsigned>(std::countr_zero(m));
    i += k;
    w += k * Width;
    do Other();
    while (i < n && p[i] >= 0x80);
  }
}
#endif

// ------------------------------------------------------------------------------------------
// Detection

TEncodingID BOMEncoding(const unsigned char h[5], uint64_t Size) {
  if (h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) return encUTF8;
  if (h[0] == 0x2B && h[1] == 0x2F && h[2] == 0x76 &&
      (h[3] == 0x38 || h[3] == 0x39 || h[3] == 0x2B || h[3] == 0x2F))
    return encUTF7;
  if (h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0 && Size >= 4) return encUTF32LE;
  if (h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF) return encUTF32BE;
  if (h[0] == 0xFF && h[1] == 0xFE) return encUTF16LE;
  if (h[0] == 0xFE && h[1] == 0xFF) return encUTF16BE;
  if (h[0] == 0xF7 && h[1] == 0x64 && h[2] == 0x4C) return encUTF1;
  if (h[0] == 0x0E && h[1] == 0xFE && h[2] == 0xFF) return encSCSU;
  if (h[0] == 0xFB && h[1] == 0xEE && h[2] == 0x28) return encBOCU1;
  if (h[0] == 0xDD && h[1] == 0x73 && h[2] == 0x66 && h[3] == 0x73) return encUTFEBCDIC;
  if (h[0] == 0x84 && h[1] == 0x31 && h[2] == 0x95 && h[3] == 0x33) return encGB18030;
  return 0xFFFFFFFFu;
}

// Judges the first N bytes of p. Avail (at least N) bytes are readable: a UTF-8 sequence
// that the limit N cuts is judged by the bytes that follow it there.
TEncodingID JudgeBytes(const unsigned char* p, size_t N, size_t Avail) {
  TByteJudge judge;
  judge.Expect(N);
  judge.Add(p, N);
  return judge.Result(p + N, Avail - N);
}

// How many bytes detection judges: all, or MaxBytes when that is positive and smaller.
uint64_t DetectionExtent(uint64_t Size, int64_t MaxBytes) {
  return MaxBytes > 0 && static_cast<uint64_t>(MaxBytes) < Size ? static_cast<uint64_t>(MaxBytes) : Size;
}

TEncodingID DetectInMemory(const unsigned char* p, size_t Avail, uint64_t Size, bool AddBOMFlag,
                           int64_t MaxBytes) {
  if (Size <= 1) return encASCII;
  unsigned char h[5] = {0, 0, 0, 0, 0};
  std::memcpy(h, p, std::min<size_t>(5, Avail));
  TEncodingID bom = BOMEncoding(h, Size);
  if (bom != 0xFFFFFFFFu) return AddBOMFlag ? bom + encBOMFlag : bom;
  return JudgeBytes(p, static_cast<size_t>(DetectionExtent(Avail, MaxBytes)), Avail);
}

// ------------------------------------------------------------------------------------------
// Files

std::string SysError(const std::string& What, const std::string& FileName, int Err) {
  return What + " \"" + FileName + "\": " + std::strerror(Err);
}

// An open regular file for reading. Open gives false for a missing file (or one that is
// no regular file: a folder, a FIFO, a device) and raises for one that exists but
// cannot be opened.
class TReadFile {
public:
  ~TReadFile() {
    if (FFd >= 0) ::close(FFd);
  }
  bool Open(const std::string& FileName) {
    FName = FileName;
    struct stat st;
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || FileName.empty())
        return false;
      throw ETextFileError(SysError("Cannot open", FileName, errno));
    }
    if (!S_ISREG(st.st_mode)) return false;
    // A file swapped for something else since the test fails here instead of blocking.
    std::string reason;
    FFd = OpenRegularFileForReading(FileName, &reason);
    if (FFd < 0) throw ETextFileError(reason);
    if (::fstat(FFd, &st) != 0) throw ETextFileError(SysError("Cannot read", FileName, errno));
    FSize = static_cast<uint64_t>(st.st_size);
    return true;
  }
  uint64_t Size() const { return FSize; }
  // Room in Out for Count bytes more.
  void Reserve(std::string& Out, uint64_t Count) {
    try {
      if (Count > Out.max_size() - Out.size()) throw std::length_error("too large");
      ReserveLargeString(Out, static_cast<size_t>(Count));
    } catch (const std::exception&) {
      throw ETextFileError("\"" + FName + "\" is too large to be read");
    }
  }
  // Reads up to Count bytes at Pos into Out (appending); fewer at the end of the file.
  void ReadAt(uint64_t Pos, uint64_t Count, std::string& Out) {
    if (Count == 0) return;
    size_t old = Out.size();
    Reserve(Out, Count);
    try {
      Out.resize(old + static_cast<size_t>(Count));
    } catch (const std::exception&) {
      throw ETextFileError("\"" + FName + "\" is too large to be read");
    }
    size_t got = 0;
    try {
      got = ReadInto(Pos, static_cast<size_t>(Count), Out.data() + old);
    } catch (...) {
      Out.resize(old);
      throw;
    }
    Out.resize(old + got);
  }
  // Reads up to Count bytes at Pos into Buf; gives the number read (fewer at the end of
  // the file).
  size_t ReadInto(uint64_t Pos, size_t Count, char* Buf) {
    size_t got = 0;
    while (got < Count) {
      // In pieces, each after a look at the thread's stop flag (TReadStopScope).
      CheckReadStop(FName);
      ssize_t r = ::pread(FFd, Buf + got, std::min(Count - got, ReadStopPiece), static_cast<off_t>(Pos + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw ETextFileError(SysError("Cannot read", FName, errno));
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    return got;
  }

private:
  std::string FName;
  int FFd = -1;
  uint64_t FSize = 0;
};

// ------------------------------------------------------------------------------------------
// Decoding to UTF-8

std::string DecodeUTF16(const unsigned char* p, size_t n, bool BigEndian) {
  size_t units = n / 2;
  const int hiOff = BigEndian ? 0 : 1, loOff = BigEndian ? 1 : 0;
  // The size first, so that no more memory is touched than the result needs (exact but for
  // surrogate pairs, which count 6 bytes for the 4 they give).
  size_t size = 0;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = (static_cast<uint32_t>(p[2 * i + hiOff]) << 8) | p[2 * i + loOff];
    size += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
  }
  std::string out;
  ReserveLargeString(out, size);
  out.resize(size);
  char* q = out.data();
  size_t w = 0;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = (static_cast<uint32_t>(p[2 * i + hiOff]) << 8) | p[2 * i + loOff];
    if (u < 0x80) {
      q[w++] = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t u2 = (static_cast<uint32_t>(p[2 * i + 2 + hiOff]) << 8) | p[2 * i + 2 + loOff];
      if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
        w += PutUtf8(q + w, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    w += PutUtf8(q + w, u);
  }
  out.resize(w);
  return out;
}

std::string DecodeUTF32(const unsigned char* p, size_t n, bool BigEndian) {
  size_t units = n / 4;
  std::string out;
  ReserveLargeString(out, units * 4);
  out.resize(units * 4);
  char* q = out.data();
  size_t w = 0;
  for (size_t i = 0; i < units; ++i) {
    const unsigned char* b = p + 4 * i;
    uint32_t cp = BigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                            : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = '?';
    w += PutUtf8(q + w, cp);
  }
  out.resize(w);
  return out;
}

std::string DecodeSingleByte(const unsigned char* p, size_t n, const TSingleByteCodePage& cp) {
  size_t size = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      ++size;
    } else {
      int len;
      cp.Utf8Of(p[i], len);
      size += static_cast<size_t>(len);
    }
  }
  std::string out;
  ReserveLargeString(out, size);
  out.resize(size);
  char* q = out.data();
  size_t w = 0, i = 0;
  while (i < n) {
    size_t run = AsciiRun(p, n, i);
    if (run) {
      std::memcpy(q + w, p + i, run);
      w += run;
      i += run;
      if (i >= n) break;
    }
    int len;
    const char* u = cp.Utf8Of(p[i], len);
    std::memcpy(q + w, u, static_cast<size_t>(len));
    w += static_cast<size_t>(len);
    ++i;
  }
  out.resize(w);
  return out;
}

// ------------------------------------------------------------------------------------------
// Encoding from UTF-8

// The bytes of Text in the code page at q (room for Text.size() bytes); returns their count.
// A character the page cannot hold (a mark too) becomes "?" and counts in Replaced. The
// text is expected composed, so that a letter and its mark are one character where the
// page has one for them.
size_t EncodeSingleByteAt(char* q, std::string_view Text, const TSingleByteCodePage& cp,
                          int64_t& Replaced) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size();
  size_t w = 0, i = 0;
  // The character at i, which does not begin with an ASCII byte.
  auto other = [&] {
    const uint32_t c = NextNonAscii(p, n, i);
    const int b = cp.CodePointToByte(c);
    if (b >= 0) {
      q[w++] = static_cast<char>(b);
      return;
    }
    ++Replaced;
    q[w++] = '?';
  };
#if defined(__SSE2__)
  // Every character gives at most one byte (w <= i), so the copy stays inside the room.
  AsciiBlocks<1>(p, n, i, w, [&](__m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(q + w), v); },
                 other);
#endif
  while (i < n) {
    const size_t run = AsciiRun(p, n, i);
    if (run) {
      std::memcpy(q + w, p + i, run);
      w += run;
      i += run;
      if (i >= n) break;
    }
    other();
  }
  return w;
}

std::string EncodeSingleByte(std::string_view Text, const TSingleByteCodePage& cp,
                             int64_t& Replaced) {
  std::string out;
  ReserveLargeString(out, Text.size());
  out.resize(Text.size());
  out.resize(EncodeSingleByteAt(out.data(), Text, cp, Replaced));
  return out;
}

// Text with its ASCII runs copied and every other character (its code point and bytes)
// handed to Other, which appends what stands for it.
template <class TOther>
std::string MapNonAscii(std::string_view Text, TOther Other) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  size_t n = Text.size(), i = 0;
  std::string out;
  out.reserve(n);
  while (i < n) {
    size_t run = AsciiRun(p, n, i);
    out.append(Text.data() + i, run);
    i += run;
    if (i >= n) break;
    size_t len;
    const uint32_t c = DecodeUtf8(p, n, i, len);
    Other(out, c, Text.substr(i, len));
    i += len;
  }
  return out;
}

// ASCII: every character above U+007F becomes "?" and counts in Replaced.
std::string EncodeASCII(std::string_view Text, int64_t& Replaced) {
  return MapNonAscii(Text, [&](std::string& out, uint32_t, std::string_view) {
    ++Replaced;
    out += '?';
  });
}

// A multi-byte code page through iconv: as with the single-byte pages, a character the
// page cannot hold (and a byte of no valid sequence) becomes "?" and counts in Replaced.
std::string EncodeMultiByte(std::string_view Text, const char* Page, int64_t& Replaced) {
  std::string out;
  IconvFromUTF8Replacing(Page, Text, out, [&](std::string& Out, char32_t) {
    ++Replaced;
    Out += '?';
  });
  return out;
}

// The code page of a single-byte encoding; nullptr for the other encodings.
const TSingleByteCodePage* SingleBytePage(TEncodingID Encoding) {
  switch (Encoding) {
    case encWinANSI:
      return FindSingleByteCodePage(1252);
    case encCP437: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2:
      return FindSingleByteCodePage(Encoding);
    default:
      return nullptr;
  }
}

inline void Store8(unsigned char* q, uint64_t v) { std::memcpy(q, &v, 8); }

// Four bytes (the low half of v) spread to the low bytes of four 16-bit units.
inline uint64_t SpreadBytes(uint64_t v) {
  v &= 0xFFFFFFFFull;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}

template <bool BigEndian>
size_t EncodeUTF16AtT(unsigned char* q, std::string_view Text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size();
  size_t w = 0, i = 0;
  auto put = [&](uint32_t u) {
    if constexpr (BigEndian) {
      q[w] = static_cast<unsigned char>(u >> 8);
      q[w + 1] = static_cast<unsigned char>(u);
    } else {
      q[w] = static_cast<unsigned char>(u);
      q[w + 1] = static_cast<unsigned char>(u >> 8);
    }
    w += 2;
  };
  // The character at i, which does not begin with an ASCII byte.
  auto other = [&] {
    uint32_t c = NextNonAscii(p, n, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  };
#if defined(__SSE2__)
  // Each byte widened to a unit. No character gives more than two bytes per byte it takes
  // (w <= 2 * i), so the 32 bytes stored stay inside the room.
  const __m128i zero = _mm_setzero_si128();
  AsciiBlocks<2>(p, n, i, w, [&](__m128i v) {
    const __m128i lo = BigEndian ? _mm_unpacklo_epi8(zero, v) : _mm_unpacklo_epi8(v, zero);
    const __m128i hi = BigEndian ? _mm_unpackhi_epi8(zero, v) : _mm_unpackhi_epi8(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + w), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + w + 16), hi);
  }, other);
#endif
  while (i < n) {
    if (p[i] >= 0x80) {
      other();
      continue;
    }
    // Runs of ASCII eight bytes at a time.
    if constexpr (std::endian::native == std::endian::little) {
      const unsigned Shift = BigEndian ? 8 : 0;
      while (i + 8 <= n) {
        uint64_t v = Load8(p + i);
        if (v & HighBits) break;
        Store8(q + w, SpreadBytes(v) << Shift);
        Store8(q + w + 8, SpreadBytes(v >> 32) << Shift);
        w += 16;
        i += 8;
      }
      if (i >= n || p[i] >= 0x80) continue;
    }
    put(p[i++]);
  }
  return w;
}

// UTF-16 of Text at q (room for 2 * Text.size() + 4 bytes); returns the bytes written.
size_t EncodeUTF16At(unsigned char* q, std::string_view Text, bool BigEndian) {
  return BigEndian ? EncodeUTF16AtT<true>(q, Text) : EncodeUTF16AtT<false>(q, Text);
}

void EncodeUTF16Into(std::string& out, std::string_view Text, bool BigEndian) {
  size_t base = out.size();
  ReserveLargeString(out, Text.size() * 2 + 4);
  out.resize(base + Text.size() * 2 + 4);  // every byte gives at most one unit; 4 bytes give two
  size_t w = EncodeUTF16At(reinterpret_cast<unsigned char*>(out.data()) + base, Text, BigEndian);
  out.resize(base + w);
}

void EncodeUTF32Into(std::string& out, std::string_view Text, bool BigEndian) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  size_t n = Text.size();
  size_t i = 0;
  ReserveLargeString(out, n * 4);
  while (i < n) {
    size_t len;
    uint32_t c = DecodeUtf8(p, n, i, len);
    i += len;
    char b[4];
    if (BigEndian) {
      b[0] = static_cast<char>(c >> 24); b[1] = static_cast<char>(c >> 16);
      b[2] = static_cast<char>(c >> 8); b[3] = static_cast<char>(c);
    } else {
      b[0] = static_cast<char>(c); b[1] = static_cast<char>(c >> 8);
      b[2] = static_cast<char>(c >> 16); b[3] = static_cast<char>(c >> 24);
    }
    out.append(b, 4);
  }
}

// ------------------------------------------------------------------------------------------
// Which characters an encoding cannot hold

enum class TCheckKind { AllHeld, Examined, NotExamined };

struct TEncodingCheck {
  TCheckKind Kind = TCheckKind::NotExamined;
  uint32_t Above = 0xFFFFFFFFu;               // every code point above this is unencodable
  const TSingleByteCodePage* Page = nullptr;  // or: what the page cannot hold
  bool Iconv936 = false;
};

TEncodingCheck CheckFor(TEncodingID Encoding) {
  TEncodingCheck c;
  switch (Encoding) {
    case encUTF16LE: case encUTF16BE: case encUTF32LE: case encUTF32BE:
    case encUTF8: case encUTF8BOM: case encUTF7: case encGB18030:
      c.Kind = TCheckKind::AllHeld;
      return c;
    case encASCII: c.Kind = TCheckKind::Examined; c.Above = 0x7F; return c;
    case encWinANSI:
      c.Kind = TCheckKind::Examined;
      c.Page = FindSingleByteCodePage(1252);
      return c;
    case encCP437: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2:
      c.Kind = TCheckKind::Examined;
      c.Page = FindSingleByteCodePage(Encoding);
      return c;
    case encCP936:
      c.Kind = TCheckKind::Examined;
      c.Iconv936 = true;
      return c;
    default:
      return c;
  }
}

bool Cp936Holds(uint32_t cp) {
  if (cp < 0x80) return true;
  std::string u, out;
  UTF8AppendChar(u, cp);
  return IconvConvert("CP936", "UTF-8", u, out, false) && !out.empty();
}

class TUnencodableTest {
public:
  explicit TUnencodableTest(const TEncodingCheck& C) : FC(C) {}
  bool Unencodable(uint32_t cp) {
    if (cp > FC.Above) return true;
    if (FC.Page) return !FC.Page->CanEncode(cp);
    if (FC.Iconv936) {
      if (cp < 0x80) return false;
      if (FBad.count(cp)) return true;
      if (FGood.count(cp)) return false;
      bool held = Cp936Holds(cp);
      (held ? FGood : FBad).insert(cp);
      return !held;
    }
    return false;
  }

private:
  TEncodingCheck FC;
  std::unordered_set<uint32_t> FGood, FBad;
};

// Walks the characters of Text: Emit(Run, false) for each run of characters the encoding
// holds, Emit(Char, true) for each character it cannot hold, in text order. Returns
// false as soon as Emit does.
template <class TEmit>
bool WalkUnencodable(std::string_view Text, TEncodingID Encoding, TEmit&& Emit) {
  TEncodingCheck check = CheckFor(Encoding);
  if (check.Kind != TCheckKind::Examined) return Text.empty() || Emit(Text, false);
  TUnencodableTest test(check);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  size_t n = Text.size(), i = 0, runStart = 0;
  while (i < n) {
    i += AsciiRun(p, n, i);
    if (i >= n) break;
    size_t len;
    uint32_t c = DecodeUtf8(p, n, i, len);
    if (test.Unencodable(c)) {
      if (i > runStart && !Emit(Text.substr(runStart, i - runStart), false)) return false;
      if (!Emit(Text.substr(i, len), true)) return false;
      runStart = i + len;
    }
    i += len;
  }
  return runStart >= n || Emit(Text.substr(runStart), false);
}

std::string ReplaceUnencodable(std::string_view Text, TEncodingID Encoding,
                               std::string_view Replacement) {
  std::string out;
  out.reserve(Text.size());
  WalkUnencodable(Text, Encoding, [&](std::string_view S, bool Unencodable) {
    out.append(Unencodable ? Replacement : S);
    return true;
  });
  return out;
}

// True for the encodings whose bytes are converted when read (the others are taken as
// they are).
bool ConvertsBytes(TEncodingID Encoding) {
  switch (Encoding) {
    case encUTF16LE: case encUTF16BE: case encUTF32LE: case encUTF32BE:
    case encUTF7: case encUTF7ANSI: case encASCII: case encWinANSI:
    case encCP437: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2: case encCP936: case encGB18030:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ===========================================================================================
// Names

std::string EncodingName(TEncodingID ID, bool Long) {
  const TEncodingRec* r = FindEncoding(ID);
  if (!r) return Long ? "Unknown" : "UNKOWN";
  return Long ? r->LongName : r->ShortName;
}

std::string EncodingKey(TEncodingID ID) {
  const TEncodingRec* r = FindEncoding(ID);
  return r ? r->Key : "unknown";
}

std::string EncodingCharsetName(TEncodingID ID, bool UpperCase, bool WithHyphen) {
  const TEncodingRec* r = FindEncoding(ID);
  std::string s = r ? r->Charset : "UNKOWN";
  std::string out;
  for (char c : s) {
    if (!WithHyphen && c == '-') continue;
    if (!UpperCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    out += c;
  }
  return out;
}

TEncodingID EncodingFromName(std::string_view Name) {
  size_t b = 0, e = Name.size();
  while (b < e && static_cast<unsigned char>(Name[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(Name[e - 1]) <= 32) --e;
  std::string n;
  for (size_t i = b; i < e; ++i) {
    char c = Name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == ' ' || c == '-' || c == '_' || c == '(' || c == ')') continue;
    n += c;
  }
  for (const auto& s : EncodingSpellings)
    if (n == s.Name) return s.ID;
  return encUTF8;
}

void EncodingIDList(TIntArray& List) {
  List = {0, 88591, 88592, 1, 1250, 1251, 1252, 1253, 437, 65000, 65001, 1200, 1201, 12000, 12001};
}

bool IsUnicodeEncoding(TEncodingID ID, bool ExcludeUTF7) {
  switch (ID) {
    case encUTF16LE: case encUTF16BE: case encUTF32LE: case encUTF32BE:
    case encUTF8: case encUTF8BOM:
      return true;
    case encUTF7:
      return !ExcludeUTF7;
    default:
      return false;
  }
}

// ===========================================================================================
// Detection

TEncodingID DetectBytesEncoding(std::string_view Data, bool AddBOMFlag, int64_t MaxBytes) {
  return DetectInMemory(reinterpret_cast<const unsigned char*>(Data.data()), Data.size(),
                        Data.size(), AddBOMFlag, MaxBytes);
}

TEncodingID DetectStreamEncoding(std::istream& Stream, bool AddBOMFlag, int64_t MaxBytes) {
  Stream.clear();
  Stream.seekg(0, std::ios::end);
  std::streamoff size = Stream.tellg();
  Stream.seekg(0, std::ios::beg);
  if (size <= 1) return encASCII;
  unsigned char h[5] = {0, 0, 0, 0, 0};
  Stream.read(reinterpret_cast<char*>(h), 5);
  Stream.clear();
  TEncodingID bom = BOMEncoding(h, static_cast<uint64_t>(size));
  if (bom != 0xFFFFFFFFu) return AddBOMFlag ? bom + encBOMFlag : bom;
  const uint64_t n = DetectionExtent(static_cast<uint64_t>(size), MaxBytes);
  // Three bytes more than judged, to see how a sequence cut by the limit goes on.
  const uint64_t avail = std::min<uint64_t>(n + 3, static_cast<uint64_t>(size));
  std::string buf;
  try {
    buf.resize(static_cast<size_t>(avail));
  } catch (const std::exception&) {
    throw ETextFileError("Stream too large to examine");
  }
  Stream.seekg(0, std::ios::beg);
  Stream.read(buf.data(), static_cast<std::streamsize>(avail));
  buf.resize(static_cast<size_t>(Stream.gcount()));
  return JudgeBytes(reinterpret_cast<const unsigned char*>(buf.data()),
                    std::min<size_t>(buf.size(), static_cast<size_t>(n)), buf.size());
}

namespace {

// DetectEncoding; with Binary given it gives up once the judged bytes settle a NUL.
TEncodingID DetectFileEncoding(const std::string& FileName, bool AddBOMFlag, int64_t MaxBytes, bool* Binary) {
  TReadFile f;
  if (!f.Open(FileName)) return encASCII;
  uint64_t size = f.Size();
  if (size <= 1) return encASCII;
  std::string head;
  f.ReadAt(0, 5, head);
  unsigned char h[5] = {0, 0, 0, 0, 0};
  std::memcpy(h, head.data(), head.size());
  TEncodingID bom = BOMEncoding(h, size);
  if (bom != 0xFFFFFFFFu) return AddBOMFlag ? bom + encBOMFlag : bom;
  const uint64_t n = DetectionExtent(size, MaxBytes);
  // In blocks, so that a file of any size is judged in a fixed amount of memory.
  constexpr uint64_t Block = uint64_t{1} << 22;
  TByteJudge judge;
  judge.Expect(n);
  std::string buf;
  for (uint64_t pos = 0; pos < n; pos += Block) {
    buf.clear();
    f.ReadAt(pos, std::min(Block, n - pos), buf);
    judge.Add(reinterpret_cast<const unsigned char*>(buf.data()), buf.size());
    if (Binary && judge.SureOfNul()) {
      *Binary = true;
      return 0;
    }
  }
  // Up to three bytes behind the limit, to see how a sequence cut there goes on.
  buf.clear();
  if (n < size) f.ReadAt(n, std::min<uint64_t>(3, size - n), buf);
  return judge.Result(reinterpret_cast<const unsigned char*>(buf.data()), buf.size());
}

}  // namespace

TEncodingID DetectEncoding(const std::string& FileName, bool AddBOMFlag, int64_t MaxBytes) {
  return DetectFileEncoding(FileName, AddBOMFlag, MaxBytes, nullptr);
}

TEncodingID DetectEncodingOrNul(const std::string& FileName, bool AddBOMFlag, bool& Binary) {
  Binary = false;
  return DetectFileEncoding(FileName, AddBOMFlag, 0, &Binary);
}

bool DetectEncodingAndBOM(const std::string& FileName, TEncodingID& Encoding, bool& HasBOM) {
  TEncodingID r = DetectEncoding(FileName, true, 0);
  if (r > encBOMFlag) {
    Encoding = r - encBOMFlag;
    HasBOM = true;
  } else {
    Encoding = r;
    HasBOM = false;
  }
  return true;
}

// ===========================================================================================
// Conversions

std::string DecodeTextBytes(std::string_view Bytes, TEncodingID Encoding) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  size_t n = Bytes.size();
  switch (Encoding) {
    case encUTF16LE: return DecodeUTF16(p, n, false);
    case encUTF16BE: return DecodeUTF16(p, n, true);
    case encUTF32LE: return DecodeUTF32(p, n, false);
    case encUTF32BE: return DecodeUTF32(p, n, true);
    case encUTF7:
    case encUTF7ANSI:
      return UTF16ToUTF8(UTF7Decode(Bytes));
    case encASCII: {
      std::string out(Bytes);
      for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
      return out;
    }
    case encWinANSI:
      return DecodeSingleByte(p, n, *FindSingleByteCodePage(1252));
    case encCP437: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2:
      return DecodeSingleByte(p, n, *FindSingleByteCodePage(Encoding));
    case encCP936:
      return CodePage936ToUTF8(Bytes);
    case encGB18030: {
      std::string out;
      if (!IconvConvert("UTF-8", "GB18030", Bytes, out, true)) out.clear();
      return out;
    }
    default:
      return std::string(Bytes);
  }
}

namespace {

// The bytes of a text that needs no composing (or has been composed) in Encoding.
std::string EncodeComposedBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM,
                                int64_t& Replaced) {
  std::string out;
  switch (Encoding) {
    case encASCII:
      return EncodeASCII(Text, Replaced);
    case encWinANSI:
    case encCP437: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2:
      return EncodeSingleByte(Text, *SingleBytePage(Encoding), Replaced);
    case encCP936:
      return EncodeMultiByte(Text, "CP936", Replaced);
    case encGB18030:
      if (WriteBOM) out = "\x84\x31\x95\x33";
      return out + EncodeMultiByte(Text, "GB18030", Replaced);
    case encUTF16LE:
      if (WriteBOM) out = "\xFF\xFE";
      EncodeUTF16Into(out, Text, false);
      return out;
    case encUTF16BE:
      if (WriteBOM) out = "\xFE\xFF";
      EncodeUTF16Into(out, Text, true);
      return out;
    case encUTF32LE:
      if (WriteBOM) out.assign("\xFF\xFE\x00\x00", 4);
      EncodeUTF32Into(out, Text, false);
      return out;
    case encUTF32BE:
      if (WriteBOM) out.assign("\x00\x00\xFE\xFF", 4);
      EncodeUTF32Into(out, Text, true);
      return out;
    case encUTF7: {
      // Characters outside the BMP as their surrogate pairs, as UTF-7 holds them.
      std::u16string u;
      if (WriteBOM) u += u'\xFEFF';
      u += UTF8ToUTF16(Text);
      return UTF7Encode(u);
    }
    case encUTF7ANSI:
      return UTF7Encode(UTF8ToUTF16(Text));
    case encUTF8:
    case encUTF8BOM:
      if (WriteBOM) out = "\xEF\xBB\xBF";
      out.append(Text);
      return out;
    default:
      return std::string(Text);
  }
}

}  // namespace

bool EncodingComposesText(TEncodingID Encoding) {
  switch (Encoding) {
    case encASCII: case encWinANSI: case encCP437: case encCP936:
    case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2:
      return true;
    default:
      return false;
  }
}

std::string EncodeTextBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM) {
  int64_t replaced = 0;
  return EncodeTextBytes(Text, Encoding, WriteBOM, replaced);
}

std::string EncodeTextBytes(std::string_view Text, TEncodingID Encoding, bool WriteBOM,
                            int64_t& Replaced) {
  if (EncodingComposesText(Encoding) && !UTF8NeedsNoComposing(Text))
    return EncodeComposedBytes(UTF8ComposeNFC(Text), Encoding, WriteBOM, Replaced);
  return EncodeComposedBytes(Text, Encoding, WriteBOM, Replaced);
}

// ===========================================================================================
// Reading

namespace {

// Room beyond the bytes of a text that may be UTF-8: as much as RepairUTF8 needs to mend the
// few ill-formed parts that it mends where they lie (each adds up to two bytes). Memory
// reserved, not used: the system gives it only when it is written.
uint64_t RepairRoom(uint64_t Size) { return Size / 512 + 256; }

}  // namespace

void ReadTextFileAs(const std::string& FileName, TEncodingID Encoding, std::string& Text,
                    int64_t Start, int64_t ReadLimit) {
  Text.clear();
  TReadFile f;
  if (!f.Open(FileName)) return;
  uint64_t size = f.Size();
  uint64_t pos = Start > 0 ? static_cast<uint64_t>(Start) : 0;
  uint64_t end = size;
  if (ReadLimit > 0 && static_cast<uint64_t>(ReadLimit) < end) end = static_cast<uint64_t>(ReadLimit);
  std::string headBytes;
  if (pos < size) f.ReadAt(pos, 5, headBytes);
  unsigned char h[5] = {0, 0, 0, 0, 0};
  std::memcpy(h, headBytes.data(), headBytes.size());
  switch (Encoding) {
    case encUTF16LE:
      if (h[0] == 0xFF && h[1] == 0xFE) pos += 2;
      break;
    case encUTF16BE:
      if (h[0] == 0xFE && h[1] == 0xFF) pos += 2;
      break;
    case encUTF32LE:
      if (h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0 && headBytes.size() >= 4) pos += 4;
      break;
    case encUTF32BE:
      if (h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF) pos += 4;
      break;
    case encUTF7:
    case encUTF7ANSI:
      if (std::memcmp(h, "+/v8-", 5) == 0) pos += 5;
      break;
    case encGB18030:
      if (std::memcmp(h, "\x84\x31\x95\x33", 4) == 0) pos += 4;
      break;
    case encUTF8:
    case encUTF8BOM:
      if (h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) pos += 3;
      break;
    default:
      break;
  }
  if (pos >= end) return;
  std::string bytes;
  if (Encoding == encUTF8 || Encoding == encUTF8BOM) f.Reserve(bytes, end - pos + RepairRoom(end - pos));
  f.ReadAt(pos, end - pos, bytes);
  if (!ConvertsBytes(Encoding)) {
    Text = std::move(bytes);
    return;
  }
  if (Encoding == encASCII) {
    for (char& c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
    Text = std::move(bytes);
    return;
  }
  Text = DecodeTextBytes(bytes, Encoding);
}

std::string ReadTextFile(const std::string& FileName) {
  TReadFile f;
  if (!f.Open(FileName)) return std::string();
  // Read in blocks into a small buffer that stays in the cache, each judged for the
  // detection there and then appended: the text's fresh memory is written once.
  std::string bytes;
  TByteJudge judge;
  const uint64_t size = f.Size();
  judge.Expect(size);
  constexpr uint64_t Block = uint64_t{256} << 10;
  f.Reserve(bytes, size + RepairRoom(size));
  const std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(std::min(Block, std::max<uint64_t>(size, 1)))]);
  for (uint64_t pos = 0; pos < size; pos += Block) {
    const size_t want = static_cast<size_t>(std::min(Block, size - pos));
    const size_t got = f.ReadInto(pos, want, buffer.get());
    judge.Add(reinterpret_cast<const unsigned char*>(buffer.get()), got);
    bytes.append(buffer.get(), got);
    if (got < want) break;  // the file became shorter
  }
  TEncodingID enc = encASCII;
  if (bytes.size() > 1) {
    unsigned char head[5] = {0, 0, 0, 0, 0};
    std::memcpy(head, bytes.data(), std::min<size_t>(5, bytes.size()));
    enc = BOMEncoding(head, bytes.size());
    if (enc == 0xFFFFFFFFu) enc = judge.Result(nullptr, 0);
  }
  const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t skip = 0;
  switch (enc) {
    case encUTF8:
      if (bytes.size() >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) skip = 3;
      break;
    case encUTF16LE:
      if (bytes.size() >= 2 && h[0] == 0xFF && h[1] == 0xFE) skip = 2;
      break;
    case encUTF16BE:
      if (bytes.size() >= 2 && h[0] == 0xFE && h[1] == 0xFF) skip = 2;
      break;
    case encUTF32LE:
      if (bytes.size() >= 4 && h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0) skip = 4;
      break;
    case encUTF32BE:
      if (bytes.size() >= 4 && h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF) skip = 4;
      break;
    case encUTF7:
      if (bytes.size() >= 5 && std::memcmp(h, "+/v8-", 5) == 0) skip = 5;
      break;
    case encGB18030:
      if (bytes.size() >= 4 && std::memcmp(h, "\x84\x31\x95\x33", 4) == 0) skip = 4;
      break;
    default:
      break;
  }
  switch (enc) {
    case encUTF8:
      if (skip) bytes.erase(0, skip);
      RepairUTF8(bytes);
      return bytes;
    case encUTF1: case encSCSU: case encBOCU1: case encUTFEBCDIC:
      if (skip) bytes.erase(0, skip);
      return bytes;
    case encASCII:
      for (char& c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
      return bytes;
    default:
      return DecodeTextBytes(std::string_view(bytes).substr(skip), enc);
  }
}

void ReadTextFileRange(const std::string& FileName, std::string& Text, int64_t Start,
                       int64_t ReadLimit, int64_t DetectLimit) {
  Text.clear();
  if (!FileExistsRegular(FileName)) return;
  TEncodingID enc = DetectEncoding(FileName, false, DetectLimit);
  ReadTextFileAs(FileName, enc, Text, Start, ReadLimit);
  if (enc == encUTF8) RepairUTF8(Text);
}

bool IsBinaryFile(const std::string& FileName, int64_t ReadLimit, int64_t DetectLimit) {
  std::string text;
  if (ReadLimit == 0) text = ReadTextFile(FileName);
  else ReadTextFileRange(FileName, text, 0, ReadLimit, DetectLimit);
  size_t n = text.size();
  if (ReadLimit > 0 && n > 1000) n -= 10;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0B && c != 0x0C && c != 0x0D &&
        c != 0x15 && c != 0x1A)
      return true;
  }
  return false;
}

// ===========================================================================================
// Writing

bool FindUnencodableChars(TEncodingID Encoding, std::string_view Text, TStrArray& Chars,
                          int32_t MaxCount) {
  Chars.clear();
  TEncodingCheck check = CheckFor(Encoding);
  if (check.Kind == TCheckKind::AllHeld) return true;
  if (check.Kind == TCheckKind::NotExamined) return false;
  TUnencodableTest test(check);
  std::unordered_set<uint64_t> seen;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  size_t n = Text.size(), i = 0;
  while (i < n) {
    i += AsciiRun(p, n, i);
    if (i >= n) break;
    size_t len;
    uint32_t c = DecodeUtf8(p, n, i, len);
    if (test.Unencodable(c)) {
      // A byte that begins no valid sequence is a character of its own, distinct from the
      // well-formed character of the same value.
      uint64_t key = len == 1 ? (0x100000000ull | c) : c;
      if (seen.insert(key).second) {
        Chars.emplace_back(Text.substr(i, len));
        if (MaxCount >= 0 && static_cast<int64_t>(Chars.size()) >= std::max<int32_t>(MaxCount, 1))
          break;
      }
    }
    i += len;
  }
  return Chars.empty();
}

namespace {

// Encodings whose text can be converted piece by piece (cut before a byte that begins a
// character); UTF-7 runs and the iconv conversion of page 936 need the whole text.
bool EncodesInPieces(TEncodingID Encoding) {
  return Encoding != encUTF7 && Encoding != encUTF7ANSI && Encoding != encCP936;
}

inline bool IsContinuation(unsigned char B) { return (B & 0xC0) == 0x80; }

// True when the text can be cut before T[Cut] (Start <= Cut < T.size()) and both sides
// converted on their own give what the whole text gives: no well-formed sequence that
// begins before Cut reaches T[Cut]. Start is a position known to be such a cut.
bool IsSafeCut(std::string_view T, size_t Start, size_t Cut) {
  if (Cut == Start || !IsContinuation(static_cast<unsigned char>(T[Cut]))) return true;
  // A sequence reaching T[Cut] begins at most three bytes before it, with a lead byte.
  for (size_t k = Cut - 1; k + 3 >= Cut && k >= Start; --k) {
    if (!IsContinuation(static_cast<unsigned char>(T[k]))) return false;
    if (k == Start) break;
  }
  return true;
}

// The last safe cut in (Start, Limit] (Limit < T.size()), or 0 when there is none.
size_t LastSafeCut(std::string_view T, size_t Start, size_t Limit) {
  for (size_t e = Limit; e > Start && e + 4 > Limit; --e)
    if (IsSafeCut(T, Start, e)) return e;
  return 0;
}

bool CopyFileInto(const std::string& FileName, TAtomicFileWriter& W) {
  int fd = OpenRegularFileForReading(FileName);
  if (fd < 0) return false;
  std::string chunk(1 << 20, '\0');
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(fd, chunk.data(), chunk.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ok = false;
      break;
    }
    if (r == 0) break;
    if (!W.Write(chunk.data(), static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

TTextFileWriter::TTextFileWriter(const std::string& FileName, TEncodingID Encoding,
                                 bool WriteBOM, bool Append, std::string_view Replacement)
    : FEncoding(Encoding), FReplacement(Replacement), FWriteBOM(WriteBOM) {
  try {
    if (FileName.empty()) return;
    struct stat st;
    bool exists = ::stat(FileName.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    if (!exists) {
      auto slash = FileName.rfind('/');
      if (slash != std::string::npos && slash > 0) {
        std::string folder = FileName.substr(0, slash);
        if (!FolderExists(folder) && !MakeFolderPath(folder)) return;
      }
    }
    // Everything goes to a new file beside the target, which replaces it only when complete.
    FWriter = std::make_unique<TAtomicFileWriter>(FileName);
    if (!FWriter->IsOk()) return;
    if (exists && Append && !CopyFileInto(FileName, *FWriter)) return;
    FReplace = Replacement != NoReplacement && !IsUnicodeEncoding(Encoding, true);
    FWhole = !EncodesInPieces(Encoding);
    FCompose = EncodingComposesText(Encoding);
    FPassThrough = !FReplace && !FWhole &&
                   (Encoding == encUTF8 || Encoding == encUTF8BOM || !ConvertsBytes(Encoding));
    // The byte-order mark first; the whole-text encodings add it themselves.
    if (!FWhole && !FWriter->Write(EncodeTextBytes(std::string_view(), Encoding, WriteBOM))) return;
    FOk = true;
  } catch (const std::exception&) {
    FOk = false;
  }
}

TTextFileWriter::~TTextFileWriter() = default;

bool TTextFileWriter::Fail() {
  FOk = false;
  if (FWriter) FWriter->Discard();
  return false;
}

bool TTextFileWriter::Convert(std::string_view Piece, bool Final) {
  if (!FCompose) return Piece.empty() || ConvertComposed(Piece);
  // A letter at the end of the last piece may take a mark at the start of this one: the
  // carried end and this piece up to its first cut are composed together.
  if (!FCarry.empty()) {
    const size_t Head = UTF8FirstComposeCut(Piece);
    FCarry.append(Piece.substr(0, Head));
    Piece.remove_prefix(Head);
    if (Piece.empty() && !Final) return true;
    std::string Carry;
    Carry.swap(FCarry);
    if (!ConvertComposed(UTF8ComposeNFC(Carry))) return false;
  }
  if (!Final) {
    const size_t Tail = UTF8LastComposeCut(Piece);
    FCarry.assign(Piece.substr(Tail));
    Piece.remove_suffix(Piece.size() - Tail);
  }
  if (Piece.empty()) return true;
  if (UTF8NeedsNoComposing(Piece)) return ConvertComposed(Piece);
  FComposed = UTF8ComposeNFC(Piece);
  return ConvertComposed(FComposed);
}

bool TTextFileWriter::ConvertComposed(std::string_view Piece) {
  if (Piece.empty()) return true;
  if (FReplace) {
    // The characters are those of the text as written, each run of them converted on its
    // own and the replacement on its own: what is removed or put in never joins its
    // neighbours into another character, so that pieces convert as the whole text does.
    FReplaced.clear();
    const TSingleByteCodePage* page = SingleBytePage(FEncoding);
    int64_t inReplacement = 0;  // characters of the replacement text the page lacks
    WalkUnencodable(Piece, FEncoding, [&](std::string_view S, bool Unencodable) {
      if (Unencodable) S = FReplacement;
      if (page) {
        const size_t old = FReplaced.size();
        FReplaced.resize(old + S.size());
        FReplaced.resize(old + EncodeSingleByteAt(FReplaced.data() + old, S, *page, inReplacement));
      } else {
        FReplaced += EncodeComposedBytes(S, FEncoding, false, inReplacement);
      }
      return true;
    });
    return FWriter->Write(FReplaced);
  }
  if (FEncoding == encUTF8 || FEncoding == encUTF8BOM || !ConvertsBytes(FEncoding))
    return FWriter->Write(Piece);
  // UTF-16 and the code pages are converted straight into the file writer's block.
  if (FEncoding == encUTF16LE || FEncoding == encUTF16BE) {
    char* q = FWriter->GetRoom(2 * Piece.size() + 4);
    return q && FWriter->PutRoom(EncodeUTF16At(reinterpret_cast<unsigned char*>(q), Piece,
                                               FEncoding == encUTF16BE));
  }
  if (const TSingleByteCodePage* page = SingleBytePage(FEncoding)) {
    char* q = FWriter->GetRoom(Piece.size());
    return q && FWriter->PutRoom(EncodeSingleByteAt(q, Piece, *page, FReplacedCount));
  }
  FBytes = EncodeComposedBytes(Piece, FEncoding, false, FReplacedCount);
  return FWriter->Write(FBytes);
}

bool TTextFileWriter::Write(std::string_view Text) {
  if (!FOk) return false;
  try {
    if (FPassThrough) return FWriter->Write(Text) || Fail();
    if (FWhole) {
      FPending.append(Text);
      return true;
    }
    size_t pos = 0;
    if (!FPending.empty()) {
      // Complete the piece left over from the last write up to a safe cut a few bytes
      // into this text.
      const size_t old = FPending.size();
      const size_t take = std::min<size_t>(Text.size(), 8);
      FPending.append(Text.substr(0, take));
      size_t cut = 0;
      for (size_t e = old; e < FPending.size(); ++e)
        if (IsSafeCut(FPending, 0, e)) {
          cut = e;
          break;
        }
      if (cut == 0) return true;  // a short text: all of it waits
      if (!Convert(std::string_view(FPending).substr(0, cut), false)) return Fail();
      pos = cut - old;
      FPending.clear();
    }
    // Pieces straight from the text, each ending at a safe cut; the bytes after the last
    // cut wait for the next write (or Commit).
    while (Text.size() - pos > 1) {
      size_t limit = std::min(pos + PieceSize, Text.size() - 1);
      size_t cut = LastSafeCut(Text, pos, limit);
      if (cut == 0) break;
      if (!Convert(Text.substr(pos, cut - pos), false)) return Fail();
      pos = cut;
    }
    FPending.append(Text.substr(pos));
    return true;
  } catch (const std::exception&) {
    return Fail();  // out of memory while converting: nothing was replaced
  }
}

char* TTextFileWriter::GetRoom(size_t Size) {
  if (!GivesRoom()) return nullptr;
  char* Room = FWriter->GetRoom(Size);
  if (!Room) Fail();
  return Room;
}

bool TTextFileWriter::PutRoom(size_t Used) {
  if (!GivesRoom()) return false;
  return FWriter->PutRoom(Used) || Fail();
}

bool TTextFileWriter::Commit() {
  if (!FOk) return Fail();
  try {
    if (FWhole) {
      std::string_view text = FPending;
      if (FCompose && !UTF8NeedsNoComposing(text)) {
        FComposed = UTF8ComposeNFC(text);
        text = FComposed;
      }
      if (FReplace) {
        FReplaced = ReplaceUnencodable(text, FEncoding, FReplacement);
        text = FReplaced;
      }
      if (!FWriter->Write(EncodeComposedBytes(text, FEncoding, FWriteBOM, FReplacedCount)))
        return Fail();
    } else if (!Convert(FPending, true)) {
      return Fail();
    }
    FPending.clear();
    FOk = FWriter->Commit();
    return FOk;
  } catch (const std::exception&) {
    return Fail();
  }
}

bool WriteTextFile(std::string_view Text, const std::string& FileName, TEncodingID Encoding,
                   bool WriteBOM, bool Append, std::string_view Replacement,
                   int64_t* ReplacedCount) {
  TTextFileWriter w(FileName, Encoding, WriteBOM, Append, Replacement);
  const bool ok = w.Write(Text) && w.Commit();
  if (ReplacedCount) *ReplacedCount = w.ReplacedCount();
  return ok;
}

// ===========================================================================================
// UTF-7 and UTF-16

namespace {

const char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct TUtf7Tables {
  bool Direct[128] = {};   // written as it is (Set D, Set O, white space)
  int8_t B64Value[256];    // -1 for no base64 character
  TUtf7Tables() {
    std::memset(B64Value, -1, sizeof B64Value);
    for (int i = 0; i < 64; ++i) B64Value[static_cast<unsigned char>(Base64Chars[i])] = static_cast<int8_t>(i);
    const char* setD = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
    for (const char* c = setD; *c; ++c) Direct[static_cast<unsigned char>(*c)] = true;
    const unsigned char setO[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2A, 0x3B, 0x3C, 0x3D,
                                  0x3E, 0x40, 0x5B, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D};
    for (unsigned char c : setO) Direct[c] = true;
    Direct[0x09] = Direct[0x0D] = Direct[0x0A] = Direct[0x20] = true;
  }
};

const TUtf7Tables& Utf7() {
  static const TUtf7Tables t;
  return t;
}

}  // namespace

std::string UTF7Encode(std::u16string_view Text) {
  const TUtf7Tables& t = Utf7();
  std::string out;
  out.reserve(Text.size() * 3);
  bool inRun = false;
  uint32_t buf = 0;
  int bits = 0;
  const size_t n = Text.size();
  for (size_t i = 0; i <= n; ++i) {
    const bool last = i == n;
    char16_t u = last ? 0 : Text[i];
    bool shift = !last && (u > 0x7F || !t.Direct[u]);
    if (shift && !inRun) {
      out += '+';
      if (u == u'+') {
        out += '-';
        continue;
      }
      inRun = true;
    }
    if (inRun) {
      if (shift) {
        buf = (buf << 16) | u;
        bits += 16;
      } else {
        int pad = (6 - bits % 6) % 6;
        buf <<= pad;
        bits += pad;
      }
      while (bits >= 6) {
        out += Base64Chars[(buf >> (bits - 6)) & 0x3F];
        bits -= 6;
      }
      buf &= (1u << bits) - 1;
      if (!shift) {
        if (!last && u < 0x80 && (t.B64Value[u] >= 0 || u == u'-')) out += '-';
        inRun = false;
        buf = 0;
        bits = 0;
      }
    }
    if (!last && !shift) out += static_cast<char>(u);
  }
  return out;
}

std::u16string UTF7Decode(std::string_view Bytes) {
  const TUtf7Tables& t = Utf7();
  std::u16string out;
  out.reserve(Bytes.size());
  bool inRun = false, sawB64 = false;
  uint32_t buf = 0;
  int bits = 0;
  size_t i = 0;
  const size_t n = Bytes.size();
  // A high surrogate waits for the low one that completes the pair; a surrogate of no
  // pair becomes U+FFFD.
  bool high = false;
  auto push = [&](uint32_t u) {
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && !low) out.back() = char16_t(0xFFFD);
    if (!high && low) u = 0xFFFD;
    out += static_cast<char16_t>(u);
    high = u >= 0xD800 && u <= 0xDBFF;
  };
  while (i <= n) {
    if (!inRun) {
      if (i == n) break;
      unsigned char c = static_cast<unsigned char>(Bytes[i]);
      if (c == '+') {
        inRun = true;
        sawB64 = false;
        buf = 0;
        bits = 0;
      } else {
        push(c);
      }
      ++i;
      continue;
    }
    if (i < n) {
      unsigned char c = static_cast<unsigned char>(Bytes[i]);
      if (t.B64Value[c] >= 0) {
        buf = (buf << 6) | static_cast<uint32_t>(t.B64Value[c]);
        bits += 6;
        sawB64 = true;
        if (bits >= 16) {
          push((buf >> (bits - 16)) & 0xFFFF);
          bits -= 16;
        }
        buf &= (1u << bits) - 1;
        ++i;
        continue;
      }
    }
    // the run ends
    inRun = false;
    buf = 0;
    bits = 0;
    if (i == n) break;
    unsigned char c = static_cast<unsigned char>(Bytes[i]);
    if (c == '-' || c == '+') {
      if (c == '-' && !sawB64) push('+');
      ++i;
    }
  }
  if (high) out.back() = char16_t(0xFFFD);
  return out;
}

std::u16string CodePointToUTF16(uint32_t CodePoint) {
  if (CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) return u"?";
  if (CodePoint < 0x10000) return std::u16string(1, static_cast<char16_t>(CodePoint));
  uint32_t v = CodePoint - 0x10000;
  std::u16string r;
  r += static_cast<char16_t>(0xD800 + (v >> 10));
  r += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  return r;
}

void SwapUTF16ByteOrder(std::u16string& Text) {
  for (char16_t& u : Text) u = static_cast<char16_t>((u >> 8) | (u << 8));
}

std::string Win1252ToUTF8(const TByteArr& Bytes) {
  const TSingleByteCodePage& cp = *FindSingleByteCodePage(1252);
  std::string out;
  out.reserve(Bytes.size());
  for (uint8_t b : Bytes) {
    if (b == 0) continue;
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b < 0xA0) {
      int len;
      const char* u = cp.Utf8Of(b, len);
      out.append(u, static_cast<size_t>(len));
    } else {
      UTF8AppendChar(out, b);
    }
  }
  return out;
}

std::u16string UTF8ToUTF16(std::string_view Text) {
  std::string bytes;
  EncodeUTF16Into(bytes, Text, false);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string UTF16ToUTF8(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t u = Text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
        Text[i + 1] <= 0xDFFF) {
      UTF8AppendChar(out, 0x10000 + ((u - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
      ++i;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    UTF8AppendChar(out, u);
  }
  return out;
}

// ===========================================================================================
// Well-formed UTF-8

namespace {

#if defined(__SSE2__)
// How far the start of the n bytes at p is well-formed, sixty-four bytes at a time: up to
// the start of the sequence in which the first sixty-four that are not well-formed (or the
// last bytes) begin. The byte after each sixty-four is read for the checks of a lead's
// next byte.
size_t WellFormedBlocks(const unsigned char* p, size_t n) {
  size_t i = 0;
  uint64_t carry = 0;  // the first bytes that must be continuation bytes
  __m128i v[4], w[4];
  auto mask = [](const __m128i* x, auto&& Test) {
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) m |= uint64_t(uint16_t(_mm_movemask_epi8(Test(x[k])))) << (16 * k);
    return m;
  };
  auto bytes = [](int c) { return _mm_set1_epi8(static_cast<char>(c)); };
  for (; i + 65 <= n; i += 64) {
    for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
    const __m128i highest = _mm_max_epu8(_mm_max_epu8(v[0], v[1]), _mm_max_epu8(v[2], v[3]));
    if (_mm_movemask_epi8(highest) == 0) {
      if (carry) break;
      continue;
    }
    auto atLeast = [&highest](int c) {
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(highest, _mm_set1_epi8(static_cast<char>(c))), highest)) != 0;
    };
    // As signed bytes: 80-BF are below -64; E0-FF above -33, F0-FF above -17, F5-FF above
    // -12, F8-FF above -9.
    const uint64_t high = mask(v, [](__m128i x) { return x; });
    const uint64_t cont = mask(v, [&](__m128i x) { return _mm_cmplt_epi8(x, bytes(-64)); });
    const uint64_t lead = high & ~cont;
    const uint64_t from0xE0 = atLeast(0xE0) ? high & mask(v, [&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-33)); }) : 0;
    const uint64_t from0xF0 =
        from0xE0 && atLeast(0xF0) ? high & mask(v, [&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-17)); }) : 0;
    if (cont != ((lead << 1) | (from0xE0 << 2) | (from0xF0 << 3) | carry) || (from0xF0 && atLeast(0xF8))) break;
    // The shape holds; no over-long form (C0, C1; E0 before 80-9F, F0 before 80-8F), no
    // surrogate (ED before A0-BF), nothing above U+10FFFF (F4 before 90-BF; F5-F7).
    uint64_t bad = mask(v, [&](__m128i x) { return _mm_cmpeq_epi8(_mm_and_si128(x, bytes(0xFE)), bytes(0xC0)); });
    if (from0xF0) bad |= high & mask(v, [&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-12)); });
    if (from0xE0) {
      for (int k = 0; k < 4; ++k) w[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1 + 16 * k));
      // The next byte below A0 (-96) or below 90 (-112).
      const uint64_t belowA0 = mask(w, [&](__m128i x) { return _mm_cmplt_epi8(x, bytes(-96)); });
      const uint64_t below90 = mask(w, [&](__m128i x) { return _mm_cmplt_epi8(x, bytes(-112)); });
      auto is = [&](int c) { return mask(v, [&](__m128i x) { return _mm_cmpeq_epi8(x, bytes(c)); }); };
      bad |= (is(0xE0) & belowA0) | (is(0xED) & ~belowA0);
      if (from0xF0) bad |= (is(0xF0) & below90) | (is(0xF4) & ~below90);
    }
    if (bad) break;
    carry = (lead >> 63) | (from0xE0 >> 62) | (from0xF0 >> 61);
  }
  // Back to the lead byte of a sequence that the bytes before i began.
  if (carry) {
    while (i > 0 && (p[i - 1] & 0xC0) == 0x80) --i;
    if (i > 0) --i;
  }
  return i;
}
#endif

// The length of the well-formed start of the n bytes at p.
size_t WellFormedPrefix(const unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  i = WellFormedBlocks(p, n);
#endif
  while (i < n) {
    i += AsciiRun(p, n, i);
    while (i < n && p[i] >= 0x80) {
      const int k = WellFormedAt(p + i, n - i);
      if (k <= 0) return i;
      i += static_cast<size_t>(k);
    }
  }
  return i;
}

// Appends the n bytes at p to Out, each maximal part of an ill-formed sequence as U+FFFD.
// Unless Final, a sequence that the bytes end inside (well-formed so far) is left: the
// bytes taken.
size_t AppendWellFormed(const unsigned char* p, size_t n, bool Final, std::string& Out) {
  size_t i = 0;
  while (i < n) {
    const size_t good = WellFormedPrefix(p + i, n - i);
    Out.append(reinterpret_cast<const char*>(p + i), good);
    i += good;
    if (i >= n) break;
    const int k = WellFormedAt(p + i, n - i);
    if (k == 0 && !Final) break;
    Out.append("\xEF\xBF\xBD");
    i += k == 0 ? n - i : static_cast<size_t>(-k);
  }
  return i;
}

}  // namespace

bool IsValidUTF8(std::string_view Text) {
  return WellFormedPrefix(reinterpret_cast<const unsigned char*>(Text.data()), Text.size()) == Text.size();
}

void RepairUTF8(std::string& Text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size(), good = WellFormedPrefix(p, n);
  if (good == n) return;
  // The ill-formed parts after the well-formed start (where each begins, its length: one to
  // three bytes, each becoming the three of U+FFFD), as long as they are few, and the size of
  // the repaired text.
  struct TPart {
    size_t At, Length;
  };
  std::vector<TPart> parts;
  const size_t fewParts = std::max<size_t>(64, n / 1024);
  size_t size = n;
  for (size_t i = good; i < n;) {
    i += WellFormedPrefix(p + i, n - i);
    if (i >= n) break;
    const int k = WellFormedAt(p + i, n - i);
    const size_t length = k == 0 ? n - i : static_cast<size_t>(-k);
    size += 3 - length;
    if (parts.size() <= fewParts) parts.push_back({i, length});
    i += length;
  }
  if (parts.size() <= fewParts && size <= Text.capacity()) {
    // In place: the text after each part moves up by what the parts up to it add, the last
    // first.
    Text.resize(size);
    char* d = Text.data();
    size_t end = n, shift = size - n;
    for (size_t k = parts.size(); k-- > 0;) {
      const size_t after = parts[k].At + parts[k].Length;
      if (shift > 0) std::memmove(d + after + shift, d + after, end - after);
      shift -= 3 - parts[k].Length;
      std::memcpy(d + parts[k].At + shift, "\xEF\xBF\xBD", 3);
      end = parts[k].At;
    }
    return;
  }
  // Without room for them: a text of the repaired size, written once.
  std::string out;
  ReserveLargeString(out, size, true);
  out.append(Text, 0, good);
  AppendWellFormed(p + good, n - good, true, out);
  Text.swap(out);
}

void TUTF8PieceRepairer::Repair(std::string_view Bytes, std::string& Text) {
  if (!FHeld.empty()) {
    // The sequence held back, with the first bytes of this piece: whole, ill-formed, or
    // still cut (then every byte of the piece is in it).
    const size_t held = FHeld.size();
    FHeld.append(Bytes.substr(0, 4));
    const int k = WellFormedAt(reinterpret_cast<const unsigned char*>(FHeld.data()), FHeld.size());
    if (k == 0) return;
    if (k > 0) Text.append(FHeld, 0, static_cast<size_t>(k));
    else Text.append("\xEF\xBF\xBD");
    // Its bytes reach into the piece (the held ones were well-formed so far).
    Bytes.remove_prefix(static_cast<size_t>(k > 0 ? k : -k) - held);
    FHeld.clear();
  }
  const size_t taken = AppendWellFormed(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(), false, Text);
  FHeld.assign(Bytes.substr(taken));
}

void TUTF8PieceRepairer::Finish(std::string& Text) {
  if (!FHeld.empty()) Text.append("\xEF\xBF\xBD");
  FHeld.clear();
}

// ===========================================================================================
// Decoding a wide text in pieces

TWideTextPieceDecoder::TWideTextPieceDecoder(TEncodingID Encoding)
    : FEncoding(Encoding),
      FUnit(Encoding == encUTF16LE || Encoding == encUTF16BE   ? 2
            : Encoding == encUTF32LE || Encoding == encUTF32BE ? 4
                                                               : 1),
      FHeadDone(FUnit == 1) {}

size_t TWideTextPieceDecoder::DecodeUnits(std::string_view Bytes, bool Last, std::string& Text) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  size_t n = Bytes.size() / FUnit * FUnit;
  if (FUnit == 2 && n > 0 && !Last) {
    // A high surrogate at the end may be paired by the next piece.
    const bool be = FEncoding == encUTF16BE;
    const uint32_t u = be ? (uint32_t(p[n - 2]) << 8 | p[n - 1]) : (uint32_t(p[n - 1]) << 8 | p[n - 2]);
    if (u >= 0xD800 && u <= 0xDBFF) n -= 2;
  }
  if (n == 0) return 0;
  if (FUnit == 2) Text += DecodeUTF16(p, n, FEncoding == encUTF16BE);
  else Text += DecodeUTF32(p, n, FEncoding == encUTF32BE);
  return n;
}

void TWideTextPieceDecoder::Decode(std::string_view Bytes, std::string& Text) {
  if (FUnit == 1) {
    Text.append(Bytes);
    return;
  }
  if (!FHeadDone) {
    // The byte-order mark, as ReadTextFileAs looks for it: the first unit.
    const size_t take = std::min(Bytes.size(), FUnit - FHeld.size());
    FHeld.append(Bytes.substr(0, take));
    Bytes.remove_prefix(take);
    if (FHeld.size() < FUnit) return;
    FHeadDone = true;
    static constexpr char Marks[4][4] = {{'\xFF', '\xFE'}, {'\xFE', '\xFF'}, {'\xFF', '\xFE', 0, 0}, {0, 0, '\xFE', '\xFF'}};
    const size_t mark = FEncoding == encUTF16LE ? 0 : FEncoding == encUTF16BE ? 1 : FEncoding == encUTF32LE ? 2 : 3;
    if (FHeld.compare(0, FUnit, Marks[mark], FUnit) == 0) FHeld.clear();
  }
  if (!FHeld.empty()) {
    // The bytes held back come first: they and this piece are decoded together.
    FHeld.append(Bytes);
    FHeld.erase(0, DecodeUnits(FHeld, false, Text));
    return;
  }
  const size_t used = DecodeUnits(Bytes, false, Text);
  FHeld.assign(Bytes.substr(used));
}

void TWideTextPieceDecoder::Finish(std::string& Text) {
  if (FUnit > 1 && FHeadDone) DecodeUnits(FHeld, true, Text);
  FHeld.clear();
}
