// Fuzz target for the APE tag reader: the input is the whole stream, read from
// a start position taken from the first byte, twice with one object.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TMemoryReadStream s(data + 1, int64_t(size - 1));
  const int64_t start = data[0] % (size);
  TAPEv2Tag tag;
  s.SetPosition(start);
  const int32_t first = tag.ReadFromStream(s);
  if (s.Position() != start) fuzzaudio::Fault("APE tag", "position not restored");
  fuzzaudio::CheckTag(tag, first, s.Size());
  const std::string title = tag.Title;
  const size_t frames = tag.Frames.size();
  if (tag.ReadFromStream(s) != first || tag.Title != title || tag.Frames.size() != frames)
    fuzzaudio::Fault("APE tag", "a second read differs");
  return 0;
}
