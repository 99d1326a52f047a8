#include "FileListViewImport.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ZelDocDOM.h"
#include "ZelTextFiles.h"

namespace {

TStrArray Lines(const std::string& Text) {
  TStrArray lines;
  ExplodeAtLineBreak(lines, Text);
  return lines;
}

bool IsBlank(std::string_view S) {
  for (char c : S)
    if (static_cast<unsigned char>(c) >= 33) return false;
  return true;
}

bool IsDrivePath(std::string_view S) {
  return S.size() >= 3 && ((S[0] | 0x20) >= 'a' && (S[0] | 0x20) <= 'z') && S[1] == ':' && S[2] == '\\';
}

// Splits at the first Separator; false when it does not occur.
bool SplitFirst(const std::string& S, const std::string& Separator, std::string& Before, std::string& After) {
  const size_t p = S.find(Separator);
  if (p == std::string::npos) return false;
  Before = S.substr(0, p);
  After = S.substr(p + Separator.size());
  return true;
}

// A name candidate of a text that holds more than names: the written form or the trimmed one
// may name a file.
void AddIfName(TStrArray& Out, std::string Text) {
  if (FileListTextMayBeName(Text)) Out.push_back(std::move(Text));
}

// The first bytes of a text too long to be read: longer than any name.
std::string_view HeadOf(std::string_view Text) { return Text.substr(0, FileListMaxName + 1); }

// The line break ExplodeAtLineBreak would choose for Text, of those that begin within its
// first Starts bytes (one may end in the bytes after them); 0 when none does.
TLineBreakID BreakStartingIn(std::string_view Text, size_t Starts) {
  for (const TLineBreakID id : {lbCRLF, lbLF, lbCR, lbNL, lbFF, lbNEL, lbLS, lbPS, lbVT})
    if (Text.find(LineBreakIDToStr(id)) < Starts) return id;
  return 0;
}

// Whether a table written with Quote, Separator and LineBreak could read as Text: a quote
// stands only where it opens a cell, doubled inside the quotes, or where it closes them just
// before a separator, a line break or the end. Quotes left open at the end are not held
// against it: the table's rules read the rest as their cell, and whether that cell swallows
// the table's rows is for its shape to tell (SwallowsRows). Where the text goes on after its
// end (not Ended), a mark its last bytes begin may be complete in it. A writer quotes every
// cell that holds the quote, so a table it wrote reads so with its own quote, and mostly not
// with another quote that it holds (amid a cell, or a cell of such quotes only).
bool ReadsAsWritten(std::string_view Text, char Quote, std::string_view Separator, std::string_view LineBreak,
                    bool Ended) {
  const size_t n = Text.size();
  // The length of Mark at At; 0 where it does not stand there.
  auto at = [&](size_t At, std::string_view Mark) -> size_t {
    const std::string_view there = Text.substr(At, Mark.size());
    return !Mark.empty() && Mark.substr(0, there.size()) == there && (there.size() == Mark.size() || !Ended)
               ? Mark.size()
               : 0;
  };
  bool cellStart = true;
  for (size_t i = 0; i < n;) {
    if (Text[i] == Quote) {
      if (!cellStart) return false;
      size_t close = i + 1;
      while ((close = Text.find(Quote, close)) < n - 1 && Text[close + 1] == Quote) close += 2;
      if (close >= n) return true;
      i = close + 1;
      if (i < n && !at(i, Separator) && !at(i, LineBreak)) return false;
      cellStart = false;
    } else if (const size_t mark = std::max(at(i, Separator), at(i, LineBreak))) {
      i += mark;
      cellStart = true;
    } else {
      ++i;
      cellStart = false;
    }
  }
  return true;
}

// Whether Text holds one of Bytes: a memchr for each, which outruns find_first_of.
bool HoldsAnyOf(std::string_view Text, std::string_view Bytes) {
  return std::any_of(Bytes.begin(), Bytes.end(), [Text](char C) { return Text.find(C) != std::string_view::npos; });
}

// Where the quotes that a quote at Open in Text opens close: at the next quote that is not
// doubled; npos where none closes them within the text. Where the text goes on after its
// end (not Ended), a quote that ends it may be the first of a doubled one.
size_t QuotesClose(std::string_view Text, char Quote, size_t Open, bool Ended) {
  const size_t n = Text.size();
  for (size_t from = Open + 1;;) {
    const size_t q = Text.find(Quote, from);
    if (q == std::string_view::npos || (q + 1 == n && !Ended)) return std::string_view::npos;
    if (q + 1 == n || Text[q + 1] != Quote) return q;
    from = q + 2;
  }
}

// The rows of a text as ExplodeCSVTable reads it with Quote, Separator and LineBreak (a quote
// opens quotes wherever it stands), one at a time. Separator and LineBreak are not empty.
class TTableRows {
 public:
  struct TRow {
    size_t Begin, End;  // End: where its line break stands, or the end of the text
    int64_t Cells;
    bool Complete;  // a line break ends it, or the end of a text that has ended
    bool OneLine;   // no quotes in it hold a line break
  };
  TTableRows(std::string_view Text, char Quote, std::string_view Separator, std::string_view LineBreak, bool Ended)
      : FText(Text), FQuote(Quote), FSeparator(Separator), FLineBreak(LineBreak), FEnded(Ended) {
    FMark[static_cast<unsigned char>(Quote)] = FMark[static_cast<unsigned char>(Separator[0])] =
        FMark[static_cast<unsigned char>(LineBreak[0])] = true;
  }
  bool Next(TRow& Row) {
    const size_t n = FText.size();
    if (FAt >= n) return false;
    Row.Begin = FAt;
    Row.Cells = 1;
    Row.OneLine = true;
    for (size_t i = FAt; i < n;) {
      const char c = FText[i];
      if (!FMark[static_cast<unsigned char>(c)]) {
        ++i;
      } else if (c == FQuote) {
        const size_t close = std::min(QuotesClose(FText, FQuote, i, FEnded), n);
        if (FText.substr(i + 1, close - i - 1).find(FLineBreak) != std::string_view::npos) Row.OneLine = false;
        i = close == n ? n : close + 1;
      } else if (FText.substr(i, FSeparator.size()) == FSeparator) {
        ++Row.Cells;
        i += FSeparator.size();
      } else if (FText.substr(i, FLineBreak.size()) == FLineBreak) {
        Row.End = i;
        Row.Complete = true;
        FAt = i + FLineBreak.size();
        return true;
      } else {
        ++i;
      }
    }
    Row.End = FAt = n;
    Row.Complete = FEnded;
    return true;
  }

