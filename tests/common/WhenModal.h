// Drives the next modal dialog of a GUI test: runs Action on it once it is visible. A
// dialog that Action leaves open is closed after the test's patience (and the test fails),
// so a failing test cannot hang the suite, while a busy machine has all the time it needs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "Patience.h"

inline void WhenModal(std::function<void(QWidget*)> Action) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, Action] {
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
