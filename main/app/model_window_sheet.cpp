// The model window's sheet commands in its menus (copy, paste, background,
// export and print) and the switches between the sheet's views.

#include "app/model_window.h"

#include "app/sheet_commands.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "sheet/sheet_scene.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>

namespace tessary {

namespace {

// For texts in the "ModelWindow" section; the calls of text() with a key alone do not name a
// section.
QString ui_text(const QString& key)
{
    return text(QStringLiteral("ModelWindow"), key);
}

} // namespace

// Both buttons are set from the scene and not from the click, because switching one view may
// change the other. The verbal action's text follows the view as well: with the equation view on
// it offers "Verbal Representation off".
void ModelWindow::toggle_equation_view()
{
    scene_->toggle_equation_view();
    action(QStringLiteral("decisions"))->setChecked(scene_->logic_view());
    QAction* verbal = action(QStringLiteral("verbal"));
    verbal->setChecked(scene_->equation_view());
    verbal->setText(ui_text(scene_->equation_view() ? QStringLiteral("Verbal Representation off")
                                                    : QStringLiteral("Verbal Representation")));
}

void ModelWindow::toggle_logic_view()
{
    // An empty string means the view was switched; otherwise it is the key of the text that says
    // why not, so it must pass through text() before it is shown.
    const QString refusal = scene_->toggle_logic_view();
    QAction* decisions = action(QStringLiteral("decisions"));
    if (!refusal.isEmpty())
        notifier_->show(
            text(refusal), text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
    // A refused check leaves the button up.
    decisions->setChecked(scene_->logic_view());
    // Read back from the scene too, since the logic view may have replaced the equation view.
    QAction* verbal = action(QStringLiteral("verbal"));
    verbal->setChecked(scene_->equation_view());
}

// --- sheet commands ---------------------------------------------------------------

void ModelWindow::build_sheet_command_actions()
{
    // make_action() takes the name, the text key and the shortcut; the text set afterwards
    // replaces the one it gave. The work is done by commands_, which must exist before these
    // connections are made.
    QAction* copy = make_action(QStringLiteral("copy"), QStringLiteral("Copy"), QKeySequence::Copy);
    copy->setText(text(QStringLiteral("Copy")));
    copy->setToolTip(text(QStringLiteral("Copy")));
    connect(copy, &QAction::triggered, commands_, &SheetCommands::copy);
    addAction(copy);
    QAction* paste = make_action(QStringLiteral("paste"), QStringLiteral("Paste"), QKeySequence::Paste);
    paste->setText(text(QStringLiteral("Paste")));
    paste->setToolTip(text(QStringLiteral("Paste")));
    connect(paste, &QAction::triggered, commands_, &SheetCommands::paste);
    addAction(paste);
    QAction* background = make_action(QStringLiteral("background"), QStringLiteral("Background"));
    background->setText(text(QStringLiteral("Background")));
    connect(background, &QAction::triggered, commands_, &SheetCommands::choose_background);
    QAction* hide_background = make_action(QStringLiteral("hide_background"), QStringLiteral("Disable Background"));
    hide_background->setText(text(QStringLiteral("Disable Background")));
    connect(hide_background, &QAction::triggered, commands_, &SheetCommands::hide_background);
    QAction* picture = make_action(QStringLiteral("export_picture"), QStringLiteral("Export picture"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    picture->setText(text(QStringLiteral("Export picture")));
    connect(picture, &QAction::triggered, commands_, &SheetCommands::choose_export_picture);
    // This action is looked up, not made, so it has to exist already. It is enabled here, at the
    // point where it gets something to do.
    QAction* print = action(QStringLiteral("print"));
    print->setEnabled(true);
    connect(print, &QAction::triggered, this, &ModelWindow::command_print);
    // Made by hand, so it must be entered in actions_ under its object name for action() to find
    // it, and added to the window for its shortcut to work. The worksheet action below follows the
    // same steps.
    auto* preview = new QAction(text(QStringLiteral("Print preview")), this);
    preview->setObjectName(QStringLiteral("print_preview"));
    preview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(preview, &QAction::triggered, commands_, &SheetCommands::print_preview);
    actions_.insert(preview->objectName(), preview);
    addAction(preview);
    auto* worksheet = new QAction(text(QStringLiteral("Export worksheet")), this);
    worksheet->setObjectName(QStringLiteral("export_worksheet"));
    worksheet->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    connect(worksheet, &QAction::triggered, commands_, &SheetCommands::choose_export_worksheet);
    actions_.insert(worksheet->objectName(), worksheet);
    addAction(worksheet);
}

// The printer lives only as long as this call, so print_to() must be finished with it when it
// returns. Cancelling the dialog prints nothing.
void ModelWindow::command_print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Selection and page range are switched off in the dialog, as print_to() is handed only the
    // printer and no part of the sheet to choose.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() == QDialog::Accepted)
        commands_->print_to(printer);
}

} // namespace tessary
