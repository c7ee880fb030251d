#pragma once
// The example models of the curriculum units: which library entities a
// model relates, by which semi-quantitative relation, and its theme of study
// in the four languages of the program.

#include <QString>
#include <QStringList>

#include <vector>

namespace tessary {

struct ExampleEntity {
    QString library;
    QString file; // entity file in the library folder
    double start = 0; // start value of its first numeric attribute
};

struct ThemeText {
    QString title;
    QString explore; // what the pupils explore
    QStringList questions;
    QString teacher_label; // "Teacher's note" in this language
    QString teacher_note;
};

struct UnitExample {
    QString unit; // folder of the unit
    QString name; // file base name
    ExampleEntity cause;
    ExampleEntity effect;
    QString formula; // of the semi-quantitative relation
    std::vector<ThemeText> themes; // Greek, English, French, Portuguese
};

const std::vector<UnitExample>& unit_examples();

} // namespace tessary
