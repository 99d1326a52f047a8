// Fuzz target for the FLAC reader, native and in Ogg: the input is the stream,
// read buffered with tags, then unbuffered without them. Blocks that run past
// the end raise EReadError, which the audio facade catches.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "ZelAudioInfoFLAC.h"

namespace {

void ReadOnce(const uint8_t* data, size_t size, bool buffered, bool tags) {
  TMemoryReadStream s(data, int64_t(size));
  TFlacTag f;
  try {
    const int32_t status = f.ReadFromStream(s, buffered, tags);
    if (status != 0 && status != 1 && status != 4 && status != 7 && status != 8)
      fuzzaudio::Fault("FLAC", "unexpected status");
  } catch (const EReadError&) {
  }
  fuzzaudio::CheckDuration("FLAC", f.GetDuration());
  if (f.BitRate < 0 || f.AudioSize < 0) fuzzaudio::Fault("FLAC", "negative bit rate or audio size");
  if (!tags && !f.Comments.empty()) fuzzaudio::Fault("FLAC", "comments stored without reading tags");
  size_t held = f.Vendor.size();
  for (const auto& b : f.MetaBlocks) held += b.Data.size();
  if (held > size) fuzzaudio::Fault("FLAC", "blocks hold more than the stream");
  (void)f.GetChannels();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadOnce(data, size, true, true);
  ReadOnce(data, size, false, false);
  return 0;
}
