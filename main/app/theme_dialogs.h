#pragma once
// The dialogs of the theme window: open and delete over a tree of the
// folders under the data folder, save into a subject of the user's own
// folder, and the file, print and folder choosers. The theme window reaches
// them through ThemeChooser so that tests can answer in their place.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPrinter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessary {

class Notifier;

// Where themes are: the current user's own folder (its subject folders hold
// the user's themes) and the folder whose tree the open dialog shows.
struct ThemePlaces {
    QString owner_folder;
    QString browse_root;
    bool is_teacher = false; // teachers may delete the themes of others
};

// Saves under a subject and title; true when saved (the dialog closes).
using ThemeSaver = std::function<bool(const QString& subject, const QString& title)>;

class ThemeChooser {
public:
    virtual ~ThemeChooser() = default;
    // The path of the theme to open.
    virtual std::optional<QString> open_theme(QWidget* parent, const ThemePlaces& places) = 0;
    // Runs the save dialog until `save` succeeds (true) or the user cancels.
    virtual bool save_theme(QWidget* parent, const ThemePlaces& places, const ThemeSaver& save) = 0;
    virtual void delete_theme(QWidget* parent, const ThemePlaces& places, Notifier& notifier) = 0;
    virtual std::optional<QString> open_file(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
    virtual std::optional<QString> save_file(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
        = 0;
    // The print dialog; false when cancelled.
    virtual bool setup_printer(QWidget* parent, QPrinter& printer) = 0;
};

class DialogThemeChooser final : public ThemeChooser {
public:
    std::optional<QString> open_theme(QWidget* parent, const ThemePlaces& places) override;
    bool save_theme(QWidget* parent, const ThemePlaces& places, const ThemeSaver& save) override;
    void delete_theme(QWidget* parent, const ThemePlaces& places, Notifier& notifier) override;
    std::optional<QString> open_file(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> save_file(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    bool setup_printer(QWidget* parent, QPrinter& printer) override;

private:
    int subject_row_ = 0; // the save dialog's last subject, for the whole run
};

// Open and delete: folders under the root with their ".prb" themes.
class ThemeTreeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Open, Delete };
    ThemeTreeDialog(const ThemePlaces& places, Purpose purpose, Notifier* notifier, QWidget* parent = nullptr);

    // The chosen theme's file, empty while none is chosen.
    QString chosen_path() const;
    QTreeWidget* tree() const { return tree_; }

private:
    void rebuild();
    void delete_chosen();

    ThemePlaces places_;
    Purpose purpose_;
    Notifier* notifier_;
    QTreeWidget* tree_;
};

// Save: the user's subjects, the themes of the chosen subject, a title.
class ThemeSaveDialog : public QDialog {
    Q_OBJECT
public:
    ThemeSaveDialog(const ThemePlaces& places, int subject_row, ThemeSaver save, QWidget* parent = nullptr);

    int subject_row() const;
    QListWidget* subjects() const { return subjects_; }
    QListWidget* titles() const { return titles_; }
    QLineEdit* title() const { return title_; }

private:
    void list_titles();
    void confirm();

    ThemePlaces places_;
    ThemeSaver save_;
    QListWidget* subjects_;
    QListWidget* titles_;
    QLineEdit* title_;
};

} // namespace tessary
