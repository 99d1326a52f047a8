#pragma once
// Names of encodings, line breaks and CSV parameters in the current UI
// language, and captions joined in a language's word order. The translatable
// words are read from the UI string table at the moment of the call.

#include <cstdint>
#include <string>

#include "SprConsts.h"

// Display name of an encoding ID (long or short form). Technical names are
// fixed; "Auto Detect", "Keep" and the regions of the Windows code pages
// follow the UI language in the long form.
std::string LocalizedEncodingName(int32_t ID, bool Long);

// Display name of a line-break ID or line-break parameter type.
std::string LocalizedLineBreakName(uint32_t ID, bool Long);

// Display name of a CSV separator or quote parameter (IDs 1-40); "" otherwise.
std::string LocalizedCSVParamName(uint32_t ID);

// A caption of a noun and a format name ("Document", "DOCX") in the word
// order of the given language.
std::string JoinInLanguageOrder(const std::string& Noun, const std::string& FormatName,
                                LanguageID Language);
