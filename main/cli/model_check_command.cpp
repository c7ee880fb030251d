/*
 * Judges a batch of models against one reference: options are checked first, then the reference is
 * loaded and tested for relations it can be compared by, and only then are the positional
 * arguments expanded into a list of models. Each model is loaded, compared and printed in turn,
 * and its result is kept for the closing summary and the optional CSV file. A model that cannot be
 * loaded does not end the batch; it is recorded as an error and turns the exit status to 1. An
 * unusable reference or option ends the command before any model is judged.
 */
#include "cli/model_check_command.h"

#include "cli/cli_context.h"
#include "cli/model_list.h"
#include "documents/history_timeline.h"
#include "feedback/hint_wording.h"
#include "feedback/model_comparison.h"
#include "platform/atomic_file.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

namespace tessary::cli {

namespace {

// One row of the CSV. `counts` runs parallel to all_hint_classes: entry k belongs to class k, and
// stays 0 for a model that was not judged.
struct Judged {
    QString model;
    QString user;
    QString verdict; // a verdict's name, or "error"
    std::array<int, all_hint_classes.size()> counts{};
};

// Builds the whole table in memory. The header takes its class columns from all_hint_classes, the
// order in which `counts` was filled, so a new hint class adds its column and its numbers
// together. Lines end in CR LF.
QString csv_of(const std::vector<Judged>& results)
{
    QString csv = QStringLiteral("model,user,verdict");
    for (HintClass kind : all_hint_classes)
        csv += QLatin1Char(',') + hint_class_name(kind);
    csv += QStringLiteral("\r\n");
    for (const Judged& j : results) {
        csv += csv_text_cell(j.model) + QLatin1Char(',') + csv_text_cell(j.user) + QLatin1Char(',')
            + csv_text_cell(j.verdict);
        for (int n : j.counts)
            csv += QLatin1Char(',') + QString::number(n);
        csv += QStringLiteral("\r\n");
    }
    return csv;
}

// What relations a reference holds: of modelling mode 1, logical ones.
struct RelationsHeld {
    bool mode_one = false;
    bool logical = false;
};

// The conditional picks which flag to set, so a sheet with both kinds sets both and an empty one
// sets neither.
RelationsHeld relations_held(SheetModel& model)
{
    RelationsHeld held;
    for (int i = 0; i < model.relations().count(); ++i)
        (is_logical(model.relations().get(i)->kind) ? held.logical : held.mode_one) = true;
    return held;
}

} // namespace

// Looks at the name alone, in either case, and not at the disk: "REF.MDL" is a model,
// "ref.mdl.txt" is not because its last suffix is "txt".
bool is_reference_model_path(const QString& reference)
{
    return QFileInfo(reference).suffix().compare(QStringLiteral("mdl"), Qt::CaseInsensitive) == 0;
}

int model_check_command(const ParsedArguments& a, QTextStream& out, QTextStream& err)
{
    // Dereferenced without a test: the caller must have made sure that --reference was given.
    const QString reference_path = *a.value(QStringLiteral("reference"));
    ComparisonOptions options;
    if (const std::optional<QString> tolerance = a.value(QStringLiteral("tolerance"))) {
        bool ok = false;
        const double share = tolerance->toDouble(&ok);
        if (!ok || !(share >= 0 && share <= 1))
            return fail(err, QStringLiteral("check"), QStringLiteral("--tolerance takes a share from 0 to 1"));
        options.tolerance = share;
    }
    // Stays empty without --hints, and then only the verdict lines are printed.
    std::optional<HintLevel> level;
    if (const std::optional<QString> hints = a.value(QStringLiteral("hints"))) {
        if (*hints == QStringLiteral("general"))
            level = HintLevel::General;
        else if (*hints == QStringLiteral("particular"))
            level = HintLevel::Particular;
        else
            return fail(err, QStringLiteral("check"), QStringLiteral("--hints takes general or particular"));
    }
    // Refused here, so that an empty name does not surface only after all models were judged.
    const std::optional<QString> csv_path = a.value(QStringLiteral("csv"));
    if (csv_path && csv_path->isEmpty())
        return fail(err, QStringLiteral("check"), QStringLiteral("--csv needs a file name"));

    use_english_texts();
    const LoadOptions load_options{a.value(QStringLiteral("objects")).value_or(QString()),
        a.value(QStringLiteral("libraries")).value_or(QString())};
    if (!QFileInfo(reference_path).isFile())
        return fail(err, reference_path, QStringLiteral("no such reference model"));
    const std::unique_ptr<LoadedModel> reference = load_model(reference_path, load_options, err);
    if (!reference)
        return 1;
    const RelationsHeld held = relations_held(*reference->sheet);
    // Only a purely logical reference is turned away here. One that holds both kinds goes on,
    // since it has something of mode 1 to compare with.
    if (!held.mode_one && held.logical)
        return fail(err, reference_path,
            QStringLiteral("not a reference rule file but a logical model (judge logical models with its MA.txt)"));
    if (!held.mode_one)
        return fail(err, reference_path, QStringLiteral("the reference model holds no relation to compare with"));

    QStringList models;
    for (const QString& argument : a.positional)
        models += models_of(argument);
    if (models.isEmpty())
        return fail(err, a.positional.join(QLatin1Char(' ')), QStringLiteral("no models (*.mdl) found"));
    // models_of stops one past the limit, so a folder that is too large still arrives here as more
    // than max_checked_models; several folders are added up before the test.
    if (models.size() > max_checked_models)
        return fail(err, QStringLiteral("check"), QStringLiteral("more than %1 models").arg(max_checked_models));

    int status = 0;
    std::vector<Judged> results;
    for (const QString& path : models) {
        Judged judged{path, user_of(path), {}, {}};
        const std::unique_ptr<LoadedModel> pupil = load_model(path, load_options, err);
        if (!pupil) {
            // The row is kept so that the CSV and the summary account for each model named. With
            // three models of which one fails to load, the table has three rows, the summary
            // counts one as not judged, and the status is 1.
            judged.verdict = QStringLiteral("error");
            results.push_back(judged);
            status = 1;
            continue;
        }
        const Comparison c = compare_models(*pupil->sheet, *reference->sheet, options);
        judged.verdict = verdict_name(c.verdict);
        for (size_t k = 0; k < all_hint_classes.size(); ++k)
            judged.counts[k] = c.count(all_hint_classes[k]);
        out << path << ": " << judged.verdict << '\n';
        if (level)
            for (const Hint& h : c.hints)
                out << "  " << hint_class_name(h.kind) << ": " << hint_text(h, *level) << '\n';
        results.push_back(judged);
    }
    if (models.size() > 1) {
        // Counts by the stored verdict name, so the names compared here must come from the same
        // verdict_name() that filled the rows, with "error" for those not loaded.
        const auto count = [&](const QString& verdict) {
            return std::count_if(results.begin(), results.end(), [&](const Judged& j) { return j.verdict == verdict; });
        };
        out << QStringLiteral("%1 models: %2 agree, %3 behave alike, %4 differ, %5 not judged")
                   .arg(results.size())
                   .arg(count(verdict_name(CheckVerdict::Agrees)))
                   .arg(count(verdict_name(CheckVerdict::BehaviourAgrees)))
                   .arg(count(verdict_name(CheckVerdict::Differs)))
                   .arg(count(QStringLiteral("error")))
            << '\n';
    }
    // Written also when some models failed. A failure to write the file takes over as the
    // command's result, after the verdicts have already been printed.
    if (csv_path) {
        const Status written = write_file_atomically(*csv_path, csv_of(results).toUtf8());
        if (!written)
            return fail(err, *csv_path, written.message());
    }
    return status;
}

} // namespace tessary::cli
