/*
 * Lets the user pick, delete and save themes in folders on disk. One tree dialog serves both
 * opening and deleting: it scans the folders, keeps the file path on each theme item and takes an
 * empty path to mean that no theme is chosen. The save dialog only collects a subject and a title
 * and leaves the writing to a callback, closing when that succeeds. DialogThemeChooser runs these
 * dialogs modally and turns a cancelled open or file dialog into an empty optional.
 */
#include "app/theme_dialogs.h"

#include "documents/theme_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>

namespace tessary {

namespace {

// Folders deeper than classes/users/subjects hold no themes of ours.
constexpr int max_tree_depth = 5;
// Only theme items carry this data. Folder items have none, and that is how chosen_path() tells
// them apart.
constexpr int path_role = Qt::UserRole;

QString themes_text(const QString& key)
{
    return text(QStringLiteral("Themes"), key);
}

// Plain text keeps Qt from reading a label as rich text when it happens to hold markup characters.
QLabel* plain_label(const QString& shown, QWidget* parent)
{
    auto* label = new QLabel(shown, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Adds the folders of `folder` with their themes; false when the branch
// holds no theme at all.
bool add_folder(QTreeWidgetItem* parent, const QString& folder, int depth)
{
    // The root has depth 0 and folders are entered down to depth 5, where themes are still listed
    // but subfolders are not. So root/a/b/c/d/e/x.prb is found, and a theme in a folder below e is
    // not.
    bool any = false;
    if (depth < max_tree_depth) {
        for (const QString& name : subject_names(folder)) {
            // Made without a parent, because it joins the tree only when its branch holds a theme.
            // Until then it belongs to this function, hence the delete in the other case.
            auto* item = new QTreeWidgetItem(QStringList{name});
            if (add_folder(item, QDir(folder).filePath(name), depth + 1)) {
                parent->addChild(item);
                any = true;
            } else {
                delete item;
            }
        }
    }
    for (const QString& title : theme_titles(folder)) {
        // Giving the parent appends the item at once, so themes stand below the subfolders added
        // before.
        auto* item = new QTreeWidgetItem(parent, QStringList{title});
        item->setData(0, path_role, theme_file_in(folder, title));
        item->setIcon(0, QIcon::fromTheme(QStringLiteral("text-x-generic")));
        any = true;
    }
    return any;
}

// Canonical paths resolve links and "..", so a path cannot merely look as if it lay in the folder.
// The slash keeps /data/ann from matching /data/anna/x.prb.
bool inside(const QString& path, const QString& folder)
{
    const QString canonical_file = QFileInfo(path).canonicalFilePath();
    const QString canonical_folder = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist has an empty canonical path; without the first test the prefix
    // would be a bare "/", which absolute Unix paths all begin with.
    return !canonical_folder.isEmpty() && canonical_file.startsWith(canonical_folder + QLatin1Char('/'));
}

} // namespace

// The notifier may be null when the purpose is Open, since only delete_chosen() uses it.
ThemeTreeDialog::ThemeTreeDialog(const ThemePlaces& places, Purpose purpose, Notifier* notifier, QWidget* parent)
    : QDialog(parent)
    , places_(places)
    , purpose_(purpose)
    , notifier_(notifier)
    , tree_(new QTreeWidget(this))
{
    setObjectName(
        purpose == Purpose::Open ? QStringLiteral("open_theme_dialog") : QStringLiteral("delete_theme_dialog"));
    setWindowTitle(purpose == Purpose::Open ? themes_text(QStringLiteral("Open theme of study"))
                                            : themes_text(QStringLiteral("Delete theme of study")));
    tree_->setHeaderLabel(themes_text(QStringLiteral("Theme")));
    tree_->header()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role ends the dialog through accepted(). The action role does not, so the delete
    // dialog stays open for further themes. The dots of the menu text are dropped: "Delete..."
    // becomes "Delete".
    QPushButton* confirm = purpose == Purpose::Open
        ? buttons->addButton(text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)
        : buttons->addButton(
            themes_text(QStringLiteral("Delete")).remove(QStringLiteral("...")), QDialogButtonBox::ActionRole);
    buttons->addButton(text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (purpose == Purpose::Open) {
        // Nothing is chosen yet; the handler for the current item below switches the button on for
        // themes and off for folders.
        confirm->setEnabled(false);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (!chosen_path().isEmpty())
                accept();
        });
        connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this, confirm] { confirm->setEnabled(!chosen_path().isEmpty()); });
        // Double-clicking a theme opens it at once; a folder has an empty path and does nothing
        // here.
        connect(tree_, &QTreeWidget::itemActivated, this, [this] {
            if (!chosen_path().isEmpty())
                accept();
        });
    } else {
        connect(confirm, &QPushButton::clicked, this, &ThemeTreeDialog::delete_chosen);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plain_label(themes_text(QStringLiteral("Class/User")), this));
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    resize(424, 360);
    rebuild();
}

// Also empty for a folder, whose missing data converts to an empty string.
QString ThemeTreeDialog::chosen_path() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    return item != nullptr ? item->data(0, path_role).toString() : QString();
}

// Clearing destroys the items, so the earlier choice is gone afterwards. The invisible root lets
// add_folder() treat the top like any other folder.
void ThemeTreeDialog::rebuild()
{
    tree_->clear();
    add_folder(tree_->invisibleRootItem(), places_.browse_root, 0);
    tree_->expandAll();
}

