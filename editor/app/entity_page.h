/*
 * Declares a view that holds no entity: show_entity() reads one through a const pointer and fills
 * the fields, and the user's wishes leave as signals for the owner to carry out.
 */
#pragma once
// The entity page: a card with the entity's name, picture, description and
// attribute list, centred on a gradient.

#include "entities/entity.h"

#include <QLabel>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace formwright {

class EditorTexts;

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class EntityPage : public QWidget {
    Q_OBJECT
public:
    EntityPage(const EditorTexts& texts, QWidget* parent);

    QLineEdit* name_edit() const { return name_; }
    ClickableLabel* picture_label() const { return picture_; }
    QPlainTextEdit* description_edit() const { return description_; }
    QListWidget* attribute_list() const { return attributes_; }

    // Shows the entity without sending edits back.
    void show_entity(const Entity* entity);
    // The current row, or -1 if there is none.
    int selected_attribute() const;

signals:
    void name_edited(const QString& name);
    void description_edited(const QString& text);
    void picture_clicked();
    void edit_attribute_requested();
    void add_attribute_requested();
    void delete_attribute_requested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Held by reference and read again whenever the context menu opens, so the texts must outlive
    // the page.
    const EditorTexts& texts_;
    QWidget* card_ = nullptr;
    QLineEdit* name_ = nullptr;
    ClickableLabel* picture_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QListWidget* attributes_ = nullptr;
    // Path of the picture last tried, even if it could not be read; empty when none is shown.
    QString shown_picture_;
    // True while show_entity() fills the fields, which keeps description_edited silent.
    bool showing_ = false;
};

} // namespace formwright
