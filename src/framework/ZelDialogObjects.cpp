/*
 * Builds modal dialogs from plain strings, runs them and turns the way they end into a result
 * number or text. The thin wrappers choose a mode or a form and pass everything on to the
 * functions that do the work. Those compute each position in pixels from font metrics, going down
 * the window with a running Y, then fix the window size, centre it and call exec(). TCodeDialog
 * supplies the Escape handling, the resizing and the right-to-left mirroring for them, while
 * ShowQuestionDialog uses QMessageBox instead. The dialogs live on the stack, so answers are read
 * from the controls before the function returns.
 */
#include "ZelDialogObjects.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "AdvancedMemo.h"
#include "ZelBasic.h"

namespace {

constexpr int cMargin = 14;
constexpr int cGap = 8;
// MakeButton gives buttons this height and the dialogs add it again to find their own height, so
// both must keep using the one constant.
constexpr int cButtonHeight = 27;
constexpr int cButtonDistance = 10;

// The length is passed explicitly, so a NUL character inside the text does not end it.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// A dialog built in code. Escape picks the cancel button's result; closing by the window
// frame (and every other reject) counts as cancel.
class TCodeDialog : public QDialog {
public:
    explicit TCodeDialog(QWidget* Parent) : QDialog(Parent) {}

    // Used for the Escape key only; ShowQuestionForm changes it to match its last button.
    int EscapeResult = mrCancel;

    // Original is the rectangle at the time of the Anchor call. Every later placement is computed
    // from it, so rounding or repeated resizing cannot build up an error. The control is not owned
    // here.
    struct TAnchored {
        QWidget* Control;
        bool StretchWidth, StretchHeight;  // anchored to both sides
        bool Right, Bottom;                // anchored to the right / bottom only
        QRect Original;
    };
    std::vector<TAnchored> Anchored;
    // Invalid until FixClientSize sets it; while it is invalid PlaceControls takes the size
    // difference as 0.
    QSize OriginalClient;

    // Call this after the control has its final geometry, because the geometry is captured here.
    // Stretching takes precedence over moving in the same direction.
    void Anchor(QWidget* C, bool StretchW, bool StretchH, bool Right, bool Bottom) {
        Anchored.push_back({C, StretchW, StretchH, Right, Bottom, C->geometry()});
    }

