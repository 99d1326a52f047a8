#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QGlyphRun>

#include <cmath>

#include "CpuTime.h"
#include "MemoDocumentLayout.h"
#include "QStringPrinter.h"

namespace {

// A document laid out ten columns of a fixed-pitch font wide, without margins.
struct TTenColumns {
    QTextDocument Doc;
    qreal Width = 0;
    TMemoDocumentLayout* Layout = new TMemoDocumentLayout(&Doc, [this] { return Width; });
    qreal Column = 0;

    TTenColumns() {
        Doc.setDocumentLayout(Layout);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(13);
        Doc.setDefaultFont(f);
        Doc.setDocumentMargin(0);
        QTextOption o = Doc.defaultTextOption();
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        Doc.setDefaultTextOption(o);
        Column = QFontMetricsF(f).horizontalAdvance(QLatin1Char('x'));
        SetColumns(10);
    }
    void SetColumns(int N) {
        Width = N * Column + Column / 2;
        Doc.markContentsDirty(0, Doc.characterCount());
    }
    bool FixedPitch() const { return QFontInfo(Doc.defaultFont()).fixedPitch(); }

    static QStringList LinesOf(const QTextBlock& B) {
        QStringList lines;
        const QTextLayout* tl = B.layout();
        for (int i = 0; i < tl->lineCount(); ++i)
            lines << B.text().mid(tl->lineAt(i).textStart(), tl->lineAt(i).textLength());
        return lines;
    }
    QList<QStringList> Lines() {
        QList<QStringList> blocks;
        for (QTextBlock b = Doc.firstBlock(); b.isValid(); b = b.next()) {
            Layout->blockBoundingRect(b);
            blocks << LinesOf(b);
        }
        return blocks;
    }
};

}  // namespace

// Lines break between words; a word is broken only when it alone is longer than a line, and
// blanks at the start of a line never pull the word behind them apart.
TEST(MemoDocumentLayout, WrapsAtWordsAndBreaksOnlyOverlongWords) {
    TTenColumns t;
    if (!t.FixedPitch()) GTEST_SKIP() << "no fixed-pitch font";
    struct Case {
        QString Text;
        QStringList Lines;
    } cases[] = {
        {"      Preamble x", {"      ", "Preamble x"}},
        {"   abcdefghijklmno", {"   ", "abcdefghij", "klmno"}},
        {"ab abcdefghijklmnopqrstuvwxyz cd", {"ab ", "abcdefghij", "klmnopqrst", "uvwxyz cd"}},
        {"the quick brown fox jumps", {"the quick ", "brown fox ", "jumps"}},
        {"fits here!", {"fits here!"}},
        {"          ab", {"          ", "ab"}},
        {"", {""}},
        // No-break spaces hold the word together: one word of eleven characters.
        {QString::fromUtf8("\u00A0\u00A0\u00A0Preamble"), {QString::fromUtf8("\u00A0\u00A0\u00A0Preambl"), "e"}},
    };
    for (const Case& c : cases) {
        t.Doc.setPlainText(c.Text);
        EXPECT_EQ(t.Lines(), QList<QStringList>{c.Lines}) << c.Text.toStdString();
    }
}

// Each block wraps on its own: a block with an over-long word does not make the blanks of
// another block break the word behind them.
TEST(MemoDocumentLayout, BlocksWrapIndependently) {
    TTenColumns t;
    if (!t.FixedPitch()) GTEST_SKIP() << "no fixed-pitch font";
    t.Doc.setPlainText("      Preamble x\nxxxxxxxxxxxxxxx\nthe quick brown fox");
    const QList<QStringList> expected = {
        {"      ", "Preamble x"}, {"xxxxxxxxxx", "xxxxx"}, {"the quick ", "brown fox"}};
    EXPECT_EQ(t.Lines(), expected);
    EXPECT_EQ(t.Doc.lineCount(), 6);
    EXPECT_LE(t.Layout->documentSize().width(), t.Width);

    // Typing into a block lays it out again the same way; so does a new width.
    QTextCursor c(&t.Doc);
    c.insertText("  ");
    EXPECT_EQ(t.Lines().first(), (QStringList{"        ", "Preamble x"}));
    t.SetColumns(20);
    EXPECT_EQ(t.Lines(), (QList<QStringList>{{"        Preamble x"}, {"xxxxxxxxxxxxxxx"}, {"the quick brown fox"}}));
    EXPECT_EQ(t.Doc.lineCount(), 3);
}

