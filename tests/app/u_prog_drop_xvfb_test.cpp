// Files and texts dragged from another program onto the main window in a real X server: a
// drag source of its own process (this test binary again) starts a drag as file managers do,
// offering the files' addresses (text/uri-list) alone or with the same addresses as text
// beside them, and the server's pointer, moved through XTEST, carries it over the window's
// memos, edit fields, buttons, labels and tab bar and lets it go there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "AdvancedMemo.h"
#include "CreatorSettings.h"
#include "Judges.h"
#include "MemoRefusals.h"
#include "Patience.h"
#include "ProgramFolders.h"
#include "QNLProgObj.h"
#include "RealXServer.h"
#include "RunCommand.h"
#include "SelfExe.h"
#include "WhenModal.h"
#include "XTestPointer.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "u_prog.h"

namespace fs = std::filesystem;

namespace {

// What the drag source says on its standard output starts with this.
constexpr const char* kSaid = "LEXAVO-DRAG ";

// The formats a drag source offers; with NeverText, also a text that it hands over empty,
// as a source does that offers text and cannot convert its files' addresses to it.
class TSourceData : public QMimeData {
public:
    bool NeverText = false;
    QStringList formats() const override {
        QStringList f = QMimeData::formats();
        if (NeverText) f << QStringLiteral("text/plain");
        return f;
    }
    bool hasFormat(const QString& Format) const override { return formats().contains(Format); }

protected:
    QVariant retrieveData(const QString& Format, QMetaType Type) const override {
        if (NeverText && Format == QLatin1String("text/plain")) return QString();
        return QMimeData::retrieveData(Format, Type);
    }
};

// The drag source: a small window in the top left corner of the screen. Told on its standard
// input "drag X Y LIST TEXT" (the list of addresses and the text percent-encoded, "-" for
// none, "!" for a text that never comes), it presses the pointer's button over itself, starts a drag offering those formats
// (copy, move or link, with a move proposed, as file managers drag files), carries it in
// steps to the point X, Y of the screen and says "arrived"; told "release", it lets the
// button go and says "done" and the action the target answered.
class TDragSource : public QWidget {
public:
    TDragSource() {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(0, 0, 120, 80);
        connect(&FInput, &QSocketNotifier::activated, this, [this] { ReadInput(); });
        connect(&FSteps, &QTimer::timeout, this, [this] { Step(); });
        FSteps.setInterval(20);
    }
    bool Quit = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 230, 160));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("drag source"));
    }
    void mousePressEvent(QMouseEvent* E) override {
        if (E->button() != Qt::LeftButton || !FPending) return;
        FPending = false;
        auto* data = new TSourceData;
        if (FList != "-") data->setData(QStringLiteral("text/uri-list"), QByteArray::fromPercentEncoding(FList));
        data->NeverText = FText == "!";
        if (FText != "-" && !data->NeverText) data->setText(QString::fromUtf8(QByteArray::fromPercentEncoding(FText)));
        FStart = mapToGlobal(rect().center());
        FStep = 0;
        FSteps.start();
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        FSteps.stop();
        Say("done " + std::to_string(int(action)));
    }

private:
    QSocketNotifier FInput{STDIN_FILENO, QSocketNotifier::Read};
    QTimer FSteps;
    TXTestPointer FPointer;
    std::string FBuffer;
    bool FPending = false;
    QByteArray FList, FText;
    QPoint FStart, FTarget;
    int FStep = 0;
    static constexpr int kSteps = 12;

    static void Say(const std::string& What) { std::cout << kSaid << What << std::endl; }

    void ReadInput() {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            FInput.setEnabled(false);
            Quit = true;
            return;
        }
        FBuffer.append(buf, size_t(n));
        for (size_t eol; (eol = FBuffer.find('\n')) != std::string::npos;) {
            const QList<QByteArray> words = QByteArray::fromStdString(FBuffer.substr(0, eol)).split(' ');
            FBuffer.erase(0, eol + 1);
            if (words.value(0) == "drag" && words.size() == 5) {
                FTarget = QPoint(words[1].toInt(), words[2].toInt());
                FList = words[3];
                FText = words[4];
                FPending = true;
                const QPoint here = mapToGlobal(rect().center());
                FPointer.MoveTo(here.x(), here.y());
                FPointer.Press();
            } else if (words.value(0) == "release") {
                FSteps.stop();
                FPointer.Release();
            } else if (words.value(0) == "quit") {
                Quit = true;
            }
        }
    }

    // One step of the way to the target. There the pointer trembles by a pixel, as a hand
    // does, until it is let go: the source tells the target where the drag is only after the
    // target answered its last message, so a drag that stood still would leave the target
    // with a place on the way.
    void Step() {
        const QPoint at = FStep < kSteps ? FStart + (FTarget - FStart) * ++FStep / kSteps
                                         : FTarget + QPoint(++FStep % 2, 0);
        FPointer.MoveTo(at.x(), at.y());
        if (FStep == kSteps) {
            FPointer.Sync();
            Say("arrived");
        }
    }
};

