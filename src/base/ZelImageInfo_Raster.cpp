// Readers of the formats with a fixed binary header: JPEG, PNG, MNG, JNG, BMP,
// GIF, ICO/CUR, PSD, TGA and WebP.
#include <cstring>
#include <cstdlib>
#include <vector>

#include "ZelExifReader.h"
#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

using namespace ZelImageInfoStream;

// Walks the marker segments up to the first frame header (C0 to C3), collecting the resolution
// from APP0 and APP1 on the way. The walk ends at the frame header, so a resolution segment after
// it is not seen.
bool TImageInfo::ReadJPEG(const std::string& fileName) {
  TImageFile f(fileName);
  const int64_t size = f.Size();
  // A position below this limit leaves room for the marker byte and the 8 bytes that the frame
  // header branch reads after it.
  const int64_t limit = size - 8;
  if (limit <= 0) return false;
  uint8_t sig[2];
  f.Read(sig, 2);
  if (sig[0] != 0xFF || sig[1] != 0xD8) return false;
  uint8_t lead = f.U8();
  // Every step moves the position forward: a segment continues at its length
  // field's position plus the length, which is at least the marker's position + 2.
  while (f.Pos() < limit && lead == 0xFF) {
    const uint8_t m = f.U8();
    // These markers stand alone with no length field, so the next byte is already the next lead
    // byte.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
      lead = f.U8();
      continue;
    }
    // A marker may be preceded by extra FF fill bytes; the byte just read then serves as the new
    // lead.
    if (m == 0xFF) {
      lead = 0xFF;
      continue;
    }
    if (m >= 0xC0 && m <= 0xC3) {
      // Steps over the 2-byte segment length and the sample precision. Height is stored before
      // width.
      f.Skip(3);
      Height = static_cast<int32_t>(f.BE16());
      Width = static_cast<int32_t>(f.BE16());
      ColorDepth = f.U8() * 8;
      FFormat = iifJPG;
      ImageCount = 1;
      // The figure is the file size relative to pixels / 1.7 bytes, in percent: 1000 x 1000 pixels
      // in 500000 bytes give 85. It can exceed 100.
      const double pixels = static_cast<double>(Width) * static_cast<double>(Height);
      // A frame of width or height 0 has no quality figure.
      Quality = pixels > 0 ? ImageRoundClamp(static_cast<double>(size) / (pixels / 1.7) * 100.0) : 0;
      return true;
    }
    // The position of the length field, which counts itself; the next segment therefore starts at
    // p + len.
    const int64_t p = f.Pos();
    if (m == 0xE0) {
      const uint32_t len = f.BE16();
      // Skips the 5-byte identifier and the 2-byte version. The values are stored only where none
      // is set yet, so a resolution found earlier is kept.
      f.Skip(7);
      const uint8_t units = f.U8();
      if (ResolutionUnit == resolutionUnitUnknown)
        ResolutionUnit = units == 1 ? resolutionUnitInch : units == 2 ? resolutionUnitCentimeter
                                                                       : resolutionUnitUnknown;
      const int32_t x = static_cast<int32_t>(f.BE16());
      if (ResolutionX == 0) ResolutionX = x;
      const int32_t y = static_cast<int32_t>(f.BE16());
      if (ResolutionY == 0) ResolutionY = y;
      f.Seek(p + len);
      lead = f.U8();
      continue;
    }
    if (m == 0xE1) {
      // Exif is consulted when the unit is unknown or the horizontal value is 0 or 1, a density of
      // 1 by 1 being common where APP0 gives just a pixel aspect ratio. The Exif data starts after
      // the 2-byte length, hence p + 2.
      if (ResolutionUnit == resolutionUnitUnknown || ResolutionX == 0 || ResolutionX == 1) {
        TExifReader exif;
        exif.ReadFromStream(f.Stream(), p + 2);
        if (exif.XResolution > 0) ResolutionX = ImageRoundClamp(exif.XResolution);
        if (exif.YResolution > 0) ResolutionY = ImageRoundClamp(exif.YResolution);
        if (exif.XResolution > 0 || exif.YResolution > 0)
          ResolutionUnit = exif.ResolutionUnitAsTResolutionUnit();
      }
    }
    // The Exif reader works on the same stream and may have moved it, so the position is restored
    // before the length is read.
    f.Seek(p);
    const uint32_t len = f.BE16();
    f.Seek(p + len);
    lead = f.U8();
  }
  return false;
}

