/*
 * Writes the table as a one-sheet XLSX package. The small XML parts are built as whole strings,
 * while the worksheet is compressed as it is produced, and SaveToFile packs them all into one zip.
 * The parts refer to each other by relationship ids, part paths and style indexes that are spelled
 * out separately in several functions, so a change in one needs the matching change in the others.
 * Building the worksheet also fills Links, so the worksheet has to be finished before its
 * relationships part can be made.
 */
#include "ZelDocXLSXMinimal.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "ZelDocBuffers.h"
#include "ZelDocXML.h"
#include "ZelZIPObjects.h"

namespace {

// Namespace and relationship type names are plain identifiers that readers compare letter by
// letter; nothing is fetched from them.
const char* const NsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const NsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const NsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const RelOffice =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* const RelCore =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char* const RelExtended =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const char* const RelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const RelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char* const RelHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

const char* const DeclUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const char* const DeclUtf8Standalone = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";

// 24 characters hold any 64-bit integer (at most 20 with its sign), so the conversion cannot run
// out of room. The digits are not null-terminated, hence the append up to R.ptr.
void AppendInt(std::string& Out, int64_t V) {
  char Buf[24];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  Out.append(Buf, R.ptr);
}

// The part names must match the entries packed in SaveToFile. The relationship parts, the
// worksheet's included, are covered by the default for the "rels" extension.
std::string ContentTypesXML(bool WithStyles) {
  std::string S = DeclUtf8;
  S += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
       "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  if (WithStyles)
    S += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  S += "</Types>";
  return S;
}

// The entry point of the package: a reader finds the workbook through these types and targets,
// which are relative to the package root.
std::string RootRelsXML() {
  std::string S = DeclUtf8Standalone;
  S += std::string("<Relationships xmlns=\"") + NsPkgRel + "\">" +
       "<Relationship Id=\"rId1\" Type=\"" + RelOffice + "\" Target=\"xl/workbook.xml\"/>" +
       "<Relationship Id=\"rId2\" Type=\"" + RelCore + "\" Target=\"docProps/core.xml\"/>" +
       "<Relationship Id=\"rId3\" Type=\"" + RelExtended + "\" Target=\"docProps/app.xml\"/>" +
       "</Relationships>";
  return S;
}

// The properties element is left empty, so this part states no title, author or dates.
std::string CoreXML() {
  std::string S = DeclUtf8Standalone;
  S += "<cp:coreProperties"
       " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
       " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
       " xmlns:dcterms=\"http://purl.org/dc/terms/\""
       " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
       " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";
  return S;
}

std::string AppXML(const std::string& SheetName) {
  std::string S = DeclUtf8Standalone;
  S += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
       " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
       "<TotalTime>0</TotalTime><DocSecurity>0</DocSecurity><TitlesOfParts>"
       "<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>";
  AppendXMLEscaped(S, SheetName);
  S += "</vt:lpstr></vt:vector></TitlesOfParts></Properties>";
  return S;
}

// Targets are relative to the folder xl. The id rId1 is the one WorkbookXML gives its sheet, so
// the two must change together.
std::string WorkbookRelsXML(bool WithStyles) {
  std::string S = DeclUtf8Standalone;
  S += std::string("<Relationships xmlns=\"") + NsPkgRel + "\">" +
       "<Relationship Id=\"rId1\" Type=\"" + RelWorksheet + "\" Target=\"worksheets/sheet1.xml\"/>";
  if (WithStyles)
    S += std::string("<Relationship Id=\"rId2\" Type=\"") + RelStyles + "\" Target=\"styles.xml\"/>";
  S += "</Relationships>";
  return S;
}

std::string WorkbookXML(const std::string& SheetName) {
  std::string S = DeclUtf8;
  S += std::string("<workbook xmlns=\"") + NsMain + "\" xmlns:r=\"" + NsRel + "\">" +
       "<bookViews><workbookView/></bookViews><sheets><sheet name=\"";
  // The name stands in an attribute here, hence the extra argument that the element text in AppXML
  // does without.
  AppendXMLEscaped(S, SheetName, true);
  S += "\" sheetId=\"1\" r:id=\"rId1\" /></sheets></workbook>";
  return S;
}

// The ids come from the position in Links, the first link being rId1. WriteSheetXML numbers its
// hyperlink elements the same way from the same array, which is all that ties a cell to its
// address.
std::string SheetRelsXML(const TStrStrArray& Links) {
  std::string S = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  S += std::string("<Relationships xmlns=\"") + NsPkgRel + "\">";
  for (size_t I = 0; I < Links.size(); ++I) {
    S += "<Relationship Id=\"rId";
    AppendInt(S, static_cast<int64_t>(I) + 1);
    S += std::string("\" Type=\"") + RelHyperlink + "\" Target=\"";
    // A target is a URI and may not contain blanks, so they are percent-encoded before the XML
    // escaping.
    AppendXMLEscaped(S, ReplaceAll(Links[I].Str2, " ", "%20"), true);
    // Without the external mode the address would be taken for a part inside the package.
    S += "\" TargetMode=\"External\"/>";
  }
  S += "</Relationships>";
  return S;
}

}  // namespace

