/*
 * Reads duration, picture size, sample counts, audio data and tags from MP4-like files and
 * HEIF-style images, which are built of nested boxes. ReadFromFile resets the object, OpenFile
 * checks the brand, and ParseBoxes starts WalkBoxes, which looks up the path of each box in a
 * table and calls the matching reader. The readers fetch bytes through ReadAt and store into
 * fields, from which ParseBoxes derives frame rate and bitrate at the end. Order matters within a
 * track: its header sets FTrackKind, which the sample readers behind it depend on.
 */
#include "ZelMediaInfoMP4.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Together these limit the block cache to 4096 * 256 bytes, which is 1 MiB.
constexpr int64_t kCacheBlock = 4096;
constexpr int64_t kCacheBlocks = 256;
// The path table nests six levels deep; this only guards the recursion.
constexpr int kMaxWalkDepth = 16;

uint32_t BE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t BE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint64_t BE64(const uint8_t* p) { return (uint64_t(BE32(p)) << 32) | BE32(p + 4); }

int32_t ClampToInt32(uint64_t v) { return v > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int32_t>(v); }

// Nearest whole number, halves to even, clamped to the 32-bit range.
int32_t RoundClamp(double v) {
  // NaN and values out of range are dealt with first, because converting them to int32_t is
  // undefined behaviour.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // Written as a difference because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(std::nearbyint(v));
}

// Nearest whole number, halves up, clamped to the 32-bit range.
int32_t RoundHalfUpClamp(double v) {
  if (std::isnan(v)) return 0;
  // Turns 2.5 into 3, where RoundClamp alone gives 2.
  return RoundClamp(std::floor(v + 0.5));
}

void IncClamp(int32_t& v) {
  if (v < 0x7FFFFFFF) ++v;
}

enum class TBoxAction {
  None,
  Children,
  ChildrenAfterFullBox,
  MovieHeader,
  TrackHeader,
  SampleDescription,
  SampleCount,
  TagItems,
  ImageExtents,
  PixelInfo,
  MediaData
};

struct TPathAction {
  std::string_view path;
  TBoxAction action;
};

// Paths must match in full, as WalkBoxes builds them. A box is entered only if its own path is
// listed with one of the two Children actions, so a new entry deeper down also needs its parents
// in the table.
constexpr TPathAction kPathTable[] = {
    {"file > moov", TBoxAction::Children},
    {"file > moov > mvhd", TBoxAction::MovieHeader},
    {"file > moov > trak", TBoxAction::Children},
    {"file > moov > trak > tkhd", TBoxAction::TrackHeader},
    {"file > moov > trak > mdia", TBoxAction::Children},
    {"file > moov > trak > mdia > minf", TBoxAction::Children},
    {"file > moov > trak > mdia > minf > stbl", TBoxAction::Children},
    {"file > moov > trak > mdia > minf > stbl > stsd", TBoxAction::SampleDescription},
    {"file > moov > trak > mdia > minf > stbl > stsz", TBoxAction::SampleCount},
    {"file > moov > trak > mdia > minf > stbl > stz2", TBoxAction::SampleCount},
    {"file > moov > udta", TBoxAction::Children},
    {"file > moov > udta > meta", TBoxAction::TagItems},
    {"file > meta", TBoxAction::ChildrenAfterFullBox},
    {"file > meta > iprp", TBoxAction::Children},
    {"file > meta > iprp > ipco", TBoxAction::Children},
    {"file > meta > iprp > ipco > ispe", TBoxAction::ImageExtents},
    {"file > meta > iprp > ipco > pixi", TBoxAction::PixelInfo},
    {"file > mdat", TBoxAction::MediaData},
};

TBoxAction ActionOf(std::string_view path) {
  for (const auto& e : kPathTable)
    if (e.path == path) return e.action;
  return TBoxAction::None;
}

