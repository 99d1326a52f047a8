/*
 * Turns a document held in memory into an OpenDocument text package: several XML parts, plus an
 * RDF description and a white PNG thumbnail if switched on. SaveToFile builds the parts as strings
 * and hands them to the zip writer together. The parts hang together by name: content.xml refers
 * to paragraph styles that styles.xml defines, and both take the names of user styles from
 * NamedStyleName, so a renamed style must change on both sides. Document text becomes markup
 * through OdtParagraphMarkup, which escapes it and preserves blanks, tabs and line breaks. The
 * flags for the optional parts are read both when packing and when listing them in the manifest,
 * and the two must agree.
 */
#include "ZelDocODT.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <set>

#include "PlatformFiles.h"
#include "ZelDocXML.h"
#include "ZelZIPObjects.h"

namespace {

// Used for the mimetype entry and for the root entry of the manifest, which have to name the same
// type.
const char* const MimeTypeText = "application/vnd.oasis.opendocument.text";

struct TNs {
  const char* Prefix;
  const char* Uri;
};

// XML readers match a namespace by its URI and not by its prefix, so these strings must stay exact
// to the character. The prefixes are the ones the element and attribute names below are written
// with.
const TNs Namespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"math", "http://www.w3.org/1998/Math/MathML"},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"ooo", "http://openoffice.org/2004/office"},
    {"ooow", "http://openoffice.org/2004/writer"},
    {"oooc", "http://openoffice.org/2004/calc"},
    {"dom", "http://www.w3.org/2001/xml-events"},
    {"xforms", "http://www.w3.org/2002/xforms"},
    {"xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"rpt", "http://openoffice.org/2005/report"},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {"rdfa", "http://docs.oasis-open.org/opendocument/meta/rdfa#"},
    {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
};

// A linear search by prefix. A prefix that is not in the table adds nothing and reports nothing,
// so a new prefix needs its table row first.
void AddNs(TXMLNode* Node, const std::string& Prefix) {
  for (const TNs& N : Namespaces)
    if (Prefix == N.Prefix) {
      Node->Attributes()->Add("xmlns:" + Prefix, N.Uri);
      return;
    }
}

// With WithOOO false, the five prefixes in the set are skipped. The markup written here uses none
// of them in element or attribute names, so the result stays well-formed either way.
void AddNsList(TXMLNode* Node, std::initializer_list<const char*> Prefixes, bool WithOOO) {
  static const std::set<std::string> Extensions = {"ooo", "ooow", "oooc", "rpt", "field"};
  for (const char* P : Prefixes)
    if (WithOOO || !Extensions.count(P)) AddNs(Node, P);
}

// Escapes the value as attribute text before adding it. Values from the document, such as font and
// style names, go through here, while direct calls to Add are kept for values whose characters
// need no escaping.
void Attr(TXMLNode* Node, const std::string& Name, std::string_view Value) {
  Node->Attributes()->Add(Name, XMLEscape(Value, true));
}

// The new element starts without text; callers go on to hang attributes or children on the
// returned node.
TXMLNode* Child(TXMLNode* Parent, const std::string& Name) { return Parent->AddChild(Name, "", true); }

std::string Cm(double V) { return FloatToStrUnit("cm", '.', V); }

// A single-precision style value: its shortest decimal form, point as separator.
std::string SingleUnit(float V, const char* Unit) {
  // to_chars ignores the locale and picks the fewest digits that read back as the same float, so
  // 0.1f gives "0.1"; widened to double first, it would show digits such as 0.10000000149. 64
  // bytes hold the shortest form of any float, and "0" is the fallback if the conversion reports
  // an error.
  char Buf[64];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, V);
  std::string S = Res.ec == std::errc() ? std::string(Buf, Res.ptr) : std::string("0");
  return S + Unit;
}

// Changes ASCII letters alone and does not depend on the locale. It is used on hexadecimal
// colours, so "FF8000" is written as "#ff8000".
std::string Lower(std::string S) {
  for (char& C : S)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
  return S;
}

// Fields are padded with zeros to the fixed ISO 8601 widths, so month 3 becomes "03". The
// hundredths are a constant "00", and no time zone is written.
std::string OdtDateTime(const TDocDateTime& D) {
  char Buf[48];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d.00", D.Year, D.Month, D.Day, D.Hour,
                D.Minute, D.Second);
  return Buf;
}

// Most significant byte first, as PNG wants its integers whatever the machine's byte order: 128 is
// appended as 00 00 00 80.
void AppendBE32(std::string& Out, uint32_t V) {
  for (int S = 24; S >= 0; S -= 8) Out.push_back(static_cast<char>((V >> S) & 0xFF));
}

// Type must point to at least four characters, since exactly four are copied. The length field
// counts the data alone, while the checksum covers type and data together; that is why Body joins
// the two before crc32 runs. Empty data is valid and gives length 0 with a checksum over the four
// type bytes.
void AppendPngChunk(std::string& Out, const char* Type, const std::string& Data) {
  AppendBE32(Out, static_cast<uint32_t>(Data.size()));
  std::string Body = std::string(Type, 4) + Data;
  Out += Body;
  AppendBE32(Out, static_cast<uint32_t>(
                      crc32(0L, reinterpret_cast<const Bytef*>(Body.data()), static_cast<uInt>(Body.size()))));
}

}  // namespace

