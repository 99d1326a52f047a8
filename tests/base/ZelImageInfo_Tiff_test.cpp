/*
 * Builds small TIFF, JPEG 2000 and ICNS files byte by byte, writes them to a temporary folder and
 * checks what TImageInfo reports after LoadFromFile. The TIFF tests lay out directories through
 * TEnt and Ifd with offsets worked out by hand, so the order in which parts are appended must
 * match those sums. Damaged files (loops, zero lengths, offsets past the end) sit beside valid
 * ones to show that reading ends and which fields keep their values.
 */
#include <gtest/gtest.h>

#include "ImageTestFiles.h"
#include "ZelImageInfo.h"

using namespace imgtest;

namespace {
// The field must be exactly four bytes, holding either the value or an offset to it; nothing
// checks this, and another length would shift the entries after it.
struct TEnt { uint16_t tag, type; uint32_t count; std::string field; };

// Little-endian only. The result takes 2 + 12 * entries + 4 bytes, a sum the offsets in the first
// test rely on; next is the file offset of the following directory, 0 for none.
std::string Ifd(const std::vector<TEnt>& e, uint32_t next) {
  std::string s = LE16(uint32_t(e.size()));
  for (const auto& x : e) s += LE16(x.tag) + LE16(x.type) + LE32(x.count) + x.field;
  return s + LE32(next);
}
// A little-endian short sits in the low half of the four-byte value field, so two zero bytes fill
// it up.
std::string S(uint32_t v) { return LE16(v) + LE16(0); }
}  // namespace

TEST(ZelImageInfoTiff, FirstDirectorySubIfdAndChain) {
  TTempDir d;
  // IFD0 at 8 (a thumbnail with a sub-IFD), data, then IFD1 for the count.
  const uint32_t ifd0 = 8;
  // Nine entries give 2 + 108 + 4 = 114, so the rationals start at 122, the shorts at 138, the
  // sub-IFD at 144 and IFD1 at 174. Adding an entry below means changing the 9 here.
  const uint32_t ifd0Size = 2 + 9 * 12 + 4;
  const uint32_t rat = ifd0 + ifd0Size;          // 2 rationals
  const uint32_t bps = rat + 16;                 // 3 shorts
  const uint32_t sub = bps + 6;                  // sub-IFD
  const uint32_t subSize = 2 + 2 * 12 + 4;
  const uint32_t ifd1 = sub + subSize;
  std::string f = std::string("II*\0", 4) + LE32(ifd0);
  f += Ifd({{256, 3, 1, S(160)}, {257, 3, 1, S(120)}, {258, 3, 3, LE32(bps)}, {262, 3, 1, S(2)},
            {282, 5, 1, LE32(rat)}, {283, 5, 1, LE32(rat + 8)}, {296, 3, 1, S(3)}, {330, 4, 1, LE32(sub)},
            {999, 3, 1, S(0)}},
           ifd1);
  // These two appends must follow IFD0 in this order, because rat and bps point at them: 300/1 and
  // 301/2, then three 8-bit samples that add up to a depth of 24.
  f += LE32(300) + LE32(1) + LE32(301) + LE32(2);
  f += LE16(8) + LE16(8) + LE16(8);
  // The sub-IFD is larger than the 160 x 120 thumbnail, so its size is the one expected. It is not
  // counted as an image; IFD1 on the next line brings the count to 2.
  f += Ifd({{256, 4, 1, LE32(4000)}, {257, 4, 1, LE32(3000)}}, 0);
  f += Ifd({{256, 3, 1, S(1)}}, 0);
  bool ok = false;
  TImageInfo i;
  ok = i.LoadFromFile(d.Write("a.tif", f));
  EXPECT_TRUE(ok);
  EXPECT_EQ(i.Width, 4000);
  EXPECT_EQ(i.Height, 3000);
  EXPECT_EQ(i.ColorDepth, 24);
  EXPECT_EQ(i.ColorType, 1);
  EXPECT_EQ(i.ResolutionX, 300);
  EXPECT_EQ(i.ResolutionY, 150);  // 301/2 rounds half to even
  EXPECT_EQ(i.ResolutionUnit, resolutionUnitCentimeter);
  EXPECT_EQ(i.ImageCount, 2);
  EXPECT_EQ(i.Format(), iifTIFF);
}

