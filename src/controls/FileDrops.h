// Drags that carry files. A drag that offers the addresses of local files (text/uri-list,
// as file managers drag files, most with the same addresses as text beside them) is a drop
// of those files, not of a text; one that offers only other addresses (http://...) or text
// is a drop of its text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

class QMimeData;
class QUrl;
class QWidget;

// The file a URL names on this machine, as the bytes of its path; empty when the URL names
// no local file (another scheme, another host, no path). "file://localhost/..." and the
// machine's own host name count as local.
std::string LocalFileOfUrl(const QUrl& Url);

// The local files a drag or clipboard content offers, in the order given; empty when it
// offers no list of addresses or none of them is a local file. Only a content that offers
// text/uri-list is asked for its data.
std::vector<std::string> DraggedLocalFiles(const QMimeData* Data);

// The action a drop of files answers with among the Possible ones of the source: a copy, or
// else a link; Qt::IgnoreAction when the source allows neither. A file drop never answers
// with a move, after which the source may remove the file it dragged.
Qt::DropAction FileDropAction(Qt::DropActions Possible);

// Takes every drag of local files over a window, wherever it lands: on the window itself and
// on each of its controls, memos and edit fields included, which would otherwise take the
// drag as a text or refuse it. The files go to OnDropFiles once the drop has returned, so
// that the program the drag came from is not held up by what the window then does (reading
// large files, a message box). Drags of text go to the control under the pointer as before.
// Controls added to the window later are watched as well.
class TFileDropTarget : public QObject {
public:
    using TDropFilesEvent = std::function<void(const std::vector<std::string>& FileNames)>;
    TFileDropTarget(QWidget* Window, TDropFilesEvent OnDropFiles);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    TDropFilesEvent FOnDropFiles;
    // Whether the drag that entered last carries local files (asked once when it enters a
    // control, not at every move of the pointer).
    bool FFileDrag = false;
    void Watch(QWidget* W);
};
