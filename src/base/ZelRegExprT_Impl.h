// Implementation of TRegExprT; included only by ZelRegExprA.cpp and ZelRegExprW.cpp,
// which instantiate it for their character width.
#pragma once

#include "ZelRegExprT.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace zelregexpr_detail {

// What a parse step reports about the code it emitted. FLAG_HASWIDTH: the piece is taken to
// consume at least one character, which *, + and {} demand of their operand. FLAG_SIMPLE: it is
// one single-character node or a back-reference, so a compact repeat node can hold it.
// FLAG_SPSTART: it starts with a repeat, for which CompileProgram looks for a must-appear literal.
enum : int {
  FLAG_WORST = 0,
  FLAG_HASWIDTH = 1,
  FLAG_SIMPLE = 2,
  FLAG_SPSTART = 4,
};

// Kinds of frames on the backtrack stack. The order matters: Push treats the kinds up to
// F_UNDO_ITER as mergeable undo frames, and F_BRANCH to F_LOOP_MORE is tested as a range for the
// choice points. Mergeable kinds also index undoAt_, so they must stay below 16.
enum : int32_t {
  F_UNDO_START = 1,
  F_UNDO_END,
  F_UNDO_COUNTER,
  F_UNDO_LEVEL,
  F_UNDO_ITER,
  F_MEMO_BRANCH,
  F_MEMO_REPEAT,
  F_BRANCH,
  F_REPEAT,
  F_LOOP_EXIT,
  F_LOOP_MORE,
  F_UNDO_BACK,
  F_UNDO_LOOPNODE,
};

// Most frames the backtrack stack may hold (about 80 MB); beyond that the search
// stops as if its step budget were spent.
inline constexpr size_t kMaxFrames = size_t(4) << 20;
// Largest memo of failed (node, position) states, in bits.
inline constexpr uint64_t kMaxMemoBits = uint64_t(512) << 20;
// Largest program in characters; a pattern that needs more is refused (error 101).
inline constexpr size_t kMaxProgram = size_t(4) << 20;

inline int HexVal(uint32_t C) {
  if (C >= '0' && C <= '9') return int(C - '0');
  if (C >= 'a' && C <= 'f') return int(C - 'a' + 10);
  if (C >= 'A' && C <= 'F') return int(C - 'A' + 10);
  return -1;
}

inline bool IsSpecialChar(uint32_t C) {
  switch (C) {
    case '^': case '$': case '.': case '[': case '(': case ')': case '|':
    case '?': case '+': case '*': case '\\': case '{':
      return true;
    default:
      return false;
  }
}

inline bool IsExtBlank(uint32_t C) { return C == 9 || C == 10 || C == 13 || C == 32; }

// Index of the first zero code unit, or N; four units per step.
inline size_t FindZeroUnit(const char16_t* P, size_t N) {
  // The masked value is nonzero exactly when one of the four 16-bit lanes is zero. A borrow can
  // also flag a lane above the zero one, so the loop below finds the first zero unit by unit; it
  // also takes the last N % 4 units.
  size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    uint64_t v;
    std::memcpy(&v, P + i, 8);
    if ((v - 0x0001000100010001ULL) & ~v & 0x8000800080008000ULL) break;
  }
  for (; i < N; ++i)
    if (P[i] == 0) return i;
  return N;
}

}  // namespace zelregexpr_detail

template <typename Ch>
TRegExprT<Ch>::TRegExprT() {
  SpaceChars = TString{Ch(32), Ch(9), Ch(10), Ch(13), Ch(12)};
  if constexpr (kWide) {
    WordChars = u"0123456789a\u00E4bcdefghijklmno\u00F6pqrs\u00DFtu\u00FCvwxyz"
                u"A\u00C4BCDEFGHIJKLMNO\u00D6PQRSTU\u00DCVWXYZ_";
    LineSeparators = TString{Ch(13), Ch(10), Ch(11), Ch(12), Ch(0x2028), Ch(0x2029), Ch(0x85)};
  } else {
    WordChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    LineSeparators = TString{Ch(13), Ch(10)};
  }
  // -1 marks a group that took no part in a match; MatchPos and the back-reference nodes test for
  // it.
  for (int i = 0; i < kGroupCount; ++i) gStart_[i] = gEnd_[i] = -1;
  for (int i = 0; i <= kMaxLoops; ++i) counters_[i] = iterStart_[i] = loopNode_[i] = 0;
}

template <typename Ch>
TRegExprT<Ch>::~TRegExprT() = default;

// ---------------------------------------------------------------- settings

template <typename Ch>
void TRegExprT<Ch>::SetExpression(const TString& Pattern) {
  // The parser takes NUL as the end of the pattern, so everything from the first NUL on is dropped
  // here. Setting the same pattern again keeps the compiled program.
  size_t n = Pattern.find(Ch(0));
  TString p = n == TString::npos ? Pattern : Pattern.substr(0, n);
  if (p != pattern_ || !compiled_) {
    compiled_ = false;
    pattern_ = std::move(p);
    hasPattern_ = !pattern_.empty();
    prog_.clear();
  }
}

// Index 1 to 6 maps to bit Index - 1, so 4 gives 1 << 3 = 8, REMOD_G. The program is left alone;
// Prepare notices the difference to progMods_ and recompiles before the next search.
template <typename Ch>
void TRegExprT<Ch>::SetModifier(int Index, bool Value) {
  if (Index < 1 || Index > 6) {
    Error(1013);
    return;
  }
  uint32_t bit = uint32_t(1) << (Index - 1);
  if (Value)
    Modifiers |= bit;
  else
    Modifiers &= ~bit;
}

template <typename Ch>
bool TRegExprT<Ch>::GetModifierBit(int Index) {
  if (Index < 1 || Index > 6) {
    Error(1013);
    return false;
  }
  return (Modifiers & (uint32_t(1) << (Index - 1))) != 0;
}

// Applies the letters from left to right; a - switches to clearing for the rest of the text.
// "i-sm" sets REMOD_I and clears REMOD_S and REMOD_M. On an unknown letter Mods may already be
// partly changed, so ParseAtom passes a copy.
template <typename Ch>
bool TRegExprT<Ch>::ParseModifiers(const TString& Text, uint32_t& Mods) {
  bool on = true;
  for (Ch ch : Text) {
    uint32_t c = uint32_t(UCh(ch));
    uint32_t bit = 0;
    switch (c) {
      case 'i': case 'I': bit = REMOD_I; break;
      case 'r': case 'R': bit = REMOD_R; break;
      case 's': case 'S': bit = REMOD_S; break;
      case 'g': case 'G': bit = REMOD_G; break;
      case 'm': case 'M': bit = REMOD_M; break;
      case 'x': case 'X': bit = REMOD_X; break;
      case '-': on = false; continue;
      default: return false;
    }
    if (on)
      Mods |= bit;
    else
      Mods &= ~bit;
  }
  return true;
}

template <typename Ch>
void TRegExprT<Ch>::SetLinePairedSeparator(const TString& Text) {
  if (Text.size() == 2 && Text[0] != Text[1]) {
    pairAssigned_ = true;
    pairHead_ = UCh(Text[0]);
    pairTail_ = UCh(Text[1]);
  } else if (Text.empty()) {
    pairAssigned_ = false;
  } else {
    Error(128);
    return;
  }
  // The pair is compiled in: ParseAtom looks at pairAssigned_ when it picks the multi-line
  // anchors, and the start sets hold pairHead_. The old program must go.
  compiled_ = false;
  prog_.clear();
}

template <typename Ch>
bool TRegExprT<Ch>::Compile() {
  if (!hasPattern_) {
    Error(1003);
    return false;
  }
  return CompileProgram();
}

// Records the error and returns; the caller decides whether to go on. Some compile errors, such as
// 122 and 124, do not stop the compile, so IsValid can be false while HasProgram() is true. A
// later error overwrites an earlier one.
template <typename Ch>
void TRegExprT<Ch>::Error(int32_t Code) {
  IsValid = false;
  LastErrorCode = Code;
  LastErrorText = ErrorMsg(Code);
  LastErrorPos = CompilerErrorPos();
}

template <typename Ch>
std::string TRegExprT<Ch>::ErrorMsg(int32_t Code) const {
  const bool de = Language == 1;
  switch (Code) {
    case 0: return de ? "Keine Fehler" : "No Errors";
    case 100: return "Null Argument";
    case 101: return de ? "Regul\u00E4rer Ausdruck ist zu lang" : "Regular Expression Too Big";
    case 102: return de ? "Zu viele Klammern" : "Too Many Brackets ()";
    case 103:
    case 104: return de ? "Fehlende Klammer ()" : "Unmatched Bracket ()";
    case 105: return de ? "Fehlerhaftes Ende des regul\u00E4ren Ausdrucks" : "Junk On End";
    case 106: return de ? "*+ Operant kann leer sein" : "*+ Operand Could Be Empty";
    case 107: return de ? "Verschachteltes *?+" : "Nested *?+";
    case 108: return de ? "Falsche HEX Zahl" : "Bad Hex Digit";
    case 109: return de ? "Invalide Menge []" : "Invalid [] Range";
    case 110:
    case 116: return de ? "Abschlie\u00DFendes \\" : "Trailing \\";
    case 111: return de ? "Kein HEX Code nach \\x" : "No Hex Code After \\x";
    case 112: return de ? "HEX Code nach \\x zu gro\u00DF" : "Hex Code After \\x Too Big";
    case 113: return de ? "Fehlende Klammer []" : "Unmatched []";
    case 114: return "Internal Urp";
    case 115: return de ? "Metazeichen ?+*{ ohne Bezug" : "Meta Character ?+*{ without reference";
    case 119: return "RarseAtom Internal Disaster";
    case 122: return de ? "Quantor {} zu gro\u00DF" : "Braces Argument Too Big";
    case 124: return de ? "Min-Quantor gr\u00F6\u00DFer als Max-Quantor" : "Brace Min Param Greater then Max";
    case 125: return de ? "Ungeschlossener (?#Kommentar)" : "Unclosed (?#Comment)";
    case 127: return de ? "Unbekannter Modifikator" : "Urecognized Modifier";
    case 128:
      return de ? "LinePairedSeparator muss zwei verschiedene oder kein Char enthalten"
                : "LinePairedSeparator must countain two different chars or no chars at all";
    case REERR_BUDGET:
      return de ? "Suche abgebrochen: zu viele Schritte" : "Search Stopped: Too Many Steps";
    default: return de ? "Unbekannter Fehler" : "Unknown Error";
  }
}

template <typename Ch>
int32_t TRegExprT<Ch>::CompilerErrorPos() const {
  return compiling_ ? pi_ : 0;
}

// ---------------------------------------------------------------- program access

template <typename Ch>
int32_t TRegExprT<Ch>::ReadInt(int32_t At) const {
  // Integers take IntUnits() program units: two 16-bit units, low half first, or four bytes in the
  // machine's own order. WriteInt must keep the same layout.
  if constexpr (kWide) {
    return int32_t(uint32_t(prog_[At]) | (uint32_t(prog_[At + 1]) << 16));
  } else {
    uint32_t v;
    std::memcpy(&v, &prog_[At], 4);
    return int32_t(v);
  }
}

template <typename Ch>
void TRegExprT<Ch>::WriteInt(int32_t At, int32_t V) {
  if constexpr (kWide) {
    prog_[At] = UCh(uint32_t(V) & 0xFFFF);
    prog_[At + 1] = UCh(uint32_t(V) >> 16);
  } else {
    uint32_t v = uint32_t(V);
    std::memcpy(&prog_[At], &v, 4);
  }
}

// Links are stored relative to the node, and 0 means no successor; a negative offset leads back,
// as from RX_BACK to the start of its loop. A block of nodes can thus be moved as a whole without
// rewriting the links inside it, which InsertNode relies on.
template <typename Ch>
int32_t TRegExprT<Ch>::Next(int32_t Node) const {
  int32_t off = ReadInt(Node + 1);
  return off == 0 ? 0 : Node + off;
}

template <typename Ch>
int32_t TRegExprT<Ch>::EmitNode(uint8_t Op) {
  int32_t at = int32_t(prog_.size());
  prog_.push_back(UCh(Op));
  for (int i = 0; i < IntUnits(); ++i) prog_.push_back(0);
  return at;
}

template <typename Ch>
void TRegExprT<Ch>::EmitUnit(UCh C) {
  prog_.push_back(C);
}

template <typename Ch>
void TRegExprT<Ch>::EmitInt(int32_t V) {
  int32_t at = int32_t(prog_.size());
  for (int i = 0; i < IntUnits(); ++i) prog_.push_back(0);
  WriteInt(at, V);
}

// Puts a new node in front of the code from At to the end, which becomes its operand. A link
// crossing At from before would go wrong, so ParsePiece inserts before ParseBranch chains the
// piece to its predecessor. Extra leaves room between header and operand for the counts of
// RX_BRACES.
template <typename Ch>
int32_t TRegExprT<Ch>::InsertNode(uint8_t Op, int32_t At, int32_t Extra) {
  prog_.insert(prog_.begin() + At, size_t(Hdr() + Extra), UCh(0));
  prog_[At] = UCh(Op);
  return At;
}

// Follows the chain from P to its last node and links that one to Val. The chain must not be
// closed into a loop, or the walk would not end: once ParsePiece has linked RX_BACK to the loop
// start, it extends only the outer chain.
template <typename Ch>
void TRegExprT<Ch>::Tail(int32_t P, int32_t Val) {
  int32_t scan = P;
  for (;;) {
    int32_t n = Next(scan);
    if (n == 0) break;
    scan = n;
  }
  WriteInt(scan + 1, Val - scan);
}

