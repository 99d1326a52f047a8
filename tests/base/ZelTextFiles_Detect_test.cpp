// The encoding detection of files without a byte-order mark, judged by Python's codecs: a
// corpus that Python writes (texts in many scripts in every UTF form with and without a
// byte-order mark, 8-bit pages, NUL bytes, files of 1 to 16 bytes, UTF-8 with stray bytes,
// double-byte pages of CJK, short lines of 8-bit pages, number lists and price lists of
// 8-bit pages, one-line Chinese and Japanese in UTF-16 without a zero byte, the words of
// message catalogues in 29 languages and the lines of CJK catalogues in UTF-16 without a
// zero byte), each file read as the detection finds it and compared with the text Python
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
// Shift_JIS and EUC-KR, with and without a line break at the end, likewise; one-line
// Chinese and Japanese in UTF-16 of either byte order without a zero byte, and the
// Japanese and Chinese catalogue lines with 」, 名, 有, 传 and ）, read as UTF-16). Of the
// catalogue words and lines in UTF-16 without a zero byte (Gurmukhi, Gujarati, Malayalam
// and Sinhala ending in little endian with a byte 0A or 0D, lines ending in big endian with
// 」, 上, ል or a shad) and of the KOI8-R number lists, those that an earlier rule set read
// right. A file reads right when the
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
    if (f.Named && (f.Group == "double-byte" || f.Group == "short 8-bit" || f.Group == "number lists")) {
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
