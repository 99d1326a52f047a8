// The in-memory document shared by the rich-text writers (HTML, RTF, DOCX, ODT): page
// settings, metadata, font, colour and named-style tables, and three sections (Page,
// Header, Footer) whose content is a flat list of small entries. Table cells and text
// boxes hold sections of their own.
//
// All lengths are centimetres, all font sizes points, every text UTF-8. The model itself
// writes nothing; the writers walk it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelBasic.h"
#include "ZelTextFiles.h"

class TBaseDocument;
class TDocumentSection;

// A colour as the class library stores it: 0x00BBGGRR (red in the lowest byte).
using TGraphicsColor = uint32_t;
inline constexpr TGraphicsColor DocColorBlack = 0x000000;
inline constexpr TGraphicsColor DocColorWhite = 0xFFFFFF;

enum TDocAlignmentHorizontal : int32_t {
  docAlignHorzLeft = 0,
  docAlignHorzRight = 1,
  docAlignHorzCenter = 2,
  docAlignHorzJustify = 3
};

enum TDocAlignmentVertical : int32_t {
  docAlignVertTop = 0,
  docAlignVertCenter = 1,
  docAlignVertBottom = 2
};

enum TDocStrikeType : int32_t {
  docStrikeTypeSingle = 0,
  docStrikeTypeDouble = 1,
  docStrikeTypeBold = 2,
  docStrikeTypeWithX = 3,
  docStrikeTypeWithSlash = 4
};

enum TDocUnderlineType : int32_t {
  docUnderlineTypeSingle = 0,
  docUnderlineTypeDouble = 1,
  docUnderlineTypeDash = 2,
  docUnderlineTypeDotted = 3,
  docUnderlineTypeWave = 4
};

// Content kinds of a section's list.
enum : int32_t {
  docContentText = 0,
  docContentRaw = 1,
  docContentParagraph = 2,
  docContentHeading1 = 3,  // ... docContentHeading6 = 8
  docContentHeading6 = 8,
  docContentLineBreak = 9,
  docContentPageBreak = 10,
  docContentColumnBreak = 11,
  docContentParagraphStart = 12,
  docContentParagraphEnd = 13,
  docContentBold = 14,
  docContentItalic = 15,
  docContentUnderline = 16,
  docContentStrikeThrough = 17,
  docContentFontSize = 18,
  docContentAlignLeft = 19,
  docContentAlignRight = 20,
  docContentAlignCenter = 21,
  docContentJustify = 22,
  docContentPageNumber = 23,
  docContentPageCount = 24,
  docContentHyperlink = 25,
  docContentImage = 26,
  docContentTextBox = 27,
  docContentTable = 28,
  // A run of paragraphs: Text holds many lines, which the writers write as one paragraph
  // (of the style index in Param) per line, the lines cut as ExplodeAtLineBreak cuts them,
  // exactly as one docContentParagraph entry per line would be written. The run is a
  // single entry of the list: a text of a million lines is held once instead of a
  // million times in entries of its own.
  docContentParagraphLines = 29
};

struct TDocContent {
  int32_t Kind = 0;
  int32_t Param = 0;
  std::string Text;
};
using TDocContents = std::vector<TDocContent>;

// Hands every entry of the list to Each in order, a run of paragraphs as one paragraph
// entry per line (one entry object reused from line to line, so valid only during the call).
template <class F>
void ForEachContent(const TDocContents& Contents, F&& Each) {
  TDocContent Line{docContentParagraph, 0, std::string()};
  for (const TDocContent& E : Contents) {
    if (E.Kind != docContentParagraphLines) {
      Each(E);
      continue;
    }
    Line.Param = E.Param;
    ExplodeAtLineBreakEach(E.Text, [&](std::string_view L) {
      Line.Text.assign(L);
      Each(static_cast<const TDocContent&>(Line));
    });
  }
}

struct TDocEmbeddedContentRec {
  int32_t Kind = 0;  // 0 hyperlink, 1 image
  std::string Source;
  int32_t RelationID = 0;
  std::string MediaName;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t StyleIndex = -1;
};
using TDocLinkedContentArray = std::vector<TDocEmbeddedContentRec>;

