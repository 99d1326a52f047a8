/*
 * Turns a menu command into lines of a frequency field, a blank and a syllable, ready to go into a
 * memo. RunSetListCommand picks the source by the sender's name: a language's list, a counter
 * result, a random draw from an alphabet or a range of numbers. It touches no window itself;
 * questions go out through the request's Prompt callback, and the result carries an action, the
 * list and message parts that Compose later turns into text. ChangeSyllableListFrequencies and
 * FillSyllableLines work apart from it, on lines the caller already holds.
 */
#include "SyllableListSources.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper-case forms of the Cyrillic and Greek alphabets come from the case
// mapping, as the menu captions promise capitals.
const char* const kLatin = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kLatinUmlauts = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F";  // ÄÖÜß
const char* const kCyrillicLower = "Абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
const char* const kGreekLower = "αβγδεζηθικλμνξοπρστυφχψω";
const char* const kGeorgian = "აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ";
const char* const kDigits = "0123456789";

// The integer test of syllable-list frequencies.
bool IsIntegerTest(const std::string& s, int32_t& value)
{
    // The length test runs first, so a very long text never reaches the conversion.
    return !s.empty() && s.size() < 256 && TryStrToInt(s, value);
}

// The characters of an alphabet (code points); blanks and control
// characters vanish.
TStrArray AlphabetLetters(const std::string& alphabet)
{
    // A letter entered twice stays in twice and is therefore drawn twice as often.
    TStrArray letters;
    size_t pos = 0;
    while (pos < alphabet.size()) {
        size_t len = 0;
        UTF8DecodeChar(alphabet, pos, len);
        // A reported length of 0 would keep pos where it is and the loop would never end, so one
        // byte is skipped instead.
        if (len == 0) len = 1;
        std::string ch = TrimStr(std::string_view(alphabet).substr(pos, len));
        if (!ch.empty()) letters.push_back(std::move(ch));
        pos += len;
    }
    return letters;
}

// Draws Count combinations of Size letters, sums the frequencies of equal
// combinations and appends them sorted by their upper-case form.
void AppendRandomCombinations(const TStrArray& letters, int size, int64_t count, TStrArray& list)
{
    struct TItem
    {
        int64_t Frequency;
        std::string Text;
    };
    std::vector<TItem> counted;
    const int32_t n = static_cast<int32_t>(letters.size());
    for (int64_t d = 0; d < count; ++d) {
        const int64_t freq = RandomInt(1000);
        std::string text;
        // Needs at least one letter; CreateRandomSyllableList returns before the call when there
        // is none.
        for (int k = 0; k < size; ++k) text += letters[static_cast<size_t>(RandomInt(n))];
        // Equality is by exact bytes, so "Ab" and "AB" stay two entries even though they sort
        // under the same key.
        auto it = std::find_if(counted.begin(), counted.end(), [&](const TItem& i) { return i.Text == text; });
        if (it != counted.end()) it->Frequency += freq;
        else counted.push_back({freq, std::move(text)});
    }
    // The upper-case key is built once for each entry, not in each comparison. The index leads
    // back to the text as drawn, and the stable sort leaves entries with equal keys in the order
    // of their first draw.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(counted.size());
    for (size_t i = 0; i < counted.size(); ++i) keys.emplace_back(UTF8UpperCase(counted[i].Text), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : keys)
        list.push_back(SyllableFrequencyText(counted[k.second].Frequency) + " " + counted[k.second].Text);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    const std::string p(prefix);
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

}  // namespace

std::string SyllableFrequencyText(int64_t Frequency)
{
    // Pads to four digits and never cuts: 7 gives "0007", 12345 stays "12345". Summed frequencies
    // can thus be wider than the padding.
    std::string s = std::to_string(Frequency);
    if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
    return s;
}

const std::vector<TRandomListMenuItem>& RandomListMenuItems()
{
    // Built on the first call and kept, so the returned reference stays valid. The two entries
    // with an empty alphabet are those that ask the user, and RunSetListCommand handles them by
    // name before it looks up an alphabet.
    static const std::vector<TRandomListMenuItem> items = {
        {"m_silbenliste_zufall_latein", 998, kLatin},
        {"m_silbenliste_zufall_lateinumlaut", 999, kLatinUmlauts},
        {"m_silbenliste_zufall_kyrill", 1000, UTF8UpperCase(kCyrillicLower)},
        {"m_silbenliste_zufall_griech", 1001, UTF8UpperCase(kGreekLower)},
        {"m_silbenliste_zufall_georg", 1002, kGeorgian},
        {"m_silbenliste_zufall_ziffern", 996, kDigits},
        {"m_silbenliste_zufall_benutzer", 1003, ""},
        {"m_silbenliste_zufall_zahlen", 997, ""},
    };
    return items;
}

