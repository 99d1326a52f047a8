// What a header section paints: whether a section too narrow for its caption shows the
// caption's start. The section is grabbed as painted at the narrow width and compared with
// the same section painted wide enough to hold the whole caption: the first pixels of ink
// must be those of the caption's first letters.
#pragma once

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace header_ink {

// Darkness of every pixel (0 white to 1 black), row by row.
struct TInk {
  int Width = 0, Height = 0;
  std::vector<double> D;
  double At(int X, int Y) const { return X >= 0 && X < Width && Y >= 0 && Y < Height ? D[size_t(Y * Width + X)] : 0; }
  // At a fractional column: linear between the two pixels, as anti-aliased text moved by
  // part of a pixel is drawn.
  double At(double X, int Y) const {
    const int x = int(std::floor(X));
    const double f = X - x;
    return At(x, Y) * (1 - f) + At(x + 1, Y) * f;
  }
  // The first column with a pixel darker than half.
  int FirstInk() const {
    for (int x = 0; x < Width; ++x)
      for (int y = 0; y < Height; ++y)
        if (At(x, y) > 0.5) return x;
    return -1;
  }
};

inline TInk InkOf(const QImage& Img) {
  TInk ink;
  ink.Width = Img.width();
  ink.Height = Img.height();
  ink.D.resize(size_t(ink.Width) * size_t(ink.Height));
  for (int y = 0; y < ink.Height; ++y)
    for (int x = 0; x < ink.Width; ++x) ink.D[size_t(y * ink.Width + x)] = 1.0 - qGray(Img.pixel(x, y)) / 255.0;
  return ink;
}

// The section as the header paints it at Width pixels.
inline QImage GrabSection(QHeaderView* H, int Section, int Width) {
  H->resizeSection(Section, Width);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QRect r(H->sectionViewportPosition(Section), 0, H->sectionSize(Section), H->height());
  return H->grab(r).toImage();
}

// How far the Columns pixel columns from Narrow's first ink differ from those of Wide's
// first ink: the sum of the darkness differences over the darkness of Wide's columns, at
// the best placement within two pixels either way in eighths of a pixel (text is placed to
// parts of a pixel). About 0.25 for the same letters (anti-aliasing differs with the
// part of a pixel), 0.6 and more for other letters.
inline double StartDifference(const TInk& Narrow, const TInk& Wide, int Columns) {
  const int xn = Narrow.FirstInk(), xw = Wide.FirstInk();
  if (xn < 0 || xw < 0) return 99;
  double best = 99;
  for (int q = -16; q <= 16; ++q) {
    double differ = 0, ink = 0;
    for (int y = 0; y < std::min(Narrow.Height, Wide.Height); ++y)
      for (int c = 0; c < Columns; ++c) {
        const double w = Wide.At(double(xw + c) + q / 8.0, y);
        ink += w;
        differ += std::fabs(Narrow.At(xn + c, y) - w);
      }
    if (ink > 0) best = std::min(best, differ / ink);
  }
  return best;
}

// Empty when the section, at Narrow pixels, paints the start of its caption as it paints
// it at Wide pixels (which must hold the whole caption); otherwise what was seen.
inline std::string CaptionStartFault(QHeaderView* H, int Section, int Narrow, int Wide, int Columns) {
  const TInk wide = InkOf(GrabSection(H, Section, Wide));
  const TInk narrow = InkOf(GrabSection(H, Section, Narrow));
  if (wide.FirstInk() < 0) return "nothing painted at " + std::to_string(Wide) + " px";
  if (narrow.FirstInk() < 0) return "nothing painted at " + std::to_string(Narrow) + " px";
  const double d = StartDifference(narrow, wide, Columns);
  if (d > 0.4)
    return "the first letters differ from the caption's start by " + std::to_string(int(d * 100)) +
           " % of their ink: the section shows another part of the caption";
  return {};
}

}  // namespace header_ink
