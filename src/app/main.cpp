// Entry point of Lexavo.
#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "SprResProg.h"
#include "ZelBasic.h"
#include "u_prog.h"

int main(int argc, char** argv) {
    InitSprResProg();
    TQNLApplication app(argc, argv);
    QApplication::setApplicationName("Lexavo");
    Tprog prog;
    if (prog.SP->InstanceWillBeClosed) return 0;
    if (prog.SP->ShowMainForm) prog.show();
    return app.exec();
}
