// An owner-drawn list of font previews: each item shows a preview text in its own font and,
// below it, an optional sub-title. The holder supplies every item through OnData.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QWidget>

#include "ZelGraphicsTypes.h"

class QScrollBar;

// The state of one row. ResetItems replaces all of them, so selection, heights and names do not
// outlive a change of the count.
struct TFontListBoxItem {
    bool Selected = false;
    // Pixels from the top of this row to the top of the next; 0 means not measured yet.
    int32_t Height = 0;
    // The name OnData gave when the row was last drawn or measured.
    std::string FontName;
};


// Several rows can be selected at once, while FItemIndex names the one current row. Set OwnerData
// before calling SetCount, which otherwise keeps the old count.
class TFontListBox : public QWidget {
    Q_OBJECT
public:
    using TSelectItemProc = std::function<void(TFontListBox* Sender, const std::string& AFontName)>;
    using TOnDataProc = std::function<void(TFontListBox* Sender, std::string& AFontName, std::string& ATextFont,
                                           std::string& ATextSubTitle, TFontStyles& AFontStyles, int32_t AIndex)>;

    explicit TFontListBox(QWidget* Parent = nullptr);
    ~TFontListBox() override;

    bool AllowDelKey = false;
    // The font reported last. A holder can preset it with the font in use, so that selecting that
    // row raises no OnSelectFont.
    std::string InitialFontName;
    // Lets Ctrl and Shift clicks extend the selection; the key handling does not look at it.
    bool MultiSelect = false;
    bool OwnerData = false;
    TSelectItemProc OnSelectFont;
    TOnDataProc OnData;

    int32_t Count() const { return FCount; }
    void SetCount(int32_t Value);
    bool ShowFont() const { return FShowFont; }
    void SetShowFont(bool Value);
    bool ShowSubTitle() const { return FShowSubTitle; }
    void SetShowSubTitle(bool Value);
    int32_t SpacingBetweenItems() const { return FSpacingBetweenItems; }
    void SetSpacingBetweenItems(int32_t Value);
    int32_t SpacingInItems() const { return FSpacingInItems; }
    void SetSpacingInItems(int32_t Value);
    int32_t FontSize() const { return FFontSize; }
    void SetFontSize(int32_t Value);
    int32_t SubTitleFontSize() const { return FSubTitleFontSize; }
    void SetSubTitleFontSize(int32_t Value);
    const std::string& SubTitleFont() const { return FSubTitleFont; }
    void SetSubTitleFont(const std::string& Value);
    uint32_t SubTitleFontColor() const { return FSubTitleFontColor; }
    void SetSubTitleFontColor(uint32_t Value);
    uint32_t FontColor() const { return FFontColor; }
    void SetFontColor(uint32_t Value);
    uint32_t HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(uint32_t Value);
    uint32_t BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(uint32_t Value);
    uint32_t SelectionColor() const { return FSelectionColor; }

    int32_t ItemIndex() const { return FItemIndex; }
    int32_t TopIndex() const { return FTopIndex; }
    int32_t ItemsPerPage() const { return FItemsPerPage; }
    int32_t SubTitleHeight() const { return FSubTitleHeight; }
    int32_t LargeChange() const;
    const std::vector<TFontListBoxItem>& Items() const { return FItems; }
    QScrollBar* ScrollBar() const { return FScrollBar; }

    void ClearSelection();
    void SelectAll();
    void SelectIndex(int32_t I, bool Clear);
    void MoveSelection(bool Clear, bool Up);
    void ScrollIntoView(int32_t I);
    int32_t ItemAtY(int Y) const;
    void NotifySelectFont();
    // Paints the list into an image of the control's size (what paintEvent shows).
    QImage RenderList();

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    void ResetItems();
    void ResetItemHeights();
    void UpdateScrollBar();
    int TextLeft(const QFontMetrics& Fm, const QString& Text) const;
    int ListWidth() const;
    void PlaceScrollBar();

    // A child widget, so Qt deletes it together with the list.
    QScrollBar* FScrollBar = nullptr;
    int32_t FCount = 0;
    uint32_t FFontColor = 0;
    int32_t FFontSize = 0;
    // Stored as 0x00BBGGRR: 16772055 is 0xFFEBD7, that is red 215, green 235, blue 255, a light
    // blue.
    uint32_t FHighlightColor = 16772055;
    uint32_t FBackgroundColor = 16777215;
    // The fill of selected rows, derived by SetHighlightColor from the highlight and background
    // colours.
    uint32_t FSelectionColor = 16772055;
    // The row that keyboard moves start from, or -1 for none.
    int32_t FItemIndex = -1;
    int32_t FSpacingBetweenItems = 8;
    int32_t FSpacingInItems = 4;
    bool FShowFont = true;
    bool FShowSubTitle = false;
    std::string FSubTitleFont;
    uint32_t FSubTitleFontColor = 8421504;
    int32_t FSubTitleFontSize = 0;
    int32_t FTopIndex = 0;
    std::vector<TFontListBoxItem> FItems;
    // Height of the sub-title lines drawn last. While it is 0, RenderList does not count the last
    // page.
    int32_t FSubTitleHeight = 0;
    // Rows that fit on the last page; 0 asks RenderList to count them again.
    int32_t FItemsPerPage = 0;
    // Line count of the latest preview text, used to estimate rows not drawn yet; the first
    // estimate assumes one line.
    int32_t FLastPreviewLines = 1;
};

// A colour of the class library's layout (0x00BBGGRR) as a Qt colour.
QColor TColorToQColor(uint32_t Color);
uint32_t QColorToTColor(const QColor& Color);
