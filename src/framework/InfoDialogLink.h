#pragma once
// What the program object hands to its info dialog object. The program object owns one
// TInfoDialogLink; the info dialog unit derives its TInfoDialogObj from it and overrides
// the setters that must act at once (language, thanks, style) and ShowInfo. The base class
// itself only stores the values, so a program object without a real info dialog works.

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Window style of the framework's windows: normal, or kept above every other window.
enum TProgFormStyle : int32_t { pfsNormal = 0, pfsSystemStayOnTop = 1 };

class TInfoDialogLink {
public:
    virtual ~TInfoDialogLink() = default;

    // Values handed over by the program object during its start-up and language switch.
    std::string ProgCompilationYear;
    std::string ProgYear;
    std::string ProgID;
    std::string ProgURLRef;
    std::string ProgWebsite;
    std::string ProgVersion;
    std::string ProgVersionAsYYMMDD;
    bool HasBatchVersion = false;
    uint32_t ColorLinks = 11891284;
    std::vector<std::string> InfoThanks;
    std::vector<int32_t> HelpTexts;       // UI-table numbers of the help page's paragraphs
    int32_t Language = 0;
    TProgFormStyle WindowFormStyle = pfsNormal;

    // Asks for the header picture of a language; the handler may replace AHeaderImage.
    std::function<void(int32_t ALanguage, QImage& AHeaderImage)> OnFetchHeaderImage;

    virtual void SetLanguage(int32_t ALanguage) { Language = ALanguage; }
    virtual void SetInfoThanks(const std::vector<std::string>& AThanks) { InfoThanks = AThanks; }
    virtual void SetHelpTexts(const std::vector<int32_t>& ATexts) { HelpTexts = ATexts; }
    virtual void SetWindowFormStyle(TProgFormStyle AStyle) { WindowFormStyle = AStyle; }
    // Shows the info dialog on a page (5000 help ... 5005 licence). The base shows nothing.
    virtual void ShowInfo(int32_t APage) { (void)APage; }
};
