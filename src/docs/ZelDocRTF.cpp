/*
 * Builds the RTF text by joining strings: GetRTF calls one builder for each part and puts the
 * font, colour and style tables first, because the text after them refers to their entries by
 * number. GetSectionBody does the main work for page, header, footer, table cells and text boxes;
 * it calls GetTable and GetTextBox, and these call it back for their own content. Formats come
 * from GetStyleFormat, so a style looks the same in the style sheet and in the body. Text passes
 * through RTFEscapeText on its way in, except raw content and font names, which have rules of
 * their own.
 */
#include "ZelDocRTF.h"

#include <cstdio>

#include "CodePages.h"
#include "ZelTextFiles.h"

namespace {

const char* const CRLF = "\r\n";

// RTF measures lengths in twips, 1440 to the inch, so 2.54 cm becomes 1440.
std::string Twips(double Cm) { return std::to_string(CmToTwips(Cm)); }

// The \fs word counts half points, which lets 10.5 points be written as 21.
int32_t HalfPoints(double Points) { return DocRoundEven(Points * 2.0); }

void AppendUnicodeUnit(std::string& Out, int32_t Unit) {
  // RTF reads the number as a signed 16-bit value.
  if (Unit > 32767) Unit -= 65536;
  char Buf[24];
  if (Unit >= 0) std::snprintf(Buf, sizeof Buf, "\\u%04d?", Unit);
  else std::snprintf(Buf, sizeof Buf, "\\u%d?", Unit);
  Out += Buf;
}

}  // namespace

std::string RTFEscapeText(std::string_view Text) {
  std::string R;
  if (Text.empty()) return R;
  R.reserve(Text.size() + 8);
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t Len = 0;
    uint32_t Cp = UTF8DecodeChar(Text, Pos, Len);
    // Without a length Pos would not move and the loop would never end.
    if (Len == 0) break;
    // A real NUL is one byte long. This must come before the NUL test below, which would otherwise
    // drop the overlong form without a trace.
    if (Cp == 0 && Len > 1) Cp = 0xFFFD;  // overlong form
    Pos += Len;
    if (Cp == 0) continue;
    if (Cp < 128) {
      switch (Cp) {
        case '\\': R += "\\\\"; break;
        case '{': R += "\\{"; break;
        case '}': R += "\\}"; break;
        // The blank ends the control word and is swallowed by the reader; without it a following
        // "a" would be read as \taba.
        case '\t': R += "\\tab "; break;
        case '\r':
          // Pos already stands behind the CR, so a following LF is taken along and the pair gives
          // one line break, not two.
          if (Pos < Text.size() && Text[Pos] == '\n') ++Pos;
          R += "\\line ";
          break;
        case '\n': R += "\\line "; break;
        default: R.push_back(static_cast<char>(Cp));
      }
    } else if (Cp > 0xFFFF) {
      uint32_t V = Cp - 0x10000;
      AppendUnicodeUnit(R, static_cast<int32_t>(0xD800 + (V >> 10)));
      AppendUnicodeUnit(R, static_cast<int32_t>(0xDC00 + (V & 0x3FF)));
    } else {
      AppendUnicodeUnit(R, static_cast<int32_t>(Cp));
    }
  }
  return R;
}

// Escaping ASCII bytes too matters here: the second byte of a double-byte character can equal a
// backslash or a brace, which would be read as RTF syntax.
std::string RTFHexEscapeCP936(std::string_view Text) {
  std::string Bytes = UTF8ToCodePage936(Text);  // what the page cannot hold is left out
  std::string R;
  R.reserve(Bytes.size() * 4);
  char Buf[8];
  for (unsigned char B : Bytes) {
    std::snprintf(Buf, sizeof Buf, "\\'%02x", B);
    R += Buf;
  }
  return R;
}

std::string RTFDateTime(const TDocDateTime& D) {
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "\\yr%04d\\mo%02d\\dy%02d\\hr%02d\\min%02d\\sec%02d", D.Year,
                D.Month, D.Day, D.Hour, D.Minute, D.Second);
  return Buf;
}

