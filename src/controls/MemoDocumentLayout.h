// The layout of the memo's document: the plain-text layout, with lines that wrap at word
// boundaries and break inside a word only when the word alone is longer than a line.
#pragma once

#include <cstdint>
#include <functional>

#include <QPlainTextDocumentLayout>

class QTextLine;

// Which lines of a text may share a block of the document, joined by line separators
// (U+2028), and still be laid out, drawn and walked over exactly as each line in a block of
// its own. The text layout takes a block for one paragraph: its direction comes from its
// first strong character, numbers and neutrals are resolved across its lines and brackets
// paired across them, characters common to all scripts take the script of the text before
// them (which may choose another font), and the caret at the end of a line that a separator
// ends stands where the separator is. A line therefore joins the block of the lines before
// it only when
// - its paragraph direction, from its first strong character (left to right when it has
//   none), is the block's;
// - what precedes its first strong character (numbers, neutrals, characters common to all
//   scripts) comes out after the lines before it as at the start of a paragraph, and it
//   starts with neither a combining mark nor, in a block of text written right to left, a
//   character drawn left to right;
// - the line before it ends as a paragraph ends: its last character at the paragraph's
//   level, no blanks behind a right-to-left line, no soft hyphen or visible blank at its end;
// - no bracket it closes may pair with one opened before it, where the block holds
//   right-to-left text;
// - neither holds a character that sets the direction explicitly (embeddings, overrides,
//   isolates) or separates paragraphs for the bidi algorithm.
// Lines of tabs and printable ASCII and Latin characters alone always join one another.
class TMemoLineJoins {
public:
    // What the writer of a line notes of its units as it writes them (Note), so that the line
    // need not be looked through again for it: only tabs and printable characters of ASCII and
    // of the Latin letters up to U+024F but the no-break space and the soft hyphen (Plain: such
    // lines join one another whatever they hold); one that may be right to left or an Arabic number, one that sets the direction
    // explicitly or separates paragraphs for the bidi algorithm, one that may be a paired
    // bracket. Units that went in without a note are printable ASCII characters
    // (UnnotedAscii), or any (UnnotedAny: the line is then looked through).
    struct TNotes {
        bool Plain = true, RightToLeft = false, SetsDirection = false, Brackets = false;
        bool UnnotedAscii = false, UnnotedAny = false;
        void Note(char16_t U) {
            if (U < 0x80) {
                Plain &= (U >= 0x20 && U < 0x7F) || U == '\t';
                SetsDirection |= U >= 0x1C && U <= 0x1E;
                Brackets |= (U | 0x20) == '{' || (U | 0x20) == '}' || (U & 0xFE) == '(';
                return;
            }
            if (U >= 0x0590 && U <= 0x08FF) {
                // Hebrew, Arabic and the scripts around them: right to left.
                Plain = false;
                RightToLeft = true;
                return;
            }
            Plain &= U > 0xA0 && U <= 0x024F && U != 0xAD;
            // The high surrogates of U+10800 to U+10FFF and U+1E800 to U+1EFFF.
            RightToLeft |= U == 0x200F || (U >= 0xFB1D && U <= 0xFDFF) ||
                           (U >= 0xFE70 && U <= 0xFEFF) || (U >= 0xD802 && U <= 0xD803) || (U >= 0xD83A && U <= 0xD83B);
            SetsDirection |= U == 0x85 || (U >= 0x202A && U <= 0x202E) || (U >= 0x2066 && U <= 0x2069);
            Brackets |= U >= 0x0F3A && (U < 0x3020 || U >= 0xFE50) && U < 0xFF64;
        }
    };
    // Reads the next line of the text: its UTF-16 units Text[0, Length), without its line end,
    // with what its writer noted of them; Whole unless the line's start is no longer at hand
    // (the line then stands alone). True when the line may join the block of the lines taken
    // before it.
    bool Next(const char16_t* Text, qsizetype Length, const TNotes& Notes, bool Whole = true) {
        // Plain lines join a block of such lines without a look at them.
        if (Notes.Plain && FBlock.Plain && Whole) {
            FLine.Plain = true;
            return true;
        }
        return ReadNext(Text, Length, Notes, Whole);
    }
    // The same for a line whose units nobody noted.
    bool Next(const char16_t* Text, qsizetype Length);
    // The line read last goes into the block, or starts a block (Starts).
    void Add(bool Starts) {
        if (FLine.Plain && (Starts || FBlock.Plain)) {
            if (Starts) FBlock = PlainBlock();
            return;
        }
        AddRead(Starts);
    }
    // True when no line may follow the lines of the block any more.
    bool Closed() const { return FBlock.Closed; }
    // True when the block may hold right-to-left text or Arabic numbers.
    bool RightToLeftText() const { return FBlock.RightToLeftText; }

private:
    // The bidi classes and the scripts that matter here, and a line's and a block's share of them.
    enum TStrong : uint8_t { kNoStrong, kLeft, kRight, kArabic };
    struct TLine {
        bool Plain = true, Alone = false, Empty = true;
        TStrong First = kNoStrong, Last = kNoStrong;
        bool StartsStrong = false, StartsWithMark = false, StartsReal = false, StartsWithBracket = false;
        // The direction of the first character as it resolves alone (a terminator before a number
        // counts as a number), and of the last character that is not a blank.
        int FirstDirection = -1, EndDirection = -1;
        bool EuropeanBeforeStrong = false, ArabicNumberFirst = false;
        int LastNonNeutral = -1;
        int FirstScript = -1, LastScript = -1;
        bool MarkBeforeScript = false, MarkAfterScript = false;
        bool RightToLeftText = false, OpensBracket = false, ClosesBracket = false;
        bool TrailingBlanks = false, EndsInvisibly = false, EndsWithBracket = false, EndsWithContent = false;
    };
    struct TBlock {
        bool Plain = true, RightToLeft = false, Alone = false, Closed = false;
        TStrong LastStrong = kNoStrong;
        bool TailRightToLeft = false;
        int LastScript = -1;
        bool CommonWithoutScript = false, CommonWithMark = false, MarkAfterScript = false;
        bool RightToLeftText = false, OpenBrackets = false;
    };
    // A block of plain lines, of which nothing is known: a strong character before, if any,
    // is left to right; a letter of a script, a bracket left open may be there or not.
    static TBlock PlainBlock() {
        TBlock b;
        b.LastStrong = kLeft;
        b.CommonWithoutScript = b.OpenBrackets = true;
        return b;
    }
    // The strong class of a strong bidi class (QChar::Direction).
    static TStrong StrongOf(int Direction);
    TLine FLine;
    TBlock FBlock = PlainBlock();
    bool ReadNext(const char16_t* Text, qsizetype Length, const TNotes& Notes, bool Whole);
    void AddRead(bool Starts);
    void Read(const char16_t* Text, qsizetype Length, const TNotes& Notes);
    bool MayJoin() const;
    bool EndsAsParagraph() const;
};

