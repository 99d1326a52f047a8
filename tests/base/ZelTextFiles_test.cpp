#include "ZelTextFiles.h"
#include "ZelTextFiles_Judge.h"

#include "CodePages.h"
#include "CpuTime.h"
#include "Judges.h"
#include "PlatformFiles.h"
#include "PythonCodecJudge.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

class TextFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = GetTempFolder() + "lexavo_textfiles_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl + "/";
  }
  void TearDown() override { RemoveFolderTree(Dir); }
  std::string Put(const std::string& Name, std::string_view Bytes) {
    std::string f = Dir + Name, error;
    EXPECT_TRUE(WriteFileAtomic(f, Bytes, &error)) << error;
    return f;
  }
  static std::string Bytes(const std::string& f) {
    std::string s;
    ReadWholeFile(f, s);
    return s;
  }
  std::string Dir;
};

// A text with Latin, Central European, Cyrillic, Greek, CJK, symbols and a character
// outside the BMP.
const std::string Multilingual =
    "Hello, w\xC3\xB6rld! \xC5\xBD\xC4\x8F\xC3\xA1r \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
    "\xD1\x82 \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 \xE6\x97\xA5"
    "\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x82\xAC\xE2\x80\x94\xE2\x94\x82 \xF0\x9F\x98\x80 +x-y\r\n"
    "tab\there \xC2\xA9 \xC3\x9F\xC3\xA7";

using codecjudge::Utf8;

// ---------------------------------------------------------------------------------------
// Names

TEST(EncodingNames, TableTexts) {
  EXPECT_EQ(EncodingName(1, false), "WINDOWS ANSI");
  EXPECT_EQ(EncodingName(1, true), "WINDOWS-ANSI");
  EXPECT_EQ(EncodingName(999, false), "UNKOWN");
  EXPECT_EQ(EncodingName(999, true), "Unknown");
  EXPECT_EQ(EncodingKey(999), "unknown");
  EXPECT_EQ(EncodingKey(1), "win-ansi");
  EXPECT_EQ(EncodingName(1200, true), "UTF-16 Little Endian");
  EXPECT_EQ(EncodingCharsetName(1252, false, false), "win1252");
  EXPECT_EQ(EncodingCharsetName(88591, true, false), "ISO88591");
  EXPECT_EQ(EncodingCharsetName(65002, true, true), "UTF-8");
  EXPECT_EQ(EncodingCharsetName(999, true, true), "UNKOWN");
  TIntArray l = {7, 7};
  EncodingIDList(l);
  EXPECT_EQ(l, (TIntArray{0, 88591, 88592, 1, 1250, 1251, 1252, 1253, 437, 65000, 65001, 1200,
                          1201, 12000, 12001}));
}

TEST(EncodingNames, EveryNameComesBack) {
  const TEncodingID ids[] = {0, 1, 2, 3, 5, 100, 101, 102, 103, 437, 1200, 1201, 1250, 1251, 1252,
                             1253, 12000, 12001, 54936, 64999, 65000, 65001, 65002, 88591, 88592};
  for (TEncodingID id : ids) {
    EXPECT_EQ(EncodingFromName(EncodingName(id, true)), id) << id;
    EXPECT_EQ(EncodingFromName(EncodingName(id, false)), id) << id;
    TEncodingID viaKey = id == 64999 ? 65000 : id == 65002 ? 65001 : id;
    EXPECT_EQ(EncodingFromName(EncodingKey(id)), viaKey) << id;
    EXPECT_EQ(EncodingFromName(EncodingCharsetName(id, false, true)), viaKey) << id;
  }
  const struct {
    const char* Name;
    TEncodingID ID;
  } spellings[] = {{" utf-16 (le) ", 1200}, {"windows_1252", 1252}, {"Auto Detect", 2},
                   {"UTF-7 ANSI", 64999},    {"", 65001},           {"Unknown", 65001},
                   {"UNKOWN", 65001},        {"\tlatin-1\n", 88591}, {"Win Code Page", 1}};
  for (const auto& s : spellings) EXPECT_EQ(EncodingFromName(s.Name), s.ID) << s.Name;
}

TEST(EncodingNames, UnicodeEncodings) {
  EXPECT_FALSE(IsUnicodeEncoding(65000, true));
  EXPECT_TRUE(IsUnicodeEncoding(65000, false));
  EXPECT_FALSE(IsUnicodeEncoding(64999, false));
  for (TEncodingID id : {1200u, 1201u, 12000u, 12001u, 65001u, 65002u}) EXPECT_TRUE(IsUnicodeEncoding(id, true));
  EXPECT_FALSE(IsUnicodeEncoding(1252, false));
}

// ---------------------------------------------------------------------------------------
// Detection

struct TDetectCase {
  const char* What;
  std::string Data;
  int64_t MaxBytes;
  TEncodingID Plain;      // without the BOM mark
  bool BOM;
};

