/*
 * Builds small HEIF-family and CR3 files in memory, writes them to a temporary directory and
 * checks what TImageInfo reports after reading them. Still supplies a picture file in which the
 * brand alone varies, so a difference in format comes from the brand. The tests enter either
 * through ReadHEIF, whatever the file is called, or through LoadFromFile, which also has to pick
 * the reader. CR3 files are assembled from moov tracks instead.
 */
#include <gtest/gtest.h>

#include "ImageTestFiles.h"
#include "Mp4TestFiles.h"
#include "ZelImageInfo.h"

using namespace imgtest;
using namespace mp4test;

namespace {

// The pixi box lists 3 channels of 8 bits, hence the depth of 24 expected below, and the two ispe
// boxes account for the image count of 2. The 512 x 384 one must not replace the 4032 x 3024 size.
std::string Still(const std::string& brand) {
  return Ftyp(brand) + HeicMeta(Ispe(4032, 3024) + Ispe(512, 384) + FullBox("pixi", 0, 0, Bytes({3, 8, 8, 8}))) +
         Pad();
}

}  // namespace

TEST(ZelImageInfoHeif, FormatFollowsTheMajorBrand) {
  struct TCase { const char* brand; TImageInfoFormat format; };
  const TCase cases[] = {
      {"heic", iifHEIF}, {"heix", iifHEIF}, {"hevc", iifHEIF}, {"hevx", iifHEIF}, {"hevs", iifHEIF},
      {"hevm", iifHEIF}, {"heis", iifHEIF}, {"heim", iifHEIF}, {"mif1", iifHEIC}, {"msf1", iifHEIC},
      {"avif", iifAVIF}, {"crx ", iifCR3},
      // Other brands the box reader accepts leave the format as it was.
      {"mp42", iifUnknow}, {"M4A ", iifUnknow},
  };
  TTempDir d;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brand);
    TImageInfo info;
    // Calling ReadHEIF directly leaves format detection out, so "mp42" succeeds with its size
    // filled in while the format stays iifUnknow.
    ASSERT_TRUE(info.ReadHEIF(d.Write("a.bin", Still(c.brand))));
    EXPECT_EQ(info.Format(), c.format);
    EXPECT_EQ(info.Width, 4032);
    EXPECT_EQ(info.Height, 3024);
    EXPECT_EQ(info.ResolutionUnit, resolutionUnitInch);  // also with no resolution
    EXPECT_EQ(info.ResolutionX, 0);
  }
}

TEST(ZelImageInfoHeif, LoadByExtensionAndByContent) {
  TTempDir d;
  // The name .dat says nothing and .jpg points to another format, so these two load only if the
  // content decides.
  for (const char* name : {"photo.HEIC", "photo.heif", "photo.dat", "photo.jpg"}) {
    SCOPED_TRACE(name);
    TImageInfo info;
    ASSERT_TRUE(info.LoadFromFile(d.Write(name, Still("heic"))));
    EXPECT_EQ(info.Format(), iifHEIF);
    EXPECT_EQ(info.Width, 4032);
    EXPECT_EQ(info.Height, 3024);
    EXPECT_EQ(info.ImageCount, 2);
    EXPECT_EQ(info.ColorDepth, 24);
    EXPECT_EQ(info.AspectRatioText, "4:3");
  }
  TImageInfo info;
  ASSERT_TRUE(info.LoadFromFile(d.Write("pic.avif", Still("avif"))));
  EXPECT_EQ(info.Format(), iifAVIF);
  // The object is reused, so the AVIF result of the load before must be replaced.
  ASSERT_TRUE(info.LoadFromFile(d.Write("pic.dat", Still("mif1"))));
  EXPECT_EQ(info.Format(), iifHEIC);
}

TEST(ZelImageInfoHeif, RawCameraTrack) {
  // A CR3: the picture size comes from the track header, the resolution and
  // depth from the CRAW sample entry; the sample count is not an image count.
  const std::string craw = VisualEntry("CRAW", 6000, 4000, 300, 14);
  // The two tracks differ in every value checked, to show that the second wins: 72 and 8 bits, not
  // 300 and 14. ImageCount is 2 for the tracks, not 5 from Stsz.
  const std::string f = Ftyp("crx ") +
                        Box("moov", Mvhd(0, 1, 1) + Trak(Tkhd(0, 6000, 4000, 0), Stsd(craw) + Stsz(5)) +
                                        Trak(Tkhd(0, 1620, 1080, 0), Stsd(VisualEntry("CRAW", 1620, 1080, 72, 8)))) +
                        Pad();
  TTempDir d;
  TImageInfo info;
  ASSERT_TRUE(info.LoadFromFile(d.Write("IMG_0001.CR3", f)));
  EXPECT_EQ(info.Format(), iifCR3);
  EXPECT_EQ(info.Width, 1620);  // the last track header's size
  EXPECT_EQ(info.Height, 1080);
  EXPECT_EQ(info.ImageCount, 2);
  EXPECT_EQ(info.ResolutionX, 72);
  EXPECT_EQ(info.ResolutionY, 72);
  EXPECT_EQ(info.ColorDepth, 8);
  EXPECT_EQ(info.ResolutionUnit, resolutionUnitInch);

  TImageInfo one;
  ASSERT_TRUE(one.LoadFromFile(
      d.Write("one.cr3", Ftyp("crx ") + Box("moov", Trak(Tkhd(1, 6000, 4000, 0), Stsd(craw) + Stsz(5))) + Pad())));
  EXPECT_EQ(one.Width, 6000);
  EXPECT_EQ(one.Height, 4000);
  EXPECT_EQ(one.ImageCount, 1);
  EXPECT_EQ(one.ResolutionX, 300);
  EXPECT_EQ(one.ColorDepth, 14);
}

TEST(ZelImageInfoHeif, Rejected) {
  TTempDir d;
  TImageInfo info;
  EXPECT_FALSE(info.ReadHEIF((d.path / "missing.heic").string()));
  EXPECT_FALSE(info.LoadFromFile(d.Write("a.heic", Box("moov", Zeros(40)))));
  EXPECT_EQ(info.Format(), iifUnknow);
  // "M4B " is refused, unlike "M4A " above, although the boxes after the brand are the same.
  EXPECT_FALSE(info.LoadFromFile(d.Write("b.heic", Still("M4B "))));
  EXPECT_EQ(info.Format(), iifUnknow);
  EXPECT_EQ(info.ResolutionUnit, resolutionUnitUnknown);
  // A refusal shows in the return value alone; no error text goes with it.
  EXPECT_TRUE(info.Error.empty());
}
