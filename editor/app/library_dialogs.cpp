/*
 * Lets the user create, open, save to and manage libraries through one LibraryStore. The open and
 * save dialogs merely settle a path or a folder for their caller, while the create and manager
 * dialogs change the store at once, so closing the manager takes nothing back. List items show an
 * entity's name but carry its file name, and the store is addressed by the latter. Messages and
 * yes/no questions go through Questions, and a dialog that refuses its input stays open.
 */
#include "editor/app/library_dialogs.h"

#include "editor/app/questions.h"
#include "editor/core/attribute_checks.h"
#include "editor/core/editor_texts.h"
#include "editor/core/library_store.h"
#include "entities/safe_names.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace formwright {

namespace {

// The buttons are connected to the virtual accept() and reject(), so a dialog's own accept() runs
// its checks first. The optional pointer hands out the OK button to a dialog that must enable and
// disable it.
QDialogButtonBox* ok_cancel(const EditorTexts& texts, QDialog* dialog, QPushButton** ok = nullptr)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* accept = buttons->addButton(texts.text(112), QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("ok"));
    buttons->addButton(texts.text(113), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (ok)
        *ok = accept;
    return buttons;
}

void fill_library_box(QComboBox* box, const LibraryStore& store, const QString& select)
{
    // With the signals blocked, a refill does not announce a new current library. Callers must
    // therefore refill the lists that depend on the box themselves.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(store.libraries());
    const int index = box->findText(select);
    // Takes the wanted library if it is there, otherwise the first one, and -1 when there are no
    // libraries.
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

} // namespace

CreateLibraryDialog::CreateLibraryDialog(
    const EditorTexts& texts, LibraryStore& store, Questions& questions, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , store_(store)
    , questions_(questions)
{
    setObjectName(QStringLiteral("create_library_dialog"));
    setWindowTitle(texts.text(168));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("name"));
    auto* form = new QFormLayout;
    form->addRow(texts.text(168) + QLatin1Char(':'), name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(texts, this));
}

// Callers read this after the dialog has closed, and accept() creates the library with it, so both
// get the same trimmed name.
QString CreateLibraryDialog::name() const
{
    return name_->text().trimmed();
}

// The library is created while the dialog is still open, so a refused name can be corrected and
// tried again. The refusal is also the key of the text shown.
void CreateLibraryDialog::accept()
{
    const int refusal = store_.create_library(name());
    if (refusal != 0) {
        questions_.inform(texts_.text(refusal));
        return;
    }
    QDialog::accept();
}

OpenEntityDialog::OpenEntityDialog(
    const EditorTexts& texts, LibraryStore& store, Questions& questions, const QString& last_library, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , store_(store)
    , questions_(questions)
{
    setObjectName(QStringLiteral("open_entity_dialog"));
    setWindowTitle(texts.text(114));
    libraries_ = new QComboBox;
    libraries_->setObjectName(QStringLiteral("libraries"));
    entities_ = new QListWidget;
    entities_->setObjectName(QStringLiteral("entities"));
    auto* browse = new QPushButton(texts.text(117));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts.text(115)));
    layout->addWidget(libraries_);
    layout->addWidget(new QLabel(texts.text(116)));
    layout->addWidget(entities_);
    auto* row = new QHBoxLayout;
    row->addWidget(browse);
    row->addStretch();
    // Must come before fill_entities(), which disables ok_.
    row->addWidget(ok_cancel(texts, this, &ok_));
    layout->addLayout(row);
    fill_library_box(libraries_, store_, last_library);
    // Called by hand because filling the box sends no signal.
    fill_entities();
    connect(libraries_, &QComboBox::currentIndexChanged, this, &OpenEntityDialog::fill_entities);
    connect(entities_, &QListWidget::itemClicked, this, [this] { ok_->setEnabled(true); });
    connect(entities_, &QListWidget::itemDoubleClicked, this, &OpenEntityDialog::accept);
    // A file from elsewhere needs no selected entity, so this goes past the dialog's own accept()
    // to QDialog::accept(). Cancelling the file choice leaves the dialog open, and library() still
    // names the library in the box.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = questions_.choose_file(texts_.text(114), texts_.text(185));
        if (file.isEmpty())
            return;
        path_ = file;
        QDialog::accept();
    });
}

