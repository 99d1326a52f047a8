/*
 * Runs the instance manager against real processes: the test binary starts itself again as the
 * later instance, while the first instance usually lives in the test process. A static object
 * reads the command line before main and, for such a start, plays the named role and leaves with
 * an exit code for the parent to check. The fixture points XDG_RUNTIME_DIR at a fresh folder for
 * each of its tests. The parent keeps its Qt event loop turning while it waits, because that is
 * where the first instance receives messages and fires the callbacks the tests record.
 */
#include "ZelInstanceManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/un.h>
#include <unistd.h>

#include "Patience.h"
#include "PlatformFiles.h"
#include "QNLProgObj.h"
#include "RunCommand.h"
#include "ZelConfig.h"

namespace {

// Has to be the first argument after the program path; the role follows as Args[2] and the
// parameters to hand over start at Args[3].
const char* const ChildSwitch = "--lexavo-instance-child";
const char* const TestProgID = "LX-Test";

// This test program doubles as the "later instance": started with ChildSwitch it plays the
// role named after it before any test runs, and ends.
std::vector<std::string> OwnArguments() {
    // A static constructor has no argc and argv, so the arguments come from procfs, where a NUL
    // ends each one. Splitting at the NUL keeps empty arguments as entries of their own.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> r;
    std::string a;
    while (std::getline(in, a, '\0')) r.push_back(a);
    return r;
}

// A later start of a program whose program object allows one instance only.
int RunProgObjChild(const std::vector<std::string>& Args) {
    // Has to happen before QApplication is built, which picks its platform then; a platform chosen
    // by the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget w;
    TQNLProgObj p(&w);
    p.ProgID = TestProgID;
    p.AllowMultipleInstances = false;
    p.UseCommandLineOverride = true;
    // Args holds at least three entries, as TChildRole checked; with exactly three the range is
    // empty and the start has no parameters.
    p.CommandLineOverride.assign(Args.begin() + 3, Args.end());
    const bool goesOn = p.ProgObjStartup();
    // Success needs all three signs together: startup refused, the closing flag set and the main
    // form held back. The 4 tells this failure from the 3 of the plain role.
    return !goesOn && p.InstanceWillBeClosed && !p.ShowMainForm ? 0 : 4;
}

// Qt gets a made-up argument list, so the role and its parameters reach the manager only through
// Params. The exit code is 0 if an earlier instance was found and 3 if this process became the
// first.
int RunChild(const std::vector<std::string>& Args) {
    if (Args[2] == "progobj") return RunProgObjChild(Args);
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TInstanceManager m(TestProgID, nullptr);
    m.Params.assign(Args.begin() + 3, Args.end());
    m.EnableNewInstanceNotifyProc = true;
    m.SetFirstInstanceToForeground = false;
    const std::string role = Args[2];
    const bool later = m.CheckInstance();
    if (role == "hold") {
        // std::endl flushes, so the parent reads the line at once through the pipe. The sleep
        // keeps the instance alive until it is killed, and its limit ends a child whose parent
        // died.
        std::cout << (later ? "later" : "first") << std::endl;
        QThread::sleep(60);
        return 0;
    }
    return later ? 0 : 3;
}

// Built during static initialisation, so a child never reaches main or a test. The size check is
// what lets RunChild use Args[2] and begin() + 3 unguarded.
struct TChildRole {
    TChildRole() {
        const auto args = OwnArguments();
        if (args.size() >= 3 && args[1] == ChildSwitch) {
            const int rc = RunChild(args);
            std::cout.flush();
            // _exit runs no static destructors and flushes no streams, hence the flush of
            // std::cout before it.
            _exit(rc);
        }
    }
} ChildRole;

// Done is asked again after each round of events and before the clock is read, so a result that
// arrives in the last round still counts. The short sleep keeps the loop from spinning.
bool WaitFor(const std::function<bool()>& Done, int Ms = kPatienceMs) {
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > Ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class InstanceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because setenv may invalidate the pointer. An empty Saved means the
        // variable was unset, which TearDown restores as unset and not as empty.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) Saved = old;
        Tmp = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(Tmp->isValid());
        setenv("XDG_RUNTIME_DIR", Tmp->path().toUtf8().constData(), 1);
        // A local socket's address holds a path of at most 107 bytes. A real runtime folder
        // (/run/user/<uid>) is short; where the temporary folder's path is too long for the
        // socket in it, the instances meet in a folder of /tmp.
        if (TInstanceManager(TestProgID, nullptr).SocketName().size() >= sizeof(sockaddr_un{}.sun_path)) {
            // Replacing Tmp deletes the first folder, so the variable has to be set again to the
            // new path.
            Tmp = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/lexavo-runtime-XXXXXX"));
            ASSERT_TRUE(Tmp->isValid());
            setenv("XDG_RUNTIME_DIR", Tmp->path().toUtf8().constData(), 1);
        }
    }
    void TearDown() override {
        if (Saved) setenv("XDG_RUNTIME_DIR", Saved->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }

    // Starts a later instance with the given arguments and waits for its end.
    int RunLater(const QStringList& Args, const QString& Role = QStringLiteral("second")) {
        std::vector<std::string> argv = {QCoreApplication::applicationFilePath().toStdString(),
                                         QString(ChildSwitch).toStdString(), Role.toStdString()};
        for (const QString& a : Args) argv.push_back(a.toStdString());
        TChildProcess p(argv);
        if (!p.Started()) return -1;
        // Blocking in Wait() here would stall the first instance, whose events run in this thread.
        // A child that outlasts the patience is killed and reaped, and -2 reports it.
        if (!WaitFor([&] { return !p.Running(); })) {
            p.Kill();
            p.Wait();
            return -2;
        }
        return p.Wait();
    }

    // The callbacks hold the fixture's address; the managers are locals of the test bodies and so
    // end before it.
    void Watch(TInstanceManager& M) {
        M.OnNewInstanceNotification = [this] { ++Wakes; };
        M.OnNewInstanceParams = [this](const TStrArray& P, bool B) {
            Received.push_back(P);
            Batch.push_back(B);
        };
    }

    std::unique_ptr<QTemporaryDir> Tmp;
    std::optional<std::string> Saved;
    int Wakes = 0;
    std::vector<TStrArray> Received;
    // Batch[i] belongs to Received[i], since one callback fills both.
    std::vector<bool> Batch;
};

}  // namespace