    // QDialog's own reject() would end with 0, but the callers compare with mrCancel, which is 2.
    void reject() override { done(mrCancel); }

protected:
    // Escape is taken before the base class sees it, since the base would call reject() and lose
    // EscapeResult. The keypad flag is ignored; Escape with another modifier goes to the base
    // class.
    void keyPressEvent(QKeyEvent* E) override {
        if (E->key() == Qt::Key_Escape && (E->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            done(EscapeResult);
            return;
        }
        QDialog::keyPressEvent(E);
    }
    // The places are recorded at the first show, when all controls exist. Recording them again at
    // a later show could pick up rectangles that are already mirrored and mirror them twice. Child
    // windows are left out because their geometry is not relative to this dialog.
    void showEvent(QShowEvent* E) override {
        // The controls are placed left to right; their places are kept and mirrored for
        // right-to-left reading.
        if (Placed.empty())
            for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (!c->isWindow()) Placed.push_back({c, c->geometry()});
        PlaceControls();
        QDialog::showEvent(E);
    }
    void resizeEvent(QResizeEvent* E) override {
        QDialog::resizeEvent(E);
        PlaceControls();
    }
    void changeEvent(QEvent* E) override {
        QDialog::changeEvent(E);
        if (E->type() == QEvent::LayoutDirectionChange) PlaceControls();
    }

private:
    struct TPlaced {
        QWidget* Control;
        QRect Logical;
    };
    std::vector<TPlaced> Placed;

    // Works from stored rectangles, not from current ones, so calling it again at the same size
    // and direction gives the same layout. If a memo dialog opened 300 wide is dragged to 400, dw
    // is 100: the memo grows from 272 to 372 and the buttons move 100 to the right.
    void PlaceControls() {
        const int dw = OriginalClient.isValid() ? width() - OriginalClient.width() : 0;
        const int dh = OriginalClient.isValid() ? height() - OriginalClient.height() : 0;
        auto place = [&](QWidget* C, QRect r) {
            // Mirrors within the current width: in a window 300 wide, a button 85 wide at left 201
            // goes to 300 - 201 - 85 = 14, the margin on the other side.
            if (isRightToLeft()) r.moveLeft(width() - r.left() - r.width());
            C->setGeometry(r);
        };
        // Remembers the anchored controls, so that the second loop does not put them back to their
        // first-show rectangles. Within this method the name hides QDialog::done.
        std::vector<QWidget*> done;
        for (const TAnchored& a : Anchored) {
            QRect r = a.Original;
            if (a.StretchWidth) r.setWidth(r.width() + dw);
            else if (a.Right) r.moveLeft(r.left() + dw);
            if (a.StretchHeight) r.setHeight(r.height() + dh);
            else if (a.Bottom) r.moveTop(r.top() + dh);
            if (OriginalClient.isValid() || isRightToLeft()) place(a.Control, r);
            done.push_back(a.Control);
        }
        if (!isRightToLeft()) return;
        for (const TPlaced& p : Placed)
            if (std::find(done.begin(), done.end(), p.Control) == done.end()) place(p.Control, p.Logical);
    }
};

// A splash window, a menu or a tool tip goes away by itself (when its time is up, when the
// pointer moves on) and takes its child windows along.
bool ClosesByItself(const QWidget* W) {
    // Qt's window types share bits, so the whole type is compared; a bit test for Qt::Popup would
    // also catch tool windows.
    const Qt::WindowType type = W->windowType();
    return type == Qt::SplashScreen || type == Qt::Popup || type == Qt::ToolTip;
}

// The small glyphs of the OK and Cancel buttons ("icon_ok_small", "icon_cancel_small").
QIcon Glyph(bool AOK) {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (AOK) {
        p.setPen(QPen(QColor(0x2E, 0x8B, 0x2E), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 10.5), QPointF(11.5, 3.5)}));
    } else {
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
    }
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    QIcon icon(pm);
    return icon;
}

void SetupForm(TCodeDialog& D, const std::string& ACaption, bool ASizeable) {
    D.setWindowTitle(Q(ACaption));
    // CustomizeWindowHint switches off the default decorations, so the title bar gets only what is
    // listed here and no close button is requested.
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    D.setWindowFlags(f);
    D.setSizeGripEnabled(ASizeable);
    D.setModal(true);
}

// Call this once the controls are laid out, since H follows from them, and before centring, which
// reads the dialog's size. W and H also become the baseline for the differences in PlaceControls.
void FixClientSize(TCodeDialog& D, int W, int H, bool ASizeable) {
    if (ASizeable) D.resize(W, H);
    else D.setFixedSize(W, H);
    D.OriginalClient = QSize(W, H);
}

void CentreOnScreen(QWidget& D) {
    QScreen* s = D.screen() ? D.screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->availableGeometry();
    // Adding the origin of the area matters with several screens: on one that starts at x 1920 and
    // is 1920 wide, a dialog 330 wide goes to 1920 + 795 = 2715.
    D.move(g.x() + (g.width() - D.width()) / 2, g.y() + (g.height() - D.height()) / 2);
}

// Uses the owner's outer frame, and falls back to the screen when the dialog has no parent.
void CentreOnMainForm(QWidget& D) {
    QWidget* p = D.parentWidget();
    if (!p) {
        CentreOnScreen(D);
        return;
    }
    const QRect g = p->window()->frameGeometry();
    D.move(g.x() + (g.width() - D.width()) / 2, g.y() + (g.height() - D.height()) / 2);
}

