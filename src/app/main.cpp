// Entry point of Lexavo.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lexavo");
    QMainWindow w;
    w.setWindowTitle("Lexavo");
    w.resize(800, 600);
    w.show();
    return app.exec();
}
