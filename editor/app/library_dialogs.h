/*
 * Four dialogs that share one pattern: the caller passes in the texts, the library store and the
 * object that asks questions, and the dialog keeps references to them, so these must outlive it.
 * Three of them override accept() and offer their result through getters that the caller reads
 * afterwards. The manager has no result; it works through public actions and reports what it did
 * to the libraries through signals. The widget getters hand out the live widgets, so outside code
 * can read, fill or press them.
 */
#pragma once
// The library dialogs: open an entity, save an entity, create a library,
// and the library manager. Every file operation goes through LibraryStore,
// which keeps each path inside ActiveLibraries.

#include <QDialog>
#include <QString>

// Forward declarations are enough here because the classes are used through pointers; code that
// calls into a widget must include its header.
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace formwright {

class EditorTexts;
class LibraryStore;
class Questions;

class CreateLibraryDialog : public QDialog {
    Q_OBJECT
public:
    CreateLibraryDialog(const EditorTexts& texts, LibraryStore& store, Questions& questions, QWidget* parent);
    QString name() const;
    QLineEdit* name_edit() const { return name_; }
    // Stands in for QDialog::accept(). The dialog closes as accepted only if the override passes
    // the call on to the base class.
    void accept() override;

private:
    const EditorTexts& texts_;
    LibraryStore& store_;
    Questions& questions_;
    // No destructor is declared in these dialogs, so the widgets they create need a Qt parent to
    // be freed.
    QLineEdit* name_ = nullptr;
};

class OpenEntityDialog : public QDialog {
    Q_OBJECT
public:
    OpenEntityDialog(const EditorTexts& texts, LibraryStore& store, Questions& questions, const QString& last_library,
        QWidget* parent);
    // The chosen file (from the list or browsed).
    const QString& path() const { return path_; }
    // Returned by value, unlike path(), whose reference points into the dialog and must be copied
    // if it is needed after the dialog is gone.
    QString library() const;
    QComboBox* library_box() const { return libraries_; }
    QListWidget* entity_list() const { return entities_; }
    void accept() override;

private:
    void fill_entities();

    const EditorTexts& texts_;
    LibraryStore& store_;
    Questions& questions_;
    // Starts empty, so an empty path() means that no file has been chosen.
    QString path_;
    QComboBox* libraries_ = nullptr;
    QListWidget* entities_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class SaveEntityDialog : public QDialog {
    Q_OBJECT
public:
    SaveEntityDialog(const EditorTexts& texts, LibraryStore& store, Questions& questions, const QString& name,
        const QString& last_library, QWidget* parent);
    // Folder to save into (inside a library, or the export folder) and the name.
    const QString& folder() const { return folder_; }
    QString name() const;
    QString library() const;
    QComboBox* library_box() const { return libraries_; }
    QLineEdit* name_edit() const { return name_; }
    QPushButton* new_library_button() const { return new_library_; }
    void accept() override;

signals:
    void library_created(const QString& name);

private:
    void fill_libraries(const QString& select);

    const EditorTexts& texts_;
    LibraryStore& store_;
    Questions& questions_;
    // Empty until a folder is set; folder() returns a reference to this member.
    QString folder_;
    QComboBox* libraries_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* new_library_ = nullptr;
};

class LibraryManagerDialog : public QDialog {
    Q_OBJECT
public:
    LibraryManagerDialog(const EditorTexts& texts, LibraryStore& store, Questions& questions, QWidget* parent);

    QComboBox* source_box() const { return source_; }
    QComboBox* destination_box() const { return destination_; }
    QListWidget* source_list() const { return source_list_; }
    QListWidget* destination_list() const { return destination_list_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* move_button() const { return move_; }
    QPushButton* delete_button() const { return delete_; }

    void copy_selected();
    void move_selected();
    void delete_selected();
    void new_library();
    void delete_library();

signals:
    // A library's entities changed, was deleted, or was made.
    void library_changed(const QString& library);
    void library_deleted(const QString& library);
    void library_created(const QString& library);

private:
    void fill_libraries();
    // Takes the box and the list as a pair, so one routine can serve both the source side and the
    // destination side.
    void fill_list(QComboBox* box, QListWidget* list);
    void set_buttons();
    void transfer(bool move);

    const EditorTexts& texts_;
    LibraryStore& store_;
    Questions& questions_;
    QComboBox* source_ = nullptr;
    QComboBox* destination_ = nullptr;
    QListWidget* source_list_ = nullptr;
    QListWidget* destination_list_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* move_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace formwright
