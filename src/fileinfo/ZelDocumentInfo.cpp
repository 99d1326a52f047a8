#include "ZelDocumentInfo.h"

#include <algorithm>
#include <exception>

#include "CodePages.h"
#include "ZelBasic.h"
#include "ZelDocDOM.h"
#include "ZelDocumentInfoHTML.h"
#include "ZelDocumentInfoPDF.h"
#include "ZelFileInfoCommon.h"
#include "ZelTextFiles.h"
#include "ZelZIPObjects.h"

namespace {

int64_t FileSizeOf(const std::string& FileName) {
  TFileReadStream stream(FileName);
  return stream.Size();
}

// How much of one part of a package of the given size is read: metadata parts
// are small, and a part that unpacks to far more than its package is read only
// as far as this bound.
uint64_t PartLimit(int64_t PackageSize) {
  return std::min<uint64_t>(TDocumentInfo::MaxPartSize,
                            TDocumentInfo::PartBytesBase + TDocumentInfo::PartBytesPerFileByte * uint64_t(PackageSize));
}

// One package part, up to Limit bytes.
std::string ExtractPart(TZipFileExtractor& zip, const std::string& entry, uint64_t Limit) {
  std::string content;
  zip.ExtractFilePieces(entry, UINT64_MAX, [&](std::string_view piece) {
    content.append(piece.substr(0, size_t(std::min<uint64_t>(piece.size(), Limit - content.size()))));
    return content.size() < Limit;
  });
  return content;
}

std::string ExtractPart(const std::string& archive, const std::string& entry) {
  TZipFileExtractor zip(archive);
  return ExtractPart(zip, entry, PartLimit(FileSizeOf(archive)));
}

// A tree for the metadata of a file of the given size.
void BoundTree(TDocDOM& dom, int64_t FileSize) { dom.MaxNodes = MetadataNodeBudget(FileSize); }

std::string ReadCappedText(const std::string& FileName) {
  std::string text;
  ReadTextFileRange(FileName, text, 0, TDocumentInfo::MaxTextSize, TDocumentInfo::MaxTextSize);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first bytes of a file, up to Count.
std::string FileHead(const std::string& FileName, int64_t Count) {
  TFileReadStream stream(FileName);
  return ReadBytesBounded(stream, Count);
}

// Signatures: a reader that does not find its kind's signature in the file
// reports failure, so that the facade goes on to the file's own signature.
// A PDF's header may follow a little junk, as readers of PDF allow.
bool HasPDFSignature(const std::string& FileName) {
  return FileHead(FileName, 1024).find("%PDF-") != std::string::npos;
}

bool HasRTFSignature(const std::string& Text) {
  size_t i = 0;
  while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t' || Text[i] == '\r' || Text[i] == '\n')) ++i;
  return Text.compare(i, 5, "{\\rtf") == 0;
}

// Word's binary formats: the compound file of Word 97 and later, and the
// file headers of Word for DOS and Word for Windows 1 and 2.
bool HasDOCSignature(const std::string& FileName) {
  const std::string head = FileHead(FileName, 8);
  static const std::string_view kSignatures[] = {
      std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), std::string_view("\x31\xBE\x00\x00", 4),
      std::string_view("\x9B\xA5\x21\x00", 4), std::string_view("\xDB\xA5\x2D\x00", 4)};
  for (const std::string_view sig : kSignatures)
    if (std::string_view(head).substr(0, sig.size()) == sig) return true;
  return false;
}

// Bytes of an RTF document's code page as UTF-8: our own tables for the
// single-byte pages, iconv for the others (the double-byte ones included).
std::string RTFBytesToUTF8(std::string_view Bytes, uint32_t CodePage) {
  if (Bytes.empty()) return std::string();
  if (const TSingleByteCodePage* page = FindSingleByteCodePage(CodePage)) {
    std::string out;
    for (const char b : Bytes) UTF8AppendChar(out, page->ByteToCodePoint(static_cast<uint8_t>(b)));
    return out;
  }
  std::string out;
  const std::string from = CodePage == 10000 ? std::string("MACINTOSH") : "CP" + std::to_string(CodePage);
  if (IconvConvert("UTF-8", from.c_str(), Bytes, out)) return out;
  // An unknown page: as Windows-1252, the "ANSI" page.
  return AnsiToUTF8(Bytes);
}

// The document's code page from its header: \ansicpgN, or the character set
// (\mac, \pc, \pca); Windows-1252 otherwise.
uint32_t RTFCodePage(std::string_view Header) {
  const size_t p = Header.find("\\ansicpg");
  if (p != std::string_view::npos) {
    uint32_t cp = 0;
    size_t i = p + 8;
    while (i < Header.size() && IsDigit(Header[i]) && cp < 100000) cp = cp * 10 + uint32_t(Header[i++] - '0');
    if (cp > 0) return cp;
  }
  const auto word = [&](std::string_view w) {
    for (size_t q = Header.find(w); q != std::string_view::npos; q = Header.find(w, q + 1)) {
      const size_t e = q + w.size();
      if (e >= Header.size() || !((Header[e] >= 'a' && Header[e] <= 'z') || IsDigit(Header[e]))) return true;
    }
    return false;
  };
  if (word("\\mac")) return 10000;
  if (word("\\pca")) return 850;
  if (word("\\pc")) return 437;
  return 1252;
}

// Whether the control word Word stands at Pos (a backslash, the word and no
// letter after it).
bool IsControlWordAt(std::string_view S, size_t Pos, std::string_view Word) {
  if (S.substr(Pos, 1) != "\\" || S.substr(Pos + 1, Word.size()) != Word) return false;
  const size_t e = Pos + 1 + Word.size();
  return e >= S.size() || !((S[e] >= 'a' && S[e] <= 'z') || (S[e] >= 'A' && S[e] <= 'Z'));
}

// The position after the group that opens at Pos (escaped braces and nested
// groups counted), or the end of the text.
size_t SkipGroup(std::string_view S, size_t Pos) {
  int depth = 0;
  for (size_t i = Pos; i < S.size(); ++i) {
    if (S[i] == '\\') ++i;
    else if (S[i] == '{') ++depth;
    else if (S[i] == '}' && --depth == 0) return i + 1;
  }
  return S.size();
}

// The text of an RTF value up to the end of its group: control words and
// symbols decoded (\uN with the \ucN fallback characters after it skipped,
// \'hh in the document's code page, \\ \{ \}), line breaks of the file and
// nested groups' braces dropped, other control words left out.
// End, when given, receives the position where the value ends.
std::string DecodeRTFText(std::string_view S, uint32_t CodePage, size_t* End = nullptr) {
  std::string out, bytes;
  int ucSkip = 1, skip = 0, depth = 0;
  uint32_t highSurrogate = 0;
  const auto flush = [&] {
    out += RTFBytesToUTF8(bytes, CodePage);
    bytes.clear();
  };
  const auto put = [&](uint32_t cp) {
    flush();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      highSurrogate = cp;
      return;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (highSurrogate) UTF8AppendChar(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00));
      highSurrogate = 0;
      return;
    }
    highSurrogate = 0;
    UTF8AppendChar(out, cp);
  };
  size_t i = 0;
  while (i < S.size()) {
    const char c = S[i];
    if (c == '}') {
      if (depth == 0) break;  // the end of the value's group
      --depth;
      ++i;
      continue;
    }
    if (c == '{') {
      // Ignorable destinations ("{\*\...}") and fields are no part of the value.
      if (S.substr(i + 1, 2) == "\\*" || IsControlWordAt(S, i + 1, "field")) {
        i = SkipGroup(S, i);
        continue;
      }
      ++depth;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      // One character: a byte, or the whole UTF-8 sequence of the file's own text.
      const uint8_t b = static_cast<uint8_t>(c);
      size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      len = std::min(len, S.size() - i);
      if (skip > 0) {
        --skip;
      } else if (b < 0x80) {
        put(b);
      } else {
        flush();
        out.append(S.substr(i, len));
      }
      i += len;
      continue;
    }
    if (i + 1 >= S.size()) break;
    const char d = S[i + 1];
    if (d == '\'') {
      const std::string hex(S.substr(i + 2, 2));
      i += 2 + hex.size();
      const TByteArr b = HexToByteArr(hex.size() == 2 ? hex : std::string("3F"), "");
      if (skip > 0) --skip;
      else bytes += static_cast<char>(b.empty() ? '?' : b[0]);
      continue;
    }
    if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) {
      // A control symbol.
      i += 2;
      if (skip > 0) {
        --skip;
        continue;
      }
      if (d == '\\' || d == '{' || d == '}') put(static_cast<uint8_t>(d));
      else if (d == '~') put(0xA0);
      else if (d == '_') put(0x2011);
      else if (d == '\t') put('\t');
      continue;
    }
    // A control word, its number and the one blank that ends it.
    size_t e = i + 1;
    while (e < S.size() && ((S[e] >= 'a' && S[e] <= 'z') || (S[e] >= 'A' && S[e] <= 'Z'))) ++e;
    const std::string_view word = S.substr(i + 1, e - i - 1);
    bool hasNumber = false, negative = false;
    int64_t number = 0;
    if (e < S.size() && S[e] == '-') {
      negative = true;
      ++e;
    }
    while (e < S.size() && IsDigit(S[e])) {
      hasNumber = true;
      if (number < 1000000) number = number * 10 + (S[e] - '0');
      ++e;
    }
    if (negative) number = -number;
    if (e < S.size() && S[e] == ' ') ++e;
    i = e;
    if (word == "u" && hasNumber) {
      put(static_cast<uint32_t>(number < 0 ? number + 65536 : number) & 0xFFFF);
      skip = ucSkip;
      continue;
    }
    if (word == "uc" && hasNumber) {
      ucSkip = static_cast<int>(std::max<int64_t>(0, number));
      continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    if (word == "tab") put('\t');
    else if (word == "line" || word == "par") put('\n');
    else if (word == "emdash") put(0x2014);
    else if (word == "endash") put(0x2013);
    else if (word == "emspace" || word == "enspace" || word == "qmspace") put(' ');
    else if (word == "lquote") put(0x2018);
    else if (word == "rquote") put(0x2019);
    else if (word == "ldblquote") put(0x201C);
    else if (word == "rdblquote") put(0x201D);
    else if (word == "bullet") put(0x2022);
  }
  flush();
  if (End != nullptr) *End = std::min(i, S.size());
  return out;
}

