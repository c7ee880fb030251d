/*
 * Lays a white text box over an abstract object or a labelled link and turns what is typed there
 * into an undoable command. open() decides whether an item has such a text, and the mode's
 * constructor puts the box into the scene. Keys and focus loss in the box, as well as presses
 * outside it, all lead to close(), which removes the box, ends the mode and pushes the change.
 * editor_ doubles as the open flag: it is null once closing has begun, so a second close() does
 * nothing.
 */
#include "sheet/modes/text_edit_mode.h"

#include "model/history_sink.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace tessary {

namespace {

bool is_abstract(const SheetObject& object)
{
    return object.kind() == SheetObject::Kind::Abstract;
}

// Either sign is enough: a prototype name starting with "Editable" admits a link whose text is
// still empty, and a non-empty first attribute admits a link of another name.
bool is_labelled_link(const SheetRelation& relation)
{
    const Prototype* p = relation.prototype();
    return relation.kind == RelationKind::Link && p && p->get_attributes().get(0)
        && (p->get_name().startsWith(QLatin1String("Editable")) || !p->get_attributes().get(0)->text.isEmpty());
}

} // namespace

class SheetTextEditor final : public QGraphicsTextItem {
public:
    SheetTextEditor(SheetScene& scene, const QString& text)
        : scene_(&scene)
    {
        setPlainText(text);
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setZValue(20);
        // Connected after setPlainText, so a longer text opens uncut and is trimmed at the first
        // edit. characterCount() includes the closing paragraph separator, hence the - 1. The
        // excess goes from the end, not from the cursor: three characters pasted into the middle
        // of a full text push out its last three. The removal fires contentsChanged again, which
        // then finds the length at the limit and stops.
        connect(document(), &QTextDocument::contentsChanged, document(), [this] {
            if (document()->characterCount() - 1 > max_text_length) {
                QTextCursor cursor(document());
                cursor.movePosition(QTextCursor::End);
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor,
                    document()->characterCount() - 1 - max_text_length);
                cursor.removeSelectedText();
            }
        });
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        // The base class paints no background of its own, so without this fill the picture below
        // would show through the letters.
        painter->fillRect(boundingRect(), Qt::white);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(boundingRect());
        QGraphicsTextItem::paint(painter, option, widget);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close_box(false);
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !(event->modifiers() & Qt::ShiftModifier)) {
            close_box(true);
            return;
        }
        QGraphicsTextItem::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class handles the event first, while the item is still in the scene; close_box
        // may take it out.
        QGraphicsTextItem::focusOutEvent(event);
        close_box(true);
    }

private:
    // The box may outlive its mode by a moment (it is deleted later).
    void close_box(bool keep)
    {
        // The comparison also fails when the mode is already closing, since editor() is then null,
        // and when a newer mode has a box of its own.
        if (auto* mode = scene_->mode_as<TextEditMode>(); mode && mode->editor() == this)
            mode->close(keep);
    }
    SheetScene* scene_;
};

// Passes exactly one of object and relation; the constructor and close() take a null object to
// mean that the relation is there to be read.
std::unique_ptr<TextEditMode> TextEditMode::open(SheetScene& scene, QGraphicsItem* item)
{
    if (!item)
        return nullptr;
    if (item->type() == static_cast<int>(ItemType::Object)) {
        auto* object_item = static_cast<ObjectItem*>(item);
        if (!is_abstract(object_item->object()))
            return nullptr;
        return std::make_unique<TextEditMode>(scene, &object_item->object(), nullptr, object_item->picture_rect());
    }
    if (item->type() == static_cast<int>(ItemType::Relation)) {
        auto* relation_item = static_cast<RelationItem*>(item);
        if (!is_labelled_link(relation_item->relation()))
            return nullptr;
        return std::make_unique<TextEditMode>(
            scene, nullptr, &relation_item->relation(), relation_item->picture_rect());
    }
    return nullptr;
}

TextEditMode::TextEditMode(SheetScene& scene, SheetObject* object, SheetRelation* relation, const QRectF& area)
    : SheetMode(scene)
    , object_(object)
    , relation_(relation)
    , editor_(new SheetTextEditor(scene, object ? object_text(*object) : link_label(*relation)))
{
    // Narrow pictures still get a usable box: a width of 40 becomes 60, while 200 stays 200.
    editor_->setTextWidth(std::max<qreal>(area.width(), 60));
    editor_->setPos(area.topLeft());
    scene.addItem(editor_);
}

TextEditMode::~TextEditMode()
{
    // Left without closing (the scene goes): nothing is kept.
    if (editor_) {
        scene().removeItem(editor_);
        delete editor_;
    }
}

QGraphicsItem* TextEditMode::editor() const
{
    return editor_;
}

void TextEditMode::focus()
{
    // With everything selected, the first key typed replaces the old text.
    QTextCursor all(editor_->document());
    all.select(QTextCursor::Document);
    editor_->setTextCursor(all);
    editor_->setFocus();
}

void TextEditMode::close(bool keep)
{
    SheetTextEditor* editor = editor_;
    if (!editor)
        return;
    // Cleared before the box is removed, because removing a focused item can send it a focus-out
    // event that leads back here. The box is deleted later since its own key or focus handler may
    // be what is calling.
    editor_ = nullptr;
    const QString typed = editor->toPlainText();
    const QString old = object_ ? object_text(*object_) : link_label(*relation_);
    SheetScene& sheet = scene();
    editor->deleteLater();
    sheet.removeItem(editor);
    if (&sheet.mode() == this)
        done();
    // An empty box keeps the old text.
    if (keep && !typed.isEmpty() && typed != old) {
        record_history(model().history(),
            text(QStringLiteral("History"),
                object_ ? QStringLiteral("Comment Object") : QStringLiteral("Comment Relation"))
                + QLatin1Char('\t') + typed);
        // The new text reaches the object or link through this command's redo; nothing above
        // writes it.
        push(new TextCommand(sheet, object_, relation_, typed));
    }
}

// A press outside both ends the edit and goes on to the mode that follows, so one click is enough
// to start the next gesture.
bool TextEditMode::press(QGraphicsSceneMouseEvent& event)
{
    if (editor_ && editor_->sceneBoundingRect().contains(event.scenePos()))
        return false; // the editor's own
    SheetScene& sheet = scene();
    close(true);
    return sheet.mode().press(event);
}

bool TextEditMode::double_click(QGraphicsSceneMouseEvent& event)
{
    event.accept();
    return true;
}

// Must run while the object or relation still exists, because close() reads its old text even when
// nothing is kept.
void TextEditMode::items_going()
{
    close(false);
}

} // namespace tessary
