#include "MemoDocumentLayout.h"

#include "ZelBasic.h"
#include "ZelDisplayWidth.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A blank a line may break after; no-break spaces hold a word together.
bool IsBreakingBlank(QChar C) {
    return C.isSpace() && C != QChar(0x00A0) && C != QChar(0x2007) && C != QChar(0x202F);
}

// A stretch of more characters than this without a break opportunity (longer than any word
// of ordinary text) is laid out anywhere first.
constexpr int kLongStretch = 256;

// A table row's layout is made with this wrap mode (which the document, not wrapping,
// never uses), so that the row is known as laid out here.
constexpr QTextOption::WrapMode kTableRowMode = QTextOption::WrapAnywhere;

bool IsRightToLeft(char32_t C) {
    switch (QChar::direction(C)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI: return true;
        default: return false;
    }
}

// The cells of a table row: each starts at a character that follows two blanks or more
// (the first at the start of the line), with the display column of its first character
// other than a blank and the end of its text before the blanks that follow it. Columns
// count as the table writer counts widths: wide characters two, a combining mark after a
// counted character of its cell nothing, nothing after a NUL of a cell. Empty when the line
// has fewer than two cells or holds neither a right-to-left nor a wide character: the
// plain-text layout puts the cells of such a line in their columns itself.
struct TRowCell {
    int Start = 0, TextStart = 0, TextEnd = 0;
    int64_t Column = 0;
};

std::vector<TRowCell> TableRowCells(const QString& Text) {
    std::vector<TRowCell> cells;
    bool own = false, counted = false, stopped = false, started = false;
    int blanks = 0;
    int64_t column = 0;
    TRowCell cell;
    for (int i = 0, n = int(Text.size()); i < n;) {
        char32_t c = Text.at(i).unicode();
        int len = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && Text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(Text.at(i), Text.at(i + 1));
            len = 2;
        }
        if (c == ' ') {
            ++blanks;
            ++column;
            counted = true;
        } else {
            if (c >= 0x0590 && (IsRightToLeft(c) || IsWideChar(uint32_t(c)))) own = true;
            if (!started || blanks >= 2) {
                if (started) {
                    cells.push_back(cell);
                    cell.Start = i;
                }
                cell.TextStart = i;
                cell.Column = column;
                started = true;
                counted = stopped = false;
            }
            blanks = 0;
            if (c == 0) stopped = true;
            if (!stopped && !(counted && IsCombiningMark(uint32_t(c)))) {
                column += IsWideChar(uint32_t(c)) ? 2 : 1;
                counted = true;
            }
            cell.TextEnd = i + len;
        }
        i += len;
    }
    if (started) cells.push_back(cell);
    if (!own || cells.size() < 2) cells.clear();
    return cells;
}

// The x where the line's first glyph from the left is drawn; the line's own x when it
// draws nothing.
qreal DrawnLeft(const QTextLine& Line) {
    qreal left = std::numeric_limits<qreal>::max();
    for (const QGlyphRun& run : Line.glyphRuns())
        for (const QPointF& p : run.positions()) left = std::min(left, p.x());
    return left == std::numeric_limits<qreal>::max() ? Line.x() : left;
}

// The number of glyphs the line draws for the characters [From, To).
int GlyphsIn(const QTextLine& Line, int From, int To) {
    int n = 0;
    for (const QGlyphRun& run : Line.glyphRuns(From, To - From)) n += int(run.glyphIndexes().size());
    return n;
}

// Lays the line of a table cell out so that it ends at Want, where the next cell starts; the
// cell's text ends at TextEnd, the blanks behind it come with it. A line takes as many glyphs
// as it is given columns, and the more it is given, the further it reaches. A cell of one
// glyph per character fits at once; otherwise the line laid out over the cell tells how many
// glyphs the cell's text has (a ligature draws two characters as one). Only where that does
// not hold (a character of more glyphs) is the count searched, halving the range each time:
// never one step at a time, which would lay a long cell out once for each of its ligatures.
void FitLine(QTextLine& Line, int TextEnd, int Want) {
    const int start = Line.textStart();
    const int most = 2 * (Want - start) + 8;
    int lo = 1, hi = most, laidOut = 0;
    // Lays the line out with Columns glyphs; true when it reaches Want.
    auto reaches = [&](int Columns) {
        Line.setNumColumns(Columns);
        laidOut = Columns;
        const int end = start + Line.textLength();
        if (end >= Want) hi = std::min(hi, Columns);
        else lo = std::max(lo, Columns + 1);
        return end == Want;
    };
    if (reaches(std::clamp(TextEnd - start, 1, most))) return;
    if (lo > laidOut && reaches(most)) return;
    if (hi == laidOut) {
        const int glyphs = GlyphsIn(Line, start, TextEnd);
        if (glyphs >= lo && glyphs < hi && reaches(glyphs)) return;
    }
    while (lo < hi) reaches(lo + (hi - lo) / 2);
    // The fewest glyphs that reach Want; all it is allowed when none does.
    const int columns = std::min(lo, most);
    if (laidOut != columns) Line.setNumColumns(columns);
}

}  // namespace

