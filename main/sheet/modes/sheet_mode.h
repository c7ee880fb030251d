#pragma once
// SheetMode: one gesture on the sheet. The scene keeps its items and hands
// every press, move, release, double click, key and right click to the
// mode under way; a mode that ends hands over to the next one. Each
// handler returns whether it took the event; what it leaves goes to
// QGraphicsScene's own handling (the band, the focus, proxy widgets).

class QGraphicsItem;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QPointF;
class QUndoCommand;

namespace tessary {

class SheetModel;
class SheetScene;

class SheetMode {
public:
    enum class Kind { Select, Move, Attach, SliderDrag, ChoiceList, TextEdit, ProbabilityEdit, ConstantTrack };

    explicit SheetMode(SheetScene& scene)
        : scene_(&scene)
    {
    }
    virtual ~SheetMode() = default;
    SheetMode(const SheetMode&) = delete;
    SheetMode& operator=(const SheetMode&) = delete;

    virtual Kind kind() const = 0;
    virtual bool press(QGraphicsSceneMouseEvent& event);
    virtual bool move(QGraphicsSceneMouseEvent& event);
    virtual bool release(QGraphicsSceneMouseEvent& event);
    virtual bool double_click(QGraphicsSceneMouseEvent& event);
    virtual bool key(QKeyEvent& event);
    virtual bool context_menu(QGraphicsSceneContextMenuEvent& event);
    // The scene is about to throw its items away and make them afresh:
    // nothing may keep pointing at them.
    virtual void items_going() { }

protected:
    SheetScene& scene() const { return *scene_; }
    SheetModel& model() const;
    // Every edit a gesture makes is one step, through the scene's door.
    void push(QUndoCommand* step) const;
    // The slider, object or relation item under `at`; null: none.
    QGraphicsItem* thing_at(QPointF at) const;
    // Back to selecting: this mode stays alive until the event is over.
    void done() const;

private:
    SheetScene* scene_;
};

} // namespace tessary
