#include "ZelTextInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "ChildOutput.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelBasic.h"

#include <fstream>
#include <sstream>

namespace {

using fitest::TTempDir;

TEST(TextInfo, LineBreaksAndLineCounts) {
  TTempDir dir;
  struct Case {
    const char* bytes;
    TLineBreakID lb;
    int32_t lines, chars, words;
  } cases[] = {
      {"a\r\nb\r\n", lbCRLF, 3, 6, 2},
      {"a\r\nb", lbCRLF, 2, 4, 2},  // the last word counts with nothing after it
      {"one two\nthree", lbLF, 2, 13, 3},
      {"x\ry\rz", lbCR, 3, 5, 3},
      {"a\r\nb\nc", lbCRLF, 2, 6, 3},  // the first kind present counts
      {"a\xC2\x85" "b", lbNEL, 2, 3, 1},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA8", lbLS, 3, 4, 1},
      {"no break", 0, 1, 8, 2},
      {"a\tb c\n", lbLF, 2, 6, 2},   // inside the text a tab ends no word
      {"x \t y\n\t", lbLF, 2, 7, 3},  // a run of white space ended by a blank is one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TTextInfo info(dir.Write("t.txt", c.bytes));
    EXPECT_EQ(info.LineBreak, c.lb);
    EXPECT_EQ(info.Lines, c.lines);
    EXPECT_EQ(info.Chars, c.chars);
    EXPECT_EQ(info.Words, c.words);
  }
  TTextInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write("t.txt", "a\r\nb\r\n")));
  EXPECT_EQ(info.LineBreakAsStr(), "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)");
  EXPECT_EQ(info.LineBreakAsISOStr(), "crlf");
}

TEST(TextInfo, EmptyFileHasNoLinesAndUnknownBreak) {
  TTempDir dir;
  TTextInfo info;
  info.Tag = 7;
  EXPECT_TRUE(info.ReadFromFile(dir.Write("e.txt", "")));
  EXPECT_EQ(info.Lines, 0);
  EXPECT_EQ(info.Chars, 0);
  EXPECT_EQ(info.LineBreak, 0u);
  EXPECT_EQ(info.LineBreakAsStr(), "UNKOWN");
  EXPECT_EQ(info.LineBreakAsISOStr(), "unknown");
  EXPECT_EQ(info.Tag, 7);
}

TEST(TextInfo, NulByteMakesItBinary) {
  TTempDir dir;
  TTextInfo info;
  EXPECT_FALSE(info.ReadFromFile(dir.Write("b.txt", std::string("abc\0def\n", 8))));
  EXPECT_EQ(info.Encoding, encBinary);
  EXPECT_EQ(info.EncodingAsStr(), EncodingName(encBinary, false));
  EXPECT_EQ(info.LineBreakAsStr(), "BINARY");
  EXPECT_EQ(info.Lines, 0);
  EXPECT_EQ(info.Chars, 0);
  EXPECT_TRUE(info.FirstChars.empty());
}

TEST(TextInfo, Utf16LeWithBomIsCountedOnTheConvertedText) {
  TTempDir dir;
  const std::string text = "Grüße\r\nwelt.\r\n";
  std::u16string u = UTF8ToUTF16(text);
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : u) bytes += fitest::LE16(ch);
  TTextInfo info(dir.Write("u.txt", bytes));
  EXPECT_EQ(info.Encoding, encUTF16LE);
  EXPECT_TRUE(info.BOM);
  EXPECT_EQ(info.Chars, 14);
  EXPECT_EQ(info.Lines, 3);
  EXPECT_EQ(info.Words, 2);
  EXPECT_EQ(info.FirstChars, "Grüße\r\nwelt.");
}

