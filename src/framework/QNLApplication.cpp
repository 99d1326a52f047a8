#include "QNLApplication.h"

#include "PlatformMemory.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

// Qt paints larger areas in parts on its global thread pool and waits for the parts. A part
// handed to a new thread that the system refuses (no address space left for the thread's
// stack, no more threads allowed) never runs, and the painting waits for ever. So the pool
// gets its threads now, while the program starts and memory is there, and keeps them: with
// all of them running and none expiring, painting never needs a new one. Keeping threads
// alone would not do: the first larger painting may come when memory is already short.
// Each thread takes its stack and the allocator's arena of address space (about 72 MB) from
// the start, where the memory checks of large texts count it; the first painting of the main
// window would have made the same threads. Under a limit of the address space they share
// the allocator's arena and take no more than an eighth of the limit (counted with arenas of
// their own, should the allocator have fixed its arenas before): what they hold is address
// space no command can use.
void KeepPaintThreads() {
    static bool kept = false;
    if (kept || !QCoreApplication::instance()) return;
    kept = true;
    // Under a limit of the address space the threads share the allocator's arena.
    ShareAllocatorArenasUnderAddressLimit();
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // The parts of a painting gain little from more threads than this.
    int wanted = std::clamp(pool->maxThreadCount(), 1, 8);
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        rlimit stack{};
        const int64_t stackBytes = pool->stackSize() > 0 ? int64_t(pool->stackSize())
                                   : ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                       ? int64_t(stack.rlim_cur)
                                       : int64_t(8) << 20;
        const int64_t perThread = (int64_t(64) << 20) + stackBytes;
        wanted = int(std::clamp<int64_t>(int64_t(space.rlim_cur / 8) / perThread, 1, wanted));
    }
    // Every task holds its thread until all are handed out, so that each takes a thread of
    // its own; none is waited for.
    const auto gate = std::make_shared<QSemaphore>();
    int started = 0;
    for (; started < wanted; ++started) {
        // A thread the pool could not start would count as busy for ever and take its task
        // with it: a thread of our own tries first (its stack is kept for the next thread).
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            break;
        }
        pool->start([gate] {
            gate->acquire();
            gate->release();
        });
    }
    gate->release();
    pool->setMaxThreadCount(std::max(started, 1));
}

TQNLApplication::TQNLApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) { KeepPaintThreads(); }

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
