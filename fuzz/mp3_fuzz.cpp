// Fuzz target for the MPEG audio readers as the audio facade uses them on one
// stream: ID3v1, then ID3v2 from the start, then the frame search behind the tag.
// fuzz-link: fileinfo
#include <cstdint>

#include "FuzzAudio.h"
#include "ZelAudioInfoMP3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryReadStream s(data, int64_t(size));
  TID3v1Tag v1;
  TID3v2Tag v2;
  TMpegInfo mpeg;
  const int32_t s1 = v1.ReadFromStream(s);
  if (s1 != 0 && s1 != 6 && s1 != 9) fuzzaudio::Fault("ID3v1", "unexpected status");
  (void)v1.GetGenre();
  (void)v1.GetTrackText();
  s.SetPosition(0);
  const int32_t s2 = v2.ReadFromStream(s);
  if (s2 != 0 && s2 != 6 && s2 != 9 && s2 != 10) fuzzaudio::Fault("ID3v2", "unexpected status");
  size_t held = 0;
  for (const auto& f : v2.Frames) held += f.Data.size();
  if (held > size) fuzzaudio::Fault("ID3v2", "frames hold more than the stream");
  for (const std::string& text : {v2.GetTitle(), v2.GetArtist(), v2.GetAlbum(), v2.GetYear(), v2.GetGenre(),
                                  v2.GetTrack(), v2.GetDisc(), v2.GetComment()})
    if (text.size() > 3 * size + 3) fuzzaudio::Fault("ID3v2", "text longer than the input allows");
  (void)v2.GetCommentText(id3Comment, "*", "*");
  s.SetPosition(v2.Exists ? v2.Size : 0);
  const int32_t s3 = mpeg.ReadFromStream(s);
  if (s3 == 0 && (!mpeg.Found || mpeg.HeaderPosition < 0 || mpeg.HeaderPosition + 4 > int64_t(size)))
    fuzzaudio::Fault("MPEG", "found without a position inside the stream");
  if (s3 != 0 && (mpeg.Found || mpeg.HeaderPosition != -1)) fuzzaudio::Fault("MPEG", "not found but a position");
  fuzzaudio::CheckDuration("MPEG", mpeg.Duration);
  (void)mpeg.GetChannels();
  return 0;
}
