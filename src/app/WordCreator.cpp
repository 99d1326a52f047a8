/*
 * Builds random words out of a weighted syllable list. CreateWords checks the inputs, turns the
 * list text into GlobalSFA and the rule text into GlobalLesbarRegeln, tests whether the list can
 * serve the wanted length, then lets BuildWord assemble each word. BuildWord draws one syllable
 * per position through DrawAt and, for readable words, filters the draws with
 * FastReadabilityCheck. Derived lookup tables live in FIndex: SyncDrawIndex and SyncReadIndex
 * bring them in step with the arrays, and SyncReadIndex has to run before BuildWord is asked for
 * readable words.
 */
#include "WordCreator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "SprResGlobal.h"
#include "ZelBasic.h"

namespace {

// Shared by all TWordCreator objects and only counted up, so each list change gets a number of its
// own and an index built for an earlier list can be told from the current one.
uint64_t g_versionCounter = 0;

std::string Trim(const std::string& s) { return TrimStr(s); }
// The creator's integer test: an integer text shorter than 256 bytes.
bool IsInteger(const std::string& s, int32_t& value) { return s.size() < 256 && TryStrToInt(s, value); }
int64_t RandomBelow(int64_t bound) { return RandomInt64(bound); }

const char kCRLF[] = "\r\n";
const char kParagraph[] = "\r\n\r\n";

// The first and the last UTF-8 character of a non-empty text; a byte that does not
// start a well-formed sequence is a character of its own.
size_t SequenceLength(const std::string& s, size_t i) {
  // Read as unsigned because char may be signed: a negative byte would pass the test against 0x80
  // and every multi-byte character would fall apart into single bytes.
  unsigned char c = s[i];
  size_t n;
  // The lead byte alone fixes the length: for "ß" (C3 9F) n becomes 2. Continuation bytes and the
  // bytes C0, C1 and F5 upwards cannot start a sequence and end in the last branch.
  if (c < 0x80) return 1;
  else if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 1;
  // A sequence cut off by the end of the text counts as a single byte; this test also keeps the
  // loop below inside the string.
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}
std::string FirstChar(const std::string& s) { return s.substr(0, SequenceLength(s, 0)); }
// Steps back two to four bytes to the nearest byte that is no continuation byte and accepts it
// only if its sequence reaches exactly to the end. For "aß" the byte C3 is found at back = 2 with
// length 2, so "ß" is returned; for "ab" the byte 'a' has length 1, so the last byte alone is
// returned.
std::string LastChar(const std::string& s) {
  size_t n = s.size();
  for (size_t back = 2; back <= 4 && back <= n; ++back) {
    size_t start = n - back;
    unsigned char c = s[start];
    if ((c & 0xC0) == 0x80) continue;
    if (SequenceLength(s, start) == back) return s.substr(start);
    break;
  }
  return s.substr(n - 1);
}

// Counts UTF-8 characters, not bytes, and cannot stall on malformed text because SequenceLength
// returns at least 1.
int64_t CountCharacters(const std::string& s) {
  int64_t n = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
  return n;
}

// The output memo as lines joined by CR LF. An empty text holds no line yet, but after
// an empty line has been added it holds one, so hasLines is kept beside the text.
void AddMemoLine(std::string& memo, bool& hasLines, const std::string& line) {
  if (!hasLines) {
    memo = line;
    hasLines = true;
  } else {
    memo += kCRLF;
    memo += line;
  }
}

// The transparent hash, together with equal_to<>, lets find take a string_view, so the index can
// probe parts of words and syllables without making a string for each probe.
struct StringViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
using TStringIndexMap = std::unordered_map<std::string, int32_t, StringViewHash, std::equal_to<>>;
using TStringSet = std::unordered_set<std::string, StringViewHash, std::equal_to<>>;

// An empty head never matches, while EndsWith accepts an empty tail for every text. The rules
// depend on this difference: an empty key ends every word but begins no candidate, and an empty
// item permits nothing.
bool BeginsWith(const std::string& text, const std::string& head) {
  return !head.empty() && text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Attempts after which a draw or a readability loop checks whether it can succeed at all.
constexpr int32_t kFeasibilityCheckAfter = 16;
// Memory the cached readability rows may take, in bits.
constexpr size_t kRowBitBudget = size_t(512) * 1024 * 1024;

}  // namespace

// ---------------------------------------------------------------------------
// Line format

bool ParseFrequencySpec(const std::string& freqText, TFrequencySpec& result) {
  int32_t v = 0;
  // A bare number is a frequency without a position rule.
  if (IsInteger(freqText, v)) {
    result = {v, spkAnywhere, 0};
    return true;
  }
  static const struct { char Letter; int32_t Kind; } removeForms[] = {
      {'B', spkStart}, {'E', spkEnd}, {'M', spkMiddle}};
  // Each pass strips one letter wherever it stands and wants a number from what is left, so "5B"
  // and "B5" both give frequency 5 at the word start. "5BE" fails in every pass because the other
  // letter remains.
  for (const auto& f : removeForms) {
    std::string rest;
    rest.reserve(freqText.size());
    for (char c : freqText)
      if (c != f.Letter) rest += c;
    if (IsInteger(Trim(rest), v)) {
      result = {v, f.Kind, 0};
      return true;
    }
  }
  static const struct { char Letter; int32_t Kind; } splitForms[] = {
      {'L', spkFirstN}, {'R', spkLastN}, {'P', spkExact}};
  for (const auto& f : splitForms) {
    // The letter separates the frequency from the parameter: "10L3" gives frequency 10 within the
    // first 3 positions. The parameter's range is not checked here; a value such as 0 simply
    // matches no position for L, R or P.
    size_t p = freqText.find(f.Letter);
    if (p == std::string::npos) continue;
    int32_t param = 0;
    if (IsInteger(Trim(freqText.substr(0, p)), v) && IsInteger(Trim(freqText.substr(p + 1)), param)) {
      result = {v, f.Kind, param};
      return true;
    }
  }
  return false;
}

// Splits at the first blank only, and the rest is taken untrimmed, so further blanks belong to the
// syllable. The syllable is written only after the frequency has parsed, so a rejected line leaves
// the caller's string alone.
bool ParseSyllableListLine(const std::string& line, std::string& syllable, TFrequencySpec& freqText) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos || blank + 1 >= line.size()) return false;
  if (!ParseFrequencySpec(line.substr(0, blank), freqText)) return false;
  syllable = line.substr(blank + 1);
  return true;
}

