// The model window's commands over the school's folders: open, save, delete,
// import, export, send to a classmate, the reference model and Test of
// logical modelling, and the history window.

#include "app/history_window.h"
#include "app/load_progress.h"
#include "app/model_check.h"
#include "app/model_dialogs.h"
#include "app/model_window.h"
#include "app/run_controller.h"
#include "app/sheet_commands.h"
#include "documents/history_writer.h"
#include "documents/model_binding.h"
#include "documents/model_places.h"
#include "feedback/reference_model.h"
#include "library/palettes.h"
#include "logic/logic_test.h"
#include "logic/prolog_engine.h"
#include "logic/rule_file.h"
#include "logic/rule_sheet_builder.h"
#include "model/sheet_object.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "school/school.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace tessary {

namespace {

// Asks the reasoning engine, started at the first Test; without one the
// pupil is told that rules cannot be tested now.
class StartedJudge final : public RuleJudge {
public:
    // Only keeps the function; nothing is started here, so building the school actions costs no
    // engine start.
    explicit StartedJudge(std::function<RuleJudge*()> start)
        : start_(std::move(start))
    {
    }
    PrologAnswer judge(const QString& rule_file) override
    {
        // start_ is asked at each judgement, so an engine that was not there at one Test can be
        // found at the next. The test for an empty function matters, because calling an empty
        // std::function throws.
        RuleJudge* engine = start_ ? start_() : nullptr;
        // The refusal goes back as an ordinary answer, so the caller gets a text to show in the
        // same way as from a real engine.
        if (!engine)
            return {model_dialog_text(QStringLiteral("PrologNotStarted")), false};
        return engine->judge(rule_file);
    }

private:
    std::function<RuleJudge*()> start_;
};

// The line under "Msg4" that says why a model was not opened.
QString open_failure_text(ModelOpenFailure failure, const QString& path)
{
    // The switch names every case and has no default, so a compiler with that warning on points
    // here when a new failure is added. Without a case of its own the line would stay empty.
    QString line;
    switch (failure) {
    case ModelOpenFailure::NotAModel:
        line = text(QStringLiteral("ModelFiles"), QStringLiteral("NotAModel"));
        break;
    case ModelOpenFailure::PartMissing:
        line = text(QStringLiteral("ModelFiles"), QStringLiteral("PartMissing"));
        break;
    case ModelOpenFailure::MissingEntity:
        line = text(QStringLiteral("ModelFiles"), QStringLiteral("EntityMissing"));
        break;
    // None shares the text for Damaged, so a result that failed without naming a cause still gives
    // the pupil a line to read.
    case ModelOpenFailure::None:
    case ModelOpenFailure::Damaged:
        line = text(QStringLiteral("ModelFiles"), QStringLiteral("Damaged"));
        break;
    }
    // The path takes the place marker in the chosen text, written with the platform's own
    // separators.
    return line.arg(QDir::toNativeSeparators(path));
}

QString models_filter()
{
    return text(QStringLiteral("ModelWindow"), QStringLiteral("Models (*.mdl)"));
}

} // namespace

