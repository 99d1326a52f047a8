/*
 * Turns a double into text with std::to_chars, holding precision to 1 through 100 significant
 * digits.
 */
#include "ZelFloatText.h"

#include <algorithm>
#include <charconv>

std::string FloatToStrC(double value, int32_t precision) {
  char buf[400];
  precision = std::clamp<int32_t>(precision, 1, 100);
  auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}
