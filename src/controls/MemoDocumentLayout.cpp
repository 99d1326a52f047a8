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
#include <iterator>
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
    : QPlainTextDocumentLayout(Document), FTextWidth(std::move(TextWidth)), FRelayout(std::move(Relayout)) {
    // Laying the document out anew for a new width, the plain-text layout sets each block to
    // one line without a word to this layout, and tells of the new size: the document then
    // counts fewer lines than the text has (each of them takes one at least).
    connect(this, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (FRecounting || !FTextLines || document()->lineCount() >= FTextLines()) return;
        FRecounting = true;
        CountLines(document()->firstBlock(), document()->lastBlock());
        FRecounting = false;
    });
}

bool TMemoDocumentLayout::BreaksWords() const {
    return FTextWidth() > 0 && document()->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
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
    if (!FTextWidthBehind || BreaksWords()) return;
    FTextWidthBehind = false;
    if (FRelayout) FRelayout();
}

void TMemoDocumentLayout::LayoutBlock(const QTextBlock& Block) {
    ++FLaidOutBlocks;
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
    const_cast<QTextBlock&>(Block).setUserState(FWidthGeneration);
    if (doc->lineCount() != oldLineCount) emit documentSizeChanged(documentSize());
}

void TMemoDocumentLayout::SetLineCounting(std::function<void(int, int, int)> TextChanged,
                                          std::function<int(const QTextBlock&)> LinesOf, std::function<int()> TextLines) {
    FTextChanged = std::move(TextChanged);
    FLinesOf = std::move(LinesOf);
    FTextLines = std::move(TextLines);
}

void TMemoDocumentLayout::CountLines(QTextBlock From, const QTextBlock& To) {
    if (!FLinesOf) return;
    bool changed = false;
    for (; From.isValid(); From = From.next()) {
        // A block laid out before keeps the lines it had (wrapped lines perhaps) until it is
        // laid out again; each line of the text takes one at least.
        if (From.layout()->lineCount() == 0 && From.isVisible()) {
            const int lines = FLinesOf(From);
            if (From.lineCount() < lines) {
                From.setLineCount(lines);
                changed = true;
            }
        }
        if (From == To) break;
    }
    if (changed) emit documentSizeChanged(documentSize());
}

void TMemoDocumentLayout::documentChanged(int From, int CharsRemoved, int CharsAdded) {
    if (FTextChanged) FTextChanged(From, CharsRemoved, CharsAdded);
    QTextDocument* doc = document();
    CatchUpTextWidth();
    // A new text (the memo sets its text whole) measures its table rows anew.
    if (From == 0 && CharsRemoved + CharsAdded >= doc->characterCount()) FTableWidth = 0;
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
    // The plain-text layout counts one line for each block it has not laid out.
    CountLines(doc->findBlock(From), doc->findBlock(From + CharsAdded));
}

QRectF TMemoDocumentLayout::blockBoundingRect(const QTextBlock& Block) const {
    if (Block.isValid()) {
        auto* self = const_cast<TMemoDocumentLayout*>(this);
        if (BreaksWords()) {
            if (NeedsLayout(Block)) self->LayoutBlock(Block);
        } else {
            // Laid out as a table row or by the plain-text layout.
            if (Block.layout()->lineCount() == 0) ++self->FLaidOutBlocks;
            if (LaysOutTableRows() && !IsTableRow(Block) && Block.length() > 1) self->LayoutTableRow(Block);
        }
    }
    return QPlainTextDocumentLayout::blockBoundingRect(Block);
}

