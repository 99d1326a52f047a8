#pragma once
// Texts of the memo control's own messages that the numbered UI string table has no entry
// for, in each UI language of the program: read at the moment of the call, in the language
// the table was last filled in (SprResLanguage).

#include <cstdint>
#include <string>

// A paste whose source offered a text but handed over none: nothing came from the
// clipboard (its owner did not answer in time, or gave an empty text).
std::string MemoClipboardTextNotReadText();
// The same for a text dragged onto a memo.
std::string MemoDraggedTextNotReadText();

// The same texts for the LanguageID ALanguage; a language without its own (Korean,
// Hungarian, an unknown number) gives the English texts.
std::string MemoClipboardTextNotReadText(int32_t ALanguage);
std::string MemoDraggedTextNotReadText(int32_t ALanguage);
