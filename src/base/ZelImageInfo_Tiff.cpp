// Readers of TIFF, ICNS, JPEG 2000, JPEG XL and the ISO base media image formats.
#include <cmath>
#include <cstring>
#include <set>

#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

using namespace ZelImageInfoStream;

namespace {

// Sub-directories nest at most this deep, so a sub-directory that points back
// at its parent cannot recurse without end.
constexpr int kMaxSubIfdDepth = 8;
// Bounds the walk along the directory chain in ReadTIFF, and with it the set of offsets kept
// there.
constexpr int32_t kMaxTiffImages = 100000;
// Entries the first directory and its sub-directories may hold together (real
// files have a few hundred at most). The depth bound alone still lets a
// directory of n sub-directory entries that all point back at it cost n to the
// power of the depth.
constexpr int64_t kMaxTiffEntries = 4096;

// Decodes directories in the byte order of the file and writes what it finds straight into info.
// The sub-directories share the file position and entriesLeft with their parent, so whoever seeks
// away must seek back. ReadTIFF fills this with a braced list, so the order of the first three
// fields matters.
struct TTiffReader {
  TImageFile& f;
  bool big;
  TImageInfo& info;
  int64_t entriesLeft = kMaxTiffEntries;

  // U16 and U32 read at the file position and move it; Get16 and Get32 decode bytes already in
  // memory.
  uint32_t U16() { return big ? f.BE16() : f.LE16(); }
  uint32_t U32() { return big ? f.BE32() : f.LE32(); }
  uint32_t Get16(const uint8_t* p) const { return big ? GetBE16(p) : GetLE16(p); }
  uint32_t Get32(const uint8_t* p) const { return big ? GetBE32(p) : GetLE32(p); }

  // Bytes per value of a TIFF field type. An unknown type gives 0, which makes the value area
  // empty.
  static int64_t UnitSize(uint32_t type) {
    switch (type) {
      case 1: case 2: case 6: case 7: return 1;
      case 3: case 8: return 2;
      case 4: case 9: case 11: return 4;
      case 5: case 10: case 12: return 8;
      default: return 0;
    }
  }

  // Returns the first value of an entry. Types 3 and 4 lie in the four field bytes themselves, and
  // a short takes the first two of them in either byte order. Type 5 is a fraction stored
  // elsewhere, with the field holding its offset: 720000 over 10000 gives 72. Other types and a
  // zero denominator give 0.
  int64_t SingleValue(uint32_t type, const uint8_t* field) {
    switch (type) {
      case 3: return Get16(field);
      case 4: return Get32(field);
      case 5: {
        const int64_t keep = f.Pos();
        f.Seek(Get32(field));
        const uint32_t n = U32(), d = U32();
        f.Seek(keep);
        return d == 0 ? 0 : ImageRoundClamp(static_cast<double>(n) / static_cast<double>(d));
      }
      default: return 0;
    }
  }

