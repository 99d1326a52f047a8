// A drop-down list of the vertical alignments, in the line order top, bottom, centre.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QComboBox>

#include "ZelBasic.h"

// "top", "center", "bottom"; any other text gives Default.
TAlignmentVertical StrToAlignmentVertical(const std::string& Text, TAlignmentVertical Default);
// The ordinal 0 top, 1 centre, 2 bottom (not the line index).
int32_t AlignmentVerticalToInt(TAlignmentVertical Value);

class TAlignmentVerticalComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TAlignmentVerticalComboBox(QWidget* Parent = nullptr);

    TAlignmentVertical Alignment() const { return FAlignment; }
    void SetAlignment(TAlignmentVertical Value);
    // "top", "center", "bottom"; writing any other text (case-sensitive) changes nothing.
    std::string AlignmentAsText() const;
    void SetAlignmentAsText(const std::string& Text);

    const std::string& StrAlignTop() const { return FStrAlignTop; }
    const std::string& StrAlignBottom() const { return FStrAlignBottom; }
    const std::string& StrAlignCenter() const { return FStrAlignCenter; }
    void SetStrAlignTop(const std::string& Value);
    void SetStrAlignBottom(const std::string& Value);
    void SetStrAlignCenter(const std::string& Value);
    // Writes the three line texts only; the Str properties keep their values.
    void SetItemCaptions(const std::string& Top, const std::string& Bottom, const std::string& Center);
    int DropDownCount() const { return maxVisibleItems(); }

    std::function<void(TAlignmentVerticalComboBox* Sender, TAlignmentVertical AVerticalAlignment)>
        OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    void SetStr(std::string& Field, TAlignmentVertical Value, const std::string& Text);

    TAlignmentVertical FAlignment = tavTop;
    int FLineOf[3] = {0, 2, 1};  // line of tavTop, tavCenter, tavBottom
    std::string FStrAlignTop = "Top";
    std::string FStrAlignBottom = "Bottom";
    std::string FStrAlignCenter = "Center";
};
