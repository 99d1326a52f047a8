// Fuzz target for the Matroska audio reader: the input is the file.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelMediaInfoMatroska.h"

// Stores the input as a scratch file, reads it by path and faults when the result, duration, text
// sizes or media kind break their bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("mka", data, size);
  TMediaInfoMatroska m;
  const bool ok = m.ReadFromFile(path);
  // Success must depend on length alone: 23 bytes have to fail and 24 to succeed, whatever they
  // hold.
  if (ok != (size >= 24)) fuzzaudio::Fault("Matroska", "result does not follow the file size");
  // NaN differs from itself, so it passes here, while -1 faults.
  if (!(m.DurationExact >= 0) && m.DurationExact == m.DurationExact) fuzzaudio::Fault("Matroska", "negative duration");
  const size_t texts = m.Title.size() + m.Album.size() + m.Artist.size() + m.Genre.size() + m.Year.size() +
                       m.Comment.size() + m.Track.size() + m.DiscNumber.size();
  if (texts > 8 * size) fuzzaudio::Fault("Matroska", "texts longer than the file");
  if (m.GetMediaKind() != 0 && m.GetMediaKind() != 1 && m.GetMediaKind() != 3) fuzzaudio::Fault("Matroska", "kind");
  return 0;
}
