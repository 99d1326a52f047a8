// Fuzz target for the binary raster header readers (JPEG with its EXIF block,
// PNG, MNG, JNG, BMP, GIF, ICO/CUR, PSD, TGA, WebP).
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> exts = {"jpg", "png", "mng", "jng", "bmp", "gif",
                                                "ico", "cur", "psd", "tga", "webp", "dat"};
  fuzzfile::LoadImageInput(exts, data, size);
  return 0;
}
