// Action lists: the text form read into a fixed model of every parameter and
// scope kind, then each action written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelActionListObjetcs.h"

namespace {

TActionListObj& Model() {
  static TActionListObj m;
  if (m.TypeCount() == 0) {
    m.AddGroup(-1, 1);
    const int32_t allOptions = 0x1FFF;
    const struct {
      const char* name;
      int32_t scopeCount, scopeKind, p1, p2, options;
    } types[] = {{"comment", 0, 5, 1, 0, 0},        {"text", 1, 1, 1, 2, allOptions},
                 {"cells", 2, 3, 3, 5, 0x3F},       {"list", 1, 2, 4, 1, 0x800},
                 {"choose", 0, 0, 6, 2, 0x400 | 1}, {"odd", 3, 4, 2, 4, 0x1000 | 0x20}};
    for (const auto& t : types) {
      TActionListActionTypeRecord r;
      r.Name = t.name;
      r.Group = 1;
      r.ScopeCount = t.scopeCount;
      r.ScopeKind = t.scopeKind;
      r.Param1Kind = t.p1;
      r.Param2Kind = t.p2;
      r.Options = t.options;
      if (t.p1 == 6) r.Choices = {{1, "one", "One", -1, 0, -1}, {1, "two", "", 5, 3, 7}};
      m.AddType(r);
    }
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TActionListObj& m = Model();
  for (bool unescape : {false, true}) {
    m.ParseText(text, unescape);
    std::string written;
    for (const auto& a : m.Actions) {
      // Unescaping may have put line breaks into any token, so all are escaped.
      written += ActionListLineFromTexts(m, a.TypeIndex, EscapeLineBreaks(a.Scope),
                                         EscapeLineBreaks(a.Param1), EscapeLineBreaks(a.Param2),
                                         EscapeLineBreaks(a.Options));
      written += "\r\n";
    }
    const int32_t count = m.ActionCount();
    m.ParseText(written, true);
    // Every written line is one action again.
    if (m.ActionCount() != count) __builtin_trap();
  }
  return 0;
}
