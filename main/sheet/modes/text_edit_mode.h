#pragma once
// TextEditMode: the in-place editor over an abstract object or a labelled
// link. Enter keeps, Escape restores, Shift+Enter starts a new line; a
// press outside the box or the loss of the focus keeps. An empty box keeps
// the old text. A kept change is one undo step.

#include "sheet/modes/sheet_mode.h"

#include <QRectF>

#include <memory>

namespace tessary {

class SheetObject;
class SheetRelation;
class SheetTextEditor;

class TextEditMode final : public SheetMode {
public:
    // Null when `item` has no text to edit.
    static std::unique_ptr<TextEditMode> open(SheetScene& scene, QGraphicsItem* item);
    TextEditMode(SheetScene& scene, SheetObject* object, SheetRelation* relation, const QRectF& area);
    ~TextEditMode() override;
    Kind kind() const override { return Kind::TextEdit; }
    bool press(QGraphicsSceneMouseEvent& event) override;
    bool double_click(QGraphicsSceneMouseEvent& event) override;
    void items_going() override;

    QGraphicsItem* editor() const;
    // Selects the whole text and takes the keys.
    void focus();
    void close(bool keep);

private:
    SheetObject* object_;
    SheetRelation* relation_;
    SheetTextEditor* editor_;
};

} // namespace tessary
