// The counter's result table of a large vocabulary that the memo benchmarks set into a
// result box: Rows rows of a word padded to its column, its count and its share, with an
// Arabic word in every other row, as the counter writes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

inline std::string BenchResultTable(int64_t Rows) {
    static const char* const words[] = {"\u0628\u064a\u062a", "\u0627\u0644\u0625\u062c\u0645\u0627\u0644\u064a",
                                        "\u0643\u062a\u0627\u0628", "house", "syllable", "word"};
    std::string s;
    s.reserve(size_t(Rows) * 40);
    for (int64_t i = 0; i < Rows; ++i) {
        const std::string w = words[i % 6];
        const std::string n = std::to_string(Rows - i);
        s += w + std::string(size_t(std::max<int64_t>(2, 14 - int64_t(i % 6 < 3 ? w.size() / 2 : w.size()))), ' ') +
             std::string(9 - n.size(), ' ') + n + "   0.01%\r\n";
    }
    return s;
}
