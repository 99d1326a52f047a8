// A time span: a whole number beside a unit chooser (seconds to years). Value is the number
// followed by the unit's letter, for example "30i" for 30 minutes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EditWithButton.h"

class TIDComboBox;

class TTimeShiftEdit : public TEditSideComposite {
    Q_OBJECT
public:
    explicit TTimeShiftEdit(QWidget* Parent = nullptr);

    TIDComboBox* UnitBox() const { return FUnitBox; }
    QLineEdit* NumberEdit() const { return FEdit; }
    const std::string& Value() const { return FValue; }
    // Shows the number and selects the unit of a text such as "15d" and rebuilds Value at
    // once, without OnChange. Texts shorter than two characters change nothing.
    void SetValue(const std::string& Text);
    // Captions from the singular and plural forms of seconds, minutes, hours, days, weeks,
    // months and years, in that order (14 texts).
    void SetUnitCaptions(const std::vector<std::string>& Forms);

    std::function<void(QObject* Sender)> OnChange;

    // The change handler of the number edit and the unit chooser.
    void ValueChange();

protected:
    int SideWidth() const override;

private:
    void FillUnits();
    bool RebuildValue();

    TIDComboBox* FUnitBox;
    std::string FValue;
    bool FSettingValue = false;
};
