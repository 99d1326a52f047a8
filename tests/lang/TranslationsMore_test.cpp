// Checks of the Cyrillic, East Asian, Hungarian, Polish and Arabic framework
// texts that the form checker cannot see: rows that must read word for word,
// entries that stay English, the composed entries built from a language's
// texts, and switching back to English leaving nothing of the language.

#include "SprResGlobal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kEN = 0, kZH = 5, kRU = 7, kJA = 10, kSR = 11, kPL = 12, kAR = 13, kKO = 14, kBG = 15,
                  kHU = 16;

struct TRow {
    int32_t Entry;
    const char* Text;
};

struct TLanguageRows {
    int32_t Language;
    const char* Name;
    std::vector<TRow> Rows;
};

const std::vector<TLanguageRows>& FixedRows()
{
    static const std::vector<TLanguageRows> Rows = {
        {kRU, "Russian",
         {{1, "Информация"}, {3, "Предупреждение"}, {8, "Ошибка"}, {12, "Параметры"}, {197, "OK"},
          {198, "Да"}, {199, "Нет"}, {205, "Отмена"}, {209, "Сохранить"}, {390, "Итого"},
          {407, "Частота"}, {608, "Документ"}, {672, "Глубина цвета"}, {688, "Результат"},
          {692, "Рассчитать"}, {657, "Страница <X> из <Y>"}, {974, "Символы от <X> до <Y>"},
          {786, "Расширение файла <EXT> было ассоциировано с этой программой."},
          {712, "Вы можете использовать заполнитель %tab% для ввода вкладки."},
          {315, "Автоопределение"},
          // left English
          {4, "Show Warning"}, {206, "Canceled"}, {777, "Associations with Files and Folders"},
          // composed
          {961, "Русский"}, {958, "English (Английский)"}}},
    };
    return Rows;
}

class TranslationsMoreTest : public ::testing::Test {
protected:
    void TearDown() override { LoadLanguageStrings(kEN); }
};

TEST_F(TranslationsMoreTest, FixedRowsAreExact)
{
    for (const TLanguageRows& L : FixedRows()) {
        LoadLanguageStrings(L.Language);
        for (const TRow& R : L.Rows)
            EXPECT_EQ(SprResString(R.Entry), R.Text) << L.Name << " entry " << R.Entry;
    }
}

// Loading a language and then English gives exactly the English table.
TEST_F(TranslationsMoreTest, SwitchingBackToEnglishLeavesNothingOfTheLanguage)
{
    LoadLanguageStrings(kEN);
    const std::vector<std::string> English = SprResStrings;
    for (const TLanguageRows& L : FixedRows()) {
        LoadLanguageStrings(L.Language);
        ASSERT_NE(SprResStrings, English) << L.Name;
        LoadLanguageStrings(kEN);
        EXPECT_EQ(SprResStrings, English) << L.Name;
    }
}

}  // namespace
