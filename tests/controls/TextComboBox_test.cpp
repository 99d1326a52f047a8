/*
 * Checks a combo box whose text may hold placeholders such as <tab> for characters that are hard
 * to see or type. The raw text keeps the placeholders, the replaced text holds the real
 * characters, and conversion back writes the names of the current language. Changing the language
 * also rewrites the edit text and the list lines, including decimal separators if that option is
 * on. The number format is shared state, so the fixture saves it before each test and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ComboBoxTestHelpers.h"
#include "TextComboBox.h"
#include "ZelBasic.h"

namespace {

// Pins the decimal separator that the other languages' numbers get.
class TextComboBox : public ::testing::Test {
protected:
    TNumberFormat saved;
    void SetUp() override { saved = GetNumberFormat(); }
    void TearDown() override { SetNumberFormat(saved); }
    void PinDecimalSeparator(char C) {
        // Starts from the saved format, so only the separator differs from the surrounding
        // settings.
        TNumberFormat f = saved;
        f.DecimalSeparator = C;
        SetNumberFormat(f);
    }
};

}  // namespace

TEST_F(TextComboBox, PlaceholdersOfAnyLanguageAndCase) {
    TTextComboBox cb;
    for (const char* p : {"<space>", "<SPACE>", "<leerzeichen>", "<LeerZeichen>", "<espacio>", "<Espace>"}) {
        cb.SetTextRaw(std::string("a") + p + "b");
        EXPECT_EQ(cb.GetTextReplaced(), "a b") << p;
    }
    struct Case {
        const char* Raw;
        const char* Replaced;
    };
    // Each line break placeholder becomes a CR LF pair, so the second row ends with two pairs in a
    // row. Unknown names in angle brackets stay as text.
    const Case cases[] = {
        {"<tab><tab>", "\t\t"},
        {"x<linebreak>y<Zeilenumbruch>z<salto-de-linea><saut-de-ligne>", "x\r\ny\r\nz\r\n\r\n"},
        {"<empty>", ""},
        {"<leer><vacio><VIDE>", ""},
        {"<other>", "<other>"},
        {"a<leerzeichen><leer>b", "a b"},  // the blank placeholder is no empty one
        {"no placeholder", "no placeholder"},
    };
    for (const Case& c : cases) {
        cb.SetTextRaw(c.Raw);
        EXPECT_EQ(cb.GetTextReplaced(), c.Replaced) << c.Raw;
        // Reading the replaced text must not alter the raw text.
        EXPECT_EQ(cb.GetTextRaw(), c.Raw);
    }
}

TEST_F(TextComboBox, SwitchedOffPlaceholdersStay) {
    TTextComboBox cb;
    cb.ReplaceSpace = false;
    cb.ReplaceTab = false;
    // Each switch works alone: the line break is still replaced while space and tab stay.
    EXPECT_EQ(cb.PlaceholdersToText("a<space>b<tab><linebreak>"), "a<space>b<tab>\r\n");
    cb.ReplaceLinebreak = false;
    cb.ReplaceEmpty = false;
    EXPECT_EQ(cb.PlaceholdersToText("<linebreak><empty>"), "<linebreak><empty>");
    // The same switches govern the way back, so even an empty text gets no placeholder.
    EXPECT_EQ(cb.TextToPlaceholders(""), "");
    EXPECT_EQ(cb.TextToPlaceholders("a b\r\n\t"), "a b\r\n\t");
}

TEST_F(TextComboBox, TextToPlaceholdersUsesTheLanguage) {
    TTextComboBox cb;
    struct Case {
        int32_t Language;
        const char* Expected;
        const char* Empty;
    };
    // The CR LF pair turns into one placeholder, not two. Language 9 has no names of its own here
    // and gets the same ones as language 0.
    const Case cases[] = {{0, "a<space>b<linebreak><tab>", "<empty>"},
                          {1, "a<leerzeichen>b<zeilenumbruch><tab>", "<leer>"},
                          {4, "a<espacio>b<salto-de-linea><tab>", "<vacio>"},
                          {6, "a<espace>b<saut-de-ligne><tab>", "<vide>"},
                          {9, "a<space>b<linebreak><tab>", "<empty>"}};
    for (const Case& c : cases) {
        cb.SetLanguage(c.Language);
        EXPECT_EQ(cb.TextToPlaceholders("a b\r\n\t"), c.Expected) << c.Language;
        EXPECT_EQ(cb.TextToPlaceholders(""), c.Empty) << c.Language;
    }
}

TEST_F(TextComboBox, SetLanguageRewritesTextAndLines) {
    TTextComboBox cb;
    cb.addItem("<linebreak>");
    cb.addItem("<empty>");
    cb.addItem("a b");
    cb.addItem("x<space>y");
    cb.SetTextRaw("<Space>");
    cb.SetLanguage(1);
    // Only placeholders are translated; the real blank in "a b" stays a blank. The edit text is
    // matched without regard to case, so "<Space>" is found too.
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"<zeilenumbruch>", "<leer>", "a b", "x<leerzeichen>y"}));
    EXPECT_EQ(cb.GetTextRaw(), "<leerzeichen>");
    // The second change starts from the German names, so the rewrite must recognise any language,
    // not just the first one.
    cb.SetLanguage(6);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"<saut-de-ligne>", "<vide>", "a b", "x<espace>y"}));
    EXPECT_EQ(cb.GetTextReplaced(), " ");
}

TEST_F(TextComboBox, DecimalSeparatorFollowsTheLanguage) {
    PinDecimalSeparator('.');
    TTextComboBox cb;
    cb.addItem("1.5");
    cb.SetLanguage(1);  // option off: nothing moves
    EXPECT_EQ(cb.itemText(0).toStdString(), "1.5");

    cb.ReplaceDecimalSeparatorForLanguage = true;
    // The language is already 1, yet the call must still rewrite the lines, because the option was
    // switched on in between.
    cb.SetLanguage(1);
    EXPECT_EQ(cb.itemText(0).toStdString(), "1,5");
    cb.SetLanguage(0);
    EXPECT_EQ(cb.itemText(0).toStdString(), "1.5");

    // Other languages take the system's separator.
    PinDecimalSeparator(',');
    // The line still reads "1.5" here, so a comma can only come from the pinned separator.
    cb.SetLanguage(6);
    EXPECT_EQ(cb.itemText(0).toStdString(), "1,5");
    PinDecimalSeparator('.');
    cb.SetLanguage(4);
    EXPECT_EQ(cb.itemText(0).toStdString(), "1.5");

    // Every point or comma of a line is rewritten, not only those inside numbers.
    cb.SetTextRaw("1.000.5, ok.");
    cb.SetLanguage(1);
    EXPECT_EQ(cb.GetTextRaw(), "1,000,5, ok,");
}

TEST_F(TextComboBox, TypingReportsRawAndReplacedText) {
    TTextComboBox cb;
    std::string raw, replaced;
    int changes = 0;
    cb.OnSelectionChange = [&](TTextComboBox*, const std::string& r, const std::string& t) {
        raw = r;
        replaced = t;
    };
    cb.OnChange = [&](QObject*) { ++changes; };
    cb.SetTextRaw("-<tab>");
    // Text set by code raises no change event; the typed character below raises exactly one.
    EXPECT_EQ(changes, 0);
    // Puts the cursor behind the text, so that the typed "+" is appended to the placeholder
    // instead of splitting it.
    cb.lineEdit()->end(false);
    TypeInto(cb.lineEdit(), "+");
    EXPECT_EQ(raw, "-<tab>+");
    EXPECT_EQ(replaced, "-\t+");
    EXPECT_EQ(changes, 1);
    cb.addItem("<linebreak>");
    Pick(cb, 0);
    EXPECT_EQ(raw, "<linebreak>");
    EXPECT_EQ(replaced, "\r\n");
    // Neither typing nor picking may add a line to the list.
    EXPECT_EQ(cb.count(), 1);
}

TEST_F(TextComboBox, MirroringLeavesNoSelectedText) {
    TTextComboBox cb;
    cb.SetTextRaw("abc");
    cb.lineEdit()->selectAll();
    // A change of direction must drop the selection made just before.
    cb.setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(cb.lineEdit()->hasSelectedText());
}
