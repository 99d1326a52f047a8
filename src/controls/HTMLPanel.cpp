/*
 * Lays out and paints text with a small set of HTML-like tags, including links and hints. TLayout
 * walks the text once, breaks it into lines and writes positioned items plus link and hint
 * rectangles into a THTMLLayoutState; it measures through THTMLMeasurer and paints nothing itself.
 * THTMLPanel runs this layout to find its height and again for each paint, keeping the rectangles
 * between paints for the mouse handlers. In right-to-left mode the pieces of each line are
 * reordered before the layout and all positions mirrored after it.
 */
#include "HTMLPanel.h"

#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "ZelBasic.h"
#include "ZelRegex.h"
#include "ZelWebAddress.h"

namespace {

// Limits coordinates so that long texts or huge numbers in tags cannot overflow. Even the sum of
// two such values, 2,000,000,000, still fits into 32 bits.
constexpr int64_t cCoordLimit = 1000000000;

int32_t Clamp(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, -cCoordLimit, cCoordLimit)); }

// Counts control characters such as tabs and line ends as blanks. The cast keeps UTF-8 bytes from
// 128 up from turning negative and passing as blanks.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= 32; }

std::string_view StripLeadingBlanks(std::string_view S) {
    size_t i = 0;
    while (i < S.size() && IsBlank(S[i])) ++i;
    return S.substr(i);
}

bool AllBlank(std::string_view S) {
    for (char c : S)
        if (!IsBlank(c)) return false;
    return true;
}

