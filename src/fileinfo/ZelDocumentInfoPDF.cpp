#include "ZelDocumentInfoPDF.h"

#include <zlib.h>

#include <algorithm>
#include <set>

#include "ZelByteArrays.h"
#include "ZelDocDOM.h"

namespace {

constexpr std::string_view kWhite = " \r\n";

// Without the bytes up to code 32 at both ends (the run-time library's Trim).
std::string Trim(std::string_view s) { return TrimControls(s); }

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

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

void ParseList(std::string_view rest, TIntArray& list) {
  ExplodeToIntArray(list, " ", TrimSet(rest, " \r\n[]"));
}

}  // namespace

size_t ReadChunksUntil(TReadStream& Stream, std::string_view Keyword, std::string& Text) {
  char buf[1000];
  for (;;) {
    const int64_t left = std::max<int64_t>(0, Stream.Size() - Stream.Position());
    const int64_t n = std::min<int64_t>(1000, left);
    const int64_t got = n > 0 ? Stream.Read(buf, n) : 0;
    const size_t from = Text.size() >= Keyword.size() ? Text.size() - Keyword.size() + 1 : 0;
    Text.append(buf, size_t(std::max<int64_t>(0, got)));
    const size_t p = Text.find(Keyword, from);
    if (p != std::string::npos) return p;
    if (n < 10 || got < n) return std::string::npos;
  }
}

TDocumentInfoPDF::TDocumentInfoPDF(const std::string& FileName, bool AReadOutMetaInfo)
    : ReadOutMetaInfo(AReadOutMetaInfo) {
  Tag = 0;
  Clear();
  if (!FileName.empty()) ReadFromFile(FileName);
}

void TDocumentInfoPDF::Clear() {
  FXRefTable.clear();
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
  const bool result = CountPages(FileName);
  if (!ReadOutMetaInfo) return result;
  TFileReadStream stream(FileName);
  const int64_t size = stream.Size();
  if (size < 35) return result;
  ReadVersion(stream);
  stream.SetPosition(size - 34);
  const std::string tail = ReadBytesBounded(stream, 34);
  const size_t s = tail.find("startxref");
  if (s == std::string::npos) return result;
  const std::string rest = tail.substr(s + 9);
  const size_t e = rest.find("%%EOF");
  if (e == std::string::npos) return result;
  int32_t offset;
  if (!TryStrToInt(Trim(rest.substr(0, e)), offset)) return result;
  ReadXRef(stream, offset);
  if (FInfoObjectNumber > 0) ReadInfo(stream, FInfoObjectNumber);
  if (FRootObjectNumber > 0) ReadCatalog(stream, FRootObjectNumber);
  if (FMetadataObjectNumber > 0) ReadXMP(stream, FMetadataObjectNumber);
  return true;
}

bool TDocumentInfoPDF::CountPages(const std::string& FileName) {
  FPageCount = 0;
  TFileReadStream stream(FileName);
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
  return true;
}

bool TDocumentInfoPDF::ReadVersion(TReadStream& Stream) {
  Stream.SetPosition(0);
  const std::string head = ReadBytesBounded(Stream, 9);
  if (!StartsWith(head, "%PDF-")) return false;
  FPDFVersion = Trim(std::string_view(head).substr(5));
  return true;
}

void TDocumentInfoPDF::ParseCatalog(std::string_view Text, int32_t& Metadata, int32_t& Pages) {
  Metadata = 0;
  Pages = 0;
  TStrArray pieces;
  Explode(pieces, "/", Text);
  for (const std::string& raw : pieces) {
    const std::string piece = Trim(raw);
    if (StartsWith(piece, "Pages "))
      Pages = static_cast<int32_t>(DigitRunValue(std::string_view(piece).substr(6)));
    else if (StartsWith(piece, "Metadata "))
      Metadata = static_cast<int32_t>(DigitRunValue(std::string_view(piece).substr(9)));
  }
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
  size_t b = 0;
  while (b < text.size() && (text[b] == '<' || text[b] == ' ' || text[b] == '\r' || text[b] == '\n')) ++b;
  std::string key, value;
  bool keyMode = true, escaped = false;
  for (size_t i = b; i + 1 < text.size(); ++i) {
    const char c = text[i];
    bool ended = false;
    if (keyMode) {
      if (c == '(' || c == '<') {
        keyMode = false;
        escaped = false;
      }
    } else {
      if ((c == ')' || c == '>') && !escaped) ended = true;
      escaped = c == '\\';
    }
    (keyMode ? key : value) += c;
    if (ended) {
      keyMode = true;
      const std::string k = TrimSet(key, "/ \r\n");
      std::string decoded;
      DecodePDFString(value, decoded);
      if (!k.empty()) result->Add(k, decoded);
      key.clear();
      value.clear();
    }
  }
  return result;
}

