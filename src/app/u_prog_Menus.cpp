// Menus and popup menus of the main window, and their captions in the UI language.
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "AdvancedMemo.h"
#include "QNLProgObj.h"
#include "SprLocalizedNames.h"
#include "SyllableListSources.h"
#include "u_prog.h"

namespace {

// Builds the main menu and the memos' popup menus, and fills in their captions separately so that
// the UI language can change while the items stay. BuildMenus creates the actions through AddItem
// under fixed object names, and the caption methods look them up again by those names, skipping
// any that are not found. It has to run before SetLanguage, which sets the general captions, then
// has RefreshTabDependingCaptions adapt the items that differ between the creator and counter tabs
// and RefreshMenuSilbenlistenSprachen replace the language entries.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// The codes of the hidden legacy language items, in their menu order.
const char* const LegacyLanguageCodes[] = {
    "af", "id", "be", "bg", "ca", "cs", "cy", "da", "de", "et", "en", "es", "eo", "eu", "fr", "ga", "gl", "el", "he",
    "hi", "hr", "io", "is", "it", "kk", "ky", "sw", "la", "lv", "lb", "lt", "hu", "mg", "mt", "mk", "mn", "fj", "nl",
    "no", "oc", "pl", "pt", "ro", "ru", "sk", "sl", "sr", "fi", "sv", "sq", "tl", "tr", "uk", "vi", "wo"};

}  // namespace

// Creates an action as a child of Menu, which thereby owns it, and appends it at the end, so the
// order of calls is the order of the items. The handler receives the action itself as its QObject
// argument, which lets one handler such as m_save serve many items.
QAction* Tprog::AddItem(QMenu* Menu, const char* Name, void (Tprog::*Handler)(QObject*), const char* Shortcut,
                        int32_t Tag) {
    auto* a = new QAction(Menu);
    a->setObjectName(Name);
    // Tag is a dynamic property, readable by a handler that gets only a QObject pointer; 0 is the
    // default in BuildMenus' calls that pass none.
    a->setProperty("Tag", Tag);
    if (Shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(Shortcut)));
    // Calling through a null member pointer would be undefined, so an item without a handler is
    // not connected at all. Passing this as the context ends the connection when the window is
    // destroyed.
    if (Handler)
        connect(a, &QAction::triggered, this, [this, a, Handler] { RunGuarded(8, [&] { (this->*Handler)(a); }); });
    Menu->addAction(a);
    return a;
}

