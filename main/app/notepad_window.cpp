/*
 * Shows the nine texts of a notepad it does not own and writes each edit straight back, so there
 * is no separate save step. One index runs through all the texts: 0 to 2 are the pages, 3 to 8 the
 * one-line fields. Edits travel from the widgets through store to the notepad, while set_notepad
 * and reload carry texts the other way, with loading_ raised so that filling the widgets is not
 * taken for typing.
 */
#include "app/notepad_window.h"

#include "documents/model_notepad.h"
#include "platform/language.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessary {

NotepadWindow::NotepadWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    // The loops and arrays here use plain 3 and 6; a change of the notepad's layout stops the
    // build instead of shifting the indices.
    static_assert(ModelNotepad::long_text_count == 3 && ModelNotepad::short_text_count == 6);
    auto* layout = new QVBoxLayout(this);
    auto* card = new QFormLayout;
    const QString field_names[] = {
        text(QStringLiteral("School"), QStringLiteral("Notepad question")),
        text(QStringLiteral("School"), QStringLiteral("Notepad authors")),
        text(QStringLiteral("School"), QStringLiteral("Notepad date")),
        text(QStringLiteral("School"), QStringLiteral("Notepad entities")),
        text(QStringLiteral("School"), QStringLiteral("Notepad relations")),
        text(QStringLiteral("School"), QStringLiteral("Notepad keywords")),
    };
    for (int i = 0; i < 6; ++i) {
        auto* field = new QLineEdit(this);
        fields_[static_cast<size_t>(i)] = field;
        card->addRow(field_names[i], field);
        // Field i is text 3 + i, so the date field, i = 2, is stored as text 5.
        connect(field, &QLineEdit::textChanged, this,
            [this, i](const QString& value) { store(ModelNotepad::long_text_count + i, value); });
    }
    layout->addLayout(card);
    tabs_ = new QTabWidget(this);
    const QString page_names[] = {
        text(QStringLiteral("School"), QStringLiteral("Notepad notes")),
        text(QStringLiteral("School"), QStringLiteral("Notepad hypotheses")),
        text(QStringLiteral("School"), QStringLiteral("Notepad conclusions")),
    };
    for (int i = 0; i < 3; ++i) {
        auto* page = new QPlainTextEdit(tabs_);
        pages_[static_cast<size_t>(i)] = page;
        tabs_->addTab(page, page_names[i]);
        // This signal carries no text, unlike the line edit's, so the page is read back when it
        // fires.
        connect(page, &QPlainTextEdit::textChanged, this,
            [this, i] { store(i, pages_[static_cast<size_t>(i)]->toPlainText()); });
    }
    layout->addWidget(tabs_, 1);
    resize(480, 520);
    // Nothing can be typed until set_notepad supplies a notepad.
    setEnabled(false);
}

// The pointer is kept, so the notepad must stay alive until another one, or null, is set. Null
// empties and disables the window.
void NotepadWindow::set_notepad(ModelNotepad* notepad)
{
    notepad_ = notepad;
    reload();
}

void NotepadWindow::reload()
{
    setEnabled(notepad_ != nullptr);
    // The setters below fire textChanged at once, which leads to store; the flag makes store
    // ignore them.
    loading_ = true;
    for (int i = 0; i < 3; ++i)
        pages_[static_cast<size_t>(i)]->setPlainText(notepad_ ? notepad_->text(i) : QString());
    for (int i = 0; i < 6; ++i)
        fields_[static_cast<size_t>(i)]->setText(
            notepad_ ? notepad_->text(ModelNotepad::long_text_count + i) : QString());
    loading_ = false;
    const QString model_title = notepad_ ? notepad_->model_title() : QString();
    setWindowTitle(model_title.isEmpty()
            ? text(QStringLiteral("School"), QStringLiteral("Notepad window untitled"))
            : text(QStringLiteral("School"), QStringLiteral("Notepad window title")).arg(model_title));
}

void NotepadWindow::store(int i, const QString& value)
{
    if (!loading_ && notepad_)
        notepad_->text(i) = value;
}

void NotepadWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Sent on any accepted close, so listeners can follow the window's disappearance.
    emit hidden_by_user();
}

} // namespace tessary
