#include "ZelDocDOM.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "CpuTime.h"
#include "DocsTestUtil.h"
#include "ZelDocHTMLEntities.h"

using namespace docstest;

namespace {

TDOMNode* Child(TDOMNode* N, size_t I) { return I < N->Children.size() ? N->Children[I] : nullptr; }

}  // namespace

TEST(DocDOM, TreeAndOuterMarkupRoundTrip) {
  TDocDOM D;
  const std::string In = "<root><a x=\"1\">x</a><b/></root>";
  ASSERT_TRUE(D.ParseText(In));
  ASSERT_EQ(D.Document()->Count(), 1);
  TDOMNode* Root = Child(D.Document(), 0);
  EXPECT_EQ(Root->TagName, "root");
  ASSERT_EQ(Root->Count(), 2);
  TDOMNode* A = Child(Root, 0);
  EXPECT_EQ(A->TagName, "a");
  ASSERT_EQ(A->Count(), 1);
  EXPECT_EQ(Child(A, 0)->NodeType, dntText);
  EXPECT_EQ(Child(A, 0)->NodeText, "x");
  EXPECT_EQ(Child(Root, 1)->ClosingType, dncSelfClosing);
  EXPECT_EQ(Child(Root, 1)->Position(), 1);
  EXPECT_EQ(Root->GetOuterXML(), In);
  EXPECT_EQ(D.Document()->GetOuterXML(), In);
  EXPECT_EQ(Root->GetInnerXML(), "<a x=\"1\">x</a><b/>");
}

TEST(DocDOM, PrologAndImplicitClosing) {
  TDocDOM D;
  D.ParseText("<?xml version=\"1.0\"?>\n<p>one<br>two</p>tail");
  EXPECT_EQ(D.Prolog, "<?xml version=\"1.0\"?>\n");
  TDOMNode* P = Child(D.Document(), 0);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->TagName, "p");
  TDOMNode* Br = Child(P, 1);
  ASSERT_NE(Br, nullptr);
  EXPECT_EQ(Br->TagName, "br");
  EXPECT_EQ(Br->ClosingType, dncNone);
  ASSERT_EQ(Br->Count(), 1);
  EXPECT_EQ(Child(Br, 0)->NodeText, "two");
  EXPECT_EQ(D.Document()->Count(), 1);  // trailing text is dropped
  EXPECT_EQ(P->GetOuterXML(), "<p>one<br>two</p>");
  // A second parse without a prolog marker keeps the prolog.
  D.ParseText("<q></q>");
  EXPECT_EQ(D.Prolog, "<?xml version=\"1.0\"?>\n");
  EXPECT_EQ(Child(D.Document(), 0)->TagName, "q");
}

TEST(DocDOM, UnmatchedEndTags) {
  TDocDOM D;
  D.ParseText("<a></x><b></b></a><P>1</p><i>2</i>");
  ASSERT_EQ(D.Document()->Count(), 2);
  TDOMNode* P = Child(D.Document(), 1);
  EXPECT_EQ(P->TagName, "P");
  ASSERT_EQ(P->Count(), 2);  // the text and i nest inside the open P
  EXPECT_EQ(Child(P, 1)->TagName, "i");
}

TEST(DocDOM, AttributesAndSelfClosingForms) {
  TDocDOM D;
  D.ParseText("<div id=\"Main\" class=\" note  big \"><img src=\"a&amp;b.png\" /><br/></div>");
  TDOMNode* Div = Child(D.Document(), 0);
  EXPECT_EQ(Div->ID, "Main");
  EXPECT_EQ(Div->ClassList.Items, (TStrArray{"note", "big"}));
  EXPECT_TRUE(Div->HasClass(".NOTE"));
  TDOMNode* Img = Child(Div, 0);
  EXPECT_EQ(Img->TagName, "img");
  EXPECT_EQ(Img->ClosingType, dncSelfClosing);
  ASSERT_EQ(Img->Attributes.Count(), 1);
  EXPECT_EQ(Img->GetAttribute("SRC"), "a&amp;b.png");
  EXPECT_EQ(Child(Div, 1)->TagName, "br");
  EXPECT_EQ(Img->GetOuterXML(), "<img src=\"a&amp;b.png\"/>");
  Div->SetCaseSensitive(true);
  EXPECT_FALSE(Div->HasClass("NOTE"));
  EXPECT_EQ(Div->GetAttribute("CLASS"), "");
}

