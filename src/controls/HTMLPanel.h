// A panel that lays out and draws a short text in the framework's panel markup: bold,
// italic, underline and strike-out, colours, line and paragraph breaks, pen positions,
// column limits, pictures, link areas and hint areas. It never scrolls; its height comes
// from the layout (ContentHeight), so a panel with AutoSize grows to its text.
//
// The layout is a plain function (LayoutHTML) over a measuring interface, so it runs the
// same with the widget's font metrics and with a fixed-width measurer in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "ZelGraphicsTypes.h"


// A clickable or hint area of the last layout, in client pixels. A point lies in it when
// Left <= x < Right and Top <= y < Bottom.
struct THTMLPanelArea {
    std::string Text;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int32_t X, int32_t Y) const { return Left <= X && X < Right && Top <= Y && Y < Bottom; }
    bool operator==(const THTMLPanelArea&) const = default;
};

struct THTMLFontStyle {
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const THTMLFontStyle&) const = default;
};

// What the layout needs to know about text and pictures.
class THTMLMeasurer {
public:
    virtual ~THTMLMeasurer() = default;
    virtual void SetStyle(const THTMLFontStyle& AStyle) = 0;
    // Width of a text in the current style.
    virtual int TextWidth(std::string_view AText) = 0;
    // Advance of one code point in the current style (used to find where a run breaks).
    virtual int CharWidth(uint32_t ACodePoint) = 0;
    virtual int TextHeight(std::string_view AText) = 0;
    // Size of the resource picture of that name; false when there is none.
    virtual bool PictureSize(const std::string& AName, int& AWidth, int& AHeight) = 0;
};

struct THTMLLayoutParams {
    int32_t Width = 250;
    int32_t LineHeight = 0;
    int32_t ParagraphHeight = 10;
    int32_t ParagraphHeight2 = 10;
    TGraphicsColor LinkColor = 0xFF0000;
    int32_t Padding = 0, PaddingTop = 0, PaddingRight = 0, PaddingBottom = 0, PaddingLeft = 0;
    int32_t StartX = 0, StartY = 0, EndX = 0;
};

// One thing to draw: a text run or a picture, with its top-left corner at (X, Y).
struct THTMLDrawItem {
    bool IsPicture = false;
    int32_t X = 0, Y = 0;
    std::string Text;  // the text, or the picture's resource name
    THTMLFontStyle Style;
    TGraphicsColor Color = clDefault;
};

struct THTMLLayoutState {
    // in and out: the positions of "<remx>" and "<remy>" survive from layout to layout
    int32_t RememberedX = 0, RememberedY = 0;
    // out
    std::vector<THTMLPanelArea> LinkAreas, HintAreas;
    std::vector<THTMLDrawItem> Items;  // filled only when drawing
    int32_t ContentHeight = 0;
    int32_t LargestY = 0;
    bool HintClosed = false;  // a hint area was closed: the panel switches ShowHint on
};

// Lays out the whole markup once. Always ends, also for broken markup; coordinates are
// kept within +-1e9.
void LayoutHTML(std::string_view AHTML, const THTMLLayoutParams& AParams, THTMLMeasurer& AMeasurer,
                bool ACollectItems, THTMLLayoutState& AState);

// Mirrors a left-to-right layout of a panel AWidth pixels wide for a right-to-left
// language: every run, picture and area keeps its line and moves to the mirror position, so
// lines start at the right edge and the runs of a line follow each other leftwards.
void MirrorHTMLLayout(THTMLLayoutState& AState, int32_t AWidth, THTMLMeasurer& AMeasurer);

// The texts of right-to-left languages store the pieces of a line that mixes their script
// with links, Latin words or punctuation in the order the pieces follow each other from left
// to right on a left-to-right line. For a right-to-left layout, the pieces of such a line
// (links and hints whole, runs of text, the blanks and punctuation before a run and the
// blanks after it) are put in reading order: reversed. Lines without a right-to-left
// character, and lines with other tags than links, hints and line breaks, stay as they are.
std::string RightToLeftPieceOrder(std::string_view AHTML);

// The address a link target opens: "link:" targets and addresses with a scheme stay as
// they are, "es.", "fr." and "www." get "http://", everything else "http://www.".
std::string CompleteLinkTarget(const std::string& ATarget);

class THTMLPanel : public QWidget {
    Q_OBJECT
public:
    using THTMLPanelLinkClickNotification = std::function<void(QObject* Sender, int32_t ALinkID)>;

    explicit THTMLPanel(QWidget* Parent = nullptr);
    ~THTMLPanel() override;

    bool AutoCreateLineBreaks = false;
    bool AutoCreateLinks = false;
    int32_t LineHeight = 0;
    THTMLPanelLinkClickNotification OnLinkClick;
    std::function<void(QObject* Sender)> OnClick;
    int32_t ParagraphHeight = 10;
    int32_t ParagraphHeight2 = 10;
    TGraphicsColor LinkColor = 0xFF0000;
    int32_t Padding = 0, PaddingTop = 0, PaddingRight = 0, PaddingBottom = 0, PaddingLeft = 0;
    int32_t StartX = 0, StartY = 0, EndX = 0;
    TGraphicsColor TransparentColorBitmapRes = clNone;
    TGraphicsColor Color = clDefault;  // background; clDefault shows the parent's
    std::string URLAppendix;
    std::string URLAppendixForURLPart;
    std::string Hint;
    bool ShowHint = false;
    std::function<void(QObject* Sender, int ADelta, bool& AHandled)> OnMouseWheel;

    const std::string& HTML() const { return FHTML; }
    void SetHTML(const std::string& AHTML);
    std::string PrepareHTML(const std::string& AText) const;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    int32_t ContentHeight() const { return FState.ContentHeight; }
    const std::vector<THTMLPanelArea>& LinkAreas() const { return FState.LinkAreas; }
    const std::vector<THTMLPanelArea>& HintAreas() const { return FState.HintAreas; }

    // Runs the layout at the panel's width without drawing (areas, ContentHeight).
    void Measure();
    // The click on a link at client point (X, Y): opens its address or reports its number.
    void OpenLinkAt(int X, int Y);
    // The mouse at client point (X, Y): hint text and hand cursor.
    void UpdateHoverState(Qt::KeyboardModifiers AShift, int X, int Y);
    // The address a click on this target opens (completion and URLAppendix).
    std::string LinkAddress(const std::string& ATarget) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return FAutoSize; }
    int heightForWidth(int AWidth) const override;

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    std::string FHTML;
    bool FAutoSize = false;
    bool FPressed = false;
    THTMLLayoutState FState;
    THTMLLayoutParams Params(int AWidth) const;
    void RunLayout(int AWidth, bool ADraw, THTMLLayoutState& AState) const;
    void ApplyAutoSize();
};