// ODF readers collapse runs of blanks and drop them at the start of a paragraph, so blanks that
// would be lost become text:s elements. The result is finished markup and must be added to a node
// as such, not escaped a second time. The scan compares bytes with ASCII characters only, so
// multi-byte UTF-8 sequences pass through whole.
std::string OdtParagraphMarkup(std::string_view Text) {
  std::string R;
  // Every line break (CR LF, or a lone CR or LF, which readers would show as a blank) is a
  // line break element.
  DocEachLine(Text, [&](std::string_view Line, bool First) {
    // The break goes before the second and later lines, so text with one line gets none and a
    // trailing line end adds no extra logic here.
    if (!First) R += "<text:line-break />";
    size_t I = 0;
    const size_t N = Line.size();
    while (I < N) {
      char C = Line[I];
      if (C == '\t') {
        R += "<text:tab/>";
        ++I;
      } else if (C == ' ') {
        size_t J = I;
        while (J < N && Line[J] == ' ') ++J;
        size_t Count = J - I;
        // A run is interior when ordinary text stands on both sides within the line. The start or
        // end of the line or a neighbouring tab makes it exterior. The character before the run
        // cannot be a blank, because the whole run is consumed at once.
        bool Interior = I > 0 && Line[I - 1] != '\t' && J < N && Line[J] != '\t';
        // The common case, one blank between two words, stays a plain character and keeps the
        // markup small.
        if (Count == 1 && Interior) {
          R += ' ';
        } else {
          size_t Lead = Interior ? 1 : 0;  // one blank may stay a blank between words
          if (Lead) R += ' ';
          // "a  b" has Count 2 and is interior: one plain blank is written, Rest is 1 and a bare
          // text:s follows. Three blanks at the start of a line have Lead 0 and Rest 3, giving
          // text:c="3". Rest cannot be 0 here, since a single interior blank was handled above.
          size_t Rest = Count - Lead;
          if (Rest == 1) R += "<text:s/>";
          else R += "<text:s text:c=\"" + std::to_string(Rest) + "\"/>";
        }
        I = J;
      } else {
        // Takes everything up to the next blank or tab in one piece, so escaping works on a whole
        // stretch instead of single characters.
        size_t J = I;
        while (J < N && Line[J] != ' ' && Line[J] != '\t') ++J;
        AppendXMLEscaped(R, Line.substr(I, J - I));
        I = J;
      }
    }
  });
  return R;
}

// Both names start out as the same text and can be replaced before saving; the generator entry in
// the metadata is built separately and does not follow them.
TDocODT::TDocODT() {
  DocumentCreator = "Quennel ODT Creator - " + DocMakerDomain();
  DocumentLastModifiedBy = DocumentCreator;
}

TDocODT::~TDocODT() = default;

std::string TDocODT::GetMimeType() { return MimeTypeText; }

// Returns what the zip writer reports and leaves its message in ErrorText, which is cleared first
// so that an earlier failure does not linger.
bool TDocODT::SaveToFile(const std::string& FileName) {
  ErrorText.clear();
  std::string Mime = GetMimeType(), Content = GetContentXML(), StylesXML = GetStylesXML(),
              Meta = GetMetaXML(), Settings = GetSettingsXML(), Manifest = GetManifestXML();
  std::string Rdf = AddManifestRDF ? GetManifestRDF() : std::string();
  std::string Thumb = AddThumbnailImage ? GetThumbnailPNG() : std::string();
  // The mimetype entry has to stay first, and it alone has its flag set: ODF expects it at the
  // head of the package, uncompressed, so that the file type can be read without unpacking. A new
  // part added here also needs a line in GetManifestXML.
  std::vector<TZipMemoryEntry> Entries = {
      {"mimetype", Mime, true},         {"content.xml", Content, false},
      {"styles.xml", StylesXML, false}, {"meta.xml", Meta, false},
      {"settings.xml", Settings, false}, {"META-INF/manifest.xml", Manifest, false},
  };
  if (AddManifestRDF) Entries.push_back({"manifest.rdf", Rdf, false});
  if (AddThumbnailImage) Entries.push_back({"Thumbnails/thumbnail.png", Thumb, false});
  return WriteZipFileAtomic(FileName, Entries, &ErrorText);
}

// Gives the style at Index a name unique within styles.xml. It replays the naming of all styles
// from 0 up to Index, so the same index yields the same name in content.xml and styles.xml as long
// as the list is unchanged between the two. A negative index or an empty list gives an empty
// string, and an index past the end gives the last style's name, so callers check the index first.
// The cost grows with Index; callers should keep the result rather than ask per line.
std::string TDocODT::NamedStyleName(int32_t Index) {
  // Names that the writer itself uses for styles. A user style with one of them must move aside; a
  // further fixed style name belongs in this set too.
  std::set<std::string> Used = {"Standard", "DefaultParagraph", "Heading1", "Heading2", "Heading3",
                                "Heading4", "Heading5", "Heading6", "Header", "Footer",
                                "BreakPagePar", "BreakColumnPar"};
  std::string Result;
  for (int32_t I = 0; I <= Index && I < Styles()->Count(); ++I) {
    std::string Name = Styles()->GetItem(I)->StyleName;
    // "Standard" is the root of the style hierarchy written by GetStyles, so a user style of that
    // name becomes "StandardDef".
    std::string ID = Name == "Standard" ? "StandardDef" : Name;
    if (Used.count(ID)) {
      std::string Base = ID;
      // Counts up from 2 until the name is free: two styles called "Quote" become "Quote" and
      // "Quote_2", and a user style "Heading1" becomes "Heading1_2".
      for (int K = 2; Used.count(ID); ++K) ID = Base + "_" + std::to_string(K);
    }
    Used.insert(ID);
    Result = ID;
  }
  return Result;
}

