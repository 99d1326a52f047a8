// A run of paragraphs (one entry holding many lines) is written by every writer exactly as
// one paragraph entry per line, the lines cut as ExplodeAtLineBreak cuts them.
#include <gtest/gtest.h>

#include "RichDocsTestUtil.h"
#include "ZelDocDOCX.h"
#include "ZelDocHTML.h"
#include "ZelDocODT.h"
#include "ZelDocRTF.h"
#include "ZelTextFiles.h"

using namespace richdocstest;

namespace {

struct TRunCase {
  const char* Name;
  std::string Text;
};

std::string LongSeparatedText(const std::string& Separator) {
  std::string S;
  for (int I = 0; S.size() < 30000; ++I) S += "w\xC3\xB6rd" + std::to_string(I) + Separator;
  return S + "end";
}

// Enough lines for a document part of several blocks, some of them needing escapes.
std::string ManyWords() {
  std::string S;
  for (int I = 0; I < 70000; ++I) S += (I % 9 ? "wort" : "a<b\t") + std::to_string(I) + "\r\n";
  return S;
}

std::vector<TRunCase> RunCases() {
  return {
      {"crlf with trailing break", "ka\r\nlo\r\nmisen\r\n"},
      {"lf with lone cr inside", "a\nb\rc\n\nd"},
      {"cr only, empty lines", "x\ry\r\r"},
      {"crlf beside lone lf", "a\r\nb\nc\r\n\r\n"},
      {"empty text", ""},
      {"one line", "single line"},
      {"only a break", "\r\n"},
      {"escapes, blanks, tabs",
       "<&> \"q\" 'a'\r\n  lead\r\ntrail  \r\na  b\tc\t\td\r\n\t\r\n \r\n"},
      {"blanks between words", "a b\r\nx  y\r\n z\r\nz \r\nab cd ef gh ij k\r\nab cd ef gh ij kl\r\n"
                               "sixteen  bytes!!\r\nenough text behind the lines to read past them\r\n"},
      {"non-ASCII", "\xD0\x9A\xD0\xB8\xD1\x80 \xE6\xBC\xA2\xE5\xAD\x97\n\xF0\x9F\x98\x80 end\n"},
      {"control and broken bytes", "\x01" "bad\xFF" "byte\x7F\r\n\xC3(\r\n"},
      {"next-line separator", "one\xC2\x85two\xC2\x85"},
      {"line separator", "one\xE2\x80\xA8two"},
      {"long text of line separators", LongSeparatedText("\xE2\x80\xA8")},
      {"long text of paragraph separators", LongSeparatedText("\xE2\x80\xA9")},
      {"form feed", "page\x0Cpage"},
      {"many lines over several blocks", ManyWords()},
  };
}

// The same content either as runs or as one paragraph entry per line: text before (an
// open paragraph the run must close), a run of no style, a paragraph, a run of a named
// style, and the run again in the header and the footer.
void Fill(TBaseDocument& D, const std::string& Text, bool AsRun) {
  const int32_t Style = D.Styles()->AddStyle();
  D.Styles()->GetItem(Style)->StyleName = "Run <style>";
  auto Add = [&](TDocumentSection* S, int32_t StyleIndex) {
    if (AsRun) {
      S->AddParagraphLines(std::string(Text), StyleIndex);
      return;
    }
    TStrArray Lines;
    ExplodeAtLineBreak(Lines, Text);
    for (std::string& L : Lines) S->AddParagraph(std::move(L), StyleIndex);
  };
  D.Page()->AddText("open");
  D.Page()->AddContentKind(docContentBold);
  Add(D.Page(), -1);
  D.Page()->AddParagraph("between", -1);
  Add(D.Page(), Style);
  D.Page()->AddText("after");
  Add(D.Header(), -1);
  Add(D.Footer(), -1);
}

TEST(DocParagraphRun, ExpandsToTheLinesOfExplodeAtLineBreak) {
  for (const TRunCase& C : RunCases()) {
    TStrArray Expected;
    ExplodeAtLineBreak(Expected, C.Text);
    TBaseDocument D;
    TDocumentSection* S = D.Page();
    S->AddParagraphLines(std::string(C.Text), 3);
    EXPECT_EQ(S->ContentCount(), 1) << C.Name;
    TStrArray Got;
    ForEachContent(S->Contents, [&](const TDocContent& E) {
      EXPECT_EQ(E.Kind, docContentParagraph);
      EXPECT_EQ(E.Param, 3);
      Got.push_back(E.Text);
    });
    EXPECT_EQ(Got, Expected) << C.Name;
  }
}

TEST(DocParagraphRun, SameBytesAsOneParagraphPerLine) {
  TTempDir Dir;
  int N = 0;
  for (const TRunCase& C : RunCases()) {
    SCOPED_TRACE(C.Name);
    const std::string Tag = std::to_string(++N);
    {
      TDocDOCX Run, Lines;
      Fill(Run, C.Text, true);
      Fill(Lines, C.Text, false);
      // The relationship numbers (header, footer) are handed out first, as the save does.
      EXPECT_EQ(Run.GetDocumentRels(), Lines.GetDocumentRels());
      const std::string Whole = Lines.GetDocument();
      EXPECT_TRUE(Run.GetDocument() == Whole);
      EXPECT_EQ(Run.GetHeader(), Lines.GetHeader());
      EXPECT_EQ(Run.GetFooter(), Lines.GetFooter());
      EXPECT_EQ(Run.GetStyles(), Lines.GetStyles());
      // The saved archive holds the same document part (made block by block).
      const std::string Target = Dir.Path("run" + Tag + ".docx");
      ASSERT_TRUE(Run.SaveToFile(Target)) << Run.ErrorText;
      EXPECT_TRUE(ZipEntry(Target, "word/document.xml") == Whole);
      EXPECT_EQ(ZipEntry(Target, "word/header.xml"), Lines.GetHeader());
    }
    {
      TDocODT Run, Lines;
      Fill(Run, C.Text, true);
      Fill(Lines, C.Text, false);
      const std::string Content = Lines.GetContentXML();
      EXPECT_TRUE(Run.GetContentXML() == Content);
      EXPECT_EQ(Run.GetStylesXML(), Lines.GetStylesXML());
      const std::string Target = Dir.Path("run" + Tag + ".odt");
      ASSERT_TRUE(Run.SaveToFile(Target)) << Run.ErrorText;
      EXPECT_TRUE(ZipEntry(Target, "content.xml") == Content);
    }
    {
      TDocRTF Run, Lines;
      Fill(Run, C.Text, true);
      Fill(Lines, C.Text, false);
      const std::string Rtf = Lines.GetRTF();
      EXPECT_TRUE(Run.GetRTF() == Rtf);
      const std::string Target = Dir.Path("run" + Tag + ".rtf");
      ASSERT_TRUE(Run.SaveToFile(Target));
      EXPECT_TRUE(ReadFile(Target) == Rtf);
    }
    {
      TDocHTML Run, Lines;
      Fill(Run, C.Text, true);
      Fill(Lines, C.Text, false);
      EXPECT_TRUE(Run.GetHTML() == Lines.GetHTML());
    }
  }
}

// Texts whose pieces, cut at every few bytes, end inside CR LF pairs, on empty lines, in
// and behind multi-byte characters, and on the text's own break beside other breaks.
std::vector<TRunCase> CutCases() {
  return {
      {"crlf, empty lines, lone cr and lf",
       "\r\n\r\nab\r\n\r\n\r\nc\rd\ne\r\r\n\n\r\nx\r\n\r\n"},
      {"crlf without trailing break", "one\r\ntwo\r\n\r\nthree"},
      {"lf with lone cr", "\n\na\r\nb\n\r\n\n"},
      {"cr only", "\r\ra\r\rb\r"},
      {"non-ASCII lines",
       "\xD0\x9A\xD0\xB8\r\n\xE6\xBC\xA2\xE5\xAD\x97\r\n\xF0\x9F\x98\x80\r\n\r\n\xC3\xB6\r\n"},
      {"next-line separator", "\xC2\x85w\xC3\xB6rt\xC2\x85\xC2\x85\xC2\x85\xC3\xA4\xC2\x85"},
      {"escapes and tabs", "<a>\r\n\t&\r\n  \r\n\r\n\"x\" y\r\n"},
      {"form feed", "\x0C\x0Cp\x0Cq\x0C"},
  };
}

// A long text of every kind of line, for pieces cut as the save cuts them.
std::string LongMixedText() {
  std::string S;
  for (int I = 0; S.size() < 3'000'000; ++I) {
    switch (I % 7) {
      case 0: S += "w\xC3\xB6rt" + std::to_string(I); break;
      case 1: break;  // an empty line
      case 2: S += "a<b\t" + std::to_string(I); break;
      case 3: S += "\xE6\xBC\xA2\xF0\x9F\x98\x80"; break;
      case 4: S += " lead"; break;
      case 5: S += "lone\rcr"; break;
      default: S += std::string(I % 40, 'x'); break;
    }
    S += "\r\n";
  }
  return S;
}

// The save makes a long run's document part in pieces on several threads: the saved part
// is the one of one paragraph per line, wherever the pieces are cut.
TEST(DocParagraphRun, PiecesMadeApartGiveTheSameDocumentPart) {
  TTempDir Dir;
  auto Check = [&](const std::string& Name, const std::string& Text) {
    SCOPED_TRACE(Name);
    TDocDOCX Run, Lines;
    Fill(Run, Text, true);
    Fill(Lines, Text, false);
    Lines.GetDocumentRels();
    const std::string Whole = Lines.GetDocument();
    const std::string Target = Dir.Path("pieces.docx");
    ASSERT_TRUE(Run.SaveToFile(Target)) << Run.ErrorText;
    EXPECT_TRUE(ZipEntry(Target, "word/document.xml") == Whole);
  };
  for (size_t Size : {1, 2, 3, 4, 5, 7, 11}) {
    SetDocxRunPieceSizeForTesting(Size);
    for (const TRunCase& C : CutCases()) Check(C.Name + (" / " + std::to_string(Size)), C.Text);
  }
  SetDocxRunPieceSizeForTesting(0);
  Check("long mixed text", LongMixedText());
  Check("many lines over several blocks", ManyWords());
}

// A run long enough to be made in many pieces opens in LibreOffice with all its lines.
TEST(DocParagraphRun, LongRunOpensInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  std::string Text;
  TStrArray Lines;
  for (int I = 0; Text.size() < 300'000; ++I) {
    Lines.push_back(I % 5 == 4 ? "" : "w\xC3\xB6rt " + std::to_string(I));
    Text += Lines.back() + "\r\n";
  }
  Text.pop_back();
  Text.pop_back();
  TDocDOCX D;
  D.Page()->AddParagraphLines(std::move(Text), -1);
  ASSERT_TRUE(D.SaveToFile(Dir.Path("long.docx"))) << D.ErrorText;
  std::string Got = ConvertWithSoffice(Dir.Path(), "long.docx", "txt");
  ASSERT_FALSE(Got.empty());
  if (Got.rfind("\xEF\xBB\xBF", 0) == 0) Got.erase(0, 3);
  TStrArray GotLines;
  ExplodeAtLineBreak(GotLines, Got);
  while (GotLines.size() > Lines.size() && GotLines.back().empty()) GotLines.pop_back();
  EXPECT_EQ(GotLines, Lines);
}

// The creator's lines handed over as one run read back line for line in python-docx and
// odfpy.
TEST(DocParagraphRun, CreatorRunReadsBackInPythonReaders) {
  const bool Docx = JudgeAtHand("python3:docx"), Odf = JudgeAtHand("python3:odf");
  if (!Docx && !Odf) REQUIRE_JUDGE("python3:docx");
  TTempDir Dir;
  TStrArray Lines = CreatorLines();
  std::string Text;
  for (size_t I = 0; I < Lines.size(); ++I) Text += (I ? "\r\n" : "") + Lines[I];
  auto Check = [&](auto& D, const std::string& Name, const char* Script) {
    D.Page()->AddParagraphLines(std::string(Text), -1);
    const std::string Target = Dir.Path(Name);
    ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
    TStrArray Got;
    ASSERT_TRUE(RunPythonLines(Script, Dir.Path(), Target, Got));
    EXPECT_EQ(Got, Lines);
  };
  if (Docx) {
    TDocDOCX D;
    Check(D, "run.docx", ReadDocx);
  }
  // Long enough to be made in many pieces, deflated apart and joined.
  if (Docx) {
    TStrArray One = Lines;
    for (int I = 0; Text.size() < 400'000; ++I) {
      Text += "\r\n" + std::to_string(I);
      Lines.push_back(std::to_string(I));
      for (const std::string& L : One) {
        Text += "\r\n" + L;
        Lines.push_back(L);
      }
    }
    TDocDOCX D;
    Check(D, "long.docx", ReadDocx);
  }
  if (Odf) {
    TDocODT D;
    Check(D, "run.odt", ReadOdt);
  }
}

}  // namespace
