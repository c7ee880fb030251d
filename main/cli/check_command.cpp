#include "cli/check_command.h"

#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/model_check_command.h"
#include "cli/model_list.h"
#include "documents/history_timeline.h"
#include "logic/prolog_engine.h"
#include "logic/rule_file.h"
#include "logic/rule_sheet_builder.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace tessary::cli {

namespace {

// The exit status of a rule that the checks of the rule writer refused.
constexpr int rule_refused = 2;
// As the first Test after the reference was chosen in the program.
constexpr int first_test = 2;
constexpr int max_models = max_checked_models;

// The reasoning program's opening sentences, in English (the check runs
// the engine in English).
const QString equivalent_sentence
    = QStringLiteral("Well done! Your rule is equivalent to the rule of the reference model.");
const QString differs_sentence = QStringLiteral("Your rule differs from the rule of the reference model.");

struct Judged {
    QString model;
    QString user;
    QString verdict; // equivalent, differs, answer, refused, error
    QString detail; // the differing conclusion, the refusal or the error
};

void split_answer(const QString& answer, Judged& judged)
{
    const QString text = one_line(answer).trimmed();
    if (text.startsWith(equivalent_sentence)) {
        judged.verdict = QStringLiteral("equivalent");
    } else if (text.startsWith(differs_sentence)) {
        judged.verdict = QStringLiteral("differs");
        judged.detail = text.mid(differs_sentence.size()).trimmed();
    } else {
        judged.verdict = QStringLiteral("answer");
        judged.detail = text;
    }
}

QString csv_of(const std::vector<Judged>& results)
{
    QString csv = QStringLiteral("model,user,verdict,differing conclusion\r\n");
    for (const Judged& j : results)
        csv += csv_text_cell(j.model) + QLatin1Char(',') + csv_text_cell(j.user) + QLatin1Char(',') + j.verdict
            + QLatin1Char(',') + csv_text_cell(j.detail) + QStringLiteral("\r\n");
    return csv;
}

} // namespace

