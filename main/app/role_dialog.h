#pragma once
// The first question of a start: student or teacher. Either answer leads to
// the login; a teacher's password is what makes a teacher, not this choice.

#include <QDialog>

class QPushButton;

namespace tessary {

class RoleDialog : public QDialog {
    Q_OBJECT
public:
    explicit RoleDialog(QWidget* parent = nullptr);

    QPushButton* student_button() const { return student_; }
    QPushButton* teacher_button() const { return teacher_; }
    // Whether the teacher button closed the dialog.
    bool chose_teacher() const { return result() == QDialog::Accepted; }

private:
    QPushButton* student_ = nullptr;
    QPushButton* teacher_ = nullptr;
};

} // namespace tessary
