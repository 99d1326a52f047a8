// The settings window's font-style and alignment choosers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "AlignmentComboBox.h"
#include "AlignmentVerticalComboBox.h"
#include "FontStyleComboBoxSpr.h"
#include "SprResGlobal.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"

namespace {

// One report from OnCustomControlChange. The defaulted comparison lets a test compare the whole
// list at once, so the number of reports and their order count as well as their contents.
struct Change {
    int32_t ID;
    std::string Text;
    int32_t Number;
    bool operator==(const Change&) const = default;
};

// These IDs also end the controls' names: Get joins a prefix to one, so idStyle is found as "fs40"
// and idAlign as "ac41".
enum : int32_t { idStyle = 40, idAlign = 41, idVTop = 42, idVRight = 43, idStyleRight = 44 };

// One custom page holding each chooser kind of the schema.
class SettingsWindowChoosers : public ::testing::Test {
protected:
    TSettingsObj S;
    std::vector<Change> changes;

    // Registers a plain custom control and then overwrites its Kind. This must happen before
    // BuildSettingsWindow, because the kind decides which chooser class the window creates.
    void Add(int32_t Tab, int32_t ID, int32_t Kind, const std::string& Key, int32_t Number, const std::string& Text) {
        S.AddCustomControl(Tab, 618, true, Key, Number, Text, ID, false, 0, 0);
        S.Item(ID)->Kind = Kind;
    }

    void SetUp() override {
        LoadLanguageStrings(0);
        S.ProgName = "Lexavo";
        S.TabLanguage = S.TabSaveSettings = false;
        const int32_t t = S.AddTab(15, "general");
        Add(t, idStyle, ctFontStyleComboBoxTextTop, "style", 1, "bold");
        Add(t, idAlign, ctAlignmentComboBoxTextRight, "align", 2, "center");
        Add(t, idVTop, ctAlignmentVerticalComboBoxTextTop, "valign", 2, "bottom");
        Add(t, idVRight, ctAlignmentVerticalComboBoxTextRight, "valign2", 1, "center");
        Add(t, idStyleRight, ctFontStyleComboBoxTextRight, "style2", 3, "bold-italic");
        S.OnCustomControlChange = [this](int32_t ID, const std::string& T, int32_t N) {
            changes.push_back({ID, T, N});
        };
        // Built last, with the handler already in place, so a report raised while the controls are
        // being filled would show up in changes.
        BuildSettingsWindow(S, 0);
    }
    void TearDown() override {
        delete S.Window;
        // The loaded strings are shared by the whole process; without this, the German of one test
        // would reach the next.
        LoadLanguageStrings(0);
    }
    template <class T>
    T* Get(const char* Prefix, int32_t ID) {
        // Gives null when no window is open, when no control has that name, or when the control is
        // of another class, so a non-null result also proves the class.
        TSOWindow* w = SettingsWindowOf(S);
        return w ? qobject_cast<T*>(w->FindControl(Prefix + QString::number(ID))) : nullptr;
    }
    static std::vector<std::string> Lines(const QComboBox* C) {
        std::vector<std::string> out;
        for (int i = 0; i < C->count(); ++i) out.push_back(C->itemText(i).toStdString());
        return out;
    }
    // Imitates a user's choice. Qt emits activated only for user interaction, not for
    // setCurrentIndex, so the signal is raised by hand once the index is set.
    static void Pick(QComboBox* C, int Index) {
        C->setCurrentIndex(Index);
        emit C->activated(Index);
    }
};

}  // namespace

