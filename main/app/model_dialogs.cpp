/*
 * Holds the dialogs that choose, delete, send and save models, histories and reference models in
 * the school's folders. ModelTreeDialog works from left to right: a class or user chosen on the
 * left sets the folder, which fills the right tree, whose selection sets subject and title for
 * confirm(). The save dialogs check names and folders themselves but leave the writing to
 * callbacks, and close only when the callback returns true. A refused step shows a message or does
 * nothing, and the dialog stays open. Row numbers of the last subject saved to are shared by
 * successive save dialogs.
 */
#include "app/model_dialogs.h"

#include "app/school_messages.h"
#include "documents/model_file.h"
#include "documents/model_places.h"
#include "feedback/reference_model.h"
#include "logic/logic_test.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "school/school.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

// class_role and subject_role have the same value, as do user_role and title_role. They do not
// clash because the first pair of names serves the left tree and the second the right. A row
// without the second role is a class or a subject, and reading that role gives an empty string.
constexpr int class_role = Qt::UserRole;
constexpr int user_role = Qt::UserRole + 1;
constexpr int subject_role = Qt::UserRole;
constexpr int title_role = Qt::UserRole + 1;
// The title field takes 260 characters, so that a name that long is seen
// and refused rather than cut.
constexpr int title_field_length = 260;

// Plain text keeps Qt from reading a text with angle brackets as HTML. Without the auto fill the
// label would not paint the palette's background colour.
QLabel* plain_label(const QString& shown, QWidget* parent)
{
    auto* label = new QLabel(shown, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(112, 144, 183));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setContentsMargins(4, 2, 4, 2);
    return label;
}

// Takes its list by value, so the caller's list keeps its order. The comparison follows the user's
// locale rather than character codes.
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

void advise(Notifier& notifier, const QString& message)
{
    notifier.show(message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
}

} // namespace

QString model_dialog_text(const QString& key)
{
    return text(QStringLiteral("ModelDialogs"), key);
}

QString save_failure_text(const ModelSaveResult& result)
{
    // The technical reason goes to the trace only; the user gets one of two general texts from the
    // language file.
    trace(1, 0, "Model not saved: %s", qUtf8Printable(result.error));
    if (result.failure == ModelSaveFailure::FolderNotWritable)
        return text(QStringLiteral("ModelFiles"), QStringLiteral("FolderNotWritable"));
    return text(QStringLiteral("ModelFiles"), QStringLiteral("NotWritten"));
}

