#pragma once
// The main frame: the top-level window behind all work windows.

#include <QMainWindow>

namespace tessary {

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
};

}  // namespace tessary
