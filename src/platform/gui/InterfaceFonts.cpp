#include "InterfaceFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QVariant>

#include <span>

namespace {

// Sans-serif families of Debian's packages, best first: Noto CJK (fonts-noto-cjk), Source Han
// Sans, IPAex and IPA (fonts-ipaexfont-gothic, fonts-ipafont-gothic; the proportional IPA
// font before the one with fixed-width Latin letters), Takao and VL Gothic; WenQuanYi
// (fonts-wqy-microhei, fonts-wqy-zenhei).
constexpr const char* JapaneseFamilies[] = {
    "Noto Sans CJK JP", "Source Han Sans JP", "IPAexGothic", "IPAPGothic", "IPAGothic", "TakaoPGothic", "VL PGothic"};
constexpr const char* SimplifiedChineseFamilies[] = {
    "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei"};

struct TLanguageFonts {
    QFontDatabase::WritingSystem WritingSystem = QFontDatabase::Any;
    std::span<const char* const> Families;
};

TLanguageFonts FontsOf(const QLocale& ALocale)
{
    if (ALocale.language() == QLocale::Japanese) return {QFontDatabase::Japanese, JapaneseFamilies};
    if (ALocale.language() == QLocale::Chinese && ALocale.script() == QLocale::SimplifiedHanScript)
        return {QFontDatabase::SimplifiedChinese, SimplifiedChineseFamilies};
    return {};
}

bool DrawsHan(const QRawFont& AFont) { return AFont.isValid() && AFont.supportsCharacter(QChar(0x5B57)); }

// One face: fontconfig names a font in the environment's language at times ("IPAゴシック"),
// its name table is its own.
bool SameFace(const QRawFont& A, const QRawFont& B)
{
    const QByteArray Names = A.fontTable("name");
    return !Names.isEmpty() && Names == B.fontTable("name");
}

// Properties of the application object: the user's font, and the font given in its place.
constexpr const char* UserFontProperty = "LexavoUserFont";
constexpr const char* GivenFontProperty = "LexavoInterfaceFont";

}  // namespace

QStringList LanguageFontFamilies(const QLocale& ALocale)
{
    QStringList Families;
    for (const char* F : FontsOf(ALocale).Families)
        if (QFontDatabase::hasFamily(QString::fromLatin1(F))) Families << QString::fromLatin1(F);
    return Families;
}

QFont LanguageFont(const QFont& ABase, const QLocale& ALocale)
{
    const QStringList Language = LanguageFontFamilies(ALocale);
    if (Language.isEmpty()) return ABase;
    const QRawFont Han = QRawFont::fromFont(ABase, FontsOf(ALocale).WritingSystem);
    for (const QString& F : Language)
        if (SameFace(Han, QRawFont::fromFont(QFont(F)))) return ABase;
    // Ahead of all, the families ABase draws Latin, Greek and Cyrillic letters in, where they
    // have no Han characters: a name such as "Sans Serif" is no family of its own, and Qt would
    // pass over it to the language's families (a Japanese font draws Greek and Cyrillic full
    // width).
    QStringList Families;
    for (const QFontDatabase::WritingSystem W : {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Cyrillic}) {
        const QRawFont Letters = QRawFont::fromFont(ABase, W);
        if (Letters.isValid() && !DrawsHan(Letters)) Families << Letters.familyName();
    }
    const QStringList Own = ABase.families().isEmpty() ? QStringList{ABase.family()} : ABase.families();
    Families << (DrawsHan(QRawFont::fromFont(ABase)) ? Language + Own : Own + Language);
    Families.removeAll(QString());
    Families.removeDuplicates();
    QFont Result = ABase;
    Result.setFamilies(Families);
    return Result;
}

void ApplyInterfaceFont(const QLocale& ALocale)
{
    auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!App) return;
    const QFont Current = QGuiApplication::font();
    // A font other than the one given last was set by someone else: it is the user's now.
    const QVariant Given = App->property(GivenFontProperty);
    const bool OurOwn = Given.isValid() && Given.value<QFont>() == Current;
    const QFont User = OurOwn ? App->property(UserFontProperty).value<QFont>() : Current;
    const QFont Wanted = LanguageFont(User, ALocale);
    if (Wanted == Current) return;
    // QApplication's own call also hands the font on to every widget, by events it posts: they
    // are delivered at once, so that captions set and measured next have it.
    if (qobject_cast<QApplication*>(App))
        QApplication::setFont(Wanted);
    else
        QGuiApplication::setFont(Wanted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
    App->setProperty(UserFontProperty, QVariant::fromValue(User));
    App->setProperty(GivenFontProperty, QVariant::fromValue(QGuiApplication::font()));
}
