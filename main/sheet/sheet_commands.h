#pragma once
// The undo steps of the sheet. Each calls the display-free edits of
// run/sheet_edits and then tells the scene what changed. Objects and
// relations an undo takes off the sheet live on in the step, so that every
// step keeps pointing at the very things it changed.

#include "documents/model_file.h"
#include "run/parameter_snapshot.h"
#include "run/sheet_edits.h"

#include <QImage>
#include <QPoint>
#include <QUndoCommand>

#include <memory>
#include <vector>

namespace tessary {

class SheetScene;

// A new object from a palette (the object is already on the sheet).
class PlaceObjectCommand final : public QUndoCommand {
public:
    PlaceObjectCommand(SheetScene& scene, SheetObject& object);
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    SheetObject* object_;
    std::unique_ptr<SheetObject> kept_;
    bool first_ = true;
};

// A relation and the members attached in one gesture, or only members
// attached later to a relation already on the sheet.
class AttachCommand final : public QUndoCommand {
public:
    struct Step {
        RelationMember target;
        AttachRecord record;
    };
    AttachCommand(SheetScene& scene, SheetRelation& relation, bool placed, std::vector<Step> steps);
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    SheetRelation* relation_;
    bool placed_;
    std::vector<Step> steps_;
    std::unique_ptr<SheetRelation> kept_;
    bool first_ = true;
};

// Objects and relations moved to new places.
class MoveCommand final : public QUndoCommand {
public:
    struct Move {
        SheetObject* object = nullptr;
        SheetRelation* relation = nullptr;
        QPoint from;
        QPoint to;
    };
    MoveCommand(SheetScene& scene, std::vector<Move> moves);
    void undo() override;
    void redo() override;

private:
    void apply(bool forward);
    SheetScene* scene_;
    std::vector<Move> moves_;
    bool first_ = true;
};

// Objects and relations deleted with the relations that hang on them.
// `text` names the step; empty: "Delete".
class DeleteCommand final : public QUndoCommand {
public:
    DeleteCommand(SheetScene& scene, std::vector<SheetObject*> objects, std::vector<SheetRelation*> relations,
        const QString& text = {});
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    std::vector<SheetObject*> objects_;
    std::vector<SheetRelation*> relations_;
    RemovedParts removed_;
};

// The text of a frame, a cloud or a labelled link.
class TextCommand final : public QUndoCommand {
public:
    TextCommand(SheetScene& scene, SheetObject* object, SheetRelation* relation, QString text);
    void undo() override;
    void redo() override;

private:
    void set(const QString& text);
    SheetScene* scene_;
    SheetObject* object_;
    SheetRelation* relation_;
    QString old_;
    QString new_;
};

// A relation's parameters as one of its dialogs left them (coefficients,
// constant values, conditions, formula) or as the constant control was set.
// The change is already made; the first redo does nothing.
class RelationParametersCommand final : public QUndoCommand {
public:
    RelationParametersCommand(
        SheetScene& scene, SheetRelation& relation, RelationParameters before, const QString& text);
    void undo() override;
    void redo() override;

private:
    void apply(const RelationParameters& parameters);
    SheetScene* scene_;
    SheetRelation* relation_;
    RelationParameters before_;
    RelationParameters after_;
    bool first_ = true;
};

// A numeric attribute's range and start value from the range dialog.
class AttributeRangeCommand final : public QUndoCommand {
public:
    AttributeRangeCommand(SheetScene& scene, Slider& slider, AttributeRangeState before, const QString& text);
    void undo() override;
    void redo() override;

private:
    void apply(const AttributeRangeState& state);
    SheetScene* scene_;
    Slider* slider_;
    AttributeRangeState before_;
    AttributeRangeState after_;
    bool first_ = true;
};

// Objects and relations a paste placed (already on the sheet); undo takes
// them off again and keeps them.
class PasteCommand final : public QUndoCommand {
public:
    PasteCommand(SheetScene& scene, std::vector<SheetObject*> objects, std::vector<SheetRelation*> relations);
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    std::vector<SheetObject*> objects_;
    std::vector<SheetRelation*> relations_;
    RemovedParts removed_;
    bool first_ = true;
};

// The value box of a numeric slider shown or hidden.
class ShowValuesCommand final : public QUndoCommand {
public:
    ShowValuesCommand(SheetScene& scene, Slider& slider);
    void undo() override { flip(); }
    void redo() override { flip(); }

private:
    void flip();
    SheetScene* scene_;
    Slider* slider_;
};

// The sign of a relation's arrow flipped ("+" and "-").
class SignCommand final : public QUndoCommand {
public:
    SignCommand(SheetScene& scene, SheetRelation& relation);
    void undo() override { flip(); }
    void redo() override { flip(); }

private:
    void flip();
    SheetScene* scene_;
    SheetRelation* relation_;
};

// The background picture of the sheet and the path the model saves.
struct SheetBackground {
    QString path; // empty: none shown
    QImage picture;
};

class BackgroundCommand final : public QUndoCommand {
public:
    // `document` keeps the path the model file saves; it outlives the steps.
    BackgroundCommand(
        SheetScene& scene, ModelDocument& document, SheetBackground before, SheetBackground after, const QString& text);
    void undo() override { show(before_); }
    void redo() override { show(after_); }

private:
    void show(const SheetBackground& background);
    SheetScene* scene_;
    ModelDocument* document_;
    SheetBackground before_;
    SheetBackground after_;
};

} // namespace tessary
