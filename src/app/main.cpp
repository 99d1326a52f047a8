// Entry point of Lexavo.
#include <QApplication>

#include "QNLProgObj.h"
#include "SprResProg.h"
#include "ZelBasic.h"
#include "u_prog.h"

int main(int argc, char** argv) {
    InitSprResProg();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lexavo");
    Tprog prog;
    if (prog.SP && prog.SP->InstanceWillBeClosed) return 0;
    prog.show();
    return app.exec();
}
