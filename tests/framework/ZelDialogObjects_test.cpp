/*
 * Opens the program's modal dialogs and checks their results, geometry and key handling. A dialog
 * test hands WhenModal a callback and then calls a blocking Show or Ask function; the callback
 * receives the dialog, looks up controls by object name, and closes it so that the call can return
 * its result. The callback therefore has to be armed before each such call. Expected positions are
 * computed from the dialog's own font, with fixed pixel margins added. WebAddressOpener and the
 * layout direction are shared by the whole process, so a test that changes one sets it back.
 */
#include "ZelDialogObjects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "AdvancedMemo.h"
#include "WhenModal.h"
#include "ZelWebAddress.h"

namespace {

// Searches all descendants, not just direct children. A miss is recorded as a failure with the
// name, and null is returned; EXPECT is used because gtest's ASSERT macros need a function
// returning void. Where a control is meant to be absent, call findChild directly, or the miss
// counts as a failure.
template <class T>
T* Child(QWidget* W, const char* Name) {
    T* c = W->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(c, nullptr) << Name;
    return c;
}

// Looks for the common button base class, so one helper serves every kind of button. After a miss
// the test goes on instead of dereferencing null.
void Click(QWidget* W, const char* Name) {
    if (auto* b = Child<QAbstractButton>(W, Name)) b->click();
}

// Delivers the key to the dialog itself, regardless of which control has the focus. sendEvent runs
// the handler before it returns and takes no ownership, so the event may live on the stack.
void PressEscape(QWidget* W) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// Width in pixels of S in the widget's font. Pass the dialog when checking captions, since the
// expected widths are stated in the dialog's font.
int TextWidth(QWidget* W, const std::string& S) { return QFontMetrics(W->font()).horizontalAdvance(QString::fromStdString(S)); }

// ---------------------------------------------------------------- input box

TEST(InputDialog, InputBoxResultsForEachWayOfClosing) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        std::string expected;
    };
    // OK returns the text of the line, even when it is empty, while cancel, Escape and the window
    // frame give NulText(). Callers can so tell an empty answer from no answer.
    const std::vector<Case> cases = {
        {"ok with typed text", [](QWidget* w) { Child<QLineEdit>(w, "ed_input")->setText("Profil 2"); Click(w, "bt_ok"); }, "Profil 2"},
        {"ok with the default", [](QWidget* w) { Click(w, "bt_ok"); }, "start"},
        {"ok on an empty line", [](QWidget* w) { Child<QLineEdit>(w, "ed_input")->clear(); Click(w, "bt_ok"); }, ""},
        {"cancel button", [](QWidget* w) { Click(w, "bt_cancel"); }, NulText()},
        {"escape", [](QWidget* w) { PressEscape(w); }, NulText()},
        {"window frame", [](QWidget* w) { w->close(); }, NulText()},
    };
    for (const Case& c : cases) {
        // The start value differs from every expected one, so a path that forgets to write the
        // result fails as well.
        std::string result = "unchanged";
        WhenModal(c.act);
        ShowInputBox("Select Name", "Please enter a name for the profile.", "Save", "Cancel", "start", false, result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(InputDialog, PasswordFlagHidesTheText) {
    std::string result;
    WhenModal([](QWidget* w) {
        // The echo mode changes only what is drawn; the result below still has to be the plain
        // text.
        EXPECT_EQ(Child<QLineEdit>(w, "ed_input")->echoMode(), QLineEdit::Password);
        Click(w, "bt_ok");
    });
    ShowInputBox("c", "p", "OK", "Cancel", "secret", true, result);
    EXPECT_EQ(result, "secret");
}

TEST(InputDialog, LayoutOfPromptControlAndButtons) {
    std::string result;
    WhenModal([](QWidget* w) {
        const int H = QFontMetrics(w->font()).height();
        QLineEdit* ed = Child<QLineEdit>(w, "ed_input");
        // Three prompt lines push the edit line three line heights + 8 below the label's top.
        EXPECT_EQ(ed->y(), 3 * H + 14 + 8);
        EXPECT_EQ(ed->x(), 14);
        // The edit line spans the dialog between two margins of 14.
        EXPECT_EQ(ed->width(), w->width() - 28);
        const int Y = ed->y() + ed->height() + 14;
        QPushButton* ok = Child<QPushButton>(w, "bt_ok");
        QPushButton* cancel = Child<QPushButton>(w, "bt_cancel");
        // Both buttons share one width: the wider caption plus 40, but at least 85. A widest
        // caption of 60 pixels gives 100; one of 30 would give 70 and is raised to 85.
        const int B = std::max(85, std::max(TextWidth(w, "OK"), TextWidth(w, "Abbrechen")) + 40);
        // Placement runs from the right edge: margin 14, Cancel, gap 10, OK. With a dialog width
        // of 300 and B = 85, OK starts at 300 - 14 - 170 - 10 = 106 and Cancel at 201.
        EXPECT_EQ(ok->geometry(), QRect(w->width() - 14 - 2 * B - 10, Y, B, 27));
        EXPECT_EQ(cancel->geometry(), QRect(w->width() - 14 - B, Y, B, 27));
        // The bottom margin is 12 here, whereas the message and question forms expect 14.
        EXPECT_EQ(w->height(), Y + 27 + 12);
        EXPECT_GE(w->width(), 300);
        Click(w, "bt_cancel");
    });
    // Each CR LF pair counts as one line break, which makes three lines. The last, empty argument
    // before the flag is the default text.
    ShowInputBox("c", "line one\r\nline two\r\nline three", "OK", "Abbrechen", "", false, result);
    EXPECT_EQ(result, NulText());
}

TEST(InputDialog, NoCancelCaptionMeansNoCancelButton) {
    std::string result;
    WhenModal([](QWidget* w) {
        // Uses findChild directly because the button is expected to be missing.
        EXPECT_EQ(w->findChild<QPushButton*>("bt_cancel"), nullptr);
        QPushButton* ok = Child<QPushButton>(w, "bt_ok");
        // Without Cancel, OK moves into the outermost place at the right margin.
        EXPECT_EQ(ok->x() + ok->width(), w->width() - 14);
        Click(w, "bt_ok");
    });
    ShowInputBox("c", "", "OK", "", "x", false, result);
    EXPECT_EQ(result, "x");
}

TEST(InputDialog, ChoiceBoxPreselectsFirstAndIgnoresText) {
    const TStrArray names = {"alpha", "beta", "gamma"};
    std::string result;
    WhenModal([](QWidget* w) {
        QComboBox* cb = Child<QComboBox>(w, "cb_input");
        EXPECT_FALSE(cb->isEditable());
        EXPECT_EQ(cb->currentText(), "alpha");
        Click(w, "bt_ok");
    });
    // "gamma" is a valid item, yet "alpha" must stay selected: the text argument does not choose
    // the item here.
    ShowChoiceBox("Load", "Profile:", "OK", "Cancel", "gamma", names, result);
    EXPECT_EQ(result, "alpha");

    WhenModal([](QWidget* w) {
        Child<QComboBox>(w, "cb_input")->setCurrentIndex(1);
        Click(w, "bt_ok");
    });
    ShowChoiceBox("Load", "Profile:", "OK", "Cancel", "", names, result);
    EXPECT_EQ(result, "beta");

    // result still holds "beta" from the round before, so this also shows that cancelling
    // overwrites it.
    WhenModal([](QWidget* w) { PressEscape(w); });
    ShowChoiceBox("Load", "Profile:", "OK", "Cancel", "", names, result);
    EXPECT_EQ(result, NulText());
}

TEST(InputDialog, EditableChoiceTakesTypedText) {
    std::string result;
    WhenModal([](QWidget* w) {
        QComboBox* cb = Child<QComboBox>(w, "cb_input");
        EXPECT_TRUE(cb->isEditable());
        // The typed text matches neither item, so the result has to come from the edit part and
        // not from the list.
        cb->setEditText("typed");
        Click(w, "bt_ok");
    });
    ShowInputDialog("c", "p", "OK", "Cancel", "", {"one", "two"}, idmEditableChoice, false, {}, result);
    EXPECT_EQ(result, "typed");
}

TEST(InputDialog, ChoiceItemsWidenTheDialog) {
    // One item of 120 wide letters makes the list content, not the minimum width or the prompt,
    // decide the dialog's width.
    const std::string wide(120, 'W');
    std::string result;
    WhenModal([wide](QWidget* w) {
        EXPECT_EQ(w->width(), TextWidth(w, wide) + 80);
        Click(w, "bt_cancel");
    });
    ShowChoiceBox("c", "p", "OK", "Cancel", "", {wide}, result);
}

TEST(InputDialog, RadioGroupsWithHeadersAndDescriptions) {
    // The part before the bars is a group header, the part after them the button's caption.
    // Neighbouring items with the same header share one label, so these three items give two
    // headers.
    const TStrArray items = {"Output || Write to file", "Output || Copy to clipboard", "Other || Nothing"};
    std::string result;
    WhenModal([](QWidget* w) {
        auto* rb0 = Child<QRadioButton>(w, "rb0");
        auto* rb1 = Child<QRadioButton>(w, "rb1");
        EXPECT_EQ(rb0->text(), "Write to file");
        EXPECT_EQ(rb1->text(), "Copy to clipboard");
        EXPECT_FALSE(rb0->isChecked());
        EXPECT_TRUE(rb1->isChecked());
        auto* h0 = Child<QLabel>(w, "lb_header0");
        auto* h1 = Child<QLabel>(w, "lb_header1");
        EXPECT_EQ(h0->text(), "Output");
        EXPECT_TRUE(h0->font().bold());
        EXPECT_EQ(h1->text(), "Other");
        // Header labels are numbered by group and not by item; a third one would mean that
        // "Output" was repeated.
        EXPECT_EQ(w->findChild<QLabel*>("lb_header2"), nullptr);
        auto* d0 = Child<QLabel>(w, "lb_description0");
        EXPECT_EQ(d0->text(), "Where the words go");
        // Descriptions belong to groups as well. The call passes just one, so the second group
        // gets no label.
        EXPECT_EQ(w->findChild<QLabel*>("lb_description1"), nullptr);
        // Rows never overlap: description below header, first button below description.
        EXPECT_GE(d0->y(), h0->y() + h0->height());
        EXPECT_GE(rb0->y(), d0->y() + d0->height());
        // Buttons within a group follow each other without a gap; the next header keeps 8 pixels
        // distance.
        EXPECT_EQ(rb1->y(), rb0->y() + rb0->height());
        EXPECT_EQ(h1->y(), rb1->y() + rb1->height() + 8);
        Click(w, "bt_ok");
    });
    // The default text is compared with the whole item, header included, and so checks rb1.
    ShowInputDialog("c", "Choose:", "OK", "Cancel", items[1], items, idmRadio, false, {"Where the words go"}, result);
    EXPECT_EQ(result, items[1]);

    // Nothing selected: OK still gives the NUL text.
    WhenModal([](QWidget* w) { Click(w, "bt_ok"); });
    // The default matches no item, so no button starts out checked.
    ShowInputDialog("c", "", "OK", "Cancel", "none of them", items, idmRadio, false, {}, result);
    EXPECT_EQ(result, NulText());

    // Choosing the third button returns that whole item.
    WhenModal([](QWidget* w) {
        // With neither prompt nor description, the first button comes 2 pixels below the header,
        // which itself starts at the top margin of 14.
        EXPECT_EQ(Child<QRadioButton>(w, "rb0")->y(), 14 + Child<QLabel>(w, "lb_header0")->height() + 2);
        Child<QRadioButton>(w, "rb2")->setChecked(true);
        Click(w, "bt_ok");
    });
    // The result is "Other || Nothing" and not the bare caption, so equal captions under different
    // headers stay distinguishable.
    ShowInputDialog("c", "", "OK", "Cancel", "", items, idmRadio, false, {}, result);
    EXPECT_EQ(result, items[2]);
}

TEST(InputDialog, MemoDialogIsSizeableAndReturnsText) {
    std::string result;
    WhenModal([](QWidget* w) {
        auto* memo = Child<TAdvancedMemo>(w, "memo_input");
        QPushButton* ok = Child<QPushButton>(w, "bt_ok");
        const int W = w->width();
        EXPECT_EQ(memo->height(), 140);
        EXPECT_EQ(ok->y(), memo->y() + 140 + 10);
        EXPECT_EQ(w->minimumWidth(), W);
        // The smallest height equals the button's top position in the initial layout, less than
        // the initial height; the smallest width is the initial width.
        EXPECT_EQ(w->minimumHeight(), ok->y());
        const QRect memoBefore = memo->geometry();
        // Distance from the button's left edge to the right edge of the dialog. It has to survive
        // the resize, which shows that the button moves along and keeps its width.
        const int okRight = W - ok->x();
        // All the extra space goes to the memo: 100 pixels in width, and 60 in height, so 140
        // becomes 200.
        w->resize(W + 100, w->height() + 60);
        EXPECT_EQ(memo->width(), memoBefore.width() + 100);
        EXPECT_EQ(memo->height(), 200);
        EXPECT_EQ(W + 100 - ok->x(), okRight);
        // The CR LF pair must come back unchanged. Qt's plain text editor itself reports line
        // breaks as a single LF, so the memo's own conversion is at work here.
        memo->SetText("edited\r\nsecond");
        Click(w, "bt_ok");
    });
    ShowTextDialog("Matches", "", "OK", "Cancel", "first", result);
    EXPECT_EQ(result, "edited\r\nsecond");
}

TEST(InputDialog, TenMegabyteTextStaysUsable) {
    std::string text;
    const std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit 0123456789.\r\n";
    while (text.size() < 10u * 1024 * 1024) text += line;
    std::string result;
    WhenModal([](QWidget* w) { Click(w, "bt_ok"); });
    ShowTextDialog("Matches", "", "OK", "", text, result);
    // Every line ends in two bytes, so losing the CR would shorten the result by one byte per
    // line. Comparing sizes keeps a failure message to two numbers instead of megabytes of text.
    EXPECT_EQ(result.size(), text.size());
}

TEST(InputDialog, MegabyteSingleLineStaysUsable) {
    const std::string text(1024 * 1024, 'x');
    std::string result;
    WhenModal([](QWidget* w) {
        auto* memo = Child<TAdvancedMemo>(w, "memo_input");
        // Wrapping has to be off: laying out a million characters as wrapped rows would make each
        // edit costly.
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Ctrl+End moves to the end of the text and drops any selection. Otherwise the typed
        // letter could replace selected text, and the size would not grow by exactly one.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(memo, &end);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(memo, &key);
        Click(w, "bt_ok");
    });
    ShowTextDialog("Matches", "", "OK", "", text, result);
    EXPECT_EQ(result.size(), text.size() + 1);
}

// ---------------------------------------------------------------- message form, ShowText

TEST(MessageForm, ShowTextChoosesFormByByteLength) {
    // Tests both sides of the limit: 399 bytes are shown in a label, 400 in a memo. The length is
    // taken before the quotes are added, since 399 + 2 would already be beyond the limit.
    for (int len : {399, 400}) {
        const std::string text(len, 'a');
        bool sawMemo = false, sawLabel = false;
        QString labelText;
        // Capturing by reference works because ShowString returns only after the callback has run,
        // while these locals still exist.
        WhenModal([&](QWidget* w) {
            // Either control may rightly be missing, so Child, which reports a miss as a failure,
            // is not used.
            sawMemo = w->findChild<TAdvancedMemo*>("memo_input") != nullptr;
            if (auto* l = w->findChild<QLabel*>("lb_text")) {
                sawLabel = true;
                labelText = l->text();
            }
            Click(w, "bt_ok");
        });
        ShowString(text);
        EXPECT_EQ(sawMemo, len == 400) << len;
        EXPECT_EQ(sawLabel, len == 399) << len;
        if (sawLabel) {
            EXPECT_EQ(labelText, QString::fromStdString("\"" + text + "\""));
        }
    }
}

TEST(MessageForm, LayoutFollowsLinesAndCaption) {
    WhenModal([](QWidget* w) {
        const int H = QFontMetrics(w->font()).height();
        QPushButton* ok = Child<QPushButton>(w, "bt_ok");
        // Unlike the input dialog, this form has no lower limit of 85 for the button: caption plus
        // 40 is the whole rule.
        const int B = TextWidth(w, "Close") + 40;
        // Two text lines, the top margin of 14 and a gap of 8. A line height of 16 puts the button
        // at 32 + 22 = 54.
        const int Y = 2 * H + 14 + 8;
        // Both text lines are short, so the minimum width of 330 applies.
        EXPECT_EQ(w->width(), 330);
        EXPECT_EQ(ok->geometry(), QRect(330 - 14 - B, Y, B, 27));
        EXPECT_EQ(w->height(), Y + 27 + 14);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        Click(w, "bt_ok");
    });
    ShowMessageForm("Information", "short\r\ntext", "Close");

    const std::string wide(150, 'M');
    WhenModal([wide](QWidget* w) {
        // Once the text is wide enough, its width plus 50 replaces the minimum.
        EXPECT_EQ(w->width(), TextWidth(w, wide) + 50);
        // The form offers no close button in its frame, yet a close request from code must still
        // end the modal call.
        w->close();
    });
    ShowMessageForm("Error", wide, "OK");
}

// ---------------------------------------------------------------- question form

TEST(QuestionForm, ThreeButtonsRightAlignedInOrder) {
    WhenModal([](QWidget* w) {
        auto* b1 = Child<QPushButton>(w, "bt_first");
        auto* b2 = Child<QPushButton>(w, "bt_second");
        auto* b3 = Child<QPushButton>(w, "bt_third");
        // "Cancel" is left out because it is narrower than "Overwrite" and cannot set the common
        // width.
        const int B = std::max(TextWidth(w, "Overwrite"), TextWidth(w, "Skip")) + 40;
        // Checked from the right margin inwards with gaps of 10. For a width of 350 and B = 100
        // the buttons start at 236, 126 and 16.
        EXPECT_EQ(b3->x() + B, w->width() - 14);
        EXPECT_EQ(b2->x() + B + 10, b3->x());
        EXPECT_EQ(b1->x() + B + 10, b2->x());
        for (auto* b : {b1, b2, b3}) {
            EXPECT_EQ(b->width(), B);
            EXPECT_EQ(b->height(), 27);
            EXPECT_EQ(b->y(), b1->y());
        }
        EXPECT_EQ(w->height(), b1->y() + 27 + 14);
        EXPECT_EQ(w->width(), 350);
        Click(w, "bt_third");
    });
    // NulText() in place of a caption leaves that control out, here the check box.
    EXPECT_EQ(ShowQuestionForm("Q", "Replace?", "Overwrite", "Skip", "Cancel", NulText(), true), mrCancel);
}

TEST(QuestionForm, ResultsForButtonsKeysAndCheckBox) {
    struct Case {
        const char* name;
        bool third, check;
        std::function<void(QWidget*)> act;
        int32_t expected;
    };
    // Escape stands for the last button, so its result depends on whether there is a third one.
    // The window frame gives mrCancel even with two buttons. A ticked box turns yes and no into
    // their "to all" forms but leaves the third button's result alone.
    const std::vector<Case> cases = {
        {"first", false, false, [](QWidget* w) { Click(w, "bt_first"); }, mrYes},
        {"second", false, false, [](QWidget* w) { Click(w, "bt_second"); }, mrNo},
        {"escape with two buttons picks the second", false, false, [](QWidget* w) { PressEscape(w); }, mrNo},
        {"escape with three buttons picks the third", true, false, [](QWidget* w) { PressEscape(w); }, mrCancel},
        {"window frame", false, false, [](QWidget* w) { w->close(); }, mrCancel},
        {"first to all", true, true, [](QWidget* w) { Child<QCheckBox>(w, "cb_check")->setChecked(true); Click(w, "bt_first"); }, mrYesToAll},
        {"second to all", true, true, [](QWidget* w) { Child<QCheckBox>(w, "cb_check")->setChecked(true); Click(w, "bt_second"); }, mrNoToAll},
        {"third ignores check", true, true, [](QWidget* w) { Child<QCheckBox>(w, "cb_check")->setChecked(true); Click(w, "bt_third"); }, mrCancel},
        {"unticked check", true, true, [](QWidget* w) { Click(w, "bt_second"); }, mrNo},
    };
    for (const Case& c : cases) {
        WhenModal(c.act);
        // The two flags decide between a real caption and NulText(), so one call covers the forms
        // with and without the third button and the check box.
        const int32_t r = ShowQuestionForm("Q", "Text", "Yes", "No", c.third ? "Cancel" : NulText(),
                                           c.check ? "For all files" : NulText(), false);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(QuestionForm, LongLinesWrapAtEightyCharacters) {
    std::string text;
    // 30 times 5 characters make 150, too long for one line of 80 but short enough for two, hence
    // exactly one line break below.
    for (int i = 0; i < 30; ++i) text += "word ";
    WhenModal([](QWidget* w) {
        const QString shown = Child<QLabel>(w, "lb_text")->text();
        EXPECT_EQ(shown.count('\n'), 1);
        for (const QString& l : shown.split('\n')) EXPECT_LE(l.size(), 80);
        const int H = QFontMetrics(w->font()).height();
        // The question form keeps 8 pixels more between text and buttons than the message form
        // does.
        EXPECT_EQ(Child<QPushButton>(w, "bt_first")->y(), 2 * H + 14 + 8 + 8);
        Click(w, "bt_first");
    });
    EXPECT_EQ(ShowQuestionForm("Q", text, "Yes", "No", NulText(), NulText(), true), mrYes);
}

// ---------------------------------------------------------------- AskYesNo / AskQuestion

TEST(Ask, BothRoutesMapButtons) {
    // false takes the QMessageBox route, true the other one. Both must use the same button names,
    // or the shared callbacks would find nothing to click.
    for (bool own : {false, true}) {
        WhenModal([](QWidget* w) { Click(w, "bt_first"); });
        EXPECT_TRUE(AskYesNo("Confirmation", "Delete?", "Yes", "No", own)) << own;
        WhenModal([](QWidget* w) { Click(w, "bt_second"); });
        EXPECT_FALSE(AskYesNo("Confirmation", "Delete?", "Yes", "No", own)) << own;
        WhenModal([](QWidget* w) { PressEscape(w); });
        EXPECT_FALSE(AskYesNo("Confirmation", "Delete?", "Yes", "No", own)) << own;
        // Closing the frame counts as no: just the first button gives true.
        WhenModal([](QWidget* w) { w->close(); });
        EXPECT_FALSE(AskYesNo("Confirmation", "Delete?", "Yes", "No", own)) << own;

        WhenModal([](QWidget* w) { Click(w, "bt_first"); });
        // The results are compared as bare numbers, so both routes must agree on them. Escape
        // gives the same value as the third button.
        EXPECT_EQ(AskQuestion("Q", "Save?", "Save", "Discard", "Cancel", own), 6) << own;
        WhenModal([](QWidget* w) { Click(w, "bt_second"); });
        EXPECT_EQ(AskQuestion("Q", "Save?", "Save", "Discard", "Cancel", own), 7) << own;
        WhenModal([](QWidget* w) { Click(w, "bt_third"); });
        EXPECT_EQ(AskQuestion("Q", "Save?", "Save", "Discard", "Cancel", own), 2) << own;
        WhenModal([](QWidget* w) { PressEscape(w); });
        EXPECT_EQ(AskQuestion("Q", "Save?", "Save", "Discard", "Cancel", own), 2) << own;
    }
}

TEST(Ask, PlatformDialogShowsCaptions) {
    WhenModal([](QWidget* w) {
        // qobject_cast yields null for any other class, so this proves which route was taken.
        EXPECT_NE(qobject_cast<QMessageBox*>(w), nullptr);
        EXPECT_EQ(w->windowTitle(), "Confirmation");
        // The captions passed in must appear as they are, instead of the platform's standard
        // button texts.
        EXPECT_EQ(Child<QPushButton>(w, "bt_first")->text(), "Ja");
        EXPECT_EQ(Child<QPushButton>(w, "bt_second")->text(), "Nein");
        EXPECT_EQ(w->findChild<QPushButton*>("bt_third"), nullptr);
        Click(w, "bt_second");
    });
    EXPECT_FALSE(AskYesNo("Confirmation", "Wirklich?", "Ja", "Nein", false));
}

// ---------------------------------------------------------------- program message dialog

TEST(ProgMessageDialog, LinkAddresses) {
    TProgMessageDialog d("About");
    d.LinkSuffix = "?ref=x";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"example.org/page", "http://www.example.org/page"},
        {"www.example.org", "http://www.example.org"},
        {"fr.example.org/a", "http://fr.example.org/a"},
        {"https://example.org/x - the description", "https://example.org/x"},
        {"http://example.org", "http://example.org"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"lexavo.example/help", "http://www.lexavo.example/help?ref=x"},
        {"LEXAVO.example/help", "http://www.LEXAVO.example/help?ref=x"},
        {"lexavo.example/help#top", "http://www.lexavo.example/help#top"},
        {"shop.de&x=1", "http://www.shop.de/&x=1"},
        {"shop.com&x=1", "http://www.shop.com/&x=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(d.LinkAddress(c.in), c.out) << c.in;
}

TEST(ProgMessageDialog, EmptyDialogKeepsMinimumHeight) {
    TProgMessageDialog d("Empty");
    WhenModal([](QWidget* w) {
        EXPECT_EQ(w->height(), 50);
        EXPECT_EQ(w->width(), 680);
        w->close();
    });
    d.Show();
    EXPECT_EQ(d.Form, nullptr);  // the form freed itself
    // Lines start at x = 100, as the next test shows, so a label of 560 ends at 660 and leaves 20
    // of the 680 pixels free.
    EXPECT_EQ(d.LabelWidth, 560);
}

TEST(ProgMessageDialog, LinesStackAndButtonCloses) {
    TProgMessageDialog d("News");
    d.AddLine(pmlHeading, "Heading");
    d.AddLine(pmlLabel, "A label with some text that is long enough to be wrapped more than once, since "
                        "the label is only 560 pixels wide and this text goes on and on and on and on.");
    d.AddLine(pmlEmphasised, "Important");
    d.AddLine(pmlSpacer, "");
    // AddLine returns the zero-based index of the new line, which also forms the widget's name:
    // the fifth line is "line4".
    EXPECT_EQ(d.AddLine(pmlLink, "example.org/news"), 4);
    // An unknown kind creates no widget but still uses up index 5, which is why the button is
    // called "line6".
    d.AddLine(99, "skipped");
    d.AddLine(pmlButton, "Close");
    std::vector<std::string> opened;
    // Records addresses instead of opening a browser. The lambda refers to the local vector, so
    // the global must be cleared before the test returns.
    WebAddressOpener = [&opened](const std::string& u) { opened.push_back(u); return true; };
    WhenModal([](QWidget* w) {
        QWidget* heading = Child<QWidget>(w, "line0");
        QWidget* label = Child<QWidget>(w, "line1");
        QWidget* emph = Child<QWidget>(w, "line2");
        QLabel* link = Child<QLabel>(w, "line4");
        QWidget* button = Child<QWidget>(w, "line6");
        EXPECT_EQ(w->findChild<QWidget*>("line5"), nullptr);
        EXPECT_EQ(heading->pos(), QPoint(100, 25));
        EXPECT_EQ(label->width(), 560);
        // Two margins of 7 lie between the lines, one below the heading and one above the label.
        EXPECT_GE(label->y(), heading->y() + heading->height() + 7 + 7);
        EXPECT_GT(emph->y(), label->y() + label->height());
        EXPECT_GT(button->y(), link->y());
        EXPECT_GT(w->height(), button->y() + button->height());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        // A click needs both events at a point inside the label. The held buttons differ: left
        // during the press, none once it is released.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &press);
        QApplication::sendEvent(link, &release);
        static_cast<QPushButton*>(button)->click();
    });
    d.Show();
    WebAddressOpener = nullptr;
    // ASSERT, because the next line reads the first element and must not run on an empty vector.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://www.example.org/news");
}

TEST(WebAddress, OnlyKnownSchemesOpen) {
    std::vector<std::string> opened;
    WebAddressOpener = [&opened](const std::string& u) { opened.push_back(u); return true; };
    EXPECT_TRUE(OpenWebAddress("https://example.org"));
    EXPECT_TRUE(OpenWebAddress("HTTP://example.org"));
    EXPECT_TRUE(OpenWebAddress("mailto:a@example.org"));
    EXPECT_TRUE(OpenWebAddress("file:///tmp/x.txt"));
    // Schemes outside the accepted ones are refused, and so is an address without a scheme:
    // completing it is the job of LinkAddress, not of OpenWebAddress.
    EXPECT_FALSE(OpenWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(OpenWebAddress("ftp://example.org"));
    EXPECT_FALSE(OpenWebAddress("example.org"));
    WebAddressOpener = nullptr;
    // The four accepted addresses reached the opener, and the three refused ones did not.
    EXPECT_EQ(opened.size(), 4u);
}

} // namespace

TEST(InputDialog, RightToLeftMirrorsThePlacedControls) {
    // Applies to the whole application, so it is set back after the dialog; otherwise later tests
    // would measure mirrored layouts.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    std::string result;
    WhenModal([](QWidget* w) {
        QLineEdit* ed = Child<QLineEdit>(w, "ed_input");
        QPushButton* ok = Child<QPushButton>(w, "bt_ok");
        QPushButton* cancel = Child<QPushButton>(w, "bt_cancel");
        QLabel* prompt = Child<QLabel>(w, "lb_prompt");
        // The edit line fills the space between both margins and therefore looks the same in
        // either direction.
        EXPECT_EQ(ed->x(), 14);
        EXPECT_EQ(ed->x() + ed->width(), w->width() - 14);
        // The buttons sit at the left edge, OK outermost on the reading side.
        EXPECT_EQ(cancel->x(), 14);
        EXPECT_GT(ok->x(), cancel->x());
        // The prompt now ends at the right margin, where right-to-left reading starts.
        EXPECT_EQ(prompt->x() + prompt->width(), w->width() - 14);
        Click(w, "bt_ok");
    });
    ShowInputBox("c", "prompt", "OK", "Cancel", "x", false, result);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(result, "x");
}
