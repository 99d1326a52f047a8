/*
 * Builds small Exif blocks in memory and checks what TExifReader takes from them. ExifBlock writes
 * the prefix, the TIFF header and one directory in either byte order; a test appends longer values
 * or a second directory and points to them with offsets. Those offsets count from the TIFF header,
 * not from the "Exif" prefix 6 bytes earlier. The tests separate faults that reject the whole
 * block from damaged entries that are merely skipped.
 */
#include "ZelExifReader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ImageTestFiles.h"

using namespace imgtest;

namespace {

// One directory entry of 12 bytes; value holds the data itself when it fits into 4 bytes, else the
// offset of the data.
struct TEntry { uint16_t tag, type; uint32_t count, value; };

// "Exif" 00 00, a TIFF header and one directory; extra data appended after it.
std::string ExifBlock(bool big, const std::vector<TEntry>& entries, uint32_t next = 0,
                      const std::string& extra = "", uint32_t firstOffset = 8) {
  auto u16 = [&](uint32_t v) { return big ? BE16(v) : LE16(v); };
  auto u32 = [&](uint32_t v) { return big ? BE32(v) : LE32(v); };
  // The lengths are given because the texts contain zero bytes, at which a plain literal would be
  // cut off.
  std::string t = big ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  t += u32(firstOffset);
  t += u16(uint32_t(entries.size()));
  for (const auto& e : entries) {
    t += u16(e.tag) + u16(e.type) + u32(e.count);
    // a SHORT in the value field sits in its first two bytes
    t += e.type == 3 && e.count == 1 ? u16(e.value) + u16(0) : u32(e.value);
  }
  t += u32(next) + extra;
  return std::string("Exif\0\0", 6) + t;
}

// Offset of the first byte behind a directory of n entries: header 8, count 2, 12 per entry, next
// link 4. Three entries give 50.
uint32_t DataOffset(size_t n) { return uint32_t(8 + 2 + n * 12 + 4); }

std::string Rationals(bool big, std::initializer_list<std::pair<uint32_t, uint32_t>> r) {
  std::string s;
  for (auto [n, d] : r) s += big ? BE32(n) + BE32(d) : LE32(n) + LE32(d);
  return s;
}

}  // namespace

TEST(ZelExifReader, ResolutionBothByteOrders) {
  for (bool big : {false, true}) {
    for (uint32_t unit : {2u, 3u, 1u}) {
      // Each rational takes 8 bytes, so the second starts 8 after the first; 72/1 and 144/2 both
      // mean 72.
      std::vector<TEntry> e = {{282, 5, 1, DataOffset(3)}, {283, 5, 1, DataOffset(3) + 8}, {296, 3, 1, unit}};
      std::istringstream in(ExifBlock(big, e, 0, Rationals(big, {{72, 1}, {144, 2}})));
      TExifReader r;
      ASSERT_TRUE(r.ReadFromStream(in, 0));
      EXPECT_EQ(r.SwapBytes, big);
      EXPECT_DOUBLE_EQ(r.XResolution, 72.0);
      EXPECT_DOUBLE_EQ(r.YResolution, 72.0);
      EXPECT_EQ(r.ResolutionUnit, int32_t(unit));
      EXPECT_EQ(r.ResolutionUnitAsString(), unit == 3 ? "dpc" : "dpi");
      EXPECT_EQ(r.ResolutionUnitAsTResolutionUnit(), unit == 3 ? resolutionUnitCentimeter : resolutionUnitInch);
    }
  }
}

