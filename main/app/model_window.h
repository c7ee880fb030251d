#pragma once
// ModelWindow: the window in which a pupil opens, sees and runs a model.
// The entity palette on the left, the relation palette on the right, the
// sheet with its tool bars in the middle, the mode switch between
// quantitative and logical modelling, and the menu bar. Every command is one
// QAction (menus, keys and tool bars share it); commands whose dialogs come
// later are present and disabled.

#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "model/modelling_globals.h"

#include <QHash>
#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QTimer;
class QToolBar;

namespace tessary {

class CompanionServer;
class EditorLink;
class GrapherSession;
class ModelCompanions;
class RecoveryCopy;
class HistoryWindow;
class HistoryWriter;
class LogicTest;
class ModelCheck;
class ModelFileChooser;
class RuleJudge;
class School;
class Notifier;
class PaletteWidget;
class Palettes;
class RunController;
struct RunColumn;
class SheetCommands;
class SheetKeyboard;
class SheetModel;
class SheetScene;
class SheetView;

struct ModelWindowOptions {
    QString data_folder;
    // The folder of the program: the graph program and the help pages.
    QString program_dir;
    bool teacher = true;
    // Opens a page in the browser; tests replace it.
    std::function<bool(const QUrl&)> open_url;
    // The graph program; empty: the graph buttons open no windows.
    QString grapher_program;
    int language_index = 2;
    // The settings file that keeps the display choices (large text); empty:
    // they last for this run only.
    QString settings_file;

    // The school's folders, the history and logical modelling; without a
    // school the model commands use plain file dialogs.
    School* school = nullptr;
    HistoryWriter* history = nullptr;
    // Import, export and the history window's files; null: Qt's dialogs.
    std::shared_ptr<ModelFileChooser> file_chooser;
    // The reasoning engine, started at its first use; null when it cannot
    // start.
    std::function<RuleJudge*()> judge;
    // The entity editor; empty: "formwright" in program_dir.
    QString editor_program;
    // Where the recovery copy of the open model is kept; empty: none.
    QString recovery_folder;
    // How long after the last change the recovery copy is written.
    int autosave_delay_ms = 60000;
};

class ModelWindow final : public QMainWindow {
    Q_OBJECT
public:
    ModelWindow(Palettes& palettes, Notifier& notifier, ModelWindowOptions options, QWidget* parent = nullptr);
    ~ModelWindow() override;

    // Opens the model file; a failure is shown and leaves the sheet as the
    // file left it (or as it was, when it was no model).
    bool open_file(const QString& path);
    // The notepad texts of the open model, edited by the notepad window.
    ModelNotepad& notepad() { return notepad_; }
    bool save_to(const QString& path);

    ModellingMode mode() const { return mode_; }
    // The user's change of mode: asks to save and clears the model first.
    void set_mode(ModellingMode mode);

    SheetModel& model() const { return *model_; }
    SheetScene& scene() const { return *scene_; }
    SheetView& view() const { return *view_; }
    RunController& run() const { return *run_; }
    PaletteWidget& entity_palette() const { return *entities_; }
    PaletteWidget& relation_palette() const { return *relations_; }
    QToolBar* run_bar() const { return run_bar_; }
    QToolBar* reference_bar() const { return reference_bar_; }
    // The command named `name` ("play", "open", "verbal", ...); null when none.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QString model_path() const { return path_; }
    // The help page F1 opens.
    QUrl help_url() const;
    GrapherSession* grapher() const;
    // The commands of the sheet's menus: dialogs, copy and paste, zoom, export.
    SheetCommands& commands() const { return *commands_; }
    // A recovery copy left by a crash: asks whether to restore it and
    // opens it as an untitled model. False when there is none or the user
    // declined (the copy is then removed).
    bool offer_recovery();
    // Before another user takes the program: offers to save the model;
    // false when the user cancelled.
    bool may_leave_model();
    QString recovery_path() const;

    // Models in the school's folders (model_window_files.cpp).
    LogicTest& logic_test() const { return *logic_test_; }
    HistoryWindow& history_window();
    // The subject and title the model was opened or saved under; empty
    // for a model outside the school's folders.
    const QString& model_subject() const { return subject_; }
    // The entity editor (teachers only), optionally on its library
    // management; false when it could not be started (the user was told).
    bool start_entity_editor(bool library_manager);
    // The link to the editor; made with the companion server on first use.
    EditorLink* ensure_editor_link();
    bool trial_running() const;
    // The server the companions report to; null until one is needed.
    CompanionServer* companion_server() const;
    // Whether the sheet was edited since it was opened, made or saved.
    bool modified() const;
    // The sheet's keys: Tab through its things, arrows, attaching by keys.
    SheetKeyboard& keyboard() const { return *keyboard_; }

