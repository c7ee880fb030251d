#include "editor/app/editor_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("formwright"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    formwright::EditorWindow window;
    window.show();
    return QApplication::exec();
}
