#include "ZelDocDOCX.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "PlatformFiles.h"
#include "ZelDocBuffers.h"
#include "ZelDocXML.h"
#include "ZelImageInfo.h"
#include "ZelZIPObjects.h"

namespace {

const char* const NsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const NsPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const NsOfficeRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const NsExtendedProps =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
const char* const NsDocPropsVTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
const char* const NsCoreProps = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
const char* const NsWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const NsDrawingMain = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const NsDrawingPicture = "http://schemas.openxmlformats.org/drawingml/2006/picture";

const char* const RelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* const RelCoreProps =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char* const RelExtendedProps =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";

std::string OfficeRel(const char* Kind) { return std::string(NsOfficeRels) + "/" + Kind; }

// Attribute values are escaped (the writer stores them as given).
std::string A(std::string_view Value) { return XMLEscape(Value, true); }

void Attr(TXMLNode* Node, const std::string& Name, std::string_view Value) {
  Node->Attributes()->Add(Name, A(Value));
}

TXMLNode* Child(TXMLNode* Parent, const std::string& Name) { return Parent->AddChild(Name, "", true); }

TXMLNode* ChildVal(TXMLNode* Parent, const std::string& Name, std::string_view Value) {
  TXMLNode* N = Child(Parent, Name);
  Attr(N, "w:val", Value);
  return N;
}

void AddContentNamespaces(TXMLNode* Root) {
  auto* At = Root->Attributes();
  At->Add("xmlns:ve", "http://schemas.openxmlformats.org/markup-compatibility/2006");
  At->Add("xmlns:o", "urn:schemas-microsoft-com:office:office");
  At->Add("xmlns:r", NsOfficeRels);
  At->Add("xmlns:m", "http://schemas.openxmlformats.org/officeDocument/2006/math");
  At->Add("xmlns:v", "urn:schemas-microsoft-com:vml");
  At->Add("xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
  At->Add("xmlns:w10", "urn:schemas-microsoft-com:office:word");
  At->Add("xmlns:w", NsWordMain);
  At->Add("xmlns:wne", "http://schemas.microsoft.com/office/word/2006/wordml");
}

// The text of one line in a run: TABs become "w:tab" elements, the pieces between them
// "w:t" elements; a piece with leading or trailing blanks (or a run of blanks) keeps them
// with xml:space="preserve". An empty line gives one empty "w:t".
void PutRunText(std::string& S, std::string_view Line) {
  if (Line.empty()) {
    S += "<w:t></w:t>";
    return;
  }
  size_t Start = 0;
  for (;;) {
    const size_t Tab = Line.find('\t', Start);
    const std::string_view Piece = Line.substr(Start, Tab == std::string_view::npos ? Tab : Tab - Start);
    if (!Piece.empty()) {
      const bool Preserve = Piece.front() == ' ' || Piece.back() == ' ' ||
                            Piece.find("  ") != std::string_view::npos;
      S += Preserve ? "<w:t xml:space=\"preserve\">" : "<w:t>";
      AppendXMLEscaped(S, Piece);
      S += "</w:t>";
    }
    if (Tab == std::string_view::npos) break;
    S += "<w:tab></w:tab>";
    Start = Tab + 1;
  }
}

// The start of a paragraph of the style: "w:p" and its properties naming the style.
void AppendStyledParagraphStart(std::string& S, std::string_view StyleID) {
  S += "<w:p><w:pPr><w:pStyle w:val=\"";
  AppendXMLEscaped(S, StyleID, true);
  S += "\"></w:pStyle></w:pPr>";
}

// The text's lines (split at CR LF, at a CR of its own, which readers would take as a
// paragraph's end, and at a LF of its own, which they would show as a blank) as run text
// with line breaks between them.
void PutRunLines(std::string& S, std::string_view Text) {
  DocEachLine(Text, [&](std::string_view Line, bool First) {
    if (!First) S += "<w:br></w:br>";
    PutRunText(S, Line);
  });
}

// Bit I set when byte I of the 16 at P is one that a run's text cannot take as it stands
// (a control character, a byte of a multi-byte character, or one XML escapes).
unsigned NotPlainTextMask16(const char* P) {
  static const docbuf::TByteSet5 Escaped({'&', '<', '>', '\'', '"'});
#if defined(__SSE2__)
  const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  // Signed: 80-FF are negative, so one comparison finds them and the controls.
  const unsigned Low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(V, _mm_set1_epi8(0x20))));
#else
  unsigned Low = 0;
  for (int I = 0; I < 16; ++I)
    if (static_cast<unsigned char>(P[I]) < 0x20 || static_cast<unsigned char>(P[I]) >= 0x80) Low |= 1u << I;
#endif
  return Low | Escaped.Mask16(P);
}

// True when a line is written as it stands between "<w:t>" and "</w:t>": at most 16
// bytes, none to escape or replace, no TAB, and no blank that asks for xml:space="preserve"
// (one at either end, or two in a row). Reads the 16 bytes from the line's start, which
// must lie before End.
bool IsPlainShortRunLine(std::string_view Line, const char* End) {
  static const docbuf::TByteSet5 Blank({' ', ' ', ' ', ' ', ' '});
  const char* P = Line.data();
  const size_t N = Line.size();
  if (N == 0) return true;
  if (N > 16 || End - P < 16) return false;
  const unsigned Bits = docbuf::FirstBits(N);
  if (NotPlainTextMask16(P) & Bits) return false;
  const unsigned Blanks = Blank.Mask16(P) & Bits;
  return (Blanks & 1u) == 0 && (Blanks >> (N - 1)) == 0 && (Blanks & (Blanks >> 1)) == 0;
}

