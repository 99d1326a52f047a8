// The one object through which callers learn the picture size, duration, frame
// rate, aspect ratio and overall bit rate of a video file. AVI, FLV, MPEG and
// Matroska/WebM headers are read here; MP4-family files, Windows Media, Ogg
// video and RealMedia go to the media readers. Errors of the readers become a
// text in Error instead of being raised.
#pragma once

#include <cstdint>
#include <string>

enum TVideoInfoFormat : int32_t {
  vifUnknown = 0,
  vifAVI = 1,
  vifMP4 = 2,
  vifFLV = 3,
  vifMKV = 4,
  vifWMV = 5,
  vifOGV = 6,
  vifRM = 7,
  vifMPG = 8
};

// The container the first 16 bytes of the file point to; vifUnknown below 20
// bytes. Opening errors go to the caller.
TVideoInfoFormat SniffVideoFormat(const std::string& fileName);
// The same verdict for the first 16 bytes of a file of fileSize bytes.
TVideoInfoFormat VideoFormatFromSignature(const uint8_t* head, int64_t fileSize);
// The reader the upper-cased extension (without the dot) names, vifUnknown for any other.
TVideoInfoFormat VideoFormatFromExtension(const std::string& key);

class TVideoInfo {
 public:
  explicit TVideoInfo(const std::string& fileName = std::string());

  void Clear();
  // True when a reader succeeded. Never raises the readers' errors (open and
  // read failures, memory): their text lands in Error.
  bool ReadFromFile(const std::string& fileName);

  TVideoInfoFormat Format = vifUnknown;
  int32_t Width = 0, Height = 0;
  int32_t Duration = 0;  // DurationExact rounded, halves to even
  double DurationExact = 0;
  double FramesPerSecond = 0;
  int32_t Tag = 0;  // free for the caller
  double AspectRatioFactor = 0;  // larger side / smaller side, 0 when unknown
  std::string AspectRatioStr;    // reduced "width:height"
  // Let the Matroska reader count the video track's frames in every cluster for
  // the frame rate.
  bool ReadFramesPerSecondMKV = false;
  int32_t Bitrate = 0;  // whole file, kbit/s of 1024 bits
  std::string Error;

 private:
  bool RunReader(TVideoInfoFormat format, const std::string& fileName);
  bool ReadAVI(const std::string& fileName);
  bool ReadFLV(const std::string& fileName);
  bool ReadMPEG(const std::string& fileName);
  bool ReadMP4(const std::string& fileName);
  bool ReadMKV(const std::string& fileName);
  bool ReadWMV(const std::string& fileName);
  bool ReadOGV(const std::string& fileName);
  bool ReadRM(const std::string& fileName);
  void SetDuration(double seconds);
};