TEST(TextInfo, FirstCharsAreTheFirst150Trimmed) {
  TTempDir dir;
  std::string text = "  \t";
  for (int i = 0; i < 197; ++i) text += i < 140 ? "ä" : " ";
  text.replace(text.size() - 3, 1, "x");
  TTextInfo info(dir.Write("f.txt", text));
  EXPECT_EQ(info.Chars, 200);
  std::string expect;
  for (int i = 0; i < 140; ++i) expect += "ä";
  EXPECT_EQ(info.FirstChars, expect);  // characters 4 to 150, the trailing blanks trimmed
}

TEST(TextInfo, MissingFolderAndUnreadableFiles) {
  TTempDir dir;
  TTextInfo info(dir.Write("ok.txt", "hello\n"));
  ASSERT_EQ(info.Lines, 2);
  EXPECT_FALSE(info.ReadFromFile(dir.Path("missing.txt")));
  EXPECT_FALSE(info.ReadFromFile(dir.Path("")));
  EXPECT_EQ(info.Lines, 2) << "a missing file changes nothing";
  // A file its reader may not read: read in a child by a user for whom its mode counts
  // (root, for whom it does not, as the user nobody).
  const std::string locked = dir.Write("locked.txt", "x\ny\n");
  ::chmod(locked.c_str(), 0);
  ::chmod(dir.Path("").c_str(), 0755);
  int status = -1;
  const std::string seen = RunInChild(
      [&](int Fd) {
        if (!BecomeAnOrdinaryUser()) return 77;
        const bool read = info.ReadFromFile(locked);
        const std::string r = std::string(read ? "read" : "not read") + " " + info.FileName + " " +
                              std::to_string(info.Lines) + " " + std::to_string(info.Encoding);
        return ::write(Fd, r.data(), r.size()) == ssize_t(r.size()) ? 0 : 2;
      },
      status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 77) << "root could not become the user nobody";
  EXPECT_EQ(seen, "not read " + locked + " 0 0");
}

TEST(TextInfo, UnreadableFileIsCaughtAndClears) {
  TTempDir dir;
  const std::string name = dir.Write("x.txt", "one\ntwo\n");
  TTextInfo info(name);
  ASSERT_EQ(info.Lines, 3);
  SetFileOpenFunc([](const char*, int) -> int { errno = EACCES; return -1; });
  bool ok = true;
  EXPECT_NO_THROW(ok = info.ReadFromFile(name));
  SetFileOpenFunc(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(info.FileName, name);
  EXPECT_EQ(info.Lines, 0);
  EXPECT_TRUE(info.FirstChars.empty());
}

TEST(TextInfo, LineBreakTablesCoverEveryRow) {
  const TLineBreakID ids[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 21, 29, 30, 31, 37, 85, 155, 1310, 2028, 2029};
  for (TLineBreakID id : ids) {
    EXPECT_NE(TextInfoLineBreakStr(id), "UNKOWN") << id;
    EXPECT_NE(TextInfoLineBreakISOStr(id), "unknown") << id;
  }
  EXPECT_EQ(TextInfoLineBreakISOStr(37), "lf_ebcdic");
  EXPECT_EQ(TextInfoLineBreakStr(0), "UNKOWN");
  EXPECT_EQ(TextInfoLineBreakStr(5), "UNKOWN");
}

// The streaming counts agree with the whole-text routines on random texts cut at random
// places, with every line-break kind and broken UTF-8 among them.
// The end of a text as wc -w counts it: the last run counts as a word whether or
// not anything follows it, but only when it holds a character that is not white
// space (trailing blanks, tabs, form feeds, vertical tabs, CR and CR LF are none).
TEST(TextInfo, TextEndsCountAsWcCountsThem) {
  TTempDir dir;
  const std::string texts[] = {
      "one two three",  "Hi there. Ok",   "word",         "x y \n z",    "a\r\nb\n",
      "x\n\t",          "x\t\t",          "one two \t",   "x.\t",        "word   ",
      "x\n\f",          "x\f",             "x\n\v",        "x\r",         "x\r\n",
      "x\r\n\t \r\n",  " \t\n\v\f\r",     "\t",           "  ",          "",
      "a b\n\tc",       "last\nword",     "x\n\t\v\f \r"};
  for (const std::string& text : texts) {
    const std::string p = dir.Write("w.txt", text);
    TTextInfo info(p);
    std::string out;
    ASSERT_EQ(RunCommand("wc -w < '" + p + "'", &out), 0);
    EXPECT_EQ(info.Words, std::stoi(out)) << ::testing::PrintToString(text);
    EXPECT_EQ(CountTextWords(text), std::stoi(out)) << ::testing::PrintToString(text);
  }
}

TEST(TextInfo, StreamingCountsMatchWholeTextRoutines) {
  std::mt19937 rng(4711);
  const std::vector<std::string> atoms = {
      "a", "Z", " ", ".", "!", "?", "\r\n", "\n", "\r", "\x15", "\x0C", "\x0B", "\t", "\x1A",
      "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "ä", "€", "😀", "\xCC\x81", "\xC0\x80",
      "\xE2\x80", "\xF0\x9F", "\x80", "\xFF"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 60);
    for (int i = 0; i < len; ++i) text += atoms[rng() % atoms.size()];
    TTextCounter c;
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t n = std::min<size_t>(text.size() - pos, rng() % 5);
      c.Add(std::string_view(text).substr(pos, n));
      pos += n;
    }
    c.Finish();
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_FALSE(c.Binary());
    EXPECT_EQ(c.Chars(), UTF8CharCount(text));
    EXPECT_EQ(c.Words(), CountTextWords(text));
    const TLineBreakID lb = DetectLineBreak(text);
    ASSERT_EQ(c.LineBreak(), lb);
    EXPECT_EQ(c.LineBreakCount(lb), CountLineBreaks(text, lb));
  }
}

