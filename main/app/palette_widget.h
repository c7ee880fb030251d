#pragma once
// PaletteWidget: one of the model window's two palettes. A tab per group of
// prototypes, a column of icons per tab, a status line naming the prototype
// under the mouse, and dragging an icon out carries the prototype to the
// sheet. The entity palette names library entities by name and the others
// by caption; the teacher's "…" button opens the library management.

#include <QListWidget>
#include <QWidget>

class QLabel;
class QTabWidget;
class QToolButton;

namespace tessary {

class ObjectList;
class Prototype;

// The icon column of one group.
class PaletteList final : public QListWidget {
    Q_OBJECT
public:
    PaletteList(ObjectList& group, bool relations, bool hint_by_name, QWidget* parent = nullptr);

    ObjectList& group() const { return *group_; }
    // What the status line shows for the prototype of row `row`.
    QString hint(int row) const;
    // Icons and column as large as the text asks (large text).
    void fit_to_text();

signals:
    void hovered(const QString& hint);

protected:
    void startDrag(Qt::DropActions actions) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ObjectList* group_;
    bool relations_;
    bool hint_by_name_;
};

class PaletteWidget final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Entities, Relations };

    PaletteWidget(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // Adds a tab for `group` titled `title`; returns its index.
    int add_group(const QString& title, ObjectList& group);
    void set_group_visible(const QString& title, bool visible);
    bool group_visible(const QString& title) const;
    QStringList visible_titles() const;
    QTabWidget* tabs() const { return tabs_; }
    QLabel* status_line() const { return status_; }
    PaletteList* list(const QString& title) const;
    // Shows `group` anew after its library was read again (a new tab at the
    // end when there was none); the tab keeps its place and stays current.
    void refresh_group(const QString& title, ObjectList& group);
    // Drops the tab of a library that is gone.
    void remove_group(const QString& title);
    // The teacher's button that opens the library management ("…").
    QToolButton* manage_button() const { return manage_; }

signals:
    void hint_changed(const QString& hint);
    // Enter (or a double click) on an icon of group `group`, row `row`: the
    // prototype is to be placed on the sheet.
    void place_requested(const QString& group, int row);

private:
    int index_of(const QString& title) const;

    Kind kind_;
    QTabWidget* tabs_;
    QLabel* status_;
    QToolButton* manage_ = nullptr;
};

} // namespace tessary