// Walks the page's contents once and builds the body. Inline items collect as markup in Open until
// something closes the paragraph; block items close it first and then add their own node, which
// keeps the document order. Character styles are added after the walk, when the combinations in
// use are known.
std::string TDocODT::GetContentXML() {
  TDocXML Doc("office:document-content");
  TXMLNode* R = Doc.RootNode();
  AddNsList(R, {"office", "style", "text", "table", "draw", "fo", "xlink", "dc", "meta", "number", "svg",
                "chart", "dr3d", "math", "form", "script", "ooo", "ooow", "oooc", "dom", "xforms", "xsd",
                "xsi", "rpt", "of", "rdfa", "field"},
            AddOOOAttributes);
  R->Attributes()->Add("office:version", "1.2");
  Child(R, "office:scripts");
  R->AddChildNode(GetFontFaceDecls());
  // Kept for later: the break styles go in now and the T styles after the walk, yet both are
  // output ahead of the body because this node already has its place in the tree.
  TXMLNode* Auto = Child(R, "office:automatic-styles");
  for (int K = 0; K < 2; ++K) {
    // These two names are what the page and column break items below refer to. The break comes
    // before the paragraph, so the empty paragraph carrying it is the first thing on the new page
    // or column.
    TXMLNode* S = Auto->AddChildWithAttributes("style:style", "style:name", K == 0 ? "BreakPagePar" : "BreakColumnPar",
                                               "style:family", "paragraph", "style:parent-style-name",
                                               "DefaultParagraph");
    S->AddChildWithAttributes("style:paragraph-properties", "fo:break-before", K == 0 ? "page" : "column");
  }
  TXMLNode* Text = Child(Child(R, "office:body"), "office:text");
  // ODF requires the sequence declarations ahead of the paragraphs in the text body, so they are
  // created before any content.
  TXMLNode* Seq = Child(Text, "text:sequence-decls");
  for (const char* Name : {"Illustration", "Table", "Text", "Drawing"})
    Seq->AddChildWithAttributes("text:sequence-decl", "text:display-outline-level", "0", "text:name", Name);
  // Inline content (text, switches, links, line breaks) gathers in an open paragraph, which
  // a paragraph end, a block or the end of the content closes.
  std::string Open;
  bool IsOpen = false;
  int Mask = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-through
  // One slot for each combination of the four bits; slot 0 stays false because unformatted runs
  // get no span.
  bool UsedMask[16] = {};
  // Clears the buffer only if no paragraph is open, so calling it in the middle of a paragraph
  // keeps what has been collected.
  auto OpenParagraph = [&] {
    if (!IsOpen) Open.clear();
    IsOpen = true;
  };
  // Does nothing when no paragraph is open, so block items can call it freely. An open paragraph
  // without text is still written, as an empty line.
  auto CloseParagraph = [&] {
    if (!IsOpen) return;
    Attr(Text->AddChild("text:p", Open, false), "text:style-name", "DefaultParagraph");
    IsOpen = false;
  };
  auto AppendRun = [&](const std::string& Markup) {
    OpenParagraph();
    if (Mask == 0) {
      Open += Markup;
      return;
    }
    // Bold and italic together give Mask 3 and a span with style "T3". Recording the mask here is
    // what makes the matching style appear after the walk. The span is closed within the run, so a
    // later switch cannot leave tags unbalanced.
    UsedMask[Mask] = true;
    Open += "<text:span text:style-name=\"T" + std::to_string(Mask) + "\">" + Markup + "</text:span>";
  };
  // Changes one bit and leaves the others alone. The mask is not reset when a paragraph closes, so
  // bold stays on across paragraphs until it is switched off.
  auto Switch = [&](int Bit, bool On) { Mask = On ? (Mask | Bit) : (Mask & ~Bit); };
  auto ParagraphStyle = [&](int32_t Index) {
    // The lookup guards NamedStyleName, which would answer an index past the end with the name of
    // a different style.
    return Styles()->Find(Index) ? NamedStyleName(Index) : std::string("DefaultParagraph");
  };
  for (const TDocContent& E : Page()->Contents) {
    switch (E.Kind) {
      case docContentText: AppendRun(OdtParagraphMarkup(E.Text)); break;
      // A start while a paragraph is open ends that one first; paragraphs do not nest.
      case docContentParagraphStart: CloseParagraph(); OpenParagraph(); break;
      // Opening first makes an end without any preceding text produce an empty paragraph instead
      // of nothing.
      case docContentParagraphEnd: OpenParagraph(); CloseParagraph(); break;
      case docContentLineBreak: AppendRun("<text:line-break/>"); break;
      case docContentBold: Switch(1, E.Param == 1); break;
      case docContentItalic: Switch(2, E.Param == 1); break;
      case docContentUnderline: Switch(4, E.Param == 1); break;
      case docContentStrikeThrough: Switch(8, E.Param == 1); break;
      case docContentHyperlink: {
        const std::string Target = HyperlinkTarget(E.Param);
        // Without a target the link text is kept as an ordinary run, so no text is lost.
        if (Target.empty()) {
          AppendRun(OdtParagraphMarkup(E.Text));
        } else {
          std::string Link = "<text:a xlink:type=\"simple\" xlink:href=\"";
          // The link is assembled as a string, so the target has to be escaped for use inside
          // quotes here; Attr does not see it.
          AppendXMLEscaped(Link, Target, true);
          AppendRun(Link + "\">" + OdtParagraphMarkup(E.Text) + "</text:a>");
        }
        break;
      }
      case docContentParagraph: {
        CloseParagraph();
        TXMLNode* P = Text->AddChild("text:p", OdtParagraphMarkup(E.Text), false);
        Attr(P, "text:style-name", ParagraphStyle(E.Param));
        break;
      }
      case docContentParagraphLines: {
        // The paragraphs of a run as the markup of one node: a million lines need no
        // million nodes.
        CloseParagraph();
        // Worked out once for the whole run, because resolving a style name replays the list of
        // styles.
        const std::string Start = "<text:p text:style-name=\"" + XMLEscape(ParagraphStyle(E.Param), true) + "\">";
        std::string Markup;
        ExplodeAtLineBreakEach(E.Text, [&](std::string_view Line) {
          Markup += Start;
          Markup += OdtParagraphMarkup(Line);
          Markup += "</text:p>";
        });
        // The markup is moved into the node after creation, which avoids copying a string that can
        // be very large.
        Text->AddChild("", std::string(), false)->Content = std::move(Markup);
        break;
      }
      // Kinds 3 to 8 are heading levels 1 to 6: kind 5 refers to style "Heading3" with outline
      // level 3. The numbers tie this case to the values of the content kinds and to the heading
      // loop in GetStyles.
      case 3: case 4: case 5: case 6: case 7: case 8: {
        CloseParagraph();
        TXMLNode* H = Text->AddChild("text:h", OdtParagraphMarkup(E.Text), false);
        Attr(H, "text:style-name", "Heading" + std::to_string(E.Kind - 2));
        Attr(H, "text:outline-level", std::to_string(E.Kind - 2));
        break;
      }
      case docContentPageBreak:
        CloseParagraph();
        Text->AddChildWithAttributes("text:p", "text:style-name", "BreakPagePar");
        break;
      case docContentColumnBreak:
        CloseParagraph();
        Text->AddChildWithAttributes("text:p", "text:style-name", "BreakColumnPar");
        break;
      case docContentTable:
        CloseParagraph();
        // An index with no table behind it adds nothing, though the open paragraph has been closed
        // by then.
        if (const TDocTable* T = Page()->Tables()->Find(E.Param)) AddTable(Text, *T, E.Param);
        break;
      default: break;
    }
  }
  // Text that no paragraph end follows would be lost without this last call.
  CloseParagraph();
  // The character styles of the runs used.
  for (int M = 1; M < 16; ++M) {
    if (!UsedMask[M]) continue;
    TXMLNode* S = Auto->AddChildWithAttributes("style:style", "style:name", "T" + std::to_string(M),
                                               "style:family", "text");
    TXMLNode* P = Child(S, "style:text-properties");
    if (M & 1) {
      Attr(P, "fo:font-weight", "bold");
      // ODF keeps separate properties for Asian and complex scripts; without them bold, and
      // likewise italic below, would show on Western text alone.
      Attr(P, "style:font-weight-asian", "bold");
      Attr(P, "style:font-weight-complex", "bold");
    }
    if (M & 2) {
      Attr(P, "fo:font-style", "italic");
      Attr(P, "style:font-style-asian", "italic");
      Attr(P, "style:font-style-complex", "italic");
    }
    if (M & 4) {
      Attr(P, "style:text-underline-style", "solid");
      Attr(P, "style:text-underline-width", "auto");
      Attr(P, "style:text-underline-color", "font-color");
    }
    if (M & 8) Attr(P, "style:text-line-through-style", "solid");
  }
  return Doc.PlainText();
}