// AOKGlyph counts only when AGlyph is set. The button belongs to Parent, which deletes it.
QPushButton* MakeButton(QWidget* Parent, const char* Name, const std::string& ACaption, bool AGlyph, bool AOKGlyph,
                        int Left, int Top, int Width) {
    auto* b = new QPushButton(Q(ACaption), Parent);
    b->setObjectName(QString::fromLatin1(Name));
    if (AGlyph) {
        b->setIcon(Glyph(AOKGlyph));
        b->setIconSize(QSize(14, 14));
    }
    b->setGeometry(Left, Top, Width, cButtonHeight);
    return b;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Name, const QString& Text, int Left, int Top, int Width,
                  int Height) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    // Without this, Qt would guess the format and could render a caller's text containing tags as
    // markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(Left, Top, Width, Height);
    return l;
}

constexpr size_t cLongLineNoWrap = 100000;

// Counts bytes, not characters, so text outside ASCII reaches cLongLineNoWrap with fewer visible
// characters. The final max covers a last line without a line end: "a\nbcd" gives 3.
size_t LongestLineLength(const std::string& S) {
    size_t longest = 0, current = 0;
    for (char c : S) {
        if (c == '\n' || c == '\r') {
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return std::max(longest, current);
}

// The lines of a text for display in one label (line ends as the label shows them).
QString DisplayText(const TStrArray& Lines) {
    QStringList l;
    for (const std::string& s : Lines) l << Q(s);
    return l.join(QLatin1Char('\n'));
}

} // namespace

QWidget* DialogOwner() {
    // An active dialog is accepted as owner, so a dialog opened from another one belongs to it.
    // The fallback below passes over dialogs and takes the first window that fits.
    if (QWidget* w = QApplication::activeWindow(); w && !ClosesByItself(w)) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w) == nullptr && w->isWindow() && !ClosesByItself(w)) return w;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Wrappers
// ---------------------------------------------------------------------------

void ShowText(const std::string& ACaption, const std::string& AText, int32_t AMaxLength) {
    // The limit is exclusive and in bytes: from ShowString, 399 bytes appear in quotes in the
    // message form and 400 go to the memo dialog. The signed comparison makes a negative limit
    // choose the memo, where an unsigned one would turn it into a huge number.
    if (static_cast<int64_t>(AText.size()) < AMaxLength) {
        ShowMessageForm(ACaption, "\"" + AText + "\"", "OK");
    } else {
        std::string ignored;
        // The empty cancel caption suppresses the Cancel button, and whatever the user edits in
        // the memo is dropped.
        ShowTextDialog(ACaption, "", "", "", AText, ignored);
    }
}

void ShowString(const std::string& AText) { ShowText("String", AText, 400); }

// Of the wrappers around ShowInputDialog, this one alone passes a password flag on; the others fix
// it to false.
void ShowInputBox(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                  const std::string& ACancelCaption, const std::string& ADefaultText, bool APassword,
                  std::string& AResult) {
    ShowInputDialog(ACaption, APrompt, AOKCaption, ACancelCaption, ADefaultText, {}, idmEdit, APassword, {},
                    AResult);
}

void ShowChoiceBox(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                   const std::string& ACancelCaption, const std::string& AText, const TStrArray& AItems,
                   std::string& AResult) {
    ShowInputDialog(ACaption, APrompt, AOKCaption, ACancelCaption, AText, AItems, idmChoice, false, {}, AResult);
}

void ShowTextDialog(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                    const std::string& ACancelCaption, const std::string& AText, std::string& AResult) {
    ShowInputDialog(ACaption, APrompt, AOKCaption, ACancelCaption, AText, {}, idmMemo, false, {}, AResult);
}

// Only the first button gives true. The second button, Escape and closing the window all come out
// as false, whichever dialog is used.
bool AskYesNo(const std::string& ACaption, const std::string& AText, const std::string& AYesCaption,
              const std::string& ANoCaption, bool AOwnForm) {
    if (AOwnForm)
        return ShowQuestionForm(ACaption, AText, AYesCaption, ANoCaption, NulText(), NulText(), true) == mrYes;
    return ShowQuestionDialog(ACaption, AText, AYesCaption, ANoCaption, NulText()) == mrYes;
}

