// The state stacks of the RTF reader of the document information (ZelDocumentInfo.cpp),
// apart so that a test can hold their encoding to a plain stack: the states saved for the
// groups that changed what their text is read in, and the fields still open, each kept as
// the top value and small steps down from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtfsteps {

// The fields of an RTF document's information that hold text; the dates are
// kept as their groups are written.
enum TRTFField : uint8_t { rfTitle, rfSubject, rfKeywords, rfComment, rfAuthor, rfCreated, rfModified, rfPrinted, rfCount };

// Numbers of 7 bits a byte, the last byte of each under 0x80, pushed onto the end
// of a string and taken back from its end, the last pushed first.
inline void PushVarint(std::string& Bytes, uint64_t Value) {
  for (; Value >= 0x80; Value >>= 7) Bytes.push_back(static_cast<char>(0x80 | (Value & 0x7F)));
  Bytes.push_back(static_cast<char>(Value));
}

inline uint64_t PopVarint(std::string& Bytes) {
  size_t start = Bytes.size() - 1;
  while (start > 0 && static_cast<uint8_t>(Bytes[start - 1]) >= 0x80) --start;
  uint64_t value = 0;
  for (size_t k = Bytes.size(); k-- > start;) value = (value << 7) | (static_cast<uint8_t>(Bytes[k]) & 0x7F);
  Bytes.resize(start);
  return value;
}

// A signed difference as a varint: small ones of either sign take one byte.
inline void PushSigned(std::string& Bytes, int64_t Value) {
  PushVarint(Bytes, (static_cast<uint64_t>(Value) << 1) ^ static_cast<uint64_t>(Value >> 63));
}

