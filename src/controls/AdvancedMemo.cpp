#include "AdvancedMemo.h"

#include "FileDrops.h"
#include "MemoDocumentLayout.h"
#include "PlatformMemory.h"
#include "SprResGlobal.h"
#include "SprResMemo.h"
#include "ZelBasic.h"
#include "ZelTextFiles_Utf8.h"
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
#include <QTextBlock>
#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The text document takes U+FDD0 and U+FDD1 for its own frame marks and turns them
// into paragraph breaks, so inside the document they stand for themselves as U+FDD2
// and U+FDD3 (noncharacters as well, which the document keeps and shows alike). The
// line separator U+2028 would break a line inside its block, which the memo does not
// count as a line, so a U+2028 of the text stands for itself as U+FDD4. Those three, and
// the escape U+FDEF itself, are written as U+FDEF followed by the character. Every text
// thus comes back from the document exactly as it went in.
constexpr char16_t kFrameStart = 0xFDD0, kFrameEnd = 0xFDD1;
constexpr char16_t kStandInStart = 0xFDD2, kStandInEnd = 0xFDD3, kStandInLineSep = 0xFDD4, kEscape = 0xFDEF;
constexpr char16_t kLineSeparator = 0x2028, kParagraph = 0x2029;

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
        hits = _mm_or_si128(hits, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(kLineSeparator))));
    }
    any = _mm_movemask_epi8(hits) != 0;
#endif
    for (; i < n; ++i) any |= IsMarkRange(p[i]) | (p[i] == kLineSeparator);
    return any;
}

