/*
 * Shows one GraphDocument on four stacked pages: the plot, the gauges, the model's value table and
 * an editable open table. User input changes the document or the plot's view and then redraws;
 * changes from outside arrive through series_changed(), data_changed() and markers_moved(). While
 * code refills the choice widgets, filling_ is set so that their handlers do not take this for
 * user input. The constructor builds the pages and actions first, because apply_texts() and
 * show_page() touch widgets from every build step.
 */
#include "grapher/app/graph_window.h"

#include "grapher/app/bars_widget.h"
#include "grapher/app/plot_widget.h"
#include "grapher/app/table_widgets.h"
#include "plot/plot_fit.h"
#include "plot/plot_renderer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace grapher {

namespace {

// Full width of the tool panel in pixels, and the open end of its slide in slide_tool_panel().
constexpr int tool_panel_width = 140;

QIcon standard_icon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

GraphWindow::GraphWindow(GraphDocument& document, const LanguageTexts& texts, QWidget* parent)
    : QMainWindow(parent)
    , document_(document)
    , texts_(texts)
{
    // Qt deletes the window after it closes, so code that keeps a pointer to it needs a QPointer,
    // as the dispatcher has.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);
    // The order of these four calls fixes the stack indices, which show_page() and page() use
    // directly as Page values. A page added elsewhere in the order would make the buttons open the
    // wrong one.
    build_graph_page();
    build_bars_page();
    build_table_page();
    build_open_table_page();
    build_actions();

    table_timer_ = new QTimer(this);
    table_timer_->setSingleShot(true);
    table_timer_->setInterval(100); // a table redraw per row would stall a fast run
    connect(table_timer_, &QTimer::timeout, this, &GraphWindow::refresh_tables);

    statusBar()->showMessage(QString());
    // Widgets and actions are mostly created without text; this fills them in, and runs again
    // whenever the language changes.
    apply_texts();
    fill_axis_choices();
    int kind = document_.kind();
    // Kind 1 starts on the value table and 2 on the gauges; any other value starts on the plot.
    show_page(kind == 1 ? table_page : kind == 2 ? bars_page : graph_page);
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::build_graph_page()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    plot_ = new PlotWidget(document_, page);
    layout->addWidget(plot_, 1);

    tool_panel_ = new QWidget(page);
    tool_panel_->setFixedWidth(tool_panel_width);
    auto* panel = new QVBoxLayout(tool_panel_);
    panel->setContentsMargins(6, 6, 6, 6);
    x_label_ = new QLabel(tool_panel_);
    x_choice_ = new QComboBox(tool_panel_);
    y_label_ = new QLabel(tool_panel_);
    y_choice_ = new QListWidget(tool_panel_);
    numbers_box_ = new QCheckBox(tool_panel_);
    lines_box_ = new QCheckBox(tool_panel_);
    connect_box_ = new QCheckBox(tool_panel_);
    // Checked before the handlers are connected below, so setting up the boxes triggers no redraw.
    numbers_box_->setChecked(true);
    lines_box_->setChecked(true);
    zoom_label_ = new QLabel(tool_panel_);
    zoom_in_ = new QPushButton(QStringLiteral("Zoom In"), tool_panel_);
    zoom_out_ = new QPushButton(QStringLiteral("Zoom Out"), tool_panel_);
    reset_view_ = new QPushButton(QStringLiteral("|+|"), tool_panel_);
    fit_button_ = new QPushButton(tool_panel_);
    // The list type is spelled out because the pointers are of different widget classes and no
    // common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{x_label_, x_choice_, y_label_, y_choice_, numbers_box_,
             lines_box_, connect_box_, zoom_label_, zoom_in_, zoom_out_, reset_view_, fit_button_})
        panel->addWidget(w);
    panel->addStretch();
    layout->addWidget(tool_panel_);
    pages_->addWidget(page);

    connect(x_choice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        document_.choose_x(index);
        plot_->rescale_and_redraw();
    });
    // The row number serves as the series index, which holds because fill_axis_choices() adds one
    // row per series in document order.
    connect(y_choice_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_)
            return;
        document_.set_shown(y_choice_->row(item), item->checkState() == Qt::Checked);
        plot_->rescale_and_redraw();
    });
    // Takes a pointer to a PlotView member, so one handler serves the three check boxes. The
    // lambda inside copies flag, since option() has returned long before a box is toggled.
    auto option = [this](QCheckBox* box, bool PlotView::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            plot_->view().*flag = on;
            plot_->rescale_and_redraw();
        });
    };
    option(numbers_box_, &PlotView::show_numbers);
    option(lines_box_, &PlotView::show_lines);
    option(connect_box_, &PlotView::connect_lines);
    connect(zoom_in_, &QPushButton::clicked, this, [this] {
        plot_->view().zoom_in();
        plot_->rescale_and_redraw();
        show_zoom_level();
    });
    connect(zoom_out_, &QPushButton::clicked, this, [this] {
        plot_->view().zoom_out();
        plot_->rescale_and_redraw();
        show_zoom_level();
    });
    connect(reset_view_, &QPushButton::clicked, this, [this] {
        plot_->reset_view();
        show_zoom_level();
    });
    connect(fit_button_, &QPushButton::clicked, this, &GraphWindow::fit_view);
    connect(plot_, &PlotWidget::view_changed, this,
        [this] { zoom_label_->setText(t(15) + QLatin1Char(' ') + QString::number(plot_->view().zoom)); });
    connect(plot_, &PlotWidget::coordinates, this, [this](double x, double y) {
        statusBar()->showMessage(
            QStringLiteral("x:") + QString::number(x, 'f', 4) + QStringLiteral(" y:") + QString::number(y, 'f', 4));
    });

    slide_timer_ = new QTimer(this);
    // One step of the slide every 10 ms; the timer runs just while the panel moves.
    slide_timer_->setInterval(10);
    connect(slide_timer_, &QTimer::timeout, this, &GraphWindow::slide_tool_panel);
}