TEST(InstanceManagerNames, BuiltFromTheProgramKey) {
    TInstanceManager m("L-X ü9", nullptr);
    // The key is reduced to its ASCII letters and digits in lower case: "L-X ü9" becomes lx9. The
    // two names differ only in the letter behind it, M or F.
    EXPECT_EQ(m.MutexName(), "QNMlx9M7K3Q9XW2LM5TR8ZB4NV");
    EXPECT_EQ(m.BlockName(), "QNMlx9F7K3Q9XW2LM5TR8ZB4NV");
}

TEST(InstanceManagerProtocol, ParameterPayloadsAreCheckedStrictly) {
    const TStrArray p{"-x", "two words", "\xC3\xBC%1", ""};
    TStrArray back;
    ASSERT_TRUE(TInstanceManager::DecodeParams(TInstanceManager::EncodeParams(p), back));
    EXPECT_EQ(back, p);  // an empty parameter does not cut off the ones behind it

    const std::string good = TInstanceManager::EncodeParams({"abc"});
    // Each payload breaks one rule. "\x02\0\0\0" counts two items and brings none, the next
    // promises 255 bytes and has two, and the last counts 2147483647 items. The explicit lengths
    // keep the NUL bytes in the strings, and "b" stands apart so that it is not read as a hex
    // digit of \xFF.
    struct {
        const char* What;
        std::string Payload;
    } bad[] = {
        {"empty", ""},
        {"count without items", std::string("\x02\0\0\0", 4)},
        {"length past the end", std::string("\x01\0\0\0\xFF\0\0\0ab", 10)},
        {"trailing bytes", good + "x"},
        {"invalid UTF-8", TInstanceManager::EncodeParams({"a\xFF" "b"})},
        {"too many", std::string("\xFF\xFF\xFF\x7F", 4)},
    };
    for (const auto& b : bad) EXPECT_FALSE(TInstanceManager::DecodeParams(b.Payload, back)) << b.What;
}

