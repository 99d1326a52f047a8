/*
 * Opens a RealMedia file and steps through its header chunks by their stored sizes, handing three
 * kinds to a reader that fills the public fields. The chunk readers get absolute positions and
 * check them against FSize, which OpenFile sets along with Stream, so it must succeed first. The
 * string readers instead continue from the stream's current position, so their calls must follow
 * the file's field order.
 */
#include "ZelMediaInfoRM.h"

#include <string_view>

#include "ZelByteArrays.h"
#include "ZelFileInfoCommon.h"
#include "ZelTextFiles.h"

void TMediaInfoRM::Clear() {
  Stream.reset();
  FSize = 0;
  Duration = 0;
  DurationExact = 0;
  Width = Height = 0;
  VideoFramesPerSecond = 0;
  AudioSampleRate = 0;
  Bitrate = 0;
  AudioChannels = aicUnknown;
  for (std::string* s : {&Artist, &Title, &Album, &Track, &Year, &Genre, &DiscNumber, &Comment, &Copyright})
    s->clear();
}

bool TMediaInfoRM::ReadFromFile(const std::string& fileName) {
  Clear();
  if (!OpenFile(fileName)) return false;
  return ReadChunks();
}

bool TMediaInfoRM::OpenFile(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  Stream = std::make_unique<TFileReadStream>(fileName);
  FSize = Stream->Size();
  // On this and the signature failure Stream stays open until the next Clear.
  if (FSize < 18) return false;
  uint8_t head[4];
  ReadAt(0, head, 4);
  return HasBytes(head, ".RMF");
}

void TMediaInfoRM::ReadAt(int64_t pos, void* buffer, int64_t count) {
  Stream->SetPosition(pos);
  ReadZeroFilled(*Stream, buffer, count);
}

bool TMediaInfoRM::ReadChunks() {
  int64_t pos = 18;
  // Every pass seeks to pos itself, so the chunk readers may leave the stream anywhere. The size
  // counts the 10-byte head: a chunk at 18 with size 50 puts the next at 68.
  while (FSize - pos >= 10) {
    uint8_t head[10];
    ReadAt(pos, head, 10);
    const uint32_t size = GetBE32(head + 4);
    if (HasBytes(head, "PROP"))
      ReadPROP(pos);
    else if (HasBytes(head, "MDPR"))
      ReadMDPR(pos);
    else if (HasBytes(head, "CONT"))
      ReadCONT(pos);
    // A chunk smaller than its own head would never move on: the header ends there.
    if (size < 10) break;
    pos += size;
  }
  // True even when no known chunk was found; the fields then keep their cleared values.
  return true;
}

void TMediaInfoRM::ReadPROP(int64_t pos) {
  if (!Fits(pos, 50)) return;
  uint8_t chunk[50];
  ReadAt(pos, chunk, 50);
  Bitrate = RoundHalfEven32(GetBE32(chunk + 14) / 1000.0);
  DurationExact = GetBE32(chunk + 30) / 1000.0;
  // DurationExact keeps the milliseconds: 61700 gives 61.7 there and 62 here.
  Duration = RoundHalfEven32(DurationExact);
}

void TMediaInfoRM::ReadMDPR(int64_t pos) {
  if (!Fits(pos, 40)) return;
  Stream->SetPosition(pos + 40);
  ReadString8();  // the stream name
  const std::string mime = ReadString8();
  // Both strings vary in length, so only the position after reading them tells where the codec
  // header begins. With several matching streams the last one's values remain.
  const int64_t x = Stream->Position();
  if (mime == "audio/x-pn-realaudio" || mime == "audio/x-pn-multirate-realaudio")
    ReadRealAudioHeader(x);
  else if (mime == "video/x-pn-realvideo")
    ReadRealVideoHeader(x);
}

void TMediaInfoRM::ReadRealAudioHeader(int64_t pos) {
  if (!Fits(pos, 10)) return;
  uint8_t head[10];
  ReadAt(pos, head, 10);
  if (!HasBytes(head + 4, ".ra\xFD")) return;
  const uint16_t version = GetBE16(head + 8);
  // Offsets from the ".ra" signature at pos + 4.
  int64_t rateAt, channelsAt, extra;
  if (version == 4) {
    rateAt = 48, channelsAt = 54, extra = 50;
  } else if (version == 5) {
    rateAt = 54, channelsAt = 60, extra = 56;
  } else {
    return;  // version 3 carries nothing read here; others are unknown
  }
  if (!Fits(pos + 10, extra)) return;
  uint8_t body[66];
  // The 6 bytes from the signature through the version are read again, so that the offsets apply
  // directly. Version 5 reads 62 bytes, ending with the channel count at 60 and 61.
  ReadAt(pos + 4, body, 6 + extra);
  AudioSampleRate = GetBE16(body + rateAt);
  AudioChannels = ChannelCountToAudioInfoChannels(GetBE16(body + channelsAt));
}

void TMediaInfoRM::ReadRealVideoHeader(int64_t pos) {
  if (!Fits(pos, 28)) return;
  uint8_t h[28];
  ReadAt(pos, h, 28);
  Width = GetBE16(h + 16);
  Height = GetBE16(h + 18);
  VideoFramesPerSecond = GetBE16(h + 26);
}

void TMediaInfoRM::ReadCONT(int64_t pos) {
  if (!ReadMetaData || !Fits(pos, 10)) return;
  uint8_t head[10];
  ReadAt(pos, head, 10);
  if (!Fits(pos, GetBE32(head + 4))) return;
  // ReadAt left the stream just past the 10-byte head, where the title's length stands.
  Title = ReadString16();
  Artist = ReadString16();
  Copyright = ReadString16();
  Comment = ReadString16();
}

std::string TMediaInfoRM::ReadText(int64_t length) {
  if (length == 0) return {};
  // The length prefix limits this buffer to 255 or 65535 bytes.
  TByteArr bytes(static_cast<size_t>(length));
  ReadZeroFilled(*Stream, bytes.data(), length);
  return Win1252ToUTF8(bytes);
}

std::string TMediaInfoRM::ReadString8() {
  uint8_t len = 0;
  ReadZeroFilled(*Stream, &len, 1);
  return ReadText(len);
}

std::string TMediaInfoRM::ReadString16() {
  uint8_t len[2] = {};
  ReadZeroFilled(*Stream, len, 2);
  return ReadText(GetBE16(len));
}
