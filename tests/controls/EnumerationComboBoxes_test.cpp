/*
 * Checks combo boxes that each stand for one enumeration: alignment, vertical alignment, size type
 * and font style. A value can be written as enumeration, text or, for font styles, number, and
 * must select its line; a pick by the user goes the other way and raises the handlers. Writes from
 * code are expected to stay silent. Line order, enumeration number and caption are separate
 * things, and the tests use unequal cases to keep them apart.
 */
#include <gtest/gtest.h>

#include "AlignmentComboBox.h"
#include "AlignmentVerticalComboBox.h"
#include "ComboBoxTestHelpers.h"
#include "FontStyleComboBox.h"
#include "FontStyleComboBoxSpr.h"
#include "SizeTypeComboBox.h"
#include "SprResGlobal.h"

// Covers both directions: a written value or key moves the current line, and a picked line changes
// the value and its key. Keys are lower case while the captions are capitalised, so "Center" is a
// caption and no key.
TEST(AlignmentComboBox, LinesTextsAndPicks) {
    TAlignmentComboBox cb;
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"Left", "Right", "Center"}));
    EXPECT_EQ(cb.DropDownCount(), 3);
    EXPECT_FALSE(cb.isEditable());
    EXPECT_EQ(cb.Alignment(), taLeftJustify);
    EXPECT_EQ(cb.currentIndex(), 0);

    struct Case {
        const char* Text;
        TAlignment Expected;
        int Line;
    };
    // Starting from centre each time: only the three exact keys act.
    const Case cases[] = {{"left", taLeftJustify, 0}, {"right", taRightJustify, 1}, {"center", taCenter, 2},
                          {"Center", taCenter, 2},    {"centre", taCenter, 2},      {"", taCenter, 2}};
    for (const Case& c : cases) {
        cb.SetAlignment(taCenter);
        cb.SetAlignmentAsText(c.Text);
        EXPECT_EQ(cb.Alignment(), c.Expected) << c.Text;
        EXPECT_EQ(cb.currentIndex(), c.Line) << c.Text;
    }
    cb.SetAlignment(taRightJustify);
    EXPECT_EQ(cb.AlignmentAsText(), "right");

    std::vector<TAlignment> reported;
    int changes = 0;
    cb.OnSelectionChange = [&](TAlignmentComboBox*, TAlignment a) { reported.push_back(a); };
    cb.OnChange = [&](QObject*) { ++changes; };
    // This write does change the value, from right to centre, so the empty list proves that code
    // is silent and not that nothing happened.
    cb.SetAlignment(taCenter);
    EXPECT_TRUE(reported.empty());
    Pick(cb, 0);
    EXPECT_EQ(reported, (std::vector<TAlignment>{taLeftJustify}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cb.AlignmentAsText(), "left");
}

TEST(AlignmentComboBox, CaptionsAndStrProperties) {
    TAlignmentComboBox cb;
    cb.SetStrAlignCenter("Mitte");
    EXPECT_EQ(cb.StrAlignCenter(), "Mitte");
    EXPECT_EQ(cb.itemText(2).toStdString(), "Mitte");
    // SetCaptions replaces the shown lines but not the stored Str properties: StrAlignLeft() still
    // gives "Left" and StrAlignCenter() the "Mitte" set before. SetStrAlignCenter above changed
    // both.
    cb.SetCaptions("L", "R", "C");
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"L", "R", "C"}));
    EXPECT_EQ(cb.StrAlignLeft(), "Left");
    EXPECT_EQ(cb.StrAlignCenter(), "Mitte");
}

TEST(AlignmentVerticalComboBox, LineOrderIsTopBottomCenter) {
    TAlignmentVerticalComboBox cb;
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"Top", "Bottom", "Center"}));
    EXPECT_EQ(cb.DropDownCount(), 3);
    std::vector<TAlignmentVertical> reported;
    cb.OnSelectionChange = [&](TAlignmentVerticalComboBox*, TAlignmentVertical a) { reported.push_back(a); };
    Pick(cb, 1);
    EXPECT_EQ(cb.Alignment(), tavBottom);
    EXPECT_EQ(cb.AlignmentAsText(), "bottom");
    Pick(cb, 2);
    EXPECT_EQ(cb.Alignment(), tavCenter);
    EXPECT_EQ(cb.AlignmentAsText(), "center");
    EXPECT_EQ(reported, (std::vector<TAlignmentVertical>{tavBottom, tavCenter}));

    cb.SetAlignmentAsText("Top");  // case-sensitive: nothing
    EXPECT_EQ(cb.Alignment(), tavCenter);
    cb.SetAlignmentAsText("top");
    EXPECT_EQ(cb.currentIndex(), 0);
    cb.SetAlignment(tavBottom);
    EXPECT_EQ(cb.currentIndex(), 1);
    EXPECT_EQ(reported.size(), 2u);

    cb.SetItemCaptions("Oben", "Unten", "Mitte");
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"Oben", "Unten", "Mitte"}));
    EXPECT_EQ(cb.StrAlignTop(), "Top");
    cb.SetStrAlignBottom("Below");
    EXPECT_EQ(cb.itemText(1).toStdString(), "Below");
}

