// The state stacks of the RTF reader held to a plain stack (a vector of the values): the
// saved states of the groups and the open fields, kept as steps of a few bytes, give back
// every value pushed, in every small shape of neighbouring values and in long seeded runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ZelDocumentInfoRTFSteps.h"

namespace {

using namespace rtfsteps;

std::string Show(const TSaved& V) {
  std::ostringstream o;
  o << "{depth " << V.Depth << ", uc " << V.State.Uc << ", skip " << V.State.Skip << ", dest " << int(V.State.Dest)
    << "}";
  return o.str();
}

std::string Show(const TOpenField& V) {
  std::ostringstream o;
  o << "{depth " << V.Depth << ", start " << V.Start << ", field " << int(V.Field) << "}";
  return o.str();
}

bool Same(const TSaved& A, const TSaved& B) { return A.Depth == B.Depth && A.State == B.State; }
bool Same(const TOpenField& A, const TOpenField& B) {
  return A.Depth == B.Depth && A.Start == B.Start && A.Field == B.Field;
}

// Pushes the values in turn and pops them all, against a vector; "" when the stack gave
// back every value, else where it did not.
template <class TValue, class TStep>
std::string PushAndPopUnguarded(const std::vector<TValue>& Values) {
  TStepStack<TValue, TStep> stack;
  std::vector<TValue> plain;
  std::string pushed;
  for (const TValue& v : Values) {
    stack.Push(v);
    plain.push_back(v);
    pushed += Show(v) + " ";
    if (!Same(stack.Top(), v)) return "after pushing " + pushed + "the top is " + Show(stack.Top());
  }
  while (!plain.empty()) {
    if (stack.Empty()) return "empty with " + std::to_string(plain.size()) + " values left, after " + pushed;
    if (!Same(stack.Top(), plain.back()))
      return "popping " + pushed + "gives " + Show(stack.Top()) + " for " + Show(plain.back());
    stack.Pop();
    plain.pop_back();
  }
  if (!stack.Empty()) return "not empty after popping " + pushed;
  return "";
}

template <class TValue, class TStep>
std::string PushAndPop(const std::vector<TValue>& Values) {
  try {
    return PushAndPopUnguarded<TValue, TStep>(Values);
  } catch (const std::exception& e) {
    std::string pushed;
    for (const TValue& v : Values) pushed += Show(v) + " ";
    return "pushing and popping " + pushed + "raises " + e.what();
  }
}

// Small differences of every part, as groups of a file make them: the steps' short forms,
// the values just beyond them, and those of a count below zero (modulo 2^32).
const int64_t kDeltas[] = {0, 1, 2, 3, 4, 5, -1, -2, -3, 127, -64, 65536, -70000};

uint32_t Wrap(int64_t V) { return uint32_t(uint64_t(V)); }

}  // namespace

// Every shape of three saved states, each differing from the one before by small steps of
// depth, \uc, the characters to skip and the destination, pushed and popped again, and
// the same with a run of equal steps before the last.
TEST(RTFStepStacks, SavedStatesOfEverySmallShape) {
  const int64_t depths[] = {1, 2, 3, 4, 5, 200};
  const uint8_t dests[] = {0, kNormal, kSkip, rfCreated};
  int shapes = 0, wrong = 0;
  std::string first;
  auto check = [&](const std::vector<TSaved>& values) {
    ++shapes;
    const std::string why = PushAndPop<TSaved, TSavedStep>(values);
    if (!why.empty() && ++wrong == 1) first = why;
  };
  for (const int64_t d : depths)
    for (const int64_t skip : kDeltas)
      for (const int64_t uc : kDeltas)
        for (const uint8_t dest : dests) {
          // A first state, the step to the second, then steps of every other kind.
          const TSaved a{3, {Wrap(3 + uc), Wrap(5 + skip), dest}};
          for (const int64_t skip2 : {int64_t(0), int64_t(2), int64_t(3), int64_t(-3)}) {
            const TSaved b{a.Depth + uint64_t(d), {1, Wrap(skip2), kNormal}};
            const TSaved c{b.Depth + 1, {Wrap(int64_t(b.State.Uc) + skip2), b.State.Skip + 3, kSkip}};
            check({a, b, c});
            check({a, b, c, TSaved{c.Depth + 1, c.State}, TSaved{c.Depth + 2, c.State}, TSaved{c.Depth + 9, a.State}});
          }
        }
  EXPECT_EQ(wrong, 0) << wrong << " of " << shapes << " shapes given back otherwise; the first: " << first;
  EXPECT_GT(shapes, 10000);
}

