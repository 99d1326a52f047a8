#include "AdvancedMemo.h"

#include "FileDrops.h"
#include "MemoDocumentLayout.h"
#include "PlatformMemory.h"
#include "SprResGlobal.h"
#include "SprResMemo.h"
#include "ZelBasic.h"
#include "WaitCursor.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The text document takes U+FDD0 and U+FDD1 for its own frame marks and turns them
// into paragraph breaks, so inside the document they stand for themselves as U+FDD2
// and U+FDD3 (noncharacters as well, which the document keeps and shows alike). The
// line separator U+2028 is a line break of the document (the lines of a long text share
// its blocks, joined by it; see ToDocumentLines), so a U+2028 of the text stands for
// itself as U+FDD4. Those three, and the escape U+FDEF itself, are written as U+FDEF
// followed by the character. Every text thus comes back from the document exactly as it
// went in.
constexpr char16_t kFrameStart = 0xFDD0, kFrameEnd = 0xFDD1;
constexpr char16_t kStandInStart = 0xFDD2, kStandInEnd = 0xFDD3, kStandInLineSep = 0xFDD4, kEscape = 0xFDEF;
constexpr char16_t kLineJoin = 0x2028, kParagraph = 0x2029;

// True for U+FDD0 to U+FDEF, the noncharacters the mapping looks at.
inline bool IsMarkRange(char16_t U) { return char16_t(U - kFrameStart) < 0x20; }
inline bool IsStandIn(char16_t U) {
    return U == kStandInStart || U == kStandInEnd || U == kStandInLineSep || U == kEscape;
}

// True when the text holds a character the mapping changes, a U+2028 included.
bool HasMarkRange(const QString& S) {
    // No early exit, so that the loop runs in vector steps.
    const char16_t* p = reinterpret_cast<const char16_t*>(S.constData());
    const qsizetype n = S.size();
    qsizetype i = 0;
    bool any = false;
#if defined(__SSE2__)
    __m128i hits = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i offset = _mm_sub_epi16(v, _mm_set1_epi16(short(kFrameStart)));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(0x1F)), _mm_setzero_si128()));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(kLineJoin))));
    }
    any = _mm_movemask_epi8(hits) != 0;
#endif
    for (; i < n; ++i) any |= IsMarkRange(p[i]) | (p[i] == kLineJoin);
    return any;
}

QString ToDocument(const QString& S) {
    QString d;
    d.reserve(S.size() + 16);
    for (const QChar c : S) {
        switch (c.unicode()) {
            case kFrameStart: d += QChar(kStandInStart); break;
            case kFrameEnd: d += QChar(kStandInEnd); break;
            case kLineJoin: d += QChar(kStandInLineSep); break;
            case kStandInStart:
            case kStandInEnd:
            case kStandInLineSep:
            case kEscape:
                d += QChar(kEscape);
                d += c;
                break;
            default: d += c;
        }
    }
    return d;
}

// The text of document text D, with each line break inside a block (U+2028) as LF.
QString FromDocument(const QString& D) {
    QString s;
    s.reserve(D.size());
    for (qsizetype i = 0, n = D.size(); i < n; ++i) {
        const char16_t u = D.at(i).unicode();
        if (u == kEscape && i + 1 < n && IsStandIn(D.at(i + 1).unicode())) {
            s += D.at(++i);
            continue;
        }
        if (u == kStandInStart) s += QChar(kFrameStart);
        else if (u == kStandInEnd) s += QChar(kFrameEnd);
        else if (u == kStandInLineSep) s += QChar(kLineJoin);
        else if (u == kLineJoin) s += QLatin1Char('\n');
        else s += QChar(u);
    }
    return s;
}

// Number of characters of the text in the first Units UTF-16 units of the document
// text S: a surrogate pair is one character, and so is an escaped stand-in.
int CodePointsIn(const QString& S, int Units) {
    int n = 0;
    for (int i = 0; i < Units && i < S.size(); ++i) {
        if (S.at(i).isLowSurrogate() && i > 0 && S.at(i - 1).isHighSurrogate()) continue;
        if (S.at(i).unicode() == kEscape && i + 1 < S.size() && IsStandIn(S.at(i + 1).unicode())) continue;
        ++n;
    }
    return n;
}

// Texts of this many characters or more take long enough to insert and lay out that the
// memo shows the wait cursor meanwhile.
constexpr qsizetype kWaitCursorChars = 256 * 1024;

// The position in the block (laid out cell by cell) nearest to the drawn x X (layout
// coordinates): in the cell whose drawn extent holds X, or lies nearest to it.
int TableRowPosition(const QTextBlock& Block, qreal X) {
    const QTextLayout* tl = Block.layout();
    int best = 0;
    qreal bestDistance = std::numeric_limits<qreal>::max(), bestShift = 0;
    const QString text = Block.text();
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        const qreal shift = TMemoDocumentLayout::CaretShift(text, line);
        qreal lo = std::numeric_limits<qreal>::max(), hi = std::numeric_limits<qreal>::lowest();
        for (int p = line.textStart(), end = p + line.textLength(); p <= end; ++p) {
            const qreal x = line.cursorToX(p) - shift;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const qreal distance = X < lo ? lo - X : X > hi ? X - hi : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            bestShift = shift;
        }
    }
    return Block.position() + tl->lineAt(best).xToCursor(X + bestShift);
}

inline QString ToDocumentIfNeeded(const QString& S) { return HasMarkRange(S) ? ToDocument(S) : S; }
inline QString FromDocumentIfNeeded(const QString& D) { return HasMarkRange(D) ? FromDocument(D) : D; }

// The bytes the N units of document text at P take in UTF-8 at most: one for each unit
// below U+0080, two below U+0800, three for any other (a surrogate pair takes four for its
// two units). A paragraph break written as CR LF and an escaped stand-in take fewer.
size_t Utf8BytesAtMost(const char16_t* P, qsizetype N) {
    // No early exit, so that the loop runs in vector steps.
    size_t bytes = size_t(N);
    for (qsizetype i = 0; i < N; ++i) bytes += size_t(P[i] >= 0x80) + size_t(P[i] >= 0x800);
    return bytes;
}

inline char* PutUtf8(char* Out, char16_t U) {
    if (U < 0x80) {
        *Out++ = char(U);
    } else if (U < 0x800) {
        *Out++ = char(0xC0 | (U >> 6));
        *Out++ = char(0x80 | (U & 0x3F));
    } else {
        *Out++ = char(0xE0 | (U >> 12));
        *Out++ = char(0x80 | ((U >> 6) & 0x3F));
        *Out++ = char(0x80 | (U & 0x3F));
    }
    return Out;
}

// Writes the units P[I] to P[End - 1] of a document text of N units to Out in UTF-8, as
// the memo hands its text out: each paragraph break (U+2029) and each line separator of the
// document becomes CR LF (LF alone without CrLf), each stand-in the frame mark it stands for.
// A surrogate without its partner becomes "?", as the string class writes it. A surrogate
// pair or an escaped stand-in that begins at End - 1 is taken whole (I then ends at End + 1).
// Out has room for three bytes a unit and one more.
char* PutDocumentUnits(const char16_t* P, qsizetype& I, qsizetype End, qsizetype N, bool CrLf, char* Out) {
    qsizetype i = I;
    char* o = Out;
    while (i < End) {
#if defined(__SSE2__)
        // Eight units below U+0080 at a time (none of them a break or a mark); of eight with
        // another among them, those before it (all eight bytes are stored, the rest is
        // written over next).
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        while (i + 8 <= End) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
            const unsigned ascii =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            if (ascii != 0xFFFF) {
                const int before = __builtin_ctz(~ascii) / 2;
                o += before;
                i += before;
                break;
            }
            o += 8;
            i += 8;
        }
        // Eight units from U+0080 to U+07FF at a time, two bytes each: the lead byte of each in
        // the low half of its lane and the trail byte in the high half, as they go out.
        while (i + 8 <= End) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
            const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128());
            const __m128i wide = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), _mm_setzero_si128());
            if (_mm_movemask_epi8(_mm_andnot_si128(low, wide)) != 0xFFFF) break;
            const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
            const __m128i trail = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(lead, _mm_slli_epi16(trail, 8)));
            o += 16;
            i += 8;
        }
        if (i >= End) break;
#endif
        const char16_t u = P[i++];
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u == kParagraph || u == kLineJoin) {
            if (CrLf) *o++ = '\r';
            *o++ = '\n';
        } else if (IsMarkRange(u)) {
            char16_t c = u;
            if (u == kEscape && i < N && IsStandIn(P[i])) c = P[i++];
            else if (u == kStandInStart) c = kFrameStart;
            else if (u == kStandInEnd) c = kFrameEnd;
            else if (u == kStandInLineSep) c = kLineJoin;
            o = PutUtf8(o, c);
        } else if (QChar::isHighSurrogate(u) && i < N && QChar::isLowSurrogate(P[i])) {
            const char32_t c = QChar::surrogateToUcs4(u, P[i++]);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            *o++ = '?';
        } else {
            o = PutUtf8(o, u);
        }
    }
    I = i;
    return o;
}

// Room in Out for Bytes more bytes, in huge pages where the system has them: a small page of
// a large text costs a fault of its own when it is first written.
void ReserveLarge(std::string& Out, size_t Bytes) { ReserveLargeString(Out, Bytes); }
void ReserveLarge(QByteArray& Out, size_t Bytes) {
    Out.reserve(Out.size() + qsizetype(Bytes));
    AdviseLargeBlock(Out.data() + Out.size(), size_t(Out.capacity() - Out.size()));
}

