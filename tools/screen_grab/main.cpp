// screen_grab FILE.png: saves the whole screen of the X display to a PNG,
// for screenshots of the programs running under a virtual display.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: screen_grab FILE.png\n", stderr);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("screen_grab: no screen to grab or the file cannot be written\n", stderr);
        return 1;
    }
    return 0;
}
