// Action lists: the registered groups and action types of a host program, the
// parsed actions, and the text form (one action per line) they are stored in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ZelBasic.h"
#include "base/ZelHashTables.h"

// Bit n of a type's option mask stands for the value n. Values 0 to 5 are the
// user options written as letters; the rest configure the type.
enum TActionListOptionType : int32_t {
  alOptTypeCase = 0,
  alOptTypeRegex,
  alOptTypeMatchAll,
  alOptTypeRepeat,
  alOptTypeInclude,
  alOptTypeExclude,
  alOptTypeScopeAll1,
  alOptTypeScopeAll2,
  alOptTypeScopeSelected1,
  alOptTypeScopeSelected2,
  alOptTypeFirstOptOmit,
  alOptTypeParam1CanBeEmptyString,
  alOptTypeParam2CanBeEmptyString
};
using TActionListOptionTypeArr = std::vector<TActionListOptionType>;

constexpr int32_t ActionListOptionBit(TActionListOptionType t) { return int32_t(1) << t; }

// Parameter kinds of a type.
constexpr int32_t alParamNone = 0;
constexpr int32_t alParamText = 1;
constexpr int32_t alParamMultiLine = 2;
constexpr int32_t alParamInteger = 3;
constexpr int32_t alParamIntList = 4;
constexpr int32_t alParamNumber = 5;
constexpr int32_t alParamChoice = 6;

// Scope kinds of a type: 1 and 2 are one part, 3 and 4 two parts.
constexpr int32_t alScopeNone = 0;
constexpr int32_t alScopeComment = 5;
// UI text shown as the scope of a comment.
constexpr int32_t alCommentScopeText = 763;

struct TActionListGroupRecord {
  int32_t CaptionText = -1;
  int32_t Style = 0;  // 1 = drop-down list, else radio buttons
};

struct TActionListChoiceRecord {
  int32_t Param = 1;
  std::string Value;
  std::string Caption;
  int32_t CaptionText = -1;
  int32_t Kind = 0;
  int32_t Param2Caption = -1;
};

struct TActionListActionTypeRecord {
  std::string Name;
  int32_t Group = 0;
  int32_t ScopeCount = 0;
  int32_t ScopeKind = 0;
  int32_t Param1Kind = 0;
  int32_t Param2Kind = 0;
  std::vector<TActionListChoiceRecord> Choices;
  int32_t CanSwapParameters = 0;
  int32_t Options = 0;
  int32_t LayoutOrder = 0;
  int32_t CaptionText = -1;
  int32_t Param1Caption = -1;
  int32_t Param2Caption = -1;
  int32_t Scope1Caption = -1;
  int32_t ScopeAll1Caption = -1;
  int32_t ScopeSelected1Caption = -1;
  int32_t Scope2Caption = -1;
  int32_t ScopeAll2Caption = -1;
  int32_t ScopeSelected2Caption = -1;
  int32_t IncludeCaption = -1;
  int32_t ExcludeCaption = -1;
};

struct TActionListActionRecord {
  int32_t TypeIndex = -1;
  int32_t Group = 0;
  std::string Param1;
  std::string Param2;
  int32_t Param1Int = 0;
  int32_t Param2Int = 0;
  double Param1Float = 0;
  double Param2Float = 0;
  TIntArray Param1IntList;
  TIntArray Param2IntList;
  std::string Scope;
  TIntArray2D ScopeIndexLists;
  TStrArray ScopeTexts;
  TBooleanArray ScopeAll;
  TBooleanArray ScopeSelected;
  std::string Options;
  int32_t OptionBits = 0;
};
using TActionListActionRecordArr = std::vector<TActionListActionRecord>;

// The number lists of one action list (scopes and number-list parameters of all its
// actions together) hold at most this many numbers, so that a short text cannot make
// millions of them. A text that asks for more is refused whole (ParseText fails), and an
// action that would take its list over the bound is not added: no list is ever run with
// numbers silently left out.
constexpr int64_t ActionListMaxIntListValues = 1000000;
// Every list within the bound is read whole: no range or list of it meets the limits of
// ParseIntList.
static_assert(ActionListMaxIntListValues <= ParseIntListMaxRange &&
              ActionListMaxIntListValues <= ParseIntListMaxValues);

class TActionListObj {
 public:
  TActionListObj();

