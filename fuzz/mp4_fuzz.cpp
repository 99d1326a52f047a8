// Fuzz target for the ISO base media box reader (MP4, M4A, MOV, 3GP, HEIF,
// AVIF, CR3). Bit 0 of the first byte turns the tag items off; the rest is the
// file, read twice with the same object (the second read starts from Clear).
#include <cmath>

#include "FuzzFile.h"
#include "ZelMediaInfoMP4.h"

namespace {

void MediaFault(const char* what, const TMediaInfoMP4& m) {
  std::fprintf(stderr, "box reader fault: %s (brand \"%s\", kind %d, %dx%d)\n", what, m.MajorBrand().c_str(),
               m.MediaKind(), m.Width(), m.Height());
  std::abort();
}

struct TSummary {
  bool ok;
  int32_t w, h, count, depth, rate, bitrate;
  std::string title, artist, genre, track;
  bool operator==(const TSummary&) const = default;
};

TSummary Read(TMediaInfoMP4& m, const std::string& path) {
  const bool ok = m.ReadFromFile(path);
  if (ok) {
    if (!m.Opened()) MediaFault("success without an accepted file type box", m);
    if (m.MediaKind() < 0 || m.MediaKind() > 2) MediaFault("success with an unknown media kind", m);
    if (m.MajorBrand().size() != 4) MediaFault("brand of other than 4 bytes", m);
  }
  if (!(m.DurationExact() >= 0) || std::isinf(m.DurationExact())) MediaFault("duration", m);
  if (!(m.VideoFramesPerSecond() >= 0)) MediaFault("frame rate", m);
  if (m.Bitrate() < 0) MediaFault("negative bit rate", m);
  if (!m.ReadMetaData && !(m.Title().empty() && m.Artist().empty() && m.Track().empty()))
    MediaFault("tags read with ReadMetaData off", m);
  (void)AudioChannelsToStr(m.AudioChannels());
  (void)TrackNumberFromStr(m.Track(), true);
  (void)BitRateToStr(m.Bitrate(), true);
  (void)SampleRateToStr(m.AudioSampleRate(), true);
  return {ok, m.Width(), m.Height(), m.ImageCount(), m.ColorDepth(), m.AudioSampleRate(), m.Bitrate(),
          m.Title(), m.Artist(), m.Genre(), m.Track()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string path = fuzzfile::Scratch().Write("mp4", data + 1, size - 1);
  TMediaInfoMP4 m;
  m.ReadMetaData = (data[0] & 1) == 0;
  m.Tag = 5;
  const TSummary first = Read(m, path);
  const TSummary second = Read(m, path);
  if (!(first == second)) MediaFault("a second read of the same file differs", m);
  if (m.Tag != 5) MediaFault("tag lost", m);
  (void)TMediaInfoMP4::GenreNumberToStr(data[0]);
  return 0;
}
