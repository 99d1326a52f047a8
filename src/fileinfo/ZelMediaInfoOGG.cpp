/*
 * Reads the tags, stream properties and length of Ogg files with Vorbis, Opus, Speex or Theora.
 * ReadFromFile opens the file for ReadFromStream, which runs ReadStream and puts the stream's
 * position back. ReadStream passes a leading ID3v2 tag and looks at the first two pages; a file
 * with several streams goes to ReadMultiplexed instead. Both ways keep the raw identification
 * header, set Codec and AudioStart, and take the tags through ReadComments, before ComputeLengths
 * derives duration and bit rate. The getters decode the raw headers on demand, choosing by Codec
 * and TheoraFound.
 */
#include "ZelMediaInfoOGG.h"

#include <algorithm>
#include <cmath>

#include "ZelBasic.h"

namespace ZelMediaInfoOGG {

// Reads the header of the page at the source's position, then either copies the whole page to
// destination or, when that is null, just moves past it. The buffer must hold 282 bytes: the fixed
// 27 and a segment table of up to 255. Where no page starts, the position is put back and the
// result is false, which is how the page loops end.
bool TOGGStream::ReadPageHeader(uint8_t* pageHeader, TReadWriteStream* destination) {
  try {
    std::fill(pageHeader, pageHeader + 282, 0);
    const int64_t start = Source->Position();
    ReadZeroFilled(*Source, pageHeader, 27);
    if (!HasBytes(pageHeader, "OggS")) {
      Source->SetPosition(start);
      return false;
    }
    ReadZeroFilled(*Source, pageHeader + 27, pageHeader[26]);
    // Back to the page's start, because the size counted from there covers the header too and the
    // copy has to include it.
    Source->SetPosition(start);
    const int64_t size = GetPageSize(pageHeader);
    if (destination != nullptr) {
      const std::string page = ReadBytesBounded(*Source, size);
      destination->Write(page.data(), int64_t(page.size()));
    } else {
      Source->SetPosition(start + size);
    }
    ++PageCount;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int64_t FindLastOggGranule(TReadStream& stream) {
  // One read of the tail, searched backwards in memory.
  const int64_t size = stream.Size();
  // A file shorter than the tail is read from 0. With fewer than 4 bytes the loop below does not
  // run and the result is 0.
  const int64_t tailStart = std::max<int64_t>(0, size - 40964);
  stream.SetPosition(tailStart);
  const std::string tail = ReadBytesBounded(stream, size - tailStart);
  for (int64_t i = int64_t(tail.size()) - 4; i >= 0; --i) {
    if (HasBytes(tail.data() + i, "OggS")) {
      uint8_t header[282];
      stream.SetPosition(tailStart + i);
      ReadZeroFilled(stream, header, sizeof(header));
      // The granule position is the 8 bytes at offset 6 of the page. As a signed number, all bits
      // set becomes -1, which GetDuration treats like a missing granule.
      return int64_t(GetLE64(header + 6));
    }
  }
  return 0;
}

}  // namespace ZelMediaInfoOGG

using namespace ZelMediaInfoOGG;
using ZelAudioInfoFLAC::FindLastGranuleOfStream;

std::string FormatFileSize(int64_t size) {
  if (size < 1024) return std::to_string(size) + " Byte";
  static const char* const units[] = {" KB", " MB", " GB", " TB", " PB", " EB", " ZB", " YB"};
  double value = double(size) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 7) {
    value /= 1024;
    ++unit;
  }
  // Four significant digits, then two decimals.
  const int digits = int(std::floor(std::log10(value))) + 1;
  // The value is at least 1 here, so digits is at least 1. For 200000 bytes it is 195.3125 with 3
  // digits: the scale is 10 and the result 195.3 KB.
  const double scale = std::pow(10.0, 4 - digits);
  value = std::round(value * scale) / scale;
  return FormatFloatFixed(value, 2, false) + units[unit];
}

// A picture is described by its size instead of being returned. The size is that of the text as it
// stood in the comment, since ParseField stores it undecoded.
std::string TVorbisTagFrame::GetValue() const {
  if (Kind == 1) return Data.Bytes();
  if (Kind == 2) return "COVER ART BINARY " + FormatFileSize(Data.Size());
  return {};
}

void TMediaInfoOGG::Clear() {
  Frames.clear();
  FileName.clear();
  Vendor.clear();
  Valid = false;
  FileSize = 0;
  // The values of an earlier read go too, so that a second read starts clean.
  for (std::string* s : {&Album, &Artist, &Comment, &Genre, &Title, &TrackNumber, &Date, &DiscNumber}) s->clear();
  CommentCount = 0;
  StreamSize32 = 0;
  ID3Size = 0;
  AudioStart = 0;
  LastGranule = 0;
  DurationSeconds = 0;
  BitRate = 0;
  // The raw header arrays keep their old bytes. Resetting Codec and TheoraFound is what stops the
  // getters from decoding them.
  Codec = oggCodecNone;
  TheoraFound = false;
  StreamSerial = 0;
  Multiplexed = false;
  FirstPage.SetSize(0);
  FirstPage.SetPosition(0);
}

bool TMediaInfoOGG::ReadFromFile(const std::string& fileName) {
  Clear();
  Valid = false;
  Codec = oggCodecNone;
  if (!IsRegularFileName(fileName)) return false;
  std::unique_ptr<TFileReadStream> file;
  try {
    file = std::make_unique<TFileReadStream>(fileName);
  } catch (const std::exception&) {
    return false;
  }
  if (ReadFromStream(*file) != 0) return false;
  FileName = fileName;
  return true;
}

// Returns 0 for success and 65535 for failure. It does not call Clear, so an object used before
// needs that first: frames are only appended, and ReadMultiplexed accepts an audio stream only
// while Codec is oggCodecNone.
int32_t TMediaInfoOGG::ReadFromStream(TReadStream& stream) {
  int64_t saved = 0;
  int32_t status = 65535;
  try {
    saved = stream.Position();
    FileSize = stream.Size();
    stream.SetPosition(0);
    if (ReadStream(stream)) status = 0;
  } catch (const std::exception&) {
    status = 65535;
  }
  // The position is restored after a failure as well, and an exception from this step does not
  // change the status already found.
  try {
    stream.SetPosition(saved);
  } catch (const std::exception&) {
  }
  Valid = status == 0;
  return status;
}

// Frames owns the new frame. The returned pointer stays valid while further frames are added,
// because the list holds pointers and not the frames themselves.
TVorbisTagFrame* TMediaInfoOGG::AddFrame(std::string_view name) {
  auto frame = std::make_unique<TVorbisTagFrame>(this);
  frame->Name = name;
  frame->Index = int32_t(Frames.size());
  Frames.push_back(std::move(frame));
  return Frames.back().get();
}

std::string TMediaInfoOGG::GetField(std::string_view name) const {
  const std::string wanted = UpperCaseASCII(name);
  // When a name occurs several times, as with several artists, the first one is returned.
  for (const auto& f : Frames)
    if (UpperCaseASCII(f->Name) == wanted) return f->GetValue();
  return {};
}

void TMediaInfoOGG::ParseField(std::string_view entry) {
  // The first equals sign separates name and value, so later ones stay in the value: "TITLE=a=b"
  // gives "a=b". An entry without one adds no frame.
  const size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return;
  TVorbisTagFrame* f = AddFrame(UpperCaseASCII(entry.substr(0, eq)));
  const std::string_view value = entry.substr(eq + 1);
  f->Data.Write(value.data(), int64_t(value.size()));
  f->Data.SetPosition(0);
  f->Kind = f->Name == "METADATA_BLOCK_PICTURE" ? 2 : 1;
}

// Expects the packet's position at the vendor length, behind any signature. The comments may run
// over several pages, so appendPage is asked for more whenever the packet runs short; the caller
// decides there which pages belong to the stream.
void TMediaInfoOGG::ReadComments(TMemoryStream& packet, TReadStream& source,
                                 const std::function<bool(TMemoryStream&)>& appendPage) {
  // Makes count bytes available behind the packet's position, appending pages;
  // false when the stream has no more.
  auto ensure = [&](int64_t count) {
    while (packet.Size() - packet.Position() < count) {
      if (source.Position() >= source.Size()) return false;
      // Pages are written at the packet's end, while reading has to go on from where it stopped.
      const int64_t pos = packet.Position();
      packet.SetPosition(packet.Size());
      const bool read = appendPage(packet);
      packet.SetPosition(pos);
      if (!read) return false;
    }
    return true;
  };
  uint8_t len[4] = {};
  ReadZeroFilled(packet, len, 4);
  Vendor = ReadBytesBounded(packet, GetLE32(len));
  ReadZeroFilled(packet, len, 4);
  const uint32_t count = GetLE32(len);
  // This is the number the file declares; Frames can hold fewer.
  CommentCount = int32_t(count);
  // The count is not checked against the file. The first entry whose bytes cannot be supplied ends
  // the loop, and the entries before it are kept.
  for (uint32_t i = 0; i < count; ++i) {
    if (!ensure(4)) break;
    ReadZeroFilled(packet, len, 4);
    const int64_t size = GetLE32(len);
    if (!ensure(size)) break;
    ParseField(ReadBytesBounded(packet, size));
  }
  // Moves the start past the pages taken for the comments, so that a large picture does not count
  // towards the bit rate.
  AudioStart = source.Position();
  Album = TrimControls(GetField("ALBUM"));
  Artist = TrimControls(GetField("ARTIST"));
  Comment = TrimControls(GetField("COMMENT"));
  Genre = TrimControls(GetField("GENRE"));
  Title = TrimControls(GetField("TITLE"));
  Date = TrimControls(GetField("DATE"));
  TrackNumber = TrimControls(GetField("TRACKNUMBER"));
  DiscNumber = TrimControls(GetField("DISCNUMBER"));
}

// Walks the page headers from AudioStart and adds up the data sizes, leaving out the headers
// themselves. In a multiplexed file only pages with the audio stream's serial number count.
int64_t TMediaInfoOGG::SumAudioPageBytes(TReadStream& stream) const {
  stream.SetPosition(AudioStart);
  TOGGStream pages(&stream);
  uint8_t header[282];
  int64_t sum = 0;
  while (pages.ReadPageHeader(header, nullptr))
    if (!Multiplexed || GetLE32(header + 14) == StreamSerial) sum += TOGGStream::GetPageDataSize(header);
  return sum;
}

// Starts again from the first page, collects the identification headers of the streams and then
// reads the comments of the chosen audio stream. False when neither a known audio codec nor Theora
// is found.
bool TMediaInfoOGG::ReadMultiplexed(TReadStream& stream, int64_t start) {
  stream.SetPosition(start);
  TOGGStream pages(&stream);
  uint8_t header[282];
  TMemoryStream page;
  // The data of the next page, and its serial number; false at the end.
  auto nextPage = [&](std::string& data, uint32_t& serial) {
    page.SetSize(0);
    page.SetPosition(0);
    if (!pages.ReadPageHeader(header, &page)) return false;
    // Cuts off the fixed header and the segment table, 28 bytes for a page with one segment. The
    // minimum keeps substr within a page that was cut short.
    data = page.Bytes().substr(std::min<size_t>(page.Bytes().size(), size_t(27 + header[26])));
    serial = GetLE32(header + 14);
    return true;
  };
  // Every stream's first page comes before any other page.
  std::string data;
  uint32_t serial = 0;
  for (int streams = 0; streams < 64; ++streams) {
    const int64_t pos = stream.Position();
    if (!nextPage(data, serial)) break;
    // Without the flag for a stream's first page, the group of first pages is over. Going back
    // leaves this page for the comment search, as it may already be the one wanted.
    if ((header[5] & 0x02) == 0) {
      stream.SetPosition(pos);
      break;
    }
    if (streams == 0) FirstPage.Write(data.data(), int64_t(data.size()));
    auto copyHeader = [&](uint8_t* to, size_t size) {
      std::fill(to, to + size, 0);
      std::copy_n(data.data(), std::min(size, data.size()), to);
    };
    // The first audio stream counts; a stream of another codec is passed over.
    auto audio = [&](const char* signature, size_t length, int32_t codec, uint8_t* to, size_t size) {
      if (Codec != oggCodecNone || data.size() < length || !HasBytes(data.data(), std::string_view(signature, length)))
        return false;
      Codec = codec;
      StreamSerial = serial;
      copyHeader(to, size);
      return true;
    };
    if (!TheoraFound && data.size() >= 7 && HasBytes(data.data(), "\x80theora")) {
      TheoraFound = true;
      copyHeader(TheoraHeader, sizeof(TheoraHeader));
    } else if (!audio("\x01vorbis", 7, oggCodecVorbis, VorbisHeader, sizeof(VorbisHeader)) &&
               !audio("OpusHead", 8, oggCodecOpus, OpusHeader, sizeof(OpusHeader))) {
      audio("Speex   ", 8, oggCodecSpeex, SpeexHeader, sizeof(SpeexHeader));
    }
  }
  FirstPage.SetPosition(0);
  AudioStart = stream.Position();
  if (Codec == oggCodecNone) {
    if (!TheoraFound) return false;
    // Codec names Theora only when there is no audio. With audio beside it, TheoraFound alone
    // makes the picture size and frame rate available.
    Codec = oggCodecTheora;
    return true;
  }
  // The audio stream's comment packet: its next page, and the pages of the same
  // stream after it, passing over the other streams' pages.
  auto appendPage = [&](TMemoryStream& to) {
    std::string d;
    uint32_t s = 0;
    while (nextPage(d, s)) {
      if (s != StreamSerial) continue;
      to.Write(d.data(), int64_t(d.size()));
      return true;
    }
    return false;
  };
  TMemoryStream packet;
  if (!appendPage(packet)) return true;
  packet.SetPosition(0);
  const std::string& p = packet.Bytes();
  // ReadComments wants the vendor length next, so the signature is passed: 7 bytes for Vorbis, 8
  // for Opus. Speex has none and stays at 0.
  if (Codec == oggCodecVorbis && p.size() >= 7 && HasBytes(p.data(), "\x03vorbis")) {
    packet.SetPosition(7);
  } else if (Codec == oggCodecOpus && p.size() >= 8 && HasBytes(p.data(), "OpusTags")) {
    packet.SetPosition(8);
  } else if (Codec != oggCodecSpeex) {
    return true;  // no comment packet where it belongs: no tags
  }
  ReadComments(packet, stream, appendPage);
  return true;
}

bool TMediaInfoOGG::ReadStream(TReadStream& stream) {
  ID3Size = GetID3v2TagSize(stream);
  StreamSize32 = stream.Size();
  const int64_t start = ID3Size;
  stream.SetPosition(start);
  TOGGStream pages(&stream);
  if (!HasBytes(pages.PageHeader, "OggS")) return false;

  FirstPage.SetSize(0);
  FirstPage.SetPosition(0);
  pages.ReadPage(FirstPage);
  FirstPage.SetPosition(0);
  AudioStart = stream.Position();
  // A second stream's first page after the first one: a multiplexed file.
  if (TOGGStream(&stream).PageHeader[5] & 0x02) {
    // ReadMultiplexed begins at the first page again and fills FirstPage itself, so the data read
    // above must go.
    FirstPage.SetSize(0);
    FirstPage.SetPosition(0);
    Multiplexed = true;
    if (!ReadMultiplexed(stream, start)) return false;
    ComputeLengths(stream);
    return true;
  }
  TMemoryStream packet;
  // Vorbis and Opus are recognised by the comment packet on this second page, Speex by the first
  // page.
  pages.ReadPage(packet);
  packet.SetPosition(0);

  // The identification header, which fills the first page alone: at start + 28.
  auto readHeader = [&](uint8_t* header, int64_t size) {
    const int64_t pos = stream.Position();
    // 28 is the fixed 27-byte page header plus a segment table of one entry, enough for an
    // identification packet under 255 bytes. The position is restored afterwards because
    // appendPage continues from it.
    stream.SetPosition(start + 28);
    ReadZeroFilled(stream, header, size);
    stream.SetPosition(pos);
  };
  const std::string& p = packet.Bytes();
  const std::string& first = FirstPage.Bytes();
  auto appendPage = [&pages](TMemoryStream& to) { return pages.ReadPage(to); };
  if (p.size() >= 8 && HasBytes(p.data(), "OpusTags")) {
    Codec = oggCodecOpus;
    readHeader(OpusHeader, sizeof(OpusHeader));
    packet.SetPosition(8);
    ReadComments(packet, stream, appendPage);
  } else if (p.size() >= 7 && HasBytes(p.data(), "\x03vorbis")) {
    Codec = oggCodecVorbis;
    readHeader(VorbisHeader, sizeof(VorbisHeader));
    packet.SetPosition(7);
    ReadComments(packet, stream, appendPage);
  } else if (first.size() >= 7 && HasBytes(first.data(), "Speex  ")) {
    Codec = oggCodecSpeex;
    readHeader(SpeexHeader, sizeof(SpeexHeader));
    packet.SetPosition(0);
    ReadComments(packet, stream, appendPage);
  } else {
    // No audio codec was recognised, so up to 17 reads from the first page on look for a Theora
    // header. At most 42 bytes of it are kept, with zeros behind a shorter one.
    stream.SetPosition(start);
    TOGGStream scan(&stream);
    for (int i = 0; i < 17; ++i) {
      TMemoryStream data;
      if (!scan.ReadPage(data)) continue;
      if (data.Size() >= 7 && HasBytes(data.Bytes().data(), "\x80theora")) {
        Codec = oggCodecTheora;
        std::fill(std::begin(TheoraHeader), std::end(TheoraHeader), 0);
        std::copy_n(data.Bytes().data(), std::min<size_t>(42, data.Bytes().size()), TheoraHeader);
      }
    }
  }

  // Pages of a codec this reader does not know (FLAC in Ogg among them) give
  // no values: the stream is not recognised.
  if (Codec == oggCodecNone) return false;
  ComputeLengths(stream);
  return true;
}

// The order matters: GetDuration uses LastGranule, and the computed bit rate uses the duration.
// With ComputeDuration off, none of the three is set here.
void TMediaInfoOGG::ComputeLengths(TReadStream& stream) {
  if (ComputeDuration) {
    // The pages of a multiplexed file's other streams come up to its end as well.
    LastGranule = Multiplexed && Codec != oggCodecTheora ? FindLastGranuleOfStream(stream, StreamSerial)
                                                         : FindLastOggGranule(stream);
    DurationSeconds = GetDuration();
    if (Codec != oggCodecTheora) {
      const int32_t nominal = int32_t(GetLE32(VorbisHeader + 20));
      if (Codec == oggCodecVorbis && nominal != 0) {
        BitRate = nominal / 1000;
      } else if (DurationSeconds > 0) {
        // In a multiplexed file only the audio stream's own pages count.
        const int64_t bytes =
            CountPageBytes || Multiplexed ? SumAudioPageBytes(stream) : StreamSize32 - AudioStart;
        // Dividing by 125 turns bytes per second into kbit/s: 2400000 bytes in 120 s are 20000 per
        // second, which gives 160.
        BitRate = RoundHalfEven32(double(bytes) / DurationSeconds / 125);
      } else {
        BitRate = 0;
      }
    }
  }
}

double TMediaInfoOGG::GetDuration() const {
  switch (Codec) {
    case oggCodecVorbis: {
      const uint32_t rate = GetLE32(VorbisHeader + 12);
      // For Vorbis the granule counts samples: 7938000 at 44100 Hz are 180 s. Only without a
      // positive granule is the length estimated from the file size and the nominal bit rate.
      if (LastGranule > 0) return rate > 0 ? double(LastGranule) / rate : 0;
      const int32_t nominal = int32_t(GetLE32(VorbisHeader + 20));
      const int32_t channels = VorbisHeader[11];
      if (nominal > 0 && channels > 0) return double(StreamSize32 - ID3Size) * 16 / (double(nominal) * channels);
      return 0;
    }
    case oggCodecOpus:
      // Opus granules count at 48 kHz whatever sample rate the header names, so that rate must not
      // be used here.
      return LastGranule > 0 ? double(LastGranule) / 48000 : 0;
    case oggCodecSpeex: {
      const uint32_t rate = GetLE32(SpeexHeader + 36);
      return LastGranule > 0 && rate > 0 ? double(LastGranule) / rate : 0;
    }
    default:
      return 0;
  }
}

int32_t TMediaInfoOGG::GetSampleRate() const {
  switch (Codec) {
    case oggCodecVorbis: return ClampToInt32(GetLE32(VorbisHeader + 12));
    // The rate of the original input as the header states it, not the 48 kHz that GetDuration
    // divides by.
    case oggCodecOpus: return ClampToInt32(GetLE32(OpusHeader + 12));
    case oggCodecSpeex: return ClampToInt32(GetLE32(SpeexHeader + 36));
    default: return 0;
  }
}

TAudioInfoChannels TMediaInfoOGG::GetChannels() const {
  switch (Codec) {
    case oggCodecVorbis: return ChannelCountToAudioInfoChannels(VorbisHeader[11]);
    case oggCodecOpus: return ChannelCountToAudioInfoChannels(OpusHeader[9]);
    case oggCodecSpeex: return ChannelCountToAudioInfoChannels(SpeexHeader[48]);
    default: return aicUnknown;
  }
}

// The coded frame is measured in blocks of 16 pixels, so 80 blocks make 1280. TheoraFound is
// tested as well because Codec names the audio stream when there is one.
int32_t TMediaInfoOGG::GetWidth() const {
  return Codec == oggCodecTheora || TheoraFound ? 16 * int32_t(GetBE16(TheoraHeader + 10)) - TheoraHeader[20] : 0;
}

int32_t TMediaInfoOGG::GetHeight() const {
  return Codec == oggCodecTheora || TheoraFound ? 16 * int32_t(GetBE16(TheoraHeader + 12)) - TheoraHeader[21] : 0;
}

double TMediaInfoOGG::GetFrameRate() const {
  if (Codec != oggCodecTheora && !TheoraFound) return 0;
  // The rate is a fraction: 30000 over 1001 gives about 29.97. A zero in either part gives 0
  // instead of a division by zero.
  const uint32_t num = GetBE32(TheoraHeader + 22), den = GetBE32(TheoraHeader + 26);
  return num != 0 && den != 0 ? double(num) / den : 0;
}