// Returns 0 for video, 1 for audio, 2 for image and 3 for unknown, the same numbers FMediaKind
// uses. Whole brands are tried first, then prefixes of three and two characters: "isom" is in no
// list but starts with "iso", so it gives 0. Brands are padded with blanks to four characters, and
// the blanks count in the comparison.
int32_t MediaKindOfBrand(const std::string& b) {
  static const char* const video[] = {"qt  ", "mp4v", "mp42", "MSNV", "M4V "};
  static const char* const audio[] = {"dash", "M4A "};
  static const char* const image[] = {"msf1", "mif1", "hevx", "hevs", "hevm", "hevc",
                                      "heix", "heis", "heim", "heic", "crx ", "avif"};
  for (const char* s : video)
    if (b == s) return 0;
  for (const char* s : audio)
    if (b == s) return 1;
  for (const char* s : image)
    if (b == s) return 2;
  const std::string_view v(b);
  const std::string_view p3 = v.substr(0, 3);
  if (p3 == "mp4" || p3 == "iso" || p3 == "M4V") return 0;
  if (p3 == "M4A") return 1;
  const std::string_view p2 = v.substr(0, 2);
  if (p2 == "qt" || p2 == "3g" || p2 == "3G") return 0;
  return 3;
}

}  // namespace

TMediaInfoMP4::TMediaInfoMP4() { Clear(); }

TMediaInfoMP4::~TMediaInfoMP4() = default;

// Brings back the state of a new object and closes the file. The two read budgets are not touched
// here; ParseBoxes sets them.
void TMediaInfoMP4::Clear() {
  FStream.reset();
  FFileSize = 0;
  FCache.clear();
  FCacheTags.clear();
  FCacheLens.clear();
  FOpened = false;
  FMediaKind = 3;
  FTrackKind = 3;
  FMajorBrand.clear();
  FArtist.clear();
  FTitle.clear();
  FAlbum.clear();
  FTrack.clear();
  FYear.clear();
  FGenre.clear();
  FDiscNumber.clear();
  FComment.clear();
  FAudioChannels = aicUnknown;
  FDuration = 0;
  FDurationExact = 0.0;
  FWidth = 0;
  FHeight = 0;
  FRotated = false;
  FVideoSampleCount = 0;
  FVideoFramesPerSecond = 0.0;
  FAudioSampleCount = 0;
  FAudioSampleRate = 0;
  FImageCount = 0;
  FBitrate = 0;
  FColorDepth = 0;
  FResolutionX = 0;
  FResolutionY = 0;
  FMediaDataSize = 0;
}

// True means that the file was opened and its brand recognised. Details that were not found keep
// the values set by Clear.
bool TMediaInfoMP4::ReadFromFile(const std::string& fileName) {
  Clear();
  if (!OpenFile(fileName)) return false;
  ParseBoxes();
  return true;
}

// Reads n bytes at pos, zeroes what the file cannot supply and returns the number really read.
// Many readers here ignore the result and count on those zeros.
int64_t TMediaInfoMP4::ReadAt(int64_t pos, void* buf, int64_t n) {
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buf);
  std::memset(out, 0, static_cast<size_t>(n));
  if (!FStream || pos < 0 || pos >= FFileSize) return 0;
  const int64_t want = std::min(n, FFileSize - pos);
  // A read larger than a block goes straight to the file and leaves the cache as it is.
  if (want > kCacheBlock) {
    // A read that met the end of the file leaves error flags set, and with them the next seek or
    // read would fail.
    FStream->clear();
    FStream->seekg(pos);
    FStream->read(reinterpret_cast<char*>(out), want);
    const int64_t got = FStream->gcount();
    FStream->clear();
    return got;
  }
  // The walks come back to the same box headers again and again; a small
  // direct-mapped block cache keeps that from turning into system calls.
  if (FCache.empty()) {
    // No more slots than the file has blocks: most files read here are small.
    const int64_t slots = std::min<int64_t>(kCacheBlocks, (FFileSize + kCacheBlock - 1) / kCacheBlock);
    FCache.resize(static_cast<size_t>(kCacheBlock * slots));
    // No block has the number -1, so the first use of a slot loads it.
    FCacheTags.assign(static_cast<size_t>(slots), -1);
    FCacheLens.assign(static_cast<size_t>(slots), 0);
  }
  int64_t done = 0;
  // What is left is at most one block long, so it touches two blocks at the most. Twelve bytes at
  // 4090 take 6 from block 0 and 6 from block 1.
  while (done < want) {
    const int64_t p = pos + done;
    const int64_t block = p / kCacheBlock;
    // Blocks that share a remainder replace each other: with 256 slots, block 257 goes to slot 1
    // and pushes out block 1.
    const size_t slot = static_cast<size_t>(block % static_cast<int64_t>(FCacheTags.size()));
    uint8_t* data = FCache.data() + slot * kCacheBlock;
    if (FCacheTags[slot] != block) {
      FStream->clear();
      FStream->seekg(block * kCacheBlock);
      FStream->read(reinterpret_cast<char*>(data), kCacheBlock);
      // The last block of the file is usually short, so the number of valid bytes is kept for each
      // slot.
      FCacheLens[slot] = FStream->gcount();
      FStream->clear();
      FCacheTags[slot] = block;
    }
    const int64_t off = p - block * kCacheBlock;
    if (off >= FCacheLens[slot]) break;  // the file shrank under us
    const int64_t k = std::min(want - done, FCacheLens[slot] - off);
    std::memcpy(out + done, data + off, static_cast<size_t>(k));
    done += k;
  }
  return done;
}