void GraphWindow::build_bars_page()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    kind_label_ = new QLabel(page);
    kind_choice_ = new QComboBox(page);
    top->addWidget(kind_label_);
    top->addWidget(kind_choice_);
    top->addStretch();
    layout->addLayout(top);
    auto* scroll = new QScrollArea(page);
    bars_ = new BarsWidget(document_);
    scroll->setWidget(bars_);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    pages_->addWidget(page);
    connect(kind_choice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes when the list is cleared, and filling_ is set while code changes the
        // choice.
        if (filling_ || index < 0)
            return;
        // Same order as the items added in apply_texts() and as the indices chosen in
        // set_gauge_kind(); the three must change together.
        static constexpr GaugeKind kinds[] = {GaugeKind::horizontal, GaugeKind::vertical, GaugeKind::needle};
        set_gauge_kind(kinds[std::min(index, 2)]);
    });
}

void GraphWindow::build_table_page()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    copy_button_ = new QPushButton(page);
    to_open_table_ = new QPushButton(page);
    precision_choice_ = new QComboBox(page);
    difference_button_ = new QPushButton(page);
    delta_button_ = new QPushButton(QStringLiteral("Δ"), page);
    for (QWidget* w : std::initializer_list<QWidget*>{
             copy_button_, to_open_table_, precision_choice_, difference_button_, delta_button_})
        top->addWidget(w);
    top->addStretch();
    layout->addLayout(top);
    value_model_ = new CalcTableModel(document_.value_table(), false, this);
    value_view_ = new CalcTableView(value_model_, page);
    value_view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // long runs scroll fast
    layout->addWidget(value_view_, 1);
    pages_->addWidget(page);

    connect(copy_button_, &QPushButton::clicked, this, &GraphWindow::copy_selection);
    connect(to_open_table_, &QPushButton::clicked, this, [this] { show_page(open_table_page); });
    // This handler does not look at filling_, so the refill in apply_texts() runs it too. With
    // entry 2 chosen, clearing gives -1, which the range test drops, the first new item sets
    // precision 4, and restoring entry 2 sets precision 1 again.
    connect(precision_choice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        static constexpr int precisions[] = {4, 2, 1, -1};
        if (index >= 0 && index < 4) {
            document_.value_table().set_precision(precisions[index]);
            // A new precision adds no rows or columns, so repainting the cells is enough and the
            // model is not refreshed.
            value_view_->viewport()->update();
        }
    });
    connect(difference_button_, &QPushButton::clicked, this, &GraphWindow::difference_dialog);
    connect(delta_button_, &QPushButton::clicked, this, [this] {
        int column = value_view_->current_column();
        // Column 0 takes no difference, nor does a negative column.
        if (column < 1)
            return;
        auto& table = document_.value_table();
        // Row 0 holds the column names, so the cell passed here is the name of the current column.
        if (table.add_difference_previous_column(table.cell(column, 0)))
            value_model_->refresh();
    });
}

