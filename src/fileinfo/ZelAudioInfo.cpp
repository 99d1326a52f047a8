/*
 * Fills one record with the tags and audio values of a sound file. ReadFromFile clears the record,
 * runs the reader chosen by extension and, if that returns false, the one chosen by the file's
 * first bytes; CleanTexts then tidies the texts. A reader sets Format only when it succeeds. Many
 * readers fall back to ReadFromFileName, which takes artist and title from the name but still
 * returns false, so the signature attempt follows. An error recorded on the way replaces artist,
 * title and album and makes the result false.
 */
#include "ZelAudioInfo.h"

#include <cstring>
#include <new>

#include "ZelAudioInfoFLAC.h"
#include "ZelAudioInfoMONKEY.h"
#include "ZelAudioInfoMP3.h"
#include "ZelAudioInfoWAV.h"
#include "ZelAudioInfoWAVPACK.h"
#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"
#include "ZelMediaInfoASF.h"
#include "ZelMediaInfoMP4.h"
#include "ZelMediaInfoMatroska.h"
#include "ZelMediaInfoOGG.h"
#include "ZelMediaInfoRM.h"
#include "ZelStreams.h"

namespace {

struct TExtensionEntry {
  const char* Key;
  TAudioInfoFormat Format;
};

// Keys are upper case without the dot, as ReadFromFile passes them. Matroska and MIDI have no key
// here, so those files are recognised by their signature alone.
const TExtensionEntry kExtensions[] = {
    {"WV", aifWV},    {"WMA", aifWMA},   {"WAVE", aifWAV}, {"WAV", aifWAV},   {"BWF", aifWAV},
    {"SPX", aifOGG},  {"OPUS", aifOGG},  {"OGG", aifOGG},  {"RA", aifRM},     {"MP3", aifMP3},
    {"MP2", aifMP3},  {"MP1", aifMP3},   {"M4B", aifM4A},  {"M4A", aifM4A},   {"FLAC", aifFLAC},
    {"APE", aifAPE},  {"AC3", aifAC3},   {"AAC", aifAAC},
};

// Compares as many bytes as text has without knowing the length of head, so the caller must supply
// enough of them.
bool StartsWith(const uint8_t* head, const char* text) {
  return std::memcmp(head, text, std::strlen(text)) == 0;
}

// A reader's text: without blanks and control characters at both ends.
std::string Trimmed(const std::string& s) { return TrimControls(s); }

std::string NameWithoutFolderAndExt(const std::string& fileName) { return FileNameWithoutExt(fileName); }

}  // namespace

TAudioInfoFormat AudioFormatFromExtension(const std::string& key) {
  for (const auto& e : kExtensions)
    if (key == e.Key) return e.Format;
  return aifUnknow;
}

