/*
 * Runs a model once for each value of one input and writes the results as a table. The --vary text
 * is parsed into a name and a list of numbers before the model is loaded; the name and the watched
 * sliders are then looked up in the loaded sheet to form a plan, and check_plan has to accept that
 * plan before run_sweep gets it. Two failure codes are kept apart: 2 for arguments that make no
 * sweep, 1 for a model, a run or a file that failed.
 */
#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/commands.h"

#include "run/run_csv.h"
#include "run/sweep.h"

#include "platform/atomic_file.h"
#include "platform/language.h"

#include <cmath>

namespace tessary::cli {

namespace {

// The exit status of arguments that cannot make a sweep.
constexpr int bad_arguments = 2;
// A typed list longer than this is no list of runs.
constexpr qsizetype max_vary_text = 4096;

// The --vary option after parsing. `target` is still only text here; whether the model has such an
// input is found out after loading.
struct Vary {
    QString target;
    std::vector<double> values;
};

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "OBJECT:ATTRIBUTE=FROM:TO:N" or "OBJECT:ATTRIBUTE=V1,V2,...": the name
// ends at the last "=".
std::optional<Vary> parse_vary(const QString& text, QString& error)
{
    // The last "=" is taken, so a name may contain one itself: "A:b=c=1,2" gives the target
    // "A:b=c" and the values "1,2". An index of -1 means there is no "=", and 0 means the name is
    // empty; both are refused.
    const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
    if (text.size() > max_vary_text || equals <= 0) {
        error = QStringLiteral("--vary takes \"OBJECT:ATTRIBUTE=FROM:TO:N\" or \"OBJECT:ATTRIBUTE=V1,V2,...\"");
        return std::nullopt;
    }
    Vary vary{text.left(equals), {}};
    const QString values = text.mid(equals + 1);
    const QStringList range = values.split(QLatin1Char(':'));
    // Exactly three parts make a range. Anything else is read as a list, so "1:2" becomes a single
    // item and is refused below as not a number.
    if (range.size() == 3) {
        const auto from = number(range[0]);
        const auto to = number(range[1]);
        // The upper bound is checked before evenly_spaced is called, so a huge N never gets as far
        // as building a list.
        const auto count = parse_count(range[2], 1, sweep_max_runs);
        if (!from || !to || !count) {
            error = QStringLiteral("--vary takes FROM:TO:N with two numbers and N from 1 to %1, not \"%2\"")
                        .arg(sweep_max_runs)
                        .arg(values);
            return std::nullopt;
        }
        vary.values = evenly_spaced(*from, *to, *count);
        return vary;
    }
    const QStringList list = values.split(QLatin1Char(','));
    if (list.size() > sweep_max_runs) {
        error = QStringLiteral("--vary takes at most %1 values, not %2").arg(sweep_max_runs).arg(list.size());
        return std::nullopt;
    }
    // Empty items count as errors: "1,,2" fails at its second item, and nothing after the "="
    // fails as one empty item, so a list that gets through holds at least one value.
    for (const QString& item : list) {
        const auto v = number(item);
        if (!v) {
            error = QStringLiteral("--vary: \"%1\" is not a number").arg(item);
            return std::nullopt;
        }
        vary.values.push_back(*v);
    }
    return vary;
}

// The switch has no default, so a compiler that checks enum switches can point out a problem added
// without a text. None yields an empty string; the callers here pass only real problems.
QString problem_text(SweepPlanProblem problem)
{
    switch (problem) {
    case SweepPlanProblem::None:
        break;
    case SweepPlanProblem::NoValues:
        return QStringLiteral("no values to run");
    case SweepPlanProblem::TooManyRuns:
        return QStringLiteral("at most %1 runs").arg(sweep_max_runs);
    case SweepPlanProblem::NoWatched:
        return QStringLiteral("no relation writes a slider to watch (use --watch)");
    case SweepPlanProblem::TooManyWatched:
        return QStringLiteral("--watch takes at most %1 sliders").arg(sweep_max_watched);
    case SweepPlanProblem::ValueNotFinite:
        return QStringLiteral("a value is not a number");
    case SweepPlanProblem::ValueOutOfRange:
        return QStringLiteral("a value lies outside the slider's range");
    case SweepPlanProblem::NoComputingRelation:
        return QStringLiteral("the model has no computing relation to run");
    }
    return {};
}

// Lists the names for the message about an unknown target, so the user can copy one from it.
QString target_names(const std::vector<SweepTarget>& targets)
{
    QStringList names;
    for (const SweepTarget& t : targets)
        names.push_back(t.header);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

} // namespace

int sweep_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QString command = QStringLiteral("sweep");
    const ParseResult parsed = parse_arguments(arguments,
        model_options({{QStringLiteral("vary"), true}, {QStringLiteral("watch"), true}, {QStringLiteral("csv"), true}}),
        1, 1);
    if (!parsed.arguments) {
        // fail() returns 1, so its result is dropped here and the status for bad arguments is
        // returned instead. The same pattern follows for the other argument errors.
        fail(err, command, parsed.error);
        return bad_arguments;
    }
    const ParsedArguments& a = *parsed.arguments;
    const std::optional<QString> vary_text = a.value(QStringLiteral("vary"));
    if (!vary_text) {
        fail(err, command, QStringLiteral("--vary \"OBJECT:ATTRIBUTE=FROM:TO:N\" is required"));
        return bad_arguments;
    }
    QString error;
    const std::optional<Vary> vary = parse_vary(*vary_text, error);
    if (!vary) {
        fail(err, command, error);
        return bad_arguments;
    }

