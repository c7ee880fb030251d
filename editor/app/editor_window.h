#pragma once
// The editor's main window: menus, tool bar, the entity page and the states
// page over one EditorDocument. Commands are QActions; every change of the
// entity is an undoable command of the document.

#include "editor/app/questions.h"
#include "editor/core/editor_config.h"
#include "editor/core/editor_document.h"
#include "editor/core/editor_texts.h"
#include "editor/core/library_store.h"
#include "wire/editor_wire.h"

#include <QHash>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <memory>

class QLabel;
class QMenu;
class QTabWidget;

namespace formwright {

class EntityPage;
class StatesPage;

struct EditorPaths {
    QString language_file; // full path; empty: the built-in captions
    QString fallback_language_file; // the Greek texts of the design
    QString config_file; // formwright.cfg
    QString libraries_root; // ActiveLibraries
    QString work_dir; // pictures chosen and taken out of entity files
    // Where the manual is looked for (docs/manual beside it); empty: the
    // program's folder.
    QString program_dir;
    // Opens the manual's page; empty: the desktop's browser.
    std::function<bool(const QUrl&)> open_url;
};

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(EditorPaths paths, std::unique_ptr<Questions> questions = nullptr, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorDocument& document() { return document_; }
    const EditorTexts& texts() const { return texts_; }
    EntityPage* entity_page() const { return entity_page_; }
    StatesPage* states_page() const { return states_page_; }
    QTabWidget* pages() const { return pages_; }
    // The action with this object name ("save", "new_simple", ...).
    QAction* action(const QString& name) const;
    LibraryStore& library_store() { return store_; }
    void set_rebuild_interval(int milliseconds) { rebuild_timer_.setInterval(milliseconds); }

    void new_entity(EntityKind kind);
    bool open_file(const QString& path);
    bool save();
    bool save_as();
    bool close_entity();
    void open_library_manager();
    void show_states_page();
    void show_entity_page();
    void rebuild_combinations();
    // Assigns pictures to the combination in (row, column) and the cells after it.
    void assign_dropped(int row, int column, const QStringList& paths);

    // The trial: the entity is written into "_test__" for the main program
    // to place on its sheet; until it ends, the entity cannot be changed.
    bool start_trial();
    void end_trial();
    bool trial_running() const { return trial_running_; }
    // Makes the combination of these pairs the current cell of the grid;
    // false when no group holds it.
    bool select_combination(const std::vector<editor_wire::StatePair>& pairs);
    // Loads another language file and gives the commands their new texts.
    void switch_language(const QString& language_file);

signals:
    void trial_started(const QString& guid);
    void trial_ended();
    // A library changed through this editor (the trial's own library aside).
    void library_changed(formwright::LibraryChange change, const QString& library);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void make_actions();
    // F1 and Help → manual: the manual's chapter on the editor
    // (editor_window_help.cpp).
    void add_manual_action(QMenu& help);
    void make_menus();
    void refresh();
    void refresh_caption();
    void refresh_enabling();
    void rebuild_recent_menu();
    bool ask_to_save();
    bool save_check();
    void inform(int key, const QString& detail = {});
    void edit_entity(const QString& text, const EditorDocument::Change& change, bool modifies, int merge_id = -1);
    std::uint32_t next_colour();
    tessary::Expected<QString> store_picture(const QString& path);

    void choose_entity_picture();
    void new_attribute();
    void edit_attribute();
    void delete_attribute();
    void add_state();
    void delete_state();
    void edit_state();
    void choose_picture(const QString& path);
    void assign_selected();
    void preview_combination(int row, int column);
    void make_trial_actions();
    void apply_trial_enabling();
    void retranslate();
    void set_stays_on_top(bool on);

    EditorPaths paths_;
    EditorTexts texts_;
    EditorConfig config_;
    LibraryStore store_;
    EditorDocument document_;
    std::unique_ptr<Questions> questions_;
    QRandomGenerator random_;
    QTimer rebuild_timer_;
    QString last_library_;

    QHash<QString, QAction*> actions_;
    QMenu* entity_menu_ = nullptr;
    QMenu* attribute_menu_ = nullptr;
    QList<QAction*> recent_actions_;
    QTabWidget* pages_ = nullptr;
    QWidget* blank_page_ = nullptr;
    EntityPage* entity_page_ = nullptr;
    StatesPage* states_page_ = nullptr;
    QLabel* status_ = nullptr;
    bool trial_running_ = false;
};

} // namespace formwright
