// EXIF reader: the TIFF-structured metadata of a JPEG APP1 segment ("Exif"
// header, TIFF header, image file directories), read from a stream.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "ZelBasic.h"

// One directory entry: AddItem fills the raw fields, ReadValues the data position and the
// converted values.
struct TExifItem {
  int64_t Position = 0;
  uint16_t Tag = 0;
  uint16_t DataType = 0;
  uint32_t Count = 0;
  // The entry's last four bytes as a number in the file's byte order: the value itself when
  // DataSize is at most 4, otherwise an offset.
  uint32_t ValueOffset = 0;
  int64_t DataSize = 0;  // Count x unit size, 64-bit so that huge counts cannot wrap
  int64_t DataPosition = 0;
  std::string Text;
  int32_t IntValue = 0;
  double FloatValue = 0.0;
  // Index into Directories.
  uint16_t Directory = 0;
};

struct TDirectoryItem {
  int64_t Position = 0;
  int32_t Size = 0;
  uint16_t EntryCount = 0;
  // Stays 0 when the walk stops before reading it, as with ReadOnlyFirstIFD.
  uint32_t NextOffset = 0;
};

using TExifItemArray = std::vector<TExifItem>;
using TDirectoryArray = std::vector<TDirectoryItem>;

class TExifReader {
 public:
  TExifReader();
  ~TExifReader();

  void Clear();
  bool ReadFromStream(std::istream& stream, int64_t baseOffset);
  void AddItem(uint16_t directory, uint16_t tag, uint32_t valueField, uint32_t count,
               uint16_t dataType, int64_t entryPosition);
  void ReadValues(std::istream& stream, int64_t baseOffset);

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  int32_t DirectoryCount() const { return static_cast<int32_t>(Directories.size()); }
  // Any unit but 3 reads as inches, including the 0 left when no unit was found.
  std::string ResolutionUnitAsString() const { return ResolutionUnit == 3 ? "dpc" : "dpi"; }
  TResolutionUnit ResolutionUnitAsTResolutionUnit() const {
    return ResolutionUnit == 3 ? resolutionUnitCentimeter : resolutionUnitInch;
  }

  TExifItemArray Items;
  TDirectoryArray Directories;
  std::string ImageDescription;
  int32_t ImageWidth = 0;
  int32_t ImageLength = 0;
  int32_t Orientation = 0;
  std::string Make;
  std::string Model;
  double XResolution = 0.0;
  double YResolution = 0.0;
  int32_t ResolutionUnit = 0;
  std::string DateTime;
  std::string Software;
  std::string Copyright;
  std::string Artist;
  std::string UnknownTags;
  // Set when the stream position given is already past the "Exif" header; ReadValues then leaves
  // out its 6 bytes.
  bool SkipExifHeader = false;
  // Set this together with the right SwapBytes, since no header is read to determine it.
  bool SkipTiffHeader = false;
  bool SwapBytes = false;
  // Adds baseOffset to data offsets; when false they count from the stream's start.
  bool DataValueOffsetsRelativeToIFD = true;
  bool ReadOnlyFirstIFD = true;
};
