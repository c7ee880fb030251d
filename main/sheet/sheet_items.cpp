/*
 * Draws a sheet's sliders, objects, relations and the lines that join relations to their members
 * as graphics items. The item classes split their work in two: sync() compares the model with what
 * was last shown, updates stored bounds and asks for a repaint only on a difference, and paint()
 * then draws from the model and that stored state. ObjectItem owns its SliderItems as children and
 * places and syncs them from its own sync(). MemberLinesItem finds the other items through
 * SheetScene and reads their geometry, so it has to sync after the items it joins. The scene's
 * equation view, its logic view and the reduced overview drawing each change what is painted.
 */
#include "sheet/sheet_items.h"

#include "library/palettes.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "platform/language.h"
#include "sheet/constant_track.h"
#include "sheet/level_of_detail.h"
#include "sheet/relation_pictures.h"
#include "sheet/scaled_pictures.h"
#include "sheet/sheet_scene.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// The dashed selection frame is drawn 2 points outside the picture with a
// 2-point pen: the item's bounds must hold it, or deselecting leaves a
// stale edge on the screen.
QRectF selection_frame_bounds(qreal width, qreal height)
{
    // The frame lies at -2 and half of its 2-point pen reaches one further, hence 3. A 100 by 80
    // picture gets bounds from (-3, -3) to (103, 83).
    return QRectF(0, 0, width, height).adjusted(-3, -3, 3, 3);
}

// Height of the strip above an object's picture. The label's baseline is at y = -4 inside it, and
// ObjectItem::sync() adds 2 more to the bounds.
constexpr qreal label_height = 16;
constexpr qreal side_button = Slider::button_width;
constexpr qreal slider_width = Slider::width;
// The arrow head's corners lie 15 from the tip, about 14.5 measured along the line. The notch is
// only 9 back, which gives the head its barbed shape.
constexpr qreal arrow_side = 15;
constexpr qreal arrow_notch = 9;
constexpr qreal arrow_angle = 0.2617993877916667; // 15 degrees

// The fonts are made once: resolving a font for every text of every item
// costs more than drawing the text.
const QFont& name_font()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

const QFont& label_font()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(15);
        return f;
    }();
    return font;
}

const QFont& bold_font()
{
    static const QFont font = [] {
        // A copy of name_font(), so family and size stay the same as in the normal text beside it;
        // changing name_font() changes this font too.
        QFont f = name_font();
        f.setWeight(QFont::ExtraBold);
        return f;
    }();
    return font;
}

const QFont& sign_font()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(18);
        f.setBold(true);
        return f;
    }();
    return font;
}

// Red is in the low byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor value_colour(std::int32_t rgb)
{
    // Stored as Windows COLORREF: 0x00BBGGRR.
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

// Five significant digits, not five decimals: 0.123456 becomes 0.12346, 2.50 becomes 2.5 and
// 1234567 becomes 1.2346e+06.
QString five_digits(double v)
{
    return QString::number(v, 'g', 5);
}

// Picks the middle of the side closest to the given point. For a 100 by 40 rectangle at the origin
// and the point (50, 100), the bottom (50, 40) wins at distance 60. The strict comparison lets the
// earlier candidate win a tie, in the order top, bottom, left, right.
QPointF nearest_edge_midpoint(const QRectF& rect, QPointF from)
{
    const QPointF points[] = {QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()),
        QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y())};
    QPointF best = points[0];
    // A negative distance means no candidate has been measured yet, so the first point is taken
    // whatever its distance.
    qreal best_distance = -1;
    for (const QPointF& p : points) {
        const qreal d = QLineF(from, p).length();
        if (best_distance < 0 || d < best_distance) {
            best = p;
            best_distance = d;
        }
    }
    return best;
}

