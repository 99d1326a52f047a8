/*
 * Runs one splash window through its short life and paints a picture that such a window can show.
 * ShowSplash builds, sizes and places the window, starts its timer and returns, so the rest
 * depends on the caller's event loop: timer ticks or a click on the picture lead to close(). The
 * global pointer is shared by ShowSplash, closeEvent and the destructor, and it decides whether a
 * new window is made. MakeProgramPicture needs no window; its image can be handed to
 * ShowSplashPicture.
 */
#include "ZelSplashScreen.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TSplashScreen* SplashScreenForm = nullptr;

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    // Closing also deletes the object, so nobody has to free the window that ShowSplash made.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SplashScreen"));
    Timer = new QTimer(this);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the window watches the label's events in eventFilter.
    Image->installEventFilter(this);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    setPalette(Pal);
    setAutoFillBackground(true);
    resize(300, 200);
    connect(Timer, &QTimer::timeout, this, &TSplashScreen::TimerTick);
}

TSplashScreen::~TSplashScreen()
{
    // Deletion follows the close later, when a newer splash may already be registered; its pointer
    // must survive.
    if (SplashScreenForm == this) SplashScreenForm = nullptr;
}

void TSplashScreen::TimerTick()
{
    ++TickCount;
    // ShowSplash sets the interval to a fifth of the duration: 3000 ms gives a tick every 600 ms,
    // and the fifth closes the window.
    if (TickCount >= 5) {
        Timer->stop();
        close();
    }
}

void TSplashScreen::ImageClick()
{
    Timer->stop();
    close();
}

void TSplashScreen::closeEvent(QCloseEvent* E)
{
    // Cleared at the close already, so that a ShowSplash call before the deferred deletion builds
    // a new window instead of raising the dying one.
    if (SplashScreenForm == this) SplashScreenForm = nullptr;
    E->accept();
}

bool TSplashScreen::eventFilter(QObject* O, QEvent* E)
{
    if (O == Image && E->type() == QEvent::MouseButtonRelease) {
        ImageClick();
        return true;
    }
    return QWidget::eventFilter(O, E);
}

void ShowSplash(int32_t ADuration, const std::string& AResourceName, const QImage& APicture,
                int32_t ACentreY, int32_t ACentreX)
{
    if (SplashScreenForm) {
        SplashScreenForm->show();
        SplashScreenForm->raise();
        return;
    }
    auto* F = new TSplashScreen();
    SplashScreenForm = F;
    F->TickCount = 0;

    QImage Img;
    if (!AResourceName.empty()) {
        QString Name = QString::fromStdString(AResourceName);
        if (!Name.startsWith(QLatin1Char(':'))) Name = QStringLiteral(":/") + Name;
        if (QFile::exists(Name)) Img.load(Name);
    } else if (!APicture.isNull()) {
        Img = APicture;
    }
    if (!Img.isNull()) {
        F->Image->setPixmap(QPixmap::fromImage(Img));
        F->Image->resize(Img.size());
        F->resize(Img.size());
    }

    // Placement: a centre point measures the picture argument (or, when only a resource
    // was given, the loaded image); (0, 0) centres on the screen.
    QSize Size = !APicture.isNull() ? APicture.size() : (Img.isNull() ? F->size() : Img.size());
    if (ACentreX == 0 && ACentreY == 0) {
        QScreen* S = QGuiApplication::primaryScreen();
        if (S) {
            // The origin is added because the primary screen need not start at (0, 0). On 1920 x
            // 1080 a 300 x 200 window goes to (810, 440).
            QRect G = S->geometry();
            F->move(G.x() + (G.width() - F->width()) / 2, G.y() + (G.height() - F->height()) / 2);
        }
    } else {
        F->move(ACentreX - Size.width() / 2, ACentreY - Size.height() / 2);
    }

    F->Timer->setInterval(ADuration / 5);
    F->Timer->start();
    F->show();
}

void ShowSplashPicture(const QImage& APicture, int32_t ADuration, int32_t ACentreY,
                       int32_t ACentreX)
{
    ShowSplash(ADuration, std::string(), APicture, ACentreY, ACentreX);
}

QImage MakeProgramPicture(const std::string& ATitle, const std::string& ASubtitle, int AWidth,
                          int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0) return QImage();
    QImage Img(AWidth, AHeight, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    const int Band = AHeight * 3 / 5;
    QLinearGradient G(0, 0, AWidth, Band);
    G.setColorAt(0.0, QColor(31, 64, 140));
    G.setColorAt(1.0, QColor(49, 97, 255));
    P.fillRect(0, 0, AWidth, Band, G);

    // A row of letter tiles: the program's theme, words made of syllables.
    static const char* Tiles[] = {"le", "xa", "vo", "ra", "ki", "no"};
    // For 300 x 200 the band is 120 high, so tiles are 40 high and 60 wide, starting at x = 15 in
    // steps of 75. Three fit (15, 90, 165); the next would end at 300, which is not below the
    // width.
    const int TileH = std::max(8, (AHeight - Band) / 2);
    const int TileW = TileH * 3 / 2;
    int X = AWidth / 20;
    QFont TileFont = P.font();
    TileFont.setPixelSize(std::max(6, TileH * 3 / 5));
    TileFont.setBold(true);
    P.setFont(TileFont);
    for (int i = 0; i < 6 && X + TileW < AWidth; ++i) {
        QRectF R(X, Band + (AHeight - Band - TileH) / 2.0, TileW, TileH);
        QPainterPath Path;
        Path.addRoundedRect(R, TileH / 5.0, TileH / 5.0);
        P.fillPath(Path, i % 2 ? QColor(255, 196, 61) : QColor(84, 114, 181));
        P.setPen(i % 2 ? QColor(40, 40, 40) : Qt::white);
        P.drawText(R, Qt::AlignCenter, QString::fromLatin1(Tiles[i]));
        X += TileW + TileW / 4;
    }

    QFont TitleFont = P.font();
    TitleFont.setPixelSize(std::max(8, Band * 2 / 5));
    TitleFont.setBold(true);
    P.setFont(TitleFont);
    P.setPen(Qt::white);
    P.drawText(QRect(AWidth / 20, 0, AWidth - AWidth / 10, Band * 2 / 3),
               Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(ATitle));
    // Height 200 gives a band of 120 and 17 pixels from Band / 7. Height 60 gives a band of 36,
    // where 36 / 3 - 2 = 10 decides.
    QFont SubFont = P.font();
    // Readable also on a low header picture: at least 12 pixels where the band allows it.
    SubFont.setPixelSize(std::max(Band / 7, std::min(12, Band / 3 - 2)));
    SubFont.setBold(false);
    P.setFont(SubFont);
    P.setPen(QColor(220, 230, 255));
    P.drawText(QRect(AWidth / 20, Band * 2 / 3, AWidth - AWidth / 10, Band / 3),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(ASubtitle));
    P.end();
    return Img;
}
