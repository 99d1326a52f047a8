// Python's codecs and its Unicode database (unicodedata) as the judge of text written in an
// encoding. Each case is a text, the bytes a writer made of it and the count of characters
// the writer said it could not hold; the judge decodes the bytes strictly with Python's
// codec of the encoding and says which cases do not hold:
//   "page"  the bytes are the text composed (NFC) and encoded character by character, "?"
//           for each character the codec cannot encode; the count is the number of those;
//   "whole" the bytes decode to exactly the text, and nothing was counted.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "RunCommand.h"
#include "ZelBasic.h"

namespace codecjudge {

// Python's codec for the bytes of an encoding identifier; nullptr when it has none.
inline const char* PythonCodec(uint32_t Encoding) {
  switch (Encoding) {
    case 0: return "ascii";
    case 1: case 1252: return "cp1252";
    case 437: return "cp437";
    case 936: return "gbk";
    case 1250: return "cp1250";
    case 1251: return "cp1251";
    case 1253: return "cp1253";
    case 54936: return "gb18030";
    case 64999: case 65000: return "utf-7";
    case 88591: return "latin-1";
    case 88592: return "iso8859-2";
    default: return nullptr;
  }
}

inline std::string Hex(std::string_view Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string R;
  R.reserve(Bytes.size() * 2);
  for (unsigned char C : Bytes) {
    R += Digits[C >> 4];
    R += Digits[C & 15];
  }
  return R;
}

inline std::string Utf8(uint32_t Cp) { return UTF8EncodeChar(Cp); }

// Texts (UTF-8) that pages get wrong: the gaps of the Greek page, controls and the zero
// character, letters with marks that compose (NFC) into a letter a page may hold, marks that
// compose with nothing, characters whose composed form is another, characters outside the
// BMP, and every C1 control character (the Windows pages leave some of their bytes
// undefined).
inline std::vector<std::string> ProblemTexts() {
  std::vector<std::string> R = {
      "\xCE\xA2 \xCF\x8F \xEF\xBF\xBD", std::string("nul \0 one \x01 us \x1F end", 20),
      "na\xCC\x88ive A\xCC\x8A" "ngstr\xC3\xB6m", "cafe\xCC\x81 Kapita\xCC\x81n", "o\xCC\x8B u\xCC\x8B",
      "\xCE\xB1\xCC\x81 \xCE\xB9\xCC\x88\xCC\x81", "\xD0\xB8\xCC\x86 \xD0\xB5\xCC\x88", "x\xCC\x81 q\xCC\x88",
      "\xE2\x84\xAB \xE2\x84\xA6 \xE2\x84\xAA", "a\xCC\xA3\xCC\x88 \xE1\xBA\x9B\xCC\xA3", "\xE1\x84\x80\xE1\x85\xA1",
      "c\xCC\xA7" "a\xCC\x80 e\xCC\x82", "emoji \xF0\x9F\x98\x80 \xF0\x9D\x90\x80 end"};
  for (uint32_t Cp = 0x80; Cp <= 0x9F; ++Cp) R.push_back("<" + Utf8(Cp) + ">");
  return R;
}

class TCases {
public:
  // Text is UTF-8; Mode "page" or "whole" (above).
  void Add(const char* Codec, const char* Mode, std::string_view Text, std::string_view Bytes,
           int64_t Count) {
    FLines += std::string(Codec) + "\t" + Mode + "\t" + Hex(Text) + "\t" + Hex(Bytes) + "\t" +
              std::to_string(Count) + "\n";
    ++FCount;
  }
  int Count() const { return FCount; }
  const std::string& Lines() const { return FLines; }

private:
  std::string FLines;
  int FCount = 0;
};

// GBK as the code page 936 of Windows (and iconv's CP936) has it: byte 80 is the euro sign,
// which Python's codec lacks.
inline const char* const Script =
    "import sys, unicodedata, codecs\n"
    "codecs.register_error('euro', lambda e: ('\\u20ac', e.start + 1))\n"
    "lost = 0\n"
    "def mark(e):\n"
    "    global lost\n"
    "    r = b''\n"
    "    for c in e.object[e.start:e.end]:\n"
    "        if e.encoding == 'gbk' and c == '\\u20ac': r += b'\\x80'\n"
    "        else: r += b'?'; lost += 1\n"
    "    return (r, e.end)\n"
    "codecs.register_error('mark', mark)\n"
    "n = 0\n"
    "for line in open(sys.argv[1]):\n"
    "    codec, mode, t, b, count = line.rstrip('\\n').split('\\t')\n"
    "    text = bytes.fromhex(t).decode('utf-8'); data = bytes.fromhex(b); count = int(count)\n"
    "    n += 1\n"
    "    name = codec + ' ' + ascii(text[:40])\n"
    "    try: got = data.decode(codec, 'euro' if codec == 'gbk' else 'strict')\n"
    "    except UnicodeDecodeError as e:\n"
    "        print(name + ': not readable:', e); continue\n"
    "    lost = 0\n"
    "    if mode == 'page':\n"
    "        want = unicodedata.normalize('NFC', text).encode(codec, 'mark')\n"
    "        if data != want:\n"
    "            i = next((k for k in range(min(len(data), len(want))) if data[k] != want[k]), min(len(data), len(want)))\n"
    "            print(name + ': bytes from', i, data[i:i + 24].hex(), 'want', want[i:i + 24].hex())\n"
    "    elif got != text: print(name + ': reads as', ascii(got[:40]))\n"
    "    if count != lost: print(name + ': counted', count, 'want', lost)\n"
    "print('checked', n)\n";

// The judge's report on the cases: "" when every case holds, else one line for each that
// does not (or why the judge could not run).
inline std::string Judge(const std::string& Folder, const TCases& Cases) {
  const std::string CaseFile = Folder + "/codec_cases.txt";
  {
    std::ofstream C(CaseFile, std::ios::binary | std::ios::trunc);
    C << Cases.Lines();
    if (!C) return "cannot write the judge's cases in " + Folder;
  }
  const TCommandRun Run = RunPython(Script, {CaseFile});
  const std::string& Out = Run.Out;
  const std::string Last = "checked " + std::to_string(Cases.Count()) + "\n";
  if (!Run.Ok() || Out.size() < Last.size() || Out.compare(Out.size() - Last.size(), Last.size(), Last) != 0)
    return "the judge did not run through: " + Out + Run.Describe();
  return Out.substr(0, Out.size() - Last.size());
}

}  // namespace codecjudge
