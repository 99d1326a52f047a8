// Fuzz target for the RealMedia reader: the input is the file, read with and
// without the content description.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelMediaInfoRM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("rm", data, size);
  for (bool meta : {true, false}) {
    TMediaInfoRM r;
    r.ReadMetaData = meta;
    const bool ok = r.ReadFromFile(path);
    const bool rmf = size >= 18 && data[0] == '.' && data[1] == 'R' && data[2] == 'M' && data[3] == 'F';
    if (ok != rmf) fuzzaudio::Fault("RealMedia", "result does not follow the file head");
    fuzzaudio::CheckDuration("RealMedia", r.DurationExact);
    if (r.Width < 0 || r.Height < 0 || r.AudioSampleRate < 0 || r.Bitrate < 0) fuzzaudio::Fault("RealMedia", "negative value");
    // Each text has at most 65,535 bytes of at most 3 UTF-8 bytes each.
    if (r.Title.size() > 3 * size || r.Comment.size() > 3 * size) fuzzaudio::Fault("RealMedia", "text longer than the file");
    if (!meta && !(r.Title.empty() && r.Artist.empty() && r.Copyright.empty() && r.Comment.empty()))
      fuzzaudio::Fault("RealMedia", "texts read with the metadata off");
  }
  return 0;
}