// The pieces of a text split at every "{" that opens a group (an escaped
// "\{" is text), each with its position in the text.
void SplitRTFGroups(const std::string& Text, TStrArray& Pieces, std::vector<size_t>& Starts) {
  Pieces.clear();
  Starts.assign(1, 0);
  std::string piece;
  size_t backslashes = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '{' && backslashes % 2 == 0) {
      Pieces.push_back(std::move(piece));
      piece.clear();
      Starts.push_back(i + 1);
    } else {
      piece += c;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  Pieces.push_back(std::move(piece));
}

bool IsRTFTextKeyword(std::string_view Key) {
  return Key == "title" || Key == "subject" || Key == "keywords" || Key == "doccomm" || Key == "author";
}

}  // namespace

TDocumentInfoFormat SniffDocumentFormat(const std::string& FileName) {
  TFileReadStream stream(FileName);
  if (stream.Size() < 10) return difUnknow;
  const std::string head = ReadBytesBounded(stream, 5);
  if (head.compare(0, 4, "%PDF") == 0) return difPDF;
  if (head == "{\\rtf") return difRTF;
  return difUnknow;
}

TDocumentInfo::TDocumentInfo(const std::string& FileName) {
  Tag = 0;
  Clear();
  if (!FileName.empty()) ReadFromFile(FileName);
}