qreal TMemoDocumentLayout::CaretShift(const QString& Text, const QTextLine& Line) {
    // The first character of a cell's line other than a blank, and the end of its text.
    int from = Line.textStart(), to = std::min(from + Line.textLength(), int(Text.size()));
    while (from < to && Text.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && Text.at(to - 1) == QLatin1Char(' ')) --to;
    if (from == to) return 0;
    qreal left = std::numeric_limits<qreal>::max();
    for (int p = from; p <= to; ++p) left = std::min(left, Line.cursorToX(p));
    return left - DrawnLeft(Line);
}

TMemoDocumentLayout::TMemoDocumentLayout(QTextDocument* Document, std::function<qreal()> TextWidth,
                                         std::function<void()> Relayout)
    : QPlainTextDocumentLayout(Document), FTextWidth(std::move(TextWidth)), FRelayout(std::move(Relayout)) {}

bool TMemoDocumentLayout::BreaksWords() const {
    return FTextWidth() > 0 && document()->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
}

bool TMemoDocumentLayout::KeepsLinesWhole() const {
    return FTextWidth() > 0 && document()->defaultTextOption().wrapMode() == QTextOption::NoWrap;
}

// A block laid out here ends with word wrap in its layout's options (the mode its lines are
// laid out with); one the plain-text layout laid out keeps the document's mode.
bool TMemoDocumentLayout::NeedsLayout(const QTextBlock& Block) const {
    const QTextLayout* tl = Block.layout();
    return tl->lineCount() == 0 || tl->textOption().wrapMode() != QTextOption::WordWrap ||
           Block.userState() != FWidthGeneration;
}

void TMemoDocumentLayout::WidthChanged() {
    // The count starts at 0 again after two thousand million changes.
    FWidthGeneration = FWidthGeneration == std::numeric_limits<int>::max() ? 0 : FWidthGeneration + 1;
    FTextWidthBehind = true;
}

void TMemoDocumentLayout::CatchUpTextWidth() {
    if (!FTextWidthBehind || LaysOutBlocks()) return;
    FTextWidthBehind = false;
    if (FRelayout) FRelayout();
}

