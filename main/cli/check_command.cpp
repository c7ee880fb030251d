#include "cli/check_command.h"

#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "logic/prolog_engine.h"
#include "logic/rule_file.h"
#include "logic/rule_sheet_builder.h"
#include "platform/language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tessary::cli {

namespace {

// The exit status of a rule that the checks of the rule writer refused.
constexpr int rule_refused = 2;

} // namespace

int check_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = parse_arguments(arguments, model_options({{QStringLiteral("reference"), true}}), 1, 1);
    if (!parsed.arguments)
        return fail(err, QStringLiteral("check"), parsed.error);
    const ParsedArguments& a = *parsed.arguments;
    const QString path = a.positional.at(0);
    const std::optional<QString> reference_arg = a.value(QStringLiteral("reference"));
    if (!reference_arg || reference_arg->isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("--reference MA.txt is required"));

    // The reference is read before anything else is loaded: a missing one
    // would otherwise be judged as an empty teacher's rule.
    const QFileInfo reference(*reference_arg);
    if (!reference.exists())
        return fail(err, *reference_arg, QStringLiteral("no such reference file"));
    if (!reference.isFile() || !reference.isReadable())
        return fail(err, *reference_arg, QStringLiteral("not a readable file"));
    if (reference.size() > max_rule_text_length)
        return fail(err, *reference_arg, QStringLiteral("too large for a reference rule file"));

    const auto loaded = load_model(a, err);
    if (!loaded)
        return 1;

    // Each check writes its own file in the user's private folder, so that
    // checks running side by side never judge one another's rules.
    const QString folder = private_rule_folder();
    if (folder.isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("cannot create the private folder of rule files"));
    QTemporaryDir scratch(folder + QStringLiteral("/check-XXXXXX"));
    if (!scratch.isValid())
        return fail(err, folder, scratch.errorString());
    const QString rule_file = scratch.filePath(QStringLiteral("prolog.txt"));

    // As the first Test after the reference was chosen in the program.
    constexpr int first_test = 2;
    const RuleFileOutcome outcome
        = save_rule_file(build_rule_sheet(*loaded->sheet), rule_file, true, first_test, reference.absoluteFilePath());
    if (outcome.status == RuleFileOutcome::Status::Refused) {
        fail(err, path, one_line(outcome.message));
        return rule_refused;
    }
    if (!outcome.written())
        return fail(err, rule_file, one_line(outcome.message));

    const QString program_folder = QCoreApplication::applicationDirPath();
    const QString state = prolog_state_path(program_folder);
    QString error;
    const auto engine = PrologEngine::start(QCoreApplication::applicationFilePath(), state, english, &error);
    if (!engine)
        return fail(err, state, error);
    const PrologAnswer answer = engine->judge(rule_file);
    if (answer.error)
        return fail(err, path, one_line(answer.text));
    out << path << ": " << one_line(answer.text) << '\n';
    return 0;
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
