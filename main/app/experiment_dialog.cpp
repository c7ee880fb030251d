/*
 * Runs a sweep on a private copy of the model and tabulates the runs. start() turns the widgets
 * into a plan, has it checked and hands it to a worker thread; poll(), driven by a timer, moves
 * the progress bar and calls finish() once the worker reports its end. finish() joins the thread,
 * fills the table and stores the choice beside the model. Between start() and that join, copy_,
 * plan_ and result_ belong to the worker, and the two threads talk through three atomics. A
 * joinable worker_ is what "running" means, so start() and export_csv() refuse until finish() has
 * joined it.
 */
#include "app/experiment_dialog.h"

#include "app/model_dialogs.h"
#include "documents/model_binding.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/run_csv.h"
#include "run/sheet_model.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace tessary {

namespace {

const QString section = QStringLiteral("Experiment");

QString ui_text(const QString& key)
{
    return text(section, key);
}

// None and values outside the enumeration give an empty key. With no default case, a compiler's
// switch warnings can point at a new problem that has no key yet.
QString problem_key(SweepPlanProblem problem)
{
    switch (problem) {
    case SweepPlanProblem::None:
        break;
    case SweepPlanProblem::NoValues:
        return QStringLiteral("No values");
    case SweepPlanProblem::TooManyRuns:
        return QStringLiteral("Too many runs");
    case SweepPlanProblem::NoWatched:
        return QStringLiteral("Nothing watched");
    case SweepPlanProblem::TooManyWatched:
        return QStringLiteral("Too many watched");
    case SweepPlanProblem::ValueNotFinite:
        return QStringLiteral("Not a number");
    case SweepPlanProblem::ValueOutOfRange:
        return QStringLiteral("Out of range");
    case SweepPlanProblem::NoComputingRelation:
        return QStringLiteral("No computing relation");
    }
    return {};
}

// A typed value: a decimal comma counts as a point.
std::optional<double> typed_number(QString text)
{
    text = text.trimmed();
    // " 2,5 " becomes "2.5" and reads as 2.5. The comma is no thousands separator: "1,000" reads
    // as 1, and "1,000.5" turns into "1.000.5" and is refused.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// copy_ holds on to the notifier silent_, so silent_ must be declared before it: members are built
// in that order and destroyed in reverse. The widgets are filled before their signals are
// connected, and the stored settings come last, over the defaults.
ExperimentDialog::ExperimentDialog(
    SheetModel& sheet, const PrototypeLookup& prototypes, ModelFileChooser& files, QString model_path, QWidget* parent)
    : QDialog(parent)
    , silent_(std::make_unique<RecordingNotifier>())
    , copy_(std::make_unique<SheetModel>(*silent_))
    , files_(&files)
    , model_path_(std::move(model_path))
{
    setObjectName(QStringLiteral("experiment_dialog"));
    setWindowTitle(ui_text(QStringLiteral("Title")));
    // The copy is made through the records a save writes, so it holds what
    // the saved model would hold.
    const RestoreResult restored = restore_model(capture_model(sheet).records, *copy_, prototypes);
    // When the copy cannot be restored, targets_ and columns_ stay empty. The dialog then still
    // opens, but with Run disabled and "Nothing to vary" in the status line.
    if (restored.ok) {
        copy_->engine().set_resolution(sheet.engine().resolution());
        targets_ = sweep_targets(*copy_);
        columns_ = run_columns(*copy_);
    }

    target_ = new QComboBox(this);
    target_->setObjectName(QStringLiteral("target"));
    for (const SweepTarget& t : targets_)
        target_->addItem(t.header);
    from_ = new QDoubleSpinBox(this);
    to_ = new QDoubleSpinBox(this);
    // Three decimals also limit what setValue() keeps: 0.0004 becomes 0. Finer values can be typed
    // into the list field, which does not pass through these boxes.
    for (QDoubleSpinBox* box : {from_, to_}) {
        box->setDecimals(3);
        box->setRange(-1e9, 1e9);
    }
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));
    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("count"));
    count_->setRange(1, sweep_max_runs);
    count_->setValue(5);
    list_ = new QLineEdit(this);
    list_->setObjectName(QStringLiteral("values"));
    list_->setPlaceholderText(QStringLiteral("10; 20; 35"));
    watched_ = new QListWidget(this);
    watched_->setObjectName(QStringLiteral("watched"));
    const std::vector<RunColumn> defaults
        = copy_->objects().count() > 0 ? default_watched(*copy_) : std::vector<RunColumn>{};
    // Row i of the list is columns_[i]; plan_from_choice() relies on that, so the list must not be
    // sorted or filtered. Defaults are matched by header text.
    for (const RunColumn& c : columns_) {
        auto* item = new QListWidgetItem(c.header, watched_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool checked
            = std::any_of(defaults.begin(), defaults.end(), [&](const RunColumn& d) { return d.header == c.header; });
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    watched_->setMaximumHeight(120);

    auto* form = new QFormLayout;
    form->addRow(ui_text(QStringLiteral("Vary")), target_);
    auto* range = new QHBoxLayout;
    range->addWidget(from_);
    range->addWidget(new QLabel(ui_text(QStringLiteral("To")), this));
    range->addWidget(to_);
    range->addWidget(new QLabel(ui_text(QStringLiteral("Runs")), this));
    range->addWidget(count_);
    form->addRow(ui_text(QStringLiteral("From")), range);
    form->addRow(ui_text(QStringLiteral("Values")), list_);
    form->addRow(ui_text(QStringLiteral("Watch")), watched_);

    run_ = new QPushButton(ui_text(QStringLiteral("Run")), this);
    run_->setObjectName(QStringLiteral("run"));
    run_->setDefault(true);
    cancel_ = new QPushButton(ui_text(QStringLiteral("Cancel")), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setEnabled(false);
    export_ = new QPushButton(ui_text(QStringLiteral("Export CSV")), this);
    export_->setObjectName(QStringLiteral("export"));
    export_->setEnabled(false);
    import_ = new QPushButton(ui_text(QStringLiteral("Import measurements")), this);
    import_->setObjectName(QStringLiteral("import"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {run_, cancel_, export_, import_})
        buttons->addWidget(b);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("table"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(table_, 1);
    layout->addWidget(close);
    resize(760, 620);

    // Connected after the box was filled, so the first item becoming current did not reach
    // choose_target(); that is why it is called by hand further down.
    connect(target_, &QComboBox::currentIndexChanged, this, &ExperimentDialog::choose_target);
    connect(run_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancel_, &QPushButton::clicked, this, &ExperimentDialog::cancel);
    connect(export_, &QPushButton::clicked, this, [this] {
        const QString path = files_->save_file(this, ui_text(QStringLiteral("Export CSV")),
            QFileInfo(model_path_).absolutePath(), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty())
            export_csv(path);
    });
    connect(import_, &QPushButton::clicked, this, [this] {
        const QString path = files_->open_file(this, ui_text(QStringLiteral("Import measurements")),
            QFileInfo(model_path_).absolutePath(), QStringLiteral("CSV (*.csv *.txt)"));
        if (!path.isEmpty())
            import_measurements(path);
    });
    // A Close button has the reject role, so a click on it arrives as rejected().
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    poll_timer_.setInterval(30);
    connect(&poll_timer_, &QTimer::timeout, this, &ExperimentDialog::poll);

    if (targets_.empty()) {
        run_->setEnabled(false);
        status_->setText(ui_text(QStringLiteral("Nothing to vary")));
    } else {
        choose_target(0);
    }
    // Has to follow the connection and choose_target(0), because stored values replace the
    // defaults these put in the range boxes.
    load_settings();
}

// The join must come before the members go, since the worker uses copy_, plan_ and result_, and
// destroying a joinable std::thread ends the program. The wait lasts until run_sweep() reacts to
// the flag at a progress call. finish() does not run, so a sweep cut off here stores no settings.
ExperimentDialog::~ExperimentDialog()
{
    cancel_requested_ = true;
    if (worker_.joinable())
        worker_.join();
}

// The suffix is appended, not exchanged: "lab.abc" gives "lab.abc.sweep".
QString ExperimentDialog::settings_path(const QString& model_path)
{
    return model_path + QStringLiteral(".sweep");
}

// Proposes a range for the newly chosen target: an input's own limits, or 1 to 3 for the other
// kinds. This overwrites whatever the user had typed in both boxes. The index is -1 when nothing
// is selected.
void ExperimentDialog::choose_target(int index)
{
    if (index < 0 || index >= static_cast<int>(targets_.size()))
        return;
    const SweepTarget& t = targets_[static_cast<std::size_t>(index)];
    if (t.kind == SweepTarget::Kind::Input) {
        from_->setValue(t.minimum);
        to_->setValue(t.maximum);
    } else {
        from_->setValue(1);
        to_->setValue(3);
    }
}

// Gives nothing only when no target is selected. Bad values or an empty watch list still make a
// plan, and check_plan() in start() judges it.
std::optional<SweepPlan> ExperimentDialog::plan_from_choice()
{
    const int index = target_->currentIndex();
    if (index < 0 || index >= static_cast<int>(targets_.size()))
        return std::nullopt;
    SweepPlan plan;
    plan.target = targets_[static_cast<std::size_t>(index)];
    const QString typed = list_->text().trimmed();
    // Typed text wins over the range boxes, even when it holds no value: a lone ";" yields an
    // empty list rather than falling back to the range.
    if (!typed.isEmpty()) {
        for (const QString& item : typed.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const std::optional<double> v = typed_number(item);
            // An unreadable item is kept as NaN instead of dropped, so "10; x; 35" does not
            // quietly become a sweep of two values. "10;;35" gives two values, as empty parts are
            // skipped, but the blank in "10; ;35" is an item and becomes NaN.
            plan.values.push_back(v ? *v : std::numeric_limits<double>::quiet_NaN());
        }
    } else {
        plan.values = evenly_spaced(from_->value(), to_->value(), count_->value());
    }
    for (int i = 0; i < watched_->count(); ++i) {
        if (watched_->item(i)->checkState() == Qt::Checked && i < static_cast<int>(columns_.size()))
            plan.watched.push_back(columns_[static_cast<std::size_t>(i)]);
    }
    return plan;
}

bool ExperimentDialog::start()
{
    // Still true after the worker has returned, until finish() joins it. Assigning to a joinable
    // std::thread would end the program.
    if (running())
        return false;
    std::optional<SweepPlan> plan = plan_from_choice();
    if (!plan) {
        status_->setText(ui_text(QStringLiteral("Nothing to vary")));
        return false;
    }
    if (const SweepPlanProblem problem = check_plan(*copy_, *plan); problem != SweepPlanProblem::None) {
        status_->setText(ui_text(problem_key(problem)));
        return false;
    }
    // Only an accepted plan gets this far; a refused one leaves the last sweep's plan, results and
    // table in place. All of this state must be set before the thread starts, and a cancel flag
    // left over from the last sweep would stop the new one.
    plan_ = std::move(*plan);
    result_ = {};
    cancel_requested_ = false;
    worker_done_ = false;
    steps_done_ = 0;
    const int steps = copy_->engine().resolution();
    // The bar counts steps over all runs: 5 values at a resolution of 100 make a range of 0 to
    // 500.
    progress_->setRange(0, static_cast<int>(plan_.values.size()) * steps);
    progress_->setValue(0);
    status_->setText(ui_text(QStringLiteral("Running")));
    run_->setEnabled(false);
    export_->setEnabled(false);
    cancel_->setEnabled(true);
    // The worker alone touches the copy until it is done; the window's
    // thread reads only the counters.
    worker_ = std::thread([this, steps] {
        SweepResult done = run_sweep(*copy_, plan_, [this, steps](int run, int, int step, int) {
            // With 100 steps a run, run 2 at step 40 reports 2 * 100 + 40 = 240. Returning false
            // asks run_sweep() to stop.
            steps_done_ = run * steps + step;
            return !cancel_requested_.load();
        });
        result_ = std::move(done);
        // Set last: the atomic store makes the finished result_ visible to the thread that sees
        // the flag.
        worker_done_ = true;
    });
    poll_timer_.start();
    return true;
}

// Only raises the flag and returns at once. The buttons change later, when the worker has stopped
// and poll() calls finish(). With no sweep running it has no effect, as start() lowers the flag
// again.
void ExperimentDialog::cancel()
{
    cancel_requested_ = true;
}

void ExperimentDialog::poll()
{
    progress_->setValue(steps_done_.load());
    if (worker_done_.load())
        finish();
}

void ExperimentDialog::finish()
{
    poll_timer_.stop();
    // Must come before anything below reads result_. It also makes running() false, so that export
    // and a new start are allowed again.
    if (worker_.joinable())
        worker_.join();
    run_->setEnabled(true);
    cancel_->setEnabled(false);
    // A cancelled sweep can be exported too, as long as it left some runs.
    export_->setEnabled(!result_.runs.empty());
    // A completed sweep fills the bar whatever the last progress call reported; a cancelled one
    // stays where it stopped.
    progress_->setValue(result_.cancelled ? steps_done_.load() : progress_->maximum());
    status_->setText(ui_text(result_.cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Done")));
    show_table();
    save_settings();
    QStringList values;
    for (double v : plan_.values)
        values.push_back(csv_number(v));
    emit experiment_done(plan_.target.header, values);
}

// Columns are grouped by watched quantity, with one column per run inside each group, then the
// measured quantities, then one difference per run. With 2 watched, 3 runs and 2 measured, columns
// 0 to 5 are the model's, 6 and 7 the measurements, 8 to 10 the differences.
void ExperimentDialog::show_table()
{
    std::size_t steps = 0;
    // The longest run sets the number of rows; cells past the end of a shorter run stay empty.
    for (const SweepRun& run : result_.runs)
        steps = std::max(steps, run.rows.size());
    QStringList headers;
    for (const RunColumn& w : plan_.watched) {
        for (const SweepRun& run : result_.runs)
            headers.push_back(w.header + QLatin1Char('\n') + sweep_run_label(plan_.target, run.value));
    }
    const int model_columns = static_cast<int>(headers.size());
    // Measurements at the step they were taken (their first column is the
    // step, the time of the run), and the first watched slider of each run
    // minus the first measured quantity.
    const bool with_measured = measured_.has_value() && !plan_.watched.empty() && !measured_->values.empty();
    if (with_measured) {
        // Starts at 1 because names holds the step column first, while values does not: values[q]
        // belongs under names[q + 1].
        for (int q = 1; q < measured_->names.size(); ++q)
            headers.push_back(ui_text(QStringLiteral("Measured")) + QLatin1Char('\n') + measured_->names.at(q));
        for (const SweepRun& run : result_.runs)
            headers.push_back(
                ui_text(QStringLiteral("Difference")) + QLatin1Char('\n') + sweep_run_label(plan_.target, run.value));
    }
    // Removes the old cells and the headers, so both header rows have to be set after it.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setRowCount(static_cast<int>(steps));
    table_->setHorizontalHeaderLabels(headers);
    // The rows are the run's steps, counted from 0 as the export counts them.
    QStringList step_labels;
    for (std::size_t s = 0; s < steps; ++s)
        step_labels.push_back(QString::number(s));
    table_->setVerticalHeaderLabels(step_labels);
    const auto put
        = [this](int row, int column, double v) { table_->setItem(row, column, new QTableWidgetItem(csv_number(v))); };
    for (std::size_t w = 0; w < plan_.watched.size(); ++w) {
        for (std::size_t r = 0; r < result_.runs.size(); ++r) {
            const SweepRun& run = result_.runs[r];
            // In a table of 3 runs, run 1 of watched quantity 1 lands in column 1 * 3 + 1 = 4.
            for (std::size_t s = 0; s < run.rows.size(); ++s)
                put(static_cast<int>(s), static_cast<int>(w * result_.runs.size() + r), run.rows[s].values.at(w));
        }
    }
    if (!with_measured)
        return;
    for (int i = 0; i < measured_->rows(); ++i) {
        const double x = measured_->x[static_cast<std::size_t>(i)];
        // Rounds to the nearest step, halves away from zero: 2.4 goes to row 2, 2.5 to row 3, and
        // -0.4 still counts as row 0. When two measurements fall on one step, the later one
        // replaces the cells it has values for.
        const long long step = std::llround(x);
        if (step < 0 || static_cast<std::size_t>(step) >= steps)
            continue;
        const int row = static_cast<int>(step);
        for (std::size_t q = 0; q < measured_->values.size(); ++q) {
            const double m = measured_->values[q][static_cast<std::size_t>(i)];
            // NaN stands for a missing measurement and leaves the cell blank, as it does for the
            // differences below.
            if (!std::isnan(m))
                put(row, model_columns + static_cast<int>(q), m);
        }
        const double first = measured_->values[0][static_cast<std::size_t>(i)];
        // Model minus measurement, so 12.5 against a measured 12 shows 0.5. Only the first watched
        // and the first measured quantity are compared.
        for (std::size_t r = 0; r < result_.runs.size(); ++r) {
            const SweepRun& run = result_.runs[r];
            if (!std::isnan(first) && static_cast<std::size_t>(row) < run.rows.size())
                put(row, model_columns + static_cast<int>(measured_->values.size() + r),
                    run.rows[static_cast<std::size_t>(row)].values.at(0) - first);
        }
    }
}

bool ExperimentDialog::export_csv(const QString& path)
{
    if (running())
        return false;
    AtomicFileWriter file;
    Status written = file.open(path);
    // The first failure sticks: later lines are skipped and commit() is not reached.
    for (const QString& line : sweep_csv_lines(plan_, result_)) {
        if (written)
            written = file.write(QString(line + QLatin1Char('\n')).toUtf8());
    }
    if (written)
        written = file.commit();
    status_->setText(ui_text(written ? QStringLiteral("Exported") : QStringLiteral("Export failed")));
    return static_cast<bool>(written);
}

bool ExperimentDialog::import_measurements(const QString& path)
{
    MeasuredReadResult read = read_measured_file(path);
    if (!read.ok()) {
        status_->setText(ui_text(QStringLiteral("Import failed")).arg(read.line));
        return false;
    }
    // Replaced only after a good read, so a failed import keeps the earlier measurements. Data
    // imported during a sweep waits here until finish() draws the table; before any sweep the
    // table stays empty, as nothing is watched yet.
    measured_ = std::move(read.data);
    status_->setText(ui_text(QStringLiteral("Imported")).arg(measured_->rows()));
    // While the runs go on their results are the worker's.
    if (!running())
        show_table();
    return true;
}

void ExperimentDialog::load_settings()
{
    if (model_path_.isEmpty() || !QFileInfo::exists(settings_path(model_path_)))
        return;
    const QSettings s(settings_path(model_path_), QSettings::IniFormat);
    const int index = target_->findText(s.value(QStringLiteral("target")).toString());
    // The stored range and list belong to the stored target, so without that target none of them
    // is applied.
    if (index < 0)
        return;
    // Must precede the range: a change of index runs choose_target(), which writes its own limits
    // into both boxes. Those limits then serve as fallbacks for missing keys.
    target_->setCurrentIndex(index);
    from_->setValue(s.value(QStringLiteral("from"), from_->value()).toDouble());
    to_->setValue(s.value(QStringLiteral("to"), to_->value()).toDouble());
    count_->setValue(s.value(QStringLiteral("runs"), count_->value()).toInt());
    list_->setText(s.value(QStringLiteral("values")).toString());
    const QStringList watched = s.value(QStringLiteral("watch")).toStringList();
    // Without stored names the default ticks stay.
    if (!watched.isEmpty()) {
        for (int i = 0; i < watched_->count(); ++i)
            watched_->item(i)->setCheckState(watched.contains(watched_->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Quantities are stored by header, the text load_settings() looks them up by, and are taken from
// the plan that ran. The list is stored as typed, not as parsed numbers.
void ExperimentDialog::save_settings() const
{
    if (model_path_.isEmpty())
        return;
    // Beside the model, never inside its files.
    QSettings s(settings_path(model_path_), QSettings::IniFormat);
    s.setValue(QStringLiteral("target"), plan_.target.header);
    s.setValue(QStringLiteral("from"), from_->value());
    s.setValue(QStringLiteral("to"), to_->value());
    s.setValue(QStringLiteral("runs"), count_->value());
    s.setValue(QStringLiteral("values"), list_->text());
    QStringList watched;
    for (const RunColumn& c : plan_.watched)
        watched.push_back(c.header);
    s.setValue(QStringLiteral("watch"), watched);
}

} // namespace tessary