TDocXLSXMinimal::TDocXLSXMinimal() = default;

TDocXLSXMinimal::~TDocXLSXMinimal() { Links.clear(); }

bool TDocXLSXMinimal::NeedsStyles() const { return ColumnSpecifications()->NeedsCellStyles(); }

// The order of the cellXfs entries is fixed by WriteSheetRows, which writes their indexes: 0 is
// the default, 1 to 4 are left, center, right and justify, 5 is the percentage format. A new entry
// belongs at the end, with the count raised. Ids below 164 are reserved for built-in number
// formats, so the custom one starts there.
void TDocXLSXMinimal::GetStylesXML(std::string& Text) const {
  Text = DeclUtf8Standalone;
  Text += std::string("<styleSheet xmlns=\"") + NsMain + "\">" +
          "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00%\"/></numFmts>"
          "<fonts count=\"1\"><font /> </fonts>"
          "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf /></cellStyleXfs>"
          "<cellXfs count=\"6\"><xf />"
          "<xf applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>"
          "<xf applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
          "<xf applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>"
          "<xf applyAlignment=\"1\"><alignment horizontal=\"justify\"/></xf>"
          "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>"
          "</styleSheet>";
}

// Replaces Text with the whole worksheet and, as a side effect, refills Links.
void TDocXLSXMinimal::GetSheetXML(std::string& Text) {
  Text.clear();
  TDocBlockOut Out(Text);
  WriteSheetXML(Out);
}

// Gathered once before any row is written and only read afterwards. Data merely points to the
// table, which must stay alive and unchanged until the rows are done.
struct TDocXLSXMinimal::TSheetRows {
  const TStrArray2D* Data = nullptr;
  TCSDataTypeArr Types;
  TCSAlignmentArr Aligns;
  std::vector<std::string> Letters;  // of the columns of the first row
  bool ColumnSection = false;
};

