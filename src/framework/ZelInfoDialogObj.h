// The help and information window of the framework: tabs whose pages are markup panels
// (introduction with the program's help texts, bugs and improvements, other software,
// individual services, about). Built when first shown, it lives until the user closes it;
// a language change rewrites its captions and pages in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "InfoDialogLink.h"

class TInfoDialogObj : public TInfoDialogLink {
public:
    TInfoDialogObj();
    ~TInfoDialogObj() override;

    // Shows the window with the given tab (5000, 5001, 5002, 5003, 5005) active.
    void ShowDialog(int32_t ATab);
    void ShowInfo(int32_t APage) override { ShowDialog(APage); }

    void SetLanguage(int32_t ALanguage) override;
    void SetInfoThanks(const std::vector<std::string>& AThanks) override;
    void SetWindowFormStyle(TProgFormStyle AStyle) override;

    // The marked-up text of one page in the current language; empty for other numbers.
    void GetTabText(int32_t ATab, std::string& AText) const;
    std::string GetTabText(int32_t ATab) const;

    // The open window, or none.
    QWidget* Window() const { return FWindow; }

    // Window handlers.
    void FormClose();
    void FormResize();
    void PanelMouseWheel(QObject* Sender, int ADelta, bool& AHandled);

    // The client size of a new window: 730 x 600 (650 with more than five help texts),
    // reduced so that it fits a screen of that size at that many pixels per inch.
    static QSize InitialClientSize(int AHelpTextCount, double APixelsPerInch, QSize AScreen);

    // Tab numbers in the order of the tabs.
    static const std::vector<int32_t>& TabNumbers();

private:
    QPointer<QWidget> FWindow;
    void ApplyFormStyle();
};
