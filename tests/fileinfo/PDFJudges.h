// The outside judges of the PDF reader's tests: what pdfinfo and qpdf make of
// a file, and our three reads of it held against pdfinfo's.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Judges.h"
#include "RunCommand.h"
#include "ZelDocumentInfo.h"
#include "ZelDocumentInfoPDF.h"

namespace pdfjudge {

inline std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of one of pdfinfo's lines for the file.
inline std::string PdfinfoValue(const std::string& Path, const std::string& Key) {
  std::string out;
  RunCommand("pdfinfo '" + Path + "' 2>/dev/null | sed -n 's/^" + Key + ": *//p'", &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What pdfinfo (or qpdf) makes of a file: whether it could read it, and its
// page count, title and author where it could (and pdfinfo's subject,
// keywords, creator and producer).
struct TPdfinfoView {
  bool Read = false;
  std::string Pages, Title, Author;
  std::string Subject, Keywords, Creator, Producer;
};

// pdfinfo's view, its texts in UTF-8 whatever the locale.
inline TPdfinfoView Pdfinfo(const std::string& Path) {
  TPdfinfoView v;
  std::string out;
  v.Read = RunCommand("LC_ALL=C.UTF-8 pdfinfo -enc UTF-8 '" + Path + "' 2>/dev/null", &out) == 0;
  std::stringstream lines(out);
  std::string line;
  const auto value = [&](const std::string& key, std::string& into) {
    if (line.rfind(key + ":", 0) == 0) {
      const size_t b = line.find_first_not_of(' ', key.size() + 1);
      into = b == std::string::npos ? std::string() : line.substr(b);
    }
  };
  while (std::getline(lines, line)) {
    value("Pages", v.Pages);
    value("Title", v.Title);
    value("Author", v.Author);
    value("Subject", v.Subject);
    value("Keywords", v.Keywords);
    value("Creator", v.Creator);
    value("Producer", v.Producer);
  }
  return v;
}

// What qpdf makes of a file: its page count and the title of its /Info.
inline TPdfinfoView Qpdf(const std::string& Path) {
  TPdfinfoView v;
  std::string pages, title;
  const int rc = RunCommand("qpdf --show-npages '" + Path + "' 2>/dev/null", &pages);
  v.Read = (rc == 0 || rc == 3) && !pages.empty();
  while (!pages.empty() && pages.back() == '\n') pages.pop_back();
  v.Pages = pages;
  RunCommand("qpdf --json=2 --json-key=qpdf '" + Path +
                 "' 2>/dev/null | '" + PythonJudge() + "' -c \"import json, sys\n"
                 "j = json.load(sys.stdin)['qpdf'][1]\n"
                 "info = j['trailer']['value'].get('/Info', '')\n"
                 "title = j.get('obj:' + info, {}).get('value', {}).get('/Title', '')\n"
                 "print(title[2:] if title.startswith('u:') else '', end='')\"",
             &title);
  v.Title = title;
  return v;
}

// Our three reads of a file (the page count alone, with the information, and
// through the document facade) against pdfinfo: where pdfinfo reads it, each
// read succeeds with pdfinfo's pages (and title); where pdfinfo cannot, each
// says that it could not count the pages (false and no page count) instead of
// giving 0 pages as a success.
// Judged: what pdfinfo read of the file, where the test has it already.
inline void ExpectReadAsPdfinfoReads(const std::string& Path, const std::string& What, const TPdfinfoView& judged) {
  TDocumentInfoPDF count(std::string(), false), full;
  TDocumentInfo info;
  EXPECT_EQ(count.ReadFromFile(Path), judged.Read) << What;
  EXPECT_EQ(full.ReadFromFile(Path), judged.Read) << What;
  EXPECT_EQ(info.ReadFromFile(Path), judged.Read) << What;
  const std::string pages = judged.Read ? judged.Pages : "0";
  EXPECT_EQ(std::to_string(count.PageCount()), pages) << What;
  EXPECT_EQ(std::to_string(full.PageCount()), pages) << What;
  EXPECT_EQ(std::to_string(info.PageCount()), pages) << What;
  if (judged.Read) {
    EXPECT_EQ(full.MetaTitle(), judged.Title) << What;
    EXPECT_EQ(info.MetaTitle(), judged.Title) << What;
  }
}
inline void ExpectReadAsPdfinfoReads(const std::string& Path, const std::string& What) {
  ExpectReadAsPdfinfoReads(Path, What, Pdfinfo(Path));
}

}  // namespace pdfjudge