// Reserves room in Out for the UTF-8 of N units of document text, reckoned from the units at
// Start (up to 256K of them, of Available): a sixteenth more than they take, at most three
// bytes a unit (the whole text is not read twice for it; a text that needs more grows as a
// string does).
template <class TText>
void ReserveForDocumentUnits(TText& Out, qsizetype N, const char16_t* Start, qsizetype Available) {
    const qsizetype sample = std::min(Available, qsizetype(256 * 1024));
    const double perUnit = sample ? double(Utf8BytesAtMost(Start, sample)) / double(sample) : 1.0;
    ReserveLarge(Out, size_t(std::min(3.0 * double(N), double(N) * perUnit * 1.0625) + 64));
}

// The memo's text of the document text D (paragraphs separated by U+2029, frame marks by
// their stand-ins) in UTF-8, each break as CR LF (LF alone without CrLf), in one pass:
// written piece by piece to a small buffer that stays in the processor's cache and appended
// from there, so that the text's memory is written once, and never cleared first.
template <class TText>
TText DocumentToUtf8(const QString& D, bool CrLf) {
    constexpr qsizetype kPiece = 16 * 1024;
    const char16_t* p = reinterpret_cast<const char16_t*>(D.constData());
    const qsizetype n = D.size();
    TText out;
    ReserveForDocumentUnits(out, n, p, n);
    char piece[3 * kPiece + 8];
    for (qsizetype i = 0; i < n;) {
        const char* end = PutDocumentUnits(p, i, std::min(n, i + kPiece), n, CrLf, piece);
        out.append(piece, size_t(end - piece));
    }
    return out;
}

// A document whose blocks hold this many units on average is handed out a block at a time;
// one of shorter blocks (a table with a block for each row) is copied out whole first, since
// finding each block would take longer than that copy.
constexpr qsizetype kUnitsPerBlockTakenApart = 1024;

// The memo's text of the positions From to To (To not included) of the document Doc in
// UTF-8, as DocumentToUtf8 of their raw text gives it (CopyOut makes that copy in UTF-16):
// but from a document of long blocks (as a long text's lines joined into blocks make it)
// without a copy of all of it in UTF-16: each block's text is taken out alone and written
// piece by piece to the small buffer, with a break between blocks.
template <class TText, class TCopyOut>
TText DocumentToUtf8(const QTextDocument& Doc, int From, int To, bool CrLf, const TCopyOut& CopyOut) {
    const QTextBlock first = Doc.findBlock(From);
    const qsizetype n = To - From;
    if (n < kUnitsPerBlockTakenApart * (Doc.findBlock(To).blockNumber() - first.blockNumber() + 1))
        return DocumentToUtf8<TText>(CopyOut(), CrLf);
    constexpr qsizetype kPiece = 16 * 1024;
    TText out;
    {
        // The size reckoned from the first block's start.
        const QString text = first.text();
        const qsizetype from = std::min(qsizetype(From - first.position()), text.size());
        ReserveForDocumentUnits(out, n, reinterpret_cast<const char16_t*>(text.constData()) + from, text.size() - from);
    }
    char piece[3 * kPiece + 8];
    char* const pieceEnd = piece + sizeof piece;
    char* o = piece;
    // Appends what the buffer holds when fewer than Bytes are free.
    auto makeRoom = [&](ptrdiff_t Bytes) {
        if (pieceEnd - o >= Bytes) return;
        out.append(piece, size_t(o - piece));
        o = piece;
    };
    for (QTextBlock b = first; b.isValid() && b.position() <= To; b = b.next()) {
        if (b != first) {
            makeRoom(2);
            if (CrLf) *o++ = '\r';
            *o++ = '\n';
        }
        const QString t = b.text();
        const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
        const qsizetype m = std::min(t.size(), qsizetype(To - b.position()));
        for (qsizetype i = std::max(0, From - b.position()); i < m;) {
            // Three bytes for each unit and one more, as PutDocumentUnits writes them.
            makeRoom(3 * 64 + 1);
            const qsizetype units = (pieceEnd - o - 1) / 3;
            o = PutDocumentUnits(p, i, std::min(m, i + units), m, CrLf, o);
        }
    }
    out.append(piece, size_t(o - piece));
    return out;
}

// A text of more lines than this has its lines joined into blocks of the document: the
// document takes a few microseconds for each block it makes, which for millions of lines
// is many times the time the text takes to read. Each block then holds up to
// kLinesPerBlock lines, joined by line separators (U+2028), and ends with the line that
// takes it to kUnitsPerBlock units or more; a shorter text keeps a block for each line.
constexpr int64_t kJoinFromLines = 4096;
constexpr int kLinesPerBlock = 256;
constexpr qsizetype kUnitsPerBlock = 16384;

// True for a unit from which on a line of a table is laid out cell by cell (it may be
// right-to-left or wide); such a line keeps a block of its own.
inline bool MayBeTableRowUnit(char16_t U) { return U >= 0x0590; }

// Writes the breaks of a document text while it is made: each line end a paragraph break
// (LF), or with Join line separators inside blocks as kLinesPerBlock and kUnitsPerBlock
// ask, where a line may join the lines before it (see TMemoLineJoins), and every line that
// holds a unit MayBeTableRowUnit in a block of its own when OwnTableRows. With Join, Joins
// receives the number of line separators of each block, in the order of the blocks. The
// text is written at P[W] on; the writer notes what the units of each line are (Note).
struct TDocumentLines {
    TDocumentLines(char16_t* Text, bool AJoin, bool AOwnTableRows) : P(Text), Join(AJoin), OwnTableRows(AOwnTableRows) {}
    char16_t* P;
    bool Join, OwnTableRows;
    qsizetype W = 0;
    std::vector<int> Joins;
    // Where the current block starts, its last line separator and the last break written
    // (negative when not in the text held).
    qsizetype BlockStart = 0, LastJoin = -1, LastBreak = -1;
    int Joined = 0;
    // The current line holds a unit MayBeTableRowUnit; what the rule is to know of its units;
    // its start is no longer in the text held (Cut).
    bool TableRow = false, Cut = false;
    TMemoLineJoins::TNotes Notes;
    TMemoLineJoins Rule;

    // Notes a unit of the current line.
    void Note(char16_t U) {
        TableRow |= MayBeTableRowUnit(U);
        Notes.Note(U);
    }

    // The current line goes into a new block: the block before it ends before it.
    void EndBlockBeforeLine() {
        P[LastJoin] = '\n';
        Joins.push_back(Joined - 1);
        Joined = 0;
        BlockStart = LastJoin + 1;
    }

    // Ends the current line: with the last line of the text (Last), or by writing a break;
    // Paragraph for a paragraph separator of the text, which always ends a block.
    void EndLine(bool Last, bool Paragraph) {
        if (!Join) {
            if (!Last) {
                LastBreak = W;
                P[W++] = '\n';
            }
            return;
        }
        const bool ownBlock = TableRow && OwnTableRows;
        // A table row goes into a block of its own; a line the rule does not let join the
        // lines before it starts one.
        const qsizetype start = std::max<qsizetype>(LastBreak + 1, 0);
        const bool joins = Rule.Next(P + start, W - start, Notes, !Cut) && !ownBlock;
        if (Joined > 0 && !joins) EndBlockBeforeLine();
        Rule.Add(Joined == 0);
        TableRow = Cut = false;
        Notes = TMemoLineJoins::TNotes();
        if (Last || Paragraph || ownBlock || Rule.Closed() || Joined + 1 >= kLinesPerBlock ||
            W - BlockStart >= kUnitsPerBlock) {
            Joins.push_back(Joined);
            Joined = 0;
            if (!Last) {
                LastBreak = W;
                P[W++] = '\n';
            }
            BlockStart = W;
        } else {
            LastJoin = LastBreak = W;
            P[W++] = kLineJoin;
            ++Joined;
        }
    }
};

// Turns the line ends of the document text T (CR LF, LF or CR alone, U+2029) into the
// document's breaks, as TDocumentLines writes them. Line ends only shrink, so T is written
// over in place behind the reading position. Gives the line separators of each block.
std::vector<int> ToDocumentLines(QString& T, bool Join, bool OwnTableRows) {
    TDocumentLines lines(reinterpret_cast<char16_t*>(T.data()), Join, OwnTableRows);
    char16_t* p = lines.P;
    const qsizetype n = T.size();
    qsizetype r = 0;
    while (r < n) {
#if defined(__SSE2__)
        // Eight units at a time that end no line (none of them up to CR, none U+2029).
        while (r + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r));
            const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16('\r')), _mm_setzero_si128());
            const __m128i para = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(kParagraph)));
            if (_mm_movemask_epi8(_mm_or_si128(low, para))) break;
            // The flags Note gives: units up to U+058F, up to U+007E, and below a blank but the
            // tab (or from U+8000 on).
            const __m128i zero = _mm_setzero_si128();
            const __m128i upToTable = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x058F)), zero);
            const __m128i upToAscii = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x7E)), zero);
            const __m128i control =
                _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\t')), _mm_cmplt_epi16(v, _mm_set1_epi16(0x20)));
            const bool table = _mm_movemask_epi8(upToTable) != 0xFFFF;
            lines.TableRow |= table;
            lines.Notes.Plain &= _mm_movemask_epi8(_mm_andnot_si128(control, upToAscii)) == 0xFFFF;
            lines.Notes.UnnotedAny = true;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + lines.W), v);
            lines.W += 8;
            r += 8;
        }
        if (r >= n) break;
#endif
        const char16_t u = p[r++];
        if (u == '\n' || u == '\r' || u == kParagraph) {
            if (u == '\r' && r < n && p[r] == '\n') ++r;
            lines.EndLine(false, u == kParagraph);
        } else {
            lines.Note(u);
            p[lines.W++] = u;
        }
    }
    lines.EndLine(true, false);
    T.truncate(lines.W);
    return std::move(lines.Joins);
}

