// Small routines on ordinary controls: menu separators, monospace fonts, measuring,
// aligning and stacking, sizing to the caption, silent checks, check-box images.
#pragma once

#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>

class QWidget;
class QPainter;
class QMenu;
class QMenuBar;
class QAction;

using TControlArray = std::vector<QWidget*>;

// The one-character text holding byte 0: "no monospace font found".
inline const std::string& NulText() {
    static const std::string nul(1, '\0');
    return nul;
}

void TidyMenuSeparators(const QList<QAction*>& TopLevelItems);
void TidyMenuSeparators(QMenu* Menu);
void TidyMenuSeparators(QMenuBar* Menu);

void SetMonospaceFontName(QWidget* Control);
void ApplyMonospaceFont(QWidget* Reference, QWidget* C1 = nullptr, QWidget* C2 = nullptr,
                        QWidget* C3 = nullptr, QWidget* C4 = nullptr, QWidget* C5 = nullptr);
void GetMonospaceFont(QWidget* Reference, std::string& FontName, int& FontSize);

int MaxControlHeight(QWidget* C1 = nullptr, QWidget* C2 = nullptr, QWidget* C3 = nullptr,
                     QWidget* C4 = nullptr, QWidget* C5 = nullptr);
int MaxHeightOfControls(const TControlArray& Controls);
int MinTopOfControls(const TControlArray& Controls);
void CentreControlsVertically(const TControlArray& Controls);
void StackControlsVertically(QWidget* C1, QWidget* C2 = nullptr, QWidget* C3 = nullptr,
                             QWidget* C4 = nullptr, QWidget* C5 = nullptr, QWidget* C6 = nullptr,
                             QWidget* C7 = nullptr);

// The caption of a control as the framework reads it: button or label text, else the title.
QString ControlCaption(const QWidget* Control);
int SetWidthFromCaption(QWidget* Control, const QFontMetrics& Canvas, int MinWidth, int Padding);
void SetCheckedSilently(QWidget* Control, bool Checked);
void FillCheckBoxImageList(std::vector<QImage>& ImageList);

// A line from (X1, Y1) towards (X2, Y2) with the painter's pen colour, one pixel wide,
// without the end point itself (the start point alone when both are the same is not drawn
// either). Painted pixel by pixel, so it never depends on the pen's cap or antialiasing.
void DrawLineNoEnd(QPainter& Painter, int X1, int Y1, int X2, int Y2);

// Stores V in Field when it differs; true when it did (the caller then repaints or relays).
template <class T>
bool StoreChanged(T& Field, const T& V) {
    if (Field == V) return false;
    Field = V;
    return true;
}
