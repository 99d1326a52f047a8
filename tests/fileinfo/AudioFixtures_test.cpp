// The committed sample files of tools/make_audio_fixtures.sh against what the
// independent readers say of them: the values in manifest.tsv, and the readers
// themselves again when they are installed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelAudioInfo.h"
#include "ZelAudioInfoFLAC.h"
#include "ZelAudioInfoMP3.h"
#include "ZelAudioInfoWAV.h"
#include "ZelVideoInfo.h"
#include "ZelAudioInfoWAVPACK.h"
#include "ZelFileInfoCommon.h"
#include "ZelMediaInfoASF.h"
#include "ZelMediaInfoMatroska.h"
#include "ZelMediaInfoOGG.h"
#include "ZelMediaInfoRM.h"
#include "Judges.h"

namespace {

const std::string kDir = std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/";

struct TOurs {
  bool ok = false;
  int64_t rate = 0;
  TAudioInfoChannels channels = aicUnknown;
  double duration = 0;
  int32_t width = 0, height = 0;
  double fps = 0;
  bool video = false;  // read by the video information object, which reads no audio values
  std::map<std::string, std::string> texts;
  std::string encoder;
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The WAV and WavPack readers name their fields alike.
template <class TReader>
void TakeFields(TOurs& r, const TReader& w, bool ok) {
  r.ok = ok;
  r.rate = w.SampleRate;
  r.channels = w.Channels();
  r.duration = w.Duration;
  r.texts = {{"title", w.Title}, {"artist", w.Artist}, {"album", w.Album}, {"year", w.Year},
             {"genre", w.Genre}, {"comment", w.Comment}, {"track", w.Track}};
}

// The ID3v2 text, or the trimmed ID3v1 text when that is empty (as the audio
// facade pairs them).
std::string Either(const std::string& v2, const std::string& v1) {
  const std::string t = TrimControls(v2);
  return t.empty() ? TrimControls(v1) : t;
}

// The values of the media readers; texts in the order title, artist, album,
// year, genre, comment, track.
TOurs Taken(bool ok, int64_t rate, TAudioInfoChannels channels, double duration, int32_t width, int32_t height,
            const std::array<std::string, 7>& texts, const std::string& encoder) {
  TOurs r;
  r.ok = ok;
  r.rate = rate;
  r.channels = channels;
  r.duration = duration;
  r.width = width;
  r.height = height;
  const char* keys[7] = {"title", "artist", "album", "year", "genre", "comment", "track"};
  for (int i = 0; i < 7; ++i) r.texts[keys[i]] = texts[size_t(i)];
  r.encoder = encoder;
  return r;
}

TOurs ReadOurs(const std::string& name) {
  // The video containers and the raw AAC / AC-3 streams, through the facades.
  if (name.rfind("clip", 0) == 0) {
    TVideoInfo v;
    v.ReadFramesPerSecondMKV = true;
    v.ReadFromFile(kDir + name);
    TOurs r = Taken(v.Format != vifUnknown, 0, aicUnknown, v.DurationExact, v.Width, v.Height, {}, "");
    r.fps = v.FramesPerSecond;
    r.video = true;
    return r;
  }
  if (name.rfind("tone.", 0) == 0) {
    TAudioInfo a(kDir + name);
    return Taken(a.Format != aifUnknow, a.SampleRate, a.Channels, a.DurationExact, 0, 0,
                 {a.Title, a.Artist, a.Album, a.Year, a.Genre, a.Comment, a.Track}, "");
  }
  TOurs r;
  if (EndsWith(name, ".mp3")) {
    TFileReadStream s(kDir + name);
    TID3v1Tag v1;
    TID3v2Tag v2;
    TMpegInfo mpeg;
    v1.ReadFromStream(s);
    s.SetPosition(0);
    v2.ReadFromStream(s);
    s.SetPosition(v2.Exists ? v2.Size : 0);
    r.ok = mpeg.ReadFromStream(s) == mpegFound;
    r.rate = mpeg.SampleRate;
    r.channels = mpeg.GetChannels();
    r.duration = mpeg.Duration;
    r.texts = {{"title", Either(v2.GetTitle(), v1.Title)},       {"artist", Either(v2.GetArtist(), v1.Artist)},
               {"album", Either(v2.GetAlbum(), v1.Album)},       {"year", Either(v2.GetYear(), v1.Year)},
               {"genre", Either(v2.GetGenre(), v1.GetGenre())},  {"comment", Either(v2.GetComment(), v1.Comment)},
               {"track", Either(v2.GetTrack(), v1.Exists ? v1.GetTrackText() : "")}};
    r.encoder = mpeg.VBR ? "VBR" : "CBR";
    return r;
  }
  if (EndsWith(name, ".flac") || EndsWith(name, ".oga")) {
    TFlacTag f;
    r.ok = f.ReadFromFile(kDir + name);
    r.rate = f.SampleRate;
    r.channels = f.GetChannels();
    r.duration = f.GetDuration();
    r.texts = {{"title", f.Title}, {"artist", f.Artist}, {"album", f.Album}, {"year", f.Date},
               {"genre", f.Genre}, {"comment", f.Comment}, {"track", f.TrackNumber}};
    r.encoder = f.DiscNumber;
    return r;
  }
  if (EndsWith(name, ".mka")) {
    TMediaInfoMatroska m;
    const bool ok = m.ReadFromFile(kDir + name);
    return Taken(ok, m.AudioSampleRate, m.AudioChannels, m.DurationExact, m.Width, m.Height,
                 {m.Title, m.Artist, m.Album, m.Year, m.Genre, m.Comment, m.Track}, m.DiscNumber);
  }
  if (EndsWith(name, ".ogg") || EndsWith(name, ".opus") || EndsWith(name, ".spx") || EndsWith(name, ".ogv")) {
    TMediaInfoOGG o;
    const bool ok = o.ReadFromFile(kDir + name);
    return Taken(ok, o.GetSampleRate(), o.GetChannels(), o.GetDuration(), o.GetWidth(), o.GetHeight(),
                 {o.Title, o.Artist, o.Album, o.Date, o.Genre, o.Comment, o.TrackNumber}, o.DiscNumber);
  }
  if (EndsWith(name, ".wma") || EndsWith(name, ".wmv")) {
    TMediaInfoASF a;
    const bool ok = a.ReadFromFile(kDir + name);
    return Taken(ok, a.AudioSampleRate, a.AudioChannels(), a.DurationExact, a.Width, a.Height,
                 {a.Title, a.Artist, a.Album, a.Year, a.Genre, a.Comment,
                  a.TrackNumber ? std::to_string(a.TrackNumber) : ""},
                 a.DiscNumber);
  }
  if (EndsWith(name, ".ra") || EndsWith(name, ".rm")) {
    TMediaInfoRM m;
    const bool ok = m.ReadFromFile(kDir + name);
    return Taken(ok, m.AudioSampleRate, m.AudioChannels, m.DurationExact, m.Width, m.Height,
                 {m.Title, m.Artist, "", "", "", m.Comment, ""}, m.Copyright);
  }
  if (EndsWith(name, ".wav")) {
    TWAVTag w;
    TakeFields(r, w, w.ReadFromFile(kDir + name));
  } else {
    TWavePackTag w;
    TakeFields(r, w, w.ReadFromFile(kDir + name));
    r.encoder = w.Encoder;
  }
  return r;
}

struct TJudged {
  std::string file, judge, key, value;
};

std::vector<TJudged> ParseLines(const std::string& text) {
  std::vector<TJudged> r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    TJudged j;
    std::istringstream fields(line);
    if (std::getline(fields, j.file, '\t') && std::getline(fields, j.judge, '\t') &&
        std::getline(fields, j.key, '\t') && std::getline(fields, j.value))
      r.push_back(j);
  }
  return r;
}

void Compare(const TJudged& j, const TOurs& ours) {
  SCOPED_TRACE(j.file + " " + j.judge + " " + j.key + " = " + j.value);
  if (ours.video && (j.key == "rate" || j.key == "channels")) {
    // The audio stream of a video file is not the video information object's.
  } else if (j.key == "fps") {
    EXPECT_NEAR(ours.fps, std::stod(j.value), std::stod(j.value) * 0.01);
  } else if (j.key == "rate") {
    EXPECT_EQ(ours.rate, std::stoll(j.value));
  } else if (j.key == "channels" && j.file == "opus_mono.mka") {
    // mkvmerge leaves out a Channels element of 1 (its default); the reader takes
    // only what is stored.
    EXPECT_EQ(j.value, "1");
    EXPECT_EQ(ours.channels, aicUnknown);
  } else if (j.key == "channels") {
    EXPECT_EQ(ours.channels, ChannelCountToAudioInfoChannels(std::stoi(j.value)));
  } else if (j.file == "video_only.wmv") {
    // Without a usable audio stream the ASF reader copies nothing.
    EXPECT_EQ(ours.width + ours.height + ours.duration, 0);
  } else if (j.file == "clip_mpeg2.mpg" && (j.key == "width" || j.key == "height")) {
    // Behind an MPEG-2 pack header the walk meets stuffing, no known code.
    EXPECT_EQ(ours.width + ours.height, 0);
  } else if (j.key == "width") {
    EXPECT_EQ(ours.width, std::stoi(j.value));
  } else if (j.key == "height") {
    EXPECT_EQ(ours.height, std::stoi(j.value));
  } else if (j.key == "duration" && j.file == "rv20.rm") {
    // ffmpeg writes the file's 2 s into the properties chunk (which the reader
    // takes) but 0 into the audio stream's, which the judges report.
    EXPECT_EQ(std::stod(j.value), 0);
    EXPECT_DOUBLE_EQ(ours.duration, 2);
  } else if (j.key == "duration" && EndsWith(j.file, ".mpg")) {
    EXPECT_EQ(ours.duration, 0) << "no duration is read from MPEG streams";
  } else if (j.key == "duration" && EndsWith(j.file, ".ogv")) {
    EXPECT_EQ(ours.duration, 0) << "the Ogg reader gives Theora no duration";
  } else if (j.key == "duration") {
    const double theirs = std::stod(j.value);
    EXPECT_NEAR(ours.duration, theirs, theirs * 0.01);
  } else if (j.key == "track") {
    // The judges differ on "2/7" (one gives 2): the track number is compared.
    EXPECT_EQ(TrackNumberFromStr(ours.texts.at(j.key), true), TrackNumberFromStr(j.value, true));
  } else {
    EXPECT_EQ(ours.texts.at(j.key), j.value);
  }
}

std::string Judges(const std::string& name) {
  if (name.rfind("clip", 0) == 0) return "ffprobe";
  if (name.rfind("tone.", 0) == 0) return "mediainfo,ffprobe";
  if (EndsWith(name, ".mka") || EndsWith(name, ".ogg") || EndsWith(name, ".wma") || EndsWith(name, ".wmv") ||
      EndsWith(name, ".ra") || EndsWith(name, ".rm") || EndsWith(name, ".spx")) return "mediainfo,ffprobe";
  if (EndsWith(name, ".opus")) return "mediainfo";
  if (name == "vbri.mp3" || name.rfind("ffmpeg_", 0) == 0) return "mediainfo,ffprobe";
  if (EndsWith(name, ".ogv")) return "ffprobe";
  return EndsWith(name, ".wv") ? "ffprobe,exiftool" : "mediainfo,exiftool";
}

}  // namespace