void TDocumentInfo::Clear() {
  FFormat = difUnknow;
  FFileName.clear();
  FMetaApplication.clear();
  FMetaAuthor.clear();
  FMetaCreated.clear();
  FMetaCreatedWith.clear();
  FMetaKeywords.clear();
  FMetaModified.clear();
  FMetaPrinted.clear();
  FMetaTitle.clear();
  FMetaSubject.clear();
  FMetaDescription.clear();
  FLanguage.clear();
  FPDFVersion.clear();
  FError.clear();
  FPageCount = FParagraphCount = FWordCount = 0;
  FCharCountWithSpaces = FCharCountWithoutSpaces = FEditingTime = FRevision = 0;
}

bool TDocumentInfo::ReadAs(TDocumentInfoFormat Format, const std::string& FileName) {
  bool result = false;
  switch (Format) {
    case difPDF: result = ReadPDF(FileName); break;
    case difRTF: result = ReadRTF(FileName); break;
    case difDOCX: result = ReadDOCX(FileName); break;
    case difODT: result = ReadODT(FileName); break;
    case difDOC: result = ReadDOC(FileName); break;
    case difHTML: result = ReadHTML(FileName); break;
    case difEPUB: result = ReadEPUB(FileName); break;
    case difUnknow: break;
  }
  // A successful read records the format it was read as.
  if (result) FFormat = Format;
  return result;
}