// Notes the drags the window system hands to the program's windows, wherever they go on to:
// the last position of a move (on the screen) and each drop or leave.
class TDragWatch : public QObject {
public:
    TDragWatch() { qApp->installEventFilter(this); }
    ~TDragWatch() override { qApp->removeEventFilter(this); }
    QPoint LastMove{-1, -1};
    QWindow* LastWindow = nullptr;  // the window that took the last move
    int Ends = 0;
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (!Watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(Watched);
        if (E->type() == QEvent::DragMove) {
            LastMove = window->mapToGlobal(static_cast<QDragMoveEvent*>(E)->position().toPoint());
            LastWindow = window;
        }
        else if (E->type() == QEvent::Drop || E->type() == QEvent::DragLeave)
            ++Ends;
        return false;
    }
};

// The drag source in a process of its own, and what it said.
class TDragSourceProcess {
public:
    TDragSourceProcess() : FProcess({SelfExe(), "--gtest_filter=RealXServer.InnerDragSource"}, {"LEXAVO_DRAG_SOURCE=1"}) {}
    ~TDragSourceProcess() {
        FProcess.Write("quit\n");
        FProcess.CloseInput();
        QElapsedTimer t;
        t.start();
        while (FProcess.Running() && t.elapsed() < kPatienceMs) ::usleep(2000);
        FProcess.Kill();
    }
    void Tell(const std::string& Line) { FProcess.Write(Line + "\n"); }
    // Runs the event loop until the source has said a line starting with What (the rest
    // of the line then), or the test's patience is at its end (nullopt).
    std::optional<std::string> AwaitSaid(const std::string& What) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kPatienceMs) {
            for (size_t eol; (eol = FOutput.find('\n')) != std::string::npos;) {
                std::string line = FOutput.substr(0, eol);
                FOutput.erase(0, eol + 1);
                if (line.rfind(kSaid, 0) != 0) continue;
                line.erase(0, std::strlen(kSaid));
                if (line.rfind(What, 0) == 0) return line.substr(What.size());
            }
            if (!FProcess.Running()) return std::nullopt;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            FOutput += FProcess.ReadAvailable();
            ::usleep(2000);
        }
        return std::nullopt;
    }

private:
    TChildProcess FProcess;
    std::string FOutput;
};

// Runs the event loop until Done, or the test's patience is at its end; Done's last answer.
bool AwaitTrue(const std::function<bool()>& Done) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < kPatienceMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(2000);
    }
    return Done();
}

// Formats a drag offers: its list of addresses and its text (none when empty).
struct TOffer {
    std::string List;
    std::string Text;
    bool NeverText = false;  // a text is offered and handed over empty
};

// How a file manager offers files besides their list of addresses.
enum class TBeside { Nothing, Text, TextThatNeverComes };

// The offer of a file manager for Files: their addresses, alone or also as text.
TOffer FileOffer(const std::vector<fs::path>& Files, TBeside Beside) {
    TOffer offer;
    for (const fs::path& f : Files) {
        const std::string url = QUrl::fromLocalFile(QString::fromStdString(f.string())).toEncoded().toStdString();
        offer.List += url + "\r\n";
        if (!offer.Text.empty()) offer.Text += "\n";
        offer.Text += url;
    }
    if (Beside != TBeside::Text) offer.Text.clear();
    offer.NeverText = Beside == TBeside::TextThatNeverComes;
    return offer;
}

const char* Describe(TBeside Beside) {
    return Beside == TBeside::Nothing ? "alone" : Beside == TBeside::Text ? "with text" : "with a text that never comes";
}

std::string Encoded(const std::string& S) {
    return S.empty() ? "-" : QByteArray::fromStdString(S).toPercentEncoding().toStdString();
}