// Takes one header from the budget that WalkBoxes and ReadTagItems share; false tells the caller
// to stop.
bool TMediaInfoMP4::TakeHeader() {
  if (FHeadersLeft <= 0) return false;
  --FHeadersLeft;
  return true;
}

// Opens a regular file and accepts it if it starts with an ftyp box whose major brand is known.
// The brand sits at byte 8, behind the box size and type. FOpened is set last, so it stays false
// for a refused file.
bool TMediaInfoMP4::OpenFile(const std::string& fileName) {
  if (FOpened) Clear();
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto s = std::make_unique<std::ifstream>();
  // Unbuffered: ReadAt keeps its own block cache.
  s->rdbuf()->pubsetbuf(nullptr, 0);
  // Has to come after pubsetbuf, since libstdc++ ignores a null buffer once the file is open.
  s->open(fileName, std::ios::binary);
  if (!s->is_open()) return false;
  s->seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(s->tellg());
  s->clear();
  s->seekg(0);
  FStream = std::move(s);
  FFileSize = size < 0 ? 0 : size;
  FCache.clear();
  FCacheTags.clear();
  FCacheLens.clear();
  if (FFileSize < 24) return false;
  uint8_t h[12];
  ReadAt(0, h, 12);
  if (std::memcmp(h + 4, "ftyp", 4) != 0) return false;
  FMajorBrand.assign(reinterpret_cast<const char*>(h + 8), 4);
  FMediaKind = MediaKindOfBrand(FMajorBrand);
  if (FMediaKind == 3) return false;
  FOpened = true;
  return true;
}

// Fills the budgets, walks the file and then computes what depends on several boxes. That has to
// wait for the end of the walk, because the media data may come before or after the movie header.
bool TMediaInfoMP4::ParseBoxes() {
  FHeadersLeft = kMaxHeadersPerRead;
  FTagBytesLeft = kMaxTagBytesPerRead;
  if (FStream) WalkBoxes("file", 0, 0);
  if (FVideoSampleCount > 0 && FDurationExact > 0)
    FVideoFramesPerSecond = static_cast<double>(FVideoSampleCount) / FDurationExact;
  // Both the movie header and a track header may set the flag; swapping here, once, keeps two
  // marks from cancelling out.
  if (FRotated) std::swap(FWidth, FHeight);
  // Bytes per second divided by 125 are kilobits per second: 1250000 bytes over 10 seconds give
  // 1000.
  if (FMediaDataSize > 0 && FDurationExact > 0)
    FBitrate = RoundHalfUpClamp(static_cast<double>(FMediaDataSize) / FDurationExact / 125.0);
  // A video brand with a duration but no picture size is reported as audio.
  if (FMediaKind == 0 && FDuration > 0 && FWidth == 0 && FHeight == 0) FMediaKind = 1;
  return true;
}

