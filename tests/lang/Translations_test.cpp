// Checks of the translated framework texts that the form checker cannot see:
// the rows every translation must carry word for word, entries that must stay
// English, the derived entries built from a language's texts, and switching
// between languages leaving nothing of the one loaded before.

#include "SprResGlobal.h"
#include "TranslationRows.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Checks the translated texts by loading one language at a time with LoadLanguageStrings and
// reading entries by number from the one table that all loads share. Some tests compare texts with
// expected rows; others look at trailing blanks, the order and quoting of placeholders, and line
// breaks. Because a load changes that shared table, a test loads the language it needs itself and
// copies whatever it wants to compare later. The fixture puts English back after each test. These
// constants are the numbers passed to the loader; they have gaps, so they can't serve as
// consecutive indexes.
constexpr int32_t kEN = 0, kDE = 1, kDA = 2, kPTBR = 3, kES = 4, kFR = 6, kNL = 8, kIT = 9;

// Fixed texts per language: quoted rows, the forms the callers and users rely
// on (trailing blanks, key names, shared translations) and entries that stay
// English.
const std::vector<TLanguageRows>& FixedRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Blanks at either end belong to the expected text, as in French 625 and 973. Some rows
    // form pairs and must change together: German 427 "Worte großschreiben" reappears in 439 with
    // " (Abc)" added, and 549 reappears in 550 with "..." added.
    static const std::vector<TLanguageRows> Rows = {
        {kDE, "German",
         {{1, "Information"}, {2, "Bestätigung"}, {3, "Warnung"}, {7, "Achtung"}, {8, "Fehler"},
          {198, "Ja"}, {205, "Abbrechen"}, {390, "Gesamt"}, {407, "Häufigkeit"},
          {594, "Textdatei"}, {657, "Seite <X> von <Y>"}, {686, "Input"}, {687, "Ausgabe"},
          {688, "Ergebnis"},
          {334, "Mit der Kodierung <E> kann das in der Datei \"<F>\" enthaltene Zeichen <C> nicht "
                "dargestellt werden und würde bei der Speicherung verloren gehen."},
          {804, "Die Autostart-Einstellungen konnten nicht geändert werden."},
          {24, "Wenn die automatische Vorschau deaktiviert ist, können Sie auf \"Vorschau "
               "aktualisieren\" (STRG+R) klicken, um eine aktuelle Vorschau anzuzeigen."},
          {18, "Vorschau aktualisieren"},
          {84, "Suche"}, {85, "Suchen"}, {35, "Aktualisierung"}, {36, "Aktualisieren"},
          {96, "Filter"}, {97, "Filtern"}, {602, "Links"}, {642, "Links"}, {640, "Unten"},
          {641, "Unten"}, {427, "Worte großschreiben"}, {487, "Deutsch"},
          {549, "Spalten konfigurieren"}, {128, "Angepasst"},
          {318, "Trailing Path Delimiter"},
          {439, "Worte großschreiben (Abc)"}, {550, "Spalten konfigurieren..."},
          {956, "Deutsch"}}},
        {kES, "Spanish",
         {{1, "Información"}, {2, "Confirmación"}, {3, "Advertencia"}, {7, "Precaución"},
          {8, "Error"}, {198, "Sí"}, {205, "Cancelar"}, {390, "Total"}, {407, "Frecuencia"},
          {594, "Archivo de Texto"}, {657, "Página <X> de <Y>"}, {686, "Entrada"},
          {687, "Salida"}, {688, "Resultado"},
          {804, "No fue posible cambiar la configuración de inicio automático. ¿Tiene los "
                "derechos requeridos?"},
          {163, "El Archivo no pudo ser creado"},
          {84, "Búsqueda"}, {85, "Buscar"}, {96, "Filtro"}, {97, "Filtrar"}, {641, "Fondo"},
          {685, "Fondo"}, {89, "Resultado"},
          {128, "Customized"}, {318, "Trailing Path Delimiter"}, {328, "Drive"},
          {366, "Executables"},
          {489, "Español"}, {959, "Español"}, {956, "Deutsch (Alemán)"}}},
        {kFR, "French",
         {{1, "Information"}, {3, "Avertissement"}, {7, "Attention"}, {8, "Erreur"},
          {198, "Oui"}, {205, "Annuler"}, {390, "Total"}, {407, "Fréquence"},
          {594, "Fichier Texte"}, {657, "Page <X> de <Y>"}, {686, "Entrée"}, {687, "Sortie"},
          {688, "Résultat"}, {225, "Exportation <X>"}, {78, "Tourner"}, {79, "Ne pas tourner"},
          {128, "Customized"}, {318, "Trailing Path Delimiter"}, {328, "Drive"},
          {366, "Executables"}, {437, "Remplacer les Diacritiques (ä → ae)"},
          {625, "Style de Police "}, {973, " Supprimer les soulignements doubles"},
          {488, "Française"}, {960, "Français (Française)"}}},
        {kPTBR, "Brazilian Portuguese",
         {{1, "Informação"}, {3, "Aviso"}, {7, "Atenção"}, {8, "Erro"}, {198, "Sim"},
          {205, "Cancelar"}, {390, "Total"}, {407, "Freqüência"}, {594, "Arquivo texto"},
          {657, "Página <X> de <Y>"}, {686, "Entrada"}, {687, "Saída"}, {688, "Resultado"},
          {112, "Maiúsc./Minúsc."}, {113, "Maiúsc./Minúsc."}, {486, "English"},
          {958, "English"}, {4, "Show Warning"}, {18, "Refresh Preview"}}},
        {kNL, "Dutch",
         {{1, "Informatie"}, {3, "Waarschuwing"}, {7, "Opgelet"}, {8, "Fout"}, {198, "Ja"},
          {205, "Annuleren"}, {390, "Totaal"}, {407, "Frequentie"}, {594, "Tekstbestand"},
          {657, "Pagina <X> van <Y>"}, {686, "Invoer"}, {687, "Uitvoer"}, {688, "Resultaat"},
          {768, "<X> Uitlezen"}, {436, "Splits CamelCase (AbcDe -> Abc De)"},
          {4, "Show Warning"}, {751, "Scope"}}},
        {kDA, "Danish",
         {{1, "Information"}, {3, "Advarsel"}, {7, "OBS"}, {8, "Fejl"}, {198, "Ja"},
          {205, "Annuller"}, {390, "Total"}, {407, "Frekvens"}, {594, "Tekstfil"},
          {657, "Side <X> af <Y>"}, {686, "Input"}, {687, "Resultat"}, {688, "Resultat"},
          {4, "Show Warning"}, {254, "Str."}, {622, "Font str."},
          {437, "Erstat diakritiske tegn (ä -> ae)"}, {487, "German"},
          {956, "Deutsch (German)"}, {549, "Configure Columns"},
          {550, "Configure Columns..."}}},
        {kIT, "Italian",
         {{1, "Info"}, {3, "Attenzione"}, {7, "Attenzione"}, {8, "Errore"}, {198, "Sì"},
          {205, "Annulla"}, {390, "Totale"}, {407, "Frequenza"}, {594, "File testo"},
          {657, "Pagina <X> di <Y>"}, {686, "Input"}, {687, "Output"}, {688, "Risultato"},
          {225, "Esporta <X>"}, {427, "Parole Maiuscole"}, {439, "Parole Maiuscole (Abc)"},
          {804, "Impossibile modificare le impostazioni di avvio automatico.\r\n"
                "Hai i permessi necessari?"},
          {4, "Show Warning"}, {741, "Do you want to save the changes on the Action List? "}}},
    };
    return Rows;
}

