/*
 * Builds a fixed-size calculator around one line edit and stores the formula in the relation once
 * it passes the check. The key table drives the buttons, whose clicks end in insert(),
 * back_space() or a clear of the field, while the variable list also uses insert(). OK runs
 * accept_formula(), which either applies the formula and closes the dialog or marks the fault and
 * leaves the dialog open.
 */
#include "app/formula_keypad_dialog.h"

#include "model/sheet_relation.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/formula_entry.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace tessary {

const std::vector<FormulaKeypadDialog::Key>& FormulaKeypadDialog::keys()
{
    // Keys sit on a 33-pixel grid, the same as the button size: columns start at 14, 47, 80 and so
    // on, rows at 74, 107, 140. A new key must take a free cell; the one at 146, 239 belongs to
    // OK.
    static const std::vector<Key> table{
        {1008, 14, 74, "7"},
        {1009, 47, 74, "8"},
        {1010, 80, 74, "9"},
        {1014, 113, 74, "/"},
        {1018, 146, 74, "("},
        {1027, 179, 74, "\b"},
        {1005, 14, 107, "4"},
        {1006, 47, 107, "5"},
        {1007, 80, 107, "6"},
        {1015, 113, 107, "*"},
        {1019, 146, 107, ")"},
        {1028, 179, 107, "%"},
        {1003, 14, 140, "1"},
        {1011, 47, 140, "2"},
        {1004, 80, 140, "3"},
        {1016, 113, 140, "-"},
        {1020, 146, 140, "^"},
        {1029, 179, 140, "sqrt("},
        {1002, 14, 173, "0"},
        {1013, 80, 173, "."},
        {1017, 113, 173, "+"},
        {1021, 146, 173, "="},
        {1030, 179, 173, "fact("},
        {1022, 14, 206, "sin("},
        {1023, 47, 206, "cos("},
        {1024, 80, 206, "tan("},
        {1025, 113, 206, "log("},
        {1026, 146, 206, "ln("},
        {1031, 179, 206, "exp("},
        {1036, 179, 239, ""},
    };
    return table;
}

FormulaKeypadDialog::FormulaKeypadDialog(
    SheetRelation& relation, HistorySink* history, Notifier& notifier, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , relation_(&relation)
    , history_(history)
    , notifier_(&notifier)
{
    setObjectName(QStringLiteral("formula_keypad"));
    setWindowTitle(text(QStringLiteral("Quantative Editor")));
    setFixedSize(363, 284);

    const FormulaEntryStart start = formula_entry_start(relation);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("formula"));
    field_->setGeometry(14, 22, 335, 26);
    field_->setMaxLength(max_formula_entry_length);
    field_->setText(start.initial_text);
    // With everything selected, the first key pressed replaces the initial text, because
    // QLineEdit::insert() overwrites a selection.
    field_->selectAll();

    for (const Key& key : keys()) {
        auto* button = new QToolButton(this);
        const QString insertion = QString::fromLatin1(key.text);
        button->setObjectName(QStringLiteral("key_%1").arg(key.id));
        button->setGeometry(key.x, key.y, 33, 33);
        // Without focus of their own the buttons leave the cursor and selection in the field,
        // where the next insertion goes.
        button->setFocusPolicy(Qt::NoFocus);
        // Ids 1027 and 1036 are the two keys that insert nothing: their table texts, "\b" and the
        // empty string, never reach the field.
        if (key.id == 1027) {
            button->setText(QStringLiteral("←"));
            button->setToolTip(text(QStringLiteral("Back space")));
            connect(button, &QToolButton::clicked, this, &FormulaKeypadDialog::back_space);
        } else if (key.id == 1036) {
            button->setText(QStringLiteral("C"));
            button->setToolTip(text(QStringLiteral("Clear")));
            connect(button, &QToolButton::clicked, field_, &QLineEdit::clear);
        } else {
            QString caption = insertion;
            // Function keys show their name without the bracket, "sqrt(" as "sqrt"; the size test
            // keeps the caption of the plain "(" key.
            if (caption.endsWith(QLatin1Char('(')) && caption.size() > 1)
                caption.chop(1);
            button->setText(caption);
            button->setToolTip(insertion);
            // The text is captured by value, since the loop variable is gone by the time of the
            // click.
            connect(button, &QToolButton::clicked, this, [this, insertion] { insert(insertion); });
        }
    }

    auto* ok = new QPushButton(text(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(146, 239, 33, 33);
    // As the default button, OK also answers the Enter key while the cursor is in the field.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &FormulaKeypadDialog::accept_formula);

    variables_ = new QListWidget(this);
    variables_->setObjectName(QStringLiteral("variables"));
    variables_->setGeometry(217, 74, 132, 198);
    variables_->setFocusPolicy(Qt::NoFocus);
    variables_->addItems(start.variables);
    variables_->setToolTip(text(QStringLiteral("double click to insert a name")));
    connect(variables_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { insert(item->text()); });
    field_->setFocus();
}

void FormulaKeypadDialog::insert(const QString& text)
{
    field_->insert(text);
    field_->setFocus();
}

// Removes from the end of the text, wherever the cursor stands: "12+" becomes "12". The cursor
// ends up behind what is left.
void FormulaKeypadDialog::back_space()
{
    const QString current = field_->text();
    if (current.isEmpty())
        return;
    // One character, not half of a surrogate pair.
    const int last = current.size() >= 2 && current.at(current.size() - 1).isLowSurrogate() ? 2 : 1;
    field_->setText(current.left(current.size() - last));
    field_->setFocus();
}

void FormulaKeypadDialog::accept_formula()
{
    const FormulaVerdict verdict = check_formula_entry(*relation_, field_->text());
    if (verdict.accepted()) {
        // The normalised form from the check is stored, not the text as typed.
        apply_formula(*relation_, verdict.normalised, history_);
        accept();
        return;
    }
    if (verdict.fault_at >= 0) {
        // The fault may lie at or past the end, where there is no character to select. In a text
        // of 5 characters, fault 2 selects the third character, while fault 5 or more puts the
        // cursor at the end. A negative fault_at leaves the cursor alone.
        const int at = std::min(verdict.fault_at, static_cast<int>(field_->text().size()));
        if (at < field_->text().size())
            field_->setSelection(at, 1);
        else
            field_->setCursorPosition(at);
    }
    field_->setFocus();
    // One message box for each key, shown in turn; the text stays in the field for correction.
    for (const QString& key : verdict.message_keys)
        notifier_->show(text(QStringLiteral("Tessary"), key), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
            Notifier::Icon::Information);
}

} // namespace tessary
