/*
 * Writes a table of strings as an ODS package: a content part, a manifest and, when panes are
 * frozen or a zoom is set, a settings part. SaveToFile checks the sheet limits, compresses the
 * content while WriteContentXML produces it, and then writes all entries in one go.
 * WriteContentXML puts out the styles and columns first and then the rows, which WriteContentRows
 * makes in independent ranges. A cell whose text does not fit its column's type is written as a
 * string, so its text is kept. The sheet name appears in both content and settings and must come
 * out the same in both.
 */
#include "ZelDocODSMinimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "ZelDocBuffers.h"
#include "ZelDocODT.h"
#include "ZelDocXML.h"
#include "ZelZIPObjects.h"

namespace {

// GetManifestXML spells out the same type for the package root, so the two must be changed
// together.
const char* const MimeType = "application/vnd.oasis.opendocument.spreadsheet";
// Each of these declarations begins with a blank, so they can be joined directly behind an element
// name or another attribute.
const char* const NsOffice = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"";
const char* const NsTable = " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";
const char* const NsText = " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
const char* const NsStyle = " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"";
const char* const NsNumber =
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\"";
const char* const NsFo =
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";
const char* const NsXlink = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
const char* const NsConfig = " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"";
const char* const NsOoo = " xmlns:ooo=\"http://openoffice.org/2004/office\"";

// The number is written with a point whatever the locale is. Fifteen significant digits drop the
// binary remainder: 14 * 0.2 is held as 2.8000000000000003 and comes out as "2.8".
std::string CmText(double V) {
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::general, 15);
  return std::string(Buf, R.ptr);
}

// Exactly ten characters yyyy-mm-dd forming a valid calendar date.
bool IsDateText(const std::string& T) {
  // The length is tested first, which makes the fixed positions read here and below valid.
  if (T.size() != 10 || T[4] != '-' || T[7] != '-') return false;
  // With only digits left at these places, std::stoi below can neither throw nor accept a sign or
  // a blank.
  for (int I : {0, 1, 2, 3, 5, 6, 8, 9})
    if (T[I] < '0' || T[I] > '9') return false;
  int Y = std::stoi(T.substr(0, 4)), M = std::stoi(T.substr(5, 2)), D = std::stoi(T.substr(8, 2));
  if (Y < 1 || M < 1 || M > 12 || D < 1) return false;
  static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int Max = Days[M - 1];
  // February has 29 days in 2024 and 2000, but 28 in 1900, which divides by 100 and not by 400.
  if (M == 2 && ((Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0)) Max = 29;
  return D <= Max;
}

// The cell text as the cell's paragraph, which readers show and take as the cell's text:
// runs of blanks, tabs and line breaks as their elements (XML readers would fold them).
void AppendCellParagraph(std::string& S, const std::string& Text) {
  // An empty text adds no paragraph at all, not an empty one.
  if (Text.empty()) return;
  S += "<text:p>";
  // Text is plain when escaping alone preserves it. A blank at either end already rules that out,
  // which also means that a blank found in the loop below has a character after it.
  bool Plain = Text.front() != ' ' && Text.back() != ' ';
  for (size_t I = 0; Plain && I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\t' || C == '\r' || C == '\n' || (C == ' ' && Text[I + 1] == ' ')) Plain = false;
  }
  if (Plain) {
    AppendXMLEscaped(S, Text);
  } else {
    // Every form of line break (CR LF, CR, LF) becomes one line break element.
    std::string Lines;
    // The small surplus leaves room for a few lone CR or LF characters, each of which grows to two
    // bytes.
    Lines.reserve(Text.size() + 8);
    for (size_t I = 0; I < Text.size(); ++I) {
      if (Text[I] == '\r' || Text[I] == '\n') {
        Lines += "\r\n";
        // The LF of a CR LF pair is skipped, since the pair has already been written as one break.
        // "a\r\nb\nc" therefore has two breaks, not three.
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
      } else {
        Lines += Text[I];
      }
    }
    S += OdtParagraphMarkup(Lines);
  }
  S += "</text:p>";
}

// The value goes in unescaped, so callers must pass numbers or text that is already escaped, as
// GetSettingsXML does with the sheet name.
void ConfigItem(std::string& S, const char* Name, const char* Type, const std::string& Value) {
  S += "<config:config-item config:name=\"";
  S += Name;
  S += "\" config:type=\"";
  S += Type;
  S += "\">";
  S += Value;
  S += "</config:config-item>";
}

}  // namespace

TDocODSMinimal::TDocODSMinimal() = default;

TDocODSMinimal::~TDocODSMinimal() = default;

// Decides both whether the manifest lists settings.xml and whether SaveToFile adds that entry,
// which keeps the two in agreement. Zero and negative values count as not set.
bool TDocODSMinimal::NeedsSettings() const {
  return FreezePositionVertical > 0 || FreezePositionHorizontal > 0 || Zoom > 0;
}

