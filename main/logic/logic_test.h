#pragma once
// The reference model of logical modelling and the Test command (play while
// the sheet is in logical modelling): the student's rule is written with the
// reference text into the private rule file and judged by the reasoning
// program.
#include "logic/rule_file.h"
#include "platform/status.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tessary {

class RuleJudge;

// The reference file of a subject of study, in the subject's folder.
inline constexpr const char* reference_file_name = "MA.txt";

// What the user picked in the reference dialog: the folder of the chosen
// user (the current user's when only a class was chosen), the user's name
// (empty when only a class was chosen) and the subject, if any.
struct ReferenceChoice {
    QString user_folder;
    QString user;
    QString subject;
};

// The subjects, of `subjects` and in their order, whose folder inside
// `user_folder` holds a reference file: the dialog's list of themes.
QStringList subjects_with_reference(const QString& user_folder, const QStringList& subjects);

// What one Test came to; the window tells the pupil.
struct TestOutcome {
    enum class Kind {
        NoReference, // no reference model is chosen: "Msg93" asks for one
        Refused, // the rule was not written: `message` says why ("Advice")
        Judged, // `message` is the verdict ("Συμβουλή")
    };
    Kind kind = Kind::NoReference;
    QString message;
    // Judged: the engine failed; the message says so in the pupil's words.
    bool engine_error = false;
    bool judged() const { return kind == Kind::Judged; }
};

class LogicTest {
public:
    // `rule_file` is where the student's rule file is written (the private
    // folder in the program, a temporary folder in tests).
    LogicTest(RuleJudge& judge, QString rule_file);

    // A reference file was chosen: the counter starts again at 1.
    void set_reference(const QString& path, const QString& title);
    // The sheet left logical modelling.
    void clear_reference();
    // OK of the reference dialog: refused with the text of "Msg41" without
    // a subject, "Msg40" when the subject has no reference file; otherwise
    // the reference is set (titled "user::subject", or the subject alone)
    // and the sheet is in logical modelling, and the dialog may close.
    Status accept_reference(const ReferenceChoice& choice);

    // play in logical modelling. Without a reference nothing is written;
    // otherwise writes the rule file and judges it: the verdict is the
    // reasoning program's answer followed by the relations left out of the
    // rule. An engine error is logged and the verdict says that the
    // reference could not be read.
    TestOutcome run(const RuleSheet& sheet);

    int logic_mode() const { return logic_mode_; }
    void set_logic_mode(int mode) { logic_mode_ = mode; }
    const QString& reference_file() const { return reference_file_; }
    const QString& reference_title() const { return reference_title_; }
    int test_counter() const { return test_counter_; }
    const QString& rule_file() const { return rule_file_; }

    // Called when the reference title changes (the reference bar repaints).
    std::function<void()> on_reference_changed;
    // Called with the history line of every play.
    std::function<void(const QString&)> on_history;
    // Called with the verdict shown after a judged Test.
    std::function<void(const QString&)> on_verdict;
    // The verdict of the last judged Test, as the pupil read it.
    const QString& last_verdict() const { return last_verdict_; }

private:
    RuleJudge& judge_;
    QString rule_file_;
    int logic_mode_ = 0;
    QString reference_file_;
    QString reference_title_;
    int test_counter_ = 0;
    QString last_verdict_;
};

} // namespace tessary
