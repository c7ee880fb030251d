/*
 * Builds the entity card and keeps it in step with an entity that belongs to someone else. Data
 * comes in through show_entity(), which fills the fields; what the user does goes out as signals,
 * and nothing here writes to the entity. Since filling the description looks like typing to Qt,
 * showing_ marks the time when changes must not be reported. The picture is decoded again just
 * when its path differs from the one last shown.
 */
#include "editor/app/entity_page.h"

#include "editor/core/editor_texts.h"
#include "editor/core/picture_import.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace formwright {

// A click counts when the left button is released over the label, so dragging off the picture
// before letting go cancels it.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

EntityPage::EntityPage(const EditorTexts& texts, QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
{
    card_ = new QWidget;
    card_->setObjectName(QStringLiteral("card"));
    card_->setAutoFillBackground(true);
    card_->setFixedWidth(380);
    auto* title = new QLabel(texts.text(19));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("entity_name"));
    name_->setPlaceholderText(texts.text(22));
    picture_ = new ClickableLabel;
    picture_->setObjectName(QStringLiteral("entity_picture"));
    picture_->setFixedSize(107, 107);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setWordWrap(true);
    picture_->setFrameShape(QFrame::Box);
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->setToolTip(texts.text(201));
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("entity_description"));
    description_->setPlaceholderText(texts.text(103));
    description_->setFixedHeight(107);
    attributes_ = new QListWidget;
    attributes_->setObjectName(QStringLiteral("attributes"));
    attributes_->setContextMenuPolicy(Qt::CustomContextMenu);
    attributes_->setMinimumHeight(120);

    auto* grid = new QGridLayout(card_);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(picture_, 2, 0);
    grid->addWidget(description_, 2, 1);
    grid->addWidget(new QLabel(texts.text(62)), 3, 0, 1, 2);
    grid->addWidget(attributes_, 4, 0, 1, 2);

    auto* outer = new QGridLayout(this);
    outer->addWidget(card_, 0, 0, Qt::AlignCenter);

    // textEdited is sent for the user's typing but not for setText(), so the name needs no guard.
    // The description has just textChanged, which fires for both, hence the test of showing_
    // below.
    connect(name_, &QLineEdit::textEdited, this, &EntityPage::name_edited);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            emit description_edited(description_->toPlainText());
    });
    connect(picture_, &ClickableLabel::clicked, this, &EntityPage::picture_clicked);
    connect(attributes_, &QListWidget::itemActivated, this, &EntityPage::edit_attribute_requested);
    // For a scroll area Qt gives this position in viewport coordinates, so the viewport must map
    // it to the screen. Adding is possible on an empty list, while editing and removing need a
    // current row.
    connect(attributes_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* edit = menu.addAction(texts_.text(69));
        QAction* add = menu.addAction(texts_.text(70));
        QAction* remove = menu.addAction(texts_.text(71));
        edit->setEnabled(attributes_->currentRow() >= 0);
        remove->setEnabled(attributes_->currentRow() >= 0);
        // A menu closed without a choice returns null, which equals none of the three actions, so
        // nothing is sent.
        QAction* chosen = menu.exec(attributes_->viewport()->mapToGlobal(at));
        if (chosen == edit)
            emit edit_attribute_requested();
        else if (chosen == add)
            emit add_attribute_requested();
        else if (chosen == remove)
            emit delete_attribute_requested();
    });
}

// Null empties the card. Both ways out must reset showing_, or later edits of the description
// would go unreported.
void EntityPage::show_entity(const Entity* entity)
{
    showing_ = true;
    if (!entity) {
        name_->clear();
        description_->clear();
        attributes_->clear();
        picture_->clear();
        shown_picture_.clear();
        showing_ = false;
        return;
    }
    // Writing the same text again would move the cursor, which would disturb the user when an edit
    // comes back from the document. The description is compared for the same reason.
    if (name_->text() != entity->name)
        name_->setText(entity->name);
    if (description_->toPlainText() != entity->description)
        description_->setPlainText(entity->description);
    if (entity->picture_path.isEmpty()) {
        picture_->setPixmap({});
        picture_->setText(texts_.text(25));
        // Forgetting the path makes the same picture load again if it is chosen after having been
        // removed.
        shown_picture_.clear();
    } else if (shown_picture_ != entity->picture_path) {
        const QImage image = load_picture_bounded(entity->picture_path);
        if (image.isNull()) {
            picture_->setText(texts_.text(108));
        } else {
            // 105 pixels plus the one-pixel frame on both sides fill the fixed 107. A picture of
            // 200 by 100 becomes 105 by 52.
            picture_->setPixmap(
                QPixmap::fromImage(image.scaled(105, 105, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        // Remembered after a failed load too, so an unreadable picture is not decoded again at
        // each refresh.
        shown_picture_ = entity->picture_path;
    }
    // The row is saved because clear() loses it, and a missing row (-1) counts as 0. If the last
    // of four attributes was current and is deleted, row 3 is cut to row 2 of the remaining three.
    const int current = std::max(0, attributes_->currentRow());
    attributes_->clear();
    for (const Attribute& attribute : entity->attributes)
        attributes_->addItem(attribute.name);
    if (attributes_->count() > 0)
        attributes_->setCurrentRow(std::min(current, attributes_->count() - 1));
    attributes_->setVisible(entity->has_attributes());
    showing_ = false;
}

// Gives -1 when no attribute is current, so callers must test before using it as an index.
int EntityPage::selected_attribute() const
{
    return attributes_->currentRow();
}

// Covers the whole page; the card stays readable on top because it fills its own background.
void EntityPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xe8, 0xf0, 0xfa));
    gradient.setColorAt(1, QColor(0x8a, 0xa8, 0xd0));
    painter.fillRect(rect(), gradient);
    QWidget::paintEvent(event);
}

} // namespace formwright
