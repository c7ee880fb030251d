// SheetScene's sliders by hand: what the slider gestures (modes/) show to
// the rest of the program, and the menu after a band selected something.

#include "platform/language.h"
#include "sheet/modes/choice_list_mode.h"
#include "sheet/modes/probability_mode.h"
#include "sheet/modes/slider_drag_mode.h"
#include "sheet/sheet_scene.h"

#include <QMenu>

namespace tessary {

Slider* SheetScene::dragged_slider() const
{
    const SliderDragMode* drag = mode_as<SliderDragMode>();
    return drag ? drag->dragged() : nullptr;
}

QMenu* SheetScene::choice_list() const
{
    const ChoiceListMode* choice = mode_as<ChoiceListMode>();
    return choice ? choice->menu() : nullptr;
}

QWidget* SheetScene::probability_editor() const
{
    const ProbabilityMode* probability = mode_as<ProbabilityMode>();
    return probability ? probability->editor() : nullptr;
}

void SheetScene::open_selection_menu(QPoint screen)
{
    // Shift and Delete are the sheet's own; Copy fills the window's clipboard.
    popup(make_sheet_menu(band_entries(), QStringLiteral("SelectionMenu"), *this,
              [this](SheetAction action) {
                  if (action == SheetAction::DeleteSelection)
                      delete_selection();
                  else if (action == SheetAction::MoveSelection)
                      enter_move_mode();
                  else
                      emit sheet_action(action);
              }),
        screen);
}

void SheetScene::open_attribute_choice(Slider& slider)
{
    ChoiceListMode::open(*this, slider, false);
}

} // namespace tessary