// Leaves its own pen, brush and name_font() set in the painter. A caller that draws more text
// afterwards has to choose its font again. Empty text gives a plain white frame.
void draw_framed_text(QPainter& p, const QRectF& rect, const QString& text, qreal top_inset, qreal inset)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(rect);
    p.setFont(name_font());
    p.drawText(
        rect.adjusted(inset, top_inset, -inset, -inset), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

// --- SliderItem ---------------------------------------------------------

SliderItem::SliderItem(SheetScene& sheet, Slider& slider, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , sheet_(&sheet)
    , slider_(&slider)
    , bounds_(measure())
{
    // Lets the scene find this item from its model slider, which MemberLinesItem needs for its
    // line ends. ObjectItem::rebuild_sliders() undoes it before deleting the item. The initialiser
    // list has already called measure(), which reads sheet_ and slider_, so the class must declare
    // both ahead of bounds_.
    sheet.register_slider(&slider, this);
}

// Equation view draws a name box 20 high, and for a discrete slider a value line from 23 to 43,
// hence 25 and 45. The slider's scale stretches widths only, so it plays no part here.
qreal SliderItem::height() const
{
    if (sheet_->equation_view())
        return slider_->attribute() && slider_->kind() == Slider::Kind::Discrete ? 45 : 25;
    return slider_->height();
}

QRectF SliderItem::boundingRect() const
{
    return bounds_;
}

QRectF SliderItem::measure() const
{
    qreal width = (slider_width + side_button) * slider_->scale();
    // Room for the box of paint_value_box(), which is 7 per character plus 35 wide: 20 characters
    // take 175. The room is reserved by the flag alone, even in equation view, where the box is
    // not drawn.
    if (slider_->show_values)
        width += 400;
    return QRectF(0, 0, width, height());
}

// paint() shows the highlight by inverting colours, so the repaint has to redraw the slider
// beneath it and not just add to the old pixels.
void SliderItem::set_highlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    update();
}

// Refreshes what the overview drawing uses and repaints only on a change. The value is compared as
// well as the position, because the position is a whole number and can stay the same while the
// value box has a new number to show.
void SliderItem::sync()
{
    body_width_ = (slider_width + side_button) * slider_->scale();
    numeric_ = slider_->kind() == Slider::Kind::Numeric;
    if (const QRectF bounds = measure(); bounds != bounds_) {
        // Must come before bounds_ changes: the scene still needs the old rectangle to update its
        // index and clear the area the item leaves.
        prepareGeometryChange();
        bounds_ = bounds;
        update();
    }
    const Attribute* a = slider_->attribute();
    const double value = a != nullptr ? a->value : 0;
    if (slider_->position() != drawn_position_ || slider_->is_locked() != drawn_locked_ || value != drawn_value_) {
        drawn_position_ = slider_->position();
        drawn_locked_ = slider_->is_locked();
        drawn_value_ = value;
        update();
    }
}

void SliderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPainter& p = *painter;
    if (overview(p, option)) {
        // What sync() measured: asking the model again for every slider of
        // a large sheet costs more than the drawing.
        p.fillRect(QRectF(0, 0, body_width_, bounds_.height()), QColor(235, 235, 235));
        // Position 1 is the left end of the track, so position 31 puts the thumb 30 past
        // track_left. Anything below 1 means there is no thumb to draw.
        if (numeric_ && drawn_position_ >= 1)
            p.fillRect(
                QRectF(drawn_position_ - 1 + Slider::track_left, 8, Slider::thumb_width, 12), QColor(40, 90, 200));
        return;
    }
    p.save();
    // Only the width is scaled. The code up to restore() therefore works with the plain
    // slider_width, while heights are already in final units.
    p.scale(slider_->scale(), 1.0);
    const Attribute* a = slider_->attribute();
    if (sheet_->equation_view()) {
        const QString name = a ? a->name : text(QStringLiteral("ModelWindow"), QStringLiteral("New identity"));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0, 0, slider_width, 20));
        p.setFont(name_font());
        p.drawText(QRectF(3, 0, slider_width - 6, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
        // value_text() gets at least index 0, so a negative position shows the first value's text.
        if (a && slider_->kind() == Slider::Kind::Discrete)
            p.drawText(QRectF(3, 23, slider_width - 6, 20), Qt::AlignLeft | Qt::AlignVCenter,
                a->value_text(std::max(0, slider_->position())));
        paint_side_button(p, 20);
    } else {
        switch (slider_->kind()) {
        case Slider::Kind::Numeric:
            paint_numeric(p);
            break;
        case Slider::Kind::Discrete:
            paint_discrete(p);
            break;
        case Slider::Kind::Eventual:
            paint_eventual(p);
            break;
        case Slider::Kind::Empty:
            p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(0.5, 0.5, slider_width - 1, slider_->height() - 1));
            // The kind is Empty but is_empty() disagrees, so the slider holds something that has
            // no drawing of its own and shows an error text in place of a blank box.
            if (!slider_->is_empty()) {
                p.setPen(Qt::red);
                p.setFont(name_font());
                p.drawText(
                    QRectF(4, 0, slider_width - 8, slider_->height()), Qt::AlignVCenter, QStringLiteral("Error!"));
            }
            break;
        }
        paint_side_button(p, slider_->height());
    }
    if (highlighted_) {
        // XOR with white inverts each colour channel: 40 becomes 215 and black becomes white. It
        // has to come last, over the finished slider and its side button.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRectF(0, 0, slider_width + side_button, height()), Qt::white);
    }
    p.restore();
    // Drawn after restore() because the box must not be stretched by the slider's scale. The test
    // of the attribute is required here: paint_value_box() reads it without a check.
    if (slider_->show_values && a && !sheet_->equation_view())
        paint_value_box(p);
}

