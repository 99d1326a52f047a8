// A plain container whose height the user changes by dragging a strip along its bottom
// edge, with an optional small plus button in its bottom-right corner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

class TExpandablePanel : public QWidget {
    Q_OBJECT
public:
    explicit TExpandablePanel(QWidget* Parent = nullptr);

    // Plain fields: writing them triggers nothing.
    int32_t ResizeAreaBottom = 10;  // below 1: no strip
    bool ShowButtonPlus = false;
    std::string HintButtonPlus;     // empty: the control's tooltip is left alone
    std::function<void(QObject* Sender)> OnButtonPlusClick;

    bool InPlusButton(int X, int Y) const;
    bool InResizeArea(int X, int Y) const;
    bool Resizing() const { return FResizing; }

protected:
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent* E) override;
    void paintEvent(QPaintEvent* E) override;

private:
    bool FResizing = false;
    int32_t FDragStartY = 0;
    int32_t FDragStartHeight = 150;
};