QSizeF TMemoDocumentLayout::documentSize() const {
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    // The plain-text layout may have laid out a block its own way before it came here.
    if (BreaksWords()) size.setWidth(std::min(size.width(), FTextWidth()));
    else if (LaysOutTableRows()) size.setWidth(std::max(size.width(), FTableWidth));
    return size;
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

namespace {

// The code point of the UTF-16 text T[0, N) at I and the units it takes; a surrogate without
// its partner stands for itself.
inline char32_t CodePointAt(const char16_t* T, qsizetype N, qsizetype I, int& Units) {
    const char16_t u = T[I];
    if (QChar::isHighSurrogate(u) && I + 1 < N && QChar::isLowSurrogate(T[I + 1])) {
        Units = 2;
        return QChar::surrogateToUcs4(u, T[I + 1]);
    }
    Units = 1;
    return u;
}

// The code point of T that ends before I.
inline char32_t CodePointBefore(const char16_t* T, qsizetype I, int& Units) {
    const char16_t u = T[I - 1];
    if (QChar::isLowSurrogate(u) && I >= 2 && QChar::isHighSurrogate(T[I - 2])) {
        Units = 2;
        return QChar::surrogateToUcs4(T[I - 2], u);
    }
    Units = 1;
    return u;
}

inline bool IsStrong(QChar::Direction D) { return D == QChar::DirL || D == QChar::DirR || D == QChar::DirAL; }
inline bool IsNumberOrStrong(QChar::Direction D) { return IsStrong(D) || D == QChar::DirEN || D == QChar::DirAN; }

// A character that sets the direction explicitly (embedding, override, isolate and their
// ends), or separates paragraphs for the bidi algorithm (the information separators and the
// next-line character; the memo's line ends are not in a line).
inline bool SetsDirection(char32_t C) {
    return (C >= 0x1C && C <= 0x1E) || C == 0x85 || (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069);
}

// A character that may be right to left or an Arabic number (all of them lie in these ranges).
inline bool MayBeRightToLeft(char32_t C) {
    return (C >= 0x0590 && C <= 0x08FF) || C == 0x200F || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF) ||
           (C >= 0x10800 && C <= 0x10FFF) || (C >= 0x1E800 && C <= 0x1EFFF);
}

// What the rule looks at of a character: its bidi class, its script, whether it is a
// combining mark, a blank (of any kind), a format character of the bidi algorithm (passed
// over by it), a letter of a script of its own (neither a mark nor common to all scripts nor
// inherited; characters without a script count as common), and a paired bracket (1 opening,
// -1 closing; all of them lie in the ranges looked at, as TNotes::Note takes them).
struct TCharInfo {
    uint8_t Direction = QChar::DirON, Script = QChar::Script_Common;
    bool Mark = false, Blank = false, Format = false, OwnScript = false;
    int8_t Bracket = 0;
};

TCharInfo ReadCharInfo(char32_t C) {
    TCharInfo i;
    const QChar::Script script = QChar::script(C);
    i.Direction = uint8_t(QChar::direction(C));
    i.Script = uint8_t(script);
    i.Mark = QChar::isMark(C);
    i.Blank = QChar::isSpace(C);
    i.Format = i.Direction == QChar::DirBN;
    i.OwnScript = !i.Mark && script != QChar::Script_Common && script != QChar::Script_Inherited &&
                  script != QChar::Script_Unknown;
    if ((C >= 0x0F3A && C < 0x3020) || (C >= 0xFE50 && C <= 0xFF63) || C < 0x80) {
        if (i.Direction == QChar::DirON && QChar::hasMirrored(C)) {
            const QChar::Category cat = QChar::category(C);
            i.Bracket = cat == QChar::Punctuation_Open ? 1 : cat == QChar::Punctuation_Close ? -1 : 0;
        }
    }
    return i;
}

// Read once for the characters below U+0800 (Latin, Greek, Cyrillic, Hebrew, Arabic among
// them), which most lines start and end with.
TCharInfo CharInfo(char32_t C) {
    static const TCharInfo* const first = [] {
        static TCharInfo v[0x800];
        for (char32_t c = 0; c < 0x800; ++c) v[c] = ReadCharInfo(c);
        return v;
    }();
    return C < 0x800 ? first[C] : ReadCharInfo(C);
}

// A scan from one end of a line for the first letter of a script it meets: takes the
// character C until Found, a mark before the letter setting Mark.
inline void TakeScript(const TCharInfo& C, bool& Found, int& Script, bool& Mark) {
    if (Found) return;
    if (C.OwnScript) {
        Found = true;
        Script = int(C.Script);
    } else if (C.Mark) {
        Mark = true;
    }
}

// The bracket a closing bracket pairs with, canonical equivalents taken as one.
inline char32_t CanonicalBracket(char32_t C) { return C == 0x2329 ? 0x3008 : C == 0x232A ? 0x3009 : C; }

// The direction a character resolves to for the purpose of a line's start or end: a terminator
// next to a number (format characters between them passed over) counts as the number. Step
// is 1 to look forward from I, -1 to look back from the character before I.
QChar::Direction DirectionWithTerminators(const char16_t* T, qsizetype N, qsizetype I, int Step) {
    int units = 0;
    const char32_t c = Step > 0 ? CodePointAt(T, N, I, units) : CodePointBefore(T, I, units);
    const auto d = QChar::Direction(CharInfo(c).Direction);
    if (d != QChar::DirET) return d;
    for (qsizetype k = Step > 0 ? I + units : I - units; Step > 0 ? k < N : k > 0;) {
        const char32_t n = Step > 0 ? CodePointAt(T, N, k, units) : CodePointBefore(T, k, units);
        const auto nd = QChar::Direction(CharInfo(n).Direction);
        if (nd == QChar::DirEN) return QChar::DirEN;
        if (nd != QChar::DirET && nd != QChar::DirBN) break;
        k += Step > 0 ? units : -units;
    }
    return d;
}

}  // namespace

