/*
 * Builds the forms for editing one attribute, the bounds of one of its states, and a state's name.
 * The constructors fill the widgets from what the caller passes in; the entity and attribute are
 * held by const reference and stay unchanged here. On OK, the first two forms hand the typed text
 * to the core checks, report a non-zero refusal by its text number through Questions, and close
 * just when nothing is refused. The caller then reads the outcome from the accessors. For an
 * attribute's list of values, values_data_ is the working copy and the table is redrawn from it.
 */
#include "editor/app/attribute_dialogs.h"

#include "editor/app/questions.h"
#include "editor/core/editor_texts.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace formwright {

QString data_type_label(const EditorTexts& texts, DataType type)
{
    switch (type) {
    case DataType::Integer:
        return texts.text(162);
    case DataType::Real:
        return texts.text(163);
    case DataType::Eventual:
        return texts.text(164);
    case DataType::Discrete:
        return texts.text(165);
    // A type without a label of its own shows its code from data_type_code instead of an empty
    // string.
    default:
        return QString::fromLatin1(data_type_code(type));
    }
}

namespace {

// The connections name QDialog::accept, but it is virtual, so OK runs the override in
// AttributeDialog and StateBoundsDialog and their checks come before closing. Cancel goes straight
// to reject. The dialog owns the button box.
QDialogButtonBox* ok_cancel(const EditorTexts& texts, QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(texts.text(112), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(texts.text(113), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Red sits in the lowest byte, then green, then blue: 0xff8040 gives red 64, green 128, blue 255.
// Bits above the 24th are ignored.
QColor colour_of(std::uint32_t value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// Inverse of colour_of: red 64, green 128, blue 255 give 0xff8040 again. Alpha is dropped and the
// top byte is zero.
std::uint32_t value_of(const QColor& colour)
{
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8) | (std::uint32_t(colour.blue()) << 16);
}

} // namespace

// The texts, entity and questions are kept by reference and must outlive the dialog. The index
// must name an existing attribute, since it is used here without a range check.
AttributeDialog::AttributeDialog(
    const EditorTexts& texts, const Entity& entity, int index, Questions& questions, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , entity_(entity)
    , index_(index)
    , questions_(questions)
{
    setObjectName(QStringLiteral("attribute_dialog"));
    setWindowTitle(texts.text(157));
    const Attribute& attribute = entity.attributes[static_cast<std::size_t>(index)];
    // Seeds input_ with the attribute's present state; read_fields starts from it, so anything
    // without a widget keeps its value.
    input_ = input_of(attribute);
    values_data_ = attribute.eventual_values;

    auto* form = new QFormLayout;
    name_ = new QLineEdit(attribute.name);
    name_->setObjectName(QStringLiteral("name"));
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("type"));
    // A logical entity and a numeric one have separate pairs of types, so the dialog cannot turn
    // an attribute of one kind into the other.
    const std::vector<DataType> offered = entity.is_logical()
        ? std::vector<DataType>{DataType::Eventual, DataType::Discrete}
        : std::vector<DataType>{DataType::Integer, DataType::Real};
    for (DataType type : offered)
        type_->addItem(data_type_label(texts, type), static_cast<int>(type));
    // findData gives -1 when the attribute's type is not among those offered; max turns that into
    // 0, so the first offered type is selected rather than none.
    type_->setCurrentIndex(std::max(0, type_->findData(static_cast<int>(attribute.type))));
    description_ = new QPlainTextEdit(attribute.description);
    description_->setFixedHeight(60);
    form->addRow(texts.text(150), name_);
    form->addRow(texts.text(151), type_);
    form->addRow(texts.text(152), description_);

    numeric_panel_ = new QWidget;
    auto* numeric = new QFormLayout(numeric_panel_);
    numeric->setContentsMargins(0, 0, 0, 0);
    minimum_ = new QLineEdit(attribute.minimum);
    minimum_->setObjectName(QStringLiteral("minimum"));
    maximum_ = new QLineEdit(attribute.maximum);
    maximum_->setObjectName(QStringLiteral("maximum"));
    initial_ = new QLineEdit(attribute.initial);
    initial_->setObjectName(QStringLiteral("initial"));
    unit_ = new QLineEdit(attribute.unit);
    states_ = new QSpinBox;
    states_->setObjectName(QStringLiteral("states"));
    // The range must be set before the value, because a spin box clamps a value to the range it
    // has at that moment. An attribute with no states therefore shows 1.
    states_->setRange(1, max_states_per_attribute);
    states_->setValue(static_cast<int>(attribute.states.size()));
    numeric->addRow(texts.text(153), minimum_);
    numeric->addRow(texts.text(154), maximum_);
    numeric->addRow(texts.text(155), initial_);
    numeric->addRow(texts.text(156), unit_);
    numeric->addRow(texts.text(189), states_);

    values_panel_ = new QWidget;
    auto* values_layout = new QVBoxLayout(values_panel_);
    values_layout->setContentsMargins(0, 0, 0, 0);
    values_ = new QTableWidget(0, 3);
    values_->setObjectName(QStringLiteral("values"));
    values_->setHorizontalHeaderLabels({texts.text(136), texts.text(137), texts.text(138)});
    values_->horizontalHeader()->setStretchLastSection(true);
    values_->verticalHeader()->hide();
    auto* value_buttons = new QHBoxLayout;
    auto* plus = new QPushButton(QStringLiteral("+"));
    plus->setObjectName(QStringLiteral("add_value"));
    plus->setToolTip(texts.text(197));
    auto* minus = new QPushButton(QStringLiteral("-"));
    minus->setObjectName(QStringLiteral("remove_value"));
    minus->setToolTip(texts.text(198));
    value_buttons->addWidget(plus);
    value_buttons->addWidget(minus);
    value_buttons->addStretch();
    values_layout->addWidget(values_);
    values_layout->addLayout(value_buttons);
    connect(plus, &QPushButton::clicked, this, &AttributeDialog::add_value);
    connect(minus, &QPushButton::clicked, this, &AttributeDialog::remove_value);
    // Column 0 holds the colour swatch, which is changed by a click and a colour dialog instead of
    // by typing. Cancelling the colour dialog yields an invalid colour and leaves the row as it
    // was.
    connect(values_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 0 || row < 0 || row >= static_cast<int>(values_data_.size()))
            return;
        const QColor chosen = QColorDialog::getColor(colour_of(values_data_[std::size_t(row)].colour), this);
        if (chosen.isValid()) {
            values_data_[std::size_t(row)].colour = value_of(chosen);
            fill_values();
        }
    });
    // Carries typed edits into values_data_ at once, so a later fill_values does not lose them:
    // column 1 is the name, column 2 the value.
    connect(values_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (row < 0 || row >= static_cast<int>(values_data_.size()) || column == 0)
            return;
        const QString text = values_->item(row, column)->text();
        if (column == 1)
            values_data_[std::size_t(row)].name = text;
        else
            values_data_[std::size_t(row)].value = text;
    });
    fill_values();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(numeric_panel_);
    layout->addWidget(values_panel_);
    layout->addWidget(ok_cancel(texts, this));
    // Connected after both panels exist, because show_type uses them. The selection made earlier
    // went unheard, so the direct call sets the first state.
    connect(type_, &QComboBox::currentIndexChanged, this, &AttributeDialog::show_type);
    show_type();
}

