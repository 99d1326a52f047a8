#include "ZelDocumentInfoPDF.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "PlatformFiles.h"
#include "ZelByteArrays.h"
#include "ZelDocDOM.h"

namespace {

// PDF's six white-space characters (NUL, tab, line feed, form feed, carriage
// return, blank): any of them separates two tokens.
constexpr std::string_view kPDFWhite(" \t\r\n\f\0", 6);
bool IsPDFWhite(char c) { return kPDFWhite.find(c) != std::string_view::npos; }
// A character that continues a name or a number: no white space, no delimiter.
bool IsPDFRegular(char c) { return !IsPDFWhite(c) && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos; }

// Whether a token may begin at Pos of Text: at its start, after white space or
// a delimiter, or right after "%%EOF". An update that another tool appends to
// a file ending without a line break begins straight after that marker
// ("%%EOF1 0 obj"), and the marker ends there. A digit or letter before Pos
// continues a token: "2 0 obj" inside "12 0 obj" is no header.
bool TokenMayBeginAt(std::string_view Text, size_t Pos) {
  // Past the text's end (a text the budget cut short) nothing begins.
  if (Pos >= Text.size()) return false;
  if (Pos == 0 || !IsPDFRegular(Text[Pos - 1])) return true;
  return Pos >= 5 && Text.substr(Pos - 5, 5) == "%%EOF";
}

// Without the bytes up to code 32 at both ends (the run-time library's Trim).
std::string Trim(std::string_view s) { return TrimControls(s); }


// The first run of decimal digits as a number, wrapping past 64 bits; 0 when none.
int64_t DigitRunValue(std::string_view s) {
  const std::string run = FirstDigitRun(s);
  uint64_t v = 0;
  for (char c : run) v = v * 10 + uint64_t(c - '0');
  return static_cast<int64_t>(v);
}

std::string TrimSet(std::string_view s, std::string_view set) {
  size_t b = 0, e = s.size();
  while (b < e && set.find(s[b]) != std::string_view::npos) ++b;
  while (e > b && set.find(s[e - 1]) != std::string_view::npos) --e;
  return std::string(s.substr(b, e - b));
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The pieces of a dictionary's text between its "/"s, without the bytes up to
// code 32 at both ends: each key's name and what follows it up to the next
// name, of nested dictionaries too. Nothing is copied.
template <typename F>
void ForEachNamePiece(std::string_view Text, F&& Each) {
  for (size_t b = 0;;) {
    const size_t e = std::min(Text.find('/', b), Text.size());
    std::string_view piece = Text.substr(b, e - b);
    while (!piece.empty() && static_cast<uint8_t>(piece.front()) <= 32) piece.remove_prefix(1);
    while (!piece.empty() && static_cast<uint8_t>(piece.back()) <= 32) piece.remove_suffix(1);
    Each(piece);
    if (e == Text.size()) return;
    b = e + 1;
  }
}

// Whether a piece of a dictionary split at "/" names Key: the key's name ends
// with the piece or at white space or a delimiter, whichever of them follows
// it ("Root 1 0 R", "Root\n1 0 R", "W[1 2 1]"). Rest is what follows the name.
bool NamesKey(std::string_view Piece, std::string_view Key, std::string_view& Rest) {
  if (!StartsWith(Piece, Key) || (Piece.size() > Key.size() && IsPDFRegular(Piece[Key.size()]))) return false;
  Rest = Piece.substr(Key.size());
  return true;
}

// The tokens of Text that white space separates.
template <typename F>
void ForEachToken(std::string_view Text, F&& Each) {
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && IsPDFWhite(Text[i])) ++i;
    const size_t b = i;
    while (i < Text.size() && !IsPDFWhite(Text[i])) ++i;
    if (i > b) Each(Text.substr(b, i - b));
  }
}

// An array of integers after a key: "[", the numbers separated by any white
// space, "]"; items that are no integer are passed over. Nothing where the
// value is no array.
void ParseList(std::string_view rest, TIntArray& list) {
  size_t b = 0;
  while (b < rest.size() && IsPDFWhite(rest[b])) ++b;
  if (b >= rest.size() || rest[b] != '[') return;
  rest = rest.substr(b + 1);
  rest = rest.substr(0, rest.find(']'));
  ForEachToken(rest, [&](std::string_view item) {
    int32_t v;
    if (TryStrToInt(std::string(item), v)) list.push_back(v);
  });
}

// The walk over a trailer dictionary from "trailer" on: "<<" at depth 0 opens
// it, every "<<" and ">>" moves the depth, and the ">>" that brings an opened
// dictionary back to depth 0 ends it. It can be resumed as the text grows.
struct TTrailerWalk {
  size_t Pos = 0;
  int Depth = 0;
  bool Opened = false;
  // The position just after the closing ">>", or npos while it is not in Text.
  size_t Run(const std::string& Text) {
    for (; Pos + 1 < Text.size(); ++Pos) {
      if (Text[Pos] == '<' && Text[Pos + 1] == '<') {
        if (Depth == 0) Opened = true;
        ++Depth;
      }
      if (Text[Pos] == '>' && Text[Pos + 1] == '>') {
        --Depth;
        if (Depth == 0 && Opened) return Pos + 2;
      }
    }
    return std::string::npos;
  }
};

// The offset that the file's last "startxref" names: the number after the
// keyword and the blanks or line ends after it, 64 bits wide; the "%%EOF"
// line may follow or be missing. The keyword is looked for backwards from the
// end in pieces, the first of FirstPiece bytes and each next one larger, no
// further than Limit bytes from the end; false where there is none, or the
// last one has no number in the 128 bytes after it.
bool FindStartXRef(TReadStream& Stream, int64_t FirstPiece, int64_t Limit, int64_t& Offset) {
  constexpr std::string_view kKeyword = "startxref";
  constexpr size_t kAfter = 128;  // the bytes after the keyword that may hold its number
  const int64_t size = Stream.Size();
  const int64_t stop = size - std::min(size, Limit);
  int64_t from = size, piece = FirstPiece;
  // The first bytes of the piece searched before: where a keyword that begins
  // in this piece ends, and the bytes after it.
  std::string carry;
  while (from > stop) {
    const int64_t n = std::min(piece, from - stop);
    from -= n;
    Stream.SetPosition(from);
    std::string bytes = ReadBytesBounded(Stream, n);
    if (static_cast<int64_t>(bytes.size()) != n) return false;
    bytes += carry;
    const size_t k = bytes.rfind(kKeyword);
    if (k != std::string::npos) {
      const std::string_view after = std::string_view(bytes).substr(k + kKeyword.size(), kAfter);
      size_t b = 0;
      while (b < after.size() && static_cast<uint8_t>(after[b]) <= 32) ++b;
      size_t e = b;
      while (e < after.size() && after[e] >= '0' && after[e] <= '9') ++e;
      return e > b && TryStrToInt64(after.substr(b, e - b), Offset) && Offset >= 0;
    }
    carry = bytes.substr(0, kKeyword.size() - 1 + kAfter);
    piece = std::min<int64_t>(piece * 4, 256 << 10);
  }
  return false;
}

// The end of the header "N G obj" that begins Text (after white space): the
// position after "obj"; npos where the bytes there are no object's header.
// Number, where given, receives N (-1 beyond 32 bits).
size_t ObjectHeaderEnd(std::string_view Text, int64_t* Number = nullptr) {
  size_t i = 0;
  const auto white = [&] {
    const size_t b = i;
    while (i < Text.size() && static_cast<uint8_t>(Text[i]) <= 32) ++i;
    return i > b;
  };
  const auto digits = [&] {
    const size_t b = i;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') ++i;
    return i > b;
  };
  white();
  const size_t n = i;
  if (!digits()) return std::string_view::npos;
  const size_t nEnd = i;
  if (!white() || !digits()) return std::string_view::npos;
  white();
  if (Text.substr(i, 3) != "obj") return std::string_view::npos;
  if (Number) {
    int32_t v;
    *Number = TryStrToInt(std::string(Text.substr(n, nEnd - n)), v) ? v : -1;
  }
  return i + 3;
}

// How far from where "startxref" or a /Prev names it a section is looked
// for, when the bytes there begin none: files whose offset is off by a few
// bytes (a line end counted twice, an edit by hand).
constexpr int64_t kSectionSlack = 1024;
// The same for an object whose entry's offset is a few bytes off: its header
// with its number is looked for this far.
constexpr int64_t kObjectSlack = 256;

// The pieces in which a section's text is read: each section costs about its
// own size, not the rest of the file.
constexpr int64_t kSectionPiece = 1000;

// The longest line of a classic table's entries (20 bytes each, a subsection
// header a few more): a run of bytes that long without a line end before the
// "trailer" (a hole of zeros, other data) ends the table.
constexpr size_t kLongestTableLine = 100;

// A field of a cross-reference stream row: the big-endian value of its Width
// bytes. Leading zero bytes may make it as wide as it likes; a value beyond 63
// bits is no offset or number of any file and saturates.
int64_t XRefFieldValue(const uint8_t* Bytes, int64_t Width) {
  uint64_t v = 0;
  for (int64_t k = 0; k < Width; ++k) {
    if (v >> 55) return INT64_MAX;
    v = (v << 8) | Bytes[k];
  }
  return static_cast<int64_t>(v);
}

// The dictionary of a stream object's text ("<<...>> stream" and the data)
// and its stored data: StreamLength bytes where it is not -1, else /Length
// bytes, else up to "endstream". False where the text holds no stream.
bool StoredData(std::string_view ObjectText, int64_t StreamLength, std::string_view& Dict,
                       std::string_view& Stored) {
  // The dictionary runs to its closing brackets; the data follow "stream" and
  // its end of line.
  const size_t dictEnd = PDFSkipObject(ObjectText, 0);
  Dict = ObjectText.substr(0, dictEnd);
  size_t kw = ObjectText.find("stream", dictEnd);
  if (kw == std::string_view::npos) return false;
  size_t start = kw + 6;
  if (ObjectText.substr(start, 2) == "\r\n") start += 2;
  else if (start < ObjectText.size() && (ObjectText[start] == '\n' || ObjectText[start] == '\r')) ++start;
  if (start > ObjectText.size()) return false;
  size_t end = ObjectText.size();
  int64_t length = 0;
  bool isRef = false;
  if (StreamLength >= 0 && StreamLength <= static_cast<int64_t>(ObjectText.size() - start)) {
    end = start + size_t(StreamLength);
  } else if (PDFDictInteger(Dict, "Length", length, &isRef) && !isRef && length >= 0 &&
             length <= static_cast<int64_t>(ObjectText.size() - start)) {
    end = start + size_t(length);
  } else {
    const size_t es = ObjectText.rfind("endstream");
    if (es == std::string_view::npos || es < start) return false;
    end = es;
    if (end > start && ObjectText[end - 1] == '\n') --end;
    if (end > start && ObjectText[end - 1] == '\r') --end;
  }
  Stored = ObjectText.substr(start, end - start);
  return true;
}

