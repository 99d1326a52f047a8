/*
 * Writes JPEG XL files bit by bit and checks the size, format, depth and colour type that
 * TImageInfo reads back. TBitWriter packs the header fields, SizeHeader and Meta use it to form
 * whole headers, and Stream pads the result with zero bytes. Box-based files wrap such a stream
 * behind SigBox and, in most cases, Ftyp. Load then writes the bytes to disk and returns the
 * outcome as one value. Because fields have no separators, one field written with the wrong width
 * shifts everything after it, so the writers must follow the order and widths of the codestream
 * exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestFiles.h"
#include "ZelImageInfo.h"

using namespace imgtest;

namespace {

// Packs fields least significant bit first, the way the codestream stores them.
struct TBitWriter {
  std::string bytes;
  // Counts the bits taken in the last byte. Starting at 8 makes the first bit append a byte, so
  // bytes.back() is not called on an empty string.
  int used = 8;
  TBitWriter& Bits(uint64_t v, int n) {
    // Bit i of v goes to the next free position, and a field may run on into a new byte. After a
    // full byte, Bits(3, 5) sets bits 0 and 1 of the next one and leaves three bits free there.
    for (int i = 0; i < n; ++i) {
      if (used == 8) {
        bytes.push_back('\0');
        used = 0;
      }
      if ((v >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (1 << used));
      ++used;
    }
    return *this;
  }
  TBitWriter& Bool(bool v) { return Bits(v ? 1 : 0, 1); }
  // A value in the size distribution: 1 + 9, 13, 18 or 30 bits.
  TBitWriter& SizeU32(uint32_t v) {
    // The selector is the smallest range that holds v - 1: 512 is stored as 511 in 9 bits, 513 as
    // 512 in 13 bits. v must be 1 to 2^30. Zero wraps round in the subtraction and, like a larger
    // value, writes nothing at all.
    const int bits[4] = {9, 13, 18, 30};
    for (int sel = 0; sel < 4; ++sel)
      if (v - 1 < (1u << bits[sel])) return Bits(sel, 2).Bits(v - 1, bits[sel]);
    return *this;
  }
};

// Signature and a size header in the long form with an explicit width.
TBitWriter SizeHeader(uint32_t w, uint32_t h) {
  TBitWriter b;
  // Height comes before width, and the 3-bit ratio code between them is 0 when a width follows.
  // For 300 x 200 that is 16 + 1 + 11 + 3 + 11 = 42 bits, so the header fills 6 bytes.
  b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(false).SizeU32(h).Bits(0, 3).SizeU32(w);
  return b;
}

// A codestream whose headers are followed by enough zero bytes to make a
// plausible file.
std::string Stream(const TBitWriter& b) { return b.bytes + Zeros(16); }

// The size 0x0C counts the whole box: 4 bytes of size, 4 of type and 4 of payload.
std::string SigBox() { return Bytes({0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}); }
// The brand is written both as the major and as the compatible one, so the wrong-brand case has
// "jxl " in neither place.
std::string Ftyp(const std::string& brand) { return Box("ftyp", brand + BE32(0) + brand); }

// Load fills this by position, so the member order must match its return statement.
struct TResult { bool ok; int32_t w, h, depth, type, count; TImageInfoFormat fmt; };
TResult Load(const TTempDir& d, const std::string& name, const std::string& bytes) {
  // A new object for each file keeps values of an earlier load from satisfying a check.
  TImageInfo i;
  const bool ok = i.LoadFromFile(d.Write(name, bytes));
  return {ok, i.Width, i.Height, i.ColorDepth, i.ColorType, i.ImageCount, i.Format()};
}

}  // namespace

TEST(ZelImageInfoJxl, SizeHeaderForms) {
  TTempDir d;
  struct TCase { const char* what; TBitWriter bits; int32_t w, h; };
  std::vector<TCase> cases;
  {
    TBitWriter b;  // small form: both sides multiples of 8
    // A small-form side is stored as side / 8 - 1: 3 gives the height 32, 7 gives the width 64.
    // The largest 5-bit value, 31, gives 256.
    b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(true).Bits(3, 5).Bits(0, 3).Bits(7, 5);
    cases.push_back({"small", b, 64, 32});
  }
  {
    TBitWriter b;  // small form, largest values
    b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(true).Bits(31, 5).Bits(0, 3).Bits(31, 5);
    cases.push_back({"small max", b, 256, 256});
  }
  // Each selector of the long form, at both ends of its range.
  const uint32_t sides[] = {1, 512, 513, 8192, 8193, 262144, 262145, 1u << 30};
  for (uint32_t v : sides) cases.push_back({"long", SizeHeader(v, 37), int32_t(v), 37});
  for (uint32_t v : sides) cases.push_back({"long", SizeHeader(23, v), 23, int32_t(v)});
  // The ratios: width from height, rounded down.
  const int32_t ratioW[8] = {0, 45, 54, 60, 67, 80, 56, 90};  // height 45
  // Code 0 means an explicit width, so the loop skips that table entry. Rounding down shows at
  // code 4, 3:2, where 67.5 becomes 67, and at code 6, 5:4, where 56.25 becomes 56.
  for (int r = 1; r <= 7; ++r) {
    TBitWriter b;
    // With a nonzero ratio the size header ends here; a width field would be read as metadata.
    b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(false).SizeU32(45).Bits(r, 3);
    cases.push_back({"ratio", b, ratioW[r], 45});
  }
  {
    TBitWriter b;  // ratio with the small form: 16:9 of 72 is 128
    b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(true).Bits(8, 5).Bits(5, 3);
    cases.push_back({"small ratio", b, 128, 72});
  }
  {
    TBitWriter b;  // 2:1 of the largest height is past the 32-bit range: clamped
    b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(false).SizeU32(1u << 30).Bits(7, 3);
    cases.push_back({"ratio clamp", b, 0x7FFFFFFF, 1 << 30});
  }
  int n = 0;
  for (const auto& c : cases) {
    const TResult r = Load(d, "a" + std::to_string(++n) + ".jxl", Stream(c.bits));
    EXPECT_TRUE(r.ok) << c.what << " " << n;
    EXPECT_EQ(r.w, c.w) << c.what << " " << n;
    EXPECT_EQ(r.h, c.h) << c.what << " " << n;
    EXPECT_EQ(r.fmt, iifJXL) << c.what << " " << n;
    EXPECT_EQ(r.count, 1) << c.what << " " << n;
  }
}

TEST(ZelImageInfoJxl, ContainerWalk) {
  TTempDir d;
  const std::string cs = Stream(SizeHeader(300, 200));
  struct TCase { const char* what; std::string file; bool ok; };
  // A 32-bit size of 1 announces a 64-bit size after the type. It counts the 16 header bytes too,
  // hence 16 + cs.size().
  const std::string big = BE32(1) + "jxlc" + BE64(16 + cs.size()) + cs;
  // Size 0 means that a box runs to the end of the file, so it is fine on jxlc but hides the
  // codestream when an earlier box has it. A size must also cover its own header: 4 is below 8,
  // and 12 is below the 16 of the 64-bit form. Each jxlp starts with its index, counted from 0,
  // with the top bit set on the last part. Cutting after 3 bytes leaves only 5 of the 9 height
  // bits in the first part.
  const TCase cases[] = {
      {"signature, ftyp, jxlc", SigBox() + Ftyp("jxl ") + Box("jxlc", cs), true},
      {"other boxes before", SigBox() + Ftyp("jxl ") + Box("Exif", Zeros(40)) + Box("xml ", "<x/>") + Box("jxlc", cs), true},
      {"jxlc running to the end", SigBox() + Ftyp("jxl ") + BE32(0) + "jxlc" + cs, true},
      {"jxlc with a 64-bit size", SigBox() + Ftyp("jxl ") + big, true},
      {"64-bit size on a box before", SigBox() + BE32(1) + "Exif" + BE64(24) + Zeros(8) + Box("jxlc", cs), true},
      {"no ftyp", SigBox() + Box("jxlc", cs), true},
      {"wrong brand", SigBox() + Ftyp("jpx ") + Box("jxlc", cs), false},
      {"one partial codestream box", SigBox() + Ftyp("jxl ") + Box("jxlp", BE32(0x80000000u) + cs), true},
      // Parts split inside the size header, with another box between them.
      {"partial boxes joined", SigBox() + Ftyp("jxl ") + Box("jxlp", BE32(0) + cs.substr(0, 3)) +
           Box("jbrd", Zeros(20)) + Box("jxlp", BE32(0x80000001u) + cs.substr(3)), true},
      {"partial boxes out of order", SigBox() + Ftyp("jxl ") + Box("jxlp", BE32(1) + cs.substr(3)) +
           Box("jxlp", BE32(0x80000000u) + cs.substr(0, 3)), false},
      {"partial box index repeated", SigBox() + Ftyp("jxl ") + Box("jxlp", BE32(0) + cs.substr(0, 3)) +
           Box("jxlp", BE32(0) + cs.substr(3)), false},
      {"no codestream box", SigBox() + Ftyp("jxl ") + Box("Exif", Zeros(40)), false},
      {"size 0 before the codestream", SigBox() + BE32(0) + "Exif" + Zeros(8) + Box("jxlc", cs), false},
      {"size past the end", SigBox() + BE32(5000) + "Exif" + Zeros(8) + Box("jxlc", cs), false},
      {"size smaller than a header", SigBox() + BE32(4) + "Exif" + Box("jxlc", cs), false},
      {"64-bit size past the end", SigBox() + BE32(1) + "Exif" + BE64(1ull << 62) + Box("jxlc", cs), false},
      {"64-bit size too small", SigBox() + BE32(1) + "Exif" + BE64(12) + Box("jxlc", cs), false},
      {"jxlc without FF 0A", SigBox() + Ftyp("jxl ") + Box("jxlc", "\xFF\x0B" + cs.substr(2)), false},
      {"codestream header truncated", SigBox() + Ftyp("jxl ") + Box("jxlc", cs.substr(0, 3)), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const TResult r = Load(d, "c" + std::to_string(++n) + ".jxl", c.file);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(r.w, 300) << c.what;
      EXPECT_EQ(r.h, 200) << c.what;
      EXPECT_EQ(r.fmt, iifJXL) << c.what;
    } else {
      // A failed walk must not leave iifJXL behind, even where the signature box was good.
      EXPECT_EQ(r.fmt, iifUnknow) << c.what;
    }
  }
}

TEST(ZelImageInfoJxl, RejectsWhatIsNoCodestream) {
  TTempDir d;
  const std::string cs = Stream(SizeHeader(300, 200));
  struct TCase { const char* what; std::string file; };
  TBitWriter cut;  // both sides in 30 bits: 84 bits, more than the 10 bytes of the file
  cut.Bits(0xFF, 8).Bits(0x0A, 8).Bool(false).SizeU32(1u << 30).Bits(0, 3).SizeU32(1u << 30);
  // The 9-byte file still holds the complete 6-byte header, so it is refused for its length alone.
  // In the cut file the 80 bits present end 4 bits short of the width.
  const TCase cases[] = {
      {"shorter than 10 bytes", cs.substr(0, 9)},
      {"FF not followed by 0A", "\xFF\xD9" + cs.substr(2)},
      {"other first byte", "\x01" + cs},
      {"header cut inside the width", cut.bytes.substr(0, 10)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(d, "r.jxl", c.file).ok) << c.what;
  }
  // Exactly 10 bytes hold a whole header: accepted.
  EXPECT_TRUE(Load(d, "ten.jxl", cs.substr(0, 10)).ok);
}

TEST(ZelImageInfoJxl, FoundByContentUnderAnyName) {
  TTempDir d;
  const std::string cs = Stream(SizeHeader(40, 30));
  // Detection is checked on its own first, so a failure here is told apart from one in the reader.
  EXPECT_EQ(DetectImageFormat(d.Write("a.dat", cs)), iifJXL);
  TResult r = Load(d, "b.dat", cs);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.fmt, iifJXL);
  EXPECT_EQ(r.w, 40);
  r = Load(d, "c.bin", SigBox() + Ftyp("jxl ") + Box("jxlc", cs));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.h, 30);
}

namespace {
// Bit depth field: integer 8, 10, 12 or any other 1..64; float otherwise.
void BitDepth(TBitWriter& b, int bits, bool flt = false) {
  b.Bool(flt);
  if (flt) {
    if (bits == 32) b.Bits(0, 2);
    else if (bits == 16) b.Bits(1, 2);
    else b.Bits(3, 2).Bits(bits - 1, 6);
    // Only floats carry these 4 exponent bits. A reader that does not step over them misreads all
    // that follows.
    b.Bits(7, 4);
    return;
  }
  // The three common depths need only a selector; 16 goes out as selector 3 with 15 in 6 bits.
  if (bits == 8) b.Bits(0, 2);
  else if (bits == 10) b.Bits(1, 2);
  else if (bits == 12) b.Bits(2, 2);
  else b.Bits(3, 2).Bits(bits - 1, 6);
}
void Enum(TBitWriter& b, int v) {
  // Values 0 and 1 are the selector itself, 2 to 17 take 4 more bits and 18 to 81 take 6. The
  // unknown type 17 is thus selector 2 with 15.
  if (v < 2) b.Bits(v, 2);
  else if (v < 18) b.Bits(2, 2).Bits(v - 2, 4);
  else b.Bits(3, 2).Bits(v - 18, 6);
}
// A negative type asks for the default alpha channel, for which bits and name are ignored.
struct TExtra { int type; int bits; std::string name; };
// Metadata after a 64 x 48 size header.
std::string Meta(int bits, bool flt, int space, const std::vector<TExtra>& extra, bool extraFields = false) {
  TBitWriter b;
  b.Bits(0xFF, 8).Bits(0x0A, 8).Bool(true).Bits(5, 5).Bits(0, 3).Bits(7, 5);
  b.Bool(false);        // not all default
  b.Bool(extraFields);
  // These optional fields come before the bit depth, so the reader has to get through them to find
  // it. The expected size stays 64 x 48 despite the orientation, intrinsic size and preview given
  // here.
  if (extraFields) {
    b.Bits(5, 3);                                          // orientation
    b.Bool(true).Bool(false).SizeU32(10).Bits(1, 3);       // intrinsic size
    b.Bool(true).Bool(true).Bits(2, 2).Bits(3, 5).Bits(0, 3).Bits(1, 2);  // preview
    b.Bool(true).Bits(2, 2).Bits(24, 10).Bits(1, 2).Bits(3, 2).Bits(0xFFFFFFFF, 32).Bool(true);  // animation
  }
  BitDepth(b, bits, flt);
  b.Bool(true);  // 16-bit buffers
  const size_t n = extra.size();
  // The count fits up to 17 channels: 0 and 1 are the selector, and 4 is stored as 2 in 4 bits.
  if (n < 2) b.Bits(n, 2);
  else b.Bits(2, 2).Bits(n - 2, 4);
  for (const auto& e : extra) {
    if (e.type < 0) {  // default alpha
      b.Bool(true);
      continue;
    }
    b.Bool(false);
    Enum(b, e.type);
    BitDepth(b, e.bits);
    b.Bits(3, 2).Bits(1, 3);  // dim shift 2
    // Name lengths of 1 to 15 take 4 bits and 16 to 47 take 5, stored less 16; longer names do not
    // fit this writer.
    if (e.name.empty()) b.Bits(0, 2);
    else if (e.name.size() < 16) b.Bits(1, 2).Bits(e.name.size(), 4);
    else b.Bits(2, 2).Bits(e.name.size() - 16, 5);
    for (char c : e.name) b.Bits(static_cast<uint8_t>(c), 8);
    // Alpha, spot colour and CFA channels carry data of their own after the name. It has to be
    // consumed for the next channel to start at the right bit.
    if (e.type == 0) b.Bool(true);
    if (e.type == 2) b.Bits(0x3C00, 16).Bits(0, 16).Bits(0, 16).Bits(0x3C00, 16);
    if (e.type == 5) b.Bits(2, 2).Bits(4, 4);
  }
  b.Bool(true);  // XYB
  // Colour space 0 is RGB, 1 grey and 2 XYB; a negative value writes the single bit for the
  // default encoding.
  if (space < 0) {
    b.Bool(true);  // default colour encoding
  } else {
    b.Bool(false).Bool(false);
    Enum(b, space);
    b.Bits(0, 2);  // what follows is not read
  }
  return Stream(b);
}
}  // namespace

TEST(ZelImageInfoJxl, ColourDepthFromMetadata) {
  TTempDir d;
  TBitWriter allDefault;
  allDefault.Bits(0xFF, 8).Bits(0x0A, 8).Bool(true).Bits(5, 5).Bits(0, 3).Bits(7, 5).Bool(true);
  struct TCase { const char* what; std::string file; int32_t depth, type; };
  // The expected depth is the bits per sample times the colour channels, plus alpha and black: RGB
  // 10 with the default 8-bit alpha is 3 * 10 + 8 = 38, and grey 16 with alpha 16 is 32. In the
  // spot and CFA case only the last channel adds to the 24. Channel type 17 adds nothing, but the
  // alpha after it must still be found. The type is 1 for RGB, 7 for grey and 0 for XYB.
  const TCase cases[] = {
      {"all default", Stream(allDefault), 24, 1},
      {"RGB 8", Meta(8, false, 0, {}), 24, 1},
      {"grey 8", Meta(8, false, 1, {}), 8, 7},
      {"grey 16 + alpha 16", Meta(16, false, 1, {{0, 16, ""}}), 32, 7},
      {"RGB 10, default alpha", Meta(10, false, -1, {{-1, 0, ""}}), 38, 1},
      {"RGB 12 + alpha 12", Meta(12, false, 0, {{0, 12, "alpha"}}), 48, 1},
      {"float 32 RGB", Meta(32, true, 0, {}), 96, 1},
      {"float 16 grey", Meta(16, true, 1, {}), 16, 7},
      {"depth, spot, CFA channels not counted", Meta(8, false, 0, {{1, 16, "z"}, {2, 8, "spot"}, {5, 8, ""}, {0, 8, ""}}), 32, 1},
      {"black counted with the colour", Meta(8, false, 0, {{4, 8, "K"}}), 32, 1},
      {"XYB space", Meta(8, false, 2, {}), 24, 0},
      {"extra fields", Meta(8, false, 0, {}, true), 24, 1},
      {"unknown extra channel type", Meta(8, false, 0, {{17, 8, ""}, {0, 8, ""}}), 32, 1},
  };
  for (const auto& c : cases) {
    const TResult r = Load(d, "m.jxl", c.file);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.w, 64) << c.what;
    EXPECT_EQ(r.h, 48) << c.what;
    EXPECT_EQ(r.depth, c.depth) << c.what;
    EXPECT_EQ(r.type, c.type) << c.what;
  }
  // Metadata cut short: the size is still reported, the depth is not.
  const std::string full = Meta(16, false, 1, {{0, 16, "a long channel name"}});
  // The 12 bytes are 96 bits, and the channel name starts at bit 68, so the cut falls inside it.
  // The grey 16-bit depth was already read by then, yet no partial depth may be reported.
  const TResult r = Load(d, "cut.jxl", full.substr(0, 12));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.w, 64);
  EXPECT_EQ(r.depth, 0);
  EXPECT_EQ(r.type, 0);
}
