#include "ZelMediaInfoMatroska.h"

#include <bit>
#include <cstring>

namespace {

// Element ids, marker bit kept.
constexpr uint64_t idEBML = 0x1A45DFA3, idSegment = 0x18538067, idInfo = 0x1549A966,
                   idTimecodeScale = 0x2AD7B1, idDuration = 0x4489, idTracks = 0x1654AE6B, idTrackEntry = 0xAE,
                   idTrackType = 0x83, idVideo = 0xE0, idPixelWidth = 0xB0, idPixelHeight = 0xBA, idAudio = 0xE1,
                   idSamplingFrequency = 0xB5, idChannels = 0x9F, idTags = 0x1254C367, idTag = 0x7373,
                   idTargets = 0x63C0, idTargetTypeValue = 0x68CA, idSimpleTag = 0x67C8, idTagName = 0x45A3,
                   idTagString = 0x4487, idCluster = 0x1F43B675, idTitle = 0x7BA9, idTagTrackUID = 0x63C5,
                   idTagEditionUID = 0x63C9, idTagChapterUID = 0x63C4, idTagAttachmentUID = 0x63C6;

// The level a Tag's Targets mean when they leave out the TargetTypeValue.
constexpr int32_t kDefaultTargetTypeValue = 50;

// The length of a variable-length number from its first byte (9 for a byte of 0).
int32_t VIntLength(uint8_t first) { return std::countl_zero(first) + 1; }

}  // namespace

bool TMediaInfoMatroska::ReadFromFile(const std::string& fileName) {
  Clear();
  if (!OpenFile(fileName)) return false;
  ReadElements();
  return true;
}

bool TMediaInfoMatroska::OpenFile(const std::string& fileName) {
  const bool ok = LoadFromFile(fileName);
  if (FileStream) {
    uint8_t magic[4];
    ReadZeroFilled(*FileStream, magic, 4);
    if (GetBE32(magic) == idEBML) FileStream->SetPosition(0);
  }
  return ok;
}

uint8_t TMediaInfoMatroska::ReadByte() {
  uint8_t b = 0;
  FReader->ReadAt(FPos++, &b, 1);
  return b;
}

uint64_t TMediaInfoMatroska::ReadId() {
  const uint8_t first = ReadByte();
  if (first == 0) {
    FPos += 8;
    return 0;
  }
  uint64_t id = first;
  for (int32_t i = 1; i < VIntLength(first); ++i) id = (id << 8) | ReadByte();
  return id;
}

uint64_t TMediaInfoMatroska::ReadVInt() {
  const uint8_t first = ReadByte();
  if (first == 0) {
    FPos += 7;
    return 0;
  }
  const int32_t len = VIntLength(first);
  uint64_t v = first & (0xFFu >> len);
  for (int32_t i = 1; i < len; ++i) v = (v << 8) | ReadByte();
  return v;
}

TEBMLElementHeader TMediaInfoMatroska::ReadElementHeader() {
  TEBMLElementHeader h;
  h.Start = FPos;
  h.Id = ReadId();
  h.Size = ReadVInt();
  h.DataStart = FPos;
  h.End = h.DataStart + int64_t(h.Size);  // sizes hold at most 56 bits
  return h;
}

int64_t TMediaInfoMatroska::ValueSize(uint64_t size) const {
  const int64_t n = int64_t(size & 0xFFFFFFFFu);
  const int64_t left = FFileSize - FPos;
  return left <= 0 ? 0 : (n < left ? n : left);
}

uint64_t TMediaInfoMatroska::ReadUInt(uint64_t size) {
  if (size < 1 || size > 8) return 0;
  uint8_t b[8] = {};
  const int64_t n = ValueSize(size);
  FReader->ReadAt(FPos, b, n);
  FPos += int64_t(size);
  uint64_t v = 0;
  for (uint64_t i = 0; i < size; ++i) v = (v << 8) | b[i];
  return v;
}