TEST_F(SettingsWindowChoosers, TheWindowHoldsTheChooserClassesWithTheStoredValues) {
    auto* style = Get<TFontStyleComboBoxSpr>("fs", idStyle);
    auto* style2 = Get<TFontStyleComboBoxSpr>("fs", idStyleRight);
    auto* align = Get<TAlignmentComboBox>("ac", idAlign);
    auto* vTop = Get<TAlignmentVerticalComboBox>("av", idVTop);
    auto* vRight = Get<TAlignmentVerticalComboBox>("av", idVRight);
    ASSERT_TRUE(style && style2 && align && vTop && vRight);
    EXPECT_EQ(S.Item(idStyle)->Control, style);
    EXPECT_EQ(style->FontStyleType(), fstBold);
    EXPECT_EQ(style2->FontStyleType(), fstBoldItalic);
    EXPECT_EQ(align->Alignment(), taCenter);
    EXPECT_EQ(vTop->Alignment(), tavBottom);
    EXPECT_EQ(vRight->Alignment(), tavCenter);
    EXPECT_EQ(vRight->currentIndex(), 2);  // lines top, bottom, centre
    EXPECT_EQ(Lines(style), (std::vector<std::string>{"Regular", "Bold", "Italic", "Bold Italic"}));
    EXPECT_EQ(Lines(align), (std::vector<std::string>{"Left", "Right", "Center"}));
    EXPECT_EQ(Lines(vTop), (std::vector<std::string>{"Top", "Bottom", "Center"}));
    EXPECT_EQ(style->width(), 100);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SettingsWindowChoosers, GermanCaptions) {
    S.SetLanguage(1);
    auto* style = Get<TFontStyleComboBoxSpr>("fs", idStyle);
    auto* align = Get<TAlignmentComboBox>("ac", idAlign);
    auto* vTop = Get<TAlignmentVerticalComboBox>("av", idVTop);
    ASSERT_TRUE(style && align && vTop);
    // The fourth caption has no string of its own: it is the bold and italic strings joined by a
    // space.
    EXPECT_EQ(Lines(style), (std::vector<std::string>{SprResString(626), SprResString(627), SprResString(628),
                                                      SprResString(627) + " " + SprResString(628)}));
    // Makes sure the strings really changed; otherwise the comparisons here could pass with
    // English on both sides.
    EXPECT_NE(SprResString(627), "Bold");
    EXPECT_EQ(Lines(align), (std::vector<std::string>{SprResString(642), SprResString(643), SprResString(651)}));
    EXPECT_EQ(Lines(vTop), (std::vector<std::string>{SprResString(639), SprResString(641), SprResString(651)}));
    // Captions change, values stay.
    EXPECT_EQ(vTop->Alignment(), tavBottom);
    EXPECT_EQ(vTop->currentIndex(), 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SettingsWindowChoosers, UserPicksAreStoredAsKeysAndNumbers) {
    Pick(Get<TFontStyleComboBoxSpr>("fs", idStyle), 2);
    Pick(Get<TAlignmentComboBox>("ac", idAlign), 1);
    Pick(Get<TAlignmentVerticalComboBox>("av", idVTop), 2);
    Pick(Get<TAlignmentVerticalComboBox>("av", idVRight), 1);
    EXPECT_EQ(changes, (std::vector<Change>{{idStyle, "italic", 2},
                                            {idAlign, "right", 1},
                                            {idVTop, "center", 1},
                                            {idVRight, "bottom", 2}}));
    EXPECT_EQ(S.Item(idVTop)->ValueText, "center");
    EXPECT_EQ(S.Item(idVTop)->ValueInt, 1);
    EXPECT_EQ(S.Item(idStyle)->ValueText, "italic");
}

TEST_F(SettingsWindowChoosers, RefreshingShowsTheValuesWithoutReporting) {
    TSOWindow* w = SettingsWindowOf(S);
    // Writing to the item directly leaves the control as it was until the window is refreshed.
    S.Item(idStyle)->ValueText = "bold-italic";
    S.Item(idAlign)->ValueText = "right";
    S.Item(idVTop)->ValueText = "anything";  // top
    w->RefreshWindow();
    EXPECT_EQ(Get<TFontStyleComboBoxSpr>("fs", idStyle)->FontStyleType(), fstBoldItalic);
    EXPECT_EQ(Get<TAlignmentComboBox>("ac", idAlign)->Alignment(), taRightJustify);
    EXPECT_EQ(Get<TAlignmentVerticalComboBox>("av", idVTop)->currentIndex(), 0);
    EXPECT_TRUE(changes.empty());
    S.Item(idVTop)->ValueText = "bottom";
    // Unlike RefreshWindow, this call with true as its second argument also reports the value,
    // exactly once.
    w->RefreshItemControl(idVTop, true);
    EXPECT_EQ(changes, (std::vector<Change>{{idVTop, "bottom", 2}}));
    // No refresh follows, so the reset itself must bring the open window's choosers back to "bold"
    // and "center".
    S.ResetToDefaults();
    EXPECT_EQ(Get<TFontStyleComboBoxSpr>("fs", idStyle)->FontStyleType(), fstBold);
    EXPECT_EQ(Get<TAlignmentComboBox>("ac", idAlign)->Alignment(), taCenter);
}
