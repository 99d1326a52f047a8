// A splitter panel whose two sides carry a caption bar each and can be collapsed to that
// bar. A collapsed side keeps only its caption bar, the other side takes the rest and the
// splitter is hidden; side by side, a collapse turns the panel upright so that the bar lies
// above or below the open side. Panels nest: a panel alone in a side of another one works
// with the outer panel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "CollapsiblePanel.h"
#include "SplitterPanel.h"

class QAction;
class QVBoxLayout;

using TCollapsibleSplitterPanelOrientation = TSplitterPanelOrientation;
using TCollapsibleSplitterPanelResizeBehavior = TSplitterPanelResizeBehavior;
using TCollapsibleSplitterPanelCollapseBehaviorCaptionBorderSpacing =
    TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing;
enum TCollapsibleSplitterPanelSideSelector { cspSideA = 0, cspSideB = 1, cspNoSide = 2 };
enum TCollapsibleSplitterPanelCollapseBehaviorHorizontal { cbhVertical = 0, cbhHorizontal = 1 };
using TCollapsibleSplitterPanelCanCollapseProc =
    std::function<void(QObject* Sender, int32_t ASideIndex, bool AOpen, bool& ACanCollapse)>;

class TCollapsibleSplitterPanel;
class TCollapsibleSplitterPanelSide;

// The content area of a side; it takes the caller's controls.
class TCollapsibleSplitterPanelSideTab : public TCaptionedPanelTab {
    Q_OBJECT
public:
    explicit TCollapsibleSplitterPanelSideTab(QWidget* Parent = nullptr);
    // With AutoSize on the tab takes the size of its content.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);
    // Forwarded to the side holding the tab, for a panel nested in it.
    void SetAutoSizeOnPanel(bool V);
    void SetOtherSideOpen(bool V);
    TCollapsibleSplitterPanelSide* Side() const;
    void Loaded();

private:
    bool FAutoSize = false;
};

class TCollapsibleSplitterPanelSide : public TCaptionedPanel {
    Q_OBJECT
public:
    explicit TCollapsibleSplitterPanelSide(QWidget* Parent = nullptr);
    ~TCollapsibleSplitterPanelSide() override;

    // Asks the panel holding the side; outside a panel nothing changes.
    void SetOpen(bool V);
    bool ShowTopBar() const { return FShowTopBar; }
    void SetShowTopBar(bool V);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& V);
    // With AutoSize on the side takes its natural size along the split.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);

    int32_t SideIndex = -1;
    bool AutoCreated = false;
    std::function<void(QObject* Sender)> OnChange;

    void ApplyOpenState(bool AOpen, bool OtherOpen);
    void UpdateConstraints();
    void ApplyCaptionSpacingTop(int32_t V) { FBar->SetSpacingTop(V); }
    void ApplyCaptionSpacingBottom(int32_t V) { FBar->SetSpacingBottom(V); }
    TCollapsibleSplitterPanelSide* GetOtherSide() const;
    void SetOtherSideOpen(bool V);
    void SetAutoSizeOnPanel(bool V);

    TCollapsibleSplitterPanelSideTab* Tab() const { return static_cast<TCollapsibleSplitterPanelSideTab*>(FTab); }
    TCaptionBar* TopBar() const { return FBar; }
    TCollapsibleSplitterPanel* Panel() const { return FPanel; }
    // Sets the side's largest size along the split to its natural size while AutoSize is on.
    void ApplyAutoSizeLimits();

protected:
    bool TakesTab(const TCaptionedPanelTab* Tab) const override;
    TCaptionedPanelTab* NewTab() const override { return new TCollapsibleSplitterPanelSideTab; }
    void RequestOpen(bool V) override { SetOpen(V); }
    bool event(QEvent* E) override;

private:
    friend class TCollapsibleSplitterPanel;
    bool FShowTopBar = true;
    bool FAutoSize = false;
    QColor FColor;
    int32_t FRememberedTabMinHeight = -1;
    TCollapsibleSplitterPanel* FPanel = nullptr;
};

class TCollapsibleSplitterPanel : public TSplitterPanelFrame {
    Q_OBJECT
public:
    explicit TCollapsibleSplitterPanel(QWidget* Parent = nullptr);
    ~TCollapsibleSplitterPanel() override;

    TCollapsibleSplitterPanelSide* GetSide(int Index) const;
    void SetSideOpen(int32_t Index, bool AOpen);
    TCollapsibleSplitterPanelSideSelector AutoSizeSide() const { return FAutoSizeSide; }
    void SetAutoSizeSide(TCollapsibleSplitterPanelSideSelector V);
    void ArrangeSides(bool SideBAligned);
    int32_t GetSidesOpenState() const;
    void SetSidesOpenState(int32_t Code);
    int32_t GetSplitterPositionRelative() const;

    TCollapsibleSplitterPanelCollapseBehaviorHorizontal CollapseBehaviorHorizontal = cbhHorizontal;
    TCollapsibleSplitterPanelCollapseBehaviorCaptionBorderSpacing CollapseBehaviorCaptionBorderSpacing =
        cbcbsNoChange;
    bool OpenSideOnCollapsingOtherSide = true;

    std::function<void(QObject* Sender)> OnChange;
    TCollapsibleSplitterPanelCanCollapseProc OnCanCollapse;

    bool BothCollapsedSideBySide() const { return FBothCollapsedSideBySide; }
    bool SideBAligned() const { return FSideBAligned; }
    double RememberedRelativePosition() const { return FRemembered; }
    bool SplitterShown() const;

protected:
    QWidget* NewSide() override;
    void SetupSide(QWidget* Side, int Index) override;
    void ResizeSteps() override;
    bool SplitMovable() const override;
    bool SplitterStandsAt(int32_t P) const override { return SideASize() == P; }
    bool BehaviorHeld() const override { return FChangingSides || FChangingAutoSize; }

private:
    void RememberRelativePosition();
    void ShowSplitter(bool V);
    void HalveWidth();
    // The box sized after a change of state: auto-sized sides at their natural size.
    void FitSizes();
    void FitSizesAndStore();
    TCollapsibleSplitterPanelSide* Side(int I) const { return GetSide(I); }

    double FRemembered = -1.0;
    bool FOrientationSwitched = false;
    bool FSideBAligned = false;
    bool FToldParent = false;
    bool FChangingSides = false;
    bool FChangingAutoSize = false;
    bool FBothCollapsedSideBySide = false;
    TCollapsibleSplitterPanelSideSelector FAutoSizeSide = cspNoSide;
};
