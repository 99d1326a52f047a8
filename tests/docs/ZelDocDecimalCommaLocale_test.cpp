// Documents written while the C library's locale uses a decimal comma (a German desktop):
// every number in the files keeps its point, and outside readers take the page and the
// spacing as they were set.
#include <gtest/gtest.h>

#include "DecimalCommaLocale.h"
#include "RichDocsTestUtil.h"
#include "ZelFloatText.h"
#include "ZelDocHTML.h"
#include "ZelDocODT.h"

using namespace richdocstest;

namespace {

// An A5 page with margins of 1.5 cm on every side and 10.5 pt text.
template <class TDoc>
void SetA5Page(TDoc& D) {
  D.SetPageWidth(14.8);
  D.PageHeight = 21.0;
  D.SetPageMargins(1.5, 1.5, 1.5, 1.5);
  D.Page()->AddParagraph("Seite", -1);
}

TEST(DocDecimalCommaLocale, NumbersKeepTheirPoint) {
  TDecimalCommaLocale Locale;
  if (!Locale.Ok()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(FloatToStrC(29.7), "29.7");
  EXPECT_EQ(FloatToStrC(-0.125, 2), "-0.12");
  EXPECT_EQ(FloatToStrC(1.5e20), "1.5e+20");
  EXPECT_EQ(FloatToStrUnit("cm", '.', 0.7), "0.7cm");
  EXPECT_EQ(FloatToStrUnit("pt", '.', 10.5), "10.5pt");
}

// Python reads every length of the ODT's page layout and of the HTML page's body padding
// as a number; LibreOffice lays the ODT out on the A5 page it asks for.
TEST(DocDecimalCommaLocale, LibreOfficeAndOutsideReadersTakeThePageAndPadding) {
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  {
    TDecimalCommaLocale Locale;
    if (!Locale.Ok()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    TDocODT O;
    SetA5Page(O);
    ASSERT_TRUE(O.SaveToFile(Dir.Path("odt.odt"))) << O.ErrorText;
    TDocHTML H;
    SetA5Page(H);
    ASSERT_TRUE(H.SaveToFile(Dir.Path("page.html")));
  }
  WriteFile(Dir.Path("styles.xml"), ZipEntry(Dir.Path("odt.odt"), "styles.xml"));
  const std::string Script = R"PY(
import re, sys, xml.dom.minidom
def cm(v):
    assert v.endswith('cm'), v
    return round(float(v[:-2]), 3)
d = xml.dom.minidom.parse(sys.argv[1])
p = d.getElementsByTagName('style:page-layout-properties')[0]
print('odt', *[cm(p.getAttribute('fo:' + a)) for a in
      ('page-width', 'page-height', 'margin-top', 'margin-bottom', 'margin-left', 'margin-right')])
css = open(sys.argv[2], encoding='utf-8').read()
body = re.search(r'body\{padding:([^;]*);', css).group(1)
print('html', *[cm(v) for v in body.split()])
for size in re.findall(r'font-size:([^;}]*)', css):
    assert size.endswith('pt'), size
    float(size[:-2])
print('sizes ok')
)PY";
  WriteFile(Dir.Path("judge.py"), Script);
  const TCommandRun Judged = RunJudge(PythonJudge() + " " + ShellQuote(Dir.Path("judge.py")) + " " +
                                      ShellQuote(Dir.Path("styles.xml")) + " " + ShellQuote(Dir.Path("page.html")));
  EXPECT_TRUE(Judged.Ok()) << Judged.Out << Judged;
  EXPECT_EQ(Judged.Out, "odt 14.8 21.0 1.5 1.5 1.5 1.5\nhtml 1.5 1.5 1.5 1.5\nsizes ok\n");

  // LibreOffice's page: A5 is 419.5 x 595.3 points; a length it cannot read leaves its
  // default page (A4 or Letter).
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("pdfinfo");
  ASSERT_TRUE(SofficeRan(Dir.Path(), "--convert-to pdf odt.odt"));
  std::string Info;
  RunCommand("pdfinfo " + ShellQuote(Dir.Path("odt.pdf")), &Info);
  double W = 0, H = 0;
  const size_t At = Info.find("Page size:");
  ASSERT_NE(At, std::string::npos) << Info;
  ASSERT_EQ(std::sscanf(Info.c_str() + At, "Page size: %lf x %lf", &W, &H), 2) << Info;
  EXPECT_NEAR(W, 419.5, 0.5) << Info;
  EXPECT_NEAR(H, 595.3, 0.5) << Info;
}

}  // namespace
