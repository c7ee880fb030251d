/*
 * Asks one two-button question and carries the answer in the dialog's own result code: the teacher
 * button ends it as accepted, the student button as rejected. The constructor builds the whole
 * layout and connects both buttons; chose_teacher() later reads that result, so it means something
 * only after exec() has returned.
 */
#include "app/role_dialog.h"

#include "app/school_pictures.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

RoleDialog::RoleDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(text(QStringLiteral("Are you a Student or a Teacher")));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(text(QStringLiteral("Are you a Student or a Teacher")), this);
    question->setAlignment(Qt::AlignCenter);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout;
    student_ = new QPushButton(
        school_picture(SchoolPicture::Student), text(QStringLiteral("School"), QStringLiteral("Student")), this);
    teacher_ = new QPushButton(
        school_picture(SchoolPicture::Teacher), text(QStringLiteral("School"), QStringLiteral("Teacher")), this);
    for (QPushButton* b : {student_, teacher_}) {
        b->setIconSize(QSize(64, 64));
        b->setMinimumSize(150, 110);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    student_->setDefault(true);
    connect(student_, &QPushButton::clicked, this, [this] {
        trace(0, 0, "Closing Dialog with %s", "STUDENT");
        // Escape and the window's close button give this same result, so leaving the question
        // unanswered counts as student.
        done(QDialog::Rejected);
    });
    connect(teacher_, &QPushButton::clicked, this, [this] {
        trace(0, 0, "Closing Dialog with %s", "TEACHER");
        done(QDialog::Accepted);
    });
}

} // namespace tessary
