// Outside readers judge our files: LibreOffice converts every spreadsheet in one run and
// every rich document in another, pandas and odfpy read the ODS export cell by cell.
#include <gtest/gtest.h>

#include "DocsTestUtil.h"
#include "Judges.h"
#include "Soffice.h"
#include "ZelDocDOCX.h"
#include "ZelDocHTML.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocODT.h"
#include "ZelDocRTF.h"
#include "ZelDocXLSXMinimal.h"

using namespace docstest;

namespace {

// Cells that readers have lost before: blanks, tabs and line breaks, markup characters,
// several scripts, an apostrophe, a number that is text and a long number.
const TStrArray2D HostileTable = {
    {"item", "count", "share"},
    {"a  b", "12", "12,34%"},
    {" lead", "7", "7.5%"},
    {"x\ty", "-3", "0%"},
    {"one\ntwo", "0", "1%"},
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "5", "50%"},
    {"<b>&amp;</b> don't \"q\"", "1", "1%"},
    {"007", "2147483647", "100%"},
};

template <class TSheet>
void FillSheet(TSheet& X) {
  X.SetData(HostileTable);
  X.DynamicCellFormat = true;
  X.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
}

// Runs LibreOffice once over several files of one folder, converting each to Target
// (a format, with filter options when needed) into the folder "out".
::testing::AssertionResult ConvertAll(const std::string& Folder, const std::vector<std::string>& Files,
                                      const std::string& Target, const std::string& InFilter = "") {
  std::string Options;
  if (!InFilter.empty()) Options += "--infilter=" + ShellQuote(InFilter) + " ";
  Options += "--convert-to " + ShellQuote(Target) + " --outdir out";
  for (const auto& F : Files) Options += " " + ShellQuote(F);
  return SofficeRan(Folder, Options);
}

// A Python script's standard output, the script given as text.
std::string RunPython(const TTempDir& Dir, const std::string& Script, const std::string& Args) {
  WriteFile(Dir.Path("s.py"), Script);
  std::string Out;
  if (RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("s.py")) + " " + Args, &Out) != 0) return "";
  return Out;
}

// The table as CSV the way LibreOffice writes it (comma, double quotes where needed, LF).
std::string ExpectedCSV(const TStrArray2D& Rows) {
  std::string R;
  for (const auto& Row : Rows) {
    for (size_t C = 0; C < Row.size(); ++C) {
      if (C) R += ',';
      const std::string& V = Row[C];
      if (V.find_first_of(",\"\n") != std::string::npos) {
        R += '"';
        for (char Ch : V) R += Ch == '"' ? std::string("\"\"") : std::string(1, Ch);
        R += '"';
      } else {
        R += V;
      }
    }
    R += '\n';
  }
  return R;
}

// What a spreadsheet shows of HostileTable: the shares as percentages with two decimals.
const TStrArray2D ShownTable = {
    {"item", "count", "share"},
    {"a  b", "12", "12.34%"},
    {" lead", "7", "7.50%"},
    {"x\ty", "-3", "0.00%"},
    {"one\ntwo", "0", "1.00%"},
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "5", "50.00%"},
    {"<b>&amp;</b> don't \"q\"", "1", "1.00%"},
    {"007", "2147483647", "100.00%"},
};

}  // namespace

