#include <gtest/gtest.h>


#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QDropEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTabWidget>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <map>
#include <sstream>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AdvancedMemo.h"
#include "CpuTime.h"
#include "CpuWatch.h"
#include "MemoRefusals.h"
#include "Drops.h"
#include "Judges.h"
#include "QStringPrinter.h"
#include "TableInk.h"
#include "MemoDocumentLayout.h"
#include "SeededNumbers.h"

namespace {

void Wheel(TAdvancedMemo& m, int deltaY, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, deltaY), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.viewport(), &e);
}

void KeyUp(TAdvancedMemo& m) {
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&m, &e);
}

void CaretAt(TAdvancedMemo& m, int utf16Pos) {
    QTextCursor c = m.textCursor();
    c.setPosition(utf16Pos);
    m.setTextCursor(c);
}

}  // namespace

TEST(AdvancedMemo, CtrlWheelChangesSizeByOnePoint) {
    TAdvancedMemo m;
    QFont f = m.font();
    f.setPointSize(10);
    m.setFont(f);
    std::vector<int> zooms;
    m.OnZoom = [&](QObject*, int size) { zooms.push_back(size); };
    Wheel(m, 480, Qt::ControlModifier);  // a big delta is still one step
    EXPECT_EQ(m.font().pointSize(), 11);
    Wheel(m, -120, Qt::ControlModifier);
    Wheel(m, -120, Qt::ControlModifier);
    EXPECT_EQ(m.font().pointSize(), 9);
    EXPECT_EQ(zooms, (std::vector<int>{11, 10, 9}));
    Wheel(m, 0, Qt::ControlModifier);  // no vertical delta: nothing happens
    EXPECT_EQ(m.font().pointSize(), 9);
    Wheel(m, 120, Qt::NoModifier);  // plain wheel scrolls
    EXPECT_EQ(m.font().pointSize(), 9);
    m.AllowFontSizeChangeWithMouseWheel = false;
    Wheel(m, 120, Qt::ControlModifier);
    EXPECT_EQ(m.font().pointSize(), 9);
    EXPECT_EQ(zooms.size(), 3u);
}

TEST(AdvancedMemo, CtrlWheelDownAtSizeOneChangesNothing) {
    TAdvancedMemo m;
    QFont f = m.font();
    f.setPointSize(1);
    m.setFont(f);
    bool zoomed = false;
    m.OnZoom = [&](QObject*, int) { zoomed = true; };
    Wheel(m, -120, Qt::ControlModifier);
    EXPECT_EQ(m.font().pointSize(), 1);
    EXPECT_FALSE(zoomed);
}

TEST(AdvancedMemo, CtrlWheelOnPixelSizedFontDerivesPoints) {
    TAdvancedMemo m;
    QFont f = m.font();
    f.setPixelSize(16);  // 12 points at 96 per inch
    m.setFont(f);
    Wheel(m, 120, Qt::ControlModifier);
    EXPECT_EQ(m.font().pointSize(), 13);
}

TEST(AdvancedMemo, CaretLineAndColumnInCharacters) {
    TAdvancedMemo m;
    int line = -1, pos = -1;
    m.OnCaretChange = [&](QObject*, int l, int p) {
        line = l;
        pos = p;
    };
    struct Case {
        std::string text;
        int caret;  // UTF-16 position in the document
        int line, pos;
    } cases[] = {
        {"ab\r\ncd", 0, 0, 0},
        {"ab\r\ncd", 5, 1, 2},
        {"ab\r\ncd", 3, 1, 0},
        {"ab\ncd", 5, 1, 2},
        {"ab\rcd", 5, 1, 2},
        {"xäy", 2, 0, 2},
        {"a\xF0\x9F\x98\x80" "b", 3, 0, 2},  // an emoji is one character
        {"\uFDD0\uFDD1b", 2, 0, 2},             // frame marks are one character each
        {"\uFDD2\uFDEFb", 4, 0, 2},             // so are the escaped stand-ins
    };
    for (const auto& c : cases) {
        m.SetText(c.text);
        CaretAt(m, c.caret);
        KeyUp(m);
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
    }
}

TEST(AdvancedMemo, FirstKeyUpReportsFirstVisibleLineOnce) {
    TAdvancedMemo m;
    std::vector<int> reports;
    m.OnFirstVisibleLineChange = [&](QObject*, int n) { reports.push_back(n); };
    m.SetText("one\r\ntwo");
    KeyUp(m);
    KeyUp(m);
    EXPECT_EQ(reports, std::vector<int>{0});
    m.DoFirstVisibleLineChangeNotificationOnKeyUp = false;
    KeyUp(m);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(AdvancedMemo, TextRoundTripsWithCrLf) {
    TAdvancedMemo m;
    m.SetText("a\nb\r\nc");
    EXPECT_EQ(m.Text(), "a\r\nb\r\nc");
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"a", "b", "c"}));
    m.SetText("");
    EXPECT_TRUE(m.Lines().empty());
}

// Characters the plain-text view of a document changes come back as they were set and
// typed: no-break space and line separator, and U+FDD0 and U+FDD1, which the text
// document takes for its own frame marks.
TEST(AdvancedMemo, TextKeepsEveryCharacter) {
    TAdvancedMemo m;
    const std::string cases[] = {
        "A\u00A0B", "HALLO\u00A0WELT", "line\u2028separator", "\u00A0\r\n\u00A0", "a\uFDD0b\uFDD1c",
    };
    for (const std::string& c : cases) {
        m.SetText(c);
        EXPECT_EQ(m.Text(), c);
    }
    // Typed: each character a key press, then Return.
    m.clear();
    auto type = [&m](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&m, &press);
    };
    for (QChar ch : QString::fromUtf8("caf\u00E9\u00A0ok")) type(0, QString(ch));
    EXPECT_EQ(m.Text(), "caf\u00E9\u00A0ok");
    type(Qt::Key_Return, "\r");
    type(Qt::Key_Z, "z");
    EXPECT_EQ(m.Text(), "caf\u00E9\u00A0ok\r\nz");
    // Frame marks and the characters that stand in for them inside the document, as an
    // input method commits them (the editor takes no key press of a noncharacter).
    m.clear();
    type(Qt::Key_X, "x");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\uFDD0\uFDD2\uFDEF\uFDD1"));
    QApplication::sendEvent(&m, &commit);
    type(Qt::Key_Y, "y");
    EXPECT_EQ(m.Text(), "x\uFDD0\uFDD2\uFDEF\uFDD1y");
    EXPECT_EQ(m.document()->blockCount(), 1);
}

// Every text comes back exactly as it was set: the frame marks, the characters the
// memo uses for them inside the document, the noncharacters at the end of the code
// space, in every order and next to each other and to line breaks.
TEST(AdvancedMemo, FrameMarksAndTheirStandInsRoundTrip) {
    const std::string pieces[] = {"\uFDD0", "\uFDD1", "\uFDD2", "\uFDD3", "\uFDEF", "\U0010FFFE",
                                  "\U0010FFFF", "\uFDEE", "a", "\r\n", "\u00A0"};
    constexpr size_t n = sizeof(pieces) / sizeof(*pieces);
    TAdvancedMemo m;
    // Every ordered pair and triple of pieces.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            for (size_t k = 0; k < n; ++k) {
                const std::string t = pieces[i] + pieces[j] + pieces[k];
                m.SetText(t);
                ASSERT_EQ(m.Text(), t) << i << " " << j << " " << k;
            }
        }
    }
    // One character U+FDD0 is one character in the document too, and a line holding the
    // marks is one line.
    m.SetText("\uFDD0\uFDD1\r\nz");
    EXPECT_EQ(m.document()->characterCount(), 5);  // two marks, a break, z and the end
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"\uFDD0\uFDD1", "z"}));
    m.SetText("\uFDEF\uFDD2\uFDEF");
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"\uFDEF\uFDD2\uFDEF"}));
}

namespace {

// Document text (of the whole document or of a selection) as the memo mapped it back before
// it converted the text in one pass: the stand-ins of the frame marks mapped back, and each
// line separator of the document a paragraph break.
QString FromDocumentTheOldWay(const QString& Raw) {
    QString t;
    for (qsizetype i = 0; i < Raw.size(); ++i) {
        const char16_t u = Raw[i].unicode();
        if (u == 0xFDEF && i + 1 < Raw.size() &&
            (Raw[i + 1].unicode() == 0xFDD2 || Raw[i + 1].unicode() == 0xFDD3 || Raw[i + 1].unicode() == 0xFDD4 ||
             Raw[i + 1].unicode() == 0xFDEF)) {
            t += Raw[++i];
            continue;
        }
        // A line separator of the document is a line break; U+FDD4 stands for one of the text.
        t += u == 0xFDD2   ? QChar(0xFDD0)
             : u == 0xFDD3 ? QChar(0xFDD1)
             : u == 0xFDD4 ? QChar(0x2028)
             : u == 0x2028 ? QChar::ParagraphSeparator
                           : QChar(u);
    }
    return t;
}

// The memo's text of a document as the memo handed it out before: every paragraph break
// replaced by CR LF through the string class, the result converted to UTF-8 by the string
// class.
std::string TextTheOldWay(const QTextDocument& D) {
    QString t = FromDocumentTheOldWay(D.toRawText());
    t.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return t.toStdString();
}

// The selection of a memo as it went to the clipboard before, in UTF-8 as other programs
// take it from there: each line break LF.
std::string SelectionTheOldWay(const QTextCursor& C) {
    QString t = FromDocumentTheOldWay(C.selectedText());
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t.toStdString();
}

// UTF-16 units that the conversion treats apart, each alone or as the pair it belongs to.
const std::vector<std::u16string>& DocumentUnits() {
    static const std::vector<std::u16string> units = {
        u"a", u"Z", u"\u00E9", u"\u07FF", u"\u0800", u"\u4E2D", u"\u00A0", u"\u2028", u"\u2029", u"\n",
        u"\uFDD0", u"\uFDD1", u"\uFDD2", u"\uFDD3", u"\uFDD4", u"\uFDEF", u"\uFDEE", u"\uFDF0", u"\uFFFD", u"\uFFFF",
        u"\U0001F600", u"\U0010FFFF", std::u16string(1, char16_t(0xD83D)), std::u16string(1, char16_t(0xDE00)),
        u"abcdefghijklmnop"};
    return units;
}

QString Units(const std::u16string& S) { return QString(reinterpret_cast<const QChar*>(S.data()), qsizetype(S.size())); }

// Document text of Size units or a few more, drawn from DocumentUnits; with LongBlocks a break
// (what the document takes for one: LF, U+2029 and its frame marks) is kept only once in some
// 200 draws, the others become letters, so that the blocks hold some 2000 units each.
std::u16string DrawnUnits(TSeededNumbers& Next, size_t Size, bool LongBlocks) {
    const auto& units = DocumentUnits();
    std::u16string t;
    while (t.size() < Size) {
        const std::u16string& u = units[Next(uint32_t(units.size()))];
        const bool isBreak = u == u"\n" || u == u"\u2029" || u == u"\uFDD0" || u == u"\uFDD1";
        t += !LongBlocks || !isBreak ? u : Next(200) == 0 ? u : u"a";
    }
    return t;
}

// Equal texts, or where they part (a few bytes around the first difference, escaped).
::testing::AssertionResult SameBytes(const std::string& Got, const std::string& Want) {
    if (Got == Want) return ::testing::AssertionSuccess();
    const size_t at = std::mismatch(Got.begin(), Got.begin() + std::min(Got.size(), Want.size()), Want.begin()).first -
                      Got.begin();
    auto around = [at](const std::string& S) {
        std::string out;
        for (size_t i = at > 8 ? at - 8 : 0; i < std::min(S.size(), at + 8); ++i) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(S[i])));
            out += S[i] >= 0x20 && S[i] < 0x7F ? std::string(1, S[i]) : std::string(hex);
        }
        return out;
    };
    return ::testing::AssertionFailure() << "the texts (" << Got.size() << " and " << Want.size()
                                         << " bytes) part at byte " << at << ": got \"" << around(Got)
                                         << "\", expected \"" << around(Want) << "\"";
}

}  // namespace

