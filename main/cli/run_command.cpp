/*
 * Runs one model and sends a line per step to a file, to standard output, or to nowhere when only
 * a graph is wanted. Options are checked before the model is loaded, and the outputs are opened
 * before the first step, so a bad path or an absent graph program costs no run. The engine drives
 * the graph through a callback while run_rows hands each row to the line writer. Afterwards the
 * CSV is committed, the graph link is drained, and the exit status is settled.
 */
#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/grapher_stream.h"

#include "run/run_csv.h"
#include "run/run_rows.h"

#include "platform/atomic_file.h"
#include "platform/language.h"

#include <QFile>

namespace tessary::cli {

namespace {

constexpr int max_steps = 10000000;

} // namespace

int run_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = parse_arguments(arguments,
        model_options({{QStringLiteral("steps"), true}, {QStringLiteral("resolution"), true},
            {QStringLiteral("csv"), true}, {QStringLiteral("grapher"), false}}),
        1, 1);
    if (!parsed.arguments)
        return fail(err, QStringLiteral("run"), parsed.error);
    const ParsedArguments& a = *parsed.arguments;
    const QString path = a.positional.at(0);

    std::optional<int> resolution;
    if (const auto text = a.value(QStringLiteral("resolution"))) {
        resolution = parse_count(*text, 2, 10000);
        if (!resolution)
            return fail(err, QStringLiteral("run"),
                QStringLiteral("--resolution takes a whole number from 2 to 10000, not \"%1\"").arg(*text));
    }
    std::optional<int> steps;
    if (const auto text = a.value(QStringLiteral("steps"))) {
        steps = parse_count(*text, 1, max_steps);
        if (!steps)
            return fail(err, QStringLiteral("run"),
                QStringLiteral("--steps takes a whole number from 1 to %1, not \"%2\"").arg(max_steps).arg(*text));
    }

    const auto loaded = load_model(a, err);
    if (!loaded)
        return 1;
    SheetModel& sheet = *loaded->sheet;
    if (resolution)
        sheet.engine().set_resolution(*resolution);
    // Read after any --resolution was applied, so that without --steps the run takes its length
    // from the engine as it is now set up.
    const int step_count = steps.value_or(sheet.engine().resolution());
    if (!sheet_has_computing_relation(sheet))
        return fail(err, path, QStringLiteral("the model has no computing relation to run"));

    const std::vector<RunColumn> columns = run_columns(sheet);

    // Rows go to the file (replaced only when the run is complete), to
    // standard output, or nowhere when only the graph was asked for.
    const std::optional<QString> csv = a.value(QStringLiteral("csv"));
    AtomicFileWriter csv_file;
    // Opened before the graph program is started, so an unwritable path does not leave a graph
    // window behind.
    if (csv) {
        if (const Status opened = csv_file.open(*csv); !opened)
            return fail(err, *csv, opened.message());
    }
    // Non-null only with neither --csv nor --grapher. With --grapher alone no rows are formatted
    // at all, and the closing "grapher:" line is never mixed with CSV rows on standard output.
    QTextStream* const rows_out = !csv && !a.has(QStringLiteral("grapher")) ? &out : nullptr;
    const bool rows_wanted = csv || rows_out != nullptr;
    const auto put_row_line = [&](const QString& line) {
        // A failed write stays with the file and comes back from commit().
        if (csv)
            static_cast<void>(csv_file.write(QString(line + QLatin1Char('\n')).toUtf8()));
        else if (rows_out != nullptr)
            *rows_out << line << '\n';
    };

    std::unique_ptr<GrapherStream> grapher;
    if (a.has(QStringLiteral("grapher"))) {
        grapher = std::make_unique<GrapherStream>(GrapherStreamOptions{});
        QString error;
        // The order matters: open_window uses the session that connect creates, and the short
        // circuit keeps it from being called when connect failed.
        if (!grapher->connect(error) || !grapher->open_window(sheet, columns, error))
            return fail(err, QStringLiteral("grapher"), error);
        // The callback holds a reference to the local `grapher`, so it may not outlive this
        // function; it is taken out again right after the run.
        sheet.engine().set_graph_update([&grapher] { grapher->update(); });
    }

    if (rows_wanted)
        put_row_line(csv_header_line(columns));
    const RunRowsOutcome outcome = run_rows(sheet, columns, step_count, [&](const RunRow& row) {
        if (rows_wanted)
            put_row_line(csv_row_line(row));
    });
    // Removes the callback before `grapher` is destroyed, which happens before the loaded sheet
    // goes. Without --grapher this clears nothing.
    sheet.engine().set_graph_update({});

    int status = 0;
    if (!outcome.started || outcome.stopped_early) {
        QString why = QStringLiteral("the run did not start");
        if (outcome.loop)
            why = one_line(text(QStringLiteral("Msg97")));
        else if (!outcome.started && outcome.play == RunEngine::PlayOutcome::NoComputingRelation)
            why = one_line(text(QStringLiteral("A semi-quantitative relation is required")));
        // A run that began reports how far it came, as in "the run stopped after 40 of 100 steps",
        // followed by the reason; one that never began gives the reason alone.
        status = outcome.started
            ? fail(err, path,
                QStringLiteral("the run stopped after %1 of %2 steps: %3").arg(outcome.rows).arg(step_count).arg(why))
            : fail(err, path, why);
    }
    // Also reached after an early stop: the rows made until then are committed, and the status
    // stays 1. A failed commit reports the first write error too, since the row writer ignores it.
    if (csv) {
        if (const Status committed = csv_file.commit(); !committed)
            status = fail(err, *csv, committed.message());
    } else {
        out.flush();
    }
    if (grapher) {
        QString error;
        // Waits for outstanding messages, so it has to come before messages_sent() is read and
        // before the stream is destroyed. A loss here is an error even when the run itself went
        // through.
        if (!grapher->finish(error))
            return fail(err, QStringLiteral("grapher"), error);
        out << QStringLiteral("grapher: window %1 with %2 series, %3 steps, %4 messages sent, port %5")
                   .arg(grapher->window_id())
                   .arg(grapher->series_count())
                   .arg(outcome.rows)
                   .arg(grapher->messages_sent())
                   .arg(grapher->grapher_port())
            << '\n';
        out.flush();
    }
    return status;
}

} // namespace tessary::cli