int check_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = parse_arguments(arguments,
        model_options({{QStringLiteral("reference"), true}, {QStringLiteral("csv"), true},
            {QStringLiteral("tolerance"), true}, {QStringLiteral("hints"), true}}),
        1, max_models);
    if (!parsed.arguments)
        return fail(err, QStringLiteral("check"), parsed.error);
    const ParsedArguments& a = *parsed.arguments;
    const std::optional<QString> reference_arg = a.value(QStringLiteral("reference"));
    if (!reference_arg || reference_arg->isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("--reference MA.txt or REF.mdl is required"));
    // A model as the reference: the pupils' models of modelling mode 1
    // are compared with it; a rule file judges logical models.
    if (is_reference_model_path(*reference_arg))
        return model_check_command(a, out, err);
    for (const char* own : {"tolerance", "hints"})
        if (a.value(QString::fromLatin1(own)))
            return fail(err, QStringLiteral("check"),
                QStringLiteral("--%1 is only for a reference model (REF.mdl)").arg(QString::fromLatin1(own)));
    const std::optional<QString> csv_path = a.value(QStringLiteral("csv"));
    if (csv_path && csv_path->isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("--csv needs a file name"));

    // The reference is read before anything else is loaded: a missing one
    // would otherwise be judged as an empty teacher's rule.
    const QFileInfo reference(*reference_arg);
    if (!reference.exists())
        return fail(err, *reference_arg, QStringLiteral("no such reference file"));
    if (!reference.isFile() || !reference.isReadable())
        return fail(err, *reference_arg, QStringLiteral("not a readable file"));
    if (reference.size() > max_rule_text_length)
        return fail(err, *reference_arg, QStringLiteral("too large for a reference rule file"));
    const Expected<QByteArray> reference_bytes = read_whole_file(reference.absoluteFilePath(), max_rule_text_length);
    if (!reference_bytes)
        return fail(err, *reference_arg, reference_bytes.message());
    if (!is_reference_rule_text(*reference_bytes))
        return fail(err, *reference_arg, QStringLiteral("not a reference rule file (no teacher(1, ...) rule)"));

    QStringList models;
    for (const QString& argument : a.positional)
        models += models_of(argument);
    if (models.isEmpty())
        return fail(err, a.positional.join(QLatin1Char(' ')), QStringLiteral("no models (*.mdl) found"));
    if (models.size() > max_models)
        return fail(err, QStringLiteral("check"), QStringLiteral("more than %1 models").arg(max_models));
    const bool several = models.size() > 1;

    // Each check writes its own file in the user's private folder, so that
    // checks running side by side never judge one another's rules.
    const QString folder = private_rule_folder();
    if (folder.isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("cannot create the private folder of rule files"));
    QTemporaryDir scratch(folder + QStringLiteral("/check-XXXXXX"));
    if (!scratch.isValid())
        return fail(err, folder, scratch.errorString());
    const QString rule_file = scratch.filePath(QStringLiteral("prolog.txt"));

    // The engine starts once, at the first rule that is written.
    std::unique_ptr<PrologEngine> engine;
    int status = 0;
    std::vector<Judged> results;
    const LoadOptions load_options{a.value(QStringLiteral("objects")).value_or(QString()),
        a.value(QStringLiteral("libraries")).value_or(QString())};
    use_english_texts();
    for (const QString& path : models) {
        Judged judged{path, user_of(path), {}, {}};
        QString load_error;
        QTextStream load_err(&load_error);
        const auto loaded = load_model(path, load_options, load_err);
        load_err.flush();
        if (!loaded) {
            err << load_error;
            judged.verdict = QStringLiteral("error");
            judged.detail = one_line(load_error).trimmed();
            const QString prefix = QStringLiteral("tessary-cli: ") + path + QStringLiteral(": ");
            if (judged.detail.startsWith(prefix))
                judged.detail.remove(0, prefix.size());
            results.push_back(judged);
            status = 1;
            continue;
        }
        const RuleFileOutcome outcome = save_rule_file(
            build_rule_sheet(*loaded->sheet), rule_file, true, first_test, reference.absoluteFilePath());
        if (outcome.status == RuleFileOutcome::Status::Refused) {
            fail(err, path, one_line(outcome.message));
            judged.verdict = QStringLiteral("refused");
            judged.detail = one_line(outcome.message);
            results.push_back(judged);
            if (status != 1)
                status = rule_refused;
            continue;
        }
        if (!outcome.written())
            return fail(err, rule_file, one_line(outcome.message));
        if (!outcome.ignored.isEmpty())
            trace(1, 0, "%s: left out of the rule: %s", qUtf8Printable(path),
                qUtf8Printable(outcome.ignored.join(QStringLiteral(", "))));

        if (!engine) {
            const QString state = prolog_state_path(QCoreApplication::applicationDirPath());
            QString error;
            engine = PrologEngine::start(QCoreApplication::applicationFilePath(), state, english, &error);
            if (!engine)
                return fail(err, state, error);
        }
        const PrologAnswer answer = engine->judge(rule_file);
        if (answer.error) {
            // The engine's words name the temporary rule file: they go to
            // the log, the line says what the teacher can act on.
            trace(1, 0, "check %s: %s", qUtf8Printable(path), qUtf8Printable(answer.text));
            const QString why = QStringLiteral("the reference could not be read with this rule (%1)")
                                    .arg(reference.absoluteFilePath());
            fail(err, path, why);
            judged.verdict = QStringLiteral("error");
            judged.detail = why;
            results.push_back(judged);
            status = 1;
            continue;
        }
        split_answer(answer.text, judged);
        out << path << ": " << one_line(answer.text) << '\n';
        results.push_back(judged);
    }

    if (several) {
        const auto count = [&](const char* verdict) {
            return std::count_if(
                results.begin(), results.end(), [&](const Judged& j) { return j.verdict == QLatin1String(verdict); });
        };
        out << QStringLiteral("%1 models: %2 equivalent, %3 differ, %4 refused, %5 not judged")
                   .arg(results.size())
                   .arg(count("equivalent"))
                   .arg(count("differs") + count("answer"))
                   .arg(count("refused"))
                   .arg(count("error"))
            << '\n';
    }
    if (csv_path) {
        const Status written = write_file_atomically(*csv_path, csv_of(results).toUtf8());
        if (!written)
            return fail(err, *csv_path, written.message());
    }
    return status;
}

} // namespace tessary::cli

// The check starts the Prolog engine, and libswipl keeps a few small blocks
// of its start-up arguments after PL_cleanup: they are the library's own and
// not ours to free. Read only by LeakSanitizer, in sanitizer builds, so that
// a check's exit status stays the check's own there too.
extern "C" const char* __lsan_default_suppressions(); // NOLINT(bugprone-reserved-identifier): LeakSanitizer's name
extern "C" const char* __lsan_default_suppressions() // NOLINT(bugprone-reserved-identifier)
{
    return "leak:libswipl.so\n";
}
