/*
 * Declares dialogs that collect edits and hand them back rather than changing the entity. A caller
 * constructs one, runs it and, once it is accepted, reads the result through the const accessors;
 * the accessors returning widgets give outside code direct access to the fields. The referenced
 * objects belong to the caller and must live as long as the dialog.
 */
#pragma once
// The attribute dialog, the state-bounds dialog and the state-name dialog.
// Their checks live in editor/core/attribute_checks; a dialog shows the
// refusal and stays open.

#include "editor/core/attribute_checks.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace formwright {

class EditorTexts;
class Questions;

class AttributeDialog : public QDialog {
    Q_OBJECT
public:
    AttributeDialog(const EditorTexts& texts, const Entity& entity, int index, Questions& questions, QWidget* parent);

    // Holds the attribute's original values until OK succeeds, then the accepted ones.
    const AttributeInput& input() const { return input_; }
    // True when the user agreed to a new division of the states; it belongs with input() when the
    // change is applied to the real entity.
    bool redivide() const { return redivide_; }

    QLineEdit* name_edit() const { return name_; }
    QComboBox* type_box() const { return type_; }
    QLineEdit* minimum_edit() const { return minimum_; }
    QLineEdit* maximum_edit() const { return maximum_; }
    QSpinBox* states_box() const { return states_; }
    QTableWidget* values_table() const { return values_; }

    void accept() override;

private:
    AttributeInput read_fields() const;
    void show_type();
    void fill_values();
    void add_value();
    void remove_value();

    const EditorTexts& texts_;
    const Entity& entity_;
    int index_;
    Questions& questions_;
    AttributeInput input_;
    bool redivide_ = false;
    // Working copy of the attribute's values, in table row order. Cancelling simply discards it.
    std::vector<EventualValue> values_data_;

    QLineEdit* name_ = nullptr;
    QComboBox* type_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* minimum_ = nullptr;
    QLineEdit* maximum_ = nullptr;
    QLineEdit* initial_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QSpinBox* states_ = nullptr;
    QWidget* numeric_panel_ = nullptr;
    QWidget* values_panel_ = nullptr;
    QTableWidget* values_ = nullptr;
};

class StateBoundsDialog : public QDialog {
    Q_OBJECT
public:
    StateBoundsDialog(
        const EditorTexts& texts, const Attribute& attribute, int state, Questions& questions, QWidget* parent);
    // Meaningful after acceptance; before that, result_ is default-made or left from a refused
    // attempt.
    double start() const { return result_.start; }
    double end() const { return result_.end; }
    QLineEdit* start_edit() const { return start_; }
    QLineEdit* end_edit() const { return end_; }
    void accept() override;

private:
    const EditorTexts& texts_;
    const Attribute& attribute_;
    int state_;
    Questions& questions_;
    BoundsCheck result_;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
};

class StateNameDialog : public QDialog {
    Q_OBJECT
public:
    StateNameDialog(const EditorTexts& texts, const QString& name, QWidget* parent);
    QString name() const;
    QLineEdit* name_edit() const { return name_; }

private:
    QLineEdit* name_ = nullptr;
};

// The label a data type shows in the type list.
QString data_type_label(const EditorTexts& texts, DataType type);

} // namespace formwright
