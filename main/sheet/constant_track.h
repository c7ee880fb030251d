#pragma once
// The constant control of a semi-quantitative relation on the sheet: a
// three-position track under the relation's picture. A click chooses a
// position (an undo step); dragging along it moves the thumb, and the
// release makes the whole drag one step. While the relation still lacks
// members, dragging from the track pulls a member line instead, so that a
// slider can give the constant its value (the input: ConstantTrackMode).

#include <QGraphicsItem>
#include <QPointF>

namespace tessary {

class RelationItem;
class SheetRelation;
class SheetScene;

class ConstantTrackItem final : public QGraphicsItem {
public:
    enum { Type = QGraphicsItem::UserType + 40 };
    static constexpr int width = 35;
    static constexpr int height = 17;

    ConstantTrackItem(SheetScene& sheet, RelationItem& parent);

    SheetRelation& relation() const { return *relation_; }
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The track in scene coordinates; empty where the track is not shown
    // (the equation and logic views).
    QRectF track_rect() const;
    // Where on the track (0..width) a position's thumb is centred.
    static qreal thumb_centre(int position);
    // The position for x (relative to the track) while dragging: the gaps
    // between the positions keep the current one, the ends clamp.
    static int dragged_position(qreal x, int current);
    // Sets the constant (and a bound slider) to `position`, 1..3.
    void choose(int position);
    void sync();

private:
    QRectF area() const;
    SheetScene* sheet_;
    SheetRelation* relation_;
};

} // namespace tessary
