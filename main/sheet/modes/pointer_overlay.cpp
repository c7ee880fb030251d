#include "sheet/modes/pointer_overlay.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace tessary {

namespace {

// The line and the frame lie under the pointer on every move; hit tests
// pass through them instead of outlining their pens each time.
class PointerLine final : public QGraphicsLineItem {
public:
    using QGraphicsLineItem::QGraphicsLineItem;
    QRectF boundingRect() const override
    {
        const qreal margin = pen().widthF() / 2 + 1;
        return QRectF(line().p1(), line().p2()).normalized().adjusted(-margin, -margin, margin, margin);
    }
    QPainterPath shape() const override { return {}; }
};

class PointerFrame final : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    QPainterPath shape() const override { return {}; }
};

} // namespace

PointerOverlay::PointerOverlay(QGraphicsScene& scene)
    : scene_(&scene)
    , line_(new PointerLine())
    , label_(new QGraphicsSimpleTextItem())
    , frame_(new PointerFrame())
{
    line_->setPen(QPen(Qt::black, 1, Qt::DashLine));
    line_->setZValue(10);
    label_->setZValue(10);
    frame_->setPen(QPen(QColor(200, 0, 0), 2));
    frame_->setZValue(9);
    hide_all();
    put_back();
}

PointerOverlay::~PointerOverlay()
{
    // The scene deletes the items it still holds.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(line_), static_cast<QGraphicsItem*>(label_),
             static_cast<QGraphicsItem*>(frame_)}) {
        if (!item->scene())
            delete item;
    }
}

void PointerOverlay::take_out()
{
    scene_->removeItem(line_);
    scene_->removeItem(label_);
    scene_->removeItem(frame_);
}

void PointerOverlay::put_back()
{
    scene_->addItem(line_);
    scene_->addItem(label_);
    scene_->addItem(frame_);
}

void PointerOverlay::hide_all()
{
    line_->hide();
    label_->hide();
    frame_->hide();
}

} // namespace tessary
