// Finding and working the controls of the folder and filter dialogs in tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QWidget>

#include <vector>

#include "OptionsPanel.h"

template <class T = QWidget>
T* Child(QWidget* W, const char* Name) {
    T* c = W->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(c, nullptr) << Name;
    return c;
}

inline void Click(QWidget* W, const char* Name) {
    if (auto* b = Child<QAbstractButton>(W, Name)) b->click();
}

// The check boxes of an options panel in option order.
inline std::vector<QCheckBox*> Boxes(const TOptionsPanel* p) {
    std::vector<QCheckBox*> r;
    for (const TOptionsPanelOption& o : p->Options())
        if (o.CheckBox) r.push_back(o.CheckBox);
    return r;
}
