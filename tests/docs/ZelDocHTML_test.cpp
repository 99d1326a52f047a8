// HTML writer: the default page, line endings, tables, escaping, encodings and saving.
#include <gtest/gtest.h>

#include "DocsTestUtil.h"
#include "Judges.h"
#include "PythonCodecJudge.h"
#include "ZelDocHTML.h"
#include "ZelTextFiles.h"

using namespace docstest;

namespace {

const std::string DefaultPage =
    "<!DOCTYPE html><head><meta charset=\"UTF-8\"><title>Title</title>"
    "<style type=\"text/css\">*{margin:0px;padding:0px;border:0px;}"
    "body{padding:0.7cm 0.7cm 0.7cm 0.7cm;color:#000000;background-color:#FFFFFF;}"
    "p,table{font-family:\"Times New Roman\";font-size:12pt}"
    "h1{font-family:\"Times New Roman\";font-size:24pt}"
    "h2{font-family:\"Times New Roman\";font-size:22pt}"
    "h3{font-family:\"Times New Roman\";font-size:20pt}"
    "h4{font-family:\"Times New Roman\";font-size:18pt}"
    "h5{font-family:\"Times New Roman\";font-size:16pt}"
    "h6{font-family:\"Times New Roman\";font-size:14pt}"
    ".Standard{font-family:\"Times New Roman\";font-size:12pt;color:#000000;text-align:left;}"
    "</style></head><body></body></html>";

TEST(DocHTML, DefaultPageByteForByte) {
  TDocHTML H;
  EXPECT_EQ(H.GetHTML(), DefaultPage);
  EXPECT_EQ(H.DocumentCreator.rfind("Quennel HTML Creator - ", 0), 0u);
  EXPECT_FLOAT_EQ(H.Page()->Tables()->ParentWidth, 19.6f);
}

TEST(DocHTML, EmptyTitleAndLineEndings) {
  TDocHTML H;
  H.DocumentTitle.clear();
  EXPECT_EQ(H.GetHTML().find("<title>"), std::string::npos);
  H.DocumentTitle = "T";
  H.LineEndingHTML = "\r\n";
  H.Page()->AddParagraph("p", -1);
  H.Page()->AddContent(3, 0, "h");
  H.Page()->Tables()->AddTable({{"a", "b"}, {"c"}});
  std::string Page = H.GetHTML();
  TStrArray Lines = DocSplitCRLF(Page);
  TStrArray Want = {"<!DOCTYPE html>", "<head>", "<meta charset=\"UTF-8\">", "<title>T</title>"};
  ASSERT_GE(Lines.size(), 20u);
  for (size_t I = 0; I < Want.size(); ++I) EXPECT_EQ(Lines[I], Want[I]);
  EXPECT_EQ(Lines[4].rfind("<style type=\"text/css\">*{margin:0px;padding:0px;border:0px;}body{", 0), 0u);
  EXPECT_EQ(Lines[5].rfind("p,table{", 0), 0u);
  EXPECT_EQ(Lines[12].rfind(".Standard{", 0), 0u);
  EXPECT_EQ(Lines[13], "</style>");
  EXPECT_EQ(Lines[14], "</head>");
  EXPECT_EQ(Lines[15], "<body>");
  EXPECT_EQ(Lines[16], "<p>p</p>");
  EXPECT_EQ(Lines[17], "<h1>h</h1>");
  EXPECT_EQ(Lines[18],
            "<table style=\"width:100%\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td></td></tr></table>");
  EXPECT_EQ(Lines[19], "</body>");
  EXPECT_EQ(Lines[20], "</html>");
}

TEST(DocHTML, BodyKinds) {
  TDocHTML H;
  TDocumentSection& S = *H.Page();
  S.AddParagraph("zero", 0);
  S.AddParagraph("five", 5);
  S.SetFontBold(true);
  S.AddText("b<&>");
  S.SetFontBold(false);
  S.SetFontSize(20);
  S.SetTextAlignment(docAlignHorzCenter);
  S.AddContentKind(9);
  S.AddContentKind(10);
  S.AddContentText(1, "<raw>");
  S.SetFontItalic(true);
  S.SetFontUnderline(true);
  S.SetFontStrikeThrough(true);
  S.AddContent(28, 7, "");  // no such table
  EXPECT_EQ(H.GetBody(),
            "<p class=\"Standard\">zero</p><p>five</p><b>b&lt;&amp;&gt;</b><br><p></p><raw>");
}

TEST(DocHTML, TableCellsAndEscaping) {
  TDocHTML H;
  TDocTable* T = H.Page()->Tables()->AddTable({{"a<b", "", "x & y"}, {"1", "2", "3"}});
  EXPECT_NEAR(T->Width, 19.6, 1e-5);
  EXPECT_EQ(H.GetTableHTML(*T),
            "<table style=\"width:100%\"><tr><td>a&lt;b</td><td></td><td>x &amp; y</td></tr>"
            "<tr><td>1</td><td>2</td><td>3</td></tr></table>");
  // A cell whose section exists (styles, switches) renders its content list.
  TDocumentSection* C = T->GetCell(1, 0)->Content();
  C->SetFontBold(true);
  C->AddText("more");
  EXPECT_NE(H.GetTableHTML(*T).find("<td>1<b>more</b></td>"), std::string::npos);
}

TEST(DocHTML, TitleClassAndFontNamesAreEscaped) {
  TDocHTML H;
  H.DocumentTitle = "</title><script>x</script>";
  H.Styles()->GetItem(0)->StyleName = "a\"b><i>";
  H.Page()->Style()->SetFontName("Evil\";}</style><b>");
  H.Page()->AddParagraph("p", 0);
  std::string Page = H.GetHTML();
  EXPECT_NE(Page.find("<title>&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;</title>"), std::string::npos);
  EXPECT_NE(Page.find("<p class=\"a&quot;b&gt;&lt;i&gt;\">p</p>"), std::string::npos);
  EXPECT_EQ(Page.find("<script>"), std::string::npos);
  EXPECT_EQ(Page.find("</style><b>"), std::string::npos);
  EXPECT_EQ(Page.find("</style>"), Page.rfind("</style>"));  // only the real end tag
}

TEST(DocHTML, EncodingAndBOM) {
  TTempDir Dir;
  ASSERT_TRUE(Dir.IsValid());
  TDocHTML H;
  H.Encoding = 1252;
  H.Page()->AddParagraph("caf\xC3\xA9", -1);
  ASSERT_TRUE(H.SaveToFile(Dir.Path("a.html")));
  std::string Bytes = ReadFile(Dir.Path("a.html"));
  EXPECT_NE(Bytes.find("<meta charset=\"windows-1252\">"), std::string::npos);
  EXPECT_NE(Bytes.find("<p>caf\xE9</p>"), std::string::npos);

  TDocHTML U;
  U.WriteBOM = true;
  ASSERT_TRUE(U.SaveToFile(Dir.Path("b.html")));
  EXPECT_EQ(ReadFile(Dir.Path("b.html")), "\xEF\xBB\xBF" + DefaultPage);
}

// Every encoding declares the registered name of the character set the page is written in,
// and Python, decoding the bytes by that name, gets back every character: the ones the
// encoding lacks arrive as character references.
TEST(DocHTML, DeclaredCharsetDecodesThePage) {
  REQUIRE_JUDGE("python3");
  const std::string Text = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 caf\xC3\xA9 \xCE\xA9 \xE2\x82\xAC "
                           "\xE4\xB8\xAD \xF0\x9F\x98\x80 don't";
  const struct {
    int32_t Encoding;
    const char* Charset;
  } Cases[] = {{0, "US-ASCII"},       {1, "windows-1252"},  {437, "IBM437"},
               {936, "GBK"},          {1200, "UTF-16LE"},   {1201, "UTF-16BE"},
               {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
               {1253, "windows-1253"}, {12000, "UTF-8"},     {12001, "UTF-8"},
               {65000, "UTF-8"},      {64999, "UTF-8"},     {65001, "UTF-8"},
               {88591, "ISO-8859-1"}, {88592, "ISO-8859-2"}, {54936, "GB18030"}};
  TTempDir Dir;
  const std::string Script =
      "import sys,re,html\n"
      "b=open(sys.argv[1],'rb').read()\n"
      "if b[:2] in (b'\\xff\\xfe', b'\\xfe\\xff'): b=b[2:]\n"
      "cs=sys.argv[2]\n"
      "import codecs\n"
      "# GBK as browsers read it: byte 80 is the euro sign (Python's codec lacks it).\n"
      "codecs.register_error('euro', lambda e: ('\\u20ac', e.start + 1))\n"
      "t=b.decode(cs, 'euro' if cs=='GBK' else 'strict')\n"
      "m=re.search(r'<meta charset=\"([^\"]+)\">', t)\n"
      "p=re.search(r'<p>(.*?)</p>', t)\n"
      "sys.stdout.buffer.write((m.group(1)+'|'+html.unescape(p.group(1))).encode('utf-8'))\n";
  ASSERT_TRUE(WriteFile(Dir.Path("d.py"), Script));
  for (const auto& C : Cases) {
    TDocHTML H;
    H.Encoding = C.Encoding;
    H.Page()->AddParagraph(Text, -1);
    ASSERT_TRUE(H.SaveToFile(Dir.Path("p.html"))) << C.Encoding;
    EXPECT_EQ(H.ReplacedChars, 0) << C.Encoding;
    std::string Out;
    EXPECT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("d.py")) + " " +
                             ShellQuote(Dir.Path("p.html")) + " " + C.Charset, &Out), 0) << C.Encoding;
    EXPECT_EQ(Out, std::string(C.Charset) + "|" + Text) << C.Encoding;
  }
}