// Draws in unscaled coordinates; paint() has already set the horizontal scale. Without an
// attribute the name is replaced by an error text, and the lock and track are still drawn.
void SliderItem::paint_numeric(QPainter& p) const
{
    const Attribute* a = slider_->attribute();
    const qreal h = Slider::numeric_height;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(slider_->is_locked() ? QColor(215, 215, 215) : QColor(240, 240, 240));
    p.drawRect(QRectF(0.5, 0.5, slider_width - 1, h - 1));

    // The lock: an open shackle when the slider moves freely.
    const QColor lock_colour = slider_->is_locked() ? QColor(160, 30, 30) : QColor(110, 110, 110);
    p.setPen(QPen(lock_colour, 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(2.5, 4, 6, 7);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse.
    // Its ends are at y = 7.5, touching the lock body that starts at 8. The open shackle sits 2
    // higher, which leaves a visible gap.
    if (slider_->is_locked())
        p.drawArc(shackle, 0, 180 * 16);
    else
        p.drawArc(shackle.translated(0, -2), 0, 180 * 16);
    p.setBrush(lock_colour);
    p.drawRect(QRectF(2, 8, 7, 6));

    p.setPen(Qt::black);
    p.setFont(name_font());
    p.drawText(QRectF(Slider::track_left + 2, 1, slider_width - Slider::track_left - 4, 12),
        Qt::AlignLeft | Qt::AlignVCenter, a ? a->name : QStringLiteral("Error!"));

    const qreal track_y = 18;
    p.setPen(QPen(QColor(80, 80, 80), 1));
    // The line is 70 steps plus one thumb long, so a thumb at position 71, with its left edge 70
    // past track_left, ends exactly where the line does.
    p.drawLine(QPointF(Slider::track_left, track_y), QPointF(Slider::track_left + 70 + Slider::thumb_width, track_y));
    if (slider_->position() >= 1) {
        const qreal thumb_x = slider_->position() - 1 + Slider::track_left;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(slider_->is_locked() ? QColor(150, 150, 150) : QColor(40, 90, 200));
        p.drawRect(QRectF(thumb_x, track_y - 5, Slider::thumb_width, 10));
    }
}

// Shows the name in black above the current value in blue. Without an attribute both texts are
// empty and only the box remains.
void SliderItem::paint_discrete(QPainter& p) const
{
    const Attribute* a = slider_->attribute();
    const qreal h = Slider::discrete_height;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(0.5, 0.5, slider_width - 1, h - 1));
    p.setPen(Qt::black);
    p.setFont(name_font());
    p.drawText(QRectF(4, 4, slider_width - 8, 14), Qt::AlignLeft | Qt::AlignVCenter, a ? a->name : QString());
    p.setPen(QColor(0, 0, 255));
    p.drawText(QRectF(4, 20, slider_width - 8, h - 24), Qt::AlignLeft | Qt::AlignVCenter,
        a ? a->value_text(std::max(0, slider_->position())) : QString());
}

void SliderItem::paint_eventual(QPainter& p) const
{
    const Attribute* a = slider_->attribute();
    const qreal h = slider_->height();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(0.5, 0.5, slider_width - 1, h - 1));
    p.setFont(name_font());
    p.setPen(Qt::black);
    p.drawText(QRectF(4, 2, slider_width - 8, 16), Qt::AlignLeft | Qt::AlignVCenter, a ? a->name : QString());
    // The frame is already drawn, so a slider without an attribute stays visible as an empty box.
    if (!a)
        return;
    // Stops at max_value_count even if the attribute reports more values.
    const int values = std::min(a->value_count(), Attribute::max_value_count);
    for (int i = 0; i < values; ++i) {
        // Rows are 20 high and start under the name: value 0 is at y = 20 and value 2 at y = 60.
        const qreal row = 20 + 20.0 * i;
        p.setPen(value_colour(a->colour(i)));
        p.drawText(QRectF(4, row, 50, 20), Qt::AlignLeft | Qt::AlignVCenter, a->value_text(i));
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(55, row + 2, 33, 16));
        p.drawText(QRectF(55, row + 2, 33, 16), Qt::AlignCenter, five_digits(a->probability(i)));
    }
}

