/*
 * Builds a modal picker of four languages and carries out the choice. The name of the current
 * language decides in the constructor whether the dialog may be dismissed, and that one flag then
 * governs the close box, the Cancel button and reject(). A click on a language hands its index to
 * the Language object, keeps whether it was stored and ends the dialog. choose_language() runs all
 * this and picks the messages that follow from the result.
 */
#include "app/language_dialog.h"

#include "app/language_flags.h"
#include "platform/language.h"
#include "platform/notifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The button texts stay the same in every language, so that anyone can find theirs.
const char* const button_texts[] = {"Greece", "English", "France", "Portugal"};

// The match is exact and case-sensitive, so it needs the untranslated name; the constructor
// translates `current` for the label only.
bool is_first_start(const QString& current)
{
    return current == QLatin1String("None");
}

} // namespace

LanguageDialog::LanguageDialog(Language& language, const QString& current, QWidget* parent)
    : QDialog(parent)
    , language_(language)
    , can_cancel_(!is_first_start(current))
{
    setWindowTitle(text(QStringLiteral("Select Language")));
    setModal(true);
    // This only takes the close box away; Escape still arrives at reject(), which has to refuse it
    // as well.
    if (!can_cancel_)
        setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text(QStringLiteral("Please choose the application language!")), this));
    auto* current_row = new QHBoxLayout;
    current_row->addWidget(new QLabel(text(QStringLiteral("Selected Language :")), this));
    auto* current_label = new QLabel(text(current), this);
    current_label->setObjectName(QStringLiteral("currentLanguage"));
    QFont bold = current_label->font();
    bold.setBold(true);
    current_label->setFont(bold);
    current_row->addWidget(current_label);
    current_row->addStretch();
    layout->addLayout(current_row);

    auto* buttons_row = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(language_flag(i + 1), QString::fromLatin1(button_texts[i]), this);
        button->setIconSize(QSize(48, 32));
        button->setMinimumSize(120, 52);
        // With auto-default on, Enter could press a language button that nobody pointed at.
        button->setAutoDefault(false);
        // `i` is captured by value because the click comes after the loop has ended. Indexes count
        // from 1: the last button has i = 3, shows flag 4 and calls choose(4).
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i + 1); });
        buttons_row->addWidget(button);
        buttons_[i] = button;
    }
    layout->addLayout(buttons_row);
    layout->addWidget(new QLabel(
        text(QStringLiteral("You can at any time change the language by the combination of : Ctrl + X")), this));

    // At first start `cancel_` stays null, so callers of cancel_button() must expect that.
    if (can_cancel_) {
        auto* cancel_row = new QHBoxLayout;
        cancel_row->addStretch();
        cancel_ = new QPushButton(text(QStringLiteral("Cancel")), this);
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &LanguageDialog::reject);
        cancel_row->addWidget(cancel_);
        layout->addLayout(cancel_row);
    }

    // The size must be final before centring, since rect() is taken from it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QPushButton* LanguageDialog::language_button(int index) const
{
    // Index 1 gives buttons_[0] and 4 gives buttons_[3]; 0 or 5 gives null.
    return index >= 1 && index <= 4 ? buttons_[index - 1] : nullptr;
}

void LanguageDialog::reject()
{
    // Escape and the close box count as Cancel, which first start does not offer.
    if (can_cancel_)
        QDialog::reject();
}

// Both results are set before accept(), because the caller reads them as soon as exec() returns.
// The dialog closes even when storing failed.
void LanguageDialog::choose(int index)
{
    chosen_ = index;
    stored_ = language_.set_language_index(index);
    accept();
}

bool choose_language(Language& language, Notifier& notifier, QWidget* parent, bool settings_readable)
{
    // Read before the dialog runs, so that the test after it judges the language from before the
    // choice.
    const QString current = language.display_name();
    LanguageDialog dialog(language, current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!dialog.stored() && settings_readable) {
        notifier.show(text(QStringLiteral("The settings could not be saved.")), text(QStringLiteral("Warning")),
            Notifier::Buttons::Ok, Notifier::Icon::Warning);
    }
    if (!is_first_start(current)) {
        notifier.show(text(QStringLiteral("Tessary has to be restarted in order to set the new language.")),
            text(QStringLiteral("Info")), Notifier::Buttons::Ok, Notifier::Icon::Information);
    }
    return true;
}

} // namespace tessary
