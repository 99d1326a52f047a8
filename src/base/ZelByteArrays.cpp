/*
 * Converts between byte vectors and hexadecimal text, strings, streams and UTF-8. The hexadecimal
 * readers never fail: what they can't read becomes a 00 byte, so positions are kept. The UTF-8
 * conversion relies on the byte order mark alone, and bytes without a UTF-16 mark pass through
 * unchecked.
 */
#include "ZelByteArrays.h"

#include "ZelTextFiles.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A piece read as a hexadecimal number (optionally with "$" or "0x" in front); low 8 bits,
// 0 when it is no number.
uint8_t HexPiece(std::string_view s) {
  if (!s.empty() && s[0] == '$') s.remove_prefix(1);
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty()) return 0;
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return 0;
    // Digits beyond eight push the upper ones out of v, which doesn't matter as only the low 8
    // bits count: "1FF" gives FF.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

TByteArr HexToByteArr(std::string_view Text, std::string_view Separator) {
  TByteArr r;
  if (!Separator.empty()) {
    size_t start = 0;
    for (;;) {
      size_t p = Text.find(Separator, start);
      std::string_view piece = Text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
      // An empty piece also gives a byte, so "0A,,FF" yields 0A 00 FF and an empty Text yields one
      // 00.
      r.push_back(HexPiece(piece));
      if (p == std::string_view::npos) break;
      start = p + Separator.size();
    }
    return r;
  }
  r.reserve(Text.size() / 2);
  // An odd last digit is ignored: "4A6" gives only 4A.
  for (size_t i = 0; i + 1 < Text.size(); i += 2) {
    int a = HexDigit(Text[i]), b = HexDigit(Text[i + 1]);
    r.push_back(a < 0 || b < 0 ? 0 : static_cast<uint8_t>(a * 16 + b));
  }
  return r;
}

TByteArr StrToByteArr(std::string_view Text) { return TByteArr(Text.begin(), Text.end()); }

std::string ByteArrToStr(const TByteArr& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

int32_t ByteArrBOMCodePage(const TByteArr& Bytes) {
  if (Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) return 1200;
  if (Bytes.size() >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF) return 1201;
  if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) return 65001;
  return 0;
}

std::string ByteArrToUTF8(const TByteArr& Bytes) {
  int32_t cp = ByteArrBOMCodePage(Bytes);
  if (cp == 1200 || cp == 1201) {
    if (Bytes.size() == 2) return std::string();
    // An odd last byte is dropped by the division.
    std::u16string u(Bytes.size() / 2, u'\0');
    for (size_t i = 0; i < u.size(); ++i)
      u[i] = static_cast<char16_t>(Bytes[2 * i] | (Bytes[2 * i + 1] << 8));
    if (cp == 1201) SwapUTF16ByteOrder(u);
    return UTF16ToUTF8(u);
  }
  return ByteArrToStr(Bytes);
}

TByteArr StreamToByteArr(std::istream& Stream) {
  TByteArr r;
  // A stream left at its end or in a failed state would refuse the seek, so the flags are cleared
  // first, here and after reading.
  Stream.clear();
  Stream.seekg(0, std::ios::beg);
  char buf[65536];
  // The last, shorter block makes read fail but still delivers gcount bytes, which must be kept.
  while (Stream.read(buf, sizeof buf) || Stream.gcount() > 0) {
    r.insert(r.end(), buf, buf + Stream.gcount());
    if (!Stream) break;
  }
  Stream.clear();
  Stream.seekg(0, std::ios::beg);
  return r;
}
