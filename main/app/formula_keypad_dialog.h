#pragma once
// FormulaKeypadDialog: the calculator with which a pupil writes the formula
// of a user-defined function. Keys and the keyboard type into one field; a
// double click on the variable list inserts a name; OK stores the formula
// only when it fits the relation's attached attributes.

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;

namespace tessary {

class HistorySink;
class Notifier;
class SheetRelation;

class FormulaKeypadDialog final : public QDialog {
    Q_OBJECT
public:
    FormulaKeypadDialog(SheetRelation& relation, HistorySink* history, Notifier& notifier, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QListWidget* variables() const { return variables_; }

    // The keypad: button identifier, caption and what it inserts ("\b" for
    // BackSpace, empty for Clear).
    struct Key {
        int id;
        int x;
        int y;
        const char* text;
    };
    static const std::vector<Key>& keys();

private:
    void insert(const QString& text);
    void back_space();
    void accept_formula();

    SheetRelation* relation_;
    HistorySink* history_;
    Notifier* notifier_;
    QLineEdit* field_ = nullptr;
    QListWidget* variables_ = nullptr;
};

} // namespace tessary
