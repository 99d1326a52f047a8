// Small modal dialogs built in code each time they are shown (message form, question
// form, input dialog with its wrappers) and the framework's program message dialog.
//
// The dialogs never read the UI string table: every caption and text comes from the
// caller. Input dialogs answer the NUL text (one character with code 0, NulText()) when
// they end in any way other than their OK button; question routines take the NUL text
// for a button or check box that is not wanted.
//
// Object names inside the dialogs (for tests and for callers that look them up):
//   message form   "lb_text", "bt_ok"
//   question form  "lb_text", "cb_check", "bt_first", "bt_second", "bt_third"
//   input dialog   "lb_prompt", "ed_input" (mode 1), "cb_input" (modes 2, 3),
//                  "memo_input" (mode 4), "rb0", "rb1", ... (mode 5), "lb_header<k>",
//                  "lb_description<k>", "bt_ok", "bt_cancel"
//   question dialog (platform look) "bt_first", "bt_second", "bt_third"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "ZelControlHelpers.h"  // NulText()

using TStrArray = std::vector<std::string>;

class QLabel;

// Modal results of the dialogs.
constexpr int32_t mrNone = 0;
constexpr int32_t mrOK = 1;
constexpr int32_t mrCancel = 2;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;
constexpr int32_t mrNoToAll = 9;
constexpr int32_t mrYesToAll = 10;
constexpr int32_t mrClose = 11;

// Input dialog modes.
constexpr int32_t idmEdit = 1;
constexpr int32_t idmChoice = 2;
constexpr int32_t idmEditableChoice = 3;
constexpr int32_t idmMemo = 4;
constexpr int32_t idmRadio = 5;

// The window a dialog shown now belongs to: the active window, else a window shown that is
// no dialog; never a splash window, menu or tool tip, which close by themselves and would
// take the dialog along while its caller still runs it. Null when there is none.
QWidget* DialogOwner();

void ShowText(const std::string& ACaption, const std::string& AText, int32_t AMaxLength);
void ShowString(const std::string& AText);
void ShowMessageForm(const std::string& ACaption, const std::string& AText, const std::string& AButtonCaption);

void ShowInputBox(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                  const std::string& ACancelCaption, const std::string& ADefaultText, bool APassword,
                  std::string& AResult);
void ShowChoiceBox(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                   const std::string& ACancelCaption, const std::string& AText, const TStrArray& AItems,
                   std::string& AResult);
void ShowTextDialog(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                    const std::string& ACancelCaption, const std::string& AText, std::string& AResult);
// AItems: the list of modes 2, 3 and 5 (empty for none). ADescriptions: one text per
// group of mode 5, in order of appearance.
void ShowInputDialog(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                     const std::string& ACancelCaption, const std::string& AText, const TStrArray& AItems,
                     int32_t AMode, bool APassword, const TStrArray& ADescriptions, std::string& AResult);

// Own question form: 6 first button, 7 second, 2 third (or window closed); 10 / 9 for the
// first / second button when the check box is ticked.
int32_t ShowQuestionForm(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                         const std::string& ASecondCaption, const std::string& AThirdCaption,
                         const std::string& ACheckBoxCaption, bool AGlyphs);
// The platform's question dialog: 6, 7 or 2 for the buttons, another number otherwise.
int32_t ShowQuestionDialog(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                           const std::string& ASecondCaption, const std::string& AThirdCaption);

bool AskYesNo(const std::string& ACaption, const std::string& AText, const std::string& AYesCaption,
              const std::string& ANoCaption, bool AOwnForm = false);
int32_t AskQuestion(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                    const std::string& ASecondCaption, const std::string& AThirdCaption, bool AOwnForm = false);

// ---------------------------------------------------------------------------
// Program message dialog: typed lines stacked right of the program icon.
// ---------------------------------------------------------------------------
constexpr int32_t pmlHeading = 0;
constexpr int32_t pmlLabel = 1;
constexpr int32_t pmlEmphasised = 2;
constexpr int32_t pmlLink = 3;
constexpr int32_t pmlButton = 4;
constexpr int32_t pmlSpacer = 5;

struct TProgMessageLine {
    int32_t Kind = 0;
    std::string Text;
};

class TProgMessageDialog {
public:
    explicit TProgMessageDialog(const std::string& ATitle);
    virtual ~TProgMessageDialog();

    QPointer<QDialog> Form;
    std::vector<TProgMessageLine> Lines;
    int32_t ParagraphGap = 7;
    int32_t LineSpacing = 7;
    int32_t LabelWidth = 0;
    int32_t MinClientHeight = 50;
    std::string LinkSuffix;
    std::string Title;
    int32_t DialogWidth = 680;

    int32_t AddLine(int32_t AKind, const std::string& AText);
    void Show();

    // The address a link line opens (the completion rules of the link click).
    std::string LinkAddress(const std::string& ALinkText) const;

    void DialogClose();
    void DialogShow();
    void LinkClick(QLabel* Sender);
};

// The word of the maker's web domain that marks links to the maker's own pages.
std::string MakerSiteWord();
