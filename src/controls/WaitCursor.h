// The wait cursor of a piece of work that blocks the window: it stays until the window
// can take input again, that is, until the layouts and paintings the work left pending
// (such as a memo's new text) are done, not only until the work itself returns.
#pragma once

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Runs the layouts and paintings that are pending for the program's windows now.
void FinishPendingPaints();
