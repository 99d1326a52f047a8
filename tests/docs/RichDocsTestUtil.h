// Helpers of the DOCX and ODT writer tests: archive listings, entries and outside readers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DocsTestUtil.h"
#include "ZelBasic.h"
#include "ZelZIPObjects.h"

namespace richdocstest {

using namespace docstest;

// Entry names in archive order, with "stored" marks ("name:0" stored, "name:8" deflated).
inline TStrArray ZipListing(const std::string& Archive, bool WithMethod = false) {
  TStrArray R;
  std::string Py = PythonJudge();
  if (Py.empty()) return R;
  std::string Out;
  std::string Code = WithMethod
                         ? "import zipfile,sys\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename+':'+str(i.compress_type))"
                         : "import zipfile,sys\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)";
  RunCommand(Py + " -c " + ShellQuote(Code) + " " + ShellQuote(Archive), &Out);
  Explode(R, "\n", Out);
  while (!R.empty() && R.back().empty()) R.pop_back();
  return R;
}

inline std::string ZipEntry(const std::string& Archive, const std::string& Name) {
  TZipFileExtractor X(Archive);
  std::string C;
  X.ExtractFile(Name, C);
  return C;
}

// Every entry ending in ".xml" or ".rels" of the archive is well-formed for xmllint.
inline void ExpectWellFormedParts(const std::string& Archive, const std::string& Folder) {
  if (!JudgeAtHand("xmllint")) return;
  int N = 0;
  for (const std::string& Name : ZipListing(Archive)) {
    bool Xml = Name.size() > 4 && (Name.substr(Name.size() - 4) == ".xml" || Name.substr(Name.size() - 5) == ".rels" ||
                                   Name.substr(Name.size() - 4) == ".rdf");
    if (!Xml) continue;
    std::string Path = Folder + "part" + std::to_string(++N) + ".xml";
    ASSERT_TRUE(WriteFile(Path, ZipEntry(Archive, Name)));
    std::string Out;
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(Path) + " 2>&1", &Out), 0) << Name << ": " << Out;
  }
  EXPECT_GT(N, 0);
}

inline size_t CountOf(const std::string& Text, const std::string& What) {
  size_t N = 0;
  for (size_t P = 0; (P = Text.find(What, P)) != std::string::npos; P += What.size()) ++N;
  return N;
}

// The creator's side-by-side output: blanks, TABs, markup characters, Cyrillic, CJK, emoji.
inline TStrArray CreatorLines() {
  return {"plain",
          "  two leading, two trailing  ",
          "word\tword\t\tword",
          "a  b   c",
          "<&> \"quoted\" 'single'",
          "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0 \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE",
          "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA \xED\x95\x9C\xEA\xB8\x80",
          "emoji \xF0\x9F\x98\x80 end",
          ""};
}

// Python scripts that print the paragraphs of a DOCX (python-docx) or ODT (odfpy) file.
inline const char* const ReadDocx =
    "import sys, docx\n"
    "d = docx.Document(sys.argv[1])\n"
    "sys.stdout.buffer.write('\\x1e'.join(p.text for p in d.paragraphs).encode('utf-8'))\n";
inline const char* const ReadOdt =
    "import sys\n"
    "from odf.opendocument import load\n"
    "from odf import text, teletype\n"
    "d = load(sys.argv[1])\n"
    "ps = d.getElementsByType(text.P)\n"
    "sys.stdout.buffer.write('\\x1e'.join(teletype.extractText(p) for p in ps).encode('utf-8'))\n";

// Runs a Python script with the archive and returns its output lines.
inline bool RunPythonLines(const std::string& Script, const std::string& Folder, const std::string& Archive,
                           TStrArray& Lines) {
  std::string Path = Folder + "read.py";
  if (!WriteFile(Path, Script)) return false;
  std::string Out;
  int Rc = RunCommand(PythonJudge() + " " + ShellQuote(Path) + " " + ShellQuote(Archive), &Out);
  if (Rc != 0) return false;
  // The script writes the paragraphs as UTF-8, separated by the byte 1E.
  Explode(Lines, "\x1E", Out);
  return true;
}

}  // namespace richdocstest
