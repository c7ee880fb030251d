#pragma once
// The editor's main window: menus, tool bar, the entity page and the states
// page over one EditorDocument. Commands are QActions; every change of the
// entity is an undoable command of the document.

#include "editor/app/questions.h"
#include "editor/core/editor_config.h"
#include "editor/core/editor_document.h"
#include "editor/core/editor_texts.h"
#include "editor/core/library_store.h"

#include <QHash>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTimer>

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void make_actions();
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
};

} // namespace formwright