// Static, and fed only by its arguments, so that separate ranges can be made independently. Row
// numbers come from the index R and not from a running count, so a range reads the same whichever
// piece it falls into. With Links null, cells holding links are written like other cells.
void TDocXLSXMinimal::WriteSheetRows(std::string& S, const TSheetRows& Rows, size_t From, size_t To,
                                     TStrStrArray* Links) {
  const TStrArray2D& Data = *Rows.Data;
  const TCSDataTypeArr& Types = Rows.Types;
  const TCSAlignmentArr& Aligns = Rows.Aligns;
  const std::vector<std::string>& Letters = Rows.Letters;
  // Declared outside the loops so their memory is reused from cell to cell. Val may point into
  // Value or Visible until the cell has been written.
  std::string RowText, Value, Visible;
  TLinkCell Link;
  for (size_t R = From; R < To; ++R) {
    const auto& Row = Data[R];
    RowText.clear();
    AppendInt(RowText, static_cast<int64_t>(R) + 1);
    if (Rows.ColumnSection) {
      S += "<row r=\"";
      S += RowText;
      // An empty row gets no spans, since "1:0" would be no valid range.
      if (!Row.empty()) {
        S += "\" spans=\"1:";
        AppendInt(S, static_cast<int64_t>(Row.size()));
      }
      S += "\">";
    } else {
      S += "<row>";
    }
    for (size_t C = 0; C < Row.size(); ++C) {
      const std::string& Cell = Row[C];
      // A row may be longer than the column settings; its extra cells take the defaults.
      const TCSDataType DT = C < Types.size() ? Types[C] : csDataDefault;
      const TCSAlignment AL = C < Aligns.size() ? Aligns[C] : csAlignDefault;
      const char* Type = "inlineStr";
      const std::string* Val = &Cell;
      int Style = 0;
      // Links are tried before the column's data type, so a link cell is written as text even in a
      // number column. The cell shows the text around the link with the label in its place, and
      // the address goes to Links with the cell reference: the second column of the row with index
      // 2 gives "B3".
      if (Links && IsLinkCandidate(Cell) && ParseLinkCell(Cell, Link)) {
        Visible = Link.Before + Link.Label + Link.Rest;
        Val = &Visible;
        std::string Ref = (C < Letters.size() ? Letters[C] : ColumnLetters(static_cast<int32_t>(C) + 1)) + RowText;
        Links->push_back({Ref, Link.Address});
      } else {
        // A cell that does not convert to its column's type keeps "inlineStr" and its own text, so
        // "n/a" in a number column is preserved as text.
        switch (DT) {
          case csDataDynamic:
            if (DecimalIntegerText(Cell, Value)) {
              Type = "n";
              Val = &Value;
            }
            break;
          case csDataNumber:
            if (PlainNumberText(Cell, Value)) {
              Type = "n";
              Val = &Value;
            }
            break;
          case csDataPercentage:
            if (TextToSheetNumber(Cell, Value)) {
              Type = "n";
              Val = &Value;
              Style = 5;
            }
            break;
          case csDataBoolean:
            // The comparison is exact: "True" or "yes" stays text.
            if (Cell == "true" || Cell == "1") {
              Type = "b";
              Value = "1";
              Val = &Value;
            } else if (Cell == "false" || Cell == "0") {
              Type = "b";
              Value = "0";
              Val = &Value;
            }
            break;
          // The cell text is written as the formula without a stored value, so LoadFromFile
          // returns it as the formula text with "=" in front.
          case csDataFormula:
            Type = "str";
            break;
          default:
            break;
        }
      }
      // The alignment code itself serves as the style index, so its values must follow the order
      // of cellXfs. A converted percentage already has style 5 and keeps it in place of the
      // alignment.
      if (Style == 0 && AL >= csAlignLeft && AL <= csAlignJustify) Style = static_cast<int>(AL);
      S += "<c r=\"";
      S += C < Letters.size() ? Letters[C] : ColumnLetters(static_cast<int32_t>(C) + 1);
      S += RowText;
      S += "\" t=\"";
      S += Type;
      S += '"';
      if (Style) {
        S += " s=\"";
        // A single character is enough only while style indexes stay below 10.
        S += static_cast<char>('0' + Style);
        S += '"';
      }
      S += '>';
      // The first letter tells the types apart: "str" is a formula, "inlineStr" a text, "n" and
      // "b" plain values. A further type needs its own first letter or a full comparison here.
      if (Type[0] == 's') {
        S += "<f>";
        AppendXMLEscaped(S, *Val);
        S += "</f>";
      } else if (Type[0] == 'i') {
        S += "<is><t>";
        AppendXMLEscaped(S, *Val);
        S += "</t></is>";
      } else {
        S += "<v>";
        S += *Val;  // a number or 0/1: nothing to escape
        S += "</v>";
      }
      S += "</c>";
    }
    S += "</row>";
  }
}