// The text handed out is exactly what it was before the memo converted it in one pass, for
// any content of the document: surrogates with and without their partner, stand-ins and
// their escapes, breaks and runs of ASCII, next to each other in any order, and pairs of
// units that belong together at every place where the conversion cuts the text into
// pieces (every 16384 units of the whole text) or steps (eight units at a time).
TEST(AdvancedMemo, TextIsTheOldConversionOfAnyDocument) {
    TAdvancedMemo m;
    QTextDocument& doc = *m.document();
    auto check = [&](const QString& Content, const std::string& Case) {
        doc.clear();
        QTextCursor(&doc).insertText(Content);
        ASSERT_TRUE(SameBytes(m.Text(), TextTheOldWay(doc))) << Case;
    };
    const auto& units = DocumentUnits();
    for (size_t i = 0; i < units.size(); ++i)
        for (size_t j = 0; j < units.size(); ++j)
            for (size_t k = 0; k < units.size(); ++k)
                check(Units(units[i] + units[j] + units[k]), std::to_string(i) + " " + std::to_string(j) + " " +
                                                              std::to_string(k));
    if (HasFatalFailure()) return;
    // Two of them after a run of letters.
    const std::u16string longRun(3100, u'x');
    for (size_t i = 0; i < units.size(); ++i)
        for (size_t j = 0; j < units.size(); ++j)
            check(Units(longRun + units[i] + units[j]), std::to_string(i) + " " + std::to_string(j) + " after a long run");
    if (HasFatalFailure()) return;
    // Long random texts, made again from the same seed each run.
    TSeededNumbers next{2024u};
    for (int round = 0; round < 12; ++round) {
        check(Units(DrawnUnits(next, 40000, false)), "random " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
    // Long blocks of the same units (a break in some 2000 units): pairs that belong together
    // fall on every kind of cut between the pieces.
    for (int round = 0; round < 12; ++round) {
        check(Units(DrawnUnits(next, 60000, true)), "long blocks " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
    // Runs of letters of two bytes in UTF-8 (Cyrillic, the last of them U+07FF) among
    // ASCII and letters of three, starting at every place of a step of eight.
    const std::u16string run = u"\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043A\u043B"
                               u"\u0080\u07FF\u0800\u007F \u00E4\u00F6\u00FC\u00DF\u00E9\u00E8\u00EA\u00EB\u00EF";
    for (size_t at = 0; at < 16; ++at)
        check(Units(std::u16string(at, u'x') + run + run + u"abc" + run), "run at " + std::to_string(at));
    // A pair that belongs together across the cut between two pieces or two steps.
    const std::u16string pairs[] = {u"\U0001F600", u"\uFDEF\uFDD2", u"\uFDEF\uFDD4", u"\uFDEF\uFDEF",
                                    u"\u2029\u2029"};
    for (const std::u16string& pair : pairs)
        for (size_t at : {size_t(7), size_t(8), size_t(16382), size_t(16383), size_t(16384), size_t(16385),
                          size_t(16386), size_t(27309), size_t(27310), size_t(32767)})
            check(Units(std::u16string(at, u'x') + pair + u"tail"), "pair at " + std::to_string(at));
}

// Set and handed out again, any bytes come back as the string class reads them, with each
// line end (CR LF, LF or CR alone) and each paragraph separator as CR LF: bytes that are no
// UTF-8, frame marks and their stand-ins, CR and LF in any order, lines of any length.
TEST(AdvancedMemo, SetTextTakesAnyBytesAndLineEnds) {
    const std::string pieces[] = {"a",        "\r",       "\n",       "\r\n",     "\n\r",      "\xC3",
                                  "\xA9",     "\xE2\x80", "\xFF",     "\uFDD0",   "\uFDD2",    "\uFDEF",
                                  "\u2029",   "\u2028",   "\u00E9",   "\U0001F600", "\xF0\x9F", "longer line text"};
    auto expected = [](const std::string& Bytes) {
        QString t = QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const qsizetype lines = t.count(QLatin1Char('\n')) + 1;
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return std::pair{t.toStdString(), int(lines)};
    };
    TAdvancedMemo m;
    TSeededNumbers next{77u};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const uint32_t count = round < 2000 ? next(8) : 200 + next(4000);
        for (uint32_t p = 0; p < count; ++p) bytes += pieces[next(std::size(pieces))];
        ASSERT_TRUE(m.SetText(bytes));
        const auto [text, lines] = expected(bytes);
        ASSERT_TRUE(SameBytes(m.Text(), text)) << "round " << round;
        ASSERT_EQ(m.document()->blockCount(), lines) << "round " << round;
    }
}

namespace {

std::pair<std::string, std::vector<std::string>> AsTheMemoGivesItBack(const std::string& Bytes);

std::string HexOf(const std::string& Bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : Bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Python's judgement of texts set into the memo: each line of Cases holds the bytes set and
// the memo's text (in hex, apart by a blank). The text must be well-formed UTF-8, and the
// same characters as the codec reads the bytes (errors replaced), each line end as CR LF and
// each run of replacement characters as one (the string class replaces each byte of a
// sequence cut short, the codec the sequence). Prints where the first dozen cases that
// differ part, and how many differ.
const char* const kUtf8JudgeScript =
    "import sys, re\n"
    "def norm(s):\n"
    "    s = s.replace('\\r\\n', '\\n').replace('\\r', '\\n').replace('\\u2029', '\\n').replace('\\n', '\\r\\n')\n"
    "    return re.sub('\\ufffd+', '\\ufffd', s)\n"
    "n = bad = 0\n"
    "for line in open(sys.argv[1]):\n"
    "    given, got = (bytes.fromhex(h) for h in line.split())\n"
    "    n += 1\n"
    "    try: text = norm(got.decode('utf-8'))\n"
    "    except UnicodeDecodeError as e: text = 'no UTF-8: ' + str(e)\n"
    "    want = norm(given.decode('utf-8', 'replace'))\n"
    "    if text == want: continue\n"
    "    bad += 1\n"
    "    if bad > 12: continue\n"
    "    i = next((k for k in range(min(len(text), len(want))) if text[k] != want[k]), min(len(text), len(want)))\n"
    "    print('at character', i, 'of', len(given), 'bytes:', ascii(text[max(0, i - 4):i + 8]), 'want', ascii(want[max(0, i - 4):i + 8]))\n"
    "if bad: print(bad, 'cases differ')\n"
    "print('checked', n)\n";

}  // namespace

// Ill-formed UTF-8 of every shape goes in as the string class reads it, alone and where the
// load in one pass cuts its input: at the end of the text, at each place of a step of
// sixteen bytes, where its buffer of 64K units fills (within a line and after line ends),
// and before a line end. Overlong forms, surrogates (U+D800 to U+DFFF), code points above
// U+10FFFF, lead bytes of five and six bytes, stray continuation bytes and sequences cut
// short, beside the well-formed characters at the edges of each length: the memo's text is
// what the general way makes of the same bytes, and Python's codec reads the same characters.
TEST(AdvancedMemo, IllFormedUtf8GoesInAsTheStringClassReadsIt) {
    REQUIRE_JUDGE("python3");
    const std::string shapes[] = {
        // Overlong forms.
        "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
        // Surrogates, alone and as a pair written in three bytes each.
        "\xED\xA0\x80", "\xED\xAF\xBF", "\xED\xB0\x80", "\xED\xBF\xBF", "\xED\xA0\xBD\xED\xB8\x80",
        // Above U+10FFFF, and lead bytes of longer forms.
        "\xF4\x90\x80\x80", "\xF4\xBF\xBF\xBF", "\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF", "\xF8\x88\x80\x80\x80",
        "\xFC\x84\x80\x80\x80\x80", "\xFE", "\xFF",
        // Continuation bytes alone, sequences cut short (by the end, by ASCII, by another lead).
        "\x80", "\xBF", "\x80\x80", "\xC3", "\xE2", "\xE2\x82", "\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xF4\x8F\xBF",
        "\xC3" "A", "\xE2\x82" "A", "\xF0\x9F\x98" "A", "\xC3\xC3\xA9", "\xE2\xE2\x82\xAC", "\xC3\n", "\xE2\x82\r\n",
        // Well-formed at the edges of each length.
        "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"};
    // Where the shape stands: before and after it.
    std::vector<std::pair<std::string, std::string>> places = {{"", ""}, {"abc", ""}, {"", "\ntail"}, {"x", "\r\n"}};
    for (size_t at = 0; at < 18; ++at) places.emplace_back(std::string(at, 'x'), "tail");
    // The buffer fills at 64K units: inside one long line, and inside and at the end of a
    // line of a text of many.
    std::string lines;
    while (lines.size() < 65536) lines += "a line of words\n";
    for (const size_t at : {65535, 65536})
        for (const std::string& filler : {std::string(at, 'x'), lines.substr(0, at)}) places.emplace_back(filler, "tail");
    TAdvancedMemo m;
    std::string cases;
    for (const std::string& shape : shapes) {
        for (const auto& [before, after] : places) {
            const std::string bytes = before + shape + after;
            ASSERT_TRUE(m.SetText(bytes));
            const std::string text = m.Text();
            const std::string where = HexOf(shape) + " after " + std::to_string(before.size()) + " bytes";
            const auto [want, wantLines] = AsTheMemoGivesItBack(bytes);
            ASSERT_TRUE(SameBytes(text, want)) << where;
            ASSERT_EQ(m.LineCount(), int(std::max<size_t>(1, wantLines.size()))) << where;
            cases += HexOf(bytes) + " " + HexOf(text) + "\n";
        }
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lexavo_memo_utf8_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << cases;
    const TCommandRun judge = RunPython(kUtf8JudgeScript, {file.string()});
    std::filesystem::remove(file);
    const std::string done = "checked " + std::to_string(std::size(shapes) * places.size()) + "\n";
    ASSERT_TRUE(judge.Ok()) << judge.Describe();
    EXPECT_EQ(judge.Out, done);
}

// A text goes into the memo a piece of 64 KiB at a time, each piece cut where the string class
// reading the whole text begins a character, and never between CR and LF: whatever bytes stand
// across the end of a piece in a line longer than one (a character of four bytes or three and
// stray continuation bytes behind it, more continuation bytes than a sequence has, sequences
// cut short, CR and LF, a paragraph separator), and random bytes of every kind there, the memo
// holds what the string class makes of the whole text, in as many lines.
TEST(AdvancedMemo, PiecesOfALoadDecodeAsInsideTheWholeText) {
    constexpr size_t kPiece = 64 * 1024;
    TAdvancedMemo m;
    auto expectWhole = [&](const std::string& Bytes, const std::string& Where) {
        ASSERT_TRUE(m.SetText(Bytes));
        const auto [want, lines] = AsTheMemoGivesItBack(Bytes);
        ASSERT_TRUE(SameBytes(m.Text(), want)) << Where;
        ASSERT_EQ(m.LineCount(), int(std::max<size_t>(1, lines.size()))) << Where;
    };
    const std::string shapes[] = {"\xF0\x9F\x98\x80\x80", "\xE2\x82\xAC\x80\x80", "\xF0\x9F\x98\x80",
                                  "\xC3\xA9\x80\x80\x80", "\x80\x80\x80\x80\x80", "\xED\xA0\x80\x80",
                                  "\xF0\x9F\x98",          "\xE0\x80\x80\x80",     "\r\n",
                                  "\r\r\n",                "\r\n\n",                "\xE2\x80\xA9"};
    for (const std::string& shape : shapes)
        for (size_t before = 0; before <= shape.size(); ++before)
            expectWhole(std::string(kPiece - before, 'x') + shape + "tail",
                        HexOf(shape) + " with " + std::to_string(before) + " bytes before the end of the piece");
    const unsigned char bytes[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE2,
                                   0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 'a', '\r', '\n'};
    TSeededNumbers next{120u};
    for (int round = 0; round < 200; ++round) {
        std::string text(kPiece - 8, 'x');
        for (int i = 0; i < 16; ++i) text += char(bytes[next(uint32_t(std::size(bytes)))]);
        expectWhole(text + "tail", HexOf(text.substr(kPiece - 8)) + " across the end of the piece");
    }
}

// A byte order mark at the start of a text is dropped, as the string class reads UTF-8; the
// same character (U+FEFF) anywhere else stays, also where the load's pieces of 64 KiB begin:
// after a line end, and inside a line longer than a piece.
TEST(AdvancedMemo, ByteOrderMarkIsDroppedOnlyAtTheStart) {
    const std::string bom = "\xEF\xBB\xBF";
    std::string lines;
    while (lines.size() < 65000) lines += "a line of words\n";
    const std::string texts[] = {bom + "a\n" + bom + "b", bom + std::string(65533, 'x') + bom + "y",
                                 bom + lines + bom + std::string(1000, 'z'), lines + bom + "\n" + bom};
    for (const std::string& text : texts) {
        TAdvancedMemo m;
        ASSERT_TRUE(m.SetText(text));
        const QString got = QString::fromStdString(m.Text());
        int marks = 0;
        for (size_t at = text.find(bom); at != std::string::npos; at = text.find(bom, at + 1)) ++marks;
        EXPECT_EQ(got.count(QChar(0xFEFF)), text.rfind(bom, 0) == 0 ? marks - 1 : marks) << text.size() << " bytes";
        EXPECT_TRUE(SameBytes(m.Text(), AsTheMemoGivesItBack(text).first));
    }
}

// Handing out the text takes time in proportion to its length, whatever the number of its
// lines: 20 MB in a million lines, against converting the document's raw text to UTF-8
// once. The string class replacing every paragraph break moved the rest of the text for
// each batch of breaks it found (eleven times the reference here, twenty seconds for
// 100 MB).
TEST(AdvancedMemo, TextTakesTimeInProportionToItsLength) {
    std::string text;
    while (text.size() < (20u << 20)) text += "Zeilen mit W\u00F6rtern\r\n";
    TAdvancedMemo m;
    ASSERT_TRUE(m.SetText(text));
    ASSERT_GT(m.Lines().size(), 990000u);
    std::string out;
    qsizetype reference = 0;
    EXPECT_TRUE(CpuWithin(5, [&] { out = m.Text(); }, [&] { reference = m.document()->toRawText().toUtf8().size(); }));
    EXPECT_GT(reference, 0);
    EXPECT_TRUE(SameBytes(out, text));
}

// Copy hands out the text as it is, paste and drop take it so: a copy pasted into the
// same memo gives back the same text, and text from elsewhere arrives unchanged.
TEST(AdvancedMemo, CopyAndPasteKeepEveryCharacter) {
    TAdvancedMemo m;
    const std::string text = "no\u00A0break \uFDD0 \uFDD2\uFDEF\U0010FFFE\u2028end";
    m.SetText(text + "\r\nsecond");
    m.selectAll();
    m.CopyToClipboard();
    QClipboard* cb = QApplication::clipboard();
    EXPECT_EQ(cb->text().toStdString(), text + "\nsecond");
    // Pasted at the end, the copy doubles the text exactly.
    QTextCursor c = m.textCursor();
    c.movePosition(QTextCursor::End);
    m.setTextCursor(c);
    m.paste();
    EXPECT_EQ(m.Text(), text + "\r\nsecond" + text + "\r\nsecond");
    // Text put on the clipboard by another program.
    cb->setText(QString::fromUtf8("\uFDD1x\uFDD3"));
    m.clear();
    m.paste();
    EXPECT_EQ(m.Text(), "\uFDD1x\uFDD3");
    EXPECT_EQ(m.document()->blockCount(), 1);
    // A drop goes the same way.
    QMimeData dropped;
    dropped.setText(QString::fromUtf8("\uFDD0\uFDD1"));
    m.clear();
    m.resize(200, 100);
    m.show();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.viewport(), &enter);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.viewport(), &move);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.viewport(), &drop);
    EXPECT_EQ(m.Text(), "\uFDD0\uFDD1");
}

// A selection goes to the clipboard exactly as it went before the memo handed it out in one
// pass (in UTF-8, as other programs take it, each line break LF), of any content: in
// documents of long blocks and of short ones, the whole text and selections that start and end
// anywhere, inside a block, at and next to its start and end, between a stand-in and its
// escape and between the halves of a surrogate pair; and a selection of less than half of a
// long document, taken out a stretch of 2^20 units at a time, with a surrogate pair and an
// escaped stand-in across the ends of its stretches.
TEST(AdvancedMemo, SelectionGoesToTheClipboardAsBefore) {
    TAdvancedMemo m;
    QTextDocument& doc = *m.document();
    QClipboard* clipboard = QApplication::clipboard();
    TSeededNumbers next{99u};
    for (int round = 0; round < 16; ++round) {
        doc.clear();
        QTextCursor(&doc).insertText(Units(DrawnUnits(next, 30000, round % 2 == 0)));
        const int end = doc.characterCount() - 1;
        std::vector<std::pair<int, int>> ranges = {{0, end}};
        for (int k = 0; k < 40; ++k) {
            const int a = int(next(uint32_t(end + 1))), b = int(next(uint32_t(end + 1)));
            ranges.emplace_back(std::min(a, b), std::max(a, b));
        }
        for (int k = 0; k < 12; ++k) {
            const QTextBlock b = doc.findBlockByNumber(int(next(uint32_t(doc.blockCount()))));
            const QTextBlock c = doc.findBlockByNumber(int(next(uint32_t(doc.blockCount()))));
            const int from = b.position() - 1 + int(next(3)), to = c.position() + c.length() - 2 + int(next(3));
            ranges.emplace_back(std::clamp(std::min(from, to), 0, end), std::clamp(std::max(from, to), 0, end));
        }
        for (const auto& [from, to] : ranges) {
            if (from == to) continue;
            QTextCursor c(&doc);
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            m.setTextCursor(c);
            m.CopyToClipboard();
            const std::string want = SelectionTheOldWay(m.textCursor());
            const std::string what = "round " + std::to_string(round) + ", " + std::to_string(from) + " to " +
                                     std::to_string(to) + " of " + std::to_string(end);
            ASSERT_TRUE(clipboard->mimeData());
            ASSERT_TRUE(SameBytes(clipboard->mimeData()->data(QStringLiteral("text/plain")).toStdString(), want)) << what;
            ASSERT_TRUE(SameBytes(clipboard->text().toStdString(), want)) << what;
        }
    }
    // A document of many edits, whose text lies in its buffer out of order and in many
    // pieces, an escaped stand-in, an escaped escape and a surrogate pair among them split
    // across two.
    for (int round = 0; round < 4; ++round) {
        doc.clear();
        QTextCursor c(&doc);
        c.insertText(Units(DrawnUnits(next, 2000, round % 2 == 0)));
        for (int k = 0; k < 300; ++k) {
            c.setPosition(int(next(uint32_t(doc.characterCount()))));
            c.insertText(Units(DrawnUnits(next, 1 + next(40), k % 2 == 0)));
        }
        for (const std::u16string& halves :
             {std::u16string(u"\uFDEF\uFDD3"), std::u16string(u"\uFDEF\uFDEF"), std::u16string(u"\U0001F600")}) {
            c.setPosition(int(next(uint32_t(doc.characterCount()))));
            c.insertText(QString(QChar(halves[0])) + QStringLiteral("tail"));
            c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 4);
            c.insertText(QString(QChar(halves[1])));
        }
        const int end = doc.characterCount() - 1;
        for (int k = 0; k < 30; ++k) {
            const int a = int(next(uint32_t(end + 1))), b = int(next(uint32_t(end + 1)));
            QTextCursor s(&doc);
            s.setPosition(k == 0 ? 0 : std::min(a, b));
            s.setPosition(k == 0 ? end : std::max(a, b), QTextCursor::KeepAnchor);
            m.setTextCursor(s);
            m.CopyToClipboard();
            ASSERT_TRUE(clipboard->mimeData());
            ASSERT_TRUE(SameBytes(clipboard->mimeData()->data(QStringLiteral("text/plain")).toStdString(),
                                  SelectionTheOldWay(m.textCursor())))
                << "edited document, round " << round << ", " << s.selectionStart() << " to " << s.selectionEnd();
        }
        ASSERT_TRUE(SameBytes(m.Text(), TextTheOldWay(doc))) << "edited document, round " << round;
    }
    // Across the pieces a long document is handed out in: at the last unit of a piece from
    // From, a high surrogate or an escape, or an escaped escape that ends the piece before a
    // stand-in (which is then one on its own).
    constexpr int kStretch = 64 * 1024;
    const std::pair<std::u16string, const char*> ends[] = {{u"\U0001F600", "a surrogate pair"},
                                                           {u"\uFDEF\uFDD2", "an escaped stand-in"},
                                                           {u"\uFDEF\uFDEF\uFDD2", "an escaped escape"}};
    for (int from = 5; from <= 7; ++from) {
        const auto& [units, what] = ends[from - 5];
        std::u16string text(5 * kStretch, u'x');
        for (size_t i = 1000; i < text.size(); i += 997) text[i] = u'\u2029';
        for (int k = 1; k <= 2; ++k) {
            const size_t at = size_t(from + k * kStretch - 1) - (units.size() == 3 ? 1 : 0);
            text.replace(at, units.size(), units);
        }
        doc.clear();
        QTextCursor(&doc).insertText(Units(text));
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(from + 2 * kStretch + 1000, QTextCursor::KeepAnchor);
        m.setTextCursor(c);
        m.CopyToClipboard();
        ASSERT_TRUE(clipboard->mimeData());
        EXPECT_TRUE(SameBytes(clipboard->mimeData()->data(QStringLiteral("text/plain")).toStdString(),
                              SelectionTheOldWay(m.textCursor())))
            << what << " across the pieces";
    }
}

// A memo takes no files: dragged from a file manager, as their list of addresses alone or
// with the addresses as text beside it, files are refused as a whole (the pointer shows that
// nothing can be dropped there) and the memo keeps its text, selection and undo, says
// nothing and inserts no "file:///" address. A web address dragged with its text is a text
// and goes in. (A window that takes dropped files takes them over its memos itself.)
TEST(AdvancedMemo, DraggedFilesAreRefusedAndWebAddressesAreText) {
    const std::string file = "/tmp/some folder/a\xC3\xA4.txt";
    TAdvancedMemo m;
    m.resize(200, 100);
    m.show();
    int notRead = 0;
    for (const bool withText : {false, true})
        for (const bool handler : {false, true}) {
            const std::string where = std::string(withText ? "with text" : "alone") + (handler ? ", handler" : "");
            m.OnTextNotRead = nullptr;
            if (handler) m.OnTextNotRead = [&](QObject*, bool) { ++notRead; };
            m.SetText("kept");
            m.moveCursor(QTextCursor::End);
            m.insertPlainText(QStringLiteral("!"));
            m.selectAll();
            std::unique_ptr<QMimeData> data = FileDragData({file}, withText);
            const TDropAnswer answer = DragAndDropAt(&m, MiddleInWindow(m.viewport()), data.get());
            // Also dropped when the source does not wait for the answer to its moves.
            DropOnMemo(&m, data.get());
            EXPECT_FALSE(answer.Accepted) << where;
            EXPECT_TRUE(TakeMessageBoxes().empty()) << where;
            EXPECT_EQ(notRead, 0) << where;
            EXPECT_EQ(m.Text(), "kept!") << where;
            EXPECT_EQ(m.textCursor().selectedText().toStdString(), "kept!") << where;
            m.undo();
            EXPECT_EQ(m.Text(), "kept") << where << ": the memo's last edit is still the one undone";
        }
    QMimeData web;
    web.setUrls({QUrl("http://example.com/a.txt")});
    web.setText(QStringLiteral("http://example.com/a.txt"));
    m.SetText("kept");
    m.selectAll();
    // Below the only line: at the end of the text.
    const TDropAnswer answer = DragAndDropAt(&m, MiddleInWindow(m.viewport()), &web);
    EXPECT_TRUE(answer.Accepted);
    EXPECT_EQ(m.Text(), "kepthttp://example.com/a.txt");
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// A paste or drop that brings no text, or more than the free memory takes, leaves the memo's
// text (and its selection) as it was, and a memo without a handler of its own says why in a
// message box.
TEST(AdvancedMemo, RefusedPasteOrDropSaysWhyAndKeepsTheText) {
    for (const TRefusalCase& c : kRefusalCases) {
        TAdvancedMemo m;
        m.resize(200, 100);
        m.show();
        m.SetText("kept");
        m.selectAll();
        ASSERT_TRUE(BringRefusedText(&m, c)) << c.Name;
        const std::vector<std::string> said = TakeMessageBoxes();
        EXPECT_EQ(said.size(), 1u) << c.Name << ": the memo says why";
        if (!said.empty()) {
            EXPECT_NE(said[0].find(c.Said), std::string::npos) << c.Name << ": " << said[0];
        }
        EXPECT_EQ(m.Text(), "kept") << c.Name;
        EXPECT_EQ(m.textCursor().selectedText().toStdString(), "kept") << c.Name;
    }
    // And a text that comes is taken.
    TAdvancedMemo m;
    m.SetText("kept");
    m.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral(" small"));
    PasteWithKeys(&m);
    EXPECT_EQ(m.Text(), "kept small");
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// With handlers assigned, a refused paste or drop goes to them and the memo shows nothing of
// its own; a text set by a command and refused for its size is said by the handler alone
// (SetText answers false), never in a box of the memo's own. The handler learns whether the
// user brought the text or a command set it.
TEST(AdvancedMemo, RefusalsGoToTheHandlersWhereAssigned) {
    TAdvancedMemo m;
    m.resize(200, 100);
    m.show();
    m.SetText("kept");
    std::vector<bool> notRead;
    std::vector<int64_t> tooLarge;
    std::vector<bool> brought;
    m.OnTextNotRead = [&](QObject*, bool Dropped) { notRead.push_back(Dropped); };
    m.OnTextTooLarge = [&](QObject*, int64_t Needed, bool Brought) {
        tooLarge.push_back(Needed);
        brought.push_back(Brought);
    };
    QApplication::clipboard()->setMimeData(new TTextThatNeverCame);
    PasteWithKeys(&m);
    TTextThatNeverCame never;
    DropOnMemo(&m, &never);
    EXPECT_EQ(notRead, (std::vector<bool>{false, true}));
    QApplication::clipboard()->setText(QStringLiteral("small"));
    {
        TAddressSpaceHeadroom little(4 << 20);
        ASSERT_TRUE(little.Ok());
        PasteWithKeys(&m);
        EXPECT_FALSE(m.SetText("other"));
    }
    ASSERT_EQ(tooLarge.size(), 2u);
    // At least what the text takes in an empty memo.
    EXPECT_GE(tooLarge[0], TAdvancedMemo::MemoryNeeded(QStringLiteral("small")));
    EXPECT_EQ(brought, (std::vector<bool>{true, false})) << "the paste is brought, the command's text set";
    EXPECT_EQ(m.Text(), "kept");
    EXPECT_TRUE(TakeMessageBoxes().empty());

    TAdvancedMemo plain;
    {
        TAddressSpaceHeadroom little(4 << 20);
        EXPECT_FALSE(plain.SetText("other"));
    }
    EXPECT_TRUE(TakeMessageBoxes().empty()) << "a command's text is refused without a box";
}

TEST(AdvancedMemo, CopyHookCanForbidOrSupplyText) {
    TAdvancedMemo m;
    m.SetText("hello world");
    QClipboard* cb = QApplication::clipboard();
    cb->setText("before");
    bool allow = false;
    std::string supply;
    m.OnCopyToClipboard = [&](QObject*, std::string& text, bool& can) {
        text = supply;
        can = allow;
    };
    m.selectAll();
    m.CutToClipboard();
    EXPECT_EQ(m.Text(), "hello world");  // a forbidden cut keeps the text
    EXPECT_EQ(cb->text().toStdString(), "before");
    QKeyEvent copyKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&m, &copyKey);
    EXPECT_EQ(cb->text().toStdString(), "before");

    // Allowed with nothing selected: the hook's text stays on the clipboard.
    allow = true;
    supply = "from hook";
    QTextCursor c = m.textCursor();
    c.clearSelection();
    m.setTextCursor(c);
    m.CopyToClipboard();
    EXPECT_EQ(cb->text().toStdString(), "from hook");
    // With a selection the memo's own copy follows and wins.
    m.selectAll();
    m.CopyToClipboard();
    EXPECT_EQ(cb->text().toStdString(), "hello world");
}

TEST(AdvancedMemo, KeyUpAndMouseDownEventsFollowNotifications) {
    TAdvancedMemo m;
    m.resize(200, 100);
    std::vector<std::string> order;
    m.OnCaretChange = [&](QObject*, int, int) { order.push_back("caret"); };
    m.OnFirstVisibleLineChange = [&](QObject*, int) { order.push_back("first"); };
    m.OnKeyUp = [&](QObject*, int, Qt::KeyboardModifiers) { order.push_back("keyup"); };
    m.OnMouseDown = [&](QObject*, Qt::MouseButton, int, int) { order.push_back("mousedown"); };
    KeyUp(m);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m.viewport(), &press);
    EXPECT_EQ(order, (std::vector<std::string>{"caret", "first", "keyup", "caret", "mousedown"}));
}

