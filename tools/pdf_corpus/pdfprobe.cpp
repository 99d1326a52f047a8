// Reads each PDF named on the command line (or one per line on standard input)
// through the document facade, as the file list does, and prints one line a
// file: the path, then "ok" or "error", the page count, title and author,
// separated by tabs (tabs and line ends inside the texts become blanks).
#include <iostream>
#include <string>

#include "ZelDocumentInfo.h"

namespace {

std::string Flat(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

void Probe(const std::string& path) {
  TDocumentInfo info;
  const bool ok = info.ReadFromFile(path);
  std::cout << path << '\t' << (ok ? "ok" : "error") << '\t' << info.PageCount() << '\t' << Flat(info.MetaTitle())
            << '\t' << Flat(info.MetaAuthor()) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Probe(argv[i]);
  } else {
    std::string line;
    while (std::getline(std::cin, line))
      if (!line.empty()) Probe(line);
  }
}