TMemoLineJoins::TStrong TMemoLineJoins::StrongOf(int Direction) {
    return Direction == QChar::DirL ? kLeft : Direction == QChar::DirR ? kRight : kArabic;
}

bool TMemoLineJoins::Next(const char16_t* Text, qsizetype Length) {
    TNotes notes;
    for (qsizetype i = 0; i < Length; ++i) notes.Note(Text[i]);
    return Next(Text, Length, notes);
}

bool TMemoLineJoins::ReadNext(const char16_t* Text, qsizetype Length, const TNotes& Notes, bool Whole) {
    FLine = TLine();
    FLine.Empty = Length == 0;
    if (!Whole) {
        FLine.Plain = false;
        FLine.Alone = true;
        return false;
    }
    Read(Text, Length, Notes);
    FLine.Plain = Notes.Plain;
    return MayJoin();
}

void TMemoLineJoins::Read(const char16_t* T, qsizetype N, const TNotes& Notes) {
    TLine& l = FLine;
    int units = 0;
    if (N > 0) {
        // From the start: the first character, the first strong character and what precedes
        // it, the first letter of a script and any mark before it.
        TCharInfo c = CharInfo(CodePointAt(T, N, 0, units));
        l.StartsWithMark = c.Mark;
        l.StartsReal = c.OwnScript;
        l.StartsWithBracket = c.Bracket != 0;
        // Format characters are passed over, as the bidi algorithm does.
        {
            TCharInfo f = c;
            qsizetype k = 0;
            for (int fu = units; f.Format && k + fu < N;) {
                k += fu;
                f = CharInfo(CodePointAt(T, N, k, fu));
            }
            if (!f.Format)
                l.FirstDirection = f.Direction == QChar::DirET ? int(DirectionWithTerminators(T, N, k, 1)) : f.Direction;
        }
        bool strong = false, numberOrStrong = false, script = false;
        for (qsizetype i = 0;;) {
            const auto d = QChar::Direction(c.Direction);
            if (!strong) {
                if (IsStrong(d)) {
                    strong = true;
                    l.First = StrongOf(d);
                    l.StartsStrong = i == 0;
                } else if (d == QChar::DirEN) {
                    l.EuropeanBeforeStrong = true;
                }
                if (!numberOrStrong && IsNumberOrStrong(d)) {
                    numberOrStrong = true;
                    l.ArabicNumberFirst = d == QChar::DirAN;
                }
            }
            TakeScript(c, script, l.FirstScript, l.MarkBeforeScript);
            i += units;
            if ((strong && script) || i >= N) break;
            c = CharInfo(CodePointAt(T, N, i, units));
        }
    }
    // From the end: the blanks behind the text, and how it ends: with a soft hyphen, a blank
    // that is drawn or a mark on a blank or on nothing, or with its last character drawn
    // (format characters passed over, a mark taken with the character it sits on).
    qsizetype e = N;
    while (e > 0 && (T[e - 1] == ' ' || T[e - 1] == '\t')) --e;
    l.TrailingBlanks = e < N;
    bool mark = false;
    for (; e > 0; e -= units) {
        const char32_t code = CodePointBefore(T, e, units);
        const TCharInfo c = CharInfo(code);
        // The blanks that are drawn (a box for the vertical tab, the ogham space mark) are
        // not drawn at the end of a line that a separator ends.
        if (code == 0xAD || code == 0x0B || code == 0x1680) {
            l.EndsInvisibly = true;
            break;
        }
        if (c.Mark) {
            mark = true;
            continue;
        }
        if (c.Format) continue;
        l.EndsWithContent = true;
        l.EndsWithBracket = c.Bracket != 0;
        l.EndDirection = c.Direction == QChar::DirET ? int(DirectionWithTerminators(T, N, e, -1)) : c.Direction;
        break;
    }
    if (mark && (e == 0 || CharInfo(CodePointBefore(T, e, units)).Blank)) l.EndsInvisibly = true;
    // The last strong character, number and letter of a script, and any mark behind the letter.
    bool lastStrong = false, lastNumberOrStrong = false, lastScript = false;
    for (qsizetype i = N; i > 0 && !(lastStrong && lastScript); i -= units) {
        const TCharInfo c = CharInfo(CodePointBefore(T, i, units));
        const auto d = QChar::Direction(c.Direction);
        if (!lastNumberOrStrong && IsNumberOrStrong(d)) {
            lastNumberOrStrong = true;
            l.LastNonNeutral = int(d);
        }
        if (!lastStrong && IsStrong(d)) {
            lastStrong = true;
            l.Last = StrongOf(d);
        }
        TakeScript(c, lastScript, l.LastScript, l.MarkAfterScript);
    }
    // All through: characters that set the direction, right-to-left text, and the brackets the
    // line leaves open or closes without having opened them (as the bidi algorithm pairs them,
    // its stack of 63 included), which matter only beside right-to-left text. What the writer
    // noted need not be looked for.
    const bool all = Notes.UnnotedAny;
    if (!all) {
        l.Alone = Notes.SetsDirection;
        l.RightToLeftText = Notes.RightToLeft;
        if (!(Notes.Brackets || Notes.UnnotedAscii) || !(l.RightToLeftText || FBlock.RightToLeftText)) return;
    }
    char32_t open[63];
    int depth = 0;
    for (qsizetype i = 0; i < N; i += units) {
        const char32_t c = CodePointAt(T, N, i, units);
        if (all) {
            l.Alone |= SetsDirection(c);
            l.RightToLeftText |= MayBeRightToLeft(c);
        }
        const int bracket = CharInfo(c).Bracket;
        if (bracket > 0) {
            if (depth == int(std::size(open))) {
                // The bidi algorithm pairs no more brackets of the paragraph.
                l.OpensBracket = l.ClosesBracket = true;
                break;
            }
            open[depth++] = CanonicalBracket(QChar::mirroredChar(c));
        } else if (bracket < 0) {
            int k = depth;
            while (k > 0 && open[k - 1] != CanonicalBracket(c)) --k;
            if (k > 0) depth = k - 1;
            else l.ClosesBracket = true;
        }
    }
    l.OpensBracket |= depth > 0;
}

