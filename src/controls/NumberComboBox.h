// A combo box for a whole number from a range listed in fixed steps; made editable, it
// takes any typed number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QComboBox>

class TNumberComboBox : public QComboBox {
    Q_OBJECT
public:
    // The most lines a range may list; bounds and steps that would list more are refused.
    static constexpr int64_t MaxLines = 100000;

    explicit TNumberComboBox(QWidget* Parent = nullptr);

    int32_t Value() const { return FValue; }
    void SetValue(int32_t Value);
    std::string ValueAsString() const { return std::to_string(FValue); }
    void SetValueAsString(const std::string& Text);
    int32_t ValueMin() const { return FValueMin; }
    void SetValueMin(int32_t Value);
    int32_t ValueMax() const { return FValueMax; }
    void SetValueMax(int32_t Value);
    int32_t ValueInterval() const { return FValueInterval; }
    void SetValueInterval(int32_t Value);
    bool AllowEditing() const { return FAllowEditing; }
    void SetAllowEditing(bool Value);
    int DropDownCount() const { return maxVisibleItems(); }

    void FillItems();

    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line or typed.
    void Change();

private:
    static int64_t LineCount(int32_t Min, int32_t Max, int32_t Interval);
    void ConnectEdit();

    int32_t FValue = 0;
    int32_t FValueInterval = 1;
    int32_t FValueMax = 10;
    int32_t FValueMin = 0;
    bool FAllowEditing = false;
};
