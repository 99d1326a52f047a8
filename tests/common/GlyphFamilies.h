// Which fonts draw the Chinese, Japanese and Korean characters of a text, found as a widget
// draws it: laid out in its font, with Qt's fallback through fontconfig, each character's
// glyphs taken where the character stands in the text.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <set>
#include <string>

// The characters of the Chinese, Japanese and Korean scripts, with their punctuation and
// full-width forms: those whose letter forms differ between the languages' fonts.
inline bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// The font's family name in English, from its own name table: fontconfig names the fonts
// that Qt falls back on in the environment's language ("IPA Pゴシック", "文泉驿微米黑").
inline QString EnglishFamilyName(const QRawFont& Font) {
    const QByteArray t = Font.fontTable("name");
    auto u16 = [&](qsizetype at) { return at + 2 <= t.size() ? (uint8_t(t[at]) << 8) | uint8_t(t[at + 1]) : 0; };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        // Windows platform, Unicode, US English, family name: UTF-16 big-endian.
        if (u16(r) != 3 || u16(r + 2) != 1 || u16(r + 4) != 0x409 || u16(r + 6) != 1) continue;
        const qsizetype from = strings + u16(r + 10), length = u16(r + 8);
        if (from + length > t.size()) break;
        QString name;
        for (qsizetype k = 0; k + 1 < length; k += 2) name += QChar(char16_t(u16(from + k)));
        return name;
    }
    return Font.familyName();
}

// The families (in English) that draw the characters of Text that Which picks, in Font.
template <class TPick>
std::set<QString> FamiliesOf(const QString& Text, const QFont& Font, TPick Which) {
    QTextLayout layout(Text, Font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(1e6);
    layout.endLayout();
    std::set<QString> families;
    for (int i = 0; i < Text.size(); ++i) {
        const bool pair = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(Text[i], Text[i + 1]) : char32_t(Text[i].unicode());
        if (Which(c))
            for (const QGlyphRun& run : layout.glyphRuns(i, pair ? 2 : 1)) families.insert(EnglishFamilyName(run.rawFont()));
        if (pair) ++i;
    }
    return families;
}

// The families that draw the CJK characters of Text in Font.
inline std::set<QString> FamiliesOfCJK(const QString& Text, const QFont& Font) {
    return FamiliesOf(Text, Font, IsCJK);
}

// The families that draw the letters of the other scripts (Latin, Greek, Cyrillic, Arabic ...).
inline std::set<QString> FamiliesOfOtherLetters(const QString& Text, const QFont& Font) {
    return FamiliesOf(Text, Font, [](char32_t c) { return !IsCJK(c) && QChar::isLetter(c); });
}

// One line for a message: the families joined by " + ".
inline std::string FamilyNames(const std::set<QString>& Families) {
    std::string names;
    for (const QString& f : Families) names += (names.empty() ? "" : " + ") + f.toStdString();
    return names;
}

// Fonts made for one language, whose Han characters have that language's forms: the ones
// Debian packages.
inline const std::set<QString>& JapaneseFonts() {
    static const std::set<QString> fonts{"IPAPGothic",         "IPAGothic",    "IPAexGothic", "Noto Sans CJK JP",
                                         "Source Han Sans JP", "TakaoPGothic", "VL PGothic"};
    return fonts;
}
inline const std::set<QString>& SimplifiedChineseFonts() {
    static const std::set<QString> fonts{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                         "Source Han Sans SC"};
    return fonts;
}

// True when one of Families is a font of Japanese or Chinese, which draws Han characters.
inline bool HasCJKFont(const std::set<QString>& Families) {
    for (const QString& f : Families)
        if (JapaneseFonts().count(f) || SimplifiedChineseFonts().count(f)) return true;
    return false;
}
