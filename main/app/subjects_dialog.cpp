/*
 * Lists the school's subjects and lets the user add or delete one. Both buttons take the same
 * path: the School is asked to do the work, its messages are shown, and the list is filled again
 * from the register. The dialog changes no list entry by itself, so what it shows is what the
 * School holds.
 */
#include "app/subjects_dialog.h"

#include "app/school_messages.h"
#include "platform/language.h"
#include "school/school.h"
#include "school/school_names.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tessary {

SubjectsDialog::SubjectsDialog(School& school, Notifier& notifier, QString open_subject, QWidget* parent)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
    , open_subject_(std::move(open_subject))
{
    setWindowTitle(text(QStringLiteral("Subject of study Administration")));
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(max_name_length);
    add_ = new QPushButton(text(QStringLiteral("Add Subject of study")), this);
    delete_ = new QPushButton(text(QStringLiteral("Delete Subject of study")), this);
    auto* close = new QPushButton(text(QStringLiteral("Exit")), this);
    grid->addWidget(new QLabel(text(QStringLiteral("Subject of study")), this), 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(list_, 2, 0, 4, 1);
    grid->addWidget(add_, 1, 1);
    grid->addWidget(delete_, 2, 1);
    grid->addWidget(close, 5, 1);
    connect(add_, &QPushButton::clicked, this, [this] {
        const QString name = name_->text();
        const bool added = school_.add_subject(name);
        if (added)
            name_->clear();
        show_school_messages(school_, notifier_);
        refresh();
        // The refill dropped the selection, so the new subject is looked up by its text.
        // MatchFixedString ignores case, so "biology" also finds "Biology".
        if (const QList<QListWidgetItem*> found = list_->findItems(name, Qt::MatchFixedString);
            added && !found.isEmpty()) {
            list_->setCurrentItem(found.first());
            list_->setFocus();
        }
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = list_->currentItem();
        // An item can be current without being selected; the School then gets an empty name, as it
        // does with an empty list.
        const QString name = item && item->isSelected() ? item->text() : QString();
        // The question comes after the check, so nobody confirms a deletion that is then refused.
        if (school_.may_delete_subject(name, open_subject_) && confirm_deletion(notifier_, "Msg52"))
            school_.delete_subject(name, open_subject_);
        show_school_messages(school_, notifier_);
        refresh();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void SubjectsDialog::refresh()
{
    list_->clear();
    list_->addItems(school_.reg().subjects());
}

} // namespace tessary
