// The named character references of HTML 4 (252 names, the set every HTML reader knows):
// one table for the HTML writer, which writes characters a page's code page cannot hold by
// their names, and for the readers of web pages, which decode them.
#pragma once

#include <cstdint>
#include <string_view>

// The longest name of the table ("thetasym", "alefsym"): a reference is never longer.
inline constexpr size_t HTMLEntityMaxNameLength = 8;

// The name of the character (without "&" and ";"), or nullptr when HTML 4 gives it none.
const char* HTMLEntityName(uint32_t CodePoint);
// The character a name stands for (letter case counts: "Auml" is not "auml"); 0 for a name
// HTML 4 does not have.
uint32_t HTMLEntityCodePoint(std::string_view Name);