// Extends the chain inside an alternative rather than the chain of alternatives. Nodes other than
// RX_BRANCH are ignored, so ParseReg can call it for the RX_OPEN at the head of its chain too.
template <typename Ch>
void TRegExprT<Ch>::OpTail(int32_t P, int32_t Val) {
  if (P <= 0 || prog_[P] != RX_BRANCH) return;
  Tail(Operand(P), Val);
}

// Length of a node in program units, for walking the program in storage order; it must agree with
// what the Emit functions write. The operand of a repeat or of RX_LOOP_ENTRY is not counted, so
// such a walk steps into it. In the byte engine the literal "ab" takes 5 + 2 + 1 = 8 units.
template <typename Ch>
int32_t TRegExprT<Ch>::NodeSize(int32_t Node) const {
  int32_t n = Hdr();
  switch (prog_[Node]) {
    case RX_LITERAL:
    case RX_LITERAL_CI:
    case RX_IN_LIST:
    case RX_NOT_IN_LIST:
    case RX_IN_LIST_CI:
    case RX_NOT_IN_LIST_CI: {
      int32_t p = Operand(Node);
      while (prog_[p] != 0) ++p;
      return p + 1 - Node;
    }
    case RX_IN_TINY_SET:
    case RX_NOT_IN_TINY_SET: return kWide ? n : n + 3;
    case RX_IN_SET: return kWide ? n : n + 32;
    case RX_BRACES:
    case RX_BRACES_LAZY: return n + 2 * IntUnits();
    case RX_LOOP:
    case RX_LOOP_LAZY: return n + 3 * IntUnits();
    case RX_BACKREF:
    case RX_BACKREF_CI: return n + 1;
    default: return n;
  }
}

// ---------------------------------------------------------------- compiler

template <typename Ch>
bool TRegExprT<Ch>::CompileProgram() {
  using namespace zelregexpr_detail;
  // Everything learned with the previous program goes first: memo bits and the last literal
  // position refer to its nodes and would mislead a search with the new one.
  prog_.clear();
  compiled_ = false;
  hasBackrefs_ = false;
  memo_.clear();
  memoTried_ = false;
  lastMust_ = -2;
  if (!hasPattern_) {
    Error(1003);
    return false;
  }
  // c_str() ends in NUL, the mark by which the parse steps recognise the end of the pattern, so
  // looking one unit past a unit that is not NUL stays in range.
  pat_ = reinterpret_cast<const UCh*>(pattern_.c_str());
  compiling_ = true;
  pi_ = 0;
  groupCount_ = 1;
  compMods_ = Modifiers;
  prog_.reserve(pattern_.size() * 2 + 16);
  // The mark takes index 0, so no node lies there and 0 can mean none in links. For a|b the byte
  // engine stores RX_BRANCH at 1, the literal a at 6, RX_BRANCH at 13, the literal b at 18 and
  // RX_END at 25.
  EmitUnit(kMagic);
  int flags = 0;
  int32_t r = ParseReg(false, flags);
  compiling_ = false;
  if (r < 0) {
    prog_.clear();
    return false;
  }
  // Prepare compares these with the current settings to tell whether the program is out of date.
  // Modifiers is taken, not compMods_, which an inline (?i) may have changed.
  progMods_ = Modifiers;
  compiledSeps_ = LineSeparators;
  // start-up information
  firstChar_ = 0;
  anchored_ = false;
  mustStart_ = -1;
  mustLen_ = 0;
  int32_t scan = 1;
  // The shortcuts hold only for one top-level alternative, whose first node then applies at the
  // start of every match. A leading literal gives firstChar_; ^ or \A gives anchored_, but the
  // multi-line ^ is another node and does not.
  if (prog_[Next(scan)] == RX_END) {
    scan = Operand(scan);
    if (prog_[scan] == RX_LITERAL)
      firstChar_ = prog_[Operand(scan)];
    else if (prog_[scan] == RX_LINE_START)
      anchored_ = true;
    // After a leading repeat there is no fixed first character. Instead the longest literal on the
    // top-level chain is kept, which every match must contain; Search uses its last occurrence as
    // a limit. Literals inside groups or repeats are not reached by Next and stay out. Of
    // .*ab.*wxyz the literal wxyz is kept.
    if (flags & FLAG_SPSTART) {
      int32_t longest = -1, len = 0;
      for (; scan != 0; scan = Next(scan)) {
        if (prog_[scan] == RX_LITERAL) {
          int32_t p = Operand(scan), l = 0;
          while (prog_[p + l] != 0) ++l;
          if (l >= len) {
            longest = p;
            len = l;
          }
        }
      }
      mustStart_ = longest;
      mustLen_ = len;
    }
  }
  StudyProgram();
  compiled_ = true;
  return true;
}

// Parses alternatives separated by | and returns the first node, or -1 after a fatal error. For a
// group the chain is RX_OPEN, one RX_BRANCH per alternative, RX_CLOSE; the code of each
// alternative hangs behind its RX_BRANCH. The whole has width only if every alternative has, and
// starts with a repeat if one of them does.
template <typename Ch>
int32_t TRegExprT<Ch>::ParseReg(bool Paren, int& Flags) {
  using namespace zelregexpr_detail;
  Flags = FLAG_HASWIDTH;
  int32_t ret = -1;
  int parno = 0;
  const uint32_t saveMods = compMods_;
  if (Paren) {
    // Group 0 is the whole match, so counting starts at 1 and a 15th pair of brackets is refused.
    // The node codes leave room for just these 14 numbers.
    if (groupCount_ >= kGroupCount) {
      Error(102);
      return -1;
    }
    parno = groupCount_++;
    ret = EmitNode(uint8_t(RX_OPEN + parno));
  }
  int f = 0;
  int32_t br = ParseBranch(f);
  if (br < 0) return -1;
  if (ret >= 0)
    Tail(ret, br);
  else
    ret = br;
  int32_t lastBranch = br;
  if (!(f & FLAG_HASWIDTH)) Flags &= ~FLAG_HASWIDTH;
  Flags |= f & FLAG_SPSTART;
  while (pat_[pi_] == '|') {
    ++pi_;
    br = ParseBranch(f);
    if (br < 0) return -1;
    Tail(lastBranch, br);  // the chain of alternatives ends at the last one
    lastBranch = br;
    if (!(f & FLAG_HASWIDTH)) Flags &= ~FLAG_HASWIDTH;
    Flags |= f & FLAG_SPSTART;
  }
  int32_t ender = EmitNode(Paren ? uint8_t(RX_CLOSE + parno) : RX_END);
  // Closes both levels: Tail links the last alternative to the ender, then the loop links the end
  // of each alternative's own code to it, so whichever one matches goes on at the same node.
  Tail(ret, ender);
  for (int32_t b = ret; b != 0; b = Next(b)) OpTail(b, ender);
  if (Paren) {
    if (pat_[pi_] != ')') {
      Error(103);
      return -1;
    }
    ++pi_;
    // An inline modifier such as (?i) lasts until the end of the group it stands in.
    compMods_ = saveMods;
  } else if (pat_[pi_] != 0) {
    Error(pat_[pi_] == ')' ? 104 : 105);
    return -1;
  }
  return ret;
}

// Chains the pieces of one alternative behind an RX_BRANCH. One piece with width gives the
// alternative width, while FLAG_SPSTART comes from the first piece alone.
template <typename Ch>
int32_t TRegExprT<Ch>::ParseBranch(int& Flags) {
  using namespace zelregexpr_detail;
  Flags = FLAG_WORST;
  int32_t ret = EmitNode(RX_BRANCH);
  int32_t chain = -1;
  while (pat_[pi_] != 0 && pat_[pi_] != '|' && pat_[pi_] != ')') {
    int f = 0;
    int32_t latest = ParsePiece(f);
    if (latest < 0) return -1;
    Flags |= f & FLAG_HASWIDTH;
    if (chain < 0)
      Flags |= f & FLAG_SPSTART;
    else
      Tail(chain, latest);
    chain = latest;
  }
  // An empty alternative, as in (a|), still needs a node behind RX_BRANCH for Operand and OpTail
  // to work on.
  if (chain < 0) EmitNode(RX_EMPTY);
  return ret;
}

// Reads "{n}", "{n,}" or "{n,m}" at At; false when the text there is no counted
// quantifier. Numbers of more than 8 digits count as 0 (error 122 when Report).
template <typename Ch>
bool TRegExprT<Ch>::ParseCountedQuantifier(int32_t At, int32_t& Min, int32_t& Max, int32_t& After,
                                           bool Report) {
  if (pat_[At] != '{') return false;
  int32_t p = At + 1;
  auto readNum = [&](int32_t& value, bool& any) {
    int32_t start = p;
    int64_t v = 0;
    while (pat_[p] >= '0' && pat_[p] <= '9') {
      // At most nine digits are added up, which keeps v in range however long the number is; with
      // more than eight it is reset to 0 below.
      if (p - start < 9) v = v * 10 + (pat_[p] - '0');
      ++p;
    }
    any = p > start;
    if (p - start > 8) {
      if (Report) Error(122);
      v = 0;
    }
    value = int32_t(v);
  };
  bool any = false;
  readNum(Min, any);
  if (!any) return false;
  if (pat_[p] == '}') {
    Max = Min;
  } else if (pat_[p] == ',') {
    ++p;
    bool anyMax = false;
    int32_t save = p;
    // validate first without reporting twice
    while (pat_[p] >= '0' && pat_[p] <= '9') ++p;
    if (pat_[p] != '}') return false;
    p = save;
    readNum(Max, anyMax);
    // "{2,}" has no upper number: kMaxCount stands for no limit, and MemoContext tests for exactly
    // this value.
    if (!anyMax) Max = kMaxCount;
  } else {
    return false;
  }
  After = p + 1;  // past '}'
  return true;
}

// A { counts only when it opens a well-formed counted quantifier; otherwise, as in a{x}, it is
// literal text. Nothing is reported from here, since ParsePiece parses the same place again.
template <typename Ch>
bool TRegExprT<Ch>::QuantifierAt(int32_t At) {
  UCh c = pat_[At];
  if (c == '*' || c == '+' || c == '?') return true;
  if (c != '{') return false;
  int32_t mn, mx, after;
  return ParseCountedQuantifier(At, mn, mx, after, false);
}

// Parses one atom and its quantifier and returns the first node, whose index stays the same when a
// repeat node is inserted in front of the atom. A single-character atom mostly gets one compact
// repeat node; a larger one becomes a loop of RX_BRANCH and RX_BACK, or a counted loop where the
// number of passes or the lazy order matters.
template <typename Ch>
int32_t TRegExprT<Ch>::ParsePiece(int& Flags) {
  using namespace zelregexpr_detail;
  int f = 0;
  int32_t ret = ParseAtom(f);
  if (ret < 0) return -1;
  if (prog_.size() > kMaxProgram) {
    Error(101);
    return -1;
  }
  const UCh op = pat_[pi_];
  if (!QuantifierAt(pi_)) {
    Flags = f;
    return ret;
  }
  // Repeating something that can match empty would loop without moving on, so the quantifier is
  // not applied. It stays unread: ParseAtom then ends the compile at * or +, and takes { as
  // literal text. A ? adds no loop and is allowed.
  if (op != '?' && !(f & FLAG_HASWIDTH)) {
    Error(106);
    Flags = f;
    return ret;
  }
  int32_t mn = 0, mx = kMaxCount;
  if (op == '{') {
    int32_t after = pi_;
    ParseCountedQuantifier(pi_, mn, mx, after, true);
    if (mn > mx) {
      Error(124);
      pi_ = after - 1;  // the closing brace starts the next atom
      Flags = f;
      return ret;
    }
    pi_ = after;
  } else {
    ++pi_;
    mn = op == '+' ? 1 : 0;
    mx = op == '?' ? 1 : kMaxCount;
  }
  bool greedy = (compMods_ & REMOD_G) != 0;
  if (pat_[pi_] == '?') {
    greedy = false;
    ++pi_;
  }
  const bool simple = (f & FLAG_SIMPLE) != 0;
  if (op == '*')
    Flags = FLAG_SPSTART;
  else if (op == '+')
    Flags = FLAG_SPSTART | FLAG_HASWIDTH;
  else if (op == '?')
    Flags = FLAG_WORST;
  else
    Flags = (mn > 0 ? FLAG_HASWIDTH : 0) | (mx > 0 ? FLAG_SPSTART : 0);

  // Builds RX_LOOP_ENTRY, body, RX_LOOP. The entry links straight to RX_LOOP, which decides before
  // the first pass whether the body runs at all, so a minimum of 0 needs no special case. The
  // third number is the distance from RX_LOOP back to the body, as the node's link already leads
  // to what follows the loop.
  auto emitLoop = [&](bool g) {
    InsertNode(RX_LOOP_ENTRY, ret, 0);
    int32_t loop = EmitNode(g ? RX_LOOP : RX_LOOP_LAZY);
    EmitInt(mn);
    EmitInt(mx);
    EmitInt(loop - Operand(ret));
    Tail(Operand(ret), loop);
    Tail(ret, loop);
  };
  // x? becomes a choice of x or nothing, in this order, so x is tried first. Both ways meet at the
  // RX_EMPTY node, to which the next piece is chained.
  auto emitOptional = [&]() {
    InsertNode(RX_BRANCH, ret, 0);
    Tail(ret, EmitNode(RX_BRANCH));
    int32_t nothing = EmitNode(RX_EMPTY);
    Tail(ret, nothing);
    OpTail(ret, nothing);
  };

  if (op == '*') {
    if (simple) {
      InsertNode(greedy ? RX_STAR : RX_STAR_LAZY, ret, 0);
    } else if (greedy) {
      // x* becomes RX_BRANCH x RX_BACK, RX_BRANCH, RX_EMPTY: the first alternative runs x and
      // jumps back to the choice, the second goes on behind the loop. RX_BACK must be attached to
      // x before it gets its link back to ret.
      InsertNode(RX_BRANCH, ret, 0);
      OpTail(ret, EmitNode(RX_BACK));
      OpTail(ret, ret);
      Tail(ret, EmitNode(RX_BRANCH));
      Tail(ret, EmitNode(RX_EMPTY));
    } else {
      emitLoop(false);
    }
  } else if (op == '+') {
    if (simple) {
      InsertNode(greedy ? RX_PLUS : RX_PLUS_LAZY, ret, 0);
    } else if (greedy) {
      // x+ runs x first and then chooses: the alternative with RX_BACK returns to x, the other one
      // leaves. So x is stored once and runs at least once.
      int32_t next = EmitNode(RX_BRANCH);
      Tail(ret, next);
      Tail(EmitNode(RX_BACK), ret);
      Tail(next, EmitNode(RX_BRANCH));
      Tail(ret, EmitNode(RX_EMPTY));
    } else {
      emitLoop(false);
    }
  } else if (op == '?') {
    if (greedy) {
      emitOptional();
    } else if (simple) {
      InsertNode(RX_BRACES_LAZY, ret, 2 * IntUnits());
      WriteInt(Operand(ret), 0);
      WriteInt(Operand(ret) + IntUnits(), 1);
    } else {
      emitLoop(false);
    }
  } else {
    if (simple) {
      InsertNode(greedy ? RX_BRACES : RX_BRACES_LAZY, ret, 2 * IntUnits());
      WriteInt(Operand(ret), mn);
      WriteInt(Operand(ret) + IntUnits(), mx);
    } else {
      emitLoop(greedy);
    }
  }
  const UCh c = pat_[pi_];
  if (c == '*' || c == '+' || c == '?' || c == '{') Error(107);
  return ret;
}