// Other wrap modes and an unbounded width are the plain-text layout's own (which has no
// width of its own in a bare document).
TEST(MemoDocumentLayout, OtherModesAreLeftAlone) {
    TTenColumns t;
    if (!t.FixedPitch()) GTEST_SKIP() << "no fixed-pitch font";
    QTextOption o = t.Doc.defaultTextOption();
    o.setWrapMode(QTextOption::WordWrap);
    t.Doc.setDefaultTextOption(o);
    t.Doc.setPlainText("      Preamble of a long line");
    EXPECT_EQ(t.Lines(), (QList<QStringList>{{"      Preamble of a long line"}}));
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    t.Doc.setDefaultTextOption(o);
    t.Width = 0;
    t.Doc.setPlainText("      Preamble of a long line");
    EXPECT_EQ(t.Lines(), (QList<QStringList>{{"      Preamble of a long line"}}));
}

// The line the leading blanks get alone puts the caret where a line with just those blanks
// does.
TEST(MemoDocumentLayout, BlanksLineKeepsCaretPositions) {
    TTenColumns t;
    if (!t.FixedPitch()) GTEST_SKIP() << "no fixed-pitch font";
    t.Doc.setPlainText("   Preamble x\n   ");
    ASSERT_EQ(t.Lines(), (QList<QStringList>{{"   ", "Preamble x"}, {"   "}}));
    const QTextLine ours = t.Doc.firstBlock().layout()->lineAt(0);
    const QTextLine full = t.Doc.lastBlock().layout()->lineAt(0);
    for (int i = 0; i <= 3; ++i) EXPECT_NEAR(ours.cursorToX(i), full.cursorToX(i), 0.1) << i;
}

namespace {

// The left edge, as drawn, of the characters [From, To) of a block laid out by lines: the
// leftmost pen position of their glyphs.
qreal DrawnLeft(const QTextBlock& B, int From, int To) {
    const QTextLayout* tl = B.layout();
    qreal left = 1e9;
    for (const QGlyphRun& run : tl->glyphRuns(From, To - From))
        for (const QPointF& p : run.positions()) left = std::min(left, p.x());
    return left;
}

// A document that shows a plain-text table: no wrapping, rows laid out cell by cell.
struct TTableDocument {
    QTextDocument Doc;
    TMemoDocumentLayout* Layout = new TMemoDocumentLayout(&Doc, [] { return 400.0; });
    QFont Font{QStringLiteral("Liberation Mono")};
    TTableDocument() {
        Doc.setDocumentLayout(Layout);
        Font.setPixelSize(12);
        Doc.setDefaultFont(Font);
        QTextOption o = Doc.defaultTextOption();
        o.setWrapMode(QTextOption::NoWrap);
        Doc.setDefaultTextOption(o);
        Layout->SetTableRows(true);
    }
};

}  // namespace

