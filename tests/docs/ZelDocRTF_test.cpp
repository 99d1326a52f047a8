// RTF writer: document structure, twips, escaping and a read-back of the paragraphs.
#include <gtest/gtest.h>

#include "DocsTestUtil.h"
#include "ZelDocRTF.h"

using namespace docstest;

namespace {

// The text of every "{\pard ...\par}" group of an RTF text, decoded the way a reader
// does: \\ \{ \} as characters, \uN? as UTF-16 units (signed), \tab, \line.
TStrArray ReadParagraphs(const std::string& Rtf) {
  TStrArray R;
  size_t Pos = 0;
  // Each pass ends with Pos on the closing "\par}", so the next search starts behind the group
  // just read. Without any group the result is empty.
  while ((Pos = Rtf.find("{\\pard", Pos)) != std::string::npos) {
    size_t I = Pos + 6;
    // skip control words up to the delimiting blank
    while (I < Rtf.size() && Rtf[I] != ' ') ++I;
    // Only this one blank ends the control word. Blanks after it are text, so a line with leading
    // blanks keeps them.
    ++I;
    std::u16string Units;
    std::string Text;
    auto Flush = [&]() {
      if (!Units.empty()) {
        for (size_t K = 0; K < Units.size(); ++K) {
          uint32_t Cp = Units[K];
          if (Cp >= 0xD800 && Cp < 0xDC00 && K + 1 < Units.size()) {
            // For U+1F600 the units are D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Units[K + 1] - 0xDC00);
            ++K;
          }
          UTF8AppendChar(Text, Cp);
        }
        Units.clear();
      }
    };
    // Escaped pairs are consumed two characters at a time, so a literal "\par}" in the text,
    // written "\\par\}", is never taken for the end of the paragraph.
    while (I < Rtf.size() && Rtf.compare(I, 5, "\\par}") != 0) {
      char C = Rtf[I];
      if (C == '\\') {
        char N = Rtf[I + 1];
        if (N == '\\' || N == '{' || N == '}') {
          Flush();
          Text += N;
          I += 2;
        } else if (N == 'u' && (isdigit(Rtf[I + 2]) || Rtf[I + 2] == '-')) {
          size_t E = I + 2;
          // stoi stops at the first character that is no digit. RTF writes the unit as a signed
          // 16-bit number, so -10179 becomes 55357, which is 0xD83D.
          int V = std::stoi(Rtf.substr(E));
          while (Rtf[E] == '-' || isdigit(Rtf[E])) ++E;
          Units += static_cast<char16_t>(V < 0 ? V + 65536 : V);
          I = E + 1;  // the "?"
        } else if (Rtf.compare(I, 5, "\\tab ") == 0) {
          // The five characters include the blank that ends the word, so a blank following the tab
          // in the text survives.
          Flush();
          Text += '\t';
          I += 5;
        } else if (Rtf.compare(I, 6, "\\line ") == 0) {
          Flush();
          Text += '\n';
          I += 6;
        } else {
          ADD_FAILURE() << "unexpected control word at " << Rtf.substr(I, 12);
          return R;
        }
      } else {
        Flush();
        Text += C;
        ++I;
      }
    }
    Flush();
    R.push_back(Text);
    Pos = I;
  }
  return R;
}

// Skipping the character after a backslash leaves \{ and \} uncounted. A depth below zero fails at
// once, since "}{" would otherwise add up to zero.
bool BracesBalanced(const std::string& Rtf) {
  int Depth = 0;
  for (size_t I = 0; I < Rtf.size(); ++I) {
    if (Rtf[I] == '\\') { ++I; continue; }
    if (Rtf[I] == '{') ++Depth;
    if (Rtf[I] == '}' && --Depth < 0) return false;
  }
  return Depth == 0;
}

TEST(DocRTF, DefaultDocumentWithOneParagraph) {
  TDocRTF R;
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the string open.
  EXPECT_EQ(R.DocumentCreator.rfind("Quennel RTF Creator - ", 0), 0u);
  R.Page()->AddParagraph("abc", -1);
  std::string T = R.GetRTF();
  EXPECT_EQ(T.rfind("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}}\r\n", 0), 0u);
  EXPECT_NE(T.find("\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\r\n"), std::string::npos);
  // \fs counts half points, so \fs24 is 12 pt and \fs48 is 24 pt. Outline levels start at 0, one
  // below the heading's number.
  EXPECT_NE(T.find("{\\stylesheet{\\s0\\f0\\fs24\\cf0\\ql Standard;}"
                   "{\\s1\\outlinelevel0\\f0\\fs48\\cf0\\ql heading 1;}"), std::string::npos);
  EXPECT_NE(T.find("{\\s6\\outlinelevel5\\f0\\fs28\\cf0\\ql heading 6;}}\r\n"), std::string::npos);
  EXPECT_NE(T.find("\r\n\\paperw11905\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\r\n"),
            std::string::npos);
  std::string Tail = "\\pard\\plain\\f0\\fs24\\cf0\\ql{\\pard abc\\par}\r\n}";
  // Stops the test before the unsigned subtraction below could wrap and make substr throw.
  ASSERT_GE(T.size(), Tail.size());
  EXPECT_EQ(T.substr(T.size() - Tail.size()), Tail);
  EXPECT_TRUE(BracesBalanced(T));
}

TEST(DocRTF, InfoGroup) {
  TDocRTF R;
  R.DocumentCreationDate = {2024, 3, 5, 14, 7, 9};
  // 119 seconds tell cutting from rounding: the expected whole minutes are 1, where rounding would
  // give 2.
  R.DocumentEditingTime = 119;
  R.DocumentTitle = "A {b} \\c";
  R.DocumentSubject.clear();
  std::string I = R.GetInfo();
  EXPECT_NE(I.find("{\\title A \\{b\\} \\\\c}"), std::string::npos);
  EXPECT_EQ(I.find("\\subject"), std::string::npos);
  EXPECT_NE(I.find("{\\creatim\\yr2024\\mo03\\dy05\\hr14\\min07\\sec09}"), std::string::npos);
  EXPECT_NE(I.find("{\\edmins1}"), std::string::npos);
  EXPECT_NE(I.find("{\\version1}{\\vern1}"), std::string::npos);
  // A negative version leaves the group out, as the emptied subject does above.
  R.DocumentVersion = -1;
  EXPECT_EQ(R.GetInfo().find("\\version"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(R.GetInfo()));
}

TEST(DocRTF, EscapeText) {
  struct {
    std::string In, Out;
  } Cases[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"a\\b{c}d", "a\\\\b\\{c\\}d"},
      {"\xC3\xA9", "\\u0233?"},
      {"\xE2\x82\xAC", "\\u8364?"},
      {"\xEF\xBF\xBD", "\\u-3?"},                       // U+FFFD above 32767: signed
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},     // U+1F600 as a surrogate pair
      {std::string("a\0b", 3), "ab"},                  // NUL dropped, the rest kept
      {"a\xC0\xAF" "b", "a\\u-3?b"},                   // overlong form
      {"a\xFF" "b", "a\\u0255?b"},                     // stray byte: its own value
      {"a\tb", "a\\tab b"},
      {"a\r\nb\nc", "a\\line b\\line c"},
  };
  for (auto& C : Cases) EXPECT_EQ(RTFEscapeText(C.In), C.Out) << C.In;
}

