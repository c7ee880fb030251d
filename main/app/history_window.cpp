/*
 * Shows one history both as a filterable timeline and as text, either followed live or read from a
 * file. Both sources end in set_text(), which parses the plain text into rows_ and refills editor,
 * table and title. In live mode a timer calls refresh(), which compares the writer's text with
 * shown_text_ and passes on only a change; opening a file ends that mode. Table row r is rows_[r],
 * and the filter just hides rows, so the CSV export can pick the visible ones by index. Saving a
 * history takes the editor's content instead.
 */
#include "app/history_window.h"

#include "app/model_dialogs.h"
#include "documents/his_file.h"
#include "documents/history_writer.h"
#include "documents/model_file.h"
#include "documents/rich_text_document.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "school/school.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A history the window shows at once; larger files are refused rather
// than freezing the window.
constexpr qint64 max_shown_history_bytes = 8 * 1024 * 1024;

// The number is stored as the combo box item's data and compared in apply_filter(). A kind of
// history row without an entry here can be seen only under "All actions".
const struct {
    const char* key;
    int kind; // -1: all
} filters[] = {
    {"All actions", -1},
    {"Runs", static_cast<int>(HistoryKind::Run)},
    {"Attaches", static_cast<int>(HistoryKind::Attach)},
    {"Deletes", static_cast<int>(HistoryKind::Delete)},
    {"Tests", static_cast<int>(HistoryKind::Test)},
    {"Files", static_cast<int>(HistoryKind::File)},
};

} // namespace

// live and school may be null. Without live, refresh() does nothing; without school, the ordinary
// file dialogs are used and the export finds no class names.
HistoryWindow::HistoryWindow(HistoryWriter* live, Notifier& notifier, ModelFileChooser& files, QString folder,
    const School* school, QWidget* parent)
    : QMainWindow(parent)
    , live_(live)
    , notifier_(notifier)
    , files_(files)
    , folder_(std::move(folder))
    , school_(school)
    , tabs_(new QTabWidget(this))
    , table_(new QTableWidget(0, 4, this))
    , filter_(new QComboBox(this))
    , editor_(new QTextEdit(this))
    , timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("history_window"));
    table_->setObjectName(QStringLiteral("timeline"));
    filter_->setObjectName(QStringLiteral("kind_filter"));
    editor_->setObjectName(QStringLiteral("history_text"));
    table_->setHorizontalHeaderLabels(
        {model_dialog_text(QStringLiteral("Time")), model_dialog_text(QStringLiteral("Elapsed")),
            model_dialog_text(QStringLiteral("Action")), model_dialog_text(QStringLiteral("Details"))});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    for (const auto& f : filters)
        filter_->addItem(model_dialog_text(QString::fromLatin1(f.key)), f.kind);
    // Connected after the items were added, so the first one becoming current does not run the
    // filter.
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });

    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, QColor(222, 250, 237));
    editor_->setPalette(palette);
    // Pasted text arrives without its formatting.
    editor_->setAcceptRichText(false);

    auto* timeline = new QWidget(this);
    auto* layout = new QVBoxLayout(timeline);
    auto* row = new QHBoxLayout;
    auto* show_label = new QLabel(model_dialog_text(QStringLiteral("Show")), timeline);
    // Keeps the label from taking markup-like characters in a translated text as rich text.
    show_label->setTextFormat(Qt::PlainText);
    row->addWidget(show_label);
    row->addWidget(filter_);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(table_, 1);
    tabs_->addTab(timeline, model_dialog_text(QStringLiteral("Timeline")));
    tabs_->addTab(editor_, model_dialog_text(QStringLiteral("Text")));
    setCentralWidget(tabs_);

    QPalette window_palette = this->palette();
    window_palette.setColor(QPalette::Window, QColor(76, 104, 147));
    setPalette(window_palette);

    build_menus();
    timer_->setInterval(1000);
    // Ticks while the window is hidden are skipped. The timer is not running yet; show_current()
    // starts it.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    set_text({}, {});
    resize(820, 520);
}

