// A pupil's experiment in the model window: the cars example, the speed
// swept over five values from the Sheet menu, the table read back, exported
// and beside a measurement file with decimal commas; the sheet unchanged.

#include "app/experiment_dialog.h"
#include "app/model_dialogs.h"
#include "app/model_window.h"
#include "documents/history_writer.h"
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "run/run_csv.h"
#include "run/sheet_model.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessary {
namespace {

class ScriptedFiles final : public ModelFileChooser {
public:
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return to_open; }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return to_save; }
    QString to_open;
    QString to_save;
};

// Every slider's value and position, to tell the sheet was not touched.
std::vector<std::pair<double, int>> slider_states(SheetModel& model)
{
    std::vector<std::pair<double, int>> states;
    for (int i = 0; i < model.objects().count(); ++i) {
        const SliderList& sliders = model.objects().get(i)->sliders();
        for (int k = 0; k < sliders.count(); ++k) {
            if (const Attribute* a = sliders.get(k)->attribute())
                states.emplace_back(a->value, sliders.get(k)->position());
        }
    }
    return states;
}

void type_into(QWidget* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

class ExperimentDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        model_path = temp.filePath(QStringLiteral("cars.mdl"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl"), model_path));
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        options.file_chooser = files;
        history = std::make_unique<HistoryWriter>(clock);
        history->write_header(QStringLiteral("pupil"));
        options.history = history.get();
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->open_file(model_path));
    }

    // Sheet > Experiment..., by the keys a user presses.
    ExperimentDialog* open_dialog()
    {
        QMenu* sheet = nullptr;
        for (QAction* a : window->menuBar()->actions()) {
            if (a->menu() != nullptr && a->menu()->actions().contains(window->action(QStringLiteral("experiment"))))
                sheet = a->menu();
        }
        EXPECT_NE(sheet, nullptr);
        if (sheet == nullptr)
            return nullptr;
        window->menuBar()->setActiveAction(sheet->menuAction());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        sheet->setActiveAction(window->action(QStringLiteral("experiment")));
        QTest::keyClick(sheet, Qt::Key_Return);
        QDeadlineTimer deadline(5000);
        while (window->findChild<ExperimentDialog*>() == nullptr && !deadline.hasExpired())
            QTest::qWait(5);
        return window->findChild<ExperimentDialog*>();
    }

    static bool wait_until_done(ExperimentDialog& dialog)
    {
        QDeadlineTimer deadline(10000);
        while ((dialog.running() || dialog.run_button()->isEnabled() == false) && !deadline.hasExpired())
            QTest::qWait(10);
        return !dialog.running();
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    SystemClock clock;
    std::unique_ptr<HistoryWriter> history;
    std::shared_ptr<ScriptedFiles> files = std::make_shared<ScriptedFiles>();
    std::unique_ptr<ModelWindow> window;
    QTemporaryDir temp;
    QString model_path;
};

TEST_F(ExperimentDialogTest, FiveSpeedsSideBySideExportedAndBesideMeasurements)
{
    const auto before = slider_states(window->model());
    ExperimentDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->target_box()->currentText(), QStringLiteral("Car#1:Speed"));
    type_into(dialog->from_box(), QStringLiteral("20"));
    type_into(dialog->to_box(), QStringLiteral("100"));
    type_into(dialog->count_box(), QStringLiteral("5"));
    QTest::mouseClick(dialog->run_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until_done(*dialog));

    const SweepResult& result = dialog->result();
    ASSERT_EQ(result.runs.size(), 5u);
    EXPECT_FALSE(result.cancelled);
    const std::vector<double> speeds{20, 40, 60, 80, 100};
    QTableWidget* table = dialog->table();
    const int watched = static_cast<int>(dialog->plan().watched.size());
    ASSERT_GE(watched, 1);
    ASSERT_EQ(table->columnCount(), 5 * watched);
    EXPECT_EQ(table->rowCount(), 120);
    for (int run = 0; run < 5; ++run) {
        EXPECT_EQ(result.runs[static_cast<std::size_t>(run)].value, speeds[static_cast<std::size_t>(run)]);
        EXPECT_TRUE(table->horizontalHeaderItem(run)->text().endsWith(
            QStringLiteral("Speed = %1").arg(speeds[static_cast<std::size_t>(run)])))
            << table->horizontalHeaderItem(run)->text().toStdString();
    }
    EXPECT_EQ(slider_states(window->model()), before) << "the sheet stays as it was";
    EXPECT_TRUE(history->text().contains(QStringLiteral("\tCar#1:Speed\t20; 40; 60; 80; 100")))
        << history->text().toStdString();

    // The export, parsed: the varied value in each header, a line per step,
    // the numbers of the table.
    const QString csv = temp.filePath(QStringLiteral("speeds.csv"));
    files->to_save = csv;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("export")), Qt::LeftButton);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 121);
    const QStringList header = lines[0].split(QLatin1Char(','));
    ASSERT_EQ(header.size(), 1 + 5 * watched);
    EXPECT_TRUE(header[1].endsWith(QStringLiteral("(Car#1:Speed=20)"))) << header[1].toStdString();
    EXPECT_TRUE(header[5].endsWith(QStringLiteral("(Car#1:Speed=100)"))) << header[5].toStdString();
    const QStringList last = lines[120].split(QLatin1Char(','));
    for (int c = 0; c < 5 * watched; ++c)
        EXPECT_EQ(last[c + 1], table->item(119, c)->text());

    // Measurements at steps 0 and 60, with decimal commas and semicolons.
    const QString measured = temp.filePath(QStringLiteral("measured.csv"));
    QFile m(measured);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("step;temperature\n0;24,5\n60;30,25\n");
    m.close();
    files->to_open = measured;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("import")), Qt::LeftButton);
    ASSERT_EQ(table->columnCount(), 5 * watched + 1 + 5);
    const int measured_column = 5 * watched;
    EXPECT_TRUE(table->horizontalHeaderItem(measured_column)->text().endsWith(QStringLiteral("temperature")));
    ASSERT_NE(table->item(60, measured_column), nullptr);
    EXPECT_EQ(table->item(60, measured_column)->text(), QStringLiteral("30.25"));
    EXPECT_EQ(table->item(1, measured_column), nullptr) << "no measurement at step 1";
    // Model minus measurement, for the first watched slider of each run.
    for (int run = 0; run < 5; ++run) {
        const double model_value = table->item(0, run)->text().toDouble();
        EXPECT_DOUBLE_EQ(table->item(0, measured_column + 1 + run)->text().toDouble(), model_value - 24.5);
    }

    // The experiment is kept beside the model, whose file stays as it was.
    const QSettings kept(ExperimentDialog::settings_path(model_path), QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("target")).toString(), QStringLiteral("Car#1:Speed"));
    EXPECT_EQ(kept.value(QStringLiteral("runs")).toInt(), 5);
    QFile original(QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl"));
    QFile copied(model_path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), copied.readAll());

    // A second dialog starts from what was kept.
    dialog->close();
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ExperimentDialog* again = open_dialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->count_box()->value(), 5);
    EXPECT_EQ(again->from_box()->value(), 20);
    EXPECT_EQ(again->to_box()->value(), 100);
}

TEST_F(ExperimentDialogTest, CancelStopsTheRunsAndTypedValuesOutsideTheRangeAreRefused)
{
    ExperimentDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->list_edit(), QStringLiteral("10; 500"));
    QTest::mouseClick(dialog->run_button(), Qt::LeftButton);
    EXPECT_FALSE(dialog->running());
    EXPECT_FALSE(dialog->status_label()->text().isEmpty());
    EXPECT_TRUE(dialog->result().runs.empty());

    type_into(dialog->list_edit(), QStringLiteral("10; 20,5; 30"));
    QTest::mouseClick(dialog->run_button(), Qt::LeftButton);
    QTest::mouseClick(dialog->cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until_done(*dialog));
    EXPECT_LE(dialog->result().runs.size(), 3u);
    EXPECT_EQ(dialog->plan().values, (std::vector<double>{10, 20.5, 30}));
}

} // namespace
} // namespace tessary
