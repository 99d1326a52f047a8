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
  Samples = GetBE32(si + 14);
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
  if (IsValid()) {
    // A block skipped past the end of a truncated file leaves the position
    // there: the audio starts at the end at the latest.
    AudioStart = std::min(audioStream->Position(), FileSize);
    AudioSize = FileSize - AudioStart;
    BitRate = RoundHalfEven32(double(AudioSize) / 1000 * 8 / GetDuration());
  } else if (status == 65535) {
    status = flacUnknown;
  }
  return status;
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

bool TFlacTag::IsValid() const {
  const bool marker = (Kind == 1 && HasBytes(Header, "fLaC")) || (Kind == 2 && HasBytes(OggHeader + 9, "fLaC"));
  return marker && Channels > 0 && SampleRate > 0 && BitsPerSample > 0 && Samples > 0;
}

TAudioInfoChannels TFlacTag::GetChannels() const {
  if (!IsValid()) return aicUnknown;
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
