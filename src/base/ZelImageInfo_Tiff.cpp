// Readers of TIFF, ICNS, JPEG 2000, JPEG XL and the ISO base media image formats.
#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

bool TImageInfo::ReadTIFF(const std::string&) { return false; }
bool TImageInfo::ReadICNS(const std::string&) { return false; }
bool TImageInfo::ReadJPEG2000(const std::string&) { return false; }
bool TImageInfo::ReadJXL(const std::string&) { return false; }
bool TImageInfo::ReadHEIF(const std::string&) { return false; }