// Index counts from zero and the name from one, so index 0 becomes "Table1". One column element
// with a repeat count stands for all columns and must precede the rows; a table without columns
// gets none.
void TDocODT::AddTable(TXMLNode* Parent, const TDocTable& Table, int32_t Index) {
  TXMLNode* T = Parent->AddChildWithAttributes("table:table", "table:name",
                                               "Table" + std::to_string(Index + 1));
  if (Table.ColumnCount() > 0)
    T->AddChildWithAttributes("table:table-column", "table:number-columns-repeated",
                              std::to_string(Table.ColumnCount()));
  for (int32_t R = 0; R < Table.RowCount(); ++R) {
    TXMLNode* Row = Child(T, "table:table-row");
    for (int32_t C = 0; C < Table.ColumnCount(); ++C) {
      TXMLNode* Cell = Row->AddChildWithAttributes("table:table-cell", "office:value-type", "string");
      // A position without a cell still gets an element with an empty paragraph, so the rows keep
      // equal length and later cells stay in their columns.
      const TDocTableCell* TC = Table.FindCell(R, C);
      Attr(Cell->AddChild("text:p", OdtParagraphMarkup(TC ? TC->PlainText() : std::string()), false),
           "text:style-name", "DefaultParagraph");
    }
  }
}

// The master page is what ties the layout and the header and footer to the text. Its layout name
// must match the one set in GetPageLayout.
std::string TDocODT::GetStylesXML() {
  TDocXML Doc("office:document-styles");
  TXMLNode* R = Doc.RootNode();
  AddNsList(R, {"office", "style", "text", "table", "draw", "fo", "xlink", "dc", "meta", "number", "svg",
                "chart", "dr3d", "math", "form", "script", "ooo", "ooow", "oooc", "dom", "rpt", "of", "rdfa"},
            AddOOOAttributes);
  R->Attributes()->Add("office:version", "1.2");
  R->AddChildNode(GetFontFaceDecls());
  R->AddChildNode(GetStyles());
  Child(R, "office:automatic-styles")->AddChildNode(GetPageLayout());
  TXMLNode* Master = Child(R, "office:master-styles")
                         ->AddChildWithAttributes("style:master-page", "style:name", "Standard",
                                                  "style:page-layout-name", "PageLayoutDef");
  // The same HasContent test decides here about the element, in GetStyles about its paragraph
  // style and in GetPageLayout about its spacing; the three have to stay in step.
  if (Header()->HasContent()) Master->AddChildNode(GetHeaderFooter("header", "Header", *Header()));
  if (Footer()->HasContent()) Master->AddChildNode(GetHeaderFooter("footer", "Footer", *Footer()));
  return Doc.PlainText();
}

