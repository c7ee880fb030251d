#include "logic/logic_test.h"

#include "logic/prolog_engine.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tessary {

LogicTest::LogicTest(RuleJudge& judge, QString rule_file)
    : judge_(judge)
    , rule_file_(std::move(rule_file))
{
}

void LogicTest::set_reference(const QString& path, const QString& title)
{
    test_counter_ = 1;
    reference_file_ = path;
    reference_title_ = title;
    logic_mode_ = 1;
    if (on_reference_changed)
        on_reference_changed();
}

void LogicTest::clear_reference()
{
    logic_mode_ = 0;
    reference_file_.clear();
    reference_title_.clear();
    if (on_reference_changed)
        on_reference_changed();
}

namespace {

// The reference file of `subject` in `user_folder`; empty when the subject
// is not a plain folder name, so that no choice reaches outside the folder.
QString reference_path(const QString& user_folder, const QString& subject)
{
    if (subject.isEmpty() || !Language::is_bare_file_name(subject) || user_folder.isEmpty())
        return {};
    return QDir(user_folder).filePath(subject + QLatin1Char('/') + QLatin1String(reference_file_name));
}

} // namespace

QStringList subjects_with_reference(const QString& user_folder, const QStringList& subjects)
{
    QStringList found;
    for (const QString& subject : subjects) {
        const QString path = reference_path(user_folder, subject);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            found.push_back(subject);
    }
    return found;
}

Status LogicTest::accept_reference(const ReferenceChoice& choice)
{
    const auto advise = [](const QString& message) { return Status::error(ErrorCode::Refused, message); };
    if (choice.subject.isEmpty())
        return advise(text(QStringLiteral("Msg41")));
    const QString path = reference_path(choice.user_folder, choice.subject);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return advise(text(QStringLiteral("Msg40")));
    // A file that holds no teacher's rule (a model saved under the name, a
    // damaged file) is refused here rather than at every Test; an empty one
    // is the reasoning program's to explain.
    QFile reference(path);
    if (reference.size() > 0
        && (reference.size() > max_rule_text_length || !reference.open(QIODevice::ReadOnly)
            || !is_reference_rule_text(reference.readAll())))
        return advise(text(QStringLiteral("ModelDialogs"), QStringLiteral("ReferenceNotARule")));
    set_reference(path, choice.user.isEmpty() ? choice.subject : choice.user + QStringLiteral("::") + choice.subject);
    return {};
}

TestOutcome LogicTest::run(const RuleSheet& sheet)
{
    if (on_history)
        on_history(QStringLiteral("Run Model"));
    if (reference_file_.isEmpty())
        return {};
    ++test_counter_;
    const RuleFileOutcome outcome = save_rule_file(sheet, rule_file_, true, test_counter_, reference_file_);
    if (!outcome.written())
        return {TestOutcome::Kind::Refused, outcome.message, false};
    const PrologAnswer answer = judge_.judge(rule_file_);
    QString verdict;
    if (answer.error) {
        // The engine's words name temporary files and Prolog terms: they go
        // to the log, and the pupil reads why in their own language.
        trace(1, 0, "Test: %s", qUtf8Printable(answer.text));
        verdict = text(QStringLiteral("ModelDialogs"), QStringLiteral("ReferenceUnreadable"));
    } else {
        verdict = answer.text;
    }
    if (!outcome.ignored.isEmpty())
        verdict += QStringLiteral("\n\n") + text(QStringLiteral("ModelDialogs"), QStringLiteral("RelationsIgnored"))
            + QLatin1Char('\n') + outcome.ignored.join(QLatin1Char('\n'));
    last_verdict_ = verdict;
    if (on_verdict)
        on_verdict(verdict);
    return {TestOutcome::Kind::Judged, verdict, answer.error};
}

} // namespace tessary
