#pragma once
// The items of the sheet. Each paints one thing of the display-free model
// and never owns it: an object with its label and picture, one slider, a
// relation's picture, and the member lines of a relation with arrowhead,
// sign and condition text. sync() takes up the model's state after it
// changed (a run tick, a load); paint() only draws what sync() prepared.

#include "sheet/scaled_pictures.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

class SheetObject;
class SheetRelation;
class SheetScene;
class Slider;

enum class ItemType : int {
    Object = QGraphicsItem::UserType + 1,
    Slider,
    Relation,
    MemberLines,
};

class SliderItem final : public QGraphicsItem {
public:
    SliderItem(SheetScene& sheet, Slider& slider, QGraphicsItem* parent);

    Slider& slider() const { return *slider_; }
    int type() const override { return static_cast<int>(ItemType::Slider); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Inverted look: a member line is being pulled over the slider.
    void set_highlighted(bool on);
    bool highlighted() const { return highlighted_; }
    // The height the slider takes below its owner.
    qreal height() const;
    void sync();

private:
    void paint_numeric(QPainter& p) const;
    void paint_discrete(QPainter& p) const;
    void paint_eventual(QPainter& p) const;
    void paint_side_button(QPainter& p, qreal h) const;
    void paint_value_box(QPainter& p) const;
    // The area the slider takes in its present look.
    QRectF measure() const;

    SheetScene* sheet_;
    Slider* slider_;
    QRectF bounds_;
    bool highlighted_ = false;
    // What was drawn last; a tick that changes none of them draws nothing.
    int drawn_position_ = -2;
    bool drawn_locked_ = false;
    // The value the value box shows: a run moves it in steps too small to
    // move the thumb.
    double drawn_value_ = 0;
    // The overview's look, taken up by sync(): asking the model for each
    // slider of a large sheet costs more than the drawing.
    qreal body_width_ = 0;
    bool numeric_ = false;
};

class ObjectItem final : public QGraphicsItem {
public:
    ObjectItem(SheetScene& sheet, SheetObject& object);

    SheetObject& object() const { return *object_; }
    int type() const override { return static_cast<int>(ItemType::Object); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The picture area in scene coordinates.
    QRectF picture_rect() const;
    bool shows_placeholder() const { return placeholder_; }
    const std::vector<SliderItem*>& slider_items() const { return sliders_; }
    // Where the logic view puts the object (only its sliders show there);
    // nothing: where the model keeps it.
    void set_layout_position(const std::optional<QPointF>& at);
    void sync();

private:
    void rebuild_sliders();
    void choose_picture();
    void paint_eventual_bars(QPainter& p) const;

    SheetScene* sheet_;
    SheetObject* object_;
    std::vector<SliderItem*> sliders_; // children, owned by Qt
    QImage picture_;
    PictureMemo shown_;
    QString picture_path_;
    std::optional<QPointF> layout_position_;
    bool placeholder_ = false;
    bool out_of_range_ = false;
    QRectF bounds_;
};

class RelationItem final : public QGraphicsItem {
public:
    RelationItem(SheetScene& sheet, SheetRelation& relation);

    SheetRelation& relation() const { return *relation_; }
    int type() const override { return static_cast<int>(ItemType::Relation); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The picture area in scene coordinates.
    QRectF picture_rect() const;
    // Where the logic view puts the relation; null point: where it is.
    void set_layout_position(const std::optional<QPointF>& at);
    void sync();

private:
    QString caption() const;

    SheetScene* sheet_;
    SheetRelation* relation_;
    QImage picture_;
    PictureMemo shown_;
    std::optional<QPointF> layout_position_;
    QRectF bounds_;
    int drawn_look_ = -1;
    int drawn_view_ = -1;
};

class MemberLinesItem final : public QGraphicsItem {
public:
    MemberLinesItem(SheetScene& sheet, RelationItem& relation);

    int type() const override { return static_cast<int>(ItemType::MemberLines); }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The sign ("+", "-" or "*") and where it is drawn; empty when none.
    QString sign() const { return sign_; }
    RelationItem* relation() const { return relation_; }
    QPointF sign_position() const { return sign_at_; }
    int line_count() const { return static_cast<int>(lines_.size()); }
    void sync();

private:
    struct Line {
        QPointF from;
        QPointF to;
        bool arrow = false;
    };

    SheetScene* sheet_;
    RelationItem* relation_;
    std::vector<Line> lines_;
    QString sign_;
    QPointF sign_at_;
    QString condition_;
    QPointF condition_at_;
    bool dotted_ = false;
    bool grey_ = false;
    QRectF bounds_;
};

} // namespace tessary
