// Checks of the Cyrillic, East Asian, Hungarian, Polish and Arabic framework
// texts that the form checker cannot see: rows that must read word for word,
// entries that stay English, the composed entries built from a language's
// texts, and switching back to English leaving nothing of the language.

#include "SprLocalizedNames.h"
#include "SprResGlobal.h"
#include "TranslationRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Language numbers as LoadLanguageStrings and JoinInLanguageOrder take them. A wrong number would
// load another language or, if unknown, English, and the rows below would then fail.
constexpr int32_t kEN = 0, kZH = 5, kRU = 7, kJA = 10, kSR = 11, kPL = 12, kAR = 13, kKO = 14, kBG = 15,
                  kHU = 16;

// Built on the first call and then shared by reference, so both tests that walk the languages use
// the same rows and a language added here is covered by both.
const std::vector<TLanguageRows>& FixedRows()
{
    // The rows marked as left English check that the English base shows through where a language
    // has no text; translating such an entry means changing its row too. Placeholders like <X> and
    // %tab% must survive unchanged, though their order may differ: Arabic 657 has <Y> before <X>.
    // Composed rows follow from others: Polish 414 "Cyfry" gives 512 "Cyfry (0-9)", and Russian
    // 961 is the bare native name because the Russian word for it is the same.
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
        {kZH, "Chinese",
         {{1, "信息"}, {3, "警告"}, {8, "错误"}, {12, "设置"}, {197, "确定"}, {198, "是的"},
          {199, "没有"}, {205, "取消"}, {209, "保存"}, {315, "自动检测"}, {374, "要删除这些文件吗?"},
          {390, "总数"}, {407, "次数"}, {608, "文档"}, {688, "结果"}, {692, "计数"},
          {657, "第 <X> 页，共 <Y> 页"}, {974, "从 <X> 到 <Y> 的字符"},
          {786, "<EXT> 文件扩展已使用此程序成功关联。"},
          {712, "您可以使用占位符 %tab% 来输入选项卡。"},
          // left English
          {972, "Remove double Hyphens"}, {973, "Remove double Underscores"},
          {318, "Trailing Path Delimiter"}, {723, "In addition to arbitrary characters and letters, in the field \"<X>\" also [these placeholders] can be used."}}},
        {kJA, "Japanese",
         {{1, "インフォメーション"}, {3, "警告"}, {8, "エラー"}, {12, "設定"}, {197, "OK"},
          {198, "はい"}, {199, "いいえ"}, {205, "キャンセル"}, {209, "保存する"}, {315, "自動検出"},
          {374, "これらのファイルを削除しますか？"}, {390, "合計"}, {407, "頻度"}, {608, "文書"},
          {688, "結果"}, {692, "カウント"}, {657, "ページ <X> / <Y>"},
          {974, "文字列の <X> 番目から <Y> 番目まで"},
          {786, "ファイル拡張子<EXT>はこのプログラムに正常に関連付けられています。"},
          {712, "タブを挿入する場合には %tab% という代替文字を使うことができます。"},
          // left English, among them the name of Japanese itself
          {4, "Show Warning"}, {491, "Japanese"}, {481, "Georgian"}, {162, "Processing completed successfully"}}},
        {kPL, "Polish",
         {{1, "Informacja"}, {3, "Ostrzeżenie"}, {8, "Błąd"}, {12, "Ustawienia"}, {197, "OK"},
          {198, "Tak"}, {199, "Nie"}, {205, "Anuluj"}, {209, "Zapisz"}, {214, "Import"}, {255, "Status"},
          {315, "Automatyczne wykrywanie"}, {390, "Razem"}, {407, "Częstotliwość"}, {414, "Cyfry"},
          {608, "Dokument"}, {688, "Wynik"}, {692, "Licznik"}, {657, "Strona <X> z <Y>"},
          {974, "Znaki od <X> do <Y>"}, {571, "Skopiuj <X> do schowka."}, {768, "Odczytywanie <X>"},
          {786, "Rozszerzenie pliku <EXT> zostało pomyślnie skojarzone z tym programem."},
          {712, "Do wejścia w zakładkę można użyć pola wyboru %tab%."},
          // left English
          {18, "Refresh Preview"}, {346, "Save as UTF-8"}, {491, "Japanese"},
          // composed
          {512, "Cyfry (0-9)"}}},
        {kAR, "Arabic",
         {{1, "التعليمات"}, {3, "تحذير"}, {8, "خطأ"}, {12, "الإعدادات"}, {197, "حسنا"},
          {198, "نعم"}, {199, "كلا"}, {205, "إلغاء"}, {209, "حفظ"}, {315, "الكشف التلقائي"},
          {390, "الإجمالي"}, {407, "التردد"}, {608, "مستند"}, {688, "النتيجة"}, {692, "العد"},
          {657, "<Y> من <X> الصفحة"}, {974, "<Y> إلى <X> الأحرف البديلة"},
          {571, "إلى الحافظة <X> نسخ"}, {768, "<X> جار قراءة معلومات"},
          {786, "بهذا البرنامج بنجاح <EXT> تم إقتران إمتداد الملف"},
          {712, "لإدخال علامة التبويب %tab% يمكنك إستخدام كسور العدد"}, {598, "HTML صفحة ويب"},
          // left English
          {4, "Show Warning"}, {170, "A file with the name \"<X>\" already exists in the folder \"<Y>\"."},
          {971, "Remove double Whitespace"}}},
        {kKO, "Korean",
         {{1, "정보"}, {3, "경고"}, {8, "에러"}, {12, "설정"}, {197, "확인"}, {198, "예"},
          {199, "아니오"}, {205, "취소"}, {209, "저장"}, {608, "문서"}, {688, "결과"},
          {786, "<EXT> 확장자가 이 프로그램과 연결 되었습니다."},
          // left English
          {4, "Show Warning"}, {315, "Auto Detect"}, {390, "Total"}, {374, "Do you want to remove those files?"},
          {657, "Page <X> of <Y>"}, {712, "You can use the placeholder %tab% for entering a tab."}}},
        {kHU, "Hungarian",
         {{1, "Információk"}, {3, "Figyelmeztetés"}, {8, "Hiba"}, {12, "Beállítások"}, {197, "OK"},
          {198, "Igen"}, {199, "Nem"}, {205, "Mégse"}, {209, "Mentés"}, {390, "Összesen"},
          {608, "Dokumentum"}, {688, "Eredmények"},
          {786, "A(z) <EXT> fájlkiterjesztés sikeresen társítva lett ehhez a programhoz."},
          {712, "Használhatja a %tab% helyőrzőt a lapok megadásához."},
          // left English
          {315, "Auto Detect"}, {407, "Frequency"}, {692, "Count"}, {657, "Page <X> of <Y>"},
          {974, "Characters from <X> to <Y>"}}},
        {kSR, "Serbian",
         {{1, "Информација"}, {3, "Упозорење"}, {8, "Грешка"}, {12, "Подешавања"}, {197, "Уреду"},
          {198, "Да"}, {199, "Не"}, {205, "Обустави"}, {209, "Сачувај"}, {390, "Укупно"},
          {407, "Учесталост"}, {608, "Документ"}, {672, "Дубина боје"}, {688, "Резултат"}, {692, "Број"},
          {657, "Страница <X> од <Y>"}, {974, "Знакови од <X> до <Y>"},
          {786, "Екстензија <EXT> датотеке успешно је повезано са овим програмом."},
          {712, "Можете користити знак %tab% за унос таба."},
          // left English
          {315, "Auto Detect"}, {4, "Show Warning"}, {468, "Uppercase Latin Letters"}}},
        {kBG, "Bulgarian",
         {{1, "Информация"}, {3, "Внимание"}, {8, "Грешка"}, {12, "Настройки"}, {197, "ОК"},
          {198, "Да"}, {199, "Не"}, {205, "Отказ"}, {209, "Запиши"}, {390, "Общо"},
          {407, "Честота"}, {608, "Документ"}, {672, "Дълбочина на цвета"}, {688, "Резултат"},
          {692, "Брой"}, {657, "Страница <X> от <Y>"}, {974, "Знаци от <X> до <Y>"},
          {786, "Файловото разширение <EXT> е асоциирано успешно с тази програма."},
          {712, "Може да използвате контейнера %tab% за въвеждане на таб."},
          {315, "Автооткриване"}, {170, "Файл с име „<X>“ вече съществува в папката „<Y>“."},
          // left English; the composed 513 too, since 468 stays English
          {4, "Show Warning"}, {468, "Uppercase Latin Letters"}, {513, "Uppercase Latin Letters (A-Z)"}}},
    };
    return Rows;
}

