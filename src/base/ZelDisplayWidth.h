// How wide text is in a monospaced font, for plain-text tables.
#pragma once

#include <cstdint>
#include <string_view>

// True for characters a monospaced text shows two columns wide (East Asian wide and
// full-width characters: ideographs, kana, Hangul syllables, full-width forms, emoji).
bool IsWideChar(uint32_t cp);
// Columns the text takes: as UTF8CharCount (a combining mark after a counted character adds
// nothing, the count stops at the first code point 0), but wide characters count two.
int64_t UTF8DisplayWidth(std::string_view s);