TEST(DocDOM, Lookups) {
  TDocDOM D;
  D.ParseText("<html> <body><div><div>in</div></div><n> 42 </n><w>abc</w></body></html>");
  EXPECT_EQ(D.FindNodeByTagName(""), D.Document());
  TDOMNodeArray Found;
  D.GetNodesByTagName("div", true, Found);
  EXPECT_EQ(Found.size(), 2u);
  D.GetNodesByTagName("div", false, Found);
  EXPECT_EQ(Found.size(), 1u);
  EXPECT_EQ(D.NodeByPath("html//body"), D.NodeByPath("html/body"));
  EXPECT_NE(D.NodeByPath("html/body"), nullptr);
  EXPECT_EQ(D.NodeByPath("html/ body"), nullptr);
  EXPECT_EQ(D.NodeByPath(" / "), nullptr);
  EXPECT_EQ(D.GetIntByTagName("n", -1), 42);
  EXPECT_EQ(D.GetIntByTagName("w", -1), -1);
  EXPECT_EQ(D.GetIntByTagName("missing", -1), -1);
  EXPECT_EQ(D.GetTextByTagName("missing", true, " d "), " d ");
  EXPECT_EQ(D.Document()->GetText("|"), " |in| 42 |abc");
}

TEST(DocDOM, CaseSensitivityBeforeParseDoesNotReachNewNodes) {
  TDocDOM D;
  D.SetCaseSensitive(true);
  D.ParseText("<A>x</A>");
  EXPECT_FALSE(Child(D.Document(), 0)->CaseSensitive);
}

TEST(DocDOM, EntityDecoding) {
  EXPECT_EQ(DOMDecodeEntities("a&amp;b &lt;&gt;&quot;&apos; &#65;&#x42;&#xe9;"),
            "a&b <>\"' AB\xc3\xa9");
  EXPECT_EQ(DOMDecodeEntities("&nbsp; & &#0; &#xD800; &#99999999; &amp"),
            "&nbsp; & &#0; &#xD800; &#99999999; &amp");
}

// Every "&" looks for its ";" a few dozen bytes ahead at most: a megabyte of "&" costs about
// what a megabyte of references costs, not the square of its length.
TEST(DocDOM, EntityDecodingTimeGrowsWithTheTextOnly) {
  const std::string Amps(1 << 20, '&');
  std::string Refs;
  while (Refs.size() < Amps.size()) Refs += "&amp;";
  size_t Sink = 0;
  auto Decode = [&](const std::string& T) {
    for (int I = 0; I < 4; ++I) Sink += DOMDecodeEntities(T).size() + DOMDecodeHTMLEntities(T).size();
  };
  const auto [Cost, Reference] = ChildCostBesideReference([&] { Decode(Amps); }, 20, [&] { Decode(Refs); });
  ASSERT_TRUE(Cost.Finished) << "took more than 20 s of CPU";
  EXPECT_LT(Cost.CpuSeconds, 20 * Reference + 0.05) << "reference " << Reference;
  EXPECT_EQ(DOMDecodeEntities(Amps), Amps);
  EXPECT_GT(Sink, 0u);
  // A reference far longer than any name is no reference; the "&" before one is kept.
  EXPECT_EQ(DOMDecodeEntities("&&#" + std::string(40, '0') + "65;&#00065;"), "&&#" + std::string(40, '0') + "65;A");
}

