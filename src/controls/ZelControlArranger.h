// Cursor-style placement of the controls of dialogs built in code.
#pragma once

#include <QFont>

class QWidget;

class TControlArranger {
public:
    TControlArranger();
    ~TControlArranger() = default;

    int StartLeft = 0, StartTop = 0;
    int CurrentLeft = 0, CurrentTop = 0;
    int VerticalSpacing = 7;
    int HorizontalSpacing = 7;
    int VerticalParagraphGap = 18;
    QFont MeasuringFont;  // the font of the arranger's own measuring canvas
    int ButtonMinWidth = 75;
    int ButtonPadding = 13;
    int LastWidth = 0;
    int LastHeight = 0;

    void MoveTo(int Left, int Top);
    void SetStart(int Left, int Top);
    void ReturnToStart();
    void ReturnToStartLeft();
    void PlaceAt(QWidget* Control, int Left, int Top);
    int NextTop() const;
    void AddBelow(QWidget* Control);
    void AddBelowEach(QWidget* C1, QWidget* C2 = nullptr, QWidget* C3 = nullptr, QWidget* C4 = nullptr,
                      QWidget* C5 = nullptr, QWidget* C6 = nullptr, QWidget* C7 = nullptr,
                      QWidget* C8 = nullptr, QWidget* C9 = nullptr, QWidget* C10 = nullptr,
                      QWidget* C11 = nullptr);
    void AddButtonBelow(QWidget* Control);
    void AddBeside(QWidget* Control);
    void AddRow(QWidget* C1, QWidget* C2, QWidget* C3 = nullptr, QWidget* C4 = nullptr,
                QWidget* C5 = nullptr);
    void AddRowBeside(QWidget* C1, QWidget* C2, QWidget* C3 = nullptr, QWidget* C4 = nullptr,
                      QWidget* C5 = nullptr);
    void AddButtonRow(QWidget* B1, QWidget* B2, QWidget* B3 = nullptr, QWidget* B4 = nullptr,
                      QWidget* B5 = nullptr);
    void AddGap();
    void AddHalfGap();
    void AddThirdGap();
    void SizeButton(QWidget* Control);
    void LineUpButtons(QWidget* B1, QWidget* B2 = nullptr, QWidget* B3 = nullptr, QWidget* B4 = nullptr,
                       QWidget* B5 = nullptr);
    void StretchToParentWidth(QWidget* Control, bool Inset);

private:
    void Place(QWidget* Control, int Left, int Top);
    void PlaceRow(QWidget* const* Controls, int Count);
};

// Hand-placed controls in right-to-left reading: puts the direct children of Parent at
// mirrored x positions (Mirrored true) or back at the positions they were placed at
// (false). Mirroring uses the parent's width at that moment and is remembered, so that
// positions can be unmirrored, recomputed for a new width and mirrored again.
void MirrorChildPositions(QWidget* Parent, bool Mirrored);
