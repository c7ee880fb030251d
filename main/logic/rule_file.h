#pragma once
// Rule files of logical modelling. The sheet's one IF/THEN/ELSE rule with its
// and/or/not terms is written as Prolog text: a teacher's reference file
// ("MA.txt" in a subject folder) or a student's rule file, which also carries
// the reference text and the current values of the discrete attributes.
//
// The writer works on RuleSheet, a display-free description of the logical
// relations of the sheet that the sheet model fills in; every check that
// refuses a rule is made on that description, before any file is written.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessary {

// One attribute slider of a sheet object, as the rule text needs it.
struct RuleSlider {
    int serial = 0; // the owner object's serial number
    QString type_name; // the owner's prototype name
    QString attribute_name; // empty when the slider has no attribute
    bool has_attribute = true; // false for a slider whose attribute is -1
    bool discrete = true; // attribute type 2
    bool eventual = false;
    double maximum = 0;
    int position = 0;
    QStringList value_texts; // value_text(i)
    std::vector<double> probabilities; // probability(i), eventual attributes
};

// One member of a logical relation: a discrete slider, the result of another
// logical relation, or nothing yet (the user has not attached it).
struct RuleMember {
    enum class Kind { Unattached, Slider, Result };
    Kind kind = Kind::Unattached;
    int index = -1; // into RuleSheet::sliders or RuleSheet::relations

    static RuleMember slider(int i) { return {Kind::Slider, i}; }
    static RuleMember result(int i) { return {Kind::Result, i}; }
};

// A logical relation: keyword "IF", "THEN", "ELSE", "and", "or" or "not".
struct RuleRelation {
    QString keyword;
    // Every member the relation takes, attached or not.
    std::vector<RuleMember> members;
    // How the user sees the relation on the sheet (name and serial), for
    // messages; the keyword when empty.
    QString label;
};

struct RuleSheet {
    // Every slider of every object in list order (the facts of the student
    // file follow this order); members refer to them by index.
    std::vector<RuleSlider> sliders;
    std::vector<RuleRelation> relations;
};

// Why a rule was refused: the language key of the message and an optional
// detail (a name or a number) appended to it.
struct RuleRefusal {
    QString key;
    QString detail;
};

// Text of the reference file as the student file embeds it: bytes decoded
// (UTF-8, or windows-1253 for old files), whole, ended by a line feed.
QString reference_text_for_student(const QByteArray& bytes);

// Whether bytes read as a teacher's reference rule: a "teacher(1," term.
bool is_reference_rule_text(const QByteArray& bytes);

// Writes `name` as a quoted Prolog atom body: ' and \ doubled.
QString quote_atom_body(const QString& name);
// `name` as an atom: unquoted when plain ASCII ([a-z][A-Za-z0-9_]*), else quoted.
QString prolog_atom(const QString& name);
// A probability as the rule text writes it: 5 significant digits, always a
// decimal point ("0.0", "0.5", "0.33333", "1.0", "1.0e-05").
QString probability_text(double probability);

// The longest rule text we write; a longer one is refused.
inline constexpr qsizetype max_rule_text_length = 499'999;

struct RuleTextRequest {
    bool student = false;
    int test_counter = 0; // student only: 2 gives "continue."
    QString reference_text; // student only, already cut
};

// The rule text, or the refusal of the first failing check: the counts of
// IF, THEN and ELSE, then what the IF, THEN and ELSE parts and the terms
// they hold contain (a member not attached, a loop, a value out of range).
// Logical relations the rule does not reach are left out and named in
// `ignored`.
struct RuleTextResult {
    QString text;
    std::optional<RuleRefusal> refusal;
    QStringList ignored;
};
RuleTextResult build_rule_text(const RuleSheet& sheet, const RuleTextRequest& request);

// What became of a rule file: written, refused (a check of the rule failed)
// or not written (the file system said no). `message` is the text for the
// user when it was not written.
struct RuleFileOutcome {
    enum class Status { Written, Refused, NotWritten };
    Status status = Status::Written;
    QString message;
    QStringList ignored; // relations left out of the rule, as the user sees them
    bool written() const { return status == Status::Written; }
};

// Builds the text and writes it atomically as UTF-8 to `path`. On a refusal
// nothing is written; when the write fails an older file at `path` is
// removed so that no query can judge it. `reference_file` is read for a
// student file.
RuleFileOutcome save_rule_file(
    const RuleSheet& sheet, const QString& path, bool student, int test_counter, const QString& reference_file);

// The message that tells the user why a rule was refused.
QString refusal_message(const RuleRefusal& refusal);

// The per-user private folder of the student's rule files, created with
// access for its owner only; empty when it cannot be made so.
QString private_rule_folder();
// The student's rule file in that folder.
QString private_rule_file_path();

} // namespace tessary