TEST(ZelExifReader, HeadersRejected) {
  TExifReader r;
  // The directory still sits at 8 while the header points to 10.
  std::istringstream a(ExifBlock(false, {{296, 3, 1, 2}}, 0, "", 10));
  EXPECT_FALSE(r.ReadFromStream(a, 0));
  std::istringstream b("Exif\0\1" + std::string(20, '\0'));
  EXPECT_FALSE(r.ReadFromStream(b, 0));
  // These 10 bytes end before the offset of the first directory.
  std::istringstream c(std::string("Exif\0\0II*\0", 10));
  EXPECT_FALSE(r.ReadFromStream(c, 0));
  // A directory claiming more entries than the stream holds.
  std::string s = ExifBlock(false, {{296, 3, 1, 2}});
  // Bytes 14 and 15 are the entry count (prefix 6, header 8), so it now claims 65535 entries.
  s[14] = char(0xFF);
  s[15] = char(0xFF);
  std::istringstream d(s);
  TExifReader r2;
  EXPECT_FALSE(r2.ReadFromStream(d, 0));
  EXPECT_EQ(r2.Count(), 0);
}

TEST(ZelExifReader, AsciiValuesAndUnknownTags) {
  std::string make = std::string("Canon\0", 6);
  // "Canon" with its zero needs 6 bytes and lies behind the directory; "ABC" with its zero fits
  // into the value field, lowest byte first.
  std::vector<TEntry> e = {{271, 2, 6, DataOffset(4)}, {272, 2, 4, 0x00434241}, {34665, 4, 1, 99}, {531, 3, 1, 1}};
  std::istringstream in(ExifBlock(false, e, 0, make));
  TExifReader r;
  ASSERT_TRUE(r.ReadFromStream(in, 0));
  EXPECT_EQ(r.Make, "Canon");
  EXPECT_EQ(r.Model, "ABC");
  EXPECT_EQ(r.UnknownTags, "34665 531 ");
  // Text that lies beyond the stream, and a huge count, are skipped.
  std::vector<TEntry> far = {{271, 2, 50, 5000}, {305, 2, 0xFFFFFFFF, 8}, {282, 5, 1, 0xFFFFFFF0}};
  std::istringstream in2(ExifBlock(false, far));
  TExifReader r2;
  // Unreachable data costs just that entry; the read as a whole succeeds.
  EXPECT_TRUE(r2.ReadFromStream(in2, 0));
  EXPECT_TRUE(r2.Make.empty());
  EXPECT_TRUE(r2.Software.empty());
  EXPECT_TRUE(r2.UnknownTags.empty());
  // A zero denominator keeps 0.
  std::vector<TEntry> z = {{282, 5, 1, DataOffset(1)}};
  std::istringstream in3(ExifBlock(false, z, 0, Rationals(false, {{72, 0}})));
  TExifReader r3;
  EXPECT_TRUE(r3.ReadFromStream(in3, 0));
  EXPECT_EQ(r3.XResolution, 0.0);
}

TEST(ZelExifReader, DirectoryChains) {
  // IFD0 links to IFD1 at 8 + 2 + 12 + 4 = 26.
  std::string ifd1 = LE16(1) + LE16(274) + LE16(3) + LE32(1) + LE32(6) + LE32(0);
  std::string block = ExifBlock(false, {{296, 3, 1, 2}}, 26, ifd1);
  std::istringstream a(block);
  TExifReader first;
  EXPECT_TRUE(first.ReadFromStream(a, 0));
  EXPECT_EQ(first.DirectoryCount(), 1);
  // The stored link is 26, but reading the first directory alone leaves NextOffset at 0.
  EXPECT_EQ(first.Directories[0].NextOffset, 0u);
  std::istringstream b(block);
  TExifReader all;
  all.ReadOnlyFirstIFD = false;
  EXPECT_TRUE(all.ReadFromStream(b, 0));
  EXPECT_EQ(all.DirectoryCount(), 2);
  EXPECT_EQ(all.Orientation, 6);
  // A directory that links to itself ends the walk.
  std::istringstream c(ExifBlock(false, {{296, 3, 1, 2}}, 8));
  TExifReader loop;
  loop.ReadOnlyFirstIFD = false;
  EXPECT_TRUE(loop.ReadFromStream(c, 0));
  EXPECT_EQ(loop.DirectoryCount(), 1);
}
