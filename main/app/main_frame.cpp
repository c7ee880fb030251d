/*
 * Builds the program's main window and routes its launcher buttons, shortcuts and hidden keys to
 * the work windows, the notepad, the entity editor and the quit question. The checkable launcher
 * actions hold the open or closed state: a click, a key or a window closed by the user changes the
 * action, and its toggled signal then writes the history and shows or hides the window.
 * build_launcher() has to run before adopt() and update_for_user(), which look up its actions.
 * history_ and notifier_ point at the frame's own objects until others are given, and a null
 * brings those back.
 */
#include "app/main_frame.h"

#include "app/language_dialog.h"
#include "app/library_problems.h"
#include "app/load_progress.h"
#include "app/log_window.h"
#include "app/notepad_window.h"
#include "app/school_pictures.h"
#include "app/teachers_space_dialog.h"
#include "documents/history_writer.h"
#include "platform/language.h"
#include "platform/log.h"
#include "school/school.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace tessary {

namespace {

// The frame's background: a quiet gradient with the program's name.
class Background : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The gradient runs over the current height, so it stretches again whenever the widget is
        // painted at a new size.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(214, 228, 240));
        gradient.setColorAt(1, QColor(150, 180, 210));
        p.fillRect(rect(), gradient);
        QFont font = p.font();
        font.setPointSize(48);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 150));
        // The text rectangle gives up 40 pixels on the right and 30 at the bottom, so the name
        // keeps clear of the corner: in a 1000x600 widget it is aligned to the corner of a 960x570
        // area.
        p.drawText(rect().adjusted(0, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, text(QStringLiteral("Quorra")));
    }
};

// Stands in for a work window that has not been given to the frame.
QWidget* stand_in(const QString& title, QWidget* parent)
{
    // Qt::Window makes the label a window of its own although it has a parent; the parent still
    // owns it.
    auto* window = new QLabel(title, parent, Qt::Window);
    // The object name is the mark by which set_model_window() and set_theme_window() know a window
    // they may delete.
    window->setObjectName(QStringLiteral("stand_in"));
    window->setAlignment(Qt::AlignCenter);
    window->setWindowTitle(title);
    window->resize(640, 420);
    return window;
}

// Hides a work window and tells the launcher when the user closes it.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QAction* action, QObject* parent)
        : QObject(parent)
        , action_(action)
    {
    }

protected:
    // Triggering the action, not hiding the widget, keeps button, history and window in step: the
    // action turns unchecked and toggle_work_window(false) does the rest. An unchecked action
    // means the window is already meant to be closed, so nothing is queued.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a close the window accepted hides it; the window may ask
        // first and stay.
        if (event->type() == QEvent::Close && action_->isChecked()) {
            // The filter sees the close event before the window has answered it, so the test waits
            // for the next turn of the event loop. By then a refused close has left the window
            // visible. The QPointer covers a window deleted in between, and the action is tested
            // again because it may have changed meanwhile.
            QTimer::singleShot(0, this, [this, window = QPointer<QObject>(watched)] {
                auto* widget = qobject_cast<QWidget*>(window.data());
                if (widget && !widget->isVisible() && action_->isChecked())
                    action_->trigger();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned; the frame is the action's parent.
    QAction* action_;
};

} // namespace

// The initializers rely on the order of the members in the class: clock_ is declared before
// own_history_, which takes it, and own_history_ before history_, which points to it.
MainFrame::MainFrame(QWidget* parent)
    : QMainWindow(parent)
    , message_boxes_(this)
    , palettes_(std::make_unique<Palettes>())
    , own_history_(std::make_unique<HistoryWriter>(clock_))
    , history_(own_history_.get())
{
    setWindowTitle(text(QStringLiteral("Quorra")));
    setWindowIcon(school_picture(SchoolPicture::Model));
    resize(1024, 700);
    // The frame stands behind every other window of the program.
    setWindowState(windowState() | Qt::WindowMaximized);
    setCentralWidget(new Background(this));

    log_window_ = new LogWindow(log_ring(), this);

    auto* language_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), this);
    language_key->setContext(Qt::ApplicationShortcut);
    connect(language_key, &QShortcut::activated, this, &MainFrame::open_language_dialog);

    auto* log_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    log_key->setContext(Qt::ApplicationShortcut);
    connect(log_key, &QShortcut::activated, this, [this] {
        log_window_->showNormal();
        log_window_->raise();
    });

    // The launcher comes before the windows below, since adopt() needs both the action to watch
    // for and the toolbar's geometry.
    build_launcher();
    // Every key press of the program passes the hidden keys first.
    QApplication::instance()->installEventFilter(this);
    notepad_window_ = new NotepadWindow(this);
    // The notepad does not go through adopt() and has no CloseWatcher; its own signal does that
    // work. The isChecked() test keeps trigger() from switching the notepad on again when the
    // action is already off.
    connect(notepad_window_, &NotepadWindow::hidden_by_user, this, [this] {
        if (launcher_action(Launcher::Notepad)->isChecked())
            launcher_action(Launcher::Notepad)->trigger();
    });
    notepad_window_->set_notepad(&own_notepad_);
    model_window_
        = adopt(stand_in(text(QStringLiteral("School"), QStringLiteral("Modelling")), this), Launcher::Models);
    theme_window_ = adopt(stand_in(text(QStringLiteral("subjects of study")), this), Launcher::StudySubjects);
    // No school is set yet, so this gives the plain title and hides the two teachers' buttons.
    update_for_user();
}

