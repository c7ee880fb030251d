#pragma once
// "Select Language": four language buttons and, unless this is the first
// start, "Cancel". At first start (current language "None") the dialog can
// only be closed by choosing a language.

#include <QDialog>

class QPushButton;

namespace tessary {

class Language;
class Notifier;

class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    // `current` is the display name of the current language, or "None".
    LanguageDialog(Language& language, const QString& current, QWidget* parent = nullptr);

    bool can_cancel() const { return can_cancel_; }
    QPushButton* language_button(int index) const; // 1..4
    QPushButton* cancel_button() const { return cancel_; }
    int chosen_index() const { return chosen_; }
    // False when the choice could not be written to the settings.
    bool stored() const { return stored_; }

    void reject() override;

private:
    void choose(int index);

    Language& language_;
    bool can_cancel_;
    QPushButton* buttons_[4] = {};
    QPushButton* cancel_ = nullptr;
    int chosen_ = 0;
    bool stored_ = false;
};

// Runs the dialog; after a change from a known language tells the user that
// the new language takes effect at the next start. True when a language was
// chosen.
// `settings_readable` false: the settings file is damaged and the start says
// so once, so a choice that cannot be stored is not reported again.
bool choose_language(Language& language, Notifier& notifier, QWidget* parent = nullptr, bool settings_readable = true);

} // namespace tessary
