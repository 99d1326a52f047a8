// Finding file names in the files a file list imports: plain lists, table cells, DIF texts,
// web pages and M3U and EMP playlists. Texts in, names out: nothing here touches the file
// system, so every reader runs on any input (and is fuzzed so). No Qt.
//
// Names come out as the file writes them (bytes kept, no blanks trimmed): a Linux name may
// begin or end with a blank and need not be UTF-8. The list decides which of the written
// and the trimmed form names a file (FileListNameCandidates) and where a relative name lies
// (FileListResolveName).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZelBasic.h"

// The longest name a file can be given by: the longest path the system takes (PATH_MAX,
// its closing NUL not counted).
constexpr size_t FileListMaxName = 4095;
// The longest line or cell of a list that is read whole: enough for the longest name with
// blanks around it, its quotes doubled or its characters written as references, and a
// playlist's values beside it. A longer one is passed over without being held: only its
// first FileListMaxName + 1 bytes are handed on, as a name too long to be one.
constexpr size_t FileListMaxNameText = size_t(64) << 10;

// A text holding more than names (a table's cell, a web page's text) may be one: not blank,
// its written or its trimmed form may name a file (FileListMayBeName).
bool FileListTextMayBeName(std::string_view S);
// A table's cell as a list takes it: false when it may name no file, else its name, where
// a cell longer than FileListMaxNameText (TooLong on return) is taken as its first
// FileListMaxName + 1 bytes, as a line or cell of a list file that is too long to be read.
// TooLong on entry: the cell was cut so already.
bool FileListCellName(std::string_view Cell, std::string_view& Name, bool& TooLong);
// The length of a name without the bytes below 33 at either end.
size_t FileListTrimmedLength(std::string_view S);

// One entry of a playlist with the values the playlist gives for it.
struct TFileListPlaylistEntry {
  std::string FileName;
  std::string Artist, Title;
  int32_t Duration = 0;  // seconds
  std::string Album, Track, Year, Genre;
  // How many times in a row the list gives the entry (a table's repeated cells).
  int64_t Count = 1;
  // The line or cell was longer than FileListMaxNameText: FileName holds its first bytes.
  bool TooLong = false;
  // A table's cell that shows a text the table shares with cells anywhere: the text's
  // number, under which the list keeps what the name came to; an entry of a number the list
  // knows carries no name. -1: none.
  int64_t Shared = -1;
  // The first cell of a table's row that stands Rows times in a row (a repeated row): the
  // row's cells that may name a file are this entry and the RowCells - 1 entries after it,
  // each of them Count times in each of the rows. 0: no such row.
  int32_t RowCells = 0;
  int64_t Rows = 1;
};
using TFileListPlaylistEntries = std::vector<TFileListPlaylistEntry>;

// Hands on a line of a list or a cell of a table; TooLong: it was longer than the reader's
// bound and Text holds its first FileListMaxName + 1 bytes only. False stops the reading.
using TFileListTextFunc = std::function<bool(std::string_view Text, bool TooLong)>;

// The lines of a text that comes in pieces of any size, split at the line break the text
// uses (the one ExplodeAtLineBreak chooses, told from the first MaxLine + 1 bytes of the
// text that hold one): each line as written, without its line break; the text after the
// last line break is the last line, when it is not empty. A line longer than MaxLine is
// handed on as its first bytes (TooLong) and passed over without being held: what the reader
// holds stays below twice MaxLine and the piece. The lines never depend on the pieces.
class TFileListLineReader {
 public:
  explicit TFileListLineReader(size_t MaxLine = FileListMaxNameText) : FMaxLine(MaxLine) {}
  bool Feed(std::string_view Piece, const TFileListTextFunc& Each) {
    FBuf.append(Piece);
    return Lines(false, Each);
  }
  bool Finish(const TFileListTextFunc& Each) { return Lines(true, Each); }

