// Settings containers: random INI text read as the sections of a container with list
// boxes, a radio group, items of every value kind and an action list, and the first line
// parsed as a list order. A parsed order is always a permutation of the members (or the
// default order), and an order saved and parsed again is the same order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SettingsContainerCore.h"

namespace {

bool IsPermutation(const TIntArray& AOrder, const TIntArray& AMembers) {
  TIntArray a = AOrder, b = AMembers;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TSettingsContainerCore c;
  const int32_t t0 = c.AddTab("A", -1, "a", scTabTypeCheckBox, false, false);
  const int32_t t1 = c.AddTab("B", -1, "b", scTabTypeLabel, false, true);
  const int32_t box = c.AddItem(t0, sccListBox, "order", "Order");
  for (const char* key : {"a", "b", "c", "12", ""}) c.AddListBoxEntry(box, key, key);
  const int32_t g = c.AddItem(t0, sccRadioGroup, "mode", "Mode", "x", 1);
  c.AddRadioButton(g, "X", 1, "x");
  c.AddRadioButton(g, "Y", 2, "y");
  for (int32_t kind = 4; kind <= 34; ++kind) c.AddItem(kind % 2 ? t0 : t1, kind, "k" + std::to_string(kind), "", "d");
  c.AddActionListItem(t1, "list", "List", "lists", "al");

  const size_t eol = text.find_first_of("\r\n");
  const TIntArray parsed = c.ParseListOrder(box, text.substr(0, eol));
  if (!IsPermutation(parsed, c.Items[box].MemberList)) std::abort();

  TDocINI doc;
  doc.LoadFromText(text);
  const bool defaults = Size > 0 && (Data[0] & 1);
  c.ScreenScaleFactor = Size > 1 && (Data[1] & 1) ? 1.5 : 1.0;
  c.LoadFromSettings(doc, defaults, true);
  if (!IsPermutation(c.Items[box].CurrentList, c.Items[box].MemberList)) std::abort();
  const TIntArray order = c.Items[box].CurrentList;
  if (c.ParseListOrder(box, c.JoinListOrder(box)) != order) std::abort();

  TDocINI out;
  c.SaveToSettings(out, defaults);
  (void)out.GetText();
  c.ResetToDefaults();
  return 0;
}