namespace {

// Shows the memo wrapping its lines at its width.
void ShowWrapping(TAdvancedMemo& m, int Height) {
    m.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m.resize(260, Height);
    m.show();
    QApplication::processEvents();
}

// Line texts of a block, laid out.
QStringList LinesOf(TAdvancedMemo& m, const QTextBlock& b) {
    m.document()->documentLayout()->blockBoundingRect(b);
    QStringList lines;
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
        lines << b.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    return lines;
}

// Every line of the memo fits its width, and a line ends inside a word only when the word
// is the over-long one.
void ExpectWrappedAtWords(TAdvancedMemo& m, const QString& overlong) {
    const qreal available = m.viewport()->width() - 2 * m.document()->documentMargin();
    for (QTextBlock b = m.document()->firstBlock(); b.isValid(); b = b.next()) {
        const QStringList lines = LinesOf(m, b);
        const QTextLayout* layout = b.layout();
        const QString t = b.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            EXPECT_LE(layout->lineAt(i).naturalTextWidth(), available) << lines[i].toStdString();
            const int end = layout->lineAt(i).textStart() + layout->lineAt(i).textLength();
            if (end <= 0 || end >= t.size() || t[end - 1].isSpace() || t[end].isSpace()) continue;
            const qsizetype wordStart = t.lastIndexOf(QLatin1Char(' '), end) + 1;
            EXPECT_TRUE(t.mid(wordStart).startsWith(overlong))
                << "broken inside a word: " << lines[i].toStdString() << "|" << t.mid(end, 8).toStdString();
        }
    }
    EXPECT_EQ(m.horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(m.horizontalScrollBar()->isVisible());
}

}  // namespace

