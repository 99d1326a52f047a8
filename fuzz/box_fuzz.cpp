// Fuzz target for the box- and element-structured image readers: JPEG 2000,
// JPEG XL, the ISO base media image formats (HEIF, HEIC, AVIF, CR3) and ICNS.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> exts = {"jp2", "j2k", "jpx", "jpm", "jxl", "heif",
                                                "heic", "avif", "cr3", "icns", "dat"};
  fuzzfile::LoadImageInput(exts, data, size);
  return 0;
}
