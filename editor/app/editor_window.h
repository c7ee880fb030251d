#pragma once
// The editor's main window.

#include <QMainWindow>

namespace formwright {

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);
};

} // namespace formwright
