/*
 * Finds the right header reader for an image file and keeps what it reports in TImageInfo.
 * LoadFromFile clears the fields, tries the reader that the extension names and, if that one gives
 * false, the reader that DetectImageFormat picks from the leading bytes; both calls go through
 * CallReader. The readers fill the shared public fields and FFormat themselves. LoadFromFile then
 * derives the aspect ratio from Width and Height, and turns exceptions into the Error text.
 */
#include "ZelImageInfo.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <new>

#include "ZelImageInfo_Stream.h"

using ZelImageInfoStream::TImageFile;

namespace {

bool FileExists(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The comparison is exact, so the caller passes the extension in upper case and without its dot,
// as LoadFromFile does. An extension that is not in the table gives iifUnknow, which sends
// LoadFromFile on to the file's content.
TImageInfoFormat FormatOfExtension(const std::string& ext) {
  static const struct { const char* ext; TImageInfoFormat f; } table[] = {
      {"JPG", iifJPG},   {"JPEG", iifJPG},  {"JPE", iifJPG},  {"JIF", iifJPG},  {"JFIF", iifJPG},
      {"PNG", iifPNG},   {"MNG", iifMNG},   {"JNG", iifJNG},  {"BMP", iifBMP},  {"DIP", iifBMP},
      {"GIF", iifGIF},   {"ICO", iifICO},   {"CUR", iifCUR},  {"PSD", iifPSD},  {"PDD", iifPSD},
      {"TGA", iifTGA},   {"WEBP", iifWEBP}, {"TIF", iifTIFF}, {"TIFF", iifTIFF}, {"DNG", iifTIFF},
      {"CR2", iifTIFF},  {"ICNS", iifICNS}, {"JP2", iifJ2K},  {"J2K", iifJ2K},  {"J2C", iifJ2K},
      {"JPC", iifJ2K},   {"JPX", iifJ2K},   {"JPM", iifJ2K},  {"JXL", iifJXL},  {"HEIF", iifHEIF},
      {"HEIC", iifHEIC}, {"AVIF", iifAVIF}, {"CR3", iifCR3},  {"PBM", iifPBM},  {"PGM", iifPGM},
      {"PPM", iifPPM},   {"PNM", iifPPM},   {"PAM", iifPAM},  {"PFM", iifPFM},  {"XBM", iifXBM},
      {"XPM", iifXPM},
  };
  for (const auto& e : table)
    if (ext == e.ext) return e.f;
  return iifUnknow;
}

// Compares by length and not as C strings, because several signatures hold zero bytes. The caller
// must keep its offset plus n inside the buffer.
bool Eq(const uint8_t* b, const char* s, size_t n) { return std::memcmp(b, s, n) == 0; }

}  // namespace

int32_t ImageRoundClamp(double v) {
  if (std::isnan(v)) return 0;
  // The range is tested before the cast, since converting a double outside the int range is
  // undefined behaviour.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(v));
}

std::string ImageColorTypeToStr(int32_t colorType) {
  static const char* const names[] = {
      "Unknown", "RGB", "CMYK", "HSV", "Lab", "YCbCr", "YCC", "GrayScale", "BlackAndWhite", "Palette",
      "TransparencyMask", "Bitmap", "Indexed", "MultiChannel", "Duotone", "CalibratedRGB",
      "WindowsColorSpace", "ProfileLinked", "ProfileEmbedded"};
  // The limits match the 19 entries of the table; a new name needs the upper limit raised with it.
  if (colorType < 1 || colorType > 18) return names[0];
  return names[colorType];
}

TImageInfoFormat DetectImageFormat(const std::string& fileName) {
  TImageFile f(fileName);
  if (f.Size() < 15) return iifUnknow;
  uint8_t b[15];
  f.Read(b, 15);
  switch (b[0]) {
    // Several formats start with a zero byte, the ISO media files because it is the top byte of a
    // big-endian box size. The icon, cursor, JXL and JPEG 2000 tests leave their answer in r, and
    // the brand test at byte 8 replaces it only on a full match of "ftyp" and the brand.
    case 0x00: {
      TImageInfoFormat r = iifUnknow;
      if (b[2] == 0x01) {
        if (!Eq(b, "\x00\x00\x01\x00", 4)) return r;
        r = iifICO;
      } else if (b[2] == 0x02) {
        if (!Eq(b, "\x00\x00\x02\x00", 4)) return r;
        r = iifCUR;
      }
      if (b[4] == 'J') {
        if (!Eq(b, "\x00\x00\x00\x0C\x4A\x58\x4C\x20\x0D\x0A\x87\x0A", 12)) return r;
        r = iifJXL;
      } else if (b[4] == 'j') {
        if (!Eq(b, "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12)) return r;
        r = iifJ2K;
      }
      switch (b[8]) {
        case 'a': return Eq(b + 4, "ftypavif", 8) ? iifAVIF : r;
        case 'c': return Eq(b + 4, "ftypcrx ", 8) ? iifCR3 : r;
        case 'h': return Eq(b + 4, "ftypheic", 8) ? iifHEIF : r;
        case 'm': return Eq(b + 4, "ftypmif1", 8) ? iifHEIC : r;
        default: return r;
      }
    }
    case '!': return Eq(b, "! XPM2", 6) ? iifXPM : iifUnknow;
    case '/': return Eq(b, "/* XPM */", 9) ? iifXPM : iifUnknow;
    case '8': return Eq(b, "8BPS", 4) ? iifPSD : iifUnknow;
    case 'B': return b[1] == 'M' ? iifBMP : iifUnknow;
    case 'G':
      return Eq(b, "GIF8", 4) && (b[4] == '7' || b[4] == '9') && b[5] == 'a' ? iifGIF : iifUnknow;
    case 'I': return Eq(b, "II*\0", 4) ? iifTIFF : iifUnknow;
    case 'M': return Eq(b, "MM\0*", 4) ? iifTIFF : iifUnknow;
    case 'P':
      // For this family the digit or letter after 'P' alone decides; the plain and the raw
      // variant, such as P3 and P6, give the same format.
      switch (b[1]) {
        case '1': case '4': return iifPBM;
        case '2': case '5': return iifPGM;
        case '3': case '6': return iifPPM;
        case '7': return iifPAM;
        case 'F': case 'f': return iifPFM;
        default: return iifUnknow;
      }
    case 'R': return Eq(b, "RIFF", 4) && Eq(b + 8, "WEBP", 4) ? iifWEBP : iifUnknow;
    case 'i': return Eq(b, "icns", 4) ? iifICNS : iifUnknow;
    case 0x89: return Eq(b, "\x89PNG\r\n\x1A\n", 8) ? iifPNG : iifUnknow;
    case 0x8A: return Eq(b, "\x8AMNG\r\n\x1A\n", 8) ? iifMNG : iifUnknow;
    case 0x8B: return Eq(b, "\x8BJNG\r\n\x1A\n", 8) ? iifJNG : iifUnknow;
    case 0xFF:
      if (b[1] == 0xD8) return iifJPG;
      if (b[1] == 0x0A) return iifJXL;
      return iifUnknow;
    default: return iifUnknow;
  }
}

TImageInfo::TImageInfo(const std::string& fileName) {
  // Tag is set here because Clear leaves it alone, so a caller's value survives later loads.
  Tag = 0;
  Clear();
  if (!fileName.empty()) LoadFromFile(fileName);
}

// Some readers depend on these zeros: ReadJPEG takes a resolution of 0 as "not set yet", and
// ReadPNG takes a size above 0 as proof that it met a header chunk.
void TImageInfo::Clear() {
  FileName.clear();
  Error.clear();
  AspectRatioText.clear();
  Width = Height = ColorDepth = ColorType = ResolutionX = ResolutionY = ImageCount = Quality = 0;
  AspectRatio = 0.0;
  ResolutionUnit = resolutionUnitUnknown;
  FFormat = iifUnknow;
}

bool TImageInfo::CallReader(TImageInfoFormat f, const std::string& fileName) {
  switch (f) {
    case iifJPG: return ReadJPEG(fileName);
    case iifPNG: return ReadPNG(fileName);
    case iifMNG: return ReadMNG(fileName);
    case iifJNG: return ReadJNG(fileName);
    case iifBMP: return ReadBMP(fileName);
    case iifGIF: return ReadGIF(fileName);
    case iifICO: case iifCUR: return ReadICO(fileName);
    case iifPSD: return ReadPSD(fileName);
    case iifTGA: return ReadTGA(fileName);
    case iifWEBP: return ReadWEBP(fileName);
    case iifTIFF: return ReadTIFF(fileName);
    case iifICNS: return ReadICNS(fileName);
    case iifJ2K: return ReadJPEG2000(fileName);
    case iifJXL: return ReadJXL(fileName);
    case iifAVIF: case iifHEIC: case iifHEIF: case iifCR3: return ReadHEIF(fileName);
    case iifPBM: case iifPGM: case iifPPM: case iifPAM: case iifPFM: return ReadPNM(fileName);
    case iifXBM: return ReadXBM(fileName);
    case iifXPM: return ReadXPM(fileName);
    case iifUnknow: break;
  }
  return false;
}

// Returns false with an empty Error when the path is missing or is a directory, so the result must
// be checked as well as Error.
bool TImageInfo::LoadFromFile(const std::string& fileName) {
  bool result = false;
  Clear();
  const std::string ext = UTF8UpperCase(ExtractExtNoDot(fileName));
  if (!FileExists(fileName)) return false;
  FileName = fileName;
  try {
    TImageInfoFormat byExt = FormatOfExtension(ext);
    if (byExt != iifUnknow) result = CallReader(byExt, fileName);
    // The content decides when the extension is unknown or its reader refuses the file: a PNG
    // named "a.jpg" fails the JPEG signature test, is detected as iifPNG and goes to ReadPNG.
    if (!result) {
      TImageInfoFormat f = DetectImageFormat(fileName);
      if (f != iifUnknow) result = CallReader(f, fileName);
    }
    // The test also guards the division. The ratio is the longer side over the shorter, so 1920 x
    // 1080 and 1080 x 1920 both give about 1.78.
    if (Width > 0 && Height > 0) {
      AspectRatio =
          static_cast<double>(std::max(Width, Height)) / static_cast<double>(std::min(Width, Height));
      AspectRatioText = FormatAspectRatio(Width, Height, 2, true, ":");
    }
  } catch (const EFOpenError& e) {
    Error = std::string("Error [EFOpenError]: ") + e.what();
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand before the general one.
    Error = "Error [EOutOfMemory]: Out of memory";
  } catch (const std::exception& e) {
    Error = std::string("Error [Exception]: ") + e.what();
  }
  return result;
}