double TMediaInfoMatroska::ReadFloat(uint64_t size) {
  if (size != 4 && size != 8) return 0;
  uint8_t b[8] = {};
  FReader->ReadAt(FPos, b, ValueSize(size));
  FPos += int64_t(size);
  if (size == 4) {
    const uint32_t bits = GetBE32(b);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  const uint64_t bits = GetBE64(b);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

std::string TMediaInfoMatroska::ReadString(uint64_t size) {
  std::string s(size_t(ValueSize(size)), '\0');
  FReader->ReadAt(FPos, s.data(), int64_t(s.size()));
  FPos += int64_t(s.size());
  return s;
}

void TMediaInfoMatroska::AssignTag(int32_t targetTypeValue, std::string_view tagName, std::string_view value) {
  std::string* field = nullptr;
  if (tagName == "TITLE")
    field = targetTypeValue == 30 ? &Title : targetTypeValue == 50 ? &Album : nullptr;
  else if (tagName == "ALBUM")
    field = &Album;
  else if (tagName == "PART_NUMBER")
    field = targetTypeValue == 30 ? &Track : targetTypeValue == 50 ? &DiscNumber : nullptr;
  else if (tagName == "GENRE")
    field = &Genre;
  else if (tagName == "DATE_RECORDED")
    field = &Year;
  else if (tagName == "COMMENT")
    field = &Comment;
  else if (tagName == "ARTIST")
    field = &Artist;
  if (field != nullptr) field->assign(value);
}

void TMediaInfoMatroska::ReadElements() {
  if (!FileStream) return;
  // A small window: the walk passes every Cluster by its header, and a window
  // of 64 KB would read that much at each of them.
  FReader = std::make_unique<TWindowReader>(*FileStream, 4096);
  FFileSize = FileStream->Size();
  FPos = FileStream->Position();
  FTimecodeScale = 0;
  FRawDuration = 0;
  FTargetTypeValue = 0;
  FTargetTypeGiven = FTargetsAPart = false;
  FTagName.clear();
  FInfoTitle.clear();
  FClusterBytes = 0;
  WalkElements(FFileSize, 0);
  FileStream->SetPosition(FPos < FFileSize ? FPos : FFileSize);
  FReader.reset();
  // The segment's title (where ffmpeg writes the title) unless a TITLE tag of
  // the track level gave one.
  if (Title.empty() && ReadMetaData) Title = FInfoTitle;

  UpdateMediaKind();
  if (FRawDuration > 0) {
    DurationExact = FTimecodeScale > 0 ? double(FTimecodeScale) * FRawDuration / 1e9 : FRawDuration / 1000;
    Duration = RoundHalfEven32(DurationExact);
  }
  if (DurationExact > 0) Bitrate = RoundHalfEven32(double(FClusterBytes) * 8 / (DurationExact * 1000));
}

void TMediaInfoMatroska::WalkElements(int64_t limit, int32_t depth) {
  if (depth >= MaxDepth) return;
  while (FPos < limit) {
    const TEBMLElementHeader h = ReadElementHeader();
    bool enter = false;
    switch (h.Id) {
      case idEBML: case idSegment: case idInfo: case idTracks: case idTrackEntry: case idVideo: case idAudio:
      case idTargets:
        enter = true;
        break;
      case idTags:
        enter = ReadMetaData;
        break;
      case idTag:
        FTargetTypeValue = 0;
        FTargetTypeGiven = FTargetsAPart = false;
        enter = true;
        break;
      case idTagTrackUID: case idTagEditionUID: case idTagChapterUID: case idTagAttachmentUID:
        if (ReadUInt(h.Size) != 0) FTargetsAPart = true;
        break;
      case idTitle:
        FInfoTitle = ReadString(h.Size);
        break;
      case idSimpleTag:
        FTagName.clear();
        enter = true;
        break;
      case idTimecodeScale:
        FTimecodeScale = ClampToInt32(ReadUInt(h.Size));
        break;
      case idDuration:
        FRawDuration = ReadFloat(h.Size);
        break;
      case idTrackType: {
        const uint64_t kind = ReadUInt(h.Size);
        if (kind == 1) HasVideo = true;
        if (kind == 2) HasAudio = true;
        break;
      }
      case idPixelWidth:
        Width = ClampToInt32(ReadUInt(h.Size));
        break;
      case idPixelHeight:
        Height = ClampToInt32(ReadUInt(h.Size));
        break;
      case idSamplingFrequency:
        AudioSampleRate = RoundHalfEven32(ReadFloat(h.Size));
        break;
      case idChannels:
        AudioChannels = ChannelCountToAudioInfoChannels(ClampToInt32(ReadUInt(h.Size)));
        break;
      case idTargetTypeValue:
        FTargetTypeValue = ClampToInt32(ReadUInt(h.Size));
        FTargetTypeGiven = true;
        break;
      case idTagName:
        FTagName = ReadString(h.Size);
        break;
      case idTagString: {
        // Targets without a TargetTypeValue mean the album level (50), as
        // mkvmerge writes album tags; but not for a Tag about one track,
        // edition, chapter or attachment, and not for a PART_NUMBER, which
        // ffmpeg writes there for the track number (its readers show it as the
        // track) while the level would make it the disc number: unknown.
        int32_t target = FTargetTypeValue;
        if (!FTargetTypeGiven && !FTargetsAPart && FTagName != "PART_NUMBER") target = kDefaultTargetTypeValue;
        AssignTag(target, FTagName, ReadString(h.Size));
        break;
      }
      case idCluster:
        // 64 bits: an unknown size (all bits set, as live streams write) adds about 2^56.
        FClusterBytes += int64_t(h.Size) - 10;
        break;
      default:
        break;
    }
    if (enter) {
      FPos = h.DataStart;
      WalkElements(h.End, depth + 1);
    }
    if (FFileSize - h.End < 4) return;
    FPos = h.End;
    if (FFileSize - FPos < 9) return;
  }
}
