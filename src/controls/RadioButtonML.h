// A radio button whose caption wraps onto several lines, as TCheckBoxML does.
#pragma once

#include <QRadioButton>

#include "CheckBoxML.h"

class TRadioButtonML : public TMultiLineButton<QRadioButton> {
    Q_OBJECT
public:
    explicit TRadioButtonML(QWidget* Parent = nullptr) : TMultiLineButton<QRadioButton>(Parent) {}
};
