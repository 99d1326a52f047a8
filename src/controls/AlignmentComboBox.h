// A drop-down list of the horizontal text alignments: left, right, centre.
#pragma once

#include <functional>
#include <string>

#include <QComboBox>

#include "ZelBasic.h"

class TAlignmentComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TAlignmentComboBox(QWidget* Parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // "left", "right", "center"; writing any other text (case-sensitive) changes nothing.
    std::string AlignmentAsText() const;
    void SetAlignmentAsText(const std::string& Text);

    const std::string& StrAlignLeft() const { return FStrAlignLeft; }
    const std::string& StrAlignRight() const { return FStrAlignRight; }
    const std::string& StrAlignCenter() const { return FStrAlignCenter; }
    void SetStrAlignLeft(const std::string& Value);
    void SetStrAlignRight(const std::string& Value);
    void SetStrAlignCenter(const std::string& Value);
    // Writes the three line texts only; the Str properties keep their values.
    void SetCaptions(const std::string& Left, const std::string& Right, const std::string& Center);
    int DropDownCount() const { return maxVisibleItems(); }

    std::function<void(TAlignmentComboBox* Sender, TAlignment AAlignment)> OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    void SetStr(std::string& Field, TAlignment Value, const std::string& Text);

    TAlignment FAlignment = taLeftJustify;
    int FLineOf[3] = {0, 1, 2};  // line of taLeftJustify, taRightJustify, taCenter
    std::string FStrAlignLeft = "Left";
    std::string FStrAlignRight = "Right";
    std::string FStrAlignCenter = "Center";
};