std::vector<TDetectCase> DetectCases() {
  using S = std::string;
  return {
      {"empty", S(), 0, 0, false},
      {"one byte", S("\xFF"), 0, 0, false},
      {"utf8 bom", S("\xEF\xBB\xBFx"), 0, 65001, true},
      {"utf7 bom", S("+/v8abc"), 0, 65000, true},
      {"utf7 no bom", S("+/vAbc\xC3\xA9"), 0, 65001, false},
      {"utf32le bom", S("\xFF\xFE\x00\x00", 4), 0, 12000, true},
      {"utf32be bom", S("\x00\x00\xFE\xFF", 4), 0, 12001, true},
      {"utf16le bom only", S("\xFF\xFE"), 0, 1200, true},
      {"utf16le bom 3 bytes", S("\xFF\xFE\x00", 3), 0, 1200, true},
      {"utf16be bom", S("\xFE\xFF\x00x", 4), 0, 1201, true},
      {"utf1", S("\xF7\x64\x4Cxx"), 0, 100, true},
      {"scsu", S("\x0E\xFE\xFFxx"), 0, 101, true},
      {"bocu1", S("\xFB\xEE\x28xx"), 0, 102, true},
      {"utf-ebcdic", S("\xDD\x73\x66\x73x"), 0, 103, true},
      {"gb18030", S("\x84\x31\x95\x33x"), 0, 54936, true},
      {"utf16le no bom", S("a\0b\0c\0", 6), 0, 1200, false},
      {"utf16be no bom", S("\0a\0b\0c", 6), 0, 1201, false},
      {"utf32le no bom", S("a\0\0\0b\0\0\0", 8), 0, 12000, false},
      {"utf32be no bom", S("\0\0\0a\0\0\0b", 8), 0, 12001, false},
      {"ascii with stray zeros", S("a\0\0bcdefg", 9), 0, 0, false},
      // UTF-16 whose characters have zero bytes at both parities: U+4E00, an emoji's low
      // surrogate; the zeros of neighbouring units tell the byte order.
      {"utf16le with U+4E00 no bom", S("a\0b\0\0Nc\0", 8), 0, 1200, false},
      {"utf16be with U+4E00 no bom", S("\0a\0bN\0\0c", 8), 0, 1201, false},
      {"utf16le with an emoji no bom", S("a\0=\xD8\0\xDE" "b\0c\0", 10), 0, 1200, false},
      {"utf16le-like with a lone surrogate", S("a\0b\0=\xD8" "c\0d\0", 10), 0, 1, false},
      {"names separated by NULs", S("ab\0cd\0ef\0gh\0", 12), 0, 0, false},
      {"utf8", S("caf\xC3\xA9"), 0, 65001, false},
      {"overlong zero passes the shape test", S("a\xC0\x80"), 0, 65001, false},
      {"f8 lead", S("ab\xF8"), 0, 1, false},
      {"latin1 e-acute", S("caf\xE9!"), 0, 1, false},
      {"stray continuation", S("a\x80z"), 0, 1, false},
      {"limit cuts a sequence", S("abc\xE2\x82\xAC"), 5, 65001, false},
      {"limit cuts after the lead", S("abc\xF0\x9F\x98\x80"), 4, 65001, false},
      {"file ends inside a sequence", S("abc\xE2\x82"), 0, 1, false},
      {"limit cut with a wrong byte", S("abc\xE2Z\xAC"), 5, 1, false},
      // A sequence cut by the limit counts as UTF-8 only when the bytes behind the limit
      // complete it.
      {"limit cuts a lead that nothing completes", S("\x5B\xF7\x00\x41\x42\x43", 6), 2, 1, false},
      {"limit cuts before a wrong continuation", S("abc\xE2\x82Z"), 5, 1, false},
      {"limit cuts a sequence the data cuts too", S("abc\xF0\x9F\x98"), 4, 1, false},
      // A run of NULs is no UTF-16 (nor UTF-32): the text stays what its other bytes make it.
      {"utf8 with a run of three NULs", S("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln,\0\0\0 wie geht es?", 32), 0, 65001, false},
      {"ascii padded with three NULs", S("a log line cut short\n\0\0\0", 24), 0, 0, false},
      {"ascii with a run of five NULs", S("some\0\0\0\0\0 words", 15), 0, 0, false},
      // UTF-16 padded with NUL characters stays UTF-16: the run of zeros counts once, by its
      // first zero, the high byte of the last character.
      {"utf16le lines padded with NULs",
       EncodeTextBytes("a log line\nanother line\n", encUTF16LE, false) + std::string(64, '\0'), 0, 1200, false},
      {"utf16le of two letters padded with NULs", S("a\0b\0\0\0\0\0\0\0", 10), 0, 1200, false},
      // Zeros at one parity are UTF-16 where more speaks for it: "x\0y\0" is the UTF-16 of
      // "xy" (or two one-letter names separated by NULs: read as UTF-16); longer names
      // separated by NULs stay ASCII.
      {"one-letter names or utf16le xy", S("x\0y\0", 4), 0, 1200, false},
      {"names separated by NULs at one parity", S("alice\0bob\0carol\0", 16), 0, 0, false},
      {"cp1252 cafe of four bytes", S("caf\xE9"), 0, 1, false},
      {"utf16le of A-macron a is no utf32be of U+16100",
       S("\0\x01" "a\0\0\x01" "a\0\0\x01" "a\0\0\x01" "a\0\0\x01" "a\0\0\x01" "a\0", 24), 0, 1200, false},
      {"utf16le Russian words with LF", EncodeTextBytes("\xD0\xB4\xD0\xBE\xD0\xBC\n\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0\n"
                                                         "\xD0\xBD\xD0\xB5\xD0\xB1\xD0\xBE\n", encUTF16LE, false),
       0, 1200, false},
      {"utf16be Japanese with LF", EncodeTextBytes("\xE5\x8F\xA4\xE3\x81\x84\xE7\x81\xAF\xE5\x8F\xB0\xE3\x81\xAE"
                                                    "\xE5\xAE\x88\xE3\x82\x8A\xE4\xBA\xBA\n\xE5\x86\xAC\xE3\x81\xAB"
                                                    "\xE3\x81\xAF\xE5\xB5\x90\n", encUTF16BE, false),
       0, 1201, false},
      {"utf32le of emoji only", EncodeTextBytes("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x8C\x80", encUTF32LE, false),
       0, 12000, false},
      // UTF-8 but for a few bytes is UTF-8: a Latin-1 byte or a byte FF among Cyrillic or
      // Greek letters, a last character cut short; not so where the whole sequences are
      // fewer than four, or fewer than four times the broken ones.
      {"russian utf8 with a latin1 e-acute", S("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 caf\xE9"), 0, 65001, false},
      {"russian utf8 with a byte ff", S("\xD0\xB4\xD0\xBE\xD0\xBC\xFF\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0\xD0\xBD"), 0, 65001, false},
      {"greek utf8 cut in its last letter", S("\xCE\xB8\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE"), 0, 65001, false},
      {"three letters and a latin1 byte", S("\xD0\xB4\xD0\xBE\xD0\xBC \xE9"), 0, 1, false},
      {"four letters and two latin1 bytes", S("\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0 \xE9\xE9"), 0, 1, false},
      {"the limit keeps the stray byte out", S("\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0 \xE9"), 9, 65001, false},
      // Double-byte 8-bit text without zero bytes keeps the 8-bit reading, whatever its
      // line breaks: GBK and EUC-KR of common characters read two at a time look like CJK.
      {"gbk with crlf", S("\xB4\xBA\xCC\xEC\xA3\xAC\xBB\xFD\xD1\xA9\xC8\xDA\xBB\xAF\xB5\xC4\xCA\xB1\xBA\xF2"
                          "\xA3\xAC\xCE\xD2\xC3\xC7\xB4\xE5\xD7\xD3\xB9\xE3\xB3\xA1\xC9\xCF\xB5\xC4\xBC\xAF"
                          "\xCA\xD0\xD3\xD6\xBF\xAA\xD5\xC5\xC1\xCB\xA1\xA3\r\n"),
       0, 1, false},
      {"euc-kr without a line break", S("\xBA\xBD\xC0\xCC\xB5\xC7\xBE\xEE\xB4\xAB\xC0\xCC\xB3\xEC\xC0\xB8\xB8\xE9"
                                        "\xBF\xEC\xB8\xAE\xB8\xB6\xC0\xBB\xB1\xA4\xC0\xE5\xBF\xA1\xB4\xD9\xBD\xC3"),
       0, 1, false},
      // Short 8-bit texts without zero bytes keep the 8-bit reading: read two bytes at a
      // time, a Cyrillic sentence in KOI8-R looks like Hangul with blanks among them, a
      // Thai one in code page 874 ends with a line break that UTF-16 writes with a zero
      // byte. One-line Japanese in UTF-16 without zero bytes stays UTF-16: its kana.
      {"koi8-r sentence with lf", S("\xFA\xC1\xD7\xD4\xD2\xC1 \xD5\xD4\xD2\xCF\xCD \xCD\xD9 \xD0\xCF\xC5\xC4\xC5\xCD \xCE\xC1 "
                                    "\xC4\xC1\xDE\xD5.\n"),
       0, 1, false},
      {"thai in cp874 with lf", S("\xA4\xD8\xB3\xC2\xD2\xC2\xB7\xD3\xA2\xB9\xC1\xCD\xC3\xE8\xCD\xC2\xC1\xD2\xA1\n"), 0, 1, false},
      {"one-line japanese in utf16be", S("\x66\x0E\x65\xE5\x30\x6E\x67\x1D\x30\x01\x79\xC1\x30\x5F\x30\x61\x30\x6F\x75\x30\x82\x0E\x30\x78\x88\x4C\x30\x4D\x30\x7E"
                                         "\x30\x59\x30\x02"),
       0, 1201, false},
      // Number lists and price lists without a line break keep the 8-bit reading: read two
      // bytes at a time, "00" is U+3030 and a digit beside a 0 no hiragana. A Thai sentence in
      // code page 874 that ends with CR alone keeps it too.
      {"cp1252 number list", S("Ni\xF1o;20000,00;2000,00\nM\xFCller;2000,00"), 0, 1, false},
      {"shift_jis price list", S("\x95\x95\x93\x9B\x2C\x31\x35\x2E\x30\x30\x0A\x93\xA4\x95\x85\x2C\x31\x32\x30\x30\x30\x2E\x30\x30"),
       0, 1, false},
      {"thai in cp874 with cr", S("\xA4\xD8\xB3\xC2\xD2\xC2\xB7\xD3\xA2\xB9\xC1\xCD\xC3\xE8\xCD\xC2\xC1\xD2\xA1\r"), 0, 1, false},
      // UTF-16 without zero bytes whose last byte is 0A or 0D stays UTF-16 where the unit is
      // a letter of its script: Gurmukhi and Sinhala in little endian, ል U+120D, the Tibetan
      // shad U+0F0D, 」 U+300D and 上 U+4E0A in big endian; and so do CJK lines whose 」, 名,
      // 有, 传 or ） have a low byte 09, 0A, 0D or 20.
      {"gurmukhi word in utf16le", S("\x06\x0A\x15\x0A\x3E\x0A\x30\x0A"), 0, 1200, false},
      {"sinhala word in utf16le", S("\xC3\x0D\xD4\x0D\xBB\x0D\x9A\x0D\xD2\x0D\xB1\x0D\xCA\x0D\xB1\x0D"), 0, 1200, false},
      {"amharic word in utf16be", S("\x12\xED\x12\x7B\x12\x0B\x12\x0D"), 0, 1201, false},
      {"tibetan word in utf16be", S("\x0F\x61\x0F\x72\x0F\x53\x0F\x0D"), 0, 1201, false},
      {"japanese quotes in utf16be", S("\x30\x0C\x30\xC7\x30\xD0\x30\xA4\x30\xB9\x30\x0D\x30\x68\x30\x0C\x8F\x9E\x66\xF8\x30\x0D"),
       0, 1201, false},
      {"chinese line ending in shang in utf16be",
       S("\x8B\xF7\x52\xFF\x5C\x06\x8B\xBE\x59\x07\x65\x3E\x57\x28\x51\x71\x4E\xAB\x65\x87\x4E\xF6\x59\x39\x4E\x0A"), 0, 1201,
       false},
      {"chinese layout name in utf16le", S("\x2D\x4E\x87\x65\x08\xFF\xED\x8B\xF3\x97\xA9\x52\xB0\x8B\x0C\xFF\x20\x4F\xDF\x7E\x09\xFF"),
       0, 1200, false},
      {"japanese catalogue line in utf16be",
       S("\x5F\x15\x65\x70\x30\x6F\x67\x09\x52\xB9\x30\x6A\x30\xA8\x30\xF3\x30\xB3\x30\xFC\x30\xC7\x30\xA3\x30\xF3\x30\xB0\x54\x0D\x30\x67"),
       0, 1201, false},
  };
}

TEST_F(TextFilesTest, DetectsByteFixtures) {
  for (const auto& c : DetectCases()) {
    TEncodingID withMark = c.BOM ? c.Plain + encBOMFlag : c.Plain;
    EXPECT_EQ(DetectBytesEncoding(c.Data, false, c.MaxBytes), c.Plain) << c.What;
    EXPECT_EQ(DetectBytesEncoding(c.Data, true, c.MaxBytes), withMark) << c.What;
    std::string f = Put("d.bin", c.Data);
    EXPECT_EQ(DetectEncoding(f, true, c.MaxBytes), withMark) << c.What;
    std::istringstream in(c.Data);
    EXPECT_EQ(DetectStreamEncoding(in, false, c.MaxBytes), c.Plain) << c.What;
    TEncodingID e = 77;
    bool bom = !c.BOM;
    if (c.MaxBytes == 0) {
      EXPECT_TRUE(DetectEncodingAndBOM(f, e, bom));
      EXPECT_EQ(e, c.Plain) << c.What;
      EXPECT_EQ(bom, c.BOM) << c.What;
    }
  }
}