TEST(TextInfo, LargeFileCountsAcrossBlocks) {
  TTempDir dir;
  std::string text;
  std::string line = "zwölf Wörter äöü €€ 😀 hier.\r\n";
  while (text.size() < (size_t{3} << 20) + 17) text += line;
  TTextInfo info(dir.Write("big.txt", text));
  EXPECT_EQ(info.Encoding, encUTF8);
  EXPECT_EQ(info.Chars, UTF8CharCount(text));
  EXPECT_EQ(info.Words, CountTextWords(text));
  EXPECT_EQ(info.Lines, CountLineBreaks(text, lbCRLF) + 1);
  // The same text in UTF-16 BE without a mark.
  std::string be;
  for (char16_t ch : UTF8ToUTF16(text)) be += {char(ch >> 8), char(ch & 0xFF)};
  be.insert(0, "\xFE\xFF");
  TTextInfo info16(dir.Write("big16.txt", be));
  EXPECT_EQ(info16.Encoding, encUTF16BE);
  EXPECT_EQ(info16.Chars, info.Chars);
  EXPECT_EQ(info16.Lines, info.Lines);
}

// Lets Python write the corpus of the encoding detection (without its large files) into
// Out: the rows of its manifest (name, group, form, ...), none when it could not.
std::vector<std::vector<std::string>> DetectionCorpus(const std::string& Out) {
  std::vector<std::vector<std::string>> rows;
  if (RunCommand("'" + PythonJudge() + "' '" LEXAVO_FIXTURES "/base/encoding_corpus.py' '" + Out +
                 "' --no-large >/dev/null") != 0)
    return rows;
  std::ifstream manifest(Out + "/manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::stringstream ss(line);
    rows.emplace_back();
    for (std::string cell; std::getline(ss, cell, '\t');) rows.back().push_back(cell);
    if (rows.back().size() < 3) return {};
  }
  return rows;
}

