// The main window's settings schema, its settings events and the memo fonts.
#include <QTabWidget>
#include <unistd.h>

#include "AdvancedMemo.h"
#include "QNLProgObj.h"
#include "StyleSplitter.h"
#include "WordCreator.h"
#include "u_prog.h"

// Declares the settings pages with their controls and defaults, and connects them to the window.
// Each stored control has a number, and the rest of the program reads the value by it, as
// SetFontSettings does with 1 and 2, so the numbers must agree on both sides. The save and load
// events add what no control holds: the syllable list, the last folder, the number range and the
// splitter ratios. Loading, resetting or editing the font settings ends in SetFontSettings, which
// passes the font on to the four memos.
void Tprog::RegisterSettingsSchema(const std::string& FontName, int32_t FontSize) {
    TQNLProgObj& sp = *SP;
    // Kept as a string because it is joined into a default value and compared with "," further
    // down.
    const std::string dec(1, GetDecimalSeparator());

    // Page 0: general.
    int32_t t = sp.AddSettingsTab(15, "general");
    sp.AddSettingsHeader(t, 619, true, false, 0, 0, -1);
    // The font name is control 1 and the size control 2. SPSettingsCustomInputChange watches
    // exactly these two.
    sp.AddSettingsFontName(t, 619, true, "font", FontName, 1, false, 0, 120);
    sp.AddSettingsEdit(t, 622, true, "fontsize", std::to_string(FontSize), 2, false, 0, 120);

    // Page 1: creator.
    t = SettingsPageCreator = sp.AddSettingsTabProg(1, "creator");
    // Caption numbers of the Prog calls and of the plain calls overlap: 115 occurs in both for
    // different captions. Changing the suffix of a call therefore changes its text.
    sp.AddSettingsHeaderProg(t, 44, true, false, 0, 0, -1);
    // The group holds the stored value, here with default 0 and control number 4. Each item
    // repeats the 4 and then gives the value it stands for.
    sp.AddSettingsRadioGroup(t, "writing", 0, 4);
    sp.AddSettingsRadioItemProg(t, 4, 0, "likelist", 45, false, 0, -1);
    sp.AddSettingsRadioItem(t, 4, 1, "uppercase", 429, true, 225, -1);
    sp.AddSettingsRadioItem(t, 4, 2, "random", 435, true, 450, -1);
    sp.AddSettingsRadioItem(t, 4, 3, "firstuppercase", 428, false, 0, -1);
    sp.AddSettingsRadioItem(t, 4, 4, "lowercase", 430, true, 225, -1);
    sp.AddSettingsHeader(t, 687, true, false, 0, 0, -1);
    // Control numbers follow the order of the calls, and headers, radio items and buttons count
    // too although they pass none. Header 3, group 4, its five items 5 to 9 and header 10 lead to
    // 11 here. A control inserted in between would shift all later ones, and with them the numbers
    // used elsewhere.
    sp.AddSettingsCheckBoxProg(t, 46, false, "wordsbeside", false, 11);
    sp.AddSettingsEditProg(t, 48, true, "wordsbeside_betweenchar", " ", 12, false, 18);
    sp.AddSettingsCheckBoxProg(t, 47, false, "insert_linebreak_betweencreations", false, 13);
    sp.AddSettingsCheckBoxProg(t, 49, false, "use_linebreakchar", false, 14);
    sp.AddSettingsEditProg(t, 50, true, "linebreakchar", "/nl", 15, false, 18);
    sp.AddSettingsCheckBoxProg(t, 51, false, "clearlist_beforecreation", false, 16);
    sp.AddSettingsHeaderProg(t, 8, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 52, false, "readable_words", true, 18);
    sp.AddSettingsCheckBoxProg(t, 54, false, "readable_ifnorule", true, 19);
    sp.AddSettingsCheckBoxProg(t, 53, false, "syllableonceperword", false, 20);
    sp.AddSettingsMemo(t, 56, "readabilityrules", DefaultReadabilityRules(), 21);
    // The hint and the reset button both refer to the rules memo by its control number 21, so the
    // three must be changed together.
    sp.SetSettingsHint(21, 55);
    sp.AddSettingsResetButton(t, 57, 21, true, 0, -1);

    // Page 2: syllable list.
    t = SettingsPageSyllableList = sp.AddSettingsTabProg(14, "syllablelist");
    sp.AddSettingsHeaderProg(t, 14, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 59, false, "add_single", true, 24);
    sp.AddSettingsCheckBoxProg(t, 60, false, "add_digrams", false, 25);
    sp.AddSettingsCheckBoxProg(t, 61, false, "add_trigrams", false, 26);
    sp.AddSettingsCheckBoxProg(t, 62, false, "add_deleteold", true, 27);
    sp.AddSettingsHeaderProg(t, 63, true, false, 0, 0, -1);
    sp.AddSettingsEditProg(t, 64, false, "userdefinedlist", "ABCDEF", 29, false, 0, -1);
    sp.AddSettingsHeader(t, 239, true, false, 0, 0, -1);
    // Control 31 decides whether SPSettingsSave stores the syllable list and SPSettingsLoad brings
    // it back.
    sp.AddSettingsCheckBoxProg(t, 65, false, "savewithsettings", false, 31);

    // Page 3: counter.
    t = SettingsPageCounter = sp.AddSettingsTabProg(0, "counter");
    sp.AddSettingsHeaderProg(t, 66, true, false, 0, 0, -1);
    sp.AddSettingsRadioGroup(t, "count_type", 1, 33);
    // The items are listed row by row, three to a row at the offsets 0, 225 and 450. The values
    // therefore come as 1, 4, 7, then 2, 5, 0, then 3, 6, while each column reads downwards. Only
    // the value is tied to the meaning, so items can move without affecting stored settings.
    sp.AddSettingsRadioItem(t, 33, 1, "letters", 418, false, 0, -1);
    sp.AddSettingsRadioItemProg(t, 33, 4, "quadgrams", 69, true, 225, -1);
    sp.AddSettingsRadioItemProg(t, 33, 7, "syllables", 72, true, 450, -1);
    sp.AddSettingsRadioItemProg(t, 33, 2, "digrams", 67, false, 0, -1);
    sp.AddSettingsRadioItemProg(t, 33, 5, "quintgrams", 70, true, 225, -1);
    sp.AddSettingsRadioItem(t, 33, 0, "words", 425, true, 450, -1);
    sp.AddSettingsRadioItemProg(t, 33, 3, "trigrams", 68, false, 0, -1);
    sp.AddSettingsRadioItemProg(t, 33, 6, "hexagrams", 71, true, 225, -1);
    sp.AddSettingsHeader(t, 27, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 81, false, "count_blanks", false, 43);
    sp.AddSettingsCheckBoxProg(t, 82, false, "count_positions", false, 44);
    sp.AddSettingsCheckBoxProg(t, 86, false, "count_resetcounter", true, 45);

    // Page 4: counter characters.
    t = sp.AddSettingsTabProg(120, "countercharacters");
    sp.AddSettingsHeaderProg(t, 100, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 83, false, "count_exclude", true, 47);
    sp.AddSettingsPlainEdit(t, "count_exclude_chars", CounterDefaultExcludeChars, 48, false, 18, -1);
    sp.AddSettingsCheckBoxProg(t, 84, false, "count_only", false, 49);
    sp.AddSettingsPlainEdit(t, "count_only_chars", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 50, false, 18, -1);
    // All ten insert buttons name control 50, the field of characters to count, as their target.
    // They take up the numbers 51 to 60, which is why the next checkbox is 61.
    sp.AddSettingsInsertButtonProg(t, 89, 50, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, 18, -1);
    sp.AddSettingsInsertButtonProg(t, 90, 50, "ÄÖÜ", true, 153, -1);
    sp.AddSettingsInsertButtonProg(t, 91, 50, "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", true, 288, -1);
    sp.AddSettingsInsertButtonProg(t, 92, 50, "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", true, 423, -1);
    // Georgian is normally written without case, so it has no partner in the lower-case row; the
    // digits take the place below it at 558.
    sp.AddSettingsInsertButtonProg(t, 97, 50, "აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ", true, 558, -1);
    sp.AddSettingsInsertButtonProg(t, 93, 50, "abcdefghijklmnopqrstuvwxyz", false, 18, -1);
    sp.AddSettingsInsertButtonProg(t, 94, 50, "äöü", true, 153, -1);
    sp.AddSettingsInsertButtonProg(t, 95, 50, "абвгдеёжзийклмнопрстуфхцчшщъыьэюя", true, 288, -1);
    // One letter longer than the capitals above, because small sigma has two forms, σ and the
    // final ς.
    sp.AddSettingsInsertButtonProg(t, 96, 50, "αβγδεζηθικλμνξοπρσςτυφχψω", true, 423, -1);
    sp.AddSettingsInsertButton(t, 414, 50, "0123456789", true, 558, -1);
    sp.AddSettingsCheckBoxProg(t, 85, false, "count_regex", false, 61);
    sp.AddSettingsPlainEdit(t, "count_regex_expr", "", 62, false, 18, -1);
    sp.AddSettingsCheckBoxProg(t, 88, false, "count_regex_brackets", true, 63, false, 18);
    sp.AddSettingsCheckBox(t, 93, false, "count_regex_showmatches", false, 64, false, 18);
    sp.AddSettingsHeaderProg(t, 75, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 76, false, "combinelowup", true, 66);
    sp.AddSettingsCheckBoxProg(t, 77, false, "replaceumlauts", false, 67);
    sp.AddSettingsCheckBoxProg(t, 78, false, "replaceaccents", false, 68);
    sp.AddSettingsCheckBoxProg(t, 79, false, "replacecapitalß", false, 69);
    sp.AddSettingsCheckBoxProg(t, 80, false, "alwayscountsmallß", false, 70);

    // Page 5: counter output.
    t = SettingsPageCounterOutput = sp.AddSettingsTabProg(121, "counteroutput");
    sp.AddSettingsHeader(t, 693, true, false, 0, 0, -1);
    sp.AddSettingsRadioGroup(t, "sorting", 0, 72);
    // Same layout as the counting types: values 0, 2, 4 fill the first row and 1, 3, 5 the second,
    // which puts each ascending order above its descending one.
    sp.AddSettingsRadioItemProg(t, 72, 0, "char_up", 116, false, 0, -1);
    sp.AddSettingsRadioItemProg(t, 72, 2, "freq_up", 118, true, 225, -1);
    sp.AddSettingsRadioItem(t, 72, 4, "occurence", 410, true, 450, -1);
    sp.AddSettingsRadioItemProg(t, 72, 1, "char_down", 117, false, 0, -1);
    sp.AddSettingsRadioItemProg(t, 72, 3, "freq_down", 119, true, 225, -1);
    sp.AddSettingsRadioItemProg(t, 72, 5, "char_list", 99, true, 450, -1);
    sp.AddSettingsHeaderProg(t, 74, true, false, 0, 0, -1);
    // Controls 80 and 81 also decide in SaveCounterTable which number columns get a specification.
    sp.AddSettingsCheckBox(t, 392, false, "show_number", true, 80);
    sp.AddSettingsCheckBox(t, 407, false, "show_frequency", true, 81);
    sp.AddSettingsCheckBoxProg(t, 98, false, "show_total", true, 82);
    sp.AddSettingsCheckBoxProg(t, 106, false, "add_all_counted_chars", false, 83);
    sp.AddSettingsHeaderProg(t, 101, true, false, 0, 0, -1);
    sp.AddSettingsEditProg(t, 105, true, "min_length", "1", 85);
    // Built with the local decimal separator, so the default reads "0,00" or "0.00" like a number
    // the user would type.
    sp.AddSettingsEditProg(t, 102, true, "min_frequence", "0" + dec + "00", 86);
    sp.AddSettingsCheckBoxProg(t, 103, false, "min_is_percent", true, 87);
    sp.AddSettingsEditProg(t, 107, true, "only_elements_starting_with", "", 88);
    sp.AddSettingsEditProg(t, 108, true, "only_elements_ending_with", "", 89);
    sp.AddSettingsEditProg(t, 109, true, "only_elements_containing", "", 90);
    sp.AddSettingsCheckBox(t, 113, false, "only_elements_case", true, 91);
    sp.AddSettingsCheckBox(t, 115, false, "only_elements_regex", false, 92);
    sp.AddSettingsHeader(t, 411, true, false, 0, 0, -1);
    sp.AddSettingsCheckBoxProg(t, 104, false, "old_basis", true, 94);
    sp.AddSettingsEdit(t, 412, true, "percent_decimalplaces", "2", 95);

    // Page 6: storage format.
    t = sp.AddSettingsTab(240, "storageformat");
    sp.AddSettingsHeader(t, 595, true, false, 0, 0, -1);
    // 65001 is the Windows code page number of UTF-8.
    sp.AddSettingsCodePage(t, 314, true, "encoding", 65001, 97, false, 0, 200);
    sp.AddSettingsCheckBoxPlain(t, 330, "bom", false, 98);
    sp.AddSettingsHeaderProg(t, 115, true, false, 0, 0, -1);
    // SaveCounterTable derives its fallback by the same rule, so a change here belongs there too.
    sp.AddSettingsEdit(t, 711, true, "fieldseparator", dec == "," ? ";" : ",", 100, false, 0, 200);
    sp.AddSettingsEdit(t, 713, true, "quotecharacter", "\"", 101, false, 0, 200);
    sp.AddSettingsHeader(t, 712, false, false, 0, 0, -1);
    sp.AddSettingsCheckBoxPlain(t, 714, "quoteonlyifnecessary", true, 103);
}

