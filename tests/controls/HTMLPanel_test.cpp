/*
 * Checks the HTML layout on two levels. The layout tests feed markup and parameters to LayoutHTML
 * with a fake measurer, so pixel positions can be worked out by hand; Render turns the resulting
 * items into one string to compare, and link and hint areas are compared directly. The widget
 * tests drive a THTMLPanel with real fonts, so they take click and hover points from the areas it
 * reports and compare sizes with each other. Opened addresses are caught through the global
 * WebAddressOpener hook. Widgets need an existing QApplication before these tests run.
 */
#include "HTMLPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <map>
#include <random>
#include <sstream>

#include "InkColumns.h"
#include "ZelWebAddress.h"

namespace {

// Fixed widths: 10 pixels a character (12 in bold), 20 for code points above 10000,
// line height 16; pictures from a table.
class TFakeMeasurer : public THTMLMeasurer {
public:
    // The style last handed over. Widths depend on it, so a layout that measures before calling
    // SetStyle gets the widths of the previous run.
    THTMLFontStyle Style;
    // Name to width and height. A name that is not listed makes PictureSize return false, which is
    // how a picture that cannot be found is simulated.
    std::map<std::string, std::pair<int, int>> Pictures{{"pic", {30, 40}}};
    void SetStyle(const THTMLFontStyle& S) override { Style = S; }
    int CharWidth(uint32_t cp) override { return (cp > 10000 ? 20 : 10) + (Style.Bold ? 2 : 0); }
    int TextWidth(std::string_view t) override {
        int w = 0;
        for (size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            // The lead byte gives the length of the UTF-8 sequence, so a character is counted once
            // and not once per byte.
            const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            uint32_t cp = b;
            // Three-byte sequences are decoded because the wide characters in these tests have
            // that form: E6 97 A5 gives 0x65E5, or 26085, which is above 10000 and so 20 pixels
            // wide. Two- and four-byte sequences keep their lead byte as the code point, at most
            // 255, and count as 10.
            if (n == 3) cp = ((b & 0x0F) << 12) | ((t[i + 1] & 0x3F) << 6) | (t[i + 2] & 0x3F);
            w += CharWidth(cp);
            i += n;
        }
        return w;
    }
    int TextHeight(std::string_view) override { return 16; }
    bool PictureSize(const std::string& n, int& w, int& h) override {
        auto it = Pictures.find(n);
        if (it == Pictures.end()) return false;
        w = it->second.first;
        h = it->second.second;
        return true;
    }
};

// Items as "text@x,y" with style letters and a colour in brackets when set.
std::string Render(const THTMLLayoutState& S) {
    std::ostringstream o;
    for (const THTMLDrawItem& it : S.Items) {
        if (!o.str().empty()) o << ' ';
        o << (it.IsPicture ? "img:" : "") << it.Text << '@' << it.X << ',' << it.Y;
        std::string st;
        if (it.Style.Bold) st += 'b';
        if (it.Style.Italic) st += 'i';
        if (it.Style.Underline) st += 'u';
        if (it.Style.StrikeOut) st += 's';
        if (it.Color != clDefault) {
            char buf[16];
            // Colours are held with blue in the high byte and red in the low one, so markup FF0000
            // prints as #0000FF. The comma separates the colour from style letters, as in
            // "b,#0000FF".
            std::snprintf(buf, sizeof buf, "%s#%06X", st.empty() ? "" : ",", unsigned(it.Color));
            st += buf;
        }
        if (!st.empty()) o << '[' << st << ']';
    }
    return o.str();
}

// Lays out with a fresh state on each call, so positions remembered by one call cannot reach the
// next. Tests about state that persists call LayoutHTML themselves.
THTMLLayoutState Layout(const std::string& html, THTMLLayoutParams p = {}) {
    TFakeMeasurer m;
    THTMLLayoutState s;
    LayoutHTML(html, p, m, true, s);
    return s;
}

// The second paragraph height is set to 5 so that the two paragraph tags give different results: p
// moves down 16 + 10 = 26 pixels, p2 moves down 16 + 5 = 21.
THTMLLayoutParams Width(int w) {
    THTMLLayoutParams p;
    p.Width = w;
    p.ParagraphHeight2 = 5;
    return p;
}

TEST(HTMLPanelLayout, EveryTag) {
    // Markup that is not recognised stays visible as text. Tag names are case sensitive, so "<B>"
    // is drawn and takes 30 pixels. A colour needs three or six digits: "<col=F000>" is drawn as
    // text, while "<col=12345G>" has the right length but a bad digit, so it vanishes and sets no
    // colour. A link target as short as "x" is refused too, and its closing tag is then drawn as
    // well.
    struct Case {
        const char* html;
        // A value that is not a number counts as 0, which is why setstartx=zz brings the pen back
        // from 70 to 0. A picture shares its bottom edge with the text beside it: at height 40 the
        // text starts at 40 - 16 = 24, and the next line at 40. A blank standing alone between two
        // tags takes no width, so the italic b follows at 12.
        const char* expected;
    } cases[] = {
        {"a<b>b</b>c", "a@0,0 b@10,0[b] c@22,0"},
        {"<i>a</i><u>b</u><s>c</s>", "a@0,0[i] b@10,0[u] c@20,0[s]"},
        {"a<br>b", "a@0,0 b@0,16"},
        {"a<p>b", "a@0,0 b@0,26"},
        {"a<p2>b", "a@0,0 b@0,21"},
        {"<p>a", "a@0,26"},
        {"<col=F00>a", "a@0,0[#0000FF]"},
        {"<col=ff0000>a", "a@0,0[#0000FF]"},
        {"<col=FF0000>a", "a@0,0[#0000FF]"},
        {"<col=0000fF>a</col>b", "a@0,0[#FF0000] b@10,0"},
        {"<col=12345G>a", "a@0,0"},
        {"<col=F000>a", "<col=F000>@0,0 a@100,0"},
        {"<B>a", "<B>@0,0 a@30,0"},
        {"<a=x>y</a>", "<a=x>@0,0 y@50,0 </a>@60,0"},
        {"<a=ab.cd/e>link</a>z", "link@0,0[#FF0000] z@40,0"},
        {"<col=0F0><a=ab.cd>l</a>z", "l@0,0[#FF0000] z@10,0[#00FF00]"},
        {"</hint>a", "</hint>@0,0 a@70,0"},
        {"<setx=50>a", "a@50,0"},
        {"<setx=abc>a", "a@0,0"},
        {"<setx=>a", "<setx=>@0,0 a@70,0"},
        {"<sety=40>a", "a@0,40"},
        {"<movex=5>a<movex=-3>b", "a@5,0 b@12,0"},
        {"<movey=7>a<movey=-2>b", "a@0,7 b@10,5"},
        {"<setx=30><remx><setx=0><sety=9><remy><sety=0><setremx>a<setremy>b", "a@30,0 b@40,9"},
        {"<setstartx=20>a<br>b", "a@20,0 b@20,16"},
        {"<setx=70><setstartx=zz>a", "a@0,0"},
        {"<img=pic>a<br>b", "img:pic@0,0 a@30,24 b@0,40"},
        {"<img=missing>a", "a@0,0"},
        {"<foo>a", "<foo>@0,0 a@50,0"},
        {"<b>a</b> <i>b</i>", "a@0,0[b] b@12,0[i]"},
        {"ab<cd", "ab@0,0 <cd@20,0"},
        {"ab<", "ab@0,0 <@20,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(Layout(c.html, Width(200))), c.expected) << c.html;
}

TEST(HTMLPanelLayout, Wrapping) {
    // A line has to stay below the width, not reach it: of fifteen letters at 10 pixels, nine go
    // on the first line because ten would make exactly 100. Text without blanks is broken between
    // characters.
    struct Case {
        const char* html;
        int width;
        // A new run continues the line if it fits and otherwise moves down whole: after 70 pixels
        // two bold letters end at 94 and stay, five would end at 130 and wrap. A column of 50
        // forces bbbb down, and after its end the full width applies again, so cc continues on
        // that line.
        const char* expected;
    } cases[] = {
        {"hello world again", 100, "hello@0,0 world@0,16 again@0,32"},
        {"abcdefghijklmno", 100, "abcdefghi@0,0 jklmno@0,16"},
        {"日本語テキストです", 100, "日本語@0,0 テキス@0,16 トです@0,32"},
        {"aaaaaaa<b>bbbbb</b>", 100, "aaaaaaa@0,0 bbbbb@0,16[b]"},
        {"aaaaaaa<b>bb</b>", 100, "aaaaaaa@0,0 bb@70,0[b]"},
        {"<column=50>aaaa bbbb</column> cc", 200, "aaaa@0,0 bbbb@0,16  cc@40,16"},
        {"<setendx=100>aaaa bbbb cc", 200, "aaaa@0,0 bbbb cc@0,16"},
        {"<setendx=250>abc def", 200, "abc def@0,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(Layout(c.html, Width(c.width))), c.expected) << c.html;
}

TEST(HTMLPanelLayout, ContentHeightAndPadding) {
    // Each distance has its own value, so a mix-up of two shows in the sums. Text starts at x = 3
    // + 6 + 7 = 16 and y = 3 + 4 + 8 = 15, and a line takes 16 + 2 = 18.
    THTMLLayoutParams p = Width(200);
    p.Padding = 3;
    p.PaddingTop = 4;
    p.PaddingBottom = 5;
    p.PaddingLeft = 6;
    p.StartX = 7;
    p.StartY = 8;
    p.LineHeight = 2;
    // Empty markup still counts as one line: 15 above it, 18 for the line, then 3 + 5 below, 41 in
    // all.
    EXPECT_EQ(Layout("", p).ContentHeight, 3 + 4 + 8 + 18 + 3 + 5);
    EXPECT_EQ(Render(Layout("a<br>b", p)), "a@16,15 b@16,33");
    EXPECT_EQ(Layout("a<br>b", p).ContentHeight, 33 + 18 + 3 + 5);
    // The largest y counts, also when a later tag moves the pen up again.
    EXPECT_EQ(Layout("<sety=100><sety=0>a", Width(200)).ContentHeight, 116);
    // Right padding and EndX narrow the line.
    p = Width(100);
    // This leaves 80 pixels. Eight letters would fill them exactly, so the line breaks after
    // seven.
    p.PaddingRight = 20;
    EXPECT_EQ(Render(Layout("abcdefghij", p)), "abcdefg@0,0 hij@0,16");
}

TEST(HTMLPanelLayout, LinkWrappingIntoSeveralAreas) {
    // A link broken over lines yields one area per line, all with the same target. "click here"
    // would be exactly 100 wide, so "here" moves down; the blank at the break belongs to neither
    // area, hence right edges of 50 and 80.
    const THTMLLayoutState s = Layout("<a=ab.cd/x>click here now please</a>", Width(100));
    EXPECT_EQ(Render(s), "click@0,0[#FF0000] here now@0,16[#FF0000] please@0,32[#FF0000]");
    const std::vector<THTMLPanelArea> expected = {
        {"ab.cd/x", 0, 0, 50, 16}, {"ab.cd/x", 0, 16, 80, 32}, {"ab.cd/x", 0, 32, 60, 48}};
    EXPECT_EQ(s.LinkAreas, expected);
    EXPECT_TRUE(s.HintAreas.empty());
}

TEST(HTMLPanelLayout, LinkStartingAtLineEndMovesDown) {
    // The link opens at x = 80, and bb would reach 100, so it wraps before anything is drawn. No
    // empty area may remain at the end of the first line, so two areas are expected and not three.
    const THTMLLayoutState s = Layout("aaaaaaaa<a=ab.cd/x>bb cccccccc</a>", Width(100));
    ASSERT_EQ(s.LinkAreas.size(), 2u);
    EXPECT_EQ(s.LinkAreas[0], (THTMLPanelArea{"ab.cd/x", 0, 16, 20, 32}));
    EXPECT_EQ(s.LinkAreas[1], (THTMLPanelArea{"ab.cd/x", 0, 32, 80, 48}));
}

TEST(HTMLPanelLayout, HintAndOverlappingAreas) {
    const THTMLLayoutState s =
        Layout("<hint=H1><a=one.org/a>xxxx</a></hint><setx=0><hint=H2><a=two.org/b>yy</a></hint>", Width(200));
    // Moving the pen back to 0 puts the second link over the first. Both areas are kept in markup
    // order, which the click and hover code depends on to choose between them.
    const std::vector<THTMLPanelArea> links = {{"one.org/a", 0, 0, 40, 16}, {"two.org/b", 0, 0, 20, 16}};
    const std::vector<THTMLPanelArea> hints = {{"H1", 0, 0, 40, 16}, {"H2", 0, 0, 20, 16}};
    EXPECT_EQ(s.LinkAreas, links);
    EXPECT_EQ(s.HintAreas, hints);
    EXPECT_TRUE(s.HintClosed);
    // A second link opened inside the first keeps only its wrapped pieces for the first.
    const THTMLLayoutState t = Layout("<a=ab.cd/1>aa<a=ab.cd/2>bb</a>", Width(200));
    ASSERT_EQ(t.LinkAreas.size(), 1u);
    EXPECT_EQ(t.LinkAreas[0], (THTMLPanelArea{"ab.cd/2", 20, 0, 40, 16}));
    // The text of the first link keeps the link colour although no area covers it.
    EXPECT_EQ(Render(t), "aa@0,0[#FF0000] bb@20,0[#FF0000]");
}

TEST(HTMLPanelLayout, RememberedPositionsSurviveLayouts) {
    // One state serves three layouts. The items are replaced by each run, but the x stored by remx
    // stays: it starts at 0, becomes 30 in the second run and is used in the third.
    TFakeMeasurer m;
    THTMLLayoutState s;
    LayoutHTML("<setremx>a", Width(200), m, true, s);
    EXPECT_EQ(Render(s), "a@0,0");
    LayoutHTML("<setx=30><remx>", Width(200), m, true, s);
    LayoutHTML("<setremx>a", Width(200), m, true, s);
    EXPECT_EQ(Render(s), "a@30,0");
}

TEST(HTMLPanelLayout, RandomMarkupAlwaysEndsWithBoundedAreas) {
    // The fixed seed makes the sequence the same on each run, so a failure can be repeated; the
    // markup is printed with it.
    std::mt19937 rng(12345);
    // The mix holds numbers at the limits of 32 bits, tags cut off before their end, closing tags
    // without an opening one, and bytes that are not valid UTF-8.
    const std::vector<std::string> pieces = {
        "<b>", "</b>", "<i>", "<u>", "<s>", "<p>", "<p2>", "<br>", "<col=F00>", "<col=", "</col>", "<a=ab.cd/e>",
        "</a>", "<hint=h>", "</hint>", "<setx=-2147483648>", "<sety=2147483647>", "<movex=2000000000>",
        "<movey=-2000000000>", "<column=-5>", "</column>", "<remx>", "<remy>", "<setremx>", "<setremy>",
        "<setstartx=999999999>", "<setendx=-999999999>", "<img=pic>", "<", ">", " ", "  ", "word", "日本",
        "\r\n", "\t", "x", "longwordwithoutspaces", "\xFF\xFE", "<unknown tag>", "<a=", "<hint="};
    for (int round = 0; round < 400; ++round) {
        std::string html;
        const int n = int(rng() % 60);
        for (int i = 0; i < n; ++i) html += pieces[rng() % pieces.size()];
        THTMLLayoutParams p;
        // Widths run from -50 to 349 and the line height from -3 to 6, so lines with no room at
        // all occur. The layout must still move forward through the text there.
        p.Width = int(rng() % 400) - 50;
        p.EndX = int(rng() % 100) - 20;
        p.StartX = int(rng() % 50) - 10;
        p.LineHeight = int(rng() % 10) - 3;
        TFakeMeasurer m;
        THTMLLayoutState s;
        LayoutHTML(html, p, m, true, s);
        // The item count is bounded by the markup length, so a loop that emits pieces without
        // consuming text would show up here.
        EXPECT_LE(s.Items.size(), html.size() + 1) << html;
        EXPECT_LE(s.LinkAreas.size() + s.HintAreas.size(), 2 * html.size() + 2) << html;
        for (const auto* list : {&s.LinkAreas, &s.HintAreas})
            for (const THTMLPanelArea& a : *list)
                for (int32_t v : {a.Left, a.Top, a.Right, a.Bottom}) EXPECT_LE(std::abs(int64_t(v)), 1000000000) << html;
        // Widened to 64 bits first, because the absolute value of the smallest 32-bit number does
        // not fit in 32 bits.
        EXPECT_LE(std::abs(int64_t(s.ContentHeight)), 1000000000);
    }
}

TEST(HTMLPanelLinks, CompletionOfTargets) {
    // A bare host gets both the scheme and www, a host that already starts with www gets the
    // scheme alone, and the es and fr hosts get no www in front. Targets with another scheme, such
    // as mailto or link, come back unchanged.
    struct Case {
        const char* target;
        const char* address;
    } cases[] = {
        {"example.org/page", "http://www.example.org/page"},
        {"www.example.org/page", "http://www.example.org/page"},
        {"es.example.org", "http://es.example.org"},
        {"fr.example.org", "http://fr.example.org"},
        {"http://www.example.org", "http://www.example.org"},
        {"https://www.example.org", "https://www.example.org"},
        // An address that already has a scheme is not prefixed again.
        {"http://example.org/x", "http://example.org/x"},
        {"https://example.org/x", "https://example.org/x"},
        {"mailto:info@example.org", "mailto:info@example.org"},
        {"file:///tmp/a.txt", "file:///tmp/a.txt"},
        {"link:7", "link:7"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompleteLinkTarget(c.target), c.address) << c.target;
}

// ------------------------------------------------------------------ the widget

struct OpenerCapture {
    // Addresses in the order they were opened.
    std::vector<std::string> Opened;
    OpenerCapture() {
        // The hook is global and the lambda holds a pointer to this object, so the object has to
        // outlive any click made in the test.
        WebAddressOpener = [this](const std::string& u) {
            Opened.push_back(u);
            return true;
        };
    }
    // Clears the hook; otherwise it would keep pointing to a destroyed object in later tests.
    ~OpenerCapture() { WebAddressOpener = nullptr; }
};

QPoint Centre(const THTMLPanelArea& a) { return QPoint((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2); }

TEST(HTMLPanelWidget, ClickOpensFirstLinkAreaOnly) {
    OpenerCapture cap;
    THTMLPanel panel;
    panel.resize(400, 100);
    panel.URLAppendixForURLPart = "Lexavo.Example";
    panel.URLAppendix = "?ref=x";
    panel.SetHTML("<a=lexavo.example/help>xxxxxxxx</a><setx=0><a=other.org/b>y</a><br><a=www.other.org/c>third</a>");
    ASSERT_EQ(panel.LinkAreas().size(), 3u);
    // The second link was drawn over the start of the first, so its centre lies in both areas, and
    // the first in the list wins.
    panel.OpenLinkAt(Centre(panel.LinkAreas()[1]).x(), Centre(panel.LinkAreas()[1]).y());
    panel.OpenLinkAt(Centre(panel.LinkAreas()[2]).x(), Centre(panel.LinkAreas()[2]).y());
    // A point outside all areas, which must open nothing.
    panel.OpenLinkAt(390, 90);
    const std::vector<std::string> expected = {"http://www.lexavo.example/help?ref=x", "http://www.other.org/c"};
    EXPECT_EQ(cap.Opened, expected);
}

TEST(HTMLPanelWidget, LinkNumbers) {
    OpenerCapture cap;
    THTMLPanel panel;
    panel.resize(400, 100);
    std::vector<int32_t> ids;
    panel.OnLinkClick = [&ids](QObject*, int32_t id) { ids.push_back(id); };
    // Blanks around the number are accepted and negative numbers pass through. With "link:x7"
    // there is no number, so the handler is not called and three ids come from four clicks.
    for (const char* t : {"link:7", "link: 7 ", "link:x7", "link:-3"}) {
        panel.SetHTML(std::string("<a=") + t + ">here</a>");
        ASSERT_EQ(panel.LinkAreas().size(), 1u) << t;
        const QPoint c = Centre(panel.LinkAreas()[0]);
        panel.OpenLinkAt(c.x(), c.y());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 7, -3}));
    EXPECT_TRUE(cap.Opened.empty());
}

TEST(HTMLPanelWidget, HoverSetsHintAndCursor) {
    THTMLPanel panel;
    panel.resize(400, 100);
    panel.SetHTML("<hint=first>xxxxxxxx</hint><setx=0><hint=second>y</hint><br><a=ab.cd/e>link</a>");
    EXPECT_TRUE(panel.ShowHint);
    ASSERT_EQ(panel.HintAreas().size(), 2u);
    // This point lies in both hint areas. Unlike links, where the first area wins, the later hint
    // is the one shown.
    const QPoint inBoth = Centre(panel.HintAreas()[1]);
    panel.UpdateHoverState(Qt::NoModifier, inBoth.x(), inBoth.y());
    EXPECT_EQ(panel.Hint, "second");
    EXPECT_EQ(panel.toolTip(), "second");
    const QPoint link = Centre(panel.LinkAreas()[0]);
    panel.UpdateHoverState(Qt::NoModifier, link.x(), link.y());
    // Leaving the hint areas has to clear the old hint, or it would stay up over the link.
    EXPECT_EQ(panel.Hint, "");
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
    panel.UpdateHoverState(Qt::NoModifier, 399, 99);
    EXPECT_EQ(panel.cursor().shape(), Qt::ArrowCursor);
}

TEST(HTMLPanelWidget, PrepareHTML) {
    THTMLPanel panel;
    panel.AutoCreateLinks = true;
    // An address becomes a link if it has a blank before it, is in lower case and has a path; at
    // the very start of the text it is left alone. A full stop ending the sentence stays outside
    // the link.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"See example.org/help. More", "See <a=example.org/help>example.org/help</a>. More"},
        {"See example.org/help.", "See <a=example.org/help>example.org/help</a>."},
        {"See example.org/help now", "See <a=example.org/help>example.org/help</a> now"},
        {"See example.org/help", "See <a=example.org/help>example.org/help</a>"},
        {"example.org/help at the start", "example.org/help at the start"},
        {"See EXAMPLE.org/help", "See EXAMPLE.org/help"},
        {"See example.org without path", "See example.org without path"},
    };
    for (const Case& c : cases) EXPECT_EQ(panel.PrepareHTML(c.in), c.out) << c.in;

    panel.AutoCreateLinks = false;
    panel.AutoCreateLineBreaks = true;
    // The pair of carriage return and line feed becomes a paragraph tag; either character alone is
    // left in place.
    EXPECT_EQ(panel.PrepareHTML("a\r\nb\nc\rd"), "a<p>b\nc\rd");
    panel.AutoCreateLinks = true;
    // With both options on, the address is directly followed by the paragraph tag and not by a
    // blank or the end of the text, and it is not turned into a link.
    EXPECT_EQ(panel.PrepareHTML("Go to example.org/help\r\nnext"), "Go to example.org/help<p>next");
    panel.SetHTML("x example.org/a");
    EXPECT_EQ(panel.HTML(), "x <a=example.org/a>example.org/a</a>");
    // The options act when the text is set. Switching them off afterwards must not change what
    // HTML returns.
    panel.AutoCreateLinks = false;
    panel.AutoCreateLineBreaks = false;
    EXPECT_EQ(panel.HTML(), "x <a=example.org/a>example.org/a</a>");
}

TEST(HTMLPanelWidget, AutoSizeFollowsContentAndWidth) {
    QWidget host;
    auto* lay = new QVBoxLayout(&host);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* panel = new THTMLPanel;
    lay->addWidget(panel);
    // The stretch takes up the height left over in the host, so the panel can keep the height of
    // its content.
    lay->addStretch();
    panel->SetAutoSize(true);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Some words in a paragraph. ";
    panel->SetHTML(text);
    host.resize(600, 800);
    host.show();
    // Sizes from the layout arrive through events, so these have to be processed before the
    // heights are read.
    QApplication::processEvents();
    const int wide = panel->ContentHeight();
    EXPECT_EQ(panel->height(), wide);
    host.resize(200, 800);
    QApplication::processEvents();
    // At a third of the width the same text needs more lines, and the height of the panel has to
    // follow.
    EXPECT_GT(panel->ContentHeight(), wide);
    EXPECT_EQ(panel->height(), panel->ContentHeight());
    // Painting uses the same layout as measuring.
    QImage img(panel->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    panel->render(&img);
    EXPECT_EQ(panel->ContentHeight(), panel->height());
}

TEST(HTMLPanelWidget, DefaultsAndEmptyText) {
    THTMLPanel panel;
    EXPECT_EQ(panel.size(), QSize(250, 50));
    EXPECT_EQ(panel.ParagraphHeight, 10);
    EXPECT_EQ(panel.ParagraphHeight2, 10);
    EXPECT_EQ(panel.LinkColor, 0xFF0000u);
    EXPECT_EQ(panel.TransparentColorBitmapRes, 0x1FFFFFFFu);
    panel.Padding = 4;
    panel.SetHTML("");
    // The widget measures with its real font, so the expected line height comes from the font
    // metrics. Empty text keeps the height of one line between the two paddings.
    EXPECT_EQ(panel.ContentHeight(), 4 + QFontMetrics(panel.font()).height() + 4);
}

} // namespace


// A right-to-left layout is the mirror of the left-to-right one: runs, pictures and areas
// keep their lines, lines start at the right edge and a link follows its sentence leftwards.
TEST(HTMLPanelLayout, MirroredForRightToLeft) {
    TFakeMeasurer m;
    THTMLLayoutState s;
    THTMLLayoutParams p = Width(200);
    p.Padding = 5;
    LayoutHTML("Help on <a=example.org>site</a><br><img=pic>x", p, m, true, s);
    ASSERT_EQ(Render(s), "Help on @5,5 site@85,5[#FF0000] img:pic@5,21 x@35,45");
    ASSERT_EQ(s.LinkAreas.size(), 1u);
    // A run's new x is 200 minus its old x minus its width: "Help on " is 80 wide at 5 and goes to
    // 115, the picture is 30 wide at 5 and goes to 165. The y values do not change.
    MirrorHTMLLayout(s, 200, m);
    EXPECT_EQ(Render(s), "Help on @115,5 site@75,5[#FF0000] img:pic@165,21 x@155,45");
    EXPECT_EQ(s.LinkAreas[0], (THTMLPanelArea{"example.org", 75, 5, 115, 21}));
}

// The widget lays out right to left when its direction is: the text ends at the right
// edge, the pieces are read from the right, and the link areas it clicks lie where the link
// is drawn.
TEST(HTMLPanelWidget, RightToLeftTextStartsAtTheRightEdge) {
    OpenerCapture cap;
    THTMLPanel panel;
    panel.resize(400, 60);
    panel.SetHTML("\xd9\x85\xd8\xb3\xd8\xa7\xd8\xb9\xd8\xaf\xd8\xa9 <a=example.org>example.org</a>");
    const std::pair<int, int> ltr = InkColumns(&panel, 0, 60);
    ASSERT_LT(ltr.first, 10);
    // The text must be shorter than 300 of the 400 pixels, so that moving it to the right edge
    // leaves at least 100 free on the left, which is checked below.
    ASSERT_LT(ltr.second, 300);
    // Kept as a copy, because changing the direction produces new areas.
    const THTMLPanelArea ltrLink = panel.LinkAreas().at(0);
    panel.setLayoutDirection(Qt::RightToLeft);
    const std::pair<int, int> rtl = InkColumns(&panel, 0, 60);
    EXPECT_GT(rtl.second, 390) << "text ends at the right edge";
    EXPECT_GT(rtl.first, 100);
    ASSERT_EQ(panel.LinkAreas().size(), 1u);
    const THTMLPanelArea& link = panel.LinkAreas()[0];
    // The word and the link stand in left-to-right line order: read from the right, the
    // link comes first.
    EXPECT_EQ(link.Right, 400);
    EXPECT_EQ(link.Right - link.Left, ltrLink.Right - ltrLink.Left);
    // Clicking the centre of the mirrored area shows that hit testing uses the mirrored positions
    // as well.
    panel.OpenLinkAt(Centre(link).x(), Centre(link).y());
    EXPECT_EQ(cap.Opened, std::vector<std::string>{"http://www.example.org"});
}

// Lines of right-to-left texts keep their pieces in left-to-right line order; a
// right-to-left layout reads them reversed. Other lines stay as they are.
TEST(HTMLPanelLayout, RightToLeftPieceOrder) {
    const std::string ar1 = "\xd8\xa8\xd9\x88\xd8\xa7\xd8\xa8\xd8\xa9";  // a word of three letters and more
    const std::string ar2 = "\xd8\xb9\xd9\x84\xd9\x89";
    // A link moves as one piece, from its opening tag to its closing one, so its markup and
    // caption are never reversed inside.
    const std::string link = "<a=example.org/qa>example.org</a>";
    // Lines are handled separately, and the break tags between them stay in place. Punctuation
    // after a word stays with it, as in the second case, while a colon in front of the first word
    // ends up behind it. A line containing Latin words outside a link, or a tag such as bold, is
    // returned unchanged.
    struct Case {
        std::string In, Out;
    } cases[] = {
        {ar1 + " " + link + " " + ar2, ar2 + " " + link + " " + ar1},
        {link + " : " + ar1 + ".", ar1 + "." + " : " + link},
        {":" + ar1 + "<p2>" + link, ar1 + ":" + "<p2>" + link},
        {"Help on " + link + "<br>" + ar1 + " " + link, "Help on " + link + "<br>" + link + " " + ar1},
        {"<b>" + ar1 + "</b> " + link, "<b>" + ar1 + "</b> " + link},
        {ar1 + " text, more " + ar2, ar1 + " text, more " + ar2},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RightToLeftPieceOrder(c.In), c.Out) << c.In;
}
