/*
 * Builds and drives the modelling window: a scene and view over one SheetModel, two palettes,
 * menus and tool bars, with helper objects for runs, sheet commands, graphs and the recovery copy.
 * The constructor creates and connects these, then makes the actions, which menus, tool bars and
 * mode switching later look up by name through action(). mode_, path_, document_ and the undo
 * stack are shared state; the stack's clean mark decides the asterisk in the title and whether a
 * step schedules a recovery copy. New and a change of mode ask through query_save() before
 * clear_model() empties the sheet. Closing goes through closeEvent() and end_session(), which
 * remembers a confirmed end in closing_confirmed_.
 */
#include "app/model_window.h"

#include "app/display_scale.h"
#include "app/load_progress.h"
#include "app/manual_page.h"
#include "app/manual_window.h"
#include "app/model_check.h"
#include "app/model_companions.h"
#include "app/model_dialogs.h"
#include "app/palette_widget.h"
#include "app/recovery_copy.h"
#include "app/run_controller.h"
#include "app/sheet_commands.h"
#include "app/tool_bar_row.h"
#include "app/tool_icons.h"
#include "companions/graph_record.h"
#include "companions/grapher_session.h"
#include "documents/history_writer.h"
#include "library/palettes.h"
#include "logic/logic_test.h"
#include "logic/prolog_engine.h"
#include "model/sheet_object.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "platform/settings.h"
#include "run/run_rows.h"
#include "run/sheet_model.h"
#include "school/school.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString section = QStringLiteral("ModelWindow");

// Looks a key up in this window's own text section. Calls to text() with a key alone use no
// section, so the two are not interchangeable: a key has to be asked for in the way it is stored.
QString ui_text(const QString& key)
{
    return text(section, key);
}

} // namespace

// model_ reads options_.history, not options.history, because the parameter has been moved from by
// then. Members are initialised in the order the class declares them, whatever the order of this
// list, so options_ has to stay declared before model_.
ModelWindow::ModelWindow(Palettes& palettes, Notifier& notifier, ModelWindowOptions options, QWidget* parent)
    : QMainWindow(parent)
    , palettes_(&palettes)
    , notifier_(&notifier)
    , options_(std::move(options))
    , model_(std::make_unique<SheetModel>(notifier, options_.history))
{
    setObjectName(QStringLiteral("ModelWindow"));
    // The document points at the window's own notepad. clear_model() replaces the contents of
    // document_ and has to set this pointer again.
    document_.notepad = &notepad_;
    scene_ = new SheetScene(*model_, this);
    scene_->set_palettes(palettes_);
    scene_->set_picture_loader(palettes_->picture_loader());
    view_ = new SheetView(*scene_, this);
    run_ = new RunController(*model_, *scene_, this);
    commands_ = new SheetCommands(*model_, document_, *scene_, *view_, *notifier_, *this);
    connect(commands_, &SheetCommands::changed, this, [this] { update_title(); });
    connect(commands_, &SheetCommands::graph_chosen, this, &ModelWindow::open_chosen_graph);
    ModelCompanions::Options companion_options;
    companion_options.grapher_program = options_.grapher_program;
    companion_options.language_index = options_.language_index;
    // Without a configured editor the program is looked for beside this one: a program_dir of
    // "/opt/school" gives "/opt/school/formwright".
    companion_options.editor_program = options_.editor_program.isEmpty()
        ? QDir(options_.program_dir).filePath(QStringLiteral("formwright"))
        : options_.editor_program;
    companions_ = std::make_unique<ModelCompanions>(*model_, *notifier_, companion_options);
    // The registry is handed over as a function, not as a pointer, because it can still be null at
    // this point. Each call asks companions_ afresh and so sees a registry that came into being
    // later.
    commands_->follow_run(
        *run_, [this]() -> const GraphRegistry* { return companions_->registry(); }, &notepad_);
    recovery_
        = std::make_unique<RecoveryCopy>(*model_, document_, options_.recovery_folder, options_.autosave_delay_ms);
    connect(recovery_.get(), &RecoveryCopy::write_failed, this,
        [this] { statusBar()->showMessage(text(QStringLiteral("Recovery copy not written"))); });
    // Edits ask for a copy through schedule(), while the end of a run calls write() directly.
    connect(commands_, &SheetCommands::changed, recovery_.get(), &RecoveryCopy::schedule);
    connect(scene_, &SheetScene::model_changed, recovery_.get(), &RecoveryCopy::schedule);
    connect(run_, &RunController::run_ended, recovery_.get(), &RecoveryCopy::write);
    // While the user picks sliders for a graph, run and graph commands are off. When the choice
    // ends they come back in quantitative modelling alone, so this agrees with
    // update_mode_enabling(), which keeps them off in logical modelling. The names are looked up
    // when the signal arrives, so the connection may precede build_actions().
    connect(commands_, &SheetCommands::choosing_graph, this, [this](bool on) {
        for (const char* name : {"graph1", "graph2", "graph3", "play", "step", "stop"})
            action(QString::fromLatin1(name))->setEnabled(!on && mode_ == ModellingMode::Quantitative);
    });

    // The order counts. The three action builders come first, because build_menus() asks for names
    // such as "print_preview" and "copy" that build_actions() does not make. The palettes and tool
    // bars must exist before update_mode_enabling() is called below.
    build_actions();
    build_school_actions();
    build_sheet_command_actions();
    build_menus();
    build_edit_menu();
    build_palettes();
    build_tool_bars();
    build_keyboard_access();

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bars = new QWidget(centre);
    bars->setObjectName(QStringLiteral("tool_bar_row"));
    auto* bar_layout = new ToolBarRowLayout(bars);
    // The bars are still direct children of the window here, as build_tool_bars() leaves them.
    // findChildren() returns a list of its own, so giving the bars a new parent inside the loop
    // does not disturb the iteration. Any other tool bar made as a direct child before this point
    // would be moved into the row too.
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->setParent(bars);
        bar_layout->addWidget(bar);
    }
    layout->addWidget(bars);
    layout->addWidget(view_, 1);
    setCentralWidget(centre);
    statusBar()->setObjectName(QStringLiteral("status_line"));
    // Messages from the scene vanish after 8000 ms, that is eight seconds; palette hints, shown
    // without a time, stay until they are cleared or replaced.
    connect(scene_, &SheetScene::status_message, statusBar(),
        [this](const QString& said) { statusBar()->showMessage(said, 8000); });

    // setChecked() does not emit triggered, so resetting the button at the end of a run does not
    // enter the play action's handler and call pause().
    connect(run_, &RunController::run_ended, this, [this] { action(QStringLiteral("play"))->setChecked(false); });
    connect(scene_, &SheetScene::model_changed, this, [this] { update_title(); });
    // Every step, its undo and its redo: a graph whose slider went goes too,
    // before a run or a drag could read the slider; and the recovery copy
    // follows.
    connect(&scene_->undo_stack(), &QUndoStack::indexChanged, companions_.get(),
        &ModelCompanions::drop_graphs_of_gone_sliders);
    // A step that lands on the clean state, such as undoing back to the last save, schedules
    // nothing, since the file already holds that model. Clearing the stack also leaves it clean,
    // so emptying the sheet does not schedule a copy from here. With recovery_ as the context
    // object the connection ends when that object is destroyed.
    connect(&scene_->undo_stack(), &QUndoStack::indexChanged, recovery_.get(), [this] {
        if (!scene_->undo_stack().isClean())
            recovery_->schedule();
    });
    // The engine calls back into the graphs through these two functions. Both test the registry on
    // each call, because a run can take place while there is none.
    model_->engine().set_graph_update([this] {
        if (GraphRegistry* registry = companions_->registry())
            registry->graph_update();
    });
    model_->engine().set_run_start([this] {
        if (GraphRegistry* registry = companions_->registry())
            registry->keep_graphs();
    });

    // This reads relations_, run_bar_ and reference_bar_ and looks up actions, so it has to follow
    // all the builders. It also hides the bar of the other mode after the bars have got their new
    // parent, since a change of parent affects a widget's visibility.
    update_mode_enabling();
    update_title();
    resize(1280, 800);
}

