/*
 * Shortens and wraps UTF-8 texts to a pixel width and picks fonts by height or by installed name.
 * The fitting functions do their work against a width callback, so they run with any measure; the
 * QFontMetrics overloads only wrap the metrics with TextWidthOf and pass on. Shortening cuts at
 * the character starts found by CharStarts, so a multi-byte character is never split.
 */
#include "ZelTextFontFuncs.h"

#include <QFontDatabase>

#include "ZelBasic.h"

namespace {

// Byte offsets of the starts of the UTF-8 characters of Text; a byte that starts no
// valid sequence counts as a character of its own.
// Byte offsets of the starts of the UTF-8 characters of Text.
std::vector<size_t> CharStarts(const std::string& Text) {
    std::vector<size_t> starts;
    size_t len = 0;
    for (size_t i = 0; i < Text.size(); i += len) {
        starts.push_back(i);
        UTF8DecodeChar(Text, i, len);
        // A length of 0 would keep the loop on the same byte for ever.
        if (len == 0) len = 1;
    }
    return starts;
}

std::string TrimBlanks(const std::string& S) { return TrimStr(S); }

}  // namespace

TTextWidthFunc TextWidthOf(const QFontMetrics& Canvas) {
    // The returned function holds its own copy of the metrics, so it may outlive Canvas.
    QFontMetrics fm(Canvas);
    return [fm](const std::string& s) { return fm.horizontalAdvance(QString::fromUtf8(s.data(), int(s.size()))); };
}

// Drops characters from the end, one more per round, until the rest plus Suffix fits. For "abcdef"
// the first candidate is "abcde" plus Suffix. If nothing fits, the last candidate, one character
// plus Suffix, is returned although it is too wide.
std::string ShortenTextEnd(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                           const std::string& Suffix) {
    if (Canvas(Text) < MaxWidth) return Text;
    std::vector<size_t> starts = CharStarts(Text);
    size_t n = starts.size();
    if (n <= 1) return Text;
    std::string candidate;
    for (size_t k = n - 1; k >= 1; --k) {
        // Trimming keeps a blank from standing between the cut text and Suffix.
        candidate = TrimBlanks(Text.substr(0, starts[k])) + Suffix;
        if (Canvas(candidate) <= MaxWidth) break;
    }
    return candidate;
}

std::string ShortenTextEnd(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                           const std::string& Suffix) {
    return ShortenTextEnd(Text, MaxWidth, TextWidthOf(Canvas), Suffix);
}

// Keeps k characters at each end and puts MiddleText between them, with k shrinking until the
// result fits. With 10 characters k starts at 4, so the middle 2 go first; with 9 it starts at 3
// and drops 3. If even k = 1 is too wide, that result is returned.
std::string ShortenTextMiddle(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                              const std::string& MiddleText) {
    if (Canvas(Text) < MaxWidth) return Text;
    std::vector<size_t> starts = CharStarts(Text);
    size_t n = starts.size();
    // Below 4 characters n / 2 - 1 is 0 or wraps round as an unsigned number, so the loop would
    // have no valid start.
    if (n < 4) return Text;
    std::string candidate;
    for (size_t k = n / 2 - 1; k >= 1; --k) {
        std::string head = TrimBlanks(Text.substr(0, starts[k]));
        std::string tail = TrimBlanks(Text.substr(starts[n - k]));
        candidate = head + MiddleText + tail;
        if (Canvas(candidate) <= MaxWidth) break;
    }
    return candidate;
}

std::string ShortenTextMiddle(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                              const std::string& MiddleText) {
    return ShortenTextMiddle(Text, MaxWidth, TextWidthOf(Canvas), MiddleText);
}

// Greedy wrapping at single blanks: words join the line while it fits. If "a b" fits but "a b c"
// does not, the lines are "a b" and "c". Words are never split, so one wider than MaxWidth gets a
// line of its own that is too wide.
void WrapTextToWidth(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                     std::vector<std::string>& Lines) {
    Lines.clear();
    if (Text.empty()) return;
    std::string line;
    size_t pos = 0;
    while (true) {
        size_t sp = Text.find(' ', pos);
        std::string word = Text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        if (line.empty()) {
            // An empty line takes the word unmeasured. Blanks at the start of a line give empty
            // words and so vanish, and a text of blanks alone gives no lines.
            line = word;
        } else if (Canvas(line + " " + word) > MaxWidth) {
            Lines.push_back(line);
            line = word;
        } else {
            line += " ";
            line += word;
        }
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    // The last line is still pending when the loop ends.
    if (!line.empty()) Lines.push_back(line);
}

void WrapTextToWidth(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                     std::vector<std::string>& Lines) {
    WrapTextToWidth(Text, MaxWidth, TextWidthOf(Canvas), Lines);
}

int GetTextWidth(const QFont& Font, const std::string& Text) {
    return QFontMetrics(Font).horizontalAdvance(QString::fromUtf8(Text.data(), int(Text.size())));
}

int TextHeightOf(const QFont& Font) {
    // The canvas text height of "Wg" is the font's line height: ascent plus descent.
    return QFontMetrics(Font).height();
}

// Tries the point sizes upwards from 1 and returns the first whose line height reaches
// WantedHeight, so the text may be slightly higher than wanted. A height of 0 or less gives 1.
int GetFontSizeForHeight(const std::string& FontName, int WantedHeight) {
    QFont f(QString::fromStdString(FontName));
    for (int size = 1; size < MaxFontSizeForHeight; ++size) {
        f.setPointSize(size);
        if (TextHeightOf(f) >= WantedHeight) return size;
    }
    return MaxFontSizeForHeight;
}

const std::vector<std::string>& MonospaceFontCandidates() {
    static const std::vector<std::string> candidates = {
        "Consolas", "Lucida Console", "Courier New", "Menlo", "Andale Mono", "Courier 10 Pitch",
        "Courier 10 Pitch BT", "Courier 10 Pitch BT Roman", "Liberation Mono", "FreeMono", "Courier"};
    return candidates;
}

// The order of the candidates decides, not that of InstalledFonts, and names must match in case.
// DefaultName is returned unchecked when no candidate is installed.
std::string GetInstalledMonospaceFont(const std::string& DefaultName, const QStringList& InstalledFonts) {
    for (const std::string& c : MonospaceFontCandidates())
        if (InstalledFonts.contains(QString::fromStdString(c), Qt::CaseSensitive)) return c;
    return DefaultName;
}

std::string GetInstalledMonospaceFont(const std::string& DefaultName) {
    return GetInstalledMonospaceFont(DefaultName, QFontDatabase::families());
}
