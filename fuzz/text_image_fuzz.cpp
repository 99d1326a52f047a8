// Fuzz target for the text image header readers: Netpbm (PBM, PGM, PPM, PAM,
// PFM), XBM and XPM.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> exts = {"pbm", "pgm", "ppm", "pnm", "pam",
                                                "pfm", "xbm", "xpm", "dat"};
  fuzzfile::LoadImageInput(exts, data, size);
  return 0;
}
