// Inputs found by the reader fuzz targets (fuzz/), kept as byte fixtures.
#include <gtest/gtest.h>

#include "ImageTestFiles.h"
#include "ZelImageInfo.h"

using namespace imgtest;

namespace {
std::string TiffEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
  return LE16(tag) + LE16(type) + LE32(count) + LE32(field);
}
}  // namespace

// A first directory whose sub-directory entries all point back at it: every
// level re-reads all of them, which without a bound on the entries read costs
// the entry count to the power of the nesting depth (10^8 directory reads here).
// The reader still takes the size from the entries it read.
TEST(ZelImageInfoFuzz, TiffSubDirectoriesPointingAtTheirParentEnd) {
  TTempDir d;
  const int pointers = 10;
  std::string ifd = LE16(2 + pointers) + TiffEntry(256, 4, 1, 33) + TiffEntry(257, 4, 1, 17);
  for (int i = 0; i < pointers; ++i) ifd += TiffEntry(330, 4, 1, 8);
  const std::string file = std::string("II*\0", 4) + LE32(8) + ifd + LE32(0);
  TImageInfo info;
  EXPECT_TRUE(info.LoadFromFile(d.Write("loop.tif", file)));
  EXPECT_EQ(info.Format(), iifTIFF);
  EXPECT_EQ(info.Width, 33);
  EXPECT_EQ(info.Height, 17);
  EXPECT_EQ(info.ImageCount, 1);
}

// A directory whose entry count runs past the end of the file: the entries that
// are there still count.
TEST(ZelImageInfoFuzz, TiffEntryCountPastTheEndOfTheFile) {
  TTempDir d;
  const std::string file = std::string("MM\0*", 4) + BE32(8) + BE16(0xFFFF) +
                           BE16(256) + BE16(3) + BE32(1) + BE16(640) + BE16(0) +
                           BE16(257) + BE16(3) + BE32(1) + BE16(480) + BE16(0);
  TImageInfo info;
  EXPECT_TRUE(info.LoadFromFile(d.Write("short.tif", file)));
  EXPECT_EQ(info.Width, 640);
  EXPECT_EQ(info.Height, 480);
}
