/*
 * Fills the text fields and stream values of a RIFF/WAVE file in one walk over its chunks.
 * ReadFromFile first derives artist and title from the file name, then steps from chunk to chunk:
 * the format chunk is kept as raw bytes, the data chunk gives a byte count, and INFO texts go
 * through StoreInfoValue, which overwrites the name defaults. Rates and duration are computed
 * after the walk, so the format and data chunks may come in either order. The name defaults stay
 * set even when the content turns out not to be RIFF/WAVE.
 */
#include "ZelAudioInfoWAV.h"

#include <algorithm>

#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"
#include "ZelStreams.h"

namespace {

// A chunk id up to its first zero byte.
std::string_view ChunkId(const uint8_t* head) {
  std::string_view id(reinterpret_cast<const char*>(head), 4);
  return id.substr(0, id.find('\0'));
}

}  // namespace

void TWAVTag::Clear() {
  SampleRate = 0;
  Duration = 0;
  BitRate = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  Track.clear();
  Year.clear();
  Genre.clear();
  Comment.clear();
}

bool TWAVTag::StoreInfoValue(std::string_view id, std::string_view value) {
  std::string* field = id == "IART"   ? &Artist
                       : id == "ICMT" ? &Comment
                       : id == "ICRD" ? &Year
                       : id == "IGNR" ? &Genre
                       : id == "INAM" ? &Title
                       : id == "IPRD" ? &Album
                       : id == "IPRT" ? &Track
                                      : nullptr;
  if (field == nullptr) return false;
  field->assign(value);
  return true;
}

bool TWAVTag::ReadFromFile(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  // Defaults from the name "Artist - Title.wav", overwritten by INFO values.
  const std::string name = FileNameWithoutExt(fileName);
  // The first separator splits the name: "A - B - C" gives artist "A" and title "B - C".
  const size_t dash = name.find(" - ");
  if (dash != std::string::npos) {
    Artist = TrimControls(std::string_view(name).substr(0, dash));
    Title = TrimControls(std::string_view(name).substr(dash + 3));
  } else {
    Artist.clear();
    Title = name;
  }

  TFileReadStream file(fileName);
  const int64_t size = file.Size();
  uint8_t riff[12];
  // 36 bytes are the 12-byte RIFF header, one 8-byte chunk header and 16 bytes of format data.
  if (size < 36 || !ReadFull(file, riff, sizeof(riff)) || !HasBytes(riff, "RIFF") || !HasBytes(riff + 8, "WAVE"))
    return false;

  bool fmtFound = false, dataFound = false;
  uint32_t dataSize = 0;
  uint8_t fmt[24] = {};
  int64_t pos = 12;
  for (;;) {
    const int64_t chunkStart = pos;
    if (size - chunkStart < 8) break;
    uint8_t head[8];
    file.SetPosition(chunkStart);
    ReadZeroFilled(file, head, sizeof(head));
    const std::string_view id = ChunkId(head);
    if (id.empty()) break;
    const uint32_t chunkSize = GetLE32(head + 4);
    if (id == "fmt ") {
      // Goes back to the chunk start, so fmt also holds the 8-byte chunk header and the offsets
      // used after the loop are 8 higher than within the format data.
      file.SetPosition(chunkStart);
      ReadZeroFilled(file, fmt, sizeof(fmt));
      fmtFound = true;
    } else if (id == "data") {
      // A size past the end of the file (a file still being written, or one
      // streamed to a pipe, where the writer leaves 0xFFFFFFFF) counts only the
      // bytes that are there.
      dataSize = uint32_t(std::min<int64_t>(chunkSize, std::max<int64_t>(size - (chunkStart + 8), 0)));
      dataFound = true;
    } else if (id == "LIST") {
      char listType[4];
      ReadZeroFilled(file, listType, sizeof(listType));
      if (!HasBytes(listType, "INFO")) break;
      const int64_t listEnd = chunkStart + 8 + int64_t(chunkSize);
      int64_t sub = chunkStart + 12;
      while (listEnd - sub >= 8) {
        uint8_t subHead[8];
        file.SetPosition(sub);
        ReadZeroFilled(file, subHead, sizeof(subHead));
        const uint32_t subSize = GetLE32(subHead + 4);
        // INFO texts name no encoding: ISO-8859-1 unless they are well-formed UTF-8.
        StoreInfoValue(ChunkId(subHead), UTF8OrLatin1(TrimControls(ReadBytesBounded(file, subSize))));
        // Odd sizes are followed by a pad byte: an entry at 100 with size 5 ends at 114.
        const int64_t subEnd = sub + 8 + int64_t(subSize) + (subSize & 1);
        if (subEnd > size) break;
        sub = subEnd;
      }
    }
    if (chunkSize == 0) break;
    // Tested after the chunk was handled, so a data chunk cut short by the end of the file still
    // counts.
    if (chunkStart + 8 + int64_t(chunkSize) > size) break;
    pos = chunkStart + 8 + int64_t(chunkSize) + (chunkSize & 1);
  }

  if (!(fmtFound && dataFound)) return false;
  const uint32_t avgBytesPerSec = GetLE32(fmt + 16);
  ChannelCount = GetLE16(fmt + 10);
  SampleRate = ClampToInt32(GetLE32(fmt + 12));
  BitRate = ClampToInt32(uint64_t(avgBytesPerSec) * 8);
  // The 64-bit product cannot overflow, and the integer division cuts to whole milliseconds:
  // 100000 bytes at 176400 per second give 566, stored as 0.566.
  if (dataSize > 0 && avgBytesPerSec > 0) Duration = double(uint64_t(dataSize) * 1000 / avgBytesPerSec) / 1000;
  return true;
}