// Called for both content.xml and styles.xml and builds a new node each time, because each tree
// needs its own. The caller has to attach the result.
TXMLNode* TDocODT::GetFontFaceDecls() {
  TXMLNode* Decls = new TXMLNode("office:font-face-decls");
  for (int32_t I = 0; I < Fonts()->Count(); ++I) {
    std::string Name = Fonts()->GetFontName(I);
    TXMLNode* F = Child(Decls, "style:font-face");
    Attr(F, "style:name", Name);
    // A family name with a blank is put in single quotes, as in CSS, while style:name keeps the
    // bare name that the paragraph styles refer to.
    Attr(F, "svg:font-family", Name.find(' ') != std::string::npos ? "'" + Name + "'" : Name);
  }
  return Decls;
}

TXMLNode* TDocODT::GetPageLayout() {
  TXMLNode* L = new TXMLNode("style:page-layout");
  L->Attributes()->Add("style:name", "PageLayoutDef");
  TXMLNode* P = Child(L, "style:page-layout-properties");
  auto* A = P->Attributes();
  A->Add("fo:page-width", Cm(PageWidth()));
  A->Add("fo:page-height", Cm(PageHeight));
  A->Add("fo:margin-top", Cm(PageMarginTop));
  A->Add("fo:margin-bottom", Cm(PageMarginBottom));
  A->Add("fo:margin-left", Cm(PageMarginLeft()));
  A->Add("fo:margin-right", Cm(PageMarginRight()));
  // Worked out from the size alone: 29.7 wide by 21 high is landscape, and a square page counts as
  // portrait.
  A->Add("style:print-orientation", PageWidth() > PageHeight ? "landscape" : "portrait");
  A->Add("style:writing-mode", "lr-tb");
  A->Add("style:num-format", "1");
  // White is taken as the absence of a background and writes no attribute.
  if (Page()->Style()->GetBackgroundColor() != DocColorWhite)
    A->Add("fo:background-color", "#" + Lower(Page()->Style()->GetBackgroundColorHEX()));
  // A single column needs no element. For more, the number of column children has to equal the
  // count in the attribute.
  if (PageColumnCount > 1) {
    TXMLNode* Cols = P->AddChildWithAttributes("style:columns", "fo:column-count", std::to_string(PageColumnCount),
                                               "fo:column-gap", "0.5cm");
    for (int32_t I = 0; I < PageColumnCount; ++I) Child(Cols, "style:column");
  }
  // The header and footer elements are written even when empty; the spacing inside them depends on
  // content, so a page without a header gives up no room for one.
  TXMLNode* H = Child(L, "style:header-style");
  if (Header()->HasContent())
    H->AddChildWithAttributes("style:header-footer-properties", "fo:min-height", "0cm", "fo:margin-bottom", "0.5cm");
  TXMLNode* F = Child(L, "style:footer-style");
  if (Footer()->HasContent())
    F->AddChildWithAttributes("style:header-footer-properties", "fo:min-height", "0cm", "fo:margin-top", "0.5cm");
  return L;
}

TXMLNode* TDocODT::GetDefaultGraphicStyle() {
  TXMLNode* S = new TXMLNode("style:default-style");
  S->Attributes()->Add("style:family", "graphic");
  auto* A = Child(S, "style:graphic-properties")->Attributes();
  A->Add("draw:shadow-offset-x", "0.3cm");
  A->Add("draw:shadow-offset-y", "0.3cm");
  A->Add("draw:start-line-spacing-horizontal", "0.4cm");
  A->Add("draw:start-line-spacing-vertical", "0.4cm");
  A->Add("draw:end-line-spacing-horizontal", "0.4cm");
  A->Add("draw:end-line-spacing-vertical", "0.4cm");
  A->Add("style:flow-with-text", "false");
  return S;
}

