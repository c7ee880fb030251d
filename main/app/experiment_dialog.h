#pragma once
// ExperimentDialog: runs the model for many values of one quantity and
// shows the runs side by side in a table, with measurements beside them.
// It works on its own copy of the model, made when it opens, so the sheet
// stays as it was; the runs go on a thread of their own while a progress
// bar moves and Cancel stays live.

#include "run/measured_data.h"
#include "run/sweep.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tessary {

class ModelFileChooser;
class Notifier;
class PrototypeLookup;
class SheetModel;
class RecordingNotifier;

class ExperimentDialog final : public QDialog {
    Q_OBJECT
public:
    // `model_path` names the settings kept beside the model ("<model>.sweep");
    // empty: none are kept.
    ExperimentDialog(SheetModel& sheet, const PrototypeLookup& prototypes, ModelFileChooser& files, QString model_path,
        QWidget* parent = nullptr);
    ~ExperimentDialog() override;

    // Starts the runs as the Run button does; false when the choice makes no
    // sweep (the reason is shown in the dialog).
    bool start();
    void cancel();
    bool running() const { return worker_.joinable(); }
    bool export_csv(const QString& path);
    bool import_measurements(const QString& path);

    const SweepResult& result() const { return result_; }
    const SweepPlan& plan() const { return plan_; }
    QComboBox* target_box() const { return target_; }
    QSpinBox* count_box() const { return count_; }
    QDoubleSpinBox* from_box() const { return from_; }
    QDoubleSpinBox* to_box() const { return to_; }
    QLineEdit* list_edit() const { return list_; }
    QListWidget* watched_list() const { return watched_; }
    QPushButton* run_button() const { return run_; }
    QPushButton* cancel_button() const { return cancel_; }
    QProgressBar* progress_bar() const { return progress_; }
    QTableWidget* table() const { return table_; }
    QLabel* status_label() const { return status_; }
    // The settings file beside the model.
    static QString settings_path(const QString& model_path);

signals:
    // A sweep finished: "<target>" and its values, for the history.
    void experiment_done(const QString& target, const QStringList& values);

private:
    void choose_target(int index);
    std::optional<SweepPlan> plan_from_choice();
    void poll();
    void finish();
    void show_table();
    void load_settings();
    void save_settings() const;

    std::unique_ptr<RecordingNotifier> silent_;
    std::unique_ptr<SheetModel> copy_;
    std::vector<SweepTarget> targets_;
    std::vector<RunColumn> columns_;
    ModelFileChooser* files_;
    QString model_path_;
    SweepPlan plan_;
    SweepResult result_;
    std::optional<MeasuredData> measured_;

    std::thread worker_;
    std::atomic<bool> cancel_requested_{false};
    std::atomic<bool> worker_done_{false};
    std::atomic<int> steps_done_{0};
    QTimer poll_timer_;

    QComboBox* target_ = nullptr;
    QDoubleSpinBox* from_ = nullptr;
    QDoubleSpinBox* to_ = nullptr;
    QSpinBox* count_ = nullptr;
    QLineEdit* list_ = nullptr;
    QListWidget* watched_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace tessary
