// A drop-down list of the font styles: regular, bold, italic, bold italic (lines 0 to 3).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QComboBox>

#include "ZelTypes.h"

class TFontStyleComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFontStyleComboBox(QWidget* Parent = nullptr);

    TFontStyleType FontStyleType() const { return FFontStyleType; }
    void SetFontStyleType(TFontStyleType Value);
    // "regular", "bold", "italic", "bold-italic"; an unknown text gives regular.
    std::string GetFontStyleTypeAsString() const { return FontStyleTypeToStr(FFontStyleType); }
    void SetFontStyleTypeAsString(const std::string& Text) { SetFontStyleType(StrToFontStyleType(Text)); }
    // 0 to 3; any other number gives regular.
    int32_t GetFontStyleTypeAsInt() const { return int32_t(FFontStyleType); }
    void SetFontStyleTypeAsInt(int32_t Value);
    int DropDownCount() const { return maxVisibleItems(); }

    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    TFontStyleType FFontStyleType = fstRegular;
};