// The loaded language is global state that outlives a test, so the fixture frames every test with
// a setup and a return to English.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override { InitSprResProg(); }
    // Runs even when an ASSERT ends the test body early, so later tests in the same process don't
    // start with this test's last language.
    void TearDown() override { LoadLanguageStrings(kEN); }
};

TEST_F(TranslationsTest, FixedRowsAreExact)
{
    ExpectFixedRows(FixedRows());
}

TEST_F(TranslationsTest, TrailingBlanksFollowTheLanguage)
{
    // Entries in neither list go unchecked. Italian 741, for instance, can't join its EndWithout
    // list, because the fixed rows expect a blank at its end.
    struct TCase {
        int32_t Language;
        // Both lists may name only entries with a non-empty text, since back() has no defined
        // result on an empty string.
        std::vector<int32_t> EndWithBlank, EndWithout;
    };
    const TCase Cases[] = {
        {kDE, {829, 878}, {165, 709, 741, 742, 825}},
        {kES, {53, 279, 280, 824, 829, 968, 973}, {165, 709, 741, 742, 825}},
        {kFR, {625}, {165, 709, 741, 742, 825}},
        {kIT, {}, {709, 825}},
        {kPTBR, {829}, {709, 825}},
        {kNL, {}, {709, 825}},
        {kDA, {829}, {825}},
    };
    // The languages are loaded straight after one another, without English in between.
    for (const TCase& C : Cases) {
        LoadLanguageStrings(C.Language);
        for (int32_t N : C.EndWithBlank)
            EXPECT_EQ(SprResString(N).back(), ' ') << C.Language << " entry " << N;
        for (int32_t N : C.EndWithout)
            EXPECT_NE(SprResString(N).back(), ' ') << C.Language << " entry " << N;
    }
}

