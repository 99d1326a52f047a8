/*
 * Lays out and paints one line of text with a caption at the left, in the centre and at the right,
 * shortening the side captions when room is scarce. The layout is free functions that know widths
 * only through the Measure callback, so they need no widget. Each paint computes the line afresh
 * from the stored captions, the widget's width, font and direction, so a change of these needs
 * only a repaint, and a new font also a new height.
 */
#include "MultiLabel.h"

#include <QEvent>
#include <QPainter>
#include <vector>

#include "ZelBasic.h"

std::string MinimizeFileName(const std::string& Path, int Width, const TTextWidthFunc& Measure) {
    if (Measure(Path) <= Width) return Path;
    // Only "/" separates folders; "\" and ":" are characters of the names.
    auto isSep = [](char c) { return c == '/'; };
    // A leading "/" stays out of the parts, so it survives every shortening.
    const size_t start = !Path.empty() && isSep(Path[0]) ? 1 : 0;
    // The parts after the start, each with the separator that follows it.
    std::vector<std::pair<std::string, std::string>> parts;
    std::string part;
    for (size_t i = start; i < Path.size(); ++i) {
        if (isSep(Path[i])) {
            parts.push_back({part, std::string(1, Path[i])});
            part.clear();
        } else {
            part += Path[i];
        }
    }
    parts.push_back({part, ""});
    // Without a folder after the start there is nothing to drop, so the path comes back whole even
    // when too wide.
    if (parts.size() < 2) return Path;
    std::string shortest;
    // Each round drops one more leading folder: "/a/bb/c.txt" gives "/.../bb/c.txt", then
    // "/.../c.txt".
    for (size_t k = 1; k < parts.size(); ++k) {
        std::string s = Path.substr(0, start) + "..." + parts[k - 1].second;
        for (size_t j = k; j < parts.size(); ++j) s += parts[j].first + parts[j].second;
        if (Measure(s) <= Width) return s;
        shortest = s;
    }
    return shortest;
}

std::string ShortenCaption(const std::string& Text, const std::string& Other, TMultiLabelWordWrapType Type,
                           const std::string& Centre, int Width, const TTextWidthFunc& Measure) {
    // A blank centre leaves all but the other caption and a gap of 10: width 200 and other 60 give
    // 130. Otherwise the caption must end 10 before the centred text: with a centre of 40 that is
    // 100 - 20 - 10 = 70.
    const int w = TrimStr(Centre).empty() ? Width - Measure(Other) - 10 : Width / 2 - Measure(Centre) / 2 - 10;
    if (w <= 10) return "...";
    if (Type == mwtDotsRight) return Measure(Text) > w ? ShortenTextEnd(Text, w, Measure, "...") : Text;
    if (Type == mwtMinimizeFileName) {
        const std::string s = MinimizeFileName(Text, w, Measure);
        // Even the bare file name can be too wide, and is then cut in the middle.
        return Measure(s) > w ? ShortenTextMiddle(s, w, Measure, "...") : s;
    }
    return Text;
}

TMultiLabelLine LayMultiLabel(const std::string& Left, const std::string& Centre, const std::string& Right,
                              TMultiLabelWordWrapType WrapLeft, TMultiLabelWordWrapType WrapRight,
                              bool RightToLeft, int Width, const TTextWidthFunc& Measure) {
    TMultiLabelLine l;
    l.First = RightToLeft ? Right : Left;
    l.Second = RightToLeft ? Left : Right;
    l.Centre = Centre;
    TMultiLabelWordWrapType wrapFirst = RightToLeft ? WrapRight : WrapLeft;
    TMultiLabelWordWrapType wrapSecond = RightToLeft ? WrapLeft : WrapRight;
    // Hiding comes before any shortening, so the caption that stays is measured against the
    // emptied ones and gets their room.
    if (wrapFirst == mwtDotsRightAndHideOthers) {
        if (Measure(l.First) + 10 > Width - Measure(l.Second)) l.Second = l.Centre = "";
        wrapFirst = mwtDotsRight;
    }
    if (wrapSecond == mwtDotsRightAndHideOthers) {
        if (Measure(l.Second) + 10 > Width - Measure(l.First)) l.First = l.Centre = "";
        wrapSecond = mwtDotsRight;
    }
    auto shortens = [](TMultiLabelWordWrapType t) { return t == mwtDotsRight || t == mwtMinimizeFileName; };
    if (!l.First.empty() && shortens(wrapFirst))
        l.First = ShortenCaption(l.First, l.Second, wrapFirst, l.Centre, Width, Measure);
    if (!l.Second.empty()) {
        // The first caption may already be shortened here, so the second gets the room that freed.
        if (shortens(wrapSecond)) l.Second = ShortenCaption(l.Second, l.First, wrapSecond, l.Centre, Width, Measure);
        // Taken after shortening, so that the final text ends at the right edge.
        l.SecondX = Width - Measure(l.Second);
    }
    if (!l.Centre.empty()) l.CentreX = (Width - Measure(l.Centre)) / 2;
    return l;
}

TMultiLabel::TMultiLabel(QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // AutoSize: the height of a line
    resize(200, sizeHint().height());
}

QSize TMultiLabel::sizeHint() const {
    return QSize(0, TextHeightOf(font()));
}

TMultiLabelLine TMultiLabel::Line() const {
    return LayMultiLabel(FCaptionLeft, FCaptionCenter, FCaptionRight, FWrapLeft, FWrapRight,
                         layoutDirection() == Qt::RightToLeft, width(), TextWidthOf(fontMetrics()));
}

void TMultiLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const TMultiLabelLine l = Line();
    const int h = height();
    auto draw = [&](const std::string& text, int x) {
        // AlignAbsolute keeps Qt from mirroring the alignment in a right-to-left layout, where the
        // captions have already been swapped.
        if (!text.empty())
            p.drawText(QRect(x, 0, width() * 2, h), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(text));
    };
    draw(l.First, 0);
    draw(l.Second, l.SecondX);
    draw(l.Centre, l.CentreX);
}

void TMultiLabel::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::LayoutDirectionChange) update();
    if (E->type() == QEvent::FontChange) {
        updateGeometry();
        // The vertical policy is fixed, but without a parent layout nothing else would apply the
        // new height.
        resize(width(), sizeHint().height());
    }
}
