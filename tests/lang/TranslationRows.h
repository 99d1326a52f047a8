// Rows that a translation must carry word for word, and the check of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SprResGlobal.h"

struct TRow {
    int32_t Entry;
    const char* Text;
};

struct TLanguageRows {
    int32_t Language;
    const char* Name;
    std::vector<TRow> Rows;
};

// Loads each language in turn and compares its fixed rows.
inline void ExpectFixedRows(const std::vector<TLanguageRows>& ALanguages)
{
    for (const TLanguageRows& L : ALanguages) {
        LoadLanguageStrings(L.Language);
        for (const TRow& R : L.Rows)
            EXPECT_EQ(SprResString(R.Entry), R.Text) << L.Name << " entry " << R.Entry;
    }
}