 private:
  bool Lines(bool Last, const TFileListTextFunc& Each);
  bool Line(std::string_view Line, const TFileListTextFunc& Each) const;
  size_t FMaxLine;
  std::string FBuf;     // the unfinished line (while one too long is passed over: its last bytes)
  size_t FPos = 0;      // where FBuf begins in the text
  std::string FBreak;   // the line break, once told
  size_t FWindow = 0;   // until then: where the window it is looked for in begins in the text
  size_t FScanned = 0;  // bytes at the start of FBuf where no line break begins
  bool FSkipping = false;
};

// The cells of a CSV or TSV table that comes in pieces of any size, row by row and cell by
// cell as ExplodeCSVTable gives them for the whole text (quotes, doubled quotes and line
// breaks inside quotes included); an empty last field (after a separator or line break at
// the end) is not handed on. With Guess, the line break, field separator and quote are
// guessed from the first GuessBytes of the text (GuessCSVFormat; the given ones are the
// defaults). A cell longer than MaxCell (as written) is handed on as its first bytes, an
// opening quote left out (TooLong), and passed over without being held; reading goes on
// after the cell, where the table's rules end it: a quote that never closes runs to the end
// of the text. The format is the one the first GuessBytes of the text give, wherever the
// text is cut into pieces.
// The quote is the one alone of those the guess may choose (the given one, the double quote
// and the apostrophe) whose reading of the bytes guessed from keeps the table's shape, where
// one alone does. The table's number of cells, as a quote reads the bytes, is the one its
// complete rows of one line have most often. A quote breaks the shape where quotes of it
// that no writer with it (and the line break and separator guessed for it) writes, opened
// amid a cell, closed amid one or never closed, hold a line break of any kind, and the
// complete rows another quote reads from their opening quote to their closing one (with the
// line break and separator guessed for that one) all have the table's number of cells: the
// quotes swallow the table's rows. Where the bytes go on after their end, one such row at
// least lies there, and quotes the end leaves open swallow rows only after a row of the
// table's shape: a cell of several lines may close after the bytes. A quote breaks the shape
// too where, with the line break and separator guessed for it, it reads a cell that a writer
// with another quote writes (the quote opens the cell, the closing one ends it) and quotes
// for a line break or this reading's separator in it, as rows of other numbers of cells. A
// quoted cell of several lines, as a writer writes one, breaks no shape, however long.
// Where no quote or more than one keep the shape, the quote is the one the bytes give.
// Only where a cell longer than a cell read whole lies in the first GuessBytes does the guess
// look past it, in a text cut for each quote the guess may choose: every run of bytes that
// can begin no line break, separator or quote, and every run inside that quote (up to a
// quote that ends them), cut to MaxCell + 1 bytes (such a run lies inside one cell, which is
// too long then), and in one cut for no quote (only its runs of bytes that can begin no
// line break, separator or quote), so that the rows after a long cell lie in the bytes
// guessed from. Once the text cut for no quote is complete, the quote is the one alone its
// shape keeps (it holds every mark, and its cells are those of the whole text for any
// quote); else the one alone the first GuessBytes as they stand read with as a table written
// with it (every quote opening a cell, doubled in it or closing it before a separator, line
// break or the end; a quote left open at the end is the shape's to judge; a writer quotes
// each cell that holds its quote); else the one alone the rows of the text cut for no quote
// read with so; else the one the first GuessBytes as they stand give, where they hold a
// quote and a line break (rows beside the long cell); else the one the guess counts in the
// rows of the text cut for no quote (the given one on a tie). The line break and separator
// are guessed from the text cut for the quote. What the reader holds until the guess stays
// below GuessBytes for the text as it stands, for each quote the guess may choose and for no
// quote, and the piece.
class TFileListCSVCellReader {
 public:
  static constexpr size_t GuessBytes = size_t(256) << 10;
  TFileListCSVCellReader(std::string LineBreak, std::string Separator, std::string Quote, bool Guess = true,
                         size_t MaxCell = FileListMaxNameText);
  bool Feed(std::string_view Piece, const TFileListTextFunc& Each) {
    if (!FGuessed) Piece = FeedGuess(Piece);
    FBuf.append(Piece);
    return Cells(false, Each);
  }
  bool Finish(const TFileListTextFunc& Each) {
    if (!FGuessed) GuessFormat(true);
    return Cells(true, Each);
  }

