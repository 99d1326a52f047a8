// The program message dialog: typed lines stacked right of the program icon.
#include "ZelDialogObjects.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <functional>

#include "ZelBasic.h"
#include "ZelControlArranger.h"
#include "ZelWebAddress.h"

namespace {

// The explicit length keeps text behind an embedded zero byte, which a plain C string conversion
// would cut off.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Modal form that hands its first show and its close to callbacks, so that TProgMessageDialog can
// fill it without being a widget itself.
class TProgMessageForm : public QDialog {
public:
    explicit TProgMessageForm(QWidget* Parent) : QDialog(Parent) {}
    std::function<void()> OnShowOnce;
    std::function<void()> OnClose;

protected:
    void showEvent(QShowEvent* E) override {
        QDialog::showEvent(E);
        if (OnShowOnce) {
            // Moved out and cleared before the call, so a later show event, for instance after
            // hiding, can't add the lines twice.
            auto f = std::move(OnShowOnce);
            OnShowOnce = nullptr;
            f();
        }
    }
    void closeEvent(QCloseEvent* E) override {
        if (OnClose) OnClose();
        QDialog::closeEvent(E);
    }
};

// A label that reports a click when the left button is released inside it; dragging off before
// releasing cancels the click.
class TLinkLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void(QLabel*)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* E) override {
        QLabel::mouseReleaseEvent(E);
        if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint()) && OnClick) OnClick(this);
    }
};

bool StartsWith(const std::string& S, const char* P) { return S.rfind(P, 0) == 0; }

// Falls back from the widget's own screen to the primary one, and without any screen to a fixed
// 1920 x 1080, so callers always get a usable size.
QRect ScreenGeometry(const QWidget* W) {
    QScreen* s = W && W->screen() ? W->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

std::string MakerSiteWord() { return "lexavo"; }

TProgMessageDialog::TProgMessageDialog(const std::string& ATitle) : Title(ATitle) {}

TProgMessageDialog::~TProgMessageDialog() {
    Form = nullptr;
    Lines.clear();
}

// Returns the zero-based position of the new line. DialogShow uses the same number in the object
// name, so the first line's widget is "line0".
int32_t TProgMessageDialog::AddLine(int32_t AKind, const std::string& AText) {
    Lines.push_back({AKind, AText});
    return static_cast<int32_t>(Lines.size()) - 1;
}

// Sets up the empty form and blocks in exec until it is closed. The lines are created by
// DialogShow during the first show event, so they must have been added before this call.
void TProgMessageDialog::Show() {
    auto* form = new TProgMessageForm(DialogOwner());
    Form = form;
    form->OnClose = [this] { DialogClose(); };
    form->OnShowOnce = [this] { DialogShow(); };
    form->setWindowTitle(Q(Title));

    const QRect screen = ScreenGeometry(form);
    // On a screen 640 pixels wide, a larger DialogWidth becomes 610 and LabelWidth 490. The 120
    // covers the 100 pixels left of the lines and 20 at their right. The reduced width stays in
    // the member for later calls.
    if (screen.width() < DialogWidth) DialogWidth = screen.width() - 30;
    LabelWidth = DialogWidth - 120;

    // Changing window flags hides a visible widget, so this is done before exec shows the form.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    form->setFixedSize(DialogWidth, MinClientHeight);
    form->move(screen.x() + (screen.width() - form->width()) / 2, screen.y() + (screen.height() - form->height()) / 2);

    auto* icon = new QLabel(form);
    icon->setObjectName(QStringLiteral("img_icon"));
    icon->setGeometry(18, 25, 48, 48);
    icon->setScaledContents(true);
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) icon->setPixmap(appIcon.pixmap(QSize(48, 48)));

    // With this attribute exec deletes the form before it returns, so the form must not be touched
    // after that call.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
}

void TProgMessageDialog::DialogClose() {
    // The form frees itself once closed (WA_DeleteOnClose); nothing else holds it.
}

