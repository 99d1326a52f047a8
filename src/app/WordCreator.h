// The word creator: syllable list, syllable frequency array, readability rules,
// word assembly and the Create command, without any GUI. The main window owns one
// TWordCreator; its Create button hands the texts of its controls and the creator
// options to CreateWords and shows what comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZelArrayObjects.h"

// ---------------------------------------------------------------------------
// Syllable frequency array

// Position kinds of a syllable-list entry.
constexpr int32_t spkAnywhere = 0;   // any position
constexpr int32_t spkStart = 10;     // "B": first position
constexpr int32_t spkEnd = 11;       // "E": last position
constexpr int32_t spkMiddle = 20;    // "M": neither first nor last
constexpr int32_t spkFirstN = 30;    // "L": first p positions
constexpr int32_t spkLastN = 31;     // "R": last p positions
constexpr int32_t spkExact = 40;     // "P": exactly position p

struct TSilbenFrequencyItem {
  std::string Syllable;
  int32_t Frequency = 0;
  int64_t CumulativeFrequency = 0;  // 64 bits: sums of many large frequencies never wrap
  int32_t PositionKind = spkAnywhere;
  int32_t PositionParam = 0;
  bool Used = false;
};
using TSilbenFrequencyArray = std::vector<TSilbenFrequencyItem>;

// The parsed frequency part of a syllable list line (the text before its first blank).
struct TFrequencySpec {
  int32_t Frequency = 0;
  int32_t PositionKind = spkAnywhere;
  int32_t PositionParam = 0;
};

// Tries the seven forms of a frequency in order; true when one fits.
bool ParseFrequencySpec(const std::string& freqText, TFrequencySpec& result);
// Splits a syllable-list line at its first blank and parses its frequency part.
// False for a line without a blank, with an empty syllable or an unknown form.
bool ParseSyllableListLine(const std::string& line, std::string& syllable, TFrequencySpec& freqText);
// True when an entry with this position rule may stand at pos (1-based) in a word of len.
bool SyllablePositionAllowed(int32_t kind, int32_t param, int64_t pos, int64_t len);
// Splits a memo text into its lines; CR LF, LF and CR all end a line.
std::vector<std::string> SplitMemoLines(const std::string& text);

// ---------------------------------------------------------------------------
// Readability rules: an ordered list of keys, each with its list of allowed beginnings.

// The rule text the settings start with: vowels may be followed by consonants,
// consonants by vowels.
const std::string& DefaultReadabilityRules();

// ---------------------------------------------------------------------------
// Word length and number of words

struct TWordLengthSpec {
  int32_t L = 0;  // fixed length (A = B = 0)
  int32_t A = 0;  // range start (L = 0)
  int32_t B = 0;  // range end
  bool IsRange() const { return A != 0 || B != 0; }
  int32_t MaxLength() const { return L > B ? L : B; }
};

// Bounds beyond which a length or number is refused as invalid.
constexpr int64_t MaxCreatorWordLength = 10000;
constexpr int64_t MaxCreatorWordCount = 10000000;
constexpr int64_t MaxCreatorSyllablesPerRun = 100000000;

// A fixed length or a range "A-B"; a reversed range reads from the smaller to the larger
// number. False for anything else and for lengths beyond MaxCreatorWordLength.
bool ParseWordLength(const std::string& text, TWordLengthSpec& result);

// ---------------------------------------------------------------------------
// The Create command

// The creator settings, filled by the caller from the settings store.
struct TCreatorOptions {
  bool ClearListBeforeCreation = false;         // 16 "clearlist_beforecreation"
  bool ReadableWords = true;                    // 18 "readable_words"
  bool WordsBeside = false;                     // 11 "wordsbeside"
  bool InsertLineBreakBetweenCreations = false; // 13 "insert_linebreak_betweencreations"
  std::string WordsBesideBetweenChar = " ";     // 12 "wordsbeside_betweenchar"
  bool ReadableIfNoRule = true;                 // 19 "readable_ifnorule"
  bool SyllableOncePerWord = false;             // 20 "syllableonceperword"
  int32_t Writing = 0;                          // 4 "writing": 0 likelist, 1 uppercase,
                                                //   2 random, 3 firstuppercase, 4 lowercase
  bool UseLineBreakChar = false;                // 14 "use_linebreakchar"
  std::string LineBreakChar = "/nl";            // 15 "linebreakchar"
  std::string ReadabilityRules = DefaultReadabilityRules();  // 21 "readabilityrules"
};