bool TDocumentInfo::ReadFromFile(const std::string& FileName) {
  bool result = false;
  Clear();
  const std::string ext = UpperCaseASCII(ExtractExtNoDot(FileName));
  if (!IsRegularFileName(FileName)) return false;
  FFileName = FileName;
  try {
    TDocumentInfoFormat byExt = difUnknow;
    if (ext == "RTF") byExt = difRTF;
    else if (ext == "PDF") byExt = difPDF;
    else if (ext == "ODT") byExt = difODT;
    else if (ext == "HTML" || ext == "HTM") byExt = difHTML;
    else if (ext == "EPUB") byExt = difEPUB;
    else if (ext == "DOCX") byExt = difDOCX;
    else if (ext == "DOC") byExt = difDOC;
    result = ReadAs(byExt, FileName);
    if (!result) result = ReadAs(SniffDocumentFormat(FileName), FileName);
  } catch (const std::exception& e) {
    FError = ReaderErrorText(e);
    result = false;
  }
  return result;
}

bool TDocumentInfo::ReadPDF(const std::string& FileName) {
  if (!IsRegularFileName(FileName) || !HasPDFSignature(FileName)) return false;
  Clear();
  FFileName = FileName;
  TDocumentInfoPDF pdf(std::string(), true);
  const bool result = pdf.ReadFromFile(FileName);
  if (result) {
    FPageCount = pdf.PageCount();
    FMetaApplication = pdf.MetaApplication();
    FMetaAuthor = pdf.MetaAuthor();
    FMetaCreated = pdf.MetaCreated();
    FMetaKeywords = pdf.MetaKeywords();
    FMetaModified = pdf.MetaModified();
    FMetaTitle = pdf.MetaTitle();
    FMetaSubject = pdf.MetaSubject();
    FMetaCreatedWith = pdf.MetaCreatedWith();
    FPDFVersion = pdf.PDFVersion();
  }
  return result;
}

