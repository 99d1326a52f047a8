// A container with a caption bar on top (caption text and an open/close arrow) and a content
// area below that the user opens and closes. A linked menu item shows the state as its
// check mark and toggles the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "ImageCheckBox.h"
#include "RawPanel.h"

class QAction;
class QLabel;
class QVBoxLayout;

enum TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing { cbcbsNoChange = 0, cbcbsShrink = 1 };

// The caption bar of the collapsible panels: the caption label at the left, the arrow at the
// right (the other way round right to left). A press on the bar or on the label, with any
// button, asks for a toggle. The border spacings of the label and the arrow are their
// contents margins.
class TCaptionBar : public TRawPanel {
    Q_OBJECT
public:
    explicit TCaptionBar(QWidget* Parent = nullptr);

    QLabel* Label() const { return FLabel; }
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
    QLabel* FLabel;
    TImageCheckBox* FArrow;
};

class TCollapsiblePanel;

class TCollapsiblePanelTab : public QWidget {
    Q_OBJECT
public:
    explicit TCollapsiblePanelTab(QWidget* Parent = nullptr);
    ~TCollapsiblePanelTab() override;
    bool AutoCreated = false;
    TCollapsiblePanel* Panel() const { return FPanel; }

protected:
    bool event(QEvent* E) override;

private:
    friend class TCollapsiblePanel;
    TCollapsiblePanel* FPanel = nullptr;
};

class TCollapsiblePanel : public QWidget {
    Q_OBJECT
public:
    explicit TCollapsiblePanel(QWidget* Parent = nullptr);
    ~TCollapsiblePanel() override;

    bool Open() const { return FOpen; }
    void SetOpen(bool V);
    void Toggle() { SetOpen(!FOpen); }
    // Only 1 means open.
    void SetOpenState(int32_t V) { SetOpen(V == 1); }
    int32_t GetOpenState() const { return FOpen ? 1 : 0; }
    TCollapsiblePanelTab* GetTab() const { return FTab; }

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
    // Read at the next change of Open.
    TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing CollapseBehaviorCaptionBorderSpacing =
        cbcbsNoChange;

    QAction* MenuItem() const { return FMenuItem; }
    void SetMenuItem(QAction* M);
    // With AutoSize on the panel's height follows its content: the caption bar alone when
    // closed.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);

    void Loaded();

    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnClick;

    TCaptionBar* CaptionBar() const { return FBar; }
    bool Destroying() const { return FDestroying; }
    // A tab parented to the panel becomes its content unless it has one.
    void AttachTab(TCollapsiblePanelTab* Tab);
    void DetachTab(TCollapsiblePanelTab* Tab);

protected:
    void mousePressEvent(QMouseEvent* E) override;
    bool event(QEvent* E) override;

private:
    void CreateTab();
    void ApplyAutoSize();

    std::string FCaption = "CollapsiblePanel";
    bool FCaptionBold = true;
    int32_t FSpacingBottom = 0, FSpacingLeft = 0, FSpacingRight = 0, FSpacingTop = 0;
    bool FOpen = true;
    bool FAutoSize = false;
    bool FDestroying = false;
    bool FWindowExists = false;
    TCaptionBar* FBar;
    TCollapsiblePanelTab* FTab = nullptr;
    QVBoxLayout* FLayout;
    QPointer<QAction> FMenuItem;
};