// Whether the stream of this dictionary can be read: stored (no /Filter) or
// Flate-compressed without a predictor (Flate then true).
bool StreamFilter(std::string_view Dict, bool& Flate) {
  Flate = false;
  std::string filter;
  if (!PDFDictValue(Dict, "Filter", filter)) return true;
  filter = TrimSet(TrimSet(filter, kPDFWhite), "[]");
  filter = TrimSet(filter, kPDFWhite);
  if (filter != "/FlateDecode" && filter != "/Fl") return false;
  int64_t predictor = 0;
  std::string parms;
  if (PDFDictValue(Dict, "DecodeParms", parms) && PDFDictInteger(parms, "Predictor", predictor) && predictor > 1)
    return false;
  Flate = true;
  return true;
}

// A zlib inflater whose state is freed however its use ends (a piece that
// cannot be read raises).
struct TInflater {
  z_stream Z{};
  bool Ok = inflateInit(&Z) == Z_OK;
  TInflater() = default;
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  ~TInflater() {
    if (Ok) inflateEnd(&Z);
  }
};

// PDFDocEncoding, the encoding of text strings without a byte-order mark:
// ISO-8859-1 but for the code points of 0x18 to 0x1F (spacing accents), 0x80
// to 0x9E (typographic signs and letters) and 0xA0 (the euro sign). 0x7F, 0x9F
// and 0xAD stand for no character: they give U+FFFD, so that a byte a
// producer should not have written shows as such instead of as an invisible
// control character or soft hyphen (0 in the table marks them).
constexpr char16_t kPDFDoc18[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kPDFDoc80[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                    0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                    0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                    0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

char16_t PDFDocCodePoint(uint8_t b) {
  if (b >= 0x18 && b <= 0x1F) return kPDFDoc18[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return kPDFDoc80[b - 0x80] ? kPDFDoc80[b - 0x80] : char16_t(0xFFFD);
  if (b == 0x7F || b == 0xAD) return 0xFFFD;
  return b;
}

void AppendUTF8(std::string& Out, char16_t c) {
  if (c < 0x80) {
    Out += static_cast<char>(c);
  } else if (c < 0x800) {
    Out += static_cast<char>(0xC0 | (c >> 6));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    Out += static_cast<char>(0xE0 | (c >> 12));
    Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

TDocumentInfoPDF::TDocumentInfoPDF(const std::string& FileName, bool AReadOutMetaInfo)
    : ReadOutMetaInfo(AReadOutMetaInfo) {
  Tag = 0;
  Clear();
  if (!FileName.empty()) ReadFromFile(FileName);
}

TDocumentInfoPDF::~TDocumentInfoPDF() = default;

bool TDocumentInfoPDF::StringsDecrypted() const { return FEncrypted && FSecurity && FSecurity->Usable(); }

void TDocumentInfoPDF::Clear() {
  FXRefTable.clear();
  FCompressed.clear();
  FEncryptObjectNumber = 0;
  FEncryptDict.clear();
  FEncrypted = false;
  FFileID.clear();
  FSecurity.reset();
  FLastObjectCompressed = false;
  FObjStmTexts.clear();
  FPageCount = 0;
  FMetaApplication.clear();
  FMetaAuthor.clear();
  FMetaCreated.clear();
  FMetaKeywords.clear();
  FMetaModified.clear();
  FMetaTitle.clear();
  FMetaSubject.clear();
  FMetaCreatedWith.clear();
  FPDFVersion.clear();
  FInfoObjectNumber = 0;
  FRootObjectNumber = 0;
  FMetadataObjectNumber = 0;
  FPagesObjectNumber = 0;
  FPendingPrev = 0;
  FHeaderOffset = 0;
  FInflated = 0;
  FNearStart = 0;
  FNearHeld = 0;
  FNearBytes.clear();
  FSectionElsewhere = false;
}

static TDateTime DateTextToDateTime(const std::string& s) {
  if (s.empty() || s == "0000-00-00 00:00:00") return 0;
  return ISODateTimeToDateTime(s);
}
TDateTime TDocumentInfoPDF::GetMetaCreatedAsDateTime() const { return DateTextToDateTime(FMetaCreated); }
TDateTime TDocumentInfoPDF::GetMetaModifiedAsDateTime() const { return DateTextToDateTime(FMetaModified); }

bool TDocumentInfoPDF::ReadFromFile(const std::string& FileName) {
  if (!IsRegularFileName(FileName)) return false;
  // Every read starts from an empty table, so nothing of an earlier file mixes in.
  Clear();
  FFileName = FileName;
  // The page count comes from the page tree where the file has a readable one,
  // so that only its structure is read; the byte search over the whole file
  // counts the pages of the others. Where neither gives a count, the result
  // says so: no page count is no count of 0 pages. A file that breaks the
  // reading of its structure (a read that fails, bytes that no rule expected)
  // reads as other broken files do: what was read is kept, and where the
  // structure gave no count, the search counts the pages. Only the thread's
  // read stop ends a read by an exception.
  bool counted = false;
  try {
    counted = ReadStructure(FileName);
  } catch (const EReadStopped&) {
    throw;
  } catch (const std::exception&) {
    counted = FPageCount > 0;
  }
  if (counted) return true;
  try {
    return CountPages(FileName);
  } catch (const EReadStopped&) {
    throw;
  } catch (const std::exception&) {
    FPageCount = 0;
    return false;
  }
}

bool TDocumentInfoPDF::ReadStructure(const std::string& FileName) {
  TFileReadStream stream(FileName);
  const int64_t size = stream.Size();
  if (size < 35) return false;
  FXRefBytesLeft = XRefBytesBase + XRefBytesPerFileByte * size;
  FXRefEntriesLeft = XRefEntriesBase + XRefEntriesPerFileByte * size;
  FInflateLeft = InflateBase + InflatePerFileByte * size;
  FTableNumbers = TableNumbersBase + size / FileBytesPerTableNumber;
  FCompressedLeft = CompressedBase + size / FileBytesPerCompressed;
  FSectionSearchLeft = SectionSearchBase + SectionSearchPerFileByte * size;
  FObjStmInflateLeft = ObjStmInflateBase + ObjStmInflatePerFileByte * size;
  // The offsets count from where "%PDF-" stands: after a few bytes (a
  // byte-order mark, a line of a script that served the file) they are not
  // those of the file. It is looked for in the first kilobyte.
  FHeaderOffset = 0;
  stream.SetPosition(0);
  const std::string head = ReadBytesBounded(stream, 1024 + 9);
  const size_t header = head.find("%PDF-");
  if (header != std::string::npos && header < 1024) FHeaderOffset = static_cast<int64_t>(header);
  if (ReadOutMetaInfo) ReadVersion(stream);
  int64_t offset;
  if (!FindStartXRef(stream, StartXRefSearchBytes, StartXRefSearchLimit, offset)) return false;
  ReadXRef(stream, offset);
  ReadEncryption(stream);
  if (ReadOutMetaInfo && FInfoObjectNumber > 0) ReadInfo(stream, FInfoObjectNumber);
  if (FRootObjectNumber > 0) ReadCatalog(stream, FRootObjectNumber);
  const bool counted = CountPagesFromTree(stream);
  if (ReadOutMetaInfo && FMetadataObjectNumber > 0) ReadXMP(stream, FMetadataObjectNumber);
  return counted;
}

bool TDocumentInfoPDF::CountPages(const std::string& FileName) {
  FPageCount = 0;
  TFileReadStream stream(FileName);
  // A file too large to be searched through is not read whole: its pages are
  // not counted.
  if (stream.Size() > PageSearchLimit) return false;
  constexpr int64_t kBlock = 1 << 20;
  constexpr size_t kCarry = 13;  // the 8 bytes before "/Page" and the keyword itself
  std::string buf;
  size_t searchFrom = 0;
  for (;;) {
    const std::string block = ReadBytesBounded(stream, kBlock);
    const bool last = static_cast<int64_t>(block.size()) < kBlock;
    buf += block;
    // An occurrence is judged once the byte after it is in the buffer; those in
    // the last five bytes wait for the next block (or, at the end, never count).
    size_t p = buf.find("/Page", searchFrom);
    while (p != std::string::npos && p + 5 < buf.size()) {
      const unsigned char next = static_cast<unsigned char>(buf[p + 5]);
      const bool letter = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z');
      if (!letter) {
        const size_t from = p >= 8 ? p - 8 : 0;
        const std::string before = Trim(std::string_view(buf).substr(from, p - from));
        if (before.size() >= 5 && before.compare(before.size() - 5, 5, "/Type") == 0) ++FPageCount;
      }
      p = buf.find("/Page", p + 1);
    }
    if (last) break;
    if (buf.size() > kCarry) buf.erase(0, buf.size() - kCarry);
    searchFrom = buf.size() >= 5 ? buf.size() - 5 : 0;
  }
  // No page object found is no count: those of object streams are not seen.
  return FPageCount > 0;
}

bool TDocumentInfoPDF::ReadVersion(TReadStream& Stream) {
  Stream.SetPosition(FHeaderOffset);
  const std::string head = ReadBytesBounded(Stream, 9);
  if (!StartsWith(head, "%PDF-")) return false;
  FPDFVersion = Trim(std::string_view(head).substr(5));
  return true;
}

void TDocumentInfoPDF::ParseCatalog(std::string_view Text, int32_t& Metadata, int32_t& Pages) {
  Metadata = 0;
  Pages = 0;
  ForEachNamePiece(Text, [&](std::string_view piece) {
    std::string_view rest;
    if (NamesKey(piece, "Pages", rest))
      Pages = static_cast<int32_t>(DigitRunValue(rest));
    else if (NamesKey(piece, "Metadata", rest))
      Metadata = static_cast<int32_t>(DigitRunValue(rest));
  });
}

bool TDocumentInfoPDF::ReadCatalog(TReadStream& Stream, int32_t Number) {
  std::string text;
  ReadObject(Stream, Number, text);
  int32_t metadata, pages;
  ParseCatalog(text, metadata, pages);
  if (metadata > 0) FMetadataObjectNumber = metadata;
  if (pages > 0) FPagesObjectNumber = pages;
  return !text.empty();
}

std::unique_ptr<TKeyValueArrayObj> TDocumentInfoPDF::ParseInfoDictionary(TReadStream& Stream,
                                                                         int32_t Number) {
  auto result = std::make_unique<TKeyValueArrayObj>();
  std::string text;
  ReadObject(Stream, Number, text);
  if (text.empty()) return result;
  // Strings of an object out of an object stream were decrypted with the stream.
  const bool direct = !FLastObjectCompressed;
  const int32_t generation = direct ? FXRefTable[size_t(Number)].Generation : 0;
  size_t b = 0;
  while (b < text.size() && (text[b] == '<' || IsPDFWhite(text[b]))) ++b;
  std::string key, value;
  bool keyMode = true, escaped = false;
  char opener = 0;
  int nesting = 0;
  // Values given as references to string objects ("/Title 12 0 R", as some
  // producers write every value), each key with its object number.
  std::vector<std::pair<std::string, int32_t>> references;
  // A key whose value is no string (a reference, a name, a number) ends where
  // the next key begins.
  const auto endKey = [&] {
    const std::string k = TrimSet(key, kPDFWhite);
    key.clear();
    if (k.size() < 2 || k[0] != '/') return;
    const size_t nameEnd = std::min(k.size(), k.find_first_of(kPDFWhite));
    const std::string_view rest(std::string_view(k).substr(nameEnd));
    int64_t number = 0;
    bool isRef = false;
    const std::string pair = "<< /V " + std::string(rest) + " >>";
    if (PDFDictInteger(pair, "V", number, &isRef) && isRef && number > 0 && number <= MaxObjectNumber)
      references.emplace_back(k.substr(1, nameEnd - 1), static_cast<int32_t>(number));
  };
  for (size_t i = b; i + 1 < text.size(); ++i) {
    const char c = text[i];
    bool ended = false;
    if (keyMode) {
      if (c == '/' && !TrimSet(key, kPDFWhite).empty()) endKey();
      if (c == '(' || c == '<') {
        keyMode = false;
        escaped = false;
        opener = c;
        nesting = 0;
      }
    } else if (opener == '<') {
      ended = c == '>';
    } else {
      // A literal string ends at its unescaped closing parenthesis; balanced
      // pairs inside it need no escape.
      if (!escaped && c == '(') ++nesting;
      if (!escaped && c == ')' && nesting-- == 0) ended = true;
      escaped = !escaped && c == '\\';
    }
    (keyMode ? key : value) += c;
    if (ended) {
      keyMode = true;
      const std::string k = TrimSet(TrimSet(key, kPDFWhite), "/");
      const std::string decoded = StringValue(value, Number, generation, direct);
      if (!k.empty()) result->Add(k, decoded);
      key.clear();
      value.clear();
    }
  }
  if (keyMode) endKey();
  // Each reference of the keys read is followed one level, to a string object
  // at an offset or in an object stream; anything else there gives no value.
  // So a dictionary costs at most one object read for each of these keys.
  static const std::set<std::string_view> wanted = {"Title",    "Author",  "Subject",      "Keywords",
                                                    "Creator", "Producer", "CreationDate", "ModDate"};
  std::set<std::string> named;
  std::vector<std::pair<std::string, int32_t>> resolved;
  for (const auto& [name, number] : references)
    if (wanted.count(name) && named.insert(name).second && result->IndexOfKey(name) < 0)
      resolved.emplace_back(name, number);
  // Those of them that lie in object streams are taken out of each stream in
  // one reading of it, all together.
  std::map<int32_t, std::vector<int32_t>> packed;
  for (const auto& [name, number] : resolved)
    if (const TXRefCompressed* where = PackedPlace(number)) packed[where->StreamNumber].push_back(number);
  for (const auto& [stream, numbers] : packed) ReadCompressedObjects(Stream, stream, numbers);
  for (const auto& [name, number] : resolved) {
    std::string target;
    ReadObject(Stream, number, target);
    const bool targetDirect = !FLastObjectCompressed;
    const size_t tb = PDFSkipWhite(target, 0);
    if (tb >= target.size() || (target[tb] != '(' && target[tb] != '<') || target.compare(tb, 2, "<<") == 0 ||
        PDFSkipWhite(target, PDFSkipObject(target, tb)) != target.size())
      continue;
    const std::string_view token = std::string_view(target).substr(tb, PDFSkipObject(target, tb) - tb);
    const int32_t targetGeneration = targetDirect ? FXRefTable[size_t(number)].Generation : 0;
    result->Add(name, StringValue(token, number, targetGeneration, targetDirect));
  }
  return result;
}

std::string TDocumentInfoPDF::StringValue(std::string_view Token, int32_t Number, int32_t Generation,
                                          bool Direct) const {
  std::string bytes;
  if (!FEncrypted || !Direct || !PDFStringBytes(Token, bytes)) {
    std::string decoded;
    DecodePDFString(Token, decoded);
    return decoded;
  }
  // An encrypted string is decrypted or left empty: its cipher bytes are no text.
  std::string plain;
  if (!FSecurity || !FSecurity->DecryptString(Number, Generation, bytes, plain)) return std::string();
  return PDFTextToUTF8(plain);
}

bool TDocumentInfoPDF::ReadInfo(TReadStream& Stream, int32_t Number) {
  if (Number <= 0 || (Number >= static_cast<int64_t>(FXRefTable.size()) && !FindCompressed(Number))) return false;
  const std::unique_ptr<TKeyValueArrayObj> dict = ParseInfoDictionary(Stream, Number);
  if (dict->Items.empty()) return false;
  const auto get = [&](const char* key) { return dict->GetValue(key, ""); };
  FMetaTitle = get("Title");
  FMetaAuthor = get("Author");
  FMetaSubject = get("Subject");
  FMetaKeywords = get("Keywords");
  FMetaApplication = get("Creator");
  FMetaCreatedWith = get("Producer");
  FMetaCreated = get("CreationDate");
  FMetaModified = get("ModDate");
  std::string d;
  PDFDateToText(FMetaCreated, d);
  FMetaCreated = d;
  PDFDateToText(FMetaModified, d);
  FMetaModified = d;
  return true;
}

void TDocumentInfoPDF::XMPValue(const TDocDOM& DOM, const std::string& TagName, bool IsDate,
                                std::string& Value) const {
  Value.clear();
  const TDOMNode* node = DOM.FindNodeByTagName(TagName);
  if (node == nullptr) return;
  Value = Trim(node->GetText(" "));
  if (IsDate) Value = ReplaceAll(Value.substr(0, 19), "T", " ");
}

bool TDocumentInfoPDF::ReadXMP(TReadStream& Stream, int32_t Number) {
  std::string text;
  int64_t length = -1;
  ReadObject(Stream, Number, text, &length);
  std::string data;
  std::string_view packet;
  if (!FLastObjectCompressed && !text.empty()) {
    // The packet is decrypted where the file encrypts its metadata, and
    // inflated where it is Flate-compressed.
    const bool decrypt = FEncrypted && (!FSecurity || FSecurity->EncryptMetadata());
    if (StreamData(text, Number, FXRefTable[size_t(Number)].Generation, decrypt, data, length)) packet = data;
  }
  text.clear();
  text.shrink_to_fit();
  while (!packet.empty() && static_cast<uint8_t>(packet.front()) <= 32) packet.remove_prefix(1);
  while (!packet.empty() && static_cast<uint8_t>(packet.back()) <= 32) packet.remove_suffix(1);
  TDocDOM dom;
  dom.MaxNodes = MetadataNodeBudget(Stream.Size());
  dom.ParseText(packet);
  const auto fill = [&](std::string& field, const char* tag, bool isDate) {
    if (field.empty() || (isDate && field == "0000-00-00 00:00:00")) XMPValue(dom, tag, isDate, field);
  };
  fill(FMetaTitle, "dc:title", false);
  fill(FMetaAuthor, "dc:creator", false);
  fill(FMetaSubject, "dc:subject", false);
  fill(FMetaKeywords, "pdf:Keywords", false);
  fill(FMetaCreated, "xmp:CreateDate", true);
  fill(FMetaModified, "xmp:ModifyDate", true);
  fill(FMetaApplication, "xmp:CreatorTool", false);
  fill(FMetaCreatedWith, "pdf:Producer", false);
  return !packet.empty();
}

bool TDocumentInfoPDF::PDFStringBytes(std::string_view S, std::string& Bytes) {
  Bytes.clear();
  if (S.size() >= 2 && S.front() == '<' && S.back() == '>') {
    std::string hex;
    for (char c : S.substr(1, S.size() - 2))
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\0') hex += c;
    if (hex.size() % 2) hex += '0';
    const TByteArr bytes = HexToByteArr(hex, "");
    Bytes.assign(bytes.begin(), bytes.end());
    return true;
  }
  if (S.size() < 2 || S.front() != '(' || S.back() != ')') return false;
  const std::string_view in = S.substr(1, S.size() - 2);
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      // An end of line inside a string is one line feed, whatever its form.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
      Bytes += '\n';
      continue;
    }
    if (c != '\\' || i + 1 >= in.size()) {
      Bytes += c;
      continue;
    }
    c = in[++i];
    switch (c) {
      case 'n': Bytes += '\n'; break;
      case 'r': Bytes += '\r'; break;
      case 't': Bytes += '\t'; break;
      case 'b': Bytes += '\b'; break;
      case 'f': Bytes += '\f'; break;
      case '\r':  // a line continued: the backslash and the end of line are no text
        if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        break;
      case '\n': break;
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0';
          for (int k = 0; k < 2 && i + 1 < in.size() && in[i + 1] >= '0' && in[i + 1] <= '7'; ++k)
            v = v * 8 + (in[++i] - '0');
          Bytes += static_cast<char>(v & 0xFF);
        } else {
          Bytes += c;  // "\(", "\)", "\\" and any other character stand for themselves
        }
    }
  }
  return true;
}

std::string TDocumentInfoPDF::PDFTextToUTF8(std::string_view Bytes) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(Bytes[i]); };
  if (Bytes.size() >= 2 && ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0xFF && b(1) == 0xFE))) {
    std::string utf8 = ByteArrToUTF8(TByteArr(Bytes.begin(), Bytes.end()));
    // The byte-order mark marks the encoding; it is no part of the text.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
    return utf8;
  }
  if (Bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return std::string(Bytes.substr(3));
  std::string utf8;
  utf8.reserve(Bytes.size());
  for (const char c : Bytes) AppendUTF8(utf8, PDFDocCodePoint(static_cast<uint8_t>(c)));
  return utf8;
}