void OpenEntityDialog::fill_entities()
{
    entities_->clear();
    for (const LibraryEntity& entity : store_.entities(libraries_->currentText())) {
        auto* item = new QListWidgetItem(entity.name);
        item->setData(Qt::UserRole, entity.file_name);
        entities_->addItem(item);
    }
    // Clearing the list dropped the selection, so OK waits until an entity is clicked.
    ok_->setEnabled(false);
}

QString OpenEntityDialog::library() const
{
    return libraries_->currentText();
}

// Turns the selected item into a full path. Without an item, a library folder or an acceptable
// path it returns quietly, leaving the dialog open and path_ unchanged.
void OpenEntityDialog::accept()
{
    QListWidgetItem* item = entities_->currentItem();
    if (!item)
        return;
    const auto folder = store_.library_folder(library());
    if (!folder)
        return;
    // The real file name, so "truck.v2.mof" opens itself and not "truck.mof".
    const auto path = confined_path(*folder, item->data(Qt::UserRole).toString());
    // confined_path() can refuse the file name, and then nothing is opened.
    if (!path)
        return;
    path_ = *path;
    QDialog::accept();
}

SaveEntityDialog::SaveEntityDialog(const EditorTexts& texts, LibraryStore& store, Questions& questions,
    const QString& name, const QString& last_library, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , store_(store)
    , questions_(questions)
{
    setObjectName(QStringLiteral("save_entity_dialog"));
    setWindowTitle(texts.text(109));
    libraries_ = new QComboBox;
    libraries_->setObjectName(QStringLiteral("libraries"));
    name_ = new QLineEdit(name);
    name_->setObjectName(QStringLiteral("name"));
    new_library_ = new QPushButton(texts.text(168));
    new_library_->setObjectName(QStringLiteral("new_library"));
    auto* export_button = new QPushButton(texts.text(175));
    auto* form = new QFormLayout;
    form->addRow(texts.text(110), libraries_);
    form->addRow(texts.text(111), name_);
    auto* row = new QHBoxLayout;
    row->addWidget(new_library_);
    row->addWidget(export_button);
    row->addStretch();
    row->addWidget(ok_cancel(texts, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    // Selects the library used last if it still exists, otherwise the first.
    fill_libraries(last_library);
    // The new library is made at once and remains even if the save is then cancelled. It is
    // selected in the box before the signal goes out.
    connect(new_library_, &QPushButton::clicked, this, [this] {
        CreateLibraryDialog dialog(texts_, store_, questions_, this);
        if (dialog.exec() == QDialog::Accepted) {
            fill_libraries(dialog.name());
            emit library_created(dialog.name());
        }
    });
    connect(export_button, &QPushButton::clicked, this, [this] {
        // Exported files get the same name check as library files: the name
        // becomes a file name in the chosen folder.
        if (!is_valid_entity_name(this->name())) {
            questions_.inform(texts_.text(keys::invalid_name));
            return;
        }
        // Asked after the name check, so the user does not pick a folder for a name that is then
        // refused.
        const QString folder = questions_.choose_folder(texts_.text(175));
        if (folder.isEmpty())
            return;
        // Export sets the folder itself and skips accept(), which would replace it with the folder
        // of the library in the box.
        folder_ = folder;
        QDialog::accept();
    });
}

void SaveEntityDialog::fill_libraries(const QString& select)
{
    fill_library_box(libraries_, store_, select);
}

// Drops one typed extension in either case, so it is not there twice in the end: "truck.MOF" gives
// "truck" and "truck.v2.mof" gives "truck.v2".
QString SaveEntityDialog::name() const
{
    QString text = name_->text().trimmed();
    if (text.endsWith(QLatin1String(".mof"), Qt::CaseInsensitive))
        text.chop(4);
    return text;
}

QString SaveEntityDialog::library() const
{
    return libraries_->currentText();
}

// The name is checked before the library folder is looked up. folder_ is set just when both are
// good; otherwise the user gets a message and can try again.
void SaveEntityDialog::accept()
{
    if (!is_valid_entity_name(name())) {
        questions_.inform(texts_.text(keys::invalid_name));
        return;
    }
    const auto folder = store_.library_folder(library());
    if (!folder) {
        questions_.inform(texts_.text(198) + QLatin1Char(' ') + folder.message());
        return;
    }
    folder_ = *folder;
    QDialog::accept();
}

LibraryManagerDialog::LibraryManagerDialog(
    const EditorTexts& texts, LibraryStore& store, Questions& questions, QWidget* parent)
    : QDialog(parent)
    , texts_(texts)
    , store_(store)
    , questions_(questions)
{
    setObjectName(QStringLiteral("library_manager"));
    setWindowTitle(texts.text(158));
    source_ = new QComboBox;
    source_->setObjectName(QStringLiteral("source"));
    destination_ = new QComboBox;
    destination_->setObjectName(QStringLiteral("destination"));
    source_list_ = new QListWidget;
    source_list_->setObjectName(QStringLiteral("source_list"));
    source_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorted by the shown name, so rows need not follow the store's order. This is why the
    // commands take the file name from the item and not from its row.
    source_list_->setSortingEnabled(true);
    destination_list_ = new QListWidget;
    destination_list_->setObjectName(QStringLiteral("destination_list"));
    destination_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    copy_ = new QPushButton(texts.text(169));
    copy_->setObjectName(QStringLiteral("copy"));
    move_ = new QPushButton(texts.text(170));
    move_->setObjectName(QStringLiteral("move"));
    delete_ = new QPushButton(texts.text(171));
    delete_->setObjectName(QStringLiteral("delete"));
    auto* create = new QPushButton(texts.text(168));
    create->setObjectName(QStringLiteral("new_library"));
    auto* remove_library = new QPushButton(texts.text(172));
    remove_library->setObjectName(QStringLiteral("delete_library"));
    auto* ok = new QPushButton(texts.text(112));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(texts.text(166)), 0, 0);
    grid->addWidget(new QLabel(texts.text(167)), 0, 2);
    grid->addWidget(source_, 1, 0);
    grid->addWidget(destination_, 1, 2);
    grid->addWidget(new QLabel(texts.text(173)), 2, 0);
    grid->addWidget(new QLabel(texts.text(174)), 2, 2);
    grid->addWidget(source_list_, 3, 0);
    grid->addWidget(destination_list_, 3, 2);
    auto* middle = new QVBoxLayout;
    middle->addWidget(copy_);
    middle->addWidget(move_);
    middle->addWidget(delete_);
    middle->addStretch();
    middle->addWidget(create);
    middle->addWidget(remove_library);
    grid->addLayout(middle, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);

    // Has to follow the creation of the buttons, because filling a list ends in set_buttons(),
    // which uses copy_, move_ and delete_. The connections made below are not needed for it.
    fill_libraries();
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { fill_list(source_, source_list_); });
    connect(
        destination_, &QComboBox::currentIndexChanged, this, [this] { fill_list(destination_, destination_list_); });
    connect(source_list_, &QListWidget::itemSelectionChanged, this, &LibraryManagerDialog::set_buttons);
    connect(copy_, &QPushButton::clicked, this, &LibraryManagerDialog::copy_selected);
    connect(move_, &QPushButton::clicked, this, &LibraryManagerDialog::move_selected);
    connect(delete_, &QPushButton::clicked, this, &LibraryManagerDialog::delete_selected);
    connect(create, &QPushButton::clicked, this, &LibraryManagerDialog::new_library);
    connect(remove_library, &QPushButton::clicked, this, &LibraryManagerDialog::delete_library);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 420);
}

