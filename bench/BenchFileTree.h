// A generated tree of small files for the file list benchmarks: LEXAVO_BENCH_FILES
// (default 100000) files in folders of 1000 below a temporary folder, removed again at
// the end. The file name of file i comes from the benchmark.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

struct TBenchFileTree {
  std::string Root;
  int Files = 0;
  TBenchFileTree(const std::string& Prefix, const std::function<std::string(int)>& NameOf) {
    namespace fs = std::filesystem;
    Root = (fs::temp_directory_path() / (Prefix + std::to_string(::getpid()))).string();
    fs::remove_all(Root);
    const char* v = std::getenv("LEXAVO_BENCH_FILES");
    Files = v && std::atoi(v) > 0 ? std::atoi(v) : 100000;
    for (int i = 0; i < Files; ++i) {
      const std::string folder = Root + "/d" + std::to_string(i / 1000 % 10) + "/e" + std::to_string(i / 1000);
      if (i % 1000 == 0) fs::create_directories(folder);
      std::ofstream(folder + "/" + NameOf(i)) << i;
    }
  }
  ~TBenchFileTree() {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
  TBenchFileTree(const TBenchFileTree&) = delete;
  TBenchFileTree& operator=(const TBenchFileTree&) = delete;
};