  // Reads one directory: a 16-bit count, then entries of 12 bytes (tag, type, value count, value
  // or offset). With 10 entries at offset 8, end is 8 + 2 + 120 = 130. Values are stored as they
  // come, so a later entry, also one in a sub-directory, replaces an earlier one.
  void Directory(int64_t offset, int depth) {
    f.Seek(offset);
    const uint32_t count = U16();
    // Entries wholly past the end of the file read as zeros (tag 0), so the
    // walk may stop there.
    const int64_t end = offset + 2 + static_cast<int64_t>(count) * 12;
    for (uint32_t i = 0; i < count && f.Pos() < f.Size(); ++i) {
      // Leaving the loop here still reaches the seek at the bottom, so the chain of directories
      // can be followed after the budget is spent.
      if (--entriesLeft < 0) break;
      uint8_t e[12];
      f.Read(e, 12);
      const uint32_t tag = Get16(e), type = Get16(e + 2), n = Get32(e + 4);
      const uint8_t* field = e + 8;
      switch (tag) {
        case 256: info.Width = ClampU32(static_cast<uint64_t>(SingleValue(type, field))); break;
        case 257: info.Height = ClampU32(static_cast<uint64_t>(SingleValue(type, field))); break;
        // Bits per sample, one value for each channel; the depth is their sum. Three shorts of 8
        // take 6 bytes, more than the field holds, so they are read through the offset and add up
        // to 24.
        case 258:
          if (n == 1) {
            info.ColorDepth = ClampU32(static_cast<uint64_t>(SingleValue(type, field)));
          } else if (n > 1) {
            const int64_t areaSize = static_cast<int64_t>(n) * UnitSize(type);
            std::string area;
            // Up to four bytes are stored in the field itself, such as two shorts; the resize
            // drops the unused ones.
            if (areaSize <= 4) {
              area.assign(reinterpret_cast<const char*>(field), 4);
              area.resize(static_cast<size_t>(areaSize));
            } else {
              const int64_t keep = f.Pos();
              f.Seek(Get32(field));
              area = f.ReadStr(areaSize);  // bounded by the file
              f.Seek(keep);
            }
            int64_t sum = 0;
            // The second test stops at the bytes really read, which may be fewer than n calls for
            // when the file ends early.
            for (int64_t k = 0; k < n && (k + 1) * 2 <= static_cast<int64_t>(area.size()); ++k)
              sum += Get16(reinterpret_cast<const uint8_t*>(area.data()) + k * 2) & 0xFF;
            info.ColorDepth = ClampU32(static_cast<uint64_t>(sum));
          }
          break;
        case 262:
          switch (SingleValue(type, field)) {
            case 0: case 1: info.ColorType = 8; break;
            case 2: info.ColorType = 1; break;
            case 3: info.ColorType = 9; break;
            case 4: info.ColorType = 10; break;
            case 5: info.ColorType = 2; break;
            case 6: info.ColorType = 5; break;
            case 8: case 9: case 10: info.ColorType = 4; break;
            default: break;
          }
          break;
        case 282: info.ResolutionX = ClampU32(static_cast<uint64_t>(SingleValue(type, field))); break;
        case 283: info.ResolutionY = ClampU32(static_cast<uint64_t>(SingleValue(type, field))); break;
        case 296: {
          const int64_t u = SingleValue(type, field);
          if (u == 2) info.ResolutionUnit = resolutionUnitInch;
          if (u == 3) info.ResolutionUnit = resolutionUnitCentimeter;
          break;
        }
        case 330:
          // With one value the field holds the sub-directory offset itself; with more it would
          // point to a list, which is not followed. The saved position lets the loop go on with
          // the next entry.
          if (n == 1 && depth < kMaxSubIfdDepth) {
            const int64_t keep = f.Pos();
            Directory(SingleValue(type, field), depth + 1);
            f.Seek(keep);
          }
          break;
        default: break;
      }
    }
    // Right behind the last entry (or at the end of the file), where the
    // next-directory offset of the first directory is read.
    f.Seek(end < f.Size() ? end : f.Size());
  }
};

}  // namespace

// Takes the size, depth and resolution from the first directory and its sub-directories, then
// follows the chain of further directories just to count images.
bool TImageInfo::ReadTIFF(const std::string& fileName) {
  Width = Height = ColorDepth = ResolutionX = ResolutionY = 0;
  ResolutionUnit = resolutionUnitUnknown;
  TImageFile f(fileName);
  uint8_t h[8];
  f.Read(h, 8);
  bool big;
  if (std::memcmp(h, "II*\0", 4) == 0) big = false;
  else if (std::memcmp(h, "MM\0*", 4) == 0) big = true;
  else return false;
  TTiffReader r{f, big, *this};
  r.Directory(r.Get32(h + 4), 0);
  // Depends on Directory leaving the position right behind its last entry. At the end of the file
  // the read yields 0, which ends the chain.
  uint32_t next = r.U32();
  ImageCount = 1;
  std::set<uint32_t> seen{r.Get32(h + 4)};
  while (next != 0) {
    // A chain that comes back to a directory it has passed would never end.
    if (!seen.insert(next).second) return false;
    f.Seek(next);
    const uint32_t count = r.U16();
    // Steps over the entries unread to reach the next offset. A directory outside the file reads
    // as count 0 and next 0, so it ends the chain too.
    f.Skip(static_cast<int64_t>(count) * 12);
    next = r.U32();
    if (++ImageCount > kMaxTiffImages) return false;
  }
  if (Width >= 1 && Height >= 1) {
    FFormat = iifTIFF;
    return true;
  }
  return false;
}

