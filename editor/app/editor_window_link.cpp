// The editor window's side of the link to the main program: the trial,
// the combination a sheet object shows, the language switch.

#include "editor/app/combination_model.h"
#include "editor/app/editor_window.h"
#include "editor/app/entity_page.h"
#include "editor/app/states_page.h"
#include "editor/core/combination_match.h"
#include "editor/core/library_store.h"
#include "platform/log.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace formwright {

namespace {

// Built from pointer and length, so the constant needs no terminating null.
const QString test_library
    = QString::fromLatin1(editor_wire::test_library.data(), static_cast<qsizetype>(editor_wire::test_library.size()));

// The commands' text and tip keys, for a change of language.
struct ActionKeys {
    const char* name;
    int text;
    int tip;
};
// Each name must equal the object name under which the action sits in actions_. retranslate()
// skips a name that has no action, so a misspelt one shows up as a caption that stays in the old
// language.
constexpr ActionKeys action_keys[] = {
    {"new_simple", 53, 87},
    {"manual", 204, 204},
    {"new_logical", 54, 88},
    {"new_plain", 55, 89},
    {"load", 56, 1},
    {"save", 57, 57},
    {"save_as", 58, 58},
    {"close", 59, 59},
    {"library_manager", 158, 158},
    {"exit", 61, 61},
    {"new_attribute", 63, 3},
    {"edit_attribute", 64, 4},
    {"delete_attribute", 65, 5},
    {"entity_page", 9, 9},
    {"states_page", 8, 8},
    {"add_state", 10, 10},
    {"delete_state", 11, 11},
    {"edit_state", 12, 12},
    {"about", 67, 67},
    {"trial", 13, 13},
    {"end_trial", 14, 14},
};

} // namespace

// Both actions are put into actions_ first and then fetched by name, so action(),
// apply_trial_enabling() and retranslate() work with the same two objects.
void EditorWindow::make_trial_actions()
{
    for (const char* name : {"trial", "end_trial"}) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        actions_.insert(action->objectName(), action);
    }
    QAction* trial = action(QStringLiteral("trial"));
    trial->setText(texts_.text(13));
    trial->setToolTip(texts_.text(13));
    trial->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    trial->setShortcut(QKeySequence(Qt::Key_F9));
    connect(trial, &QAction::triggered, this, [this] { start_trial(); });
    QAction* end = action(QStringLiteral("end_trial"));
    end->setText(texts_.text(14));
    end->setToolTip(texts_.text(14));
    end->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    end->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    connect(end, &QAction::triggered, this, [this] { end_trial(); });
}

