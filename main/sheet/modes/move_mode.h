#pragma once
// MoveMode: the selection follows the pointer. Entered by a press on a
// selected thing (a move of more than 4 pixels starts the drag; letting go
// outside the view puts everything back) or by the "Shift" command (the
// next press starts the move, its release ends it). Escape puts the
// selection back; a finished move is one step.

#include "sheet/modes/sheet_mode.h"

#include <QPoint>
#include <QPointF>

#include <vector>

namespace tessary {

class SheetObject;
class SheetRelation;

class MoveMode final : public SheetMode {
public:
    enum class Start { Pressed, Waiting };
    MoveMode(SheetScene& scene, Start start, QPointF at = {});
    Kind kind() const override { return Kind::Move; }
    bool press(QGraphicsSceneMouseEvent& event) override;
    bool move(QGraphicsSceneMouseEvent& event) override;
    bool release(QGraphicsSceneMouseEvent& event) override;
    bool double_click(QGraphicsSceneMouseEvent& event) override;
    bool key(QKeyEvent& event) override;
    // The move of the "Shift" command, until its release.
    bool from_command() const { return start_ == Start::Waiting; }

private:
    void begin(QPointF at);
    void follow(QPointF at);
    void end(bool keep);

    struct Place {
        SheetObject* object = nullptr;
        SheetRelation* relation = nullptr;
        QPoint at;
    };
    Start start_;
    bool started_ = false; // pressed, in the "Shift" command's move
    bool dragging_ = false; // moved past the tremble, after a press on a thing
    QPointF press_at_;
    std::vector<Place> starts_;
};

} // namespace tessary