std::string RandomListAlphabet(const std::string& MenuItemName)
{
    for (const TRandomListMenuItem& item : RandomListMenuItems())
        if (item.Name == MenuItemName) return item.Alphabet;
    // An unknown name gives the same empty text as an item that has no alphabet of its own.
    return std::string();
}

TStrArray CreateRandomSyllableList(const std::string& Alphabet, bool Letters, bool Pairs, bool Triples)
{
    TStrArray list;
    const TStrArray letters = AlphabetLetters(Alphabet);
    const int64_t n = static_cast<int64_t>(letters.size());
    // Single letters keep the order of the alphabet and are neither merged nor sorted.
    if (Letters)
        for (const std::string& l : letters) list.push_back(SyllableFrequencyText(RandomInt(1000)) + " " + l);
    // Without letters nothing can be drawn.
    if (n == 0) return list;
    // The number of draws grows with the alphabet: 26 letters give 33 + 1 = 34 draws for pairs and
    // 46 + 1 = 47 for triples. Repeats are merged, so fewer lines may come out.
    if (Pairs) AppendRandomCombinations(letters, 2, static_cast<int64_t>(static_cast<double>(n) * 1.3) + 1, list);
    if (Triples) AppendRandomCombinations(letters, 3, static_cast<int64_t>(static_cast<double>(n) * 1.8) + 1, list);
    return list;
}

TNumberRangeStatus CreateNumberRangeList(const std::string& Answer, TStrArray& List)
{
    List.clear();
    // The first dash separates the bounds, so "-5-3" has an empty first bound and is ignored.
    const size_t dash = Answer.find('-');
    if (dash == std::string::npos) return TNumberRangeStatus::Ignored;
    const std::string first = TrimStr(std::string_view(Answer).substr(0, dash));
    const std::string second = TrimStr(std::string_view(Answer).substr(dash + 1));
    int32_t x = 0, y = 0;
    if (!IsIntegerTest(first, x) || !IsIntegerTest(second, y)) return TNumberRangeStatus::Ignored;
    // Counted in 64 bits, because 0 to 2147483647 is already one more number than 32 bits can
    // hold.
    if (static_cast<int64_t>(y) - static_cast<int64_t>(x) + 1 > NumberRangeMaxCount) return TNumberRangeStatus::TooLarge;
    // The 64-bit counter lets the loop end even when y is the largest 32-bit value. A backward
    // range such as 9-3 adds nothing and still returns Ok.
    for (int64_t i = x; i <= y; ++i) List.push_back(SyllableFrequencyText(RandomInt(1000)) + " " + std::to_string(i));
    return TNumberRangeStatus::Ok;
}

bool CounterItemsAsList(const TCounterItems& Items, bool Positions, TStrArray& List)
{
    List.clear();
    int64_t sum = 0;
    for (const auto& item : Items) sum += item.first;
    // Must come before the test for a zero sum: no items is a valid empty list, while items whose
    // counts sum to 0 cannot be scaled.
    if (Items.empty()) return true;
    if (sum == 0) return false;
    for (const auto& [count, text] : Items) {
        // count x 10000 / sum, rounded to the nearest integer, halves to even.
        double f = std::nearbyint(static_cast<double>(count) * 10000.0 / static_cast<double>(sum));
        // Negative shares become 0; the negated test would also catch a NaN.
        if (!(f >= 0)) f = 0;
        const int64_t freq = static_cast<int64_t>(f);
        // The last underscore separates text and position. With counts 1 and 2, the item "ab_3"
        // counted once gets 3333 and becomes "03333P3 ab", the field padded to seven characters.
        // An item without an underscore keeps the plain form.
        const size_t us = Positions ? text.rfind('_') : std::string::npos;
        if (us == std::string::npos) {
            List.push_back(SyllableFrequencyText(freq) + " " + text);
        } else {
            std::string freqText = std::to_string(freq) + "P" + text.substr(us + 1);
            if (freqText.size() < 7) freqText.insert(0, 7 - freqText.size(), '0');
            List.push_back(freqText + " " + text.substr(0, us));
        }
    }
    return true;
}

bool ChangeSyllableListFrequencies(int32_t Mode, TStrArray& Lines)
{
    if (Mode != 1 && Mode != 2) return false;
    const size_t count = Lines.size();
    for (size_t i = 0; i < count; ++i) {
        // Mode 1 sets every line to 0001, mode 2 draws a new value for each line.
        const std::string freq = Mode == 1 ? std::string("0001") : SyllableFrequencyText(RandomInt(1000));
        const std::string& line = Lines[i];
        const size_t blank = line.find(' ');
        int32_t value = 0;
        // Text before the first blank is replaced only if it is an integer: "0012 ab" becomes
        // "0001 ab" in mode 1, but "ab cd" becomes "0001 ab cd". The new text is complete before
        // the assignment, so line may refer to the element being overwritten.
        if (blank != std::string::npos && IsIntegerTest(line.substr(0, blank), value))
            Lines[i] = freq + " " + line.substr(blank + 1);
        else
            Lines[i] = freq + " " + line;
    }
    return true;
}

