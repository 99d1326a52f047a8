// A combo box for choosing a file format by its extension from a fixed profile of image or
// text formats; image lines read like "PNG - Portable Network Graphics".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QComboBox>

enum TFileFormatComboBoxProfile : int32_t {
    ffpCustom = 0,
    ffpImgDefFromFile = 1,
    ffpImgDefNew = 2,
    ffpImgAllFromFile = 3,
    ffpImgAllNew = 4,
    ffpTextDefFromFile = 5,
    ffpTextDefNew = 6,
};

class TFileFormatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFileFormatComboBox(QWidget* Parent = nullptr);

    TFileFormatComboBoxProfile Profile() const { return FProfile; }
    void SetProfile(TFileFormatComboBoxProfile Value);
    // 0 to 6 in the enumeration order, refilled also when equal; other numbers are ignored.
    void SetProfileByIndex(int32_t Index);
    // The shown text up to the first " - ", trimmed.
    std::string Extension() const;
    void SetExtension(const std::string& Text);
    void FillItems();
    // Refills in English, then puts the language's words in (1 German, 4 Spanish, 6 French).
    void TranslateItems(int32_t Language);
    // Every occurrence of Old in every line and in the shown text becomes New (case-sensitive).
    void ReplaceInItems(const std::string& Old, const std::string& New);
    int DropDownCount() const { return maxVisibleItems(); }

    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line or typed.
    void Change();

private:
    void SetEditableStyle(bool Editable);

    TFileFormatComboBoxProfile FProfile = ffpCustom;
};
