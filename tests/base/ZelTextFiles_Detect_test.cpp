// The encoding detection of files without a byte-order mark, judged by Python's codecs: a
// corpus that Python writes (texts in many scripts in every UTF form with and without a
// byte-order mark, 8-bit pages, NUL bytes, files of 1 to 16 bytes, UTF-8 with stray bytes,
// double-byte pages of CJK, short lines of 8-bit pages, number lists and price lists of
// 8-bit pages, lists of codes beside words in 8-bit pages, one-line Chinese and Japanese in
// UTF-16 without a zero byte, the words of message catalogues in 29 languages, the lines of
// CJK catalogues and of Indic scripts in UTF-16 without a zero byte), each file read as the
// detection finds it and compared with the text Python
// encoded. The rules of the earlier releases run beside today's
// (EarlierEncodingJudges.h): no file that any of them read right may read wrong now.
// Detection that gives up on a sure NUL agrees with the whole file.
#include "ZelTextFiles.h"

#include "EarlierEncodingJudges.h"
#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct TCorpusFile {
  std::string Name, Group, Form, Note;
  bool Named = false;   // a case named for itself: it must read right
  bool Beyond = false;  // detection cannot tell its encoding (Note says why)
  // Held to the rules just before today's only, not to every earlier rule set: UTF-16
  // without a zero byte and 8-bit text that looks like it, traded on purpose before.
  bool HeldToLast = false;
};

class TCorpus {
public:
  TCorpus() {
    std::string tmpl = GetTempFolder() + "lexavo_detect_XXXXXX";
    if (::mkdtemp(tmpl.data())) Dir = tmpl + "/";
  }
  ~TCorpus() {
    if (!Dir.empty()) RemoveFolderTree(Dir);
  }
  // Lets Python write the corpus; false when it could not.
  bool Make() {
    if (Dir.empty()) return false;
    const std::string cmd = "'" + PythonJudge() + "' '" LEXAVO_FIXTURES "/base/encoding_corpus.py' '" + Dir +
                            "' >/dev/null";
    if (RunCommand(cmd) != 0) return false;
    std::ifstream in(Dir + "manifest.tsv");
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
      if (f.size() < 7) return false;
      Files.push_back({f[0], f[1], f[2], f[4], f[3] == "1", f[5] == "1", f[6] == "last"});
    }
    return !Files.empty();
  }
  std::string Path(const TCorpusFile& F) const { return Dir + F.Name; }
  std::string Bytes(const TCorpusFile& F) const { return Read(Path(F)); }
  std::string Truth(const TCorpusFile& F) const { return Read(Path(F) + ".truth"); }

  std::string Dir;
  std::vector<TCorpusFile> Files;

private:
  static std::string Read(const std::string& Name) {
    std::string s;
    ReadWholeFile(Name, s);
    return s;
  }
};

// The text a detect-then-read routine hands on for that encoding: UTF-8 made well-formed.
std::string ReadAs(const std::string& Path, TEncodingID Encoding) {
  std::string text;
  ReadTextFileAs(Path, Encoding % encBOMFlag, text, 0, 0);
  if (Encoding % encBOMFlag == encUTF8) RepairUTF8(text);
  return text;
}

bool IsWide(TEncodingID Encoding) {
  return Encoding == encUTF16LE || Encoding == encUTF16BE || Encoding == encUTF32LE || Encoding == encUTF32BE;
}

}  // namespace