QString ToDocument(const QString& S) {
    QString d;
    d.reserve(S.size() + 16);
    for (const QChar c : S) {
        switch (c.unicode()) {
            case kFrameStart: d += QChar(kStandInStart); break;
            case kFrameEnd: d += QChar(kStandInEnd); break;
            case kLineSeparator: d += QChar(kStandInLineSep); break;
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

// The text of document text D (a line separator the editor put in, which none of the memo's
// own ways does, as LF).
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
        else if (u == kStandInLineSep) s += QChar(kLineSeparator);
        else if (u == kLineSeparator) s += QLatin1Char('\n');
        else s += QChar(u);
    }
    return s;
}

// Number of characters of the text in the first Units UTF-16 units of the document
// text S: a surrogate pair is one character, and so is an escaped stand-in (the escape and
// the unit it escapes, read from the left as FromDocument reads them).
int CodePointsIn(const QString& S, int Units) {
    int n = 0;
    for (int i = 0; i < Units && i < S.size(); ++i) {
        if (S.at(i).isLowSurrogate() && i > 0 && S.at(i - 1).isHighSurrogate()) continue;
        if (S.at(i).unicode() == kEscape && i + 1 < S.size() && IsStandIn(S.at(i + 1).unicode()) && ++i >= Units)
            break;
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

// True when the position Pos of the document lies between an escape and the stand-in (or the
// escape) it escapes: the unit at Pos is one that an escape takes, and an odd run of escapes
// ends before it. The memo writes no escape alone, so a run of them pairs up from its first.
bool InsideEscape(const QTextDocument& Doc, int Pos) {
    if (Pos <= 0 || !IsStandIn(Doc.characterAt(Pos).unicode())) return false;
    int run = 0;
    while (Pos - run > 0 && Doc.characterAt(Pos - run - 1).unicode() == kEscape) ++run;
    return run % 2 == 1;
}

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
        // A run of units below U+0800 where neither loop finds eight of one kind (letters of two
        // bytes between blanks and digits of one): sixteen at most here, one at a time, before
        // the loops look again.
        for (const qsizetype run = std::min(End, i + 16); i < run && P[i] < 0x800; ++i) {
            const char16_t u = P[i];
            if (u < 0x80) {
                *o++ = char(u);
            } else {
                *o++ = char(0xC0 | (u >> 6));
                *o++ = char(0x80 | (u & 0x3F));
            }
        }
        if (i >= End) break;
        if (P[i] < 0x800) continue;
#endif
        const char16_t u = P[i++];
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u == kParagraph || u == kLineSeparator) {
            if (CrLf) *o++ = '\r';
            *o++ = '\n';
        } else if (IsMarkRange(u)) {
            char16_t c = u;
            if (u == kEscape && i < N && IsStandIn(P[i])) c = P[i++];
            else if (u == kStandInStart) c = kFrameStart;
            else if (u == kStandInEnd) c = kFrameEnd;
            else if (u == kStandInLineSep) c = kLineSeparator;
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

// Appends the document units P[0] to P[N - 1] (paragraphs separated by U+2029, frame marks
// by their stand-ins) to Out in UTF-8, each break as CR LF (LF alone without CrLf): written
// piece by piece to a small buffer that stays in the processor's cache and appended from
// there, so that the text's memory is written once, and never cleared first. Unless Last, a
// surrogate or an escape at the end that begins a pair with the unit that follows P[N - 1] is
// left for the next call. Returns the units taken.
template <class TText>
qsizetype AppendDocumentUnits(TText& Out, const char16_t* P, qsizetype N, bool CrLf, bool Last) {
    constexpr qsizetype kPiece = 16 * 1024;
    char piece[3 * kPiece + 8];
    // A pair that begins before the last unit is taken whole (PutDocumentUnits looks ahead).
    const qsizetype end = Last ? N : N - 1;
    qsizetype i = 0;
    while (i < end) {
        const char* e = PutDocumentUnits(P, i, std::min(end, i + kPiece), N, CrLf, piece);
        Out.append(piece, size_t(e - piece));
    }
    if (i < N && !QChar::isHighSurrogate(P[i]) && P[i] != kEscape) {
        const char* e = PutDocumentUnits(P, i, N, N, CrLf, piece);
        Out.append(piece, size_t(e - piece));
    }
    return i;
}

// True when the class library is the version the memo was built against: the memo then reads
// the document's own arrays (its text buffer and its maps of pieces of text and of blocks),
// which another version may lay out otherwise.
bool SameQtAsBuilt() {
    static const bool same = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
}

// The memo's text of the positions From to To (To not included) of the document Doc in
// UTF-8, each break as CR LF (LF alone without CrLf), in one pass over the document's own
// text buffer: its pieces (a line's text, a paragraph break, each where the buffer holds it)
// are copied in their order to a small buffer that stays in the processor's cache, and
// converted from there. No copy of the whole text in UTF-16 is made: the document's raw text
// would be a fresh one, whose every page is a fault of its own, and costs more than the walk
// and the conversion together. A library of another version than the one built against,
// whose document may be laid out differently, gives its raw text instead.
template <class TText>
TText DocumentToUtf8(const QTextDocument& Doc, int From, int To, bool CrLf) {
    constexpr qsizetype kUnits = 64 * 1024;
    TText out;
    if (To <= From) return out;
    if (!SameQtAsBuilt()) {
        const QString raw = Doc.toRawText();
        const char16_t* p = reinterpret_cast<const char16_t*>(raw.constData()) + From;
        const qsizetype n = std::max<qsizetype>(0, std::min<qsizetype>(raw.size() - From, To - From));
        ReserveForDocumentUnits(out, n, p, n);
        AppendDocumentUnits(out, p, n, CrLf, true);
        return out;
    }
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(&Doc);
    const QString buffer = d->buffer();
    const char16_t* text = reinterpret_cast<const char16_t*>(buffer.constData());
    std::vector<char16_t> units(kUnits);
    qsizetype fill = 0;
    bool reserved = false;
    auto convert = [&](bool Last) {
        // The size reckoned from the first units.
        if (!reserved) ReserveForDocumentUnits(out, To - From, units.data(), fill);
        reserved = true;
        const qsizetype taken = AppendDocumentUnits(out, units.data(), fill, CrLf, Last);
        // What is left (the first unit of a pair) goes ahead of the next units.
        std::copy(units.begin() + taken, units.begin() + fill, units.begin());
        fill -= taken;
    };
    auto it = d->find(From);
    for (int at = it.atEnd() ? To : it.position(); at < To && !it.atEnd(); ++it) {
        const QTextFragmentData* f = *it;
        const int size = int(f->size_array[0]);
        const int skip = std::max(0, From - at);
        const char16_t* src = text + f->stringPosition + skip;
        qsizetype take = std::min(at + size, To) - (at + skip);
        at += size;
        while (take > 0) {
            const qsizetype n = std::min(take, kUnits - fill);
            std::memcpy(units.data() + fill, src, size_t(n) * sizeof(char16_t));
            fill += n;
            src += n;
            take -= n;
            if (fill == kUnits) convert(false);
        }
    }
    convert(true);
    return out;
}

// Turns the line ends of the document text T (CR LF, LF or CR alone, U+2029) into the
// document's breaks (LF). Line ends only shrink, so T is written over in place behind the
// reading position.
void ToDocumentLines(QString& T) {
    char16_t* p = reinterpret_cast<char16_t*>(T.data());
    const qsizetype n = T.size();
    qsizetype r = 0, w = 0;
    while (r < n) {
#if defined(__SSE2__)
        // Eight units at a time that end no line (none of them up to CR, none U+2029).
        while (r + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r));
            const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16('\r')), _mm_setzero_si128());
            const __m128i para = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(kParagraph)));
            if (_mm_movemask_epi8(_mm_or_si128(low, para))) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + w), v);
            w += 8;
            r += 8;
        }
        if (r >= n) break;
#endif
        const char16_t u = p[r++];
        if (u == '\n' || u == '\r' || u == kParagraph) {
            if (u == '\r' && r < n && p[r] == '\n') ++r;
            p[w++] = '\n';
        } else {
            p[w++] = u;
        }
    }
    T.truncate(w);
}

