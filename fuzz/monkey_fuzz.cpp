// Fuzz target for the Monkey's Audio reader with its APE tag: the input is the
// file, read by name and its header once more from memory.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelAudioInfoMONKEY.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("ape", data, size);
  TMonkeysAudioTag m;
  const bool ok = m.ReadFromFile(path);
  if (ok && m.FileName != path) fuzzaudio::Fault("Monkey's Audio", "accepted without its name");
  fuzzaudio::CheckDuration("Monkey's Audio", m.Duration);
  if (m.TotalSamples < 0 || m.Bitrate < 0) fuzzaudio::Fault("Monkey's Audio", "negative samples or bit rate");
  if (m.CompressionModeStr.empty() && size >= 36 && ok) fuzzaudio::Fault("Monkey's Audio", "no compression text");
  (void)m.Channels();
  TMemoryReadStream s(data, int64_t(size));
  TMonkeysAudioTag again;
  if (again.ReadHeader(s) && (again.Bits <= 0 || again.SampleRate == 0 || again.TotalSamples <= 0))
    fuzzaudio::Fault("Monkey's Audio", "header accepted without its values");
  return 0;
}