TEST(ZelImageInfoTiff, LoopsAndBadOffsetsEnd) {
  TTempDir d;
  // The chain points back at the first directory.
  std::string loop = std::string("II*\0", 4) + LE32(8) + Ifd({{256, 3, 1, S(5)}, {257, 3, 1, S(5)}}, 8);
  TImageInfo a;
  // The load is expected to fail even though the looping directory itself holds a full 5 x 5 size.
  EXPECT_FALSE(a.LoadFromFile(d.Write("a.tif", loop)));
  // A sub-IFD that points at its own directory, and offsets past the end.
  std::string self = std::string("MM\0*", 4) + BE32(8) + BE16(3) +
                     BE16(256) + BE16(4) + BE32(1) + BE32(7) +
                     BE16(330) + BE16(4) + BE32(1) + BE32(8) +
                     BE16(258) + BE16(3) + BE32(0x40000000) + BE32(0xFFFFFFF0) + BE32(0);
  TImageInfo b;
  EXPECT_FALSE(b.LoadFromFile(d.Write("b.tif", self)));  // no height
  // The width read before the failure stays in the object.
  EXPECT_EQ(b.Width, 7);
  // A big-endian one with a rational of denominator 0.
  std::string be = std::string("MM\0*", 4) + BE32(8) + BE16(3) + BE16(256) + BE16(3) + BE32(1) + BE16(9) +
                   BE16(0) + BE16(257) + BE16(4) + BE32(1) + BE32(11) + BE16(282) + BE16(5) + BE32(1) +
                   BE32(50) + BE32(0) + BE32(72) + BE32(0);
  // The directory ends at 8 + 2 + 3 * 12 + 4 = 50, which is where the rational 72/0 lies. A
  // big-endian short fills the high half of its field, hence BE16(9) before BE16(0).
  TImageInfo c;
  EXPECT_TRUE(c.LoadFromFile(d.Write("c.dat", be)));
  EXPECT_EQ(c.Width, 9);
  EXPECT_EQ(c.Height, 11);
  EXPECT_EQ(c.ResolutionX, 0);
}

