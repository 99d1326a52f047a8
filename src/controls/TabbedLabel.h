// A one-line strip: an optional bold caption followed by clickable text tabs, the selected
// one in bold, with optional separator lines or tab frames. A click on a tab raises
// OnTabClick and selects it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

#include "ZelBasic.h"
#include "ZelControlHelpers.h"
#include "ZelTextFontFuncs.h"

// What the layout of the strip depends on.
struct TTabbedLabelSettings {
    std::string Caption;
    std::vector<std::string> Tabs;
    int32_t TabIndex = -1;
    bool TabSelectedBold = true;
    int32_t TabSpacing = 15;
    int32_t FixedTabWidth = 0;
    bool TabSpacingSidewards = false;
    bool DrawTabBorders = true;
    bool DrawTabRects = false;
    int32_t TabStartPosition = 0;
};

// Where everything goes. Lines leave out their end points.
struct TTabbedLabelLayout {
    struct TLine {
        int X1, Y1, X2, Y2;
        bool operator==(const TLine&) const = default;
    };
    int TextY = 0;
    int CaptionX = -1;          // -1: no caption
    std::vector<int> TextX;     // where each tab's text is drawn
    std::vector<int> TabEnds;   // right end of each tab
    int TabsStartX = 0, TabsEndX = 0;
    std::vector<TLine> Lines;
};

// Plain measures the normal font, Bold the bold one.
TTabbedLabelLayout LayTabbedLabel(const TTabbedLabelSettings& S, int Width, int Height, int TextHeight,
                                  const TTextWidthFunc& Plain, const TTextWidthFunc& Bold);
// The tab under x: the first whose end lies beyond x; -1 left of the tabs or past the last.
int32_t TabAtX(const TTabbedLabelLayout& Layout, int X);
// The width the strip wants: the end of the last tab without the caption.
int TabbedLabelPreferredWidth(const TTabbedLabelSettings& S, const TTextWidthFunc& Plain);

class TTabbedLabel : public QWidget {
    Q_OBJECT
public:
    explicit TTabbedLabel(QWidget* Parent = nullptr);

    const std::vector<std::string>& Tabs() const { return FS.Tabs; }
    // Takes a copy; a list with lines selects tab 0 without an event.
    void SetTabs(const std::vector<std::string>& V);
    int32_t TabCount() const { return static_cast<int32_t>(FS.Tabs.size()); }
    // A negative index does nothing; a larger one first appends empty tabs. No repaint.
    void SetTab(int32_t Index, const std::string& Text);
    void RemoveTab(int32_t Index);

    int32_t TabIndex() const { return FS.TabIndex; }
    void SetTabIndex(int32_t V) { Store(FS.TabIndex, V); }
    const std::string& Caption() const { return FS.Caption; }
    void SetCaption(const std::string& V) { Store(FS.Caption, V); }
    bool TabSelectedBold() const { return FS.TabSelectedBold; }
    void SetTabSelectedBold(bool V) { Store(FS.TabSelectedBold, V); }
    bool DrawTabBorders() const { return FS.DrawTabBorders; }
    void SetDrawTabBorders(bool V) { Store(FS.DrawTabBorders, V); }
    bool DrawTabRects() const { return FS.DrawTabRects; }
    void SetDrawTabRects(bool V) { Store(FS.DrawTabRects, V); }
    int32_t TabStartPosition() const { return FS.TabStartPosition; }
    void SetTabStartPosition(int32_t V) { Store(FS.TabStartPosition, V); }
    // Stored and repainted; the tabs are always placed from the left.
    TAlignment TabAlignment() const { return FTabAlignment; }
    void SetTabAlignment(TAlignment V) { Store(FTabAlignment, V); }
    // Invalid: the palette's shadow colour.
    QColor TabBorderColor() const;
    void SetTabBorderColor(const QColor& V) { Store(FTabBorderColor, V); }
    int32_t TabSpacing() const { return FS.TabSpacing; }
    void SetTabSpacing(int32_t V) { StoreAndResize(FS.TabSpacing, V); }
    bool TabSpacingSidewards() const { return FS.TabSpacingSidewards; }
    void SetTabSpacingSidewards(bool V) { StoreAndResize(FS.TabSpacingSidewards, V); }
    int32_t FixedTabWidth() const { return FS.FixedTabWidth; }
    void SetFixedTabWidth(int32_t V) { StoreAndResize(FS.FixedTabWidth, V); }

    std::function<void(QObject* Sender, int32_t ATab)> OnTabClick;

    TTabbedLabelLayout Layout() const;
    int32_t TabAtX(int X) const { return ::TabAtX(Layout(), X); }
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void paintEvent(QPaintEvent* E) override;

private:
    template <class T>
    void Store(T& Field, const T& V) {
        if (StoreChanged(Field, V)) update();
    }
    template <class T>
    void StoreAndResize(T& Field, const T& V) {
        if (!StoreChanged(Field, V)) return;
        updateGeometry();
        update();
    }

    TTabbedLabelSettings FS;
    TAlignment FTabAlignment = taLeftJustify;
    QColor FTabBorderColor;
};