ModelWindow::~ModelWindow()
{
    // The sheet's view, items and timer point into the model: they go first.
    delete run_;
    // These objects are children of the window and would otherwise be deleted by the base class,
    // after the members including model_ are gone. Deleting them here takes them off the window's
    // list of children, so they are not deleted twice.
    delete commands_;
    delete view_;
    delete scene_;
    // Both were constructed over *model_, so they are released while the model still exists.
    // model_ itself goes with the remaining members after this body.
    recovery_.reset();
    companions_.reset();
}

GrapherSession* ModelWindow::grapher() const
{
    return companions_->grapher();
}

CompanionServer* ModelWindow::companion_server() const
{
    return companions_->server();
}

// Makes an action owned by the window and registers it under its name. The key gives both the
// label and the tool tip; a caller that wants another tip sets it afterwards, as "verbal" does. A
// shortcut takes effect once the action is attached to a widget, through a menu, a tool bar or
// addAction().
QAction* ModelWindow::make_action(const QString& name, const QString& key, const QKeySequence& shortcut)
{
    auto* action = new QAction(ui_text(key), this);
    action->setObjectName(name);
    action->setToolTip(ui_text(key));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    actions_.insert(name, action);
    return action;
}

// Creates the actions and connects those handled here. An action that gets no handler in this
// method is created disabled, so that it cannot be chosen without effect; update_mode_enabling()
// later enables "reference" and "save_reference" when the school and user allow it.
void ModelWindow::build_actions()
{
    // Models
    connect(make_action(QStringLiteral("new"), QStringLiteral("New"), QKeySequence::New), &QAction::triggered, this,
        &ModelWindow::command_new);
    connect(make_action(QStringLiteral("open"), QStringLiteral("Open"), QKeySequence::Open), &QAction::triggered, this,
        &ModelWindow::command_open);
    connect(make_action(QStringLiteral("save"), QStringLiteral("Save"), QKeySequence::Save), &QAction::triggered, this,
        &ModelWindow::command_save);
    connect(make_action(QStringLiteral("save_as"), QStringLiteral("Save as"), QKeySequence::SaveAs),
        &QAction::triggered, this, &ModelWindow::command_save_as);
    make_action(QStringLiteral("delete_model"), QStringLiteral("Delete"))->setEnabled(false);
    make_action(QStringLiteral("print"), QStringLiteral("Print"), QKeySequence::Print)->setEnabled(false);
    make_action(QStringLiteral("import"), QStringLiteral("Import"))->setEnabled(false);
    make_action(QStringLiteral("export"), QStringLiteral("Export"))->setEnabled(false);
    make_action(QStringLiteral("history_open"), QStringLiteral("Open history"))->setEnabled(false);
    make_action(QStringLiteral("history_current"), QStringLiteral("Current Model"))->setEnabled(false);
    QAction* verbal = make_action(
        QStringLiteral("verbal"), QStringLiteral("Verbal Representation"), QKeySequence(Qt::CTRL | Qt::Key_E));
    verbal->setCheckable(true);
    verbal->setIcon(tool_icon(ToolIcon::Representation));
    verbal->setToolTip(ui_text(QStringLiteral("Change Representation")));
    connect(verbal, &QAction::triggered, this, &ModelWindow::toggle_equation_view);
    // Ctrl+Q is the launcher's Exit, from every window; this one ends the
    // program the same way.
    connect(make_action(QStringLiteral("exit"), QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);

    // Themes of study and administration: their dialogs come later.
    for (const auto& [name, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"themes_new", "New theme"},
             {"themes_open", "Open theme"},
             {"themes_delete", "Delete theme"},
             {"classes_users", "Classes / Users"},
             {"subjects", "Subject of study Administration"},
             {"entities_libraries", "Entities / Libraries"},
             {"libraries_of_entities", "Libraries of Entities"},
             {"save_reference", "Save as Reference Model"},
         })
        make_action(QString::fromLatin1(name), QString::fromLatin1(key))->setEnabled(false);
    make_action(QStringLiteral("language"), QStringLiteral("Language Selection"))->setEnabled(false);
    // The entity editor, for teachers: on its entity page or its library management.
    for (const auto& [name, manager] : std::initializer_list<std::pair<const char*, bool>>{
             {"entities_libraries", false}, {"libraries_of_entities", true}}) {
        const bool library_manager = manager; // a lambda cannot capture a structured binding in every compiler
        QAction* editor = action(QString::fromLatin1(name));
        // The loop above created both actions disabled. Here they open for teachers, and the flag
        // passed on tells the editor which of its two pages to start with.
        editor->setEnabled(options_.teacher);
        connect(editor, &QAction::triggered, this, [this, library_manager] { start_entity_editor(library_manager); });
    }

    // Help
    QAction* help = make_action(QStringLiteral("help"), QStringLiteral("HelpPdf"), QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, &ModelWindow::open_help);
    connect(make_action(QStringLiteral("about"), QStringLiteral("About")), &QAction::triggered, this,
        [this] { QMessageBox::about(this, ui_text(QStringLiteral("About")), ui_text(QStringLiteral("AboutText"))); });

    // Sheet keys
    QAction* select_all
        = make_action(QStringLiteral("select_all"), QStringLiteral("Select all"), QKeySequence::SelectAll);
    connect(select_all, &QAction::triggered, this, [this] { scene_->select_all(); });
    addAction(select_all);
    QAction* clear = make_action(QStringLiteral("clear_sheet"), QStringLiteral("New"), QKeySequence(Qt::Key_Delete));
    connect(clear, &QAction::triggered, this, &ModelWindow::delete_or_clear);
    // Attached to the window itself, so that the Delete key works although build_menus() and
    // build_tool_bars() have no entry for this action.
    addAction(clear);
    QAction* zoom_in = make_action(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), QKeySequence::ZoomIn);
    connect(zoom_in, &QAction::triggered, this, [this] { commands_->zoom_in(); });
    QAction* zoom_out = make_action(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), QKeySequence::ZoomOut);
    connect(zoom_out, &QAction::triggered, this, [this] { commands_->zoom_out(); });

    // Classroom display: Ctrl+= zooms in as well (no Shift needed), Ctrl+0
    // shows the sheet at its own size, and large text serves a projector.
    zoom_in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoom_reset
        = make_action(QStringLiteral("zoom_reset"), QStringLiteral("Actual size"), QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(zoom_reset, &QAction::triggered, this, [this] { commands_->reset_zoom(); });
    QAction* large_text = make_action(QStringLiteral("large_text"), QStringLiteral("Large text"));
    large_text->setCheckable(true);
    // The stored state is set before the handler is connected, so building the window neither
    // applies the setting nor writes it back. Without a settings file the box starts unchecked.
    large_text->setChecked(!options_.settings_file.isEmpty() && large_text_setting(Settings(options_.settings_file)));
    // The change takes effect at once even where it cannot be kept: with no settings file it lasts
    // for this run, and a failed write is logged without undoing the display.
    connect(large_text, &QAction::toggled, this, [this](bool on) {
        apply_large_text(on);
        if (options_.settings_file.isEmpty())
            return;
        Settings settings(options_.settings_file);
        if (!store_large_text_setting(settings, on))
            trace(1, 0, "The large text setting could not be saved");
    });

    // Run buttons
    QAction* play = make_action(QStringLiteral("play"), QStringLiteral("run"), QKeySequence(Qt::Key_F5));
    play->setCheckable(true);
    play->setIcon(tool_icon(ToolIcon::Play));
    // triggered carries the state the button has just taken: on means start or resume, off means
    // pause.
    connect(play, &QAction::triggered, this, [this, play](bool on) {
        if (on) {
            run_->play();
            // play() may decline to start. A timer that is not running shows this, and the button
            // goes back up; setChecked() does not emit triggered, so pause() is not called.
            if (!run_->engine().timer_running())
                play->setChecked(false);
        } else {
            run_->pause();
        }
        // Reads isChecked() rather than on, because a start that did not happen has just unchecked
        // the button. A successful start thus offers "pause/discontinuation", a declined one still
        // offers "run".
        play->setToolTip(ui_text(play->isChecked() ? QStringLiteral("pause/discontinuation") : QStringLiteral("run")));
    });
    QAction* stop = make_action(QStringLiteral("stop"), QStringLiteral("stop"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    stop->setIcon(tool_icon(ToolIcon::Stop));
    // The play button is released first. This does not call pause(), because the play handler
    // listens to triggered and setChecked() does not emit it; stop_run() alone ends the run.
    connect(stop, &QAction::triggered, this, [this, play] {
        play->setChecked(false);
        run_->stop_run();
    });
    QAction* step = make_action(QStringLiteral("step"), QStringLiteral("step by step"), QKeySequence(Qt::Key_F10));
    step->setIcon(tool_icon(ToolIcon::Step));
    connect(step, &QAction::triggered, this, [this, play] {
        play->setChecked(false);
        run_->step();
    });
    QAction* repeat
        = make_action(QStringLiteral("repeat"), QStringLiteral("Repeat"), QKeySequence(Qt::CTRL | Qt::Key_R));
    repeat->setCheckable(true);
    repeat->setIcon(tool_icon(ToolIcon::Repeat));
    // Uses toggled, not triggered, so that a change of the button made by code reaches the run
    // controller as well.
    connect(repeat, &QAction::toggled, this, [this](bool on) { run_->set_repeat(on); });
    QAction* resolution = make_action(QStringLiteral("resolution"), QStringLiteral("Engine"));
    connect(resolution, &QAction::triggered, this, [this] {
        bool ok = false;
        const int r = QInputDialog::getInt(this, ui_text(QStringLiteral("Engine")),
            ui_text(QStringLiteral("Number of steps of a run")), run_->engine().resolution(), min_engine_resolution,
            max_engine_resolution, 10, &ok);
        // A cancelled dialog still returns a number, so ok decides. The dialog keeps the value
        // between min_engine_resolution and max_engine_resolution, and its arrows move by 10.
        if (ok)
            run_->engine().set_resolution(r);
    });
    QAction* experiment = make_action(QStringLiteral("experiment"), QStringLiteral("Experiment..."));
    experiment->setIcon(tool_icon(ToolIcon::Experiment));
    connect(experiment, &QAction::triggered, this, &ModelWindow::open_experiment);

    // Graph buttons
    struct GraphButton {
        const char* key;
        ToolIcon icon;
        Qt::Key shortcut;
    };
    const GraphButton graphs[] = {
        {"Graph", ToolIcon::Graph, Qt::Key_G},
        {"Barchart", ToolIcon::BarChart, Qt::Key_B},
        {"Values Table", ToolIcon::ValuesTable, Qt::Key_T},
    };
    // The index counts from 0, but names and graph types count from 1: i = 0 gives "graph1",
    // Ctrl+G and open_graph(1), and i = 2 gives "graph3", Ctrl+T and open_graph(3). The lambda
    // copies i, since the loop variable is gone when the button is pressed.
    for (int i = 0; i < 3; ++i) {
        QAction* graph = make_action(QStringLiteral("graph%1").arg(i + 1), QString::fromLatin1(graphs[i].key),
            QKeySequence(Qt::CTRL | graphs[i].shortcut));
        graph->setIcon(tool_icon(graphs[i].icon));
        connect(graph, &QAction::triggered, this, [this, i] { open_graph(i + 1); });
    }
    QAction* decisions = make_action(
        QStringLiteral("decisions"), QStringLiteral("Decisions table"), QKeySequence(Qt::CTRL | Qt::Key_L));
    decisions->setCheckable(true);
    decisions->setIcon(tool_icon(ToolIcon::DecisionsTable));
    connect(decisions, &QAction::triggered, this, &ModelWindow::toggle_logic_view);
    QAction* reference = make_action(QStringLiteral("reference"), QStringLiteral("Define Reference Model"));
    reference->setIcon(tool_icon(ToolIcon::ReferenceModel));
    reference->setEnabled(false); // the subjects dialog comes later
    QAction* test = make_action(QStringLiteral("test"), QStringLiteral("Test"));
    test->setIcon(tool_icon(ToolIcon::Play));
    // In logical modelling a test is a run of the engine, started directly and not through
    // RunController::play(), so the play button takes no part. In quantitative modelling the same
    // button checks the model.
    connect(test, &QAction::triggered, this, [this] {
        if (mode_ == ModellingMode::Logical)
            run_->engine().play();
        else
            command_check_model();
    });

    action(QStringLiteral("new"))->setIcon(tool_icon(ToolIcon::NewModel));
    action(QStringLiteral("open"))->setIcon(tool_icon(ToolIcon::OpenModel));
    action(QStringLiteral("save"))->setIcon(tool_icon(ToolIcon::SaveModel));
    action(QStringLiteral("print"))->setIcon(tool_icon(ToolIcon::Print));
    action(QStringLiteral("export"))->setIcon(tool_icon(ToolIcon::Export));

    // The mode switch
    mode_group_ = new QActionGroup(this);
    QAction* quantitative = make_action(QStringLiteral("mode_quantitative"), QStringLiteral("Quantitative modelling"),
        QKeySequence(Qt::ALT | Qt::Key_1));
    QAction* logical = make_action(
        QStringLiteral("mode_logical"), QStringLiteral("Logical modelling"), QKeySequence(Qt::ALT | Qt::Key_2));
    quantitative->setIcon(tool_icon(ToolIcon::Quantitative));
    logical->setIcon(tool_icon(ToolIcon::Logical));
    for (QAction* a : {quantitative, logical}) {
        a->setCheckable(true);
        // An action group is exclusive by default, so a click has already moved the check mark
        // when set_mode() starts. That is why set_mode() must put the marks back when the change
        // is refused.
        mode_group_->addAction(a);
    }
    quantitative->setChecked(true);
    connect(quantitative, &QAction::triggered, this, [this] { set_mode(ModellingMode::Quantitative); });
    connect(logical, &QAction::triggered, this, [this] { set_mode(ModellingMode::Logical); });
}

void ModelWindow::build_menus()
{
    QMenu* models = menuBar()->addMenu(ui_text(QStringLiteral("Models")));
    // Some of these names come from the other two action builders, so a name added here needs an
    // action made before build_menus() runs.
    for (const char* name : {"new", "open", "save", "save_as", "delete_model", "print_preview", "print", "import",
             "export_picture", "export_worksheet", "export", "send_model"})
        models->addAction(action(QString::fromLatin1(name)));
    QMenu* history = models->addMenu(ui_text(QStringLiteral("History")));
    history->addAction(action(QStringLiteral("history_open")));
    history->addAction(action(QStringLiteral("history_current")));
    models->addAction(action(QStringLiteral("verbal")));
    models->addSeparator();
    models->addAction(action(QStringLiteral("exit")));

    QMenu* sheet = menuBar()->addMenu(ui_text(QStringLiteral("Sheet")));
    for (const char* name : {"play", "stop", "step", "repeat", "resolution", "experiment"})
        sheet->addAction(action(QString::fromLatin1(name)));
    sheet->addSeparator();
    for (const char* name : {"graph1", "graph2", "graph3", "decisions"})
        sheet->addAction(action(QString::fromLatin1(name)));
    sheet->addSeparator();
    sheet->addAction(action(QStringLiteral("mode_quantitative")));
    sheet->addAction(action(QStringLiteral("mode_logical")));
    sheet->addSeparator();
    for (const char* name : {"select_all", "zoom_in", "zoom_out"})
        sheet->addAction(action(QString::fromLatin1(name)));
    sheet->addAction(action(QStringLiteral("zoom_reset")));
    sheet->addAction(action(QStringLiteral("large_text")));
    sheet->addSeparator();
    for (const char* name : {"copy", "paste", "background", "hide_background"})
        sheet->addAction(action(QString::fromLatin1(name)));

    QMenu* themes = menuBar()->addMenu(ui_text(QStringLiteral("Themes of study")));
    for (const char* name : {"themes_new", "themes_open", "themes_delete"})
        themes->addAction(action(QString::fromLatin1(name)));

    QMenu* administration = menuBar()->addMenu(ui_text(QStringLiteral("Administration")));
    administration->setObjectName(QStringLiteral("administration"));
    for (const char* name :
        {"classes_users", "subjects", "entities_libraries", "libraries_of_entities", "language", "save_reference"})
        administration->addAction(action(QString::fromLatin1(name)));
    // Closes the whole menu to pupils, whatever the state of the single actions in it. The two
    // entity editor actions are also disabled for them individually.
    administration->setEnabled(options_.teacher);

    QMenu* help = menuBar()->addMenu(ui_text(QStringLiteral("Help")));
    help->addAction(action(QStringLiteral("help")));
    help->addAction(action(QStringLiteral("about")));
}

void ModelWindow::build_palettes()
{
    entities_ = new PaletteWidget(PaletteWidget::Kind::Entities, this);
    entities_->setObjectName(QStringLiteral("entity_palette"));
    // A group the palettes do not have is null and gets no tab. The pictures are also left out
    // when their group exists but is empty.
    if (ObjectList* abstract = palettes_->group(PaletteGroupKind::AbstractObjects))
        entities_->add_group(text(QStringLiteral("Abstract")), *abstract);
    if (ObjectList* visual = palettes_->group(PaletteGroupKind::VisualObjects); visual && visual->count() > 0)
        entities_->add_group(ui_text(QStringLiteral("Pictures")), *visual);
    for (const QString& library : palettes_->library_names()) {
        if (ObjectList* group = palettes_->library_group(library))
            entities_->add_group(library, *group);
    }
    entities_->manage_button()->setVisible(options_.teacher);
    connect(entities_->manage_button(), &QToolButton::clicked, this, [this] { start_entity_editor(true); });

    relations_ = new PaletteWidget(PaletteWidget::Kind::Relations, this);
    relations_->setObjectName(QStringLiteral("relation_palette"));
    const std::pair<PaletteGroupKind, const char*> groups[] = {
        {PaletteGroupKind::Qualitative, "qualitative"},
        {PaletteGroupKind::SemiQuantitative, "semi quantitative"},
        {PaletteGroupKind::Functional, "quantitative"},
        {PaletteGroupKind::Logical, "logical"},
    };
    for (const auto& [kind, key] : groups) {
        if (ObjectList* group = palettes_->group(kind))
            relations_->add_group(ui_text(QString::fromLatin1(key)), *group);
    }
    // Tabs count from 0 in the order added above, so with all groups present index 1 opens "semi
    // quantitative" and not "qualitative".
    relations_->tabs()->setCurrentIndex(1);

    for (PaletteWidget* palette : {entities_, relations_})
        connect(palette, &PaletteWidget::hint_changed, this, [this](const QString& hint) {
            if (hint.isEmpty())
                statusBar()->clearMessage();
            else
                statusBar()->showMessage(hint);
        });

    auto* left = new QDockWidget(ui_text(QStringLiteral("Entities")), this);
    left->setObjectName(QStringLiteral("entities_dock"));
    left->setWidget(entities_);
    // Movable alone leaves out closing and floating, so the user can shift a palette to another
    // side but cannot lose it.
    left->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, left);
    auto* right = new QDockWidget(ui_text(QStringLiteral("Relations")), this);
    right->setObjectName(QStringLiteral("relations_dock"));
    right->setWidget(relations_);
    right->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, right);
}