// A child walk does not stop at the end of its parent: it runs on through the
// boxes that follow, whose paths then carry the parent's prefix. Positions are
// 64-bit and every step is checked against the file size, so a box size can
// neither wrap the position nor keep it in place; the header budget bounds the
// work of the overlapping walks.
void TMediaInfoMP4::WalkBoxes(const std::string& path, int64_t start, int depth) {
  if (depth > kMaxWalkDepth) return;
  int64_t pos = start;
  for (;;) {
    if (pos < 0 || Left(pos) < 24) return;
    if (!TakeHeader()) return;
    const int64_t s = pos;
    uint8_t h[16];
    ReadAt(s, h, 16);
    uint64_t size = BE32(h);
    int64_t body = s + 8;
    // Size 1 announces a 64-bit size behind the type, so the header is 16 bytes long. Size 0 means
    // up to the end of the file, and 2 to 7 cannot hold a header.
    if (size == 1) {
      size = BE64(h + 8);
      body = s + 16;
      if (size < 16) return;  // cannot even hold its own header
    } else if (size != 0 && size < 8) {
      return;
    }
    const std::string p = path + " > " + std::string(reinterpret_cast<const char*>(h + 4), 4);
    switch (ActionOf(p)) {
      case TBoxAction::Children: WalkBoxes(p, body, depth + 1); break;
      // Skips the four version and flag bytes that stand before the children.
      case TBoxAction::ChildrenAfterFullBox: WalkBoxes(p, body + 4, depth + 1); break;
      case TBoxAction::MovieHeader: ReadMovieHeader(body); break;
      case TBoxAction::TrackHeader: ReadTrackHeader(body); break;
      case TBoxAction::SampleDescription: ReadSampleDescription(body); break;
      case TBoxAction::SampleCount: ReadSampleCount(body); break;
      case TBoxAction::TagItems:
        if (ReadMetaData) ReadTagItems(body);
        break;
      case TBoxAction::ImageExtents: ReadImageExtents(body); break;
      case TBoxAction::PixelInfo: ReadPixelInfo(body); break;
      case TBoxAction::MediaData: {
        // A size of 0 means the box runs to the end of the file.
        const uint64_t boxSize = size != 0 ? size : static_cast<uint64_t>(FFileSize - s);
        // Cannot wrap: size is at least 8 here, or 0 with at least 24 bytes left in the file.
        // Several mdat boxes add up. A child walk that runs over one sees it under a longer path,
        // so it is not counted twice.
        const uint64_t payload = boxSize - 8;
        FMediaDataSize = payload > UINT64_MAX - FMediaDataSize ? UINT64_MAX : FMediaDataSize + payload;
        break;
      }
      case TBoxAction::None: break;
    }
    if (size == 0) return;
    // Tested after the box was handled, so a box cut off by the end of the file still gives what
    // it holds.
    if (size > static_cast<uint64_t>(FFileSize - s)) return;
    pos = s + static_cast<int64_t>(size);
    if (pos >= FFileSize) return;
  }
}

// Version 1 stores the times and the duration in 64 bits, which moves the later fields; hence the
// two sets of offsets. A duration of 5000 with a timescale of 1000 is 5 seconds.
void TMediaInfoMP4::ReadMovieHeader(int64_t p) {
  if (Left(p) < 84) return;
  uint8_t b[84];
  ReadAt(p, b, 84);
  const uint8_t* q = b + 4;  // after version and flags
  uint64_t timescale, duration;
  uint8_t r;
  if (b[0] == 1) {
    timescale = BE32(q + 16);
    duration = BE64(q + 20);
    r = q[57];
  } else if (b[0] == 0) {
    timescale = BE32(q + 8);
    duration = BE32(q + 12);
    // This byte, like q[57] above, belongs to the whole part of a 16.16 matrix term that is 1 or
    // -1 for a quarter turn and 0 for an upright picture.
    r = q[45];
  } else {
    return;
  }
  if (timescale != 0 && duration != 0) {
    FDurationExact = static_cast<double>(duration) / static_cast<double>(timescale);
    FDuration = RoundClamp(FDurationExact);
  }
  if (r != 0) FRotated = true;
}

void TMediaInfoMP4::ReadTrackHeader(int64_t p) {
  if (Left(p) < 96) return;
  uint8_t b[96];
  ReadAt(p, b, 96);
  const uint8_t* q = b + 4;
  uint32_t w, h, volume;
  uint8_t r;
  // Width and height are 16.16 numbers, and the upper 16 bits read here are the whole pixels.
  // Version 1 has wider time fields, which shifts these offsets by 12.
  if (b[0] == 1) {
    w = BE16(q + 84);
    h = BE16(q + 88);
    r = q[61];
    volume = BE16(q + 44);
  } else if (b[0] == 0) {
    w = BE16(q + 72);
    h = BE16(q + 76);
    r = q[49];
    volume = BE16(q + 32);
  } else {
    return;
  }
  // Zero leaves the stored size alone, so an audio track does not wipe out the size of a video
  // track before it.
  if (w > 0) FWidth = static_cast<int32_t>(w);
  if (h > 0) FHeight = static_cast<int32_t>(h);
  const bool sized = w > 0 && h > 0;
  if (FMediaKind == 2 && FMajorBrand == "crx " && sized) IncClamp(FImageCount);
  if (sized && r != 0) FRotated = true;
  // Kind 0 has a picture size, 1 has a volume but no size, and 3 is neither. ReadSampleDescription
  // and ReadSampleCount use it for the boxes that follow in this track.
  FTrackKind = sized ? 0 : (volume != 0 ? 1 : 3);
}

