/*
 * Holds the undoable steps of the sheet; each changes the model first and then has the scene catch
 * up. Several commands describe a change that has already been made when they are pushed, so a
 * first_ flag makes them skip the redo that QUndoStack runs on push. DeleteCommand and TextCommand
 * have no such flag and do their work in that first redo. Commands refer to objects, relations and
 * sliders by pointer, so whatever an undo or a deletion takes out is kept inside the command for
 * putting back.
 */
#include "sheet/sheet_commands.h"

#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

namespace tessary {

namespace {

QString edit_text(const char* key)
{
    return text(QStringLiteral("SheetEditing"), QString::fromLatin1(key));
}

// "Place %1" with the name; a language file without the place appends it.
QString named(const char* key, const QString& name)
{
    // With the name "Pump", both "Place %1" and a bare "Place" give "Place Pump".
    const QString pattern = edit_text(key);
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(name) : pattern + QLatin1Char(' ') + name;
}

// Falls back from the caption to the name; without a prototype the command text simply ends in an
// empty name.
QString caption_of(Prototype* prototype)
{
    if (prototype == nullptr)
        return {};
    return prototype->get_caption().isEmpty() ? prototype->get_name() : prototype->get_caption();
}

} // namespace

PlaceObjectCommand::PlaceObjectCommand(SheetScene& scene, SheetObject& object)
    : scene_(&scene)
    , object_(&object)
{
    setText(named("Place", caption_of(object.prototype())));
}

void PlaceObjectCommand::undo()
{
    // Taking the object out moves its ownership into kept_, so object_ stays valid until redo
    // hands it back.
    kept_ = scene_->model().objects().take(object_);
    scene_->rebuild();
}

void PlaceObjectCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    scene_->model().objects().insert(scene_->model().objects().count(), std::move(kept_));
    scene_->object_added(*object_);
}

// `placed` tells whether the relation itself is new with this step. If so, undo removes it as
// well; otherwise it stays on the sheet and loses just the attachments listed in `steps`.
AttachCommand::AttachCommand(SheetScene& scene, SheetRelation& relation, bool placed, std::vector<Step> steps)
    : scene_(&scene)
    , relation_(&relation)
    , placed_(placed)
    , steps_(std::move(steps))
{
    setText(named(placed ? "Place" : "Attach", caption_of(relation.prototype())));
}

void AttachCommand::undo()
{
    SheetModel& model = scene_->model();
    // Each call takes off the latest attachment, so the steps must be undone backwards: A, B, C
    // come off as C, B, A. A placed relation leaves the model after that, with its attachments
    // already undone.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        detach_last(model, *relation_, step->record);
    if (placed_)
        kept_ = model.relations().take(relation_);
    scene_->rebuild();
}

void AttachCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    SheetModel& model = scene_->model();
    // The reverse of undo: the relation returns to the model before anything is attached to it,
    // and the steps then run in their first order.
    if (placed_)
        model.relations().insert(model.relations().count(), std::move(kept_));
    for (Step& step : steps_)
        attach_recorded(model, *relation_, step.target, step.record);
    if (placed_)
        scene_->relation_added(*relation_);
    else
        scene_->relation_changed(*relation_);
}

MoveCommand::MoveCommand(SheetScene& scene, std::vector<Move> moves)
    : scene_(&scene)
    , moves_(std::move(moves))
{
    setText(edit_text("Move"));
}

// Positions are absolute, not offsets, so repeated undo and redo cannot drift: a move from (10,
// 10) to (40, 20) is undone to exactly (10, 10). The scene is refreshed once, after everything has
// moved.
void MoveCommand::apply(bool forward)
{
    for (const Move& m : moves_) {
        const QPoint at = forward ? m.to : m.from;
        if (m.object)
            m.object->place(at.x(), at.y());
        if (m.relation)
            m.relation->place(at.x(), at.y());
    }
    scene_->refresh();
}

void MoveCommand::undo()
{
    apply(false);
}

void MoveCommand::redo()
{
    // The things already stand at their targets when the command is pushed.
    if (first_) {
        first_ = false;
        return;
    }
    apply(true);
}

// An empty `text` selects the default caption. The parts must still be in the model at this point,
// since the first redo is what removes them.
DeleteCommand::DeleteCommand(
    SheetScene& scene, std::vector<SheetObject*> objects, std::vector<SheetRelation*> relations, const QString& text)
    : scene_(&scene)
    , objects_(std::move(objects))
    , relations_(std::move(relations))
{
    setText(text.isEmpty() ? edit_text("Delete") : text);
}

void DeleteCommand::undo()
{
    restore_parts(scene_->model(), removed_);
    scene_->rebuild();
}

void DeleteCommand::redo()
{
    // Every redo removes by the same pointers, so this relies on restore_parts bringing back the
    // same objects, not copies. removed_ is filled anew each time.
    removed_ = remove_parts(scene_->model(), objects_, relations_);
    scene_->rebuild();
}