// A local date and time.
struct TDocDateTime {
  int32_t Year = 1899;
  int32_t Month = 12;
  int32_t Day = 30;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  bool operator==(const TDocDateTime&) const = default;
};
// The current local time.
TDocDateTime DocNow();

// ------------------------------------------------------------------------- conversions

// Centimetres to twips (times 566.928, rounded half to even).
int32_t CmToTwips(double Cm);
std::string CmToTwipsStr(double Cm);
// The value in the general format (15 significant digits, no trailing zeros) with the
// given decimal separator, followed by the unit text: 0.7 "cm" gives "0.7cm".
std::string FloatToStrUnit(std::string_view UnitText, char DecimalSeparator, double Value);
// Rounds half to even and clamps to the 32-bit range.
int32_t DocRoundEven(double Value);

// ------------------------------------------------------------------------ colour table

struct TDocRGBBytes {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};

class TDocumentColorTable {
public:
  TDocumentColorTable();  // black (ID 0), white (ID 1)
  int32_t Count() const { return static_cast<int32_t>(FColors.size()); }
  int32_t IndexOfColor(TGraphicsColor Color) const;
  int32_t AddColor(TGraphicsColor Color);
  // A text that is no six-digit hexadecimal colour adds (or finds) black.
  int32_t AddColorHEX(std::string_view Hex);
  TGraphicsColor GetColor(int32_t Index) const;  // black outside the list
  TDocRGBBytes GetColorRGB(int32_t Index) const;
  std::string GetColorHEX(int32_t Index) const;  // "RRGGBB", upper case

private:
  std::vector<TGraphicsColor> FColors;
};

// Colour helpers of the colour table (red first, six hexadecimal digits).
std::string DocColorToHex(TGraphicsColor Color);
TGraphicsColor DocHexToColorDef(std::string_view Hex, TGraphicsColor Default);

// -------------------------------------------------------------------------- font table

struct TDocumentFontTableRec {
  std::string FontName;
};
using TDocumentFontTableArray = std::vector<TDocumentFontTableRec>;

class TDocumentFontTable {
public:
  int32_t Count() const { return static_cast<int32_t>(FFonts.size()); }
  // Compared after Unicode upper-casing; -1 when none.
  int32_t IndexOfFont(std::string_view Name) const;
  int32_t AddFont(const std::string& Name);
  std::string GetFontName(int32_t Index) const;  // empty outside the list
  TDocumentFontTableRec GetItem(int32_t Index) const { return FFonts[static_cast<size_t>(Index)]; }
  // Replaces the name of an existing entry (the default font of the document).
  void SetFontNameAt(int32_t Index, const std::string& Name);

private:
  TDocumentFontTableArray FFonts;
};

// ------------------------------------------------------------------------------ styles

class TDocParagraphStyle {
public:
  explicit TDocParagraphStyle(TBaseDocument* ADocument);

  bool KeepTogether = false;
  bool KeepWithNext = false;
  float LineSpacing = 1.0f;
  float FontSize = 12.0f;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontStrikeThrough = false;
  TDocStrikeType FontStrikeType = docStrikeTypeSingle;
  bool FontUnderline = false;
  TDocUnderlineType FontUnderlineType = docUnderlineTypeSingle;
  TDocAlignmentHorizontal TextAlignmentHorz = docAlignHorzLeft;
  TDocAlignmentVertical TextAlignmentVert = docAlignVertTop;
  float FirstLineIndent = 0;
  float MarginBottom = 0;
  float MarginLeft = 0;
  float MarginRight = 0;
  float MarginTop = 0;
  std::string StyleName = "Style";

  TBaseDocument* Document() const { return FDocument; }

  int32_t FontID() const { return FFontID; }
  void SetFontID(int32_t ID);
  const std::string& FontName() const { return FFontName; }
  void SetFontName(const std::string& Name);

