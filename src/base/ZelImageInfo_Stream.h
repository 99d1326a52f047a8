// Read-only file access shared by the image header readers: every read is
// bounded by the file, positions are 64-bit, and bytes a short read could not
// fill count as zero.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "ZelImageInfo.h"

namespace ZelImageInfoStream {

class TImageFile {
 public:
  explicit TImageFile(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      throw EFOpenError("Unable to open file \"" + fileName + "\"");
    s_.open(fileName, std::ios::binary);
    if (!s_) throw EFOpenError("Unable to open file \"" + fileName + "\"");
    s_.seekg(0, std::ios::end);
    size_ = static_cast<int64_t>(s_.tellg());
    if (size_ < 0) size_ = 0;
    s_.seekg(0);
  }
  std::istream& Stream() { return s_; }
  int64_t Size() const { return size_; }
  int64_t Pos() const { return pos_; }
  int64_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  void Seek(int64_t p) { pos_ = p < 0 ? 0 : p; }
  void Skip(int64_t n) { Seek(pos_ + n); }

  // Reads up to n bytes at the current position; the rest of buf is zeroed.
  int64_t Read(void* buf, int64_t n) {
    if (n <= 0) return 0;
    std::memset(buf, 0, static_cast<size_t>(n));
    int64_t got = 0;
    if (pos_ < size_) {
      int64_t want = n < size_ - pos_ ? n : size_ - pos_;
      s_.clear();
      s_.seekg(pos_);
      s_.read(static_cast<char*>(buf), want);
      got = s_.gcount();
      s_.clear();
    }
    pos_ += n;  // the position moves as far as asked; reads past the end give zeros
    if (got < n) pos_ = pos_ - n + got;
    return got;
  }
  std::string ReadStr(int64_t n) {
    if (n <= 0) return std::string();
    int64_t left = Left();
    std::string r(static_cast<size_t>(n < left ? n : left), '\0');
    if (!r.empty()) Read(r.data(), static_cast<int64_t>(r.size()));
    return r;
  }
  uint8_t U8() { uint8_t b = 0; Read(&b, 1); return b; }
  uint32_t BE16() { uint8_t b[2]; Read(b, 2); return (uint32_t(b[0]) << 8) | b[1]; }
  uint32_t LE16() { uint8_t b[2]; Read(b, 2); return (uint32_t(b[1]) << 8) | b[0]; }
  uint32_t BE32() {
    uint8_t b[4]; Read(b, 4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  }
  uint32_t LE32() {
    uint8_t b[4]; Read(b, 4);
    return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
  }
  uint64_t BE64() { uint64_t hi = BE32(); return (hi << 32) | BE32(); }

 private:
  std::ifstream s_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

inline uint32_t GetBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline uint32_t GetLE16(const uint8_t* p) { return (uint32_t(p[1]) << 8) | p[0]; }
inline uint32_t GetBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t GetLE32(const uint8_t* p) {
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
// A 32-bit field as the signed value the readers store (values above 2^31-1
// clamp instead of turning negative).
inline int32_t ClampU32(uint64_t v) { return v > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int32_t>(v); }

}  // namespace ZelImageInfoStream