// The source drags Offer to the point At of the screen, waits there until the program has
// seen the drag arrive (within the pixel the pointer trembles by), takes a screenshot (Shot,
// unless empty) and lets go; the action the program answered (Qt::DropAction), or -1 when
// the drag went wrong.
int DragAndDrop(TDragSourceProcess& Source, TDragWatch& Watch, QPoint At, const TOffer& Offer,
                const std::string& Shot = {}) {
    Watch.LastMove = QPoint(-1, -1);
    Source.Tell("drag " + std::to_string(At.x()) + " " + std::to_string(At.y()) + " " + Encoded(Offer.List) + " " +
                (Offer.NeverText ? std::string("!") : Encoded(Offer.Text)));
    if (!Source.AwaitSaid("arrived")) return -1;
    // Let go also when the drag did not arrive, so that the next one starts afresh.
    const bool arrived = AwaitTrue([&] { return (Watch.LastMove - At).manhattanLength() <= 1; });
    Settle(50);
    if (!Shot.empty()) RunCommand("import -window root '" + Shot + "'");
    const int ends = Watch.Ends;
    Source.Tell("release");
    const std::optional<std::string> done = Source.AwaitSaid("done ");
    if (!arrived || !done || !AwaitTrue([&] { return Watch.Ends > ends; })) return -1;
    // The files load once the drop has returned.
    Settle(100);
    return std::atoi(done->c_str());
}

QPoint MiddleOnScreen(QWidget* W) { return W->mapToGlobal(W->rect().center()); }

}  // namespace

