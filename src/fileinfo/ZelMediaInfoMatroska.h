// Matroska and WebM files: walks the EBML element tree for the duration, the
// track kinds, audio channels and sample rate, picture size, a bit rate estimate
// from the cluster sizes, and the simple tags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ZelFileInfoCommon.h"
#include "ZelMediaInfoBaseClass.h"

// One element's header as read at its start.
struct TEBMLElementHeader {
  uint64_t Id = 0;
  int64_t Start = 0;
  int64_t DataStart = 0;
  uint64_t Size = 0;
  int64_t End = 0;  // DataStart + Size
};

class TMediaInfoMatroska : public TMediaInfoBaseClass {
 public:
  // Deeper levels of a damaged file are not walked.
  static constexpr int32_t MaxDepth = 64;

  // Clear, OpenFile, then ReadElements; false when the file is missing or
  // shorter than 24 bytes.
  bool ReadFromFile(const std::string& fileName);
  // LoadFromFile; then the first 4 bytes are read and, when they are the EBML
  // magic, the position goes back to 0 (otherwise it stays at 4).
  bool OpenFile(const std::string& fileName);
  // Walks the whole file from the position and derives the results.
  void ReadElements();
  // Walks one level up to limit (an absolute file offset).
  void WalkElements(int64_t limit, int32_t depth);

  // Readers at the stream position; each moves past what it read.
  TEBMLElementHeader ReadElementHeader();
  // A variable-length size: marker bit removed (a first byte of 0 gives 0 and
  // consumes 8 bytes).
  uint64_t ReadVInt();
  uint64_t ReadUInt(uint64_t size);  // 1 to 8 bytes big-endian, others 0
  double ReadFloat(uint64_t size);   // 4 or 8 bytes, others 0
  std::string ReadString(uint64_t size);
  // Stores a SimpleTag's value by its name and its Tag's target type value
  // (TITLE at 30 Title, at 50 Album; PART_NUMBER at 30 Track, at 50 DiscNumber;
  // ALBUM, GENRE, DATE_RECORDED, COMMENT and ARTIST at any level).
  void AssignTag(int32_t targetTypeValue, std::string_view tagName, std::string_view value);

 private:
  uint8_t ReadByte();
  uint64_t ReadId();
  // size limited to its lower 32 bits and to the bytes left in the file.
  int64_t ValueSize(uint64_t size) const;

  std::unique_ptr<TWindowReader> FReader;
  int64_t FPos = 0;
  int64_t FFileSize = 0;
  int32_t FTimecodeScale = 0;
  double FRawDuration = 0;
  int32_t FTargetTypeValue = 0;
  bool FTargetTypeGiven = false;  // the Tag's Targets hold a TargetTypeValue
  bool FTargetsAPart = false;     // they name a track, edition, chapter or attachment
  std::string FTagName;
  std::string FInfoTitle;         // the segment's title (Info/Title)
  int64_t FClusterBytes = 0;
};
