// grab_screen FILE.png [X Y WIDTH HEIGHT]
//
// Saves what the X display shows (the whole screen, or a part of it) as a
// PNG: scripts/screenshots.sh photographs the real programs with it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2 && args.size() != 6) {
        err << "usage: grab_screen FILE.png [X Y WIDTH HEIGHT]\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        err << "grab_screen: no screen\n";
        return 1;
    }
    QPixmap shot = args.size() == 6
        ? screen->grabWindow(0, args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt())
        : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(args[1], "PNG")) {
        err << "grab_screen: cannot write " << args[1] << '\n';
        return 1;
    }
    return 0;
}