// Walks the chunks to the end of the file and does not stop at IHDR, because pHYs comes after it.
// Success depends on a width and height above 0 and not on how the walk ended.
bool TImageInfo::ReadPNG(const std::string& fileName) {
  TImageFile f(fileName);
  const int64_t size = f.Size();
  if (size < 20) return false;
  uint8_t sig[8];
  f.Read(sig, 8);
  if (std::memcmp(sig, "\x89PNG\r\n\x1A\n", 8) != 0) return false;
  int64_t p = 8;
  for (;;) {
    f.Seek(p);
    uint8_t head[8];
    if (f.Read(head, 8) < 8) break;
    const uint32_t len = GetBE32(head);
    if (std::memcmp(head + 4, "pHYs", 4) == 0) {
      uint8_t d[9];
      if (f.Read(d, 9) < 9) break;
      // Unit 1 means pixels per metre, and an inch is 0.0254 m: 2835 gives 72.009, stored as 72.
      // With another unit the values are only a ratio and are left out.
      if (d[8] == 1) {
        ResolutionUnit = resolutionUnitInch;
        ResolutionX = ImageRoundClamp(GetBE32(d) * 0.0254);
        ResolutionY = ImageRoundClamp(GetBE32(d + 4) * 0.0254);
      }
    } else if (std::memcmp(head + 4, "IHDR", 4) == 0) {
      uint8_t d[13];
      if (f.Read(d, 13) < 13) break;
      Width = ClampU32(GetBE32(d));
      Height = ClampU32(GetBE32(d + 4));
      const int32_t depth = d[8];
      // The depth in IHDR is per sample, so it is multiplied by the samples per pixel: depth 8
      // with colour type 6 gives 32. A palette image has one index per pixel.
      switch (d[9]) {
        case 0: ColorDepth = depth; ColorType = 7; break;
        case 2: ColorDepth = depth * 3; ColorType = 1; break;
        case 3: ColorDepth = depth; ColorType = 9; break;
        case 4: ColorDepth = depth * 2; ColorType = 7; break;
        case 6: ColorDepth = depth * 4; ColorType = 1; break;
        default: ColorDepth = depth; break;
      }
    }
    // A chunk is its data plus 12 bytes for length, type and checksum, so p grows even when the
    // data is empty.
    const int64_t next = p + static_cast<int64_t>(len) + 12;
    if (next > size) break;
    p = next;
  }
  if (Width > 0 && Height > 0) {
    ImageCount = 1;
    FFormat = iifPNG;
    return true;
  }
  return false;
}

bool TImageInfo::ReadMNG(const std::string& fileName) {
  TImageFile f(fileName);
  uint8_t sig[8];
  f.Read(sig, 8);
  if (std::memcmp(sig, "\x8AMNG\r\n\x1A\n", 8) != 0) return false;
  // Offsets 18, 22 and 34 are the low halves of big-endian 32-bit fields of the MHDR chunk that
  // begin two bytes earlier: width, height and frame count.
  f.Seek(18);
  Width = static_cast<int32_t>(f.BE16());
  f.Seek(22);
  Height = static_cast<int32_t>(f.BE16());
  f.Seek(34);
  ImageCount = static_cast<int32_t>(f.BE16());
  if (Width > 0 && Height > 0) {
    FFormat = iifMNG;
    return true;
  }
  return false;
}

