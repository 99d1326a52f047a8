#include "QNLApplication.h"

#include <QTimer>

#include <cstdio>
#include <exception>
#include <new>

TQNLApplication::TQNLApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

TQNLApplication* TQNLApplication::Instance() { return dynamic_cast<TQNLApplication*>(QCoreApplication::instance()); }

bool TQNLApplication::notify(QObject* Receiver, QEvent* E) {
    try {
        return QApplication::notify(Receiver, E);
    } catch (const std::bad_alloc&) {
        Failed(true, std::string());
    } catch (const std::exception& Ex) {
        Failed(false, Ex.what());
    } catch (...) {
        Failed(false, "unknown error");
    }
    return false;
}

void TQNLApplication::Failed(bool OutOfMemory, const std::string& Text) {
    // One report for a burst of failures (a layout that fails on every paint), shown when
    // the handler that failed is gone and memory may be free again.
    if (FReportPending) return;
    FReportPending = true;
    FPendingOutOfMemory = OutOfMemory;
    try {
        FPendingText = Text;
        QTimer::singleShot(0, this, [this] {
            FReportPending = false;
            const bool outOfMemory = FPendingOutOfMemory;
            const std::string text = std::move(FPendingText);
            FPendingText.clear();
            if (OnHandlerFailure) OnHandlerFailure(outOfMemory, text);
            else std::fprintf(stderr, "%s\n", outOfMemory ? "out of memory" : text.c_str());
        });
    } catch (...) {
        // Not even the report could be queued: the next failure tries again.
        FReportPending = false;
    }
}
