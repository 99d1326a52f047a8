// INI document: arbitrary text loaded, read through every typed reader, written
// and loaded again. The written text must load back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelDocINI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TDocINI doc;
  doc.KeepComments = Size % 2 == 0;
  doc.LoadFromText(text);
  for (const auto& sec : doc.Sections) {
    for (const auto& pair : sec.Pairs) {
      int32_t i = 0;
      bool b = false;
      (void)doc.TryReadInteger(sec.Name, pair.Key, i);
      (void)doc.TryReadBool(sec.Name, pair.Key, b);
      (void)doc.ReadString(sec.Name, pair.Key, "");
      (void)TDocINI::EscapeValue(TDocINI::UnescapeValue(pair.Value));
    }
    (void)doc.ReadStrArray2D(sec.Name, "T");
  }
  const std::string written = doc.GetText();
  TDocINI again;
  again.KeepComments = doc.KeepComments;
  again.LoadFromText(written);
  // Every value read from the first document reads the same from its written form.
  for (const auto& sec : doc.Sections) {
    for (const auto& pair : sec.Pairs) {
      std::string v1, v2;
      const bool f1 = doc.TryReadString(sec.Name, pair.Key, v1);
      const bool f2 = again.TryReadString(sec.Name, pair.Key, v2);
      if (f1 != f2 || v1 != v2) __builtin_trap();
    }
  }
  if (again.GetText() != written) __builtin_trap();
  return 0;
}