  int32_t TextColorID() const { return FTextColorID; }
  int32_t TextBackgroundColorID() const { return FTextBackgroundColorID; }
  int32_t BackgroundColorID() const { return FBackgroundColorID; }
  void SetTextColorID(int32_t ID);
  void SetTextBackgroundColorID(int32_t ID);
  void SetBackgroundColorID(int32_t ID);

  TGraphicsColor GetTextColor() const;
  TGraphicsColor GetTextBackgroundColor() const;
  TGraphicsColor GetBackgroundColor() const;
  void SetTextColor(TGraphicsColor Color);
  void SetTextBackgroundColor(TGraphicsColor Color);
  void SetBackgroundColor(TGraphicsColor Color);
  std::string GetTextColorHEX() const;
  std::string GetTextBackgroundColorHEX() const;
  std::string GetBackgroundColorHEX() const;
  void SetTextColorHEX(std::string_view Hex);
  void SetTextBackgroundColorHEX(std::string_view Hex);
  void SetBackgroundColorHEX(std::string_view Hex);

  // Copies font (by name), size, both alignments, the four switches and the three
  // colour IDs; margins, spacing, keep flags, strike/underline types and the name stay.
  void Assign(const TDocParagraphStyle& Source);

private:
  TBaseDocument* FDocument;
  int32_t FFontID = 0;
  std::string FFontName;
  int32_t FTextColorID = 0;
  int32_t FTextBackgroundColorID = 1;
  int32_t FBackgroundColorID = 1;
};

class TDocumentStyleTable {
public:
  explicit TDocumentStyleTable(TBaseDocument* ADocument) : FDocument(ADocument) {}
  int32_t Count() const { return static_cast<int32_t>(FStyles.size()); }
  void Clear() { FStyles.clear(); }
  // Appends "Style<n>", a copy of the Page section's base style; returns its index.
  int32_t AddStyle();
  TDocParagraphStyle* GetItem(int32_t Index) const { return FStyles[static_cast<size_t>(Index)].get(); }
  // The style at the index, or nullptr outside the list.
  TDocParagraphStyle* Find(int32_t Index) const;

private:
  TBaseDocument* FDocument;
  std::vector<std::unique_ptr<TDocParagraphStyle>> FStyles;
};

// ---------------------------------------------------------------------- tables, boxes

class TDocBorders {
public:
  TDocBorders() { SetAll(false); SetAllWidths(0.02f); SetAllColorIDs(0); }
  bool Bottom = false;
  int32_t ColorBottomID = 0;
  int32_t ColorTopID = 0;
  int32_t ColorLeftID = 0;
  int32_t ColorRightID = 0;
  bool Left = false;
  bool Right = false;
  bool Top = false;
  float WidthBottom = 0.02f;
  float WidthLeft = 0.02f;
  float WidthRight = 0.02f;
  float WidthTop = 0.02f;

  void SetAll(bool On) { Bottom = Top = Left = Right = On; }
  void SetAllWidths(float Width) { WidthBottom = WidthLeft = WidthRight = WidthTop = Width; }
  void SetAllColorIDs(int32_t ID) { ColorBottomID = ColorTopID = ColorLeftID = ColorRightID = ID; }
};

class TDocTableColumn {
public:
  double Width = 0;
};

class TDocTableRow {
public:
  double HeightMin = 0;
  double HeightExact = 0;
};

// One cell. Its content section is built on first use: a table of many thousand rows
// filled from a grid keeps only the plain text of each cell until a writer or caller
// asks for the section, which then holds that text as one inline entry.
class TDocTableCell {
public:
  TDocTableCell(TBaseDocument* ADocument, TDocumentSection* ASection);
  ~TDocTableCell();

  TBaseDocument* Document() const { return FDocument; }
  TDocumentSection* Section() const { return FSection; }
  TDocBorders* Borders() { return &FBorders; }
  const TDocBorders* Borders() const { return &FBorders; }
  // The cell's own content section (created on first use, styles copied from the
  // section that holds the table).
  TDocumentSection* Content();
  // The section when it exists already, else nullptr (PlainText then holds the content).
  TDocumentSection* ContentIfCreated() const { return FContent.get(); }
  // Text that stands for the content while no section exists (empty: no content).
  const std::string& PlainText() const { return FPlainText; }
  // Sets the content of a cell without a section to one inline text (no entry for an
  // empty text). With a section, appends an inline entry.
  void AddPlainText(std::string Text);

private:
  TBaseDocument* FDocument;
  TDocumentSection* FSection;
  TDocBorders FBorders;
  std::string FPlainText;
  std::unique_ptr<TDocumentSection> FContent;
};

