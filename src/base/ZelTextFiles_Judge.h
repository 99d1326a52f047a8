// The byte judge of the encoding detection: what a content without a byte-order mark is,
// told from its bytes as they come in pieces. Internal to the text-file unit (and its tests).
//
// The judge weighs four readings of the bytes against each other:
//
//  - the 8-bit reading (pure ASCII, else UTF-8 when the bytes are shaped as UTF-8 or are
//    UTF-8 but for a few, else the system code page); zero bytes and control bytes such as
//    01-08 or 0E-1F speak against it: 8-bit text holds neither. Bytes that are UTF-8 but for
//    a few (a stray byte of another page, a last character cut short) are UTF-8 whatever
//    else they look like: their whole sequences outnumber the broken ones by far (NearUtf8),
//    which no 8-bit page, double-byte page or UTF-16 text does. A text without zero bytes
//    that is shaped as double-byte 8-bit text (GBK, Big5, Shift_JIS, EUC: lead bytes from
//    81 on, each with its trail byte) keeps the 8-bit reading: read two bytes at a time, it
//    looks like UTF-16 of CJK;
//  - UTF-16 of either byte order, which needs surrogates that pair up; a pattern of zero
//    bytes at one parity speaks for it (the high bytes of Latin letters, blanks and line
//    breaks), and its code units tell how plausible it is: whether its controls are line
//    breaks and tabs, whether it holds private-use characters or noncharacters (what 8-bit
//    letters make of it), how many units show the marks of real UTF-16 that 8-bit text read
//    two bytes at a time never shows (a high byte that is a control byte: Cyrillic, Greek,
//    Hebrew, Arabic; a low byte that is a control byte or a byte from 7F on: CJK
//    ideographs, Hangul and kana spread their low bytes over all 256 values; a surrogate),
//    and whether its high bytes gather in fewer values than its low bytes;
//  - UTF-32 of either byte order, which needs every unit's top byte zero and the byte below
//    it at most 10, and code points that texts are written in.
//
// Without zero bytes, which settle much (the high bytes of Latin letters, blanks and line
// breaks in UTF-16), 8-bit text and UTF-16 are told apart by what their units look like,
// and a short text may look like either. The verdict on such a text is checked by what it
// reads (TStats::EightBitReads, TStats::Reads16): where that is not text, another reading
// that is may take its place (Checked).
//
// Zero bytes count where they stand alone; a run of zeros (padding, a text cut short, a
// field of NULs) counts once at most (ZeroByte): it tells nothing of the encoding.
//
// The structure (zero bytes, surrogates, UTF-32 and UTF-8 shape) is followed over every
// byte; the statistics of the code units and the control bytes over the first StatBytes
// bytes, which the judge keeps: most verdicts need none of them (UTF-8 beyond ASCII, UTF-16
// whose neighbouring units have zero high bytes, ASCII without control bytes), so each is
// taken from the kept bytes when the verdict first asks for it. The same bytes give the
// same result in one piece or in any pieces.
#pragma once

#include "ZelTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltextfiles_judge {

// Rules of the verdict that may be left out, to measure what they change: the release
// before the first two judged as the judge without all three, the release before the third
// as the judge without it.
struct TJudgeRules {
  bool NearUtf8 = true;    // bytes that are UTF-8 but for a few are UTF-8
  bool DoubleByte = true;  // double-byte 8-bit text without zero bytes keeps the 8-bit reading
  // The verdict on a text without zero bytes is checked by what it reads (Checked).
  bool ZeroFree = true;
};

class TByteJudge {
 public:
  // The statistics of the code units and of the control bytes are taken over this many
  // bytes at the start of the content.
  static constexpr uint64_t StatBytes = uint64_t{64} << 10;
  // UTF-8 but for a few bytes: the whole multibyte sequences are NearUtf8Least at least and
  // NearUtf8Factor times as many as the broken ones (ShapeByte). Measured on prose: 8-bit
  // pages make no whole sequence or one in sixty broken ones; double-byte pages (GBK, Big5,
  // Shift_JIS, EUC) one in two to four broken ones, in any piece of a text of 2 to 40
  // characters none that passes; UTF-16 of CJK and Hangul one in five at most.
  static constexpr int64_t NearUtf8Factor = 4, NearUtf8Least = 4;
  static constexpr bool NearUtf8(int64_t Sequences, int64_t Broken) {
    return Sequences >= NearUtf8Least && Sequences >= NearUtf8Factor * Broken;
  }
  // Double-byte 8-bit text: DoubleByteLeast pairs at least, and the bytes from 80 on
  // that fit no pair fewer than one in DoubleByteFactor pairs. Prose of those pages fits
  // wholly; UTF-16 of CJK read so has one misfit in three to sixteen pairs.
  static constexpr int64_t DoubleByteLeast = 4, DoubleByteFactor = 32;