  TActionListActionRecordArr Actions;
  std::vector<TActionListGroupRecord> Groups;
  std::vector<TActionListActionTypeRecord> Types;
  TStrIntHashTable NameIndex;

  // Host side: registering groups and types. Group 0 (no group) exists from
  // the start; AddType enters the type's Name into NameIndex.
  int32_t AddGroup(int32_t ACaptionText, int32_t AStyle);
  int32_t AddType(const TActionListActionTypeRecord& AType);

  // False, with no action, also when the text's number lists ask for more than
  // ActionListMaxIntListValues numbers together (NumberBoundExceeded tells).
  bool ParseText(std::string_view AText, bool AUnescape);
  // ParseText for the list editor, which shows and writes back the texts as they stand:
  // the actions get every text, integer and number, but no number lists, so that no list
  // is refused (or lost in the editor) for its numbers.
  bool ParseTextForms(std::string_view AText, bool AUnescape);
  int32_t AddActionFromTokens(const TStrArray& ATokens);
  int32_t AddAction(int32_t ATypeIndex, std::string AParam1, std::string AParam2,
                    const std::string& AScope, const std::string& AOptions);
  static int32_t OptionsTextToBits(std::string_view AText);
  static char OptionLetter(int32_t AOptionType);
  static void GetOptionTypes(bool ALettersOnly, TActionListOptionTypeArr& AList);
  int32_t TypeIndexByName(const std::string& AName) const;
  void GetActionName(int32_t AIndex, std::string& AName) const;
  static int32_t CountOptionTypes(int32_t AMask, bool AWithoutScopeFlags,
                                  bool AWithoutParamFlags);
  bool FindChoice(int32_t ATypeIndex, const std::string& AValue, int32_t& AKind,
                  int32_t& AParam2Caption) const;
  int32_t ChoiceIndex(int32_t ATypeIndex, const std::string& AValue) const;
  int32_t CommentTypeIndex() const;
  bool ChoiceUsesParam2(int32_t ATypeIndex, const std::string& AValue) const;
  bool ChoiceUsesOptions(int32_t ATypeIndex, const std::string& AValue) const;
  int32_t ActionCount() const { return static_cast<int32_t>(Actions.size()); }
  int32_t TypeCount() const { return static_cast<int32_t>(Types.size()); }
  void ClearActions() {
    Actions.clear();
    FIntListValues = 0;
    FIntListActions = 0;
  }

  bool ValidTypeIndex(int32_t ATypeIndex) const {
    return ATypeIndex >= 0 && ATypeIndex < TypeCount();
  }
  // True when the text form leaves out parameter 1 of this type because it is
  // the first choice (parameter 2 then takes its place).
  bool FirstChoiceOmitted(int32_t ATypeIndex, const std::string& AParam1) const;
  // The last ParseText or AddAction was refused: its number lists asked for more numbers
  // than the list may hold.
  bool NumberBoundExceeded() const { return FNumberBoundExceeded; }

 private:
  void ReadScopePart(const std::string& APart, size_t AEntry, TActionListActionRecord& ARec);
  void SetTypedValue(int32_t AKind, const std::string& AText, int32_t& AInt, double& AFloat,
                     TIntArray& AList);
  // Reads a number list of the action being added, within the bound of the whole list; one
  // that would take the list over it is left empty and marks the action refused.
  void ReadNumberList(const std::string& AText, TIntArray& AList);
  // The numbers the lists of Actions may still take; counted again whenever Actions has
  // changed in length behind the model's back.
  int64_t IntListBudget();
  int64_t FIntListValues = 0;
  size_t FIntListActions = 0;
  int64_t FPendingValues = 0;  // numbers of the action being added
  bool FNumberBoundExceeded = false;
  bool FTextsOnly = false;  // ParseTextForms: no number lists are read
};

// Unescapes one token of the text form: "\r" and "\n" become CR and LF, "\\r"
// and "\\n" the two-character texts.
std::string ActionListUnescapeToken(const std::string& AToken);

// The text form of one action from its five texts as they stand (multi-line
// parameters already escaped); no line break at the end.
std::string ActionListLineFromTexts(const TActionListObj& AModel, int32_t ATypeIndex,
                                    const std::string& AScope, const std::string& AParam1,
                                    const std::string& AParam2, const std::string& AOptions);

// "-" and the letters of the option bits 0 to 5 in the order c, r, a, w, i, x;
// empty when no letter bit is set.
std::string ActionListOptionText(int32_t AOptionBits);