// Reads the first entry only: 8 bytes of box fields, 8 bytes of entry size and format, then a part
// that depends on the kind of track.
void TMediaInfoMP4::ReadSampleDescription(int64_t p) {
  if (Left(p) < 42) return;
  p += 8;  // version, flags, entry count
  uint8_t e[8];
  ReadAt(p, e, 8);
  p += 8;
  const std::string_view format(reinterpret_cast<const char*>(e + 4), 4);
  // An mp4a entry shows that the track is audio even when its header had no volume; the kind is
  // then corrected for the sample count that follows.
  if (FTrackKind == 1 || (FTrackKind == 3 && format == "mp4a")) {
    uint8_t a[26];
    ReadAt(p, a, 26);
    p += 26;
    const uint32_t channels = BE16(a + 16);
    const uint32_t sampleSize = BE16(a + 18);
    const uint32_t rate = BE16(a + 24);
    if (sampleSize != 0) FAudioSampleRate = static_cast<int32_t>(rate);
    if (channels != 0) FAudioChannels = ChannelCountToAudioInfoChannels(static_cast<int32_t>(channels));
    if (FTrackKind == 3) FTrackKind = 1;
  }
  if (FTrackKind == 0 && FMajorBrand != "crx ") {
    uint8_t v[36];
    ReadAt(p, v, 36);
    p += 36;
    const uint32_t w = BE16(v + 24);
    const uint32_t h = BE16(v + 26);
    if (w != 0 && h != 0) {
      FWidth = static_cast<int32_t>(w);
      FHeight = static_cast<int32_t>(h);
    }
  }
  // The offsets count from right behind the entry header. In a "crx " file with a picture track p
  // still stands there, because the brand test above skips the step over the video fields.
  if (format == "CRAW") {
    uint8_t c[82];
    ReadAt(p, c, 82);
    FResolutionX = static_cast<int32_t>(BE16(c + 28));
    FResolutionY = static_cast<int32_t>(BE16(c + 32));
    FColorDepth = static_cast<int32_t>(BE16(c + 74));
  }
}

void TMediaInfoMP4::ReadSampleCount(int64_t p) {
  if (Left(p) < 12) return;
  uint8_t b[12];
  ReadAt(p, b, 12);
  // The count has the same offset in stsz and stz2, so one reader serves both.
  const uint32_t count = BE32(b + 8);
  if (FTrackKind == 0) FVideoSampleCount = count;
  else if (FTrackKind == 1) FAudioSampleCount = count;
  if (FMediaKind == 2 && FMajorBrand != "crx ") FImageCount = ClampToInt32(count);
}

void TMediaInfoMP4::ReadImageExtents(int64_t p) {
  if (Left(p) < 12) return;
  uint8_t b[12];
  ReadAt(p, b, 12);
  const int32_t w = ClampToInt32(BE32(b + 4));
  const int32_t h = ClampToInt32(BE32(b + 8));
  // Takes width and height as a pair when either one exceeds what is stored. A 512 by 512 tile
  // gives way to a full picture of 4032 by 3024, and a later thumbnail changes nothing.
  if (FWidth < w || FHeight < h) {
    FWidth = w;
    FHeight = h;
  }
  IncClamp(FImageCount);
}

void TMediaInfoMP4::ReadPixelInfo(int64_t p) {
  // Room for version and flags, the channel count and the 255 channels that a one-byte count
  // allows.
  uint8_t b[4 + 1 + 255];
  ReadAt(p, b, 5);
  const int n = b[4];
  ReadAt(p + 5, b + 5, n);
  int32_t depth = 0;
  // The depth is the sum over the channels: 8, 8 and 8 give 24.
  for (int i = 0; i < n; ++i) depth += b[5 + i];
  FColorDepth = depth;
}

