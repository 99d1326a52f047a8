// A container divided into two sides by a movable splitter. Side A is the first side (left
// or top), side B the second; the caller puts its controls on the sides. The split follows
// one of six behaviours when the panel is resized and can be read and set in pixels and as
// a fraction in ten-thousandths.
#pragma once

#include <cstdint>

#include <QWidget>

#include "SplitterPositions.h"
#include "StyleSplitter.h"

enum TSplitterPanelOrientation { soHorizontal = 0, soVertical = 1 };

// What the splitter panel and the collapsible splitter panel share: a splitter box filling
// the panel whose two panes are the sides, the window's creation on first show, and the
// position maths applied to the box.
class TSplitterPanelFrame : public QWidget, protected TSplitterGeometry {
    Q_OBJECT
public:
    ~TSplitterPanelFrame() override;

    int32_t SplitterPosition() { return FPos.GetSplitterPosition(); }
    void SetSplitterPosition(int32_t V) { FPos.SetSplitterPosition(V); }
    void SetSplitterPositionRelative(int32_t V) { FPos.SetSplitterPositionRelative(V); }
    int32_t GetSplitterPositionRelative() const { return FPos.GetSplitterPositionRelative(); }
    bool SetRelativePosition(double F) { return FPos.SetRelativePosition(F); }
    double GetRelativePosition() const { return FPos.GetRelativePosition(); }
    bool ApplyPosition(int32_t& P, bool UpdateRelative, bool UpdateFixed) {
        return FPos.ApplyPosition(P, UpdateRelative, UpdateFixed);
    }
    bool ClampPosition(int32_t& P) const { return FPos.ClampPosition(P); }
    void ApplyResizeBehavior() { FPos.ApplyResizeBehavior(); }

    TSplitterPanelOrientation SplitterOrientation() const { return FOrientation; }
    // A change re-creates the window, which sets the sides up again in the new direction.
    void SetSplitterOrientation(TSplitterPanelOrientation V);
    TStyleSplitterStyle SplitterStyle() const { return FStyle; }
    void SetSplitterStyle(TStyleSplitterStyle V);
    TSplitterPanelResizeBehavior ResizeBehavior() const { return FPos.Behavior; }
    void SetResizeBehavior(TSplitterPanelResizeBehavior V) { FPos.SetResizeBehavior(V); }

    // The step a builder calls after setting properties in bulk.
    void Loaded();
    // The window exists from the first show (or polish) on.
    bool WindowExists() const override { return FWindowExists; }
    bool Destroying() const { return FDestroying; }

    // Files a side into the first empty slot; false when it is in a slot already or both
    // slots are taken (a third side stays a plain child).
    bool AddSide(QWidget* Side);
    void RemoveSide(QWidget* Side);

    TStyleSplitterBox* Box() const { return FBox; }
    // The handle between the sides, once the splitter exists.
    TStyleSplitter* Splitter() const;
    TSplitterPositions& Positions() { return FPos; }

protected:
    explicit TSplitterPanelFrame(QWidget* Parent);

    QWidget* SlotSide(int Index) const { return Index == 0 || Index == 1 ? FSides[Index] : nullptr; }
    // Fills the empty slots with new sides of the panel's class.
    void CreateSides();
    virtual QWidget* NewSide() = 0;
    virtual void SetupSide(QWidget* Side, int Index);
    void CreateWnd();
    // Which side keeps its size when the panel is resized (the aligned side).
    void SetAlignedSide(int Index);
    bool Horizontal() const { return FOrientation == soHorizontal; }
    int32_t SizeOf(const QWidget* W) const;
    void SyncBox();

    bool event(QEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    virtual void ResizeSteps() { FPos.Resize(); }

    // TSplitterGeometry
    bool HasSplitter() const override { return FSplitterMade; }
    bool HasSideA() const override { return FSides[0] != nullptr; }
    bool HasSideB() const override { return FSides[1] != nullptr; }
    int32_t Extent() const override;
    int32_t SplitterThickness() const override;
    int32_t SideASize() const override { return SizeOf(FSides[0]); }
    int32_t SideBSize() const override { return SizeOf(FSides[1]); }
    int32_t SideAMinimum() const override;
    int32_t SideBMinimum() const override;
    int32_t MoveSplit(int32_t P) override;

    bool FDestroying = false;
    bool FWindowExists = false;
    bool FSplitterMade = false;
    QWidget* FSides[2] = {nullptr, nullptr};
    TStyleSplitterBox* FBox = nullptr;
    TSplitterPositions FPos{*this};
    TStyleSplitterStyle FStyle = ssStyleNone;
    TSplitterPanelOrientation FOrientation = soHorizontal;
};

// A side's parent changed: it leaves the slot of its old panel and takes one in a new panel
// of the class TPanel (unless the old panel is going). The result is the panel whose slot
// holds the side now.
template <class TPanel>
TPanel* RefileSide(QWidget* Side, TPanel* Current) {
    QWidget* np = Side->parentWidget();
    if (Current && np == Current->Box()) return Current;  // the panel put it in its box
    if (Current) Current->RemoveSide(Side);
    auto* p = qobject_cast<TPanel*>(np);
    if (p && !(Current && Current->Destroying()) && p->AddSide(Side)) return p;
    return nullptr;
}

class TSplitterPanel;

class TSplitterPanelSide : public QWidget {
    Q_OBJECT
public:
    explicit TSplitterPanelSide(QWidget* Parent = nullptr);
    ~TSplitterPanelSide() override;
    bool AutoCreated = false;
    // The panel whose slot holds this side.
    TSplitterPanel* Panel() const { return FPanel; }

protected:
    bool event(QEvent* E) override;

private:
    TSplitterPanel* FPanel = nullptr;
};

class TSplitterPanel : public TSplitterPanelFrame {
    Q_OBJECT
public:
    explicit TSplitterPanel(QWidget* Parent = nullptr);
    ~TSplitterPanel() override;
    // Side A for 0, side B for 1, else null.
    TSplitterPanelSide* GetSide(int Index) const;

protected:
    QWidget* NewSide() override;
};
