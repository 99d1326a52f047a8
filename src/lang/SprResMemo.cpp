/*
 * Supplies two error messages, for clipboard text and for dragged text that could not be read,
 * from a constant table of its own instead of the shared string table. The overloads with a
 * parameter take a language number; those without pass on SprResLanguage. Because the texts are
 * compiled in, they are available even before the first LoadLanguageStrings.
 */
#include "SprResMemo.h"

#include "SprResGlobal.h"

#include <iterator>

namespace {

// Language is the search key, so rows may have gaps and their position doesn't count, except for
// the first row.
struct TMemoTexts {
    int32_t Language;
    const char* ClipboardTextNotRead;
    const char* DraggedTextNotRead;
};

// English first: the texts of every language without its own.
constexpr TMemoTexts kTexts[] = {
    {0, "The text on the clipboard could not be read.", "The dragged text could not be read."},
    {1, "Der Text in der Zwischenablage konnte nicht gelesen werden.", "Der gezogene Text konnte nicht gelesen werden."},
    {2, "Teksten i udklipsholderen kunne ikke læses.", "Den trukne tekst kunne ikke læses."},
    {3, "Não foi possível ler o texto da área de transferência.", "Não foi possível ler o texto arrastado."},
    {4, "No se pudo leer el texto del portapapeles.", "No se pudo leer el texto arrastrado."},
    {5, "无法读取剪贴板中的文本。", "无法读取拖放的文本。"},
    {6, "Le texte du Presse-papiers n'a pas pu être lu.", "Le texte glissé n'a pas pu être lu."},
    {7, "Не удалось прочитать текст из буфера обмена.", "Не удалось прочитать перетаскиваемый текст."},
    {8, "De tekst op het klembord kon niet worden gelezen.", "De gesleepte tekst kon niet worden gelezen."},
    {9, "Impossibile leggere il testo negli appunti.", "Impossibile leggere il testo trascinato."},
    {10, "クリップボードのテキストを読み取れませんでした。", "ドラッグしたテキストを読み取れませんでした。"},
    {11, "Текст из оставе није могуће прочитати.", "Превучени текст није могуће прочитати."},
    {12, "Nie można odczytać tekstu ze schowka.", "Nie można odczytać przeciągniętego tekstu."},
    {13, "تعذرت قراءة النص الموجود في الحافظة.", "تعذرت قراءة النص المسحوب."},
    {15, "Текстът от клипборда не можа да бъде прочетен.", "Плъзнатият текст не можа да бъде прочетен."},
};

// Searches by number instead of indexing, since the table skips 14: a lookup of 15 finds its row,
// while 14, 16 or -1 falls through to the first row, English. The result refers to constant data
// and stays valid.
const TMemoTexts& TextsOf(int32_t ALanguage)
{
    for (const TMemoTexts& t : kTexts)
        if (t.Language == ALanguage)
            return t;
    return *std::begin(kTexts);
}

} // namespace

std::string MemoClipboardTextNotReadText(int32_t ALanguage) { return TextsOf(ALanguage).ClipboardTextNotRead; }
std::string MemoDraggedTextNotReadText(int32_t ALanguage) { return TextsOf(ALanguage).DraggedTextNotRead; }
// Reads the language at the moment of the call, so a message follows the last fill; before that
// the number is 0 and the text English.
std::string MemoClipboardTextNotReadText() { return MemoClipboardTextNotReadText(SprResLanguage); }
std::string MemoDraggedTextNotReadText() { return MemoDraggedTextNotReadText(SprResLanguage); }
