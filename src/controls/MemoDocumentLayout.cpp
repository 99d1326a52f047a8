#include "MemoDocumentLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// A blank a line may break after; no-break spaces hold a word together.
bool IsBreakingBlank(QChar C) {
    return C.isSpace() && C != QChar(0x00A0) && C != QChar(0x2007) && C != QChar(0x202F);
}

// A stretch of more characters than this without a break opportunity (longer than any word
// of ordinary text) is laid out anywhere first.
constexpr int kLongStretch = 256;

}  // namespace

TMemoDocumentLayout::TMemoDocumentLayout(QTextDocument* Document, std::function<qreal()> TextWidth)
    : QPlainTextDocumentLayout(Document), FTextWidth(std::move(TextWidth)) {}

bool TMemoDocumentLayout::BreaksWords() const {
    return FTextWidth() > 0 && document()->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// A block laid out here ends with word wrap in its layout's options (the mode its lines are
// laid out with); one the plain-text layout laid out keeps the document's mode.
bool TMemoDocumentLayout::NeedsLayout(const QTextBlock& Block) const {
    const QTextLayout* tl = Block.layout();
    return tl->lineCount() == 0 || tl->textOption().wrapMode() != QTextOption::WordWrap;
}

void TMemoDocumentLayout::LayoutBlock(const QTextBlock& Block) {
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* tl = Block.layout();
    const QTextOption option = doc->defaultTextOption();
    qreal available = FTextWidth() - 2 * margin;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(Block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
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

    const int oldLineCount = doc->lineCount();
    const_cast<QTextBlock&>(Block).setLineCount(Block.isVisible() ? tl->lineCount() : 0);
    if (doc->lineCount() != oldLineCount) emit documentSizeChanged(documentSize());
}

void TMemoDocumentLayout::documentChanged(int From, int CharsRemoved, int CharsAdded) {
    QTextDocument* doc = document();
    if (BreaksWords() && doc->blockCount() == FBlockCount) {
        const QTextBlock block = doc->findBlock(From);
        if (block.isValid() && block.length() > kLongStretch &&
            block == doc->findBlock(std::max(0, From + CharsRemoved + CharsAdded - 1))) {
            const int oldLineCount = block.lineCount();
            block.layout()->clearLayout();
            LayoutBlock(block);
            if (block.lineCount() == oldLineCount) emit updateBlock(block);
            else emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
    FBlockCount = doc->blockCount();
}

QRectF TMemoDocumentLayout::blockBoundingRect(const QTextBlock& Block) const {
    if (Block.isValid() && BreaksWords() && NeedsLayout(Block))
        const_cast<TMemoDocumentLayout*>(this)->LayoutBlock(Block);
    return QPlainTextDocumentLayout::blockBoundingRect(Block);
}

QSizeF TMemoDocumentLayout::documentSize() const {
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    // The plain-text layout may have laid out a block its own way before it came here.
    if (BreaksWords()) size.setWidth(std::min(size.width(), FTextWidth()));
    return size;
}