// Puts the text T (UTF-8, any line ends) into the document at Cursor in one pass, as the string
// class reads it (a byte order mark at the start dropped, each byte of a sequence that is not
// well-formed a replacement character): a piece at a time, decoded, the characters the
// document would take for its own written as their stand-ins and every CR LF, LF, CR alone
// and U+2029 a break of the document. The document copies each piece to its own text, and no
// copy of the whole text in UTF-16 is made beside it. A piece ends behind a line end, or, in
// a line longer than a piece, where the string class reading the whole text begins a character
// (never inside a sequence or between CR and LF), so that each piece decodes as it would inside
// the whole text.
void InsertUtf8(const std::string& T, QTextCursor& Cursor) {
    constexpr size_t kPiece = 64 * 1024;
    const char* p = T.data();
    const size_t n = T.size();
    auto continues = [p](size_t At) { return (static_cast<unsigned char>(p[At]) & 0xC0) == 0x80; };
    for (size_t at = 0; at < n;) {
        size_t cut = std::min(n, at + kPiece);
        if (cut < n) {
            if (const void* lf = ::memrchr(p + at, '\n', cut - at)) {
                cut = size_t(static_cast<const char*>(lf) - p) + 1;
            } else if (continues(cut)) {
                // Any other byte begins a character, a replacement character where it begins no
                // sequence. A sequence is four bytes at most: a continuation byte with three more
                // before it is one a sequence left over, which becomes a replacement character of
                // its own; else the piece ends before the byte that begins its sequence.
                for (size_t back = 1; back <= 3; ++back) {
                    if (!continues(cut - back)) {
                        cut -= back;
                        break;
                    }
                }
            } else if (p[cut - 1] == '\r' && p[cut] == '\n') {
                ++cut;
            }
        }
        QString piece = QString::fromUtf8(p + at, qsizetype(cut - at));
        // Only the text's own start may be a byte order mark to drop.
        if (at > 0 && cut - at >= 3 && std::memcmp(p + at, "\xEF\xBB\xBF", 3) == 0) piece.prepend(QChar(0xFEFF));
        if (HasMarkRange(piece)) piece = ToDocument(piece);
        ToDocumentLines(piece);
        Cursor.insertText(piece);
        at = cut;
    }
}

// Reads a byte of each page of the two arrays of the document Doc that its text is handed out
// of: its text buffer and its map of pieces of text. Each array grows to the next power of two
// as a text goes in, and is moved to new pages whole as it grows. A system that maps a moved
// page anew only as it is first touched (a virtual machine whose hypervisor keeps page tables
// of its own does) takes some microseconds for each; done once the text is in, that is paid
// with the load instead of by the first count or copy of a long text, which would take several
// times as long as any later one.
void TouchHandOutArrays(const QTextDocument& Doc) {
    if (!SameQtAsBuilt()) return;
    constexpr size_t kPage = 4096;
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(&Doc);
    const QString buffer = d->buffer();
    const auto& pieces = d->fragmentMap();
    const std::pair<const void*, size_t> arrays[] = {
        {buffer.constData(), size_t(buffer.size()) * sizeof(QChar)},
        {pieces.fragment(1), size_t(std::max(0, pieces.numNodes())) * sizeof(QTextFragmentData)}};
    unsigned char seen = 0;
    for (const auto& [at, bytes] : arrays)
        for (size_t i = 0; i < bytes; i += kPage) seen |= static_cast<const volatile unsigned char*>(at)[i];
    (void)seen;
}

// What the memory a text takes in the document depends on: its bytes in UTF-8, its units in
// UTF-16 without its line ends, its lines (a block each) and how many of them are empty, and
// whether it is well-formed UTF-8 (each byte of a sequence that is not takes a replacement
// character, of three bytes in UTF-8). A line ends at LF, CR, CR LF or U+2029, as the document
// breaks lines. For a text that is not well-formed, Units counts each of its bytes.
struct TTextShape {
    int64_t Bytes = 0, Units = 0, Lines = 1, EmptyLines = 0;
    bool WellFormed = true;
};

TTextShape ShapeOf(const std::string& T) {
    TTextShape s;
    s.Bytes = int64_t(T.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(T.data());
    const size_t n = T.size();
    bool content = false;
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time of characters of one and two bytes that end no line (none of
        // them LF or CR), each lead byte of two followed by a continuation byte: a unit for
        // each character.
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i breaks =
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            // From E0 on (sequences of three and four bytes), and C0 and C1 (never well-formed).
            const __m128i wide = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(0xE0))), v);
            const __m128i c0c1 = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0)));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(breaks, wide), c0c1))) break;
            const unsigned trail = unsigned(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)))));
            const unsigned lead = unsigned(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0xC0)))));
            // A lead byte at the end waits for the next round.
            const unsigned whole = lead & 0x8000 ? 0x7FFF : 0xFFFF;
            if ((trail & whole) != ((lead << 1) & whole)) break;
            const int bytes = whole == 0xFFFF ? 16 : 15;
            s.Units += bytes - std::popcount(trail & whole);
            content = true;
            i += size_t(bytes);
        }
        if (i >= n) break;
#endif
        const unsigned char b = p[i];
        if (b == '\n' || b == '\r') {
            ++i;
            if (b == '\r' && i < n && p[i] == '\n') ++i;
            ++s.Lines;
            s.EmptyLines += !content;
            content = false;
            continue;
        }
        if (b < 0x80) {
            ++s.Units;
            ++i;
            content = true;
            continue;
        }
        const int len = zeltextfiles_utf8::WellFormedAt(p + i, n - i);
        if (len <= 0) {
            s.WellFormed = false;
            content = true;
            ++i;
            continue;
        }
        if (len == 3 && b == 0xE2 && p[i + 1] == 0x80 && p[i + 2] == 0xA9) {
            // U+2029, a paragraph separator: a line end.
            i += 3;
            ++s.Lines;
            s.EmptyLines += !content;
            content = false;
            continue;
        }
        s.Units += len == 4 ? 2 : 1;
        content = true;
        i += size_t(len);
    }
    s.EmptyLines += !content;
    if (!s.WellFormed) s.Units = s.Bytes;
    return s;
}