// Setting IDs of the options above, for callers that fill TCreatorOptions.
enum TCreatorSettingID : int32_t {
  csWriting = 4,
  csWordsBeside = 11,
  csWordsBesideBetweenChar = 12,
  csInsertLineBreakBetweenCreations = 13,
  csUseLineBreakChar = 14,
  csLineBreakChar = 15,
  csClearListBeforeCreation = 16,
  csReadableWords = 18,
  csReadableIfNoRule = 19,
  csSyllableOncePerWord = 20,
  csReadabilityRules = 21,
};

// Fills the options from the settings store's typed getters (by item ID), in the order
// the Create command reads them: 16, 18, 11, 13, 12, 19, 20, 4, then 14, 15 and 21.
TCreatorOptions CreatorOptionsFromSettings(const std::function<bool(int32_t)>& getBool,
                                           const std::function<std::string(int32_t)>& getStr,
                                           const std::function<int32_t(int32_t)>& getInt);

// One message box: its parts (UI string table entries) and the joined text.
struct TCreatorMessage {
  bool IsError = true;           // error icon; false: information icon
  int32_t CaptionEntry = 8;      // 8 "Error" or 1 "Information"
  std::vector<int32_t> Entries;  // the entries the text is made of, in order
  std::string Text;              // parts joined by CR LF CR LF (1009 followed by the positions)
};

struct TCreateResult {
  std::string OutputText;                 // the new text of the output memo
  std::vector<TCreatorMessage> Messages;  // to show in this order (a notice may precede the words)
  bool Completed = false;                 // all words were made
  int64_t CaretPosition = -1;             // characters of OutputText when completed, else -1
  int64_t WordsCreated = 0;
};

// The text of a UI string table entry, as the messages use it.
std::string CreatorMessageEntryText(int32_t entry);

// ---------------------------------------------------------------------------

class TWordCreator {
 public:
  TWordCreator();
  ~TWordCreator();
  TWordCreator(const TWordCreator&) = delete;
  TWordCreator& operator=(const TWordCreator&) = delete;

  TSilbenFrequencyArray GlobalSFA;
  int64_t GlobalSFATotal = 0;
  TKeyStrArrayArrayObj GlobalLesbarRegeln;

  // Syllable frequency array
  void CreateSilbenFrequencyArray(const std::string& memoText, bool useLineBreakChar,
                                  const std::string& lineBreakChar);
  int32_t AddToSyllableList(const std::string& syllable, int32_t frequency, int32_t positionKind,
                            int32_t positionParam);
  static int32_t CheckSyllableListForFrequencies(const std::string& memoText);
  bool CheckSyllableListIfLesbar() const;
  bool CheckSyllableListForPositions(int32_t wordLength, std::string& missing) const;
  int32_t GetSyllablePositionFromGlobalSFA(int64_t r);
  int32_t FindSyllablePosInGlobalSFA(int32_t pos, int32_t wordLength, bool oncePerWord);

  // Readability rules
  void CreateGlobalLesbarRegeln(const std::string& ruleText);
  bool ReadabilityCheck(const std::string& word, const std::string& candidate,
                        bool allowIfNoRule) const;

  // Word assembly; a failed word is the one-character string "\0".
  void CreateWord(int32_t length, bool readable, bool allowIfNoRule, bool oncePerWord,
                  std::string& word);

  // The Create command.
  TCreateResult CreateWords(const std::string& syllableListText, const std::string& outputText,
                            const std::string& lengthText, const std::string& numberText,
                            const TCreatorOptions& options);

  // Draw attempts per position, and readability candidates per position.
  static constexpr int32_t MaxDrawAttempts = 200000;
  static constexpr int32_t MaxReadabilityTests = 200001;

 private:
  struct TIndex;
  std::unique_ptr<TIndex> FIndex;
  void SyncDrawIndex();
  bool AnyDrawableAt(int32_t pos, int32_t wordLength, bool oncePerWord);
  void SyncReadIndex();
  int32_t LongestKeyEnding(const std::string& word) const;
  // LongestKeyEnding of a word whose last syllable is GlobalSFA[lastSyllable],
  // looked up once per syllable where no key is longer than it.
  int32_t LongestKeyEndingAfter(const std::string& word, int32_t lastSyllable) const;
  bool FastReadabilityCheck(int32_t keyEntry, int32_t candidate, bool allowIfNoRule);
  int32_t DrawAt(int32_t pos, int32_t wordLength, bool oncePerWord, bool& feasible);
  bool BuildWord(int32_t length, bool readable, bool allowIfNoRule, bool oncePerWord,
                 std::string& word);
  bool AnyReadableAt(int32_t pos, int32_t wordLength, bool oncePerWord, int32_t keyEntry,
                     bool allowIfNoRule);
};