namespace {
// One known element type with its width (size), height (h) and depth. Where coded is set the depth
// is 0 here and is taken from an embedded PNG header if there is one. The fifth char holds the
// terminator of the literal; comparisons use four.
struct TIcnsType { char type[5]; int32_t size, h, depth; bool coded; };
const TIcnsType kIcnsTypes[] = {
    {"ICON", 32, 32, 1, false},  {"ICN#", 32, 32, 1, false},  {"icm#", 16, 12, 1, false},
    {"icm4", 16, 12, 4, false},  {"icm8", 16, 12, 8, false},  {"ics#", 16, 16, 1, false},
    {"ics4", 16, 16, 4, false},  {"ics8", 16, 16, 8, false},  {"is32", 16, 16, 24, false},
    {"s8mk", 16, 16, 8, false},  {"icl4", 32, 32, 4, false},  {"icl8", 32, 32, 8, false},
    {"il32", 32, 32, 24, false}, {"l8mk", 32, 32, 8, false},  {"icsb", 18, 18, 0, true},
    {"icsB", 36, 36, 0, true},   {"sb24", 24, 24, 0, true},   {"SB24", 48, 48, 0, true},
    {"ich#", 48, 48, 1, false},  {"ich4", 48, 48, 4, false},  {"ich8", 48, 48, 8, false},
    {"ih32", 48, 48, 24, false}, {"h8mk", 48, 48, 8, false},  {"it32", 128, 128, 24, false},
    {"t8mk", 128, 128, 8, false}, {"icp4", 16, 16, 0, true},  {"icp5", 32, 32, 0, true},
    {"icp6", 48, 48, 0, true},   {"ic04", 16, 16, 0, true},   {"ic05", 32, 32, 0, true},
    {"ic07", 128, 128, 0, true}, {"ic08", 256, 256, 0, true}, {"ic09", 512, 512, 0, true},
    {"ic10", 1024, 1024, 0, true}, {"ic11", 32, 32, 0, true}, {"ic12", 64, 64, 0, true},
    {"ic13", 256, 256, 0, true}, {"ic14", 512, 512, 0, true},
};
}  // namespace

