/*
 * Identifies the user by name and, where the account needs one, by password, then makes that user
 * the school's current one. Each edit of the name looks the account up again and shows or hides
 * the password field. accept() does its own lookup and decides by the state of the stored
 * password: choose a new one, refuse, or check what was typed. Only when it reaches its end does
 * the dialog close as accepted.
 */
#include "app/login_dialog.h"

#include "app/password_dialog.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "school/school.h"
#include "school/school_names.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

LoginDialog::LoginDialog(School& school, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
{
    setWindowTitle(text(QStringLiteral("Login")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text(QStringLiteral("Write your username")), this));
    name_ = new QLineEdit(this);
    name_->setMaxLength(max_name_length);
    layout->addWidget(name_);
    password_label_ = new QLabel(text(QStringLiteral("School"), QStringLiteral("Password")), this);
    layout->addWidget(password_label_);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(128);
    layout->addWidget(password_);
    // No "Exit" button: closing the dialog is the way out.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(QStringLiteral("OK")));
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(320);

    // The default way to ask for a new password; set_ask_new_password() can replace it, for
    // instance to answer without opening a dialog.
    ask_new_password_ = [this](const QString& prompt) -> std::optional<QString> {
        PasswordDialog dialog(prompt, notifier_, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.password();
    };
    connect(name_, &QLineEdit::textChanged, this, &LoginDialog::update_password_field);
    // No textChanged has been sent yet, so the empty name needs this first call to hide the
    // password field.
    update_password_field();
}

void LoginDialog::set_name(const QString& name)
{
    // A changed text emits textChanged, which runs update_password_field() before setText()
    // returns, so password_shown() already answers for the new name.
    name_->setText(name);
    if (password_shown())
        password_->setFocus();
}

bool LoginDialog::password_shown() const
{
    // isVisible() would be false for as long as the dialog itself is not on screen; isHidden()
    // tells only whether the field was hidden explicitly.
    return !password_->isHidden();
}

void LoginDialog::update_password_field()
{
    // The field appears for accounts that have a password to type.
    const auto place = school_.find_user(name_->text().trimmed());
    // `place` is tested first because the later terms dereference it. An account that needs a
    // password but has none stored gets no field: accept() asks for a new one instead.
    const bool shown
        = place && school_.needs_password(*place) && school_.password_state(place->user) != StoredPassword::None;
    password_label_->setVisible(shown);
    password_->setVisible(shown);
    // Text typed for one name must not stay behind, unseen, once the name changes to one without a
    // field.
    if (!shown)
        password_->clear();
}

// Runs for OK and for Enter. Every early return leaves the dialog open with no user set.
void LoginDialog::accept()
{
    // Surrounding spaces are ignored here as in update_password_field(), so " anna " and "anna"
    // find the same account.
    const auto place = school_.find_user(name_->text().trimmed());
    if (!place) {
        notifier_.show(text(QStringLiteral("Msg3")), text(QStringLiteral("Advice")));
        name_->setFocus();
        name_->selectAll();
        return;
    }
    if (school_.needs_password(*place)) {
        switch (school_.password_state(place->user)) {
        case StoredPassword::None: {
            if (!school_.teacher_first_login_open()) {
                trace(1, 0, "The teacher %s has no password in a school already set up", qUtf8Printable(place->user));
                notifier_.show(text(QStringLiteral("School"), QStringLiteral("TeacherWithoutPassword")),
                    text(QStringLiteral("Advice")));
                return;
            }
            // An empty function counts as cancelling, like a dialog closed without a password.
            const auto chosen = ask_new_password_
                ? ask_new_password_(text(QStringLiteral("School"), QStringLiteral("FirstLoginPassword")))
                : std::nullopt;
            if (!chosen)
                return;
            // The login goes on only once the new password is stored; otherwise the reason is
            // shown and the user may try again.
            if (const Status set = school_.set_password(place->user, *chosen); !set.ok()) {
                notifier_.show(set.message(), text(QStringLiteral("Error")));
                return;
            }
            break;
        }
        case StoredPassword::Broken:
            trace(1, 0, "The password hash of %s is damaged", qUtf8Printable(place->user));
            notifier_.show(
                text(QStringLiteral("School"), QStringLiteral("BrokenPassword")), text(QStringLiteral("Advice")));
            return;
        case StoredPassword::Valid:
            // Enter after the name goes on to the password, never to a
            // "wrong password" for one not typed yet.
            if (password_->text().isEmpty() && !password_->hasFocus()) {
                update_password_field();
                password_->setFocus();
                return;
            }
            if (!school_.check_password(place->user, password_->text())) {
                notifier_.show(
                    text(QStringLiteral("School"), QStringLiteral("WrongPassword")), text(QStringLiteral("Advice")));
                update_password_field();
                password_->clear();
                password_->setFocus();
                return;
            }
            break;
        }
    }
    // Accounts that need no password come straight here. The user is set before the dialog closes,
    // so the caller finds it once exec() returns.
    school_.set_current_user(*place);
    trace(0, 0, "Logged in: %s / %s", qUtf8Printable(place->user), qUtf8Printable(place->class_name));
    QDialog::accept();
}

} // namespace tessary
