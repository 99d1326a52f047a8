// Every character the interface shows, in every language it offers, has a glyph in an
// installed font, found the way the window draws its captions (Qt's font fallback through
// fontconfig): a script that no installed font covers is drawn as boxes. The fonts come
// from the Debian packages the run and test commands install.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "LanguageSyllables.h"
#include "ProgramFolders.h"
#include "QNLProgObj.h"
#include "SprConsts.h"
#include "SprResGlobal.h"
#include "SyllableListSources.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "u_prog.h"

namespace fs = std::filesystem;

namespace {

// The code points of a set of texts, each with the first text that holds it.
class TCharacters {
public:
    void Add(const QString& Text, const std::string& Where) {
        for (char32_t c : Text.toUcs4()) {
            // Line breaks, tabs and format marks (the direction marks of Arabic texts)
            // are laid out, not drawn.
            if (c < 0x20 || QChar::category(c) == QChar::Other_Format || QChar::category(c) == QChar::Other_Control)
                continue;
            Seen.try_emplace(c, Where + ": \"" + Text.left(60).toStdString() + "\"");
        }
    }
    void Add(const std::string& Text, const std::string& Where) { Add(QString::fromStdString(Text), Where); }
    std::map<char32_t, std::string> Seen;
};

// The characters of Chars that no font reachable from the application's font can draw,
// one line each.
std::string WithoutGlyph(const TCharacters& Chars, size_t& Missing) {
    const QFontMetrics fm(QApplication::font());
    std::string out;
    Missing = 0;
    for (const auto& [c, where] : Chars.Seen) {
        if (fm.inFontUcs4(c)) continue;
        if (++Missing <= 12) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            out += "  " + QString::fromUcs4(&c, 1).toStdString() + " " + code + " in " + where + "\n";
        }
    }
    return out;
}

std::string LanguageLabel(int32_t Id) {
    return LanguageIDToCode(Id) + " (" + std::to_string(Id) + ")";
}

// Texts shown by the widgets of Root and its children: captions, items, titles, tips.
void AddWidgetTexts(QWidget* Root, const std::string& Where, TCharacters& Chars) {
    QList<QWidget*> widgets = Root->findChildren<QWidget*>();
    widgets.prepend(Root);
    for (QWidget* w : widgets) {
        Chars.Add(w->windowTitle(), Where);
        Chars.Add(w->toolTip(), Where);
        if (auto* l = qobject_cast<QLabel*>(w)) Chars.Add(l->text(), Where);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) Chars.Add(b->text(), Where);
        if (auto* g = qobject_cast<QGroupBox*>(w)) Chars.Add(g->title(), Where);
        if (auto* e = qobject_cast<QLineEdit*>(w)) Chars.Add(e->placeholderText(), Where);
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) Chars.Add(t->tabText(i), Where);
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) Chars.Add(c->itemText(i), Where);
    }
    for (QAction* a : Root->findChildren<QAction*>()) {
        Chars.Add(a->text(), Where);
        Chars.Add(a->toolTip(), Where);
    }
}

// Fresh program and configuration folders, so that no settings of the user are read.
class InterfaceGlyphs : public ::testing::Test {
protected:
    fs::path root;
    std::string oldConfig;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("lexavo_glyphs_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "prog");
        fs::create_directories(root / "config");
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) oldConfig = c;
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        SetProgramFolderOverride((root / "prog").string());
    }
    void TearDown() override {
        SetProgramFolderOverride("");
        if (oldConfig.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        fs::remove_all(root);
    }
};

}  // namespace

// The main window and its settings window in each language the program offers, with the
// whole string table of that language (the captions of every dialog and message) and the
// menu of built-in lists; the string tables of the languages the framework has besides.
TEST_F(InterfaceGlyphs, EveryLanguageOfTheInterfaceIsDrawnWithoutBoxes) {
    std::map<int32_t, TCharacters> byLanguage;
    {
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [](const std::string&, const std::string&, bool) {};
        w->resize(900, 600);
        w->show();
        TSettingsObj& settings = *w->SP->SettingsObj;
        const std::vector<int32_t> offered = settings.Languages;
        ASSERT_EQ(offered.size(), 15u) << "the program offers 15 interface languages";
        for (int32_t ordinal : offered) {
            const int32_t id = LanguageToID(TLanguages(ordinal));
            TCharacters& chars = byLanguage[id];
            settings.SetLanguage(id);
            settings.OnLanguageChange();
            ASSERT_EQ(SprResLanguage, id);
            for (int32_t l : offered) chars.Add(LanguageNativeName(TLanguages(l)), "the language list");
            for (const TLanguageMenuItem& item : LanguageMenuItems(id)) chars.Add(item.Caption, "the menu of built-in lists");
            for (int32_t e = 0; e < int32_t(SprResStrings.size()); ++e)
                chars.Add(SprResStrings[size_t(e)], "entry " + std::to_string(e));
            for (int tab = 0; tab < w->pc->count(); ++tab) {
                w->pc->setCurrentIndex(tab);
                QApplication::processEvents();
                AddWidgetTexts(w.get(), "the main window", chars);
            }
            w->SP->ShowSettings(0);
            QApplication::processEvents();
            QWidget* sw = SettingsWindowOf(settings);
            ASSERT_NE(sw, nullptr);
            AddWidgetTexts(sw, "the settings window", chars);
            delete sw;
        }
    }
    // The framework's components have string tables of two more languages.
    for (int32_t id = 0; id < LanguageCount; ++id) {
        if (byLanguage.count(id)) continue;
        LoadLanguageStrings(id);
        for (int32_t e = 0; e < int32_t(SprResStrings.size()); ++e)
            byLanguage[id].Add(SprResStrings[size_t(e)], "entry " + std::to_string(e));
    }
    LoadLanguageStrings(0);
    // The built-in lists and random alphabets fill the syllable memo in their own scripts.
    TCharacters lists;
    for (const TLanguageMenuItem& item : LanguageMenuItems(0)) {
        TSetListRequest request;
        request.SenderName = item.Name;
        request.SenderTag = item.Tag;
        request.Letters = request.Pairs = request.Triples = true;
        const TSetListResult r = RunSetListCommand(request);
        ASSERT_EQ(r.Action, TSetListResult::FillMemo) << item.Caption;
        for (const std::string& line : r.List) lists.Add(line, "the built-in list " + item.Caption);
    }
    for (const TRandomListMenuItem& item : RandomListMenuItems())
        lists.Add(item.Alphabet, "the random list " + item.Name);

    // The check tells a character no font has (an unassigned one) from one every font has.
    ASSERT_FALSE(QFontMetrics(QApplication::font()).inFontUcs4(0x0378));
    ASSERT_TRUE(QFontMetrics(QApplication::font()).inFontUcs4(U'A'));
    EXPECT_EQ(byLanguage.size(), size_t(LanguageCount));
    for (const auto& [id, chars] : byLanguage) {
        size_t missing = 0;
        const std::string list = WithoutGlyph(chars, missing);
        EXPECT_EQ(missing, 0u) << LanguageLabel(id) << ": " << missing << " of " << chars.Seen.size()
                               << " characters have no glyph in any installed font\n" << list;
        EXPECT_GT(chars.Seen.size(), 60u) << LanguageLabel(id) << ": the texts were read";
    }
    size_t missing = 0;
    const std::string list = WithoutGlyph(lists, missing);
    EXPECT_EQ(missing, 0u) << "built-in lists: " << missing << " of " << lists.Seen.size()
                           << " characters have no glyph in any installed font\n" << list;
}