using TDocTableCellRow = std::vector<std::unique_ptr<TDocTableCell>>;

class TDocTable {
public:
  TDocTable(TBaseDocument* ADocument, TDocumentSection* ASection)
      : FDocument(ADocument), FSection(ASection) {}

  TBaseDocument* Document() const { return FDocument; }
  TDocumentSection* Section() const { return FSection; }
  int32_t Index() const { return FIndex; }
  double Width = 0;

  int32_t ColumnCount() const { return static_cast<int32_t>(FColumns.size()); }
  int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
  void SetColumnCount(int32_t Count);
  void LoadFromArray(const TStrArray2D& Grid);
  void SetSize(int32_t RowCount, int32_t ColumnCount);
  void DistributeColumnWidths();
  void Clear();
  void ClearColumns();
  void ClearRowsAndCells();
  TDocTableColumn* GetColumn(int32_t Index) const { return FColumns[static_cast<size_t>(Index)].get(); }
  TDocTableRow* GetRow(int32_t Index) const { return FRows[static_cast<size_t>(Index)].get(); }
  TDocTableCell* GetCell(int32_t Row, int32_t Column) const {
    return FCells[static_cast<size_t>(Row)][static_cast<size_t>(Column)].get();
  }
  // The cell, or nullptr when the row or column lies outside the cell grid.
  TDocTableCell* FindCell(int32_t Row, int32_t Column) const;

private:
  friend class TDocTableObj;
  TBaseDocument* FDocument;
  TDocumentSection* FSection;
  int32_t FIndex = 0;
  std::vector<std::unique_ptr<TDocTableColumn>> FColumns;
  std::vector<std::unique_ptr<TDocTableRow>> FRows;
  std::vector<TDocTableCellRow> FCells;
};

class TDocTableObj {
public:
  TDocTableObj(TBaseDocument* ADocument, TDocumentSection* ASection)
      : FDocument(ADocument), FSection(ASection) {}

  float ParentWidth = 0;
  int32_t Count() const { return static_cast<int32_t>(FTables.size()); }
  void Clear() { FTables.clear(); }
  // Appends a table filled from the grid and a table entry (kind 28) to the section.
  TDocTable* AddTable(const TStrArray2D& Grid);
  TDocTable* GetItem(int32_t Index) const { return FTables[static_cast<size_t>(Index)].get(); }
  TDocTable* Find(int32_t Index) const;

private:
  TBaseDocument* FDocument;
  TDocumentSection* FSection;
  std::vector<std::unique_ptr<TDocTable>> FTables;
};

class TDocTextBox {
public:
  TDocTextBox(TBaseDocument* ADocument, TDocumentSection* ASection);
  ~TDocTextBox();
  bool AnchorToPage = false;
  float Width = 0;
  float Height = 0;
  float PositionLeft = 0;
  float PositionTop = 0;
  TDocumentSection* Content() const { return FContent.get(); }

private:
  std::unique_ptr<TDocumentSection> FContent;
};

class TDocTextBoxObj {
public:
  TDocTextBoxObj(TBaseDocument* ADocument, TDocumentSection* ASection)
      : FDocument(ADocument), FSection(ASection) {}
  int32_t Count() const { return static_cast<int32_t>(FBoxes.size()); }
  void Clear() { FBoxes.clear(); }
  TDocTextBox* GetItem(int32_t Index) const { return FBoxes[static_cast<size_t>(Index)].get(); }
  TDocTextBox* Find(int32_t Index) const;
  // Appends a new box (its content styles copied from the section) and a text-box entry
  // (kind 27) to the section; returns the box.
  TDocTextBox* AddTextBox(float Left, float Top, float Width, float Height, bool AnchorToPage);

private:
  TBaseDocument* FDocument;
  TDocumentSection* FSection;
  std::vector<std::unique_ptr<TDocTextBox>> FBoxes;
};

