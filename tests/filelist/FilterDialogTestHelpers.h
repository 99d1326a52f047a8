// Finding and working the controls of the folder and filter dialogs in tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include <vector>

#include "OptionsPanel.h"

// The kind of widget that stands in for a missing child of the kind T.
template <class T>
struct TStandIn {
    using Type = T;
};
template <>
struct TStandIn<QAbstractButton> {
    using Type = QPushButton;
};

// The child of W named Name. A missing child fails the test and is answered by a stand-in
// of its kind, made in W (freed with it), that nothing else knows: the test goes on to its
// other checks, and the run to the next test, instead of ending on a null pointer.
template <class T = QWidget>
T* Child(QWidget* W, const char* Name) {
    if (T* c = W ? W->findChild<T*>(QString::fromLatin1(Name)) : nullptr) return c;
    ADD_FAILURE() << "no child " << Name << " of the kind asked for in "
                  << (W ? W->metaObject()->className() : "no window");
    static QWidget* const Orphans = new QWidget;
    return new typename TStandIn<T>::Type(W ? W : Orphans);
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