TEST(RealXServer, InnerDragSource) {
    if (!std::getenv("LEXAVO_DRAG_SOURCE")) GTEST_SKIP() << "the drag source of the drop test";
    TDragSource source;
    source.show();
    ASSERT_TRUE(TXTestPointer().Ok()) << "the X server has XTEST";
    std::cout << kSaid << "ready" << std::endl;
    while (!source.Quit) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// Files dropped from another program onto each memo of both tabs, the edit fields, buttons,
// labels and the tab bar load into the syllable list on the creator tab and into the
// counter's input on the counter tab, their list of addresses alone or with the addresses
// as text beside it, with a copy; a text stays a text drop into the memo under the pointer;
// the creator's rule editor, a window of its own, refuses files and says nothing.
TEST(RealXServer, InnerFileDropsFromAnotherProgram) {
    const char* shots = std::getenv("LEXAVO_XVFB_DROP");
    if (!shots) GTEST_SKIP() << "runs only inside the xvfb test";
    const std::string shot = shots;
    auto snap = [&](const std::string& Name) { return shot.empty() ? std::string() : shot + "_" + Name + ".png"; };
    const TProgramFolders folders("lexavo_xvfb_drop");
    const fs::path one = folders.Root / "some folder" / "one \xC3\xA4.txt", two = folders.Root / "two.txt";
    fs::create_directories(one.parent_path());
    std::ofstream(one, std::ios::binary) << " a\r\n\xC3\xA4 ";
    std::ofstream(two, std::ios::binary) << "\tb\r\n";
    const std::string oneText = " a\r\n\xC3\xA4 ", bothText = "a\r\n\xC3\xA4\r\nb";

    auto w = std::make_unique<Tprog>();
    std::vector<std::string> messages;
    w->OnShowMessage = [&](const std::string&, const std::string& T, bool) { messages.push_back(T); };
    w->setGeometry(200, 60, 900, 650);
    w->show();
    Settle(300);
    TDragSourceProcess source;
    ASSERT_TRUE(source.AwaitSaid("ready")) << "the drag source started";
    TDragWatch watch;
    TAdvancedMemo* const memos[] = {w->m_silben, w->m_creator_out, w->m_counter_in, w->m_counter_out};
    auto fillMemos = [&] {
        for (TAdvancedMemo* m : memos) m->SetText("kept " + m->objectName().toStdString());
    };

    struct TSpot {
        QWidget* Tab;
        QWidget* Control;
    };
    const TSpot spots[] = {
        {w->tab_creator, w->m_silben},     {w->tab_creator, w->m_creator_out}, {w->tab_counter, w->m_counter_in},
        {w->tab_counter, w->m_counter_out}, {w->tab_creator, w->cb_laenge},    {w->tab_creator, w->bt_create},
        {w->tab_creator, w->la_silben},    {w->tab_creator, w->pc->tabBar()},  {w->tab_counter, w->bt_count},
        {w->tab_counter, w->la_input_counter},
    };
    for (const TBeside beside : {TBeside::Nothing, TBeside::Text, TBeside::TextThatNeverComes})
        for (const TSpot& spot : spots) {
            const std::string name = spot.Control->objectName().toStdString();
            const std::string shotName = name + (beside == TBeside::Text                 ? "_text"
                                                 : beside == TBeside::TextThatNeverComes ? "_never"
                                                                                         : "");
            const std::string where = std::string(Describe(beside)) + " on " + name;
            w->pc->setCurrentWidget(spot.Tab);
            fillMemos();
            Settle(50);
            messages.clear();
            const bool twoFiles = spot.Control == w->m_creator_out || spot.Control == w->m_counter_out;
            const TOffer offer = FileOffer(twoFiles ? std::vector<fs::path>{one, two} : std::vector<fs::path>{one},
                                           beside);
            const int action = DragAndDrop(source, watch, MiddleOnScreen(spot.Control), offer,
                                           spot.Control == w->m_counter_in ? snap("over_" + shotName) : "");
            EXPECT_EQ(action, int(Qt::CopyAction)) << where;
            TAdvancedMemo* loaded = spot.Tab == w->tab_creator ? w->m_silben : w->m_counter_in;
            EXPECT_EQ(loaded->Text(), twoFiles ? bothText : oneText) << where;
            for (TAdvancedMemo* m : memos) {
                if (m != loaded) {
                    EXPECT_EQ(m->Text(), "kept " + m->objectName().toStdString()) << where;
                }
            }
            EXPECT_EQ(w->cb_laenge->currentText().toStdString().find("file:"), std::string::npos) << where;
            EXPECT_TRUE(messages.empty()) << where << ": " << (messages.empty() ? "" : messages[0]);
            if (!shot.empty() && (spot.Control == w->m_counter_in || spot.Control == w->m_creator_out))
                RunCommand("import -window root '" + snap("after_" + shotName) + "'");
        }

    // Text stays a text drop, a web address with its text as well.
    const TOffer texts[] = {{"", "dropped words"}, {"http://example.com/a.txt\r\n", "http://example.com/a.txt"}};
    for (TAdvancedMemo* m : {w->m_silben, w->m_counter_in})
        for (const TOffer& t : texts) {
            const std::string where = t.Text + " on " + m->objectName().toStdString();
            w->pc->setCurrentWidget(m == w->m_silben ? w->tab_creator : w->tab_counter);
            fillMemos();
            Settle(50);
            messages.clear();
            // A text goes as the source proposes (here a move, which the source carries out).
            const int action = DragAndDrop(source, watch, MiddleOnScreen(m), t);
            EXPECT_EQ(action, int(Qt::MoveAction)) << where;
            // Below the only line: at the end of the text.
            EXPECT_EQ(m->Text(), "kept " + m->objectName().toStdString() + t.Text) << where;
            EXPECT_TRUE(messages.empty()) << where;
            if (!shot.empty() && m == w->m_counter_in && !t.List.empty()) {
                Settle(50);
                RunCommand("import -window root '" + snap("web_address") + "'");
            }
            m->undo();
            EXPECT_EQ(m->Text(), "kept " + m->objectName().toStdString()) << where << ": one undo takes it out";
        }

    // The rule editor of the creator, a memo in a dialog of the settings window.
    w->pc->setCurrentWidget(w->tab_creator);
    w->m_silben->SetText("list");
    const auto [sw, editRules] = ShowCreatorSettings(*w);
    Settle(200);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(editRules, nullptr);
    std::string before, after;
    std::vector<int> actions;
    std::vector<bool> reached;
    bool placed = false;
    std::vector<std::string> said;
    WhenModal([&](QWidget* d) {
        if (auto* rules = d->findChild<TAdvancedMemo*>("memo_input")) {
            // The window manager places the dialog once it is shown (late on a busy machine): drag
            // when the dialog is drawn where it stands, its memo under the spot.
            placed = AwaitTrue([&] {
                const QPoint at = MiddleOnScreen(rules);
                Settle(50);
                QWidget* under = QApplication::widgetAt(at);
                return d->windowHandle() && d->windowHandle()->isExposed() && at == MiddleOnScreen(rules) &&
                       under && (under == rules || rules->isAncestorOf(under));
            });
            before = rules->Text();
            for (const TBeside beside : {TBeside::Nothing, TBeside::Text, TBeside::TextThatNeverComes}) {
                actions.push_back(DragAndDrop(source, watch, MiddleOnScreen(rules), FileOffer({one}, beside),
                                              beside == TBeside::Text ? snap("over_rule_editor") : ""));
                reached.push_back(watch.LastWindow == d->windowHandle());
            }
            said = TakeMessageBoxes();
            after = rules->Text();
        }
        d->findChild<QPushButton*>("bt_cancel")->click();
    });
    editRules->click();
    EXPECT_TRUE(placed) << "the rule editor stood under the pointer";
    EXPECT_EQ(reached, std::vector<bool>(3, true)) << "each drag reached the rule editor";
    EXPECT_EQ(actions, std::vector<int>(3, int(Qt::IgnoreAction))) << "refused";
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(after == before) << "the rules stay";
    EXPECT_EQ(after.find("file:"), std::string::npos);
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w->m_silben->Text(), "list");
    delete sw;
}

TEST(RealXServer, FilesDroppedFromAnotherProgram) {
    if (std::getenv("LEXAVO_XVFB_DROP") || std::getenv("LEXAVO_DRAG_SOURCE")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    ExpectInnerRunWithShotsPasses("LEXAVO_XVFB_DROP", 120, "InnerFileDropsFromAnotherProgram", "drop");
}
