/*
 * Draws a scrolling list of font previews with optional sub-titles and handles selection by mouse
 * and keyboard. Rows have no height until RenderList has drawn or estimated them: it asks OnData
 * for the texts, draws from FTopIndex down and stores the heights in FItems. ItemAtY and
 * ScrollIntoView add up these stored heights, so they depend on an earlier render. Setters such as
 * SetShowFont and SetFontSize zero the heights and let the next paint measure again. FTopIndex
 * follows the scroll bar through its valueChanged signal; ScrollIntoView goes the other way and
 * blocks that signal.
 */
#include "FontListBox.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "ZelBasic.h"
#include "ZelNumbers.h"

namespace {

// An empty text still gives one empty line, so a row without a preview text keeps the height of
// one line.
QStringList SplitCRLF(const std::string& Text) {
    return QString::fromStdString(Text).split(QStringLiteral("\r\n"));
}

// An empty name or a size of 0 or less leaves the application font's own value in place.
QFont MakeFont(const std::string& Name, int32_t Size, const TFontStyles& Styles) {
    QFont f = QApplication::font();
    if (!Name.empty()) f.setFamily(QString::fromStdString(Name));
    if (Size > 0) f.setPointSize(Size);
    f.setBold(Styles.Bold);
    f.setItalic(Styles.Italic);
    f.setUnderline(Styles.Underline);
    f.setStrikeOut(Styles.StrikeOut);
    return f;
}

int HeightOfWg(const QFont& F) { return std::max(1, QFontMetrics(F).height()); }

}  // namespace

QColor TColorToQColor(uint32_t Color) { return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF)); }
// Keeps the byte order of TColorToQColor, red lowest: red 215, green 235, blue 255 gives 0xFFEBD7.
// The alpha value is dropped.
uint32_t QColorToTColor(const QColor& Color) {
    return uint32_t(Color.red()) | (uint32_t(Color.green()) << 8) | (uint32_t(Color.blue()) << 16);
}

TFontListBox::TFontListBox(QWidget* Parent) : QWidget(Parent) {
    resize(100, 100);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, which is possible because paintEvent covers the whole
    // widget with the rendered image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setMinimum(0);
    FScrollBar->setMaximum(0);
    FScrollBar->setPageStep(3);
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int pos) {
        // The bar's maximum can equal FCount until RenderList has counted the last page, so a
        // position past the last row is not taken over.
        if (pos < FCount) FTopIndex = pos;
        update();
    });
    PlaceScrollBar();
}

TFontListBox::~TFontListBox() = default;

int32_t TFontListBox::LargeChange() const { return FScrollBar->pageStep(); }

int TFontListBox::ListWidth() const { return std::max(0, width() - FScrollBar->sizeHint().width()); }

void TFontListBox::PlaceScrollBar() {
    const int w = FScrollBar->sizeHint().width();
    if (layoutDirection() == Qt::RightToLeft) FScrollBar->setGeometry(0, 0, w, height());
    else FScrollBar->setGeometry(width() - w, 0, w, height());
}

// The new count is taken over in owner-data mode alone, so OwnerData has to be set first; a
// negative count becomes 0. The rows are reset before the scroll bar, because UpdateScrollBar uses
// the FItemsPerPage that ResetItems has just zeroed.
void TFontListBox::SetCount(int32_t Value) {
    if (Value == FCount) return;
    if (OwnerData) FCount = std::max(0, Value);
    ResetItems();
    UpdateScrollBar();
    update();
}