    const auto loaded = load_model(a, err);
    if (!loaded)
        return 1;
    SheetModel& sheet = *loaded->sheet;
    const QString path = a.positional.at(0);
    // Tested ahead of the plan so that a model with nothing to run ends with 1, as an error of the
    // model; from the plan check below the same problem would come back as 2.
    if (!sheet_has_computing_relation(sheet))
        return fail(err, path, problem_text(SweepPlanProblem::NoComputingRelation));

    SweepPlan plan;
    if (const auto target = find_sweep_target(sheet, vary->target)) {
        plan.target = *target;
    } else {
        fail(err, command,
            QStringLiteral("\"%1\" is no free input nor constant of the model (these are: %2)")
                .arg(vary->target, target_names(sweep_targets(sheet))));
        return bad_arguments;
    }
    plan.values = vary->values;
    if (const auto watch = a.value(QStringLiteral("watch"))) {
        const std::vector<RunColumn> columns = run_columns(sheet);
        // Names are compared without surrounding spaces, so "a, b" finds both sliders. They join
        // the plan in the order typed, and one unknown name ends the command.
        for (const QString& name : watch->split(QLatin1Char(','))) {
            const auto found = std::find_if(
                columns.begin(), columns.end(), [&](const RunColumn& c) { return c.header == name.trimmed(); });
            if (found == columns.end()) {
                fail(err, command, QStringLiteral("--watch: the model has no slider \"%1\"").arg(name));
                return bad_arguments;
            }
            plan.watched.push_back(*found);
        }
    } else {
        plan.watched = default_watched(sheet);
    }
    // Last gate before the model is changed: it covers what the parsing above cannot know, such as
    // a value outside the slider's range.
    if (const SweepPlanProblem problem = check_plan(sheet, plan); problem != SweepPlanProblem::None) {
        fail(err, command, problem_text(problem));
        return bad_arguments;
    }

    // The loaded model is this command's own copy: the sweep may change it.
    const SweepResult result = run_sweep(sheet, plan);
    int status = 0;
    // A run that stopped early does not end the command. Each such run gets its own error line
    // with its value, the table is still written, and the status becomes 1.
    for (const SweepRun& run : result.runs) {
        if (run.outcome.stopped_early) {
            const QString why
                = run.outcome.loop ? one_line(text(QStringLiteral("Msg97"))) : QStringLiteral("the run did not finish");
            status = fail(err, path, QStringLiteral("%1: %2").arg(sweep_run_label(plan.target, run.value), why));
        }
    }
    const QStringList lines = sweep_csv_lines(plan, result);
    if (const std::optional<QString> csv = a.value(QStringLiteral("csv"))) {
        AtomicFileWriter file;
        Status written = file.open(*csv);
        // `written` carries the first failure along: after it no further line is written and
        // commit is not called, so the message below names the original cause.
        for (const QString& line : lines) {
            if (written)
                written = file.write(QString(line + QLatin1Char('\n')).toUtf8());
        }
        if (written)
            written = file.commit();
        if (!written)
            return fail(err, *csv, written.message());
    } else {
        for (const QString& line : lines)
            out << line << '\n';
        out.flush();
    }
    // Still 1 when some run stopped early, even though the table was written.
    return status;
}

} // namespace tessary::cli