// Creates one widget per line from top to bottom, then fits the form's height. Widgets added while
// the parent is already being shown stay hidden unless shown explicitly, hence the show calls.
void TProgMessageDialog::DialogShow() {
    QDialog* form = Form;
    if (!form) return;
    TControlArranger arr;
    arr.MeasuringFont = form->font();
    arr.MoveTo(100, 25);
    arr.VerticalSpacing = LineSpacing;
    arr.VerticalParagraphGap = ParagraphGap;

    int index = 0;
    for (const TProgMessageLine& line : Lines) {
        // The index also advances for spacers and unknown kinds, which keeps names in step with
        // the results of AddLine.
        const QString name = QStringLiteral("line%1").arg(index++);
        switch (line.Kind) {
        case pmlHeading: {
            auto* l = new QLabel(Q(line.Text), form);
            l->setObjectName(name);
            // Plain text keeps angle brackets in a message from being read as markup.
            l->setTextFormat(Qt::PlainText);
            QFont f = l->font();
            f.setPointSize(12);
            l->setFont(f);
            l->adjustSize();
            l->show();
            arr.AddBelow(l);
            arr.AddGap();
            break;
        }
        case pmlLabel:
        case pmlEmphasised: {
            auto* l = new QLabel(Q(line.Text), form);
            l->setObjectName(name);
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            if (line.Kind == pmlEmphasised) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            // The height depends on the wrapping, so the bold font has to be set before it is
            // measured.
            l->resize(LabelWidth, l->heightForWidth(LabelWidth));
            l->show();
            if (line.Kind == pmlEmphasised) arr.AddHalfGap();
            arr.AddBelow(l);
            if (line.Kind == pmlEmphasised) arr.AddHalfGap();
            break;
        }
        case pmlLink: {
            auto* l = new TLinkLabel(Q(line.Text), form);
            l->setObjectName(name);
            l->setTextFormat(Qt::PlainText);
            l->setCursor(Qt::PointingHandCursor);
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
            l->setPalette(pal);
            l->adjustSize();
            l->OnClick = [this](QLabel* s) { LinkClick(s); };
            l->show();
            arr.AddBelow(l);
            break;
        }
        case pmlButton: {
            auto* b = new QPushButton(Q(line.Text), form);
            b->setObjectName(name);
            // Ends exec with mrOK as its result.
            QObject::connect(b, &QPushButton::clicked, form, [form] { form->done(mrOK); });
            b->show();
            arr.AddGap();
            arr.AddButtonBelow(b);
            break;
        }
        case pmlSpacer: arr.AddHalfGap(); break;
        default: break;
        }
    }

    // The form only grows here; short messages keep MinClientHeight.
    if (arr.NextTop() > form->height()) form->setFixedHeight(arr.NextTop() + arr.VerticalParagraphGap + 7);
    const QRect screen = ScreenGeometry(form);
    form->move(form->x(), screen.y() + (screen.height() - form->height()) / 2);
}

// Turns the visible text of a link into an address: adds a missing scheme, cuts a trailing remark,
// then appends LinkSuffix for the maker's site.
std::string TProgMessageDialog::LinkAddress(const std::string& ALinkText) const {
    std::string url = ALinkText;
    const bool hasScheme = StartsWith(url, "http://") || StartsWith(url, "https://") ||
                           StartsWith(url, "mailto:") || StartsWith(url, "file:");
    if (!hasScheme) {
        if (StartsWith(url, "www.") || StartsWith(url, "de.") || StartsWith(url, "en.") || StartsWith(url, "es.") ||
            StartsWith(url, "fr."))
            url = "http://" + url;
        else
            url = "http://www." + url;
    }
    // Drops a remark such as " - Info". This has to precede the suffix, which would otherwise be
    // cut off with it.
    const size_t dash = url.find(" - ");
    if (dash != std::string::npos) url.erase(dash);
    // Compared in upper case, so spelling doesn't matter. An address with '#' is left alone, since
    // anything appended would become part of the fragment.
    if (UTF8UpperCase(url).find(UTF8UpperCase(MakerSiteWord())) != std::string::npos &&
        url.find('#') == std::string::npos)
        url += LinkSuffix;
    // Runs after the suffix is added, because a suffix starting with '&' right behind the domain
    // needs a slash before it.
    url = ReplaceAll(url, ".de&", ".de/&");
    url = ReplaceAll(url, ".com&", ".com/&");
    return url;
}

void TProgMessageDialog::LinkClick(QLabel* Sender) {
    if (!Sender) return;
    OpenWebAddress(LinkAddress(Sender->text().toStdString()));
}