// Defined here because the header only declares HistoryWriter, and the unique_ptr needs the
// complete type to delete it.
MainFrame::~MainFrame() = default;

void MainFrame::build_launcher()
{
    launcher_ = addToolBar(text(QStringLiteral("School"), QStringLiteral("Launcher")));
    launcher_->setObjectName(QStringLiteral("launcher"));
    launcher_->setMovable(false);
    launcher_->setIconSize(QSize(36, 36));
    launcher_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // One row for each Launcher value. The order of the rows is the order on the toolbar, while
    // the slot in actions_ comes from the enum value; a new command needs a row here and a larger
    // actions_ array.
    const struct {
        Launcher command;
        SchoolPicture picture;
        QString name;
        bool checkable;
        QKeySequence keys;
    } buttons[] = {
        {Launcher::StudySubjects, SchoolPicture::Subjects, text(QStringLiteral("Study Subjects")), true,
            QKeySequence(Qt::CTRL | Qt::Key_1)},
        {Launcher::Models, SchoolPicture::Model, text(QStringLiteral("Create-Test Models")), true,
            QKeySequence(Qt::CTRL | Qt::Key_2)},
        {Launcher::Notepad, SchoolPicture::Notepad, text(QStringLiteral("Notepad")), true,
            QKeySequence(Qt::CTRL | Qt::Key_3)},
        {Launcher::Entities, SchoolPicture::Entities, text(QStringLiteral("Entities Management")), false,
            QKeySequence(Qt::CTRL | Qt::Key_4)},
        {Launcher::TeachersSpace, SchoolPicture::TeachersSpace, text(QStringLiteral("Teachers Space")), false,
            QKeySequence(Qt::CTRL | Qt::Key_5)},
        {Launcher::ChangeUser, SchoolPicture::Exit, text(QStringLiteral("School"), QStringLiteral("Change user")),
            false, QKeySequence(Qt::CTRL | Qt::Key_6)},
        {Launcher::Exit, SchoolPicture::Exit, text(QStringLiteral("Exit")), false, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& b : buttons) {
        auto* action = new QAction(school_picture(b.picture), b.name, this);
        action->setCheckable(b.checkable);
        action->setShortcut(b.keys);
        // The keys work from every window of the program, the work windows too.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // With the name Notepad and Ctrl+3 the tip reads "Notepad (Ctrl+3)"; NativeText spells the
        // keys as the platform does.
        action->setToolTip(b.keys.isEmpty()
                ? b.name
                : b.name + QStringLiteral(" (") + b.keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // The separator goes in just before the Entities button and so parts the three window
        // buttons from the rest.
        if (b.command == Launcher::Entities)
            launcher_->addSeparator();
        launcher_->addAction(action);
        actions_[static_cast<size_t>(b.command)] = action;
    }
    // The window buttons use toggled, which follows each change of state whatever caused it,
    // including trigger() from CloseWatcher. The buttons further down hold no state and use
    // triggered.
    connect(launcher_action(Launcher::StudySubjects), &QAction::toggled, this,
        [this](bool on) { toggle_work_window(Launcher::StudySubjects, on); });
    connect(launcher_action(Launcher::Models), &QAction::toggled, this,
        [this](bool on) { toggle_work_window(Launcher::Models, on); });
    connect(launcher_action(Launcher::Notepad), &QAction::toggled, this, &MainFrame::toggle_notepad);
    connect(launcher_action(Launcher::Entities), &QAction::triggered, this, &MainFrame::start_entity_editor);
    connect(launcher_action(Launcher::TeachersSpace), &QAction::triggered, this, &MainFrame::open_teachers_space);
    // Replaces the picture from the table, which this button shares with Exit.
    launcher_action(Launcher::ChangeUser)->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(launcher_action(Launcher::ChangeUser), &QAction::triggered, this, &MainFrame::change_user);
    connect(launcher_action(Launcher::Exit), &QAction::triggered, this, &QWidget::close);
}

void MainFrame::change_user()
{
    // Without a change_user_ callback nothing happens, and the user is not asked to save for
    // nothing. An empty may_leave_ counts as consent.
    if (!change_user_ || (may_leave_ && !may_leave_()))
        return;
    write_header_once();
    // The line is written before the callback runs, while school_ still names the user who is
    // leaving; with nobody logged in the name is empty.
    history_->record(QStringLiteral("Change User"),
        {school_ && school_->current_user() ? school_->current_user()->user : QString()});
    change_user_();
}

QAction* MainFrame::launcher_action(Launcher command) const
{
    // The enum value is the index, so the order in Launcher and the size of actions_ belong
    // together. The entries are null until build_launcher() has filled them.
    return actions_[static_cast<size_t>(command)];
}

// A work window made for a large screen would hang off a small one (a
// classroom projector at 1024x768) or hide the launcher: keep it on the
// screen, below the launcher, with room for the window's own frame.
void MainFrame::fit_below_launcher(QWidget* window) const
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    constexpr int frame_room = 40;
    // The top edge lies 40 pixels under the launcher but at most a third down the screen: on an
    // area 768 high starting at 0, a launcher ending at 60 gives 100, and one ending at 400 gives
    // 256 instead of 440.
    const int top = std::clamp(mapToGlobal(QPoint(0, launcher_->geometry().bottom())).y() + frame_room, area.top(),
        area.top() + area.height() / 3);
    // Window managers place a new window themselves, often a cascade step
    // away from where it was asked to go: leave a margin for that.
    const QSize room(area.width() * 9 / 10, std::min(area.bottom() - top - frame_room, area.height() * 3 / 4));
    // With so little room the window keeps its size and place rather than being squeezed until it
    // is useless.
    if (room.width() < 200 || room.height() < 150)
        return;
    // boundedTo() only shrinks; a window smaller than the room keeps its size.
    window->resize(window->size().boundedTo(room));
    window->move(area.left() + (area.width() - window->width()) / 2, top);
}

QWidget* MainFrame::adopt(QWidget* window, Launcher command)
{
    // setParent() makes the frame the owner, and Qt::Window keeps the widget a separate window. It
    // also hides the widget, so a caller that wants it visible must show it afterwards.
    window->setParent(this, Qt::Window);
    // The watcher is a child of the window it watches and is deleted with it.
    window->installEventFilter(new CloseWatcher(launcher_action(command), window));
    fit_below_launcher(window);
    return window;
}

void MainFrame::set_model_window(QWidget* window)
{
    if (model_window_ && model_window_->objectName() == QLatin1String("stand_in"))
        model_window_->deleteLater();
    model_window_ = adopt(window, Launcher::Models);
    model_window_->setVisible(launcher_action(Launcher::Models)->isChecked());
}

// Follows the same steps as set_model_window(), with the study subjects button.
void MainFrame::set_theme_window(QWidget* window)
{
    if (theme_window_ && theme_window_->objectName() == QLatin1String("stand_in"))
        theme_window_->deleteLater();
    theme_window_ = adopt(window, Launcher::StudySubjects);
    theme_window_->setVisible(launcher_action(Launcher::StudySubjects)->isChecked());
}

void MainFrame::set_notepad(ModelNotepad* notepad)
{
    // Null goes back to the frame's own notepad, so the window has one to edit when no model
    // offers any.
    notepad_window_->set_notepad(notepad ? notepad : &own_notepad_);
}

void MainFrame::set_school(School* school)
{
    school_ = school;
    update_for_user();
}

void MainFrame::update_for_user()
{
    QString title = text(QStringLiteral("Quorra"));
    const bool logged_in = school_ && school_->current_user();
    // For user u1 in class c2 the title ends in " - u1  /  c2".
    if (logged_in)
        title += QStringLiteral(" - ") + school_->current_user()->user + QStringLiteral("  /  ")
            + school_->current_user()->class_name;
    setWindowTitle(title);
    const bool teacher = logged_in && school_->current_is_teacher();
    launcher_action(Launcher::Entities)->setVisible(teacher);
    launcher_action(Launcher::TeachersSpace)->setVisible(teacher);
}

void MainFrame::set_history(HistoryWriter* history)
{
    history_ = history ? history : own_history_.get();
}

void MainFrame::set_notifier(Notifier* notifier)
{
    notifier_ = notifier ? notifier : &message_boxes_;
}

void MainFrame::write_header_once()
{
    // The callers run this before they record anything, so the header stands ahead of the
    // launcher's first line. Writing it this late also lets it name a user who logged in after the
    // frame was built.
    if (header_written_)
        return;
    header_written_ = true;
    history_->write_header(school_ && school_->current_user() ? school_->current_user()->user : QString());
}

void MainFrame::toggle_work_window(Launcher command, bool show)
{
    write_header_once();
    // Any command other than StudySubjects is taken as the model window, here and in the choices
    // below.
    const bool subjects = command == Launcher::StudySubjects;
    const QString area = subjects ? text(QStringLiteral("subjects of study"))
                                  : text(QStringLiteral("History"), QStringLiteral("Quorra Space"));
    history_->record(show ? QStringLiteral("Open") : QStringLiteral("Close"), {QString(), QString(), area});
    QWidget* window = subjects ? theme_window_ : model_window_;
    if (show) {
        place_once(window, subjects ? QPoint(24, 24) : QPoint(64, 48));
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        window->hide();
    }
}

void MainFrame::place_once(QWidget* window, QPoint offset)
{
    // A work window first opens inside the frame, below the launcher; after
    // that it stays where the user put it.
    if (window->property("placed").toBool())
        return;
    // The mark sits on the window itself, so a window that replaces another gets its own first
    // placement.
    window->setProperty("placed", true);
    const QWidget* area = centralWidget();
    // The offset counts from the corner of the central widget. A negative x, as from a notepad
    // wider than the frame, becomes 0 so that the left edge stays inside.
    window->move(area->mapToGlobal(QPoint(std::max(0, offset.x()), offset.y())));
}

void MainFrame::toggle_notepad(bool show)
{
    write_header_once();
    // The history keeps these words as they are in every language.
    history_->add_line(
        (show ? QStringLiteral("Άνοιγμα:") : QStringLiteral("Κλείσιμο:")) + QStringLiteral(" Να κρατήσεις σημειώσεις"));
    if (show) {
        // Puts the notepad 24 pixels from the right edge: in an area 1000 wide, a notepad of 300
        // starts at 676.
        place_once(notepad_window_, QPoint(centralWidget()->width() - notepad_window_->width() - 24, 24));
        notepad_window_->show();
        notepad_window_->raise();
    } else {
        notepad_window_->hide();
    }
}

void MainFrame::open_teachers_space()
{
    // The button is hidden from others, but the rule is tested again here, which also makes the
    // dereference of school_ below valid.
    if (!school_ || !school_->current_is_teacher())
        return;
    TeachersSpaceDialog dialog(*school_, *notifier_, history_toggle_, this);
    dialog.exec();
}

void MainFrame::start_entity_editor()
{
    if (!school_ || !school_->current_is_teacher())
        return;
    // A starter that has been set replaces the plain start below altogether.
    if (editor_starter_) {
        editor_starter_();
        return;
    }
    const std::shared_ptr<Language> language = current_language();
    // The editor gets the language as a number in its second argument, 0 when no language is
    // loaded.
    const int index = language ? language->language_index() : 0;
    const QString program = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("formwright"));
    // A detached process goes on running when this program ends. A failed start is only logged.
    if (!QProcess::startDetached(program, {QStringLiteral("tessary"), QString::number(index)}))
        trace(1, 0, "Cannot start %s", qUtf8Printable(program));
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    const Notifier::Answer answer = notifier_->show(text(QStringLiteral("QuitApplication")),
        text(QStringLiteral("Quorra")), Notifier::Buttons::YesNo, Notifier::Icon::Question);
    // quit_check_ is asked only after a Yes, so a user who declines to quit sees no second
    // question. Any answer but Yes keeps the frame open, and an empty quit_check_ agrees.
    if (answer != Notifier::Answer::Yes || (quit_check_ && !quit_check_())) {
        event->ignore();
        return;
    }
    event->accept();
    QApplication::quit();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter sees a key press on its way to the native window object as well
    // as to the widget; counting only widgets keeps one press from being taken twice on that path.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Repeats from a key held down do not count. The press that completes the hidden keys is
        // swallowed, the earlier ones go on to their widgets. The question waits for the event
        // loop, so no modal box runs inside the filter.
        if (!key->isAutoRepeat() && hidden_keys_.press(key->key(), key->modifiers())) {
            QTimer::singleShot(0, this, [this] { ask_joke_question(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::ask_joke_question(int delay_ms)
{
    const Notifier::Answer answer = notifier_->show(text(QStringLiteral("School"), QStringLiteral("JokeQuestion")),
        text(QStringLiteral("School"), QStringLiteral("JokeCaption")), Notifier::Buttons::YesNo,
        Notifier::Icon::Question);
    if (answer == Notifier::Answer::Yes) {
        notifier_->show(text(QStringLiteral("School"), QStringLiteral("JokeRight")),
            text(QStringLiteral("School"), QStringLiteral("JokeRightCaption")));
        return;
    }
    notifier_->show(text(QStringLiteral("School"), QStringLiteral("JokeWrong")),
        text(QStringLiteral("School"), QStringLiteral("JokeWrongCaption")), Notifier::Buttons::Ok,
        Notifier::Icon::Warning);
    // Nothing is formatted: the program only ends, asking as always, and
    // the windows stay alive meanwhile.
    QTimer::singleShot(delay_ms, this, &QWidget::close);
}

void MainFrame::load_palettes(const QString& objects_dir, const QString& data_folder)
{
    // Many libraries take a while: their progress shows.
    LoadProgressDialog progress(this, text(QStringLiteral("LoadProgress"), QStringLiteral("Loading the libraries")));
    // The callback holds a reference to the dialog on this stack frame, so it is valid only during
    // this call.
    palettes_->load(objects_dir, data_folder, [&progress](int done, int total) { progress.step(done, total); });
    report_library_problems(palettes_->take_problems(), message_boxes_);
}

void MainFrame::open_language_dialog()
{
    // The shared_ptr keeps this Language alive while the dialog works with it, even if another
    // becomes current. Without a language there is no dialog.
    if (const std::shared_ptr<Language> language = current_language())
        choose_language(*language, message_boxes_, this);
}

} // namespace tessary