// No SetUp is needed, since the tests load the language they check first. English is put back
// afterwards because the table is shared with the other tests of the process.
class TranslationsMoreTest : public ::testing::Test {
protected:
    void TearDown() override { LoadLanguageStrings(kEN); }
};

TEST_F(TranslationsMoreTest, FixedRowsAreExact)
{
    // Entries are read through the checked accessor, so a row with a number outside the table
    // fails with an empty text and does not read past the end. The message names the language and
    // the entry.
    ExpectFixedRows(FixedRows());
}

// Loading a language and then English gives exactly the English table.
TEST_F(TranslationsMoreTest, SwitchingBackToEnglishLeavesNothingOfTheLanguage)
{
    LoadLanguageStrings(kEN);
    // Must be a copy: a reference would change with the next load and compare the table with
    // itself.
    const std::vector<std::string> English = SprResStrings;
    for (const TLanguageRows& L : FixedRows()) {
        LoadLanguageStrings(L.Language);
        // Proves that the load changed something. If it had no effect, the comparison after the
        // switch back would pass without testing anything.
        ASSERT_NE(SprResStrings, English) << L.Name;
        LoadLanguageStrings(kEN);
        // Comparing whole vectors covers the size as well as the texts, so entries left behind the
        // end are found too.
        EXPECT_EQ(SprResStrings, English) << L.Name;
    }
}