TEST(ZelImageInfoJp2, HeaderBoxes) {
  TTempDir d;
  const std::string sig = Bytes({0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A});
  // The box stores height before width, and the depth byte is bits minus one, so 7 means 8. The
  // expected ColorDepth is per component, not multiplied by 3.
  std::string ihdr = Box("ihdr", BE32(768) + BE32(1024) + BE16(3) + Bytes({7, 7, 0, 0}));
  std::string colr = Box("colr", Bytes({1, 0, 0}) + BE32(16));
  // The values are pixels per metre as numerator and denominator: 2835 * 0.0254 is about 72 per
  // inch.
  std::string res = Box("res ", Box("resc", BE16(2835) + BE16(1) + BE16(2835) + BE16(1) + Bytes({0, 0})));
  std::string jp2 = sig + Box("ftyp", "jp2 " + BE32(0) + "jp2 ") + Box("jp2h", ihdr + colr + res) +
                    Box("jp2c", Zeros(20));
  TImageInfo i;
  EXPECT_TRUE(i.LoadFromFile(d.Write("a.jp2", jp2)));
  EXPECT_EQ(i.Width, 1024);
  EXPECT_EQ(i.Height, 768);
  EXPECT_EQ(i.ColorDepth, 8);
  EXPECT_EQ(i.ColorType, 1);
  EXPECT_EQ(i.ImageCount, 1);
  EXPECT_EQ(i.Quality, 100);
  EXPECT_EQ(i.ResolutionX, 72);
  EXPECT_EQ(i.ResolutionY, 72);
  EXPECT_EQ(i.Format(), iifJ2K);
  // JPM: page count from mhdr, size from a page header.
  std::string jpm = sig + Box("ftyp", "jpm " + BE32(0) + "jpm ") + Box("mhdr", BE32(5) + Zeros(8)) +
                    Box("page", Box("phdr", BE16(0) + BE32(3508) + BE32(2480) + Zeros(4))) + Box("free", Zeros(8));
  // The page header also stores height first, so 3508 then 2480 reads as a portrait page.
  TImageInfo m;
  EXPECT_TRUE(m.LoadFromFile(d.Write("b.jpm", jpm)));
  EXPECT_EQ(m.ImageCount, 5);
  EXPECT_EQ(m.Width, 2480);
  EXPECT_EQ(m.Height, 3508);
  // A zero resolution denominator, an unknown brand, a cut box header.
  std::string zero = sig + Box("ftyp", "jp2 " + BE32(0) + "jp2 ") +
                     Box("jp2h", ihdr + Box("res ", Box("resc", Zeros(10)))) + Zeros(8);
  TImageInfo z;
  EXPECT_TRUE(z.LoadFromFile(d.Write("z.jp2", zero)));
  EXPECT_EQ(z.ResolutionX, 0);
  TImageInfo bad;
  EXPECT_FALSE(bad.LoadFromFile(d.Write("c.jp2", sig + Box("ftyp", "xyz " + BE32(0) + "xyz ") + Zeros(8))));
  // The jp2h box claims 100 bytes, but the file ends four bytes after its header.
  EXPECT_FALSE(bad.LoadFromFile(d.Write("e.jp2", sig + BE32(100) + "jp2h" + BE32(50))));
  // Many tiny header boxes end within the box budget.
  std::string many = sig + Box("ftyp", "jp2 " + BE32(0) + "jp2 ");
  // Empty boxes carry no ihdr, so no size is ever found and the load fails.
  for (int k = 0; k < 3000; ++k) many += Box("jp2h", "");
  TImageInfo t;
  EXPECT_FALSE(t.LoadFromFile(d.Write("m.jp2", many + Zeros(8))));
}

TEST(ZelImageInfoIcns, ElementsAndToc) {
  TTempDir d;
  // The stored length includes the 8-byte element header.
  auto el = [](const std::string& type, const std::string& data) { return type + BE32(uint32_t(8 + data.size())) + data; };
  std::string body = el("ic08", Png(256, 256, 8, 6) + Zeros(20)) + el("ic07", Png(128, 128, 8, 2) + Zeros(20)) +
                     el("is32", Zeros(30));
  std::string icns = "icns" + BE32(uint32_t(8 + body.size())) + body;
  TImageInfo i;
  EXPECT_TRUE(i.LoadFromFile(d.Write("a.icns", icns)));
  EXPECT_EQ(i.Width, 256);
  EXPECT_EQ(i.Height, 256);
  EXPECT_EQ(i.ColorDepth, 32);
  EXPECT_EQ(i.ImageCount, 3);
  EXPECT_EQ(i.Format(), iifICNS);
  // A TOC of length 24 lists exactly two elements.
  std::string e1 = el("is32", Zeros(30)), e2 = el("il32", Zeros(30)), e3 = el("it32", Zeros(30));
  // 24 is the 8-byte header plus two 8-byte entries, and 38 is 8 + 30 data bytes. The it32 element
  // is in the file but not listed, so it must affect neither count nor width.
  std::string toc = "TOC " + BE32(24) + "is32" + BE32(38) + "il32" + BE32(38);
  std::string t = "icns" + BE32(0) + toc + e1 + e2 + e3;
  TImageInfo j;
  EXPECT_TRUE(j.LoadFromFile(d.Write("b.icns", t)));
  EXPECT_EQ(j.ImageCount, 2);
  EXPECT_EQ(j.Width, 32);
  // A zero element length ends the walk.
  TImageInfo k;
  // The element is counted before its zero length stops the walk, which could not advance by it.
  EXPECT_TRUE(k.LoadFromFile(d.Write("c.icns", "icns" + BE32(0) + "is32" + BE32(0) + Zeros(40))));
  EXPECT_EQ(k.ImageCount, 1);
}
