#include "ZelTextInfo.h"

#include <exception>
#include <vector>

#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"
#include "ZelStreams.h"

// ===========================================================================================
// TTextCounter
// ===========================================================================================

namespace {

// Bytes of a text that make it binary: control bytes other than tab, LF, VT, FF, CR, the
// EBCDIC new line and the end-of-file mark (ContainsBinaryBytes).
constexpr bool IsBinaryByte(uint8_t c) {
  return c < 32 && c != 9 && c != 10 && c != 11 && c != 12 && c != 13 && c != 21 && c != 26;
}

// The bytes after which CountTerminatedWords counts a word.
constexpr bool IsWordTerminator(uint8_t c) {
  return c == ' ' || c == '!' || c == '.' || c == '?' || c == '\r' || c == '\n';
}

// White space as Unicode defines it. A byte of 0x80 or more on its own (ill-formed
// UTF-8) is no character, so never white space.
constexpr bool IsWhiteSpaceChar(uint32_t cp, size_t len) {
  if (cp < 0x80) return cp == ' ' || (cp >= 9 && cp <= 13);
  if (len < 2) return false;
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

constexpr size_t SequenceLength(uint8_t b0) {
  if (b0 >= 0xC0 && b0 <= 0xDF) return 2;
  if (b0 >= 0xE0 && b0 <= 0xEF) return 3;
  if (b0 >= 0xF0 && b0 <= 0xF7) return 4;
  return 1;
}

}  // namespace

int64_t CountTextWords(std::string_view Text) {
  // The white space at the end holds no word: count up to the last character that is
  // not white space, and that character's run when nothing ended it.
  size_t end = 0;
  for (size_t i = 0, len = 1; i < Text.size(); i += len) {
    const uint32_t cp = UTF8DecodeChar(Text, i, len);
    if (!IsWhiteSpaceChar(cp, len)) end = i + len;
  }
  const std::string_view solid = Text.substr(0, end);
  int64_t words = CountTerminatedWords(solid);
  if (!solid.empty() && !IsWordTerminator(static_cast<uint8_t>(solid.back()))) ++words;
  return words;
}

bool TTextCounter::Add(std::string_view Piece) {
  if (FBinary) return false;
  if (!FHeld.empty()) {
    // Complete the held character with the first bytes of this piece.
    const size_t need = SequenceLength(static_cast<uint8_t>(FHeld[0]));
    const size_t missing = need - FHeld.size();
    if (Piece.size() < missing) {
      FHeld.append(Piece);
      return true;
    }
    std::string joined;
    joined.swap(FHeld);
    joined.append(Piece.substr(0, missing));
    Count(joined);
    Piece.remove_prefix(missing);
    // An ill-formed sequence may leave a new character start held back.
    return Add(Piece);
  }
  Count(Piece);
  return !FBinary;
}

void TTextCounter::Finish() {
  FFinal = true;
  if (FHeld.empty() || FBinary) return;
  std::string held;
  held.swap(FHeld);
  Count(held);
}

void TTextCounter::Count(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    size_t len = 1;
    uint32_t cp = b;
    if (b >= 0x80) {
      const size_t need = SequenceLength(b);
      if (need > 1 && i + need > n && !FFinal) {
        FHeld.assign(s.substr(i));
        break;
      }
      cp = UTF8DecodeChar(s, i, len);
    }
    // Characters, as UTF8CharCount counts them.
    if (!FStopped) {
      if (cp == 0)
        FStopped = true;
      else if (!(FChars > 0 && cp >= 0x0300 && IsCombiningMark(cp)))
        ++FChars;
    }
    if (FFirstCount < FirstCharsCount) {
      FFirst.append(s.substr(i, len));
      ++FFirstCount;
    }
    // The bytes of the character: binary test, words and line breaks.
    for (size_t k = i; k < i + len; ++k) {
      const uint8_t c = p[k];
      if (c < 32) {
        if (IsBinaryByte(c)) {
          FBinary = true;
          FTotalBytes += static_cast<int64_t>(k - i + 1);
          return;
        }
        switch (c) {
          case '\n':
            ++FLF;
            if (FPrev1 == '\r') ++FCRLF;
            break;
          case '\r': ++FCR; break;
          case 0x15: ++FNL; break;
          case 0x0C: ++FFF; break;
          case 0x0B: ++FVT; break;
          default: break;
        }
      } else if (c == 0x85) {
        if (FPrev1 == 0xC2) ++FNEL;
      } else if (c == 0xA8 || c == 0xA9) {
        if (FPrev1 == 0x80 && FPrev2 == 0xE2) ++(c == 0xA8 ? FLS : FPS);
      }
      const bool term = IsWordTerminator(c);
      if (term && !FPrevTerm) ++FWords;
      FPrevTerm = term;
      FPrev2 = FPrev1;
      FPrev1 = c;
    }
    // The words up to this character, when it is the last one that is not white space.
    if (!IsWhiteSpaceChar(cp, len)) FSolidWords = FWords + (FPrevTerm ? 0 : 1);
    FTotalBytes += static_cast<int64_t>(len);
    i += len;
  }
}