// The own form gets no check box here, so its "to all" results 9 and 10 cannot occur.
int32_t AskQuestion(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                    const std::string& ASecondCaption, const std::string& AThirdCaption, bool AOwnForm) {
    if (AOwnForm)
        return ShowQuestionForm(ACaption, AText, AFirstCaption, ASecondCaption, AThirdCaption, NulText(), true);
    return ShowQuestionDialog(ACaption, AText, AFirstCaption, ASecondCaption, AThirdCaption);
}

// ---------------------------------------------------------------------------
// Message form
// ---------------------------------------------------------------------------

void ShowMessageForm(const std::string& ACaption, const std::string& AText, const std::string& AButtonCaption) {
    TCodeDialog form(DialogOwner());
    SetupForm(form, ACaption, false);
    const QFontMetrics fm(form.font());

    TStrArray lines;
    ExplodeLines(lines, AText);
    int W = 330, H = 0;
    for (const std::string& l : lines) {
        W = std::max(W, fm.horizontalAdvance(Q(l)) + 50);
        H = std::max(H, fm.height());
    }
    const int n = static_cast<int>(lines.size());
    MakeLabel(&form, QStringLiteral("lb_text"), DisplayText(lines), cMargin, cMargin, W - 2 * cMargin, n * H);

    const int Y = n * H + cMargin + cGap;
    const int B = fm.horizontalAdvance(Q(AButtonCaption)) + 40;
    QPushButton* ok = MakeButton(&form, "bt_ok", AButtonCaption, true, true, W - cMargin - B, Y, B);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOK); });

    FixClientSize(form, W, Y + cButtonHeight + cMargin, false);
    CentreOnScreen(form);
    // The result is not looked at: OK, Escape and closing the window mean the same here.
    form.exec();
}

// ---------------------------------------------------------------------------
// Question form and the platform question dialog
// ---------------------------------------------------------------------------

