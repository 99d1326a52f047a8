// The committed sample files of tools/make_audio_fixtures.sh against what the
// independent readers say of them: the values in manifest.tsv, and the readers
// themselves again when they are installed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "RunCommand.h"
#include "ZelAudioInfoWAV.h"
#include "ZelAudioInfoWAVPACK.h"

namespace {

const std::string kDir = std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/";

struct TOurs {
  bool ok = false;
  int64_t rate = 0;
  TAudioInfoChannels channels = aicUnknown;
  double duration = 0;
  std::map<std::string, std::string> texts;
  std::string encoder;
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TOurs ReadOurs(const std::string& name) {
  TOurs r;
  if (EndsWith(name, ".wav")) {
    TWAVTag w;
    r.ok = w.ReadFromFile(kDir + name);
    r.rate = w.SampleRate;
    r.channels = w.Channels();
    r.duration = w.Duration;
    r.texts = {{"title", w.Title}, {"artist", w.Artist}, {"album", w.Album}, {"year", w.Year},
               {"genre", w.Genre}, {"comment", w.Comment}, {"track", w.Track}};
  } else {
    TWavePackTag w;
    r.ok = w.ReadFromFile(kDir + name);
    r.rate = w.SampleRate;
    r.channels = w.Channels();
    r.duration = w.Duration;
    r.texts = {{"title", w.Title}, {"artist", w.Artist}, {"album", w.Album}, {"year", w.Year},
               {"genre", w.Genre}, {"comment", w.Comment}, {"track", w.Track}};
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
  if (j.key == "rate") {
    EXPECT_EQ(ours.rate, std::stoll(j.value));
  } else if (j.key == "channels") {
    EXPECT_EQ(ours.channels, ChannelCountToAudioInfoChannels(std::stoi(j.value)));
  } else if (j.key == "duration") {
    const double theirs = std::stod(j.value);
    EXPECT_NEAR(ours.duration, theirs, theirs * 0.01);
  } else {
    EXPECT_EQ(ours.texts.at(j.key), j.value);
  }
}

std::string Judges(const std::string& name) {
  return EndsWith(name, ".wav") ? "mediainfo,exiftool" : "ffprobe,exiftool";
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
  for (const auto& [name, r] : ours) EXPECT_EQ(r.ok, name != "notag.wv") << name;
  EXPECT_EQ(ours["Sox Artist - Sox Title.wav"].texts["title"], "Sox Title");
  EXPECT_EQ(ours["Sox Artist - Sox Title.wav"].texts["artist"], "Sox Artist");
  EXPECT_EQ(ours["sox_stereo8.wav"].texts["title"], "sox_stereo8");
  EXPECT_EQ(ours["tagged.wv"].encoder, "lossless (normal)");
  EXPECT_EQ(ours["mono24_high.wv"].encoder, "lossless (high)");
  EXPECT_EQ(ours["fast.wv"].encoder, "lossless (fast)");
  // The hybrid encoder stores another configuration byte (0x60): no suffix.
  EXPECT_EQ(ours["hybrid.wv"].encoder, "hybrid lossy");
}

TEST(AudioFixtures, AgreeWithTheInstalledJudges) {
  if (!CommandOnPath("python3")) GTEST_SKIP() << "python3 is not installed";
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
    const std::string out = CommandOutput(std::string("python3 '") + LEXAVO_SOURCE_DIR +
                                          "/tools/audio_judges.py' --judges " + judges + files);
    for (const auto& j : ParseLines(out)) {
      if (!ours.count(j.file)) ours[j.file] = ReadOurs(j.file);
      Compare(j, ours[j.file]);
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of mediainfo, exiftool and ffprobe is installed";
}
