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
class QToolBar;

namespace tessary {

class CompanionServer;
class GrapherSession;
class ModelGraph;
class Notifier;
class PaletteWidget;
class Palettes;
class RunController;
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
    GrapherSession* grapher() const { return session_.get(); }
    // Whether the sheet was edited since it was opened, made or saved.
    bool modified() const;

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
    bool ensure_grapher();
    void open_help();
    void forget_graphs();
    bool query_save();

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
    std::unique_ptr<CompanionServer> server_;
    std::unique_ptr<GrapherSession> session_;
    std::vector<std::unique_ptr<ModelGraph>> graphs_;
    bool closing_confirmed_ = false;
};

} // namespace tessary
