// Temporary folders for the file list tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it.
class TFileListTempFolder {
 public:
  TFileListTempFolder() {
    static int n = 0;
    FPath = (std::filesystem::temp_directory_path() /
             ("lexavo_flv_" + std::to_string(::getpid()) + "_" + std::to_string(++n)))
                .string();
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TFileListTempFolder() { std::filesystem::remove_all(FPath); }
  const std::string& Path() const { return FPath; }
  std::string Path(const std::string& Rel) const { return Rel.empty() ? FPath : FPath + "/" + Rel; }
  // Writes a file (folders made as needed); its full name.
  std::string Write(const std::string& Rel, const std::string& Content) const {
    const std::string p = Path(Rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << Content;
    return p;
  }

 private:
  std::string FPath;
};