// Takes over the lines of every block while the document wraps in the "word boundary or
// anywhere" mode and the layout has a width; any other mode is the plain-text layout's.
// The plain-text layout breaks a word that follows blanks at the start of a line in that
// mode (the blanks alone give it no break before the word), and its word-only mode lets
// such a word run past the right edge; here the blanks keep a line of their own.
class TMemoDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // TextWidth gives the width the editor lays the document out to (its viewport's);
    // Relayout has the editor lay the whole document out at that width (see WidthChanged).
    TMemoDocumentLayout(QTextDocument* Document, std::function<qreal()> TextWidth,
                        std::function<void()> Relayout = nullptr);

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

    // Lines of the text that share a block: TextChanged is told of each change of the text
    // first (as the document tells the layout: From, CharsRemoved, CharsAdded), LinesOf gives
    // the number of lines of the text a block holds, TextLines those of the whole text. A
    // block that is not laid out then counts that many lines of the document (which the
    // editor's vertical scroll bar counts), not one, so that the scroll bar follows the lines
    // of the text.
    void SetLineCounting(std::function<void(int, int, int)> TextChanged, std::function<int(const QTextBlock&)> LinesOf,
                         std::function<int()> TextLines);
    // Has each block from From to To (or the last) that is not laid out count the lines
    // LinesOf gives at least, and tells the editor where the document's size changes.
    void CountLines(QTextBlock From, const QTextBlock& To);

    // How many times a block has been laid out (its lines made) since the layout was made.
    int64_t LaidOutBlocks() const { return FLaidOutBlocks; }

    // True when the lines of the blocks depend on the width of the text (the document wraps
    // and is laid out here).
    bool WrapsToWidth() const { return BreaksWords(); }
    // The text width changed while wrapping, and the editor was not told: every block is
    // laid out anew at the new width when it is next asked for, the others keep their lines
    // (and their line counts, as the document's height) until then. The plain-text layout
    // would clear every block of the document at once, which for a text of millions of lines
    // takes long and gives each block a layout object of its own. Should the document take
    // a wrap mode the plain-text layout lays out itself, Relayout lets it know the width.
    void WidthChanged();

protected:
    // A change inside one long block is laid out here alone: the plain-text layout would
    // first lay the block out with its own wrapping, which takes time by the square of the
    // length of a word longer than a line.
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    std::function<qreal()> FTextWidth;
    std::function<void()> FRelayout;
    std::function<void(int, int, int)> FTextChanged;
    std::function<int(const QTextBlock&)> FLinesOf;
    std::function<int()> FTextLines;
    bool FRecounting = false;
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
