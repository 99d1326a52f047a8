// Every character the interface shows, in every language it offers, has a glyph in an
// installed font, found the way the window draws its captions (Qt's font fallback through
// fontconfig): a script that no installed font covers is drawn as boxes. The fonts come
// from the Debian packages the run and test commands install. The Japanese and Chinese
// interfaces draw their Han characters each in a font of their own language, one font a
// caption.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

#include "CpuBudget.h"
#include "GlyphFamilies.h"
#include "LanguageSyllables.h"
#include "ProgramFolders.h"
#include "QNLProgObj.h"
#include "SprConsts.h"
#include "SprResGlobal.h"
#include "SelfExe.h"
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

// The fonts made for the language of an interface; none for a language without Han characters.
const std::set<QString>& FontsOf(int32_t Language) {
    static const std::set<QString> none;
    return Language == 10 ? JapaneseFonts() : Language == 5 ? SimplifiedChineseFonts() : none;
}

// A text the interface shows, with the font it is drawn in and the language it is written in.
struct TCaption {
    QString Text;
    QFont Font;
    int32_t Language;
    int32_t Interface;
    QString Name;  // the widget's or action's
    std::string Where;
};

// The captions of Root and its children in the interface language Language; the names of
// the languages on the settings window's language page are each in their own language.
void AddCaptions(QWidget* Root, int32_t Language, const std::string& Where, std::vector<TCaption>& Captions) {
    QList<QWidget*> widgets = Root->findChildren<QWidget*>();
    widgets.prepend(Root);
    auto add = [&](const QString& Text, const QFont& Font, int32_t In, QObject* Of) {
        if (!Text.isEmpty())
            Captions.push_back({Text, Font, In, Language, Of->objectName(),
                                Where + " " + Of->metaObject()->className() + " '" + Of->objectName().toStdString() + "'"});
    };
    const QString languageRadio = QStringLiteral("rb_language_");
    for (QWidget* w : widgets) {
        const QFont f = w->font();
        add(w->toolTip(), QToolTip::font(), Language, w);
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text(), f, Language, w);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const bool named = qobject_cast<QRadioButton*>(w) && w->objectName().startsWith(languageRadio);
            add(b->text(), f, named ? w->objectName().mid(languageRadio.size()).toInt() : Language, w);
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title(), f, Language, w);
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(e->placeholderText(), f, Language, w);
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i), f, Language, w);
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i), f, Language, w);
        // Menu bars and menus draw their items' texts in their own fonts.
        if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
            for (QAction* a : w->actions()) add(a->text(), f, Language, a);
    }
}

// Fresh program and configuration folders, so that no settings of the user are read.
class InterfaceGlyphs : public ::testing::Test {
protected:
    const TProgramFolders folders{"lexavo_glyphs"};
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

// The Japanese and the Chinese interface (and the English one, for the names of the two on the
// language page), with the system's fonts chosen as fontconfig chooses them for the language
// the environment names: each caption's CJK characters are drawn in one font, made for the
// language the caption is written in. Runs only inside the test below.
TEST_F(InterfaceGlyphs, InnerEachCaptionIsDrawnInOneFontOfItsLanguage) {
    if (!std::getenv("LEXAVO_GLYPHS_FC_LANG")) GTEST_SKIP() << "runs only inside the test of each system language";
    std::vector<TCaption> captions;
    {
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [](const std::string&, const std::string&, bool) {};
        w->resize(900, 600);
        w->show();
        TSettingsObj& settings = *w->SP->SettingsObj;
        for (int32_t id : {10, 5, 0}) {
            settings.SetLanguage(id);
            settings.OnLanguageChange();
            ASSERT_EQ(SprResLanguage, id);
            const std::string in = LanguageLabel(id) + " interface:";
            for (int tab = 0; tab < w->pc->count(); ++tab) {
                w->pc->setCurrentIndex(tab);
                QApplication::processEvents();
                AddCaptions(w.get(), id, in + " the main window", captions);
            }
            w->SP->ShowSettings(0);
            QApplication::processEvents();
            QWidget* sw = SettingsWindowOf(settings);
            ASSERT_NE(sw, nullptr);
            auto* pages = sw->findChild<QTabWidget*>();
            ASSERT_NE(pages, nullptr);
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QApplication::processEvents();
                AddCaptions(sw, id, in + " the settings window", captions);
            }
            delete sw;
        }
    }
    size_t withCJK = 0, wrong = 0;
    std::map<int32_t, size_t> byLanguage;
    std::set<std::string> seen;
    std::string list;
    // The fonts of the letters of the other languages' names on the language page, by name and
    // interface.
    std::map<QString, std::map<int32_t, std::set<QString>>> otherNames;
    for (const TCaption& c : captions) {
        // The main window's captions are read once for each of its pages.
        if (!seen.insert(c.Where + "\n" + c.Text.toStdString()).second) continue;
        const std::set<QString> families = FamiliesOfCJK(c.Text, c.Font);
        if (families.empty() && c.Name.startsWith("rb_language_"))
            otherNames[c.Name][c.Interface] = FamiliesOfOtherLetters(c.Text, c.Font);
        if (families.empty()) continue;
        ++withCJK;
        ++byLanguage[c.Language];
        const std::set<QString>& suited = FontsOf(c.Language);
        if (families.size() == 1 && suited.count(*families.begin())) continue;
        if (++wrong <= 12)
            list += "  " + c.Where + ": \"" + c.Text.left(40).toStdString() + "\" (" + LanguageLabel(c.Language) +
                    ") in " + FamilyNames(families) + "\n";
    }
    EXPECT_EQ(wrong, 0u) << wrong << " of " << withCJK << " captions with CJK characters are drawn in more "
                         << "than one font or in a font of another language\n" << list;
    // Both interfaces were read, and the names of the two languages on the language page.
    EXPECT_GT(byLanguage[10], 100u);
    EXPECT_GT(byLanguage[5], 100u);
    // Russian, Serbian, Bulgarian, Arabic and the Latin names keep the fonts they have in the
    // English interface (a Japanese font draws Cyrillic letters full width), unless those are
    // fonts of Han characters.
    EXPECT_EQ(otherNames.size(), 13u);
    for (const auto& [name, byInterface] : otherNames) {
        ASSERT_EQ(byInterface.size(), 3u) << name.toStdString();
        if (HasCJKFont(byInterface.at(0))) continue;
        for (int32_t id : {10, 5})
            EXPECT_EQ(FamilyNames(byInterface.at(id)), FamilyNames(byInterface.at(0)))
                << name.toStdString() << " in the " << LanguageLabel(id) << " interface";
    }
}

