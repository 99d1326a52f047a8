// Small helpers for the image reader tests: byte builders and temporary files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace imgtest {

namespace fs = std::filesystem;

// Owns a fresh directory and deletes it with its contents on destruction, so the object must
// outlive any use of the paths from Write.
struct TTempDir {
  fs::path path;
  TTempDir() {
    static int n = 0;
    // The pid separates concurrent test processes, the counter separates instances within one
    // process.
    path = fs::temp_directory_path() /
           ("lexavo_img_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(path);
  }
  ~TTempDir() {
    // With an error_code, remove_all reports filesystem errors without throwing; an exception
    // leaving a destructor would terminate the test run.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = path / name;
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the path is returned.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
};

// Keeps only the low 16 bits: 0x12345 becomes 23 45.
inline std::string BE16(uint32_t v) { return {char(v >> 8), char(v)}; }
inline std::string LE16(uint32_t v) { return {char(v), char(v >> 8)}; }
inline std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string LE32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string BE64(uint64_t v) { return BE32(uint32_t(v >> 32)) + BE32(uint32_t(v)); }
// Takes ints so that values such as 0x89 can be listed without a narrowing error where char is
// signed.
inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}
inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

// A PNG chunk (the CRC is not checked by the reader, so it is left zero).
inline std::string PngChunk(const std::string& type, const std::string& data) {
  // The length covers the data alone: 13 bytes of IHDR data give a length of 13 in a 25-byte
  // chunk.
  return BE32(uint32_t(data.size())) + type + data + BE32(0);
}
inline std::string PngSig() { return Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }
inline std::string Png(uint32_t w, uint32_t h, int depth, int colorType) {
  std::string ihdr = BE32(w) + BE32(h) + Bytes({depth, colorType, 0, 0, 0});
  // Ten zero bytes are not a valid zlib stream, so the result suits header parsing, not pixel
  // decoding.
  return PngSig() + PngChunk("IHDR", ihdr) + PngChunk("IDAT", Zeros(10)) + PngChunk("IEND", "");
}
// An ISO base media box.
inline std::string Box(const std::string& type, const std::string& body) {
  // Unlike a PNG length, the size includes its own 8-byte header, so an empty body gives 8.
  return BE32(uint32_t(8 + body.size())) + type + body;
}
// Puts the version byte and the low 24 bits of flags ahead of the body, where Box counts them: an
// empty body gives size 12.
inline std::string FullBox(const std::string& type, int version, uint32_t flags, const std::string& body) {
  return Box(type, std::string(1, char(version)) + std::string{char(flags >> 16), char(flags >> 8), char(flags)} + body);
}

}  // namespace imgtest
