// The Matroska / WebM reader of TVideoInfo: picture size of the first track
// entry, duration from the segment information and, on request, the frame rate
// from the number of the video track's frames in all clusters.
#include <algorithm>
#include <cstring>
#include <map>

#include "ZelFileInfoCommon.h"
#include "ZelStreams.h"
#include "ZelVideoInfo.h"

namespace {

constexpr uint64_t kSegment = 0x18538067, kSeekHead = 0x114D9B74, kSeek = 0x4DBB, kSeekID = 0x53AB,
                   kSeekPosition = 0x53AC, kInfo = 0x1549A966, kTimecodeScale = 0x2AD7B1, kDuration = 0x4489,
                   kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kVideo = 0xE0, kPixelWidth = 0xB0,
                   kPixelHeight = 0xBA, kCluster = 0x1F43B675, kSimpleBlock = 0xA3, kBlockGroup = 0xA0, kCRC32 = 0xBF, kVoid = 0xEC,
                   kBlock = 0xA1, kTrackNumber = 0xD7, kTrackType = 0x83;

struct TElement {
  uint64_t Id = 0;
  int64_t DataStart = 0;
  uint64_t Size = 0;
  int64_t End = 0;  // DataStart + Size, kept within 64 bits
};

// EBML reads at absolute positions through one read-ahead window; nothing
// past the end of the file is read.
class TEbmlReader {
 public:
  explicit TEbmlReader(TReadStream& stream) : FReader(stream), FSize(stream.Size()) {}
  int64_t Size() const { return FSize; }

