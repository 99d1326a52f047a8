// Reading direction of the user interface language applied to widgets.
#pragma once

#include "SprConsts.h"

class QWidget;

// Mirrors the widget's layout (its children follow, recursively) when its mirrored state
// does not match the direction of the language; returns whether it mirrored. The
// mirrored state is the widget's own: false when it is created, toggled by every mirror.
// Calling it again with a language of the same direction does nothing.
bool ApplyLanguageBiDiMode(QWidget* AControl, LanguageID ID);

// The widget's mirrored state as ApplyLanguageBiDiMode keeps it.
bool IsBiDiFlipped(const QWidget* AControl);