void Tprog::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    // A QMenu and its menuAction are two objects. Both get the name, so a search for a menu and a
    // search for an action can each succeed with it.
    auto menu = [&](QWidget* Parent, const char* Name) {
        auto* m = new QMenu(Parent);
        m->setObjectName(Name);
        m->menuAction()->setObjectName(Name);
        return m;
    };
    QMenu* file = menu(bar, "m_file");
    bar->addMenu(file);
    AddItem(file, "m_create_count", &Tprog::OnCreateCount, "Ctrl+N");
    file->addSeparator();
    AddItem(file, "m_load_general", &Tprog::m_load, "Ctrl+O");
    file->addSeparator();
    QMenu* saveResult = menu(file, "m_save_result");
    file->addMenu(saveResult);
    AddItem(saveResult, "m_save_result_general", &Tprog::m_save, "Ctrl+S");
    // The formats of both tabs are created side by side here. RefreshTabDependingCaptions later
    // shows either the three creator items or the five counter items.
    for (const char* n : {"m_creator_out_save_docx", "m_creator_out_save_odt", "m_creator_out_save_rtf",
                          "m_counter_out_save_csv", "m_counter_out_save_xlsx", "m_counter_out_save_ods",
                          "m_counter_out_save_html", "m_counter_out_save_dif"})
        AddItem(saveResult, n, &Tprog::m_save);
    AddItem(file, "m_copy_result_to_clipboard_text", &Tprog::OnCopyResultText, "Ctrl+Shift+C");
    AddItem(file, "m_copy_result_to_clipboard_table", &Tprog::m_clipboard, "Ctrl+Alt+C");
    AddItem(file, "m_use_result_as_list", &Tprog::m_setlist, "Ctrl+Shift+L");
    file->addSeparator();
    AddItem(file, "m_clear_input", &Tprog::m_clear, "Ctrl+W");
    AddItem(file, "m_clear_result", &Tprog::m_clear, "Ctrl+Del");
    file->addSeparator();
    AddItem(file, "m_close", &Tprog::OnClose, "Esc");

    QMenu* settings = menu(bar, "m_settings");
    bar->addMenu(settings);

    QMenu* lists = menu(bar, "m_silbenliste");
    bar->addMenu(lists);
    AddItem(lists, "m_silbenliste_load", &Tprog::m_load);
    AddItem(lists, "m_silbenliste_save", &Tprog::m_save);
    AddItem(lists, "m_silbenliste_del", &Tprog::m_clear);
    lists->addSeparator();
    QMenu* legacy = menu(lists, "m_silbenliste_sprachen");
    lists->addMenu(legacy);
    // A submenu is shown in its parent through its menuAction, so hiding that removes the entry
    // from view while the actions inside still exist and can be found by name.
    legacy->menuAction()->setVisible(false);
    for (const char* code : LegacyLanguageCodes) {
        // The object name is put together at run time, so AddItem gets an empty one first and the
        // real one follows: the code "de" gives "m_silben_de". The caption is the bare code, which
        // SetLanguage does not translate.
        QAction* a = AddItem(legacy, "", &Tprog::m_setlist);
        a->setObjectName(QString("m_silben_") + code);
        a->setText(code);
    }
    // Stays empty here, because its entries depend on the UI language;
    // RefreshMenuSilbenlistenSprachen fills it.
    QMenu* languages = menu(lists, "m_silbenliste_sprachen_neu");
    lists->addMenu(languages);
    lists->addSeparator();
    // The names come from the same list that SetLanguage walks through for the captions, so a new
    // entry there gets both an item and its text.
    for (const TRandomListMenuItem& item : RandomListMenuItems()) AddItem(lists, "", &Tprog::m_setlist)->setObjectName(Q(item.Name));
    lists->addSeparator();
    AddItem(lists, "m_silbenliste_einst", &Tprog::ShowSettingsClick);

    // Popup menus of the four memos.
    QMenu* pmSilben = menu(this, "pm_silben");
    AddItem(pmSilben, "pm_silben_load", &Tprog::m_load);
    pmSilben->addSeparator();
    AddItem(pmSilben, "pm_silben_save", &Tprog::m_save);
    AddItem(pmSilben, "pm_silben_clipboard", &Tprog::m_clipboard);
    pmSilben->addSeparator();
    // Both items share one handler and differ only in their Tag, 1 for equal and 2 for random
    // frequencies.
    AddItem(pmSilben, "pm_silben_change_freq_equal", &Tprog::ChangeSilbenlistFrequencies, nullptr, 1);
    AddItem(pmSilben, "pm_silben_change_freq_rand", &Tprog::ChangeSilbenlistFrequencies, nullptr, 2);
    pmSilben->addSeparator();
    AddItem(pmSilben, "pm_silben_clear", &Tprog::m_clear);

    QMenu* pmCreatorOut = menu(this, "pm_creator_out");
    for (const char* n : {"pm_creator_out_save_txt", "pm_creator_out_save_docx", "pm_creator_out_save_odt",
                          "pm_creator_out_save_rtf"})
        AddItem(pmCreatorOut, n, &Tprog::m_save);
    AddItem(pmCreatorOut, "pm_creator_out_clipboard", &Tprog::m_clipboard);
    pmCreatorOut->addSeparator();
    AddItem(pmCreatorOut, "pm_creator_out_clear", &Tprog::m_clear);

    QMenu* pmCounterIn = menu(this, "pm_counter_in");
    AddItem(pmCounterIn, "pm_counter_in_load", &Tprog::m_load);
    AddItem(pmCounterIn, "pm_counter_in_clipboard", &Tprog::m_clipboard);
    pmCounterIn->addSeparator();
    AddItem(pmCounterIn, "pm_counter_in_clear", &Tprog::m_clear);

    QMenu* pmCounterOut = menu(this, "pm_counter_out");
    AddItem(pmCounterOut, "pm_counter_out_aslist", &Tprog::m_setlist);
    pmCounterOut->addSeparator();
    AddItem(pmCounterOut, "pm_counter_resetcounter", &Tprog::OnResetCounter);
    pmCounterOut->addSeparator();
    for (const char* n : {"pm_counter_out_save_txt", "pm_counter_out_save_csv", "pm_counter_out_save_xlsx",
                          "pm_counter_out_save_ods", "pm_counter_out_save_dif", "pm_counter_out_save_html"})
        AddItem(pmCounterOut, n, &Tprog::m_save);
    pmCounterOut->addSeparator();
    AddItem(pmCounterOut, "pm_counter_out_clipboard_text", &Tprog::m_clipboard);
    AddItem(pmCounterOut, "pm_counter_out_clipboard_table", &Tprog::m_clipboard);
    pmCounterOut->addSeparator();
    AddItem(pmCounterOut, "pm_counter_out_clear", &Tprog::m_clear);

    // Pairs a memo with its popup menu for the loop below. Both pointers are borrowed: the menus
    // belong to the window, and the memos must exist before BuildMenus runs.
    struct Popup {
        TAdvancedMemo* Memo;
        QMenu* Menu;
    };
    for (Popup p : {Popup{m_silben, pmSilben}, Popup{m_creator_out, pmCreatorOut}, Popup{m_counter_in, pmCounterIn},
                    Popup{m_counter_out, pmCounterOut}}) {
        // The lambda outlives this loop, so it captures these two pointers by value; a reference
        // to p would dangle after the pass.
        QMenu* m = p.Menu;
        TAdvancedMemo* memo = p.Memo;
        // Qt emits this signal only if the memo's context menu policy is Qt::CustomContextMenu.
        // The position is relative to the viewport, while popup() expects screen coordinates,
        // hence the mapping.
        connect(memo, &QWidget::customContextMenuRequested, this,
                [m, memo](const QPoint& pos) { m->popup(memo->viewport()->mapToGlobal(pos)); });
    }
}

