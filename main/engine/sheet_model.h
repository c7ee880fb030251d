#pragma once
// SheetModel: the display-free heart of a model sheet: its objects, its
// relations and the run engine that drives them. The sheet window hosts it
// (and its timer); tests build models with it directly.

#include "engine/run_engine.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"

#include <memory>

namespace tessary {

class SheetModel final : public SheetHost {
public:
    explicit SheetModel(Notifier& notifier, HistorySink* history = nullptr, RunTimer* timer = nullptr);
    ~SheetModel() override;
    SheetModel(const SheetModel&) = delete;
    SheetModel& operator=(const SheetModel&) = delete;

    SheetObjectList& objects() { return objects_; }
    CSheetRelationList& relations() { return relations_; }
    RunEngine& engine() { return engine_; }
    Notifier& notifier() { return *notifier_; }

    CSheetObject& add_object(CPrototype* prototype, int x = 0, int y = 0);
    CSheetRelation& add_relation(CPrototype* prototype, int x = 0, int y = 0);
    // Lets every relation go of the object, then destroys it.
    void delete_object(CSheetObject* object);
    AttachOutcome attach(CSheetRelation& relation, const RelationMember& target)
    {
        return relations_.attach(relation, target, *notifier_);
    }

    // SheetHost
    bool PropagateSliderChange(CSlider& slider) override { return engine_.G_UpdateSliders(slider); }
    void SliderGoing(CSlider& slider) override { relations_.detach_slider(&slider); }
    int EngineResolution() const override { return engine_.resolution(); }
    HistorySink* History() override { return history_; }

private:
    Notifier* notifier_;
    HistorySink* history_;
    SheetObjectList objects_;
    CSheetRelationList relations_;
    RunEngine engine_;
};

} // namespace tessary
