// Images made by outside tools (ImageMagick, cjxl, Python's PIL) and the
// committed sample images: our sizes and colour depths must agree with what
// an independent reader says of each file. A missing tool skips the test (fails it when
// the test command installed the judges).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "ImageTestFiles.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelImageInfo.h"

using namespace imgtest;

namespace {

std::string Ext(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// ImageMagick's two programs: "magick" (version 7) or convert and identify
// (version 6; the ones in /usr/bin first). Empty when it is not installed.
struct TMagick {
  std::string convert, identify;
  bool ok() const { return !identify.empty(); }
};
TMagick FindMagick() {
  if (CommandOnPath("magick")) return {"magick", "magick identify"};
  if (::access("/usr/bin/identify", X_OK) == 0 && ::access("/usr/bin/convert", X_OK) == 0)
    return {"/usr/bin/convert", "/usr/bin/identify"};
  if (CommandOnPath("identify") && CommandOnPath("convert")) return {"convert", "identify"};
  return {};
}

// Channels of an ImageMagick colour-space word ("srgb", "graya", ...); 0 when unknown.
int ChannelCount(const std::string& word) {
  static const std::map<std::string, int> kCount = {
      {"gray", 1}, {"graya", 2}, {"srgb", 3}, {"rgb", 3}, {"ycbcr", 3}, {"lab", 3},
      {"srgba", 4}, {"rgba", 4}, {"ycbcra", 4}, {"cmyk", 4}, {"cmyka", 5}};
  const auto it = kCount.find(word);
  return it == kCount.end() ? 0 : it->second;
}

int PngSamples(int colourType) {
  switch (colourType) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// What an outside reader says of one image.
struct TJudged {
  std::string name;
  int width = 0, height = 0;
  int depth = 0;          // bits per channel
  std::string channels;   // colour-space word
  int pngDepth = -1, pngType = -1;  // stored IHDR values of a PNG
  bool palette = false;   // read as indexed colours (identify's PseudoClass)
};

// The colour depth our reader reports for an image of this kind, derived from
// the judge's bits per channel and channels; -1 where our figure counts
// something the judge does not report:
// - bits per pixel (bits x channels): JPEG, BMP, TGA, TIFF, ICO, ICNS, PGM,
//   PBM, HEIF family, JPEG XL; PPM up to 8 bits (16-bit PPM counts 32);
//   WebP only without alpha (its reader always reports 24);
// - PNG: the stored bit depth x the samples of the stored colour type;
// - bits per channel: PSD, JPEG 2000;
// - the channel count: PAM;
// - GIF (colour table size), XPM (colour syntax) and XBM are not compared,
//   nor other images stored as indexed colours, where our figure is the bits
//   of an index and the judge's the bits of the colour table.
int ExpectedDepth(const TJudged& j) {
  const std::string ext = Ext(j.name);
  const int n = ChannelCount(j.channels);
  if (ext == "png") {
    const int s = PngSamples(j.pngType);
    return j.pngDepth > 0 && s > 0 ? j.pngDepth * s : -1;
  }
  if (ext == "psd" || ext == "jp2") return j.depth;
  if (n == 0 || j.palette) return -1;
  if (ext == "pam") return n;
  if (ext == "ppm") return j.depth <= 8 ? j.depth * n : -1;
  if (ext == "webp") return n == 3 ? j.depth * 3 : -1;
  static const char* kBitsPerPixel[] = {"jpg", "bmp", "tga", "tif", "ico", "icns", "pgm", "pbm",
                                        "heic", "avif", "jxl"};
  for (const char* e : kBitsPerPixel)
    if (ext == e) return j.depth * n;
  return -1;
}

// Checks one image; true when the depth was compared too.
bool ExpectAgrees(const std::string& path, const TJudged& j, const std::string& judge) {
  TImageInfo i;
  const bool ok = i.LoadFromFile(path);
  EXPECT_TRUE(ok) << j.name << " (" << judge << ")";
  EXPECT_EQ(i.Width, j.width) << j.name << " (" << judge << ")";
  EXPECT_EQ(i.Height, j.height) << j.name << " (" << judge << ")";
  const int depth = ExpectedDepth(j);
  if (depth < 0) return false;
  EXPECT_EQ(i.ColorDepth, depth) << j.name << " (" << judge << ")";
  return true;
}

// identify's answer for several files at once, one line per image of a file:
// name;width;height;depth;channels;png bit depth;png colour type. The first
// image of a file counts; of an icon file the first of the widest, as our
// icon reader takes it.
std::map<std::string, TJudged> Identify(const TMagick& m, const std::vector<std::string>& paths) {
  std::string cmd = m.identify +
                    " -format '%f;%w;%h;%z;%[channels];%[png:IHDR.bit-depth-orig];%[png:IHDR.color-type-orig];%r\\n'";
  for (const auto& p : paths) cmd += " '" + p + "'";
  std::istringstream lines(CommandOutput(cmd + " 2>/dev/null"));
  std::map<std::string, TJudged> r;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, ';');) f.push_back(x);
    f.resize(8);
    TJudged j;
    j.name = f[0];
    if (j.name.empty()) continue;
    j.palette = f[7].rfind("PseudoClass", 0) == 0;
    j.width = std::atoi(f[1].c_str());
    j.height = std::atoi(f[2].c_str());
    j.depth = std::atoi(f[3].c_str());
    j.channels = f[4].substr(0, f[4].find(' '));
    if (!f[5].empty()) j.pngDepth = std::atoi(f[5].c_str());
    if (!f[6].empty()) j.pngType = std::atoi(f[6].c_str());
    const auto it = r.find(j.name);
    if (it == r.end())
      r[j.name] = j;
    else if (Ext(j.name) == "ico" && j.width > it->second.width)
      it->second = j;
  }
  return r;
}

}  // namespace