// Well-formed UTF-8 as Python's decoder makes it with errors="replace" (each maximal part of
// an ill-formed sequence U+FFFD, as Unicode recommends), and valid where Python's strict
// decoder takes the bytes: texts of whole sequences at the edges of the ranges, over-long
// forms, encoded surrogates, code points above U+10FFFF, stray continuation bytes, bytes
// C0, C1 and F5-FF, sequences cut by another byte or by the end; whole, and in pieces of
// one, two, three and odd sizes.
TEST_F(TextFilesTest, RepairMakesWhatPythonsDecoderMakes) {
  REQUIRE_JUDGE("python3");
  const std::string pieces[] = {"a", " ", "\n", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF",
                                "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
                                "\xD0\xB4", "\xE4\xB8\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80",
                                "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80",
                                "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8", "\xFF",
                                "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xE9", std::string(1, '\0')};
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k) {
    std::string t;
    for (size_t j = 0, n = next(k % 10 == 0 ? 200 : 12); j < n; ++j) t += pieces[next(std::size(pieces))];
    texts.push_back(t);
  }
  // Long texts of well-formed sequences (the first thirteen pieces) with an ill-formed one
  // here and there: checked sixty-four bytes at a time.
  for (int k = 0; k < 600; ++k) {
    std::string t;
    for (size_t j = 0, n = 40 + next(400); j < n; ++j) t += pieces[next(next(60) ? 13 : std::size(pieces))];
    texts.push_back(t);
  }
  // Records of a four-byte length and the bytes; Python answers with the text it decodes
  // and whether the strict decoder takes the bytes.
  auto record = [](std::string& Out, std::string_view Bytes) {
    const uint32_t n = static_cast<uint32_t>(Bytes.size());
    for (int b = 0; b < 4; ++b) Out += static_cast<char>((n >> (8 * b)) & 0xFF);
    Out += Bytes;
  };
  std::string in;
  for (const std::string& t : texts) record(in, t);
  Put("in.bin", in);
  const std::string script = Put("repair.py",
                                 "import struct, sys\n"
                                 "data, out, at = open(sys.argv[1], 'rb').read(), bytearray(), 0\n"
                                 "while at < len(data):\n"
                                 "    n = struct.unpack_from('<I', data, at)[0]; b = data[at + 4:at + 4 + n]; at += 4 + n\n"
                                 "    try:\n"
                                 "        b.decode('utf-8'); valid = b'1'\n"
                                 "    except UnicodeDecodeError:\n"
                                 "        valid = b'0'\n"
                                 "    t = valid + b.decode('utf-8', 'replace').encode('utf-8')\n"
                                 "    out += struct.pack('<I', len(t)) + t\n"
                                 "open(sys.argv[2], 'wb').write(out)\n");
  ASSERT_EQ(RunCommand("'" + PythonJudge() + "' '" + script + "' '" + Dir + "in.bin' '" + Dir + "out.bin'"), 0);
  const std::string out = Bytes(Dir + "out.bin");
  size_t at = 0;
  const std::vector<size_t> sizes[] = {{1}, {2}, {3}, {5, 1, 7, 2}};
  for (const std::string& t : texts) {
    ASSERT_LE(at + 4, out.size());
    uint32_t n = 0;
    for (int b = 0; b < 4; ++b) n |= uint32_t(static_cast<unsigned char>(out[at + b])) << (8 * b);
    const bool valid = out[at + 4] == '1';
    const std::string want = out.substr(at + 5, n - 1);
    at += 4 + n;
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_EQ(IsValidUTF8(t), valid);
    std::string whole = t;
    RepairUTF8(whole);
    ASSERT_EQ(whole, want);
    // The same where the text has room for what the repair adds (mended where it lies).
    std::string roomy;
    roomy.reserve(3 * t.size() + 16);
    roomy.assign(t);
    RepairUTF8(roomy);
    ASSERT_EQ(roomy, want) << "with room";
    for (const std::vector<size_t>& size : sizes) {
      TUTF8PieceRepairer repairer;
      std::string got;
      for (size_t k = 0, from = 0; from < t.size(); ++k) {
        const size_t take = std::min(size[k % size.size()], t.size() - from);
        repairer.Repair(std::string_view(t).substr(from, take), got);
        from += take;
      }
      repairer.Finish(got);
      ASSERT_EQ(got, want) << "in pieces of " << size[0];
    }
  }
  EXPECT_EQ(at, out.size());
}

// A long text with a few ill-formed parts (a stray byte at its start, amid it or at its
// end, its last character cut after one, two or three bytes, a part of three bytes that
// U+FFFD replaces byte for byte, ten stray bytes here and there): mended where it lies when
// its memory has room for the bytes the repair adds (the text's memory stays the same: no
// second copy of the text is made), else in a fresh text; both give what the repairer of
// pieces gives for it in one piece.
TEST(TextConversions, RepairMendsANearlyValidTextWhereItLies) {
  std::string valid;
  while (valid.size() < (size_t(1) << 20))
    valid += "\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xB4\xD0\xB5\xD0\xB4, \xE2\x80\x94 \xF0\x9F\x98\x80 12.\r\n";
  auto at = [&](size_t Where, std::string_view Bytes) {
    std::string t = valid;
    return t.insert(std::min(Where, t.size()), Bytes);
  };
  std::string scattered = valid;
  for (size_t k = 1; k <= 10; ++k) scattered[scattered.find(' ', k * valid.size() / 11)] = '\xFF';
  const std::pair<const char*, std::string> cases[] = {
      {"stray byte first", at(0, "\xFF")},
      {"stray byte amid", at(valid.size() / 2, "\x80")},
      {"stray byte last", at(valid.size(), "\xC0")},
      {"last cut after one of two", at(valid.size(), "\xD0")},
      {"last cut after two of three", at(valid.size(), "\xE2\x80")},
      {"last cut after three of four", at(valid.size(), "\xF0\x9F\x98")},
      {"three bytes for three", at(valid.size() / 3, "\xF0\x9F\x98")},
      {"ten stray bytes", scattered},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    std::string want;
    TUTF8PieceRepairer repairer;
    repairer.Repair(text, want);
    repairer.Finish(want);
    ASSERT_NE(want, text);
    std::string roomy;
    roomy.reserve(text.size() + 64);
    roomy.assign(text);
    const char* const memory = roomy.data();
    RepairUTF8(roomy);
    EXPECT_EQ(roomy, want);
    EXPECT_EQ(static_cast<const void*>(roomy.data()), static_cast<const void*>(memory)) << "the text was copied";
    std::string tight = text;
    tight.shrink_to_fit();
    RepairUTF8(tight);
    EXPECT_EQ(tight, want) << "without spare room";
  }
}

// Files of nearly-valid UTF-8 (Russian prose, 24 MiB, with one stray byte amid it, or with
// its last letter cut) read as the valid file reads but for U+FFFD in place of the bad
// bytes, in about the memory of the valid file: ReadTextFile, ReadTextFileRange and the
// read of a text detected from its first 4 MiB (as the memo reads a larger file) hold the text
// once, not once more for the repair.
TEST_F(TextFilesTest, NearlyValidUtf8ReadsInTheMemoryOfTheValidFile) {
  std::string valid;
  const std::string line =
      "\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xB4\xD0\xB5\xD0\xB4 \xD0\xB2\xD1\x81\xD1\x8E \xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD"
      "\xD1\x8C \xD0\xBF\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0\xD0\xBB, \xE2\x80\x94 12.\r\n";
  while (valid.size() < (size_t(24) << 20)) valid += line;
  const size_t amid = valid.find(' ', valid.size() / 2);
  std::string stray = valid, strayWant = valid;
  stray[amid] = '\xFF';
  strayWant.replace(amid, 1, "\xEF\xBF\xBD");
  const std::pair<std::string, std::string> files[] = {
      {Put("stray.txt", stray), strayWant},
      {Put("cut.txt", valid + "\xD0"), valid + "\xEF\xBF\xBD"},
  };
  const std::function<std::string(const std::string&)> readers[] = {
      [](const std::string& F) { return ReadTextFile(F); },
      [](const std::string& F) {
        std::string t;
        ReadTextFileRange(F, t, 0, 0, 0);
        return t;
      },
      [](const std::string& F) {
        std::string t;
        const TEncodingID enc = DetectEncoding(F, false, 4 << 20);
        ReadTextFileAs(F, enc, t, 0, 0);
        if (enc == encUTF8) RepairUTF8(t);
        return t;
      },
  };
  stray.clear();
  stray.shrink_to_fit();
  valid.clear();
  valid.shrink_to_fit();
  for (const auto& entry : files) {
    // Plain references, not a structured binding: clang 14 lets no lambda capture one.
    const std::string& file = entry.first;
    const std::string& want = entry.second;
    for (size_t r = 0; r < std::size(readers); ++r) {
      SCOPED_TRACE(file + ", reader " + std::to_string(r));
      ASSERT_EQ(readers[r](file), want);
      const TChildCost cost = ChildCost([&] {
        if (readers[r](file).size() != want.size()) std::abort();
      }, 30);
      ASSERT_TRUE(cost.Finished);
      EXPECT_LT(cost.GrewBytes, 1.2 * double(want.size()) + (8 << 20)) << "the text is " << want.size() << " bytes";
    }
  }
}

// The judge of the detection, fed in pieces: its state after the whole content, and the
// result. Told: the judge knows the content's length beforehand, as the readers tell it.
std::pair<std::string, TEncodingID> JudgeInPieces(const std::string& Data, const std::vector<size_t>& Pieces,
                                                  bool Told = false) {
  zeltextfiles_judge::TByteJudge judge;
  if (Told) judge.Expect(Data.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Data.data());
  size_t at = 0;
  for (size_t k = 0; at < Data.size(); ++k) {
    const size_t n = std::min(Pieces.empty() ? Data.size() : Pieces[k % Pieces.size()], Data.size() - at);
    judge.Add(p + at, n);
    at += n;
  }
  return {judge.State(), judge.Result(nullptr, 0)};
}