// ----------------------------------------------------------------------------- section

class TDocumentSection {
public:
  explicit TDocumentSection(TBaseDocument* ADocument);
  ~TDocumentSection();
  TDocumentSection(const TDocumentSection&) = delete;
  TDocumentSection& operator=(const TDocumentSection&) = delete;

  TBaseDocument* Document() const { return FDocument; }
  TDocContents Contents;

  bool FontBold() const { return FFontBold; }
  bool FontItalic() const { return FFontItalic; }
  bool FontStrikeThrough() const { return FFontStrikeThrough; }
  bool FontUnderline() const { return FFontUnderline; }
  TDocAlignmentHorizontal TextAlignment() const { return FTextAlignment; }
  float FontSize() const { return FFontSize; }
  void SetFontBold(bool Value);
  void SetFontItalic(bool Value);
  void SetFontStrikeThrough(bool Value);
  void SetFontUnderline(bool Value);
  void SetFontSize(float Value);
  void SetTextAlignment(TDocAlignmentHorizontal Value);

  TDocParagraphStyle* Style() const { return FStyle.get(); }
  TDocParagraphStyle* Heading1() const { return FHeadings[0].get(); }
  TDocParagraphStyle* Heading2() const { return FHeadings[1].get(); }
  TDocParagraphStyle* Heading3() const { return FHeadings[2].get(); }
  TDocParagraphStyle* Heading4() const { return FHeadings[3].get(); }
  TDocParagraphStyle* Heading5() const { return FHeadings[4].get(); }
  TDocParagraphStyle* Heading6() const { return FHeadings[5].get(); }
  // Level 1 to 6.
  TDocParagraphStyle* Heading(int32_t Level) const { return FHeadings[static_cast<size_t>(Level - 1)].get(); }
  TDocTextBoxObj* TextBoxes() const { return FTextBoxes.get(); }
  TDocTableObj* Tables() const { return FTables.get(); }

  bool HasContent() const { return !Contents.empty(); }
  int32_t ContentCount() const { return static_cast<int32_t>(Contents.size()); }

  int32_t AddContent(int32_t Kind, int32_t Param, std::string Text);
  int32_t AddContentKind(int32_t Kind) { return AddContent(Kind, 0, std::string()); }
  int32_t AddContentText(int32_t Kind, std::string Text) { return AddContent(Kind, 0, std::move(Text)); }
  void AddText(std::string Text) { AddContentText(docContentText, std::move(Text)); }
  // StyleIndex -1: no named style.
  void AddParagraph(std::string Text, int32_t StyleIndex) {
    AddContent(docContentParagraph, StyleIndex, std::move(Text));
  }
  // One paragraph per line of Text (see docContentParagraphLines), taken over without a
  // copy; StyleIndex -1: no named style.
  void AddParagraphLines(std::string&& Text, int32_t StyleIndex) {
    AddContent(docContentParagraphLines, StyleIndex, std::move(Text));
  }
  void ClearContents() { Contents.clear(); }
  void CopyStylesFrom(const TDocumentSection& Source);

private:
  TBaseDocument* FDocument;
  bool FFontBold = false;
  bool FFontItalic = false;
  bool FFontStrikeThrough = false;
  bool FFontUnderline = false;
  TDocAlignmentHorizontal FTextAlignment = docAlignHorzLeft;
  float FFontSize = 0;
  std::unique_ptr<TDocParagraphStyle> FStyle;
  std::unique_ptr<TDocParagraphStyle> FHeadings[6];
  std::unique_ptr<TDocTextBoxObj> FTextBoxes;
  std::unique_ptr<TDocTableObj> FTables;
};

// ---------------------------------------------------------------------------- document

// "Quennel - " and the maker's web domain.
std::string DocMakerSignature();
// The maker's web domain.
std::string DocMakerDomain();