// The named references of HTML 4, as Python's table of them has them: each decodes to its
// character in web pages (not in XML texts), and the HTML writer writes each character by
// that name, except the two HTML 5 gives other characters.
TEST(DocDOM, HTMLNamedReferencesAreHTML4s) {
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " -c 'import html.entities as h\nfor c, n in sorted(h.codepoint2name.items()): "
                                  "print(n, c)'",
                       &Out),
            0);
  std::istringstream In(Out);
  std::string Name;
  uint32_t Cp = 0;
  int Count = 0;
  while (In >> Name >> Cp) {
    ++Count;
    const std::string Char = UTF8EncodeChar(Cp);
    EXPECT_EQ(DOMDecodeHTMLEntities("a&" + Name + ";b"), "a" + Char + "b") << Name;
    EXPECT_EQ(HTMLEntityCodePoint(Name), Cp) << Name;
    if (Cp != 0x2329 && Cp != 0x232A) {
      ASSERT_NE(HTMLEntityName(Cp), nullptr) << Name;
      EXPECT_EQ(std::string(HTMLEntityName(Cp)), Name);
    }
    if (Cp >= 0x80) {
      EXPECT_EQ(DOMDecodeEntities("&" + Name + ";"), "&" + Name + ";") << Name;
    }
  }
  EXPECT_EQ(Count, 252);
  EXPECT_EQ(HTMLEntityName(0x2329), nullptr);
  EXPECT_EQ(DOMDecodeHTMLEntities("&Uuml;&uuml;&UUML;&uuml"), "\xc3\x9c\xc3\xbc&UUML;&uuml");
}

TEST(DocDOM, DeepNestingIsRefusedQuickly) {
  std::string S;
  const int N = 1000000;
  S.reserve(N * 3);
  for (int I = 0; I < N; ++I) S += "<a>";
  TDocDOM D;
  // Everything below costs about what the same work costs on a flat tree of as many
  // elements: no step walks the depth.
  std::string U;
  const auto Deep = [&] {
    // The tree keeps the elements down to the limit.
    EXPECT_FALSE(D.ParseText(S));
    int32_t Levels = 0;
    for (TDOMNode* N = D.Document(); N->Count() > 0; N = N->Children[0]) ++Levels;
    EXPECT_EQ(Levels, TDocDOM::DefaultMaxNestingDepth);
    // Within the limit, deep trees are walked without recursion.
    D.MaxNestingDepth = N + 1;
    S += "x";
    for (int I = 0; I < N; ++I) S += "</a>";
    ASSERT_TRUE(D.ParseText(S));
    EXPECT_EQ(D.Document()->GetText(","), "x");
    EXPECT_EQ(D.Document()->GetOuterXML().size(), S.size());
    EXPECT_EQ(D.FindNodeByTagName("b"), nullptr);
    EXPECT_EQ(D.FindNodeBySelector("a a a a b"), nullptr);
    EXPECT_NE(D.FindNodeBySelector("a a a a"), nullptr);
    // Many end tags that match nothing cost no walk up the tree.
    U.assign(S.begin(), S.begin() + 3 * N);
    for (int I = 0; I < N; ++I) U += "</b>";
    ASSERT_TRUE(D.ParseText(U));
  };
  std::string Flat;
  for (int I = 0; I < N; ++I) Flat += "<a></a>";
  const auto Wide = [&] {
    TDocDOM F;
    F.ParseText(Flat);
    F.Document()->GetText(",");
    F.Document()->GetOuterXML();
    F.FindNodeByTagName("b");
    F.FindNodeBySelector("a a a a b");
    F.ParseText(Flat);
  };
  EXPECT_TRUE(CpuWithin(5, Deep, Wide));
}