// The second argument is returned for a text that is no exact key, as "Bottom" shows. The numbers
// follow top, centre, bottom (0, 1, 2), unlike the lines of the combo box, where bottom comes
// before centre.
TEST(AlignmentVerticalComboBox, Conversions) {
    EXPECT_EQ(StrToAlignmentVertical("top", tavBottom), tavTop);
    EXPECT_EQ(StrToAlignmentVertical("center", tavTop), tavCenter);
    EXPECT_EQ(StrToAlignmentVertical("bottom", tavTop), tavBottom);
    EXPECT_EQ(StrToAlignmentVertical("Bottom", tavCenter), tavCenter);
    EXPECT_EQ(AlignmentVerticalToInt(tavTop), 0);
    EXPECT_EQ(AlignmentVerticalToInt(tavCenter), 1);
    EXPECT_EQ(AlignmentVerticalToInt(tavBottom), 2);
}

// Here line and enumeration number coincide. An unknown text does not keep the old value but falls
// back to the best unit.
TEST(SizeTypeComboBox, KeysAndLines) {
    TSizeTypeComboBox cb;
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"Best Unit", "Byte", "KB", "MB", "GB", "TB"}));
    EXPECT_EQ(cb.SizeType(), sizeTypeBestUnit);
    EXPECT_EQ(cb.currentIndex(), 0);
    struct Case {
        const char* Text;
        TSizeType Expected;
    };
    for (const Case c : {Case{"MB", sizeTypeMB}, Case{"kb", sizeTypeBestUnit}, Case{"TB", sizeTypeTB},
                         Case{"Byte", sizeTypeByte}, Case{"BestUnit", sizeTypeBestUnit}}) {
        // Starting from GB makes the fallback visible: "kb" in the wrong case must give the best
        // unit and not leave GB standing.
        cb.SetSizeType(sizeTypeGB);
        cb.SetSizeTypeAsString(c.Text);
        EXPECT_EQ(cb.SizeType(), c.Expected) << c.Text;
        EXPECT_EQ(cb.currentIndex(), int(c.Expected)) << c.Text;
        EXPECT_EQ(cb.SizeTypeAsString(), SizeTypeToStr(c.Expected));
    }
    // Writing the value always selects its line, even when it is the stored one.
    cb.setCurrentIndex(3);
    cb.SetSizeType(sizeTypeBestUnit);
    EXPECT_EQ(cb.currentIndex(), 0);

    std::vector<TSizeType> reported;
    cb.OnSelectionChange = [&](TSizeTypeComboBox*, TSizeType t) { reported.push_back(t); };
    Pick(cb, 2);
    EXPECT_EQ(reported, (std::vector<TSizeType>{sizeTypeKB}));
    cb.SetStrBestUnit("Beste Einheit");
    EXPECT_EQ(cb.itemText(0).toStdString(), "Beste Einheit");
}

// Regular is the fallback for numbers outside 0 to 3 and for unknown texts; the previous style is
// not kept.
TEST(FontStyleComboBox, ValuesTextsAndNumbers) {
    TFontStyleComboBox cb;
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"Regular", "Bold", "Italic", "Bold Italic"}));
    EXPECT_EQ(cb.DropDownCount(), 4);
    EXPECT_EQ(cb.currentIndex(), 0);
    struct Case {
        int32_t Number;
        TFontStyleType Expected;
    };
    for (const Case c : {Case{7, fstRegular}, Case{-1, fstRegular}, Case{2, fstItalic}, Case{3, fstBoldItalic}}) {
        // Bold is the start for each case, so 7 and -1 ending as regular shows a real reset.
        cb.SetFontStyleType(fstBold);
        cb.SetFontStyleTypeAsInt(c.Number);
        EXPECT_EQ(cb.FontStyleType(), c.Expected) << c.Number;
        EXPECT_EQ(cb.currentIndex(), int(c.Expected)) << c.Number;
        EXPECT_EQ(cb.GetFontStyleTypeAsInt(), int32_t(c.Expected));
    }
    cb.SetFontStyleTypeAsString("bold-italic");
    EXPECT_EQ(cb.currentText().toStdString(), "Bold Italic");
    // "Bold" is the caption; the key is "bold". The style was bold italic before, so "regular"
    // shows the fallback at work.
    cb.SetFontStyleTypeAsString("Bold");
    EXPECT_EQ(cb.GetFontStyleTypeAsString(), "regular");
    int changes = 0;
    cb.OnChange = [&](QObject*) { ++changes; };
    cb.SetFontStyleType(fstItalic);
    EXPECT_EQ(changes, 0);
    Pick(cb, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cb.GetFontStyleTypeAsString(), "bold");
}

// Loading a language does not change the captions by itself: the control starts in English and
// takes the table's texts when SetLanguage() is called. The selected line and the style must
// survive that exchange.
TEST(FontStyleComboBoxSpr, EnglishUntilSetLanguage) {
    LoadLanguageStrings(1);
    TFontStyleComboBoxSpr cb;
    EXPECT_EQ(cb.itemText(3).toStdString(), "Bold Italic");
    cb.SetFontStyleType(fstBold);
    cb.SetLanguage();
    EXPECT_EQ(cb.itemText(0).toStdString(), SprResString(626));
    // The last caption is put together from two table entries with a space between them, so it has
    // no single entry to compare with.
    EXPECT_EQ(cb.itemText(3).toStdString(), SprResString(627) + " " + SprResString(628));
    EXPECT_NE(cb.itemText(3).toStdString(), "Bold Italic");
    EXPECT_EQ(cb.currentIndex(), 1);
    EXPECT_EQ(cb.FontStyleType(), fstBold);
    // The string table is shared by the whole program, so it goes back to language 0 and later
    // tests find the English texts.
    LoadLanguageStrings(0);
    cb.SetLanguage();
    EXPECT_EQ(cb.itemText(3).toStdString(), "Bold Italic");
}