// Decodes the code point at S[I]; N gets its length in bytes (invalid bytes count as one).
uint32_t DecodeAt(std::string_view S, size_t I, size_t& N) {
    const auto b0 = static_cast<unsigned char>(S[I]);
    // Gives the six payload bits of a following byte, or -1 if the text ends there or the byte is
    // no continuation byte. The bytes E2 82 AC thus combine to 0x2000 + 0x80 + 0x2C = 0x20AC.
    auto cont = [&](size_t k) -> int {
        if (I + k >= S.size()) return -1;
        const auto b = static_cast<unsigned char>(S[I + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        N = 1;
        return b0;
    }
    if (b0 >= 0xC2 && b0 < 0xE0) {
        const int c1 = cont(1);
        if (c1 >= 0) {
            N = 2;
            return ((b0 & 0x1Fu) << 6) | uint32_t(c1);
        }
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        const int c1 = cont(1), c2 = cont(2);
        if (c1 >= 0 && c2 >= 0) {
            N = 3;
            return ((b0 & 0x0Fu) << 12) | (uint32_t(c1) << 6) | uint32_t(c2);
        }
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
        const int c1 = cont(1), c2 = cont(2), c3 = cont(3);
        if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
            N = 4;
            return ((b0 & 0x07u) << 18) | (uint32_t(c1) << 12) | (uint32_t(c2) << 6) | uint32_t(c3);
        }
    }
    // A length of 1 even for an invalid byte guarantees that loops stepping by N move on.
    N = 1;
    return 0xFFFD;
}

// A whole decimal number, possibly negative, within 32 bits.
bool ParseNumber(std::string_view S, int32_t& N) {
    if (S.empty()) return false;
    bool neg = false;
    size_t i = 0;
    if (S[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i >= S.size()) return false;
    int64_t v = 0;
    for (; i < S.size(); ++i) {
        if (S[i] < '0' || S[i] > '9') return false;
        v = v * 10 + (S[i] - '0');
        // Stops before the 64-bit value can overflow. One more than INT32_MAX is let through
        // because -2147483648 needs it; without the minus sign the check after the loop refuses
        // it. N stays unchanged on failure.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    N = static_cast<int32_t>(v);
    return true;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

bool StartsWith(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

// One pass over a text. x and y are the place for the next piece, L is where lines start, R the
// edge that text must stay short of, and R0 that edge before EndX or a tag moves it. It holds
// references to its arguments, so it must not outlive the call that made it.
class TLayout {
public:
    TLayout(const THTMLLayoutParams& P, THTMLMeasurer& M, bool Collect, THTMLLayoutState& S)
        : P(P), M(M), Collect(Collect), S(S) {}

    void Run(std::string_view Text) {
        // The remembered x and y are not reset here, so they carry over from an earlier run with
        // the same state.
        S.LinkAreas.clear();
        S.HintAreas.clear();
        S.Items.clear();
        S.HintClosed = false;
        M.SetStyle(Style);
        // Taken once in the plain style, so all lines of a run have the same height, bold text or
        // not.
        LH = Clamp(int64_t(M.TextHeight("Wg")) + P.LineHeight);
        L = Clamp(int64_t(P.Padding) + P.PaddingLeft + P.StartX);
        x = L;
        y = Clamp(int64_t(P.Padding) + P.PaddingTop + P.StartY);
        LargestY = y;
        // With width 250, Padding 5 and PaddingRight 3 this gives 242; an EndX of 10 then puts R
        // at 232.
        R0 = Clamp(int64_t(P.Width) - P.Padding - P.PaddingRight);
        R = Clamp(int64_t(R0) - P.EndX);

        size_t pos = 0;
        while (true) {
            const size_t lt = Text.find('<', pos);
            if (lt == std::string_view::npos) {
                LayoutRun(Text.substr(pos));
                break;
            }
            const size_t gt = Text.find('>', lt + 1);
            // The text before a tag is laid out first, in the style and colour that held until
            // then.
            LayoutRun(Text.substr(pos, lt - pos));
            if (gt == std::string_view::npos) {
                // A "<" that nothing closes: the rest is shown as plain text, and the layout ends.
                LayoutRun(Text.substr(lt));
                break;
            }
            ApplyTag(Text.substr(lt, gt - lt + 1));
            pos = gt + 1;
            // Tags can move y up again, so the lowest line reached is tracked separately;
            // otherwise the content height could come out too small.
            LargestY = std::max(LargestY, y);
        }
        y = std::max(y, LargestY);
        S.LargestY = LargestY;
        // y is the top of the last line, hence the added line height: 48 with a line height of 16,
        // Padding 5 and no bottom padding gives 69.
        S.ContentHeight = Clamp(int64_t(y) + LH + P.Padding + P.PaddingBottom);
    }

private:
    const THTMLLayoutParams& P;
    THTMLMeasurer& M;
    bool Collect;
    THTMLLayoutState& S;

    int32_t LH = 0, L = 0, R = 0, R0 = 0, x = 0, y = 0, LargestY = 0;
    THTMLFontStyle Style;
    TGraphicsColor Color = clDefault, ColorBeforeLink = clDefault;
    bool LinkOpen = false, HintOpen = false;
    std::string LinkTarget, HintText;
    int32_t LinkX = 0, LinkY = 0, HintX = 0, HintY = 0;

    void NewLine() {
        x = L;
        y = Clamp(int64_t(y) + LH);
    }

    // Records a piece for later painting. When the caller just wants sizes and areas, nothing is
    // stored.
    void DrawText(std::string_view T) {
        if (Collect) S.Items.push_back({false, x, y, std::string(T), Style, Color});
    }

    void SetStyle(bool THTMLFontStyle::*Field, bool On) {
        Style.*Field = On;
        // The measurer has to follow each change, since the widths asked for next depend on the
        // style.
        M.SetStyle(Style);
    }

    // The width of T when x + width < R, else -1. Long texts are first checked by their
    // summed character advances, so that a run many lines long costs no more than a line.
    int32_t WidthIfFits(std::string_view T) {
        const int64_t avail = int64_t(R) - x;
        if (avail <= 0) return -1;
        // Kerning can make a text narrower than the sum of its characters, so the early exit
        // leaves a margin. With 200 pixels available it gives up above 464, and below that the
        // real text width decides.
        const int64_t bound = avail * 2 + 64;
        int64_t sum = 0;
        for (size_t i = 0, n = 0; i < T.size(); i += n) {
            sum += M.CharWidth(DecodeAt(T, i, n));
            if (sum > bound) return -1;
        }
        const int32_t w = M.TextWidth(T);
        return w < avail ? w : -1;
    }

    // Ends the open link or hint area at a line break and starts the next one at the beginning of
    // the following line. It reads x and y of the current line, so it must run before NewLine.
    void AddPieceArea(bool Open, const std::string& Text, int32_t& SX, int32_t& SY, int32_t PieceWidth,
                      std::vector<THTMLPanelArea>& Areas) {
        if (!Open) return;
        THTMLPanelArea a{Text, SX, SY, Clamp(int64_t(x) + PieceWidth), Clamp(int64_t(y) + LH)};
        // The area was opened near the end of a line, but its first word moved to the next. Opened
        // at x = 200 with a 40 pixel piece now starting at 5, the right edge is 45, so the left
        // edge moves to 5 and the top down one line.
        if (a.Left > a.Right) {
            a.Left = L;
            a.Top = Clamp(int64_t(a.Top) + LH);
        }
        Areas.push_back(std::move(a));
        SX = L;
        SY = Clamp(int64_t(y) + LH);
    }

    void CloseArea(const std::string& Text, int32_t SX, int32_t SY, std::vector<THTMLPanelArea>& Areas) {
        // A start to the right of the end means that the text went on to a new line, so the area
        // begins at the line start.
        if (SX > x) SX = L;
        Areas.push_back({Text, SX, SY, x, Clamp(int64_t(y) + LH)});
    }

    // Places a text without tags, starting at x. If it fits, it stays on the line and x moves on;
    // otherwise it is cut into lines. In both cases x and y end up where the next run continues.
    void LayoutRun(std::string_view Run) {
        if (Run.empty()) return;
        // In the middle of a line, a first word that would reach R moves to a new line as a whole
        // and loses its leading blanks. At the start of a line this would gain no room, so it is
        // skipped there.
        if (x > L) {
            const std::string_view stripped = StripLeadingBlanks(Run);
            const size_t sp = stripped.find(' ');
            const std::string_view word = sp == std::string_view::npos ? stripped : stripped.substr(0, sp + 1);
            if (!word.empty() && int64_t(x) + M.TextWidth(word) >= R) {
                NewLine();
                Run = stripped;
            }
        }
        // A run of blanks alone, such as line ends between two tags, draws nothing and leaves x
        // where it is.
        if (AllBlank(Run)) return;
        int32_t w = WidthIfFits(Run);
        if (w >= 0) {
            DrawText(Run);
            x = Clamp(int64_t(x) + w);
            return;
        }
        std::string_view rest = Run;
        while (!rest.empty()) {
            int64_t acc = 0;
            size_t lastBreak = 0, fitEnd = 0;
            bool reachedEnd = true;
            for (size_t i = 0, n = 0; i < rest.size(); i += n) {
                const uint32_t cp = DecodeAt(rest, i, n);
                const int cw = M.CharWidth(cp);
                if (int64_t(x) + acc + cw >= R) {
                    reachedEnd = false;
                    break;
                }
                // A line may break before a blank or before a character above 10000, which covers
                // Chinese and Japanese writing, where words are not parted by blanks. Position 0
                // is left out because it would give an empty piece.
                if (i > 0 && (cp == ' ' || cp > 10000)) lastBreak = i;
                acc += cw;
                fitEnd = i + n;
            }
            // If "one two th" of "one two three" fits, the last break is at 7, so "one two" is
            // placed and "three" remains. A word too long for a line is cut after its last fitting
            // character. If not even one character fits, the whole rest is placed past the edge,
            // so that the loop ends.
            size_t pieceEnd;
            if (reachedEnd) pieceEnd = rest.size();
            else if (lastBreak > 0) pieceEnd = lastBreak;
            else if (fitEnd > 0) pieceEnd = fitEnd;
            else pieceEnd = rest.size();
            const std::string_view piece = rest.substr(0, pieceEnd);
            const int32_t pw = M.TextWidth(piece);
            AddPieceArea(LinkOpen, LinkTarget, LinkX, LinkY, pw, S.LinkAreas);
            AddPieceArea(HintOpen, HintText, HintX, HintY, pw, S.HintAreas);
            DrawText(piece);
            NewLine();
            rest = StripLeadingBlanks(rest.substr(pieceEnd));
            if (rest.empty()) return;
            // The last part leaves its line open for the next run, and an open link goes on until
            // its closing tag.
            w = WidthIfFits(rest);
            if (w >= 0) {
                DrawText(rest);
                x = Clamp(int64_t(x) + w);
                return;
            }
        }
    }

    // Unknown tags appear as typed and are not wrapped. Tags are compared case-sensitively, so
    // "<B>" ends up here, and so does a "</a>" without an open link.
    void DrawUnrecognised(std::string_view Tag) {
        DrawText(Tag);
        x = Clamp(int64_t(x) + M.TextWidth(Tag));
    }

    // Runs F with the number of a tag "<prefix N>" when the tag is longer than MinLen + 0;
    // returns false when the tag does not have that form.
    template <class F>
    bool NumberTag(std::string_view Tag, std::string_view Prefix, size_t LongerThan, F Apply) {
        // The tag counts as handled even if the number is bad: "<setx=abc>" vanishes without
        // effect, while "<setx=>", 7 characters long and so not above the limit of 7, is shown as
        // text.
        if (!StartsWith(Tag, Prefix) || Tag.size() <= LongerThan) return false;
        int32_t n = 0;
        const bool ok = ParseNumber(Tag.substr(Prefix.size(), Tag.size() - Prefix.size() - 1), n);
        Apply(ok, n);
        return true;
    }

    void ApplyTag(std::string_view Tag) {
        if (Tag == "<b>") return SetStyle(&THTMLFontStyle::Bold, true);
        if (Tag == "</b>") return SetStyle(&THTMLFontStyle::Bold, false);
        if (Tag == "<i>") return SetStyle(&THTMLFontStyle::Italic, true);
        if (Tag == "</i>") return SetStyle(&THTMLFontStyle::Italic, false);
        if (Tag == "<u>") return SetStyle(&THTMLFontStyle::Underline, true);
        if (Tag == "</u>") return SetStyle(&THTMLFontStyle::Underline, false);
        if (Tag == "<s>") return SetStyle(&THTMLFontStyle::StrikeOut, true);
        if (Tag == "</s>") return SetStyle(&THTMLFontStyle::StrikeOut, false);
        if (Tag == "<p>" || Tag == "<p2>" || Tag == "<br>") {
            const int32_t extra = Tag == "<p>" ? P.ParagraphHeight : Tag == "<p2>" ? P.ParagraphHeight2 : 0;
            x = L;
            y = Clamp(int64_t(y) + LH + extra);
            return;
        }
        // Goes back to the default colour, not to the one before; colour tags do not nest.
        if (Tag == "</col>") {
            Color = clDefault;
            return;
        }
        // Takes six digits or three, the latter doubled: in "<col=F80>" the index i / 2 reads F,
        // F, 8, 8, 0, 0, the same as FF8800.
        if (StartsWith(Tag, "<col=") && (Tag.size() == 12 || Tag.size() == 9)) {
            const std::string_view hex = Tag.substr(5, Tag.size() - 6);
            int d[6];
            for (size_t i = 0; i < 6; ++i) {
                d[i] = HexDigit(hex.size() == 6 ? hex[i] : hex[i / 2]);
                if (d[i] < 0) return;  // not a colour: ignored
            }
            const uint32_t r = uint32_t(d[0] * 16 + d[1]), g = uint32_t(d[2] * 16 + d[3]),
                           b = uint32_t(d[4] * 16 + d[5]);
            // Red goes into the lowest byte, so FF8000 becomes 0x0080FF.
            Color = r | (g << 8) | (b << 16);
            return;
        }
        if (StartsWith(Tag, "<a=") && Tag.size() > 5) {
            // Saved for the closing tag, which also undoes a colour change made inside the link.
            ColorBeforeLink = Color;
            Color = P.LinkColor;
            LinkTarget = std::string(Tag.substr(3, Tag.size() - 4));
            LinkX = x;
            LinkY = y;
            LinkOpen = true;
            return;
        }
        if (Tag == "</a>" && LinkOpen) {
            Color = ColorBeforeLink;
            CloseArea(LinkTarget, LinkX, LinkY, S.LinkAreas);
            LinkOpen = false;
            return;
        }
        if (StartsWith(Tag, "<hint=") && Tag.size() > 7) {
            HintText = std::string(Tag.substr(6, Tag.size() - 7));
            HintX = x;
            HintY = y;
            HintOpen = true;
            return;
        }
        if (Tag == "</hint>" && HintOpen) {
            CloseArea(HintText, HintX, HintY, S.HintAreas);
            HintOpen = false;
            // Tells the panel that the text contains a complete hint, upon which it turns its
            // tooltips on.
            S.HintClosed = true;
            return;
        }
        if (NumberTag(Tag, "<setx=", 7, [&](bool ok, int32_t n) { if (ok) x = Clamp(n); })) return;
        if (NumberTag(Tag, "<sety=", 7, [&](bool ok, int32_t n) { if (ok) y = Clamp(n); })) return;
        if (NumberTag(Tag, "<movex=", 8, [&](bool ok, int32_t n) { if (ok) x = Clamp(int64_t(x) + n); })) return;
        if (NumberTag(Tag, "<movey=", 8, [&](bool ok, int32_t n) { if (ok) y = Clamp(int64_t(y) + n); })) return;
        // Sets the right edge N pixels from the line start without moving x; it holds until
        // "</column>" or another tag sets the edge.
        if (NumberTag(Tag, "<column=", 9, [&](bool ok, int32_t n) { if (ok) R = Clamp(int64_t(L) + n); })) return;
        if (Tag == "</column>") {
            R = R0;
            return;
        }
        if (Tag == "<remx>") {
            S.RememberedX = x;
            return;
        }
        if (Tag == "<remy>") {
            S.RememberedY = y;
            return;
        }
        if (Tag == "<setremx>") {
            x = S.RememberedX;
            return;
        }
        if (Tag == "<setremy>") {
            y = S.RememberedY;
            return;
        }
        // Counts from the padding and replaces StartX. The position returns to the line start even
        // if the number is bad.
        if (NumberTag(Tag, "<setstartx=", 12, [&](bool ok, int32_t n) {
                if (ok) L = Clamp(int64_t(P.Padding) + P.PaddingLeft + n);
                x = L;
            }))
            return;
        if (NumberTag(Tag, "<setendx=", 10, [&](bool ok, int32_t n) { if (ok) R = Clamp(int64_t(R0) - n); })) return;
        if (StartsWith(Tag, "<img=") && Tag.size() > 6) {
            const std::string name(Tag.substr(5, Tag.size() - 6));
            int w = 0, h = 0;
            if (M.PictureSize(name, w, h)) {
                if (Collect) S.Items.push_back({true, x, y, name, Style, Color});
                x = Clamp(int64_t(x) + w);
                // Lowers y so that the following text lines up with the bottom of the picture:
                // with a height of 48 and a line height of 16, y moves down by 32.
                y = Clamp(int64_t(y) + h - LH);
            }
            return;
        }
        DrawUnrecognised(Tag);
    }
};

// ------------------------------------------------------------------ Qt side

QString DisplayString(std::string_view T) {
    // Measuring and painting both go through this conversion, so the widths match what is drawn.
    // Control characters become blanks one for one.
    QString s = QString::fromUtf8(T.data(), qsizetype(T.size()));
    for (QChar& c : s)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    return s;
}

// A value with anything in the top byte is not a plain colour and gives the default too.
QColor ToQColor(TGraphicsColor C, const QColor& Default) {
    if (C == clDefault || C == clNone || (C & 0xFF000000u) != 0) return Default;
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

// Pictures come from the program's resources: ":/<name>" with or without a picture
// extension, the name also tried in lower case.
QImage LoadPanelPicture(const std::string& AName, TGraphicsColor ATransparent) {
    const QString name = QString::fromStdString(AName);
    for (const QString& n : {name, name.toLower()}) {
        for (const char* ext : {"", ".png", ".bmp", ".jpg", ".ico"}) {
            const QString path = QStringLiteral(":/") + n + QLatin1String(ext);
            if (!QFile::exists(path)) continue;
            QImage img(path);
            if (img.isNull()) continue;
            const bool bitmap = path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
            // Bitmaps alone get a transparent colour; the other formats keep the transparency they
            // bring along. Alpha is set to full on both sides of the comparison, so that colour
            // alone decides.
            if (bitmap && ATransparent != clNone) {
                img = img.convertToFormat(QImage::Format_ARGB32);
                const QRgb key = ToQColor(ATransparent, Qt::black).rgb() | 0xFF000000u;
                for (int yy = 0; yy < img.height(); ++yy) {
                    auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
                    for (int xx = 0; xx < img.width(); ++xx)
                        if ((line[xx] | 0xFF000000u) == key) line[xx] = 0;
                }
            }
            return img;
        }
    }
    return {};
}

// Measures with Qt fonts and keeps what it has measured. Each of the 16 style combinations has its
// own font metrics and character widths, made when first needed.
class TQtMeasurer : public THTMLMeasurer {
public:
    TQtMeasurer(const QFont& Base, TGraphicsColor Transparent) : FBase(Base), FTransparent(Transparent) {}

    void SetStyle(const THTMLFontStyle& AStyle) override {
        // One bit per style forms the index into both caches, so bold plus underline is 1 + 4 = 5.
        FCur = (AStyle.Bold ? 1 : 0) | (AStyle.Italic ? 2 : 0) | (AStyle.Underline ? 4 : 0) | (AStyle.StrikeOut ? 8 : 0);
    }
    int TextWidth(std::string_view AText) override { return Metrics().horizontalAdvance(DisplayString(AText)); }
    int CharWidth(uint32_t ACodePoint) override {
        // The layout asks for widths character by character, and most texts repeat few characters,
        // so looking them up saves many font calls.
        auto& cache = FCharWidths[size_t(FCur)];
        const auto it = cache.find(ACodePoint);
        if (it != cache.end()) return it->second;
        const char32_t cp = ACodePoint < 32 ? U' ' : char32_t(ACodePoint);
        const int w = Metrics().horizontalAdvance(QString::fromUcs4(&cp, 1));
        cache.emplace(ACodePoint, w);
        return w;
    }
    int TextHeight(std::string_view) override { return Metrics().height(); }
    bool PictureSize(const std::string& AName, int& AWidth, int& AHeight) override {
        const QImage img = LoadPanelPicture(AName, FTransparent);
        if (img.isNull()) return false;
        AWidth = img.width();
        AHeight = img.height();
        return true;
    }

    static QFont StyledFont(const QFont& Base, const THTMLFontStyle& S) {
        QFont f = Base;
        f.setBold(S.Bold);
        f.setItalic(S.Italic);
        f.setUnderline(S.Underline);
        f.setStrikeOut(S.StrikeOut);
        return f;
    }

private:
    QFont FBase;
    TGraphicsColor FTransparent;
    int FCur = 0;
    std::array<std::unique_ptr<QFontMetrics>, 16> FMetrics;
    std::array<std::unordered_map<uint32_t, int>, 16> FCharWidths;

    QFontMetrics& Metrics() {
        auto& m = FMetrics[size_t(FCur)];
        if (!m) {
            THTMLFontStyle s{(FCur & 1) != 0, (FCur & 2) != 0, (FCur & 4) != 0, (FCur & 8) != 0};
            m = std::make_unique<QFontMetrics>(StyledFont(FBase, s));
        }
        return *m;
    }
};

} // namespace

void LayoutHTML(std::string_view AHTML, const THTMLLayoutParams& AParams, THTMLMeasurer& AMeasurer,
                bool ACollectItems, THTMLLayoutState& AState) {
    TLayout(AParams, AMeasurer, ACollectItems, AState).Run(AHTML);
}

namespace {

bool IsRightToLeftChar(uint32_t C) {
    // The Unicode blocks from Hebrew to the extended Arabic letters, followed by the Hebrew and
    // Arabic presentation forms.
    return (C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
}

// Blanks and ASCII punctuation: what stands before the pieces of a line.
bool IsNeutralByte(char C) {
    const auto B = static_cast<unsigned char>(C);
    return B < 0x80 && !std::isalnum(B);
}

// Turns round the order of texts and links in one line, leaving each piece itself unchanged. With
// right-to-left words A, B and C, "A <a=t>B</a> C" becomes "C <a=t>B</a> A". A line without
// right-to-left characters is returned as it is.
std::string ReversedPieces(std::string_view Line) {
    bool rtl = false;
    for (size_t i = 0; i < Line.size();) {
        size_t n;
        if (IsRightToLeftChar(DecodeAt(Line, i, n))) rtl = true;
        i += n;
    }
    if (!rtl) return std::string(Line);
    std::vector<std::string_view> pieces;
    // Splits off leading punctuation and trailing blanks as pieces of their own, so that the gaps
    // between words and links survive the turn.
    auto addText = [&](std::string_view T) {
        size_t a = 0, b = T.size();
        while (a < b && IsNeutralByte(T[a])) ++a;
        while (b > a && IsBlank(T[b - 1])) --b;  // a closing full stop belongs to its sentence
        for (std::string_view p : {T.substr(0, a), T.substr(a, b - a), T.substr(b)})
            if (!p.empty()) pieces.push_back(p);
    };
    size_t textStart = 0, i = 0;
    while (i < Line.size()) {
        if (Line[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = Line.substr(i);
        const char* close = rest.rfind("<a=", 0) == 0 ? "</a>" : rest.rfind("<hint=", 0) == 0 ? "</hint>" : nullptr;
        const size_t end = close ? Line.find(close, i) : std::string_view::npos;
        // Reversing pieces around a tag such as "<b>" would separate it from its closing tag.
        if (!close || end == std::string_view::npos) return std::string(Line);  // other markup: left alone
        addText(Line.substr(textStart, i - textStart));
        const size_t unitEnd = end + std::char_traits<char>::length(close);
        pieces.push_back(Line.substr(i, unitEnd - i));
        i = textStart = unitEnd;
    }
    addText(Line.substr(textStart));
    std::string out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out.append(*it);
    return out;
}

}  // namespace

std::string RightToLeftPieceOrder(std::string_view AHTML) {
    std::string out;
    size_t lineStart = 0;
    // Runs one step past the end, so that the last line, which no break tag closes, is handled
    // too. The break tags stay where they are.
    for (size_t i = 0; i <= AHTML.size();) {
        size_t breakLen = 0;
        if (i < AHTML.size())
            for (std::string_view b : {"<br>", "<p>", "<p2>"})
                if (AHTML.substr(i, b.size()) == b) breakLen = b.size();
        if (i < AHTML.size() && breakLen == 0) {
            ++i;
            continue;
        }
        out += ReversedPieces(AHTML.substr(lineStart, i - lineStart));
        out.append(AHTML.substr(i, breakLen));
        i += breakLen ? breakLen : 1;
        lineStart = i;
    }
    return out;
}

void MirrorHTMLLayout(THTMLLayoutState& AState, int32_t AWidth, THTMLMeasurer& AMeasurer) {
    auto clampX = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, -1000000000, 1000000000)); };
    for (THTMLDrawItem& it : AState.Items) {
        int w = 0, h = 0;
        if (it.IsPicture) {
            if (!AMeasurer.PictureSize(it.Text, w, h)) w = 0;
        } else {
            // The width depends on the style the item was laid out with, so the measurer has to be
            // set to it first.
            AMeasurer.SetStyle(it.Style);
            w = AMeasurer.TextWidth(it.Text);
        }
        // In a width of 250, an item at 10 that is 40 wide moves to 200, as far from the right
        // edge as it was from the left.
        it.X = clampX(int64_t(AWidth) - it.X - w);
    }
    for (auto* areas : {&AState.LinkAreas, &AState.HintAreas})
        for (THTMLPanelArea& a : *areas) {
            // Saved because the next line overwrites the left edge, which the new right edge still
            // needs.
            const int32_t left = a.Left;
            a.Left = clampX(int64_t(AWidth) - a.Right);
            a.Right = clampX(int64_t(AWidth) - left);
        }
}

std::string CompleteLinkTarget(const std::string& ATarget) {
    auto starts = [&](const char* p) { return ATarget.rfind(p, 0) == 0; };
    if (starts("link:")) return ATarget;
    // An address that already names its scheme keeps it.
    size_t i = 0;
    while (i < ATarget.size() && (std::isalnum(static_cast<unsigned char>(ATarget[i])) || ATarget[i] == '+' ||
                                  ATarget[i] == '-' || ATarget[i] == '.'))
        ++i;
    if (i > 0 && std::isalpha(static_cast<unsigned char>(ATarget[0])) && i < ATarget.size() && ATarget[i] == ':') {
        const std::string scheme = UTF8LowerCase(ATarget.substr(0, i));
        // A colon alone does not make a scheme: in "host:8080" no "://" follows, so the target
        // still gets a prefix below. "mailto" and "file" are accepted without the slashes.
        if (ATarget.compare(i, 3, "://") == 0 || scheme == "mailto" || scheme == "file") return ATarget;
    }
    if (starts("es.") || starts("fr.") || starts("www.")) return "http://" + ATarget;
    return "http://www." + ATarget;
}

// ------------------------------------------------------------------ THTMLPanel

THTMLPanel::THTMLPanel(QWidget* Parent) : QWidget(Parent) {
    resize(250, 50);
    // Without tracking, Qt sends move events just while a button is held, and hovering would show
    // no hint or hand cursor.
    setMouseTracking(true);
}

THTMLPanel::~THTMLPanel() {
    FState.LinkAreas.clear();
    FState.HintAreas.clear();
}

THTMLLayoutParams THTMLPanel::Params(int AWidth) const {
    THTMLLayoutParams p;
    p.Width = AWidth;
    p.LineHeight = LineHeight;
    p.ParagraphHeight = ParagraphHeight;
    p.ParagraphHeight2 = ParagraphHeight2;
    p.LinkColor = LinkColor;
    p.Padding = Padding;
    p.PaddingTop = PaddingTop;
    p.PaddingRight = PaddingRight;
    p.PaddingBottom = PaddingBottom;
    p.PaddingLeft = PaddingLeft;
    p.StartX = StartX;
    p.StartY = StartY;
    p.EndX = EndX;
    return p;
}

// Shared by measuring and painting, so both break lines in the same way. ADraw decides whether
// drawable items are collected; link and hint areas are produced either way.
void THTMLPanel::RunLayout(int AWidth, bool ADraw, THTMLLayoutState& AState) const {
    TQtMeasurer m(font(), TransparentColorBitmapRes);
    if (layoutDirection() != Qt::RightToLeft) {
        LayoutHTML(FHTML, Params(AWidth), m, ADraw, AState);
        return;
    }
    LayoutHTML(RightToLeftPieceOrder(FHTML), Params(AWidth), m, ADraw, AState);
    MirrorHTMLLayout(AState, AWidth, m);
}

void THTMLPanel::Measure() {
    RunLayout(width(), false, FState);
    // Turned on when a hint is found, but not turned off again when a later text has none.
    if (FState.HintClosed) ShowHint = true;
}

std::string THTMLPanel::PrepareHTML(const std::string& AText) const {
    std::string s = AText;
    if (AutoCreateLineBreaks) s = ReplaceAll(s, "\r\n", "<p>");
    if (AutoCreateLinks) {
        // The order matters: the first two rules keep a closing full stop outside the link, which
        // the later ones would take in. A converted address no longer follows a blank, so later
        // rules pass over it. An address needs a blank before it and a "/" inside.
        static const char* const rules[4][2] = {
            {" ([a-z0-9.-]+\\.[a-z]{2,4}/[a-z0-9.-]+)\\. ", " <a=$1>$1</a>\\. "},
            {" ([a-z0-9.-]+\\.[a-z]{2,4}/[a-z0-9.-]+)\\.$", " <a=$1>$1</a>\\."},
            {" ([a-z0-9.-]+\\.[a-z]{2,4}/[a-z0-9.-]+) ", " <a=$1>$1</a> "},
            {" ([a-z0-9.-]+\\.[a-z]{2,4}/[a-z0-9.-]+)$", " <a=$1>$1</a>"},
        };
        for (const auto& r : rules) s = RegexReplace(s, r[0], r[1]);
    }
    return s;
}

void THTMLPanel::SetHTML(const std::string& AHTML) {
    FHTML = (AutoCreateLinks || AutoCreateLineBreaks) ? PrepareHTML(AHTML) : AHTML;
    Measure();
    ApplyAutoSize();
    updateGeometry();
    update();
}

void THTMLPanel::SetAutoSize(bool AValue) {
    if (FAutoSize == AValue) return;
    FAutoSize = AValue;
    if (!FAutoSize) {
        // Lifts the fixed height that ApplyAutoSize had set, so that layouts can resize the panel
        // again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    ApplyAutoSize();
    updateGeometry();
}

void THTMLPanel::ApplyAutoSize() {
    if (!FAutoSize) return;
    Measure();
    // Setting the height triggers resizeEvent, which calls this method again. The comparison ends
    // that circle once the height fits.
    if (FState.ContentHeight > 0 && (height() != FState.ContentHeight || minimumHeight() != FState.ContentHeight))
        setFixedHeight(FState.ContentHeight);
}

QSize THTMLPanel::sizeHint() const {
    const int h = FState.ContentHeight > 0 ? FState.ContentHeight : height();
    return QSize(width(), FAutoSize ? h : height());
}

int THTMLPanel::heightForWidth(int AWidth) const {
    // Works on a copy, so that trying another width does not disturb the areas the mouse handlers
    // use, while remembered positions still start out the same.
    THTMLLayoutState s = FState;
    RunLayout(AWidth, false, s);
    return s.ContentHeight;
}

void THTMLPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor fg = palette().color(QPalette::WindowText);
    const QColor bg = ToQColor(Color, QColor());
    // Without a plain background colour nothing is filled, and whatever lies behind the panel
    // shows through.
    if (bg.isValid()) p.fillRect(rect(), bg);
    // The items are dropped after each paint, so they have to be laid out anew here; this also
    // refreshes the link and hint areas.
    RunLayout(width(), true, FState);
    if (FState.HintClosed) ShowHint = true;
    for (const THTMLDrawItem& it : FState.Items) {
        if (it.IsPicture) {
            const QImage img = LoadPanelPicture(it.Text, TransparentColorBitmapRes);
            if (!img.isNull()) p.drawImage(QPoint(it.X, it.Y), img);
            continue;
        }
        const QFont f = TQtMeasurer::StyledFont(font(), it.Style);
        p.setFont(f);
        p.setPen(ToQColor(it.Color, fg));
        // Items store the top of the line, but Qt draws text from the baseline, hence the added
        // ascent.
        p.drawText(QPointF(it.X, it.Y + QFontMetrics(f).ascent()), DisplayString(it.Text));
    }
    FState.Items.clear();
    FState.Items.shrink_to_fit();
}

void THTMLPanel::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    Measure();
    ApplyAutoSize();
    updateGeometry();
}

void THTMLPanel::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::FontChange || E->type() == QEvent::LayoutDirectionChange) {
        Measure();
        ApplyAutoSize();
        updateGeometry();
    }
}

void THTMLPanel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    FPressed = E->button() == Qt::LeftButton;
}

void THTMLPanel::mouseReleaseEvent(QMouseEvent* E) {
    QWidget::mouseReleaseEvent(E);
    // A click needs press and release of the left button, with the release still inside the panel.
    const bool click = FPressed && E->button() == Qt::LeftButton && rect().contains(E->position().toPoint());
    FPressed = false;
    if (click) OpenLinkAt(E->position().toPoint().x(), E->position().toPoint().y());
}

void THTMLPanel::mouseMoveEvent(QMouseEvent* E) {
    QWidget::mouseMoveEvent(E);
    UpdateHoverState(E->modifiers(), E->position().toPoint().x(), E->position().toPoint().y());
}

void THTMLPanel::wheelEvent(QWheelEvent* E) {
    // Without a handler the event is passed on, so that a surrounding scroll area can use it.
    if (!OnMouseWheel) {
        E->ignore();
        return;
    }
    bool handled = false;
    OnMouseWheel(this, E->angleDelta().y(), handled);
    E->accept();
}

std::string THTMLPanel::LinkAddress(const std::string& ATarget) const {
    std::string url = CompleteLinkTarget(ATarget);
    // The appendix is added when the address contains the given part, regardless of case; an empty
    // part turns this off.
    if (!URLAppendixForURLPart.empty() &&
        UTF8LowerCase(url).find(UTF8LowerCase(URLAppendixForURLPart)) != std::string::npos)
        url += URLAppendix;
    return url;
}

void THTMLPanel::OpenLinkAt(int X, int Y) {
    // Raised for each click, whether on a link or not, and before the areas are searched.
    if (OnClick) OnClick(this);
    const THTMLPanelArea* hit = nullptr;
    for (const THTMLPanelArea& a : FState.LinkAreas)
        if (a.Contains(X, Y)) {
            hit = &a;
            break;
        }
    if (!hit) return;
    const std::string target = CompleteLinkTarget(hit->Text);
    // A target such as "link:12" calls OnLinkClick with 12 instead of opening an address. If the
    // rest is not a whole number, nothing happens.
    if (target.rfind("link:", 0) == 0) {
        const std::string rest = TrimCharSet(target.substr(target.find(':') + 1), TByteSet::Range(0, 32));
        int32_t id = 0;
        if (ParseNumber(rest, id) && OnLinkClick) OnLinkClick(this, id);
        return;
    }
    OpenWebAddress(LinkAddress(hit->Text));
}

void THTMLPanel::UpdateHoverState(Qt::KeyboardModifiers, int X, int Y) {
    // If hint areas overlap, the last one wins, whereas a click takes the first matching link.
    // Hint is filled even while tooltips are off.
    Hint.clear();
    for (const THTMLPanelArea& a : FState.HintAreas)
        if (a.Contains(X, Y)) Hint = a.Text;
    const QString tip = ShowHint ? QString::fromStdString(Hint) : QString();
    if (toolTip() != tip) setToolTip(tip);
    for (const THTMLPanelArea& a : FState.LinkAreas)
        if (a.Contains(X, Y)) {
            setCursor(Qt::PointingHandCursor);
            return;
        }
    if (cursor().shape() != Qt::ArrowCursor) unsetCursor();
}