void TDocumentInfoPDF::DecodePDFString(std::string_view S, std::string& Result) {
  std::string bytes;
  if (PDFStringBytes(S, bytes))
    Result = PDFTextToUTF8(bytes);
  else
    Result = std::string(S);
}

void TDocumentInfoPDF::PDFDateToText(std::string_view S, std::string& Result) {
  if (StartsWith(S, "D:")) S.remove_prefix(2);
  Result = StampToText(S.substr(0, 14));
}

// ---------------------------------------------------------------------------
// Cross-references
// ---------------------------------------------------------------------------

bool TDocumentInfoPDF::ReadXRef(TReadStream& Stream, int64_t Offset) {
  // The chain of sections is followed in a loop; an offset read before ends
  // it, and so does the end of the walk's budget.
  std::set<int64_t> seen;
  bool result = false;
  for (;;) {
    if (!seen.insert(Offset).second) break;
    std::string text;
    const int64_t at = SectionStart(Stream, Offset);
    if (at >= 0) ReadXRefSection(Stream, at, text);
    FPendingPrev = 0;
    if (StartsWith(text, "xref"))
      result = ReadXRefTable(Stream, text) || result;
    else if (at >= 0)
      result = ReadXRefStream(Stream, text, at) || result;
    if (FPendingPrev <= 0 || FXRefBytesLeft <= 0 || FXRefEntriesLeft <= 0) break;
    Offset = FPendingPrev;
  }
  return result;
}