template <typename Ch>
bool TRegExprT<Ch>::SkipExtendedBlanks() {
  using namespace zelregexpr_detail;
  bool any = false;
  for (;;) {
    UCh c = pat_[pi_];
    if (IsExtBlank(c)) {
      ++pi_;
      any = true;
    } else if (c == '#') {
      ++pi_;
      while (pat_[pi_] != 0 && pat_[pi_] != 10 && pat_[pi_] != 13) ++pi_;
      any = true;
    } else {
      return any;
    }
  }
}

template <typename Ch>
void TRegExprT<Ch>::EmitLiteralChar(uint32_t C) {
  if (C == 0) {
    // A NUL never occurs in a subject: a class that holds only NUL never matches.
    if constexpr (kWide) {
      EmitNode(RX_IN_LIST);
      EmitUnit(0);
    } else {
      EmitNode(RX_IN_TINY_SET);
      EmitUnit(0);
      EmitUnit(0);
      EmitUnit(0);
    }
    return;
  }
  // NodeSize and Run look for the closing NUL to find the end of the literal, which is why NUL
  // itself cannot be a literal character.
  EmitNode((compMods_ & REMOD_I) ? RX_LITERAL_CI : RX_LITERAL);
  EmitUnit(UCh(C));
  EmitUnit(0);
}

// One to three members are stored as bytes to compare with; a and b are padded to a, b, b, so no
// count is needed. Other sets become a 256-bit map in which byte c is bit c % 8 of unit c / 8: 'A'
// is 65, so bit 1 of unit 8. Negation lies in the node code for the small form, but is worked into
// the map for the large one.
template <typename Ch>
void TRegExprT<Ch>::EmitByteSet(const uint8_t* Bits, bool Negate) {
  int count = 0;
  uint8_t members[3] = {0, 0, 0};
  for (int b = 0; b < 256; ++b) {
    if (Bits[b]) {
      if (count < 3) members[count] = uint8_t(b);
      ++count;
    }
  }
  if (count >= 1 && count <= 3) {
    EmitNode(Negate ? RX_NOT_IN_TINY_SET : RX_IN_TINY_SET);
    for (int i = 0; i < 3; ++i) EmitUnit(UCh(members[i < count ? i : count - 1]));
    return;
  }
  EmitNode(RX_IN_SET);
  for (int byte = 0; byte < 32; ++byte) {
    uint8_t v = 0;
    for (int bit = 0; bit < 8; ++bit) {
      bool on = Bits[byte * 8 + bit] != 0;
      if (Negate) on = !on;
      if (on) v |= uint8_t(1u << bit);
    }
    EmitUnit(UCh(v));
  }
}

// Value of the escape \C, with pi_ already behind C. Letters without a meaning here stand for
// themselves, so \. gives a dot. Errors in \x are recorded but do not stop the compile by
// themselves; a bad digit counts as 0. \x41 gives 4 * 16 + 1 = 65.
template <typename Ch>
uint32_t TRegExprT<Ch>::ParseEscapeChar(UCh C) {
  using namespace zelregexpr_detail;
  constexpr uint32_t maxHex = kWide ? 0xFFFF : 0xFF;
  switch (C) {
    case 't': return 9;
    case 'n': return 10;
    case 'r': return 13;
    case 'f': return 12;
    case 'a': return 7;
    case 'e': return 27;
    case 'x': {
      uint32_t v = 0;
      if (pat_[pi_] == '{') {
        ++pi_;
        for (;;) {
          UCh d = pat_[pi_];
          if (d == 0) {
            Error(111);
            return v;
          }
          if (d == '}') {
            ++pi_;
            return v;
          }
          int h = HexVal(d);
          if (h < 0) {
            Error(108);
            h = 0;
          }
          uint32_t nv = v * 16 + uint32_t(h);
          ++pi_;
          // Tested before v takes the new value, so v stays within one character and the
          // multiplication cannot overflow.
          if (nv > maxHex) {
            Error(112);
            return v;
          }
          v = nv;
        }
      }
      for (int i = 0; i < 2; ++i) {
        UCh d = pat_[pi_];
        if (d == 0) {
          Error(111);
          return v;
        }
        int h = HexVal(d);
        if (h < 0) {
          Error(108);
          h = 0;
        }
        v = v * 16 + uint32_t(h);
        ++pi_;
      }
      return v;
    }
    default: return C;
  }
}

template <typename Ch>
void TRegExprT<Ch>::AddClassMember(uint32_t C) {
  // The wide list is ended by a NUL unit, so NUL cannot be a member of it.
  if constexpr (kWide) {
    if (C != 0) classList_.push_back(char16_t(C));
  } else {
    classBits_[C & 0xFF] = 1;
  }
}

template <typename Ch>
void TRegExprT<Ch>::AddClassString(const TString& S) {
  for (Ch c : S) AddClassMember(uint32_t(UCh(c)));
}

template <typename Ch>
void TRegExprT<Ch>::AddClassRange(uint32_t From, uint32_t To) {
  // The counter is wider than a character, so a range up to 0xFFFF ends instead of wrapping to 0.
  for (uint32_t c = From; c <= To; ++c) AddClassMember(c);
}

template <typename Ch>
int32_t TRegExprT<Ch>::ParseClass() {
  // pi_ is just past '['
  int32_t start = int32_t(prog_.size());
  // Collects the members in classBits_ or classList_ and emits one node at the end. prev is the
  // last single character, and prevValid tells whether a - may start a range from it; after a
  // range, a set such as \d or a literal - it may not.
  classBits_.assign(256, 0);
  classList_.clear();
  bool negate = false;
  if (pat_[pi_] == '^') {
    negate = true;
    ++pi_;
  }
  bool prevValid = false;
  uint32_t prev = 0;
  // A ] right after [ or [^ is a member, not the end: []a] holds ] and a.
  if (pat_[pi_] == ']') {
    AddClassMember(']');
    prev = ']';
    prevValid = true;
    ++pi_;
  }
  auto classEscape = [&](UCh e) -> bool {
    // \d \w \s add their sets; \D \W \S are the letters themselves
    switch (e) {
      case 'd': AddClassRange('0', '9'); return true;
      case 'w': AddClassString(WordChars); return true;
      case 's': AddClassString(SpaceChars); return true;
      default: return false;
    }
  };
  for (;;) {
    UCh c = pat_[pi_];
    if (c == 0) {
      Error(113);
      return -1;
    }
    if (c == ']') {
      ++pi_;
      break;
    }
    if (c == '-') {
      // A - is literal when nothing before it can begin a range, or when it is last, as in [a-].
      if (!prevValid || pat_[pi_ + 1] == ']') {
        AddClassMember('-');
        ++pi_;
        if (prev == 0 && !prevValid) {
          // a leading "-" can start a range of its own
        }
        prevValid = false;
        continue;
      }
      ++pi_;  // past '-'
      uint32_t end;
      if (pat_[pi_] == '\\') {
        UCh e = pat_[pi_ + 1];
        if (e == 0) {
          Error(110);
          return -1;
        }
        // A set cannot end a range: in [a-\d] the - becomes a member next to a and the digits.
        if (e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S') {
          AddClassMember('-');
          pi_ += 2;
          if (!classEscape(e)) AddClassMember(e);
          prevValid = false;
          continue;
        }
        pi_ += 2;
        end = ParseEscapeChar(e);
      } else {
        end = pat_[pi_];
        if (end == 0) {
          Error(113);
          return -1;
        }
        ++pi_;
      }
      bool done = false;
      // In the Cyrillic ranges one letter of each case, U+0451 and U+0401 in the wide engine, lies
      // outside the codes of the others and is added by hand. The third form runs from the first
      // small to the last capital letter, where the end is below the start; without this branch it
      // would end in error 109.
      if (compMods_ & REMOD_R) {
        if constexpr (kWide) {
          static const char16_t kLower[] =
              u"\u0430\u0431\u0432\u0433\u0434\u0435\u0451\u0436\u0437\u0438\u0439\u043A\u043B"
              u"\u043C\u043D\u043E\u043F\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448"
              u"\u0449\u044A\u044B\u044C\u044D\u044E\u044F";
          static const char16_t kUpper[] =
              u"\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041A\u041B"
              u"\u041C\u041D\u041E\u041F\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428"
              u"\u0429\u042A\u042B\u042C\u042D\u042E\u042F";
          bool lo = prev == 0x430 && end == 0x44F, up = prev == 0x410 && end == 0x42F,
               both = prev == 0x430 && end == 0x42F;
          if (lo || both)
            for (const char16_t* q = kLower; *q; ++q) AddClassMember(*q);
          if (up || both)
            for (const char16_t* q = kUpper; *q; ++q) AddClassMember(*q);
          done = lo || up || both;
        } else {
          bool lo = prev == 0xE0 && end == 0xFF, up = prev == 0xC0 && end == 0xDF,
               both = prev == 0xE0 && end == 0xDF;
          if (lo || both) {
            AddClassRange(0xE0, 0xFF);
            AddClassMember(0xB8);
          }
          if (up || both) {
            AddClassRange(0xC0, 0xDF);
            AddClassMember(0xA8);
          }
          done = lo || up || both;
        }
      }
      if (!done) {
        if (end < prev) {
          Error(109);
          return -1;
        }
        AddClassRange(prev, end);
      }
      prevValid = false;
      continue;
    }
    if (c == '\\') {
      UCh e = pat_[pi_ + 1];
      if (e == 0) {
        Error(110);
        return -1;
      }
      pi_ += 2;
      if (classEscape(e)) {
        prevValid = false;
        continue;
      }
      uint32_t v = (e == 'D' || e == 'W' || e == 'S') ? uint32_t(e) : ParseEscapeChar(e);
      AddClassMember(v);
      prev = v;
      prevValid = true;
      continue;
    }
    AddClassMember(c);
    prev = c;
    prevValid = true;
    ++pi_;
  }
  const bool ci = (compMods_ & REMOD_I) != 0;
  if constexpr (kWide) {
    uint8_t op = negate ? (ci ? RX_NOT_IN_LIST_CI : RX_NOT_IN_LIST) : (ci ? RX_IN_LIST_CI : RX_IN_LIST);
    EmitNode(op);
    for (char16_t c : classList_) EmitUnit(c);
    EmitUnit(0);
  } else {
    // Case is folded into the byte set here, so the byte engine needs no case-insensitive set
    // node. The wide engine keeps the list as written and marks the node instead.
    if (ci) {
      std::vector<uint8_t> extra(256, 0);
      for (int b = 0; b < 256; ++b)
        if (classBits_[b]) extra[Invert(UCh(b))] = 1;
      for (int b = 0; b < 256; ++b) classBits_[b] |= extra[b];
    }
    EmitByteSet(classBits_.data(), negate);
  }
  return start;
}

