// Readers of the image formats whose header is text: Netpbm, XBM and XPM.
#include "ZelImageInfo.h"
#include "ZelImageInfo_Stream.h"

using ZelImageInfoStream::TImageFile;

namespace {

// The XBM reader reads the whole file, but no more than this.
constexpr int64_t kMaxXbmBytes = 64LL << 20;

bool IsInt(const std::string& s, int32_t& v) { return TryStrToInt(s, v); }

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Maps the character after the P: Netpbm has a plain and a raw variant of PBM, PGM and PPM, so 1
// and 4, 2 and 5, 3 and 6 share a format. iifUnknow makes ReadPNM refuse the file.
TImageInfoFormat PnmFormat(char c) {
  switch (c) {
    case '1': case '4': return iifPBM;
    case '2': case '5': return iifPGM;
    case '3': case '6': return iifPPM;
    case '7': return iifPAM;
    case 'F': case 'f': return iifPFM;
    default: return iifUnknow;
  }
}

}  // namespace

// Reads the header as a list of blank-separated tokens. For "P6 640 480 255" the numbers fill
// Width, Height and maxVal in that order, and a maxVal below 256 gives a depth of 24. The order
// test relies on Width, Height and ColorDepth being 0 on entry.
bool TImageInfo::ReadPNM(const std::string& fileName) {
  TImageFile f(fileName);
  if (f.Size() < 8) return false;
  const std::string head = f.ReadStr(2);
  if (head.size() < 2 || head[0] != 'P') return false;
  FFormat = PnmFormat(head[1]);
  if (FFormat == iifUnknow) return false;
  // The header has to fit in these 257 bytes. In a raw file they may already hold samples, so the
  // text is cut at the first zero byte.
  std::string text = f.ReadStr(257);
  const size_t z = text.find('\0');
  if (z != std::string::npos) text.resize(z);
  if (text.find('#') != std::string::npos) {
    TStrArray lines;
    ExplodeLines(lines, text);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      const size_t h = line.find('#');
      if (h != std::string::npos) line = TrimStr(line.substr(0, h));
      // The blank stands in for the line break, so the last token of one line and the first of the
      // next do not merge.
      if (i > 0) joined += ' ';
      joined += line;
    }
    text = joined;
  }
  text = TrimStr(text);
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  text = ReplaceAll(text, "  ", " ");
  TStrArray tokens;
  Explode(tokens, " ", text);
  bool wantW = false, wantH = false, wantD = false;
  int32_t maxVal = 0;
  for (const std::string& t : tokens) {
    int32_t v = 0;
    const bool isInt = IsInt(t, v);
    if (wantW) { if (isInt) Width = v; wantW = false; }
    if (wantH) { if (isInt) Height = v; wantH = false; }
    if (wantD) { if (isInt) ColorDepth = v; wantD = false; }
    // A number that followed a keyword passes through here as well. After WIDTH 640, Height is
    // still 0 and takes 640 too, until HEIGHT 480 overwrites it.
    if (isInt) {
      if (Width == 0) Width = v;
      else if (Height == 0) Height = v;
      else if (maxVal == 0) maxVal = v;
    } else if (t == "WIDTH") {
      wantW = true;
    } else if (t == "HEIGHT") {
      wantH = true;
    } else if (t == "DEPTH") {
      wantD = true;
    }
  }
  // Still 0 means that no DEPTH keyword gave a number, so the depth follows from the format and
  // the largest sample value.
  if (ColorDepth == 0) {
    switch (FFormat) {
      case iifPBM: ColorDepth = 1; break;
      case iifPGM: ColorDepth = maxVal < 256 ? 8 : 16; break;
      case iifPPM: ColorDepth = maxVal < 256 ? 24 : 32; break;
      case iifPAM: ColorDepth = 32; break;
      case iifPFM: ColorDepth = head[1] == 'f' ? 1 : 24; break;
      default: break;
    }
  }
  switch (FFormat) {
    case iifPBM: ColorType = 8; break;
    case iifPGM: ColorType = 7; break;
    case iifPPM: ColorType = 1; break;
    case iifPFM: ColorType = head[1] == 'f' ? 7 : 1; break;
    default: break;
  }
  FFormat = PnmFormat(head[1]);
  ImageCount = 1;
  Quality = 100;
  return true;
}

