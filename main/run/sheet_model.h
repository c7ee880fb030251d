#pragma once
// SheetModel: the display-free heart of a model sheet: its objects, its
// relations and the run engine that drives them. The sheet window hosts it
// (and its timer); tests build models with it directly.

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "run/run_engine.h"

#include <memory>

namespace tessary {

class Notifier;

class SheetModel final : public SheetHost {
public:
    explicit SheetModel(Notifier& notifier, HistorySink* history = nullptr, RunTimer* timer = nullptr);
    ~SheetModel() override;
    SheetModel(const SheetModel&) = delete;
    SheetModel& operator=(const SheetModel&) = delete;

    SheetObjectList& objects() { return objects_; }
    SheetRelationList& relations() { return relations_; }
    RunEngine& engine() { return engine_; }
    Notifier& notifier() { return *notifier_; }

    SheetObject& add_object(Prototype* prototype, int x = 0, int y = 0);
    SheetRelation& add_relation(Prototype* prototype, int x = 0, int y = 0);
    // Lets every relation go of the object, then destroys it.
    void delete_object(SheetObject* object);
    AttachOutcome attach(SheetRelation& relation, const RelationMember& target)
    {
        return relations_.attach(relation, target);
    }

    // SheetHost
    bool propagate_slider_change(Slider& slider) override { return engine_.update_sliders(slider); }
    void slider_going(Slider& slider) override { relations_.detach_slider(&slider); }
    int engine_resolution() const override { return engine_.resolution(); }
    HistorySink* history() override { return history_; }
    void slider_attribute_changed(Slider& slider) override { relations_.keep_discrete_in_step(slider); }

private:
    Notifier* notifier_;
    HistorySink* history_;
    SheetObjectList objects_;
    SheetRelationList relations_;
    RunEngine engine_;
};

} // namespace tessary
