/*
 * Draws pictures for relations from the formula and first attribute of their prototype.
 * drawn_relation_picture() tries a known law first, then a qualitative link, then a logic word,
 * and returns a null image if none fits. relation_picture() calls it through a cache shared by all
 * relations and falls back to the prototype's own picture on a null result. The drawing helpers
 * derive their measures from a unit based on the picture's shorter side, so a drawing keeps its
 * look at different sizes.
 */
#include "sheet/relation_pictures.h"

#include "model/sheet_relation.h"
#include "prototype/prototype.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace tessary {

namespace {

// The curve shows the shape of a law, not its real values, and the sign also picks the curve's
// colour.
struct Law {
    std::function<double(double)> curve; // over x in [0, 1], y in [0, 1]
    QChar sign; // '+', '-' or '='
};

std::optional<Law> law_of(const QString& formula)
{
    // Only spaces are removed, so "y = a * x" matches while a different letter case does not.
    const QString f = QString(formula).remove(QLatin1Char(' '));
    if (f == QLatin1String("y=a*x"))
        return Law{[](double x) { return x; }, QLatin1Char('+')};
    if (f == QLatin1String("y=a/x"))
        return Law{[](double x) { return 0.12 / (x + 0.1); }, QLatin1Char('-')};
    if (f == QLatin1String("y=y0+(x-x)"))
        return Law{[](double) { return 0.55; }, QLatin1Char('=')};
    if (f == QLatin1String("y=a-x"))
        return Law{[](double x) { return 0.95 - 0.9 * x; }, QLatin1Char('-')};
    if (f == QLatin1String("y=a*x^2"))
        return Law{[](double x) { return x * x; }, QLatin1Char('+')};
    if (f == QLatin1String("y=a/x^2"))
        return Law{[](double x) { return 0.02 / ((x + 0.14) * (x + 0.14)); }, QLatin1Char('-')};
    if (f == QLatin1String("y=a*sqrt(x)"))
        return Law{[](double x) { return std::sqrt(x); }, QLatin1Char('+')};
    if (f == QLatin1String("y=a*sin(x)"))
        return Law{[](double x) { return 0.5 + 0.45 * std::sin(x * 6.283); }, QLatin1Char('+')};
    if (f == QLatin1String("y=a*cos(x)"))
        return Law{[](double x) { return 0.5 + 0.45 * std::cos(x * 6.283); }, QLatin1Char('+')};
    if (f == QLatin1String("y=a*log(x)"))
        return Law{[](double x) { return std::log(1 + 9 * x) / std::log(10.0); }, QLatin1Char('+')};
    if (f == QLatin1String("y=a*exp(x)"))
        return Law{[](double x) { return (std::exp(3 * x) - 1) / (std::exp(3.0) - 1); }, QLatin1Char('+')};
    if (f == QLatin1String("y=x^a"))
        return Law{[](double x) { return std::pow(x, 3); }, QLatin1Char('+')};
    return std::nullopt;
}

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    return image;
}

QImage draw_law(const Law& law, QSize size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // A picture of 70 by 70 has a unit of 2, which makes the frame's pen 3 pixels wide and the
    // plot 48 by 48.
    const qreal unit = std::min(w, h) / 35.0;
    p.setPen(QPen(QColor(40, 40, 120), 1.5 * unit));
    p.setBrush(QColor(255, 250, 225));
    p.drawRoundedRect(QRectF(unit, unit, w - 2 * unit, h - 2 * unit), 5 * unit, 5 * unit);

    const QRectF plot(6 * unit, 5 * unit, w - 11 * unit, h - 11 * unit);
    p.setPen(QPen(QColor(110, 110, 110), unit));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());

    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
        const double x = i / 40.0;
        // The clamp keeps the curve inside the axes where a law exceeds the range.
        const double y = std::clamp(law.curve(x), 0.0, 1.0);
        // Image y grows downwards, so the value is subtracted from the bottom.
        const QPointF point(plot.left() + x * plot.width(), plot.bottom() - y * plot.height());
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    // Only a falling law is red; '+' and '=' share the green.
    const QColor curve = law.sign == QLatin1Char('-') ? QColor(200, 30, 30) : QColor(20, 120, 40);
    p.setPen(QPen(curve, 2.2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(11 * unit));
    font.setBold(true);
    p.setFont(font);
    p.setPen(curve);
    // A true minus sign is drawn, as a hyphen would look too short beside the plus.
    const QString sign = law.sign == QLatin1Char('-') ? QStringLiteral("−") : QString(law.sign);
    p.drawText(QRectF(w - 13 * unit, 1.5 * unit, 11 * unit, 11 * unit), Qt::AlignCenter, sign);
    return image;
}

