// Shared by the reader fuzz targets: the readers take file names, so each input
// is written to a file in a private folder of this process (in /dev/shm when
// there is one, so that no disk is touched) and read back from there.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzfile {

class TScratch {
 public:
  TScratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    std::string tmpl = (base / "lexavo_fuzz_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir_ = tmpl;
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  // Writes the bytes to "in.<ext>" (or "in" when ext is empty), removing the
  // file of the previous input first, and returns the path.
  std::string Write(const std::string& ext, const uint8_t* data, size_t size) {
    if (!last_.empty()) std::remove(last_.c_str());
    last_ = dir_ + (ext.empty() ? "/in" : "/in." + ext);
    std::FILE* f = std::fopen(last_.c_str(), "wb");
    if (f == nullptr) {
      std::perror(last_.c_str());
      std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return last_;
  }

 private:
  std::string dir_;
  std::string last_;
};

// One folder per process, removed when the process ends normally.
inline TScratch& Scratch() {
  static TScratch s;
  return s;
}

}  // namespace fuzzfile
