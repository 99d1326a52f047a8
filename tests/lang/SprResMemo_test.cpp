#include "SprResGlobal.h"
#include "SprResMemo.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The script a text is written in, by its first letter beyond ASCII (Latin for a text
// without one).
enum class TScript { Latin, Cyrillic, Arabic, CJK };

TScript ScriptOf(const std::string& Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c < 0xC0) continue;
        if (c >= 0xD0 && c <= 0xD3) return TScript::Cyrillic;  // U+0400-U+04FF
        if (c >= 0xD8 && c <= 0xDB) return TScript::Arabic;    // U+0600-U+06FF
        if (c >= 0xE3 && c <= 0xE9) return TScript::CJK;       // kana, CJK ideographs
    }
    return TScript::Latin;
}

struct TLanguage {
    int32_t ID;
    const char* Name;
    TScript Script;
};

// The program's UI languages.
constexpr TLanguage kLanguages[] = {
    {0, "English", TScript::Latin},      {1, "German", TScript::Latin},     {2, "Danish", TScript::Latin},
    {3, "Portuguese", TScript::Latin},   {4, "Spanish", TScript::Latin},    {5, "Chinese", TScript::CJK},
    {6, "French", TScript::Latin},       {7, "Russian", TScript::Cyrillic}, {8, "Dutch", TScript::Latin},
    {9, "Italian", TScript::Latin},      {10, "Japanese", TScript::CJK},    {11, "Serbian", TScript::Cyrillic},
    {12, "Polish", TScript::Latin},      {13, "Arabic", TScript::Arabic},   {15, "Bulgarian", TScript::Cyrillic},
};

}  // namespace

// Every UI language has both memo messages of its own, in its own script, without
// placeholders or line breaks; languages the program does not offer read English.
TEST(SprResMemo, EveryLanguageSaysItInItsOwnWords) {
    std::set<std::string> seen;
    for (const TLanguage& l : kLanguages) {
        for (const std::string& text : {MemoClipboardTextNotReadText(l.ID), MemoDraggedTextNotReadText(l.ID)}) {
            EXPECT_TRUE(seen.insert(text).second) << l.Name << ": the same text as another language's: " << text;
            EXPECT_EQ(ScriptOf(text), l.Script) << l.Name << ": " << text;
            EXPECT_EQ(text.find_first_of("<>%\r\n"), std::string::npos) << l.Name << ": " << text;
            EXPECT_GT(text.size(), 10u) << l.Name;
        }
    }
    for (const int32_t other : {14, 16, 99, -1}) {
        EXPECT_EQ(MemoClipboardTextNotReadText(other), MemoClipboardTextNotReadText(0)) << other;
        EXPECT_EQ(MemoDraggedTextNotReadText(other), MemoDraggedTextNotReadText(0)) << other;
    }
}

// The texts follow the language the string table was last filled in.
TEST(SprResMemo, TextsFollowTheTablesLanguage) {
    InitSprResProg();
    for (const TLanguage& l : kLanguages) {
        LoadLanguageStrings(l.ID);
        EXPECT_EQ(MemoClipboardTextNotReadText(), MemoClipboardTextNotReadText(l.ID)) << l.Name;
        EXPECT_EQ(MemoDraggedTextNotReadText(), MemoDraggedTextNotReadText(l.ID)) << l.Name;
    }
    LoadLanguageStrings(0);
    EXPECT_EQ(MemoClipboardTextNotReadText(), "The text on the clipboard could not be read.");
}