bool TMemoLineJoins::MayJoin() const {
    const TLine& l = FLine;
    const TBlock& b = FBlock;
    if (b.Alone || l.Alone || b.Closed || l.StartsWithMark) return false;
    if ((l.First == kRight || l.First == kArabic) != b.RightToLeft) return false;
    if (b.Plain && l.Plain) return true;
    // Characters common to all scripts at the line's start take the script of the letters
    // before them in the block, and alone that of the letters after them (or none): they must
    // come out alike (common characters pass for Latin ones where no mark sits on them). So
    // must those of a block without letters, which the line's letters would give a script.
    const bool leadingCommon = !l.StartsReal && !l.Empty;
    if (leadingCommon && (b.MarkAfterScript || l.MarkBeforeScript)) return false;
    if (b.LastScript < 0 && b.CommonWithoutScript && l.FirstScript >= 0 &&
        (l.FirstScript != QChar::Script_Latin || b.CommonWithMark))
        return false;
    if (leadingCommon && b.LastScript >= 0 && b.LastScript != l.FirstScript &&
        !(b.LastScript == QChar::Script_Latin && l.FirstScript < 0))
        return false;
    // Beside right-to-left text a bracket pairs across lines, and one at a line's start may
    // resolve against the lines before it.
    if ((b.RightToLeftText || l.RightToLeftText) && ((b.OpenBrackets && l.ClosesBracket) || l.StartsWithBracket))
        return false;
    // The line's first character at the paragraph's level (the caret before it stands there).
    if (l.FirstDirection >= 0) {
        const auto d = QChar::Direction(l.FirstDirection);
        if (d == QChar::DirAN || (b.RightToLeft && (d == QChar::DirL || d == QChar::DirEN))) return false;
    }
    if (l.StartsStrong) return true;
    // Numbers before the first strong character resolve by the strong character before them.
    if (b.RightToLeft) return !(l.EuropeanBeforeStrong && b.LastStrong != kRight);
    if (l.EuropeanBeforeStrong && (b.LastStrong == kRight || b.LastStrong == kArabic)) return false;
    // Neutrals before an Arabic number take the direction right to left between it and
    // right-to-left text before them.
    return !(l.ArabicNumberFirst && b.TailRightToLeft);
}