// The caller passes the height it has drawn the body with: 20 in equation view, otherwise the
// slider's own height.
void SliderItem::paint_side_button(QPainter& p, qreal h) const
{
    const QRectF button(slider_width, 0, side_button, h);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(slider_->pressed() ? QColor(190, 190, 190) : QColor(225, 225, 225));
    // The half-point inset keeps the 1-point outline inside the button's rectangle.
    p.drawRect(button.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    const qreal cx = button.center().x();
    // Keeps the triangle near the top of a tall slider: a height of 20 centres it at 10, a height
    // of 100 at 12 and not at 50.
    const qreal cy = std::min(button.center().y(), 12.0);
    const QPointF triangle[] = {QPointF(cx - 4, cy - 2), QPointF(cx + 4, cy - 2), QPointF(cx, cy + 3)};
    p.drawPolygon(triangle, 3);
}

// Needs an attribute and an unscaled painter, so it applies the scale itself to find the right end
// of the body.
void SliderItem::paint_value_box(QPainter& p) const
{
    const Attribute* a = slider_->attribute();
    const QString minimum = five_digits(a->minimum);
    const QString current = five_digits(a->value);
    const QString maximum = five_digits(a->maximum);
    // Widths are estimated at 7 per character instead of being measured. The texts 5, 12, 100 and
    // cm make 8 characters and a box 91 wide.
    const int characters = static_cast<int>(minimum.size() + current.size() + maximum.size() + a->unit.size());
    const qreal left = (slider_width + side_button) * slider_->scale() + 4;
    const QRectF box(left, 1, characters * 7 + 35, 22);
    p.setPen(QPen(QColor(109, 135, 84), 3));
    p.setBrush(SheetScene::equation_colour);
    p.drawRect(box);
    qreal x = box.left() + 6;
    // Writes one text and moves x past it by 7 per character plus a gap of 10. With 5, 12, 100 and
    // cm the texts start 6, 23, 47 and 78 from the box's left edge.
    const auto put = [&](const QString& s, const QColor& colour, const QFont& font) {
        p.setPen(colour);
        p.setFont(font);
        p.drawText(QPointF(x, box.top() + 16), s);
        x += 10 + 7 * s.size();
    };
    put(minimum, Qt::black, name_font());
    put(current, Qt::red, bold_font());
    put(maximum, Qt::black, name_font());
    put(a->unit, Qt::black, name_font());
}

// --- ObjectItem ---------------------------------------------------------

ObjectItem::ObjectItem(SheetScene& sheet, SheetObject& object)
    : sheet_(&sheet)
    , object_(&object)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    // Objects are at 1, member lines at 2 and relations at 3, so lines run over the objects but
    // under the relation they belong to.
    setZValue(1);
    rebuild_sliders();
    sync();
}

QRectF ObjectItem::boundingRect() const
{
    return bounds_;
}

// The picture alone, without label, sliders or bars. pos() is relative to the parent, so this is
// in scene coordinates as long as the item has no parent.
QRectF ObjectItem::picture_rect() const
{
    return QRectF(pos(), QSizeF(object_->scaled_width, object_->scaled_height));
}

// Replaces the child items to match the model's list, or leaves none if the object hides its
// sliders. sync() compares only the list, so a switch from shown to hidden sliders takes effect
// through this method.
void ObjectItem::rebuild_sliders()
{
    for (SliderItem* item : sliders_) {
        // The scene must drop its entry before the delete, or item_of() would hand out a pointer
        // to a destroyed item.
        sheet_->forget_slider(&item->slider());
        delete item;
    }
    sliders_.clear();
    if (!object_->shows_sliders())
        return;
    for (int i = 0; i < object_->sliders().count(); ++i)
        sliders_.push_back(new SliderItem(*sheet_, *object_->sliders().get(i), this));
}

// A given point overrides the model's position for display only. An empty optional puts the item
// back at the object's own x and y.
void ObjectItem::set_layout_position(const std::optional<QPointF>& at)
{
    layout_position_ = at;
    sync();
}

// Sets three things that paint() relies on: the picture, whether the states are out of range and
// whether the placeholder is needed. A null picture counts as not loaded, so the same path is
// asked for again at the next call.
void ObjectItem::choose_picture()
{
    const QString path = object_->picture_for_states(&out_of_range_);
    if (!path.isEmpty()) {
        if (path != picture_path_ || picture_.isNull()) {
            picture_path_ = path;
            picture_ = sheet_->picture(path);
        }
    } else {
        // A strip entity's frame follows its first attribute: ask each time.
        picture_path_.clear();
        picture_ = object_->prototype() ? object_->prototype()->get_picture() : QImage();
    }
    placeholder_ = picture_.isNull();
}

