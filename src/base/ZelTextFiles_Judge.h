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
  // 8-bit text without zero bytes that ends with a line break, or whose blanks, tabs and
  // line breaks, read two bytes at a time, make units that text lacks keeps the 8-bit
  // reading; hiragana count as marks of UTF-16.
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
    // Of the units of that UTF-16 byte order with a non-zero high byte, those that the
    // blanks, tabs and line breaks of 8-bit text make beside its letters, digits and
    // punctuation: a low byte 20, 09, 0A or 0D beside a high byte other than 20 (a blank
    // before a line break, or the zero-width joiner U+200D, is no such unit), and a high
    // byte 20 beside a byte from 80 on (U+2080-U+20FF, superscripts, currency signs and
    // marks for symbols). Spaces: those with the low byte 20.
    int64_t Blanks(int Order);
    int64_t Spaces(int Order);
    // The blanks, tabs and line breaks of an 8-bit text: in that byte order one unit in eight
    // (two at least), and standing at both places of a unit (the other byte order has such
    // units too), or, at one place alone, spaces in one unit in four (three at least). A
    // line of CJK or Hangul without zero bytes may have a few units with the low byte 09,
    // 0A, 0D or 20 (有 U+6709, 名 U+540D, 」 U+300D, 删 U+5220, 유 U+C720), but those at one
    // place only; 8-bit text puts its blanks wherever its words end.
    bool EightBitBlanks(int Order, int64_t Wide);
    // The units of that byte order that are hiragana without a mark (U+3041-U+307E), and
    // the units U+3020-U+3040 of both byte orders.
    int64_t Hiragana(int Order);
    int64_t Digits30();
    // Those hiragana as marks of UTF-16:
    // none where either byte order holds a unit U+3020-U+3040 or the other byte order holds
    // hiragana in more than a quarter as many units. The digit 0 of 8-bit text makes
    // hiragana beside a Latin letter ("0A" is U+3041 in big endian, "A0" in little endian),
    // and beside a digit, a blank or punctuation units U+3020-U+3040 ("00" is U+3030), which
    // Japanese text uses hardly ever; it stands at either place, so that its hiragana come
    // in both byte orders, where those of Japanese text come in its own.
    int64_t Kana(int Order);
    // How many bytes are 30 (the high byte of kana): four times as many as the units at
    // least where a quarter of them are kana.
    int64_t Bytes30();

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
    void CountBlanks();
    bool FHaveBytes = false, FHaveUnits = false, FHaveUnits32[2] = {false, false}, FHaveSeen = false;
    bool FHaveBlanks = false;
    int FDoubleByte = -1;  // -1 not yet known
    // Of each byte order: the units that Blanks counts with a low byte 20, 09, 0A or 0D, the
    // units with a high byte 20 beside a byte from 80 on, the hiragana; the units
    // U+3020-U+3040 of both byte orders; the spaces (-1 not yet counted).
    int64_t FLowBlanks[2] = {0, 0}, FHighBlanks[2] = {0, 0}, FHiragana[2] = {0, 0}, FSpaces[2] = {-1, -1};
    int64_t FDigits30 = 0, FBytes30 = -1;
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
  bool LineBreakEnd() const;
  bool Eligible16(TStats& S, int Order, size_t AfterN) const;
  bool Marked16(TStats& S, int Order, bool Lenient, bool ZeroFree) const;
  template <class TLenient>
  int Best16(TStats& S, TLenient&& Lenient, size_t AfterN, bool ZeroFree) const;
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
  uint64_t FTail = 0;  // the last eight bytes judged, the last in the highest eight bits

  // The first StatBytes bytes (as many as FOffset up to that), for the statistics: in the
  // judge itself, so that judging many small files allocates nothing.
  unsigned char FKept[StatBytes];
};

}  // namespace zeltextfiles_judge