// The base below all paragraph styles. Font and size set here apply where no style in the chain
// sets its own, and DefaultParagraph does set both.
TXMLNode* TDocODT::GetDefaultParagraphStyle() {
  TXMLNode* S = new TXMLNode("style:default-style");
  S->Attributes()->Add("style:family", "paragraph");
  auto* A = Child(S, "style:paragraph-properties")->Attributes();
  A->Add("style:line-break", "strict");
  A->Add("style:text-autospace", "ideograph-alpha");
  A->Add("style:punctuation-wrap", "hanging");
  A->Add("style:writing-mode", "page");
  A->Add("fo:hyphenation-ladder-count", "no-limit");
  A->Add("style:tab-stop-distance", "1.5cm");
  auto* T = Child(S, "style:text-properties")->Attributes();
  T->Add("style:use-window-font-color", "true");
  T->Add("style:font-name", "Courier");
  T->Add("fo:font-size", "16pt");
  T->Add("fo:hyphenate", "false");
  T->Add("fo:hyphenation-remain-char-count", "2");
  T->Add("fo:hyphenation-push-char-count", "2");
  return S;
}

TXMLNode* TDocODT::GetDefaultTableStyle() {
  TXMLNode* S = new TXMLNode("style:default-style");
  S->Attributes()->Add("style:family", "table");
  S->AddChildWithAttributes("style:table-properties", "table:border-model", "collapsing");
  return S;
}

TXMLNode* TDocODT::GetDefaultTableRowStyle() {
  TXMLNode* S = new TXMLNode("style:default-style");
  S->Attributes()->Add("style:family", "table-row");
  S->AddChildWithAttributes("style:table-row-properties", "fo:keep-together", "auto");
  return S;
}

// Builds a chain of inheritance: Standard at the root, DefaultParagraph below it with the page's
// own style, and headings, user styles, header and footer below that. The names must match the
// ones GetContentXML and GetHeaderFooter write.
TXMLNode* TDocODT::GetStyles() {
  TXMLNode* Styles_ = new TXMLNode("office:styles");
  Styles_->AddChildNode(GetDefaultGraphicStyle());
  Styles_->AddChildNode(GetDefaultParagraphStyle());
  Styles_->AddChildNode(GetDefaultTableStyle());
  Styles_->AddChildNode(GetDefaultTableRowStyle());
  TXMLNode* Std = Styles_->AddChildWithAttributes("style:style", "style:name", "Standard", "style:family",
                                                  "paragraph", "style:class", "text");
  Child(Std, "style:paragraph-properties");
  Child(Std, "style:text-properties");

  auto AddParagraphStyle = [&](const std::string& Name, const std::string& Parent, const std::string& Next,
                               const std::string& Class, const TDocParagraphStyle& S) {
    TXMLNode* E = Child(Styles_, "style:style");
    Attr(E, "style:name", Name);
    E->Attributes()->Add("style:family", "paragraph");
    Attr(E, "style:parent-style-name", Parent);
    // An empty Next leaves the attribute out, as for header and footer. Headings pass
    // DefaultParagraph, so typing on after a heading returns to body text, while user styles name
    // themselves and carry on.
    if (!Next.empty()) Attr(E, "style:next-style-name", Next);
    E->Attributes()->Add("style:class", Class);
    auto* P = Child(E, "style:paragraph-properties")->Attributes();
    P->Add("fo:margin-top", SingleUnit(S.MarginTop, "cm"));
    P->Add("fo:margin-bottom", SingleUnit(S.MarginBottom, "cm"));
    P->Add("fo:margin-left", SingleUnit(S.MarginLeft, "cm"));
    P->Add("fo:margin-right", SingleUnit(S.MarginRight, "cm"));
    if (S.KeepTogether) P->Add("fo:keep-together", "always");
    if (S.KeepWithNext) P->Add("fo:keep-with-next", "always");
    // An alignment other than these four writes no attribute, which leaves the value to the parent
    // style.
    switch (S.TextAlignmentHorz) {
      case docAlignHorzLeft: P->Add("fo:text-align", "left"); break;
      case docAlignHorzRight: P->Add("fo:text-align", "right"); break;
      case docAlignHorzCenter: P->Add("fo:text-align", "center"); break;
      case docAlignHorzJustify: P->Add("fo:text-align", "justify"); break;
      default: break;
    }
    TXMLNode* TP = Child(E, "style:text-properties");
    Attr(TP, "style:font-name", S.FontName());
    Attr(TP, "style:font-name-complex", S.FontName());
    auto* T = TP->Attributes();
    T->Add("fo:font-size", SingleUnit(S.FontSize, "pt"));
    if (S.FontBold) T->Add("fo:font-weight", "bold");
    if (S.FontItalic) T->Add("fo:font-style", "italic");
    if (S.GetTextColor() != DocColorBlack) T->Add("fo:color", "#" + Lower(S.GetTextColorHEX()));
    if (S.GetTextBackgroundColor() != DocColorWhite)
      T->Add("fo:background-color", "#" + Lower(S.GetTextBackgroundColorHEX()));
    if (S.FontUnderline) {
      // ODF splits an underline into line style and type. Double changes the type and stays solid,
      // while dash, dotted and wave change the style and stay single.
      const char* Style = "solid";
      const char* Type = "single";
      switch (S.FontUnderlineType) {
        case docUnderlineTypeDouble: Type = "double"; break;
        case docUnderlineTypeDash: Style = "dash"; break;
        case docUnderlineTypeDotted: Style = "dotted"; break;
        case docUnderlineTypeWave: Style = "wave"; break;
        default: break;
      }
      T->Add("style:text-underline-style", Style);
      T->Add("style:text-underline-type", Type);
    }
    if (S.FontStrikeThrough) {
      // Strike-through with X or slash is a solid line with a text attribute naming the character
      // to draw; a type outside the list writes nothing.
      switch (S.FontStrikeType) {
        case docStrikeTypeSingle: T->Add("style:text-line-through-style", "solid"); break;
        case docStrikeTypeDouble:
          T->Add("style:text-line-through-style", "solid");
          T->Add("style:text-line-through-type", "double");
          break;
        case docStrikeTypeBold:
          T->Add("style:text-line-through-style", "solid");
          T->Add("style:text-line-through-width", "bold");
          break;
        case docStrikeTypeWithX:
          T->Add("style:text-line-through-style", "solid");
          T->Add("style:text-line-through-text", "X");
          break;
        case docStrikeTypeWithSlash:
          T->Add("style:text-line-through-style", "solid");
          T->Add("style:text-line-through-text", "/");
          break;
        default: break;
      }
    }
  };

  AddParagraphStyle("DefaultParagraph", "Standard", "DefaultParagraph", "text", *Page()->Style());
  for (int L = 1; L <= 6; ++L)
    AddParagraphStyle("Heading" + std::to_string(L), "DefaultParagraph", "DefaultParagraph", "text",
                      *Page()->Heading(L));
  for (int32_t I = 0; I < Styles()->Count(); ++I) {
    // The same call as in GetContentXML, so a paragraph there finds its style here. The name is
    // also passed as Next.
    std::string Name = NamedStyleName(I);
    AddParagraphStyle(Name, "DefaultParagraph", Name, "text", *Styles()->GetItem(I));
  }
  if (Header()->HasContent()) AddParagraphStyle("Header", "DefaultParagraph", "", "extra", *Header()->Style());
  if (Footer()->HasContent()) AddParagraphStyle("Footer", "DefaultParagraph", "", "extra", *Footer()->Style());
  return Styles_;
}

