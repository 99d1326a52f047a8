// A small host model shared by the action-list tests.
#pragma once

#include "settingscontainers/ZelActionListObjetcs.h"

namespace demo {

// Fills an action-list model with two groups and six action types that cover different parameter
// kinds, scope counts and option bits. The enum values are the positions of the AddType calls in
// FillModel: tComment is 0 for the first type added, tNoOpts is 5 for the last. A type that is
// inserted or moved in one of the two has to move in the other as well.
enum : int32_t { tComment, tReplace, tChoose, tCells, tList, tNoOpts };

inline void FillModel(TActionListObj& m, bool withComment = true) {
  const int32_t dropDown = m.AddGroup(-1, 1);
  const int32_t radios = m.AddGroup(-1, 2);
  TActionListActionTypeRecord t;
  // The first type is added either way, only with another name and scope kind, so the enum
  // positions hold for both values of withComment.
  t.Name = withComment ? "comment" : "nocomment";
  t.ScopeKind = withComment ? alScopeComment : alScopeNone;
  t.Param1Kind = alParamText;
  m.AddType(t);

  // The record is used again for each type. Without this reset the group, options and choices of
  // one type would carry over into the next.
  t = {};
  t.Name = "replace";
  t.Group = dropDown;
  t.ScopeCount = 1;
  t.ScopeKind = 1;
  t.Param1Kind = alParamText;
  t.Param2Kind = alParamMultiLine;
  t.CanSwapParameters = 1;
  t.Options = ActionListOptionBit(alOptTypeCase) | ActionListOptionBit(alOptTypeRegex) |
              ActionListOptionBit(alOptTypeMatchAll) | ActionListOptionBit(alOptTypeScopeAll1) |
              ActionListOptionBit(alOptTypeScopeSelected1);
  m.AddType(t);

  t = {};
  t.Name = "choose";
  t.Group = dropDown;
  t.ScopeKind = alScopeNone;
  t.Param1Kind = alParamChoice;
  t.Param2Kind = alParamText;
  t.Options = ActionListOptionBit(alOptTypeFirstOptOmit) | ActionListOptionBit(alOptTypeCase);
  t.Choices = {{1, "first", "First", -1, 0, -1},
               {1, "second", "Second", -1, 1, -1},
               {1, "third", "Third", -1, 3, -1}};
  m.AddType(t);

  t = {};
  t.Name = "cells";
  t.Group = radios;
  t.ScopeCount = 2;
  t.ScopeKind = 3;
  t.Param1Kind = alParamInteger;
  t.Param2Kind = alParamNumber;
  t.Options = ActionListOptionBit(alOptTypeScopeAll1) | ActionListOptionBit(alOptTypeScopeAll2) |
              ActionListOptionBit(alOptTypeScopeSelected2);
  m.AddType(t);

  t = {};
  t.Name = "list";
  t.Group = radios;
  t.ScopeCount = 1;
  t.ScopeKind = 2;
  t.Param1Kind = alParamIntList;
  t.Param2Kind = alParamText;
  t.Options = ActionListOptionBit(alOptTypeExclude) | ActionListOptionBit(alOptTypeCase) |
              ActionListOptionBit(alOptTypeParam1CanBeEmptyString);
  m.AddType(t);

  t = {};
  t.Name = "plain";
  t.ScopeKind = alScopeNone;
  t.Param1Kind = alParamText;
  t.Param2Kind = alParamText;
  t.Options = ActionListOptionBit(alOptTypeCase);
  m.AddType(t);
}

}  // namespace demo
