// Entry point of Lexavo.
#include <clocale>

#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "SprResProg.h"
#include "ZelBasic.h"
#include "u_prog.h"

int main(int argc, char** argv) {
    InitSprResProg();
    TQNLApplication app(argc, argv);
    // The application object took the user's locale for the C library; numbers the
    // program writes or reads keep the point whatever that locale says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Lexavo");
    Tprog prog;
    if (prog.SP->InstanceWillBeClosed) return 0;
    if (prog.SP->ShowMainForm) prog.show();
    return app.exec();
}
