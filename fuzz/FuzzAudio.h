// Shared by the audio reader fuzz targets: checks that hold for every reader
// whatever the input, and the abort that reports a broken one.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZelAudioInfoAPE.h"

namespace fuzzaudio {

[[noreturn]] inline void Fault(const char* reader, const char* what) {
  std::fprintf(stderr, "%s fault: %s\n", reader, what);
  std::abort();
}

inline void CheckDuration(const char* reader, double d) {
  if (!(d >= 0) || std::isinf(d)) Fault(reader, "duration negative, NaN or infinite");
}

// The tag's own invariants after ReadFromStream returned status.
inline void CheckTag(const TAPEv2Tag& tag, int32_t status, int64_t streamSize) {
  const int32_t known[] = {0, 1, 7, 8, 9, 65535};
  bool ok = false;
  for (int32_t k : known) ok = ok || k == status;
  if (!ok) Fault("APE tag", "unknown status");
  if (tag.FileSize != streamSize) Fault("APE tag", "FileSize is not the stream size");
  size_t held = 0;
  for (size_t i = 0; i < tag.Frames.size(); ++i) {
    const TAPEv2Frame& f = *tag.Frames[i];
    if (f.Index != int32_t(i) || f.Owner != &tag) Fault("APE tag", "frame index or owner");
    if (f.FrameType != 1 && f.FrameType != 2) Fault("APE tag", "stored frame without a kind");
    held += f.Data.size();
    (void)f.GetText();
    (void)f.GetAnsiText();
  }
  // Version-1 conversion can turn a value into its size text, so allow that much.
  if (held > size_t(streamSize) + 32 * tag.Frames.size()) Fault("APE tag", "frames hold more than the stream");
  if (status != 0 && !(tag.Title.empty() && tag.Artist.empty() && tag.Genre.empty()))
    Fault("APE tag", "fields filled without a completed walk");
  if (status != 0 && status != 7 && status != 65535 && !tag.Frames.empty()) Fault("APE tag", "frames without a walk");
  (void)HasNoC1Bytes(tag.Title);
}

}  // namespace fuzzaudio