void TFontListBox::SetShowFont(bool Value) {
    if (Value == FShowFont) return;
    FShowFont = Value;
    ResetItemHeights();
    update();
}
void TFontListBox::SetShowSubTitle(bool Value) {
    if (Value == FShowSubTitle) return;
    FShowSubTitle = Value;
    ResetItemHeights();
    update();
}
void TFontListBox::SetSpacingBetweenItems(int32_t Value) {
    if (Value == FSpacingBetweenItems) return;
    FSpacingBetweenItems = Value;
    ResetItemHeights();
    update();
}
void TFontListBox::SetSpacingInItems(int32_t Value) {
    if (Value == FSpacingInItems) return;
    FSpacingInItems = Value;
    ResetItemHeights();
    update();
}
void TFontListBox::SetFontSize(int32_t Value) {
    if (Value == FFontSize) return;
    FFontSize = Value;
    ResetItemHeights();
    update();
}
void TFontListBox::SetSubTitleFontSize(int32_t Value) {
    if (Value == FSubTitleFontSize) return;
    FSubTitleFontSize = Value;
    FSubTitleHeight = 0;
    ResetItemHeights();
    update();
}
void TFontListBox::SetSubTitleFont(const std::string& Value) {
    if (Value != FSubTitleFont) FSubTitleFont = Value;
    update();
}
void TFontListBox::SetSubTitleFontColor(uint32_t Value) {
    FSubTitleFontColor = Value;
    update();
}
void TFontListBox::SetFontColor(uint32_t Value) {
    FFontColor = Value;
    update();
}
// On a white background (16777215) selected rows get the highlight colour itself, on another one a
// colour made from the background. SetBackgroundColor calls this with the unchanged highlight
// colour to derive the selection colour again, so an early return for equal values would break it.
void TFontListBox::SetHighlightColor(uint32_t Value) {
    FHighlightColor = Value;
    FSelectionColor = FBackgroundColor == 16777215u ? Value : ShiftColor(FBackgroundColor);
    update();
}
void TFontListBox::SetBackgroundColor(uint32_t Value) {
    if (Value == FBackgroundColor) return;
    FBackgroundColor = Value;
    SetHighlightColor(FHighlightColor);
}

void TFontListBox::ResetItems() {
    FItems.assign(size_t(FCount), TFontListBoxItem{});
    FItemIndex = -1;
    FSubTitleHeight = 0;
    FItemsPerPage = 0;
    if (FTopIndex > FCount) FTopIndex = 0;
}

// Zero marks a height as unmeasured. RenderList replaces it when it draws the row or counts the
// last page.
void TFontListBox::ResetItemHeights() {
    for (auto& it : FItems) it.Height = 0;
    FSubTitleHeight = 0;
    FItemsPerPage = 0;
}

void TFontListBox::UpdateScrollBar() {
    QSignalBlocker block(FScrollBar);
    const int old = FScrollBar->value();
    FScrollBar->setMinimum(0);
    FScrollBar->setMaximum(std::max(0, FCount - FItemsPerPage));
    if (old > FCount) FScrollBar->setValue(0);
}

void TFontListBox::ClearSelection() {
    for (auto& it : FItems) it.Selected = false;
    update();
}

void TFontListBox::SelectAll() {
    for (auto& it : FItems) it.Selected = true;
    update();
}

// An index outside the list is clamped to its ends. Up from row 0 therefore stays on row 0, and
// either arrow key selects row 0 while no row is current (-1).
void TFontListBox::SelectIndex(int32_t I, bool Clear) {
    if (FCount <= 0) return;
    if (Clear) ClearSelection();
    I = std::clamp(I, 0, FCount - 1);
    FItems[size_t(I)].Selected = true;
    FItemIndex = I;
    ScrollIntoView(I);
    update();
}

void TFontListBox::MoveSelection(bool Clear, bool Up) { SelectIndex(Up ? FItemIndex - 1 : FItemIndex + 1, Clear); }

void TFontListBox::ScrollIntoView(int32_t I) {
    const int32_t old = FTopIndex;
    if (I < FTopIndex) {
        FTopIndex = I;
    } else {
        // Adds up row heights from the top row until they pass the widget's height. With 200
        // pixels, rows of 55 and top row 10, the sums are 55, 110, 165 and 220, so row 12 is the
        // last one fully visible, and asking for row 13 makes 13 the top row. If the sum never
        // passes the height, nothing scrolls.
        int sum = 0;
        int32_t lastVisible = -1;
        bool exceeded = false;
        for (int32_t k = FTopIndex; k < FCount; ++k) {
            sum += FItems[size_t(k)].Height;
            if (sum > height()) {
                lastVisible = k - 1;
                exceeded = true;
                break;
            }
        }
        if (exceeded && I > lastVisible) FTopIndex = I;
    }
    if (FTopIndex != old) {
        // FTopIndex already holds the new position, so the bar's handler must not run and
        // overwrite it.
        QSignalBlocker block(FScrollBar);
        FScrollBar->setValue(FTopIndex);
        update();
    }
}

// Gives the row under a y position, a partly visible last one included, or -1 below the last row.
// With rows of 55 pixels, y = 60 hits the second visible row, since 55 is not above 60 but 110 is.
int32_t TFontListBox::ItemAtY(int Y) const {
    int sum = 0;
    for (int32_t k = FTopIndex; k < FCount; ++k) {
        sum += FItems[size_t(k)].Height;
        if (sum > Y) return k;
    }
    return -1;
}