// An alignment without an RTF word gives an empty string, so the alignment in force stays.
std::string RTFAlignmentHorizontal(TDocAlignmentHorizontal Alignment) {
  switch (Alignment) {
    case docAlignHorzLeft: return "\\ql";
    case docAlignHorzRight: return "\\qr";
    case docAlignHorzCenter: return "\\qc";
    case docAlignHorzJustify: return "\\qj";
    default: return std::string();
  }
}

std::string RTFCellAlignmentVertical(TDocAlignmentVertical Alignment) {
  switch (Alignment) {
    case docAlignVertTop: return "\\clvertalt";
    case docAlignVertCenter: return "\\clvertalc";
    case docAlignVertBottom: return "\\clvertalb";
    default: return std::string();
  }
}

TDocRTF::TDocRTF() {
  DocumentCreator = "Quennel RTF Creator - " + DocMakerDomain();
  DocumentLastModifiedBy = DocumentCreator;
}

TDocRTF::~TDocRTF() = default;

// The whole text exists before the write begins. Apart from raw content it is plain ASCII by then,
// so the UTF-8 encoding leaves it unchanged.
bool TDocRTF::SaveToFile(const std::string& FileName) {
  return WriteTextFile(GetRTF(), FileName, encUTF8, false, false, NoReplacement);
}

std::string TDocRTF::GetRTF() {
  // This opens the group that the last brace closes; \deff0 makes entry 0 of the font table the
  // default font.
  std::string R = "{\\rtf1\\ansi\\deff0";
  R += GetFontTable();
  R += CRLF;
  R += GetColorTable();
  R += CRLF;
  // Without named styles the heading styles are not listed either; headings still carry their full
  // format in the body.
  if (Styles()->Count() > 0) {
    R += GetStyleSheet();
    R += CRLF;
  }
  R += GetInfo();
  R += CRLF;
  R += GetPageSetup();
  R += CRLF;
  // Header and footer must come before the body text they apply to. Each is a group of its own, so
  // its formatting ends with the closing brace.
  if (Header()->HasContent()) {
    R += "{\\header\\pard\\plain";
    R += GetSectionBody(*Header());
    R += "\\par}";
    R += CRLF;
  }
  if (Footer()->HasContent()) {
    R += "{\\footer\\pard\\plain";
    R += GetSectionBody(*Footer());
    R += "\\par}";
    R += CRLF;
  }
  R += "\\pard\\plain";
  R += GetSectionBody(*Page());
  R += CRLF;
  R += "}";
  return R;
}

std::string TDocRTF::GetFontTable() {
  std::string R = "{\\fonttbl";
  for (int32_t I = 0; I < Fonts()->Count(); ++I) {
    std::string Name = Fonts()->GetFontName(I);
    std::string Escaped = RTFEscapeText(Name);
    R += "{\\f" + std::to_string(I);
    // A name that escaping leaves unchanged is plain ASCII and can stand as it is. Any other is
    // written as code page 936 bytes, with \fcharset134 telling the reader how to decode them.
    if (Escaped == Name) R += "\\fnil " + Name;
    else R += "\\fnil\\fcharset134 " + RTFHexEscapeCP936(Name);
    R += ";}";
  }
  R += "}";
  return R;
}

// Colour entries carry no number; a reader counts them by their semicolons, so the order of
// Colors() must match the IDs used in \cf, \cb and the like.
std::string TDocRTF::GetColorTable() {
  std::string R = "{\\colortbl";
  for (int32_t I = 0; I < Colors()->Count(); ++I) {
    TDocRGBBytes C = Colors()->GetColorRGB(I);
    R += "\\red" + std::to_string(C.Red) + "\\green" + std::to_string(C.Green) + "\\blue" +
         std::to_string(C.Blue) + ";";
  }
  R += "}";
  return R;
}

std::string TDocRTF::GetStyleSheet() {
  std::string R = "{\\stylesheet";
  for (int32_t I = 0; I < Styles()->Count(); ++I) {
    const TDocParagraphStyle& S = *Styles()->GetItem(I);
    // The \s number is the index in Styles(), the same one that GetParagraphStyleRef writes.
    R += "{\\s" + std::to_string(I) + GetStyleFormat(S) + " " + RTFEscapeText(S.StyleName) + ";}";
  }
  // The six heading styles follow the named ones, under the names readers know them by.
  for (int32_t L = 1; L <= 6; ++L)
    R += "{\\s" + std::to_string(HeadingStyleNumber(L)) + HeadingFormat(L) + " heading " +
         std::to_string(L) + ";}";
  R += "}";
  return R;
}

