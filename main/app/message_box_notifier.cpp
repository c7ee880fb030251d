/*
 * Shows a message as a modal QMessageBox built afresh for each call, with the caption, text, icon
 * and button set mapped to Qt's own. The call blocks until the user closes the box.
 */
#include "app/message_box_notifier.h"

#include "platform/language.h"

#include <QMessageBox>
#include <QPushButton>

namespace tessary {

// The first parameter is called text_shown because a parameter named text would hide the text()
// lookup that the button labels need.
Notifier::Answer MessageBoxNotifier::show(const QString& text_shown, const QString& caption, Buttons buttons, Icon icon)
{
    // parent_ is read at each call, so a set_parent() takes effect with the next message.
    QMessageBox box(parent_);
    box.setWindowTitle(caption);
    box.setText(text_shown);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Button texts come from the language file like every other text.
    const auto add
        = [&](QMessageBox::StandardButton standard, const QString& label) { box.addButton(standard)->setText(label); };
    // Only the label is translated. The button keeps its standard code, so the result of exec()
    // does not depend on the language.
    switch (buttons) {
    case Buttons::Ok:
        add(QMessageBox::Ok, text(QStringLiteral("OK")));
        break;
    case Buttons::OkCancel:
        add(QMessageBox::Ok, text(QStringLiteral("OK")));
        add(QMessageBox::Cancel, text(QStringLiteral("Cancel")));
        break;
    case Buttons::YesNo:
        add(QMessageBox::Yes, text(QStringLiteral("Yes")));
        add(QMessageBox::No, text(QStringLiteral("No")));
        break;
    case Buttons::YesNoDefaultNo:
        add(QMessageBox::Yes, text(QStringLiteral("Yes")));
        add(QMessageBox::No, text(QStringLiteral("No")));
        // Enter and Escape both end in No here, so a stray key cannot confirm; Yes takes a
        // deliberate choice.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        add(QMessageBox::Yes, text(QStringLiteral("Yes")));
        add(QMessageBox::No, text(QStringLiteral("No")));
        add(QMessageBox::Cancel, text(QStringLiteral("Cancel")));
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo
            ? Answer::No
            : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
}

} // namespace tessary
