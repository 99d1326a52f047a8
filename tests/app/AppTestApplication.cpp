// The tests of the main window run under the program's own application object.
#include "QNLApplication.h"

QApplication* MakeTestApplication(int& argc, char** argv) { return new TQNLApplication(argc, argv); }
