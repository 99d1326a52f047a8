// Combo box with a free text, a list of item texts, a drop-down count and a change event
// that fires when the text changes, by typing or by choosing an item.
#pragma once

#include <functional>
#include <string>

#include <QComboBox>

class TAdvancedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TAdvancedComboBox(QWidget* Parent = nullptr);

    std::string Text() const;
    void SetText(const std::string& Value);
    void AddItem(const std::string& Text);
    void ClearItems();
    int32_t ItemCount() const { return count(); }
    std::string ItemText(int32_t Index) const;
    void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }
    int DropDownCount() const { return maxVisibleItems(); }

    std::function<void(QObject* Sender)> OnChange;
};
