// Memory for the large texts the document writers build (a sheet of a million cells is
// tens of megabytes of XML or CSV), and the small byte routines their inner loops use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reserves room for Size more bytes in Text. For large texts the new memory is marked for
// huge pages where the system supports it, which saves most of the page faults of filling
// it; nothing changes when the system does not.
void ReserveLargeText(std::string& Text, size_t Size);

// Where a writer puts a large text it makes piece by piece: it appends to Text() and calls
// Check() wherever a block may end (after a row, a paragraph). Made for a whole text, it
// simply grows that text; made with a sink, it hands the text on block by block, so that
// the whole text never needs to be in memory.
class TDocBlockOut {
public:
  // Takes the bytes of the block it is given and leaves the string empty (it may swap in
  // another buffer). False when it failed: the rest is then dropped.
  using TSink = std::function<bool(std::string& Block)>;
  static constexpr size_t BlockSize = size_t{1} << 20;

  explicit TDocBlockOut(std::string& Whole) : FText(&Whole) {}
  // Makes a piece of the text on the sink's side (on another thread, say): the maker
  // writes the piece into the string it is given. False when the sink failed.
  using TMaker = std::function<void(std::string& Piece)>;
  using TMadeSink = std::function<bool(TMaker Make)>;

  explicit TDocBlockOut(TSink Sink, TMadeSink MadeSink = nullptr)
      : FText(&FOwn), FSink(std::move(Sink)), FMadeSink(std::move(MadeSink)) {
    FOwn.reserve(BlockSize + BlockSize / 8);
  }
  TDocBlockOut(const TDocBlockOut&) = delete;
  TDocBlockOut& operator=(const TDocBlockOut&) = delete;

  std::string& Text() { return *FText; }
  // True when the text is made whole (no sink): a writer may then reserve for it.
  bool Whole() const { return !FSink; }
  void Check() {
    if (FSink && FText->size() >= BlockSize) Hand();
  }
  // True when Put hands its maker on to be run elsewhere (later, on another thread).
  bool MakesApart() const { return static_cast<bool>(FMadeSink); }
  // Appends the piece Make writes: handed on after the text before it when pieces are made
  // apart (Make must then hold what it uses by value, or things that outlive the sink),
  // else made here at once.
  void Put(TMaker Make) {
    if (!FMadeSink) {
      Make(*FText);
      Check();
      return;
    }
    if (!FText->empty()) Hand();
    if (FOk) FOk = FMadeSink(std::move(Make));
  }
  // Hands on what is left; false when the sink failed at any time.
  bool Finish() {
    if (FSink && !FText->empty()) Hand();
    return FOk;
  }

private:
  void Hand() {
    if (FOk) FOk = FSink(*FText);
    FText->clear();
    if (FText->capacity() < BlockSize) FText->reserve(BlockSize + BlockSize / 8);
  }

  std::string FOwn;
  std::string* FText;
  TSink FSink;
  TMadeSink FMadeSink;
  bool FOk = true;
};

namespace docbuf {

inline uint64_t Load64(const char* P) {
  uint64_t V;
  std::memcpy(&V, P, 8);
  return V;
}

inline uint32_t Load32(const char* P) {
  uint32_t V;
  std::memcpy(&V, P, 4);
  return V;
}

// The N bytes at P (any N) folded into 64-bit words: Each(Word) is called for words that
// together hold every byte and nothing else (bytes may repeat). Short texts, the common
// case of table cells, take one word.
template <class F>
inline void ForEachWord(const char* P, size_t N, F&& Each) {
  if (N >= 8) {
    size_t I = 0;
    for (; I + 8 < N; I += 8) Each(Load64(P + I));
    Each(Load64(P + N - 8));
  } else if (N >= 4) {
    Each(Load32(P) | (static_cast<uint64_t>(Load32(P + N - 4)) << 32));
  } else if (N > 0) {
    const uint64_t X = static_cast<uint64_t>(static_cast<unsigned char>(P[0])) |
                       static_cast<uint64_t>(static_cast<unsigned char>(P[N / 2])) << 8 |
                       static_cast<uint64_t>(static_cast<unsigned char>(P[N - 1])) << 16 |
                       static_cast<uint64_t>(static_cast<unsigned char>(P[0])) << 24;
    Each(X | (X << 32));
  }
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// True when no byte is NUL or 80-FF: then every byte is one character of width one.
inline bool IsPlainASCII(const char* P, size_t N) {
  uint64_t Acc = 0;
  // Without a zero byte nothing borrows, so a high bit marks a byte >= 80; a zero byte
  // sets its own high bit.
  ForEachWord(P, N, [&](uint64_t V) { Acc |= (V - kOnes) | V; });
  return (Acc & kHigh) == 0;
}

// True when S is at most 16 bytes long and the 16 bytes from S.data() lie inside the
// string object itself (a short string's own buffer): then they can be loaded and copied
// whole, whatever the length, without reading outside the object.
inline bool IsShortInline(const std::string& S) {
  const auto D = reinterpret_cast<uintptr_t>(S.data());
  const auto O = reinterpret_cast<uintptr_t>(&S);
  return S.size() <= 16 && D >= O && D + 16 <= O + sizeof(std::string);
}

// Up to five byte values to look for in texts (repeat one to look for fewer).
class TByteSet5 {
public:
  explicit TByteSet5(const unsigned char (&Bytes)[5]) {
    for (int K = 0; K < 5; ++K) {
      FWords[K] = kOnes * Bytes[K];
#if defined(__SSE2__)
      FVec[K] = _mm_set1_epi8(static_cast<char>(Bytes[K]));
#endif
    }
  }

  // True when one of the N bytes at P is in the set.
  bool AnyIn(const char* P, size_t N) const {
    uint64_t Hit = 0;
    // W ^ S has a zero byte where W holds the byte of S; a zero byte leaves its high bit
    // in (X - 1...) & ~X (a byte above it may follow through the borrow, but only then).
    auto Zero = [](uint64_t X) { return (X - kOnes) & ~X & kHigh; };
    ForEachWord(P, N, [&](uint64_t W) {
      Hit |= Zero(W ^ FWords[0]) | Zero(W ^ FWords[1]) | Zero(W ^ FWords[2]) |
             Zero(W ^ FWords[3]) | Zero(W ^ FWords[4]);
    });
    return Hit != 0;
  }

  // Bit I set when byte I of the 16 at P (P + 16 readable) is in the set.
  unsigned Mask16(const char* P) const {
#if defined(__SSE2__)
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const __m128i M = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(V, FVec[0]), _mm_cmpeq_epi8(V, FVec[1])),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(V, FVec[2]), _mm_cmpeq_epi8(V, FVec[3])),
                     _mm_cmpeq_epi8(V, FVec[4])));
    return static_cast<unsigned>(_mm_movemask_epi8(M));