// Positions count syllables from 1, and len is the word's length in syllables. With len 5 and
// param 2, spkLastN allows 4 and 5, since both are greater than 3. spkMiddle allows nothing in
// words of fewer than three syllables. The 64-bit pos and len keep len - param from overflowing.
bool SyllablePositionAllowed(int32_t kind, int32_t param, int64_t pos, int64_t len) {
  switch (kind) {
    case spkAnywhere: return true;
    case spkStart: return pos == 1;
    case spkEnd: return pos == len;
    case spkMiddle: return pos > 1 && pos < len;
    case spkFirstN: return pos <= param;
    case spkLastN: return pos > len - param;
    case spkExact: return pos == param;
    default: return false;
  }
}

std::vector<std::string> SplitMemoLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is one break; without this skip it would produce an extra empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A break at the very end opens no further line, so "a\r\n\r\nb\r\n" gives "a", "" and "b".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// ---------------------------------------------------------------------------
// Rule table

const std::string& DefaultReadabilityRules() {
  static const std::string vowels =
      "A|E|I|O|U|Ä|Ö|Ü|Α|А|Е|Ё|И|О|У|Ы|Э|Ε|Η|Ι|Ο|Υ|Ω|À|Á|Â|Ã|Ä|Å|Æ|Ǻ|Ā|Ă|Ą|È|É|Ê|Ë|Ȩ|Ð|Ē|Ĕ|Ė|Ę|Ě|"
      "Ì|Í|Î|Ï|Ĩ|Ī|Ĭ|Į|İ|Ō|Ŏ|Ő|Œ|Ò|Ó|Ô|Õ|Ö|Ø|Ơ|Ũ|Ū|Ŭ|Ů|Ű|Ų|Ư|Ù|Ú|Û|Ü";
  static const std::string consonants =
      "B|C|D|F|G|H|J|K|L|M|N|P|Q|R|S|T|V|W|X|Y|Z|ß|Б|В|Г|Д|Ж|З|Й|К|Л|М|Н|П|Р|С|Т|Ф|Х|Ц|Ч|Ш|Щ|Ю|Я|"
      "Β|Γ|Δ|Ζ|Θ|Κ|Λ|Μ|Ν|Ξ|Π|Ρ|Σ|Τ|Φ|Χ|Ψ|Ç|Ć|Ĉ|Ċ|Č|Đ|Ď|Ĝ|Ğ|Ġ|Ģ|Ǧ|Ĥ|Ħ|Ĵ|Ķ|Ǩ|Ĺ|Ļ|Ľ|Ŀ|Ł|Ń|Ņ|Ň|Ŋ|"
      "Ñ|Ŕ|Ŗ|Ř|Ś|Ŝ|Ş|Š|Ș|Ţ|Ť|Ŧ|Ț|Ŵ|Ŷ|Ÿ|Ý|Ź|Ż|Ž";
  // Two rules in the format CreateGlobalLesbarRegeln reads: a consonant may follow a vowel, and a
  // vowel may follow a consonant. The blank line between them has no '>' and is skipped there.
  static const std::string rules = vowels + ">" + consonants + "\r\n\r\n" + consonants + ">" + vowels;
  return rules;
}

// ---------------------------------------------------------------------------
// Word length

bool ParseWordLength(const std::string& text, TWordLengthSpec& result) {
  int32_t v = 0;
  TWordLengthSpec r;
  // Tried before the dash search, so that the minus sign of a single number is not taken for the
  // dash of a range.
  if (IsInteger(text, v)) {
    r.L = v;
  } else {
    size_t p = text.find('-');
    if (p == std::string::npos) return false;
    int32_t a = 0, b = 0;
    if (!IsInteger(Trim(text.substr(0, p)), a) || !IsInteger(Trim(text.substr(p + 1)), b)) return false;
    // The order of the two bounds does not matter: "5-2" and "2-5" both give A = 2 and B = 5.
    r.A = std::min(a, b);
    r.B = std::max(a, b);
  }
  // Only the upper limit is tested. Zero and negative lengths get through, and BuildWord makes an
  // empty word of them. The caller's result is assigned only after this test, so a failure leaves
  // it unchanged.
  if (r.L > MaxCreatorWordLength || r.B > MaxCreatorWordLength) return false;
  result = r;
  return true;
}

// Each option is fetched through the getter of its type, and nothing is range-checked here; a
// Writing value outside 1 to 4 later leaves the words as they stand in the list.
TCreatorOptions CreatorOptionsFromSettings(const std::function<bool(int32_t)>& getBool,
                                           const std::function<std::string(int32_t)>& getStr,
                                           const std::function<int32_t(int32_t)>& getInt) {
  TCreatorOptions o;
  o.ClearListBeforeCreation = getBool(csClearListBeforeCreation);
  o.ReadableWords = getBool(csReadableWords);
  o.WordsBeside = getBool(csWordsBeside);
  o.InsertLineBreakBetweenCreations = getBool(csInsertLineBreakBetweenCreations);
  o.WordsBesideBetweenChar = getStr(csWordsBesideBetweenChar);
  o.ReadableIfNoRule = getBool(csReadableIfNoRule);
  o.SyllableOncePerWord = getBool(csSyllableOncePerWord);
  o.Writing = getInt(csWriting);
  o.UseLineBreakChar = getBool(csUseLineBreakChar);
  o.LineBreakChar = getStr(csLineBreakChar);
  o.ReadabilityRules = getStr(csReadabilityRules);
  return o;
}