bool TDocumentInfoPDF::ReadInfo(TReadStream& Stream, int32_t Number) {
  if (Number <= 0 || Number >= static_cast<int64_t>(FXRefTable.size())) return false;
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
  ReadObject(Stream, Number, text);
  const size_t s = text.find("stream");
  const size_t e = text.find("endstream");
  std::string packet;
  if (s != std::string::npos && e != std::string::npos && e >= s + 6)
    packet = Trim(std::string_view(text).substr(s + 6, e - s - 6));
  TDocDOM dom;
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

void TDocumentInfoPDF::DecodePDFString(std::string_view S, std::string& Result) {
  if (S.size() >= 2 && S.front() == '<' && S.back() == '>') {
    std::string hex(S.substr(1, S.size() - 2));
    if (hex.size() % 2) hex += '0';
    const TByteArr bytes = HexToByteArr(hex, "");
    if (ByteArrBOMCodePage(bytes) == 65001)
      Result.assign(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3);
    else
      Result = ByteArrToUTF8(bytes);
  } else if (S.size() >= 2 && S.front() == '(' && S.back() == ')') {
    std::string inner(S.substr(1, S.size() - 2));
    if (Contains(inner, "\\")) {
      inner = ReplaceAll(inner, "\\(", "(");
      inner = ReplaceAll(inner, "\\)", ")");
    }
    Result = Latin1ToUTF8(inner);
  } else {
    Result = std::string(S);
  }
}

void TDocumentInfoPDF::PDFDateToText(std::string_view S, std::string& Result) {
  if (StartsWith(S, "D:")) S.remove_prefix(2);
  Result = StampToText(S.substr(0, 14));
}

// ---------------------------------------------------------------------------
// Cross-references
// ---------------------------------------------------------------------------

bool TDocumentInfoPDF::ReadXRef(TReadStream& Stream, int64_t Offset) {
  // The chain of sections is followed in a loop; an offset read before ends it.
  std::set<int64_t> seen;
  bool result = false;
  for (;;) {
    if (!seen.insert(Offset).second) break;
    std::string text;
    ReadXRefSection(Stream, Offset, text);
    FPendingPrev = 0;
    if (StartsWith(text, "xref"))
      result = ReadXRefTable(Stream, text) || result;
    else
      result = ReadXRefStream(Stream, text, Offset) || result;
    if (FPendingPrev <= 0) break;
    Offset = FPendingPrev;
  }
  return result;
}

void TDocumentInfoPDF::ReadXRefSection(TReadStream& Stream, int64_t Offset, std::string& Text) {
  Text.clear();
  if (Offset < 0 || Offset > Stream.Size()) return;
  Stream.SetPosition(Offset);
  const size_t s = ReadChunksUntil(Stream, "startxref", Text);
  if (s != std::string::npos) Text = Trim(std::string_view(Text).substr(0, s));
  const size_t t = Text.find("trailer");
  if (t == std::string::npos || Text.find(">>", t) == std::string::npos) return;
  int depth = 0;
  bool opened = false;
  for (size_t i = t; i + 1 < Text.size(); ++i) {
    if (Text[i] == '<' && Text[i + 1] == '<') {
      if (depth == 0) opened = true;
      ++depth;
    }
    if (Text[i] == '>' && Text[i + 1] == '>') {
      --depth;
      if (depth == 0 && opened) {
        Text.resize(i + 2);
        break;
      }
    }
  }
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
  TStrArray lines;
  ExplodeLines(lines, entries);
  const int64_t fileSize = Stream.Size();
  int64_t number = 0;
  bool added = false;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.size() < 15) {
      const size_t blank = line.find(' ');
      int32_t n;
      if (blank != std::string::npos && TryStrToInt(Trim(std::string_view(line).substr(0, blank)), n))
        number = n;
      continue;
    }
    const size_t b1 = line.find(' ');
    if (b1 == std::string::npos) continue;
    const size_t b2 = line.find(' ', b1 + 1);
    if (b2 == std::string::npos) continue;
    int32_t offset, generation;
    if (!TryStrToInt(Trim(std::string_view(line).substr(0, b1)), offset) ||
        !TryStrToInt(Trim(std::string_view(line).substr(b1 + 1, b2 - b1 - 1)), generation))
      continue;
    added = AddXRefEntry(number, generation, Trim(std::string_view(line).substr(b2 + 1)), offset,
                         fileSize) || added;
    ++number;
  }
  TXRefTrailer trailer;
  ParseTrailerDictionary(dictText, trailer);
  ApplyTrailer(trailer);
  FPendingPrev = trailer.Prev;
  return added;
}

