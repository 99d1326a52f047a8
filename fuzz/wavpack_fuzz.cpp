// Fuzz target for the WavPack reader (versions 3 and 4) with its APE tag: the
// input is the file, read by name and its header once more from memory.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelAudioInfoWAVPACK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("wv", data, size);
  TWavePackTag wv;
  const bool ok = wv.ReadFromFile(path);
  if (ok && wv.FileName != path) fuzzaudio::Fault("WavPack", "accepted without its name");
  if (ok && !wv.Exists && wv.Frames.size() > 0) fuzzaudio::Fault("WavPack", "frames without Exists");
  fuzzaudio::CheckDuration("WavPack", wv.Duration);
  if (wv.SampleRate < 0 && wv.Version != 3) fuzzaudio::Fault("WavPack", "negative version-4 sample rate");
  (void)wv.Channels();
  TMemoryReadStream s(data, int64_t(size));
  TWavePackTag again;
  again.FileSize = s.Size();
  (void)again.ReadHeader(s);
  if (again.CountBlockSamples(s) < 0) fuzzaudio::Fault("WavPack", "negative block sample sum");
  fuzzaudio::CheckDuration("WavPack", again.Duration);
  return 0;
}
