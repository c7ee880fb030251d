/*
 * Builds the forms for a relation's coefficients, constants and conditions and for a slider's
 * range, plus a read-only text window. The constructors fill the fields from the model; from then
 * on they are plain text, and the model stays as it is until a button handler runs. The OK
 * handlers pass the typed texts to an apply function and then close with accept(). Where a check
 * refuses the input, the dialog stays open with what was typed. Relations, sliders and history
 * sinks are held by pointer and must outlive the dialog.
 */
#include "app/relation_dialogs.h"

#include "model/history_sink.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/attribute_range.h"
#include "run/relation_parameters.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Only Cancel is connected here. OK merely makes the box emit accepted(), which each dialog
// connects to its own handler, so input can be refused before the dialog closes.
QDialogButtonBox* ok_cancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->addButton(text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

QLabel* plain_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Turns off QLabel's detection of rich text: an attribute named "<b>mass</b>" is shown as
    // typed, not in bold.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

void place_below_centre(QWidget& dialog)
{
    // Qt sets WA_Resized once a widget is given a size explicitly, and that size is kept.
    // Otherwise the dialog is fitted to its layout now, because its width and height are needed
    // below before it is first shown.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    // A dialog with a parent opens on the parent's screen, which need not be the primary one. With
    // no screen at all the dialog is left where it is.
    const QScreen* screen
        = dialog.parentWidget() != nullptr ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // For an available area of 1920 by 1040 at (0, 0) the centre is (959, 519), so a dialog of 400
    // by 300 moves to x = 959 - 200 = 759 and y = 519 + 50 - 150 = 419.
    dialog.move(area.center().x() - dialog.width() / 2, area.center().y() + 50 - dialog.height() / 2);
}

// --- coefficients -------------------------------------------------------------

CoefficientsDialog::CoefficientsDialog(
    SheetRelation& relation, HistorySink* history, QWidget* parent, Notifier* notifier)
    : QDialog(parent)
    , relation_(&relation)
    , history_(history)
{
    setObjectName(QStringLiteral("coefficients_dialog"));
    setWindowTitle(text(QStringLiteral("Assignment of Constants")));
    const QStringList values = coefficient_texts(relation);
    count_ = static_cast<int>(values.size());
    auto* form = new QFormLayout;
    const QString names[]
        = {text(QStringLiteral("a")), text(QStringLiteral("b")), text(QStringLiteral("c")), text(QStringLiteral("d"))};
    // One row per text from coefficient_texts(). `names` holds four entries, so the list must not
    // be longer than that.
    for (int i = 0; i < count_; ++i) {
        auto* edit = new QLineEdit(values[i], this);
        edit->setObjectName(QStringLiteral("coefficient%1").arg(i + 1));
        edit->setMaxLength(6);
        edits_.append(edit);
        form->addRow(names[i] + QStringLiteral("= "), edit);
    }
    auto* buttons = ok_cancel(*this);
    // Every field is checked before anything is applied. With "3" and "0.5" typed, the loop
    // returns at the second field and the 3 is not applied either. Without a notifier the refusal
    // shows only as the focus moving to the refused field.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, notifier] {
        QStringList typed;
        for (QLineEdit* edit : edits_) {
            // The relation keeps whole numbers only: 0.3 would become 0.
            if (!is_whole_coefficient(edit->text())) {
                if (notifier != nullptr)
                    notifier->show(text(QStringLiteral("Sliders"), QStringLiteral("Whole coefficients")),
                        text(QStringLiteral("Sliders"), QStringLiteral("Advice")), Notifier::Buttons::Ok,
                        Notifier::Icon::Information);
                edit->setFocus();
                edit->selectAll();
                return;
            }
            typed << edit->text();
        }
        apply_coefficients(*relation_, typed, history_);
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    place_below_centre(*this);
}

// --- constant values ----------------------------------------------------------

ConstantValuesDialog::ConstantValuesDialog(SheetRelation& relation, HistorySink* history, QWidget* parent)
    : QDialog(parent)
    , relation_(&relation)
    , history_(history)
{
    setObjectName(QStringLiteral("constant_values_dialog"));
    setWindowTitle(text(QStringLiteral("Slider Constants Assignment")));
    auto* form = new QFormLayout;
    const QString labels[]
        = {text(QStringLiteral("Little")), text(QStringLiteral("More")), text(QStringLiteral("Much"))};
    // A relation may have no constant control; the three fields then start at 0.
    const ConstantControl* control = relation.constant_control();
    for (int i = 0; i < 3; ++i) {
        const double v = control != nullptr ? control->values[static_cast<size_t>(i)] : 0.0;
        auto* edit = new QLineEdit(QString::number(v, 'g', 10), this);
        edit->setObjectName(QStringLiteral("value%1").arg(i + 1));
        edit->setMaxLength(6);
        edits_.append(edit);
        form->addRow(labels[i], edit);
    }
    auto* buttons = ok_cancel(*this);
    // The texts are passed on unchecked, in the order little, more, much, which is also the order
    // control->values was read in. The dialog closes whatever was typed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QStringList typed;
        for (QLineEdit* edit : edits_)
            typed << edit->text();
        apply_constant_values(*relation_, typed, history_);
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    place_below_centre(*this);
}

// --- conditions ---------------------------------------------------------------

ConditionDialog::ConditionDialog(
    SheetRelation& relation, Slider& input, HistorySink* history, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , relation_(&relation)
    , input_(&input)
    , history_(history)
    , notifier_(&notifier)
{
    setObjectName(QStringLiteral("condition_dialog"));
    setWindowTitle(text(QStringLiteral("Conditional relationship")));
    // The input slider may have no attribute. The name labels are then blank, the range heading is
    // left out, and OK ends in reject().
    const Attribute* a = input.attribute();
    const QString name = a != nullptr ? a->name : QString();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plain_label(text(QStringLiteral("Please enter the conditional relationship")), this));
    if (a != nullptr)
        layout->addWidget(plain_label(range_heading(*a), this));
    auto* grid = new QGridLayout;
    grid->addWidget(plain_label(text(QStringLiteral("Property name")), this), 0, 0);
    grid->addWidget(plain_label(text(QStringLiteral("Condition")), this), 0, 1);
    grid->addWidget(plain_label(text(QStringLiteral("Property value")), this), 0, 2);
    // The order of this list gives the combo index its meaning. The condition functions count
    // entries from 1, so ">" is index 0 and entry 1, and "<>" is index 5 and entry 6. Reordering
    // the list here alone would make the dialog show and store the wrong operators.
    const QString entries[] = {
        QStringLiteral(">") + text(QStringLiteral("(Greater)")),
        QStringLiteral(">=") + text(QStringLiteral("(Greater or equal)")),
        QStringLiteral("<") + text(QStringLiteral("(Less)")),
        QStringLiteral("<=") + text(QStringLiteral("(Less or equal)")),
        QStringLiteral("=") + text(QStringLiteral("(Equal)")),
        QStringLiteral("<>") + text(QStringLiteral("(Not Equal)")),
    };
    const QString row_names[] = {text(QStringLiteral("Activation")), text(QStringLiteral("Deactivation"))};
    // Row 0 is the activation and row 1 the deactivation, in operators_, values_ and row_names
    // alike. The headings take grid row 0, hence row + 1 in the grid.
    for (int row = 0; row < 2; ++row) {
        auto* label = plain_label(name, this);
        label->setToolTip(row_names[row]);
        grid->addWidget(label, row + 1, 0);
        operators_[row] = new QComboBox(this);
        operators_[row]->setObjectName(
            row == 0 ? QStringLiteral("activation_operator") : QStringLiteral("deactivation_operator"));
        for (const QString& entry : entries)
            operators_[row]->addItem(entry);
        operators_[row]->setToolTip(row_names[row]);
        grid->addWidget(operators_[row], row + 1, 1);
        values_[row] = new QLineEdit(this);
        values_[row]->setObjectName(
            row == 0 ? QStringLiteral("activation_value") : QStringLiteral("deactivation_value"));
        values_[row]->setMaxLength(9);
        values_[row]->setToolTip(row_names[row]);
        grid->addWidget(values_[row], row + 1, 2);
    }
    layout->addLayout(grid);

    // The conditions are read from the relation's prototype. Without one, both value fields stay
    // empty and both combos stay on their first entry, ">".
    if (Prototype* p = relation.prototype()) {
        if (p->has_activation_condition() != 0) {
            const ConditionParts on = split_condition(p->get_activation_condition());
            values_[0]->setText(on.value);
            // Back from entry to index: entry 4 selects index 3, "<=". An entry below 1 has no
            // place in the list and falls back to index 0.
            operators_[0]->setCurrentIndex(on.entry >= 1 ? on.entry - 1 : 0);
        }
        const QString off_text = p->get_deactivation_condition();
        if (!off_text.isEmpty()) {
            const ConditionParts off = split_condition(off_text);
            // The text "none" is not a value to edit, so the field stays empty for it.
            if (off_text != QLatin1String("none"))
                values_[1]->setText(off.value);
            operators_[1]->setCurrentIndex(off.entry >= 1 ? off.entry - 1 : 0);
        }
    }

    auto* buttons = ok_cancel(*this);
    // A button with ResetRole triggers neither accepted() nor rejected(), so it needs its own
    // connection and bypasses the checks made on OK.
    QPushButton* off = buttons->addButton(text(QStringLiteral("Deactivation")), QDialogButtonBox::ResetRole);
    off->setObjectName(QStringLiteral("deactivation"));
    off->setToolTip(text(QStringLiteral("Remove both conditions")));
    connect(off, &QPushButton::clicked, this, &ConditionDialog::deactivate);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConditionDialog::accept_conditions);
    layout->addWidget(buttons);
    place_below_centre(*this);
}

