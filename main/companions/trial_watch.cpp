#include "companions/trial_watch.h"

namespace tessary {

TrialWatch::TrialWatch(SheetModel& model, Send send)
    : model_(&model)
    , send_(std::move(send))
{
}

void TrialWatch::watch(const QString& guid)
{
    guid_ = guid;
    last_.clear();
}

int TrialWatch::look()
{
    if (guid_.isEmpty())
        return 0;
    int sent = 0;
    std::map<unsigned, Pairs> seen;
    SheetObjectList& objects = model_->objects();
    for (int i = 0; i < objects.count(); ++i) {
        const SheetObject* object = objects.get(i);
        if (!object || !object->prototype() || object->prototype()->get_guid() != guid_)
            continue;
        Pairs pairs = object->state_combination();
        if (pairs.empty())
            continue;
        const auto before = last_.find(object->serial);
        // An object seen for the first time is only noted: the editor's grid
        // moves when the teacher changes a value, not when the object lands.
        if (before != last_.end() && before->second != pairs) {
            send_(pairs);
            ++sent;
        }
        seen[object->serial] = std::move(pairs);
    }
    last_ = std::move(seen);
    return sent;
}

} // namespace tessary