TTextShape ShapeOf(const QString& T) {
    TTextShape s;
    bool content = false;
    for (qsizetype i = 0, n = T.size(); i < n; ++i) {
        const char16_t u = T.at(i).unicode();
        if (u == '\n' || u == '\r' || u == kParagraph) {
            if (u == '\r' && i + 1 < n && T.at(i + 1) == QLatin1Char('\n')) ++i;
            ++s.Lines;
            s.EmptyLines += !content;
            content = false;
            s.Bytes += 1;
            continue;
        }
        // The length the text has in UTF-8: a surrogate pair is four bytes, two for each half.
        s.Bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
        ++s.Units;
        content = true;
    }
    s.EmptyLines += !content;
    return s;
}

// The smallest power of two above Bytes: the size an array of the document takes once it
// grew to hold Bytes.
inline int64_t GrownTo(int64_t Bytes) { return int64_t(std::bit_ceil(uint64_t(std::max<int64_t>(Bytes, 0)) + 1)); }

// True for a key that may change the text: one that types a character, or deletes or breaks
// a line (a paste and a cut are reckoned where they are made).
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
    doc->setDocumentLayout(new TMemoDocumentLayout(
        doc, [view = QPointer<QWidget>(viewport())] { return view ? qreal(view->width()) : 0.0; },
        [memo = QPointer<TAdvancedMemo>(this)] {
            if (!memo) return;
            QResizeEvent resized(memo->size(), QSize(-1, -1));
            memo->QPlainTextEdit::resizeEvent(&resized);
        }));
    setDocument(doc);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each change of the text gives it a new stamp, and what the document holds grows.
    connect(doc, &QTextDocument::contentsChange, this, [this](int, int, int Added) {
        FTextStamp = NextTextStamp();
        if (!FSettingText) TakeChange(Added);
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TAdvancedMemo::KeepCaretOutOfEscapes);
    connect(this, &QPlainTextEdit::selectionChanged, this, &TAdvancedMemo::KeepCaretOutOfEscapes);
}

int TAdvancedMemo::GetFirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

std::string TAdvancedMemo::Text() const {
    // The raw text, not the plain-text view of it, which turns no-break spaces into blanks
    // and drops U+FDD0 and U+FDD1. Only the separators of paragraphs become line breaks,
    // and the stand-ins the characters they stand for.
    const QTextDocument& doc = *document();
    return DocumentToUtf8<std::string>(doc, 0, doc.characterCount() - 1, true);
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

// The load of a document that holds a text of the shape S, set whole: every unit of its lines,
// and for each line the line end of the text it was given and the block's separator in its
// text buffer; a block for each line; two pieces of text for a line that holds characters
// (the characters and the separator), one for an empty one; no record for undo.
TAdvancedMemo::TDocumentLoad LoadOf(const TTextShape& S) {
    TAdvancedMemo::TDocumentLoad load;
    load.Units = S.Units + 2 * S.Lines;
    load.Blocks = S.Lines + 1;
    load.Pieces = 2 * S.Lines - S.EmptyLines + 1;
    return load;
}

// The records for undo of removing Lines lines: one for the text and one for the block
// separator of each.
int64_t RemovalRecords(int64_t Lines) { return 2 * Lines + 4; }

// The records for undo and for redo the document D keeps.
int64_t RecordsOf(const QTextDocument& D) {
    return D.availableUndoSteps() + (D.isRedoAvailable() ? D.availableRedoSteps() + 1 : 0);
}

// The pieces of text of the document D (each a stretch of a line's text or a paragraph break)
// that the positions From to To of Lines lines touch, each of which takes a record for undo
// as it is removed: counted where the library is the version built against, else reckoned as
// two a line (a line edited in several places holds more).
int64_t PiecesWithin(const QTextDocument& D, int From, int To, int64_t Lines) {
    if (!SameQtAsBuilt()) return 2 * Lines + 2;
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(&D);
    int64_t pieces = 0;
    auto it = d->find(From);
    for (int at = it.atEnd() ? To : it.position(); at < To && !it.atEnd(); ++it) {
        at += int((*it)->size_array[0]);
        ++pieces;
    }
    return pieces;
}

// Measured with Qt 6: the memory a text document takes, as four arrays that each grow to
// the next power of two of what they hold, so that a document set whole takes exactly their
// sizes: its text buffer (two bytes a unit, and what it was given stays there for undo also
// once removed), a record of 80 bytes for each block, one of 32 bytes for each piece of text,
// and one of 32 bytes for each step of undo.
int64_t ArraysBytes(const TAdvancedMemo::TDocumentLoad& L) {
    return GrownTo(2 * L.Units + 32) + GrownTo(80 * L.Blocks) + GrownTo(32 * L.Pieces) +
           (L.UndoRecords > 0 ? GrownTo(32 * L.UndoRecords) : 0);
}

// Measured with Qt 6 as the address space a shown wrapping memo takes at its peak beyond the
// text it is given, for texts of 4 to 100 MiB of short and long lines in Latin, Hebrew and
// Arabic letters, subtitles and word lists: taking a file's text, laying it out at other
// widths, selecting all of it and copying it, deleting it, undoing and doing that again,
// and counting it with the copy still on the clipboard. The document's arrays (ArraysBytes)
// with the records for undo of removing every line; the text handed out in UTF-8 twice (the
// copy on the clipboard or as the display's selection, and the counter's), each taken out of
// the document a piece at a time, with what the counter builds of it; and room for the
// allocator and the rest of the program. Only the lines shown have a layout. The text goes in
// a piece at a time. In a text that is not well-formed UTF-8 each byte may become a
// replacement character, of three bytes in UTF-8.
int64_t MemoryNeededFor(const TTextShape& S) {
    constexpr int64_t kReserve = int64_t(24) << 20;
    TAdvancedMemo::TDocumentLoad load = LoadOf(S);
    load.UndoRecords = RemovalRecords(S.Lines);
    const int64_t copies = (S.WellFormed ? S.Bytes : 3 * S.Bytes) * 34 / 10;
    return ArraysBytes(load) + copies + kReserve;
}

// Measured with Qt 6 as the address space a shown result table takes (a memo in the table
// layout that does not wrap) from taking the text through laying out the rows shown at its
// start and at its end, for tables of a few kilobytes to 40 MB of rows of Latin, Cyrillic and
// Arabic words, of the counter's words of many languages, and of rows of both kinds in turn:
// the document's arrays (ArraysBytes) and a little room. Handing the table out again (copied
// as text) takes its room then, as a command that may find too little and say so; the
// counter saves the table without it.
int64_t TableMemoryNeeded(const TTextShape& S) {
    constexpr int64_t kReserve = int64_t(2) << 20;
    return ArraysBytes(LoadOf(S)) + kReserve;
}

// The memory a text of the shape S pasted, dropped or typed in through an input method takes
// on its way in beyond the document's own growth (TAdvancedMemo::GrowthOf): the editor makes
// a document of its own of the text first and copies it over piece by piece, with a record for
// undo of each piece and block, while the text is held in UTF-16 by the source and by the memo.
int64_t BroughtMemoryNeeded(const TTextShape& S) {
    constexpr int64_t kReserve = int64_t(8) << 20;
    TAdvancedMemo::TDocumentLoad records;
    records.Units = records.Blocks = records.Pieces = 0;
    records.UndoRecords = RemovalRecords(S.Lines);
    return 2 * ArraysBytes(LoadOf(S)) + ArraysBytes(records) + 4 * S.Units + kReserve;
}

// Edits smaller than this are made without a look at the memory that is free: the room every
// estimate keeps for the rest of the program holds them.
constexpr int64_t kSmallEdit = int64_t(1) << 20;

}  // namespace

