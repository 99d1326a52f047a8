// Byte arrays and their conversions to hexadecimal text, strings, streams and UTF-8.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

using TByteArr = std::vector<uint8_t>;

// Separator not empty: one byte per piece, each read as a hexadecimal number (low 8 bits;
// 00 for a piece that is no number). Separator empty: pairs of hexadecimal digits.
TByteArr HexToByteArr(std::string_view Text, std::string_view Separator);
TByteArr StrToByteArr(std::string_view Text);
std::string ByteArrToStr(const TByteArr& Bytes);
// 1200 (FF FE), 1201 (FE FF), 65001 (EF BB BF) or 0.
int32_t ByteArrBOMCodePage(const TByteArr& Bytes);
// UTF-16 bytes with their mark become UTF-8 that begins with U+FEFF; others stay as they are.
std::string ByteArrToUTF8(const TByteArr& Bytes);
// The whole stream from position 0; the stream is left at position 0.
TByteArr StreamToByteArr(std::istream& Stream);