std::string CreatorMessageEntryText(int32_t entry) { return SprResString(entry); }

// ---------------------------------------------------------------------------
// Indexes kept beside the public arrays

struct TWordCreator::TIndex {
  // Running maximum of the cumulative frequencies: the first entry whose cumulative
  // frequency reaches r is the first entry whose running maximum reaches r.
  std::vector<int64_t> PrefixMax;
  // Guide to PrefixMax for the draws: the draws r of bucket (r - 1) >> GuideShift
  // find their entry at or after Guide[bucket]. Made for the state in GuideKey.
  std::vector<uint32_t> Guide;
  // Each bucket spans 2^GuideShift consecutive draws.
  uint32_t GuideShift = 0;
  // List version, list size, total and last running maximum. The starting values of -1 match no
  // real state, so the first draw builds the guide.
  std::array<int64_t, 4> GuideKey{-1, -1, -1, -1};
  // Per syllable: the entry LongestKeyEnding gives for a word ending with it, when
  // no key is longer than the syllable (-2: not known yet, -3: depends on the word).
  std::vector<int32_t> EndingOfSyllable;

  // Readability index over GlobalLesbarRegeln and the syllables of GlobalSFA.
  bool ReadBuilt = false;
  // The g_versionCounter value of the last list change made through this class; the Built fields
  // record the state the readability index was made from.
  uint64_t SfaVersion = 0;
  uint64_t BuiltRulesPrint = 0, BuiltSfaVersion = 0;
  size_t BuiltSfaSize = 0;
  TStringIndexMap KeyToEntry;             // non-empty keys
  std::vector<size_t> KeyLengthsDesc;     // distinct lengths of the non-empty keys
  // Index of the entry with the empty key, which ends every word, or -1 when there is none.
  int32_t EmptyKeyEntry = -1;
  std::vector<TStringSet> Items;          // per entry: its non-empty items
  std::vector<std::vector<size_t>> ItemLengths;
  std::vector<std::vector<int32_t>> Chains;  // per entry: entries whose key ends its key
  // Chains and rows are filled on first use, so a key that no word ends with costs nothing.
  std::vector<uint8_t> ChainBuilt;
  std::vector<uint8_t> KeyBegins;         // per syllable: some non-empty key begins it
  // Syllable j is bit j & 63 of element j >> 6; an empty row has not been built yet.
  std::vector<std::vector<uint64_t>> Rows;  // per entry: syllables an item of the chain begins
  size_t RowBitsUsed = 0;
};

TWordCreator::TWordCreator() : FIndex(std::make_unique<TIndex>()) {}
// Defined here because deleting TIndex needs its complete type.
TWordCreator::~TWordCreator() = default;

// Frequencies can be negative, so the cumulative values need not rise: 5, 3, 9 becomes 5, 5, 9,
// which is sorted and can be searched. Only a difference in size triggers the rebuild, so code
// that alters frequencies in place must also empty PrefixMax.
void TWordCreator::SyncDrawIndex() {
  auto& pm = FIndex->PrefixMax;
  if (pm.size() == GlobalSFA.size()) return;
  pm.resize(GlobalSFA.size());
  int64_t m = INT64_MIN;
  for (size_t i = 0; i < GlobalSFA.size(); ++i) {
    m = std::max(m, GlobalSFA[i].CumulativeFrequency);
    pm[i] = m;
  }
}

// ---------------------------------------------------------------------------
// Syllable frequency array

int32_t TWordCreator::AddToSyllableList(const std::string& syllable, int32_t frequency,
                                        int32_t positionKind, int32_t positionParam) {
  // The running maxima must match the list before the new entry goes in, because the new maximum
  // is derived from the last one. GlobalSFATotal is not touched here; a caller that adds entries
  // directly has to set it before drawing.
  SyncDrawIndex();
  TSilbenFrequencyItem item;
  item.Syllable = syllable;
  item.Frequency = frequency;
  // Each entry owns the draws between its predecessor's sum and its own: frequencies 5, 3 and 2
  // give 5, 8 and 10, hence draws 1 to 5, 6 to 8 and 9 to 10. A frequency of 0 owns none and is
  // never drawn.
  item.CumulativeFrequency =
      (GlobalSFA.empty() ? 0 : GlobalSFA.back().CumulativeFrequency) + frequency;
  item.PositionKind = positionKind;
  item.PositionParam = positionParam;
  item.Used = false;
  GlobalSFA.push_back(std::move(item));
  auto& pm = FIndex->PrefixMax;
  pm.push_back(pm.empty() ? GlobalSFA.back().CumulativeFrequency
                          : std::max(pm.back(), GlobalSFA.back().CumulativeFrequency));
  // The new version makes the draw guide and the readability index rebuild at their next use.
  FIndex->SfaVersion = ++g_versionCounter;
  return static_cast<int32_t>(GlobalSFA.size() - 1);
}

// Replaces the whole list; lines that do not parse are passed over silently, as
// CheckSyllableListForFrequencies is the one that reports them.
void TWordCreator::CreateSilbenFrequencyArray(const std::string& memoText, bool useLineBreakChar,
                                              const std::string& lineBreakChar) {
  GlobalSFA.clear();
  FIndex->PrefixMax.clear();
  FIndex->SfaVersion = ++g_versionCounter;
  std::string syllable;
  TFrequencySpec freqText;
  for (const std::string& line : SplitMemoLines(memoText)) {
    if (!ParseSyllableListLine(line, syllable, freqText)) continue;
    AddToSyllableList(syllable, freqText.Frequency, freqText.PositionKind, freqText.PositionParam);
  }
  // Done after the lines are split, because a syllable line cannot hold a real line break itself.
  // An empty marker must be kept out: find would match it at the same place forever and the loop
  // would not end.
  if (useLineBreakChar && !lineBreakChar.empty()) {
    for (auto& e : GlobalSFA) {
      size_t p = e.Syllable.find(lineBreakChar);
      if (p == std::string::npos) continue;
      std::string r;
      size_t start = 0;
      // The result is built in a separate string, so inserted breaks are not searched again. With
      // the marker "#", "a#b" becomes "a", CR LF, "b".
      while (p != std::string::npos) {
        r.append(e.Syllable, start, p - start);
        r += kCRLF;
        start = p + lineBreakChar.size();
        p = e.Syllable.find(lineBreakChar, start);
      }
      r.append(e.Syllable, start, std::string::npos);
      // No new version is needed for this change, since the readability index cannot have been
      // rebuilt since the list was cleared above.
      e.Syllable = std::move(r);
    }
  }
  if (!GlobalSFA.empty()) GlobalSFATotal = GlobalSFA.back().CumulativeFrequency;
}

