// Reader of JPEG XL files: the bare codestream (FF 0A) or the box container
// whose "jxlc" box, or "jxlp" boxes, hold it. The pixel size comes from the
// codestream's size header; the colour depth from the image metadata that
// follows it.
#include <cstring>
#include <vector>

#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

using namespace ZelImageInfoStream;

namespace {

// Boxes the container walk visits at most before giving up on a codestream.
constexpr int64_t kMaxJxlBoxes = 100000;
// Codestream bytes read for the headers. The size header takes at most 9
// bytes after the signature; the metadata is longer only with many named
// extra channels, and when it runs past this window the depth is simply not
// reported.
constexpr int64_t kJxlHeaderWindow = 65536;

// Bits are taken from the least significant end of each byte first. Reading
// past the end of the data gives zeros and sets the overrun flag.
class TJxlBits {
 public:
  TJxlBits(const uint8_t* data, size_t size) : p_(data), bits_(static_cast<uint64_t>(size) * 8) {}

  uint64_t Bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= bits_) {
        over_ = true;
        return v;
      }
      v |= static_cast<uint64_t>((p_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
      ++pos_;
    }
    return v;
  }
  bool Bool() { return Bits(1) != 0; }
  void Skip(uint64_t n) {
    if (n > bits_ - (pos_ < bits_ ? pos_ : bits_)) {
      pos_ = bits_;
      over_ = true;
    } else {
      pos_ += n;
    }
  }
  bool Over() const { return over_; }

  // One of four distributions chosen by a 2-bit selector; bits 0 means the
  // distribution is the constant offset alone.
  struct TDist { int bits; uint32_t offset; };
  uint64_t U32(const TDist (&d)[4]) {
    const TDist& x = d[Bits(2)];
    return x.offset + (x.bits > 0 ? Bits(x.bits) : 0);
  }
  // Enumerated values share one distribution.
  uint64_t Enum() {
    static constexpr TDist kEnum[4] = {{0, 0}, {0, 1}, {4, 2}, {6, 18}};
    return U32(kEnum);
  }

 private:
  const uint8_t* p_;
  uint64_t bits_;
  uint64_t pos_ = 0;
  bool over_ = false;
};

constexpr TJxlBits::TDist kSizeDist[4] = {{9, 1}, {13, 1}, {18, 1}, {30, 1}};

// The seven fixed ratios of width to height a size header may name.
constexpr uint32_t kRatioNum[8] = {0, 1, 12, 4, 3, 16, 5, 2};
constexpr uint32_t kRatioDen[8] = {1, 1, 10, 3, 2, 9, 4, 1};

// Size header (also the form of the intrinsic size). False when the data ends
// inside it.
bool JxlSize(TJxlBits& b, uint64_t& width, uint64_t& height) {
  const bool small = b.Bool();
  height = small ? (b.Bits(5) + 1) * 8 : b.U32(kSizeDist);
  const uint64_t ratio = b.Bits(3);
  if (ratio == 0)
    width = small ? (b.Bits(5) + 1) * 8 : b.U32(kSizeDist);
  else
    width = height * kRatioNum[ratio] / kRatioDen[ratio];
  return !b.Over();
}

void JxlPreview(TJxlBits& b) {
  static constexpr TJxlBits::TDist kDiv8[4] = {{0, 16}, {0, 32}, {5, 1}, {9, 33}};
  static constexpr TJxlBits::TDist kFull[4] = {{6, 1}, {8, 65}, {10, 321}, {12, 1345}};
  const bool div8 = b.Bool();
  b.U32(div8 ? kDiv8 : kFull);
  if (b.Bits(3) == 0) b.U32(div8 ? kDiv8 : kFull);
}

void JxlAnimation(TJxlBits& b) {
  static constexpr TJxlBits::TDist kNum[4] = {{0, 100}, {0, 1000}, {10, 1}, {30, 1}};
  static constexpr TJxlBits::TDist kDen[4] = {{0, 1}, {0, 1001}, {8, 1}, {10, 1}};
  static constexpr TJxlBits::TDist kLoops[4] = {{0, 0}, {3, 0}, {16, 0}, {32, 0}};
  b.U32(kNum);
  b.U32(kDen);
  b.U32(kLoops);
  b.Bool();  // time codes
}

// Bits per sample of a sample format (integer or floating point).
uint64_t JxlBitDepth(TJxlBits& b) {
  static constexpr TJxlBits::TDist kInt[4] = {{0, 8}, {0, 10}, {0, 12}, {6, 1}};
  static constexpr TJxlBits::TDist kFloat[4] = {{0, 32}, {0, 16}, {0, 24}, {6, 1}};
  if (!b.Bool()) return b.U32(kInt);
  const uint64_t bits = b.U32(kFloat);
  b.Bits(4);  // exponent bits
  return bits;
}

struct TJxlColour {
  int32_t depth = 0;  // bits per pixel of the colour, black and alpha samples
  int32_t type = 0;   // colour-type code
};