std::string_view TDocumentInfoPDF::NearBytes(TReadStream& Stream, int64_t From, int64_t Count, int64_t Ahead) {
  From = std::clamp<int64_t>(From, 0, Stream.Size());
  Count = std::clamp<int64_t>(Count, 0, Stream.Size() - From);
  if (From < FNearStart || From + Count > FNearStart + FNearHeld) {
    const int64_t n = std::min(Count + std::max<int64_t>(0, Ahead), Stream.Size() - From);
    // The holder only grows: the bytes are read into it as they are, and it
    // is not cleared for each read.
    if (static_cast<int64_t>(FNearBytes.size()) < n) FNearBytes.resize(size_t(n));
    FNearStart = From;
    FNearHeld = 0;
    Stream.SetPosition(From);
    FNearHeld = Stream.Read(FNearBytes.data(), n);
  }
  const int64_t at = From - FNearStart;
  return std::string_view(FNearBytes.data() + at, size_t(std::clamp<int64_t>(FNearHeld - at, 0, Count)));
}

int64_t TDocumentInfoPDF::SectionStart(TReadStream& Stream, int64_t Offset) {
  const int64_t size = Stream.Size();
  // The bytes at a place, charged to the budget of the search, not to that of
  // the sections' text: a long chain of updates whose offsets are a few bytes
  // off costs the walk what its sections hold. Once the search's budget is
  // spent, its bytes are charged to the walk's, which then ends the chain.
  // Where they are read now, Ahead bytes more are read with them (and not
  // charged): the first piece of a section's text that begins there.
  const auto bytesAt = [&](int64_t from, int64_t count, int64_t ahead) {
    from = std::max<int64_t>(0, from);
    count = std::max<int64_t>(0, std::min(count, size - from));
    const int64_t own = std::min(count, std::max<int64_t>(0, FSectionSearchLeft));
    const int64_t walk = std::min(count - own, std::max<int64_t>(0, FXRefBytesLeft));
    FSectionSearchLeft -= own;
    FXRefBytesLeft -= walk;
    return NearBytes(Stream, from, own + walk, ahead);
  };
  const auto searchLeft = [&] { return FSectionSearchLeft > 0 || FXRefBytesLeft > 0; };
  // A table's keyword or an object's header at Pos of Text, after white
  // space, where a token begins (not "xref" at the end of "startxref", nor
  // "2 0 obj" inside "12 0 obj"); npos where neither begins there, or where
  // Text (cut short by the budget) does not reach Pos.
  const auto sectionAt = [](std::string_view Text, size_t Pos) {
    size_t i = Pos;
    while (i < Text.size() && static_cast<uint8_t>(Text[i]) <= 32) ++i;
    if (!TokenMayBeginAt(Text, i)) return std::string_view::npos;
    if (Text.substr(i, 4) == "xref") return i;
    if (ObjectHeaderEnd(Text.substr(i)) != std::string_view::npos) return i;
    return std::string_view::npos;
  };
  // Where the offset names it, counted from the header, or from the file's
  // first byte where that is where the section stands (a file whose producer
  // wrote the bytes before the header itself).
  std::vector<int64_t> places = {Offset + FHeaderOffset};
  if (FHeaderOffset > 0) places.push_back(Offset);
  // The bytes at the first place are read with the first piece of the text
  // of a section that begins there: a section where its offset names it costs
  // one read of about a piece. Beyond that place, all that the search may
  // look at is read at once, and the section's text is then read out of it
  // where it lies there; so is all of it at once for each section after one
  // that stood elsewhere (a chain of updates a few bytes off): one read for
  // each section of either chain.
  const auto holdAll = [&] {
    if (Offset >= 0 && searchLeft())
      NearBytes(Stream, Offset - kSectionSlack, FHeaderOffset + 2 * kSectionSlack + 256);
  };
  for (const int64_t c : places) {
    if (c < 0 || c >= size || !searchLeft()) continue;
    if (c != places.front() || FSectionElsewhere) holdAll();
    const std::string_view bytes = bytesAt(c - 5, 64 + std::min<int64_t>(c, 5), kSectionPiece);
    const size_t pos = size_t(std::min<int64_t>(c, 5));
    const size_t k = sectionAt(bytes, pos);
    if (k != std::string::npos) {
      FSectionElsewhere = c != places.front();
      return c - int64_t(pos) + int64_t(k);
    }
  }
  FSectionElsewhere = true;
  // A few bytes off: the nearest table, or object whose dictionary names the
  // type /XRef, within kSectionSlack bytes of either place (of two as near,
  // the earlier; of the two places, the first). The window's places are
  // looked at nearest first, so that a section a few bytes off costs a few
  // looks, not one for each byte of the window.
  int64_t best = -1, bestDistance = INT64_MAX;
  holdAll();
  for (const int64_t c : places) {
    if (c < 0 || c - kSectionSlack >= size || !searchLeft()) continue;
    const int64_t from = std::max<int64_t>(0, c - kSectionSlack);
    const std::string_view window = bytesAt(from, c + kSectionSlack + 256 - from, 0);
    if (window.size() < 4) continue;
    // The places of a keyword in the window, found once: whether an object's
    // dictionary names /XRef before its "stream" is asked of each header.
    std::vector<size_t> xrefTypes, streams;
    bool keywordsFound = false;
    const auto nextOf = [](const std::vector<size_t>& At, size_t Pos) {
      const auto it = std::lower_bound(At.begin(), At.end(), Pos);
      return it == At.end() ? std::string::npos : *it;
    };
    const auto foundAt = [&](size_t p) {
      // A section begins a line, follows white space or the end marker.
      if (p > 0 && static_cast<uint8_t>(window[p - 1]) > 32 &&
          !(p >= 5 && window.compare(p - 5, 5, "%%EOF") == 0))
        return false;
      if (window[p] == 'x') return window.compare(p, 4, "xref") == 0;
      if (window[p] < '0' || window[p] > '9') return false;
      const size_t h = ObjectHeaderEnd(window.substr(p));
      if (h == std::string_view::npos) return false;
      if (!keywordsFound) {
        for (size_t k = window.find("/XRef"); k != std::string::npos; k = window.find("/XRef", k + 1))
          xrefTypes.push_back(k);
        for (size_t k = window.find("stream"); k != std::string::npos; k = window.find("stream", k + 1))
          streams.push_back(k);
        keywordsFound = true;
      }
      const size_t type = nextOf(xrefTypes, p + h), kw = nextOf(streams, p + h);
      return type != std::string::npos && kw != std::string::npos && type < kw;
    };
    // The places p of the window with p + 4 <= its size, no further than
    // kSectionSlack after c; at each distance the one before c first.
    const int64_t last = std::min<int64_t>(int64_t(window.size()) - 4, c + kSectionSlack - from);
    const int64_t at = c - from;
    for (int64_t d = 0; d < bestDistance && (at - d >= 0 || at + d <= last); ++d) {
      if (at - d >= 0 && at - d <= last && foundAt(size_t(at - d))) {
        best = from + at - d;
        bestDistance = d;
      } else if (d > 0 && at + d >= 0 && at + d <= last && foundAt(size_t(at + d))) {
        best = from + at + d;
        bestDistance = d;
      }
    }
  }
  return best;
}

int64_t TDocumentInfoPDF::ObjectStart(TReadStream& Stream, int64_t Offset, int32_t Number) {
  const int64_t size = Stream.Size();
  // Counted from the header, or (a file whose offsets count the bytes before
  // it) from the first byte: where the object's header names its number, else
  // where an object's header stands at all; a header begins where a token
  // does.
  const auto headerAt = [&](std::string_view Bytes, size_t Pos, int64_t& N) {
    return TokenMayBeginAt(Bytes, Pos) &&
           ObjectHeaderEnd(Bytes.substr(Pos), &N) != std::string_view::npos;
  };
  std::vector<int64_t> places = {Offset + FHeaderOffset};
  if (FHeaderOffset > 0) places.push_back(Offset);
  int64_t fallback = -1;
  for (const int64_t c : places) {
    if (c >= size) continue;
    // The bytes before it as well: a "%%EOF" right before the header.
    const int64_t from = c - std::min<int64_t>(c, 5);
    Stream.SetPosition(from);
    const std::string head = ReadBytesBounded(Stream, 48 + (c - from));
    int64_t n = -1;
    if (!headerAt(head, size_t(c - from), n)) continue;
    if (n == Number) return c;
    if (fallback < 0) fallback = c;
  }
  if (fallback >= 0) return fallback;
  // A few bytes off (an entry that counts a line end more or less): the
  // nearest header of this object's number within kObjectSlack bytes.
  int64_t best = -1, bestDistance = INT64_MAX;
  for (const int64_t c : places) {
    if (c - kObjectSlack >= size) continue;
    const int64_t from = std::max<int64_t>(0, c - kObjectSlack);
    Stream.SetPosition(from);
    const std::string window = ReadBytesBounded(Stream, c + kObjectSlack + 48 - from);
    for (size_t p = 0; p < window.size() && from + int64_t(p) <= c + kObjectSlack; ++p) {
      int64_t n = -1;
      const int64_t distance = std::abs(from + int64_t(p) - c);
      if (window[p] >= '0' && window[p] <= '9' && distance < bestDistance && headerAt(window, p, n) && n == Number) {
        best = from + int64_t(p);
        bestDistance = distance;
      }
    }
  }
  return best;
}

