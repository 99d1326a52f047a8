#include "ZelAudioInfoFLAC.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// TBufferedStream
// ---------------------------------------------------------------------------

TBufferedStream::TBufferedStream(TReadStream& source)
    : Source(&source), BufferStart(source.Position()), StreamSize(source.Size()) {}

TBufferedStream::~TBufferedStream() {
  try {
    if (Dirty) Flush();
  } catch (...) {
    // A destructor cannot report; a failed write was the writer's to check.
  }
}

TReadWriteStream& TBufferedStream::WritableSource() {
  auto* w = dynamic_cast<TReadWriteStream*>(Source);
  if (w == nullptr) throw std::runtime_error("Stream write error");
  return *w;
}

void TBufferedStream::Flush() {
  if (BufferCount > 0) WritableSource().Write(Buffer, BufferCount);
  BufferStart += BufferCount;
  BufferPos = 0;
  BufferCount = 0;
}

int64_t TBufferedStream::Read(void* buffer, int64_t count) {
  if (Dirty) {
    if (BufferCount > 0) WritableSource().Write(Buffer, BufferCount);
    Dirty = false;
    BufferStart += BufferPos;
    Source->SetPosition(BufferStart);
    BufferPos = BufferCount = 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (BufferPos == BufferCount) {
      BufferStart += BufferCount;
      BufferPos = 0;
      BufferCount = static_cast<int32_t>(Source->Read(Buffer, sizeof(Buffer)));
      if (BufferCount <= 0) {
        BufferCount = 0;
        break;
      }
    }
    const int64_t n = std::min<int64_t>(count - done, BufferCount - BufferPos);
    std::memcpy(out + done, Buffer + BufferPos, static_cast<size_t>(n));
    BufferPos += static_cast<int32_t>(n);
    done += n;
  }
  return done;
}

int64_t TBufferedStream::Write(const void* buffer, int64_t count) {
  if (!Dirty) {
    Dirty = true;
    BufferStart += BufferPos;
    Source->SetPosition(BufferStart);
    BufferPos = BufferCount = 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t n = std::min<int64_t>(count - done, int64_t(sizeof(Buffer)) - BufferPos);
    std::memcpy(Buffer + BufferPos, in + done, static_cast<size_t>(n));
    BufferPos += static_cast<int32_t>(n);
    done += n;
    if (BufferCount < BufferPos) BufferCount = BufferPos;
    if (BufferStart + BufferCount > StreamSize) StreamSize = BufferStart + BufferCount;
    if (BufferPos == int32_t(sizeof(Buffer))) Flush();
  }
  return count;
}

int64_t TBufferedStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target;
  switch (origin) {
    case TSeekOrigin::soBeginning: target = offset; break;
    case TSeekOrigin::soCurrent: target = BufferStart + BufferPos + offset; break;
    default: target = StreamSize - offset; break;  // the offset counts backwards from the end
  }
  target = std::clamp<int64_t>(target, 0, StreamSize);
  if (target >= BufferStart && target <= BufferStart + BufferCount) {
    BufferPos = static_cast<int32_t>(target - BufferStart);
    return target;
  }
  if (Dirty) {
    Flush();
    Dirty = false;
  }
  Source->SetPosition(target);
  BufferStart = target;
  BufferPos = BufferCount = 0;
  return target;
}

void TBufferedStream::SetSize(int64_t size) {
  if (size == StreamSize) return;
  if (Dirty) {
    Flush();
    Dirty = false;
  }
  WritableSource().SetSize(size);
  BufferStart = StreamSize = size;
  BufferPos = BufferCount = 0;
  Source->SetPosition(size);
}

// ---------------------------------------------------------------------------
// Unit routines and the Ogg page reader
// ---------------------------------------------------------------------------