// With line wrapping on, lines break between words in every block: blanks at the start of a
// line keep the word behind them whole while another block holds a word longer than a line,
// which alone is broken; no horizontal scroll bar is needed.
TEST(AdvancedMemo, WrapsAtWordBoundariesInEveryBlock) {
    TAdvancedMemo m;
    ShowWrapping(m, 300);
    const QFontMetricsF fm(m.font());
    // Leading blanks that leave too little room for the word on the first line.
    const qreal available = m.viewport()->width() - 2 * m.document()->documentMargin();
    const int blanks = int((available - fm.horizontalAdvance("Prea")) / fm.horizontalAdvance(' '));
    ASSERT_GT(blanks, 0);
    const QString overlong(200, QLatin1Char('x'));
    const QString text = QString(blanks, QLatin1Char(' ')) + "Preamble of the text\nshort " + overlong +
                         " end\nthe quick brown fox jumps over the lazy dog and runs far away";
    m.SetText(text.toStdString());
    QApplication::processEvents();
    const QTextBlock first = m.document()->firstBlock();
    QStringList lines = LinesOf(m, first);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(blanks, QLatin1Char(' ')));
    EXPECT_TRUE(lines[1].startsWith("Preamble")) << lines[1].toStdString();
    ExpectWrappedAtWords(m, overlong);

    // The wrapping follows edits, the caret, a new width and the other wrap mode.
    QTextCursor c(first);
    c.insertText("  ");
    ExpectWrappedAtWords(m, overlong);
    EXPECT_TRUE(LinesOf(m, first)[1].startsWith("Preamble"));
    c.setPosition(0);
    m.setTextCursor(c);
    m.moveCursor(QTextCursor::Down);  // onto the word's line of the same block
    EXPECT_EQ(m.textCursor().blockNumber(), 0);
    EXPECT_EQ(first.layout()->lineForTextPosition(m.textCursor().positionInBlock()).lineNumber(), 1);
    // A click at the left end of that line puts the caret before the word.
    const QRect wordLine = m.cursorRect(m.textCursor());
    const QTextCursor clicked = m.cursorForPosition(QPoint(1, wordLine.center().y()));
    EXPECT_EQ(clicked.positionInBlock(), blanks + 2);
    EXPECT_GT(wordLine.top(), m.cursorRect(QTextCursor(first)).top());
    m.resize(180, 300);
    QApplication::processEvents();
    ExpectWrappedAtWords(m, overlong);
    m.resize(400, 300);
    QApplication::processEvents();
    ExpectWrappedAtWords(m, overlong);
    // Wider lines than the plain-text layout's would overlap the scroll bar.
    const QTextBlock last = m.document()->lastBlock();
    LinesOf(m, last);
    const qreal ours = last.layout()->lineAt(0).width();
    m.setWordWrapMode(QTextOption::WordWrap);
    LinesOf(m, last);
    EXPECT_EQ(last.layout()->lineAt(0).width(), ours);
    // Without wrapping a block is one line and the scroll bar reaches its end.
    m.setLineWrapMode(QPlainTextEdit::NoWrap);
    QApplication::processEvents();
    EXPECT_EQ(LinesOf(m, first).size(), 1);
    EXPECT_GT(m.horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(m.horizontalScrollBar()->isVisible());
}

// A new width or font of a wrapping memo (resized, zoomed, or resized behind another tab
// and shown again) lays out anew only the blocks it shows, and each other block when it is
// next shown: the blocks far below keep their lines and line counts until then (the editor
// would clear every block of the text at once), and are then laid out as a memo made at
// that width and font lays them out.
TEST(AdvancedMemo, NewWidthOrFontLaysOutOnlyTheShownBlocks) {
    QTabWidget tabs;
    auto* other = new QWidget;
    auto* m = new TAdvancedMemo;
    tabs.addTab(other, QStringLiteral("other"));
    tabs.addTab(m, QStringLiteral("memo"));
    tabs.setCurrentWidget(m);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tabs.resize(300, 220);
    tabs.show();
    QApplication::processEvents();
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " of a text whose words fill more than one line of the memo\n";
    ASSERT_TRUE(m->SetText(text));
    QApplication::processEvents();
    auto* layout = qobject_cast<TMemoDocumentLayout*>(m->document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    for (QTextBlock b = m->document()->firstBlock(); b.isValid(); b = b.next()) layout->blockBoundingRect(b);
    const QTextBlock far = m->document()->findBlockByNumber(2500);

    struct TChange {
        const char* Name;
        std::function<void()> Make;
    };
    const TChange changes[] = {
        {"narrower", [&] { tabs.resize(230, 220); }},
        {"wider", [&] { tabs.resize(380, 220); }},
        {"a larger font",
         [&] {
             QFont f = m->font();
             f.setPointSize(f.pointSize() + 2);
             m->setFont(f);
         }},
        {"resized behind another tab",
         [&] {
             tabs.setCurrentWidget(other);
             QApplication::processEvents();
             tabs.resize(260, 220);
             QApplication::processEvents();
             tabs.setCurrentWidget(m);
         }},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        const int farLines = far.lineCount();
        ASSERT_GT(farLines, 1);
        const int64_t before = layout->LaidOutBlocks();
        change.Make();
        QApplication::processEvents();
        m->viewport()->repaint();
        EXPECT_LT(layout->LaidOutBlocks() - before, 100) << "only the blocks shown are laid out";
        EXPECT_EQ(far.lineCount(), farLines) << "a block not shown keeps its lines until it is shown";

        // Shown and far blocks alike are laid out as a memo made at this width and font.
        TAdvancedMemo fresh;
        fresh.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        fresh.setFont(m->font());
        fresh.resize(m->size());
        fresh.show();
        ASSERT_TRUE(fresh.SetText(text));
        QApplication::processEvents();
        ASSERT_EQ(fresh.viewport()->width(), m->viewport()->width());
        for (const int n : {0, 1, 2500, 2999}) {
            const QTextBlock ours = m->document()->findBlockByNumber(n);
            EXPECT_EQ(LinesOf(*m, ours), LinesOf(fresh, fresh.document()->findBlockByNumber(n))) << "block " << n;
        }
        EXPECT_NE(far.lineCount(), 0);
    }
}

// The document's height in lines follows the wrapped lines: the end of a long text can be
// scrolled to and the caret moved there stays in view.
TEST(AdvancedMemo, ScrollsToTheEndOfWrappedText) {
    TAdvancedMemo m;
    ShowWrapping(m, 200);
    std::string text = std::string(300, 'y') + "\n";
    for (int i = 0; i < 300; ++i) text += std::string(40, ' ') + "Preamble " + std::to_string(i) + "\n";
    text += "last";
    m.SetText(text);
    QApplication::processEvents();
    m.verticalScrollBar()->setValue(m.verticalScrollBar()->maximum());
    QApplication::processEvents();
    QTextCursor end(m.document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(m.viewport()->rect().contains(m.cursorRect(end)));
    m.moveCursor(QTextCursor::Start);
    QApplication::processEvents();
    m.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    EXPECT_TRUE(m.viewport()->rect().contains(m.cursorRect()));
    int lines = 0;
    for (QTextBlock b = m.document()->firstBlock(); b.isValid(); b = b.next()) lines += LinesOf(m, b).size();
    EXPECT_EQ(m.document()->lineCount(), lines);
}

// A stretch without a break opportunity far longer than a line (a line of letters without a
// blank, a long address) is broken where each line is full, between lines of ordinary
// words that still break at word boundaries: the lines are those of the plain editor in the
// same wrap mode, which differs from the memo only in blanks at the start of a line.
TEST(AdvancedMemo, LongStretchesWithoutBreaksWrapLikeThePlainEditor) {
    QString text;
    for (int i = 0; i < 6; ++i) text += "some words before ";
    text += QString(3000, QLatin1Char('x')) + " and after it a few more words, then ";
    text += QString(700, QLatin1Char('y')) + "-" + QString(40, QLatin1Char('z')) + " end";
    text += "\nshort line\n" + QString(5000, QLatin1Char('w'));
    TAdvancedMemo m;
    ShowWrapping(m, 300);
    QPlainTextEdit plain;
    plain.setFont(m.font());
    plain.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plain.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain.resize(m.size());
    plain.show();
    m.SetText(text.toStdString());
    plain.setPlainText(text);
    QApplication::processEvents();
    ASSERT_EQ(m.viewport()->width(), plain.viewport()->width());
    for (QTextBlock b = m.document()->firstBlock(), p = plain.document()->firstBlock(); b.isValid() && p.isValid();
         b = b.next(), p = p.next()) {
        const QStringList ours = LinesOf(m, b);
        plain.document()->documentLayout()->blockBoundingRect(p);
        QStringList theirs;
        for (int i = 0; i < p.layout()->lineCount(); ++i)
            theirs << p.text().mid(p.layout()->lineAt(i).textStart(), p.layout()->lineAt(i).textLength());
        EXPECT_EQ(ours, theirs) << "block " << b.blockNumber();
        if (b.length() > 1000) {
            EXPECT_GT(ours.size(), 10);
        }
    }
}

// Laying out a line without any blank takes time in proportion to its length, like a line
// of words of the same length; broken at the width of the memo, every line of it would
// otherwise pass over the rest of the line (a few seconds for a quarter of a megabyte, a
// minute for one megabyte).
TEST(AdvancedMemo, LineWithoutBlanksLaysOutAsFastAsWords) {
    const int length = 256 * 1024;
    std::string letters, words;
    while (int(letters.size()) < length) letters += "abcdefghij";
    while (int(words.size()) < length) words += "abcdefghi ";
    TAdvancedMemo m;
    ShowWrapping(m, 300);
    auto layOut = [&m](const std::string& Text) {
        const double seconds = CpuSecondsOf([&] {
            m.SetText(Text);
            m.document()->documentLayout()->blockBoundingRect(m.document()->firstBlock());
        });
        EXPECT_GT(m.document()->lineCount(), 1000);
        m.Clear();
        return seconds;
    };
    // The CPU time of the cheapest of three runs of each, taken in turns.
    double lettersTime = 1e9, wordsTime = 1e9;
    for (int run = 0; run < 3; ++run) {
        wordsTime = std::min(wordsTime, layOut(words));
        lettersTime = std::min(lettersTime, layOut(letters));
    }
    EXPECT_LT(lettersTime, 3 * wordsTime + 0.05) << "CPU time: letters " << lettersTime << " s, words " << wordsTime
                                                  << " s";
}

namespace {

// A shown memo with the counter's table of Latin and Arabic letters and the Arabic total
// row, in the table layout.
struct TTableMemo {
    TAdvancedMemo M;
    TTableMemo() {
        M.setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont f(QStringLiteral("Liberation Mono"));
        f.setPointSize(9);
        M.setFont(f);
        M.SetTableLayout(true);
        M.SetText(Text);
        M.resize(400, 300);
        M.show();
        QApplication::processEvents();
    }
    // Viewport point on the row's line (0-based), at the x of its character column.
    QPoint At(int Row, int Column) const {
        QTextCursor c(M.document()->findBlockByNumber(Row));
        const qreal cell = QFontMetricsF(M.font()).horizontalAdvance(QLatin1Char(' '));
        return QPoint(int(M.document()->documentMargin() + (Column + 0.3) * cell), M.cursorRect(c).center().y());
    }
    int PositionInRow() const { return M.textCursor().positionInBlock(); }
    static inline const std::string Text =
        "A         3  37.50%\r\n"
        "\u0628         3  37.50%\r\n"
        "\u0644\u0627        2  25.00%\r\n"
        "\u0627\u0644\u0625\u062c\u0645\u0627\u0644\u064a  8        \r\n";
};

void Click(TAdvancedMemo& M, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, P, M.viewport()->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Mods);
    QApplication::sendEvent(M.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, P, M.viewport()->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Mods);
    QApplication::sendEvent(M.viewport(), &release);
}

void Key(TAdvancedMemo& M, int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, K, Mods);
    QApplication::sendEvent(&M, &e);
}

}  // namespace

