/*
 * Lays out, paints and hit-tests a strip of text tabs. LayTabbedLabel is a pure calculation that
 * turns settings and text widths into positions and lines. The widget recomputes it from its
 * current size and font for each paint and each mouse query, so what is drawn and what is clicked
 * agree without cached state. A press finds its tab by x, calls OnTabClick and then stores the
 * selection.
 */
#include "TabbedLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ZelControlHelpers.h"

TTabbedLabelLayout LayTabbedLabel(const TTabbedLabelSettings& S, int Width, int Height, int TextHeight,
                                  const TTextWidthFunc& Plain, const TTextWidthFunc& Bold) {
    TTabbedLabelLayout l;
    const int sp = S.TabSpacing, f = S.FixedTabWidth;
    int x = S.TabStartPosition;
    l.TextY = (Height - TextHeight) / 2;
    l.TabsStartX = x;
    if (!S.Caption.empty()) {
        l.CaptionX = x;
        x += Bold(S.Caption) + sp;
        // The tab area starts where the caption text ends, while x is one spacing further: a
        // caption 60 wide with spacing 15 gives TabsStartX 60 and x 75.
        l.TabsStartX = x - sp;
    }
    if (S.DrawTabRects && x > 0) l.Lines.push_back({0, Height - 1, x, Height - 1});
    const int n = static_cast<int>(S.Tabs.size());
    for (int i = 0; i < n; ++i) {
        const int w = Plain(S.Tabs[i]);
        const int tabStart = x;
        // In fixed mode tab i fills the cell from i * f to (i + 1) * f with its text centred: f
        // 100, i 1 and w 40 put the text at 130 and the end at 200. Otherwise spacing goes on both
        // sides of a text, except before the first: widths 40 and 30 with spacing 15 from 0 give
        // texts at 0 and 70, ends at 55 and 115.
        if (f > 0) x = i * f + (f - w) / 2;
        else if (i > 0 || S.TabSpacingSidewards) x += sp;
        // Bold text is wider, so it moves left by half the difference to stay centred on its plain
        // position, but not below 0. The tab keeps its plain width, so selecting it does not shift
        // its neighbours.
        if (i == S.TabIndex && S.TabSelectedBold) l.TextX.push_back(std::max(0, x - (Bold(S.Tabs[i]) - w) / 2));
        else l.TextX.push_back(x);
        x = f > 0 ? (i + 1) * f : x + w + sp;
        if (S.DrawTabBorders) {
            if (S.DrawTabRects || i != n - 1) l.Lines.push_back({x, 0, x, Height});
            if (S.DrawTabRects && i == 0) l.Lines.push_back({tabStart, 0, tabStart, Height});
        }
        if (S.DrawTabRects) {
            l.Lines.push_back({tabStart, 0, x, 0});
            // The selected tab gets no bottom line, which leaves its frame open downwards.
            if (i != S.TabIndex) l.Lines.push_back({tabStart, Height - 1, x, Height - 1});
        }
        l.TabEnds.push_back(x);
        l.TabsEndX = x;
    }
    if (S.DrawTabRects) l.Lines.push_back({x, Height - 1, Width, Height - 1});
    if (n == 0) l.TabsEndX = 250;  // nothing placed yet: the strip's initial end
    return l;
}

int32_t TabAtX(const TTabbedLabelLayout& Layout, int X) {
    if (X < Layout.TabsStartX) return -1;
    // An end belongs to the next tab: with ends 55 and 115, x 54 is tab 0, x 55 is tab 1 and x 115
    // is none.
    for (size_t i = 0; i < Layout.TabEnds.size(); ++i)
        if (Layout.TabEnds[i] > X) return static_cast<int32_t>(i);
    return -1;
}