TEST(AudioFixtures, AgreeWithTheManifest) {
  std::ifstream f(kDir + "manifest.tsv");
  ASSERT_TRUE(f) << "tools/make_audio_fixtures.sh makes the files";
  std::stringstream text;
  text << f.rdbuf();
  const auto lines = ParseLines(text.str());
  ASSERT_GT(lines.size(), 50u);
  std::map<std::string, TOurs> ours;
  for (const auto& j : lines) {
    if (!ours.count(j.file)) ours[j.file] = ReadOurs(j.file);
    Compare(j, ours[j.file]);
  }
  // What the judges do not tell: the accepted files, the names and the modes.
  for (const auto& [name, r] : ours) EXPECT_TRUE(r.ok) << name;
  EXPECT_EQ(ours["Sox Artist - Sox Title.wav"].texts["title"], "Sox Title");
  EXPECT_EQ(ours["Sox Artist - Sox Title.wav"].texts["artist"], "Sox Artist");
  EXPECT_EQ(ours["sox_stereo8.wav"].texts["title"], "sox_stereo8");
  EXPECT_EQ(ours["tagged.wv"].encoder, "lossless (normal)");
  EXPECT_EQ(ours["mono24_high.wv"].encoder, "lossless (high)");
  EXPECT_EQ(ours["fast.wv"].encoder, "lossless (fast)");
  EXPECT_EQ(ours["vbr_xing.mp3"].encoder, "VBR");
  EXPECT_EQ(ours["cbr128_id3v23.mp3"].encoder, "CBR");
  EXPECT_EQ(ours["mono.flac"].encoder, "1/2") << "the disc number";
  // mkvmerge leaves out a TargetTypeValue of 50 (the default level): the album
  // title is read at that level. A part number there is not taken (ffmpeg
  // stores the track number there). mkvextract shows the empty Targets; the
  // judges give no album of this file.
  EXPECT_EQ(ours["vorbis_tags.mka"].texts["album"], "MKA Album");
  EXPECT_EQ(ours["vorbis_tags.mka"].encoder, "") << "the disc number";
  EXPECT_EQ(ours["tags.wma"].texts["comment"], "WMA comment");
  EXPECT_EQ(ours["tags.wma"].encoder, "1/2") << "the disc number";
  EXPECT_EQ(ours["ra144.ra"].encoder, "(c) Lexavo") << "the copyright";
  EXPECT_EQ(ours["vorbis_tags.ogg"].encoder, "1") << "the disc number";
  EXPECT_EQ(ours["mono16k.spx"].texts["title"], "Speex Title");
  // The hybrid encoder stores another configuration byte (0x60): no suffix.
  EXPECT_EQ(ours["hybrid.wv"].encoder, "hybrid lossy");
}