QImage draw_link(QSize size, bool dotted, const QString& label)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal unit = std::max<qreal>(1, std::min(w, h) / 22.0);
    // A label pushes the arrow down to 7 units above the bottom. Its head then reaches up to 11
    // units, exactly where the label box ends, so the two do not overlap.
    const qreal y = label.isEmpty() ? h / 2 : h - 7 * unit;
    p.setPen(QPen(QColor(30, 30, 30), 2 * unit, dotted ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap));
    // The line ends one unit inside the head, whose base is at w - 8 units, so no gap shows
    // between them.
    p.drawLine(QPointF(2 * unit, y), QPointF(w - 7 * unit, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    const QPointF head[]
        = {QPointF(w - unit, y), QPointF(w - 8 * unit, y - 4 * unit), QPointF(w - 8 * unit, y + 4 * unit)};
    p.drawPolygon(head, 3);
    if (!label.isEmpty()) {
        const QRectF box(2 * unit, unit, w - 4 * unit, h - 12 * unit);
        p.setPen(QPen(QColor(90, 90, 90), unit));
        p.setBrush(QColor(255, 255, 235));
        p.drawRoundedRect(box, 3 * unit, 3 * unit);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(static_cast<int>(std::max<qreal>(8, box.height() * 0.45)));
        p.setFont(font);
        p.setPen(QColor(30, 30, 120));
        p.drawText(box.adjusted(2 * unit, 0, -2 * unit, 0), Qt::AlignCenter | Qt::TextWordWrap, label);
    }
    return image;
}

QImage draw_badge(QSize size, const QString& word, const QColor& fill)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal unit = std::min(w, h) / 33.0;
    // The height is capped by the width, so a tall picture gets a square badge at its top and
    // keeps room below.
    const QRectF box(1.5 * unit, 1.5 * unit, w - 3 * unit, std::min(h, w) - 3 * unit);
    p.setPen(QPen(fill.darker(170), 1.5 * unit));
    p.setBrush(fill);
    p.drawRoundedRect(box, 6 * unit, 6 * unit);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // THEN and ELSE get the smaller letters so that they fit the same box as IF or AND.
    font.setPixelSize(static_cast<int>((word.size() > 3 ? 8 : 11) * unit));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, word);
    // At 66 by 100 the unit is 2: the box ends at 63 and the line runs on to 96, ending in a dot.
    if (h > w * 1.2) {
        // The connectives' second input below the badge.
        p.setPen(QPen(fill.darker(170), 1.5 * unit));
        p.drawLine(QPointF(w / 2, box.bottom()), QPointF(w / 2, h - 2 * unit));
        p.setBrush(fill.darker(170));
        p.drawEllipse(QPointF(w / 2, h - 3 * unit), 2 * unit, 2 * unit);
    }
    return image;
}

} // namespace

QImage drawn_relation_picture(Prototype& prototype, QSize size)
{
    // A painter cannot work on an image without pixels, so an empty size gives a null image.
    if (size.isEmpty())
        return {};
    const QString formula = prototype.get_formula().trimmed();
    if (const std::optional<Law> law = law_of(formula))
        return draw_law(*law, size);
    // A qualitative link joins whole objects; its first member says whether
    // the line is dotted and holds the label of a labelled link.
    if (const Attribute* a0 = prototype.get_attributes().get(0);
        a0 && a0->type == attribute_object && a0->name.startsWith(QLatin1String("Generic"))) {
        const bool labelled = !a0->name.endsWith(QLatin1String("Line"));
        // draw_link() takes an empty label as a plain arrow, so a labelled link without text
        // passes an ellipsis to keep its box.
        const QString label = a0->text.trimmed().isEmpty() ? QStringLiteral("…") : a0->text;
        return draw_link(size, a0->minimum != 0, labelled ? label : QString());
    }
    // Logic words match in any letter case, unlike the laws above.
    const QString word = formula.toUpper();
    if (word == QLatin1String("IF"))
        return draw_badge(size, QStringLiteral("IF"), QColor(255, 225, 150));
    if (word == QLatin1String("THEN"))
        return draw_badge(size, QStringLiteral("THEN"), QColor(180, 230, 180));
    if (word == QLatin1String("ELSE"))
        return draw_badge(size, QStringLiteral("ELSE"), QColor(240, 190, 190));
    if (word == QLatin1String("AND") || word == QLatin1String("OR") || word == QLatin1String("NOT"))
        return draw_badge(size, word, QColor(200, 215, 250));
    return {};
}

QImage relation_picture(const SheetRelation& relation)
{
    Prototype* prototype = relation.prototype();
    if (!prototype)
        return {};
    // A relation of 35 by 35 is drawn at 70 by 70. The lower limit of 1 keeps the size from being
    // empty.
    const QSize size(std::max(1, relation.width) * 2, std::max(1, relation.height) * 2);
    // Relations of one kind share one drawing: a large sheet draws each
    // kind once, and the copies share their pixels.
    const Attribute* a0 = prototype->get_attributes().get(0);
    // The key must hold everything the drawing depends on. An edited label or a new size thus
    // leads to a new drawing; a further input to the drawing must be added here too, or old
    // pictures would be returned.
    const QString key = prototype->get_formula() + QLatin1Char('\n') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height())
        + (a0 ? QStringLiteral("\n%1\n%2\n%3\n").arg(a0->type).arg(a0->minimum).arg(a0->name) + a0->text : QString());
    // The cache lives as long as the program and has no lock, so calls belong on one thread.
    static QHash<QString, QImage> drawn_pictures;
    if (const auto it = drawn_pictures.constFind(key); it != drawn_pictures.constEnd())
        return it->isNull() ? prototype->get_picture() : *it;
    QImage drawn = drawn_relation_picture(*prototype, size);
    // At 512 entries the whole cache is dropped and refills on demand. Images already handed out
    // stay valid, because QImage copies share their pixels by reference count.
    if (drawn_pictures.size() >= 512)
        drawn_pictures.clear();
    drawn_pictures.insert(key, drawn);
    return drawn.isNull() ? prototype->get_picture() : drawn;
}

} // namespace tessary