// The caller must pass at least 16 readable bytes in h, the longest stretch compared below.
// ReadFromFile fills its buffer only for files of 20 bytes or more, the same limit as the first
// test here.
TAudioInfoFormat AudioFormatFromSignature(const uint8_t* h, int64_t fileSize) {
  static const uint8_t kASF[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  if (fileSize < 20) return aifUnknow;
  if (StartsWith(h, "ID3")) return aifMP3;
  if (h[0] == 0xFF && h[1] == 0xFB) return aifMP3;
  // These are ADTS sync bytes with the two layer bits at 0. The MP3 test above has a layer bit
  // set, so the two cannot both match.
  if (h[0] == 0xFF && (h[1] == 0xF0 || h[1] == 0xF1 || h[1] == 0xF8 || h[1] == 0xF9)) return aifAAC;
  if (StartsWith(h, "fLaC")) return aifFLAC;
  if (StartsWith(h, "OggS")) return aifOGG;
  if (std::memcmp(h, kASF, 16) == 0) return aifWMA;
  if (StartsWith(h, ".RMF")) return aifRM;
  if (StartsWith(h, "wvpk")) return aifWV;
  if (StartsWith(h, "MAC ")) return aifAPE;
  // RIFF is a container shared with other formats such as AVI, so the form type at offset 8 must
  // match as well.
  if (StartsWith(h, "RIFF") && std::memcmp(h + 8, "WAVE", 4) == 0) return aifWAV;
  if (h[0] == 0x0B && h[1] == 0x77) return aifAC3;
  if (StartsWith(h, "MThd")) return aifMIDI;
  if (h[0] == 0x1A && h[1] == 0x45 && h[2] == 0xDF && h[3] == 0xA3) return aifMKA;
  // The file type box has its size in the first four bytes, its name at offset 4 and the brand at
  // offset 8. Three letters are compared for "iso", so "isom" and "iso2" both pass, while a brand
  // such as "mp42" stays unknown.
  if (h[0] == 0x00 && std::memcmp(h + 4, "ftyp", 4) == 0 &&
      (std::memcmp(h + 8, "M4A", 3) == 0 || std::memcmp(h + 8, "iso", 3) == 0 ||
       std::memcmp(h + 8, "dash", 4) == 0))
    return aifM4A;
  return aifUnknow;
}

TAudioInfo::TAudioInfo(const std::string& fileName) {
  // Clear leaves this option alone, so it survives later reads. A file read by the constructor is
  // read with it off; to have line breaks replaced, set it and then call ReadFromFile.
  RemoveLineBreaks = false;
  Clear();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TAudioInfo::Clear() {
  FileName.clear();
  Artist.clear();
  Title.clear();
  Album.clear();
  Year.clear();
  Genre.clear();
  Track.clear();
  DiscNumber.clear();
  Comment.clear();
  Error.clear();
  Duration = 0;
  DurationExact = 0;
  BitRate = 0;
  SampleRate = 0;
  Format = aifUnknow;
  Channels = aicUnknown;
  Codec = "Unknown";
}

std::string TAudioInfo::GetTrackNumber() const { return TrackNumberFromStr(Track, true); }

// Keeps the exact and the whole-number duration in step; the readers set both through here.
void TAudioInfo::SetDuration(double seconds) {
  DurationExact = seconds;
  Duration = RoundHalfEven32(seconds);
}

bool TAudioInfo::ReadFromFile(const std::string& fileName) {
  bool result = false;
  Clear();
  if (!IsRegularFileName(fileName)) return false;
  FileName = fileName;
  const std::string key = UpperCaseASCII(ExtractExtNoDot(fileName));
  CatchReaderErrors(Error, [&] {
    const TAudioInfoFormat byExtension = AudioFormatFromExtension(key);
    // With an unknown extension the name supplies provisional texts, and the false that
    // ReadFromFileName returns leads on to the signature test.
    result = byExtension == aifUnknow ? ReadFromFileName(fileName) : RunFormat(byExtension, fileName);
    if (!result) {
      uint8_t head[16] = {};
      int64_t size = 0;
      if (IsRegularFileName(fileName)) {
        TFileReadStream stream(fileName);
        size = stream.Size();
        // For a smaller file head stays zero, and AudioFormatFromSignature turns it down by its
        // size.
        if (size >= 20) ReadZeroFilled(stream, head, 16);
      }
      const TAudioInfoFormat bySignature = AudioFormatFromSignature(head, size);
      // A reader that failed has changed at most Artist and Title, so the second one starts from
      // otherwise cleared fields. An MP3 named "x.wav" first gets its title from the name in
      // ReadWAV, then ReadMP3 overwrites it with the tag's.
      if (bySignature != aifUnknow) result = RunFormat(bySignature, fileName);
    }
    CleanTexts();
  });
  // Error decides over result: even if a reader had already succeeded, the call reports false and
  // the message stands in the three texts for the caller to show.
  if (!Error.empty()) {
    Artist = Error;
    Title = Error;
    Album = Error;
    return false;
  }
  return result;
}

// Opus and Speex share the Ogg reader, so after a successful read Format is aifOGG (or aifFLAC),
// not the value passed in. There is no default case, which lets compiler warnings point out a
// format without a reader.
bool TAudioInfo::RunFormat(TAudioInfoFormat format, const std::string& fileName) {
  switch (format) {
    case aifMP3: return ReadMP3(fileName);
    case aifFLAC: return ReadFLAC(fileName);
    case aifOGG:
    case aifOPUS:
    case aifSPX: return ReadOGG(fileName);
    case aifWMA: return ReadWMA(fileName);
    case aifWAV: return ReadWAV(fileName);
    case aifAPE: return ReadMonkey(fileName);
    case aifWV: return ReadWavPack(fileName);
    case aifMIDI: return ReadMIDI(fileName);
    case aifMKA: return ReadMatroska(fileName);
    case aifM4A: return ReadM4A(fileName);
    case aifAAC: return ReadAAC(fileName);
    case aifRM: return ReadRealMedia(fileName);
    case aifAC3: return ReadAC3(fileName);
    case aifUnknow: break;
  }
  return false;
}

bool TAudioInfo::ReadFromFileName(const std::string& fileName) {
  const std::string name = NameWithoutFolderAndExt(fileName);
  const size_t p = name.find(" - ");
  // Splits at the first separator: "A - B - C" gives artist "A" and title "B - C". A name that
  // starts with " - " has no artist and becomes the title whole.
  if (p != std::string::npos && p > 0) {
    Artist = Trimmed(name.substr(0, p));
    Title = Trimmed(name.substr(p + 3));
  } else {
    Artist.clear();
    Title = name;
  }
  // Always false, so a reader can end with "return ReadFromFileName(...)" and report failure while
  // leaving usable texts behind.
  return false;
}

// The eight texts of the media readers, trimmed; an empty title becomes the
// file's name and a track "0" empty.
template <class TReader>
void TAudioInfo::CopyMediaTexts(const TReader& r, const std::string& fileName) {
  // TReader can be any type with these eight text fields; the Matroska, RealMedia and MP4 readers
  // come through here.
  Artist = Trimmed(r.Artist);
  Title = Trimmed(r.Title);
  Album = Trimmed(r.Album);
  Year = Trimmed(r.Year);
  Genre = Trimmed(r.Genre);
  Track = Trimmed(r.Track);
  Comment = Trimmed(r.Comment);
  DiscNumber = Trimmed(r.DiscNumber);
  // Tested after trimming, so a title made of blanks alone also gives way to the file's name.
  if (Title.empty()) Title = NameWithoutFolderAndExt(fileName);
  if (Track == "0") Track.clear();
}

namespace {

// The texts of the readers built on the APE tag (WavPack, Monkey's Audio): the
// empty-title and "0"-track tests come before trimming.
template <class TInfo>
void CopyAPETexts(TInfo& info, const TAPEv2Tag& tag, const std::string& fileName) {
  // Because the raw text is tested, a title of blanks alone ends up empty here instead of becoming
  // the file's name, and a track "0 " ends as "0".
  info.Title = tag.Title.empty() ? NameWithoutFolderAndExt(fileName) : Trimmed(tag.Title);
  info.Artist = Trimmed(tag.Artist);
  info.Album = Trimmed(tag.Album);
  info.Year = Trimmed(tag.Year);
  info.Genre = Trimmed(tag.Genre);
  info.Comment = Trimmed(tag.Comment);
  info.DiscNumber = Trimmed(tag.DiscNumber);
  info.Track = tag.Track == "0" ? std::string() : Trimmed(tag.Track);
}

// Counts in units of 1024 bits: 1411200 bits per second give 1378.125 and so 1378. ReadAAC and
// ReadAC3 count in units of 1000.
int32_t PerKibibit(int64_t bitsPerSecond) { return RoundHalfEven32(double(bitsPerSecond) / 1024.0); }

}  // namespace

bool TAudioInfo::ReadMP3(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TFileReadStream stream(fileName);
  TID3v1Tag v1;
  TID3v2Tag v2;
  TMpegInfo mpeg;
  // The order of positions matters: an ID3v1 tag sits at the end of the file and an ID3v2 tag at
  // its start, so the stream goes back to 0 in between. The frame search then starts behind the
  // ID3v2 tag, so that tag data, such as a picture, is not mistaken for a frame.
  v1.ReadFromStream(stream);
  stream.SetPosition(0);
  v2.ReadFromStream(stream);
  stream.SetPosition(v2.Exists ? v2.Size : 0);
  mpeg.ReadFromStream(stream);
  // Without an audio frame the tags just read are dropped too; only the file's name supplies
  // texts.
  if (mpeg.HeaderPosition < 0) return ReadFromFileName(fileName);
  // Chooses field by field: the ID3v2 text wins unless it is empty after trimming, then the ID3v1
  // text fills the gap. One file can so end up with texts from both tags. ID3v1 has no disc
  // number, hence the single source below.
  auto pick = [](const std::string& a, const std::string& b) {
    std::string t = Trimmed(a);
    return t.empty() ? Trimmed(b) : t;
  };
  Artist = pick(v2.GetArtist(), v1.Artist);
  Title = pick(v2.GetTitle(), v1.Title);
  Album = pick(v2.GetAlbum(), v1.Album);
  Year = pick(v2.GetYear(), v1.Year);
  Genre = pick(v2.GetGenre(), v1.GetGenre());
  Track = pick(v2.GetTrack(), v1.GetTrackText());
  Comment = pick(v2.GetComment(), v1.Comment);
  DiscNumber = Trimmed(v2.GetDisc());
  SetDuration(mpeg.Duration);
  SampleRate = mpeg.SampleRate;
  BitRate = mpeg.BitRate;
  Channels = mpeg.GetChannels();
  Format = aifMP3;
  return true;
}

bool TAudioInfo::ReadFLAC(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TFlacTag tag;
  if (!tag.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  Artist = Trimmed(tag.Artist);
  Title = Trimmed(tag.Title);
  Album = Trimmed(tag.Album);
  // The whole date text is taken, so Year can hold more than a year when the tag does, such as
  // "2004-05-01".
  Year = Trimmed(tag.Date);
  Genre = Trimmed(tag.Genre);
  Track = Trimmed(tag.TrackNumber);
  Comment = Trimmed(tag.Comment);
  DiscNumber = Trimmed(tag.DiscNumber);
  if (Title.empty()) Title = NameWithoutFolderAndExt(fileName);
  if (Track == "0") Track.clear();
  SetDuration(tag.GetDuration());
  SampleRate = tag.SampleRate;
  BitRate = tag.BitRate;
  Channels = tag.GetChannels();
  Format = aifFLAC;
  return true;
}

// Failure passes down a chain: a file the Ogg reader refuses goes to ReadFLAC, which sets aifFLAC
// on success and otherwise falls back to the file's name.
bool TAudioInfo::ReadOGG(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoOGG ogg;
  // FLAC in Ogg (".oga", ".ogg") is read by the FLAC reader.
  if (!ogg.ReadFromFile(fileName)) return ReadFLAC(fileName);
  // Theora video without an audio stream: no audio values to report.
  if (ogg.Codec == oggCodecTheora) return ReadFromFileName(fileName);
  Artist = Trimmed(ogg.Artist);
  Title = Trimmed(ogg.Title);
  Album = Trimmed(ogg.Album);
  Year = Trimmed(ogg.Date);
  Genre = Trimmed(ogg.Genre);
  Track = Trimmed(ogg.TrackNumber);
  Comment = Trimmed(ogg.Comment);
  DiscNumber = Trimmed(ogg.DiscNumber);
  if (Title.empty()) Title = NameWithoutFolderAndExt(fileName);
  if (Track == "0") Track.clear();
  SetDuration(ogg.GetDuration());
  SampleRate = ogg.GetSampleRate();
  BitRate = ogg.GetBitRate();
  Channels = ogg.GetChannels();
  Format = aifOGG;
  return true;
}

bool TAudioInfo::ReadWMA(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoASF asf;
  if (!asf.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  Artist = Trimmed(asf.Artist);
  Title = Trimmed(asf.Title);
  Album = Trimmed(asf.Album);
  Year = Trimmed(asf.Year);
  Genre = Trimmed(asf.Genre);
  Comment = Trimmed(asf.Comment);
  DiscNumber = Trimmed(asf.DiscNumber);
  // The track is a number in this format, so "no track" is tested as 0 before it becomes text.
  Track = asf.TrackNumber == 0 ? std::string() : std::to_string(asf.TrackNumber);
  if (Title.empty()) Title = NameWithoutFolderAndExt(fileName);
  SetDuration(asf.DurationExact);
  SampleRate = asf.AudioSampleRate;
  BitRate = asf.Bitrate;
  Channels = asf.AudioChannels();
  Format = aifWMA;
  return true;
}

bool TAudioInfo::ReadWavPack(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TWavePackTag tag;
  if (!tag.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  CopyAPETexts(*this, tag, fileName);
  SetDuration(tag.Duration);
  SampleRate = tag.SampleRate;
  BitRate = PerKibibit(tag.Bitrate);
  Channels = tag.GetChannels();
  Format = aifWV;
  return true;
}

bool TAudioInfo::ReadMonkey(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMonkeysAudioTag tag;
  if (!tag.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  CopyAPETexts(*this, tag, fileName);
  SetDuration(tag.Duration);
  SampleRate = ClampToInt32(tag.SampleRate);
  BitRate = PerKibibit(tag.Bitrate);
  Channels = tag.GetChannels();
  Format = aifAPE;
  return true;
}

bool TAudioInfo::ReadWAV(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TWAVTag wav;
  if (!wav.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  // The title is tested before trimming but the track after it, so a track of " 0 " is dropped
  // too. DiscNumber is not set and stays empty from Clear.
  Title = wav.Title.empty() ? NameWithoutFolderAndExt(fileName) : Trimmed(wav.Title);
  Artist = Trimmed(wav.Artist);
  Album = Trimmed(wav.Album);
  Year = Trimmed(wav.Year);
  Genre = Trimmed(wav.Genre);
  Comment = Trimmed(wav.Comment);
  Track = Trimmed(wav.Track);
  if (Track == "0") Track.clear();
  SetDuration(wav.Duration);
  SampleRate = wav.SampleRate;
  BitRate = PerKibibit(wav.BitRate);
  Channels = wav.GetChannels();
  Format = aifWAV;
  return true;
}

bool TAudioInfo::ReadMatroska(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoMatroska mkv;
  if (!mkv.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  CopyMediaTexts(mkv, fileName);
  SetDuration(mkv.DurationExact);
  SampleRate = mkv.AudioSampleRate;
  BitRate = mkv.Bitrate;
  Channels = mkv.AudioChannels;
  Format = aifMKA;
  return true;
}

bool TAudioInfo::ReadM4A(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoMP4 mp4;
  if (!mp4.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  // TMediaInfoMP4 offers its texts through methods, while CopyMediaTexts needs fields, so they are
  // gathered here first. The values are matched by position: their order must follow the order of
  // the declarations.
  struct {
    std::string Artist, Title, Album, Year, Genre, Track, Comment, DiscNumber;
  } texts{mp4.Artist(), mp4.Title(), mp4.Album(), mp4.Year(), mp4.Genre(), mp4.Track(), mp4.Comment(),
          mp4.DiscNumber()};
  CopyMediaTexts(texts, fileName);
  SetDuration(mp4.DurationExact());
  SampleRate = mp4.AudioSampleRate();
  BitRate = mp4.Bitrate();
  Channels = mp4.AudioChannels();
  Format = aifM4A;
  return true;
}

bool TAudioInfo::ReadRealMedia(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TMediaInfoRM rm;
  if (!rm.ReadFromFile(fileName)) return ReadFromFileName(fileName);
  CopyMediaTexts(rm, fileName);
  SetDuration(rm.DurationExact);
  SampleRate = rm.AudioSampleRate;
  BitRate = rm.Bitrate;
  Channels = rm.AudioChannels;
  Format = aifRM;
  return true;
}

// ADTS frames (ISO/IEC 13818-7, 14496-3): the durations of all frames, the
// payload for the bit rate, and the last frame's rate and channels. The
// headers come from a read-ahead window, not one read per frame.
bool TAudioInfo::ReadAAC(const std::string& fileName) {
  // Indexed by the header's four-bit rate field. Values 13 to 15 have no entry and leave the rate
  // of the earlier frames in force.
  static const int32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
  if (!IsRegularFileName(fileName)) return false;
  TFileReadStream stream(fileName);
  TWindowReader reader(stream);
  const int64_t size = stream.Size();
  int64_t pos = 0, payload = 0;
  int32_t rate = 0, channelConfig = 0;
  double duration = 0;
  while (size - pos >= 7) {
    uint8_t h[7];
    if (reader.ReadAt(pos, h, 7) < 7) break;
    // Needs the twelve sync bits set and the layer bits at 0. The first place that does not match
    // ends the walk, so a tag after the last frame is not counted, and the frames before it still
    // are.
    if (h[0] != 0xFF || h[1] < 0xF0 || (h[1] & 0x06) != 0) break;
    // With h[2] = 0x50 and h[3] = 0x80 the index is 4, so 44100 Hz, and the channel configuration,
    // one bit from h[2] and two from h[3], is 2.
    const int32_t index = (h[2] >> 2) & 0x0F;
    if (index <= 12) rate = kRates[index];
    channelConfig = ((h[2] & 0x01) << 2) | (h[3] >> 6);
    // Thirteen bits spread over three bytes, header included: 0x80, 0x2E, 0x7F give 368 + 3 = 371
    // bytes.
    const int32_t frameLength = ((h[3] & 0x03) << 11) | (h[4] << 3) | (h[5] >> 5);
    // The field holds the number of blocks less one; each block is 1024 samples, so a one-block
    // frame at 44100 Hz lasts about 23.2 ms.
    const int32_t blocks = (h[6] & 0x03) + 1;
    // A frame shorter than its own header would never move on: the walk ends.
    if (frameLength < 7) break;
    if (rate > 0) duration += double(blocks) * 1024.0 / rate;
    payload += frameLength - 7;
    // Stops when no further header fits behind this frame. The frame itself has been counted by
    // then, even if the file ends within it.
    if (pos + frameLength + 7 > size) break;
    pos += frameLength;
  }
  // Keeps the division below from dividing by zero when no frame with a known rate was found. The
  // texts are left as they were, without a fallback to the file's name.
  if (!(duration > 0)) return false;
  SetDuration(duration);
  // Bits per millisecond equal thousands of bits per second: one frame with 364 payload bytes in
  // 23.22 ms gives 2912 / 23.22, so 125.
  BitRate = RoundHalfEven32(double(payload) * 8.0 / (duration * 1000.0));
  SampleRate = rate;
  Channels = ChannelCountToAudioInfoChannels(channelConfig);
  Format = aifAAC;
  return true;
}

// The first AC-3 sync frame (ATSC A/52): rate, nominal bit rate, channels.
bool TAudioInfo::ReadAC3(const std::string& fileName) {
  // Two neighbouring size codes share one bit rate, hence code / 2 below: code 28 takes entry 14,
  // 384, and the highest code accepted, 37, takes entry 18, 640.
  static const int32_t kBitRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                        192, 224, 256, 320, 384, 448, 512, 576, 640};
  // Indexed by the three-bit channel mode, which counts the full-range channels; a separate
  // low-frequency channel is not included, so 5.1 sound counts as 5.
  static const int32_t kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
  if (!IsRegularFileName(fileName)) return false;
  TFileReadStream stream(fileName);
  uint8_t h[7];
  if (stream.Size() < 7 || !ReadFull(stream, h, 7)) return false;
  if (h[0] != 0x0B || h[1] != 0x77) return false;
  static const int32_t kRates[4] = {48000, 44100, 32000, 0};
  SampleRate = kRates[h[4] >> 6];
  const int32_t code = h[4] & 0x3F;
  // A higher code names no bit rate: BitRate and the duration then stay 0, but the file is still
  // accepted.
  if (code <= 37) {
    const int32_t rate = kBitRates[code / 2];
    // Only the first frame is read, so the length assumes its bit rate for the whole file: 4800000
    // bytes at 384 give 38400000 / 384000 = 100 seconds.
    SetDuration(double(stream.Size()) * 8.0 / (rate * 1000.0));
    BitRate = rate;
  }
  Channels = ChannelCountToAudioInfoChannels(kChannels[h[6] >> 5]);
  Format = aifAC3;
  return true;
}

// Checks the signature and sets nothing but Format. An artist and title that ReadFromFileName took
// from the name before the signature test therefore stay, and the duration and rates remain 0.
bool TAudioInfo::ReadMIDI(const std::string& fileName) {
  if (!IsRegularFileName(fileName)) return false;
  TFileReadStream stream(fileName);
  uint8_t h[4];
  if (stream.Size() < 22 || !ReadFull(stream, h, 4) || std::memcmp(h, "MThd", 4) != 0) return false;
  Format = aifMIDI;
  return true;
}

void TAudioInfo::CleanTexts() {
  for (std::string* s : {&Artist, &Title, &Album, &Year, &Genre, &Track, &Comment, &Codec}) {
    if (s->empty()) continue;
    for (char& c : *s) {
      // One byte replaces one byte, so the length is unchanged, and the bytes of multi-byte UTF-8
      // characters are never among those tested. With RemoveLineBreaks a "\r\n" turns into two
      // spaces, which is why double spaces are looked for only after this loop.
      if (c == '\0' || c == '\t') c = ' ';
      else if (RemoveLineBreaks && (c == '\r' || c == '\n')) c = ' ';
    }
    if (s->find("  ") != std::string::npos) *s = RemoveDoubleSpaces(*s);
  }
}
