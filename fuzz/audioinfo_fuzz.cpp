// Fuzz target for the audio information object: the input's first byte picks
// the file's extension (so the extension table, the signature fallback and
// every reader are reached), the rest is the file.
// fuzz-link: fileinfo
#include <cstdint>
#include <string>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelAudioInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExt[] = {"wv", "wma", "wav", "bwf", "ogg", "opus", "spx", "ra", "mp3", "mp2",
                                     "m4a", "m4b", "flac", "ape", "ac3", "aac", "mka", "mid", "xyz", ""};
  if (size == 0) return 0;
  const std::string ext = kExt[data[0] % (sizeof(kExt) / sizeof(kExt[0]))];
  const std::string path = fuzzfile::Scratch().Write(ext, data + 1, size - 1);
  TAudioInfo a;
  a.RemoveLineBreaks = (data[0] & 0x80) != 0;
  a.ReadFromFile(path);
  fuzzaudio::CheckDuration("audio information", a.DurationExact);
  if (a.Duration < 0 || a.SampleRate < 0) fuzzaudio::Fault("audio information", "negative value");
  if (a.Codec != "Unknown") fuzzaudio::Fault("audio information", "codec changed");
  if (a.RemoveLineBreaks && a.Error.empty() &&
      (a.Comment.find('\n') != std::string::npos || a.Title.find('\r') != std::string::npos))
    fuzzaudio::Fault("audio information", "line break kept");
  return 0;
}
