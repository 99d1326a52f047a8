// Helpers of the tests of the settings container in the UI language: the string table kept
// as it was, and questions and messages answered in turn.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>

#include <string>
#include <vector>

#include "../common/WhenModal.h"
#include "lang/SprResGlobal.h"

namespace sctest {

// Keeps the shared string table as it was.
struct StringTableGuard {
  std::vector<std::string> saved = SprResStrings;
  int32_t lang = SprResLanguage;
  ~StringTableGuard() {
    SprResStrings = saved;
    SprResLanguage = lang;
  }
};

// Answers the next modal questions and messages in turn, each by the button with the
// given caption (empty: the first button), and keeps the text of the last one.
inline void Answer(QStringList AButtons, QString* AText = nullptr) {
  if (AButtons.isEmpty()) return;
  WhenModal([AButtons, AText](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && AText) *AText = box->text();
    const QString button = AButtons.first();
    Answer(AButtons.mid(1), AText);
    for (auto* b : w->findChildren<QAbstractButton*>())
      if (button.isEmpty() || b->text() == button) {
        b->click();
        return;
      }
  });
}

}  // namespace sctest
