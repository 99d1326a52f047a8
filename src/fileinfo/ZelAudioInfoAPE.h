// APE tags (versions 1 and 2) at the end of audio files: the 32-byte footer,
// the list of items and the eight text fields the audio readers show. The
// WavPack and Monkey's Audio readers derive from TAPEv2Tag.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelStreams.h"

class TAPEv2Tag;

// One item of a tag: its key and its raw value bytes.
class TAPEv2Frame {
 public:
  explicit TAPEv2Frame(TAPEv2Tag* owner) : Owner(owner) {}

  std::string Name;       // the item key
  int32_t FrameType = 0;  // 0 no value yet, 1 text, 2 binary
  std::string Data;       // the raw value bytes
  int32_t Index = 0;      // position in the owner's Frames
  TAPEv2Tag* Owner;       // not owned

  // The value as UTF-8 text without trailing blanks and control characters;
  // "BINARY " and the size text for a binary value; empty when the bytes are no
  // UTF-8.
  std::string GetText() const;
  // The value read in the default 8-bit code page (UTF-8 in this program):
  // "BINARY " and the size text when it cannot be read so.
  std::string GetAnsiText() const;
  // Stores the UTF-8 bytes of the text as a text value; always true.
  bool SetText(std::string_view text);
};

// Status values of TAPEv2Tag::ReadFromStream.
constexpr int32_t apeOK = 0;
constexpr int32_t apeNoTag = 1;
constexpr int32_t apeItemTooLarge = 7;
constexpr int32_t apeUnknownVersion = 8;
constexpr int32_t apeShortFooter = 9;
constexpr int32_t apeReadFailed = 65535;

class TAPEv2Tag {
 public:
  TAPEv2Tag() { Clear(); }
  ~TAPEv2Tag() { ClearFrames(); }
  TAPEv2Tag(const TAPEv2Tag&) = delete;
  TAPEv2Tag& operator=(const TAPEv2Tag&) = delete;

  int64_t FileSize = 0;  // size of the stream of the last ReadFromStream
  std::string Genre, Title, Track, DiscNumber, Year, Album, Artist, Comment;
  double Duration = 0;   // seconds; filled by the format readers
  std::string FileName;  // the file of the last successful read of a format reader
  bool Exists = false;   // an item has been read
  int32_t Version = 0;   // the footer's version (1000 or 2000)
  uint32_t Flags = 0;    // the footer's tag flags
  uint32_t TagSize = 0;  // the footer's tag size (items and footer)
  std::vector<std::unique_ptr<TAPEv2Frame>> Frames;

  void Clear();
  void ClearFrames();
  TAPEv2Frame* AddFrame(std::string_view key);
  int32_t FrameCount() const { return static_cast<int32_t>(Frames.size()); }
  // Whether the 8 bytes at the stream's position are "APETAGEX" (they are read).
  bool HasAPETagPreamble(TReadStream& stream);
  // Reads the tag at the end of the stream (before an ID3v1 block); the status
  // constants above. The stream's position is the same afterwards. Never throws
  // for a read error (status 65535).
  int32_t ReadFromStream(TReadStream& stream);
  // The eight text fields from Frames (keys compared upper-cased; the last wins).
  void AssignFields();

 protected:
  // ReadFromFile of the format readers: Clear, then read the tag and the format
  // header (readHeader) of the file. True when readHeader is true, whatever the
  // tag's status (without a tag, or with one that could not be read whole, the
  // text fields stay empty); FileName is set then. A missing file or one that
  // cannot be opened gives false; a read error of the header goes to the caller
  // (EReadError).
  bool ReadTagAndHeader(const std::string& fileName, const std::function<bool(TReadStream&)>& readHeader);

 private:
  int32_t WalkItems(TReadStream& stream, int32_t itemCount);
};

// True when no byte of the text lies in 0x7F..0x9F (the empty text gives true).
bool HasNoC1Bytes(std::string_view text);
