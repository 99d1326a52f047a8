// A one-line label with three captions: at the left edge, centred and at the right edge.
// When the line is too narrow a side caption can end in dots, be shortened like a file
// path, or shorten itself while hiding the others.
#pragma once

#include <string>

#include <QWidget>

#include "ZelControlHelpers.h"
#include "ZelTextFontFuncs.h"

enum TMultiLabelWordWrapType {
    mwtNone = 0,
    mwtDotsRight = 1,
    mwtMinimizeFileName = 2,
    mwtDotsRightAndHideOthers = 3
};

// A path shortened to Width: the start (the root "/" or a drive such as "C:\") and the file
// name stay, the folders after the start give way to "..." one by one until the text fits.
// "/" and "\" both separate. The result can still be wider when even the shortest form is.
std::string MinimizeFileName(const std::string& Path, int Width, const TTextWidthFunc& Measure);

// Side caption Text shortened beside Other with Centre in the middle of a line Width wide.
std::string ShortenCaption(const std::string& Text, const std::string& Other, TMultiLabelWordWrapType Type,
                           const std::string& Centre, int Width, const TTextWidthFunc& Measure);

// What a line shows: each text at its x (empty texts are not drawn).
struct TMultiLabelLine {
    std::string First, Second, Centre;  // First at the left edge, Second at the right edge
    int FirstX = 0, SecondX = 0, CentreX = 0;
};

TMultiLabelLine LayMultiLabel(const std::string& Left, const std::string& Centre, const std::string& Right,
                              TMultiLabelWordWrapType WrapLeft, TMultiLabelWordWrapType WrapRight,
                              bool RightToLeft, int Width, const TTextWidthFunc& Measure);

class TMultiLabel : public QWidget {
    Q_OBJECT
public:
    explicit TMultiLabel(QWidget* Parent = nullptr);

    const std::string& CaptionCenter() const { return FCaptionCenter; }
    void SetCaptionCenter(const std::string& V) { Store(FCaptionCenter, V); }
    const std::string& CaptionLeft() const { return FCaptionLeft; }
    void SetCaptionLeft(const std::string& V) { Store(FCaptionLeft, V); }
    const std::string& CaptionRight() const { return FCaptionRight; }
    void SetCaptionRight(const std::string& V) { Store(FCaptionRight, V); }
    // Stored and repainted; the centre caption is always drawn in full.
    TMultiLabelWordWrapType WordWrapCenter() const { return FWrapCenter; }
    void SetWordWrapCenter(TMultiLabelWordWrapType V) { Store(FWrapCenter, V); }
    TMultiLabelWordWrapType WordWrapLeft() const { return FWrapLeft; }
    void SetWordWrapLeft(TMultiLabelWordWrapType V) { Store(FWrapLeft, V); }
    TMultiLabelWordWrapType WordWrapRight() const { return FWrapRight; }
    void SetWordWrapRight(TMultiLabelWordWrapType V) { Store(FWrapRight, V); }

    // The line as it is drawn at the current width.
    TMultiLabelLine Line() const;
    // No width of its own; the height of "Wg".
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    template <class T>
    void Store(T& Field, const T& V) {
        if (StoreChanged(Field, V)) update();
    }

    std::string FCaptionCenter = "Center", FCaptionLeft = "Left", FCaptionRight = "Right";
    TMultiLabelWordWrapType FWrapCenter = mwtNone, FWrapLeft = mwtNone, FWrapRight = mwtNone;
};
