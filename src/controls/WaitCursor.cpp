#include "WaitCursor.h"

#include <QApplication>
#include <QCursor>

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

TWaitCursor::~TWaitCursor() {
    // A failure of the pending work must not escape a destructor; the cursor goes back
    // in every case.
    try {
        FinishPendingPaints();
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
}

void FinishPendingPaints() {
    // The posted events only: layout and paint requests, and the queued calls by which a
    // scroll area shows or hides its scroll bars (which narrows the text and lays it out
    // again). No user input and no timer runs meanwhile. A paint may ask for another
    // layout and a layout for another paint; a few rounds settle them.
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents();
}
