// Working a modal window in tests: the action runs once the window is shown, and a window the
// action leaves open is cancelled so that the test never hangs.
#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTimer>

inline void WhenShown(std::function<void(QWidget*)> Act) {
  QTimer::singleShot(0, [Act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) Act(w);
    if (QWidget* still = QApplication::activeModalWidget())
      if (auto* d = qobject_cast<QDialog*>(still)) d->reject();
  });
}
