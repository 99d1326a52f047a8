// The corpus of the counting benchmarks: dictionary text. The words of the word lists
// of ten languages (Debian's wamerican, wngerman, wfrench, wspanish, witalian, wpolish,
// wukrainian, wbulgarian, wdutch, wportuguese; tools/setup.sh installs them), drawn with
// Zipf weights, in sentences with capitals and punctuation: about 200,000 different
// words (case merged) at 10 MB, 355,000 at 30 MB, 520,000 at 100 MB. The text is made
// by tools/make_word_corpus.py (seeded: the same size gives the same bytes) and kept in
// the build folder, beside the benchmark programs, for the next runs; it is made again
// when the script is newer than the kept file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RunCommand.h"

namespace benchcorpus {

// The file of the corpus of MB megabytes (2^20 bytes), made first when needed. Empty,
// with the reason on stderr, when it cannot be made (say, the word lists are missing).
inline std::string CorpusFile(int MB) {
  namespace fs = std::filesystem;
  const fs::path script = fs::path(LEXAVO_SOURCE_DIR) / "tools" / "make_word_corpus.py";
  const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "bench_corpus";
  const fs::path file = dir / ("words_" + std::to_string(MB) + "MB.txt");
  std::error_code ec;
  if (fs::exists(file, ec) && fs::last_write_time(file, ec) >= fs::last_write_time(script, ec)) return file.string();
  fs::create_directories(dir, ec);
  const std::string python = PythonJudge();
  std::fprintf(stderr, "making the %d MB corpus: %s\n", MB, file.c_str());
  const std::string cmd = python + " '" + script.string() + "' --mb " + std::to_string(MB) + " '" + file.string() + "'";
  if (RunCommand(cmd) != 0 || !fs::exists(file, ec)) {
    std::fprintf(stderr, "the %d MB corpus could not be made (are the word lists installed? see tools/setup.sh)\n", MB);
    return std::string();
  }
  return file.string();
}

// The corpus of MB megabytes in memory (empty when it cannot be made).
inline std::string Corpus(int MB) {
  const std::string file = CorpusFile(MB);
  if (file.empty()) return std::string();
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace benchcorpus
