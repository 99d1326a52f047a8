// What a memo's tests need to make it refuse a paste or drop and to see what it said: a
// source that offers text and hands over none, a process that finds hardly any memory free,
// the keys and drops that bring a text in, and the message boxes shown meanwhile.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A source that offers text but hands over an empty one, as the clipboard of another
// program does when its owner gives no answer in time. Takes counts how often it is asked.
class TTextThatNeverCame : public QMimeData {
public:
    explicit TTextThatNeverCame(int* Takes = nullptr) : FTakes(Takes) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& Format) const override { return Format == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override {
        if (FTakes) ++*FTakes;
        return QString();
    }

private:
    int* FTakes;
};

// For as long as it lives, the process may take only Headroom bytes of address space beyond
// what it holds now (the soft limit; the old one comes back at the end). Every text is then
// too large for the memory a memo finds free, though nothing large is ever allocated.
class TAddressSpaceHeadroom {
public:
    explicit TAddressSpaceHeadroom(uint64_t Headroom) {
        uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        FOk = pages > 0 && ::getrlimit(RLIMIT_AS, &FSaved) == 0;
        rlimit small = FSaved;
        small.rlim_cur = pages * uint64_t(::sysconf(_SC_PAGESIZE)) + Headroom;
        if (FSaved.rlim_max != RLIM_INFINITY && small.rlim_cur > FSaved.rlim_max) small.rlim_cur = FSaved.rlim_max;
        FOk = FOk && ::setrlimit(RLIMIT_AS, &small) == 0;
    }
    ~TAddressSpaceHeadroom() {
        if (FOk) ::setrlimit(RLIMIT_AS, &FSaved);
    }
    TAddressSpaceHeadroom(const TAddressSpaceHeadroom&) = delete;
    TAddressSpaceHeadroom& operator=(const TAddressSpaceHeadroom&) = delete;
    bool Ok() const { return FOk; }

private:
    rlimit FSaved{};
    bool FOk = false;
};

// Ctrl+V on a memo, pressed and released as on the keyboard.
inline void PasteWithKeys(QWidget* Memo) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(Memo, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(Memo, &release);
}

// Data dragged onto the middle of a memo and dropped there.
inline void DropOnMemo(QPlainTextEdit* Memo, QMimeData* Data) {
    QWidget* target = Memo->viewport();
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The texts of the message boxes shown once the event loop has had its turn; each is closed.
inline std::vector<std::string> TakeMessageBoxes() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    std::vector<std::string> texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            texts.push_back(box->text().toStdString());
            box->close();
        }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

// The ways a memo refuses a text it is brought, and the start of what it says then.
struct TRefusalCase {
    const char* Name;
    bool Drop;       // else a paste with Ctrl+V
    bool NeverCame;  // else a text too large for the free memory
    const char* Said;
};

inline constexpr TRefusalCase kRefusalCases[] = {
    {"a paste of a text that never came", false, true, "The text on the clipboard could not be read."},
    {"a drop of a text that never came", true, true, "The dragged text could not be read."},
    {"a paste of a text too large", false, false, "The text is too large for the free memory"},
    {"a drop of a text too large", true, false, "The text is too large for the free memory"},
};

// Brings Memo the text of Case: a source whose text never comes, or a small text while the
// process finds hardly any memory free; put on the clipboard and pasted, or dropped. False
// when the memory could not be limited.
inline bool BringRefusedText(QPlainTextEdit* Memo, const TRefusalCase& Case) {
    std::unique_ptr<QMimeData> data(Case.NeverCame ? new TTextThatNeverCame : new QMimeData);
    if (!Case.NeverCame) data->setText(QStringLiteral("brought"));
    if (!Case.Drop) QApplication::clipboard()->setMimeData(data.release());
    std::optional<TAddressSpaceHeadroom> little;
    if (!Case.NeverCame && !little.emplace(4 << 20).Ok()) return false;
    if (Case.Drop) DropOnMemo(Memo, data.get());
    else PasteWithKeys(Memo);
    return true;
}