// These four adapt click methods without parameters to the handler signature that AddItem takes;
// the action passed in is not needed.
void Tprog::OnCreateCount(QObject*) { m_create_countClick(); }
void Tprog::OnCopyResultText(QObject*) { m_copy_result_to_clipboard_textClick(); }
void Tprog::OnClose(QObject*) { m_closeClick(); }
void Tprog::OnResetCounter(QObject*) { pm_counter_resetcounterClick(); }

// Adapts the shared menu items to the current tab, where page 0 is the creator. It reads the tab
// itself, so it has to run after each tab change as well as after a language change.
void Tprog::RefreshTabDependingCaptions() {
    const bool creator = PageIndex() == 0;
    auto set = [this](const char* Name, const std::string& Caption) {
        if (QAction* a = Action(Name)) a->setText(Q(Caption));
    };
    auto show = [this](const char* Name, bool Visible) {
        if (QAction* a = Action(Name)) a->setVisible(Visible);
    };
    set("m_create_count", SprResString(creator ? 207 : 692));
    set("m_load_general", SprResString(creator ? 993 : 994) + "...");
    // Hiding is done from both sides: each show() call passes a computed state rather than just
    // true or false, so switching back and forth leaves nothing behind from the other tab.
    show("m_use_result_as_list", !creator);
    set("m_copy_result_to_clipboard_text", SprResString(creator ? 578 : 979));
    // On the creator tab this item is hidden by the next call, so its caption can stay as it is.
    if (!creator) set("m_copy_result_to_clipboard_table", SprResString(980));
    show("m_copy_result_to_clipboard_table", !creator);
    show("m_clear_input", !creator);
    for (const char* n : {"m_creator_out_save_docx", "m_creator_out_save_odt", "m_creator_out_save_rtf"})
        show(n, creator);
    for (const char* n : {"m_counter_out_save_csv", "m_counter_out_save_xlsx", "m_counter_out_save_ods",
                          "m_counter_out_save_html", "m_counter_out_save_dif"})
        show(n, !creator);
}

// Replaces the language entries instead of renaming them, as the list itself is requested for the
// given language. Without the menu there is nothing to fill and the call does nothing.
void Tprog::RefreshMenuSilbenlistenSprachen(int32_t Language) {
    QMenu* menu = Menu("m_silbenliste_sprachen_neu");
    if (!menu) return;
    // actions() returns the list by value, so removing from the menu does not disturb the loop.
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        // Deletion waits for the event loop, because a slot of this very action may still be on
        // the call stack. Until then the object exists, which is why it is taken out of the menu
        // first; otherwise old and new entries would stand together.
        a->deleteLater();
    }
    for (const TLanguageMenuItem& item : LanguageMenuItems(Language)) {
        QAction* a = AddItem(menu, "", &Tprog::m_setlist, nullptr, item.Tag);
        a->setObjectName(Q(item.Name));
        a->setText(Q(item.Caption));
    }
}