// Brings the sliders, picture, position and bounds into line with the model, in that order: the
// bounds need the final list of sliders. The list is compared by address as well as count, so
// replacing one slider by another also rebuilds the items.
void ObjectItem::sync()
{
    bool sliders_changed = static_cast<int>(sliders_.size()) != object_->sliders().count();
    for (size_t i = 0; !sliders_changed && i < sliders_.size(); ++i)
        sliders_changed = &sliders_[i]->slider() != object_->sliders().get(static_cast<int>(i));
    if (sliders_changed)
        rebuild_sliders();

    // QImage copies share their pixels, so keeping the old one is cheap. Comparing cacheKey() at
    // the end then tells whether the picture was replaced without looking at the pixels.
    const QImage before = picture_;
    const bool was_out_of_range = out_of_range_;
    choose_picture();
    const QPointF at = layout_position_.value_or(QPointF(object_->x, object_->y));
    if (pos() != at)
        setPos(at);

    const bool logic = sheet_->logic_view();
    // Sliders are stacked from the bottom of the picture. With a picture 100 high and two sliders
    // of 25 they sit at 100 and 125, and the bounds end at 150.
    qreal y = object_->scaled_height;
    qreal width = std::max<qreal>(object_->scaled_width, slider_width + side_button);
    int eventual_values = 0;
    for (SliderItem* item : sliders_) {
        item->setPos(0, y);
        // Must run before boundingRect() is read below, which returns the rectangle stored by the
        // slider's own sync().
        item->sync();
        y += item->height();
        width = std::max(width, item->boundingRect().width());
        if (const Attribute* a = item->slider().attribute(); a && a->is_eventual())
            eventual_values = std::max(eventual_values, a->value_count());
        // Written back into the model slider. It uses the object's own x and y even while a layout
        // position moves the item elsewhere.
        item->slider().drawn_x = object_->x;
        item->slider().drawn_y = object_->y + static_cast<int>(item->pos().y());
    }
    // Bars are 10 wide and start at the picture's right edge: a picture 100 wide with 3 values
    // needs 140, including 10 spare. The largest count is enough, since paint_eventual_bars()
    // starts each slider's bars at the same edge.
    width = std::max(width, object_->scaled_width + 10.0 * eventual_values + 10);
    // Outside logic view the top moves up by 18 for the label and the height grows by the same
    // amount, so the bottom stays at y. The minimum width of 160 leaves room for a label wider
    // than a small picture.
    QRectF bounds(0, logic ? 0 : -label_height - 2, std::max(width, 160.0), y + (logic ? 0 : label_height + 2));
    bounds = bounds.united(selection_frame_bounds(object_->scaled_width, object_->scaled_height));
    if (bounds != bounds_) {
        prepareGeometryChange();
        bounds_ = bounds;
    }
    if (before.cacheKey() != picture_.cacheKey() || was_out_of_range != out_of_range_)
        update();
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPainter& p = *painter;
    if (sheet_->logic_view())
        return; // the sliders only
    const QRectF area(0, 0, object_->scaled_width, object_->scaled_height);
    const QImage shown_picture = placeholder_ ? SheetScene::placeholder_picture() : picture_;
    // Equation view keeps its full drawing even here, because its content is text and not the
    // picture.
    if (overview(p, option) && !sheet_->equation_view()) {
        shown_.draw(p, area, shown_picture);
        return;
    }
    p.setFont(label_font());
    p.setPen(Qt::black);
    const QString label = object_->display_name();
    if (sheet_->equation_view()) {
        QString body;
        if (object_->is_library_entity())
            body = object_->prototype()->get_description();
        else if (object_->prototype() && object_->prototype()->get_attributes().count() > 0)
            body = object_->prototype()->get_attributes().get(0)->text;
        draw_framed_text(p, area, body, object_->is_library_entity() ? 13 : 5, 4);
        // draw_framed_text() has left the smaller name_font() in the painter.
        p.setFont(label_font());
        p.drawText(QPointF(0, -4), label);
        return;
    }
    p.drawText(QPointF(0, -4), label);
    if (out_of_range_) {
        // XOR over white shows the picture with inverted colours. Without the white fill the
        // result would depend on whatever was painted beneath.
        p.fillRect(area, Qt::white);
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        shown_.draw(p, area, shown_picture);
        p.restore();
    } else {
        shown_.draw(p, area, shown_picture);
    }
    if (isSelected()) {
        p.setPen(QPen(QColor(40, 90, 200), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(-2, -2, 2, 2));
    }
    paint_eventual_bars(p);
}

// Draws a column for each possible value, as tall as the picture and filled from the bottom by its
// probability. With a height of 80, a probability of 0.25 gives a bar 20 high starting at y = 60.
// The clamp keeps the bar within its column for values outside 0 to 1.
void ObjectItem::paint_eventual_bars(QPainter& p) const
{
    for (const SliderItem* item : sliders_) {
        const Attribute* a = item->slider().attribute();
        if (!a || !a->is_eventual())
            continue;
        const int values = std::min(a->value_count(), Attribute::max_value_count);
        for (int i = 0; i < values; ++i) {
            const qreal left = object_->scaled_width + 10.0 * i;
            const qreal h = object_->scaled_height;
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(left, 0, 10, h));
            const qreal bar = h * std::clamp(a->probability(i), 0.0, 1.0);
            p.fillRect(QRectF(left + 2, h - bar, 6, bar), value_colour(a->colour(i)));
        }
    }
}

