#include "ZelDocumentInfo.h"

#include <exception>

#include "ZelBasic.h"
#include "ZelDocDOM.h"
#include "ZelDocumentInfoPDF.h"
#include "ZelFileInfoCommon.h"
#include "ZelTextFiles.h"
#include "ZelZIPObjects.h"

namespace {

// One package part, limited to the size of a metadata part.
std::string ExtractPart(TZipFileExtractor& zip, const std::string& entry) {
  std::string content;
  zip.ExtractFile(entry, content);
  return content;
}

std::string ExtractPart(const std::string& archive, const std::string& entry) {
  TZipFileExtractor zip(archive);
  zip.MaxEntrySize = TDocumentInfo::MaxPartSize;
  return ExtractPart(zip, entry);
}

std::string ReadCappedText(const std::string& FileName) {
  std::string text;
  ReadTextFileRange(FileName, text, 0, TDocumentInfo::MaxTextSize, TDocumentInfo::MaxTextSize);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  if (!IsRegularFileName(FileName)) return false;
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

void TDocumentInfo::ApplyRTFPiece(const std::string& Raw) {
  static const TByteSet kEdge{' ', '\\', '}'};
  const std::string piece = TrimCharSet(Raw, kEdge);
  const size_t blank = piece.find(' ');
  if (blank != std::string::npos) {
    const std::string key = TrimStr(piece.substr(0, blank));
    const std::string value = TrimStr(piece.substr(blank + 1));
    if (key == "title") FMetaTitle = value;
    else if (key == "subject") FMetaSubject = value;
    else if (key == "keywords") FMetaKeywords = value;
    else if (key == "doccomm") FMetaDescription = value;
    else if (key == "author") FMetaAuthor = value;
    return;
  }
  const size_t bs = piece.find('\\');
  if (bs != std::string::npos) {
    const std::string key = TrimStr(piece.substr(0, bs));
    const std::string value = TrimStr(piece.substr(bs + 1));
    if (key == "revtim") FMetaModified = value;
    else if (key == "printim") FMetaPrinted = value;
    else if (key == "creatim") FMetaCreated = value;
    return;
  }
  if (piece.size() < 2) return;
  size_t d = 1;
  while (d < piece.size() && !IsDigit(piece[d])) ++d;
  if (d >= piece.size()) return;
  const std::string key = TrimStr(piece.substr(0, d));
  int32_t number;
  if (!TryStrToInt(piece.substr(d), number)) {
    size_t e = d;
    while (e < piece.size() && IsDigit(piece[e])) ++e;
    // Digits to the end that do not fit 32 bits: the keyword would grow by the
    // digits, so no keyword matches.
    if (e >= piece.size() || !TryStrToInt(piece.substr(d, e - d), number)) return;
  }
  if (key == "version") FRevision = number;
  else if (key == "nofwords") FWordCount = number;
  else if (key == "nofpages") FPageCount = number;
  else if (key == "nofcharsws") FCharCountWithSpaces = number;
  else if (key == "nofchars") FCharCountWithoutSpaces = number;
  else if (key == "edmins") FEditingTime = ClampToInt32(int64_t(number) * 60);
}

bool TDocumentInfo::ReadRTF(const std::string& FileName) {
  std::string text = ReadCappedText(FileName);
  const size_t info = text.find("{\\info");
  if (info != std::string::npos) text.erase(0, info);
  const size_t end = text.find("}}");
  text.resize(end != std::string::npos ? end + 2 : std::min<size_t>(1, text.size()));
  TStrArray pieces;
  Explode(pieces, "{", text);
  for (const std::string& piece : pieces) ApplyRTFPiece(piece);
  return true;
}

bool TDocumentInfo::ReadDOCX(const std::string& FileName) {
  bool result = false;
  const std::string core = ExtractPart(FileName, "docProps/core.xml");
  if (!core.empty()) {
    TDocDOM dom;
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
  zip.MaxEntrySize = MaxPartSize;
  const std::string container = ExtractPart(zip, "META-INF/container.xml");
  if (container.empty()) return false;
  TDocDOM containerDOM;
  containerDOM.ParseText(container);
  std::string path = containerDOM.GetAttributeBySelector("rootfile", "full-path", false, "");
  if (path.empty()) return false;
  path = ReplaceAll(path, "\\", "/");
  const std::string package = ExtractPart(zip, path);
  if (package.empty()) return false;
  TDocDOM dom;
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

bool TDocumentInfo::ReadDOC(const std::string&) { return true; }

bool TDocumentInfo::ReadHTML(const std::string& FileName) {
  TDocDOM dom;
  dom.ParseText(ReadCappedText(FileName));
  FPageCount = 1;
  FMetaTitle = dom.GetTextByTagName("title", true, "");
  FLanguage = dom.GetAttributeBySelector("html", "lang", true, "");
  TDOMNodeArray metas;
  dom.GetNodesByTagName("meta", true, metas);
  for (const TDOMNode* meta : metas) {
    const std::string name = meta->GetAttribute("name");
    const std::string content = meta->GetAttribute("content");
    if (name.empty() || content.empty()) continue;
    if (name == "last-modified") FMetaModified = content;
    else if (name == "keywords") FMetaKeywords = content;
    else if (name == "description") FMetaDescription = content;
    else if (name == "dc.creator") {
      if (FMetaAuthor.empty()) FMetaAuthor = content;
    } else if (name == "author") FMetaAuthor = content;
    else if (name == "application-name") FMetaApplication = content;
  }
  return true;
}