qreal TMemoDocumentLayout::LineWidth(const QTextBlock& Block) const {
    qreal available = FTextWidth() - 2 * document()->documentMargin();
    if (document()->defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(Block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    return available;
}

bool TMemoDocumentLayout::TookLines(const QTextBlock& Block, int OldDocumentLines) {
    const_cast<QTextBlock&>(Block).setLineCount(Block.isVisible() ? Block.layout()->lineCount() : 0);
    const_cast<QTextBlock&>(Block).setUserState(FWidthGeneration);
    return document()->lineCount() != OldDocumentLines;
}

void TMemoDocumentLayout::LayoutBlock(const QTextBlock& Block) {
    ++FLaidOutBlocks;
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* tl = Block.layout();
    const QTextOption option = doc->defaultTextOption();
    const qreal available = LineWidth(Block);
    QTextOption wordWrap = option;
    wordWrap.setWrapMode(QTextOption::WordWrap);
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);

    // A line laid out at word boundaries runs on to the next break opportunity before it
    // knows that its first word does not fit, so every line of a long word would pass over
    // the rest of that word: a line without a blank would take time by the square of its
    // length. Once a line of a long block did not fit, the block's break opportunities are
    // looked up, and a line that starts a long stretch without one is laid out anywhere
    // first; only when that line reaches the next opportunity (the stretch fits) is it laid
    // out at word boundaries again.
    const int length = Block.length() - 1;
    QString text;  // fetched for the first line that does not fit
    std::optional<QTextBoundaryFinder> breaks;
    int nextBreak = -1;
    // The first break opportunity after Pos; the lines start at rising positions, so the
    // finder passes over each character once.
    auto breakAfter = [&](int Pos) {
        if (nextBreak <= Pos) {
            breaks->setPosition(Pos);
            nextBreak = int(breaks->toNextBoundary());
            if (nextBreak < 0) nextBreak = length;
        }
        return nextBreak;
    };

    qreal height = 0;
    auto place = [&](QTextLine& Line) {
        Line.setPosition(QPointF(margin, height));
        height += Line.height();
        if (Line.leading() < 0) height += std::ceil(Line.leading());
    };

    tl->setTextOption(wordWrap);
    tl->beginLayout();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        if (breaks && breakAfter(line.textStart()) - line.textStart() > kLongStretch) {
            tl->setTextOption(anywhere);
            line.setLineWidth(available);
            tl->setTextOption(wordWrap);
            // A stretch wider than the line stays broken where the line is full.
            if (line.textStart() + line.textLength() < nextBreak) {
                place(line);
                continue;
            }
        }
        line.setLineWidth(available);
        if (line.naturalTextWidth() > available) {
            // Either blanks at the start of the line with a word behind them that does not
            // fit the rest (the blanks get the line alone, the word starts the next one), or
            // a word longer than the line (broken where the line is full).
            if (text.isNull()) text = Block.text();
            if (!breaks && length > kLongStretch) breaks.emplace(QTextBoundaryFinder::Line, text);
            const int start = line.textStart();
            const int end = start + line.textLength();
            int blanks = 0;
            while (start + blanks < end && IsBreakingBlank(text.at(start + blanks))) ++blanks;
            const qreal blanksWidth = std::abs(line.cursorToX(start + blanks) - line.cursorToX(start));
            if (blanks > 0 && start + blanks < end && blanksWidth > 1) {
                // Blanks wider than their line end it, so a line a little narrower than the
                // blanks holds just them (the memo aligns its lines left, where a narrower
                // line of blanks looks the same).
                line.setLineWidth(blanksWidth - 1.0 / 64);
            }
            if (line.naturalTextWidth() > available) {
                tl->setTextOption(anywhere);
                line.setLineWidth(available);
                tl->setTextOption(wordWrap);
            }
        }
        place(line);
    }
    tl->endLayout();

    if (TookLines(Block, doc->lineCount())) emit documentSizeChanged(documentSize());
}

void TMemoDocumentLayout::LayoutWholeLines(const QTextBlock& Block) {
    ++FLaidOutBlocks;
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* tl = Block.layout();
    tl->setTextOption(doc->defaultTextOption());
    // The width a line aligns to (a right-to-left line stands at its right edge).
    const qreal available = LineWidth(Block);
    qreal height = 0, widest = 0;
    tl->beginLayout();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0) height += std::ceil(line.leading());
        widest = std::max(widest, line.naturalTextWidth() + 2 * margin);
    }
    tl->endLayout();
    bool changed = TookLines(Block, doc->lineCount());
    if (widest > FLineWidth) {
        FLineWidth = widest;
        changed = true;
    }
    if (changed) emit documentSizeChanged(documentSize());
}

