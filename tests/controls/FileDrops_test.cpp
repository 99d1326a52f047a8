#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

#include "AdvancedMemo.h"
#include "Drops.h"
#include "FileDrops.h"
#include "MemoRefusals.h"

namespace {

// Data that counts how often each of its formats is taken.
class TCountedMimeData : public QMimeData {
public:
    mutable int UrlTakes = 0, TextTakes = 0;

protected:
    QVariant retrieveData(const QString& Format, QMetaType Type) const override {
        if (Format == QLatin1String("text/uri-list")) ++UrlTakes;
        if (Format == QLatin1String("text/plain")) ++TextTakes;
        return QMimeData::retrieveData(Format, Type);
    }
};

}  // namespace

// The files an address names on this machine: percent-encoded bytes are the bytes of the
// name (also where they are no UTF-8); a host other than this machine, another scheme or a
// path that is not absolute names none.
TEST(FileDrops, LocalFileOfUrl) {
    struct TCase {
        QUrl Url;
        std::string File;
    };
    const std::string host = QSysInfo::machineHostName().toStdString();
    const TCase cases[] = {
        {QUrl("file:///tmp/a.txt"), "/tmp/a.txt"},
        {QUrl("FILE:///tmp/a.txt"), "/tmp/a.txt"},
        {QUrl("file:///tmp/some%20folder/a%C3%A4.txt"), "/tmp/some folder/a\xC3\xA4.txt"},
        {QUrl("file:///tmp/latin%E4%FF.txt"), "/tmp/latin\xE4\xFF.txt"},
        {QUrl("file:///tmp/hash%23and%25percent"), "/tmp/hash#and%percent"},
        {QUrl::fromLocalFile("/tmp/a b#c%d\xC3\xA4.txt"), "/tmp/a b#c%d\xC3\xA4.txt"},
        {QUrl("file://localhost/tmp/a.txt"), "/tmp/a.txt"},
        {QUrl(QString::fromStdString("file://" + host + "/tmp/a.txt")), host.empty() ? "" : "/tmp/a.txt"},
        {QUrl("file://fileserver.example/share/a.txt"), ""},
        {QUrl("http://example.com/a.txt"), ""},
        {QUrl("https://example.com/tmp/a.txt"), ""},
        {QUrl("file:relative.txt"), ""},
        {QUrl(), ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(LocalFileOfUrl(c.Url), c.File) << c.Url.toString().toStdString();
}

// A drag's local files in their order; a drag without a list of addresses, or with web
// addresses only, has none, and its text is not even asked for.
TEST(FileDrops, DraggedLocalFilesAndTheirAction) {
    TCountedMimeData files;
    files.setUrls({QUrl("file:///b.txt"), QUrl("http://example.com/"), QUrl("file:///a%20b.txt")});
    files.setText(QStringLiteral("file:///b.txt\nhttp://example.com/\nfile:///a%20b.txt"));
    EXPECT_EQ(DraggedLocalFiles(&files), (std::vector<std::string>{"/b.txt", "/a b.txt"}));
    EXPECT_EQ(files.TextTakes, 0);
    // As a file manager writes the list: CR LF after each address.
    QMimeData raw;
    raw.setData(QStringLiteral("text/uri-list"), "file:///one.txt\r\nfile:///two%C3%A4.txt\r\n");
    EXPECT_EQ(DraggedLocalFiles(&raw), (std::vector<std::string>{"/one.txt", "/two\xC3\xA4.txt"}));
    TCountedMimeData web;
    web.setUrls({QUrl("http://example.com/a.txt")});
    web.setText(QStringLiteral("http://example.com/a.txt"));
    EXPECT_TRUE(DraggedLocalFiles(&web).empty());
    TCountedMimeData text;
    text.setText(QStringLiteral("file:///not/an/address/list.txt"));
    EXPECT_TRUE(DraggedLocalFiles(&text).empty());
    EXPECT_EQ(text.TextTakes + text.UrlTakes, 0);
    EXPECT_TRUE(DraggedLocalFiles(nullptr).empty());

    EXPECT_EQ(FileDropAction(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction), Qt::CopyAction);
    EXPECT_EQ(FileDropAction(Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
    EXPECT_EQ(FileDropAction(Qt::MoveAction), Qt::IgnoreAction);
}

// A window's file drop target takes files dropped on the window, on its memo and edit fields
// and on a control added later, with a copy, and hands them on once the drop has returned;
// the controls keep their text. A text dropped on an edit field stays a text drop there, and
// a dialog of the window (a window of its own) is left alone.
TEST(FileDrops, WindowTakesFilesOverItsControls) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* memo = new TAdvancedMemo(&window);
    layout->addWidget(edit);
    layout->addWidget(memo);
    std::vector<std::vector<std::string>> dropped;
    new TFileDropTarget(&window, [&](const std::vector<std::string>& Files) { dropped.push_back(Files); });
    auto* later = new QLineEdit(&window);
    layout->addWidget(later);
    window.resize(300, 300);
    window.show();
    QApplication::processEvents();
    const std::vector<std::string> files = {"/tmp/x.txt", "/tmp/y z.txt"};
    for (const bool withText : {false, true})
        for (QWidget* on : {static_cast<QWidget*>(memo), static_cast<QWidget*>(edit), static_cast<QWidget*>(later),
                            static_cast<QWidget*>(&window)}) {
            const std::string where = std::string(on->metaObject()->className()) + (withText ? ", text" : "");
            edit->setText(QStringLiteral("edit"));
            later->setText(QStringLiteral("later"));
            memo->SetText("memo");
            dropped.clear();
            std::unique_ptr<QMimeData> data = FileDragData({files[0], files[1]}, withText);
            const QPoint at = on == &window ? QPoint(1, 1) : MiddleInWindow(on);
            const TDropAnswer answer = DragAndDropAt(&window, at, data.get());
            EXPECT_TRUE(dropped.empty()) << where << ": handed on after the drop returned";
            QApplication::processEvents();
            EXPECT_TRUE(answer.Accepted) << where;
            EXPECT_EQ(answer.Action, Qt::CopyAction) << where;
            EXPECT_EQ(dropped, std::vector<std::vector<std::string>>{files}) << where;
            EXPECT_EQ(edit->text().toStdString(), "edit") << where;
            EXPECT_EQ(later->text().toStdString(), "later") << where;
            EXPECT_EQ(memo->Text(), "memo") << where;
        }
    // The list of addresses is taken once as the drag enters, not at each move.
    TCountedMimeData counted;
    counted.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
    QWidget* viewport = DropTargetAt(&window, MiddleInWindow(memo));
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &counted, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    for (int i = 0; i < 50; ++i) {
        QDragMoveEvent move(at + QPoint(i % 5, 0), Qt::CopyAction, &counted, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_TRUE(move.isAccepted());
    }
    EXPECT_EQ(counted.UrlTakes, 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);

    // A text stays a text.
    dropped.clear();
    edit->setText(QStringLiteral("edit"));
    QMimeData text;
    text.setText(QStringLiteral("typed"));
    EXPECT_TRUE(DragAndDropAt(&window, MiddleInWindow(edit), &text).Accepted);
    QApplication::processEvents();
    EXPECT_NE(edit->text().indexOf(QStringLiteral("typed")), -1) << edit->text().toStdString();
    EXPECT_TRUE(dropped.empty());

    // A dialog of the window: its memo refuses the files, and nothing is handed on.
    auto* dialog = new QDialog(&window);
    auto* dialogMemo = new TAdvancedMemo(dialog);
    (new QVBoxLayout(dialog))->addWidget(dialogMemo);
    dialog->resize(200, 200);
    dialog->show();
    QApplication::processEvents();
    dialogMemo->SetText("rules");
    std::unique_ptr<QMimeData> data = FileDragData({files[0]}, true);
    EXPECT_FALSE(DragAndDropAt(dialog, MiddleInWindow(dialogMemo->viewport()), data.get()).Accepted);
    QApplication::processEvents();
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(dialogMemo->Text(), "rules");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    delete dialog;
}
