// Drives the next modal dialog of a GUI test: runs Action on it once it is visible. A
// dialog that Action leaves open is closed after the test's patience (and the test fails),
// so a failing test cannot hang the suite, while a busy machine has all the time it needs.
// The watch belongs to the test that set it: when that test ends before its dialog came
// (it failed on the way), the watch ends too, instead of running its action on a later
// test's dialog with what the ended test left behind.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "Patience.h"

namespace whenmodal {

// The tests started so far in this run: which test a watch belongs to, also when one test
// runs again (--gtest_repeat).
inline int64_t& TestsStarted() {
    static int64_t Started = 0;
    return Started;
}

struct TTestStarts : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ++TestsStarted(); }
};

inline const bool Counting = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TTestStarts);
    return true;
}();

}  // namespace whenmodal

inline void WhenModal(std::function<void(QWidget*)> Action) {
    auto* t = new QTimer;
    t->setInterval(5);
    const int64_t test = whenmodal::TestsStarted();
    QObject::connect(t, &QTimer::timeout, [t, Action, test] {
        if (whenmodal::TestsStarted() != test) {
            t->stop();
            t->deleteLater();
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        t->stop();
        t->deleteLater();
        // Watched from before the action on: an action may end the dialog, and one that
        // flushes the deferred deletions frees it.
        QPointer<QWidget> still(w);
        Action(w);
        QTimer::singleShot(kPatienceMs, [still] {
            if (still && still->isVisible()) {
                ADD_FAILURE() << "dialog left open";
                if (auto* d = qobject_cast<QDialog*>(still.data())) d->done(-99);
            }
        });
    });
    t->start();
}