// UTF-16 and UTF-32 with and without a byte-order mark, as Python's codecs write them (the
// corpus of the encoding detection: texts in Cyrillic, Greek, Arabic, Hebrew, Devanagari,
// CJK, kana, Hangul, emoji and Latin scripts, word lists and prose, LF and CRLF; but for the
// files it marks as beyond any detection), are text to the file information: of their encoding, with as many characters as Python's text
// holds.
TEST(TextInfo, Utf16AndUtf32OfPythonsCodecsAreText) {
  REQUIRE_JUDGE("python3");
  TTempDir dir;
  const std::string out = dir.Path("corpus");
  const std::vector<std::vector<std::string>> rows = DetectionCorpus(out);
  ASSERT_FALSE(rows.empty()) << "python3 could not write the corpus";
  const std::map<std::string, TEncodingID> forms = {
      {"utf-16-le", encUTF16LE}, {"utf-16-be", encUTF16BE}, {"utf-32-le", encUTF32LE}, {"utf-32-be", encUTF32BE}};
  int files = 0, utf16 = 0;
  for (const std::vector<std::string>& f : rows) {
    // The form is the codec, perhaps with words after it; NUL characters make binary. Files
    // whose encoding no detection can tell (UTF-16 of a few characters without a zero byte)
    // are left out.
    const auto form = forms.find(f.at(2).substr(0, f[2].find(' ')));
    if (form == forms.end() || f.at(1) == "short" || f[2].find('+') != std::string::npos ||
        (f.size() > 5 && f[5] == "1"))
      continue;
    std::string truth;
    ASSERT_TRUE(ReadWholeFile(out + "/" + f[0] + ".truth", truth));
    SCOPED_TRACE(f[0]);
    TTextInfo info;
    EXPECT_TRUE(info.ReadFromFile(out + "/" + f[0]));
    EXPECT_EQ(info.EncodingAsStr(), EncodingName(form->second, false));
    const bool bom = f[2].find(" BOM") != std::string::npos;
    EXPECT_EQ(info.BOM, bom);
    EXPECT_EQ(info.Chars, UTF8CharCount(truth));
    ++files;
    utf16 += !bom && (form->second == encUTF16LE || form->second == encUTF16BE);
  }
  EXPECT_GE(utf16, 100);
  EXPECT_GE(files, 150);
}

// UTF-8 that is UTF-8 but for a few bytes (prose of six scripts with a stray Latin-1 byte or
// byte FF, or cut short inside a character) is text in UTF-8, counted on the text the
// readers hand on: each ill-formed part one U+FFFD, the first characters well-formed.
// Double-byte CJK prose (GBK, Big5, Shift_JIS, EUC-JP, EUC-KR) is text in the system page
// with its line breaks, never UTF-16.
TEST(TextInfo, NearUtf8AndDoubleByteTextsAreTextAsTheReadersHandThemOn) {
  REQUIRE_JUDGE("python3");
  TTempDir dir;
  const std::string out = dir.Path("corpus");
  const std::vector<std::vector<std::string>> rows = DetectionCorpus(out);
  ASSERT_FALSE(rows.empty()) << "python3 could not write the corpus";
  int near = 0, doubleByte = 0;
  for (const std::vector<std::string>& f : rows) {
    if (f.at(1) != "near UTF-8" && f[1] != "double-byte") continue;
    const bool isNear = f[1] == "near UTF-8";
    std::string truth;
    ASSERT_TRUE(ReadWholeFile(out + "/" + f[0] + ".truth", truth));
    SCOPED_TRACE(f[0]);
    TTextInfo info;
    EXPECT_TRUE(info.ReadFromFile(out + "/" + f[0]));
    EXPECT_EQ(info.EncodingAsStr(), EncodingName(isNear ? encUTF8 : encWinANSI, false));
    EXPECT_EQ(info.Chars, UTF8CharCount(truth));
    EXPECT_EQ(info.Words, CountTextWords(truth));
    EXPECT_EQ(info.Lines, truth.empty() ? 0 : std::count(truth.begin(), truth.end(), '\n') + 1);
    EXPECT_TRUE(IsValidUTF8(info.FirstChars));
    ++(isNear ? near : doubleByte);
  }
  EXPECT_GE(near, 200);
  EXPECT_GE(doubleByte, 50);
}

}  // namespace
