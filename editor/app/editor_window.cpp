/*
 * Runs the editor's main window: it builds the pages, actions and menus around one open document
 * and turns user requests into changes of its entity. Page signals and actions lead to handlers
 * that ask their questions first and then pass a small change function through edit_entity to the
 * document. The document's changed signal comes back to refresh, which refills the pages, sets the
 * enabling and starts a timer for the costly combination grid. The grid model keeps a pointer into
 * the document's entity, so it is cleared before the document closes. Opening, creating and
 * closing go through ask_to_save first, at the caller.
 */
#include "editor/app/editor_window.h"

#include "editor/app/attribute_dialogs.h"
#include "editor/app/combination_model.h"
#include "editor/app/entity_page.h"
#include "editor/app/library_dialogs.h"
#include "editor/app/questions.h"
#include "editor/app/states_page.h"
#include "editor/core/picture_import.h"
#include "entities/combinations.h"
#include "entities/safe_names.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace formwright {

namespace {
// Merge ids that edit_entity passes on to the document. Name and description need different ids so
// that typing in one field is kept apart from typing in the other.
constexpr int merge_name = 1;
constexpr int merge_description = 2;

// Shows the busy cursor while it lives.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Nesting is
    // fine: open_file holds one of these while rebuild_combinations pushes and pops a second.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and pop an entry that belongs to someone else.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Turns the result of a state edit into what a change function must return: 0 for success,
// otherwise the key of the text that edit_entity shows as the refusal.
int key_of(EditResult result)
{
    // There is no default branch, so compilers that check enum switches can point out a new result
    // left out here. The return after the switch serves values outside the enumerators.
    switch (result) {
    case EditResult::Done:
        return 0;
    case EditResult::SingleValuedState:
    case EditResult::WouldInvert:
        return keys::single_valued_state;
    case EditResult::OnlyState:
        return keys::only_state;
    case EditResult::TooManyStates:
        return keys::too_many_values;
    case EditResult::BadIndex:
        return keys::bad_number;
    }
    return keys::bad_number;
}
} // namespace

// config_ and store_ are built from the member paths_, not from the parameter, which has been
// moved from. Members are initialised in declaration order, so paths_ must stay declared ahead of
// both. Without a given Questions object the window asks through real dialogs; passing another one
// replaces them.
EditorWindow::EditorWindow(EditorPaths paths, std::unique_ptr<Questions> questions, QWidget* parent)
    : QMainWindow(parent)
    , paths_(std::move(paths))
    , config_(paths_.config_file)
    , store_(paths_.libraries_root)
    , questions_(questions ? std::move(questions) : std::make_unique<DialogQuestions>(this))
    , random_(QRandomGenerator::securelySeeded())
{
    setObjectName(QStringLiteral("frmeditor"));
    // The texts have to be loaded before the pages, tabs and actions are made, because those take
    // their captions at creation. The fallback is read when no language file is set and also when
    // the set one fails to load.
    if (paths_.language_file.isEmpty() || !texts_.load(paths_.language_file))
        texts_.load(paths_.fallback_language_file);

    // Each start() begins the wait anew, so a run of edits costs one rebuild. Changes at 0, 400
    // and 800 ms lead to a single rebuild at about 1800 ms.
    rebuild_timer_.setSingleShot(true);
    rebuild_timer_.setInterval(1000);
    connect(&rebuild_timer_, &QTimer::timeout, this, &EditorWindow::rebuild_combinations);

    pages_ = new QTabWidget;
    pages_->setTabPosition(QTabWidget::South);
    blank_page_ = new QWidget;
    entity_page_ = new EntityPage(texts_, this);
    states_page_ = new StatesPage(texts_, this);
    // The order matters: refresh_enabling addresses the entity page as tab 1 and the states page
    // as tab 2. The blank page at 0 gets no visible tab; refresh switches to it when no entity is
    // open.
    pages_->addTab(blank_page_, QString());
    pages_->addTab(entity_page_, texts_.text(9));
    pages_->addTab(states_page_, texts_.text(8));
    pages_->setTabVisible(0, false);
    setCentralWidget(pages_);
    status_ = new QLabel;
    statusBar()->addWidget(status_, 1);

    // The menus look their actions up by name, so the actions come first. The signals are
    // connected after both, since refresh_enabling uses the actions and attribute_menu_ without
    // testing them for null.
    make_actions();
    make_trial_actions();
    make_menus();

    connect(&document_, &EditorDocument::changed, this, &EditorWindow::refresh);
    connect(&document_, &EditorDocument::file_changed, this, &EditorWindow::refresh_caption);
    // Attribute actions work only on the entity page and state actions only on the states page, so
    // each change of tab needs the enabling worked out again.
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        refresh_enabling();
        if (pages_->currentWidget() == states_page_)
            status_->setText(texts_.text(104));
    });

    // Returning 0 accepts whatever is typed, even a name that is not valid yet. save_check refuses
    // such a name when the entity is to be saved.
    connect(entity_page_, &EntityPage::name_edited, this, [this](const QString& name) {
        edit_entity(
            texts_.text(22),
            [name](Entity& e) {
                e.name = name;
                return 0;
            },
            true, merge_name);
    });
    connect(entity_page_, &EntityPage::description_edited, this, [this](const QString& text) {
        edit_entity(
            texts_.text(103),
            [text](Entity& e) {
                e.description = text;
                return 0;
            },
            false, merge_description);
    });
    connect(entity_page_, &EntityPage::picture_clicked, this, &EditorWindow::choose_entity_picture);
    connect(entity_page_, &EntityPage::edit_attribute_requested, this, &EditorWindow::edit_attribute);
    connect(entity_page_, &EntityPage::add_attribute_requested, this, &EditorWindow::new_attribute);
    connect(entity_page_, &EntityPage::delete_attribute_requested, this, &EditorWindow::delete_attribute);

    connect(states_page_, &StatesPage::picture_chosen, this, &EditorWindow::choose_picture);
    connect(states_page_, &StatesPage::assign_requested, this, &EditorWindow::assign_selected);
    connect(states_page_, &StatesPage::folder_requested, this, [this] {
        const QString folder = questions_->choose_folder(texts_.text(160));
        if (!folder.isEmpty())
            states_page_->set_folder(folder);
    });
    // frameGeometry includes the window frame, so the preview opens beside the window and not over
    // its edge.
    connect(states_page_, &StatesPage::preview_requested, this, [this] {
        PreviewWindow* preview = states_page_->preview();
        preview->move(frameGeometry().topRight());
        preview->show_picture(states_page_->chosen_picture());
        preview->show();
    });
    connect(states_page_, &StatesPage::pictures_dropped, this, &EditorWindow::assign_dropped);
    connect(states_page_, &StatesPage::combination_preview_requested, this, &EditorWindow::preview_combination);
    connect(states_page_, &StatesPage::state_activated, this, [this] { edit_state(); });

    // Passes changes in the library store on to listeners of the window. The test library is held
    // back here, as it is in save and save_as, so its changes are not announced.
    store_.set_observer([this](LibraryChange change, const QString& library) {
        if (library != QLatin1String(editor_wire::test_library))
            emit library_changed(change, library);
    });

    resize(900, 640);
    // No changed signal has arrived yet, so this first call brings tabs, title and actions in line
    // with the document.
    refresh();
}

