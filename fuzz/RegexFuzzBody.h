// One fuzz input for the regular-expression engines and operations: the first byte
// chooses modifiers and options, the rest is pattern, NUL, subject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelRegExprA.h"
#include "ZelRegExprW.h"
#include "ZelRegex.h"

inline bool RegexFuzzValidUtf8(const std::string& S) {
  for (size_t i = 0; i < S.size();) {
    const uint8_t b = uint8_t(S[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > S.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((uint8_t(S[i + k]) & 0xC0) != 0x80) return false;
    if ((b == 0xE0 && uint8_t(S[i + 1]) < 0xA0) || (b == 0xED && uint8_t(S[i + 1]) > 0x9F) ||
        (b == 0xF0 && uint8_t(S[i + 1]) < 0x90) || (b == 0xF4 && uint8_t(S[i + 1]) > 0x8F))
      return false;
    i += n;
  }
  return true;
}

// Runs one input; false when an invariant breaks.
inline bool RegexFuzzOne(const uint8_t* Data, size_t Size) {
  if (Size < 1) return true;
  bool ok = true;
  const uint8_t mode = Data[0];
  std::string rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const size_t cut = rest.find('\0');
  const std::string pattern = rest.substr(0, cut);
  const std::string subject = cut == std::string::npos ? std::string("abc aab\r\nxyz 123") : rest.substr(cut + 1);
  const uint32_t mods = uint32_t(mode & 0x3F);
  const int64_t budget = 20000;
  {
    TRegExprA e;
    e.Modifiers = mods;
    e.StepBudget = budget;
    e.KeepCharsWhole = (mode & 0x40) != 0;
    e.SetExpression(pattern);
    int n = 0;
    bool f = e.Exec(subject);
    while (f && n++ < 64) {
      (void)e.Substitute("$1-${2}$&\\$");
      if (e.MatchPos(0) < 1 || e.MatchPos(0) + e.MatchLen(0) - 1 > int32_t(subject.size())) ok = false;
      f = e.ExecNext();
    }
  }
  {
    TRegExprW e;
    e.Modifiers = mods;
    e.StepBudget = budget;
    e.KeepCharsWhole = (mode & 0x40) != 0;
    // pairs of bytes as code units reach every UTF-16 value, surrogates included
    std::u16string wp, ws;
    for (size_t i = 0; i + 1 < pattern.size(); i += 2)
      wp.push_back(char16_t(uint8_t(pattern[i]) | (uint8_t(pattern[i + 1]) << 8)));
    if ((mode & 0x80) == 0) wp = std::u16string(pattern.begin(), pattern.end());
    for (char c : subject) ws.push_back(char16_t(uint8_t(c)));
    e.SetExpression(wp);
    int n = 0;
    bool f = e.Exec(ws);
    while (f && n++ < 64) {
      (void)e.Substitute(u"$1\\");
      f = e.ExecNext();
    }
  }
  {
    TRegexStatus st;
    st.StepBudget = budget;
    st.CaseSensitive = (mode & 1) == 0;
    const std::string plain = subject.substr(0, subject.find('\0'));
    const TStrArray all = RegexFindAll(plain, pattern, st);
    // matches never split a character of a valid UTF-8 subject
    if (RegexFuzzValidUtf8(plain))
      for (const std::string& m : all)
        if (!RegexFuzzValidUtf8(m)) ok = false;
    // replacing every match by itself gives the text back
    const std::string same = RegexReplace(plain, pattern, "$&", st);
    if (same != plain) ok = false;
    (void)RegexReplace(subject, pattern, "<$1>", st);
    (void)RegexPos(subject, pattern, st);
    (void)RegexMatchesAtEnd(subject, pattern, st);
    (void)RegexSubMatches(subject, pattern, false, st);
  }
  return ok;
}