void GraphWindow::build_open_table_page()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    open_copy_ = new QPushButton(page);
    open_paste_ = new QPushButton(page);
    to_model_table_ = new QPushButton(page);
    add_column_ = new QPushButton(page);
    make_graph_ = new QPushButton(page);
    for (QWidget* w :
        std::initializer_list<QWidget*>{open_copy_, open_paste_, to_model_table_, add_column_, make_graph_})
        top->addWidget(w);
    top->addStretch();
    layout->addLayout(top);
    open_model_ = new CalcTableModel(document_.open_table(), true, this);
    open_view_ = new CalcTableView(open_model_, page);
    open_view_->horizontalHeader();
    // Editing starts on a click or a key press, without a double click.
    open_view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Needed for the view to emit customContextMenuRequested, which opens the menu for renaming
    // and deleting columns.
    open_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(open_view_, 1);
    pages_->addWidget(page);

    connect(open_copy_, &QPushButton::clicked, this, &GraphWindow::copy_selection);
    connect(open_paste_, &QPushButton::clicked, this, &GraphWindow::paste);
    connect(to_model_table_, &QPushButton::clicked, this, [this] { show_page(table_page); });
    connect(add_column_, &QPushButton::clicked, this, &GraphWindow::add_open_column);
    connect(make_graph_, &QPushButton::clicked, this, &GraphWindow::make_graph);
    connect(open_view_, &QWidget::customContextMenuRequested, this, &GraphWindow::open_table_menu);
}

