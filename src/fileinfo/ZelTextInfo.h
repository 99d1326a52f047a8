// Text information of a file: encoding, byte-order mark, line-break kind, the numbers of
// lines, characters and words, and the first characters.
//
// The counts are made in one pass over blocks of the file, so a file of any size costs a
// fixed amount of memory: every block is decoded to UTF-8 and handed to TTextCounter, which
// counts characters, words and the breaks of every line-break kind at once and picks the
// kind in the order DetectLineBreak uses. The result is the same as running the whole-text
// routines (UTF8CharCount, CountTerminatedWords, DetectLineBreak, CountLineBreaks) on the
// whole converted text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ZelTextFiles.h"

// Streaming counts over a UTF-8 text that arrives in pieces. A piece may end inside a
// character; the rest comes with the next piece.
// The words of a whole text as TTextCounter counts them: CountTerminatedWords up to
// the last character that is not white space, and that character's run also when
// nothing follows it. The white space at the end of a text (trailing blanks, tabs,
// form feeds, line breaks) holds no word.
int64_t CountTextWords(std::string_view Text);

class TTextCounter {
 public:
  static constexpr int32_t FirstCharsCount = 150;

  // Adds the next piece; false (and nothing more is counted) once a control byte that
  // makes the text binary was seen.
  bool Add(std::string_view Piece);
  // Counts what is still held back; call once after the last piece.
  void Finish();

  bool Binary() const { return FBinary; }
  bool Empty() const { return FTotalBytes == 0; }
  int64_t Chars() const { return FChars; }
  // The runs of bytes that end at a blank, "!", ".", "?", CR or LF, and a last
  // run that the end of the text ends; runs inside the white space at the end of
  // the text are none.
  int64_t Words() const { return FSolidWords; }
  // The first kind present, in DetectLineBreak's order; 0 for none.
  TLineBreakID LineBreak() const;
  int64_t LineBreakCount(TLineBreakID ID) const;
  // The first 150 characters with blanks and control characters removed at both ends.
  std::string FirstChars() const;

 private:
  void Count(std::string_view s);

  std::string FHeld;  // the start of a character cut by the end of a piece
  std::string FFirst;
  int32_t FFirstCount = 0;
  bool FBinary = false;
  bool FFinal = false;    // no more pieces: nothing is held back
  bool FStopped = false;  // UTF8CharCount stops at a code point 0
  int64_t FTotalBytes = 0;
  int64_t FChars = 0;
  int64_t FWords = 0;
  int64_t FSolidWords = 0;  // the words up to the last character that is not white space
  uint8_t FPrev1 = 0, FPrev2 = 0;  // the last two bytes seen
  bool FPrevTerm = true;           // the first byte never ends a word
  int64_t FCRLF = 0, FLF = 0, FCR = 0, FNL = 0, FFF = 0, FNEL = 0, FLS = 0, FPS = 0, FVT = 0;
};

class TTextInfo {
 public:
  explicit TTextInfo(const std::string& FileName = std::string());

  TEncodingID Encoding = 0;
  TLineBreakID LineBreak = 0;
  std::string FileName;
  int32_t Lines = 0;
  int32_t Chars = 0;
  int32_t Words = 0;
  bool BOM = false;
  int32_t Tag = 0;
  std::string FirstChars;

  std::string EncodingAsStr() const;
  std::string LineBreakAsStr() const;
  std::string LineBreakAsISOStr() const;

  void Clear();
  // False for a missing file (nothing changed), for binary content (Encoding 5, LineBreak
  // 4) and for a file that cannot be read (everything cleared but FileName); never raises.
  bool ReadFromFile(const std::string& AFileName);
};

// The texts of a line-break identifier as the text information shows them.
std::string TextInfoLineBreakStr(TLineBreakID ID);
std::string TextInfoLineBreakISOStr(TLineBreakID ID);