// Returns 0 when every line that counts has a frequency, 1 when there is no such line, 2 when none
// has a frequency and 3 when the list is mixed. Empty lines and lines starting with '#' do not
// count.
int32_t TWordCreator::CheckSyllableListForFrequencies(const std::string& memoText) {
  bool withFrequency = false, withoutFrequency = false;
  TFrequencySpec freqText;
  for (const std::string& raw : SplitMemoLines(memoText)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t blank = line.find(' ');
    if (blank != std::string::npos && ParseFrequencySpec(line.substr(0, blank), freqText))
      withFrequency = true;
    else
      withoutFrequency = true;
    if (withFrequency && withoutFrequency) return 3;
  }
  if (!withFrequency && !withoutFrequency) return 1;
  return withFrequency ? 0 : 2;
}

// A coarse test that does not look at the rule table: the syllables together must offer a vowel
// and a consonant at the beginning, and both again at the end. The two syllables "a" and "b"
// already suffice. Whether the actual rules leave a way on is found out only while a word is
// built.
bool TWordCreator::CheckSyllableListIfLesbar() const {
  bool beginVowel = false, beginConsonant = false, endVowel = false, endConsonant = false;
  auto classify = [](const std::string& ch, bool& vowel, bool& consonant) {
    bool v = IsVowel(ch), c = IsConsonant(ch);
    // A character that is neither, such as a digit, counts as both, so lists of symbols are not
    // turned down.
    if (!v && !c) v = c = true;
    if (v) vowel = true;
    if (c) consonant = true;
  };
  for (const auto& e : GlobalSFA) {
    // LastChar needs at least one byte; on an empty text its substr position would wrap around and
    // throw.
    if (e.Syllable.empty()) continue;
    classify(FirstChar(e.Syllable), beginVowel, beginConsonant);
    classify(LastChar(e.Syllable), endVowel, endConsonant);
    if (beginVowel && beginConsonant && endVowel && endConsonant) return true;
  }
  return false;
}

// Collects the positions no entry may take. For length 5, a "first 2" entry and an end entry give
// the running sums 1, 1, 0, 0, 1, so missing becomes "3 4 ". Frequencies play no part here.
bool TWordCreator::CheckSyllableListForPositions(int32_t wordLength, std::string& missing) const {
  missing.clear();
  if (wordLength <= 0) return true;
  const int64_t len = wordLength;
  // Difference array over the positions 1..len.
  std::vector<int32_t> diff(static_cast<size_t>(len) + 2, 0);
  // Adds one at the start of the range and takes it off just behind the end, so an entry costs the
  // same however wide its range is. hi + 1 can be len + 1, which is why the array has len + 2
  // elements. Empty ranges drop out, such as the middle of a two-syllable word.
  auto cover = [&](int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, 1);
    hi = std::min<int64_t>(hi, len);
    if (lo > hi) return;
    diff[lo] += 1;
    diff[hi + 1] -= 1;
  };
  for (const auto& e : GlobalSFA) {
    const int64_t p = e.PositionParam;
    switch (e.PositionKind) {
      // One entry without a position rule covers every position, and missing is still empty at
      // this point.
      case spkAnywhere: return true;
      case spkStart: cover(1, 1); break;
      case spkEnd: cover(len, len); break;
      case spkMiddle: cover(2, len - 1); break;
      case spkFirstN: if (p >= 1) cover(1, std::min(p, len)); break;
      case spkLastN: if (p >= 1) cover(std::max<int64_t>(1, len - p + 1), len); break;
      case spkExact: if (p >= 1 && p <= len) cover(p, p); break;
      default: break;
    }
  }
  bool all = true;
  int32_t run = 0;
  for (int64_t pos = 1; pos <= len; ++pos) {
    run += diff[pos];
    if (run == 0) {
      all = false;
      missing += std::to_string(pos);
      missing += ' ';
    }
  }
  return all;
}

// With running maxima 5, 5, 8 a draw of 5 gives entry 0 and a draw of 6 gives entry 2; the middle
// entry has no share and is passed over. Returns -1 when r lies above the last maximum.
int32_t TWordCreator::GetSyllablePositionFromGlobalSFA(int64_t r) {
  SyncDrawIndex();
  const auto& pm = FIndex->PrefixMax;
  auto it = std::lower_bound(pm.begin(), pm.end(), r);
  if (it == pm.end()) return -1;
  return static_cast<int32_t>(it - pm.begin());
}