// The numeric panel depends on the entity alone, the table of values also on the chosen type. A
// logical entity with Discrete chosen shows neither panel. Hiding a panel does not clear its
// fields.
void AttributeDialog::show_type()
{
    numeric_panel_->setVisible(!entity_.is_logical());
    values_panel_->setVisible(
        entity_.is_logical() && type_->currentData().toInt() == static_cast<int>(DataType::Eventual));
}

// Redraws the whole table from values_data_, keeping table row i equal to element i. Call it after
// each change to the list that was not typed into the table.
void AttributeDialog::fill_values()
{
    // Setting an item raises cellChanged, whose handler writes into values_data_. Blocking the
    // table's signals keeps the data flowing one way during the redraw.
    const QSignalBlocker blocker(values_);
    values_->setRowCount(static_cast<int>(values_data_.size()));
    for (int row = 0; row < static_cast<int>(values_data_.size()); ++row) {
        const EventualValue& value = values_data_[std::size_t(row)];
        auto* swatch = new QTableWidgetItem;
        swatch->setBackground(colour_of(value.colour));
        // Enabled without the editable flag: the swatch still reports clicks, but no text can be
        // typed into it.
        swatch->setFlags(Qt::ItemIsEnabled);
        values_->setItem(row, 0, swatch);
        values_->setItem(row, 1, new QTableWidgetItem(value.name));
        values_->setItem(row, 2, new QTableWidgetItem(value.value));
    }
}