void TDocumentInfoPDF::ReadXRefSection(TReadStream& Stream, int64_t Offset, std::string& Text) {
  Text.clear();
  if (Offset < 0 || Offset > Stream.Size()) return;
  // The text of a section runs to "startxref". Reading stops early where what
  // follows cannot change it: once a table's trailer dictionary has closed, or
  // once a stream object's dictionary has met its "stream" keyword. So each
  // section costs about its own size, not the rest of the file. Bytes that
  // cannot be a section end it: no "xref" or object number at its offset, a
  // table line longer than any, a stream dictionary beyond MaxObjectBytes.
  // The walk's budget is charged with the bytes of the section itself, not
  // with the rest of the last piece read: a chain of thousands of small
  // updates costs what its sections hold.
  int64_t budget = FXRefBytesLeft;
  size_t extent = std::string::npos;  // where the section's own bytes end in what was read
  size_t lead = 0;           // blanks and control bytes before the section
  size_t startxref = std::string::npos;
  size_t trailer = std::string::npos;
  TTrailerWalk walk;
  size_t cut = std::string::npos;  // just after a closed trailer dictionary
  size_t lineStart = std::string::npos;  // where the table's current line began
  bool streamFound = false;
  bool starved = false;  // the budget, not the file, ended the reading
  bool refused = false;  // the bytes are no section
  int64_t pos = Offset;
  for (;;) {
    const int64_t left = std::max<int64_t>(0, Stream.Size() - pos);
    if (budget < std::min(kSectionPiece, left)) starved = true;
    const int64_t n = std::min(std::min(kSectionPiece, left), std::max<int64_t>(0, budget));
    // Out of what the search for the section read, where it holds them.
    const std::string_view piece = n > 0 ? NearBytes(Stream, pos, n) : std::string_view();
    const int64_t got = static_cast<int64_t>(piece.size());
    pos += got;
    budget -= got;
    const size_t from = Text.size() >= 9 ? Text.size() - 8 : 0;
    Text.append(piece);
    startxref = Text.find("startxref", from);
    if (startxref != std::string::npos) {
      extent = startxref;
      break;
    }
    while (lead < Text.size() && static_cast<uint8_t>(Text[lead]) <= 32) ++lead;
    if (lead == Text.size() ? Text.size() >= size_t(kSectionPiece) : Text[lead] != 'x' && (Text[lead] < '0' || Text[lead] > '9')) {
      refused = true;
      break;
    }
    if (Text.size() - lead >= 4) {
      if (Text.compare(lead, 4, "xref") == 0) {
        if (trailer == std::string::npos) {
          trailer = Text.find("trailer", from >= lead ? from : lead);
          walk.Pos = trailer;
        }
        if (trailer != std::string::npos) {
          cut = walk.Run(Text);
          if (cut != std::string::npos) {
            extent = cut;
            break;
          }
        } else {
          if (lineStart == std::string::npos) lineStart = lead;
          size_t i = std::max(lineStart, from);
          for (; i < Text.size(); ++i) {
            if (Text[i] == '\r' || Text[i] == '\n') lineStart = i + 1;
            else if (i - lineStart >= kLongestTableLine) break;
          }
          if (i < Text.size()) {
            // The table ends before a trailer: its entries up to this line.
            extent = lineStart;
            break;
          }
        }
      } else {
        const size_t kw = Text.find("stream", from >= lead ? from : lead);
        if (kw != std::string::npos && Text.find("<<", lead) < kw) {
          streamFound = true;
          extent = kw + 6;
          break;
        }
        if (static_cast<int64_t>(Text.size() - lead) > MaxObjectBytes) {
          refused = true;
          break;
        }
      }
    }
    if (n < 10 || got < n) break;
  }
  FXRefBytesLeft -= static_cast<int64_t>(std::min(extent, Text.size()));
  // The budget ran out inside the section: it is not read at all.
  if (refused || (starved && extent == std::string::npos)) {
    Text.clear();
    return;
  }
  if (cut != std::string::npos) {
    Text = Text.substr(lead, cut - lead);
    return;
  }
  if (startxref != std::string::npos) {
    Text = Trim(std::string_view(Text).substr(0, startxref));
  } else if (lineStart != std::string::npos && extent == lineStart) {
    Text.resize(lineStart);
    Text.erase(0, lead);
    return;
  } else if (streamFound) {
    Text.erase(0, lead);
  }
  const size_t t = Text.find("trailer");
  if (t == std::string::npos || Text.find(">>", t) == std::string::npos) return;
  TTrailerWalk whole{t};
  const size_t end = whole.Run(Text);
  if (end != std::string::npos) Text.resize(end);
}

bool TDocumentInfoPDF::ReadXRefTable(TReadStream& Stream, const std::string& Text) {
  const std::string body = Trim(std::string_view(Text).substr(std::min<size_t>(4, Text.size())));
  std::string entries, dictText;
  const size_t t = body.find("trailer");
  if (t != std::string::npos) {
    entries = Trim(std::string_view(body).substr(0, t));
    dictText = Trim(std::string_view(body).substr(t + 7));
  } else {
    entries = body;
  }
  const int64_t fileSize = Stream.Size();
  int64_t number = 0;
  bool added = false;
  // Free entries are no objects. They are entered after the stream that a
  // hybrid file's trailer names (/XRefStm), whose entries take precedence over
  // them (Word marks the objects of its object streams free in the table), and
  // they keep the older sections' entries of their numbers out (an update that
  // frees an object deletes it).
  std::vector<std::pair<int64_t, int32_t>> freeEntries;
  // Each line ends with a carriage return, a line feed or both, whatever the
  // lines around it end with (an entry has an end of two bytes of its own);
  // its tokens are separated by any white space. Two tokens are a subsection
  // header (its first object number; the count is not read), three an entry
  // (offset, generation, type). An entry whose offset or generation is no
  // number is passed over and uses up no object number.
  const std::string_view all(entries);
  for (size_t i = 0; i < all.size();) {
    size_t e = all.find_first_of("\r\n", i);
    if (e == std::string_view::npos) e = all.size();
    const std::string_view line = all.substr(i, e - i);
    i = e + 1;
    std::string_view tokens[3];
    size_t count = 0;
    ForEachToken(line, [&](std::string_view t) {
      if (count < 3) tokens[count] = t;
      ++count;
    });
    if (count == 0) continue;
    if (--FXRefEntriesLeft < 0) break;
    if (count < 3) {
      int32_t n;
      if (count == 2 && TryStrToInt(std::string(tokens[0]), n)) number = n;
      continue;
    }
    int64_t offset;
    int32_t generation;
    if (!TryStrToInt64(std::string(tokens[0]), offset) || !TryStrToInt(std::string(tokens[1]), generation)) continue;
    if (tokens[2] == "f")
      freeEntries.emplace_back(number, generation);
    else
      added = AddXRefEntry(number, generation, tokens[2][0], offset, fileSize) || added;
    ++number;
  }
  TXRefTrailer trailer;
  ParseTrailerDictionary(dictText, trailer);
  ApplyTrailer(trailer);
  // A hybrid file lists the objects of its object streams in a stream that the
  // table's trailer names; the table's objects at offsets came first and win.
  if (trailer.XRefStm > 0 && trailer.XRefStm <= fileSize && FXRefBytesLeft > 0 && FXRefEntriesLeft > 0) {
    std::string text;
    const int64_t at = SectionStart(Stream, trailer.XRefStm);
    if (at >= 0) ReadXRefSection(Stream, at, text);
    if (at >= 0 && !StartsWith(text, "xref")) added = ReadXRefStream(Stream, text, at) || added;
  }
  for (const auto& [n, generation] : freeEntries) AddXRefEntry(n, generation, 'f', 0, fileSize);
  FPendingPrev = trailer.Prev;
  return added;
}

void TDocumentInfoPDF::ParseTrailerDictionary(std::string_view Text, TXRefTrailer& Trailer) {
  Trailer = TXRefTrailer();
  ForEachNamePiece(Text, [&](std::string_view piece) {
    std::string_view rest;
    const auto key = [&](std::string_view k) { return NamesKey(piece, k, rest); };
    const auto num32 = [&] { return static_cast<int32_t>(static_cast<uint32_t>(DigitRunValue(rest))); };
    if (key("Info")) Trailer.Info = num32();
    else if (key("Prev")) Trailer.Prev = DigitRunValue(rest);
    else if (key("Size")) Trailer.Size = num32();
    else if (key("Length")) Trailer.Length = DigitRunValue(rest);
    else if (key("Root")) Trailer.Root = num32();
    else if (key("Columns")) Trailer.Columns = num32();
    else if (key("Predictor")) Trailer.Predictor = num32();
    else if (key("W")) ParseList(rest, Trailer.W);
    else if (key("Index")) ParseList(rest, Trailer.Index);
    else if (key("Encrypt")) Trailer.Encrypt = num32();
    else if (key("XRefStm")) Trailer.XRefStm = DigitRunValue(rest);
  });
  // The encryption dictionary where it is written in place, and the file
  // identifier's first string, read as a whole dictionary value.
  std::string value;
  if (PDFDictValue(Text, "Encrypt", value) && StartsWith(value, "<<")) Trailer.EncryptDict = value;
  if (PDFDictValue(Text, "ID", value) && StartsWith(value, "[")) {
    const size_t b = value.find_first_of("<(");
    if (b != std::string::npos) {
      const size_t e = PDFSkipObject(value, b);
      PDFStringBytes(std::string_view(value).substr(b, e - b), Trailer.ID);
    }
  }
}

bool TDocumentInfoPDF::ApplyTrailer(const TXRefTrailer& Trailer) {
  if (FInfoObjectNumber == 0) FInfoObjectNumber = Trailer.Info;
  if (FRootObjectNumber == 0) FRootObjectNumber = Trailer.Root;
  if (FEncryptObjectNumber == 0 && FEncryptDict.empty()) {
    FEncryptObjectNumber = Trailer.Encrypt;
    FEncryptDict = Trailer.EncryptDict;
  }
  if (FFileID.empty()) FFileID = Trailer.ID;
  return Trailer.Info != 0 || Trailer.Root != 0;
}