// Joins the whole section into one paragraph: text is escaped markup and page number and page
// count become fields that the reader fills in. Other kinds of content are passed over.
TXMLNode* TDocODT::GetHeaderFooter(const std::string& ElementName, const std::string& StyleName,
                                   const TDocumentSection& Section) {
  TXMLNode* E = new TXMLNode("style:" + ElementName);
  std::string Text;
  ForEachContent(Section.Contents, [&](const TDocContent& C) {
    if (C.Kind == docContentText || C.Kind == docContentParagraph) Text += OdtParagraphMarkup(C.Text);
    else if (C.Kind == docContentPageNumber)
      Text += "<text:page-number text:select-page=\"current\"></text:page-number>";
    else if (C.Kind == docContentPageCount)
      Text += "<text:page-count></text:page-count>";
  });
  Attr(E->AddChild("text:p", Text, false), "text:style-name", StyleName);
  return E;
}

// Title, names and other free text are added with the flag true, unlike the ready-made paragraph
// markup elsewhere, because they are raw text and may contain characters special to XML.
std::string TDocODT::GetMetaXML() {
  TDocXML Doc("office:document-meta");
  TXMLNode* R = Doc.RootNode();
  AddNsList(R, {"office", "xlink", "dc", "ooo", "meta"}, AddOOOAttributes);
  R->Attributes()->Add("office:version", "1.2");
  TXMLNode* M = Child(R, "office:meta");
  M->AddChild("dc:title", DocumentTitle, true);
  M->AddChild("dc:subject", DocumentSubject, true);
  M->AddChild("meta:keyword", DocumentKeywords, true);
  M->AddChild("dc:description", DocumentDescription, true);
  M->AddChild("meta:initial-creator", DocumentCreator, true);
  M->AddChild("meta:creation-date", OdtDateTime(DocumentCreationDate), true);
  M->AddChild("meta:generator", "Quennel ODT Creator - " + DocMakerDomain(), true);
  M->AddChild("dc:creator", DocumentLastModifiedBy, true);
  M->AddChild("dc:date", OdtDateTime(DocumentLastModificationDate), true);
  // An ISO 8601 duration given in seconds alone: 90 becomes "PT90S", with no conversion to
  // minutes.
  M->AddChild("meta:editing-duration", "PT" + std::to_string(DocumentEditingTime) + "S", true);
  M->AddChild("meta:editing-cycles", std::to_string(DocumentVersion), true);
  for (int I = 1; I <= 4; ++I)
    M->AddChildWithAttributes("meta:user-defined", "meta:name", "Info " + std::to_string(I));
  return Doc.PlainText();
}

