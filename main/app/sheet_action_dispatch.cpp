// The commands chosen in the sheet's menus, carried out by kind. The menus
// post them after they have closed, so the thing a command is for may have
// gone in between (an undo, a run that ended): such a command does nothing.

#include "app/sheet_commands.h"

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"

namespace tessary {

void SheetCommands::carry_out(SheetAction action, SheetObject* object)
{
    if (object == nullptr || model_->objects().index_of(object) < 0)
        return;
    switch (action) {
    case SheetAction::Information:
        object_information(*object);
        break;
    case SheetAction::Copy:
        copy_parts({object}, {});
        break;
    case SheetAction::Delete:
        ask_delete_object(*object);
        break;
    default:
        break; // not an object's command
    }
}

void SheetCommands::carry_out(SheetAction action, SheetRelation* relation)
{
    if (relation == nullptr || model_->relations().index_of(relation) < 0)
        return;
    switch (action) {
    case SheetAction::FormulaEntry:
        formula(*relation);
        break;
    case SheetAction::Coefficients:
        coefficients(*relation);
        break;
    case SheetAction::Constants:
        constants(*relation);
        break;
    case SheetAction::Condition:
        condition(*relation);
        break;
    case SheetAction::Copy:
        copy_parts({}, {relation});
        break;
    case SheetAction::Delete:
        ask_delete_relation(*relation);
        break;
    default:
        break; // not a relation's command
    }
}

void SheetCommands::carry_out(SheetAction action, Slider* slider)
{
    if (slider == nullptr || owner_of(*slider) == nullptr)
        return;
    switch (action) {
    case SheetAction::ChangeRange:
        change_range(*slider);
        break;
    case SheetAction::ToggleValues:
        toggle_values(*slider);
        break;
    case SheetAction::AttributeInformation:
        attribute_information(*slider);
        break;
    default:
        break; // not a slider's command
    }
}

void SheetCommands::carry_out(SheetAction action)
{
    switch (action) {
    case SheetAction::Paste:
        paste();
        break;
    case SheetAction::Background:
        choose_background();
        break;
    case SheetAction::HideBackground:
        hide_background();
        break;
    case SheetAction::CopySelection:
        copy();
        break;
    case SheetAction::MoveSelection:
        scene_->enter_move_mode();
        break;
    case SheetAction::DeleteSelection:
        scene_->delete_selection();
        break;
    default:
        break; // a command of one thing, not of the sheet
    }
}

} // namespace tessary
