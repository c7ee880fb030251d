#pragma once
// AttachMode: the attach dialogue, in which a relation receives its members
// by clicks (or by keys, through the same calls). A dashed line runs from
// the relation to the pointer and the candidate the next click would attach
// is highlighted; highlight, keys and click all ask the model's one rule,
// check(). A refused click changes nothing and says why in the status line
// (the duplicate-relation refusals in a message box); the dialogue goes on.
// Escape ends it keeping every member attached: a relation that lacks
// required members goes, as an undo step. A right click deletes the
// half-built relation.

#include "sheet/modes/sheet_mode.h"
#include "sheet/sheet_commands.h"

#include <QPointF>
#include <QString>

#include <vector>

namespace tessary {

class SheetRelation;

class AttachMode final : public SheetMode {
public:
    // `placed`: the relation was just dropped and is part of this gesture.
    AttachMode(SheetScene& scene, SheetRelation& relation, bool placed);
    Kind kind() const override { return Kind::Attach; }
    bool press(QGraphicsSceneMouseEvent& event) override;
    bool move(QGraphicsSceneMouseEvent& event) override;
    bool release(QGraphicsSceneMouseEvent& event) override;
    bool double_click(QGraphicsSceneMouseEvent& event) override;
    bool key(QKeyEvent& event) override;
    bool context_menu(QGraphicsSceneContextMenuEvent& event) override;
    void items_going() override;

    SheetRelation& relation() const { return *relation_; }
    QGraphicsItem* candidate() const { return candidate_; }
    // "Independent" or "Dependent" beside the line; empty when none.
    QString role_label() const;
    bool fits(QGraphicsItem* item) const;
    // Points the line at `item`, highlighting it when it fits.
    void aim(QGraphicsItem* item);
    // Attaches `item` as the next member; false once the dialogue ended.
    bool attach_to(QGraphicsItem* item);
    // Escape: ends the dialogue keeping what was attached.
    void leave();
    // The right click: the half-built relation goes.
    void cancel();

private:
    void follow(QPointF at);
    void clear_highlight();
    void close();
    void say(AttachOutcome outcome) const;

    SheetRelation* relation_;
    bool placed_;
    std::vector<AttachCommand::Step> steps_;
    QPointF anchor_;
    QGraphicsItem* candidate_ = nullptr;
};

} // namespace tessary