// Reports a font once: InitialFontName remembers the last name, and selecting a row with that name
// again stays silent. It is updated before the callback, so the holder already finds the new value
// there.
void TFontListBox::NotifySelectFont() {
    if (FItemIndex < 0 || FItemIndex >= FCount) return;
    const std::string& name = FItems[size_t(FItemIndex)].FontName;
    if (name == InitialFontName) return;
    InitialFontName = name;
    if (OnSelectFont) OnSelectFont(this, name);
}

int TFontListBox::TextLeft(const QFontMetrics& Fm, const QString& Text) const {
    if (layoutDirection() == Qt::RightToLeft) return ListWidth() - Fm.horizontalAdvance(Text) - 8;
    return 8;
}

QImage TFontListBox::RenderList() {
    if (FShowSubTitle && FSubTitleFont.empty()) FSubTitleFont = QApplication::font().family().toStdString();
    const int H = height();
    QImage img(std::max(1, width()), std::max(1, H), QImage::Format_RGB32);

    // Count the items that fit on the last page.
    if (FItemsPerPage == 0 && FSubTitleHeight > 0 && FCount > 0) {
        int sum = 0;
        for (int32_t k = FCount - 1; k >= 0; --k) {
            TFontListBoxItem& it = FItems[size_t(k)];
            if (it.Height == 0) {
                if (it.FontName.empty() && OnData) {
                    std::string name, text, sub;
                    TFontStyles st;
                    OnData(this, name, text, sub, st, k);
                    it.FontName = name;
                    FLastPreviewLines = int32_t(SplitCRLF(text).size());
                }
                const QFont f = MakeFont(it.FontName, FFontSize, {});
                // An estimate for a row not drawn yet, using the line count of the latest preview
                // text. Drawing the row later stores its exact height.
                it.Height = 3 * FSpacingBetweenItems + FSubTitleHeight + FLastPreviewLines * HeightOfWg(f);
            }
            sum += it.Height;
            if (sum > H) break;
            ++FItemsPerPage;
        }
        // With 50 rows of which 4 fit, the maximum becomes 46, and rows 46 to 49 fill the last
        // page. Signals are blocked because the bar's handler would request another repaint during
        // this one.
        QSignalBlocker block(FScrollBar);
        FScrollBar->setMaximum(std::max(0, FCount - FItemsPerPage));
    }

    img.fill(TColorToQColor(FBackgroundColor));
    QPainter p(&img);
    p.setBackgroundMode(Qt::TransparentMode);
    const int w = width();
    int y = 0;
    for (int32_t i = FTopIndex; i < FCount; ++i) {
        TFontListBoxItem& it = FItems[size_t(i)];
        const int top = y;
        // A row of unknown height is filled down to the bottom edge; the rows drawn after it paint
        // over the excess. Selected rows of known height are filled one pixel short, which leaves
        // a thin line between neighbours.
        const int h = it.Height != 0 ? it.Height : H - y;
        if (it.Selected) p.fillRect(QRect(0, y, w, std::max(0, h - 1)), TColorToQColor(FSelectionColor));
        else p.fillRect(QRect(0, y, w, h), TColorToQColor(FBackgroundColor));
        y += FSpacingBetweenItems;
        std::string name = it.FontName, text, sub;
        TFontStyles st;
        if (OwnerData) {
            if (OnData) OnData(this, name, text, sub, st, i);
            // Kept so that NotifySelectFont can report the name without asking OnData again.
            it.FontName = name;
        }
        if (FShowFont) {
            const QFont f = MakeFont(name, FFontSize, st);
            p.setFont(f);
            p.setPen(TColorToQColor(FFontColor));
            const QFontMetrics fm(f);
            const int th = HeightOfWg(f);
            const QStringList lines = SplitCRLF(text);
            FLastPreviewLines = int32_t(lines.size());
            for (int j = 0; j < lines.size(); ++j)
                p.drawText(TextLeft(fm, lines[j]), y + j * th + fm.ascent(), lines[j]);
            y += int(lines.size()) * th;
        }
        if (FShowFont && FShowSubTitle) y += FSpacingInItems;
        if (FShowSubTitle) {
            const QFont f = MakeFont(FSubTitleFont, FSubTitleFontSize, {});
            p.setFont(f);
            p.setPen(TColorToQColor(FSubTitleFontColor));
            const QFontMetrics fm(f);
            const int th = HeightOfWg(f);
            const QStringList lines = SplitCRLF(sub);
            for (int j = 0; j < lines.size(); ++j)
                p.drawText(TextLeft(fm, lines[j]), y + j * th + fm.ascent(), lines[j]);
            FSubTitleHeight = int32_t(lines.size()) * th;
            y += int(lines.size()) * th;
        }
        y += FSpacingBetweenItems;
        // The height really used, spacing included. It is also stored for a row that runs past the
        // bottom edge, so that clicks on it are found.
        it.Height = y - top;
        // With top row 10 and row 14 the first to pass the bottom edge, the page step is 14 - 10 -
        // 1 = 3 although rows 10 to 13 are visible, so one row stays in view when paging.
        if (y > H) {
            // At least one item per page, so that Page Down never moves up or stands still.
            FScrollBar->setPageStep(std::max(1, i - FTopIndex - 1));
            break;
        }
    }
    p.end();
    return img;
}