// The Chinese "file exists" message names the folder before the file.
// Bulgarian marks the adding of files with a plain "[+]".
TEST_F(TranslationsMoreTest, BulgarianMarksAddingWithPlus)
{
    LoadLanguageStrings(kBG);
    // Looks only for the mark, so the wording around it can change without breaking this test.
    for (int32_t N : {372, 540, 545, 546, 547})
        EXPECT_NE(SprResString(N).find("[+]"), std::string::npos) << N;
}

TEST_F(TranslationsMoreTest, ChineseNamesTheFolderBeforeTheFile)
{
    LoadLanguageStrings(kZH);
    // Works on a copy, because the placeholders are replaced in it and the table must stay as
    // loaded.
    std::string M = SprResString(170);
    const auto X = M.find("<X>"), Y = M.find("<Y>");
    // Both placeholders must exist before the replacing starts, as replace throws when given npos
    // as its position.
    ASSERT_NE(X, std::string::npos);
    ASSERT_NE(Y, std::string::npos);
    M.replace(X, 3, "a.txt");
    // The position is searched again, since "a.txt" is two characters longer than "<X>" and moves
    // whatever follows it. Y is therefore only good for the check above.
    M.replace(M.find("<Y>"), 3, "C:\\Data");
    // Compares positions in the finished message. A missing folder would give npos, the largest
    // value, and fail as well.
    EXPECT_LT(M.find("C:\\Data"), M.find("a.txt")) << M;
}

// The word "Document" of each language joined with a format name in that
// language's order.
TEST_F(TranslationsMoreTest, DocumentCaptionsFollowTheLanguageOrder)
{
    // One language for each of three patterns: format first without a space, noun first, and
    // format first with a space. The Arabic text is given in storage order, which can differ from
    // the order seen on screen.
    const struct {
        int32_t Language;
        const char* Expected;
    } Cases[] = {
        {kJA, "DOCX文書"},
        {kPL, "Dokument DOCX"},
        {kAR, "DOCX مستند"},
    };
    // The noun comes from the table and the order from the argument, so both must use the same
    // language number. For Polish, entry 608 "Dokument" and "DOCX" become "Dokument DOCX"; with
    // the number of Japanese the same noun would be put behind the format without a space.
    for (const auto& C : Cases) {
        LoadLanguageStrings(C.Language);
        EXPECT_EQ(JoinInLanguageOrder(SprResString(608), "DOCX", C.Language), C.Expected) << C.Language;
    }
}

}  // namespace
