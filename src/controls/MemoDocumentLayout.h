// The layout of the memo's document: the plain-text layout, with lines that wrap at word
// boundaries and break inside a word only when the word alone is longer than a line.
#pragma once

#include <functional>

#include <QPlainTextDocumentLayout>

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

protected:
    // A change inside one long block is laid out here alone: the plain-text layout would
    // first lay the block out with its own wrapping, which takes time by the square of the
    // length of a word longer than a line.
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    std::function<qreal()> FTextWidth;
    // The number of blocks at the last change, as the plain-text layout counts them.
    int FBlockCount = 1;
    bool BreaksWords() const;
    // True when the block's lines are still to be laid out here.
    bool NeedsLayout(const QTextBlock& Block) const;
    void LayoutBlock(const QTextBlock& Block);
};
