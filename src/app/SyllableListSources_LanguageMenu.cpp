/*
 * Turns a constant table of languages into the captioned, tagged menu items of one UI language.
 * The constant rows are first copied into a string table, whose column numbers then decide which
 * name becomes the caption and which one follows in parentheses. That copy is sorted where the UI
 * language has a name column of its own, and the items are numbered only afterwards. An item's
 * name therefore tells its place in the menu, while its tag, derived from the list code, tells the
 * language.
 */
#include "SyllableListSources.h"

namespace {

// The order of the fields matters twice: the initializers below fill them by position, and the
// table copy turns them into columns 0 to 5, which the menu code addresses by number.
struct TLanguageRow
{
    // Source of the item's tag, so two rows with the same code would yield items that cannot be
    // told apart by tag.
    const char* Code;
    // Caption for UI languages without a name column here, otherwise the addition in parentheses.
    const char* Native;
    const char* English;
    const char* German;
    const char* Spanish;
    const char* French;
};

// The rows in build order.
const TLanguageRow kLanguageRows[] = {
    {"af", "Afrikaans", "Afrikaans", "Afrikaans", "Africaans", "Afrikaans"},
    {"id", "Bahasa Indonesia", "Indonesian", "Indonesisch", "Indonesio", "Indonésien"},
    {"be", "Беларуская", "Belorussian", "Weißrussisch", "Bielorruso", "Biélorusse"},
    {"bg", "Български", "Bulgarian", "Bulgarisch", "Búlgaro", "Bulgare"},
    {"ca", "Català", "Catalan", "Katalanisch", "Catalán", "Catalan"},
    {"cs", "Čeština", "Czech", "Tschechisch", "Checo", "Tchèque"},
    {"cy", "Cymraeg", "Welsh", "Walisisch", "Galés", "Gallois"},
    {"da", "Dansk", "Danish", "Dänisch", "Danés", "Danois"},
    {"de", "Deutsch", "German", "Deutsch", "Alemán", "Allemand"},
    {"et", "Eesti", "Estonian", "Estnisch", "Estonio", "Estonien"},
    {"el", "Ελληνικά", "Greek", "Griechisch", "Griego", "Grec"},
    {"en", "English", "English", "Englisch", "Inglés", "Anglais"},
    {"es", "Español", "Spanish", "Spanisch", "Español", "Espagnol"},
    {"eo", "Esperanto", "Esperanto", "Esperanto", "Esperanto", "Esperanto"},
    {"eu", "Euskara", "Basque", "Baskisch", "Vasco", "Basque"},
    {"fr", "Français", "French", "Französisch", "Francés", "Français"},
    {"ga", "Gaeilge", "Irish", "Irisch", "Irlandés", "Irlandais"},
    {"gl", "Galego", "Galician", "Galicisch", "Gallego", "Galicien"},
    {"he", "עברית", "Hebrew", "Hebräisch", "Hebreo", "Hébreu"},
    {"hi", "हिन्दी", "Hindi", "Hindi", "Hindi", "Hindi"},
    {"hr", "Hrvatski", "Croatian", "Kroatisch", "Croata", "Croate"},
    {"io", "Ido", "Ido", "Ido", "Ido", "Ido"},
    {"is", "Íslenska", "Icelandic", "Isländisch", "Islandés", "Islandais"},
    {"it", "Italiano", "Italian", "Italienisch", "Italiano", "Italien"},
    {"jv", "Jawa", "Javanese", "Javanisch", "Javanés", "Javanais"},
    {"kk", "Қазақ", "Kazakh", "Kasachisch", "Kazajo", "Kazakh"},
    {"ky", "Кыргызча", "Kyrgyz", "Kirgisisch", "Kirguís", "Kirghize"},
    {"sw", "Kiswahili", "Swahili", "Suaheli", "Swahili", "Swahili"},
    {"la", "Latina", "Latin", "Latein", "Latín", "Latin"},
    {"lv", "Latviešu", "Latvian", "Lettisch", "Letón", "Letton"},
    {"lb", "Lëtzebuergesch", "Luxembourgish", "Luxemburgisch", "Luxemburgués", "Luxembourgeois"},
    {"lt", "Lietuvių", "Lithuanian", "Litauisch", "Lituano", "Lituanien"},
    {"hu", "Magyar", "Hungarian", "Ungarisch", "Húngaro", "Hongrois"},
    {"mg", "Malagasy", "Malagasy", "Malagasy", "Malgache", "Malgache"},
    {"mt", "Malti", "Maltese", "Maltesisch", "Maltés", "Maltais"},
    {"mk", "Македонски", "Macedonian", "Mazedonisch", "Macedonio", "Macédonien"},
    {"mn", "Монгол", "Mongolian", "Mongolisch", "Mongol", "Mongol"},
    {"nl", "Nederlands", "Dutch", "Niederländisch", "Holandés", "Néerlandais"},
    {"no", "Norsk", "Norwegian", "Norwegisch", "Noruego", "Norvégien"},
    {"oc", "Occitan", "Occitan", "Okzitanisch", "Occitano", "Occitan"},
    {"pl", "Polski", "Polish", "Polnisch", "Polaco", "Polonais"},
    {"pt", "Português", "Portuguese", "Portugiesisch", "Portugués", "Portugais"},
    {"ro", "Română", "Romanian", "Rumänisch", "Rumano", "Roumain"},
    {"ru", "Русский", "Russian", "Russisch", "Ruso", "Russe"},
    {"sq", "Shqip", "Albanian", "Albanisch", "Albanés", "Albanais"},
    {"sk", "Slovenčina", "Slovak", "Slowakisch", "Eslovaco", "Slovaque"},
    {"sl", "Slovenščina", "Slovenian", "Slowenisch", "Esloveno", "Slovène"},
    {"sr", "Српски", "Serbian", "Serbisch", "Serbio", "Serbe"},
    {"fi", "Suomi", "Finnish", "Finnisch", "Finlandés", "Finnois"},
    {"sv", "Svenska", "Swedish", "Schwedisch", "Sueco", "Suédois"},
    {"tl", "Tagalog", "Filipino", "Philippinisch", "Filipino", "Philippin"},
    {"tr", "Türkçe", "Turkish", "Türkisch", "Turco", "Turc"},
    {"uk", "Українська", "Ukrainian", "Ukrainisch", "Ucranio", "Ukrainien"},
    {"vi", "Việt", "Vietnamese", "Vietnamesisch", "Vietnamita", "Vietnamien"},
    {"fj", "Vosa Vaka-Viti", "Fijian", "Fidschi", "Fiji", "Fidji"},
    {"wo", "Wolof", "Wolof", "Wolof", "Wólof", "Wolof"},
    {"yo", "Yorùbá", "Yoruba", "Yoruba", "Yoruba", "Yoruba"},
    {"zu", "Zulu", "Zulu", "Zulu", "Zulú", "Zoulou"},
};

}  // namespace