TEST(ZelImageInfoAgree, WithImageMagick) {
  REQUIRE_JUDGE("identify");
  REQUIRE_JUDGE("convert");
  const TMagick m = FindMagick();
  TTempDir d;
  const std::vector<std::string> exts = {"png", "jpg", "bmp", "tga", "psd", "webp", "ppm",
                                         "pgm", "pam", "tif", "ico", "jp2"};
  // Writers that reduce colours (pbm, xbm, gif, xpm) are slow here; they run for
  // the first kind only.
  const std::vector<std::string> withSlow = {"pbm", "xbm", "gif", "xpm", "png", "jpg", "bmp", "tga", "psd",
                                         "webp", "ppm", "pgm", "pam", "tif", "ico", "jp2"};
  struct TKind { const char* name; const char* args; const std::vector<std::string>& exts; };
  // HEIC sides of 64 and more: below that the encoder pads the picture and
  // crops it back with a clean-aperture box, which our reader does not apply.
  const std::vector<std::string> heic = {"heic"}, avif = {"avif"};
  const TKind kinds[] = {
      {"rgb", "-size 37x23 gradient:red-blue -depth 8 -type TrueColor", withSlow},
      {"rgba", "-size 23x37 gradient:red-blue -depth 8 -alpha set -channel A -fx 0.5 +channel -type TrueColorAlpha", exts},
      {"gray", "-size 61x7 gradient: -colorspace Gray -depth 8", exts},
      {"gray16", "-size 5x9 gradient: -colorspace Gray -depth 16", exts},
      {"few", "-size 300x200 xc:red", exts},
      {"heicrgb", "-size 128x72 gradient:red-blue -depth 8", heic},
      {"heicgray", "-size 96x64 gradient: -colorspace Gray -depth 8", heic},
      {"avifrgb", "-size 37x23 gradient:red-blue -depth 8", avif},
      {"avifrgba", "-size 23x37 gradient:red-blue -depth 8 -alpha set -channel A -fx 0.5 +channel", avif},
  };
  // One convert per kind writes every format from a copy of the image (a
  // writer may change what it is given); when a format is not built in, the
  // files are made one by one.
  std::vector<std::string> made;
  for (const auto& k : kinds) {
    std::vector<std::string> files;
    for (const auto& ext : k.exts) files.push_back((d.path / (std::string(k.name) + "." + ext)).string());
    std::string all = m.convert + " " + k.args + " -strip";
    for (size_t f = 0; f + 1 < files.size(); ++f) all += " \\( +clone -write " + files[f] + " +delete \\)";
    all += " " + files.back() + " >/dev/null 2>&1";
    if (RunCommand(all) == 0) {
      made.insert(made.end(), files.begin(), files.end());
      continue;
    }
    for (const auto& p : files) {
      const std::string one = m.convert + " " + k.args + " -strip " + p + " >/dev/null 2>&1";
      if (RunCommand(one) == 0) made.push_back(p);
    }
  }
  const auto judged = Identify(m, made);
  int compared = 0, depths = 0;
  for (const auto& p : made) {
    const auto it = judged.find(fs::path(p).filename().string());
    if (it == judged.end()) continue;  // identify cannot read what convert wrote
    depths += ExpectAgrees(p, it->second, "identify");
    ++compared;
  }
  EXPECT_GT(compared, 0);
  // Most formats compare their depth; a judge that reads nothing would not.
  EXPECT_GE(depths * 2, compared);
}

