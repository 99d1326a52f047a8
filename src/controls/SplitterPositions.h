// The position maths of the splitter panels, without any widget: the split in pixels and as
// a fraction, the six resize behaviours, clamping to the sides' minimum sizes, the fraction
// held until a splitter exists and the size of a fixed side. The panel describes its
// geometry through TSplitterGeometry and applies the sizes that come back.
#pragma once

#include <cstdint>

enum TSplitterPanelResizeBehavior {
    rbProportional = 0,
    rbFixedSideA = 1,
    rbFixedSideB = 2,
    rbMiddle = 3,
    rbThirdOne = 4,
    rbThirdTwo = 5
};

// Sizes are along the split direction: widths side by side, heights one above the other.
class TSplitterGeometry {
public:
    virtual ~TSplitterGeometry() = default;
    virtual bool HasSplitter() const = 0;
    virtual bool HasSideA() const = 0;
    virtual bool HasSideB() const = 0;
    virtual int32_t Extent() const = 0;
    // Only asked when the splitter exists.
    virtual int32_t SplitterThickness() const = 0;
    virtual int32_t SideASize() const = 0;
    virtual int32_t SideBSize() const = 0;
    virtual int32_t SideAMinimum() const = 0;
    virtual int32_t SideBMinimum() const = 0;
    // Moves the split so that side A is P long (0 < P < Extent); the result is side A's
    // size as it came out after the sides' own limits.
    virtual int32_t MoveSplit(int32_t P) = 0;
    virtual bool WindowExists() const = 0;
    virtual bool Loading() const { return false; }
    // Whether the split may move at all (a collapsible panel needs both sides open).
    virtual bool SplitMovable() const { return true; }
    // Whether the splitter already stands where side A would be P long (a collapsible panel
    // then leaves the split alone).
    virtual bool SplitterStandsAt(int32_t) const { return false; }
    // Whether a resize may re-apply the behaviour now (not while sides change).
    virtual bool BehaviorHeld() const { return false; }
};

// Round half to even: 197.5 gives 198, 198.5 gives 198.
int32_t RoundHalfEven(double X);

class TSplitterPositions {
public:
    explicit TSplitterPositions(TSplitterGeometry& Geometry) : G(Geometry) {}

    int32_t Position = 98;        // side A's size as last stored
    double Relative = -1.0;       // centre of the splitter as a fraction of the extent
    double Pending = -1.0;        // fraction asked for while no splitter existed
    TSplitterPanelResizeBehavior Behavior = rbProportional;
    int32_t FixedSideSize = -1;   // size kept by rbFixedSideA / rbFixedSideB
    bool UpdateAllowed = true;    // off while a position is being applied
    bool SplitterMoving = false;  // the user drags the splitter

    // The splitter's thickness, or 5 while there is none.
    int32_t Thickness() const;

    bool ApplyPosition(int32_t& P, bool UpdateRelative, bool UpdateFixed);
    void UpdateRelativePosition();
    void UpdateFixedSideSize();
    bool ClampPosition(int32_t& P) const;
    void ApplyResizeBehavior();
    // What a resize of the panel does after the widget's own handling.
    void Resize();
    bool SetRelativePosition(double F);
    double GetRelativePosition() const;
    void UpdateSplitterPositionFromSide();

    int32_t GetSplitterPosition();
    void SetSplitterPosition(int32_t V);
    void SetSplitterPositionRelative(int32_t V) { SetRelativePosition(V / 10000.0); }
    int32_t GetSplitterPositionRelative() const { return RoundHalfEven(GetRelativePosition() * 10000); }
    void SetResizeBehavior(TSplitterPanelResizeBehavior V);

    // The window has just been created with its sides set up.
    void WindowCreated();
    // The builder has set the properties in bulk.
    void Loaded();
    // The splitter's drag start and end.
    void DragStarted() { SplitterMoving = true; }
    void DragEnded();

private:
    TSplitterGeometry& G;
};
