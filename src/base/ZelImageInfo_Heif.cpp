// Reader of the ISO base media image formats (HEIF, HEIC, AVIF, CR3), through
// the box reader of the media unit.
#include "ZelImageInfo.h"
#include "ZelMediaInfoMP4.h"

bool TImageInfo::ReadHEIF(const std::string& fileName) {
  // A missing or unreadable file gives false from the media reader.
  TMediaInfoMP4 media;
  media.ReadMetaData = false;
  if (!media.ReadFromFile(fileName)) return false;
  Width = media.Width();
  Height = media.Height();
  ImageCount = media.ImageCount();
  ColorDepth = media.ColorDepth();
  ResolutionX = media.ResolutionX();
  ResolutionY = media.ResolutionY();
  ResolutionUnit = resolutionUnitInch;
  const std::string& brand = media.MajorBrand();
  if (brand == "msf1" || brand == "mif1") {
    FFormat = iifHEIC;
  } else if (brand == "hevx" || brand == "hevs" || brand == "hevm" || brand == "hevc" || brand == "heix" ||
             brand == "heis" || brand == "heim" || brand == "heic") {
    FFormat = iifHEIF;
  } else if (brand == "crx ") {
    FFormat = iifCR3;
  } else if (brand == "avif") {
    FFormat = iifAVIF;
  }
  return true;
}
