/*
 * Checks TImageInfo and DetectImageFormat against files made in memory and written to a temporary
 * folder. The helpers at the top build JPEG parts, and Load writes the bytes, reads them back and
 * returns the filled object even when reading failed. The tests go from format detection and the
 * choice of reader, through one format after another, to random input. Besides correct values they
 * pin down limits: clamped sizes, lengths that would stall or overrun a scan, and fields that
 * survive a failed load.
 */
#include "ZelImageInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ImageTestFiles.h"

using namespace imgtest;

namespace {

// A JPEG: SOI, optional segments, a frame header and some padding.
std::string Jpeg(int sof, uint32_t w, uint32_t h, int comps, const std::string& segments = "",
                 size_t pad = 16) {
  // The frame length 8 + 3 * comps counts its own two bytes, the precision, both sizes, the
  // component count and three bytes per component: 17 for three components. Height comes before
  // width, the reverse of the parameter order.
  return Bytes({0xFF, 0xD8}) + segments + Bytes({0xFF, sof}) + BE16(8 + 3 * comps) + Bytes({8}) +
         BE16(h) + BE16(w) + Bytes({comps}) + Zeros(3 * comps) + Zeros(pad);
}
// The segment length of 16 is 2 for itself, 5 for the identifier, 2 for the version, 1 for the
// unit, 4 for the densities and 2 for an empty thumbnail.
std::string Jfif(int units, uint32_t x, uint32_t y) {
  return Bytes({0xFF, 0xE0}) + BE16(16) + std::string("JFIF\0", 5) + Bytes({1, 1, units}) + BE16(x) +
         BE16(y) + Bytes({0, 0});
}
// An APP1 EXIF segment with XResolution, YResolution (rationals) and the unit.
std::string ExifApp1(uint32_t xres, uint32_t yres, uint32_t unit) {
  std::string tiff = "II" + LE16(42) + LE32(8);
  tiff += LE16(3);
  // Offsets count from the "II" mark, not from the start of the segment. Three entries end at 8 +
  // 2 + 36 + 4 = 50, so XResolution lies at 50 and YResolution at 58.
  const uint32_t dataOff = 8 + 2 + 3 * 12 + 4;
  tiff += LE16(282) + LE16(5) + LE32(1) + LE32(dataOff);
  tiff += LE16(283) + LE16(5) + LE32(1) + LE32(dataOff + 8);
  // The unit is a short, but writing it as 32 bits works because little-endian order puts the
  // value in the first two bytes.
  tiff += LE16(296) + LE16(3) + LE32(1) + LE32(unit);
  tiff += LE32(0);
  tiff += LE32(xres) + LE32(1) + LE32(yres) + LE32(1);
  std::string body = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the two marker bytes.
  return Bytes({0xFF, 0xE1}) + BE16(uint32_t(body.size() + 2)) + body;
}

// The result of LoadFromFile goes through ok, since the returned object alone doesn't say whether
// the load succeeded. A second call with the same name writes to the same path in d.
TImageInfo Load(const TTempDir& d, const std::string& name, const std::string& bytes, bool* ok = nullptr) {
  TImageInfo info;
  bool r = info.LoadFromFile(d.Write(name, bytes));
  if (ok) *ok = r;
  return info;
}

}  // namespace

TEST(ZelImageInfo, ColorTypeNames) {
  // The three unknown cases sit on both sides of the named range: 0, one past 18, and a negative
  // number.
  EXPECT_EQ(ImageColorTypeToStr(0), "Unknown");
  EXPECT_EQ(ImageColorTypeToStr(19), "Unknown");
  EXPECT_EQ(ImageColorTypeToStr(-1), "Unknown");
  EXPECT_EQ(ImageColorTypeToStr(1), "RGB");
  EXPECT_EQ(ImageColorTypeToStr(7), "GrayScale");
  EXPECT_EQ(ImageColorTypeToStr(18), "ProfileEmbedded");
}