TEST_F(TranslationsTest, GermanNamesTheFileBeforeTheCharacters)
{
    LoadLanguageStrings(kDE);
    for (int32_t N : {334, 335, 336}) {
        const std::string& T = SprResString(N);
        // "<C" is left open so that it matches "<C>" as well as a numbered form such as "<C1>".
        // For the file, the position is that of the opening quote. In German 334 this gives E =
        // 18, F = 44 and C = 69, which is the order wanted.
        const size_t E = T.find("<E>"), F = T.find("\"<F>\""), C = T.find("<C");
        // Only C needs its own check. npos is the largest size_t, so a missing <E> or "<F>"
        // already fails one of the comparisons below, whereas a missing C would let F < C pass.
        ASSERT_NE(C, std::string::npos) << N;
        EXPECT_LT(E, F) << N;
        EXPECT_LT(F, C) << N;
    }
}

TEST_F(TranslationsTest, SwitchingLeavesNothingOfTheLanguageBefore)
{
    // A language loaded after others must give the same table as loaded alone.
    LoadLanguageStrings(kEN);
    // A copy, because the next load changes the table.
    const std::vector<std::string> English = SprResStrings;
    std::vector<std::vector<std::string>> Alone;
    // Danish and German come twice, each time after a different language: Danish after Spanish and
    // after French, German after English and after Danish.
    const int32_t Order[] = {kDE, kES, kDA, kFR, kDA, kDE};
    for (int32_t L : Order) {
        LoadLanguageStrings(L);
        // Apart from the first, each table stored here was loaded directly over another
        // translation, so a text left behind by that one would be kept in the copy.
        Alone.push_back(SprResStrings);
    }
    // Load each again after a different language: the table must be identical
    // to the one the language gives when loaded after English.
    for (size_t I = 0; I < std::size(Order); ++I) {
        // English goes in first so that Fresh has the same starting point for each language,
        // whatever the previous round loaded.
        LoadLanguageStrings(kEN);
        LoadLanguageStrings(Order[I]);
        const std::vector<std::string> Fresh = SprResStrings;
        EXPECT_EQ(Alone[I], Fresh) << "language " << Order[I];
    }
    // Entry 128 is "Angepasst" in German but stays English in Spanish, so a German text surviving
    // the switch would show here.
    LoadLanguageStrings(kDE);
    LoadLanguageStrings(kES);
    EXPECT_EQ(SprResString(128), "Customized");
    EXPECT_EQ(SprResString(128), English[128]);
}

TEST_F(TranslationsTest, ItalianQuotesEveryPlaceholderOfTheEncodingWarnings)
{
    LoadLanguageStrings(kIT);
    // The quotes are part of the searched text, so a bare <E> does not count. Entry 335 names two
    // characters, hence <C1> and <C2>.
    const std::map<int32_t, std::vector<const char*>> Quoted = {
        {334, {"\"<E>\"", "\"<C>\"", "\"<F>\""}},
        {335, {"\"<E>\"", "\"<C1>\"", "\"<C2>\"", "\"<F>\""}},
        {336, {"\"<E>\"", "\"<C>\"", "\"<F>\""}}};
    for (const auto& [N, Parts] : Quoted)
        for (const char* P : Parts)
            EXPECT_NE(SprResString(N).find(P), std::string::npos) << N << " lacks " << P;
}

TEST_F(TranslationsTest, ItalianBreaksTheInfoParagraphs)
{
    // Extra CR LF where English runs on: 880 +2, 881 +1, 882 +3, 883 +1.
    auto Breaks = [](const std::string& T) {
        size_t Count = 0;
        // Continuing at P + 2 steps over the pair just found, so adjacent breaks count separately:
        // "a\r\nb\r\n\r\n" gives 3. A lone line feed is not counted.
        for (size_t P = T.find("\r\n"); P != std::string::npos; P = T.find("\r\n", P + 2))
            ++Count;
        return Count;
    };
    LoadLanguageStrings(kEN);
    // The English counts must be taken before Italian is loaded, as both come from the same table.
    std::map<int32_t, size_t> English;
    for (int32_t N : {880, 881, 882, 883})
        English[N] = Breaks(SprResString(N));
    LoadLanguageStrings(kIT);
    // These are differences, not totals: if English 882 had 2 breaks, Italian would need 5. Each
    // number here must also be in the English loop above, or English[N] would silently supply 0.
    const std::map<int32_t, size_t> Extra = {{880, 2}, {881, 1}, {882, 3}, {883, 1}};
    for (const auto& [N, More] : Extra)
        EXPECT_EQ(Breaks(SprResString(N)), English[N] + More) << N;
}

}  // namespace
