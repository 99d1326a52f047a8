// The counter's pipeline without any GUI: the Count command, the result rows,
// the result table text and the counter reset. The main window fills
// TCounterOptions from its settings, calls TWordCounter and shows what it
// returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZelArrayObjects.h"
#include "ZelBasic.h"
#include "ZelTextFiles.h"

// Default of the exclude list: punctuation, quotes, symbols and the digits.
extern const char* const CounterDefaultExcludeChars;

// The counter's options, one field per settings item (item ID in brackets).
struct TCounterOptions {
  int32_t CountType = 1;         // [33] 0 words, 1-6 letter groups of that length, 7 syllables
  bool CountBlanks = false;      // [43]
  bool CountPositions = false;   // [44]
  bool ResetCounter = true;      // [45] each count replaces the result
  bool UseExclude = true;        // [47]
  std::string ExcludeChars = CounterDefaultExcludeChars;  // [48]
  bool UseOnly = false;          // [49]
  std::string OnlyChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // [50]
  bool UseRegex = false;         // [61]
  std::string RegexExpr;         // [62]
  bool RegexBrackets = true;     // [63] count the groups instead of whole matches
  bool RegexShowMatches = false; // [64]
  bool CombineLowUp = true;      // [66]
  bool ReplaceUmlauts = false;   // [67]
  bool ReplaceAccents = false;   // [68]
  bool ReplaceCapitalSharpS = false;    // [69] with case merging count "ß" as "SS"
  bool AlwaysCountSmallSharpS = false;  // [70] with case merging keep "ß"
  int32_t Sorting = 0;           // [72] 0 char_up, 1 char_down, 2 freq_up, 3 freq_down, 4 occurence, 5 char_list
  bool ShowNumber = true;        // [80]
  bool ShowFrequency = true;     // [81]
  bool ShowTotal = true;         // [82]
  bool AddAllCountedChars = false;  // [83]
  int32_t MinLength = 1;         // [85] read as GetSettingInt
  double MinFrequencyPercent = 0;   // [86] read as GetSettingFloat (used when MinIsPercent)
  int32_t MinFrequencyAbsolute = 0; // [86] read as GetSettingInt (used otherwise)
  bool MinIsPercent = true;      // [87]
  std::string OnlyStartingWith;  // [88]
  std::string OnlyEndingWith;    // [89]
  std::string OnlyContaining;    // [90]
  bool OnlyCaseSensitive = true; // [91]
  bool OnlyRegex = false;        // [92]
  bool OldBasis = true;          // [94] percentages of all counted items
  int32_t PercentDecimalPlaces = 2;  // [95] clamped to 0..18
  std::string DecimalSeparator = std::string(1, GetDecimalSeparator());  // the system's
};

// What the Count command asks the window to show.
struct TCountResult {
  bool Counted = false;        // the result changed and OutputText is the new table
  std::string OutputText;      // the counter output memo's new text
  std::string MessageCaption;  // non-empty: show a message box with this caption ...
  std::string Message;         // ... and this text
  bool MessageIsError = false; // error icon (else information icon)
  // The steps the command's regular-expression searches took together (extraction and
  // result filters share one budget, see TRegexBudget).
  int64_t MatchSteps = 0;
};

class TWordCounter {
 public:
  TWordCounter();

  // The cumulative result and the sum of its counts right after the last count.
  std::unique_ptr<TIntStrArrayObj> GlobalErg;
  int64_t GlobalErgTotal = 0;

  // Called with the extracted text when option 64 is on, before counting goes
  // on (the window shows it in its text dialog with caption entry 92).
  std::function<void(const std::string& Matches)> OnShowMatches;

  // The Count command on Text. A command that fails (a pattern that does not compile, or
  // searches that spend the whole step budget) leaves the result as it was.
  TCountResult Count(const std::string& Text, const TCounterOptions& Opt);
  // The same for a text that is the command's own (the input box's text, taken for
  // this count): it is freed as soon as it is counted, before the sort and the table
  // take their room.
  TCountResult Count(std::string&& Text, const TCounterOptions& Opt);
  // One row per item of GlobalErg: item, count (option 80), percentage (81).
  void GlobalErgAsStrArray2D(const TCounterOptions& Opt, TStrArray2D& Rows) const;
  // The result table as shown in the output memo (with the total row).
  std::string CountAusgabe(const TCounterOptions& Opt) const;
  // Empties GlobalErg (GlobalErgTotal keeps its value); the window empties its memo.
  void ResetCounter();
  // Writes the table the last count showed (its OutputText, while the result has not
  // changed since) into the file FileName as WriteTextFile writes a text in Encoding: made
  // into the file piece by piece, never whole in memory. False when there is no such
  // table (nothing counted since the last reset) or the file could not be written; the old
  // file is then left as it was. Replaced receives how many characters the encoding could
  // not hold.
  bool SaveShownTable(const std::string& FileName, TEncodingID Encoding, bool WriteBOM,
                      int64_t* Replaced = nullptr) const;
  bool HasShownTable() const { return FShown; }

  // Largest number of letter groups a character list may expand into.
  static constexpr int64_t MaxLetterGroupList = 5'000'000;

 private:
  class TTable;
  // Owned: the text's memory, freed once counted (null: the caller's text).
  TCountResult CountText(const std::string& Input, std::string* Owned, const TCounterOptions& Opt);
  std::string Ausgabe(const TCounterOptions& Opt, const std::string& TotalCaption) const;
  // What the last count's table was made with.
  bool FShown = false;
  TCounterOptions FShownOpt;
  std::string FShownCaption;
  // The words cumulative counts sorted by item met so far, for the next such count.
  TKeptWords FKept;
};

// Percentage text: Count / Base * 100 with Decimals decimals (clamped to
// 0..18) and the given decimal separator, followed by "%"; 0 when Base <= 0.
std::string FormatCounterPercent(int64_t Count, int64_t Base, int32_t Decimals,
                                 const std::string& DecimalSeparator);