// Both boxes fall back to the first library, so source and destination are the same and copying
// and moving stay disabled until one is changed. The lists are filled here because the boxes send
// no signal while being refilled.
void LibraryManagerDialog::fill_libraries()
{
    fill_library_box(source_, store_, {});
    fill_library_box(destination_, store_, {});
    fill_list(source_, source_list_);
    fill_list(destination_, destination_list_);
}

// Serves both sides. Clearing the source list ends its selection, and a new library in either box
// can make the two equal, so the buttons are set again each time.
void LibraryManagerDialog::fill_list(QComboBox* box, QListWidget* list)
{
    list->clear();
    for (const LibraryEntity& entity : store_.entities(box->currentText())) {
        auto* item = new QListWidgetItem(entity.name);
        item->setData(Qt::UserRole, entity.file_name);
        list->addItem(item);
    }
    set_buttons();
}

// Depends on the source selection and on both boxes, so it runs on a change of selection and,
// through fill_list(), on a change of library.
void LibraryManagerDialog::set_buttons()
{
    const bool selected = !source_list_->selectedItems().isEmpty();
    // Copying or moving a library onto itself would lose the entity.
    const bool other = source_->currentText() != destination_->currentText();
    copy_->setEnabled(selected && other);
    move_->setEnabled(selected && other);
    delete_->setEnabled(selected);
}

