#pragma once
// Asks for a new password twice: at a teacher's first login, in the
// teachers' space for the teacher's own password or a pupil's.

#include <QDialog>

class QLineEdit;

namespace tessary {

class Notifier;

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const QString& prompt, Notifier& notifier, QWidget* parent = nullptr);

    QLineEdit* first_field() const { return first_; }
    QLineEdit* second_field() const { return second_; }
    QString password() const;

    void accept() override;

private:
    Notifier& notifier_;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
};

} // namespace tessary
