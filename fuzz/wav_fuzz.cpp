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
  if (w.Title.size() > size + 8 || w.Comment.size() > size) fuzzaudio::Fault("WAV", "text longer than the file");
  (void)w.Channels();
  return 0;
}