#else
    unsigned R = 0;
    for (int I = 0; I < 16; ++I)
      for (int K = 0; K < 5; ++K)
        if (static_cast<unsigned char>(P[I]) == static_cast<unsigned char>(FWords[K])) R |= 1u << I;
    return R;
#endif
  }

private:
  uint64_t FWords[5];
#if defined(__SSE2__)
  __m128i FVec[5];
#endif
};

// Bit I set when byte I of the 16 at P (P + 16 readable) is NUL or 80-FF.
inline unsigned NotPlainMask16(const char* P) {
#if defined(__SSE2__)
  const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  const __m128i Z = _mm_cmpeq_epi8(V, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(V, Z)));
#else
  unsigned R = 0;
  for (int I = 0; I < 16; ++I)
    if (P[I] == 0 || static_cast<unsigned char>(P[I]) >= 0x80) R |= 1u << I;
  return R;
#endif
}

// The bits of the first N (<= 16) bytes.
inline unsigned FirstBits(size_t N) { return (1u << N) - 1u; }

// Copies N bytes to Q and returns the position after them. Short copies are done with
// (overlapping) word stores inside [Q, Q + N).
inline char* PutBytes(char* Q, const char* P, size_t N) {
  if (N <= 16) {
    if (N >= 8) {
      const uint64_t A = Load64(P), B = Load64(P + N - 8);
      std::memcpy(Q, &A, 8);
      std::memcpy(Q + N - 8, &B, 8);
    } else if (N >= 4) {
      const uint32_t A = Load32(P), B = Load32(P + N - 4);
      std::memcpy(Q, &A, 4);
      std::memcpy(Q + N - 4, &B, 4);
    } else if (N > 0) {
      const char A = P[0], B = P[N / 2], C = P[N - 1];
      Q[0] = A;
      Q[N / 2] = B;
      Q[N - 1] = C;
    }
  } else {
    std::memcpy(Q, P, N);
  }
  return Q + N;
}

inline char* PutBytes(char* Q, const std::string& S) { return PutBytes(Q, S.data(), S.size()); }

// PutBytes for a cell; may write up to 16 bytes at Q whatever its length (the caller keeps
// that much room).
inline char* PutCellBytes(char* Q, const std::string& S) {
  if (IsShortInline(S)) {
    std::memcpy(Q, S.data(), 16);
    return Q + S.size();
  }
  return PutBytes(Q, S.data(), S.size());
}

// IsPlainASCII of a cell.
inline bool IsPlainASCII(const std::string& S) {
  if (IsShortInline(S)) return (NotPlainMask16(S.data()) & FirstBits(S.size())) == 0;
  return IsPlainASCII(S.data(), S.size());
}

// N blanks at Q; may write up to 16 bytes past them (the caller keeps that much room at
// the end of the buffer, later writes overwrite it).
inline char* PutBlanks(char* Q, size_t N) {
  if (N <= 16) {
    const uint64_t B = 0x2020202020202020ull;
    std::memcpy(Q, &B, 8);
    std::memcpy(Q + 8, &B, 8);
  } else {
    std::memset(Q, ' ', N);
  }
  return Q + N;
}

}  // namespace docbuf