// Every file of the corpus: what the zero-pattern rules, the rules that counted zeros two
// bytes apart, the rules that weighed the readings (today's without the rules for UTF-8 but
// for a few bytes, for double-byte text and for text without zero bytes), the rules that
// kept double-byte text (today's without the rules for text without zero bytes) and today's
// rules make of it. Today's rules read right every file but those
// whose encoding no detection can tell (8-bit pages other than the system's, a file of one
// byte, UTF-16 of a few characters, UTF-16 without a zero byte and 8-bit text that looks
// like it), every file that any earlier rule set read right,
// and every named case (the UTF-16 word lists and prose
// without two ASCII characters side by side, Chinese prose with one 一 in 60 characters,
// Japanese paragraphs that open with U+3000, emoji, "Āa", the NUL runs and the "\0x\0" in
// a long 8-bit text; UTF-8 of prose in six scripts with a stray byte or cut short, read as
// UTF-8 with U+FFFD for each ill-formed part; GBK, Big5, Shift_JIS, EUC-JP and EUC-KR
// prose, read with the system page, never as UTF-16 or UTF-32; sentences of 19 to 50
// characters in 8-bit pages of Cyrillic, Greek, Hebrew, Arabic, Thai and Latin, with and
// without a line break, the sentences of the prose one and two at a time, and UTF-8 with
// stray Latin-1 bytes beside its "é", read with the system page with their line breaks,
// never as UTF-16 or UTF-32; number lists in code page 1252 and price lists in GBK, Big5,
// Shift_JIS and EUC-KR, with and without a line break at the end, likewise, and so do a
// few lists of hex colours, MAC addresses and IDs in KOI8-R, KOI8-U, Mac Roman, code pages
// 874 and 1257 and Shift_JIS and of numbers in KOI8-R and KOI8-U; one-line Chinese and
// Japanese in UTF-16 of either byte order without a zero byte, the Japanese and Chinese
// catalogue lines with 」, 名, 有, 传 and ）, and a few Chinese and Korean lines with two
// characters of the low byte 20 and Indic lines with a joiner or a danda before their last
// letter, read as UTF-16). Of the catalogue words and lines in UTF-16 without a zero byte
// (Gurmukhi, Gujarati, Malayalam and Sinhala ending in little endian with a byte 0A or 0D,
// also after a joiner or a danda, lines ending in big endian with 」, 上, ል or a shad, CJK
// lines with two characters or more of the low byte 20), of the KOI8-R, KOI8-U and code
// page 874 number lists and of the lists of codes in 8-bit pages, those that the rules
// that kept double-byte text read right. A file reads right when the
// text a detect-then-read routine hands on (ReadTextFile; UTF-8 made well-formed) is the
// truth. The table of the three rule sets and the files read wrong are printed.
TEST(DetectionCorpus, ReadsWhatEarlierRulesReadAndTheNamedCases) {
  REQUIRE_JUDGE("python3");
  TCorpus corpus;
  ASSERT_TRUE(corpus.Make()) << "python3 could not write the corpus";
  ASSERT_GE(corpus.Files.size(), 300u);
  struct TRow {
    int Files = 0, ZeroPattern = 0, Neighbours = 0, Weighed = 0, DoubleByte = 0, Now = 0;
  };
  std::map<std::string, TRow> rows;
  std::ostringstream wrong;
  std::map<std::string, int> beyondWrong;
  for (const TCorpusFile& f : corpus.Files) {
    SCOPED_TRACE(f.Name + " (" + f.Form + ")");
    const std::string path = corpus.Path(f), bytes = corpus.Bytes(f), truth = corpus.Truth(f);
    const TEncodingID zp = earlier_judges::ZeroPatternDetect(bytes);
    const TEncodingID nz = earlier_judges::NeighbourZerosDetect(bytes);
    const TEncodingID wd = earlier_judges::WeighedDetect(bytes);
    const TEncodingID db = earlier_judges::DoubleByteDetect(bytes);
    const bool zpRight = ReadAs(path, zp) == truth, nzRight = ReadAs(path, nz) == truth,
               wdRight = ReadAs(path, wd) == truth, dbRight = ReadAs(path, db) == truth;
    const bool before = f.HeldToLast ? dbRight : zpRight || nzRight || wdRight || dbRight;
    const TEncodingID now = DetectEncoding(path, false, 0);
    ASSERT_EQ(DetectBytesEncoding(bytes, false, 0), now);
    const std::string text = ReadTextFile(path);
    ASSERT_TRUE(text == ReadAs(path, now)) << "ReadTextFile reads as detection finds";
    // Giving up early on a NUL agrees with the whole file.
    bool binary = false;
    const TEncodingID orNul = DetectEncodingOrNul(path, false, binary);
    if (binary) EXPECT_NE(text.find('\0'), std::string::npos) << "called binary, but the text holds no NUL";
    else EXPECT_EQ(orNul, now);
    const bool nowRight = text == truth;
    TRow& row = rows[f.Group];
    ++row.Files;
    row.ZeroPattern += zpRight;
    row.Neighbours += nzRight;
    row.Weighed += wdRight;
    row.DoubleByte += dbRight;
    row.Now += nowRight;
    // Of the files that detection cannot tell, a few of each group are listed.
    if (!nowRight && (!f.Beyond || ++beyondWrong[f.Group] <= 3)) {
      wrong << "  " << f.Group << "  " << f.Name << " (" << f.Form << "): read as " << EncodingName(now, false)
            << (f.Note.empty() ? "" : "; " + f.Note)
            << (before ? "  [READ RIGHT BEFORE]" : "") << "\n";
    }
    const int by = f.HeldToLast || dbRight ? 3 : zpRight ? 0 : nzRight ? 1 : 2;
    static const char* const ByName[4] = {"zero-pattern", "neighbouring-zeros", "weighing", "double-byte"};
    const TEncodingID earlier[4] = {zp, nz, wd, db};
    EXPECT_TRUE(nowRight || !before) << "read right by the " << ByName[by] << " rules as "
                                     << EncodingName(earlier[by], false) << ", now as " << EncodingName(now, false);
    EXPECT_TRUE(nowRight || !f.Named) << "a named case, read as " << EncodingName(now, false);
    EXPECT_TRUE(nowRight || f.Beyond) << "read as " << EncodingName(now, false);
    if (f.Group == "near UTF-8") {
      EXPECT_EQ(now, encUTF8) << "UTF-8 but for a few bytes";
    }
    if (f.Named && (f.Group == "double-byte" || f.Group == "short 8-bit" || f.Group == "number lists" ||
                    f.Group == "codes")) {
      EXPECT_FALSE(IsWide(now)) << "8-bit text read as " << EncodingName(now, false);
    }
    if (f.Group == "one-line CJK") {
      EXPECT_TRUE(now == encUTF16LE || now == encUTF16BE) << "UTF-16 without zero bytes read as " << EncodingName(now, false);
    }
  }
  TRow all;
  std::ostringstream table;
  table << "group              files  zero-pattern  zeros-apart  weighing  double-byte    now\n";
  auto line = [&table](const std::string& Group, const TRow& Row) {
    table << std::left << std::setw(17) << Group << std::right << std::setw(7) << Row.Files << std::setw(14)
          << Row.ZeroPattern << std::setw(13) << Row.Neighbours << std::setw(10) << Row.Weighed << std::setw(13)
          << Row.DoubleByte << std::setw(7) << Row.Now << "\n";
  };
  for (const auto& [group, row] : rows) {
    line(group, row);
    all.Files += row.Files, all.ZeroPattern += row.ZeroPattern, all.Neighbours += row.Neighbours;
    all.Weighed += row.Weighed, all.DoubleByte += row.DoubleByte, all.Now += row.Now;
  }
  line("all", all);
  for (const auto& [group, count] : beyondWrong)
    if (count > 3) wrong << "  " << group << "  ... and " << count - 3 << " more that detection cannot tell\n";
  std::cout << table.str() << "read wrong now:\n" << wrong.str();
}

