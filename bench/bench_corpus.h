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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A text of MB mebibytes in Arabic, beside which the benchmarks time a Latin text: lines of
// about LineBytes bytes (from half to one and a half times that) of words of two to seven
// Arabic letters from a vocabulary of 20,000 made up by a seeded generator (a fifth of them
// with the article), drawn with weights that fall with their rank, and Arabic commas, full
// stops and numbers in Arabic-Indic digits now and then; every line starts with a letter.
// The same arguments give the same bytes.
// Numbers drawn from Seed by a linear congruential generator: the same seed gives the same
// numbers, on every machine.
struct TDraws {
  uint64_t Seed;
  uint32_t operator()() {
    Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(Seed >> 33);
  }
};

inline std::string ArabicText(int64_t MB, int64_t LineBytes) {
  TDraws next{0x2545F4914F6CDD1Dull};
  // The letters alef to yeh, but for the tatweel and the unassigned code points among them.
  std::vector<uint32_t> letters;
  for (uint32_t c = 0x0627; c <= 0x064A; ++c)
    if (c < 0x063B || c > 0x0640) letters.push_back(c);
  auto put = [](std::string& Out, uint32_t C) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  };
  std::vector<std::string> words(20000);
  for (std::string& w : words) {
    if (next() % 5 == 0) {
      put(w, 0x0627);
      put(w, 0x0644);
    }
    for (uint32_t k = 0, n = 2 + next() % 6; k < n; ++k) put(w, letters[next() % letters.size()]);
  }
  const size_t bytes = size_t(MB) << 20;
  std::string s;
  s.reserve(bytes + 1024);
  while (s.size() < bytes) {
    const size_t want = size_t(LineBytes / 2 + int64_t(next() % uint32_t(LineBytes + 1)));
    const size_t start = s.size();
    for (bool first = true; s.size() - start < want; first = false) {
      if (!first) s += ' ';
      // A rank from 1 to 20,000 with a weight of about one over the rank.
      const double u = double(next()) / 4294967296.0;
      s += words[std::min(words.size() - 1, size_t(std::pow(double(words.size()), u)) - 1)];
      const uint32_t mark = next() % 40;
      if (mark == 0) put(s, 0x060C);
      else if (mark == 1) s += '.';
      else if (mark == 2) {
        s += ' ';
        for (uint32_t k = 0, n = 1 + next() % 4; k < n; ++k) put(s, 0x0660 + next() % 10);
      }
    }
    s += '\n';
  }
  return s;
}

}  // namespace benchcorpus