// Reports the largest width, height and depth over the elements, each taken on its own, and counts
// the elements whose type is in the table. The elements are found through the table of contents if
// it comes first, otherwise by walking from header to header.
bool TImageInfo::ReadICNS(const std::string& fileName) {
  TImageFile f(fileName);
  const int64_t size = f.Size();
  if (size < 16) return false;
  uint8_t h[16];
  f.Read(h, 16);
  if (std::memcmp(h, "icns", 4) != 0) return false;
  // Elements are handled as they are listed, so no list grows with the file.
  auto element = [&](const uint8_t* type, int64_t offset) {
    int32_t w = 0, hh = 0, depth = 0;
    for (const auto& t : kIcnsTypes) {
      if (std::memcmp(t.type, type, 4) != 0) continue;
      w = t.size;
      hh = t.h;
      depth = t.depth;
      // Ensures that the 31 bytes behind the 8-byte element header lie inside the file.
      if (t.coded && offset + 40 < size) {
        uint8_t d[31];
        f.Seek(offset + 8);
        f.Read(d, 31);
        if (std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0) {
          // In a PNG the signature, chunk header, width and height take 24 bytes, so d[24] is the
          // bit depth and d[25] the colour type. The depth is bits times channels: 8 bits with
          // type 6 gives 32. A palette image (type 3) has one index per pixel, so its bit depth
          // stands as it is.
          switch (d[25]) {
            case 0: depth = d[24]; ColorType = 7; break;
            case 2: depth = d[24] * 3; ColorType = 1; break;
            case 3: depth = d[24]; ColorType = 1; break;
            case 4: depth = d[24] * 2; ColorType = 7; break;
            case 6: depth = d[24] * 4; ColorType = 1; break;
            default: break;
          }
        }
      }
      break;
    }
    if (w > Width) Width = w;
    if (hh > Height) Height = hh;
    if (depth > ColorDepth) ColorDepth = depth;
    if (w > 0 && hh > 0 && ImageCount < 0x7FFFFFFF) ++ImageCount;
  };
  if (std::memcmp(h + 8, "TOC ", 4) == 0) {
    const int64_t tocLen = GetBE32(h + 12);
    // The length counts its own 8-byte header. A length of 40 means 4 entries, and the first
    // element then lies at 8 + 40 = 48; each entry's size moves the offset on to the next element.
    const int64_t count = (tocLen - 8) / 8;
    int64_t pos = 16;
    int64_t offset = 8 + tocLen;
    for (int64_t i = 0; i == 0 || (i < count && size - pos >= 8); ++i) {
      uint8_t e[8];
      f.Seek(pos);
      f.Read(e, 8);
      pos += 8;
      element(e, offset);
      offset += GetBE32(e + 4);
    }
  } else {
    int64_t start = 8;
    for (;;) {
      uint8_t e[8];
      f.Seek(start);
      f.Read(e, 8);
      const int64_t len = GetBE32(e + 4);
      element(e, start);
      // An element shorter than its own header would not advance the walk.
      if (len < 8 || start + len >= size) break;
      start += len;
    }
  }
  FFormat = iifICNS;
  return true;
}
namespace {
// Box headers one JPEG 2000 read may visit; the sub-box walks run on past their
// parent, so without a bound a file of many small boxes would take quadratic time.
constexpr int64_t kMaxJp2Boxes = 20000;
}  // namespace