  // The content is Total bytes long (as many as will be added): the walk may then stop
  // following the UTF-8 shape once the bytes so far rule UTF-8 but for a few bytes out.
  void Expect(uint64_t Total) { FTotal = Total; }
  // The next N bytes of the content.
  void Add(const unsigned char* p, size_t N);
  // After: the bytes of the content that follow the judged ones (at most three are looked
  // at), empty when the judged bytes reach the end.
  TEncodingID Result(const unsigned char* After, size_t AfterN, TJudgeRules Rules = {}) const;
  // True once the bytes judged so far settle that the text, read in the encoding that
  // Result gives for the whole content, holds a NUL: a zero byte (a NUL of the 8-bit forms
  // and UTF-8), and for each UTF-16 and UTF-32 form either a unit U+0000 or bytes that the
  // form cannot have (surrogates that do not pair up, a non-zero top byte of UTF-32).
  bool SureOfNul() const;
  // Every count and mark of the judge as text: the same bytes give the same text in one
  // piece or in any pieces (for the tests of that).
  std::string State() const;

 private:
  // The counts of the code units of one UTF-16 byte order (0 little, 1 big endian).
  struct TUnits {
    int64_t Bad = 0;   // controls other than line breaks and tabs, C1 controls, private use, noncharacters
    int64_t Wide = 0;  // units whose high byte is not zero
    // Of those, the units with the marks of UTF-16 that 8-bit text does not give: a high
    // byte that is a control byte (the alphabets of one block), a low byte that is a
    // control byte or a byte from 7F on (CJK, Hangul, kana), a surrogate.
    int64_t HighMarked = 0, LowMarked = 0, Surrogates = 0;
  };
  // The counts of the code units of one UTF-32 byte order.
  struct TUnits32 {
    int64_t Bmp = 0;            // units of the BMP other than U+0000
    int64_t Supplementary = 0;  // units outside the BMP
    int64_t Rare = 0;           // of those, the units outside the populated blocks
    int64_t Nul = 0;            // units U+0000
  };
  struct TZeros {
    int64_t Lone[2] = {0, 0};   // zeros that count (ZeroByte), at odd (0) and even (1) places
    int64_t Pairs[2] = {0, 0};  // zeros two bytes behind a zero, a non-zero byte between them
    unsigned Residues = 0;      // bit r: such a zero stood at a place r modulo 4
  };
  // The statistics of the kept bytes (the first StatBytes of the content), each part taken
  // when it is first asked for.
  class TStats {
   public:
    TStats(const unsigned char* p, size_t N) : P(p), N(N) {}
    int64_t Controls();   // control bytes that 8-bit text does not hold
    int64_t HighBytes();  // bytes from 80 on
    const TUnits& Units(int Order);
    // No unit of that UTF-16 byte order counts as bad: stops at the first that does.
    bool Clean(int Order);
    // A unit of that byte order counts as bad among the first AheadBytes bytes (or, once all
    // units are counted, anywhere).
    static constexpr size_t AheadBytes = 4096;
    bool BadAhead(int Order);
    const TUnits32& Units32(int Order);
    // How many distinct byte values stand at odd (0) or even (1) places.
    int Distinct(int Parity);
    // The bytes are shaped as double-byte 8-bit text: each byte 81-FE a lead byte whose
    // next byte is a trail byte (40-7E or 80-FE), with few misfits (DoubleByteFactor).
    bool DoubleByte();
    // The check of what a reading of a text without zero bytes gives, over its first
    // AheadBytes bytes (a text that is not what the reading takes it for shows it early).
    //
    // The 8-bit reading (the system's code page, or any other 8-bit or double-byte page:
    // the verdict is the same) fails where a byte is a C0 control other than a tab and a
    // line break (LF, CR). DEL (7F) and the bytes from 80 on pass: they are letters in one
    // page or another (the quote of EBCDIC; the letters of KOI8-R, code page 1250 and the
    // lead bytes of double-byte pages take all of 80-9F).
    bool EightBitReads();
    // The UTF-16 reading of that byte order (its units paired into code points; a high
    // surrogate that ends the bytes looked at is left out) fails where a code point is
    //  - unassigned (a noncharacter too), of private use, or a surrogate left alone;
    //  - a Hangul syllable outside the 2,350 of KS X 1001, which Korean text is written in:
    //    8-bit letters read two at a time make any of the 11,172;
    //  - a letter or a mark of a script in a word that holds letters or marks of an
    //    unrelated script. A word is a run of letters and marks of scripts; any other
    //    character ends it: digits, punctuation, symbols, blanks, controls, format
    //    characters, and the letters and marks of no script of their own (Common and
    //    Inherited: the long vowel mark ー, the marks that take the script of the letter
    //    before). Related are Han, Hiragana, Katakana, Bopomofo and Hangul, with the
    //    letters of the halfwidth and fullwidth forms (Chinese, Japanese and Korean words
    //    mix them), and Latin, Greek and Cyrillic (whose letters words mix by their shapes:
    //    a Turkish İ in a Tatar word, μ beside Cyrillic); any other script is related to
    //    itself alone.
    // The classes of the code points are those of ZelTextFiles_Scripts.h (Unicode 14.0).
    // A unit below U+0100 holds a zero byte: controls are not there to look at.
    bool Reads16(int Order);
    // Kana in the UTF-16 reading of that byte order, over the same bytes: a quarter of its
    // units, and three at least, are hiragana without a mark (U+3041-U+307E), and neither
    // byte order holds a unit U+3020-U+3040. The digit 0 of 8-bit text makes hiragana
    // beside a Latin letter ("0A" is U+3041 in big endian, "A0" in little endian), and
    // units U+3020-U+3040 beside a digit, a blank or punctuation ("00" is U+3030, "0 "
    // U+3020), which Japanese text uses hardly ever.
    bool Kana(int Order);

