// The program's application object: Qt's application with a last guard around every event
// handler. Qt's event loop cannot carry an exception through; one that leaves a handler
// (memory that runs out while a command or a text layout works) would end the program. Here
// the handler stops, the program goes on, and the failure is reported once the event loop
// is free again.
#pragma once

#include <functional>
#include <string>

#include <QApplication>

class TQNLApplication : public QApplication {
public:
    TQNLApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* E) override;

    // Reports a failure that stopped a handler: OutOfMemory for an allocation that failed,
    // otherwise Text is the exception's own text. Unassigned, the failure goes to the
    // standard error output.
    std::function<void(bool OutOfMemory, const std::string& Text)> OnHandlerFailure;

    // The application object when it is this class, else null.
    static TQNLApplication* Instance();

private:
    bool FReportPending = false;
    bool FPendingOutOfMemory = false;
    std::string FPendingText;
    void Failed(bool OutOfMemory, const std::string& Text);
};

// Gives Qt's global thread pool, on which Qt paints larger areas in parts, its threads now
// and keeps them, so that painting never needs a thread the system may refuse once memory
// is short (a part given to a thread that never starts is waited for for ever). The first
// call with an application object does it; later calls do nothing. The application object
// calls it, and so do widgets that may be shown under another application object.
void KeepPaintThreads();

