// Fitting texts into pixel widths and choosing fonts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

// Width of a UTF-8 text in pixels, as some canvas measures it.
using TTextWidthFunc = std::function<int(const std::string&)>;

TTextWidthFunc TextWidthOf(const QFontMetrics& Canvas);

std::string ShortenTextEnd(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                           const std::string& Suffix);
std::string ShortenTextEnd(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                           const std::string& Suffix);
std::string ShortenTextMiddle(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                              const std::string& MiddleText);
std::string ShortenTextMiddle(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                              const std::string& MiddleText);
void WrapTextToWidth(const std::string& Text, int MaxWidth, const TTextWidthFunc& Canvas,
                     std::vector<std::string>& Lines);
void WrapTextToWidth(const std::string& Text, int MaxWidth, const QFontMetrics& Canvas,
                     std::vector<std::string>& Lines);

int GetTextWidth(const QFont& Font, const std::string& Text);
// Height of "Wg" on a canvas with that font: the text height used throughout the framework.
int TextHeightOf(const QFont& Font);

// Largest size GetFontSizeForHeight tries; a wanted height that no size reaches gives it.
constexpr int MaxFontSizeForHeight = 500;
int GetFontSizeForHeight(const std::string& FontName, int WantedHeight);

// The candidates, in the order they are tried.
const std::vector<std::string>& MonospaceFontCandidates();
std::string GetInstalledMonospaceFont(const std::string& DefaultName);
// Same, over a given list of installed font names (the screen's list when not given).
std::string GetInstalledMonospaceFont(const std::string& DefaultName, const QStringList& InstalledFonts);