bool TImageInfo::ReadJNG(const std::string& fileName) {
  TImageFile f(fileName);
  uint8_t sig[8];
  f.Read(sig, 8);
  if (std::memcmp(sig, "\x8BJNG\r\n\x1A\n", 8) != 0) return false;
  uint8_t d[24];
  // JHDR has to be the first chunk. In d its data starts at 8, after the chunk's length and type,
  // with the colour type at 16 and the sample depth at 17.
  if (f.Read(d, 24) < 24 || std::memcmp(d + 4, "JHDR", 4) != 0) return false;
  Width = ClampU32(GetBE32(d + 8));
  Height = ClampU32(GetBE32(d + 12));
  ColorDepth = d[17];
  switch (d[16]) {
    case 8: case 12: ColorType = 7; break;
    case 10: case 14: ColorType = 5; break;
    default: break;
  }
  ImageCount = 1;
  Quality = 100;
  if (Width > 0 && Height > 0) {
    FFormat = iifJNG;
    return true;
  }
  return false;
}

bool TImageInfo::ReadBMP(const std::string& fileName) {
  TImageFile f(fileName);
  uint8_t h[74];
  if (f.Read(h, 14) < 14 || h[0] != 'B' || h[1] != 'M') return false;
  if (f.Read(h + 14, 40) < 40) return false;
  Width = static_cast<int32_t>(GetLE32(h + 18));
  // A negative height marks rows stored from the top down. It is widened to 64 bits so that
  // negating the lowest 32-bit value cannot overflow.
  const int64_t height = static_cast<int32_t>(GetLE32(h + 22));
  Height = ClampU32(static_cast<uint64_t>(height < 0 ? -height : height));
  ColorDepth = static_cast<int32_t>(GetLE16(h + 28));
  FFormat = iifBMP;
  ImageCount = 1;
  Quality = 100;
  const uint32_t headerSize = GetLE32(h + 14);
  if (headerSize > 16) {
    const int32_t xppm = static_cast<int32_t>(GetLE32(h + 38));
    const int32_t yppm = static_cast<int32_t>(GetLE32(h + 42));
    if (xppm > 0) {
      // The file gives pixels per metre and a metre has 39.3701 inches: 2835 becomes 72.
      ResolutionX = ImageRoundClamp(xppm / 39.3701);
      ResolutionUnit = resolutionUnitInch;
    }
    if (yppm > 0) {
      ResolutionY = ImageRoundClamp(yppm / 39.3701);
      ResolutionUnit = resolutionUnitInch;
    }
  }
  if (headerSize <= 40) {
    ColorType = 1;
    return true;
  }
  // The colour space field is at 56 in the info header, 70 in the file, past the 54 bytes read so
  // far. These 20 bytes just fill the 74-byte buffer.
  if (f.Read(h + 54, 20) < 20) return false;
  switch (GetLE32(h + 70)) {
    case 0: ColorType = 15; break;
    case 0x73524742: ColorType = 1; break;
    case 0x57696E20: ColorType = 16; break;
    case 0x4C494E4B: ColorType = 17; break;
    case 0x4D424544: ColorType = 18; break;
    default: break;
  }
  return true;
}

bool TImageInfo::ReadGIF(const std::string& fileName) {
  TImageFile f(fileName);
  uint8_t h[13];
  f.Read(h, 13);
  if (std::memcmp(h, "GIF89a", 6) != 0 && std::memcmp(h, "GIF87a", 6) != 0) return false;
  const uint8_t packed = h[10];
  ColorDepth = (packed & 7) + 1;
  Width = static_cast<int32_t>(GetLE16(h + 6));
  Height = static_cast<int32_t>(GetLE16(h + 8));
  // Bit 7 announces a global colour table of 3-byte entries, whose number is 2 to the power of the
  // low three bits plus 1. A packed byte of F7 gives depth 8 and skips 768 bytes.
  if (packed & 0x80) f.Skip(3LL << ((packed & 7) + 1));
  ColorType = 1;
  Quality = 100;
  // Count the bytes 2C 00 00 in the rest of the file, a block at a time, so
  // that a big file is never held in memory at once.
  int64_t count = 0;
  std::vector<uint8_t> buf(1 << 16);
  uint8_t prev[2] = {0xFF, 0xFF};  // the last two bytes of the previous block
  int64_t carried = 0;
  for (;;) {
    const int64_t got = f.Read(buf.data(), static_cast<int64_t>(buf.size()));
    if (got <= 0) break;
    for (int64_t i = 0; i < got; ++i) {
      const uint8_t b = buf[static_cast<size_t>(i)];
      // 2C opens an image descriptor and the next two bytes are its left position, so the pattern
      // stands for a frame at column 0. Keeping prev across reads lets a pattern split between two
      // blocks count too.
      if (b == 0x00 && prev[1] == 0x00 && prev[0] == 0x2C && carried >= 2) ++count;
      prev[0] = prev[1];
      prev[1] = b;
      ++carried;
    }
  }
  ImageCount = ClampU32(static_cast<uint64_t>(count));
  if (Width > 0 && Height > 0) {
    FFormat = iifGIF;
    return true;
  }
  return false;
}