void ModelWindow::build_tool_bars()
{
    // Makes a bar as a child of the window but does not call addToolBar(), because the constructor
    // gathers the bars into its own row. The order of the calls below is the order in which the
    // bars are created.
    const auto bar = [this](const QString& name, std::initializer_list<const char*> actions) {
        auto* tool_bar = new QToolBar(name, this);
        tool_bar->setObjectName(name);
        tool_bar->setIconSize(QSize(32, 32));
        for (const char* a : actions)
            tool_bar->addAction(action(QString::fromLatin1(a)));
        return tool_bar;
    };
    bar(QStringLiteral("mode_bar"), {"mode_quantitative", "mode_logical"});
    bar(QStringLiteral("file_bar"), {"new", "open", "save", "print", "export"});
    bar(QStringLiteral("representation_bar"), {"verbal"});
    bar(QStringLiteral("graph_bar"), {"graph1", "graph2", "graph3", "decisions"});
    // This bar and the reference bar are kept in members because update_mode_enabling() shows one
    // and hides the other.
    run_bar_ = bar(QStringLiteral("run_bar"), {"play", "stop", "step", "experiment"});
    reference_bar_ = bar(QStringLiteral("reference_bar"), {"test", "reference"});
    reference_name_ = new QLabel(reference_bar_);
    reference_name_->setStyleSheet(QStringLiteral("color: red; font-size: 16px;"));
    reference_bar_->addWidget(reference_name_);
    bar(QStringLiteral("repeat_bar"), {"repeat"});
}