size_t TDocumentInfo::ApplyRTFPiece(const std::string& Raw, std::string_view Rest, uint32_t CodePage) {
  static const TByteSet kEdge{' ', '\\', '}'};
  const std::string piece = TrimCharSet(Raw, kEdge);
  const size_t blank = piece.find(' ');
  if (blank != std::string::npos || IsRTFTextKeyword(piece)) {
    const std::string key = blank != std::string::npos ? TrimStr(piece.substr(0, blank)) : piece;
    if (!IsRTFTextKeyword(key)) return 0;
    // The value is the group's text after the keyword up to the group's end,
    // the groups inside it included, its escapes decoded.
    size_t lead = 0;
    while (lead < Raw.size() && kEdge.Contains(Raw[lead])) ++lead;
    const size_t rawBlank = Raw.find(' ', lead);
    const size_t from = rawBlank == std::string::npos ? Raw.size() : rawBlank + 1;
    size_t end = 0;
    const std::string value = TrimStr(DecodeRTFText(Rest.substr(from), CodePage, &end));
    if (key == "title") FMetaTitle = value;
    else if (key == "subject") FMetaSubject = value;
    else if (key == "keywords") FMetaKeywords = value;
    else if (key == "doccomm") FMetaDescription = value;
    else if (key == "author") FMetaAuthor = value;
    return from + end;
  }
  const size_t bs = piece.find('\\');
  if (bs != std::string::npos) {
    const std::string key = TrimStr(piece.substr(0, bs));
    const std::string value = TrimStr(piece.substr(bs + 1));
    if (key == "revtim") FMetaModified = value;
    else if (key == "printim") FMetaPrinted = value;
    else if (key == "creatim") FMetaCreated = value;
    return 0;
  }
  if (piece.size() < 2) return 0;
  size_t d = 1;
  while (d < piece.size() && !IsDigit(piece[d])) ++d;
  if (d >= piece.size()) return 0;
  const std::string key = TrimStr(piece.substr(0, d));
  int32_t number;
  if (!TryStrToInt(piece.substr(d), number)) {
    size_t e = d;
    while (e < piece.size() && IsDigit(piece[e])) ++e;
    // Digits to the end that do not fit 32 bits: the keyword would grow by the
    // digits, so no keyword matches.
    if (e >= piece.size() || !TryStrToInt(piece.substr(d, e - d), number)) return 0;
  }
  if (key == "version") FRevision = number;
  else if (key == "nofwords") FWordCount = number;
  else if (key == "nofpages") FPageCount = number;
  else if (key == "nofcharsws") FCharCountWithSpaces = number;
  else if (key == "nofchars") FCharCountWithoutSpaces = number;
  else if (key == "edmins") FEditingTime = ClampToInt32(int64_t(number) * 60);
  return 0;
}

bool TDocumentInfo::ReadRTF(const std::string& FileName) {
  std::string text = ReadCappedText(FileName);
  if (!HasRTFSignature(text)) return false;
  const size_t info = text.find("{\\info");
  const uint32_t codePage = RTFCodePage(std::string_view(text).substr(0, info));
  if (info != std::string::npos) text.erase(0, info);
  // The info group ends at its own closing brace (groups inside it, such as
  // LibreOffice's {\\upr ...}, and escaped braces counted); without one, at
  // the first "}}".
  size_t end = std::string::npos;
  if (info != std::string::npos) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '{') {
        ++depth;
      } else if (text[i] == '}' && --depth == 0) {
        end = i + 1;
        break;
      }
    }
  }
  if (end == std::string::npos) {
    end = text.find("}}");
    end = end != std::string::npos ? end + 2 : std::min<size_t>(1, text.size());
  }
  text.resize(end);
  TStrArray pieces;
  std::vector<size_t> starts;
  SplitRTFGroups(text, pieces, starts);
  // The pieces inside a text value's group belong to the value.
  size_t consumed = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (starts[i] < consumed) continue;
    const size_t took = ApplyRTFPiece(pieces[i], std::string_view(text).substr(starts[i]), codePage);
    consumed = std::max(consumed, starts[i] + took);
  }
  return true;
}

bool TDocumentInfo::ReadDOCX(const std::string& FileName) {
  bool result = false;
  const int64_t size = FileSizeOf(FileName);
  const std::string core = ExtractPart(FileName, "docProps/core.xml");
  if (!core.empty()) {
    TDocDOM dom;
    BoundTree(dom, size);
    dom.ParseText(core);
    FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
    FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
    FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
    FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
    FMetaCreated = dom.GetTextByTagName("dcterms:created", true, "");
    FMetaModified = dom.GetTextByTagName("dcterms:modified", true, "");
    FMetaPrinted = dom.GetTextByTagName("cp:lastPrinted", true, "");
    FMetaKeywords = dom.GetTextByTagName("cp:keywords", true, "");
    FRevision = dom.GetIntByTagName("cp:revision", 0);
    result = true;
  }
  const std::string app = ExtractPart(FileName, "docProps/app.xml");
  if (!app.empty()) {
    TDocDOM dom;
    BoundTree(dom, size);
    dom.ParseText(app);
    FMetaCreatedWith = dom.GetTextByTagName("Application", true, "");
    FMetaApplication = FMetaCreatedWith;
    FPageCount = dom.GetIntByTagName("Pages", 0);
    FParagraphCount = dom.GetIntByTagName("Paragraphs", 0);
    FWordCount = dom.GetIntByTagName("Words", 0);
    FCharCountWithSpaces = dom.GetIntByTagName("CharactersWithSpaces", 0);
    FCharCountWithoutSpaces = dom.GetIntByTagName("Characters", 0);
    FEditingTime = ClampToInt32(int64_t(dom.GetIntByTagName("TotalTime", 0)) * 60);
    result = true;
  }
  return result;
}

