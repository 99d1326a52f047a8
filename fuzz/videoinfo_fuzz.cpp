// Fuzz target for the video information object: the input's first byte picks
// the file's extension (and whether Matroska clusters are counted), the rest
// is the file.
// fuzz-link: fileinfo
#include <cstdint>
#include <string>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelVideoInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExt[] = {"avi", "flv", "mpg", "mpeg", "mp4", "mov", "3gp", "divx", "f4v",
                                     "mkv", "webm", "wmv", "ogv", "rm", "rmvb", "xyz", ""};
  if (size == 0) return 0;
  const std::string ext = kExt[data[0] % (sizeof(kExt) / sizeof(kExt[0]))];
  const std::string path = fuzzfile::Scratch().Write(ext, data + 1, size - 1);
  TVideoInfo v;
  v.ReadFramesPerSecondMKV = (data[0] & 0x80) != 0;
  v.ReadFromFile(path);
  fuzzaudio::CheckDuration("video information", v.DurationExact);
  if (v.Bitrate < 0) fuzzaudio::Fault("video information", "negative bit rate");
  if ((v.Width > 0 && v.Height > 0) != !v.AspectRatioStr.empty())
    fuzzaudio::Fault("video information", "aspect ratio text without both sizes");
  if (v.AspectRatioFactor != 0 && v.AspectRatioFactor < 1) fuzzaudio::Fault("video information", "aspect factor below 1");
  return 0;
}
