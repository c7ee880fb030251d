#pragma once
// The edits a user makes on a sheet, each with what it takes to take it
// back: placing objects and relations, attaching members, moving, deleting
// with the relations' cascade, and texts. The sheet's undo commands call
// these; tests call them without a display. Objects and relations that an
// undo takes off the sheet are kept alive here, so that every pointer held
// elsewhere (other undo steps, the sheet's items) stays valid on redo.

#include "model/sheet_object.h"
#include "model/sheet_relation.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

namespace tessary {

class SheetModel;

// What an attach changed besides the member list, to restore it.
struct AttachRecord {
    int index = -1; // the member's place
    Attribute member_attribute{0, QString()}; // the relation's attribute for the member, before
    int attribute0_int_value = 0;
    bool result_linked = false;
    MemberRole slider_role = MemberRole::None;
    QString slider_attribute_name;
    SheetRelation* outer_of = nullptr; // the relation whose outer list grew
};

// Attaches under the rules; on success fills `record` for detach_last().
AttachOutcome attach_recorded(
    SheetModel& model, SheetRelation& relation, const RelationMember& target, AttachRecord& record);
// Takes the last attach back as the record describes it.
void detach_last(SheetModel& model, SheetRelation& relation, const AttachRecord& record);

// The state of every relation and slider that a delete may change.
class RemovedParts {
public:
    RemovedParts() = default;
    RemovedParts(const RemovedParts&) = delete;
    RemovedParts& operator=(const RemovedParts&) = delete;
    RemovedParts(RemovedParts&&) = default;
    RemovedParts& operator=(RemovedParts&&) = default;
    ~RemovedParts();

    int object_count() const { return static_cast<int>(objects_.size()); }
    int relation_count() const { return static_cast<int>(relations_.size()); }
    int slider_count() const { return static_cast<int>(sliders_.size()); }

private:
    friend RemovedParts remove_parts(SheetModel&, const std::vector<SheetObject*>&, const std::vector<SheetRelation*>&);
    friend RemovedParts remove_slider(SheetModel&, SheetObject&, Slider&);
    friend void restore_parts(SheetModel&, RemovedParts&);
    // Notes every relation's members and every slider's role.
    void capture(SheetModel& model);

    struct RelationState {
        SheetRelation* relation = nullptr;
        std::vector<RelationMember> members;
        std::vector<SheetRelation*> outer;
        bool result_linked = false;
        Slider* constant = nullptr;
    };
    struct SliderRole {
        Slider* slider = nullptr;
        MemberRole role = MemberRole::None;
    };
    std::vector<RelationState> states_;
    std::vector<SliderRole> roles_;
    // Kept alive while removed, with the place each had in its list.
    std::vector<std::pair<int, std::unique_ptr<SheetObject>>> objects_;
    std::vector<std::pair<int, std::unique_ptr<SheetRelation>>> relations_;
    struct KeptSlider {
        SheetObject* object = nullptr;
        int index = -1;
        bool locked = false;
        std::unique_ptr<Slider> slider;
    };
    std::vector<KeptSlider> sliders_;
};

// Deletes the objects and relations with the cascade of the relations that
// hang on them; what goes is kept in the result.
RemovedParts remove_parts(
    SheetModel& model, const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations);
// Takes `slider` off `object` ("Nothing" in its attribute choice): the
// relations that use it go, or lose it as their constant, as when the
// slider is destroyed; the slider and those relations are kept in the result.
RemovedParts remove_slider(SheetModel& model, SheetObject& object, Slider& slider);
// Puts everything back as it was before remove_parts() or remove_slider();
// `parts` is empty after.
void restore_parts(SheetModel& model, RemovedParts& parts);

// A text of an abstract object (attribute 0) or of a labelled link; the
// previous text is returned. Texts longer than `max_text_length` are cut.
inline constexpr int max_text_length = 255;
QString set_object_text(SheetObject& object, const QString& text);
QString set_link_label(SheetRelation& relation, const QString& text);
QString object_text(const SheetObject& object);
QString link_label(const SheetRelation& relation);

} // namespace tessary
