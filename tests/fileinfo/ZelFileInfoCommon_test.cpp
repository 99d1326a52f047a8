/*
 * Pins down the edge cases of number rounding, text conversion, bounded stream reads and error
 * texts. The tests share no state, but inside a stream test the position left by one call is where
 * the next one starts, so those lines depend on their order. String literals with embedded zero
 * bytes are given an explicit length, because they would otherwise end at the first zero.
 */
#include "ZelFileInfoCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FileInfoTestUtil.h"

using namespace fitest;

TEST(FileInfoRounding, HalvesGoToEvenAndResultsClamp) {
  struct {
    double in;
    int64_t out64;
    int32_t out32;
  } const cases[] = {
      {0.5, 0, 0},          {1.5, 2, 2},          {2.5, 2, 2},          {3.5, 4, 4},
      {-0.5, 0, 0},         {-1.5, -2, -2},       {-2.5, -2, -2},       {2.4999999, 2, 2},
      {2.5000001, 3, 3},    {1e12, 1000000000000, INT32_MAX},           {-1e12, -1000000000000, INT32_MIN},
      {2147483647.5, 2147483648, INT32_MAX},       {4294967296.0 * 4294967296.0, INT64_MAX, INT32_MAX},
      {-1e300, INT64_MIN, INT32_MIN},              {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {std::numeric_limits<double>::infinity(), INT64_MAX, INT32_MAX},
  };
  // One input checks both widths: 2147483647.5 is a tie that goes to the even 2147483648, which
  // fits 64 bits but clamps to INT32_MAX in 32. NaN has no nearest integer and gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven64(c.in), c.out64) << c.in;
    EXPECT_EQ(RoundHalfEven32(c.in), c.out32) << c.in;
  }
  // Truncation goes toward zero, where rounding would give -3.
  EXPECT_EQ(TruncToInt32(-2.9), -2);
  EXPECT_EQ(TruncToInt32(3e9), INT32_MAX);
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(ClampToInt32(int64_t(-3000000000)), INT32_MIN);
  // The unsigned value has to be compared as such: reinterpreted as signed it would be -1 instead
  // of clamping.
  EXPECT_EQ(ClampToInt32(uint32_t(0xFFFFFFFF)), INT32_MAX);
  EXPECT_EQ(ClampToInt64(UINT64_MAX), INT64_MAX);
}

TEST(FileInfoTexts, EightBitConversions) {
  // In Latin-1 the byte 0x80 is the code point U+0080, hence C2 80; the Windows-1252 conversion
  // below differs for this byte.
  EXPECT_EQ(Latin1ToUTF8("A\xE4\x80"), "A\xC3\xA4\xC2\x80");
  // Windows-1252: 0x80 is the euro sign, 0x81 (undefined) the C1 control U+0081.
  EXPECT_EQ(AnsiToUTF8(std::string("\x80\x81\xE4\0z", 5)), std::string("\xE2\x82\xAC\xC2\x81\xC3\xA4\0z", 9));
  // The units D83D and DE00 are a surrogate pair for U+1F600 and must join into one four-byte
  // sequence.
  EXPECT_EQ(UTF16LEToUTF8(std::string("A\0\xE4\0=\xD8\0\xDE", 8)), "A\xC3\xA4\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF16BEToUTF8(std::string("\0A\0\xE4\xD8", 5)), "A\xC3\xA4");  // odd byte dropped
  EXPECT_EQ(UTF16LEToUTF8(std::string("\0\xD8", 2)), "\xEF\xBF\xBD");    // lone surrogate
}

TEST(FileInfoTexts, ValidUTF8) {
  struct {
    std::string_view s;
    bool valid;
  } const cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {std::string_view("a\0b", 3), true},
      {"\xE4", false},               // Latin-1
      {"\xC0\xAF", false},           // overlong
      {"\xED\xA0\x80", false},       // encoded surrogate
      {"\xF4\x90\x80\x80", false},   // above U+10FFFF
      {"\xE2\x82", false},           // cut short
      {"\x80", false},               // lone continuation
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUTF8(c.s), c.valid) << testing::PrintToString(std::string(c.s));
}

