// Readers of the image formats whose header is text: Netpbm, XBM and XPM.
#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

bool TImageInfo::ReadPNM(const std::string&) { return false; }
bool TImageInfo::ReadXBM(const std::string&) { return false; }
bool TImageInfo::ReadXPM(const std::string&) { return false; }