int64_t TAdvancedMemo::MemoryNeeded(const std::string& AText, bool ATableLayout) {
    const TTextShape shape = ShapeOf(AText);
    return ATableLayout ? TableMemoryNeeded(shape) : MemoryNeededFor(shape);
}

int64_t TAdvancedMemo::MemoryNeeded(const QString& AText) { return BroughtMemoryNeeded(ShapeOf(AText)) + ArraysBytes(LoadOf(ShapeOf(AText))); }

bool TAdvancedMemo::TextFitsInMemory(const std::string& AText) { return MemoryNeeded(AText) <= AvailableMemoryBytes(); }

bool TAdvancedMemo::SetText(const std::string& AText) {
    const TTextShape shape = ShapeOf(AText);
    if (!Admits(TableLayout() ? TableMemoryNeeded(shape) : MemoryNeededFor(shape), false)) return false;
    {
        TFlagScope setting(FSettingText);
        // Emptied as the editor sets a text (no undo, the caret at the start), then filled a
        // piece at a time without a record for undo: line ends become paragraph breaks of the
        // document, whichever convention the text uses.
        QPlainTextEdit::setPlainText(QString());
        QTextDocument* doc = document();
        {
            TUndoOff undoOff(doc);
            QTextCursor c(doc);
            c.beginEditBlock();
            InsertUtf8(AText, c);
            c.endEditBlock();
        }
        TouchHandOutArrays(*doc);
        doc->setModified(false);
        setTextCursor(QTextCursor(doc));
    }
    TookText(LoadOf(shape));
    return true;
}

void TAdvancedMemo::setPlainText(const QString& AText) {
    if (!Admits(MemoryNeeded(AText), false)) return;
    {
        TFlagScope setting(FSettingText);
        QPlainTextEdit::setPlainText(AText);
    }
    TookText(LoadOf(ShapeOf(AText)));
}

void TAdvancedMemo::Clear() {
    {
        TFlagScope setting(FSettingText);
        clear();
    }
    TookText(LoadOf(TTextShape()));
}

void TAdvancedMemo::TookText(const TDocumentLoad& Load) {
    // What a text set whole leaves in the arrays, read from the document; under another version
    // of the library its units and pieces as Load reckons them from the text.
    FLoad = Load;
    FLoad = Holds();
    FLoad.UndoRecords = 0;
    FLastBlockCount = document()->blockCount();
    FLastRecords = RecordsOf(*document());
    FLastUndoSteps = document()->availableUndoSteps();
}

