/*
 * Takes a new password in two masked fields and lets the dialog end as accepted only when the text
 * is long enough and typed alike twice. The OK button leads to the accept override, which either
 * explains a refusal and stays open or hands over to QDialog. The caller reads password()
 * afterwards.
 */
#include "app/password_dialog.h"

#include "platform/language.h"
#include "platform/notifier.h"
#include "school/passwords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

// The notifier is held by reference and must outlive the dialog.
PasswordDialog::PasswordDialog(const QString& prompt, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , notifier_(notifier)
{
    setWindowTitle(text(QStringLiteral("School"), QStringLiteral("Set a password")));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* form = new QFormLayout;
    first_ = new QLineEdit(this);
    second_ = new QLineEdit(this);
    for (QLineEdit* field : {first_, second_}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMaxLength(128);
    }
    form->addRow(text(QStringLiteral("School"), QStringLiteral("New password")), first_);
    form->addRow(text(QStringLiteral("School"), QStringLiteral("Repeat the password")), second_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(QStringLiteral("Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    layout->addWidget(buttons);
}

// Returns the first field as it stands, so the text has passed the checks only once the dialog was
// accepted.
QString PasswordDialog::password() const
{
    return first_->text();
}

void PasswordDialog::accept()
{
    // Length comes first, so two empty fields are reported as too short when a minimum is set. A
    // text of exactly the minimum passes.
    if (first_->text().size() < min_password_length) {
        notifier_.show(
            text(QStringLiteral("School"), QStringLiteral("PasswordTooShort")), text(QStringLiteral("Advice")));
        return;
    }
    if (first_->text() != second_->text()) {
        notifier_.show(
            text(QStringLiteral("School"), QStringLiteral("PasswordsDiffer")), text(QStringLiteral("Advice")));
        // Only the repetition is emptied; the first entry stays for another try.
        second_->clear();
        second_->setFocus();
        return;
    }
    // The base version is named explicitly, since a plain accept() would call this method again.
    QDialog::accept();
}

} // namespace tessary
