#pragma once
// The graph program's main window.

#include <QMainWindow>

namespace grapher {

class GraphMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit GraphMainWindow(QWidget* parent = nullptr);
};

}  // namespace grapher
