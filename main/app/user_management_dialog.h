#pragma once
// Class and user management: the classes, the users of the chosen class,
// and fields to add a class, a user or a teacher. Every change is saved at
// once and the lists are read again from the register.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessary {

class Notifier;
class School;

class UserManagementDialog : public QDialog {
    Q_OBJECT
public:
    UserManagementDialog(School& school, Notifier& notifier, QWidget* parent = nullptr);

    QListWidget* class_list() const { return classes_; }
    QListWidget* user_list() const { return users_; }
    QLineEdit* class_field() const { return class_name_; }
    QLineEdit* user_field() const { return user_name_; }
    QLineEdit* teacher_field() const { return teacher_name_; }
    QPushButton* add_class_button() const { return add_class_; }
    QPushButton* delete_class_button() const { return delete_class_; }
    QPushButton* add_user_button() const { return add_user_; }
    QPushButton* delete_user_button() const { return delete_user_; }
    QPushButton* add_teacher_button() const { return add_teacher_; }
    QPushButton* password_button() const { return password_; }

    QString selected_class() const;
    QString selected_user() const;

private:
    void refresh(const QString& keep_class);
    void show_users();
    void focus_user(const QString& name);
    void set_user_password();

    School& school_;
    Notifier& notifier_;
    QListWidget* classes_ = nullptr;
    QListWidget* users_ = nullptr;
    QLineEdit* class_name_ = nullptr;
    QLineEdit* user_name_ = nullptr;
    QLineEdit* teacher_name_ = nullptr;
    QPushButton* add_class_ = nullptr;
    QPushButton* delete_class_ = nullptr;
    QPushButton* add_user_ = nullptr;
    QPushButton* delete_user_ = nullptr;
    QPushButton* add_teacher_ = nullptr;
    QPushButton* password_ = nullptr;
};

} // namespace tessary