void TFontListBox::paintEvent(QPaintEvent*) {
    const QImage img = RenderList();
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void TFontListBox::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    PlaceScrollBar();
    // The number of rows on the last page depends on the widget's height, so it is counted again.
    FItemsPerPage = 0;
}

void TFontListBox::changeEvent(QEvent* E) {
    if (E->type() == QEvent::LayoutDirectionChange) {
        PlaceScrollBar();
        update();
    }
    QWidget::changeEvent(E);
}

void TFontListBox::mousePressEvent(QMouseEvent* E) {
    QWidget::mousePressEvent(E);
    setFocus();
    if (E->button() == Qt::RightButton) return;
    const bool ctrl = E->modifiers() & Qt::ControlModifier;
    const bool shift = E->modifiers() & Qt::ShiftModifier;
    if (!(MultiSelect && ctrl)) ClearSelection();
    const int32_t clicked = ItemAtY(int(E->position().y()));
    // Shift selects everything between the current row and the clicked one. This must run before
    // FItemIndex takes the clicked row, which then becomes the start of the next range.
    if (MultiSelect && shift && FItemIndex >= 0 && FItemIndex < FCount && clicked >= 0 && clicked < FCount) {
        for (int32_t k = std::min(FItemIndex, clicked); k <= std::max(FItemIndex, clicked); ++k)
            FItems[size_t(k)].Selected = true;
    }
    FItemIndex = clicked;
    // A click below the last row gives -1: no row is current then, and NotifySelectFont returns at
    // once.
    if (clicked != -1) FItems[size_t(clicked)].Selected = true;
    NotifySelectFont();
    update();
}

void TFontListBox::keyPressEvent(QKeyEvent* E) {
    // Keys on the number pad carry an extra modifier, which would spoil the exact comparison made
    // for Ctrl+A.
    const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
    const bool clear = !(mods & Qt::ControlModifier);
    const int32_t large = LargeChange();
    switch (E->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (FCount > 0) {
                MoveSelection(clear, E->key() == Qt::Key_Up);
                NotifySelectFont();
            }
            return;
        case Qt::Key_Home:
            if (FCount > 0) {
                SelectIndex(0, true);
                NotifySelectFont();
            }
            return;
        case Qt::Key_End:
            if (FCount > 0) {
                SelectIndex(FCount - 1, true);
                NotifySelectFont();
            }
            return;
        case Qt::Key_PageUp:
            if (FCount > 0) {
                SelectIndex(std::max(0, FItemIndex - large), true);
                NotifySelectFont();
            }
            return;
        case Qt::Key_PageDown:
            if (FCount > 0) {
                const int32_t c = std::max(0, std::min(FCount - 1, FItemIndex + large));
                SelectIndex(c, true);
                // Moves the selected row towards the bottom of the page. With a page step of 3 and
                // row 10 current, row 13 is selected; if that made 13 the top row, asking for row
                // 11 scrolls back so that 11 to 13 show.
                ScrollIntoView(std::max(0, std::min(FCount - 1, c - large + 1)));
                NotifySelectFont();
            }
            return;
        case Qt::Key_A:
            if (mods == Qt::ControlModifier || mods == Qt::MetaModifier) {
                SelectAll();
                return;
            }
            break;
        default: break;
    }
    QWidget::keyPressEvent(E);
}

void TFontListBox::wheelEvent(QWheelEvent* E) {
    const int delta = E->angleDelta().y();
    if (E->modifiers() & Qt::ControlModifier) {
        if (delta > 0) FFontSize += 1;
        else if (FFontSize > 1) FFontSize -= 1;
        update();
    } else {
        const int pos = std::clamp(FScrollBar->value() + (delta > 0 ? -3 : 3), 0, std::max(0, FCount));
        // Setting the bar's value is enough, since its valueChanged handler moves FTopIndex and
        // repaints.
        FScrollBar->setValue(std::min(pos, FScrollBar->maximum()));
    }
    E->accept();
}