// Detection takes many bytes at a time and reads files in blocks; its statistics cover
// the first TByteJudge::StatBytes bytes. On texts with zero bytes and runs of them, high
// bytes, good and bad sequences, UTF-16 of alphabets and of CJK, surrogates of either byte
// order at every alignment, the judge fed one byte at a time (the walk without the many
// bytes at a time), in pieces of odd sizes and in one piece counts and finds the same; so
// do the file readers on files larger than the blocks with the one deciding byte near the
// end, and ReadTextFile reads as that encoding (UTF-8 made well-formed).
TEST_F(TextFilesTest, DetectionGivesTheSameInAnyPieces) {
  uint32_t seed = 2024;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const std::string pieces[] = {"plain text ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", std::string(1, '\0'),
                                "\xC3", "\x80", "\xF8", "\xE9!", std::string("a\0", 2), std::string("\0\0\0b", 4),
                                std::string("=\xD8\0\xDE", 4), std::string("\xD8=\xDE\0", 4), "\xDC", "\xDB",
                                std::string("\0N", 2), std::string("b\0\0\0", 4), std::string("\x10\x04", 2),
                                std::string("\x04\x10", 2), std::string("-N\x87\x65", 4), std::string("\n\0", 2),
                                std::string("\0\0", 2), "\x01", std::string(5, '\0')};
  const std::vector<size_t> bytewise = {1}, odd = {3, 1, 16, 7, 33, 2}, whole, large = {65539, 4093, 1048573};
  for (int round = 0; round < 3000; ++round) {
    std::string data = "a" + std::string(next(20), 'x');
    // Every third text begins as UTF-16 of one byte order, at either alignment.
    if (round % 3 == 1) {
      data = next(2) ? "a" : "";
      const std::string unit = round % 2 ? std::string("x\0", 2) : std::string("\0x", 2);
      for (size_t k = 0, n = 1 + next(24); k < n; ++k) data += unit;
    }
    // Texts up to a few hundred bytes: the judge takes sixty-four bytes at a time.
    for (size_t k = 0, n = 1 + next(round % 2 ? 12 : 60); k < n; ++k)
      data += pieces[next(round % 3 == 0 ? 4 : std::size(pieces))];
    const auto want = JudgeInPieces(data, whole);
    ASSERT_EQ(DetectBytesEncoding(data, false, 0), want.second) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, bytewise), want) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, odd), want) << ::testing::PrintToString(data);
  }
  // UTF-8 with a stray byte or a cut sequence here and there (whole sequences and broken
  // ones counted across the edges of the sixty-fours), and double-byte text.
  const std::string good[] = {"\xD0\xB4\xD0\xBE\xD0\xBC ", "\xE4\xB8\x80", "\xF0\x9F\x98\x80", "ab", "\r\n",
                              "\xB4\xBA\xCC\xEC"},
                    broken[] = {"\xE9", "\xFF", "\xD0", "\xE2\x82", "\xF0\x9F\x98", "\x80", "\xC3\xA9\xBF"};
  for (int round = 0; round < 2000; ++round) {
    std::string data;
    for (size_t k = 0, n = 1 + next(round % 2 ? 40 : 200); k < n; ++k)
      data += next(round % 5 ? 12 : 2) ? good[next(round % 3 ? 4 : std::size(good))] : broken[next(std::size(broken))];
    const auto want = JudgeInPieces(data, whole);
    ASSERT_EQ(DetectBytesEncoding(data, false, 0), want.second) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, bytewise), want) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, odd), want) << ::testing::PrintToString(data);
    // Told the length, the judge may stop following the shape once UTF-8 but for a few
    // bytes is out of reach: the same verdict, and the same state in any pieces.
    const auto told = JudgeInPieces(data, whole, true);
    ASSERT_EQ(told.second, want.second) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, bytewise, true), told) << ::testing::PrintToString(data);
    ASSERT_EQ(JudgeInPieces(data, odd, true), told) << ::testing::PrintToString(data);
  }
  // Runs of zeros and surrogates about the end of the first sixty-four bytes.
  for (size_t at = 56; at < 72; ++at) {
    for (size_t run = 1; run <= 4; ++run) {
      std::string data(136, 'x');
      data.replace(at, run, run, '\0');
      ASSERT_EQ(JudgeInPieces(data, bytewise), JudgeInPieces(data, whole)) << at << " " << run;
      data.replace(at, run, std::string("\x3D\xD8\x00\xDE").substr(0, run));
      ASSERT_EQ(JudgeInPieces(data, bytewise), JudgeInPieces(data, whole)) << at << " " << run;
    }
  }
  const std::string f = Dir + "large.txt";
  const std::string tails[] = {"", "\xC3\xA9", "\xE9", "\xE2\x82", std::string(1, '\0'), "\xF0\x9F\x98\x80\x80",
                               std::string("\0x\0", 3), std::string("\0x\0y", 4)};
  for (const std::string& tail : tails) {
    std::string data;
    while (data.size() < 5000000 + 7) data += next(3) ? "some words, " : "s\xC3\xB8me w\xC3\xB6rds, ";
    data += tail;
    const TEncodingID want = DetectBytesEncoding(data, false, 0);
    ASSERT_EQ(JudgeInPieces(data, large), JudgeInPieces(data, whole)) << ::testing::PrintToString(tail);
    ASSERT_EQ(JudgeInPieces(data, whole).second, want) << ::testing::PrintToString(tail);
    Put("large.txt", data);
    ASSERT_EQ(DetectEncoding(f, false, 0), want) << ::testing::PrintToString(tail);
    std::string as;
    ReadTextFileAs(f, want, as, 0, 0);
    if (want == encUTF8) RepairUTF8(as);
    ASSERT_TRUE(ReadTextFile(f) == as) << ::testing::PrintToString(tail);
  }
  // UTF-16 larger than the blocks, with a surrogate or a zero low byte at its end.
  const std::string wideTails[] = {"", std::string("=\xD8\0\xDE", 4), std::string("=\xD8", 2),
                                   std::string("\0\xDE", 2), std::string("\0N", 2), std::string("\0N\0N\0N", 6)};
  for (const std::string& tail : wideTails) {
    std::string data;
    const std::string word("w\0o\0r\0d\0 \0", 10), cjk("\xF8\0\0N", 4);  // "word ", U+00F8 U+4E00
    while (data.size() < 5000000 + 7) data += next(3) ? word : cjk;
    data += tail;
    const TEncodingID want = DetectBytesEncoding(data, false, 0);
    ASSERT_EQ(JudgeInPieces(data, large), JudgeInPieces(data, whole)) << ::testing::PrintToString(tail);
    ASSERT_EQ(JudgeInPieces(data, whole).second, want) << ::testing::PrintToString(tail);
    Put("large.txt", data);
    ASSERT_EQ(DetectEncoding(f, false, 0), want) << ::testing::PrintToString(tail);
  }
}

// The count the judge takes of its kept bytes sixty-four at a time, as one byte at a time
// gives it: whether the bytes are double-byte text (the pairs of a lead byte 81-FE and a
// trail byte 40-7E or 80-FE, the bytes from 80 on in none). Texts of lead, trail, ASCII,
// blank, tab, line-break, 0x30 and zero bytes in runs that cross the edges of the
// sixty-fours, of every length up to a few hundred bytes.
TEST(ByteJudge, KeptByteCountsAgreeWithOneAtATime) {
  uint32_t seed = 77;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const unsigned char bytes[] = {0xB4, 0x81, 0xFE, 0x80, 0xFF, 0x40, 0x7E, 0x7F, 0xE9, 0xA1, 0x20, 0x0A, 0x0D,
                                 0x09, 0x30, 0x42, 0x01, 0x00, 'a', '.'};
  for (int round = 0; round < 4000; ++round) {
    std::string data;
    const size_t n = next(round % 4 ? 300 : 70);
    while (data.size() < n) {
      const unsigned char c = bytes[next(std::size(bytes))];
      data.append(1 + next(round % 3 ? 2 : 9), static_cast<char>(c));
    }
    data.resize(n);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    int64_t pairs = 0, misfits = 0;
    for (size_t k = 0; k < n;) {
      if (p[k] < 0x80) {
        ++k;
      } else if (p[k] != 0x80 && p[k] != 0xFF && k + 1 < n && ((p[k + 1] >= 0x40 && p[k + 1] <= 0x7E) || (p[k + 1] >= 0x80 && p[k + 1] != 0xFF))) {
        ++pairs, k += 2;
      } else {
        ++misfits, ++k;
      }
    }
    const bool doubleByte = pairs >= zeltextfiles_judge::TByteJudge::DoubleByteLeast &&
                            misfits * zeltextfiles_judge::TByteJudge::DoubleByteFactor <= pairs;
    const std::string want = "doublebyte=" + std::to_string(doubleByte) + " ";
    const std::string state = JudgeInPieces(data, {}).first;
    const size_t at = state.find("doublebyte=");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(state.substr(at, want.size()), want) << ::testing::PrintToString(data);
  }
}

// UTF-16 without a byte-order mark, as Python's codecs "utf-16-le" and "utf-16-be" write
// it: texts with characters whose low byte is zero (U+4E00, U+0100, U+0300, U+3000) or
// with surrogates (emoji; U+1D400, whose low surrogate ends in a zero byte) are found as
// UTF-16 of their byte order and read back as Python encoded them; no zero byte of theirs
// makes them binary.
TEST_F(TextFilesTest, BomLessUtf16OfPythonsCodecsReadsBack) {
  REQUIRE_JUDGE("python3");
  const std::string py = PythonJudge();
  const std::string list =
      "/home/user/\xE4\xB8\x80\xE8\xA6\xA7/\xE5\xA0\xB1\xE5\x91\x8A.txt\r\n"            // 一覧/報告.txt
      "/home/user/\xC4\x80 \xC4\x81/a\xCC\x80 e\xCC\x80.txt\r\n"                          // Ā ā/à è
      "/srv/\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x80\xE5\xA4\xA7/\xF0\x9F\x98\x80 \xF0\x9F\x8C\x80"
      " \xF0\x9F\x8E\x89.txt\r\n"                                                           // 東京　大/😀 🌀 🎉
      "/srv/\xF0\x9D\x90\x80/\xE4\xB8\x80.txt\r\n";                                       // 𝐀/一.txt
  const std::string prose = "\xE4\xB8\x80 \xE4\xBA\x8C \xE4\xB8\x89\n\xC4\x80 \xC8\x80 a\xCC\x80\xE3\x80\x80"
                            "\xF0\x9F\x98\x80\nplain line, 12 words\n";
  std::string longList;
  for (int i = 0; i < 4000; ++i) longList += std::to_string(i) + list;
  const std::string texts[] = {list, prose, longList};
  const std::string script = Put("w.py",
                                 "import sys\n"
                                 "t = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                                 "open(sys.argv[2], 'wb').write(t.encode(sys.argv[3]))\n");
  int n = 0;
  for (const std::string& text : texts) {
    const std::string in = Put("in" + std::to_string(n++) + ".txt", text);
    for (const auto& [codec, want] : {std::pair<const char*, TEncodingID>{"utf-16-le", encUTF16LE},
                                      std::pair<const char*, TEncodingID>{"utf-16-be", encUTF16BE}}) {
      SCOPED_TRACE(std::string(codec) + " " + text.substr(0, 40));
      const std::string f = Dir + "out.txt";
      ASSERT_EQ(RunCommand(py + " '" + script + "' '" + in + "' '" + f + "' " + codec), 0);
      const std::string bytes = Bytes(f);
      ASSERT_EQ(bytes.size(), UTF8ToUTF16(text).size() * 2) << "no byte-order mark";
      EXPECT_EQ(DetectEncoding(f, true, 0), want);
      EXPECT_EQ(DetectBytesEncoding(bytes, false, 4096), want);
      bool binary = true;
      EXPECT_EQ(DetectEncodingOrNul(f, true, binary), want);
      EXPECT_FALSE(binary);
      EXPECT_FALSE(IsBinaryFile(f, 0, 0));
      EXPECT_TRUE(ReadTextFile(f) == text);
    }
  }
}

TEST_F(TextFilesTest, MissingAndOddFilesGiveDocumentedResults) {
  EXPECT_EQ(DetectEncoding(Dir + "missing", true, 0), 0u);
  EXPECT_EQ(ReadTextFile(Dir + "missing"), "");
  EXPECT_EQ(ReadTextFile(Dir), "");  // a folder is no file
  std::string fifo = Dir + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadTextFile(fifo), "");  // must not block
  EXPECT_FALSE(IsBinaryFile(Dir + "missing", 0, 0));
  std::string t = "x";
  ReadTextFileAs(Dir + "missing", 65001, t, 0, 0);
  EXPECT_EQ(t, "");
  Put("plain", "abc");
  EXPECT_EQ(ReadTextFile(Dir + "plain/below"), "");  // path through a file
}