// Checks the choice, then the right to delete, and asks last, so the question comes up only for a
// theme the user may delete.
void ThemeTreeDialog::delete_chosen()
{
    const QString path = chosen_path();
    const QString advice = text(QStringLiteral("Advice"));
    if (path.isEmpty()) {
        notifier_->show(text(QStringLiteral("Msg61")), advice);
        return;
    }
    if (!places_.is_teacher && !inside(path, places_.owner_folder)) {
        notifier_->show(text(QStringLiteral("Msg94")), advice);
        return;
    }
    if (notifier_->show(text(QStringLiteral("Msg62")), advice, Notifier::Buttons::YesNo, Notifier::Icon::Question)
        != Notifier::Answer::Yes)
        return;
    if (!QFile::remove(path)) {
        trace(1, 0, "Could not delete %s", qUtf8Printable(path));
        notifier_->show(themes_text(QStringLiteral("ThemeNotDeleted")), text(QStringLiteral("Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Error);
    }
    // Done after a failure too, so that the tree shows what is on the disk now.
    rebuild();
}

ThemeSaveDialog::ThemeSaveDialog(const ThemePlaces& places, int subject_row, ThemeSaver save, QWidget* parent)
    : QDialog(parent)
    , places_(places)
    , save_(std::move(save))
    , subjects_(new QListWidget(this))
    , titles_(new QListWidget(this))
    , title_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("save_theme_dialog"));
    setWindowTitle(themes_text(QStringLiteral("Save Theme of study")));
    subjects_->setObjectName(QStringLiteral("subjects"));
    titles_->setObjectName(QStringLiteral("titles"));
    title_->setObjectName(QStringLiteral("title"));
    title_->setMaxLength(260);
    subjects_->addItems(subject_names(places_.owner_folder));
    auto* buttons = new QDialogButtonBox(this);
    // Return in the title presses OK, the default button.
    buttons->addButton(text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ThemeSaveDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the first row is set below, so that this very change fills the list of
    // titles.
    connect(subjects_, &QListWidget::currentRowChanged, this, &ThemeSaveDialog::list_titles);
    // A click on an existing title copies it to the field, for saving over that theme.
    connect(titles_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { title_->setText(item->text()); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(plain_label(themes_text(QStringLiteral("Subject")), this), 0, 0);
    layout->addWidget(plain_label(themes_text(QStringLiteral("Theme")), this), 0, 1);
    layout->addWidget(subjects_, 1, 0);
    layout->addWidget(titles_, 1, 1);
    layout->addWidget(plain_label(themes_text(QStringLiteral("Title")), this), 2, 0, 1, 2);
    layout->addWidget(title_, 3, 0, 1, 2);
    layout->addWidget(buttons, 4, 0, 1, 2);
    // A remembered row may no longer exist: row 3 with only two subjects falls back to row 0. With
    // no subjects at all there is no current row, and confirm() does nothing.
    if (subjects_->count() > 0)
        subjects_->setCurrentRow(subject_row >= 0 && subject_row < subjects_->count() ? subject_row : 0);
    title_->setFocus();
    resize(480, 340);
}

// -1 when there is no subject; the constructor turns that into row 0 next time.
int ThemeSaveDialog::subject_row() const
{
    return subjects_->currentRow();
}

void ThemeSaveDialog::list_titles()
{
    titles_->clear();
    const QListWidgetItem* subject = subjects_->currentItem();
    if (subject != nullptr)
        titles_->addItems(theme_titles(QDir(places_.owner_folder).filePath(subject->text())));
}

void ThemeSaveDialog::confirm()
{
    const QListWidgetItem* subject = subjects_->currentItem();
    const QString title = title_->text().trimmed();
    if (title.isEmpty() || subject == nullptr)
        return;
    // When saving fails or is declined the dialog stays open with the title still in the field.
    if (save_(subject->text(), title))
        accept();
}

std::optional<QString> DialogThemeChooser::open_theme(QWidget* parent, const ThemePlaces& places)
{
    ThemeTreeDialog dialog(places, ThemeTreeDialog::Purpose::Open, nullptr, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen_path().isEmpty())
        return std::nullopt;
    return dialog.chosen_path();
}

bool DialogThemeChooser::save_theme(QWidget* parent, const ThemePlaces& places, const ThemeSaver& save)
{
    ThemeSaveDialog dialog(places, subject_row_, save, parent);
    const bool saved = dialog.exec() == QDialog::Accepted;
    // Kept after a cancel as well, so the next save starts at the subject last looked at.
    subject_row_ = dialog.subject_row();
    return saved;
}

void DialogThemeChooser::delete_theme(QWidget* parent, const ThemePlaces& places, Notifier& notifier)
{
    // The deletions happen inside the dialog, so its result does not matter.
    ThemeTreeDialog dialog(places, ThemeTreeDialog::Purpose::Delete, &notifier, parent);
    dialog.exec();
}

std::optional<QString> DialogThemeChooser::open_file(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, caption, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DialogThemeChooser::save_file(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, caption, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool DialogThemeChooser::setup_printer(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    // Page range and selection are not offered; the user's other choices are written into the
    // caller's printer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tessary
