/*
 * Wires the object list, the relation list and the run engine to one history sink, and on deletion
 * has the relations let go of an object and its sliders before the object is destroyed.
 */
#include "run/sheet_model.h"

namespace tessary {

SheetModel::SheetModel(Notifier& notifier, HistorySink* history, RunTimer* timer)
    : notifier_(&notifier)
    , history_(history)
    , objects_(history)
    , relations_(history)
    , engine_(objects_, relations_, history, timer)
{
    // Relations hold bare slider pointers; through this callback their list can ask the object
    // list which object owns one.
    relations_.set_slider_owner_lookup([this](const Slider* s) { return objects_.owner_of(s); });
}

SheetModel::~SheetModel()
{
    // Relations point at sliders of the objects: they go first.
    relations_.remove_all();
    objects_.remove_all();
}

SheetObject& SheetModel::add_object(Prototype* prototype, int x, int y)
{
    return objects_.append(std::make_unique<SheetObject>(*this, prototype, x, y));
}

SheetRelation& SheetModel::add_relation(Prototype* prototype, int x, int y)
{
    return relations_.append(std::make_unique<SheetRelation>(prototype, x, y, history_));
}

void SheetModel::delete_object(SheetObject* object)
{
    if (object == nullptr || !objects_.contains(object)) {
        return;
    }
    for (int i = 0; i < object->sliders().count(); ++i) {
        relations_.detach_slider(object->sliders().get(i));
    }
    relations_.detach_object(object);
    objects_.remove(object);
}

} // namespace tessary