int32_t ShowQuestionForm(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                         const std::string& ASecondCaption, const std::string& AThirdCaption,
                         const std::string& ACheckBoxCaption, bool AGlyphs) {
    TCodeDialog form(DialogOwner());
    SetupForm(form, ACaption, false);
    const QFontMetrics fm(form.font());

    TStrArray raw;
    ExplodeLines(raw, AText);
    // The text is wrapped before it is measured, so that W, n and the label all refer to the same
    // lines.
    const TStrArray lines = WrapLines(80, TByteSet{' '}, raw);
    int W = 350, H = 0;
    for (const std::string& l : lines) {
        W = std::max(W, fm.horizontalAdvance(Q(l)) + 50);
        H = std::max(H, fm.height());
    }
    const int n = static_cast<int>(lines.size());
    MakeLabel(&form, QStringLiteral("lb_text"), DisplayText(lines), cMargin, cMargin, W - 2 * cMargin, n * H);
    int Y = n * H + cMargin + cGap;

    QCheckBox* check = nullptr;
    // Only the NUL text means no check box; an empty caption still creates one without a label.
    if (ACheckBoxCaption != NulText()) {
        check = new QCheckBox(Q(ACheckBoxCaption), &form);
        check->setObjectName(QStringLiteral("cb_check"));
        const QSize sh = check->sizeHint();
        check->setGeometry(cMargin, Y, std::min(sh.width(), W - 2 * cMargin), sh.height());
        Y += check->height() + cGap;
    }
    Y += cGap;

    const int B = std::max(fm.horizontalAdvance(Q(AFirstCaption)), fm.horizontalAdvance(Q(ASecondCaption))) + 40;
    const bool third = AThirdCaption != NulText();
    // The first two buttons move left by one button and one gap to make room for a third. With W
    // 350 and B 100 they stand at 126 and 236; with a third button the three stand at 16, 126 and
    // 236.
    const int shift = third ? B + cButtonDistance : 0;

    QPushButton* b1 = MakeButton(&form, "bt_first", AFirstCaption, AGlyphs, true,
                                 W - cMargin - 2 * B - cButtonDistance - shift, Y, B);
    b1->setDefault(true);
    QObject::connect(b1, &QPushButton::clicked, &form, [&form] { form.done(mrYes); });
    QPushButton* b2 = MakeButton(&form, "bt_second", ASecondCaption, AGlyphs, false, W - cMargin - B - shift, Y, B);
    QObject::connect(b2, &QPushButton::clicked, &form, [&form] { form.done(mrNo); });
    // With two buttons Escape answers No, while any other reject still gives mrCancel. A third
    // button takes Escape over below.
    form.EscapeResult = mrNo;
    if (third) {
        QPushButton* b3 = MakeButton(&form, "bt_third", AThirdCaption, AGlyphs, false, W - cMargin - B, Y, B);
        QObject::connect(b3, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
        form.EscapeResult = mrCancel;
    }

    FixClientSize(form, W, Y + cButtonHeight + cMargin, false);
    CentreOnMainForm(form);
    int32_t result = form.exec();
    // A ticked box turns 6 into 10 and 7 into 9. A cancelled question stays 2, so it can never be
    // applied to all. The box is read while the form still exists.
    if (result != mrCancel && check && check->isChecked()) {
        if (result == mrYes) result = mrYesToAll;
        else if (result == mrNo) result = mrNoToAll;
    }
    return result;
}

int32_t ShowQuestionDialog(const std::string& ACaption, const std::string& AText, const std::string& AFirstCaption,
                           const std::string& ASecondCaption, const std::string& AThirdCaption) {
    QMessageBox box(QMessageBox::Question, Q(ACaption), Q(AText), QMessageBox::NoButton, DialogOwner());
    box.setTextFormat(Qt::PlainText);
    QPushButton* b1 = box.addButton(Q(AFirstCaption), QMessageBox::YesRole);
    b1->setObjectName(QStringLiteral("bt_first"));
    QPushButton* b2 = box.addButton(Q(ASecondCaption), QMessageBox::NoRole);
    b2->setObjectName(QStringLiteral("bt_second"));
    QPushButton* b3 = nullptr;
    if (AThirdCaption != NulText()) {
        b3 = box.addButton(Q(AThirdCaption), QMessageBox::RejectRole);
        b3->setObjectName(QStringLiteral("bt_third"));
        // Set explicitly, so that Escape does not depend on the button Qt would choose from the
        // roles.
        box.setEscapeButton(b3);
    } else {
        // Escape and the window frame give the second button's answer.
        box.setEscapeButton(b2);
    }
    box.setDefaultButton(b1);
    box.exec();
    // The dialog's own results are 26, 27 and 22; the caller sees them less 20.
    int32_t r = mrCancel;
    // For buttons added by caption exec() returns an opaque value, so the answer is found by
    // comparing button pointers.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == b1) r = 26;
    else if (clicked == b2) r = 27;
    else if (b3 && clicked == b3) r = 22;
    // 26, 27 and 22 become mrYes, mrNo and mrCancel. If no button matched, r is still 2 and the
    // result is -18, which equals none of the mr constants.
    return r - 20;
}

// ---------------------------------------------------------------------------
// Input dialog
// ---------------------------------------------------------------------------

void ShowInputDialog(const std::string& ACaption, const std::string& APrompt, const std::string& AOKCaption,
                     const std::string& ACancelCaption, const std::string& AText, const TStrArray& AItems,
                     int32_t AMode, bool APassword, const TStrArray& ADescriptions, std::string& AResult) {
    // Set first, so that every way out except OK leaves the NUL text. AResult must not be the same
    // object as one of the input strings, because they are read after this.
    AResult = NulText();
    const bool memoMode = AMode == idmMemo;
    TCodeDialog form(DialogOwner());
    SetupForm(form, ACaption, memoMode);
    const QFontMetrics fm(form.font());

    // No prompt, no prompt row: the control starts at the top margin.
    TStrArray promptLines;
    if (!TrimStr(APrompt).empty()) ExplodeLines(promptLines, TrimStr(APrompt));
    int W = 300, H = 0;
    for (const std::string& l : promptLines) {
        W = std::max(W, fm.horizontalAdvance(Q(l)) + 50);
        H = std::max(H, fm.height());
    }
    // Beyond the item's text, 80 less the two margins leaves 52 pixels for the frame and the
    // drop-down arrow.
    if (AMode == idmChoice || AMode == idmEditableChoice)
        for (const std::string& item : AItems) W = std::max(W, fm.horizontalAdvance(Q(item)) + 80);
    const int contentWidth = W - 2 * cMargin;
    const int nPrompt = static_cast<int>(promptLines.size());

    {
        // The label is made even for a blank prompt, so "lb_prompt" can always be found; H is 0
        // then and so is the label's height.
        TStrArray shown;
        ExplodeLines(shown, APrompt);
        MakeLabel(&form, QStringLiteral("lb_prompt"), DisplayText(shown), cMargin, cMargin, contentWidth,
                  std::max(nPrompt, static_cast<int>(shown.size())) * H);
    }
    const int Y0 = nPrompt == 0 ? cMargin : nPrompt * H + cMargin + cGap;
    int Y = Y0;

    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    TAdvancedMemo* memo = nullptr;
    switch (AMode) {
    case idmEdit: {
        edit = new QLineEdit(Q(AText), &form);
        edit->setObjectName(QStringLiteral("ed_input"));
        // Only the display is masked; text() still returns what was typed.
        if (APassword) edit->setEchoMode(QLineEdit::Password);
        edit->setGeometry(cMargin, Y0, contentWidth, edit->sizeHint().height());
        Y = edit->y() + edit->height() + cMargin;
        break;
    }
    case idmChoice:
    case idmEditableChoice: {
        combo = new QComboBox(&form);
        combo->setObjectName(QStringLiteral("cb_input"));
        combo->setEditable(AMode == idmEditableChoice);
        for (const std::string& item : AItems) combo->addItem(Q(item));
        if (!AItems.empty()) combo->setCurrentIndex(0);
        combo->setGeometry(cMargin, Y0, contentWidth, combo->sizeHint().height());
        Y = combo->y() + combo->height() + cMargin;
        break;
    }
    case idmMemo: {
        memo = new TAdvancedMemo(&form);
        memo->setObjectName(QStringLiteral("memo_input"));
        // Wrapping one line of hundreds of thousands of characters takes the editor minutes;
        // such texts are shown unwrapped, with a horizontal scroll bar.
        if (LongestLineLength(AText) > cLongLineNoWrap) memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The wrap mode has to be settled before this, so that a very long line is not laid out
        // wrapped first.
        memo->SetText(AText);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        memo->setGeometry(cMargin, Y0, contentWidth, 140);
        Y = memo->y() + 140 + cGap + 2;
        break;
    }
    // Items may read "Header||Text". "Size||Small", "Size||Large", "Color||Red" give the headings
    // Size and Color over rb0, rb1 and rb2. Only a change from the previous header starts a
    // heading, so a header that returns after another one is shown again and uses up the next
    // description. An item without "||" gets no heading and leaves the current header in force.
    case idmRadio: {
        int R = APrompt.empty() ? cMargin : Y0;
        std::string previousHeader;
        bool haveHeader = false;
        size_t group = 0;
        for (size_t k = 0; k < AItems.size(); ++k) {
            const std::string& item = AItems[k];
            std::string text = item;
            const size_t sep = item.find("||");
            if (sep != std::string::npos) {
                const std::string header = TrimStr(item.substr(0, sep));
                text = TrimStr(item.substr(sep + 2));
                if (header != previousHeader) {
                    if (haveHeader) R += cGap;
                    QLabel* hl = MakeLabel(&form, QStringLiteral("lb_header%1").arg(group), Q(header), cMargin, R,
                                           contentWidth, 0);
                    QFont bold = hl->font();
                    bold.setBold(true);
                    hl->setFont(bold);
                    hl->setWordWrap(false);
                    // Sized after the bold font is set, since bold text is wider; the height of 0
                    // given above is only provisional.
                    hl->adjustSize();
                    R += hl->height() + 2;
                    if (group < ADescriptions.size()) {
                        TStrArray dl;
                        ExplodeLines(dl, ADescriptions[group]);
                        QLabel* d = MakeLabel(&form, QStringLiteral("lb_description%1").arg(group), DisplayText(dl),
                                              cMargin, R, contentWidth, 0);
                        d->setWordWrap(false);
                        d->adjustSize();
                        // The label is as high as all its lines; the next row starts below it.
                        R += d->height() + 2 + cGap;
                    }
                    previousHeader = header;
                    haveHeader = true;
                    ++group;
                }
            }
            auto* rb = new QRadioButton(Q(text), &form);
            // The number in the name is the index in AItems; reading the answer after exec()
            // relies on it.
            rb->setObjectName(QStringLiteral("rb%1").arg(k));
            const QSize sh = rb->sizeHint();
            rb->setGeometry(cMargin, R, std::min(sh.width(), contentWidth), sh.height());
            // Compares the whole item, header included, so AText must be "Size||Large" to
            // preselect Large. The buttons share one parent and exclude each other across all
            // headings.
            rb->setChecked(item == AText);
            R += rb->height();
        }
        Y = R + cGap + 2;
        break;
    }
    // An unknown mode shows just the prompt and the buttons, and its result stays the NUL text
    // even after OK.
    default:
        break;
    }

    const int B = std::max(85, std::max(fm.horizontalAdvance(Q(ACancelCaption)), fm.horizontalAdvance(Q(AOKCaption))) + 40);
    // Neither an empty caption nor the NUL text (the "not wanted" marker of the question
    // routines) makes a Cancel button.
    const bool hasCancel = !ACancelCaption.empty() && ACancelCaption != NulText();
    // With W 300 and B 85, OK stands at 106 and Cancel at 201; without Cancel, OK takes the place
    // at 201.
    QPushButton* ok = MakeButton(&form, "bt_ok", AOKCaption, true, true,
                                 hasCancel ? W - cMargin - 2 * B - cButtonDistance : W - cMargin - B, Y, B);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOK); });
    QPushButton* cancel = nullptr;
    if (hasCancel) {
        cancel = MakeButton(&form, "bt_cancel", ACancelCaption, true, false, W - cMargin - B, Y, B);
        QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    }
    FixClientSize(form, W, Y + cButtonHeight + 12, memoMode);
    // The memo takes up the size change and the buttons follow the bottom right corner. The
    // minimum height Y is 39 below the opening height, so the memo can shrink from 140 to 101
    // while the buttons stay inside the window.
    if (memoMode) {
        form.Anchor(memo, true, true, false, false);
        form.Anchor(ok, false, false, true, true);
        if (cancel) form.Anchor(cancel, false, false, true, true);
        form.setMinimumSize(W, Y);
    }
    CentreOnMainForm(form);
    if (edit) edit->setFocus();
    else if (combo) combo->setFocus();
    else if (memo) memo->setFocus();

    if (form.exec() != mrOK) return;
    switch (AMode) {
    case idmEdit: AResult = edit->text().toStdString(); break;
    case idmChoice:
    // In the editable mode this is the text in the field, which need not be one of the items.
    case idmEditableChoice: AResult = combo->currentText().toStdString(); break;
    case idmMemo: AResult = memo->Text(); break;
    case idmRadio:
        // Returns the item as the caller gave it, including any "Header||" part. If no button is
        // checked, OK also leaves the NUL text.
        for (size_t k = 0; k < AItems.size(); ++k) {
            auto* rb = form.findChild<QRadioButton*>(QStringLiteral("rb%1").arg(k));
            if (rb && rb->isChecked()) {
                AResult = AItems[k];
                break;
            }
        }
        break;
    default: break;
    }
}