// Puts the text T into the document at Cursor in one pass, for well-formed UTF-8 without any
// character the mapping to the document changes (the frame marks, their stand-ins and
// U+2028): the characters as the string class reads them, the line ends as ToDocumentLines
// writes them, Joins the line separators of each block. The text goes in piece by piece
// from a small buffer that stays in the processor's cache: the document copies each piece
// to its own text, and no copy of the whole text in UTF-16 is made beside it. False at the
// first byte that needs the general way, with part of the text inserted.
bool InsertWellFormedUtf8(const std::string& T, bool Join, bool OwnTableRows, QTextCursor& Cursor,
                          std::vector<int>& Joins) {
    constexpr qsizetype kPiece = 64 * 1024;
    std::vector<char16_t> buffer(size_t(kPiece + 64));
    TDocumentLines lines(buffer.data(), Join, OwnTableRows);
    char16_t* p = lines.P;
    // Inserts what the buffer holds, but for the last break written and what follows it (a
    // line separator may still become a paragraph break); a line longer than the buffer
    // starts a block of its own and goes in whole.
    auto flush = [&](bool All) {
        qsizetype upTo = lines.W;
        if (!All) {
            if (lines.LastBreak > 0) {
                upTo = lines.LastBreak;
            } else {
                if (lines.Join && lines.Joined > 0) lines.EndBlockBeforeLine();
                lines.Cut = true;
            }
        }
        if (upTo == 0) return;
        Cursor.insertText(QString::fromRawData(reinterpret_cast<const QChar*>(p), upTo));
        std::copy(p + upTo, p + lines.W, p);
        lines.W -= upTo;
        lines.BlockStart -= upTo;
        lines.LastJoin -= upTo;
        lines.LastBreak -= upTo;
    };
    const unsigned char* s = reinterpret_cast<const unsigned char*>(T.data());
    const size_t n = T.size();
    // A byte order mark at the start is dropped, as the string class reads UTF-8.
    size_t r = n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
    while (r < n) {
        if (lines.W >= kPiece) flush(false);
#if defined(__SSE2__)
        // Sixteen bytes at a time of printable ASCII characters and tabs, widened to units (of
        // sixteen with others among them, those before the first other are kept).
        while (r + 16 <= n && lines.W < kPiece) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + r));
            const __m128i other = _mm_or_si128(
                _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmplt_epi8(v, _mm_set1_epi8(0x20))),
                _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
            const unsigned special = unsigned(_mm_movemask_epi8(other));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + lines.W), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + lines.W + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
            if (special) {
                // Beside right-to-left text the few characters before the other are noted for
                // the brackets among them (a line of right-to-left words has a blank or a
                // punctuation mark between them).
                const unsigned before = unsigned(__builtin_ctz(special));
                if (lines.Notes.RightToLeft || lines.Rule.RightToLeftText()) {
                    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
                    const __m128i brackets = _mm_or_si128(
                        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8('(')),
                        _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('{')), _mm_cmpeq_epi8(lower, _mm_set1_epi8('}'))));
                    lines.Notes.Brackets |= (unsigned(_mm_movemask_epi8(brackets)) & ((1u << before) - 1)) != 0;
                } else {
                    lines.Notes.UnnotedAscii |= before > 0;
                }
                lines.W += before;
                r += before;
                break;
            }
            lines.Notes.UnnotedAscii = true;
            lines.W += 16;
            r += 16;
        }
        if (r >= n) break;
        if (lines.W >= kPiece) continue;
#endif
        // One character at a time until two bytes below 0x80 follow, where sixteen of them may:
        // a text in Greek, Cyrillic, Hebrew or Arabic letters has a single blank between words.
        do {
            const unsigned char b = s[r];
            if (b < 0x80) {
                ++r;
                if (b == '\n' || b == '\r') {
                    if (b == '\r' && r < n && s[r] == '\n') ++r;
                    lines.EndLine(false, false);
                } else {
                    lines.Note(b);
                    p[lines.W++] = b;
                }
                continue;
            }
            // Two bytes, U+0080 to U+07FF: none of them a break or a character the mapping
            // changes.
            if (b >= 0xC2 && b <= 0xDF && r + 1 < n && (s[r + 1] & 0xC0) == 0x80) {
                const char16_t u = char16_t(((b & 0x1F) << 6) | (s[r + 1] & 0x3F));
                r += 2;
                lines.Note(u);
                p[lines.W++] = u;
                continue;
            }
            // A sequence of three or four bytes, the shortest for its character and no surrogate.
            char32_t c;
            size_t len;
            if (b >= 0xE0 && b <= 0xEF) {
                c = b & 0x0F;
                len = 3;
            } else if (b >= 0xF0 && b <= 0xF4) {
                c = b & 0x07;
                len = 4;
            } else {
                return false;
            }
            if (n - r < len) return false;
            for (size_t k = 1; k < len; ++k) {
                if ((s[r + k] & 0xC0) != 0x80) return false;
                c = (c << 6) | (s[r + k] & 0x3F);
            }
            if ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)))
                return false;
            if ((c < 0x10000 && IsMarkRange(char16_t(c))) || c == kLineJoin) return false;
            r += len;
            if (c == kParagraph) {
                lines.EndLine(false, true);
                continue;
            }
            if (c < 0x10000) {
                lines.Note(char16_t(c));
                p[lines.W++] = char16_t(c);
            } else {
                lines.Note(QChar::highSurrogate(c));
                lines.Note(QChar::lowSurrogate(c));
                p[lines.W++] = QChar::highSurrogate(c);
                p[lines.W++] = QChar::lowSurrogate(c);
            }
        } while (r < n && lines.W < kPiece && (s[r] >= 0x80 || (r + 1 < n && s[r + 1] >= 0x80)));
    }
    lines.EndLine(true, false);
    flush(true);
    Joins = std::move(lines.Joins);
    return true;
}

// The document text of the memo's text T (UTF-8, any line ends): the characters the
// document would take for its own written as their stand-ins, and every CR LF, LF and CR
// alone a break of the document, as ToDocumentLines writes them (Joins receives the line
// separators of each block when Join).
QString Utf8ToDocument(const std::string& T, bool Join, bool OwnTableRows, std::vector<int>& Joins) {
    QString t = ToDocumentIfNeeded(QString::fromUtf8(T.data(), qsizetype(T.size())));
    Joins = ToDocumentLines(t, Join, OwnTableRows);
    return t;
}

// The number of LF bytes and of CR bytes of the text, in one pass.
std::pair<int64_t, int64_t> CountLineEnds(const std::string& T) {
    const char* p = T.data();
    const size_t n = T.size();
    int64_t lf = 0, cr = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Each lane counts up to 255 hits (subtracting the compare's -1), then the lanes are
    // added up.
    while (i + 16 <= n) {
        __m128i lfs = _mm_setzero_si128(), crs = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        }
        const __m128i l = _mm_sad_epu8(lfs, _mm_setzero_si128()), c = _mm_sad_epu8(crs, _mm_setzero_si128());
        lf += _mm_cvtsi128_si32(l) + _mm_extract_epi16(l, 4);
        cr += _mm_cvtsi128_si32(c) + _mm_extract_epi16(c, 4);
    }
#endif
    for (; i < n; ++i) {
        lf += p[i] == '\n';
        cr += p[i] == '\r';
    }
    return {lf, cr};
}

int64_t LineBreaksOf(const std::string& T) {
    const auto [lf, cr] = CountLineEnds(T);
    return std::max(lf, cr);
}

// Besides its length, the memory a text shown as a table takes depends on its units in
// UTF-16, its line ends (CR LF, LF or CR alone), its rows that keep a block of their own (those
// with a unit MayBeTableRowUnit, taken here as any character from U+0580 on) and the runs of
// other rows between them, which share blocks.
struct TTableShape {
    int64_t Units = 0, LineEnds = 0, OwnRows = 0, Runs = 0;
};

TTableShape TableShapeOf(const std::string& T) {
    TTableShape shape;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(T.data());
    const size_t n = T.size();
    bool own = false, inRun = false;
    auto endRow = [&] {
        if (own) ++shape.OwnRows;
        else if (!inRun) ++shape.Runs;
        inRun = !own;
        own = false;
    };
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        // A unit for each byte that starts a character, two for one of four bytes.
        shape.Units += int64_t((b & 0xC0) != 0x80) + int64_t(b >= 0xF0);
        own |= b >= 0xD6;
        if (b == '\n' || b == '\r') {
            if (b == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
            ++shape.LineEnds;
            endRow();
        }
    }
    endRow();
    return shape;
}

// The line separators a block holds, given back to the memo's count when the block goes
// (the document deletes the data of each block it removes).
class TJoinedLines : public QTextBlockUserData {
public:
    TJoinedLines(std::shared_ptr<int64_t> Total, int Count) : FTotal(std::move(Total)), FCount(Count) {
        *FTotal += Count;
    }
    ~TJoinedLines() override { *FTotal -= FCount; }
    int Count() const { return FCount; }

private:
    std::shared_ptr<int64_t> FTotal;
    int FCount;
};

int JoinedLinesOf(const QTextBlock& Block) {
    const auto* data = static_cast<const TJoinedLines*>(Block.userData());
    return data ? data->Count() : 0;
}

int JoinsIn(const QString& Text, qsizetype From, qsizetype To) {
    int n = 0;
    for (qsizetype i = From; i < To; ++i) n += Text.at(i).unicode() == kLineJoin;
    return n;
}

// The start of the line of the block's text Text in which the position Pos (in the block)
// lies: behind the line separator before it.
qsizetype LineStartIn(const QString& Text, qsizetype Pos) {
    while (Pos > 0 && Text.at(Pos - 1).unicode() != kLineJoin) --Pos;
    return Pos;
}