 private:
  std::string_view FText;
  char FQuote;
  std::string_view FSeparator, FLineBreak;
  bool FEnded;
  bool FMark[256] = {};
  size_t FAt = 0;
};

// The runs in quotes of a text read with Quote that hold a line break of any kind (or the
// separator Splitting, where it is given), one at a time: from a quote to the quote that
// closes it, or to the end of the text. With Written, those a writer with the quote,
// Separator and LineBreak writes as a cell (the quote opens a cell, and the closing one ends
// it); else the others.
class TQuotedRuns {
 public:
  struct TRun {
    size_t Begin, End;  // the opening quote; the closing one, or the end of the text
  };
  TQuotedRuns(std::string_view Text, char Quote, std::string_view Separator, std::string_view LineBreak, bool Ended,
              std::string_view Splitting, bool Written)
      : FText(Text), FQuote(Quote), FSeparator(Separator), FLineBreak(LineBreak), FEnded(Ended),
        FSplitting(Splitting), FWritten(Written) {}
  bool Next(TRun& Run) {
    const size_t n = FText.size();
    for (size_t open; (open = FText.find(FQuote, FFrom)) != std::string_view::npos;) {
      Run.Begin = open;
      Run.End = std::min(QuotesClose(FText, FQuote, open, FEnded), n);
      FFrom = Run.End + 1;
      const std::string_view inside = FText.substr(open + 1, Run.End - open - 1);
      if (!HoldsAnyOf(inside, "\r\n") &&
          (FSplitting.empty() || inside.find(FSplitting) == std::string_view::npos))
        continue;
      const bool written =
          (open == 0 || EndsAt(open, FSeparator) || EndsAt(open, FLineBreak)) && Run.End < n &&
          (Run.End + 1 == n || BeginsAt(Run.End + 1, FSeparator) || BeginsAt(Run.End + 1, FLineBreak));
      if (written == FWritten) return true;
    }
    return false;
  }

