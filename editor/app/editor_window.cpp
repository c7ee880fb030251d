#include "editor/app/editor_window.h"

#include "editor/core/editor_version.h"

namespace formwright {

EditorWindow::EditorWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(program_title));
    resize(900, 640);
}

} // namespace formwright
