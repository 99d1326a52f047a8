// The layout of the memo's document: the plain-text layout, with lines that wrap at word
// boundaries and break inside a word only when the word alone is longer than a line.
#pragma once

#include <functional>

#include <QPlainTextDocumentLayout>

class QTextLine;

// Takes over the lines of every block while the document wraps in the "word boundary or
// anywhere" mode and the layout has a width; any other mode is the plain-text layout's.
// The plain-text layout breaks a word that follows blanks at the start of a line in that
// mode (the blanks alone give it no break before the word), and its word-only mode lets
// such a word run past the right edge; here the blanks keep a line of their own.
class TMemoDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // TextWidth gives the width the editor lays the document out to (its viewport's).
    TMemoDocumentLayout(QTextDocument* Document, std::function<qreal()> TextWidth);

    QRectF blockBoundingRect(const QTextBlock& Block) const override;
    // While wrapping, no line is wider than the text width.
    QSizeF documentSize() const override;

    // Table rows: the document holds a plain-text table (cells apart by two blanks or more,
    // padded to columns of characters) and does not wrap. A line that holds right-to-left
    // text or wide characters is then laid out cell by cell, each cell at the x of its
    // character column (its display width, wide characters counting two, times the width of
    // a blank), so that neither a ligature that draws two characters in one cell
    // (lam-alef), nor the bidi order of the line (a number after Arabic letters runs right
    // to left with them), nor a font that lends wide characters narrower than two columns
    // moves a cell out of its column. Each cell is a line of the block's layout, all on one
    // baseline; other lines keep the plain-text layout. The text itself never changes.
    void SetTableRows(bool Value);
    bool TableRows() const { return FTableRows; }
    // True when the block was laid out cell by cell.
    static bool IsTableRow(const QTextBlock& Block);
    // How far right of its drawn characters the caret positions of a cell's line lie: the
    // text layout draws the blanks at the end of a line after its text, but puts their caret
    // positions where the bidi order has them (before right-to-left text). 0 for a cell of
    // left-to-right text. Text is the block's text.
    static qreal CaretShift(const QString& Text, const QTextLine& Line);

protected:
    // A change inside one long block is laid out here alone: the plain-text layout would
    // first lay the block out with its own wrapping, which takes time by the square of the
    // length of a word longer than a line.
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    std::function<qreal()> FTextWidth;
    // The number of blocks at the last change, as the plain-text layout counts them.
    int FBlockCount = 1;
    bool FTableRows = false;
    // The right edge of the widest table row laid out since the text was set.
    qreal FTableWidth = 0;
    bool BreaksWords() const;
    bool LaysOutTableRows() const;
    // Lays the block out cell by cell when it is a table row with right-to-left text;
    // false (and nothing done) for any other block.
    bool LayoutTableRow(const QTextBlock& Block);
    // True when the block's lines are still to be laid out here.
    bool NeedsLayout(const QTextBlock& Block) const;
    void LayoutBlock(const QTextBlock& Block);
};