 private:
  bool EndsAt(size_t At, std::string_view Mark) const {
    return At >= Mark.size() && FText.substr(At - Mark.size(), Mark.size()) == Mark;
  }
  bool BeginsAt(size_t At, std::string_view Mark) const { return FText.substr(At, Mark.size()) == Mark; }
  std::string_view FText;
  char FQuote;
  std::string_view FSeparator, FLineBreak;
  bool FEnded;
  std::string_view FSplitting;
  bool FWritten;
  size_t FFrom = 0;
};

// The number of cells of the table a text read with Quote shows: the one its complete rows
// of one line have most often (the smallest on a tie); 0 where it has no such row.
int64_t TableWidth(std::string_view Text, char Quote, std::string_view Separator, std::string_view LineBreak,
                   bool Ended) {
  std::map<int64_t, size_t> rowsOf;
  TTableRows::TRow row;
  for (TTableRows rows(Text, Quote, Separator, LineBreak, Ended); rows.Next(row);)
    if (row.Complete && row.OneLine) ++rowsOf[row.Cells];
  int64_t width = 0;
  size_t most = 0;
  for (const auto& [cells, count] : rowsOf)
    if (count > most) width = cells, most = count;
  return width;
}

// Whether Text read with Quote swallows rows of the table that Text read with Other shows
// (Separator and LineBreak guessed with Other, OwnSeparator and OwnLineBreak with Quote):
// quotes of Quote that no writer with it writes (opened amid a cell, closed amid one, or
// never closed) run over a line break, and the complete rows Other reads from the opening
// quote to the closing one are one at least and all have the table's number of cells. Where
// the text goes on after its end, quotes it ends in may close after it, as a cell of several
// lines does: they swallow rows only after a row of the table's shape. A writer with Quote
// quotes the cells of several lines it writes, so the quotes of a table it wrote are not
// looked at here.
bool SwallowsRows(std::string_view Text, char Quote, std::string_view OwnSeparator, std::string_view OwnLineBreak,
                  char Other, std::string_view Separator, std::string_view LineBreak, bool Ended) {
  if (Separator.empty() || LineBreak.empty() || OwnSeparator.empty() || OwnLineBreak.empty()) return false;
  const size_t n = Text.size();
  TQuotedRuns runs(Text, Quote, OwnSeparator, OwnLineBreak, Ended, {}, false);
  TQuotedRuns::TRun run;
  if (!runs.Next(run)) return false;
  const int64_t width = TableWidth(Text, Other, Separator, LineBreak, Ended);
  if (width == 0) return false;
  // The runs and the rows in their order: a row may lie where two runs lie.
  TTableRows rows(Text, Other, Separator, LineBreak, Ended);
  TTableRows::TRow row;
  bool haveRow = rows.Next(row), shapedBefore = false;
  do {
    for (; haveRow && row.End < run.Begin; haveRow = rows.Next(row))
      if (row.Complete && row.Cells == width) shapedBefore = true;
    if (run.End == n && !Ended && !shapedBefore) return false;
    // The complete rows Other reads from the opening quote to the closing one (a row the
    // quotes begin amid is the table's before them): the quotes swallow them where each has
    // the table's number of cells. Where the text goes on after its end, the quotes
    // swallow rows only where such a row lies in them: a cell of several lines that the
    // end cuts may read otherwise there.
    bool inside = false, shaped = true;
    for (; haveRow && row.Begin <= run.End; haveRow = rows.Next(row)) {
      if (row.End > run.End) break;
      if (row.Begin >= run.Begin && row.Complete) {
        inside = true;
        if (row.Cells != width) shaped = false;
      }
    }
    if (shaped && (inside || Ended)) return true;
  } while (runs.Next(run));
  return false;
}

// Whether Text read with Quote (Separator and LineBreak guessed with Quote) splits cells that
// a writer with Other writes (OtherSeparator and OtherLineBreak guessed with Other), quoted
// because they hold a line break or a separator (the quote opens the cell and the closing one
// ends it), into rows of other numbers of cells than the table's: the complete rows Quote
// reads where such a cell lies.
bool SplitsCells(std::string_view Text, char Quote, std::string_view Separator, std::string_view LineBreak,
                 char Other, std::string_view OtherSeparator, std::string_view OtherLineBreak, bool Ended) {
  if (Separator.empty() || LineBreak.empty() || OtherSeparator.empty() || OtherLineBreak.empty()) return false;
  TQuotedRuns runs(Text, Other, OtherSeparator, OtherLineBreak, Ended, Separator, true);
  TQuotedRuns::TRun run;
  if (!runs.Next(run)) return false;
  const int64_t width = TableWidth(Text, Quote, Separator, LineBreak, Ended);
  if (width == 0) return false;
  TTableRows rows(Text, Quote, Separator, LineBreak, Ended);
  TTableRows::TRow row;
  bool haveRow = rows.Next(row);
  do {
    for (; haveRow && row.End < run.Begin; haveRow = rows.Next(row)) {
    }
    for (; haveRow && row.Begin <= run.End; haveRow = rows.Next(row)) {
      if (row.Complete && row.Cells != width) return true;
      if (row.End > run.End) break;
    }
  } while (runs.Next(run));
  return false;
}

}  // namespace

bool FileListTextMayBeName(std::string_view S) {
  return !IsBlank(S) && (FileListMayBeName(S) || FileListMayBeName(TrimStr(S)));
}

bool FileListCellName(std::string_view Cell, std::string_view& Name, bool& TooLong) {
  if (!TooLong && Cell.size() > FileListMaxNameText) {
    Cell = HeadOf(Cell);
    TooLong = true;
  }
  Name = Cell;
  return FileListTextMayBeName(Cell);
}

size_t FileListTrimmedLength(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) < 33) --e;
  return e - b;
}

// ---------------------------------------------------------------------------
// Lines and table cells of a text in pieces
// ---------------------------------------------------------------------------

bool TFileListLineReader::Line(std::string_view Line, const TFileListTextFunc& Each) const {
  return Line.size() > FMaxLine ? Each(HeadOf(Line), true) : Each(Line, false);
}

