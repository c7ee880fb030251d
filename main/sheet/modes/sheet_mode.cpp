/*
 * Supplies the defaults of a gesture, under which every event is left to the scene, and the
 * shortcuts through which modes reach the scene.
 */
#include "sheet/modes/sheet_mode.h"

#include "sheet/modes/select_mode.h"
#include "sheet/sheet_scene.h"

#include <memory>

namespace tessary {

bool SheetMode::press(QGraphicsSceneMouseEvent&)
{
    return false;
}

bool SheetMode::move(QGraphicsSceneMouseEvent&)
{
    return false;
}

bool SheetMode::release(QGraphicsSceneMouseEvent&)
{
    return false;
}

bool SheetMode::double_click(QGraphicsSceneMouseEvent&)
{
    return false;
}

bool SheetMode::key(QKeyEvent&)
{
    return false;
}

bool SheetMode::context_menu(QGraphicsSceneContextMenuEvent&)
{
    return false;
}

SheetModel& SheetMode::model() const
{
    return scene_->model();
}

void SheetMode::push(QUndoCommand* step) const
{
    scene_->push_step(step);
}

QGraphicsItem* SheetMode::thing_at(QPointF at) const
{
    return scene_->thing_at(at);
}

// Installs a fresh select mode at once, so a caller that opens another mode must do so after this
// call.
void SheetMode::done() const
{
    scene_->set_mode(std::make_unique<SelectMode>(*scene_));
}

} // namespace tessary