void Tprog::SPLanguageChange(int32_t NewLanguage) { SetLanguage(NewLanguage); }

// Font changes show in the memos at once, while the settings are still being edited. Other
// controls are ignored here.
void Tprog::SPSettingsCustomInputChange(int32_t ControlID, const std::string&, int32_t) {
    if (ControlID == 1 || ControlID == 2) SetFontSettings();
}

// The ratios live in the Tag property of the splitters, not in a member, so saving and loading
// must use the same property name.
void Tprog::SPWindowSizeSave(const std::string& PreferredSection, TConfigSaver& Settings) {
    Settings.WriteInteger(PreferredSection, "ratio_creator", splitter_creator->property("Tag").toInt());
    Settings.WriteInteger(PreferredSection, "ratio_counter", splitter_counter->property("Tag").toInt());
}

void Tprog::SPWindowSizeLoad(const std::string& PreferredSection, TConfigSaver& Settings) {
    int32_t v = 0;
    // v counts only if the read succeeds. With no stored entry the splitter keeps the Tag it has.
    if (Settings.TryReadInteger(PreferredSection, "ratio_creator", v)) splitter_creator->setProperty("Tag", v);
    if (Settings.TryReadInteger(PreferredSection, "ratio_counter", v)) splitter_counter->setProperty("Tag", v);
}