// Image metadata after the size header. Depth 0 when it cannot be read whole.
TJxlColour JxlMetadata(TJxlBits& b) {
  TJxlColour r;
  enum : uint64_t { kAlpha = 0, kSpot = 2, kBlack = 4, kCfa = 5 };
  uint64_t sampleBits = 8, extraBits = 0, space = 0;
  if (!b.Bool()) {
    if (b.Bool()) {  // extra fields
      b.Bits(3);     // orientation
      if (b.Bool()) {
        uint64_t w = 0, h = 0;
        JxlSize(b, w, h);  // intrinsic size
      }
      if (b.Bool()) JxlPreview(b);
      if (b.Bool()) JxlAnimation(b);
    }
    sampleBits = JxlBitDepth(b);
    b.Bool();  // 16-bit buffers suffice
    static constexpr TJxlBits::TDist kCount[4] = {{0, 0}, {0, 1}, {4, 2}, {12, 1}};
    const uint64_t extra = b.U32(kCount);
    for (uint64_t i = 0; i < extra && !b.Over(); ++i) {
      if (b.Bool()) {  // the default: an 8-bit alpha channel
        extraBits += 8;
        continue;
      }
      const uint64_t type = b.Enum();
      if (type > 63) return r;
      const uint64_t bits = JxlBitDepth(b);
      static constexpr TJxlBits::TDist kShift[4] = {{0, 0}, {0, 3}, {0, 4}, {3, 1}};
      b.U32(kShift);
      static constexpr TJxlBits::TDist kName[4] = {{0, 0}, {4, 0}, {5, 16}, {10, 48}};
      b.Skip(b.U32(kName) * 8);
      if (type == kAlpha) b.Bool();        // premultiplied
      if (type == kSpot) b.Skip(4 * 16);   // colour and solidity
      if (type == kCfa) {
        static constexpr TJxlBits::TDist kCfaDist[4] = {{0, 1}, {2, 0}, {4, 3}, {8, 19}};
        b.U32(kCfaDist);
      }
      if (type == kAlpha || type == kBlack) extraBits += bits;
    }
    b.Bool();  // XYB coded
    if (!b.Bool()) {  // colour encoding not the default
      b.Bool();       // ICC profile follows
      space = b.Enum();
    }
  }
  if (b.Over()) return r;
  const uint64_t channels = space == 1 ? 1 : 3;  // 1 is grey
  const uint64_t depth = sampleBits * channels + extraBits;
  r.depth = ClampU32(depth);
  r.type = space == 0 ? 1 : space == 1 ? 7 : 0;
  return r;
}

}  // namespace

bool TImageInfo::ReadJXL(const std::string& fileName) {
  TImageFile f(fileName);
  const int64_t size = f.Size();
  if (size < 10) return false;
  // The first bytes of the codestream, at most one header window.
  std::vector<uint8_t> buf;
  auto take = [&](int64_t from, int64_t end) {
    const int64_t room = kJxlHeaderWindow - static_cast<int64_t>(buf.size());
    const int64_t n = end - from < room ? end - from : room;
    if (n <= 0) return;
    const size_t at = buf.size();
    buf.resize(at + static_cast<size_t>(n));
    f.Seek(from);
    buf.resize(at + static_cast<size_t>(f.Read(buf.data() + at, n)));
  };
  const uint8_t first = f.U8();
  if (first == 0xFF) {
    take(0, size);
  } else if (first == 0x00) {
    // A container: the codestream is the payload of a "jxlc" box, or split
    // over "jxlp" boxes (each payload after a 4-byte part index whose top bit
    // marks the last part) that are joined in order.
    uint32_t parts = 0;
    int64_t s = 0;
    for (int64_t n = 0; n < kMaxJxlBoxes; ++n) {
      f.Seek(s);
      uint8_t h[8];
      if (f.Read(h, 8) < 8) return false;
      uint64_t len = GetBE32(h);
      int64_t head = 8;
      if (len == 1) {  // the 64-bit size follows the type
        uint8_t x[8];
        if (f.Read(x, 8) < 8) return false;
        len = (static_cast<uint64_t>(GetBE32(x)) << 32) | GetBE32(x + 4);
        head = 16;
      }
      // Size 0 runs to the end of the file; so does a size past the end.
      const int64_t end = len == 0 || len > static_cast<uint64_t>(size - s) ? size : s + static_cast<int64_t>(len);
      if (std::memcmp(h + 4, "ftyp", 4) == 0) {
        uint8_t b[12];
        f.Read(b, 12);
        if (std::memcmp(b, "jxl ", 4) != 0) return false;
      } else if (std::memcmp(h + 4, "jxlc", 4) == 0) {
        if (parts == 0) take(s + head, end);
        break;
      } else if (std::memcmp(h + 4, "jxlp", 4) == 0) {
        uint8_t x[4];
        if (f.Read(x, 4) < 4) break;
        const uint32_t index = GetBE32(x);
        if ((index & 0x7FFFFFFFu) != parts) break;  // parts out of order: keep what is joined
        ++parts;
        take(s + head + 4, end);
        if ((index & 0x80000000u) != 0 || static_cast<int64_t>(buf.size()) >= kJxlHeaderWindow) break;
      }
      // A size smaller than the box header, or an end that leaves no room
      // for another header, ends the walk.
      if (len < static_cast<uint64_t>(head) || len > static_cast<uint64_t>(size - s)) break;
      if (size - s - static_cast<int64_t>(len) < 8) break;
      s += static_cast<int64_t>(len);
    }
  }
  if (buf.size() < 2 || buf[0] != 0xFF || buf[1] != 0x0A) return false;
  TJxlBits b(buf.data() + 2, buf.size() - 2);
  uint64_t w = 0, h = 0;
  if (!JxlSize(b, w, h)) return false;
  Width = ClampU32(w);
  Height = ClampU32(h);
  if (Width <= 0 || Height <= 0) return false;
  const TJxlColour c = JxlMetadata(b);
  if (c.depth > 0) {
    ColorDepth = c.depth;
    if (c.type != 0) ColorType = c.type;
  }
  ImageCount = 1;
  FFormat = iifJXL;
  return true;
}
