// The plain container: no border, caption or painting of its own; a press of any mouse
// button is a click, and clicking it never takes the focus.
#pragma once

#include <functional>

#include <QWidget>

class TRawPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRawPanel(QWidget* Parent = nullptr);
    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender, Qt::MouseButton Button, int X, int Y)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* E) override;
};