// With three named styles (0 to 2) the headings get 3 to 8. The count must therefore be the same
// when the style sheet and the body are built.
int32_t TDocRTF::HeadingStyleNumber(int32_t Level) { return Styles()->Count() + Level - 1; }

// \outlinelevel counts from 0, so level 1 gives 0. The format is taken from the Page section even
// for a heading in a header, cell or text box.
std::string TDocRTF::HeadingFormat(int32_t Level) {
  return "\\outlinelevel" + std::to_string(Level - 1) + GetStyleFormat(*Page()->Heading(Level));
}

// Attributes that are off and margins of zero are not written, so they keep whatever was in force;
// callers that need a clean start must reset first.
std::string TDocRTF::GetStyleFormat(const TDocParagraphStyle& S) {
  std::string R = "\\f" + std::to_string(S.FontID());
  R += "\\fs" + std::to_string(HalfPoints(S.FontSize));
  R += "\\cf" + std::to_string(S.TextColorID());
  // Colour ID 1 stands for no background here and in the cell and text box code.
  if (S.TextBackgroundColorID() != 1) {
    std::string ID = std::to_string(S.TextBackgroundColorID());
    R += "\\chshdng0\\chcbpat" + ID + "\\cb" + ID;
  }
  R += RTFAlignmentHorizontal(S.TextAlignmentHorz);
  if (S.FontBold) R += "\\b";
  if (S.FontItalic) R += "\\i";
  if (S.FontUnderline) R += "\\ul";
  if (S.FontStrikeThrough) R += "\\strike";
  if (S.MarginTop != 0) R += "\\sb" + Twips(S.MarginTop);
  if (S.MarginBottom != 0) R += "\\sa" + Twips(S.MarginBottom);
  if (S.MarginLeft != 0) R += "\\li" + Twips(S.MarginLeft);
  if (S.MarginRight != 0) R += "\\ri" + Twips(S.MarginRight);
  // A negative indent passes the test too and gives a hanging first line.
  if (S.FirstLineIndent != 0) R += "\\fi" + Twips(S.FirstLineIndent);
  return R;
}

// \s only names the style; the format is repeated because readers take the look from the
// paragraph's own properties.
std::string TDocRTF::GetParagraphStyleRef(int32_t StyleIndex) {
  std::string R = "\\s" + std::to_string(StyleIndex);
  // An index outside the style table refers to no style format.
  if (const TDocParagraphStyle* S = Styles()->Find(StyleIndex)) R += GetStyleFormat(*S);
  return R;
}

std::string TDocRTF::GetInfo() {
  std::string R = "{\\info";
  // An empty property leaves out its whole group.
  auto Item = [&R](const char* Word, const std::string& Text) {
    if (!Text.empty()) R += std::string("{\\") + Word + " " + RTFEscapeText(Text) + "}";
  };
  Item("title", DocumentTitle);
  Item("subject", DocumentSubject);
  Item("keywords", DocumentKeywords);
  Item("doccomm", DocumentDescription);
  Item("company", DocumentCompany);
  Item("author", DocumentCreator);
  R += "{\\creatim" + RTFDateTime(DocumentCreationDate) + "}";
  Item("operator", DocumentLastModifiedBy);
  R += "{\\revtim" + RTFDateTime(DocumentLastModificationDate) + "}";
  // \edmins takes minutes, hence the division of the seconds by 60.
  R += "{\\edmins" + std::to_string(DocumentEditingTime / 60) + "}";
  // A negative version means none is set; version 0 is written.
  if (DocumentVersion >= 0) {
    std::string V = std::to_string(DocumentVersion);
    R += "{\\version" + V + "}{\\vern" + V + "}";
  }
  R += "}";
  return R;
}

std::string TDocRTF::GetPageSetup() {
  std::string R;
  if (PageWidth() > PageHeight) R += "\\landscape";
  R += "\\paperw" + Twips(PageWidth());
  R += "\\paperh" + Twips(PageHeight);
  R += "\\margl" + Twips(PageMarginLeft());
  R += "\\margr" + Twips(PageMarginRight());
  R += "\\margt" + Twips(PageMarginTop);
  R += "\\margb" + Twips(PageMarginBottom);
  // \headery is measured from the top edge of the page, so the header begins at the margin;
  // \footery does the same from the bottom edge.
  if (Header()->HasContent()) R += "\\headery" + Twips(PageMarginTop);
  if (Footer()->HasContent()) R += "\\footery" + Twips(PageMarginBottom);
  return R;
}