// Collects the size from the "#define" lines. For "#define foo_width 16" the name is foo_width and
// the value 16, so Width becomes 16 and the image count rises by one. The first width and the
// first height are kept; further width lines just add to ImageCount, which must therefore start at
// 0.
bool TImageInfo::ReadXBM(const std::string& fileName) {
  TImageFile f(fileName);
  const std::string text = f.ReadStr(f.Size() < kMaxXbmBytes ? f.Size() : kMaxXbmBytes);
  TStrArray lines;
  ExplodeLines(lines, text);
  if (lines.size() < 3) return false;
  for (const std::string& raw : lines) {
    const std::string line = TrimStr(raw);
    if (!StartsWith(line, "#define ")) continue;
    const std::string rest = line.substr(8);
    const size_t sp = rest.find(' ');
    if (sp == std::string::npos) continue;
    const std::string name = rest.substr(0, sp);
    const std::string valueText = rest.substr(sp + 1);
    int32_t v = 0;
    // The value must be a whole number, which passes over defines that hold text or an expression.
    if (valueText.empty() || !IsInt(valueText, v)) continue;
    auto endsWith = [&](const char* suffix, size_t n) {
      return name.size() >= n ? name.compare(name.size() - n, n, suffix) == 0 : name == suffix;
    };
    if (endsWith("width", 5)) {
      if (Width == 0) Width = v;
      if (ImageCount < 0x7FFFFFFF) ++ImageCount;
    } else if (endsWith("height", 6)) {
      if (Height == 0) Height = v;
    }
  }
  if (ImageCount > 0 && Height > 0) {
    ColorDepth = 1;
    ColorType = 8;
    Quality = 100;
    FFormat = iifXBM;
    return true;
  }
  return false;
}

bool TImageInfo::ReadXPM(const std::string& fileName) {
  TImageFile f(fileName);
  const std::string text = f.ReadStr(7500);
  TStrArray lines;
  ExplodeLines(lines, text);
  if (lines.size() < 3) return false;
  int32_t w = 0, h = 0, nColors = 0;
  bool hasHash = false, hasPercent = false, hasNone = false;
  auto setInt = [](const std::string& s, int32_t& target) {
    int32_t v = 0;
    if (IsInt(s, v)) target = v;
  };
  if (StartsWith(lines[0], "#define ")) {
    for (const std::string& line : lines) {
      if (!StartsWith(line, "#define ")) continue;
      const size_t p1 = line.find(' ');
      const size_t p2 = line.find(' ', p1 + 1);
      if (p1 == std::string::npos || p2 == std::string::npos) continue;
      const std::string name = TrimStr(line.substr(p1 + 1, p2 - p1 - 1));
      const std::string value = TrimStr(line.substr(p2 + 1));
      if (name == "XFACE_width") setInt(value, w);
      else if (name == "XFACE_height") setInt(value, h);
      else if (name == "XFACE_ncolors") setInt(value, nColors);
    }
    hasHash = text.find("\"#") != std::string::npos;
  } else if (lines[0] == "! XPM2") {
    TStrArray t;
    Explode(t, " ", lines[1]);
    if (t.size() < 4) return false;
    setInt(t[0], w);
    setInt(t[1], h);
    setInt(t[2], nColors);
    // Colour lines start at index 2, behind the magic and the size line. The 64-bit sum keeps a
    // colour count near 2^31 from overflowing.
    for (int64_t i = 2; i < static_cast<int64_t>(nColors) + 2 && i < static_cast<int64_t>(lines.size()); ++i) {
      TStrArray c;
      Explode(c, " ", lines[static_cast<size_t>(i)]);
      if (c.size() > 2 && StartsWith(c[2], "#")) hasHash = true;
    }
  } else if (lines[0] == "/* XPM */") {
    const TByteSet trimSet = TByteSet::FromChars(" \",");
    size_t header = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.empty() || line[0] != '"') continue;
      TStrArray t;
      Explode(t, " ", TrimCharSet(line, trimSet));
      if (t.size() > 3) {
        setInt(t[0], w);
        setInt(t[1], h);
        setInt(t[2], nColors);
        header = i;
        break;
      }
    }
    if (header == 0) return false;
    int64_t remaining = nColors;
    // A colour count of 0 or less sets no limit; the loop then ends at the last line or at the
    // first one that does not look like a colour.
    for (size_t i = header + 1; i < lines.size() && (nColors <= 0 || remaining > 0); ++i) {
      std::string line = lines[i];
      if ((!line.empty() && line[0] == '/') || line.size() <= 2) continue;
      --remaining;
      // A blank may itself be the pixel key, as in "  c None" behind the quote. Putting x in its
      // place keeps the key as a token of its own, so that the colour is still found at t[2].
      if (line[1] == ' ' && line[2] == ' ') line[1] = 'x';
      TStrArray t;
      Explode(t, " ", RemoveDoubleSpaces(line.substr(1)));
      if (t.size() < 3 || t[2].size() < 2) break;
      const std::string& c = t[2];
      if (c[0] == '#') {
        hasHash = true;
      } else if (c[0] == '%') {
        hasPercent = true;
      } else {
        // The token may still carry the closing quote and comma, as in None", so four characters
        // are compared, without regard to case.
        std::string u = c.substr(0, 4);
        for (char& ch : u)
          if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (u == "NONE") hasNone = true;
      }
    }
  } else {
    return false;
  }
  if (w > 0 && h > 0) {
    Width = w;
    Height = h;
    ColorType = hasPercent ? 3 : hasHash ? 1 : 9;
    // A None colour marks transparent pixels and raises the depth from 24 to 32. With neither #
    // nor % colours the depth is left alone.
    if (hasHash || hasPercent) ColorDepth = hasNone ? 32 : 24;
    ImageCount = 1;
    Quality = 100;
    FFormat = iifXPM;
    return true;
  }
  return false;
}
