// The font of the user interface follows its language. Han characters have other forms in
// Japanese than in Chinese, and a font is made for one of them; left alone, Qt draws each
// character in the first installed font that has it, in the order fontconfig gives for the
// language of the environment, so that one caption can mix the forms and strokes of two fonts.
#pragma once

#include <QFont>
#include <QLocale>
#include <QStringList>

// The installed families made for the language of ALocale, best first: Japanese, Simplified
// Chinese. Empty for any other language, and when none of them is installed.
QStringList LanguageFontFamilies(const QLocale& ALocale);

// ABase where it draws the language's Han characters in one of the language's families
// already; otherwise ABase with the language's families to draw them, after its own or,
// when these have Han characters of another language's forms, before them. Latin, Greek and
// Cyrillic letters keep the families ABase draws them in. ABase as it is for a language
// without families.
QFont LanguageFont(const QFont& ABase, const QLocale& ALocale);

// Gives the application the user's font with the language's families (LanguageFont), or the
// user's font as it was for a language without families of its own. The user's font is the
// application's font before the first change, or the one the desktop or the program set since.
// The widgets have the font when it returns.
void ApplyInterfaceFont(const QLocale& ALocale);