TEST_F(InstanceManagerTest, SecondStartHandsItsArgumentsToTheFirst) {
    TInstanceManager first(TestProgID, nullptr);
    first.Params.clear();
    Watch(first);
    ASSERT_FALSE(first.CheckInstance());
    EXPECT_TRUE(first.IsFirstInstance());

    EXPECT_EQ(RunLater({"-x", "two words", "\xC3\xBC%1"}), 0);
    EXPECT_EQ(Wakes, 1);
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0], (TStrArray{"-x", "two words", "\xC3\xBC%1"}));
    EXPECT_FALSE(Batch[0]);

    // A batch start sends no wake-up but still its parameters.
    EXPECT_EQ(RunLater({"-batch", "file.txt"}), 0);
    EXPECT_EQ(Wakes, 1);
    ASSERT_EQ(Received.size(), 2u);
    EXPECT_TRUE(Batch[1]);

    // Without parameters: a wake-up and no parameter block.
    EXPECT_EQ(RunLater({}), 0);
    EXPECT_EQ(Wakes, 2);
    EXPECT_EQ(Received.size(), 2u);
}

TEST_F(InstanceManagerTest, RecoversFromTheLockOfACrashedInstance) {
    TChildProcess holder({QCoreApplication::applicationFilePath().toStdString(), QString(ChildSwitch).toStdString(),
                          "hold"});
    ASSERT_TRUE(holder.Started());
    std::string said;
    // The output may come in pieces, so the condition gathers them until a full line is there.
    // Only then is the lock known to be held.
    ASSERT_TRUE(WaitFor([&] { return (said += holder.ReadAvailable()).find('\n') != std::string::npos; }));
    ASSERT_EQ(said.substr(0, said.find('\n')), "first");
    TInstanceManager probe(TestProgID, nullptr);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(probe.LockFileName())));
    holder.Kill(SIGKILL);  // lock file and socket stay behind
    // -1 reports the end by a signal. Wait also reaps the child, so its process ID is gone before
    // the next CheckInstance.
    EXPECT_EQ(holder.Wait(), -1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(probe.LockFileName())));

    TInstanceManager first(TestProgID, nullptr);
    Watch(first);
    EXPECT_FALSE(first.CheckInstance());
    EXPECT_TRUE(first.IsFirstInstance());
    EXPECT_EQ(first.HandleOfFirstInstance(), uint32_t(QCoreApplication::applicationPid()));
    EXPECT_EQ(RunLater({"after"}), 0);
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0], TStrArray{"after"});
}

