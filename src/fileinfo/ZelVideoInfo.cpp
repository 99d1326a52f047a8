/*
 * Turns a file name into picture size, duration, frame rate and bit rate by trying one container
 * reader, then possibly a second. ReadFromFile clears the results, lets the extension choose a
 * reader, and only if that one gives nothing looks at the first bytes for another choice. Readers
 * report through the object's own fields and set Format just before they return true. The aspect
 * ratio and bit rate are derived afterwards from those fields, so they need no work in a reader.
 * AVI, FLV and MPEG are parsed here from fixed offsets, while the MP4, ASF, Ogg and RealMedia
 * readers copy values out of a media reader object.
 */
#include "ZelVideoInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"
#include "ZelMediaInfoASF.h"
#include "ZelMediaInfoMP4.h"
#include "ZelMediaInfoOGG.h"
#include "ZelMediaInfoRM.h"
#include "ZelStreams.h"

namespace {

struct TExtensionEntry {
  const char* Key;
  TVideoInfoFormat Format;
};

// Keys must be upper case and without the dot, since the lookup compares them exactly. An entry is
// only a first guess: a DIVX file that the MP4 reader declines still reaches the signature test,
// which can send it to the AVI reader.
const TExtensionEntry kExtensions[] = {
    {"AVI", vifAVI},  {"FLV", vifFLV},  {"MPG", vifMPG},  {"MPEG", vifMPG}, {"MP4", vifMP4}, {"MP4V", vifMP4},
    {"MOV", vifMP4},  {"M4V", vifMP4},  {"F4V", vifMP4},  {"3GP", vifMP4},  {"3GPP", vifMP4}, {"3G2", vifMP4},
    {"DIVX", vifMP4}, {"MKV", vifMKV},  {"WEBM", vifMKV}, {"WMV", vifWMV},  {"OGV", vifOGV}, {"RM", vifRM},
    {"RMVB", vifRM},  {"RV", vifRM},
};

bool Equal(const uint8_t* b, const char* text, size_t n) { return std::memcmp(b, text, n) == 0; }

// The bits are copied with memcpy because reading a double through a cast integer pointer would
// break the aliasing rules.
double GetBEDouble(const uint8_t* b) {
  const uint64_t bits = GetBE64(b);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

}  // namespace

TVideoInfoFormat VideoFormatFromExtension(const std::string& key) {
  for (const auto& e : kExtensions)
    if (key == e.Key) return e.Format;
  return vifUnknown;
}

// The caller must supply 16 readable bytes, as the ASF and AVI tests look beyond the first few.
TVideoInfoFormat VideoFormatFromSignature(const uint8_t* b, int64_t fileSize) {
  static const uint8_t kASF[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  if (fileSize < 20) return vifUnknown;
  switch (b[0]) {
    case 0x1A: return b[1] == 0x45 && b[2] == 0xDF && b[3] == 0xA3 ? vifMKV : vifUnknown;
    case 0x2E: return Equal(b, ".RMF", 4) ? vifRM : vifUnknown;
    case 0x30:
      // Bytes 10 and 12 are left out of the comparison, so files that differ from the table only
      // there still count as vifWMV.
      for (int i = 0; i < 16; ++i)
        if (i != 10 && i != 12 && b[i] != kASF[i]) return vifUnknown;
      return vifWMV;
    case 0x46: return Equal(b, "FLV", 3) ? vifFLV : vifUnknown;
    case 0x4F: return Equal(b, "OggS", 4) ? vifOGV : vifUnknown;
    case 0x52: return Equal(b, "RIFF", 4) && Equal(b + 8, "AVI ", 4) ? vifAVI : vifUnknown;
    case 0x00: {
      const char* brand = nullptr;
      size_t n = 0;
      // The second letter of the brand at offset 8 picks the one string to compare: "isom" has 's'
      // at b[9] and is tested against "iso", "mp42" has 'p' and is tested against "mp4".
      switch (b[9]) {
        case '4': brand = "M4V", n = 3; break;
        case 'S': brand = "MSNV", n = 4; break;
        case 'g': brand = "3g", n = 2; break;
        case 'p': brand = "mp4", n = 3; break;
        case 's': brand = "iso", n = 3; break;
        case 't': brand = "qt  ", n = 4; break;
        default: break;
      }
      if (b[4] == 'f' && brand != nullptr)
        return Equal(b + 4, "ftyp", 4) && Equal(b + 8, brand, n) ? vifMP4 : vifUnknown;
      // Reached when no "ftyp" test applied; a 1 in the third byte fits an MPEG start code such as
      // 00 00 01 BA. ReadMPEG checks the full code itself.
      return b[2] == 0x01 ? vifMPG : vifUnknown;
    }
    default: return vifUnknown;
  }
}

TVideoInfoFormat SniffVideoFormat(const std::string& fileName) {
  TFileReadStream stream(fileName);
  if (stream.Size() < 20) return vifUnknown;
  uint8_t head[16] = {};
  ReadZeroFilled(stream, head, 16);
  return VideoFormatFromSignature(head, stream.Size());
}

TVideoInfo::TVideoInfo(const std::string& fileName) {
  // Tag and ReadFramesPerSecondMKV are set here and not in Clear, so they survive repeated reads.
  // To have Matroska frames counted, construct without a name, set the flag, then call
  // ReadFromFile.
  Tag = 0;
  ReadFramesPerSecondMKV = false;
  Clear();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TVideoInfo::Clear() {
  Width = Height = Duration = Bitrate = 0;
  DurationExact = FramesPerSecond = AspectRatioFactor = 0;
  AspectRatioStr.clear();
  Error.clear();
  Format = vifUnknown;
}

// Keeps both duration fields in step. A clip of 0.4 seconds gives Duration 0 while DurationExact
// stays above 0, so tests on the two can differ.
void TVideoInfo::SetDuration(double seconds) {
  DurationExact = seconds;
  Duration = RoundHalfEven32(seconds);
}

bool TVideoInfo::ReadFromFile(const std::string& fileName) {
  bool result = false;
  Clear();
  const std::string key = UpperCaseASCII(ExtractExtNoDot(fileName));
  // The results are already cleared here, so a name that is no regular file gives false with an
  // empty Error.
  if (!IsRegularFileName(fileName)) return false;
  // An error raised by the extension's reader leaves the whole block, so the signature is then not
  // tried; only a plain false leads on to it.
  CatchReaderErrors(Error, [&] {
    const TVideoInfoFormat byExtension = VideoFormatFromExtension(key);
    if (byExtension != vifUnknown) result = RunReader(byExtension, fileName);
    if (!result) {
      const TVideoInfoFormat verdict = SniffVideoFormat(fileName);
      if (verdict != vifUnknown) result = RunReader(verdict, fileName);
    }
    // Both sides must be positive, which also keeps the division from meeting a zero. 1920x1080
    // and 1080x1920 give the same factor, about 1.78.
    if (Width > 0 && Height > 0) {
      AspectRatioFactor = double(std::max(Width, Height)) / double(std::min(Width, Height));
      AspectRatioStr = FormatAspectRatio(Width, Height, 2, false, ":");
    }
    if (DurationExact > 0) {
      TFileReadStream stream(fileName);
      // For example, 10,240,000 bytes over 100 seconds are 10,000 KiB, 100 KiB per second and so a
      // Bitrate of 800.
      Bitrate = RoundHalfEven32(double(stream.Size()) * (1.0 / 1024.0) / DurationExact * 8.0);
    }
  });
  return result;
}

bool TVideoInfo::RunReader(TVideoInfoFormat format, const std::string& fileName) {
  switch (format) {
    case vifAVI: return ReadAVI(fileName);
    case vifMP4: return ReadMP4(fileName);
    case vifFLV: return ReadFLV(fileName);
    case vifMKV: return ReadMKV(fileName);
    case vifWMV: return ReadWMV(fileName);
    case vifOGV: return ReadOGV(fileName);
    case vifRM: return ReadRM(fileName);
    case vifMPG: return ReadMPEG(fileName);
    case vifUnknown: break;
  }
  return false;
}

// RIFF AVI: the main header (avih) and the OpenDML frame count (dmlh).
bool TVideoInfo::ReadAVI(const std::string& fileName) {
  TFileReadStream stream(fileName);
  const int64_t size = stream.Size();
  if (size < 100) return false;
  uint8_t h[76];
  ReadZeroFilled(stream, h, 76);
  if (!Equal(h, "RIFF", 4) || !Equal(h + 8, "AVI ", 4) || !Equal(h + 12, "LIST", 4) || !Equal(h + 20, "hdrl", 4) ||
      !Equal(h + 24, "avih", 4))
    return false;
  const uint32_t avihSize = GetLE32(h + 28);
  const int32_t microSecPerFrame = int32_t(GetLE32(h + 32));
  const int32_t totalFrames = int32_t(GetLE32(h + 48));
  const int32_t width = int32_t(GetLE32(h + 64));
  const int32_t height = int32_t(GetLE32(h + 68));
  // The list size counts from the "hdrl" word at offset 20, so that is where the end is measured
  // from.
  const int64_t hdrlEnd = 20 + int64_t(GetLE32(h + 16));
  int64_t extendedFrames = 0;
  // The avih data start at 32; with the usual size of 56 the walk begins at 88.
  int64_t pos = 32 + int64_t(avihSize);
  while (pos < hdrlEnd) {
    uint8_t c[12];
    if (size - pos < 12) break;
    stream.SetPosition(pos);
    ReadZeroFilled(stream, c, 12);
    // Only a run of LIST chunks is followed; the first other chunk ends the search and the avih
    // frame count is used.
    if (!Equal(c, "LIST", 4)) break;
    const int64_t listSize = GetLE32(c + 4);
    if (Equal(c + 8, "odml", 4)) {
      uint8_t d[12];
      if (ReadFull(stream, d, 12) && Equal(d, "dmlh", 4)) extendedFrames = GetLE32(d + 8);
      break;
    }
    if (pos + 12 + listSize > size) break;
    pos += 8 + listSize;
  }
  const double fps = microSecPerFrame > 0 ? 1000000.0 / microSecPerFrame : 0;
  double duration = 0;
  if (fps > 0) {
    // The OpenDML count is preferred because avih may cover only the first RIFF part of a large
    // file. At 40000 microseconds per frame the rate is 25, so 250 frames last 10 seconds.
    if (extendedFrames > 0) duration = double(extendedFrames) / fps;
    else if (totalFrames > 0) duration = double(totalFrames) / fps;
  }
  SetDuration(duration);
  Width = width;
  Height = height;
  FramesPerSecond = fps;
  Format = vifAVI;
  return true;
}

// FLV: the doubles behind four keys of the first (onMetaData) script tag.
bool TVideoInfo::ReadFLV(const std::string& fileName) {
  TFileReadStream stream(fileName);
  const int64_t size = stream.Size();
  if (size < 30) return false;
  uint8_t h[18];
  ReadZeroFilled(stream, h, 18);
  if (!Equal(h, "FLV\x01", 4) || (h[4] != 0x01 && h[4] != 0x04 && h[4] != 0x05)) return false;
  // The first tag starts at 13, after the 9-byte header and a 4-byte size field; its data size is
  // at 14 and its data begin at 24.
  const int64_t dataSize = GetBE24(h + 14);
  if (size < dataSize + 24 + 48) return false;
  stream.SetPosition(24);
  std::string buffer(size_t(dataSize + 24), '\0');
  ReadZeroFilled(stream, buffer.data(), int64_t(buffer.size()));
  const auto* b = reinterpret_cast<const uint8_t*>(buffer.data());
  // The longest access from i is "framerate" with its value, 18 bytes, so stopping 20 before the
  // end keeps every read inside the buffer.
  const int64_t last = int64_t(buffer.size()) - 20;
  // A negative, infinite or NaN value is no value: it stays unknown (0).
  auto value = [b](int64_t at) {
    const double d = GetBEDouble(b + at);
    return std::isfinite(d) && d > 0 ? d : 0.0;
  };
  for (int64_t i = 0; i <= last; ++i) {
    // Each value lies one type byte behind its key: "duration" has 8 letters, so the double is at
    // i + 9.
    if (Equal(b + i, "duration", 8)) SetDuration(value(i + 9));
    else if (Equal(b + i, "framerate", 9)) FramesPerSecond = value(i + 10);
    else if (Equal(b + i, "height", 6)) Height = RoundHalfEven32(value(i + 7));
    else if (Equal(b + i, "width", 5)) Width = RoundHalfEven32(value(i + 6));
    if (i > 125 && Duration > 0 && Width > 0 && Height > 0 && FramesPerSecond > 0) break;
  }
  Format = vifFLV;
  return true;
}

// MPEG-1/2 program or video elementary stream: the first sequence header.
bool TVideoInfo::ReadMPEG(const std::string& fileName) {
  static const double kFrameRates[9] = {0, 23.976024, 24, 25, 29.97003, 30, 50, 59.94, 60};
  if (!IsRegularFileName(fileName)) return false;
  TFileReadStream stream(fileName);
  TWindowReader reader(stream);
  const int64_t size = stream.Size();
  int64_t pos = 0;
  // A program stream or a video stream begins with a start code the walk
  // knows: anything else is no MPEG file.
  auto known = [](uint32_t code) {
    return code == 0x000001B3 || code == 0x000001BA || code == 0x000001BB ||
           (code >= 0x000001BD && code <= 0x000001C0) || code == 0x000001E0;
  };
  uint8_t first[4];
  if (reader.ReadAt(0, first, 4) < 4 || !known(GetBE32(first))) return false;
  for (;;) {
    if (size - pos < 4) break;
    uint8_t c[4];
    reader.ReadAt(pos, c, 4);
    pos += 4;
    const uint32_t code = GetBE32(c);
    // Lower codes, and bytes that are no start code, end the walk; the file still counts as MPEG,
    // with whatever was found so far.
    if (code < 0x000001B3) break;
    if (code == 0x000001B3) {
      if (size - pos < 6) return false;
      uint8_t s[6];
      reader.ReadAt(pos, s, 6);
      // Width and height are 12 bits each, sharing the middle byte: 2D 02 40 gives 45 * 16 + 0 =
      // 720 and 2 * 256 + 64 = 576.
      Width = s[0] * 16 + (s[1] >> 4);
      Height = (s[1] & 0x0F) * 256 + s[2];
      const int32_t rateCode = s[3] & 0x0F;
      if (rateCode >= 1 && rateCode <= 8) FramesPerSecond = kFrameRates[rateCode];
      pos += 6;
    } else if (code == 0x000001BA) {
      if (size - pos < 12) break;
      pos += 8;
    } else if (code == 0x000001BB || (code >= 0x000001BD && code <= 0x000001C0)) {
      if (size - pos < 2) break;
      uint8_t n[2];
      reader.ReadAt(pos, n, 2);
      pos += 2;
      const int64_t length = GetBE16(n);
      // The extra 4 bytes leave room for the next start code after the skipped packet.
      if (size - pos < length + 4) break;
      pos += length;
    } else if (code == 0x000001E0) {
      if (size - pos < 16) break;
      // The video packet is entered, not skipped by its length, because the sequence header is
      // looked for inside it.
      pos += 12;
    } else {
      break;
    }
  }
  Format = vifMPG;
  return true;
}

bool TVideoInfo::ReadMP4(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoMP4 mp4;
  // Must be set before ReadFromFile to have an effect; no tags are needed here.
  mp4.ReadMetaData = false;
  if (!mp4.ReadFromFile(fileName)) return false;
  SetDuration(mp4.DurationExact());
  Width = mp4.Width();
  Height = mp4.Height();
  FramesPerSecond = mp4.VideoFramesPerSecond();
  Format = vifMP4;
  return true;
}

bool TVideoInfo::ReadWMV(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoASF asf;
  if (!asf.ReadFromFile(fileName)) return false;
  // No frame rate is taken from this reader, so FramesPerSecond keeps the 0 from Clear.
  SetDuration(asf.DurationExact);
  Width = asf.Width;
  Height = asf.Height;
  Format = vifWMV;
  return true;
}

bool TVideoInfo::ReadOGV(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoOGG ogg;
  if (!ogg.ReadFromFile(fileName)) return false;
  SetDuration(ogg.GetDuration());
  Width = ogg.GetWidth();
  Height = ogg.GetHeight();
  FramesPerSecond = ogg.GetFrameRate();
  Format = vifOGV;
  return true;
}

bool TVideoInfo::ReadRM(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoRM rm;
  rm.ReadMetaData = false;
  if (!rm.ReadFromFile(fileName)) return false;
  SetDuration(rm.DurationExact);
  Width = rm.Width;
  Height = rm.Height;
  FramesPerSecond = rm.VideoFramesPerSecond;
  Format = vifRM;
  return true;
}