namespace {

// A text and the codec of Python's that writes it.
struct TShape {
  const char* Codec;
  const char* Text;  // UTF-8
};

// Python writes each text with its codec; each file must read as the text itself where the
// codec is a UTF-16 one (a zero byte in those bytes fails the writing), else as the system
// page (1252) reads the bytes, each byte one character with its line breaks. The texts
// that read otherwise, each with what detection found.
std::string MisreadShapes(const std::vector<TShape>& Shapes) {
  TCorpus room;
  if (room.Dir.empty()) return "no temporary folder";
  auto json = [](std::string_view Text) {
    std::string out = "\"";
    for (const char c : Text) {
      if (c == '"' || c == '\\') out += '\\', out += c;
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (static_cast<unsigned char>(c) < 0x20) out += "\\u00", out += "01"[c >> 4], out += "0123456789abcdef"[c & 15];
      else out += c;
    }
    return out + "\"";
  };
  std::string list;
  for (const TShape& s : Shapes) list += std::string(s.Codec) + "\t" + json(s.Text) + "\n";
  std::ofstream(room.Dir + "shapes.tsv", std::ios::binary) << list;
  std::ofstream(room.Dir + "write.py", std::ios::binary)
      << "import json, sys\n"
         "for k, line in enumerate(open(sys.argv[1], encoding='utf-8')):\n"
         "    codec, text = line.rstrip('\\n').split('\\t', 1)\n"
         "    text = json.loads(text)\n"
         "    data = text.encode(codec)\n"
         "    wide = codec.startswith('utf-16')\n"
         "    assert not wide or 0 not in data, text\n"
         "    truth = text if wide else ''.join(bytes([b]).decode('cp1252', 'ignore') or chr(b) for b in data)\n"
         "    open(f'{sys.argv[2]}{k}.bin', 'wb').write(data)\n"
         "    open(f'{sys.argv[2]}{k}.bin.truth', 'wb').write(truth.encode('utf-8'))\n";
  if (RunCommand("'" + PythonJudge() + "' '" + room.Dir + "write.py' '" + room.Dir + "shapes.tsv' '" + room.Dir + "'") != 0)
    return "python3 could not write the texts";
  std::string misread;
  for (size_t k = 0; k < Shapes.size(); ++k) {
    TCorpusFile f;
    f.Name = std::to_string(k) + ".bin";
    const std::string path = room.Path(f);
    // A long text is named by its start and its length.
    const std::string text = Shapes[k].Text;
    const std::string name = text.size() <= 200 ? ::testing::PrintToString(text)
                                                : ::testing::PrintToString(text.substr(0, 60)) + "... (" +
                                                      std::to_string(text.size()) + " bytes)";
    if (ReadTextFile(path) != room.Truth(f))
      misread += "  " + std::string(Shapes[k].Codec) + " " + name + ": read as " +
                 EncodingName(DetectEncoding(path, false, 0), false) + "\n";
  }
  return misread;
}

}  // namespace