class TBaseDocument {
public:
  TBaseDocument();
  ~TBaseDocument();
  TBaseDocument(const TBaseDocument&) = delete;
  TBaseDocument& operator=(const TBaseDocument&) = delete;

  TDocumentSection* Page() const { return FPage.get(); }
  TDocumentSection* Header() const { return FHeader.get(); }
  TDocumentSection* Footer() const { return FFooter.get(); }
  TDocumentFontTable* Fonts() const { return FFonts.get(); }
  TDocumentColorTable* Colors() const { return FColors.get(); }
  TDocumentStyleTable* Styles() const { return FStyles.get(); }

  double PageWidth() const { return FPageWidth; }
  double PageMarginLeft() const { return FPageMarginLeft; }
  double PageMarginRight() const { return FPageMarginRight; }
  void SetPageWidth(double Value);
  void SetPageMarginLeft(double Value);
  void SetPageMarginRight(double Value);
  void SetPageMargins(double Top, double Right, double Bottom, double Left);
  // Sets the usable width (page width less the side margins) of every section's tables.
  void UpdateTableWidths();

  double PageHeight = 29.7;
  double PageMarginBottom = 2.0;
  double PageMarginTop = 2.0;
  int32_t PageColumnCount = 0;
  std::string DocumentDescription = "Description";
  std::string DocumentKeywords = "Keywords";
  std::string DocumentSubject = "Subject";
  std::string DocumentTitle = "Title";
  int32_t DocumentVersion = 1;
  TDocDateTime DocumentCreationDate;
  std::string DocumentCreator;
  TDocDateTime DocumentLastModificationDate;
  std::string DocumentLastModifiedBy;
  int32_t DocumentEditingTime = 0;
  std::string DocumentCompany;
  TDocLinkedContentArray EmbeddedContent;

  std::string GetDefaultFont() const;
  void SetDefaultFont(const std::string& Name);
  bool HasEmbeddedContent(int32_t Kind) const;
  // The address of the hyperlink entry at Index of EmbeddedContent; "" when there is none.
  std::string HyperlinkTarget(int32_t Index) const;
  int32_t GetEmbeddedRelationID(int32_t Index, int32_t Default) const;

private:
  double FPageWidth = 21.0;
  double FPageMarginLeft = 2.0;
  double FPageMarginRight = 2.0;
  std::unique_ptr<TDocumentColorTable> FColors;
  std::unique_ptr<TDocumentStyleTable> FStyles;
  std::unique_ptr<TDocumentFontTable> FFonts;
  std::unique_ptr<TDocumentSection> FPage;
  std::unique_ptr<TDocumentSection> FHeader;
  std::unique_ptr<TDocumentSection> FFooter;
};

// ------------------------------------------------------------------- shared text helpers

// Replaces every byte that is not part of a well-formed (shortest-form) UTF-8 sequence
// with a blank.
std::string DocRepairUTF8(std::string_view Text);
// "&", "<", ">", apostrophe and double quote as references ("&#39;" for the apostrophe,
// which HTML 4 has no entity for), control characters other than tab, LF and CR left out
// (and counted in Dropped, when given), then DocRepairUTF8.
std::string DocEscapeMarkup(std::string_view Text, int64_t* Dropped = nullptr);
void DocAppendEscapedMarkup(std::string& Out, std::string_view Text, int64_t* Dropped = nullptr);
// Splits at CR LF only (a lone CR or LF stays in the text); an empty text gives one item.
TStrArray DocSplitCRLF(std::string_view Text);
// Hands the lines of Text to Each(Line, First) in order, cut at every line break: CR LF, a
// lone CR or a lone LF. An empty text gives one empty line.
template <class F>
void DocEachLine(std::string_view Text, F&& Each) {
  size_t Start = 0;
  for (bool First = true;; First = false) {
    const size_t P = Text.find_first_of("\r\n", Start);
    Each(Text.substr(Start, P == std::string_view::npos ? P : P - Start), First);
    if (P == std::string_view::npos) return;
    Start = P + (Text[P] == '\r' && P + 1 < Text.size() && Text[P + 1] == '\n' ? 2 : 1);
  }
}