// Brings palettes, bars and actions into line with mode_ and changes nothing else, so it can be
// called repeatedly. Besides setting up a new mode, it repairs the mode buttons after a refused
// change.
void ModelWindow::update_mode_enabling()
{
    const bool logical = mode_ == ModellingMode::Logical;
    // Groups are found by their translated title, so these keys must be the ones build_palettes()
    // used. The "qualitative" group is not touched and stays available in both modes.
    relations_->set_group_visible(ui_text(QStringLiteral("semi quantitative")), !logical);
    relations_->set_group_visible(ui_text(QStringLiteral("quantitative")), !logical);
    relations_->set_group_visible(ui_text(QStringLiteral("logical")), logical);
    run_bar_->setVisible(!logical);
    reference_bar_->setVisible(logical);
    for (const char* name : {"play", "stop", "step", "graph1", "graph2", "graph3", "experiment"})
        action(QString::fromLatin1(name))->setEnabled(!logical);
    // Test judges the rule of a logical model and checks a model of mode 1.
    action(QStringLiteral("test"))->setEnabled(logical || options_.school != nullptr);
    action(QStringLiteral("reference"))->setEnabled(options_.school != nullptr);
    // A teacher's reference: a rule file in logical modelling, a model in mode 1.
    action(QStringLiteral("save_reference"))
        ->setEnabled(options_.school != nullptr && options_.school->current_is_teacher());
    // Setting the marks does not emit triggered, so set_mode() is not entered again from here.
    action(QStringLiteral("mode_quantitative"))->setChecked(!logical);
    action(QStringLiteral("mode_logical"))->setChecked(logical);
}