// In the table layout every cell of a row with right-to-left text is drawn in its own
// columns (the Arabic total's count under the counts, not left of its label), and the text
// stays the table's.
TEST(AdvancedMemo, TableLayoutDrawsEveryCellInItsColumns) {
    TTableMemo t;
    const std::vector<std::string> faults = TableCellsOutOfTheirColumns(&t.M);
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(t.M.Text(), TTableMemo::Text);
    // A larger font (Ctrl + wheel) and a typed character lay the rows out anew.
    Wheel(t.M, 120, Qt::ControlModifier);
    Wheel(t.M, 120, Qt::ControlModifier);
    QTextCursor c(t.M.document()->findBlockByNumber(1));
    c.insertText(QString::fromUtf8("\u0628"));
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QApplication::processEvents();
    const std::vector<std::string> zoomed = TableCellsOutOfTheirColumns(&t.M);
    EXPECT_TRUE(zoomed.empty()) << zoomed.front();
    EXPECT_EQ(t.M.Text(), TTableMemo::Text);
    // Without the table layout the Arabic rows are out of their columns: the check sees it.
    t.M.SetTableLayout(false);
    QApplication::processEvents();
    EXPECT_GE(TableCellsOutOfTheirColumns(&t.M).size(), 3u);
}

// The caret follows the cells as drawn: a click in a column of an Arabic row, Up and Down
// between rows, Home and End of the whole row.
TEST(AdvancedMemo, TableLayoutCaretFollowsTheCells) {
    TTableMemo t;
    t.M.setFocus();
    Click(t.M, t.At(3, 10));  // the total's count
    EXPECT_EQ(t.PositionInRow(), 10);
    Click(t.M, t.At(2, 14));  // inside "25.00%" of the lam-alef row
    EXPECT_EQ(t.PositionInRow(), 14);
    Click(t.M, t.At(1, 10));  // the count 3 of the row of beh
    EXPECT_EQ(t.PositionInRow(), 10);
    Key(t.M, Qt::Key_Down);
    EXPECT_EQ(t.M.textCursor().blockNumber(), 2);
    EXPECT_EQ(t.PositionInRow(), 10);
    Key(t.M, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(t.M.textCursor().blockNumber(), 3);
    EXPECT_EQ(t.PositionInRow(), 10);
    EXPECT_EQ(t.M.textCursor().selectedText(), QString::fromUtf8("2  25.00%\u2029\u0627\u0644\u0625\u062c\u0645\u0627\u0644\u064a  "));
    Key(t.M, Qt::Key_Up);
    Key(t.M, Qt::Key_Up);
    Key(t.M, Qt::Key_Up);
    EXPECT_EQ(t.M.textCursor().blockNumber(), 0);
    EXPECT_EQ(t.PositionInRow(), 10);
    Key(t.M, Qt::Key_Down);
    Key(t.M, Qt::Key_End);
    EXPECT_EQ(t.PositionInRow(), t.M.textCursor().block().length() - 1);
    Key(t.M, Qt::Key_Home);
    EXPECT_EQ(t.PositionInRow(), 0);
}

// Rows of any shape in the table layout (only blanks, a lone mark, direction marks, tabs,
// cells of wide and right-to-left text side by side, a very long row, empty rows) are
// painted, clicked, walked with the keys and selected without a crash or a hang, the caret
// always inside the text, and the text stays as it was.
TEST(AdvancedMemo, TableLayoutTakesRowsOfAnyShape) {
    const char* pieces[] = {"A", "\u0628", "\u0644\u0627", "\u5408\u8a08", "e\u0301", "\u0301", "\u200f", "\u202e",
                            "\u2067", "\t", "  ", "   ", " ", "12", "13.33%", "\u0661\u0662", "x\u0627y", "\U0001F600"};
    TSeededNumbers next{12345u};
    std::string text;
    for (int row = 0; row < 300; ++row) {
        const uint32_t parts = row == 150 ? 4000 : next(9);
        for (uint32_t p = 0; p < parts; ++p) text += pieces[next(std::size(pieces))];
        text += "\r\n";
    }
    TAdvancedMemo m;
    m.setLineWrapMode(QPlainTextEdit::NoWrap);
    m.SetTableLayout(true);
    m.SetText(text);
    m.resize(400, 300);
    m.show();
    m.setFocus();
    QApplication::processEvents();
    const QString before = m.toPlainText();
    const int keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown};
    for (int step = 0; step < 400; ++step) {
        if (step % 40 == 0) {
            m.verticalScrollBar()->setValue(int(next(uint32_t(m.verticalScrollBar()->maximum()) + 1)));
            m.horizontalScrollBar()->setValue(int(next(uint32_t(m.horizontalScrollBar()->maximum()) + 1)));
            m.viewport()->repaint();
        }
        // One number after the other: the compilers evaluate a call's arguments in orders of
        // their own.
        if (step % 5 == 0) {
            const int x = int(next(400));
            const int y = int(next(300));
            const bool shift = next(3) == 0;
            Click(m, QPoint(x, y), shift ? Qt::ShiftModifier : Qt::NoModifier);
        } else {
            const int key = keys[next(std::size(keys))];
            const bool shift = next(3) == 0;
            Key(m, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        const QTextCursor c = m.textCursor();
        ASSERT_GE(c.position(), 0);
        ASSERT_LE(c.position(), m.document()->characterCount() - 1);
        ASSERT_LE(c.anchor(), m.document()->characterCount() - 1);
    }
    m.viewport()->repaint();
    EXPECT_EQ(m.toPlainText(), before);
    EXPECT_EQ(m.Text(), text);
}

// Long texts: a block of the document for each line.

namespace {

// The memo's text of Bytes as the string class reads them, each line end (CR LF, LF, CR
// alone, U+2029) as CR LF, and its lines.
std::pair<std::string, std::vector<std::string>> AsTheMemoGivesItBack(const std::string& Bytes) {
    QString t = QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    std::vector<std::string> lines;
    for (const QString& l : t.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return {t.toStdString(), lines};
}

// The caret's line and column in characters, reckoned from the memo's text and its caret
// position in characters (SelStart), not from the blocks of the document.
std::pair<int, int> CaretFromText(const TAdvancedMemo& M) {
    QString t = QString::fromStdString(M.Text());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int caret = M.SelStart();
    int line = 0, column = 0, chars = 0;
    for (qsizetype i = 0; i < t.size() && chars < caret; ++i) {
        if (t.at(i).isLowSurrogate() && i > 0 && t.at(i - 1).isHighSurrogate()) continue;
        ++chars;
        if (t.at(i) == QLatin1Char('\n')) {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// The document position where line Line (from 0) of the memo starts.
int LineStartPosition(const TAdvancedMemo& M, int Line) {
    const QString raw = M.document()->toRawText();
    int line = 0;
    for (qsizetype i = 0; i < raw.size() && line < Line; ++i)
        if (raw.at(i) == QChar::ParagraphSeparator || raw.at(i) == QChar::LineSeparator) {
            if (++line == Line) return int(i + 1);
        }
    return 0;
}

// Lines "line <n> of the text" ending in End; every Every-th line holds Extra as well.
std::string NumberedLines(int Lines, const std::string& End, int Every = 0, const std::string& Extra = "") {
    std::string s;
    for (int i = 0; i < Lines; ++i) {
        s += "line " + std::to_string(i) + " of the text";
        if (Every && i % Every == 0) s += Extra;
        if (i + 1 < Lines) s += End;
    }
    return s;
}

void ShiftEnter(TAdvancedMemo& M) { Key(M, Qt::Key_Return, Qt::ShiftModifier); }

}  // namespace

// A text of thousands of lines, set or pasted, has a block of the document for each line,
// and comes back exactly as it was: every line end, the line and paragraph separators of the
// text, the frame marks and the memo's own stand-ins for them, long lines, empty lines.
TEST(AdvancedMemo, LongTextsComeBackWholeWithABlockForEachLine) {
    std::string mixed;
    for (int i = 0; i < 9000; ++i) {
        mixed += "w" + std::to_string(i);
        if (i % 7 == 0) mixed += " \u2028 inside";
        if (i % 29 == 0) mixed += " \uFDD0\uFDD4\uFDEF\uFDD4\uFDD2";
        mixed += i % 11 == 0 ? "\r" : i % 13 == 0 ? "\u2029" : i % 3 == 0 ? "\n" : "\r\n";
    }
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"short lines, CR LF", NumberedLines(10000, "\r\n")},
        {"every kind of line end, separators and marks inside lines", mixed},
        {"some lines longer than a block", NumberedLines(6000, "\n", 97, std::string(9000, 'x'))},
        {"empty lines", std::string(7000, '\n')},
        {"one line more than kept apart", NumberedLines(4097, "\n")},
        {"letters of two, three and four bytes, paragraph separators, a byte order mark",
         "\xEF\xBB\xBF" + NumberedLines(6000, "\r\n", 3, " \u0436\u00E9 \u4E2D\u6587 \U0001F600 \u0628") +
             "\u2029" + NumberedLines(3000, "\n", 500, "\u2029")},
        {"a line longer than the pieces the text goes in by",
         NumberedLines(3000, "\n") + "\n" + std::string(300000, 'y') + "\n" + NumberedLines(3000, "\n")},
        {"a byte that is no UTF-8 near the end", NumberedLines(9000, "\n") + "\xFF\n" + NumberedLines(10, "\n")},
    };
    QClipboard* clipboard = QApplication::clipboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [text, lines] = AsTheMemoGivesItBack(c.Text);
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(pasted ? "pasted" : "set");
            TAdvancedMemo m;
            if (pasted) {
                clipboard->setText(QString::fromStdString(c.Text));
                m.paste();
            } else {
                ASSERT_TRUE(m.SetText(c.Text));
            }
            EXPECT_TRUE(SameBytes(m.Text(), text));
            EXPECT_EQ(m.Lines(), lines);
            EXPECT_EQ(m.LineCount(), int(std::max<size_t>(lines.size(), 1)));
            EXPECT_EQ(m.document()->blockCount(), int(std::max<size_t>(lines.size(), 1))) << "a block for each line";
        }
    }
}

// The caret's line and column, the first line shown and the number of lines count the lines
// of a long text, also while the text is edited: lines broken and joined, Shift+Enter (a line
// break, as Enter), a paste of lines, a selection over several lines removed, undo.
TEST(AdvancedMemo, CaretAndFirstVisibleLineFollowTheLinesOfALongText) {
    TAdvancedMemo m;
    m.resize(300, 200);
    m.show();
    m.setFocus();
    int line = -1, column = -1;
    m.OnCaretChange = [&](QObject*, int L, int C) {
        line = L;
        column = C;
    };
    ASSERT_TRUE(m.SetText(NumberedLines(8000, "\r\n", 5, " \u00E4\U0001F600 \u2028 x")));
    QApplication::processEvents();
    auto expectCaret = [&](const std::string& Step) {
        KeyUp(m);
        const auto [l, c] = CaretFromText(m);
        EXPECT_EQ(line, l) << Step;
        EXPECT_EQ(column, c) << Step;
        EXPECT_EQ(m.LineCount(), int(AsTheMemoGivesItBack(m.Text()).second.size())) << Step;
    };
    TSeededNumbers next{31u};
    for (int step = 0; step < 60; ++step) {
        const int chars = m.document()->characterCount() - 1;
        CaretAt(m, int(next(uint32_t(chars))));
        // Not inside a surrogate pair.
        if (m.document()->characterAt(m.textCursor().position()).isLowSurrogate()) Key(m, Qt::Key_Right);
        expectCaret("caret placed, step " + std::to_string(step));
        switch (step % 6) {
            case 0: Key(m, Qt::Key_Return); break;
            case 1: ShiftEnter(m); break;
            case 2: {
                QTextCursor c = m.textCursor();
                c.movePosition(QTextCursor::StartOfLine);
                m.setTextCursor(c);
                Key(m, Qt::Key_Backspace);
                break;
            }
            case 3:
                QApplication::clipboard()->setText(QStringLiteral("pasted one\npasted two\r\npasted three"));
                m.paste();
                break;
            case 4: {
                QTextCursor c = m.textCursor();
                c.setPosition(std::min(chars, c.position() + 3000), QTextCursor::KeepAnchor);
                m.setTextCursor(c);
                Key(m, Qt::Key_Delete);
                break;
            }
            case 5: m.undo(); break;
        }
        expectCaret("edited, step " + std::to_string(step));
    }
    // Shift+Enter breaks the line as Enter does.
    ASSERT_TRUE(m.SetText(NumberedLines(5000, "\n")));
    CaretAt(m, LineStartPosition(m, 100) + 4);
    ShiftEnter(m);
    EXPECT_EQ(m.Lines()[100], "line");
    EXPECT_EQ(m.Lines()[101], " 100 of the text");
    expectCaret("after Shift+Enter");
    EXPECT_EQ(line, 101);
    EXPECT_EQ(column, 0);

    // The first line shown: the caret moved up to a line's start from further down
    // scrolls that line to the top.
    for (const int target : {0, 1, 63, 64, 65, 130, 255, 256, 257, 2000, 4900}) {
        m.moveCursor(QTextCursor::End);
        QApplication::processEvents();
        CaretAt(m, LineStartPosition(m, target));
        m.ensureCursorVisible();
        QApplication::processEvents();
        EXPECT_EQ(m.GetFirstVisibleLine(), target) << "line " << target;
    }
}

// A triple click selects the line under the pointer and its line break, in a long text too.
TEST(AdvancedMemo, TripleClickSelectsTheLineUnderThePointer) {
    TAdvancedMemo m;
    m.resize(400, 300);
    m.show();
    ASSERT_TRUE(m.SetText(NumberedLines(5000, "\n")));
    QApplication::processEvents();
    CaretAt(m, LineStartPosition(m, 3));
    const QPoint at = m.cursorRect().center() + QPoint(20, 0);
    ulong time = 1000;
    auto send = [&](QEvent::Type Type, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, at, m.viewport()->mapToGlobal(at), Qt::LeftButton, Buttons, Qt::NoModifier);
        e.setTimestamp(time += 50);
        QApplication::sendEvent(m.viewport(), &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    m.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "line 3 of the text\n");
}

// In the table layout each row is a block, a row with right-to-left text laid out cell by
// cell; Up and Down go from row to row among both kinds, also with the table layout switched
// on after the text came.
TEST(AdvancedMemo, TableRowsOfBothKindsAreWalkedRowByRow) {
    std::string text;
    for (int i = 0; i < 6000; ++i)
        text += (i % 10 == 0 ? std::string("\u0628\u064a\u062a") : "word" + std::to_string(i)) + "      " +
                std::to_string(6000 - i) + "   0.01%\r\n";
    // Rows of long Arabic cells after two short rows that share a block, and an Arabic row
    // longer than the pieces the text goes in by after two such rows: the ends of the pieces
    // fall into Arabic rows.
    std::string many;
    std::string arabic;
    for (int k = 0; k < 700; ++k) arabic += "\u0644\u0627";
    for (int i = 0; i < 6000; ++i)
        many += (i % 3 == 0 ? arabic : "w" + std::to_string(i)) + "   " + std::to_string(i) + "\n";
    many += "x  1\ny  2\n" + std::string(70000, 'a') + " \u0628  3\n";
    {
        TAdvancedMemo m;
        m.setLineWrapMode(QPlainTextEdit::NoWrap);
        m.SetTableLayout(true);
        ASSERT_TRUE(m.SetText(many));
        EXPECT_EQ(m.Text(), AsTheMemoGivesItBack(many).first);
        EXPECT_EQ(m.LineCount(), 6004);
        EXPECT_EQ(m.document()->blockCount(), 6004);
    }
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "table layout switched on after the text" : "table layout first");
        TAdvancedMemo m;
        m.setLineWrapMode(QPlainTextEdit::NoWrap);
        if (!late) m.SetTableLayout(true);
        ASSERT_TRUE(m.SetText(text));
        if (late) m.SetTableLayout(true);
        m.resize(400, 300);
        m.show();
        m.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(m.Text(), text);
        EXPECT_EQ(m.document()->blockCount(), 6001);
        int line = -1;
        m.OnCaretChange = [&](QObject*, int L, int) { line = L; };
        CaretAt(m, LineStartPosition(m, 15) + 2);
        for (const int expected : {14, 13, 12, 11, 10, 9}) {
            Key(m, Qt::Key_Up);
            KeyUp(m);
            EXPECT_EQ(line, expected);
        }
        for (const int expected : {10, 11, 12}) {
            Key(m, Qt::Key_Down);
            KeyUp(m);
            EXPECT_EQ(line, expected);
        }
    }
}