// iTunes-style item list: meta (full box) > hdlr, ilst > items > data.
void TMediaInfoMP4::ReadTagItems(int64_t p0) {
  if (Left(p0) < 24) return;
  uint8_t b[24];
  ReadAt(p0, b, 24);
  const uint64_t handlerSize = BE32(b + 4);
  // The 12 bytes are the version and flags before the handler box and the header of the list box
  // behind it.
  if (static_cast<uint64_t>(Left(p0)) < handlerSize + 12) return;
  const int64_t listPos = p0 + 4 + static_cast<int64_t>(handlerSize);
  uint8_t lh[8];
  ReadAt(listPos, lh, 8);
  if (std::memcmp(lh + 4, "ilst", 4) != 0) return;
  // The items lie inside the list box (whose size counts its own header).
  const uint64_t listSize = BE32(lh);
  // A list size beyond the end of the file is cut to what is left.
  const int64_t listEnd = listPos + static_cast<int64_t>(std::min<uint64_t>(listSize, Left(listPos)));
  int64_t i = listPos + 8;
  while (i < listEnd) {
    if (Left(i) < 24) return;
    if (!TakeHeader()) return;
    // The 24 bytes are the item header (8), the header of the data box inside it (8), the value
    // type (4) and 4 bytes not used here. The value follows, hence len is the item size less 24.
    ReadAt(i, b, 24);
    const uint32_t itemSize = BE32(b);
    if (itemSize < 24) return;  // would not advance past its own header
    const uint32_t dataType = BE32(b + 16);
    const int64_t len = static_cast<int64_t>(itemSize) - 24;
    const int64_t data = i + 24;
    if (len > Left(data)) return;
    if (len > 0) {
      std::string name;
      if (b[4] == 0xA9) name = "\xC2\xA9" + std::string(reinterpret_cast<const char*>(b + 5), 3);
      else name = std::string(reinterpret_cast<const char*>(b + 4), 4);
      if (dataType == 1) {
        std::string* target = nullptr;
        // Some of these literals are split because a hex escape takes in every hex digit that
        // follows: the A of ART would become part of the escape, while the n of nam would not.
        if (name == "\xC2\xA9nam") target = &FTitle;
        else if (name == "\xC2\xA9" "ART") target = &FArtist;
        else if (name == "\xC2\xA9" "alb") target = &FAlbum;
        else if (name == "\xC2\xA9" "day") target = &FYear;
        else if (name == "\xC2\xA9gen") target = &FGenre;
        else if (name == "\xC2\xA9" "cmt") target = &FComment;
        if (target) {
          // One text is limited by kMaxTagTextBytes and the texts of one read together by
          // FTagBytesLeft. Once that is used up, n is 0 and the field becomes empty.
          const int64_t n = std::min({len, kMaxTagTextBytes, FTagBytesLeft});
          std::string value(static_cast<size_t>(n > 0 ? n : 0), '\0');
          if (n > 0) {
            FTagBytesLeft -= n;
            value.resize(static_cast<size_t>(ReadAt(data, value.data(), n)));
          }
          *target = std::move(value);
        }
      } else if (dataType == 0) {
        uint8_t v[6];
        if (name == "trkn" || name == "disk") {
          ReadAt(data, v, 6);
          // Two unused bytes come first, then the number and the total as 16-bit values. Track 3
          // of 12 gives "3/12", and a total of 0 gives just "3".
          const uint32_t number = BE16(v + 2);
          const uint32_t total = BE16(v + 4);
          std::string text = std::to_string(number);
          if (total != 0) text += "/" + std::to_string(total);
          (name == "trkn" ? FTrack : FDiscNumber) = text;
        } else if (name == "gnre") {
          ReadAt(data, v, 2);
          FGenre = GenreNumberToStr(static_cast<int32_t>(BE16(v)));
        }
      }
    }
    const int64_t next = i + static_cast<int64_t>(itemSize);
    if (next >= FFileSize || next >= listEnd) return;
    i = next;
  }
}

std::string TMediaInfoMP4::GenreNumberToStr(int32_t genre) {
  // The ID3v1 genre list, numbers 0..79 (iTunes stores the number plus one).
  static const char* const names[80] = {
      "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
      "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap",
      "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
      "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
      "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
      "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
      "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic",
      "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
      "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
      "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
      "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock"};
  // Number 17 is index 16, "Reggae". Zero and anything above 80 give an empty string, which also
  // keeps the index inside the table.
  if (genre < 1 || genre > 80) return std::string();
  return names[genre - 1];
}
