// Fuzz target for the ASF reader: the input is the file.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "FuzzFile.h"
#include "ZelMediaInfoASF.h"

// Writes the input to a scratch file, reads it with a fresh object and checks the resulting fields
// even when the read fails, so a rejected file must not leave stray values behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("wma", data, size);
  TMediaInfoASF a;
  const bool ok = a.ReadFromFile(path);
  // A GUID takes 16 bytes, so a shorter file cannot hold even one.
  if (size < 16 && ok) fuzzaudio::Fault("ASF", "a file shorter than a GUID read");
  if (a.ChannelCount != 0 && a.ChannelCount != 1 && a.ChannelCount != 2 && a.ChannelCount != 6)
    fuzzaudio::Fault("ASF", "channel count outside the gate");
  // Zero channels means no usable stream, so rate, width and title must be empty too.
  if (a.ChannelCount == 0 && (a.AudioSampleRate != 0 || a.Width != 0 || !a.Title.empty()))
    fuzzaudio::Fault("ASF", "values without a usable audio stream");
  if (a.ChannelCount != 0 && (a.AudioSampleRate < 8000 || a.AudioSampleRate > 96000))
    fuzzaudio::Fault("ASF", "sample rate outside the gate");
  // 250 code units of at most 3 UTF-8 bytes each.
  for (const std::string* s : {&a.Title, &a.Artist, &a.Album, &a.Year, &a.Genre, &a.Comment, &a.DiscNumber})
    if (s->size() > 750) fuzzaudio::Fault("ASF", "text over 250 code units");
  (void)a.AudioChannels();
  return 0;
}