bool TImageInfo::ReadICO(const std::string& fileName) {
  // The icon directory is parsed here: for each image the width, height and bits
  // per pixel come from the image's own header (a BITMAPINFOHEADER or a PNG
  // IHDR), or from its directory entry when the header cannot be read.
  try {
    // The content tells icon from cursor, since both extensions lead to this reader; kind also
    // becomes the reported format.
    const TImageInfoFormat kind = DetectImageFormat(fileName);
    if (kind != iifICO && kind != iifCUR) return false;
    TImageFile f(fileName);
    const int64_t size = f.Size();
    f.Seek(4);
    const uint32_t count = f.LE16();
    // The 6-byte header and 16 bytes per entry must fit in the file: 3 images need at least 54
    // bytes.
    if (count == 0 || 6 + static_cast<int64_t>(count) * 16 > size) return false;
    int32_t bestW = -1, bestH = 0, bestBpp = 0;
    for (uint32_t i = 0; i < count; ++i) {
      f.Seek(6 + static_cast<int64_t>(i) * 16);
      uint8_t e[16];
      f.Read(e, 16);
      // A size byte cannot hold 256, so 0 stands for it.
      int32_t w = e[0] == 0 ? 256 : e[0];
      int32_t h = e[1] == 0 ? 256 : e[1];
      // In a cursor's entry these bytes hold the hot spot and not a depth.
      int32_t bpp = kind == iifICO ? static_cast<int32_t>(GetLE16(e + 6)) : 0;
      const uint32_t bytes = GetLE32(e + 8);
      const int64_t off = GetLE32(e + 12);
      if (off + 8 > size || bytes < 8) return false;  // the image lies outside the file
      f.Seek(off);
      uint8_t d[32];
      const int64_t got = f.Read(d, 32);
      if (got >= 24 && std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        w = ClampU32(GetBE32(d + 16));
        h = ClampU32(GetBE32(d + 20));
        if (got >= 26) {
          // Samples per pixel by PNG colour type; 0 marks the undefined types 1 and 5, which give
          // no depth.
          static const int samples[] = {1, 0, 3, 1, 2, 0, 4};
          const int ct = d[25];
          bpp = ct <= 6 && samples[ct] ? d[24] * samples[ct] : 0;
        }
      } else if (got >= 16 && GetLE32(d) >= 40) {
        w = static_cast<int32_t>(GetLE32(d + 4));
        // The stored height covers the colour rows and the mask rows below them, so 64 means a
        // 32-pixel image.
        const int64_t hh = static_cast<int32_t>(GetLE32(d + 8));
        h = ClampU32(static_cast<uint64_t>(hh < 0 ? -hh : hh) / 2);
        bpp = static_cast<int32_t>(GetLE16(d + 14));
      } else {
        // One image with neither header makes the whole file fail; the size from its directory
        // entry is not used instead.
        return false;
      }
      switch (bpp) {
        case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
        default: bpp = 0;
      }
      // The widest image represents the file. The test is strict, so of several with the same
      // width the first in the directory wins, whatever its depth.
      if (w > bestW) {
        bestW = w;
        bestH = h;
        bestBpp = bpp;
      }
    }
    Width = bestW;
    Height = bestH;
    ColorDepth = bestBpp;
    FFormat = kind;
    ImageCount = static_cast<int32_t>(count);
    Quality = 100;
    return true;
  } catch (...) {
    return false;
  }
}