// The lines of (a part of) a run cut at Sep, one paragraph each, exactly as one paragraph
// entry per line is written. Plain lines (most words) are put together in a buffer on the
// stack, which is appended to the block as it fills; the others take the paragraph route.
// End is the end of the whole run's text (bytes up to it may be read).
void PutRunParagraphs(TDocBlockOut& Out, std::string_view Text, std::string_view Sep, const char* End,
                      const std::string& Start) {
  static constexpr std::string_view Close = "</w:t></w:r></w:p>";
  const std::string Head = Start + "<w:r><w:t>";
  std::string& S = Out.Text();
  constexpr size_t BufSize = 32 * 1024;
  char Buf[BufSize];
  char* Q = Buf;
  const size_t Most = Head.size() + Close.size() + 16;
  // A style name of many kilobytes leaves every line to the paragraph route.
  const bool Fast = Most <= BufSize / 4;
  auto Flush = [&] {
    S.append(Buf, static_cast<size_t>(Q - Buf));
    Q = Buf;
  };
  ExplodeEach(Sep, Text, [&](std::string_view Line) {
    if (Fast && IsPlainShortRunLine(Line, End)) {
      if (static_cast<size_t>(Buf + BufSize - Q) < Most) {
        Flush();
        Out.Check();
      }
      Q = docbuf::PutBytes(Q, Head);
      if (!Line.empty()) {
        std::memcpy(Q, Line.data(), 16);  // the line and the bytes after it, cut below
        Q += Line.size();
      }
      Q = docbuf::PutBytes(Q, Close.data(), Close.size());
      return;
    }
    Flush();
    S += Start;
    S += "<w:r>";
    PutRunLines(S, Line);
    S += "</w:r></w:p>";
    Out.Check();
  });
  Flush();
}

size_t RunPieceSizeForTesting = 0;
// The XML of a run made apart in one piece: each piece in the works holds that much, and
// starts deflating without the bytes before it (a quarter megabyte costs under 3 % more
// deflated bytes).
constexpr size_t RunPieceXML = 256 * 1024;

// Bytes of a run's text that make about RunPieceXML bytes of XML, from the lines in its
// first 64 KiB.
size_t RunPieceSize(std::string_view Text, std::string_view Sep, size_t StartSize) {
  if (RunPieceSizeForTesting) return RunPieceSizeForTesting;
  const std::string_view Sample = Text.substr(0, 64 * 1024);
  uint64_t Lines = 1;
  for (size_t P = Sample.find(Sep); P != std::string_view::npos; P = Sample.find(Sep, P + Sep.size()))
    ++Lines;
  const uint64_t Made = Lines * (StartSize + 28) + Sample.size();
  const uint64_t Bytes = uint64_t{RunPieceXML} * Sample.size() / Made;
  return static_cast<size_t>(std::clamp<uint64_t>(Bytes, 4096, 4 * TZipDeflater::PieceSize));
}

// A run's paragraphs, as the lines ExplodeAtLineBreak cuts from its text. A long text
// whose line break is one or two bytes (not the same twice) is cut behind line breaks into
// pieces of about a quarter megabyte of XML, which are made apart (on the deflater's threads) when
// Out can: a piece that ends at a line break holds the same lines without it, and since
// such a break cannot overlap another, the pieces hold exactly the text's lines.
void PutParagraphRun(TDocBlockOut& Out, std::string_view Text, const std::string& Start) {
  const std::string Sep = LineBreakOfText(Text);
  const char* const End = Text.data() + Text.size();
  const bool Cuttable = Sep.size() == 1 || (Sep.size() == 2 && Sep[0] != Sep[1]);
  const size_t Piece = Cuttable ? RunPieceSize(Text, Sep, Start.size()) : 0;
  if (!Out.MakesApart() || !Cuttable || Text.size() <= 2 * Piece) {
    PutRunParagraphs(Out, Text, Sep, End, Start);
    return;
  }
  const auto Shared = std::make_shared<const std::string>(Start);
  size_t Pos = 0;
  for (;;) {
    const size_t Cut = Text.size() - Pos <= Piece ? std::string_view::npos : Text.find(Sep, Pos + Piece);
    const std::string_view Part = Text.substr(Pos, Cut == std::string_view::npos ? Cut : Cut - Pos);
    // Room for the piece's XML at once (growing by doubling would hold up to twice that).
    const size_t Room = RunPieceSizeForTesting
                            ? 0
                            : static_cast<size_t>(std::min<double>(
                                  static_cast<double>(Part.size()) / Piece * RunPieceXML * 1.125,
                                  8.0 * TZipDeflater::PieceSize));
    Out.Put([Part, Sep, End, Shared, Room](std::string& S) {
      S.reserve(Room);
      TDocBlockOut Whole(S);
      PutRunParagraphs(Whole, Part, Sep, End, *Shared);
    });
    if (Cut == std::string_view::npos) break;
    Pos = Cut + Sep.size();
  }
}

// The text's lines into an element of a tree (as markup written as it stands).
void AddRunLines(TXMLNode* Run, const std::string& Text) {
  std::string X;
  PutRunLines(X, Text);
  Run->AddChild("", X, false);
}

std::string LowerExt(const std::string& FileName) {
  size_t Slash = FileName.find_last_of('/');
  size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return std::string();
  std::string E = FileName.substr(Dot + 1);
  for (char& C : E)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
  if (E == "jpeg") E = "jpg";
  return E;
}

