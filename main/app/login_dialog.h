#pragma once
// The login: a registered name, and the password when the account has one
// (every teacher). A teacher without a password chooses one here, at the
// first login. A wrong name or password keeps the dialog open; closing it
// ends the program.

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tessary {

class Notifier;
class School;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a new password; returns it, or nothing when cancelled.
    using AskNewPassword = std::function<std::optional<QString>(const QString& prompt)>;

    LoginDialog(School& school, Notifier& notifier, QWidget* parent = nullptr);

    void set_name(const QString& name);
    void set_ask_new_password(AskNewPassword ask) { ask_new_password_ = std::move(ask); }

    QLineEdit* name_field() const { return name_; }
    QLineEdit* password_field() const { return password_; }
    bool password_shown() const;

    void accept() override;

private:
    void update_password_field();

    School& school_;
    Notifier& notifier_;
    AskNewPassword ask_new_password_;
    QLineEdit* name_ = nullptr;
    QLabel* password_label_ = nullptr;
    QLineEdit* password_ = nullptr;
};

} // namespace tessary