TextCommand::TextCommand(SheetScene& scene, SheetObject* object, SheetRelation* relation, QString text)
    : scene_(&scene)
    , object_(object)
    , relation_(relation)
    , new_(std::move(text))
{
    // Read from the model here, so the command has to be built before the text changes.
    old_ = object ? object_text(*object) : relation ? link_label(*relation) : QString();
    setText(edit_text("Text"));
}

// Whichever of the two pointers is set receives the text; undo and redo differ just in the string
// they pass.
void TextCommand::set(const QString& text)
{
    if (object_)
        set_object_text(*object_, text);
    if (relation_)
        set_link_label(*relation_, text);
    scene_->texts_changed();
}

void TextCommand::undo()
{
    set(old_);
}

void TextCommand::redo()
{
    set(new_);
}

// `before` must be captured by the caller ahead of the edit, while after_ is read from the
// relation here. The command therefore has to be built once the new parameters are in place, which
// is also why the first redo is skipped.
RelationParametersCommand::RelationParametersCommand(
    SheetScene& scene, SheetRelation& relation, RelationParameters before, const QString& text)
    : scene_(&scene)
    , relation_(&relation)
    , before_(std::move(before))
    , after_(capture_parameters(relation))
{
    setText(text);
}

void RelationParametersCommand::apply(const RelationParameters& parameters)
{
    // The parameters go back first, because the scene calls below work from the relation's current
    // state.
    restore_parameters(scene_->model(), *relation_, parameters);
    scene_->relation_changed(*relation_);
    scene_->refresh();
}

void RelationParametersCommand::undo()
{
    apply(before_);
}

void RelationParametersCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    apply(after_);
}

// Follows the same order as RelationParametersCommand: the old range comes from the caller, and
// the new one is read from the slider after the change.
AttributeRangeCommand::AttributeRangeCommand(
    SheetScene& scene, Slider& slider, AttributeRangeState before, const QString& text)
    : scene_(&scene)
    , slider_(&slider)
    , before_(before)
    , after_(capture_range(slider))
{
    setText(text);
}

void AttributeRangeCommand::apply(const AttributeRangeState& state)
{
    restore_range(*slider_, state);
    scene_->refresh();
}

void AttributeRangeCommand::undo()
{
    apply(before_);
}

void AttributeRangeCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    apply(after_);
}

// The mirror image of DeleteCommand: undo removes the parts and redo restores them. They are
// already on the sheet when the command is built, so removed_ is first filled by an undo, which
// precedes any redo that acts.
PasteCommand::PasteCommand(SheetScene& scene, std::vector<SheetObject*> objects, std::vector<SheetRelation*> relations)
    : scene_(&scene)
    , objects_(std::move(objects))
    , relations_(std::move(relations))
{
    setText(edit_text("Paste"));
}

void PasteCommand::undo()
{
    removed_ = remove_parts(scene_->model(), objects_, relations_);
    scene_->rebuild();
}

void PasteCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    restore_parts(scene_->model(), removed_);
    scene_->rebuild();
}

ShowValuesCommand::ShowValuesCommand(SheetScene& scene, Slider& slider)
    : scene_(&scene)
    , slider_(&slider)
{
    const Attribute* a = slider.attribute();
    // Names what the flip is about to do, so it must be built before the flip: while values are
    // shown, the text is "Hide values".
    setText(named(slider.show_values ? "Hide values" : "Show values", a != nullptr ? a->name : QString()));
}

// Its own inverse, so no earlier state is stored; calls must strictly alternate between doing and
// undoing. A slider without an item on the scene still has its setting changed.
void ShowValuesCommand::flip()
{
    slider_->show_values = !slider_->show_values;
    if (SliderItem* item = scene_->item_of(slider_))
        item->sync();
    scene_->refresh();
    scene_->update();
}

SignCommand::SignCommand(SheetScene& scene, SheetRelation& relation)
    : scene_(&scene)
    , relation_(&relation)
{
    setText(named("Sign", caption_of(relation.prototype())));
}

// Toggling twice restores the sign, so this too needs no saved state.
void SignCommand::flip()
{
    relation_->toggle_inverted();
    scene_->relation_changed(*relation_);
}

// Both backgrounds are held with their pictures, so switching between them does not read the file
// again.
BackgroundCommand::BackgroundCommand(
    SheetScene& scene, ModelDocument& document, SheetBackground before, SheetBackground after, const QString& text)
    : scene_(&scene)
    , document_(&document)
    , before_(std::move(before))
    , after_(std::move(after))
{
    setText(text);
}

// Sets the document's path and the scene's picture together so that they agree. An empty path
// means no background, and the scene then gets a null image whatever the picture holds.
void BackgroundCommand::show(const SheetBackground& background)
{
    document_->background_path = background.path;
    scene_->set_background_picture(background.path.isEmpty() ? QImage() : background.picture);
}

} // namespace tessary