// The result is an empty string when the user cancels, as with save_file() below.
QString QtModelFileChooser::open_file(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtModelFileChooser::save_file(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

// --- Open, delete, reference, send ---------------------------------------------

ModelTreeDialog::ModelTreeDialog(const School& school, Notifier& notifier, Mode mode, QWidget* parent, QString suffix)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
    , mode_(mode)
    , suffix_(std::move(suffix))
    , left_(new QTreeWidget(this))
    , right_(new QTreeWidget(this))
    , ok_(new QPushButton(this))
{
    // Both strings are keys for the language file, not the texts shown.
    const char* caption = "Open Model";
    const char* ok_key = "OK";
    switch (mode) {
    case Mode::Open:
        break;
    case Mode::Delete:
        caption = "Delete Model";
        ok_key = "Delete";
        break;
    case Mode::Reference:
        break;
    case Mode::Send:
        caption = "Send Model";
        ok_key = "Send";
        break;
    }
    // The suffix decides whether the dialog lists models or histories. For histories the caption
    // is replaced, while the OK key chosen by the mode stays.
    const bool histories = suffix_ == QLatin1String("his");
    if (histories)
        caption = "Open history";
    // The ellipsis character is taken out of the caption: a text such as "Open Model…" would
    // become "Open Model". This applies to the second branch only.
    setWindowTitle(mode == Mode::Reference
            ? text(QStringLiteral("ModelWindow"), QStringLiteral("Define Reference Model"))
            : model_dialog_text(QString::fromLatin1(caption)).remove(QChar(0x2026)));
    setObjectName(QStringLiteral("model_tree_dialog"));
    ok_->setText(model_dialog_text(QString::fromLatin1(ok_key)));
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(
        model_dialog_text(mode == Mode::Delete ? QStringLiteral("Close") : QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));

    for (QTreeWidget* tree : {left_, right_}) {
        tree->setHeaderHidden(true);
        tree->setMinimumSize(196, 212);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    left_->setObjectName(QStringLiteral("class_user_tree"));
    right_->setObjectName(QStringLiteral("subject_model_tree"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(plain_label(model_dialog_text(QStringLiteral("Class/User")), this), 0, 0);
    grid->addWidget(left_, 1, 0);
    if (mode != Mode::Send) {
        grid->addWidget(
            plain_label(
                model_dialog_text(mode == Mode::Reference ? QStringLiteral("Subject") : QStringLiteral("Theme")), this),
            0, 1);
        grid->addWidget(right_, 1, 1);
    } else {
        // The tree is still a child of the dialog but in no layout, so unless hidden it would
        // appear on top of the other widgets.
        right_->hide();
    }
    auto* buttons = new QHBoxLayout;
    if (mode == Mode::Open && !histories) {
        import_ = new QPushButton(model_dialog_text(QStringLiteral("Import Model")), this);
        import_->setObjectName(QStringLiteral("import"));
        buttons->addWidget(import_);
        connect(import_, &QPushButton::clicked, this, [this] {
            // The dialog can be accepted this way with no model chosen; the flag tells an import
            // from an ordinary choice.
            import_requested_ = true;
            accept();
        });
    }
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(left_, &QTreeWidget::itemSelectionChanged, this, &ModelTreeDialog::left_changed);
    connect(right_, &QTreeWidget::itemSelectionChanged, this, &ModelTreeDialog::right_changed);
    connect(right_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click on a subject row only folds or unfolds it, since no title is chosen then.
        // In the other modes a double click confirms nothing, so that nothing is deleted by it.
        if (mode_ == Mode::Open && !chosen_title_.isEmpty())
            confirm();
    });
    connect(ok_, &QPushButton::clicked, this, &ModelTreeDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the widgets and connections are complete, as it also fills the right tree
    // through left_changed().
    build_left();
    resize(424, 286);
}

void ModelTreeDialog::build_left()
{
    // Clearing the tree and setting the current row would each report a selection change. They are
    // held back, and left_changed() is called once at the end, which also covers the case where no
    // row is selected.
    const QSignalBlocker blocker(left_);
    left_->clear();
    QTreeWidgetItem* current = nullptr;
    const auto& me = school_.current_user();
    std::vector<SchoolClass> classes = school_.reg().classes();
    std::sort(classes.begin(), classes.end(),
        [](const SchoolClass& a, const SchoolClass& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    for (const SchoolClass& c : classes) {
        auto* class_item = new QTreeWidgetItem(left_, QStringList{c.name});
        class_item->setData(0, class_role, c.name);
        for (const QString& user : sorted(c.users)) {
            auto* user_item = new QTreeWidgetItem(class_item, QStringList{user});
            user_item->setData(0, class_role, c.name);
            user_item->setData(0, user_role, user);
            // Class and user must both match, since the same user name may occur in two classes.
            // With no current user nothing is preselected and the right tree stays empty.
            if (me && same_name(me->class_name, c.name) && same_name(me->user, user))
                current = user_item;
        }
    }
    left_->expandAll();
    if (current)
        left_->setCurrentItem(current);
    left_changed();
}

// Finds a row by its exact text: with an empty user it returns the class row, otherwise the user's
// row below that class. Null when there is no such row.
QTreeWidgetItem* ModelTreeDialog::find_left(const QString& class_name, const QString& user) const
{
    for (int i = 0; i < left_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = left_->topLevelItem(i);
        if (c->text(0) != class_name)
            continue;
        if (user.isEmpty())
            return c;
        for (int j = 0; j < c->childCount(); ++j) {
            if (c->child(j)->text(0) == user)
                return c->child(j);
        }
    }
    return nullptr;
}

// Works like find_left(): an empty title asks for the subject row itself. Only rows now in the
// tree are found, so the result depends on the folder chosen on the left.
QTreeWidgetItem* ModelTreeDialog::find_right(const QString& subject, const QString& title) const
{
    for (int i = 0; i < right_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* s = right_->topLevelItem(i);
        if (s->text(0) != subject)
            continue;
        if (title.isEmpty())
            return s;
        for (int j = 0; j < s->childCount(); ++j) {
            if (s->child(j)->text(0) == title)
                return s->child(j);
        }
    }
    return nullptr;
}

void ModelTreeDialog::left_changed()
{
    // Subject and title belong to the folder chosen before. They are cleared here because
    // build_right() blocks the right tree's signals, so right_changed() will not do it.
    chosen_subject_.clear();
    chosen_title_.clear();
    const QList<QTreeWidgetItem*> selected = left_->selectedItems();
    if (selected.isEmpty()) {
        chosen_class_.clear();
        chosen_user_.clear();
        tree_folder_.clear();
    } else {
        const QTreeWidgetItem* item = selected.front();
        chosen_class_ = item->data(0, class_role).toString();
        chosen_user_ = item->data(0, user_role).toString();
        // A class row carries no user, so it leads to the folder of the class; a user row leads to
        // that user's own folder.
        tree_folder_ = chosen_user_.isEmpty() ? school_.tree().class_folder(chosen_class_)
                                              : school_.tree().user_folder(chosen_class_, chosen_user_);
    }
    build_right();
}

void ModelTreeDialog::build_right()
{
    // Emptying the tree must not call right_changed() halfway through. Callers therefore clear the
    // chosen subject and title themselves before they rebuild.
    const QSignalBlocker blocker(right_);
    right_->clear();
    // Sending needs only a classmate, so the right tree stays empty in that mode.
    if (tree_folder_.isEmpty() || mode_ == Mode::Send)
        return;
    if (mode_ == Mode::Reference) {
        // The subjects with a reference, of the chosen user (of the current
        // user when a class is chosen): a rule file or a reference model.
        const QString folder = chosen_user_.isEmpty() ? school_.current_user_folder() : tree_folder_;
        const QStringList with_rule = subjects_with_reference(folder, school_.reg().subjects());
        for (const QString& subject : school_.reg().subjects()) {
            const QString rule = QDir(folder).filePath(subject + QLatin1Char('/') + QLatin1String(reference_file_name));
            // Either file is enough to list the subject; it is left out only when both are absent.
            if (!with_rule.contains(subject) && !QFileInfo(reference_model_beside(rule)).isFile())
                continue;
            auto* item = new QTreeWidgetItem(right_, QStringList{subject});
            item->setData(0, subject_role, subject);
        }
        return;
    }
    for (const QString& subject : school_.reg().subjects()) {
        // Each subject goes first: the last of the list shows at the top.
        auto* item = new QTreeWidgetItem(QStringList{subject});
        item->setData(0, subject_role, subject);
        right_->insertTopLevelItem(0, item);
        for (const QString& title : titles_in(QDir(tree_folder_).filePath(subject), suffix_)) {
            auto* model = new QTreeWidgetItem(item, QStringList{title});
            // A model row carries its subject as well, so right_changed() reads the subject in the
            // same way from both kinds of row.
            model->setData(0, subject_role, subject);
            model->setData(0, title_role, title);
            model->setIcon(0, QIcon::fromTheme(QStringLiteral("text-x-generic")));
        }
    }
    right_->expandAll();
}

void ModelTreeDialog::right_changed()
{
    const QList<QTreeWidgetItem*> selected = right_->selectedItems();
    // Reached when a click leaves no row selected; the old choice must not remain open to
    // confirm().
    if (selected.isEmpty()) {
        chosen_subject_.clear();
        chosen_title_.clear();
        return;
    }
    chosen_subject_ = selected.front()->data(0, subject_role).toString();
    chosen_title_ = selected.front()->data(0, title_role).toString();
    if (chosen_title_.isEmpty())
        trace(0, 0, "changing File selection to %s", qUtf8Printable(chosen_subject_));
    else
        trace(
            0, 0, "changing File selection to %s->%s", qUtf8Printable(chosen_subject_), qUtf8Printable(chosen_title_));
}

// Empty when only a subject is chosen or when model_paths_in() refuses the names. confirm() relies
// on this to keep the dialog open.
QString ModelTreeDialog::chosen_path() const
{
    if (chosen_title_.isEmpty() || tree_folder_.isEmpty())
        return {};
    const Expected<ModelPaths> paths = model_paths_in(tree_folder_, chosen_subject_, chosen_title_);
    // The file as stored, ".mdl" or ".MDL".
    return paths ? file_in(QFileInfo(paths->base).path(), chosen_title_, suffix_) : QString();
}

// What OK does depends on the mode. The dialog closes only when the step is fulfilled, and
// deleting never closes it.
void ModelTreeDialog::confirm()
{
    switch (mode_) {
    case Mode::Open:
        if (!chosen_path().isEmpty())
            accept();
        return;
    case Mode::Delete:
        delete_chosen();
        return;
    case Mode::Reference: {
        // The same choice of folder as in build_right(), so the callback gets the folder from
        // which the listed subjects were taken. If it returns false or is not set, the dialog
        // stays.
        const QString folder = chosen_user_.isEmpty() ? school_.current_user_folder() : tree_folder_;
        if (accept_reference && accept_reference(folder, chosen_user_, chosen_subject_))
            accept();
        return;
    }
    case Mode::Send:
        // A class row is not enough: a model is sent to one user.
        if (chosen_user_.isEmpty()) {
            advise(notifier_, model_dialog_text(QStringLiteral("ChooseClassmate")));
            return;
        }
        accept();
        return;
    }
}

void ModelTreeDialog::delete_chosen()
{
    // The verdict depends on the current user's folder, whether that user is a teacher, the folder
    // shown and the title. Ask is the one verdict that goes on; for the others the user is told
    // why and nothing is deleted.
    const DeleteVerdict verdict
        = judge_delete({school_.current_user_folder(), school_.current_is_teacher(), tree_folder_, chosen_title_});
    if (verdict != DeleteVerdict::Ask) {
        advise(notifier_, text(delete_verdict_key(verdict)));
        return;
    }
    const auto answer = notifier_.show(text(QStringLiteral("Msg51")), text(QStringLiteral("Advice")),
        Notifier::Buttons::YesNo, Notifier::Icon::Question);
    // After a No the model stays chosen, as the lists have not been rebuilt.
    if (answer != Notifier::Answer::Yes)
        return;
    const QString subject = chosen_subject_;
    const QString title = chosen_title_;
    const Status deleted = delete_model_in(tree_folder_, subject, title);
    if (!deleted) {
        // For a failed write the message is a detail to show as it stands, below a general
        // sentence. For the other codes the message is itself a key for the language file.
        const QString why = deleted.code() == ErrorCode::WriteFailed
            ? model_dialog_text(QStringLiteral("ModelNotDeleted")) + QLatin1Char('\n') + deleted.message()
            : model_dialog_text(deleted.message());
        notifier_.show(why, text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
    } else if (on_deleted) {
        on_deleted(subject, title);
    }
    // The dialog stays for further deletions; the model is no longer chosen.
    chosen_subject_.clear();
    chosen_title_.clear();
    // The tree is read again after a failure too, so it shows what is really in the folder.
    build_right();
}

// --- Save -------------------------------------------------------------------------

int ModelSaveDialog::remembered_subject = -1;
// Both numbers are static and last as long as the program. Each is a row in the sorted subject
// list, with -1 for none yet; models and histories are remembered apart.
int ModelSaveDialog::remembered_history_subject = -1;

ModelSaveDialog::ModelSaveDialog(const School& school, Notifier& notifier, QWidget* parent, QString suffix)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
    , suffix_(std::move(suffix))
    , subjects_(new QListWidget(this))
    , models_(new QListWidget(this))
    , title_(new QLineEdit(this))
    , reference_(new QCheckBox(model_dialog_text(QStringLiteral("Reference Model")), this))
    , ok_(new QPushButton(model_dialog_text(QStringLiteral("OK")), this))
    , export_(new QPushButton(model_dialog_text(QStringLiteral("Export Model")), this))
{
    const bool histories = suffix_ == QLatin1String("his");
    // A reference to the static itself, so the row stored later is seen by the next dialog of the
    // same kind.
    int& remembered = histories ? remembered_history_subject : remembered_subject;
    setWindowTitle(model_dialog_text(histories ? QStringLiteral("Save history") : QStringLiteral("Save Model"))
                       .remove(QChar(0x2026)));
    setObjectName(QStringLiteral("model_save_dialog"));
    subjects_->setObjectName(QStringLiteral("subjects"));
    models_->setObjectName(QStringLiteral("models"));
    title_->setObjectName(QStringLiteral("title"));
    reference_->setObjectName(QStringLiteral("reference"));
    ok_->setObjectName(QStringLiteral("ok"));
    export_->setObjectName(QStringLiteral("export"));
    title_->setMaxLength(title_field_length);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(model_dialog_text(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Only a teacher saving a model sees this box. confirm() tests whether it is hidden before it
    // looks at the tick.
    reference_->setVisible(school.current_is_teacher() && !histories);
    export_->setVisible(!histories);

    auto* grid = new QGridLayout(this);
    grid->addWidget(plain_label(model_dialog_text(QStringLiteral("Subject")), this), 0, 0);
    grid->addWidget(plain_label(model_dialog_text(QStringLiteral("Models")), this), 0, 1);
    grid->addWidget(subjects_, 1, 0);
    grid->addWidget(models_, 1, 1);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(plain_label(model_dialog_text(QStringLiteral("Title")), this));
    title_row->addWidget(title_, 1);
    grid->addLayout(title_row, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reference_);
    buttons->addWidget(export_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    subjects_->addItems(sorted(school.reg().subjects()));
    // The list may have become shorter since the row was stored: with 4 remembered and 3 subjects
    // left, row 0 is used.
    const int first = remembered >= 0 && remembered < subjects_->count() ? remembered : 0;
    // Points at a static, so the connection below can use it after the constructor has returned.
    int* remembered_row = &remembered;
    connect(subjects_, &QListWidget::currentRowChanged, this, [this, remembered_row](int row) {
        trace(0, 0, "ITEMTREE");
        // The row is -1 when the list has no current item; that must not overwrite the remembered
        // one.
        if (row >= 0)
            *remembered_row = row;
        list_models();
    });
    connect(models_, &QListWidget::currentTextChanged, this, [this](const QString& title) {
        trace(0, 0, "USERTREE");
        // Choosing a model offers its title for replacing. Clearing the list can report an empty
        // text, which is ignored so that a typed title survives a change of subject.
        if (!title.isEmpty())
            title_->setText(title);
    });
    connect(reference_, &QCheckBox::toggled, this, &ModelSaveDialog::reference_toggled);
    connect(ok_, &QPushButton::clicked, this, &ModelSaveDialog::confirm);
    connect(title_, &QLineEdit::returnPressed, this, &ModelSaveDialog::confirm);
    connect(export_, &QPushButton::clicked, this, [this] {
        // The flag tells an accepted export from a save, as accept() is called here without any
        // check of subject or title.
        export_requested_ = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The connections must exist by now: setting the row reports a change, and that fills the
    // model list for the first time.
    if (subjects_->count() > 0)
        subjects_->setCurrentRow(first);
    title_->setFocus();
    resize(460, 260);
}

void ModelSaveDialog::list_models()
{
    models_->clear();
    QListWidgetItem* subject = subjects_->currentItem();
    // With no subject chosen the list of models is left empty.
    if (!subject)
        return;
    const QString folder = QDir(school_.current_user_folder()).filePath(subject->text());
    // The folder is searched only if the subject passes the name check, since its name becomes
    // part of the path.
    if (check_model_name(subject->text()) == ModelNameProblem::None)
        models_->addItems(titles_in(folder, suffix_));
}

void ModelSaveDialog::reference_toggled(bool on)
{
    // A reference model has a fixed file name in the subject's folder, so title and model list
    // have no say. The subject list stays in use because it decides the folder.
    title_->setEnabled(!on);
    models_->setEnabled(!on);
    if (on)
        notifier_.show(model_dialog_text(QStringLiteral("ReferenceBoxInfo")),
            model_dialog_text(QStringLiteral("Information")), Notifier::Buttons::Ok, Notifier::Icon::Information);
}

// Saves either as the reference model or under a title. Each test returns without closing the
// dialog, so the user can correct the entry and try again.
void ModelSaveDialog::confirm()
{
    QListWidgetItem* item = subjects_->currentItem();
    if (!item)
        return;
    const QString subject = item->text();
    const QString owner = school_.current_user_folder();
    // isHidden() tells whether the box itself was hidden, whereas isVisible() would also depend on
    // the dialog being on the screen.
    if (!reference_->isHidden() && reference_->isChecked()) {
        const ModelNameProblem problem = check_model_name(subject);
        if (problem != ModelNameProblem::None || owner.isEmpty()) {
            // The missing folder is named first: if both tests fail, the user reads about the
            // folder and not about the subject's name.
            advise(notifier_,
                model_dialog_text(owner.isEmpty() ? QStringLiteral("NoOwnerFolder") : model_name_problem_key(problem)));
            return;
        }
        const QString path = QDir(owner).filePath(subject + QLatin1Char('/') + QLatin1String(reference_file_name));
        if (save_reference && save_reference(path))
            accept();
        return;
    }
    // Spaces around the title are dropped, so " Pond " is saved as "Pond". A title of spaces alone
    // counts as empty, and OK then does nothing.
    const QString title = title_->text().trimmed();
    if (title.isEmpty())
        return;
    const Expected<ModelPaths> paths = model_paths_in(owner, subject, title);
    if (!paths) {
        // On refusal the message is a key for the language file and not a text to show.
        advise(notifier_, model_dialog_text(paths.message()));
        return;
    }
    // The subject list comes from the school's register, so a listed subject may have lost its
    // folder. The folder is not created here.
    if (!QFileInfo(QDir(owner).filePath(subject)).isDir()) {
        advise(notifier_, model_dialog_text(QStringLiteral("SubjectGone")));
        return;
    }
    // Replacing a file is asked first: the old one would be lost.
    const bool exists = suffix_ == QLatin1String("mdl")
        ? model_exists(*paths)
        : QFileInfo(file_in(QFileInfo(paths->base).path(), title, suffix_)).isFile();
    // For models the test is model_exists(); for another suffix the stored file is looked up by
    // title. Any answer but Yes returns to the dialog with the entries kept.
    if (exists
        && notifier_.show(text(QStringLiteral("Msg29")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
               Notifier::Icon::Question)
            != Notifier::Answer::Yes)
        return;
    // The callback does the writing. If it is not set or returns false, the dialog stays open with
    // subject and title as they were.
    if (save && save(*paths, subject, title))
        accept();
}

// --- Save as reference model ----------------------------------------------------

ReferenceSaveDialog::ReferenceSaveDialog(School& school, Notifier& notifier, QWidget* parent)
    : QDialog(parent)
    , school_(school)
    , notifier_(notifier)
    , subjects_(new QListWidget(this))
    , save_(new QPushButton(model_dialog_text(QStringLiteral("Save")), this))
    , new_(new QPushButton(model_dialog_text(QStringLiteral("New Theme of Study")), this))
{
    setWindowTitle(text(QStringLiteral("ModelWindow"), QStringLiteral("Save as Reference Model")));
    setObjectName(QStringLiteral("reference_save_dialog"));
    subjects_->setObjectName(QStringLiteral("subjects"));
    save_->setObjectName(QStringLiteral("save"));
    new_->setObjectName(QStringLiteral("new_subject"));
    save_->setDefault(true);
    auto* cancel = new QPushButton(model_dialog_text(QStringLiteral("Cancel")), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plain_label(model_dialog_text(QStringLiteral("Ref")), this));
    layout->addWidget(subjects_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // A replaceable hook: the question for a name can be answered without an input box. The
    // default gives an empty string when the user cancels.
    ask_new_subject = [this] {
        return QInputDialog::getText(
            this, windowTitle(), model_dialog_text(QStringLiteral("Enter the new Theme of Study")))
            .trimmed();
    };
    connect(save_, &QPushButton::clicked, this, [this] {
        // With no subject in the list the button does nothing.
        if (QListWidgetItem* item = subjects_->currentItem(); item && save_into(item->text()))
            accept();
    });
    // Goes through the button, so a double click takes the same path and the same checks as Save.
    connect(subjects_, &QListWidget::itemDoubleClicked, save_, &QPushButton::click);
    connect(new_, &QPushButton::clicked, this, &ReferenceSaveDialog::new_subject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
    resize(360, 300);
}

// Reads the subjects again from the school and selects the first one. new_subject() must therefore
// select the new subject after this call, not before.
void ReferenceSaveDialog::fill()
{
    subjects_->clear();
    subjects_->addItems(sorted(school_.reg().subjects()));
    if (subjects_->count() > 0)
        subjects_->setCurrentRow(0);
}

// Returns true only when the callback reports success, and both callers close the dialog on that
// alone. For a bad name or a missing folder the user is told here, so callers need no message of
// their own.
bool ReferenceSaveDialog::save_into(const QString& subject)
{
    const QString owner = school_.current_user_folder();
    const ModelNameProblem problem = check_model_name(subject);
    // An empty owner has to be caught before the path is built, since QDir would take an empty
    // path as the current directory.
    if (owner.isEmpty() || problem != ModelNameProblem::None) {
        advise(notifier_,
            model_dialog_text(owner.isEmpty() ? QStringLiteral("NoOwnerFolder") : model_name_problem_key(problem)));
        return false;
    }
    if (!QFileInfo(QDir(owner).filePath(subject)).isDir()) {
        advise(notifier_, model_dialog_text(QStringLiteral("SubjectGone")));
        return false;
    }
    const QString path = QDir(owner).filePath(subject + QLatin1Char('/') + QLatin1String(reference_file_name));
    return save_reference && save_reference(path);
}

void ReferenceSaveDialog::new_subject()
{
    const QString name = ask_new_subject ? ask_new_subject() : QString();
    // Cancelling and the name "none" both end here without a message, and no subject is added.
    if (name.isEmpty() || name == QLatin1String("none"))
        return;
    // The school says why a name is refused (an existing one: "Msg54").
    const bool added = school_.add_subject(name);
    // Shown before the result is tested, so that the reasons for a refusal reach the user too.
    show_school_messages(school_, notifier_);
    if (!added)
        return;
    fill();
    // The refilled list is sorted, so the new subject can be in any row and is looked up by its
    // exact name. If it is not found, the first row stays selected.
    if (const auto found = subjects_->findItems(name, Qt::MatchExactly); !found.isEmpty())
        subjects_->setCurrentItem(found.front());
    const auto answer = notifier_.show(text(QStringLiteral("Msg95")), text(QStringLiteral("Warning")),
        Notifier::Buttons::YesNo, Notifier::Icon::Question);
    // Saving into the new subject at once is optional. After a No, or a failed save, the subject
    // remains added and the dialog stays open.
    if (answer == Notifier::Answer::Yes && save_into(name))
        accept();
}

} // namespace tessary
