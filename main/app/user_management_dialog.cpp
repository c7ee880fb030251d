/*
 * Builds the management dialog and turns its button clicks into calls on the school. The handlers
 * that add or delete follow one path: take the names from the fields or the selection, call the
 * school, show the messages it has gathered, then rebuild the lists through refresh(). The user
 * list follows the selected class, and the password button follows the selected user. The lists
 * hold only names, so each action looks its target up again by text.
 */
#include "app/user_management_dialog.h"

#include "app/password_dialog.h"
#include "app/school_messages.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "school/school.h"
#include "school/school_names.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Caps the length while typing or pasting, so the handlers read a name of at most max_name_length
// characters.
QLineEdit* name_field(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMaxLength(max_name_length);
    return field;
}

} // namespace

// The widgets must all exist before refresh() runs at the end, since it reaches into both lists
// and the password button.
UserManagementDialog::UserManagementDialog(School& school, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
{
    setWindowTitle(text(QStringLiteral("Class / User Management")));
    auto* grid = new QGridLayout(this);

    auto* class_box = new QGroupBox(text(QStringLiteral("School"), QStringLiteral("Classes")), this);
    auto* class_layout = new QVBoxLayout(class_box);
    classes_ = new QListWidget(class_box);
    class_name_ = name_field(class_box);
    class_name_->setPlaceholderText(text(QStringLiteral("School"), QStringLiteral("New class")));
    add_class_ = new QPushButton(text(QStringLiteral("Add new Class")), class_box);
    delete_class_ = new QPushButton(text(QStringLiteral("Delete Class")), class_box);
    class_layout->addWidget(classes_);
    class_layout->addWidget(class_name_);
    class_layout->addWidget(add_class_);
    class_layout->addWidget(delete_class_);

    auto* user_box = new QGroupBox(text(QStringLiteral("School"), QStringLiteral("Users")), this);
    auto* user_layout = new QVBoxLayout(user_box);
    users_ = new QListWidget(user_box);
    user_name_ = name_field(user_box);
    user_name_->setPlaceholderText(text(QStringLiteral("School"), QStringLiteral("New user")));
    add_user_ = new QPushButton(text(QStringLiteral("Add new User")), user_box);
    delete_user_ = new QPushButton(text(QStringLiteral("Delete User")), user_box);
    password_ = new QPushButton(text(QStringLiteral("School"), QStringLiteral("Set password...")), user_box);
    user_layout->addWidget(users_);
    user_layout->addWidget(user_name_);
    user_layout->addWidget(add_user_);
    user_layout->addWidget(delete_user_);
    user_layout->addWidget(password_);

    auto* teacher_box = new QGroupBox(text(QStringLiteral("School"), QStringLiteral("New teacher")), this);
    auto* teacher_layout = new QVBoxLayout(teacher_box);
    teacher_name_ = name_field(teacher_box);
    add_teacher_ = new QPushButton(text(QStringLiteral("School"), QStringLiteral("Add new Teacher")), teacher_box);
    teacher_layout->addWidget(teacher_name_);
    teacher_layout->addWidget(add_teacher_);

    auto* close = new QPushButton(text(QStringLiteral("Exit")), this);
    grid->addWidget(class_box, 0, 0);
    grid->addWidget(user_box, 0, 1);
    grid->addWidget(teacher_box, 1, 0, 1, 2);
    grid->addWidget(close, 2, 1, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Adding a class is offered once a name has been typed.
    add_class_->setEnabled(false);
    // textEdited reports typing by the user but not clear() or setText(), so the handler that
    // empties the field has to disable the button itself.
    connect(class_name_, &QLineEdit::textEdited, this,
        [this](const QString& name) { add_class_->setEnabled(!name.isEmpty()); });
    connect(add_class_, &QPushButton::clicked, this, [this] {
        // Copied before the field is cleared, because refresh() needs the name to select the new
        // class.
        const QString name = class_name_->text();
        const bool added = school_.add_class(name);
        if (added) {
            class_name_->clear();
            add_class_->setEnabled(false);
        }
        show_school_messages(school_, notifier_);
        // This runs after a failed add too: a class already listed under that name is then
        // selected, and without a match none is.
        refresh(name);
        // The keyboard goes on with the new class, never with a button
        // that would delete it.
        if (added)
            classes_->setFocus();
    });
    connect(delete_class_, &QPushButton::clicked, this, [this] {
        const QString name = selected_class();
        // The school is asked first, so the user is not made to confirm a deletion it would
        // refuse.
        if (school_.may_delete_class(name) && confirm_deletion(notifier_, "Msg56"))
            school_.delete_class(name);
        show_school_messages(school_, notifier_);
        // No class is kept, even when the question was declined, so the user list is emptied as
        // well.
        refresh({});
    });
    connect(add_user_, &QPushButton::clicked, this, [this] {
        const QString chosen = selected_class();
        // With a name typed but no class chosen, the click does nothing and the text stays in the
        // field. With both empty the call still goes to the school, and its messages are shown.
        if (chosen.isEmpty() && !user_name_->text().isEmpty())
            return;
        const QString name = user_name_->text();
        const bool added = school_.add_user(chosen, name);
        if (added)
            user_name_->clear();
        show_school_messages(school_, notifier_);
        // Rebuilds the user list from the register; focus_user() has to come after it to find the
        // new name.
        refresh(chosen);
        if (added)
            focus_user(name);
    });
    connect(delete_user_, &QPushButton::clicked, this, [this] {
        // Both names are taken before the question and the rebuild, which discards the items they
        // come from.
        const QString chosen = selected_class();
        const QString user = selected_user();
        if (school_.may_delete_user(user) && confirm_deletion(notifier_, "Msg59"))
            school_.delete_user(chosen, user);
        show_school_messages(school_, notifier_);
        refresh(chosen);
    });
    connect(add_teacher_, &QPushButton::clicked, this, [this] {
        if (school_.add_teacher(teacher_name_->text()))
            teacher_name_->clear();
        show_school_messages(school_, notifier_);
        // The argument is a copy made before refresh() clears the list, so the chosen class stays
        // chosen.
        refresh(selected_class());
    });
    connect(password_, &QPushButton::clicked, this, &UserManagementDialog::set_user_password);
    // Selection, not the current row: a click makes an item current before
    // it selects it.
    connect(classes_, &QListWidget::itemSelectionChanged, this, &UserManagementDialog::show_users);
    connect(users_, &QListWidget::itemSelectionChanged, this,
        [this] { password_->setEnabled(!selected_user().isEmpty()); });

    refresh({});
    resize(520, 480);
}

// Needs an item that is both current and selected, and returns an empty string otherwise, which
// the callers take as no choice.
QString UserManagementDialog::selected_class() const
{
    const QListWidgetItem* item = classes_->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString UserManagementDialog::selected_user() const
{
    const QListWidgetItem* item = users_->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void UserManagementDialog::refresh(const QString& keep_class)
{
    // Without the blocker, clearing and refilling could run show_users() on a half-built list. It
    // is called once at the end instead.
    const QSignalBlocker block(classes_);
    classes_->clear();
    int row = -1;
    for (const SchoolClass& school_class : school_.reg().classes()) {
        // The count before the item is added is the row it will get: with A, B and C in the
        // register and B to keep, the count is 1 at B. The row stays -1 without a match.
        if (same_name(school_class.name, keep_class))
            row = classes_->count();
        classes_->addItem(school_class.name);
    }
    // Row -1 leaves no class current; any other row is also selected, which selected_class()
    // requires.
    classes_->setCurrentRow(row);
    show_users();
}

// Selects the first user whose name matches and moves the keyboard to the list; without a match
// nothing changes.
void UserManagementDialog::focus_user(const QString& name)
{
    for (int row = 0; row < users_->count(); ++row)
        if (same_name(users_->item(row)->text(), name)) {
            users_->setCurrentRow(row);
            users_->setFocus();
            return;
        }
}

void UserManagementDialog::show_users()
{
    users_->clear();
    // A negative index means that no class was found, and the list then stays empty.
    const int index = school_.reg().find_class(selected_class());
    if (index >= 0)
        users_->addItems(school_.reg().classes()[static_cast<size_t>(index)].users);
    // The refilled list has no selected user, so the button waits for the next selection.
    password_->setEnabled(false);
}

// Reports the outcome itself, from the returned status, and leaves the lists alone because they
// show no password data. A cancelled dialog changes nothing and shows no message.
void UserManagementDialog::set_user_password()
{
    const QString user = selected_user();
    if (user.isEmpty())
        return;
    PasswordDialog dialog(
        text(QStringLiteral("School"), QStringLiteral("PasswordFor")) + QLatin1Char(' ') + user, notifier_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const Status set = school_.set_password(user, dialog.password()); !set.ok())
        notifier_.show(set.message(), text(QStringLiteral("Error")));
    else
        notifier_.show(text(QStringLiteral("School"), QStringLiteral("PasswordSet")), text(QStringLiteral("Info")));
}

} // namespace tessary
