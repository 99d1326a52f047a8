// Shared design of the two regular-expression engines TRegExprA (bytes) and
// TRegExprW (UTF-16 code units). A pattern is compiled into a node program which an
// iterative backtracking matcher runs against a subject. Every search runs under a
// step budget; no recursion depth depends on the subject.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Node codes of the compiled program.
inline constexpr uint8_t RX_END = 0;
inline constexpr uint8_t RX_LINE_START = 1;
inline constexpr uint8_t RX_LINE_END = 2;
inline constexpr uint8_t RX_ANY = 3;
inline constexpr uint8_t RX_IN_LIST = 4;
inline constexpr uint8_t RX_NOT_IN_LIST = 5;
inline constexpr uint8_t RX_BRANCH = 6;
inline constexpr uint8_t RX_BACK = 7;
inline constexpr uint8_t RX_LITERAL = 8;
inline constexpr uint8_t RX_EMPTY = 9;
inline constexpr uint8_t RX_STAR = 10;
inline constexpr uint8_t RX_PLUS = 11;
inline constexpr uint8_t RX_DIGIT = 12;
inline constexpr uint8_t RX_NOT_DIGIT = 13;
inline constexpr uint8_t RX_WORD = 14;
inline constexpr uint8_t RX_NOT_WORD = 15;
inline constexpr uint8_t RX_SPACE = 16;
inline constexpr uint8_t RX_NOT_SPACE = 17;
inline constexpr uint8_t RX_BRACES = 18;
inline constexpr uint8_t RX_NOOP = 19;
inline constexpr uint8_t RX_LITERAL_CI = 20;
inline constexpr uint8_t RX_IN_LIST_CI = 21;
inline constexpr uint8_t RX_NOT_IN_LIST_CI = 22;
inline constexpr uint8_t RX_LOOP_ENTRY = 23;
inline constexpr uint8_t RX_LOOP = 24;
inline constexpr uint8_t RX_IN_TINY_SET = 25;
inline constexpr uint8_t RX_NOT_IN_TINY_SET = 26;
inline constexpr uint8_t RX_IN_SET = 27;
inline constexpr uint8_t RX_BACKREF = 28;
inline constexpr uint8_t RX_BACKREF_CI = 29;
inline constexpr uint8_t RX_STAR_LAZY = 30;
inline constexpr uint8_t RX_PLUS_LAZY = 31;
inline constexpr uint8_t RX_BRACES_LAZY = 32;
inline constexpr uint8_t RX_LOOP_LAZY = 33;
inline constexpr uint8_t RX_LINE_START_ML = 34;
inline constexpr uint8_t RX_LINE_END_ML = 35;
inline constexpr uint8_t RX_ANY_ML = 36;
inline constexpr uint8_t RX_WORD_BOUNDARY = 37;
inline constexpr uint8_t RX_NOT_WORD_BOUNDARY = 38;
inline constexpr uint8_t RX_OPEN = 39;   // + group number 1..14
inline constexpr uint8_t RX_CLOSE = 54;  // + group number 1..14

// Modifier bits.
inline constexpr uint32_t REMOD_I = 1;   // case-insensitive
inline constexpr uint32_t REMOD_R = 2;   // Cyrillic ranges
inline constexpr uint32_t REMOD_S = 4;   // dot matches line separators
inline constexpr uint32_t REMOD_G = 8;   // greedy
inline constexpr uint32_t REMOD_M = 16;  // multi-line anchors
inline constexpr uint32_t REMOD_X = 32;  // extended syntax

// Error code recorded when a search runs out of its step budget (or its backtrack
// memory); the search then reports no match.
inline constexpr int32_t REERR_BUDGET = 1016;

template <typename Ch>
class TRegExprT {
 public:
  using TChar = Ch;
  using TString = std::basic_string<Ch>;
  using UCh = std::conditional_t<sizeof(Ch) == 1, uint8_t, char16_t>;
  static constexpr bool kWide = sizeof(Ch) == 2;

  static constexpr int32_t kMaxCount = 0x7FFFFFFE;
  static constexpr int kGroupCount = 15;
  static constexpr int kMaxLoops = 10;
  static constexpr UCh kMagic = 216;

  TRegExprT();
  virtual ~TRegExprT();
  TRegExprT(const TRegExprT&) = delete;
  TRegExprT& operator=(const TRegExprT&) = delete;

  // 1 selects German error texts, anything else English.
  int32_t Language = 0;
  std::string LastErrorText;
  int32_t LastErrorPos = 0;
  bool IsValid = true;
  // Code of the last recorded error (0 = none).
  int32_t LastErrorCode = 0;