void TDocODSMinimal::GetManifestXML(std::string& Text) const {
  // Assignment replaces whatever the caller's string held; the rest is appended.
  Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\" manifest:version=\"1.2\" manifest:full-path=\"/\"/>"
         "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>";
  if (NeedsSettings())
    Text += "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"settings.xml\"/>";
  Text += "</manifest:manifest>";
}

void TDocODSMinimal::GetSettingsXML(std::string& Text) const {
  // The settings may be wanted for the zoom or the other direction alone, so a negative position
  // can arrive here and is treated as no freeze.
  const int32_t H = std::max(FreezePositionHorizontal, 0);
  const int32_t V = std::max(FreezePositionVertical, 0);
  // Cleaned in the same way as the table name in the content, because the view settings find their
  // table by this name.
  const std::string Name = XMLEscape(CleanSheetName(SheetName), true);
  std::string& S = Text;
  S = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  S += std::string("<office:document-settings") + NsOffice + NsXlink + NsConfig + NsOoo +
       " office:version=\"1.2\">";
  S += "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
       "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
       "<config:config-item-map-named config:name=\"Tables\"><config:config-item-map-entry config:name=\"";
  S += Name;
  S += "\">";
  ConfigItem(S, "CursorPositionX", "int", "0");
  ConfigItem(S, "CursorPositionY", "int", "0");
  ConfigItem(S, "HorizontalSplitMode", "short", H > 0 ? "2" : "0");
  ConfigItem(S, "VerticalSplitMode", "short", V > 0 ? "2" : "0");
  ConfigItem(S, "HorizontalSplitPosition", "int", std::to_string(H));
  ConfigItem(S, "VerticalSplitPosition", "int", std::to_string(V));
  ConfigItem(S, "PositionLeft", "int", "0");
  // Columns count from 0, so the number of frozen columns is also the index of the first one in
  // the right pane: with 2 frozen, columns 0 and 1 stay and the pane starts at 2. The bottom pane
  // works likewise with rows.
  ConfigItem(S, "PositionRight", "int", std::to_string(H));
  ConfigItem(S, "PositionTop", "int", "0");
  ConfigItem(S, "PositionBottom", "int", std::to_string(V));
  ConfigItem(S, "ZoomType", "short", "0");
  ConfigItem(S, "ZoomValue", "int", std::to_string(Zoom));
  S += "</config:config-item-map-entry></config:config-item-map-named>";
  ConfigItem(S, "ActiveTable", "string", Name);
  S += "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>"
       "</office:settings></office:document-settings>";
}

void TDocODSMinimal::GetContentXML(std::string& Text) const {
  // The writer appends, so old text has to go first. The markup comes from the same method that
  // SaveToFile uses.
  Text.clear();
  TDocBlockOut Out(Text);
  WriteContentXML(Out);
}

// The table is only pointed to and must stay alive and unchanged until the last row is written.
// The column types and the link switch are held here by value.
struct TDocODSMinimal::TContentRows {
  const TStrArray2D* Data = nullptr;
  TCSDataTypeArr Types;
  bool CreateLinks = false;
};

