// Fuzz target for the Ogg reader: the input is the stream, read with and
// without the page-byte count.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "ZelMediaInfoOGG.h"

// Runs two independent reads of the same bytes, each with a fresh reader and stream, and checks
// status, stream position, entry sizes and duration after each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool countPages : {false, true}) {
    TMediaInfoOGG o;
    o.CountPageBytes = countPages;
    TMemoryReadStream s(bytes);
    // Starting midway, at 4 for 9 bytes, lets the position check below tell a restored stream from
    // one merely rewound to 0.
    s.SetPosition(int64_t(size / 2));
    const int32_t status = o.ReadFromStream(s);
    if (status != 0 && status != 65535) fuzzaudio::Fault("Ogg", "unknown status");
    if (s.Position() != int64_t(size / 2)) fuzzaudio::Fault("Ogg", "stream not put back");
    if (status != 0 && !o.Frames.empty()) fuzzaudio::Fault("Ogg", "entries without a stream");
    size_t held = 0;
    for (const auto& f : o.Frames) {
      held += size_t(f->Data.Size());
      (void)f->GetValue();
    }
    // Two entries of 6 bytes from a 10-byte stream fault, although each alone would fit.
    if (held > size) fuzzaudio::Fault("Ogg", "entries hold more than the stream");
    fuzzaudio::CheckDuration("Ogg", o.GetDuration());
    (void)o.GetBitRate();
    (void)o.GetChannels();
    (void)o.GetSampleRate();
    (void)o.GetWidth();
    (void)o.GetHeight();
    (void)o.GetFrameRate();
  }
  return 0;
}