// Lists of codes beside the words of 8-bit pages read as 8-bit text: hex colours, MAC
// addresses, part numbers and IDs, whose digit 0 beside a Latin letter is hiragana read two
// bytes at a time ("0A" is U+3041 in big endian, "A0" in little endian), in code pages of
// Cyrillic, Thai, Baltic and Western letters and in Mac Roman, lines apart by LF, CR LF or CR.
TEST(DetectionShapes, CodeListsOfEightBitPagesReadAsEightBit) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"koi8_r", "смотрел #B00E0A\r\nна #00DFDE\r\nопять #00FBE0"},
                {"koi8_u", "0D-80-FF-00-0C-04 лежить\rпиріг\t0B:04:F0:79:30:2B"},
                {"mac_roman", "décidé #FE0A0A\r\nà #AE00F0\r\nà #A0B0A0\r\ncafé #0E0AAB"},
                {"cp874", "ากาศหนา\tID-00080\rN00005 ัง\r00900 ยนะ ยมา\rยู A00000"},
                {"cp1257", "žuvį #A0A00C\nžiūrėti #0EAFEC\nkaimą #0B0F00"},
                {"koi8_r", "тучи ID-00050\rN00001 спи яблоня\rТой 09000\rмляко;A00300;65700A\rна;A00080;PRT96604"},
                {"koi8_r", "#09FF09 сыр\nнебу\t#A07FFB\nхолодно #F0EB0A"},
                {"shift_jis", "卵 F0F0F0\n豆腐\tX4030\n砂糖 0C0C0C\n卵\t090X"},
            }),
            "");
}

// Number lists in KOI8-R, KOI8-U and code page 874 without a line break at the end, or
// ending with an amount and CR, read as 8-bit text: words and amounts, numbered words, a
// table apart by tabs, a CSV table; their tabs and line breaks are blanks of 8-bit text
// beside its letters and digits, and a 0 after two digits or a point before the last CR
// is no 」 (U+300D) read two bytes at a time.
TEST(DetectionShapes, NumberListsEndingInAnAmountReadAsEightBit) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"koi8_u", "навіть 2000.00\nприніс 10000.00\nвт 2500.00\nварення 20000.00"},
                {"koi8_r", "1. смотрел\n2. яблоками\n3. Пт\n4. луну"},
                {"koi8_u", "молоко 120.00\r\nшапку 50.25\r\nпофарбували 20000.05"},
                {"koi8_r", "Фамилия\tСумма\tНалог\r\nиспекла\t1000.05\t5000.00\t1500.50\r\nянваре\t150.00\t200000.00\t10.99\r\n"
                           "подоконнике\t1000.00\t50.25\r\nподоконнике\t12.00\t150.90"},
                {"cp874", "รายการ\tราคา\tจำนวน\nพร\t10.00\nเราจ\t100.25"},
                {"koi8_r", "Фамилия,Сумма,Налог\rмолоко,250,25\rСидоров,100\r"},
                {"koi8_u", "кригою 35000.00\rҐанок 100.00\rі 5000.90\rпідвіконні 100.00\rЗимою 200.00\r"},
            }),
            "");
}

