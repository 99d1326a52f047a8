// Composition of UTF-8 text (Unicode normalization form C), which the text-file writers
// apply before putting a text into a code page.
#include "ZelTextFiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ZelTextFiles_ComposeTable.h"
#include "ZelTextFiles_Utf8.h"

namespace {

using namespace zeltextfiles_compose;
using namespace zeltextfiles_utf8;

// A byte that begins no valid sequence is kept as this value plus the byte: a character
// of its own that composes with nothing.
constexpr char32_t StrayByte = 0x110000;

constexpr char32_t HangulFirst = 0xAC00, HangulCount = 11172;
constexpr char32_t HangulL = 0x1100, HangulV = 0x1161, HangulT = 0x11A7;
constexpr char32_t HangulVCount = 21, HangulTCount = 28, HangulLCount = 19;

// The blocks of kNoBoundaryBlocks by block number: 0 for a block without such characters,
// else the entry's index plus one.
constexpr auto BlockIndex = [] {
  std::array<uint8_t, 0x1100> Index{};
  for (size_t I = 0; I < std::size(kNoBoundaryBlocks); ++I)
    Index[kNoBoundaryBlocks[I].Block] = static_cast<uint8_t>(I + 1);
  return Index;
}();
static_assert(std::size(kNoBoundaryBlocks) < 256);

// True when composition may join Cp to the character before it (or change it): the text
// cannot be cut before Cp.
inline bool LooksBack(char32_t Cp) {
  if (Cp < 0x300 || Cp >= StrayByte) return false;
  const uint8_t K = BlockIndex[Cp >> 8];
  return K && ((kNoBoundaryBlocks[K - 1].Bits[(Cp & 0xFF) >> 5] >> (Cp & 31)) & 1);
}

uint8_t CombiningClass(char32_t Cp) {
  if (Cp < 0x300 || Cp >= StrayByte) return 0;
  const auto* End = std::end(kCombiningClasses);
  const auto* It = std::upper_bound(std::begin(kCombiningClasses), End, Cp,
                                    [](char32_t C, const TCombiningClassRange& R) { return C < R.First; });
  if (It == std::begin(kCombiningClasses)) return 0;
  --It;
  return Cp <= It->Last ? It->Class : 0;
}

void Decompose(char32_t Cp, std::vector<char32_t>& Out) {
  if (Cp >= HangulFirst && Cp < HangulFirst + HangulCount) {
    const char32_t S = Cp - HangulFirst;
    Out.push_back(HangulL + S / (HangulVCount * HangulTCount));
    Out.push_back(HangulV + (S % (HangulVCount * HangulTCount)) / HangulTCount);
    if (S % HangulTCount) Out.push_back(HangulT + S % HangulTCount);
    return;
  }
  if (Cp >= 0xC0 && Cp < StrayByte) {
    const auto* End = std::end(kDecompositions);
    const auto* It = std::lower_bound(std::begin(kDecompositions), End, Cp,
                                      [](const TDecomposition& D, char32_t C) { return D.Cp < C; });
    if (It != End && It->Cp == Cp) {
      Out.insert(Out.end(), kDecompositionPool + It->Start, kDecompositionPool + It->Start + It->Count);
      return;
    }
  }
  Out.push_back(Cp);
}

// The primary composite of the pair, or 0.
char32_t ComposePair(char32_t First, char32_t Second) {
  if (First >= HangulL && First < HangulL + HangulLCount && Second >= HangulV && Second < HangulV + HangulVCount)
    return HangulFirst + ((First - HangulL) * HangulVCount + (Second - HangulV)) * HangulTCount;
  if (First >= HangulFirst && First < HangulFirst + HangulCount && (First - HangulFirst) % HangulTCount == 0 &&
      Second > HangulT && Second < HangulT + HangulTCount)
    return First + (Second - HangulT);
  const auto* End = std::end(kCompositions);
  const auto* It = std::lower_bound(std::begin(kCompositions), End, std::pair<char32_t, char32_t>(First, Second),
                                    [](const TComposition& C, const std::pair<char32_t, char32_t>& P) {
                                      return C.First < P.first || (C.First == P.first && C.Second < P.second);
                                    });
  return It != End && It->First == First && It->Second == Second ? It->Composite : 0;
}

// The character at I as the encoders read it; a stray byte as StrayByte plus its value.
inline char32_t CharAt(const unsigned char* P, size_t N, size_t I, size_t& Len) {
  const char32_t Cp = DecodeUtf8(P, N, I, Len);
  return Len == 1 && P[I] >= 0x80 ? StrayByte + P[I] : Cp;
}

// Composes a run of characters of which only the first may be one composition does not
// look back from, and appends it to Out.
class TSegmentComposer {
public:
  void Compose(const std::vector<char32_t>& Segment, std::string& Out) {
    FChars.clear();
    for (char32_t Cp : Segment) Decompose(Cp, FChars);
    // Marks in canonical order: a stable sort by combining class of each run of marks.
    FClasses.resize(FChars.size());
    for (size_t I = 0; I < FChars.size(); ++I) FClasses[I] = CombiningClass(FChars[I]);
    for (size_t I = 1; I < FChars.size(); ++I) {
      for (size_t K = I; K > 0 && FClasses[K] != 0 && FClasses[K - 1] > FClasses[K]; --K) {
        std::swap(FChars[K], FChars[K - 1]);
        std::swap(FClasses[K], FClasses[K - 1]);
      }
    }
    // Each character joins the last starter when nothing between them blocks it.
    size_t Kept = 0, Starter = SIZE_MAX;
    int LastClass = -1;
    for (size_t I = 0; I < FChars.size(); ++I) {
      const char32_t Cp = FChars[I];
      const uint8_t Class = FClasses[I];
      if (Starter != SIZE_MAX && (LastClass < Class || (LastClass == 0 && Kept == Starter + 1))) {
        if (const char32_t C = ComposePair(FChars[Starter], Cp)) {
          FChars[Starter] = C;
          continue;
        }
      }
      if (Class == 0) Starter = Kept;
      LastClass = Class;
      FChars[Kept] = Cp;
      FClasses[Kept] = Class;
      ++Kept;
    }
    for (size_t I = 0; I < Kept; ++I) {
      if (FChars[I] >= StrayByte) Out += static_cast<char>(FChars[I] - StrayByte);
      else UTF8AppendChar(Out, FChars[I]);
    }
  }

private:
  std::vector<char32_t> FChars;
  std::vector<uint8_t> FClasses;
};

// The position of the first character composition looks back from, or Text.size(). Only
// characters from U+0300 on can (their lead bytes are CC and above), so the walk skips
// everything else sixteen bytes at a time where it can.
size_t FindLookingBack(std::string_view Text) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t I = 0;
  for (;;) {
#if defined(__SSE2__)
    // Bytes CC-FF are the signed values -52 to -1.
    const __m128i Below = _mm_set1_epi8(-53), Zero = _mm_setzero_si128();
    while (I + 16 <= N) {
      const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I));
      const unsigned M = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(V, Below), _mm_cmplt_epi8(V, Zero))));
      if (M) {
        I += static_cast<size_t>(std::countr_zero(M));
        break;
      }
      I += 16;
    }