// Parses the smallest unit a quantifier can apply to and returns its first node, or -1 after a
// fatal error. Anchors, comments and modifiers take no character and leave Flags at FLAG_WORST, so
// ParsePiece refuses *, + and {} on them.
template <typename Ch>
int32_t TRegExprT<Ch>::ParseAtom(int& Flags) {
  using namespace zelregexpr_detail;
  Flags = FLAG_WORST;
  int32_t ret = -1;
  const UCh c = pat_[pi_];
  if ((compMods_ & REMOD_X) && (IsExtBlank(c) || c == '#')) {
    SkipExtendedBlanks();
    return EmitNode(RX_NOOP);
  }
  const bool multiLine =
      (compMods_ & REMOD_M) != 0 && (!LineSeparators.empty() || pairAssigned_);
  switch (c) {
    case '^':
      ++pi_;
      return EmitNode(multiLine ? RX_LINE_START_ML : RX_LINE_START);
    case '$':
      ++pi_;
      return EmitNode(multiLine ? RX_LINE_END_ML : RX_LINE_END);
    case '.':
      ++pi_;
      if (compMods_ & REMOD_S) {
        Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
        return EmitNode(RX_ANY);
      }
      // Without REMOD_S the dot has to look at separators and the pair, which MatchOne does not
      // do, so it is not marked simple and its repeats run as general loops.
      Flags = FLAG_HASWIDTH;
      return EmitNode(RX_ANY_ML);
    case '[':
      ++pi_;
      ret = ParseClass();
      if (ret < 0) return -1;
      Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
      return ret;
    case '(': {
      if (pat_[pi_ + 1] == '?') {
        if (pat_[pi_ + 2] == '#') {
          int32_t p = pi_ + 3;
          while (pat_[p] != 0 && pat_[p] != ')') ++p;
          if (pat_[p] == 0) {
            pi_ = p;
            Error(125);
            return -1;
          }
          pi_ = p + 1;
          return EmitNode(RX_NOOP);
        }
        int32_t p = pi_ + 2;
        while (pat_[p] != 0 && pat_[p] != ')') ++p;
        if (pat_[p] == 0) {
          pi_ = p;
          Error(127);
          return -1;
        }
        // (?i-s) changes compMods_ from here to the end of the enclosing group or of the pattern.
        // The letters go into a copy first, because ParseModifiers may fail halfway.
        TString letters(reinterpret_cast<const Ch*>(pat_ + pi_ + 2), size_t(p - pi_ - 2));
        uint32_t mods = compMods_;
        if (!ParseModifiers(letters, mods)) {
          pi_ = p;
          Error(127);
          return -1;
        }
        compMods_ = mods;
        pi_ = p + 1;
        return EmitNode(RX_NOOP);
      }
      ++pi_;
      int f = 0;
      ret = ParseReg(true, f);
      if (ret < 0) return -1;
      // FLAG_SIMPLE is dropped: a group consists of several nodes and sets its borders, so it
      // cannot be the operand of a compact repeat.
      Flags = f & (FLAG_HASWIDTH | FLAG_SPSTART);
      return ret;
    }
    case 0:
    case '|':
    case ')':
      Error(119);
      return -1;
    case '?':
    case '+':
    case '*':
      Error(115);
      return -1;
    case '\\': {
      UCh e = pat_[pi_ + 1];
      if (e == 0) {
        ++pi_;
        Error(116);
        return -1;
      }
      pi_ += 2;
      switch (e) {
        case 'd':
          Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
          return EmitNode(RX_DIGIT);
        case 'D':
          Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
          return EmitNode(RX_NOT_DIGIT);
        case 'A': return EmitNode(RX_LINE_START);
        case 'Z': return EmitNode(RX_LINE_END);
        case 'b': return EmitNode(RX_WORD_BOUNDARY);
        case 'B': return EmitNode(RX_NOT_WORD_BOUNDARY);
        case 'w':
        case 'W':
        case 's':
        case 'S': {
          Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
          // The wide engine looks characters up in the tables that Prepare builds; the byte engine
          // writes the current characters into the program as a set.
          if constexpr (kWide) {
            return EmitNode(e == 'w' ? RX_WORD : e == 'W' ? RX_NOT_WORD : e == 's' ? RX_SPACE : RX_NOT_SPACE);
          } else {
            int32_t at = int32_t(prog_.size());
            std::vector<uint8_t> bits(256, 0);
            const TString& src = (e == 'w' || e == 'W') ? WordChars : SpaceChars;
            for (Ch ch : src) bits[UCh(ch)] = 1;
            EmitByteSet(bits.data(), e == 'W' || e == 'S');
            return at;
          }
        }
        default:
          // Back-references have one digit, so \12 is group 1 followed by the literal 2. They are
          // marked simple because CountRepeat counts whole copies of the group. hasBackrefs_
          // switches off the memo of failed states, since the outcome then also depends on the
          // captured text.
          if (e >= '1' && e <= '9') {
            Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
            hasBackrefs_ = true;
            ret = EmitNode((compMods_ & REMOD_I) ? RX_BACKREF_CI : RX_BACKREF);
            EmitUnit(UCh(e - '0'));
            return ret;
          }
          ret = int32_t(prog_.size());
          EmitLiteralChar(ParseEscapeChar(e));
          Flags = FLAG_HASWIDTH | FLAG_SIMPLE;
          return ret;
      }
    }
    default: break;
  }
  // literal run
  std::vector<UCh> run;
  std::vector<int32_t> at;
  const bool ext = (compMods_ & REMOD_X) != 0;
  run.push_back(c);
  at.push_back(pi_);
  ++pi_;
  for (;;) {
    UCh d = pat_[pi_];
    if (d == 0) break;
    if (ext && IsExtBlank(d)) {
      ++pi_;
      continue;
    }
    if (ext && d == '#') break;
    if (IsSpecialChar(d)) break;
    run.push_back(d);
    at.push_back(pi_);
    ++pi_;
  }
  // A quantifier belongs to the last character alone: abc* gives the literal ab now, and c is read
  // again as its own atom. at holds the position of each character, because in the extended syntax
  // blanks may lie before the quantifier.
  if (run.size() > 1 && QuantifierAt(pi_)) {
    pi_ = at.back();
    run.pop_back();
  }
  ret = EmitNode((compMods_ & REMOD_I) ? RX_LITERAL_CI : RX_LITERAL);
  for (UCh u : run) EmitUnit(u);
  EmitUnit(0);
  Flags = FLAG_HASWIDTH | (run.size() == 1 ? FLAG_SIMPLE : 0);
  return ret;
}

// Start-up tables: first-byte set (TRegExprA) and the memo slots.
template <typename Ch>
void TRegExprT<Ch>::StudyProgram() {
  const int32_t size = int32_t(prog_.size());
  slotOf_.assign(size_t(size), -1);
  branchSlots_ = 0;
  repeatSlots_ = 0;
  backSlots_ = 0;
  // Walks the nodes in storage order and numbers those that need state of their own during a
  // search. An RX_BRANCH without a further alternative offers no choice and gets no number.
  for (int32_t i = 1; i < size;) {
    uint8_t op = uint8_t(prog_[i]);
    if (op == RX_BRANCH) {
      int32_t n = Next(i);
      if (n != 0 && prog_[n] == RX_BRANCH) slotOf_[i] = branchSlots_++;
    } else if (op == RX_STAR || op == RX_PLUS || op == RX_BRACES || op == RX_STAR_LAZY ||
               op == RX_PLUS_LAZY || op == RX_BRACES_LAZY) {
      slotOf_[i] = repeatSlots_++;
    } else if (op == RX_BACK) {
      slotOf_[i] = backSlots_++;
    }
    i += NodeSize(i);
  }
  // Lowest above highest is an empty range: no position has been tried from this repeat yet.
  repLo_.assign(size_t(repeatSlots_), INT32_MAX);
  repHi_.assign(size_t(repeatSlots_), -1);
  backPos_.assign(size_t(backSlots_), -1);
  StudySingleUnits();
  useFirstSet_ = false;
  wideTablesBuilt_ = false;
  listSlot_.clear();
  listBits_.clear();
  // Must come before the start set is filled, because it uses firstSet_ or firstBits_ as working
  // space. In the wide engine BuildWideTables fills firstBits_ again when a search needs it.
  StudyAlternatives();
  if constexpr (!kWide) {
    firstSet_.assign(256, 0);
    std::vector<uint8_t> visited(size_t(size), 0);
    FillFirstSet(1, visited);
    int count = 0;
    for (int b = 0; b < 256; ++b) count += firstSet_[b] ? 1 : 0;
    // A set with all 256 bytes filters nothing; a pattern that can match empty ends up there,
    // since RX_END adds everything.
    useFirstSet_ = count < 256;
  }
}

// Marks the single-character nodes that match only characters of one unit (ASCII
// bytes, UTF-16 units outside the surrogates): a repeat of such a node may count
// units in the tight loop even when characters are kept whole.
template <typename Ch>
void TRegExprT<Ch>::StudySingleUnits() {
  const int32_t size = int32_t(prog_.size());
  singleUnit_.assign(size_t(size), 0);
  // In UTF-8 the bytes below 0x80 stand for themselves; in UTF-16 the surrogates 0xD800 to 0xDFFF
  // are the units that pair up.
  auto single = [](uint32_t c) { return kWide ? (c < 0xD800 || c > 0xDFFF) : c < 0x80; };
  for (int32_t i = 1; i < size; i += NodeSize(i)) {
    const int32_t o = Operand(i);
    bool ok = false;
    switch (uint8_t(prog_[i])) {
      case RX_DIGIT: ok = true; break;
      case RX_LITERAL: ok = single(prog_[o]); break;
      case RX_LITERAL_CI: ok = single(prog_[o]) && single(Invert(prog_[o])); break;
      case RX_IN_TINY_SET:
        if constexpr (!kWide) ok = single(prog_[o]) && single(prog_[o + 1]) && single(prog_[o + 2]);
        break;
      case RX_IN_SET:
        if constexpr (!kWide) {
          ok = true;
          // Units 16 to 31 of the map cover the bytes 128 to 255; one member there rules the node
          // out.
          for (int b = 16; b < 32; ++b) ok = ok && prog_[o + b] == 0;
        }
        break;
      case RX_IN_LIST:
      case RX_IN_LIST_CI:
        ok = true;
        for (int32_t q = o; prog_[q] != 0; ++q)
          ok = ok && single(prog_[q]) && (prog_[i] == RX_IN_LIST || single(Invert(prog_[q])));
        break;
      default: break;
    }
    singleUnit_[size_t(i)] = ok ? 1 : 0;
  }
}

// The characters each alternative of a multi-way branch can begin with, counting
// what follows the branch; the matcher skips alternatives that cannot begin at the
// cursor, so that a loop whose alternatives start differently leaves no choice
// points behind.
template <typename Ch>
void TRegExprT<Ch>::StudyAlternatives() {
  const int32_t size = int32_t(prog_.size());
  altSlot_.clear();
  altBits_.clear();
  // (node, start of the walk): an alternative's operand; for a counted loop node
  // what follows the loop, then the loop body
  std::vector<std::pair<int32_t, int32_t>> walks;
  for (int32_t i = 1; i < size; i += NodeSize(i)) {
    const uint8_t op = uint8_t(prog_[i]);
    if (op == RX_BRANCH) {
      const int32_t n = Next(i);
      if (n != 0 && prog_[n] == RX_BRANCH) {
        // The first alternative of a chain enters itself, the following ones are entered by their
        // predecessor. A node can turn up twice when nested code lies in between; altSlot_ then
        // keeps the first entry.
        if (walks.empty() || walks.back().first != i) walks.emplace_back(i, Operand(i));
        walks.emplace_back(n, Operand(n));
      }
    } else if (op == RX_LOOP || op == RX_LOOP_LAZY) {
      // The two entries of a loop must stay next to each other: altSlot_ points to the first, and
      // LoopViable reads the body's bits from the slot after it.
      walks.emplace_back(i, Next(i));
      walks.emplace_back(i, i - ReadInt(Operand(i) + 2 * IntUnits()));
    } else if (op == RX_STAR || op == RX_PLUS || op == RX_BRACES || op == RX_STAR_LAZY || op == RX_PLUS_LAZY ||
               op == RX_BRACES_LAZY) {
      // a repeat tries only the counts after which what follows can begin
      walks.emplace_back(i, Next(i));
    }
  }
  // each walk goes over the program once: keep the study small
  if (walks.empty() || uint64_t(walks.size()) * uint64_t(size) > (uint64_t(8) << 20)) return;
  // Four 64-bit words make the 256 bits of a slot. They start as all ones, so a walk that is
  // skipped below excludes nothing. If the study was given up above, altSlot_ stays empty and the
  // viability tests let everything pass.
  altSlot_.assign(size_t(size), -1);
  altBits_.assign(walks.size() * 4, ~uint64_t(0));
  std::vector<uint8_t> visited;
  for (size_t a = 0; a < walks.size(); ++a) {
    if (altSlot_[size_t(walks[a].first)] < 0) altSlot_[size_t(walks[a].first)] = int32_t(a);
    if (walks[a].second == 0) continue;  // no node follows: every character qualifies
    visited.assign(size_t(size), 0);
    uint64_t* bits = &altBits_[a * 4];
    if constexpr (kWide) {
      firstBits_.assign(1024, 0);
      FillFirstSet(walks[a].second, visited, true);
      // Only the characters below 256 are kept; above that AltViable and LoopViable answer yes.
      for (int w = 0; w < 4; ++w) bits[w] = firstBits_[size_t(w)];
    } else {
      firstSet_.assign(256, 0);
      FillFirstSet(walks[a].second, visited, true);
      for (int w = 0; w < 4; ++w) bits[w] = 0;
      for (int b = 0; b < 256; ++b)
        if (firstSet_[size_t(b)]) bits[b >> 6] |= uint64_t(1) << (b & 63);
    }
  }
}

