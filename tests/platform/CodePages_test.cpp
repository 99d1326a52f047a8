#include "CodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TPageCase {
  uint32_t Id;
  const char* IconvName;
};

const TPageCase Pages[] = {
    {437, "CP437"},      {1250, "CP1250"},     {1251, "CP1251"}, {1252, "CP1252"},
    {1253, "CP1253"},    {88591, "ISO-8859-1"}, {88592, "ISO-8859-2"},
};

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) s += static_cast<char>(cp);
  else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Every byte iconv defines decodes to the same character; the bytes iconv refuses are the
// Windows pages' undefined bytes, which stand for C1 controls of the same value.
TEST(CodePages, BytesAgreeWithIconv) {
  for (const auto& pc : Pages) {
    const TSingleByteCodePage* page = FindSingleByteCodePage(pc.Id);
    ASSERT_NE(page, nullptr) << pc.Id;
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
      std::string in(1, static_cast<char>(b)), out;
      if (IconvConvert("UTF-8", pc.IconvName, in, out, false) && !out.empty()) {
        EXPECT_EQ(out, Utf8Of(page->ByteToCodePoint(static_cast<uint8_t>(b))))
            << pc.Id << " byte " << b;
      } else {
        ++undefined;
        char32_t cp = page->ByteToCodePoint(static_cast<uint8_t>(b));
        if (!(pc.Id == 1253 && (b == 0xAA || b == 0xD2 || b == 0xFF))) {
          EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(b)) << pc.Id << " byte " << b;
        }
      }
    }
    if (pc.Id == 1252) {
      EXPECT_EQ(undefined, 5);
    } else if (pc.Id == 1253) {
      EXPECT_EQ(undefined, 17);
    } else if (pc.Id == 437 || pc.Id == 88591) {
      EXPECT_EQ(undefined, 0);
    }
  }
}

// Writing: every BMP character that iconv can put into the page gives the same byte, and
// our page holds nothing iconv refuses: the characters that undefined bytes stand for when
// read are never written.
TEST(CodePages, ReverseMappingAgreesWithIconv) {
  for (const auto& pc : Pages) {
    const TSingleByteCodePage* page = FindSingleByteCodePage(pc.Id);
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      std::string out;
      bool iconvHolds = IconvConvert(pc.IconvName, "UTF-8", Utf8Of(cp), out, false) && out.size() == 1;
      int ours = page->CodePointToByte(cp);
      if (iconvHolds) {
        ASSERT_EQ(ours, static_cast<uint8_t>(out[0])) << pc.Id << " U+" << std::hex << static_cast<uint32_t>(cp);
      } else {
        ASSERT_EQ(ours, -1) << pc.Id << " U+" << std::hex << static_cast<uint32_t>(cp);
      }
      if (ours >= 0) {
        ASSERT_EQ(static_cast<uint32_t>(page->ByteToCodePoint(static_cast<uint8_t>(ours))),
                  static_cast<uint32_t>(cp)) << pc.Id;
      }
    }
  }
}

TEST(CodePages, UnknownPageAndCodePage936) {
  EXPECT_EQ(FindSingleByteCodePage(1254), nullptr);
  EXPECT_EQ(FindSingleByteCodePage(1), nullptr);
  // U+4E2D (zhong) is D6 D0 in GBK; a character GBK lacks is left out.
  std::string gbk = UTF8ToCodePage936("a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(gbk, "a\xD6\xD0" "b");
  EXPECT_EQ(CodePage936ToUTF8(gbk), "a\xE4\xB8\xAD" "b");
  std::string out;
  EXPECT_FALSE(IconvConvert("NO-SUCH-CHARSET", "UTF-8", "x", out));
}

}  // namespace
