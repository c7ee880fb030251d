#pragma once
// The binding between a sheet model and the records of a model file.
//
// capture_model() hands out the running ids (each object's id, then the save
// ids of its sliders that show an attribute, then every relation's file id),
// stores them in the model and returns the records of every stream but the
// notepad. restore_model() builds a sheet model from records: objects with
// their sliders, then relations with their kind blocks and members.
//
// Restoring treats the records as outside input. A member reference is
// looked up only among things of the member kind the relation expects
// (sliders, objects or relations), and ids that are duplicated, references
// to the relation itself, chains of relations that loop, attribute indexes
// or value indexes out of range, positions outside 1..70, numbers that are
// not finite and ranges whose minimum exceeds their maximum are refused.
// Relations are checked completely before the first one is created, so a
// refused record never leaves a relation with a half-made or dangling member.

#include "documents/model_codec.h"
#include "documents/model_records.h"
#include "model/modelling_globals.h"

#include <QString>

#include <functional>
#include <optional>

namespace tessary {

class PrototypeLookup;
class SheetModel;

struct CapturedModel {
    ModelRecords records; // notepad texts are left empty
    int objects_and_sliders = 0; // running ids given to objects and sliders
    int relations = 0;
};

// Gives the model's objects, sliders and relations their running ids and
// describes them as records. `background_path` goes into the sheet record.
CapturedModel capture_model(SheetModel& model, const QString& background_path = {});

// Told now and then how many of `total` records a long load has made; empty:
// nobody listens. Runs on the loading thread, between records.
using LoadProgress = std::function<void(int done, int total)>;

struct RestoreResult {
    bool ok = false;
    // The trace line of the stage that failed ("Failed to load Objects").
    QString trace;
    // What exactly was wrong ("relation 4: member 2 refers to object 0, not
    // to a slider").
    QString detail;
    // An entity of the model is in none of the loaded libraries.
    bool missing_entity = false;
    int objects = 0;
    int relations = 0;
};

// Checks the object records as restore_objects() would on an empty sheet,
// without making anything.
RestoreResult check_objects(const std::vector<ObjectRecord>& records, const PrototypeLookup& prototypes);

// Adds the objects of `records` to `model` (which the caller has cleared).
// Stops at the first record that is refused; the objects before it stay.
RestoreResult restore_objects(const std::vector<ObjectRecord>& records, SheetModel& model,
    const PrototypeLookup& prototypes, const LoadProgress& progress = {});

// Checks the relation records as restore_relations() would after the
// objects of `objects` were restored on an empty sheet, without making
// anything.
RestoreResult check_relations(const std::vector<ObjectRecord>& objects, const std::vector<RelationRecord>& relations,
    const PrototypeLookup& prototypes);

// Adds the relations of `records`, resolving their members among the objects
// already in `model` and among the relations of `records`. Every record is
// checked first; when one is refused no relation is added.
RestoreResult restore_relations(const std::vector<RelationRecord>& records, SheetModel& model,
    const PrototypeLookup& prototypes, const LoadProgress& progress = {});

// Objects, then relations.
RestoreResult restore_model(const ModelRecords& records, SheetModel& model, const PrototypeLookup& prototypes);

// The mode switches that taking these relations in `current` mode needs, in
// the order of the relations: each time a relation belongs to the other
// mode than the one reached so far, the mode it switches to. Empty: every
// relation belongs to the current mode.
std::vector<ModellingMode> mode_switches(const std::vector<RelationRecord>& records, ModellingMode current);

// The record kinds that decoding needs, answered from the prototypes that
// the palettes hold.
class PrototypeRecordKinds final : public RecordKinds {
public:
    explicit PrototypeRecordKinds(const PrototypeLookup& prototypes)
        : prototypes_(&prototypes)
    {
    }
    std::optional<int> object_kind(bool library, const QString& source) const override;
    std::optional<int> relation_kind(const QString& name) const override;

private:
    const PrototypeLookup* prototypes_;
};

} // namespace tessary