// Lines of either direction in the blocks of a long text.

namespace {

const char* const kHebrewWords[] = {"\u05e9\u05dc\u05d5\u05dd", "\u05e2\u05d5\u05dc\u05dd", "\u05e1\u05e4\u05e8",
                                    "\u05de\u05d9\u05dd", "\u05d0\u05d5\u05e8"};
const char* const kLatinWords[] = {"memo", "text", "line", "page", "scroll", "word", "counter", "of", "the", "a"};
const char* const kArabicWords[] = {"\u0645\u0631\u062d\u0628\u0627", "\u0639\u0627\u0644\u0645", "\u0643\u062a\u0627\u0628",
                                    "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", "\u0641\u064a"};

// Line I of a text of lines of the Kind: "latin" (some with a dash), "hebrew", "arabic" (words
// of the script with punctuation, brackets and numbers among them, some lines starting or
// ending with a number or a bracket or blanks, a few with a Latin word), "digits" (Latin
// lines, lines of digits, of punctuation, empty ones), "mix" (lines of any of them, drawn at
// random).
std::string LineOf(const std::string& Kind, int I, TSeededNumbers& Next) {
    auto words = [&](const char* const* W, int N) {
        std::string s;
        for (int k = 0, n = 2 + int(Next(5)); k < n; ++k) {
            if (k) s += Next(6) == 0 ? ", " : " ";
            s += W[Next(uint32_t(N))];
        }
        return s;
    };
    if (Kind == "mix") {
        static const char* const kinds[] = {"latin", "hebrew", "arabic", "digits"};
        return LineOf(kinds[Next(4)], I, Next);
    }
    if (Kind == "digits") {
        switch (Next(6)) {
            case 0: return std::to_string(I * 7919);
            case 1: return "---";
            case 2: return "";
            case 3: return "  " + std::to_string(I) + ".";
            default: return "line " + std::to_string(I) + " (of the text)";
        }
    }
    if (Kind == "latin") {
        const uint32_t end = Next(8);
        return "line " + std::to_string(I) + " of the text" + (end == 0 ? " (see below)." : end == 1 ? " \u2014 x" : "");
    }
    const bool hebrew = Kind == "hebrew";
    std::string s = hebrew ? words(kHebrewWords, 5) : words(kArabicWords, 5);
    switch (Next(12)) {
        case 0: s = std::to_string(I) + " " + s; break;
        case 1: s += " " + std::to_string(I); break;
        case 2: s += hebrew ? " (" + std::to_string(I) + ")" : " (\u0661\u0662)"; break;
        case 3: s += " abc " + std::string(hebrew ? kHebrewWords[0] : kArabicWords[0]); break;
        case 4: s += "."; break;
        case 5: s = "- " + s; break;
        case 6: s += "  "; break;
        default: break;
    }
    return s;
}

// A text of Lines lines of the Kind (see LineOf), LF between them.
std::string TextOfLines(const std::string& Kind, int Lines, uint32_t Seed = 5) {
    TSeededNumbers next{Seed};
    std::string s;
    for (int i = 0; i < Lines; ++i) s += (i ? "\n" : "") + LineOf(Kind, i, next);
    return s;
}

// The text of the example of mixed lines: 256 lines "0001 abc" to "0256 abc", then lines of
// Hebrew and Latin in turn ("0257 <Hebrew>", "0258 abc", ...) up to line 4199.
std::string NumberedHebrewAndLatin() {
    std::string s;
    char line[64];
    for (int i = 1; i <= 4199; ++i) {
        std::snprintf(line, sizeof line, i > 256 && i % 2 ? "%04d \u05e2\u05d5\u05dc\u05dd\n" : "%04d abc\n", i);
        s += line;
    }
    return s;
}

}  // namespace