// Rewrites the captions for a language. SprResString receives only an entry number, so the text
// table must already be switched to that language when this is called; the number passed here
// serves the word order of J and the language list.
void Tprog::SetLanguage(int32_t Language) {
    // Combines a noun from the text table with a format name, such as entry 608 with "DOCX". The
    // language is passed along because the order of the two parts depends on it.
    auto J = [Language](int32_t Noun, const char* Format) {
        return JoinInLanguageOrder(SprResString(Noun), Format, Language);
    };
    auto set = [this](const char* Name, const std::string& Caption) {
        if (QAction* a = Action(Name)) a->setText(Q(Caption));
    };
    auto setMenu = [this](const char* Name, const std::string& Caption) {
        if (QMenu* m = Menu(Name)) m->setTitle(Q(Caption));
    };
    auto S = [](int32_t N) { return SprResString(N); };
    setMenu("m_file", S(10));
    setMenu("m_save_result", S(212) + "...");
    set("m_close", S(236));
    set("m_silbenliste_save", S(209) + "...");
    set("m_silbenliste_load", S(232) + "...");
    set("m_silbenliste_del", S(49));
    // Widgets are reached through members and not looked up by name, so unlike the menu items they
    // must all exist at this point.
    bt_settings_creator->setText(Q(S(12)));
    bt_settings_counter->setText(Q(S(12)));
    set("m_save_result_general", S(594) + "...");
    set("m_creator_out_save_docx", J(608, "DOCX") + "...");
    set("m_creator_out_save_odt", J(608, "ODT") + "...");
    set("m_creator_out_save_rtf", J(608, "RTF") + "...");
    set("m_counter_out_save_csv", J(604, "CSV") + "...");
    set("m_counter_out_save_html", J(603, "HTML") + "...");
    set("m_counter_out_save_xlsx", J(610, "XLSX") + "...");
    set("m_counter_out_save_ods", J(610, "ODS") + "...");
    set("m_counter_out_save_dif", "Data Interchange Format (DIF)...");
    set("m_use_result_as_list", S(978));
    set("m_clear_input", S(995));
    set("m_clear_result", S(50));
    // Index 0 is the creator and 1 the counter, the order on which RefreshTabDependingCaptions
    // relies.
    pc->setTabText(0, Q(S(976)));
    pc->setTabText(1, Q(S(975)));
    la_output_creator->setText(Q(S(688)));
    la_output_counter->setText(Q(S(688)));
    bt_create->setText(Q(S(207)));
    la_input_counter->setText(Q(S(686)));
    bt_count->setText(Q(S(692)));
    for (const char* n : {"pm_counter_out_clear", "pm_counter_in_clear", "pm_creator_out_clear", "pm_silben_clear"})
        set(n, S(49));
    set("pm_counter_in_load", S(232) + "...");
    set("pm_silben_load", S(232) + "...");
    set("pm_silben_change_freq_equal", S(986));
    set("pm_silben_change_freq_rand", S(987));
    set("pm_counter_out_clipboard_text", S(981));
    set("pm_counter_out_clipboard_table", S(982));
    set("m_copy_result_to_clipboard_table", S(980));
    for (const char* n : {"pm_counter_in_clipboard", "pm_creator_out_clipboard", "pm_silben_clipboard"}) set(n, S(570));
    set("pm_creator_out_save_txt", S(210) + " " + S(594) + "...");
    set("pm_creator_out_save_docx", S(210) + " " + J(608, "DOCX") + "...");
    set("pm_creator_out_save_odt", S(210) + " " + J(608, "ODT") + "...");
    set("pm_creator_out_save_rtf", S(210) + " " + J(608, "RTF") + "...");
    set("pm_silben_save", S(209) + "...");
    set("pm_counter_out_save_txt", S(210) + " " + S(594) + "...");
    set("pm_counter_out_save_csv", S(210) + " " + J(604, "CSV") + "...");
    set("pm_counter_out_save_html", S(210) + " " + S(598) + "...");
    set("pm_counter_out_save_xlsx", S(210) + " " + J(610, "XLSX") + "...");
    set("pm_counter_out_save_ods", S(210) + " " + J(610, "ODS") + "...");
    set("pm_counter_out_save_dif", S(210) + " DIF Data Interchange Format...");
    set("pm_counter_out_aslist", S(977));
    set("pm_counter_resetcounter", S(1062));

    // m_create_count, m_load_general and m_copy_result_to_clipboard_text get their captions only
    // in this call, since they have a different text on each tab.
    RefreshTabDependingCaptions();
    RefreshMenuSilbenlistenSprachen(Language);

    setMenu("m_silbenliste", S(990));
    setMenu("m_silbenliste_sprachen", S(992));
    setMenu("m_silbenliste_sprachen_neu", S(992));
    for (const TRandomListMenuItem& item : RandomListMenuItems()) {
        // These two get an ellipsis, the usual sign that an item asks for input before it acts.
        // The names must match those in RandomListMenuItems(), or the dots are missing.
        const bool asks = item.Name == "m_silbenliste_zufall_zahlen" || item.Name == "m_silbenliste_zufall_benutzer";
        set(item.Name.c_str(), S(item.CaptionEntry) + (asks ? "..." : ""));
    }
    set("m_silbenliste_einst", S(991));
    la_laenge->setText(Q(S(1004)));
    la_anzahl->setText(Q(S(1005)));
    la_silben->setText(Q(S(1006)));
    update();
}
