// Numbers written into files: the same text whatever locale the process runs in.
#pragma once

#include <cstdint>
#include <string>

// What printf's "%.<precision>g" writes in the "C" locale, whatever the process locale:
// "29.7", "1.5e+20", "1e-07" ("inf" and "nan" for those).
std::string FloatToStrC(double value, int32_t precision = 15);
