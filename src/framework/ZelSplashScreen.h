#pragma once
// A borderless picture window shown while the program starts. It closes itself after a
// given time (on the fifth tick of its timer) or when the picture is clicked. At most one
// splash window exists at a time; SplashScreenForm refers to it while it is open.

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    TSplashScreen();
    ~TSplashScreen() override;

    QTimer* Timer = nullptr;    // owned by the window
    QLabel* Image = nullptr;    // owned by the window
    int32_t TickCount = 0;

    void TimerTick();           // tick handler of the timer
    void ImageClick();          // click handler of the picture

protected:
    void closeEvent(QCloseEvent* E) override;
    bool eventFilter(QObject* O, QEvent* E) override;
};

// The open splash window, or nullptr when none is shown.
extern TSplashScreen* SplashScreenForm;

// Shows the splash window and returns at once. AResourceName (a Qt resource path such as
// ":/splash.png", or a name under ":/") wins over APicture when both are given. The point
// (0, 0) centres the window on the screen, any other point centres it on (ACentreX,
// ACentreY) using the size of APicture. A second call while a window is open only brings
// that window to the front.
void ShowSplash(int32_t ADuration, const std::string& AResourceName, const QImage& APicture,
                int32_t ACentreY, int32_t ACentreX);
void ShowSplashPicture(const QImage& APicture, int32_t ADuration, int32_t ACentreY,
                       int32_t ACentreX);

// Draws a splash or header picture of our own: a coloured band with the program's name,
// a line below it and a row of letter tiles. AWidth x AHeight pixels.
QImage MakeProgramPicture(const std::string& ATitle, const std::string& ASubtitle,
                          int AWidth, int AHeight);