void ConditionDialog::accept_conditions()
{
    const Attribute* a = input_->attribute();
    if (a == nullptr) {
        reject();
        return;
    }
    // The index + 1 is the entry number described at the list of operators. The limits handed over
    // are the attribute's display limits, not its minimum and maximum. On failure the status
    // brings the message to show, and the dialog stays open for a correction.
    const Status applied = apply_conditions(*relation_, operators_[0]->currentIndex() + 1, values_[0]->text(),
        operators_[1]->currentIndex() + 1, values_[1]->text(), a->display_minimum, a->display_maximum);
    if (!applied) {
        notifier_->show(
            applied.message(), text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return;
    }
    Prototype* p = relation_->prototype();
    // The conditions are read back from the prototype after they were applied, so the history
    // tells what is stored and not what was typed. If the prototype returns ">5" and "<2" for the
    // attribute "mass", the last tab-separated part reads "mass>5 <2".
    record_history(history_,
        text(QStringLiteral("History"), QStringLiteral("Open Condition")) + QLatin1Char('\t')
            + relation_history_name(*relation_) + QLatin1Char('\t') + a->name
            + (p != nullptr && p->has_activation_condition() != 0 ? p->get_activation_condition() : QString())
            + QLatin1Char(' ') + (p != nullptr ? p->get_deactivation_condition() : QString()));
    accept();
}

// Ignores whatever is typed in the fields and needs no attribute. It ends in accept(), so a caller
// gets the same dialog result as after OK.
void ConditionDialog::deactivate()
{
    clear_conditions(*relation_);
    record_history(history_,
        text(QStringLiteral("History"), QStringLiteral("Open Condition")) + QLatin1Char('\t')
            + relation_history_name(*relation_) + QLatin1Char('\t') + text(QStringLiteral("Deactivation")));
    accept();
}

// --- attribute range ----------------------------------------------------------

AttributeRangeDialog::AttributeRangeDialog(
    Slider& slider, const QString& object_name, HistorySink* history, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , slider_(&slider)
    , object_name_(object_name)
    , history_(history)
    , notifier_(&notifier)
{
    setObjectName(QStringLiteral("range_dialog"));
    setWindowTitle(text(QStringLiteral("Property management")));
    const Attribute* a = slider.attribute();
    auto* layout = new QVBoxLayout(this);
    if (a != nullptr)
        layout->addWidget(plain_label(range_heading(*a), this));
    auto* form = new QFormLayout;
    const QString labels[] = {text(QStringLiteral("Minimum value")), text(QStringLiteral("Maximum value")),
        text(QStringLiteral("Start value"))};
    // Minimum, maximum, start: labels, names and fields_ share this order, and accept_range()
    // passes the fields on in it. Without an attribute all three begin at 0.
    const double values[] = {a != nullptr ? a->minimum : 0, a != nullptr ? a->maximum : 0, a != nullptr ? a->start : 0};
    const char* names[] = {"minimum", "maximum", "start"};
    for (int i = 0; i < 3; ++i) {
        fields_[i] = new QLineEdit(range_field_text(values[i]), this);
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
        fields_[i]->setMaxLength(max_range_field_length);
        form->addRow(labels[i] + QStringLiteral(" :"), fields_[i]);
    }
    layout->addLayout(form);
    auto* buttons = ok_cancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AttributeRangeDialog::accept_range);
    layout->addWidget(buttons);
    place_below_centre(*this);
}

void AttributeRangeDialog::accept_range()
{
    const Attribute* a = slider_->attribute();
    if (a == nullptr) {
        reject();
        return;
    }
    // The check only judges the texts; the slider is changed further down, and only with an
    // accepted verdict. A refusal returns before that, leaving both the slider and the typed texts
    // as they are.
    const RangeVerdict verdict = check_attribute_range(*a, fields_[0]->text(), fields_[1]->text(), fields_[2]->text());
    if (!verdict.accepted) {
        notifier_->show(
            range_refusal_text(*a), text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return;
    }
    apply_attribute_range(
        *slider_, verdict, object_name_, fields_[0]->text(), fields_[1]->text(), fields_[2]->text(), history_);
    accept();
}

// --- information --------------------------------------------------------------

InformationWindow::InformationWindow(const QString& information, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("information_window"));
    setWindowTitle(text(QStringLiteral("Information")));
    // The window deletes itself when closed, which the OK button does too. It must therefore be
    // created with new, and a plain pointer to it is invalid after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* field = new QPlainTextEdit(this);
    field->setObjectName(QStringLiteral("information"));
    field->setReadOnly(true);
    field->setPlainText(information);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    layout->addWidget(buttons);
    // An explicit resize() sets WA_Resized, so place_below_centre() keeps 360 by 240 instead of
    // shrinking or growing the window to its layout. It has to come before that call.
    resize(360, 240);
    place_below_centre(*this);
}

} // namespace tessary
