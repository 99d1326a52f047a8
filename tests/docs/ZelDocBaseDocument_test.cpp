// Document model: defaults, switches, tables, styles and the unit conversions.
#include <gtest/gtest.h>

#include "ZelDocBaseDocument.h"

namespace {

TEST(DocBaseDocument, NewDocumentDefaults) {
  TBaseDocument D;
  EXPECT_EQ(D.Fonts()->Count(), 1);
  EXPECT_EQ(D.Fonts()->GetFontName(0), "Times New Roman");
  EXPECT_EQ(D.Colors()->Count(), 2);
  EXPECT_EQ(D.Colors()->GetColorHEX(0), "000000");
  EXPECT_EQ(D.Colors()->GetColorHEX(1), "FFFFFF");
  ASSERT_EQ(D.Styles()->Count(), 1);
  EXPECT_EQ(D.Styles()->GetItem(0)->StyleName, "Standard");
  EXPECT_TRUE(D.EmbeddedContent.empty());
  EXPECT_DOUBLE_EQ(D.PageWidth(), 21.0);
  EXPECT_DOUBLE_EQ(D.PageHeight, 29.7);
  EXPECT_DOUBLE_EQ(D.PageMarginTop, 2.0);
  EXPECT_EQ(D.PageColumnCount, 0);
  EXPECT_EQ(D.DocumentTitle, "Title");
  EXPECT_EQ(D.DocumentSubject, "Subject");
  EXPECT_EQ(D.DocumentDescription, "Description");
  EXPECT_EQ(D.DocumentKeywords, "Keywords");
  EXPECT_EQ(D.DocumentVersion, 1);
  EXPECT_EQ(D.DocumentEditingTime, 0);
  // rfind with position 0 looks only at the start, so this is a prefix test; what follows the
  // prefix is left open.
  EXPECT_EQ(D.DocumentCreator.rfind("Quennel - ", 0), 0u);
  EXPECT_EQ(D.DocumentCompany, D.DocumentCreator);
  // Heading sizes fall by 2 points per level, from 24 for level 1 to 14 for level 6. Page, header
  // and footer start with the same set.
  const float Sizes[6] = {24, 22, 20, 18, 16, 14};
  for (TDocumentSection* S : {D.Page(), D.Header(), D.Footer()}) {
    EXPECT_FALSE(S->HasContent());
    EXPECT_EQ(S->Style()->FontName(), "Times New Roman");
    EXPECT_EQ(S->Style()->FontID(), 0);
    EXPECT_FLOAT_EQ(S->Style()->FontSize, 12);
    for (int L = 1; L <= 6; ++L) {
      EXPECT_EQ(S->Heading(L)->FontName(), "Times New Roman");
      EXPECT_EQ(S->Heading(L)->FontID(), 0);
      EXPECT_FLOAT_EQ(S->Heading(L)->FontSize, Sizes[L - 1]);
    }
  }
  for (int K = 0; K < 2; ++K) EXPECT_FALSE(D.HasEmbeddedContent(K));
  // With nothing embedded the given number comes back unchanged, also for a negative first
  // argument.
  EXPECT_EQ(D.GetEmbeddedRelationID(0, 42), 42);
  EXPECT_EQ(D.GetEmbeddedRelationID(-1, 7), 7);
}

TEST(DocBaseDocument, DefaultFontRenamesFontZeroOnly) {
  TBaseDocument D;
  D.SetDefaultFont("Calibri");
  // The entry 0 is renamed in place. Adding a second font instead would leave the styles that
  // refer to ID 0 on the old one.
  EXPECT_EQ(D.Fonts()->Count(), 1);
  EXPECT_EQ(D.GetDefaultFont(), "Calibri");
  int N = 0;
  for (TDocumentSection* S : {D.Page(), D.Header(), D.Footer()}) {
    N += S->Style()->FontName() == "Calibri";
    for (int L = 1; L <= 6; ++L) N += S->Heading(L)->FontName() == "Calibri";
  }
  // Three sections, each with one paragraph style and six headings, make 3 * 7 = 21 names.
  EXPECT_EQ(N, 21);
  // The style list is not touched by the renaming: "Standard" goes on reporting the old name.
  EXPECT_EQ(D.Styles()->GetItem(0)->FontName(), "Times New Roman");
}

TEST(DocBaseDocument, SwitchesAppendOnlyOnChange) {
  TBaseDocument D;
  TDocumentSection& S = *D.Page();
  S.SetFontBold(true);
  // Repeating the current value must add nothing, or the contents would fill with switches that
  // change nothing.
  S.SetFontBold(true);
  ASSERT_EQ(S.ContentCount(), 1);
  // The contents are one ordered list in which Kind tells what an entry is. Bold is 14, and Param
  // carries the new state, 1 for on and 0 for off.
  EXPECT_EQ(S.Contents[0].Kind, 14);
  EXPECT_EQ(S.Contents[0].Param, 1);
  S.SetFontBold(false);
  ASSERT_EQ(S.ContentCount(), 2);
  EXPECT_EQ(S.Contents[1].Param, 0);
  S.SetFontSize(0);  // the stored value
  EXPECT_EQ(S.ContentCount(), 2);
  S.SetFontSize(10.5f);
  EXPECT_EQ(S.Contents.back().Kind, 18);
  // Param is an integer, so the size is kept in thousandths of a point: 10.5 * 1000 = 10500.
  EXPECT_EQ(S.Contents.back().Param, 10500);
  S.SetTextAlignment(docAlignHorzCenter);
  // Each alignment has its own Kind, here 21 for centred and 22 for justified, instead of one Kind
  // with a parameter.
  EXPECT_EQ(S.Contents.back().Kind, 21);
  S.SetTextAlignment(docAlignHorzJustify);
  EXPECT_EQ(S.Contents.back().Kind, 22);
  S.SetFontItalic(true);
  S.SetFontUnderline(true);
  S.SetFontStrikeThrough(true);
  EXPECT_EQ(S.Contents[S.ContentCount() - 3].Kind, 15);
  EXPECT_EQ(S.Contents[S.ContentCount() - 2].Kind, 16);
  EXPECT_EQ(S.Contents[S.ContentCount() - 1].Kind, 17);
  S.ClearContents();
  EXPECT_FALSE(S.HasContent());
  // Clearing removes the entries but not the current switch state. Italic is still on, so another
  // SetFontItalic(true) would count as no change.
  EXPECT_TRUE(S.FontBold() == false && S.FontItalic());
}

TEST(DocBaseDocument, Adders) {
  TBaseDocument D;
  TDocumentSection& S = *D.Page();
  // The adders that return a number return the index of the new entry. The raw entry is 0, the
  // paragraph 1 and the text 2, so the next one below is 3.
  EXPECT_EQ(S.AddContent(1, 0, "raw"), 0);
  S.AddParagraph("line", -1);
  S.AddText("t");
  EXPECT_EQ(S.AddContentKind(9), 3);
  ASSERT_EQ(S.ContentCount(), 4);
  EXPECT_EQ(S.Contents[1].Kind, 2);
  EXPECT_EQ(S.Contents[1].Param, -1);
  EXPECT_EQ(S.Contents[1].Text, "line");
  EXPECT_EQ(S.Contents[2].Kind, 0);
  EXPECT_EQ(S.Contents[2].Param, 0);
  EXPECT_EQ(S.Contents[2].Text, "t");
}

TEST(DocBaseDocument, TwipsAndNumberTexts) {
  struct {
    double Cm;
    // One centimetre is 1440 / 2.54, about 566.93 twips, so 2.5 cm gives 1417. For 21 cm the exact
    // quotient is 11905.51, yet 11905 is expected here, so a formula that rounds the exact value
    // to the nearest would change this result.
    int32_t Twips;
  } Cases[] = {{0.7, 397}, {2.5, 1417}, {2, 1134}, {21, 11905}, {29.7, 16838}, {1, 567},
               {0, 0},     {-2, -1134}};
  for (auto& C : Cases) EXPECT_EQ(CmToTwips(C.Cm), C.Twips) << C.Cm;
  EXPECT_EQ(CmToTwipsStr(21), "11905");
  // Exact halves round to the even neighbour.
  EXPECT_EQ(DocRoundEven(22.5), 22);
  EXPECT_EQ(DocRoundEven(21.0), 21);
  EXPECT_EQ(DocRoundEven(23.5), 24);
  EXPECT_EQ(DocRoundEven(-0.5), 0);
  EXPECT_EQ(FloatToStrUnit("cm", '.', 0.7), "0.7cm");
  EXPECT_EQ(FloatToStrUnit("cm", '.', 2), "2cm");
  EXPECT_EQ(FloatToStrUnit("pt", '.', 12), "12pt");
  EXPECT_EQ(FloatToStrUnit("pt", ',', 10.5), "10,5pt");
  EXPECT_EQ(FloatToStrUnit("cm", '.', 19.6), "19.6cm");
  // The float 10.1 is not exactly 10.1 once widened to double. The text shows 15 significant
  // digits, so the difference becomes visible; a caller that wants "10.1pt" must pass a double.
  EXPECT_EQ(FloatToStrUnit("pt", '.', static_cast<double>(10.1f)), "10.1000003814697pt");
  EXPECT_EQ(FloatToStrUnit("", '.', 1.5e20), "1.5E20");
}

TEST(DocBaseDocument, PageWidthUpdatesTableWidths) {
  TBaseDocument D;
  for (TDocumentSection* S : {D.Page(), D.Header(), D.Footer()})
    EXPECT_FLOAT_EQ(S->Tables()->ParentWidth, 17);
  D.SetPageMargins(0.7, 0.7, 0.7, 0.7);
  for (TDocumentSection* S : {D.Page(), D.Header(), D.Footer()})
    EXPECT_FLOAT_EQ(S->Tables()->ParentWidth, 19.6f);
  D.PageHeight = 10;
  // Height and top margin are plain fields and play no part in the table width.
  D.PageMarginTop = 5;
  EXPECT_FLOAT_EQ(D.Page()->Tables()->ParentWidth, 19.6f);
  D.SetPageWidth(21.0);  // unchanged value
  D.SetPageMarginLeft(1.7);
  // Only the left margin changed: 21 - 1.7 - 0.7 = 18.6.
  EXPECT_FLOAT_EQ(D.Page()->Tables()->ParentWidth, 18.6f);
  TDocTable* T = D.Page()->Tables()->AddTable({{"a"}});
  // A new table takes the width its section has at that moment. The tolerance allows for the float
  // in ParentWidth.
  EXPECT_NEAR(T->Width, 18.6, 1e-5);
}

TEST(DocBaseDocument, TableFromUnevenGrid) {
  TBaseDocument D;
  // The widest row decides the number of columns, here four, and shorter rows leave their last
  // cells empty.
  TStrArray2D Grid = {{"a", "b"}, {"1", "", "3", "4"}, {"x"}};
  TDocTable* T = D.Page()->Tables()->AddTable(Grid);
  ASSERT_EQ(T->RowCount(), 3);
  ASSERT_EQ(T->ColumnCount(), 4);
  EXPECT_EQ(T->Index(), 0);
  // The columns share the width evenly: 17 / 4 = 4.25.
  for (int C = 0; C < 4; ++C) EXPECT_NEAR(T->GetColumn(C)->Width, 4.25, 1e-9);
  EXPECT_FALSE(T->GetCell(1, 1)->Content()->HasContent());  // empty grid text
  EXPECT_FALSE(T->GetCell(0, 3)->Content()->HasContent());  // beyond the row's end
  // Cells are addressed by row, then column, both from 0, so (1, 2) is the "3" of the second row.
  TDocumentSection* C = T->GetCell(1, 2)->Content();
  ASSERT_EQ(C->ContentCount(), 1);
  EXPECT_EQ(C->Contents[0].Kind, 0);
  EXPECT_EQ(C->Contents[0].Text, "3");
  const TDocContent& Last = D.Page()->Contents.back();
  // The table itself lives in Tables(). The contents hold only an entry of Kind 28 whose Param is
  // the table's index, which marks its place in the text.
  EXPECT_EQ(Last.Kind, 28);
  EXPECT_EQ(Last.Param, 0);
  EXPECT_TRUE(Last.Text.empty());

  // An empty grid still makes a table and uses up an index, so the placeholder for it has Param 1.
  TDocTable* T2 = D.Page()->Tables()->AddTable({});
  EXPECT_EQ(T2->Index(), 1);
  EXPECT_EQ(T2->RowCount(), 0);
  EXPECT_EQ(D.Page()->Contents.back().Param, 1);

  T->GetColumn(0)->Width = 1;
  T->GetColumn(1)->Width = 2;
  // Narrowing the column list keeps the widths of the columns that stay; they are not shared out
  // again.
  T->SetColumnCount(2);
  EXPECT_EQ(T->ColumnCount(), 2);
  EXPECT_DOUBLE_EQ(T->GetColumn(1)->Width, 2);
  EXPECT_EQ(T->RowCount(), 3);
  EXPECT_NE(T->FindCell(0, 3), nullptr);  // cells are not touched
  EXPECT_EQ(T->FindCell(0, 4), nullptr);
}

TEST(DocBaseDocument, CellStylesAndBorders) {
  TBaseDocument D;
  TDocParagraphStyle* P = D.Page()->Style();
  P->SetFontName("Arial");
  P->FontSize = 9;
  P->TextAlignmentHorz = docAlignHorzRight;
  P->SetTextColorHEX("112233");
  D.Page()->Heading2()->FontSize = 30;
  TDocTable* T = D.Page()->Tables()->AddTable({{"v"}});
  TDocTableCell* Cell = T->GetCell(0, 0);
  // A new cell copies the section's paragraph style, font, size, alignment and colour included.
  // Set the section's style before adding a table, as the copy is made then.
  const TDocParagraphStyle* S = Cell->Content()->Style();
  EXPECT_EQ(S->FontName(), "Arial");
  EXPECT_EQ(S->FontID(), P->FontID());
  EXPECT_FLOAT_EQ(S->FontSize, 9);
  EXPECT_EQ(S->TextAlignmentHorz, docAlignHorzRight);
  EXPECT_EQ(S->TextColorID(), P->TextColorID());
  EXPECT_FLOAT_EQ(Cell->Content()->Heading1()->FontSize, 24);
  EXPECT_FLOAT_EQ(Cell->Content()->Heading2()->FontSize, 22);  // fresh, not copied
  EXPECT_EQ(Cell->Content()->ContentCount(), 1);
  const TDocBorders* B = Cell->Borders();
  // No side is drawn by default, although widths and a colour are already filled in.
  EXPECT_FALSE(B->Top || B->Left || B->Bottom || B->Right);
  EXPECT_FLOAT_EQ(B->WidthTop, 0.02f);
  EXPECT_FLOAT_EQ(B->WidthRight, 0.02f);
  EXPECT_EQ(B->ColorBottomID, 0);
}

TEST(DocBaseDocument, ColourTable) {
  TBaseDocument D;
  TDocumentColorTable& C = *D.Colors();
  EXPECT_EQ(C.AddColor(0x000000), 0);
  // Black and white are in the table from the start, so adding them finds 0 and 1. Equal colours
  // share one entry, which keeps the IDs usable as references.
  EXPECT_EQ(C.AddColor(0xFFFFFF), 1);
  EXPECT_EQ(C.AddColor(0x123456), 2);
  EXPECT_EQ(C.AddColor(0x123456), 2);
  EXPECT_EQ(C.Count(), 3);
  EXPECT_EQ(C.GetColorHEX(1), "FFFFFF");
  // An ID beyond the table reads as black, not as an error.
  EXPECT_EQ(C.GetColorHEX(99), "000000");
  // The "#" and small letters are accepted on input; the text read back has neither.
  EXPECT_EQ(C.AddColorHEX("#ff8000"), 3);
  EXPECT_EQ(C.GetColorHEX(3), "FF8000");
  TDocRGBBytes RGB = C.GetColorRGB(3);
  EXPECT_EQ(RGB.Red, 0xFF);
  EXPECT_EQ(RGB.Green, 0x80);
  EXPECT_EQ(RGB.Blue, 0x00);
  TDocParagraphStyle S(&D);
  S.SetTextColorHEX("FF8000");
  EXPECT_EQ(S.TextColorID(), 3);
  S.SetTextColorHEX("not a colour");
  // Unreadable text resets the colour to 0, black, and does not keep the former 3.
  EXPECT_EQ(S.TextColorID(), 0);
  S.SetBackgroundColorID(-4);
  // A negative background ID falls back to 1, white, so text stays readable on it.
  EXPECT_EQ(S.BackgroundColorID(), 1);
}

TEST(DocBaseDocument, FontTableAndStyles) {
  TBaseDocument D;
  // Font names are compared without regard to case, also for letters outside ASCII such as "Ä", so
  // one font does not get two entries.
  EXPECT_EQ(D.Fonts()->AddFont("times new roman"), 0);
  EXPECT_EQ(D.Fonts()->Count(), 1);
  EXPECT_EQ(D.Fonts()->AddFont("Calibri"), 1);
  EXPECT_EQ(D.Fonts()->IndexOfFont("CALIBRI"), 1);
  EXPECT_EQ(D.Fonts()->AddFont("Ärial"), 2);
  EXPECT_EQ(D.Fonts()->IndexOfFont("äRIAL"), 2);
  TDocParagraphStyle S(&D);
  // Only 0 to 2 exist here. An ID past the end is stored and gives an empty name, while a negative
  // one is ignored and leaves 3 in place.
  S.SetFontID(3);
  EXPECT_EQ(S.FontID(), 3);
  EXPECT_EQ(S.FontName(), "");
  S.SetFontID(-1);
  EXPECT_EQ(S.FontID(), 3);

  TDocParagraphStyle Src(&D), Dst(&D);
  Src.MarginLeft = 1;
  Src.LineSpacing = 1.5f;
  Src.FontUnderlineType = docUnderlineTypeDash;
  Src.FontBold = true;
  Src.SetFontName("Calibri");
  Src.StyleName = "Src";
  // Assign copies only part of a style. Bold and the font arrive, but margin, line spacing,
  // underline type and style name keep the target's own defaults.
  Dst.Assign(Src);
  EXPECT_FLOAT_EQ(Dst.MarginLeft, 0);
  EXPECT_FLOAT_EQ(Dst.LineSpacing, 1);
  EXPECT_EQ(Dst.FontUnderlineType, docUnderlineTypeSingle);
  EXPECT_TRUE(Dst.FontBold);
  EXPECT_EQ(Dst.FontName(), "Calibri");
  EXPECT_EQ(Dst.StyleName, "Style");

  D.Page()->Style()->SetFontName("Calibri");
  EXPECT_EQ(D.Styles()->AddStyle(), 1);
  EXPECT_EQ(D.Styles()->GetItem(1)->StyleName, "Style1");
  // The new style takes its font from the page's current style, and its name from its index.
  EXPECT_EQ(D.Styles()->GetItem(1)->FontName(), "Calibri");
  EXPECT_EQ(D.Styles()->Find(2), nullptr);
}

TEST(DocBaseDocument, TextBoxes) {
  TBaseDocument D;
  TDocTextBox* B = D.Page()->TextBoxes()->AddTextBox(1, 2, 3, 0, true);
  EXPECT_EQ(D.Page()->TextBoxes()->Count(), 1);
  EXPECT_EQ(D.Page()->Contents.back().Kind, 27);
  // As with tables, the contents hold a placeholder, Kind 27, with the index of the box; the text
  // of the box is kept apart in the box.
  EXPECT_EQ(D.Page()->Contents.back().Param, 0);
  B->Content()->AddText("in box");
  EXPECT_EQ(D.Page()->TextBoxes()->GetItem(0)->Content()->ContentCount(), 1);
}

TEST(DocBaseDocument, MarkupEscapeAndRepair) {
  EXPECT_EQ(DocEscapeMarkup(""), "");
  EXPECT_EQ(DocEscapeMarkup("a&b<c>d'e\"f"), "a&amp;b&lt;c&gt;d&#39;e&quot;f");
  // The length 10 is needed because the text contains a zero byte. The bytes 00, 01 and 1F are
  // dropped, while TAB, CR, LF and 7F stay.
  EXPECT_EQ(DocEscapeMarkup(std::string("a\0b\x01\x1f\tc\r\n\x7f", 10)), "ab\tc\r\n\x7f");
  EXPECT_EQ(DocEscapeMarkup("&amp;"), "&amp;amp;");
  EXPECT_EQ(DocRepairUTF8("x\xC3\xA9y"), "x\xC3\xA9y");
  // Each invalid byte becomes one blank, so the length in bytes stays the same: two here, three
  // for the surrogate below.
  EXPECT_EQ(DocRepairUTF8("x\xC0\xAFy"), "x  y");  // overlong
  EXPECT_EQ(DocRepairUTF8("\xE2\x82"), "  ");      // cut short
  EXPECT_EQ(DocRepairUTF8("\xED\xA0\x80"), "   ");  // encoded surrogate
  EXPECT_EQ(DocRepairUTF8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  // Only CR LF together separates lines; a lone LF stays inside its line. A separator at the end
  // yields a last empty line.
  TStrArray L = DocSplitCRLF("a\r\nb\nc\r\n");
  ASSERT_EQ(L.size(), 3u);
  EXPECT_EQ(L[1], "b\nc");
  EXPECT_EQ(L[2], "");
}

}  // namespace