// The user's way to change modes: it asks about unsaved work, empties the sheet and then switches.
// switch_mode() does the last part alone, without a question and without removing objects or
// relations.
void ModelWindow::set_mode(ModellingMode mode)
{
    // Choosing the mode that is already on must return here, or the sheet would be emptied for
    // nothing.
    if (mode == mode_)
        return;
    // The test for a pending choice comes first, so while it refuses the user is not asked about
    // saving. A Cancel or a failed save also ends here, with the model untouched.
    if (commands_->refuse_while_asking() || !query_save()) {
        // The mode buttons show the mode that stays.
        update_mode_enabling();
        return;
    }
    clear_model();
    switch_mode(mode);
}

void ModelWindow::switch_mode(ModellingMode mode)
{
    if (mode == mode_)
        return;
    // The run is stopped before mode_ and the engine's logic mode change, so that no run started
    // in one mode goes on in the other.
    run_->engine().stop_run();
    action(QStringLiteral("play"))->setChecked(false);
    mode_ = mode;
    const bool logical = mode == ModellingMode::Logical;
    // logic_test_ may be null, and then there is nothing to adjust. Leaving logical modelling
    // clears the reference it holds.
    if (logic_test_) {
        if (logical)
            logic_test_->set_logic_mode(1);
        else
            logic_test_->clear_reference();
    }
    run_->engine().set_logic_mode(logical);
    // toggle_logic_view() flips the view, so it may be called only when the decisions table is
    // really showing. The button is then set by hand, which does not trigger another toggle.
    if (!logical && scene_->logic_view()) {
        scene_->toggle_logic_view();
        action(QStringLiteral("decisions"))->setChecked(false);
    }
    scene_->set_reference_mode(logical);
    update_mode_enabling();
    scene_->refresh();
}

