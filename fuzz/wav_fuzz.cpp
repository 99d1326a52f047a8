// Fuzz target for the WAV and BWF reader: the input is the file, read by a name
// of the "artist - title" form.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelAudioInfoWAV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("wav", data, size);
  TWAVTag w;
  const bool ok = w.ReadFromFile(path);
  fuzzaudio::CheckDuration("WAV", w.Duration);
  if (!ok && (w.SampleRate != 0 || w.BitRate != 0 || w.Duration != 0)) fuzzaudio::Fault("WAV", "values on failure");
  if (w.SampleRate < 0 || w.BitRate < 0) fuzzaudio::Fault("WAV", "negative rate");
  // INFO texts that are not UTF-8 are Latin-1: each byte becomes at most two in UTF-8.
  if (w.Title.size() > 2 * size + 8 || w.Comment.size() > 2 * size) fuzzaudio::Fault("WAV", "text longer than the file allows");
  (void)w.Channels();
  return 0;
}