void TMemoDocumentLayout::documentChanged(int From, int CharsRemoved, int CharsAdded) {
    QTextDocument* doc = document();
    CatchUpTextWidth();
    // A new text (the memo sets its text whole) measures its lines anew.
    if (From == 0 && CharsRemoved + CharsAdded >= doc->characterCount()) FTableWidth = FLineWidth = 0;
    // A change inside one block that is laid out here: the plain-text layout would lay it out
    // its own way first (of a long block, with a word longer than a line, in time by the
    // square of its length; without wrapping, at the width it was last told).
    if (LaysOutBlocks() && doc->blockCount() == FBlockCount) {
        const QTextBlock block = doc->findBlock(From);
        if (block.isValid() && (KeepsLinesWhole() || block.length() > kLongStretch) &&
            block == doc->findBlock(std::max(0, From + CharsRemoved + CharsAdded - 1))) {
            const int oldLineCount = block.lineCount();
            block.layout()->clearLayout();
            blockBoundingRect(block);
            if (block.lineCount() == oldLineCount) emit updateBlock(block);
            else emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
    FBlockCount = doc->blockCount();
}

QRectF TMemoDocumentLayout::blockBoundingRect(const QTextBlock& Block) const {
    if (Block.isValid()) {
        auto* self = const_cast<TMemoDocumentLayout*>(this);
        if (BreaksWords()) {
            if (NeedsLayout(Block)) self->LayoutBlock(Block);
        } else if (Block.layout()->lineCount() == 0 ||
                   (KeepsLinesWhole() && !IsTableRow(Block) && Block.userState() != FWidthGeneration)) {
            // Laid out as a table row, here without wrapping, or by the plain-text layout.
            const bool row = LaysOutTableRows() && Block.length() > 1 && self->LayoutTableRow(Block);
            if (!row && KeepsLinesWhole()) self->LayoutWholeLines(Block);
            else if (!row) ++self->FLaidOutBlocks;
        }
    }
    return QPlainTextDocumentLayout::blockBoundingRect(Block);
}

QSizeF TMemoDocumentLayout::documentSize() const {
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    // The plain-text layout may have laid out a block its own way before it came here.
    if (BreaksWords()) size.setWidth(std::min(size.width(), FTextWidth()));
    else if (KeepsLinesWhole()) size.setWidth(std::max(FLineWidth, FTableWidth));
    else if (LaysOutTableRows()) size.setWidth(std::max(size.width(), FTableWidth));
    return size;
}

QRectF TMemoDocumentLayout::frameBoundingRect(QTextFrame* Frame) const {
    QRectF r = QPlainTextDocumentLayout::frameBoundingRect(Frame);
    if (LaysOutBlocks()) r.setWidth(std::max({r.width(), FTextWidth(), documentSize().width()}));
    return r;
}

void TMemoDocumentLayout::SetTableRows(bool Value) {
    if (FTableRows == Value) return;
    FTableRows = Value;
    FTableWidth = 0;
    document()->markContentsDirty(0, document()->characterCount());
}

bool TMemoDocumentLayout::LaysOutTableRows() const {
    return FTableRows && document()->defaultTextOption().wrapMode() == QTextOption::NoWrap;
}

bool TMemoDocumentLayout::IsTableRow(const QTextBlock& Block) {
    const QTextLayout* tl = Block.layout();
    return tl && tl->lineCount() > 1 && tl->textOption().wrapMode() == kTableRowMode;
}

bool TMemoDocumentLayout::LayoutTableRow(const QTextBlock& Block) {
    const QString text = Block.text();
    const std::vector<TRowCell> cells = TableRowCells(text);
    if (cells.empty()) return false;
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const qreal cellWidth = QFontMetricsF(doc->defaultFont()).horizontalAdvance(QLatin1Char(' '));
    QTextLayout* tl = Block.layout();
    // The table reads left to right; a cell may break anywhere, so that the line of a cell
    // can be made to end where the next cell starts.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(kTableRowMode);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // The blanks behind a cell count in its line's width, so that the row reaches as far
    // right as the table.
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    tl->setTextOption(option);

    // One line for each cell with the blanks behind it (a line always takes the blanks that
    // follow its last character). A line holds at most as many glyphs as it is given columns,
    // and a ligature is one glyph of two characters: the line is given the number of glyphs
    // of the cell's text, so that it ends where the next cell starts.
    std::vector<qreal> xs;
    tl->beginLayout();
    size_t k = 0;
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        const int start = line.textStart();
        while (k + 1 < cells.size() && cells[k + 1].Start <= start) ++k;
        const TRowCell& cell = cells[k];
        const int want = k + 1 < cells.size() ? cells[k + 1].Start : int(text.size());
        FitLine(line, cell.TextEnd, want);
        // The left edge of the cell's characters as drawn (blanks have no glyphs).
        line.setPosition(QPointF(0, 0));
        xs.push_back(margin + qreal(cell.Column) * cellWidth - DrawnLeft(line));
    }
    // All cells on one baseline.
    qreal ascent = 0;
    for (int i = 0; i < tl->lineCount(); ++i) ascent = std::max(ascent, tl->lineAt(i).ascent());
    qreal right = 0;
    for (int i = 0; i < tl->lineCount(); ++i) {
        QTextLine line = tl->lineAt(i);
        line.setPosition(QPointF(xs[size_t(i)], ascent - line.ascent()));
        right = std::max(right, xs[size_t(i)] + line.naturalTextWidth());
    }
    tl->endLayout();
    const_cast<QTextBlock&>(Block).setLineCount(Block.isVisible() ? 1 : 0);
    if (right + margin > FTableWidth) {
        FTableWidth = right + margin;
        emit documentSizeChanged(documentSize());
    }
    return true;
}
