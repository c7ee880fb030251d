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
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("SelectionMenu"));
    for (const char* key : {"Copy", "Shift", "Delete"}) {
        QAction* a = menu->addAction(text(QStringLiteral("SheetEditing"), QString::fromLatin1(key)));
        a->setObjectName(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [this, key] {
            const QLatin1String name(key);
            if (name == QLatin1String("Delete"))
                delete_selection();
            else if (name == QLatin1String("Shift"))
                enter_move_mode();
            else
                emit sheet_command(QString::fromLatin1(key));
        });
    }
    popup(menu, screen);
}

void SheetScene::open_attribute_choice(Slider& slider)
{
    ChoiceListMode::open(*this, slider, false);
}

} // namespace tessary