void ModelWindow::update_title()
{
    // A restored recovery copy has no file of its own but keeps its title.
    const QString title = !path_.isEmpty() ? QFileInfo(path_).completeBaseName()
        : !document_.title.isEmpty()       ? document_.title
                                           : ui_text(QStringLiteral("Untitled"));
    // With path_ "ponds/lake.v2.mdl" the base name is "lake.v2", as only the last suffix is cut,
    // and unsaved steps make the title end in "lake.v2 *".
    const QString edited = scene_->undo_stack().isClean() ? QString() : QStringLiteral(" *");
    setWindowTitle(ui_text(QStringLiteral("Modelling")) + QStringLiteral(" — ") + title + edited);
}

void ModelWindow::forget_graphs()
{
    // The graph windows show sliders of the model that is going away.
    companions_->forget_graphs();
}

// Saves under the given path and, on success, makes that file the window's current one. It returns
// false after telling the user about a failure; path_, the clean mark and the recovery copy are
// then left as they were, so the work still counts as unsaved.
bool ModelWindow::save_to(const QString& path)
{
    ModelSaveOptions save_options;
    save_options.history = options_.history;
    // Without a school or a signed-in user the name keeps its default.
    if (options_.school && options_.school->current_user())
        save_options.user_name = options_.school->current_user()->user;
    // Set before saving because save_model() is handed document_ and the title belongs to it.
    document_.title = QFileInfo(ModelPaths::from_model_path(path).model()).completeBaseName();
    const ModelSaveResult result = save_model(*model_, document_, ModelPaths::from_model_path(path), save_options);
    if (!result.ok) {
        notifier_->show(text(QStringLiteral("Msg5")) + QLatin1Char('\n')
                + QDir::toNativeSeparators(ModelPaths::from_model_path(path).model()) + QLatin1Char('\n')
                + save_failure_text(result),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
        return false;
    }
    // The path is kept in the form ModelPaths gives it. setClean() has to precede update_title(),
    // which reads the clean mark for the asterisk, and the recovery copy is dropped only now that
    // the model is in its own file.
    path_ = ModelPaths::from_model_path(path).model();
    scene_->undo_stack().setClean();
    update_title();
    recovery_->drop();
    return true;
}

void ModelWindow::command_open()
{
    if (commands_->refuse_while_asking())
        return;
    // With a school the models come from its folders through the window's own dialog; the
    // platform's file dialog serves only a program run without one.
    if (options_.school) {
        open_from_school();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, ui_text(QStringLiteral("Open")), options_.data_folder, ui_text(QStringLiteral("Models (*.mdl)")));
    if (!path.isEmpty())
        open_file(path);
}

void ModelWindow::command_save()
{
    if (refuse_save_during_trial())
        return;
    // An untitled model and one restored from a recovery copy both have an empty path_, so Save
    // asks for a name instead of writing over the copy.
    if (path_.isEmpty())
        command_save_as();
    else
        save_to(path_);
}

void ModelWindow::command_save_as()
{
    // A model saved now would name the trial's library, which goes away.
    if (refuse_save_during_trial())
        return;
    if (options_.school) {
        save_as_dialog(false);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, ui_text(QStringLiteral("Save as")), options_.data_folder, ui_text(QStringLiteral("Models (*.mdl)")));
    if (!path.isEmpty())
        save_to(path);
}

// Returns true when the caller may discard the model: nothing changed, the sheet is empty, it was
// saved, or the user answered No. Returns false after Cancel or a save that did not succeed, and
// the caller must then leave everything as it is.
bool ModelWindow::query_save()
{
    // Only a model that differs from what was last saved or opened.
    if (!modified() || (model_->objects().count() == 0 && model_->relations().count() == 0))
        return true;
    const Notifier::Answer answer = notifier_->show(text(QStringLiteral("Msg39")), ui_text(QStringLiteral("confirm")),
        Notifier::Buttons::YesNoCancel, Notifier::Icon::Question);
    if (answer == Notifier::Answer::Cancel)
        return false;
    // The model is cleared or closed only after it was saved.
    if (answer == Notifier::Answer::Yes)
        return save_current();
    return true;
}

// Empties the model without asking. The run stops and the graphs are forgotten while their sliders
// still exist; then the undo steps go, as they concern objects about to be removed; relations are
// removed before objects.
void ModelWindow::clear_sheet()
{
    run_->engine().stop_run();
    action(QStringLiteral("play"))->setChecked(false);
    forget_graphs();
    // Clearing also leaves the stack clean, so the title set later by clear_model() has no
    // asterisk.
    scene_->undo_stack().clear();
    model_->relations().remove_all();
    model_->objects().remove_all();
    restart_object_serials();
}

void ModelWindow::command_new()
{
    if (commands_->refuse_while_asking())
        return;
    if (!query_save())
        return;
    clear_model();
}

// Starts an untitled model without a question, so callers with a model worth keeping go through
// query_save() first, as command_new() and set_mode() do. The mode stays as it is.
void ModelWindow::clear_model()
{
    // The new sheet starts in the sheet view, where drops are taken.
    if (scene_->logic_view()) {
        scene_->toggle_logic_view();
        action(QStringLiteral("decisions"))->setChecked(false);
    }
    clear_sheet();
    path_.clear();
    subject_.clear();
    notepad_ = ModelNotepad();
    document_ = ModelDocument();
    // The fresh document has lost its link to the notepad. notepad_ was reset in place, so its
    // address is still the right one.
    document_.notepad = &notepad_;
    scene_->set_background_picture({});
    // The scene is rebuilt after model and background have been emptied, so that no item of the
    // old model remains on the sheet.
    scene_->rebuild();
    update_title();
    // The copy belongs to the model just given up; left in place, it would be offered for recovery
    // later.
    recovery_->drop();
    // The history, when kept, begins a new model under the signed-in user, or under an empty name
    // when there is none.
    if (options_.history)
        options_.history->start_new_model(
            options_.school && options_.school->current_user() ? options_.school->current_user()->user : QString());
}

// First half of opening a graph; type runs from 1 to 3, as in the action names. The sheet is
// tested before ensure_grapher(), so the grapher is not called for when there is nothing to plot.
void ModelWindow::open_graph(int type)
{
    if (!sheet_has_computing_relation(*model_)) {
        notifier_->show(text(QStringLiteral("A semi-quantitative relation is required")),
            text(QStringLiteral("Warning")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return;
    }
    if (!companions_->ensure_grapher())
        return;
    // The user clicks the sliders; open_chosen_graph() follows on OK.
    commands_->begin_graph_choice(type);
}

void ModelWindow::open_chosen_graph(int type, const std::vector<RunColumn>& columns)
{
    // The sheet is tested again at this moment, because the choice of sliders lies between the two
    // halves. TooFewSeries is the one outcome that gets a message here.
    if (companions_->open_graph(type, columns, sheet_has_computing_relation(*model_))
        == ModelCompanions::GraphOutcome::TooFewSeries)
        notifier_->show(text(QStringLiteral("Msg32")), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
            Notifier::Icon::Information);
}

QUrl ModelWindow::help_url() const
{
    return QUrl::fromLocalFile(
        manual_page(options_.program_dir, options_.language_index, QString::fromLatin1(manual_building_chapter)));
}

void ModelWindow::open_help()
{
    const QUrl url = help_url();
    // A function given in the options takes the place of the built-in manual window. If it reports
    // failure, that is logged and the user sees no message.
    if (!options_.open_url) {
        show_manual(url, this);
        return;
    }
    if (!options_.open_url(url))
        trace(1, 0, "The help page could not be opened");
}

void ModelWindow::closeEvent(QCloseEvent* event)
{
    // The close box and Exit end the program: asked once, then the model's
    // own question; a No or Cancel keeps everything as it was.
    if (!closing_confirmed_) {
        const Notifier::Answer answer = notifier_->show(ui_text(QStringLiteral("QuitApplication")),
            ui_text(QStringLiteral("confirm")), Notifier::Buttons::YesNo, Notifier::Icon::Question);
        // end_session() runs only after a Yes, so a No leads to no question about saving. ignore()
        // keeps the window open.
        if (answer != Notifier::Answer::Yes || !end_session()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}

// Ends the work of this window without closing it, so it can also be called before close().
// Calling it again after success does nothing and returns true.
bool ModelWindow::end_session()
{
    if (closing_confirmed_)
        return true;
    // Asked before anything is stopped, so that after a Cancel the run, the graphs and the
    // recovery copy are all still there.
    if (!query_save())
        return false;
    trace(0, 0, "ModelWin:OnClose()");
    run_->engine().stop_run();
    companions_->quit_grapher(1000);
    // A proper end: saved or given up, the model needs no recovery.
    recovery_->drop();
    // Set last, so that an end the user called off is asked about again next time.
    closing_confirmed_ = true;
    return true;
}

// --- the recovery copy ---------------------------------------------------------------

QString ModelWindow::recovery_path() const
{
    return recovery_->path();
}

// Offers a copy left by an earlier session; returns true only when it was restored. A refusal
// deletes the copy for good, while a copy that cannot be opened is not dropped here.
bool ModelWindow::offer_recovery()
{
    if (!recovery_->exists())
        return false;
    const Notifier::Answer answer = notifier_->show(text(QStringLiteral("Restore recovery copy")),
        text(QStringLiteral("Warning")), Notifier::Buttons::YesNo, Notifier::Icon::Question);
    if (answer != Notifier::Answer::Yes) {
        recovery_->drop();
        return false;
    }
    // Read before open_file(), so that it does not depend on what loading does to the copy or to
    // document_.
    const QString title = recovery_->title();
    if (!open_file(recovery_->path()))
        return false;
    // The restored model has no file of its own until the pupil saves it,
    // but keeps the title it had.
    path_.clear();
    document_.title = title;
    // Unsaved work: it is asked about until it is saved.
    scene_->undo_stack().resetClean();
    update_title();
    recovery_->mark_changed();
    return true;
}

} // namespace tessary
