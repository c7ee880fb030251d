#include "app/main_frame.h"
#include "platform/log.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    tessary::init_log();

    tessary::MainFrame frame;
    frame.show();
    return QApplication::exec();
}