// True when some entry can still be drawn for this position: it has a share of
// 1..GlobalSFATotal, its position rule allows pos, and (with once-per-word) it is unused.
bool TWordCreator::AnyDrawableAt(int32_t pos, int32_t wordLength, bool oncePerWord) {
  SyncDrawIndex();
  const auto& pm = FIndex->PrefixMax;
  for (size_t i = 0; i < GlobalSFA.size(); ++i) {
    // An entry's share runs from just above the previous running maximum to its own, cut to the
    // range that is really drawn; hi <= lo means that no draw can reach it.
    int64_t lo = std::max<int64_t>(i == 0 ? 0 : pm[i - 1], 0);
    int64_t hi = std::min<int64_t>(pm[i], GlobalSFATotal);
    if (hi <= lo) continue;
    const auto& e = GlobalSFA[i];
    if (oncePerWord && e.Used) continue;
    if (SyllablePositionAllowed(e.PositionKind, e.PositionParam, pos, wordLength)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Readability rules

void TWordCreator::CreateGlobalLesbarRegeln(const std::string& ruleText) {
  GlobalLesbarRegeln.Clear();
  std::vector<std::string> keys, items;
  for (const std::string& line : SplitMemoLines(ruleText)) {
    // Only the first '>' separates, so later ones belong to the items. Lines without one are
    // ignored.
    size_t gt = line.find('>');
    if (gt == std::string::npos) continue;
    keys.clear();
    items.clear();
    Explode(keys, "|", Trim(line.substr(0, gt)));
    Explode(items, "|", Trim(line.substr(gt + 1)));
    // Every key on the left gets all items on the right: "A|B>C|D" lets both C and D follow A as
    // well as B.
    for (const std::string& key : keys) GlobalLesbarRegeln.AddValues(key, items);
  }
}

// Answers from the rule table directly, without FIndex, by scanning all entries. A rule that fits
// permits the candidate at once. Otherwise allowIfNoRule permits it unless one key ends the word
// and some key begins the candidate: with the single rule "A>B", "C" may follow "XA" but "AC" may
// not.
bool TWordCreator::ReadabilityCheck(const std::string& word, const std::string& candidate,
                                    bool allowIfNoRule) const {
  // There is nothing to follow yet, so any first syllable is readable.
  if (word.empty()) return true;
  const auto& entries = GlobalLesbarRegeln.Entries;
  for (const auto& e : entries) {
    if (!EndsWith(word, e.Key)) continue;
    for (const auto& item : e.Values)
      if (BeginsWith(candidate, item)) return true;
  }
  if (!allowIfNoRule) return false;
  bool keyEnds = false, keyBegins = false;
  for (const auto& e : entries) {
    if (!keyEnds && EndsWith(word, e.Key)) keyEnds = true;
    if (!keyBegins && BeginsWith(candidate, e.Key)) keyBegins = true;
    if (keyEnds && keyBegins) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Readability index for word assembly. The keys that end a word are exactly the keys
// that end the longest key ending it, plus the empty key; so whether a syllable of the
// array may follow depends only on that longest key and the syllable's index.

namespace {
// Changes whenever entries, keys or values are added or removed.
uint64_t RulesFingerprint(const TKeyStrArrayArrayObj& rules) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(rules.Entries.size());
  for (const auto& e : rules.Entries) {
    mix(e.Key.size());
    mix(e.Values.size());
    for (const auto& v : e.Values) mix(v.size());
  }
  return h;
}
}  // namespace

// Returns at once while neither the rules nor the list have changed, so it can be called before
// every word. A rebuild makes the key and item lookups anew and empties chains and rows, which
// FastReadabilityCheck fills again on demand.
void TWordCreator::SyncReadIndex() {
  TIndex& x = *FIndex;
  const uint64_t rulesPrint = RulesFingerprint(GlobalLesbarRegeln);
  if (x.ReadBuilt && x.BuiltRulesPrint == rulesPrint && x.BuiltSfaVersion == x.SfaVersion &&
      x.BuiltSfaSize == GlobalSFA.size())
    return;
  x.ReadBuilt = true;
  x.BuiltRulesPrint = rulesPrint;
  x.BuiltSfaVersion = x.SfaVersion;
  x.BuiltSfaSize = GlobalSFA.size();

  const auto& entries = GlobalLesbarRegeln.Entries;
  const size_t n = entries.size();
  x.KeyToEntry.clear();
  x.KeyLengthsDesc.clear();
  x.EmptyKeyEntry = -1;
  x.Items.assign(n, {});
  x.ItemLengths.assign(n, {});
  x.Chains.assign(n, {});
  x.ChainBuilt.assign(n, 0);
  x.Rows.assign(n, {});
  x.RowBitsUsed = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& e = entries[i];
    if (e.Key.empty()) {
      x.EmptyKeyEntry = static_cast<int32_t>(i);
    } else {
      x.KeyToEntry.emplace(e.Key, static_cast<int32_t>(i));
      x.KeyLengthsDesc.push_back(e.Key.size());
    }
    for (const auto& item : e.Values) {
      // Empty items are left out because BeginsWith never matches an empty head either; both
      // checks must agree on this.
      if (item.empty()) continue;
      if (x.Items[i].insert(item).second) x.ItemLengths[i].push_back(item.size());
    }
    auto& il = x.ItemLengths[i];
    // Ascending, so that ItemBegins can stop at the first length that exceeds the text.
    std::sort(il.begin(), il.end());
    il.erase(std::unique(il.begin(), il.end()), il.end());
  }
  auto& kl = x.KeyLengthsDesc;
  // Descending, so that the first hit in LongestKeyEnding is the longest key.
  std::sort(kl.begin(), kl.end(), std::greater<size_t>());
  kl.erase(std::unique(kl.begin(), kl.end()), kl.end());

  x.EndingOfSyllable.assign(GlobalSFA.size(), -2);
  x.KeyBegins.assign(GlobalSFA.size(), 0);
  // Whether a key begins a syllable does not depend on the word, so it is settled once here for
  // the allowIfNoRule case.
  for (size_t j = 0; j < GlobalSFA.size(); ++j) {
    std::string_view syl = GlobalSFA[j].Syllable;
    for (size_t len : kl) {
      if (len > syl.size()) continue;
      if (x.KeyToEntry.find(syl.substr(0, len)) != x.KeyToEntry.end()) {
        x.KeyBegins[j] = 1;
        break;
      }
    }
  }
}

// One hash lookup per distinct key length instead of a pass over all keys. With the keys "A" and
// "CA", the word "BCA" is probed with "CA" first and ends there. Without a hit the empty key's
// entry is returned, or -1 if there is none. Relies on SyncReadIndex having run.
int32_t TWordCreator::LongestKeyEnding(const std::string& word) const {
  const TIndex& x = *FIndex;
  std::string_view w = word;
  for (size_t len : x.KeyLengthsDesc) {
    if (len > w.size()) continue;
    auto it = x.KeyToEntry.find(w.substr(w.size() - len));
    if (it != x.KeyToEntry.end()) return it->second;
  }
  return x.EmptyKeyEntry;
}

int32_t TWordCreator::LongestKeyEndingAfter(const std::string& word, int32_t lastSyllable) const {
  TIndex& x = *FIndex;
  if (lastSyllable < 0 || static_cast<size_t>(lastSyllable) >= x.EndingOfSyllable.size())
    return LongestKeyEnding(word);
  int32_t& e = x.EndingOfSyllable[static_cast<size_t>(lastSyllable)];
  if (e == -2) {
    const std::string& syl = GlobalSFA[static_cast<size_t>(lastSyllable)].Syllable;
    // If no key is longer than the last syllable, the key must lie wholly inside it, so the answer
    // holds for every word ending with this syllable and is kept. With the syllable "AB" and a key
    // "CAB" the syllable before it matters, so -3 sends each call to the whole word.
    e = (x.KeyLengthsDesc.empty() || x.KeyLengthsDesc.front() <= syl.size()) ? LongestKeyEnding(syl) : -3;
  }
  return e == -3 ? LongestKeyEnding(word) : e;
}

namespace {
bool ItemBegins(const TStringSet& items, const std::vector<size_t>& lengths, std::string_view text) {
  for (size_t len : lengths) {
    if (len > text.size()) break;
    if (items.find(text.substr(0, len)) != items.end()) return true;
  }
  return false;
}
}  // namespace

// The indexed counterpart of ReadabilityCheck for a non-empty word, given as the entry of the
// longest key ending it and the candidate's index in GlobalSFA.
bool TWordCreator::FastReadabilityCheck(int32_t keyEntry, int32_t candidate, bool allowIfNoRule) {
  if (keyEntry < 0) return allowIfNoRule;  // no key ends the word
  TIndex& x = *FIndex;
  // Entries whose key ends the word.
  if (!x.ChainBuilt[keyEntry]) {
    x.ChainBuilt[keyEntry] = 1;
    auto& chain = x.Chains[keyEntry];
    std::string_view key = GlobalLesbarRegeln.Entries[keyEntry].Key;
    // For the key "SCH" with "CH" and "H" also in the table, the chain holds all three entries, as
    // each of them ends the same word and may permit the candidate.
    for (size_t len : x.KeyLengthsDesc) {
      if (len > key.size()) continue;
      auto it = x.KeyToEntry.find(key.substr(key.size() - len));
      if (it != x.KeyToEntry.end()) chain.push_back(it->second);
    }
    if (x.EmptyKeyEntry >= 0) chain.push_back(x.EmptyKeyEntry);
  }
  const auto& chain = x.Chains[keyEntry];
  auto& row = x.Rows[keyEntry];
  const size_t nSyl = GlobalSFA.size();
  bool pass;
  if (!row.empty()) {
    // Candidate 70 is bit 6 of element 1.
    pass = (row[candidate >> 6] >> (candidate & 63)) & 1u;
  } else if (x.RowBitsUsed + nSyl <= kRowBitBudget) {
    // Works out the answer for all syllables at once, so later checks behind this key are a single
    // bit test.
    row.assign((nSyl + 63) / 64 + 1, 0);  // one spare word keeps a built row non-empty
    x.RowBitsUsed += nSyl;
    for (size_t j = 0; j < nSyl; ++j) {
      for (int32_t e : chain) {
        if (ItemBegins(x.Items[e], x.ItemLengths[e], GlobalSFA[j].Syllable)) {
          row[j >> 6] |= uint64_t(1) << (j & 63);
          break;
        }
      }
    }
    pass = (row[candidate >> 6] >> (candidate & 63)) & 1u;
  } else {
    // The memory budget is used up, so only this candidate is tested and nothing is stored; the
    // answer is the same, only slower.
    pass = false;
    for (int32_t e : chain)
      if (ItemBegins(x.Items[e], x.ItemLengths[e], GlobalSFA[candidate].Syllable)) {
        pass = true;
        break;
      }
  }
  if (pass) return true;
  if (!allowIfNoRule) return false;
  // A key does end the word here, so the absence of a rule can only be claimed when no key begins
  // the candidate.
  return !x.KeyBegins[candidate];
}

// The scan of AnyDrawableAt with the readability test added. It goes through the whole list, so
// BuildWord calls it at most once per position.
bool TWordCreator::AnyReadableAt(int32_t pos, int32_t wordLength, bool oncePerWord,
                                 int32_t keyEntry, bool allowIfNoRule) {
  SyncDrawIndex();
  const auto& pm = FIndex->PrefixMax;
  for (size_t i = 0; i < GlobalSFA.size(); ++i) {
    int64_t lo = std::max<int64_t>(i == 0 ? 0 : pm[i - 1], 0);
    int64_t hi = std::min<int64_t>(pm[i], GlobalSFATotal);
    if (hi <= lo) continue;
    const auto& e = GlobalSFA[i];
    if (oncePerWord && e.Used) continue;
    if (!SyllablePositionAllowed(e.PositionKind, e.PositionParam, pos, wordLength)) continue;
    if (FastReadabilityCheck(keyEntry, static_cast<int32_t>(i), allowIfNoRule)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Word assembly

int32_t TWordCreator::DrawAt(int32_t pos, int32_t wordLength, bool oncePerWord, bool& feasible) {
  // Draws by frequency and rejects entries that are used or not allowed at pos, which keeps the
  // relative weights of the remaining ones. Returns -1 when nothing can be drawn or the attempts
  // run out. The caller keeps feasible across calls for one position, so the full scan is not
  // repeated.
  if (GlobalSFATotal < 1 || GlobalSFA.empty()) return -1;
  SyncDrawIndex();
  TIndex& x = *FIndex;
  const auto& pm = x.PrefixMax;
  const size_t n = pm.size();
  // The guide to the running maxima, remade when the list changed.
  const std::array<int64_t, 4> key{static_cast<int64_t>(x.SfaVersion), static_cast<int64_t>(n),
                                   GlobalSFATotal, n ? pm.back() : 0};
  if (key != x.GuideKey) {
    x.GuideKey = key;
    // With a total of 1000 and 10 entries, span is 999 and buckets 64; 999 >> 3 is 124 and still
    // too many, 999 >> 4 is 62, so the shift becomes 4 and the guide gets 63 elements.
    const uint64_t span = static_cast<uint64_t>(GlobalSFATotal - 1);
    const uint64_t buckets = std::max<uint64_t>(64, uint64_t(4) * n);
    x.GuideShift = 0;
    while ((span >> x.GuideShift) >= buckets) ++x.GuideShift;
    x.Guide.resize(static_cast<size_t>((span >> x.GuideShift) + 1));
    size_t i = 0;
    for (size_t k = 0; k < x.Guide.size(); ++k) {
      // The smallest draw of bucket k: with shift 4, bucket 2 starts at 33. It grows with k, so i
      // only moves forward and one pass over the list fills the guide.
      const int64_t lowest = static_cast<int64_t>((static_cast<uint64_t>(k) << x.GuideShift) + 1);
      while (i < n && pm[i] < lowest) ++i;
      x.Guide[k] = static_cast<uint32_t>(i);
    }
  }
  const uint32_t* guide = x.Guide.data();
  const uint32_t shift = x.GuideShift;
  for (int32_t attempt = 0; attempt < MaxDrawAttempts; ++attempt) {
    // Misses are normal when few entries fit, so the scan waits for 16 of them; it then ends a
    // hopeless search long before the attempts are used up.
    if (attempt == kFeasibilityCheckAfter && !feasible) {
      if (!AnyDrawableAt(pos, wordLength, oncePerWord)) return -1;
      feasible = true;
    }
    const int64_t r = 1 + RandomBelow(GlobalSFATotal);
    // The first entry whose running maximum reaches r.
    size_t i = guide[static_cast<uint64_t>(r - 1) >> shift];
    while (i < n && pm[i] < r) ++i;
    // Happens only when GlobalSFATotal is larger than the last running maximum; such a draw
    // belongs to no entry.
    if (i == n) continue;
    const auto& e = GlobalSFA[i];
    if (oncePerWord && e.Used) continue;
    if (SyllablePositionAllowed(e.PositionKind, e.PositionParam, pos, wordLength))
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TWordCreator::FindSyllablePosInGlobalSFA(int32_t pos, int32_t wordLength, bool oncePerWord) {
  bool feasible = false;
  return DrawAt(pos, wordLength, oncePerWord, feasible);
}

// Assembles the word from left to right and never goes back to replace an earlier syllable. On
// false the word holds only the part built so far. With readable set, the caller must have run
// SyncReadIndex.
bool TWordCreator::BuildWord(int32_t length, bool readable, bool allowIfNoRule, bool oncePerWord,
                             std::string& word) {
  word.clear();
  // The marks are read only with once-per-word, so only then do they need clearing.
  if (oncePerWord)
    for (auto& e : GlobalSFA) e.Used = false;
  if (length <= 0) return true;
  int32_t last = -1;  // the syllable drawn last
  for (int32_t pos = 1; pos <= length; ++pos) {
    bool feasible = false;
    int32_t i;
    if (!readable) {
      i = DrawAt(pos, length, oncePerWord, feasible);
      if (i < 0) return false;
    } else {
      // Tests the word and not the position, so a word that is still empty after an empty syllable
      // also takes any syllable.
      const bool first = word.empty();
      // The word does not change while candidates are rejected, so its ending is looked up once
      // per position.
      const int32_t keyEntry = first ? -1 : LongestKeyEndingAfter(word, last);
      int32_t tests = 0;
      bool readableChecked = false;
      for (;;) {
        i = DrawAt(pos, length, oncePerWord, feasible);
        if (i < 0) return false;
        if (first) break;
        if (tests >= MaxReadabilityTests) return false;
        ++tests;
        if (FastReadabilityCheck(keyEntry, i, allowIfNoRule)) break;
        // After 16 unreadable draws one full scan decides whether any syllable fits at all. If one
        // does, drawing goes on until it comes up or MaxReadabilityTests is reached.
        if (!readableChecked && tests >= kFeasibilityCheckAfter) {
          readableChecked = true;
          if (!AnyReadableAt(pos, length, oncePerWord, keyEntry, allowIfNoRule)) return false;
        }
      }
    }
    word += GlobalSFA[i].Syllable;
    GlobalSFA[i].Used = true;
    last = i;
  }
  return true;
}

void TWordCreator::CreateWord(int32_t length, bool readable, bool allowIfNoRule, bool oncePerWord,
                              std::string& word) {
  if (readable) SyncReadIndex();
  // Failure is reported as a single NUL character, because an empty word is a valid result for
  // length 0.
  if (!BuildWord(length, readable, allowIfNoRule, oncePerWord, word)) word.assign(1, '\0');
}

// ---------------------------------------------------------------------------
// The Create command

namespace {

// Joins the texts of the entries with an empty line between them; Entries is still empty at the
// first one, so no separator precedes it.
TCreatorMessage MakeMessage(bool isError, std::initializer_list<int32_t> entries) {
  TCreatorMessage m;
  m.IsError = isError;
  m.CaptionEntry = isError ? 8 : 1;
  for (int32_t e : entries) {
    if (!m.Entries.empty()) m.Text += kParagraph;
    m.Entries.push_back(e);
    m.Text += CreatorMessageEntryText(e);
  }
  return m;
}

// Applied to the finished word, so the readability check has worked on the syllables as spelled in
// the list.
void ApplyWriting(std::string& word, int32_t writing) {
  switch (writing) {
    case 1: word = UTF8UpperCase(word); break;
    case 2: word = RandomizeCase(word); break;
    case 3: word = CapitalizeWords(word); break;
    case 4: word = UTF8LowerCase(word); break;
    default: break;  // as in the list
  }
}

}  // namespace

// The checks run from cheap to costly, and the first error ends the command with its message. The
// list and rule arrays must be filled before the later checks, which read GlobalSFA.
TCreateResult TWordCreator::CreateWords(const std::string& syllableListText,
                                        const std::string& outputText,
                                        const std::string& lengthText,
                                        const std::string& numberText,
                                        const TCreatorOptions& options) {
  TCreateResult res;
  res.OutputText = outputText;
  if (options.ClearListBeforeCreation) res.OutputText.clear();

  TWordLengthSpec length;
  if (!ParseWordLength(lengthText, length)) {
    res.Messages.push_back(MakeMessage(true, {1015}));
    return res;
  }
  int32_t number = 0;
  if (!IsInteger(numberText, number) || number > MaxCreatorWordCount ||
      int64_t(number) * std::max<int64_t>(length.MaxLength(), 1) > MaxCreatorSyllablesPerRun) {
    res.Messages.push_back(MakeMessage(true, {1014}));
    return res;
  }

  switch (CheckSyllableListForFrequencies(syllableListText)) {
    case 1:
      res.Messages.push_back(MakeMessage(true, {1017, 1097}));
      return res;
    case 2:
      res.Messages.push_back(MakeMessage(true, {1010, 1012, 1013, 1097}));
      return res;
    case 3:
      // Only a notice: the run goes on with the lines that have a frequency, and the parser skips
      // the others.
      res.Messages.push_back(MakeMessage(false, {1011, 1012, 1013, 1097}));
      break;
    default:
      break;
  }

  CreateSilbenFrequencyArray(syllableListText, options.UseLineBreakChar, options.LineBreakChar);
  CreateGlobalLesbarRegeln(options.ReadabilityRules);

  // Can still happen after the check above, because that check trims each line and the parser does
  // not.
  if (GlobalSFA.empty()) {
    res.Messages.push_back(MakeMessage(true, {1017, 1097}));
    return res;
  }
  if (options.ReadableWords && !CheckSyllableListIfLesbar()) {
    res.Messages.push_back(MakeMessage(true, {1007, 1097}));
    return res;
  }
  std::string missing;
  if (!CheckSyllableListForPositions(length.MaxLength(), missing)) {
    TCreatorMessage m;
    m.IsError = true;
    m.CaptionEntry = 8;
    m.Entries = {1009, 1097};
    // Put together by hand because the list of missing positions, such as "3 4 ", follows directly
    // on the first text.
    m.Text = CreatorMessageEntryText(1009) + missing + kParagraph + CreatorMessageEntryText(1097);
    res.Messages.push_back(std::move(m));
    return res;
  }

  bool hasLines = !res.OutputText.empty();
  // The empty line appends one CR LF, and the next line added brings another, which leaves a blank
  // line between the old text and the new words.
  if (options.InsertLineBreakBetweenCreations && !res.OutputText.empty())
    AddMemoLine(res.OutputText, hasLines, std::string());

  if (options.ReadableWords) SyncReadIndex();
  std::string line;  // side by side: the words of this run
  // The whole run draws from this thread's copy of the generator, and the output
  // gets its room once: as many words as asked of the longest syllables.
  TRandomSession randomSession;
  {
    size_t longest = 0;
    for (const auto& e : GlobalSFA) longest = std::max(longest, e.Syllable.size());
    // Upper estimate per word: 3 syllables of at most 4 bytes plus 2 bytes for CR LF make 14, so
    // 100 words ask for 1400 bytes. The reservation is capped at 256 MiB.
    const uint64_t perWord = uint64_t(std::max<int32_t>(length.MaxLength(), 1)) * longest +
                             std::max<size_t>(2, options.WordsBesideBetweenChar.size());
    const uint64_t room = std::min<uint64_t>(uint64_t(number) * perWord, uint64_t(256) << 20);
    ReserveLargeString(options.WordsBeside ? line : res.OutputText, static_cast<size_t>(room));
  }
  std::string word;
  for (int32_t n = 0; n < number; ++n) {
    int32_t len = length.L;
    // Both bounds can come up: 2-5 adds 0 to 3 to A. The width is computed in 64 bits because A
    // may be far below zero.
    if (length.IsRange()) len = length.A + static_cast<int32_t>(RandomBelow(int64_t(length.B) - length.A + 1));
    if (!BuildWord(len, options.ReadableWords, options.ReadableIfNoRule,
                   options.SyllableOncePerWord, word)) {
      res.Messages.push_back(MakeMessage(true, {1008, 1097}));
      return res;
    }
    ApplyWriting(word, options.Writing);
    ++res.WordsCreated;
    if (!options.WordsBeside) {
      AddMemoLine(res.OutputText, hasLines, word);
    } else {
      // Tests the counter and not the line, so an empty first word still gets its separator.
      if (n > 0) line += options.WordsBesideBetweenChar;
      line += word;
    }
  }

  if (options.WordsBeside && !line.empty()) {
    if (res.OutputText.empty()) {
      res.OutputText = line;
    } else if (options.InsertLineBreakBetweenCreations || EndsWith(res.OutputText, kCRLF)) {
      // A memo that ends with a line break, or an option asking for one, puts the words on a line
      // of their own; otherwise they continue the last line after the separator.
      AddMemoLine(res.OutputText, hasLines, line);
    } else {
      res.OutputText += options.WordsBesideBetweenChar;
      res.OutputText += line;
    }
  }
  res.Completed = true;
  // Counted in characters, so "ß" moves the caret by one although it takes two bytes; CR and LF
  // count as one each.
  res.CaretPosition = CountCharacters(res.OutputText);
  return res;
}