// JPEG XL images made by cjxl agree with jxlinfo, including the bits of the
// alpha channel, which may differ from the colour's.
TEST(ZelImageInfoAgree, JpegXlWithJxlinfo) {
  REQUIRE_JUDGE("cjxl");
  REQUIRE_JUDGE("jxlinfo");
  REQUIRE_JUDGE("identify");
  REQUIRE_JUDGE("convert");
  const TMagick m = FindMagick();
  TTempDir d;
  struct TCase { const char* name; const char* args; const char* cjxl; };
  const TCase cases[] = {
      {"rgb", "-size 37x23 gradient:red-blue -depth 8 PNG24:", "-d 0"},
      {"rgb16", "-size 23x37 gradient:red-blue -depth 16 PNG48:", "-d 1"},
      {"gray", "-size 64x48 gradient: -colorspace Gray -depth 8", "-d 1"},
      {"graya", "-size 40x30 gradient: -colorspace Gray -alpha set -channel A -fx 0.5 +channel", "-d 0"},
      {"rgba", "-size 41x31 gradient:red-blue -alpha set -channel A -fx 0.5 +channel PNG64:", "-d 1"},
      {"small43", "-size 64x48 xc:red -depth 8 PNG24:", "-d 1"},
      {"ratio43", "-size 640x480 xc:red -depth 8 PNG24:", "-d 1"},
      {"ratio169", "-size 160x90 xc:red -depth 8 PNG24:", "-d 1"},
      {"ratio21", "-size 90x45 xc:red -depth 8 PNG24:", "-d 1"},
      {"odd", "-size 8x7 xc:red -depth 8 PNG24:", "-d 1"},
      {"long", "-size 9000x3 xc:blue -depth 8 PNG24:", "-d 1"},
      {"tall", "-size 1x9000 xc:blue -depth 8 PNG24:", "-d 1"},
      {"container", "-size 33x17 gradient:red-blue -depth 8 PNG24:", "-d 1 --container=1"},
      // A JPEG recompressed without loss: the codestream is split over partial boxes.
      {"fromjpeg", "-size 40x30 gradient:red-blue -quality 80 JPG:", ""},
      {"fromjpeggray", "-size 40x24 gradient: -colorspace Gray -quality 80 JPG:", ""},
  };
  int compared = 0;
  for (const auto& c : cases) {
    std::string args = c.args;
    const bool jpeg = args.size() >= 4 && args.compare(args.size() - 4, 4, "JPG:") == 0;
    const std::string png = (d.path / (std::string(c.name) + (jpeg ? ".jpg" : ".png"))).string();
    const std::string jxl = (d.path / (std::string(c.name) + ".jxl")).string();
    std::string target = png;
    if (!args.empty() && args.back() == ':') {  // a coder prefix belongs to the output name
      const size_t sp = args.rfind(' ');
      target = args.substr(sp + 1) + png;
      args.erase(sp);
    }
    if (RunCommand(m.convert + " " + args + " " + target + " >/dev/null 2>&1") != 0) continue;
    if (RunCommand("cjxl -e 1 " + std::string(c.cjxl) + " " + png + " " + jxl + " >/dev/null 2>&1") != 0)
      continue;
    const std::string info = CommandOutput("jxlinfo -v '" + jxl + "' 2>/dev/null");
    // "JPEG XL image, WxH, <kind>, N-bit RGB|RGBA|Grayscale|Grayscale+Alpha"
    // ("animation" in place of "image" for animations)
    size_t at = info.find("JPEG XL image, ");
    if (at == std::string::npos) at = info.find("JPEG XL animation, ");
    ASSERT_NE(at, std::string::npos) << c.name << ": " << info;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find(", ", at) + 2, "%dx%d", &w, &h), 2) << info;
    const size_t bitAt = info.find("-bit ", at);
    ASSERT_NE(bitAt, std::string::npos) << info;
    size_t numAt = bitAt;
    while (numAt > 0 && std::isdigit(static_cast<unsigned char>(info[numAt - 1]))) --numAt;
    const int bits = std::atoi(info.c_str() + numAt);
    const bool grey = info.compare(bitAt + 5, 9, "Grayscale") == 0;
    int depth = bits * (grey ? 1 : 3);
    // Each alpha extra channel: "type: Alpha" then "bits_per_sample: B".
    for (size_t p = info.find("type: Alpha"); p != std::string::npos; p = info.find("type: Alpha", p + 1)) {
      const size_t b = info.find("bits_per_sample:", p);
      ASSERT_NE(b, std::string::npos) << info;
      depth += std::atoi(info.c_str() + b + 16);
    }
    TImageInfo i;
    EXPECT_TRUE(i.LoadFromFile(jxl)) << c.name;
    EXPECT_EQ(i.Format(), iifJXL) << c.name;
    EXPECT_EQ(i.Width, w) << c.name;
    EXPECT_EQ(i.Height, h) << c.name;
    EXPECT_EQ(i.ColorDepth, depth) << c.name << "\n" << info;
    EXPECT_EQ(i.ColorType, grey ? 7 : 1) << c.name;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// Images written by Python's PIL: sizes agree with identify when it is