bool TFileListLineReader::Lines(bool Last, const TFileListTextFunc& Each) {
  // The line break is told from the text as ExplodeAtLineBreak tells it, but from the first
  // window of MaxLine + 1 bytes that holds one (no line of a text without one in its first
  // window is read whole): what the text is cut into never depends on its pieces.
  const size_t window = FMaxLine + 1;
  while (FBreak.empty()) {
    const size_t have = FPos + FBuf.size(), end = FWindow + window;
    if (!Last && have < end + 2) break;  // the window and the bytes that may end a line break in it
    const size_t from = FWindow - FPos;
    if (const TLineBreakID found = BreakStartingIn(std::string_view(FBuf).substr(from, end + 2 - FWindow), window)) {
      FBreak = LineBreakIDToStr(found);
      FScanned = from;
    } else if (end >= have) {
      break;  // the whole text holds none
    } else {
      FWindow = end;
    }
  }
  if (FBreak.empty()) {
    // All is one line so far.
    if (Last) {
      if (!FSkipping && !FBuf.empty() && !Line(FBuf, Each)) return false;
      FBuf.clear();
      return true;
    }
    if (!FSkipping && FWindow > 0) {
      // Its first window holds no line break: longer than a line read whole.
      if (!Each(HeadOf(FBuf), true)) return false;
      FSkipping = true;
    }
    if (FSkipping) {
      // Only the window the line break is looked for in is kept.
      FBuf.erase(0, FWindow - FPos);
      FPos = FWindow;
    }
    return true;
  }
  size_t start = 0;
  for (size_t p = FBuf.find(FBreak, FScanned); p != std::string::npos; p = FBuf.find(FBreak, start)) {
    if (FSkipping) FSkipping = false;  // the end of a line passed over
    else if (!Line(std::string_view(FBuf).substr(start, p - start), Each)) return false;
    start = p + FBreak.size();
  }
  if (Last) {
    if (!FSkipping && start < FBuf.size() && !Line(std::string_view(FBuf).substr(start), Each)) return false;
    FBuf.clear();
    FScanned = 0;
    return true;
  }
  FBuf.erase(0, start);
  FPos += start;
  // The last bytes may begin a line break the next piece completes: the line is at least as
  // long as what comes before them.
  FScanned = FBuf.size() >= FBreak.size() ? FBuf.size() - (FBreak.size() - 1) : 0;
  if (!FSkipping && FScanned > FMaxLine) {
    if (!Each(HeadOf(FBuf), true)) return false;
    FSkipping = true;
  }
  if (FSkipping) {
    FBuf.erase(0, FScanned);
    FPos += FScanned;
    FScanned = 0;
  }
  return true;
}

TFileListCSVCellReader::TFileListCSVCellReader(std::string LineBreak, std::string Separator, std::string Quote,
                                               bool Guess, size_t MaxCell)
    : FLineBreak(std::move(LineBreak)), FSeparator(std::move(Separator)), FQuote(std::move(Quote)),
      FMaxCell(MaxCell) {
  if (!Guess) {
    Guessed();
    return;
  }
  // What the guess can choose from, and what it was given.
  auto mark = [&](char C) {
    if (!FMark[static_cast<unsigned char>(C)]) FMarks += C;
    FMark[static_cast<unsigned char>(C)] = true;
  };
  for (const char c : std::string_view("\r\n,;\t|'\"")) mark(c);
  for (const std::string* s : {&FLineBreak, &FSeparator, &FQuote})
    if (!s->empty()) mark((*s)[0]);
  // A cell holding such a run is too long, and its first bytes are all kept.
  const size_t longest = std::max(FMaxCell, FileListMaxName);
  FLongRun = longest < std::string::npos ? longest + 1 : longest;
  // The quotes the guess may choose (the given one, none of more than one byte, then the two
  // it chooses from); the text as it stands, a text for each of them and one for no quote.
  if (FQuote.size() == 1) FGuessQuotes = FQuote;
  for (const char q : {'"', '\''})
    if (FGuessQuotes.find(q) == std::string::npos) FGuessQuotes += q;
  FGuessTexts.resize(2 + FGuessQuotes.size());
  for (size_t k = 0; k < FGuessQuotes.size(); ++k)
    FGuessTexts[1 + k].Quote = 1u + static_cast<unsigned char>(FGuessQuotes[k]);
  FGuessTexts.back().Quote = TGuessText::NoQuote;
}

std::string_view TFileListCSVCellReader::FeedGuess(std::string_view Piece) {
  // The texts are guessed from at one place of the text: each takes the piece up to where
  // the first of them is complete (a text that took more gives the rest back).
  std::vector<std::pair<size_t, TGuessText::TState>> before;
  std::vector<size_t> took;
  while (!Piece.empty() && !FGuessed) {
    before.clear();
    took.clear();
    size_t upTo = Piece.size();
    for (TGuessText& t : FGuessTexts) {
      before.emplace_back(t.Bytes.size(), t.At);
      took.push_back(AppendForGuess(t, Piece));
      upTo = std::min(upTo, took.back());
    }
    for (size_t k = 0; k < FGuessTexts.size(); ++k) {
      if (took[k] <= upTo) continue;
      TGuessText& t = FGuessTexts[k];
      t.Bytes.resize(before[k].first);
      t.At = before[k].second;
      AppendForGuess(t, Piece.substr(0, upTo));
    }
    Piece.remove_prefix(upTo);
    const bool complete = std::any_of(FGuessTexts.begin(), FGuessTexts.end(),
                                      [](const TGuessText& T) { return T.Bytes.size() >= GuessBytes; });
    if (complete) GuessFormat(false);
    else break;
  }
  return FGuessed ? Piece : std::string_view();
}

