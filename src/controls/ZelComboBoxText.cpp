/*
 * Searches and replaces by turning both texts into lower-case code points that remember their byte
 * offsets, so matches are found on the folded form but reported and cut in the original bytes.
 */
#include "ZelComboBoxText.h"

#include <vector>

#include "ZelBasic.h"

namespace {

struct TCodePointAt {
    uint32_t Lower;
    size_t Offset;
};

std::vector<TCodePointAt> LowerCodePoints(std::string_view S) {
    std::vector<TCodePointAt> out;
    out.reserve(S.size());
    size_t pos = 0;
    while (pos < S.size()) {
        size_t len = 0;
        const uint32_t cp = UTF8DecodeChar(S, pos, len);
        out.push_back({UnicodeToLower(cp), pos});
        // A decoded length of 0 still advances one byte, or the loop would not end.
        pos += len ? len : 1;
    }
    return out;
}

}  // namespace

size_t PosIgnoreCase(std::string_view Text, std::string_view Pattern, size_t& MatchLen, size_t From) {
    MatchLen = 0;
    if (Pattern.empty() || From >= Text.size()) return std::string_view::npos;
    const auto text = LowerCodePoints(Text);
    const auto pattern = LowerCodePoints(Pattern);
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (text[i].Offset < From) continue;
        size_t k = 0;
        while (k < pattern.size() && text[i + k].Lower == pattern[k].Lower) ++k;
        if (k == pattern.size()) {
            // The match ends where the next code point starts. In "xÄb" the pattern "äB" is found
            // at offset 1 with length 3, as Ä takes two bytes.
            const size_t end = i + k < text.size() ? text[i + k].Offset : Text.size();
            MatchLen = end - text[i].Offset;
            return text[i].Offset;
        }
    }
    return std::string_view::npos;
}

std::string ReplaceAllIgnoreCase(std::string_view Text, std::string_view OldPattern, std::string_view NewPattern) {
    std::string out;
    size_t from = 0, len = 0;
    // An empty OldPattern is not found, so the text returns unchanged.
    for (size_t p; (p = PosIgnoreCase(Text, OldPattern, len, from)) != std::string_view::npos; from = p + len) {
        out.append(Text.substr(from, p - from));
        out.append(NewPattern);
    }
    out.append(Text.substr(from));
    return out;
}

std::string ComboSortKey(std::string_view Shown) { return FoldAccents(UTF8UpperCase(Shown)); }