// The position in the block Block (laid out) that a hit at X (layout coordinates) on its line
// LineIndex gives, as the line of the text it is part of gives it laid out alone (in the font
// Font, with the same lines): the text layout's own hit test of a line that a line separator
// ends takes a point left of right-to-left text, right of it on a line after the first, and
// on the blanks behind the text for the separator's neighbours.
int AlonePosition(const QTextBlock& Block, int LineIndex, qreal X, const QFont& Font) {
    const QTextLayout* tl = Block.layout();
    const QTextLine line = tl->lineAt(LineIndex);
    const QString text = Block.text();
    const qsizetype start = LineStartIn(text, line.textStart());
    qsizetype end = text.indexOf(QChar(kLineJoin), line.textStart());
    if (end < 0) end = text.size();
    if (start == 0 && end == text.size()) return line.xToCursor(X);
    int first = LineIndex;
    while (first > 0 && tl->lineAt(first - 1).textStart() >= start) --first;
    QTextLayout alone(text.mid(start, end - start), Font);
    alone.setTextOption(tl->textOption());
    alone.beginLayout();
    for (int i = first; i < tl->lineCount(); ++i) {
        const QTextLine l = tl->lineAt(i);
        QTextLine a = alone.createLine();
        if (!a.isValid()) break;
        // A line of the text on a line of its own is laid out at the line's width, one that
        // wraps into several lines with as many characters on each.
        const bool last = l.textStart() + l.textLength() >= end;
        if (last && i == first) a.setLineWidth(l.width());
        else a.setNumColumns(int(std::min<qsizetype>(l.textStart() + l.textLength(), end) - l.textStart()), l.width());
        a.setPosition(l.position());
        if (last) break;
    }
    alone.endLayout();
    const int k = LineIndex - first;
    return int(start) + (k < alone.lineCount() ? alone.lineAt(k).xToCursor(X) : 0);
}

// True for a key that may change the text: one that types a character, or deletes or breaks
// a line (a paste splits the blocks it goes into once it is taken, a cut as it is done).
bool MayEdit(const QKeyEvent* E) {
    const QString text = E->text();
    if (!text.isEmpty() && !text.at(0).isNull() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')))
        return true;
    switch (E->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab: return true;
        default: break;
    }
    for (const QKeySequence::StandardKey key :
         {QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator})
        if (E->matches(key)) return true;
    return false;
}

// The positions in the block's text Text of the line separators behind which a line may not
// join the lines before it (see TMemoLineJoins), in a table (TableRows) around a line that
// holds a unit MayBeTableRowUnit as well.
std::vector<qsizetype> SeparatorsToBreak(const QString& Text, bool TableRows) {
    std::vector<qsizetype> out;
    TMemoLineJoins rule;
    const char16_t* p = reinterpret_cast<const char16_t*>(Text.constData());
    const qsizetype n = Text.size();
    bool tableRowBefore = false;
    for (qsizetype from = 0, i = 0; i <= n; ++i) {
        if (i < n && p[i] != kLineJoin) continue;
        const bool tableRow = TableRows && std::any_of(p + from, p + i, MayBeTableRowUnit);
        const bool joins = rule.Next(p + from, i - from) && !tableRow && !tableRowBefore;
        if (from > 0 && !joins) out.push_back(from - 1);
        rule.Add(from == 0 || !joins);
        tableRowBefore = tableRow;
        from = i + 1;
    }
    return out;
}

// Each text of every memo, as it changes, is given a new stamp.
int64_t NextTextStamp() {
    static int64_t stamps = 0;
    return ++stamps;
}

}  // namespace

TAdvancedMemo::TAdvancedMemo(QWidget* Parent) : QPlainTextEdit(Parent), FTextStamp(NextTextStamp()) {
    // Wrapped lines break between words, and inside a word only when it is longer than a
    // whole line; the document layout makes that mode keep leading blanks apart.
    auto* doc = new QTextDocument(this);
    auto* layout = new TMemoDocumentLayout(
        doc, [view = QPointer<QWidget>(viewport())] { return view ? qreal(view->width()) : 0.0; },
        [memo = QPointer<TAdvancedMemo>(this)] {
            if (!memo) return;
            QResizeEvent resized(memo->size(), QSize(-1, -1));
            memo->QPlainTextEdit::resizeEvent(&resized);
        });
    // A block holds its line separators and one line more.
    layout->SetLineCounting(
        [memo = QPointer<TAdvancedMemo>(this)](int From, int Removed, int Added) {
            if (memo) memo->TextChanged(From, Removed, Added);
        },
        [](const QTextBlock& B) { return 1 + JoinedLinesOf(B); },
        [memo = QPointer<TAdvancedMemo>(this)] { return memo && !memo->FSettingText ? memo->LineCount() : 0; });
    doc->setDocumentLayout(layout);
    setDocument(doc);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each change of the text gives it a new stamp.
    connect(doc, &QTextDocument::contentsChange, this, [this] { FTextStamp = NextTextStamp(); });
    // The steps of undo that split blocks before an edit (see SplitBeforeEdit), by their
    // number; a step added in the place of one forgets it.
    connect(doc, &QTextDocument::undoCommandAdded, this, [this] {
        const int step = document()->availableUndoSteps();
        FSplitSteps.erase(std::lower_bound(FSplitSteps.begin(), FSplitSteps.end(), step), FSplitSteps.end());
        if (FSplitting) FSplitSteps.push_back(step);
    });
    // Pages turn from where the caret stood until it moves otherwise.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!FPaging) FPageYValid = false;
    });
}

void TAdvancedMemo::TextChanged(int From, int Removed, int Added) {
    QTextDocument* doc = document();
    // The editor has the whole document laid out anew (for a new font, say) as if all of its
    // text came anew; the text is the same.
    const int characters = doc->characterCount();
    const bool relayout = From == 0 && Removed == 0 && Added == characters && characters == FCharacters;
    FCharacters = characters;
    if (relayout) return;
    FLinesBeforeValid = false;
    if (FSettingText) return;
    CountJoinedLines(From, Added);
    if (FMending || *FJoinedLines == 0) return;
    // The blocks the edit touched are looked over once it is done.
    if (FUnchecked.isNull()) {
        FUnchecked = QTextCursor(doc);
        FUnchecked.setPosition(From);
        FUnchecked.setPosition(std::min(From + Added, characters - 1), QTextCursor::KeepAnchor);
    } else {
        const int start = std::min(FUnchecked.selectionStart(), From);
        const int end = std::max(FUnchecked.selectionEnd(), std::min(From + Added, characters - 1));
        FUnchecked.setPosition(start);
        FUnchecked.setPosition(end, QTextCursor::KeepAnchor);
    }
    if (!FMendQueued) {
        FMendQueued = true;
        QTimer::singleShot(0, this, [this] {
            FMendQueued = false;
            MendJoins();
        });
    }
}

void TAdvancedMemo::CountJoinedLines(int From, int Added) {
    QTextDocument* doc = document();
    QTextBlock last = doc->findBlock(From + Added);
    if (!last.isValid()) last = doc->lastBlock();
    for (QTextBlock b = doc->findBlock(From); b.isValid(); b = b.next()) {
        const QString text = b.text();
        const int count = JoinsIn(text, 0, text.size());
        if (count != JoinedLinesOf(b)) b.setUserData(count ? new TJoinedLines(FJoinedLines, count) : nullptr);
        if (b == last) break;
    }
}

namespace {

// Sets Flag for as long as it lives.
struct TFlagScope {
    bool& Flag;
    explicit TFlagScope(bool& F) : Flag(F) { Flag = true; }
    ~TFlagScope() { Flag = false; }
};

// Keeps the document from recording its changes for undo for as long as it lives.
struct TUndoOff {
    QTextDocument* Doc;
    bool Was;
    explicit TUndoOff(QTextDocument* D) : Doc(D), Was(D->isUndoRedoEnabled()) { Doc->setUndoRedoEnabled(false); }
    ~TUndoOff() { Doc->setUndoRedoEnabled(Was); }
};

}  // namespace

void TAdvancedMemo::BreakSeparators(const std::vector<int>& At) {
    // Each separator becomes a paragraph break. The break goes in behind the separator before
    // the separator goes: a caret on either side of it stays on its side.
    QTextCursor c(document());
    for (auto at = At.rbegin(); at != At.rend(); ++at) {
        c.setPosition(*at + 1);
        c.insertBlock();
        c.setPosition(*at);
        c.deleteChar();
    }
}

void TAdvancedMemo::MendJoins() {
    if (FUnchecked.isNull()) return;
    const int from = FUnchecked.selectionStart(), to = FUnchecked.selectionEnd();
    FUnchecked = QTextCursor();
    QTextDocument* doc = document();
    std::vector<int> breaks;
    QTextBlock last = doc->findBlock(to);
    if (!last.isValid()) last = doc->lastBlock();
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        if (JoinedLinesOf(b))
            for (const qsizetype at : SeparatorsToBreak(b.text(), TableLayout())) breaks.push_back(b.position() + int(at));
        if (b == last) break;
    }
    if (breaks.empty()) return;
    // As part of the edit that made them one too many where that was a block of edits (a
    // paste); otherwise an edit of their own.
    TFlagScope mending(FMending);
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    BreakSeparators(breaks);
    c.endEditBlock();
}

void TAdvancedMemo::SplitBeforeEdit(int From, int To) {
    if (*FJoinedLines == 0 || isReadOnly()) return;
    // The blocks of the part to be edited and the blocks next to it (an edit may join them).
    QTextDocument* doc = document();
    QTextBlock first = doc->findBlock(std::min(From, To)), last = doc->findBlock(std::max(From, To));
    if (!first.isValid()) first = doc->lastBlock();
    if (!last.isValid()) last = doc->lastBlock();
    if (first.previous().isValid()) first = first.previous();
    if (last.next().isValid()) last = last.next();
    std::vector<int> breaks;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (JoinedLinesOf(b)) {
            const QString text = b.text();
            for (qsizetype i = text.indexOf(QChar(kLineJoin)); i >= 0; i = text.indexOf(QChar(kLineJoin), i + 1))
                breaks.push_back(b.position() + int(i));
        }
        if (b == last) break;
    }
    if (breaks.empty()) return;
    TFlagScope mending(FMending);
    TFlagScope splitting(FSplitting);
    QTextCursor c(doc);
    c.beginEditBlock();
    BreakSeparators(breaks);
    c.endEditBlock();
}