void TAdvancedMemo::TakeChange(int Added) {
    const QTextDocument& doc = *document();
    const int blocks = doc.blockCount();
    const int64_t records = RecordsOf(doc), undoSteps = doc.availableUndoSteps();
    if (!SameQtAsBuilt()) {
        // Reckoned for an edit, not for an undo or a redo, which moves over the records without
        // adding to them: the text buffer keeps what comes (a block separator with the line end
        // it came as), and each new block takes two pieces of text.
        if (records != FLastRecords || undoSteps == FLastUndoSteps) {
            FLoad.Units += 2 * int64_t(Added) + 2;
            FLoad.Pieces += 2 + 2 * std::max(0, blocks - FLastBlockCount);
        }
    }
    const TDocumentLoad now = Holds();
    FLoad.Units = std::max(FLoad.Units, now.Units);
    FLoad.Blocks = std::max(FLoad.Blocks, now.Blocks);
    FLoad.Pieces = std::max(FLoad.Pieces, now.Pieces);
    FLoad.UndoRecords = std::max(FLoad.UndoRecords, records);
    FLastBlockCount = blocks;
    FLastRecords = records;
    FLastUndoSteps = undoSteps;
}

TAdvancedMemo::TDocumentLoad TAdvancedMemo::Holds() const {
    const QTextDocument& doc = *document();
    TDocumentLoad held = FLoad;
    held.Blocks = doc.blockCount() + 1;
    held.UndoRecords = doc.availableUndoSteps();
    if (SameQtAsBuilt()) {
        const QTextDocumentPrivate* d = QTextDocumentPrivate::get(&doc);
        held.Units = d->buffer().size();
        held.Pieces = d->fragmentMap().numNodes() + 1;
    }
    return held;
}

int64_t TAdvancedMemo::GrowthOf(const TDocumentLoad& Added) const {
    // An array grows when what it holds and what the edit adds no longer fit into its room: to
    // the next power of two, beside the room it leaves (a small one is copied over, a large one
    // moved). The text buffer's room is read from the document where the library is the
    // version built against.
    const TDocumentLoad held = Holds();
    int64_t bufferRoom = GrownTo(2 * FLoad.Units + 32) - 32;
    if (SameQtAsBuilt()) bufferRoom = 2 * int64_t(QTextDocumentPrivate::get(document())->buffer().capacity());
    int64_t growth = 0;
    auto grow = [&](int64_t Held, int64_t More, int64_t Room, int64_t Size) {
        if (More > 0 && Size * (Held + More) >= Room) growth += GrownTo(Size * (Held + More)) + Room;
    };
    grow(held.Units, Added.Units, bufferRoom, 2);
    grow(held.Blocks, Added.Blocks, GrownTo(80 * FLoad.Blocks), 80);
    grow(held.Pieces, Added.Pieces, GrownTo(32 * FLoad.Pieces), 32);
    grow(held.UndoRecords, Added.UndoRecords, FLoad.UndoRecords > 0 ? GrownTo(32 * FLoad.UndoRecords) : 0, 32);
    return growth;
}

bool TAdvancedMemo::AdmitsEdit(const TDocumentLoad& Added, int64_t Transient) {
    const int64_t needed = GrowthOf(Added) + Transient;
    return needed <= kSmallEdit || Admits(needed, true);
}

TAdvancedMemo::TDocumentLoad TAdvancedMemo::EditLoad(int64_t Units, int64_t Blocks, bool LineBreakKey) const {
    // The selection the edit replaces is removed first, with a record for undo of each piece
    // of text in it. Return or Enter over a selection may record the format of each such piece
    // and of each line there besides (the editor does where the selection ends at the start of
    // a line, as Select All of a text that ends with a line break does): reckoned for any.
    const QTextCursor c = textCursor();
    TDocumentLoad load;
    load.Units = 2 * Units + 2;
    load.Blocks = Blocks;
    load.Pieces = 4 + 2 * Blocks;
    load.UndoRecords = 4 + 2 * Blocks;
    if (c.hasSelection()) {
        const QTextDocument& doc = *document();
        const int64_t lines =
            doc.findBlock(c.selectionEnd()).blockNumber() - doc.findBlock(c.selectionStart()).blockNumber() + 1;
        const int64_t pieces = PiecesWithin(doc, c.selectionStart(), c.selectionEnd(), lines);
        load.UndoRecords += pieces + 4 + (LineBreakKey ? pieces + lines : 0);
    }
    return load;
}

