// The catalogue of fonts behind the font chooser: installed fonts and font files, each
// classified by how it draws the letter D, with a filtered view (name filter, class,
// width and pitch switches, file types).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZelBasic.h"

struct TFMFontRec {
    std::string Name;
    std::string Source;
    bool Visible = true;
    bool Shown = true;
    std::string LowerName;
    std::string FileType;
    int32_t Kind = 0;  // 0 installed, 1 file registered for this process, 2 for the system
    bool Flag1 = false, Flag2 = false;
    int32_t Int1 = 0, Int2 = 0;
    bool FixedPitch = false;
    int32_t FontClass = 0;  // 0 serif, 1 sans serif, 2 other
    int32_t WidthClass = 1; // 0 thin, 1 average, 2 thick
    int32_t DarkPixels = 0;
    int32_t AppFontID = -1;  // registration of a kind 1 file font in this process
};
using TFMFonts = std::vector<TFMFontRec>;

struct TFMFontStyleRec {
    bool Bold = false;
    bool Italic = false;
    int32_t Style = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
    int32_t StyleNumber = 0;
};
using TFMFontStyles = std::vector<TFMFontStyleRec>;

// What the glyph analysis finds for one font.
struct TFontAnalysis {
    bool FixedPitch = false;
    int32_t FontClass = 2;
    int32_t WidthClass = 1;
    int32_t DarkPixels = 0;
};

// Draws "D" at size 50 without anti-aliasing and classifies the font. Results are kept for
// the run, so a font is analysed once however often a chooser opens.
TFontAnalysis AnalyseFont(const std::string& FontName);
// Number of analyses actually drawn so far (the cache's misses).
int64_t AnalyseFontDrawCount();

class TFontManager {
public:
    TFontManager();
    ~TFontManager();
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    void LoadSystemFonts();
    // Same over a given list of family names, in that order (the screen's list in
    // LoadSystemFonts).
    void LoadFontNames(const std::vector<std::string>& Names);
    int32_t AddFont(const std::string& Name, int32_t Kind, const std::string& Source);
    // Registers a font file for this process (kind 1) and adds its families; -1 on failure.
    int32_t AddFontFile(const std::string& Path);
    TFMFontRec GetVisibleFont(int32_t I) const;
    const TFMFontRec& FontRec(int32_t I) const { return FFonts[size_t(I)]; }
    TFMFontRec& FontRec(int32_t I) { return FFonts[size_t(I)]; }

    int32_t FontCountAll() const { return int32_t(FFonts.size()); }
    int32_t FontCountVisible() const { return int32_t(FVisibleIndex.size()); }
    int32_t StyleFontCountAll() const { return FontCountAll() * FStyleCount; }
    int32_t StyleFontCountVisible() const { return FontCountVisible() * FStyleCount; }
    const TIntArray& VisibleIndex() const { return FVisibleIndex; }
    const TFMFontStyles& Styles() const { return FStyles; }

    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value);
    bool VisibleSystemFonts() const { return FVisibleSystemFonts; }
    void SetVisibleSystemFonts(bool Value);
    bool VisibleFileFonts() const { return FVisibleFileFonts; }
    void SetVisibleFileFonts(bool Value);

    bool ShowFontClassSerifFonts() const { return FShow[0]; }
    bool ShowFontClassSansSerifFonts() const { return FShow[1]; }
    bool ShowFontClassOtherFonts() const { return FShow[2]; }
    bool ShowFontWidthThinFonts() const { return FShow[3]; }
    bool ShowFontWidthAverageFonts() const { return FShow[4]; }
    bool ShowFontWidthThickFonts() const { return FShow[5]; }
    bool ShowWidthFixedFonts() const { return FShow[6]; }
    bool ShowWidthVariableFonts() const { return FShow[7]; }
    void SetShowFontClassSerifFonts(bool V) { SetShow(0, V); }
    void SetShowFontClassSansSerifFonts(bool V) { SetShow(1, V); }
    void SetShowFontClassOtherFonts(bool V) { SetShow(2, V); }
    void SetShowFontWidthThinFonts(bool V) { SetShow(3, V); }
    void SetShowFontWidthAverageFonts(bool V) { SetShow(4, V); }
    void SetShowFontWidthThickFonts(bool V) { SetShow(5, V); }
    void SetShowWidthFixedFonts(bool V) { SetShow(6, V); }
    void SetShowWidthVariableFonts(bool V) { SetShow(7, V); }

    void SetClassAndWidthFilters(bool Serif, bool SansSerif, bool Other, bool Thin, bool Average, bool Thick,
                                 bool Fixed, bool Variable);
    void SetFileTypeFilters(bool OTF, bool TTF, bool TTC, bool FON, bool PFMPFB, bool Other);
    const std::string& FileTypeFilter() const { return FFileTypeFilter; }
    void SetStyleVariants(bool Regular, bool Bold, bool Italic, bool BoldItalic);
    void BeginUpdate() { FUpdateLock = true; }
    void EndUpdate();
    void ApplyFilters();

    int32_t IndexOfSource(const std::string& Path) const;
    bool RemoveFontFile(const std::string& Path, int32_t Kind);
    bool RemoveFontFiles(int32_t Kind, const std::vector<std::string>& Paths);
    void DeleteFont(int32_t Index, bool Unregister);

private:
    void SetShow(int I, bool V);
    void RebuildVisibleIndex();
    void RemoveRecord(int32_t Index);
    bool Unregister(const std::string& Path, int32_t Kind, int32_t AppFontID);

    TFMFonts FFonts;
    TIntArray FVisibleIndex;
    bool FUpdateLock = false;
    bool FShow[8] = {true, true, true, true, true, true, true, true};
    bool FFileTypes[6] = {true, true, true, true, true, true};
    std::string FFileTypeFilter;
    bool FVisibleSystemFonts = true;
    bool FVisibleFileFonts = true;
    std::string FFilter;
    int32_t FStyleCount = 1;
    TFMFontStyles FStyles;
};