void TAdvancedMemo::SplitBeforeEdit() {
    const QTextCursor c = textCursor();
    SplitBeforeEdit(c.selectionStart(), c.selectionEnd());
}

bool TAdvancedMemo::SplitStepOnTop() const {
    return std::binary_search(FSplitSteps.begin(), FSplitSteps.end(), document()->availableUndoSteps());
}

void TAdvancedMemo::Undo() {
    // The steps that split blocks before an edit go with the edit.
    QTextDocument* doc = document();
    while (doc->isUndoAvailable()) {
        const bool split = SplitStepOnTop();
        doc->undo();
        if (!split) break;
    }
    while (doc->isUndoAvailable() && SplitStepOnTop()) doc->undo();
    ensureCursorVisible();
}

void TAdvancedMemo::Redo() {
    QTextDocument* doc = document();
    while (doc->isRedoAvailable()) {
        doc->redo();
        if (!SplitStepOnTop()) break;
    }
    ensureCursorVisible();
}

void TAdvancedMemo::SetDocumentText(const QString& AText, const std::vector<int>& Joins) {
    {
        TFlagScope setting(FSettingText);
        QPlainTextEdit::setPlainText(AText);
    }
    TakeJoins(Joins);
}

bool TAdvancedMemo::PutWellFormedText(const std::string& AText, bool Join) {
    TFlagScope setting(FSettingText);
    // Emptied as the editor sets a text (no undo, the caret at the start), then filled
    // without a record for undo.
    QPlainTextEdit::setPlainText(QString());
    QTextDocument* doc = document();
    std::vector<int> joins;
    {
        TUndoOff undoOff(doc);
        QTextCursor c(doc);
        c.beginEditBlock();
        const bool done = InsertWellFormedUtf8(AText, Join, TableLayout(), c, joins);
        c.endEditBlock();
        if (!done) return false;
    }
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
    TakeJoins(joins);
    return true;
}

void TAdvancedMemo::TakeJoins(const std::vector<int>& Joins) {
    FLinesBeforeValid = false;
    QTextDocument* doc = document();
    if (Joins.size() != size_t(doc->blockCount())) {
        // Looked over as after an edit, at once and not for undo.
        CountJoinedLines(0, doc->characterCount());
        FUnchecked = QTextCursor(doc);
        FUnchecked.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        TUndoOff undoOff(doc);
        MendJoins();
    } else {
        size_t i = 0;
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next(), ++i)
            if (Joins[i]) b.setUserData(new TJoinedLines(FJoinedLines, Joins[i]));
    }
    if (auto* layout = qobject_cast<TMemoDocumentLayout*>(doc->documentLayout()))
        layout->CountLines(doc->firstBlock(), doc->lastBlock());
}

int TAdvancedMemo::LinesBefore(const QTextBlock& Block) const {
    if (*FJoinedLines == 0) return Block.blockNumber();
    if (!FLinesBeforeValid) {
        FLinesBefore.clear();
        FLinesBefore.reserve(size_t(document()->blockCount()));
        int lines = 0;
        for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
            FLinesBefore.push_back(lines);
            lines += 1 + JoinedLinesOf(b);
        }
        FLinesBeforeValid = true;
    }
    const int n = Block.blockNumber();
    return n >= 0 && size_t(n) < FLinesBefore.size() ? FLinesBefore[size_t(n)] : 0;
}

int TAdvancedMemo::LineOf(int Position) const {
    const QTextBlock block = document()->findBlock(Position);
    if (!JoinedLinesOf(block)) return LinesBefore(block);
    return LinesBefore(block) + JoinsIn(block.text(), 0, Position - block.position());
}

int TAdvancedMemo::GetFirstVisibleLine() const {
    const QTextBlock block = firstVisibleBlock();
    if (!block.isValid()) return 0;
    if (!JoinedLinesOf(block)) return LinesBefore(block);
    // The first of the block's lines, as laid out, that shows half or more: scrolled to a line
    // inside a block, the editor lets a pixel of the line before it show.
    const qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const QTextLayout* tl = block.layout();
    int pos = block.position();
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        if (top + line.y() + line.height() / 2 > 0) {
            pos += line.textStart();
            break;
        }
    }
    return LineOf(pos);
}

std::string TAdvancedMemo::Text() const {
    // The raw text, not the plain-text view of it, which turns no-break spaces into blanks
    // and drops U+FDD0 and U+FDD1. Only the separators of paragraphs and of the lines
    // inside them become line breaks, and the stand-ins the characters they stand for.
    const QTextDocument& doc = *document();
    return DocumentToUtf8<std::string>(doc, 0, doc.characterCount() - 1, true, [&] { return doc.toRawText(); });
}

namespace {

// Measured with Qt 6 as the address space a shown wrapping memo takes beyond the text it is
// given, from taking a file's text through laying it out at other widths to handing it to
// the counter, for texts of 10 to 100 MiB in lines of 40 and 530 bytes, with a tenth or so
// to spare: the document holds the text in UTF-16 and a record of each block, the text
// handed out exists in UTF-8 beside it, and the allocator and the rest of the program (the
// counter's threads among them) want some room of their own, less for a small text (such as
// the counter's result, set while the counter still holds what it counted). Only the lines
// shown have a layout. Bytes counts the text in UTF-8, Breaks its LF characters or its CR
// characters, whichever are more. A document of short blocks is copied out whole in UTF-16
// when handed out (see DocumentToUtf8), as is a text pasted or dropped on its way in (Copied).
// A text shown as a table, whose rows may have blocks of their own, is reckoned by
// TableMemoryNeeded.
int64_t MemoryNeededFor(int64_t Bytes, int64_t Breaks, bool Copied) {
    constexpr int64_t kPerBlock = 220, kPerLine = 4, kSmallReserve = int64_t(8) << 20;
    // A block for each line, or as many as the lines of a long text take when joined.
    const int64_t blocks = Breaks < kJoinFromLines ? Breaks + 1 : Breaks / kLinesPerBlock + Bytes / kUnitsPerBlock + 1;
    const int64_t lines = kPerBlock * blocks + kPerLine * Breaks;
    // Handed out a block at a time for certain: the blocks hold kUnitsPerBlockTakenApart units
    // even where each unit takes three bytes.
    if (!Copied && Bytes >= 3 * kUnitsPerBlockTakenApart * blocks) {
        // Two and three quarter bytes for each byte of the text: the text in UTF-16 in the
        // document, and the UTF-8 handed on.
        constexpr int64_t kReserve = int64_t(80) << 20;
        return Bytes * 11 / 4 + lines + std::min(kReserve, kSmallReserve + Bytes * 7);
    }
    // Five and a half bytes for each byte: the copy in UTF-16 besides.
    constexpr int64_t kReserve = int64_t(44) << 20;
    const int64_t perBytes = Bytes * 11 / 2;
    return perBytes + lines + std::min(kReserve, kSmallReserve + perBytes);
}

// Measured with Qt 6 as the address space a shown result table takes (a memo in the table
// layout that does not wrap) from taking the text through laying out the rows shown at its
// start and at its end, for tables of a few kilobytes to 40 MB of rows of Latin, Cyrillic and
// Arabic words, of the counter's words of many languages, and of rows of both kinds in turn,
// with a tenth or so to spare: the document holds the text in UTF-16 in a buffer that grows
// to the next power of two, and a record of each block with a layout object of its own (a row
// with a character from U+0590 on is a block of its own, the rows between share blocks).
// Handing the table out again (copied as text) takes its room then, as a command that may
// find too little and say so; the counter saves the table without it. Breaks counts LF or CR
// characters, whichever are more, as SetText joins lines by them.
int64_t TableMemoryNeeded(const std::string& T, int64_t Breaks) {
    constexpr int64_t kPerBlock = 600, kPerLine = 4, kReserve = int64_t(2) << 20;
    const TTableShape shape = TableShapeOf(T);
    const int64_t bytes = int64_t(T.size());
    // A block for each row; of a long table, one for each row of its own and for each run of
    // the others, which are joined as SetText joins lines.
    const int64_t joined = shape.OwnRows + shape.Runs + (shape.LineEnds - shape.OwnRows) / kLinesPerBlock +
                           bytes / kUnitsPerBlock + 1;
    const int64_t blocks = Breaks < kJoinFromLines ? shape.LineEnds + 1 : std::min(shape.LineEnds + 1, joined);
    const int64_t held = int64_t(std::bit_ceil(uint64_t(2 * shape.Units + 16)));
    return held + kPerBlock * blocks + kPerLine * shape.LineEnds + kReserve;
}

// The memory the text T of Breaks line breaks takes in a memo, shown as a table (Table) or not.
int64_t TextMemoryNeeded(const std::string& T, int64_t Breaks, bool Table) {
    return Table ? TableMemoryNeeded(T, Breaks) : MemoryNeededFor(int64_t(T.size()), Breaks, false);
}

}  // namespace

int64_t TAdvancedMemo::MemoryNeeded(const std::string& AText, bool ATableLayout) {
    return TextMemoryNeeded(AText, LineBreaksOf(AText), ATableLayout);
}

int64_t TAdvancedMemo::MemoryNeeded(const QString& AText) {
    // The length the text has in UTF-8: a surrogate pair is four bytes, two for each half.
    int64_t bytes = 0, lf = 0, cr = 0;
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
        lf += u == '\n';
        cr += u == '\r';
    }
    return MemoryNeededFor(bytes, std::max(lf, cr), true);
}

bool TAdvancedMemo::TextFitsInMemory(const std::string& AText) { return MemoryNeeded(AText) <= AvailableMemoryBytes(); }