int TabbedLabelPreferredWidth(const TTabbedLabelSettings& S, const TTextWidthFunc& Plain) {
    const int n = static_cast<int>(S.Tabs.size());
    if (S.FixedTabWidth > 0) return n * S.FixedTabWidth + S.TabStartPosition;
    if (n == 0) return S.TabStartPosition;
    // Each of the n tabs has a spacing after it and all but the first one before it, hence 2n - 1.
    // Widths 40 and 30 with spacing 15 give 45 + 70 = 115, the end LayTabbedLabel reaches.
    int w = S.TabStartPosition + (2 * n - 1) * S.TabSpacing + (S.TabSpacingSidewards ? S.TabSpacing : 0);
    for (const std::string& t : S.Tabs) w += Plain(t);
    return w;
}

// ---------------------------------------------------------------------------------------

TTabbedLabel::TTabbedLabel(QWidget* Parent) : QWidget(Parent) {
    resize(250, 25);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, move events would come only while a button is held, and the cursor could
    // not follow the tabs.
    setMouseTracking(true);
}

void TTabbedLabel::SetTabs(const std::vector<std::string>& V) {
    FS.Tabs = V;
    if (!FS.Tabs.empty()) FS.TabIndex = 0;
    updateGeometry();
    update();
}

void TTabbedLabel::SetTab(int32_t Index, const std::string& Text) {
    if (Index < 0) return;
    if (Index >= TabCount()) FS.Tabs.resize(static_cast<size_t>(Index) + 1);
    FS.Tabs[static_cast<size_t>(Index)] = Text;
}

// The selected index is left alone here; TTabPanel::UnregisterTab corrects it after the call.
void TTabbedLabel::RemoveTab(int32_t Index) {
    if (Index < 0 || Index >= TabCount()) return;
    FS.Tabs.erase(FS.Tabs.begin() + Index);
    updateGeometry();
    update();
}

QColor TTabbedLabel::TabBorderColor() const {
    return FTabBorderColor.isValid() ? FTabBorderColor : palette().color(QPalette::Dark);
}

namespace {
QFont BoldOf(QFont f) {
    f.setBold(true);
    return f;
}
}  // namespace

TTabbedLabelLayout TTabbedLabel::Layout() const {
    return LayTabbedLabel(FS, width(), height(), TextHeightOf(font()), TextWidthOf(fontMetrics()),
                          TextWidthOf(QFontMetrics(BoldOf(font()))));
}

QSize TTabbedLabel::sizeHint() const {
    return QSize(TabbedLabelPreferredWidth(FS, TextWidthOf(fontMetrics())), 3 * TextHeightOf(font()) / 2);
}

void TTabbedLabel::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    const int32_t i = TabAtX(int(E->position().x()));
    if (i > -1) {
        // The handler runs before the click is stored, so it can still read the previous TabIndex,
        // unless it sets it itself.
        if (OnTabClick) OnTabClick(this, i);
        FS.TabIndex = i;
        update();
    }
}

void TTabbedLabel::mouseMoveEvent(QMouseEvent* E) {
    QWidget::mouseMoveEvent(E);
    const TTabbedLabelLayout l = Layout();
    const int x = int(E->position().x());
    setCursor(x > l.TabsStartX && x < l.TabsEndX ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TTabbedLabel::paintEvent(QPaintEvent*) {
    const TTabbedLabelLayout l = Layout();
    if (TabCount() < 2) setCursor(Qt::ArrowCursor);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFont plain = font(), bold = BoldOf(font());
    const int h = TextHeightOf(plain);
    auto text = [&](int x, const std::string& s, const QFont& f) {
        p.setFont(f);
        // AlignAbsolute keeps the text at the computed x in a right-to-left widget, where
        // AlignLeft alone would be mirrored.
        p.drawText(QRect(x, l.TextY, width() * 2, h), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(s));
    };
    if (l.CaptionX >= 0) text(l.CaptionX, FS.Caption, bold);
    for (size_t i = 0; i < l.TextX.size(); ++i)
        text(l.TextX[i], FS.Tabs[i], int32_t(i) == FS.TabIndex && FS.TabSelectedBold ? bold : plain);
    p.setPen(TabBorderColor());
    for (const auto& ln : l.Lines) DrawLineNoEnd(p, ln.X1, ln.Y1, ln.X2, ln.Y2);
}
