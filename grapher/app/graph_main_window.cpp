/*
 * Builds an empty QMainWindow with the program's title, 800 by 560 pixels.
 */
#include "grapher/app/graph_main_window.h"

#include "grapher/core/grapher_version.h"

namespace grapher {

GraphMainWindow::GraphMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(program_title));
    resize(800, 560);
}

}  // namespace grapher