bool TAdvancedMemo::SetText(const std::string& AText) {
    const int64_t breaks = LineBreaksOf(AText);
    if (!Admits(TextMemoryNeeded(AText, breaks, TableLayout()), false)) return false;
    // Line ends become breaks of the document, whichever convention the text uses.
    // Well-formed UTF-8 goes straight into the document; any other text (and one with a
    // character the document would take for its own) goes through the string class.
    const bool join = breaks >= kJoinFromLines;
    if (PutWellFormedText(AText, join)) return true;
    std::vector<int> joins;
    const QString text = Utf8ToDocument(AText, join, TableLayout(), joins);
    SetDocumentText(text, joins);
    return true;
}

void TAdvancedMemo::setPlainText(const QString& AText) {
    if (Admits(MemoryNeeded(AText), false)) QPlainTextEdit::setPlainText(AText);
}

std::string TAdvancedMemo::TooLargeForMemoryText(const std::string& What, int64_t Needed) {
    return What + " is too large for the free memory (the text field needs about " + std::to_string(Needed >> 20) +
           " MB)";
}

std::string TAdvancedMemo::TextNotReadText(bool Dropped) {
    return Dropped ? MemoDraggedTextNotReadText() : MemoClipboardTextNotReadText();
}

bool TAdvancedMemo::Admits(int64_t Needed, bool Brought) {
    if (Needed <= AvailableMemoryBytes()) return true;
    if (OnTextTooLarge) OnTextTooLarge(this, Needed, Brought);
    else if (Brought) ShowRefusal(TooLargeForMemoryText("The text", Needed));
    return false;
}

bool TAdvancedMemo::TakesBrought(const QString& AText, bool Dropped) {
    if (!AText.isEmpty()) return Admits(MemoryNeeded(AText), true);
    if (OnTextNotRead) OnTextNotRead(this, Dropped);
    else ShowRefusal(TextNotReadText(Dropped));
    return false;
}