// --- RelationItem -------------------------------------------------------

RelationItem::RelationItem(SheetScene& sheet, SheetRelation& relation)
    : sheet_(&sheet)
    , relation_(&relation)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setZValue(3);
    // sync() uses the same condition to include the track's strip in the bounds, so the two tests
    // have to change together.
    if (relation.constant_control() && relation.kind == RelationKind::SemiQuantitative)
        new ConstantTrackItem(sheet, *this);
    sync();
}

// Tries the relation's own caption, then the caption of the palette entry with the same name, then
// the stored name. Without a prototype the result is empty, and missing palettes just skip the
// second step.
QString RelationItem::caption() const
{
    Prototype* prototype = relation_->prototype();
    if (!prototype)
        return {};
    if (!prototype->get_caption().isEmpty())
        return prototype->get_caption();
    // A placed relation has no caption of its own; its palette's holds the
    // name in the user's language (the stored name is Greek).
    if (Palettes* palettes = sheet_->palettes()) {
        if (const Prototype* shown = palettes->find_relation(prototype->get_name());
            shown && !shown->get_caption().isEmpty())
            return shown->get_caption();
    }
    return prototype->get_name();
}

QRectF RelationItem::boundingRect() const
{
    return bounds_;
}

// In scene coordinates while the item has no parent. MemberLinesItem measures its lines from this
// rectangle, so the caption and formula do not shift them.
QRectF RelationItem::picture_rect() const
{
    return QRectF(pos(), QSizeF(relation_->scaled_width, relation_->scaled_height));
}

void RelationItem::set_layout_position(const std::optional<QPointF>& at)
{
    layout_position_ = at;
    sync();
}

void RelationItem::sync()
{
    const QPointF at = layout_position_.value_or(QPointF(relation_->x, relation_->y));
    if (pos() != at)
        setPos(at);
    // Fetched once and then kept; only a null picture is asked for again at the next sync.
    if (picture_.isNull())
        picture_ = relation_picture(*relation_);
    const qreal w = relation_->scaled_width;
    const qreal h = relation_->scaled_height;
    QRectF bounds(0, 0, std::max<qreal>(w, 1), std::max<qreal>(h, 1));
    // Only the top edge moves, making room for the caption drawn with its baseline at -4.
    if (sheet_->equation_view())
        bounds.setTop(-16);
    if (relation_->constant_control() && relation_->kind == RelationKind::SemiQuantitative)
        bounds = bounds.united(QRectF(0, relation_->scale * 35, 36, 14));
    // The formula may be wider than the picture, so its strip reaches 40 past both sides: for a
    // width of 60 it runs from -40 to 100. It must match the rectangle used in paint().
    if (relation_->kind == RelationKind::Functional || relation_->kind == RelationKind::UserFunction)
        bounds = bounds.united(QRectF(-40, h, w + 80, 16));
    bounds = bounds.united(selection_frame_bounds(w, h));
    if (bounds != bounds_) {
        prepareGeometryChange();
        bounds_ = bounds;
    }
    const int constant = relation_->constant_control() ? relation_->constant_control()->position() : 0;
    // Packs what changes the drawing into one number: locked with constant 2 gives 10, inverted
    // with constant 1 gives 5. Different looks stay distinct as long as the constant is between 0
    // and 3.
    const int look = (relation_->locked_look() ? 8 : 0) + (relation_->inverted() ? 4 : 0) + constant;
    if (look != drawn_look_ || static_cast<int>(sheet_->view()) != drawn_view_) {
        drawn_look_ = look;
        drawn_view_ = static_cast<int>(sheet_->view());
        update();
    }
}

void RelationItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPainter& p = *painter;
    const QRectF area(0, 0, relation_->scaled_width, relation_->scaled_height);
    if (overview(p, option)) {
        p.fillRect(area, QColor(255, 250, 225));
        return;
    }
    if (sheet_->equation_view()) {
        draw_framed_text(p, area, QString(), 0, 0);
        p.setFont(name_font());
        p.setPen(Qt::black);
        p.drawText(QPointF(0, -4), caption());
    } else if (!picture_.isNull()) {
        if (relation_->locked_look()) {
            // The same inversion as for an object that is out of range: white first, then the
            // picture by XOR.
            p.fillRect(area, Qt::white);
            p.save();
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            shown_.draw(p, area, picture_);
            p.restore();
        } else {
            shown_.draw(p, area, picture_);
        }
    }
    if (relation_->kind == RelationKind::Functional || relation_->kind == RelationKind::UserFunction) {
        const QString formula = relation_->prototype() ? relation_->prototype()->get_formula() : QString();
        p.setFont(name_font());
        p.setPen(QColor(0, 0, 140));
        p.drawText(QRectF(-40, area.bottom(), area.width() + 80, 16), Qt::AlignCenter, formula);
    }
    if (isSelected()) {
        p.setPen(QPen(QColor(40, 90, 200), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(-2, -2, 2, 2));
    }
}