// ---------------------------------------------------------------------------------------
// Reading

TEST_F(TextFilesTest, ReadsEachEncodingWithAndWithoutMark) {
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
  for (TEncodingID enc : {1200u, 1201u, 12000u, 12001u, 65001u}) {
    for (bool bom : {true, false}) {
      std::string f = Dir + "r.txt";
      ASSERT_TRUE(WriteTextFile(text, f, enc, bom, false, NoReplacement));
      std::string got;
      ReadTextFileAs(f, enc, got, 0, 0);
      EXPECT_EQ(got, text) << enc << " bom " << bom;
      if (bom || enc == 65001) {
        EXPECT_EQ(ReadTextFile(f), text) << enc;
      }
    }
  }
}

TEST_F(TextFilesTest, ReadEdgeCases) {
  std::string t;
  ReadTextFileAs(Put("a", "\xC3\xA9x\xFFy"), 65001, t, 0, 0);
  EXPECT_EQ(t, "\xC3\xA9x\xFFy");  // bytes unchanged, invalid ones included
  ReadTextFileAs(Put("b", "\xC3\xA9"), 0, t, 0, 0);
  EXPECT_EQ(t, "  ");
  ReadTextFileAs(Put("c", std::string("\xFF\xFE\x00\x00\x00\xF6\x01\x00", 8)), 12000, t, 0, 0);
  EXPECT_EQ(t, "\xF0\x9F\x98\x80");
  ReadTextFileAs(Put("d", std::string("\xFF\xFE" "a\0b\0c", 7)), 1200, t, 0, 0);
  EXPECT_EQ(t, "ab");  // the odd last byte is ignored
  ReadTextFileAs(Put("e", "+/v8-Hi"), 65000, t, 0, 0);
  EXPECT_EQ(t, "Hi");
  ReadTextFileAs(Put("f", "+/v8 Hi"), 65000, t, 0, 0);
  EXPECT_EQ(t, "\xEF\xBB\xBF Hi");
  std::string g = Put("g", "0123456789");
  ReadTextFileAs(g, 65001, t, 6, 3);
  EXPECT_EQ(t, "");  // limit below start
  ReadTextFileAs(g, 65001, t, 2, 1000);
  EXPECT_EQ(t, "23456789");
  ReadTextFileAs(g, 65001, t, 2, 5);
  EXPECT_EQ(t, "234");  // the limit is an offset from the beginning
  ReadTextFileRange(Put("h", "\xEF\xBB\xBF" "abc\xC3\xA9"), t, 0, 0, 2);
  EXPECT_EQ(t, "abc\xC3\xA9");
  ReadTextFileRange(Put("i", "abc\xE2\x82\xAC"), t, 0, 0, 5);  // limit cuts the euro sign
  EXPECT_EQ(t, "abc\xE2\x82\xAC");
  ReadTextFileAs(Put("j", "\x80\x81\xE9"), 1252, t, 0, 0);
  EXPECT_EQ(t, "\xE2\x82\xAC\xC2\x81\xC3\xA9");  // undefined 81 passes as U+0081
}