// Elements nested deeper than the limit are left out with what they hold; the elements
// before them, around them and after them stay in the tree, and end tags close what was
// left out as they close elements of the tree (an end tag naming an element above closes
// the ones left out too). Reading ends at twice the limit, the tree read so far kept.
TEST(DocDOM, NestingBeyondTheLimitKeepsTheRestOfTheTree) {
  struct TCase {
    const char* In;
    const char* Tree;  // the outer markup of the tree kept
  } Cases[] = {
      {"<r><t>A</t><x><x><x><x>deep<i/></x>y</x></x></x><u>B</u></r>", "<r><t>A</t><x><x></x></x><u>B</u></r>"},
      // Never closed: what came before stays.
      {"<r><t>A</t><x><x><x>y<x>z", "<r><t>A</t><x><x></x></x></r>"},
      // An end tag of an element of the tree closes the ones left out on its way.
      {"<r><x><x><x><x></r><u>B</u>", "<r><x><x></r><u>B</u>"},
      // Names left out that the tree holds too: the innermost open one is closed first.
      {"<a><b><a><a></a></a></a><c/>", "<a><b><a></a></a><c/>"},
      // An end tag that matches nothing open is ignored, also below the limit.
      {"<r><x><x><x></q>t</x></x></x><u/></r>", "<r><x><x></x></x><u/></r>"},
      // As many levels again as the limit are followed; below those reading ends.
      {"<r><x><x><x><x><x></x></x></x></x></x><u/></r>", "<r><x><x></x></x><u/></r>"},
      {"<r><x><x><x><x><x><x></x></x></x></x></x></x><u/></r>", "<r><x><x></x></x></r>"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.In);
    TDocDOM D;
    D.MaxNestingDepth = 3;
    EXPECT_FALSE(D.ParseText(C.In));
    EXPECT_EQ(D.Document()->GetOuterXML(), C.Tree);
    for (const char* Name : {"t", "u"}) {
      const TDOMNode* N = D.FindNodeByTagName(Name);
      if (N != nullptr) {
        EXPECT_EQ(N->FindParentByTagName("x"), nullptr);
      }
    }
  }
  // Within the limit nothing is left out and the result is true.
  TDocDOM D;
  D.MaxNestingDepth = 4;
  EXPECT_TRUE(D.ParseText("<r><x><x><x>y</x></x></x></r>"));
  EXPECT_EQ(D.Document()->GetOuterXML(), "<r><x><x><x>y</x></x></x></r>");
}

// ------------------------------------------------------------------------------ selectors

TEST(DocDOMSelectors, Combinators) {
  TDocDOM D;
  D.ParseText("<div><section><p id=\"deep\"></p></section><h1></h1> <p id=\"after\"></p>"
              "<span></span><p id=\"later\"></p></div>");
  TDOMNode* Deep = D.FindNodeByTagName("section")->Children[0];
  TDOMNode* Div = Child(D.Document(), 0);
  TDOMNode* After = Child(Div, 3);
  TDOMNode* Later = Child(Div, 5);
  ASSERT_EQ(After->ID, "after");
  ASSERT_EQ(Later->ID, "later");
  EXPECT_TRUE(Deep->MatchesSelector("div p"));
  EXPECT_FALSE(Deep->MatchesSelector("div > p"));
  EXPECT_TRUE(After->MatchesSelector("div > p"));
  EXPECT_TRUE(After->MatchesSelector("h1 + p"));
  EXPECT_FALSE(Later->MatchesSelector("h1 + p"));
  EXPECT_TRUE(Later->MatchesSelector("h1 ~ p"));
  EXPECT_FALSE(Deep->MatchesSelector("h1 ~ p"));
  EXPECT_FALSE(After->MatchesSelector("h1 +> p"));
  EXPECT_FALSE(After->MatchesSelector(" p"));
  EXPECT_TRUE(After->MatchesSelector("div section, div > p"));
  EXPECT_TRUE(After->MatchesSelector("span ,  p"));
  EXPECT_TRUE(Div->ParentMatchesSelector("*"));
  EXPECT_TRUE(Deep->AncestorMatchesSelector("div"));
  EXPECT_TRUE(Later->EarlierSiblingMatchesSelector("span"));
  EXPECT_TRUE(After->PreviousSiblingMatchesSelector("h1"));
}