bool TImageInfo::ReadPSD(const std::string& fileName) {
  TImageFile f(fileName);
  if (f.Size() < 26) return false;
  uint8_t h[26];
  f.Read(h, 26);
  if (std::memcmp(h, "8BPS", 4) != 0) return false;
  // Height is stored before width. The depth at offset 22 is per channel and is reported as it is,
  // so an 8-bit RGB document gives 8.
  Height = ClampU32(GetBE32(h + 14));
  Width = ClampU32(GetBE32(h + 18));
  ColorDepth = static_cast<int32_t>(GetBE16(h + 22));
  switch (GetBE16(h + 24)) {
    case 0: ColorType = 11; break;
    case 1: ColorType = 7; break;
    case 2: ColorType = 12; break;
    case 3: ColorType = 1; break;
    case 4: ColorType = 2; break;
    case 7: ColorType = 13; break;
    case 8: ColorType = 14; break;
    case 9: ColorType = 4; break;
    default: break;
  }
  ImageCount = 1;
  FFormat = iifPSD;
  return true;
}

// No signature is checked, and DetectImageFormat never answers iifTGA, so LoadFromFile gets here
// only by extension. Any file of at least 18 bytes is accepted.
bool TImageInfo::ReadTGA(const std::string& fileName) {
  TImageFile f(fileName);
  uint8_t h[18];
  if (f.Read(h, 18) < 18) return false;
  Width = static_cast<int32_t>(GetLE16(h + 12));
  Height = static_cast<int32_t>(GetLE16(h + 14));
  ColorDepth = h[16];
  FFormat = iifTGA;
  ImageCount = 1;
  Quality = 100;
  switch (h[2]) {
    case 1: case 9: case 32: case 33: ColorType = 9; break;
    case 2: case 10: ColorType = 1; break;
    case 3: case 11: ColorType = 7; break;
    default: break;
  }
  return true;
}

bool TImageInfo::ReadWEBP(const std::string& fileName) {
  TImageFile f(fileName);
  if (f.Size() < 32) return false;
  uint8_t h[32];
  f.Read(h, 32);
  if (std::memcmp(h, "RIFF", 4) != 0 || GetLE32(h + 4) == 0 || std::memcmp(h + 8, "WEBP", 4) != 0)
    return false;
  if (std::memcmp(h + 12, "VP8X", 4) == 0) {
    // The extended header stores each canvas side minus 1 in 24 little-endian bits: 7F 07 00 is
    // 1919, so the width is 1920.
    Width = static_cast<int32_t>((h[24] | (h[25] << 8) | (h[26] << 16)) + 1);
    Height = static_cast<int32_t>((h[27] | (h[28] << 8) | (h[29] << 16)) + 1);
  } else if (std::memcmp(h + 12, "VP8L", 4) == 0) {
    // After a signature byte at 20 the lossless stream packs width minus 1 and height minus 1 into
    // 14 bits each.
    const uint32_t v = GetLE32(h + 21);
    Width = static_cast<int32_t>(v & 0x3FFF) + 1;
    Height = static_cast<int32_t>((v >> 14) & 0x3FFF) + 1;
    ColorType = 1;
  } else if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
    // The top two bits of each lossy field are a scaling hint and are masked off. The size is
    // stored directly here, with no 1 to add.
    Width = static_cast<int32_t>(GetLE16(h + 26) & 0x3FFF);
    Height = static_cast<int32_t>(GetLE16(h + 28) & 0x3FFF);
    ColorType = 5;
  } else {
    return false;
  }
  ColorDepth = 24;
  Quality = 100;
  FFormat = iifWEBP;
  ImageCount = 1;
  return true;
}