// Collects the characters that a match from Start can begin with. The set may be too large but
// must not miss one, or searches would skip real matches; node kinds it does not analyse therefore
// add everything. Character 0 stands for the end of the subject, where s_[len_] is NUL. A work
// list replaces recursion, so deep patterns cost no call stack.
template <typename Ch>
void TRegExprT<Ch>::FillFirstSet(int32_t Start, std::vector<uint8_t>& Visited, bool IntoLoopBodies) {
  std::vector<int32_t> work{Start};
  auto add = [&](uint32_t c) {
    if constexpr (kWide)
      firstBits_[c >> 6] |= uint64_t(1) << (c & 63);
    else
      firstSet_[c & 0xFF] = 1;
  };
  auto addAll = [&]() {
    if constexpr (kWide)
      std::fill(firstBits_.begin(), firstBits_.end(), ~uint64_t(0));
    else
      std::fill(firstSet_.begin(), firstSet_.end(), 1);
  };
  auto addNode = [&](int32_t node) {
    // members of one single-character node
    const uint8_t op = uint8_t(prog_[node]);
    const int32_t o = Operand(node);
    switch (op) {
      case RX_LITERAL: add(prog_[o]); break;
      case RX_LITERAL_CI:
        add(prog_[o]);
        add(Invert(prog_[o]));
        break;
      case RX_DIGIT:
        for (uint32_t b = '0'; b <= '9'; ++b) add(b);
        break;
      case RX_IN_TINY_SET:
        for (int i = 0; i < 3; ++i) add(prog_[o + i]);
        break;
      case RX_NOT_IN_TINY_SET:
        for (uint32_t b = 0; b < 256; ++b)
          if (b != prog_[o] && b != prog_[o + 1] && b != prog_[o + 2]) add(b);
        break;
      case RX_IN_SET:
        for (uint32_t b = 0; b < 256; ++b)
          if ((prog_[o + b / 8] >> (b % 8)) & 1) add(b);
        break;
      case RX_IN_LIST:
      case RX_IN_LIST_CI:
        for (int32_t q = o; prog_[q] != 0; ++q) {
          add(prog_[q]);
          if (op == RX_IN_LIST_CI) add(Invert(prog_[q]));
        }
        break;
      case RX_WORD:
        for (Ch c : WordChars) add(UCh(c));
        break;
      case RX_SPACE:
        for (Ch c : SpaceChars) add(UCh(c));
        break;
      default: addAll(); break;
    }
  };
  while (!work.empty()) {
    int32_t node = work.back();
    work.pop_back();
    while (node != 0) {
      // Each node is handled once; this also ends the walk where RX_BACK leads back into a loop.
      if (Visited[size_t(node)]) break;
      Visited[size_t(node)] = 1;
      const uint8_t op = uint8_t(prog_[node]);
      const int32_t next = Next(node);
      bool goOn = false;
      switch (op) {
        case RX_BRANCH:
          // The code of each alternative links on to what follows the branch, so pushing the
          // operands covers both.
          for (int32_t b = node; b != 0 && prog_[b] == RX_BRANCH; b = Next(b)) work.push_back(Operand(b));
          break;
        case RX_LOOP: case RX_LOOP_LAZY:
          // from inside the body, the end of a pass may start another one
          if (IntoLoopBodies) work.push_back(node - ReadInt(Operand(node) + 2 * IntUnits()));
          goOn = true;
          break;
        case RX_LINE_START: case RX_LINE_START_ML: case RX_WORD_BOUNDARY: case RX_NOT_WORD_BOUNDARY:
        case RX_EMPTY: case RX_NOOP: case RX_BACK:
          goOn = true;
          break;
        case RX_LINE_END: add(0); break;
        case RX_LINE_END_ML:
          add(0);
          for (Ch s : LineSeparators) add(UCh(s));
          if (pairAssigned_) add(pairHead_);
          break;
        // A star can match nothing, so what follows can also come first; a plus cannot and stops
        // the walk here.
        case RX_STAR: case RX_STAR_LAZY:
          addNode(Operand(node));
          goOn = true;
          break;
        case RX_PLUS: case RX_PLUS_LAZY:
          addNode(Operand(node));
          break;
        case RX_BRACES: case RX_BRACES_LAZY:
          addNode(Operand(node) + 2 * IntUnits());
          goOn = ReadInt(Operand(node)) == 0;
          break;
        case RX_LOOP_ENTRY: {
          work.push_back(Operand(node));
          const int32_t loop = next;
          // With a minimum of 0 the loop may be left at once, so the walk also goes on behind it;
          // the body is on the work list already.
          if (loop != 0 && ReadInt(Operand(loop)) == 0) {
            node = Next(loop);
            continue;
          }
          break;
        }
        case RX_LITERAL: case RX_LITERAL_CI: case RX_DIGIT: case RX_IN_TINY_SET: case RX_NOT_IN_TINY_SET:
        case RX_IN_SET: case RX_IN_LIST: case RX_IN_LIST_CI: case RX_WORD: case RX_SPACE:
          addNode(node);
          break;
        default:
          // The borders of a group take no character. The remaining nodes, RX_END among them, put
          // no limit on the character here.
          if ((op > RX_OPEN && op < RX_OPEN + kGroupCount) || (op > RX_CLOSE && op < RX_CLOSE + kGroupCount))
            goOn = true;
          else
            addAll();
          break;
      }
      if (!goOn) break;
      node = next;
    }
  }
}

template <typename Ch>
void TRegExprT<Ch>::BuildWideTables() {
  // Called by Search once 256 units or more are left to search; the flag keeps it from running
  // again until StudyProgram clears it.
  wideTablesBuilt_ = true;
  if constexpr (kWide) {
    firstBits_.assign(1024, 0);
    std::vector<uint8_t> visited(prog_.size(), 0);
    FillFirstSet(1, visited);
    bool all = true;
    for (uint64_t w : firstBits_) all = all && w == ~uint64_t(0);
    useFirstSet_ = !all;
    listSlot_.assign(prog_.size(), -1);
    listBits_.clear();
    int32_t lists = 0;
    // At most 64 lists get a bit set of 1024 words, 8 KB each, so the sets stay within 512 KB;
    // MatchOne scans further lists unit by unit.
    for (int32_t i = 1; i < int32_t(prog_.size()) && lists < 64; i += NodeSize(i)) {
      const uint8_t op = uint8_t(prog_[i]);
      if (op != RX_IN_LIST && op != RX_NOT_IN_LIST && op != RX_IN_LIST_CI && op != RX_NOT_IN_LIST_CI) continue;
      const size_t base = listBits_.size();
      listBits_.resize(base + 1024, 0);
      for (int32_t q = Operand(i); prog_[q] != 0; ++q) {
        UCh c = prog_[q];
        listBits_[base + (c >> 6)] |= uint64_t(1) << (c & 63);
      }
      if (op == RX_IN_LIST_CI || op == RX_NOT_IN_LIST_CI) {
        // a unit is a member when it or its other case is in the list
        const std::vector<uint64_t> listed(listBits_.begin() + long(base), listBits_.end());
        // Reads from the copy, because bits added during the loop must not count as listed.
        // Character 0 is left out, as it never occurs in a subject.
        for (uint32_t c = 1; c < 65536; ++c) {
          const UCh ic = Invert(UCh(c));
          if (ic != c && ((listed[ic >> 6] >> (ic & 63)) & 1))
            listBits_[base + (c >> 6)] |= uint64_t(1) << (c & 63);
        }
      }
      listSlot_[size_t(i)] = int32_t(base);
      ++lists;
    }
  }
}

// ---------------------------------------------------------------- matcher helpers

template <typename Ch>
typename TRegExprT<Ch>::UCh TRegExprT<Ch>::Invert(UCh C) const {
  // An installed CaseInvert takes over entirely; the built-in mapping knows the ASCII letters
  // only, whose cases lie 32 apart.
  if (CaseInvert) return CaseInvert(C);
  if (C >= 'a' && C <= 'z') return UCh(C - 32);
  if (C >= 'A' && C <= 'Z') return UCh(C + 32);
  return C;
}

// Prepare fills the table, one bit per character: 'A' is 65, so word 1, bit 1.
template <typename Ch>
bool TRegExprT<Ch>::InWord(UCh C) const {
  if constexpr (kWide) {
    return (wordBits_[C >> 6] >> (C & 63)) & 1;
  } else {
    return (wordBits_[C >> 6] >> (C & 63)) & 1;
  }
}

template <typename Ch>
bool TRegExprT<Ch>::InSpace(UCh C) const {
  return (spaceBits_[C >> 6] >> (C & 63)) & 1;
}

template <typename Ch>
bool TRegExprT<Ch>::IsLineSep(UCh C) const {
  if constexpr (kWide) {
    for (Ch s : LineSeparators)
      if (UCh(s) == C) return true;
    return false;
  } else {
    return sepSet_[C] != 0;
  }
}

// Number of units the character at P takes; 1 throughout without KeepCharsWhole. An invalid or
// cut-off sequence also counts as 1, so the matcher goes through damaged text unit by unit and
// does not run past len_.
template <typename Ch>
int32_t TRegExprT<Ch>::CharLen(int32_t P) const {
  if (!KeepCharsWhole || P >= len_) return 1;
  const UCh* s = s_;
  if constexpr (kWide) {
    if (s[P] >= 0xD800 && s[P] <= 0xDBFF && P + 1 < len_ && s[P + 1] >= 0xDC00 && s[P + 1] <= 0xDFFF)
      return 2;
    return 1;
  } else {
    const uint8_t b = s[P];
    // Bytes below 0xC2 are ASCII, continuation bytes or leads of overlong forms, none of which
    // starts a valid longer sequence.
    if (b < 0xC2) return 1;
    auto cont = [&](int32_t q) { return (s[q] & 0xC0) == 0x80; };  // s_[len_] is NUL
    if (b < 0xE0) return cont(P + 1) ? 2 : 1;
    if (b < 0xF0) {
      const uint8_t b1 = s[P + 1];
      if (!cont(P + 1)) return 1;
      // Limits of the second byte in UTF-8: after 0xE0 lower values would be overlong, after 0xED
      // higher ones would be surrogates.
      if (b == 0xE0 && b1 < 0xA0) return 1;
      if (b == 0xED && b1 > 0x9F) return 1;
      return cont(P + 2) ? 3 : 1;
    }
    if (b < 0xF5) {
      const uint8_t b1 = s[P + 1];
      if (!cont(P + 1)) return 1;
      // After 0xF0 a lower second byte would be overlong, after 0xF4 a higher one would exceed
      // U+10FFFF.
      if (b == 0xF0 && b1 < 0x90) return 1;
      if (b == 0xF4 && b1 > 0x8F) return 1;
      if (!cont(P + 2)) return 1;
      return cont(P + 3) ? 4 : 1;
    }
    return 1;
  }
}

// False only inside a valid character. With the bytes C3 A9 and P at A9, the walk back finds the
// lead C3 one byte earlier; its length 2 is more than the distance 1, so P lies inside. Stray
// continuation bytes are boundaries.
template <typename Ch>
bool TRegExprT<Ch>::IsBoundary(int32_t P) const {
  if (!KeepCharsWhole || P <= 0 || P >= len_) return true;
  const UCh* s = s_;
  if constexpr (kWide) {
    return !(s[P] >= 0xDC00 && s[P] <= 0xDFFF && s[P - 1] >= 0xD800 && s[P - 1] <= 0xDBFF);
  } else {
    if ((s[P] & 0xC0) != 0x80) return true;
    for (int32_t q = P - 1; q >= 0 && q >= P - 3; --q) {
      if ((s[q] & 0xC0) != 0x80) return CharLen(q) <= P - q;
    }
    return true;
  }
}

// Undoes a step of CharLen, for a greedy repeat that gives up its last character. A lead byte is
// accepted only if its sequence ends exactly at P; otherwise the last byte alone is one character.
template <typename Ch>
int32_t TRegExprT<Ch>::PrevChar(int32_t P) const {
  if (!KeepCharsWhole || P <= 1) return P - 1;
  const UCh* s = s_;
  if constexpr (kWide) {
    if (s[P - 1] >= 0xDC00 && s[P - 1] <= 0xDFFF && s[P - 2] >= 0xD800 && s[P - 2] <= 0xDBFF) return P - 2;
    return P - 1;
  } else {
    if (s[P - 1] < 0x80) return P - 1;
    for (int32_t q = P - 1; q >= 0 && q >= P - 4; --q) {
      if ((s[q] & 0xC0) != 0x80) return CharLen(q) == P - q ? q : P - 1;
    }
    return P - 1;
  }
}

template <typename Ch>
void TRegExprT<Ch>::ClearGroups() {
  for (int i = 0; i < kGroupCount; ++i) gStart_[i] = gEnd_[i] = -1;
}

template <typename Ch>
[[gnu::always_inline]] inline bool TRegExprT<Ch>::Push(int32_t Kind, int32_t Node, int32_t Pos, int32_t K,
                                                      int32_t N) {
  using namespace zelregexpr_detail;
  const size_t top = stack_.size();
  // F_UNDO_BACK is left out of the merging, because its slot numbers can exceed the 16 entries per
  // kind.
  if (Kind <= F_UNDO_ITER || Kind == F_UNDO_LOOPNODE) {
    // One undo frame per value above the newest choice point is enough: going back
    // to that choice restores the value it had there. Without this a loop over a
    // group would pile up two frames per pass.
    size_t& at = undoAt_[Kind][Node & 15];
    // undoAt_ is not corrected when frames are popped, so the remembered index counts only if it
    // is still on the stack, lies above the newest choice point and holds a frame of the same kind
    // and node.
    if (at < top && at >= choiceTop_ && stack_[at].Kind == Kind && stack_[at].Node == Node) return true;
    at = top;
  }
  if (top >= kMaxFrames) {
    budgetHit_ = true;
    return false;
  }
  if (Kind >= F_BRANCH && Kind <= F_LOOP_MORE) {
    choices_.push_back(top);
    choiceTop_ = top + 1;
  }
  stack_.push_back(TFrame{Kind, Node, Pos, K, N});
  return true;
}

template <typename Ch>
void TRegExprT<Ch>::ClearStack() {
  stack_.clear();
  choices_.clear();
  choiceTop_ = 0;
}