bool TDocumentInfo::ReadODT(const std::string& FileName) {
  const std::string meta = ExtractPart(FileName, "meta.xml");
  if (meta.empty()) return false;
  TDocDOM dom;
  BoundTree(dom, FileSizeOf(FileName));
  dom.ParseText(meta);
  FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
  FMetaKeywords = dom.GetTextByTagName("meta:keyword", true, "");
  FMetaCreated = dom.GetTextByTagName("meta:creation-date", true, "");
  FMetaModified = dom.GetTextByTagName("dc:date", true, "");
  FMetaPrinted = dom.GetTextByTagName("meta:print-date", true, "");
  FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
  FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
  FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
  FMetaCreatedWith = dom.GetTextByTagName("meta:generator", true, "");
  FMetaApplication = FMetaCreatedWith;
  FRevision = dom.GetIntByTagName("meta:editing-cycles", 0);
  FLanguage = dom.GetTextByTagName("dc:language", true, "");
  if (const TDOMNode* stat = dom.FindNodeByTagName("meta:document-statistic")) {
    FPageCount = stat->GetAttributeInt("meta:page-count", 0);
    FParagraphCount = stat->GetAttributeInt("meta:paragraph-count", 0);
    FWordCount = stat->GetAttributeInt("meta:word-count", 0);
    FCharCountWithSpaces = stat->GetAttributeInt("meta:character-count", 0);
    FCharCountWithoutSpaces = stat->GetAttributeInt("meta:non-whitespace-character-count", 0);
  }
  return true;
}

bool TDocumentInfo::ReadEPUB(const std::string& FileName) {
  TZipFileExtractor zip(FileName);
  const int64_t size = FileSizeOf(FileName);
  std::string path;
  {
    const std::string container = ExtractPart(zip, "META-INF/container.xml", PartLimit(size));
    if (container.empty()) return false;
    TDocDOM containerDOM;
    BoundTree(containerDOM, size);
    containerDOM.ParseText(container);
    path = containerDOM.GetAttributeBySelector("rootfile", "full-path", false, "");
  }
  if (path.empty()) return false;
  path = ReplaceAll(path, "\\", "/");
  const std::string package = ExtractPart(zip, path, PartLimit(size));
  if (package.empty()) return false;
  TDocDOM dom;
  BoundTree(dom, size);
  dom.ParseText(package);
  if (dom.FindNodeByTagName("metadata") == nullptr) return false;
  FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
  FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
  FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
  FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
  FLanguage = dom.GetTextByTagName("dc:language", true, "");
  FPageCount = StrToIntDef(dom.GetTextBySelector("meta[property=schema:numberOfPages]", true, ""), 0);
  if (FMetaDescription.empty()) FMetaDescription = dom.GetTextByTagName("description", true, "");
  return true;
}

bool TDocumentInfo::ReadDOC(const std::string& FileName) { return HasDOCSignature(FileName); }

bool TDocumentInfo::ReadHTML(const std::string& FileName) {
  THTMLHeadInfo head;
  if (!ReadHTMLHead(FileName, MaxTextSize, head)) return false;
  FPageCount = 1;
  FMetaTitle = head.Title;
  FLanguage = head.Language;
  FMetaAuthor = head.Author;
  FMetaKeywords = head.Keywords;
  FMetaDescription = head.Description;
  FMetaModified = head.Modified;
  FMetaApplication = head.Application;
  return true;
}
