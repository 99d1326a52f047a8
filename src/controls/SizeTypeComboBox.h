// A drop-down list of the units of byte sizes: best unit, Byte, KB, MB, GB, TB.
#pragma once

#include <functional>
#include <string>

#include <QComboBox>

#include "ZelBasic.h"

class TSizeTypeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TSizeTypeComboBox(QWidget* Parent = nullptr);

    TSizeType SizeType() const { return FSizeType; }
    void SetSizeType(TSizeType Value);
    // "BestUnit", "Byte", "KB", "MB", "GB", "TB" (exact case; any other text gives the best unit).
    std::string SizeTypeAsString() const;
    void SetSizeTypeAsString(const std::string& Text);

    const std::string& StrBestUnit() const { return FStrBestUnit; }
    void SetStrBestUnit(const std::string& Value);

    std::function<void(TSizeTypeComboBox* Sender, TSizeType ASizeType)> OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    TSizeType FSizeType = sizeTypeBestUnit;
    int FLineOf[6] = {0, 1, 2, 3, 4, 5};  // line of each size type in enumeration order
    std::string FStrBestUnit = "Best Unit";
};