// Every page the writer offers holds only bytes its declared character set defines, so that
// xmllint reads every paragraph without a conversion error, and Python, decoding strictly by
// the declared name, finds each text, composed (NFC) where the page is a code page: a
// character the page lacks comes as a reference, a C1 control character (which readers take
// a reference to as another character) as "?", and a control character markup cannot hold
// is left out. The writer counts each "?" and each character left out.
TEST(DocHTML, EveryPageReadsWholeInXmllintAndPython) {
  REQUIRE_JUDGE("xmllint");
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  const std::vector<std::string> Texts = codecjudge::ProblemTexts();
  std::string Hexes;
  for (const std::string& T : Texts) Hexes += codecjudge::Hex(T) + "\n";
  ASSERT_TRUE(WriteFile(Dir.Path("texts.txt"), Hexes));
  ASSERT_TRUE(WriteFile(Dir.Path("judge.py"),
                        "import sys, re, html, codecs, unicodedata\n"
                        "codecs.register_error('euro', lambda e: ('\\u20ac', e.start + 1))\n"
                        "b = open(sys.argv[1], 'rb').read()\n"
                        "cs = re.search(rb'<meta charset=\"([^\"]+)\">', b).group(1).decode()\n"
                        "t = b.decode(cs, 'euro' if cs == 'GBK' else 'strict')\n"
                        "ps = re.findall(r'<p>(.*?)</p>', t)\n"
                        "latin1 = codecs.lookup(cs).name == 'iso8859-1'\n"
                        "unicode = codecs.lookup(cs).name == 'gb18030'\n"
                        "def held(c):\n"
                        "    if cs == 'GBK' and c == '\\u20ac': return True\n"
                        "    if latin1 and '\\x80' <= c <= '\\x9f': return False\n"
                        "    try: c.encode(cs); return True\n"
                        "    except UnicodeEncodeError: return False\n"
                        "lost = 0\n"
                        "texts = [bytes.fromhex(h).decode('utf-8') for h in open(sys.argv[2]).read().split()]\n"
                        "for i, text in enumerate(texts + ['END']):\n"
                        "    want = ''\n"
                        "    for c in text if unicode else unicodedata.normalize('NFC', text):\n"
                        "        if c < ' ' and c not in '\\t\\r\\n': lost += 1\n"
                        "        elif held(c) or c > '\\x9f': want += c\n"
                        "        else: want += '?'; lost += 1\n"
                        "    got = html.unescape(ps[i]) if i < len(ps) else '(missing)'\n"
                        "    if got != want: print(cs, ascii(text), 'reads as', ascii(got))\n"
                        "print('lost', lost)\n"));
  for (int32_t Encoding : {0, 1, 437, 936, 1250, 1251, 1252, 1253, 88591, 88592, 54936}) {
    TDocHTML H;
    H.Encoding = Encoding;
    for (const std::string& T : Texts) H.Page()->AddParagraph(T, -1);
    H.Page()->AddParagraph("END", -1);
    const std::string File = Dir.Path("p" + std::to_string(Encoding) + ".html");
    ASSERT_TRUE(H.SaveToFile(File));
    std::string Err, Count;
    RunCommand("xmllint --html --noout " + ShellQuote(File) + " 2>&1", &Err);
    EXPECT_EQ(Err, "") << Encoding;
    RunCommand("xmllint --html --xpath 'count(//p)' " + ShellQuote(File) + " 2>/dev/null", &Count);
    EXPECT_EQ(Count, std::to_string(Texts.size() + 1) + "\n") << Encoding;
    const TCommandRun Judged = RunJudge(PythonJudge() + " " + ShellQuote(Dir.Path("judge.py")) + " " + ShellQuote(File) +
                                        " " + ShellQuote(Dir.Path("texts.txt")));
    ASSERT_TRUE(Judged.Ok()) << Encoding << ": " << Judged.Out << Judged;
    EXPECT_EQ(Judged.Out, "lost " + std::to_string(H.ReplacedChars) + "\n") << Encoding;
  }
}

