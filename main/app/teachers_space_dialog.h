#pragma once
// The teachers' space: user management, subjects of study, the teacher's
// own password and the history window.

#include <QDialog>

#include <functional>

class QPushButton;

namespace tessary {

class Notifier;
class School;

class TeachersSpaceDialog : public QDialog {
    Q_OBJECT
public:
    // `toggle_history` shows or hides the history window; without it the
    // button is not offered.
    TeachersSpaceDialog(
        School& school, Notifier& notifier, std::function<void()> toggle_history, QWidget* parent = nullptr);

    QPushButton* users_button() const { return users_; }
    QPushButton* subjects_button() const { return subjects_; }
    QPushButton* password_button() const { return password_; }
    QPushButton* history_button() const { return history_; }

private:
    QPushButton* users_ = nullptr;
    QPushButton* subjects_ = nullptr;
    QPushButton* password_ = nullptr;
    QPushButton* history_ = nullptr;
};

} // namespace tessary
