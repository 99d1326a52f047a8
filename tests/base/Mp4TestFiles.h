// Byte builders for ISO base media test files (boxes of MP4, M4A, HEIF, CR3).
#pragma once

#include <cstdint>
#include <string>

#include "ImageTestFiles.h"

namespace mp4test {

using namespace imgtest;

// Composes media boxes as byte strings, with no file access or shared mutable state. Callers nest
// boxes by passing one result into the next: a sample entry goes into Stsd, that into Trak's stbl,
// and tags go from Item into TagMeta. Fields are written in file order, so reordering the terms of
// a sum shifts everything after them.
inline const std::string kCopy = "\xA9";  // first byte of the iTunes text tag types

inline std::string Ftyp(const std::string& brand) { return Box("ftyp", brand + BE32(0) + "isom" + brand); }
// Trailing padding, so that the last real box is not within the final 24 bytes.
inline std::string Pad() { return Box("free", Zeros(40)); }

// Nine matrix values, row by row: 0x00010000 is 1.0 in 16.16 and 0xFFFF0000 is -1.0, while the
// last, 0x40000000, is 1.0 in 2.30.
inline std::string Matrix(bool rot90) {
  return rot90 ? BE32(0) + BE32(0x00010000) + BE32(0) + BE32(0xFFFF0000) + BE32(0) + BE32(0) + BE32(0) + BE32(0) +
                     BE32(0x40000000)
               : BE32(0x00010000) + BE32(0) + BE32(0) + BE32(0) + BE32(0x00010000) + BE32(0) + BE32(0) + BE32(0) +
                     BE32(0x40000000);
}

inline std::string Mvhd(int version, uint32_t timescale, uint64_t duration, bool rot90 = false) {
  std::string b;
  // Version 1 widens both times and the duration to 64 bits; version 0 keeps only the low 32 bits
  // of duration.
  if (version == 1) b = Zeros(16) + BE32(timescale) + BE64(duration);
  else b = Zeros(8) + BE32(timescale) + BE32(uint32_t(duration));
  b += BE32(0x00010000) + BE16(0x0100) + Zeros(10) + Matrix(rot90) + Zeros(24) + BE32(2);
  return FullBox("mvhd", version, 0, b);
}

inline std::string Tkhd(int version, uint32_t w, uint32_t h, uint32_t volume, bool rot90 = false) {
  std::string b;
  if (version == 1) b = Zeros(16) + BE32(1) + BE32(0) + BE64(0) + Zeros(8);
  else b = Zeros(8) + BE32(1) + BE32(0) + BE32(0) + Zeros(8);
  // Volume is written raw as 8.8, so full volume is 0x0100. Width and height become 16.16: 1920
  // gives 0x07800000, and bits above the low 16 are lost.
  b += BE16(0) + BE16(0) + BE16(volume) + BE16(0) + Matrix(rot90) + BE32(w << 16) + BE32(h << 16);
  return FullBox("tkhd", version, 3, b);
}

inline std::string AudioEntry(uint32_t channels, uint32_t sampleSize, uint32_t rate) {
  // The rate is 16.16 too: 44100 is stored as 0xAC440000, but 96000 would wrap to 30464.
  return Box("mp4a", Zeros(6) + BE16(1) + Zeros(8) + BE16(channels) + BE16(sampleSize) + BE16(0) + BE16(0) +
                         BE32(rate << 16));
}
inline std::string VisualEntry(const std::string& format, uint32_t w, uint32_t h, uint32_t dpi, uint32_t depth) {
  return Box(format, Zeros(6) + BE16(1) + Zeros(16) + BE16(w) + BE16(h) + BE32(dpi << 16) + BE32(dpi << 16) +
                         BE32(0) + BE16(1) + Zeros(32) + BE16(depth) + BE16(0xFFFF));
}
inline std::string Stsd(const std::string& entry) { return FullBox("stsd", 0, 0, BE32(1) + entry); }
inline std::string Stsz(uint32_t count) { return FullBox("stsz", 0, 0, BE32(0) + BE32(count)); }
inline std::string Trak(const std::string& tkhd, const std::string& stbl) {
  return Box("trak", tkhd + Box("mdia", Box("minf", Box("stbl", stbl))));
}

inline std::string Hdlr() { return FullBox("hdlr", 0, 0, BE32(0) + "mdir" + "appl" + Zeros(8) + std::string(1, '\0')); }
inline std::string Item(const std::string& type, uint32_t dataType, const std::string& value) {
  return Box(type, Box("data", BE32(dataType) + BE32(0) + value));
}
inline std::string TagMeta(const std::string& items) { return Box("udta", FullBox("meta", 0, 0, Hdlr() + Box("ilst", items))); }
// Track 3 of 12 gives the eight bytes 00 00 00 03 00 0C 00 00.
inline std::string Trkn(uint32_t n, uint32_t total) { return BE16(0) + BE16(n) + BE16(total) + BE16(0); }

inline std::string HeicMeta(const std::string& props) {
  return FullBox("meta", 0, 0, Hdlr() + Box("iprp", Box("ipco", props)));
}
inline std::string Ispe(uint32_t w, uint32_t h) { return FullBox("ispe", 0, 0, BE32(w) + BE32(h)); }

}  // namespace mp4test