// UTF-16 without a byte-order mark and without zero bytes reads as UTF-16 where two of its
// characters have the low byte 20, the byte of a blank: 删 U+5220, 鼠 U+9F20, 유 U+C720, 선
// U+C120, in either byte order.
TEST(DetectionShapes, ZeroFreeUtf16WithTwoLowBytes20ReadsAsUtf16) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"utf-16-be", "不能删除它请手工删除此文件然后再"},
                {"utf-16-le", "左右滑鼠鍵，「」為左手滑鼠，「」"},
                {"utf-16-le", "는소유자소유그룹권한접근"},
                {"utf-16-be", "선택다른번째단계선택키와"},
                {"utf-16-be", "는소유자소유그룹권한접근"},
            }),
            "");
}

// UTF-16 little endian without zero bytes of Indic scripts whose last byte is 0A or 0D
// reads as UTF-16 where a zero-width joiner or a danda stands before the last letter: the
// line break that 8-bit text ends with is no unit of theirs.
TEST(DetectionShapes, IndicLinesEndingInAJoinerOrDandaReadAsUtf16) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"utf-16-le", "මෙයසිංහලවාක්\u200dය"},
                {"utf-16-le", "ਾਂਤਬੀਪਸਨੂੰਚਲਾਏ।ਪ"},
                {"utf-16-le", "ഉപകരണങ്ങള്\u200d।യ"},
                {"utf-16-le", "ફાઇલખોલો॥ક"},
            }),
            "");
}

// Hex bytes and colours beside the words of 8-bit and double-byte pages read as 8-bit text:
// their 8-bit reading holds no control byte that text lacks. Read two bytes at a time,
// their digit 0 beside a letter is hiragana ("A0" is U+3041 in little endian); hex bytes
// with a stray control byte keep the 8-bit reading all the same, for "0 " is U+3020 in the
// other byte order, a unit that Japanese text uses hardly ever.
TEST(DetectionShapes, HexAndColourListsOfEightBitPagesReadAsEightBit) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"cp1252", "A0 A0 A0 A0 A0 A0 A0 A0 A0\x18 A0 A0 A0 A0 A0 A0 A0 A0 A0 A0 A0"},
                {"cp1254", "döndüğünde: 0x0C, 0x0E, 0x0B"},
                {"koi8_u", "роздає #CBFCAE\nлистоноші #A0A0BF"},
                {"shift_jis", "まったく: 0x0F, 0xEA, 0xE0"},
                {"gb18030", "小狗跑进: 0x0D, 0x0E, 0xBB"},
                {"euc_jp", "していま: 0x0A, 0xB0, 0x0C"},
                {"tis_620", "นรายช - B0420\rมยาวในแฟ"},
                {"cp1125", "0x0D,неекранованою"},
            }),
            "");
}

// UTF-16 without zero bytes reads as UTF-16 where its text is text: lines of Chinese and
// Japanese with a general punctuation mark (U+2022, U+2013, U+2032, whose low byte 20
// stands beside a non-zero byte), Indic words whose last letter is U+xx0A or U+xx0D (the
// bytes of a line break at the end of big endian), short and of 400 KB, a line of arrows
// ending in ∉∊.
TEST(DetectionShapes, ZeroFreeUtf16WithAMarkOrALastLetterOfALineBreakReadsAsUtf16) {
  REQUIRE_JUDGE("python3");
  std::string longWords;
  for (int k = 0; k < 35000; ++k) longWords += "सूचकों";
  longWords += "ऊ";
  EXPECT_EQ(MisreadShapes({
                {"utf-16-be", "•：不追蹤滑鼠；•：滑鼠圖示顯示在放大區域的中央"},
                {"utf-16-le", "没有发，现名称–，无法"},
                {"utf-16-le", "′ロカール名語名“もしくは語名国名"},
                {"utf-16-be", "सूचकोंऊ"},
                {"utf-16-be", "आइसलैण्डऍ"},
                {"utf-16-be", "ਚਿਟਵਾਨੀਆਊ"},
                {"utf-16-be", "ప్రోటోకాల్ఊ"},
                {"utf-16-be", "കോംഗോഊ"},
                {"utf-16-be", longWords.c_str()},
                {"utf-16-be", "⇙⇏↲⇰⇜⇍↽↶⇖∉∊"},
            }),
            "");
}