TEST_F(InstanceManagerTest, MalformedOversizedAndForeignMessagesAreDropped) {
    TInstanceManager first(TestProgID, nullptr);
    Watch(first);
    ASSERT_FALSE(first.CheckInstance());
    auto frame = [](uint32_t K, const std::string& P) { return TInstanceManager::EncodeFrame(K, P); };
    std::string oversized = frame(TInstanceManager::ParamBlockID, "");
    // Bytes 4 to 6 are the low bytes of the length, which then reads 0x00FFFFFF = 16777215. No
    // payload follows, so the server has to refuse on the header alone instead of waiting for the
    // rest.
    oversized[4] = oversized[5] = oversized[6] = '\xFF';  // 16 MiB announced
    struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"foreign kind", frame(74, "")},
        {"foreign text", "GET / HTTP/1.1\r\n\r\n"},
        {"oversized", oversized},
        {"wake-up with payload", frame(TInstanceManager::NewInstanceMessage, "x")},
        {"malformed parameters", frame(TInstanceManager::ParamBlockID, std::string("\x05\0\0\0", 4))},
        {"invalid UTF-8", frame(TInstanceManager::ParamBlockID, TInstanceManager::EncodeParams({"\xC0\x80"}))},
    };
    // Each case needs a connection of its own, because the server is expected to close it.
    for (const auto& c : cases) {
        QLocalSocket s;
        s.connectToServer(QString::fromStdString(first.SocketName()));
        ASSERT_TRUE(s.waitForConnected(kPatienceMs)) << c.What;
        s.write(c.Bytes.data(), qint64(c.Bytes.size()));
        s.flush();
        EXPECT_TRUE(WaitFor([&] { return s.state() == QLocalSocket::UnconnectedState; }))
            << c.What << ": connection not dropped";
        EXPECT_EQ(s.bytesAvailable(), 0) << c.What << ": answered";
    }
    EXPECT_EQ(Wakes, 0);
    EXPECT_TRUE(Received.empty());

    // The server still works afterwards; frames split over several writes arrive whole.
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(first.SocketName()));
    ASSERT_TRUE(s.waitForConnected(kPatienceMs));
    const std::string f = frame(TInstanceManager::ParamBlockID, TInstanceManager::EncodeParams({"ok"}));
    // Five bytes end inside the length field, so the server holds not even a whole header.
    s.write(f.data(), 5);
    s.flush();
    // Lets the server read the first piece alone; without this both writes could arrive as one.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    s.write(f.data() + 5, qint64(f.size() - 5));
    s.flush();
    ASSERT_TRUE(WaitFor([&] { return !Received.empty(); }));
    EXPECT_EQ(Received[0], TStrArray{"ok"});
    ASSERT_TRUE(WaitFor([&] { return s.bytesAvailable() > 0; }));
    // A valid frame is answered with the byte 1, which the dropped ones above never got.
    EXPECT_EQ(s.read(1), QByteArray(1, '\x01'));
}

TEST_F(InstanceManagerTest, ProgramObjectWithOneInstanceHandsOverAndShowsItsWindow) {
    QTemporaryDir progDir, userDir;
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", userDir.path().toUtf8());
    SetProgramFolderOverride(progDir.path().toStdString());
    ProgObjMessageHandler = [](const std::string&, const std::string&, bool) {};
    {
        // The inner block ends the program object before its window, and both before the overrides
        // are taken back.
        QWidget w;
        TQNLProgObj p(&w);
        p.ProgID = TestProgID;
        p.SetProgName("Lexavo");
        p.AllowMultipleInstances = false;
        p.UseCommandLineOverride = true;
        p.SplashScreenAutoShow = false;
        std::vector<std::pair<TStrArray, bool>> got;
        p.OnNewInstance = [&](const TStrArray& P, bool B) { got.emplace_back(P, B); };
        ASSERT_TRUE(p.ProgObjStartup());
        ASSERT_TRUE(p.InstanceManager);
        EXPECT_TRUE(p.InstanceManager->IsFirstInstance());
        // The window has to be hidden here, or its showing up after the last start would prove
        // nothing.
        EXPECT_FALSE(w.isVisible());

        EXPECT_EQ(RunLater({"-batch", "list one.txt"}, QStringLiteral("progobj")), 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, (TStrArray{"-batch", "list one.txt"}));
        EXPECT_FALSE(got[0].second);  // the batch processor is off
        EXPECT_FALSE(w.isVisible());   // a batch start does not wake the window

        EXPECT_EQ(RunLater({"words.txt"}, QStringLiteral("progobj")), 0);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(w.isVisible());  // the hidden window was shown
    }
    SetProgramFolderOverride("");
    qputenv("XDG_CONFIG_HOME", oldXdg);
    ProgObjMessageHandler = nullptr;
}