inline int64_t PopSigned(std::string& Bytes) {
  const uint64_t v = PopVarint(Bytes);
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// A stack of values that each differ little from the one below, kept as the top
// value and the steps down from it: a step is kept as a few bytes (TStep writes
// its fields and gives a header of 6 bits that says which it wrote), and a run of
// equal steps as one step and its count, so that a stack of many values that
// differ by the same step costs a few bytes. Below the first value lies TValue{}.
// TStep gives Between(Outer, Inner), the step from Inner down to Outer; Down(Inner),
// the value below; Write(Bytes), the header; Read(Bytes, Header); and ==.
template <class TValue, class TStep>
class TStepStack {
 public:
  bool Empty() const { return FRun == 0; }
  const TValue& Top() const { return FTop; }

  void Push(const TValue& Value) {
    const TStep step = TStep::Between(FTop, Value);
    FTop = Value;
    if (FRun > 0 && step == FStep) {
      ++FRun;
      return;
    }
    if (FRun > 0) {
      const uint8_t header = FStep.Write(FBytes);
      if (FRun > 1) PushVarint(FBytes, FRun);
      PushVarint(FBytes, header | (FRun > 1 ? kRun : 0));
    }
    FStep = step;
    FRun = 1;
  }

  void Pop() {
    FTop = FStep.Down(FTop);
    if (--FRun > 0 || FBytes.empty()) return;
    const uint64_t header = PopVarint(FBytes);
    FRun = (header & kRun) != 0 ? PopVarint(FBytes) : 1;
    FStep = TStep::Read(FBytes, static_cast<uint8_t>(header & ~kRun));
  }

 private:
  static constexpr uint64_t kRun = 0x40;
  TValue FTop{};
  TStep FStep{};     // the step from the top value down
  uint64_t FRun = 0;  // how many times over; 0 for an empty stack
  std::string FBytes;  // the steps further down, the nearest last
};

// Where a group's text goes: a field, nowhere particular (kNormal), or nowhere at all
// (kSkip, an ignorable destination).
inline constexpr uint8_t kNormal = rfCount, kSkip = rfCount + 1;

// What a group's text is read in.
struct TState {
  uint32_t Uc = 1;    // fallback characters after \uN
  uint32_t Skip = 0;  // fallback characters still to skip
  uint8_t Dest = kNormal;
  bool operator==(const TState&) const = default;
};

struct TSaved {
  uint64_t Depth = 0;  // the group that changed its state
  TState State;        // the state before the change
};

// From a saved state down to the one saved before it: how many groups further
// out, and the differences of the state's parts, modulo 2^32 (a negative \uc
// lies just below 2^32, one character from 0). A group that only skipped
// fallback characters lies one group in and one character behind.
struct TSavedStep {
  uint64_t Depth = 0;
  int32_t Skip = 0, Uc = 0, Dest = 0;
  bool operator==(const TSavedStep&) const = default;

  static int32_t Difference(uint32_t Outer, uint32_t Inner) { return int32_t(Outer - Inner); }
  static TSavedStep Between(const TSaved& Outer, const TSaved& Inner) {
    return {Inner.Depth - Outer.Depth, Difference(Outer.State.Skip, Inner.State.Skip),
            Difference(Outer.State.Uc, Inner.State.Uc), Difference(Outer.State.Dest, Inner.State.Dest)};
  }
  TSaved Down(const TSaved& Inner) const {
    return {Inner.Depth - Depth, {Inner.State.Uc + uint32_t(Uc), Inner.State.Skip + uint32_t(Skip),
                                  uint8_t(Inner.State.Dest + uint32_t(Dest))}};
  }
  // Header: the depth 1 to 3 (0: written), the skip 0 to 2 (3: written) times 4,
  // 16 and 32 for \uc and the destination written.
  uint8_t Write(std::string& Bytes) const {
    uint8_t header = Depth <= 3 ? uint8_t(Depth) : 0;
    if (header == 0) PushVarint(Bytes, Depth);
    if (Skip >= 0 && Skip <= 2) {
      header |= uint8_t(Skip << 2);
    } else {
      header |= 3 << 2;
      PushSigned(Bytes, Skip);
    }
    if (Uc != 0) {
      header |= 16;
      PushSigned(Bytes, Uc);
    }
    if (Dest != 0) {
      header |= 32;
      PushSigned(Bytes, Dest);
    }
    return header;
  }
  static TSavedStep Read(std::string& Bytes, uint8_t Header) {
    TSavedStep step;
    if ((Header & 32) != 0) step.Dest = int32_t(PopSigned(Bytes));
    if ((Header & 16) != 0) step.Uc = int32_t(PopSigned(Bytes));
    step.Skip = (Header >> 2 & 3) == 3 ? int32_t(PopSigned(Bytes)) : Header >> 2 & 3;
    step.Depth = (Header & 3) != 0 ? Header & 3 : PopVarint(Bytes);
    return step;
  }
};

struct TOpenField {
  uint64_t Depth = 0;  // the group that opened the field
  size_t Start = 0;    // where its text begins in FText
  TRTFField Field = rfTitle;
};

// From an open field down to the one opened before it: how many groups further
// out, how much earlier its text begins, and which field it is.
struct TFieldStep {
  uint64_t Depth = 0;
  uint64_t Start = 0;
  TRTFField Field = rfTitle;
  bool operator==(const TFieldStep&) const = default;

  static TFieldStep Between(const TOpenField& Outer, const TOpenField& Inner) {
    return {Inner.Depth - Outer.Depth, Inner.Start - Outer.Start, Outer.Field};
  }
  TOpenField Down(const TOpenField& Inner) const { return {Inner.Depth - Depth, size_t(Inner.Start - Start), Field}; }
  // Header: the field, the depth 0 to 2 (3: written) times 8, 32 for the start written.
  uint8_t Write(std::string& Bytes) const {
    uint8_t header = uint8_t(Field);
    if (Depth <= 2) {
      header |= uint8_t(Depth << 3);
    } else {
      header |= 3 << 3;
      PushVarint(Bytes, Depth);
    }
    if (Start != 0) {
      header |= 32;
      PushVarint(Bytes, Start);
    }
    return header;
  }
  static TFieldStep Read(std::string& Bytes, uint8_t Header) {
    TFieldStep step;
    step.Field = TRTFField(Header & 7);
    if ((Header & 32) != 0) step.Start = PopVarint(Bytes);
    step.Depth = (Header >> 3 & 3) != 3 ? Header >> 3 & 3 : PopVarint(Bytes);
    return step;
  }
};

}  // namespace rtfsteps
