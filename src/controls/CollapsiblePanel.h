// A container with a caption bar on top (caption text and an open/close arrow) and a content
// area below that the user opens and closes. A linked menu item shows the state as its
// check mark and toggles the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "ImageCheckBox.h"
#include "RawPanel.h"

class QAction;
class QVBoxLayout;

enum TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing { cbcbsNoChange = 0, cbcbsShrink = 1 };

// The caption bar of the collapsible panels: the caption label at the left, the arrow at the
// right (the other way round right to left). A press on the bar or on the label, with any
// button, asks for a toggle. The border spacings of the label and the arrow are their
// contents margins. A bar given a caption control of its own (a check box) lets it fill the
// room beside the arrow and leaves its clicks to it.
class TCaptionBar : public TRawPanel {
    Q_OBJECT
public:
    explicit TCaptionBar(QWidget* Parent = nullptr, QWidget* CaptionControl = nullptr);

    // The caption label; null where the bar has a caption control of its own.
    QLabel* Label() const { return qobject_cast<QLabel*>(FCaption); }
    QWidget* CaptionControl() const { return FCaption; }
    TImageCheckBox* Arrow() const { return FArrow; }
    void SetCaption(const std::string& Caption);
    void SetCaptionBold(bool Bold);
    // Above and below both the label and the arrow.
    void SetSpacingTop(int32_t V);
    void SetSpacingBottom(int32_t V);
    // On both sides of the label, and on both sides of the arrow.
    void SetLabelSpacing(int32_t V);
    void SetArrowSpacing(int32_t V);
    // The bar's preferred height.
    int32_t PreferredHeight() const;

    std::function<void()> OnToggle;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    void SetMargins(QWidget* W, int Left, int Top, int Right, int Bottom);
    QWidget* FCaption;
    TImageCheckBox* FArrow;
};

class TCaptionedPanel;

// The content area of a captioned panel: parented to a panel that takes tabs of its class and
// has none yet, it becomes that panel's content; given another parent it leaves it.
class TCaptionedPanelTab : public QWidget {
    Q_OBJECT
public:
    ~TCaptionedPanelTab() override;
    bool AutoCreated = false;
    TCaptionedPanel* Host() const { return FHost; }

protected:
    explicit TCaptionedPanelTab(QWidget* Parent);
    bool event(QEvent* E) override;

private:
    friend class TCaptionedPanel;
    TCaptionedPanel* FHost = nullptr;
};

// What the collapsible panel and a side of the collapsible splitter panel share: the caption
// bar on top with its caption and spacings, the content tab below, the linked menu item and
// the window's creation on first show.
class TCaptionedPanel : public QWidget {
    Q_OBJECT
public:
    ~TCaptionedPanel() override;

    bool Open() const { return FOpen; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& V);
    bool CaptionBold() const { return FCaptionBold; }
    void SetCaptionBold(bool V);
    int32_t CaptionBorderSpacingTop() const { return FSpacingTop; }
    void SetCaptionBorderSpacingTop(int32_t V);
    int32_t CaptionBorderSpacingBottom() const { return FSpacingBottom; }
    void SetCaptionBorderSpacingBottom(int32_t V);
    int32_t CaptionBorderSpacingLeft() const { return FSpacingLeft; }
    void SetCaptionBorderSpacingLeft(int32_t V);
    int32_t CaptionBorderSpacingRight() const { return FSpacingRight; }
    void SetCaptionBorderSpacingRight(int32_t V);
    // A click on the item toggles; the item linked before keeps toggling too.
    QAction* MenuItem() const { return FMenuItem; }
    void SetMenuItem(QAction* M);

    void Loaded();
    TCaptionBar* CaptionBar() const { return FBar; }
    bool Destroying() const { return FDestroying; }
    // A tab of the right class parented to the panel becomes its content unless it has one.
    bool AttachTab(TCaptionedPanelTab* Tab);
    void DetachTab(TCaptionedPanelTab* Tab);

protected:
    TCaptionedPanel(const std::string& Caption, QWidget* Parent, QWidget* CaptionControl = nullptr);
    virtual bool TakesTab(const TCaptionedPanelTab* Tab) const = 0;
    virtual TCaptionedPanelTab* NewTab() const = 0;
    // A click, the arrow or the menu item asks for this state.
    virtual void RequestOpen(bool V) = 0;
    void CreateTab();
    // The arrow shows V without asking for anything.
    void ShowArrow(bool V);
    bool event(QEvent* E) override;

    bool FOpen = true;
    bool FDestroying = false;
    bool FWindowExists = false;
    TCaptionBar* FBar;
    TCaptionedPanelTab* FTab = nullptr;
    QVBoxLayout* FLayout;
    QPointer<QAction> FMenuItem;

private:
    std::string FCaption;
    bool FCaptionBold = true;
    int32_t FSpacingBottom = 0, FSpacingLeft = 0, FSpacingRight = 0, FSpacingTop = 0;
    bool FSyncingArrow = false;
};

class TCollapsiblePanelTab : public TCaptionedPanelTab {
    Q_OBJECT
public:
    explicit TCollapsiblePanelTab(QWidget* Parent = nullptr) : TCaptionedPanelTab(Parent) {}
};

class TCollapsiblePanel : public TCaptionedPanel {
    Q_OBJECT
public:
    explicit TCollapsiblePanel(QWidget* Parent = nullptr);

    void SetOpen(bool V);
    void Toggle() { SetOpen(!FOpen); }
    // Only 1 means open.
    void SetOpenState(int32_t V) { SetOpen(V == 1); }
    int32_t GetOpenState() const { return FOpen ? 1 : 0; }
    TCollapsiblePanelTab* GetTab() const { return static_cast<TCollapsiblePanelTab*>(FTab); }
    // Read at the next change of Open.
    TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing CollapseBehaviorCaptionBorderSpacing =
        cbcbsNoChange;
    // With AutoSize on the panel's height follows its content: the caption bar alone when
    // closed.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);

    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnClick;

protected:
    bool TakesTab(const TCaptionedPanelTab* Tab) const override;
    TCaptionedPanelTab* NewTab() const override { return new TCollapsiblePanelTab; }
    void RequestOpen(bool V) override { SetOpen(V); }
    void mousePressEvent(QMouseEvent* E) override;

private:
    void ApplyAutoSize();
    bool FAutoSize = false;
};
