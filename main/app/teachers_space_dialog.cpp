/*
 * Offers a column of buttons that open further modal dialogs on the same School and Notifier, or
 * call the history function handed in. The click handlers hold the School and the Notifier by
 * reference, so both must outlive this dialog.
 */
#include "app/teachers_space_dialog.h"

#include "app/password_dialog.h"
#include "app/subjects_dialog.h"
#include "app/user_management_dialog.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "school/school.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

TeachersSpaceDialog::TeachersSpaceDialog(
    School& school, Notifier& notifier, std::function<void()> toggle_history, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(text(QStringLiteral("Teachers Space")));
    auto* layout = new QVBoxLayout(this);
    users_ = new QPushButton(text(QStringLiteral("User management")), this);
    subjects_ = new QPushButton(text(QStringLiteral("Subject of study Administration")), this);
    password_ = new QPushButton(text(QStringLiteral("School"), QStringLiteral("Change my password")), this);
    history_ = new QPushButton(text(QStringLiteral("History")), this);
    auto* close = new QPushButton(text(QStringLiteral("Exit")), this);
    for (QPushButton* b : {users_, subjects_, password_, history_, close}) {
        b->setMinimumHeight(32);
        layout->addWidget(b);
    }
    // The button is hidden rather than left out, so history_button() returns a real button either
    // way. This test must stay ahead of the move into the click handler below, after which
    // toggle_history may be empty.
    history_->setVisible(static_cast<bool>(toggle_history));
    setMinimumWidth(300);

    connect(users_, &QPushButton::clicked, this, [this, &school, &notifier] {
        UserManagementDialog dialog(school, notifier, this);
        dialog.exec();
    });
    connect(subjects_, &QPushButton::clicked, this, [this, &school, &notifier] {
        // The empty open_subject says that no subject is open here.
        SubjectsDialog dialog(school, notifier, {}, this);
        dialog.exec();
    });
    connect(password_, &QPushButton::clicked, this, [this, &school, &notifier] {
        // Without a current user there is no account to change, and the user is dereferenced
        // further down.
        if (!school.current_user())
            return;
        PasswordDialog dialog(text(QStringLiteral("School"), QStringLiteral("Change my password")), notifier, this);
        // Cancelling leaves the password as it was.
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (const Status set = school.set_password(school.current_user()->user, dialog.password()); !set.ok())
            notifier.show(set.message(), text(QStringLiteral("Error")));
        else
            notifier.show(text(QStringLiteral("School"), QStringLiteral("PasswordSet")), text(QStringLiteral("Info")));
    });
    // The handler owns the function from here on, so it stays callable after the constructor has
    // returned.
    connect(history_, &QPushButton::clicked, this, [toggle = std::move(toggle_history)] {
        if (toggle)
            toggle();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tessary