// --- MemberLinesItem ----------------------------------------------------

MemberLinesItem::MemberLinesItem(SheetScene& sheet, RelationItem& relation)
    : sheet_(&sheet)
    , relation_(&relation)
{
    // The item is not moved here, so the line ends, which are scene coordinates, can be used
    // directly as its own coordinates.
    setZValue(2);
    sync();
}

// Builds the lines, sign and condition text anew and compares them with the old ones to decide on
// a repaint. It reads the stored positions of the member items, so those have to be synced first.
// A member that has no item yet gets no line until a later sync.
void MemberLinesItem::sync()
{
    const SheetRelation& r = relation_->relation();
    const QRectF own = relation_->picture_rect();
    const QPointF centre = own.center();
    const std::vector<Line> old_lines = std::move(lines_);
    const QString old_sign = sign_;
    const QString old_condition = condition_;
    const bool old_dotted = dotted_;
    const bool old_grey = grey_;
    // A moved-from vector has no promised content, so it must be emptied before new lines are
    // added.
    lines_.clear();
    sign_.clear();
    condition_.clear();

    const bool logic = sheet_->logic_view();
    const RelationMember* first = r.member(0);
    const Attribute* a0 = r.prototype() && r.prototype()->get_attributes().count() > 0
        ? r.prototype()->get_attributes().get(0)
        : nullptr;
    // The first attribute's minimum serves as a flag here: when the first member is an object, any
    // non-zero minimum makes the lines dotted.
    dotted_ = logic || (first && first->object && a0 && a0->minimum != 0);
    grey_ = r.locked_look();

    QRectF bounds = own;
    for (int i = 0; i < r.member_count && i < max_relation_members; ++i) {
        const RelationMember* m = r.member(i);
        if (!m)
            continue;
        QPointF from = centre;
        // The third member's line starts at the constant's mark and not at the centre: position 1
        // is 5 from the left edge and position 3 is 25, both 35 below the top.
        if (r.kind == RelationKind::SemiQuantitative && i == 2 && r.constant_control()) {
            const int step = r.constant_control()->position();
            from = QPointF(own.left() + 5 + 10 * (step - 1), own.top() + 35);
        }
        QPointF to;
        if (m->slider) {
            const SliderItem* item = sheet_->item_of(m->slider);
            if (!item)
                continue;
            const QRectF s = item->sceneBoundingRect();
            // The item's bounds may include the 400 for the value box, so the body width is worked
            // out again to find the real right end.
            const qreal width = (Slider::width + Slider::button_width) * m->slider->scale();
            // The line goes to the end nearer the relation. For a body from 200 to 350 the middle
            // is 275: a centre at 250 attaches at 200, one at 300 attaches at 350.
            to = centre.x() < s.left() + width / 2 ? QPointF(s.left(), s.center().y())
                                                   : QPointF(s.left() + width, s.center().y());
            if (s.height() > 0)
                to.setY(s.top() + item->height() / 2);
        } else if (m->object) {
            const ObjectItem* item = sheet_->item_of(m->object);
            if (!item)
                continue;
            to = nearest_edge_midpoint(item->picture_rect(), centre);
        } else if (m->relation) {
            const RelationItem* item = sheet_->item_of(m->relation);
            if (!item)
                continue;
            to = nearest_edge_midpoint(item->picture_rect(), centre);
        } else {
            continue;
        }
        const int kind = r.member_kind(i);
        // Only the second member can get an arrow, so there is at most one arrow and one sign to
        // store.
        const bool arrow = !logic && i == 1
            && (kind == attribute_numeric || kind == member_relation_result || kind == attribute_function_member);
        lines_.push_back({from, to, arrow});
        bounds = bounds.united(QRectF(from, to).normalized());
        if (arrow) {
            sign_ = (kind == attribute_numeric || kind == attribute_function_member)
                ? (r.inverted() ? QStringLiteral("-") : QStringLiteral("+"))
                : QStringLiteral("*");
            const QLineF line(to, from);
            // The normal gives the direction across the line, and its length is then set to 20.
            // For a tip at (0, 0) and a start at (100, 0) the sign lands at (25, -20), beside the
            // line near the tip. The inner maximum avoids dividing by zero, and the outer minimum
            // keeps the point on a short line.
            const QLineF beside
                = QLineF(line.p1(), line.pointAt(std::min(1.0, 30.0 / std::max(1.0, line.length())))).normalVector();
            QLineF offset = beside;
            offset.setLength(20);
            sign_at_ = line.pointAt(std::min(1.0, 25.0 / std::max(1.0, line.length()))) + (offset.p2() - offset.p1());
            bounds = bounds.united(QRectF(sign_at_ - QPointF(12, 16), QSizeF(24, 24)));
            // A square reaching 15 from the tip on each side holds the arrow head whatever its
            // direction.
            bounds = bounds.united(QRectF(to - QPointF(arrow_side, arrow_side), QSizeF(2, 2) * arrow_side));
        }
    }

    Prototype* prototype = r.prototype();
    if (!logic && prototype && prototype->has_activation_condition()) {
        const Slider* input = r.slider_in_role(MemberRole::Input);
        const QString name = input && input->attribute() ? input->attribute()->name : QString();
        const QString activation = prototype->get_activation_condition();
        const QString deactivation = prototype->get_deactivation_condition();
        // An input named v with the conditions > 3 and < 8 reads as v > 3 and v < 8. An empty
        // deactivation, or the word none, leaves just the first half.
        condition_ = name + QLatin1Char(' ') + activation;
        if (!deactivation.isEmpty() && deactivation != QLatin1String("none"))
            condition_ += QLatin1Char(' ') + text(QStringLiteral("ModelWindow"), QStringLiteral("and"))
                + QLatin1Char(' ') + name + QLatin1Char(' ') + deactivation;
        condition_at_ = own.topLeft() - QPointF(deactivation != QLatin1String("none") ? 45 : 15, 15);
        // The text is drawn from its baseline, so the box starts 14 above it. The width is an
        // estimate of 12 per character plus 20: 10 characters reserve 140.
        bounds = bounds.united(QRectF(condition_at_ - QPointF(0, 14), QSizeF(12.0 * condition_.size() + 20, 20)));
    }
    bounds = bounds.adjusted(-4, -4, 4, 4);
    if (bounds != bounds_) {
        prepareGeometryChange();
        bounds_ = bounds;
    }
    // The bounds can stay the same while a line inside them changes, so the lines are compared
    // too. The sign's place follows from the line ends and needs no comparison of its own.
    const bool same_lines = old_lines.size() == lines_.size()
        && std::equal(old_lines.begin(), old_lines.end(), lines_.begin(),
            [](const Line& a, const Line& b) { return a.from == b.from && a.to == b.to && a.arrow == b.arrow; });
    if (!same_lines || old_sign != sign_ || old_condition != condition_ || old_dotted != dotted_ || old_grey != grey_)
        update();
}

void MemberLinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPainter& p = *painter;
    const QColor colour = grey_ ? QColor(125, 125, 125) : QColor(Qt::black);
    if (overview(p, option)) {
        // A pen of width 0 is one pixel wide at any zoom, so the lines do not vanish when the
        // sheet is shown small.
        p.setPen(QPen(colour, 0));
        for (const Line& line : lines_)
            p.drawLine(line.from, line.to);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 2, dotted_ ? Qt::DotLine : Qt::SolidLine));
    for (const Line& line : lines_) {
        p.drawLine(line.from, line.to);
        if (!line.arrow)
            continue;
        // Four points: the tip, two sides of 15 pixels at 15 degrees, and the notch.
        const qreal angle = std::atan2(line.from.y() - line.to.y(), line.from.x() - line.to.x());
        // The angle points from the tip back along the line. For a line from (0, 0) to (100, 0)
        // the corners are near (85.5, 3.9) and (85.5, -3.9) and the notch is at (91, 0).
        const QPointF tip = line.to;
        const QPointF left = tip + QPointF(std::cos(angle + arrow_angle), std::sin(angle + arrow_angle)) * arrow_side;
        const QPointF right = tip + QPointF(std::cos(angle - arrow_angle), std::sin(angle - arrow_angle)) * arrow_side;
        const QPointF notch = tip + QPointF(std::cos(angle), std::sin(angle)) * arrow_notch;
        const QPointF head[] = {tip, left, notch, right};
        p.save();
        // A solid thin pen, or the head of a dotted line would get a dotted outline. save() and
        // restore() bring back the line's pen for the next one.
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        p.drawPolygon(head, 4);
        p.restore();
    }
    if (!sign_.isEmpty()) {
        p.setFont(sign_font());
        // Only the minus sign is red; the plus and the asterisk are both green.
        p.setPen(sign_ == QLatin1String("-") ? QColor(200, 30, 30) : QColor(20, 120, 20));
        p.drawText(QRectF(sign_at_ - QPointF(10, 12), QSizeF(20, 22)), Qt::AlignCenter, sign_);
    }
    if (!condition_.isEmpty()) {
        p.setFont(name_font());
        p.setPen(QColor(120, 0, 120));
        p.drawText(condition_at_, condition_);
    }
}

} // namespace tessary