#endif
    while (I < N && P[I] < 0xCC) ++I;
    if (I >= N) return N;
    // A byte from CC on begins a character (or stands alone): no sequence holds it inside.
    size_t Len;
    if (LooksBack(CharAt(P, N, I, Len))) return I;
    I += Len;
  }
}

}  // namespace

bool UTF8NeedsNoComposing(std::string_view Text) { return FindLookingBack(Text) == Text.size(); }

std::string UTF8ComposeNFC(std::string_view Text) {
  const size_t First = FindLookingBack(Text);
  if (First == Text.size()) return std::string(Text);
  // Composing begins at the last character before it that it does not look back from.
  const size_t Start = UTF8LastComposeCut(Text.substr(0, First));
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  std::string Out;
  Out.reserve(N);
  Out.append(Text.substr(0, Start));
  TSegmentComposer Composer;
  std::vector<char32_t> Segment;
  size_t I = Start;
  while (I < N) {
    size_t Len;
    const char32_t Cp = CharAt(P, N, I, Len);
    if (!LooksBack(Cp)) {
      if (!Segment.empty()) {
        Composer.Compose(Segment, Out);
        Segment.clear();
      }
      // A character that nothing after it joins stays as it is.
      size_t NextLen;
      if (I + Len >= N || !LooksBack(CharAt(P, N, I + Len, NextLen))) {
        Out.append(Text.substr(I, Len));
        I += Len;
        continue;
      }
    }
    Segment.push_back(Cp);
    I += Len;
  }
  if (!Segment.empty()) Composer.Compose(Segment, Out);
  return Out;
}

size_t UTF8FirstComposeCut(std::string_view Text) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t I = 0;
  while (I < N) {
    size_t Len;
    if (!LooksBack(CharAt(P, N, I, Len))) return I;
    I += Len;
  }
  return N;
}

size_t UTF8LastComposeCut(std::string_view Text) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t End = N;
  while (End > 0) {
    // The character that ends at End, as the forward walk reads it: a lead byte up to
    // three bytes back whose sequence ends exactly there, else the byte before End alone.
    size_t Begin = End - 1;
    for (size_t K = 2; K <= 4 && K <= End && (P[End - K + 1] & 0xC0) == 0x80; ++K) {
      if ((P[End - K] & 0xC0) == 0x80) continue;
      size_t Len;
      DecodeUtf8(P, N, End - K, Len);
      if (Len == K) Begin = End - K;
      break;
    }
    size_t Len;
    if (!LooksBack(CharAt(P, N, Begin, Len))) return Begin;
    End = Begin;
  }
  return 0;
}
