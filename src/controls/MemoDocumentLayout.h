// The layout of the memo's document: the plain-text layout, with lines that wrap at word
// boundaries and break inside a word only when the word alone is longer than a line.
#pragma once

#include <cstdint>
#include <functional>

#include <QPlainTextDocumentLayout>

class QTextLine;

// Takes over the lines of every block while the document wraps in the "word boundary or
// anywhere" mode, or does not wrap, and the layout has a width; any other mode is the
// plain-text layout's. The plain-text layout breaks a word that follows blanks at the start
// of a line in that mode (the blanks alone give it no break before the word), and its
// word-only mode lets such a word run past the right edge; here the blanks keep a line of
// their own. Lines that do not wrap are laid out here as the plain-text layout lays them
// out, so that a new width need not give every block of a long text a layout at once.
class TMemoDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // TextWidth gives the width the editor lays the document out to (its viewport's);
    // Relayout has the editor lay the whole document out at that width (see WidthChanged).
    TMemoDocumentLayout(QTextDocument* Document, std::function<qreal()> TextWidth,
                        std::function<void()> Relayout = nullptr);

    QRectF blockBoundingRect(const QTextBlock& Block) const override;
    // While wrapping, no line is wider than the text width; without wrapping, the document
    // is as wide as the widest line laid out since the text was set.
    QSizeF documentSize() const override;
    // The editor repaints a selection of several lines that it clears or shrinks as wide as
    // this: while the lines are laid out here, as wide as the text width and the widest line,
    // which the plain-text layout is not told (it knows the width it laid lines out to itself).
    QRectF frameBoundingRect(QTextFrame* Frame) const override;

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

    // How many times a block has been laid out (its lines made) since the layout was made.
    int64_t LaidOutBlocks() const { return FLaidOutBlocks; }

    // True when the blocks are laid out here (the document wraps in the mode of its own, or
    // does not wrap).
    bool LaysOutBlocks() const { return BreaksWords() || KeepsLinesWhole(); }
    // The text width changed while the blocks are laid out here, and the editor was not
    // told: every block is laid out anew at the new width when it is next asked for, the
    // others keep their lines (and their line counts, as the document's height) until then.
    // The plain-text layout would clear every block of the document at once, which for a
    // text of millions of lines takes long and gives each block a layout object of its own.
    // Should the document take a wrap mode the plain-text layout lays out itself, Relayout
    // lets it know the width.
    void WidthChanged();

protected:
    // A change inside one long block is laid out here alone: the plain-text layout would
    // first lay the block out with its own wrapping, which takes time by the square of the
    // length of a word longer than a line.
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    std::function<qreal()> FTextWidth;
    std::function<void()> FRelayout;
    // The number of blocks at the last change, as the plain-text layout counts them.
    int FBlockCount = 1;
    bool FTableRows = false;
    int64_t FLaidOutBlocks = 0;
    // Counts the width changes: a block laid out here holds the count of its width in its
    // user state (which nothing else of the memo uses), and is laid out anew when that is old.
    int FWidthGeneration = 0;
    // The plain-text layout has not been told the last width change: it learns it before it
    // lays out a block itself again (in another wrap mode).
    bool FTextWidthBehind = false;
    void CatchUpTextWidth();
    // The right edge of the widest table row, and of the widest other line, laid out here
    // since the text was set (without wrapping).
    qreal FTableWidth = 0, FLineWidth = 0;
    bool BreaksWords() const;
    // True when the document does not wrap and the layout has a width.
    bool KeepsLinesWhole() const;
    bool LaysOutTableRows() const;
    // Lays the block out cell by cell when it is a table row with right-to-left text;
    // false (and nothing done) for any other block.
    bool LayoutTableRow(const QTextBlock& Block);
    // True when the block's lines are still to be laid out here.
    bool NeedsLayout(const QTextBlock& Block) const;
    void LayoutBlock(const QTextBlock& Block);
    // The width the lines of the block are laid out to (less the room the document keeps for
    // its marks of line ends where it shows them).
    qreal LineWidth(const QTextBlock& Block) const;
    // The block was laid out here at this width: it counts its lines in the document's
    // (OldDocumentLines before), and true comes back where that count changed.
    bool TookLines(const QTextBlock& Block, int OldDocumentLines);
    // Lays the block out without wrapping, as the plain-text layout does, at the text width.
    void LayoutWholeLines(const QTextBlock& Block);
};
