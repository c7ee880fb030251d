/*
 * Drags the selected objects and relations by writing new positions straight into the model while
 * the pointer moves. begin() records where everything stands, follow() places it relative to that
 * record, and end() either pushes one command for the whole move or puts the record back. The two
 * ways of starting share these three methods and differ in which flag says that a move is under
 * way: dragging_ after a press on a thing, started_ for the command.
 */
#include "sheet/modes/move_mode.h"

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

namespace tessary {

namespace {

// Whether the pointer of a mouse event lies inside the view that sent it.
bool over_its_view(const QGraphicsSceneMouseEvent& event)
{
    // An event without a widget counts as inside, so its drag is kept.
    const QWidget* viewport = event.widget();
    return !viewport || viewport->rect().contains(viewport->mapFromGlobal(event.screenPos()));
}

} // namespace

MoveMode::MoveMode(SheetScene& scene, Start start, QPointF at)
    : SheetMode(scene)
    , start_(start)
{
    // A waiting mode ignores `at`; its press supplies the starting point.
    if (start == Start::Pressed)
        begin(at);
}

void MoveMode::begin(QPointF at)
{
    press_at_ = at;
    starts_.clear();
    for (SheetObject* o : scene().selected_objects())
        starts_.push_back({o, nullptr, QPoint(o->x, o->y)});
    for (SheetRelation* r : scene().selected_relations())
        starts_.push_back({nullptr, r, QPoint(r->x, r->y)});
}

void MoveMode::follow(QPointF at)
{
    // The offset is measured from the press, not from the last event, so rounding never adds up.
    // With a press at (10, 10) and the pointer at (13.6, 10), the offset is (4, 0), and an object
    // that began at x 100 stands at 104.
    const QPoint delta = (at - press_at_).toPoint();
    for (const Place& s : starts_) {
        const QPoint to = s.at + delta;
        if (s.object) {
            s.object->place(to.x(), to.y());
            if (ObjectItem* item = scene().item_of(s.object))
                item->sync();
        } else {
            s.relation->place(to.x(), to.y());
            if (RelationItem* item = scene().item_of(s.relation))
                item->sync();
        }
    }
    // The lines are synced after the loop, when all moved members have their new places.
    for (MemberLinesItem* lines : scene().member_lines())
        lines->sync();
}

void MoveMode::end(bool keep)
{
    std::vector<MoveCommand::Move> moves;
    for (const Place& s : starts_) {
        // The end position is read back from the model, and things that did not change place are
        // left out of the command.
        const QPoint now = s.object ? QPoint(s.object->x, s.object->y) : QPoint(s.relation->x, s.relation->y);
        if (now != s.at)
            moves.push_back({s.object, s.relation, s.at, now});
    }
    if (!keep) {
        for (const Place& s : starts_) {
            if (s.object)
                s.object->place(s.at.x(), s.at.y());
            else
                s.relation->place(s.at.x(), s.at.y());
        }
        scene().refresh();
    } else if (!moves.empty()) {
        // The things already stand at their new places when the command is pushed; it carries both
        // ends of each move.
        push(new MoveCommand(scene(), std::move(moves)));
        scene().update_scene_rect();
        emit scene().model_changed();
    }
    starts_.clear();
    done();
}

bool MoveMode::press(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || scene().logic_view())
        return false;
    event.accept();
    // After a press on a thing the constructor has already called begin(), so a further left press
    // is swallowed here.
    if (start_ == Start::Waiting) {
        started_ = true;
        begin(event.scenePos());
    }
    return true;
}

bool MoveMode::move(QGraphicsSceneMouseEvent& event)
{
    const bool following = start_ == Start::Waiting ? started_ : bool(event.buttons() & Qt::LeftButton);
    if (!following) {
        // Hovering goes on while the command waits for its press, but not with a button held.
        if (event.buttons() == Qt::NoButton)
            scene().hover(event.scenePos(), event.screenPos());
        return false;
    }
    if (start_ == Start::Waiting) {
        follow(event.scenePos());
        return true;
    }
    const QPointF d = event.scenePos() - press_at_;
    // The flag stays set once the limit is passed, so a drag can come back to within 4 pixels of
    // its start and still follow the pointer.
    if (!dragging_ && (std::abs(d.x()) > 4 || std::abs(d.y()) > 4))
        dragging_ = true;
    if (dragging_)
        follow(event.scenePos());
    return true;
}

bool MoveMode::release(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || scene().logic_view())
        return false;
    // A waiting move is kept wherever it is released; the view test applies to drags alone.
    if (start_ == Start::Waiting) {
        if (!started_)
            return false;
        end(true);
        return true;
    }
    // Let go outside the sheet's window, a drag drops nothing: the
    // selection goes back to where it was.
    end(dragging_ && over_its_view(event));
    return true;
}

bool MoveMode::double_click(QGraphicsSceneMouseEvent& event)
{
    event.accept();
    return true;
}

bool MoveMode::key(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Without a drag or a started move nothing has been placed, so there is nothing to put back.
    if (dragging_ || started_)
        end(false);
    else
        done();
    event.accept();
    return true;
}

} // namespace tessary
