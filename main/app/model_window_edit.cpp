// The model window's Edit menu: the sheet's undo stack as Undo and Redo
// with the step's name, selecting, deleting and moving the selection.

#include "app/model_window.h"

#include "app/sheet_commands.h"
#include "model/sheet_relation.h"

#include "platform/language.h"
#include "sheet/sheet_scene.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace tessary {

namespace {

QString edit_text(const QString& key)
{
    return text(QStringLiteral("SheetEditing"), key);
}

// "Undo %1" with the step's name, or the plain word when there is none.
QString step_text(const QString& key, const QString& step)
{
    const QString pattern = edit_text(key);
    if (step.isEmpty())
        return pattern.section(QLatin1Char(' '), 0, 0);
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(step) : pattern + QLatin1Char(' ') + step;
}

} // namespace

bool ModelWindow::modified() const
{
    return !scene_->undo_stack().isClean();
}

void ModelWindow::build_edit_menu()
{
    QUndoStack& stack = scene_->undo_stack();
    // An undo or redo first leaves a half-done attach, so no step is left
    // pointing at a relation that goes with it.
    auto* undo = new QAction(step_text(QStringLiteral("Undo"), {}), this);
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcuts({QKeySequence::Undo});
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, this, [this] {
        scene_->start_attach(nullptr);
        scene_->undo_stack().undo();
    });
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, undo,
        [undo](const QString& step) { undo->setText(step_text(QStringLiteral("Undo"), step)); });

    auto* redo = new QAction(step_text(QStringLiteral("Redo"), {}), this);
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, this, [this] {
        scene_->start_attach(nullptr);
        scene_->undo_stack().redo();
    });
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::redoTextChanged, redo,
        [redo](const QString& step) { redo->setText(step_text(QStringLiteral("Redo"), step)); });

    auto* erase = new QAction(edit_text(QStringLiteral("Delete")), this);
    erase->setObjectName(QStringLiteral("delete_selection"));
    connect(erase, &QAction::triggered, this, [this] { scene_->delete_selection(); });
    auto* shift = new QAction(edit_text(QStringLiteral("Shift")), this);
    shift->setObjectName(QStringLiteral("move_selection"));
    connect(shift, &QAction::triggered, this, [this] { scene_->enter_move_mode(); });

    for (QAction* a : {undo, redo, erase, shift}) {
        actions_.insert(a->objectName(), a);
        addAction(a);
    }
    connect(&stack, &QUndoStack::cleanChanged, this, [this] { update_title(); });

    // After the Models menu, where desktop programs keep it.
    QMenu* edit = new QMenu(edit_text(QStringLiteral("Edit")), this);
    edit->setObjectName(QStringLiteral("edit"));
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(action(QStringLiteral("select_all")));
    edit->addAction(erase);
    edit->addAction(shift);
    const QList<QAction*> menus = menuBar()->actions();
    menuBar()->insertMenu(menus.size() > 1 ? menus.at(1) : nullptr, edit);

    route_sheet_menus();
}

// The corner and pop-up menus of the sheet name a command; the sheet's
// commands carry it out, as from the right-click menus.
void ModelWindow::route_sheet_menus()
{
    connect(scene_, &SheetScene::object_command, this, [this](const QString& name, SheetObject* object) {
        if (name == QLatin1String("Delete"))
            commands_->ask_delete_object(*object);
        else if (name == QLatin1String("Information"))
            commands_->object_information(*object);
        else if (name == QLatin1String("Copy"))
            commands_->copy_parts({object}, {});
    });
    connect(scene_, &SheetScene::relation_command, this, [this](const QString& name, SheetRelation* relation) {
        if (name == QLatin1String("Delete"))
            commands_->ask_delete_relation(*relation);
        else if (name == QLatin1String("Copy"))
            commands_->copy_parts({}, {relation});
        else if (name == QLatin1String("Conditions"))
            commands_->condition(*relation);
        else if (relation->kind == RelationKind::UserFunction)
            commands_->formula(*relation);
        else if (relation->kind == RelationKind::Functional)
            commands_->coefficients(*relation);
        else if (relation->kind == RelationKind::SemiQuantitative)
            commands_->constants(*relation);
    });
    connect(scene_, &SheetScene::slider_command, this, [this](const QString& name, Slider* slider) {
        if (name == QLatin1String("Property value modification"))
            commands_->change_range(*slider);
        else if (name == QLatin1String("Toggle property values"))
            commands_->toggle_values(*slider);
        else if (name == QLatin1String("Show property information"))
            commands_->attribute_information(*slider);
    });
    connect(scene_, &SheetScene::sheet_command, this, [this](const QString& name) {
        if (name == QLatin1String("Background"))
            commands_->choose_background();
        else if (name == QLatin1String("Disable Background"))
            commands_->hide_background();
    });
}

// Delete takes the selection away. With nothing selected it does nothing:
// one key must not clear a pupil's whole model (New keeps Ctrl+N).
void ModelWindow::delete_or_clear()
{
    if (!scene_->selected_objects().empty() || !scene_->selected_relations().empty())
        scene_->delete_selection();
}

} // namespace tessary
