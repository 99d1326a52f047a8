/*
 * Reads picture metadata in two passes over a seekable stream. ReadFromStream checks the headers,
 * settles the byte order and walks the chain of directories, storing raw entries through AddItem;
 * ReadValues then locates the data of these entries, converts it and copies known tags into the
 * named fields. SwapBytes must be settled before any directory number is decoded, and the second
 * pass depends on positions recorded by the first. New entries are appended, so a reader used
 * again needs Clear first.
 */
#include "ZelExifReader.h"
#include "ZelFloatText.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// A directory walk never reads more directories than this, even when their
// next-directory offsets all differ.
constexpr size_t kMaxDirectories = 1000;
// Longer ASCII entries are skipped like entries whose data lies beyond the stream.
constexpr int64_t kMaxTextBytes = 1 << 20;

// Measures by seeking to the end, so the read position is lost and callers must seek again. State
// flags are cleared first because seekg fails on a stream whose failbit is set; a failed tellg
// gives -1, reported here as 0.
int64_t StreamSize(std::istream& s) {
  s.clear();
  s.seekg(0, std::ios::end);
  int64_t n = static_cast<int64_t>(s.tellg());
  s.clear();
  return n < 0 ? 0 : n;
}

// Reads exactly n bytes at pos; false when the stream holds fewer.
bool ReadAt(std::istream& s, int64_t pos, void* buf, int64_t n) {
  s.clear();
  s.seekg(pos);
  if (!s) { s.clear(); return false; }
  s.read(static_cast<char*>(buf), n);
  // A short read sets eofbit and failbit, so success is judged by the byte count, and the flags
  // are cleared to keep the stream usable for the next entry.
  bool ok = s.gcount() == n;
  s.clear();
  return ok;
}

// With swap the first byte is the high one: bytes 01 02 give 0x0102 with swap and 0x0201 without,
// whatever the machine's own byte order.
uint16_t U16(const uint8_t* p, bool swap) {
  return swap ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
}
uint32_t U32(const uint8_t* p, bool swap) {
  return swap ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
              : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Bytes per unit of a TIFF field type; types not listed count as one byte per unit.
int64_t UnitSize(uint16_t type) {
  switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
  }
}

std::string FloatText(double v) { return FloatToStrC(v, 15); }

}  // namespace

TExifReader::TExifReader() { Clear(); }

TExifReader::~TExifReader() {
  Items.clear();
  Directories.clear();
}

// Resets results but not the settings: the Skip flags, SwapBytes, DataValueOffsetsRelativeToIFD
// and ReadOnlyFirstIFD keep their values.
void TExifReader::Clear() {
  Items.clear();
  Directories.clear();
  ImageDescription.clear();
  Make.clear();
  Model.clear();
  DateTime.clear();
  Software.clear();
  Copyright.clear();
  Artist.clear();
  UnknownTags.clear();
  ImageWidth = ImageLength = Orientation = ResolutionUnit = 0;
  XResolution = YResolution = 0.0;
}

void TExifReader::AddItem(uint16_t directory, uint16_t tag, uint32_t valueField, uint32_t count,
                          uint16_t dataType, int64_t entryPosition) {
  TExifItem it;
  it.Position = entryPosition;
  it.Tag = tag;
  it.DataType = dataType;
  it.Count = count;
  it.ValueOffset = valueField;
  // The cast comes before the multiplication: a count of 0xFFFFFFFF with 8-byte units would
  // overflow 32 bits.
  it.DataSize = static_cast<int64_t>(count) * UnitSize(dataType);
  it.Directory = directory;
  Items.push_back(std::move(it));
}

bool TExifReader::ReadFromStream(std::istream& stream, int64_t baseOffset) {
  const int64_t size = StreamSize(stream);
  int64_t pos = baseOffset < 0 ? 0 : baseOffset;
  // Bytes from pos to the end, never negative, so a position beyond the stream simply fails the
  // length checks below.
  auto left = [&]() { return pos < size ? size - pos : 0; };
  uint8_t buf[12];
  if (!SkipExifHeader) {
    if (left() < 6 || !ReadAt(stream, pos, buf, 6)) return false;
    if (std::memcmp(buf, "Exif\0\0", 6) != 0) return false;
    pos += 6;
  }
  if (!SkipTiffHeader) {
    if (left() < 8 || !ReadAt(stream, pos, buf, 8)) return false;
    // The first directory must start at offset 8, directly behind this header, which is why adding
    // 8 to pos lands on it. With SkipTiffHeader the caller's SwapBytes stays in force.
    if (std::memcmp(buf, "II*\0", 4) == 0 && U32(buf + 4, false) == 8) {
      SwapBytes = false;
    } else if (std::memcmp(buf, "MM\0*", 4) == 0 && U32(buf + 4, true) == 8) {
      SwapBytes = true;
    } else {
      return false;
    }
    pos += 8;
  }
  std::set<int64_t> visited;
  for (;;) {
    if (left() < 2) return false;
    if (!visited.insert(pos).second || visited.size() > kMaxDirectories) break;  // a loop
    TDirectoryItem dir;
    dir.Position = pos;
    ReadAt(stream, pos, buf, 2);
    pos += 2;
    dir.EntryCount = U16(buf, SwapBytes);
    // Two bytes of entry count, 12 per entry and four for the next-directory offset: 10 entries
    // give 126.
    dir.Size = dir.EntryCount * 12 + 6;
    Directories.push_back(dir);
    const size_t dirIndex = Directories.size() - 1;
    // A truncated directory stays listed but adds no items, and returning here means ReadValues
    // does not run for earlier ones either.
    if (left() < static_cast<int64_t>(dir.EntryCount) * 12) return false;
    for (uint32_t i = 0; i < dir.EntryCount; ++i) {
      int64_t p = pos;
      ReadAt(stream, pos, buf, 12);
      pos += 12;
      // Entry layout: tag at byte 0, type at 2, count at 4, value or offset at 8.
      AddItem(static_cast<uint16_t>(dirIndex), U16(buf, SwapBytes), U32(buf + 8, SwapBytes),
              U32(buf + 4, SwapBytes), U16(buf + 2, SwapBytes), p);
    }
    if (ReadOnlyFirstIFD) break;
    // A missing next-directory offset ends the walk without failing it, so the entries already
    // gathered still get their values.
    if (!ReadAt(stream, pos, buf, 4)) break;
    uint32_t next = U32(buf, SwapBytes);
    Directories[dirIndex].NextOffset = next;
    if (next == 0 || static_cast<int64_t>(next) > size) break;
    pos = baseOffset + static_cast<int64_t>(next) + 6;
  }
  ReadValues(stream, baseOffset);
  return Count() > 0 && DirectoryCount() > 0;
}