int64_t TAdvancedMemo::SelectionCopyBytes() const {
    // Three bytes of UTF-8 for each unit at most.
    const QTextCursor c = textCursor();
    return 3 * int64_t(c.selectionEnd() - c.selectionStart()) + 64;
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

bool TAdvancedMemo::AdmitsBrought(const QString& AText) {
    // What the text takes on its way in, and what it makes the document's arrays grow to;
    // at least what it needs in an empty memo.
    const TTextShape shape = ShapeOf(AText);
    const int64_t growth = GrowthOf(EditLoad(shape.Units + 2 * shape.Lines, shape.Lines - 1));
    return Admits(std::max(MemoryNeeded(AText), BroughtMemoryNeeded(shape) + growth), true);
}

bool TAdvancedMemo::TakesBrought(const QString& AText, bool Dropped) {
    if (!AText.isEmpty()) return AdmitsBrought(AText);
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
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        lines.push_back(FromDocumentIfNeeded(b.text()).toStdString());
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

int TAdvancedMemo::LineCount() const { return document()->blockCount(); }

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
    // Paragraph breaks stand for CR LF, LF or CR alike, so the block number is the line.
    OnCaretChange(this, c.blockNumber(), CodePointsIn(c.block().text(), c.positionInBlock()));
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
        // the font both are measured anew, as after a change of the memo's width. The
        // memo's own layout lays its blocks out anew as it shows them (and measures the
        // widest line anew with the font).
        if (LayOutAnewOnDemand(size())) return;
        QResizeEvent resized(size(), QSize(-1, -1));
        QPlainTextEdit::resizeEvent(&resized);
    }
}

bool TAdvancedMemo::LayOutAnewOnDemand(const QSize& Size) {
    auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout());
    if (!layout || !layout->LaysOutBlocks()) return false;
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
    if (!RunCopyHook()) return;
    if (textCursor().hasSelection() && !AdmitsEdit(TDocumentLoad{0, 0, 0, 0}, SelectionCopyBytes())) return;
    copy();
}

void TAdvancedMemo::CutToClipboard() {
    if (!RunCopyHook()) return;
    if (!isReadOnly() && textCursor().hasSelection() && !AdmitsEdit(EditLoad(0, 0), SelectionCopyBytes())) return;
    cut();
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
    // turn no-break spaces into blanks), each line break as LF, in UTF-8 in one pass, a
    // stretch at a time as Text is taken: the clipboard hands it to other programs as it is,
    // and the memo takes it back as the string class reads it. Copying the selection that
    // Select All made the display's selection takes its text from there.
    const QTextCursor c = textCursor();
    auto* data = new TMemoSelectionData(FTextStamp, c.selectionStart(), c.selectionEnd());
    const auto* held =
        dynamic_cast<const TMemoSelectionData*>(QGuiApplication::clipboard()->mimeData(QClipboard::Selection));
    if (held && held->SameAs(*data)) {
        data->setData(QStringLiteral("text/plain"), held->data(QStringLiteral("text/plain")));
        return data;
    }
    // The editor makes each selection the display's selection; a copy that the memory cannot
    // hold is not offered there (a copy to the clipboard looks first).
    try {
        data->setData(QStringLiteral("text/plain"), DocumentToUtf8<QByteArray>(*document(), data->From, data->To, false));
    } catch (const std::bad_alloc&) {
    }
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
    own.setText(ToDocumentIfNeeded(t));
    // The editor puts a drop where the pointer is, which may be inside an escape.
    KeepCaretOutOfEscapes();
    QPlainTextEdit::insertFromMimeData(&own);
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
        // The same drop with the text taken once.
        QMimeData own;
        own.setText(t);
        QDropEvent drop(E->position(), E->possibleActions(), &own, E->buttons(), E->modifiers(), E->type());
        drop.setDropAction(E->dropAction());
        QPlainTextEdit::dropEvent(&drop);
        E->setDropAction(drop.dropAction());
        E->setAccepted(drop.isAccepted());
        return;
    }
    QPlainTextEdit::dropEvent(E);
}