// Appends a default-made value. Once the list holds max_logical_values entries, the user is told
// so and nothing is added.
void AttributeDialog::add_value()
{
    if (static_cast<int>(values_data_.size()) >= max_logical_values) {
        questions_.inform(texts_.text(keys::too_many_values));
        return;
    }
    values_data_.emplace_back();
    fill_values();
}

void AttributeDialog::remove_value()
{
    // currentRow is -1 when no cell is current, for example in an empty table; the button then
    // does nothing.
    const int row = values_->currentRow();
    if (row < 0 || row >= static_cast<int>(values_data_.size()))
        return;
    if (!questions_.ask_yes_no(texts_.text(139) + values_data_[std::size_t(row)].name + texts_.text(148)))
        return;
    values_data_.erase(values_data_.begin() + row);
    fill_values();
}

// Gathers the fields whatever panel is visible, so hidden ones are passed on too. The two limits
// and the initial value are trimmed because they are typed numbers held as text; name, description
// and unit are taken as typed.
AttributeInput AttributeDialog::read_fields() const
{
    AttributeInput input = input_;
    input.name = name_->text();
    input.type = static_cast<DataType>(type_->currentData().toInt());
    input.description = description_->toPlainText();
    input.minimum = minimum_->text().trimmed();
    input.maximum = maximum_->text().trimmed();
    input.initial = initial_->text().trimmed();
    input.unit = unit_->text();
    input.state_count = states_->value();
    input.eventual_values = values_data_;
    return input;
}

// Works in three stages: check the input, ask about a new division if the check wants one, then
// try the change on a copy. Each early return skips QDialog::accept, which keeps the dialog open
// with the user's entries.
void AttributeDialog::accept()
{
    const AttributeInput input = read_fields();
    const AttributeCheck check = check_attribute(entity_, index_, input);
    if (check.refusal != 0) {
        questions_.inform(texts_.text(check.refusal));
        return;
    }
    // Cleared on each attempt, because an earlier OK may have set it and then been refused by
    // apply_attribute.
    redivide_ = false;
    if (check.needs_confirmation) {
        if (!questions_.ask_yes_no(texts_.text(keys::confirm_division)))
            return;
        redivide_ = true;
    }
    // The entity is changed by the window, as one undoable command; a last
    // refusal (after the question) keeps the dialog open.
    Entity trial = entity_;
    if (const int refusal = apply_attribute(trial, index_, input, redivide_); refusal != 0) {
        questions_.inform(texts_.text(refusal));
        return;
    }
    // Stored just before closing, so input() does not expose a refused attempt.
    input_ = input;
    QDialog::accept();
}

// Shows both bounds of the state, but a bound that bounds_of marks as not editable is disabled.
// The attribute is kept by reference for the check on OK and must outlive the dialog.
StateBoundsDialog::StateBoundsDialog(
    const EditorTexts& texts, const Attribute& attribute, int state, Questions& questions, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , attribute_(attribute)
    , state_(state)
    , questions_(questions)
{
    setObjectName(QStringLiteral("state_bounds_dialog"));
    setWindowTitle(texts.text(118));
    const StateBounds bounds = bounds_of(attribute, state);
    start_ = new QLineEdit(general_text(bounds.start));
    start_->setObjectName(QStringLiteral("start"));
    start_->setEnabled(bounds.start_editable);
    end_ = new QLineEdit(general_text(bounds.end));
    end_->setObjectName(QStringLiteral("end"));
    end_->setEnabled(bounds.end_editable);
    auto* form = new QFormLayout;
    form->addRow(texts.text(119), start_);
    form->addRow(texts.text(120), end_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(texts, this));
}

// Both texts are checked, including that of a disabled field. result_ is overwritten even by a
// refused attempt, so the bounds count once the dialog has been accepted.
void StateBoundsDialog::accept()
{
    result_ = check_state_bounds(attribute_, state_, start_->text(), end_->text());
    if (result_.refusal != 0) {
        questions_.inform(texts_.text(result_.refusal));
        return;
    }
    QDialog::accept();
}

// Has no accept of its own: OK closes with whatever was typed, even an empty name, and judging it
// is left to the caller.
StateNameDialog::StateNameDialog(const EditorTexts& texts, const QString& name, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("state_name_dialog"));
    setWindowTitle(texts.text(176));
    name_ = new QLineEdit(name);
    name_->setObjectName(QStringLiteral("name"));
    auto* form = new QFormLayout;
    form->addRow(texts.text(176) + QLatin1Char(':'), name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(texts, this));
}

QString StateNameDialog::name() const
{
    return name_->text();
}

} // namespace formwright