 private:
  // The text as the guess sees it: as it stands, or every run of bytes that is no mark, and
  // for one quote it may choose every run inside that quote, cut to FLongRun bytes.
  struct TGuessText {
    static constexpr unsigned AsItStands = 0, NoQuote = 257;
    unsigned Quote = AsItStands;  // 1 + the quote, or cut for no quote (quotes are marks like any other)
    std::string Bytes;
    struct TState {
      size_t Run = 0;             // the bytes of the run at the end of Bytes
      bool InQuotes = false;      // inside the quote at the end of Bytes
      bool QuotePending = false;  // a quote inside it waits for the byte after it (doubled or the end)
      bool Cut = false;           // bytes were left out
    } At;
  };
  bool Cells(bool Last, const TFileListTextFunc& Each);
  // A field of the table ends at At with a separator or line break of Length bytes.
  bool FieldEnd(size_t At, size_t Length, const TFileListTextFunc& Each);
  // Hands on the cells of the complete fields from FChunkStart to FChunkEnd.
  bool Chunk(const TFileListTextFunc& Each);
  bool TooLongCell(const TFileListTextFunc& Each);
  // Hands Piece to the texts guessed from, each up to where the first of them holds
  // GuessBytes; what of Piece comes after the guess, as it is.
  std::string_view FeedGuess(std::string_view Piece);
  // Appends Piece to T until T holds GuessBytes; the bytes of Piece it took.
  size_t AppendForGuess(TGuessText& T, std::string_view Piece) const;
  // The bytes to guess from are complete: a quote held back for the byte after it is added.
  static void EndGuessBytes(TGuessText& T);
  // Guesses the format once a text holds GuessBytes, or at the end of the text (Last); true
  // when it is guessed and the text it was guessed from is the table's start in FBuf.
  bool GuessFormat(bool Last);
  // The format is known: the bytes that begin a line break, separator or quote.
  void Guessed();
  std::string FLineBreak, FSeparator, FQuote;
  bool FMark[256] = {};    // the bytes that may begin a line break, separator or quote, guessed or given
  std::string FMarks;      // the same, listed
  size_t FLongRun = 0;     // the longest run of other bytes the guess is given: longer than a cell read whole
  // Until the guess: the text as it stands, one for each quote the guess may choose (the
  // given one's first), and one cut for no quote.
  std::vector<TGuessText> FGuessTexts;
  std::string FGuessQuotes;    // the quotes the guess may choose, the given one's first
  bool FQuoteGuessed = false;  // the quote is known: its text waits to give the rest
  bool FQuoteAwaitsRows = false;  // the quote waits for the text cut for no quote
  // Until then: the quote the bytes as they stand show they were written with, where they
  // show one alone; else the one they give, where they hold a quote and a line break.
  std::string FWrittenQuote, FRowsQuote;
  std::string FFirsts;     // the first bytes of the line break, the separator and the quote
  size_t FQuoteFirst = 0;  // the quote's among them
  size_t FMaxCell;
  bool FGuessed = false;
  std::string FBuf;
  size_t FScan = 0;                       // how far FBuf was scanned
  bool FQuoted = false;                   // the quote state there
  size_t FCellStart = 0;                  // where the field being scanned begins
  size_t FChunkStart = 0;                 // the first field not handed on yet
  size_t FChunkEnd = std::string::npos;   // the end of the last complete field to hand on
  bool FSkipping = false;                 // the field being scanned is too long: passed over
};

