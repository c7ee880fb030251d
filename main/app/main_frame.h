#pragma once
// The main frame: the top-level window behind all work windows, with the
// launcher (study subjects, models, notepad, and for teachers the entity
// editor and the teachers' space) and a title that names the logged-in
// user and class. It owns the hidden diagnostic window and the program-wide
// keys: Ctrl+X opens the language dialog, Ctrl+Shift+D shows the diagnostic
// window. It also holds the palettes' groups of prototypes, read once at
// start-up; they live as long as the frame, longer than any sheet cloned
// from them.

#include "app/hidden_keys.h"
#include "app/message_box_notifier.h"
#include "documents/model_notepad.h"
#include "library/palettes.h"
#include "platform/clock.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QToolBar;

namespace tessary {

class HistoryWriter;
class LogWindow;
class NotepadWindow;
class School;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum class Launcher { StudySubjects, Models, Notepad, Entities, TeachersSpace, ChangeUser, Exit };

    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    LogWindow* log_window() const { return log_window_; }
    // Ctrl+X: the language dialog with the current language.
    void open_language_dialog();

    // Reads the plug-ins of `objects_dir` and the entity libraries of
    // `data_folder` into the palettes.
    void load_palettes(const QString& objects_dir, const QString& data_folder);
    Palettes& palettes() { return *palettes_; }

    // The work windows the launcher shows and hides. The frame takes them
    // as its own top-level children; until one is set a plain stand-in
    // window is used.
    void set_model_window(QWidget* window);
    void set_theme_window(QWidget* window);
    QWidget* model_window() const { return model_window_; }
    QWidget* theme_window() const { return theme_window_; }

    // The notepad window edits this notepad (the open model's).
    void set_notepad(ModelNotepad* notepad);
    NotepadWindow* notepad_window() const { return notepad_window_; }

    // The school whose user the title names and whose teachers get the
    // teachers' buttons; call again after a login.
    void set_school(School* school);
    void update_for_user();
    // The history the launcher writes to (not owned); the frame keeps its
    // own until one is given.
    void set_history(HistoryWriter* history);
    HistoryWriter& history() { return *history_; }
    // Shows or hides the history window (the teachers' space "History").
    void set_history_toggle(std::function<void()> toggle) { history_toggle_ = std::move(toggle); }
    // Messages and the quit question (tests give a recorder).
    void set_notifier(Notifier* notifier);
    // Starts the entity editor for the launcher's button (the model window
    // owns the link to it); without one the editor is started unlinked.
    void set_entity_editor_starter(std::function<bool()> starter) { editor_starter_ = std::move(starter); }
    // "Change user": `may_leave` asks to save the work (false keeps the
    // user), then the history gets its line and `change` returns to the
    // role choice and the login.
    void set_user_change(std::function<bool()> may_leave, std::function<void()> change)
    {
        may_leave_ = std::move(may_leave);
        change_user_ = std::move(change);
    }
    void change_user();
    // Asked after the quit question: false keeps the program running (the
    // model window's save question answered Cancel).
    void set_quit_check(std::function<bool()> check) { quit_check_ = std::move(check); }

    QAction* launcher_action(Launcher command) const;
    QToolBar* launcher() const { return launcher_; }

    // The joke question of the hidden keys; "No" closes the frame after
    // `delay_ms` through the usual quit question.
    void ask_joke_question(int delay_ms = 10000);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_launcher();
    void toggle_work_window(Launcher command, bool show);
    void toggle_notepad(bool show);
    void open_teachers_space();
    void start_entity_editor();
    void write_header_once();
    void place_once(QWidget* window, QPoint offset);
    void fit_below_launcher(QWidget* window) const;
    QWidget* adopt(QWidget* window, Launcher command);

    MessageBoxNotifier message_boxes_;
    Notifier* notifier_ = &message_boxes_;
    std::unique_ptr<Palettes> palettes_;
    LogWindow* log_window_ = nullptr;
    School* school_ = nullptr;
    SystemClock clock_;
    std::unique_ptr<HistoryWriter> own_history_;
    HistoryWriter* history_ = nullptr;
    bool header_written_ = false;
    HiddenKeys hidden_keys_;
    QToolBar* launcher_ = nullptr;
    std::array<QAction*, 7> actions_{};
    QWidget* model_window_ = nullptr;
    std::function<bool()> editor_starter_;
    QWidget* theme_window_ = nullptr;
    ModelNotepad own_notepad_;
    NotepadWindow* notepad_window_ = nullptr;
    std::function<void()> history_toggle_;
    std::function<bool()> may_leave_;
    std::function<void()> change_user_;
    std::function<bool()> quit_check_;
};

} // namespace tessary
