#pragma once
// The constant control of a semi-quantitative relation on the sheet: a
// three-position track under the relation's picture. A click chooses a
// position (an undo step); dragging along it moves the thumb, and the
// release makes the whole drag one step. While the relation still lacks
// members, dragging from the track pulls a member line instead, so that a
// slider can give the constant its value. The scene handles presses
// itself, so the track's input comes through ConstantTrackInput, an event
// filter on the scene.

#include "run/parameter_snapshot.h"

#include <QGraphicsItem>
#include <QObject>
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
    void sync();

private:
    QRectF area() const;
    SheetScene* sheet_;
    SheetRelation* relation_;
};

class ConstantTrackInput final : public QObject {
    Q_OBJECT
public:
    // Filters the scene's mouse events; owned by `parent`.
    ConstantTrackInput(SheetScene& sheet, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ConstantTrackItem* track_at(QPointF scene_pos) const;
    ConstantTrackItem* track_of(SheetRelation* relation) const;
    void choose(ConstantTrackItem& track, int position);
    void finish();

    SheetScene* sheet_;
    // The relation whose track is pressed; its item is looked up afresh,
    // since the scene may make its items anew.
    SheetRelation* pressed_ = nullptr;
    RelationParameters before_;
    QPointF press_at_;
};

} // namespace tessary
