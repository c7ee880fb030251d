#include "grapher/app/graph_main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grapher"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    grapher::GraphMainWindow window;
    window.show();
    return QApplication::exec();
}