// The schema fixes the order of the sections: views, columns, rows, hyperlinks. Links is emptied
// first, so a second call does not add to the links of the one before.
void TDocXLSXMinimal::WriteSheetXML(TDocBlockOut& Out) {
  const TStrArray2D& Data = Sheet();
  Links.clear();
  std::string& S = Out.Text();
  if (Out.Whole()) {
    size_t Cells = 0;
    size_t Bytes = 0;
    for (const auto& Row : Data) {
      Cells += Row.size();
      for (const auto& C : Row) Bytes += C.size();
    }
    // An estimate of 64 bytes of markup per cell, plus an eighth of the text for escapes: 1000
    // cells with 8000 bytes reserve 512 + 64000 + 8000 + 1000 = 73512 bytes.
    ReserveLargeText(S, 512 + Cells * 64 + Bytes + Bytes / 8);
  }

  S += DeclUtf8;
  S += std::string("<worksheet xmlns=\"") + NsMain + "\" xmlns:r=\"" + NsRel + "\">";

  const int32_t H = FreezePositionHorizontal;
  const int32_t V = FreezePositionVertical;
  if (V > 0 || H > 0 || Zoom > 0) {
    S += "<sheetViews><sheetView tabSelected=\"1\" zoomScale=\"";
    AppendInt(S, Zoom);
    S += "\" zoomScaleNormal=\"";
    AppendInt(S, Zoom);
    S += "\" workbookViewId=\"0\">";
    if (V > 0 || H > 0) {
      S += "<pane xSplit=\"";
      AppendInt(S, std::max(H, 0));
      S += "\" ySplit=\"";
      AppendInt(S, std::max(V, 0));
      S += "\" topLeftCell=\"";
      // The first cell that still scrolls: with H = 1 and V = 2, column A and rows 1 and 2 are
      // frozen and this is B3. Negative positions count as 0.
      S += CellReference(std::max(H, 0) + 1, std::max(V, 0) + 1);
      S += "\" activePane=\"bottomRight\" state=\"frozen\"/>";
    }
    S += "</sheetView></sheetViews>";
  }

  const int32_t NCols = ColumnCount();
  const bool ColumnSection = NeedsColumnSection();
  // With no columns the element is left out, because an empty "cols" is not valid.
  if (ColumnSection && NCols > 0) {
    S += "<cols>";
    for (int32_t C = 0; C < NCols; ++C) {
      double W = 0;
      const TCSWidthType WT = ColumnWidthType(C, W);
      int64_t Width = 0;
      if (WT == csWidthDynamic) {
        // A tenth is added to the text length, within the limits 12 and 255: length 20 gives 22,
        // length 5 gives 12, length 300 gives 255.
        Width = static_cast<int64_t>(DynamicTextLength(C) * 1.1);
        if (Width < 12) Width = 12;
      } else if (WT == csWidthFixed) {
        // A fixed width is scaled by five, so 20 becomes 100. NaN, infinite and negative values
        // give 0, and the bound of 1e6 comes before the cast because converting a double too large
        // for the integer is undefined.
        double X = W * 5;
        Width = std::isfinite(X) && X > 0 ? static_cast<int64_t>(std::min(X, 1e6)) : 0;
      }
      if (Width > 255) Width = 255;  // the largest column width spreadsheet programs take
      S += "<col min=\"";
      AppendInt(S, C + 1);
      S += "\" max=\"";
      AppendInt(S, C + 1);
      S += '"';
      // A column of default width still gets its element, but the width is left to the spreadsheet
      // program.
      if (WT != csWidthDefault) {
        S += " width=\"";
        AppendInt(S, Width);
        S += "\" customWidth=\"1\"";
      }
      S += "/>";
    }
    S += "</cols>";
  }

  // Held by a shared pointer that the row writer below copies, so the settings live as long as
  // anything that may still call it.
  auto Rows = std::make_shared<TSheetRows>();
  Rows->Data = &Data;
  GetColumnDataTypes(Rows->Types);
  GetColumnAlignments(Rows->Aligns);
  Rows->Letters.resize(static_cast<size_t>(NCols));
  // The letters are worked out once per column here; WriteSheetRows computes them itself only for
  // cells beyond these columns.
  for (int32_t C = 0; C < NCols; ++C) Rows->Letters[static_cast<size_t>(C)] = ColumnLetters(C + 1);
  Rows->ColumnSection = ColumnSection;

  S += "<sheetData>";
  if (CreateLinks) {
    // The hyperlinks are numbered in cell order: the rows are written here, in order.
    for (size_t R = 0; R < Data.size(); ++R) {
      WriteSheetRows(S, *Rows, R, R + 1, &Links);
      Out.Check();
    }
  } else {
    PutSheetRows(Out, 48, 1, [Rows](std::string& Text, size_t From, size_t To) {
      WriteSheetRows(Text, *Rows, From, To, nullptr);
    });
  }
  S += "</sheetData>";

  // SaveToFile adds the relationships part under the same condition; ids written here without that
  // part would lead nowhere.
  if (CreateLinks && !Links.empty()) {
    S += "<hyperlinks>";
    for (size_t I = 0; I < Links.size(); ++I) {
      S += "<hyperlink ref=\"";
      S += Links[I].Str1;
      S += "\" r:id=\"rId";
      AppendInt(S, static_cast<int64_t>(I) + 1);
      S += "\"/>";
    }
    S += "</hyperlinks>";
  }
  S += "</worksheet>";
}