// Works on its arguments alone and appends only to S, so separate row ranges can be made at the
// same time, each into its own string.
void TDocODSMinimal::WriteContentRows(std::string& S, const TContentRows& Rows, size_t From, size_t To) {
  const TStrArray2D& Data = *Rows.Data;
  const TCSDataTypeArr& Types = Rows.Types;
  // Declared outside the loops so that their storage is reused from cell to cell. Val may point at
  // Value below, which holds only until the next cell is converted.
  std::string Value;
  TLinkCell Link;
  for (size_t R = From; R < To; ++R) {
    const auto& Row = Data[R];
    S += "<table:table-row>";
    for (size_t C = 0; C < Row.size(); ++C) {
      const std::string& Cell = Row[C];
      // Links are looked for before the column type, so a link candidate is written as a string
      // even in a number or date column.
      if (Rows.CreateLinks && IsLinkCandidate(Cell)) {
        if (ParseLinkCell(Cell, Link)) {
          // The target is a URL, so backslashes of a file path are turned: "docs\a.pdf" becomes
          // "docs/a.pdf". The label keeps its own spelling.
          std::replace(Link.Address.begin(), Link.Address.end(), '\\', '/');
          S += "<table:table-cell office:value-type=\"string\"><text:p>";
          AppendXMLEscaped(S, Link.Before);
          S += "<text:a xlink:href=\"";
          AppendXMLEscaped(S, Link.Address, true);
          S += "\">";
          AppendXMLEscaped(S, Link.Label);
          S += "</text:a>";
          AppendXMLEscaped(S, Link.Rest);
          S += "</text:p></table:table-cell>";
        } else {
          // The text looked like a link but did not parse as one; it is kept whole as an ordinary
          // string cell.
          S += "<table:table-cell office:value-type=\"string\" office:string-value=\"";
          AppendXMLEscaped(S, Cell, true);
          S += "\">";
          AppendCellParagraph(S, Cell);
          S += "</table:table-cell>";
        }
        continue;
      }
      // A row may be wider than the list of types; its extra cells get the default type and end up
      // as strings.
      const TCSDataType DT = C < Types.size() ? Types[C] : csDataDefault;
      // String and the cell's own text are the starting point, and a case below changes them only
      // when the text converts. "n/a" in a number column thus stays a readable string.
      const char* Type = "string";
      const std::string* Val = &Cell;
      switch (DT) {
        case csDataDynamic:
          if (DecimalIntegerText(Cell, Value)) {
            Type = "float";
            Val = &Value;
          }
          break;
        case csDataNumber:
          if (PlainNumberText(Cell, Value)) {
            Type = "float";
            Val = &Value;
          }
          break;
        case csDataPercentage:
          if (TextToSheetNumber(Cell, Value)) {
            Type = "percentage";
            Val = &Value;
          }
          break;
        case csDataDate:
          // An accepted date already has the form the date attribute takes, so Val keeps pointing
          // at the cell.
          if (IsDateText(Cell)) Type = "date";
          break;
        case csDataBoolean:
          // The comparison is exact: "TRUE" or "yes" in a boolean column is written as a string.
          if (Cell == "1" || Cell == "true") {
            Type = "boolean";
            Value = "true";
            Val = &Value;
          } else if (Cell == "0" || Cell == "false") {
            Type = "boolean";
            Value = "false";
            Val = &Value;
          }
          break;
        default:  // text, and formulas, which the format cannot carry, as their text
          break;
      }
      S += "<table:table-cell office:value-type=\"";
      S += Type;
      // The first letter is enough to tell string, date, boolean, percentage and float apart. A
      // further type starting with one of these letters would need another test.
      switch (Type[0]) {
        case 's': S += "\" office:string-value=\""; break;
        case 'd': S += "\" office:date-value=\""; break;
        case 'b': S += "\" office:boolean-value=\""; break;
        case 'p':
          // WriteContentXML defines this style whenever a column has the percentage type, which is
          // also the only way to get here.
          S += "\" table:style-name=\"cepct\" office:value=\"";
          break;
        default: S += "\" office:value=\""; break;
      }
      AppendXMLEscaped(S, *Val, true);
      // An empty cell closes its element at once, but it must still be written, or the cells after
      // it would move one column to the left.
      if (Cell.empty()) {
        S += "\"/>";
        continue;
      }
      // The paragraph holds the text as it stands; the value attribute holds what it means.
      S += "\">";
      AppendCellParagraph(S, Cell);
      S += "</table:table-cell>";
    }
    S += "</table:table-row>";
  }
}