    // Opening shows its progress once it lasts longer than `ms`.
    void set_load_progress_delay(int ms) { load_progress_delay_ms_ = ms; }
    // The highest step the last opening's progress showed, of
    // last_load_progress_total(); -1 when it showed none.
    int last_load_progress() const { return last_load_progress_; }
    int last_load_progress_total() const { return last_load_progress_total_; }

    // The end of the program's session: the save question of a changed model
    // (Cancel refuses), then the run, the graphs and the recovery copy end.
    bool end_session();

signals:
    // The user confirmed the closing question: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* make_action(const QString& name, const QString& key, const QKeySequence& shortcut = {});
    void build_actions();
    void build_menus();
    // The Edit menu: undo and redo of the sheet's edits, selection, delete.
    void build_edit_menu();
    void route_sheet_menus();
    void delete_or_clear();
    void build_palettes();
    void build_tool_bars();
    void update_title();
    void update_mode_enabling();

    void command_open();
    void command_save();
    void command_save_as();
    void command_new();
    void toggle_equation_view();
    void toggle_logic_view();
    void open_graph(int type);
    void open_help();
    void forget_graphs();
    // Stops the run and empties the sheet: the undo steps go before the
    // model they point at, and before any paint could reach them.
    void clear_sheet();
    void show_open_failure(const ModelOpenResult& result, const QString& path);
    bool query_save();
    // Empties the sheet, as New does after its question.
    void clear_model();
    // The mode itself, without a question: a model read from a file names it.
    void switch_mode(ModellingMode mode);
    // Sheet commands: copy, paste, background, export and print.
    void build_sheet_command_actions();
    void command_print();
    void open_chosen_graph(int type, const std::vector<RunColumn>& columns);

    // Models in the school's folders (model_window_files.cpp).
    void build_school_actions();
    void command_delete();
    void command_import();
    void command_export();
    void command_send();
    void command_reference();
    void command_save_reference();
    void command_history_current();
    // The experiment dialog: sweeps of one quantity (model_window_experiment.cpp).
    void open_experiment();
    void command_history_open();
    bool save_as_dialog(bool reference);
    void open_from_school();
    bool save_current();
    bool save_reference_to(const QString& path);
    void record(const QString& key, const QStringList& parts = {});
    bool refuse_save_during_trial();
    void refresh_library_tab(const QString& library);
    // Deletes every sheet object of the entity `guid`; returns how many.
    int remove_entity_objects(const QString& guid);
    void end_trial(const QString& guid);

    Palettes* palettes_;
    Notifier* notifier_;
    ModelWindowOptions options_;
    ModellingMode mode_ = ModellingMode::Quantitative;
    std::unique_ptr<SheetModel> model_;
    ModelNotepad notepad_;
    ModelDocument document_;
    QString path_;
    SheetScene* scene_ = nullptr;
    SheetView* view_ = nullptr;
    RunController* run_ = nullptr;
    PaletteWidget* entities_ = nullptr;
    PaletteWidget* relations_ = nullptr;
    QToolBar* run_bar_ = nullptr;
    QToolBar* reference_bar_ = nullptr;
    QLabel* reference_name_ = nullptr;
    QHash<QString, QAction*> actions_;
    QActionGroup* mode_group_ = nullptr;
    // The companion programs (model_companions.h) and the recovery copy.
    std::unique_ptr<ModelCompanions> companions_;
    std::unique_ptr<RecoveryCopy> recovery_;
    bool closing_confirmed_ = false;

    // Models in the school's folders (model_window_files.cpp).
    std::unique_ptr<RuleJudge> judge_;
    std::unique_ptr<LogicTest> logic_test_;
    // Check my model, in modelling mode 1 (model_window_check.cpp).
    std::unique_ptr<ModelCheck> check_;
    void command_check_model();
    bool accept_check_reference(const QString& folder, const QString& user, const QString& subject);
    bool save_reference_model_beside(const QString& rule_file);
    std::shared_ptr<ModelFileChooser> files_;
    HistoryWindow* history_window_ = nullptr;
    QString subject_;
    SheetCommands* commands_ = nullptr;

    // The progress of opening (load_progress.h).
    int load_progress_delay_ms_ = 400;
    int last_load_progress_ = -1;
    int last_load_progress_total_ = 0;
    // Keyboard access (model_window_keyboard.cpp).
    void build_keyboard_access();
    // Moves the keyboard focus to the next pane: sheet, entities, relations.
    void focus_next_pane(bool backwards);
    SheetKeyboard* keyboard_ = nullptr;
};

} // namespace tessary
