/*
 * Catches file drags for a whole window with one event filter on the window and its child widgets,
 * before those widgets see the events. Entering and dropping read the dragged data, while moves
 * rely on the FFileDrag flag set on entry. A drag without local files is passed on untouched.
 */
#include "FileDrops.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

std::string LocalFileOfUrl(const QUrl& Url) {
    if (!Url.isValid() || Url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
    const QString host = Url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return {};
    // The path's bytes as the address encodes them: a file name that is no UTF-8 keeps its
    // bytes.
    const QByteArray path = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.front() != '/') return {};
    return path.toStdString();
}

std::vector<std::string> DraggedLocalFiles(const QMimeData* Data) {
    std::vector<std::string> files;
    if (!Data || !Data->hasUrls()) return files;
    for (const QUrl& url : Data->urls())
        if (std::string file = LocalFileOfUrl(url); !file.empty()) files.push_back(std::move(file));
    return files;
}

Qt::DropAction FileDropAction(Qt::DropActions Possible) {
    if (Possible & Qt::CopyAction) return Qt::CopyAction;
    if (Possible & Qt::LinkAction) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// The target is a child of the window: it is deleted with it, and eventFilter uses parent() to
// recognise the window.
TFileDropTarget::TFileDropTarget(QWidget* Window, TDropFilesEvent OnDropFiles)
    : QObject(Window), FOnDropFiles(std::move(OnDropFiles)) {
    // The window takes the drags that land on none of its controls that take drops.
    Window->setAcceptDrops(true);
    Watch(Window);
}

void TFileDropTarget::Watch(QWidget* W) {
    W->installEventFilter(this);
    // Installing the same filter twice does no harm, as Qt then only moves it to the front.
    for (QWidget* child : W->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type type = E->type();
    if (type == QEvent::ChildAdded) {
        // Watch also covers what the new child already contains; later additions to it raise their
        // own ChildAdded.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(E)->child())) Watch(child);
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // Only drags over this window: a dialog or a message box that belongs to it is a window
    // of its own.
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != parent()) return false;
    // Enter and move events derive from QDropEvent, so one cast serves all three types.
    auto* drag = static_cast<QDropEvent*>(E);
    std::vector<std::string> files;
    if (type == QEvent::DragEnter) {
        FFileDrag = !DraggedLocalFiles(drag->mimeData()).empty();
    } else if (type == QEvent::Drop) {
        files = DraggedLocalFiles(drag->mimeData());
        FFileDrag = !files.empty();
    }
    if (!FFileDrag) return false;
    const Qt::DropAction action = FileDropAction(drag->possibleActions());
    if (action == Qt::IgnoreAction) {
        drag->ignore();
        // The refused drag is still consumed, or the control below could take it as text.
        return true;
    }
    // The action is set explicitly because the source may propose a move; accept() then keeps the
    // chosen one.
    drag->setDropAction(action);
    drag->accept();
    if (type == QEvent::Drop) {
        FFileDrag = false;
        // The list is captured by value because the local one is gone when the timer fires. With
        // this as context, the call is dropped if the target is deleted first.
        QTimer::singleShot(0, this, [this, files] {
            if (FOnDropFiles) FOnDropFiles(files);
        });
    }
    return true;
}