bool TDocumentInfoPDF::ReadXRefStream(TReadStream& Stream, const std::string& Text, int64_t Offset) {
  const int64_t fileSize = Stream.Size();
  int32_t own;
  // Its own entry as the file's offsets count: from the header where they do.
  if (TryStrToInt(FirstDigitRun(Text), own))
    AddXRefEntry(own, 0, 'n', Offset >= FHeaderOffset ? Offset - FHeaderOffset : Offset, fileSize);
  const size_t open = Text.find("<<");
  const size_t kw = Text.find("stream");
  if (open == std::string::npos || kw == std::string::npos) return false;
  std::string dictText;
  if (kw >= 1 && kw - 1 > open + 2) dictText = Text.substr(open + 2, kw - 1 - (open + 2));
  TXRefTrailer trailer;
  ParseTrailerDictionary(TrimSet(dictText, "\r\n<>"), trailer);
  ApplyTrailer(trailer);
  FPendingPrev = trailer.Prev;

  // The rows are decoded where they were inflated; nothing is copied. A
  // stream without /Filter whose data are no zlib stream holds its rows as
  // they stand (qpdf's --qdf writes them so); one of another filter is not read.
  std::string filter;
  PDFDictValue(dictText, "Filter", filter);
  filter = TrimSet(TrimSet(filter, kPDFWhite), "[]");
  if (!filter.empty() && filter != "/FlateDecode" && filter != "/Fl") return false;
  std::string rowsData;
  bool truncated = false;
  if (!InflateStream(Stream, trailer.Length, rowsData, truncated, int64_t(kw) + 1, Offset) &&
      (!filter.empty() || !InflateStream(Stream, trailer.Length, rowsData, truncated, int64_t(kw) + 1, Offset, true)))
    return false;
  // Exactly three widths, none negative, each row inside the data. With a PNG
  // predictor (10 to 15) every row begins with its filter byte; without one
  // (no /Predictor, or 1) the rows are the fields alone. Of a stream that the
  // budget cut short, the whole rows are read.
  if (trailer.W.size() != 3) return false;
  const bool png = trailer.Predictor >= 10 && trailer.Predictor <= 15;
  if (!png && trailer.Predictor != 0 && trailer.Predictor != 1) return false;
  const int64_t skip = png ? 1 : 0;
  int64_t width = skip;
  for (int32_t w : trailer.W) {
    if (w < 0) return false;
    width += w;
  }
  const int64_t len = static_cast<int64_t>(rowsData.size());
  if (width <= skip || (len % width != 0 && !truncated)) return false;
  const int64_t rows = len / width;
  if (png) {
    // The PNG filters with one byte per pixel: None, Sub, Up, Average, Paeth.
    auto* d = reinterpret_cast<uint8_t*>(rowsData.data());
    for (int64_t r = 0; r < rows; ++r) {
      uint8_t* row = d + r * width;
      const uint8_t* up = r > 0 ? d + (r - 1) * width : nullptr;
      for (int64_t i = 1; i < width; ++i) {
        const int a = i > 1 ? row[i - 1] : 0, b = up ? up[i] : 0, c = (up && i > 1) ? up[i - 1] : 0;
        int pred = 0;
        switch (row[0]) {
          case 0: break;
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
          }
          default: return false;
        }
        row[i] = static_cast<uint8_t>(row[i] + pred);
      }
    }
  }
  // Object numbers: counting from 0 or from the one start given, or the ranges
  // of the pairs, walked as the rows go (never built as a list).
  const TIntArray& index = trailer.Index;
  const bool useList = index.size() >= 4 && index.size() % 2 == 0;
  int64_t counter = (index.size() == 2) ? index[0] : 0;
  size_t pair = 0;
  int64_t inPair = 0;
  bool added = false;
  for (int64_t r = 0; r < rows; ++r) {
    if (--FXRefEntriesLeft < 0) break;
    if (r % 65536 == 65535) CheckReadStop(FFileName);
    const uint8_t* row = reinterpret_cast<const uint8_t*>(rowsData.data()) + r * width;
    int64_t number = counter;
    bool haveNumber = true;
    if (useList) {
      while (pair < index.size() / 2 && inPair >= std::max<int64_t>(0, index[pair * 2 + 1])) {
        ++pair;
        inPair = 0;
      }
      haveNumber = pair < index.size() / 2;
      if (haveNumber) number = int64_t(index[pair * 2]) + inPair;
      ++inPair;
    }
    // A type field of width 0 means type 1.
    int64_t fields[3] = {trailer.W[0] == 0 ? 1 : 0, 0, 0};
    size_t pos = size_t(skip);
    for (int f = 0; f < 3; ++f) {
      const int32_t w = trailer.W[f];
      if (w > 0) fields[f] = XRefFieldValue(row + pos, w);
      pos += size_t(w);
    }
    if (haveNumber && fields[0] == 1)
      added = AddXRefEntry(number, static_cast<int32_t>(std::min<int64_t>(fields[2], INT32_MAX)), 'x', fields[1],
                           fileSize) || added;
    // A free object: no object, and older sections' entries of its number are not used.
    if (haveNumber && fields[0] == 0)
      AddXRefEntry(number, static_cast<int32_t>(std::min<int64_t>(fields[2], INT32_MAX)), 'f', 0, fileSize);
    // An object inside an object stream: the stream's number and the place in it.
    if (haveNumber && fields[0] == 2) added = AddCompressedEntry(number, fields[1], fields[2]) || added;
    if (!useList) ++counter;
  }
  return added;
}

bool TDocumentInfoPDF::InflateStream(TReadStream& Stream, int64_t Length, std::string& Data, bool& Truncated,
                                     int64_t StreamPos, int64_t ObjOffset, bool Stored) {
  Data.clear();
  Truncated = false;
  if (Length < 1) return false;
  // The keyword's end of line and the data of a small stream (a section of
  // a chain of updates) lie among the bytes its dictionary was read from.
  int64_t start = ObjOffset + StreamPos + 5;
  const std::string_view two = NearBytes(Stream, start, 2);
  start += (two.size() == 2 && two[0] == '\r' && two[1] == '\n') ? 2 : 1;
  // The length is checked against the file before anything is read. The data
  // are read in pieces as they are inflated, and no further than the end of
  // the stream or of the budget: a /Length that runs over more of the file is
  // neither read nor held.
  if (start > Stream.Size() || Length > Stream.Size() - start)
    throw EReadError("Stream read error");
  Stream.SetPosition(start);
  if (Stored) {
    // As far as the bound and the budget allow, as an inflated stream.
    const int64_t n = std::min({Length, MaxInflatedXRefSize, std::max<int64_t>(0, FInflateLeft)});
    Data = ReadBytesBounded(Stream, n);
    if (static_cast<int64_t>(Data.size()) != n) throw EReadError("Stream read error");
    Truncated = n < Length;
    FInflateLeft -= n;
    return true;
  }
  int64_t at = start, left = Length;
  return InflatePieces(
      [&] {
        const int64_t n = std::min<int64_t>(left, 4096);
        const std::string_view piece = n > 0 ? NearBytes(Stream, at, n) : std::string_view();
        if (static_cast<int64_t>(piece.size()) != n) throw EReadError("Stream read error");
        at += n;
        left -= n;
        return piece;
      },
      MaxInflatedXRefSize, Data, Truncated);
}

bool TDocumentInfoPDF::AddXRefEntry(int64_t Number, int32_t Generation, char EntryType, int64_t Offset,
                                    int64_t FileSize) {
  if (Offset < 0 || Offset > FileSize) return false;
  if (Number < 0 || Number > std::min(MaxObjectNumber, FileSize) || Number >= FTableNumbers) return false;
  // A newer section placed the object inside an object stream.
  if (FCompressed.count(static_cast<int32_t>(Number))) return false;
  if (Number >= static_cast<int64_t>(FXRefTable.size())) FXRefTable.resize(size_t(Number) + 1);
  TXRefEntry& e = FXRefTable[size_t(Number)];
  if (e.Used) return false;
  e.Offset = Offset;
  e.Generation = Generation;
  e.EntryType = EntryType;
  e.Used = true;
  return true;
}

bool TDocumentInfoPDF::AddCompressedEntry(int64_t Number, int64_t StreamNumber, int64_t Index) {
  if (Number <= 0 || Number > MaxObjectNumber || StreamNumber <= 0 || StreamNumber > MaxObjectNumber ||
      Index < 0 || Index > MaxObjectNumber || Number == StreamNumber)
    return false;
  // The first entry given for a number wins, as in the table of offsets.
  if (Number < static_cast<int64_t>(FXRefTable.size()) && FXRefTable[size_t(Number)].Used) return false;
  if (FCompressedLeft <= 0) return false;
  const bool added = FCompressed
                         .emplace(static_cast<int32_t>(Number),
                                  TXRefCompressed{static_cast<int32_t>(StreamNumber), static_cast<int32_t>(Index)})
                         .second;
  if (added) --FCompressedLeft;
  return added;
}

const TXRefCompressed* TDocumentInfoPDF::FindCompressed(int32_t Number) const {
  const auto it = FCompressed.find(Number);
  return it == FCompressed.end() ? nullptr : &it->second;
}

const TXRefCompressed* TDocumentInfoPDF::PackedPlace(int32_t Number) const {
  // An object in an object stream, unless a newer section gave it an offset.
  const bool direct = Number > 0 && Number < static_cast<int64_t>(FXRefTable.size()) &&
                      FXRefTable[size_t(Number)].Used;
  return direct ? nullptr : FindCompressed(Number);
}

void TDocumentInfoPDF::ReadObject(TReadStream& Stream, int32_t Number, std::string& Text, int64_t* StreamLength) {
  FLastObjectCompressed = false;
  Text.clear();
  if (StreamLength) *StreamLength = -1;
  if (const TXRefCompressed* where = PackedPlace(Number)) {
    auto taken = FObjStmTexts.find(Number);
    if (taken == FObjStmTexts.end()) {
      ReadCompressedObjects(Stream, where->StreamNumber, {Number});
      taken = FObjStmTexts.find(Number);
    }
    if (taken != FObjStmTexts.end()) Text = taken->second;
    FLastObjectCompressed = true;
    return;
  }
  ReadDirectObject(Stream, Number, Text, StreamLength);
}