void TAdvancedMemo::ShowRefusal(const std::string& Text) {
    // Shown once the paste or drop has returned (the program the text came from waits for
    // the end of a drop), and without a loop of its own: the memo may sit in a dialog that
    // runs one, and the caller goes on at once.
    QTimer::singleShot(0, this, [this, Text] {
        auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(SprResString(8)),
                                    QString::fromStdString(Text), QMessageBox::Ok, window());
        box->setObjectName(QStringLiteral("memo_refusal"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

std::vector<std::string> TAdvancedMemo::Lines() const {
    std::vector<std::string> lines;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (qsizetype from = 0;;) {
            const qsizetype to = text.indexOf(QChar(kLineJoin), from);
            lines.push_back(FromDocumentIfNeeded(text.mid(from, to < 0 ? -1 : to - from)).toStdString());
            if (to < 0) break;
            from = to + 1;
        }
    }
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

int TAdvancedMemo::LineCount() const {
    const QTextBlock last = document()->lastBlock();
    return LinesBefore(last) + 1 + JoinedLinesOf(last);
}

int TAdvancedMemo::SelStart() const {
    QTextCursor c = textCursor();
    QTextBlock caretBlock = c.block();
    int chars = 0;
    for (QTextBlock b = document()->firstBlock(); b.isValid() && b != caretBlock; b = b.next())
        chars += CodePointsIn(b.text(), int(b.text().size())) + 1;
    return chars + CodePointsIn(caretBlock.text(), c.positionInBlock());
}

void TAdvancedMemo::NotifyCaretChange() {
    if (!OnCaretChange) return;
    QTextCursor c = textCursor();
    if (c.position() == 0) {
        OnCaretChange(this, 0, 0);
        return;
    }
    // Paragraph breaks and the line separators inside them stand for CR LF, LF or CR alike.
    const QTextBlock block = c.block();
    if (!JoinedLinesOf(block)) {
        OnCaretChange(this, LinesBefore(block), CodePointsIn(block.text(), c.positionInBlock()));
        return;
    }
    const QString text = block.text();
    const qsizetype start = LineStartIn(text, c.positionInBlock());
    OnCaretChange(this, LinesBefore(block) + JoinsIn(text, 0, start),
                  CodePointsIn(text.mid(start), int(c.positionInBlock() - start)));
}

void TAdvancedMemo::CheckFirstVisibleLineChange() {
    if (!OnFirstVisibleLineChange) return;
    int n = GetFirstVisibleLine();
    if (n != FLastFirstVisibleLine) {
        FLastFirstVisibleLine = n;
        OnFirstVisibleLineChange(this, n);
    }
}

void TAdvancedMemo::changeEvent(QEvent* E) {
    QPlainTextEdit::changeEvent(E);
    if (E->type() == QEvent::FontChange) {
        // The text layout keeps the width of the widest line it has met, and the scroll
        // bars the steps of the old font, until the text is scrolled: after a change of
        // the font both are measured anew, as after a change of the memo's width. A
        // wrapping memo has no line wider than itself, and lays out its blocks anew as it
        // shows them.
        if (LayOutAnewOnDemand(size())) return;
        QResizeEvent resized(size(), QSize(-1, -1));
        QPlainTextEdit::resizeEvent(&resized);
    }
}

bool TAdvancedMemo::LayOutAnewOnDemand(const QSize& Size) {
    auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout());
    if (!layout || !layout->WrapsToWidth()) return false;
    // The editor would clear the lines of every block of the text; the layout lays each
    // block out anew when it is asked for it. The editor sees a change of height alone and
    // measures its scroll bars.
    layout->WidthChanged();
    QResizeEvent heightOnly(Size, QSize(Size.width(), -1));
    QPlainTextEdit::resizeEvent(&heightOnly);
    viewport()->update();
    return true;
}

void TAdvancedMemo::resizeEvent(QResizeEvent* E) {
    // Also a memo resized while hidden (behind another tab) is given its old size as
    // unknown when it is shown again.
    if (E->oldSize().width() != E->size().width() && LayOutAnewOnDemand(E->size())) return;
    QPlainTextEdit::resizeEvent(E);
}

void TAdvancedMemo::wheelEvent(QWheelEvent* E) {
    if (!AllowFontSizeChangeWithMouseWheel || !(E->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(E);
        return;
    }
    E->accept();
    int delta = E->angleDelta().y();
    if (delta == 0) return;  // a horizontal or empty wheel message is no zoom step
    QFont f = font();
    int size = f.pointSize();
    if (size <= 0) size = int(std::lround(QFontInfo(f).pixelSize() * 72.0 / 96.0));
    size += delta > 0 ? 1 : -1;
    if (size <= 0) return;
    f.setPointSize(size);
    setFont(f);
    if (OnZoom) OnZoom(this, size);
}

bool TAdvancedMemo::RunCopyHook() {
    if (!OnCopyToClipboard) return true;
    std::string text;
    bool can = true;
    OnCopyToClipboard(this, text, can);
    if (!can) return false;
    if (!text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

void TAdvancedMemo::CopyToClipboard() {
    if (RunCopyHook()) copy();
}

void TAdvancedMemo::CutToClipboard() {
    if (RunCopyHook()) cut();
}

namespace {

// A selection of a memo handed out (copied, dragged, or made the display's selection, which
// the editor does with each selection it makes), and what it was taken from: the text of the
// memo as it was then (Stamp) and its positions. The same selection handed out again shares
// its text instead of making a copy of its own.
class TMemoSelectionData : public QMimeData {
public:
    TMemoSelectionData(int64_t AStamp, int AFrom, int ATo) : Stamp(AStamp), From(AFrom), To(ATo) {}
    const int64_t Stamp;
    const int From, To;
    bool SameAs(const TMemoSelectionData& Other) const {
        return Stamp == Other.Stamp && From == Other.From && To == Other.To;
    }
};

}  // namespace

QMimeData* TAdvancedMemo::createMimeDataFromSelection() const {
    // The selection as plain text, character for character (the editor's own copy would
    // turn no-break spaces into blanks), each line break as LF, in UTF-8 in one pass, block by
    // block as Text is taken: the clipboard hands it to other programs as it is, and the memo
    // takes it back as the string class reads it. Copying the selection that Select All
    // made the display's selection takes its text from there.
    const QTextCursor c = textCursor();
    auto* data = new TMemoSelectionData(FTextStamp, c.selectionStart(), c.selectionEnd());
    const auto* held =
        dynamic_cast<const TMemoSelectionData*>(QGuiApplication::clipboard()->mimeData(QClipboard::Selection));
    if (held && held->SameAs(*data)) {
        data->setData(QStringLiteral("text/plain"), held->data(QStringLiteral("text/plain")));
        return data;
    }
    const QTextDocument& doc = *document();
    data->setData(QStringLiteral("text/plain"), DocumentToUtf8<QByteArray>(doc, data->From, data->To, false,
                                                                          [&] { return c.selectedText(); }));
    return data;
}

bool TAdvancedMemo::canInsertFromMimeData(const QMimeData* Source) const {
    // Judged by the formats the source offers, without taking its text: the editor would
    // take all of it, of another program's selection over the display connection, at each
    // move of a drag and whenever it looks whether there is something to paste.
    return Source && !isReadOnly() && Source->hasText();
}

void TAdvancedMemo::insertFromMimeData(const QMimeData* Source) {
    // Only text goes into the memo, and the editor gets only a source of the memo's own that
    // holds it: the editor reads the first of the source's formats without looking whether
    // there is one, and the clipboard offers none while no program owns it (before the
    // program that puts a large text there has read all of it, for instance).
    if (!Source || isReadOnly() || !Source->hasText()) return;
    // The text is taken from the source once (a selection of another program comes over
    // the display connection each time), and goes into the document only when the memory
    // for it is free. An empty text (all the source gave: its owner did not hand the text
    // over in time, for one) replaces no selection, and the memo says so.
    const QString t = Source->text();
    if (!TakesBrought(t, false)) return;
    // A large paste or drop keeps the wait cursor until its text is laid out and shown,
    // with the caret behind it scrolled into view as the editor does afterwards.
    std::optional<TWaitCursor> wait;
    if (t.size() >= kWaitCursorChars) wait.emplace();
    QMimeData own;
    QString text = ToDocumentIfNeeded(t);
    const qsizetype breaks = std::max(text.count(QLatin1Char('\n')), text.count(QLatin1Char('\r')));
    if (breaks >= kJoinFromLines) ToDocumentLines(text, true, TableLayout());
    own.setText(text);
    SplitBeforeEdit();
    // The lines it brings that join the lines it goes between get blocks of their own in the
    // same step of undo.
    QTextCursor step(document());
    step.beginEditBlock();
    QPlainTextEdit::insertFromMimeData(&own);
    MendJoins();
    step.endEditBlock();
    if (wait) ensureCursorVisible();
}

void TAdvancedMemo::dragEnterEvent(QDragEnterEvent* E) {
    FFileDrag = !DraggedLocalFiles(E->mimeData()).empty();
    if (FFileDrag) {
        E->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(E);
}

void TAdvancedMemo::dragMoveEvent(QDragMoveEvent* E) {
    if (FFileDrag) {
        E->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(E);
}

void TAdvancedMemo::dropEvent(QDropEvent* E) {
    const QMimeData* data = E->mimeData();
    FFileDrag = false;
    if (!DraggedLocalFiles(data).empty()) {
        E->ignore();
        return;
    }
    // Checked before the editor takes the drop: a text moved within the memo is removed from
    // its old place first, and would be lost if its new place then refused it.
    if (data && data->hasText() && !isReadOnly()) {
        const QString t = data->text();
        if (!TakesBrought(t, true)) {
            E->ignore();
            return;
        }
        // The blocks it is taken from (when moved) and where it goes split first.
        SplitBeforeEdit();
        const int target = cursorForPosition(E->position().toPoint()).position();
        SplitBeforeEdit(target, target);
        // The same drop with the text taken once.
        QMimeData own;
        own.setText(t);
        QDropEvent drop(E->position(), E->possibleActions(), &own, E->buttons(), E->modifiers(), E->type());
        drop.setDropAction(E->dropAction());
        QPlainTextEdit::dropEvent(&drop);
        MendJoins();
        E->setDropAction(drop.dropAction());
        E->setAccepted(drop.isAccepted());
        return;
    }
    QPlainTextEdit::dropEvent(E);
    MendJoins();
}

void TAdvancedMemo::inputMethodEvent(QInputMethodEvent* E) {
    if (!E->commitString().isEmpty() && !Admits(MemoryNeeded(E->commitString()), true)) {
        E->accept();
        return;
    }
    if (!E->commitString().isEmpty()) SplitBeforeEdit();
    if (HasMarkRange(E->commitString())) {
        QInputMethodEvent mapped(ToDocumentIfNeeded(E->preeditString()), E->attributes());
        mapped.setCommitString(ToDocument(E->commitString()), E->replacementStart(), E->replacementLength());
        QPlainTextEdit::inputMethodEvent(&mapped);
        MendJoins();
        E->setAccepted(mapped.isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(E);
    MendJoins();
}

void TAdvancedMemo::keyPressEvent(QKeyEvent* E) {
    // The caret moves over the lines as they are laid out once an edit made elsewhere is
    // looked over; an edit the key makes is looked over as soon as it is done.
    MendJoins();
    if (E == QKeySequence::Copy) {
        CopyToClipboard();
        E->accept();
        return;
    }
    if (E == QKeySequence::Cut) {
        SplitBeforeEdit();
        CutToClipboard();
        E->accept();
        return;
    }
    if (!isReadOnly() && (E == QKeySequence::Undo || E == QKeySequence::Redo)) {
        E == QKeySequence::Undo ? Undo() : Redo();
        E->accept();
        return;
    }
    // Shift+Enter breaks the line as Enter does, between blocks.
    if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) &&
        (E->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        QKeyEvent enter(E->type(), E->key(), E->modifiers() & ~Qt::ShiftModifier, E->text(), E->isAutoRepeat(), E->count());
        keyPressEvent(&enter);
        E->setAccepted(enter.isAccepted());
        return;
    }
    if (MayEdit(E)) SplitBeforeEdit();
    // Any key but the memo's own Up and Down sets the x they keep anew, where it moves the
    // caret and where it does not, as the editor does.
    if (MoveOverTableRows(E)) {
        FMoveXAt = -1;
        return;
    }
    if (MoveOverJoinedLines(E)) return;
    FMoveXAt = -1;
    QPlainTextEdit::keyPressEvent(E);
    MendJoins();
}

void TAdvancedMemo::keyReleaseEvent(QKeyEvent* E) {
    NotifyCaretChange();
    if (DoFirstVisibleLineChangeNotificationOnKeyUp) CheckFirstVisibleLineChange();
    QPlainTextEdit::keyReleaseEvent(E);
    if (OnKeyUp) OnKeyUp(this, E->key(), E->modifiers());
}

void TAdvancedMemo::mousePressEvent(QMouseEvent* E) {
    MendJoins();
    FMoveXAt = -1;
    if (DoFirstVisibleLineChangeNotificationOnMouseDown) CheckFirstVisibleLineChange();
    // The caret moves with the press itself, so report after the editor placed it.
    // A press inside the selection may start dragging it; the editor keeps the caret then.
    // Where the press fell, taken before the editor places the caret by its own hit test (and
    // may scroll to that place).
    const std::optional<int> own = OwnPositionAt(E->position());
    FMayDragSelection = E->button() == Qt::LeftButton && textCursor().hasSelection() && own &&
                        *own >= textCursor().selectionStart() && *own <= textCursor().selectionEnd();
    const bool tripleClick = E->button() == Qt::LeftButton && FDoubleClickTime >= 0 &&
                             qint64(E->timestamp()) - FDoubleClickTime < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                             (E->position() - FDoubleClickPos).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    FDoubleClickTime = -1;
    // Where the click fell, and what was shown, before the editor selected a whole block
    // and scrolled to its end.
    const int pressedAt = tripleClick ? own.value_or(cursorForPosition(E->position().toPoint()).position()) : -1;
    const int shownFrom = verticalScrollBar()->value();
    QPlainTextEdit::mousePressEvent(E);
    if (tripleClick) SelectLineOfTripleClick(pressedAt, shownFrom);
    if (E->button() == Qt::LeftButton && !FMayDragSelection && !tripleClick)
        PlaceCaretAt(own, E->modifiers() & Qt::ShiftModifier, shownFrom);
    NotifyCaretChange();
    if (OnMouseDown) OnMouseDown(this, E->button(), int(E->position().x()), int(E->position().y()));
}

void TAdvancedMemo::SetTableLayout(bool Value) {
    auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout());
    if (!layout || layout->TableRows() == Value) return;
    layout->SetTableRows(Value);
    // A table row is laid out cell by cell only in a block of its own.
    if (Value && *FJoinedLines > 0) SetText(Text());
}

bool TAdvancedMemo::TableLayout() const {
    auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout());
    return layout && layout->TableRows();
}

std::optional<int> TAdvancedMemo::OwnPositionAt(const QPointF& Pos) const {
    if (TableLayout()) {
        const QTextBlock block = cursorForPosition(Pos.toPoint()).block();
        if (TMemoDocumentLayout::IsTableRow(block))
            return TableRowPosition(block, Pos.x() - contentOffset().x() - blockBoundingGeometry(block).left());
    }
    if (*FJoinedLines == 0) return std::nullopt;
    // The block and its line under the point, as the editor finds them: a point below a line's
    // text (between it and the next line, or below the last) counts as behind the line's end.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid()) return std::nullopt;
    qreal top = contentOffset().y();
    QRectF r = layout->blockBoundingRect(block);
    while (block.next().isValid() && top + r.height() <= Pos.y()) {
        top += r.height();
        block = block.next();
        r = layout->blockBoundingRect(block);
    }
    while (block.previous().isValid() && top > Pos.y()) {
        block = block.previous();
        r = layout->blockBoundingRect(block);
        top -= r.height();
    }
    if (!JoinedLinesOf(block)) return std::nullopt;
    const QPointF at(Pos.x() - contentOffset().x(), Pos.y() - top);
    const QTextLayout* tl = block.layout();
    const QString text = block.text();
    int behind = -1;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        const QRectF lr = line.naturalTextRect();
        if (lr.top() > at.y()) break;
        if (lr.bottom() <= at.y()) {
            behind = i;
            continue;
        }
        return block.position() + AlonePosition(block, i, at.x(), document()->defaultFont());
    }
    if (behind < 0) return std::nullopt;
    // Behind the end of the line's text, before the separator that ends it.
    const QTextLine line = tl->lineAt(behind);
    int end = line.textStart() + line.textLength();
    if (end > 0 && end <= text.size() && text.at(end - 1).unicode() == kLineJoin) --end;
    return block.position() + end;
}

void TAdvancedMemo::PlaceCaretAt(std::optional<int> Pos, bool Extend, int ShownFrom) {
    if (!Pos || *Pos == textCursor().position()) return;
    // The view as it was before the editor scrolled to its own place for the caret.
    if (ShownFrom >= 0) verticalScrollBar()->setValue(ShownFrom);
    QTextCursor c = textCursor();
    c.setPosition(*Pos, Extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

bool TAdvancedMemo::MoveOverTableRows(QKeyEvent* E) {
    if (!TableLayout() || (E->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) return false;
    const int key = E->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End) return false;
    QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->blockBoundingRect(block);
    const QTextCursor::MoveMode mode =
        E->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        // The line is the row, not the cell the caret is in.
        if (!TMemoDocumentLayout::IsTableRow(block)) return false;
        c.movePosition(key == Qt::Key_Home ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock, mode);
    } else {
        if (!TMemoDocumentLayout::IsTableRow(block)) {
            // Between the lines of one block the editor moves the caret itself.
            const QTextLine line = block.layout()->lineForTextPosition(c.positionInBlock());
            if (line.isValid() && (key == Qt::Key_Up ? line.lineNumber() > 0
                                                     : line.lineNumber() + 1 < block.layout()->lineCount()))
                return false;
        }
        const QTextBlock target = key == Qt::Key_Up ? block.previous() : block.next();
        if (!target.isValid()) return false;
        layout->blockBoundingRect(target);
        if (!TMemoDocumentLayout::IsTableRow(block) && !TMemoDocumentLayout::IsTableRow(target)) return false;
        const QTextLine line = block.layout()->lineForTextPosition(c.positionInBlock());
        qreal x = line.isValid() ? line.cursorToX(c.positionInBlock()) : 0;
        if (TMemoDocumentLayout::IsTableRow(block)) x -= TMemoDocumentLayout::CaretShift(block.text(), line);
        // A little into the character at the caret: a caret position where the text changes
        // direction has two places, and the edge itself may take either.
        x += 0.5;
        int pos = target.position();
        if (TMemoDocumentLayout::IsTableRow(target)) {
            pos = TableRowPosition(target, x);
        } else if (const QTextLayout* tl = target.layout(); tl->lineCount() > 0) {
            pos += tl->lineAt(key == Qt::Key_Up ? tl->lineCount() - 1 : 0).xToCursor(x);
        }
        c.setPosition(pos, mode);
    }
    setTextCursor(c);
    E->accept();
    return true;
}

bool TAdvancedMemo::MoveVertically(QTextCursor& C, bool Down, QTextCursor::MoveMode Mode) {
    QTextCursor& c = C;
    const QTextBlock block = c.block();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(c.positionInBlock());
    if (!line.isValid()) return false;
    // The line above or below, in this block or the one next to it.
    QTextBlock target = block;
    int index = line.lineNumber() + (Down ? 1 : -1);
    if (index < 0 || index >= block.layout()->lineCount()) {
        do target = Down ? target.next() : target.previous();
        while (target.isValid() && !target.isVisible());
        if (!target.isValid()) return false;
        layout->blockBoundingRect(target);
        index = Down ? 0 : target.layout()->lineCount() - 1;
    }
    // Kept at the x it had when it began to move up or down, as the editor keeps it: to the
    // fraction of a pixel, which the cursor hands out only in whole ones (the editor sets it
    // to the caret's x as it places the caret for a click).
    const qreal here = line.cursorToX(c.positionInBlock());
    qreal x = c.verticalMovementX();
    if (x < 0 || int(here) == c.verticalMovementX()) x = here;
    if (c.position() == FMoveXAt && int(FMoveX) == c.verticalMovementX()) x = FMoveX;
    c.setPosition(target.position() + AlonePosition(target, index, x, document()->defaultFont()), Mode);
    c.setVerticalMovementX(int(x));
    FMoveX = x;
    FMoveXAt = c.position();
    return true;
}

qreal TAdvancedMemo::ViewShift() const {
    const QTextBlock block = firstVisibleBlock();
    if (!block.isValid()) return 0;
    const int line = verticalScrollBar()->value() - block.firstLineNumber();
    const QTextLayout* tl = block.layout();
    if (line <= 0 || line >= tl->lineCount()) return 0;
    return blockBoundingGeometry(block).translated(contentOffset()).top() + tl->lineAt(line).y();
}

qreal TAdvancedMemo::ShownTop(const QTextCursor& C) const {
    return qreal(cursorRect(C).top()) - std::round(ViewShift());
}

bool TAdvancedMemo::MoveOverJoinedLines(QKeyEvent* E) {
    const int key = E->key();
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!page) FPageYValid = false;
    if (*FJoinedLines == 0 || (key != Qt::Key_Up && key != Qt::Key_Down && !page) ||
        (E->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const QTextCursor::MoveMode mode =
        E->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor c = textCursor();
    if (!page) {
        if (!MoveVertically(c, key == Qt::Key_Down, mode)) return false;
        setTextCursor(c);
        E->accept();
        return true;
    }
    // A page up or down, as the editor turns one: the view goes a page on, and the caret goes
    // line by line (keeping its x) until it stands where it stood in the view when the pages
    // began to turn.
    TFlagScope paging(FPaging);
    ensureCursorVisible();
    if (!FPageYValid) FPageY = ShownTop(c);
    qreal lastY = FPageY;
    const bool down = key == Qt::Key_PageDown;
    const qreal height = viewport()->height();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (down) {
        // The first block not wholly shown, and its first line not wholly shown, go to the top;
        // where all the rest is shown, the caret goes to the last line.
        QTextBlock block = firstVisibleBlock();
        qreal top = contentOffset().y() - ViewShift();
        bool atEnd = false;
        for (QRectF r = layout->blockBoundingRect(block); top + r.height() <= height; r = layout->blockBoundingRect(block)) {
            if (!block.next().isValid()) {
                atEnd = true;
                break;
            }
            top += r.height();
            block = block.next();
        }
        if (atEnd) {
            lastY = height;
        } else {
            const QTextLayout* tl = block.layout();
            int line = 0;
            while (line < tl->lineCount() - 1 && tl->lineAt(line).naturalTextRect().bottom() <= height - top) ++line;
            verticalScrollBar()->setValue(block.firstLineNumber() + line);
        }
        do {
            if (!MoveVertically(c, true, mode)) break;
        } while (ShownTop(c) < lastY);
    } else {
        // The view goes up by as many lines as fill it; shown from the start, the caret goes
        // to the first line.
        QScrollBar* bar = verticalScrollBar();
        if (bar->value() == 0) {
            lastY = 0;
        } else {
            int value = bar->value();
            QTextBlock block = document()->findBlockByLineNumber(value);
            int line = value - block.firstLineNumber();
            for (qreal above = 0;;) {
                if (line == 0) {
                    do block = block.previous();
                    while (block.isValid() && !block.isVisible());
                    if (!block.isValid()) break;
                    layout->blockBoundingRect(block);
                    line = block.layout()->lineCount();
                }
                --line;
                const QTextLayout* tl = block.layout();
                const qreal below = line + 1 < tl->lineCount() ? tl->lineAt(line + 1).y() : layout->blockBoundingRect(block).height();
                above += below - tl->lineAt(line).y();
                if (above > height) break;
                --value;
            }
            bar->setValue(value);
        }
        do {
            if (!MoveVertically(c, false, mode)) break;
        } while (ShownTop(c) > lastY);
    }
    setTextCursor(c);
    FPageYValid = true;
    E->accept();
    return true;
}

void TAdvancedMemo::mouseMoveEvent(QMouseEvent* E) {
    // Only a move that extends the selection needs the place it points at (taken before the
    // editor may scroll); a hover does not.
    const bool extends = (E->buttons() & Qt::LeftButton) && !FMayDragSelection;
    const std::optional<int> own = extends ? OwnPositionAt(E->position()) : std::nullopt;
    QPlainTextEdit::mouseMoveEvent(E);
    // A drag that moved text away from here has taken it out.
    MendJoins();
    if (extends) PlaceCaretAt(own, true, -1);
}

void TAdvancedMemo::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseReleaseEvent(E);
        FMayDragSelection = false;
        return;
    }
    const std::optional<int> own = OwnPositionAt(E->position());
    const int hit = cursorForPosition(E->position().toPoint()).position(), shownFrom = verticalScrollBar()->value();
    QPlainTextEdit::mouseReleaseEvent(E);
    FMayDragSelection = false;
    // The editor may place the caret once more as the button is let go (after a press inside
    // the selection that dragged nothing away, for one): where its own hit test has it.
    if (textCursor().position() == hit) PlaceCaretAt(own, textCursor().hasSelection(), shownFrom);
}

void TAdvancedMemo::mouseDoubleClickEvent(QMouseEvent* E) {
    QPlainTextEdit::mouseDoubleClickEvent(E);
    if (E->button() != Qt::LeftButton) return;
    FDoubleClickTime = qint64(E->timestamp());
    FDoubleClickPos = E->position();
    const QTextCursor hit = cursorForPosition(E->position().toPoint());
    if (const std::optional<int> pos = OwnPositionAt(E->position());
        pos && (*pos != hit.position() || TMemoDocumentLayout::IsTableRow(hit.block()))) {
        QTextCursor c = textCursor();
        c.setPosition(*pos);
        c.select(QTextCursor::WordUnderCursor);
        setTextCursor(c);
    }
}

void TAdvancedMemo::SelectLineOfTripleClick(int At, int ShownFrom) {
    // The editor selects the block under the pointer and the break behind it; of a block
    // that holds several lines that is the line and the separator behind it.
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    const QTextBlock block = document()->findBlock(c.selectionStart());
    if (!JoinedLinesOf(block)) return;
    const QString text = block.text();
    const int at = std::clamp(At - block.position(), 0, int(text.size()));
    const qsizetype start = LineStartIn(text, at);
    const qsizetype join = text.indexOf(QChar(kLineJoin), at);
    int end = block.position() + int(text.size());
    if (join >= 0) end = block.position() + int(join) + 1;
    else if (block.next().isValid()) end = block.next().position();
    c.setPosition(block.position() + int(start));
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
    verticalScrollBar()->setValue(ShownFrom);
    ensureCursorVisible();
}

void TAdvancedMemo::contextMenuEvent(QContextMenuEvent* E) {
    QMenu* menu = createStandardContextMenu(E->pos());
    // Route the menu's copy and cut through the hook as well.
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-copy") || name == QLatin1String("edit-cut")) {
            const bool isCut = name == QLatin1String("edit-cut");
            a->disconnect();
            connect(a, &QAction::triggered, this, [this, isCut] {
                if (isCut) SplitBeforeEdit();
                isCut ? CutToClipboard() : CopyToClipboard();
            });
        } else if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
            const bool isUndo = name == QLatin1String("edit-undo");
            a->disconnect();
            connect(a, &QAction::triggered, this, [this, isUndo] { isUndo ? Undo() : Redo(); });
        } else if (name == QLatin1String("edit-delete")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] {
                SplitBeforeEdit();
                textCursor().removeSelectedText();
            });
        }
    }
    menu->exec(E->globalPos());
    delete menu;
    MendJoins();
}