void EditorWindow::apply_trial_enabling()
{
    const bool open = document_.has_entity();
    action(QStringLiteral("trial"))->setEnabled(open && !trial_running_);
    action(QStringLiteral("end_trial"))->setEnabled(trial_running_);
    if (!trial_running_) {
        // What a trial locked comes back as the entity and its history allow.
        for (const char* name : {"new_simple", "new_logical", "new_plain", "load", "library_manager"})
            if (QAction* a = action(QString::fromLatin1(name)))
                a->setEnabled(true);
        action(QStringLiteral("undo"))->setEnabled(document_.undo_stack().canUndo());
        action(QStringLiteral("redo"))->setEnabled(document_.undo_stack().canRedo());
        entity_menu_->setEnabled(true);
        states_page_->picture_list()->setEnabled(true);
        states_page_->assign_button()->setEnabled(states_page_->assign_mode());
        return;
    }
    // While the main program shows the entity, it stays as it was written.
    for (const char* name : {"new_simple", "new_logical", "new_plain", "load", "save", "save_as", "close",
             "library_manager", "new_attribute", "edit_attribute", "delete_attribute", "entity_page", "add_state",
             "delete_state", "edit_state", "undo", "redo"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(false);
    entity_menu_->setEnabled(false);
    attribute_menu_->setEnabled(false);
    pages_->setTabVisible(1, false);
    states_page_->picture_list()->setEnabled(false);
    states_page_->assign_button()->setEnabled(false);
}

bool EditorWindow::start_trial()
{
    if (trial_running_ || !save_check())
        return false;
    const Entity* entity = document_.entity();
    if (const int refusal = store_.create_library(test_library); refusal != 0 && refusal != 184) {
        inform(refusal);
        return false;
    }
    const auto path = store_.entity_path(test_library, entity->name);
    if (!path) {
        inform(192, path.status().message());
        return false;
    }
    // A copy for the main program: the entity keeps its own file, and a
    // trial of an unchanged entity leaves nothing to save.
    if (const tessary::Status written = document_.write_copy(without_extension(*path)); !written) {
        inform(192, written.message());
        return false;
    }
    tessary::trace(0, 0, "%s", qUtf8Printable(document_.entity()->guid));
    trial_running_ = true;
    // The editor stays in view beside the sheet while the teacher works
    // there; a foreign window cannot be lifted portably, so it lifts itself.
    set_stays_on_top(true);
    states_page_->leave_assign_mode();
    show_states_page();
    refresh_enabling();
    emit trial_started(document_.entity()->guid);
    return true;
}

void EditorWindow::end_trial()
{
    if (!trial_running_)
        return;
    trial_running_ = false;
    emit trial_ended();
    if (const tessary::Status removed = store_.remove_library(test_library); !removed)
        tessary::trace(1, 0, "%s", qUtf8Printable(removed.message()));
    refresh_enabling();
    set_stays_on_top(false);
    raise();
}

void EditorWindow::set_stays_on_top(bool on)
{
    // Without this test a repeated call would hide and show the window for nothing.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Has to be read before the flag changes, because afterwards the window is hidden in either
    // case. A window that was hidden before stays hidden.
    const bool shown = isVisible();
    // When the window goes on top, the show() below must not take the keyboard focus from the
    // window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating, on);
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides the window.
    if (shown)
        show();
}

bool EditorWindow::select_combination(const std::vector<editor_wire::StatePair>& pairs)
{
    if (!pairs.empty())
        status_->setText(texts_.text(205).arg(pairs.size()).arg(pairs.back().first).arg(pairs.back().second));
    const Combinations* combinations = states_page_->combination_model()->combinations();
    if (!combinations)
        return false;
    const auto cell = match_combination(*combinations, pairs);
    if (!cell)
        return false;
    // Column 0 names the group; the combinations start at column 1.
    const QModelIndex index = states_page_->combination_model()->index(cell->group, cell->combination + 1);
    states_page_->combination_view()->setCurrentIndex(index);
    states_page_->combination_view()->scrollTo(index);
    tessary::trace(0, 0, "Current combination: group %d, column %d", cell->group + 1, cell->combination + 1);
    return true;
}

// An empty name is not even tried, and a file that fails to load is replaced by the fallback
// texts. The captions are renewed in both cases.
void EditorWindow::switch_language(const QString& language_file)
{
    if (language_file.isEmpty() || !texts_.load(language_file))
        texts_.load(paths_.fallback_language_file);
    tessary::trace(0, 0, "Ηρθε το 69 %s", qUtf8Printable(language_file));
    retranslate();
}

void EditorWindow::retranslate()
{
    for (const ActionKeys& keys : action_keys) {
        if (QAction* a = action(QString::fromLatin1(keys.name))) {
            a->setText(texts_.text(keys.text));
            a->setToolTip(texts_.text(keys.tip));
            a->setStatusTip(texts_.text(keys.tip));
        }
    }
    const QList<QAction*> menus = menuBar()->actions();
    const int menu_keys[] = {51, 199, 62, 66};
    // Menus are matched by position, so the keys must follow the order of the menu bar. The double
    // bound leaves further menus untouched and copes with fewer than four.
    for (int i = 0; i < menus.size() && i < 4; ++i)
        menus[i]->setText(texts_.text(menu_keys[i]));
    pages_->setTabText(1, texts_.text(9));
    pages_->setTabText(2, texts_.text(8));
    refresh_caption();
}

} // namespace formwright
