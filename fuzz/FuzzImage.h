// One image fuzz input: the first byte picks the file name extension from the
// family's list (the last entry is an extension no reader knows, so that the
// readers are also chosen by content), the rest is the file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "ZelImageInfo.h"

namespace fuzzfile {

inline void ImageFault(const char* what, const TImageInfo& info) {
  std::fprintf(stderr, "image reader fault: %s (format %d, %dx%d, error \"%s\")\n", what,
               static_cast<int>(info.Format()), info.Width, info.Height, info.Error.c_str());
  std::abort();
}

inline void LoadImageInput(const std::vector<std::string>& exts, const uint8_t* data, size_t size) {
  if (size < 1 || exts.empty()) return;
  const std::string& ext = exts[data[0] % exts.size()];
  const std::string path = Scratch().Write(ext, data + 1, size - 1);
  TImageInfo info;
  info.Tag = 77;
  const bool ok = info.LoadFromFile(path);
  // The readers never throw on a readable file: bad content is a false result.
  if (!info.Error.empty()) ImageFault("exception", info);
  // The one documented exception: an ISO base media file of a brand the box
  // reader takes but that names no image format (an MP4 named .heic) is read
  // with its size and no format.
  const bool isoMedia = size >= 9 && std::memcmp(data + 5, "ftyp", 4) == 0;
  if (ok && info.Format() == iifUnknow && !isoMedia) ImageFault("success without a format", info);
  if (info.FileName != path || info.Tag != 77) ImageFault("file name or tag lost", info);
  if (info.Width > 0 && info.Height > 0) {
    if (!(info.AspectRatio >= 1.0) || info.AspectRatioText.empty()) ImageFault("aspect ratio", info);
  } else if (info.AspectRatio != 0.0 || !info.AspectRatioText.empty()) {
    ImageFault("aspect ratio without a size", info);
  }
  (void)ImageColorTypeToStr(info.ColorType);
  (void)DetectImageFormat(path);
}

}  // namespace fuzzfile
