/*
 * Turns a pixel position, a fraction or a resize behaviour into a size for side A and has G move
 * the split there. Moves go through ApplyPosition, which writes back the size side A really got.
 * Relative and FixedSideSize remember what a resize must restore, and a negative value means not
 * yet known. UpdateAllowed and SplitterMoving hold the resize behaviour back while a position is
 * being applied or dragged.
 */
#include "SplitterPositions.h"

#include <cmath>

int32_t RoundHalfEven(double X) {
    // nearbyint follows the current rounding mode; half to even is the default one.
    return static_cast<int32_t>(std::nearbyint(X));
}

int32_t TSplitterPositions::Thickness() const {
    return G.HasSplitter() ? G.SplitterThickness() : 5;
}

bool TSplitterPositions::ApplyPosition(int32_t& P, bool UpdateRelative, bool UpdateFixed) {
    if (!G.HasSplitter() || !G.HasSideA() || !G.HasSideB() || !G.SplitMovable() ||
        G.SplitterStandsAt(P))
        return false;
    UpdateAllowed = false;
    // A P outside the panel moves nothing and only reads side A's size.
    if (P > 0 && P < G.Extent()) P = G.MoveSplit(P);
    else P = G.SideASize();
    // With a fixed side the fraction changes as the panel resizes, so Relative follows. Otherwise
    // it is left alone unless asked for, so that rounding does not build up over many resizes.
    if (UpdateRelative || Behavior == rbFixedSideA || Behavior == rbFixedSideB) UpdateRelativePosition();
    if (UpdateFixed) UpdateFixedSideSize();
    UpdateAllowed = true;
    return true;
}

void TSplitterPositions::UpdateRelativePosition() {
    if (!G.HasSplitter() || !G.HasSideA()) return;
    const int32_t e = G.Extent(), a = G.SideASize();
    // The splitter's centre: side A at 98, thickness 5 and extent 200 give (2.5 + 98) / 200 =
    // 0.5025.
    if (e > 0 && a > 0) Relative = (Thickness() * 0.5 + a) / e;
}

void TSplitterPositions::UpdateFixedSideSize() {
    if (!G.HasSplitter()) return;
    if (Behavior == rbFixedSideA && G.HasSideA()) FixedSideSize = G.SideASize();
    else if (Behavior == rbFixedSideB && G.HasSideB()) FixedSideSize = G.SideBSize();
}

bool TSplitterPositions::ClampPosition(int32_t& P) const {
    if (!G.HasSideA() || !G.HasSideB()) return false;
    // With extent 200 and minimums of 50, P is held between 50 and 150. At extent 80 the limits
    // cross (50 and 30), and the result is false although P may have been changed.
    const int32_t low = G.SideAMinimum(), high = G.Extent() - G.SideBMinimum();
    if (P < low) P = low;
    if (P > high) P = high;
    return low < high;
}

void TSplitterPositions::ApplyResizeBehavior() {
    if (SplitterMoving || G.BehaviorHeld()) return;
    if (Behavior == rbProportional && Relative < 0) return;
    if ((Behavior == rbFixedSideA || Behavior == rbFixedSideB) && FixedSideSize < 0) return;
    const int32_t e = G.Extent();
    const double s = Thickness();
    int32_t p = 0;
    switch (Behavior) {
        // Relative 0.25 at extent 400 and thickness 5 gives 100 - 2.5 = 97.5, rounded to 98.
        case rbProportional: p = RoundHalfEven(e * Relative - s * 0.5); break;
        case rbFixedSideA: p = FixedSideSize; break;
        case rbFixedSideB: p = e - FixedSideSize - static_cast<int32_t>(s); break;
        case rbMiddle: p = RoundHalfEven(e * 0.5 - s * 0.5); break;
        case rbThirdOne: p = RoundHalfEven(e / 3.0 - s * 0.5); break;
        case rbThirdTwo: p = RoundHalfEven(e / 3.0 * 2 - s * 0.5); break;
    }
    if (ClampPosition(p) && p != Position && G.WindowExists() && !G.Loading()) {
        // Passed by reference below, so Position ends as the size side A really got, not the one
        // computed.
        Position = p;
        ApplyPosition(Position, false, false);
    }
}

void TSplitterPositions::Resize() {
    // A fraction asked for before the splitter existed becomes a fixed size here: 0.25 at extent
    // 205 and thickness 5 gives 50 for side A or 150 for side B.
    if (Pending > 0 && G.HasSplitter()) {
        Relative = Pending;
        const int32_t room = G.Extent() - Thickness();
        if (Behavior == rbFixedSideA) FixedSideSize = RoundHalfEven(room * Relative);
        else if (Behavior == rbFixedSideB) FixedSideSize = RoundHalfEven((1 - Relative) * room);
        Pending = -1.0;
    }
    if (UpdateAllowed) ApplyResizeBehavior();
}

bool TSplitterPositions::SetRelativePosition(double F) {
    // Written this way round, the test also refuses NaN.
    if (!(F >= 0 && F < 1)) return false;
    Relative = F;
    if (!G.HasSplitter()) {
        if (Behavior == rbFixedSideA || Behavior == rbFixedSideB) Pending = F;
        return false;
    }
    UpdateAllowed = false;
    int32_t p = RoundHalfEven(G.Extent() * F - Thickness() * 0.5);
    const bool result = ClampPosition(p);
    if (result && p != Position && G.WindowExists() && !G.Loading()) {
        Position = p;
        ApplyPosition(Position, true, true);
    }
    UpdateAllowed = true;
    return result;
}

double TSplitterPositions::GetRelativePosition() const {
    if (!G.HasSideA() || !G.HasSplitter() || G.Extent() == 0) return Relative;
    return (G.SideASize() + Thickness() * 0.5) / G.Extent();
}

void TSplitterPositions::UpdateSplitterPositionFromSide() {
    if (!G.WindowExists()) return;
    // -1 lies outside the panel, so the call reads the size without moving the split.
    int32_t p = -1;
    ApplyPosition(p, true, false);
    Position = p;
}

int32_t TSplitterPositions::GetSplitterPosition() {
    if (G.WindowExists() && !G.Loading()) UpdateSplitterPositionFromSide();
    return Position;
}

void TSplitterPositions::SetSplitterPosition(int32_t V) {
    if (V == Position) return;
    Position = V < 0 ? 0 : V;
    if (G.WindowExists() && !G.Loading()) ApplyPosition(Position, true, true);
}

void TSplitterPositions::SetResizeBehavior(TSplitterPanelResizeBehavior V) {
    if (V == Behavior) return;
    Behavior = V;
    // Behavior must be set before this call, which uses it to choose the side whose present size
    // is kept.
    UpdateFixedSideSize();
    if (V == rbMiddle) Relative = 0.5;
    else if (V == rbThirdOne) Relative = 1.0 / 3;
    else if (V == rbThirdTwo) Relative = 2.0 / 3;
    ApplyResizeBehavior();
}

void TSplitterPositions::WindowCreated() {
    // A copy, so that Position stays as stored while loading.
    int32_t p = Position;
    ApplyPosition(p, false, false);
    if (!G.Loading()) Position = p;
    // A fraction or fixed size that is already known is kept.
    if (Relative < 0) UpdateRelativePosition();
    if (FixedSideSize < 0) UpdateFixedSideSize();
}

void TSplitterPositions::Loaded() {
    if (G.WindowExists()) ApplyPosition(Position, true, false);
}

void TSplitterPositions::DragEnded() {
    // The sizes the drag left become what later resizes restore.
    UpdateRelativePosition();
    UpdateFixedSideSize();
    SplitterMoving = false;
}
