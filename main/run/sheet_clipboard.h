#pragma once
// Copy and paste of sheet objects and relations. A copy keeps its own
// clones of the prototypes and refers to members by their place in the
// copy (object and attribute, or relation), never to the originals, so a
// source deleted before the paste does no harm. Each copy pastes once;
// every paste of a run lands 5 pixels further away than the one before.

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace tessary {

class Prototype;
class SheetModel;
class SheetObject;
class SheetRelation;

class SheetClipboard {
public:
    // Where the first paste lands from the copied objects; relations are
    // placed a further `relation_offset` away.
    static constexpr int first_offset = 155;
    static constexpr int offset_step = 5;
    static constexpr int relation_offset = 50;

    SheetClipboard();
    ~SheetClipboard();
    SheetClipboard(const SheetClipboard&) = delete;
    SheetClipboard& operator=(const SheetClipboard&) = delete;

    // Replaces the clipboard with copies of `objects` and of `relations`
    // (logical relations are left out).
    void copy(const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations);
    bool empty() const { return objects_.empty() && relations_.empty(); }

    struct Pasted {
        std::vector<SheetObject*> objects;
        std::vector<SheetRelation*> relations;
    };
    // Adds the copies to `model` (discrete entities stay behind) with their
    // members re-attached among the copies, and empties the clipboard.
    Pasted paste(SheetModel& model);

private:
    struct ObjectCopy;
    struct RelationCopy;
    std::vector<ObjectCopy> objects_;
    std::vector<RelationCopy> relations_;
    int counter_ = 0;
};

} // namespace tessary