// 8-bit lines without zero bytes whose UTF-16 reading is no text read as 8-bit text. Read two
// bytes at a time, the Cyrillic of KOI8-U, KOI8-R and code page 866 makes Hangul syllables
// outside KS X 1001, a line break after a letter an unassigned unit (U+0AD8), as do the line
// breaks of Amharic in GB18030 (U+0A0D); the Latin letters of EBCDIC and EUC-JP and the
// arrows of GB18030 make CJK beside Yi, Cherokee or Arabic in one word. Where the UTF-16
// reading of the other byte order passes (Arabic in GB18030, Turkish in EBCDIC), the 8-bit
// reading is taken.
TEST(DetectionShapes, EightBitLinesWhoseUtf16ReadingIsNoTextReadAsEightBit) {
  REQUIRE_JUDGE("python3");
  EXPECT_EQ(MisreadShapes({
                {"koi8_u", "C0DE  завдань\nрядках слоті"},
                {"koi8_r", "дополняющих\nприменимо\n1 2\n"},
                {"cp866", "ОСНОВАНИЕ Команди\nA B\n"},
                {"gb18030", "ቡርማኛ\r\nቱርክመንኛ"},
                {"cp037", "Mikronesië, Gefedereerde State van"},
                {"euc_jp", "MaleisiëMaleisiëMaleisiëMaleisië"},
                {"gb18030", "←→↑↓∉∊"},
                {"gb18030", "حد اللسان\nاليونانية (ممتد)\n"},
                {"cp037", "poçtraportuyollama"},
            }),
            "");
}

// The neighbours of those shapes that Python's codecs write (encoding_neighbours.py): the
// shapes with each general punctuation mark, each letter and sign of each Indic block last,
// hex bytes and colours beside words at either alignment, lines of arrows ending with each
// mathematical operator, 8-bit text with a control byte or three, Cyrillic and Greek words
// with a Latin or Greek letter, in every 8-bit and double-byte page that can encode them
// and in UTF-16 of both byte orders without zero bytes. Each reads right wherever the rules
// before the check of text without zero bytes (DoubleByteDetect) read it right; the table of
// the families and the texts the rules before and today's read right is printed.
TEST(DetectionNeighbours, ReadRightWhereTheRulesBeforeTheCheckReadRight) {
  REQUIRE_JUDGE("python3");
  TCorpus room;
  ASSERT_FALSE(room.Dir.empty());
  const std::string file = room.Dir + "neighbours.bin";
  ASSERT_EQ(RunCommand("'" + PythonJudge() + "' '" LEXAVO_FIXTURES "/base/encoding_neighbours.py' '" + file +
                       "' >/dev/null"),
            0);
  std::string all;
  ASSERT_TRUE(ReadWholeFile(file, all));
  auto right = [](const std::string& Kind, TEncodingID Encoding) {
    if (Kind == "utf-16-le" || Kind == "utf-16-be") return Encoding == (Kind == "utf-16-le" ? encUTF16LE : encUTF16BE);
    return Encoding == encWinANSI || (Kind == "8bit ascii" && Encoding == encASCII) ||
           (Kind == "8bit utf8" && Encoding == encUTF8);
  };
  struct TRow {
    int Texts = 0, Before = 0, Now = 0;
  };
  std::map<std::string, TRow> rows;
  int lost = 0;
  std::string lostList;  // the first of them
  for (size_t at = 0; at < all.size();) {
    const size_t eol = all.find('\n', at);
    ASSERT_NE(eol, std::string::npos);
    std::vector<std::string> f;
    std::stringstream ss(all.substr(at, eol - at));
    for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
    ASSERT_EQ(f.size(), 4u);
    const size_t n = std::stoul(f[3]);
    ASSERT_LE(eol + 1 + n, all.size());
    const std::string data = all.substr(eol + 1, n);
    at = eol + 2 + n;
    const TEncodingID now = DetectBytesEncoding(data, false, 0), before = earlier_judges::DoubleByteDetect(data);
    TRow& row = rows[f[0]];
    ++row.Texts;
    row.Before += right(f[2], before);
    row.Now += right(f[2], now);
    if (right(f[2], before) && !right(f[2], now) && ++lost <= 20)
      lostList += "  " + f[0] + " " + f[1] + " " + ::testing::PrintToString(data) + ": read as " +
                  EncodingName(now, false) + "\n";
  }
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(lost, 0) << "read right before, now wrong:\n" << lostList;
  std::ostringstream table;
  table << "family    texts   before      now\n";
  for (const auto& [family, row] : rows)
    table << std::left << std::setw(8) << family << std::right << std::setw(7) << row.Texts << std::setw(9) << row.Before
          << std::setw(9) << row.Now << "\n";
  std::cout << table.str();
}