TLineBreakID TTextCounter::LineBreak() const {
  if (FCRLF) return lbCRLF;
  if (FLF) return lbLF;
  if (FCR) return lbCR;
  if (FNL) return lbNL;
  if (FFF) return lbFF;
  if (FNEL) return lbNEL;
  if (FLS) return lbLS;
  if (FPS) return lbPS;
  if (FVT) return lbVT;
  return 0;
}

int64_t TTextCounter::LineBreakCount(TLineBreakID ID) const {
  switch (ID) {
    case lbCRLF: return FCRLF;
    case lbLF: return FLF;
    case lbCR: return FCR;
    case lbNL: return FNL;
    case lbFF: return FFF;
    case lbNEL: return FNEL;
    case lbLS: return FLS;
    case lbPS: return FPS;
    case lbVT: return FVT;
    default: return 0;
  }
}

std::string TTextCounter::FirstChars() const {
  size_t b = 0, e = FFirst.size();
  while (b < e && static_cast<uint8_t>(FFirst[b]) <= 32) ++b;
  while (e > b && static_cast<uint8_t>(FFirst[e - 1]) <= 32) --e;
  return FFirst.substr(b, e - b);
}

// ===========================================================================================
// Decoding a file in blocks
// ===========================================================================================

namespace {

constexpr size_t BlockSize = size_t{1} << 20;

}  // namespace

// Reads the file as Encoding (skipping its byte-order mark) and feeds the text to Counter;
// UTF-8 made well-formed, as the text readers hand it on (detection takes bytes that are
// UTF-8 but for a few for UTF-8). Raises EFOpenError / EReadError.
static void CountFile(const std::string& FileName, TEncodingID Encoding, TTextCounter& Counter) {
  TFileReadStream f(FileName);
  std::string buf, pending;
  std::vector<char> block(BlockSize);
  bool first = true;
  std::string wholeBytes;
  bool whole = false;
  const bool utf8 = Encoding == encUTF8 || Encoding == encUTF8BOM;
  TUTF8PieceRepairer repairer;
  std::string repaired;
  for (;;) {
    const int64_t got = f.Read(block.data(), static_cast<int64_t>(block.size()));
    const bool last = got <= 0;
    pending.append(block.data(), got > 0 ? static_cast<size_t>(got) : 0);
    if (first && (pending.size() >= 5 || last)) {
      pending.erase(0, TextBOMLength(Encoding, pending));
      first = false;
    }
    if (first) continue;
    if (whole) {
      wholeBytes.append(pending);
      pending.clear();
    } else {
      const size_t n = TextDecodableLength(Encoding, pending, last, whole);
      if (whole) {
        wholeBytes.swap(pending);
      } else if (utf8) {
        repaired.clear();
        repairer.Repair(std::string_view(pending).substr(0, n), repaired);
        if (last) repairer.Finish(repaired);
        pending.erase(0, n);
        if (!repaired.empty() && !Counter.Add(repaired)) return;
      } else if (n > 0) {
        const std::string text = DecodeTextBytes(std::string_view(pending).substr(0, n), Encoding);
        pending.erase(0, n);
        if (!Counter.Add(text)) return;
      }
    }
    if (last) break;
  }
  if (whole && !wholeBytes.empty()) Counter.Add(DecodeTextBytes(wholeBytes, Encoding));
  Counter.Finish();
}

// ===========================================================================================
// TTextInfo
// ===========================================================================================

