// The main window's settings window opened on the creator's page, for the tests of the rule
// editor that its "Edit Rules..." button opens.
#pragma once

#include <QApplication>
#include <QPushButton>

#include <utility>

#include "QNLProgObj.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "u_prog.h"

// Shows the settings window of W on the creator's page; the window and its "Edit Rules..."
// button (null where missing).
inline std::pair<TSOWindow*, QPushButton*> ShowCreatorSettings(Tprog& W) {
    W.SP->ShowSettings(W.SettingsPageCreator);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    TSOWindow* sw = SettingsWindowOf(*W.SP->SettingsObj);
    return {sw, sw ? sw->findChild<QPushButton*>("bt21") : nullptr};
}
