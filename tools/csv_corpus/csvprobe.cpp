// Reads each table of a corpus that make_tables.py wrote as the file list's import reads a
// CSV list (the cell reader with the CSV document's defaults, in pieces of 256 KiB, or of
// $PIECE bytes, or with PIECE=random of sizes drawn anew for each table, from one byte to
// 512 KiB, evenly on a log scale, seeded by $SEED and the table's name) and says whether its cells are the ones Python's csv module reads (a cell
// longer than a cell read whole counts as one too long): "NAME ok|bad CELLS EXPECTED
// FIRST-DIFFERING".
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FileListViewImport.h"
#include "ZelDocCSV.h"

namespace {

std::string ReadAll(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "csvprobe OUTDIR\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string pieceArg = std::getenv("PIECE") ? std::getenv("PIECE") : "262144";
  const bool random = pieceArg == "random";
  const size_t piece = random ? 0 : size_t(std::atol(pieceArg.c_str()));
  const unsigned long seed = std::getenv("SEED") ? std::strtoul(std::getenv("SEED"), nullptr, 10) : 1;
  std::ifstream index(folder + "/index.txt");
  for (std::string line; std::getline(index, line);) {
    const std::string name = line.substr(0, line.find('\t'));
    const std::string text = ReadAll(folder + "/" + name + ".csv");
    const std::string judgedText = ReadAll(folder + "/" + name + ".cells");
    std::vector<std::string> judged;
    for (size_t p = 0, q; (q = judgedText.find('\0', p)) != std::string::npos; p = q + 1)
      judged.push_back(judgedText.substr(p, q - p));
    for (std::string& c : judged)
      if (c.size() > FileListMaxNameText) c = "!";
    TDocCSV defaults;
    TFileListCSVCellReader reader(defaults.SeparatorLines().GetCurrentLineBreak(false),
                                  defaults.SeparatorFields().GetCurrentSeparator(false),
                                  defaults.QuoteCharacter().GetCurrentSeparator(false));
    std::vector<std::string> cells;
    const TFileListTextFunc each = [&](std::string_view Cell, bool TooLong) {
      cells.push_back(TooLong ? std::string("!") : std::string(Cell));
      return true;
    };
    std::mt19937_64 sizes(seed ^ std::hash<std::string>()(name));
    std::uniform_real_distribution<double> logSize(0, 19);
    for (size_t p = 0, n; p < text.size(); p += n) {
      n = random ? size_t(std::exp2(logSize(sizes))) : piece;
      reader.Feed(std::string_view(text).substr(p, n), each);
    }
    reader.Finish(each);
    size_t same = 0;
    while (same < cells.size() && same < judged.size() && cells[same] == judged[same]) ++same;
    std::cout << name << (cells == judged ? " ok " : " bad ") << cells.size() << " " << judged.size() << " " << same
              << "\n";
  }
}