void TDocumentInfoPDF::ParseTrailerDictionary(std::string_view Text, TXRefTrailer& Trailer) {
  Trailer = TXRefTrailer();
  TStrArray pieces;
  Explode(pieces, "/", Text);
  for (const std::string& raw : pieces) {
    const std::string piece = Trim(raw);
    const std::string_view v(piece);
    const auto num32 = [&](size_t keyLen) {
      return static_cast<int32_t>(static_cast<uint32_t>(DigitRunValue(v.substr(keyLen))));
    };
    if (StartsWith(v, "Info ")) Trailer.Info = num32(5);
    else if (StartsWith(v, "Prev ")) Trailer.Prev = DigitRunValue(v.substr(5));
    else if (StartsWith(v, "Size ")) Trailer.Size = num32(5);
    else if (StartsWith(v, "Length ")) Trailer.Length = num32(7);
    else if (StartsWith(v, "Root ")) Trailer.Root = num32(5);
    else if (StartsWith(v, "Columns ")) Trailer.Columns = num32(8);
    else if (StartsWith(v, "Predictor ")) Trailer.Predictor = num32(10);
    else if (StartsWith(v, "W[")) ParseList(v.substr(2), Trailer.W);
    else if (StartsWith(v, "W [")) ParseList(v.substr(3), Trailer.W);
    else if (StartsWith(v, "Index[")) ParseList(v.substr(6), Trailer.Index);
    else if (StartsWith(v, "Index [")) ParseList(v.substr(7), Trailer.Index);
  }
}

bool TDocumentInfoPDF::ApplyTrailer(const TXRefTrailer& Trailer) {
  if (FInfoObjectNumber == 0) FInfoObjectNumber = Trailer.Info;
  if (FRootObjectNumber == 0) FRootObjectNumber = Trailer.Root;
  return Trailer.Info != 0 || Trailer.Root != 0;
}

bool TDocumentInfoPDF::ReadXRefStream(TReadStream& Stream, const std::string& Text, int64_t Offset) {
  const int64_t fileSize = Stream.Size();
  int32_t own;
  if (TryStrToInt(FirstDigitRun(Text), own)) AddXRefEntry(own, 0, "n", Offset, fileSize);
  const size_t open = Text.find("<<");
  const size_t kw = Text.find("stream");
  if (open == std::string::npos || kw == std::string::npos) return false;
  std::string dictText;
  if (kw >= 1 && kw - 1 > open + 2) dictText = Text.substr(open + 2, kw - 1 - (open + 2));
  TXRefTrailer trailer;
  ParseTrailerDictionary(TrimSet(dictText, "\r\n<>"), trailer);
  ApplyTrailer(trailer);
  FPendingPrev = trailer.Prev;

  std::unique_ptr<TMemoryStream> data;
  if (!InflateStream(Stream, trailer.Length, data, int64_t(kw) + 1, Offset)) return false;
  const std::string& bytes = data->Bytes();
  // Exactly three widths, none negative, each row inside the data.
  if (trailer.W.size() != 3) return false;
  int64_t width = 1;
  for (int32_t w : trailer.W) {
    if (w < 0) return false;
    width += w;
  }
  const int64_t len = static_cast<int64_t>(bytes.size());
  if (len % width != 0) return false;
  const int64_t rows = len / width;
  std::string rowsData = bytes;
  if (trailer.Predictor == 12) {
    for (int64_t r = 1; r < rows; ++r)
      for (int64_t i = 1; i < width; ++i)
        rowsData[r * width + i] = static_cast<char>(static_cast<uint8_t>(rowsData[r * width + i]) +
                                                    static_cast<uint8_t>(rowsData[(r - 1) * width + i]));
  } else if (trailer.Predictor != 1 && trailer.Predictor != 10) {
    return false;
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
    if (row[0] != 2) continue;
    int64_t fields[3] = {0, 0, 0};
    size_t pos = 1;
    for (int f = 0; f < 3; ++f) {
      const int32_t w = trailer.W[f];
      if (w >= 1 && w <= 4) {
        uint32_t v = 0;
        for (int32_t k = 0; k < w; ++k) v = (v << 8) | row[pos + k];
        fields[f] = static_cast<int32_t>(v);
      }
      pos += size_t(w);
    }
    if (haveNumber && fields[0] == 1)
      added = AddXRefEntry(number, static_cast<int32_t>(fields[2]), "x", fields[1], fileSize) || added;
    if (!useList) ++counter;
  }
  return added;
}

