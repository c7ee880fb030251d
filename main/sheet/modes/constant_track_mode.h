#pragma once
// ConstantTrackMode: a press on the constant control of a semi-quantitative
// relation held down. The press chooses a position, dragging along the
// track moves the thumb, and the release makes it all one step. While the
// relation still lacks members, dragging away from the track starts the
// attach dialogue instead, so that a slider can give the constant.

#include "run/parameter_snapshot.h"
#include "sheet/modes/sheet_mode.h"

#include <QPointF>

namespace tessary {

class ConstantTrackItem;
class SheetRelation;

class ConstantTrackMode final : public SheetMode {
public:
    ConstantTrackMode(SheetScene& scene, ConstantTrackItem& track, QPointF at);
    Kind kind() const override { return Kind::ConstantTrack; }
    bool move(QGraphicsSceneMouseEvent& event) override;
    bool release(QGraphicsSceneMouseEvent& event) override;

    // A left press on a track starts the mode; false when none is there.
    static bool press_on_track(SheetScene& scene, QGraphicsSceneMouseEvent& event);

private:
    ConstantTrackItem* track() const;
    void finish();

    // The relation is kept, not its item: the scene may make items anew.
    SheetRelation* relation_;
    RelationParameters before_;
    QPointF press_at_;
};

} // namespace tessary