void TDocumentInfoPDF::ReadDirectObject(TReadStream& Stream, int32_t Number, std::string& Text, int64_t* StreamLength,
                                        bool AllowStream, TStreamPlace* Place) {
  Text.clear();
  if (StreamLength) *StreamLength = -1;
  if (Place) *Place = TStreamPlace();
  if (Number <= 0 || Number >= static_cast<int64_t>(FXRefTable.size())) return;
  const TXRefEntry e = FXRefTable[size_t(Number)];
  // A free entry is no object, and an entry no section filled has no offset:
  // either reads as empty text.
  if (!e.Used || e.EntryType == 'f') return;
  const int64_t at = ObjectStart(Stream, e.Offset, Number);
  if (at < 0) return;
  // The object's bytes from its offset, read in pieces that double while they
  // do not yet hold its value whole, never beyond MaxObjectBytes: the header
  // "N G obj", the value, and for a stream the data that its /Length gives
  // (or, without one, up to "endstream"). No search for "endobj" runs on.
  const int64_t left = Stream.Size() - at;
  const int64_t most = std::min(left, MaxObjectBytes);
  std::string t;
  // False where no more bytes came.
  const auto readTo = [&](int64_t want) {
    want = std::min(want, most);
    const size_t had = t.size();
    if (static_cast<int64_t>(had) >= want) return false;
    Stream.SetPosition(at + static_cast<int64_t>(had));
    t += ReadBytesBounded(Stream, want - static_cast<int64_t>(had));
    return t.size() > had;
  };
  const auto white = [&](size_t i) {
    while (i < t.size() && static_cast<uint8_t>(t[i]) <= 32) ++i;
    return i;
  };
  readTo(1000);
  const size_t v = ObjectHeaderEnd(t);
  if (v == std::string::npos) return;
  size_t end = 0, next = 0;
  for (;;) {
    end = PDFSkipObject(t, v);
    next = end < t.size() ? white(end) : t.size();
    // The value ended, and the keyword after it ("stream", "endobj") is there.
    if (next + 6 <= t.size() || !readTo(static_cast<int64_t>(t.size()) * 2)) break;
  }
  const size_t first = PDFSkipWhite(t, v);
  if (t.compare(first, 6, "endobj") == 0) return;
  if (end >= t.size()) {
    // The value runs to the end of the file (an object without its end), or
    // on beyond the bound (no object).
    if (static_cast<int64_t>(t.size()) >= left) Text = Trim(std::string_view(t).substr(first));
    return;
  }
  if (!AllowStream || t.compare(next, 6, "stream") != 0) {
    Text = t.substr(first, end - first);
    return;
  }
  // A stream: its data begin after the keyword and its end of line.
  size_t data = next + 6;
  readTo(static_cast<int64_t>(data) + 2);
  if (t.compare(data, 2, "\r\n") == 0) data += 2;
  else if (data < t.size() && (t[data] == '\n' || t[data] == '\r')) ++data;
  int64_t length = -1, value = 0;
  bool isRef = false;
  if (PDFDictInteger(std::string_view(t).substr(v, end - v), "Length", value, &isRef)) {
    if (!isRef) {
      length = value;
    } else if (value > 0 && value <= INT32_MAX && value != Number) {
      // A /Length written as a reference: the number of an object at an offset.
      std::string lengthText;
      ReadDirectObject(Stream, static_cast<int32_t>(value), lengthText, nullptr, false);
      if (!TryStrToInt64(lengthText, length)) length = -1;
    }
  }
  if (Place && length >= 0 && length <= left - static_cast<int64_t>(data)) {
    // The data stay in the file; their caller reads them piece by piece.
    Place->Start = at + static_cast<int64_t>(data);
    Place->Length = length;
    Text = t.substr(first, data - first);
    return;
  }
  if (length >= 0 && length <= most - static_cast<int64_t>(data)) {
    readTo(static_cast<int64_t>(data) + length);
    if (static_cast<int64_t>(t.size()) < static_cast<int64_t>(data) + length) return;
    t.resize(data + size_t(length));
    if (StreamLength) *StreamLength = length;
  } else {
    // Without a usable /Length, the data run to "endstream".
    size_t from = data;
    for (;;) {
      const size_t k = t.find("endstream", from);
      if (k != std::string::npos) {
        Text = t.substr(first, k + 9 - first);
        return;
      }
      from = std::max(data, t.size() >= 8 ? t.size() - 8 : 0);
      if (!readTo(static_cast<int64_t>(t.size()) * 2)) return;
    }
  }
  Text = t.substr(first);
  Text += "\nendstream";
}

namespace {

// Walks an object stream's data as they come, piece by piece, to take objects
// out of it: its header of pairs (object number, offset) up to /First, in
// which for each object the pair at its place (or, where that names another
// object, the first pair of its number) gives where it begins, and the pair
// after it where it ends at the latest; then the bytes up to the objects'
// places are passed over, and each object's value is kept as far as it goes.
// Nothing else of the stream is held, and the walk needs the stream no
// further than the last of the objects.
class TObjStmScan {
 public:
  // Objects: each object's number and its place among the stream's objects.
  TObjStmScan(int64_t N, int64_t First, const std::vector<std::pair<int32_t, int32_t>>& Objects, int64_t MaxObject)
      : FN(N), FFirst(First), FMaxObject(MaxObject), FLeft(Objects.size()) {
    for (const auto& [number, index] : Objects) {
      FObjects.emplace_back();
      FObjects.back().Index = index;
      FObjects.back().Number = number;
    }
  }
  // False once nothing more is wanted.
  bool Feed(std::string_view Piece) {
    while (!Piece.empty() && FLeft > 0) {
      if (FPos < FFirst) {
        const size_t n = size_t(std::min<int64_t>(FFirst - FPos, int64_t(Piece.size())));
        Header(Piece.substr(0, n));
        Piece.remove_prefix(n);
        FPos += int64_t(n);
        if (FPos == FFirst) EndOfHeader();
        continue;
      }
      if (!FHeaderEnded) EndOfHeader();
      const int64_t from = FPos, to = FPos + int64_t(Piece.size());
      for (TObject& o : FObjects) {
        const int64_t b = std::max(from, o.Start), e = std::min(to, o.End);
        if (o.Done || b >= e) continue;
        o.Value.append(Piece.substr(size_t(b - from), size_t(e - b)));
        if (e >= o.End) {
          Finish(o);
        } else if (int64_t(o.Value.size()) > FMaxObject) {
          o.Value.clear();
          Drop(o);
        } else if (o.Value.size() >= o.NextCheck) {
          // Whether the value ended, looked at as its text doubles.
          o.NextCheck = o.Value.size() * 2;
          const size_t vb = PDFSkipWhite(o.Value, 0);
          if (vb < o.Value.size() && PDFSkipObject(o.Value, vb) < o.Value.size()) Finish(o);
        }
      }
      FPos = to;
      Piece = std::string_view();
    }
    return FLeft > 0;
  }
  // The value of the K-th object (empty where it was not found). Where the
  // stream Ended, its end ends a value still open; where its data are Damaged
  // after the value (a wrong checksum at their end), a dictionary, array or
  // string that closed is taken; a value the budget cut short is none.
  std::string Value(size_t K, bool Ended, bool Damaged) {
    if (Ended && !FHeaderEnded && FPos >= FFirst) EndOfHeader();
    TObject& o = FObjects[K];
    if (!o.Done && o.Start >= 0 && FPos > o.Start) {
      const size_t b = PDFSkipWhite(o.Value, 0), e = PDFSkipObject(o.Value, b);
      const char open = b < o.Value.size() ? o.Value[b] : 0,
                 last = e > b && e <= o.Value.size() ? o.Value[e - 1] : 0;
      const bool closed = (open == '<' && last == '>') || (open == '[' && last == ']') || (open == '(' && last == ')');
      if (Ended || (Damaged && closed && PDFSkipWhite(o.Value, e) == o.Value.size())) Finish(o);
    }
    return o.Found ? o.Value : std::string();
  }

 private:
  struct TObject {
    int64_t Index = 0, Number = 0;
    int64_t AtPlace = -1, AtPlacePair = -1, AtPlaceEnd = -1;
    int64_t ByNumber = -1, ByNumberPair = -1, ByNumberEnd = -1;
    int64_t Start = -1, End = INT64_MAX;
    std::string Value;
    size_t NextCheck = 256;
    bool Done = false, Found = false;
  };
  // Numbers separated by white space (and comments); digits beyond 18 are
  // dropped, so that no number overflows.
  void Header(std::string_view Bytes) {
    for (const char c : Bytes) {
      if (FInComment) {
        FInComment = c != '\r' && c != '\n';
      } else if (c >= '0' && c <= '9') {
        if (FToken.size() < 18) FToken += c;
      } else {
        if (!FToken.empty()) Token();
        FInComment = c == '%';
      }
    }
  }
  void Token() {
    int64_t v = 0;
    for (const char c : FToken) v = v * 10 + (c - '0');
    FToken.clear();
    if (FPairs >= FN) return;
    if (!FHaveNumber) {
      FPairNumber = v;
      FHaveNumber = true;
      return;
    }
    FHaveNumber = false;
    const int64_t pair = FPairs++;
    for (TObject& o : FObjects) {
      // The pair after the one taken ends the object.
      if (o.AtPlace >= 0 && o.AtPlaceEnd < 0 && pair == o.AtPlacePair + 1) o.AtPlaceEnd = v;
      if (o.ByNumber >= 0 && o.ByNumberEnd < 0 && pair == o.ByNumberPair + 1) o.ByNumberEnd = v;
      if (pair == o.Index && FPairNumber == o.Number) {
        o.AtPlace = v;
        o.AtPlacePair = pair;
      } else if (FPairNumber == o.Number && o.ByNumber < 0) {
        o.ByNumber = v;
        o.ByNumberPair = pair;
      }
    }
  }
  void EndOfHeader() {
    FHeaderEnded = true;
    if (!FToken.empty()) Token();
    for (TObject& o : FObjects) {
      const int64_t at = o.AtPlace >= 0 ? o.AtPlace : o.ByNumber;
      const int64_t end = o.AtPlace >= 0 ? o.AtPlaceEnd : o.ByNumberEnd;
      if (at < 0 || at > INT64_MAX / 2 - FFirst) {
        Drop(o);
        continue;
      }
      o.Start = FFirst + at;
      o.End = end > at && end < INT64_MAX / 2 - FFirst ? FFirst + end : INT64_MAX;
    }
  }
  void Finish(TObject& O) {
    const size_t b = PDFSkipWhite(O.Value, 0);
    O.Value = O.Value.substr(b, PDFSkipObject(O.Value, b) - b);
    O.Found = true;
    Drop(O);
  }
  void Drop(TObject& O) {
    if (!O.Done) --FLeft;
    O.Done = true;
  }

  const int64_t FN, FFirst, FMaxObject;
  size_t FLeft;  // the objects not yet done
  std::vector<TObject> FObjects;
  int64_t FPos = 0;
  std::string FToken;
  int64_t FPairs = 0, FPairNumber = 0;
  bool FHaveNumber = false, FHeaderEnded = false, FInComment = false;
};

}  // namespace