size_t TFileListCSVCellReader::AppendForGuess(TGuessText& T, std::string_view Piece) const {
  // The bytes left out can neither end a cell nor switch the quotes for any format the guess
  // may choose (inside quotes, where doubled quotes are left out too: for that quote): the
  // cells after them are those of the whole text, and the cell they lie in stays longer
  // than any read whole, with the same first bytes.
  std::string& buf = T.Bytes;
  const size_t n = Piece.size();
  if (T.Quote == TGuessText::AsItStands) {
    const size_t take = std::min(n, GuessBytes - buf.size());
    buf.append(Piece.substr(0, take));
    return take;
  }
  const bool quoted = T.Quote != TGuessText::NoQuote;
  const char quote = static_cast<char>(T.Quote - 1);
  size_t i = 0;
  auto room = [&](size_t Run) {
    return std::min({Run, T.At.Run < FLongRun ? FLongRun - T.At.Run : 0, GuessBytes - buf.size()});
  };
  while (i < n) {
    if (buf.size() >= GuessBytes) {
      EndGuessBytes(T);
      return i;
    }
    if (T.At.QuotePending) {
      // The quote before this byte: doubled, a quote inside the quotes; else their end.
      T.At.QuotePending = false;
      if (Piece[i] == quote) {
        if (T.At.Run < FLongRun) {
          buf.append(2, quote);
          T.At.Run += 2;
        } else {
          T.At.Cut = true;
        }
        ++i;
        continue;
      }
      buf += quote;
      T.At.InQuotes = false;
      T.At.Run = 0;
      continue;
    }
    size_t j = i;
    if (T.At.InQuotes) {
      const size_t q = Piece.find(quote, i);
      j = q == std::string_view::npos ? n : q;
    } else {
      // Beyond what is kept of a run, the next mark is searched for mark by mark: a long run
      // passes at the speed of memchr.
      const size_t left = T.At.Run < FLongRun ? FLongRun - T.At.Run : 0;
      const size_t kept = left < n - i ? i + left : n;
      while (j < kept && !FMark[static_cast<unsigned char>(Piece[j])]) ++j;
      if (j == kept && j < n) {
        size_t end = n;
        for (const char m : FMarks)
          if (const void* at = std::memchr(Piece.data() + j, m, end - j))
            end = size_t(static_cast<const char*>(at) - Piece.data());
        j = end;
      }
    }
    const size_t keep = room(j - i);
    buf.append(Piece.substr(i, keep));
    T.At.Run += keep;
    if (keep < j - i && buf.size() >= GuessBytes) return i + keep;  // the rest as it is
    if (keep < j - i) T.At.Cut = true;
    if (j < n) {
      if (T.At.InQuotes) {
        T.At.QuotePending = true;
      } else {
        if (quoted && Piece[j] == quote) T.At.InQuotes = true;
        buf += Piece[j];
        T.At.Run = 0;
      }
      ++j;
    }
    i = j;
  }
  if (buf.size() >= GuessBytes) EndGuessBytes(T);
  return n;
}

void TFileListCSVCellReader::EndGuessBytes(TGuessText& T) {
  if (T.At.QuotePending) T.Bytes += static_cast<char>(T.Quote - 1);
  T.At.QuotePending = false;
}

