// The program's own exports in UTF-16 and UTF-32 without a byte-order mark read back as
// they were written: the syllable lists of every built-in language table (the text file
// writer), the counter's table of their syllables (the table writer of the TXT export) and
// that table as CSV, and a CSV of long Chinese cells. Python's codecs judge what was
// written; ReadTextFile, which detects the encoding, must read the same text.
#include "LanguageSyllables.h"
#include "WordCounter.h"
#include "ZelDocCSV.h"
#include "ZelTextFiles.h"

#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "SprResGlobal.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TExport {
  std::string Name;   // the file, in the encoding of the test
  std::string Utf8;   // what the same writer writes in UTF-8
};

std::string Read(const std::string& Name) {
  std::string s;
  ReadWholeFile(Name, s);
  return s;
}

}  // namespace

TEST(ExportsReadBack, Utf16AndUtf32WithoutMarkOfEveryLanguageTable) {
  REQUIRE_JUDGE("python3");
  InitSprResProg();
  LoadLanguageStrings(0);
  std::string dir = GetTempFolder() + "lexavo_exports_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  dir += "/";
  const std::map<TEncodingID, std::string> codecs = {
      {encUTF16LE, "utf-16-le"}, {encUTF16BE, "utf-16-be"}, {encUTF32LE, "utf-32-le"}, {encUTF32BE, "utf-32-be"}};
  std::vector<TExport> exports;
  // Each writer once in UTF-8 (the text to read back) and once in each wide encoding.
  auto write = [&](const std::string& Stem, const std::function<bool(const std::string&, TEncodingID)>& Writer) {
    const std::string utf8 = dir + Stem + ".utf8";
    ASSERT_TRUE(Writer(utf8, encUTF8)) << Stem;
    for (const auto& [enc, codec] : codecs) {
      const std::string name = dir + Stem + "." + codec;
      ASSERT_TRUE(Writer(name, enc)) << name;
      exports.push_back({name, Read(utf8)});
    }
  };
  int languages = 0;
  for (const std::string& code : LanguageSyllableListCodes()) {
    const TStrArray list = GetLanguageSyllableList(code, true, true, true);
    ASSERT_FALSE(list.empty()) << code;
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "\r\n" : "") + list[i];
    write(code + "_syllables", [&](const std::string& File, TEncodingID Enc) {
      return WriteTextFile(text, File, Enc, false, false, NoReplacement);
    });
    // The syllables counted as words: the table of the TXT export and its CSV.
    TWordCounter counter;
    TCounterOptions options;
    options.CountType = 1;
    ASSERT_TRUE(counter.Count(text, options).Counted) << code;
    write(code + "_table_txt", [&](const std::string& File, TEncodingID Enc) {
      return counter.SaveShownTable(File, Enc, false);
    });
    write(code + "_table_csv", [&](const std::string& File, TEncodingID Enc) {
      TDocCSV csv;
      TStrArray2D rows;
      counter.GlobalErgAsStrArray2D(options, rows);
      csv.AddTable(std::move(rows));
      csv.Encoding = static_cast<int32_t>(Enc);
      return csv.SaveToFile(File);
    });
    ++languages;
  }
  EXPECT_EQ(languages, 58);
  // A column of cells of 200 Chinese characters, one 一 in every 60 of them: more zero low
  // bytes than the zero high bytes of the line breaks.
  const std::string pool = "的是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学";
  const std::u16string chars = UTF8ToUTF16(pool);
  TStrArray2D cells;
  for (int row = 0; row < 40; ++row) {
    std::u16string cell;
    for (int k = 0; k < 200; ++k) cell += (k + row) % 60 == 0 ? u'\u4E00' : chars[(row * 7 + k * 13) % chars.size()];
    cells.push_back({UTF16ToUTF8(cell)});
  }
  write("chinese_cells_csv", [&](const std::string& File, TEncodingID Enc) {
    TDocCSV csv;
    csv.AddTable(cells);
    csv.Encoding = static_cast<int32_t>(Enc);
    return csv.SaveToFile(File);
  });
  // Python decodes every file with the codec of its name and writes what it read in UTF-8.
  const std::string script = dir + "decode.py";
  ASSERT_TRUE(WriteFileAtomic(script,
                              "import os, sys\n"
                              "d = sys.argv[1]\n"
                              "for n in os.listdir(d):\n"
                              "    codec = n.rsplit('.', 1)[-1]\n"
                              "    if codec.startswith('utf-16') or codec.startswith('utf-32'):\n"
                              "        t = open(os.path.join(d, n), 'rb').read().decode(codec)\n"
                              "        open(os.path.join(d, n + '.py'), 'wb').write(t.encode('utf-8'))\n"));
  ASSERT_EQ(RunCommand("'" + PythonJudge() + "' '" + script + "' '" + dir + "'"), 0);
  for (const TExport& e : exports) {
    SCOPED_TRACE(e.Name);
    const std::string python = Read(e.Name + ".py");
    ASSERT_FALSE(e.Utf8.empty());
    EXPECT_TRUE(python == e.Utf8) << "Python reads another text than was written";
    EXPECT_EQ(DetectEncoding(e.Name, false, 0), DetectBytesEncoding(Read(e.Name), false, 0));
    EXPECT_TRUE(ReadTextFile(e.Name) == python)
        << "read as " << EncodingName(DetectEncoding(e.Name, false, 0), false);
  }
  if (!HasFailure()) RemoveFolderTree(dir);
}