void TDocODSMinimal::WriteContentXML(TDocBlockOut& Out) const {
  const TStrArray2D& Data = Sheet();
  std::string& S = Out.Text();
  // Only when the whole text is gathered in one string is it worth sizing in advance. The estimate
  // allows for markup per cell and for text that appears in both attribute and paragraph: 1000
  // cells with 5000 bytes reserve 1024 + 128000 + 15000 = 144024 bytes.
  if (Out.Whole()) {
    size_t Cells = 0, Bytes = 0;
    for (const auto& Row : Data) {
      Cells += Row.size();
      for (const auto& C : Row) Bytes += C.size();
    }
    ReserveLargeText(S, 1024 + Cells * 128 + 3 * Bytes);
  }

  TCSDataTypeArr Types;
  GetColumnDataTypes(Types);
  // Found before the types are moved into the shared row data further down. It governs both the
  // number namespace and the percentage styles, so the prefix is declared whenever it is used.
  const bool Percent = std::find(Types.begin(), Types.end(), csDataPercentage) != Types.end();

  S += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  S += std::string("<office:document-content office:version=\"1.2\"") + NsOffice + NsTable + NsText +
       NsStyle;
  if (Percent) S += NsNumber;
  if (CreateLinks) S += NsXlink;
  S += NsFo;
  S += ">";

  const int32_t NCols = ColumnCount();
  const bool ColumnSection = NeedsColumnSection() && NCols > 0;
  // Column elements belong inside the table, after all styles. They are collected in the same loop
  // as their styles and put out once the table is open.
  std::string ColumnList;
  if (ColumnSection || Percent) {
    S += "<office:automatic-styles>";
    if (Percent)
      S += "<number:percentage-style style:name=\"N11\"><number:number number:decimal-places=\"2\""
           " number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
           "<style:style style:name=\"cepct\" style:family=\"table-cell\" style:data-style-name=\"N11\"/>";
    if (ColumnSection) {
      for (int32_t C = 0; C < NCols; ++C) {
        double W = 0;
        const TCSWidthType WT = ColumnWidthType(C, W);
        double Width = 0;
        if (WT == csWidthDynamic) {
          // Allows 0.2 cm for each character but at least 2.5 cm: 20 characters give 4 cm, while
          // 12 would give 2.4 and are raised to 2.5.
          Width = DynamicTextLength(C) * 0.2;
          if (Width < 2.5) Width = 2.5;
        } else if (WT == csWidthFixed) {
          // Infinite, NaN, zero and negative widths become 0, and larger ones are capped, so 1500
          // is written as 1000 cm.
          Width = std::isfinite(W) && W > 0 ? std::min(W, 1000.0) : 0;
        }
        // Names count from 1. Every column gets a style, even one of default width, because its
        // column element refers to it by name.
        std::string StyleName = "col" + std::to_string(C + 1);
        S += "<style:style style:name=\"" + StyleName +
             "\" style:family=\"table-column\"><style:table-column-properties";
        if (WT != csWidthDefault) S += " style:column-width=\"" + CmText(Width) + "cm\"";
        if (WT == csWidthDynamic) S += " style:use-optimal-column-width=\"true\"";
        S += "/></style:style>";
        ColumnList += "<table:table-column table:style-name=\"" + StyleName + "\"";
        // Alignment is set once as the column's default cell style, for cells that name no style
        // of their own. The names must match the four styles defined after this loop.
        switch (ColumnSpecifications()->GetAlignment(C, csAlignDefault)) {
          case csAlignLeft: ColumnList += " table:default-cell-style-name=\"cellalleft\""; break;
          case csAlignCenter: ColumnList += " table:default-cell-style-name=\"cellalcenter\""; break;
          case csAlignRight: ColumnList += " table:default-cell-style-name=\"cellalright\""; break;
          case csAlignJustify: ColumnList += " table:default-cell-style-name=\"cellaljustify\""; break;
          default: break;
        }
        ColumnList += "/>";
      }
      if (ColumnSpecifications()->NeedsCellStyles())
        S += "<style:style style:name=\"cellalleft\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"start\"/></style:style>"
             "<style:style style:name=\"cellalcenter\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"center\"/></style:style>"
             "<style:style style:name=\"cellalright\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>"
             "<style:style style:name=\"cellaljustify\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"justify\"/></style:style>";
    }
    S += "</office:automatic-styles>";
  }

  S += "<office:body><office:spreadsheet><table:table table:name=\"";
  AppendXMLEscaped(S, CleanSheetName(SheetName), true);
  S += "\">";
  S += ColumnList;

  // The callback holds a share of this data, so it lives as long as any copy of the callback does,
  // even outside this scope.
  auto Rows = std::make_shared<TContentRows>();
  Rows->Data = &Data;
  Rows->Types = std::move(Types);
  Rows->CreateLinks = CreateLinks;
  // S refers to the text of Out, so the head is already in place when the rows are put out, and
  // the closing tags have to wait until this call is done.
  PutSheetRows(Out, 100, 3, [Rows](std::string& Text, size_t From, size_t To) {
    WriteContentRows(Text, *Rows, From, To);
  });
  S += "</table:table></office:spreadsheet></office:body></office:document-content>";
}

bool TDocODSMinimal::SaveToFile(const std::string& FileName) {
  ErrorText.clear();
  // Checked before any compression, so a sheet beyond the limits costs no work and leaves the
  // target file alone.
  if (!CheckSheetLimits(ErrorText)) return false;
  // The content, by far the largest part, is deflated block by block as it is made.
  TZipDeflated Content;
  if (!ZipDeflateWritten([&](TDocBlockOut& Out) { WriteContentXML(Out); }, Content,
                         ZipDeflateLevelSheetODS)) {
    ErrorText = "the content could not be compressed";
    return false;
  }
  std::string Manifest, Settings;
  GetManifestXML(Manifest);
  const bool WithSettings = NeedsSettings();
  if (WithSettings) GetSettingsXML(Settings);
  // The OpenDocument package format wants the mimetype entry first and uncompressed, so the order
  // of this list matters. The content is passed by address and has to live until the file is
  // written.
  std::vector<TZipMemoryEntry> Entries = {
      {"mimetype", MimeType, true},
      {"content.xml", {}, false, &Content},
      {"META-INF/manifest.xml", Manifest, false},
  };
  if (WithSettings) Entries.push_back({"settings.xml", Settings, false});
  return WriteZipFileAtomic(FileName, Entries, &ErrorText);
}
