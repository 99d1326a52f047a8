// The one object through which callers learn the tags and stream values of an
// audio file: it picks a reader by the extension, falls back to the first
// bytes, copies and cleans the reader's results, and turns the readers' errors
// into a text instead of raising them. AAC (ADTS), AC-3 and MIDI headers are
// read here.
#pragma once

#include <cstdint>
#include <string>

#include "ZelAudioInfoConsts.h"

enum TAudioInfoFormat : int32_t {
  aifUnknow = 0,
  aifMP3 = 1,
  aifFLAC = 2,
  aifOGG = 3,
  aifOPUS = 4,
  aifSPX = 5,
  aifWMA = 6,
  aifWAV = 7,
  aifAPE = 8,
  aifWV = 9,
  aifMIDI = 10,
  aifMKA = 11,
  aifM4A = 12,
  aifAAC = 13,
  aifRM = 14,
  aifAC3 = 15
};

// The format the first 16 bytes of a file of fileSize bytes point to
// (aifUnknow below 20 bytes or for anything not recognised).
TAudioInfoFormat AudioFormatFromSignature(const uint8_t* head, int64_t fileSize);
// The format the upper-cased extension (without the dot) names, aifUnknow for
// any other key.
TAudioInfoFormat AudioFormatFromExtension(const std::string& key);

class TAudioInfo {
 public:
  explicit TAudioInfo(const std::string& fileName = std::string());

  void Clear();
  // True when a reader succeeded. Never raises the readers' errors (open and
  // read failures, memory): their text lands in Error, Artist, Title, Album.
  bool ReadFromFile(const std::string& fileName);
  std::string GetTrackNumber() const;

  std::string FileName;
  TAudioInfoFormat Format = aifUnknow;
  std::string Artist;
  bool RemoveLineBreaks = false;
  std::string Title, Album, Year, Genre;
  std::string Track;  // as stored: "3/12" stays "3/12"
  std::string DiscNumber, Comment;
  int32_t Duration = 0;  // DurationExact rounded, halves to even
  double DurationExact = 0;
  // In the unit of the reader: kbit/s, except WavPack, Monkey's Audio and WAV,
  // whose bits per second are divided by 1024.
  int32_t BitRate = 0;
  TAudioInfoChannels Channels = aicUnknown;
  std::string Codec = "Unknown";
  int32_t SampleRate = 0;
  int32_t Tag = 0;  // free for the caller
  std::string Error;

 private:
  bool RunFormat(TAudioInfoFormat format, const std::string& fileName);
  bool ReadMP3(const std::string& fileName);
  bool ReadFLAC(const std::string& fileName);
  bool ReadOGG(const std::string& fileName);
  bool ReadWMA(const std::string& fileName);
  bool ReadWavPack(const std::string& fileName);
  bool ReadMonkey(const std::string& fileName);
  bool ReadWAV(const std::string& fileName);
  bool ReadMatroska(const std::string& fileName);
  bool ReadM4A(const std::string& fileName);
  bool ReadRealMedia(const std::string& fileName);
  bool ReadAAC(const std::string& fileName);
  bool ReadAC3(const std::string& fileName);
  bool ReadMIDI(const std::string& fileName);
  bool ReadFromFileName(const std::string& fileName);
  void CleanTexts();
  void SetDuration(double seconds);
  template <class TReader>
  void CopyMediaTexts(const TReader& reader, const std::string& fileName);
};