TEST(DocRTF, FontTableAndStyleSheetEscaping) {
  TDocRTF R;
  R.Fonts()->AddFont("\xE5\xAE\x8B\xE4\xBD\x93");  // SimSun in Chinese
  R.Fonts()->AddFont("Brace{Font}");
  R.Styles()->GetItem(0)->StyleName = "St{y}le\\";
  std::string F = R.GetFontTable();
  EXPECT_NE(F.find("{\\f0\\fnil Times New Roman;}"), std::string::npos);
  // The four hex bytes are the name in the Chinese code page that \fcharset134 announces, two
  // bytes for each character.
  EXPECT_NE(F.find("{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"), std::string::npos);
  // \'42 is "B": this name is written as hex bytes too, so its braces cannot open or close a
  // group.
  EXPECT_NE(F.find("{\\f2\\fnil\\fcharset134 \\'42"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(F));
  std::string S = R.GetStyleSheet();
  EXPECT_NE(S.find(" St\\{y\\}le\\\\;}"), std::string::npos);
  EXPECT_TRUE(BracesBalanced(R.GetRTF()));
}

TEST(DocRTF, StyleFormat) {
  TDocRTF R;
  TDocParagraphStyle S(&R);
  S.FontSize = 11.25f;
  EXPECT_NE(R.GetStyleFormat(S).find("\\fs22\\"), std::string::npos);
  S.FontSize = 10.5f;
  EXPECT_NE(R.GetStyleFormat(S).find("\\fs21\\"), std::string::npos);
  EXPECT_EQ(R.GetStyleFormat(S).find("chcbpat"), std::string::npos);
  // The default colour table holds black as 0 and white as 1, so the new colour gets index 2 in
  // the string expected below.
  S.SetTextBackgroundColorHEX("00FF00");
  S.FontBold = S.FontItalic = S.FontUnderline = S.FontStrikeThrough = true;
  // Lengths are centimetres, 1440 / 2.54 = 566.93 twips each: 1 gives \sb567, and the indent of
  // 0.5 gives 283.46, written as \fi283.
  S.MarginTop = 1;
  S.FirstLineIndent = 0.5f;
  S.TextAlignmentHorz = docAlignHorzJustify;
  EXPECT_EQ(R.GetStyleFormat(S),
            "\\f0\\fs21\\cf0\\chshdng0\\chcbpat2\\cb2\\qj\\b\\i\\ul\\strike\\sb567\\fi283");
}

TEST(DocRTF, PageSetupOrientationHeaderFooter) {
  TDocRTF R;
  R.SetPageWidth(29.7);
  R.PageHeight = 21;
  EXPECT_EQ(R.GetPageSetup().rfind("\\landscape\\paperw16838\\paperh11905", 0), 0u);
  // Equal sides are not landscape; the width has to exceed the height.
  R.PageHeight = 29.7;
  EXPECT_EQ(R.GetPageSetup().find("\\landscape"), std::string::npos);
  R.Header()->AddText("head");
  std::string T = R.GetRTF();
  EXPECT_NE(T.find("\\headery1134"), std::string::npos);
  EXPECT_EQ(T.find("\\footery"), std::string::npos);
  EXPECT_NE(T.find("{\\header\\pard\\plain\\f0\\fs24\\cf0\\ql head\\par}\r\n"), std::string::npos);
}

TEST(DocRTF, SectionBodyDelimitersAndKinds) {
  TDocRTF R;
  TDocumentSection& S = *R.Page();
  S.AddText("a");
  // Text of unchanged format joins the text before it without a new control word, hence "ab" in
  // the result, while the bold "c" needs "\b" and its delimiting blank.
  S.AddText("b");
  S.SetFontBold(true);
  S.AddText("c");
  S.AddParagraph("p", -1);
  S.AddText("d");
  S.SetFontSize(11.25f);
  S.AddContentKind(23);
  S.AddContentKind(24);
  S.AddContentKind(3);  // an empty heading of level 1
  S.AddContentKind(12);
  S.AddContentKind(13);
  EXPECT_EQ(R.GetSectionBody(S),
            "\\f0\\fs24\\cf0\\ql ab\\b c{\\pard p\\par} d\\fs22\\chpgn{\\field{\\*\\fldinst  NUMPAGES }}"
            "{\\pard\\s1\\outlinelevel0\\f0\\fs48\\cf0\\ql \\par}"
            "\\pard\\par\r\n");
  S.ClearContents();
  // A style index of 0 or more puts \s and the style's format into the group; the -1 used above
  // leaves the group bare.
  S.AddParagraph("styled", 0);
  EXPECT_NE(R.GetSectionBody(S).find("{\\pard\\s0\\f0\\fs24\\cf0\\ql styled\\par}"), std::string::npos);
  R.PageColumnCount = 2;
  // S refers to this same page section, so the table shows up in its body. The column setting is
  // repeated in the cell's format.
  R.Page()->Tables()->AddTable({{"x"}});
  std::string B = R.GetSectionBody(S);
  EXPECT_EQ(B.rfind("\\f0\\fs24\\cf0\\ql\\cols2", 0), 0u);
  EXPECT_NE(B.find("\\pard\\intbl{\\f0\\fs24\\cf0\\ql\\cols2 x}\\cell"), std::string::npos);
}

TEST(DocRTF, TableCellEdgesAndBorders) {
  TDocRTF R;
  TDocTable* T = R.Page()->Tables()->AddTable({{"1", "2"}, {"3", "4"}});
  T->GetColumn(0)->Width = 3;
  T->GetColumn(1)->Width = 4.5;
  T->GetRow(0)->HeightMin = 1;
  T->GetCell(0, 0)->Borders()->Top = true;
  T->GetCell(0, 0)->Borders()->ColorTopID = 1;
  std::string G = R.GetTable(*T);
  // \cellx gives a cell's right edge from the start of the row, not its width: 3 cm is 1701, and 3
  // + 4.5 = 7.5 cm is 4252.
  EXPECT_EQ(G.rfind("\\pard\r\n{\\trowd\\trrh567\\clvertalt\\clbrdrt\\brdrw11\\brdrcf1\\brdrs\\cellx1701"
                    "\\clvertalt\\cellx4252\\pard\\intbl{",
                    0),
            0u);
  // RTF defines the cell edges anew for each row, so two rows must name the last edge twice.
  size_t N = 0;
  for (size_t P = 0; (P = G.find("\\cellx4252", P)) != std::string::npos; ++P) ++N;
  EXPECT_EQ(N, 2u);
  EXPECT_TRUE(BracesBalanced(G));
}

TEST(DocRTF, TextBox) {
  TDocRTF R;
  TDocTextBox* B = R.Page()->TextBoxes()->AddTextBox(1, 2, 3, 0, true);
  B->Content()->AddText("boxed");
  std::string G = R.GetTextBox(*B);
  // Left 1, top 2 and width 3 cm become 567, 1134 and 1701 twips; the height of 0 writes no height
  // word.
  EXPECT_EQ(G, "\r\n{\\pard\\phpg\\pvpg\\posx567\\posy1134\\absw1701\r\n\\f0\\fs24\\cf0\\ql boxed\\par}\r\n");
}

// The creator's output as the main window saves it: one paragraph per line.
TEST(DocRTF, CreatorLinesReadBack) {
  TStrArray Lines = {"plain",       "  two  blanks\tand\ttabs  ", "<&> {braces} \\back\\",
                     "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",
                     "\xE6\xBC\xA2\xE5\xAD\x97 \xE3\x81\x8B\xE3\x81\xAA", "caf\xC3\xA9 \xF0\x9F\x98\x80",
                     ""};
  TTempDir Dir;
  TDocRTF R;
  for (const auto& L : Lines) R.Page()->AddParagraph(L, -1);
  ASSERT_TRUE(R.SaveToFile(Dir.Path("out.rtf")));
  std::string T = ReadFile(Dir.Path("out.rtf"));
  // Read as unsigned char, because a signed char above 127 would be negative and pass the
  // comparison.
  for (unsigned char C : T) ASSERT_LT(C, 128u);  // pure 7-bit text
  EXPECT_TRUE(BracesBalanced(T));
  EXPECT_EQ(ReadParagraphs(T), Lines);
}

TEST(DocRTF, SaveReportsFailure) {
  TTempDir Dir;
  // A regular file stands where the path needs a folder, so saving fails whatever rights the user
  // has.
  ASSERT_TRUE(WriteFile(Dir.Path("plain"), "x"));
  TDocRTF R;
  EXPECT_FALSE(R.SaveToFile(Dir.Path("plain/x.rtf")));
}

TEST(DocRTF, LibreOfficeConvertsToSameLines) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  // The last line must not be empty, since empty lines at the end of the converted text are
  // dropped before the comparison.
  TStrArray Lines = {"{braces} \\back\\", "caf\xC3\xA9", "emoji \xF0\x9F\x98\x80"};
  TDocRTF R;
  for (const auto& L : Lines) R.Page()->AddParagraph(L, -1);
  ASSERT_TRUE(R.SaveToFile(Dir.Path("c.rtf")));
  ASSERT_TRUE(SofficeRan(Dir.Path(), "--convert-to txt:Text c.rtf"));
  std::string Txt = ReadFile(Dir.Path("c.txt"));
  // The exported text may begin with the three-byte UTF-8 byte order mark, which would otherwise
  // stick to the first line.
  if (Txt.rfind("\xEF\xBB\xBF", 0) == 0) Txt.erase(0, 3);
  TStrArray Got;
  ExplodeLines(Got, Txt);
  while (!Got.empty() && Got.back().empty()) Got.pop_back();
  EXPECT_EQ(Got, Lines);
}

}  // namespace
