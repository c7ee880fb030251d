/*
 * Puts one document on screen and switches between its pages. The window works on the document and
 * the language texts through references, so both must stay alive as long as it uses them; adopt()
 * can hand it the document to own. GraphDocument sends no signals, so code that changes it reports
 * that through data_changed(), series_changed() or markers_moved(). Each table reaches the screen
 * through its own model and view.
 */
#pragma once
// One graph window: tool bar, menus and four pages (graph, bars, value
// table, open table) over one GraphDocument.

#include "grapher/core/graph_document.h"
#include "grapher/core/language_texts.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QPrinter;
class QTimer;
class QToolButton;
class QWidget;

namespace grapher {

class BarsWidget;
class CalcTableModel;
class CalcTableView;
class PlotWidget;

class GraphWindow : public QMainWindow {
    Q_OBJECT
public:
    // The values run to 3, but page_actions_ and menu_pages_ have three entries each, so
    // open_table_page must not be used as an index into them.
    enum Page { graph_page = 0, bars_page = 1, table_page = 2, open_table_page = 3 };

    GraphWindow(GraphDocument& document, const LanguageTexts& texts, QWidget* parent = nullptr);
    ~GraphWindow() override;

    int id() const { return document_.id(); }
    // Keeps the document alive until the window is gone.
    void adopt(std::unique_ptr<GraphDocument> document) { owned_ = std::move(document); }
    void apply_texts();
    void show_page(Page page);
    Page page() const;

    // The document changed: new rows, new series, new markers.
    void data_changed();
    void series_changed();
    void markers_moved();

    PlotWidget* plot() const { return plot_; }
    CalcTableView* value_table_view() const { return value_view_; }
    CalcTableView* open_table_view() const { return open_view_; }
    BarsWidget* bars() const { return bars_; }
    void clear_values();
    void copy_selection();
    // CalcTable::paste writes at most 100000 cells and sets truncated in its result when the text
    // held more.
    void paste();
    // GraphDocument::make_graph_from_open_table returns false when the open table has no data
    // rows, so the series cannot be taken as replaced without checking it.
    void make_graph();
    void print();
    // Draws the graph on a printer page, fitted to it (no kept graphs).
    void print_to(QPrinter& printer);
    void set_gauge_kind(GaugeKind kind);
    // Scales both axes so that every drawn point shows.
    void fit_view();

signals:
    // Carries the document's id, the same number id() returns, so a receiver can find its entry
    // without using the window.
    void closed(int id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_graph_page();
    void build_bars_page();
    void build_table_page();
    void build_open_table_page();
    void build_actions();
    void fill_axis_choices();
    void slide_tool_panel();
    void refresh_tables();
    void show_zoom_level();
    void offer_fit();
    void difference_dialog();
    void add_open_column();
    void open_table_menu(const QPoint& at);
    // Looks the text up at each call; a label already set from it keeps its old wording until it
    // is set again.
    QString t(int key) const { return texts_.text(key); }

    // Stays null when the document belongs to someone else. It must hold the very object document_
    // refers to, because replacing it destroys the one held before.
    std::unique_ptr<GraphDocument> owned_;
    GraphDocument& document_;
    const LanguageTexts& texts_;
    QStackedWidget* pages_ = nullptr;
    PlotWidget* plot_ = nullptr;
    BarsWidget* bars_ = nullptr;
    // The models hold a reference to their CalcTable, not a copy, so a change made directly in the
    // table needs the model's refresh().
    CalcTableModel* value_model_ = nullptr;
    CalcTableModel* open_model_ = nullptr;
    CalcTableView* value_view_ = nullptr;
    CalcTableView* open_view_ = nullptr;
    QWidget* tool_panel_ = nullptr;
    QTimer* slide_timer_ = nullptr;
    QTimer* table_timer_ = nullptr;
    int slide_step_ = 0;
    QComboBox* x_choice_ = nullptr;
    QListWidget* y_choice_ = nullptr;
    QCheckBox* numbers_box_ = nullptr;
    QCheckBox* lines_box_ = nullptr;
    QCheckBox* connect_box_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QLabel* x_label_ = nullptr;
    QLabel* y_label_ = nullptr;
    QLabel* kind_label_ = nullptr;
    // GaugeKind counts from 1 and combo box rows from 0: with rows in enum order, row 2 is pie,
    // which is 3.
    QComboBox* kind_choice_ = nullptr;
    // Each CalcTable has its own precision, 4 at first, so a choice for both tables has to be set
    // on both.
    QComboBox* precision_choice_ = nullptr;
    QPushButton* zoom_in_ = nullptr;
    QPushButton* zoom_out_ = nullptr;
    QPushButton* reset_view_ = nullptr;
    QPushButton* fit_button_ = nullptr;
    QAction* fit_action_ = nullptr;
    // The hint to fit is given once per run of rows, not at every row.
    bool fit_offered_ = false;
    QPushButton* copy_button_ = nullptr;
    QPushButton* to_open_table_ = nullptr;
    QPushButton* difference_button_ = nullptr;
    QPushButton* delta_button_ = nullptr;
    QPushButton* open_copy_ = nullptr;
    QPushButton* open_paste_ = nullptr;
    QPushButton* to_model_table_ = nullptr;
    QPushButton* add_column_ = nullptr;
    QPushButton* make_graph_ = nullptr;
    QAction* page_actions_[3] = {};
    QAction* clear_action_ = nullptr;
    QAction* coords_action_ = nullptr;
    QAction* keep_action_ = nullptr;
    QAction* panel_action_ = nullptr;
    QAction* print_action_ = nullptr;
    QMenu* graph_menu_ = nullptr;
    QMenu* edit_menu_ = nullptr;
    QMenu* help_menu_ = nullptr;
    QAction* menu_pages_[3] = {};
    QAction* exit_action_ = nullptr;
    QAction* copy_action_ = nullptr;
    QAction* paste_action_ = nullptr;
    QAction* about_action_ = nullptr;
    bool filling_ = false;
};

} // namespace grapher