  // An ID (marker bit kept) at pos; false when it runs past the end of the file.
  bool ReadId(int64_t& pos, uint64_t& id) {
    uint8_t b[9];
    if (pos >= FSize || FReader.ReadAt(pos, b, 1) < 1) return false;
    const int len = b[0] == 0 ? 9 : 1 + __builtin_clz(uint32_t(b[0])) - 24;
    if (FSize - pos < len || FReader.ReadAt(pos, b, len) < len) return false;
    id = 0;
    for (int i = 0; i < len; ++i) id = (id << 8) | b[i];
    pos += len;
    return true;
  }
  // A variable-length size; a first byte of 0 takes 8 bytes and gives 0.
  bool ReadVInt(int64_t& pos, uint64_t& value) {
    uint8_t b[8];
    if (pos >= FSize || FReader.ReadAt(pos, b, 1) < 1) return false;
    if (b[0] == 0) {
      if (FSize - pos < 8) return false;
      pos += 8;
      value = 0;
      return true;
    }
    const int len = 1 + __builtin_clz(uint32_t(b[0])) - 24;
    if (FSize - pos < len || FReader.ReadAt(pos, b, len) < len) return false;
    value = b[0] & (0xFF >> len);
    for (int i = 1; i < len; ++i) value = (value << 8) | b[i];
    pos += len;
    return true;
  }
  bool ReadElement(int64_t pos, TElement& e) {
    if (!ReadId(pos, e.Id) || !ReadVInt(pos, e.Size)) return false;
    e.DataStart = pos;
    e.End = EndOf(pos, e.Size);
    return true;
  }
  static int64_t EndOf(int64_t start, uint64_t size) {
    return size > uint64_t(INT64_MAX - start) ? INT64_MAX : start + int64_t(size);
  }
  // 1 to 8 bytes big-endian; other sizes (and values cut by the end of the file) 0.
  uint64_t ReadUInt(const TElement& e) {
    uint8_t b[8];
    if (e.Size < 1 || e.Size > 8 || FReader.ReadAt(e.DataStart, b, int64_t(e.Size)) < int64_t(e.Size)) return 0;
    uint64_t v = 0;
    for (uint64_t i = 0; i < e.Size; ++i) v = (v << 8) | b[i];
    return v;
  }
  double ReadFloat(const TElement& e) {
    if (e.Size == 4) {
      const uint32_t bits = uint32_t(ReadUInt(e));
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    if (e.Size == 8) {
      const uint64_t bits = ReadUInt(e);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    return 0;
  }
  int64_t ReadRaw(int64_t pos, void* buffer, int64_t count) { return FReader.ReadAt(pos, buffer, count); }
  // The track number and frame count of a Block or SimpleBlock whose data
  // begin at pos and end at end: the track number (a variable-length number),
  // a 16-bit timecode, the flags, and with lacing the frame count less one.
  bool ReadBlockHead(int64_t pos, int64_t end, uint64_t& track, uint64_t& frames) {
    if (!ReadVInt(pos, track) || end - pos < 3) return false;
    uint8_t b[4];
    const int64_t n = std::min<int64_t>(4, end - pos);
    if (FReader.ReadAt(pos, b, n) < n) return false;
    frames = 1;
    if ((b[2] & 0x06) != 0) {
      if (n < 4) return false;
      frames = uint64_t(b[3]) + 1;
    }
    return true;
  }

 private:
  TWindowReader FReader;
  int64_t FSize;
};

}  // namespace

bool TVideoInfo::ReadMKV(const std::string& fileName) {
  TFileReadStream stream(fileName);
  TEbmlReader r(stream);
  const int64_t fileSize = r.Size();
  if (fileSize < 10) return false;
  uint8_t magic[4];
  if (r.ReadRaw(0, magic, 4) < 4 || GetBE32(magic) != 0x1A45DFA3) return false;
  int64_t pos = 4;
  uint64_t headerSize = 0;
  if (!r.ReadVInt(pos, headerSize)) return false;
  const int64_t headerEnd = TEbmlReader::EndOf(pos, headerSize);
  if (headerEnd > fileSize - 16) return false;
  if (r.ReadRaw(headerEnd, magic, 4) < 4 || GetBE32(magic) != kSegment) return false;
  pos = headerEnd + 4;
  uint64_t segmentSize = 0;
  if (!r.ReadVInt(pos, segmentSize)) return false;
  const int64_t segmentStart = pos;
  const int64_t segmentEnd = TEbmlReader::EndOf(segmentStart, segmentSize);

  int64_t seekHeadStart = -1, seekHeadEnd = -1, infoStart = -1, infoEnd = -1, tracksStart = -1;
  // Frames counted per track number; only the video track's give the frame rate.
  std::map<uint64_t, uint64_t> framesOfTrack;
  int32_t timecodeScale = 1000000;
  long double rawDuration = 0;

  // Top-level elements of the Segment.
  for (;;) {
    TElement e;
    if (!r.ReadElement(pos, e)) break;
    if (e.Id == kSeekHead) {
      seekHeadStart = e.DataStart;
      seekHeadEnd = e.End;
    } else if (e.Id == kInfo) {
      infoStart = e.DataStart;
      infoEnd = e.End;
    } else if (e.Id == kTracks) {
      tracksStart = e.DataStart;
    } else if (e.Id == kCluster && ReadFramesPerSecondMKV) {
      const int64_t clusterEnd = std::min(e.End, fileSize);
      for (int64_t p = e.DataStart; p < clusterEnd;) {
        TElement child;
        if (!r.ReadElement(p, child)) break;
        const int64_t childEnd = std::min(child.End, fileSize);
        uint64_t track = 0, frames = 0;
        if (child.Id == kSimpleBlock) {
          if (r.ReadBlockHead(child.DataStart, childEnd, track, frames)) framesOfTrack[track] += frames;
        } else if (child.Id == kBlockGroup) {
          for (int64_t q = child.DataStart; q < childEnd;) {
            TElement g;
            if (!r.ReadElement(q, g)) break;
            if (g.Id == kBlock) {
              if (r.ReadBlockHead(g.DataStart, std::min(g.End, childEnd), track, frames)) framesOfTrack[track] += frames;
              break;
            }
            q = g.End;
          }
        }
        p = child.End;
      }
    }
    if (!ReadFramesPerSecondMKV && seekHeadStart >= 0 && infoStart >= 0 && tracksStart >= 0) break;
    pos = e.End;
    if (pos >= fileSize - 8 || pos >= segmentEnd) break;
  }

  // Info and Tracks the walk did not reach, through the SeekHead's positions.
  if (seekHeadStart >= 0 && (infoStart < 0 || tracksStart < 0)) {
    for (int64_t p = seekHeadStart; p < seekHeadEnd;) {
      const int64_t entryStart = p;
      uint8_t id[2];
      if (r.ReadRaw(p, id, 2) < 2) break;
      if (GetBE16(id) != kSeek) {
        p = entryStart + 2;
        continue;
      }
      p += 2;
      uint64_t seekSize = 0;
      if (!r.ReadVInt(p, seekSize)) break;
      const int64_t entryEnd = TEbmlReader::EndOf(p, seekSize);
      TElement seekId, seekPosition;
      if (!r.ReadElement(p, seekId)) break;
      if (seekId.Id != kSeekID || !r.ReadElement(seekId.End, seekPosition) || seekPosition.Id != kSeekPosition) {
        p = entryEnd;
        continue;
      }
      const uint64_t target = r.ReadUInt(seekId);
      const uint64_t offset = r.ReadUInt(seekPosition);
      if (target == kInfo || target == kTracks) {
        int64_t t = TEbmlReader::EndOf(segmentStart, offset);
        uint64_t size = 0;
        if (t <= fileSize - 4) {
          t += 4;  // the element's ID, not compared
          if (r.ReadVInt(t, size)) {
            if (target == kInfo) {
              infoStart = t;
              infoEnd = TEbmlReader::EndOf(t, size);
            } else {
              tracksStart = t;
            }
          }
        }
      }
      p = entryEnd;
    }
  }

  // The number of the first video track (its TrackType 1, or a Video element),
  // whose frames give the frame rate.
  uint64_t videoTrack = 0;
  bool haveVideoTrack = false;
  if (tracksStart >= 0 && !framesOfTrack.empty()) {
    // Only the data start of Tracks is kept: the walk runs over its track
    // entries up to the first element that is none.
    for (int64_t p = tracksStart; p < fileSize && !haveVideoTrack;) {
      TElement entryEl;
      if (!r.ReadElement(p, entryEl)) break;
      if (entryEl.Id != kTrackEntry && entryEl.Id != kCRC32 && entryEl.Id != kVoid) break;
      if (entryEl.Id == kTrackEntry) {
        uint64_t number = 0;
        bool video = false;
        const int64_t entryEnd = std::min(entryEl.End, fileSize);
        for (int64_t q = entryEl.DataStart; q < entryEnd;) {
          TElement c;
          if (!r.ReadElement(q, c)) break;
          if (c.Id == kTrackNumber) number = r.ReadUInt(c);
          else if (c.Id == kTrackType) video = video || r.ReadUInt(c) == 1;
          else if (c.Id == kVideo) video = true;
          q = c.End;
        }
        if (video && number != 0) {
          videoTrack = number;
          haveVideoTrack = true;
        }
      }
      p = entryEl.End;
    }
  }
  uint64_t videoFrames = 0;
  if (haveVideoTrack) {
    const auto it = framesOfTrack.find(videoTrack);
    if (it != framesOfTrack.end()) videoFrames = it->second;
  }

  // The first track entry's video settings. A CRC-32 or Void element in front
  // of it (ffmpeg writes a CRC-32 first) is passed over.
  TElement entry;
  bool haveEntry = tracksStart >= 0 && r.ReadElement(tracksStart, entry);
  for (int i = 0; haveEntry && (entry.Id == kCRC32 || entry.Id == kVoid) && i < 16; ++i)
    haveEntry = r.ReadElement(entry.End, entry);
  if (haveEntry && entry.Id == kTrackEntry) {
    const int64_t entryEnd = std::min(entry.End, fileSize);
    bool found = false;
    for (int64_t p = entry.DataStart; p < entryEnd && !found;) {
      TElement child;
      if (!r.ReadElement(p, child)) break;
      if (child.Id == kVideo) {
        const int64_t videoEnd = std::min(child.End, fileSize);
        for (int64_t q = child.DataStart; q < videoEnd;) {
          TElement v;
          if (!r.ReadElement(q, v)) break;
          if (v.Id == kPixelWidth) Width = int32_t(uint32_t(r.ReadUInt(v)));
          else if (v.Id == kPixelHeight) Height = int32_t(uint32_t(r.ReadUInt(v)));
          if (Width > 0 && Height > 0) {
            found = true;
            break;
          }
          q = v.End;
        }
      }
      p = child.End;
    }
  }

  // Segment information.
  if (infoStart >= 0) {
    const int64_t end = std::min(infoEnd, fileSize);
    for (int64_t p = infoStart; p < end;) {
      TElement e;
      if (!r.ReadElement(p, e)) break;
      if (e.Id == kDuration) rawDuration = r.ReadFloat(e);
      else if (e.Id == kTimecodeScale) timecodeScale = int32_t(uint32_t(r.ReadUInt(e)));
      p = e.End;
    }
  }

  if (rawDuration > 0) {
    const long double seconds =
        timecodeScale > 0 ? rawDuration * timecodeScale / 1000000000.0L : rawDuration / 1000.0L;
    SetDuration(double(seconds));
  }
  if (videoFrames > 0 && Duration > 0) FramesPerSecond = double(videoFrames) / DurationExact;
  Format = vifMKV;
  return true;
}
