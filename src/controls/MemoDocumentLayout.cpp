#include "MemoDocumentLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A blank a line may break after; no-break spaces hold a word together.
bool IsBreakingBlank(QChar C) {
    return C.isSpace() && C != QChar(0x00A0) && C != QChar(0x2007) && C != QChar(0x202F);
}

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

    tl->setTextOption(wordWrap);
    QString text;  // fetched for the first line that does not fit
    qreal height = 0;
    tl->beginLayout();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        if (line.naturalTextWidth() > available) {
            // Either blanks at the start of the line with a word behind them that does not
            // fit the rest (the blanks get the line alone, the word starts the next one), or
            // a word longer than the line (broken where the line is full).
            if (text.isNull()) text = Block.text();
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
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0) height += std::ceil(line.leading());
    }
    tl->endLayout();

    const int oldLineCount = doc->lineCount();
    const_cast<QTextBlock&>(Block).setLineCount(Block.isVisible() ? tl->lineCount() : 0);
    if (doc->lineCount() != oldLineCount) emit documentSizeChanged(documentSize());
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