// Finds an action by the object name build_menus() gave it, such as "export_csv"; an unknown name
// gives null.
QAction* HistoryWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void HistoryWindow::build_menus()
{
    QMenu* menu = menuBar()->addMenu(model_dialog_text(QStringLiteral("History window")));
    // Creates a menu entry whose object name is the fixed handle for action(), while the caption
    // depends on the language. The window is the parent, which is what lets findChild() reach the
    // entry.
    const auto add = [&](const char* name, const char* key, const QKeySequence& keys, auto slot) {
        auto* a = new QAction(model_dialog_text(QString::fromLatin1(key)), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        menu->addAction(a);
        return a;
    };
    add("current", "Current Model", QKeySequence(Qt::CTRL | Qt::Key_M), [this] { show_current(); });
    add("open", "Open history", QKeySequence::Open, [this] { open_dialog(); });
    add("save", "Save history", QKeySequence::SaveAs, [this] { save_dialog(); });
    add("export_csv", "Export CSV", QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        QString path = files_.save_file(this, model_dialog_text(QStringLiteral("Export CSV")), folder_,
            model_dialog_text(QStringLiteral("CSV files")));
        if (path.isEmpty())
            return;
        // "day" becomes "day.csv" and "day.CSV" stays, but "day.txt" becomes "day.txt.csv".
        if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            path += QStringLiteral(".csv");
        export_csv(path);
    });
    menu->addSeparator();
    add("close", "Close", QKeySequence::Close, [this] { close(); });
}

void HistoryWindow::open_dialog()
{
    if (school_) {
        ModelTreeDialog dialog(*school_, notifier_, ModelTreeDialog::Mode::Open, this, QStringLiteral("his"));
        if (dialog.exec() == QDialog::Accepted)
            open_file(dialog.chosen_path());
        return;
    }
    const QString path = files_.open_file(this, model_dialog_text(QStringLiteral("Open history")), folder_,
        model_dialog_text(QStringLiteral("History files")));
    if (!path.isEmpty())
        open_file(path);
}

void HistoryWindow::save_dialog()
{
    if (school_) {
        ModelSaveDialog dialog(*school_, notifier_, this, QStringLiteral("his"));
        // Runs while exec() is open and hands the result of save_file() back to the dialog.
        dialog.save
            = [this](const ModelPaths& paths, const QString&, const QString&) { return save_file(paths.history()); };
        dialog.exec();
        return;
    }
    QString path = files_.save_file(this, model_dialog_text(QStringLiteral("Save history")), folder_,
        model_dialog_text(QStringLiteral("History files")));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".his"), Qt::CaseInsensitive))
        path += QStringLiteral(".his");
    save_file(path);
}

// live_mode_ must be set before the call, since it decides whether the editor is read-only. Live
// text is locked because the next change would overwrite any typing. Edits to an opened file reach
// save_file(), but not the table or the CSV, which keep the rows parsed here.
void HistoryWindow::set_text(const QString& plain, const QString& title)
{
    shown_text_ = plain;
    rows_ = history_rows(plain, [](const QString& section, const QString& key) { return text(section, key); });
    editor_->setReadOnly(live_mode_);
    // setPlainText() resets the cursor, the scroll position and the undo steps, so it is skipped
    // when the text is already there.
    if (editor_->toPlainText() != plain)
        editor_->setPlainText(plain);
    fill_table();
    setWindowTitle(model_dialog_text(QStringLiteral("History window")) + QStringLiteral(" - ")
        + (title.isEmpty() ? model_dialog_text(QStringLiteral("untitled")) : title));
}

void HistoryWindow::fill_table()
{
    table_->setRowCount(static_cast<int>(rows_.size()));
    int r = 0;
    for (const HistoryRow& row : rows_) {
        const QString cells[] = {row.time, row.elapsed, row.action, row.details.join(QStringLiteral("  ·  "))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, static_cast<int>(row.kind));
            table_->setItem(r, c, item);
        }
        ++r;
    }
    table_->resizeColumnsToContents();
    // Rows keep their hidden state by position, so the filter has to be applied again to the new
    // content.
    apply_filter();
    table_->scrollToBottom();
}