// Walks the top-level boxes and descends into jp2h, mhdr and page through subWalk, which hands
// each sub-box to handle. The flags say which sub-boxes count in that parent. Both walks draw on
// the same budget, and a box that cannot be read whole ends the read with false.
bool TImageInfo::ReadJPEG2000(const std::string& fileName) {
  TImageFile f(fileName);
  const int64_t size = f.Size();
  if (size < 20) return false;
  uint8_t sig[12];
  f.Read(sig, 12);
  if (std::memcmp(sig, "\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A", 12) != 0) return false;
  enum { kNone, kJP2, kJPX, kJPM } kind = kNone;
  int64_t budget = kMaxJp2Boxes;
  // Handles one sub-box; false when its payload cannot be read whole.
  auto handle = [&](const char* type, bool res, bool ihdr, bool colr, bool phdr) -> bool {
    uint8_t b[18];
    if (res && std::memcmp(type, "res ", 4) == 0) {
      if (f.Read(b, 18) < 18) return false;
      // The first 8 bytes are the header of the box nested inside this one. The fractions and
      // their signed powers of ten give points per metre, and 39.3701 inches make a metre: 11811
      // over 1 with exponent 0 becomes 300.
      const double vrN = GetBE16(b + 8), vrD = GetBE16(b + 10), hrN = GetBE16(b + 12), hrD = GetBE16(b + 14);
      const int vrE = static_cast<int8_t>(b[16]), hrE = static_cast<int8_t>(b[17]);
      // A zero denominator leaves that resolution at 0.
      ResolutionX = hrD != 0 ? ImageRoundClamp(std::pow(10.0, hrE) * hrN / hrD / 39.3701) : 0;
      ResolutionY = vrD != 0 ? ImageRoundClamp(std::pow(10.0, vrE) * vrN / vrD / 39.3701) : 0;
      ResolutionUnit = resolutionUnitInch;
    } else if (ihdr && std::memcmp(type, "ihdr", 4) == 0) {
      if (f.Read(b, 14) < 14) return false;
      Height = ClampU32(GetBE32(b));
      Width = ClampU32(GetBE32(b + 4));
      // The top bit flags signed samples and the rest is the depth less one, so 7 means 8 bits.
      // 255 says that the components differ, and the depth is then left alone.
      if (b[10] != 255) ColorDepth = (b[10] & 127) + 1;
    } else if (colr && std::memcmp(type, "colr", 4) == 0) {
      if (f.Read(b, 7) < 7) return false;
      // Method 1 carries a numbered colour space at byte 3; other methods leave ColorType
      // unchanged.
      if (b[0] == 1) {
        switch (GetBE32(b + 3)) {
          case 16: ColorType = 1; break;
          case 17: ColorType = 7; break;
          case 18: ColorType = 6; break;
          default: break;
        }
      }
    } else if (phdr && std::memcmp(type, "phdr", 4) == 0) {
      if (f.Read(b, 14) < 14) return false;
      Height = ClampU32(GetBE32(b + 2));
      Width = ClampU32(GetBE32(b + 6));
    }
    return true;
  };
  auto subWalk = [&](int64_t t, bool res, bool ihdr, bool colr, bool phdr) -> bool {
    for (;;) {
      if (--budget < 0) return false;
      f.Seek(t);
      uint8_t h[8];
      if (f.Read(h, 8) < 8) return false;
      const uint32_t lt = GetBE32(h);
      char type[4];
      std::memcpy(type, h + 4, 4);
      if (!handle(type, res, ihdr, colr, phdr)) return false;
      // Stops when the box has no length or no further header would fit behind it. This is a
      // normal end, unlike the false returns above.
      if (lt == 0 || size < t + static_cast<int64_t>(lt) + 8) return true;
      t += lt;
    }
  };
  int64_t s = 12;
  for (;;) {
    if (--budget < 0) return false;
    f.Seek(s);
    uint8_t h[8];
    if (f.Read(h, 8) < 8) return false;
    const uint32_t l = GetBE32(h);
    if (std::memcmp(h + 4, "ftyp", 4) == 0) {
      uint8_t b[12];
      if (f.Read(b, 12) < 12) return false;
      if (std::memcmp(b, "jpx ", 4) == 0) kind = kJPX;
      else if (std::memcmp(b, "jpm ", 4) == 0) kind = kJPM;
      else if (std::memcmp(b, "jp2 ", 4) == 0) kind = kJP2;
      else return false;
    } else if (std::memcmp(h + 4, "jp2h", 4) == 0) {
      if (!subWalk(s + 8, true, true, true, false)) return false;
    } else if (std::memcmp(h + 4, "mhdr", 4) == 0) {
      uint8_t b[4];
      if (f.Read(b, 4) < 4) return false;
      ImageCount = ClampU32(GetBE32(b));
      // The sub-boxes start 12 bytes in, behind the 8-byte header and the 4-byte count just read.
      if (!subWalk(s + 12, false, true, false, false)) return false;
    } else if (std::memcmp(h + 4, "page", 4) == 0) {
      if (!subWalk(s + 8, true, false, false, true)) return false;
    }
    if (l == 0 || size < s + static_cast<int64_t>(l) + 8) break;
    s += l;
  }
  if (Width > 0 && Height > 0) {
    // For the jpm brand the count read from mhdr stands.
    if (kind == kJP2 || kind == kJPX) ImageCount = 1;
    Quality = 100;
    FFormat = iifJ2K;
    return true;
  }
  return false;
}