// The facades over files that hold more than one kind of stream, or a stream
// information that leaves values to the stream: what the user sees in the lists.
TEST(AudioFixtures, FacadesAgreeWithTheManifest) {
  std::ifstream f(kDir + "manifest.tsv");
  ASSERT_TRUE(f);
  std::stringstream text;
  text << f.rdbuf();
  std::map<std::string, std::map<std::string, std::string>> judged;  // file -> key -> mediainfo's or ffprobe's
  for (const auto& j : ParseLines(text.str()))
    if (j.judge == "ffprobe" || !judged[j.file].count(j.key)) judged[j.file][j.key] = j.value;
  for (const char* name : {"ffmpeg_flac.oga", "ffmpeg_pipe.flac", "theora_vorbis.ogg"}) {
    SCOPED_TRACE(name);
    const auto& want = judged[name];
    ASSERT_TRUE(want.count("duration") && want.count("rate") && want.count("channels"));
    TAudioInfo a;
    EXPECT_TRUE(a.ReadFromFile(kDir + name)) << a.Error;
    EXPECT_EQ(a.SampleRate, std::stoll(want.at("rate")));
    EXPECT_EQ(a.Channels, ChannelCountToAudioInfoChannels(std::stoi(want.at("channels"))));
    EXPECT_NEAR(a.DurationExact, std::stod(want.at("duration")), 0.01);
    EXPECT_GT(a.BitRate, 0);
  }
  // The picture of the file with audio, through the video facade.
  TVideoInfo v;
  EXPECT_TRUE(v.ReadFromFile(kDir + "theora_vorbis.ogg"));
  EXPECT_EQ(v.Width, std::stoi(judged["theora_vorbis.ogg"].at("width")));
  EXPECT_EQ(v.Height, std::stoi(judged["theora_vorbis.ogg"].at("height")));
  // An Ogg file of video alone, named as audio, has no audio values to give.
  fitest::TTempDir dir;
  std::ifstream video(kDir + "theora.ogv", std::ios::binary);
  std::stringstream bytes;
  bytes << video.rdbuf();
  TAudioInfo a;
  EXPECT_FALSE(a.ReadFromFile(dir.Write("video only.ogg", bytes.str())));
  EXPECT_EQ(a.SampleRate, 0);
  EXPECT_EQ(a.DurationExact, 0);
}

