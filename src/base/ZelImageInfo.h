// Image header reader: format, pixel size, colour depth and type, resolution,
// image count and a quality figure of an image file, read from its header only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ZelBasic.h"
#include "ZelStreams.h"

enum TImageInfoFormat : int32_t {
  iifUnknow = 0,
  iifJPG = 1,
  iifPNG = 2,
  iifBMP = 3,
  iifGIF = 4,
  iifTIFF = 5,
  iifICO = 6,
  iifCUR = 7,
  iifPSD = 8,
  iifTGA = 9,
  iifWEBP = 10,
  iifPBM = 11,
  iifPGM = 12,
  iifPPM = 13,
  iifPAM = 14,
  iifPFM = 15,
  iifICNS = 16,
  iifMNG = 17,
  iifJNG = 18,
  iifJ2K = 19,
  iifJXL = 20,
  iifXPM = 21,
  iifXBM = 22,
  iifAVIF = 23,
  iifHEIC = 24,
  iifHEIF = 25,
  iifCR3 = 26
};

// The readers raise EFOpenError (ZelStreams) when a file cannot be opened;
// LoadFromFile turns it into the Error text.

// The name of a colour-type code ("Unknown" outside 1..18).
std::string ImageColorTypeToStr(int32_t colorType);
// The format told by the first 15 bytes of the file.
TImageInfoFormat DetectImageFormat(const std::string& fileName);

class TImageInfo {
 public:
  explicit TImageInfo(const std::string& fileName = std::string());

  void Clear();
  bool LoadFromFile(const std::string& fileName);

  TImageInfoFormat Format() const { return FFormat; }

  // Format readers, one per format family.
  bool ReadJPEG(const std::string& fileName);
  bool ReadPNG(const std::string& fileName);
  bool ReadMNG(const std::string& fileName);
  bool ReadJNG(const std::string& fileName);
  bool ReadBMP(const std::string& fileName);
  bool ReadGIF(const std::string& fileName);
  bool ReadICO(const std::string& fileName);
  bool ReadPSD(const std::string& fileName);
  bool ReadTGA(const std::string& fileName);
  bool ReadWEBP(const std::string& fileName);
  bool ReadTIFF(const std::string& fileName);
  bool ReadICNS(const std::string& fileName);
  bool ReadJPEG2000(const std::string& fileName);
  bool ReadJXL(const std::string& fileName);
  bool ReadHEIF(const std::string& fileName);
  bool ReadPNM(const std::string& fileName);
  bool ReadXBM(const std::string& fileName);
  bool ReadXPM(const std::string& fileName);

  std::string FileName;
  TResolutionUnit ResolutionUnit = resolutionUnitUnknown;
  int32_t Width = 0;
  int32_t Height = 0;
  double AspectRatio = 0.0;
  std::string AspectRatioText;
  int32_t ColorDepth = 0;
  int32_t ColorType = 0;
  int32_t ResolutionX = 0;
  int32_t ResolutionY = 0;
  int32_t ImageCount = 0;
  int32_t Quality = 0;
  std::string Error;
  int32_t Tag = 0;

 private:
  bool CallReader(TImageInfoFormat f, const std::string& fileName);
  TImageInfoFormat FFormat = iifUnknow;
};

// Rounds to the nearest whole number (halves to even) and clamps to the 32-bit
// range; NaN gives 0. Shared by the readers.
int32_t ImageRoundClamp(double v);
