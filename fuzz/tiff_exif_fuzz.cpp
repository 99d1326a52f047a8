// Fuzz target for the TIFF header reader and the EXIF directory reader. The
// first byte picks the extension (bits 0-1) and the EXIF reader's options
// (bits 2-7); the rest is read both as an image file and as an EXIF stream.
#include <sstream>

#include "FuzzImage.h"
#include "ZelExifReader.h"

namespace {

void ExifFault(const char* what) {
  std::fprintf(stderr, "EXIF reader fault: %s\n", what);
  std::abort();
}

void ReadExif(uint8_t sel, const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  TExifReader exif;
  exif.SkipExifHeader = (sel & 0x04) != 0;
  exif.SkipTiffHeader = (sel & 0x08) != 0;
  exif.SwapBytes = (sel & 0x10) != 0;
  exif.DataValueOffsetsRelativeToIFD = (sel & 0x20) == 0;
  exif.ReadOnlyFirstIFD = (sel & 0x40) == 0;
  const int64_t base = (sel & 0x80) != 0 ? 3 : 0;
  const bool ok = exif.ReadFromStream(in, base);
  if (ok && (exif.Count() == 0 || exif.DirectoryCount() == 0)) ExifFault("success without entries");
  for (const TExifItem& it : exif.Items) {
    if (it.Directory >= exif.Directories.size()) ExifFault("entry of a directory that was not read");
    if (it.Position < base || it.Position + 12 > static_cast<int64_t>(size)) ExifFault("entry outside the stream");
  }
  (void)exif.ResolutionUnitAsString();
  // A second read appends to what the first one found.
  const int32_t before = exif.Count();
  std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
  exif.ReadFromStream(again, base);
  if (exif.Count() < before) ExifFault("second read lost entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> exts = {"tif", "dng", "cr2", "dat"};
  if (size < 1) return 0;
  fuzzfile::LoadImageInput(exts, data, size);
  ReadExif(data[0], data + 1, size - 1);
  return 0;
}