std::string TDocRTF::GetSectionBody(const TDocumentSection& Section) {
  std::string R = GetStyleFormat(*Section.Style());
  if (PageColumnCount > 1) R += "\\cols" + std::to_string(PageColumnCount);
  // True while the output may end in a control word, which needs a blank before text. Bold on,
  // "Hi", "you" gives "\b Hiyou": a blank before the second text would be shown as a character.
  bool Delimit = true;
  ForEachContent(Section.Contents, [&](const TDocContent& E) {
    switch (E.Kind) {
      case docContentText:
        if (Delimit) R += " ";
        R += RTFEscapeText(E.Text);
        break;
      // Raw text goes in unescaped, so it must be valid RTF with balanced braces or it damages
      // everything after it.
      case docContentRaw: R += E.Text; break;
      case docContentParagraph:
        R += "{\\pard";
        if (E.Param != -1) R += GetParagraphStyleRef(E.Param);
        R += " " + RTFEscapeText(E.Text) + "\\par}";
        break;
      // Kinds 3 to 8 are heading levels 1 to 6, which ties this case to the numeric values of the
      // content kinds.
      case 3: case 4: case 5: case 6: case 7: case 8: {
        const int32_t L = E.Kind - 2;
        R += "{\\pard\\s" + std::to_string(HeadingStyleNumber(L)) + HeadingFormat(L) + " " +
             RTFEscapeText(E.Text) + "\\par}";
        break;
      }
      case docContentHyperlink: {
        std::string Target = HyperlinkTarget(E.Param);
        // A link without a target is written as plain text.
        if (Target.empty()) {
          if (Delimit) R += " ";
          R += RTFEscapeText(E.Text);
          break;
        }
        // A field whose result is the link text; a double quote would end the address.
        Target = ReplaceAll(Target, "\"", "%22");
        R += "{\\field{\\*\\fldinst HYPERLINK \"" + RTFEscapeText(Target) + "\"}{\\fldrslt " +
             RTFEscapeText(E.Text) + "}}";
        break;
      }
      case docContentLineBreak: R += "\\line"; break;
      case docContentPageBreak:
        R += CRLF;
        // \pard clears the paragraph properties, so the section's format has to be written again
        // for the new page.
        R += "\\par\\pard\\page\\pard" + GetStyleFormat(*Section.Style());
        R += CRLF;
        break;
      case docContentParagraphStart: R += "\\pard"; break;
      case docContentParagraphEnd: R += "\\par"; R += CRLF; break;
      case docContentBold: R += E.Param == 1 ? "\\b" : "\\b0"; break;
      case docContentItalic: R += E.Param == 1 ? "\\i" : "\\i0"; break;
      case docContentUnderline: R += E.Param == 1 ? "\\ul" : "\\ul0"; break;
      case docContentStrikeThrough: R += E.Param == 1 ? "\\strike" : "\\strike0"; break;
      case docContentFontSize:
        // Param holds thousandths of a point: 10500 is 10.5 points and gives \fs21.
        R += "\\fs" + std::to_string(DocRoundEven(static_cast<double>(E.Param) / 1000.0 * 2.0));
        break;
      case docContentAlignLeft: R += "\\ql"; break;
      case docContentAlignRight: R += "\\qr"; break;
      case docContentAlignCenter: R += "\\qc"; break;
      case docContentJustify: R += "\\qj"; break;
      case docContentPageNumber: R += "\\chpgn"; break;
      case docContentPageCount: R += "{\\field{\\*\\fldinst  NUMPAGES }}"; break;
      case docContentTextBox:
        if (const TDocTextBox* B = Section.TextBoxes()->Find(E.Param)) R += GetTextBox(*B);
        break;
      case docContentTable:
        if (const TDocTable* T = Section.Tables()->Find(E.Param)) R += GetTable(*T);
        break;
      default: break;
    }
    Delimit = !(E.Kind == docContentText || E.Kind == docContentHyperlink ||
                E.Kind == docContentPageBreak ||
                E.Kind == docContentTextBox || E.Kind == docContentTable);
  });
  return R;
}