void TAdvancedMemo::inputMethodEvent(QInputMethodEvent* E) {
    if (!E->commitString().isEmpty() && !AdmitsBrought(E->commitString())) {
        E->accept();
        return;
    }
    if (HasMarkRange(E->commitString())) {
        QInputMethodEvent mapped(ToDocumentIfNeeded(E->preeditString()), E->attributes());
        mapped.setCommitString(ToDocument(E->commitString()), E->replacementStart(), E->replacementLength());
        QPlainTextEdit::inputMethodEvent(&mapped);
        E->setAccepted(mapped.isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(E);
}

void TAdvancedMemo::keyPressEvent(QKeyEvent* E) {
    if (E == QKeySequence::Copy) {
        CopyToClipboard();
        E->accept();
        return;
    }
    if (E == QKeySequence::Cut) {
        CutToClipboard();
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
    // An edit the memory cannot hold is refused before the document takes it.
    if (!isReadOnly() && MayEdit(E)) {
        const bool lineBreak = E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter;
        if (!AdmitsEdit(EditLoad(E->text().size(), lineBreak ? 1 : 0, lineBreak))) {
            E->accept();
            return;
        }
    }
    if (DeleteEscapedCharacter(E)) return;
    if (MoveOverTableRows(E)) return;
    QPlainTextEdit::keyPressEvent(E);
}

void TAdvancedMemo::KeepCaretOutOfEscapes() {
    const QTextDocument& doc = *document();
    QTextCursor c = textCursor();
    const int pos = c.position(), anchor = c.anchor();
    const bool caretInside = InsideEscape(doc, pos), anchorInside = anchor != pos && InsideEscape(doc, anchor);
    if (!caretInside && !anchorInside) {
        FLastCaret = pos;
        return;
    }
    // The place before or after the whole character (a mark that follows the stand-in belongs to
    // it, as to any character).
    auto beside = [&](int Pos, bool Before) {
        QTextCursor t(document());
        t.setPosition(Pos);
        t.movePosition(Before ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
        return t.position();
    };
    const int to = caretInside ? beside(pos, pos < FLastCaret) : pos;
    const int from = !anchorInside ? (anchor == pos ? to : anchor) : beside(anchor, anchor < to);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool TAdvancedMemo::DeleteEscapedCharacter(QKeyEvent* E) {
    // As the editor tells the keys apart: Backspace deletes the character before the caret,
    // Delete the one after it.
    const bool back = E->key() == Qt::Key_Backspace && !(E->modifiers() & ~Qt::ShiftModifier);
    if (isReadOnly() || textCursor().hasSelection() || (!back && !E->matches(QKeySequence::Delete))) return false;
    const QTextDocument& doc = *document();
    QTextCursor c = textCursor();
    const int pos = c.position();
    int from = pos, to = pos;
    if (back) {
        if (!InsideEscape(doc, pos - 1)) return false;
        from = pos - 2;
    } else {
        c.movePosition(QTextCursor::NextCharacter);
        if (!InsideEscape(doc, c.position())) return false;
        c.movePosition(QTextCursor::NextCharacter);
        to = c.position();
    }
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    ensureCursorVisible();
    E->accept();
    return true;
}

void TAdvancedMemo::keyReleaseEvent(QKeyEvent* E) {
    NotifyCaretChange();
    if (DoFirstVisibleLineChangeNotificationOnKeyUp) CheckFirstVisibleLineChange();
    QPlainTextEdit::keyReleaseEvent(E);
    if (OnKeyUp) OnKeyUp(this, E->key(), E->modifiers());
}

void TAdvancedMemo::mousePressEvent(QMouseEvent* E) {
    if (DoFirstVisibleLineChangeNotificationOnMouseDown) CheckFirstVisibleLineChange();
    // The caret moves with the press itself, so report after the editor placed it.
    // A press inside the selection may start dragging it; the editor keeps the caret then.
    FMayDragSelection = false;
    if (E->button() == Qt::LeftButton && textCursor().hasSelection()) {
        const std::optional<int> pos = TableRowPositionAt(E->position());
        FMayDragSelection = pos && *pos >= textCursor().selectionStart() && *pos <= textCursor().selectionEnd();
    }
    QPlainTextEdit::mousePressEvent(E);
    if (E->button() == Qt::LeftButton && !FMayDragSelection)
        PlaceCaretOnTableRow(E->position(), E->modifiers() & Qt::ShiftModifier);
    NotifyCaretChange();
    if (OnMouseDown) OnMouseDown(this, E->button(), int(E->position().x()), int(E->position().y()));
}

void TAdvancedMemo::SetTableLayout(bool Value) {
    if (auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout())) layout->SetTableRows(Value);
}

bool TAdvancedMemo::TableLayout() const {
    auto* layout = qobject_cast<TMemoDocumentLayout*>(document()->documentLayout());
    return layout && layout->TableRows();
}

std::optional<int> TAdvancedMemo::TableRowPositionAt(const QPointF& Pos) const {
    if (!TableLayout()) return std::nullopt;
    const QTextBlock block = cursorForPosition(Pos.toPoint()).block();
    if (!TMemoDocumentLayout::IsTableRow(block)) return std::nullopt;
    return TableRowPosition(block, Pos.x() - contentOffset().x() - blockBoundingGeometry(block).left());
}

void TAdvancedMemo::PlaceCaretOnTableRow(const QPointF& Pos, bool Extend) {
    const std::optional<int> pos = TableRowPositionAt(Pos);
    if (!pos || *pos == textCursor().position()) return;
    QTextCursor c = textCursor();
    c.setPosition(*pos, Extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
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

void TAdvancedMemo::mouseMoveEvent(QMouseEvent* E) {
    QPlainTextEdit::mouseMoveEvent(E);
    if ((E->buttons() & Qt::LeftButton) && !FMayDragSelection) PlaceCaretOnTableRow(E->position(), true);
}

void TAdvancedMemo::mouseDoubleClickEvent(QMouseEvent* E) {
    QPlainTextEdit::mouseDoubleClickEvent(E);
    if (E->button() != Qt::LeftButton) return;
    if (const std::optional<int> pos = TableRowPositionAt(E->position())) {
        QTextCursor c = textCursor();
        c.setPosition(*pos);
        c.select(QTextCursor::WordUnderCursor);
        setTextCursor(c);
    }
}

void TAdvancedMemo::contextMenuEvent(QContextMenuEvent* E) {
    QMenu* menu = createStandardContextMenu(E->pos());
    // Route the menu's copy and cut through the hook as well.
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-copy") || name == QLatin1String("edit-cut")) {
            const bool isCut = name == QLatin1String("edit-cut");
            a->disconnect();
            connect(a, &QAction::triggered, this, [this, isCut] { isCut ? CutToClipboard() : CopyToClipboard(); });
        } else if (name == QLatin1String("edit-delete")) {
            // Deleting the selection, once the memory for its records of undo is there.
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] {
                if (AdmitsEdit(EditLoad(0, 0))) textCursor().removeSelectedText();
            });
        }
    }
    menu->exec(E->globalPos());
    delete menu;
}