// The extension a media part is named with: the file's own (lower case, "jpeg" as
// "jpg"), or "bin" when it has none that a part name can hold or one the package's own
// parts use.
std::string MediaExt(const std::string& FileName) {
  const std::string E = LowerExt(FileName);
  if (E.empty() || E.size() > 8 || E == "xml" || E == "rels") return "bin";
  for (char C : E)
    if (!((C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'))) return "bin";
  return E;
}

// The registered media type of a media part by its extension; parts of other types are
// declared as plain bytes, so that every part of the package has a content type.
const char* MediaContentType(const std::string& Ext) {
  static const std::pair<const char*, const char*> Types[] = {
      {"png", "image/png"},       {"jpg", "image/jpeg"},        {"jpe", "image/jpeg"},
      {"jfif", "image/jpeg"},     {"gif", "image/gif"},         {"bmp", "image/bmp"},
      {"dib", "image/bmp"},       {"webp", "image/webp"},       {"tif", "image/tiff"},
      {"tiff", "image/tiff"},     {"ico", "image/x-icon"},      {"cur", "image/x-icon"},
      {"svg", "image/svg+xml"},   {"emf", "image/x-emf"},       {"wmf", "image/x-wmf"},
      {"psd", "image/vnd.adobe.photoshop"}, {"tga", "image/x-tga"}, {"jp2", "image/jp2"},
      {"j2k", "image/jp2"},       {"jpx", "image/jpx"},         {"jxl", "image/jxl"},
      {"heic", "image/heic"},     {"heif", "image/heif"},       {"avif", "image/avif"},
      {"pbm", "image/x-portable-bitmap"}, {"pgm", "image/x-portable-graymap"},
      {"ppm", "image/x-portable-pixmap"}, {"pnm", "image/x-portable-anymap"},
      {"xbm", "image/x-xbitmap"}, {"xpm", "image/x-xpixmap"},   {"icns", "image/icns"},
      {"mng", "video/x-mng"},     {"jng", "image/x-jng"}};
  for (const auto& T : Types)
    if (Ext == T.first) return T.second;
  return "application/octet-stream";
}

std::string ToXML(TDocXML& Doc) { return Doc.PlainText(); }

}  // namespace

void SetDocxRunPieceSizeForTesting(size_t Bytes) { RunPieceSizeForTesting = Bytes; }

std::string DocxDateTime(const TDocDateTime& D) {
  char Buf[40];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", D.Year, D.Month, D.Day, D.Hour,
                D.Minute, D.Second);
  return Buf;
}

TDocDOCX::TDocDOCX() {
  SetDefaultFont("Calibri");
  DocumentCreator = "Quennel DOCX Creator - " + DocMakerDomain();
  DocumentLastModifiedBy = DocumentCreator;
  for (int L = 1; L <= 6; ++L) Page()->Heading(L)->SetFontName("Calibri");
  Page()->Style()->SetFontName("Calibri");
  HeaderRelationID = 0;
  FooterRelationID = 0;
}

TDocDOCX::~TDocDOCX() = default;

bool TDocDOCX::SaveToFile(const std::string& FileName) {
  ErrorText.clear();
  // Image files are read first: a document that refers to an image it cannot hold is
  // not written at all.
  std::vector<std::string> Media;
  std::string Rels = GetDocumentRels();
  for (const auto& E : EmbeddedContent) {
    if (E.Kind != 1) continue;
    std::string Data, Err;
    if (!ReadWholeFile(E.Source, Data, &Err)) {
      ErrorText = "cannot read the image " + E.Source + ": " + Err;
      return false;
    }
    Media.push_back(std::move(Data));
  }
  std::string ContentTypes = GetContentTypes();
  std::string PackageRels = GetPackageRels();
  std::string App = GetAppProperties();
  std::string Core = GetCoreProperties();
  // The document part, by far the largest, is deflated block by block as it is made.
  TZipDeflated Document;
  if (!ZipDeflateWritten([&](TDocBlockOut& Out) { WriteDocument(Out); }, Document)) {
    ErrorText = "the document could not be compressed";
    return false;
  }
  std::string FontTable = GetFontTable();
  std::string StylesXML = GetStyles();
  std::string HeaderXML = Header()->HasContent() ? GetHeader() : std::string();
  std::string FooterXML = Footer()->HasContent() ? GetFooter() : std::string();

  std::vector<TZipMemoryEntry> Entries = {
      {"[Content_Types].xml", ContentTypes, false}, {"_rels/.rels", PackageRels, false},
      {"docProps/app.xml", App, false},              {"docProps/core.xml", Core, false},
      {"word/_rels/document.xml.rels", Rels, false}, {"word/document.xml", {}, false, &Document},
      {"word/fontTable.xml", FontTable, false},      {"word/styles.xml", StylesXML, false},
  };
  if (Header()->HasContent()) Entries.push_back({"word/header.xml", HeaderXML, false});
  if (Footer()->HasContent()) Entries.push_back({"word/footer.xml", FooterXML, false});
  size_t M = 0;
  for (const auto& E : EmbeddedContent)
    if (E.Kind == 1) Entries.push_back({"word/media/" + E.MediaName, Media[M++], false});
  return WriteZipFileAtomic(FileName, Entries, &ErrorText);
}

std::string TDocDOCX::GetContentTypes() {
  // One default per extension of the embedded media, in the order they first come.
  TStrArray MediaExts;
  for (const auto& E : EmbeddedContent) {
    if (E.Kind != 1) continue;
    std::string X = MediaExt(E.Source);
    if (std::find(MediaExts.begin(), MediaExts.end(), X) == MediaExts.end())
      MediaExts.push_back(X);
  }
  TDocXML Doc("Types");
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns", NsContentTypes);
  auto Default = [R](const char* Ext, const char* Type) {
    R->AddChildWithAttributes("Default", "Extension", Ext, "ContentType", Type);
  };
  auto Override = [R](const char* Part, const char* Type) {
    R->AddChildWithAttributes("Override", "PartName", Part, "ContentType", Type);
  };
  Default("rels", "application/vnd.openxmlformats-package.relationships+xml");
  Default("xml", "application/xml");
  for (const std::string& X : MediaExts) Default(X.c_str(), MediaContentType(X));
  Override("/word/document.xml",
           "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  Override("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  Override("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  Override("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
  Override("/word/fontTable.xml",
           "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml");
  if (Header()->HasContent())
    Override("/word/header.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
  if (Footer()->HasContent())
    Override("/word/footer.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
  return ToXML(Doc);
}

std::string TDocDOCX::GetPackageRels() {
  TDocXML Doc("Relationships");
  Doc.XMLDeclarationStandalone = true;
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns", NsPackageRels);
  R->AddChildWithAttributes("Relationship", "Id", "rId1", "Type", RelOfficeDocument, "Target",
                            "word/document.xml");
  R->AddChildWithAttributes("Relationship", "Id", "rId2", "Type", RelCoreProps, "Target",
                            "docProps/core.xml");
  R->AddChildWithAttributes("Relationship", "Id", "rId3", "Type", RelExtendedProps, "Target",
                            "docProps/app.xml");
  return ToXML(Doc);
}

std::string TDocDOCX::GetAppProperties() {
  TDocXML Doc("Properties");
  Doc.XMLDeclarationStandalone = true;
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns", NsExtendedProps);
  R->Attributes()->Add("xmlns:vt", NsDocPropsVTypes);
  R->AddChild("Template", "Normal.dotm", true);
  R->AddChild("Application", "Quennel DOCXCreator - " + DocMakerDomain(), true);
  R->AddChild("AppVersion", "1.0", true);
  R->AddChild("Company", DocumentCompany, true);
  R->AddChild("TotalTime", std::to_string(DocumentEditingTime), true);
  R->AddChild("DocSecurity", "0", true);
  R->AddChild("ScaleCrop", "false", true);
  R->AddChild("LinksUpToDate", "false", true);
  R->AddChild("SharedDoc", "false", true);
  R->AddChild("HyperlinksChanged", "false", true);
  return ToXML(Doc);
}

std::string TDocDOCX::GetCoreProperties() {
  TDocXML Doc("cp:coreProperties");
  Doc.XMLDeclarationStandalone = true;
  TXMLNode* R = Doc.RootNode();
  auto* At = R->Attributes();
  At->Add("xmlns:cp", NsCoreProps);
  At->Add("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  At->Add("xmlns:dcterms", "http://purl.org/dc/terms/");
  At->Add("xmlns:dcmitype", "http://purl.org/dc/dcmitype/");
  At->Add("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  R->AddChild("dc:title", DocumentTitle, true);
  R->AddChild("dc:subject", DocumentSubject, true);
  R->AddChild("cp:keywords", DocumentKeywords, true);
  R->AddChild("dc:description", DocumentDescription, true);
  R->AddChild("dc:creator", DocumentCreator, true);
  R->AddChild("dcterms:created", DocxDateTime(DocumentCreationDate), true)
      ->Attributes()->Add("xsi:type", "dcterms:W3CDTF");
  R->AddChild("cp:lastModifiedBy", DocumentLastModifiedBy, true);
  R->AddChild("dcterms:modified", DocxDateTime(DocumentLastModificationDate), true)
      ->Attributes()->Add("xsi:type", "dcterms:W3CDTF");
  R->AddChild("cp:revision", std::to_string(DocumentVersion), true);
  return ToXML(Doc);
}

std::string TDocDOCX::GetDocumentRels() {
  TDocXML Doc("Relationships");
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns", NsPackageRels);
  int32_t N = 0;
  auto Rel = [&](const std::string& Type, const std::string& Target) {
    ++N;
    TXMLNode* E = Child(R, "Relationship");
    Attr(E, "Id", "rId" + std::to_string(N));
    Attr(E, "Type", Type);
    Attr(E, "Target", Target);
    return E;
  };
  Rel(OfficeRel("fontTable"), "fontTable.xml");
  Rel(OfficeRel("styles"), "styles.xml");
  HeaderRelationID = 0;
  FooterRelationID = 0;
  if (Header()->HasContent()) {
    Rel(OfficeRel("header"), "header.xml");
    HeaderRelationID = N;
  }
  if (Footer()->HasContent()) {
    Rel(OfficeRel("footer"), "footer.xml");
    FooterRelationID = N;
  }
  for (auto& E : EmbeddedContent) {
    if (E.Kind == 0) {
      TXMLNode* X = Rel(OfficeRel("hyperlink"), E.Source);
      Attr(X, "TargetMode", "External");
      E.RelationID = N;
    } else if (E.Kind == 1) {
      std::string Media = "image" + std::to_string(N + 1) + "." + MediaExt(E.Source);
      Rel(OfficeRel("image"), "media/" + Media);
      E.RelationID = N;
      E.MediaName = Media;
      // 0 x 0 when the file cannot be read as an image.
      const TImageInfo Info(E.Source);
      E.Width = Info.Width;
      E.Height = Info.Height;
    }
  }
  return ToXML(Doc);
}

std::string TDocDOCX::GetFontTable() {
  TDocXML Doc("w:fonts");
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns:r", NsOfficeRels);
  R->Attributes()->Add("xmlns:w", NsWordMain);
  for (int32_t I = 0; I < Fonts()->Count(); ++I) Attr(Child(R, "w:font"), "w:name", Fonts()->GetFontName(I));
  return ToXML(Doc);
}

TStrArray TDocDOCX::NamedStyleIDs() {
  // Two styles of one ID would merge in every reader (a paragraph of a named style called
  // "Heading1" would show as a heading), so a name that repeats an ID written before or
  // after it gets a number.
  std::set<std::string> Used = {"Standard", "StandardFont", "NormalTable", "NoList", "DefaultParagraph",
                                "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6"};
  if (Header()->HasContent()) Used.insert("Header");
  if (Footer()->HasContent()) Used.insert("Footer");
  if (HasEmbeddedContent(0)) Used.insert("Hyperlink");
  TStrArray IDs;
  for (int32_t I = 0; I < Styles()->Count(); ++I) {
    const std::string& Name = Styles()->GetItem(I)->StyleName;
    std::string ID = Name == "Standard" ? "StandardDef" : Name;
    for (int K = 2; Used.count(ID); ++K) ID = (Name == "Standard" ? "StandardDef" : Name) + "_" + std::to_string(K);
    Used.insert(ID);
    IDs.push_back(std::move(ID));
  }
  return IDs;
}

std::string TDocDOCX::NamedStyleID(int32_t Index) {
  TStrArray IDs = NamedStyleIDs();
  return Index >= 0 && Index < static_cast<int32_t>(IDs.size()) ? IDs[static_cast<size_t>(Index)] : std::string();
}

std::string TDocDOCX::ParagraphStyleRef(int32_t Index, const TStrArray& IDs) const {
  const TDocParagraphStyle* S = Styles()->Find(Index);
  if (!S) return "DefaultParagraph";
  if (S->StyleName == "Standard" || static_cast<size_t>(Index) >= IDs.size()) return S->StyleName;
  return IDs[static_cast<size_t>(Index)];
}

void TDocDOCX::AddTable(TXMLNode* Body, const TDocTable& Table) {
  TXMLNode* T = Child(Body, "w:tbl");
  TXMLNode* Pr = Child(T, "w:tblPr");
  Pr->AddChildWithAttributes("w:tblW", "w:w", "0", "w:type", "auto");
  TXMLNode* Borders = Child(Pr, "w:tblBorders");
  for (const char* Side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
    Borders->AddChildWithAttributes(Side, "w:val", "single", "w:sz", "4", "w:space", "0", "w:color", "auto");
  TXMLNode* Grid = Child(T, "w:tblGrid");
  for (int32_t C = 0; C < Table.ColumnCount(); ++C) Child(Grid, "w:gridCol");
  for (int32_t R = 0; R < Table.RowCount(); ++R) {
    TXMLNode* Row = Child(T, "w:tr");
    for (int32_t C = 0; C < Table.ColumnCount(); ++C) {
      TXMLNode* Cell = Child(Row, "w:tc");
      Child(Cell, "w:tcPr")->AddChildWithAttributes("w:tcW", "w:w", "0", "w:type", "auto");
      TXMLNode* P = Child(Cell, "w:p");
      ChildVal(Child(P, "w:pPr"), "w:pStyle", "DefaultParagraph");
      const TDocTableCell* TC = Table.FindCell(R, C);
      AddRunLines(Child(P, "w:r"), TC ? TC->PlainText() : std::string());
    }
  }
}

std::string TDocDOCX::GetDocument() {
  std::string Text;
  size_t Bytes = 4096;
  for (const TDocContent& E : Page()->Contents) Bytes += E.Text.size() + E.Text.size() / 8 + 96;
  ReserveLargeText(Text, Bytes);
  TDocBlockOut Out(Text);
  WriteDocument(Out);
  return Text;
}

void TDocDOCX::AddImageParagraph(TXMLNode* Body, int32_t Index, int32_t N, const TStrArray& StyleIDs) {
  const TDocEmbeddedContentRec& Img = EmbeddedContent[static_cast<size_t>(Index)];
  TXMLNode* P = Child(Body, "w:p");
  if (Styles()->Find(Img.StyleIndex))
    ChildVal(Child(P, "w:pPr"), "w:pStyle", ParagraphStyleRef(Img.StyleIndex, StyleIDs));
  std::string Cx = std::to_string(DocRoundEven(Img.Width / 72.0 * 361440.0));
  std::string Cy = std::to_string(DocRoundEven(Img.Height / 72.0 * 361440.0));
  std::string Nr = std::to_string(N);
  TXMLNode* Run = Child(P, "w:r");
  Child(Child(Run, "w:rPr"), "w:noProof");
  TXMLNode* Inline = Child(Child(Run, "w:drawing"), "wp:inline");
  Inline->Attributes()->Add("distT", "0");
  Inline->Attributes()->Add("distB", "0");
  Inline->Attributes()->Add("distL", "0");
  Inline->Attributes()->Add("distR", "0");
  Inline->AddChildWithAttributes("wp:extent", "cx", Cx, "cy", Cy);
  Inline->AddChildWithAttributes("wp:effectExtent", "l", "19050", "t", "0", "r", "0", "b", "0");
  Inline->AddChildWithAttributes("wp:docPr", "id", Nr, "name", "Image" + Nr);
  Child(Inline, "wp:cNvGraphicFramePr")
      ->AddChildWithAttributes("a:graphicFrameLocks", "xmlns:a", NsDrawingMain, "noChangeAspect", "1");
  TXMLNode* Graphic = Inline->AddChildWithAttributes("a:graphic", "xmlns:a", NsDrawingMain);
  TXMLNode* Data = Graphic->AddChildWithAttributes("a:graphicData", "uri", NsDrawingPicture);
  TXMLNode* Pic = Data->AddChildWithAttributes("pic:pic", "xmlns:pic", NsDrawingPicture);
  TXMLNode* Nv = Child(Pic, "pic:nvPicPr");
  Nv->AddChildWithAttributes("pic:cNvPr", "id", "0", "name", "Image" + Nr);
  Child(Nv, "pic:cNvPicPr")
      ->AddChildWithAttributes("a:picLocks", "noChangeAspect", "1", "noChangeArrowheads", "1");
  TXMLNode* Fill = Child(Pic, "pic:blipFill");
  Fill->AddChildWithAttributes("a:blip", "r:embed", "rId" + Nr, "cstate", "print");
  Child(Fill, "a:srcRect");
  Child(Child(Fill, "a:stretch"), "a:fillRect");
  TXMLNode* Sp = Pic->AddChildWithAttributes("pic:spPr", "bwMode", "auto");
  TXMLNode* Xfrm = Child(Sp, "a:xfrm");
  Xfrm->AddChildWithAttributes("a:off", "x", "0", "y", "0");
  Xfrm->AddChildWithAttributes("a:ext", "cx", Cx, "cy", Cy);
  Child(Sp->AddChildWithAttributes("a:prstGeom", "prst", "rect"), "a:avLst");
  Child(Sp, "a:noFill");
  TXMLNode* Ln = Sp->AddChildWithAttributes("a:ln", "w", "9525");
  Child(Ln, "a:noFill");
  Ln->AddChildWithAttributes("a:miter", "lim", "800000");
  Child(Ln, "a:headEnd");
  Child(Ln, "a:tailEnd");
}

void TDocDOCX::AddSectionProperties(TXMLNode* Body) {
  TXMLNode* Sect = Child(Body, "w:sectPr");
  Sect->AddChildWithAttributes("w:pgSz", "w:w", CmToTwipsStr(PageWidth()), "w:h", CmToTwipsStr(PageHeight));
  TXMLNode* Mar = Child(Sect, "w:pgMar");
  Mar->Attributes()->Add("w:top", CmToTwipsStr(PageMarginTop));
  Mar->Attributes()->Add("w:right", CmToTwipsStr(PageMarginRight()));
  Mar->Attributes()->Add("w:bottom", CmToTwipsStr(PageMarginBottom));
  Mar->Attributes()->Add("w:left", CmToTwipsStr(PageMarginLeft()));
  Mar->Attributes()->Add("w:header", "708");
  Mar->Attributes()->Add("w:footer", "708");
  Mar->Attributes()->Add("w:gutter", "0");
  Sect->AddChildWithAttributes("w:pgNumType", "w:start", "1");
  if (PageColumnCount > 1)
    Sect->AddChildWithAttributes("w:cols", "w:num", std::to_string(PageColumnCount), "w:space", "708");
  if (Header()->HasContent())
    Sect->AddChildWithAttributes("w:headerReference", "w:type", "default", "r:id",
                                 "rId" + std::to_string(HeaderRelationID));
  if (Footer()->HasContent())
    Sect->AddChildWithAttributes("w:footerReference", "w:type", "default", "r:id",
                                 "rId" + std::to_string(FooterRelationID));
}

// The document part is written straight into text (it holds one paragraph per line of the
// creator's output, so millions of elements), exactly as its element tree would be
// written; blocks and images are built as small trees of their own.
void TDocDOCX::WriteDocument(TDocBlockOut& Out) {
  std::string& S = Out.Text();
  const TStrArray StyleIDs = NamedStyleIDs();
  TDocXML Doc("w:document");
  TXMLNode* Root = Doc.RootNode();
  AddContentNamespaces(Root);
  S += Doc.GetDeclaration();
  S += "\r\n<w:document ";
  S += Root->Attributes()->GetAttributeText();
  S += '>';
  std::string Bg = Page()->Style()->GetBackgroundColorHEX();
  if (Bg != "FFFFFF") {
    S += "<w:background w:color=\"";
    AppendXMLEscaped(S, Bg, true);
    S += "\"></w:background>";
  }
  S += "<w:body>";
  auto PutStyled = [&S](std::string_view StyleID) { AppendStyledParagraphStart(S, StyleID); };
  // The start of a paragraph of each named style (at index + 1; at 0 of none), made once:
  // the creator's output is a million paragraphs of one style.
  std::vector<std::string> Starts(static_cast<size_t>(Styles()->Count()) + 1);
  auto StartOf = [&](int32_t Index) -> const std::string& {
    const size_t K = Styles()->Find(Index) ? static_cast<size_t>(Index) + 1 : 0;
    if (Starts[K].empty()) AppendStyledParagraphStart(Starts[K], ParagraphStyleRef(Index, StyleIDs));
    return Starts[K];
  };
  auto PutStart = [&](int32_t Index) { S += StartOf(Index); };
  // A tree of its own written into the text (blocks, images).
  auto PutTree = [&S](const TXMLNode& Holder) {
    for (int32_t I = 0; I < Holder.ChildCount(); ++I) Holder.Child(I)->AppendXML(S);
  };
  // Inline content (text, switches, links, line breaks) goes into an open paragraph, which a
  // paragraph end or a block closes.
  bool Open = false;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  auto OpenParagraph = [&] {
    if (!Open) PutStart(-1);
    Open = true;
  };
  auto CloseParagraph = [&] {
    if (Open) S += "</w:p>";
    Open = false;
  };
  auto StartRun = [&] {
    S += "<w:r>";
    if (Bold || Italic || Underline || Strike) {
      S += "<w:rPr>";
      if (Bold) S += "<w:b w:val=\"true\"></w:b>";
      if (Italic) S += "<w:i w:val=\"true\"></w:i>";
      if (Strike) S += "<w:strike w:val=\"true\"></w:strike>";
      if (Underline) S += "<w:u w:val=\"single\"></w:u>";
      S += "</w:rPr>";
    }
  };
  for (const TDocContent& E : Page()->Contents) {
    if (E.Kind == docContentParagraphLines) {
      CloseParagraph();
      PutParagraphRun(Out, E.Text, StartOf(E.Param));
      continue;
    }
    const bool Inline = E.Kind == docContentText || E.Kind == docContentLineBreak ||
                        E.Kind == docContentHyperlink || (E.Kind >= docContentBold && E.Kind <= docContentStrikeThrough) ||
                        E.Kind == docContentParagraphEnd;
    if (!Inline) CloseParagraph();
    switch (E.Kind) {
      case docContentText:
        OpenParagraph();
        StartRun();
        PutRunLines(S, E.Text);
        S += "</w:r>";
        break;
      case docContentLineBreak:
        OpenParagraph();
        StartRun();
        S += "<w:br></w:br></w:r>";
        break;
      case docContentParagraphStart: OpenParagraph(); break;
      case docContentParagraphEnd:
        OpenParagraph();
        CloseParagraph();
        break;
      case docContentBold: Bold = E.Param == 1; break;
      case docContentItalic: Italic = E.Param == 1; break;
      case docContentUnderline: Underline = E.Param == 1; break;
      case docContentStrikeThrough: Strike = E.Param == 1; break;
      case docContentTable:
        if (const TDocTable* T = Page()->Tables()->Find(E.Param)) {
          TXMLNode Holder("w:body");
          AddTable(&Holder, *T);
          PutTree(Holder);
        }
        break;
      case docContentParagraph: {
        PutStart(E.Param);
        S += "<w:r>";
        PutRunLines(S, E.Text);
        S += "</w:r></w:p>";
        break;
      }
      case 3: case 4: case 5: case 6: case 7: case 8:
        PutStyled("Heading" + std::to_string(E.Kind - 2));
        S += "<w:r>";
        PutRunLines(S, E.Text);
        S += "</w:r></w:p>";
        break;
      case docContentPageBreak:
      case docContentColumnBreak:
        S += E.Kind == docContentPageBreak ? "<w:p><w:r><w:br w:type=\"page\"></w:br></w:r></w:p>"
                                           : "<w:p><w:r><w:br w:type=\"column\"></w:br></w:r></w:p>";
        break;
      case docContentHyperlink: {
        // Inside an open paragraph the link stays in its line; alone it is a paragraph.
        if (!Open) S += "<w:p>";
        S += "<w:hyperlink r:id=\"rId";
        S += std::to_string(GetEmbeddedRelationID(E.Param, 3));
        S += "\" w:history=\"1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"></w:rStyle></w:rPr>";
        PutRunLines(S, E.Text);
        S += "</w:r></w:hyperlink>";
        if (!Open) S += "</w:p>";
        break;
      }
      case docContentImage: {
        int32_t N = GetEmbeddedRelationID(E.Param, -1);
        if (N == -1) break;
        TXMLNode Holder("w:body");
        AddImageParagraph(&Holder, E.Param, N, StyleIDs);
        PutTree(Holder);
        break;
      }
      default: break;
    }
    Out.Check();
  }
  CloseParagraph();
  TXMLNode Holder("w:body");
  AddSectionProperties(&Holder);
  PutTree(Holder);
  S += "</w:body></w:document>";
}

std::string TDocDOCX::GetHeaderFooter(const std::string& RootName) {
  bool IsHeader = RootName == "w:hdr";
  const TDocumentSection& S = IsHeader ? *Header() : *Footer();
  TDocXML Doc(RootName);
  AddContentNamespaces(Doc.RootNode());
  TXMLNode* P = Child(Doc.RootNode(), "w:p");
  ChildVal(Child(P, "w:pPr"), "w:pStyle", IsHeader ? "Header" : "Footer");
  TXMLNode* Run = Child(P, "w:r");
  ForEachContent(S.Contents, [&](const TDocContent& E) {
    if (E.Kind == docContentText || E.Kind == docContentParagraph) {
      AddRunLines(Run, E.Text);
    } else if (E.Kind == docContentPageNumber || E.Kind == docContentPageCount) {
      Run->AddChildWithAttributes("w:fldChar", "w:fldCharType", "begin");
      Run->AddChild("w:instrText", E.Kind == docContentPageNumber ? "PAGE" : "NUMPAGES", true);
      Run->AddChildWithAttributes("w:fldChar", "w:fldCharType", "separate");
      Child(Run, "w:t");
      Run->AddChildWithAttributes("w:fldChar", "w:fldCharType", "end");
    }
  });
  return ToXML(Doc);
}

std::string TDocDOCX::GetStyles() {
  TDocXML Doc("w:styles");
  TXMLNode* R = Doc.RootNode();
  R->Attributes()->Add("xmlns:r", NsOfficeRels);
  R->Attributes()->Add("xmlns:w", NsWordMain);
  TXMLNode* Defaults = Child(R, "w:docDefaults");
  ChildVal(Child(Child(Defaults, "w:pPrDefault"), "w:pPr"), "w:jc", "left");
  TXMLNode* RPr = Child(Child(Defaults, "w:rPrDefault"), "w:rPr");
  ChildVal(RPr, "w:sz", "24");
  RPr->AddChildWithAttributes("w:rFonts", "w:ascii", "Calibri", "w:hAnsi", "Calibri", "w:cs", "Calibri");
  Child(R, "w:latentStyles");

  const TDocParagraphStyle& PS = *Page()->Style();
  AddParagraphStyle(Child(R, "w:style"), "Standard", "Standard", "", "Standard", PS);

  TXMLNode* Font = R->AddChildWithAttributes("w:style", "w:type", "character", "w:default", "1",
                                             "w:styleId", "StandardFont");
  ChildVal(Font, "w:name", "StandardFont");
  ChildVal(Font, "w:uiPriority", "1");
  TXMLNode* FR = Child(Font, "w:rPr");
  std::string FN = A(PS.FontName());
  FR->AddChildWithAttributes("w:rFonts", "w:ascii", FN, "w:hAnsi", FN, "w:cs", FN);
  std::string HP = std::to_string(DocRoundEven(PS.FontSize * 2.0));
  ChildVal(FR, "w:sz", HP);
  ChildVal(FR, "w:szCs", HP);
  ChildVal(FR, "w:color", PS.GetTextColorHEX());

  TXMLNode* Table = R->AddChildWithAttributes("w:style", "w:type", "table", "w:default", "1",
                                              "w:styleId", "NormalTable");
  ChildVal(Table, "w:name", "Normal Table");
  ChildVal(Table, "w:uiPriority", "99");
  TXMLNode* List = R->AddChildWithAttributes("w:style", "w:type", "numbering", "w:default", "1",
                                             "w:styleId", "NoList");
  ChildVal(List, "w:name", "No List");
  ChildVal(List, "w:uiPriority", "99");

  for (int L = 1; L <= 6; ++L) {
    // The built-in names and outline levels by which readers know headings.
    TXMLNode* H = Child(R, "w:style");
    AddParagraphStyle(H, "Heading" + std::to_string(L), "heading " + std::to_string(L), "Standard",
                      "DefaultParagraph", *Page()->Heading(L));
    ChildVal(H->FindChild("w:pPr"), "w:outlineLvl", std::to_string(L - 1));
  }
  AddParagraphStyle(Child(R, "w:style"), "DefaultParagraph", "DefaultParagraph", "Standard",
                    "DefaultParagraph", PS);
  const TStrArray IDs = NamedStyleIDs();
  for (int32_t I = 0; I < Styles()->Count(); ++I) {
    const TDocParagraphStyle& S = *Styles()->GetItem(I);
    AddParagraphStyle(Child(R, "w:style"), IDs[static_cast<size_t>(I)], IDs[static_cast<size_t>(I)], "Standard",
                      S.StyleName, S);
  }
  if (Header()->HasContent())
    AddParagraphStyle(Child(R, "w:style"), "Header", "Header", "Standard", "", *Header()->Style());
  if (Footer()->HasContent())
    AddParagraphStyle(Child(R, "w:style"), "Footer", "Footer", "Standard", "", *Footer()->Style());
  if (HasEmbeddedContent(0)) {
    TXMLNode* H = R->AddChildWithAttributes("w:style", "w:type", "character", "w:styleId", "Hyperlink");
    ChildVal(H, "w:name", "Hyperlink");
    ChildVal(H, "w:basedOn", "StandardFont");
    ChildVal(H, "w:uiPriority", "99");
    Child(H, "w:unhideWhenUsed");
    TXMLNode* HR = Child(H, "w:rPr");
    HR->AddChildWithAttributes("w:color", "w:val", "0000FF", "w:themeColor", "hyperlink");
    ChildVal(HR, "w:u", "single");
  }
  return ToXML(Doc);
}

void TDocDOCX::AddParagraphStyle(TXMLNode* Element, const std::string& StyleID, const std::string& Name,
                                 const std::string& BasedOn, const std::string& Next,
                                 const TDocParagraphStyle& S) {
  Element->Attributes()->Add("w:type", "paragraph");
  Attr(Element, "w:styleId", StyleID);
  ChildVal(Element, "w:name", Name);
  if (!BasedOn.empty()) ChildVal(Element, "w:basedOn", BasedOn);
  if (!Next.empty()) ChildVal(Element, "w:next", Next);
  TXMLNode* P = Child(Element, "w:pPr");
  TXMLNode* Sp = P->AddChildWithAttributes("w:spacing", "w:before", std::to_string(CmToTwips(S.MarginTop)),
                                           "w:after", std::to_string(CmToTwips(S.MarginBottom)));
  if (S.LineSpacing != 1.0f) {
    Sp->Attributes()->Add("w:line", std::to_string(DocRoundEven(S.LineSpacing * 240.0)));
    Sp->Attributes()->Add("w:lineRule", "auto");
  }
  if (S.MarginLeft != 0 || S.MarginRight != 0) {
    TXMLNode* Ind = Child(P, "w:ind");
    if (S.MarginLeft != 0) Ind->Attributes()->Add("w:left", std::to_string(CmToTwips(S.MarginLeft)));
    if (S.MarginRight != 0) Ind->Attributes()->Add("w:right", std::to_string(CmToTwips(S.MarginRight)));
  }
  switch (S.TextAlignmentHorz) {
    case docAlignHorzLeft: ChildVal(P, "w:jc", "left"); break;
    case docAlignHorzRight: ChildVal(P, "w:jc", "right"); break;
    case docAlignHorzCenter: ChildVal(P, "w:jc", "center"); break;
    case docAlignHorzJustify: ChildVal(P, "w:jc", "both"); break;
    default: break;
  }
  if (S.KeepWithNext) ChildVal(P, "w:keepNext", "on");
  if (S.KeepTogether) ChildVal(P, "w:keepLines", "on");
  TXMLNode* RP = Child(Element, "w:rPr");
  std::string HP = std::to_string(DocRoundEven(S.FontSize * 2.0));
  ChildVal(RP, "w:sz", HP);
  ChildVal(RP, "w:szCs", HP);
  std::string FN = A(S.FontName());
  RP->AddChildWithAttributes("w:rFonts", "w:ascii", FN, "w:hAnsi", FN, "w:cs", FN);
  ChildVal(RP, "w:color", S.GetTextColorHEX());
  if (S.FontBold) ChildVal(RP, "w:b", "true");
  if (S.FontItalic) ChildVal(RP, "w:i", "true");
  if (S.FontStrikeThrough)
    ChildVal(RP, S.FontStrikeType == docStrikeTypeDouble ? "w:dstrike" : "w:strike", "true");
  if (S.FontUnderline) {
    const char* U = "single";
    switch (S.FontUnderlineType) {
      case docUnderlineTypeDouble: U = "double"; break;
      case docUnderlineTypeDash: U = "dash"; break;
      case docUnderlineTypeDotted: U = "dotted"; break;
      case docUnderlineTypeWave: U = "wave"; break;
      default: break;
    }
    ChildVal(RP, "w:u", U);
  }
}
