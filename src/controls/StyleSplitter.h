// A splitter handle with a choice of how it is drawn. TStyleSplitterBox is the splitter
// whose handles are style splitters.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

enum TStyleSplitterStyle { ssStyleNone = 0, ssStyleDots = 1, ssStyleOrthLine = 2, ssStyleDefault = 3 };

class TStyleSplitter : public QSplitterHandle {
    Q_OBJECT
public:
    TStyleSplitter(Qt::Orientation Orientation, QSplitter* Parent);

    // Writing it stores the value; it shows with the next repaint.
    TStyleSplitterStyle Style = ssStyleNone;

    // An upright splitter separates controls side by side (aligned left or right).
    bool IsUpright() const { return orientation() == Qt::Horizontal; }

protected:
    void paintEvent(QPaintEvent* E) override;
};

class TStyleSplitterBox : public QSplitter {
    Q_OBJECT
public:
    explicit TStyleSplitterBox(Qt::Orientation Orientation, QWidget* Parent = nullptr);
    // The style new handles get, and every existing handle on writing.
    void SetSplitterStyle(TStyleSplitterStyle AStyle);
    TStyleSplitterStyle SplitterStyle() const { return FStyle; }

protected:
    QSplitterHandle* createHandle() override;
    void changeEvent(QEvent* E) override;

private:
    TStyleSplitterStyle FStyle = ssStyleNone;
    // Right to left, the splitter mirrors its panes one pixel too far to the right, so the
    // outer pane loses its right border; one pixel of margin on the right keeps it inside.
    void FitMirroredPanes();
};
