#pragma once
// The main frame: the top-level window behind all work windows. It owns the
// hidden diagnostic window and the program-wide keys: Ctrl+X opens the
// language dialog, Ctrl+Shift+D shows the diagnostic window.

#include "app/message_box_notifier.h"

#include <QMainWindow>

namespace tessary {

class LogWindow;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    LogWindow* log_window() const { return log_window_; }
    // Ctrl+X: the language dialog with the current language.
    void open_language_dialog();

private:
    MessageBoxNotifier notifier_;
    LogWindow* log_window_ = nullptr;
};

} // namespace tessary
