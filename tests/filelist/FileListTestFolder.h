// Temporary folders for the file list tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it, also
// the folders a test made unreadable (their modes are given back first); its removal never
// throws.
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
  ~TFileListTempFolder() {
    Unlock(FPath);
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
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
  // Gives the folder and every folder below it (links not followed) the modes that let
  // its owner list and empty it.
  static void Unlock(const std::string& Folder) {
    struct stat st {};
    if (::lstat(Folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    ::chmod(Folder.c_str(), 0700);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec))
      Unlock(it->path().string());
  }
  std::string FPath;
};