void TMemoLineJoins::AddRead(bool Starts) {
    TBlock& b = FBlock;
    const TLine& l = FLine;
    if (Starts) {
        b = TBlock();
        b.RightToLeft = l.First == kRight || l.First == kArabic;
    }
    b.Plain = false;
    b.Alone |= l.Alone;
    if (l.Last != kNoStrong) b.LastStrong = l.Last;
    b.RightToLeftText |= l.RightToLeftText;
    b.OpenBrackets |= l.OpensBracket;
    if (l.LastNonNeutral >= 0) {
        const auto d = QChar::Direction(l.LastNonNeutral);
        b.TailRightToLeft = d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN ||
                            (d == QChar::DirEN && (b.LastStrong == kRight || b.LastStrong == kArabic));
    }
    if (b.LastScript < 0 && l.FirstScript < 0 && !l.Empty) {
        b.CommonWithoutScript = true;
        b.CommonWithMark |= l.MarkBeforeScript;
    }
    if (l.LastScript >= 0) {
        b.LastScript = l.LastScript;
        b.MarkAfterScript = l.MarkAfterScript;
    } else {
        b.MarkAfterScript |= l.MarkAfterScript;
    }
    b.Closed = b.Alone || !EndsAsParagraph();
}

bool TMemoLineJoins::EndsAsParagraph() const {
    const TLine& l = FLine;
    const TBlock& b = FBlock;
    // Blanks behind right-to-left text are drawn at its left only at a paragraph's end.
    if (b.RightToLeft && l.TrailingBlanks) return false;
    // A soft hyphen, a blank that may be drawn, a mark on a blank are drawn only there.
    if (l.EndsInvisibly) return false;
    if (!l.EndsWithContent) return true;
    if (b.RightToLeftText && l.EndsWithBracket) return false;
    // The last character at the paragraph's level: the caret behind it stands where the
    // separator's caret does.
    const auto d = QChar::Direction(l.EndDirection);
    if (b.RightToLeft) return d != QChar::DirL && d != QChar::DirEN && d != QChar::DirAN;
    if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN) return false;
    return !(d == QChar::DirEN && (b.LastStrong == kRight || b.LastStrong == kArabic));
}