// The captions of the shown page of the settings window that are narrower than their text.
std::vector<std::string> CutCaptions(QWidget* Window) {
    std::vector<std::string> cut;
    for (QWidget* c : Window->findChildren<QWidget*>()) {
        if (!c->isVisible()) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) continue;
            text = l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            text = b->text();
        }
        if (!text.isEmpty() && c->width() < c->sizeHint().width())
            cut.push_back(c->objectName().toStdString() + " \"" + text.toStdString() + "\" " + std::to_string(c->width()) +
                          " < " + std::to_string(c->sizeHint().width()));
    }
    return cut;
}

// A language chosen on the settings window's language page is laid out in its font: the
// page measures its captions after the font has changed. Runs only inside the test below.
TEST_F(InterfaceGlyphs, InnerALanguageChosenOnItsPageIsLaidOutInItsFont) {
    if (!std::getenv("LEXAVO_GLYPHS_FC_LANG")) GTEST_SKIP() << "runs only inside the test of each system language";
    auto w = std::make_unique<Tprog>();
    w->OnShowMessage = [](const std::string&, const std::string&, bool) {};
    w->show();
    w->SP->ShowSettings(7001);
    QApplication::processEvents();
    QWidget* sw = SettingsWindowOf(*w->SP->SettingsObj);
    ASSERT_NE(sw, nullptr);
    for (int32_t id : {5, 10, 0, 10, 5}) {
        auto* radio = sw->findChild<QRadioButton*>("rb_language_" + QString::number(id));
        ASSERT_NE(radio, nullptr) << id;
        radio->click();
        QApplication::processEvents();
        ASSERT_EQ(SprResLanguage, id);
        for (const std::string& c : CutCaptions(sw)) ADD_FAILURE() << LanguageLabel(id) << ": cut " << c;
    }
    delete sw;
}

// Fontconfig picks the fallback fonts for the Han characters by the language the environment
// names (FC_LANG, LC_ALL, LC_CTYPE, LANG), and Qt follows its order: under a Chinese
// environment a Japanese caption would be drawn partly in Chinese forms, under any other
// a Chinese caption partly in a Japanese font. The interface's own font decides instead, and
// the settings window is laid out in it.
TEST_F(InterfaceGlyphs, EachCaptionOfTheJapaneseAndChineseInterfacesIsDrawnInOneFontOfItsLanguage) {
    if (std::getenv("LEXAVO_GLYPHS_FC_LANG")) GTEST_SKIP() << "inner run";
    for (const char* fcLang : {"en", "ja", "zh-cn"}) {
        const std::string cmd = std::string("env FC_LANG=") + fcLang + " LEXAVO_GLYPHS_FC_LANG=" + fcLang + " '" +
                                SelfExe() + "' --gtest_filter='InterfaceGlyphs.Inner*' 2>&1";
        const TChildRun run = RunWithCpuBudget(cmd, 120);
        EXPECT_TRUE(run.Exited(0) && run.Output.find("[  PASSED  ] 2 tests") != std::string::npos)
            << "FC_LANG=" << fcLang << ": " << run.Describe() << "\n" << run.Output;
    }
}
