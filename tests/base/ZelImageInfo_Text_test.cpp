/*
 * Feeds short Netpbm, XBM and XPM files to TImageInfo and compares the size, depth and colour type
 * it takes from their headers. Read writes each sample to disk, loads it into a new object and
 * returns the results as one value. The samples vary separators, comments, header forms and file
 * names, and some are cut or malformed so that the load has to fail.
 */
#include <gtest/gtest.h>

#include "ImageTestFiles.h"
#include "ZelImageInfo.h"

using namespace imgtest;

namespace {
// The Netpbm table and Read both fill this by position, so a new member has to go into the same
// place in each.
struct TRes { bool ok; int32_t w, h, depth, type, count; TImageInfoFormat f; };
TRes Read(const TTempDir& d, const std::string& name, const std::string& bytes) {
  TImageInfo i;
  bool ok = i.LoadFromFile(d.Write(name, bytes));
  return {ok, i.Width, i.Height, i.ColorDepth, i.ColorType, i.ImageCount, i.Format()};
}
}  // namespace

TEST(ZelImageInfoText, Netpbm) {
  TTempDir d;
  // The samples also vary the layout: d.pbm has a comment line before the size and no maximum
  // value, and i.pgm keeps its header on one line with runs of tabs. The raster of a.ppm contains
  // 0x0A, a newline byte that is no longer header text. For the unknown magic PX every field stays
  // 0.
  struct { const char* name; std::string bytes; TRes want; } cases[] = {
      {"a.ppm", "P6\n640 480\n255\n" + Bytes({0, 0xFF, 0x20, 0x0A}) + Zeros(50), {true, 640, 480, 24, 1, 1, iifPPM}},
      {"b.pgm", "P5\n3 2\n65535\n" + Zeros(12), {true, 3, 2, 16, 7, 1, iifPGM}},
      {"c.ppm", "P6\n3 2\n65535\n" + Zeros(12), {true, 3, 2, 32, 1, 1, iifPPM}},
      {"d.pbm", "P1\n# a comment here\n4 4\n0 0 0 0\n", {true, 4, 4, 1, 8, 1, iifPBM}},
      {"e.pam", "P7\nWIDTH 227\nHEIGHT 149\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" + Zeros(20),
       {true, 227, 149, 3, 0, 1, iifPAM}},
      {"f.pfm", "Pf\n768 512\n-1.0\n" + Zeros(16), {true, 768, 512, 1, 7, 1, iifPFM}},
      {"g.pfm", "PF\n7 5\n-1.0\n" + Zeros(16), {true, 7, 5, 24, 1, 1, iifPFM}},
      {"h.pnm", "PX\n7 5\n255\n" + Zeros(16), {false, 0, 0, 0, 0, 0, iifUnknow}},
      {"i.pgm", "P2\t10\t\t\t\t20 255 " + Zeros(8), {true, 10, 20, 8, 7, 1, iifPGM}},
  };
  for (const auto& c : cases) {
    TRes r = Read(d, c.name, c.bytes);
    EXPECT_EQ(r.ok, c.want.ok) << c.name;
    EXPECT_EQ(r.w, c.want.w) << c.name;
    EXPECT_EQ(r.h, c.want.h) << c.name;
    EXPECT_EQ(r.depth, c.want.depth) << c.name;
    EXPECT_EQ(r.type, c.want.type) << c.name;
    EXPECT_EQ(r.f, c.want.f) << c.name;
  }
}

TEST(ZelImageInfoText, Xbm) {
  TTempDir d;
  // The bitmap data is far shorter than 16 x 8 needs; the header lines are enough.
  std::string one = "#define image_width 16\n#define image_height 8\nstatic char image_bits[] = {\n0x00 };\n";
  TRes a = Read(d, "a.xbm", one);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.w, 16);
  EXPECT_EQ(a.h, 8);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.depth, 1);
  EXPECT_EQ(a.type, 8);
  // A second pair of width and height lines raises the image count, while the size stays that of
  // the first pair.
  TRes b = Read(d, "b.xbm", one + "#define other_width 4\n#define other_height 2\n");
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.w, 16);
  EXPECT_FALSE(Read(d, "c.xbm", "#define image_width 16\n#define image_height 8").ok);  // two lines
  EXPECT_FALSE(Read(d, "c.dat", one).ok);  // XBM is found by extension only
}

TEST(ZelImageInfoText, Xpm) {
  TTempDir d;
  // The values line holds width, height, colour count and characters per pixel. The first colour's
  // key is itself a blank, which is why two blanks stand before its c. With a None entry present
  // the depth is 32.
  std::string xpm3 = "/* XPM */\nstatic char *x[] = {\n\"48 48 2 1\",\n\"  c #FFFFFF\",\n\". c None\",\n\"  ..\"\n};\n";
  TRes a = Read(d, "a.xpm", xpm3);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.w, 48);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.depth, 32);
  // Colours given by name yield type 9 and no depth. The comment line between the values and the
  // colours must not be taken for a colour.
  std::string named = "/* XPM */\nstatic char *x[] = {\n\"4 2 2 1\",\n/* colours */\n\"a c red\",\n\"b c blue\",\n\"abab\",\n};\n";
  TRes b = Read(d, "b.xpm", named);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.type, 9);
  EXPECT_EQ(b.depth, 0);
  // A colour starting with % is HSV, reported as type 3.
  std::string hsv = "/* XPM */\nstatic char *x[] = {\n\"4 2 1 1\",\n\"a c %10 20 30\",\n};\n";
  EXPECT_EQ(Read(d, "c.dat", hsv).type, 3);  // found by content
  // XPM2 has no quotes or C syntax, just bare lines after its marker. The expected depth here is
  // 24, although one colour is None.
  TRes x2 = Read(d, "d.xpm", "! XPM2\n4 2 2 1\na c #FF0000\nb c None\nabab\nbaba\n");
  EXPECT_TRUE(x2.ok);
  EXPECT_EQ(x2.type, 1);
  EXPECT_EQ(x2.depth, 24);
  // Three numbers instead of four: without the characters per pixel the file is refused.
  EXPECT_FALSE(Read(d, "e.xpm", "! XPM2\n4 2 2\na c #FF0000\n").ok);
  // The oldest form gives its size in #define lines as XBM does, and the array starts directly
  // with the colours.
  TRes x1 = Read(d, "f.xpm", "#define XFACE_format 1\n#define XFACE_width 9\n#define XFACE_height 7\n"
                             "#define XFACE_ncolors 2\nstatic char *x[] = {\n\"a\", \"#000000\"};\n");
  EXPECT_TRUE(x1.ok);
  EXPECT_EQ(x1.w, 9);
  EXPECT_EQ(x1.h, 7);
  EXPECT_EQ(x1.type, 1);
  // A huge colour count does not run past the lines read.
  TRes big = Read(d, "g.xpm", "/* XPM */\n{\n\"4 2 2000000000 1\",\n\"a c #000000\",\n");
  EXPECT_TRUE(big.ok);
}
