// RealMedia files: duration and average bit rate from the properties chunk, the
// RealAudio and RealVideo stream headers, and the content description. The file
// stays open until the next Clear or the destruction of the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZelAudioInfoConsts.h"
#include "ZelStreams.h"

class TMediaInfoRM {
 public:
  TMediaInfoRM() { Clear(); }
  virtual ~TMediaInfoRM() = default;
  TMediaInfoRM(const TMediaInfoRM&) = delete;
  TMediaInfoRM& operator=(const TMediaInfoRM&) = delete;
  TMediaInfoRM(TMediaInfoRM&&) = default;
  TMediaInfoRM& operator=(TMediaInfoRM&&) = default;

  std::unique_ptr<TReadStream> Stream;
  int32_t Duration = 0;
  double DurationExact = 0;
  int32_t Width = 0, Height = 0;
  double VideoFramesPerSecond = 0;
  TAudioInfoChannels AudioChannels = aicUnknown;
  int32_t AudioSampleRate = 0;
  int32_t Bitrate = 0;  // kbit/s
  bool ReadMetaData = true;
  // Only Title, Artist, Copyright and Comment are filled.
  std::string Artist, Title, Album, Track, Year, Genre, DiscNumber, Comment, Copyright;
  int32_t Tag = 0;

  // Closes the file and resets the values; ReadMetaData and Tag stay.
  void Clear();
  // Clear, OpenFile, then ReadChunks. A file that exists but cannot be opened
  // raises EFOpenError.
  bool ReadFromFile(const std::string& fileName);
  // Opens an existing file into Stream; true when it has at least 18 bytes and
  // begins with ".RMF".
  bool OpenFile(const std::string& fileName);
  bool ReadChunks();
  void ReadPROP(int64_t pos);
  void ReadMDPR(int64_t pos);
  void ReadRealAudioHeader(int64_t pos);
  void ReadRealVideoHeader(int64_t pos);
  void ReadCONT(int64_t pos);
  // A length (8 or 16 bits) and that many Windows-1252 bytes at the position, as
  // UTF-8 without NUL bytes; bytes past the end of the file count as NUL bytes.
  std::string ReadString8();
  std::string ReadString16();

 private:
  bool Fits(int64_t pos, int64_t count) const { return pos >= 0 && count <= FSize - pos; }
  void ReadAt(int64_t pos, void* buffer, int64_t count);
  std::string ReadText(int64_t length);
  int64_t FSize = 0;
};