  // Current modifiers (REMOD_* bits); a change takes effect at the next run.
  uint32_t Modifiers = REMOD_R | REMOD_S | REMOD_G;
  TString SpaceChars;
  TString WordChars;
  TString LineSeparators;

  // Steps one Exec (with the ExecNext calls that follow it) may take; 0 selects
  // 10,000,000 plus 100 per subject character.
  int64_t StepBudget = 0;
  // When set, a character that takes several units in the subject (a valid UTF-8
  // sequence for TRegExprA, a surrogate pair for TRegExprW) is matched as one
  // character, and no match starts or ends inside it.
  bool KeepCharsWhole = false;
  // Steps after which a search starts to remember the (node, position) states it
  // has tried, so that none is tried twice (patterns without back-references, at
  // positions where no counted loop's counter still matters); -1 selects 4 per
  // subject character plus 20,000.
  int64_t MemoAfterSteps = -1;

  // Maps a character to its other case.
  UCh (*CaseInvert)(UCh) = nullptr;

  void SetExpression(const TString& Pattern);
  const TString& Expression() const { return pattern_; }
  void SetModifier(int Index, bool Value);
  static bool ParseModifiers(const TString& Text, uint32_t& Mods);
  void SetLinePairedSeparator(const TString& Text);
  bool LinePairedAssigned() const { return pairAssigned_; }
  // Compiles the stored pattern; true when a program exists afterwards.
  bool Compile();
  virtual void Error(int32_t Code);
  virtual std::string ErrorMsg(int32_t Code) const;
  int32_t CompilerErrorPos() const;

  // Searches Text in place: the text is not copied, so it must stay alive and
  // unchanged while ExecNext, Match and Substitute read the results of this search.
  bool Exec(const TString& Text);
  // Takes the text over as the subject (no copy); for temporaries.
  bool Exec(TString&& Text);
  bool ExecNext();
  int32_t MatchPos(int Group) const;
  int32_t MatchLen(int Group) const;
  TString Match(int Group) const;
  TString Substitute(const TString& Template);

  // True when the last search stopped because it ran out of its step budget.
  bool BudgetExceeded() const { return budgetHit_; }
  // Steps taken since the last Exec.
  int64_t StepsTaken() const { return steps_; }
  // True while a compiled program exists (a fatal compile error leaves none).
  bool HasProgram() const { return compiled_ && !prog_.empty(); }

 protected:
  bool GetModifierBit(int Index);

 private:
  struct TFrame {
    int32_t Kind;
    int32_t Node;
    int32_t Pos;
    int32_t K;
    int32_t N;
  };

  // compiler
  bool CompileProgram();
  int32_t ParseReg(bool Paren, int& Flags);
  int32_t ParseBranch(int& Flags);
  int32_t ParsePiece(int& Flags);
  int32_t ParseAtom(int& Flags);
  int32_t ParseClass();
  bool ParseCountedQuantifier(int32_t At, int32_t& Min, int32_t& Max, int32_t& After, bool Report);
  bool QuantifierAt(int32_t At);
  uint32_t ParseEscapeChar(UCh C);
  int32_t EmitNode(uint8_t Op);
  void EmitUnit(UCh C);
  void EmitInt(int32_t V);
  int32_t InsertNode(uint8_t Op, int32_t At, int32_t Extra);
  void Tail(int32_t P, int32_t Val);
  void OpTail(int32_t P, int32_t Val);
  void EmitLiteralChar(uint32_t C);
  void EmitByteSet(const uint8_t* Bits, bool Negate);
  void AddClassMember(uint32_t C);
  void AddClassString(const TString& S);
  void AddClassRange(uint32_t From, uint32_t To);
  bool SkipExtendedBlanks();
  void StudyProgram();
  void FillFirstSet(int32_t Node, std::vector<uint8_t>& Visited, bool IntoLoopBodies = false);
  int32_t NodeSize(int32_t Node) const;

  // program access
  int32_t ReadInt(int32_t At) const;
  void WriteInt(int32_t At, int32_t V);
  int32_t Next(int32_t Node) const;
  static constexpr int32_t IntUnits() { return kWide ? 2 : 4; }
  static constexpr int32_t Hdr() { return 1 + IntUnits(); }
  int32_t Operand(int32_t Node) const { return Node + Hdr(); }

