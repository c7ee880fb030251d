#pragma once
// The dialogs of models in the school's folders: open, delete, choose the
// reference model and send to a classmate over a tree of classes and users
// (left) and subjects with their models (right); save into a subject of the
// user's own folder, with the reference box for teachers. Import and export
// go through ModelFileChooser so that tests can answer in its place.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessary {

class Notifier;
class School;
struct ModelPaths;
struct ModelSaveResult;

// The platform's file dialogs, or a script in tests.
class ModelFileChooser {
public:
    virtual ~ModelFileChooser() = default;
    virtual QString open_file(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
    virtual QString save_file(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
};

class QtModelFileChooser final : public ModelFileChooser {
public:
    QString open_file(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString save_file(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
};

QString model_dialog_text(const QString& key);

// The line under "Msg5" that says why a model could not be saved; the
// English detail goes to the log.
QString save_failure_text(const ModelSaveResult& result);

// Open, Delete, Reference and Send share one layout.
class ModelTreeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Open, Delete, Reference, Send };
    // `suffix` names the files listed: "mdl" for models, "his" for the
    // history window's open dialog.
    ModelTreeDialog(const School& school, Notifier& notifier, Mode mode, QWidget* parent = nullptr,
        QString suffix = QStringLiteral("mdl"));

    // Open: the model file chosen; empty when none.
    QString chosen_path() const;
    // Open: the user pressed "Import Model".
    bool import_requested() const { return import_requested_; }

    const QString& chosen_class() const { return chosen_class_; }
    const QString& chosen_user() const { return chosen_user_; }
    const QString& chosen_subject() const { return chosen_subject_; }
    const QString& chosen_title() const { return chosen_title_; }
    // The folder whose subjects the right tree shows (a user's or a class's).
    const QString& tree_folder() const { return tree_folder_; }

    // Reference: OK hands the choice over; the dialog closes on true.
    std::function<bool(const QString& user_folder, const QString& user, const QString& subject)> accept_reference;
    // Delete: called after a model was deleted (subject, title).
    std::function<void(const QString&, const QString&)> on_deleted;

    QTreeWidget* left() const { return left_; }
    QTreeWidget* right() const { return right_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* import_button() const { return import_; }
    // The node of a class, or of a user in it; null when none.
    QTreeWidgetItem* find_left(const QString& class_name, const QString& user = {}) const;
    // The node of a subject, or of a model in it; null when none.
    QTreeWidgetItem* find_right(const QString& subject, const QString& title = {}) const;

private:
    void build_left();
    void left_changed();
    void build_right();
    void right_changed();
    void confirm();
    void delete_chosen();

    const School& school_;
    Notifier& notifier_;
    Mode mode_;
    QString suffix_;
    QTreeWidget* left_;
    QTreeWidget* right_;
    QPushButton* ok_;
    QPushButton* import_ = nullptr;
    QString chosen_class_;
    QString chosen_user_;
    QString chosen_subject_;
    QString chosen_title_;
    QString tree_folder_;
    bool import_requested_ = false;
};

// Save: the subjects, the models of the chosen subject, a title; the
// reference box for teachers and "Export Model".
class ModelSaveDialog : public QDialog {
    Q_OBJECT
public:
    // With `suffix` "his" the dialog saves a history: no reference box and
    // no export.
    ModelSaveDialog(
        const School& school, Notifier& notifier, QWidget* parent = nullptr, QString suffix = QStringLiteral("mdl"));

    // Saves the model to the paths; true when saved (the dialog closes).
    std::function<bool(const ModelPaths& paths, const QString& subject, const QString& title)> save;
    // Saves the rule as the subject's reference; true when written.
    std::function<bool(const QString& reference_path)> save_reference;

    bool export_requested() const { return export_requested_; }
    QListWidget* subjects() const { return subjects_; }
    QListWidget* models() const { return models_; }
    QLineEdit* title() const { return title_; }
    QCheckBox* reference_box() const { return reference_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* export_button() const { return export_; }

    // The subject chosen at the last use of the dialog in this run, for
    // models and for histories.
    static int remembered_subject;
    static int remembered_history_subject;

private:
    void list_models();
    void reference_toggled(bool on);
    void confirm();

    const School& school_;
    Notifier& notifier_;
    QString suffix_;
    QListWidget* subjects_;
    QListWidget* models_;
    QLineEdit* title_;
    QCheckBox* reference_;
    QPushButton* ok_;
    QPushButton* export_;
    bool export_requested_ = false;
};

// "Save as Reference Model": the subjects of study, Save into the chosen
// one, or a new subject made and saved into.
class ReferenceSaveDialog : public QDialog {
    Q_OBJECT
public:
    ReferenceSaveDialog(School& school, Notifier& notifier, QWidget* parent = nullptr);

    // Writes the reference file (asking before replacing); true when written.
    std::function<bool(const QString& reference_path)> save_reference;
    // Asks for the name of a new subject; empty when cancelled.
    std::function<QString()> ask_new_subject;

    QListWidget* subjects() const { return subjects_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* new_button() const { return new_; }

private:
    void fill();
    bool save_into(const QString& subject);
    void new_subject();

    School& school_;
    Notifier& notifier_;
    QListWidget* subjects_;
    QPushButton* save_;
    QPushButton* new_;
};

} // namespace tessary
