#pragma once
// The dialogs of a relation's parameters and of a slider's range: the
// coefficients of a functional relation, the three values of a
// semi-quantitative relation's constant, the activation and deactivation
// conditions, and the attribute range. Each shows texts, leaves the checks
// to run/ and changes the model through one function on OK.

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessary {

class HistorySink;
class Notifier;
class SheetRelation;
class Slider;

// Centred on the screen, 50 pixels below the middle.
void place_below_centre(QWidget& dialog);

class CoefficientsDialog final : public QDialog {
    Q_OBJECT
public:
    // A fraction is refused with a word from `notifier` and the dialog stays.
    CoefficientsDialog(
        SheetRelation& relation, HistorySink* history, QWidget* parent = nullptr, Notifier* notifier = nullptr);
    const QList<QLineEdit*>& edits() const { return edits_; }

private:
    SheetRelation* relation_;
    HistorySink* history_;
    int count_ = 0;
    QList<QLineEdit*> edits_;
};

class ConstantValuesDialog final : public QDialog {
    Q_OBJECT
public:
    ConstantValuesDialog(SheetRelation& relation, HistorySink* history, QWidget* parent = nullptr);
    const QList<QLineEdit*>& edits() const { return edits_; }

private:
    SheetRelation* relation_;
    HistorySink* history_;
    QList<QLineEdit*> edits_;
};

class ConditionDialog final : public QDialog {
    Q_OBJECT
public:
    // The relation must have its input (role 1) attached.
    ConditionDialog(
        SheetRelation& relation, Slider& input, HistorySink* history, Notifier& notifier, QWidget* parent = nullptr);
    QComboBox* activation_operator() const { return operators_[0]; }
    QComboBox* deactivation_operator() const { return operators_[1]; }
    QLineEdit* activation_value() const { return values_[0]; }
    QLineEdit* deactivation_value() const { return values_[1]; }

private:
    void accept_conditions();
    void deactivate();

    SheetRelation* relation_;
    Slider* input_;
    HistorySink* history_;
    Notifier* notifier_;
    QComboBox* operators_[2] = {};
    QLineEdit* values_[2] = {};
};

class AttributeRangeDialog final : public QDialog {
    Q_OBJECT
public:
    AttributeRangeDialog(Slider& slider, const QString& object_name, HistorySink* history, Notifier& notifier,
        QWidget* parent = nullptr);
    QLineEdit* minimum() const { return fields_[0]; }
    QLineEdit* maximum() const { return fields_[1]; }
    QLineEdit* start() const { return fields_[2]; }

private:
    void accept_range();

    Slider* slider_;
    QString object_name_;
    HistorySink* history_;
    Notifier* notifier_;
    QLineEdit* fields_[3] = {};
};

// The modeless window that shows a description or an attribute's notes as
// plain text.
class InformationWindow final : public QDialog {
    Q_OBJECT
public:
    InformationWindow(const QString& information, QWidget* parent = nullptr);
};

} // namespace tessary
