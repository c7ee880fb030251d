/*
 * Collects slider columns for a graph in a small tool window and lists them by name. choice_
 * decides which columns are taken, and the list only mirrors it. The buttons end the dialog as
 * accepted or rejected; acting on the result is left to the caller.
 */
#include "app/graph_choice_dialog.h"

#include "platform/language.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

GraphChoiceDialog::GraphChoiceDialog(int type, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , choice_(type)
{
    setObjectName(QStringLiteral("graph_choice"));
    setWindowTitle(text(QStringLiteral("Select Attributes")));
    // The dialog deletes itself once closed, so it must be created with new, and choice() must be
    // read while its closing signals are handled.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(text(QStringLiteral("Choose up to five")), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("series"));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(text(QStringLiteral("Exit")), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("exit"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(260, 220);
}

bool GraphChoiceDialog::add(const RunColumn& column)
{
    // A refused column adds no list row, which keeps the list in step with choice_.
    if (!choice_.add(column))
        return false;
    list_->addItem(column.attribute_name + QStringLiteral(" : ") + column.object_name);
    return true;
}

} // namespace tessary