TEST(DocHTML, SaveReportsFailureAndKeepsOldFile) {
  TTempDir Dir;
  ASSERT_TRUE(WriteFile(Dir.Path("plain"), "x"));
  TDocHTML H;
  EXPECT_FALSE(H.SaveToFile(Dir.Path("plain/sub.html")));  // a file stands where a folder must be
  ASSERT_TRUE(WriteFile(Dir.Path("old.html"), "old"));
  EXPECT_TRUE(H.SaveToFile(Dir.Path("old.html")));
  EXPECT_EQ(ReadFile(Dir.Path("old.html")), DefaultPage);
}

// The counter's table as the main window exports it, read back by Python's parser.
TEST(DocHTML, CounterTableParsesWithPythonHTMLParser) {
  REQUIRE_JUDGE("python3:html.parser");
  TTempDir Dir;
  TDocHTML H;
  H.DocumentTitle = "Lexavo";
  TStrArray2D Grid = {{"a<b", "12", "3.5%"}, {"x&y", "7", ""}, {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "1", "0.1%"}};
  H.Page()->Tables()->AddTable(Grid);
  ASSERT_TRUE(H.SaveToFile(Dir.Path("t.html")));
  std::string Script =
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(); s.rows=[]; s.cell=None; s.title=''; s.intitle=False\n"
      "  def handle_starttag(s,t,a):\n"
      "    if t=='tr': s.rows.append([])\n"
      "    if t=='td': s.cell=''\n"
      "    if t=='title': s.intitle=True\n"
      "  def handle_endtag(s,t):\n"
      "    if t=='td': s.rows[-1].append(s.cell); s.cell=None\n"
      "    if t=='title': s.intitle=False\n"
      "  def handle_data(s,d):\n"
      "    if s.cell is not None: s.cell+=d\n"
      "    if s.intitle: s.title+=d\n"
      "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); p.close()\n"
      "print(p.title)\n"
      "for r in p.rows: print('|'.join(r))\n";
  ASSERT_TRUE(WriteFile(Dir.Path("p.py"), Script));
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("p.py")) + " " + ShellQuote(Dir.Path("t.html")), &Out), 0);
  EXPECT_EQ(Out, "Lexavo\na<b|12|3.5%\nx&y|7|\n\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80|1|0.1%\n");
}


