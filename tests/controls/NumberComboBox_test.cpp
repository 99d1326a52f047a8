/*
 * Drives a number list and a file-extension list through their setters and through simulated
 * typing and picking, then compares the visible lines, the index and the value read back. A test
 * keeps one control alive across its steps, so an expectation often depends on what an earlier
 * step left behind, above all where a refused input must keep the last accepted value. In the
 * number box, bounds and interval decide the lines, and a change that would give an unusable list
 * is dropped whole. In the file format box, the profile decides both the lines and whether free
 * text is accepted.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ComboBoxTestHelpers.h"
#include "FileFormatComboBox.h"
#include "NumberComboBox.h"

TEST(NumberComboBox, NewControlListsZeroToTen) {
    TNumberComboBox cb;
    EXPECT_EQ(cb.count(), 11);
    EXPECT_EQ(cb.itemText(10).toStdString(), "10");
    EXPECT_EQ(cb.currentIndex(), 0);
    EXPECT_EQ(cb.Value(), 0);
    EXPECT_EQ(cb.DropDownCount(), 15);
    EXPECT_FALSE(cb.isEditable());
}

TEST(NumberComboBox, BoundsAndValues) {
    TNumberComboBox cb;
    cb.SetValueMin(5);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(cb.currentIndex(), -1);  // a refill selects nothing anew
    EXPECT_EQ(cb.Value(), 0);
    // 3 lies below the new minimum of 5, so the call is ignored. The value stays at its initial 0,
    // although 0 is itself outside the range by now.
    cb.SetValue(3);
    EXPECT_EQ(cb.Value(), 0);
    cb.SetValue(7);
    EXPECT_EQ(cb.Value(), 7);
    EXPECT_EQ(cb.currentText().toStdString(), "7");

    cb.SetValueMax(-1);  // below the minimum
    EXPECT_EQ(cb.ValueMax(), 10);
    EXPECT_EQ(cb.count(), 6);
    cb.SetValueMin(11);  // above the maximum
    EXPECT_EQ(cb.ValueMin(), 5);

    cb.SetValueInterval(2);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"5", "7", "9"}));
    cb.SetValueAsString("8");  // in range, but no line shows it
    EXPECT_EQ(cb.Value(), 7);
    struct Case {
        const char* Text;
        int32_t Expected;
    };
    // The cases run in order on one control, so a refused text expects the number before it:
    // "12ab" and "" keep the 7, "9" is taken, and "abc" then keeps the 9. A leading space does not
    // stop " 5" from being read.
    for (const Case c : {Case{"12ab", 7}, Case{"", 7}, Case{"9", 9}, Case{"abc", 9}, Case{" 5", 5}}) {
        cb.SetValueAsString(c.Text);
        EXPECT_EQ(cb.Value(), c.Expected) << c.Text;
        EXPECT_EQ(cb.ValueAsString(), std::to_string(c.Expected));
    }
}

TEST(NumberComboBox, TypedNumbersNeedNoLine) {
    TNumberComboBox cb;
    int changes = 0;
    cb.OnChange = [&](QObject*) { ++changes; };
    cb.SetAllowEditing(true);
    EXPECT_TRUE(cb.isEditable());
    // Editing starts with the text of the selected line in the box, so it is cleared first;
    // otherwise the typed digits would join it.
    cb.lineEdit()->clear();
    TypeInto(cb.lineEdit(), "42");
    EXPECT_EQ(cb.Value(), 42);
    EXPECT_EQ(changes, 2);
    TypeInto(cb.lineEdit(), "x");  // not a number: the value stays
    EXPECT_EQ(cb.Value(), 42);
    EXPECT_EQ(cb.count(), 11);
    cb.SetAllowEditing(false);
    Pick(cb, 3);
    EXPECT_EQ(cb.Value(), 3);
}

TEST(NumberComboBox, ListingsThatWouldNeverEndAreRefused) {
    TNumberComboBox cb;
    // A step of zero or less would never reach the maximum, so the interval stays 1 and the eleven
    // lines remain.
    for (int32_t step : {0, -5}) {
        cb.SetValueInterval(step);
        EXPECT_EQ(cb.ValueInterval(), 1) << step;
        EXPECT_EQ(cb.count(), 11) << step;
    }
    // Too many lines: refused like a bound on the wrong side.
    cb.SetValueMax(1000000);
    EXPECT_EQ(cb.ValueMax(), 10);
    cb.SetValueInterval(20);
    // The size of the resulting list decides. At interval 1 this maximum needs 1000001 lines and
    // was refused; at interval 20 it needs 1000000 / 20 + 1 = 50001 and is taken.
    cb.SetValueMax(1000000);
    EXPECT_EQ(cb.ValueMax(), 1000000);
    EXPECT_EQ(cb.count(), 50001);
    // Going back to 1 is refused for the same reason, since the maximum is still 1000000.
    cb.SetValueInterval(1);
    EXPECT_EQ(cb.ValueInterval(), 20);

    // Up to the 32-bit limit: the listing still ends.
    cb.SetValueInterval(100000);
    cb.SetValueMax(2147483647);
    cb.SetValueMin(2147483640);
    cb.SetValueInterval(1);
    EXPECT_EQ(cb.ValueMin(), 2147483640);
    EXPECT_EQ(cb.ValueMax(), 2147483647);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"2147483640", "2147483641", "2147483642", "2147483643",
                                                   "2147483644", "2147483645", "2147483646", "2147483647"}));
    cb.SetValue(2147483647);
    EXPECT_EQ(cb.currentIndex(), 7);
    // After 2147483646 another step of 3 would pass both the maximum and the 32-bit range, so the
    // list stops one short of the maximum.
    cb.SetValueInterval(3);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"2147483640", "2147483643", "2147483646"}));
}

TEST(FileFormatComboBox, ImageProfiles) {
    TFileFormatComboBox cb;
    EXPECT_EQ(cb.count(), 0);
    EXPECT_TRUE(cb.isEditable());
    cb.SetProfile(ffpImgDefNew);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"JPG - JPEG-Image", "PNG - Portable Network Graphics",
                                                   "BMP - Bitmap"}));
    EXPECT_FALSE(cb.isEditable());
    EXPECT_EQ(cb.Extension(), "JPG");
    struct Case {
        const char* Text;
        const char* Expected;  // the extension then shown
    };
    // The cases build on each other. Case is ignored and a whole line such as "bmp - bitmap"
    // matches too, but "JP" is only the start of an extension, so PNG stays. Empty and unlisted
    // texts also keep the current line.
    const Case cases[] = {{"png", "PNG"}, {"JP", "PNG"},  {"bmp - bitmap", "BMP"}, {"jpg", "JPG"},
                          {"", "JPG"},    {"tga", "JPG"}, {"Png", "PNG"}};
    for (const Case& c : cases) {
        cb.SetExtension(c.Text);
        EXPECT_EQ(cb.Extension(), c.Expected) << c.Text;
    }
    cb.SetProfile(ffpImgAllFromFile);
    EXPECT_EQ(cb.count(), 29);
    EXPECT_EQ(cb.DropDownCount(), 25);
    EXPECT_EQ(cb.itemText(28).toStdString(), "TGA - TrueVision Targa Image");
    cb.SetExtension("tif");
    EXPECT_EQ(cb.Extension(), "TIF");  // not TIFF
    cb.SetExtension("jp2");
    EXPECT_EQ(cb.currentIndex(), 22);
}

TEST(FileFormatComboBox, TextProfileTakesFreeExtensions) {
    TFileFormatComboBox cb;
    cb.SetProfileByIndex(5);
    EXPECT_EQ(cb.Profile(), ffpTextDefFromFile);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"TXT", "LOG", "DAT"}));
    EXPECT_TRUE(cb.isEditable());
    cb.SetExtension("log");
    EXPECT_EQ(cb.currentIndex(), 1);
    // No line matches, yet this profile is editable, so the text is kept as typed, in lower case.
    // The image profile above would have kept its old line.
    cb.SetExtension("csv");
    EXPECT_EQ(cb.currentText().toStdString(), "csv");
    EXPECT_EQ(cb.Extension(), "csv");
    // Index 7 leaves the profile as it was, whereas index 0 below empties the list.
    cb.SetProfileByIndex(7);
    EXPECT_EQ(cb.Profile(), ffpTextDefFromFile);
    cb.SetProfileByIndex(0);
    EXPECT_EQ(cb.count(), 0);
}

TEST(FileFormatComboBox, TranslationKeepsTheChosenLine) {
    struct Case {
        int32_t Language;
        const char* First;
        const char* Fourteenth;
    };
    // Language 0 comes after the translated ones, so the English text has to be restored and not
    // merely left alone. Language 7 gives the same English lines.
    const Case cases[] = {{1, "JPG - JPEG-Bild", "JPEG - JPEG-Bild"},
                          {4, "JPG - Imagen JPEG", "JPEG - Imagen JPEG"},
                          {6, "JPG - Image JPEG", "JPEG - Image JPEG"},
                          {0, "JPG - JPEG-Image", "JPEG - JPEG-Image"},
                          {7, "JPG - JPEG-Image", "JPEG - JPEG-Image"}};
    TFileFormatComboBox cb;
    cb.SetProfile(ffpImgAllNew);
    cb.SetExtension("png");
    for (const Case& c : cases) {
        cb.TranslateItems(c.Language);
        EXPECT_EQ(cb.itemText(0).toStdString(), c.First) << c.Language;
        EXPECT_EQ(cb.itemText(13).toStdString(), c.Fourteenth) << c.Language;
        EXPECT_EQ(cb.itemText(1).toStdString(), "PNG - Portable Network Graphics");
        EXPECT_EQ(cb.Extension(), "PNG") << c.Language;
    }
    cb.TranslateItems(1);
    EXPECT_EQ(cb.itemText(2).toStdString(), "BMP - Bitmap");
}

TEST(FileFormatComboBox, ReplaceInItemsTouchesTheTypedText) {
    TFileFormatComboBox cb;
    cb.SetProfile(ffpTextDefNew);
    // This is no listed line, so it stays as free text in the edit field, where the replacement
    // must reach it separately from the list.
    cb.SetExtension("TXT.bak");
    cb.ReplaceInItems("TXT", "TEXT");
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"TEXT", "LOG", "DAT"}));
    EXPECT_EQ(cb.currentText().toStdString(), "TEXT.bak");
    cb.ReplaceInItems("txt", "x");  // case-sensitive
    EXPECT_EQ(cb.itemText(0).toStdString(), "TEXT");
}