// Gives only width, colour and line type; the caller puts the word for the side, such as \clbrdrt,
// in front. Colour ID 0 writes no colour.
std::string TDocRTF::GetBorderFormat(int32_t ColorID, float Width) {
  std::string R = "\\brdrw" + Twips(Width);
  if (ColorID != 0) R += "\\brdrcf" + std::to_string(ColorID);
  R += "\\brdrs";
  return R;
}

// RTF wants all cell definitions of a row, each closed by \cellx, before the contents, each closed
// by \cell. Hence two loops over the same columns, whose counts must agree.
std::string TDocRTF::GetTable(const TDocTable& Table) {
  std::string R = "\\pard";
  R += CRLF;
  for (int32_t Row = 0; Row < Table.RowCount(); ++Row) {
    R += "{\\trowd";
    const TDocTableRow& TR = *Table.GetRow(Row);
    if (TR.HeightMin > 0) R += "\\trrh" + Twips(TR.HeightMin);
    // A negative \trrh means an exact height, a positive one a minimum.
    if (TR.HeightExact > 0) R += "\\trrh-" + Twips(TR.HeightExact);
    double X = 0;
    for (int32_t C = 0; C < Table.ColumnCount(); ++C) {
      // \cellx takes the right edge of the cell, not its width: columns of 2 and 3 cm end at 1134
      // and 2835 twips. Summing in centimetres keeps rounding errors from adding up.
      X += Table.GetColumn(C)->Width;
      if (TDocTableCell* Cell = Table.FindCell(Row, C)) {
        const TDocParagraphStyle& S = *Cell->Content()->Style();
        R += RTFCellAlignmentVertical(S.TextAlignmentVert);
        if (S.BackgroundColorID() != 1) R += "\\clcbpat" + std::to_string(S.BackgroundColorID());
        const TDocBorders& B = *Cell->Borders();
        if (B.Top) R += "\\clbrdrt" + GetBorderFormat(B.ColorTopID, B.WidthTop);
        if (B.Left) R += "\\clbrdrl" + GetBorderFormat(B.ColorLeftID, B.WidthLeft);
        if (B.Bottom) R += "\\clbrdrb" + GetBorderFormat(B.ColorBottomID, B.WidthBottom);
        if (B.Right) R += "\\clbrdrr" + GetBorderFormat(B.ColorRightID, B.WidthRight);
      }
      // Written even where no cell exists, as is \cell below, so that later columns keep their
      // place.
      R += "\\cellx" + Twips(X);
    }
    for (int32_t C = 0; C < Table.ColumnCount(); ++C) {
      // The braces keep a cell's character formatting from reaching the next cell, since \pard
      // resets paragraph properties only.
      R += "\\pard\\intbl{";
      if (TDocTableCell* Cell = Table.FindCell(Row, C)) R += GetSectionBody(*Cell->Content());
      R += "}\\cell";
    }
    R += "\\row}";
    R += CRLF;
  }
  R += "\\pard";
  R += CRLF;
  return R;
}

// The box is a positioned paragraph frame, not a drawing; its position words must come before its
// content.
std::string TDocRTF::GetTextBox(const TDocTextBox& Box) {
  std::string R = CRLF;
  R += "{\\pard";
  // The position counts from the page edges or, without the page anchor, from the column and the
  // paragraph.
  R += Box.AnchorToPage ? "\\phpg\\pvpg" : "\\phcol\\pvpara";
  R += "\\posx" + Twips(Box.PositionLeft);
  R += "\\posy" + Twips(Box.PositionTop);
  R += "\\absw" + Twips(Box.Width);
  // Without \absh the frame takes the height of its content.
  if (Box.Height > 0) R += "\\absh" + Twips(Box.Height);
  const TDocParagraphStyle& S = *Box.Content()->Style();
  if (S.BackgroundColorID() != 1) R += "\\cbpat" + std::to_string(S.BackgroundColorID());
  R += CRLF;
  R += GetSectionBody(*Box.Content());
  R += "\\par}";
  R += CRLF;
  return R;
}
