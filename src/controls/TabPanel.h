// A page container: a tabbed label on top (or at the bottom) and one page per tab, of which
// only the selected one is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "TabbedLabel.h"

class QVBoxLayout;
class TTabPanel;

enum TTabPosition { tpTop = 0, tpBottom = 1, tpLeft = 2, tpRight = 3 };

// A page: parented to a tab panel it registers there (hidden, its caption as a new tab);
// given another parent, or destroyed, it leaves the panel again.
class TTabPanelTab : public QWidget {
    Q_OBJECT
public:
    explicit TTabPanelTab(QWidget* Parent = nullptr);
    ~TTabPanelTab() override;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& V);
    std::string StrID;
    // Its position in its tab panel, -1 without one.
    int32_t Index() const;
    TTabPanel* Panel() const { return FPanel; }

protected:
    bool event(QEvent* E) override;

private:
    friend class TTabPanel;
    std::string FCaption;
    QPointer<TTabPanel> FPanel;
    bool FFiling = false;  // the panel registers the page itself
};

class TTabPanel : public QWidget {
    Q_OBJECT
public:
    explicit TTabPanel(QWidget* Parent = nullptr);
    ~TTabPanel() override;

    int32_t TabCount() const { return static_cast<int32_t>(FTabs.size()); }
    TTabPanelTab* GetTab(int32_t I) const;
    TTabPanelTab* GetActiveTab() const { return GetTab(FTabIndex); }
    int32_t IndexOfTab(const TTabPanelTab* Page) const;
    // An empty caption becomes "Tab" and the new count.
    TTabPanelTab* AddTab(const std::string& ACaption);

    int32_t TabIndex() const { return FTabIndex; }
    void SetTabIndex(int32_t V);
    // A request to show a control: a control on a registered page that is not shown selects
    // that page (focusing a control on a hidden page comes here too).
    void ShowControl(QWidget* Control);

    TTabbedLabel* Label() const { return FLabel; }
    void SetTabsDrawBorders(bool V) { FLabel->SetDrawTabBorders(V); }
    void SetTabsDrawRects(bool V) { FLabel->SetDrawTabRects(V); }
    void SetTabsBorderColor(const QColor& V) { FLabel->SetTabBorderColor(V); }
    void SetTabsSpacing(int32_t V) { FLabel->SetTabSpacing(V); }
    void SetTabsSpacingSidewards(bool V) { FLabel->SetTabSpacingSidewards(V); }
    void SetTabsStartPosition(int32_t V) { FLabel->SetTabStartPosition(V); }
    void SetTabsAlignment(TAlignment V) { FLabel->SetTabAlignment(V); }
    void SetCaption(const std::string& V) { FLabel->SetCaption(V); }
    TTabPosition TabsPosition() const { return FTabsPosition; }
    // Top and bottom move the label; left and right are stored only.
    void SetTabsPosition(TTabPosition V);

    std::function<void(QObject* Sender, int32_t ANewOpenTabIndex)> OnTabChange;

private:
    friend class TTabPanelTab;
    void RegisterTab(TTabPanelTab* Page, bool ShowLater);
    void UnregisterTab(TTabPanelTab* Page);

    int32_t FTabIndex = -1;
    TTabbedLabel* FLabel;
    std::vector<TTabPanelTab*> FTabs;
    TTabPosition FTabsPosition = tpTop;
    QVBoxLayout* FLayout;
    bool FDestroying = false;
    TTabPanelTab* FShowLater = nullptr;
};
