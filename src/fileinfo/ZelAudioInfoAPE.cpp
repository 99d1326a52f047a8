#include "ZelAudioInfoAPE.h"

#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"

namespace {

constexpr std::string_view kPreamble = "APETAGEX";
constexpr std::string_view kID3v1Marker = "TAG";

std::string BinaryText(size_t size) { return "BINARY " + FormatByteSize(static_cast<int64_t>(size)); }

}  // namespace

// ---------------------------------------------------------------------------
// TAPEv2Frame
// ---------------------------------------------------------------------------

std::string TAPEv2Frame::GetText() const {
  if (FrameType == 2) return BinaryText(Data.size());
  // UTF-8 is the default 8-bit code page too, so bytes that are no UTF-8 cannot
  // be read either way and give the empty text.
  if (Data.empty() || !IsValidUTF8(Data)) return std::string();
  return TrimRightControls(Data);
}

std::string TAPEv2Frame::GetAnsiText() const {
  if (FrameType == 2 || !IsValidUTF8(Data)) return BinaryText(Data.size());
  return TrimRightControls(Data);
}

bool TAPEv2Frame::SetText(std::string_view text) {
  Data.assign(text);
  FrameType = 1;
  return true;
}

// ---------------------------------------------------------------------------
// TAPEv2Tag
// ---------------------------------------------------------------------------

void TAPEv2Tag::Clear() {
  ClearFrames();
  FileName.clear();
  Genre.clear();
  Title.clear();
  Track.clear();
  DiscNumber.clear();
  Year.clear();
  Album.clear();
  Artist.clear();
  Comment.clear();
  Exists = false;
  Version = 0;
  Flags = 0;
  TagSize = 0;
  FileSize = 0;
  Duration = 0;
}

void TAPEv2Tag::ClearFrames() { Frames.clear(); }

TAPEv2Frame* TAPEv2Tag::AddFrame(std::string_view key) {
  auto frame = std::make_unique<TAPEv2Frame>(this);
  frame->Name.assign(key);
  frame->Index = static_cast<int32_t>(Frames.size());
  Frames.push_back(std::move(frame));
  return Frames.back().get();
}

bool TAPEv2Tag::HasAPETagPreamble(TReadStream& stream) {
  char buf[8];
  ReadZeroFilled(stream, buf, sizeof(buf));
  return HasBytes(buf, kPreamble);
}

int32_t TAPEv2Tag::ReadFromStream(TReadStream& stream) {
  int32_t status = apeReadFailed;
  Exists = false;
  Clear();
  const int64_t saved = stream.Position();
  try {
    FileSize = stream.Size();
    int64_t footer = FileSize - 32;
    if (FileSize >= 128) {
      char marker[3];
      stream.SetPosition(FileSize - 128);
      ReadZeroFilled(stream, marker, sizeof(marker));
      if (HasBytes(marker, kID3v1Marker)) footer = FileSize - 160;
    }
    if (footer < 0) {
      status = apeNoTag;
    } else {
      stream.SetPosition(footer);
      if (!HasAPETagPreamble(stream)) {
        status = apeNoTag;
      } else {
        uint8_t rest[24];
        if (!ReadFull(stream, rest, sizeof(rest))) {
          status = apeShortFooter;
        } else {
          Version = static_cast<int32_t>(GetLE32(rest));
          TagSize = GetLE32(rest + 4);
          const auto itemCount = static_cast<int32_t>(GetLE32(rest + 8));
          Flags = GetLE32(rest + 12);
          if (Version != 2000 && Version != 1000) {
            status = apeUnknownVersion;
          } else {
            // The items end where the footer ends, TagSize bytes after their start.
            const int64_t first = footer + 32 - int64_t(TagSize);
            if (first >= 0) {
              stream.SetPosition(first);
              status = WalkItems(stream, itemCount);
            }
          }
        }
      }
    }
  } catch (const EReadError&) {
    status = apeReadFailed;
  }
  stream.SetPosition(saved);
  return status;
}

int32_t TAPEv2Tag::WalkItems(TReadStream& stream, int32_t itemCount) {
  for (int32_t i = 0; i < itemCount; ++i) {
    uint8_t head[8];
    if (!ReadFull(stream, head, sizeof(head))) break;  // the end of the stream ends the walk
    const uint32_t valueSize = GetLE32(head);
    const uint32_t itemFlags = GetLE32(head + 4);
    if (TagSize < valueSize) return apeItemTooLarge;
    bool terminated = false;
    const std::string key = ReadZeroTerminated(stream, terminated);
    if (!terminated) break;  // a key running into the end of the stream ends the walk
    const uint32_t kind = (itemFlags >> 1) & 3;
    // Keys and values are read as UTF-8, which is also the default 8-bit code
    // page here: a key that is no UTF-8 cannot be decoded and the item is passed over.
    if (!IsValidUTF8(key) || kind >= 2) {
      if (IsValidUTF8(key)) Exists = true;
      stream.Seek(valueSize, TSeekOrigin::soCurrent);
      continue;
    }
    // The value size is checked against what is left before anything is allocated.
    if (int64_t(valueSize) > stream.Left()) return apeReadFailed;
    TAPEv2Frame* frame = AddFrame(key);
    frame->Data = ReadBytesBounded(stream, valueSize);
    if (frame->Data.size() != valueSize) return apeReadFailed;
    frame->FrameType = kind == 0 ? 1 : 2;
    Exists = true;
  }
  if (Version == 1000) {
    for (auto& frame : Frames)
      if (frame->FrameType == 1) frame->SetText(frame->GetAnsiText());
  }
  AssignFields();
  return apeOK;
}

void TAPEv2Tag::AssignFields() {
  struct TFieldKey {
    std::string_view Key;
    std::string TAPEv2Tag::*Field;
  };
  static const TFieldKey kFields[] = {
      {"ARTIST", &TAPEv2Tag::Artist}, {"TITLE", &TAPEv2Tag::Title},     {"ALBUM", &TAPEv2Tag::Album},
      {"TRACK", &TAPEv2Tag::Track},   {"GENRE", &TAPEv2Tag::Genre},     {"YEAR", &TAPEv2Tag::Year},
      {"COMMENT", &TAPEv2Tag::Comment}, {"DISCNUMBER", &TAPEv2Tag::DiscNumber},
  };
  for (const auto& frame : Frames) {
    const std::string key = UpperCaseASCII(frame->Name);
    for (const auto& f : kFields)
      if (key == f.Key) this->*f.Field = frame->GetText();
  }
}

bool TAPEv2Tag::ReadTagAndHeader(const std::string& fileName,
                                 const std::function<bool(TReadStream&)>& readHeader) {
  TAPEv2Tag::Clear();
  Exists = false;
  if (!IsRegularFileName(fileName)) return false;
  std::unique_ptr<TFileReadStream> file;
  try {
    file = std::make_unique<TFileReadStream>(fileName);
  } catch (const EFOpenError&) {
    return false;
  }
  // The stream values do not depend on the tag: a file without one (as the
  // encoders write by default) or with a damaged one is read all the same, its
  // text fields empty.
  ReadFromStream(*file);
  if (readHeader(*file)) {
    FileName = fileName;
    return true;
  }
  return false;
}

bool HasNoC1Bytes(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x7F && b <= 0x9F) return false;
  }
  return true;
}
