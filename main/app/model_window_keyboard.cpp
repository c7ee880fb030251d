// The model window without a mouse: the sheet's keys, F6 between the sheet
// and the palettes, Enter on a palette icon places it, and the Edit menu
// names the keys.

#include "app/model_window.h"

#include "app/palette_widget.h"
#include "model/object_list.h"
#include "platform/language.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_accessible.h"
#include "sheet/sheet_keyboard.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsItem>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace tessary {

namespace {

QString key_text(const QString& key)
{
    return text(QStringLiteral("SheetEditing"), key);
}

// A menu entry that names a key the sheet handles itself: the key is shown
// after a tab, so no shortcut competes with the sheet for it.
QAction* key_entry(QObject* parent, const char* name, const char* key, const char* shown)
{
    auto* action
        = new QAction(key_text(QString::fromLatin1(key)) + QLatin1Char('\t') + QString::fromUtf8(shown), parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// The scene, the view and both palettes must exist before this runs, since they are dereferenced
// here. The Edit menu must exist too, because it is looked up once, by object name: without it the
// actions keep working by key but are listed nowhere.
void ModelWindow::build_keyboard_access()
{
    install_sheet_accessibility();
    keyboard_ = new SheetKeyboard(*scene_, *view_);
    connect(
        keyboard_, &SheetKeyboard::focus_moved, this, [this](QGraphicsItem* item) { announce_focus(*view_, item); });
    view_->setAccessibleName(text(QStringLiteral("ModelWindow"), QStringLiteral("Sheet")));

    for (PaletteWidget* palette : {entities_, relations_}) {
        // Fixed per palette and captured by value, so the one lambda body tells the sheet which
        // kind of prototype the group and row belong to.
        const bool relation = palette == relations_;
        connect(palette, &PaletteWidget::place_requested, this, [this, relation](const QString& group, int row) {
            // The title is refreshed only when place reports success.
            if (keyboard_->place(PrototypeRef{relation, group, row}))
                update_title();
        });
    }

    // Attaching by keys: on the focused relation, only while the sheet has
    // the keyboard (a letter must stay a letter in the palettes' search).
    auto* attach = new QAction(key_text(QStringLiteral("KeyAttach")), this);
    attach->setObjectName(QStringLiteral("attach_keys"));
    attach->setShortcut(QKeySequence(Qt::Key_A));
    attach->setShortcutContext(Qt::WidgetShortcut);
    view_->addAction(attach);
    connect(attach, &QAction::triggered, this, [this] {
        // From the menu this can be triggered while a palette has the focus, so the sheet takes
        // the keyboard before attaching starts.
        view_->setFocus(Qt::ShortcutFocusReason);
        keyboard_->start_attach();
    });

    auto* next_pane = new QAction(key_text(QStringLiteral("KeyPane")), this);
    next_pane->setObjectName(QStringLiteral("next_pane"));
    next_pane->setShortcut(QKeySequence(Qt::Key_F6));
    connect(next_pane, &QAction::triggered, this, [this] { focus_next_pane(false); });
    auto* previous_pane = new QAction(key_text(QStringLiteral("KeyPanePrevious")), this);
    previous_pane->setObjectName(QStringLiteral("previous_pane"));
    previous_pane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(previous_pane, &QAction::triggered, this, [this] { focus_next_pane(true); });

    // This entry and the next three do from the menu what the sheet does on its own keys. Each
    // gives the view the focus first, so the keys pressed afterwards reach the sheet.
    QAction* next = key_entry(this, "next_item", "KeyNext", "Tab");
    connect(next, &QAction::triggered, this, [this] {
        view_->setFocus(Qt::OtherFocusReason);
        keyboard_->focus_next(false);
    });
    QAction* previous = key_entry(this, "previous_item", "KeyPrevious", "Shift+Tab");
    connect(previous, &QAction::triggered, this, [this] {
        view_->setFocus(Qt::OtherFocusReason);
        keyboard_->focus_next(true);
    });
    QAction* enter = key_entry(this, "activate_item", "KeyEnter", "Enter");
    connect(enter, &QAction::triggered, this, [this] {
        view_->setFocus(Qt::OtherFocusReason);
        keyboard_->activate();
    });
    QAction* commands = key_entry(this, "item_menu", "KeyMenu", "Shift+F10");
    connect(commands, &QAction::triggered, this, [this] {
        view_->setFocus(Qt::OtherFocusReason);
        keyboard_->open_command_menu();
    });
    QAction* move = key_entry(this, "move_keys", "KeyMove", "←↑→↓");
    move->setEnabled(false); // a reminder: the keys do it

    for (QAction* a : {attach, next_pane, previous_pane, next, previous, enter, commands, move}) {
        actions_.insert(a->objectName(), a);
        // Actions added to the window answer their shortcuts wherever the focus is inside it,
        // which F6 needs. Attach stays on the view alone, because its widget context ties the
        // letter A to the view's own focus.
        if (a != attach)
            addAction(a);
    }
    if (auto* edit = findChild<QMenu*>(QStringLiteral("edit"))) {
        edit->addSeparator();
        for (QAction* a : {next, previous, move, enter, commands, attach})
            edit->addAction(a);
        edit->addSeparator();
        edit->addAction(next_pane);
        edit->addAction(previous_pane);
    }
}

// Cycles through sheet, entities and relations, wrapping at both ends.
void ModelWindow::focus_next_pane(bool backwards)
{
    QWidget* panes[] = {view_, entities_, relations_};
    // Focus outside all three panes, or no focus at all, counts as the sheet: F6 then goes to the
    // entities and Shift+F6 to the relations.
    int now = 0;
    for (int i = 0; i < 3; ++i) {
        // isAncestorOf is false for the widget itself, so a pane that holds the focus directly
        // needs the second test.
        if (panes[i]->isAncestorOf(QApplication::focusWidget()) || panes[i] == QApplication::focusWidget())
            now = i;
    }
    // Adding 2 modulo 3 is one step back without a negative number: from the sheet, (0 + 2) % 3 =
    // 2, the relations; from the entities, (1 + 2) % 3 = 0, the sheet.
    const int next = (now + (backwards ? 2 : 1)) % 3;
    if (next == 0) {
        view_->setFocus(Qt::TabFocusReason);
        return;
    }
    auto* palette = static_cast<PaletteWidget*>(panes[next]);
    QWidget* list = palette->tabs()->currentWidget();
    // A list nobody has used yet has row -1. Its first icon is made current so that Enter has
    // something to place; an empty list stays at -1.
    if (auto* icons = qobject_cast<PaletteList*>(list); icons && icons->currentRow() < 0 && icons->count() > 0)
        icons->setCurrentRow(0);
    // A palette without tabs has no current widget, and the focus then stays where it was.
    if (list)
        list->setFocus(Qt::TabFocusReason);
}

} // namespace tessary
