/*
 * Converts text between UTF-8 and other code pages in two ways: lookup tables built once for each
 * single-byte page, and iconv for the rest. The iconv routines share one pattern: convert until
 * iconv stops, deal with a full buffer or the bytes at the stop, and go on behind them. They
 * differ in what becomes of input that cannot be converted: it is skipped or ends the conversion,
 * turns into U+FFFD, or goes to a callback.
 */
#include "CodePages.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>
#include <string>

// Fills the tables for both directions. With U+20AC at byte 80, the UTF-8 form is E2 82 AC, and
// slot AC of the page for high byte 20 gets 81, from which CodePointToByte takes 1 again. High is
// kept as a pointer, so the table must outlive the object.
TSingleByteCodePage::TSingleByteCodePage(uint32_t Id, const char16_t* High, const uint32_t* Undefined)
    : FId(Id), FHigh(High) {
  int pages = 0;
  for (int b = 0x80; b < 0x100; ++b) {
    char32_t cp = High[b - 0x80];
    // UTF-8 form
    char* u = FUtf8[b - 0x80];
    // Two forms are enough: a char16_t entry never needs four bytes, and the table is expected to
    // hold nothing below 80.
    if (cp < 0x800) {
      u[0] = static_cast<char>(0xC0 | (cp >> 6));
      u[1] = static_cast<char>(0x80 | (cp & 0x3F));
      FUtf8Len[b - 0x80] = 2;
    } else {
      u[0] = static_cast<char>(0xE0 | (cp >> 12));
      u[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      u[2] = static_cast<char>(0x80 | (cp & 0x3F));
      FUtf8Len[b - 0x80] = 3;
    }
    if (cp == 0xFFFD) continue;  // stands for no character: nothing writes it
    // One bit per byte, 32 to a word: byte 81 is bit 1 of word 0, byte A0 is bit 0 of word 1. The
    // UTF-8 form is already stored, so reading still works.
    if ((Undefined[(b - 0x80) >> 5] >> ((b - 0x80) & 31)) & 1) continue;  // read, never written
    uint8_t hi = static_cast<uint8_t>(cp >> 8);
    if (FPageIndex[hi] == 0) {
      // FPages has room for eight different high bytes; FPageIndex counts from 1 so that 0 can
      // mean no page.
      if (pages == 8) throw std::logic_error("code page table spans too many pages");
      FPageIndex[hi] = static_cast<uint8_t>(++pages);
    }
    uint16_t& slot = FPages[FPageIndex[hi] - 1][cp & 0xFF];
    if (slot == 0) slot = static_cast<uint16_t>(b + 1);  // first byte wins
  }
}

const TSingleByteCodePage* FindSingleByteCodePage(uint32_t Id) {
  using namespace CodePageData;
  // Built on the first call and kept until the program ends, so callers may hold the pointer.
  static const TSingleByteCodePage P437(437, CP437High, CP437Undefined),
      P1250(1250, CP1250High, CP1250Undefined), P1251(1251, CP1251High, CP1251Undefined),
      P1252(1252, CP1252High, CP1252Undefined), P1253(1253, CP1253High, CP1253Undefined),
      P88591(88591, CP88591High, CP88591Undefined), P88592(88592, CP88592High, CP88592Undefined);
  switch (Id) {
    case 437: return &P437;
    case 1250: return &P1250;
    case 1251: return &P1251;
    case 1252: return &P1252;
    case 1253: return &P1253;
    case 88591: return &P88591;
    case 88592: return &P88592;
    default: return nullptr;
  }
}

bool IconvConvert(const char* ToCode, const char* FromCode, std::string_view In,
                  std::string& Out, bool SkipInvalid) {
  // Out is filled only at the very end, so every failure leaves it empty. In must not view Out's
  // own text, which is lost here.
  Out.clear();
  iconv_t cd = iconv_open(ToCode, FromCode);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool ok = true;
  char* inp = const_cast<char*>(In.data());
  size_t inLeft = In.size();
  std::string buf(4096 + In.size() * 2, '\0');
  size_t used = 0;
  auto step = [&](char** ip, size_t* il) -> bool {
    for (;;) {
      char* outp = buf.data() + used;
      size_t outLeft = buf.size() - used;
      size_t r = iconv(cd, ip, il, &outp, &outLeft);
      // iconv moves the input on even when it reports an error, so the output made so far is
      // counted before the buffer grows or bytes are skipped.
      used = buf.size() - outLeft;
      if (r != static_cast<size_t>(-1)) return true;
      if (errno == E2BIG) {
        buf.resize(buf.size() * 2);
        continue;
      }
      if ((errno == EILSEQ || errno == EINVAL) && SkipInvalid && ip && *il > 0) {
        // Skip one input byte (for UTF-8 input: the whole sequence) and go on.
        size_t skip = 1;
        unsigned char c = static_cast<unsigned char>(**ip);
        bool utf8In = std::string_view(FromCode).find("UTF-8") != std::string_view::npos;
        if (utf8In && c >= 0xC2 && c <= 0xF4) {
          size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
          // Only continuation bytes that are really there are skipped: E2 82 41 skips two bytes
          // and keeps the 41.
          size_t k = 1;
          while (k < need && k < *il && (static_cast<unsigned char>((*ip)[k]) & 0xC0) == 0x80) ++k;
          skip = k;
        }
        *ip += skip;
        *il -= skip;
        continue;
      }
      return false;
    }
  };
  ok = step(&inp, &inLeft);
  // Without input the skipping branch cannot apply; only a full buffer leads to another try.
  if (ok) ok = step(nullptr, nullptr);  // flush shift state
  iconv_close(cd);
  if (!ok) return false;
  buf.resize(used);
  Out = std::move(buf);
  return true;
}

namespace {

// The code point of the UTF-8 sequence at P (at most N bytes) and its length; an invalid
// byte is one character U+FFFD of length 1.
char32_t DecodeOneUTF8(const unsigned char* P, size_t N, size_t& Len) {
  // Set first, so that every early return moves the caller on by exactly one byte.
  Len = 1;
  const unsigned char C = P[0];
  size_t Need;
  char32_t Cp;
  if (C < 0x80) return C;
  if (C >= 0xC2 && C <= 0xDF) { Need = 2; Cp = C & 0x1F; }
  else if (C >= 0xE0 && C <= 0xEF) { Need = 3; Cp = C & 0x0F; }
  else if (C >= 0xF0 && C <= 0xF4) { Need = 4; Cp = C & 0x07; }
  else return 0xFFFD;
  if (N < Need) return 0xFFFD;
  // Each byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 29 hex = E9.
  for (size_t K = 1; K < Need; ++K) {
    if ((P[K] & 0xC0) != 0x80) return 0xFFFD;
    Cp = (Cp << 6) | (P[K] & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are invalid.
  if ((Need == 3 && Cp < 0x800) || (Need == 4 && (Cp < 0x10000 || Cp > 0x10FFFF)) ||
      (Cp >= 0xD800 && Cp <= 0xDFFF))
    return 0xFFFD;
  Len = Need;
  return Cp;
}

}  // namespace

namespace {

// The length of the ill-formed UTF-8 at P (N bytes at most): the longest start of a
// well-formed sequence, or one byte when P begins none.
size_t IllFormedUTF8Length(const unsigned char* P, size_t N) {
  const unsigned char C = P[0];
  size_t Need;
  // The second byte's range is narrower after four lead bytes, which rules out overlong forms,
  // surrogates and values above 10FFFF.
  unsigned char Lo = 0x80, Hi = 0xBF;
  if (C >= 0xC2 && C <= 0xDF) Need = 2;
  else if (C >= 0xE0 && C <= 0xEF) {
    Need = 3;
    if (C == 0xE0) Lo = 0xA0;
    if (C == 0xED) Hi = 0x9F;
  } else if (C >= 0xF0 && C <= 0xF4) {
    Need = 4;
    if (C == 0xF0) Lo = 0x90;
    if (C == 0xF4) Hi = 0x8F;
  } else {
    return 1;
  }
  // E2 82 41 gives 2, but ED A0 80 gives 1, as A0 cannot follow ED; N must be at least 1.
  size_t K = 1;
  if (K < N && P[K] >= Lo && P[K] <= Hi) {
    ++K;
    while (K < Need && K < N && (P[K] & 0xC0) == 0x80) ++K;
  }
  return K;
}

}  // namespace

TIconvToUTF8::TIconvToUTF8(const char* FromCode) {
  const iconv_t cd = iconv_open("UTF-8", FromCode);
  FValid = cd != reinterpret_cast<iconv_t>(-1);
  if (FValid) FHandle = cd;
  // Only these two spellings get the UTF-8 rule for the length of a bad sequence; any other name
  // steps by one byte.
  const std::string_view From(FromCode);
  FUTF8 = From == "UTF-8" || From == "UTF8";
}

TIconvToUTF8::~TIconvToUTF8() {
  if (FValid) iconv_close(static_cast<iconv_t>(FHandle));
}

// Adds to Out without clearing it. Each call starts in the initial shift state, so a character
// split between two calls is not joined.
void TIconvToUTF8::Append(std::string_view Bytes, std::string& Out) {
  if (!FValid || Bytes.empty()) return;
  const iconv_t cd = static_cast<iconv_t>(FHandle);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
  const unsigned char* Begin = reinterpret_cast<const unsigned char*>(Bytes.data());
  char* inp = const_cast<char*>(Bytes.data());
  size_t inLeft = Bytes.size();
  char Buf[4096];
  while (inLeft > 0) {
    char* outp = Buf;
    size_t outLeft = sizeof Buf;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Saved at once, because appending to Out may allocate and change errno.
    const int Err = errno;
    Out.append(Buf, sizeof Buf - outLeft);
    if (r != static_cast<size_t>(-1) || Err == E2BIG) continue;
    const size_t At = static_cast<size_t>(reinterpret_cast<unsigned char*>(inp) - Begin);
    // iconv leaves inp at the first byte it could not read, so the length is measured from there.
    const size_t Len = FUTF8 ? IllFormedUTF8Length(Begin + At, inLeft) : 1;
    Out += "\xEF\xBF\xBD";
    inp += Len;
    inLeft -= Len;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* outp = Buf;
  size_t outLeft = sizeof Buf;
  iconv(cd, nullptr, nullptr, &outp, &outLeft);  // back to the initial shift state
  Out.append(Buf, sizeof Buf - outLeft);
}

// A failure after conversion has begun leaves the part already converted in Out.
bool IconvFromUTF8Replacing(const char* ToCode, std::string_view Text, std::string& Out,
                            const std::function<void(std::string& Out, char32_t Cp)>& Unconvertible) {
  Out.clear();
  iconv_t cd = iconv_open(ToCode, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Closes the descriptor on every way out, an exception from the callback included.
  std::unique_ptr<void, int (*)(iconv_t)> Guard(cd, iconv_close);
  const unsigned char* Begin = reinterpret_cast<const unsigned char*>(Text.data());
  char* inp = const_cast<char*>(Text.data());
  size_t inLeft = Text.size();
  char Buf[16384];
  for (;;) {
    char* outp = Buf;
    size_t outLeft = sizeof Buf;
    // Decided before the call, since iconv changes inLeft. A flush that finds the buffer full
    // comes round again with inLeft still 0.
    const bool Flush = inLeft == 0;  // all converted: end the shift state
    const size_t r = iconv(cd, Flush ? nullptr : &inp, Flush ? nullptr : &inLeft, &outp, &outLeft);
    const int Err = errno;
    Out.append(Buf, sizeof Buf - outLeft);
    if (r != static_cast<size_t>(-1)) {
      if (Flush) break;
      continue;
    }
    if (Err == E2BIG) continue;
    if (Flush || (Err != EILSEQ && Err != EINVAL)) return false;
    // The character at the input position cannot be converted (or is no UTF-8): it is
    // replaced and conversion goes on after it.
    const size_t At = static_cast<size_t>(reinterpret_cast<unsigned char*>(inp) - Begin);
    size_t Len;
    const char32_t Cp = DecodeOneUTF8(Begin + At, inLeft, Len);
    // What the callback appends does not pass through iconv, so it must already be in the target
    // code. The text before the character is in Out by now, which keeps the order.
    Unconvertible(Out, Cp);
    inp += Len;
    inLeft -= Len;
  }
  return true;
}

std::string UTF8ToCodePage936(std::string_view Text) {
  std::string out;
  // An empty result can mean empty input, nothing convertible or a failed conversion; the caller
  // cannot tell which.
  if (!IconvConvert("CP936", "UTF-8", Text, out, true)) out.clear();
  return out;
}

std::string CodePage936ToUTF8(std::string_view Bytes) {
  std::string out;
  if (!IconvConvert("UTF-8", "CP936", Bytes, out, true)) out.clear();
  return out;
}