TEST(ZelImageInfo, DetectByFirstBytes) {
  TTempDir d;
  // The short cases are padded to 15 bytes, the smallest length at which detection is expected to
  // work. Near misses such as GIF88a, P9 and RIFF with WAVE show that the whole signature counts,
  // not just its start.
  struct { std::string bytes; TImageInfoFormat f; } cases[] = {
      {PngSig() + Zeros(7), iifPNG},
      {Bytes({0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + Zeros(7), iifMNG},
      {Bytes({0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + Zeros(7), iifJNG},
      {Bytes({0xFF, 0xD8}) + Zeros(13), iifJPG},
      {Bytes({0xFF, 0x0A}) + Zeros(13), iifJXL},
      {Bytes({0xFF, 0x0B}) + Zeros(13), iifUnknow},
      {"GIF89a" + Zeros(9), iifGIF},
      {"GIF87a" + Zeros(9), iifGIF},
      {"GIF88a" + Zeros(9), iifUnknow},
      {"BM" + Zeros(13), iifBMP},
      {"8BPS" + Zeros(11), iifPSD},
      {std::string("II*\0", 4) + Zeros(11), iifTIFF},
      {std::string("MM\0*", 4) + Zeros(11), iifTIFF},
      {"RIFF" + Zeros(4) + "WEBP" + Zeros(3), iifWEBP},
      {"RIFF" + Zeros(4) + "WAVE" + Zeros(3), iifUnknow},
      {"icns" + Zeros(11), iifICNS},
      {"P4" + Zeros(13), iifPBM},
      {"P5" + Zeros(13), iifPGM},
      {"P6" + Zeros(13), iifPPM},
      {"P7" + Zeros(13), iifPAM},
      {"Pf" + Zeros(13), iifPFM},
      {"P9" + Zeros(13), iifUnknow},
      {"! XPM2" + Zeros(9), iifXPM},
      {"/* XPM */" + Zeros(6), iifXPM},
      {Bytes({0, 0, 1, 0, 1, 0}) + Zeros(9), iifICO},
      {Bytes({0, 0, 2, 0, 1, 0}) + Zeros(9), iifCUR},
      // an icon whose count's low byte is 'J': step 2 fails, the icon result stays
      {Bytes({0, 0, 1, 0, 'J', 0}) + Zeros(9), iifICO},
      {Bytes({0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}) + Zeros(3), iifJXL},
      {Bytes({0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}) + Zeros(3), iifJ2K},
      {BE32(24) + "ftypavif" + Zeros(3), iifAVIF},
      {BE32(24) + "ftypcrx " + Zeros(3), iifCR3},
      {BE32(24) + "ftypheic" + Zeros(3), iifHEIF},
      {BE32(24) + "ftypmif1" + Zeros(3), iifHEIC},
      {BE32(24) + "ftypisom" + Zeros(3), iifUnknow},
      {"hello world, this is text", iifUnknow},
  };
  int i = 0;
  for (const auto& c : cases) {
    // The increment happens while the name is built, so a failure message counts from 1: file d0
    // is reported as case 1.
    std::string p = d.Write("d" + std::to_string(i++), c.bytes);
    EXPECT_EQ(DetectImageFormat(p), c.f) << "case " << i;
  }
  // A complete PNG signature is not enough when the file is one byte short of 15.
  EXPECT_EQ(DetectImageFormat(d.Write("short", PngSig() + Zeros(6))), iifUnknow);  // 14 bytes
}

TEST(ZelImageInfo, LoadChoosesReaderByExtensionThenContent) {
  TTempDir d;
  bool ok = false;
  // A PNG named .jpg: the JPEG reader fails, detection finds the PNG.
  TImageInfo a = Load(d, "a.jpg", Png(800, 600, 8, 2), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(a.Format(), iifPNG);
  // 800 x 600 reduces by 200 to 4:3.
  EXPECT_EQ(a.AspectRatioText, "4:3");
  // Upper-casing of the extension: .Jpeg uses the JPEG reader.
  TImageInfo b = Load(d, "b.Jpeg", Jpeg(0xC0, 1920, 1080, 3), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.Format(), iifJPG);
  // The numeric ratio keeps the full quotient, about 1.778, while the text holds the reduced pair
  // 16:9.
  EXPECT_NEAR(b.AspectRatio, 1920.0 / 1080.0, 1e-12);
  EXPECT_EQ(b.AspectRatioText, "16:9");
  TImageInfo c = Load(d, "c.dat", Jpeg(0xC0, 1080, 1920, 3), &ok);
  EXPECT_TRUE(ok);
  // A portrait picture gets the same text as a landscape one, with the longer side first.
  EXPECT_EQ(c.AspectRatioText, "16:9");
  // TGA by content alone is not recognised.
  std::string tga = Bytes({0, 0, 2}) + Zeros(9) + LE16(10) + LE16(20) + Bytes({24, 0});
  // The && makes sure Load has finished and set ok before ok is read.
  EXPECT_FALSE(Load(d, "t.dat", tga, &ok).Width > 0 && ok);
  // The same 18 bytes load once the extension names the format, because a TGA header has no
  // signature at its start.
  TImageInfo t = Load(d, "t.tga", tga, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(t.Width, 10);
  EXPECT_EQ(t.Height, 20);
  EXPECT_EQ(t.ColorType, 1);
  // 14 bytes with an unknown extension.
  Load(d, "s.xyz", Zeros(14), &ok);
  EXPECT_FALSE(ok);
}

TEST(ZelImageInfo, MissingFileAndTagSurvive) {
  TImageInfo info;
  info.Tag = 42;
  // A file that can't be opened is reported by the return value alone; FileName and Error stay
  // empty.
  EXPECT_FALSE(info.LoadFromFile("/nonexistent/dir/x.png"));
  EXPECT_TRUE(info.FileName.empty());
  EXPECT_TRUE(info.Error.empty());
  EXPECT_EQ(info.Tag, 42);
  TTempDir d;
  // Loading again with the same object resets the file data but must leave the caller's Tag alone.
  EXPECT_TRUE(info.LoadFromFile(d.Write("p.png", Png(2, 2, 8, 6))));
  EXPECT_EQ(info.Tag, 42);
  EXPECT_FALSE(info.FileName.empty());
  TImageInfo viaCtor(d.Write("q.png", Png(5, 3, 8, 6)));
  EXPECT_EQ(viaCtor.Width, 5);
  EXPECT_EQ(viaCtor.Tag, 0);
}

TEST(ZelImageInfo, JpegFrameHeadersAndResolution) {
  TTempDir d;
  bool ok;
  // The comma operator runs Load first and then yields ok, so the value tested is the one Load has
  // just stored.
  EXPECT_FALSE((Load(d, "a.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 0, 0, 0}), &ok), ok));
  // 0xC2 marks a progressive frame, which is accepted. One component of 8 bits gives a depth of 8.
  TImageInfo p = Load(d, "p.jpg", Jpeg(0xC2, 640, 480, 1), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.Width, 640);
  EXPECT_EQ(p.Height, 480);
  EXPECT_EQ(p.ColorDepth, 8);
  EXPECT_EQ(p.ImageCount, 1);
  Load(d, "ar.jpg", Jpeg(0xC9, 640, 480, 3), &ok);
  EXPECT_FALSE(ok);  // arithmetic coding only
  // JFIF 96 dpi beats EXIF 300 dpi.
  TImageInfo j = Load(d, "j.jpg", Jpeg(0xC0, 10, 10, 3, Jfif(1, 96, 96) + ExifApp1(300, 300, 2)), &ok);
  // Both segments carry a usable density, so this fixes the precedence: 96 from JFIF rather than
  // 300 from EXIF.
  EXPECT_EQ(j.ResolutionX, 96);
  EXPECT_EQ(j.ResolutionUnit, resolutionUnitInch);
  // JFIF unit 0 and density 1: EXIF decides, in centimetres here.
  TImageInfo e = Load(d, "e.jpg", Jpeg(0xC0, 10, 10, 3, Jfif(0, 1, 1) + ExifApp1(118, 119, 3)), &ok);
  // Different values for the two axes show that X and Y are not swapped or copied from each other.
  EXPECT_EQ(e.ResolutionX, 118);
  EXPECT_EQ(e.ResolutionY, 119);
  EXPECT_EQ(e.ResolutionUnit, resolutionUnitCentimeter);
  // Quality: a 1000 x 1000 JPEG of 588,235 bytes gives 100.
  std::string q = Jpeg(0xC0, 1000, 1000, 3);
  // The JPEG is 37 bytes so far, so 588,198 zeros bring the file to the exact size. The quality
  // depends on file size against pixel count, so this total must not change.
  q += Zeros(588235 - q.size());
  EXPECT_EQ(Load(d, "q.jpg", q).Quality, 100);
  // A frame of width 0 does not divide by zero.
  TImageInfo z = Load(d, "z.jpg", Jpeg(0xC0, 0, 100, 3), &ok);
  EXPECT_EQ(z.Quality, 0);
}

TEST(ZelImageInfo, JpegBadSegmentsEnd) {
  TTempDir d;
  // Segment lengths of 0 and 1 and a length running past the end: the scan ends.
  for (uint32_t len : {0u, 1u, 0xFFFFu}) {
    // A segment length counts its own two bytes, so 0 and 1 are impossible and would keep a scan
    // from moving forward properly. 0xFFFF runs far beyond this file of 46 bytes.
    std::string s = Bytes({0xFF, 0xD8, 0xFF, 0xE2}) + BE16(len) + Zeros(40);
    // Starting from true shows that the false comes from the load.
    bool ok = true;
    Load(d, "bad.jpg", s, &ok);
    EXPECT_FALSE(ok) << len;
  }
  // Fill bytes and parameterless markers before the frame are stepped over.
  std::string s = Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xC1}) + BE16(11) + Bytes({8}) +
                  BE16(7) + BE16(9) + Bytes({1}) + Zeros(20);
  TImageInfo i = Load(d, "f.jpg", s);
  // 0xFF 0x01 has no length field; reading one there would swallow the frame marker that follows.
  // The frame itself stores height 7 before width 9.
  EXPECT_EQ(i.Width, 9);
  EXPECT_EQ(i.Height, 7);
}

TEST(ZelImageInfo, PngChunks) {
  TTempDir d;
  // bits is the depth times the channels of the PNG colour type: type 6 has four, so 8 gives 32,
  // and type 4 has two, so 8 gives 16. Type 5 doesn't exist in PNG; it keeps the plain depth and
  // gets colour type 0.
  struct { int depth, ct, bits, type; } cases[] = {
      {8, 6, 32, 1}, {16, 0, 16, 7}, {4, 3, 4, 9}, {8, 2, 24, 1}, {8, 4, 16, 7}, {8, 5, 8, 0}};
  for (auto c : cases) {
    TImageInfo i = Load(d, "c.png", Png(3, 4, c.depth, c.ct));
    EXPECT_EQ(i.ColorDepth, c.bits);
    EXPECT_EQ(i.ColorType, c.type);
    EXPECT_EQ(i.Format(), iifPNG);
  }
  // The unit byte 1 means per metre: 3780 * 0.0254 is about 96, reported per inch.
  std::string phys = BE32(3780) + BE32(3780) + Bytes({1});
  std::string png = PngSig() + PngChunk("IHDR", BE32(10) + BE32(10) + Bytes({8, 2, 0, 0, 0})) +
                    PngChunk("pHYs", phys) + PngChunk("IEND", "");
  TImageInfo i = Load(d, "r.png", png);
  EXPECT_EQ(i.ResolutionX, 96);
  EXPECT_EQ(i.ResolutionY, 96);
  EXPECT_EQ(i.ResolutionUnit, resolutionUnitInch);
  // A chunk length of 2^32-1 and an IHDR cut short end the walk; no size: false.
  bool ok = true;
  Load(d, "h.png", PngSig() + BE32(0xFFFFFFFF) + "IHDR" + Zeros(20), &ok);
  // The chunk claims far more data than the file has, so its zero bytes must not be taken for a
  // valid size.
  EXPECT_FALSE(ok);
  // Widths above 2^31-1 clamp rather than turn negative.
  EXPECT_EQ(Load(d, "w.png", Png(0xFFFFFFFF, 1, 8, 2)).Width, 2147483647);
}

TEST(ZelImageInfo, MngAndJng) {
  TTempDir d;
  // The expected width of 100 is 65636 - 65536, so just the low 16 bits survive. The image count
  // comes from the fifth number, the frame count, not from the layer count of 0 before it.
  std::string mng = Bytes({0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + BE32(28) + "MHDR" +
                    BE32(65636) + BE32(200) + BE32(1) + BE32(0) + BE32(5) + Zeros(20);
  TImageInfo m = Load(d, "a.mng", mng);
  EXPECT_EQ(m.Width, 100);
  EXPECT_EQ(m.Height, 200);
  EXPECT_EQ(m.ImageCount, 5);
  EXPECT_EQ(m.Format(), iifMNG);
  // The bytes after the size are colour type 10, sample depth 8, and the compression and interlace
  // methods. Colour type 10 is expected as ColorType 5.
  std::string jng = Bytes({0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + BE32(16) + "JHDR" + BE32(33) +
                    BE32(44) + Bytes({10, 8, 8, 0}) + Zeros(8);
  TImageInfo j = Load(d, "a.jng", jng);
  EXPECT_EQ(j.Width, 33);
  EXPECT_EQ(j.Height, 44);
  EXPECT_EQ(j.ColorType, 5);
  EXPECT_EQ(j.ColorDepth, 8);
  EXPECT_EQ(j.Quality, 100);
}

TEST(ZelImageInfo, Bmp) {
  TTempDir d;
  // Builds a 14-byte file header and a 40-byte info header. With hdr above 40 it adds the longer
  // header's fields, or with cut stops after 10 bytes, before the colour space value.
  auto bmp = [](int32_t w, int32_t h, int bpp, int32_t ppm, uint32_t hdr, uint32_t cs, bool cut) {
    std::string s = "BM" + LE32(0) + LE32(0) + LE32(54) + LE32(hdr) + LE32(uint32_t(w)) + LE32(uint32_t(h)) +
                    LE16(1) + LE16(bpp) + LE32(0) + LE32(0) + LE32(uint32_t(ppm)) + LE32(uint32_t(ppm)) +
                    LE32(0) + LE32(0);
    if (hdr > 40) s += cut ? Zeros(10) : Zeros(16) + LE32(cs) + Zeros(50);
    return s;
  };
  // A negative height means rows stored from the top down; the sign is dropped, so -5 reads as 5.
  // 2835 pixels per metre is 72 per inch.
  TImageInfo a = Load(d, "a.bmp", bmp(7, -5, 24, 2835, 40, 0, false));
  EXPECT_EQ(a.Height, 5);
  EXPECT_EQ(a.ResolutionX, 72);
  EXPECT_EQ(a.ColorType, 1);
  EXPECT_EQ(a.ColorDepth, 24);
  // The colour space field decides the type in the longer headers: this value gives 18, which
  // ColorTypeNames expects to read ProfileEmbedded, and 0 gives 15 in the next check.
  EXPECT_EQ(Load(d, "b.bmp", bmp(7, 5, 32, 0, 124, 0x4D424544, false)).ColorType, 18);
  EXPECT_EQ(Load(d, "c.bmp", bmp(7, 5, 32, 0, 108, 0, false)).ColorType, 15);
  bool ok = true;
  TImageInfo cut = Load(d, "cut.bmp", bmp(7, 5, 32, 0, 124, 0, true), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(cut.Width, 7);  // what was read stays
  // INT32_MIN has no positive counterpart in 32 bits, so the height is clamped; plain negation
  // would overflow.
  EXPECT_EQ(Load(d, "m.bmp", bmp(7, INT32_MIN, 8, 0, 40, 0, false)).Height, 2147483647);
}

TEST(ZelImageInfo, GifCountsSeparators) {
  TTempDir d;
  // An image descriptor for 4 x 4 pixels, followed by the code size, one data block of two bytes
  // and its terminator.
  std::string frame = Bytes({0x2C, 0, 0, 0, 0}) + LE16(4) + LE16(4) + Bytes({0, 2, 2, 0x44, 0x01, 0});
  // In 0x81 the top bit announces a global colour table and the low three bits give the depth
  // minus one: 1 means 2 bits, so 4 colours of 3 bytes fill the 12 zeros.
  std::string gif = "GIF89a" + LE16(4) + LE16(4) + Bytes({0x81, 0, 0}) + Zeros(12) + frame + frame + ";";
  TImageInfo g = Load(d, "a.gif", gif);
  EXPECT_EQ(g.Width, 4);
  EXPECT_EQ(g.ColorDepth, 2);
  EXPECT_EQ(g.ImageCount, 2);
  std::string nogct = "GIF87a" + LE16(4) + LE16(4) + Bytes({0x03, 0, 0}) + frame + ";";
  TImageInfo n = Load(d, "b.gif", nogct);
  // Without a global table the low bits still set the depth: 3 + 1 = 4.
  EXPECT_EQ(n.ColorDepth, 4);
  EXPECT_EQ(n.ImageCount, 1);
  // Separators that straddle the reader's block boundary are counted once.
  std::string big = "GIF89a" + LE16(4) + LE16(4) + Bytes({0, 0, 0}) + std::string(65535, 'x') +
                    Bytes({0x2C, 0, 0}) + std::string(100, 'x');
  // The header takes 13 bytes, which puts the separator at offset 65548. The filler has no GIF
  // block structure, so the count has to come from finding the separator bytes.
  EXPECT_EQ(Load(d, "c.gif", big).ImageCount, 1);
}

TEST(ZelImageInfo, IconDirectory) {
  TTempDir d;
  // An icon bitmap stores twice its real height, because the mask follows the colour rows. The
  // result is 48 bytes: a 40-byte header and 8 bytes of pixel data.
  auto dib = [](int w, int h, int bpp) {
    return LE32(40) + LE32(uint32_t(w)) + LE32(uint32_t(2 * h)) + LE16(1) + LE16(bpp) + Zeros(24) + Zeros(8);
  };
  std::string imgs[] = {dib(16, 16, 8), dib(48, 48, 32), Png(32, 32, 8, 6)};
  std::string dir = Bytes({0, 0, 1, 0}) + LE16(3);
  // Image data begins after the 6-byte header and three 16-byte entries, at 54.
  uint32_t off = 6 + 3 * 16;
  int sizes[] = {16, 48, 32};
  std::string data;
  for (int i = 0; i < 3; ++i) {
    dir += Bytes({sizes[i], sizes[i], 0, 0}) + LE16(1) + LE16(32) + LE32(uint32_t(imgs[i].size())) + LE32(off);
    // Moved on after the entry is written, so the offsets are 54, 102 and 150. They hold only
    // while data is appended in the same order.
    off += uint32_t(imgs[i].size());
    data += imgs[i];
  }
  bool ok = false;
  TImageInfo i = Load(d, "a.ico", dir + data, &ok);
  EXPECT_TRUE(ok);
  // The largest image wins, though it is neither the first nor the last.
  EXPECT_EQ(i.Width, 48);
  EXPECT_EQ(i.Height, 48);
  EXPECT_EQ(i.ColorDepth, 32);
  EXPECT_EQ(i.ImageCount, 3);
  EXPECT_EQ(i.Format(), iifICO);
  EXPECT_TRUE(i.Error.empty());
  // A PNG named .ico: the icon reader fails, detection finds the PNG.
  TImageInfo p = Load(d, "p.ico", Png(9, 9, 8, 6), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.Format(), iifPNG);
  // A huge image count and an image offset past the end: false, no error.
  Load(d, "h.ico", Bytes({0, 0, 1, 0, 0xFF, 0xFF}) + Zeros(40), &ok);
  // The header promises 65,535 images, but 40 bytes have room for two full entries.
  EXPECT_FALSE(ok);
  std::string past = Bytes({0, 0, 1, 0}) + LE16(1) + Bytes({16, 16, 0, 0}) + LE16(1) + LE16(32) +
                     LE32(100) + LE32(0xFFFFFFF0);
  TImageInfo q = Load(d, "q.ico", past, &ok);
  EXPECT_FALSE(ok);
  // Bad file content is reported by the return value and leaves Error empty.
  EXPECT_TRUE(q.Error.empty());
}

TEST(ZelImageInfo, PsdTgaWebp) {
  TTempDir d;
  // Height precedes width. The last two numbers are 16 bits per channel and mode 4, CMYK, reported
  // as ColorType 2.
  std::string psd = "8BPS" + BE16(1) + Zeros(6) + BE16(3) + BE32(30) + BE32(40) + BE16(16) + BE16(4);
  TImageInfo p = Load(d, "a.psd", psd);
  EXPECT_EQ(p.Width, 40);
  EXPECT_EQ(p.Height, 30);
  EXPECT_EQ(p.ColorDepth, 16);
  EXPECT_EQ(p.ColorType, 2);
  bool ok = true;
  // The header is 26 bytes, so this cuts the colour mode in half.
  Load(d, "b.psd", psd.substr(0, 25), &ok);
  EXPECT_FALSE(ok);
  // One byte short of the 18-byte TGA header.
  Load(d, "t.tga", Zeros(17), &ok);
  EXPECT_FALSE(ok);

  // The RIFF size is a fixed 100, whatever the real length.
  auto riff = [](const std::string& chunk) { return "RIFF" + LE32(100) + "WEBP" + chunk + Zeros(40); };
  // VP8 : frame tag (3), start code (3), then 14-bit width and height with scale bits
  std::string vp8 = "VP8 " + LE32(30) + Zeros(3) + Bytes({0x9D, 0x01, 0x2A}) + LE16(640 | 0x4000) + LE16(480 | 0x8000);
  TImageInfo w = Load(d, "a.webp", riff(vp8));
  // The top two bits of each size are a scaling hint and must be masked off: 640 | 0x4000 is still
  // 640.
  EXPECT_EQ(w.Width, 640);
  EXPECT_EQ(w.Height, 480);
  EXPECT_EQ(w.ColorType, 5);
  // VP8L: signature byte 0x2F, then width-1 (14 bits) and height-1 (14 bits)
  uint32_t bits = 639u | (479u << 14);
  std::string vp8l = "VP8L" + LE32(30) + Bytes({0x2F}) + LE32(bits);
  TImageInfo l = Load(d, "b.webp", riff(vp8l));
  EXPECT_EQ(l.Width, 640);
  EXPECT_EQ(l.Height, 480);
  // The canvas sizes are 24-bit little-endian values minus one: 0x001F3F is 7999, so the width is
  // 8000, and 0xFF gives 256.
  std::string vp8x = "VP8X" + LE32(10) + Zeros(4) + Bytes({0x3F, 0x1F, 0}) + Bytes({0xFF, 0, 0});
  TImageInfo x = Load(d, "c.webp", riff(vp8x));
  EXPECT_EQ(x.Width, 8000);
  EXPECT_EQ(x.Height, 256);
  // The same VP8 chunk loaded above; only the RIFF size of 0 makes this one fail.
  Load(d, "d.webp", "RIFF" + LE32(0) + "WEBP" + vp8 + Zeros(40), &ok);
  EXPECT_FALSE(ok);
}

// Random bytes behind each signature and with each extension: every load ends,
// never crashes, and a 0 x 0 result gives no aspect ratio.
TEST(ZelImageInfo, RandomInputsEnd) {
  TTempDir d;
  // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  const std::string prefixes[] = {
      Bytes({0xFF, 0xD8}), PngSig(), "GIF89a", "BM", "8BPS", "RIFF\x10\0\0\0WEBP",
      Bytes({0, 0, 1, 0}), Bytes({0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}),
      std::string("II*\0\x08\0\0\0", 8), std::string("MM\0*\0\0\0\x08", 8), "icns",
      Bytes({0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}), Bytes({0xFF, 0x0A}),
      BE32(24) + "ftypavif", "P7\nWIDTH ", "/* XPM */\n", "! XPM2\n", "#define a_width "};
  const char* exts[] = {"dat", "jpg", "png", "tga", "ico", "xbm", "xpm", "pam", "tif", "heic"};
  for (int round = 0; round < 250; ++round) {
    // With 18 prefixes and 10 extensions the pairs repeat after 90 rounds, so 250 rounds try each
    // pair that occurs at least twice, with different tails.
    std::string s = prefixes[round % std::size(prefixes)];
    size_t n = rng() % 300;
    for (size_t k = 0; k < n; ++k) {
      uint32_t r = rng();
      // Bits 8 and 9 choose the kind of byte: about a quarter become 0xFF, a quarter 0, and the
      // rest keep the random low byte. This makes extreme lengths and marker bytes much more
      // frequent.
      s.push_back(static_cast<char>((r & 0x300) == 0 ? 0xFF : (r & 0x300) == 0x100 ? 0 : r));
    }
    TImageInfo i;
    i.LoadFromFile(d.Write(std::string("r.") + exts[round % std::size(exts)], s));
    if (i.Width <= 0 || i.Height <= 0) { EXPECT_TRUE(i.AspectRatioText.empty()); }
  }
}