// FLAC as ffmpeg writes it, cut short (a download that broke off): the length
// comes from the frames or pages that are there, as far as ffprobe decodes them.
TEST(AudioFixtures, CutFlacWithoutLengthAgreesWithFfprobe) {
  REQUIRE_JUDGE("python3");
  REQUIRE_JUDGE("ffprobe");
  fitest::TTempDir dir;
  for (const char* name : {"ffmpeg_pipe.flac", "ffmpeg_flac.oga"}) {
    std::ifstream in(kDir + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    for (double part : {0.4, 0.75}) {
      const std::string cut = std::string("cut_") + std::to_string(int(part * 100)) + "_" + name;
      const std::string path = dir.Write(cut, bytes.str().substr(0, size_t(double(bytes.str().size()) * part)));
      SCOPED_TRACE(cut);
      double theirs = -1;
      for (const auto& j : ParseLines(JudgeOutput(PythonJudge() + " '" + LEXAVO_SOURCE_DIR +
                                                  "/tools/audio_judges.py' --judges ffprobe '" + path + "'")))
        if (j.key == "duration") theirs = std::stod(j.value);
      ASSERT_GT(theirs, 0);
      TFlacTag f;
      ASSERT_TRUE(f.ReadFromFile(path));
      // Within one frame of 4,608 samples (ffprobe decodes whole frames only).
      EXPECT_NEAR(f.GetDuration(), theirs, 4608.0 / 44100);
      EXPECT_GT(f.BitRate, 0);
    }
  }
}

TEST(AudioFixtures, AgreeWithTheInstalledJudges) {
  // Each judge speaks for a part of the files.
  for (const char* Judge : {"python3", "mediainfo", "exiftool", "ffprobe"}) REQUIRE_JUDGE(Judge);
  std::ifstream f(kDir + "manifest.tsv");
  std::stringstream text;
  text << f.rdbuf();
  // One run of the judges for each kind of file, all files at once.
  std::map<std::string, std::string> byJudges;
  for (const auto& j : ParseLines(text.str())) {
    std::string& list = byJudges[Judges(j.file)];
    const std::string quoted = " '" + kDir + j.file + "'";
    if (list.find(quoted) == std::string::npos) list += quoted;
  }
  int compared = 0;
  std::map<std::string, TOurs> ours;
  for (const auto& [judges, files] : byJudges) {
    const std::string out = JudgeOutput(PythonJudge() + " '" + LEXAVO_SOURCE_DIR +
                                        "/tools/audio_judges.py' --judges " + judges + files);
    for (const auto& j : ParseLines(out)) {
      if (!ours.count(j.file)) ours[j.file] = ReadOurs(j.file);
      Compare(j, ours[j.file]);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0) << "the judges said nothing";
}
