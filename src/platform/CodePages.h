// Single-byte code pages (437, Windows 1250-1253, ISO 8859-1 and 8859-2) from tables of our
// own, and iconv for the multi-byte page 936.
//
// In the Windows pages a byte that the published page leaves undefined stands for the C1
// control character of the same value when it is read; writing never produces such a byte
// (readers of the page know no character for it), so those characters are not held.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace CodePageData {
extern const char16_t CP437High[128];
extern const char16_t CP1250High[128];
extern const char16_t CP1251High[128];
extern const char16_t CP1252High[128];
extern const char16_t CP1253High[128];
extern const char16_t CP88591High[128];
extern const char16_t CP88592High[128];
extern const uint32_t CP437Undefined[4];
extern const uint32_t CP1250Undefined[4];
extern const uint32_t CP1251Undefined[4];
extern const uint32_t CP1252Undefined[4];
extern const uint32_t CP1253Undefined[4];
extern const uint32_t CP88591Undefined[4];
extern const uint32_t CP88592Undefined[4];
}  // namespace CodePageData

class TSingleByteCodePage {
public:
  // High: the characters of bytes 80-FF; Undefined: bit (byte - 80) set for each byte the
  // published page leaves undefined.
  TSingleByteCodePage(uint32_t Id, const char16_t* High, const uint32_t* Undefined);

  uint32_t Id() const { return FId; }
  // The character a byte stands for (bytes 00-7F are themselves). U+FFFD for a byte that
  // stands for no character.
  char32_t ByteToCodePoint(uint8_t B) const {
    return B < 0x80 ? B : static_cast<char32_t>(FHigh[B - 0x80]);
  }
  // The byte that holds the character, or -1 when the page cannot hold it (a character
  // that only an undefined byte stands for included).
  int CodePointToByte(char32_t Cp) const {
    if (Cp < 0x80) return static_cast<int>(Cp);
    if (Cp > 0xFFFF) return -1;
    uint8_t page = FPageIndex[Cp >> 8];
    if (page == 0) return -1;
    uint16_t v = FPages[page - 1][Cp & 0xFF];
    return v == 0 ? -1 : static_cast<int>(v - 1);
  }
  bool CanEncode(char32_t Cp) const { return CodePointToByte(Cp) >= 0; }
  // UTF-8 form of bytes 80-FF: Utf8Of(B) gives up to 3 bytes and their count.
  const char* Utf8Of(uint8_t B, int& Len) const {
    Len = FUtf8Len[B - 0x80];
    return FUtf8[B - 0x80];
  }

private:
  uint32_t FId;
  const char16_t* FHigh;
  uint8_t FPageIndex[256] = {};
  uint16_t FPages[8][256] = {};  // byte + 1, 0 = not held
  char FUtf8[128][4] = {};
  uint8_t FUtf8Len[128] = {};
};

// The page for a code page number (437, 1250, 1251, 1252, 1253, 88591, 88592), or nullptr.
const TSingleByteCodePage* FindSingleByteCodePage(uint32_t Id);

// Converts with iconv(3). Characters that cannot be converted are skipped (and invalid
// input bytes dropped) when SkipInvalid is true; otherwise the conversion fails at them.
// False when iconv does not know one of the two encodings or the conversion failed.
bool IconvConvert(const char* ToCode, const char* FromCode, std::string_view In,
                  std::string& Out, bool SkipInvalid = true);

// UTF-8 to a multi-byte code page with iconv. Each character the page cannot hold (and
// each byte of invalid UTF-8, as U+FFFD) is handed to Unconvertible, which appends what
// stands for it to Out. False when iconv does not know the page.
bool IconvFromUTF8Replacing(const char* ToCode, std::string_view Text, std::string& Out,
                            const std::function<void(std::string& Out, char32_t Cp)>& Unconvertible);

// Bytes of a code page that iconv knows, to UTF-8, with the conversion kept open from one
// call to the next. Where no character of the page begins, one U+FFFD stands for the bytes
// that cannot be read (for UTF-8 the longest start of a sequence that cannot go on, else
// one byte), and so for a character cut off at the end of the bytes; the conversion goes on
// after them.
class TIconvToUTF8 {
public:
  explicit TIconvToUTF8(const char* FromCode);
  ~TIconvToUTF8();
  TIconvToUTF8(const TIconvToUTF8&) = delete;
  TIconvToUTF8& operator=(const TIconvToUTF8&) = delete;

  // False when iconv does not know the code.
  bool Valid() const { return FValid; }
  void Append(std::string_view Bytes, std::string& Out);

private:
  void* FHandle = nullptr;
  bool FValid = false;
  bool FUTF8 = false;
};

// UTF-8 to code page 936 (simplified Chinese GBK) and back, with iconv; characters that
// cannot be converted are left out.
std::string UTF8ToCodePage936(std::string_view Text);
std::string CodePage936ToUTF8(std::string_view Bytes);