// A Python script that prints the text of every paragraph ("p:"), heading and table cell
// ("td:") of a page, with "<br>" where a "br" element stands and, before every piece of
// text, the text styles around it in brackets ("[b,i]"). The page is decoded by the
// charset given.
const char* const PageTextScript =
    "import sys, html.parser\n"
    "class P(html.parser.HTMLParser):\n"
    "  def __init__(s):\n"
    "    super().__init__(); s.out=[]; s.cur=None; s.styles=[]\n"
    "  def handle_starttag(s,t,a):\n"
    "    if t in ('p','td','h1'): s.cur=t+':'\n"
    "    elif t=='br' and s.cur is not None: s.cur+='<br>'\n"
    "    elif t in ('b','i','u','strike'): s.styles.append(t)\n"
    "  def handle_endtag(s,t):\n"
    "    if t in ('p','td','h1') and s.cur is not None: s.out.append(s.cur); s.cur=None\n"
    "    elif t in ('b','i','u','strike'):\n"
    "      if t in s.styles: s.styles.remove(t)\n"
    "  def handle_data(s,d):\n"
    "    if s.cur is not None: s.cur+='['+','.join(s.styles)+']'+d\n"
    "p=P(); p.feed(open(sys.argv[1],encoding=sys.argv[2]).read()); p.close()\n"
    "sys.stdout.buffer.write('\\n'.join(p.out).encode('utf-8'))\n";

std::string PageText(const TTempDir& Dir, const std::string& File, const std::string& Charset) {
  WriteFile(Dir.Path("text.py"), PageTextScript);
  std::string Out;
  if (RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("text.py")) + " " + ShellQuote(File) + " " + Charset, &Out) != 0)
    return "(failed)";
  return Out;
}