// The lines of a plain list as written; lines that are empty or blank (bytes below 33 only)
// are left out.
TStrArray FileListPlainNames(const std::string& Text);
// The string values of a DIF text (quoted lines, doubled quotes undone) that may name a file.
TStrArray FileListDIFNames(const std::string& Text);
// The same for one line: true when it holds such a value. A line too long to be read
// (TooLong: its first bytes) holds a value too long to name a file when it begins with a
// quote and may be a name.
bool FileListDIFLineName(std::string_view Line, std::string& Name, bool TooLong = false);
// The texts between the end of one tag and the start of the next (entities decoded, the
// named references of HTML 4 too) that may name a file.
TStrArray FileListHTMLNames(const std::string& Text);
// The same for a text handed over in pieces: Each (Name, TooLong) gets every name as it is
// found. A text between tags longer than MaxNameText is passed over without being held; when
// it may be a name, Each gets its first FileListMaxName + 1 bytes with TooLong.
class TFileListHTMLNameReader {
 public:
  static constexpr size_t MaxNameText = FileListMaxNameText;
  template <class F>
  void Feed(std::string_view Piece, F&& Each) {
    const size_t from = FBuf.size();
    FBuf.append(Piece);
    Names(from, false, Each);
  }
  template <class F>
  void Finish(F&& Each) {
    Names(FBuf.size(), true, Each);
  }

 private:
  // From: where the bytes not looked at yet begin (what is before holds no "<" but at 0).
  template <class F>
  void Names(size_t From, bool Last, F&& Each) {
    if (FSkipping) {
      const size_t lt = FBuf.find('<', From);
      if (lt == std::string::npos) {
        FBuf.clear();
        return;
      }
      FBuf.erase(0, lt);
      FSkipping = false;
      From = 0;
    }
    // What ends with the last "<" is complete; the rest waits for more.
    size_t lt = std::string::npos;
    if (Last) {
      lt = FBuf.size();
    } else {
      const size_t in = std::string_view(FBuf).substr(From).rfind('<');
      if (in != std::string_view::npos) lt = From + in;
    }
    if (lt == std::string::npos || lt == 0) {
      if (FBuf.size() > MaxNameText) {
        // A text that long names no file: pass over it up to the next tag. The text begins
        // after the end of the tag that FBuf begins in.
        const size_t gt = FBuf.find('>');
        std::string head = gt == std::string::npos ? std::string() : FBuf.substr(gt + 1, FileListMaxName + 1);
        if (head.size() > FileListMaxName && FileListTextMayBeName(head)) Each(head, true);
        FBuf.clear();
        FSkipping = true;
      }
      return;
    }
    const size_t cut = Last ? lt : lt + 1;
    for (std::string& n : FileListHTMLNames(FBuf.substr(0, cut))) Each(n, false);
    FBuf.erase(0, cut);
  }
  std::string FBuf;
  bool FSkipping = false;
};
// The entries of an M3U or M3U8 text; relative names are resolved against Folder.
TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder);
// The same line by line: every line that starts with "#" is a directive or a comment
// ("#EXTINF:" gives the duration, artist and title of the entry that follows), every other
// line that is not blank is an entry.
class TFileListM3UReader {
 public:
  explicit TFileListM3UReader(std::string AFolder) : FFolder(std::move(AFolder)) {}
  // True when the line is an entry (then in Entry, with the values the lines before it gave).
  // A line too long to be read (TooLong: its first bytes) is an entry too long to name a
  // file, unless it is a directive or a comment.
  bool Line(std::string_view Line, TFileListPlaylistEntry& Entry, bool TooLong = false);

 private:
  std::string FFolder, FArtist, FTitle;
  int32_t FDuration = 0;
};
// The entries of an EMP text: lines of at least eight "|"-separated fields, field 7 the name.
TFileListPlaylistEntries FileListEMPEntries(const std::string& Text);
// The same for one line: true when it is an entry. A line too long to be read (TooLong: its
// first bytes) is an entry too long to name a file.
bool FileListEMPEntry(std::string_view Line, TFileListPlaylistEntry& Entry, bool TooLong = false);

// A name may name a file: absolute ("/...", or a drive path "C:\..."; not the root alone),
// or relative with a "/".
bool FileListMayBeName(std::string_view S);
// The name as written, then its trimmed form when that differs and is not empty.
TStrArray FileListNameCandidates(std::string_view Name);
// Name resolved against Folder when relative (Folder absolute), then normalised: "." parts
// and repeated "/" go, ".." takes the part before it away (never above the root). A drive
// path ("C:\...") stays as it is.
std::string FileListResolveName(std::string_view Name, std::string_view Folder);
// The bytes form valid UTF-8.
bool FileListIsUTF8(std::string_view S);