TEST(DocDOMSelectors, SimpleSelectors) {
  TDocDOM D;
  D.ParseText("<p class=\"note big\" id=\"MAIN\" data=\"a:big;c\" q='\"x\"'></p>"
              "<a href=\"http://example.org\">x</a><p> </p><b></b>");
  TDOMNode* P = Child(D.Document(), 0);
  TDOMNode* A = Child(D.Document(), 1);
  TDOMNode* P2 = Child(D.Document(), 2);
  TDOMNode* B = Child(D.Document(), 3);
  struct {
    TDOMNode* Node;
    const char* Selector;
    bool Match;
  } Cases[] = {
      {P, ".note", true},         {P, "p.note", true},         {P, "b.note", false},
      {P, "p.note.big", false},   {P, "#main", true},          {P, "#other", false},
      {P, "[class~=big]", true},  {P, "[data~=big]", true},    {P, "[class~=bi]", false},
      {P, "[id]", true},          {P, "[href]", false},        {A, "a[href*=example]", true},
      {A, "b[href*=example]", false}, {A, "a[href*=]", false}, {A, "[href=http://example.org]", true},
      {P, "[q=\"x\"]", true},    {P, "[id=\"MAIN\"]", false}, {P, "[id=MAIN]", true},
      {P, "[id]:empty", true},    {P2, "[id]:empty", false},   {P, "p:empty", false},
      {P2, ":empty", false},      {B, ":empty", true},         {B, ":hover", false},
      {A, "a:hover", false},      {A, "a [href]", false},      {P, "", false},              {P, "*", true},
      {P, "P", true},             {P, "[id", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Node->MatchesSelector(C.Selector), C.Match) << C.Selector;
  P->SetCaseSensitive(true);
  EXPECT_FALSE(P->MatchesSelector("#main"));
  EXPECT_FALSE(P->MatchesSelector("P"));
}

TEST(DocDOMSelectors, DocumentLookupsTakeTheLastOuterMatch) {
  TDocDOM D;
  D.ParseText("<r><i a=\" v \">one</i><i>two<i>inner</i></i></r>");
  EXPECT_EQ(D.GetTextBySelector("i", false, "d"), "two<i>inner</i>");
  EXPECT_EQ(D.GetTextBySelector("x", true, " d "), " d ");
  EXPECT_EQ(D.GetAttributeBySelector("x", "a", true, " d "), " d ");
  EXPECT_EQ(D.GetAttributeBySelector("i", "a", true, " d "), "d");
  EXPECT_EQ(D.FindNodeBySelector("*"), D.Document());
  TDOMNode* R = Child(D.Document(), 0);
  EXPECT_EQ(R->FindNodeBySelector("r"), R);
  EXPECT_EQ(R->GetInnerXMLBySelector("i"), "one");
}

TEST(DocDOMSelectors, LongChainsStayLinear) {
  // 2000 nested divs and a selector of 60 descendant steps that nearly matches: without
  // remembered results this would take depth to the power of the steps.
  std::string S;
  for (int I = 0; I < 2000; ++I) S += "<div>";
  for (int I = 0; I < 2000; ++I) S += "</div>";
  TDocDOM D;
  D.ParseText(S);
  std::string Sel;
  for (int I = 0; I < 60; ++I) Sel += "div ";
  Sel += "p";
  // Each step of the chain costs about a walk over the tree, as a selector of one step does.
  EXPECT_TRUE(CpuWithin(
      10,
      [&] {
        EXPECT_EQ(D.FindNodeBySelector(Sel), nullptr);
        EXPECT_EQ(D.FindNodeBySelector("span ~ div ~ div + div > div div"), nullptr);
      },
      [&] {
        for (int I = 0; I < 62; ++I) D.FindNodeBySelector("div p");
      }));
}

TEST(DocDOMSelectors, RandomInputIsHandled) {
  std::mt19937 Rng(7);
  const char Alphabet[] = "<>/ =\"'!?ab.#:[]*~+,&;\n";
  for (int Round = 0; Round < 2000; ++Round) {
    std::string T, Sel;
    const int Len = static_cast<int>(Rng() % 120);
    for (int I = 0; I < Len; ++I) T += Alphabet[Rng() % (sizeof(Alphabet) - 1)];
    const int SLen = static_cast<int>(Rng() % 16);
    for (int I = 0; I < SLen; ++I) Sel += Alphabet[3 + Rng() % (sizeof(Alphabet) - 5)];
    TDocDOM D;
    D.ParseText(T);
    TDOMNode* N = D.FindNodeBySelector(Sel);
    if (N) {
      EXPECT_TRUE(N->MatchesSelector(Sel)) << Sel;
    }
    std::string Out = D.Document()->GetOuterXML();
    D.Document()->GetText(" ");
    TDocDOM Again;
    Again.ParseText(Out);
    DOMDecodeEntities(T);
  }
}