// Copies or moves the selected entities one at a time. A declined question or a failure affects
// just that entity and the loop goes on, so part of the selection may have been transferred at the
// end.
void LibraryManagerDialog::transfer(bool move)
{
    const QString from = source_->currentText();
    const QString to = destination_->currentText();
    // Repeats the rule of set_buttons(), so the method keeps it even when it is not reached
    // through an enabled button.
    if (from == to) {
        questions_.inform(texts_.text(195));
        return;
    }
    QList<QListWidgetItem*> items = source_list_->selectedItems();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        // The name is for the questions; the file name identifies the entity in the store. The two
        // can differ.
        const QString name = items[i]->text();
        const QString file = items[i]->data(Qt::UserRole).toString();
        // A clash is judged by file name in the destination. Answering no skips this entity and
        // leaves both libraries as they are for it.
        if (store_.has_entity(to, file)) {
            const QString question = move
                ? texts_.text(196) + name + texts_.text(197)
                : texts_.text(145) + QLatin1Char(' ') + name + QLatin1Char(' ') + texts_.text(146);
            if (!questions_.ask_yes_no(question))
                continue;
        }
        const tessary::Status done = move ? store_.move_entity(from, file, to) : store_.copy_entity(from, file, to);
        if (!done)
            questions_.inform(texts_.text(198) + QLatin1Char(' ') + done.message());
    }
    // One signal per library after the loop, not one per entity: moving three entities reports the
    // destination and then the source, copying them reports the destination alone. The signals are
    // sent even if each entity was skipped.
    emit library_changed(to);
    if (move)
        emit library_changed(from);
    // Refilling deletes the list items, so it must wait until the loop has finished with the
    // pointers in items.
    fill_list(source_, source_list_);
    fill_list(destination_, destination_list_);
}

void LibraryManagerDialog::copy_selected()
{
    transfer(false);
}

void LibraryManagerDialog::move_selected()
{
    transfer(true);
}

// Asks about each selected entity separately; a no or a failure does not stop the others.
void LibraryManagerDialog::delete_selected()
{
    const QString library = source_->currentText();
    QList<QListWidgetItem*> items = source_list_->selectedItems();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QString name = items[i]->text();
        if (!questions_.ask_yes_no(texts_.text(147) + QLatin1Char(' ') + name + texts_.text(148)))
            continue;
        const tessary::Status done = store_.remove_entity(library, items[i]->data(Qt::UserRole).toString());
        if (!done)
            questions_.inform(texts_.text(198) + QLatin1Char(' ') + done.message());
    }
    emit library_changed(library);
    // Both lists are refilled since the destination box may show the same library. As this deletes
    // the items, it comes after the loop.
    fill_list(source_, source_list_);
    fill_list(destination_, destination_list_);
}

void LibraryManagerDialog::new_library()
{
    CreateLibraryDialog dialog(texts_, store_, questions_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Puts the new library into both boxes, but the current one becomes the first library, not the
    // new one.
    fill_libraries();
    emit library_created(dialog.name());
}

void LibraryManagerDialog::delete_library()
{
    // Kept as a copy, because the name is needed for the signal and the box is refilled later. It
    // is empty when there are no libraries, and then no question is asked.
    const QString library = source_->currentText();
    if (library.isEmpty())
        return;
    if (!questions_.ask_yes_no(texts_.text(149) + QLatin1Char(' ') + library + texts_.text(148)))
        return;
    // Success is announced before the boxes are refilled. After a failure library_deleted is not
    // sent, but the boxes are still read anew from the store.
    const tessary::Status done = store_.remove_library(library);
    if (!done)
        questions_.inform(texts_.text(198) + QLatin1Char(' ') + done.message());
    else
        emit library_deleted(library);
    fill_libraries();
}

} // namespace formwright