// A quick test that may say yes in vain but must not say no wrongly. At the end of the subject C
// is 0, whose bit is set if the alternative can succeed there. Nodes without a slot pass.
template <typename Ch>
bool TRegExprT<Ch>::AltViable(int32_t Alt, UCh C) const {
  if constexpr (kWide) {
    if (C >= 256) return true;
  }
  const int32_t slot = altSlot_.empty() ? -1 : altSlot_[size_t(Alt)];
  return slot < 0 || ((altBits_[size_t(slot) * 4 + (C >> 6)] >> (C & 63)) & 1);
}

template <typename Ch>
bool TRegExprT<Ch>::LoopViable(int32_t Loop, bool Body, UCh C) const {
  if constexpr (kWide) {
    if (C >= 256) return true;
  }
  const int32_t slot = altSlot_.empty() ? -1 : altSlot_[size_t(Loop)];
  return slot < 0 || ((altBits_[(size_t(slot) + (Body ? 1 : 0)) * 4 + (C >> 6)] >> (C & 63)) & 1);
}

// Clears the groups so that no half-finished match can be read and ExecNext reports error 1007;
// returns false for callers to pass on.
template <typename Ch>
bool TRegExprT<Ch>::StopForBudget() {
  budgetHit_ = true;
  ClearStack();
  ClearGroups();
  Error(REERR_BUDGET);
  return false;
}

// True when the outcome of running on from a node depends on the position alone:
// no back-references, and every enclosing counted loop has reached its minimum and
// has no upper limit, so that its counter decides nothing any more.
template <typename Ch>
bool TRegExprT<Ch>::MemoContext() const {
  if (hasBackrefs_) return false;
  // Inside (a|b){3,} the test holds from the third pass on; inside (a|b){3,5} it fails throughout,
  // because the passes left still matter.
  for (int32_t l = 1; l <= level_; ++l) {
    const int32_t o = Operand(loopNode_[l]);
    if (ReadInt(o + IntUnits()) != kMaxCount || counters_[l] < ReadInt(o)) return false;
  }
  return true;
}

