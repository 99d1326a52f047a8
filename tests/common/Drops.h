// Drags as other programs make them, for the tests of drops: the mime data a file manager
// drags files with, and a drag taken to a point of a window the way the window system hands
// it to the control there.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Files dragged as a file manager drags them: the list of their addresses
// (text/uri-list), alone or with the same addresses as text beside it.
inline std::unique_ptr<QMimeData> FileDragData(const std::vector<std::filesystem::path>& Files, bool WithText) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QString text;
    for (const std::filesystem::path& f : Files) {
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += urls.back().toString();
    }
    data->setUrls(urls);
    if (WithText) data->setText(text);
    return data;
}

// The control a drag over the point At of Window (in the window's coordinates) goes to: the
// innermost one there that takes drops, or the window itself.
inline QWidget* DropTargetAt(QWidget* Window, QPoint At) {
    QWidget* w = Window->childAt(At);
    while (w && w != Window && !w->acceptDrops()) w = w->parentWidget();
    return w ? w : Window;
}

// How a drag ended: whether the target took it, and with which action.
struct TDropAnswer {
    bool Accepted = false;
    Qt::DropAction Action = Qt::IgnoreAction;
};

// Data dragged over the point At of Window, as a file manager offers it (copy, move or link,
// with Shift held, which proposes a move), and dropped there.
inline TDropAnswer DragAndDropAt(QWidget* Window, QPoint At, QMimeData* Data) {
    QWidget* target = DropTargetAt(Window, At);
    const QPoint local = target->mapFrom(Window, At);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(local, offered, Data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &enter);
    // The move that always follows the enter starts with the enter's answer; the drop comes
    // only when the last move was taken, with the action the target answered.
    QDragMoveEvent move(local, offered, Data, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(enter.dropAction());
    move.setAccepted(enter.isAccepted());
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return {};
    QDropEvent drop(QPointF(local), offered, Data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

// The middle of Control in the coordinates of its window.
inline QPoint MiddleInWindow(QWidget* Control) {
    return Control->mapTo(Control->window(), Control->rect().center());
}
