// Start-up of the program object up to the first shown main window: construction, a schema
// of the size of this program's (7 pages, 104 items, two stored combo boxes), the start
// settings file, the splash window, the framework menus and the show. The peer is a bare
// main window with the same menu bar shown without any framework work, run in the same
// process, so the difference is what the framework adds. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "QNLProgObj.h"
#include "ZelConfig.h"
#include "ZelSplashScreen.h"

namespace {

QApplication& App()
{
    static int Argc = 1;
    static char Name[] = "framework_startup_bench";
    static char* Argv[] = {Name, nullptr};
    static QApplication* A = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(Argc, Argv);
    }();
    return *A;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir D;
    return D;
}

void BuildForm(QMainWindow& W)
{
    W.resize(515, 590);
    W.menuBar()->addMenu("File");
    QMenu* S = W.menuBar()->addMenu("m_settings");
    S->setObjectName("m_settings");
    W.menuBar()->addMenu("List");
}

void BM_ProgObjStartupToShownWindow(benchmark::State& State)
{
    App();
    qputenv("XDG_CONFIG_HOME", Folder().path().toUtf8());
    SetProgramFolderOverride(Folder().path().toStdString());
    const QImage Splash = MakeProgramPicture("Lexavo", "Words and syllables", 480, 300);
    for (auto _ : State) {
        auto W = std::make_unique<QMainWindow>();
        BuildForm(*W);
        auto* Length = new QComboBox(W.get());
        auto* Number = new QComboBox(W.get());
        Length->setEditable(true);
        Number->setEditable(true);
        auto* L1 = new QLabel(W.get());
        auto* L2 = new QLabel(W.get());
        auto* P = new TQNLProgObj(W.get());
        P->ProgID = "LX";
        P->SetProgName("Lexavo");
        P->ProgNameDE = "Lexavoro";
        P->SetProgFileExtSettings("lxs");
        P->SetLanguages({langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR, langRU, langSR,
                         langBG, langAR, langJA, langZHSIMP});
        P->SettingsTabAutoStart = true;
        P->SetImgSplashScreenEN(Splash);
        P->UseCommandLineOverride = true;
        P->AddStoredComboBox(Length, "creator", "length", "3-6");
        P->AddStoredComboBox(Number, "creator", "number", "6");
        int32_t Id = 0;
        for (int Page = 0; Page < 7; ++Page) {
            const int32_t T = P->AddSettingsTab(15, "page" + std::to_string(Page));
            for (int i = 0; i < 15 && Id < 104; ++i, ++Id)
                P->AddSettingsCheckBox(T, 20, false, "key" + std::to_string(Id), Id % 2 == 0, Id);
        }
        P->AddLinkLabel(L1);
        P->AddLinkLabel(L2);
        P->ProgObjStartup();
        P->SetInfoHelpTexts(110, 111, 112, 113, 114);
        W->show();
        QApplication::processEvents();
        State.PauseTiming();
        if (SplashScreenForm) SplashScreenForm->close();
        W.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
    SetProgramFolderOverride("");
}
BENCHMARK(BM_ProgObjStartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeerBareMainWindowShown(benchmark::State& State)
{
    App();
    for (auto _ : State) {
        auto W = std::make_unique<QMainWindow>();
        BuildForm(*W);
        new QComboBox(W.get());
        new QComboBox(W.get());
        new QLabel(W.get());
        new QLabel(W.get());
        W->setWindowTitle("Lexavo");
        W->show();
        QApplication::processEvents();
        State.PauseTiming();
        W.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PeerBareMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