namespace ZelAudioInfoFLAC {

int32_t SyncSafeBytesToInt(const uint8_t* bytes, int32_t count) {
  int32_t r = 0;
  for (int32_t i = 0; i < std::min(count, 4); ++i) r = (r << 7) | (bytes[i] & 0x7F);
  return r;
}

int32_t GetID3v2TagSize(TReadStream& stream) {
  uint8_t h[10];
  stream.SetPosition(0);
  ReadStreamBytes(stream, h, sizeof(h));
  if (!HasBytes(h, "ID3")) return 0;
  const int32_t size = SyncSafeBytesToInt(h + 6, 4) + 10;
  return size > stream.Size() ? 0 : size;
}

int64_t FindLastGranuleOfStream(TReadStream& stream, uint32_t serial) {
  // Windows that grow backwards from the end (a page holds at most 65,307 bytes;
  // other streams' pages may follow the last one of this stream).
  const int64_t size = stream.Size();
  int64_t searched = 0;  // bytes at the end already searched
  for (int64_t window = 65536; searched < size; window *= 4) {
    if (window > (int64_t(16) << 20)) break;
    const int64_t start = std::max<int64_t>(0, size - window);
    stream.SetPosition(start);
    const std::string tail = ReadBytesBounded(stream, size - start);
    const auto* b = reinterpret_cast<const uint8_t*>(tail.data());
    // Only what the last window did not hold; a page header needs 27 bytes.
    const int64_t from = std::min<int64_t>(int64_t(tail.size()) - 27, int64_t(tail.size()) - searched - 1);
    for (int64_t i = from; i >= 0; --i) {
      if (b[i] != 'O' || !HasBytes(b + i, "OggS") || b[i + 4] != 0 || b[i + 5] > 7) continue;
      if (GetLE32(b + i + 14) != serial) continue;
      // A page cut off by the end of the file ends no packet that is there.
      const int64_t lacing = b[i + 26];
      if (i + 27 + lacing > int64_t(tail.size()) ||
          i + 27 + lacing + TOGGStream::GetPageDataSize(b + i) > int64_t(tail.size()))
        continue;
      const uint64_t granule = GetLE64(b + i + 6);
      if (granule == ~uint64_t(0)) continue;
      return int64_t(granule);
    }
    searched = size - start;
  }
  return 0;
}

TOGGStream::TOGGStream(TReadStream* source) : Source(source) {
  if (Source == nullptr) return;
  const int64_t pos = Source->Position();
  ReadStreamBytes(*Source, PageHeader, sizeof(PageHeader));
  Source->SetPosition(pos);
}

int64_t TOGGStream::GetPageDataSize(const uint8_t* pageHeader) {
  int64_t sum = 0;
  for (int i = 0; i < pageHeader[26]; ++i) sum += pageHeader[27 + i];
  return sum;
}

bool TOGGStream::ReadPage(TReadWriteStream& destination) {
  try {
    uint8_t header[282] = {};
    ReadStreamBytes(*Source, header, 27);
    ReadStreamBytes(*Source, header + 27, header[26]);
    const int64_t size = GetPageDataSize(header);
    if (size > 0) {
      std::string data(static_cast<size_t>(size), '\0');
      Source->ReadBuffer(data.data(), size);
      destination.Write(data.data(), size);
    }
    ++PageCount;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ZelAudioInfoFLAC

using namespace ZelAudioInfoFLAC;

// ---------------------------------------------------------------------------
// TVorbisComment
// ---------------------------------------------------------------------------

std::string TVorbisComment::GetValue() const {
  if (Kind != 1) return std::string();
  std::string r = Data;
  for (char& c : r) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 && b != 10 && b != 13) c = ' ';
  }
  return r;
}

// ---------------------------------------------------------------------------
// TFlacTag
// ---------------------------------------------------------------------------

namespace {

// The next count bytes of the stream, or EReadError when they are not all there
// (nothing is allocated beyond what the stream holds).
std::string CopyBytes(TReadStream& stream, int64_t count) {
  if (count > stream.Left()) throw EReadError("Stream read error");
  std::string r(static_cast<size_t>(count), '\0');
  stream.ReadBuffer(r.data(), count);
  return r;
}

// The CRC-8 (polynomial 0x07) of a frame header and the CRC-16 (polynomial
// 0x8005) of a whole frame, both starting at 0, most significant bit first.
uint8_t FrameCrc8(const uint8_t* p, size_t n) {
  uint8_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = uint8_t((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

struct TCrc16Table {
  uint16_t T[256];
  TCrc16Table() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = uint16_t(i << 8);
      for (int k = 0; k < 8; ++k) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
      T[i] = crc;
    }
  }
};
const TCrc16Table Crc16Table;

inline uint16_t FrameCrc16(uint16_t crc, uint8_t b) { return uint16_t((crc << 8) ^ Crc16Table.T[(crc >> 8) ^ b]); }

// True when the bytes [p, p + n) are one frame: their CRC-16 (the frame's own last
// two bytes included) is 0.
bool IsWholeFrame(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = FrameCrc16(crc, p[i]);
  return n > 2 && crc == 0;
}

// What a frame header of the stream says.
struct TFrameHeader {
  bool Variable = false;  // variable block sizes: Number counts samples, else frames
  int64_t Number = 0;
  int32_t BlockSize = 0;
};

// The frame header at p (n bytes available) when it is one of a stream of that
// rate, channel count and sample size, its CRC-8 included.
bool ParseFrameHeader(const uint8_t* p, size_t n, int32_t rate, int32_t channels, int32_t bits, TFrameHeader& h) {
  if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8 || (p[3] & 1) != 0) return false;
  h.Variable = (p[1] & 1) != 0;
  const int bs = p[2] >> 4, sr = p[2] & 0xF, ch = p[3] >> 4, ss = (p[3] >> 1) & 7;
  if (bs == 0 || sr == 15 || ch > 10 || ss == 3) return false;
  if (ch <= 7 ? ch + 1 != channels : channels != 2) return false;
  static constexpr int32_t sizes[8] = {0, 8, 12, 0, 16, 20, 24, 32};
  if (ss != 0 && sizes[ss] != bits) return false;
  static constexpr int32_t rates[12] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  if (sr >= 1 && sr <= 11 && rates[sr] != rate) return false;
  // The number, coded as UTF-8 is (up to 36 bits in seven bytes).
  size_t i = 4;
  const uint8_t first = p[i++];
  int extra;
  uint64_t value;
  if (first < 0x80) extra = 0, value = first;
  else if ((first & 0xE0) == 0xC0) extra = 1, value = first & 0x1F;
  else if ((first & 0xF0) == 0xE0) extra = 2, value = first & 0x0F;
  else if ((first & 0xF8) == 0xF0) extra = 3, value = first & 0x07;
  else if ((first & 0xFC) == 0xF8) extra = 4, value = first & 0x03;
  else if ((first & 0xFE) == 0xFC) extra = 5, value = first & 0x01;
  else if (first == 0xFE && h.Variable) extra = 6, value = 0;
  else return false;
  if (i + size_t(extra) + 4 > n) return false;
  for (int k = 0; k < extra; ++k, ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (p[i] & 0x3F);
  }
  h.Number = int64_t(value);
  if (bs == 6) h.BlockSize = p[i++] + 1;
  else if (bs == 7) h.BlockSize = int32_t(GetBE16(p + i)) + 1, i += 2;
  else if (bs == 1) h.BlockSize = 192;
  else if (bs <= 5) h.BlockSize = 576 << (bs - 2);
  else h.BlockSize = 256 << (bs - 8);
  if (sr == 12) {
    if (p[i++] * 1000 != rate) return false;
  } else if (sr == 13 || sr == 14) {
    if (int32_t(GetBE16(p + i)) * (sr == 14 ? 10 : 1) != rate) return false;
    i += 2;
  }
  return FrameCrc8(p, i) == p[i];
}

}  // namespace

void TFlacTag::ResetInfo(bool clearInfo, bool clearTags) {
  if (clearInfo) {
    std::memset(OggHeader, 0, sizeof(OggHeader));
    PaddingIndex = 0;
    PaddingIsLast = false;
    ExtraPadding = false;
    CommentIndex = 0;
    PaddingSize = 0;
    CommentPosition = 0;
    AudioStart = 0;
    AudioSize = 0;
    Channels = 0;
    SampleRate = 0;
    BitsPerSample = 0;
    FileSize = 0;
    Samples = 0;
    MetadataSize = 0;
    Kind = 0;
    MetaBlocks.clear();
  }
  if (clearTags) {
    Vendor.clear();
    CommentSize = 0;
    HasComments = false;
    Comments.clear();
  }
}

void TFlacTag::Clear() {
  ResetInfo(true, true);
  Vendor.clear();
  MetadataComplete = false;
}

bool TFlacTag::ReadFromFile(const std::string& fileName) {
  Clear();
  if (!IsRegularFileName(fileName)) return false;
  std::unique_ptr<TFileReadStream> file;
  try {
    file = std::make_unique<TFileReadStream>(fileName);
  } catch (const EFOpenError&) {
    return false;
  }
  return ReadFromStream(*file, true, true) == flacOK;
}

void TFlacTag::ReadStreamInfo(const uint8_t* si) {
  SampleRate = int32_t((uint32_t(si[10]) << 12) | (uint32_t(si[11]) << 4) | (si[12] >> 4));
  Channels = uint8_t(((si[12] >> 1) & 7) + 1);
  BitsPerSample = uint8_t((((si[12] & 1) << 4) | (si[13] >> 4)) + 1);
  // 36 bits: the low nibble of byte 13 above the four bytes that follow (a count
  // over 2^32: 6 h 13 min at 192 kHz, 27 h at 44.1 kHz).
  Samples = int64_t((uint64_t(si[13] & 0x0F) << 32) | GetBE32(si + 14));
}

int32_t TFlacTag::ReadFromStream(TReadStream& s, bool buffered, bool readTags) {
  int32_t status = 65535;
  std::unique_ptr<TBufferedStream> buffer;
  if (buffered) buffer = std::make_unique<TBufferedStream>(s);
  TReadStream& stream = buffered ? static_cast<TReadStream&>(*buffer) : s;
  ResetInfo(true, false);
  if (stream.Size() == 0) return flacEmpty;
  FileSize = stream.Size();
  const int32_t j = GetID3v2TagSize(stream);
  stream.SetPosition(j);
  ReadStreamBytes(stream, Header, sizeof(Header));
  TReadStream* audioStream = &stream;
  uint32_t serial = 0;  // of the Ogg stream
  if (HasBytes(Header, "fLaC")) {
    Kind = 1;
    ReadStreamInfo(Header + 8);
    if (Header[4] & 0x80) {
      status = flacOnlyStreamInfo;
    } else {
      // A truncated file reads zeros: the walk ends at the end of the stream.
      status = WalkBlocks(stream, readTags, nullptr);
    }
  } else {
    uint8_t page[282];
    stream.SetPosition(j);
    ReadStreamBytes(stream, page, sizeof(page));
    if (!HasBytes(page, "OggS")) {
      status = flacUnknown;
    } else {
      serial = GetLE32(page + 14);
      stream.SetPosition(j + 28);
      ReadStreamBytes(stream, OggHeader, sizeof(OggHeader));
      if (!(OggHeader[0] == 0x7F && HasBytes(OggHeader + 1, "FLAC") && OggHeader[5] == 1 &&
            HasBytes(OggHeader + 9, "fLaC"))) {
        status = OggHeader[5] == 1 ? flacUnknown : flacNotFlacInOgg;
      } else {
        Kind = 2;
        ReadStreamInfo(OggHeader + 17);
        if (OggHeader[13] & 0x80) {
          status = flacOnlyStreamInfo;
        } else {
          TOGGStream ogg(&stream);
          TMemoryStream pages;
          ogg.ReadPage(pages);
          pages.SetPosition(0);
          // More pages are appended whenever the walk needs more bytes than are
          // collected behind its position; an exhausted stream ends the walk.
          auto ensure = [&ogg, &pages](int64_t count) {
            while (pages.Size() - pages.Position() < count) {
              const int64_t pos = pages.Position(), before = pages.Size();
              pages.SetPosition(before);
              const bool read = ogg.ReadPage(pages);
              pages.SetPosition(pos);
              if (!read || pages.Size() == before) return false;
            }
            return true;
          };
          status = WalkBlocks(pages, readTags, ensure);
        }
      }
    }
  }
  // A block skipped past the end of a truncated file leaves the position there:
  // the audio starts at the end at the latest.
  const int64_t audioStart = std::min(audioStream->Position(), FileSize);
  if (status == flacOK && HasStreamInfo() && Samples == 0) {
    // Written where the length was not known yet (ffmpeg to a pipe, FLAC in Ogg):
    // the number of samples is the stream's. The large reads go to the source.
    Samples = Kind == 2 ? FindLastGranuleOfStream(s, serial) : SamplesFromFrames(s, audioStart);
  }
  if (IsValid()) {
    AudioStart = audioStart;
    AudioSize = FileSize - AudioStart;
    BitRate = RoundHalfEven32(double(AudioSize) / 1000 * 8 / GetDuration());
  } else if (status == 65535 || status == flacOK) {
    // Nothing read gives a length: no values to report as read.
    status = flacUnknown;
  }
  return status;
}

int64_t TFlacTag::SamplesFromFrames(TReadStream& stream, int64_t audioStart) const {
  int64_t end = FileSize;
  uint8_t tag[3] = {};
  if (end - audioStart >= 128) {
    stream.SetPosition(end - 128);
    ReadZeroFilled(stream, tag, 3);
    if (HasBytes(tag, "TAG")) end -= 128;  // an ID3v1 tag behind the frames
  }
  if (end - audioStart < 8) return 0;
  const uint8_t* si = Kind == 2 ? OggHeader + 17 : Header + 8;
  auto parse = [&](const uint8_t* p, size_t n, TFrameHeader& h) {
    return ParseFrameHeader(p, n, SampleRate, Channels, BitsPerSample, h);
  };
  constexpr int64_t Window = int64_t(1) << 20;
  // The first frame: the block size of a stream of fixed-size blocks (all but the
  // last have it), and where an estimate starts.
  uint8_t firstBytes[24] = {};
  stream.SetPosition(audioStart);
  ReadZeroFilled(stream, firstBytes, sizeof(firstBytes));
  TFrameHeader first;
  const bool haveFirst = parse(firstBytes, size_t(std::min<int64_t>(end - audioStart, sizeof(firstBytes))), first);
  const int64_t fixedBlock = haveFirst && !first.Variable ? first.BlockSize : GetBE16(si + 2);

  // The last frame: a header whose frame runs to the end with a right CRC-16.
  // Headers that the data imitates are few; a file full of them is given up on
  // after some, so that no file costs more than a few passes over the window.
  const int64_t tailStart = std::max(audioStart, end - Window);
  stream.SetPosition(tailStart);
  const std::string tail = ReadBytesBounded(stream, end - tailStart);
  const auto* tp = reinterpret_cast<const uint8_t*>(tail.data());
  int tries = 16;
  for (int64_t i = int64_t(tail.size()) - 8; i >= 0 && tries > 0; --i) {
    TFrameHeader h;
    if (tp[i] != 0xFF || !parse(tp + i, tail.size() - size_t(i), h)) continue;
    --tries;
    if (!IsWholeFrame(tp + i, tail.size() - size_t(i))) continue;
    if (h.Variable) return h.Number + h.BlockSize;
    return fixedBlock > 0 ? h.Number * fixedBlock + h.BlockSize : 0;
  }

  // No last frame (a cut or damaged end): the frames of the first mebibyte,
  // each ended where the next header begins and its CRC-16 comes out right,
  // give the samples per byte of the whole; all of them when they reach the end.
  if (!haveFirst) return 0;
  stream.SetPosition(audioStart);
  const std::string head = ReadBytesBounded(stream, std::min(end - audioStart, Window));
  const auto* hp = reinterpret_cast<const uint8_t*>(head.data());
  int64_t samples = 0, bytes = 0;
  size_t start = 0;
  int32_t block = first.BlockSize;
  uint16_t crc = 0;
  for (size_t k = 0; k < head.size(); ++k) {
    TFrameHeader next;
    if (hp[k] == 0xFF && k > start + 4 && crc == 0 && parse(hp + k, head.size() - k, next)) {
      samples += block;
      bytes += int64_t(k - start);
      start = k;
      block = next.BlockSize;
    }
    crc = FrameCrc16(crc, hp[k]);
  }
  if (int64_t(head.size()) == end - audioStart && crc == 0) return samples + block;  // the last frame ends the file
  if (samples == 0 || bytes == 0) return 0;
  return RoundHalfEven64(double(end - audioStart) * double(samples) / double(bytes));
}

int32_t TFlacTag::WalkBlocks(TReadStream& stream, bool readTags, const std::function<bool(int64_t)>& ensure) {
  bool paddingSeen = false;
  // Zeros read past the end of a truncated file would be blocks of length 0 for
  // ever: the end of the stream ends the walk.
  auto moreHeader = [&] { return ensure ? ensure(4) : stream.Position() < stream.Size(); };
  // Data running past the end of a native stream is a read error (CopyBytes).
  auto moreData = [&](int64_t count) { return !ensure || ensure(count); };
  for (int32_t n = 1;; ++n) {
    if (!moreHeader()) return flacOK;
    uint8_t h[4];
    ReadStreamBytes(stream, h, sizeof(h));
    const int64_t length = GetBE24(h + 1);
    const int32_t type = h[0] & 0x7F;
    const bool last = (h[0] & 0x80) != 0;
    if (length == 0) {
      MetadataSize = ClampToInt32(int64_t(MetadataSize) + 4);
    } else if (type == 4) {
      CommentPosition = stream.Position();
      CommentSize = length;
      CommentIndex = n;
      if (!moreData(length)) return flacOK;
      ReadVorbisComment(stream, readTags);
    } else if (type == 1 && !paddingSeen) {
      paddingSeen = true;
      PaddingSize = int32_t(length);
      PaddingIsLast = last;
      PaddingIndex = n;
      if (!moreData(length)) return flacOK;
      stream.Seek(length, TSeekOrigin::soCurrent);
    } else {
      if (type > 6) return flacOK;
      if (type == 1) ExtraPadding = true;
      if (!moreData(length)) return flacOK;
      if (type == 6)
        stream.Seek(length, TSeekOrigin::soCurrent);
      else
        AddMetaBlock(h, type, length, stream);
      MetadataSize = ClampToInt32(int64_t(MetadataSize) + length + 4);
    }
    if (last) {
      MetadataComplete = true;
      return flacOK;
    }
  }
}

void TFlacTag::ReadVorbisComment(TReadStream& stream, bool readTags) {
  uint8_t b[4];
  ReadStreamBytes(stream, b, 4);
  const uint32_t vendorLength = GetLE32(b);
  if (vendorLength > 0) Vendor = CopyBytes(stream, vendorLength);
  ReadStreamBytes(stream, b, 4);
  const uint32_t count = GetLE32(b);
  HasComments = count > 0;
  // The entries end at the end of the stream whatever count was announced.
  for (uint32_t i = 0; i < count && stream.Position() < stream.Size(); ++i) {
    ReadStreamBytes(stream, b, 4);
    const uint32_t length = GetLE32(b);
    if (length == 0) continue;
    const std::string entry = CopyBytes(stream, length);
    if (!readTags) continue;
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    TVorbisComment* c = AddComment(UpperCaseASCII(std::string_view(entry).substr(0, eq)));
    c->Data = entry.substr(eq + 1);
    c->Kind = 1;
  }
  Album = GetField("ALBUM");
  Artist = GetField("ARTIST");
  Comment = GetField("COMMENT");
  Genre = GetField("GENRE");
  Title = GetField("TITLE");
  Date = GetField("DATE");
  TrackNumber = GetField("TRACKNUMBER");
  DiscNumber = GetField("DISCNUMBER");
}

bool TFlacTag::HasStreamInfo() const {
  const bool marker = (Kind == 1 && HasBytes(Header, "fLaC")) || (Kind == 2 && HasBytes(OggHeader + 9, "fLaC"));
  return marker && Channels > 0 && SampleRate > 0 && BitsPerSample > 0;
}

bool TFlacTag::IsValid() const { return HasStreamInfo() && Samples > 0; }

TAudioInfoChannels TFlacTag::GetChannels() const {
  if (!HasStreamInfo()) return aicUnknown;
  return Channels == 1 ? aicMono : Channels == 2 ? aicStereo : aicMultiChannel;
}

double TFlacTag::GetDuration() const {
  if (!IsValid() || SampleRate == 0) return 0;
  return double(Samples) / SampleRate;
}

std::string TFlacTag::GetField(std::string_view name) const {
  const std::string upper = UpperCaseASCII(name);
  for (const auto& c : Comments)
    if (UpperCaseASCII(c->Name) == upper) return c->GetValue();
  return std::string();
}

TVorbisComment* TFlacTag::AddComment(std::string_view name) {
  auto c = std::make_unique<TVorbisComment>(this);
  c->Name.assign(name);
  c->Index = static_cast<int32_t>(Comments.size());
  Comments.push_back(std::move(c));
  return Comments.back().get();
}

int32_t TFlacTag::AddMetaBlock(const uint8_t* header, int32_t blockType, int64_t length, TReadStream& stream) {
  TFlacMetaBlock block;
  std::memcpy(block.Header, header, 4);
  block.BlockType = blockType;
  block.Data = CopyBytes(stream, length);
  MetaBlocks.push_back(std::move(block));
  return static_cast<int32_t>(MetaBlocks.size()) - 1;
}
