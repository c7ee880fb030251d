#pragma once
// The states page: the state grid (one row per attribute, one cell per
// state), the combination grid, and the picture list with its preview.
// View state (assign mode, selected cells, highlights) lives here; every
// change of the entity goes to the window as a signal.

#include "entities/entity.h"

#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include <memory>
#include <set>

class QPushButton;
class QThreadPool;

namespace formwright {

class CombinationModel;
class EditorTexts;

// The picture list: drags the selected files as URLs.
class PictureList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The combination grid: highlights the cells a drag of n pictures would fill.
class CombinationView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(const EditorTexts& texts, QWidget* parent);
    void show_picture(const QString& path);
    const QString& path() const { return path_; }

private:
    const EditorTexts& texts_;
    QString path_;
    QLabel* image_ = nullptr;
    QLabel* size_ = nullptr;
};

class StatesPage : public QWidget {
    Q_OBJECT
public:
    StatesPage(const EditorTexts& texts, QWidget* parent);
    ~StatesPage() override;

    QTableWidget* state_grid() const { return state_grid_; }
    CombinationView* combination_view() const { return combination_view_; }
    CombinationModel* combination_model() const { return combination_model_.get(); }
    PictureList* picture_list() const { return pictures_; }
    QPushButton* assign_button() const { return assign_; }
    PreviewWindow* preview() const { return preview_; }

    // Redraws the state grid from the entity (null empties it).
    void show_states(const Entity* entity);
    // The attribute and state of the current cell (-1 when none).
    int current_attribute() const;
    int current_state() const;
    void set_current(int attribute, int state);

    // Lists the pictures of `folder`; thumbnails are made off this thread.
    void set_folder(const QString& folder);
    const QString& folder() const { return folder_; }
    void set_thumbnail_view(bool thumbnails);

    bool assign_mode() const { return assign_mode_; }
    void enter_assign_mode(const QString& picture);
    void leave_assign_mode();
    const QString& chosen_picture() const { return chosen_picture_; }
    // Selected state cells, row by row, column by column.
    std::vector<StateRef> selected_states() const;
    // Marks the states of a combination (preview from the grid's pop-up).
    void mark_states(const std::vector<StateRef>& states);

signals:
    void picture_chosen(const QString& path);
    void assign_requested();
    void folder_requested();
    void preview_requested();
    void pictures_dropped(int row, int column, const QStringList& paths);
    void combination_preview_requested(int row, int column);
    void state_activated(int attribute, int state);

private:
    void cell_clicked(int row, int column);
    void make_thumbnails();
    void refresh_marks();

    const EditorTexts& texts_;
    const Entity* entity_ = nullptr;
    QTableWidget* state_grid_ = nullptr;
    CombinationView* combination_view_ = nullptr;
    std::unique_ptr<CombinationModel> combination_model_;
    PictureList* pictures_ = nullptr;
    QPushButton* assign_ = nullptr;
    QLabel* folder_label_ = nullptr;
    PreviewWindow* preview_ = nullptr;
    QString folder_;
    QString chosen_picture_;
    bool assign_mode_ = false;
    std::set<std::pair<int, int>> selected_; // (row, column) of state cells
    std::set<std::pair<int, int>> marked_;
    int thumbnail_generation_ = 0;
    std::unique_ptr<QThreadPool> thumbnail_pool_; // thumbnails are made off the UI thread
};

} // namespace formwright