bool TFileListCSVCellReader::GuessFormat(bool Last) {
  // A text that is not complete keeps a quote it holds back: the text goes on after it.
  if (Last)
    for (TGuessText& t : FGuessTexts) EndGuessBytes(t);
  auto complete = [&](const TGuessText& T) { return Last || T.Bytes.size() >= GuessBytes; };
  auto quoteOf = [](const TGuessText& T) { return std::string(1, static_cast<char>(T.Quote - 1)); };
  // The text cut for Quote among First to Last (Last where none is).
  auto textOf = [&](auto First, auto Last, const std::string& Quote) {
    return std::find_if(First, Last, [&](const TGuessText& T) { return quoteOf(T) == Quote; });
  };
  // The quote is Text's: the other texts go.
  auto keepOnly = [&](std::vector<TGuessText>::iterator Text) {
    TGuessText t = std::move(*Text);
    FGuessTexts.assign(1, std::move(t));
    FQuoteAwaitsRows = false;
    FQuoteGuessed = true;
  };
  struct TFormat {
    std::string LineBreak, Separator, Quote;
  };
  // The format guessed from T with Quote, or with the quote guessed too (GuessQuote; Quote
  // is the one it keeps when the text shows none).
  auto guessFrom = [&](const TGuessText& T, std::string Quote, bool GuessQuote) {
    TFormat f{FLineBreak, FSeparator, std::move(Quote)};
    std::string_view bytes = T.Bytes;
    std::string held;
    if (T.At.QuotePending) {
      held = T.Bytes + quoteOf(T);
      bytes = held;
    }
    GuessCSVFormat(bytes.substr(0, GuessBytes), true, true, GuessQuote, f.LineBreak, f.Separator, f.Quote, {}, {});
    return f;
  };
  // The quote alone of those the guess may choose whose reading of T keeps the table's
  // shape, with the line break and separator guessed for it, into Format: false where none
  // or more than one do. A quote breaks it where its quotes that no
  // writer with it writes swallow rows that another quote reads (SwallowsRows, with the line
  // break and separator guessed for that one), or where it splits cells that a writer with
  // another quote writes into rows the table does not have (SplitsCells, with those guessed
  // for it). T holds every mark of the bytes guessed from (the bytes as they stand, or the
  // text cut for no quote): what a run swallows lies in it. Ended: T holds the end of the
  // text.
  auto shapeQuote = [&](const TGuessText& T, bool Ended, TFormat& Format) {
    if (!HoldsAnyOf(T.Bytes, FGuessQuotes)) return false;  // every quote reads it alike
    std::vector<TFormat> formats;  // the line break and separator guessed for each quote
    for (const char q : FGuessQuotes) formats.push_back(guessFrom(T, std::string(1, q), false));
    size_t only = formats.size();
    for (size_t k = 0; k < FGuessQuotes.size(); ++k) {
      const char q = FGuessQuotes[k];
      const TFormat& own = formats[k];
      bool breaks = false;
      for (size_t o = 0; o < FGuessQuotes.size() && !breaks; ++o) {
        if (o == k) continue;
        const TFormat& f = formats[o];
        const char other = FGuessQuotes[o];
        breaks = SwallowsRows(T.Bytes, q, own.Separator, own.LineBreak, other, f.Separator, f.LineBreak, Ended) ||
                 SplitsCells(T.Bytes, q, own.Separator, own.LineBreak, other, f.Separator, f.LineBreak, Ended);
      }
      if (breaks) continue;
      if (only < formats.size()) return false;
      only = k;
    }
    if (only == formats.size()) return false;
    Format = std::move(formats[only]);
    return true;
  };
  // Where T reads as a table written with one quote alone of those the guess may choose (with
  // the line break and separator guessed for it), that format: a writer quotes every cell
  // that holds its quote, so a cell of another quote only, or one that holds it amid other
  // bytes, shows which quote it wrote with. T is complete.
  auto writtenWith = [&](const TGuessText& T, TFormat& Format) {
    size_t fitting = 0;
    for (const char q : FGuessQuotes) {
      TFormat f = guessFrom(T, std::string(1, q), false);
      if (ReadsAsWritten(T.Bytes, q, f.Separator, f.LineBreak, T.Bytes.size() < GuessBytes) && ++fitting == 1)
        Format = std::move(f);
    }
    return fitting == 1;
  };
  auto read = [&](TGuessText& T, TFormat F) {
    EndGuessBytes(T);
    FLineBreak = std::move(F.LineBreak);
    FSeparator = std::move(F.Separator);
    FQuote = std::move(F.Quote);
    FBuf = std::move(T.Bytes);
    std::vector<TGuessText>().swap(FGuessTexts);
    Guessed();
    return true;
  };
  if (!FQuoteGuessed && !FQuoteAwaitsRows) {
    // The text as it stands holds GuessBytes first: no other text holds more of it.
    const TGuessText& asItStands = FGuessTexts.front();
    if (!complete(asItStands)) return false;
    const auto texts = FGuessTexts.begin() + 1;
    if (std::none_of(texts, FGuessTexts.end(), [](const TGuessText& T) { return T.At.Cut; })) {
      // The quote whose reading alone keeps the table's shape; else the one the bytes give.
      TFormat f;
      if (!shapeQuote(asItStands, Last, f)) f = guessFrom(asItStands, FQuote, true);
      return read(FGuessTexts.front(), std::move(f));
    }
    // A cell longer than a cell read whole lies in the bytes guessed from: the rows after it
    // are looked at too. What the bytes as they stand show waits for them: the quote they
    // show they were written with, where they show one, else the one they give, where they
    // hold a quote and rows beside the long cell (a line break).
    TFormat f;
    if (writtenWith(asItStands, f)) {
      FWrittenQuote = f.Quote;
    } else if (HoldsAnyOf(asItStands.Bytes, FGuessQuotes) && HoldsAnyOf(asItStands.Bytes, "\r\n")) {
      f = guessFrom(asItStands, FQuote, true);
      if (textOf(texts, FGuessTexts.end() - 1, f.Quote) == FGuessTexts.end() - 1)
        return read(FGuessTexts.front(), f);  // a quote of more than one byte
      FRowsQuote = f.Quote;
    }
    FGuessTexts.erase(FGuessTexts.begin());
    FQuoteAwaitsRows = true;
  }
  if (FQuoteAwaitsRows) {
    // The text cut for no quote holds every mark and is complete first of the texts left, and
    // its cells are those of the whole text for any quote. The quote is the one alone whose
    // reading of it keeps the table's shape; else the one the bytes as they stand show they
    // were written with; else the one its rows show they were written with; else the one the
    // bytes as they stand give; else the one its rows' guess counts (the given one on a tie).
    TGuessText& rows = FGuessTexts.back();
    if (!complete(rows)) return false;
    const auto noQuote = FGuessTexts.end() - 1;
    TFormat f;
    if (!shapeQuote(rows, Last, f)) {
      if (!FWrittenQuote.empty()) f.Quote = FWrittenQuote;
      else if (!writtenWith(rows, f)) f = FRowsQuote.empty() ? guessFrom(rows, FQuote, true) : TFormat{{}, {}, FRowsQuote};
    }
    const auto cell = textOf(FGuessTexts.begin(), noQuote, f.Quote);
    if (cell == noQuote) return read(rows, f);  // a quote of more than one byte
    keepOnly(cell);
  }
  // The quote is its text's: the rest is guessed from it once it is complete.
  TGuessText& text = FGuessTexts.front();
  if (!complete(text)) return false;
  return read(text, guessFrom(text, quoteOf(text), false));
}

void TFileListCSVCellReader::Guessed() {
  FGuessed = true;
  for (const std::string* s : {&FLineBreak, &FSeparator, &FQuote})
    if (!s->empty() && FFirsts.find((*s)[0]) == std::string::npos) FFirsts += (*s)[0];
  FQuoteFirst = FQuote.empty() ? 0 : FFirsts.find(FQuote[0]);
}