void TExifReader::ReadValues(std::istream& stream, int64_t baseOffset) {
  const int64_t size = StreamSize(stream);
  for (TExifItem& it : Items) {
    // Data of up to four bytes sits in the entry itself, at its byte 8; anything longer is stored
    // elsewhere and the value field holds its offset. A text with count 4 is thus read in place,
    // one with count 5 through the offset.
    if (it.DataSize > 4) {
      it.DataPosition = DataValueOffsetsRelativeToIFD ? static_cast<int64_t>(it.ValueOffset) + baseOffset
                                                      : static_cast<int64_t>(it.ValueOffset);
      if (!SkipExifHeader) it.DataPosition += 6;
    } else {
      it.DataPosition = it.Position + 8;
    }
    switch (it.DataType) {
      case 1:
      case 4:
        it.IntValue = static_cast<int32_t>(it.ValueOffset);
        it.Text = std::to_string(it.IntValue);
        break;
      case 2: {
        // This continue belongs to the for loop, not the switch: an entry whose data cannot be
        // read also skips the tag assignment below, leaving the named field as it was.
        if (it.DataPosition < 0 || it.DataPosition + it.DataSize > size) continue;
        if (it.DataSize > kMaxTextBytes) continue;  // no directory text is that long
        std::string s(static_cast<size_t>(it.DataSize), '\0');
        if (!s.empty() && !ReadAt(stream, it.DataPosition, s.data(), it.DataSize)) continue;
        it.Text = TrimStr(s);
        break;
      }
      case 3:
        // A 16-bit value fills the first two bytes of the field. Read as a big-endian 32-bit
        // number it lands in the upper half, so the halves are exchanged: bytes 00 06 00 00 give
        // 0x00060000, then 6.
        it.IntValue = static_cast<int32_t>(SwapBytes ? (it.ValueOffset >> 16) | (it.ValueOffset << 16)
                                                     : it.ValueOffset);
        it.Text = std::to_string(it.IntValue);
        break;
      case 5:
      case 10: {
        // The extra check for 8 bytes matters when the count is 0: DataSize is then 0 and passes
        // the first test, yet a whole fraction is read.
        if (it.DataPosition < 0 || it.DataPosition + it.DataSize > size || it.DataPosition + 8 > size)
          continue;
        uint8_t b[8];
        if (!ReadAt(stream, it.DataPosition, b, 8)) continue;
        uint32_t n = U32(b, SwapBytes), d = U32(b + 4, SwapBytes);
        // A zero denominator leaves FloatValue at 0, so the text becomes "0". Otherwise 720 over
        // 10 gives 72.
        if (d != 0) {
          it.FloatValue = it.DataType == 5
                              ? static_cast<double>(n) / static_cast<double>(d)
                              : static_cast<double>(static_cast<int32_t>(n)) /
                                    static_cast<double>(static_cast<int32_t>(d));
        }
        it.Text = FloatText(it.FloatValue);
        break;
      }
      default:
        it.Text = "UNKNOWN_DATA_TYPE:" + std::to_string(it.DataType);
        break;
    }
    // Entries are handled in file order, so when several directories are read, a tag repeated in a
    // later one replaces the earlier value.
    switch (it.Tag) {
      case 256: ImageWidth = it.IntValue; break;
      case 257: ImageLength = it.IntValue; break;
      case 270: ImageDescription = it.Text; break;
      case 271: Make = it.Text; break;
      case 272: Model = it.Text; break;
      case 274: Orientation = it.IntValue; break;
      case 282: XResolution = it.FloatValue; break;
      case 283: YResolution = it.FloatValue; break;
      case 296: ResolutionUnit = it.IntValue; break;
      case 305: Software = it.Text; break;
      case 306: DateTime = it.Text; break;
      case 315: Artist = it.Text; break;
      case 33432: Copyright = it.Text; break;
      default: UnknownTags += std::to_string(it.Tag) + " "; break;
    }
  }
}
