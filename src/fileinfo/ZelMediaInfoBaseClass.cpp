/*
 * Opens the file for a media reader and resets the results that the reader then fills;
 * UpdateMediaKind has to run after HasAudio and HasVideo are set.
 */
#include "ZelMediaInfoBaseClass.h"

void TMediaInfoBaseClass::Clear() {
  FileStream.reset();
  FileName.clear();
  Loaded = HasAudio = HasVideo = false;
  MediaKind = 3;
  Duration = 0;
  DurationExact = 0;
  Width = Height = 0;
  // The bit rate and frame rate too, so that a second read starts clean.
  Bitrate = 0;
  VideoFramesPerSecond = 0;
  AudioSampleRate = 0;
  ImageCount = 0;
  ColorDepth = 0;
  AudioChannels = aicUnknown;
  Artist.clear();
  Title.clear();
  Album.clear();
  Year.clear();
  Genre.clear();
  Track.clear();
  DiscNumber.clear();
  Comment.clear();
}

bool TMediaInfoBaseClass::LoadFromFile(const std::string& fileName) {
  // Loaded is set only at the end, so after a failed load nothing is cleared here and the new
  // stream simply replaces the old one.
  if (Loaded) Clear();
  if (!IsRegularFileName(fileName)) return false;
  FileName = fileName;
  FileStream = std::make_unique<TFileReadStream>(fileName);
  if (FileStream->Size() < 24) return false;
  Loaded = true;
  return true;
}

void TMediaInfoBaseClass::UpdateMediaKind() { MediaKind = HasVideo ? 0 : HasAudio ? 1 : 3; }