void FillSyllableLines(TStrArray& Lines, const TStrArray& List, bool DeleteOld)
{
    // List must not be the same object as Lines: clearing would empty it too, and a vector cannot
    // insert a range of its own elements.
    if (DeleteOld) Lines.clear();
    Lines.insert(Lines.end(), List.begin(), List.end());
}

std::string TComposedText::Compose(const std::function<std::string(int32_t)>& Lookup) const
{
    std::string out;
    // A part with an entry number of 0 or more is looked up and its literal ignored; without a
    // Lookup it adds nothing. Negative numbers mark literal text.
    for (const TPart& p : Parts) out += p.Entry >= 0 ? (Lookup ? Lookup(p.Entry) : std::string()) : p.Literal;
    return out;
}

TSetListResult RunSetListCommand(const TSetListRequest& Request)
{
    TSetListResult result;
    const std::string& name = Request.SenderName;
    // The NUL answer is built with a length, since the literal "\0" would compare as an empty
    // text.
    auto answered = [](const std::string& a) { return !a.empty() && a != std::string(1, '\0'); };

    if (StartsWith(name, LanguageMenuItemPrefix) && Request.SenderIsMenuItem) {
        result.List = GetLanguageSyllableListByTag(Request.SenderTag, Request.Letters, Request.Pairs, Request.Triples);
        result.Action = TSetListResult::FillMemo;
        return result;
    }
    if (name == "pm_counter_out_aslist" || name == "m_use_result_as_list") {
        if (!Request.CounterResult) {
            result.Action = TSetListResult::ShowError;
            result.MessageCaptionEntry = 8;
            result.Message.Parts = {{1016, ""}};
            return result;
        }
        // False means the counts sum to 0, and the memo is then left alone. An empty counter
        // result does fill it, with an empty list.
        if (!CounterItemsAsList(*Request.CounterResult, Request.Positions, result.List)) {
            result.Action = TSetListResult::Nothing;
            return result;
        }
        result.Action = TSetListResult::FillMemo;
        return result;
    }
    // This name and the next have empty alphabets in the menu table, so without their own branches
    // they would end as unknown senders with an empty list.
    if (name == "m_silbenliste_zufall_benutzer") {
        TSyllableListPrompt prompt;
        prompt.CaptionEntry = 984;
        prompt.Prompt.Parts = {{985, ""}};
        prompt.Default = Request.CustomAlphabetDefault;
        // Without a Prompt callback the answer is empty and counts as not given.
        const std::string answer = Request.Prompt ? Request.Prompt(prompt) : std::string();
        if (!answered(answer)) return result;
        result.List = CreateRandomSyllableList(answer, Request.Letters, Request.Pairs, Request.Triples);
        result.Action = TSetListResult::FillMemo;
        return result;
    }
    if (name == "m_silbenliste_zufall_zahlen") {
        TSyllableListPrompt prompt;
        prompt.CaptionEntry = 997;
        prompt.Prompt.Parts = {{416, ""}, {-1, ":"}};
        prompt.Default = Request.NumberRange;
        const std::string answer = Request.Prompt ? Request.Prompt(prompt) : std::string();
        if (!answered(answer)) return result;
        switch (CreateNumberRangeList(answer, result.List)) {
            case TNumberRangeStatus::Ignored:
                result.List.clear();
                return result;
            case TNumberRangeStatus::TooLarge:
                result.List.clear();
                result.Action = TSetListResult::ShowError;
                result.MessageCaptionEntry = 8;
                result.Message.Parts = {{997, ""}, {-1, "\r\n\r\n"}, {394, ""},
                                        {-1, ": " + std::to_string(NumberRangeMaxCount) + " "}, {416, ""}};
                return result;
            case TNumberRangeStatus::Ok:
                break;
        }
        // Set only after a range was accepted, and as typed, so a rejected answer is not handed
        // back as the new range.
        result.NewNumberRange = answer;
        result.Action = TSetListResult::FillMemo;
        return result;
    }
    const std::string alphabet = RandomListAlphabet(name);
    if (!alphabet.empty()) {
        result.List = CreateRandomSyllableList(alphabet, Request.Letters, Request.Pairs, Request.Triples);
        result.Action = TSetListResult::FillMemo;
        return result;
    }
    // Any other sender: an empty list.
    result.Action = TSetListResult::FillMemo;
    return result;
}