void Tprog::SPSettingsSave(TConfigSaver& Settings) {
    if (SP->GetSettingBool(31, false)) Settings.WriteString("mainform", "syllables", m_silben->Text());
    Settings.WriteString("main", "initial_dir", LastFolder);
    // The default range is not written. The literal must match the one in SPSettingsReset, or the
    // default would be stored as if the user had chosen it.
    if (NumberRange != "1-20") Settings.WriteString("syllablelist", "rand_numbers", NumberRange);
}

// Reads settings 1, 2 and 31, so the controls must have their loaded values before this event
// arrives.
void Tprog::SPSettingsLoad(TConfigSaver& Settings) {
    if (SP->GetSettingBool(31, false)) {
        std::string list;
        // A missing entry leaves the memo untouched instead of emptying it.
        if (Settings.TryReadString("mainform", "syllables", list)) m_silben->SetText(list);
    }
    // The present value serves as the fallback here and for the folder, so a missing entry changes
    // nothing.
    NumberRange = Settings.ReadString("syllablelist", "rand_numbers", NumberRange);
    LastFolder = Settings.ReadString("main", "initial_dir", LastFolder);
    SetFontSettings();
}

void Tprog::SPSettingsReset() {
    SetFontSettings();
    char buf[4096];
    // getcwd returns null if it fails, for instance when the path with its end mark exceeds the
    // 4096 bytes; the folder is then empty.
    LastFolder = getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
    NumberRange = "1-20";
}

// Applies settings 1 and 2 to the four memos, which must already exist.
void Tprog::SetFontSettings() {
    const std::string name = SP->GetSettingStr(1, "");
    const int32_t size = SP->GetSettingInt(2, 0);
    for (TAdvancedMemo* m : {m_silben, m_creator_out, m_counter_out, m_counter_in}) {
        // Works on a copy of the memo's own font, so weight, style and other attributes survive;
        // the change takes effect only through setFont.
        QFont f = m->font();
        f.setFamily(QString::fromStdString(name));
        // A size of 0 or less cannot be shown; the memo keeps its size then.
        if (size > 0) f.setPointSize(size);
        m->setFont(f);
    }
}
