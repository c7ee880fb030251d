#pragma once
// Managing the subjects of study: the list, a name field, add and delete.
// The subject open at the moment cannot be deleted, nor "IncomingFiles".

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessary {

class Notifier;
class School;

class SubjectsDialog : public QDialog {
    Q_OBJECT
public:
    SubjectsDialog(School& school, Notifier& notifier, QString open_subject, QWidget* parent = nullptr);

    QListWidget* subject_list() const { return list_; }
    QLineEdit* name_field() const { return name_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* delete_button() const { return delete_; }

private:
    void refresh();

    School& school_;
    Notifier& notifier_;
    QString open_subject_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace tessary
