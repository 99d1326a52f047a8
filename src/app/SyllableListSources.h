// Sources of syllable lists besides files and typing: the built-in lists of
// 58 languages, random lists made from an alphabet or a number range, the
// counter's result, and the rewrite of the frequencies of a list.  Plain code
// without widgets: the main window reads its settings, calls these routines
// and shows their results (memo lines, message boxes, menu items).
#pragma once

#include "LanguageSyllables.h"
#include "ZelBasic.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Texts of a syllable list
// ---------------------------------------------------------------------------

// The decimal number left-padded with "0" to four characters; longer numbers
// stay unpadded ("0007", "1234", "12345").
std::string SyllableFrequencyText(int64_t Frequency);

// ---------------------------------------------------------------------------
// Random lists
// ---------------------------------------------------------------------------

// The menu items that produce random lists, with the UI-table entry of their
// caption.  Alphabet is empty for the custom alphabet and the number range.
struct TRandomListMenuItem
{
    std::string Name;
    int32_t CaptionEntry;
    std::string Alphabet;
};

// The eight items in menu order: Latin, Latin with umlauts, Cyrillic, Greek,
// Georgian, digits, custom alphabet, number range.
const std::vector<TRandomListMenuItem>& RandomListMenuItems();

// The alphabet of one of the six fixed random-list items; empty for any other
// name.
std::string RandomListAlphabet(const std::string& MenuItemName);

// Letters section: each character of the alphabet (code points; blanks and
// control characters dropped) with a random frequency 0..999, in alphabet
// order.  Pairs (triples) section: trunc(n x 1.3) + 1 (trunc(n x 1.8) + 1)
// draws of a random frequency and two (three) letters; a combination drawn
// again adds its frequency; the section is sorted by the upper-case form.
// An alphabet without usable characters gives no lines at all.
TStrArray CreateRandomSyllableList(const std::string& Alphabet, bool Letters, bool Pairs, bool Triples);

// Whole numbers of a range typed as "X-Y".
enum class TNumberRangeStatus
{
    Ok,        // List holds one line per number (none when X > Y)
    Ignored,   // no "-", or a side that is no integer: nothing changes
    TooLarge,  // more than NumberRangeMaxCount numbers: refused with a message
};

constexpr int64_t NumberRangeMaxCount = 100000;

TNumberRangeStatus CreateNumberRangeList(const std::string& Answer, TStrArray& List);

// ---------------------------------------------------------------------------
// The counter's result as a list
// ---------------------------------------------------------------------------

// Items of a counter result, in the result's order: {count, item text}.
using TCounterItems = std::vector<std::pair<int64_t, std::string>>;

// Frequencies become parts per ten thousand of the sum of all counts (halves
// to even).  With Positions on, an item "AB_2" (text, "_", the position that
// the counter appended) becomes "00120P2 AB"; the text is split at its last
// "_", so that items containing "_" themselves keep it.  Returns false (and
// leaves List empty) when there are items but their counts sum to 0.
bool CounterItemsAsList(const TCounterItems& Items, bool Positions, TStrArray& List);

// The items of any counted list with Count(), GetInt(i) and GetStr(i) (such
// as the counter's TIntStrArrayObj).
template <class TCountedList>
TCounterItems CounterItemsOf(const TCountedList& Result)
{
    TCounterItems items;
    items.reserve(static_cast<size_t>(Result.Count()));
    for (int32_t i = 0; i < Result.Count(); ++i) items.emplace_back(Result.GetInt(i), Result.GetStr(i));
    return items;
}

// ---------------------------------------------------------------------------
// Frequency rewrite of the lines of a syllable list
// ---------------------------------------------------------------------------

// Mode (the menu item's Tag) 1: every frequency becomes "0001"; 2: a random
// frequency 0..999 per line.  A line "<integer> <rest>" keeps its rest; any
// other line becomes the syllable as a whole.  Any other mode changes nothing
// and gives false.  The number of lines never changes.
bool ChangeSyllableListFrequencies(int32_t Mode, TStrArray& Lines);

// Puts List into the lines of the syllable memo: with DeleteOld the old lines
// go first; the list's lines are appended in order.
void FillSyllableLines(TStrArray& Lines, const TStrArray& List, bool DeleteOld);

// ---------------------------------------------------------------------------
// Command of the syllable-list menus
// ---------------------------------------------------------------------------

// A text composed of UI-table entries and literal pieces, in order.
struct TComposedText
{
    struct TPart
    {
        int32_t Entry;     // UI-table entry, or -1 for Literal
        std::string Literal;
    };
    std::vector<TPart> Parts;

    // The text with every entry looked up.
    std::string Compose(const std::function<std::string(int32_t)>& Lookup) const;
};

// An input prompt: caption, prompt text, button captions and default text.
struct TSyllableListPrompt
{
    int32_t CaptionEntry = 0;
    TComposedText Prompt;
    int32_t OkEntry = 197;
    int32_t CancelEntry = 205;
    std::string Default;
};

// What the command needs of the window.  The prompt returns the answer; an
// empty answer or the NUL text (one character 0) means cancelled.
struct TSetListRequest
{
    std::string SenderName;
    bool SenderIsMenuItem = true;
    int32_t SenderTag = 0;
    bool Letters = false;    // setting 24
    bool Pairs = false;      // setting 25
    bool Triples = false;    // setting 26
    bool Positions = false;  // setting 44
    std::string CustomAlphabetDefault;  // setting 29
    std::string NumberRange;            // the window's NumberRange
    // The counter's result; unset when there is none.
    std::optional<TCounterItems> CounterResult;
    std::function<std::string(const TSyllableListPrompt&)> Prompt;
};

struct TSetListResult
{
    enum TAction
    {
        FillMemo,   // put List into the memo (setting 27 decides on the old lines)
        Nothing,    // cancelled, invalid or nothing to do: no change at all
        ShowError,  // show the message box, then nothing else
    };
    TAction Action = Nothing;
    TStrArray List;
    // ShowError: caption and text of the message box (one OK button).
    int32_t MessageCaptionEntry = 8;
    TComposedText Message;
    // Set when the command takes a new number range.
    std::optional<std::string> NewNumberRange;
};

// The dispatch of the syllable-list menus by the sender's name: a language
// item ("m_silben_int_<n>", by its Tag), the counter's result, a random list.
TSetListResult RunSetListCommand(const TSetListRequest& Request);

// ---------------------------------------------------------------------------
// Language menu of the built-in lists
// ---------------------------------------------------------------------------

// 58 rows: list code, native name, English, German, Spanish, French name.
TStrArray2D LanguageMenuTable();

struct TLanguageMenuItem
{
    std::string Name;     // "m_silben_int_<i>", fixed by position
    std::string Caption;  // e.g. "Albanian (Shqip)"
    int32_t Tag;          // code byte 1 x 1000 + code byte 2
};

// The 58 items of the submenu for a UI language (LanguageID), in menu order.
std::vector<TLanguageMenuItem> LanguageMenuItems(int32_t LanguageID);

// Prefix of the names of the language items.
inline constexpr const char* LanguageMenuItemPrefix = "m_silben_int_";