// The thumb of the vertical scroll bar follows the lines of a long text, of short lines and
// of lines that wrap into several rows each: dragged to a part of its track it shows the line
// at that part of the text, and Shift and a click on the first line shown then select that
// many lines from the start.
TEST(AdvancedMemo, ScrollBarFollowsTheLinesOfALongText) {
    // Lines of some 530 bytes, four or five rows each in the memo.
    std::string wrapped;
    {
        TSeededNumbers next{3u};
        static const char* const words[] = {"memo", "text", "line", "scroll", "bar", "thumb", "word", "counter"};
        for (int i = 0; i < 198000; ++i) {
            std::string line = std::to_string(i);
            while (line.size() < 520) line += std::string(" ") + words[next(8)];
            wrapped += line + "\n";
        }
        wrapped.pop_back();
    }
    const struct {
        const char* Name;
        std::string Text;
        bool Wrap;
    } cases[] = {{"short lines, not wrapping", NumberedLines(200000, "\n"), false},
                 {"short lines, wrapping", NumberedLines(200000, "\n"), true},
                 {"long lines that wrap", wrapped, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int total = int(std::count(c.Text.begin(), c.Text.end(), '\n')) + 1;
        TAdvancedMemo m;
        m.setLineWrapMode(c.Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m.resize(420, 300);
        m.show();
        ASSERT_TRUE(m.SetText(c.Text));
        QApplication::processEvents();
        ASSERT_EQ(m.document()->blockCount(), total);
        QScrollBar* bar = m.verticalScrollBar();
        // The thumb and the track it moves along.
        auto thumb = [&] {
            QStyleOptionSlider o;
            o.initFrom(bar);
            o.subControls = QStyle::SC_All;
            o.orientation = Qt::Vertical;
            o.minimum = bar->minimum();
            o.maximum = bar->maximum();
            o.sliderPosition = bar->sliderPosition();
            o.sliderValue = bar->value();
            o.singleStep = bar->singleStep();
            o.pageStep = bar->pageStep();
            o.upsideDown = bar->invertedAppearance();
            const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarGroove, bar);
            const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar);
            return std::make_pair(slider, groove.height() - slider.height());
        };
        auto mouse = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
            QMouseEvent e(Type, At, bar->mapToGlobal(At), Qt::LeftButton, Buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        for (const double part : {0.5, 0.1, 0.25, 0.37, 0.75, 0.9, 0.0}) {
            CaretAt(m, 0);
            bar->setValue(0);
            QApplication::processEvents();
            const auto [slider, track] = thumb();
            ASSERT_GT(track, 50);
            const int dy = int(std::lround(part * track));
            mouse(QEvent::MouseButtonPress, slider.center(), Qt::LeftButton);
            mouse(QEvent::MouseMove, slider.center() + QPoint(0, dy), Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, slider.center() + QPoint(0, dy), Qt::NoButton);
            QApplication::processEvents();
            const int first = m.GetFirstVisibleLine();
            const double shown = double(dy) / track;
            EXPECT_NEAR(double(first) / total, shown, 0.01) << "dragged " << dy << " px of " << track;
            // Shift and a click at the start of the first line shown select the lines above it.
            QTextCursor top = m.cursorForPosition(QPoint(2, 8));
            const QPoint at(2, m.cursorRect(top).center().y());
            Click(m, at, Qt::ShiftModifier);
            const QString selected = m.textCursor().selectedText();
            EXPECT_EQ(selected.count(QChar::ParagraphSeparator) + selected.count(QChar::LineSeparator), first);
        }
        // A small drag moves the view by as small a part of the text.
        bar->setValue(0);
        QApplication::processEvents();
        const auto [slider, track] = thumb();
        mouse(QEvent::MouseButtonPress, slider.center(), Qt::LeftButton);
        mouse(QEvent::MouseMove, slider.center() + QPoint(0, 9), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, slider.center() + QPoint(0, 9), Qt::NoButton);
        QApplication::processEvents();
        EXPECT_NEAR(double(m.GetFirstVisibleLine()) / total, 9.0 / track, 0.01);
    }
}

// The editor's own keys, undo and redo over the lines of long texts.

namespace {

// Runs Body with its CPU time bounded by CpuSeconds: a key that never returns ends the test
// program with a message (TCpuWatch) instead of stalling the run. Body gives what went wrong,
// or nothing.
::testing::AssertionResult WithinCpu(double CpuSeconds, const std::function<std::string()>& Body) {
    std::string said;
    {
        const TCpuWatch watch(CpuSeconds, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        said = Body();
    }
    if (said.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << said;
}

// Words of Hebrew, of Arabic or of Latin letters, with a blank after each, until the line
// holds Chars characters.
std::string LineOfWords(const char* const* Words, size_t Count, int Chars, uint32_t Seed) {
    TSeededNumbers next{Seed};
    QString line;
    while (line.size() < Chars) line += QString::fromUtf8(Words[next(uint32_t(Count))]) + QLatin1Char(' ');
    line.truncate(Chars);
    return line.toStdString();
}

// A memo as the Counter's input shows a text: wrapping, in a fixed-pitch font, shown.
void ShowText(TAdvancedMemo& M, const std::string& Text, QSize Size, bool Wrap = true) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(13);
    M.setFont(f);
    M.setLineWrapMode(Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    M.resize(Size);
    M.show();
    M.setFocus();
    EXPECT_TRUE(M.SetText(Text));
    QApplication::processEvents();
}

// Sends the key, and says when it took more than a second of CPU.
std::string TimedKey(TAdvancedMemo& M, int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    const double took = CpuSecondsOf([&] { Key(M, K, Mods); });
    return took > 1.0 ? "key " + std::to_string(K) + " took " + std::to_string(took) + " s of CPU; " : std::string();
}

// Types Text as keys.
void Type(TAdvancedMemo& M, const QString& Text) {
    for (const QChar ch : Text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&M, &e);
    }
}

}  // namespace

// Page Up and Page Down over lines that wrap into several rows answer at once and turn no more
// than a page, over thousands of wrapped Hebrew, Arabic and mixed lines (where the editor may
// leave the caret at the edge of a right-to-left row); over wrapped Latin lines twenty pages
// up go up twenty pages; Down goes line by line over a line of mixed scripts (a tab,
// Arabic-Indic digits, Latin, Arabic and Hebrew words, no-break spaces, a right-to-left
// mark, an emoji) among short lines.
TEST(AdvancedMemo, PageKeysAndDownOverWrappedLinesTurnAPageOrGoARow) {
    const QSize size(600, 400);
    const std::string hebrew = LineOfWords(kHebrewWords, std::size(kHebrewWords), 341, 1);
    const std::string arabic = LineOfWords(kArabicWords, std::size(kArabicWords), 270, 2);
    std::string hebrewText, arabicText, mixedText;
    for (int i = 0; i < 4200; ++i) {
        hebrewText += hebrew + "\n";
        arabicText += arabic + "\n";
        mixedText += i % 3 == 0 ? hebrew : i % 3 == 1 ? arabic : LineOfWords(kLatinWords, std::size(kLatinWords), 300, uint32_t(i));
        mixedText += "\n";
    }
    struct TCase {
        const char* Name;
        const std::string& Text;
        bool FromEnd;
    };
    for (const TCase& c : {TCase{"Hebrew lines, Page Up from the end", hebrewText, true},
                           TCase{"Arabic lines, Page Up from the end", arabicText, true},
                           TCase{"Latin, Hebrew and Arabic lines, Page Down from the start", mixedText, false}}) {
        EXPECT_TRUE(WithinCpu(60, [&] {
            TAdvancedMemo m;
            ShowText(m, c.Text, size);
            std::string faults = TimedKey(m, c.FromEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
            int block = m.textCursor().blockNumber();
            for (int i = 0; i < 12; ++i) {
                faults += TimedKey(m, c.FromEnd ? Qt::Key_PageUp : Qt::Key_PageDown);
                const int now = m.textCursor().blockNumber();
                // A page of 400 pixels holds more than one and less than eight of these lines.
                const int moved = c.FromEnd ? block - now : now - block;
                if (moved < 0 || moved > 8) faults += "a page moved " + std::to_string(moved) + " lines; ";
                block = now;
            }
            for (int i = 0; i < 20; ++i) faults += TimedKey(m, c.FromEnd ? Qt::Key_Up : Qt::Key_Down);
            return faults;
        })) << c.Name;
    }

    // Numbered lines of 365 characters: twenty pages up from the end go up twenty pages of
    // rows, as many lines as twenty pages hold.
    std::string numbered;
    for (int i = 1; i <= 4200; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%04d ", i);
        numbered += head + LineOfWords(kLatinWords, std::size(kLatinWords), 360, uint32_t(i)) + "\n";
    }
    EXPECT_TRUE(WithinCpu(60, [&] {
        TAdvancedMemo m;
        ShowText(m, numbered, size);
        std::string faults = TimedKey(m, Qt::Key_End, Qt::ControlModifier);
        const int from = m.textCursor().blockNumber();
        for (int i = 0; i < 20; ++i) faults += TimedKey(m, Qt::Key_PageUp);
        const int moved = from - m.textCursor().blockNumber();
        // The rows of a line, and the rows a page shows.
        const QTextBlock b = m.document()->findBlockByNumber(100);
        m.document()->documentLayout()->blockBoundingRect(b);
        const double rowsPerLine = b.layout()->lineCount();
        const double rowsPerPage = m.viewport()->height() / b.layout()->lineAt(0).height();
        const double expected = 20 * rowsPerPage / rowsPerLine;
        if (std::abs(moved - expected) > 20 + 0.1 * expected)
            faults += "twenty pages moved " + std::to_string(moved) + " lines, not about " + std::to_string(expected);
        return faults;
    }));

    // A line of mixed scripts among short ones: Down goes over it line by line, Page Down on.
    QString mixed = QStringLiteral("\t\u0661\u0662\u0663 abc \u0645\u0631\u062d\u0628\u0627 \u05e9\u05dc\u05d5\u05dd\u00a0x\u200f ");
    mixed += QString::fromUtf8("\U0001F600 12 \u05e2\u05d5\u05dc\u05dd \u0639\u0627\u0644\u0645\u00a0(\u0664\u0665) def ghi");
    while (mixed.size() < 85) mixed += QStringLiteral(" \u05e1\u05e4\u05e8");
    std::string short10;
    for (int i = 0; i < 4100; ++i) short10 += (i == 10 ? mixed.toStdString() : std::string("abc")) + "\n";
    EXPECT_TRUE(WithinCpu(60, [&] {
        TAdvancedMemo m;
        ShowText(m, short10, QSize(1000, 400));
        std::string faults = TimedKey(m, Qt::Key_Home, Qt::ControlModifier);
        if (m.document()->findBlockByNumber(10).layout()->lineCount() != 1) faults += "the mixed line wraps; ";
        for (int i = 1; i <= 20; ++i) {
            faults += TimedKey(m, Qt::Key_Down);
            if (m.textCursor().blockNumber() != i) {
                faults += std::to_string(i) + " times Down end on line " + std::to_string(m.textCursor().blockNumber()) + "; ";
                break;
            }
        }
        for (int i = 0; i < 3; ++i) faults += TimedKey(m, Qt::Key_PageDown);
        if (m.textCursor().blockNumber() < 40) faults += "Page Down did not go on; ";
        return faults;
    }));
}

namespace {

// The memo's text area as the screen holds it (the pixels painted there last) and as the memo
// draws it afresh, but for the caret, which blinks.
std::pair<QImage, QImage> ShownAndDrawn(TAdvancedMemo& M) {
    QApplication::processEvents();
    QWidget* view = M.viewport();
    const QPoint at = view->mapTo(M.window(), QPoint(0, 0));
    QImage shown = M.window()->windowHandle()->screen()->grabWindow(M.window()->winId(), at.x(), at.y(),
                                                                     view->width(), view->height()).toImage();
    QImage drawn = view->grab().toImage();
    shown = shown.convertToFormat(QImage::Format_RGB32);
    drawn = drawn.convertToFormat(QImage::Format_RGB32);
    const QRect caret = M.cursorRect().adjusted(-2, -2, 2, 2);
    for (QImage* img : {&shown, &drawn}) {
        QPainter p(img);
        p.fillRect(caret, Qt::black);
    }
    return {shown, drawn};
}

}  // namespace

// A selection of several lines that is cleared or shrinks leaves no trace on the screen:
// cleared by Ctrl+Home after Shift+Ctrl+Home from the end, by a click after Select All or by
// Down, and shrunk by Shift+Up or by Shift and a click. The memo sits in a window that gives
// it its width once shown, wrapping or not, with thousands of long or short lines wider than
// it first was. After each step the text area on the screen holds the selection's colour
// exactly where the memo draws it afresh.
TEST(AdvancedMemo, ClearedOrShrunkSelectionLeavesNoTrace) {
    std::string longLines, shortLines;
    for (int i = 1; i <= 4200; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%04d ", i);
        longLines += head + LineOfWords(kLatinWords, std::size(kLatinWords), 360, uint32_t(i)) + "\n";
    }
    for (int i = 1; i <= 6000; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%04d ", i);
        shortLines += head + LineOfWords(kLatinWords, std::size(kLatinWords), 25, uint32_t(i)) + "\n";
    }
    struct TStep {
        const char* Name;
        std::function<void(TAdvancedMemo&)> Act;
    };
    auto keys = [](std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys) {
        return [Keys](TAdvancedMemo& M) {
            for (const auto& [k, mods] : Keys) Key(M, k, mods);
        };
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    auto repeat = [](int N, int K, Qt::KeyboardModifiers Mods) {
        return std::vector<std::pair<int, Qt::KeyboardModifiers>>(size_t(N), {K, Mods});
    };
    // A point on the second row shown.
    auto second = [](TAdvancedMemo& M) { return QPoint(30, M.cursorRect(M.cursorForPosition(QPoint(30, 5))).bottom() + 5); };
    const std::vector<TStep> steps = {
        {"Ctrl+End", keys({{Qt::Key_End, ctrl}})},
        {"Shift+Ctrl+Home", keys({{Qt::Key_Home, shiftCtrl}})},
        {"Ctrl+Home", keys({{Qt::Key_Home, ctrl}})},
        {"Ctrl+A", keys({{Qt::Key_A, ctrl}})},
        {"a click", [&](TAdvancedMemo& M) { Click(M, second(M)); }},
        {"Shift+Down x 12", keys(repeat(12, Qt::Key_Down, Qt::ShiftModifier))},
        {"Shift+Up x 6", keys(repeat(6, Qt::Key_Up, Qt::ShiftModifier))},
        {"Down", keys({{Qt::Key_Down, Qt::NoModifier}})},
        {"Shift+Ctrl+End", keys({{Qt::Key_End, shiftCtrl}})},
        {"Shift and a click", [&](TAdvancedMemo& M) { Click(M, second(M), Qt::ShiftModifier); }},
        {"Ctrl+Home", keys({{Qt::Key_Home, ctrl}})},
    };
    for (const bool wrap : {true, false}) {
        for (const std::string* text : {&longLines, &shortLines}) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* m = new TAdvancedMemo(&window);
            layout->addWidget(m);
            QFont f(QStringLiteral("DejaVu Sans Mono"));
            f.setPixelSize(13);
            m->setFont(f);
            m->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            ASSERT_TRUE(m->SetText(*text));
            window.resize(600, 400);
            window.show();
            m->setFocus();
            QApplication::processEvents();
            const std::string name = std::string(wrap ? "wrapping, " : "not wrapping, ") +
                                     (text == &longLines ? "long lines" : "short lines");
            const QRgb highlight = m->palette().color(QPalette::Highlight).rgb();
            bool selected = false;
            for (const TStep& step : steps) {
                step.Act(*m);
                selected |= m->textCursor().hasSelection();
                const auto [shown, drawn] = ShownAndDrawn(*m);
                ASSERT_EQ(shown.size(), drawn.size()) << name;
                int apart = 0, drawnSelected = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const bool inDrawn = (drawn.pixel(x, y) & 0xFFFFFF) == (highlight & 0xFFFFFF);
                        apart += ((shown.pixel(x, y) & 0xFFFFFF) == (highlight & 0xFFFFFF)) != inDrawn;
                        drawnSelected += inDrawn;
                    }
                EXPECT_EQ(apart, 0) << name << ", after " << step.Name << ": " << apart * 100.0 / (shown.width() * shown.height())
                                    << " % of the text area shown otherwise than drawn (" << drawnSelected
                                    << " pixels drawn selected)";
                // The next step starts from the memo's own drawing.
                m->viewport()->repaint();
            }
            EXPECT_TRUE(selected) << name;
        }
    }
}

// Each edit, whatever it does to the lines (typing, breaking and joining lines, a selection
// deleted, typed over, cut, or pasted over, a right-to-left mark typed before a neutral),
// is one press of Undo away from the text before it: pressed once for each edit made, Undo
// gives back the loaded text, and Redo the edited one.
TEST(AdvancedMemo, UndoPressedOnceAnEditGivesBackTheLoadedText) {
    const std::string text = TextOfLines("mix", 4500, 9);
    for (const uint32_t seed : {1u, 2u, 3u}) {
        EXPECT_TRUE(WithinCpu(120, [&]() -> std::string {
            TAdvancedMemo m;
            ShowText(m, text, QSize(600, 400));
            const std::string loaded = m.Text();
            QClipboard* clipboard = QApplication::clipboard();
            TSeededNumbers next{seed};
            std::string faults;
            const int edits = 150;
            for (int e = 0; e < edits; ++e) {
                const int chars = m.document()->characterCount() - 1;
                // The caret somewhere, a selection of up to 3,000 characters from it for some
                // edits; never inside a surrogate pair.
                const int at = int(next(uint32_t(chars + 1)));
                const int kind = int(next(9));
                const int to = std::min(chars, at + 1 + int(next(3000)));
                QTextCursor c = m.textCursor();
                c.setPosition(at);
                if (kind >= 4 && kind <= 7) c.setPosition(to, QTextCursor::KeepAnchor);
                m.setTextCursor(c);
                for (const int p : {m.textCursor().position(), m.textCursor().anchor()})
                    if (m.document()->characterAt(p).isLowSurrogate()) {
                        c.setPosition(p - 1);
                        m.setTextCursor(c);
                    }
                const double took = CpuSecondsOf([&] {
                    switch (kind) {
                        case 0: Type(m, QStringLiteral("word")); break;
                        case 1: Key(m, Qt::Key_Return); break;
                        case 2: Key(m, Qt::Key_Backspace); break;
                        case 3: Type(m, QString::fromUtf8("\u200fx #")); break;
                        case 4: Key(m, Qt::Key_Delete); break;
                        case 5: Type(m, QStringLiteral("x")); break;
                        case 6: Key(m, Qt::Key_X, Qt::ControlModifier); break;
                        case 7:
                            clipboard->setText(QString::fromUtf8("pasted \u05e9\u05dc\u05d5\u05dd\none\r\n(12) \u0645\u0631\u062d\u0628\u0627\n"));
                            Key(m, Qt::Key_V, Qt::ControlModifier);
                            break;
                        default: Key(m, Qt::Key_Return, Qt::ShiftModifier); break;
                    }
                });
                if (took > 1.0) faults += "edit " + std::to_string(e) + " took " + std::to_string(took) + " s of CPU; ";
            }
            const std::string edited = m.Text();
            for (int e = 0; e < edits; ++e) Key(m, Qt::Key_Z, Qt::ControlModifier);
            if (m.Text() != loaded) faults += "undone once for each edit, the text is not the loaded one; ";
            while (m.document()->isRedoAvailable()) Key(m, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            if (m.Text() != edited) faults += "done again, the text is not the edited one; ";
            return faults;
        })) << "seed " << seed;
    }
    // A right-to-left mark typed before a neutral, a selection deleted, two presses of Undo.
    TAdvancedMemo m;
    ShowText(m, NumberedHebrewAndLatin(), QSize(600, 400));
    const std::string loaded = m.Text();
    CaretAt(m, m.document()->findBlockByNumber(300).position() + 2);
    Type(m, QString::fromUtf8("\u200fx #"));
    QTextCursor c = m.textCursor();
    c.setPosition(m.document()->findBlockByNumber(290).position());
    c.setPosition(m.document()->findBlockByNumber(295).position(), QTextCursor::KeepAnchor);
    m.setTextCursor(c);
    Key(m, Qt::Key_Delete);
    Key(m, Qt::Key_Z, Qt::ControlModifier);
    Key(m, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(m.Text() == loaded) << "the mark goes with the letters typed after it";
}

// Undo and Redo take the caret to the change and show it, in a short text as in a long one.
TEST(AdvancedMemo, UndoAndRedoTakeTheCaretToTheChange) {
    for (const int lines : {100, 5000}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        TAdvancedMemo m;
        ShowText(m, NumberedLines(lines, "\n"), QSize(420, 300));
        CaretAt(m, m.document()->findBlockByNumber(70).position());
        Key(m, Qt::Key_End);
        Type(m, QStringLiteral("Zebra"));
        Key(m, Qt::Key_Home, Qt::ControlModifier);
        Key(m, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(m.textCursor().blockNumber(), 70) << "after Undo";
        EXPECT_TRUE(m.viewport()->rect().contains(m.cursorRect())) << "the change undone is shown";
        Key(m, Qt::Key_Home, Qt::ControlModifier);
        Key(m, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(m.textCursor().blockNumber(), 70) << "after Redo";
        EXPECT_TRUE(m.viewport()->rect().contains(m.cursorRect())) << "the change done again is shown";
        Key(m, Qt::Key_Home, Qt::ControlModifier);
        Key(m, Qt::Key_Z, Qt::ControlModifier);
        Type(m, QStringLiteral("Q"));
        const std::vector<std::string> shown = m.Lines();
        ASSERT_GT(shown.size(), 70u);
        EXPECT_EQ(shown[70], "line 70 of the textQ");
    }
}

// Deleting, typing over, cutting or pasting over a selection takes time in proportion to the
// selection, as setting the text does: no more than a few times setting the text, for every
// line of a text of a mebibyte selected, and its Undo likewise.
TEST(AdvancedMemo, EditsOfALargeSelectionTakeTimeInProportionToIt) {
    std::string text;
    while (text.size() < (1u << 20)) text += NumberedLines(1000, "\n", 7, " \u05e9\u05dc\u05d5\u05dd") + "\n";
    TAdvancedMemo m;
    ShowText(m, text, QSize(600, 400));
    const std::string loaded = m.Text();
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    struct TEdit {
        const char* Name;
        std::function<void()> Make;
    };
    const TEdit edits[] = {{"Delete", [&] { Key(m, Qt::Key_Delete); }},
                           {"typed over", [&] { Type(m, QStringLiteral("x")); }},
                           {"cut", [&] { Key(m, Qt::Key_X, Qt::ControlModifier); }},
                           {"pasted over", [&] { Key(m, Qt::Key_V, Qt::ControlModifier); }}};
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        ASSERT_TRUE(m.SetText(text));
        EXPECT_TRUE(CpuWithin(
            8,
            [&] {
                Key(m, Qt::Key_A, Qt::ControlModifier);
                edit.Make();
                Key(m, Qt::Key_Z, Qt::ControlModifier);
            },
            [&] { m.SetText(text); }));
        EXPECT_TRUE(m.Text() == loaded);
        if (std::string(edit.Name) == "cut") QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    }
}

// Word moves stop at line breaks in a long text: Ctrl+Shift+Left at the start of a line takes
// only the break before it, Ctrl+Right at the end of a line goes to the start of the next.
TEST(AdvancedMemo, WordMovesStopAtLineBreaks) {
    static const char* const lines[] = {"who is there", "nobody here but us", "and then who"};
    std::string text;
    for (int i = 0; i < 5000; ++i) text += std::string(lines[i % 3]) + "\n";
    TAdvancedMemo m;
    ShowText(m, text, QSize(600, 400));
    const int line10 = LineStartPosition(m, 10);
    CaretAt(m, line10);
    Key(m, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.textCursor().selectedText(), QString(QChar::ParagraphSeparator));
    CaretAt(m, line10 - 1);
    Key(m, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m.textCursor().position(), line10);
    CaretAt(m, line10 - 1);
    Key(m, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.textCursor().selectedText(), QString(QChar::ParagraphSeparator));
}

namespace {

// Presses the keys written in Keys, apart by blanks: "R" (Right), "L" (Left), "H" (Home), "E"
// (End), "D" (Down), "BS" (Backspace), "DEL" (Delete), each after "S" for Shift and "C" for
// Ctrl where they are held.
void PressKeys(TAdvancedMemo& M, const std::string& Keys) {
    static const std::map<std::string, int> names = {{"R", Qt::Key_Right}, {"L", Qt::Key_Left},
                                                     {"H", Qt::Key_Home},  {"E", Qt::Key_End},
                                                     {"D", Qt::Key_Down},  {"BS", Qt::Key_Backspace},
                                                     {"DEL", Qt::Key_Delete}};
    std::istringstream in(Keys);
    for (std::string k; in >> k;) {
        Qt::KeyboardModifiers mods;
        for (; !names.count(k) && !k.empty(); k.erase(0, 1)) mods |= k[0] == 'S' ? Qt::ShiftModifier : Qt::ControlModifier;
        ASSERT_TRUE(names.count(k)) << Keys;
        Key(M, names.at(k), mods);
    }
}

}  // namespace

// A character of the text that the document holds as an escape and a stand-in (U+FDD2,
// U+FDD3, U+FDD4, U+FDEF) is one character to the keys, as the memo's other characters are:
// the caret stops before and after it and never between the two, Shift and the arrows select
// it whole, Backspace and Delete delete it whole, and a letter typed where the caret stopped
// goes between characters of the text. U+FDD4 is taken where the memo took it when it held it
// as it is, a mark behind it with it; word moves stop where they did. The caret's place counts
// characters of the text. Down into a line of such characters, and a click anywhere on it,
// place the caret between its characters too.
TEST(AdvancedMemo, EscapedCharactersAreOneCharacterToTheKeys) {
    struct TCase {
        const char* Text;
        const char* Keys;  // pressed from the start of the text, then "x" is typed
        int Caret;         // SelStart before "x"
        const char* Selected;
        const char* Typed;  // the text after "x"
    };
    const TCase cases[] = {
        {"a\uFDD4b", "R R", 2, "", "a\uFDD4xb"},
        {"a\uFDD4b", "R R R", 3, "", "a\uFDD4bx"},
        {"a\uFDD4b", "E L L", 1, "", "ax\uFDD4b"},
        {"a\uFDD4b", "SR SR", 2, "a\uFDD4", "xb"},
        {"a\uFDD4b", "E SL SL", 1, "\uFDD4b", "ax"},
        {"a\uFDD4b", "R R BS", 1, "", "axb"},
        {"a\uFDD4b", "R DEL", 1, "", "axb"},
        // An escaped escape, then U+2028 (a stand-in of its own in the document).
        {"a\uFDEF\u2028b", "R R", 2, "", "a\uFDEFx\u2028b"},
        {"a\uFDEF\u2028b", "R R R", 3, "", "a\uFDEF\u2028xb"},
        {"a\uFDEF\u2028b", "E L L", 2, "", "a\uFDEFx\u2028b"},
        {"a\uFDEF\u2028b", "R SR", 2, "\uFDEF", "ax\u2028b"},
        {"a\uFDEF\u2028b", "R R BS", 1, "", "ax\u2028b"},
        {"a\uFDEF\u2028b", "R R R BS", 2, "", "a\uFDEFxb"},
        {"a\uFDEF\u2028b", "R DEL", 1, "", "ax\u2028b"},
        // A combining mark behind the stand-in.
        {"a\uFDD4\u0301b", "R R", 3, "", "a\uFDD4\u0301xb"},
        {"a\uFDD4\u0301b", "E L L", 1, "", "ax\uFDD4\u0301b"},
        {"a\uFDD4\u0301b", "SR SR", 3, "a\uFDD4\u0301", "xb"},
        {"a\uFDD4\u0301b", "R R BS", 2, "", "a\uFDD4xb"},
        {"a\uFDD4\u0301b", "R DEL", 1, "", "axb"},
        // Escaped characters side by side at the start and the end of a line.
        {"\uFDD3\uFDEF\uFDD2", "R", 1, "", "\uFDD3x\uFDEF\uFDD2"},
        {"\uFDD3\uFDEF\uFDD2", "R R", 2, "", "\uFDD3\uFDEFx\uFDD2"},
        {"\uFDD3\uFDEF\uFDD2", "E L", 2, "", "\uFDD3\uFDEFx\uFDD2"},
        {"\uFDD3\uFDEF\uFDD2", "E SL SL", 1, "\uFDEF\uFDD2", "\uFDD3x"},
        {"\uFDD3\uFDEF\uFDD2", "E BS BS", 1, "", "\uFDD3x"},
        {"\uFDD3\uFDEF\uFDD2", "DEL DEL", 0, "", "x\uFDD2"},
        {"\uFDD3\uFDEF\uFDD2", "R E H", 0, "", "x\uFDD3\uFDEF\uFDD2"},
        // Word moves.
        {"ab \uFDD4cd ef", "CR", 3, "", "ab x\uFDD4cd ef"},
        {"ab \uFDD4cd ef", "CR CR", 7, "", "ab \uFDD4cd xef"},
        {"ab \uFDD4cd ef", "E CL CL", 3, "", "ab x\uFDD4cd ef"},
        {"ab \uFDD4cd ef", "SCR SCR", 7, "ab \uFDD4cd ", "xef"},
    };
    TAdvancedMemo m;
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(13);
    m.setFont(f);
    m.resize(400, 100);
    m.show();
    m.setFocus();
    for (const TCase& c : cases) {
        m.SetText(c.Text);
        PressKeys(m, c.Keys);
        const int caret = m.SelStart();
        std::string selected;
        if (m.textCursor().hasSelection()) {
            m.CopyToClipboard();
            selected = QApplication::clipboard()->text().toStdString();
        }
        Type(m, QStringLiteral("x"));
        EXPECT_EQ(caret, c.Caret) << c.Text << " after " << c.Keys;
        EXPECT_EQ(selected, c.Selected) << c.Text << " after " << c.Keys;
        EXPECT_EQ(m.Text(), c.Typed) << c.Text << " after " << c.Keys;
    }

    // Down from each place of a line of letters, and a click at each pixel along a line of every
    // escaped character and U+2028: "x" typed there goes between two characters of the text, as
    // does an "x" dropped there.
    const std::string escaped = "\uFDD4\uFDD2\uFDEF\u2028\uFDD3\uFDEF\uFDEF\uFDD4";
    const std::string text = "abcdefghijklmn\n" + escaped;
    auto typedBetween = [&](const std::string& Where, bool Typed = true) {
        if (Typed) Type(m, QStringLiteral("x"));
        std::string t = m.Text();
        const size_t at = t.find('x');
        if (at != std::string::npos) t.erase(at, 1);
        EXPECT_EQ(t, "abcdefghijklmn\r\n" + escaped) << Where;
    };
    for (int k = 0; k <= 14; ++k) {
        m.SetText(text);
        for (int i = 0; i < k; ++i) Key(m, Qt::Key_Right);
        Key(m, Qt::Key_Down);
        typedBetween("Down from place " + std::to_string(k));
    }
    m.SetText(text);
    const QRect second = m.cursorRect(QTextCursor(m.document()->findBlockByNumber(1)));
    for (int x = 0; x < 200; ++x) {
        m.SetText(text);
        Click(m, QPoint(x, second.center().y()));
        typedBetween("a click at x " + std::to_string(x));
        m.SetText(text);
        QMimeData dropped;
        dropped.setText(QStringLiteral("x"));
        DragAndDropAt(&m, m.viewport()->mapTo(&m, QPoint(x, second.center().y())), &dropped);
        typedBetween("a drop at x " + std::to_string(x), false);
    }
}

// An edit of a selection of many lines that the free memory could not hold (the document's
// records for undo of the lines it removes would not fit) is refused before the document takes
// it, whatever ran before it: Delete, Backspace, a letter or a line break typed over the
// selection, a cut and a paste over it each go to the handler as a text the user brought that
// is too large, and the text stays as it was; with the memory there the same edit is made, and
// undone. After the whole text was deleted, the deletion undone, redone and undone again, the
// document holds the records for undo of the deletion, and an edit drops them for its own:
// one that fits into their room is made, and a line break typed over the selection, which
// records the format of each piece of text and each line besides, is refused.
TEST(AdvancedMemo, EditsTheMemoryCannotHoldAreRefusedAndTheTextStays) {
    const std::string text = NumberedLines(150000, "\n");
    struct TEdit {
        const char* Name;
        std::function<void(TAdvancedMemo&)> Make;
        const char* Made;  // the text it leaves of a selection of all
    };
    const TEdit edits[] = {{"Delete", [](TAdvancedMemo& M) { Key(M, Qt::Key_Delete); }, ""},
                           {"Backspace", [](TAdvancedMemo& M) { Key(M, Qt::Key_Backspace); }, ""},
                           {"a letter typed", [](TAdvancedMemo& M) { Type(M, QStringLiteral("x")); }, "x"},
                           {"a line break typed", [](TAdvancedMemo& M) { Key(M, Qt::Key_Return); }, "\r\n"},
                           {"cut", [](TAdvancedMemo& M) { Key(M, Qt::Key_X, Qt::ControlModifier); }, ""},
                           {"pasted over", [](TAdvancedMemo& M) { Key(M, Qt::Key_V, Qt::ControlModifier); }, "a\r\nb"}};
    for (const bool undone : {false, true}) {
        for (const TEdit& edit : edits) {
            SCOPED_TRACE(std::string(edit.Name) + (undone ? " after Delete, Undo, Redo and Undo" : ""));
            TAdvancedMemo m;
            ShowText(m, text, QSize(400, 300));
            const std::string loaded = m.Text();
            if (undone) {
                Key(m, Qt::Key_A, Qt::ControlModifier);
                Key(m, Qt::Key_Delete);
                Key(m, Qt::Key_Z, Qt::ControlModifier);
                Key(m, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                Key(m, Qt::Key_Z, Qt::ControlModifier);
                ASSERT_TRUE(m.Text() == loaded);
            }
            QApplication::clipboard()->setText(QStringLiteral("a\nb"));
            int refused = 0;
            m.OnTextTooLarge = [&](QObject*, int64_t, bool Brought) {
                ++refused;
                EXPECT_TRUE(Brought);
            };
            Key(m, Qt::Key_A, Qt::ControlModifier);
            {
                TAddressSpaceHeadroom little(4 << 20);
                ASSERT_TRUE(little.Ok());
                edit.Make(m);
            }
            const bool mustRefuse = !undone || std::string(edit.Name) == "a line break typed";
            EXPECT_TRUE(refused == 1 || !mustRefuse) << "refused, and said so";
            EXPECT_LE(refused, 1);
            EXPECT_TRUE(TakeMessageBoxes().empty());
            if (refused) {
                EXPECT_TRUE(m.Text() == loaded) << "the text stays";
                edit.Make(m);
                EXPECT_EQ(refused, 1) << "made with the memory there";
            }
            EXPECT_EQ(m.Text(), edit.Made);
            Key(m, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(m.Text() == loaded) << "and undone";
        }
    }
}