TEST(OutsideReaders, SpreadsheetsCellByCellInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TTempDir D;
  TDocXLSXMinimal X;
  FillSheet(X);
  ASSERT_TRUE(X.SaveToFile(D.Path("t.xlsx"))) << X.ErrorText;
  TDocODSMinimal O;
  FillSheet(O);
  O.SheetName = "Counts: 'all'";
  ASSERT_TRUE(O.SaveToFile(D.Path("u.ods"))) << O.ErrorText;
  ASSERT_TRUE(ConvertAll(D.Path(), {"t.xlsx", "u.ods"},
                         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"));
  EXPECT_EQ(ReadFile(D.Path("out/t.csv")), ExpectedCSV(ShownTable));
  EXPECT_EQ(ReadFile(D.Path("out/u.csv")), ExpectedCSV(ShownTable));
}

TEST(OutsideReaders, ODSCellByCellInPandasAndOdfpy) {
  REQUIRE_JUDGE("python3:pandas");
  REQUIRE_JUDGE("python3:odf");
  TTempDir D;
  TDocODSMinimal O;
  FillSheet(O);
  ASSERT_TRUE(O.SaveToFile(D.Path("t.ods"))) << O.ErrorText;
  // pandas: every cell as a string; it takes float and percentage cells by their value.
  const std::string Pd = RunPython(
      D,
      "import sys, pandas\n"
      "df = pandas.read_excel(sys.argv[1], engine='odf', header=None, dtype=str)\n"
      "for i, row in enumerate(df.itertuples(index=False)):\n"
      "  row = list(row)\n"
      "  if i: row[2] = '%.15g' % float(row[2])\n"
      "  sys.stdout.buffer.write(('|'.join(row) + '\\x1e').encode('utf-8'))\n",
      ShellQuote(D.Path("t.ods")));
  std::string Want;
  for (size_t R = 0; R < HostileTable.size(); ++R) {
    const auto& Row = HostileTable[R];
    std::string Share = Row[2];
    if (R > 0) TDocBaseSpreadsheetMinimal::TextToSheetNumber(Row[2], Share);
    // pandas' reader takes the text of a paragraph but leaves out its tab and line-break
    // elements (odfpy below sees them).
    std::string Item;
    for (char C : Row[0])
      if (C != '\t' && C != '\n') Item += C;
    Want += Item + "|" + Row[1] + "|" + Share + "\x1e";
  }
  EXPECT_EQ(Pd, Want);
  // odfpy: the text of every cell's paragraphs.
  const std::string Odf = RunPython(
      D,
      "import sys\n"
      "from odf.opendocument import load\n"
      "from odf.table import Table, TableRow, TableCell\n"
      "from odf import teletype, text\n"
      "doc = load(sys.argv[1])\n"
      "for r in doc.spreadsheet.getElementsByType(TableRow):\n"
      "  cells = []\n"
      "  for c in r.getElementsByType(TableCell):\n"
      "    cells.append('\\n'.join(teletype.extractText(p) for p in c.getElementsByType(text.P)))\n"
      "  sys.stdout.buffer.write(('|'.join(cells) + '\\x1e').encode('utf-8'))\n",
      ShellQuote(D.Path("t.ods")));
  std::string WantOdf;
  for (const auto& Row : HostileTable) {
    for (size_t C = 0; C < Row.size(); ++C) WantOdf += (C ? "|" : "") + Row[C];
    WantOdf += '\x1e';
  }
  EXPECT_EQ(Odf, WantOdf);
}

namespace {

// A document with every structure the writers know: headings of all six levels, a
// paragraph of plain, bold and italic runs with a link, a plain paragraph and a table.
template <class TDoc>
void FillRichDocument(TDoc& Doc) {
  TDocumentSection& P = *Doc.Page();
  // LibreOffice's HTML import gives the first paragraph of a page the page style and then
  // exports it as a plain paragraph whatever its style: the document opens with text.
  P.AddParagraph("Introduction", -1);
  for (int L = 1; L <= 6; ++L) P.AddContent(2 + L, 0, "Heading level " + std::to_string(L));
  P.AddContentKind(docContentParagraphStart);
  P.AddText("Plain ");
  P.SetFontBold(true);
  P.AddText("bold");
  P.SetFontBold(false);
  P.AddText(" and ");
  P.SetFontItalic(true);
  P.AddText("italic");
  P.SetFontItalic(false);
  P.AddText(" then ");
  TDocEmbeddedContentRec Link;
  Link.Kind = 0;
  Link.Source = "https://example.org/a?b=1&c=2";
  Doc.EmbeddedContent.push_back(Link);
  P.AddContent(docContentHyperlink, 0, "the link text");
  P.AddText(" end.");
  P.AddContentKind(docContentParagraphEnd);
  P.AddParagraph("A paragraph that can't be lost & stays <whole>.", -1);
  P.Tables()->AddTable({{"Cell A1", "Cell B1"}, {"Cell A2", "Cell B2"}});
}

template <class TDoc>
bool SaveRichDocument(const std::string& FileName) {
  TDoc Doc;
  FillRichDocument(Doc);
  return Doc.SaveToFile(FileName);
}

// What LibreOffice's HTML export shows of a document: heading levels with their text, the
// bold and italic runs (tags, or spans of a class whose style rule makes them so), the links
// with their text, the table cells and the paragraph text.
const char* const StructureScript =
    "import sys, re, html.parser\n"
    "src=open(sys.argv[1], encoding=sys.argv[2]).read()\n"
    "rules={m.group(1): m.group(2) for m in re.finditer(r'\\.([\\w-]+)\\s*\\{([^}]*)\\}', src)}\n"
    "class P(html.parser.HTMLParser):\n"
    "  def __init__(s):\n"
    "    super().__init__(); s.out=[]; s.stack=[]; s.href=None; s.buf=''\n"
    "  def handle_starttag(s, t, a):\n"
    "    a=dict(a)\n"
    "    if t=='span':\n"
    "      r=rules.get(a.get('class') or '', '') + (a.get('style') or '')\n"
    "      t='b' if 'bold' in r else 'i' if 'italic' in r else None\n"
    "    if t in ('h1','h2','h3','h4','h5','h6','b','strong','i','em','td','p','a'):\n"
    "      s.stack.append((t, len(s.buf)))\n"
    "    elif t is None: s.stack.append(('span', len(s.buf)))\n"
    "    if t=='a': s.href=a.get('href')\n"
    "  def handle_endtag(s, t):\n"
    "    for k in range(len(s.stack)-1, -1, -1):\n"
    "      if s.stack[k][0]==t or (t=='span' and s.stack[k][0] in ('b','i','span')):\n"
    "        txt=' '.join(s.buf[s.stack[k][1]:].split())\n"
    "        tag={'strong':'b','em':'i'}.get(s.stack[k][0], s.stack[k][0])\n"
    "        del s.stack[k:]\n"
    "        if tag=='a' and txt: s.out.append('a %s %s' % (s.href, txt))\n"
    "        elif txt and tag not in ('a','span'): s.out.append('%s %s' % (tag, txt))\n"
    "        break\n"
    "  def handle_data(s, d): s.buf+=d\n"
    "p=P(); p.feed(src)\n"
    "print('\\n'.join(p.out))\n";

}  // namespace

TEST(OutsideReaders, RichDocumentsAndCyrillicPageInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3");
  TTempDir D;
  ASSERT_TRUE(SaveRichDocument<TDocDOCX>(D.Path("rich_docx.docx")));
  ASSERT_TRUE(SaveRichDocument<TDocODT>(D.Path("rich_odt.odt")));
  ASSERT_TRUE(SaveRichDocument<TDocRTF>(D.Path("rich_rtf.rtf")));
  ASSERT_TRUE(SaveRichDocument<TDocHTML>(D.Path("rich_html.html")));
  {
    // The counter's table as the window exports it, in Windows-1251.
    TDocHTML Doc;
    Doc.Encoding = 1251;
    Doc.Page()->Tables()->AddTable({{"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "3"},
                                    {"\xD0\xBC\xD0\xB8\xD1\x80 don't", "1"}});
    ASSERT_TRUE(Doc.SaveToFile(D.Path("cyr.html")));
  }
  ASSERT_TRUE(ConvertAll(D.Path(),
                         {"rich_docx.docx", "rich_odt.odt", "rich_rtf.rtf", "rich_html.html", "cyr.html"},
                         "html:XHTML Writer File:UTF8"));
  WriteFile(D.Path("structure.py"), StructureScript);
  auto StructureOf = [&](const std::string& Path) {
    std::string Out;
    RunCommand(PythonJudge() + " " + ShellQuote(D.Path("structure.py")) + " " + ShellQuote(Path) + " utf-8", &Out);
    return Out;
  };
  auto Structure = [&](const std::string& Name) { return StructureOf(D.Path("out/" + Name + ".html")); };
  // Our page itself, as Python's parser reads it.
  const std::string Own = StructureOf(D.Path("rich_html.html"));
  EXPECT_NE(Own.find("h1 Heading level 1\n"), std::string::npos) << Own;
  EXPECT_NE(Own.find("a https://example.org/a?b=1&c=2 the link text\n"), std::string::npos) << Own;
  for (const char* Name : {"rich_docx", "rich_odt", "rich_rtf", "rich_html"}) {
    const std::string S = Structure(Name);
    for (int L = 1; L <= 6; ++L) {
      // LibreOffice 7.4 imports an HTML <h1> (ours or any) as a "Heading 1" paragraph
      // without outline level, which its export then writes as a plain paragraph; the
      // levels 2 to 6 keep theirs. Level 1 of the HTML page is checked for its text here.
      const std::string Tag = L == 1 && std::string(Name) == "rich_html" ? "p" : "h" + std::to_string(L);
      EXPECT_NE(S.find(Tag + " Heading level " + std::to_string(L) + "\n"), std::string::npos)
          << Name << " level " << L << "\n" << S;
    }
    EXPECT_NE(S.find("b bold\n"), std::string::npos) << Name << "\n" << S;
    EXPECT_NE(S.find("i italic\n"), std::string::npos) << Name << "\n" << S;
    EXPECT_NE(S.find("a https://example.org/a?b=1&c=2 the link text\n"), std::string::npos) << Name << "\n" << S;
    EXPECT_NE(S.find("Plain bold and italic then the link text end.\n"), std::string::npos) << Name << "\n" << S;
    EXPECT_NE(S.find("A paragraph that can't be lost & stays <whole>.\n"), std::string::npos) << Name << "\n" << S;
    for (const char* Cell : {"Cell A1", "Cell B1", "Cell A2", "Cell B2"})
      EXPECT_NE(S.find(std::string("td ") + Cell + "\n"), std::string::npos) << Name << " " << Cell << "\n" << S;
  }
  const std::string Cyr = Structure("cyr");
  EXPECT_NE(Cyr.find("td \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"), std::string::npos) << Cyr;
  EXPECT_NE(Cyr.find("td \xD0\xBC\xD0\xB8\xD1\x80 don't\n"), std::string::npos) << Cyr;
}

// A line break inside a paragraph, heading or paragraph run, whether CR LF, a lone CR or a
// lone LF, is a line of its own in LibreOffice, in DOCX as in ODT.
TEST(OutsideReaders, LineBreaksInsideParagraphsAreLinesInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TTempDir D;
  auto Fill = [](TBaseDocument& Doc) {
    Doc.Page()->AddParagraph("lone\nLF", -1);
    Doc.Page()->AddParagraph("lone\rCR", -1);
    Doc.Page()->AddParagraph("CR\r\nLF", -1);
    Doc.Page()->AddContent(3, 0, "heading\nline");
    Doc.Page()->AddParagraphLines("run one\r\nrun\ntwo\r\nrun\rthree", -1);
    Doc.Page()->AddParagraph("END", -1);
  };
  TDocDOCX Docx;
  Fill(Docx);
  ASSERT_TRUE(Docx.SaveToFile(D.Path("breaks_docx.docx")));
  TDocODT Odt;
  Fill(Odt);
  ASSERT_TRUE(Odt.SaveToFile(D.Path("breaks_odt.odt")));
  ASSERT_TRUE(SofficeRan(D.Path(), "--convert-to 'txt:Text (encoded):UTF8' --outdir out breaks_docx.docx breaks_odt.odt"));
  const TStrArray Want = {"lone", "LF", "lone", "CR", "CR", "LF", "heading", "line", "run one", "run", "two",
                          "run", "three", "END"};
  for (const char* Name : {"breaks_docx", "breaks_odt"}) {
    std::string Txt = ReadFile(D.Path("out/" + std::string(Name) + ".txt"));
    if (Txt.rfind("\xEF\xBB\xBF", 0) == 0) Txt.erase(0, 3);
    TStrArray Got;
    ExplodeLines(Got, Txt);
    while (!Got.empty() && Got.back().empty()) Got.pop_back();
    EXPECT_EQ(Got, Want) << Name;
  }
}
