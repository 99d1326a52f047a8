/*
 * Builds and holds a document in memory as flat lists of entries that refer by index to side
 * tables. TBaseDocument owns the font, colour and style tables and the page, header and footer
 * sections; the styles look up fonts and colours through a plain pointer back to the document, so
 * it must outlive them. Text and formatting switches enter a section as entries in the order of
 * the calls, while tables and boxes are stored beside the list, with an entry marking their place.
 * The free functions at the top round, convert, repair and escape values without touching a
 * document.
 */
#include "ZelDocBaseDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "LexavoLinks.h"
#include "ZelNumbers.h"
#include "ZelFloatText.h"

// ------------------------------------------------------------------------- conversions

TDocDateTime DocNow() {
  std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  TDocDateTime R;
  // The C library counts years from 1900 and months from 0, so both are shifted to calendar
  // values.
  R.Year = Local.tm_year + 1900;
  R.Month = Local.tm_mon + 1;
  R.Day = Local.tm_mday;
  R.Hour = Local.tm_hour;
  R.Minute = Local.tm_min;
  // tm_sec may be 60 in a leap second; it is held at 59 so that the time stays an ordinary clock
  // time.
  R.Second = Local.tm_sec > 59 ? 59 : Local.tm_sec;
  return R;
}

// Rounds 2.5 to 2 and 3.5 to 4. NaN gives 0, and infinities end at the limits like other values
// out of range.
int32_t DocRoundEven(double Value) {
  if (std::isnan(Value)) return 0;
  double R = std::nearbyint(Value);  // the default rounding mode: half to even
  // The limits are tested before the cast, because converting a double outside the int32_t range
  // is undefined behaviour.
  if (R >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (R <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(R);
}

// For example 2.54 cm gives 1439.997, which rounds to 1440 twips.
int32_t CmToTwips(double Cm) { return DocRoundEven(Cm * 566.928); }

std::string CmToTwipsStr(double Cm) { return std::to_string(CmToTwips(Cm)); }

std::string FloatToStrUnit(std::string_view UnitText, char DecimalSeparator, double Value) {
  std::string S;
  // NaN and infinity are named here, since they have no digits or decimal point to rework below.
  if (std::isnan(Value)) {
    S = "Nan";
  } else if (std::isinf(Value)) {
    S = Value > 0 ? "Inf" : "-Inf";
  } else {
    S = FloatToStrC(Value, 15);
    // "%g" writes "1.5e+20" and "1e-07"; the general format writes "1.5E20" and "1E-7".
    size_t E = S.find('e');
    if (E != std::string::npos) {
      std::string Mant = S.substr(0, E);
      std::string Exp = S.substr(E + 1);
      bool Neg = !Exp.empty() && Exp[0] == '-';
      // The sign is taken off first so that the leading zeros can be stripped; "1e-07" becomes
      // mantissa "1" and exponent "7", then "1E-7". The last digit always stays, even if it is 0.
      if (!Exp.empty() && (Exp[0] == '+' || Exp[0] == '-')) Exp.erase(0, 1);
      while (Exp.size() > 1 && Exp[0] == '0') Exp.erase(0, 1);
      S = Mant + "E" + (Neg ? "-" : "") + Exp;
    }
    // Done before the unit is appended, so a point inside the unit text is left alone.
    for (char& C : S)
      if (C == '.') C = DecimalSeparator;
  }
  S.append(UnitText);
  return S;
}

// ------------------------------------------------------------------------ text helpers

namespace {

// Length of the well-formed (shortest-form) UTF-8 sequence at I, 0 when there is none.
size_t ValidSequenceLength(std::string_view Text, size_t I) {
  unsigned char C = static_cast<unsigned char>(Text[I]);
  size_t Len = 0;
  uint32_t Min = 0;
  // 0xC0 and 0xC1 are missing on purpose: they could only start an overlong form of an ASCII
  // character. Continuation bytes and leads above 0xF4 also leave Len at 0.
  if (C >= 0xC2 && C <= 0xDF) { Len = 2; Min = 0x80; }
  else if (C >= 0xE0 && C <= 0xEF) { Len = 3; Min = 0x800; }
  else if (C >= 0xF0 && C <= 0xF4) { Len = 4; Min = 0x10000; }
  if (Len == 0 || I + Len > Text.size()) return 0;
  // Keeps the payload bits of the lead byte; each following byte adds six more. E2 82 AC gives 2,
  // then 0x82, then 0x20AC.
  uint32_t Cp = C & (Len == 2 ? 0x1F : Len == 3 ? 0x0F : 0x07);
  for (size_t K = 1; K < Len; ++K) {
    unsigned char D = static_cast<unsigned char>(Text[I + K]);
    if ((D & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (D & 0x3F);
  }
  // Min catches overlong forms that the lead byte alone does not reveal, such as E0 80 80, which
  // decodes to 0 where three bytes must hold at least 0x800. Surrogates and values above 0x10FFFF
  // are refused as well.
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
  return Len;
}

// Copies Text in stretches: Run is the start of the part not yet written, and it is flushed only
// where a byte has to be replaced or left out. For "a<b" with Escape, "a" is written at the "<",
// then the reference, and "b" by the final append. Without Escape, control characters pass through
// unchanged.
void AppendRepaired(std::string& Out, std::string_view Text, bool Escape, int64_t* Dropped) {
  size_t I = 0, Run = 0;
  const size_t N = Text.size();
  while (I < N) {
    unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C < 0x80) {
      // A null Ent means the byte stays in the current stretch; an empty string means it is
      // removed with nothing in its place.
      const char* Ent = nullptr;
      if (Escape) {
        switch (C) {
          case '&': Ent = "&amp;"; break;
          case '<': Ent = "&lt;"; break;
          case '>': Ent = "&gt;"; break;
          case '\'': Ent = "&#39;"; break;  // HTML 4 knows no &apos;
          case '"': Ent = "&quot;"; break;
          default:
            // Control characters markup cannot hold are left out.
            if (C < 0x20 && C != '\t' && C != '\n' && C != '\r') {
              Ent = "";
              // Only control characters are counted; broken UTF-8 bytes turned into blanks are
              // not.
              if (Dropped) ++*Dropped;
            }
            break;
        }
      }
      if (Ent) {
        Out.append(Text.substr(Run, I - Run));
        Out += Ent;
        Run = I + 1;
      }
      ++I;
      continue;
    }
    size_t Len = ValidSequenceLength(Text, I);
    if (Len) {
      I += Len;
    } else {
      Out.append(Text.substr(Run, I - Run));
      Out.push_back(' ');
      // Moves on by one byte only, so that a valid character right after a broken lead byte is
      // still recognised. A three-byte character cut after two bytes therefore becomes two blanks.
      Run = ++I;
    }
  }
  Out.append(Text.substr(Run));
}

}  // namespace

std::string DocRepairUTF8(std::string_view Text) {
  std::string R;
  R.reserve(Text.size());
  AppendRepaired(R, Text, false, nullptr);
  return R;
}

void DocAppendEscapedMarkup(std::string& Out, std::string_view Text, int64_t* Dropped) {
  AppendRepaired(Out, Text, true, Dropped);
}

std::string DocEscapeMarkup(std::string_view Text, int64_t* Dropped) {
  std::string R;
  // The spare 16 bytes let a text with a few references grow without a new allocation.
  R.reserve(Text.size() + 16);
  AppendRepaired(R, Text, true, Dropped);
  return R;
}

// A text ending in CR LF gives an empty last item: "a", CR LF, "b", CR LF yields "a", "b" and "".
TStrArray DocSplitCRLF(std::string_view Text) {
  TStrArray R;
  size_t Start = 0;
  for (;;) {
    size_t P = Text.find("\r\n", Start);
    if (P == std::string_view::npos) {
      R.emplace_back(Text.substr(Start));
      break;
    }
    R.emplace_back(Text.substr(Start, P - Start));
    Start = P + 2;
  }
  return R;
}

// ---------------------------------------------------------------------------- colours

std::string DocColorToHex(TGraphicsColor Color) { return ColorToHex(Color); }

TGraphicsColor DocHexToColorDef(std::string_view Hex, TGraphicsColor Default) {
  return HexToColorDef(Hex, Default);
}

// The order is fixed: a new style uses ID 0 for its text and ID 1 for both backgrounds.
TDocumentColorTable::TDocumentColorTable() {
  FColors.push_back(DocColorBlack);
  FColors.push_back(DocColorWhite);
}

int32_t TDocumentColorTable::IndexOfColor(TGraphicsColor Color) const {
  for (size_t I = 0; I < FColors.size(); ++I)
    if (FColors[I] == Color) return static_cast<int32_t>(I);
  return -1;
}

// Equal colours share one ID. Entries are only appended, never moved or removed, so an ID stored
// in a style keeps its colour.
int32_t TDocumentColorTable::AddColor(TGraphicsColor Color) {
  int32_t I = IndexOfColor(Color);
  if (I >= 0) return I;
  FColors.push_back(Color);
  return Count() - 1;
}

int32_t TDocumentColorTable::AddColorHEX(std::string_view Hex) {
  return AddColor(DocHexToColorDef(Hex, DocColorBlack));
}

TGraphicsColor TDocumentColorTable::GetColor(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return DocColorBlack;
  return FColors[static_cast<size_t>(Index)];
}

TDocRGBBytes TDocumentColorTable::GetColorRGB(int32_t Index) const {
  TGraphicsColor C = GetColor(Index);
  TDocRGBBytes R;
  // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
  R.Red = static_cast<uint8_t>(C & 0xFF);
  R.Green = static_cast<uint8_t>((C >> 8) & 0xFF);
  R.Blue = static_cast<uint8_t>((C >> 16) & 0xFF);
  return R;
}

std::string TDocumentColorTable::GetColorHEX(int32_t Index) const {
  return DocColorToHex(GetColor(Index));
}

// ------------------------------------------------------------------------------ fonts

int32_t TDocumentFontTable::IndexOfFont(std::string_view Name) const {
  std::string Up = UTF8UpperCase(Name);
  for (size_t I = 0; I < FFonts.size(); ++I)
    if (UTF8UpperCase(FFonts[I].FontName) == Up) return static_cast<int32_t>(I);
  return -1;
}

// A name differing only in letter case returns the existing entry, whose first spelling is kept.
int32_t TDocumentFontTable::AddFont(const std::string& Name) {
  int32_t I = IndexOfFont(Name);
  if (I >= 0) return I;
  FFonts.push_back(TDocumentFontTableRec{Name});
  return Count() - 1;
}

std::string TDocumentFontTable::GetFontName(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return std::string();
  return FFonts[static_cast<size_t>(Index)].FontName;
}

// Keeps the ID and changes only the name. Styles hold their own copy of the name and take over the
// new one when SetFontID is called on them, as SetDefaultFont does.
void TDocumentFontTable::SetFontNameAt(int32_t Index, const std::string& Name) {
  if (Index >= 0 && Index < Count()) FFonts[static_cast<size_t>(Index)].FontName = Name;
}

// ----------------------------------------------------------------------------- styles

TDocParagraphStyle::TDocParagraphStyle(TBaseDocument* ADocument) : FDocument(ADocument) {
  // Matches the initial font ID of 0. While the document is being constructed the font table is
  // still empty, so the name is empty until SetDefaultFont fills it in.
  if (FDocument && FDocument->Fonts()) FFontName = FDocument->Fonts()->GetFontName(0);
}

void TDocParagraphStyle::SetFontID(int32_t ID) {
  if (ID < 0) return;
  FFontID = ID;
  FFontName = FDocument ? FDocument->Fonts()->GetFontName(ID) : std::string();
}

// Finds or adds the font in the document's table, so ID and name go together. The style keeps the
// spelling given here even where the table has another letter case; without a document only the
// name is set.
void TDocParagraphStyle::SetFontName(const std::string& Name) {
  if (FDocument) FFontID = FDocument->Fonts()->AddFont(Name);
  FFontName = Name;
}

// The three ID setters ignore negative values but do not compare the ID with the table; an ID past
// its end reads as black through GetColor.
void TDocParagraphStyle::SetTextColorID(int32_t ID) {
  if (ID >= 0) FTextColorID = ID;
}
void TDocParagraphStyle::SetTextBackgroundColorID(int32_t ID) {
  if (ID >= 0) FTextBackgroundColorID = ID;
}
void TDocParagraphStyle::SetBackgroundColorID(int32_t ID) {
  if (ID >= 0) FBackgroundColorID = ID;
}

// This and the colour methods below go straight to the document's colour table, so they need a
// style made with a document, whereas the font methods also work without one.
TGraphicsColor TDocParagraphStyle::GetTextColor() const {
  return FDocument->Colors()->GetColor(FTextColorID);
}
TGraphicsColor TDocParagraphStyle::GetTextBackgroundColor() const {
  return FDocument->Colors()->GetColor(FTextBackgroundColorID);
}
TGraphicsColor TDocParagraphStyle::GetBackgroundColor() const {
  return FDocument->Colors()->GetColor(FBackgroundColorID);
}
void TDocParagraphStyle::SetTextColor(TGraphicsColor Color) {
  FTextColorID = FDocument->Colors()->AddColor(Color);
}
void TDocParagraphStyle::SetTextBackgroundColor(TGraphicsColor Color) {
  FTextBackgroundColorID = FDocument->Colors()->AddColor(Color);
}
void TDocParagraphStyle::SetBackgroundColor(TGraphicsColor Color) {
  FBackgroundColorID = FDocument->Colors()->AddColor(Color);
}
std::string TDocParagraphStyle::GetTextColorHEX() const {
  return FDocument->Colors()->GetColorHEX(FTextColorID);
}
std::string TDocParagraphStyle::GetTextBackgroundColorHEX() const {
  return FDocument->Colors()->GetColorHEX(FTextBackgroundColorID);
}
std::string TDocParagraphStyle::GetBackgroundColorHEX() const {
  return FDocument->Colors()->GetColorHEX(FBackgroundColorID);
}
void TDocParagraphStyle::SetTextColorHEX(std::string_view Hex) {
  FTextColorID = FDocument->Colors()->AddColorHEX(Hex);
}
void TDocParagraphStyle::SetTextBackgroundColorHEX(std::string_view Hex) {
  FTextBackgroundColorID = FDocument->Colors()->AddColorHEX(Hex);
}
void TDocParagraphStyle::SetBackgroundColorHEX(std::string_view Hex) {
  FBackgroundColorID = FDocument->Colors()->AddColorHEX(Hex);
}

// The font goes by name and is entered in this style's own document if absent there. The colour
// IDs are copied as bare numbers, so both styles must use the same colour table for them to mean
// the same colours.
void TDocParagraphStyle::Assign(const TDocParagraphStyle& Source) {
  SetFontName(Source.FontName());
  FontSize = Source.FontSize;
  TextAlignmentHorz = Source.TextAlignmentHorz;
  TextAlignmentVert = Source.TextAlignmentVert;
  FontBold = Source.FontBold;
  FontItalic = Source.FontItalic;
  FontStrikeThrough = Source.FontStrikeThrough;
  FontUnderline = Source.FontUnderline;
  FTextColorID = Source.FTextColorID;
  FTextBackgroundColorID = Source.FTextBackgroundColorID;
  FBackgroundColorID = Source.FBackgroundColorID;
}

// The name takes the index the style is about to get, so the style after entry 0 is "Style1". The
// look is copied once; later changes to the page style do not reach it.
int32_t TDocumentStyleTable::AddStyle() {
  int32_t Index = Count();
  auto S = std::make_unique<TDocParagraphStyle>(FDocument);
  S->StyleName = "Style" + std::to_string(Index);
  if (FDocument && FDocument->Page()) S->Assign(*FDocument->Page()->Style());
  FStyles.push_back(std::move(S));
  return Index;
}

TDocParagraphStyle* TDocumentStyleTable::Find(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FStyles[static_cast<size_t>(Index)].get();
}

// ----------------------------------------------------------------------------- tables

TDocTableCell::TDocTableCell(TBaseDocument* ADocument, TDocumentSection* ASection)
    : FDocument(ADocument), FSection(ASection) {}

// Defined here because the header declares the cell before TDocumentSection is complete, and
// unique_ptr needs the complete type to delete it.
TDocTableCell::~TDocTableCell() = default;

// Switches the cell from plain text to a section. From then on the text lives only in the
// section's list, and PlainText is empty, so a caller must look at one or the other depending on
// ContentIfCreated.
TDocumentSection* TDocTableCell::Content() {
  if (!FContent) {
    FContent = std::make_unique<TDocumentSection>(FDocument);
    if (FSection) FContent->CopyStylesFrom(*FSection);
    if (!FPlainText.empty()) {
      FContent->AddText(std::move(FPlainText));
      // A moved-from string has an unspecified value, so it is emptied explicitly.
      FPlainText.clear();
    }
  }
  return FContent.get();
}

// The first text is merely stored; a second one makes Content build the section, which takes in
// the first text before this one is appended, so "a" then "b" gives two entries in that order. An
// empty text becomes an entry only once a section exists.
void TDocTableCell::AddPlainText(std::string Text) {
  if (Text.empty() && !FContent) return;
  if (!FContent && FPlainText.empty()) {
    FPlainText = std::move(Text);
    return;
  }
  Content()->AddText(std::move(Text));
}

// Changes the column records only, not the cells. New columns are added at the right with width 0,
// surplus ones are dropped from the right, and the remaining ones keep their widths.
void TDocTable::SetColumnCount(int32_t Count) {
  if (Count < 0) Count = 0;
  if (Count == ColumnCount()) return;
  if (Count > ColumnCount()) {
    while (ColumnCount() < Count) FColumns.push_back(std::make_unique<TDocTableColumn>());
  } else {
    FColumns.resize(static_cast<size_t>(Count));
  }
}

// Replaces the whole table. The longest row sets the column count, so rows of 2 and 3 items give 3
// columns, and the cell absent from the shorter row stays empty. Width must be set beforehand,
// since the column widths are shares of it.
void TDocTable::LoadFromArray(const TStrArray2D& Grid) {
  Clear();
  size_t Cols = 0;
  for (const auto& Row : Grid) Cols = std::max(Cols, Row.size());
  SetSize(static_cast<int32_t>(Grid.size()), static_cast<int32_t>(Cols));
  DistributeColumnWidths();
  for (size_t R = 0; R < Grid.size(); ++R)
    for (size_t C = 0; C < Grid[R].size(); ++C)
      if (!Grid[R][C].empty()) FCells[R][C]->AddPlainText(Grid[R][C]);
}

// Discards all existing rows and cells with their content, even when the size stays the same.
// Columns that remain keep their widths. Negative sizes count as 0.
void TDocTable::SetSize(int32_t Rows, int32_t Columns) {
  ClearRowsAndCells();
  if (Rows < 0) Rows = 0;
  if (Columns < 0) Columns = 0;
  SetColumnCount(Columns);
  FRows.reserve(static_cast<size_t>(Rows));
  FCells.reserve(static_cast<size_t>(Rows));
  for (int32_t R = 0; R < Rows; ++R) {
    FRows.push_back(std::make_unique<TDocTableRow>());
    TDocTableCellRow Row;
    Row.reserve(static_cast<size_t>(Columns));
    for (int32_t C = 0; C < Columns; ++C)
      Row.push_back(std::make_unique<TDocTableCell>(FDocument, FSection));
    FCells.push_back(std::move(Row));
  }
}

void TDocTable::DistributeColumnWidths() {
  if (FColumns.empty()) return;
  // A table 17 cm wide with 4 columns gets 4.25 cm for each.
  double W = Width / static_cast<double>(FColumns.size());
  for (auto& C : FColumns) C->Width = W;
}

void TDocTable::Clear() {
  ClearRowsAndCells();
  ClearColumns();
}

void TDocTable::ClearColumns() { FColumns.clear(); }

void TDocTable::ClearRowsAndCells() {
  FCells.clear();
  FRows.clear();
}

// Checks against the cell rows themselves, not ColumnCount, because SetColumnCount can change the
// columns without the cells. Negative values are refused before the casts, which would turn them
// into huge positions.
TDocTableCell* TDocTable::FindCell(int32_t Row, int32_t Column) const {
  if (Row < 0 || Column < 0 || static_cast<size_t>(Row) >= FCells.size()) return nullptr;
  const auto& R = FCells[static_cast<size_t>(Row)];
  if (static_cast<size_t>(Column) >= R.size()) return nullptr;
  return R[static_cast<size_t>(Column)].get();
}

// The table's position in the list, its FIndex and the Param of the section entry are the same
// number; that is how a walk over the entries finds the table through Find. An empty grid leaves a
// table without rows or columns.
TDocTable* TDocTableObj::AddTable(const TStrArray2D& Grid) {
  int32_t Index = Count();
  auto T = std::make_unique<TDocTable>(FDocument, FSection);
  T->FIndex = Index;
  // Set before LoadFromArray divides it among the columns. It is a copy, so later page changes
  // leave this table's width as it is.
  T->Width = ParentWidth;
  // The list owns the object through a pointer, so Result stays valid when the list grows, until
  // the list is cleared.
  TDocTable* Result = T.get();
  FTables.push_back(std::move(T));
  if (!Grid.empty()) Result->LoadFromArray(Grid);
  if (FSection) FSection->AddContent(docContentTable, Index, std::string());
  return Result;
}

TDocTable* TDocTableObj::Find(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FTables[static_cast<size_t>(Index)].get();
}

TDocTextBox::TDocTextBox(TBaseDocument* ADocument, TDocumentSection* ASection)
    : FContent(std::make_unique<TDocumentSection>(ADocument)) {
  // A box without a parent section keeps the default styles.
  if (ASection) FContent->CopyStylesFrom(*ASection);
}

TDocTextBox::~TDocTextBox() = default;

TDocTextBox* TDocTextBoxObj::Find(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FBoxes[static_cast<size_t>(Index)].get();
}

TDocTextBox* TDocTextBoxObj::AddTextBox(float Left, float Top, float Width, float Height,
                                        bool AnchorToPage) {
  auto B = std::make_unique<TDocTextBox>(FDocument, FSection);
  B->PositionLeft = Left;
  B->PositionTop = Top;
  B->Width = Width;
  B->Height = Height;
  B->AnchorToPage = AnchorToPage;
  TDocTextBox* Result = B.get();
  // Taken before the push, so it equals the new box's position, which the section entry stores as
  // its Param.
  int32_t Index = Count();
  FBoxes.push_back(std::move(B));
  if (FSection) FSection->AddContent(docContentTextBox, Index, std::string());
  return Result;
}

// ---------------------------------------------------------------------------- section

TDocumentSection::TDocumentSection(TBaseDocument* ADocument) : FDocument(ADocument) {
  FStyle = std::make_unique<TDocParagraphStyle>(ADocument);
  // Heading 1 gets 24 points, and each further level 2 less, down to 14 for heading 6.
  static const float Sizes[6] = {24, 22, 20, 18, 16, 14};
  for (int I = 0; I < 6; ++I) {
    FHeadings[I] = std::make_unique<TDocParagraphStyle>(ADocument);
    FHeadings[I]->FontSize = Sizes[I];
  }
  FTextBoxes = std::make_unique<TDocTextBoxObj>(ADocument, this);
  FTables = std::make_unique<TDocTableObj>(ADocument, this);
  // The page settings have initial values, so this works even while the document's own constructor
  // is running: 21 less 2 and 2 gives 17 cm. Without a document the width stays 0.
  if (ADocument)
    FTables->ParentWidth = static_cast<float>(ADocument->PageWidth() - ADocument->PageMarginLeft() -
                                              ADocument->PageMarginRight());
}

TDocumentSection::~TDocumentSection() {
  ClearContents();
  FTextBoxes.reset();
  FTables.reset();
}

// The meaning of Param depends on Kind: a style index for paragraphs, a list index for tables and
// boxes, 1 or 0 for the font switches. The returned index is the entry's place in Contents.
int32_t TDocumentSection::AddContent(int32_t Kind, int32_t Param, std::string Text) {
  int32_t Index = ContentCount();
  Contents.push_back(TDocContent{Kind, Param, std::move(Text)});
  return Index;
}

// Only the base style and heading 1 are taken over; headings 2 to 6 keep what the constructor gave
// them.
void TDocumentSection::CopyStylesFrom(const TDocumentSection& Source) {
  FStyle->Assign(*Source.Style());
  FHeadings[0]->Assign(*Source.Heading1());
}

// Adds an entry only when the state changes, and the entry applies to what is added after it. A
// new section starts with the switch off, so setting false first adds nothing. Italic, underline
// and strike-through work the same way.
void TDocumentSection::SetFontBold(bool Value) {
  if (Value == FFontBold) return;
  AddContent(docContentBold, Value ? 1 : 0, std::string());
  FFontBold = Value;
}

void TDocumentSection::SetFontItalic(bool Value) {
  if (Value == FFontItalic) return;
  AddContent(docContentItalic, Value ? 1 : 0, std::string());
  FFontItalic = Value;
}

void TDocumentSection::SetFontUnderline(bool Value) {
  if (Value == FFontUnderline) return;
  AddContent(docContentUnderline, Value ? 1 : 0, std::string());
  FFontUnderline = Value;
}

void TDocumentSection::SetFontStrikeThrough(bool Value) {
  if (Value == FFontStrikeThrough) return;
  AddContent(docContentStrikeThrough, Value ? 1 : 0, std::string());
  FFontStrikeThrough = Value;
}

void TDocumentSection::SetFontSize(float Value) {
  if (Value == FFontSize) return;
  // Param is a whole number, so the size is stored in thousandths of a point: 10.5 becomes 10500.
  // The state starts at 0, so the first real size always adds an entry.
  AddContent(docContentFontSize, DocRoundEven(static_cast<double>(Value) * 1000.0), std::string());
  FFontSize = Value;
}

// A new section counts as left-aligned, so asking for left first adds no entry.
void TDocumentSection::SetTextAlignment(TDocAlignmentHorizontal Value) {
  if (Value == FTextAlignment) return;
  switch (Value) {
    case docAlignHorzLeft: AddContentKind(docContentAlignLeft); break;
    case docAlignHorzRight: AddContentKind(docContentAlignRight); break;
    case docAlignHorzCenter: AddContentKind(docContentAlignCenter); break;
    case docAlignHorzJustify: AddContentKind(docContentJustify); break;
    default: break;
  }
  FTextAlignment = Value;
}

// ---------------------------------------------------------------------------- document

std::string DocMakerDomain() { return LEXAVO_DOMAIN; }

std::string DocMakerSignature() { return "Quennel - " + DocMakerDomain(); }

// The order matters: styles read the font table as they are built, so it must exist before the
// sections, and AddStyle copies the page's base style, so the page and its default font must be
// ready before it runs.
TBaseDocument::TBaseDocument() {
  DocumentCreator = DocMakerSignature();
  DocumentCreationDate = DocNow();
  DocumentLastModifiedBy = DocMakerSignature();
  // Copied rather than read again, so both dates are equal in a new document even if the second
  // changes meanwhile.
  DocumentLastModificationDate = DocumentCreationDate;
  DocumentCompany = DocMakerSignature();
  FColors = std::make_unique<TDocumentColorTable>();
  FStyles = std::make_unique<TDocumentStyleTable>(this);
  FFonts = std::make_unique<TDocumentFontTable>();
  FPage = std::make_unique<TDocumentSection>(this);
  FHeader = std::make_unique<TDocumentSection>(this);
  FFooter = std::make_unique<TDocumentSection>(this);
  SetDefaultFont("Times New Roman");
  int32_t I = FStyles->AddStyle();
  // Style 0 is thus present in every new document, under this name instead of "Style0".
  FStyles->GetItem(I)->StyleName = "Standard";
}

TBaseDocument::~TBaseDocument() {
  // Sections first: their cells and boxes refer to the tables below.
  FPage.reset();
  FHeader.reset();
  FFooter.reset();
  FStyles.reset();
  FFonts.reset();
  FColors.reset();
  EmbeddedContent.clear();
}

void TBaseDocument::SetPageWidth(double Value) {
  if (Value == FPageWidth) return;
  FPageWidth = Value;
  UpdateTableWidths();
}

void TBaseDocument::SetPageMarginLeft(double Value) {
  if (Value == FPageMarginLeft) return;
  FPageMarginLeft = Value;
  UpdateTableWidths();
}

void TBaseDocument::SetPageMarginRight(double Value) {
  if (Value == FPageMarginRight) return;
  FPageMarginRight = Value;
  UpdateTableWidths();
}

// Takes the margins clockwise from the top. The side margins are written directly rather than
// through their setters, so the table widths are worked out once, with both new values.
void TBaseDocument::SetPageMargins(double Top, double Right, double Bottom, double Left) {
  PageMarginTop = Top;
  FPageMarginRight = Right;
  PageMarginBottom = Bottom;
  FPageMarginLeft = Left;
  UpdateTableWidths();
}

// Sets the width for tables added later; existing tables keep theirs. Only the three main sections
// are reached, while sections inside cells and boxes keep the value from their construction.
void TBaseDocument::UpdateTableWidths() {
  float W = static_cast<float>(FPageWidth - FPageMarginLeft - FPageMarginRight);
  for (TDocumentSection* S : {FPage.get(), FHeader.get(), FFooter.get()})
    if (S) S->Tables()->ParentWidth = W;
}

std::string TBaseDocument::GetDefaultFont() const { return FFonts->GetFontName(0); }

// Entry 0 of the font table is the default font and is renamed in place, so IDs stay valid.
// SetFontID(0) then refreshes the name held in each style, which also puts base and heading styles
// that had another font back to the default.
void TBaseDocument::SetDefaultFont(const std::string& Name) {
  if (FFonts->Count() == 0) FFonts->AddFont(Name);
  else FFonts->SetFontNameAt(0, Name);
  for (TDocumentSection* S : {FPage.get(), FHeader.get(), FFooter.get()}) {
    if (!S) continue;
    S->Style()->SetFontID(0);
    for (int L = 1; L <= 6; ++L) S->Heading(L)->SetFontID(0);
  }
}

std::string TBaseDocument::HyperlinkTarget(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= EmbeddedContent.size()) return std::string();
  const TDocEmbeddedContentRec& E = EmbeddedContent[static_cast<size_t>(Index)];
  // The kind is checked because an image entry has a Source too, which must not be taken for a
  // link address.
  return E.Kind == 0 ? E.Source : std::string();
}

bool TBaseDocument::HasEmbeddedContent(int32_t Kind) const {
  for (const auto& E : EmbeddedContent)
    if (E.Kind == Kind) return true;
  return false;
}

// Default stands only for an index outside the list; an existing entry returns its RelationID even
// while that is still 0.
int32_t TBaseDocument::GetEmbeddedRelationID(int32_t Index, int32_t Default) const {
  if (Index < 0 || static_cast<size_t>(Index) >= EmbeddedContent.size()) return Default;
  return EmbeddedContent[static_cast<size_t>(Index)].RelationID;
}