void TDocumentInfoPDF::ReadCompressedObjects(TReadStream& Stream, int32_t StreamNumber,
                                             const std::vector<int32_t>& Numbers) {
  // Each object is taken out once: those taken before (or that could not be)
  // are not looked for again.
  std::vector<std::pair<int32_t, int32_t>> objects;  // number and place
  for (const int32_t number : Numbers) {
    const TXRefCompressed* where = PackedPlace(number);
    if (where && where->StreamNumber == StreamNumber && FObjStmTexts.try_emplace(number).second)
      objects.emplace_back(number, where->Index);
  }
  if (objects.empty()) return;
  // The object stream itself is an object at an offset, never inside another:
  // its dictionary, and where its data lie in the file.
  std::string object;
  TStreamPlace place;
  ReadDirectObject(Stream, StreamNumber, object, nullptr, true, &place);
  if (object.empty()) return;
  const int32_t generation = FXRefTable[size_t(StreamNumber)].Generation;
  const std::string_view dict = std::string_view(object).substr(0, PDFSkipObject(object, 0));
  int64_t n = 0, first = 0;
  bool flate = false;
  if (!PDFDictInteger(dict, "N", n) || !PDFDictInteger(dict, "First", first) || n < 0 || first < 0 ||
      n > first / 2 + 1 || !StreamFilter(dict, flate))
    return;
  // The stored data piece by piece: out of the file, or (where the stream's
  // length had to be looked for) out of the object's text, which holds them
  // within MaxObjectBytes. Where the file is encrypted, each piece is
  // decrypted as it comes, so that neither the stored stream nor a decrypted
  // copy of it is ever held whole.
  std::string_view stored;
  const bool fromFile = place.Start >= 0;
  if (!fromFile) {
    std::string_view unused;
    if (!StoredData(object, -1, unused, stored)) return;
  }
  std::unique_ptr<TPDFSecurityHandler::TStreamDecrypter> decrypter;
  if (FEncrypted && (!FSecurity || !(decrypter = FSecurity->StreamDecrypter(StreamNumber, generation))))
    return;
  if (fromFile) Stream.SetPosition(place.Start);
  int64_t fileLeft = fromFile ? place.Length : 0;
  std::string piece(size_t(64 << 10), '\0'), plain;
  bool finished = false;  // the decrypter gave what it held back
  // The next piece as stored; empty at the end.
  const auto raw = [&]() -> std::string_view {
    if (!fromFile) {
      const std::string_view p = stored.substr(0, std::min<size_t>(stored.size(), 1 << 20));
      stored.remove_prefix(p.size());
      return p;
    }
    const int64_t k = std::min<int64_t>(fileLeft, int64_t(piece.size()));
    if (k > 0 && !ReadFull(Stream, piece.data(), k)) throw EReadError("Stream read error");
    fileLeft -= k;
    return std::string_view(piece.data(), size_t(k));
  };
  // The file's reads look at the thread's read stop, and the inflating at
  // every mebibyte it gives; what is decrypted is no more than what was read.
  const auto next = [&]() -> std::string_view {
    if (!decrypter) return raw();
    // A piece may decrypt to nothing (the cipher holds back a block): the
    // next one is read, and at the end what was held back is given.
    while (!finished) {
      const std::string_view p = raw();
      if (p.empty()) {
        finished = true;
        if (!decrypter->Finish(plain)) plain.clear();
      } else if (!decrypter->Update(p, plain)) {
        plain.clear();
        finished = true;
      }
      if (!plain.empty()) return plain;
    }
    return std::string_view();
  };
  TObjStmScan scan(n, first, objects, ObjStmObjectBase + ObjStmObjectPerFileByte * Stream.Size());
  TInflateEnd end = ieStopped;
  if (flate) {
    end = InflateInto(next, [&](std::string_view out) { return scan.Feed(out); });
  } else {
    std::string_view p = next();
    for (; !p.empty() && scan.Feed(p); p = next()) CheckReadStop(FFileName);
    if (p.empty()) end = ieEnded;
  }
  for (size_t k = 0; k < objects.size(); ++k)
    FObjStmTexts[objects[k].first] = scan.Value(k, end == ieEnded, end == ieDamaged);
}

bool TDocumentInfoPDF::StreamData(std::string_view ObjectText, int32_t Number, int32_t Generation, bool Decrypt,
                                  std::string& Data, int64_t StreamLength) {
  Data.clear();
  std::string_view dict, stored;
  if (!StoredData(ObjectText, StreamLength, dict, stored)) return false;
  std::string plain;
  if (Decrypt && (!FSecurity || !FSecurity->DecryptStream(Number, Generation, stored, plain))) return false;
  const std::string_view raw = Decrypt ? std::string_view(plain) : stored;
  bool flate = false;
  if (!StreamFilter(dict, flate)) return false;
  if (!flate) {
    Data.assign(raw);
    return true;
  }
  // What the budget allows of a longer stream is used: its first objects, the
  // beginning of a packet.
  bool truncated = false;
  return InflateBytes(raw, MaxInflatedXRefSize, Data, truncated);
}

bool TDocumentInfoPDF::InflateBytes(std::string_view Packed, int64_t Limit, std::string& Out, bool& Truncated) {
  // Handed over in pieces that zlib's 32-bit counts can hold.
  size_t fed = 0;
  return InflatePieces(
      [&] {
        const std::string_view piece = Packed.substr(fed, std::min<size_t>(Packed.size() - fed, UINT32_MAX));
        fed += piece.size();
        return piece;
      },
      Limit, Out, Truncated);
}

bool TDocumentInfoPDF::InflatePieces(const std::function<std::string_view()>& Next, int64_t Limit, std::string& Out,
                                     bool& Truncated) {
  Out.clear();
  Truncated = false;
  const int64_t limit = std::max<int64_t>(0, std::min(Limit, FInflateLeft));
  TInflater inflater;
  if (!inflater.Ok) return false;
  z_stream& z = inflater.Z;
  bool more = true;  // Next may have more input
  // The output grows up to the limit (below) and is inflated into directly;
  // one byte past the limit tells whether the stream goes on.
  size_t used = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    // Data inflated out of memory read no file, and a mebibyte of them is
    // dearer than a piece read: the thread's read stop is looked at here.
    CheckReadStop(FFileName);
    if (z.avail_in == 0 && more) {
      const std::string_view piece = Next();
      more = !piece.empty();
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      z.avail_in = static_cast<uInt>(piece.size());
    }
    if (used == Out.size()) {
      const size_t room = size_t(limit) + 1;
      if (Out.size() >= room) break;
      // Up to a mebibyte the output doubles from a kilobyte, so that the many small
      // streams of a chain of updates (a few rows each) are not given and cleared
      // tens of kilobytes each; beyond, it takes its room up to the limit at once
      // (the system gives the pages as they are written) and grows a mebibyte at a
      // time, so that no copy or clearing of tens of mebibytes holds a stop off.
      constexpr size_t kStep = size_t(1) << 20;
      if (Out.size() >= kStep && Out.capacity() < room) Out.reserve(room);
      Out.resize(std::min(room, Out.size() < kStep ? std::max<size_t>(Out.size() * 2, 1024) : Out.size() + kStep));
    }
    z.next_out = reinterpret_cast<Bytef*>(Out.data() + used);
    // A mebibyte at a time, so that a stop is looked at between them.
    z.avail_out = static_cast<uInt>(std::min<size_t>(Out.size() - used, 1u << 20));
    const uInt before = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = before - z.avail_out;
    used += produced;
    // The data ended before the stream did.
    if (rc == Z_OK && produced == 0 && z.avail_in == 0 && !more) rc = Z_DATA_ERROR;
    if (rc == Z_BUF_ERROR && (produced > 0 || (z.avail_in == 0 && more))) rc = Z_OK;
  }
  if (static_cast<int64_t>(used) > limit) {
    used = size_t(limit);
    Truncated = true;
    rc = Z_STREAM_END;
  }
  FInflateLeft -= static_cast<int64_t>(used);
  FInflated += static_cast<int64_t>(used);
  if (rc != Z_STREAM_END) {
    Out.clear();
    return false;
  }
  Out.resize(used);
  return true;
}

TDocumentInfoPDF::TInflateEnd TDocumentInfoPDF::InflateInto(const std::function<std::string_view()>& Next,
                                   const std::function<bool(std::string_view)>& Sink) {
  TInflater inflater;
  if (!inflater.Ok) return ieDamaged;
  z_stream& z = inflater.Z;
  std::string out(size_t(64 << 10), '\0');
  bool more = true;
  int64_t sinceStop = 0;
  for (;;) {
    if (z.avail_in == 0 && more) {
      const std::string_view piece = Next();
      more = !piece.empty();
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      z.avail_in = static_cast<uInt>(piece.size());
    }
    const int64_t room = std::min<int64_t>(int64_t(out.size()), FObjStmInflateLeft);
    if (room <= 0) return ieStopped;  // the budget ends the walk
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const int64_t produced = room - int64_t(z.avail_out);
    FObjStmInflateLeft -= produced;
    FInflated += produced;
    if ((sinceStop += produced) >= (1 << 20)) {
      // Data inflated out of memory read no file: the thread's read stop is
      // looked at here as well.
      CheckReadStop(FFileName);
      sinceStop = 0;
    }
    if (produced > 0 && !Sink(std::string_view(out.data(), size_t(produced)))) return ieStopped;
    if (rc == Z_STREAM_END) return ieEnded;
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && more) continue;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return ieDamaged;
    // The data ended before the stream did.
    if (produced == 0 && z.avail_in == 0 && !more) return ieDamaged;
  }
}

void TDocumentInfoPDF::ReadEncryption(TReadStream& Stream) {
  if (FEncryptObjectNumber <= 0 && FEncryptDict.empty()) return;
  // From here on no string of the file is given out unless it is decrypted.
  FEncrypted = true;
  std::string dict = FEncryptDict;
  if (dict.empty()) ReadObject(Stream, FEncryptObjectNumber, dict);
  if (!dict.empty()) FSecurity = std::make_unique<TPDFSecurityHandler>(dict, FFileID);
}

bool TDocumentInfoPDF::CountPagesFromTree(TReadStream& Stream) {
  // The root of the page tree gives the count, which cannot exceed the number
  // of objects listed; a root of another type, or without a count, gives none.
  if (FPagesObjectNumber <= 0) return false;
  std::string text;
  ReadObject(Stream, FPagesObjectNumber, text);
  std::string type;
  if (PDFDictValue(text, "Type", type) && type != "/Pages") return false;
  int64_t count = 0;
  bool isRef = false;
  if (!PDFDictInteger(text, "Count", count, &isRef) || isRef || count <= 0) return false;
  const int64_t objects = static_cast<int64_t>(FXRefTable.size() + FCompressed.size());
  if (count > objects) return false;
  FPageCount = static_cast<int32_t>(count);
  return true;
}

std::string TDocumentInfoPDF::ObjectText(TReadStream& Stream, int32_t Number) {
  std::string text;
  try {
    ReadObject(Stream, Number, text);
  } catch (const EReadStopped&) {
    throw;
  } catch (const std::exception&) {
    text.clear();
  }
  return text;
}