   private:
    static void Unit16(TUnits& U, unsigned High, unsigned Low);
    // Counts the units of both byte orders into U, and the control bytes and the bytes
    // from 80 on into Bytes, sixty-four bytes at a time up to the last whole sixty-four,
    // or up to the first sixty-four that hold a bad unit of byte order Stop (0 or 1; -1
    // counts all). The bytes counted.
    size_t UnitBlocks(int Stop, TUnits* U, int64_t* Bytes, size_t Limit = SIZE_MAX) const;
    // The units, control bytes and bytes from 80 on from From (even) to To, one at a time.
    void CountRange(size_t From, size_t To, TUnits* U, int64_t* Bytes) const;
    void CountBytes();
    void CountUnits();
    const unsigned char* P;
    size_t N;
    bool FHaveBytes = false, FHaveUnits = false, FHaveUnits32[2] = {false, false}, FHaveSeen = false;
    int FDoubleByte = -1;  // -1 not yet known
    int FKana = -1;        // bit o: kana in byte order o; -1 not yet counted
    int64_t FControls = 0, FHighBytes = 0;
    TUnits FUnits[2];
    TUnits32 FUnits32[2];
    int FDistinct[2] = {0, 0};
  };

  void Byte(unsigned c, uint64_t Pos);
  void ShapeByte(unsigned c);
  bool NearOutOfReach(int64_t Sequences, int64_t Broken, uint64_t Pos, bool Pending) const;
  void ZeroByte(bool Zero, uint64_t Pos);
  void CountZero(uint64_t Pos);
  void CloseOpenSurrogates();
  TStats Stats() const;
  TZeros FinalZeros() const;
  TEncodingID EightBit(const unsigned char* After, size_t AfterN, bool Near) const;
  bool Paired(int Order, size_t AfterN) const;
  bool WholeUnits(unsigned Size, size_t AfterN) const;
  bool Eligible16(TStats& S, int Order, size_t AfterN) const;
  bool Marked16(TStats& S, int Order, bool Lenient) const;
  template <class TLenient>
  int Best16(TStats& S, TLenient&& Lenient, size_t AfterN) const;
  TEncodingID Checked(TStats& S, TEncodingID Verdict, TEncodingID Eight, size_t AfterN) const;
  int ZeroPattern(const TZeros& Z) const;

  // Structure, over every byte.
  TZeros FZeros;
  unsigned FZeroBehind = 0;  // bits 0-2: the bytes three, two places back and the byte before are zero
  unsigned FUnitZeros = 0;   // which bytes of the current four-byte unit are zero
  bool FZeroSeen = false;
  bool FNonZero = false;
  bool FNot32[2] = {false, false};   // no UTF-32 of that byte order (0 little, 1 big endian)
  bool FBad16[2] = {false, false};   // unpaired surrogates in UTF-16 of that byte order
  bool FOpen16[2] = {false, false};  // the last unit of that byte order is a high surrogate
  bool FNul32 = false;    // a unit U+0000 of UTF-32
  int64_t FNulUnits = 0;  // units U+0000 of UTF-16
  bool FHigh = false;
  int64_t FSequences = 0;  // whole UTF-8 sequences of two to four bytes
  int64_t FBroken = 0;     // broken ones, stray continuation bytes and bytes F8-FF
  int FPending = 0;        // continuation bytes still expected
  bool FOutOfReach = false;  // the counts rule UTF-8 but for a few bytes out (NearOutOfReach)
  uint64_t FTotal = 0;       // the content's length when told (Expect), else 0
  uint64_t FOffset = 0;

  // The first StatBytes bytes (as many as FOffset up to that), for the statistics: in the
  // judge itself, so that judging many small files allocates nothing.
  unsigned char FKept[StatBytes];
};

}  // namespace zeltextfiles_judge