// A zero unit inside UTF-16 BE text is a character like any other.
TEST_F(TextFilesTest, BigEndianAndUtf32KeepZeroCharacters) {
  const std::string text("a\0b\xC3\xA9", 5);
  for (TEncodingID enc : {1201u, 12000u, 12001u}) {
    std::string f = Dir + "z.txt";
    ASSERT_TRUE(WriteTextFile(text, f, enc, true, false, NoReplacement));
    std::string t;
    ReadTextFileAs(f, enc, t, 0, 0);
    EXPECT_EQ(t, text) << enc;
  }
  EXPECT_EQ(Bytes(Dir + "z.txt"), std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\0\0\0\0b\0\0\0\xE9", 20));
  std::u16string u = {0x0041, 0x0000, 0x0042};
  SwapUTF16ByteOrder(u);
  EXPECT_EQ(u, (std::u16string{0x4100, 0x0000, 0x4200}));
}

// ---------------------------------------------------------------------------------------
// Every encoding against iconv

struct TIconvCase {
  TEncodingID ID;
  const char* Iconv;
};
const TIconvCase IconvCases[] = {
    {0, "ASCII"},        {1, "CP1252"},        {437, "CP437"},      {1250, "CP1250"},
    {1251, "CP1251"},    {1252, "CP1252"},     {1253, "CP1253"},    {88591, "ISO-8859-1"},
    {88592, "ISO-8859-2"}, {1200, "UTF-16LE"}, {1201, "UTF-16BE"},  {12000, "UTF-32LE"},
    {12001, "UTF-32BE"}, {65001, "UTF-8"},     {65000, "UTF-7"},    {936, "CP936"},
};

// The multilingual text reduced to the characters iconv can put into the encoding.
std::string HeldBy(const char* IconvName, const std::string& Text) {
  std::string r, out;
  size_t i = 0;
  std::u16string u = UTF8ToUTF16(Text);
  std::string full = UTF16ToUTF8(u);
  while (i < full.size()) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(full[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string ch = full.substr(i, len);
    if (IconvConvert(IconvName, "UTF-8", ch, out, false) && !out.empty()) r += ch;
    i += len;
  }
  return r;
}

TEST_F(TextFilesTest, EveryEncodingRoundTripsAndAgreesWithIconv) {
  for (const auto& c : IconvCases) {
    std::string text = HeldBy(c.Iconv, Multilingual);
    if (c.ID == 65000) {
      // UTF-7 writes characters above U+FFFF as "?"
      text = HeldBy("UCS-2LE", Multilingual);
    }
    ASSERT_FALSE(text.empty()) << c.ID;
    std::string f = Dir + "m.txt";
    ASSERT_TRUE(WriteTextFile(text, f, c.ID, false, false, NoReplacement)) << c.ID;
    std::string back;
    ReadTextFileAs(f, c.ID, back, 0, 0);
    EXPECT_EQ(back, text) << c.ID;
    TStrArray chars;
    EXPECT_TRUE(FindUnencodableChars(c.ID, text, chars, -1)) << c.ID;
    std::string viaIconv;
    ASSERT_TRUE(IconvConvert(c.Iconv, "UTF-8", text, viaIconv, false));
    if (c.ID == 65000) {
      // UTF-7 has several valid forms: iconv must read ours back unchanged.
      std::string decoded;
      ASSERT_TRUE(IconvConvert("UTF-8", "UTF-7", Bytes(f), decoded, false));
      EXPECT_EQ(decoded, text);
    } else {
      EXPECT_EQ(Bytes(f), viaIconv) << c.ID;
    }
  }
}

// The characters of a text by the rules (below).
std::vector<uint32_t> ReferenceCodePoints(const std::string& Text);

// For every character of the BMP, the writer holds exactly what FindUnencodableChars accepts
// of its composed form, a mark too, and reading gives that back. A page holds the characters
// of all its bytes but those the published page leaves undefined.
TEST(TextConversions, UnencodableAgreesWithWriterOnEveryBmpCharacter) {
  struct {
    TEncodingID ID;
    int Held;
  } encs[] = {{0, 127},     {1, 250},     {437, 255},     {1250, 250},  {1251, 254},
              {1252, 250},  {1253, 238},  {88591, 255},   {88592, 255}};
  for (const auto& e : encs) {
    int held = 0;
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const std::string ch = Utf8(cp), composed = UTF8ComposeNFC(ch);
      if (ReferenceCodePoints(composed).size() != 1) continue;  // one of the few that become two
      TStrArray chars;
      bool encodable = FindUnencodableChars(e.ID, composed, chars, -1);
      std::string bytes = EncodeTextBytes(ch, e.ID, false);
      bool written = bytes != "?" || cp == '?';
      ASSERT_EQ(encodable, written) << e.ID << " U+" << std::hex << cp;
      if (encodable) {
        held += composed == ch;
        ASSERT_EQ(bytes.size(), 1u);
        ASSERT_EQ(DecodeTextBytes(bytes, e.ID), composed) << e.ID << " U+" << std::hex << cp;
      } else {
        ASSERT_EQ(chars, TStrArray{composed});
      }
    }
    EXPECT_EQ(held, e.Held) << e.ID;
  }
}

// ---------------------------------------------------------------------------------------
// Writing

// Every page writes only bytes it defines, and what Python's codec reads back is the text
// composed (NFC) with "?" for each character the page cannot hold, each counted; whole or
// written byte by byte. The Unicode forms GB-18030 and UTF-7 hold every character.
TEST_F(TextFilesTest, PagesWriteWhatPythonsCodecsRead) {
  REQUIRE_JUDGE("python3");
  std::string all;
  for (const std::string& t : codecjudge::ProblemTexts()) all += t + "\r\n";
  // A mark that comes in the piece after its letter.
  const std::string texts[] = {all, std::string(TTextFileWriter::PieceSize - 1, 'x') + "a\xCC\x88 end"};
  const std::string f = Dir + "p.txt";
  codecjudge::TCases cases;
  for (TEncodingID enc : {0u, 1u, 437u, 936u, 1250u, 1251u, 1252u, 1253u, 88591u, 88592u, 54936u, 65000u,
                          64999u}) {
    const char* codec = codecjudge::PythonCodec(enc);
    const bool unicode = enc == 54936 || enc == 65000 || enc == 64999;
    for (const std::string& text : texts) {
      for (bool pieces : {false, true}) {
        if (pieces && text.size() > 1000000) continue;
        int64_t replaced = -1;
        if (pieces) {
          TTextFileWriter w(f, enc, false, false, NoReplacement);
          for (char ch : text) ASSERT_TRUE(w.Write(std::string_view(&ch, 1)));
          ASSERT_TRUE(w.Commit());
          replaced = w.ReplacedCount();
        } else {
          ASSERT_TRUE(WriteTextFile(text, f, enc, false, false, NoReplacement, &replaced)) << enc;
        }
        cases.Add(codec, unicode ? "whole" : "page", text, Bytes(f), replaced);
      }
    }
  }
  // With a byte-order mark: the Unicode forms begin with U+FEFF.
  for (TEncodingID enc : {54936u, 65000u}) {
    int64_t replaced = -1;
    ASSERT_TRUE(WriteTextFile(Multilingual, f, enc, true, false, NoReplacement, &replaced));
    cases.Add(codecjudge::PythonCodec(enc), "whole", "\xEF\xBB\xBF" + Multilingual, Bytes(f), replaced);
  }
  EXPECT_EQ(codecjudge::Judge(Dir, cases), "");
}

TEST_F(TextFilesTest, WriterCases) {
  std::string f = Dir + "w.txt";
  ASSERT_TRUE(WriteTextFile("caf\xC3\xA9", f, 0, true, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "caf?");
  const std::string euroText = "1 \xE2\x82\xAC \xE2\x82\xB9 \xD0\x96 x";  // euro, rupee, Zhe
  ASSERT_TRUE(WriteTextFile(euroText, f, 1252, false, false, "_"));
  EXPECT_EQ(Bytes(f), "1 \x80 _ _ x");
  ASSERT_TRUE(WriteTextFile(euroText, f, 1252, false, false, ""));
  EXPECT_EQ(Bytes(f), "1 \x80   x");
  int64_t replaced = -1;
  ASSERT_TRUE(WriteTextFile(euroText, f, 1252, false, false, NoReplacement, &replaced));
  EXPECT_EQ(Bytes(f), "1 \x80 ? ? x");  // marked by the conversion, and counted
  EXPECT_EQ(replaced, 2);
  ASSERT_TRUE(WriteTextFile(euroText, f, 1, false, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "1 \x80 ? ? x");
  ASSERT_TRUE(WriteTextFile("A", f, 65000, true, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "+/v8-A");
  ASSERT_TRUE(WriteTextFile("A", f, 64999, true, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "A");
  ASSERT_TRUE(WriteTextFile("\xF0\x9F\x98\x80", f, 65000, false, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "+2D3eAA");
  ASSERT_TRUE(WriteTextFile("\xF0\x9F\x98\x80", f, 64999, false, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "+2D3eAA");
  ASSERT_TRUE(WriteTextFile("x", f, 65001, true, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "\xEF\xBB\xBFx");
  ASSERT_TRUE(WriteTextFile("x", f, 5, true, false, NoReplacement));
  EXPECT_EQ(Bytes(f), "x");
}

// Large texts are converted piece by piece: no character may be cut at a piece boundary.
TEST_F(TextFilesTest, LargeTextsSurvivePieceBoundaries) {
  std::string text;
  // 13-byte units: the first piece boundary (1 MiB) falls on a continuation byte.
  while (text.size() < 1024 * 1024 + 100) text += "abc\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
  std::string f = Dir + "big.txt";
  for (TEncodingID enc : {1200u, 1201u, 12000u, 65001u}) {
    ASSERT_TRUE(WriteTextFile(text, f, enc, true, false, NoReplacement));
    std::string back;
    ReadTextFileAs(f, enc, back, 0, 0);
    // The stray FF byte stands for U+00FF in the Unicode encodings.
    std::string want = enc == 65001 ? text : ReplaceAll(text, "\xFF", "\xC3\xBF");
    ASSERT_EQ(back.size(), want.size()) << enc;
    EXPECT_TRUE(back == want) << enc;
  }
  ASSERT_TRUE(WriteTextFile(text, f, 1252, false, false, "_"));
  std::string bytes = Bytes(f);
  std::string unit = "abc\xE9\x80_\xFF";
  ASSERT_EQ(bytes.size() % unit.size(), 0u);
  for (size_t i = 0; i < bytes.size(); i += unit.size()) ASSERT_EQ(bytes.substr(i, unit.size()), unit) << i;
}

TEST_F(TextFilesTest, AppendAndFolders) {
  std::string f = Dir + "new/sub/a.txt";
  ASSERT_TRUE(WriteTextFile("one", f, 1200, true, true, NoReplacement));  // append to missing
  EXPECT_EQ(Bytes(f), std::string("\xFF\xFEo\0n\0e\0", 8));
  ASSERT_TRUE(WriteTextFile("2", f, 1200, false, true, NoReplacement));
  EXPECT_EQ(ReadTextFile(f), "one2");
  ASSERT_TRUE(WriteTextFile("3", f, 1200, true, true, NoReplacement));
  EXPECT_EQ(Bytes(f), std::string("\xFF\xFEo\0n\0e\0" "2\0\xFF\xFE" "3\0", 14));
}

TEST_F(TextFilesTest, FailedWritesKeepTheOldFile) {
  std::string keep = Put("keep.txt", "old \xC3\xA9 content");
  Put("file", "x");
  ASSERT_EQ(::mkdir((Dir + "folder").c_str(), 0777), 0);
  EXPECT_FALSE(WriteTextFile("t", Dir + "file/sub/x.txt", 65001, false, false, NoReplacement));
  EXPECT_FALSE(WriteTextFile("t", Dir + "file/x.txt", 65001, false, true, NoReplacement));
  EXPECT_FALSE(WriteTextFile("t", Dir + "folder", 65001, false, false, NoReplacement));
  EXPECT_FALSE(WriteTextFile("t", Dir + "folder", 65001, false, true, NoReplacement));
  EXPECT_FALSE(WriteTextFile("t", "", 65001, false, false, NoReplacement));
  EXPECT_TRUE(FolderExists(Dir + "folder"));
  EXPECT_EQ(Bytes(Dir + "file"), "x");
  // A full disk, imitated by the file size limit: neither a new write nor an append may
  // harm the old file.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(2 * 1024 * 1024, 'z');
  bool w1 = WriteTextFile(big, keep, 1200, true, false, NoReplacement);
  bool w2 = WriteTextFile(big, keep, 65001, false, true, NoReplacement);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(w1);
  EXPECT_FALSE(w2);
  EXPECT_EQ(Bytes(keep), "old \xC3\xA9 content");
}

TEST_F(TextFilesTest, BinaryTest) {
  EXPECT_FALSE(IsBinaryFile(Put("ff", "a\x0C" "b\x1A" "c\t\r\n"), 0, 0));
  EXPECT_TRUE(IsBinaryFile(Put("nul", std::string("a\0b", 3)), 0, 0));
  EXPECT_TRUE(IsBinaryFile(Put("bel", "a\x07"), 0, 0));
  std::string longText(2000, 'a');
  longText[1995] = '\x01';
  EXPECT_TRUE(IsBinaryFile(Put("l1", longText), 0, 0));
  EXPECT_FALSE(IsBinaryFile(Put("l2", longText), 1996, 0));  // last 10 bytes not examined
}

TEST(TextConversions, FindUnencodableCharsCases) {
  TStrArray chars;
  EXPECT_TRUE(FindUnencodableChars(1252, "a \xE2\x82\xAC", chars, -1));
  EXPECT_FALSE(FindUnencodableChars(1253, "x\xC2\xAAy", chars, -1));
  EXPECT_EQ(chars, TStrArray{"\xC2\xAA"});
  const std::string three = "\xD0\x96 \xE2\x82\xB9 \xD0\x96 \xD0\x96 \xE6\x97\xA5";
  EXPECT_FALSE(FindUnencodableChars(1252, three, chars, -1));
  EXPECT_EQ(chars, (TStrArray{"\xD0\x96", "\xE2\x82\xB9", "\xE6\x97\xA5"}));
  EXPECT_FALSE(FindUnencodableChars(1252, three, chars, 1));
  EXPECT_EQ(chars.size(), 1u);
  EXPECT_FALSE(FindUnencodableChars(1252, three, chars, 0));
  EXPECT_EQ(chars.size(), 1u);
  // A character after a zero character is still found.
  EXPECT_FALSE(FindUnencodableChars(0, std::string("a\0\xC3\xA9", 4), chars, -1));
  EXPECT_TRUE(FindUnencodableChars(65001, "\xFF", chars, -1));
  EXPECT_FALSE(FindUnencodableChars(5, "abc", chars, -1));
  EXPECT_TRUE(chars.empty());
  EXPECT_TRUE(FindUnencodableChars(65000, "\xF0\x9F\x98\x80", chars, -1));
  EXPECT_TRUE(FindUnencodableChars(54936, "\xF0\x9F\x98\x80\xC2\x81", chars, -1));
  EXPECT_FALSE(FindUnencodableChars(1252, "a\xC2\x81", chars, -1));  // an undefined byte's character
  EXPECT_EQ(chars, TStrArray{"\xC2\x81"});
  EXPECT_TRUE(FindUnencodableChars(88591, "\xC3\xBF", chars, -1));
  EXPECT_FALSE(FindUnencodableChars(88591, "\xC4\x80", chars, -1));
  EXPECT_FALSE(FindUnencodableChars(936, "\xE4\xB8\xAD\xF0\x9F\x98\x80", chars, -1));
  EXPECT_EQ(chars, TStrArray{"\xF0\x9F\x98\x80"});
}

// ---------------------------------------------------------------------------------------
// Composition

// Composing gives what Python's unicodedata gives for NFC: on every character (each after a
// letter, so that marks have something to join), and on random runs of letters, marks of
// every class, Hangul jamo and syllables, excluded and singleton composites.
TEST(TextConversions, ComposesAsPythonsUnicodedata) {
  REQUIRE_JUDGE("python3");
  std::string text;
  for (uint32_t cp = 1; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    text += (cp % 7 ? "a" : "\xEA\xB0\x80") + Utf8(cp);
    if (cp % 64 == 0) text += '\n';
  }
  const uint32_t pool[] = {'a', 'e', 'o', 'A', 'u', 0x3B1, 0x3B9, 0x438, 0x1100, 0x1161, 0x11A8, 0xAC00, 0xAC01,
                           0x300, 0x301, 0x308, 0x30B, 0x323, 0x327, 0x328, 0x334, 0x345, 0x35C, 0x5B0, 0x093C,
                           0x0915, 0x0958, 0x0344, 0x0F73, 0x0F71, 0x0F72, 0x212B, 0x2126, 0xF900, 0x1E9B, 0x0B47,
                           0x0B3E, 0x0CC6, 0x0CC2, 0x0CD5, 0x3099, 0x304B, 0x1D15E, 0x1D165, 0x1D16E, ' '};
  uint32_t seed = 2718;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    text += Utf8(pool[(seed >> 8) % std::size(pool)]);
    if (seed % 97 == 0) text += '\n';
  }
  const std::string theirs = PythonOutput(
      "import sys, unicodedata\n"
      "t = sys.stdin.buffer.read().decode('utf-8')\n"
      "sys.stdout.buffer.write(unicodedata.normalize('NFC', t).encode('utf-8'))\n",
      {}, text);
  ASSERT_FALSE(theirs.empty());
  const std::string ours = UTF8ComposeNFC(text);
  if (ours != theirs) {
    size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
    const size_t from = i < 12 ? 0 : i - 12;
    FAIL() << "differ at byte " << i << ": ours " << ::testing::PrintToString(ours.substr(from, 32))
           << ", Python's " << ::testing::PrintToString(theirs.substr(from, 32));
  }
  EXPECT_EQ(UTF8NeedsNoComposing(theirs), false);  // marks that compose with nothing stay
  EXPECT_TRUE(UTF8NeedsNoComposing("plain \xC3\xA9t\xC3\xA9 \xD0\x96 \xE6\x97\xA5"));
  // Bytes of no valid sequence stay as they are and join nothing.
  EXPECT_EQ(UTF8ComposeNFC("a\xCC\x88 \xFF\xCC\x88 \xC3\xCC\x88"), "\xC3\xA4 \xFF\xCC\x88 \xC3\xCC\x88");
}

// ---------------------------------------------------------------------------------------
// UTF-7 and friends

std::u16string U16(const std::string& utf8) { return UTF8ToUTF16(utf8); }

TEST(Utf7, EncoderCases) {
  EXPECT_EQ(UTF7Encode(u"A+B"), "A+-B");
  EXPECT_EQ(UTF7Encode(U16("Hi Mom -\xE2\x98\xBA-!")), "Hi Mom -+Jjo--!");
  EXPECT_EQ(UTF7Encode(U16("A\xE2\x89\xA2\xCE\x91.")), "A+ImIDkQ.");
  EXPECT_EQ(UTF7Encode(U16("Item 3 is \xC2\xA3" "1.")), "Item 3 is +AKM-1.");
  EXPECT_EQ(UTF7Encode(U16("\xC3\xA9")), "+AOk");  // run left open at the end
  EXPECT_EQ(UTF7Encode(u"!#$%&*;<=>@[]^_`{|}"), "!#$%&*;<=>@[]^_`{|}");
  EXPECT_EQ(UTF7Encode(u"\\~"), "+AFwAfg");
  EXPECT_EQ(UTF7Encode(u""), "");
}

TEST(Utf7, DecoderCases) {
  EXPECT_EQ(UTF7Decode("+-"), u"+");
  EXPECT_EQ(UTF7Decode("+AGE-a"), u"aa");
  EXPECT_EQ(UTF7Decode("+AGE a"), u"a a");
  EXPECT_EQ(UTF16ToUTF8(UTF7Decode("Hi Mom -+Jjo--!")), "Hi Mom -\xE2\x98\xBA-!");
  EXPECT_EQ(UTF16ToUTF8(UTF7Decode("+ZeVnLIqe-")), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(UTF16ToUTF8(UTF7Decode("Item 3 is +AKM-1.")), "Item 3 is \xC2\xA3" "1.");
  EXPECT_EQ(UTF7Decode("+2D3eAA-"), (std::u16string{0xD83D, 0xDE00}));  // a pair stays a pair
  EXPECT_EQ(UTF7Decode("+2D0-x+3gA-"), (std::u16string{0xFFFD, 'x', 0xFFFD}));  // lone halves
  EXPECT_EQ(UTF7Decode(""), u"");
  EXPECT_EQ(UTF7Decode("\xE9"), std::u16string(1, 0xE9));
}

TEST(Utf7, PythonReadsWhatWeWrite) {
  REQUIRE_JUDGE("python3:codecs");
  const std::string py = PythonJudge();
  const std::string text = "A+B \xE2\x98\xBA-x \\~ \xE6\x97\xA5\xE6\x9C\xAC-\xC3\xA9. end+";
  std::string enc = UTF7Encode(U16(text));
  std::string tmpl = GetTempFolder() + "lexavo_utf7_XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_TRUE(WriteFileAtomic(tmpl, enc));
  std::string cmd = py + " -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1],'rb').read().decode('utf-7').encode('utf-8'))\" " + tmpl;
  std::string out;
  ASSERT_EQ(RunCommand(cmd, &out), 0);
  ::unlink(tmpl.c_str());
  EXPECT_EQ(out, text) << enc;
}

TEST(TextConversions, SmallHelpers) {
  EXPECT_EQ(CodePointToUTF16(0x1F600), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(CodePointToUTF16(0xD800), u"?");
  EXPECT_EQ(CodePointToUTF16(0x110000), u"?");
  EXPECT_EQ(CodePointToUTF16(0x41), u"A");
  EXPECT_EQ(Win1252ToUTF8({0x80, 0x81, 0x00, 0xE9, 0x41}), "\xE2\x82\xAC\xC2\x81\xC3\xA9" "A");
  EXPECT_EQ(UTF16ToUTF8(std::u16string{0xD800, 0x41}), "\xEF\xBF\xBD" "A");
}

TEST(ByteArrays, Conversions) {
  EXPECT_EQ(HexToByteArr("0A1", ""), TByteArr{0x0A});
  EXPECT_EQ(HexToByteArr("1FF;G", ";"), (TByteArr{0xFF, 0x00}));
  EXPECT_EQ(HexToByteArr("zz41", ""), (TByteArr{0x00, 0x41}));
  EXPECT_EQ(ByteArrToUTF8({0xFE, 0xFF, 0x00, 0x41}), "\xEF\xBB\xBF" "A");
  EXPECT_EQ(ByteArrToUTF8({0xFF, 0xFE, 0x41, 0x00}), "\xEF\xBB\xBF" "A");
  EXPECT_EQ(ByteArrToUTF8({0xFF, 0xFE}), "");
  EXPECT_EQ(ByteArrToUTF8({0xEF, 0xBB, 0xBF, 0x41}), "\xEF\xBB\xBF" "A");
  EXPECT_EQ(ByteArrBOMCodePage({0xEF, 0xBB}), 0);
  EXPECT_EQ(ByteArrToStr(StrToByteArr(std::string("a\0b", 3))), std::string("a\0b", 3));
  std::istringstream in("hello");
  in.seekg(3);
  EXPECT_EQ(ByteArrToStr(StreamToByteArr(in)), "hello");
  EXPECT_EQ(in.tellg(), 0);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(const std::string& s) {
  static const uint32_t minOf[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0)) return false;
    uint32_t cp = n == 0 ? c : c & (0x7F >> (n + 1));
    for (int k = 1; k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < minOf[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Random bytes: every decoder gives valid UTF-8, and the Unicode encodings give back
// what they decoded when it is encoded again.
TEST(TextConversions, FuzzedBytes) {
  uint32_t seed = 12345;
  auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 24; };
  const TEncodingID encs[] = {0, 1, 437, 1200, 1201, 12000, 12001, 65000, 65001, 88592, 936};
  const TEncodingID unicode[] = {1200, 1201, 12000, 12001, 65001};
  for (int round = 0; round < 300; ++round) {
    std::string s(next() % 64, '\0');
    for (char& c : s) c = static_cast<char>(next());
    const TEncodingID detected = DetectBytesEncoding(s, true, next() % 8);
    EXPECT_NE(std::find(std::begin(encs), std::end(encs), detected), std::end(encs)) << detected;
    for (TEncodingID e : encs) {
      const std::string d = DecodeTextBytes(s, e);
      // UTF-8 text keeps its bytes as they stand (invalid ones too); the others convert.
      if (e != 65001) { ASSERT_TRUE(IsStrictUtf8(d)) << "encoding " << e << " round " << round; }
      if (std::find(std::begin(unicode), std::end(unicode), e) != std::end(unicode) &&
          d.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        EXPECT_EQ(DecodeTextBytes(EncodeTextBytes(d, e, false), e), d) << "encoding " << e;
      }
      TStrArray chars;
      FindUnencodableChars(e, d, chars, -1);
      for (const std::string& ch : chars) EXPECT_NE(d.find(ch), std::string::npos);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Writing in pieces

// The characters of a text by the rules, one at a time: only well-formed sequences are
// decoded, any other byte stands for its own value.
std::vector<uint32_t> ReferenceCodePoints(const std::string& Text) {
  std::vector<uint32_t> r;
  const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t n = Text.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    uint32_t cp = c;
    if (len > 1) {
      bool ok = i + len <= n;
      for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
      if (ok) {
        cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        ok = cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      }
      if (!ok) {
        len = 1;
        cp = c;
      }
    }
    r.push_back(cp);
    i += len;
  }
  return r;
}

std::string ReferenceUTF16(const std::string& Text, bool BigEndian) {
  std::string out;
  auto put = [&](uint32_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += BigEndian ? hi : lo;
    out += BigEndian ? lo : hi;
  };
  for (uint32_t cp : ReferenceCodePoints(Text)) {
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// A code page by the rules: the text composed, and each character the page lacks as "?",
// counted in Replaced.
std::string ReferenceSingleByte(const std::string& Text, TEncodingID Encoding, int64_t& Replaced) {
  const TSingleByteCodePage& page = *FindSingleByteCodePage(Encoding == 1 ? 1252 : Encoding);
  std::string out;
  for (uint32_t cp : ReferenceCodePoints(UTF8ComposeNFC(Text))) {
    const int b = page.CodePointToByte(cp);
    if (b >= 0) {
      out += static_cast<char>(b);
    } else {
      ++Replaced;
      out += '?';
    }
  }
  return out;
}

// Pieces of text that make cuts interesting: complete, cut and stray sequences, and marks
// and jamo that composing joins to what comes before them.
const std::string TrickyPieces[] = {
    "\xCC\x88", "\xCC\xA3", "\xE1\x84\x80", "\xE1\x85\xA1",
    "plain ascii text ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF0\x90\x80\x80\x80",
    "\xF0\x90\x80", "\xC3", "\x80\x80\x80\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
    std::string(1, '\0'), "\r\n", "abcdefghijklmnopqrstuvwxyz0123456789"};

std::string RandomTrickyText(uint32_t& Seed, size_t Size) {
  std::string t;
  while (t.size() < Size) {
    Seed = Seed * 1664525u + 1013904223u;
    t += TrickyPieces[(Seed >> 8) % std::size(TrickyPieces)];
  }
  return t;
}

TEST(TextConversions, UTF16AgreesWithReference) {
  uint32_t seed = 777;
  for (int round = 0; round < 200; ++round) {
    std::string t = RandomTrickyText(seed, seed % 300);
    for (bool be : {false, true})
      ASSERT_EQ(EncodeTextBytes(t, be ? 1201 : 1200, false), ReferenceUTF16(t, be)) << round;
  }
}

// Characters of several scripts, a combining mark, and sequences cut or stray.
const std::string ScriptPieces[] = {
    "\xC3\xA9t\xC3\xA9 ", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
    "\xC5\x81\xC3\xB3" "d\xC5\xBA", "e\xCC\x81", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE2\x80\x94\xE2\x80\x9C",
    "\xC2\xA0\xC2\xBB", "\xE2\x94\x82\xE2\x96\x91", "\xC6\x92", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF",
    "\xF8\x88\x80\x80\x80", "\xDF"};

// The encoders take sixteen bytes at a time where they can: whatever the alignment of
// characters, cut and stray sequences to those steps, UTF-16 and every code page give the
// bytes (and the count of replaced characters) of the reference.
TEST(TextConversions, EncodersAgreeWithReferenceAtEveryAlignment) {
  uint32_t seed = 9191;
  const TEncodingID pages[] = {1252, 1250, 1251, 1253, 437, 88591, 88592, 1};
  for (int round = 0; round < 160; ++round) {
    std::string text(static_cast<size_t>(round % 33), 'x');
    const size_t size = text.size() + seed % 700;
    while (text.size() < size) {
      seed = seed * 1664525u + 1013904223u;
      text += (seed >> 9) % 3 == 0 ? ScriptPieces[(seed >> 12) % std::size(ScriptPieces)]
                                   : TrickyPieces[(seed >> 12) % std::size(TrickyPieces)];
    }
    for (bool be : {false, true})
      ASSERT_EQ(EncodeTextBytes(text, be ? 1201 : 1200, false), ReferenceUTF16(text, be)) << round;
    for (TEncodingID e : pages) {
      int64_t replaced = 0, wantReplaced = 0;
      ASSERT_EQ(EncodeTextBytes(text, e, false, replaced), ReferenceSingleByte(text, e, wantReplaced))
          << round << " encoding " << e;
      ASSERT_EQ(replaced, wantReplaced) << round << " encoding " << e;
    }
  }
}

// Large texts go to the file block by block, past the first megabyte through the writing
// thread: the file holds the bytes of converting the whole text at once, and iconv reads
// back the characters the reference finds in the text (what Windows-1252 lacks as "?").
TEST_F(TextFilesTest, BlockRouteGivesTheWholeConversionAndIconvReadsItBack) {
  uint32_t seed = 31337;
  const std::string f = Dir + "blocks.txt";
  auto utf8Of = [](const std::vector<uint32_t>& Cps) {
    std::string s;
    for (uint32_t cp : Cps) s += Utf8(cp);
    return s;
  };
  for (TEncodingID enc : {1200u, 1201u}) {
    const std::string text = RandomTrickyText(seed, 5000000 + seed % 1000);
    ASSERT_TRUE(WriteTextFile(text, f, enc, true, false, NoReplacement));
    const std::string bytes = Bytes(f);
    ASSERT_TRUE(bytes == EncodeTextBytes(text, enc, true)) << enc;
    std::string back;
    ASSERT_TRUE(IconvConvert("UTF-8", enc == 1200 ? "UTF-16LE" : "UTF-16BE", bytes.substr(2), back, false));
    ASSERT_TRUE(back == utf8Of(ReferenceCodePoints(text))) << enc;
  }
  // Windows-1252, without stray bytes 81, 8D, 8F, 90 and 9D (iconv knows no character
  // for them in this code page).
  const std::string pieces[] = {"plain ascii text ", "\xC3\xA9", "\xE2\x82\xAC", "\xC5\x92\xE2\x80\x94",
                                "\xF0\x9F\x98\x80", "\xD0\x96", "\xE6\x97\xA5", "\xC3", "\xE2\x82", "\xFF",
                                "\x80\xBF", std::string(1, '\0'), "\r\n", "abcdefghijklmnopqrstuvwxyz0123456789"};
  std::string text;
  while (text.size() < 3000000) {
    seed = seed * 1664525u + 1013904223u;
    text += pieces[(seed >> 8) % std::size(pieces)];
  }
  ASSERT_TRUE(WriteTextFile(text, f, 1252, false, false, NoReplacement));
  const std::string bytes = Bytes(f);
  ASSERT_TRUE(bytes == EncodeTextBytes(text, 1252, false));
  std::string want, out;
  std::unordered_map<uint32_t, bool> held;  // by iconv
  for (uint32_t cp : ReferenceCodePoints(text)) {
    auto it = held.find(cp);
    if (it == held.end()) it = held.emplace(cp, IconvConvert("CP1252", "UTF-8", Utf8(cp), out, false)).first;
    want += it->second ? Utf8(cp) : "?";
  }
  std::string back;
  ASSERT_TRUE(IconvConvert("UTF-8", "CP1252", bytes, back, false));
  EXPECT_TRUE(back == want);
}

// A well-formed four-byte character followed by a stray continuation byte, placed so that
// the first piece boundary falls on the stray byte: the character must stay whole.
TEST_F(TextFilesTest, PieceBoundaryAfterFourByteCharacter) {
  const std::string text =
      std::string(TTextFileWriter::PieceSize - 4, 'a') + "\xF0\x90\x80\x80\x80z";
  std::string f = Dir + "b.txt";
  for (TEncodingID enc : {1200u, 1201u, 12000u, 1252u}) {
    ASSERT_TRUE(WriteTextFile(text, f, enc, false, false, NoReplacement));
    ASSERT_TRUE(Bytes(f) == EncodeTextBytes(text, enc, false)) << enc;
  }
  ASSERT_TRUE(WriteTextFile(text, f, 1200, false, false, NoReplacement));
  EXPECT_EQ(Bytes(f).substr(2 * (TTextFileWriter::PieceSize - 4)),
            std::string("\x00\xD8\x00\xDC\x80\x00z\x00", 8));
}

// Text written in pieces of any size, cut anywhere (inside characters too), gives the
// bytes of converting the whole text at once.
TEST_F(TextFilesTest, StreamingWriterMatchesWholeText) {
  uint32_t seed = 4242;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const TEncodingID encs[] = {1200, 1201, 1252, 0, 12000, 65001, 65000, 88591};
  std::string f = Dir + "s.txt";
  for (int round = 0; round < 8; ++round) {
    const TEncodingID enc = encs[round % std::size(encs)];
    const bool bom = next(2);
    const std::string text = RandomTrickyText(seed, round < 4 ? 2500000 + next(1000) : next(3000));
    // Replacement text on some rounds: replaces what the encoding cannot hold.
    const std::string repl = round % 3 == 1 ? "_" : std::string(NoReplacement);
    TTextFileWriter w(f, enc, bom, false, repl);
    ASSERT_TRUE(w.IsOk());
    for (size_t pos = 0; pos < text.size();) {
      size_t len = next(4) == 0 ? 1 + next(8) : next(2) ? 1 + next(3000) : 1 + next(1500000);
      len = std::min(len, text.size() - pos);
      ASSERT_TRUE(w.Write(std::string_view(text).substr(pos, len)));
      pos += len;
    }
    ASSERT_TRUE(w.Commit());
    std::string whole = Dir + "w.txt";
    ASSERT_TRUE(WriteTextFile(text, whole, enc, bom, false, repl));
    std::string want = EncodeTextBytes(text, enc, bom);
    if (repl != NoReplacement) want = Bytes(whole);
    ASSERT_EQ(Bytes(f).size(), want.size()) << round << " enc " << enc;
    ASSERT_TRUE(Bytes(f) == want) << round << " enc " << enc;
    ASSERT_TRUE(Bytes(whole) == want) << round << " enc " << enc;
  }
}

// With a replacement text, invalid UTF-8 converts to the same bytes whether it arrives
// whole or byte by byte: removing or replacing a stray byte never joins its neighbours
// into a character that the text did not hold.
TEST_F(TextFilesTest, ReplacementGivesTheSameBytesWholeAndInPieces) {
  uint32_t seed = 777;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  static const unsigned char kBytes[] = {'a', ' ', 0x80, 0x81, 0x82, 0x9D, 0xA9, 0xAC, 0xBF,
                                         0xC2, 0xC3, 0xC5, 0xCE, 0xE2, 0xE6, 0xF0, 0x9F, 0xFF};
  const std::string whole = Dir + "whole.txt", pieces = Dir + "pieces.txt";
  int differing = 0;
  for (const TEncodingID enc : {1252, 1250, 437, 88592, 0, 1}) {
    for (const char* r : {"", "_", "\xC3"}) {
      const std::string repl = r;
      for (int round = 0; round < 15; ++round) {
        std::string text;
        for (size_t k = 0, n = 2 + next(7); k < n; ++k) text += char(kBytes[next(std::size(kBytes))]);
        ASSERT_TRUE(WriteTextFile(text, whole, enc, false, false, repl));
        TTextFileWriter w(pieces, enc, false, false, repl);
        for (char c : text) ASSERT_TRUE(w.Write(std::string_view(&c, 1)));
        ASSERT_TRUE(w.Commit());
        if (Bytes(whole) != Bytes(pieces) && ++differing <= 5)
          ADD_FAILURE() << "encoding " << enc << ", replacement \"" << repl << "\", text "
                        << ::testing::PrintToString(text);
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(TextFilesTest, StreamingWriterKeepsOldFileWithoutCommit) {
  std::string keep = Put("keep.txt", "old");
  {
    TTextFileWriter w(keep, 65001, false, false, NoReplacement);
    ASSERT_TRUE(w.IsOk());
    ASSERT_TRUE(w.Write("new text"));
  }
  EXPECT_EQ(Bytes(keep), "old");
  TTextFileWriter bad(Dir, 65001, false, false, NoReplacement);  // a folder
  EXPECT_FALSE(bad.IsOk());
  EXPECT_FALSE(bad.Write("x"));
  EXPECT_FALSE(bad.Commit());
}

}  // namespace
