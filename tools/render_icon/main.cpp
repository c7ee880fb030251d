// render_icon SVG SIZE OUT.png: the icon drawn at SIZE x SIZE pixels, so that
// desktops without an SVG loader and small sizes get sharp pictures.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    bool ok = false;
    const int size = arguments.value(2).toInt(&ok);
    if (arguments.size() != 4 || !ok || size < 8 || size > 1024) {
        std::fputs("usage: render_icon SVG SIZE OUT.png (SIZE 8..1024)\n", stderr);
        return 2;
    }
    QImageReader reader(arguments[1]);
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(
            stderr, "render_icon: %s: %s\n", qUtf8Printable(arguments[1]), qUtf8Printable(reader.errorString()));
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!image.save(arguments[3], "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qUtf8Printable(arguments[3]));
        return 1;
    }
    return 0;
}
