// A splitter handle with a choice of how it is drawn. TStyleSplitterBox is the splitter
// whose handles are style splitters.
#pragma once

#include <functional>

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

    // The user starts dragging the handle (a left press) and ends the drag (the release).
    std::function<void(QObject* Sender)> OnCanResize;
    std::function<void(QObject* Sender)> OnMoved;

    // The owner's word on visibility: a handle its owner hid stays hidden whatever the box
    // decides for its handles.
    bool OwnerVisible() const { return FOwnerVisible; }
    void SetOwnerVisible(bool V);
    void setVisible(bool Visible) override;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    bool FOwnerVisible = true;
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