// The limits are checked before any part is built, and a failure up to the final call returns
// before the target file is touched.
bool TDocXLSXMinimal::SaveToFile(const std::string& FileName) {
  ErrorText.clear();
  if (!CheckSheetLimits(ErrorText)) return false;
  // The cleaned name goes into both the workbook and the application properties, so the two agree.
  const std::string Name = CleanSheetName(SheetName);
  const bool Styles = NeedsStyles();
  std::string ContentTypes = ContentTypesXML(Styles);
  std::string Rels = RootRelsXML();
  std::string Core = CoreXML();
  std::string App = AppXML(Name);
  std::string WbRels = WorkbookRelsXML(Styles);
  std::string Workbook = WorkbookXML(Name);
  std::string StylesText;
  if (Styles) GetStylesXML(StylesText);
  // The sheet, by far the largest part, is deflated block by block as it is made.
  TZipDeflated Sheet;
  if (!ZipDeflateWritten([&](TDocBlockOut& Out) { WriteSheetXML(Out); }, Sheet, ZipDeflateLevelSheetXLSX)) {
    ErrorText = "the worksheet could not be compressed";
    return false;
  }
  // Decided only after the worksheet was written, since Links is filled by that step.
  std::string SheetRels;
  const bool WithLinks = CreateLinks && !Links.empty();
  if (WithLinks) SheetRels = SheetRelsXML(Links);

  std::vector<TZipMemoryEntry> Entries = {
      {"[Content_Types].xml", ContentTypes, false},
      {"_rels/.rels", Rels, false},
      {"docProps/core.xml", Core, false},
      {"docProps/app.xml", App, false},
      {"xl/_rels/workbook.xml.rels", WbRels, false},
      {"xl/workbook.xml", Workbook, false},
  };
  if (Styles) Entries.push_back({"xl/styles.xml", StylesText, false});
  // The entry has no text of its own and points to the compressed data, so Sheet must outlive the
  // final write. ReadCellsWithin opens exactly this path when a workbook is read back.
  Entries.push_back({"xl/worksheets/sheet1.xml", {}, false, &Sheet});
  if (WithLinks) Entries.push_back({"xl/worksheets/_rels/sheet1.xml.rels", SheetRels, false});
  return WriteZipFileAtomic(FileName, Entries, &ErrorText);
}