EditorWindow::~EditorWindow()
{
    // The pages go first, while the document and texts they use still live,
    // and without their signals reaching a half-destroyed window.
    rebuild_timer_.stop();
    disconnect(pages_, nullptr, this, nullptr);
    disconnect(entity_page_, nullptr, this, nullptr);
    disconnect(states_page_, nullptr, this, nullptr);
    disconnect(&document_, nullptr, this, nullptr);
    // The model points into the document's entity, so it lets go of it before anything is torn
    // down.
    states_page_->combination_model()->set_combinations(nullptr, std::nullopt);
    // takeCentralWidget gives up the window's ownership, which makes the delete ours. addTab has
    // reparented the pages into the tab widget, so they go with it. Left to the base class, they
    // would be destroyed only after members such as texts_ were gone.
    delete takeCentralWidget();
}

// Gives null for an unknown name, and callers use the result at once. A name used here must
// therefore match one that was inserted into actions_.
QAction* EditorWindow::action(const QString& name) const
{
    return actions_.value(name);
}

void EditorWindow::make_actions()
{
    // Creates an action owned by the window and files it under its name, which is also its object
    // name. SP_CustomBase stands for "no icon". The action is returned so that a shortcut can be
    // chained on.
    auto add = [this](const QString& name, const QString& text, const QString& tip, auto slot,
                   QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        if (icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(icon));
        connect(action, &QAction::triggered, this, slot);
        actions_.insert(name, action);
        return action;
    };
    add(QStringLiteral("new_simple"), texts_.text(53), texts_.text(87), [this] { new_entity(EntityKind::Simple); });
    add(QStringLiteral("new_logical"), texts_.text(54), texts_.text(88), [this] { new_entity(EntityKind::Logical); });
    add(QStringLiteral("new_plain"), texts_.text(55), texts_.text(89), [this] { new_entity(EntityKind::Plain); });
    add(
        QStringLiteral("load"), texts_.text(56), texts_.text(1),
        [this] {
            // The question comes before the dialog, so cancelling it leaves both the open entity
            // and last_library_ as they were.
            if (!ask_to_save())
                return;
            OpenEntityDialog dialog(texts_, store_, *questions_, last_library_, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            last_library_ = dialog.library();
            open_file(dialog.path());
        },
        QStyle::SP_DialogOpenButton)
        ->setShortcut(QKeySequence::Open);
    add(
        QStringLiteral("save"), texts_.text(57), texts_.text(57), [this] { save(); }, QStyle::SP_DialogSaveButton)
        ->setShortcut(QKeySequence::Save);
    add(QStringLiteral("save_as"), texts_.text(58), texts_.text(58), [this] {
        save_as();
    })->setShortcut(QKeySequence::SaveAs);
    add(QStringLiteral("close"), texts_.text(59), texts_.text(59), [this] {
        if (ask_to_save())
            close_entity();
    })->setShortcut(QKeySequence::Close);
    add(
        QStringLiteral("library_manager"), texts_.text(158), texts_.text(158), [this] { open_library_manager(); },
        QStyle::SP_DirIcon);
    // Goes through close(), so closeEvent asks about unsaved changes here just as it does for the
    // window's own close button.
    add(QStringLiteral("exit"), texts_.text(61), texts_.text(61), [this] { close(); })->setShortcut(QKeySequence::Quit);
    add(
        QStringLiteral("new_attribute"), texts_.text(63), texts_.text(3), [this] { new_attribute(); },
        QStyle::SP_FileDialogNewFolder)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    add(
        QStringLiteral("edit_attribute"), texts_.text(64), texts_.text(4), [this] { edit_attribute(); },
        QStyle::SP_FileDialogDetailedView)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    add(
        QStringLiteral("delete_attribute"), texts_.text(65), texts_.text(5), [this] { delete_attribute(); },
        QStyle::SP_TrashIcon);
    add(
        QStringLiteral("entity_page"), texts_.text(9), texts_.text(9), [this] { show_entity_page(); },
        QStyle::SP_FileIcon)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    add(
        QStringLiteral("states_page"), texts_.text(8), texts_.text(8), [this] { show_states_page(); },
        QStyle::SP_FileDialogListView)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    add(
        QStringLiteral("add_state"), texts_.text(10), texts_.text(10), [this] { add_state(); }, QStyle::SP_ArrowRight)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    add(
        QStringLiteral("delete_state"), texts_.text(11), texts_.text(11), [this] { delete_state(); },
        QStyle::SP_DialogDiscardButton)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    add(
        QStringLiteral("edit_state"), texts_.text(12), texts_.text(12), [this] { edit_state(); },
        QStyle::SP_FileDialogInfoView);
    add(QStringLiteral("about"), texts_.text(67), texts_.text(67),
        [this] { questions_->inform(texts_.text(106) + QStringLiteral("1.0")); });
    // Actions made by the undo stack follow it by themselves: they are enabled only while there is
    // something to undo or redo. That is why refresh_enabling leaves these two alone.
    QAction* undo = document_.undo_stack().createUndoAction(this, texts_.text(190));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    actions_.insert(QStringLiteral("undo"), undo);
    QAction* redo = document_.undo_stack().createRedoAction(this, texts_.text(191));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    actions_.insert(QStringLiteral("redo"), redo);
}

void EditorWindow::make_menus()
{
    entity_menu_ = menuBar()->addMenu(texts_.text(51));
    // This one menu serves twice, as a submenu here and as the popup of the toolbar's new button
    // further down.
    QMenu* new_menu = entity_menu_->addMenu(texts_.text(52));
    new_menu->addAction(action(QStringLiteral("new_simple")));
    new_menu->addAction(action(QStringLiteral("new_plain")));
    new_menu->addAction(action(QStringLiteral("new_logical")));
    entity_menu_->addAction(action(QStringLiteral("load")));
    entity_menu_->addAction(action(QStringLiteral("save")));
    entity_menu_->addAction(action(QStringLiteral("save_as")));
    entity_menu_->addAction(action(QStringLiteral("close")));
    entity_menu_->addSeparator();
    entity_menu_->addAction(action(QStringLiteral("library_manager")));
    entity_menu_->addSeparator();
    entity_menu_->addAction(action(QStringLiteral("exit")));
    // Recent files are appended to the end of the menu, so this has to follow the exit entry to
    // put them below it. It also needs entity_menu_ to exist.
    rebuild_recent_menu();

    QMenu* edit_menu = menuBar()->addMenu(texts_.text(199));
    edit_menu->addAction(action(QStringLiteral("undo")));
    edit_menu->addAction(action(QStringLiteral("redo")));

    attribute_menu_ = menuBar()->addMenu(texts_.text(62));
    attribute_menu_->addAction(action(QStringLiteral("new_attribute")));
    attribute_menu_->addAction(action(QStringLiteral("edit_attribute")));
    attribute_menu_->addAction(action(QStringLiteral("delete_attribute")));

    QMenu* help = menuBar()->addMenu(texts_.text(66));
    add_manual_action(*help);
    help->addAction(action(QStringLiteral("about")));

    QToolBar* tools = addToolBar(texts_.text(51));
    tools->setObjectName(QStringLiteral("tools"));
    auto* new_button = new QToolButton;
    new_button->setObjectName(QStringLiteral("new_button"));
    new_button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    new_button->setToolTip(texts_.text(2));
    new_button->setMenu(new_menu);
    new_button->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(new_button);
    for (const char* name : {"load", "save", "undo", "redo", "entity_page", "new_attribute", "edit_attribute",
             "delete_attribute", "states_page", "add_state", "delete_state", "edit_state"}) {
        // Starts a new group of buttons before undo and before entity_page. The names in the list
        // must be keys of actions_.
        if (QString::fromLatin1(name) == QLatin1String("undo")
            || QString::fromLatin1(name) == QLatin1String("entity_page"))
            tools->addSeparator();
        tools->addAction(action(QString::fromLatin1(name)));
    }
    tools->addSeparator();
    tools->addAction(action(QStringLiteral("trial")));
    tools->addAction(action(QStringLiteral("end_trial")));
}

void EditorWindow::rebuild_recent_menu()
{
    for (QAction* old : recent_actions_) {
        // Later: the action may be the one whose trigger got us here.
        entity_menu_->removeAction(old);
        // The old action lives on until the event loop deletes it. Without its name it cannot be
        // found in place of the new action that takes over, say, recent_1.
        old->setObjectName(QString());
        old->deleteLater();
    }
    recent_actions_.clear();
    const QStringList files = config_.recent_files();
    // An empty first entry counts as an empty list, so no separator is left standing alone at the
    // end of the menu.
    if (files.isEmpty() || files.first().isEmpty())
        return;
    recent_actions_ << entity_menu_->addSeparator();
    for (int i = 0; i < files.size(); ++i) {
        // Empty entries are skipped but keep their number. A list of a.mof, an empty entry and
        // c.mof shows "1: a.mof" and "3: c.mof", named recent_1 and recent_3.
        if (files[i].isEmpty())
            continue;
        const QString& path = files[i];
        QAction* item = entity_menu_->addAction(QStringLiteral("%1: %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        item->setObjectName(QStringLiteral("recent_%1").arg(i + 1));
        item->setToolTip(path);
        // The capture copies the string, which is needed because the list it refers to ends with
        // this method.
        connect(item, &QAction::triggered, this, [this, path] {
            // A file that has gone since makes the click do nothing. It is tested first, so nobody
            // is asked to save for an entry that cannot be opened.
            if (QFileInfo(path).isFile() && ask_to_save())
                open_file(path);
        });
        recent_actions_ << item;
    }
}

// Brings the whole window in line with the document after a change. The pages are refilled at
// once, while the grid waits for the timer because building it can take long.
void EditorWindow::refresh()
{
    const Entity* entity = document_.entity();
    entity_page_->show_entity(entity);
    states_page_->show_states(entity);
    if (!entity) {
        // A rebuild still pending from an earlier edit would have no entity to work on.
        rebuild_timer_.stop();
        states_page_->combination_model()->set_combinations(nullptr, std::nullopt);
        pages_->setCurrentWidget(blank_page_);
    } else if (entity->has_attributes()) {
        // Starting a running timer restarts it, so the grid is rebuilt only after a second without
        // further changes.
        rebuild_timer_.start();
    }
    refresh_caption();
    refresh_enabling();
}

void EditorWindow::refresh_caption()
{
    const Entity* entity = document_.entity();
    // The window system adds the program's name after the title.
    if (!entity) {
        setWindowTitle(QString());
        return;
    }
    // An entity without a file shows a fixed text where the path would be. One named Pump and
    // stored as /lib/pump.mof shows its name in angle brackets and then (/lib/pump.mof).
    const QString where = document_.file_path().isEmpty() ? texts_.text(93)
                                                          : QLatin1Char('(') + document_.file_path() + QLatin1Char(')');
    setWindowTitle(QLatin1Char('<') + entity->name + QStringLiteral("> ") + where);
}

// Works out the enabling from three facts: whether an entity is open, whether it has attributes,
// and which page is in front. It sets everything anew on each call, so it can be called at any
// time once the menus exist.
void EditorWindow::refresh_enabling()
{
    const Entity* entity = document_.entity();
    const bool open = entity != nullptr;
    const bool states = open && entity->has_attributes();
    pages_->setTabVisible(1, open);
    pages_->setTabVisible(2, states);
    pages_->tabBar()->setVisible(open);
    // Read after the tabs were shown or hidden, because hiding the current tab can bring another
    // page to the front.
    const bool on_entity = pages_->currentWidget() == entity_page_;
    const bool on_states = pages_->currentWidget() == states_page_;
    for (const char* name : {"save", "save_as", "close", "entity_page"})
        action(QString::fromLatin1(name))->setEnabled(open);
    action(QStringLiteral("states_page"))->setEnabled(states);
    for (const char* name : {"new_attribute", "edit_attribute", "delete_attribute"})
        action(QString::fromLatin1(name))->setEnabled(states && on_entity);
    attribute_menu_->setEnabled(states && on_entity);
    for (const char* name : {"add_state", "delete_state", "edit_state"})
        action(QString::fromLatin1(name))->setEnabled(states && on_states);
    // Comes last so that whatever it sets for a trial run stands over the general rules above.
    apply_trial_enabling();
}

void EditorWindow::inform(int key, const QString& detail)
{
    questions_->inform(detail.isEmpty() ? texts_.text(key) : texts_.text(key) + QLatin1Char(' ') + detail);
}

// The way by which the handlers here change the entity's content. The change returns 0 to go
// through or a text key to refuse, and the key is shown to the user. A change may have altered its
// entity before refusing, as new_attribute's does, so a refused one must not be kept. Names,
// attributes and the adding or deleting of states pass modifies as true; descriptions, pictures,
// state names and bounds pass false.
void EditorWindow::edit_entity(const QString& text, const EditorDocument::Change& change, bool modifies, int merge_id)
{
    if (const int refusal = document_.edit(text, change, modifies, merge_id); refusal != 0)
        inform(refusal);
}

std::uint32_t EditorWindow::next_colour()
{
    return random_state_colour(random_);
}

// Imports the picture into the pictures folder of the work directory. Callers put the returned
// path into the entity, not the one the user picked.
tessary::Expected<QString> EditorWindow::store_picture(const QString& path)
{
    return import_picture(path, QDir(paths_.work_dir).filePath(QStringLiteral("pictures")));
}

void EditorWindow::new_entity(EntityKind kind)
{
    if (!ask_to_save())
        return;
    // The old entity is closed only after the question was answered. Closing also clears the grid
    // and ends assign mode, so neither carries over to the new entity.
    close_entity();
    document_.new_entity(kind, texts_.text(62));
    pages_->setCurrentWidget(entity_page_);
    // If the entity page was already in front, currentChanged does not fire, so the enabling is
    // refreshed by hand.
    refresh_enabling();
}

// Does not ask about unsaved changes itself; the load action and the recent entries do that before
// calling. A failure is reported with the path and leaves the recent list untouched.
bool EditorWindow::open_file(const QString& path)
{
    BusyCursor busy;
    const tessary::Status opened
        = document_.open(path, QDir(paths_.work_dir).filePath(QStringLiteral("extracted")), random_);
    if (!opened) {
        inform(193, path + QStringLiteral("\n") + opened.message());
        return false;
    }
    config_.add_recent_file(document_.file_path());
    rebuild_recent_menu();
    pages_->setCurrentWidget(entity_page_);
    // Builds the grid right away instead of waiting for the timer, and stops a timer that the
    // document's signals may have started.
    rebuild_combinations();
    refresh_enabling();
    return true;
}

// Tells whether the entity can be saved: it must have a picture and a valid name. The user is told
// which is lacking; when no entity is open the answer is a silent no.
bool EditorWindow::save_check()
{
    const Entity* entity = document_.entity();
    if (!entity)
        return false;
    if (entity->picture_path.isEmpty()) {
        inform(100);
        return false;
    }
    if (!is_valid_entity_name(entity->name)) {
        inform(keys::invalid_name);
        return false;
    }
    return true;
}

bool EditorWindow::save()
{
    if (!document_.has_entity())
        return false;
    // A new entity has no path, and a known file may have been moved or deleted meanwhile. Both
    // need a target chosen first.
    if (document_.file_path().isEmpty() || !QFileInfo(document_.file_path()).isFile())
        return save_as();
    if (!save_check())
        return false;
    // Yes saves through save_as, under a new identity. No goes on below and overwrites the file
    // with the identity unchanged. An entity that is not marked as modified is written without the
    // question.
    if (document_.is_modified()) {
        const Answer answer = questions_->ask_yes_no_cancel(
            texts_.text(178), texts_.text(179), texts_.text(180), texts_.text(181), texts_.text(182));
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes)
            return save_as();
    }
    // The document takes the path without its extension, so /lib/pump.mof is passed as /lib/pump.
    const tessary::Status saved = document_.save(without_extension(document_.file_path()), document_.library_name());
    if (!saved) {
        inform(192, saved.message());
        return false;
    }
    // Only a file that belongs to a library is worth announcing.
    if (!document_.library_name().isEmpty() && document_.library_name() != QLatin1String(editor_wire::test_library))
        emit library_changed(LibraryChange::entities_changed, document_.library_name());
    return true;
}

// Saves under a chosen name and folder with a new guid. It returns true only once the file is
// written; a cancelled dialog, a failed check or a failed write gives false, which ask_to_save
// takes as a reason to stop.
bool EditorWindow::save_as()
{
    if (trial_running_)
        end_trial();
    // A refused name or a declined overwrite goes round again with a fresh dialog. The other
    // outcomes leave the loop by returning.
    while (true) {
        if (!save_check())
            return false;
        SaveEntityDialog dialog(texts_, store_, *questions_, document_.entity()->name, last_library_, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        last_library_ = dialog.library();
        const QString name = dialog.name();
        // No target means that folder and name gave no acceptable path. This is reported as an
        // invalid name and the dialog comes back.
        const auto target = confined_path(dialog.folder(), name + QStringLiteral(".mof"));
        if (!target) {
            inform(keys::invalid_name);
            continue;
        }
        if (QFileInfo::exists(*target) && !questions_->ask_yes_no(texts_.text(183)))
            continue;
        // A new identity only once the teacher confirmed: models refer to the old one.
        const QString old_guid = document_.entity()->guid;
        // Set before writing, so that the file carries the new guid. If the write fails, the old
        // one is put back.
        document_.set_guid(new_guid());
        // An unchanged name makes no edit. The id -1 differs from merge_name, which sets this
        // rename apart from names typed on the page.
        if (document_.entity()->name != name)
            edit_entity(
                texts_.text(22),
                [name](Entity& e) {
                    e.name = name;
                    return 0;
                },
                true, -1);
        const QString library
            = QFileInfo(dialog.folder()).canonicalFilePath().startsWith(QFileInfo(store_.root()).canonicalFilePath())
            ? dialog.library()
            : QString();
        const tessary::Status saved = document_.save(without_extension(*target), library);
        if (!saved) {
            document_.set_guid(old_guid);
            inform(192, saved.message());
            return false;
        }
        config_.add_recent_file(document_.file_path());
        rebuild_recent_menu();
        if (!library.isEmpty() && library != QLatin1String(editor_wire::test_library))
            emit library_changed(LibraryChange::entities_changed, library);
        return true;
    }
}

// True means that the caller may go on and drop the entity, either because nothing would be lost
// or because the user chose so. Callers must stop on false and leave everything as it is.
bool EditorWindow::ask_to_save()
{
    const Entity* entity = document_.entity();
    // Only an entity that differs from its file, or a new one the teacher
    // worked on, has anything to lose.
    if (!entity || !document_.has_unsaved_changes())
        return true;
    const QString question = texts_.text(101).trimmed() + QLatin1Char(' ') + entity->name + texts_.text(148);
    const Answer answer = questions_->ask_yes_no_cancel(
        texts_.text(92), question, texts_.text(180), texts_.text(181), texts_.text(182));
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // Go on only when the entity was really saved.
    return save();
}

// Closes without asking, so callers run ask_to_save first. The grid is cleared before the document
// closes, since its model points at the entity.
bool EditorWindow::close_entity()
{
    states_page_->leave_assign_mode();
    states_page_->combination_model()->set_combinations(nullptr, std::nullopt);
    document_.close();
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!ask_to_save()) {
        event->ignore();
        return;
    }
    // Tested after the question, because answering it may have led through save_as, which ends a
    // trial itself.
    if (trial_running_)
        end_trial();
    close_entity();
    // The preview is a window of its own and could otherwise stay open after the editor.
    states_page_->preview()->close();
    event->accept();
}

void EditorWindow::open_library_manager()
{
    LibraryManagerDialog dialog(texts_, store_, *questions_, this);
    dialog.exec();
}

void EditorWindow::show_states_page()
{
    if (document_.entity() && document_.entity()->has_attributes()) {
        pages_->setCurrentWidget(states_page_);
        // Set here too because the page may already be in front, in which case no tab change would
        // set the text.
        status_->setText(texts_.text(104));
    }
}

void EditorWindow::show_entity_page()
{
    if (document_.has_entity())
        pages_->setCurrentWidget(entity_page_);
}

// Builds the grid for the present entity, either from the timer or directly after an edit that
// should show at once. Without an entity or attributes the grid is emptied.
void EditorWindow::rebuild_combinations()
{
    // A direct call takes the place of the pending one, so the same work is not done twice.
    rebuild_timer_.stop();
    const Entity* entity = document_.entity();
    if (!entity || !entity->has_attributes()) {
        states_page_->combination_model()->set_combinations(nullptr, std::nullopt);
        return;
    }
    BusyCursor busy;
    status_->setText(texts_.text(99));
    // No result means too many combinations. The grid is then emptied, so no cells of an earlier
    // state remain, and the status bar gives the reason.
    std::optional<Combinations> combinations = build_combinations(*entity);
    if (!combinations) {
        states_page_->combination_model()->set_combinations(nullptr, std::nullopt);
        status_->setText(texts_.text(keys::too_many_combinations));
        return;
    }
    // Links the entity's pictures to their combinations before the set is moved into the model;
    // afterwards the local variable no longer holds it.
    attach_all_entity_states(*combinations, *entity);
    states_page_->combination_model()->set_combinations(entity, std::move(combinations));
    status_->setText(texts_.text(105));
}

void EditorWindow::choose_entity_picture()
{
    if (!document_.has_entity())
        return;
    const QString file = questions_->choose_file(texts_.text(201), texts_.text(202));
    // An empty name means that no file was chosen.
    if (file.isEmpty())
        return;
    const auto stored = store_picture(file);
    if (!stored) {
        inform(194, stored.message());
        return;
    }
    const QString& path = *stored;
    edit_entity(
        texts_.text(201),
        [path](Entity& e) {
            e.picture_path = path;
            return 0;
        },
        false);
}

// Adds an attribute unless that would break one of two limits: the number of attributes or the
// number of combinations. The first is tested before adding, the second after it, because the
// count has to include the new attribute.
void EditorWindow::new_attribute()
{
    const Entity* entity = document_.entity();
    if (!entity || !entity->has_attributes())
        return;
    const QString label = texts_.text(62);
    edit_entity(
        texts_.text(3),
        [label](Entity& e) {
            if (static_cast<int>(e.attributes.size()) >= max_attributes)
                return keys::too_many_combinations;
            e.add_property(label);
            return count_combinations(e) > max_combinations ? keys::too_many_combinations : 0;
        },
        true);
    // Relies on the list having been refilled by refresh during the edit, with the new attribute
    // in its last row.
    entity_page_->attribute_list()->setCurrentRow(entity_page_->attribute_list()->count() - 1);
}

void EditorWindow::edit_attribute()
{
    const Entity* entity = document_.entity();
    const int index = entity_page_->selected_attribute();
    // A negative index means that no attribute is selected.
    if (!entity || index < 0 || index >= static_cast<int>(entity->attributes.size()))
        return;
    AttributeDialog dialog(texts_, *entity, index, *questions_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The input is copied out of the dialog, so the change function depends on neither the dialog
    // nor its fields.
    const AttributeInput input = dialog.input();
    const bool redivide = dialog.redivide();
    edit_entity(
        texts_.text(4), [index, input, redivide](Entity& e) { return apply_attribute(e, index, input, redivide); },
        true);
}

void EditorWindow::delete_attribute()
{
    const Entity* entity = document_.entity();
    const int index = entity_page_->selected_attribute();
    if (!entity || index < 0 || index >= static_cast<int>(entity->attributes.size()))
        return;
    if (!questions_->ask_yes_no(texts_.text(94) + entity->attributes[std::size_t(index)].name + texts_.text(148)))
        return;
    // One attribute has to remain. The change below gives the same text, 95, if the entity refuses
    // the deletion.
    if (entity->attributes.size() <= 1) {
        inform(95);
        return;
    }
    edit_entity(
        texts_.text(5), [index](Entity& e) { return e.delete_attribute(index) ? 0 : 95; }, true);
}

// Splits the selected state in two. check_add_state looks at the entity first, and a refusal from
// split_state itself is still reported through key_of.
void EditorWindow::add_state()
{
    const Entity* entity = document_.entity();
    const int attribute = states_page_->current_attribute();
    const int state = states_page_->current_state();
    if (!entity || attribute < 0)
        return;
    if (const int refusal = check_add_state(*entity, attribute, state); refusal != 0) {
        inform(refusal);
        return;
    }
    edit_entity(
        texts_.text(10),
        [attribute, state](Entity& e) { return key_of(e.attributes[std::size_t(attribute)].split_state(state)); },
        true);
    // The edit refills the page, so the selection is set again to the state that was split.
    states_page_->set_current(attribute, state);
}

void EditorWindow::delete_state()
{
    const Entity* entity = document_.entity();
    const int attribute = states_page_->current_attribute();
    const int state = states_page_->current_state();
    if (!entity || attribute < 0)
        return;
    // Checked before the edit, so a deletion that is not allowed shows its reason without touching
    // the document.
    if (const int refusal = check_delete_state(*entity, attribute); refusal != 0) {
        inform(refusal);
        return;
    }
    edit_entity(
        texts_.text(11), [attribute, state](Entity& e) { return key_of(e.delete_state(attribute, state)); }, true);
}

// Opens the dialog that suits the attribute: a discrete state is edited by name, the others by
// their bounds. Eventual attributes of a logical entity have nothing to edit here.
void EditorWindow::edit_state()
{
    const Entity* entity = document_.entity();
    const int attribute = states_page_->current_attribute();
    const int state = states_page_->current_state();
    if (!entity || attribute < 0 || state < 0)
        return;
    const Attribute& owner = entity->attributes[std::size_t(attribute)];
    if (entity->is_logical() && owner.type == DataType::Eventual)
        return;
    if (owner.type == DataType::Discrete) {
        StateNameDialog dialog(texts_, owner.states[std::size_t(state)].name, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString name = dialog.name();
        edit_entity(
            texts_.text(176),
            [attribute, state, name](Entity& e) {
                e.attributes[std::size_t(attribute)].states[std::size_t(state)].name = name;
                return 0;
            },
            false);
        return;
    }
    StateBoundsDialog dialog(texts_, owner, state, *questions_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double start = dialog.start();
    const double end = dialog.end();
    edit_entity(
        texts_.text(118),
        [attribute, state, start, end](Entity& e) {
            apply_state_bounds(e.attributes[std::size_t(attribute)], state, start, end);
            return 0;
        },
        false);
}

// The first click on a picture chooses it and enters assign mode. Clicking a.png twice assigns it
// to the selected states, while a.png and then b.png only changes the choice to b.png.
void EditorWindow::choose_picture(const QString& path)
{
    // A second click on the list while a picture is chosen assigns it.
    if (states_page_->assign_mode() && path == states_page_->chosen_picture()) {
        assign_selected();
        return;
    }
    states_page_->enter_assign_mode(path);
    // An open preview follows the choice, but a closed one is not brought up by it.
    if (states_page_->preview()->isVisible())
        states_page_->preview()->show_picture(path);
    status_->setText(texts_.text(97));
}

// Gives the chosen picture to all selected states together. With three states selected, one entity
// state is added that refers to all three.
void EditorWindow::assign_selected()
{
    const std::vector<StateRef> states = states_page_->selected_states();
    const QString picture = states_page_->chosen_picture();
    // With no state or no picture there is nothing to assign, so this simply ends assign mode.
    if (states.empty() || picture.isEmpty()) {
        states_page_->leave_assign_mode();
        status_->setText(texts_.text(104));
        return;
    }
    const auto stored = store_picture(picture);
    // Assign mode stays on after a failed import, so the selection is kept for another try.
    if (!stored) {
        inform(194, stored.message());
        return;
    }
    const QString& path = *stored;
    // Drawn outside the change function, so that the function gives the same colour however often
    // it runs.
    const std::uint32_t colour = next_colour();
    edit_entity(
        texts_.text(203),
        [states, path, colour](Entity& e) {
            EntityState& added = e.add_entity_state(path, colour);
            added.states = states;
            return 0;
        },
        false);
    states_page_->leave_assign_mode();
    status_->setText(texts_.text(104));
    rebuild_combinations();
}

// Spreads the dropped files over the row, one per cell from the drop cell on. Three files dropped
// on column 4 go to columns 4, 5 and 6; if the row ends at 5, the third is left out. All of them
// are applied in a single edit.
void EditorWindow::assign_dropped(int row, int column, const QStringList& paths)
{
    CombinationModel* model = states_page_->combination_model();
    std::vector<std::pair<int, QString>> assignments;
    for (int i = 0; i < paths.size(); ++i) {
        const int running = model->running_index(row, column + i);
        if (running < 0)
            break; // the row ends
        const auto stored = store_picture(paths[i]);
        if (!stored) {
            inform(194, stored.message());
            // The column follows the file's position in the drop, so a failed picture leaves its
            // own cell unchanged and the later ones do not move up.
            continue;
        }
        assignments.emplace_back(running, *stored);
    }
    if (assignments.empty())
        return;
    // One colour for each assignment, in the same order, because the change reads both lists with
    // one index.
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < assignments.size(); ++i)
        colours.push_back(next_colour());
    edit_entity(
        texts_.text(203),
        [assignments, colours](Entity& e) {
            // Built afresh from the entity being changed, since assign_picture works on the two
            // together. The grid's own set belongs to the model, which is reached here only for
            // the running indices.
            auto combinations = build_combinations(e);
            if (!combinations)
                return keys::too_many_combinations;
            for (std::size_t i = 0; i < assignments.size(); ++i)
                assign_picture(e, *combinations, assignments[i].first, assignments[i].second, colours[i]);
            return 0;
        },
        false);
    states_page_->leave_assign_mode();
    rebuild_combinations();
}

// Shows the picture of a grid cell and marks the states that this picture stands for. Assign mode
// is left first, even if the cell then turns out to have nothing to show.
void EditorWindow::preview_combination(int row, int column)
{
    states_page_->leave_assign_mode();
    const Entity* entity = document_.entity();
    const Combinations* combinations = states_page_->combination_model()->combinations();
    const int running = states_page_->combination_model()->running_index(row, column);
    if (!entity || !combinations || running < 0)
        return;
    const Combination* combination = combinations->at(running);
    // A negative entity_state means that no picture covers this combination. The test also guards
    // the index below.
    if (!combination || combination->entity_state < 0)
        return;
    const EntityState& state = entity->entity_states[std::size_t(combination->entity_state)];
    states_page_->mark_states(state.states);
    states_page_->preview()->move(frameGeometry().topRight());
    states_page_->preview()->show_picture(state.picture_path);
    states_page_->preview()->show();
}

} // namespace formwright