void HistoryWindow::apply_filter()
{
    const int kind = filter_->currentData().toInt();
    // Indexing rows_ by table row holds because fill_table() makes one row for each entry, in the
    // same order. Letting the user sort the table would break this here and in export_csv().
    for (int r = 0; r < table_->rowCount(); ++r)
        table_->setRowHidden(r, kind >= 0 && static_cast<int>(rows_[static_cast<std::size_t>(r)].kind) != kind);
}

// Counts the rows the filter leaves, whether or not they are scrolled into view.
int HistoryWindow::visible_rows() const
{
    int n = 0;
    for (int r = 0; r < table_->rowCount(); ++r)
        n += table_->isRowHidden(r) ? 0 : 1;
    return n;
}

void HistoryWindow::refresh()
{
    if (live_mode_ && live_ && live_->text() != shown_text_)
        set_text(live_->text(), model_dialog_text(QStringLiteral("Live history")));
}

void HistoryWindow::show_current()
{
    // Without a live writer the mode stays off, and the refresh below leaves the present content
    // standing.
    live_mode_ = live_ != nullptr;
    // Needed for an empty live history, for one: "" would equal the empty text set at
    // construction, and the window would keep the title "untitled".
    shown_text_ = QStringLiteral("\x01"); // differs from any history: read again
    refresh();
    timer_->start();
    show();
    raise();
}

bool HistoryWindow::open_file(const QString& path)
{
    // The file is read before any state changes, so a failure leaves the present view, live or
    // not, as it was.
    const QFileInfo info(path);
    std::optional<RichDoc> doc;
    // A missing path or a folder fails isFile(). A file of exactly 8388608 bytes is still read.
    if (info.isFile() && info.size() <= max_shown_history_bytes)
        doc = read_his_file(path);
    if (!doc) {
        trace(1, 0, "History not opened: %s", qUtf8Printable(path));
        notifier_.show(model_dialog_text(QStringLiteral("HistoryNotOpened")), text(QStringLiteral("Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return false;
    }
    // Serves only to turn the rich text into plain text; the formatting is not shown.
    QTextDocument document;
    fill_text_document(document, *doc);
    // Both steps come before set_text(), so that the editor becomes editable and no later tick
    // puts the live text over the file.
    live_mode_ = false;
    timer_->stop();
    set_text(document.toPlainText(), info.completeBaseName());
    show();
    raise();
    return true;
}

// Writes the whole editor document, including edits and regardless of the filter.
bool HistoryWindow::save_file(const QString& path)
{
    const QByteArray stream = his_window_stream(rich_doc_of(*editor_->document()));
    const QString error = write_his_file(path, stream);
    // An empty string means success here; otherwise it is the reason shown to the user.
    if (!error.isEmpty()) {
        notifier_.show(model_dialog_text(QStringLiteral("HistoryNotSaved")) + QLatin1Char('\n') + error,
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return false;
    }
    setWindowTitle(model_dialog_text(QStringLiteral("History window")) + QStringLiteral(" - ")
        + QFileInfo(path).completeBaseName());
    return true;
}

bool HistoryWindow::export_csv(const QString& path)
{
    // What the filter shows is what the teacher exports.
    std::vector<HistoryRow> shown;
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (!table_->isRowHidden(r))
            shown.push_back(rows_[static_cast<std::size_t>(r)]);
    }
    const auto class_of = [this](const QString& user) {
        // The class is empty when there is no school or the user is not found in it.
        const std::optional<UserPlace> place = school_ ? school_->find_user(user) : std::nullopt;
        return place ? place->class_name : QString();
    };
    const Status written = write_file_atomically(path, history_csv(shown, class_of).toUtf8());
    if (!written) {
        notifier_.show(model_dialog_text(QStringLiteral("HistoryNotSaved")) + QLatin1Char('\n') + written.message(),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
        return false;
    }
    // A filtered export is no grade sheet of the whole session: say so.
    if (shown.size() < rows_.size())
        notifier_.show(model_dialog_text(QStringLiteral("FilteredExport")).arg(shown.size()).arg(rows_.size()),
            text(QStringLiteral("Info")), Notifier::Buttons::Ok, Notifier::Icon::Information);
    // The notice about a filtered export, say 12 of 40 rows, follows a completed write and does
    // not change the result.
    return true;
}

} // namespace tessary
