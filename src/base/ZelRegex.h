// Regular-expression operations on UTF-8 texts. Each call picks the engine by its
// pattern: TRegExprA (bytes) for plain ASCII patterns, TRegExprW (UTF-16) otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TStrArray = std::vector<std::string>;

// One step budget that the regular-expression operations of one command share, so that
// the command as a whole cannot run on for long: the base allowance is given once, and
// each operation adds what its text is worth (Allow, 100 steps per byte, as the engine
// gives one search). A search may take what is left; once that is spent, the budget is
// exhausted and every further search stops at once with the budget error.
class TRegexBudget {
 public:
  static constexpr int64_t BaseSteps = 10'000'000;
  static constexpr int64_t StepsPerByte = 100;

  void Allow(int64_t Bytes) { FAllowed += StepsPerByte * (Bytes > 0 ? Bytes : 0); }
  int64_t Left() const { return FAllowed > FSpent ? FAllowed - FSpent : 0; }
  // The steps the searches have taken so far.
  int64_t Spent() const { return FSpent; }
  bool Exhausted() const { return FExhausted; }
  // A search took Steps; Stopped: it ran out of what was left.
  void Spend(int64_t Steps, bool Stopped) {
    FSpent += Steps;
    if (Stopped || FSpent >= FAllowed) FExhausted = true;
  }

 private:
  int64_t FAllowed = BaseSteps;
  int64_t FSpent = 0;
  bool FExhausted = false;
};

// Options and outcome of one operation, for callers that must tell the user about
// a pattern that does not compile or a search that ran out of its step budget.
struct TRegexStatus {
  // in: match case-sensitively (the engine's own case-insensitive mode otherwise)
  bool CaseSensitive = true;
  // in: language of the error text (1 = German, else English)
  int32_t Language = 0;
  // in: step budget of the search, 0 = the engine's default
  int64_t StepBudget = 0;
  // in: a budget shared with other operations (StepBudget is then not used): the search
  // may take what is left of it and its steps are spent from it
  TRegexBudget* Budget = nullptr;
  // out: the pattern did not compile, the engine recorded an error while compiling it
  // (a pattern it would only run misread, such as a quantifier taken as text), or the
  // search was stopped; the result is then that of "no match"
  bool Failed = false;
  // out: the search ran out of its step budget
  bool BudgetExceeded = false;
  // out: the engine recorded an error (also one that still let the pattern run)
  int32_t ErrorCode = 0;
  std::string ErrorText;
  // out: the steps the search took (to share one budget among several operations)
  int64_t StepsTaken = 0;
};

// True when the pattern needs the UTF-16 engine: some byte is neither TAB, LF, CR,
// SUB nor in 0x20-0x7F.
bool NeedsWideRegex(const std::string& Pattern);

std::string RegexReplace(const std::string& Text, const std::string& Pattern, const std::string& Replacement);
TStrArray RegexFindAll(const std::string& Text, const std::string& Pattern);
TStrArray RegexSubMatches(const std::string& Text, const std::string& Pattern, bool FirstGroupOnly);
// 1-based byte position of the first match, 0 when there is none.
int32_t RegexPos(const std::string& Text, const std::string& Pattern);
bool RegexMatchesWhole(const std::string& Text, const std::string& Pattern, bool CaseSensitive);
bool RegexMatchesAtEnd(const std::string& Text, const std::string& Pattern);

// The same operations with options and an outcome report.
std::string RegexReplace(const std::string& Text, const std::string& Pattern, const std::string& Replacement,
                         TRegexStatus& Status);
TStrArray RegexFindAll(const std::string& Text, const std::string& Pattern, TRegexStatus& Status);
TStrArray RegexSubMatches(const std::string& Text, const std::string& Pattern, bool FirstGroupOnly,
                          TRegexStatus& Status);
int32_t RegexPos(const std::string& Text, const std::string& Pattern, TRegexStatus& Status);
// Status.CaseSensitive is ignored here: the argument decides.
bool RegexMatchesWhole(const std::string& Text, const std::string& Pattern, bool CaseSensitive,
                       TRegexStatus& Status);
bool RegexMatchesAtEnd(const std::string& Text, const std::string& Pattern, TRegexStatus& Status);

// Compiles Pattern in the engine the operations would choose. False when it does not
// compile or the engine recorded an error while compiling it (the operations fail on
// such a pattern too); ErrorText then holds the engine's text.
bool RegexCheck(const std::string& Pattern, std::string& ErrorText, bool CaseSensitive = true,
                int32_t Language = 0);

class TRegExprA;
class TRegExprW;

// RegexMatchesWhole for many texts and one pattern: the pattern is compiled once. A pattern
// that does not compile matches nothing; so does a text whose search runs out of the budget.
class TRegexWholeMatcher {
 public:
  TRegexWholeMatcher(const std::string& Pattern, bool CaseSensitive, int64_t StepBudget = 0);
  ~TRegexWholeMatcher();
  TRegexWholeMatcher(const TRegexWholeMatcher&) = delete;
  TRegexWholeMatcher& operator=(const TRegexWholeMatcher&) = delete;
  bool Valid() const { return FValid; }
  bool Matches(const std::string& Text);

 private:
  std::unique_ptr<TRegExprA> FA;
  std::unique_ptr<TRegExprW> FW;
  bool FValid = false;
};
