#pragma once

#include <string>

#include "ZelBasic.h"

// Pins the number format for a test and restores the previous one.
class TNumberFormatScope {
public:
    TNumberFormatScope(char ADecimal, const std::string& AThousands) : FOld(GetNumberFormat()) {
        TNumberFormat f;
        f.DecimalSeparator = ADecimal;
        f.ThousandSeparator = AThousands;
        SetNumberFormat(f);
    }
    ~TNumberFormatScope() { SetNumberFormat(FOld); }

private:
    TNumberFormat FOld;
};