// A table whose rows hold right-to-left text or wide characters: every cell starts at the x
// of its character column, whatever ligatures, the bidi order of the row and the widths of
// the fonts that lend the glyphs do; other rows keep the plain-text layout.
TEST(MemoDocumentLayout, TableRowsKeepTheirCellsInTheirColumns) {
    TTableDocument table;
    QTextDocument& doc = table.Doc;
    TMemoDocumentLayout* layout = table.Layout;
    const qreal cell = QFontMetricsF(table.Font).horizontalAdvance(QLatin1Char(' '));
    const qreal margin = doc.documentMargin();
    // Rows with the cells' first characters and their display columns.
    struct Row {
        QString Text;
        bool Cells;
        std::vector<std::pair<QString, int>> Starts;
    } rows[] = {
        {"A          3  42.86%", false, {}},
        {"A  3  x", false, {}},
        {QString::fromUtf8("\u5408\u8a08  15"), true, {{QString::fromUtf8("\u5408\u8a08"), 0}, {"15", 6}}},
        {QString::fromUtf8("\u0627\u0644\u0625\u062c\u0645\u0627\u0644\u064a  7        "), true,
         {{QString::fromUtf8("\u0627\u0644\u0625\u062c\u0645\u0627\u0644\u064a"), 0}, {"7", 10}}},
        {QString::fromUtf8("\u0644\u0627         2  13.33%"), true,
         {{QString::fromUtf8("\u0644\u0627"), 0}, {"2", 11}, {"13.33%", 14}}},
        {QString::fromUtf8("\u5408\u8a08  \u0628  15"), true, {{QString::fromUtf8("\u5408\u8a08"), 0}, {QString::fromUtf8("\u0628"), 6}, {"15", 9}}},
        {QString::fromUtf8("\u0628 \u062a"), false, {}},
    };
    QStringList texts;
    for (const Row& r : rows) texts << r.Text;
    doc.setPlainText(texts.join('\n'));
    QTextBlock b = doc.firstBlock();
    for (const Row& r : rows) {
        layout->blockBoundingRect(b);
        EXPECT_EQ(TMemoDocumentLayout::IsTableRow(b), r.Cells) << r.Text.toStdString();
        EXPECT_EQ(b.lineCount(), 1);
        if (r.Cells) {
            const QTextLayout* tl = b.layout();
            ASSERT_EQ(size_t(tl->lineCount()), r.Starts.size()) << r.Text.toStdString();
            for (size_t i = 0; i < r.Starts.size(); ++i) {
                const QTextLine line = tl->lineAt(int(i));
                const int from = int(r.Text.indexOf(r.Starts[i].first, i == 0 ? 0 : tl->lineAt(int(i)).textStart()));
                EXPECT_EQ(line.textStart(), i == 0 ? 0 : from) << r.Text.toStdString() << " cell " << i;
                EXPECT_NEAR(DrawnLeft(b, from, from + int(r.Starts[i].first.size())),
                            margin + r.Starts[i].second * cell, 0.5)
                    << r.Text.toStdString() << " cell " << i;
                EXPECT_NEAR(line.y() + line.ascent(), tl->lineAt(0).y() + tl->lineAt(0).ascent(), 0.01);
            }
        }
        b = b.next();
    }
    // The text is the table's, unchanged.
    EXPECT_EQ(doc.toPlainText(), texts.join('\n'));
}

namespace {

// About Chars characters of Arabic words, repeated; a word with lam-alef is drawn with fewer
// glyphs than characters.
QString ArabicProse(const char* Words, int Chars) {
    const QString words = QString::fromUtf8(Words);
    QString s;
    while (s.size() < Chars) s += words;
    return s.left(Chars).trimmed();
}

}  // namespace

// A cell whose ligatures draw fewer glyphs than it has characters fits its line in a few
// layouts, not one for each ligature: a row of Arabic prose full of lam-alef costs no more
// than a few times a row of the same length without any, at two sizes.
TEST(MemoDocumentLayout, TableCellWithLigaturesIsLaidOutInLinearTime) {
    TTableDocument table;
    // Sets a row of one long cell and a count and lays it out; the row's lines end where its
    // cells start.
    auto set = [&](const QString& Cell) {
        const QString row = Cell + QStringLiteral("  7");
        table.Doc.setPlainText(row);
        const QTextBlock b = table.Doc.firstBlock();
        table.Layout->blockBoundingRect(b);
        ASSERT_TRUE(TMemoDocumentLayout::IsTableRow(b));
        ASSERT_EQ(b.layout()->lineCount(), 2);
        EXPECT_EQ(b.layout()->lineAt(1).textStart(), row.size() - 1);
    };
    // "la", "for the", "the night", "salam"; and the same number of letters without lam-alef.
    const char* ligatures = "\u0644\u0627 \u0644\u0627\u0644\u0627 \u0627\u0644\u0644\u064a\u0644 \u0633\u0644\u0627\u0645 ";
    const char* plain = "\u0628\u064a \u0628\u064a\u062a \u0643\u062a\u0627\u0628 \u0645\u0646\u0632\u0644 ";
    for (const int chars : {8 * 1024, 32 * 1024}) {
        const QString withLigatures = ArabicProse(ligatures, chars);
        const QString without = ArabicProse(plain, chars);
        EXPECT_TRUE(CpuWithin(6, [&] { set(withLigatures); }, [&] { set(without); })) << chars << " characters";
    }
}
