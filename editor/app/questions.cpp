/*
 * Puts notices and questions on screen as message boxes that block until they are answered. Each
 * box comes from one helper and is held by a unique_ptr for the length of the call.
 */
#include "editor/app/questions.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace formwright {

namespace {
// The caller takes ownership of the returned box, even though it also has a Qt parent.
QMessageBox* make_box(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    auto* box = new QMessageBox(icon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    // Closing must not delete the box: the caller still reads the clicked button and then deletes
    // it through its unique_ptr.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}
} // namespace

void DialogQuestions::inform(const QString& text)
{
    std::unique_ptr<QMessageBox> box(make_box(parent_, QMessageBox::Information, text));
    box->addButton(QMessageBox::Ok);
    box->exec();
}

bool DialogQuestions::ask_yes_no(const QString& text)
{
    std::unique_ptr<QMessageBox> box(make_box(parent_, QMessageBox::Question, text));
    box->addButton(QMessageBox::Yes);
    box->addButton(QMessageBox::No);
    // Escape counts as No, since Qt takes a lone No button as the escape button.
    return box->exec() == QMessageBox::Yes;
}

Answer DialogQuestions::ask_yes_no_cancel(
    const QString& title, const QString& text, const QString& yes, const QString& no, const QString& cancel)
{
    std::unique_ptr<QMessageBox> box(make_box(parent_, QMessageBox::Question, text));
    box->setWindowTitle(title);
    QPushButton* yes_button = box->addButton(yes, QMessageBox::YesRole);
    QPushButton* no_button = box->addButton(no, QMessageBox::NoRole);
    QPushButton* cancel_button = box->addButton(cancel, QMessageBox::RejectRole);
    // Escape and the window's close button then count as Cancel.
    box->setEscapeButton(cancel_button);
    box->exec();
    // Buttons with custom texts have no standard code, so the answer is found by comparing
    // pointers.
    if (box->clickedButton() == yes_button)
        return Answer::Yes;
    if (box->clickedButton() == no_button)
        return Answer::No;
    return Answer::Cancel;
}

QString DialogQuestions::choose_file(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, title, {}, filter);
}

QString DialogQuestions::choose_folder(const QString& title)
{
    return QFileDialog::getExistingDirectory(parent_, title);
}

} // namespace formwright