TEST(FileInfoTexts, TrimAndUpperCase) {
  EXPECT_EQ(TrimControls(std::string(" \t\0ab c\r\n\0", 10)), "ab c");
  EXPECT_EQ(TrimRightControls(std::string(" ab\0\0", 5)), " ab");
  EXPECT_EQ(TrimControls(std::string("\x01\x02", 2)), "");
  // Bytes above ASCII stay as they are, so the two bytes of the a-umlaut are not turned into its
  // capital.
  EXPECT_EQ(UpperCaseASCII("Title\xC3\xA4z"), "TITLE\xC3\xA4Z");
}

TEST(FileInfoReads, BoundedReadsNeverPassTheEnd) {
  TMemoryReadStream s(std::string("abcdef"));
  char buf[8];
  s.SetPosition(4);
  EXPECT_EQ(ReadZeroFilled(s, buf, 8), 2);
  // The buffer starts uninitialised, so the six zeros can only come from the call.
  EXPECT_EQ(std::string(buf, 8), std::string("ef\0\0\0\0\0\0", 8));
  s.SetPosition(0);
  EXPECT_TRUE(ReadFull(s, buf, 6));
  EXPECT_FALSE(ReadFull(s, buf, 1));
  // A claimed count far beyond the stream allocates only what is left.
  s.SetPosition(3);
  EXPECT_EQ(ReadBytesBounded(s, int64_t(1) << 40), "def");
  s.SetPosition(1);
  bool found = false;
  TMemoryReadStream z(std::string("key\0rest", 8));
  EXPECT_EQ(ReadZeroTerminated(z, found), "key");
  EXPECT_TRUE(found);
  // Three key bytes plus the consumed terminator; the next call therefore starts at "rest", which
  // ends without a zero and is still returned.
  EXPECT_EQ(z.Position(), 4);
  EXPECT_EQ(ReadZeroTerminated(z, found), "rest");
  EXPECT_FALSE(found);
}

TEST(FileInfoReads, WindowReaderServesSmallReadsFromOneRead) {
  std::string bytes(100000, '\0');
  // The factor 7 is odd, so the pattern repeats only after 256 bytes and a read from a slightly
  // wrong offset shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  TCountingStream s(bytes);
  TWindowReader r(s, 4096);
  uint8_t b[16];
  for (int64_t pos = 0; pos + 16 <= 4096; pos += 16) {
    ASSERT_EQ(r.ReadAt(pos, b, 16), 16);
    ASSERT_EQ(b[5], uint8_t((pos + 5) * 7));
  }
  // Checked before the reads below, which leave the first 4096 bytes and need further reads of the
  // stream.
  EXPECT_EQ(s.Reads, 1);
  EXPECT_EQ(r.ReadAt(99990, b, 16), 10);  // the end: the rest is zero
  EXPECT_EQ(b[9], uint8_t(99999 * 7));
  // The loop left a nonzero byte here (4090 * 7 modulo 256 is 214), so this proves the tail was
  // cleared.
  EXPECT_EQ(b[10], 0);
  EXPECT_EQ(r.ReadAt(200000, b, 16), 0);
  EXPECT_EQ(r.ReadAt(10, b, 16), 16);  // back again
  EXPECT_EQ(b[0], uint8_t(70));
}

TEST(FileInfoErrors, ClassNamesAndText) {
  EXPECT_EQ(ReaderErrorText(EFOpenError("Cannot open file \"x\"")), "Error [EFOpenError]: Cannot open file \"x\"");
  EXPECT_EQ(ReaderErrorText(EReadError("Read error")), "Error [EReadError]: Read error");
  // The standard exception is reported under the same name and text as EOutOfMemory itself.
  EXPECT_EQ(ReaderErrorText(std::bad_alloc()), "Error [EOutOfMemory]: Out of memory");
  EXPECT_EQ(ReaderErrorText(EOutOfMemory()), "Error [EOutOfMemory]: Out of memory");
  EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "Exception");
  // The opener the tests swap makes an existing file fail to open.
  TTempDir dir;
  const std::string f = dir.Write("a.bin", "abc");
  TOpenDenied denied;
  try {
    TFileReadStream s(f);
    FAIL() << "opened";
  } catch (const std::exception& e) {
    // Caught as std::exception, so the name must come from the object's dynamic type.
    EXPECT_EQ(ExceptionClassName(e), "EFOpenError");
  }
}
