#include "app/main_frame.h"

#include "platform/language.h"

namespace tessary {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(text(QStringLiteral("Quorra")));
    resize(1024, 700);
}

}  // namespace tessary