  // matcher
  bool Prepare();
  bool SetSubject(const TString& Text);
  bool Search(int32_t Offset);
  int32_t LastMustPos() const;
  bool Attempt(int32_t Pos);
  bool Run(int32_t Node, int32_t Pos);
  int32_t CountRepeat(int32_t Op, int32_t OperandNode, int32_t Pos, int32_t Max, int32_t& EndPos);
  bool MatchOne(int32_t OperandNode, int32_t Pos) const;
  bool InWord(UCh C) const;
  bool InSpace(UCh C) const;
  bool IsLineSep(UCh C) const;
  UCh Invert(UCh C) const;
  int32_t CharLen(int32_t Pos) const;
  bool IsBoundary(int32_t Pos) const;
  int32_t PrevChar(int32_t Pos) const;
  bool Push(int32_t Kind, int32_t Node, int32_t Pos, int32_t K = 0, int32_t N = 0);
  void ClearStack();
  bool AltViable(int32_t Alt, UCh C) const;
  bool LoopViable(int32_t Loop, bool Body, UCh C) const;
  void StudyAlternatives();
  void StudySingleUnits();
  void ClearGroups();
  bool StopForBudget();
  bool MemoContext() const;

  // pattern and compiler state
  TString pattern_;
  bool hasPattern_ = false;
  const UCh* pat_ = nullptr;
  int32_t pi_ = 0;
  bool compiling_ = false;
  int32_t groupCount_ = 0;
  uint32_t compMods_ = 0;
  uint32_t progMods_ = 0;
  bool compiled_ = false;
  bool hasBackrefs_ = false;
  bool failed_ = false;  // fatal compile error
  std::vector<UCh> prog_;

  // class being built
  std::vector<uint8_t> classBits_;     // TRegExprA
  std::vector<char16_t> classList_;    // TRegExprW

  // start-up information
  UCh firstChar_ = 0;
  bool anchored_ = false;
  int32_t mustStart_ = -1;
  int32_t mustLen_ = 0;
  int32_t lastMust_ = -2;  // last start of the must-appear literal in the subject; -2 unknown
  std::vector<uint8_t> firstSet_;  // 256 flags, TRegExprA only
  bool useFirstSet_ = false;
  // TRegExprW, built on the first search of a long subject: the code units a match
  // can begin with, and the members of each class list, as 65536-bit sets
  std::vector<uint64_t> firstBits_;
  bool wideTablesBuilt_ = false;
  std::vector<int32_t> listSlot_;
  std::vector<uint64_t> listBits_;
  void BuildWideTables();

  // separators
  bool pairAssigned_ = true;
  UCh pairHead_ = 13;
  UCh pairTail_ = 10;
  std::vector<uint8_t> sepSet_;     // 256 flags, TRegExprA
  std::vector<uint64_t> wordBits_;  // TRegExprW: 65536 bits
  std::vector<uint64_t> spaceBits_;
  TString preparedWord_, preparedSpace_, preparedSeps_;
  TString compiledSeps_;  // LineSeparators when the program's start-up tables were made
  bool wideTablesReady_ = false;

  // subject and match state: s_ points into the caller's text, or into subject_
  // when the engine owns it
  TString subject_;
  bool hasSubject_ = false;
  const UCh* s_ = nullptr;
  int32_t len_ = 0;
  int32_t gStart_[kGroupCount];
  int32_t gEnd_[kGroupCount];
  int32_t counters_[kMaxLoops + 1];
  int32_t iterStart_[kMaxLoops + 1];
  int32_t loopNode_[kMaxLoops + 1];
  int32_t level_ = 0;
  int32_t cursor_ = 0;
  std::vector<TFrame> stack_;
  // stack indexes of the choice frames, the newest one's index + 1, and where the
  // newest undo frame of each kind and index lies
  std::vector<size_t> choices_;
  size_t choiceTop_ = 0;
  size_t undoAt_[16][16] = {};
  // characters each alternative of a branch (and what follows it) can begin with:
  // 256 bits per slot; a wide character above 255 always qualifies
  std::vector<uint8_t> singleUnit_;
  std::vector<int32_t> altSlot_;
  std::vector<uint64_t> altBits_;

  // budget and memo of failed states
  int64_t steps_ = 0;
  int64_t budget_ = 0;
  bool budgetHit_ = false;
  std::vector<int32_t> slotOf_;
  int32_t branchSlots_ = 0;
  int32_t repeatSlots_ = 0;
  std::vector<uint64_t> memo_;
  bool memoTried_ = false;
  std::vector<int32_t> repLo_, repHi_;
  // position at which each loop-back node was last passed (patterns with
  // back-references only, where an iteration can match empty)
  int32_t backSlots_ = 0;
  std::vector<int32_t> backPos_;
};