bool TDocumentInfoPDF::InflateStream(TReadStream& Stream, int32_t Length,
                                     std::unique_ptr<TMemoryStream>& Data, int64_t StreamPos,
                                     int64_t ObjOffset) {
  if (Length < 1) return false;
  int64_t start = ObjOffset + StreamPos + 5;
  Stream.SetPosition(std::min(start, Stream.Size()));
  char two[2] = {0, 0};
  ReadZeroFilled(Stream, two, 2);
  start += (two[0] == '\r' && two[1] == '\n') ? 2 : 1;
  // The length is checked against the file before anything is allocated.
  if (start > Stream.Size() || Length > Stream.Size() - start)
    throw EReadError("Stream read error");
  Stream.SetPosition(start);
  std::string packed(size_t(Length), '\0');
  if (!ReadFull(Stream, packed.data(), Length)) throw EReadError("Stream read error");
  Data = std::make_unique<TMemoryStream>();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  unsigned char out[4096];
  int rc = Z_OK;
  int64_t total = 0;
  while (rc == Z_OK) {
    z.next_out = out;
    z.avail_out = sizeof out;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const int64_t produced = int64_t(sizeof out - z.avail_out);
    total += produced;
    if (total > MaxInflatedXRefSize) {
      rc = Z_MEM_ERROR;
      break;
    }
    Data->Write(out, produced);
    if (rc == Z_OK && produced == 0 && z.avail_in == 0) {
      rc = Z_DATA_ERROR;  // the data ended before the stream did
      break;
    }
  }
  inflateEnd(&z);
  Data->Seek(0, TSeekOrigin::soBeginning);
  return rc == Z_STREAM_END;
}

bool TDocumentInfoPDF::AddXRefEntry(int64_t Number, int32_t Generation, const std::string& EntryType,
                                    int64_t Offset, int64_t FileSize) {
  if (Offset < 0 || Offset > FileSize) return false;
  if (Number < 0 || Number > std::min(MaxObjectNumber, FileSize)) return false;
  if (Number >= static_cast<int64_t>(FXRefTable.size())) FXRefTable.resize(size_t(Number) + 1);
  TXRefEntry& e = FXRefTable[size_t(Number)];
  if (e.Used) return false;
  e.Offset = Offset;
  e.Generation = Generation;
  e.EntryType = EntryType;
  e.Used = true;
  return true;
}

void TDocumentInfoPDF::ReadObject(TReadStream& Stream, int32_t Number, std::string& Text) {
  Text.clear();
  if (Number <= 0 || Number >= static_cast<int64_t>(FXRefTable.size())) return;
  const TXRefEntry& e = FXRefTable[size_t(Number)];
  // An entry no section filled has no offset: its object reads as empty text.
  if (!e.Used || e.Offset > Stream.Size()) return;
  Stream.SetPosition(e.Offset);
  const size_t end = ReadChunksUntil(Stream, "endobj", Text);
  if (end == std::string::npos) return;
  const size_t o = Text.find("obj");
  if (o == std::string::npos || o + 3 > end) {
    Text.clear();
    return;
  }
  Text = Trim(std::string_view(Text).substr(o + 3, end - o - 3));
}

std::string TDocumentInfoPDF::ObjectText(TReadStream& Stream, int32_t Number) {
  std::string text;
  ReadObject(Stream, Number, text);
  return text;
}