std::string TDocODT::GetSettingsXML() {
  TDocXML Doc("office:document-settings");
  TXMLNode* R = Doc.RootNode();
  AddNsList(R, {"office", "xlink", "config", "ooo"}, AddOOOAttributes);
  R->Attributes()->Add("office:version", "1.2");
  TXMLNode* Set = Child(R, "office:settings")
                      ->AddChildWithAttributes("config:config-item-set", "config:name", "QuennelODTCreator");
  // The text 1 and the type int belong together; a reader parses the item's text by the declared
  // type.
  TXMLNode* Item = Set->AddChild("config:config-item", "1", true);
  Item->Attributes()->Add("config:name", "Version");
  Item->Attributes()->Add("config:type", "int");
  return Doc.PlainText();
}

// Lists the parts a reader should expect, with "/" standing for the package itself. The mimetype
// entry and the manifest are not listed. The two conditions repeat those in SaveToFile, so that no
// listed part is absent from the package.
std::string TDocODT::GetManifestXML() {
  TDocXML Doc("manifest:manifest");
  TXMLNode* R = Doc.RootNode();
  AddNs(R, "manifest");
  R->Attributes()->Add("manifest:version", "1.2");
  auto Entry = [R](const char* Type, const char* Path) {
    R->AddChildWithAttributes("manifest:file-entry", "manifest:media-type", Type, "manifest:full-path", Path);
  };
  Entry(MimeTypeText, "/");
  Entry("text/xml", "content.xml");
  Entry("text/xml", "meta.xml");
  Entry("text/xml", "settings.xml");
  Entry("text/xml", "styles.xml");
  if (AddManifestRDF) Entry("application/rdf+xml", "manifest.rdf");
  if (AddThumbnailImage) Entry("image/png", "Thumbnails/thumbnail.png");
  return Doc.PlainText();
}

// Written as plain strings, which works because nothing from the document enters it. It states
// that the package, addressed by an empty rdf:about, has styles.xml and content.xml as parts, and
// gives the type of each.
std::string TDocODT::GetManifestRDF() {
  const std::string Odf = "http://docs.oasis-open.org/ns/office/1.2/meta/odf#";
  const std::string Pkg = "http://docs.oasis-open.org/ns/office/1.2/meta/pkg#";
  std::string R = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  R += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
  R += "<rdf:Description rdf:about=\"styles.xml\"><rdf:type rdf:resource=\"" + Odf + "StylesFile\"/></rdf:Description>";
  R += "<rdf:Description rdf:about=\"\"><ns0:hasPart xmlns:ns0=\"" + Pkg +
       "\" rdf:resource=\"styles.xml\"/></rdf:Description>";
  R += "<rdf:Description rdf:about=\"content.xml\"><rdf:type rdf:resource=\"" + Odf +
       "ContentFile\"/> </rdf:Description>";
  R += "<rdf:Description rdf:about=\"\"><ns0:hasPart xmlns:ns0=\"" + Pkg +
       "\" rdf:resource=\"content.xml\"/></rdf:Description>";
  R += "<rdf:Description rdf:about=\"\"><rdf:type rdf:resource=\"" + Pkg + "Document\"/></rdf:Description>";
  R += "</rdf:RDF>";
  return R;
}

// Builds a white square of 128 by 128 grey pixels without reading the document. An empty string
// means that compression failed.
std::string TDocODT::GetThumbnailPNG() {
  const uint32_t Size = 128;
  std::string Raw;
  // One filter byte and 128 pixels in each of 128 rows make 129 * 128 = 16512 bytes.
  Raw.reserve((Size + 1) * Size);
  for (uint32_t Y = 0; Y < Size; ++Y) {
    Raw.push_back('\0');  // filter: none
    Raw.append(Size, '\xFF');
  }
  // Len goes in as the room available and comes back as the size used. compressBound gives the
  // worst case, so the buffer suffices, and the resize below cuts off the unused tail that would
  // otherwise end up in the data chunk.
  uLongf Len = compressBound(static_cast<uLong>(Raw.size()));
  std::string Packed(Len, '\0');
  if (compress2(reinterpret_cast<Bytef*>(Packed.data()), &Len, reinterpret_cast<const Bytef*>(Raw.data()),
                static_cast<uLong>(Raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return std::string();
  Packed.resize(Len);
  std::string Png = "\x89PNG\r\n\x1A\n";
  std::string Header;
  AppendBE32(Header, Size);
  AppendBE32(Header, Size);
  // The explicit length 5 is needed because the literal contains zero bytes; without it the string
  // would end after the first byte. With width and height this makes the 13 bytes that IHDR must
  // have.
  Header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, deflate, no filter, no interlace
  AppendPngChunk(Png, "IHDR", Header);
  AppendPngChunk(Png, "IDAT", Packed);
  AppendPngChunk(Png, "IEND", std::string());
  return Png;
}

// An empty image counts as failure and is caught before the write, so a file already at that path
// is not replaced by an empty one.
bool TDocODT::SaveThumbnail(const std::string& FileName) {
  std::string Png = GetThumbnailPNG();
  return !Png.empty() && WriteFileAtomic(FileName, Png);
}