bool TFileListCSVCellReader::Chunk(const TFileListTextFunc& Each) {
  if (FChunkEnd == std::string::npos) return true;
  TStrArray2D table;
  ExplodeCSVTable(table, std::string_view(FBuf).substr(FChunkStart, FChunkEnd - FChunkStart), FLineBreak,
                  FSeparator, FQuote);
  FChunkEnd = std::string::npos;
  for (const TStrArray& row : table)
    for (const std::string& cell : row)
      if (!Each(cell, false)) return false;
  return true;
}

bool TFileListCSVCellReader::TooLongCell(const TFileListTextFunc& Each) {
  std::string_view cell = std::string_view(FBuf).substr(FCellStart);
  if (!FQuote.empty() && cell.substr(0, FQuote.size()) == FQuote) cell.remove_prefix(FQuote.size());
  return Each(HeadOf(cell), true);
}

bool TFileListCSVCellReader::FieldEnd(size_t At, size_t Length, const TFileListTextFunc& Each) {
  if (FSkipping) {
    // The end of a cell passed over.
    FSkipping = false;
    FChunkStart = At + Length;
  } else if (At - FCellStart > FMaxCell) {
    if (!Chunk(Each) || !TooLongCell(Each)) return false;
    FChunkStart = At + Length;
  } else {
    FChunkEnd = At;
  }
  FCellStart = At + Length;
  return true;
}

bool TFileListCSVCellReader::Cells(bool Last, const TFileListTextFunc& Each) {
  if (!FGuessed) return true;
  // The table's reading rules, field by field: outside quotes a field separator, else a line
  // break, ends a field; a quote switches the quotes on or off wherever it stands. The last
  // bytes may begin a separator or a quote the next piece completes: they wait.
  const size_t s = FSeparator.size(), l = FLineBreak.size(), q = FQuote.size();
  const size_t longest = std::max({s, l, q});
  const size_t keep = Last || longest == 0 ? 0 : longest - 1;
  const size_t limit = FBuf.size() > keep ? FBuf.size() - keep : 0;
  // The next place of each byte that may begin a separator, line break or quote, each
  // searched on from where it was found last: one pass over the text for each.
  size_t next[3] = {0, 0, 0};
  auto nextOf = [&](size_t k, size_t From) {
    if (next[k] < From) next[k] = FBuf.find(FFirsts[k], From);
    return next[k];
  };
  size_t i = FScan;
  while (i < limit) {
    size_t at = std::string::npos;
    if (FQuoted) {
      at = nextOf(FQuoteFirst, i);
    } else {
      for (size_t k = 0; k < FFirsts.size(); ++k) at = std::min(at, nextOf(k, i));
    }
    if (at >= limit) {
      i = limit;
      break;
    }
    i = at;
    if (!FQuoted && s > 0 && FBuf.compare(i, s, FSeparator) == 0) {
      if (!FieldEnd(i, s, Each)) return false;
      i += s;
    } else if (!FQuoted && l > 0 && FBuf.compare(i, l, FLineBreak) == 0) {
      if (!FieldEnd(i, l, Each)) return false;
      i += l;
    } else if (q > 0 && FBuf.compare(i, q, FQuote) == 0) {
      FQuoted = !FQuoted;
      i += q;
    } else {
      ++i;
    }
  }
  // (A separator at the end may reach into the bytes that wait.)
  FScan = std::max(FScan, i);
  if (Last) {
    // The text's end ends the last field, which is handed on when it is not empty.
    if (!FSkipping) {
      if (FBuf.size() - FCellStart > FMaxCell) {
        if (!Chunk(Each) || !TooLongCell(Each)) return false;
      } else {
        if (FCellStart < FBuf.size()) FChunkEnd = FBuf.size();
        if (!Chunk(Each)) return false;
      }
    }
    FBuf.clear();
    FScan = FCellStart = FChunkStart = 0;
    FSkipping = false;
    return true;
  }
  // What is complete is handed on; the field being scanned stays (while it is passed over,
  // only what is not scanned yet).
  if (!Chunk(Each)) return false;
  FBuf.erase(0, FCellStart);
  FScan -= FCellStart;
  FCellStart = FChunkStart = 0;
  if (!FSkipping && FScan > FMaxCell) {
    if (!TooLongCell(Each)) return false;
    FSkipping = true;
  }
  if (FSkipping) {
    FBuf.erase(0, FScan);
    FScan = 0;
  }
  return true;
}

bool FileListMayBeName(std::string_view S) {
  // The root or a bare drive alone is no name of a file.
  if (S.size() < 2 || IsBlank(S) || (IsDrivePath(S) && S.size() == 3)) return false;
  return IsDrivePath(S) || S.find('/') != std::string_view::npos;
}

TStrArray FileListNameCandidates(std::string_view Name) {
  TStrArray out{std::string(Name)};
  std::string t = TrimStr(Name);
  if (!t.empty() && t.size() != Name.size()) out.push_back(std::move(t));
  return out;
}