// Every shape of three open fields, each opened some groups further in and some bytes of
// text further on than the one before, of every field.
TEST(RTFStepStacks, OpenFieldsOfEverySmallShape) {
  int shapes = 0, wrong = 0;
  std::string first;
  for (uint64_t d1 = 0; d1 <= 5; ++d1)
    for (uint64_t d2 : {uint64_t(0), uint64_t(1), uint64_t(2), uint64_t(3), uint64_t(4), uint64_t(300)})
      for (size_t s1 : {size_t(0), size_t(1), size_t(5), size_t(200)})
        for (size_t s2 : {size_t(0), size_t(3), size_t(100000)})
          for (int f1 = 0; f1 < int(rfCount); ++f1)
            for (int f2 = 0; f2 < int(rfCount); f2 += 3) {
              const TOpenField a{2, 10, TRTFField(f1)};
              const TOpenField b{a.Depth + d1, a.Start + s1, TRTFField(f2)};
              const TOpenField c{b.Depth + d2, b.Start + s2, TRTFField((f1 + f2) % int(rfCount))};
              ++shapes;
              const std::string why = PushAndPop<TOpenField, TFieldStep>({a, b, c, TOpenField{c.Depth + 1, c.Start, rfTitle}});
              if (!why.empty() && ++wrong == 1) first = why;
            }
  EXPECT_EQ(wrong, 0) << wrong << " of " << shapes << " shapes given back otherwise; the first: " << first;
}

// Long runs of a seeded generator: states pushed and popped as groups open and close, each
// new one near the top, with runs of equal steps between; the top is checked after every
// push and pop.
TEST(RTFStepStacks, SeededRunsOfPushesAndPops) {
  std::mt19937 random(1995);
  auto pick = [&](int N) { return int(random() % uint32_t(N)); };
  for (int run = 0; run < 200; ++run) {
    TStepStack<TSaved, TSavedStep> stack;
    std::vector<TSaved> plain;
    for (int op = 0; op < 2000; ++op) {
      if (!plain.empty() && pick(5) < 2) {
        stack.Pop();
        plain.pop_back();
      } else {
        const TSaved top = plain.empty() ? TSaved{} : plain.back();
        TSaved next = top;
        const int repeat = pick(4) == 0 ? 1 + pick(6) : 1;
        next.Depth += uint64_t(1 + pick(pick(3) == 0 ? 40 : 4));
        if (pick(2)) next.State.Skip = Wrap(int64_t(top.State.Skip) + kDeltas[pick(int(std::size(kDeltas)))]);
        if (pick(3) == 0) next.State.Uc = Wrap(int64_t(top.State.Uc) + kDeltas[pick(int(std::size(kDeltas)))]);
        if (pick(4) == 0) next.State.Dest = uint8_t(pick(int(kSkip) + 1));
        // The same step again, as groups that each change their state alike.
        for (int k = 0; k < repeat; ++k) {
          const TSaved below = plain.empty() ? TSaved{} : plain.back();
          TSaved v = next;
          if (k > 0) {
            v.Depth = below.Depth + (next.Depth - top.Depth);
            v.State.Skip = below.State.Skip + (next.State.Skip - top.State.Skip);
            v.State.Uc = below.State.Uc + (next.State.Uc - top.State.Uc);
            v.State.Dest = uint8_t(below.State.Dest + (next.State.Dest - top.State.Dest));
          }
          stack.Push(v);
          plain.push_back(v);
        }
      }
      ASSERT_EQ(stack.Empty(), plain.empty()) << "run " << run << ", step " << op;
      if (!plain.empty()) {
        ASSERT_TRUE(Same(stack.Top(), plain.back()))
            << "run " << run << ", step " << op << ": " << Show(stack.Top()) << " for " << Show(plain.back());
      }
    }
  }
}