// Builds a new table on each call, so a caller may sort or change its copy without touching the
// constant rows.
TStrArray2D LanguageMenuTable()
{
    TStrArray2D table;
    table.reserve(std::size(kLanguageRows));
    for (const TLanguageRow& r : kLanguageRows)
        table.push_back({r.Code, r.Native, r.English, r.German, r.Spanish, r.French});
    return table;
}

std::vector<TLanguageMenuItem> LanguageMenuItems(int32_t LanguageID)
{
    TStrArray2D table = LanguageMenuTable();
    // Defaults for any UI language not listed below: native name first, English name in
    // parentheses, as in "Deutsch (German)".
    int32_t captionColumn = 1;
    int32_t compareColumn = 2;
    // The IDs are not column numbers: 4 happens to select column 4, but 6 selects column 5. The
    // second name is the native one in all four cases.
    switch (LanguageID) {
        case 0: captionColumn = 2; compareColumn = 1; break;  // English
        case 1: captionColumn = 3; compareColumn = 1; break;  // German
        case 4: captionColumn = 4; compareColumn = 1; break;  // Spanish
        case 6: captionColumn = 5; compareColumn = 1; break;  // French
        default: break;
    }
    // Column 1 is left in build order. Sorting has to precede the loop, because the row index
    // becomes part of the item name.
    if (captionColumn != 1) SortTableByColumn(table, captionColumn);

    std::vector<TLanguageMenuItem> items;
    items.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const TStrArray& row = table[i];
        // A copy, since the addition is appended to it; the row itself stays unchanged.
        std::string caption = row[static_cast<size_t>(captionColumn)];
        const std::string& other = row[static_cast<size_t>(compareColumn)];
        // Equal names are shown once: in German, "de" gives just "Deutsch". The comparison is
        // exact, so an accent is enough to differ: in Spanish, "wo" gives "Wólof (Wolof)".
        if (other != caption) caption += " (" + other + ")";
        // The same name can stand for different languages under different UI languages, but the
        // tag moves with its row: "af" gives 97 x 1000 + 102 = 97102 wherever it is sorted.
        items.push_back({std::string(LanguageMenuItemPrefix) + std::to_string(i), caption, LanguageSyllableListTag(row[0])});
    }
    return items;
}