namespace {

struct TLineBreakText {
  TLineBreakID ID;
  const char* Str;
  const char* ISOStr;
};

constexpr TLineBreakText LineBreakTexts[] = {
    {1, "AUTO", "auto"},
    {2, "KEEP", "keep"},
    {3, "SYSTEM", "system"},
    {4, "BINARY", "binary"},
    {6, "RNL - EBCDIC Require New Line (U+0006)", "rnl"},
    {7, "NO LINEBREAK", "nochar"},
    {9, "TAB - Horizontal Tab (U+0009)", "tab"},
    {10, "LF - Unix, Linux, macOS, Mac OS X, Android, AmigaOS, BSD (U+000A)", "lf"},
    {11, "VT - Vertical Tab (U+000B)", "vt"},
    {12, "FF - Unicode Form Feed (U+000C)", "ff"},
    {13, "CR - Classic Mac OS, Apple II, Commodore C64, OS-9 (U+000D)", "cr"},
    {21, "NL - EBCDIC New Line - IBM Mainframe Systems (U+0015)", "nl"},
    {29, "GS - Group Separator (U+001D)", "gs"},
    {30, "RS - Record Separator (U+001E)", "rs"},
    {31, "US - Unit Separator (U+001F)", "us"},
    {37, "LF - EBCDIC Line Feed (U+0025)", "lf_ebcdic"},
    {85, "NEL - Unicode Next Line (U+0085)", "nel"},
    {155, "EOL - ATASCII End Of Line (U+009B)", "eol"},
    {1310, "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)", "crlf"},
    {2028, "LS - Unicode Line Separator (U+2028)", "ls"},
    {2029, "PS - Unicode Paragraph Separator (U+2029)", "ps"},
};

const TLineBreakText* FindLineBreakText(TLineBreakID ID) {
  for (const auto& t : LineBreakTexts)
    if (t.ID == ID) return &t;
  return nullptr;
}

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

std::string TextInfoLineBreakStr(TLineBreakID ID) {
  const TLineBreakText* t = FindLineBreakText(ID);
  return t ? t->Str : "UNKOWN";
}

std::string TextInfoLineBreakISOStr(TLineBreakID ID) {
  const TLineBreakText* t = FindLineBreakText(ID);
  return t ? t->ISOStr : "unknown";
}

TTextInfo::TTextInfo(const std::string& AFileName) {
  Tag = 0;
  Clear();
  if (!AFileName.empty()) ReadFromFile(AFileName);
}

std::string TTextInfo::EncodingAsStr() const { return EncodingName(Encoding, false); }
std::string TTextInfo::LineBreakAsStr() const { return TextInfoLineBreakStr(LineBreak); }
std::string TTextInfo::LineBreakAsISOStr() const { return TextInfoLineBreakISOStr(LineBreak); }

void TTextInfo::Clear() {
  FileName.clear();
  FirstChars.clear();
  Encoding = 0;
  LineBreak = 0;
  Lines = 0;
  Chars = 0;
  Words = 0;
  BOM = false;
}

bool TTextInfo::ReadFromFile(const std::string& AFileName) {
  if (!IsRegularFileName(AFileName)) return false;
  Clear();
  FileName = AFileName;
  try {
    // Detection gives up as soon as the bytes settle that the text holds a NUL: such a
    // file is binary, whatever follows, and is not read further.
    bool nul = false;
    TEncodingID enc = DetectEncodingOrNul(AFileName, true, nul);
    const bool bom = enc > encBOMFlag;
    if (bom) enc -= encBOMFlag;
    TTextCounter counter;
    if (!nul) CountFile(AFileName, enc, counter);
    Encoding = enc;
    BOM = bom;
    if (nul || counter.Binary()) {
      Encoding = encBinary;
      LineBreak = lbBinary;
      return false;
    }
    Chars = Clamp32(counter.Chars());
    Words = Clamp32(counter.Words());
    LineBreak = counter.LineBreak();
    Lines = counter.Empty() ? 0 : Clamp32(counter.LineBreakCount(LineBreak) + 1);
    FirstChars = counter.FirstChars();
    return true;
  } catch (const std::exception&) {
    // A file that exists but cannot be opened or read: nothing read counts.
    const std::string name = FileName;
    Clear();
    FileName = name;
    return false;
  }
}
