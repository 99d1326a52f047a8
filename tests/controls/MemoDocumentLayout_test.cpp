#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