// Sets up the objects behind Test and the school commands, then connects the actions by name. Of
// these actions only "send_model" is made here; the others are looked up with action(), so they
// must have been made before this runs.
void ModelWindow::build_school_actions()
{
    files_ = options_.file_chooser ? options_.file_chooser : std::make_shared<QtModelFileChooser>();
    run_->set_notifier(notifier_);
    // The judge comes before the logic test, which is built on *judge_ and calls it whenever a
    // test needs an answer.
    judge_ = std::make_unique<StartedJudge>(options_.judge);
    logic_test_ = std::make_unique<LogicTest>(*judge_, private_rule_file_path());
    check_ = std::make_unique<ModelCheck>(*this, *model_, *palettes_,
        ModelCheck::Hooks{[this](const QString& key, const QStringList& parts) { record(key, parts); },
            [this] { scene_->refresh(); }});
    // The label is looked for when the reference changes, not now, so it may be created after this
    // function has run.
    logic_test_->on_reference_changed = [this] {
        if (reference_name_)
            reference_name_->setText(logic_test_->reference_title());
    };
    // Only the first line of the verdict goes into the history: "Correct\nThree rules agree" is
    // recorded as "Correct", beside the title of the reference.
    logic_test_->on_verdict = [this](const QString& verdict) {
        record(
            QStringLiteral("Test Model"), {logic_test_->reference_title(), verdict.section(QLatin1Char('\n'), 0, 0)});
    };
    // The model's engine calls this for a logical test. The rule sheet is built from the model at
    // that moment, so each test judges what is on the sheet then and not an earlier state.
    model_->engine().set_logic_test([this] {
        if (logic_test_->rule_file().isEmpty()) {
            notifier_->show(model_dialog_text(QStringLiteral("PrologNotStarted")), text(QStringLiteral("Advice")),
                Notifier::Buttons::Ok, Notifier::Icon::Warning);
            return;
        }
        const TestOutcome outcome = logic_test_->run(build_rule_sheet(*model_));
        switch (outcome.kind) {
        // Answering Yes only opens the choice of a reference; the test is not run again by itself,
        // so the pupil starts Test once more afterwards.
        case TestOutcome::Kind::NoReference:
            if (notifier_->show(text(QStringLiteral("Msg93")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
                    Notifier::Icon::Question)
                == Notifier::Answer::Yes)
                command_reference();
            break;
        case TestOutcome::Kind::Refused:
            notifier_->show(
                outcome.message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
            break;
        case TestOutcome::Kind::Judged:
            notifier_->show(outcome.message, QStringLiteral("Συμβουλή"), Notifier::Buttons::Ok,
                outcome.engine_error ? Notifier::Icon::Warning : Notifier::Icon::Information);
            break;
        }
    });

    auto* send = new QAction(model_dialog_text(QStringLiteral("Send Model")), this);
    send->setObjectName(QStringLiteral("send_model"));
    actions_.insert(QStringLiteral("send_model"), send);

    // Whether there is a school is decided once, when the actions are built.
    const bool school = options_.school != nullptr;
    // Each action name stands beside the method it starts. The methods take no arguments, so Qt
    // drops the checked flag that triggered() carries.
    const std::pair<const char*, void (ModelWindow::*)()> commands[] = {
        {"delete_model", &ModelWindow::command_delete},
        {"import", &ModelWindow::command_import},
        {"export", &ModelWindow::command_export},
        {"send_model", &ModelWindow::command_send},
        {"reference", &ModelWindow::command_reference},
        {"save_reference", &ModelWindow::command_save_reference},
        {"history_open", &ModelWindow::command_history_open},
        {"history_current", &ModelWindow::command_history_current},
    };
    for (const auto& [name, command] : commands) {
        QAction* a = action(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, command);
        // Disabling is what protects the handlers: command_delete, command_save_reference and
        // command_send use options_.school without testing it. An action enabled without a school
        // must lead to a handler that copes with a null one.
        a->setEnabled(school);
    }
    action(QStringLiteral("reference"))->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    action(QStringLiteral("test"))->setShortcut(QKeySequence(Qt::Key_F9));
    action(QStringLiteral("history_current"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action(QStringLiteral("delete_model"))->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    // Added to the window as well, so that their shortcuts work from the window itself and not
    // only through a menu or tool bar that holds them.
    for (const char* name : {"reference", "test", "history_current", "delete_model"})
        addAction(action(QString::fromLatin1(name)));
    // Import and export need no school.
    action(QStringLiteral("import"))->setEnabled(true);
    // These settings must follow the loop, which has just given all eight actions the same state.
    action(QStringLiteral("export"))->setEnabled(true);
    // The test of school comes first, because the teacher question would otherwise go through a
    // null pointer. The answer is taken once, here.
    action(QStringLiteral("save_reference"))->setEnabled(school && options_.school->current_is_teacher());
}

// Works in two halves: reading and asking, which change nothing, then clearing, binding and
// drawing. Returns true only when the model was bound; callers set or clear subject_ on that
// answer alone.
bool ModelWindow::open_file(const QString& path)
{
    // Also a model handed over by a second start.
    if (commands_->refuse_while_asking())
        return false;
    // Everything that can fail is read first: a refused file leaves the
    // sheet, its undo steps and the running model as they were.
    ModelFileContents contents;
    const ModelOpenResult read = read_model_file(path, *palettes_, contents);
    if (!read.ok) {
        show_open_failure(read, path);
        return false;
    }
    // An empty list means the file fits the present mode and nothing is asked. Otherwise each
    // switch needs its own Yes, and a single No leaves the present model in place.
    const std::vector<ModellingMode> switches = mode_switches(contents.records.relations, mode_);
    for (const ModellingMode wanted : switches) {
        const QString key = wanted == ModellingMode::Logical ? QStringLiteral("Msg91") : QStringLiteral("Msg92");
        if (notifier_->show(
                text(key), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo, Notifier::Icon::Question)
            != Notifier::Answer::Yes) {
            trace(1, 0, "Model not opened: %s belongs to the other modelling mode", qUtf8Printable(path));
            return false;
        }
    }

    // From here the old sheet is given up, so any new check that may refuse the file belongs above
    // this line.
    clear_sheet();
    scene_->rebuild();

    // A large model takes a while: its progress shows, and the window
    // paints meanwhile.
    LoadProgressDialog progress(
        this, text(QStringLiteral("LoadProgress"), QStringLiteral("Opening the model")), load_progress_delay_ms_);
    // Declared outside the callback because the callback writes it and the lines after binding
    // read it. It stays 0 if no progress is reported.
    int steps = 0;
    ModelOpenOptions options;
    options.history = options_.history;
    if (options_.school && options_.school->current_user())
        options.user_name = options_.school->current_user()->user;
    options.data_folder = options_.data_folder;
    // For 50 parts steps is 50 + 5 + 1 = 56, so binding ends at 50 of 56 and the rest is left for
    // the drawing. The added 1 keeps a step free for small models too: 5 parts give 5 + 0 + 1 = 6.
    // The callback holds references to locals, so it must not be kept after this function returns.
    options.progress = [&](int done, int total) {
        // The last tenth is drawing the sheet.
        steps = total + total / 10 + 1;
        progress.step(done, steps);
    };
    const ModelOpenResult result = bind_model_file(contents, *model_, *palettes_, document_, options);
    // The mode changes only once the records are bound, and only to the last mode in the list; the
    // earlier ones served for the questions.
    if (!switches.empty())
        switch_mode(switches.back());
    // The else branch is needed as well: without it a model that has no background would keep the
    // picture of the one before.
    if (!document_.background_path.isEmpty())
        scene_->set_background_picture(scene_->picture(document_.background_path));
    else
        scene_->set_background_picture({});
    scene_->rebuild();
    // Fills the bar after the sheet is drawn, since the callback stops short of the full count.
    progress.step(steps, steps);
    last_load_progress_ = progress.shown_value();
    last_load_progress_total_ = steps;
    // Checked after the redraw, so the sheet shows what the model really holds even when binding
    // failed. path_ is then not set to the failed file.
    if (!result.ok) {
        show_open_failure(result, path);
        return false;
    }
    // Set only on success, because save_current() writes to path_ without asking for a name.
    path_ = path;
    update_title();
    // Show the sheet from its top-left corner, where models begin; once more
    // after the window is laid out, because a view shown for the first time
    // centres its scene.
    const auto to_top_left = [view = QPointer<SheetView>(view_)] {
        // The second call comes from the event loop, when the view may already be gone; the
        // QPointer is null then.
        if (view) {
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        }
    };
    to_top_left();
    QTimer::singleShot(0, view_, to_top_left);
    return true;
}

// Used for both halves of open_file, a file that could not be read and one that could not be
// bound. The technical error goes to the log, and the pupil gets a text chosen by the kind of
// failure.
void ModelWindow::show_open_failure(const ModelOpenResult& result, const QString& path)
{
    trace(1, 0, "Model not opened: %s", qUtf8Printable(result.error));
    // A missing entity gives two messages in a row: this one first, then the general one with the
    // path.
    if (result.failure == ModelOpenFailure::MissingEntity) {
        notifier_->show(
            text(QStringLiteral("Msg25")), text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
    }
    notifier_->show(text(QStringLiteral("Msg4")) + QLatin1Char('\n') + open_failure_text(result.failure, path),
        text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
}

// Does nothing when there is no history or it is not recording, so callers can report a step
// without asking first.
void ModelWindow::record(const QString& key, const QStringList& parts)
{
    if (options_.history && options_.history->is_recording())
        options_.history->record(key, parts);
}

// A known path is written at once. Without one the school's dialog asks for the place, and without
// a school a plain file chooser does. An empty choice means cancelled and counts as not saved.
bool ModelWindow::save_current()
{
    if (!path_.isEmpty())
        return save_to(path_);
    if (options_.school)
        return save_as_dialog(false);
    const QString path = files_->save_file(
        this, text(QStringLiteral("ModelWindow"), QStringLiteral("Save as")), options_.data_folder, models_filter());
    return !path.isEmpty() && save_to(path);
}

// Needs a school, which it uses without a test. Unsaved work is asked about before the dialog, and
// subject_ changes only after the new model is open, so a refused file leaves the old subject
// standing.
void ModelWindow::open_from_school()
{
    if (!query_save())
        return;
    ModelTreeDialog dialog(*options_.school, *notifier_, ModelTreeDialog::Mode::Open, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog can also end with a wish to import; then no path was chosen in it, and
    // command_import() asks for its own file.
    if (dialog.import_requested()) {
        command_import();
        return;
    }
    if (open_file(dialog.chosen_path()))
        subject_ = dialog.chosen_subject();
}

// True means the dialog ended with a save. The saving itself happens in the callbacks while the
// dialog is still open, and their result tells it whether the file was written. The reference flag
// only ticks a box beforehand.
bool ModelWindow::save_as_dialog(bool reference)
{
    if (!options_.school)
        return false;
    ModelSaveDialog dialog(*options_.school, *notifier_, this);
    dialog.save = [this](const ModelPaths& paths, const QString& subject, const QString&) {
        if (!save_to(paths.model()))
            return false;
        subject_ = subject;
        return true;
    };
    dialog.save_reference = [this](const QString& path) { return save_reference_to(path); };
    // isHidden() and not isVisible(): before exec() the dialog is not on screen, so isVisible()
    // would be false for every box in it. A box that was hidden on purpose stays unticked.
    if (reference && !dialog.reference_box()->isHidden())
        dialog.reference_box()->setChecked(true);
    const bool saved = dialog.exec() == QDialog::Accepted;
    // An export writes a copy elsewhere and leaves the model without its place in the school, so
    // the caller is told it was not saved.
    if (saved && dialog.export_requested()) {
        command_export();
        return false;
    }
    return saved;
}

// The mode decides what is written: in logical mode a rule file at path itself, in the other modes
// a model at the place reference_model_beside() derives from it. The question about replacing must
// look at the same file that is written, so both choices of mode have to change together.
bool ModelWindow::save_reference_to(const QString& path)
{
    if (QFileInfo::exists(mode_ == ModellingMode::Logical ? path : reference_model_beside(path))
        && notifier_->show(text(QStringLiteral("Msg90")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
               Notifier::Icon::Question)
            != Notifier::Answer::Yes)
        return false;
    if (mode_ != ModellingMode::Logical)
        return save_reference_model_beside(path);
    const RuleSheet sheet = build_rule_sheet(*model_);
    const RuleFileOutcome written = save_rule_file(sheet, path, false, 0, {});
    if (!written.written()) {
        notifier_->show(
            written.message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return false;
    }
    // The history gets the name of the folder the file lies in, not the file's own:
    // ".../Optics/lens" is recorded as "Optics".
    record(QStringLiteral("Save Reference Model"), {QFileInfo(path).dir().dirName()});
    return true;
}

// The result of exec() is not needed, because save_reference_to() does the writing, the asking and
// the recording while the dialog is open.
void ModelWindow::command_save_reference()
{
    ReferenceSaveDialog dialog(*options_.school, *notifier_, this);
    dialog.save_reference = [this](const QString& path) { return save_reference_to(path); };
    dialog.exec();
}

// The dialog does the deleting and calls back with subject and title; this side only adds the line
// to the history.
void ModelWindow::command_delete()
{
    ModelTreeDialog dialog(*options_.school, *notifier_, ModelTreeDialog::Mode::Delete, this);
    dialog.on_deleted = [this](const QString& subject, const QString& title) {
        record(QStringLiteral("Delete Model"), {subject, title});
    };
    dialog.exec();
}

// The menu text serves as the chooser's title, without its ellipsis. The imported file comes from
// outside the school's subjects, so subject_ is cleared, but only if the model really opened.
void ModelWindow::command_import()
{
    const QString folder = options_.school ? options_.school->current_user_folder() : options_.data_folder;
    const QString path = files_->open_file(
        this, model_dialog_text(QStringLiteral("Import Model")).remove(QStringLiteral("…")), folder, models_filter());
    if (path.isEmpty())
        return;
    // Opening records "Open Model" with the model's own history.
    if (open_file(path))
        subject_.clear();
}

void ModelWindow::command_export()
{
    QString path
        = files_->save_file(this, model_dialog_text(QStringLiteral("Export Model")).remove(QStringLiteral("…")),
            QDir::homePath(), models_filter());
    if (path.isEmpty())
        return;
    // "plant" becomes "plant.mdl", while "plant.MDL" stays as it is, since the comparison ignores
    // case.
    if (!path.endsWith(QLatin1String(".mdl"), Qt::CaseInsensitive))
        path += QStringLiteral(".mdl");
    // A copy outside the school: the window keeps its own file.
    ModelSaveOptions save_options;
    // The new title goes into a copy of the document, so document_ and path_ are untouched and the
    // next Save writes to the window's own file. completeBaseName() cuts only the last suffix:
    // "tank.v2.mdl" gives "tank.v2".
    ModelDocument copy = document_;
    copy.title = QFileInfo(path).completeBaseName();
    const ModelSaveResult result = save_model(*model_, copy, ModelPaths::from_model_path(path), save_options);
    if (!result.ok) {
        // The copy's own name, so the pupil knows which file failed.
        notifier_->show(text(QStringLiteral("Msg5")) + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                + QLatin1Char('\n') + save_failure_text(result),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
        return;
    }
    record(QStringLiteral("Export Model"), {QFileInfo(path).fileName()});
}

void ModelWindow::command_send()
{
    // The title is taken from the file's name, so a model never saved has none to send. What is
    // sent is the model as it stands on the sheet, with changes made since the last save.
    if (path_.isEmpty()) {
        notifier_->show(model_dialog_text(QStringLiteral("SaveBeforeSending")), text(QStringLiteral("Advice")),
            Notifier::Buttons::Ok, Notifier::Icon::Information);
        return;
    }
    ModelTreeDialog dialog(*options_.school, *notifier_, ModelTreeDialog::Mode::Send, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString title = QFileInfo(path_).completeBaseName();
    // On failure the message is a text key, not a sentence, and goes through model_dialog_text()
    // before it is shown.
    const Expected<ModelPaths> paths = model_paths_in(dialog.tree_folder(), incoming_subject_name(), title);
    if (!paths) {
        notifier_->show(model_dialog_text(paths.message()), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
            Notifier::Icon::Information);
        return;
    }
    // The inner path() drops the file name and the outer QFileInfo tests the folder that is left:
    // for ".../incoming/tank.mdl" that is ".../incoming".
    if (!QFileInfo(QFileInfo(paths->model()).path()).isDir()) {
        notifier_->show(model_dialog_text(QStringLiteral("SubjectGone")), text(QStringLiteral("Advice")),
            Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return;
    }
    // The question comes only when a model of that name is already there. Any answer but Yes ends
    // the command before anything is written.
    if (model_exists(*paths)
        && notifier_->show(text(QStringLiteral("Msg29")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
               Notifier::Icon::Question)
            != Notifier::Answer::Yes)
        return;
    ModelDocument copy = document_;
    copy.title = title;
    const ModelSaveResult result = save_model(*model_, copy, *paths, {});
    if (!result.ok) {
        notifier_->show(text(QStringLiteral("Msg5")) + QLatin1Char('\n') + save_failure_text(result),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
        return;
    }
    // Recorded after the save has succeeded, so the history does not name a model that never
    // arrived.
    record(QStringLiteral("Send Model"), {dialog.chosen_user(), title});
    notifier_->show(model_dialog_text(QStringLiteral("ModelSent")) + QLatin1Char('\n') + dialog.chosen_user(),
        text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
}

// Also called from the Test answer when no reference is set, which does not pass through the
// disabled menu action; hence its own test for a school.
void ModelWindow::command_reference()
{
    if (!options_.school)
        return;
    ModelTreeDialog dialog(*options_.school, *notifier_, ModelTreeDialog::Mode::Reference, this);
    dialog.accept_reference = [this](const QString& folder, const QString& user, const QString& subject) {
        // The mode picks who takes the reference: the logic test in logical mode,
        // accept_check_reference() in the others. The returned bool tells the dialog whether the
        // choice was accepted.
        if (mode_ != ModellingMode::Logical)
            return accept_check_reference(folder, user, subject);
        const Status accepted = logic_test_->accept_reference({folder, user, subject});
        if (!accepted) {
            notifier_->show(
                accepted.message(), text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
            return false;
        }
        record(QStringLiteral("Define Reference Model"), {logic_test_->reference_title()});
        scene_->refresh();
        return true;
    };
    dialog.exec();
}

// Made at the first use and kept, with this window as its Qt parent and owner. The folder is
// settled at that moment. The window flag lets it stand as a window of its own although it has a
// parent.
HistoryWindow& ModelWindow::history_window()
{
    if (!history_window_) {
        const QString folder = options_.school ? options_.school->current_user_folder() : options_.data_folder;
        history_window_ = new HistoryWindow(options_.history, *notifier_, *files_, folder, options_.school, this);
        history_window_->setWindowFlag(Qt::Window);
    }
    return *history_window_;
}

void ModelWindow::command_history_current()
{
    history_window().show_current();
}

void ModelWindow::command_history_open()
{
    HistoryWindow& window = history_window();
    // Shown first, so that its own Open action runs with the history window already on screen.
    window.show();
    window.action(QStringLiteral("open"))->trigger();
}

// An empty sheet may be left without a question. Otherwise the run is stopped only after
// query_save() agrees, so a pupil who cancels keeps both the model and its run.
bool ModelWindow::may_leave_model()
{
    if (model_->objects().count() == 0 && model_->relations().count() == 0)
        return true;
    if (!query_save())
        return false;
    run_->engine().stop_run();
    return true;
}

} // namespace tessary