// Line breaks inside paragraphs and cells are "br" elements, and C1 control characters a
// Windows-1252 page cannot hold are marked and counted (any reference to one reads as a
// character of Windows-1252).
TEST(DocHTML, LineBreaksAndControlCharactersWithPythonHTMLParser) {
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  TDocHTML H;
  H.Encoding = 1252;
  H.Page()->AddParagraph("one\r\ntwo\rthree\nfour", -1);
  H.Page()->AddParagraph("c1 a\xC2\x80" "b\xC2\x9F" "c", -1);
  H.Page()->AddContent(3, 0, "head\r\nline");
  H.Page()->Tables()->AddTable({{"x\r\ny", "lone\rCR"}});
  ASSERT_TRUE(H.SaveToFile(Dir.Path("t.html")));
  EXPECT_EQ(PageText(Dir, Dir.Path("t.html"), "cp1252"),
            "p:[]one<br>[]two<br>[]three<br>[]four\np:[]c1 a?b?c\nh1:[]head<br>[]line\ntd:[]x<br>[]y\ntd:[]lone<br>[]CR");
  EXPECT_EQ(H.ReplacedChars, 2);
  // HTML readers decode an ISO-8859-1 page as Windows-1252: its C1 bytes would show as
  // other characters.
  TDocHTML L;
  L.Encoding = 88591;
  L.Page()->AddParagraph("a\xC2\x80" "b\xC2\x9F" "c \xC3\xA9", -1);
  ASSERT_TRUE(L.SaveToFile(Dir.Path("l.html")));
  EXPECT_EQ(PageText(Dir, Dir.Path("l.html"), "cp1252"), "p:[]a?b?c \xC3\xA9");
  EXPECT_EQ(L.ReplacedChars, 2);
}

// Text styles switched on and off in any order are written as elements that nest, which
// xmllint reads without a complaint; every piece of text keeps its styles.
TEST(DocHTML, TextStylesNestForXmllint) {
  REQUIRE_JUDGE("xmllint");
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  TDocHTML H;
  TDocumentSection& S = *H.Page();
  S.AddContentKind(docContentParagraphStart);
  S.SetFontBold(true);
  S.AddText("bold ");
  S.SetFontItalic(true);
  S.AddText("bolditalic");
  S.SetFontBold(false);
  S.AddText(" italic");
  S.SetFontUnderline(true);
  S.AddContentKind(docContentParagraphEnd);
  S.AddContentKind(docContentParagraphStart);
  S.AddText("next");
  S.SetFontItalic(false);
  S.AddText(" under");
  S.AddContentKind(docContentParagraphEnd);
  S.SetFontUnderline(false);
  S.AddContentKind(docContentParagraphStart);
  S.AddText("plain");
  S.AddContentKind(docContentParagraphEnd);
  ASSERT_TRUE(H.SaveToFile(Dir.Path("r.html")));
  std::string Err;
  RunCommand("xmllint --html --noout " + ShellQuote(Dir.Path("r.html")) + " 2>&1", &Err);
  EXPECT_EQ(Err, "");
  EXPECT_EQ(PageText(Dir, Dir.Path("r.html"), "utf-8"),
            "p:[b]bold [b,i]bolditalic[i] italic\np:[i,u]next[u] under\np:[]plain");
}

// A character a page cannot hold is written by its HTML name where it has one, else by its
// hexadecimal number: LibreOffice reads decimal references from 128 to 255 as bytes of the
// page's code page ("Stra&#223;e" in a Windows-1251 page shows a Cyrillic letter).
TEST(DocHTML, ReferencesReadByLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  const std::string Text = "Stra\xC3\x9F" "e \xE2\x80\xA6 \xC5\x91 \xC3\xA9 \xE2\x82\xAC \xC2\xA9 \xE2\x84\xA2 \xE2\x86\x92 \xE4\xB8\xAD";
  const struct {
    int32_t Encoding;
    const char* Name;
  } Cases[] = {{1251, "p1251.html"}, {1253, "p1253.html"}};
  std::string Files;
  for (const auto& C : Cases) {
    TDocHTML H;
    H.Encoding = C.Encoding;
    H.Page()->AddParagraph(Text, -1);
    ASSERT_TRUE(H.SaveToFile(Dir.Path(C.Name)));
    EXPECT_EQ(H.ReplacedChars, 0);
    Files += " " + std::string(C.Name);
  }
  EXPECT_NE(ReadFile(Dir.Path("p1251.html")).find("Stra&szlig;e"), std::string::npos);
  ASSERT_TRUE(SofficeRan(Dir.Path(),
                         "--infilter='HTML (StarWriter)' --convert-to 'txt:Text (encoded):UTF8' --outdir out" + Files));
  for (const auto& C : Cases) {
    std::string Txt = ReadFile(Dir.Path("out/" + std::string(C.Name).substr(0, 5) + ".txt"));
    if (Txt.rfind("\xEF\xBB\xBF", 0) == 0) Txt.erase(0, 3);
    while (!Txt.empty() && (Txt.back() == '\n' || Txt.back() == '\r')) Txt.pop_back();
    EXPECT_EQ(Txt, Text) << C.Encoding;
  }
}

}  // namespace
