#pragma once
// The main frame: the top-level window behind all work windows. It owns the
// hidden diagnostic window and the program-wide keys: Ctrl+X opens the
// language dialog, Ctrl+Shift+D shows the diagnostic window. It also holds
// the palettes' groups of prototypes, read once at start-up; they live as
// long as the frame, longer than any sheet cloned from them.

#include "app/message_box_notifier.h"
#include "library/palettes.h"

#include <QMainWindow>

#include <memory>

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

    // Reads the plug-ins of `objects_dir` and the entity libraries of
    // `data_folder` into the palettes.
    void load_palettes(const QString& objects_dir, const QString& data_folder);
    Palettes& palettes() { return *palettes_; }

private:
    MessageBoxNotifier notifier_;
    std::unique_ptr<Palettes> palettes_;
    LogWindow* log_window_ = nullptr;
};

} // namespace tessary