void GraphWindow::build_actions()
{
    auto* bar = addToolBar(QStringLiteral("tools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The group is exclusive: checking one page button unchecks the others.
    auto* group = new QActionGroup(this);
    const QStyle::StandardPixmap page_icons[]
        = {QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView};
    // show_page() indexes page_actions_ with the Page value itself, so this order must match the
    // values of the enum. The icons and the texts in apply_texts() follow it too.
    const Page pages[] = {graph_page, bars_page, table_page};
    for (int i = 0; i < 3; ++i) {
        page_actions_[i] = bar->addAction(standard_icon(page_icons[i]), QString());
        page_actions_[i]->setCheckable(true);
        group->addAction(page_actions_[i]);
        // Copied into the lambda, because the array and the loop counter are gone when the action
        // fires.
        Page target = pages[i];
        connect(page_actions_[i], &QAction::triggered, this, [this, target] { show_page(target); });
    }
    bar->addSeparator();
    clear_action_ = bar->addAction(standard_icon(QStyle::SP_DialogResetButton), QString());
    coords_action_ = bar->addAction(standard_icon(QStyle::SP_ArrowForward), QString());
    coords_action_->setCheckable(true);
    keep_action_ = bar->addAction(standard_icon(QStyle::SP_DialogSaveButton), QString());
    panel_action_ = bar->addAction(standard_icon(QStyle::SP_TitleBarUnshadeButton), QString());
    print_action_ = bar->addAction(standard_icon(QStyle::SP_FileIcon), QString());
    connect(clear_action_, &QAction::triggered, this, &GraphWindow::clear_values);
    connect(coords_action_, &QAction::toggled, this, [this](bool on) {
        plot_->set_coordinates_mode(on);
        if (!on)
            statusBar()->clearMessage();
    });
    connect(keep_action_, &QAction::triggered, this, [this] {
        // Keeping comes before deleting, while the values are still there to keep. The fit hint is
        // then armed again for the values that follow.
        document_.keep(true);
        document_.delete_values();
        fit_offered_ = false;
        plot_->rescale_and_redraw();
    });
    connect(panel_action_, &QAction::triggered, this, [this] {
        // The direction depends on the width at the moment of the click. A fully hidden panel
        // opens; any other closes, so a click halfway through opening turns it back.
        slide_step_ = tool_panel_->width() > 0 ? -28 : 28;
        slide_timer_->start();
    });
    connect(print_action_, &QAction::triggered, this, &GraphWindow::print);

    graph_menu_ = menuBar()->addMenu(QString());
    for (int i = 0; i < 3; ++i) {
        menu_pages_[i] = graph_menu_->addAction(QString());
        Page target = pages[i];
        connect(menu_pages_[i], &QAction::triggered, this, [this, target] { show_page(target); });
    }
    graph_menu_->addSeparator();
    fit_action_ = graph_menu_->addAction(QString(), this, &GraphWindow::fit_view);
    // offer_fit() reads this shortcut back for its hint, so a change here shows up there as well.
    fit_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Qt menus do not show the tooltips of their actions unless this is set.
    graph_menu_->setToolTipsVisible(true);
    graph_menu_->addSeparator();
    exit_action_ = graph_menu_->addAction(QString(), this, &QWidget::close);
    edit_menu_ = menuBar()->addMenu(QString());
    copy_action_ = edit_menu_->addAction(QString(), this, &GraphWindow::copy_selection);
    paste_action_ = edit_menu_->addAction(QString(), this, &GraphWindow::paste);
    help_menu_ = menuBar()->addMenu(QString());
    // The texts are fetched when the box opens, so it follows a language change without any work
    // in apply_texts().
    about_action_ = help_menu_->addAction(QString(), this,
        [this] { QMessageBox::about(this, t(53), t(58) + QLatin1Char('\n') + t(59) + QStringLiteral(" 1.0")); });
}

// Runs at the end of construction and again from Dispatcher::load_language() for open windows, so
// it must be repeatable and keep the user's choices. A new caption needs its line here, or it
// stays empty or in the old language.
void GraphWindow::apply_texts()
{
    setWindowTitle(t(1) + QStringLiteral(" [ ") + QString::number(document_.id()) + QStringLiteral(" ]"));
    const int hints[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        page_actions_[i]->setText(t(hints[i]));
        page_actions_[i]->setToolTip(t(hints[i]));
    }
    auto hint = [this](QAction* action, int key) {
        action->setText(t(key));
        action->setToolTip(t(key));
    };
    hint(clear_action_, 4);
    hint(coords_action_, 5);
    hint(keep_action_, 6);
    hint(panel_action_, 7);
    hint(print_action_, 8);
    zoom_label_->setText(t(15) + QLatin1Char(' ') + QString::number(plot_->view().zoom));
    y_label_->setText(t(16));
    x_label_->setText(t(17));
    zoom_in_->setToolTip(t(18));
    zoom_out_->setToolTip(t(19));
    numbers_box_->setText(t(20));
    lines_box_->setText(t(21));
    connect_box_->setText(t(23));
    kind_label_->setText(t(29));
    copy_button_->setText(t(35));
    open_copy_->setText(t(35));
    open_paste_->setText(t(36));
    graph_menu_->setTitle(t(41));
    menu_pages_[0]->setText(t(42));
    menu_pages_[1]->setText(t(43));
    menu_pages_[2]->setText(t(44));
    exit_action_->setText(t(46));
    edit_menu_->setTitle(t(47));
    copy_action_->setText(t(48));
    paste_action_->setText(t(49));
    help_menu_->setTitle(t(50));
    about_action_->setText(t(53));
    difference_button_->setText(t(62));
    to_open_table_->setText(t(63));
    make_graph_->setText(t(64));
    add_column_->setText(t(65));
    delta_button_->setToolTip(t(70));
    to_model_table_->setText(t(71));
    reset_view_->setToolTip(t(83));
    fit_button_->setText(t(84));
    fit_button_->setToolTip(t(85));
    fit_action_->setText(t(84));
    fit_action_->setToolTip(t(85));

    // Clearing and refilling changes the current index. Without the flag the gauge handler would
    // take the first new item for a choice and reset the document's gauge kind.
    filling_ = true;
    int kind_index = kind_choice_->currentIndex();
    kind_choice_->clear();
    kind_choice_->addItems({t(54), t(55), t(57)});
    // On the first run the list was empty and the saved index is -1, which becomes 0; later runs
    // put the earlier choice back.
    kind_choice_->setCurrentIndex(std::max(0, kind_index));
    int precision_index = precision_choice_->currentIndex();
    precision_choice_->clear();
    precision_choice_->addItems({t(66), t(67), t(68), t(69)});
    precision_choice_->setCurrentIndex(std::max(0, precision_index));
    filling_ = false;
}

void GraphWindow::show_page(Page page)
{
    pages_->setCurrentIndex(page);
    // The open table has no toolbar button, so the button of the page before it stays checked.
    // setChecked() does not emit triggered, so this does not call show_page() again.
    if (page != open_table_page)
        page_actions_[page]->setChecked(true);
    bool graph = page == graph_page;
    for (QAction* action : {keep_action_, coords_action_, panel_action_, print_action_})
        action->setEnabled(graph);
    // refresh_tables() passes over a table that is not on screen, so a table is brought up to date
    // when its page opens.
    if (page == table_page || page == open_table_page)
        refresh_tables();
}

GraphWindow::Page GraphWindow::page() const
{
    return static_cast<Page>(pages_->currentIndex());
}

void GraphWindow::fill_axis_choices()
{
    // The first addItem() selects entry 0. Without the flag that would call choose_x(0) and
    // overwrite the document's x series before x_index() is read below; the check states would
    // likewise be written back as user input.
    filling_ = true;
    x_choice_->clear();
    y_choice_->clear();
    for (const auto& s : document_.series()) {
        x_choice_->addItem(s.name);
        // Passing y_choice_ as parent appends the item to the list, which then owns it.
        auto* item = new QListWidgetItem(s.name, y_choice_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(s.shown ? Qt::Checked : Qt::Unchecked);
    }
    x_choice_->setCurrentIndex(document_.x_index());
    filling_ = false;
}

void GraphWindow::series_changed()
{
    fit_offered_ = false; // new series: a new run
    // Both lists use the series index as row number, so they must be rebuilt before the user can
    // choose from them again.
    fill_axis_choices();
    bars_->relayout();
    value_model_->refresh();
    plot_->rescale_and_redraw();
}

void GraphWindow::data_changed()
{
    // Called for incoming data, perhaps many times a second, so the plot and gauges just ask for a
    // repaint, which Qt merges, and the tables wait for the timer.
    offer_fit();
    plot_->update();
    bars_->update();
    // A running timer is left alone. If rows came every 20 ms and each restarted the 100 ms wait,
    // the table would not redraw until the data paused; this way it redraws 100 ms after the first
    // row.
    if (!table_timer_->isActive())
        table_timer_->start();
}

void GraphWindow::show_zoom_level()
{
    statusBar()->showMessage(t(15) + QLatin1Char(' ') + QString::number(plot_->view().zoom));
}

void GraphWindow::fit_view()
{
    // No box means there is nothing to fit, and the view stays as it is.
    std::optional<tessary::plot::ValueBox> box = tessary::plot::plotted_box(document_.plot_data());
    if (!box)
        return;
    // The namespace is required here, since inside the class the plain name means this method.
    tessary::plot::fit_view(plot_->view(), plot_->size(), *box);
    plot_->rescale_and_redraw();
    show_zoom_level();
}

void GraphWindow::offer_fit()
{
    // The view never moves behind the user's back: a hint, once per run.
    if (fit_offered_ || !plot_->isVisible())
        return;
    std::optional<tessary::plot::ValueBox> box = tessary::plot::plotted_box(document_.plot_data());
    // Leaving here does not use up the hint: data that fits now may outgrow the view later in the
    // same run, and the hint then still comes.
    if (!box || tessary::plot::box_in_view(plot_->view(), plot_->size(), *box))
        return;
    fit_offered_ = true;
    // The text has a placeholder for the shortcut, written the way the platform writes it, such as
    // Ctrl+F.
    statusBar()->showMessage(t(86).arg(fit_action_->shortcut().toString(QKeySequence::NativeText)));
}

void GraphWindow::markers_moved()
{
    plot_->update();
}

void GraphWindow::refresh_tables()
{
    // Just the table on screen is refreshed. The value table also scrolls to its end, so the
    // newest rows stay visible during a run; the open table keeps its position for editing.
    if (page() == table_page) {
        value_model_->refresh();
        value_view_->scrollToBottom();
    } else if (page() == open_table_page) {
        open_model_->refresh();
    }
}

void GraphWindow::clear_values()
{
    document_.clear_values();
    // The next values count as a new run for the fit hint.
    fit_offered_ = false;
    value_model_->refresh();
    bars_->update();
    plot_->rescale_and_redraw();
}

void GraphWindow::copy_selection()
{
    // The copy action in the menu works on every page; from the plot and the gauges it copies the
    // selection of the value table.
    CalcTableView* view = page() == open_table_page ? open_view_ : value_view_;
    QGuiApplication::clipboard()->setText(view->calc_model()->table().copy(view->selected_range()));
}

void GraphWindow::paste()
{
    // The menu's paste action stays enabled on the other pages, and the value table takes no
    // pasted text, so it does nothing there.
    if (page() != open_table_page)
        return;
    CellRange at = open_view_->selected_range();
    // The top left cell of the selection is where the pasted block begins.
    PasteResult result = document_.open_table().paste(QGuiApplication::clipboard()->text(), at.top, at.left);
    open_model_->refresh();
    if (result.truncated)
        statusBar()->showMessage(tr("Only the first %1 cells were pasted.").arg(CalcTable::max_pasted_cells));
}

void GraphWindow::make_graph()
{
    // When the document makes no graph from the table, the page and the choices stay as they are.
    if (!document_.make_graph_from_open_table())
        return;
    // The choices are filled from the document's series again, so that they match what the new
    // graph shows.
    fill_axis_choices();
    show_page(graph_page);
    plot_->rescale_and_redraw();
}

void GraphWindow::set_gauge_kind(GaugeKind kind)
{
    document_.set_gauge_kind(kind);
    // The gauge list may not be the caller, so its choice is brought in line with the document.
    // The flag keeps that from calling this method a second time through the list's handler.
    filling_ = true;
    kind_choice_->setCurrentIndex(kind == GaugeKind::vertical ? 1 : kind == GaugeKind::needle ? 2 : 0);
    filling_ = false;
    bars_->relayout();
}

void GraphWindow::slide_tool_panel()
{
    // Closing from 140 goes through 112, 84, 56 and 28 to 0, five steps of 10 ms. The clamp makes
    // the width land exactly on an end, which the stop test relies on; otherwise the timer would
    // run on.
    int width = std::clamp(tool_panel_->width() + slide_step_, 0, tool_panel_width);
    tool_panel_->setFixedWidth(width);
    if (width == 0 || width == tool_panel_width)
        slide_timer_->stop();
}

void GraphWindow::difference_dialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(t(62));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(t(73)));
    auto* a = new QComboBox;
    auto* b = new QComboBox;
    for (const auto& s : document_.series()) {
        // The new column goes into the value table, so series that come from the open table are
        // not offered.
        if (s.from_open_table)
            continue;
        a->addItem(s.name);
        b->addItem(s.name);
    }
    form->addRow(t(74), a);
    form->addRow(t(75), b);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(t(76), QDialogButtonBox::AcceptRole);
    buttons->addButton(t(77), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The table is touched after an accepted dialog alone, and the view is refreshed just when a
    // column was really added.
    if (dialog.exec() == QDialog::Accepted
        && document_.value_table().add_difference_column(a->currentText(), b->currentText()))
        value_model_->refresh();
}

void GraphWindow::add_open_column()
{
    auto& table = document_.open_table();
    // Number for the suggested name. An unnamed column 1 is not counted: with two columns the
    // suggestion ends in 1 while column 1 has no name, and in 2 once it has one.
    int count = table.cell(1, 0).isEmpty() ? table.columns() - 1 : table.columns();
    bool ok = false;
    QString name = QInputDialog::getText(this, t(72), t(78), QLineEdit::Normal, t(79) + QString::number(count), &ok);
    // Cancelling is told apart by ok, since an empty name looks the same as a cancelled dialog.
    if (!ok)
        return;
    table.add_property_column(name);
    open_model_->refresh();
}

void GraphWindow::open_table_menu(const QPoint& at)
{
    int column = open_view_->current_column();
    // Column 0 can be neither renamed nor deleted from here.
    if (column < 1)
        return;
    auto& table = document_.open_table();
    QMenu menu(this);
    QAction* rename = menu.addAction(t(80));
    QAction* remove = menu.addAction(t(81));
    // The position arrives in viewport coordinates, as for any scroll area, and the menu needs
    // screen coordinates. exec() returns null when the menu is dismissed, which matches neither
    // action below.
    QAction* chosen = menu.exec(open_view_->viewport()->mapToGlobal(at));
    if (chosen == rename) {
        bool ok = false;
        QString name = QInputDialog::getText(this, t(72), t(78), QLineEdit::Normal, table.cell(column, 0), &ok);
        // Row 0 holds the names, so renaming a column is writing that cell.
        if (ok)
            table.set_cell(column, 0, name);
    } else if (chosen == remove) {
        if (QMessageBox::question(this, t(72), t(82)) == QMessageBox::Yes)
            table.delete_column(column);
    }
    open_model_->refresh();
}

void GraphWindow::print()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        print_to(printer);
}

void GraphWindow::print_to(QPrinter& printer)
{
    // Set again because the print dialog may have changed it, and before the painter starts, so
    // that the viewport read below is that of the landscape page.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&printer);
    QRect page = painter.viewport();
    QSize panel = plot_->size();
    // A panel without width or height would make the scale below divide by zero.
    if (panel.isEmpty())
        return;
    // Fit the panel to the page, keeping its proportions.
    double factor = std::min(page.width() / double(panel.width()), page.height() / double(panel.height()));
    // From here on, drawing uses the panel's own pixels. For a page of 3000 by 2000 and a panel of
    // 750 by 400 the factors are 4 and 5; the smaller one fills the width and uses 1600 of the
    // height, where 5 would run off the side.
    painter.scale(factor, factor);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    paint_plot(painter, panel, plot_->view(), document_.plot_data(), PlotPaintOptions{false, false});
}

void GraphWindow::closeEvent(QCloseEvent* event)
{
    // Emitted while the window is still whole: the dispatcher's slot runs inside this call, drops
    // the window from its map and hands the document over, before Qt goes on to delete the window.
    emit closed(document_.id());
    event->accept();
}

} // namespace grapher
