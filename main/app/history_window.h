#pragma once
// The history window: what a pupil did, as a timeline (one row per action,
// with its time and the time since the history began, filtered by kind) and
// as the text a teacher can annotate. It shows the current model's history
// live, or a history file (".his") opened from disk; a teacher saves it as a
// history file or exports the timeline as CSV for grading.

#include "documents/history_timeline.h"

#include <QMainWindow>

#include <vector>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace tessary {

class HistoryWriter;
class ModelFileChooser;
class Notifier;
class School;

class HistoryWindow final : public QMainWindow {
    Q_OBJECT
public:
    // With a school, history files are opened from the class tree and saved
    // into a subject of the user's folder; without one through `files`.
    HistoryWindow(HistoryWriter* live, Notifier& notifier, ModelFileChooser& files, QString folder,
        const School* school = nullptr, QWidget* parent = nullptr);

    // "Current Model": the history of the model in the model window, kept
    // up to date while it is shown.
    void show_current();
    // Opens a history file; false (with the message shown) when it is
    // damaged, too large or no history.
    bool open_file(const QString& path);
    bool save_file(const QString& path);
    bool export_csv(const QString& path);

    bool showing_live() const { return live_mode_; }
    const std::vector<HistoryRow>& rows() const { return rows_; }
    // Rows the filter lets through, as the table shows them.
    int visible_rows() const;
    QTableWidget* table() const { return table_; }
    QComboBox* filter() const { return filter_; }
    QTextEdit* editor() const { return editor_; }
    QAction* action(const QString& name) const;

    // Reads the live history again (the timer does it while it is shown).
    void refresh();

private:
    void build_menus();
    void open_dialog();
    void save_dialog();
    void set_text(const QString& plain, const QString& title);
    void fill_table();
    void apply_filter();

    HistoryWriter* live_;
    Notifier& notifier_;
    ModelFileChooser& files_;
    QString folder_;
    const School* school_;
    bool live_mode_ = false;
    QString shown_text_;
    std::vector<HistoryRow> rows_;
    QTabWidget* tabs_;
    QTableWidget* table_;
    QComboBox* filter_;
    QTextEdit* editor_;
    QTimer* timer_;
};

} // namespace tessary