std::string FileListResolveName(std::string_view Name, std::string_view Folder) {
  if (IsDrivePath(Name)) return std::string(Name);
  std::string full;
  if (!Name.empty() && Name[0] == '/') {
    full = Name;
  } else {
    full.reserve(Folder.size() + 1 + Name.size());
    full = Folder;
    full += '/';
    full += Name;
  }
  const bool absolute = !full.empty() && full[0] == '/';
  std::vector<std::string_view> parts;
  LexicalPathParts(full, parts);
  std::string out;
  out.reserve(full.size());
  if (absolute) out += '/';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  if (out.empty()) out = ".";
  return out;
}

bool FileListIsUTF8(std::string_view S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(S[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

TStrArray FileListPlainNames(const std::string& Text) {
  TStrArray out;
  for (std::string& line : Lines(Text))
    if (!IsBlank(line)) out.push_back(std::move(line));
  return out;
}

bool FileListDIFLineName(std::string_view Line, std::string& Name, bool TooLong) {
  // Every string value stands on a line of its own, in double quotes, a quote inside it
  // doubled.
  if (TooLong) {
    if (Line.empty() || Line.front() != '"' || !FileListTextMayBeName(Line.substr(1))) return false;
    Name = Line.substr(1);
    return true;
  }
  if (Line.size() < 2 || Line.front() != '"' || Line.back() != '"') return false;
  std::string value;
  value.reserve(Line.size() - 2);
  for (size_t i = 1; i + 1 < Line.size(); ++i) {
    value += Line[i];
    if (Line[i] == '"' && i + 2 < Line.size() && Line[i + 1] == '"') ++i;
  }
  TStrArray one;
  AddIfName(one, std::move(value));
  if (one.empty()) return false;
  Name = std::move(one.front());
  return true;
}

TStrArray FileListDIFNames(const std::string& Text) {
  TStrArray out;
  std::string name;
  for (const std::string& line : Lines(Text))
    if (FileListDIFLineName(line, name)) out.push_back(std::move(name));
  return out;
}

TStrArray FileListHTMLNames(const std::string& Text) {
  TStrArray out;
  size_t p = Text.find('>');
  while (p != std::string::npos) {
    const size_t lt = Text.find('<', p + 1);
    if (lt == std::string::npos) break;
    if (lt > p + 1) AddIfName(out, DOMDecodeHTMLEntities(std::string_view(Text).substr(p + 1, lt - p - 1)));
    p = Text.find('>', lt + 1);
  }
  return out;
}

bool TFileListM3UReader::Line(std::string_view Line, TFileListPlaylistEntry& Entry, bool TooLong) {
  if (TooLong && (Line.empty() || Line[0] != '#')) {
    // An entry, but no name: the values before it were its values.
    Entry = TFileListPlaylistEntry();
    Entry.FileName = Line;
    Entry.TooLong = true;
    FArtist.clear();
    FTitle.clear();
    FDuration = 0;
    return true;
  }
  if (TooLong) return false;  // a directive or a comment too long to be read
  if (!Line.empty() && Line[0] == '#') {
    if (Line.substr(0, 8) != "#EXTINF:") return false;  // any other directive, or a comment
    std::string before, after;
    if (!SplitFirst(std::string(Line.substr(8)), ",", before, after)) return false;
    int32_t seconds = 0;
    if (TryStrToInt(TrimStr(before), seconds)) FDuration = seconds;
    std::string a, t;
    if (SplitFirst(TrimStr(after), " - ", a, t)) {
      FArtist = TrimStr(a);
      FTitle = TrimStr(t);
    }
    return false;
  }
  if (IsBlank(Line)) return false;
  Entry = TFileListPlaylistEntry();
  Entry.FileName = FileListResolveName(Line, FFolder);
  Entry.Artist = std::move(FArtist);
  Entry.Title = std::move(FTitle);
  Entry.Duration = FDuration;
  FArtist.clear();
  FTitle.clear();
  FDuration = 0;
  return true;
}

TFileListPlaylistEntries FileListM3UEntries(const std::string& Text, const std::string& Folder) {
  TFileListPlaylistEntries out;
  TFileListM3UReader reader(Folder);
  TFileListPlaylistEntry e;
  for (const std::string& line : Lines(Text))
    if (reader.Line(line, e)) out.push_back(std::move(e));
  return out;
}

bool FileListEMPEntry(std::string_view Line, TFileListPlaylistEntry& Entry, bool TooLong) {
  if (TooLong) {
    Entry = TFileListPlaylistEntry();
    Entry.FileName = Line;
    Entry.TooLong = true;
    return true;
  }
  TStrArray f;
  Explode(f, "|", Line);
  if (f.size() < 8) return false;
  Entry = TFileListPlaylistEntry();
  Entry.FileName = f[7];
  Entry.Artist = f[0];
  Entry.Title = f[1];
  Entry.Duration = DurationTextToSeconds(f[2], ":");
  Entry.Album = f[3];
  Entry.Track = f[4];
  Entry.Year = f[5];
  Entry.Genre = f[6];
  return true;
}

TFileListPlaylistEntries FileListEMPEntries(const std::string& Text) {
  TFileListPlaylistEntries out;
  TFileListPlaylistEntry e;
  for (const std::string& line : Lines(Text))
    if (FileListEMPEntry(line, e)) out.push_back(std::move(e));
  return out;
}