// installed and always with PIL's own reading of the file; depths agree with
// the mode PIL reads back (which follows the stored layout).
TEST(ZelImageInfoAgree, WithPythonPil) {
  REQUIRE_JUDGE("python3:PIL");
  const std::string py = PythonJudge();
  TTempDir d;
  const std::string script = d.Write("make.py", R"PY(
import sys, os
from PIL import Image
out = sys.argv[1]
def grad(mode, w, h):
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), (x * y) % 256)
                for y in range(h) for x in range(w)])
    if mode == "RGBA":
        im.putalpha(128)
        return im
    return im.convert(mode)
cases = [
    ("png", "1", 13, 7), ("png", "L", 37, 23), ("png", "LA", 9, 4), ("png", "RGB", 23, 37),
    ("png", "RGBA", 31, 5), ("png", "P", 17, 3), ("png", "I;16", 6, 6),
    ("jpg", "L", 37, 23), ("jpg", "RGB", 1, 1), ("jpg", "CMYK", 19, 11),
    ("bmp", "1", 10, 3), ("bmp", "L", 33, 9), ("bmp", "RGB", 3, 33), ("bmp", "RGBA", 4, 4),
    ("tga", "L", 12, 8), ("tga", "RGB", 8, 12), ("tga", "RGBA", 5, 5),
    ("tif", "L", 7, 3), ("tif", "RGB", 300, 2), ("tif", "RGBA", 2, 300),
    ("tif", "CMYK", 6, 4), ("tif", "I;16", 4, 6),
    ("webp", "RGB", 37, 23), ("webp", "RGBA", 16, 16),
    ("ppm", "RGB", 20, 10), ("pgm", "L", 10, 20), ("pbm", "1", 9, 9),
    ("ico", "RGBA", 32, 32), ("gif", "P", 25, 15), ("xbm", "1", 16, 5),
    ("jp2", "RGB", 21, 13), ("jp2", "L", 13, 21), ("icns", "RGBA", 256, 256),
]
for ext, mode, w, h in cases:
    name = "%s_%s.%s" % (mode.replace(";", ""), ext, ext)
    path = os.path.join(out, name)
    try:
        im = grad("RGB" if mode == "I;16" else mode, w, h)
        if mode == "I;16":
            im = im.convert("L").point(lambda v: v * 257, "I").convert("I;16")
        fmt = {"jpg": "JPEG", "tif": "TIFF", "pgm": "PPM", "pbm": "PPM", "jp2": "JPEG2000"}.get(ext, ext.upper())
        im.save(path, fmt)
        back = Image.open(path)
        print("%s;%d;%d;%s" % (name, back.size[0], back.size[1], back.mode))
    except Exception as e:
        sys.stderr.write("%s: %s\n" % (name, e))
)PY");
  const std::string out = CommandOutput(std::string(py) + " '" + script + "' '" + d.path.string() + "' 2>/dev/null");
  const TMagick m = FindMagick();
  std::vector<std::string> paths;
  std::vector<TJudged> pil;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string name, w, h, mode;
    if (!std::getline(f, name, ';') || !std::getline(f, w, ';') || !std::getline(f, h, ';') ||
        !std::getline(f, mode))
      continue;
    // PIL's mode as bits per channel and channels; PNG also as its stored type.
    static const std::map<std::string, std::pair<int, std::string>> kMode = {
        {"1", {1, "gray"}}, {"L", {8, "gray"}}, {"LA", {8, "graya"}}, {"RGB", {8, "srgb"}},
        {"RGBA", {8, "srgba"}}, {"CMYK", {8, "cmyk"}}, {"I;16", {16, "gray"}}};
    static const std::map<std::string, int> kPngType = {
        {"1", 0}, {"L", 0}, {"I;16", 0}, {"LA", 4}, {"RGB", 2}, {"RGBA", 6}};
    TJudged j;
    j.name = name;
    j.width = std::atoi(w.c_str());
    j.height = std::atoi(h.c_str());
    const auto it = kMode.find(mode);
    // PIL reads a 32-bit BMP back as RGB: its mode does not tell the stored bits there.
    if (it != kMode.end() && Ext(name) != "bmp") {
      j.depth = it->second.first;
      j.channels = it->second.second;
      if (Ext(name) == "png" && kPngType.count(mode)) {
        j.pngDepth = j.depth;
        j.pngType = kPngType.at(mode);
      }
    }
    pil.push_back(j);
    paths.push_back((d.path / name).string());
  }
  ASSERT_GT(pil.size(), 20u) << "PIL wrote too few images";
  std::map<std::string, TJudged> id;
  if (JudgeAtHand("identify") && m.ok()) id = Identify(m, paths);
  for (size_t k = 0; k < pil.size(); ++k) {
    const auto it = id.find(pil[k].name);
    if (it == id.end()) {  // no identify, or it does not read this format
      ExpectAgrees(paths[k], pil[k], "PIL");
      continue;
    }
    ExpectAgrees(paths[k], it->second, "identify");
    TImageInfo i;
    i.LoadFromFile(paths[k]);
    EXPECT_EQ(i.Width, pil[k].width) << pil[k].name << " (PIL)";
    EXPECT_EQ(i.Height, pil[k].height) << pil[k].name << " (PIL)";
  }
}

// The committed sample images agree with the manifest their script wrote
// from identify's and jxlinfo's answers (for machines without the tools).
TEST(ZelImageInfoAgree, CommittedSamples) {
  const std::string dir = std::string(LEXAVO_FIXTURES) + "/base/images/";
  std::ifstream manifest(dir + "manifest.txt");
  ASSERT_TRUE(manifest.good()) << dir;
  int n = 0;
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream f(line);
    TJudged j;
    std::string pd, pt;
    if (!(f >> j.name >> j.width >> j.height >> j.depth >> j.channels >> pd >> pt)) continue;
    if (pd != "-") j.pngDepth = std::atoi(pd.c_str());
    if (pt != "-") j.pngType = std::atoi(pt.c_str());
    ExpectAgrees(dir + j.name, j, "manifest");
    ++n;
  }
  EXPECT_GE(n, 20);
}