template <typename Ch>
bool TRegExprT<Ch>::Prepare() {
  // Modifiers and LineSeparators are public and may have changed since the compile; a program
  // built from their former values must be thrown away.
  if (compiled_ && (progMods_ != Modifiers || compiledSeps_ != LineSeparators)) {
    compiled_ = false;
    prog_.clear();
  }
  if constexpr (!kWide) {
    if (sepSet_.empty() || preparedSeps_ != LineSeparators) {
      sepSet_.assign(256, 0);
      for (Ch c : LineSeparators) sepSet_[UCh(c)] = 1;
      preparedSeps_ = LineSeparators;
    }
  }
  bool restudy = false;
  if (!wideTablesReady_ || preparedWord_ != WordChars || preparedSpace_ != SpaceChars) {
    // the start-up sets hold the word and space characters of their time
    restudy = compiled_;
    const size_t words = kWide ? 1024 : 4;
    wordBits_.assign(words, 0);
    spaceBits_.assign(words, 0);
    for (Ch c : WordChars) wordBits_[UCh(c) >> 6] |= uint64_t(1) << (UCh(c) & 63);
    for (Ch c : SpaceChars) spaceBits_[UCh(c) >> 6] |= uint64_t(1) << (UCh(c) & 63);
    preparedWord_ = WordChars;
    preparedSpace_ = SpaceChars;
    wideTablesReady_ = true;
  }
  if (!compiled_) {
    if (!hasPattern_) {
      Error(1003);
      return false;
    }
    if (!CompileProgram()) return false;
  } else if (restudy) {
    StudyProgram();
  }
  if (prog_.empty() || prog_[0] != kMagic) {
    Error(1004);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- search

template <typename Ch>
bool TRegExprT<Ch>::SetSubject(const TString& Text) {
  // Common start of both Exec forms. steps_ is reset here and not in Search, so the ExecNext calls
  // that follow share one budget.
  ClearGroups();
  budgetHit_ = false;
  steps_ = 0;
  // the subject ends at the first NUL; a std::basic_string always has one at its end,
  // so s_[len_] can be read as the end mark
  size_t n;
  if constexpr (kWide) {
    n = zelregexpr_detail::FindZeroUnit(Text.data(), Text.size());
  } else {
    const void* z = std::memchr(Text.data(), 0, Text.size());
    n = z ? size_t(static_cast<const char*>(z) - Text.data()) : Text.size();
  }
  if (n > size_t(INT32_MAX) - 2) {
    hasSubject_ = false;
    s_ = nullptr;
    len_ = 0;
    Error(REERR_BUDGET);
    budgetHit_ = true;
    return false;
  }
  hasSubject_ = true;
  lastMust_ = -2;
  s_ = reinterpret_cast<const UCh*>(Text.data());
  len_ = int32_t(n);
  budget_ = StepBudget > 0 ? StepBudget : int64_t(10000000) + int64_t(100) * len_;
  memo_.clear();
  memoTried_ = false;
  std::fill(repLo_.begin(), repLo_.end(), INT32_MAX);
  std::fill(repHi_.begin(), repHi_.end(), -1);
  return true;
}

template <typename Ch>
bool TRegExprT<Ch>::Exec(const TString& Text) {
  // Frees a text taken over by an earlier call, since s_ is about to point into the caller's
  // string.
  subject_.clear();
  subject_.shrink_to_fit();
  if (!SetSubject(Text)) return false;
  return Search(0);
}

template <typename Ch>
bool TRegExprT<Ch>::Exec(TString&& Text) {
  subject_ = std::move(Text);
  if (!SetSubject(subject_)) {
    subject_.clear();
    return false;
  }
  return Search(0);
}

template <typename Ch>
bool TRegExprT<Ch>::ExecNext() {
  if (gStart_[0] < 0 || gEnd_[0] < 0) {
    Error(1007);
    return false;
  }
  int32_t off = gEnd_[0];
  // After an empty match the search must move on by one character, or it would find the same match
  // again. At the end this gives len_ + 1, which Search answers with false.
  if (gEnd_[0] == gStart_[0]) off += CharLen(off);
  return Search(off);
}

// Start of the must-appear literal's last occurrence in the subject, or -1.
template <typename Ch>
int32_t TRegExprT<Ch>::LastMustPos() const {
  // Looks backwards for the first unit of the literal and compares the rest there. With 10 units
  // and a literal of 3 the starts 0 to 7 are possible, so end is 8; a literal longer than the
  // subject makes end 0 or less and gives -1.
  const UCh* needle = prog_.data() + mustStart_;
  const int32_t n = mustLen_;
  int32_t end = len_ - n + 1;  // candidates lie below end
  while (end > 0) {
    int32_t p;
    if constexpr (kWide) {
      p = end - 1;
      while (p >= 0 && s_[p] != needle[0]) --p;
    } else {
      const void* hit = memrchr(s_, needle[0], size_t(end));
      p = hit ? int32_t(static_cast<const UCh*>(hit) - s_) : -1;
    }
    if (p < 0) return -1;
    if (std::equal(needle + 1, needle + n, s_ + p + 1)) return p;
    end = p;
  }
  return -1;
}

// Tries start positions from Offset on and returns at the first that matches, so the leftmost
// match wins. Depending on what the compile found, it tries one position, jumps between
// occurrences of firstChar_, or filters positions through the start set. Groups are cleared first,
// so after a failure no old match can be read.
template <typename Ch>
bool TRegExprT<Ch>::Search(int32_t Offset) {
  ClearGroups();
  // Prepare may compile a new program for the same subject, for example after a change of
  // Modifiers between two calls of ExecNext.
  const bool hadProgram = compiled_;
  if (!Prepare()) return false;
  if (!hadProgram) {
    // a new program: forget what the old one learned about this subject
    lastMust_ = -2;
    memo_.clear();
    memoTried_ = false;
    repLo_.assign(size_t(repeatSlots_), INT32_MAX);
    repHi_.assign(size_t(repeatSlots_), -1);
  }
  if (!hasSubject_) {
    Error(1005);
    return false;
  }
  if (Offset < 0) {
    Error(1006);
    return false;
  }
  if (Offset > len_) return false;
  if (budgetHit_ || steps_ >= budget_) return StopForBudget();
  // Every match holds the must-appear literal at or after its start: no attempt
  // after the literal's last occurrence can succeed.
  int32_t last = len_;
  if (mustStart_ >= 0) {
    if (lastMust_ == -2) lastMust_ = LastMustPos();
    // With the last occurrence at 40, an Offset of 41 cannot match any more, and 40 is the last
    // start worth trying.
    if (lastMust_ < Offset) return false;
    last = lastMust_;
  }
  level_ = 0;
  // RX_LINE_START matches at position 0 alone, so one attempt settles it; from a later Offset it
  // fails at once.
  if (anchored_) return Attempt(Offset);
  if (firstChar_ != 0) {
    int32_t p = Offset;
    // The first character must lie inside the subject, so unlike in the general loop below
    // position len_ is not tried.
    const int32_t end = std::min(len_, last + 1);
    while (p < end) {
      if constexpr (kWide) {
        while (p < end && s_[p] != firstChar_) ++p;
        if (p >= end) break;
      } else {
        const void* hit = std::memchr(s_ + p, firstChar_, size_t(end - p));
        if (!hit) break;
        p = int32_t(static_cast<const UCh*>(hit) - s_);
      }
      if (IsBoundary(p) && Attempt(p)) return true;
      if (budgetHit_) return false;
      ++p;
    }
    return false;
  }
  if constexpr (kWide) {
    if (!wideTablesBuilt_ && len_ - Offset >= 256) BuildWideTables();
  }
  // p may reach len_, where a pattern that matches empty can still succeed.
  for (int32_t p = Offset; p <= last; ++p) {
    if (useFirstSet_) {
      if constexpr (!kWide) {
        const uint8_t* fs = firstSet_.data();
        while (p < len_ && !fs[s_[p]]) ++p;
        // At the end of the subject only a set with character 0 allows an attempt.
        if (p == len_ && !fs[0]) break;
      } else {
        const uint64_t* fb = firstBits_.data();
        while (p < len_ && !((fb[s_[p] >> 6] >> (s_[p] & 63)) & 1)) ++p;
        if (p == len_ && !(fb[0] & 1)) break;
      }
      if (p > last) break;
    }
    if (!IsBoundary(p)) continue;
    if (Attempt(p)) return true;
    if (budgetHit_) return false;
  }
  return false;
}

// Group 0 is set here, not by the program: it runs from the start position to where RX_END was
// reached.
template <typename Ch>
bool TRegExprT<Ch>::Attempt(int32_t Pos) {
  if (Run(1, Pos)) {
    gStart_[0] = Pos;
    gEnd_[0] = cursor_;
    // the next search starts at the match end or after it; states visited there
    // may lie on this match's path and have not failed
    if (!memo_.empty())
      for (int32_t slot = 0; slot < branchSlots_; ++slot) {
        const uint64_t bit = uint64_t(cursor_) * uint64_t(branchSlots_) + uint64_t(slot);
        memo_[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
      }
    return true;
  }
  return false;
}

// Tests a single-character node against the unit at P, which the caller has checked to be below
// len_. With KeepCharsWhole a longer character is judged by its first unit, and the caller moves
// on by CharLen.
template <typename Ch>
bool TRegExprT<Ch>::MatchOne(int32_t Node, int32_t P) const {
  const UCh c = s_[P];
  const int32_t o = Operand(Node);
  switch (prog_[Node]) {
    case RX_ANY: return true;
    case RX_LITERAL: return c == prog_[o];
    case RX_LITERAL_CI: return c == prog_[o] || c == Invert(prog_[o]);
    case RX_DIGIT: return c >= '0' && c <= '9';
    case RX_NOT_DIGIT: return !(c >= '0' && c <= '9');
    case RX_WORD: return InWord(c);
    case RX_NOT_WORD: return !InWord(c);
    case RX_SPACE: return InSpace(c);
    case RX_NOT_SPACE: return !InSpace(c);
    case RX_IN_LIST:
    case RX_NOT_IN_LIST: {
      // If BuildWideTables made a bit set for this list, it replaces the scan; the node code
      // decides whether being in the set means a match.
      if (!listSlot_.empty() && listSlot_[size_t(Node)] >= 0) {
        const bool in = (listBits_[size_t(listSlot_[size_t(Node)]) + (c >> 6)] >> (c & 63)) & 1;
        return in == (prog_[Node] == RX_IN_LIST);
      }
      bool in = false;
      for (int32_t q = o; prog_[q] != 0; ++q)
        if (prog_[q] == c) {
          in = true;
          break;
        }
      return in == (prog_[Node] == RX_IN_LIST);
    }
    case RX_IN_LIST_CI:
    case RX_NOT_IN_LIST_CI: {
      if (!listSlot_.empty() && listSlot_[size_t(Node)] >= 0) {
        const bool in = (listBits_[size_t(listSlot_[size_t(Node)]) + (c >> 6)] >> (c & 63)) & 1;
        return in == (prog_[Node] == RX_IN_LIST_CI);
      }
      const UCh ic = Invert(c);
      bool in = false;
      for (int32_t q = o; prog_[q] != 0; ++q)
        if (prog_[q] == c || prog_[q] == ic) {
          in = true;
          break;
        }
      return in == (prog_[Node] == RX_IN_LIST_CI);
    }
    case RX_IN_TINY_SET: return c == prog_[o] || c == prog_[o + 1] || c == prog_[o + 2];
    case RX_NOT_IN_TINY_SET: return !(c == prog_[o] || c == prog_[o + 1] || c == prog_[o + 2]);
    case RX_IN_SET:
      if constexpr (!kWide) return (prog_[o + (c >> 3)] >> (c & 7)) & 1;
      return false;
    default: return false;
  }
}

// Counts how often the single-character operand matches from Pos, at most Max times.
template <typename Ch>
int32_t TRegExprT<Ch>::CountRepeat(int32_t Op, int32_t OperandNode, int32_t Pos, int32_t Max,
                                   int32_t& EndPos) {
  (void)Op;
  const uint8_t oop = uint8_t(prog_[OperandNode]);
  const UCh* s = s_;
  int32_t p = Pos;
  int32_t n = 0;
  // Counts whole copies of the group; a group that has not matched gives 0. Run deals with a group
  // that matched empty before calling, as w = 0 would count up to Max without moving.
  if (oop == RX_BACKREF || oop == RX_BACKREF_CI) {
    const int g = prog_[Operand(OperandNode)];
    if (g <= 0 || g >= kGroupCount || gStart_[g] < 0 || gEnd_[g] < gStart_[g]) {
      EndPos = Pos;
      return 0;
    }
    const int32_t w = gEnd_[g] - gStart_[g];
    while (n < Max && p + w <= len_) {
      bool eq = true;
      for (int32_t i = 0; i < w; ++i) {
        UCh a = s[gStart_[g] + i], b = s[p + i];
        if (a != b && !(oop == RX_BACKREF_CI && Invert(a) == b)) {
          eq = false;
          break;
        }
      }
      if (!eq) break;
      p += w;
      ++n;
    }
    EndPos = p;
    return n;
  }
  if (!KeepCharsWhole || singleUnit_[size_t(OperandNode)]) {
    // Added in 64 bits because Max is INT32_MAX for * and +. Here one match is one unit, so the
    // count is the distance.
    const int32_t lim = int32_t(std::min<int64_t>(len_, int64_t(Pos) + Max));
    const int32_t o = Operand(OperandNode);
    switch (oop) {
      case RX_ANY: p = lim; break;
      case RX_LITERAL: {
        const UCh c = prog_[o];
        while (p < lim && s[p] == c) ++p;
        break;
      }
      case RX_DIGIT:
        while (p < lim && s[p] >= '0' && s[p] <= '9') ++p;
        break;
      case RX_IN_SET:
        if constexpr (!kWide) {
          const UCh* bits = prog_.data() + o;
          while (p < lim && ((bits[s[p] >> 3] >> (s[p] & 7)) & 1)) ++p;
          break;
        }
        [[fallthrough]];
      default:
        if (oop != RX_ANY && oop != RX_LITERAL && oop != RX_LITERAL_CI && oop != RX_DIGIT &&
            oop != RX_NOT_DIGIT && oop != RX_WORD && oop != RX_NOT_WORD && oop != RX_SPACE &&
            oop != RX_NOT_SPACE && oop != RX_IN_LIST && oop != RX_NOT_IN_LIST && oop != RX_IN_LIST_CI &&
            oop != RX_NOT_IN_LIST_CI && oop != RX_IN_TINY_SET && oop != RX_NOT_IN_TINY_SET &&
            oop != RX_IN_SET) {
          Error(1000);
          EndPos = Pos;
          return 0;
        }
        if constexpr (kWide) {
          if (oop == RX_WORD) {
            while (p < lim && InWord(s[p])) ++p;
            break;
          }
        }
        while (p < lim && MatchOne(OperandNode, p)) ++p;
        break;
    }
    EndPos = p;
    return p - Pos;
  }
  // Characters may be several units long here, so count and position are kept apart.
  while (n < Max && p < len_ && MatchOne(OperandNode, p)) {
    p += CharLen(p);
    ++n;
  }
  EndPos = p;
  return n;
}

// Follows the node links from Node and Pos until RX_END, without recursion. At a choice a frame
// for the other way is pushed; changed state gets an undo frame first. A mismatch jumps to fail,
// where frames are popped, undoing changes, until a choice can be resumed. With the stack empty
// the attempt has failed.
template <typename Ch>
bool TRegExprT<Ch>::Run(int32_t Node, int32_t Pos) {
  using namespace zelregexpr_detail;
  ClearStack();
  level_ = 0;
  if (hasBackrefs_) std::fill(backPos_.begin(), backPos_.end(), -1);
  const UCh* prog = prog_.data();
  const UCh* s = s_;
  int32_t node = Node;
  int32_t pos = Pos;
  for (;;) {
    // Counted per node, and again per resumed choice, so neither long runs nor heavy backtracking
    // escape the budget.
    if (++steps_ > budget_ || budgetHit_) return StopForBudget();
    if (node == 0) {
      Error(1002);
      goto fail;
    }
    {
      const uint8_t op = uint8_t(prog[node]);
      const int32_t next = Next(node);
      switch (op) {
        case RX_END:
          // A match may not end inside a character; going to fail lets other choices be tried.
          if (!IsBoundary(pos)) goto fail;
          cursor_ = pos;
          ClearStack();
          return true;
        case RX_LINE_START:
          if (pos != 0) goto fail;
          break;
        case RX_LINE_END:
          if (pos != len_) goto fail;
          break;
        // A line starts behind the pair or a single separator, but not between the halves of a
        // pair. With CR LF as the pair and a, CR, LF, b as the subject, position 3 is a line start
        // and position 2 is not, although CR is a separator itself.
        case RX_LINE_START_ML: {
          if (pos == 0) break;
          const UCh c = s[pos - 1];
          if (pairAssigned_ && c == pairTail_ && pos >= 2 && s[pos - 2] == pairHead_) break;
          if (pairAssigned_ && c == pairHead_ && pos < len_ && s[pos] == pairTail_) goto fail;
          if (!IsLineSep(c)) goto fail;
          break;
        }
        // The mirror image: in the same subject position 1, before CR, is a line end and position
        // 2, before LF, is not.
        case RX_LINE_END_ML: {
          if (pos == len_) break;
          const UCh c = s[pos];
          if (pairAssigned_ && c == pairHead_ && pos + 1 < len_ && s[pos + 1] == pairTail_) break;
          if (pairAssigned_ && c == pairTail_ && pos > 0 && s[pos - 1] == pairHead_) goto fail;
          if (!IsLineSep(c)) goto fail;
          break;
        }
        case RX_ANY:
          if (pos >= len_) goto fail;
          pos += CharLen(pos);
          break;
        case RX_ANY_ML: {
          if (pos >= len_) goto fail;
          const UCh c = s[pos];
          if (IsLineSep(c)) goto fail;
          // A pair whose head is not among the separators still stops the dot, but a lone head
          // does not.
          if (pairAssigned_ && c == pairHead_ && pos + 1 < len_ && s[pos + 1] == pairTail_) goto fail;
          pos += CharLen(pos);
          break;
        }
        case RX_DIGIT: case RX_NOT_DIGIT: case RX_WORD: case RX_NOT_WORD: case RX_SPACE:
        case RX_NOT_SPACE: case RX_IN_LIST: case RX_NOT_IN_LIST: case RX_IN_LIST_CI:
        case RX_NOT_IN_LIST_CI: case RX_IN_TINY_SET: case RX_NOT_IN_TINY_SET: case RX_IN_SET:
          if (pos >= len_ || !MatchOne(node, pos)) goto fail;
          pos += CharLen(pos);
          break;
        case RX_LITERAL: {
          const UCh* lit = prog + Operand(node);
          if (lit[0] != s[pos] || pos >= len_) goto fail;
          int32_t i = 1;
          while (lit[i] != 0) {
            if (pos + i >= len_ || s[pos + i] != lit[i]) goto fail;
            ++i;
          }
          pos += i;
          break;
        }
        case RX_LITERAL_CI: {
          const UCh* lit = prog + Operand(node);
          int32_t i = 0;
          while (lit[i] != 0) {
            if (pos + i >= len_) goto fail;
            const UCh c = s[pos + i];
            if (c != lit[i] && c != Invert(lit[i])) goto fail;
            ++i;
          }
          pos += i;
          break;
        }
        case RX_BRANCH: {
          // A branch with one alternative is no choice: go straight into it, without a frame.
          if (next == 0 || prog[next] != RX_BRANCH) {
            node = Operand(node);
            continue;
          }
          if (MemoContext()) {
            // The memo is created only after many steps, so short searches do without it;
            // memoTried_ keeps one that would be too large from being considered again. Three
            // branch slots and 1,000 positions take 3,000 bits, 47 words.
            if (memo_.empty() && !memoTried_ &&
                steps_ > (MemoAfterSteps >= 0 ? MemoAfterSteps : int64_t(4) * len_ + 20000)) {
              memoTried_ = true;
              const uint64_t bits = uint64_t(branchSlots_) * uint64_t(len_ + 1);
              if (bits <= kMaxMemoBits) memo_.assign(size_t((bits + 63) / 64), 0);
            }
            if (!memo_.empty()) {
              // Reaching the branch again at the same position (through another
              // path or from another start) can only fail again: the first visit
              // either failed or is on the successful path, which ends the search.
              // the states of one position lie side by side
              const uint64_t bit = uint64_t(pos) * uint64_t(branchSlots_) + uint64_t(slotOf_[size_t(node)]);
              uint64_t& word = memo_[bit >> 6];
              const uint64_t mask = uint64_t(1) << (bit & 63);
              if (word & mask) goto fail;
              word |= mask;
            }
          }
          // only alternatives that can begin with the character at the cursor are tried
          const UCh c = s[pos];
          int32_t alt = node;
          while (alt != 0 && prog[alt] == RX_BRANCH && !AltViable(alt, c)) alt = Next(alt);
          if (alt == 0 || prog[alt] != RX_BRANCH) goto fail;
          // Looks ahead for the next alternative that can begin here; if there is none, no frame
          // is needed and a failure goes straight to older choices.
          int32_t later = Next(alt);
          while (later != 0 && prog[later] == RX_BRANCH && !AltViable(later, c)) later = Next(later);
          if (later != 0 && prog[later] == RX_BRANCH && !Push(F_BRANCH, later, pos)) return StopForBudget();
          node = Operand(alt);
          continue;
        }
        case RX_BACK:
          if (hasBackrefs_) {
            // an iteration that matched empty (through a copy of an empty group)
            // is not repeated
            const int32_t slot = slotOf_[size_t(node)];
            if (backPos_[size_t(slot)] == pos) goto fail;
            if (!Push(F_UNDO_BACK, slot, backPos_[size_t(slot)])) return StopForBudget();
            backPos_[size_t(slot)] = pos;
          }
          break;
        case RX_EMPTY:
        case RX_NOOP:
          break;
        case RX_BACKREF:
        case RX_BACKREF_CI: {
          const int g = prog[Operand(node)];
          // A group that has not matched makes the back-reference fail; one that matched empty has
          // w = 0 and succeeds without moving.
          if (g <= 0 || g >= kGroupCount || gStart_[g] < 0 || gEnd_[g] < gStart_[g]) goto fail;
          const int32_t w = gEnd_[g] - gStart_[g];
          if (pos + w > len_) goto fail;
          for (int32_t i = 0; i < w; ++i) {
            const UCh a = s[gStart_[g] + i], b = s[pos + i];
            if (a != b && !(op == RX_BACKREF_CI && Invert(a) == b)) goto fail;
          }
          pos += w;
          break;
        }
        case RX_STAR: case RX_PLUS: case RX_BRACES:
        case RX_STAR_LAZY: case RX_PLUS_LAZY: case RX_BRACES_LAZY: {
          int32_t mn, mx, operand = Operand(node);
          if (op == RX_STAR || op == RX_STAR_LAZY) {
            mn = 0;
            mx = INT32_MAX;
          } else if (op == RX_PLUS || op == RX_PLUS_LAZY) {
            mn = 1;
            mx = INT32_MAX;
          } else {
            mn = ReadInt(operand);
            mx = ReadInt(operand + IntUnits());
            operand += 2 * IntUnits();
          }
          const int32_t slot = slotOf_[size_t(node)];
          const bool useMemo = slot >= 0 && MemoContext();
          // The range runs from where this repeat last began in vain to where its run ended. A
          // start inside it reaches the same end and has no exits that were not tried. With a*[bd]
          // on aaaac the start at 0 records 0 to 4, so the starts 1, 2 and 3 fail here at once.
          if (useMemo && pos >= repLo_[size_t(slot)] && pos <= repHi_[size_t(slot)]) goto fail;
          int32_t endPos = pos;
          const uint8_t oop = uint8_t(prog[operand]);
          const bool isRef = oop == RX_BACKREF || oop == RX_BACKREF_CI;
          int32_t n;
          if (isRef) {
            const int g = prog[Operand(operand)];
            if (g > 0 && g < kGroupCount && gStart_[g] >= 0 && gEnd_[g] == gStart_[g]) {
              // a copy of an empty group: counts as the minimum number of repetitions
              n = mn;
              endPos = pos;
              node = next;
              continue;
            }
          }
          n = CountRepeat(op, operand, pos, mx, endPos);
          // A long run is charged one further step per 16 units, so scanning counts against the
          // budget too.
          steps_ += (endPos - pos) >> 4;
          if (n < mn) {
            if (useMemo) {
              repLo_[size_t(slot)] = pos;
              repHi_[size_t(slot)] = endPos;
            }
            goto fail;
          }
          // Pushed below the F_REPEAT frame, so it is popped after all candidates have failed and
          // records the range then. A run cut off by mx is left out, because a later start could
          // reach further.
          if (useMemo && n < mx && !Push(F_MEMO_REPEAT, node, pos, endPos)) return StopForBudget();
          const bool lazy = op == RX_STAR_LAZY || op == RX_PLUS_LAZY || op == RX_BRACES_LAZY;
          // first candidate
          int32_t k, cand;
          // Greedy starts at the longest count and walks back, lazy at the minimum and walks on.
          // For {2,5}? on aaaa n is 4 and the first candidate lies two characters in.
          if (!lazy) {
            k = n;
            cand = endPos;
          } else {
            k = 0;
            cand = pos;
            const int32_t w = isRef ? gEnd_[prog[Operand(operand)]] - gStart_[prog[Operand(operand)]] : 0;
            while (k < mn) {
              cand = isRef ? cand + w : cand + CharLen(cand);
              ++k;
            }
          }
          if (!Push(F_REPEAT, node, cand, k, n)) return StopForBudget();
          goto fail;  // the candidate loop lives in the backtracking step
        }
        // Counters belong to the nesting level, not to the loop, so a second loop on the same
        // level reuses the entry. The old values are pushed first, since backtracking may return
        // into the earlier loop.
        case RX_LOOP_ENTRY: {
          if (level_ >= kMaxLoops) {
            Error(1014);
            goto fail;
          }
          if (!Push(F_UNDO_LEVEL, 0, level_)) return StopForBudget();
          ++level_;
          if (!Push(F_UNDO_COUNTER, level_, counters_[level_]) ||
              !Push(F_UNDO_ITER, level_, iterStart_[level_]) ||
              !Push(F_UNDO_LOOPNODE, level_, loopNode_[level_]))
            return StopForBudget();
          counters_[level_] = 0;
          iterStart_[level_] = pos;
          loopNode_[level_] = next;
          break;
        }
        case RX_LOOP:
        case RX_LOOP_LAZY: {
          if (level_ <= 0) {
            Error(1015);
            goto fail;
          }
          const int32_t o = Operand(node);
          const int32_t mn = ReadInt(o), mx = ReadInt(o + IntUnits());
          const int32_t body = node - ReadInt(o + 2 * IntUnits());
          const int32_t c = counters_[level_];
          const bool emptyIter = hasBackrefs_ && c > 0 && c >= mn && pos == iterStart_[level_];
          auto enterBody = [&]() -> bool {
            if (!Push(F_UNDO_COUNTER, level_, c)) return false;
            counters_[level_] = c + 1;
            if (hasBackrefs_) {
              // only a copy of an empty group lets a pass match empty
              if (!Push(F_UNDO_ITER, level_, iterStart_[level_])) return false;
              iterStart_[level_] = pos;
            }
            return true;
          };
          // Below the minimum there is no choice: the pass is entered without a frame for leaving.
          if (c < mn) {
            if (!enterBody()) return StopForBudget();
            node = body;
            continue;
          }
          // another pass and leaving the loop are only tried where they can begin
          const bool more = c < mx && !emptyIter && LoopViable(node, true, s[pos]);
          const bool leave = LoopViable(node, false, s[pos]);
          if (!more && !leave) goto fail;
          if (op == RX_LOOP) {
            if (more) {
              // The order of the frames matters: the undo of the counter lies above F_LOOP_EXIT,
              // so it is popped first and the loop is left with the counter it had here.
              if ((leave && !Push(F_LOOP_EXIT, node, pos)) || !enterBody()) return StopForBudget();
              node = body;
              continue;
            }
          } else if (more) {
            // Leaving is tried first and another pass is kept for later. If leaving cannot succeed
            // here, fail pops the frame at once and starts the pass.
            if (!Push(F_LOOP_MORE, node, pos)) return StopForBudget();
            if (!leave) goto fail;
          }
          // The code behind the loop runs one level up; backtracking into the loop restores the
          // level.
          if (!Push(F_UNDO_LEVEL, 0, level_)) return StopForBudget();
          --level_;
          break;
        }
        case RX_WORD_BOUNDARY:
        case RX_NOT_WORD_BOUNDARY: {
          // Both ends of the subject count as non-word, so \b holds before a leading word
          // character.
          const bool before = pos > 0 && InWord(s[pos - 1]);
          const bool after = pos < len_ && InWord(s[pos]);
          if ((before != after) != (op == RX_WORD_BOUNDARY)) goto fail;
          break;
        }
        default:
          if (op > RX_OPEN && op < RX_OPEN + kGroupCount) {
            const int g = op - RX_OPEN;
            // The old border goes into the undo frame, so after backtracking a group shows the
            // text of the path actually taken.
            if (!Push(F_UNDO_START, g, gStart_[g])) return StopForBudget();
            gStart_[g] = pos;
            break;
          }
          if (op > RX_CLOSE && op < RX_CLOSE + kGroupCount) {
            const int g = op - RX_CLOSE;
            if (!Push(F_UNDO_END, g, gEnd_[g])) return StopForBudget();
            gEnd_[g] = pos;
            break;
          }
          Error(1001);
          goto fail;
      }
      node = next;
      continue;
    }
  fail:
    // Pops frames until one offers another way. An undo frame puts back one value and the loop
    // goes on; a choice frame that can be resumed sets node and pos and returns to the main loop.
    for (;;) {
      if (stack_.empty()) return false;
      const TFrame f = stack_.back();
      stack_.pop_back();
      if (f.Kind >= F_BRANCH && f.Kind <= F_LOOP_MORE) {
        // choices_ mirrors the choice frames on the stack; if the two got out of step, Push would
        // merge undo frames across a choice and lose values.
        choices_.pop_back();
        choiceTop_ = choices_.empty() ? 0 : choices_.back() + 1;
      }
      switch (f.Kind) {
        case F_UNDO_START: gStart_[f.Node] = f.Pos; continue;
        case F_UNDO_END: gEnd_[f.Node] = f.Pos; continue;
        case F_UNDO_COUNTER: counters_[f.Node] = f.Pos; continue;
        case F_UNDO_LEVEL: level_ = f.Pos; continue;
        case F_UNDO_ITER: iterStart_[f.Node] = f.Pos; continue;
        case F_UNDO_BACK: backPos_[size_t(f.Node)] = f.Pos; continue;
        case F_UNDO_LOOPNODE: loopNode_[f.Node] = f.Pos; continue;
        case F_MEMO_REPEAT: {
          const int32_t slot = slotOf_[size_t(f.Node)];
          // Reached only when the lengths of this repeat have failed: a successful match drops the
          // stack without popping, so its own start is not marked.
          repLo_[size_t(slot)] = f.Pos;
          repHi_[size_t(slot)] = f.K;
          continue;
        }
        // The frame names the alternative to run now, already found viable; the viable one after
        // it is pushed before it starts.
        case F_BRANCH: {
          if (++steps_ > budget_) return StopForBudget();
          pos = f.Pos;
          const UCh c = s[pos];
          int32_t nx = Next(f.Node);
          while (nx != 0 && prog[nx] == RX_BRANCH && !AltViable(nx, c)) nx = Next(nx);
          if (nx != 0 && prog[nx] == RX_BRANCH && !Push(F_BRANCH, nx, pos)) return StopForBudget();
          node = Operand(f.Node);
          break;
        }
        case F_REPEAT: {
          const uint8_t op = uint8_t(prog[f.Node]);
          const bool lazy = op == RX_STAR_LAZY || op == RX_PLUS_LAZY || op == RX_BRACES_LAZY;
          int32_t operand = Operand(f.Node);
          int32_t mn = op == RX_PLUS || op == RX_PLUS_LAZY ? 1 : 0;
          if (op == RX_BRACES || op == RX_BRACES_LAZY) {
            mn = ReadInt(operand);
            operand += 2 * IntUnits();
          }
          const uint8_t oop = uint8_t(prog[operand]);
          int32_t w = 1;
          const bool isRef = oop == RX_BACKREF || oop == RX_BACKREF_CI;
          if (isRef) {
            const int g = prog[Operand(operand)];
            w = gEnd_[g] - gStart_[g];
          }
          const int32_t nextNode = Next(f.Node);
          // If a literal follows, its first unit must stand at the candidate, which rules out
          // lengths without going back to the main loop. For a*ab on aab the count 2 meets b and
          // is passed over, the count 1 meets a and is taken.
          const bool hasLa = nextNode != 0 && prog[nextNode] == RX_LITERAL;
          const UCh la = hasLa ? prog[Operand(nextNode)] : 0;
          int32_t k = f.K, cand = f.Pos;
          bool found = false;
          for (;;) {
            if (lazy ? k > f.N : k < mn) break;
            if (++steps_ > budget_) return StopForBudget();
            if ((!hasLa || (cand < len_ && s[cand] == la)) && AltViable(f.Node, s[cand])) {
              found = true;
              break;
            }
            if (lazy) {
              cand = isRef ? cand + w : cand + CharLen(cand);
              ++k;
            } else {
              cand = isRef ? cand - w : PrevChar(cand);
              --k;
            }
          }
          if (!found) continue;
          // remember the following candidate, then go on with this one
          if (lazy ? k < f.N : k > mn) {
            const int32_t nc = lazy ? (isRef ? cand + w : cand + CharLen(cand)) : (isRef ? cand - w : PrevChar(cand));
            if (!Push(F_REPEAT, f.Node, nc, lazy ? k + 1 : k - 1, f.N)) return StopForBudget();
          }
          pos = cand;
          node = nextNode;
          break;
        }
        case F_LOOP_EXIT: {
          if (++steps_ > budget_) return StopForBudget();
          pos = f.Pos;
          // By now the undo frames above have restored level_ to the loop's own level, so it can
          // be lowered as in RX_LOOP.
          if (!Push(F_UNDO_LEVEL, 0, level_)) return StopForBudget();
          --level_;
          node = Next(f.Node);
          break;
        }
        case F_LOOP_MORE: {
          if (++steps_ > budget_) return StopForBudget();
          pos = f.Pos;
          const int32_t o = Operand(f.Node);
          const int32_t body = f.Node - ReadInt(o + 2 * IntUnits());
          // Starts the pass that RX_LOOP_LAZY put off, with the same bookkeeping as its enterBody:
          // the counter is saved, then raised.
          if (!Push(F_UNDO_COUNTER, level_, counters_[level_])) return StopForBudget();
          counters_[level_] += 1;
          if (hasBackrefs_) {
            if (!Push(F_UNDO_ITER, level_, iterStart_[level_])) return StopForBudget();
            iterStart_[level_] = pos;
          }
          node = body;
          break;
        }
        default: continue;
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- results

template <typename Ch>
int32_t TRegExprT<Ch>::MatchPos(int Group) const {
  // Positions are reported from 1, so a match at the start of the subject gives 1, and -1 means
  // that the group did not match. Substitute relies on a found group being above 0.
  if (Group < 0 || Group >= kGroupCount || !hasSubject_) return -1;
  if (gStart_[Group] < 0 || gEnd_[Group] < gStart_[Group]) return -1;
  return gStart_[Group] + 1;
}

template <typename Ch>
int32_t TRegExprT<Ch>::MatchLen(int Group) const {
  if (Group < 0 || Group >= kGroupCount || !hasSubject_) return -1;
  if (gStart_[Group] < 0 || gEnd_[Group] < gStart_[Group]) return -1;
  return gEnd_[Group] - gStart_[Group];
}

template <typename Ch>
typename TRegExprT<Ch>::TString TRegExprT<Ch>::Match(int Group) const {
  if (MatchPos(Group) < 0) return TString();
  return TString(reinterpret_cast<const Ch*>(s_) + gStart_[Group], size_t(gEnd_[Group] - gStart_[Group]));
}

// Builds text from the groups of the last match. $& and $0 stand for the whole match, $n and ${n}
// for a group; a backslash takes the next character literally, and a $ that starts none of these
// is copied.
template <typename Ch>
typename TRegExprT<Ch>::TString TRegExprT<Ch>::Substitute(const TString& Template) {
  if (!Prepare()) return TString();
  if (!hasSubject_) {
    Error(1005);
    return TString();
  }
  TString out;
  const size_t n = Template.size();
  size_t i = 0;
  while (i < n) {
    const UCh c = UCh(Template[i]);
    if (c == '$' && i + 1 < n) {
      size_t j = i + 1;
      int64_t group = -1;
      bool ok = false;
      auto readDigits = [&](size_t& q) {
        int64_t v = 0;
        size_t start = q;
        while (q < n && UCh(Template[q]) >= '0' && UCh(Template[q]) <= '9') {
          // Further digits are read but not added up: the number is already beyond the groups, and
          // stopping here prevents an overflow.
          if (v < 1000) v = v * 10 + (UCh(Template[q]) - '0');
          ++q;
        }
        return q > start ? v : int64_t(-1);
      };
      if (UCh(Template[j]) == '&') {
        group = 0;
        ok = true;
        j += 1;
      } else if (UCh(Template[j]) >= '0' && UCh(Template[j]) <= '9') {
        // All digits that follow belong to the number: $12 is group 12, while ${1}2 is group 1 and
        // then a 2.
        group = readDigits(j);
        ok = true;
      } else if (UCh(Template[j]) == '{') {
        size_t q = j + 1;
        if (q < n && UCh(Template[q]) == '&' && q + 1 < n && UCh(Template[q + 1]) == '}') {
          group = 0;
          ok = true;
          j = q + 2;
        } else {
          int64_t v = readDigits(q);
          if (v >= 0 && q < n && UCh(Template[q]) == '}') {
            group = v;
            ok = true;
            j = q + 1;
          }
        }
      }
      if (ok) {
        if (group >= 0 && group < kGroupCount && MatchPos(int(group)) > 0)
          out.append(reinterpret_cast<const Ch*>(s_) + gStart_[group], size_t(gEnd_[group] - gStart_[group]));
        i = j;
        continue;
      }
      out.push_back(Template[i]);
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < n) {
      out.push_back(Template[i + 1]);
      i += 2;
      continue;
    }
    out.push_back(Template[i]);
    ++i;
  }
  return out;
}
